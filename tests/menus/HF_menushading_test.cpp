// The Shading menu and its aerial-perspective submenu: the items in the tree,
// the dialogs they show, what they send to the dispatcher for scripted
// answers, and what they remember.
#include <cmath>
#include <tuple>

#include "HF_menus_expect.h"
#include "fixlib/FIXLIB.h"

namespace {

// Transcribed from the menu's description: level, array, Index, caption.
const std::vector<std::string> kShadingTree = {
    "1 mnuShading 10 \"&Schräglichtschummerung\"",
    "1 mnuShading 20 \"&Böschungsschummerung\"",
    "1 mnuShading 30 \"Ber&gplatte\"",
    "1 mnuShading 40 \"&Kombinationsschummerung\"",
    "1 mnuShading 50 \"-\"",
    "1 mnuShading 60 \"&Farb-Schräglichtschummerung\"",
    "1 mnuShading 70 \"F&arb-Kombinationsschummerung\"",
    "1 mnuShading 80 \"-\"",
    "1 mnuShading 90 \"&Lambert-Beleuchtung\"",
    "1 mnuShading 92 \"Lambert-Farbbeleu&chtung\"",
    "1 mnuShading 100 \"-\"",
    "1 mnuShading 102 \"Marvek-Farbschummerung\"",
    "1 mnuShading 109 \"-\"",
    "1 mnuShading 112 \"Luftperspektive\" sub",
    "2 mnuAir 10 \"Höhenmodell laden\"",
    "2 mnuAir 12 \"Höhenmodell aus Datei laden\"",
    "2 mnuAir 18 \"Höhenmodell entladen\"",
    "2 mnuAir 19 \"-\"",
    "2 mnuAir 20 \"Kontraständerung, logarithmisch\"",
    "2 mnuAir 30 \"Kontraständerung, linear\"",
    "2 mnuAir 40 \"Helligkeitsänderung\"",
    "2 mnuAir 50 \"Farbänderung\"",
};

// Label of the exposition row in the oblique-light and plate dialogs. kExpoDeg is the variant
// shown by the colour forms at 60 and 70, and expectShown compares labels as given, so the two
// cannot be swapped.
constexpr const char* kExpo = "Exposition (0 ... 90=O ... 360=N)";
constexpr const char* kExpoDeg = "Exposition (Grad: 0 ... 90=O ... 360=N)";
// Text above the Lambert form. It ends in CR LF while the colour Lambert text has none, so each
// form keeps its own constant.
constexpr const char* kLambertText =
    "»Pixelgröße in m im Naturmaß« und »Überhöhung« ersetzen das alte »Pixelgröße in Grauwerteinheiten«.\r\n";
constexpr const char* kLambertColourText =
    "»1 Pixel entspricht m in der Natur« und »Überhöhung« ersetzen das alte »Pixelgröße in Grauwerteinheiten«";
// Row labels shared by both Lambert forms. The third row holds the pixel size in metres that the
// item derives from the accumulator, which is 250 for the fixture's header.
constexpr std::array<const char*, 4> kLambertLabels = {"Lichtazimut in Grad", "Lichthöhe in Grad",
                                                       "Pixelgröße in m im Naturmaß",
                                                       "Überhöhung (-=native, +=0/255)"};
// Shared by the logarithmic and the linear contrast dialogs. In the expected tables the two differ
// only in the lower bound of f2: 0.01 against 0.
constexpr const char* kAirContrastText =
    "In einer Null- oder Basishöhe h1 hat der Kontrast den Wert 1, in einer Bezugshöhe h2 den Wert f2. - Der Wert pg "
    "ist ein Hintergrundgrauwert, der unverändert bleibt.";
// Text of the first aerial colour dialog. Its gf row gets a default that the item derives from the
// accumulator's colour model and levels.
constexpr const char* kAirColourText =
    "In einer Null- oder Basishöhe h1 bleibt die Farbe unverändert, in einer Bezugshöhe h2 wird sie farbkanalweise um "
    "einen Offset c2(i) geändert. - Ein Gegenfarbflag gf kann das Farbvorzeichen umkehren.";
// Row labels shared by both contrast dialogs, whose rows therefore read the same remembered h1, h2
// and factor values.
constexpr std::array<const char*, 4> kAirContrastLabels = {"Null- oder Basishöhe h1", "Bezugshöhe h2",
                                                           "Kontrastfaktor auf Bezugshöhe f2",
                                                           "Hintergrund- od. Papiergrauwert pg"};

}  // namespace

