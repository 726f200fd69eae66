// .mat text files: reader, writer, number format, documentation text.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <clocale>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <random>
#include <sstream>

#include "matlib/QRLLIB_numbers.h"
#include "matlib/MATLIB.h"
#include "matlib_test_util.h"
#include "tests/judge.h"
#include "platform/text.h"

namespace {

namespace fs = std::filesystem;
using matlib_test::readBytes;
using matlib_test::writeBytes;

// Splits MatDocumentation at CR LF. The check afterwards fails if any text follows the last CR LF.
std::vector<std::string> docLines() {
  std::string doc;
  MatDocumentation(doc);
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t p; (p = doc.find("\r\n", start)) != std::string::npos; start = p + 2) out.push_back(doc.substr(start, p - start));
  EXPECT_EQ(start, doc.size()) << "text must end with CR LF";
  return out;
}

// Each test writes the same scratch file, which is removed afterwards. The error code is reset
// first because MatRead and MatWrite only ever set it.
class MatFiles : public ::testing::Test {
 protected:
  void SetUp() override { MATErrCode = 0; }
  void TearDown() override { std::remove(name.c_str()); }
  const std::string name = "matlib_io_test.mat";
};

TEST_F(MatFiles, DocumentationTextIsVerbatim) {
  const auto l = docLines();
  ASSERT_EQ(l.size(), 53u);
  EXPECT_EQ(l[0], "");
  EXPECT_EQ(l[1], "DOKUMENTATION DER MATRIZENDATEIEN DER MATLIB");
  EXPECT_EQ(l[2], std::string(44, '='));
  EXPECT_EQ(l[5], "als Kernstück zum Invertieren von Matrizen.");
  EXPECT_EQ(l[34], "     1.2  2.2  3.2  4.2  5.2 -6.2  7E2 -8.2E307");
  EXPECT_EQ(l[49], "Ab Quorel 4.1.274 neu: Zahlenwerte in Matrizen können auch (nach #) Hexadezimalzahlen und (nach ¢)");
  EXPECT_EQ(platform::charCount(l[52]), 96u);
  EXPECT_EQ(l[52].rfind("[Ende der Dokumentation Matrizendateien / Matlib]", 0), 0u);
  // These are the 1-based lines that end in a blank. All of them except 53 end in exactly one
  // blank.
  const std::vector<int> trailing = {38, 42, 43, 46, 48, 51, 53};
  for (int i = 1; i <= 53; ++i) {
    const bool blank = !l[i - 1].empty() && l[i - 1].back() == ' ';
    const bool want = std::find(trailing.begin(), trailing.end(), i) != trailing.end();
    EXPECT_EQ(blank, want) << "line " << i;
    if (want && i != 53) {
      EXPECT_NE(l[i - 1][l[i - 1].size() - 2], ' ') << "line " << i;
    }
  }
  const std::vector<int> empty = {1, 4, 7, 10, 14, 17, 19, 24, 28, 29, 31, 37, 40, 41, 45, 49, 52};
  for (int i : empty) EXPECT_EQ(l[i - 1], "") << "line " << i;
}

TEST_F(MatFiles, ReadsTheDocumentationExample) {
  const auto l = docLines();
  std::string file;
  for (int i = 32; i <= 36; ++i) file += l[i - 1] + "\r\n";
  writeBytes(name, file);
  std::string com;
  double u1 = 5, u2 = 6;
  MATMatrix m;
  MatRead(name, com, u1, u2, m);
  EXPECT_EQ(MATErrCode, 0);
  EXPECT_EQ(com, l[31]);
  ASSERT_EQ(m.rows(), 3);
  ASSERT_EQ(m.cols(), 8);
  EXPECT_EQ(u1, 0);
  EXPECT_EQ(u2, 0);
  EXPECT_EQ(m(1, 1), 1.1);
  EXPECT_EQ(m(2, 6), -6.2);
  EXPECT_EQ(m(2, 7), 700);
  EXPECT_EQ(m(2, 8), -8.2E307);
  EXPECT_EQ(m(3, 8), 8.3);
}

// One MatRead case. A non-zero code is the expected MATErrCode, and rows and cols are the expected
// size after the read.
struct ReadCase {
  const char* what;
  std::string bytes;
  uint8_t code;
  int rows, cols;
  std::vector<double> elements;  // row order; empty = not checked
  double user1, user2;           // the caller starts with -7, -8
  std::string comment;           // "?" = the caller's "old" stays
};

