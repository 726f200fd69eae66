// The toolbar: its row of buttons, what each Index does, the data-type
// questions and the tool buttons.
#include <QToolButton>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "HF_fixture.h"
#include "core/QMSQUEEZ.h"
#include "menus/HF_menus.h"
#include "platform/dialogs.h"
#include "tests/qt_print.h"
#include "ui/HF_toolbar.h"

namespace {

// A command's name, type and ten parameters: as the bound recorder received them, or as a table
// row expects them.
struct Recorded {
  std::string name, type;
  int32_t i1, i2, i3, i4;
  double r1, r2;
  std::string s1, s2;
};
// The command recorder is a lambda without captures, so it writes into these globals; the menu
// bodies write their names into g_bodies.
std::vector<Recorded> g_commands;
std::vector<std::string> g_bodies;

class Toolbar : public HFTest {
 protected:
  // After start(), each menu body is replaced by one that records its name. Bodies that take an
  // Index also record that Index, as in "QRLMenuExtras(10)". The originals are kept for TearDown.
  void SetUp() override {
    HFTest::SetUp();
    start();
    savedBodies_ = HFMenuBodies;
    for (HFMenuBodyEntry& e : HFMenuBodies) {
      const std::string name = e.name;
      if (e.takesIndex)
        e.indexed = [name](int16_t& Index) { g_bodies.push_back(name + "(" + std::to_string(Index) + ")"); };
      else
        e.plain = [name] { g_bodies.push_back(name); };
    }
    // Every key of the command table is bound to the recorder, so toolbar clicks record their
    // commands instead of running them.
    for (const CMDEntry& e : CMDTable)
      CMDBind(e.Key, [](CMDParams& p) {
        g_commands.push_back({p.CmdName, p.CmdType, p.IntPar1, p.IntPar2, p.IntPar3, p.IntPar4, p.RealPar1,
                              p.RealPar2, p.StrPar1, p.StrPar2});
      });
    // Clears whatever start() may have recorded, so only the test's own clicks count.
    g_commands.clear();
    g_bodies.clear();
    GLBPixelsChanged = GLBHeaderChanged = 0;
    GLBUndoValid = 0;
  }
  void TearDown() override {
    CMDUnbindAll();
    HFMenuBodies = savedBodies_;
    PLTToolIndex = 0;
    HFTest::TearDown();
  }
  // The original menu bodies, which TearDown writes back so later tests run the real ones.
  std::array<HFMenuBodyEntry, HFMenuBodyCount> savedBodies_;
};

// What each Index reaches: a menu handler with its Index, a procedure, or a
// command with all ten parameters.
struct Expected {
  int index;
  HFToolbarAction::Kind kind;
  void (*handler)(int16_t) = nullptr;
  int16_t handlerIndex = 0;
  void (*plain)() = nullptr;
  Recorded command{};
};

TEST(ToolbarTable, EveryIndexReachesItsHandlerOrCommand) {
  using A = HFToolbarAction;
  // The density range given to HFToolbarActionOf. Items 12 and 13 carry a quarter of it: -255 / 4
  // = -63.75.
  const double d = -255;
  const std::vector<Expected> table = {
      {1, A::Handler, mnuDatei_Click, 1},
      {2, A::Handler, mnuDatei_Click, 2},
      {3, A::Handler, mnuDatei_Click, 3},
      {4, A::Handler, mnuBildverwaltung_Click, 11},
      {5, A::Handler, mnuBildverwaltung_Click, 81},
      {6, A::Handler, mnuBildverwaltung_Click, 83},
      {7, A::Plain, nullptr, 0, mnuRadioSection_Click},
      {9, A::Handler, mnuBildverwaltung_Click, 89},
      {10, A::Command, nullptr, 0, nullptr, {"ConOperator", "UNI", 0, 0, 0, 0, 0.5, 0, "MUL", ""}},
      {11, A::Command, nullptr, 0, nullptr, {"ConOperator", "UNI", 0, 0, 0, 0, 2, 0, "MUL", ""}},
      {12, A::Command, nullptr, 0, nullptr, {"ConOperator", "UNI", 0, 0, 0, 0, -63.75, 0, "+", ""}},
      {13, A::Command, nullptr, 0, nullptr, {"ConOperator", "UNI", 0, 0, 0, 0, -63.75, 0, "-", ""}},
      {14, A::Plain, nullptr, 0, HFShadingOblique},
      {15, A::Plain, nullptr, 0, HFShadingSlope},
      {16, A::Plain, nullptr, 0, HFShadingCombination},
      {20, A::AskedCommand, nullptr, 0, nullptr, {"SetDatatype", "UNI", 0, 0, 0, 0, 0, 0, "BYT", ""}},
      {22, A::AskedCommand, nullptr, 0, nullptr, {"SetDatatype", "UNI", 0, 0, 0, 0, 0, 0, "SHO", ""}},
      {26, A::Command, nullptr, 0, nullptr, {"SetDatatype", "UNI", 0, 0, 0, 0, 0, 0, "FIX", ""}},
      {27, A::Command, nullptr, 0, nullptr, {"SetDatatype", "UNI", 0, 0, 0, 0, 0, 0, "SIN", ""}},
      {30, A::Tool},
      {31, A::Tool},
      {32, A::Tool},
      {41, A::Command, nullptr, 0, nullptr, {"SetOptGeoTarMod", "NIL", 1, 0, 0, 0, 0, 0, "", ""}},
      {42, A::Command, nullptr, 0, nullptr, {"SetOptGeoTarMod", "NIL", 2, 0, 0, 0, 0, 0, "", ""}},
      {43, A::Command, nullptr, 0, nullptr, {"SetOptGeoTarMod", "NIL", 3, 0, 0, 0, 0, 0, "", ""}},
      {47, A::Handler, mnuBildverwaltung_Click, 41},
      {48, A::Handler, mnuBildverwaltung_Click, 43},
      {51, A::Handler, mnuExtras_Click, 10},
      {91, A::Handler, mnuSchwarzWeissPegel_Click, 1},
      {92, A::Handler, mnuSchwarzWeissPegel_Click, 2},
      {93, A::Handler, mnuSchwarzWeissPegel_Click, 3},
      {94, A::Handler, mnuSchwarzWeissPegel_Click, 4},
      {96, A::Plain, nullptr, 0, mnuPasspunktdialog_Click},
      {98, A::Handler, mnuVektorplot_Click, 10},
  };
  std::map<int, const Expected*> byIndex;
  for (const Expected& e : table) byIndex[e.index] = &e;
  // -1..100 also covers indices with no button, such as 8, 21 and 99, which must give Nothing.
  for (int i = -1; i <= 100; ++i) {
    SCOPED_TRACE(i);
    const HFToolbarAction a = HFToolbarActionOf(i, d);
    const auto it = byIndex.find(i);
    if (it == byIndex.end()) {
      EXPECT_EQ(a.kind, A::Nothing);  // 21 and every unlisted Index
      continue;
    }
    const Expected& e = *it->second;
    ASSERT_EQ(a.kind, e.kind);
    EXPECT_EQ(a.handler, e.handler);
    if (e.handler) { EXPECT_EQ(a.index, e.handlerIndex); }
    EXPECT_EQ(a.plain, e.plain);
    if (e.kind == A::Command || e.kind == A::AskedCommand) {
      const Recorded& c = e.command;
      EXPECT_EQ(a.name, c.name);
      EXPECT_EQ(a.type, c.type);
      EXPECT_EQ((std::array<int32_t, 4>{a.i1, a.i2, a.i3, a.i4}), (std::array<int32_t, 4>{c.i1, c.i2, c.i3, c.i4}));
      EXPECT_DOUBLE_EQ(a.r1, c.r1);
      EXPECT_DOUBLE_EQ(a.r2, c.r2);
      EXPECT_EQ(a.s1, c.s1);
      EXPECT_EQ(a.s2, c.s2);
    }
  }
  // The three tool buttons select tool numbers 0, 1 and 99.
  EXPECT_EQ(HFToolbarActionOf(30, d).tool, 0);
  EXPECT_EQ(HFToolbarActionOf(31, d).tool, 1);
  EXPECT_EQ(HFToolbarActionOf(32, d).tool, 99);
}

TEST(ToolbarTable, DensityRangeIsExactOnTheFixedPointFields) {
  FIXHeader h;
  // The levels are fixed point with four decimals. The range is white minus black: 0 - 255 = -255.
  h.RadBLev = 2550000;  // 255
  h.RadWLev = 0;
  EXPECT_DOUBLE_EQ(HFDensityRange(h), -255);
  h.RadBLev = 1;  // 0.0001
  // 10000000000001 - 1 = 10000000000000, exactly 1000000000.0. The subtraction happens on the
  // integers before the conversion.
  h.RadWLev = 10000000000001;  // 1000000000.0001: the doubles alone would lose the last digit
  EXPECT_DOUBLE_EQ(HFDensityRange(h), 1000000000.0);
  // Extreme levels: no overflow, a finite difference.
  h.RadBLev = INT64_MIN;
  h.RadWLev = INT64_MAX;
  EXPECT_DOUBLE_EQ(HFDensityRange(h), fixCur(INT64_MAX) - fixCur(INT64_MIN));
}

TEST_F(Toolbar, RowOfButtonsWithTipsAndGaps) {
  // Left-to-right order of the buttons. Each one starts where the previous one ends, except the
  // five in gapBefore, which start after a gap.
  const int order[] = {1,  2,  3,  4,  5,  6,  7,  9,  32, 30, 31, 10, 11, 12, 13, 14, 15, 16,
                       96, 98, 91, 93, 92, 94, 20, 21, 22, 26, 27, 47, 48, 51, 41, 42, 43};
  const std::set<int> gapBefore = {5, 32, 10, 14, 96};
  ASSERT_EQ(HFToolbarButtons().size(), 35u);
  int lastRight = -1000;
  int n = 0;
  for (int index : order) {
    SCOPED_TRACE(index);
    QToolButton* b = w->TSchaltflächenleiste[static_cast<size_t>(index)];
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->objectName().toStdString(), "TSchaltflächenleiste");
    EXPECT_EQ(b->property("Index").toInt(), index);
    EXPECT_EQ(b->y(), 0);
    // Every button is 21 x 21 pixels with a 16 x 16 icon.
    EXPECT_EQ(b->size(), QSize(21, 21));  // 312 twips
    EXPECT_EQ(b->iconSize(), QSize(16, 16));
    if (n > 0) {
      if (gapBefore.count(index)) EXPECT_GT(b->x(), lastRight);
      else EXPECT_EQ(b->x(), lastRight);
    }
    lastRight = b->x() + b->width();
    ++n;
  }
  int count = 0;
  // Exactly 35 entries of the array are filled; the other indices have no button.
  for (QToolButton* b : w->TSchaltflächenleiste) count += b != nullptr;
  EXPECT_EQ(count, 35);
  auto tip = [&](int i) { return w->TSchaltflächenleiste[static_cast<size_t>(i)]->toolTip().toStdString(); };
  EXPECT_EQ(tip(26), "Dateidatentyp Fixpoint  vormerken");
  EXPECT_EQ(tip(31), "Zeigerwerkzeug ");
  EXPECT_EQ(tip(41), "Option „Zielgeometrie automatisch“ einstellen");
  EXPECT_EQ(tip(42), "Option „Zielgeometrie aus Sekundäroperand“ einstellen");
  EXPECT_EQ(tip(43), "Option „Zielgeometrie aus Datei“ einstellen");
  EXPECT_EQ(tip(12), "Helligkeit plus 1/4 Schwärzungsumfang");
  EXPECT_EQ(tip(92), "Lichtintensitätsnorm einstellen");
}

