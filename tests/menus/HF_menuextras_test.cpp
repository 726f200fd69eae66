// The Extras menu bodies: per body a table of Index -> command (type,
// integers, reals, strings, extras) under scripted file dialogs, parameter
// dialogs and input boxes, the values kept between calls, the cancel texts
// and the windows and hooks reached.
#include <cmath>
#include <functional>

#include "HF_menus_expect.h"
#include "core/QDINIQRL.h"
#include "fixlib/FIXLIB.h"
#include "menus/HF_menuextras.h"
#include "plot/PLTLIB.h"
#include "plot/QPSUBSVG.h"
#include "plot/QPSUBVPA.h"

namespace {

// One expected dispatcher call, compared field by field by expectCmd. The defaults (zero integers
// and reals, empty type and strings) let a brace list name only its leading fields, so
// {"Georeset", "HD0"} expects all integers, reals and strings empty.
struct Cmd {
  // In a Row, a null name makes runTable require that the click records no call at all.
  const char* name = nullptr;  // nullptr: nothing is issued
  const char* type = "";
  std::array<int32_t, 4> i{};
  double r1 = 0, r2 = 0;
  const char* s1 = "";
  const char* s2 = "";
};

// Compares the name, type, four integers, two reals and two strings of a recorded call. The extra
// fields x1 and xs1 are not compared here, so the tests that care about them check them after this
// call.
void expectCmd(const SqueezeCall& c, const Cmd& e) {
  EXPECT_EQ(c.name, e.name);
  EXPECT_EQ(c.type, e.type);
  // Packing the four integers into one array makes a single mismatch print all four values side by
  // side.
  EXPECT_EQ((std::array<int32_t, 4>{c.i1, c.i2, c.i3, c.i4}), e.i);
  EXPECT_DOUBLE_EQ(c.r1, e.r1);
  EXPECT_DOUBLE_EQ(c.r2, e.r2);
  EXPECT_EQ(c.s1, e.s1);
  EXPECT_EQ(c.s2, e.s2);
}

// The dispatcher's key of a command: its first 16 characters, padded with "-".
std::string keyOf(const std::string& name) {
  // substr caps the key at 16 characters, so the padding count below is never negative. For
  // example, "RadNormieren" has 12 characters and becomes "RadNormieren----".
  std::string k = name.substr(0, 16);
  return k + std::string(16 - k.size(), '-');
}

// These flags are set only by the captureless hook lambdas in the tests. SetUp clears them, so
// each test starts with both false.
bool g_compiled = false;
bool g_fftHelp = false;

// Before each test the fixture installs the Extras menu and resets the kept per-body values, plot
// globals, hooks and error code. Store 0 is marked loaded for the whole test, and every other
// store is emptied afterwards.
class ExtrasTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    HFMenuExtrasInstall();
    // Clearing the kept values makes each test see the first offers. For example, Copy starts at
    // 0, 0 and the net dialog starts at 10, 10, 255, 1.
    HFExtrasMenu = {};
    // The tests read these plot globals back after a click, so they must start empty or zero.
    VPALine.clear();
    SVGFilePrefix.clear();
    SVGSkeletonColour.fill(0);
    SUBHelpCompileHTXFileHook = nullptr;
    SUBFftHelpHook = nullptr;
    g_compiled = g_fftHelp = false;
    // A bound command in one test can leave FIXErrCode non-zero, and that must not reach the next
    // test.
    FIXErrCode = 0;
    // The commands find the accumulator loaded.
    RMOccupied[0] = -1;
  }
  void TearDown() override {
    // Store 0 is only marked empty again; the loop below also shrinks the matrices that fill()
    // gave to stores 1 and up.
    RMOccupied[0] = 0;
    SUBHelpCompileHTXFileHook = nullptr;
    SUBFftHelpHook = nullptr;
    for (int k = 1; k < RMStoreCount; ++k) {
      RMOccupied[static_cast<size_t>(k)] = 0;
      RMMat[static_cast<size_t>(k)].shrink(0);
    }
    MenuTest::TearDown();
  }
  // Queues one parameter-dialog answer. runTable requires the queue to be empty after each click,
  // so every queued answer must be consumed by a dialog.
  void answer(const Answer& a) { hfs.paramDialogAnswers.push_back({a.cancel, a.values}); }
  // "o:<name>" an open dialog, "s:<name>" a save dialog, "x" a cancel.
  void file(const std::string& f) {
    // rfind(…, 0) == 0 is a prefix test for "o:". Any other text is taken as a save answer with
    // its first two characters dropped.
    if (f == "x") h->cancelDialog();
    else if (f.rfind("o:", 0) == 0) h->answerOpen(f.substr(2));
    else h->answerSave(f.substr(2));
  }
  // status() is what the status line shows now. offered() gives the values the last parameter
  // dialog displayed, which the tests use to see what a body kept from an earlier call.
  std::string status() const { return hfs.text2.text(); }
  const HFParamDialog& lastDialog() const { return hfs.paramDialogs.back().first; }
  std::array<double, 4> offered() const { return lastDialog().value; }

  // One click: files and dialog answers scripted, at most one command expected.
  struct Row {
    // Handlers take the item Index. Parameterless handlers are wrapped in a lambda that ignores
    // it, as the Fix-Parser row does.
    std::function<void(int16_t)> handler;
    int16_t index;
    std::vector<std::string> files;
    std::vector<Answer> answers;
    Cmd call;
    const char* statusAfter = nullptr;  // nullptr: not looked at
  };
  // For each row: clear recorded calls, set the status to a sentinel, queue file answers and
  // dialog answers, reset the document, then click. It checks that all answers were used, checks
  // the optional status text, and checks for either no call or exactly one matching call.
  void runTable(const std::vector<Row>& rows) {
    for (size_t k = 0; k < rows.size(); ++k) {
      const Row& r = rows[k];
      // Failures are labelled with both the row position and the Index, because the same Index can
      // appear in several rows.
      SCOPED_TRACE("row " + std::to_string(k) + ", Index " + std::to_string(r.index));
      g_squeezes.clear();
      // "vorher" is a sentinel: a row that expects it proves the click left the status line
      // untouched.
      hfs.text2.setText("vorher");
      for (const std::string& f : r.files) file(f);
      for (const Answer& a : r.answers) answer(a);
      resetDocument();
      r.handler(r.index);
      // Fails when a row scripted more parameter answers than the body asked for.
      EXPECT_TRUE(hfs.paramDialogAnswers.empty());
      if (r.statusAfter) { EXPECT_EQ(status(), r.statusAfter); }
      if (r.call.name == nullptr) {
        // googletest evaluates the streamed message only on failure, so front() is reached only
        // when the vector is non-empty.
        EXPECT_TRUE(g_squeezes.empty()) << g_squeezes.front().name;
        continue;
      }
      // An ASSERT here returns from runTable, so the remaining rows are skipped after a wrong call
      // count.
      ASSERT_EQ(g_squeezes.size(), 1u);
      expectCmd(g_squeezes[0], r.call);
    }
  }
  // Store k holds an X x Y one-band image of value v.
  static void fill(int k, int32_t X, int32_t Y, float v) {
    // Marks the store occupied with -1, the same marking SetUp uses for store 0, so the menu code
    // sees it as loaded.
    const size_t s = static_cast<size_t>(k);
    uint8_t one = 1;
    FIXHdrInit(RMHeader[s], X, Y, one, 1, "FIXPOINT");
    RMMat[s].redimImage(X, Y, 1, v);
    RMOccupied[s] = -1;
  }
};

