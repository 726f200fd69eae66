// The customer-function, globe, test and help menu bodies: the commands and
// dialogs of every item, the chains that stop at the first failure, the
// values kept between items, the documentation texts and the windows reached.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "HF_menus_expect.h"
#include "core/QDINIQRL.h"
#include "core/QPSUBDAT.h"
#include "fixlib/FIXLIB.h"
#include "matlib/MATLIB.h"
#include "menus/QRLENUES_custom.h"
#include "platform/events.h"
#include "platform/locale.h"
#include "plot/PLTLIB.h"
#include "plot/QPSUBSVG.h"
#include "script/RTABasicString.h"
#include "script/RTAManual.h"
#include "tests/judge.h"

namespace fs = std::filesystem;

namespace {

// Reads the whole file in binary mode, so \r\n pairs and bytes such as 0xE4 or an embedded NUL
// compare exactly against the expected strings.
std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}
// Writes the bytes unchanged in binary mode and replaces any earlier content. The import and
// script tests use it to plant sources and old targets.
void writeAll(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

// Collects the names of the recorded squeeze calls in call order. A whole command chain can then
// be checked with one comparison, and a chain cut short shows up as a shorter vector.
std::vector<std::string> names() {
  std::vector<std::string> out;
  for (const SqueezeCall& c : g_squeezes) out.push_back(c.name);
  return out;
}

// Fixture for the custom menus. It installs the custom menu bodies on top of the shared menu
// harness and gives every test its own scratch directory, a comma decimal separator and a cleared
// help hook. Global switches the items change are put back afterwards.
class CustomMenuTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    QRLENUESCustomInstall();
    // Values kept between test-menu items are reset, so tests such as the meridian ones start with
    // no value carried over from an earlier test.
    QRLTestMenuKept = {};
    separator_ = platform::decimalSeparator();
    // Every number the items format is expected with a comma, for example "Wert: 12,5" or
    // "Sektorenanzahl 0,5", so the separator is forced here and the earlier one is restored in
    // TearDown.
    platform::setDecimalSeparator(',');
    // The process id in the directory name keeps test processes that run at the same time from
    // sharing or deleting each other's files.
    dir_ = fs::temp_directory_path() / ("qrlenues_custom_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    // With no hook, help items only write a status text; HelpPagesGoThroughTheHook depends on
    // starting from this state.
    SUBHelpShowPageHook = nullptr;
    // GLBTestGeneration is changed by the reinitialisation and break items, so its value is saved
    // here and put back in TearDown.
    savedTestGeneration_ = GLBTestGeneration;
  }
  // Undoes SetUp and the globals items may change. FIXErrCode is zeroed so that a code left by a
  // failing item does not reach the next test.
  void TearDown() override {
    fs::remove_all(dir_);
    platform::setDecimalSeparator(separator_);
    SUBHelpShowPageHook = nullptr;
    QRLTestMenuReinit = nullptr;
    GLBTestGeneration = savedTestGeneration_;
    FIXErrCode = 0;
    MenuTest::TearDown();
  }
  // Absolute path of a file inside this test's scratch directory; the file need not exist.
  std::string file(const std::string& name) const { return (dir_ / name).string(); }
  // Current text of the status line. Earlier texts stay in hfs.text2.log.
  std::string status() { return hfs.text2.text(); }

  fs::path dir_;
  char separator_ = '.';
  int16_t savedTestGeneration_ = 0;
};

// ---- linear algebra --------------------------------------------------------------------------------

