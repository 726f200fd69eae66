// The main window's menus: the menu tree as one table, the builder that turns
// it into HF's menu bar and two popup menus, the menu handlers (event
// procedures of HF, here as plain functions) and the table of the command
// bodies that the forwarding handlers reach.
//
// HF builds its menus once, before anything can set a caption or an enabled
// state:
//   HFBuildMenus(*this);
// Every item is a QAction whose objectName is the control name and, for a
// member of a control array, whose property "Index" is its Index. Triggering
// an item calls the handler of its control (mnuSOp_Click(Index) for the array
// mnuSOP ...). Submenu headers and separators have no handler.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

class QAction;
class QMainWindow;
class QMenu;
class QWidget;

// ---- the tree -------------------------------------------------------------------------
// Index of a control that is no member of a control array.
inline constexpr int16_t HFMenuNoIndex = -1;

// Flags of a row.
enum : uint8_t {
  HFMenuSub = 1,       // opens a submenu: the rows below it of one level deeper
  HFMenuDisabled = 2,  // cannot be chosen
  HFMenuHidden = 4,    // not shown (the popup roots)
};

// One menu item. Level 0 is a menu of the bar or a popup root; a row of level
// n > 0 belongs to the nearest row above it of level n - 1, which opens a
// submenu. A caption of "-" alone is a separator; "&" marks the access key.
struct HFMenuRow {
  uint8_t level;
  const char* name;
  int16_t index;  // HFMenuNoIndex for a single control
  const char* caption;
  uint8_t flags = 0;

  bool submenu() const { return flags & HFMenuSub; }
  bool enabled() const { return !(flags & HFMenuDisabled); }
  bool visible() const { return !(flags & HFMenuHidden); }
  bool separator() const { return std::string_view(caption) == "-"; }
};

// The whole tree in menu order: the thirteen menus of the bar, then the two
// popup roots.
std::span<const HFMenuRow> HFMenuTree();

// Builds the menu bar of hf from the tree (the two popup roots are invisible
// menus of the bar) and connects every item to its handler. Also starts the
// File menu's remembered values afresh: they live as long as the window.
void HFBuildMenus(QMainWindow& hf);

// The item (QAction) of that control and Index in hf's menus; nullptr when
// there is none. A submenu header is found as its QMenu's menuAction().
QAction* HFMenuItem(QWidget& hf, std::string_view name, int index = HFMenuNoIndex);
// The menu that a row with the submenu flag opens (the popup roots by their
// names: HFMenuPopup(hf, "mnuRegisterHaupt")); nullptr when there is none.
QMenu* HFMenuPopup(QWidget& hf, std::string_view name, int index = HFMenuNoIndex);
// Run-time changes of an item: the recent-file captions, the register popup.
// Unknown items are ignored.
void HFMenuSetCaption(QWidget& hf, std::string_view name, int index, const std::string& caption);
void HFMenuSetEnabled(QWidget& hf, std::string_view name, int index, bool enabled);

