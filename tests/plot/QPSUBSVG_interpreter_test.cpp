// The SVG interpreter command: file reading and encodings, modes, status
// texts, the skeleton, the parser protocol and its display.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/HFSERVICES.h"
#include "platform/locale.h"
#include "plot/QPSUBSVG.h"
#include "plot_test_util.h"

namespace {

using plottest::PlotTest;

// Fixture for whole interpreter runs. It routes dialogs, text windows and store displays to the
// recording headless services in hf, and gives each process its own scratch directory for the SVG
// files.
class SvgInterpreterTest : public PlotTest {
 protected:
  void SetUp() override {
    PlotTest::SetUp();
    // The empty band is filled with -9999, the value the colour code reads as "none" in band 1.
    GLBBandEmpty.fill(-9999);
    GLBBandZero.fill(0);
    // Each jitter entry gets its own tiny value, 1e-8 for the first, 2e-8 for the second, and so
    // on.
    for (size_t i = 0; i < GLBJitter.size(); ++i) GLBJitter[i] = 1e-8 * static_cast<double>(i + 1);
    platform::setDecimalSeparator('.');
    // Generation 0 makes the interpreter clear its protocol texts after a run. TearDown puts the
    // saved value back, because ParserProtocol sets -1.
    saved = GLBTestGeneration;
    GLBTestGeneration = 0;
    // From here on, open dialogs are answered, and text windows and store displays are recorded,
    // through hf. TearDown uninstalls it first.
    HFInstall(&hf);
    FIXErrCode = 0;
    // Gives the skeleton colour its start-up values, so runs in modes 1 to 3 draw the skeleton in
    // a known colour.
    SVGSkeletonColourInit();
    // The process id in the name keeps concurrent test processes from sharing or deleting each
    // other's files.
    dir = std::filesystem::temp_directory_path() / ("svgi_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    // Uninstalled before anything else so no later call reaches the hf member of a fixture being
    // torn down.
    HFInstall(nullptr);
    GLBTestGeneration = saved;
    std::filesystem::remove_all(dir);
    // The protocol texts are global and survive a run in the test generation, so they are emptied
    // for the next test.
    SVGProtocol.clear();
    SVGExecProtocol.clear();
    PlotTest::TearDown();
  }
  // Writes the bytes unchanged and returns the full path that run() hands to the open dialog.
  std::string write(const std::string& name, const std::string& bytes) {
    const std::string path = (dir / name).string();
    // Binary mode keeps LF and CR LF exactly as given, which the line-splitting and protocol
    // checks depend on.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // Queues the file as the open dialog's answer, then runs the interpreter in the given mode. The
  // tests read the result from store 0.
  void run(const std::string& path, int32_t mode) {
    h->answerOpen(path);
    // Cleared here so the code checked afterwards comes from this run only, not from an earlier
    // run in the same test.
    FIXErrCode = 0;
    SUBSvgInterpreter(RMMat[4], 4, RMMat[0], 0, mode);
  }
  // Splits a text at CR LF. The check fails when the text does not end with CR LF, because a
  // trailing piece without it is dropped.
  static std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    size_t pos = 0;
    for (size_t f; (f = text.find("\r\n", pos)) != std::string::npos; pos = f + 2) out.push_back(text.substr(pos, f - pos));
    EXPECT_EQ(pos, text.size());
    return out;
  }
  HFHeadless hf;
  int16_t saved = 0;
  std::filesystem::path dir;
};

// Four lines with mixed LF and CR LF ends, one comment and an unknown style key. The unknown key
// is what makes every run in ModesAndStatusTexts end with code 87.
const char* kSymbol =
    "<svg width=\"100\" height=\"100\" id=\"Probe\" style=\"foo: 1\">\n"
    "<!-- ein Kommentar -->\r\n"
    "<circle cx=\"0\" cy=\"0\" r=\"10\" fill=\"red\"/>\n"
    "</svg>";

// A trailing LF adds no empty line, but "\n\n" gives two. Text without a declaration, or declared
// UTF-8, passes through unchanged. A windows-1252 or ISO-8859-1 declaration turns single bytes
// into UTF-8, so byte E4 becomes C3 A4. A leading UTF-8 byte-order mark is dropped.
TEST_F(SvgInterpreterTest, SplitLinesAndEncodings) {
  const struct {
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\n", {"a"}},
      {"a\r\nb\nc", {"a", "b", "c"}},
      {"\n\n", {"", ""}},
      {"<g id=\"Gr\xC3\xBC\x6E\"/>", {"<g id=\"Gr\xC3\xBCn\"/>"}},
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\xC3\xA4", {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "\xC3\xA4"}},
      {"<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n\xE4", {"<?xml version=\"1.0\" encoding=\"windows-1252\"?>", "\xC3\xA4"}},
      {"<?xml version='1.0' encoding='ISO-8859-1'?>\r\n\xFC", {"<?xml version='1.0' encoding='ISO-8859-1'?>", "\xC3\xBC"}},
      {"\xEF\xBB\xBFx", {"x"}},
  };
  // The raw bytes are streamed on failure so the failing case can be seen.
  for (const auto& c : cases) EXPECT_EQ(SUBSvgSplitLines(c.bytes), c.lines) << c.bytes;
}

TEST_F(SvgInterpreterTest, CancelledDialog) {
  // No file is named, so the run takes the cancel path.
  h->cancelDialog();
  SUBSvgInterpreter(RMMat[4], 4, RMMat[0], 0, 2);
  // Cancelling gives 91, a status text and no store display at all.
  EXPECT_EQ(FIXErrCode, 91);
  EXPECT_EQ(hf.text2.text(), "SVG-Interpretation abgebrochen");
  EXPECT_TRUE(hf.shownStores.empty());
}

// Mode 0 draws no skeleton, modes 1 to 3 do, and only mode 2 opens the protocol window.
TEST_F(SvgInterpreterTest, ModesAndStatusTexts) {
  const std::string path = write("s.svg", kSymbol);
  const struct {
    int32_t mode;
    bool skeleton, protocol;
  } cases[] = {{0, false, false}, {1, true, false}, {2, true, true}, {3, true, false}};
  // The recorders are cleared per mode so each iteration counts only its own windows and status
  // lines.
  for (const auto& c : cases) {
    hf.textWindowShows.clear();
    hf.text2.log.clear();
    run(path, c.mode);
    EXPECT_EQ(FIXErrCode, 87) << c.mode;  // the svg element's unknown style key
    // Stops before reading pixel (91, 20) from a store of the wrong width.
    ASSERT_EQ(RMHeader[0].ImgXXXX.lo, 101);
    // The 1 mm grid line at x = 40 (column 91) lies away from the circle.
    EXPECT_EQ(RMMat[0].at(91, 20, 1) != 0, c.skeleton) << c.mode;
    // The protocol window appears once in mode 2 and never in the other modes.
    EXPECT_EQ(hf.textWindowShows.size(), c.protocol ? 1u : 0u) << c.mode;
    const auto& log = hf.text2.log;
    // At least the opening line, one browser line per source line (entries 1 to 4) and the
    // finishing lines.
    ASSERT_GE(log.size(), 7u);
    EXPECT_EQ(log[0], "Plot aus SVG-Datei ...");
    EXPECT_EQ(log[1], "SVG-Browser: Datei »" + path + "«, Pass 1, Zeile 1");
    EXPECT_EQ(log[4], "SVG-Browser: Datei »" + path + "«, Pass 1, Zeile 4");
    // The signature is named in lower case, "probe", although the id is "Probe". Only presence is
    // checked here, not position.
    EXPECT_NE(std::find(log.begin(), log.end(), "Signatur probe geplottet."), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "Signaturskelett probe geplottet."), log.end());
    EXPECT_EQ(log.back(), "Signaturplot probe: Fertig.");
    EXPECT_EQ(PLTControlPointDisplay, 0);
    // Outside the test generation the protocol texts are cleared.
    EXPECT_TRUE(SVGProtocol.empty());
    EXPECT_TRUE(SVGExecProtocol.empty());
  }
  // Each of the four runs displays store 0 once.
  ASSERT_EQ(hf.shownStores.size(), 4u);
  EXPECT_EQ(hf.shownStores[0].first, 0);
}

TEST_F(SvgInterpreterTest, ParserProtocol) {
  // A negative test generation keeps SVGProtocol and SVGExecProtocol filled after the run so they
  // can be compared.
  GLBTestGeneration = -1;
  const std::string longValue(118, 'a');  // a token of 120 characters with its quotes
  // Appends a fifth line with an unclosed g whose quoted id is 120 characters long.
  const std::string path =
      write("p.svg", std::string(kSymbol) + "\n<g id=\"" + longValue + "\">");
  // Mode 2 is the only mode that shows the protocol window.
  run(path, 2);
  ASSERT_EQ(hf.textWindowShows.size(), 1u);
  const auto& shown = hf.textWindowShows[0];
  EXPECT_TRUE(shown.second);
  EXPECT_EQ(shown.first.caption, "SVG-Protokoll");
  EXPECT_TRUE(shown.first.monospaced);
  EXPECT_EQ(shown.first.text, SVGProtocol);

  const std::vector<std::string> got = lines(SVGProtocol);
  const std::vector<std::string> head = {
      "",
      "QUOREL -- SVG-INTERPRETATION: PARSER PROTOCOL",
      "=============================================",
      "",
      "Filename:               " + path,
      "",
      "1. THE READ FILE",
      "----------------",
      "",
      "0001 <svg width=\"100\" height=\"100\" id=\"Probe\" style=\"foo: 1\">",
      "0002 <!-- ein Kommentar -->",
      "0003 <circle cx=\"0\" cy=\"0\" r=\"10\" fill=\"red\"/>",
      "0004 </svg>",
      "0005 <g id=\"" + longValue + "\">",
      "",
      "2. THE TOKEN LIST",
      "-----------------",
      "",
      "Number of Tokens: " + std::to_string(SVGTokenCount),
      "",
      "INDEX   LENGTH  TYPE    TOKEN",
      std::string(126, '-'),
  };
  // The token lines follow the head, and the count in the head comes from the interpreter's own
  // SVGTokenCount.
  ASSERT_GT(got.size(), head.size());
  EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + static_cast<long>(head.size())), head);
  // Every token line, the 120-character value cut to 99 characters.
  for (int32_t i = 1; i <= SVGTokenCount; ++i) {
    // Each expected line is built from the token list the run left behind, so the check does not
    // depend on how many tokens there are.
    const std::string& t = SVGTokens(i);
    // The "000"/"00" prefix gives four digits only for fewer than 100 tokens. The length is
    // counted in characters, while the cut at 99 is made on bytes.
    const std::string want = (i < 10 ? "000" : "00") + std::to_string(i) + "\t" +
                             std::to_string(platform::charCount(t)) + "\t" + SVGTokenTypes(i) + "\t" +
                             (t.size() > 99 ? t.substr(0, 99) + "..." : t);
    // Token i is the i-th line after the head.
    EXPECT_EQ(got[head.size() + static_cast<size_t>(i) - 1], want);
  }
  bool longListed = false;
  // Makes sure the 120-character id really was listed cut, ending in "a...".
  for (const std::string& l : got) longListed |= l.find("\t120\t") != std::string::npos && l.ends_with("a...");
  EXPECT_TRUE(longListed);

  // In the directory, the self-closing circle gets its own "/circle" element and the unclosed g is
  // still listed. The execution protocol holds W445 twice for element 01, then the circle's colour
  // line.
  const std::vector<std::string> tail = {
      std::string(126, '-'),
      "",
      "3. THE ELEMENT DIRECTORY",
      "------------------------",
      "",
      "Element 1: svg",
      "  Attribut 1.1 width=\"100\"",
      "  Attribut 1.2 height=\"100\"",
      "  Attribut 1.3 id=\"Probe\"",
      "  Attribut 1.4 style=\"foo: 1\"",
      "Element 2: circle",
      "  Attribut 2.1 cx=\"0\"",
      "  Attribut 2.2 cy=\"0\"",
      "  Attribut 2.3 r=\"10\"",
      "  Attribut 2.4 fill=\"red\"",
      "Element 3: /circle",
      "Element 4: /svg",
      "Element 5: g",
      "  Attribut 5.1 id=\"" + longValue + "\"",
      "",
      "4. THE EXECUTION PROTOCOL",
      "-------------------------",
      "",
      "W445/EXEC/Element 01: Unbekanntes Argument im Style-Attribut",
      "W445/EXEC/Element 01: Unbekanntes Argument im Style-Attribut",
      "P003/CIRCLE/Str/F:  255,255,255 / 000,255,255",
      "",
      "[Protocol End]",
  };
  // Head, one line per token and tail make up the whole protocol, so no other line was printed.
  ASSERT_EQ(got.size(), head.size() + static_cast<size_t>(SVGTokenCount) + tail.size());
  EXPECT_EQ(std::vector<std::string>(got.end() - static_cast<long>(tail.size()), got.end()), tail);
  // In the test generation the texts stay for inspection.
  EXPECT_FALSE(SVGExecProtocol.empty());
}

