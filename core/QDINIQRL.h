// QDINIQRL: the global initialisation. DINIInitGlobals gives every piece of
// shared state its start value in one fixed order of 38 steps and reads the
// persistent settings (sections "Options", "HConf", "HFont", "HgtBilSize",
// "PIF", "Globus", "Files" of the application "Quorel").
//
// The state of the subsystems above core (plot library, control points, help
// text, TIFF state ...) is not known here: those subsystems register their own
// initialisation step by name with DINIRegisterStep, and the step runs at its
// fixed place in the order. A step nobody registered is skipped.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/QDGLOBAL.h"
#include "core/QRLLIB.h"

// ---- constants and tables ----------------------------------------------------------
// Full, half, quarter, eighth circle in degrees, and zero.
inline std::array<double, 5> GLBAngleConst{};
// 255, 127.5, 63.75, 0, -127.5, -255.
inline std::array<double, 6> GLBGreyConst{};
// Per-band value lists, band b at [b - 1] (b 1..32).
inline std::array<float, 32> GLBBandZero{};
inline std::array<float, 32> GLBBandMinus500{};
inline std::array<float, 32> GLBBandEmpty{};  // -9999, the empty-pixel value
// Small offsets (0..100) that solvers and path code add to coefficients and
// coordinates so that degenerate configurations do not divide by zero.
inline std::array<double, 101> GLBJitter{};
// Zoom factor of each zoom-bar position, indexed -12..12.
inline QRLList<float> GLBZoomTable;
// 5 x 5 kernel, GLBLightKernel[row][column] with indices 1..5 (index 0 unused).
inline std::array<std::array<float, 6>, 6> GLBLightKernel{};
// The sphere of circumference 40,030,200 m, and its nautical mile.
inline double GLBEarthRadius = 0;
inline double GLBNauticalMile = 0;
inline double GLBEarthFlattening = 0;
// The pair the script debugger hands to the script assembler.
inline double RTADebugEarthRadius = 0;
inline double RTADebugFlattening = 0;
// Font names of the main window's sample labels LabelVariableSpaced / LabelMonoSpaced.
inline std::string GLBFontVariableSpaced;
inline std::string GLBFontMonoSpaced;

// ---- main-window and display flags ----------------------------------------------
inline int16_t GLBPictureBusy = 0;           // re-entry guard of the picture's mouse handlers
inline int16_t RMCommandsEnabled = 0;        // -1: the store popup's write commands are unlocked
inline int16_t PICShoUpdateSwitch = 0;       // -1: the display refreshes scroll bars and image info

// ---- state of later subsystems whose start value this module sets ------------------
inline std::string HLZProtocolText;       // event protocol of the contour-number positioning
inline std::array<float, 32> HFontValue{};  // grey values of the raster-font selection, band b at [b - 1]
inline int32_t PLTUndoLength = 0;         // undo length of interactive plotting, pixels
// Colour of skeleton lines drawn as SVG signatures, band b at [b - 1].
inline std::array<int32_t, 32> SVGSkeletonColour{};
// The drawing-tool table (0..199) and the current tool.
inline constexpr int32_t PLTToolCount = 200;
inline std::array<std::string, PLTToolCount> PLTToolName;
inline std::array<std::string, PLTToolCount> PLTToolHelp;
inline int32_t PLTToolIndex = 0;
inline std::string PLTToolCurrentName;
inline std::string PLTToolCurrentHelp;

