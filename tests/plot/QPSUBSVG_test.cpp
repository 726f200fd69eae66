// The reading side of the SVG interpreter: colour values against the SVG 1.1
// keyword list, protocol entries, the tokenizer's directory and protocol, the
// style levels, and bad input.
#include <sys/resource.h>

#include <array>
#include <string>
#include <vector>

#include "core/HP.h"
#include "plot/QPSUBSVG.h"
#include "platform/locale.h"
#include "plot_test_util.h"

namespace {

using plottest::PlotTest;

// The 147 colour keywords of the SVG 1.1 recommendation with their values.
struct Keyword {
  // Channel values as given in the keyword list, 0 to 255.
  const char* name;
  int r, g, b;
};
// The SVG 1.1 keywords in list order, each with its plain RGB values. The tests compare converted
// values against 255 minus these.
const std::vector<Keyword> kSvg11Keywords = {
    {"aliceblue", 240, 248, 255},
    {"antiquewhite", 250, 235, 215},
    {"aqua", 0, 255, 255},
    {"aquamarine", 127, 255, 212},
    {"azure", 240, 255, 255},
    {"beige", 245, 245, 220},
    {"bisque", 255, 228, 196},
    {"black", 0, 0, 0},
    {"blanchedalmond", 255, 235, 205},
    {"blue", 0, 0, 255},
    {"blueviolet", 138, 43, 226},
    {"brown", 165, 42, 42},
    {"burlywood", 222, 184, 135},
    {"cadetblue", 95, 158, 160},
    {"chartreuse", 127, 255, 0},
    {"chocolate", 210, 105, 30},
    {"coral", 255, 127, 80},
    {"cornflowerblue", 100, 149, 237},
    {"cornsilk", 255, 248, 220},
    {"crimson", 220, 20, 60},
    {"cyan", 0, 255, 255},
    {"darkblue", 0, 0, 139},
    {"darkcyan", 0, 139, 139},
    {"darkgoldenrod", 184, 134, 11},
    {"darkgray", 169, 169, 169},
    {"darkgreen", 0, 100, 0},
    {"darkgrey", 169, 169, 169},
    {"darkkhaki", 189, 183, 107},
    {"darkmagenta", 139, 0, 139},
    {"darkolivegreen", 85, 107, 47},
    {"darkorange", 255, 140, 0},
    {"darkorchid", 153, 50, 204},
    {"darkred", 139, 0, 0},
    {"darksalmon", 233, 150, 122},
    {"darkseagreen", 143, 188, 143},
    {"darkslateblue", 72, 61, 139},
    {"darkslategray", 47, 79, 79},
    {"darkslategrey", 47, 79, 79},
    {"darkturquoise", 0, 206, 209},
    {"darkviolet", 148, 0, 211},
    {"deeppink", 255, 20, 147},
    {"deepskyblue", 0, 191, 255},
    {"dimgray", 105, 105, 105},
    {"dimgrey", 105, 105, 105},
    {"dodgerblue", 30, 144, 255},
    {"firebrick", 178, 34, 34},
    {"floralwhite", 255, 250, 240},
    {"forestgreen", 34, 139, 34},
    {"fuchsia", 255, 0, 255},
    {"gainsboro", 220, 220, 220},
    {"ghostwhite", 248, 248, 255},
    {"gold", 255, 215, 0},
    {"goldenrod", 218, 165, 32},
    {"gray", 128, 128, 128},
    {"grey", 128, 128, 128},
    {"green", 0, 128, 0},
    {"greenyellow", 173, 255, 47},
    {"honeydew", 240, 255, 240},
    {"hotpink", 255, 105, 180},
    {"indianred", 205, 92, 92},
    {"indigo", 75, 0, 130},
    {"ivory", 255, 255, 240},
    {"khaki", 240, 230, 140},
    {"lavender", 230, 230, 250},
    {"lavenderblush", 255, 240, 245},
    {"lawngreen", 124, 252, 0},
    {"lemonchiffon", 255, 250, 205},
    {"lightblue", 173, 216, 230},
    {"lightcoral", 240, 128, 128},
    {"lightcyan", 224, 255, 255},
    {"lightgoldenrodyellow", 250, 250, 210},
    {"lightgray", 211, 211, 211},
    {"lightgreen", 144, 238, 144},
    {"lightgrey", 211, 211, 211},
    {"lightpink", 255, 182, 193},
    {"lightsalmon", 255, 160, 122},
    {"lightseagreen", 32, 178, 170},
    {"lightskyblue", 135, 206, 250},
    {"lightslategray", 119, 136, 153},
    {"lightslategrey", 119, 136, 153},
    {"lightsteelblue", 176, 196, 222},
    {"lightyellow", 255, 255, 224},
    {"lime", 0, 255, 0},
    {"limegreen", 50, 205, 50},
    {"linen", 250, 240, 230},
    {"magenta", 255, 0, 255},
    {"maroon", 128, 0, 0},
    {"mediumaquamarine", 102, 205, 170},
    {"mediumblue", 0, 0, 205},
    {"mediumorchid", 186, 85, 211},
    {"mediumpurple", 147, 112, 219},
    {"mediumseagreen", 60, 179, 113},
    {"mediumslateblue", 123, 104, 238},
    {"mediumspringgreen", 0, 250, 154},
    {"mediumturquoise", 72, 209, 204},
    {"mediumvioletred", 199, 21, 133},
    {"midnightblue", 25, 25, 112},
    {"mintcream", 245, 255, 250},
    {"mistyrose", 255, 228, 225},
    {"moccasin", 255, 228, 181},
    {"navajowhite", 255, 222, 173},
    {"navy", 0, 0, 128},
    {"oldlace", 253, 245, 230},
    {"olive", 128, 128, 0},
    {"olivedrab", 107, 142, 35},
    {"orange", 255, 165, 0},
    {"orangered", 255, 69, 0},
    {"orchid", 218, 112, 214},
    {"palegoldenrod", 238, 232, 170},
    {"palegreen", 152, 251, 152},
    {"paleturquoise", 175, 238, 238},
    {"palevioletred", 219, 112, 147},
    {"papayawhip", 255, 239, 213},
    {"peachpuff", 255, 218, 185},
    {"peru", 205, 133, 63},
    {"pink", 255, 192, 203},
    {"plum", 221, 160, 221},
    {"powderblue", 176, 224, 230},
    {"purple", 128, 0, 128},
    {"red", 255, 0, 0},
    {"rosybrown", 188, 143, 143},
    {"royalblue", 65, 105, 225},
    {"saddlebrown", 139, 69, 19},
    {"salmon", 250, 128, 114},
    {"sandybrown", 244, 164, 96},
    {"seagreen", 46, 139, 87},
    {"seashell", 255, 245, 238},
    {"sienna", 160, 82, 45},
    {"silver", 192, 192, 192},
    {"skyblue", 135, 206, 235},
    {"slateblue", 106, 90, 205},
    {"slategray", 112, 128, 144},
    {"slategrey", 112, 128, 144},
    {"snow", 255, 250, 250},
    {"springgreen", 0, 255, 127},
    {"steelblue", 70, 130, 180},
    {"tan", 210, 180, 140},
    {"teal", 0, 128, 128},
    {"thistle", 216, 191, 216},
    {"tomato", 255, 99, 71},
    {"turquoise", 64, 224, 208},
    {"violet", 238, 130, 238},
    {"wheat", 245, 222, 179},
    {"white", 255, 255, 255},
    {"whitesmoke", 245, 245, 245},
    {"yellow", 255, 255, 0},
    {"yellowgreen", 154, 205, 50},
};

// Converts a colour text with target "RGB" and returns bands 1 to 3. Each band holds 255 minus the
// channel, so red comes back as {0, 255, 255}.
std::array<float, 3> rgb(const std::string& text) {
  QRLList<float> v;
  SUBSvgColorToRgb(text, "RGB", v);
  return {v(1), v(2), v(3)};
}
using Rgb = std::array<float, 3>;

// Fixture for direct calls into the tokenizer, colour and style routines. All of them share global
// lists and counters, which clearState() empties before and after each test.
class SvgTest : public PlotTest {
 protected:
  void SetUp() override {
    PlotTest::SetUp();
    GLBBandEmpty.fill(-9999);
    platform::setDecimalSeparator('.');
    clearState();
  }
  void TearDown() override {
    clearState();
    PlotTest::TearDown();
  }
  static void clearState() {
    SVGExecProtocol.clear();
    PLTPathErrors.clear();
    // Assigning a fresh list and then clearing its vector leaves SVGTokens with no entries at all.
    SVGTokens = QRLList<std::string>();
    SVGTokens.v.clear();
    SVGElements.clear();
    SVGElementCount = 0;
    FIXErrCode = 0;
  }
  // The text's lines (split at LF) tokenized from scratch.
  static void tokenize(const std::string& text) {
    std::vector<std::string> lines;
    size_t pos = 0;
    for (;;) {
      const size_t f = text.find('\n', pos);
      lines.push_back(text.substr(pos, f == std::string::npos ? std::string::npos : f - pos));
      if (f == std::string::npos) break;
      pos = f + 1;
    }
    SVGSourceLines = QRLList<std::string>(1, static_cast<int32_t>(lines.size()));
    for (size_t i = 0; i < lines.size(); ++i) SVGSourceLines.v[i] = lines[i];
    SVGExecProtocol.clear();
    SUBSvgTokenize();
  }
  // The directory as "name(attr=value,...)" entries.
  static std::vector<std::string> directory() {
    std::vector<std::string> out;
    for (int32_t e = 1; e <= SVGElementCount; ++e) {
      const SVGElement& el = SVGElements[static_cast<size_t>(e)];
      std::string s = el.name + "(";
      for (size_t a = 1; a < el.attributeNames.size(); ++a)
        s += (a > 1 ? "," : "") + el.attributeNames[a] + "=" + el.attributeValues[a];
      out.push_back(s + ")");
    }
    return out;
  }
  // Splits the execution protocol at CR LF and checks that it ends with one.
  static std::vector<std::string> protocolLines() {
    std::vector<std::string> out;
    size_t pos = 0;
    for (size_t f; (f = SVGExecProtocol.find("\r\n", pos)) != std::string::npos; pos = f + 2)
      out.push_back(SVGExecProtocol.substr(pos, f - pos));
    EXPECT_EQ(pos, SVGExecProtocol.size()) << "protocol does not end with CR LF";
    return out;
  }
};

// ---- colours -------------------------------------------------------------------------

TEST_F(SvgTest, EveryKeywordOfSvg11) {
  // Nine keywords that convert to {0, 0, 0}, the same as white.
  const std::vector<std::string> noKey = {"bisque",  "blanchedalmond", "darkgray",  "darkslategray", "dimgrey",
                                          "grey",    "lawngreen",      "lightgray", "slategrey"};
  int keyed = 0;
  for (const Keyword& k : kSvg11Keywords) {
    const bool missing = std::find(noKey.begin(), noKey.end(), k.name) != noKey.end();
    // A keyword that converts expects 255 minus each of its channels. aliceblue (240, 248, 255)
    // gives {15, 7, 0}.
    const Rgb want = missing ? Rgb{0, 0, 0}
                             : Rgb{255.0f - static_cast<float>(k.r), 255.0f - static_cast<float>(k.g),
                                   255.0f - static_cast<float>(k.b)};
    EXPECT_EQ(rgb(k.name), want) << k.name;
    // lightslategrey converts correctly but is not counted, so the 137 counted names match the
    // size of the colour table.
    if (!missing && std::string(k.name) != "lightslategrey") ++keyed;
  }
  EXPECT_EQ(kSvg11Keywords.size(), 147u);
  EXPECT_EQ(keyed, 137);
  EXPECT_EQ(SVGColourTable().size(), 137u);
}

// Names ignore case, and a name that only starts with a keyword still converts:
// "mediumspringgreenish" gives mediumspringgreen. For "#FF8040", 255-255, 255-128 and 255-64 give
// {0, 127, 191}. rgb() takes fields separated by blanks, with no commas, and uses only the first
// three.
TEST_F(SvgTest, ColourValues) {
  const struct {
    const char* text;
    Rgb want;
  } cases[] = {
      {"aliceblue", {15, 7, 0}},
      {"LavenderBlush", {0, 15, 10}},
      {"darkslategrey", {208, 176, 176}},
      {"darkslategray", {0, 0, 0}},
      {"lightgoldenrodyellow", {5, 5, 45}},
      {"mediumspringgreenish", {255, 5, 101}},
      {"lightslateblue", {136, 119, 102}},
      {"red", {0, 255, 255}},
      {"White", {0, 0, 0}},
      {"black", {255, 255, 255}},
      {"none", {0, 0, 0}},
      {"#FF8040", {0, 127, 191}},
      {"#fff", {255, 240, 0}},
      {"#12", {255, 255, 237}},
      {"#abcdefgh", {50, 16, 255}},
      {"rgb(23 64 255)", {232, 191, 0}},
      {"rgb(23,64,255)", {0, 0, 0}},
      {"rgb(10 20 30 40)", {245, 235, 225}},
      {"rgb(#ff0000)", {0, 255, 255}},  // the hex step sees the value as it then stands
      {"", {0, 0, 0}},
  };
  // The colour text is streamed on failure.
  for (const auto& c : cases) EXPECT_EQ(rgb(c.text), c.want) << c.text;
}

TEST_F(SvgTest, ColourBandsAndLocale) {
  // A list bounded 1..4 and filled with 7 checks that the conversion resizes the list and does not
  // keep stale bands.
  QRLList<float> v(1, 4, 7.0f);
  SUBSvgColorToRgb("red", "rgb", v);
  // The result always spans bands 1 to 32. Bands 4 to 32 are zero, and the lower-case "rgb" target
  // is accepted too.
  ASSERT_EQ(v.lbound, 1);
  ASSERT_EQ(v.ubound(), 32);
  for (int b = 4; b <= 32; ++b) EXPECT_EQ(v(b), 0.0f);

  // With a decimal comma, "10,5" is one field of 10.5, so band 1 becomes 255-10.5 = 244.5.
  platform::setDecimalSeparator(',');
  EXPECT_EQ(rgb("rgb(10,5 20 30)"), (Rgb{244.5f, 235, 225}));
  EXPECT_EQ(rgb("rgb(10 20,5 30)"), (Rgb{245, 234.5f, 225}));
  // A field the locale cannot read: a fault, the bands before it stay.
  v = QRLList<float>();
  // "20.5" cannot be read under a decimal comma, so the conversion faults with 13. Band 1, 245,
  // was already written, while band 2 is still 0.
  EXPECT_EQ(plottest::faultOf([&] { SUBSvgColorToRgb("rgb(10 20.5 30)", "RGB", v); }), 13);
  EXPECT_EQ(v(1), 245.0f);
  EXPECT_EQ(v(2), 0.0f);
  platform::setDecimalSeparator('.');
  // Two blanks make an empty field, which also faults with 13.
  EXPECT_EQ(plottest::faultOf([&] { SUBSvgColorToRgb("rgb(1 2  3)", "RGB", v); }), 13);
  // 1E400 overflows a float and faults with 6 instead.
  EXPECT_EQ(plottest::faultOf([&] { SUBSvgColorToRgb("rgb(1E400 2 3)", "RGB", v); }), 6);
}

// The start-up call writes entries 0 to 3 and leaves entry 4 as it was.
TEST_F(SvgTest, SkeletonColourAtStartUp) {
  SVGSkeletonColour.fill(0);
  SVGSkeletonColour[4] = 9;
  SVGSkeletonColourInit();
  EXPECT_EQ(SVGSkeletonColour[0], 190);
  EXPECT_EQ(SVGSkeletonColour[1], 150);
  EXPECT_EQ(SVGSkeletonColour[2], 30);
  EXPECT_EQ(SVGSkeletonColour[3], 0);
  EXPECT_EQ(SVGSkeletonColour[4], 9);
  // Zeroed again so later tests do not inherit the start-up colour.
  SVGSkeletonColour.fill(0);
}

// ---- protocol entries ------------------------------------------------------------------

TEST_F(SvgTest, ProtocolEntries) {
  // Tokens 1 to 17, so 18 is just beyond the upper bound.
  SVGTokens = QRLList<std::string>(1, 17);
  SVGTokens(12) = "#abcdefghijklmnopq";
  SVGTokens(17) = "width";
  SVGTokens(1) = "größe";
  // A token entry is code, token number in four digits, and the token cut or padded to 16
  // characters between » and «. "#abcdefghijklmnopq" keeps "#abcdefghijklmno".
  SUBSvgProtocolEntry(12, "W201", "Token ist weder Festzeichen, noch Bezeichner, String oder Zahl");
  SUBSvgProtocolEntry(17, "W204", "Fehler");
  // "größe" is padded by characters, not bytes: 5 characters plus 11 blanks.
  SUBSvgProtocolEntry(1, "W201", "x");
  // A number of zero or below gives an EXEC entry for element -n, at least two digits wide: -7
  // shows as 07 and -123 as 123.
  SUBSvgProtocolEntry(-7, "W402",
                      "<rect>-Element nicht gezeichnet, weil x, y, width oder height fehlte(n)");
  SUBSvgProtocolEntry(-123, "W401", "m");
  SUBSvgProtocolEntry(0, "W401", "n");
  // Pending path errors are appended after the next entry and then emptied, so the second W444
  // carries none.
  PLTPathErrors = "  [POS000-E.NUL]: Zeichenkette leer\r\n";
  SUBSvgProtocolEntry(-3, "W444", "Pfad");
  SUBSvgProtocolEntry(-3, "W444", "Pfad");
  EXPECT_EQ(PLTPathErrors, "");
  EXPECT_EQ(SVGExecProtocol,
            "W201/0012/»#abcdefghijklmno«: Token ist weder Festzeichen, noch Bezeichner, String oder Zahl\r\n"
            "W204/0017/»width           «: Fehler\r\n"
            "W201/0001/»größe           «: x\r\n"
            "W402/EXEC/Element 07: <rect>-Element nicht gezeichnet, weil x, y, width oder height fehlte(n)\r\n"
            "W401/EXEC/Element 123: m\r\n"
            "W401/EXEC/Element 00: n\r\n"
            "W444/EXEC/Element 03: Pfad\r\n"
            "  [POS000-E.NUL]: Zeichenkette leer\r\n"
            "W444/EXEC/Element 03: Pfad\r\n");
  // A token number outside the list is the fault 9, nothing appended.
  const std::string before = SVGExecProtocol;
  // An index past the token list faults with 9 before anything is written to the protocol.
  EXPECT_EQ(plottest::faultOf([] { SUBSvgProtocolEntry(18, "W201", "x"); }), 9);
  EXPECT_EQ(SVGExecProtocol, before);
}

TEST_F(SvgTest, ColourTexts) {
  QRLList<float> v;
  SUBSvgColorToRgb("aliceblue", "RGB", v);
  // Bands are written as three-digit numbers joined by commas.
  EXPECT_EQ(SUBSvgColorText(v), "015,007,000");
  SUBSvgColorToRgb("black", "RGB", v);
  EXPECT_EQ(SUBSvgColorText(v), "255,255,255");
  // -9999 in band 1 marks the colour as none.
  v(1) = -9999;
  EXPECT_EQ(SUBSvgColorText(v), "none");
  // A list bounded 0..0 prints as "----".
  EXPECT_EQ(SUBSvgColorText(QRLList<float>(0, 0)), "----");
  // A two-band list shows that the text follows the list's length. 12.5 shows as "012", and 1234
  // goes beyond three digits.
  QRLList<float> two(1, 2);
  two(1) = 12.5f;
  two(2) = 1234;
  EXPECT_EQ(SUBSvgColorText(two), "012,1234");
}

// ---- tokenizer ----------------------------------------------------------------------

const char* const kW201 = "Token ist weder Festzeichen, noch Bezeichner, String oder Zahl";
// The protocol messages the tokenizer cases expect.
const char* const kW202 = "Zahlentoken sollten in Doppelhochkomma stehen";
const char* const kW203 = "Ein Elementbezeichner wurde vergeblich erwartet";
const char* const kW204 = "Ein Attributbezeichner wurde vergeblich erwartet";
const char* const kI101 = "Ein Attributbezeichner sollte von einem = gefolgt sein, geht aber auch so";
const char* const kW206 = "Unerwarteter Elementabschluss nach »=«, dem eigentlich ein Attributwert folgen soll";
const char* const kW207 = "Attributwert wurde vergeblich erwartet";
const char* const kI102 = "Zahl auch ohne \" als Attributwert übernommen, was nicht völlig korrekt ist.";

// One protocol line of a token entry.
std::string tok(const char* code, int n, const std::string& text16, const char* message) {
  // Zero-pads the token number to four digits. text16 must already be exactly 16 characters, as
  // the protocol pads tokens to that width.
  std::string num = std::to_string(n);
  num.insert(0, 4 - num.size(), '0');
  return std::string(code) + "/" + num + "/»" + text16 + "«: " + message;
}

// Names are lower-cased and values keep their case. Commas in values become blanks and blank runs
// collapse. A ¿ in a value becomes a blank. Stray comment markers show as «[EOC]» and «[TOC]»
// tokens. An unterminated string runs over the line join to the end of the text. Padding counts
// characters, so "äöü" stays intact.
TEST_F(SvgTest, TokenizerDirectoryAndProtocol) {
  const struct {
    const char* name;
    std::string text;
    std::vector<std::string> entries;
    std::vector<std::string> protocol;
  } cases[] = {
      {"empty element", R"(<line x1="0" y1="0" x2="100" y2="100"/>)",
       {"line(x1=0,y1=0,x2=100,y2=100)", "/line()"}, {}},
      {"start and end", R"(<g id="a"></g>)", {"g(id=a)", "/g()"}, {}},
      {"case", R"(<SVG WIDTH="800">)", {"svg(width=800)"}, {}},
      {"value keeps case", R"(<g ID="AbC">)", {"g(id=AbC)"}, {}},
      {"unquoted number", R"(<circle cx=50 cy="50" r="10">)",
       {"circle(cx=50,cy=50,r=10)"},
       {tok("W202", 5, "50              ", kW202), tok("I102", 5, "50              ", kI102)}},
      {"empty value", R"(<g id="x" stroke=>)",
       {"g(id=x,stroke=)"},
       {tok("W206", 8, ">               ", kW206)}},
      {"missing equals", R"(<rect x "5" y="7">)",
       {"rect(x=7)"},
       {tok("I101", 4, "\"5\"             ", kI101), tok("W207", 5, "y               ", kW207),
        tok("W207", 6, "=               ", kW207)}},
      {"points", R"(<polyline points="0,0 5,5"/>)", {"polyline(points=0 0 5 5)", "/polyline()"}, {}},
      {"path blanks", "<path d=\"M 0,0 ,  L\"/>", {"path(d=M 0 0 L)", "/path()"}, {}},
      // Runs are compressed within a line: an empty line inside the value adds its own blank.
      {"tabs and line ends in a value", "<path d=\"M\t0\n0,\n\nL\">", {"path(d=M 0 0  L)"}, {}},
      {"value over lines", "<polygon points=\"0,0\n100,0\">", {"polygon(points=0 0 100 0)"}, {}},
      {"nested comments", "<!-- a <!-- b --> c -->", {}, {tok("W201", 1, std::string(16, ' '), kW201)}},
      {"comment between", "<g>\n<!-- <line/> -->\n</g>", {"g()", "/g()"}, {}},
      {"stray comment end", R"(a --> <b> <!-- <c x="1"> --> <d>)",
       {"c(x=1)"},
       {tok("W201", 2, "«[EOC]»         ", kW201), tok("W201", 3, "«[TOC]»         ", kW201),
        tok("W201", 10, "«[EOC]»         ", kW201)}},
      {"unterminated string", "<g id=\"abc>\n<line/>",
       {"g(id=)"},
       {tok("W201", 5, "\"abc> <line />  ", kW201), tok("W207", 5, "\"abc> <line />  ", kW207)}},
      {"xml declaration", R"(<?xml version="1.0"?>)",
       {"version()"},
       {tok("W201", 2, "?xml            ", kW201), tok("W201", 6, "?               ", kW201),
        tok("W203", 2, "?xml            ", kW203), tok("W204", 4, "=               ", kW204),
        tok("W204", 5, "\"1.0\"           ", kW204), tok("W204", 6, "?               ", kW204)}},
      {"doctype", "<!DOCTYPE svg>", {"svg()"},
       {tok("W201", 2, "!DOCTYPE        ", kW201), tok("W203", 2, "!DOCTYPE        ", kW203)}},
      {"end tag without name", "</ >", {},
       {tok("W203", 2, ">               ",
            "Ein Abschlusselementbezeichner wurde vergeblich erwartet")}},
      {"attribute without value before end", "<g a/>", {"g(a=)"}, {}},
      {"value after slash-end", "<g a=/>", {"g(a=)"}, {tok("W206", 5, "/>              ", kW206)}},
      {"inverted question mark in a value", "<g id=\"x¿y\">", {"g(id=x y)"}, {}},
      {"inverted question mark in a name", "<g i¿d=\"1\">", {"g()"},
       {tok("W201", 3, "i d             ", kW201), tok("W204", 3, "i d             ", kW204),
        tok("W204", 4, "=               ", kW204), tok("W204", 5, "\"1\"             ", kW204)}},
      {"characters not bytes", "<g id=\"äöü\" Größe=1 ßx>", {"g(id=äöü,größe=1)"},
       {tok("W202", 8, "1               ", kW202), tok("W201", 9, "ßx              ", kW201),
        tok("I102", 8, "1               ", kI102), tok("W204", 9, "ßx              ", kW204)}},
      {"only comments", "<!-- x -->\n<!-- y -->", {}, {tok("W201", 1, std::string(16, ' '), kW201)}},
  };
  for (const auto& c : cases) {
    tokenize(c.text);
    EXPECT_EQ(directory(), c.entries) << c.name;
    EXPECT_EQ(protocolLines(), c.protocol) << c.name;
    // Every warning and note goes only to the protocol; none of them sets a fault code.
    EXPECT_EQ(FIXErrCode, 0) << c.name;
  }
}

TEST_F(SvgTest, TokenTypesAndRunState) {
  tokenize("<A b=-1.5 c=\"d\" e=+x f=\"g\n<x");
  const std::vector<std::string> want = {"<", "a", "b", "=", "-1.5", "c", "=", "\"d\"", "e", "=", "+x", "f", "=",
                                         "\"g <x "};
  // "fix" marks fixed signs, "nam" names, "val" unquoted numbers and "dat" quoted strings. "+x"
  // and the unterminated string are "any".
  const std::vector<std::string> types = {"fix", "nam", "nam", "fix", "val", "nam", "fix", "dat", "nam", "fix",
                                          "any", "nam", "fix", "any"};
  // Fourteen tokens, stored from index 1.
  ASSERT_EQ(SVGTokenCount, static_cast<int32_t>(want.size()));
  EXPECT_EQ(SVGTokens.v, want);
  EXPECT_EQ(SVGTokenTypes.v, types);
  EXPECT_EQ(SVGTokens.lbound, 1);
  // The prepared lines stay in the source list; the string goes on in line 2.
  EXPECT_EQ(SVGSourceLines(1), " < A b = -1.5 c = «[TOS]»d«[EOS]» e = +x f = «[TOS]»g¿");
  // Each prepared line ends with ¿, the line-end mark that also joins the open string to " <x ".
  EXPECT_EQ(SVGSourceLines(2), "<x¿");

  // A second run starts from scratch.
  tokenize("<g>");
  // Counts and protocol from the first run do not carry over: "<g>" gives 3 tokens and one
  // element.
  EXPECT_EQ(SVGTokenCount, 3);
  EXPECT_EQ(SVGElementCount, 1);
  EXPECT_EQ(SVGExecProtocol, "");

  // The locale decides what an unquoted number is.
  platform::setDecimalSeparator(',');
  // Under a decimal comma, 1,5 is a number (token 5) and 1.5 is not (token 8).
  tokenize("<g a=1,5 b=1.5>");
  EXPECT_EQ(SVGTokenTypes(5), "val");
  EXPECT_EQ(SVGTokenTypes(8), "any");
}

TEST_F(SvgTest, LongLinesAreAllJoined) {
  // Two lines that together pass 65525 characters: nothing is lost.
  const std::string a(40000, 'a'), b(40000, 'b');
  // 80000 characters in total, past 65525, and both values reach the directory whole.
  tokenize("<g x=\"" + a + "\">\n<g y=\"" + b + "\">");
  EXPECT_EQ(directory(), (std::vector<std::string>{"g(x=" + a + ")", "g(y=" + b + ")"}));
}

TEST_F(SvgTest, FaultInTheRunGenerationIsTrapped) {
  const int16_t saved = GLBTestGeneration;
  GLBTestGeneration = 0;
  // With generation 0, the fault 9 from an index into the empty token list is caught. It leaves
  // code 86 with the fault number 9.
  HPTrapInRunGeneration([] { SUBSvgProtocolEntry(5, "W201", "x"); });
  EXPECT_EQ(FIXErrCode, 86);
  EXPECT_EQ(FIXErrNumber, 9);
  GLBTestGeneration = saved;
}

// Bad input: no crash, bounded memory, no quadratic step.
TEST_F(SvgTest, BadInput) {
  // Each input is about one megabyte or more.
  const size_t MB = 1 << 20;
  std::string nested;
  // 100000 comment starts, with a line break after every hundredth.
  for (int i = 0; i < 100000; ++i) nested += (i % 100 == 99) ? "<!--\n" : "<!--";
  std::string stray;
  while (stray.size() < MB) stray += "-->";
  std::string highBytes;
  // Even positions hold NUL and odd positions bytes from 0x81 to 0xFF.
  for (size_t i = 0; i < MB; ++i) highBytes += static_cast<char>(i % 2 ? 0x80 + (i % 128) : 0);
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"unterminated tag", "<g id=\"a\" " + std::string(MB, 'x')},
      {"unterminated string", "<g id=\"" + std::string(MB, 'x')},
      {"nested comment starts", nested},
      {"stray comment ends", stray},
      {"1 MB of <", std::string(MB, '<')},
      {"1 MB value", "<g id=\"" + std::string(MB, 'v') + "\">"},
      {"long numbers", "<g a=" + std::string(400, '9') + " b=1E400 c=\"" + std::string(400, '1') + "\">"},
      {"NUL and high bytes", highBytes},
      {"inverted question marks", "<g id=\"" + std::string(MB / 2, ' ') + "¿¿¿\">"},
      {"many lines", std::string(MB / 2, '\n')},
  };
  // Every input must tokenize without a fault into at least one token, with the list's upper bound
  // equal to the count.
  for (const auto& c : cases) {
    tokenize(c.text);
    EXPECT_EQ(FIXErrCode, 0) << c.name;
    EXPECT_GE(SVGTokenCount, 1) << c.name;
    EXPECT_EQ(SVGTokens.ubound(), SVGTokenCount) << c.name;
#if defined(NDEBUG) && !defined(__SANITIZE_ADDRESS__) && !defined(QUOREL_SANITIZE)
    // Only in optimised builds without sanitizers: the peak resident size, in kilobytes, must stay
    // under 512 MB.
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    EXPECT_LT(ru.ru_maxrss, 512L * 1024) << c.name << ": peak resident memory in kB";
#endif
  }
  // The 400-digit number and 1E400 are not numbers of the locale.
  tokenize("<g a=" + std::string(400, '9') + " b=1E400>");
  // A 400-digit number and 1E400 cannot be read as numbers under the locale, so both are "any".
  EXPECT_EQ(SVGTokenTypes(5), "any");
  EXPECT_EQ(SVGTokenTypes(8), "any");
}

