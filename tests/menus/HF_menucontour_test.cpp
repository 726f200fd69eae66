// The contour menu: the items in the tree, the dialogs they show, what they
// send to the dispatcher for scripted answers, the shared equidistances, the
// plate colouring, the tints and the shadow contours.
#include "HF_menus_expect.h"
#include "fixlib/FIXLIB.h"

namespace {

// Transcribed from the menu's description: level, array, Index, caption.
const std::vector<std::string> kContourTree = {
    "1 mnuHöhenlinien 10 \"&Höhenlinien mit einer Äquidistanz\"",
    "1 mnuHöhenlinien 20 \"Höhenlinien mit &2 Äquidistanzen\"",
    "1 mnuHöhenlinien 30 \"Höhenlinien mit &3 Äquidistanzen\"",
    "1 mnuHöhenlinien 40 \"Höhenlinien mit &4 Äquidistanzen\"",
    "1 mnuHöhenlinien 45 \"Topographische Höhenlinien\"",
    "1 mnuHöhenlinien 50 \"&Einzelne Höhenlinien\"",
    "1 mnuHöhenlinien 90 \"-\"",
    "1 mnuHöhenlinien 110 \"&Normhöhenlinien\"",
    "1 mnuHöhenlinien 190 \"-\"",
    "1 mnuHöhenlinien 200 \"Höhenlinienzahlen &auswählen\"",
    "1 mnuHöhenlinien 210 \"Höhenlinienzahlen &konfigurieren\"",
    "1 mnuHöhenlinien 220 \"Höhenlinienzahlen &positionieren\"",
    "1 mnuHöhenlinien 225 \"Höhenlinienzahlen set&zen\"",
    "1 mnuHöhenlinien 239 \"-\"",
    "1 mnuHöhenlinien 242 \"Höhenlinienzahlen freistellen\"",
    "1 mnuHöhenlinien 244 \"Höhenlinienplatte kolorieren\"",
    "1 mnuHöhenlinien 269 \"-\"",
    "1 mnuHöhenlinien 270 \"Höhen&schichten\"",
    "1 mnuHöhenlinien 271 \"Höhenschichten (verlaufe&nd)\"",
    "1 mnuHöhenlinien 279 \"-\"",
    "1 mnuHöhenlinien 280 \"S&chattenhöhenlinien\" sub",
    "2 mnuHöhenlinienU 11 \"Schwarz-grau\"",
    "2 mnuHöhenlinienU 13 \"Schwarz-weiß\"",
    "2 mnuHöhenlinienU 15 \"Schwarz-weiß gefiltert\"",
    "2 mnuHöhenlinienU 17 \"Dick-dünn\"",
    "1 mnuHöhenlinien 289 \"-\"",
    "1 mnuHöhenlinien 290 \"Positionierung &verwalten\" sub",
    "2 mnuHLZposition 2 \"Positionierung anzeigen\"",
    "2 mnuHLZposition 4 \"Positionierung editieren\"",
    "2 mnuHLZposition 6 \"Positionierung testen\"",
    "2 mnuHLZposition 8 \"Positionierung speichern\"",
    "2 mnuHLZposition 10 \"Positionierung laden\"",
    "2 mnuHLZposition 12 \"Positionierung löschen\"",
    "2 mnuHLZposition 19 \"Positionierung - Hilfe\"",
};

// Assigned to OPTRelLinMod in SetUp; the expected first integer parameter of every equidistance
// command in ItemsSendTheirCommands is this value, so the tables check that the global line style
// reaches the command.
constexpr int32_t kLineStyle = 3;  // OPTRelLinMod in these tests
// Stands in the expected extra-parameter slots that an item must leave alone; the CMDExtraPar
// globals are reset to kUntouched before each case, so a kU slot fails if the item wrote that
// global.
constexpr double kU = kUntouched;
// The lower and upper bounds that the equidistance dialogs show for each equidistance row, as
// checked in DialogsShowTheirTablesOnFirstUse.
constexpr double kAquMin = 0.0001, kAquMax = 10000;

}  // namespace