TEST_F(CustomMenuTest, LinearAlgebraChainsStopAtTheFirstFailure) {
  // One menu item run. Each entry in files answers one file dialog in order: an empty entry
  // cancels it, an entry starting with "s:" answers a save dialog with the rest of the name, and
  // any other entry answers an open dialog. Commands lists the squeeze calls expected in order.
  struct Case {
    int16_t index;
    std::vector<std::string> files;  // "" cancels that dialog
    std::vector<std::string> commands;
    std::string closing;  // "" none
  };
  // Cancelled cases show the chain stopping early. For item 10 the second open is cancelled, so
  // only one MatRead is recorded. For item 20 the save is cancelled after MatMul. Item 60
  // cancelled at its first dialog records nothing.
  const std::vector<Case> cases = {
      {10, {"a.mat", "b.mat", "s:c.mat"}, {"MatRead", "MatRead", "MatAdd", "MatWrite"}, "Matrixaddition: Fertig."},
      {10, {"a.mat", ""}, {"MatRead"}, ""},
      {20, {"a.mat", "b.mat", ""}, {"MatRead", "MatRead", "MatMul"}, ""},
      {20, {"a.mat", "b.mat", "s:c.mat"}, {"MatRead", "MatRead", "MatMul", "MatWrite"},
       "Matrixmultiplikation: Fertig."},
      {30, {"a.mat", "s:c.mat"}, {"MatRead", "MatInvers", "MatWrite"}, "Matrixinversion: Fertig."},
      {40, {"a.mat"}, {"MatRead", "MatDump"}, ""},
      {50, {"s:c.mat"}, {"MatFromRM", "MatWrite"}, "Matrixtransfer Bildspeicher->MAT-Datei: Fertig."},
      {60, {"a.mat"}, {"MatRead", "MatToRM"}, "Matrixtransfer MAT-Datei->Bildspeicher: Fertig."},
      {60, {""}, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    // Calls and status history are cleared for each case, so names() and the "Fertig" scan see
    // only this item.
    g_squeezes.clear();
    hfs.text2.log.clear();
    // Answers are queued before the click; the harness hands them out to the dialogs in the order
    // they open.
    for (const std::string& f : c.files) {
      if (f.empty()) h->cancelDialog();
      else if (f.rfind("s:", 0) == 0) h->answerSave(file(f.substr(2)));
      else h->answerOpen(file(f));
    }
    // Every case starts with the same non-zero error code already set.
    FIXErrCode = 91;  // left over from anything before: cleared by the item
    mnuLineareAlgebra_Click(c.index);
    EXPECT_EQ(names(), c.commands);
    if (!c.closing.empty()) {
      EXPECT_EQ(status(), c.closing);
    } else {
      // No closing text: at most the cancelled dialog's own status.
      for (const std::string& t : hfs.text2.log) EXPECT_EQ(t.find("Fertig"), std::string::npos) << t;
    }
    // Only the dialogs this case opened are checked: the last c.files.size() entries. For example,
    // the first case queued three answers, so its last three dialogs must all offer the matrix
    // filter first.
    const auto& d = h->dialogs();
    for (size_t k = d.size() - c.files.size(); k < d.size(); ++k)
      EXPECT_EQ(d[k].request.filter.rfind("Matrizendateien|*.mat", 0), 0u);
  }
}

// Checks the arguments of each call in the addition chain. Source A goes to slot 1 and source B to
// slot 2 in the first integer field, each with its file name; MatAdd takes no arguments; MatWrite
// takes only the target name.
TEST_F(CustomMenuTest, LinearAlgebraCommandParameters) {
  h->answerOpen(file("a.mat")).answerOpen(file("b.mat")).answerSave(file("c.mat"));
  mnuLineareAlgebra_Click(10);
  ASSERT_EQ(g_squeezes.size(), 4u);
  expectCall(g_squeezes[0], {"MatRead", "NIL", {1, 0, 0, 0}, 0, 0, {kUntouched, kUntouched, kUntouched, kUntouched},
                             file("a.mat").c_str()});
  expectCall(g_squeezes[1], {"MatRead", "NIL", {2, 0, 0, 0}, 0, 0, {kUntouched, kUntouched, kUntouched, kUntouched},
                             file("b.mat").c_str()});
  expectCall(g_squeezes[2], {"MatAdd", "NIL"});
  expectCall(g_squeezes[3], {"MatWrite", "NIL", {}, 0, 0, {kUntouched, kUntouched, kUntouched, kUntouched},
                             file("c.mat").c_str()});
  const auto& d = h->dialogs();
  ASSERT_EQ(d.size(), 3u);
  EXPECT_EQ(d[0].request.title, "Quellmatrix A");
  EXPECT_EQ(d[1].request.title, "Quellmatrix B");
  EXPECT_EQ(d[2].request.title, "Zielmatrix");
  // Only the target dialog is a save dialog; the two source dialogs are open dialogs.
  EXPECT_TRUE(d[2].request.save);

  g_squeezes.clear();
  // Item 60 asks for one source and records MatRead and then the transfer. The transfer call is
  // the one recorded with type "NEW".
  h->answerOpen(file("m.mat"));
  mnuLineareAlgebra_Click(60);
  ASSERT_EQ(g_squeezes.size(), 2u);
  EXPECT_EQ(g_squeezes[1].type, "NEW");

  g_squeezes.clear();
  // Item 66 opens no dialog and records a single call of type "UNI".
  mnuLineareAlgebra_Click(66);
  ASSERT_EQ(g_squeezes.size(), 1u);
  expectCall(g_squeezes[0], {"2x2MatInvers", "UNI"});
}

// Item 998 first shows a short text in an OK box and then opens the full matrix documentation in a
// text window under its own caption.
TEST_F(CustomMenuTest, LinearAlgebraHelpShowsTheMatrixDocumentation) {
  h->answerBox("Lineare Algebra: Kurzinfo", platform::kIdOK);
  FIXErrCode = 38;
  mnuLineareAlgebra_Click(998);
  EXPECT_EQ(FIXErrCode, 38);  // 998 leaves the code alone
  ASSERT_EQ(h->boxes().size(), 1u);
  const std::string& t = h->boxes()[0].prompt;
  EXPECT_EQ(t.rfind("Die Funktionen der Linearen Algebra können (quadratische) Matrizen invertieren", 0), 0u);
  // Paragraphs in the box text are separated by "\r\n\r\n", and a space comes before each break.
  EXPECT_NE(t.find("grundsätzlich nicht bearbeitet. \r\n\r\nMatrizen können"), std::string::npos);
  EXPECT_NE(t.find("Diagonallinie. \r\n\r\nWeiter zur Beschreibung der Matrizendateien ... \r\n"),
            std::string::npos);
  EXPECT_EQ(h->boxes()[0].buttons, platform::kMbOK);
  ASSERT_EQ(hfs.textWindowShows.size(), 1u);
  // The expected text comes from the same MatDocumentation routine, so the check is that the
  // window shows that text unchanged.
  std::string doc;
  MatDocumentation(doc);
  EXPECT_EQ(hfs.textWindowShows[0].first.text, doc);
  EXPECT_EQ(hfs.textWindowShows[0].first.caption, "Matlib-Hilfetext");
}

// ---- CCT and index lists -----------------------------------------------------------------------------

TEST_F(CustomMenuTest, CctAndIndexListBoxes) {
  // The CCT item asks Yes/No before a long generation. Answering No must end the item before store
  // 23 is used.
  h->answerBox("CCT generieren", platform::kIdNo);
  mnuCCT_Click(70);
  ASSERT_EQ(h->boxes().size(), 1u);
  EXPECT_EQ(h->boxes()[0].buttons, platform::kMbYesNo);
  EXPECT_EQ(h->boxes()[0].prompt,
            "CCT generieren erzeugt eine neue CCT-Tabelle QCTab100.fix in Bildspeicher 23.\r\n\r\n"
            "Das kann einige Minuten dauern und soll nicht unterbrochen werden.\r\n\r\n"
            "(Hinweis: Schneller geht das Kopieren der QCTab100.fix von der Installations-CD.)\r\n\r\n"
            "Soll fortgesetzt werden?\r\n\r\n");
  EXPECT_EQ(RMOccupied[23], 0);  // No generates nothing

  // Items 998 of the CCT and index-list menus show only a short text box. Boxes are matched by
  // title, so back() is the box just shown.
  h->answerBox("CCT: Kurzinfo", platform::kIdOK);
  mnuCCT_Click(998);
  EXPECT_EQ(h->boxes().back().prompt,
            "CCT ist ein innovatives Verfahren zur schnellen Lösung kubischer Gleichungssysteme. Dabei werden die "
            "Koeffizienten von einer Million Lösungen einmalig berechnet und in einem CCT-Bild (Bildspeicher 23 bzw. "
            "Datei QCTab100.fix) tabelliert abgespeichert. \r\n\r\nFolgelösungen benötigen dann nur noch einen "
            "einzigen Pixelzugriff. \r\n");

  h->answerBox("Indexlisten: Kurzinfo", platform::kIdOK);
  mnuIndexListen_Click(998);
  EXPECT_EQ(h->boxes().back().prompt,
            "Indexlisten enthalten in Ascii-Textdateien tabellierte Koordinaten. \r\n\r\nDer Standardtyp ist "
            "*.xyz. Eine Indexliste enthält 4 Zahlenwerte pro Zeile. Die ersten 3 Werte können geographische "
            "Koordinaten, Höhen oder X-Y-Z-Werte darstellen. Der 4. Wert ist ein Segmentindex. ");
}

// ---- globe -----------------------------------------------------------------------------------------

TEST_F(CustomMenuTest, GlobeCommands) {
  // The interpolation mode is passed on as the first integer by "Globus/Test" and
  // "Globus/RTA-Trans", so the value 3 appears in their expected calls.
  OPTGeoIntMod = 3;
  // One globe item run. click triggers the item, files answers its dialogs (an empty entry
  // cancels), and call is the single squeeze call expected. A null name in call means no call may
  // be recorded.
  struct Case {
    std::function<void()> click;
    std::vector<std::string> files;
    ExpectedCall call;
  };
  // The expected calls hold c_str() pointers into these strings, which stay alive for the whole
  // test.
  const std::string glo = file("g.glo"), map = file("w.fix"), small = file("s.fix");
  const std::array<double, 4> u{kUntouched, kUntouched, kUntouched, kUntouched};
  const std::vector<Case> cases = {
      {[] { mnuGlobus_Click(10); }, {}, {"Globus/Einstellungen", "NIL"}},
      {[] { mnuGlobus_Click(20); }, {glo}, {"Globus/Para/laden", "NIL", {}, 0, 0, u, glo.c_str()}},
      {[] { mnuGlobus_Click(30); }, {glo}, {"Globus/Para/speichern", "NIL", {}, 0, 0, u, glo.c_str()}},
      {[] { mnuGlobus_Click(20); }, {""}, {nullptr, nullptr}},
      {[] { mnuGlobus_Click(110); }, {}, {"Globus/Fix öffnen", "NEW"}},
      {[] { mnuGlobus_Click(190); }, {}, {"Globus/Test", "UNI", {3, 0, 0, 0}}},
      {[] { mnuGlobus_Click(210); }, {}, {"Globus/RTA-Trans", "UNI", {3, 0, 0, 0}}},
      {[] { mnuGlobusLoad_Click(10); }, {}, {"Globus/Bmp öffnen", "NEW"}},
      {[] { mnuGlobusLoad_Click(20); }, {}, {"Globus/Tif öffnen", "NEW"}},
      {[] { mnuGlobusBig_Click(210); }, {map}, {"Glob/Big/Generator", "NIL", {}, 0, 0, u, map.c_str()}},
  };
  for (size_t k = 0; k < cases.size(); ++k) {
    SCOPED_TRACE(k);
    g_squeezes.clear();
    // Cases without files queue nothing, so only items 20, 30 and 210 open dialogs here.
    for (const std::string& f : cases[k].files) f.empty() ? h->cancelDialog() : h->answerOpen(f);
    resetDocument();
    cases[k].click();
    if (!cases[k].call.name) {
      EXPECT_TRUE(g_squeezes.empty());
      continue;
    }
    ASSERT_EQ(g_squeezes.size(), 1u);
    expectCall(g_squeezes[0], cases[k].call);
  }
  // "Einstellungen speichern" takes the open dialog that accepts a new name.
  const auto& d = h->dialogs();
  // The dialogs are counted over the whole loop. Item 10 opens none, so d[0] belongs to item 20
  // (load) and d[1] to item 30. Saving the settings therefore uses an open dialog without
  // OFN_FILEMUSTEXIST, so a name that does not exist yet is accepted.
  EXPECT_EQ(d[1].request.title, "Dateiname der Globenparameterdatei");
  EXPECT_FALSE(d[1].request.save);
  EXPECT_EQ(d[1].request.flags & platform::OFN_FILEMUSTEXIST, 0);

  // The reduction: both names and the factor and filter mode.
  g_squeezes.clear();
  // The reduction asks for the map with an open dialog and the smaller image with a save dialog.
  // Both names reach one call as s1 and s2.
  h->answerOpen(map).answerSave(small);
  mnuGlobusBig_Click(120);
  ASSERT_EQ(g_squeezes.size(), 1u);
  EXPECT_EQ(g_squeezes[0].name, "Riesenbild verkleinern");
  EXPECT_EQ((std::array<int32_t, 4>{g_squeezes[0].i1, g_squeezes[0].i2, g_squeezes[0].i3, g_squeezes[0].i4}),
            (std::array<int32_t, 4>{10, 2, 0, 0}));
  EXPECT_EQ(g_squeezes[0].s1, map);
  EXPECT_EQ(g_squeezes[0].s2, small);
  g_squeezes.clear();
  // Cancelling the second dialog ends the item with no call and a cancel status.
  h->answerOpen(map).cancelDialog();
  mnuGlobusBig_Click(120);
  EXPECT_TRUE(g_squeezes.empty());
  EXPECT_EQ(status(), "Große Globen: Erdkarte verkleinern abgebrochen");
}

TEST_F(CustomMenuTest, GlobeSectoringNeedsASectorCount) {
  // m, SecOverPix and Lambda0 are program-wide values the sector item reads. m is restored at the
  // end; the other two are set back to 0.
  const double savedM = m;
  SecOverPix = 7;
  Lambda0 = 15;
  m = 0.5;
  h->answerBox("Große Globen: Sektorieren", platform::kIdOK);
  // With a sector count of 0.5 the item only shows a box and returns before any file dialog.
  mnuGlobusBig_Click(310);
  ASSERT_EQ(h->boxes().size(), 1u);
  EXPECT_EQ(h->boxes()[0].prompt,
            "Sektorenanzahl 0,5. Sektorierung ist nicht aktiv. Bitte erst unter Einstellungen eine Sektorenanzahl "
            ">1 wählen.");
  EXPECT_TRUE(h->dialogs().empty());
  // The count is rounded before it is sent, half to even: 1.0 gives 1, 2.5 gives 2 and 3.5 gives
  // 4. SecOverPix goes along as the second integer and Lambda0 as the first real.
  for (auto [count, sent] : {std::pair{1.0, 1}, {2.5, 2}, {3.5, 4}}) {
    g_squeezes.clear();
    m = count;
    h->answerOpen(file("w.fix"));
    mnuGlobusBig_Click(310);
    ASSERT_EQ(g_squeezes.size(), 1u);
    EXPECT_EQ(g_squeezes[0].name, "Glob/Big/Sektorieren");
    EXPECT_EQ(g_squeezes[0].i1, sent) << count;
    EXPECT_EQ(g_squeezes[0].i2, 7);
    EXPECT_DOUBLE_EQ(g_squeezes[0].r1, 15);
    EXPECT_EQ(g_squeezes[0].s1, file("w.fix"));
  }
  EXPECT_EQ(h->dialogs().back().request.title, "Dateiname der Erdkarte");
  m = savedM;
  SecOverPix = 0;
  Lambda0 = 0;
}

TEST_F(CustomMenuTest, GlobeProjectionAndBatchExtraStrings) {
  // The interpolation mode becomes the first integer of the translator call, so 2 is expected
  // there.
  OPTGeoIntMod = 2;
  // Item 420 asks three open dialogs: the sector image, the generated image and a name stem. The
  // stem goes in the extra string xs1, not in s1 or s2.
  h->answerOpen(file("sec_$0001.fix")).answerOpen(file("gen.fix")).answerOpen(file("stem"));
  mnuGlobusBig_Click(420);
  ASSERT_EQ(g_squeezes.size(), 1u);
  EXPECT_EQ(g_squeezes[0].name, "Glob/Big/Cmp/Translator");
  EXPECT_EQ(g_squeezes[0].type, "NIL");
  EXPECT_EQ(g_squeezes[0].i1, 2);
  EXPECT_EQ(g_squeezes[0].s1, file("sec_$0001.fix"));
  EXPECT_EQ(g_squeezes[0].s2, file("gen.fix"));
  EXPECT_EQ(g_squeezes[0].xs1, file("stem"));

  g_squeezes.clear();
  // Item 410 with its third dialog cancelled records no call at all, even though the first two
  // dialogs were answered.
  h->answerOpen(file("w.fix")).answerOpen(file("gen.fix")).cancelDialog();
  mnuGlobusBig_Click(410);
  EXPECT_TRUE(g_squeezes.empty());

  // The batch sets its format before any dialog.
  for (auto [index, word] : {std::pair<int16_t, const char*>{10, "bmp"}, {20, "tif"}}) {
    // A marker value shows that the batch item writes its format word even when the first dialog
    // is cancelled. A cancelled batch still leaves "bmp" or "tif" in CMDExtraStr2.
    CMDExtraStr2 = "unberührt";
    h->cancelDialog();
    mnuGlobusBigBatch_Click(index);
    EXPECT_EQ(CMDExtraStr2, word);
    EXPECT_EQ(status(), "Große Globen: Gesamtprozess abgebrochen");
  }
  g_squeezes.clear();
  // A complete batch run passes the output name in xs1 and the format word in xs2. The last dialog
  // offers the filter that matches the format.
  h->answerOpen(file("w.fix")).answerOpen(file("gen.fix")).answerSave(file("out"));
  mnuGlobusBigBatch_Click(20);
  ASSERT_EQ(g_squeezes.size(), 1u);
  EXPECT_EQ(g_squeezes[0].name, "Glob/Big/Gesamtprozess");
  EXPECT_EQ(g_squeezes[0].xs1, file("out"));
  EXPECT_EQ(g_squeezes[0].xs2, "tif");
  EXPECT_EQ(h->dialogs().back().request.filter.rfind("Tif-Bilder|*.tif", 0), 0u);

  g_squeezes.clear();
  h->answerOpen(file("a_s0001.fix"));
  // Complete export 10 sends "bmp" as the second string. The cancelled run of item 20 only sets
  // the cancel status.
  mnuGlobusBigCompleteExport_Click(10);
  ASSERT_EQ(g_squeezes.size(), 1u);
  EXPECT_EQ(g_squeezes[0].name, "Glob/Big/Cmp/Exportieren");
  EXPECT_EQ(g_squeezes[0].s2, "bmp");
  h->cancelDialog();
  mnuGlobusBigCompleteExport_Click(20);
  EXPECT_EQ(status(), "Große Globen: Fix-Segmentbild in Bmp- oder Tiff-Bild exportieren abgebrochen");
}

TEST_F(CustomMenuTest, GlobeExportNameReplacesOnlyTheFileExtension) {
  // Only the extension of the last path part is replaced; dots in folder names are ignored. A name
  // without an extension gets one added: "/a.b/gore" gives "/a.b/gore.bmp". "a.b.fix" keeps its
  // first dot and gives "a.b.bmp".
  const std::vector<std::array<const char*, 3>> cases = {
      {"gore.fix", "bmp", "gore.bmp"},
      {"/a.b/gore", "bmp", "/a.b/gore.bmp"},
      {"/maps/v1.2/gore", "tif", "/maps/v1.2/gore.tif"},
      {"/maps/v1.2/gore.fix", "tif", "/maps/v1.2/gore.tif"},
      {"C:\\k.arte\\gore", "bmp", "C:\\k.arte\\gore.bmp"},
      {"gore", "bmp", "gore.bmp"},
      {"a.b.fix", "bmp", "a.b.bmp"},
  };
  for (const auto& c : cases) EXPECT_EQ(QRLGlobeExportName(c[0], c[1]), c[2]) << c[0];
}

TEST_F(CustomMenuTest, GlobeImportFailureLeavesAnOldTargetAlone) {
  const std::string src = file("bad.bmp"), target = file("old.fix");
  // The source starts with "XX", not with a bitmap signature, so the import must fail.
  writeAll(src, "XX not a bitmap at all");
  // An older Fix image under the target's name, with its own georeference.
  FIXHeader old;
  uint8_t bands = 1;
  int32_t w = 4, hgt = 3;
  FIXHdrInit(old, w, hgt, bands, 1, "BYTE");
  old.GeoSWPX = 123;
  FIXHdrWrite(old, target);
  ASSERT_EQ(FIXErrCode, 0);
  // Byte snapshot of the old target. The failed import must leave it exactly as it was.
  const std::string before = readAll(target);

  h->answerOpen(src).answerSave(target);
  h->answerBox({"", "", platform::kIdOK, -1});
  mnuGlobusBigImport_Click(10);
  bool reported = false;
  // The failure is found by box title. Its prompt must start with the error text and end with ')'.
  for (const auto& b : h->boxes())
    if (b.title == "Erdkarte importieren") {
      reported = true;
      EXPECT_EQ(b.prompt.rfind("Fehler bei Erdkarte importieren. Fehlercode ", 0), 0u);
      EXPECT_EQ(b.prompt.back(), ')');
    }
  EXPECT_TRUE(reported);
  EXPECT_EQ(readAll(target), before);

  h->cancelDialog();
  mnuGlobusBigImport_Click(20);
  // A cancelled Tiff import only writes its cancel status.
  EXPECT_EQ(status(), "Große Globen: Tiff-Erdkarte in Fixbild importieren abgebrochen");
}

// A 24-bit BMP of w x h grey pixels (value v), rows padded to 4 bytes.
std::string tinyBmp(int w, int h, uint8_t v) {
  // Each pixel row is w*3 bytes rounded up to a multiple of 4. For w = 8 that is 24 bytes; for w =
  // 5, 15 is rounded up to 16.
  const int row = (w * 3 + 3) / 4 * 4;
  // 54 header bytes: a 14-byte file header followed by a 40-byte info header.
  const uint32_t size = 54 + uint32_t(row * h);
  std::string b(size, '\0');
  // Writes x in little-endian order, as the BMP format requires, for example 54 as 36 00 00 00.
  auto put32 = [&b](size_t at, uint32_t x) {
    for (int k = 0; k < 4; ++k) b[at + size_t(k)] = char((x >> (8 * k)) & 0xff);
  };
  b[0] = 'B';
  b[1] = 'M';
  // Fields: file size at offset 2, offset of the pixel data at 10, info header size at 14, width
  // at 18 and height at 22. A positive height means rows are stored bottom-up.
  put32(2, size);
  put32(10, 54);
  put32(14, 40);
  put32(18, uint32_t(w));
  put32(22, uint32_t(h));
  // One plane at offset 26 and 24 bits per pixel at offset 28; compression at 30 stays 0.
  b[26] = 1;
  b[28] = 24;
  put32(34, uint32_t(row * h));
  // Only the w*3 colour bytes of each row are filled; the padding bytes stay zero.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w * 3; ++x) b[54 + size_t(y * row + x)] = char(v);
  return b;
}

// An 8 x 4 grey bitmap is imported. The new Fix image must carry the world extent, -180 on the
// south-west X and 90 on the north-east Y, in degrees.
TEST_F(CustomMenuTest, GlobeImportGivesTheTargetTheWorldGeoreference) {
  const std::string src = file("welt.bmp"), target = file("welt.fix");
  writeAll(src, tinyBmp(8, 4, 90));
  h->answerOpen(src).answerSave(target);
  h->answerBox({"", "", platform::kIdOK, -1});
  mnuGlobusBigImport_Click(10);
  EXPECT_EQ(FIXErrCode, 0);
  // No failure box may appear for a valid source.
  for (const auto& b : h->boxes()) EXPECT_NE(b.title, "Erdkarte importieren") << b.prompt;
  FIXHeader got;
  FIXHdrRead(got, target);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(got.GeoSWPX, fixToCur(-180));
  EXPECT_EQ(got.GeoNEPY, fixToCur(90));
  EXPECT_EQ(got.GeoNUni.trimmed(), "DEGREE");
}

TEST_F(CustomMenuTest, GlobeExportFailureBox) {
  // Exporting a source that does not exist must report a titled failure box and leave no .tif next
  // to it.
  h->answerOpen(file("missing.fix"));
  h->answerBox({"", "", platform::kIdOK, -1});
  mnuGlobusBigExport_Click(20);
  bool reported = false;
  for (const auto& b : h->boxes())
    if (b.title == "Segmentbild in Tiff exportieren") {
      reported = true;
      EXPECT_EQ(b.prompt.rfind("Fehler bei Segmentbild in Tiff exportieren. Fehlercode ", 0), 0u);
    }
  EXPECT_TRUE(reported);
  EXPECT_FALSE(fs::exists(file("missing.tif")));
  h->cancelDialog();
  mnuGlobusBigExport_Click(10);
  EXPECT_EQ(status(), "Große Globen: Fix-Segmentbild in Bmp-Bild exportieren abgebrochen");
}

// ---- test menu ---------------------------------------------------------------------------------------

TEST_F(CustomMenuTest, HexCentConverterKeepsItsValueForTheMeridianTest) {
  // Answers for three rounds. Each value leads to a box with the converted value that asks whether
  // to repeat. Yes leads on to a table box and the next input; No ends the item. So "#ff" gives
  // box 2 "Wert: 255" and table box 3, and "12,5" gives box 4, after which No stops the item.
  h->answerInput("", "#zz");
  h->answerBox("Test wiederholen?", platform::kIdYes);
  h->answerBox("", platform::kIdOK);
  h->answerInput("", "#ff");
  h->answerBox("Test wiederholen?", platform::kIdYes);
  h->answerBox("", platform::kIdOK);
  h->answerInput("", "12,5");
  h->answerBox("Test wiederholen?", platform::kIdNo);
  mnuTest_Click(11);
  ASSERT_EQ(h->inputs().size(), 3u);
  EXPECT_EQ(h->inputs()[0].prompt, "Hex oder Centwert ...");
  ASSERT_EQ(h->boxes().size(), 5u);
  EXPECT_EQ(h->boxes()[2].prompt, "Wert: 255");
  EXPECT_EQ(h->boxes()[2].buttons, platform::kMbYesNoCancel);
  // The table box starts with " ¢", and one of its lines shows the hex form next to its decimal
  // value.
  EXPECT_EQ(h->boxes()[3].prompt.rfind(" ¢", 0), 0u);
  EXPECT_NE(h->boxes()[3].prompt.find("    #ff    255"), std::string::npos);
  EXPECT_EQ(h->boxes()[4].prompt, "Wert: 12,5");
  // The converter leaves its value in the kept field a. The meridian test must offer exactly this
  // value as the first field of its parameter dialog.
  const double kept = QRLTestMenuKept.a;

  // The meridian test offers the kept value as the equatorial radius.
  cancel();
  mnuTest_Click(75);
  ASSERT_FALSE(hfs.paramDialogs.empty());
  EXPECT_DOUBLE_EQ(hfs.paramDialogs.back().first.value[0], kept);

  // An empty entry is read as 0. Cancel at the repeat box ends the item like No.
  h->answerInput("", "");
  h->answerBox("Test wiederholen?", platform::kIdCancel);
  mnuTest_Click(11);
  EXPECT_EQ(h->boxes().back().prompt, "Wert: 0");
}

TEST_F(CustomMenuTest, ClockTestWaitsAHundredTicks) {
  // The three boxes the clock item shows all come from this one queued answer.
  h->answerBox("Eine Frage ...", platform::kIdOK, 3);
  const int64_t before = platform::ticks();
  mnuTest_Click(21);
  // The item waits at least 100 ticks between asking and "So ... fertig ...".
  EXPECT_GE(platform::ticks() - before, 100);
  ASSERT_EQ(h->boxes().size(), 3u);
  EXPECT_EQ(h->boxes()[0].prompt, "Geht die Rechneruhr?");
  EXPECT_EQ(h->boxes()[2].prompt, "So ... fertig ...");
  EXPECT_EQ(status(), "Eine Frage ...");
}

TEST_F(CustomMenuTest, FlagItemsAndFourierCommands) {
  // Both abort signals are set to -1 first, so that item 31 can be seen switching them off.
  FIXAbortSignal = -1;
  MATAbortSignal = -1;
  mnuTest_Click(31);
  EXPECT_EQ(FIXAbortSignal, 0);
  EXPECT_EQ(MATAbortSignal, 0);
  EXPECT_EQ(status(), "Abbruchsignal ausgeschaltet.");
  // Item 42 sets the process flag to -1 and the name to "None"; item 41 clears the flag to 0
  // again.
  mnuTest_Click(42);
  EXPECT_EQ(GLBProcessFlag, -1);
  EXPECT_EQ(GLBProcessName, "None");
  EXPECT_EQ(status(), "Prozessflag gesetzt.");
  mnuTest_Click(41);
  EXPECT_EQ(GLBProcessFlag, 0);
  EXPECT_EQ(status(), "Prozessflag zurückgesetzt.");

  // Items 46 and 47 each record one "UNI" call. The inverse transform also writes a progress text
  // to the status log.
  mnuTest_Click(46);
  mnuTest_Click(47);
  ASSERT_EQ(g_squeezes.size(), 2u);
  expectCall(g_squeezes[0], {"Fouriertransformation", "UNI"});
  expectCall(g_squeezes[1], {"Inverse Fouriertransformation", "UNI"});
  const auto& log = hfs.text2.log;
  EXPECT_NE(std::find(log.begin(), log.end(), "Inverse Fouriertransformation ..."), log.end());

  // Items 51, 61 and 71 each open a form body, recorded in g_bodies in click order.
  mnuTest_Click(51);
  mnuTest_Click(61);
  mnuTest_Click(71);
  std::vector<std::string> windows;
  for (const BodyCall& b : g_bodies) windows.push_back(b.body);
  EXPECT_EQ(windows, (std::vector<std::string>{"QFDIASPL", "QFDIACCT", "QFDIABEZ"}));
}

// The arc of one mode from the meridian box: "Mode k\t<digits with ' and ,><label>".
double modeValue(const std::string& box, int mode) {
  // A tab follows the mode number, so "Mode 1" cannot match "Mode 10".
  const std::string key = "Mode " + std::to_string(mode) + "\t";
  size_t p = box.find(key);
  if (p == std::string::npos) return NAN;
  p += key.size();
  // Digits, commas and minus signs are gathered up to the first other character. Apostrophes used
  // for digit grouping are dropped, and the comma becomes a decimal point. "10'001'965,729'" gives
  // 10001965.729. An absent mode gives NaN.
  std::string digits;
  for (; p < box.size() && (std::isdigit(static_cast<unsigned char>(box[p])) || box[p] == '\'' || box[p] == ',' ||
                            box[p] == '-');
       ++p)
    if (box[p] != '\'') digits += box[p] == ',' ? '.' : box[p];
  return std::stod(digits);
}

TEST_F(CustomMenuTest, MeridianArcAgainstProjGeod) {
  // The presets, and the quarter meridian that PROJ's geod gives for each.
  struct Preset {
    double entered, a, b;
  };
  // Entering 0, -1, -2, -3 or -4 as the radius picks one of these preset axis pairs.
  const Preset presets[] = {{0, 6378137.0, 6356752.3142},
                            {-1, 6378245.0, 6356863.019},
                            {-2, 6377397.155, 6356078.963},
                            {-3, 6378249.145, 6356514.87},
                            {-4, 6378388.0, 6356911.946}};
  for (const Preset& p : presets) {
    SCOPED_TRACE(p.entered);
    QRLTestMenuKept = {};
    QRLTestMenuKept.a = 1;  // no WGS84 fill-in: the preset must come from the entry
    // The entered value goes into the first field of the parameter dialog; the rest are
    // placeholders.
    ok({p.entered, 1, 0, 0});
    cancel();
    h->answerBox("Elliptisches Integral der 1.Ordnung", platform::kIdOK);
    mnuTest_Click(75);
    ASSERT_FALSE(h->boxes().empty());
    const std::string box = h->boxes().back().prompt;
    // The preset must replace both kept axes and set the latitude to 90°, so the box computes the
    // arc from the equator to the pole.
    EXPECT_DOUBLE_EQ(QRLTestMenuKept.a, p.a);
    EXPECT_DOUBLE_EQ(QRLTestMenuKept.b, p.b);
    EXPECT_DOUBLE_EQ(QRLTestMenuKept.B, 90);
    EXPECT_NE(box.find("Bº:\t90,0000 º\r\n"), std::string::npos);

    // The axes are passed to geod with four decimals.
    char a[40], b[40];
    std::snprintf(a, sizeof a, "+a=%.4f", p.a);
    std::snprintf(b, sizeof b, "+b=%.4f", p.b);
    // geod's inverse mode reads "lat1 lon1 lat2 lon2" and prints the two azimuths and the distance
    // in metres. From (0,0) to (90,0) that distance is the quarter meridian.
    std::ofstream("geod_in.txt") << "0 0 90 0\n";
    judge::Options o;
    o.input = "geod_in.txt";
    const judge::Verdict geod = judge::run({"geod", a, b, "-I", "+units=m", "-f", "%.4f"}, o);
    ASSERT_TRUE(geod.answered());
    double az1, az2, dist;
    ASSERT_EQ(std::sscanf(geod.out.c_str(), "%lf %lf %lf", &az1, &az2, &dist), 3) << geod.out;
    // Series mode 1 must agree with geod to within one millimetre for every preset.
    EXPECT_NEAR(modeValue(box, 1), dist, 0.001);
    if (p.entered == 0) { EXPECT_NE(box.find("Mode 1\t10'001'965,729'"), std::string::npos) << box; }
    // Modes 0, 6 and 7 fall back to series 5 in the library.
    for (int mode : {0, 6, 7}) EXPECT_EQ(modeValue(box, mode), modeValue(box, 5)) << mode;
  }
  // With every field 0 and nothing kept, the item fills in WGS84, and mode 1 comes out at the
  // quarter meridian 10001965.729 m.
  EXPECT_NEAR(10001965.729, [&] {
    QRLTestMenuKept = {};
    ok({0, 0, 0, 0});
    cancel();
    h->answerBox("Elliptisches Integral der 1.Ordnung", platform::kIdOK);
    mnuTest_Click(75);
    return modeValue(h->boxes().back().prompt, 1);
  }(), 0.001);
}

TEST_F(CustomMenuTest, InverseMeridianArcTakesNoLatitudeDefault) {
  // -3 is no preset here: a radius of -3 m, which the library must survive.
  QRLTestMenuKept = {};
  // Item 77 takes -3 as a plain radius. The first box shows a = -3 and a latitude of 0, because
  // this item puts in no default latitude.
  ok({-3, 6356752.3142, 0, 0});
  ok({0, 0, 45, 0});
  cancel();
  h->answerBox("Inversion des elliptischen Integrals der 1.Ordnung", platform::kIdOK, 2);
  mnuTest_Click(77);
  ASSERT_EQ(h->boxes().size(), 2u);
  // The dialog's fields: the polar radius and the latitude in degrees, each named once.
  ASSERT_FALSE(hfs.paramDialogs.empty());
  EXPECT_EQ(hfs.paramDialogs.front().first.label[1], "Polradius b");
  EXPECT_EQ(hfs.paramDialogs.front().first.label[2], "Geodätische Breite in Grad B°");
  EXPECT_NE(h->boxes()[0].prompt.find("a: \t-3,0000 m\r\n"), std::string::npos);
  EXPECT_NE(h->boxes()[0].prompt.find("Bº:\t0,0000 º\r\n"), std::string::npos);
  // WGS84 at 45°: the latitude comes back.
  const std::string& t = h->boxes()[1].prompt;
  EXPECT_EQ(t.rfind("Winkel in Bogen und wieder zurück in Winkel\r\n", 0), 0u);
  // The inverted value is read from the 15 characters after "<INV1>\t", with the decimal comma
  // changed to a point. It must return the 45° entered.
  const size_t p = t.find("<INV1>\t");
  ASSERT_NE(p, std::string::npos);
  std::string v = t.substr(p + 7, 15);
  std::replace(v.begin(), v.end(), ',', '.');
  EXPECT_NEAR(std::stod(v), 45, 1e-9);
  EXPECT_NE(t.find("º (Soll wieder der Winkel sein)\r\n"), std::string::npos);

  // Axes of 0 and below in the forward test: no crash, a box all the same.
  QRLTestMenuKept = {};
  // Negative axes in the forward test must still end with the usual result box.
  ok({-8, -5, 0, 0});
  cancel();
  h->answerBox("Elliptisches Integral der 1.Ordnung", platform::kIdOK);
  mnuTest_Click(75);
  EXPECT_EQ(h->boxes().back().title, "Elliptisches Integral der 1.Ordnung");
}

TEST_F(CustomMenuTest, ScriptToBasicString) {
  const std::string src = file("p.rta"), dst = file("p.bas");
  // Windows-1252 bytes: "ä" is 0xE4.
  writeAll(src, "; Kopf\r\n\tLDA\t1 ; laden\r\n\r\nOUT \"\xe4\"\r\n  \r\nEND");
  h->answerOpen(src).answerSave(dst);
  mnuTest_Click(76);
  EXPECT_EQ(readAll(dst),
            "Dim r as String\r\nr = \"\"\r\nr = r & \"LDA 1\" & vbCrLf\r\nr = r & \"OUT \"\"\xe4\"\"\" & "
            "vbCrLf\r\nr = r & \"\" & vbCrLf\r\nr = r & \"END\" & vbCrLf\r\n");
  const auto& log = hfs.text2.log;
  EXPECT_NE(std::find(log.begin(), log.end(), "RTA-Programm in Basic-Stringdefinition umwandeln ..."), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "RTA-Programm in Basic-Stringdefinition umwandeln, Zeile 6"),
            log.end());
  EXPECT_EQ(status(), "RTA-Programm in Basic-Stringdefinition umwandeln: Fertig. ");
  // The source filter reaches the dialog: RTA programs, text files, all files.
  const auto& d = h->dialogs();
  // The source dialog is the second to last; the last is the save dialog for the target.
  EXPECT_EQ(d[d.size() - 2].request.filter.rfind("RTA-Programme|*.rta|Textdateien|*.txt|Alle Dateien|*.*",
                                                   0),
            0u);

  // A missing source leaves an old target alone.
  writeAll(dst, "alt");
  // Called directly, a missing source sets error 38 and the old target is not written.
  QRLRtaToBasicString(file("fehlt.rta"), dst);
  EXPECT_EQ(FIXErrCode, 38);
  EXPECT_EQ(readAll(dst), "alt");
  // Binary bytes pass through; no crash.
  writeAll(src, std::string("\0\x01\xff\n;x\n", 7));
  QRLRtaToBasicString(src, dst);
  EXPECT_EQ(FIXErrCode, 0);
  // sizeof - 1 keeps the embedded NUL while dropping the array's terminator.
  static const char kBinary[] = "Dim r as String\r\nr = \"\"\r\nr = r & \"\0\x01\xff\" & vbCrLf\r\n";
  EXPECT_EQ(readAll(dst), std::string(kBinary, sizeof kBinary - 1));
  // Through the menu, a missing source says why in the status line.
  h->answerOpen(file("fehlt.rta")).answerSave(dst);
  mnuTest_Click(76);
  // Through the menu, the missing source shows up as a length of 0 at the start of the status
  // text.
  EXPECT_EQ(status().rfind("RTA-Programm in Basic-Stringdefinition umwandeln: Dateilänge 0", 0), 0u) << status();
  // A cancelled dialog ends the item.
  h->cancelDialog();
  mnuTest_Click(76);
  // A cancelled dialog leaves error code 91.
  EXPECT_EQ(FIXErrCode, 91);
}

