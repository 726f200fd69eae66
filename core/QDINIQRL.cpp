// DINIInitGlobals: the 38 steps of the global initialisation, in their order.
// Later steps read what earlier ones set (the stores the default size of
// step 1, the plot undo length the option of step 17, the palette the grey
// constant of step 3, the test menu items the generation of step 1).
#include "core/QDINIQRL.h"

#include <algorithm>
#include <array>
#include <exception>
#include <string>

#include "core/HFSERVICES.h"
#include "core/HP.h"
#include "core/QDINIQRL_internal.h"
#include "fixlib/FIXLIB.h"
#include "platform/dialogs.h"
#include "platform/fault.h"

namespace {

// The angle brackets mark a store or slot that has no real file.
const char* const kNoFile = "<Noch keine Datei geöffnet>";

// The registered steps, one per place of DINIStepSlots().
struct Registered {
  DINIStepSlot slot;
  DINIStepProc proc;
};
std::vector<Registered>& registry() {
  // Built once on first use, with one entry per listed slot and every proc null until
  // DINIRegisterStep fills it in.
  static std::vector<Registered> r = [] {
    std::vector<Registered> v;
    for (const DINIStepSlot& s : DINIStepSlots()) v.push_back({s, nullptr});
    return v;
  }();
  return r;
}

// Runs the registered steps of step number `step`, in their listed order.
void runRegistered(int step) {
  // A step with several slots runs them in list order. A slot with no registered proc is skipped
  // without notice.
  for (const Registered& r : registry())
    if (r.slot.step == step && r.proc) r.proc();
}

// Copied into GLBJitter by step 7. Entry 50 is a placeholder that is never copied.
constexpr std::array<double, 101> kJitter = {
    1.437e-7, 5.294e-7, 4.881e-7, 2.845e-7, 1.944e-7, 7.346e-7, 2.545e-7, 5.585e-7, 2.354e-7, 3.901e-7,
    2.947e-7, 2.995e-7, 9.745e-7, 1.655e-7, 9.472e-7, 4.296e-7, 4.179e-7, 3.501e-7, 5.482e-8, 7.137e-7,
    6.238e-8, 2.692e-8, 3.926e-7, 1.961e-7, 8.611e-8, 5.419e-7, 9.532e-7, 1.532e-7, 8.685e-7, 8.423e-7,
    9.765e-7, 8.92e-7,  2.351e-7, 4.64e-7,  4.824e-7, 1.54e-7,  9.661e-7, 7.018e-8, 2.869e-7, 2.521e-8,
    5.708e-8, 3.946e-8, 1.319e-7, 5.93e-8,  9.822e-7, 7.922e-7, 5.498e-7, 5.029e-7, 8.517e-8, 1.478e-7,
    0.0,  // entry 50 is not set
    3.466e-8, 9.322e-7, 1.973e-7, 6.169e-7, 8.498e-7, 3.624e-7, 3.827e-7, 5.28e-7,  6.262e-7, 2.799e-7,
    8.344e-7, 4.647e-8, 4.096e-7, 6.946e-7, 2.721e-7, 1.164e-7, 3.757e-7, 7.319e-7, 6.458e-7, 2.791e-7,
    9.409e-7, 7.615e-7, 8.371e-7, 5.749e-7, 2.325e-8, 3.011e-7, 4.65e-7,  2.372e-7, 7.136e-7, 8.739e-7,
    2.317e-8, 5.515e-8, 2.005e-7, 1.886e-8, 4.789e-7, 6.746e-7, 5.267e-8, 5.586e-8, 2.663e-7, 8.183e-7,
    1.652e-7, 5.89e-8,  8.846e-7, 6.213e-8, 1.978e-8, 5.463e-7, 1.853e-8, 6.4e-9,   8.465e-7, 5.098e-7,
};

// Zoom-bar position -12..12: the factors, as fractions computed in double.
constexpr std::array<double, 25> kZoom = {
    1.0 / 64, 1.0 / 48, 1.0 / 32, 1.0 / 24, 1.0 / 16, 1.0 / 12, 1.0 / 8, 1.0 / 6, 1.0 / 4,
    1.0 / 3,  1.0 / 2,  1.0 / 1.5, 1.0,     1.5,      2,        3,        4,       6,
    8,        12,       16,        24,      32,       48,       64,
};

struct Tool {
  int index;
  const char* name;
  const char* help;
};
// Entries are keyed by index, not by position. Tool numbers missing here keep an empty name and
// help after step 34.
constexpr Tool kTools[] = {
    {0, "Anzeigewerkzeug", "Maus verschiebt den angezeigten Bildausschnitt"},
    {1, "Zeiger", "Zeigt Grauwert und Koordinate an"},
    {2, "Pipette", "Click lädt aktuelle Zeichenfarbe. Rechtsclick lädt aktuellen Füllgrenzwert"},
    {3, "Punktstift", "Click: Punkt zeichnen, Rechtsclick: Pipette"},
    {4, "Punktwolkenstift", "Zeichnet Punkte, solange Maustaste gedrückt ist. Rechtsclick: Pipette"},
    {5, "Linienstift", "Down: Anfangs-, Up: Endpunkt. Rechtsclick: Pipette"},
    {6, "Polylinienstift", "Click: Neupunkt. Rechtsclick irgendwohin: Ende"},
    {7, "Umrisslinienstift", "Click: Neupunkt. Rechtsclick irgendwohin: Schliessen"},
    {8, "Bézierstift",
     "Down: Tangentenanfang, Up: Tangentenrichtung, je an Anfangs-/Endpunkt. Rechtsclick: Pipette"},
    {9, "Polybézierstift",
     "Down: Tangentenanfang, Up: Tangentenrichtung, je an Anfangs-/Endpunkt. Rechtsclick irgendwohin: Ende"},
    {10, "Umrissbézierstift",
     "Down: Tangentenanfang, Up: Tangentenrichtung. Rechtsclick irgendwohin: Schliessen"},
    {12, "Freihandstift", "Verbindet Punkte einer Wolke mit Stift. Rechtsclick: Pipette"},
    {14, "Rechteckstift", "Down: 1. Eckpunkt, Up: 2. Eckpunkt. Rechtsclick: Pipette"},
    {15, "Kreisstift", "Down: Mittel-, Up: Umfangspunkt. Rechtsclick: Pipette"},
    {16, "Ellipsenstift", "Down: Mittel-, Up: Eckpunkt umschreibendes Rechteck. Rechtsclick: Pipette"},
    {19, "Füllwerkzeug", "Click: Startpunkt für Füllalgorithmus. Rechtsclick: Füllgrenzfarbe auswählen"},
    {22, "Pixeltextstift", "Click: Textposition"},
    {23, "Pixelsignaturenstift", "Click: Zeichenposition"},
    {25, "Punktsignaturenstempel", "Click: Signatur aus Sekundär-, Rechtsclick: Signatur aus Tertiäroperand"},
    {37, "Punktpinsel", "Zeichnet einen Punkt mit Pinsel. Rechtsclick: Pipette"},
    {38, "Punktwolkenpinsel", "Zeichnet Pinselpunkte, solange Maustaste gedrückt ist. Rechtsclick: Pipette"},
    {49, "Kopierpinsel", "Kopiert Bildteile mit Pinsel. Rechtsklick: Lesepunktauswahl"},
    {59, "Bildkopierpinsel", "Kopiert Sekundäroperand mit Pinsel ein. "},
    {61, "Weichzeichner", "Macht Bildteile unschärfer"},
    {97, "Bildausschnittswerkzeug", "Down: 1. Bildecke, Up: 2. Bildecke"},
    {99, "Nullwerkzeug", "Das Nullwerkzeug macht gar nichts."},
    {117, "Dumpwerkzeug", "Zeigt Bildmatrix schreibgeschützt an"},
    {118, "Editwerkzeug", "Zeigt Bildmatrix an und erlaubt Änderungen"},
};

void initHeader(FIXHeader& h, int32_t x, int32_t y) {
  // Every store and slot header built here gets one band and size 0 × 0.
  uint8_t noB = 1;
  FIXHdrInit(h, x, y, noB, 1, "FIXPOINT");
}

void runSteps() {
  // 1: generation, default image size, option texts.
  HPInitStartupTexts();
  HPInitOptionTexts();
  // 2
  RTADebugEarthRadius = 6371004.202957195;
  // Zero divided by the radius: the flattening is 0.
  RTADebugFlattening = 0 / 6371004.202957195;
  // 3
  GLBAngleConst = {360, 180, 90, 45, 0};
  GLBGreyConst = {255, 127.5, 63.75, 0, -127.5, -255};
  FIXClearValue = 0;
  // 4
  GLBBandZero.fill(0);
  GLBBandMinus500.fill(-500);
  GLBBandEmpty.fill(-9999);
  // 5
  GLBFontVariableSpaced = HFS().LabelFontName(false);
  GLBFontMonoSpaced = HFS().LabelFontName(true);
  // 6
  GLBPictureBusy = 0;
  // 7: entry 50 is left alone.
  for (int i = 0; i <= 100; ++i)
    if (i != 50) GLBJitter[i] = kJitter[i];
  // 8: the accumulator gets the default size; the others hold 2 x 2 x 2.
  RMMat[0].redim(-15, int64_t{GLBDefaultWidth} + 16, -15, int64_t{GLBDefaultHeight} + 16, 1, 3);
  for (int k = 1; k < RMStoreCount; ++k) RMMat[k].redim(0, 1, 0, 1, 0, 1);
  // 9
  RMCommandsEnabled = 0;
  // 10
  for (int k = 1; k < RMStoreCount; ++k) {
    RMFileName[k] = kNoFile;
    initHeader(RMHeader[k], 0, 0);
    RMOccupied[k] = 0;
  }
  // 11: store 0 keeps its file name.
  {
    uint8_t noB = 3;
    // The accumulator alone is occupied at start, with three bands in RGB mode.
    FIXHdrInit(RMHeader[0], GLBDefaultWidth, GLBDefaultHeight, noB, 1, "FIXPOINT");
    RMOccupied[0] = -1;
    RMHeader[0].RadMode = "RGB";
  }
  // 12
  for (ImageMatrix& block : GTRowBlock) block.redim(0, 1, 0, 0, 0, 0);
  // 13
  for (int u = 0; u < GTSlotCount; ++u) {
    GTFileName[u] = kNoFile;
    initHeader(GTHeader[u], 0, 0);
    GTMounted[u] = 0;
  }
  // 14
  GLBUndoValid = 0;
  GLBNoUndoCount = 0;
  GLBPixelsChanged = 0;
  GLBHeaderChanged = 0;
  GLBReadOnly = 0;
  // 15
  GLBZoomTable.redim(-12, 12);
  // Zoom position z reads kZoom[z + 12]: 0 gives 1.0, -12 gives 1/64 and 12 gives 64, each stored
  // as float.
  for (int z = -12; z <= 12; ++z) GLBZoomTable(z) = static_cast<float>(kZoom[z + 12]);
  // 16
  PICShoUpdateSwitch = -1;
  // 17
  diniReadOptions();
  // 18
  diniReadLettering();
  HFontValue.fill(255);
  // 19
  diniReadTilesGlobeFiles();
  // 20
  GLBEarthRadius = 6371004.202957195;
  // The circumference divided by 21600 arc minutes: 1853.25 m.
  GLBNauticalMile = 40030200.0 / 21600.0;
  GLBEarthFlattening = 0 / GLBEarthRadius;
  // 21
  DINILightKernelNorth();
  // 22
  diniClampGlobe();
  runRegistered(22);
  // 23
  runRegistered(23);
  // 24
  HLZProtocolText.clear();
  runRegistered(24);
  // 25
  runRegistered(25);
  // 26
  runRegistered(26);
  // 27
  PLTUndoLength = OPTPunPagLen == 1 ? 1000000 : OPTPunPagLen == 2 ? 4000000 : 16000000;
  // 28
  runRegistered(28);
  // 29
  SVGSkeletonColour.fill(0);
  runRegistered(29);
  // 30 .. 33
  runRegistered(30);
  runRegistered(31);
  runRegistered(32);
  runRegistered(33);
  // 34
  for (std::string& s : PLTToolName) s.clear();
  for (std::string& s : PLTToolHelp) s.clear();
  for (const Tool& t : kTools) {
    PLTToolName[t.index] = t.name;
    PLTToolHelp[t.index] = t.help;
  }
  PLTToolIndex = 0;
  PLTToolCurrentName = PLTToolName[0];
  PLTToolCurrentHelp = PLTToolHelp[0];
  // 35
  runRegistered(35);
  // 36: the signature scale of the plot library
  runRegistered(36);
  // 37
  HFS().TextWindowSetHelpPage("<leer>");
  // 38: features under test.
  const bool test = GLBTestGeneration == -1;
  HFS().SetMenuEnabled("mnuDTEDDatei", 21, test);
  HFS().SetMenuEnabled("mnuDTEDDatei", 23, test);
  HFS().SetMenuEnabled("mnuGeoCubPolynomtransformation", -1, test);
  HFS().SetMenuEnabled("mnuGeoCubPolynomtransformationGroß", -1, test);
  HFS().SetMenuEnabled("mnuGeoQuartPolynomtransformation", -1, test);
  HFS().SetMenuEnabled("mnuGeoQuartPolynomtransformationGroß", -1, test);
}

}  // namespace

