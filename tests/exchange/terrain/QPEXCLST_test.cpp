// The XYZ list commands: the two line rules, scaling, the direct and the
// memory-buffered import with their geometry, the precision command and the
// export with its number patterns.
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "core/QMSQUEEZ.h"
#include "exchange/terrain/ExchangeTerrainCommands.h"
#include "exchange/terrain/QPEXCLST.h"
#include "matlib/QRLLIB_numbers.h"
#include "exchange_test_util.h"
#include "tests/heap_bytes.h"
#include "platform/dialogs.h"

namespace {

using exchangetest::ExchangeTest;

class ListTest : public ExchangeTest {
 protected:
  void SetUp() override {
    ExchangeTest::SetUp();
    EXCLstResetFactors();
  }
  float px(int64_t x, int64_t y) const { return RMMat[0].at(x, y, 1); }
  // A direct (or memory-buffered) import of text, confirmed with g, r, order.
  void importText(const std::string& text, double g, double r, double order, bool mem = false) {
    writeFile("in.xyz", text);
    h->answerOpen(file("in.xyz"));
    h->answerBox("Analysieren", platform::kIdOK);
    hf.paramDialogAnswers.push_back({false, std::array<double, 4>{g, r, order, 10000}});
    if (mem) EXCLstImportMem();
    else EXCLstImport();
  }
  int32_t cols() const { return RMHeader[0].ImgXXXX.lo; }
  int32_t rows() const { return RMHeader[0].ImgYYYY.lo; }
};

TEST(ListLines, DirectRuleTakesLastThreeWords) {
  struct Case {
    const char* line;
    uint8_t err;
    double x, y, z;
  } cases[] = {
      {"17 4711.5 5430.2 312.75", 0, 4711.5, 5430.2, 312.75},
      {"  1;2,3", 0, 1, 2, 3},
      {"1\t2 # 3", 0, 1, 2, 3},
      {"1::2 ;; 3   ", 0, 1, 2, 3},
      {"X Y Z", 0, 0, 0, 0},
      {"1 2", 1, 0, 0, 0},
      {"1,5 2,5 3", 0, 2, 5, 3},
      {"", 1, 0, 0, 0},
      {"\0", 1, 0, 0, 0},  // a line of one NUL character
  };
  for (const auto& c : cases) {
    double x = -1, y = -1, z = -1;
    EXPECT_EQ(EXCLstParseLine(c.line, x, y, z), c.err) << c.line;
    EXPECT_EQ(x, c.x) << c.line;
    EXPECT_EQ(y, c.y) << c.line;
    EXPECT_EQ(z, c.z) << c.line;
  }
}

TEST(ListLines, BufferedRuleCollapsesOnlyShortRuns) {
  auto spaced = [](int n) { return "1 7" + std::string(static_cast<size_t>(n), ' ') + "9"; };
  struct Case {
    std::string line;
    bool ok;
    double x, y, z;
  } cases[] = {
      {"1\t2,3", true, 1, 2, 3},
      {"1;2;3", false, 0, 0, 0},
      {spaced(10), true, 1, 7, 9},
      {spaced(11), true, 7, 0, 9},
      {spaced(12), true, 1, 7, 9},
      {spaced(14), true, 7, 0, 9},
      {"5 +1.5e2 -2D1 .5", true, 150, -20, 0.5},
      {"a 1x 2y", true, 0, 1, 2},
      {"1 2", false, 0, 0, 0},
  };
  for (const auto& c : cases) {
    double x = -1, y = -1, z = -1;
    EXPECT_EQ(EXCLstParseBuffered(c.line, x, y, z), c.ok) << "[" << c.line << "]";
    if (!c.ok) continue;
    EXPECT_EQ(x, c.x) << "[" << c.line << "]";
    EXPECT_EQ(y, c.y) << "[" << c.line << "]";
    EXPECT_EQ(z, c.z) << "[" << c.line << "]";
  }
}

// The rule written out literally: replacements on the whole line, then split.
std::vector<std::string> literalWords(std::string s) {
  for (char& c : s)
    if (c == '\t' || c == ',') c = ' ';
  const size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return {};
  s = s.substr(a, s.find_last_not_of(' ') - a + 1);
  for (std::string run : {"    ", "   ", "  "}) {
    std::string out;
    for (size_t i = 0; i < s.size();) {
      if (s.compare(i, run.size(), run) == 0) {
        out += ' ';
        i += run.size();
      } else {
        out += s[i++];
      }
    }
    s = out;
  }
  std::vector<std::string> words;
  size_t start = 0;
  for (size_t b; (b = s.find(' ', start)) != std::string::npos; start = b + 1) words.push_back(s.substr(start, b - start));
  words.push_back(s.substr(start));
  return words;
}

TEST(ListLines, BufferedRuleMatchesTheLiteralReplacements) {
  uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
  const char pieces[] = {' ', ' ', ' ', '\t', ',', '1', '2', '7', '.', '-'};
  for (int k = 0; k < 20000; ++k) {
    std::string line;
    const int len = static_cast<int>(next() % 40);
    for (int i = 0; i < len; ++i) line += pieces[next() % sizeof pieces];
    const auto words = literalWords(line);
    double x, y, z;
    const bool ok = EXCLstParseBuffered(line, x, y, z);
    ASSERT_EQ(ok, words.size() >= 3) << "[" << line << "]";
    if (!ok) continue;
    // Each word alone reads as the same number (an empty word as 0).
    auto alone = [](const std::string& w) {
      double a = 0, b = 0, c = 0;
      if (!w.empty()) EXCLstParseBuffered("0 0 " + w, a, b, c);
      return c;
    };
    EXPECT_EQ(x, alone(words[words.size() - 3])) << "[" << line << "]";
    EXPECT_EQ(y, alone(words[words.size() - 2])) << "[" << line << "]";
    EXPECT_EQ(z, alone(words[words.size() - 1])) << "[" << line << "]";
  }
}

TEST(ListLines, DirectNumbersAreThoseOfQRLStrToDbl) {
  uint32_t seed = 777;
  auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
  const char pieces[] = {'0', '1', '5', '9', '.', '.', '-', '+', 'e', 'D', 'x', '\xc3'};
  std::vector<std::string> words = {"-0", "-0.000", "+.5", "1.", ".", "-", "00012.50", "1e400", "123456789012345678901234567890.5"};
  for (int k = 0; k < 20000; ++k) {
    std::string w;
    const int len = 1 + static_cast<int>(next() % 45);
    for (int i = 0; i < len; ++i) w += pieces[next() % (k % 2 ? 6 : sizeof pieces)];
    words.push_back(w);
  }
  for (const std::string& w : words) {
    double x, y, z;
    ASSERT_EQ(EXCLstParseLine("0 0 " + w, x, y, z), 0) << w;
    const double want = QRLStrToDbl(w);
    EXPECT_EQ(std::memcmp(&z, &want, sizeof z), 0) << "[" << w << "] " << z << " vs " << want;
  }
}

TEST(ListLines, ScalingIsHalfEvenAndRefusesLargeValues) {
  int32_t v = 0;
  EXPECT_TRUE(EXCLstScale(0.25, 10, v));
  EXPECT_EQ(v, 2);
  EXPECT_TRUE(EXCLstScale(0.75, 10, v));
  EXPECT_EQ(v, 8);
  EXPECT_TRUE(EXCLstScale(4711.56, 10, v));
  EXPECT_EQ(v, 47116);
  EXPECT_FALSE(EXCLstScale(300000000, 10, v));
  EXPECT_TRUE(EXCLstScale(200000000, 10, v));
  EXPECT_EQ(v, 2000000000);
  EXPECT_FALSE(EXCLstScale(std::numeric_limits<double>::quiet_NaN(), 10, v));
}

TEST_F(ListTest, DirectImportBuildsTheGridOfTheExample) {
  std::string text;
  for (int x = 1020; x <= 1230; x += 30)
    for (int y = 2000; y <= 2110; y += 55) text += std::to_string(x) + " " + std::to_string(y) + " 5\r\n";
  text += "1020 2000 7.5\n";  // a later point in the same pixel wins; LF ends a line
  text += "1 1 1\n";          // 6 bytes: never read
  importText(text, 50, 0, 0);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(cols(), 6);
  EXPECT_EQ(rows(), 3);
  EXPECT_EQ(cur(RMHeader[0].GeoSWPX), 1000);
  EXPECT_EQ(cur(RMHeader[0].GeoSWPY), 2000);
  EXPECT_EQ(cur(RMHeader[0].GeoNEPX), 1250);
  EXPECT_EQ(cur(RMHeader[0].GeoNEPY), 2100);
  EXPECT_EQ(RMFileName[0], "<Aus Lst importiert>");
  EXPECT_EQ(RMOccupied[0], -1);
  EXPECT_EQ(px(1, 1), 7.5f);
  EXPECT_EQ(px(6, 3), 5.0f);
  EXPECT_EQ(LSTStatistics.Count, 25);
  EXPECT_EQ(status(), "Listen-Import: Fertig.");
  // The analysis box: 14-character labels and the patterns.
  ASSERT_FALSE(h->boxes().empty());
  const std::string& box = h->boxes().back().prompt;
  EXPECT_NE(box.find("Insgesamt Punkte ausgewertet \t25\r\n"), std::string::npos) << box;
  EXPECT_NE(box.find("Minimum-X     \t0001020.0000 m\r\n"), std::string::npos) << box;
  EXPECT_NE(box.find("Maximum-Z(H)  \t  00007.5000 m"), std::string::npos) << box;
  EXPECT_NE(box.find("Fläche        \t"), std::string::npos) << box;
}

TEST_F(ListTest, BorderRoundingWidensBeforeSnapping) {
  // Points of different offsets snap to multiples of the grid width, points
  // 34 (or 66) off them to the nodes that offset off.
  struct Case {
    double x1, x2;
    double swx, nex;
  } cases[] = {{1234, 1250, 500, 1500}, {-1234, -1250, -1500, -500}, {1234, 1334, 534, 1534}, {-1234, -1334, -1534, -534}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x1);
    importText(std::to_string(c.x1) + " 0 1\r\n" + std::to_string(c.x2) + " 0 1\r\n", 100, 500, 0);
    ASSERT_EQ(FIXErrCode, 0);
    EXPECT_EQ(cur(RMHeader[0].GeoSWPX), c.swx);
    EXPECT_EQ(cur(RMHeader[0].GeoNEPX), c.nex);
    EXPECT_EQ(cols(), std::lround((c.nex - c.swx) / 100) + 1);
  }
}

