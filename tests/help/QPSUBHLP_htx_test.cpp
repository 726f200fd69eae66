// The Htx compiler's translation: source lines, the header box, the
// initialiser, the numbering and counting, and the file step.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "help/tool/QPSUBHLP_htx.h"
#include "platform/text.h"

namespace {

// Splits a compiled unit at CR LF; if text follows the last CR LF, start stops short of the end
// and the check fails, while an empty unit passes with no lines.
std::vector<std::string> linesOf(const std::string& unit) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t at; (at = unit.find("\r\n", start)) != std::string::npos; start = at + 2)
    lines.push_back(unit.substr(start, at - start));
  EXPECT_EQ(start, unit.size()) << "every line ends with CR LF";
  return lines;
}

// LF, CR and CR LF each end a line, an empty text gives no lines, and a final line end adds no
// empty entry; the last case shows the code-page bytes becoming the UTF-8 characters listed.
TEST(HtxSource, LinesAndCodePage) {
  const struct {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb\rc\r\n\r\n", {"a", "b", "c", ""}},
      {"\r\n", {""}},
      {"\xdc" "ber \x84" "x\x93 \x80", {"Über „x“ €"}},
  };
  for (const auto& c : cases) EXPECT_EQ(HLPHtxReadLines(c.text), c.lines) << c.text;
}

// One path fits the 35 columns reserved in the header's title line and one does not, so both
// padding and truncation are checked.
TEST(HtxCompile, HeaderBox) {
  for (const std::string& path : {std::string("/kurz/qdinihde.cpp"), std::string("/ein/sehr/langer/pfad/zur/ausgabe/qdinihde.cpp")}) {
    const std::vector<std::string> lines = linesOf(HLPHtxCompile({"#PAG=A"}, path));
    ASSERT_GT(lines.size(), 30u);
    // The first 29 lines form the box: "// " plus 76 characters, counted as characters rather than
    // bytes, so the umlauts in the lines checked below do not widen it.
    for (int row = 0; row < 29; ++row) {
      SCOPED_TRACE(row + 1);
      const std::string& l = lines[static_cast<size_t>(row)];
      ASSERT_EQ(l.substr(0, 3), "// ");
      const std::string box = l.substr(3);
      EXPECT_EQ(platform::charCount(box), 76u);
      if (row == 0 || row == 28) {
        EXPECT_EQ(box, std::string(76, '*'));
      } else {
        EXPECT_EQ(box.substr(0, 2), "* ");
        EXPECT_EQ(box.back(), '*');
      }
    }
    std::string upper = platform::toUpper(path);
    // Expected title field: the upper-cased path cut to 35 characters or padded with blanks to 35;
    // "/kurz/qdinihde.cpp" has 18 characters and gets 17 blanks.
    upper = upper.size() > 35 ? upper.substr(0, 35) : upper + std::string(35 - upper.size(), ' ');
    // Offset 5 skips the "// " prefix and the box's "* " edge.
    EXPECT_EQ(lines[3].substr(5, 35 + 31), upper + " -- QUOREL: HILFSTEXTDEFINITION");
    EXPECT_EQ(lines[4].substr(5, 67), std::string(66, '=') + " ");
    // Column 33 is the 3-character comment prefix plus 30 columns into the box.
    EXPECT_EQ(lines[13].find("Hier wird die Seitenanzahl eingetragen."), 3u + 30u);
    EXPECT_NE(lines[22].find("Ä N D E R U N G E N   H I E R   S I N D   V Ö L L I G   S I N N L O S !"), std::string::npos);
  }
}

TEST(HtxCompile, InitialiserAndLines) {
  const std::vector<std::string> source = {
      "; vorab",   "#pag=Erste",       "#Chapter", "Text   ", "  eingerückt  ", ";;; drei",
      "",          "#CHAPTER",         "#PaGe",    "#CHA",    "#END",           "nachher",
  };
  // Ten of the twelve source lines are not ';' comments, which is the size passed to HLPRedim
  // below and the highest index assigned.
  const std::vector<std::string> lines = linesOf(HLPHtxCompile(source, "/x/QDINIHDE.cpp"));
  const auto at = [&lines](const std::string& s) {
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i] == s) return static_cast<long>(i);
    return -1L;
  };
  const long guard = at("  if (HLPUBound() > 1) return;    // Nicht mehrfach initialisieren ...");
  ASSERT_GT(guard, 0);
  EXPECT_EQ(lines[static_cast<size_t>(guard) + 2], "  HLPMaxPageNumb = 0;");
  EXPECT_EQ(lines[static_cast<size_t>(guard) + 3], "  HLPMaxChapterNumb = 0;");
  EXPECT_EQ(lines[static_cast<size_t>(guard) + 4], "  HLPRedim(10);");
  // The body starts six lines after the guard; the two lines around the three resets and HLPRedim
  // are not pinned.
  const std::vector<std::string> body(lines.begin() + guard + 6, lines.end());
  // ';' lines become comments and take no number; every other line is numbered from 1, loses
  // trailing blanks but keeps leading ones, and page or chapter markers, matched in any case and
  // in shortened forms such as "#PaGe" and "#CHA", add a counting line after their assignment;
  // "#END" and what follows it are still stored.
  EXPECT_EQ(body, (std::vector<std::string>{
                      "  // ; vorab",
                      "  /* 000001 */ HLPDeHelpText[1] = \"#pag=Erste\"s;",
                      "  HLPMaxPageNumb = HLPMaxPageNumb + 1;",
                      "  /* 000002 */ HLPDeHelpText[2] = \"#Chapter\"s;",
                      "  HLPMaxChapterNumb = HLPMaxChapterNumb + 1;",
                      "  /* 000003 */ HLPDeHelpText[3] = \"Text\"s;",
                      "  /* 000004 */ HLPDeHelpText[4] = \"  eingerückt\"s;",
                      "  // ;;; drei",
                      "  /* 000005 */ HLPDeHelpText[5] = \"\"s;",
                      "  /* 000006 */ HLPDeHelpText[6] = \"#CHAPTER\"s;",
                      "  HLPMaxChapterNumb = HLPMaxChapterNumb + 1;",
                      "  /* 000007 */ HLPDeHelpText[7] = \"#PaGe\"s;",
                      "  HLPMaxPageNumb = HLPMaxPageNumb + 1;",
                      "  /* 000008 */ HLPDeHelpText[8] = \"#CHA\"s;",
                      "  HLPMaxChapterNumb = HLPMaxChapterNumb + 1;",
                      "  /* 000009 */ HLPDeHelpText[9] = \"#END\"s;",
                      "  /* 000010 */ HLPDeHelpText[10] = \"nachher\"s;",
                      "}",
                  }));
  // The head of the initialiser in its order.
  const long head = at("// SUBHelpInit -- INITIALISIERUNG DES HILFESYSTEMS");
  // The heading line is preceded by a bare "//", followed by a rule of 47 '=' and, one line
  // further on, by the function's opening line.
  ASSERT_GT(head, 0);
  EXPECT_EQ(lines[static_cast<size_t>(head) - 1], "//");
  EXPECT_EQ(lines[static_cast<size_t>(head) + 1], "// " + std::string(47, '='));
  EXPECT_EQ(lines[static_cast<size_t>(head) + 3], "void SUBHelpInit() {");
}