// Each test starts with store 0 marked occupied and holding an 11 x 11 one-band MONO header 2.5 km
// wide. Every item therefore finds an accumulator to work on, and the Lambert pixel size comes out
// as 250 m.
class ShadingMenuTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    RMOccupied[0] = -1;  // the undo copy of UNI commands needs an accumulator
    // 11 columns 0.25 km apart: 250 m per pixel.
    accumulator("KM", 2.5, "MONO", 255, 0);
  }
  // Clears the occupancy marks before the base teardown, so the next test does not start with an
  // accumulator left over from this one.
  void TearDown() override {
    RMOccupied[0] = RMOccupied[4] = 0;
    MenuTest::TearDown();
  }
  // A one-band 11 x 11 accumulator whose columns span `width` reference units.
  static void accumulator(const char* unit, double width, const char* model, double black, double white) {
    int32_t x = 11, y = 11;
    uint8_t bands = 1;
    FIXHdrInit(RMHeader[0], x, y, bands, 1, "BYTE");
    FIXHeader& h = RMHeader[0];
    h.GeoNUni = unit;
    h.GeoSWPX = 0;
    h.GeoNEPX = std::llround(width * 10000);
    // The model name and the black and white levels together decide the aerial colour item's gf
    // default and its channel labels, as traced in AerialColourFollowsTheColourModel.
    h.RadMode = model;
    h.RadBLev = std::llround(black * 10000);
    h.RadWLev = std::llround(white * 10000);
  }
  // Dialogs take queued answers in order, one per dialog, each as a (cancel, values) pair.
  void answer(const Answer& a) { hfs.paramDialogAnswers.push_back({a.cancel, a.values}); }
  // All answers are queued before the trigger because the item shows its dialogs inside the call.
  // A non-empty queue afterwards means the item showed fewer dialogs than the case scripted.
  void run(const char* menu, int index, const std::vector<Answer>& answers) {
    for (const Answer& a : answers) answer(a);
    trigger(menu, index);
    EXPECT_TRUE(hfs.paramDialogAnswers.empty()) << "dialogs not shown";
  }
};

// treeBelow(701) lists the rows under the Shading top menu in the same "level name Index caption"
// form as kShadingTree.
TEST_F(ShadingMenuTest, TreeHoldsTheItemsAsDescribed) {
  EXPECT_EQ(treeBelow(701), kShadingTree);
  // Every item of both arrays is built and reachable.
  for (const std::string& line : kShadingTree) {
    // rfind at position 0 is a prefix test, so it is true only for rows of the aerial submenu.
    const bool air = line.rfind("2 mnuAir", 0) == 0;
    // The Index starts after a fixed prefix: 9 characters for "2 mnuAir " and 13 for "1 mnuShading
    // ". stoi stops at the blank before the caption, so "1 mnuShading 112 ..." gives 112.
    const int index = std::stoi(line.substr(air ? 9 : 13));
    // Separators are covered by the tree comparison alone; they have no item to look up.
    if (line.find("\"-\"") != std::string::npos) continue;
    // Row 112 opens mnuAir rather than sending a command, so it is reached as a popup instead of
    // an item.
    if (line.find(" sub") != std::string::npos)
      EXPECT_NE(HFMenuPopup(*w, "mnuShading", index), nullptr);
    else
      item(air ? "mnuAir" : "mnuShading", index);
  }
}

