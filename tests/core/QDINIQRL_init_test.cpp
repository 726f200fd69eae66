/*
 * Tests DINIInitGlobals. It fills the constant, zoom, kernel and jitter tables; resets image
 * stores, slots and flags; builds the drawing-tool table; and takes the undo length from an
 * option. The tests also cover what a second run keeps, the fixed order of registered steps and
 * the message when a step fails. Each test uses DiniTest, which keeps settings in memory, uses a
 * decimal comma and registers no steps; init() asserts that the call returned true.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QDINIQRL_fixture.h"
#include "core/HP.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "fixlib/FIXLIB.h"
#include "platform/dialogs.h"
#include "platform/fault.h"

namespace {

using InitTest = DiniTest;

TEST_F(InitTest, ConstantsAndTables) {
  GLBJitter[50] = 0;
  init();
  EXPECT_EQ(GLBAngleConst, (std::array<double, 5>{360, 180, 90, 45, 0}));
  EXPECT_EQ(GLBGreyConst, (std::array<double, 6>{255, 127.5, 63.75, 0, -127.5, -255}));
  EXPECT_EQ(FIXClearValue, 0.0f);
  for (int b = 0; b < 32; ++b) {
    EXPECT_EQ(GLBBandZero[b], 0.0f);
    EXPECT_EQ(GLBBandMinus500[b], -500.0f);
    EXPECT_EQ(GLBBandEmpty[b], -9999.0f);
    EXPECT_EQ(HFontValue[b], 255.0f);
  }
  EXPECT_EQ(GLBEarthRadius, 6371004.202957195);
  EXPECT_EQ(GLBNauticalMile, 1853.25);
  EXPECT_EQ(GLBEarthFlattening, 0.0);
  EXPECT_EQ(RTADebugEarthRadius, 6371004.202957195);
  EXPECT_EQ(RTADebugFlattening, 0.0);
  EXPECT_EQ(GLBFontVariableSpaced, hf.fontVariableSpaced);
  EXPECT_EQ(GLBFontMonoSpaced, hf.fontMonoSpaced);

  // The zoom bar's positions -12..12.
  ASSERT_EQ(GLBZoomTable.lbound, -12);
  ASSERT_EQ(GLBZoomTable.ubound(), 12);
  const double zoom[25] = {1.0 / 64, 1.0 / 48, 1.0 / 32, 1.0 / 24, 1.0 / 16, 1.0 / 12, 1.0 / 8, 1.0 / 6, 0.25,
                           1.0 / 3,  0.5,      1 / 1.5,  1,        1.5,      2,        3,        4,       6,
                           8,        12,       16,       24,       32,       48,       64};
  for (int z = -12; z <= 12; ++z) EXPECT_EQ(GLBZoomTable(z), static_cast<float>(zoom[z + 12])) << z;
  EXPECT_EQ(GLBZoomTable(-12), 0.015625f);
  EXPECT_EQ(GLBZoomTable(0), 1.0f);
  EXPECT_EQ(GLBZoomTable(12), 64.0f);

  // Light kernel: rows 2 and 4 only.
  for (int r = 1; r <= 5; ++r)
    for (int c = 1; c <= 5; ++c) {
      // The kernel is indexed 1 .. 5. Row 2 holds 0 1 2 1 0 and row 4 its negative; every other
      // entry is 0.
      const float expect = r == 2 ? std::array<float, 5>{0, 1, 2, 1, 0}[c - 1]
                           : r == 4 ? std::array<float, 5>{0, -1, -2, -1, 0}[c - 1]
                                    : 0.0f;
      EXPECT_EQ(GLBLightKernel[r][c], expect) << r << "," << c;
    }
}

// Fourteen entries are given exactly and entry 50 is 0. All others lie between 6.4e-9 and
// 9.822e-7, and each survives a "%.3e" round trip, so it has at most four significant digits.
TEST_F(InitTest, JitterEntriesAreSmallFourDigitConstants) {
  init();
  const std::pair<int, double> given[] = {
      {0, 1.437e-7}, {1, 5.294e-7}, {2, 4.881e-7}, {3, 2.845e-7}, {4, 1.944e-7},  {5, 7.346e-7}, {6, 2.545e-7},
      {7, 5.585e-7}, {8, 2.354e-7}, {9, 3.901e-7}, {44, 9.822e-7}, {98, 6.4e-9}, {99, 8.465e-7}, {100, 5.098e-7},
  };
  for (const auto& [i, v] : given) EXPECT_EQ(GLBJitter[i], v) << i;
  EXPECT_EQ(GLBJitter[50], 0.0);
  for (int i = 0; i <= 100; ++i) {
    if (i == 50) continue;
    EXPECT_GE(GLBJitter[i], 6.4e-9) << i;
    EXPECT_LE(GLBJitter[i], 9.822e-7) << i;
    char four[32];
    std::snprintf(four, sizeof four, "%.3e", GLBJitter[i]);
    EXPECT_EQ(std::stod(four), GLBJitter[i]) << i << " has more than four significant digits";
  }
}

TEST_F(InitTest, StoresSlotsAndFlags) {
  // Flags, a store slot and a mount are set non-zero first, so that their reset is visible.
  GLBUndoValid = GLBPixelsChanged = GLBHeaderChanged = GLBReadOnly = -1;
  GLBNoUndoCount = 7;
  GLBPictureBusy = RMCommandsEnabled = -1;
  PICShoUpdateSwitch = 0;
  RMOccupied[5] = -1;
  RMMat[5].redimImage(10, 10, 2, 3.0f);
  GTMounted[361] = -1;
  init();

  // The accumulator: 800 x 600 x 3 of zeros, occupied, RGB.
  EXPECT_EQ(RMMat[0].xlo(), -15);
  EXPECT_EQ(RMMat[0].xhi(), 816);
  EXPECT_EQ(RMMat[0].ylo(), -15);
  EXPECT_EQ(RMMat[0].yhi(), 616);
  EXPECT_EQ(RMMat[0].blo(), 1);
  EXPECT_EQ(RMMat[0].bhi(), 3);
  EXPECT_EQ(RMMat[0].at(400, 300, 2), 0.0f);
  EXPECT_EQ(RMOccupied[0], -1);
  EXPECT_EQ(RMHeader[0].ImgXXXX.lo, 800);
  EXPECT_EQ(RMHeader[0].ImgYYYY.lo, 600);
  EXPECT_EQ(RMHeader[0].ImgNofB.lo, 3);
  EXPECT_EQ(RMHeader[0].ImgDTyp.trimmed(), "FIXPOINT");
  EXPECT_EQ(RMHeader[0].RadMode.trimmed(), "RGB");

  // Every other store shrinks to 0 .. 1 in all dimensions, gets the marker file name and is
  // unoccupied, with header sizes 1.
  for (int k = 1; k < RMStoreCount; ++k) {
    SCOPED_TRACE(k);
    const ImageMatrix& a = RMMat[k];
    EXPECT_EQ(std::vector<int64_t>({a.xlo(), a.xhi(), a.ylo(), a.yhi(), a.blo(), a.bhi()}),
              std::vector<int64_t>({0, 1, 0, 1, 0, 1}));
    EXPECT_EQ(RMFileName[k], "<Noch keine Datei geöffnet>");
    EXPECT_EQ(RMOccupied[k], 0);
    EXPECT_EQ(RMHeader[k].ImgXXXX.lo, 1);
    EXPECT_EQ(RMHeader[k].ImgYYYY.lo, 1);
    EXPECT_EQ(RMHeader[k].ImgNofB.lo, 1);
    EXPECT_EQ(RMHeader[k].ImgDTyp.trimmed(), "FIXPOINT");
  }
  for (int u = 0; u < GTSlotCount; ++u) {
    EXPECT_EQ(GTFileName[u], "<Noch keine Datei geöffnet>");
    EXPECT_EQ(GTMounted[u], 0);
    EXPECT_EQ(GTHeader[u].ImgXXXX.lo, 1);
    EXPECT_EQ(GTHeader[u].ImgNofB.lo, 1);
  }
  for (const ImageMatrix& b : GTRowBlock) {
    EXPECT_EQ(b.xlo(), 0);
    EXPECT_EQ(b.xhi(), 1);
    EXPECT_EQ(b.size(), 2);
  }

  EXPECT_EQ(GLBUndoValid, 0);
  EXPECT_EQ(GLBNoUndoCount, 0);
  EXPECT_EQ(GLBPixelsChanged, 0);
  EXPECT_EQ(GLBHeaderChanged, 0);
  EXPECT_EQ(GLBReadOnly, 0);
  EXPECT_EQ(GLBPictureBusy, 0);
  EXPECT_EQ(RMCommandsEnabled, 0);
  // The update switch is the one flag set on (-1) by the reset.
  EXPECT_EQ(PICShoUpdateSwitch, -1);
  EXPECT_EQ(HLZProtocolText, "");
  EXPECT_EQ(SVGSkeletonColour, (std::array<int32_t, 32>{}));
  EXPECT_EQ(hf.textWindow.helpPage, "<leer>");
}

// Unlisted indices must have empty names and help texts. The current tool goes back to index 0,
// with its name and help.
TEST_F(InitTest, DrawingToolTableWordForWord) {
  PLTToolName[150] = "alt";
  PLTToolIndex = 5;
  init();
  struct Tool {
    int index;
    const char* name;
    const char* help;
  };
  const Tool tools[] = {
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
      {10, "Umrissbézierstift", "Down: Tangentenanfang, Up: Tangentenrichtung. Rechtsclick irgendwohin: Schliessen"},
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
  std::array<std::string, PLTToolCount> names, helps;
  for (const Tool& t : tools) {
    names[t.index] = t.name;
    helps[t.index] = t.help;
  }
  for (int i = 0; i < PLTToolCount; ++i) {
    EXPECT_EQ(PLTToolName[i], names[i]) << i;
    EXPECT_EQ(PLTToolHelp[i], helps[i]) << i;
  }
  EXPECT_EQ(PLTToolIndex, 0);
  EXPECT_EQ(PLTToolCurrentName, "Anzeigewerkzeug");
  EXPECT_EQ(PLTToolCurrentHelp, "Maus verschiebt den angezeigten Bildausschnitt");
}

// Stored option to undo length: 1 gives 1,000,000 and 2 gives 4,000,000. 3 and above give
// 16,000,000, since 9 is clamped to 3. 0 and negatives give 1,000,000. Unreadable or empty values
// give 4,000,000, the same as option value 2.
TEST_F(InitTest, PlotUndoLengthFollowsTheOption) {
  const std::pair<const char*, int32_t> cases[] = {
      {"1", 1000000}, {"2", 4000000}, {"3", 16000000}, {"9", 16000000},
      {"0", 1000000}, {"-4", 1000000}, {"x", 4000000},  {"", 4000000},
  };
  for (const auto& [stored, length] : cases) {
    SCOPED_TRACE(stored);
    set("Options", "OPTPunPagLen", stored);
    init();
    EXPECT_EQ(PLTUndoLength, length);
  }
  set("Options", "OPTPunPagLen", "9");
  init();
  EXPECT_EQ(OPTPunPagLen, 3);
}

// The menu items of features under test follow the generation; a re-run
// keeps the generation, store 0's file name, and reads the settings again.
TEST_F(InitTest, ReinitialisationKeepsNameAndGeneration) {
  // A first run in run generation leaves all six test menu items disabled. The DTED entries are
  // told apart by their indices 21 and 23.
  init();
  const std::pair<std::string, int> items[] = {
      {"mnuDTEDDatei", 21},
      {"mnuDTEDDatei", 23},
      {"mnuGeoCubPolynomtransformation", -1},
      {"mnuGeoCubPolynomtransformationGroß", -1},
      {"mnuGeoQuartPolynomtransformation", -1},
      {"mnuGeoQuartPolynomtransformationGroß", -1},
  };
  ASSERT_EQ(hf.menuEnabled.size(), 6u);
  for (const auto& item : items) EXPECT_FALSE(hf.menuEnabled.at(item)) << item.first << item.second;

  // A second run keeps store 0's file name but zeroes its pixels. It resets the other stores,
  // keeps generation -1 together with its fill and timer, and reads FontName again.
  RMFileName[0] = "/daten/relief.fix";
  RMMat[0].at(1, 1, 1) = 42;
  RMFileName[3] = "<Bild>";
  RMOccupied[3] = -1;
  GLBTestGeneration = -1;
  set("HFont", "FontName", "Neu");
  init();
  EXPECT_EQ(RMFileName[0], "/daten/relief.fix");
  EXPECT_EQ(RMMat[0].at(1, 1, 1), 0.0f);
  EXPECT_EQ(RMFileName[3], "<Noch keine Datei geöffnet>");
  EXPECT_EQ(RMOccupied[3], 0);
  EXPECT_EQ(GLBTestGeneration, -1);
  EXPECT_EQ(GLBNewImageValues[0], 10.0f);
  EXPECT_EQ(hf.timer1Interval, 5000);
  EXPECT_EQ(FontName, "Neu");
  for (const auto& item : items) EXPECT_TRUE(hf.menuEnabled.at(item)) << item.first << item.second;

  // With generation 0 and store 0's name cleared, a third run disables the items again.
  GLBTestGeneration = 0;
  RMFileName[0].clear();
  init();
  for (const auto& item : items) EXPECT_FALSE(hf.menuEnabled.at(item));
}

// What the registered steps see tells where they run.
std::vector<std::string> g_ran;
TEST_F(InitTest, RegisteredStepsRunAtTheirPlaceInOrder) {
  // An unknown step name is refused.
  EXPECT_FALSE(DINIRegisterStep("GibtEsNicht", +[] {}));
  // Registered in reverse: the order is the initialisation's, not the registration's.
  std::vector<std::string> expected;
  for (const DINIStepSlot& s : DINIStepSlots()) expected.push_back(s.name);
  ASSERT_EQ(expected.size(), 15u);

  // The step procedures are captureless lambdas turned into plain function pointers with +, so
  // they can only reach statics and globals.
  static int32_t seenExtyp, seenUndo;
  static double seenRadius, seenEarth;
  static std::string seenTool;
  static std::array<int32_t, 32> seenColour;
  const std::pair<const char*, DINIStepProc> procs[] = {
      {"PLTSignScale", +[] { g_ran.push_back("PLTSignScale"); }},
      {"PLTPaletteState", +[] { g_ran.push_back("PLTPaletteState"); seenTool = PLTToolName[0]; }},
      {"EXCTifFacsimileClear", +[] { g_ran.push_back("EXCTifFacsimileClear"); }},
      {"EXCTifResetState", +[] { g_ran.push_back("EXCTifResetState"); }},
      {"RTACode", +[] { g_ran.push_back("RTACode"); }},
      {"RAFGlyphRows", +[] { g_ran.push_back("RAFGlyphRows"); }},
      {"PLTPenBrushState", +[] { g_ran.push_back("PLTPenBrushState"); }},
      {"SUBSvgColorToRgb",
       +[] {
         g_ran.push_back("SUBSvgColorToRgb");
         seenColour = SVGSkeletonColour;
         SVGSkeletonColour[0] = 65;
         SVGSkeletonColour[1] = 105;
         SVGSkeletonColour[2] = 225;
       }},
      {"PLTInit", +[] { g_ran.push_back("PLTInit"); seenUndo = PLTUndoLength; }},
      {"LSTFactorXY", +[] { g_ran.push_back("LSTFactorXY"); }},
      {"MatZeros", +[] { g_ran.push_back("MatZeros"); }},
      {"HLZPosHeader", +[] { g_ran.push_back("HLZPosHeader"); }},
      {"SUBHelpInit", +[] { g_ran.push_back("SUBHelpInit"); }},
      {"SUBGloCalcImageSize", +[] { g_ran.push_back("SUBGloCalcImageSize"); }},
      {"SUBGloCalcScale",
       +[] {
         g_ran.push_back("SUBGloCalcScale");
         seenRadius = Radius;
         seenExtyp = Extyp;
         seenEarth = GLBEarthRadius;
         Scale = GLBEarthRadius * 1000 / (Radius * 1000);
       }},
  };
  for (const auto& [name, proc] : procs) EXPECT_TRUE(DINIRegisterStep(name, proc)) << name;

  set("Globus", "Radius", "0");
  set("Globus", "Extyp", "9");
  set("Options", "OPTPunPagLen", "1");
  SVGSkeletonColour.fill(7);
  PLTToolName[0] = "alt";
  g_ran.clear();
  init();
  EXPECT_EQ(g_ran, expected);
  EXPECT_EQ(seenRadius, 0.0001);  // clamped before the recomputation
  EXPECT_EQ(seenExtyp, 2);
  EXPECT_EQ(seenEarth, 6371004.202957195);
  // The step recomputes Scale from the clamped radius: 6371004.202957195 / 0.0001.
  EXPECT_EQ(Scale, 6371004.202957195 / 0.0001);
  EXPECT_EQ(seenUndo, 1000000);
  // SVGSkeletonColour is zeroed before its step runs, and the step's writes survive the rest of
  // the initialisation.
  EXPECT_EQ(seenColour, (std::array<int32_t, 32>{}));
  EXPECT_EQ(SVGSkeletonColour[2], 225);
  EXPECT_EQ(seenTool, "Anzeigewerkzeug");

  // Removed again: skipped.
  DINIRegisterStep("PLTInit", nullptr);
  g_ran.clear();
  init();
  EXPECT_EQ(std::count(g_ran.begin(), g_ran.end(), "PLTInit"), 0);
  EXPECT_EQ(g_ran.size(), 14u);
}

// A throwing step ends the initialisation: DINIInitGlobals returns false and one critical box
// names the fault number and its description, e.g. 7 for bad_alloc and 9 for a subscript fault.
TEST_F(InitTest, FailureEndsTheStartWithAMessage) {
  struct Case {
    DINIStepProc proc;
    const char* text;
  };
  const Case cases[] = {
      {+[] { throw std::bad_alloc(); }, "Fehler 7 (Nicht genügend Speicher)"},
      {+[] { platform::raiseFault(platform::kFaultSubscript); }, "Fehler 9 (Index außerhalb des gültigen Bereichs)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    DINIRegisterStep("SUBHelpInit", c.proc);
    hf.TextWindowSetHelpPage("alt");
    h->answerBox("Initialisierungsfehler", platform::kIdOK);
    h->clearRecords();
    EXPECT_FALSE(DINIInitGlobals());
    ASSERT_EQ(h->boxes().size(), 1u);
    EXPECT_NE(h->boxes()[0].prompt.find(c.text), std::string::npos) << h->boxes()[0].prompt;
    EXPECT_EQ(h->boxes()[0].icon, platform::kMbIconCritical);
    EXPECT_EQ(hf.textWindow.helpPage, "alt");  // the steps after the failure did not run
  }
}

}  // namespace