// ---- command bodies -----------------------------------------------------------------------
// What the forwarding handlers reach. A body that is built sets its entry's
// function; until then the handler ends in one place that says in the status
// line that the item is not available yet. Bodies of a control array take
// the Index by reference; the others take nothing.
enum class HFMenuBody : uint8_t {
  QRLMenuImageManagement,
  QRLMenuSecondaryOperand,
  QRLMenuTertiaryOperand,
  QRLMenuColourNorm,
  QRLMenuMatrixSize,
  QRLMenuPixelPlacement,
  QRLMenuRadiometricHeader,
  QRLMenuImageAdd,
  QRLMenuImageSub,
  QRLMenuImageMul,
  QRLMenuImageDiv,
  QRLMenuImageIntDiv,
  QRLMenuImageMod,
  QRLMenuImageGeoAdd,
  QRLMenuImageArctanQ,
  QRLMenuImageAnd,
  QRLMenuImageOr,
  QRLMenuImageMax,
  QRLMenuImageMin,
  QRLMenuImageMeanAdd,
  QRLMenuWeightedAdd,
  QRLMenuAgad,
  QRLMenuCopyIn,
  QRLMenuCutOutColour,
  QRLMenuCutOutBinary,
  QRLMenuCutOutSmart,
  QRLMenuUnderlay,
  QRLMenuConstAdd,
  QRLMenuConstSub,
  QRLMenuConstMul,
  QRLMenuConstDiv,
  QRLMenuClearImage,
  QRLMenuFillConstant,
  QRLMenuNegative,
  QRLMenuInvert,
  QRLMenuRadNormalise,
  QRLMenuBrightness,
  QRLMenuContrast,
  QRLMenuGamma,
  QRLMenuExpo3,
  QRLMenuSquare,
  QRLMenuSqrt,
  QRLMenuSignedSqrt,
  QRLMenuSignedSquare,
  QRLMenuReplaceGrey,
  QRLMenuLinearGrey,
  QRLMenuClipGreyRange,
  QRLMenuRtaRadiometry,
  QRLMenuStatisticsCoarse,
  QRLMenuStatisticsExact,
  QRLMenuGlobe,
  QRLMenuGlobeLoad,
  QRLMenuGlobeBig,
  QRLMenuGlobeBigImport,
  QRLMenuGlobeBigExport,
  QRLMenuGlobeBigCompleteExport,
  QRLMenuGlobeBigBatch,
  QRLMenuExtras,
  QRLMenuExtras2,
  QRLMenuOuterMargin,
  QRLMenuGiantImage,
  QRLMenuGiantSlicing,
  QRLMenuGiantOuterMargin,
  QRLMenuGiantArithmetic,
  QRLMenuFixParser,
  QRLMenuBmpParser,
  QRLMenuTiffParser,
  QRLMenuDemParser,
  QRLMenuNet,
  QRLMenuVectorPlot,
  QRLMenuSvg,
  QRLMenuTopojob,
  QRLMenuAlpha,
  QRLMenuLinearAlgebra,
  QRLMenuCct,
  QRLMenuIndexLists,
  QRLMenuTest,
  QRLMenuComplex,
  QRLMenuHelp,
  // Window-side procedures that menu items reach: the options window, shown
  // modally, and the handlers of the two popup menus.
  QFSHOOPT,
  mnuRegister,
  mnuRegisterU,
  mnuPasspunkte2,
  // The contour-number windows that the contour menu shows modeless: the
  // raster-font choice and the contour-number configuration.
  QFDIARAF,
  QFDIAHLZ,
  // The control-point window's two openers: point entry, and display only.
  GeoPasspointDialogInit,
  GeoPassPointShowInit,
  // The register panel, opened modeless (or activated when it is open).
  QFDIARMN,
  // The header dialogs for the main parameters and the comments, shown modally.
  QFDIAISC,
  QFDIACSC,
  // The header dialog for the geometry parameters, shown modally.
  QFDIAGSC,
  // The curve test window of the test menu, shown modeless.
  QFDIABEZ,
  // The cubic polynomial test window, shown modeless; the test menu's item
  // 61 reaches it.
  QFDIACCT,
  // The Lagrange interpolation test window, shown modeless; the test menu's
  // item 51 reaches it.
  QFDIASPL,
  // The script debugger, shown modeless; the Extras menu's item 85 reaches it.
  QFRTADEB,
  Count
};

struct HFMenuBodyEntry {
  const char* name;
  bool takesIndex;
  std::function<void(int16_t& Index)> indexed = {};  // bodies with takesIndex
  std::function<void()> plain = {};                   // the others
};

inline constexpr size_t HFMenuBodyCount = static_cast<size_t>(HFMenuBody::Count);
// The bodies, in the order of HFMenuBody.
extern std::array<HFMenuBodyEntry, HFMenuBodyCount> HFMenuBodies;
inline HFMenuBodyEntry& HFMenuBodyOf(HFMenuBody b) { return HFMenuBodies[static_cast<size_t>(b)]; }

// Calls the body, or writes the not-available text for a body not built yet.
void HFMenuRun(HFMenuBody b, int16_t& Index);
void HFMenuRun(HFMenuBody b);
// The status line text of an item whose body is not built yet.
std::string HFMenuNotAvailableText(HFMenuBody b, int16_t Index = HFMenuNoIndex);