// What each item sends for scripted answers, from fresh remembered values.
TEST_F(ShadingMenuTest, ItemsSendTheirCommands) {
  // One scripted run: the label for SCOPED_TRACE, the item, the answers its dialogs get, and the
  // single command it must send.
  struct Case {
    const char* what;
    const char* menu;
    int index;
    std::vector<Answer> answers;
    ExpectedCall call;
  };
  // Traced cases. Lambert sends a negative exaggeration as its magnitude plus a flag: -5 goes out
  // as 5 and 1. Zero goes out as 0.000001 with flag 0, and -1e-9 as 0.000001 with flag 1. Item 102
  // moves its first entry to the end: {2, 70, 40, 10} is sent as 70, 40, then 10, 2. For the
  // aerial colour item, gf 0.5 and -0.5 both send 0, while -1 sends -1.
  const Case cases[] = {
      {"oblique, defaults", "mnuShading", 10, {kAsShown},
       {"Schräglichtschummerung", "UNI", {}, 315, 0, {0, kUntouched, kUntouched, kUntouched}}},
      {"oblique, native", "mnuShading", 10, {okWith({200, 3, -1, 0})},
       {"Schräglichtschummerung", "UNI", {}, 200, 3, {-1, kUntouched, kUntouched, kUntouched}}},
      {"slope", "mnuShading", 20, {okWith({-4, 0, 0, 0})}, {"Böschungsschummerung", "UNI", {}, -4, 0}},
      {"plate", "mnuShading", 30, {okWith({90, 2, 0, 0})}, {"Bergplatte", "UNI", {}, 90, 2}},
      {"combination", "mnuShading", 40, {okWith({100, 1, 3, 4})},
       {"Kombinations-Sch", "UNI", {}, 100, 1, {3, 4, kUntouched, kUntouched}}},
      {"combination, defaults", "mnuShading", 40, {kAsShown},
       {"Kombinations-Sch", "UNI", {}, 315, 0, {2, 2, kUntouched, kUntouched}}},
      {"colour oblique", "mnuShading", 60, {okWith({10, -20, 5, -1})},
       {"Farb-Schräglicht", "UNI", {}, 10, -20, {5, -1, kUntouched, kUntouched}}},
      {"colour combination", "mnuShading", 70, {okWith({20, 30, 0, 0}), okWith({1, 2, 3, 0})},
       {"Farb-Kombination", "UNI", {}, 20, 30, {1, 2, 3, kUntouched}}},
      {"Lambert, defaults (250 m pixels)", "mnuShading", 90, {kAsShown},
       {"Lambert-Beleuchtung", "UNI", {}, 315, 45, {250, 10, 0, kUntouched}}},
      {"Lambert, exaggeration -5", "mnuShading", 90, {okWith({300, 30, 25, -5})},
       {"Lambert-Beleuchtung", "UNI", {}, 300, 30, {25, 5, 1, kUntouched}}},
      {"Lambert, exaggeration 0", "mnuShading", 90, {okWith({300, 30, 25, 0})},
       {"Lambert-Beleuchtung", "UNI", {}, 300, 30, {25, 0.000001, 0, kUntouched}}},
      {"Lambert, tiny negative exaggeration", "mnuShading", 90, {okWith({0, 90, 1, -1e-9})},
       {"Lambert-Beleuchtung", "UNI", {}, 0, 90, {1, 0.000001, 1, kUntouched}}},
      {"colour Lambert", "mnuShading", 92, {okWith({300, 30, 25, -5}), okWith({-100, 0, 0, 0})},
       {"Lambert-Farbbeleuchtung", "UNI", {}, 300, 30, {25, 5, -100, 1}}},
      {"colour Lambert, defaults", "mnuShading", 92, {kAsShown, kAsShown},
       {"Lambert-Farbbeleuchtung", "UNI", {}, 315, 45, {250, 10, -30, 0}}},
      {"Marvek", "mnuShading", 102, {okWith({2, 70, 40, 10})},
       {"Marvek-Farbschummerung", "UNI", {}, 70, 40, {10, 2, kUntouched, kUntouched}}},
      {"Marvek, defaults", "mnuShading", 102, {kAsShown},
       {"Marvek-Farbschummerung", "UNI", {}, 75, 45, {15, 1, kUntouched, kUntouched}}},
      {"terrain model from the accumulator", "mnuAir", 10, {}, {"AirPrepareA", "NIL"}},
      {"terrain model from a file", "mnuAir", 12, {}, {"AirPrepareF", "NIL"}},
      {"terrain model freed", "mnuAir", 18, {}, {"AirFree", "NIL"}},
      {"logarithmic contrast", "mnuAir", 20, {okWith({10, 900, 3, 12})},
       {"AirContrastLog", "UNI", {}, 10, 900, {3, 12, kUntouched, kUntouched}}},
      {"linear contrast", "mnuAir", 30, {okWith({-5, 500, 0, -7})},
       {"AirContrastLin", "UNI", {}, -5, 500, {0, -7, kUntouched, kUntouched}}},
      {"brightness", "mnuAir", 40, {kAsShown}, {"AirLuminance", "UNI", {}, 0, 1000, {32, kUntouched, kUntouched, kUntouched}}},
      {"colour of a MONO image", "mnuAir", 50, {kAsShown, okWith({1, 2, 3, 4})},
       {"AirColor", "UNI", {1, 0, 0, 0}, 0, 1000, {1, 2, 3, 4}}},
      {"colour, gf 0.5 rounds to 0", "mnuAir", 50, {okWith({5, 6, 0.5, 0}), kAsShown},
       {"AirColor", "UNI", {0, 0, 0, 0}, 5, 6, {32, 32, 32, 0}}},
      {"colour, gf -0.5 rounds to 0", "mnuAir", 50, {okWith({5, 6, -0.5, 0}), kAsShown},
       {"AirColor", "UNI", {0, 0, 0, 0}, 5, 6, {32, 32, 32, 0}}},
      {"colour, gf -1", "mnuAir", 50, {okWith({5, 6, -1, 0}), kAsShown},
       {"AirColor", "UNI", {-1, 0, 0, 0}, 5, 6, {32, 32, 32, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts from default remembered values, so the "defaults" cases see the first-use
    // table and not what an earlier case typed.
    HFShadingMenu = HFShadingMenuMemory{};
    g_squeezes.clear();
    // A command that writes fewer extra parameters leaves the rest at kUntouched. That is how the
    // cases tell a written slot from an unwritten one.
    CMDExtraPar1 = CMDExtraPar2 = CMDExtraPar3 = CMDExtraPar4 = kUntouched;
    run(c.menu, c.index, c.answers);
    // ASSERT stops the case before indexing when the item sent nothing, or more than one command.
    ASSERT_EQ(g_squeezes.size(), 1u);
    expectCall(g_squeezes[0], c.call);
  }
  // Counts dialogs that appeared without a queued answer. Zero means every case scripted each of
  // its dialogs.
  EXPECT_EQ(hfs.unscriptedParamDialogs, 0);
}

TEST_F(ShadingMenuTest, DialogsShowTheirTablesOnFirstUse) {
  // (menu, Index, dialogs it shows)
  const std::tuple<const char*, int, int> items[] = {
      {"mnuShading", 10, 1}, {"mnuShading", 20, 1}, {"mnuShading", 30, 1}, {"mnuShading", 40, 1},
      {"mnuShading", 60, 1}, {"mnuShading", 70, 2}, {"mnuShading", 90, 1}, {"mnuShading", 92, 2},
      {"mnuShading", 102, 1}, {"mnuAir", 20, 1},    {"mnuAir", 30, 1},     {"mnuAir", 40, 1},
      {"mnuAir", 50, 2}};
  // A fresh fixture means every item shows its first-use values. The item is queued as many
  // kAsShown answers as its count in the tuple, so each dialog is accepted unchanged.
  for (const auto& [menu, index, dialogs] : items) run(menu, index, std::vector<Answer>(size_t(dialogs), kAsShown));
  // The 16 entries follow the items in order, with two each for items 70 and 92 and aerial item
  // 50. Each entry gives caption, text, a flag and the labels, then the min, max and shown value
  // of every row. The Lambert pixel size of 250 comes from the fixture's header.
  const ShownDialog expected[] = {
      {"Schräglichtschummerung", "", true, {kExpo, "Kontrast", "-1=nativ, 0=0/255", ""}, {0, -10, -1, 0},
       {360, 10, 0, 0}, {315, 0, 0, 0}},
      {"Böschungsschummerung", "", true, {"Kontrast", "", "", ""}, {-10, 0, 0, 0}, {10, 0, 0, 0}, {0, 0, 0, 0}},
      {"Bergplatte", "", true, {kExpo, "Kontrast", "", ""}, {0, -10, 0, 0}, {360, 10, 0, 0}, {315, 0, 0, 0}},
      {"Kombinationsschummerung", "", true, {kExpo, "Lichtkontrast", "Schattenkontrast", "Grenzkontrast"},
       {0, -10, -10, -10}, {360, 10, 10, 10}, {315, 0, 2, 2}},
      {"Farb-Schräglichtschummerung", "", true, {kExpoDeg, "Divergenz (Grad)", "Kontrast", "-1=nativ, 0=0/255"},
       {0, -180, -10, -1}, {360, 180, 10, 0}, {315, 45, 0, 0}},
      {"Farb-Kombinationsschummerung, Dialog 1/2", "", true, {kExpoDeg, "Divergenz (Grad)", "...", "..."},
       {0, -180, 0, 0}, {360, 180, 0, 0}, {315, 45, 0, 0}},
      {"Farb-Kombinationsschummerung, Dialog 2/2", "", true,
       {"Lichtkontrast", "Schattenkontrast", "Grenzkontrast", "..."}, {-10, -10, -10, 0}, {10, 10, 10, 0},
       {0, 2, 2, 0}},
      {"Lambert-Beleuchtung", kLambertText, true, kLambertLabels, {0, 0, 1e-9, -1e6}, {360, 90, 1e9, 1e6},
       {315, 45, 250, 10}},
      {"Lambert-Farbbeleuchtung, Dialog 1/2", kLambertColourText, true, kLambertLabels, {0, 0, 1e-9, -1e6},
       {360, 90, 1e9, 1e6}, {315, 45, 250, 10}},
      {"Lambert-Farbbeleuchtung, Dialog 2/2", "Je höher die Divergenz ist, desto farbiger wird die Darstellung", true,
       {"Divergenz in Grad", "", "", ""}, {-360, 0, 0, 0}, {360, 0, 0, 0}, {-30, 0, 0, 0}},
      {"Farbschummerung nach Liorane Marvek", "", true,
       {"Kontrastfaktor", "1. Phase in Grad", "2. Phase in Grad", "3. Phase in Grad"}, {-10, 0, 0, 0},
       {10, 360, 360, 360}, {1, 75, 45, 15}},
      {"Luftperspektive/Kontraständerung, logarithmisch", kAirContrastText, true, kAirContrastLabels,
       {-10000, -10000, 0.01, -256}, {10000, 10000, 20, 256}, {0, 1000, 2, 0}},
      {"Luftperspektive/Kontraständerung, linear", kAirContrastText, true, kAirContrastLabels,
       {-10000, -10000, 0, -256}, {10000, 10000, 20, 256}, {0, 1000, 2, 0}},
      {"Luftperspektive/Farbänderung",
       "In einer Null- oder Basishöhe h1 bleibt die Helligkeit unverändert, in einer Bezugshöhe h2 wird sie um einen "
       "Offset c2 geändert.",
       true, {"Null- oder Basishöhe h1", "Bezugshöhe h2", "Helligkeitsoffset in Bezugshöhe c2", ""},
       {-10000, -10000, -256, 0}, {10000, 10000, 256, 0}, {0, 1000, 32, 0}},
      {"Luftperspektive/Farbänderung", kAirColourText, true,
       {"Null- oder Basishöhe h1", "Bezugshöhe h2", "Gegenfarbflag gf (-1=Umkehr)", ""}, {-10000, -10000, -1, 0},
       {10000, 10000, 1, 0}, {0, 1000, 1, 0}},
      {"Luftperspektive/Farbänderung", "Kanalweiser Farbwertoffset c2(i) auf Bezugshöhe", true,
       {"Offset 1. Kanal c2(1)", "Offset 2. Kanal c2(2)", "Offset 3. Kanal c2(3)", "Offset 4. Kanal c2(4)"},
       {-256, -256, -256, -256}, {256, 256, 256, 256}, {32, 32, 32, 0}},
  };
  // ASSERT first, so the loop below cannot index past the recorded dialogs.
  ASSERT_EQ(hfs.paramDialogs.size(), std::size(expected));
  for (size_t k = 0; k < std::size(expected); ++k) expectShown(hfs.paramDialogs[k], expected[k]);
  // Each of the 13 items, accepted as shown, sends exactly one command.
  EXPECT_EQ(g_squeezes.size(), 13u);
}

TEST_F(ShadingMenuTest, CancelSendsNothingAndKeepsTheValuesBroughtIntoRange) {
  struct Case {
    const char* what;
    const char* menu;
    int index;
    std::vector<Answer> answers;
  };
  // The second-dialog cases accept the first dialog as shown, so the cancel comes from the second.
  const Case cases[] = {
      {"oblique", "mnuShading", 10, {kCancel}},
      {"slope", "mnuShading", 20, {kCancel}},
      {"plate", "mnuShading", 30, {kCancel}},
      {"combination", "mnuShading", 40, {kCancel}},
      {"colour oblique", "mnuShading", 60, {kCancel}},
      {"colour combination 1/2", "mnuShading", 70, {kCancel}},
      {"colour combination 2/2", "mnuShading", 70, {kAsShown, kCancel}},
      {"Lambert", "mnuShading", 90, {kCancel}},
      {"colour Lambert 1/2", "mnuShading", 92, {kCancel}},
      {"colour Lambert 2/2", "mnuShading", 92, {kAsShown, kCancel}},
      {"Marvek", "mnuShading", 102, {kCancel}},
      {"log contrast", "mnuAir", 20, {kCancel}},
      {"linear contrast", "mnuAir", 30, {kCancel}},
      {"brightness", "mnuAir", 40, {kCancel}},
      {"colour 1/2", "mnuAir", 50, {kCancel}},
      {"colour 2/2", "mnuAir", 50, {kAsShown, kCancel}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    run(c.menu, c.index, c.answers);
  }
  // A cancel at any point sends no command, writes no log text, opens no message box and leaves
  // the extra parameters untouched.
  EXPECT_TRUE(g_squeezes.empty());
  EXPECT_TRUE(hfs.text2.log.empty());
  EXPECT_TRUE(h->boxes().empty());
  for (double x : {CMDExtraPar1, CMDExtraPar2, CMDExtraPar3, CMDExtraPar4}) EXPECT_EQ(x, kUntouched);

  // A value out of range comes back clamped by the cancelled dialog and is
  // offered so next time.
  ok({200, 3, -1, 0});
  // The accepted answer stores 200, 3, -1 as the oblique item's remembered values and sends one
  // command.
  trigger("mnuShading", 10);
  // 50 lies above the contrast row's maximum of 10.
  HFShadingMenu.oblique.v[1] = 50;
  cancel();
  // The cancelled dialog still brings the shown values into range and stores them: 50 becomes 10,
  // and the other rows stay as they were.
  trigger("mnuShading", 10);
  EXPECT_EQ(HFShadingMenu.oblique.v, (std::array<double, 4>{200, 10, -1, 0}));
  okAsShown();
  trigger("mnuShading", 10);
  // The next showing offers the clamped values.
  EXPECT_EQ(hfs.paramDialogs.back().first.value, (std::array<double, 4>{200, 10, -1, 0}));
  // One command comes from the first accept and one from the last; the cancelled run sent none.
  // The second command carries contrast 10.
  ASSERT_EQ(g_squeezes.size(), 2u);
  EXPECT_EQ(g_squeezes[1].r2, 10);

  // A cancelled second dialog keeps what the first one took.
  ok({11, 22, 0, 0});
  // Item 70's first dialog is accepted with 11, 22 and its second is cancelled, so nothing is
  // sent.
  cancel();
  trigger("mnuShading", 70);
  // The comma operator queues two as-shown answers, one for each of the item's dialogs.
  okAsShown(), okAsShown();
  trigger("mnuShading", 70);
  ASSERT_EQ(g_squeezes.size(), 3u);
  // The third command shows that the first dialog's values survived the cancelled second one.
  EXPECT_EQ(g_squeezes[2].r1, 11);
  EXPECT_EQ(g_squeezes[2].r2, 22);
}

TEST_F(ShadingMenuTest, EachDialogRemembersItsOwnValues) {
  // Plate and oblique light both ask for an exposition: two values.
  ok({90, 5, 0, 0});
  trigger("mnuShading", 30);
  ok({45, -2, -1, 0});
  // The oblique item takes different values. If the two items shared storage, plate's second
  // showing would offer these values.
  trigger("mnuShading", 10);
  okAsShown();
  trigger("mnuShading", 30);
  okAsShown();
  trigger("mnuShading", 10);
  okAsShown();
  trigger("mnuShading", 40);  // its own first use: defaults
  const auto& d = hfs.paramDialogs;
  ASSERT_EQ(d.size(), 5u);
  // d[0] and d[1] are the first showings. d[2] and d[3] are the second showings of plate and
  // oblique, each offering what its own item took.
  EXPECT_EQ(d[2].first.value, (std::array<double, 4>{90, 5, 0, 0}));
  EXPECT_EQ(d[3].first.value, (std::array<double, 4>{45, -2, -1, 0}));
  EXPECT_EQ(d[4].first.value, (std::array<double, 4>{315, 0, 2, 2}));
}

// Items 10, 20 and 40 and their toolbar functions show the same form and read and write one
// remembered set per form.
TEST_F(ShadingMenuTest, ToolbarEntryPointsShareTheItemsValues) {
  const struct {
    int index;
    void (*toolbar)();
    std::array<double, 4> entered;
  } pairs[] = {{10, HFShadingOblique, {1, 2, -1, 0}},
               {20, HFShadingSlope, {-3, 0, 0, 0}},
               {40, HFShadingCombination, {5, 6, 7, 8}}};
  for (const auto& p : pairs) {
    SCOPED_TRACE(p.index);
    ok(p.entered);
    trigger("mnuShading", p.index);  // the item
    okAsShown();
    resetDocument();
    p.toolbar();  // the button shows what the item took
    // The toolbar dialog offers exactly what the item's dialog accepted.
    EXPECT_EQ(hfs.paramDialogs.back().first.value, p.entered);
    ok({9, 9, 0, 0});
    resetDocument();
    p.toolbar();
    okAsShown();
    trigger("mnuShading", p.index);  // and the other way round
    // The item then offers the 9 that the toolbar dialog took.
    EXPECT_DOUBLE_EQ(hfs.paramDialogs.back().first.value[0], 9);
  }
  // Each of the three pairs sends four commands: item, toolbar, toolbar, item.
  EXPECT_EQ(g_squeezes.size(), 12u);
}

// The item derives the pixel size from the header and remembers it in pixelSizeSeen. A typed size
// survives only while the derived size stays the same.
TEST_F(ShadingMenuTest, LambertDerivesThePixelSizeWhenTheAccumulatorChanges) {
  okAsShown();
  trigger("mnuShading", 90);  // 250 m
  ok({315, 45, 99, 10});
  trigger("mnuShading", 90);  // typed 99
  okAsShown();
  trigger("mnuShading", 90);  // pixel size unchanged: 99 stays
  accumulator("DE", 0.01, "MONO", 255, 0);  // 0.001 degrees per pixel
  okAsShown();
  trigger("mnuShading", 90);
  accumulator("M", 30, "MONO", 255, 0);  // 3 m
  okAsShown();
  trigger("mnuShading", 90);
  // The colour form keeps its own: its first use derives from the image now.
  okAsShown(), okAsShown();
  trigger("mnuShading", 92);
  std::vector<double> shown;
  // Collects row 2 of every dialog shown, which is the pixel size row for the Lambert forms. The
  // colour form's second dialog adds a value that is not checked.
  for (const auto& d : hfs.paramDialogs) shown.push_back(d.first.value[2]);
  // Five Lambert showings and two colour ones.
  ASSERT_EQ(shown.size(), 7u);
  // Trace: 250 at first use and again before 99 was typed. 99 is kept while the derived size stays
  // 250. 0.001 degrees per pixel gives 111.195 m, which replaces 99. The switch to metres gives 3,
  // and the colour form's first use also derives 3.
  EXPECT_DOUBLE_EQ(shown[0], 250);
  EXPECT_DOUBLE_EQ(shown[1], 250);
  EXPECT_DOUBLE_EQ(shown[2], 99);
  EXPECT_NEAR(shown[3], 111.195, 1e-9);
  EXPECT_DOUBLE_EQ(shown[4], 3);
  EXPECT_DOUBLE_EQ(shown[5], 3);
  EXPECT_DOUBLE_EQ(HFShadingMenu.lambert.pixelSizeSeen, 3);
  // Five Lambert commands and one colour command. The third carries the typed 99 and the fourth
  // the derived 111.195.
  ASSERT_EQ(g_squeezes.size(), 6u);
  EXPECT_DOUBLE_EQ(g_squeezes[2].x1, 99);
  EXPECT_NEAR(g_squeezes[3].x1, 111.195, 1e-9);
  // Only the pixel size follows the header; the exaggeration stays at 10 throughout.
  EXPECT_DOUBLE_EQ(HFShadingMenu.lambert.magnitude, 10);
}

TEST_F(ShadingMenuTest, AerialColourFollowsTheColourModel) {
  struct Case {
    const char* model;
    double black, white;
    double gf;
    const char* text;
    std::array<const char*, 4> labels;
    std::array<double, 4> entered;
    std::array<double, 4> sent;
  };
  // RGB has only three offsets, so the fourth label is empty and the fourth value goes out as 0.
  constexpr std::array<const char*, 4> rgb = {"Offset R-Kanal ", "Offset G-Kanal ", "Offset B-Kanal ", ""};
  constexpr std::array<const char*, 4> cmyk = {"Offset C-Kanal ", "Offset M-Kanal ", "Offset Y-Kanal ",
                                               "Offset K-Kanal "};
  constexpr std::array<const char*, 4> numbered = {"Offset 1. Kanal c2(1)", "Offset 2. Kanal c2(2)",
                                                   "Offset 3. Kanal c2(3)", "Offset 4. Kanal c2(4)"};
  const char* channelText = "Kanalweiser Farbwertoffset auf Bezugshöhe";
  // Traced from the cases: the model name is matched regardless of case. gf defaults to -1 for RGB
  // with black above white, and for CMYK with black below white. Every other case gets 1,
  // including equal levels and models that are neither RGB nor CMYK; those models get numbered
  // labels and a different text.
  const Case cases[] = {
      {"rgb", 255, 0, -1, channelText, rgb, {10, 20, 30, 40}, {10, 20, 30, 0}},
      {"RGB", 0, 255, 1, channelText, rgb, {10, 20, 30, 40}, {10, 20, 30, 0}},
      {"RGB", 100, 100, 1, channelText, rgb, {1, 2, 3, 4}, {1, 2, 3, 0}},
      {"CMYK", 255, 0, 1, channelText, cmyk, {10, 20, 30, 40}, {10, 20, 30, 40}},
      {"cmyk", -127.5, 127.5, -1, channelText, cmyk, {1, 2, 3, 4}, {1, 2, 3, 4}},
      {"MONO", 0, 255, 1, "Kanalweiser Farbwertoffset c2(i) auf Bezugshöhe", numbered, {5, 6, 7, 8}, {5, 6, 7, 8}},
      {"XY", 255, 0, 1, "Kanalweiser Farbwertoffset c2(i) auf Bezugshöhe", numbered, {5, 6, 7, 8}, {5, 6, 7, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.model) + " " + std::to_string(c.black));
    // The header is replaced for each case. Remembered values from the previous case remain, so
    // the expected h1 and h2 are read back from HFShadingMenu.
    accumulator("KM", 2.5, c.model, c.black, c.white);
    hfs.paramDialogs.clear();
    g_squeezes.clear();
    // A remembered gf from last time does not count: it is derived anew.
    HFShadingMenu.air.gf = 0.25;
    // The first dialog is accepted as shown, so its gf row reveals the derived default. The second
    // dialog gets the case's offsets.
    okAsShown();
    ok(c.entered);
    trigger("mnuAir", 50);
    ASSERT_EQ(hfs.paramDialogs.size(), 2u);
    // Row 2 of the first dialog holds gf.
    EXPECT_DOUBLE_EQ(hfs.paramDialogs[0].first.value[2], c.gf);
    const HFParamDialog& second = hfs.paramDialogs[1].first;
    EXPECT_EQ(second.caption, "Luftperspektive/Farbänderung");
    EXPECT_EQ(second.text, c.text);
    for (size_t r = 0; r < 4; ++r) EXPECT_EQ(second.label[r], c.labels[r]);
    const bool threeChannels = std::string_view(c.labels[3]).empty();
    // A three-channel dialog gives its unused fourth row a zero range.
    EXPECT_DOUBLE_EQ(second.min[3], threeChannels ? 0 : -256);
    EXPECT_DOUBLE_EQ(second.max[3], threeChannels ? 0 : 256);
    ASSERT_EQ(g_squeezes.size(), 1u);
    // gf goes out as an integer in the first slot. h1 and h2 come from the remembered set, which
    // the first dialog accepted as shown.
    expectCall(g_squeezes[0], {"AirColor", "UNI", {static_cast<int32_t>(c.gf), 0, 0, 0}, HFShadingMenu.air.h1,
                               HFShadingMenu.air.h2, c.sent});
  }
}

TEST_F(ShadingMenuTest, AerialItemsShareOneValueSet) {
  ok({100, 900, 3, 10});
  // The log contrast values become the shared aerial set.
  trigger("mnuAir", 20);
  okAsShown();
  // The linear item offers that set as shown.
  trigger("mnuAir", 30);
  ok({-50, 800, 16, 0});
  trigger("mnuAir", 40);
  okAsShown(), okAsShown();
  trigger("mnuAir", 50);
  const auto& d = hfs.paramDialogs;
  ASSERT_EQ(d.size(), 5u);
  EXPECT_EQ(d[1].first.value, (std::array<double, 4>{100, 900, 3, 10}));
  // Brightness offers the shared h1 and h2 but its own offset default of 32 in the third row, and
  // 0 in the fourth.
  EXPECT_EQ(d[2].first.value, (std::array<double, 4>{100, 900, 32, 0}));
  // The colour item offers brightness's h1 -50 and h2 800, with gf 1 derived from the MONO header.
  EXPECT_EQ(d[3].first.value, (std::array<double, 4>{-50, 800, 1, 0}));
  ASSERT_EQ(g_squeezes.size(), 4u);
  expectCall(g_squeezes[1], {"AirContrastLin", "UNI", {}, 100, 900, {3, 10, kUntouched, kUntouched}});
  // The colour command carries the shared heights and the default channel offsets 32, 32, 32, 0.
  expectCall(g_squeezes[3], {"AirColor", "UNI", {1, 0, 0, 0}, -50, 800, {32, 32, 32, 0}});
}

TEST_F(ShadingMenuTest, OtherIndicesDoNothing) {
  // The click handlers take int16_t, hence the cast. The list covers separators, the submenu
  // header 112, and Indices that no row has.
  for (int i : {50, 80, 100, 109, 112, 0, 11, 91, 999, -1}) mnuShading_Click(static_cast<int16_t>(i));
  for (int i : {19, 0, 11, 60, 112}) mnuAir_Click(static_cast<int16_t>(i));
  EXPECT_TRUE(g_squeezes.empty());
  EXPECT_TRUE(hfs.paramDialogs.empty());
  EXPECT_TRUE(hfs.text2.log.empty());
  // None of the calls sends a command, shows a dialog, logs text or calls a body function.
  EXPECT_TRUE(g_bodies.empty());
}
