// The forwarding handlers: each hands its click to one command body, with
// the item's Index unchanged where its items form a control array. Bodies
// that are not built yet all end in one place that says so in the status line.
#include <string>

#include "core/HFSERVICES.h"
#include "core/QMSQUEEZ.h"
#include "menus/HF_menus.h"
#include "menus/HF_menus_internal.h"

// clang-format off
std::array<HFMenuBodyEntry, HFMenuBodyCount> HFMenuBodies = {{
    {"QRLMenuImageManagement", true},
    {"QRLMenuSecondaryOperand", true},
    {"QRLMenuTertiaryOperand", true},
    {"QRLMenuColourNorm", true},
    {"QRLMenuMatrixSize", true},
    {"QRLMenuPixelPlacement", true},
    {"QRLMenuRadiometricHeader", false},
    {"QRLMenuImageAdd", false},
    {"QRLMenuImageSub", false},
    {"QRLMenuImageMul", false},
    {"QRLMenuImageDiv", false},
    {"QRLMenuImageIntDiv", false},
    {"QRLMenuImageMod", false},
    {"QRLMenuImageGeoAdd", false},
    {"QRLMenuImageArctanQ", false},
    {"QRLMenuImageAnd", false},
    {"QRLMenuImageOr", false},
    {"QRLMenuImageMax", false},
    {"QRLMenuImageMin", false},
    {"QRLMenuImageMeanAdd", false},
    {"QRLMenuWeightedAdd", false},
    {"QRLMenuAgad", false},
    {"QRLMenuCopyIn", false},
    {"QRLMenuCutOutColour", false},
    {"QRLMenuCutOutBinary", false},
    {"QRLMenuCutOutSmart", false},
    {"QRLMenuUnderlay", false},
    {"QRLMenuConstAdd", false},
    {"QRLMenuConstSub", false},
    {"QRLMenuConstMul", false},
    {"QRLMenuConstDiv", false},
    {"QRLMenuClearImage", false},
    {"QRLMenuFillConstant", false},
    {"QRLMenuNegative", false},
    {"QRLMenuInvert", false},
    {"QRLMenuRadNormalise", true},
    {"QRLMenuBrightness", false},
    {"QRLMenuContrast", false},
    {"QRLMenuGamma", false},
    {"QRLMenuExpo3", false},
    {"QRLMenuSquare", false},
    {"QRLMenuSqrt", false},
    {"QRLMenuSignedSqrt", false},
    {"QRLMenuSignedSquare", false},
    {"QRLMenuReplaceGrey", false},
    {"QRLMenuLinearGrey", false},
    {"QRLMenuClipGreyRange", false},
    {"QRLMenuRtaRadiometry", false},
    {"QRLMenuStatisticsCoarse", false},
    {"QRLMenuStatisticsExact", false},
    {"QRLMenuGlobe", true},
    {"QRLMenuGlobeLoad", true},
    {"QRLMenuGlobeBig", true},
    {"QRLMenuGlobeBigImport", true},
    {"QRLMenuGlobeBigExport", true},
    {"QRLMenuGlobeBigCompleteExport", true},
    {"QRLMenuGlobeBigBatch", true},
    {"QRLMenuExtras", true},
    {"QRLMenuExtras2", true},
    {"QRLMenuOuterMargin", true},
    {"QRLMenuGiantImage", true},
    {"QRLMenuGiantSlicing", true},
    {"QRLMenuGiantOuterMargin", true},
    {"QRLMenuGiantArithmetic", true},
    {"QRLMenuFixParser", false},
    {"QRLMenuBmpParser", true},
    {"QRLMenuTiffParser", true},
    {"QRLMenuDemParser", true},
    {"QRLMenuNet", true},
    {"QRLMenuVectorPlot", true},
    {"QRLMenuSvg", true},
    {"QRLMenuTopojob", true},
    {"QRLMenuAlpha", true},
    {"QRLMenuLinearAlgebra", true},
    {"QRLMenuCct", true},
    {"QRLMenuIndexLists", true},
    {"QRLMenuTest", true},
    {"QRLMenuComplex", true},
    {"QRLMenuHelp", true},
    {"QFSHOOPT", false},
    {"mnuRegister_Click", true},
    {"mnuRegisterU_Click", true},
    {"mnuPasspunkte2_Click", true},
    {"QFDIARAF", false},
    {"QFDIAHLZ", false},
    {"GeoPasspointDialogInit", false},
    {"GeoPassPointShowInit", false},
    {"QFDIARMN", false},
    {"QFDIAISC", false},
    {"QFDIACSC", false},
    {"QFDIAGSC", false},
    {"QFDIABEZ", false},
    {"QFDIACCT", false},
    {"QFDIASPL", false},
    {"QFRTADEB", false},
}};
// clang-format on