TEST_F(MatFiles, ReaderTable) {
  const std::string cent = "\xA2";  // the cent sign in code page 1252
  const ReadCase cases[] = {
      {"size only keeps USER1/USER2", "c\r\n3 8\r\n", 0, 3, 8, std::vector<double>(24, 0.0), -7, -8, "c"},
      {"one number on line 2", "c\r\n5\r\n1 2\r\n", 28, 1, 1, {0}, -7, -8, "c"},
      {"nothing on line 2", "c\r\n \t \r\n1 2\r\n", 28, 1, 1, {0}, -7, -8, "c"},
      {"sizes rounded half to even", "c\r\n2.5 3.5\r\n", 0, 2, 4, {}, -7, -8, "c"},
      {"zero rows", "c\r\n0 3 4 5\r\n1\r\n", 24, 1, 1, {0}, -7, -8, "c"},
      {"negative columns", "c\r\n2 -3\r\n", 24, 1, 1, {0}, -7, -8, "c"},
      {"rows beyond 32 bits", "c\r\n3E10 2\r\n", 24, 1, 1, {0}, -7, -8, "c"},
      {"declared size past the element cap", "c\r\n100000 100000\r\n1 2 3\r\n", 24, 1, 1, {0}, -7, -8, "c"},
      // Left-out elements read as 0, up to a bound: a few bytes declaring
      // 64 million elements would otherwise allocate and clear 512 MB.
      {"size far beyond what the file holds", "c\r\n8000 8000\r\n1\r\n", 24, 1, 1, {0}, -7, -8, "c"},
      {"four million left-out elements are 0", "c\r\n2048 2048\r\n5\r\n", 0, 2048, 2048, {5, 0, 0}, -7, -8, "c"},
      {"one line", "nur eine Zeile", 24, 1, 1, {0}, -7, -8, "nur eine Zeile"},
      {"one line with its end", "nur eine Zeile\r\n", 24, 1, 1, {0}, -7, -8, "nur eine Zeile"},
      {"empty file", "", 24, 1, 1, {0}, -7, -8, "?"},
      {"USER1 and USER2, further numbers ignored", "c\r\n2 2 5 6 7\r\n1 2 3 4", 0, 2, 2, {1, 2, 3, 4}, 5, 6, "c"},
      {"USER1 only", "c\r\n1 2 5\r\n1 2", 0, 1, 2, {1, 2}, 5, -8, "c"},
      {"missing elements are 0", "c\r\n2 2\r\n1 2 3\r\n", 0, 2, 2, {1, 2, 3, 0}, -7, -8, "c"},
      {"surplus ignored", "c\r\n2 2\r\n1 2 3 4 5 6\r\n", 0, 2, 2, {1, 2, 3, 4}, -7, -8, "c"},
      {"empty and blank lines ignored", "c\r\n2 2\r\n\r\n1\r\n \t \r\n\r\n2 3\r\n\r\n4\r\n", 0, 2, 2, {1, 2, 3, 4}, -7, -8,
       "c"},
      {"decimal commas", "c\r\n1 2\r\n1,5 2,5\r\n", 0, 1, 2, {1.5, 2.5}, -7, -8, "c"},
      {"comma and blank", "c\r\n1 2\r\n1, 2\r\n", 0, 1, 2, {1, 2}, -7, -8, "c"},
      {"lone CR ends lines", "c\r2 2 1 1\r1 2\r3\t4", 0, 2, 2, {1, 2, 3, 4}, 1, 1, "c"},
      {"lone LF ends lines", "c\n2 2\n1 2\n3\n4\n", 0, 2, 2, {1, 2, 3, 4}, -7, -8, "c"},
      {"hex, cent, letters, slash, semicolon",
       "c\r\n2 4\r\n#ff init INIT " + cent + "init / ; /x 12,5\r\n", 0, 2, 4,
       {255, 9140920, 9140920, 9140920, 0, 0, 0, 12.5}, -7, -8, "c"},
      {"comment in code page 1252", "Gr\xF6\xDF" "e " + cent + "\r\n1 1\r\n3", 0, 1, 1, {3}, -7, -8, "Größe ¢"},
      {"empty comment line", "\r\n1 1\r\n3", 0, 1, 1, {3}, -7, -8, ""},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.what);
    writeBytes(name, c.bytes);
    MATErrCode = 0;
    std::string com = "old";
    double u1 = -7, u2 = -8;
    // The reader gets a 3x3 matrix holding 42 at (1,1), so any element it fails to overwrite shows
    // up.
    MATMatrix m(3, 3);
    m(1, 1) = 42;
    MatRead(name, com, u1, u2, m);
    EXPECT_EQ(MATErrCode, c.code);
    ASSERT_EQ(m.rows(), c.rows);
    ASSERT_EQ(m.cols(), c.cols);
    for (size_t k = 0; k < c.elements.size(); ++k)
      EXPECT_EQ(m.data()[k], c.elements[k]) << "element " << k + 1;
    EXPECT_EQ(u1, c.user1);
    EXPECT_EQ(u2, c.user2);
    EXPECT_EQ(com, std::string(c.comment) == "?" ? "old" : c.comment);
  }
}