TEST_F(CustomMenuTest, StlExportAsksItsOwnTarget) {
  h->cancelDialog();
  // The STL export opens its own save dialog first, and cancelling it ends the item.
  mnuTest_Click(79);
  ASSERT_EQ(h->dialogs().size(), 1u);
  EXPECT_TRUE(h->dialogs()[0].request.save);
}

TEST_F(CustomMenuTest, ReinitialisationAndGeneration) {
  // Static so the captureless hook can record the generation value seen at the moment of
  // reinitialisation.
  static int16_t seen;
  QRLTestMenuReinit = [] {
    seen = GLBTestGeneration;
    return true;
  };
  h->answerBox("Dynamische Neugenerierung", platform::kIdNo);
  // Answering No to the warning shows no image store.
  mnuTest_Click(81);
  EXPECT_TRUE(hfs.shownStores.empty());
  EXPECT_EQ(h->boxes().back().prompt,
            "Völlige Re-Initialisierung. Alle Bildspeicherinhalte und Hauptspeicherdaten gehen "
            "verloren!\r\n\r\nFortsetzen?");

  h->answerBox("Dynamische Neugenerierung", platform::kIdYes);
  // Yes reinitialises and then shows store 0 once.
  mnuTest_Click(81);
  EXPECT_EQ(status(), "Dynamische Neugenerierung wurde durchgeführt. Hauptspeicherstatus wie Neugeladen.");
  ASSERT_EQ(hfs.shownStores.size(), 1u);
  EXPECT_EQ(hfs.shownStores[0].first, 0);

  GLBTestGeneration = 0;
  seen = 5;
  h->answerBox("Dynamische Neugenerierung", platform::kIdYes);
  // Item 91 sets test generation to -1 before the reinitialisation, so the hook sees -1 and not
  // the 0 set above.
  mnuTest_Click(91);
  EXPECT_EQ(seen, -1);  // set before the initialisation
  EXPECT_EQ(h->boxes().back().prompt.rfind("Testgenerierung wird aktiviert\r\n\r\nVöllige", 0), 0u);
  EXPECT_EQ(status(),
            "Testgenerierung wurde aktiviert. Fehler werden nicht mehr abgefangen und können zu Absturz führen.");
  h->answerBox("Dynamische Neugenerierung", platform::kIdCancel);
  // Cancel leaves the generation at -1. Yes on item 101 switches back to 0 before reinitialising.
  mnuTest_Click(101);
  EXPECT_EQ(GLBTestGeneration, -1);
  h->answerBox("Dynamische Neugenerierung", platform::kIdYes);
  mnuTest_Click(101);
  EXPECT_EQ(seen, 0);
  EXPECT_EQ(status(), "Laufgenerierung wurde aktiviert. Fehlerbehandlungen sind aktiv.");
}