// ---- handlers: forwarders ----------------------------------------------------------------------
// Each passes its Index unchanged to its body (or calls it without one).
// Called by the menu, by the toolbar (mnuBildverwaltung_Click with 11, 41,
// 43, 81, 83, 89, and mnuRadioSection_Click) and by tests.
void mnuBildverwaltung_Click(int16_t Index);
void mnuSOp_Click(int16_t Index);
void mnuTOp_Click(int16_t Index);
void mnuSchwarzWeissPegel_Click(int16_t Index);
void mnuBildmatrixgröße_Click(int16_t Index);
void mnuPixelverortung_Click(int16_t Index);
void mnuRadioSection_Click();
void mnuBildAdd_Click();
void mnuBildSub_Click();
void mnuBildmul_Click();
void mnuBilddiv_Click();
void mnuBildIntDiv_Click();
void mnuBildMod_Click();
void mnuBildGeoAdd_Click();
void mnuBildArctanQ_Click();
void mnuBildAnd_Click();
void mnuBildOr_Click();
void mnuBildmaximum_Click();
void mnuBildminimum_Click();
void mnuAriMAdd_Click();
void mnuAriGAdd2_Click();
void mnuAriEinkopieren_Click();
void mnuAriFreistellenCol_Click();
void mnuAriFreistellenBin_Click();
void mnuAriFreistellenPro_Click();
void mnuAriUnterlegen_Click();
void mnuAGADOperator_Click();
void mnuConPlus_Click();
void mnuConMinus_Click();
void mnuConMal_Click();
void mnuConDurch_Click();
void mnuBildLöschen_Click();
void mnuBildKonstantFüllen_Click();
void mnuNegativ_Click();
void mnuInvertieren_Click();
void mnuRadNormieren_Click(int16_t Index);
void mnuHelligkeit_Click();
void mnuKontrast_Click();
void mnuGamma_Click();
void mnuGrauwertExpo3_Click();
void mnuConQuadrieren_Click();
void mnuConSqr_Click();
void mnuConSignedSqr_Click();
void mnuConSignedQuadrieren_Click();
void mnuGrauwertersetzung_Click();
void mnuGrauwerteLinearTransformieren_Click();
void mnuGrauwertbereichBeschneiden_Click();
void mnuRTARadioEngine_Click();
void mnuBildstatistikGr_Click();
void mnuBildstatistikEx_Click();
void mnuGlobus_Click(int16_t Index);
void mnuGlobusLoad_Click(int16_t Index);
void mnuGlobusBig_Click(int16_t Index);
void mnuGlobusBigImport_Click(int16_t Index);
void mnuGlobusBigExport_Click(int16_t Index);
void mnuGlobusBigCompleteExport_Click(int16_t Index);
void mnuGlobusBigBatch_Click(int16_t Index);
void mnuExtras_Click(int16_t Index);
void mnuAussenrandergänzung_Click(int16_t Index);
void mnuRiesenbild_Click(int16_t Index);
void mnuRiesenbildS_Click(int16_t Index);
void mnuRiesenbildAussenrand_Click(int16_t Index);
void mnuRiesenbildA_Click(int16_t Index);
void mnuFixParser_Click();
void mnuBmpParser_Click(int16_t Index);
void mnuTiffParser_Click(int16_t Index);
void mnuDemParser_Click(int16_t Index);
void mnuNet_Click(int16_t Index);
void mnuVektorplot_Click(int16_t Index);
void mnuSVG_Click(int16_t Index);
void mnuBatch_Click(int16_t Index);
void mnuExtras2_Click(int16_t Index);
void mnuAlpha_Click(int16_t Index);
void mnuLineareAlgebra_Click(int16_t Index);
void mnuCCT_Click(int16_t Index);
void mnuIndexListen_Click(int16_t Index);
void mnuTest_Click(int16_t Index);
void mnuKomplex_Click(int16_t Index);
void mnuHilfe_Click(int16_t Index);
// The popup menus' handlers.
void mnuRegister_Click(int16_t Index);
void mnuRegisterU_Click(int16_t Index);
void mnuPasspunkte2_Click(int16_t Index);

// ---- handlers with their own work ---------------------------------------------------------------
// The undo reservation no longer exists: only a status text.
void mnuRückgängigvormerkung_Click(int16_t Index);
// "Dump" (NIL) and "Dump/Edit" (WON) with zeros; no menu item calls them.
void mnuDump_Click();
void mnuDumpEdit_Click();