// Each bad-file run resets FIXErrCode in run(), so each check sees only its own file.
TEST_F(SvgInterpreterTest, BadFiles) {
  // An empty file: 86 and no final status.
  run(write("e.svg", ""), 0);
  EXPECT_EQ(FIXErrCode, 86);
  // rfind at position 0 is a prefix test: after an empty file, the last status text is not the
  // final "Signaturplot" line.
  EXPECT_NE(hf.text2.text().rfind("Signaturplot", 0), 0u);
  // A missing file.
  run((dir / "fehlt.svg").string(), 0);
  EXPECT_EQ(FIXErrCode, 86);
  // A file without svg element draws into the accumulator as it was.
  makeStore(0, 20, 20, 3);
  // A file without an svg element draws into store 0 without resizing it, so the width of 20 from
  // makeStore remains.
  run(write("n.svg", "<line x1=\"0\" y1=\"0\" x2=\"1\" y2=\"1\"/>"), 0);
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(RMHeader[0].ImgXXXX.lo, 20);
}

}  // namespace

namespace {

TEST(SvgDescription, LayoutAndContents) {
  // The function overwrites its argument, so a filled string and an empty one end up equal.
  std::string a = "alt", b;
  SUBSvgDescription(a);
  SUBSvgDescription(b);
  EXPECT_EQ(a, b);
  // The text starts and ends with CR LF and has fixed first and last lines.
  ASSERT_TRUE(a.starts_with("\r\nBESCHREIBUNG VON QUOREL-SVG\r\n"));
  EXPECT_TRUE(a.ends_with("\r\n[Ende der Dokumentation von Quorel-SVG]\r\n"));
  // Every line ends with CR LF; headings are underlined to their length.
  std::vector<std::string> lines;
  size_t pos = 0;
  // Splits at CR LF; the next check fails if any text follows the last CR LF.
  for (size_t f; (f = a.find("\r\n", pos)) != std::string::npos; pos = f + 2) lines.push_back(a.substr(pos, f - pos));
  EXPECT_EQ(pos, a.size());
  // A non-empty line made only of '-' or '=' counts as an underline and must have as many
  // characters as the heading above it. Counting characters lets "1. ÜBERBLICK" count Ü once.
  for (size_t i = 0; i + 1 < lines.size(); ++i)
    if (lines[i + 1].find_first_not_of("-=") == std::string::npos && !lines[i + 1].empty()) {
      EXPECT_EQ(platform::charCount(lines[i + 1]), platform::charCount(lines[i])) << lines[i];
    }
  // The stated items in their order.
  const std::vector<std::string> ordered = {
      "BESCHREIBUNG VON QUOREL-SVG",
      "1. ÜBERBLICK",
      "800 x 800",
      "2. ELEMENTE UND ATTRIBUTE IN QUOREL-SVG",
      "<svg width=n height=n stroke=c stroke-width=n fill=c>",
      "<g id=name stroke=c stroke-width=n fill=c>",
      "<line x1=n y1=n x2=n y2=n stroke=c stroke-width=n fill=c>",
      "<rect x=n y=n width=n height=n stroke=c stroke-width=n fill=c>",
      "<circle cx=n cy=n r=n stroke=c stroke-width=n fill=c>",
      "<ellipse cx=n cy=n rx=n ry=n stroke=c stroke-width=n fill=c>",
      "<polyline points=list stroke=c stroke-width=n fill=c>",
      "<polygon points=list stroke=c stroke-width=n fill=c zx=n zy=n>",
      "<path data=pathdata stroke=c stroke-width=n fill=c zx=n zy=n>",
      "»rgb(23,64,255)«",
      "fill none, stroke black und stroke-width 10",
      "\"fill:red;stroke-width=20\"",
      "points=\"0,0 0,100 100,100 100,0\" fill=\"red\" zx=\"50\" zy=\"50\"",
      "3. DAS PFAD-ELEMENT",
      "M x y", "Z ", "L x y", "H x", "V y", "C x2 y2 x3 y3 x y", "S x3 y3 x y", "Q x2 y2 x y", "T x y",
      "A r1 r2 a f1 f2 x y",
      "»M 100,100 L 0,100 L 0,0 L 100,0 Z«",
      "»M 100,100 L 0,100 0,0 100,0 Z«",
      "4. SONSTIGES",
      "SVG 1.0",
      "matrix(1,0,0,-1,400,400)",
      "zx und zy sind nicht Teil des SVG-Standards",
      "[Ende der Dokumentation von Quorel-SVG]",
  };
  // Each item is searched from the end of the previous match, so the items must appear in this
  // order.
  size_t at = 0;
  for (const std::string& s : ordered) {
    const size_t f = a.find(s, at);
    ASSERT_NE(f, std::string::npos) << s;
    at = f + s.size();
  }
}

}  // namespace