// ---- Extras ------------------------------------------------------------------------------------------
TEST_F(ExtrasTest, ExtrasItemsIssueTheirCommandsAndOpenTheirWindows) {
  // Indices 77 and 78 issue the same command and differ only in the first integer (0 or 1). Index
  // 11 issues nothing.
  runTable({
      {mnuExtras_Click, 77, {}, {}, {"Bytes tauschen", "UNI", {0, 0, 0, 0}}},
      {mnuExtras_Click, 78, {}, {}, {"Bytes tauschen", "UNI", {1, 0, 0, 0}}},
      {mnuExtras_Click, 80, {}, {}, {"Zeichenwerkzeuge", "UNI"}},
      {mnuExtras_Click, 11, {}, {}, {}},
  });
  // None of the table's items opened a window body.
  EXPECT_TRUE(g_bodies.empty());

  // Both commands, in this order.
  g_squeezes.clear();
  // Index 25 issues two commands, normalisation first and Georeset second.
  mnuExtras_Click(25);
  ASSERT_EQ(g_squeezes.size(), 2u);
  expectCmd(g_squeezes[0], {"RadNormieren", "UNI", {1, 0, 0, 0}});
  expectCmd(g_squeezes[1], {"Georeset", "HD0"});

  mnuExtras_Click(10);
  mnuExtras_Click(85);
  // Indices 10 and 85 open bodies, recorded in click order and without an item index.
  EXPECT_EQ(g_bodies, (std::vector<BodyCall>{{"QFDIARMN", HFMenuNoIndex}, {"QFRTADEB", HFMenuNoIndex}}));
}

TEST_F(ExtrasTest, GeoresetFollowsAFailedNormalisation) {
  // Binding under keyOf replaces the default recording, so the bound lambda records its own call
  // and then sets a non-zero error code. Georeset must still follow.
  CMDBind(keyOf("RadNormieren"), [](CMDParams&) {
    g_squeezes.push_back({"RadNormieren", "UNI"});
    FIXErrCode = 86;
  });
  mnuExtras_Click(25);
  ASSERT_EQ(g_squeezes.size(), 2u);
  EXPECT_EQ(g_squeezes[1].name, "Georeset");
}

// The first answer names equal registers, so the dialog is shown a second time. The second answer
// copies store 3 into store 5.
TEST_F(ExtrasTest, CopyStartsAtZeroAndReopensOnEqualRegisters) {
  fill(3, 4, 2, 3.f);
  ok({0, 0, 0, 0});  // equal: shown again
  ok({3, 5, 0, 0});
  mnuExtras_Click(18);
  ASSERT_EQ(hfs.paramDialogs.size(), 2u);
  for (const auto& d : hfs.paramDialogs) {
    EXPECT_EQ(d.first.caption, "Bildregister kopieren");
    EXPECT_EQ(d.first.text, "");
    EXPECT_EQ(d.first.label, (std::array<std::string, 4>{"Register A", "Register B", "", ""}));
    EXPECT_EQ(d.first.max, (std::array<double, 4>{31, 31, 0, 0}));
    // Both shows offer 0, 0: the equal pair from the first answer is not kept between shows or
    // calls.
    EXPECT_EQ(d.first.value, (std::array<double, 4>{0, 0, 0, 0}));
    EXPECT_FALSE(d.second);
  }
  EXPECT_EQ(RMOccupied[5], -1);
  // Store 5 is now occupied and carries store 3's value 3 at pixel (1, 1, 1).
  EXPECT_FLOAT_EQ(RMMat[5].at(1, 1, 1), 3.f);
  // The copy happens in the menu itself: no dispatcher command is issued and GLBPixelsChanged
  // stays 0.
  EXPECT_TRUE(g_squeezes.empty());
  EXPECT_EQ(GLBPixelsChanged, 0);
}

TEST_F(ExtrasTest, SwapKeepsItsPairAndCopyDoesNot) {
  fill(2, 4, 2, 2.f);
  fill(7, 4, 2, 7.f);
  ok({2, 7, 0, 0});
  mnuExtras_Click(20);
  EXPECT_EQ(lastDialog().caption, "Bildregister tauschen");
  // After the swap, stores 2 and 7 have exchanged their values 2 and 7.
  EXPECT_FLOAT_EQ(RMMat[2].at(1, 1, 1), 7.f);
  EXPECT_FLOAT_EQ(RMMat[7].at(1, 1, 1), 2.f);

  cancel();
  mnuExtras_Click(20);
  // The swap offers the pair it was last given. The Copy dialog, opened next, still offers zeros.
  EXPECT_EQ(offered(), (std::array<double, 4>{2, 7, 0, 0}));
  EXPECT_FLOAT_EQ(RMMat[2].at(1, 1, 1), 7.f);  // a cancel does nothing
  cancel();
  mnuExtras_Click(18);
  EXPECT_EQ(offered(), (std::array<double, 4>{0, 0, 0, 0}));

  // Equal registers: the swap dialog returns with the kept, equal pair.
  ok({4, 4, 0, 0});
  cancel();
  mnuExtras_Click(20);
  EXPECT_EQ(offered(), (std::array<double, 4>{4, 4, 0, 0}));
  // Count of dialogs: one for the swap, one cancelled swap, one cancelled copy, then the 4, 4 swap
  // shown twice (equal, then cancelled), which makes 5.
  EXPECT_EQ(hfs.paramDialogs.size(), 5u);
  EXPECT_TRUE(g_squeezes.empty());
}

TEST_F(ExtrasTest, Extras2CompilesHelpOnlyAt190) {
  // With no compile hook set, Index 190 writes the not-available text for that body and index.
  mnuExtras2_Click(190);
  EXPECT_EQ(status(), HFMenuNotAvailableText(HFMenuBody::QRLMenuExtras2, 190));
  SUBHelpCompileHTXFileHook = [] { g_compiled = true; };
  // Index 110 must not reach the hook; only 190 calls it.
  mnuExtras2_Click(110);
  EXPECT_FALSE(g_compiled);
  mnuExtras2_Click(190);
  EXPECT_TRUE(g_compiled);
}

