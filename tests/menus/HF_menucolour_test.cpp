// The Colour menu and the Model menu: the items in the tree, the dialogs they
// show, what they send to the dispatcher for scripted answers (cancels
// included), what they remember, and how the Model menu redraws store 0.
#include <cmath>

#include "HF_menus_expect.h"
#include "fixlib/FIXLIB.h"
#include "platform/locale.h"

namespace {

// Expected menu tree, one line per item: level, menu name, index and caption. Separators show "-"
// as caption, and items that open a submenu end in "sub".
const std::vector<std::string> kColourTree = {
    "1 mnuFarbe 101 \"Farbtrennung in Einzelbänder\"",
    "1 mnuFarbe 110 \"-\"",
    "1 mnuFarbe 112 \"XY-Farbsynthese\"",
    "1 mnuFarbe 113 \"RGB-Farbsynthese\"",
    "1 mnuFarbe 114 \"CMYK-Farbsynthese\"",
    "1 mnuFarbe 115 \"Mehrkanalsynthese\"",
    "1 mnuFarbe 120 \"-\"",
    "1 mnuFarbe 122 \"MONO in MONO kopieren\"",
    "1 mnuFarbe 123 \"MONO in RGB transformieren\"",
    "1 mnuFarbe 124 \"MONO in CMYK transformieren\"",
    "1 mnuFarbe 125 \"MONO in XY transformieren\"",
    "1 mnuFarbe 128 \"MONO in RGB (Farbkreis)\"",
    "1 mnuFarbe 130 \"-\"",
    "1 mnuFarbe 132 \"RGB in MONO transformieren\"",
    "1 mnuFarbe 133 \"RGB in RGB kopieren\"",
    "1 mnuFarbe 134 \"RGB in CMYK transformieren\"",
    "1 mnuFarbe 135 \"RGB in XY transformieren\"",
    "1 mnuFarbe 140 \"-\"",
    "1 mnuFarbe 142 \"CMYK in MONO transformieren\"",
    "1 mnuFarbe 143 \"CMYK in RGB transformieren\"",
    "1 mnuFarbe 144 \"CMYK in CMYK kopieren\"",
    "1 mnuFarbe 150 \"-\"",
    "1 mnuFarbe 152 \"XY in MONO transformieren\"",
    "1 mnuFarbe 153 \"XY in RGB transformieren\"",
    "1 mnuFarbe 158 \"XY in RGB transformieren (Marvek)\"",
    "1 mnuFarbe 178 \"-\"",
    "1 mnuFarbe 180 \"RTA Color engine\"",
};

// Level-2 lines belong to the submenu opened by the level-1 "sub" line above them. The tree test
// parses their menu name and index from this layout.
const std::vector<std::string> kModelTree = {
    "1 mnuMorphologie 11 \"Aus NHL kon&stant interpolieren\"",
    "1 mnuMorphologie 13 \"Aus NHL &linear interpolieren\"",
    "1 mnuMorphologie 15 \"Aus NHL &kubisch interpolieren\"",
    "1 mnuMorphologie 19 \"-\"",
    "1 mnuMorphologie 81 \"Fehlpixel&restauration\" sub",
    "2 mnuEinzelpunktrestauration 1 \"Behutsam (G128)\"",
    "2 mnuEinzelpunktrestauration 2 \"Mittelstark (G24)\"",
    "2 mnuEinzelpunktrestauration 4 \"-\"",
    "2 mnuEinzelpunktrestauration 5 \"im 5*5-Fenster\"",
    "2 mnuEinzelpunktrestauration 9 \"im 9*9-Fenster\"",
    "2 mnuEinzelpunktrestauration 17 \"im 17*17-Fenster\"",
    "2 mnuEinzelpunktrestauration 33 \"im 33*33-Fenster\"",
    "1 mnuMorphologie 82 \"Fehlpixel-Differentialrestauration\" sub",
    "2 mnuFehlpixelDifferentialRestauration 5 \"im 5*5-Fenster\"",
    "2 mnuFehlpixelDifferentialRestauration 9 \"im 9*9-Fenster\"",
    "2 mnuFehlpixelDifferentialRestauration 17 \"im 17*17-Fenster\"",
    "2 mnuFehlpixelDifferentialRestauration 33 \"im 33*33-Fenster\"",
    "1 mnuMorphologie 83 \"Fehlpi&xelinterpolation\" sub",
    "2 mnuFehlpixeljnterpolation 2 \"Im &5*5-Fenster\"",
    "2 mnuFehlpixeljnterpolation 4 \"Im &9*9-Fenster\"",
    "2 mnuFehlpixeljnterpolation 8 \"Im &17*17-Fenster\"",
    "2 mnuFehlpixeljnterpolation 16 \"Im &33*33-Fenster\"",
    "1 mnuMorphologie 85 \"&Innenrandergänzung\" sub",
    "2 mnuInnenrandergänzung 20 \"Linear &Fortsetzen\"",
    "2 mnuInnenrandergänzung 30 \"&Spiegeln\"",
    "2 mnuInnenrandergänzung 40 \"E&xtrapolieren\"",
    "1 mnuMorphologie 99 \"-\"",
    "1 mnuMorphologie 101 \"Hang&neigungsbetrag\"",
    "1 mnuMorphologie 103 \"Hange&xposition\"",
    "1 mnuMorphologie 105 \"Hangneigungsbetrag, &umlaufend\"",
    "1 mnuMorphologie 107 \"Hangexposition, umlau&fend\"",
    "1 mnuMorphologie 109 \"Hangneigungsbetrag und -exposition\"",
    "1 mnuMorphologie 111 \"-\"",
    "1 mnuMorphologie 121 \"&Geripplinien\"",
    "1 mnuMorphologie 123 \"&Wendelinien\"",
    "1 mnuMorphologie 125 \"Wec&hsellinien\"",
};

// This is the description text of the dialog shared by the three contour interpolations.
constexpr const char* kContourText =
    "Modi 1 ... 5: Distanzabhängige Wichtung mit 1, 1:sqr(d), 1:d, 1:d², 1:d³. Modus+10: Restaurieren, +20: "
    "Restaurieren und Glätten";

// A command that changes its integer parameters, as the black generation
// does when it clamps them.
void clampingCommand(CMDParams& p) {
  // Records the call the same way as the other entries in g_squeezes. It then writes 60 into the
  // first integer and 11 into the first real, so the test can see whether the menu takes these
  // values back after the command.
  g_squeezes.push_back({p.CmdName, p.CmdType, p.IntPar1, p.IntPar2, p.IntPar3, p.IntPar4, p.RealPar1, p.RealPar2,
                        p.StrPar1, p.StrPar2, CMDExtraPar1, CMDExtraPar2, CMDExtraPar3, CMDExtraPar4, CMDExtraStr1,
                        CMDExtraStr2, CMDExtraStr3});
  p.IntPar1 = 60;
  p.RealPar1 = 11;
}

}  // namespace