TEST(HtxCompile, LiteralsEscapeWhatCppReadsDifferently) {
  const std::vector<std::string> lines =
      linesOf(HLPHtxCompile({std::string("a\"b\\c?" "?=\x01\t") + std::string(1, '\0') + "7", ";Ende\\"}, "/x"));
  // The assignment, the comment line and the closing brace are the unit's last three lines.
  const std::string& assign = lines[lines.size() - 3];
  EXPECT_EQ(assign, "  /* 000001 */ HLPDeHelpText[1] = \"a\\\"b\\\\c\\?\\?=\\001\\011\\0007\"s;");
  // A comment line never ends in a backslash, which would continue it.
  EXPECT_EQ(lines[lines.size() - 2], "  // ;Ende\\ //");
}

TEST(HtxCompile, MegabyteLines) {
  // 3 MB of text with a quote and a backslash every few characters.
  std::string line;
  // Each of the 500000 repetitions has 6 characters, one quote and one backslash: 3,000,000
  // characters in all.
  for (int i = 0; i < 500000; ++i) line += "ab\"c\\d";
  const std::string unit = HLPHtxCompile({line, "#END"}, "/x");
  const std::string assign = "  /* 000001 */ HLPDeHelpText[1] = \"";
  const size_t at = unit.find(assign);
  ASSERT_NE(at, std::string::npos);
  const size_t end = unit.find("\r\n", at);
  // Every quote and backslash escaped, nothing else changed, one line.
  EXPECT_EQ(end - at, assign.size() + line.size() + 2 * 500000 + 3);
  // The line must end in the closing quote and literal suffix right before its CR LF.
  EXPECT_EQ(unit.substr(end - 3, 3), "\"s;");
}

class HtxFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // Per-process directory, as in the command tests, cleared before and after each test.
    dir = std::filesystem::absolute("htx_file_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  static void write(const std::filesystem::path& p, const std::string& s) {
    std::ofstream(p, std::ios::binary) << s;
  }
  static std::string read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::filesystem::path dir;
};

// The output matches the in-memory compile of the decoded lines with the same output path, since
// that path appears in the header, and no ".htxtmp" file remains beside it after success.
TEST_F(HtxFile, CompilesFileToFile) {
  write(dir / "q.txt", "#PAG=\xdc" "ber\r\n#END\r\n");
  std::string error;
  ASSERT_TRUE(HLPHtxCompileFile((dir / "q.txt").string(), (dir / "out.cpp").string(), error)) << error;
  EXPECT_EQ(read(dir / "out.cpp"), HLPHtxCompile({"#PAG=Über", "#END"}, (dir / "out.cpp").string()));
  EXPECT_FALSE(std::filesystem::exists(dir / "out.cpp.htxtmp"));
}

// The unreadable source is reported as "nicht lesbar" and leaves an existing output untouched; a
// missing output folder is reported as "nicht schreibbar".
TEST_F(HtxFile, FailuresLeaveTheOutputAlone) {
  write(dir / "out.cpp", "gut");
  std::string error;
  EXPECT_FALSE(HLPHtxCompileFile((dir / "fehlt.txt").string(), (dir / "out.cpp").string(), error));
  EXPECT_NE(error.find("nicht lesbar"), std::string::npos);
  EXPECT_EQ(read(dir / "out.cpp"), "gut");
  write(dir / "q.txt", "#PAG=A\r\n");
  error.clear();
  EXPECT_FALSE(HLPHtxCompileFile((dir / "q.txt").string(), (dir / "kein/ordner/out.cpp").string(), error));
  EXPECT_NE(error.find("nicht schreibbar"), std::string::npos);
  // A folder as the output: the temporary file is written, the rename fails.
  std::filesystem::create_directories(dir / "ordner.cpp" / "x");
  // error still holds the previous message here, so only the result and the removal of the
  // temporary file are checked.
  EXPECT_FALSE(HLPHtxCompileFile((dir / "q.txt").string(), (dir / "ordner.cpp").string(), error));
  EXPECT_FALSE(std::filesystem::exists(dir / "ordner.cpp.htxtmp"));
}

}  // namespace
