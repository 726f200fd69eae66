// SET, INIT, the manual text and the start-up steps.
#include <sstream>

#include "plot_test_util.h"

using namespace plottest;

namespace {

// Tests PLTSet, PLTInit, the start-up step, the mark value and the manual text. PLTSet takes a
// variable name and either a scalar or a list, whose element 0 is ignored. It clamps each value to
// its range and rounds half to even, raising PLTPenRegen or PLTBrushRegen for pen and brush keys.
// Bad numbers or list bounds fault before anything changes, and an unknown name shows a message
// box. PLTInit restores the defaults and raises the regenerate flags only when a value actually
// changes. The manual test checks the CR LF text line by line against fixed headings and sample
// lines.
class PlotSet : public PlotTest {};

// Builds a list indexed from 1, the form PLTSet reads as a value list.
QRLList<double> L(std::vector<double> v) {
  QRLList<double> l(1, static_cast<int32_t>(v.size()));
  for (size_t i = 0; i < v.size(); ++i) l(static_cast<int64_t>(i + 1)) = v[i];
  return l;
}

TEST_F(PlotSet, KeysRangesAndRegenerateFlags) {
  struct Case {
    const char* name;
    std::vector<double> value;
    int32_t* param;
    int32_t expect;
    int16_t* flag;  // expected raised, nullptr: neither flag raised
  };
  // Pen and brush sizes clamp to 0..50, BRUSHOPACITY to at least 1 and STRAIN to 20..80, and
  // halves round to even (2.5→2, 3.5→4, 6.5→6, 7.5→8). Setting 50 again raises nothing, while 51,
  // clamped to the same 50, still raises the pen flag. Lower-case and mixed-case names are
  // accepted.
  const Case cases[] = {
      {"Pensize", {2.5}, &PENSIZE, 2, &PLTPenRegen},
      {"Pensize", {3.5}, &PENSIZE, 4, &PLTPenRegen},
      {"Pensize", {51}, &PENSIZE, 50, &PLTPenRegen},
      {"PENSIZE", {50}, &PENSIZE, 50, nullptr},
      {"PENSIZE", {51}, &PENSIZE, 50, &PLTPenRegen},
      {"PENSIZE", {-3}, &PENSIZE, 0, &PLTPenRegen},
      {"BRUSHOPACITY", {-5}, &BRUSHOPACITY, 1, &PLTBrushRegen},
      {"BRUSHSTRENGTH", {101}, &BRUSHSTRENGTH, 100, &PLTBrushRegen},
      {"BRUSHSTRENGTH", {0}, &BRUSHSTRENGTH, 0, &PLTBrushRegen},
      {"BRUSHSIZE", {70}, &BRUSHSIZE, 50, &PLTBrushRegen},
      {"BRUSHMODE", {1}, &BRUSHMODE, 1, &PLTBrushRegen},
      {"COORDMODE", {5}, &COORDMODE, 2, nullptr},
      {"STRAIN", {90}, &STRAIN, 80, nullptr},
      {"STRAIN", {10}, &STRAIN, 20, nullptr},
      {"TEXTSIZE", {0}, &TEXTSIZE, 1, nullptr},
      {"TEXTMODE", {3}, &TEXTMODE, 1, nullptr},
      {"texTmode~~", {0}, &TEXTMODE, 0, nullptr},
      {"pensize", {7.5}, &PENSIZE, 8, &PLTPenRegen},
      {"pensize", {6.5}, &PENSIZE, 6, &PLTPenRegen},
  };
  PENSIZE = 1;
  for (const Case& c : cases) {
    // Both flags are cleared per case, so each expectation sees only that case's SET.
    PLTPenRegen = PLTBrushRegen = 0;
    if (c.value.size() == 1) PLTSet(c.name, c.value[0]);
    else PLTSet(c.name, L(c.value));
    EXPECT_EQ(*c.param, c.expect) << c.name << " " << c.value[0];
    EXPECT_EQ(PLTPenRegen, c.flag == &PLTPenRegen ? -1 : 0) << c.name << " " << c.value[0];
    EXPECT_EQ(PLTBrushRegen, c.flag == &PLTBrushRegen ? -1 : 0) << c.name << " " << c.value[0];
  }
  // The same value through a list of one element.
  PLTSet("COORDMODE", L({1}));
  EXPECT_EQ(COORDMODE, 1);
}

TEST_F(PlotSet, TextShiftAndTextValue) {
  TEXTSHIFT = {9, 9};
  // A scalar TEXTSHIFT is ignored; only a two-element list sets both shifts.
  PLTSet("TEXTSHIFT", 7.0);
  EXPECT_EQ(TEXTSHIFT, (std::array<int32_t, 2>{9, 9}));
  PLTSet("TEXTSHIFT", L({3, -2}));
  EXPECT_EQ(TEXTSHIFT, (std::array<int32_t, 2>{3, -2}));

  TEXTVALUE.fill(7);
  // A short list overwrites TEXTVALUE from the front and leaves the rest as they were.
  PLTSet("TEXTVALUE", L({10, 20}));
  EXPECT_EQ(TEXTVALUE[0], 10);
  EXPECT_EQ(TEXTVALUE[1], 20);
  for (size_t i = 2; i < 32; ++i) EXPECT_EQ(TEXTVALUE[i], 7) << i;
  std::vector<double> forty(40);
  for (size_t i = 0; i < 40; ++i) forty[i] = static_cast<double>(i + 100);
  // Elements beyond the 32 slots are dropped.
  PLTSet("TEXTVALUE", L(forty));
  for (size_t i = 0; i < 32; ++i) EXPECT_EQ(TEXTVALUE[i], static_cast<float>(i + 100)) << i;
  // Element 0 of a list is ignored.
  QRLList<double> from0(0, 1);
  from0(0) = 1;
  from0(1) = 55;
  // The element at index 0 is skipped, so 55 goes to slot 0 and slot 1 keeps 101 from the
  // forty-element list.
  PLTSet("TEXTVALUE", from0);
  EXPECT_EQ(TEXTVALUE[0], 55);
  EXPECT_EQ(TEXTVALUE[1], 101);
}

TEST_F(PlotSet, UnknownNameShowsTheBoxAndChangesNothing) {
  h->answerBox("Plotlib", platform::kIdOK);
  PENSIZE = 3;
  PLTSet("FOO", 2.0);
  ASSERT_EQ(h->boxes().size(), 1u);
  // The prompt names the unknown key exactly as given.
  EXPECT_EQ(h->boxes()[0].prompt, "Nichtdefinierter Variablenname bei Plotbefehl SET: FOO");
  EXPECT_EQ(h->boxes()[0].title, "Plotlib");
  EXPECT_EQ(h->boxes()[0].buttons, platform::kMbOK);
  EXPECT_EQ(PENSIZE, 3);
  EXPECT_EQ(PLTPenRegen, 0);
  // Blanks are not removed.
  h->answerBox("Plotlib", platform::kIdOK);
  // A trailing blank makes the name unknown, so PENSIZE stays 3.
  PLTSet("PENSIZE ", 9.0);
  EXPECT_EQ(PENSIZE, 3);
}

TEST_F(PlotSet, BadValuesAreFaultsThatChangeNothing) {
  PENSIZE = 3;
  TEXTVALUE.fill(1);
  TEXTSHIFT = {4, 4};
  struct Case {
    const char* name;
    QRLList<double> value;
    int fault;
  };
  // NaN, infinity, values outside the int32 range and float overflow for TEXTVALUE fault with 6.
  // Lists bounded -2..0 or 2..3 fault with 9.
  std::vector<Case> cases = {
      {"PENSIZE", L({std::nan("")}), 6},
      {"PENSIZE", L({INFINITY}), 6},
      {"PENSIZE", L({3e9}), 6},
      {"COORDMODE", L({-3e9}), 6},
      {"TEXTSHIFT", L({1, 1e12}), 6},
      {"TEXTVALUE", L({5, 1e40}), 6},
      {"TEXTVALUE", L({5, std::nan("")}), 6},
      {"PENSIZE", QRLList<double>(-2, 0), 9},
      {"PENSIZE", QRLList<double>(2, 3), 9},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(faultOf([&] { PLTSet(c.name, c.value); }), c.fault) << c.name;
    // A fault changes nothing, even when the list's first element alone was valid.
    EXPECT_EQ(PENSIZE, 3);
    EXPECT_EQ(COORDMODE, 0);
    EXPECT_EQ(TEXTVALUE[0], 1);
    EXPECT_EQ(TEXTSHIFT, (std::array<int32_t, 2>{4, 4}));
    EXPECT_EQ(PLTPenRegen, 0);
  }
  EXPECT_EQ(faultOf([&] { PLTSet("PENSIZE", std::nan("")); }), 6);
}

TEST_F(PlotSet, InitResetsInOrderAndRaisesOnlyOnChange) {
  makeStore(0, 4, 3, 3);
  // A first INIT sets the defaults listed below, opens an empty undo record for store 0's three
  // bands and loads the glyph table and manual text.
  PLTInit();
  EXPECT_EQ(PLTIsInit, -1);
  EXPECT_EQ(BRUSHMODE, 1);
  EXPECT_EQ(BRUSHSIZE, 1);
  EXPECT_EQ(BRUSHSTRENGTH, 100);
  EXPECT_EQ(BRUSHOPACITY, 100);
  EXPECT_EQ(COORDMODE, 1);
  EXPECT_EQ(PENSIZE, 1);
  EXPECT_EQ(STRAIN, 50);
  EXPECT_EQ(TEXTMODE, 0);
  EXPECT_EQ(TEXTSHIFT, (std::array<int32_t, 2>{5, 5}));
  EXPECT_EQ(TEXTSIZE, 1);
  for (float v : TEXTVALUE) EXPECT_EQ(v, 255);
  EXPECT_EQ(PLTUndoActive, -1);
  EXPECT_EQ(PLTUndoCount, 0);
  EXPECT_EQ(PLTUndoBands, 3);
  EXPECT_EQ(PLTGlyphTable[1][5], "     #     ");
  EXPECT_FALSE(PLTManualText.empty());

  PLTPenRegen = PLTBrushRegen = 0;
  PLTInit();
  // INIT over unchanged defaults raises neither flag; after PENSIZE 10 it raises only the pen
  // flag.
  EXPECT_EQ(PLTPenRegen, 0);
  EXPECT_EQ(PLTBrushRegen, 0);
  PLTSet("PENSIZE", 10.0);
  PLTPenRegen = 0;
  PLTInit();
  EXPECT_EQ(PLTPenRegen, -1);
  EXPECT_EQ(PLTBrushRegen, 0);
  EXPECT_EQ(PENSIZE, 1);
}

TEST_F(PlotSet, StartupStepsAndRegistration) {
  makeStore(0, 4, 3, 1);
  PLTCurrentPoint = PLTControlPoint = PLTSubpathStart = {3, 4};
  PLTControlPointDisplay = -1;
  // The start-up step zeroes the points, hides the control point, leaves the library uninitialised
  // and opens the undo record.
  PLTStartupInit();
  EXPECT_EQ(PLTIsInit, 0);
  EXPECT_EQ(PLTControlPointDisplay, 0);
  EXPECT_EQ(PLTCurrentPoint, (PLTPair{0, 0}));
  EXPECT_EQ(PLTControlPoint, (PLTPair{0, 0}));
  EXPECT_EQ(PLTSubpathStart, (PLTPair{0, 0}));
  EXPECT_EQ(PLTUndoActive, -1);
  EXPECT_FALSE(PLTManualText.empty());
  PLTCrossOpen(RMMat[0], 0, PLTCrossTable1);
  PLTPenBrushState();
  EXPECT_EQ(PLTCrossTable1.cells.size(), 1u);
  EXPECT_EQ(PLTCrossTable2.cells.size(), 1u);
  // Binding the commands registers both start-up steps under their names.
  plotBindCommands();
  int found = 0;
  for (const DINIStepSlot& s : DINIStepSlots())
    if (std::string(s.name) == "PLTInit" || std::string(s.name) == "PLTPenBrushState") ++found;
  EXPECT_EQ(found, 2);
  // Registering the same names again with a null function still reports true.
  EXPECT_TRUE(DINIRegisterStep("PLTInit", nullptr));
  EXPECT_TRUE(DINIRegisterStep("PLTPenBrushState", nullptr));
}

TEST_F(PlotSet, MarkValueIsTheSkeletonColour) {
  SVGSkeletonColour = {};
  SVGSkeletonColour[0] = 65;
  SVGSkeletonColour[1] = 105;
  SVGSkeletonColour[2] = 225;
  // The first three entries come from the skeleton colour and the fourth is 0.
  const auto v = PLTMarkValue();
  EXPECT_EQ(v[0], 65);
  EXPECT_EQ(v[2], 225);
  EXPECT_EQ(v[3], 0);
}

// Splits on CR LF. Text left after the last separator fails the check, so the manual must end with
// CR LF.
std::vector<std::string> lines(const std::string& t) {
  std::vector<std::string> out;
  size_t s = 0;
  for (size_t i; (i = t.find("\r\n", s)) != std::string::npos; s = i + 2) out.push_back(t.substr(s, i - s));
  EXPECT_EQ(s, t.size()) << "text does not end with CR LF";
  return out;
}

TEST_F(PlotSet, ManualGoldenLines) {
  const std::string text = PLTBuildManual();
  // The first line feed must be the LF of the first CR LF pair.
  EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1);
  for (size_t i = 0; (i = text.find('\n', i)) != std::string::npos; ++i) ASSERT_EQ(text[i - 1], '\r') << i;
  const auto l = lines(text);
  ASSERT_GT(l.size(), 100u);
  EXPECT_EQ(l[0], "");
  EXPECT_EQ(l[1], "DOKUMENTATION VECTOR PLOT ASSEMBLER VPA");
  EXPECT_EQ(l[2], std::string(39, '='));
  EXPECT_EQ(l[4], "Zugleich Dokumentation der Plotlib");
  EXPECT_EQ(l.back(), "[Ende der Dokumentation Vector Plot Assembler VPA]");
  EXPECT_EQ(l[l.size() - 2], "");