TEST_F(CustomMenuTest, ProgrammedBreak) {
  GLBTestGeneration = 0;
  h->answerBox("Unterbrechung nicht möglich", platform::kIdOK);
  // Outside test generation the break item only explains why it refuses.
  mnuTest_Click(111);
  ASSERT_EQ(h->boxes().size(), 1u);
  EXPECT_EQ(h->boxes()[0].prompt, "Programmunterbrechung ist nur in Testgenerierung möglich");

  // Test generation: No is the default; Yes without a debugger does nothing.
  GLBTestGeneration = -1;
  h->answerBox("Achtung: Quorel wird abstürzen!", platform::kIdYes);
  mnuTest_Click(111);
  ASSERT_EQ(h->boxes().size(), 2u);
  EXPECT_EQ(h->boxes()[1].defaultButton, 2);
  EXPECT_EQ(h->boxes()[1].buttons, platform::kMbYesNo);
}

// ---- help ------------------------------------------------------------------------------------------

std::vector<std::string> g_pages;

TEST_F(CustomMenuTest, HelpPagesGoThroughTheHook) {
  // Without a hook, a help page only writes "not yet available" with its title to the status line.
  mnuHilfe_Click(710);
  EXPECT_EQ(status(), "Hilfeseite noch nicht verfügbar: Über das Programm QUOREL.");
  g_pages.clear();
  // Captureless, so it writes to the file-level g_pages. Each page arrives with an empty extra
  // string.
  SUBHelpShowPageHook = [](const std::string& p, const std::string& extra) { g_pages.push_back(p + "|" + extra); };
  // Item 999 forwards no page, so three entries come from four clicks.
  for (int16_t i : {710, 860, 870, 999}) mnuHilfe_Click(i);
  EXPECT_EQ(g_pages, (std::vector<std::string>{"Über das Programm QUOREL|", "Aktuelle Information|",
                                               "Generierungsinformationen|"}));
}