// Swaps the global line style for kLineStyle and restores it afterwards, marks the registers the
// undo copy needs as occupied, and installs a one-band plate header. Tests then either queue
// answers and trigger by hand, or use run, which also checks that every queued answer was used.
class ContourMenuTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    // Kept so that TearDown can put the global back; without it the line style forced here would
    // leak into later tests.
    savedLineStyle_ = OPTRelLinMod;
    OPTRelLinMod = kLineStyle;
    RMOccupied[0] = -1;  // the undo copy of UNI and BIN commands needs an accumulator
    RMOccupied[8] = -1;  // and BIN its secondary operand
    // One band makes the source a monochrome plate, so item 244 goes on to its dialogs;
    // ColouredPlateIsRefusedBeforeAnyDialog calls plate again with 3, 4 and 2 bands to get the
    // refusal.
    plate(1);
  }
  void TearDown() override {
    OPTRelLinMod = savedLineStyle_;
    // All three occupied slots are cleared to 0 before the base teardown, whichever ones SetUp or
    // the test set.
    RMOccupied[0] = RMOccupied[4] = RMOccupied[8] = 0;
    MenuTest::TearDown();
  }
  // Static so that both SetUp and a test loop can replace the header; it builds an 11 by 11 "BYTE"
  // header in RMHeader[0] with the given band count.
  static void plate(uint8_t bands) {
    int32_t x = 11, y = 11;
    FIXHdrInit(RMHeader[0], x, y, bands, 1, "BYTE");
  }
  // Answers are appended to a queue that the parameter dialogs consume in order, one answer per
  // dialog shown.
  void answer(const Answer& a) { hfs.paramDialogAnswers.push_back({a.cancel, a.values}); }
  // Queues every answer before triggering, because an item may show several dialogs in a row (item
  // 244 with type 8 shows two). If the item shows fewer dialogs than answers given, the leftover
  // answer fails the check below.
  void run(const char* menu, int index, const std::vector<Answer>& answers) {
    for (const Answer& a : answers) answer(a);
    trigger(menu, index);
    EXPECT_TRUE(hfs.paramDialogAnswers.empty()) << "dialogs not shown";
  }

 private:
  // Holds OPTRelLinMod as it was before SetUp.
  int32_t savedLineStyle_ = 0;
};

// The first check compares the whole text tree below 801 with the table; the loop then looks up
// each real item by its array name and index, and the two submenu parents are checked as popups
// instead.
TEST_F(ContourMenuTest, TreeHoldsTheItemsAsDescribed) {
  EXPECT_EQ(treeBelow(801), kContourTree);
  for (const std::string& line : kContourTree) {
    // Separators have the caption "-", and lines ending in " sub" are submenu parents, which are
    // popups rather than items.
    if (line.find("\"-\"") != std::string::npos || line.find(" sub") != std::string::npos) continue;
    // For "1 mnuHöhenlinien 10 \"&Höhenlinien…\"", a is just past the level, b is the space after
    // the array name and c the space after the index, so the array is "mnuHöhenlinien" and stoi
    // reads "10"; byte positions work despite the UTF-8 umlauts.
    const size_t a = line.find(' ') + 1, b = line.find(' ', a), c = line.find(' ', b + 1);
    item(line.substr(a, b - a), std::stoi(line.substr(b + 1, c - b - 1)));
  }
  EXPECT_NE(HFMenuPopup(*w, "mnuHöhenlinien", 280), nullptr);
  EXPECT_NE(HFMenuPopup(*w, "mnuHöhenlinien", 290), nullptr);
}