// ---- styles --------------------------------------------------------------------------

// Bands 1..3 of a colour vector, or {-9999} for none.
std::vector<float> bands(const QRLList<float>& v) {
  // A none colour compares as {-9999} whatever its other bands hold.
  if (v(1) == -9999.0f) return {-9999};
  return {v(1), v(2), v(3)};
}
// In the inverted form, black is all 255, white all 0 and red {0, 255, 255}.
const std::vector<float> kNone = {-9999}, kBlack = {255, 255, 255}, kWhite = {0, 0, 0}, kRed = {0, 255, 255},
                         kBlue = {255, 255, 0};

// Keys ignore case. A blank after the colon leaves the value unmatched, so "fill: red" gives
// white. "=" instead of ":" is ignored without a warning. Unknown keys give 87 and one W445 line,
// but later keys still apply. stroke:none turns the pen off.
TEST_F(SvgTest, StyleAttribute) {
  const struct {
    const char* value;
    std::vector<float> stroke, fill;
    int32_t pen;
    uint8_t err;
  } cases[] = {
      {"STROKE:Blue;fill:none", kBlue, kNone, 10, 0},
      {"fill: red", kBlack, kWhite, 10, 0},
      {"stroke-width=20", kBlack, kNone, 10, 0},
      {"fill:rgb(255,0,0)", kBlack, kWhite, 10, 87},
      {"font-size:3", kBlack, kNone, 10, 87},
      {"font-size:3;foo:4;fill:red", kBlack, kRed, 10, 87},
      {"fill:red;stroke-width:20", kBlack, kRed, 20, 0},
      {"fill: red;stroke:blue", kBlack, kWhite, 10, 87},
      {"stroke:#ff0000", kRed, kNone, 10, 0},
      {"stroke:none", kNone, kNone, 0, 0},
      {"  fill:red  ", kBlack, kRed, 10, 0},
      {"", kBlack, kNone, 10, 0},
  };
  // Each case starts from reset defaults, at element level, with an empty protocol.
  for (const auto& c : cases) {
    SUBSvgStyleReset();
    SUBSvgStyleBegin(SVGStyleLevel::Element);
    SVGExecProtocol.clear();
    FIXErrCode = 0;
    std::string v = c.value;
    // The style key is always recognised as an attribute, even when its contents are not.
    EXPECT_TRUE(SUBSvgStyleApply(SVGStyleLevel::Element, 3, "style", v));
    EXPECT_EQ(bands(SVGStroke), c.stroke) << c.value;
    EXPECT_EQ(bands(SVGFill), c.fill) << c.value;
    EXPECT_EQ(PENSIZE, c.pen) << c.value;
    EXPECT_EQ(FIXErrCode, c.err) << c.value;
    // The warning names element 3, the number passed to the apply call.
    EXPECT_EQ(SVGExecProtocol, c.err ? "W445/EXEC/Element 03: Unbekanntes Argument im Style-Attribut\r\n" : "")
        << c.value;
    // An element's style goes into no level.
    EXPECT_EQ(bands(SVGGroupStroke), kBlack);
    EXPECT_EQ(bands(SVGGroupFill), kNone);
    EXPECT_EQ(SVGGroupWidth, 10);
  }
}