// A missing folder, a missing file and a folder given as the file all give 24. Each empties the
// matrix and keeps the caller's comment.
TEST_F(MatFiles, ReadErrorsForMissingFilesAndFolders) {
  for (const std::string& f : {std::string("no_such_dir/none.mat"), std::string("no_such_file.mat"), std::string(".")}) {
    SCOPED_TRACE(f);
    MATErrCode = 0;
    std::string com = "old";
    double u1 = 1, u2 = 2;
    MATMatrix m(2, 2);
    MatRead(f, com, u1, u2, m);
    EXPECT_EQ(MATErrCode, 24);
    EXPECT_EQ(m, MATMatrix());
    EXPECT_EQ(com, "old");
  }
}

// Success leaves a preset code of 77 in place in both MatRead and MatWrite, so callers must clear
// the code themselves.
TEST_F(MatFiles, SuccessDoesNotClearTheCode) {
  writeBytes(name, "c\r\n1 1\r\n5\r\n");
  MATErrCode = 77;
  std::string com;
  double u1 = 0, u2 = 0;
  MATMatrix m;
  MatRead(name, com, u1, u2, m);
  EXPECT_EQ(MATErrCode, 77);
  EXPECT_EQ(m(1, 1), 5);
  MatWrite(m, com, u1, u2, name);
  EXPECT_EQ(MATErrCode, 77);
}

TEST_F(MatFiles, HostileContentGivesNumbersOrZero) {
  std::string com;
  double u1 = 0, u2 = 0;
  MATMatrix m;
  auto read = [&](const std::string& bytes) {
    writeBytes(name, bytes);
    MATErrCode = 0;
    MatRead(name, com, u1, u2, m);
  };

  // Random bytes, NUL bytes included, after a valid head.
  std::mt19937 rng(3);
  std::string garbage;
  // The 200000 bytes from a fixed seed include NUL and high bytes. They follow a valid head, so
  // the read must keep the declared 20 rows.
  for (int i = 0; i < 200000; ++i) garbage.push_back(static_cast<char>(rng() & 0xFF));
  read("c\r\n20 20\r\n" + garbage);
  EXPECT_EQ(MATErrCode, 0);
  EXPECT_EQ(m.rows(), 20);
  read(garbage);  // garbage as the head: numbers or an error, never a crash
  EXPECT_TRUE(MATErrCode == 0 || MATErrCode == 24 || MATErrCode == 28);
  // The length 17 is given because the literal holds NUL bytes; a plain C string would end at the
  // first one.
  read(std::string("c\r\n2 2\r\n1\0 2 \0 4", 17));
  EXPECT_EQ(MATErrCode, 0);
  EXPECT_EQ(m(1, 1), 1);

  // A 10 MB comment, a 10 MB element and a 10 MB line of small numbers.
  const std::string big(10 << 20, '7');
  read(big + "\r\n2 2\r\n" + big + " 5\r\n");
  EXPECT_EQ(MATErrCode, 0);
  EXPECT_EQ(com.size(), big.size());
  EXPECT_EQ(m(1, 1), 0);  // a decimal token over 200 characters
  EXPECT_EQ(m(1, 2), 5);
  std::string many;
  for (int i = 0; i < (5 << 20); ++i) many += "3 ";
  read("c\r\n1000 1000\r\n" + many);
  EXPECT_EQ(MATErrCode, 0);
  EXPECT_EQ(m(1000, 1000), 3);
  read("c\r\n" + big + " 3\r\n");  // 10 MB line 2: its first number is 0
  EXPECT_EQ(MATErrCode, 24);

  // Token lengths around 200 characters; long hex and cent tokens read their heads.
  const std::string d200 = "1" + std::string(199, '0');
  const std::string d201 = "1" + std::string(200, '0');
  read("c\r\n1 5\r\n" + d200 + " " + d201 + " #000000ff" + std::string(500, 'x') + " initab" + std::string(500, 'q') +
       " \xA2initab" + std::string(500, 'q') + "\r\n");
  EXPECT_EQ(MATErrCode, 0);
  EXPECT_EQ(m(1, 1), QRLParseNumberText(d200));
  EXPECT_EQ(m(1, 2), 0);
  EXPECT_EQ(m(1, 3), 255);
  EXPECT_EQ(m(1, 4), QRLParseNumberText("initab"));
  EXPECT_EQ(m(1, 5), QRLParseNumberText("¢initab"));
  EXPECT_NE(m(1, 4), 0);
}