class ColourModelMenuTest : public MenuTest {
 protected:
  // Store 0 is an occupied 5 x 5 one-band BYTE image. Levels are stored as the value times 10000,
  // here 255 black and 0 white. The comma separator shows up in texts such as 90,5.
  void SetUp() override {
    MenuTest::SetUp();
    RMOccupied[0] = -1;
    int32_t x = 5, y = 5;
    uint8_t bands = 1;
    FIXHdrInit(RMHeader[0], x, y, bands, 1, "BYTE");
    RMHeader[0].RadBLev = 255 * 10000;
    RMHeader[0].RadWLev = 0;
    platform::setDecimalSeparator(',');
  }
  void TearDown() override {
    // Frees store 0 again before the base teardown.
    RMOccupied[0] = 0;
    MenuTest::TearDown();
  }
  void run(const char* menu, int index, const std::vector<Answer>& answers) {
    // Queues one answer per expected dialog; an empty queue after the trigger shows that each
    // dialog was shown.
    for (const Answer& a : answers) hfs.paramDialogAnswers.push_back({a.cancel, a.values});
    trigger(menu, index);
    EXPECT_TRUE(hfs.paramDialogAnswers.empty()) << "dialogs not shown";
  }
};

TEST_F(ColourModelMenuTest, TreeHoldsTheItemsAsDescribed) {
  // The whole tree below each of the two top entries must match line for line.
  EXPECT_EQ(treeBelow(631), kColourTree);
  EXPECT_EQ(treeBelow(651), kModelTree);
  // The three copy items exist but are disabled, while 123 stays enabled.
  for (int index : {122, 133, 144}) EXPECT_FALSE(item("mnuFarbe", index)->isEnabled()) << index;
  EXPECT_TRUE(item("mnuFarbe", 123)->isEnabled());
  // The four items marked "sub" each own a popup.
  for (int index : {81, 82, 83, 85}) EXPECT_NE(HFMenuPopup(*w, "mnuMorphologie", index), nullptr) << index;
  // Every item of the four submenus is built and reachable.
  for (const std::string& line : kModelTree) {
    // Only level-2 items that are not separators are used. The menu name runs from position 2 to
    // the next space, and the index follows it; item looks each one up.
    if (line[0] != '2' || line.find("\"-\"") != std::string::npos) continue;
    const size_t a = line.find(' ', 2), b = line.find(' ', a + 1);
    item(line.substr(2, a - 2), std::stoi(line.substr(a + 1, b - a - 1)));
  }
}