// What each item sends for scripted answers, from fresh remembered values.
TEST_F(ContourMenuTest, ItemsSendTheirCommands) {
  // One scripted run: a label for the trace, the item to trigger, the dialog answers in order, and
  // the single command it must send.
  struct Case {
    const char* what;
    const char* menu;
    int index;
    std::vector<Answer> answers;
    ExpectedCall call;
  };
  // Short local name so the brace tables stay readable; it equals the line style SetUp installed.
  constexpr int32_t L = kLineStyle;
  // In the plate rows, the type picked in the first dialog chooses the four channel values sent:
  // type 1 under RGB gives 32, 160, 255, 0 and type 5 under CMYK gives 64, 128, 192, 0. Type 8
  // opens a second dialog whose four typed values are sent unchanged. The positioning rows show
  // that typed zeros are sent as zeros.
  const Case cases[] = {
      {"one equidistance", "mnuHöhenlinien", 10, {kAsShown}, {"Höhenlinie", "UNI", {L, 0, 0, 0}, 100, 0}},
      {"one equidistance, typed", "mnuHöhenlinien", 10, {okWith({25, 0, 0, 0})},
       {"Höhenlinie", "UNI", {L, 0, 0, 0}, 25, 0}},
      {"two", "mnuHöhenlinien", 20, {kAsShown}, {"Höhenlinien2Äq", "UNI", {L, 0, 0, 0}, 100, 20}},
      {"three", "mnuHöhenlinien", 30, {kAsShown}, {"Höhenlinien3Äq", "UNI", {L, 0, 0, 0}, 100, 20, {5, kU, kU, kU}}},
      {"four", "mnuHöhenlinien", 40, {okWith({50, 10, 2, 0.5})},
       {"Höhenlinien4Äq", "UNI", {L, 0, 0, 0}, 50, 10, {2, 0.5, kU, kU}}},
      {"topographic", "mnuHöhenlinien", 45, {kAsShown},
       {"HöhenlinienTop", "UNI", {L, 0, 0, 0}, 100, 20, {5, 3, kU, kU}}},
      {"topographic, typed", "mnuHöhenlinien", 45, {okWith({200, 40, 7, 2})},
       {"HöhenlinienTop", "UNI", {L, 0, 0, 0}, 200, 40, {7, 2, kU, kU}}},
      {"single", "mnuHöhenlinien", 50, {kAsShown},
       {"Einzelhöhenlinien", "UNI", {L, 0, 0, 0}, 0, 12.5, {25, 50, kU, kU}}},
      {"normed", "mnuHöhenlinien", 110, {kAsShown}, {"Normhöhenlinien", "UNI", {}, 20, 0}},
      {"normed, typed", "mnuHöhenlinien", 110, {okWith({5, -300, 0, 0})}, {"Normhöhenlinien", "UNI", {}, 5, -300}},
      {"positioning", "mnuHöhenlinien", 220, {kAsShown},
       {"HLZ-Positionieren", "NIL", {1000000, 500000, 250000, 125000}, 0, 0, {100, 20, 5, 1}}},
      {"positioning with one equidistance", "mnuHöhenlinien", 220, {okWith({50, 0, 0, 0})},
       {"HLZ-Positionieren", "NIL", {1000000, 500000, 250000, 125000}, 0, 0, {50, 0, 0, 0}}},
      {"setting numbers", "mnuHöhenlinien", 225, {kAsShown}, {"HLZ-Setzen", "UNI", {2, 0, 0, 0}}},
      {"setting numbers, kappa 4", "mnuHöhenlinien", 225, {okWith({4, 0, 0, 0})}, {"HLZ-Setzen", "UNI", {4, 0, 0, 0}}},
      {"knock-out", "mnuHöhenlinien", 242, {kAsShown}, {"Freistellen/Farbe", "BIN", {2, 50, 50, 0}}},
      {"knock-out, typed", "mnuHöhenlinien", 242, {okWith({7, 100, 0, 0})},
       {"Freistellen/Farbe", "BIN", {7, 100, 0, 0}}},
      {"plate, RGB type 1", "mnuHöhenlinien", 244, {kAsShown},
       {"MONO in RGB transformieren", "UNI", {}, 32, 160, {255, 0, kU, kU}}},
      {"plate, CMYK type 5", "mnuHöhenlinien", 244, {okWith({4, 5, 0, 0})},
       {"MONO in CMYK transformieren", "UNI", {}, 64, 128, {192, 0, kU, kU}}},
      {"plate, RGB type 0", "mnuHöhenlinien", 244, {okWith({3, 0, 0, 0})},
       {"MONO in RGB transformieren", "UNI", {}, 0, 160, {255, 0, kU, kU}}},
      {"plate, type 7", "mnuHöhenlinien", 244, {okWith({3, 7, 0, 0})},
       {"MONO in RGB transformieren", "UNI", {}, 128, 192, {255, 0, kU, kU}}},
      {"plate, channels typed", "mnuHöhenlinien", 244, {okWith({4, 8, 0, 0}), okWith({10, 20, 30, 40})},
       {"MONO in CMYK transformieren", "UNI", {}, 10, 20, {30, 40, kU, kU}}},
      {"shadow black-grey", "mnuHöhenlinienU", 11, {kAsShown}, {"SHL-Schwarzgrau", "UNI", {}, 20, 0}},
      {"shadow black-white", "mnuHöhenlinienU", 13, {okWith({7.5, 0, 0, 0})}, {"SHL-Schwarzweiss", "UNI", {}, 7.5, 0}},
      {"shadow filtered", "mnuHöhenlinienU", 15, {kAsShown}, {"SHL-Gefiltert", "UNI", {}, 20, 0}},
      {"shadow thick-thin", "mnuHöhenlinienU", 17, {kAsShown}, {"SHL-Dickdünn", "UNI", {}, 20, 0}},
      {"show positions", "mnuHLZposition", 2, {}, {"HLZ-Posit-Anzeigen", "NIL"}},
      {"edit positions", "mnuHLZposition", 4, {}, {"HLZ-Posit-Editieren", "NIL"}},
      {"test positions", "mnuHLZposition", 6, {}, {"HLZ-Posit-Testen", "UNI"}},
      {"save positions", "mnuHLZposition", 8, {}, {"HLZ-Posit-Sichern", "NIL"}},
      {"load positions", "mnuHLZposition", 10, {}, {"HLZ-Posit-Laden", "NIL"}},
      {"delete positions", "mnuHLZposition", 12, {}, {"HLZ-Posit-Löschen", "NIL"}},
      {"positioning help", "mnuHLZposition", 19, {}, {"HLZ-Posit-Hilfe", "NIL"}},
  };
  // Each case starts from default remembered values, an empty capture and untouched extras, so "as
  // shown" always means the defaults and no case sees what an earlier case stored.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HFContourMenu = HFContourMenuMemory{};
    g_squeezes.clear();
    CMDExtraPar1 = CMDExtraPar2 = CMDExtraPar3 = CMDExtraPar4 = kUntouched;
    run(c.menu, c.index, c.answers);
    // Exactly one command per item: a second send or none at all fails here before the fields are
    // compared.
    ASSERT_EQ(g_squeezes.size(), 1u);
    expectCall(g_squeezes[0], c.call);
  }
  // The tints: the chosen colour scale travels as string 1.
  for (const auto& [index, name] : {std::pair{270, "Höhenschichten"}, {271, "Höhenschichten (verlaufend)"}}) {
    SCOPED_TRACE(name);
    g_squeezes.clear();
    h->answerOpen("/tmp/skala.csc");
    trigger("mnuHöhenlinien", index);
    ASSERT_EQ(g_squeezes.size(), 1u);
    expectCall(g_squeezes[0], {name, "UNI", {}, 0, 0, {kU, kU, kU, kU}, "/tmp/skala.csc"});
    // The file dialog the tint item opened last is checked for its title and its filter, which
    // pairs labels with patterns separated by "|".
    const platform::headless::DialogRecord& d = h->dialogs().back();
    EXPECT_EQ(d.request.title, "Farbskalendatei öffnen");
    EXPECT_EQ(d.request.filter, "Farbskalendateien|*.csc|Alle Dateien|*.*|");
  }
  // Across all cases, no parameter dialog appeared without a scripted answer, so no item showed a
  // dialog that its row did not script.
  EXPECT_EQ(hfs.unscriptedParamDialogs, 0);
}