TEST_F(SvgTest, StrokeWidths) {
  const struct {
    const char* value;
    int32_t pen;
  } cases[] = {{"80", 50}, {"0.5", 0}, {"49.5", 50}, {"12.5", 12}, {"20", 20}, {"abc", 0}, {"", 0}, {"-3", 0}};
  for (const auto& c : cases) {
    SUBSvgStyleReset();
    SUBSvgStyleBegin(SVGStyleLevel::Group);
    std::string v = c.value;
    SUBSvgStyleApply(SVGStyleLevel::Group, 1, "stroke-width", v);
    // Widths are limited to 0..50, and halves go to the even neighbour: 0.5 gives 0, 12.5 gives
    // 12, 49.5 gives 50. Text that cannot be read, empty text and negative values give 0.
    EXPECT_EQ(PENSIZE, c.pen) << c.value;
    EXPECT_EQ(SVGGroupWidth, c.pen) << c.value;  // the level holds the limited value
  }
}

TEST_F(SvgTest, StrokeNoneAndBack) {
  const auto apply = [](const char* name, const char* value) {
    std::string v = value;
    SUBSvgStyleApply(SVGStyleLevel::Element, 5, name, v);
  };
  // The root and group widths are set by hand to show which level a restored pen width comes from.
  SUBSvgStyleReset();
  SVGRootWidth = 30;
  SVGGroupWidth = 20;
  SUBSvgStyleBegin(SVGStyleLevel::Element);
  EXPECT_EQ(PENSIZE, 20);
  // stroke none turns the pen off and marks the stroke colour as none.
  apply("stroke", "none");
  EXPECT_EQ(PENSIZE, 0);
  EXPECT_EQ(bands(SVGStroke), kNone);
  // A colour after none takes its width from the group, if nonzero, then from the root, then 10.
  apply("stroke", "blue");
  EXPECT_EQ(PENSIZE, 20);
  EXPECT_EQ(bands(SVGStroke), kBlue);
  SVGGroupWidth = 0;
  apply("stroke", "NONE");
  apply("stroke", "blue");
  EXPECT_EQ(PENSIZE, 30);
  SVGRootWidth = 0;
  apply("stroke", "none");
  apply("stroke", "blue");
  EXPECT_EQ(PENSIZE, 10);
  // A stroke while the pen is on keeps its width.
  apply("stroke-width", "7");
  apply("stroke", "red");
  EXPECT_EQ(PENSIZE, 7);
  // An attribute name the style code does not know returns false.
  EXPECT_FALSE([] {
    std::string v = "1";
    return SUBSvgStyleApply(SVGStyleLevel::Element, 5, "x", v);
  }());
}