TEST_F(ColourModelMenuTest, ItemsSendTheirCommands) {
  struct Case {
    const char* menu;
    int index;
    std::vector<Answer> answers;
    std::vector<ExpectedCall> calls;  // empty: nothing issued
  };
  // kUntouched marks values the menu did not set. The extra parameters are preset to it, so U in
  // an expected call means the item left that parameter alone.
  constexpr double U = kUntouched;
  // Each case lists the menu, the index, the scripted dialog answers and the calls expected, in
  // order. No answers means no dialog, and a cancel means no command. For item 123 the three
  // dialog values travel as the two reals and the first extra parameter, so OK with 1, 2, 3 sends
  // them there. The items of the last submenu send their index divided by 10.
  const Case cases[] = {
      {"mnuFarbe", 101, {}, {{"Farbe trennen", "NIL"}}},
      {"mnuFarbe", 112, {}, {{"Farbe XY-verbinden", "UNI"}}},
      {"mnuFarbe", 113, {}, {{"Farbe RGB-verbinden", "UNI"}}},
      {"mnuFarbe", 114, {}, {{"Farbe CMYK-verbinden", "UNI"}}},
      {"mnuFarbe", 115, {}, {{"Farbe Mehrkanalsynthese", "UNI"}}},
      {"mnuFarbe", 123, {kAsShown}, {{"MONO in RGB transfor", "UNI", {}, 255, 255, {255, U, U, U}}}},
      {"mnuFarbe", 123, {okWith({1, 2, 3, 0})}, {{"MONO in RGB transfor", "UNI", {}, 1, 2, {3, U, U, U}}}},
      {"mnuFarbe", 123, {kCancel}, {}},
      {"mnuFarbe", 124, {kAsShown}, {{"MONO in CMYK transfo", "UNI", {}, 0, 0, {0, 255, U, U}}}},
      {"mnuFarbe", 125, {okWith({10, 20, 0, 0})}, {{"MONO in XY transformieren", "UNI", {}, 10, 20}}},
      {"mnuFarbe", 128, {kAsShown}, {{"MONO in RGB (Farbkreis)", "UNI", {}, 0, 120, {240, U, U, U}}}},
      {"mnuFarbe", 132, {}, {{"RGB in MONO transfor", "UNI"}}},
      {"mnuFarbe", 134, {kAsShown}, {{"RGB in CMYK transformieren", "UNI", {75, 35, 0, 0}}}},
      {"mnuFarbe", 134, {kCancel}, {}},
      {"mnuFarbe", 135, {}, {{"RGB in XY transformieren", "UNI"}}},
      {"mnuFarbe", 142, {}, {{"CMYK in MONO transfo", "UNI"}}},
      {"mnuFarbe", 143, {}, {{"CMYK in RGB transformieren", "UNI"}}},
      {"mnuFarbe", 152, {}, {{"XY in MONO transformieren", "UNI"}}},
      {"mnuFarbe", 153, {}, {{"XY in RGB transformieren", "UNI"}}},
      {"mnuFarbe", 158, {okWith({5, 6, 7, 0})}, {{"XY in RGB (Marvek)", "UNI", {}, 5, 6, {7, U, U, U}}}},
      {"mnuFarbe", 158, {kCancel}, {}},
      {"mnuMorphologie", 11, {kAsShown}, {{"Norm2DHMKon", "UN0", {50, 12, 23, 0}}}},
      {"mnuMorphologie", 13, {okWith({100, 36, 3, 0})}, {{"Norm2DHMLin", "UN0", {100, 36, 3, 0}}}},
      {"mnuMorphologie", 15, {kAsShown}, {{"Norm2DHMKub", "UN0", {50, 12, 23, 0}}}},
      {"mnuMorphologie", 15, {kCancel}, {}},
      {"mnuMorphologie", 101, {}, {{"Hangneigung", "UN0"}}},
      {"mnuMorphologie", 103, {}, {{"Hangexposition", "UN0"}}},
      {"mnuMorphologie", 105, {}, {{"HangneigungUmlaufend", "UN0"}}},
      {"mnuMorphologie", 107, {}, {{"HangexpositionUmlaufend", "UN0"}}},
      {"mnuMorphologie", 109, {kAsShown}, {{"HangneigungUndExposition", "UN0", {}, 0, 256}}},
      {"mnuMorphologie", 109, {okWith({-2.5, 360, 0, 0})}, {{"HangneigungUndExposition", "UN0", {}, -2.5, 360}}},
      {"mnuMorphologie", 109, {kCancel}, {}},
      {"mnuMorphologie", 121, {}, {{"Geripplinien", "UN0"}}},
      {"mnuMorphologie", 123, {}, {{"Wendelinien", "UN0"}}},
      {"mnuMorphologie", 125, {}, {{"Wechsellinien", "UN0"}}},
      {"mnuEinzelpunktrestauration", 1, {}, {{"Fehlpixelrestauration", "UNI", {128, 0, 0, 0}}}},
      {"mnuEinzelpunktrestauration", 2, {}, {{"Fehlpixelrestauration", "UNI", {24, 0, 0, 0}}}},
      {"mnuEinzelpunktrestauration", 5, {}, {{"Fehlpixeldif/off", "UNI", {5, 4, 0, 0}}}},
      {"mnuEinzelpunktrestauration", 9, {}, {{"Fehlpixeldif/off", "UNI", {9, 4, 0, 0}}}},
      {"mnuEinzelpunktrestauration", 17, {}, {{"Fehlpixeldif/off", "UNI", {17, 4, 0, 0}}}},
      {"mnuEinzelpunktrestauration", 33, {}, {{"Fehlpixeldif/off", "UNI", {33, 4, 0, 0}}}},
      {"mnuFehlpixelDifferentialRestauration", 5, {}, {{"Fehlpixeldifferentialrestauration", "UNI", {5, 4, 0, 0}}}},
      {"mnuFehlpixelDifferentialRestauration", 33, {}, {{"Fehlpixeldifferentialrestauration", "UNI", {33, 4, 0, 0}}}},
      {"mnuFehlpixeljnterpolation", 2, {}, {{"Fehlpixelinterpolation", "UNI", {2, 0, 0, 0}}}},
      {"mnuFehlpixeljnterpolation", 4, {}, {{"Fehlpixelinterpolation", "UNI", {4, 0, 0, 0}}}},
      {"mnuFehlpixeljnterpolation", 8, {}, {{"Fehlpixelinterpolation", "UNI", {8, 0, 0, 0}}}},
      {"mnuFehlpixeljnterpolation", 16, {}, {{"Fehlpixelinterpolation", "UNI", {16, 0, 0, 0}}}},
      {"mnuInnenrandergänzung", 20, {}, {{"Innenrandergänzung", "UNI", {2, 0, 0, 0}}}},
      {"mnuInnenrandergänzung", 30, {}, {{"Innenrandergänzung", "UNI", {3, 0, 0, 0}}}},
      {"mnuInnenrandergänzung", 40, {}, {{"Innenrandergänzung", "UNI", {4, 0, 0, 0}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.menu) + " " + std::to_string(c.index));
    // Remembered values are reset per case, so an earlier OK cannot change what kAsShown sends.
    HFColourMenu = HFColourMenuMemory{};
    HFModelMenu = HFModelMenuMemory{};
    g_squeezes.clear();
    CMDExtraPar1 = CMDExtraPar2 = CMDExtraPar3 = CMDExtraPar4 = kUntouched;
    run(c.menu, c.index, c.answers);
    ASSERT_EQ(g_squeezes.size(), c.calls.size());
    for (size_t k = 0; k < c.calls.size(); ++k) expectCall(g_squeezes[k], c.calls[k]);
  }
  // No dialog appeared without a scripted answer.
  EXPECT_EQ(hfs.unscriptedParamDialogs, 0);
}

TEST_F(ColourModelMenuTest, UnlistedIndexDoesNothing) {
  // Separators, disabled items, submenu holders and unknown indices issue no command, show no
  // dialog and redraw nothing.
  for (int index : {0, 110, 122, 133, 144, 178, 999}) mnuFarbe_Click(static_cast<int16_t>(index));
  for (int index : {0, 19, 81, 85, 99, 111}) mnuMorphologie_Click(static_cast<int16_t>(index));
  for (int index : {0, 3, 6, 10}) {
    mnuEinzelpunktrestauration_Click(static_cast<int16_t>(index));
    mnuFehlpixelDifferentialRestauration_Click(static_cast<int16_t>(index));
    mnuFehlpixeljnterpolation_Click(static_cast<int16_t>(index));
    mnuInnenrandergänzung_Click(static_cast<int16_t>(index));
  }
  EXPECT_TRUE(g_squeezes.empty());
  EXPECT_TRUE(hfs.paramDialogs.empty());
  EXPECT_TRUE(hfs.shownStores.empty());
}

TEST_F(ColourModelMenuTest, ColourDialogsShowTheirTablesAndShareThePhases) {
  // The defaults appear as shown values: 255 for each RGB channel, and 0, 0, 0, 255 for CMYK.
  run("mnuFarbe", 123, {kAsShown});
  run("mnuFarbe", 124, {kAsShown});
  run("mnuFarbe", 125, {kAsShown});
  run("mnuFarbe", 128, {okWith({10, 20, 30, 0})});
  run("mnuFarbe", 158, {kCancel});
  run("mnuFarbe", 134, {kAsShown});
  // Each entry holds the title, description, a flag, four field labels, and the lower bounds,
  // upper bounds and values shown. The 158 dialog shows 10, 20, 30, the phases stored by the 128
  // OK before it, so both items share them.
  const ShownDialog expected[] = {
      {"MONO in RGB transformieren", "Volltonintensitäten", true, {"Roter Kanal", "Grüner Kanal", "Blauer Kanal", ""},
       {0, 0, 0, 0}, {255, 255, 255, 0}, {255, 255, 255, 0}},
      {"MONO in CMYK transformieren", "Volltondeckungen", true,
       {"Cyanblauer Kanal", "Magentaroter Kanal", "Gelber Kanal", "Schwarzer Kanal"}, {0, 0, 0, 0},
       {255, 255, 255, 255}, {0, 0, 0, 255}},
      {"MONO in XY transformieren", "Volltondeckungen", true, {"X-Kanal", "Y-Kanal", "", ""}, {0, 0, 0, 0},
       {255, 255, 0, 0}, {255, 255, 0, 0}},
      {"MONO in RGB transformieren (Farbkreis)", "Phasenlage in Grad", true, {"1. Phase", "2. Phase", "3. Phase", ""},
       {0, 0, 0, 0}, {360, 360, 360, 0}, {0, 120, 240, 0}},
      {"XY in RGB transformieren (Marvek-Farbzuordnung)", "Phasenlage in Grad", true,
       {"1. Phase", "2. Phase", "3. Phase", ""}, {0, 0, 0, 0}, {360, 360, 360, 0}, {10, 20, 30, 0}},
      {"RGB in CMYK transformieren", "", false,
       {"Schwarz beginnt bei Tonwert", "Unterschwarz-Farbreduktion um %", "", ""}, {50, 0, 0, 0}, {100, 100, 0, 0},
       {75, 35, 0, 0}},
  };
  ASSERT_EQ(hfs.paramDialogs.size(), std::size(expected));
  for (size_t k = 0; k < std::size(expected); ++k) expectShown(hfs.paramDialogs[k], expected[k]);
  // The cancel of 158 kept the phases of 128's OK.
  EXPECT_EQ(HFColourMenu.phase3, 30);
}

// The command's own changes of its parameters reach the remembered values.
TEST_F(ColourModelMenuTest, CommandChangesReachTheRememberedValues) {
  // The bound procedure replaces the real command. After it runs, the menu's memory holds its
  // changed first integer as blackStart 60.
  CMDBind("RGB in CMYK tran", clampingCommand);
  run("mnuFarbe", 134, {kAsShown});
  EXPECT_EQ(HFColourMenu.blackStart, 60);
  // For 123 the first real feeds red, which becomes 11. Blue travels in an extra parameter that
  // the procedure leaves alone, so it stays 255.
  CMDBind("MONO in RGB tran", clampingCommand);
  run("mnuFarbe", 123, {kAsShown});
  EXPECT_EQ(HFColourMenu.red, 11);
  EXPECT_EQ(HFColourMenu.blue, 255);
}

TEST_F(ColourModelMenuTest, ColourEngineAsksForAScript) {
  // The first file dialog is cancelled, so no command is issued.
  h->cancelDialog();
  trigger("mnuFarbe", 180);
  EXPECT_TRUE(g_squeezes.empty());
  // With a file chosen, the command gets the path as its string parameter and leaves the extra
  // parameters untouched. The second of the two recorded dialogs carries the title and a filter
  // starting with the rta entry.
  h->answerOpen("/tmp/farben.rta");
  trigger("mnuFarbe", 180);
  ASSERT_EQ(g_squeezes.size(), 1u);
  expectCall(g_squeezes[0], {"RTA-Merkmalsraumtransformator", "UNI", {}, 0, 0, {kUntouched, kUntouched, kUntouched,
                                                                                  kUntouched}, "/tmp/farben.rta"});
  ASSERT_EQ(h->dialogs().size(), 2u);
  EXPECT_EQ(h->dialogs()[1].request.title, "VA-Rerurezidprogramm mit Merkmalsraum-Transformationsformel");
  EXPECT_EQ(h->dialogs()[1].request.filter.rfind("rta-Datei|*.rta", 0), 0u);
}

TEST_F(ColourModelMenuTest, ContourDialogSharedByTheThreeInterpolations) {
  run("mnuMorphologie", 11, {kAsShown});
  // The first dialog shows lower bounds 3, 4, 1, upper bounds 500, 360, 25 and defaults 50, 12,
  // 23.
  expectShown(hfs.paramDialogs[0], {"Höhenmodell aus Normhöhenlinien interpolieren", kContourText, false,
                                    {"Maximaler Suchradius", "Anzahl der Suchstrahlen", "Modus", ""}, {3, 4, 1, 0},
                                    {500, 360, 25, 0}, {50, 12, 23, 0}});
  // The OK of item 13 sets the shared values and the cancel of item 15 keeps them, so the next
  // item 11 sends 500, 4, 7.
  run("mnuMorphologie", 13, {okWith({500, 4, 7, 0})});
  run("mnuMorphologie", 15, {kCancel});
  run("mnuMorphologie", 11, {kAsShown});
  ASSERT_EQ(g_squeezes.size(), 3u);
  expectCall(g_squeezes[1], {"Norm2DHMLin", "UN0", {500, 4, 7, 0}});
  expectCall(g_squeezes[2], {"Norm2DHMKon", "UN0", {500, 4, 7, 0}});
  EXPECT_EQ(HFModelMenu.radius, 500);
  // Three commands, three redraws of store 0; the cancel redrew nothing.
  EXPECT_EQ(hfs.shownStores.size(), 3u);
}

// The levels of store 0 after each morphometry item, whatever the command did.
TEST_F(ColourModelMenuTest, MorphometryItemsSetLevelsAndRedraw) {
  // black and white are the expected levels as fixCur reads them; appended is the expected end of
  // the status text.
  struct Case {
    int index;
    std::vector<Answer> answers;
    double black, white;
    const char* appended;  // "" when the print-colour norm's text is expected
  };
  // Items 101, 103, 121, 123 and 125 set black 255 and white 0 and report the print-colour norm.
  // Items 105 and 107 set 0 and 360. Item 109 sets black to its second dialog value (256 by
  // default) and white to 0, and prints that value with the comma separator.
  const Case cases[] = {
      {101, {}, 255, 0, ""},
      {103, {}, 255, 0, ""},
      {121, {}, 255, 0, ""},
      {123, {}, 255, 0, ""},
      {125, {}, 255, 0, ""},
      {105, {}, 0, 360, " Winkelgrauwerte (0 ... 360) gesetzt."},
      {107, {}, 0, 360, " Winkelgrauwerte (0 ... 360) gesetzt."},
      {109, {kAsShown}, 256, 0, " Winkelgrauwerte (0 ... 256) gesetzt."},
      {109, {okWith({1, 90.5, 0, 0})}, 90.5, 0, " Winkelgrauwerte (0 ... 90,5) gesetzt."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    HFModelMenu = HFModelMenuMemory{};
    // Levels are preset to 7 and 9, stored times 10000, so an item that set no level would fail.
    // The status text is preset so that the appended part can be found at its end.
    RMHeader[0].RadBLev = 7 * 10000;
    RMHeader[0].RadWLev = 9 * 10000;
    hfs.text2.setText("Fertig.");
    hfs.shownStores.clear();
    hfs.imageInfoStores.clear();
    run("mnuMorphologie", c.index, c.answers);
    EXPECT_DOUBLE_EQ(fixCur(RMHeader[0].RadBLev), c.black);
    EXPECT_DOUBLE_EQ(fixCur(RMHeader[0].RadWLev), c.white);
    const std::string t = hfs.text2.text();
    if (*c.appended) {
      EXPECT_EQ(t.substr(t.size() - std::string(c.appended).size()), c.appended);
    } else {
      EXPECT_NE(t.find("Druckfarb-Grauwerte eingestellt."), std::string::npos) << t;
    }
    // Each item redraws store 0 once, and the last image-info refresh is also for store 0.
    ASSERT_EQ(hfs.shownStores.size(), 1u);
    EXPECT_EQ(hfs.shownStores[0].first, 0);
    ASSERT_FALSE(hfs.imageInfoStores.empty());
    EXPECT_EQ(hfs.imageInfoStores.back(), 0);
  }
  // A cancelled slope-and-aspect dialog keeps the values and changes no level.
  HFModelMenu = HFModelMenuMemory{};
  RMHeader[0].RadBLev = 7 * 10000;
  hfs.shownStores.clear();
  // An OK stores the full angle 100 and redraws once. The level is then set back to 7, and the
  // cancel must leave both the level and the stored angle and add no redraw.
  run("mnuMorphologie", 109, {okWith({3, 100, 0, 0})});
  RMHeader[0].RadBLev = 7 * 10000;
  run("mnuMorphologie", 109, {kCancel});
  EXPECT_EQ(HFModelMenu.fullAngle, 100);
  EXPECT_DOUBLE_EQ(fixCur(RMHeader[0].RadBLev), 7);
  EXPECT_EQ(hfs.shownStores.size(), 1u);
}