// The File menu.
void mnuDatei_Click(int16_t Index);
void mnuNeu_Click(int16_t Index);
void mnuDateiname_Click(int16_t Index);
void mnuDateiExit_Click();
void mnuDTEDDatei_Click(int16_t Index);
void mnuLstImport_Click(int16_t Index);
void mnuHgtBilDatei_Click(int16_t Index);
void mnuWeitereDatei_Click(int16_t Index);
void mnuImportExportService_Click(int16_t Index);
void mnuMSBLSB_Click(int16_t Index);

// Command name and type of the File menu items that only issue a command with
// zeros ("" when the item does something else or nothing).
struct HFFileCommand {
  const char* name;
  const char* type;
};
HFFileCommand HFFileCommandOf(std::string_view control, int16_t Index);

// ---- remembered values of the File menu ------------------------------------------------------------
// Each new-image item keeps its own set; a set receives its first values on
// its item's first use. All values change only after OK.
struct HFNewImageSet {
  int32_t width = 0, height = 0, bands = 0;
  std::array<double, 8> v{};  // A .. H, meaning per item
  bool initialized = false;
};
struct HFFileMenuMemory {
  std::array<HFNewImageSet, 7> newImage;  // items 1..6
  int32_t xyzDecimalsXY = 0, xyzDecimalsZ = 0, xyzSeparator = 0;
  int32_t stlDecimals = 0, stlModel = 0, stlBaseHeight = 0, stlInvert = 0;
};
inline HFFileMenuMemory HFFileMenu;

// The precision factors of the buffered list import belong to the terrain
// exchange; it points these at them when it is bound. Until then the
// precision dialog starts from their start values 10 and 10000.
inline const int32_t* HFLstFactorXY = nullptr;
inline const int32_t* HFLstFactorZ = nullptr;

// ---- the Shading menu and its aerial-perspective submenu ------------------------------------------
void mnuShading_Click(int16_t Index);
void mnuAir_Click(int16_t Index);
// The shading dialogs behind the items; the toolbar's buttons 14, 15 and 16
// call the first, second and fourth, so that they share the items' values.
void HFShadingOblique();
void HFShadingSlope();
void HFShadingPlate();
void HFShadingCombination();
void HFShadingColourOblique();
void HFShadingColourCombination();
void HFShadingLambert();
void HFShadingLambertColour();
void HFShadingThreePhaseColour();

// The values of one four-value dialog, handed to it by reference: after OK
// they hold the entries, after a cancel what they were, brought into range.
// The dialog's first use sets its defaults.
struct HFDialogValues {
  std::array<double, 4> v{};
  bool initialized = false;
};
// A Lambert dialog also keeps the exaggeration magnitude sent last and the
// accumulator's pixel size (in its reference unit) seen at the last call.
struct HFLambertValues {
  HFDialogValues dialog;      // light azimuth, light height, pixel size in metres, exaggeration
  HFDialogValues divergence;  // the colour form's second dialog
  double magnitude = 0;
  double pixelSizeSeen = 0;
};
// The one value set of the aerial-perspective items.
struct HFAirValues {
  double h1 = 0, h2 = 0, f2 = 0, pg = 0, c2 = 0, gf = 0;
  std::array<double, 4> channelOffset{};  // c2(1) .. c2(4)
  bool initialized = false;
};
struct HFShadingMenuMemory {
  HFDialogValues oblique, slope, plate, combination, colourOblique, colourCombination1, colourCombination2,
      threePhase;
  HFLambertValues lambert, lambertColour;
  HFAirValues air;
};
inline HFShadingMenuMemory HFShadingMenu;

// ---- the contour menu -------------------------------------------------------------------------------
void mnuHöhenlinien_Click(int16_t Index);
void mnuHöhenlinienU_Click(int16_t Index);
void mnuHLZposition_Click(int16_t Index);
void HFContourLines();
void HFContourLines2();
void HFContourLines3();
void HFContourLines4();
void HFContourLinesTopographic();
void HFContourLinesSingle();
void HFContourLinesNormed();
void HFContourNumbersPrepare();
void HFContourNumbersPlace();