// ---- settings ---------------------------------------------------------------------
// Each value read from the settings store lives in a global of its key's name.
// The thirteen options are in core/QDGLOBAL.h.
// Section "HConf": the contour-number positioning.
inline double MaxAngle = 0;
inline int32_t MaxNumbCounter = 0;
inline int32_t MinDigitDistance = 0;
inline int32_t Timeout = 0;
inline int32_t ThreadMode = 0;
inline int32_t ProtocolMode = 0;
inline std::string DecimalSign;
inline int32_t RandomStart = 0;
inline int32_t MaxDecimalDigits = 0;
inline int32_t ParameterC24 = 0;
// Section "HFont": the raster font for lettering.
inline std::string FontName;
inline int32_t FontSize = 0;
inline uint8_t FontSpacing = 0;
// Section "HgtBilSize": the size of an HGT or BIL tile.
inline double ImageDegreeX = 0;
inline double ImageDegreeY = 0;
inline double PixelArcsecX = 0;
inline double PixelArcsecY = 0;
// Section "PIF": where a tile's latitude and longitude stand in its file name.
inline std::string FileKeyName;
inline int32_t LatSign = 0, LatStart = 0, LatEnd = 0, LatLen = 0;
inline std::string LatReplaceStr;
inline int32_t LonSign = 0, LonStart = 0, LonEnd = 0, LonLen = 0;
inline std::string LonReplaceStr;
// Section "Globus": the globe-gore parameters.
inline double n = 0;
inline double EvenMode = 0;
inline double Radius = 0;
inline double dpi = 0;
inline double Lambda0 = 0;
inline double s1l = 0;
inline double s1r = 0;
inline double s2 = 0;
inline double s3 = 0;
inline int32_t Extyp = 0;
inline double Scale = 0;
inline double Scale254 = 0;
inline int32_t ImageX = 0;
inline int32_t ImageY = 0;
inline double m = 0;
inline int32_t SecOverPix = 0;
// Section "Files": GLBRecentFiles in core/QDGLOBAL.h.

// ---- the initialisation -------------------------------------------------------------
// Runs the 38 steps. A re-initialisation keeps store 0's file name and the
// test generation. A failure inside (too little memory for the accumulator, a
// fault in a registered step) is reported in a message box and gives false:
// the caller then ends the start. true when every step ran.
bool DINIInitGlobals();
// The light kernel the start-up sets: light from the north (rows 2 and 4 the
// binomial 1 2 1, opposite in sign, every other element 0).
void DINILightKernelNorth();

// A registered step: no arguments; it works on its subsystem's globals.
using DINIStepProc = void (*)();

// The places of the registered steps, in the order they run. A step runs
// after the built-in work of its step number, and the steps of one number in
// the order listed:
//   22 "SUBGloCalcScale"       Scale, Scale254 from Radius, dpi (already clamped)
//   22 "SUBGloCalcImageSize"   ImageX, ImageY from n, m, Radius, dpi, s1r, s1l, s2, s3
//   23 "SUBHelpInit"           HLPDeHelpText one element (1 to 1), then SUBHelpInit
//   24 "HLZPosHeader"          contour-number position set: header "D70-Ivedevo", 20,
//                              105, grey 255 per band, 0, 0, "", 0; value, text and
//                              digit arrays (0 to 0), digit set 0's four arrays (0 to 1)
//   25 "MatZeros"              GEOLagrangeMode 0, GEOMaxOuterPixels 1000, GEOPointSet
//                              MatZeros(1200, 5), GEOPointCount 0, GEOPointShow 0,
//                              GEOCaughtPoint -1 (GEOBaseCount stays)
//   26 "LSTFactorXY"           LSTFactorXY 10, LSTFactorZ 10000
//   28 "PLTInit"               PLTInit, then current and subpath start point 0,
//                              PLTIsInit 0, SVG recording flag 0
//   29 "SUBSvgColorToRgb"      SVGSkeletonColour[0..3] = channels of "royalblue" in "RGB"
//                              (the 32 bands were set to 0 just before)
//   30 "PLTPenBrushState"      register-cross memories, brush and pen-tip lists, the
//                              picture mouse handlers' point pairs
//   31 "RAFGlyphRows"          glyph codes 32 and 60, RAFGlyphRows empty (32..60, 0..60)
//   32 "RTACode"               script source and work lines (0 to 0), RTACode, RTASymbols
//   33 "EXCTifResetState"      EXCTifResetState
//   33 "EXCTifFacsimileClear"  EXCTifFacsimileClear
//   35 "PLTPaletteState"       the palette flags 0, next recent slot 1, drawing colour 0,
//                              fill border colour GLBGreyConst[0], recent colours -5.4321e20
struct DINIStepSlot {
  int step;          // 1..38
  const char* name;  // the registration name
};
const std::vector<DINIStepSlot>& DINIStepSlots();

// Registers (or, with nullptr, removes) the step of that name. false when the
// initialisation has no place of that name.
bool DINIRegisterStep(std::string_view name, DINIStepProc proc);