// Run on fresh remembered values, each listed item shows one dialog with its defaults and sends
// one command; item 244 is run twice, first with its default type and then with type 8, which adds
// the channel dialog.
TEST_F(ContourMenuTest, DialogsShowTheirTablesOnFirstUse) {
  const std::tuple<const char*, int, int> items[] = {
      {"mnuHöhenlinien", 10, 1},  {"mnuHöhenlinien", 20, 1},  {"mnuHöhenlinien", 30, 1},
      {"mnuHöhenlinien", 40, 1},  {"mnuHöhenlinien", 45, 1},  {"mnuHöhenlinien", 50, 1},
      {"mnuHöhenlinien", 110, 1}, {"mnuHöhenlinien", 220, 1}, {"mnuHöhenlinien", 225, 1},
      {"mnuHöhenlinien", 242, 1}, {"mnuHöhenlinien", 244, 1}, {"mnuHöhenlinienU", 11, 1}};
  // Each item gets as many "as shown" answers as it shows dialogs, so every dialog is accepted
  // with the values it displayed.
  for (const auto& [menu, index, dialogs] : items) run(menu, index, std::vector<Answer>(size_t(dialogs), kAsShown));
  // The channel dialog shows the channels of the colouring before it.
  run("mnuHöhenlinien", 244, {okWith({3, 8, 0, 0}), kAsShown});

  const char* pri = "Primärhöhenlinien";
  const char* sec = "Sekundärhöhenlinien";
  const char* ter = "Tertiärhöhenlinien";
  // The order follows the triggering order: the twelve single dialogs, then the two dialogs of the
  // second item-244 run. The channel dialog's defaults 32, 160, 255, 0 are the ones that type 1
  // sent in the first run.
  const ShownDialog expected[] = {
      {"Höhenlinien erzeugen ...", "", true, {"Äquidistanz", "", "", ""}, {kAquMin, 0, 0, 0}, {kAquMax, 0, 0, 0},
       {100, 0, 0, 0}},
      {"Höhenlinien mit 2 Äquidistanzen erzeugen", "2 Äquidistanzen in Vollton und Halbton. Äquidistanz der ... ",
       true, {pri, sec, "", ""}, {kAquMin, kAquMin, 0, 0}, {kAquMax, kAquMax, 0, 0}, {100, 20, 0, 0}},
      {"Höhenlinien mit 3 Äquidistanzen erzeugen",
       "3 Äquidistanzen in Voll-, Halb-, und Viertelton. Äquidistanz der ... ", true, {pri, sec, ter, ""},
       {kAquMin, kAquMin, kAquMin, 0}, {kAquMax, kAquMax, kAquMax, 0}, {100, 20, 5, 0}},
      {"Höhenlinien mit 4 Äquidistanzen erzeugen",
       "4 Äquidistanzen in Vollton, 50 %, 25 % und 12,5 %. Äquidistanz der ... ", true,
       {pri, sec, ter, "Quartärhöhenlinien"}, {kAquMin, kAquMin, kAquMin, kAquMin}, {kAquMax, kAquMax, kAquMax, kAquMax},
       {100, 20, 5, 1}},
      {"Topographische Höhenlinien mit 2 Äquidistanzen erzeugen",
       "Es werden 2 Äquidistanzen in 2 verschiedenen Linienstärken erzeugt. Äquidistanz der ... ", true,
       {"Zählhöhenlinien", "Normalhöhenlinien", "Breite der Zähllinien", "Breite der Normallinien"},
       {kAquMin, kAquMin, 1, 1}, {kAquMax, kAquMax, 11, 11}, {100, 20, 5, 3}},
      {"4 einzelne Höhenlinien erzeugen", "Höhe der ... ", true,
       {"Höhenlinie 1", "Höhenlinie 2", "Höhenlinie 3", "Höhenlinie 4"}, {-500000, -500000, -500000, -500000},
       {500000, 500000, 500000, 500000}, {0, 12.5, 25, 50}},
      {"Normierte Höhenlinien erzeugen ...", "", true, {"Äquidistanz", "Vertikaloffset", "", ""}, {0.1, -10000, 0, 0},
       {1000, 100000, 0, 0}, {20, 0, 0, 0}},
      {"Höhenlinienzahlen positionieren ...", "Höhenlinien können mit bis zu 4 Äquidistanzen gesetzt werden ...",
       true,
       {"Äquidistanz", "Sekundäräquidistanz (oder 0)", "Tertiäräquidistanz (oder 0)", "Quartäräquidistanz (oder 0)"},
       {0.1, 0, 0, 0}, {10000, 10000, 10000, 10000}, {100, 20, 5, 1}},
      {"Höhenlinienzahlen setzen",
       "Mit einer sog. Kappatransformation können die Zahlen in Höhenlinienrichtung leicht gekrümmt werden ... ", false,
       {"Kappa-Stärke: 0=Null ... 4=Voll", "", "", ""}, {0, 0, 0, 0}, {4, 0, 0, 0}, {2, 0, 0, 0}},
      {"Höhenlinienzahlen freistellen", "Höhenlinienzahlen müssen im Sekundärbild, Höhenlinien im Akkumulator stehen ...",
       false, {"Mittlere Breite in Pixeln", "Kraft in % (100=volle Kraft)", "Härte in % (100=Strich)", ""},
       {0, 0, 0, 0}, {20, 100, 100, 0}, {2, 50, 50, 0}},
      {"Höhenlinienplatte kolorieren", "Farbmodell und Typ", false,
       {"Farbmodell: 3=RGB, 4=CMYK", "Typ: 0-7=Brauntöne, 8=Dialog", "", ""}, {3, 0, 0, 0}, {4, 8, 0, 0},
       {3, 1, 0, 0}},
      {"Schattenhöhenlinien erzeugen ...", "", true, {"Äquidistanz", "", "", ""}, {kAquMin, 0, 0, 0},
       {kAquMax, 0, 0, 0}, {20, 0, 0, 0}},
      {"Höhenlinienplatte kolorieren", "Farbmodell und Typ", false,
       {"Farbmodell: 3=RGB, 4=CMYK", "Typ: 0-7=Brauntöne, 8=Dialog", "", ""}, {3, 0, 0, 0}, {4, 8, 0, 0},
       {3, 1, 0, 0}},
      {"Höhenlinienplatte kolorieren", "Volltonintensitäten der Farbkanäle", true,
       {"1. Kanal", "2. Kanal", "3. Kanal", "4. Kanal"}, {0, 0, 0, 0}, {255, 255, 255, 255}, {32, 160, 255, 0}},
  };
  // Fourteen dialogs in total: twelve from the list plus two from the type-8 run.
  ASSERT_EQ(hfs.paramDialogs.size(), std::size(expected));
  for (size_t k = 0; k < std::size(expected); ++k) expectShown(hfs.paramDialogs[k], expected[k]);
  // Thirteen commands: one from each of the twelve items and one from the type-8 run, which sends
  // after its channel dialog.
  EXPECT_EQ(g_squeezes.size(), 13u);
}

