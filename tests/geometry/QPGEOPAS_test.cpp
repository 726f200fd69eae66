// The control-point set: its commands, marks, questions and .pas/.paz files.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "fixlib/FIXLIB.h"
#include "geometry/QPGEOPAS.h"
#include "platform/dialogs.h"
#include "platform/headless/gtest.h"
#include "plot/PLTLIB.h"
#include "tests/judge.h"

namespace {

using platform::kIdNo;
using platform::kIdOK;
using platform::kIdYes;

// Reads the whole file in binary mode; a missing file gives "".
std::string readBytes(const std::string& name) {
  std::ifstream f(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}
void writeBytes(const std::string& name, const std::string& bytes) {
  // trunc and binary so the file holds exactly the given bytes, CRLF included.
  std::ofstream f(name, std::ios::binary | std::ios::trunc);
  f << bytes;
}

// SetUp puts the global control-point state back to empty and sends every mark and window hook
// into recorders; TearDown restores the default hooks so other tests see none of these.
class GeoSet : public ::testing::Test {
 protected:
  void SetUp() override {
    HFInstall(&hf);
    // Columns are 1-based: 1 flag, 2..3 control point X and Y, 4..5 base point X and Y, one row
    // per point up to GEOMaxPoints.
    GEOPointSet = MATMatrix(GEOMaxPoints, 5);
    GEOPointCount = GEOBaseCount = 0;
    GEOPointShow = 0;
    // -1 is "no point"; a bound point outside 1..count makes code 63 move nothing.
    GEOCaughtPoint = GEOBoundPoint = -1;
    GEOPickX = GEOPickY = 0;
    // Each hook appends one line, so tests compare the exact order of drawing and clearing.
    GEOMarks.draw = [this](int32_t i) { marks.push_back("draw " + std::to_string(i)); };
    GEOMarks.clear = [this](int32_t i) { marks.push_back("clear " + std::to_string(i)); };
    GEOMarks.reset = [this] { marks.push_back("reset"); };
    GEOMarks.close = [this] { marks.push_back("close"); };
    GEOMarks.start = [this] { marks.push_back("start"); };
    GEOWindow.show = [this] { ++shows; };
    GEOWindow.refresh = [this] { ++refreshes; };
    GEOWindow.close = {};
  }
  void TearDown() override {
    GEOMarks = GEOMarkSeam{};
    GEOWindow = GEOWindowHooks{};
    SUBHelpShowPageHook = nullptr;
    HFInstall(nullptr);
  }
  // Dispatches one menu code as the dialog or context menu would.
  void run(int16_t code) { GeoPasspointMenüDo(code); }
  // n control points (i, -i) and m base points (10 i, 20 i).
  void fill(int32_t n, int32_t m) {
    // fill(3, 2) gives rows (_, 1, -1, 10, 20), (_, 2, -2, 20, 40) and (_, 3, -3, _, _), with the
    // base count set to 2.
    for (int32_t i = 1; i <= n; ++i) GEOPointSet(i, 2) = i, GEOPointSet(i, 3) = -i;
    for (int32_t i = 1; i <= m; ++i) GEOPointSet(i, 4) = 10 * i, GEOPointSet(i, 5) = 20 * i;
    GEOPointCount = n;
    GEOBaseCount = m;
  }
  std::string status() const { return hf.text2.text(); }

  // h holds the queued answers for boxes and file dialogs and records what was shown; hf records
  // status text, windows and mouse pointers.
  platform::headless::ScopedHeadless h;
  HFHeadless hf;
  std::vector<std::string> marks;
  int shows = 0, refreshes = 0;
};

TEST_F(GeoSet, StartStepZerosTheSetAndKeepsTheBaseCount) {
  geometryBindCommands();
  fill(3, 4);
  GEOPointShow = -1;
  GEOCaughtPoint = 2;
  // Zeroes all 1200 x 5 cells and the point count, resets display and caught point, and leaves the
  // base count at 4.
  GEOResetPointSet();
  EXPECT_EQ(GEOPointSet, MATMatrix(1200, 5));
  EXPECT_EQ(GEOPointCount, 0);
  EXPECT_EQ(GEOBaseCount, 4);
  EXPECT_EQ(GEOPointShow, 0);
  EXPECT_EQ(GEOCaughtPoint, -1);
  DINIRegisterStep("MatZeros", nullptr);
}

TEST_F(GeoSet, MarksOnlyInTheActiveDialogClearedDownDrawnUp) {
  fill(5, 0);
  GEOBoundPoint = 2;
  GEOPickX = 7;
  GEOPickY = 8;
  // GEOPointShow 0 is the passive display: the point moves, but no marks are drawn.
  run(63);  // passive display: the set changes without marks
  EXPECT_TRUE(marks.empty());
  EXPECT_EQ(GEOPointSet(2, 2), 7);
  GEOPointShow = -1;
  run(63);
  // With the dialog active (-1), marks from the last point down to the moved one are cleared, then
  // drawn back upward: 5..2 cleared, 2..5 drawn.
  EXPECT_EQ(marks, (std::vector<std::string>{"clear 5", "clear 4", "clear 3", "clear 2", "draw 2", "draw 3",
                                             "draw 4", "draw 5"}));
  EXPECT_EQ(status(), "Passpunkt 2 versetzt.");
  EXPECT_EQ(hf.shownStores.size(), 1u);
  // A bound point outside 1..count moves nothing.
  for (int32_t b : {-1, 0, 6, 1201}) {
    marks.clear();
    GEOBoundPoint = b;
    GEOPickX = 99;
    run(63);
    EXPECT_TRUE(marks.empty()) << b;
  }
  EXPECT_EQ(GEOPointSet(5, 2), 5);
}

TEST_F(GeoSet, AddDeleteAndLimits) {
  GEOPointShow = -1;
  GEOPickX = 1.5;
  GEOPickY = 2.5;
  // Code 40 appends the pick as point count + 1 and draws only that mark; code 60 removes the last
  // point.
  run(40);
  EXPECT_EQ(GEOPointCount, 1);
  EXPECT_EQ(GEOPointSet(1, 2), 1.5);
  EXPECT_EQ(status(), "Passpunkt 1 hinzugefügt.");
  EXPECT_EQ(marks, std::vector<std::string>{"draw 1"});
  run(60);
  EXPECT_EQ(GEOPointCount, 0);
  EXPECT_EQ(status(), "Passpunkt 1 gelöscht.");
  run(60);
  EXPECT_EQ(status(), "Es gibt keine Passpunkte, die gelöscht werden könnten ...");
  // At 1200 points code 40 adds nothing and only refreshes.
  fill(1200, 0);
  marks.clear();
  const int before = refreshes;
  hf.text2.setText("x");
  run(40);
  EXPECT_EQ(GEOPointCount, 1200);
  EXPECT_TRUE(marks.empty());
  EXPECT_EQ(refreshes, before + 1);
  EXPECT_EQ(status(), "x");
  // Unknown codes do nothing.
  for (int16_t c : {0, 21, 41, 500, 1000}) run(c);
  EXPECT_EQ(status(), "x");
}

TEST_F(GeoSet, QuestionsGoOnOnlyWithYes) {
  struct Case {
    int16_t code;
    int points, bases;
    const char* question;
    int expectPoints, expectBases;  // after Yes
  };
  const Case cases[] = {
      {120, 3, 2, "Alle bestehenden Passpunkte löschen?\r\n\r\n(Die Basispunkte bleiben erhalten.)", 0, 2},
      {200, 3, 2, "Alle bestehenden Basispunkte löschen?\r\n\r\n(Die Passpunkte bleiben erhalten.)", 3, 0},
      {240, 3, 0,
       "Es sollen alle Passpunktpaare, d. h. alle Passpunkte und Basispunkte gelöscht werden.\r\n\r\nAlles löschen?", 0,
       0},
      {140, 3, 2, "Alle bestehenden Basispunkte überschreiben?", 3, 3},
      {150, 3, 2, "Alle bestehenden Passpunkte mit den Basispunkten überschreiben?", 2, 2},
      {145, 3, 2, "Passpunkte und Basispunkte tauschen?", 2, 3},
  };
  for (const Case& c : cases) {
    // No and Cancel must leave both counts as filled; only Yes applies the action. fill runs again
    // for each answer, so each starts from the same set.
    for (int answer : {kIdNo, platform::kIdCancel, kIdYes}) {
      fill(c.points, c.bases);
      h->answerBox("Sicherheitsabfrage", answer);
      run(c.code);
      ASSERT_FALSE(h->boxes().empty());
      EXPECT_EQ(h->boxes().back().prompt, c.question) << c.code;
      EXPECT_EQ(h->boxes().back().buttons, platform::kMbYesNoCancel);
      EXPECT_EQ(GEOPointCount, answer == kIdYes ? c.expectPoints : c.points) << c.code << " " << answer;
      EXPECT_EQ(GEOBaseCount, answer == kIdYes ? c.expectBases : c.bases) << c.code << " " << answer;
    }
  }
}

TEST_F(GeoSet, SwapTwiceRestoresAndCopyKeepsRowsBeyond) {
  // i * 0.1 + j * 1e-7 makes every cell distinct, so any cell moved or left behind shows in the
  // comparison.
  for (int32_t i = 1; i <= 1200; ++i)
    for (int32_t j = 1; j <= 5; ++j) GEOPointSet(i, j) = i * 0.1 + j * 1e-7;
  GEOPointCount = 7;
  GEOBaseCount = 0;
  const MATMatrix before = GEOPointSet;
  GEOPointShow = -1;
  // With no base points the swap asks nothing, and it swaps all 1200 rows, not only the counted
  // ones: row 1200 column 2 takes the old column 4.
  run(145);  // no base points: no question
  EXPECT_EQ(GEOPointCount, 0);
  EXPECT_EQ(GEOBaseCount, 7);
  EXPECT_EQ(GEOPointSet(1200, 2), before(1200, 4));
  h->answerBox("Sicherheitsabfrage", kIdYes);
  run(145);
  EXPECT_EQ(GEOPointSet, before);
  EXPECT_EQ(GEOPointCount, 7);
  EXPECT_EQ(GEOBaseCount, 0);
  EXPECT_EQ(status(), "Passpunkte und Basispunkte getauscht.");

  fill(4, 6);
  h->answerBox("Sicherheitsabfrage", kIdYes);
  // Copying control to base points writes only rows 1..4: row 5 keeps its base X 50 and row 6 its
  // base Y 120 from fill(4, 6).
  run(140);
  EXPECT_EQ(GEOBaseCount, 4);
  EXPECT_EQ(GEOPointSet(4, 4), 4);
  EXPECT_EQ(GEOPointSet(5, 4), 50);
  EXPECT_EQ(GEOPointSet(6, 5), 120);
  EXPECT_EQ(status(), "Alle Passpunkte in Basispunkte kopiert.");
}

TEST_F(GeoSet, BurnInAsksTenLinesWithNoAsDefault) {
  run(110);
  EXPECT_EQ(status(), "Passpunkte einbrennen: Es sind keine gültigen Passpunkte da.");
  fill(3, 0);
  GEOPointShow = -1;
  h->answerBox("Sicherheitsabfrage", kIdYes);
  run(110);
  ASSERT_EQ(h->boxes().size(), 1u);
  const auto& box = h->boxes()[0];
  // Button 2 is the default, so a plain Enter answers No.
  EXPECT_EQ(box.defaultButton, 2);
  std::vector<std::string> lines;
  for (size_t p = 0, q; (q = box.prompt.find("\r\n", p)) != std::string::npos; p = q + 2)
    lines.push_back(box.prompt.substr(p, q - p));
  ASSERT_EQ(lines.size(), 13u);
  for (size_t k : {2u, 7u, 11u}) EXPECT_EQ(lines[k], "");
  int count = 0;
  for (const std::string& l : lines) {
    if (l.empty()) continue;
    ++count;
    size_t chars = 0;  // code points
    // Counts code points by skipping UTF-8 continuation bytes (10xxxxxx), so "ü", 2 bytes, counts
    // once and each text line must be exactly 56 wide.
    for (unsigned char c : l) chars += (c & 0xC0) != 0x80;
    EXPECT_EQ(chars, 56u) << l;
  }
  EXPECT_EQ(count, 10);
  EXPECT_EQ(lines[0], "Beim Einbrennen werden die Markierungen der Passpunkte  ");
  // The word broken over two lines stays one word: "Pass-" "punkte".
  EXPECT_NE(box.prompt.find("Wenn man neue Pass-   \r\npunkte setzt,  entstehen"), std::string::npos);
  EXPECT_EQ(marks, (std::vector<std::string>{"draw 1", "draw 2", "draw 3"}));
  EXPECT_EQ(status(), "Passpunkte einbrennen: 3 Passpunkte eingebrannt. Fertig.");
}

TEST_F(GeoSet, SavedFilesHaveTheLibraryLayout) {
  fill(4, 3);
  h->answerSave("four.pas");
  run(80);
  EXPECT_EQ(status(), "Passpunktsatz sichern: 3 Passpunktpaare gesichert.");
  // Only the 3 base-point pairs are written, not the 4 control points: a header line, "rows 5 1
  // 1", then flag 1 and both pairs, each field followed by a tab and each line ended by CRLF.
  EXPECT_EQ(readBytes("four.pas"),
            "Passpoint File\r\n3\t5\t1\t1\t\r\n1\t1\t-1\t10\t20\t\r\n1\t2\t-2\t20\t40\t\r\n1\t3\t-3\t30\t60\t\r\n");
  ASSERT_FALSE(h->dialogs().empty());
  EXPECT_EQ(h->dialogs().back().request.title, "Passpunktsatz sichern");

  GEOPointSet(1, 4) = 2.5, GEOPointSet(1, 5) = -4;
  GEOPointSet(2, 4) = 1000000, GEOPointSet(2, 5) = 0.125;
  GEOBaseCount = 2;
  h->answerSave("two.paz");
  run(160);
  EXPECT_EQ(status(), "Basispunkte in Nullpunktdatei gesichert: Fertig.");
  // The zero-point file repeats the base columns in both pairs; 1000000 is written without an
  // exponent.
  EXPECT_EQ(readBytes("two.paz"),
            "Zeropoint File\r\n2\t5\t1\t1\t\r\n1\t2.5\t-4\t2.5\t-4\t\r\n1\t1000000\t0.125\t1000000\t0.125\t\r\n");

  // Too few pairs, and a cancelled dialog.
  GEOBaseCount = 1;
  // Both runs below fail, each showing one Fehlermitteilung box.
  h->answerBox("Fehlermitteilung", kIdOK, 2);
  run(80);
  EXPECT_EQ(status(), "Der aktuelle Passpunktsatz hat nicht wie erforderlich mindestens 2 gültige Passpunktpaare.");
  run(160);
  EXPECT_EQ(status(), "Der aktuelle Passpunktsatz hat nicht wie erforderlich mindestens 2 gültige Basispunkte.");
  GEOBaseCount = 3;
  h->cancelDialog();
  run(80);
  EXPECT_EQ(status(), "Passpunktsatz sichern abgebrochen.");
  h->cancelDialog();
  run(160);
  EXPECT_EQ(status(), "Basispunkte in Nullpunktdatei sichern abgebrochen.");
}

TEST_F(GeoSet, LoadReplacesTheSetAndPasReadsAsPaz) {
  fill(3, 2);
  h->answerSave("pairs.pas");
  run(80);
  GEOPointShow = -1;
  h->answerBox("Sicherheitsabfrage", kIdYes).answerOpen("pairs.pas");
  // Loading replaces the whole set: row 3 left from fill is zeroed, the file's flag 1 is not taken
  // into column 1, and the marks are reset before each point is drawn.
  run(100);
  EXPECT_EQ(GEOPointCount, 2);
  EXPECT_EQ(GEOBaseCount, 2);
  EXPECT_EQ(GEOPointSet(2, 3), -2);
  EXPECT_EQ(GEOPointSet(2, 5), 40);
  EXPECT_EQ(GEOPointSet(3, 2), 0);  // the whole set was zeroed
  EXPECT_EQ(GEOPointSet(1, 1), 0);  // the flag column stays 0
  EXPECT_EQ(marks, (std::vector<std::string>{"reset", "draw 1", "draw 2"}));
  EXPECT_EQ(status(), "Passpunktsatz neu aus Datei pairs.pas geladen.");

  // A .pas as a zero-point file: columns 4 and 5 only.
  GEOPointSet(1, 2) = 77;
  GEOPointCount = 1;
  h->answerBox("Sicherheitsabfrage", kIdYes).answerOpen("pairs.pas");
  run(180);
  EXPECT_EQ(GEOBaseCount, 2);
  EXPECT_EQ(GEOPointCount, 1);
  EXPECT_EQ(GEOPointSet(1, 2), 77);
  EXPECT_EQ(GEOPointSet(2, 4), 20);
  EXPECT_EQ(status(), "Basispunkte neu aus Datei pairs.pas geladen.");

  h->answerBox("Sicherheitsabfrage", kIdYes).cancelDialog();
  run(180);
  EXPECT_EQ(status(), "Basispunkte laden abgebrochen");
  // With no control points code 100 asks no question, so only the cancelled file dialog is queued.
  GEOPointCount = 0;
  h->cancelDialog();
  run(100);
  EXPECT_EQ(status(), "Passpunktsatz laden abgebrochen");
}

// matFile(2, 3) gives "x\r\n2\t3\r\n1\t1\t1\t\r\n1\t1\t1\t\r\n", the same layout the writer
// produces, filled with ones.
std::string matFile(int32_t rows, int32_t cols) {
  std::string s = "x\r\n" + std::to_string(rows) + "\t" + std::to_string(cols) + "\r\n";
  for (int32_t i = 0; i < rows; ++i) {
    for (int32_t j = 0; j < cols; ++j) s += "1\t";
    s += "\r\n";
  }
  return s;
}

TEST_F(GeoSet, RefusedFilesLeaveEverythingUnchanged) {
  struct Case {
    const char* name;
    // A header that declares 2000000000 rows gives code 24, as a missing file does; a header with
    // only a row count gives 28.
    std::string content;  // empty: the file does not exist
    int16_t code;
    std::string box, status;
  };
  const std::string tooMany = "Passpunktdatei hat 1201 Punkte. Es sind aber nur bis 1200 Punkte möglich.";
  const std::string tooManyBase = "Basispunktdatei hat 1201 Punkte. Es sind aber nur bis 1200 Punkte möglich.";
  const std::string cols = "Passpunktdatei hat nicht wie erforderlich 5 Spalten mit FLAG PASSX PASSY BASEX BASEY.";
  const std::string few = "Passpunktdatei hat nicht wie gefordert mindestens 2 Punkte.";
  const std::string baseFew = "Basispunktdatei hat nicht wie erforderlich mindestens 2 Punkte.";
  const std::string baseCols = "Basispunktdatei hat nicht wie erforderlich 5 Spalten FLAG BX BY BX BY.";
  // rows3.paz has 3 base points while 5 control points are set, so the reader refuses it.
  const std::string confused =
      "Punktverwirrung: Basispunktdatei hat weniger Basispunkte, als Passpunkte da sind. Lesen wird abgelehnt.";
  const Case cases[] = {
      {"huge.pas", "x\r\n2000000000\t5\r\n1\t2\t3\t4\t5\r\n", 100,
       "Fehler beim Passpunktsatz laden. Fehlercode: 24", "Fehler beim Passpunktsatz laden. Fehlercode: 24"},
      {"short.pas", "x\r\n7\r\n", 100, "Fehler beim Passpunktsatz laden. Fehlercode: 28",
       "Fehler beim Passpunktsatz laden. Fehlercode: 28"},
      {"missing.pas", "", 100, "Fehler beim Passpunktsatz laden. Fehlercode: 24",
       "Fehler beim Passpunktsatz laden. Fehlercode: 24"},
      {"cols4.pas", matFile(3, 4), 100, cols, cols},
      {"row1.pas", matFile(1, 5), 100, few, few},
      {"rows1201.pas", matFile(1201, 5), 100, tooMany, "Passpunktdatei hat zu viele Punkte."},
      {"huge.paz", "x\r\n2000000000\t5\r\n", 180, "Fehler beim Basispunkte laden. Fehlercode: 24",
       "Fehler beim Basispunkte laden. Fehlercode: 24"},
      {"row1.paz", matFile(1, 5), 180, baseFew, baseFew},
      {"cols4.paz", matFile(3, 4), 180, baseCols, baseCols},
      {"rows1201.paz", matFile(1201, 5), 180, tooManyBase, tooManyBase},
      {"rows3.paz", matFile(3, 5), 180, confused, confused},
  };
  for (const Case& c : cases) {
    // Removes a file left by an earlier run, so an empty content really means a missing file.
    std::remove(c.name);
    if (!c.content.empty()) writeBytes(c.name, c.content);
    fill(5, 4);
    GEOPointShow = -1;
    const MATMatrix before = GEOPointSet;
    marks.clear();
    h->clearRecords();
    h->answerBox("Sicherheitsabfrage", kIdYes).answerBox("Fehlermitteilung", kIdOK).answerOpen(c.name);
    run(c.code);
    EXPECT_EQ(GEOPointSet, before) << c.name;
    EXPECT_EQ(GEOPointCount, 5) << c.name;
    EXPECT_EQ(GEOBaseCount, 4) << c.name;
    EXPECT_TRUE(marks.empty()) << c.name;
    // Two boxes: the Yes question, then the error. For rows1201.pas the status line is shorter
    // than the box.
    ASSERT_EQ(h->boxes().size(), 2u) << c.name;
    EXPECT_EQ(h->boxes()[1].title, "Fehlermitteilung");
    EXPECT_EQ(h->boxes()[1].prompt, c.box) << c.name;
    EXPECT_EQ(status(), c.status) << c.name;
  }
  // 1200 rows load.
  writeBytes("rows1200.pas", matFile(1200, 5));
  h->answerBox("Sicherheitsabfrage", kIdYes).answerOpen("rows1200.pas");
  run(100);
  EXPECT_EQ(GEOPointCount, 1200);
}

TEST_F(GeoSet, NumpyReadsWrittenFilesAndWritesLoadableOnes) {
  QUOREL_NEED_JUDGES(.python = {"numpy"});
  fill(3, 3);
  // 1234567.89123457 has 15 significant digits and must survive the write and numpy's read
  // unchanged.
  GEOPointSet(1, 2) = 1234567.89123457;  // the writer keeps 15 digits
  GEOPointSet(2, 5) = -0.000123456789;
  GEOPointSet(3, 4) = 1e-7;
  h->answerSave("np.pas").answerSave("np.paz");
  run(80);
  run(160);
  // skiprows=2 skips the two header lines; both files read as 3 x 5, and b[2,1] equals b[2,3]
  // because the .paz repeats the base columns. savetxt writes a space-separated file with LF
  // endings, which the loader must also accept.
  const judge::Verdict v = judge::python(
      "import numpy as np\n"
      "a = np.loadtxt('np.pas', skiprows=2)\n"
      "b = np.loadtxt('np.paz', skiprows=2)\n"
      "print(a.shape, b.shape)\n"
      "print(repr(a[0,1]), repr(a[1,4]), repr(a[2,3]), repr(b[2,1]), repr(b[2,3]))\n"
      "m = np.array([[1, 0.5, -2.25, 1e6, 3.125], [1, 7, 8, 9, 10], [1, -1e-5, 2, 3, 4]])\n"
      "np.savetxt('np_in.pas', m, header='Passpoint File\\n3 5 1 1', comments='')\n");
  ASSERT_TRUE(v.answered());
  EXPECT_EQ(v.out, "(3, 5) (3, 5)\n1234567.89123457 -0.000123456789 1e-07 1e-07 1e-07\n");
  h->answerBox("Sicherheitsabfrage", kIdYes).answerOpen("np_in.pas");
  run(100);
  EXPECT_EQ(GEOPointCount, 3);
  EXPECT_EQ(GEOPointSet(1, 2), 0.5);
  EXPECT_EQ(GEOPointSet(1, 3), -2.25);
  EXPECT_EQ(GEOPointSet(1, 4), 1e6);
  EXPECT_EQ(GEOPointSet(3, 2), -1e-5);
  EXPECT_EQ(GEOPointSet(2, 5), 10);
}

TEST_F(GeoSet, DialogOpenCloseAndReopen) {
  fill(2, 0);
  PLTToolIndex = 0;
  GEODialogOpen();
  // Opening sets the active display, tool 1 and mouse pointer 2, then draws a mark for each point
  // after start and reset.
  EXPECT_EQ(GEOPointShow, -1);
  EXPECT_EQ(PLTToolIndex, 1);
  EXPECT_EQ(hf.pictureMousePointers, std::vector<int16_t>{2});
  EXPECT_EQ(marks, (std::vector<std::string>{"start", "reset", "draw 1", "draw 2"}));
  EXPECT_EQ(status(), "Passpunkteingabe ist eröffnet. Click=Punkt, Rechtsclick=Kontextmenü.");
  EXPECT_EQ(hf.shownStores.size(), 1u);
  // Opening again only shows the window.
  marks.clear();
  const int s = shows;
  GEODialogOpen();
  EXPECT_TRUE(marks.empty());
  EXPECT_EQ(shows, s + 1);
  // The passive display first closes the dialog: no marks stay behind.
  GEOShowOpen();
  EXPECT_EQ(marks, std::vector<std::string>{"close"});
  EXPECT_EQ(GEOPointShow, 0);
  EXPECT_EQ(status(), "Passpunktanzeige ist aktiviert.");
  EXPECT_EQ(hf.text2.log.end()[-2], "Passpunktdialog beendet. Alle Punktmarken wieder gelöscht.");
  run(520);
  EXPECT_EQ(status(), "Passpunktanzeige beendet.");
  // Closing the dialog and ending the passive display each set mouse pointer 0.
  EXPECT_EQ(hf.pictureMousePointers, (std::vector<int16_t>{2, 0, 0}));
}

TEST_F(GeoSet, HelpPageThroughTheHook) {
  run(510);
  EXPECT_EQ(status(), "Hilfeseite noch nicht verfügbar: Passpunkteingabe.");
  // Static because the captureless lambda stored as the hook cannot refer to a local.
  static std::string page;
  SUBHelpShowPageHook = [](const std::string& p, const std::string& extra) { page = p + "|" + extra; };
  run(510);
  EXPECT_EQ(page, "Passpunkteingabe|");
}

// The plot library's crosses: moving a point and closing the dialog leave
// store 0 exactly as it was, and the coordinate mode comes back.
TEST_F(GeoSet, PlotLibraryMarksLeaveNoTrace) {
  // A 120 x 80 single-band image in store 0 with distinct values x * 7 + y, so any pixel left
  // changed by a cross is found.
  int32_t X = 120, Y = 80;
  uint8_t nb = 1;
  FIXHdrInit(RMHeader[0], X, Y, nb, 1, "SINGLE");
  RMMat[0].redimImage(X, Y, 1);
  for (int64_t y = RMMat[0].ylo(); y <= RMMat[0].yhi(); ++y)
    for (int64_t x = RMMat[0].xlo(); x <= RMMat[0].xhi(); ++x) RMMat[0].at(x, y, 1) = static_cast<float>(x * 7 + y);
  RMOccupied[0] = -1;
  const ImageMatrix before = RMMat[0];
  auto same = [&] { return std::equal(before.data(), before.data() + before.size(), RMMat[0].data()); };
  GEOMarks = GEOPlotLibraryMarks();
  // Five points over the picture, in the geo coordinates of its pixels.
  double gx = 0, gy = 0;
  for (int32_t i = 1; i <= 5; ++i) {
    // Pixel (15 i, 10 i) in the geo coordinates of the header, so all five points lie on the
    // picture.
    FIXCoordImg2Geo(RMHeader[0], 15.0 * i, 10.0 * i, gx, gy);
    GEOPointSet(i, 2) = gx;
    GEOPointSet(i, 3) = gy;
  }
  GEOPointCount = 5;
  GEODialogOpen();
  EXPECT_EQ(COORDMODE, 1);
  // Opening the dialog draws the crosses into the store and sets COORDMODE to 1.
  EXPECT_FALSE(same());
  // Set to 2 so the check after the move shows the mode is put back and not forced to 1.
  COORDMODE = 2;
  FIXCoordImg2Geo(RMHeader[0], 60, 40, GEOPickX, GEOPickY);
  GEOBoundPoint = 2;
  run(63);
  EXPECT_EQ(COORDMODE, 2);
  GEODialogCloseSteps();
  // After closing, every pixel must be the same as before the dialog opened.
  EXPECT_TRUE(same());
  // Clears store 0 and the cross table so later tests do not see this image.
  RMMat[0] = ImageMatrix{};
  RMHeader[0] = FIXHeader{};
  RMOccupied[0] = 0;
  PLTCrossTable1 = PLTCrossTableData{};
}

}  // namespace