std::string HFMenuNotAvailableText(HFMenuBody b, int16_t Index) {
  // The body's entry provides the name and takesIndex used in the text.
  const HFMenuBodyEntry& e = HFMenuBodyOf(b);
  std::string where = e.name;
  // The Index is shown only for bodies that take one. QRLMenuGlobe with Index 3 gives "Menüpunkt
  // noch nicht verfügbar: QRLMenuGlobe(3).", while QRLMenuImageAdd gives the name alone.
  if (e.takesIndex) where += "(" + std::to_string(Index) + ")";
  return "Menüpunkt noch nicht verfügbar: " + where + ".";
}

namespace {
// Writes the text from HFMenuNotAvailableText to the status sink and refreshes it so it appears at
// once.
void notAvailable(HFMenuBody b, int16_t Index) {
  platform::StatusSink& s = HFS().Text2();
  s.setText(HFMenuNotAvailableText(b, Index));
  s.refresh();
}
}  // namespace

// The indexed body is called only when the entry takes an Index and has that pointer, and the
// plain body only when it takes none and has that pointer. Every other case ends in the status
// message, including a null pointer or a pointer whose kind does not fit takesIndex.
void HFMenuRun(HFMenuBody b, int16_t& Index) {
  HFMenuBodyEntry& e = HFMenuBodyOf(b);
  // HFMenuBodies gives each entry only its name and takesIndex. The body pointers are checked here
  // before any call.
  if (e.takesIndex && e.indexed) {
    // Index is passed on as the reference this overload received.
    e.indexed(Index);
  } else if (!e.takesIndex && e.plain) {
    e.plain();
  } else {
    notAvailable(b, Index);
  }
}

// Used for bodies without an Index. HFMenuNoIndex is copied into a local because the other
// overload takes a reference to a variable.
void HFMenuRun(HFMenuBody b) {
  int16_t none = HFMenuNoIndex;
  HFMenuRun(b, none);
}

void HFMenuSqueeze(const std::string& name, const std::string& type, int32_t i1, int32_t i2, int32_t i3, int32_t i4,
                   double r1, double r2, const std::string& s1, const std::string& s2) {
  // Squeeze receives local copies of the four strings, so callers can pass literals and const
  // strings.
  std::string n = name, t = type, a = s1, b = s2;
  Squeeze(n, t, i1, i2, i3, i4, r1, r2, a, b);
}

// ---- forwarders ---------------------------------------------------------------------------
using B = HFMenuBody;