// The first line is the comment. The second holds rows, columns and the two user values, each
// followed by a tab, and each element is followed by a tab as well.
TEST_F(MatFiles, WriterLayoutIsExact) {
  MATMatrix m(1, 2);
  m(1, 1) = 0.1;
  m(1, 2) = 1E+20;
  MatWrite(m, "", 1, 0, name);
  EXPECT_EQ(MATErrCode, 0);
  EXPECT_EQ(readBytes(name), "\r\n1\t2\t1\t0\t\r\n0.1\t1E+20\t\r\n");

  struct Layout {
    int rows, cols;
    std::vector<int> perLine;  // elements on each element line
  };
  // A row of up to 50 elements is written on one line. A longer row is written four per line, with
  // a shorter last line: 53 gives 13·4 + 1, and each row of the 2x51 case gives 12·4 + 3.
  const Layout layouts[] = {
      {1, 50, {50}},
      {1, 53, {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 1}},
      {1, 52, {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4}},
      {1, 55, {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 3}},
      {2, 51, {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 3, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 3}},
      {3, 2, {2, 2, 2}},
  };
  for (const Layout& l : layouts) {
    SCOPED_TRACE(std::to_string(l.rows) + "x" + std::to_string(l.cols));
    MATMatrix a(l.rows, l.cols);
    MatWrite(a, "k", 0, 0, name);
    const std::string text = readBytes(name);
    std::vector<int> counts;
    size_t start = 0, lineNo = 0;
    for (size_t p; (p = text.find("\r\n", start)) != std::string::npos; start = p + 2, ++lineNo) {
      const std::string line = text.substr(start, p - start);
      if (lineNo >= 2) {
        EXPECT_EQ(line.back(), '\t');
        counts.push_back(static_cast<int>(std::count(line.begin(), line.end(), '\t')));
      }
    }
    EXPECT_EQ(start, text.size());
    EXPECT_EQ(counts, l.perLine);
  }
}

TEST_F(MatFiles, FormatTabbedTable) {
  struct Case {
    double x;
    const char* text;
  };
  // The format is 15 significant digits in the manner of %.15G. The exponent has a sign and at
  // least two digits, as in 1E-05 and -8.2E+307, and a tab is appended.
  const Case cases[] = {
      {0, "0"}, {1, "1"}, {-2.5, "-2.5"}, {0.1, "0.1"}, {1E-05, "1E-05"}, {1.5E-05, "1.5E-05"}, {0.0001, "0.0001"},
      {1E+15, "1E+15"}, {999999999999999, "999999999999999"}, {1E+20, "1E+20"}, {1.0 / 3, "0.333333333333333"},
      {123456789012345678.0, "1.23456789012346E+17"}, {-8.2E307, "-8.2E+307"}, {1E-300, "1E-300"}, {100, "100"},
  };
  for (const Case& c : cases) EXPECT_EQ(MatFormatTabbed(c.x), std::string(c.text) + "\t") << c.text;

  // A German locale does not change the decimal mark.
  if (std::setlocale(LC_ALL, "de_DE.UTF-8") || std::setlocale(LC_ALL, "de_DE")) {
    EXPECT_EQ(MatFormatTabbed(1.5), "1.5\t");
    std::setlocale(LC_ALL, "C");
  }
}

TEST_F(MatFiles, FormatTabbedAgreesWithPython) {
  QUOREL_NEED_JUDGES(.tools = {"python3"});
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> mant(-10, 10);
  std::uniform_int_distribution<int> ex(-30, 30);
  // Fixed edge values around the 1E15 and 1E-4 switch points join 300 random values from 1E-30 to
  // 1E31, all compared with Python's '.15G'.
  std::vector<double> xs = {0.5, 1E15 - 1, 1E15, 99999.99999999999, 0.00009999999999999999, 0.0001, 123.456,
                            1.0 / 7, 2E-5, -1E-5, 6378137.0};
  for (int i = 0; i < 300; ++i) xs.push_back(mant(rng) * std::pow(10.0, ex(rng)));
  std::string prog = "xs = [";
  for (double x : xs) prog += matlib_test::exact(x) + ",";
  prog += "]\nfor x in xs: print(format(x, '.15G'))\n";
  const judge::Verdict v = judge::python(prog);
  ASSERT_TRUE(v.answered());
  const auto want = matlib_test::lines(v.out);
  ASSERT_EQ(want.size(), xs.size());
  for (size_t i = 0; i < xs.size(); ++i) EXPECT_EQ(MatFormatTabbed(xs[i]), want[i] + "\t") << matlib_test::exact(xs[i]);
}