// Every case cancels the first dialog except one item-244 case, which accepts type 8 and cancels
// the following channel dialog.
TEST_F(ContourMenuTest, CancelSendsNothing) {
  const std::tuple<const char*, int, std::vector<Answer>> cases[] = {
      {"mnuHöhenlinien", 10, {kCancel}},          {"mnuHöhenlinien", 20, {kCancel}},
      {"mnuHöhenlinien", 30, {kCancel}},          {"mnuHöhenlinien", 40, {kCancel}},
      {"mnuHöhenlinien", 45, {kCancel}},          {"mnuHöhenlinien", 50, {kCancel}},
      {"mnuHöhenlinien", 110, {kCancel}},         {"mnuHöhenlinien", 220, {kCancel}},
      {"mnuHöhenlinien", 225, {kCancel}},         {"mnuHöhenlinien", 242, {kCancel}},
      {"mnuHöhenlinien", 244, {kCancel}},         {"mnuHöhenlinien", 244, {okWith({4, 8, 0, 0}), kCancel}},
      {"mnuHöhenlinienU", 11, {kCancel}},         {"mnuHöhenlinienU", 17, {kCancel}},
  };
  for (const auto& [menu, index, answers] : cases) {
    SCOPED_TRACE(std::string(menu) + " " + std::to_string(index));
    run(menu, index, answers);
  }
  // No command, status line or message box may come from any cancel, and the extras stay
  // untouched.
  EXPECT_TRUE(g_squeezes.empty());
  EXPECT_TRUE(hfs.text2.log.empty());
  EXPECT_TRUE(h->boxes().empty());
  for (double x : {CMDExtraPar1, CMDExtraPar2, CMDExtraPar3, CMDExtraPar4}) EXPECT_EQ(x, kUntouched);
  // The colouring dialog's values stay when the channel dialog is cancelled.
  EXPECT_EQ(HFContourMenu.colourModel, 4);
  EXPECT_EQ(HFContourMenu.colouringType, 8);
  // Defaults were set on first use, also by a cancelled dialog.
  EXPECT_EQ(HFContourMenu.Aqu4IsInitialized, -1);
  EXPECT_EQ(HFContourMenu.Aqu4, 1);
  // Item 242 stored its defaults on first use even though its dialog was cancelled.
  EXPECT_TRUE(HFContourMenu.knockOutInitialized);
}