struct HFContourMenuMemory {
  // The equidistances shared by the contour dialogs and the contour-number
  // positioning; each receives its default from whichever dialog uses it first.
  double Aqu1 = 0, Aqu2 = 0, Aqu3 = 0, Aqu4 = 0;
  int16_t Aqu1IsInitialized = 0, Aqu2IsInitialized = 0, Aqu3IsInitialized = 0, Aqu4IsInitialized = 0;
  // Set on the menu handler's first call.
  bool handlerInitialized = false;
  int32_t kappa = 0, colouringType = 0, colourModel = 0;
  // The knock-out dialog's values.
  bool knockOutInitialized = false;
  int32_t knockOutWidth = 0, knockOutForce = 0, knockOutHardness = 0;
  // Full-tone channel values c1 .. c4 of the plate colouring.
  std::array<double, 4> channel{};
  bool shadowInitialized = false;
  double shadowEquidistance = 0;
  bool topographicInitialized = false;
  double indexLineWidth = 0, normalLineWidth = 0;
  HFDialogValues single;  // four single contour heights
  bool normedInitialized = false;
  double normedEquidistance = 0, normedOffset = 0;
};
inline HFContourMenuMemory HFContourMenu;

// ---- the Filter menu --------------------------------------------------------------------------------
void mnuMittel3m3_Click();
void mnuMittel5m5_Click();
void mnuMittel9m9_Click();
void mnuMittel17m17_Click();
void mnuMittel33m33_Click();
void mnuGauss_Click(int16_t Index);
void mnuGaussLueckensensitiv_Click(int16_t Index);
void mnuSchwarzbach_Click(int16_t Index);
void mnuLaplace3m3_Click();
void mnuLaplace5m5_Click();
void mnuFreieFilter_Click();
void mnuMedianFilter_Click(int16_t Index);
void mnuRangordnungsfilter_Click(int16_t Index);
void mnuRangordnungsfilter2_Click(int16_t Index);
void mnuSegmentierungsfilter_Click(int16_t Index);
void mnuAntialiasing_Click(int16_t Index);
void mnuLineargradientNWSO_Click();
void mnuLineargradientNS_Click();
void mnuLineargradientSWNO_Click();
void mnuLineargradientWO_Click();
void mnuGradient_Click(int16_t Index);

// ---- the Geometry menu: resampling, control points, transforms --------------------------------------
void mnuGeoRot_Click(int16_t Index);
void mnuGeoVergrößern_Click();
void mnuGeoVerkleinern_Click();
void mnuGeoVergrößernXY_Click();
void mnuGeoDrehung_Click();
void mnuGeoDrehStreckung_Click();
// Also called by the toolbar's button 96.
void mnuPasspunktdialog_Click();
void mnuPasspunktanzeige_Click();
void mnuGeoHelmerttransformation_Click();
void mnuGeorechtecktransformation_Click();
void mnuGeoAffintransformation_Click();
void mnuGeoPerspektivtransformation_Click();
void mnuGeoQuadPolynomtransformation_Click();
void mnuGeoCubPolynomtransformation_Click();
void mnuGeoQuartPolynomtransformation_Click();
void mnuGeoHardyTransformation_Click();
void mnuGeoDrehungGroß_Click();
void mnuGeoDrehStreckungGroß_Click();
void mnuGeoHelmerttransformationGroß_Click();
void mnuGeoRechtecktransformationGroß_Click();
void mnuGeoAffintransformationGroß_Click();
void mnuGeoPerspektivtransformationGroß_Click();
void mnuGeoQuadPolynomtransformationGroß_Click();
void mnuGeoCubPolynomtransformationGroß_Click();
void mnuGeoQuartPolynomtransformationGroß_Click();
void mnuGeoHardyTransformationGroß_Click();