TEST_F(MatFiles, WriteReadKeeps15DigitsAndCodePage) {
  std::mt19937_64 rng(5);
  std::uniform_real_distribution<double> mant(-10, 10);
  std::uniform_int_distribution<int> ex(-40, 40);
  MATMatrix a(4, 60);
  for (size_t k = 0; k < a.size(); ++k) a.data()[k] = mant(rng) * std::pow(10.0, ex(rng));
  const std::string comment = "Höhe ¢ Kommentar";
  MatWrite(a, comment, 1.0 / 3, -2E-9, name);
  ASSERT_EQ(MATErrCode, 0);
  const std::string bytes = readBytes(name);
  // The comment is stored in code page 1252 (ö as F6, ¢ as A2). Its 16 characters plus CR make the
  // 17 bytes, and MatRead turns it back into the same UTF-8 text.
  EXPECT_EQ(bytes.substr(0, 17), "H\xF6he \xA2 Kommentar\r");

  std::string com;
  double u1 = 0, u2 = 0;
  MATMatrix b;
  MatRead(name, com, u1, u2, b);
  ASSERT_EQ(MATErrCode, 0);
  EXPECT_EQ(com, comment);
  EXPECT_NEAR(u1, 1.0 / 3, 1e-15);
  EXPECT_NEAR(u2, -2E-9, 1e-23);
  ASSERT_EQ(b.rows(), 4);
  ASSERT_EQ(b.cols(), 60);
  // The 15 written digits leave every element within 5e-15 relative of its original.
  for (size_t k = 0; k < a.size(); ++k)
    EXPECT_LE(std::fabs(a.data()[k] - b.data()[k]), 5e-15 * std::fabs(a.data()[k])) << k;
}

TEST_F(MatFiles, FailedWriteLeavesTheOldFileWhole) {
  const std::string old = "alt\r\n1\t1\t0\t0\t\r\n9\t\r\n";
  writeBytes(name, old);
  MATMatrix big(200, 200);
  for (size_t k = 0; k < big.size(); ++k) big.data()[k] = 1.0 / (k + 3);

  // A file size limit makes the write fail half-way.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  MatWrite(big, "neu", 0, 0, name);
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);

  // The failed write gives 25, keeps the old file byte for byte and leaves no file whose name
  // starts with the target name plus ".~".
  EXPECT_EQ(MATErrCode, 25);
  EXPECT_EQ(readBytes(name), old);
  for (const auto& e : fs::directory_iterator("."))
    EXPECT_EQ(e.path().filename().string().find(name + ".~"), std::string::npos) << e.path();

  // Unwritable targets: a missing folder, a folder in place of the file.
  MATErrCode = 0;
  MatWrite(big, "x", 0, 0, "no_such_dir/x.mat");
  EXPECT_EQ(MATErrCode, 25);
  fs::create_directory("matlib_dir_target");
  MATErrCode = 0;
  MatWrite(big, "x", 0, 0, "matlib_dir_target");
  EXPECT_EQ(MATErrCode, 25);
  EXPECT_TRUE(fs::is_directory("matlib_dir_target"));
  fs::remove_all("matlib_dir_target");

  // And a good write replaces the old file, keeping its permissions.
  ::chmod(name.c_str(), 0640);
  MATErrCode = 0;
  MatWrite(big, "neu", 0, 0, name);
  EXPECT_EQ(MATErrCode, 0);
  EXPECT_EQ(readBytes(name).substr(0, 5), "neu\r\n");
  struct stat st {};
  ASSERT_EQ(::stat(name.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(MatFiles, ParseLineSplitsAtBlanksAndTabs) {
  EXPECT_TRUE(MatParseLine("").empty());
  EXPECT_TRUE(MatParseLine(" \t  ").empty());
  // Blanks and tabs split tokens, and a decimal comma is accepted. The token #10 is hexadecimal
  // and reads as 16.
  EXPECT_EQ(MatParseLine("\t 1  2,5\t\t-3E2 "), (std::vector<double>{1, 2.5, -300}));
  EXPECT_EQ(MatParseLine("#10 ¢"), (std::vector<double>{16, QRLParseNumberText("¢")}));
}

}  // namespace