  auto at = [&](const std::string& s) -> size_t {
    for (size_t i = 0; i < l.size(); ++i)
      if (l[i] == s) return i;
    ADD_FAILURE() << "missing line: " << s;
    return 0;
  };
  struct Heading {
    const char* text;
    size_t dashes;
    int emptyBefore;
  };
  // Each heading comes after the one before it, is underlined with dashes and follows the given
  // number of empty lines, which sit right after a non-empty line.
  const Heading headings[] = {{"1. ARTEN VON PARAMETERN", 23, 2},
                              {"2. VERZEICHNIS DER PLOTBEFEHLE", 30, 2},
                              {"GLOBALE PARAMETER DES SET", 25, 1},
                              {"3. DIE ZEICHENSPITZEN", 21, 2},
                              {"4. SONDERCODES FÜR TEXT UND SIGN", 32, 1}};
  size_t last = 0;
  for (const Heading& hd : headings) {
    const size_t i = at(hd.text);
    EXPECT_GT(i, last) << hd.text;
    last = i;
    EXPECT_EQ(l[i + 1], std::string(hd.dashes, '-')) << hd.text;
    for (int k = 1; k <= hd.emptyBefore; ++k) EXPECT_EQ(l[i - k], "") << hd.text;
    EXPECT_NE(l[i - hd.emptyBefore - 1], "") << hd.text;
  }
  const size_t pix = at("PIXEL \t\tp() \tz()");
  EXPECT_EQ(l[pix + 1], "");
  EXPECT_EQ(l[pix + 2].substr(0, 4), "    ");
  at("ELLIPSE \tm() \th1\th2\tzs()\tzf()");
  at("CROSSSET  \tp()\tn \tchannel");
  at("    n         \tdie Passkreuznummer (1 ... 1200)");
  at("              \tSiehe hierzu die Fixlib-Dokumentation.");
  at("REM  »kommentar«\tKommentar");
  at("    \"M 200,300 L 220,300 220,350 200,250 Z\"");
  at("    LINE    100,150 200,250 255");
  at("      \"Maßstab:<9>1 : 25000\"");
  at("    BRUSHSIZE        \tPinselgrösse. 0 ... 50 (generierungsabhängig)");
  at("    PENSIZE          \tStiftgrösse. 0 ... 50 (generierungsabhängig)");
  at("    TEXTSHIFT        \tTextverschiebung (2 Elemente: x/y)");
  at("    TEXTSIZE         \tTextschriftgrösse. 1 ... 10.");
  at("    0 ... Leerzeichen");
  at("    7 ... Quadrat");
  at("   18 ... Passpunkt-Mire");
  const size_t rem = at("REM  »kommentar«\tKommentar");
  // The two lines after REM consist of four blanks each, not empty strings.
  EXPECT_EQ(l[rem + 1], "    ");
  EXPECT_EQ(l[rem + 2], "    ");
}

}  // namespace