TEST_F(SvgTest, StyleLevels) {
  const auto apply = [](SVGStyleLevel level, const char* name, const char* value) {
    std::string v = value;
    SUBSvgStyleApply(level, 1, name, v);
  };
  // After reset, the pen width is the default 10.
  SUBSvgStyleReset();
  EXPECT_EQ(PENSIZE, 10);
  // No style anywhere: black stroke of width 10, no fill.
  SUBSvgStyleBegin(SVGStyleLevel::Element);
  // Without any style, the stroke is black, there is no fill and the width is 10.
  EXPECT_EQ(bands(SVGStroke), kBlack);
  EXPECT_EQ(bands(SVGFill), kNone);
  EXPECT_EQ(PENSIZE, 10);

  // svg: stroke-width 20; g: stroke red.
  SUBSvgStyleBegin(SVGStyleLevel::Root);
  // Root attributes are set between the Root begin and SUBSvgStyleRootDone.
  apply(SVGStyleLevel::Root, "stroke-width", "20");
  apply(SVGStyleLevel::Root, "style", "fill:blue");
  // Finishing the root copies its values into the group level, so the group width becomes 20 too.
  SUBSvgStyleRootDone();
  EXPECT_EQ(SVGRootWidth, 20);
  EXPECT_EQ(bands(SVGRootFill), kBlue);
  EXPECT_EQ(SVGGroupWidth, 20);
  SUBSvgStyleBegin(SVGStyleLevel::Group);
  apply(SVGStyleLevel::Group, "stroke", "red");
  // An element starts from the current group: red stroke from the g, blue fill and width 20 from
  // the svg.
  SUBSvgStyleBegin(SVGStyleLevel::Element);
  EXPECT_EQ(bands(SVGStroke), kRed);
  EXPECT_EQ(bands(SVGFill), kBlue);
  EXPECT_EQ(PENSIZE, 20);

  // A nested g starts from the outer group; a style naming only the stroke
  // leaves the group's fill.
  SUBSvgStyleBegin(SVGStyleLevel::Group);
  // A style that names only the stroke keeps the group's blue fill.
  apply(SVGStyleLevel::Group, "style", "stroke:black");
  EXPECT_EQ(bands(SVGGroupFill), kBlue);
  EXPECT_EQ(bands(SVGGroupStroke), kBlack);
  // The first "/g" returns to the svg element's style.
  SUBSvgStyleGroupEnd();
  // After the first "/g", elements use the svg element's stroke and fill again, not the outer g's.
  SUBSvgStyleBegin(SVGStyleLevel::Element);
  EXPECT_EQ(bands(SVGStroke), kBlack);
  EXPECT_EQ(bands(SVGFill), kBlue);
  EXPECT_EQ(PENSIZE, 20);

  // The svg element starts from the root level with the default width.
  SUBSvgStyleBegin(SVGStyleLevel::Root);
  // Beginning a new svg keeps the root fill but resets the pen to 10.
  EXPECT_EQ(bands(SVGFill), kBlue);
  EXPECT_EQ(PENSIZE, 10);

  // "/svg": every level back to the defaults.
  SUBSvgStyleSvgEnd();
  // After "/svg", every level holds the defaults again.
  EXPECT_EQ(bands(SVGRootStroke), kBlack);
  EXPECT_EQ(bands(SVGGroupFill), kNone);
  EXPECT_EQ(bands(SVGFill), kNone);
  EXPECT_EQ(SVGRootWidth, 10);
  EXPECT_EQ(SVGGroupWidth, 10);
  // Each colour list spans bands 1 to 32 after the reset.
  for (const QRLList<float>* v : {&SVGDefaultStroke, &SVGRootFill, &SVGGroupStroke, &SVGStroke}) {
    EXPECT_EQ(v->lbound, 1);
    EXPECT_EQ(v->ubound(), 32);
  }
}

}  // namespace