// ---- net and alpha ------------------------------------------------------------------------------------
TEST_F(ExtrasTest, SimpleNetOffersKeepsAndRounds) {
  // Each case gives the entered values, the expected command (distances as reals, rounded width as
  // the first integer), the grey value expected in x1, and the next offer.
  struct Case {
    std::array<double, 4> entered;
    Cmd call;
    double grey;
    std::array<double, 4> nextOffer;
  };
  // Widths round halves to the even neighbour: 2.5 gives 2 and 3.5 gives 4. In the second case the
  // zero X distance and the zero grey are re-offered as 10 and 255, while the zero Y distance in
  // the third case is kept.
  const Case cases[] = {
      {{20, 30, 100, 2.5}, {"Netz plotten", "UNI", {2, 0, 0, 0}, 20, 30}, 100, {20, 30, 100, 2}},
      {{0, 5, 0, 3.5}, {"Netz plotten", "UNI", {4, 0, 0, 0}, 0, 5}, 0, {10, 5, 255, 4}},
      {{20, 0, -7, 1}, {"Netz plotten", "UNI", {1, 0, 0, 0}, 20, 0}, -7, {20, 0, -7, 1}},
  };
  // A cancel issues nothing, and the first show displays the defaults and the ranges below, with
  // grey from -255 to 255.
  cancel();
  mnuNet_Click(10);
  EXPECT_TRUE(g_squeezes.empty());
  const ShownDialog first{"Netz direkt plotten",
                          "",
                          true,
                          {"Netzlinienabstand X", "Netzlinienabstand Y", "Netzliniengrauwert", "Netzlinienstärke"},
                          {0, 0, -255, 1},
                          {1000000, 1000000, 255, 5},
                          {10, 10, 255, 1}};
  expectShown(hfs.paramDialogs.back(), first);
  for (const Case& c : cases) {
    g_squeezes.clear();
    ok(c.entered);
    mnuNet_Click(10);
    ASSERT_EQ(g_squeezes.size(), 1u);
    expectCmd(g_squeezes[0], c.call);
    EXPECT_DOUBLE_EQ(g_squeezes[0].x1, c.grey);
    cancel();
    mnuNet_Click(10);
    EXPECT_EQ(offered(), c.nextOffer);
  }
}

TEST_F(ExtrasTest, NetGenerationIssuesAlsoAfterACancel) {
  // Net generation issues its command with the chosen file. After a cancelled file dialog it still
  // issues, with an empty path.
  h->answerOpen("/tmp/netz.net");
  mnuNet_Click(20);
  h->cancelDialog();
  mnuNet_Click(20);
  ASSERT_EQ(g_squeezes.size(), 2u);
  expectCmd(g_squeezes[0], {"Netzgenerierung", "UNI", {}, 0, 0, "/tmp/netz.net"});
  expectCmd(g_squeezes[1], {"Netzgenerierung", "UNI"});
  EXPECT_EQ(h->dialogs()[0].request.title, "Netzparameter-Matrixdatei mit den Parametern des Netzes");
  // Only the leading filter entries are checked; the rest of the filter string may differ.
  EXPECT_EQ(h->dialogs()[0].request.filter.rfind("Netzparameterdateien|*.net|Matrizendateien|*.mat", 0), 0u);
}

TEST_F(ExtrasTest, HelpAndInformationBoxes) {
  h->answerBox("", platform::kIdOK, 2);
  mnuNet_Click(30);
  mnuAlpha_Click(998);
  ASSERT_EQ(h->boxes().size(), 2u);
  const auto& net = h->boxes()[0];
  EXPECT_EQ(net.title, "Netzgenerierung per VPA: Hilfe");
  EXPECT_EQ(net.buttons, platform::kMbOK);
  size_t lines = 0;
  // Counts CRLF pairs in the help text. There must be 27, and the text must end in one.
  for (size_t p = 0; (p = net.prompt.find("\r\n", p)) != std::string::npos; p += 2) ++lines;
  EXPECT_EQ(lines, 27u);
  EXPECT_EQ(net.prompt.substr(net.prompt.size() - 2), "\r\n");
  EXPECT_EQ(net.prompt.rfind("Die Funktion erlaubt das fortgeschrittene Zeichnen von Netzlinien.\r\n\r\n", 0), 0u);
  EXPECT_NE(net.prompt.find("\r\n 09 Hauptpunkt-Urkoordinate X, Y, 0, 0 (z. B. Gauß-Krüger)\r\n"), std::string::npos);
  const auto& alpha = h->boxes()[1];
  EXPECT_EQ(alpha.title, "Alphaseparation: Kurzinfo");
  EXPECT_NE(alpha.prompt.find("Vollfarbe × Alphakanal kann das Ursprungsbild wiederhergestellt (validiert) werden. "
                              "\r\n\r\nDie Alphaseparation ermöglicht"),
            std::string::npos);
  EXPECT_TRUE(g_squeezes.empty());

  // Indices 110 and 112 issue commands; alpha 111 and net 40 issue nothing.
  runTable({
      {mnuAlpha_Click, 110, {}, {}, {"Alphaseparation", "UNI"}},
      {mnuAlpha_Click, 112, {}, {}, {"Alphavalidierung", "UNI"}},
      {mnuAlpha_Click, 111, {}, {}, {}},
      {mnuNet_Click, 40, {}, {}, {}},
  });
}