const std::vector<DINIStepSlot>& DINIStepSlots() {
  static const std::vector<DINIStepSlot> slots = {
      {22, "SUBGloCalcScale"}, {22, "SUBGloCalcImageSize"}, {23, "SUBHelpInit"},
      {24, "HLZPosHeader"},    {25, "MatZeros"},            {26, "LSTFactorXY"},
      {28, "PLTInit"},         {29, "SUBSvgColorToRgb"},    {30, "PLTPenBrushState"},
      {31, "RAFGlyphRows"},    {32, "RTACode"},             {33, "EXCTifResetState"},
      {33, "EXCTifFacsimileClear"}, {35, "PLTPaletteState"}, {36, "PLTSignScale"},
  };
  return slots;
}

bool DINIRegisterStep(std::string_view name, DINIStepProc proc) {
  // Names must match exactly. Each listed name is distinct, so a registration hits exactly one
  // slot. Registering a name again replaces its proc, and an unknown name returns false.
  for (Registered& r : registry())
    if (name == r.slot.name) {
      r.proc = proc;
      return true;
    }
  return false;
}

void DINILightKernelNorth() {
  // All rows are cleared first. Row 2 then holds weights 1, 2, 1 and row 4 the same weights
  // negated.
  for (auto& row : GLBLightKernel) row.fill(0);
  GLBLightKernel[2] = {0, 0, 1, 2, 1, 0};
  GLBLightKernel[4] = {0, 0, -1, -2, -1, 0};
}

bool DINIInitGlobals() {
  // Nothing in the start can go on without the shared state: a failure ends
  // the start with a message instead of a crash.
  try {
    // Any exception thrown by any step ends the whole initialisation; later steps do not run.
    runSteps();
    return true;
  } catch (...) {
    // The fault's number and description go into the message, and false tells the caller the start
    // failed.
    const platform::CaughtFault f = platform::captureCurrentFault();
    platform::MsgBox("Quorel kann nicht starten: Fehler " + std::to_string(f.number) + " (" + f.description +
                         ") bei der Initialisierung.",
                     platform::kMbOK | platform::kMbIconCritical, "Initialisierungsfehler");
    return false;
  }
}