// Items 10, 20, 45 and 220 read and write the same remembered equidistances, and each dialog
// adjusts what it shows or sends for zero and negative values in its own way.
TEST_F(ContourMenuTest, EquidistancesAreSharedAndKeptUsable) {
  // 50 typed as primary equidistance is what the other dialogs offer next.
  ok({50, 7, 0, 0});
  // Item 20's dialog takes the 50 and 7; d[0] is this dialog.
  trigger("mnuHöhenlinien", 20);
  okAsShown();
  trigger("mnuHöhenlinien", 10);
  okAsShown();
  trigger("mnuHöhenlinien", 45);
  okAsShown();
  trigger("mnuHöhenlinien", 220);
  const auto& d = hfs.paramDialogs;
  ASSERT_EQ(d.size(), 4u);
  EXPECT_DOUBLE_EQ(d[1].first.value[0], 50);
  EXPECT_DOUBLE_EQ(d[2].first.value[0], 50);
  EXPECT_DOUBLE_EQ(d[2].first.value[1], 7);
  // The positioning dialog shows the shared 50 and 7 next to the untouched third and fourth
  // defaults, 5 and 1.
  EXPECT_EQ(d[3].first.value, (std::array<double, 4>{50, 7, 5, 1}));

  // The positioning leaves 0 as 0 and sends it; the contour dialogs show it as 1.
  ok({0.5, 0, 0, 0});
  trigger("mnuHöhenlinien", 220);
  // The positioning stored the typed 0 as the second equidistance unchanged.
  EXPECT_EQ(HFContourMenu.Aqu2, 0);
  okAsShown();
  trigger("mnuHöhenlinien", 40);
  // Item 40 shows the remembered 0 as 1; accepting it as shown stores 1 for the second, third and
  // fourth equidistances.
  EXPECT_EQ(d.back().first.value, (std::array<double, 4>{0.5, 1, 1, 1}));

  // A negative remembered value shows as its magnitude; the positioning
  // dialog raises an equidistance below 0.1 to 0.1.
  HFContourMenu.Aqu1 = -30;
  okAsShown();
  trigger("mnuHöhenlinien", 10);
  EXPECT_DOUBLE_EQ(d.back().first.value[0], 30);
  HFContourMenu.Aqu1 = -0.05;
  HFContourMenu.Aqu3 = 0;
  okAsShown();
  trigger("mnuHöhenlinien", 220);
  // The first value shows as 0.05, the magnitude of -0.05; the second and fourth are the 1s stored
  // by item 40, and the third stays the 0 set just above.
  EXPECT_EQ(d.back().first.value, (std::array<double, 4>{0.05, 1, 0, 1}));
  expectCall(g_squeezes.back(),
             {"HLZ-Positionieren", "NIL", {1000000, 500000, 250000, 125000}, 0, 0, {0.1, 1, 0, 1}});
  // The raised 0.1 is stored as well as sent, so later dialogs offer 0.1.
  EXPECT_DOUBLE_EQ(HFContourMenu.Aqu1, 0.1);
}