TEST_F(CustomMenuTest, HelpDocumentationTexts) {
  // Plot state is cleared first, so that the manual built here and the one built by item 740 come
  // from the same state.
  PLTIsInit = 0;
  PLTManualText.clear();
  std::string fixDoc, svgDoc;
  FIXDescFormatDoc(fixDoc);
  SUBSvgDescription(svgDoc);
  const std::vector<std::tuple<int16_t, std::string, std::string>> cases = {
      {740, "VPA-Befehle", PLTBuildManual()},
      {720, "Fixlib-Hilfetext", fixDoc},
      {750, "SVG-Elemente", svgDoc},
      {760, "RTA-Dokumentation", RTAManualText()},
  };
  // Each documentation item opens a non-modal, monospaced text window. The caption doubles as its
  // help page, and the text matches the routine that builds it.
  for (const auto& [index, caption, text] : cases) {
    SCOPED_TRACE(index);
    mnuHilfe_Click(index);
    ASSERT_FALSE(hfs.textWindowShows.empty());
    const auto& [state, modal] = hfs.textWindowShows.back();
    EXPECT_FALSE(modal);
    EXPECT_EQ(state.caption, caption);
    EXPECT_EQ(state.helpPage, caption);
    EXPECT_TRUE(state.monospaced);
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(state.text, text);
  }
  // Four items give exactly four windows; no item opens a second one.
  EXPECT_EQ(hfs.textWindowShows.size(), 4u);
}

}  // namespace