TEST_F(Toolbar, ClicksReachBodiesAndCommands) {
  // A new image's norm: black 255, white 0, so d = -255.
  RMHeader[0].RadBLev = 2550000;
  RMHeader[0].RadWLev = 0;
  // Item 7 reaches a body without an Index; the other items reach bodies with the Index from the
  // table.
  for (int i : {4, 5, 6, 7, 9, 47, 48, 51, 91, 92, 93, 94, 98}) w->TSchaltflächenleiste_Click(i);
  EXPECT_EQ(g_bodies, (std::vector<std::string>{
                          "QRLMenuImageManagement(11)", "QRLMenuImageManagement(81)", "QRLMenuImageManagement(83)",
                          "QRLMenuRadiometricHeader", "QRLMenuImageManagement(89)", "QRLMenuImageManagement(41)",
                          "QRLMenuImageManagement(43)", "QRLMenuExtras(10)", "QRLMenuColourNorm(1)",
                          "QRLMenuColourNorm(2)", "QRLMenuColourNorm(3)", "QRLMenuColourNorm(4)",
                          "QRLMenuVectorPlot(10)"}));
  for (int i : {12, 13, 41}) w->TSchaltflächenleiste_Click(i);
  ASSERT_EQ(g_commands.size(), 3u);
  EXPECT_EQ(g_commands[0].name, "ConOperator");
  EXPECT_EQ(g_commands[0].type, "UNI");
  EXPECT_DOUBLE_EQ(g_commands[0].r1, -63.75);
  EXPECT_EQ(g_commands[0].s1, "+");
  EXPECT_DOUBLE_EQ(g_commands[1].r1, -63.75);
  EXPECT_EQ(g_commands[1].s1, "-");
  EXPECT_EQ(g_commands[2].name, "SetOptGeoTarMod");
  EXPECT_EQ(g_commands[2].i1, 1);

  // 1, 21 and an unlisted Index do nothing; 96 opens the control-point window.
  g_commands.clear();
  g_bodies.clear();
  w->Text2().setText("vorher");
  // None of these clicks records a body or a command, and none writes a status text.
  for (int i : {1, 21, 8, 99}) w->TSchaltflächenleiste_Click(i);
  EXPECT_TRUE(g_commands.empty());
  EXPECT_TRUE(g_bodies.empty());
  EXPECT_EQ(w->Text2().text(), "vorher");
  w->TSchaltflächenleiste_Click(96);
  EXPECT_EQ(g_bodies, std::vector<std::string>{"GeoPasspointDialogInit"});
}