// The nodes of an axis lie where its points lie when all of them share one
// offset from the multiples of the grid width (buffered: to within one
// buffer step, their middle); otherwise on the multiples.
TEST_F(ListTest, SharedOffsetsPlaceTheNodes) {
  struct Case {
    const char* text;
    double g, order;
    bool mem;
    double swx;
    int32_t cols;
  } cases[] = {
      {"1.25 0 1\r\n3.75 0 2\r\n6.25 0 3\r\n", 2.5, 0, false, 1.25, 3},
      // A ten-thousandth off: no shared offset.
      {"1.25 0 1\r\n3.75 0 2\r\n6.2501 0 3\r\n", 2.5, 0, false, 0, 4},
      {"349 0 1\r\n751 0 2\r\n", 100, 0, false, 300, 6},
      {"4711.5 10 1\r\n", 100, 0, false, 4711.5, 1},
      // Offsets just either side of 0 are 0.
      {"0.0000001 0 1\r\n2.4999999 0 2\r\n5.0 0 3\r\n", 2.5, 0, false, 0, 3},
      // The northing first: its offset gives the image's x.
      {"0 1.25 1\r\n0 3.75 2\r\n", 2.5, 1, false, 1.25, 2},
      // Buffered as 1.2, 3.8, 6.2: offsets 1.2 and 1.3, their middle 1.25.
      {"1.25 0 1\r\n3.75 0 2\r\n6.25 0 3\r\n", 2.5, 0, true, 1.25, 3},
      // Buffered as 1.2 and 3.9: two steps apart, snapped down.
      {"1.25 0 1\r\n3.9 0 2\r\n", 2.5, 0, true, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    importText(c.text, c.g, 0, c.order, c.mem);
    ASSERT_EQ(FIXErrCode, 0) << status();
    EXPECT_EQ(cur(RMHeader[0].GeoSWPX), c.swx);
    EXPECT_EQ(cols(), c.cols);
    EXPECT_EQ(cur(RMHeader[0].GeoNEPX), c.swx + (c.cols - 1) * c.g);
  }
}

TEST_F(ListTest, AxisOrderDecidesRoundingOfHalves) {
  // Pixel centres 0 ... 10 with g 1: x 3.5 is position 4.5.
  const std::string frame = "0 0 1\r\n10 10 2\r\n";
  importText(frame + "3.5 2 9\r\n", 1, 0, 0);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(px(4, 3), 9.0f);
  EXPECT_EQ(px(5, 3), -9999.0f);
  // YXH: the first value is the northing, the header axes are swapped.
  importText("0 0 1\r\n20 10 2\r\n2 3.5 9\r\n", 1, 0, 1);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(cols(), 11);
  EXPECT_EQ(rows(), 21);
  EXPECT_EQ(px(5, 3), 9.0f);
}

TEST_F(ListTest, FailuresLeaveTheirCodes) {
  // No file: a box and code 50.
  h->cancelDialog();
  h->answerBox("Listen-Auswahl", platform::kIdOK);
  EXCLstImport();
  EXPECT_EQ(FIXErrCode, 50);
  // No point: 86 before any box.
  writeFile("none.xyz", "1 2\r\nab\r\n");
  h->answerOpen(file("none.xyz"));
  EXCLstImport();
  EXPECT_EQ(FIXErrCode, 86);
  // Cancel at the analysis: 90; in the dialog: 91; store untouched.
  writeFile("a.xyz", "1 2 3\r\n4 5 6\r\n");
  h->answerOpen(file("a.xyz"));
  h->answerBox("Analysieren", platform::kIdCancel);
  EXCLstImport();
  EXPECT_EQ(FIXErrCode, 90);
  h->answerOpen(file("a.xyz"));
  h->answerBox("Analysieren", platform::kIdOK);
  hf.paramDialogAnswers.push_back({true, std::nullopt});
  EXCLstImport();
  EXPECT_EQ(FIXErrCode, 91);
  EXPECT_EQ(RMOccupied[0], 0);
  // Rounding beyond 16 bits and extents beyond an image: 86 before gridding.
  importText("1 2 3\r\n4 5 6\r\n", 1, 40000, 0);
  EXPECT_EQ(FIXErrCode, 86);
  importText("0 0 3\r\n300000 5 6\r\n", 1, 0, 0);
  EXPECT_EQ(FIXErrCode, 86);
  importText("-1e300 0 3\r\n1e300 5 6\r\n", 1, 0, 0);
  EXPECT_EQ(FIXErrCode, 86);
  EXPECT_EQ(RMOccupied[0], 0);
}

TEST_F(ListTest, MemoryImportSnapsDownAndReportsRefusals) {
  importText("349 0 1\r\n751 120 2.5\r\n", 100, 0, 0, true);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(cur(RMHeader[0].GeoSWPX), 300);
  EXPECT_EQ(cur(RMHeader[0].GeoNEPX), 700);
  EXPECT_EQ(cols(), 5);
  EXPECT_EQ(rows(), 2);
  EXPECT_EQ(RMFileName[0], "<Aus Liste XYZ " + file("in.xyz") + " importiert>");
  EXPECT_EQ(status(), "Speichergepufferter Listen-Import: Fertig.");
  // A short last line is read by the buffered reader.
  importText("0 0 1\r\n1 1 2", 1, 0, 0, true);
  EXPECT_EQ(px(2, 2), 2.0f);

  EXCLstSetPrecision(2, 4);
  writeFile("big.xyz", "30000000 1 1\r\n");
  h->answerOpen(file("big.xyz"));
  h->answerBox("Speichergepufferter Listenimport", platform::kIdOK);
  EXCLstImportMem();
  EXPECT_EQ(FIXErrCode, 32);
  EXPECT_EQ(h->boxes().back().prompt,
            "Punkte nicht verwertbar. Koordinatenbeträge müssen kleiner sein, als  21470000, Höhenbeträge < 214700. "
            "Es wird der direkte Import empfohlen. Abbruch.");
}

TEST_F(ListTest, FileBufferKeepsPointsInBlocks) {
  std::string text;
  for (int k = 1; k <= 14; ++k) text += std::to_string(k) + " " + std::to_string(2 * k) + " " + std::to_string(k) + ".5\r\n";
  writeFile("in.xyz", text + "bad\r\n");
  LSTTmpFiles files;
  // 4 slots a block, 3 blocks: points 13 and 14 find no room.
  EXPECT_EQ(EXCLstReadFile(file("in.xyz"), files, 4, 48, 3), 12);
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(status(), "Dateigepufferter Listenimport:  12 Punkte eingelesen.");
  const std::string dirName = files.dir;
  ASSERT_TRUE(std::filesystem::is_directory(dirName));
  auto slots = [&](int q) {
    std::ifstream i(files.path[q], std::ios::binary);
    std::string b((std::istreambuf_iterator<char>(i)), {});
    std::vector<int32_t> v(b.size() / 4);
    std::memcpy(v.data(), b.data(), v.size() * 4);
    return v;
  };
  const auto xs = slots(0), zs = slots(2);
  ASSERT_GE(xs.size(), 12u);
  for (int n = 1; n <= 12; ++n) {
    EXPECT_EQ(xs[static_cast<size_t>(n - 1)], n * 10) << n;  // byte 4 (n - 1)
    EXPECT_EQ(zs[static_cast<size_t>(n - 1)], n * 10000 + 5000) << n;
  }
  EXCLstTmpFilesRemove(files);
  EXPECT_FALSE(std::filesystem::exists(dirName));

  // A short list leaves empty slots behind its points.
  writeFile("short.xyz", "1 2 3\r\n4 5 6\r\n");
  EXCLstReadFile(file("short.xyz"), files, 4, 48, 3);
  EXPECT_EQ(slots(1)[2], kLstEmptySlot);
  EXCLstTmpFilesRemove(files);

  // The import gives what the memory variant gives.
  importText(text, 2, 0, 0, true);
  ASSERT_EQ(FIXErrCode, 0);
  const ImageMatrix mem = RMMat[0];
  const FIXHeader memHeader = RMHeader[0];
  writeFile("in.xyz", text);
  h->answerOpen(file("in.xyz"));
  h->answerBox("Analysieren", platform::kIdOK);
  hf.paramDialogAnswers.push_back({false, std::array<double, 4>{2, 0, 0, 10000}});
  EXCLstImportFileBlocks(5, 10);
  ASSERT_EQ(FIXErrCode, 0) << status();
  EXPECT_EQ(status(), "Dateigepufferter Listen-Import: Fertig.");
  ASSERT_EQ(RMHeader[0].ImgXXXX.lo, memHeader.ImgXXXX.lo);
  ASSERT_EQ(RMHeader[0].ImgYYYY.lo, memHeader.ImgYYYY.lo);
  for (int32_t y = 1; y <= memHeader.ImgYYYY.lo; ++y)
    for (int32_t x = 1; x <= memHeader.ImgXXXX.lo; ++x) EXPECT_EQ(px(x, y), mem.at(x, y, 1)) << x << "," << y;
}

TEST_F(ListTest, BadInputEndsCleanly) {
  // A line of megabytes, NUL bytes and junk around two points.
  std::string text = std::string(3 << 20, '7') + " 1 2\r\n";
  text += std::string("1\0 2 3\r\n", 8) + "\xff\xfe junk \r\n0 0 1\r\n5 5 2\r\nend of list\r\n";
  for (bool mem : {false, true}) {
    importText(text, 1, 0, 0, mem);
    // The long line's X reads as 0 (direct) or is refused (buffered); the
    // other points make the model.
    EXPECT_EQ(FIXErrCode, 0) << mem;
    EXPECT_EQ(cols(), 6) << mem;
    EXPECT_EQ(px(6, 6), 2.0f) << mem;
  }
  importText(std::string(2 << 20, ' ') + "\r\n" + std::string("\0\0\0 1 2 3\r\n", 11) + "2 3 4.0\r\n", 1, 0, 0);
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(px(1, 1), 3.0f);
  EXPECT_EQ(px(2, 2), 4.0f);
}

TEST_F(ListTest, ThroughTheDispatcher) {
  exchangeTerrainBindCommands();
  std::string n = "Listen-Import/Präzision", t = "NIL", s1, s2;
  int32_t i1 = 3, i2 = 2, i3 = 0, i4 = 0;
  double r1 = 0, r2 = 0;
  Squeeze(n, t, i1, i2, i3, i4, r1, r2, s1, s2);
  EXPECT_EQ(LSTFactorXY, 1000);
  EXPECT_EQ(LSTFactorZ, 100);
  makeImage(1, 2, 5, 6, 1, 1, [](int32_t, int32_t y) { return float(y); });
  h->answerSave(file("d.xyz"));
  n = "Listen-Export";
  t = "RON";
  i1 = 1, i2 = 0, i3 = 1;
  Squeeze(n, t, i1, i2, i3, i4, r1, r2, s1, s2);
  EXPECT_EQ(readFile("d.xyz"), "5.0\t6.0\t1\r\n5.0\t7.0\t2\r\n");
  for (const char* key : {"Listen-Import---", "Listen-Import/sp", "Listen-Import/da", "Listen-Import/Pr",
                          "Listen-Export---"})
    EXPECT_NE(CMDBound(CMDFindKey(key)), nullptr) << key;
}

TEST_F(ListTest, PrecisionCommandLimitsDecimals) {
  EXCLstSetPrecision(2, 3);
  EXPECT_EQ(LSTFactorXY, 100);
  EXPECT_EQ(LSTFactorZ, 1000);
  EXPECT_EQ(status(),
            "Liste XYZ gepuffert importieren: Nachkommastellenanzahl für XY auf 2, für Z auf 3 gesetzt. Maximal "
            "importierbarer Betrag XY 21000000/Höhe 2100000.");
  EXCLstSetPrecision(12, -3);
  EXPECT_EQ(LSTFactorXY, 100000000);
  EXPECT_EQ(LSTFactorZ, 1);
}

TEST(ListNumbers, ExportPatterns) {
  struct Case {
    double v;
    int32_t d;
    bool height;
    const char* text;
  } cases[] = {
      {0.02, -1, true, "0.02000000"},       {0.000004, -1, true, "0.000004000000"},
      {3e-13, -1, true, "0.0000"},          {512.25, -1, true, "512.2500"},
      {1.5e9, -1, true, "1.50000000E09"},   {-3e9, -1, true, "-3.00000000E09"},
      {-9999, -1, true, "-9999.0000"},      {0, -1, true, "0.0000"},
      {12.5, 0, false, "13"},               {12.25, 1, true, "12.3"},
      {1.5, 17, false, "1.50000"},          {1.5, -1, false, "1.50000"},
      {2.125, 16, false, "2.1250000000000000"},
  };
  for (const auto& c : cases) EXPECT_EQ(EXCLstFormatNumber(c.v, c.d, c.height), c.text) << c.v << " " << c.d;
}

TEST_F(ListTest, ExportWritesColumnsFromTheSouth) {
  makeImage(2, 2, 100, 200, 10, 10, [](int32_t x, int32_t y) { return float(x * 10 + y); });
  RMMat[0].at(2, 2, 1) = std::numeric_limits<float>::infinity();
  h->answerSave(file("out.xyz"));
  EXCLstExport(0, 2, 2);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(readFile("out.xyz"),
            "100.00 200.00 11.00\r\n100.00 210.00 12.00\r\n110.00 200.00 21.00\r\n110.00 210.00 -9999.00\r\n");
  h->answerSave(file("out.xyz"));
  EXCLstExport(-1, 0, 0);
  EXPECT_EQ(crlfLines(readFile("out.xyz"))[1], "100\t210\t12");
  EXPECT_EQ(status(), "Listen-Export: Fertig.");
  h->cancelDialog();
  EXCLstExport(0, 2, 2);
  EXPECT_EQ(FIXErrCode, 91);
  EXPECT_EQ(status(), "Listen-Export abgebrochen");
}

// Each import opens its list more than once: reading a short list must not
// clear a buffer of a megabyte at every open. A child process opens a short
// list and reports whether it holds a megabyte more from the allocator while
// the reader is open (counted in the heap too: after the tests before it, a
// large buffer may come from room they freed there); the reader still gives
// every line.
TEST_F(ListTest, AShortListIsReadWithoutABufferOfAMegabyte) {
  writeFile("short.xyz", "1 2 3\r\n4 5 6\n7 8 9");
  const std::string path = file("short.xyz");
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const size_t before = heapBytesInUse();
    EXCLstLineReader reader(path);
    const bool small = heapBytesInUse() < before + (size_t{1} << 20);
    std::string line, all;
    while (reader.readLine(line)) all += line + "|";
    _exit(all != "1 2 3|4 5 6|7 8 9|" ? 2 : small ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: a megabyte more held while reading; 2: other lines";
}

}  // namespace