// ---- the Geometry menu: projection engines, large images, projector ----------------------------------
void mnuGeoRTATransform_Click();
void mnuGeoRTAGen_Click();
void mnuGeoRTATranslat_Click();
void mnuGeoRTADifferentiator_Click();
void mnuGeoRTAAnime_Click();
void mnuGeoRTADirecttransform_Click();
void mnuGeoRTADirectGen_Click();
void mnuGeoRTADirectTranslator_Click();
void mnuGeoRTADirectDifferentiator_Click();
void mnuGeoRTAGenGroß_Click();
void mnuGeoRTATranslatGroß_Click();
void mnuGeoRTADirectGenGroß_Click();
void mnuGeoRTADirectTranslatGroß_Click();
void mnuGeoRTAGenZweibildGroß_Click();
void mnuGeoRTATranslatZweibildGroß_Click();
void mnuGeoRTADirectGenZweibildGroß_Click();
void mnuGeoRTADirectTranslatZweibildGroß_Click();
void mnuGeoGroßbildtest_Click();
void mnuGeoLeerbilddatei_Click();
void mnuProjektor_Click(int16_t Index);
void mnuProjektorTest_Click(int16_t Index);
void mnuZFaktorierung_Click();
void mnuZTranslation_Click();
void mnuGeoLeerbild_Click();
void mnuGeoReset_Click();
// Shows the protocol of the last script run in the text window, modal,
// monospaced and locked. No menu item calls it.
void HFShowRtaProtocol();

// The Geometry menu's remembered values; every set gets its first values on
// its item's first use. Sets marked "after OK" change only when the dialog
// (and, for the animator, both file dialogs) succeeded; the others are handed
// to their dialog by reference.
struct HFGeometryMenuMemory {
  HFDialogValues enlarge;             // factor
  HFDialogValues reduce;              // factor
  HFDialogValues stretch;             // factor X, factor Y
  HFDialogValues rotate;              // angle
  HFDialogValues rotateStretch;       // magnification, rotation angle, slant angle
  HFDialogValues rotateLarge;         // angle
  HFDialogValues rotateStretchLarge;  // magnification, rotation angle, slant angle
  HFDialogValues differentiator;        // type, map scale number (after OK)
  HFDialogValues directDifferentiator;  // type, map scale number (after OK)
  HFDialogValues directTransform;       // steps per pixel (after OK)
  HFDialogValues directGenerate;        // steps per pixel (after OK)
  bool animatorInitialized = false;
  int32_t animatorSteps = 0, animatorType = 0;  // after OK and both file dialogs
  bool emptySopInitialized = false;
  std::array<int32_t, 3> emptySop{};  // columns, rows, bands
  bool emptyFileInitialized = false;
  std::array<int32_t, 3> emptyFile{};  // columns, rows, bands
  HFDialogValues zTranslation;         // exaggeration in m/km
  // The projector: the key of its last call and the four row values.
  std::string projectorKey;
  std::array<double, 4> projector{};
};
inline HFGeometryMenuMemory HFGeometryMenu;

// ---- the Colour menu ---------------------------------------------------------------------------------
void mnuFarbe_Click(int16_t Index);

// Each group takes its defaults on the first click on any item of the menu;
// every group has its own flag. The values go to the dialogs and to the
// dispatcher by reference, so a command that changes them changes these too.
struct HFColourMenuMemory {
  bool blackInitialized = false;
  int32_t blackStart = 0, underColourReduction = 0;
  bool rgbInitialized = false;
  double red = 0, green = 0, blue = 0;
  bool cmykInitialized = false;
  double cyan = 0, magenta = 0, yellow = 0, black = 0;
  bool xyInitialized = false;
  double x = 0, y = 0;
  bool phasesInitialized = false;
  double phase1 = 0, phase2 = 0, phase3 = 0;
};
inline HFColourMenuMemory HFColourMenu;

// ---- the Model menu and its four submenus ------------------------------------------------------------
void mnuMorphologie_Click(int16_t Index);
void mnuEinzelpunktrestauration_Click(int16_t Index);
void mnuFehlpixelDifferentialRestauration_Click(int16_t Index);
void mnuFehlpixeljnterpolation_Click(int16_t Index);
void mnuInnenrandergänzung_Click(int16_t Index);

struct HFModelMenuMemory {
  // Shared by the three contour interpolations, handed over by reference.
  bool contourInitialized = false;
  int32_t radius = 0, rays = 0, mode = 0;
  // The slope-and-aspect image; changes only after OK.
  bool slopeAspectInitialized = false;
  double slopeContrast = 0, fullAngle = 0;
};
inline HFModelMenuMemory HFModelMenu;