TEST_F(Toolbar, DataTypeQuestionsOnlyJaIssuesTheCommand) {
  struct Case {
    int index;
    int answer;
    const char* code;  // nullptr: no command
  };
  const Case cases[] = {
      {20, platform::kIdNo, nullptr}, {20, platform::kIdCancel, nullptr}, {20, platform::kIdYes, "BYT"},
      {22, platform::kIdNo, nullptr}, {22, platform::kIdCancel, nullptr}, {22, platform::kIdYes, "SHO"},
  };
  for (const Case& c : cases) {
    // The trace combines the index and the answer in one number, for example 20 * 100 + answer.
    SCOPED_TRACE(c.index * 100 + c.answer);
    g_commands.clear();
    GLBUndoValid = 0;
    h->clearRecords();
    // The next box titled "Sicherheitsabfrage" gets the case's answer.
    h->answerBox("Sicherheitsabfrage", c.answer);
    w->TSchaltflächenleiste_Click(c.index);
    ASSERT_EQ(h->boxes().size(), 1u);
    const platform::headless::BoxRecord& b = h->boxes()[0];
    EXPECT_EQ(b.title, "Sicherheitsabfrage");
    EXPECT_EQ(b.buttons, platform::kMbYesNoCancel);
    // The question offers yes, no and cancel, with button 1 as its default.
    EXPECT_EQ(b.defaultButton, 1);
    EXPECT_EQ(b.prompt, c.index == 20 ? "Das Einstellen von Byte wird die Grauwerte auf natürliche Zahlen 0 ... 255 "
                                        "beschneiden. Ist das so recht?"
                                      : "Das Einstellen von Short wird die Grauwerte auf ganze Zahlen -32768 ... "
                                        "32767 beschneiden. Ist das so recht?");
    if (!c.code) {
      EXPECT_TRUE(g_commands.empty());
      // No and cancel issue no command and make no undo copy.
      EXPECT_EQ(GLBUndoValid, 0);  // no undo copy either
    } else {
      ASSERT_EQ(g_commands.size(), 1u);
      EXPECT_EQ(g_commands[0].name, "SetDatatype");
      EXPECT_EQ(g_commands[0].s1, c.code);
    }
  }
  // 26 and 27 ask nothing.
  h->clearRecords();
  g_commands.clear();
  w->TSchaltflächenleiste_Click(26);
  w->TSchaltflächenleiste_Click(27);
  EXPECT_TRUE(h->boxes().empty());
  ASSERT_EQ(g_commands.size(), 2u);
  EXPECT_EQ(g_commands[0].s1, "FIX");
  EXPECT_EQ(g_commands[1].s1, "SIN");
}