// Each indexed forwarder passes its own by-value parameter, so whatever the body does to it by
// reference stays inside this handler. Every indexed forwarder here names an entry whose
// takesIndex is true.
void mnuBildverwaltung_Click(int16_t Index) { HFMenuRun(B::QRLMenuImageManagement, Index); }
// The secondary and tertiary operand items are separate controls with separate bodies.
void mnuSOp_Click(int16_t Index) { HFMenuRun(B::QRLMenuSecondaryOperand, Index); }
void mnuTOp_Click(int16_t Index) { HFMenuRun(B::QRLMenuTertiaryOperand, Index); }
void mnuSchwarzWeissPegel_Click(int16_t Index) { HFMenuRun(B::QRLMenuColourNorm, Index); }
void mnuBildmatrixgröße_Click(int16_t Index) { HFMenuRun(B::QRLMenuMatrixSize, Index); }
void mnuPixelverortung_Click(int16_t Index) { HFMenuRun(B::QRLMenuPixelPlacement, Index); }
// The plain forwarders start here. Their entries have takesIndex false, so an unbuilt body is
// reported by name alone, e.g. "QRLMenuRadiometricHeader".
void mnuRadioSection_Click() { HFMenuRun(B::QRLMenuRadiometricHeader); }
// From here to the statistics items, every body in HFMenuBodies is marked as taking no Index,
// matching these parameterless handlers.
void mnuBildAdd_Click() { HFMenuRun(B::QRLMenuImageAdd); }
void mnuBildSub_Click() { HFMenuRun(B::QRLMenuImageSub); }
void mnuBildmul_Click() { HFMenuRun(B::QRLMenuImageMul); }
void mnuBilddiv_Click() { HFMenuRun(B::QRLMenuImageDiv); }
void mnuBildIntDiv_Click() { HFMenuRun(B::QRLMenuImageIntDiv); }
void mnuBildMod_Click() { HFMenuRun(B::QRLMenuImageMod); }
void mnuBildGeoAdd_Click() { HFMenuRun(B::QRLMenuImageGeoAdd); }
void mnuBildArctanQ_Click() { HFMenuRun(B::QRLMenuImageArctanQ); }
void mnuBildAnd_Click() { HFMenuRun(B::QRLMenuImageAnd); }
void mnuBildOr_Click() { HFMenuRun(B::QRLMenuImageOr); }
void mnuBildmaximum_Click() { HFMenuRun(B::QRLMenuImageMax); }
void mnuBildminimum_Click() { HFMenuRun(B::QRLMenuImageMin); }
void mnuAriMAdd_Click() { HFMenuRun(B::QRLMenuImageMeanAdd); }
void mnuAriGAdd2_Click() { HFMenuRun(B::QRLMenuWeightedAdd); }
// The cut-out and underlay items each have their own body, although several share a parent menu.
void mnuAriEinkopieren_Click() { HFMenuRun(B::QRLMenuCopyIn); }
void mnuAriFreistellenCol_Click() { HFMenuRun(B::QRLMenuCutOutColour); }
void mnuAriFreistellenBin_Click() { HFMenuRun(B::QRLMenuCutOutBinary); }
void mnuAriFreistellenPro_Click() { HFMenuRun(B::QRLMenuCutOutSmart); }
void mnuAriUnterlegen_Click() { HFMenuRun(B::QRLMenuUnderlay); }
void mnuAGADOperator_Click() { HFMenuRun(B::QRLMenuAgad); }
void mnuConPlus_Click() { HFMenuRun(B::QRLMenuConstAdd); }
void mnuConMinus_Click() { HFMenuRun(B::QRLMenuConstSub); }
void mnuConMal_Click() { HFMenuRun(B::QRLMenuConstMul); }
void mnuConDurch_Click() { HFMenuRun(B::QRLMenuConstDiv); }
void mnuBildLöschen_Click() { HFMenuRun(B::QRLMenuClearImage); }
void mnuBildKonstantFüllen_Click() { HFMenuRun(B::QRLMenuFillConstant); }
void mnuNegativ_Click() { HFMenuRun(B::QRLMenuNegative); }
void mnuInvertieren_Click() { HFMenuRun(B::QRLMenuInvert); }
// Unlike its plain neighbours this control is an array, and its entry QRLMenuRadNormalise takes an
// Index, so the Index is passed on.
void mnuRadNormieren_Click(int16_t Index) { HFMenuRun(B::QRLMenuRadNormalise, Index); }
void mnuHelligkeit_Click() { HFMenuRun(B::QRLMenuBrightness); }
void mnuKontrast_Click() { HFMenuRun(B::QRLMenuContrast); }
void mnuGamma_Click() { HFMenuRun(B::QRLMenuGamma); }
void mnuGrauwertExpo3_Click() { HFMenuRun(B::QRLMenuExpo3); }
void mnuConQuadrieren_Click() { HFMenuRun(B::QRLMenuSquare); }
void mnuConSqr_Click() { HFMenuRun(B::QRLMenuSqrt); }
void mnuConSignedSqr_Click() { HFMenuRun(B::QRLMenuSignedSqrt); }
void mnuConSignedQuadrieren_Click() { HFMenuRun(B::QRLMenuSignedSquare); }
void mnuGrauwertersetzung_Click() { HFMenuRun(B::QRLMenuReplaceGrey); }
void mnuGrauwerteLinearTransformieren_Click() { HFMenuRun(B::QRLMenuLinearGrey); }
void mnuGrauwertbereichBeschneiden_Click() { HFMenuRun(B::QRLMenuClipGreyRange); }
void mnuRTARadioEngine_Click() { HFMenuRun(B::QRLMenuRtaRadiometry); }
void mnuBildstatistikGr_Click() { HFMenuRun(B::QRLMenuStatisticsCoarse); }
void mnuBildstatistikEx_Click() { HFMenuRun(B::QRLMenuStatisticsExact); }
// The seven globe entries all take an Index, so each click carries its item number to the body.
void mnuGlobus_Click(int16_t Index) { HFMenuRun(B::QRLMenuGlobe, Index); }
void mnuGlobusLoad_Click(int16_t Index) { HFMenuRun(B::QRLMenuGlobeLoad, Index); }
void mnuGlobusBig_Click(int16_t Index) { HFMenuRun(B::QRLMenuGlobeBig, Index); }
void mnuGlobusBigImport_Click(int16_t Index) { HFMenuRun(B::QRLMenuGlobeBigImport, Index); }
void mnuGlobusBigExport_Click(int16_t Index) { HFMenuRun(B::QRLMenuGlobeBigExport, Index); }
void mnuGlobusBigCompleteExport_Click(int16_t Index) { HFMenuRun(B::QRLMenuGlobeBigCompleteExport, Index); }
void mnuGlobusBigBatch_Click(int16_t Index) { HFMenuRun(B::QRLMenuGlobeBigBatch, Index); }
// mnuExtras and mnuExtras2 go to the separate bodies QRLMenuExtras and QRLMenuExtras2.
void mnuExtras_Click(int16_t Index) { HFMenuRun(B::QRLMenuExtras, Index); }
void mnuAussenrandergänzung_Click(int16_t Index) { HFMenuRun(B::QRLMenuOuterMargin, Index); }
// The four giant-image handlers each have an entry of their own that takes an Index.
void mnuRiesenbild_Click(int16_t Index) { HFMenuRun(B::QRLMenuGiantImage, Index); }
void mnuRiesenbildS_Click(int16_t Index) { HFMenuRun(B::QRLMenuGiantSlicing, Index); }
void mnuRiesenbildAussenrand_Click(int16_t Index) { HFMenuRun(B::QRLMenuGiantOuterMargin, Index); }
void mnuRiesenbildA_Click(int16_t Index) { HFMenuRun(B::QRLMenuGiantArithmetic, Index); }
// The only parser handler without an Index; its entry QRLMenuFixParser takes none.
void mnuFixParser_Click() { HFMenuRun(B::QRLMenuFixParser); }
// The BMP, TIFF and DEM parsers are control arrays and pass their Index on.
void mnuBmpParser_Click(int16_t Index) { HFMenuRun(B::QRLMenuBmpParser, Index); }
void mnuTiffParser_Click(int16_t Index) { HFMenuRun(B::QRLMenuTiffParser, Index); }
void mnuDemParser_Click(int16_t Index) { HFMenuRun(B::QRLMenuDemParser, Index); }
void mnuNet_Click(int16_t Index) { HFMenuRun(B::QRLMenuNet, Index); }
void mnuVektorplot_Click(int16_t Index) { HFMenuRun(B::QRLMenuVectorPlot, Index); }
void mnuSVG_Click(int16_t Index) { HFMenuRun(B::QRLMenuSvg, Index); }
// mnuBatch forwards to QRLMenuTopojob.
void mnuBatch_Click(int16_t Index) { HFMenuRun(B::QRLMenuTopojob, Index); }
void mnuExtras2_Click(int16_t Index) { HFMenuRun(B::QRLMenuExtras2, Index); }
void mnuAlpha_Click(int16_t Index) { HFMenuRun(B::QRLMenuAlpha, Index); }
void mnuLineareAlgebra_Click(int16_t Index) { HFMenuRun(B::QRLMenuLinearAlgebra, Index); }
void mnuCCT_Click(int16_t Index) { HFMenuRun(B::QRLMenuCct, Index); }
void mnuIndexListen_Click(int16_t Index) { HFMenuRun(B::QRLMenuIndexLists, Index); }
void mnuTest_Click(int16_t Index) { HFMenuRun(B::QRLMenuTest, Index); }
void mnuKomplex_Click(int16_t Index) { HFMenuRun(B::QRLMenuComplex, Index); }
// Help items are a control array too, so its Index is shown if the body is unbuilt.
void mnuHilfe_Click(int16_t Index) { HFMenuRun(B::QRLMenuHelp, Index); }
// These three entries carry handler names in HFMenuBodies, so an unbuilt body is reported as,
// e.g., "mnuRegister_Click(2)." for Index 2.
void mnuRegister_Click(int16_t Index) { HFMenuRun(B::mnuRegister, Index); }
void mnuRegisterU_Click(int16_t Index) { HFMenuRun(B::mnuRegisterU, Index); }
void mnuPasspunkte2_Click(int16_t Index) { HFMenuRun(B::mnuPasspunkte2, Index); }