// The first round of six dialogs types values into five items and shadow item 13; the second round
// accepts as shown, so d[6] to d[11] must show the first round's values, with zero equidistances
// shown as 1.
TEST_F(ContourMenuTest, OtherDialogValuesAreRemembered) {
  ok({200, 40, 9, 1});
  trigger("mnuHöhenlinien", 45);
  ok({-10, 0, 10, 20});
  trigger("mnuHöhenlinien", 50);
  ok({0, 50, 0, 0});
  trigger("mnuHöhenlinien", 110);  // an equidistance of 0 comes back as 1
  ok({3, 0, 0, 0});
  trigger("mnuHöhenlinien", 225);
  ok({5, 60, 70, 0});
  trigger("mnuHöhenlinien", 242);
  ok({0, 0, 0, 0});
  // Shadow items 13 and 15 share the remembered equidistance, so this typed 0 appears as 1 in item
  // 15's dialog in d[11].
  trigger("mnuHöhenlinienU", 13);
  for (int index : {45, 50, 110, 225, 242}) {
    okAsShown();
    trigger("mnuHöhenlinien", index);
  }
  okAsShown();
  trigger("mnuHöhenlinienU", 15);
  const auto& d = hfs.paramDialogs;
  // Six dialogs per round, so d[6] is the second showing of item 45 and d[11] is item 15.
  ASSERT_EQ(d.size(), 12u);
  EXPECT_EQ(d[6].first.value, (std::array<double, 4>{200, 40, 9, 1}));
  EXPECT_EQ(d[7].first.value, (std::array<double, 4>{-10, 0, 10, 20}));
  EXPECT_EQ(d[8].first.value, (std::array<double, 4>{1, 50, 0, 0}));
  EXPECT_EQ(d[9].first.value, (std::array<double, 4>{3, 0, 0, 0}));
  EXPECT_EQ(d[10].first.value, (std::array<double, 4>{5, 60, 70, 0}));
  EXPECT_EQ(d[11].first.value, (std::array<double, 4>{1, 0, 0, 0}));
  ASSERT_EQ(g_squeezes.size(), 12u);
  // The single contours wrote the extra values last; the shadow contours leave them.
  expectCall(g_squeezes[11], {"SHL-Gefiltert", "UNI", {}, 1, 0, {10, 20, kU, kU}});
}

// Bands 3, 4 and 2 all count as coloured; each attempt must show the box, log one line and stop
// before any parameter dialog.
TEST_F(ContourMenuTest, ColouredPlateIsRefusedBeforeAnyDialog) {
  for (uint8_t bands : {3, 4, 2}) {
    SCOPED_TRACE(int(bands));
    plate(bands);
    // Scripts the reply to the box, so the refusal box is answered and the item can end.
    h->answerBox("", platform::kIdOK);
    // Cleared on each pass, so the log must hold exactly the one line this attempt wrote.
    hfs.text2.log.clear();
    trigger("mnuHöhenlinien", 244);
    ASSERT_FALSE(h->boxes().empty());
    const platform::headless::BoxRecord& box = h->boxes().back();
    EXPECT_EQ(box.prompt,
              "Quellbild ist bereits farbig. Es können nur monochrome Höhenlinienplatten koloriert werden");
    EXPECT_EQ(box.buttons, platform::kMbOK);
    EXPECT_EQ(box.title, "Quorel");
    EXPECT_EQ(hfs.text2.log, (std::vector<std::string>{"Höhenlinienplatte kolorieren: abgebrochen."}));
  }
  EXPECT_TRUE(hfs.paramDialogs.empty());
  EXPECT_TRUE(g_squeezes.empty());
}