// ---- giant images --------------------------------------------------------------------------------------
TEST_F(ExtrasTest, GiantImageItems) {
  // Prefixed file answers in the file() notation: "o:" answers an open dialog, "s:" a save dialog.
  const char* a = "o:/tmp/a.fix";
  const char* b = "s:/tmp/b.fix";
  // Row 67 passes the entered 5, 6, 7, 8 as 7, 8, 5, 6, so the two pairs are swapped. Rows 31, 41
  // and 53 accept the first offers, which shows those offers through the integers issued.
  runTable({
      {mnuRiesenbild_Click, 17, {}, {}, {"BMP zu Riesenbild", "NIL"}},
      {mnuRiesenbild_Click, 18, {}, {}, {"BMP zu Riese/DFN", "NIL"}},
      {mnuRiesenbild_Click, 19, {}, {}, {"Riesenbild zu BMP", "NIL"}},
      {mnuRiesenbild_Click, 25, {}, {}, {"Tiff zu Riesenbild", "NIL"}},
      {mnuRiesenbild_Click, 26, {}, {}, {"Tiff zu Ries/DFN", "NIL"}},
      {mnuRiesenbild_Click, 27, {}, {}, {"Riesenbild zu Tiff", "NIL"}},
      {mnuRiesenbild_Click, 31, {a}, {kAsShown}, {"Riesenbild anzeigen", "NEW", {2, 1, 0, 0}, 0, 0, "/tmp/a.fix"}},
      {mnuRiesenbild_Click, 41, {a}, {kAsShown}, {"Riesenbild kacheln", "NIL", {4, 4, 0, 0}, 0, 0, "/tmp/a.fix"}},
      {mnuRiesenbild_Click, 43, {a}, {okWith({3, 2, 0, 0})},
       {"Riesenbild aufbauen", "NIL", {3, 2, 0, 0}, 0, 0, "/tmp/a.fix"}},
      {mnuRiesenbild_Click, 51, {a, b}, {okWith({5, 3, 0, 0})},
       {"Riesenbild verkleinern", "NIL", {5, 3, 0, 0}, 0, 0, "/tmp/a.fix", "/tmp/b.fix"}},
      {mnuRiesenbild_Click, 53, {a, b}, {kAsShown},
       {"Riesenbild vergrößern", "NIL", {2, 0, 0, 0}, 0, 0, "/tmp/a.fix", "/tmp/b.fix"}},
      {mnuRiesenbild_Click, 61, {a}, {}, {"Riesenbild bandseparieren", "NIL", {}, 0, 0, "/tmp/a.fix"}},
      {mnuRiesenbild_Click, 62, {a}, {}, {"Riesenbild bandkombinieren", "NIL", {}, 0, 0, "/tmp/a.fix"}},
      {mnuRiesenbild_Click, 67, {a, b}, {okWith({5, 6, 7, 8})},
       {"Riesenbildgröße ändern", "NIL", {7, 8, 5, 6}, 0, 0, "/tmp/a.fix", "/tmp/b.fix"}},
      {mnuRiesenbild_Click, 99, {}, {}, {}},
  });
  // The reduction factor entered at 51 is offered again by 31.
  cancel();
  // Index 31 offers the 5, 3 entered at 51, so these two items share their kept values.
  h->answerOpen("/tmp/a.fix");
  mnuRiesenbild_Click(31);
  EXPECT_EQ(offered(), (std::array<double, 4>{5, 3, 0, 0}));
}

TEST_F(ExtrasTest, GiantImageDialogsAsShown) {
  // The file is asked before the parameter dialog. The dialog allows a factor from 2 to 20 and a
  // filter from 0 to 3.
  h->answerOpen("/tmp/a.fix");
  cancel();
  mnuRiesenbild_Click(31);
  expectShown(hfs.paramDialogs.back(), {"Riesenbild verkleinert anzeigen",
                                        "",
                                        false,
                                        {"Verkleinerungsfaktor", "Filter (ohne/Gauß-3/Gauß-5/Meier-5)", "", ""},
                                        {2, 0, 0, 0},
                                        {20, 3, 0, 0},
                                        {2, 1, 0, 0}});
  ASSERT_EQ(h->dialogs().size(), 1u);
  EXPECT_EQ(h->dialogs()[0].request.title, "Riesenbild, das verkleinert angezeigt werden soll");
  EXPECT_EQ(h->dialogs()[0].request.filter.rfind("Fixbilder|*.fix", 0), 0u);
  EXPECT_FALSE(h->dialogs()[0].request.save);

  h->answerOpen("/tmp/a.fix");
  h->answerSave("/tmp/b.fix");
  cancel();
  mnuRiesenbild_Click(91);
  // The first offer for the type field is -1, below its minimum of 0. The conversion test further
  // down shows what this value turns into when accepted.
  expectShown(hfs.paramDialogs.back(),
              {"Konvertierungsparameter",
               "Es kann eine lineare Funktion, sowie ein Ziel-Datentyp angegeben werden. Datentyp:  0=Keine Änderung  "
               "1=Void  2=Binary  3=Nonary  4=Byte  5=Char  6=Short  7=Relief  8=Tetrabyte  9=Integer  10=Fixpoint  "
               "11=Single  12=Octabyte  13=Long  14=Currency  15=Double  16=Complex.",
               true,
               {"Grauwert 0 transformieren in ...", "Quellgrauwert Q", "Grauwert Q transformieren in ...",
                "Datentyp 0-16"},
               {-214748.3648, -214748.3648, -214748.3648, 0},
               {214748.3647, 214748.3647, 214748.3647, 16},
               {0, 255, 255, -1}});
  // This is the third file dialog of the test: one came from 31, and 91 used an open dialog and
  // then this save dialog.
  EXPECT_EQ(h->dialogs()[2].request.title, "Quell-Zielbilddatei für Konvertierung");
  EXPECT_TRUE(h->dialogs()[2].request.save);
  EXPECT_TRUE(g_squeezes.empty());
  EXPECT_EQ(status(), "");  // a cancelled parameter dialog is silent
}