TEST_F(Toolbar, ToolButtonsSwitchPicturesAndName) {
  w->TSchaltflächenleiste_Click(30);
  EXPECT_EQ(PLTToolIndex, 0);
  // Clicking 30 shows 30 as pressed and 31 as free, and selects tool 0.
  EXPECT_EQ(w->TSchaltflächenleisteSlot(30), HF::ToolbarPressed);
  EXPECT_EQ(w->TSchaltflächenleisteSlot(31), HF::ToolbarFree);
  EXPECT_EQ(w->Text2().text(), "Anzeigewerkzeug ausgewählt");
  w->TSchaltflächenleiste_Click(31);
  EXPECT_EQ(PLTToolIndex, 1);
  EXPECT_EQ(w->TSchaltflächenleisteSlot(30), HF::ToolbarFree);
  EXPECT_EQ(w->TSchaltflächenleisteSlot(31), HF::ToolbarPressed);
  EXPECT_EQ(w->Text2().text(), "Zeiger ausgewählt");
  w->TSchaltflächenleiste_Click(30);
  // The null tool 32 leaves both buttons 30 and 31 free.
  w->TSchaltflächenleiste_Click(32);
  EXPECT_EQ(PLTToolIndex, 99);
  EXPECT_EQ(w->TSchaltflächenleisteSlot(30), HF::ToolbarFree);
  EXPECT_EQ(w->TSchaltflächenleisteSlot(31), HF::ToolbarFree);
  EXPECT_EQ(w->Text2().text(), "Nullwerkzeug ausgewählt");
}

TEST_F(Toolbar, ImageInformationShowsTheToolChosenElsewhere) {
  const struct {
    int32_t tool;
    HF::ToolbarSlot s30, s31;
  } cases[] = {{0, HF::ToolbarPressed, HF::ToolbarFree},
               {1, HF::ToolbarFree, HF::ToolbarPressed},
               {99, HF::ToolbarFree, HF::ToolbarFree},
               {7, HF::ToolbarFree, HF::ToolbarFree}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tool);
    PLTToolIndex = c.tool;
    int32_t store = 0;
    // Showing the image information sets buttons 30 and 31 from PLTToolIndex. A tool number other
    // than 0 or 1, such as 7 or 99, leaves both free.
    w->PICShoImageInfo(store);
    EXPECT_EQ(w->TSchaltflächenleisteSlot(30), c.s30);
    EXPECT_EQ(w->TSchaltflächenleisteSlot(31), c.s31);
  }
}

}  // namespace