// Both tint items log the same line when their file dialog is cancelled, and that line is also the
// status text currently shown; they send nothing and show no box.
TEST_F(ContourMenuTest, CancelledTintDialogEndsTheItem) {
  for (int index : {270, 271}) {
    h->cancelDialog();
    hfs.text2.log.clear();
    trigger("mnuHöhenlinien", index);
    EXPECT_EQ(hfs.text2.log, (std::vector<std::string>{"Farbskalendatei öffnen: Fehlerabbruch bei Dateidialog."}));
    EXPECT_EQ(hfs.text2.text(), "Farbskalendatei öffnen: Fehlerabbruch bei Dateidialog.");
  }
  EXPECT_TRUE(g_squeezes.empty());
  EXPECT_TRUE(h->boxes().empty());
}

// The shadow handler shows its dialog before it looks at the index, so indices 12 and 0, which
// name no item, still show a dialog and store the answer, yet send nothing.
TEST_F(ContourMenuTest, ShadowContourDialogComesBeforeTheIndex) {
  okAsShown();
  mnuHöhenlinienU_Click(12);  // no item: the dialog, then nothing
  ok({-8, 0, 0, 0});
  mnuHöhenlinienU_Click(0);
  EXPECT_EQ(hfs.paramDialogs.size(), 2u);
  EXPECT_TRUE(g_squeezes.empty());
  // The negative value is stored as typed.
  EXPECT_DOUBLE_EQ(HFContourMenu.shadowEquidistance, -8);
  okAsShown();
  trigger("mnuHöhenlinienU", 17);  // the remembered -8 is offered as 8
  EXPECT_DOUBLE_EQ(hfs.paramDialogs.back().first.value[0], 8);
  ASSERT_EQ(g_squeezes.size(), 1u);
  // Item 17 shows and sends the magnitude of the remembered -8.
  expectCall(g_squeezes[0], {"SHL-Dickdünn", "UNI", {}, 8, 0});
}

// Items 200 and 210 call their registered bodies without an index. With the bodies' plain entries
// cleared, the same items write a notice to the status line instead, and send nothing.
TEST_F(ContourMenuTest, WindowItemsReachTheirBodies) {
  trigger("mnuHöhenlinien", 200);
  trigger("mnuHöhenlinien", 210);
  EXPECT_EQ(g_bodies, (std::vector<BodyCall>{{"QFDIARAF", HFMenuNoIndex}, {"QFDIAHLZ", HFMenuNoIndex}}));
  // Until the windows exist, the items say so in the status line.
  for (HFMenuBodyEntry& e : HFMenuBodies) e.plain = nullptr;
  trigger("mnuHöhenlinien", 200);
  trigger("mnuHöhenlinien", 210);
  EXPECT_EQ(hfs.text2.log, (std::vector<std::string>{"Menüpunkt noch nicht verfügbar: QFDIARAF.",
                                                     "Menüpunkt noch nicht verfügbar: QFDIAHLZ."}));
  EXPECT_TRUE(g_squeezes.empty());
  EXPECT_TRUE(hfs.paramDialogs.empty());
}

// Separators, submenu parents, unknown, out-of-range and negative indices must leave no trace in
// the commands, dialogs, status log, bodies or file dialogs.
TEST_F(ContourMenuTest, OtherIndicesDoNothing) {
  for (int i : {90, 190, 239, 269, 279, 280, 289, 290, 0, 11, 243, 999, -1})
    mnuHöhenlinien_Click(static_cast<int16_t>(i));
  // Only the even indices 2 to 12 and 19 are items of this submenu.
  for (int i : {0, 1, 3, 5, 11, 18, 20, 290}) mnuHLZposition_Click(static_cast<int16_t>(i));
  EXPECT_TRUE(g_squeezes.empty());
  EXPECT_TRUE(hfs.paramDialogs.empty());
  EXPECT_TRUE(hfs.text2.log.empty());
  EXPECT_TRUE(g_bodies.empty());
  EXPECT_TRUE(h->dialogs().empty());
  // The handler's first call set the kappa and colouring defaults.
  EXPECT_TRUE(HFContourMenu.handlerInitialized);
  EXPECT_EQ(HFContourMenu.kappa, 2);
}