TEST_F(ExtrasTest, GiantImageCancelTexts) {
  struct Case {
    int16_t index;
    std::vector<std::string> files;
    std::vector<Answer> answers;
    const char* text;
  };
  // A cancelled file dialog writes "<item> abgebrochen". A cancelled parameter dialog leaves the
  // status line alone at 31, 51 and 67, but at 43 it writes the text too.
  const Case cases[] = {
      {31, {"x"}, {}, "Riesenbild verkleinert anzeigen abgebrochen"},
      {41, {"x"}, {}, "Riesenbild kacheln abgebrochen"},
      {43, {"x"}, {}, "Kacheln zusammensetzen abgebrochen"},
      {43, {"o:/tmp/k.fix"}, {kCancel}, "Kacheln zusammensetzen abgebrochen"},
      {51, {"o:/tmp/a.fix", "x"}, {}, "Riesenbild verkleinern abgebrochen"},
      {53, {"x"}, {}, "Riesenbild vergrößern abgebrochen"},
      {61, {"x"}, {}, "Riesenbild bandseparieren abgebrochen"},
      {62, {"x"}, {}, "Einzelbänder bandkombinieren abgebrochen"},
      {67, {"o:/tmp/a.fix", "x"}, {}, "Riesenbildmatrixgröße ändern abgebrochen"},
      {91, {"x"}, {}, "Riesenbild konvertieren abgebrochen"},
      {91, {"o:/tmp/a.fix", "x"}, {}, "Riesenbild konvertieren abgebrochen"},
      {31, {"o:/tmp/a.fix"}, {kCancel}, "vorher"},
      {51, {"o:/tmp/a.fix", "s:/tmp/b.fix"}, {kCancel}, "vorher"},
      {67, {"o:/tmp/a.fix", "s:/tmp/b.fix"}, {kCancel}, "vorher"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    hfs.text2.setText("vorher");
    // Each case uses up exactly the files it queues, so no stale answer reaches the next case.
    for (const std::string& f : c.files) file(f);
    for (const Answer& a : c.answers) answer(a);
    mnuRiesenbild_Click(c.index);
    EXPECT_EQ(status(), c.text);
    EXPECT_TRUE(g_squeezes.empty());
  }
}

TEST_F(ExtrasTest, ObserveAndCompromiseShowTheirBoxesFirst) {
  // Both items show an information box answered OK before their file dialog. The save answer
  // containing spaces is passed on as one unchanged string.
  h->answerBox("Riesenbild observieren", platform::kIdOK);
  h->answerOpen("/tmp/a.fix");
  mnuRiesenbild_Click(81);
  h->answerBox("kompromittieren", platform::kIdOK);
  h->answerSave("/tmp/x 1.fix /tmp/x2.fix");
  mnuRiesenbild_Click(82);
  ASSERT_EQ(g_squeezes.size(), 2u);
  expectCmd(g_squeezes[0], {"Riesenbild observieren", "NEW", {}, 0, 0, "/tmp/a.fix"});
  expectCmd(g_squeezes[1], {"Riesenbild kompromittieren", "NIL", {}, 0, 0, "/tmp/x 1.fix /tmp/x2.fix"});
  ASSERT_EQ(h->boxes().size(), 2u);
  EXPECT_EQ(h->boxes()[0].prompt,
            "Die Steuerdaten einer Riesenbilddatei werden in ein Akkumulator-Leerbild übertragen.\r\n\r\nZeilen-, "
            "Spalten-, Bandzahl, Datentyp etc. werden aber konstant festgesetzt.");
  EXPECT_EQ(h->boxes()[1].title, "Riesenbild(er) kompromittieren");
  EXPECT_EQ(h->dialogs()[1].request.title, "Ziel-Riesenbild(er)");

  // Box confirmed, file dialog cancelled: only the cancel text is written and no third call is
  // recorded.
  h->answerBox("kompromittieren", platform::kIdOK);
  h->cancelDialog();
  mnuRiesenbild_Click(82);
  EXPECT_EQ(status(), "Riesenbild kompromittieren abgebrochen");
  EXPECT_EQ(g_squeezes.size(), 2u);
}

// The fourth entry is rounded with halves to even (2.5 gives 2, 3.5 gives 4). The rounded number
// becomes the first integer, and its key goes into xs1; type 0 gives an empty key.
TEST_F(ExtrasTest, ConversionTypeKeyAndNumberComeFromTheRoundedType) {
  struct Case {
    std::array<double, 4> entered;
    int32_t type;
    const char* key;
  };
  const Case cases[] = {
      {{1, 2, 3, 11}, 11, "SINGLE"}, {{1, 2, 3, 0}, 0, ""},     {{1, 2, 3, 4}, 4, "BYTE"},
      {{1, 2, 3, 8}, 8, "TETRABYT"}, {{1, 2, 3, 2.5}, 2, "BINARY"}, {{1, 2, 3, 3.5}, 4, "BYTE"},
      {{1, 2, 3, 16}, 16, "COMPLEX"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entered[3]);
    g_squeezes.clear();
    // A leftover path in CMDExtraStr1 must not survive: xs1 is checked to hold the type key
    // instead.
    CMDExtraStr1 = "/tmp/frueher.fix";
    h->answerOpen("/tmp/a.fix");
    h->answerSave("/tmp/b.fix");
    ok(c.entered);
    mnuRiesenbild_Click(91);
    ASSERT_EQ(g_squeezes.size(), 1u);
    expectCmd(g_squeezes[0], {"Riesenbild konvertieren", "NIL", {c.type, 0, 0, 0}, 1, 2, "/tmp/a.fix", "/tmp/b.fix"});
    EXPECT_EQ(g_squeezes[0].xs1, c.key);
    EXPECT_DOUBLE_EQ(g_squeezes[0].x1, 3);
  }
  // The clamped first offer (-1) passes as type 0.
  g_squeezes.clear();
  // Clearing the kept values brings back the -1 first offer. Accepted as shown, it is issued as
  // integer 0 with an empty key.
  HFExtrasMenu = {};
  h->answerOpen("/tmp/a.fix");
  h->answerSave("/tmp/b.fix");
  okAsShown();
  mnuRiesenbild_Click(91);
  ASSERT_EQ(g_squeezes.size(), 1u);
  EXPECT_EQ(g_squeezes[0].i1, 0);
  EXPECT_EQ(g_squeezes[0].xs1, "");
}

TEST_F(ExtrasTest, GiantArithmeticAsksThreeFilesFirst) {
  // Each item asks two open dialogs and one save dialog, passes the sources as strings and puts
  // the target in xs1.
  const std::pair<int16_t, const char*> items[] = {{11, "Riesenbild/Add"}, {12, "Riesenbild/Sub"},
                                                   {13, "Riesenbild/Mul"}, {14, "Riesenbild/Div"},
                                                   {21, "Riesenbild/And"}, {22, "Riesenbild/Or"},
                                                   {31, "Riesenbild/Max"}, {32, "Riesenbild/Min"},
                                                   {41, "Riesenbild/MAdd"}};
  for (const auto& [index, command] : items) {
    SCOPED_TRACE(index);
    g_squeezes.clear();
    h->answerOpen("/tmp/1.fix");
    h->answerOpen("/tmp/2.fix");
    h->answerSave("/tmp/z.fix");
    mnuRiesenbildA_Click(index);
    ASSERT_EQ(g_squeezes.size(), 1u);
    expectCmd(g_squeezes[0], {command, "NIL", {}, 0, 0, "/tmp/1.fix", "/tmp/2.fix"});
    EXPECT_EQ(g_squeezes[0].xs1, "/tmp/z.fix");
  }
  g_squeezes.clear();
  const size_t before = h->dialogs().size();
  h->answerOpen("/tmp/1.fix");
  h->answerOpen("/tmp/2.fix");
  h->answerSave("/tmp/z.fix");
  // Index 15 issues no command, but all three files are still asked, as the dialog count below
  // shows.
  mnuRiesenbildA_Click(15);  // not listed: the files are asked all the same
  EXPECT_EQ(h->dialogs().size(), before + 3);
  // cancelAt answers that many open dialogs and then cancels the next one. The third round
  // therefore cancels the save dialog; no round issues a command.
  for (int cancelAt = 0; cancelAt < 3; ++cancelAt) {
    for (int k = 0; k < cancelAt; ++k) h->answerOpen("/tmp/" + std::to_string(k) + ".fix");
    h->cancelDialog();
    mnuRiesenbildA_Click(11);
  }
  EXPECT_TRUE(g_squeezes.empty());
  EXPECT_EQ(h->dialogs()[before].request.title, "1. Quell-Riesenbilddatei");
  EXPECT_EQ(h->dialogs()[before + 2].request.title, "Ziel-Riesenbilddatei");
}

TEST_F(ExtrasTest, GiantSlicingItems) {
  const char* a = "o:/tmp/a.fix";
  // At 176 the entered 6, 5, 7, 9 is issued as 6, 5, 7, 0, so the fourth value is dropped. At 177
  // the first two entries move to the second and third integers: 9, 12 gives 0, 9, 12, 0.
  runTable({
      {mnuRiesenbildS_Click, 163, {a}, {}, {"Riesenbild bytefraktionieren", "NIL", {}, 0, 0, "/tmp/a.fix"}},
      {mnuRiesenbildS_Click, 164, {a}, {}, {"Riesenbild bytesynthetisieren", "NIL", {}, 0, 0, "/tmp/a.fix"}},
      {mnuRiesenbildS_Click, 172, {a}, {kAsShown}, {"Riesenbild kac/Over", "NIL", {4, 4, 8, 3}, 0, 0, "/tmp/a.fix"}},
      {mnuRiesenbildS_Click, 173, {a}, {kAsShown}, {"Riesenbild auf/Over", "NIL", {0, 0, 0, 0}, 0, 0, "/tmp/a.fix"}},
      {mnuRiesenbildS_Click, 176, {a}, {kAsShown}, {"Riesenbild sekto", "NIL", {4, 100, 0, 0}, 0, 0, "/tmp/a.fix"}},
      {mnuRiesenbildS_Click, 176, {a}, {okWith({6, 5, 7, 9})},
       {"Riesenbild sekto", "NIL", {6, 5, 7, 0}, 0, 0, "/tmp/a.fix"}},
      {mnuRiesenbildS_Click, 177, {a}, {kAsShown}, {"Riesenbild desek", "NIL", {0, -1, 0, 0}, 0, 0, "/tmp/a.fix"}},
      {mnuRiesenbildS_Click, 177, {a}, {okWith({9, 12, 13, 14})},
       {"Riesenbild desek", "NIL", {0, 9, 12, 0}, 0, 0, "/tmp/a.fix"}},
      {mnuRiesenbildS_Click, 172, {"x"}, {}, {}, "Riesenbild überlappt kacheln abgebrochen"},
      {mnuRiesenbildS_Click, 177, {"x"}, {}, {}, "Kacheln desektorieren abgebrochen"},
      {mnuRiesenbildS_Click, 173, {a}, {kCancel}, {}, "vorher"},
      {mnuRiesenbildS_Click, 170, {}, {}, {}},
  });
}

TEST_F(ExtrasTest, KeptValuesAreSeparatePerBody) {
  // Values entered at 43 under one body do not change the offer of 173 under the other body, and
  // 43 still re-offers its own 11, 12.
  h->answerOpen("/tmp/k.fix");
  ok({11, 12, 0, 0});
  mnuRiesenbild_Click(43);
  h->answerOpen("/tmp/k.fix");
  cancel();
  mnuRiesenbildS_Click(173);
  EXPECT_EQ(offered(), (std::array<double, 4>{0, 0, 0, 0}));
  h->answerOpen("/tmp/k.fix");
  cancel();
  mnuRiesenbild_Click(43);
  EXPECT_EQ(offered(), (std::array<double, 4>{11, 12, 0, 0}));
}

// ---- vector plot, SVG, parsers -------------------------------------------------------------------------------
TEST_F(ExtrasTest, VpaSingleInstructionRunsDirectly) {
  // An empty instruction still runs: the status reports it executed, store 0 is shown once, and no
  // dispatcher command is issued.
  h->answerInput("VPA-Interpreter", "");
  mnuVektorplot_Click(18);
  ASSERT_EQ(h->inputs().size(), 1u);
  EXPECT_EQ(h->inputs()[0].prompt, "VPA-Plotbefehl");
  EXPECT_EQ(h->inputs()[0].preset, "");
  EXPECT_EQ(status(), "VPA-Kommando ausgeführt.");
  EXPECT_EQ(hfs.shownStores, (std::vector<std::pair<int32_t, bool>>{{0, false}}));
  EXPECT_TRUE(g_squeezes.empty());

  VPALine = "PEN 3";
  h->cancelInput("VPA-Interpreter");
  mnuVektorplot_Click(18);
  // The input box is preset with VPALine, and the cancelled answer then overwrites it with an
  // empty string.
  EXPECT_EQ(h->inputs()[1].preset, "PEN 3");
  EXPECT_EQ(VPALine, "");  // a cancel is stored like any answer

  // A STOP answered with Cancel: the code in the status line, store 0 shown again.
  FIXErrCode = 57;
  h->answerInput("VPA-Interpreter", "STOP halt");
  h->answerBox("Vektorplotassembler-Stop", platform::kIdCancel);
  mnuVektorplot_Click(18);
  EXPECT_EQ(VPALine, "STOP halt");
  EXPECT_EQ(status(), "VPA-Kommando ausgeführt. Fehlercode 90");
  EXPECT_EQ(hfs.shownStores.back(), (std::pair<int32_t, bool>{0, false}));
  EXPECT_TRUE(g_squeezes.empty());
}

TEST_F(ExtrasTest, DocumentationInTheTextWindow) {
  // Both documentation items open the text window monospaced, with the second flag set. The VPA
  // text is PLTManualText; the SVG text is what SUBSvgDescription produces.
  mnuVektorplot_Click(30);
  mnuSVG_Click(30);
  ASSERT_EQ(hfs.textWindowShows.size(), 2u);
  const auto& vpa = hfs.textWindowShows[0];
  EXPECT_EQ(vpa.first.caption, "VPA-Befehle");
  EXPECT_TRUE(vpa.first.monospaced);
  EXPECT_TRUE(vpa.second);
  EXPECT_EQ(vpa.first.text, PLTManualText);
  EXPECT_FALSE(vpa.first.text.empty());
  const auto& svg = hfs.textWindowShows[1];
  EXPECT_EQ(svg.first.caption, "SVG-Elemente");
  EXPECT_TRUE(svg.first.monospaced);
  EXPECT_TRUE(svg.second);
  std::string description;
  SUBSvgDescription(description);
  EXPECT_EQ(svg.first.text, description);
}

TEST_F(ExtrasTest, SvgAndParserCommands) {
  // Each item maps to one fixed command with no parameters, except SVG 10, 15 and 20, whose first
  // integer is 0, 1 or 2. Only the facsimile deletion writes a status text; indices 50 and 99
  // issue nothing.
  runTable({
      {mnuVektorplot_Click, 20, {}, {}, {"VPAAssembler", "UNI"}},
      {mnuSVG_Click, 10, {}, {}, {"SVGInterpreter", "NEW", {0, 0, 0, 0}}},
      {mnuSVG_Click, 15, {}, {}, {"SVGInterpreter", "NEW", {1, 0, 0, 0}}},
      {mnuSVG_Click, 20, {}, {}, {"SVGInterpreter", "NEW", {2, 0, 0, 0}}},
      {[](int16_t) { mnuFixParser_Click(); }, 0, {}, {}, {"Fix-Parser", "NIL"}},
      {mnuBmpParser_Click, 10, {}, {}, {"Bmp-Parser", "NIL"}},
      {mnuTiffParser_Click, 10, {}, {}, {"Tiff-Parser", "NIL"}},
      {mnuTiffParser_Click, 20, {}, {}, {"Tiff-Parser/Facsimile", "NIL"}},
      {mnuTiffParser_Click, 30, {}, {}, {"Tiff-Facs-Anzeigen", "NIL"}},
      {mnuTiffParser_Click, 40, {}, {}, {"Tiff-Facs-Löschen", "NIL"}, "Faksimilesätze gelöscht."},
      {mnuTiffParser_Click, 50, {}, {}, {}},
      {mnuDemParser_Click, 10, {}, {}, {"Dem-Parser", "NIL"}},
      {mnuSVG_Click, 99, {}, {}, {}},
      {mnuVektorplot_Click, 99, {}, {}, {}},
  });
}

TEST_F(ExtrasTest, FacsimileDeletedTextAfterAFailure) {
  // The bound lambda records nothing and sets a non-zero error code, yet the item still writes its
  // "deleted" text.
  CMDBind("Tiff-Facs-Lösche", [](CMDParams&) { FIXErrCode = 86; });
  mnuTiffParser_Click(40);
  EXPECT_EQ(status(), "Faksimilesätze gelöscht.");
}

TEST_F(ExtrasTest, SvgPrefix) {
  struct Case {
    bool cancel;
    const char* answer;
    const char* prefix;
  };
  // An empty answer or a cancel keeps the prefix. Both answers that begin with a space, " " and "
  // x", clear it. "neu " is stored with its trailing space. Each case writes the same status text.
  const Case cases[] = {
      {false, "karte_", "karte_"}, {false, "", "karte_"},   {true, "", "karte_"},
      {false, " ", ""},            {false, "neu ", "neu "}, {false, " x", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    if (c.cancel) h->cancelInput("SVG-Dateinamenpräfix");
    else h->answerInput("SVG-Dateinamenpräfix", c.answer);
    hfs.text2.setText("vorher");
    mnuSVG_Click(25);
    EXPECT_EQ(SVGFilePrefix, c.prefix);
    EXPECT_EQ(status(), "SVG-Dateinamenpräfix eingestellt: Fertig.");
  }
  // The second input box is preset with the prefix kept from the first answer.
  EXPECT_EQ(h->inputs()[1].preset, "karte_");
  EXPECT_EQ(h->inputs()[0].prompt,
            "Den SVG-Dateinamenpräfix stellt der SVG-Generator dem Dateinamen des erzeugten Fixbildes voran. Der "
            "Stamm des Dateinamens wird aus <id>-Attributen des SVG-<svg>- oder -<g>-Elementes gebildet.\r\n\r\n"
            "(<Leer> = Abbrechen, <Leerzeichen> = Löschen)");
}

TEST_F(ExtrasTest, SkeletonColour) {
  cancel();
  hfs.text2.setText("vorher");
  mnuSVG_Click(28);
  // The kept number starts at 0; the dialog raises it to its minimum.
  EXPECT_EQ(HFExtrasMenu.skeletonColour, 1);
  EXPECT_EQ(lastDialog().min[0], 1);
  EXPECT_EQ(lastDialog().max[0], 10);
  EXPECT_EQ(lastDialog().label[0], "Farbe ");
  // The dialog text lists the colours by number, starting with 1 royalblue and 2 tomato, and
  // allows 1 to 10.
  EXPECT_EQ(lastDialog().text.rfind("   1 royalblue   2 tomato", 0), 0u);
  EXPECT_EQ(status(), "vorher");
  EXPECT_EQ(SVGSkeletonColour[0], 0);

  struct Case {
    int colour;
    std::array<int32_t, 4> bands;
    const char* text;
  };
  // Each chosen colour writes its name and four band values into the status line and into bands 1
  // to 4 of SVGSkeletonColour.
  const Case cases[] = {
      {2, {0, 156, 184, 0}, "SVG-Signaturskelettfarbe neu gewählt: tomato - 0 156 184 0"},
      {1, {190, 150, 30, 0}, "SVG-Signaturskelettfarbe neu gewählt: royalblue - 190 150 30 0"},
      {10, {255, 255, 255, 0}, "SVG-Signaturskelettfarbe neu gewählt: black - 255 255 255 0"},
  };
  for (const Case& c : cases) {
    SVGSkeletonColour.fill(9);
    ok({double(c.colour), 0, 0, 0});
    mnuSVG_Click(28);
    EXPECT_EQ(status(), c.text);
    EXPECT_EQ((std::array<int32_t, 4>{SVGSkeletonColour[0], SVGSkeletonColour[1], SVGSkeletonColour[2],
                                      SVGSkeletonColour[3]}),
              c.bands);
    EXPECT_EQ(SVGSkeletonColour[4], 9);  // bands 5 .. 32 are not touched
  }
  cancel();
  mnuSVG_Click(28);
  // The last accepted colour, 10, is offered again.
  EXPECT_EQ(offered()[0], 10);
}

// ---- outer margins --------------------------------------------------------------------------------------------
TEST_F(ExtrasTest, OuterMarginModes) {
  // Each entry is an Index, the mode issued as the first integer, and the grey value issued as the
  // first real. Indices 14 to 18 share mode 1 and differ only in grey (255 down to -9999).
  const std::tuple<int16_t, int32_t, double> items[] = {{11, 5, 0},      {12, 6, 0},      {13, 7, 0}, {14, 1, 255},
                                                        {15, 1, 127.5},  {16, 1, 0},      {17, 1, -127.5},
                                                        {18, 1, -9999},  {20, 2, 0},      {30, 3, 0}, {40, 4, 0}};
  for (const auto& [index, mode, grey] : items) {
    SCOPED_TRACE(index);
    g_squeezes.clear();
    mnuAussenrandergänzung_Click(index);
    ASSERT_EQ(g_squeezes.size(), 1u);
    expectCmd(g_squeezes[0], {"Aussenrandergänzung", "ACC", {mode, 0, 0, 0}, grey});

    g_squeezes.clear();
    h->answerOpen("/tmp/q.fix");
    h->answerSave("/tmp/z.fix");
    ok({3, 0, 0, 0});
    // The giant variant uses the same Index table, puts the entered width in front of the mode,
    // and passes the source and target files.
    mnuRiesenbildAussenrand_Click(index);
    ASSERT_EQ(g_squeezes.size(), 1u);
    expectCmd(g_squeezes[0],
              {"Riesenbild/Aussenrandergänzung", "ACC", {3, mode, 0, 0}, grey, 0, "/tmp/q.fix", "/tmp/z.fix"});
  }
  g_squeezes.clear();
  // Index 19 is not in the table, and neither body issues anything for it.
  mnuAussenrandergänzung_Click(19);
  mnuRiesenbildAussenrand_Click(19);
  EXPECT_TRUE(g_squeezes.empty());
}

TEST_F(ExtrasTest, GiantOuterMarginKeepsTheWidthOnly) {
  h->answerOpen("/tmp/q.fix");
  h->answerSave("/tmp/z.fix");
  cancel();
  hfs.text2.setText("vorher");
  mnuRiesenbildAussenrand_Click(14);
  // Both files are asked before the width dialog, which allows 1 to 16 pixels; a cancelled dialog
  // leaves the status line alone.
  expectShown(hfs.paramDialogs.back(), {"Riesenbild-Außenrandergänzung",
                                        "",
                                        false,
                                        {"Breite des Randes in Pixeln", "", "", ""},
                                        {1, 0, 0, 0},
                                        {16, 0, 0, 0},
                                        {0, 0, 0, 0}});
  EXPECT_EQ(status(), "vorher");
  EXPECT_EQ(h->dialogs()[0].request.title, "Quell-Riesenbilddatei für Außenrandergänzung");
  EXPECT_EQ(h->dialogs()[1].request.title, "Ziel-Riesenbilddatei für Außenrandergänzung");
  EXPECT_EQ(HFExtrasMenu.giantMarginWidth, 1);  // the dialog raised the 0 to its minimum

  h->answerOpen("/tmp/q.fix");
  h->answerSave("/tmp/z.fix");
  ok({7, 0, 0, 0});
  mnuRiesenbildAussenrand_Click(14);
  h->answerOpen("/tmp/q.fix");
  h->answerSave("/tmp/z.fix");
  okAsShown();
  // Accepted as shown, Index 30 reuses the kept width 7. The grey comes from the Index, 0 here,
  // while Index 14 gave 255.
  mnuRiesenbildAussenrand_Click(30);
  ASSERT_EQ(g_squeezes.size(), 2u);
  EXPECT_DOUBLE_EQ(g_squeezes[0].r1, 255);
  EXPECT_EQ(g_squeezes[1].i1, 7);
  EXPECT_DOUBLE_EQ(g_squeezes[1].r1, 0);

  // Cancelling either the open or the save dialog writes the same cancel text and issues nothing.
  for (const char* first : {"x", "o:/tmp/q.fix"}) {
    file(first);
    if (std::string(first) != "x") h->cancelDialog();
    hfs.text2.setText("vorher");
    mnuRiesenbildAussenrand_Click(11);
    EXPECT_EQ(status(), "Riesenbild-Außenrandergänzung abgebrochen");
  }
  EXPECT_EQ(g_squeezes.size(), 2u);
}

// ---- batch jobs and complex arithmetic --------------------------------------------------------------------------
TEST_F(ExtrasTest, TopojobRunModes) {
  // Indices 1 and 2 ask the job file and then the terrain file, and pass the Index as the first
  // integer.
  for (int16_t mode : {1, 2}) {
    g_squeezes.clear();
    h->answerOpen("/tmp/job.tjm");
    h->answerOpen("/tmp/dgm.fix");
    mnuBatch_Click(mode);
    ASSERT_EQ(g_squeezes.size(), 1u);
    expectCmd(g_squeezes[0], {"Topojob starten", "NIL", {mode, 0, 0, 0}, 0, 0, "/tmp/job.tjm", "/tmp/dgm.fix"});
  }
  EXPECT_EQ(h->dialogs()[0].request.title, "Batchbetrieb: Topographiejob starten");
  EXPECT_EQ(h->dialogs()[0].request.filter.rfind("Topo-Jobsteuermatrix|*.tjm", 0), 0u);
  EXPECT_EQ(h->dialogs()[1].request.title, "Batchbetrieb: Höhenmodelldatei auswählen");
  EXPECT_EQ(h->dialogs()[1].request.filter.rfind("Höhenmodell-Quellbild|*.fix", 0), 0u);

  g_squeezes.clear();
  hfs.text2.setText("vorher");
  h->cancelDialog();
  mnuBatch_Click(1);
  h->answerOpen("/tmp/job.tjm");
  h->cancelDialog();
  mnuBatch_Click(2);
  mnuBatch_Click(3);
  EXPECT_TRUE(g_squeezes.empty());
  // Count of file dialogs: two for each of the two runs, one cancelled at the first dialog, and
  // two for the run cancelled at the second, which makes 7. Index 3 asks none.
  EXPECT_EQ(h->dialogs().size(), 7u);
}

TEST_F(ExtrasTest, ComplexArithmetic) {
  // Each entry is an Index, the text written to the status line first, the command name, and its
  // type.
  const std::tuple<int16_t, const char*, const char*, const char*> items[] = {
      {21, "Komplexe Addition ...", "Add, komplex", "BIN"},
      {22, "Komplexe Subtraktion ...", "Sub, komplex", "BIN"},
      {23, "Komplexe Multiplikation ...", "Mul, komplex", "BIN"},
      {24, "Komplexe Division ...", "Div, komplex", "BIN"},
      {51, "Imaginärteil löschen ...", "Imag löschen", "UNI"},
  };
  // The operand is loaded: no fetch dialog.
  fill(8, 4, 2, 1.f);
  for (const auto& [index, text, command, type] : items) {
    SCOPED_TRACE(index);
    g_squeezes.clear();
    const size_t logBefore = hfs.text2.log.size();
    const int refreshesBefore = hfs.text2.refreshes;
    // No fetch dialog appears because store 8 is already loaded by fill().
    mnuKomplex_Click(index);
    ASSERT_EQ(g_squeezes.size(), 1u);
    expectCmd(g_squeezes[0], {command, type});
    // The item's text is the first one written, before the dispatcher's own.
    ASSERT_GT(hfs.text2.log.size(), logBefore);
    // The status log must grow, its first new entry must be the item's text, and the line must
    // have been refreshed.
    EXPECT_EQ(hfs.text2.log[logBefore], text);
    EXPECT_GT(hfs.text2.refreshes, refreshesBefore);
  }
  g_squeezes.clear();
  hfs.text2.setText("vorher");
  // Without a help hook, 99 does nothing. With the hook set, 99 calls it. Neither 98 nor 99 issues
  // a command or writes the status line.
  mnuKomplex_Click(99);
  SUBFftHelpHook = [] { g_fftHelp = true; };
  mnuKomplex_Click(99);
  mnuKomplex_Click(98);
  EXPECT_TRUE(g_fftHelp);
  EXPECT_TRUE(g_squeezes.empty());
  EXPECT_EQ(status(), "vorher");
}

}  // namespace