// ---- small handlers of their own ------------------------------------------------------------------
void mnuRückgängigvormerkung_Click(int16_t) {
  // Ignores its Index and issues no command; it only shows a fixed text and refreshes the sink.
  platform::StatusSink& s = HFS().Text2();
  s.setText("Rückgängig ist immer permanent. Die Rückgängig-Vormerkung gibt es ab Quorel 4.1.277 nicht mehr. ");
  s.refresh();
}

// Both issue a command with all numbers and strings at their defaults, differing only in type, NIL
// and WON.
void mnuDump_Click() { HFMenuSqueeze("Dump", "NIL"); }
void mnuDumpEdit_Click() { HFMenuSqueeze("Dump/Edit", "WON"); }

// ---- which handler a control has ------------------------------------------------------------------
namespace {
// Builds an entry for a control array: the indexed pointer is set and the plain one is null.
HFMenuHandler ix(std::string_view n, void (*f)(int16_t)) { return {n, f, nullptr}; }
// Builds an entry for a single item: only the plain pointer is set.
HFMenuHandler pl(std::string_view n, void (*f)()) { return {n, nullptr, f}; }

const std::vector<HFMenuHandler>& handlers() {
  // A function-local static, built on the first lookup and kept for the program's lifetime. Keys
  // are compared exactly, case included, so "mnuBIldverwaltung" and "mnuSOP" match only with that
  // spelling, whatever the handler is called. mnuRückgängigvormerkung is listed with ix because
  // its handler takes an Index it does not use.
  static const std::vector<HFMenuHandler> h = {
      // File menu
      ix("mnuDatei", mnuDatei_Click),
      ix("mnuNeu", mnuNeu_Click),
      ix("mnuDateiname", mnuDateiname_Click),
      pl("mnuDateiExit", mnuDateiExit_Click),
      ix("mnuDTEDDatei", mnuDTEDDatei_Click),
      ix("mnuLstImport", mnuLstImport_Click),
      ix("mnuHgtBilDatei", mnuHgtBilDatei_Click),
      ix("mnuWeitereDatei", mnuWeitereDatei_Click),
      ix("mnuImportExportService", mnuImportExportService_Click),
      ix("mnuMSBLSB", mnuMSBLSB_Click),
      // image management
      ix("mnuBIldverwaltung", mnuBildverwaltung_Click),
      ix("mnuRückgängigvormerkung", mnuRückgängigvormerkung_Click),
      ix("mnuBildmatrixgröße", mnuBildmatrixgröße_Click),
      ix("mnuPixelverortung", mnuPixelverortung_Click),
      ix("mnuSchwarzWeissPegel", mnuSchwarzWeissPegel_Click),
      ix("mnuSOP", mnuSOp_Click),
      ix("mnuTOP", mnuTOp_Click),
      // arithmetic
      pl("mnuBildAdd", mnuBildAdd_Click),
      pl("mnuBildSub", mnuBildSub_Click),
      pl("mnuBildmul", mnuBildmul_Click),
      pl("mnuBilddiv", mnuBilddiv_Click),
      pl("mnuBildIntDiv", mnuBildIntDiv_Click),
      pl("mnuBildMod", mnuBildMod_Click),
      pl("mnuBildGeoAdd", mnuBildGeoAdd_Click),
      pl("mnuBildArctanQ", mnuBildArctanQ_Click),
      pl("mnuBildAnd", mnuBildAnd_Click),
      pl("mnuBildOr", mnuBildOr_Click),
      pl("mnuBildmaximum", mnuBildmaximum_Click),
      pl("mnuBildminimum", mnuBildminimum_Click),
      pl("mnuAriMAdd", mnuAriMAdd_Click),
      pl("mnuAriGAdd2", mnuAriGAdd2_Click),
      pl("mnuAriEinkopieren", mnuAriEinkopieren_Click),
      pl("mnuAriFreistellenCol", mnuAriFreistellenCol_Click),
      pl("mnuAriFreistellenBin", mnuAriFreistellenBin_Click),
      pl("mnuAriFreistellenPro", mnuAriFreistellenPro_Click),
      pl("mnuAriUnterlegen", mnuAriUnterlegen_Click),
      pl("mnuAGADOperator", mnuAGADOperator_Click),
      // radiometry ("Bildstatistik", mnuStatistikSh, has no handler)
      pl("mnuConPlus", mnuConPlus_Click),
      pl("mnuConMinus", mnuConMinus_Click),
      pl("mnuConMal", mnuConMal_Click),
      pl("mnuConDurch", mnuConDurch_Click),
      pl("mnuBildLöschen", mnuBildLöschen_Click),
      pl("mnuBildKonstantFüllen", mnuBildKonstantFüllen_Click),
      pl("mnuNegativ", mnuNegativ_Click),
      pl("mnuInvertieren", mnuInvertieren_Click),
      ix("mnuRadNormieren", mnuRadNormieren_Click),
      pl("mnuHelligkeit", mnuHelligkeit_Click),
      pl("mnuKontrast", mnuKontrast_Click),
      pl("mnuGamma", mnuGamma_Click),
      pl("mnuGrauwertExpo3", mnuGrauwertExpo3_Click),
      pl("mnuConQuadrieren", mnuConQuadrieren_Click),
      pl("mnuConSqr", mnuConSqr_Click),
      pl("mnuConSignedSqr", mnuConSignedSqr_Click),
      pl("mnuConSignedQuadrieren", mnuConSignedQuadrieren_Click),
      pl("mnuGrauwertersetzung", mnuGrauwertersetzung_Click),
      pl("mnuGrauwerteLinearTransformieren", mnuGrauwerteLinearTransformieren_Click),
      pl("mnuGrauwertbereichBeschneiden", mnuGrauwertbereichBeschneiden_Click),
      pl("mnuRTARadioEngine", mnuRTARadioEngine_Click),
      pl("mnuBildstatistikGr", mnuBildstatistikGr_Click),
      pl("mnuBildstatistikEx", mnuBildstatistikEx_Click),
      // globe gores
      ix("mnuGlobus", mnuGlobus_Click),
      ix("mnuGlobusLoad", mnuGlobusLoad_Click),
      ix("mnuGlobusBig", mnuGlobusBig_Click),
      ix("mnuGlobusBigImport", mnuGlobusBigImport_Click),
      ix("mnuGlobusBigExport", mnuGlobusBigExport_Click),
      ix("mnuGlobusBigCompleteExport", mnuGlobusBigCompleteExport_Click),
      ix("mnuGlobusBigBatch", mnuGlobusBigBatch_Click),
      // extras
      ix("mnuExtras", mnuExtras_Click),
      ix("mnuAussenrandergänzung", mnuAussenrandergänzung_Click),
      ix("mnuRiesenbild", mnuRiesenbild_Click),
      ix("mnuRiesenbildS", mnuRiesenbildS_Click),
      ix("mnuRiesenbildAussenrand", mnuRiesenbildAussenrand_Click),
      ix("mnuRiesenbildA", mnuRiesenbildA_Click),
      pl("mnuFixParser", mnuFixParser_Click),
      ix("mnuBmpParser", mnuBmpParser_Click),
      ix("mnuTiffParser", mnuTiffParser_Click),
      ix("mnuDemParser", mnuDemParser_Click),
      ix("mnuNet", mnuNet_Click),
      ix("mnuVektorplot", mnuVektorplot_Click),
      ix("mnuSVG", mnuSVG_Click),
      ix("mnuBatch", mnuBatch_Click),
      ix("mnuExtras2", mnuExtras2_Click),
      ix("mnuAlpha", mnuAlpha_Click),
      ix("mnuLineareAlgebra", mnuLineareAlgebra_Click),
      ix("mnuCCT", mnuCCT_Click),
      ix("mnuIndexListen", mnuIndexListen_Click),
      ix("mnuTest", mnuTest_Click),
      ix("mnuKomplex", mnuKomplex_Click),
      // help
      ix("mnuHilfe", mnuHilfe_Click),
      // shading and aerial perspective
      ix("mnuShading", mnuShading_Click),
      ix("mnuAir", mnuAir_Click),
      // colour and model
      ix("mnuFarbe", mnuFarbe_Click),
      ix("mnuMorphologie", mnuMorphologie_Click),
      ix("mnuEinzelpunktrestauration", mnuEinzelpunktrestauration_Click),
      ix("mnuFehlpixelDifferentialRestauration", mnuFehlpixelDifferentialRestauration_Click),
      ix("mnuFehlpixeljnterpolation", mnuFehlpixeljnterpolation_Click),
      ix("mnuInnenrandergänzung", mnuInnenrandergänzung_Click),
      // contour lines
      ix("mnuHöhenlinien", mnuHöhenlinien_Click),
      ix("mnuHöhenlinienU", mnuHöhenlinienU_Click),
      ix("mnuHLZposition", mnuHLZposition_Click),
      // filter
      pl("mnuMittel3m3", mnuMittel3m3_Click),
      pl("mnuMittel5m5", mnuMittel5m5_Click),
      pl("mnuMittel9m9", mnuMittel9m9_Click),
      pl("mnuMittel17m17", mnuMittel17m17_Click),
      pl("mnuMittel33m33", mnuMittel33m33_Click),
      ix("mnuGauss", mnuGauss_Click),
      ix("mnuGaussLueckensensitiv", mnuGaussLueckensensitiv_Click),
      ix("mnuSchwarzbach", mnuSchwarzbach_Click),
      pl("mnuLaplace3m3", mnuLaplace3m3_Click),
      pl("mnuLaplace5m5", mnuLaplace5m5_Click),
      pl("mnuFreieFilter", mnuFreieFilter_Click),
      ix("mnuMedianFilter", mnuMedianFilter_Click),
      ix("mnuRangordnungsfilter", mnuRangordnungsfilter_Click),
      ix("mnuRangordnungsfilter2", mnuRangordnungsfilter2_Click),
      ix("mnuSegmentierungsfilter", mnuSegmentierungsfilter_Click),
      ix("mnuAntialiasing", mnuAntialiasing_Click),
      pl("mnuLineargradientNWSO", mnuLineargradientNWSO_Click),
      pl("mnuLineargradientNS", mnuLineargradientNS_Click),
      pl("mnuLineargradientSWNO", mnuLineargradientSWNO_Click),
      pl("mnuLineargradientWO", mnuLineargradientWO_Click),
      ix("mnuGradient", mnuGradient_Click),
      // geometry
      ix("mnuGeoRot", mnuGeoRot_Click),
      pl("mnuGeoVergrößern", mnuGeoVergrößern_Click),
      pl("mnuGeoVerkleinern", mnuGeoVerkleinern_Click),
      pl("mnuGeoVergrößernXY", mnuGeoVergrößernXY_Click),
      pl("mnuGeoDrehung", mnuGeoDrehung_Click),
      pl("mnuGeoDrehStreckung", mnuGeoDrehStreckung_Click),
      pl("mnuPasspunktdialog", mnuPasspunktdialog_Click),
      pl("mnuPasspunktanzeige", mnuPasspunktanzeige_Click),
      pl("mnuGeoHelmerttransformation", mnuGeoHelmerttransformation_Click),
      pl("mnuGeorechtecktransformation", mnuGeorechtecktransformation_Click),
      pl("mnuGeoAffintransformation", mnuGeoAffintransformation_Click),
      pl("mnuGeoPerspektivtransformation", mnuGeoPerspektivtransformation_Click),
      pl("mnuGeoQuadPolynomtransformation", mnuGeoQuadPolynomtransformation_Click),
      pl("mnuGeoCubPolynomtransformation", mnuGeoCubPolynomtransformation_Click),
      pl("mnuGeoQuartPolynomtransformation", mnuGeoQuartPolynomtransformation_Click),
      pl("mnuGeoHardyTransformation", mnuGeoHardyTransformation_Click),
      pl("mnuGeoDrehungGroß", mnuGeoDrehungGroß_Click),
      pl("mnuGeoDrehStreckungGroß", mnuGeoDrehStreckungGroß_Click),
      pl("mnuGeoHelmerttransformationGroß", mnuGeoHelmerttransformationGroß_Click),
      pl("mnuGeoRechtecktransformationGroß", mnuGeoRechtecktransformationGroß_Click),
      pl("mnuGeoAffintransformationGroß", mnuGeoAffintransformationGroß_Click),
      pl("mnuGeoPerspektivtransformationGroß", mnuGeoPerspektivtransformationGroß_Click),
      pl("mnuGeoQuadPolynomtransformationGroß", mnuGeoQuadPolynomtransformationGroß_Click),
      pl("mnuGeoCubPolynomtransformationGroß", mnuGeoCubPolynomtransformationGroß_Click),
      pl("mnuGeoQuartPolynomtransformationGroß", mnuGeoQuartPolynomtransformationGroß_Click),
      pl("mnuGeoHardyTransformationGroß", mnuGeoHardyTransformationGroß_Click),
      pl("mnuGeoRTATransform", mnuGeoRTATransform_Click),
      pl("mnuGeoRTAGen", mnuGeoRTAGen_Click),
      pl("mnuGeoRTATranslat", mnuGeoRTATranslat_Click),
      pl("mnuGeoRTADifferentiator", mnuGeoRTADifferentiator_Click),
      pl("mnuGeoRTAAnime", mnuGeoRTAAnime_Click),
      pl("mnuGeoRTADirecttransform", mnuGeoRTADirecttransform_Click),
      pl("mnuGeoRTADirectGen", mnuGeoRTADirectGen_Click),
      pl("mnuGeoRTADirectTranslator", mnuGeoRTADirectTranslator_Click),
      pl("mnuGeoRTADirectDifferentiator", mnuGeoRTADirectDifferentiator_Click),
      pl("mnuGeoRTAGenGroß", mnuGeoRTAGenGroß_Click),
      pl("mnuGeoRTATranslatGroß", mnuGeoRTATranslatGroß_Click),
      pl("mnuGeoRTADirectGenGroß", mnuGeoRTADirectGenGroß_Click),
      pl("mnuGeoRTADirectTranslatGroß", mnuGeoRTADirectTranslatGroß_Click),
      pl("mnuGeoRTAGenZweibildGroß", mnuGeoRTAGenZweibildGroß_Click),
      pl("mnuGeoRTATranslatZweibildGroß", mnuGeoRTATranslatZweibildGroß_Click),
      pl("mnuGeoRTADirectGenZweibildGroß", mnuGeoRTADirectGenZweibildGroß_Click),
      pl("mnuGeoRTADirectTranslatZweibildGroß", mnuGeoRTADirectTranslatZweibildGroß_Click),
      pl("mnuGeoGroßbildtest", mnuGeoGroßbildtest_Click),
      pl("mnuGeoLeerbilddatei", mnuGeoLeerbilddatei_Click),
      ix("mnuProjektor", mnuProjektor_Click),
      ix("mnuProjektorTest", mnuProjektorTest_Click),
      pl("mnuZFaktorierung", mnuZFaktorierung_Click),
      pl("mnuZTranslation", mnuZTranslation_Click),
      pl("mnuGeoLeerbild", mnuGeoLeerbild_Click),
      pl("mnuGeoReset", mnuGeoReset_Click),
      // popups
      ix("mnuPasspunkte2", mnuPasspunkte2_Click),
      ix("mnuRegister", mnuRegister_Click),
      ix("mnuRegisterU", mnuRegisterU_Click),
  };
  // The reference stays valid because the vector is static.
  return h;
}
}  // namespace

// A linear search in table order where the first exact match wins. A name with no row, such as
// mnuStatistikSh, yields nullptr, so callers must check the result before calling through it.
const HFMenuHandler* HFMenuHandlerOf(std::string_view name) {
  for (const HFMenuHandler& h : handlers())
    if (h.name == name) return &h;
  // The returned pointer refers into the static vector and stays valid for the program's lifetime.
  return nullptr;
}
