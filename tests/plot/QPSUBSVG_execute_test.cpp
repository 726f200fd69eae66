// The drawing side of the SVG interpreter: image creation by the svg element,
// names, the seven drawing elements with their protocol lines and warnings,
// closed forms on an 800 x 800 symbol, and bad input.
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/HP.h"
#include "platform/locale.h"
#include "plot/QPSUBSVG.h"
#include "plot_test_util.h"
#include "tests/judge.h"

namespace {

using plottest::PlotTest;

class SvgExecTest : public PlotTest {
 protected:
  void SetUp() override {
    PlotTest::SetUp();
    GLBBandEmpty.fill(-9999);
    GLBBandZero.fill(0);
    // Small positive offsets far below a pixel, distinct per index.
    for (size_t i = 0; i < GLBJitter.size(); ++i) GLBJitter[i] = 1e-8 * static_cast<double>(i + 1);
    platform::setDecimalSeparator('.');
    savedGeneration = GLBTestGeneration;
    GLBTestGeneration = 0;
    SVGFilePrefix = "sym_";
    SVGSignatureName.clear();
    clear();
  }
  void TearDown() override {
    clear();
    GLBTestGeneration = savedGeneration;
    SVGFilePrefix.clear();
    PlotTest::TearDown();
  }
  static void clear() {
    SVGExecProtocol.clear();
    PLTPathErrors.clear();
    SVGElements.clear();
    SVGElementCount = 0;
    FIXErrCode = 0;
    RMFileName[0].clear();
  }
  // Tokenizes the text (lines split at LF) and runs one pass into store 0.
  static void run(const std::string& text, bool create = true, bool draw = true) {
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
    SVGExecProtocol.clear();
    FIXErrCode = 0;
    SUBSvgExecute(RMMat[0], 0, create ? -1 : 0, draw ? -1 : 0);
  }
  static std::vector<std::string> protocolLines() {
    std::vector<std::string> out;
    size_t pos = 0;
    for (size_t f; (f = SVGExecProtocol.find("\r\n", pos)) != std::string::npos; pos = f + 2)
      out.push_back(SVGExecProtocol.substr(pos, f - pos));
    EXPECT_EQ(pos, SVGExecProtocol.size()) << "protocol does not end with CR LF";
    return out;
  }
  // Line codes with their texts, without the element numbers.
  static std::vector<std::string> protocolCodes() {
    std::vector<std::string> out;
    for (const std::string& l : protocolLines()) out.push_back(l.substr(0, 4));
    return out;
  }
  static float px(int64_t x, int64_t y, int64_t b) { return RMMat[0].at(x, y, b); }
  static std::string symbol(const std::string& body) {
    return "<svg width=\"800\" height=\"800\" id=\"t\">\n" + body + "\n</svg>";
  }
  int16_t savedGeneration = 0;
};

TEST_F(SvgExecTest, SvgElementCreatesTheImage) {
  SVGSkeletonColour = {};
  run("<svg width=\"1200\" height=\"600\" id=\"AbC\"></svg>", true, false);
  ASSERT_EQ(FIXErrCode, 0);
  const FIXHeader& h = RMHeader[0];
  EXPECT_EQ(h.ImgXXXX.lo, 1201);
  EXPECT_EQ(h.ImgYYYY.lo, 601);
  EXPECT_EQ(h.ImgNofB.lo, 3);
  EXPECT_EQ(h.ImgDTyp, FixStr<8>("BYTE"));
  EXPECT_EQ(h.RadMode, FixStr<8>("RGB"));
  EXPECT_EQ(h.GeoNUni, FixStr<8>("F"));
  EXPECT_EQ(h.GeoSWPX, -600 * FIXDIV);
  EXPECT_EQ(h.GeoNEPX, 600 * FIXDIV);
  EXPECT_EQ(h.GeoSWPY, -300 * FIXDIV);
  EXPECT_EQ(h.GeoNEPY, 300 * FIXDIV);
  EXPECT_EQ(h.RadBLev, 255 * FIXDIV);
  EXPECT_EQ(h.RadWLev, 0);
  EXPECT_EQ(RMOccupied[0], -1);
  EXPECT_EQ(RMFileName[0], "sym_abc.fix");
  EXPECT_EQ(SVGSignatureName, "abc");
  for (int64_t b = 1; b <= 3; ++b)
    for (int64_t y = 1; y <= 601; y += 50)
      for (int64_t x = 1; x <= 1201; x += 50) ASSERT_EQ(px(x, y, b), 0.0f);

  // Width 801: 802 columns, the x range -400.5 .. 400.5.
  run("<svg width=\"801\" height=\"800\">");
  EXPECT_EQ(RMHeader[0].ImgXXXX.lo, 802);
  EXPECT_EQ(RMHeader[0].GeoSWPX, -4005000);
  EXPECT_EQ(RMFileName[0], "<SVG-Bild>");
}

TEST_F(SvgExecTest, SizeRules) {
  const struct {
    const char* attrs;
    int32_t columns;  // 0: nothing created
  } cases[] = {
      {"width=\"2.5\" height=\"10\"", 0},  // rounds to 2
      {"width=\"3.5\" height=\"10\"", 5},  // rounds to 4
      {"width=\"4.5\" height=\"10\"", 5},  // halves to even
      {"width=\"10\"", 0},
      {"height=\"10\"", 0},
      {"width=\"abc\" height=\"10\"", 0},
  };
  for (const auto& c : cases) {
    RMHeader[0] = FIXHeader{};
    RMOccupied[0] = 0;
    run(std::string("<svg ") + c.attrs + ">", true, false);
    EXPECT_EQ(FIXErrCode, 0) << c.attrs;
    EXPECT_EQ(RMHeader[0].ImgXXXX.lo, c.columns) << c.attrs;
    EXPECT_EQ(RMOccupied[0], c.columns ? -1 : 0) << c.attrs;
  }
  // The creation switch off: nothing is created.
  RMHeader[0] = FIXHeader{};
  run("<svg width=\"10\" height=\"10\">", false, true);
  EXPECT_EQ(RMHeader[0].ImgXXXX.lo, 0);
}

TEST_F(SvgExecTest, NamesAndIds) {
  const struct {
    std::string id;
    std::string file;
  } cases[] = {
      {"Rot-Kreis_2", "sym_rot-kreis_2.fix"},
      {"../../x", "<SVG-Bild>"},
      {"/etc/x", "<SVG-Bild>"},
      {"a\\\\b", "<SVG-Bild>"},
      {"..", "<SVG-Bild>"},
      {"a.b", "<SVG-Bild>"},
      {std::string("a") + '\0' + "b", "<SVG-Bild>"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SUBSvgFileName(platform::toLower(c.id)), c.file) << c.id;
  }
  EXPECT_EQ(SUBSvgFileName(""), "<SVG-Bild>");

  // A g without id keeps the svg's lower-cased id, also without an image.
  run("<svg id=\"GROSS\">\n<g fill=\"red\">\n</g>", false, false);
  EXPECT_EQ(RMFileName[0], "sym_gross.fix");
  EXPECT_EQ(SVGSignatureName, "gross");
  run("<svg id=\"a\">\n<g id=\"../b\">\n</g>", false, false);
  EXPECT_EQ(RMFileName[0], "<SVG-Bild>");
  EXPECT_EQ(SVGSignatureName, "../b");
  run("<svg>\n<g>\n</g>", false, false);
  EXPECT_EQ(RMFileName[0], "<SVG-Bild>");
  EXPECT_EQ(SVGSignatureName, "");
}

// A red rectangle without stroke fills exactly its pixels.
TEST_F(SvgExecTest, RectangleClosedForm) {
  run(symbol("<rect x=\"-100\" y=\"-50\" width=\"200\" height=\"100\" stroke=\"none\" fill=\"red\"/>"));
  ASSERT_EQ(FIXErrCode, 0);
  int64_t count = 0;
  for (int64_t y = 1; y <= 801; ++y)
    for (int64_t x = 1; x <= 801; ++x) {
      const bool inside = x >= 301 && x <= 501 && y >= 351 && y <= 451;
      const bool set = px(x, y, 1) != 0 || px(x, y, 2) != 0 || px(x, y, 3) != 0;
      if (set) ++count;
      ASSERT_EQ(set, inside) << x << "," << y;
      if (inside) {
        ASSERT_EQ(px(x, y, 1), 0.0f);
        ASSERT_EQ(px(x, y, 2), 255.0f);
        ASSERT_EQ(px(x, y, 3), 255.0f);
      }
    }
  EXPECT_EQ(count, 201 * 101);
  EXPECT_EQ(protocolLines(), std::vector<std::string>{"P002/RECT/Str/F  :  none / 000,255,255"});
}

TEST_F(SvgExecTest, CircleClosedForm) {
  run(symbol("<circle cx=\"0\" cy=\"0\" r=\"100\" stroke=\"none\" fill=\"black\"/>"));
  ASSERT_EQ(FIXErrCode, 0);
  int64_t count = 0;
  double farthest = 0;
  for (int64_t y = 1; y <= 801; ++y)
    for (int64_t x = 1; x <= 801; ++x)
      if (px(x, y, 1) == 255.0f) {
        ++count;
        farthest = std::max(farthest, std::hypot(static_cast<double>(x - 401), static_cast<double>(y - 401)));
      }
  const double area = M_PI * 100.5 * 100.5;
  EXPECT_NEAR(static_cast<double>(count), area, 0.005 * area);
  EXPECT_LE(farthest, 100.71);
}

// The second corner adds the size to the first corner as it stands when the
// size is read.
TEST_F(SvgExecTest, RectangleAttributeOrder) {
  run(symbol("<rect x=\"20\" y=\"30\" width=\"1\" height=\"1\" stroke=\"none\" fill=\"red\"/>\n"
             "<rect height=\"40\" width=\"10\" x=\"0\" y=\"0\" stroke=\"none\" fill=\"blue\"/>"));
  ASSERT_EQ(FIXErrCode, 0);
  // Blue (255, 255, 0) over (0, 0)..(30, 70): columns 401..431, rows 401..471.
  EXPECT_EQ(px(401, 401, 3), 0.0f);
  EXPECT_EQ(px(401, 401, 1), 255.0f);
  EXPECT_EQ(px(431, 471, 1), 255.0f);
  EXPECT_EQ(px(431, 401, 1), 255.0f);
  EXPECT_EQ(px(432, 401, 1), 0.0f);
  EXPECT_EQ(px(401, 472, 1), 0.0f);
}

TEST_F(SvgExecTest, ProtocolLinesAndWarnings) {
  const struct {
    const char* body;
    std::vector<std::string> lines;
  } cases[] = {
      {"<line x1=\"0\" y1=\"0\" x2=\"100\" y2=\"0\"/>", {"P001/LINE/Stroke :  255,255,255"}},
      {"<line x1=\"0\" y1=\"0\" x2=\"100\"/>",
       {"W401/EXEC/Element 02: <line>-Element nicht gezeichnet, weil x1, y1, x2 oder y2 fehlte(n)"}},
      {"<rect x=\"0\" y=\"0\" width=\"5\"/>",
       {"W402/EXEC/Element 02: <rect>-Element nicht gezeichnet, weil x, y, width oder height fehlte(n)"}},
      {"<circle cx=\"0\" r=\"5\"/>",
       {"W403/EXEC/Element 02: <circle>-Element nicht gezeichnet, weil cx, cy oder r fehlte(n)"}},
      {"<ellipse cx=\"0\" cy=\"0\" rx=\"5\" fill=\"red\"/>",
       {"W404/EXEC/Element 02: <ellipse>-Element nicht gezeichnet, weil cx, cy, rx oder ry fehlte(n)"}},
      {"<ellipse cx=\"0\" cy=\"0\" rx=\"5\" ry=\"3\" fill=\"red\"/>",
       {"P004/ELLIPS/Str/F:  255,255,255 / 000,255,255"}},
      {"<circle cx=\"0\" cy=\"0\" r=\"5\" stroke=\"blue\"/>", {"P003/CIRCLE/Str/F:  255,255,000 / none"}},
      {"<polyline/>", {"W405/EXEC/Element 02: <polyline>-Element nicht gezeichnet, weil points fehlte"}},
      {"<polyline points=\"0,0  10,10,  20 , 20 30\"/>", {"P005/PLIN/Stroke :  3.5 Points, 255,255,255"}},
      {"<polygon fill=\"red\"/>",
       {"W406/EXEC/Element 02: <polygon>-Element nicht gezeichnet, weil points fehlte",
        "W447/EXEC/Element 02: <polygon>-Element konnte nicht gefüllt werden, weil zx oder zy fehlte."}},
      {"<polygon points=\"-50,-50 50,-50 50,50 -50,50\" fill=\"red\" zx=\"0\"/>",
       {"P008/PGON/Stroke :  4 Points, 255,255,255",
        "W447/EXEC/Element 02: <polygon>-Element konnte nicht gefüllt werden, weil zx oder zy fehlte."}},
      {"<polygon points=\"-50,-50 50,-50 50,50 -50,50\" fill=\"red\" zx=\"0\" zy=\"0\"/>",
       {"P006/PGON/Contour:  4 Points ", "P007/PGON/Fill   :  000,255,255",
        "P008/PGON/Stroke :  4 Points, 255,255,255"}},
      {"<path/>", {"W406/EXEC/Element 02: <path>-Element nicht gezeichnet, weil das Datenattribut d fehlte"}},
      {"<path d=\"M 0 0 L 10 10\"/>", {"P011/PATH/Data   :M 0 0 L 10 10"}},
  };
  for (const auto& c : cases) {
    run(symbol(c.body));
    EXPECT_EQ(protocolLines(), c.lines) << c.body;
  }
  // Drawing switch off: no drawing element acts.
  run(symbol("<line x1=\"0\" y1=\"0\" x2=\"100\"/>"), true, false);
  EXPECT_TRUE(SVGExecProtocol.empty());
}

TEST_F(SvgExecTest, FillDrawsBeforeTheStroke) {
  // A filled square: the inside takes the fill, the outline the stroke.
  run(symbol("<polygon points=\"-50,-50 50,-50 50,50 -50,50\" fill=\"red\" stroke=\"blue\" stroke-width=\"1\" "
             "zx=\"0\" zy=\"0\"/>"));
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(px(401, 401, 1), 0.0f);  // red inside
  EXPECT_EQ(px(401, 401, 2), 255.0f);
  EXPECT_EQ(px(351, 401, 1), 255.0f);  // blue outline over the fill border
  EXPECT_EQ(px(351, 401, 3), 0.0f);
  EXPECT_EQ(px(300, 401, 1), 0.0f);  // outside untouched
  EXPECT_EQ(px(300, 401, 2), 0.0f);
}

// Symbols drawn one after another: paths of every symbol begin at (0, 0),
// so each equals itself drawn in a fresh program; "z" returns to the start
// of its subpath. Where rsvg-convert is installed it judges the drawings.
TEST_F(SvgExecTest, PathsDrawAlikeWhateverWasDrawnBefore) {
  const std::vector<std::string> bodies = {
      // A filled path beginning with "m": its outline and its stroke both from (0, 0).
      "<path d=\"m -150 -100 l 300 0 l 0 200 l -300 0 z\" fill=\"red\" stroke=\"blue\" stroke-width=\"3\" "
      "zx=\"0\" zy=\"0\"/>",
      // "z m": the second square counts from the first one's start.
      "<path d=\"m -300 -300 l 200 0 l 0 200 l -200 0 z m 400 0 l 200 0 l 0 200 l -200 0 z\" fill=\"none\" "
      "stroke=\"black\" stroke-width=\"3\"/>",
      // Relative curves after a relative start, and "z" followed by a relative line.
      "<path d=\"m -200 100 c 0 150 200 150 200 0 s 200 -150 200 0 z l 0 -250\" fill=\"none\" stroke=\"green\" "
      "stroke-width=\"3\"/>",
  };
  // Each in a fresh program.
  std::vector<ImageMatrix> fresh;
  for (const std::string& body : bodies) {
    reset();
    clear();
    run(symbol(body));
    ASSERT_EQ(FIXErrCode, 0) << body;
    fresh.push_back(RMMat[0]);
  }
  // One after another, twice round.
  reset();
  clear();
  for (int round = 0; round < 2; ++round)
    for (size_t k = 0; k < bodies.size(); ++k) {
      run(symbol(bodies[k]));
      ASSERT_EQ(FIXErrCode, 0) << bodies[k];
      EXPECT_TRUE(same(RMMat[0], fresh[k])) << "round " << round << ": " << bodies[k];
    }
  // Where the drawings lie: the filled rectangle's stroke on its border, its
  // inside filled; the second square's corner at (100, -300); the relative
  // line after "z" runs down from the subpath's start (-200, 100).
  auto ink = [](const ImageMatrix& m, int64_t x, int64_t y) {
    return m.at(x + 401, y + 401, 1) != 0 || m.at(x + 401, y + 401, 2) != 0 || m.at(x + 401, y + 401, 3) != 0;
  };
  EXPECT_TRUE(ink(fresh[0], -150, 0) && ink(fresh[0], 150, 0) && ink(fresh[0], 0, -100) && ink(fresh[0], 0, 100));
  EXPECT_EQ(fresh[0].at(401, 401, 1), 0.0f);  // red inside
  EXPECT_EQ(fresh[0].at(401, 401, 2), 255.0f);
  EXPECT_FALSE(ink(fresh[0], -160, 0));
  EXPECT_TRUE(ink(fresh[1], 100, -300) && ink(fresh[1], 300, -100) && ink(fresh[1], -300, -300));
  EXPECT_FALSE(ink(fresh[1], 500, -300));
  EXPECT_TRUE(ink(fresh[2], -200, -100));
  EXPECT_FALSE(ink(fresh[2], 200, -100));

  QUOREL_NEED_JUDGES(.python = {"osgeo.gdal"}, .tools = {"rsvg-convert"});
  std::string tmpl = (std::filesystem::temp_directory_path() / "quorel_svg_XXXXXX").string();
  ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
  const std::filesystem::path dir = tmpl;
  struct Remove {
    std::filesystem::path p;
    ~Remove() { std::filesystem::remove_all(p); }
  } remove{dir};
  for (size_t k = 0; k < bodies.size(); ++k) {
    // The symbol's pixel centres are -400 .. 400; rsvg's row r is our row r + 1.
    const std::filesystem::path svg = dir / "s.svg", png = dir / "s.png", raw = dir / "s.raw";
    std::ofstream(svg) << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"801\" height=\"801\" "
                          "viewBox=\"-400.5 -400.5 801 801\">\n"
                       << bodies[k] << "\n</svg>\n";
    ASSERT_TRUE(judge::run({"rsvg-convert", "-o", png.string(), svg.string()}).passed());
    ASSERT_TRUE(judge::run({"python3", "-c",
                            "import sys; from osgeo import gdal; ds = gdal.Open(sys.argv[1]); "
                            "open(sys.argv[2], 'wb').write(ds.GetRasterBand(4).ReadRaster())",
                            png.string(), raw.string()})
                    .passed());
    std::ifstream in(raw, std::ios::binary);
    const std::string alpha{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_EQ(alpha.size(), 801u * 801u);
    auto theirs = [&](int64_t x, int64_t y) {  // our pixel (x, y), 1-based
      return static_cast<uint8_t>(alpha[static_cast<size_t>((y - 1) * 801 + (x - 1))]) >= 128;
    };
    auto ours = [&](int64_t x, int64_t y) { return ink(fresh[k], x - 401, y - 401); };
    // Ink of one side with ink of the other within 2 pixels, both ways.
    auto near = [](auto&& has, int64_t x, int64_t y) {
      for (int64_t dy = -2; dy <= 2; ++dy)
        for (int64_t dx = -2; dx <= 2; ++dx)
          if (x + dx >= 1 && x + dx <= 801 && y + dy >= 1 && y + dy <= 801 && has(x + dx, y + dy)) return true;
      return false;
    };
    int64_t oursTotal = 0, oursMet = 0, theirsTotal = 0, theirsMet = 0;
    for (int64_t y = 1; y <= 801; ++y)
      for (int64_t x = 1; x <= 801; ++x) {
        if (ours(x, y)) ++oursTotal, oursMet += near(theirs, x, y);
        if (theirs(x, y)) ++theirsTotal, theirsMet += near(ours, x, y);
      }
    ASSERT_GT(oursTotal, 0);
    ASSERT_GT(theirsTotal, 0);
    EXPECT_GE(static_cast<double>(oursMet) / static_cast<double>(oursTotal), 0.98) << bodies[k];
    EXPECT_GE(static_cast<double>(theirsMet) / static_cast<double>(theirsTotal), 0.98) << bodies[k];
  }
}

TEST_F(SvgExecTest, FillAndPathFaults) {
  // The seed on the outline: W442 with 97.
  run(symbol("<polygon points=\"-50,-50 50,-50 50,50 -50,50\" fill=\"red\" zx=\"-50\" zy=\"0\"/>"));
  auto lines = protocolLines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[2], "W442/EXEC/Element 02: Fehler beim Füllen eines <polygon>-Elementes. Fehlercode 97");

  // Faulty path data: P011, then W444 followed by the path interpreter's text.
  run(symbol("<path d=\"M 0 0 Q 5\"/>"));
  lines = protocolLines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "P011/PATH/Data   :M 0 0 Q 5");
  EXPECT_EQ(lines[1].substr(0, 80), "W444/EXEC/Element 02: Fehler beim Zeichnen eines <path>-Elementes. Fehlercode 88");
  EXPECT_TRUE(PLTPathErrors.empty());

  // A filled path: P009, P010, P011.
  run(symbol("<path d=\"M -50 -50 L 50 -50 L 50 50 L -50 50 Z\" fill=\"red\" zx=\"0\" zy=\"0\"/>"));
  EXPECT_EQ(protocolCodes(), (std::vector<std::string>{"P009", "P010", "P011"}));
  EXPECT_EQ(protocolLines()[0], "P009/PATH/Contour:M -50 -50 L 50 -50 L 50 50 L -50 50 Z");
}

TEST_F(SvgExecTest, ErrorByte) {
  // 87 from style survives elements without fill or path ...
  run(symbol("<g style=\"foo: 1\">\n<line x1=\"0\" y1=\"0\" x2=\"1\" y2=\"1\"/>\n</g>"));
  EXPECT_EQ(FIXErrCode, 87);
  EXPECT_EQ(protocolCodes(), (std::vector<std::string>{"W445", "P001"}));
  // ... also an svg element's own, after it created the image ...
  run("<svg width=\"10\" height=\"10\" style=\"foo: 1\">\n<circle cx=\"0\" cy=\"0\" r=\"2\"/>");
  EXPECT_EQ(FIXErrCode, 87);
  EXPECT_EQ(RMHeader[0].ImgXXXX.lo, 11);
  // ... and is cleared by a later path stroke.
  run(symbol("<g style=\"foo: 1\">\n<path d=\"M 0 0 L 1 1\"/>\n</g>"));
  EXPECT_EQ(FIXErrCode, 0);
}

TEST_F(SvgExecTest, BadInput) {
  // A width beyond any integer: the checked conversion ends the pass, no image.
  run("<svg width=\"1E308\" height=\"10\">\n<line x1=\"0\" y1=\"0\" x2=\"1\" y2=\"1\"/>");
  EXPECT_EQ(FIXErrCode, 86);
  EXPECT_EQ(RMOccupied[0], 0);
  EXPECT_TRUE(SVGExecProtocol.empty());

  // An image too large for the memory: refused, store 0 as it was.
  makeStore(0, 5, 4, 1);
  const FIXHeader before = RMHeader[0];
  RMFileName[0] = "alt.fix";
  run("<svg width=\"200000\" height=\"200000\" id=\"x\">");
  EXPECT_EQ(FIXErrCode, 86);
  EXPECT_EQ(RMHeader[0], before);
  EXPECT_EQ(RMFileName[0], "alt.fix");
  EXPECT_EQ(RMMat[0].xhi(), 5 + 16);

  const size_t MB = 1 << 20;
  std::string manyPoints;
  while (manyPoints.size() < MB) manyPoints += "1 2 ";
  std::string manyCommands;
  while (manyCommands.size() < MB) manyCommands += "L 1 1 ";
  std::string manyElements;
  for (int i = 0; i < 200000; ++i) manyElements += "<g>\n";
  const struct {
    const char* name;
    std::string body;
  } cases[] = {
      {"polygon of many points", "<polygon stroke-width=\"1\" points=\"" + manyPoints + "\"/>"},
      {"path of many commands", "<path stroke-width=\"1\" d=\"M 0 0 " + manyCommands + "\"/>"},
      {"200000 elements", manyElements},
  };
  for (const auto& c : cases) {
    run(symbol(c.body));
    EXPECT_NE(FIXErrCode, 86) << c.name << ": fault " << FIXErrNumber << " " << FIXErrDescription;
#if defined(NDEBUG) && !defined(__SANITIZE_ADDRESS__) && !defined(QUOREL_SANITIZE)
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    EXPECT_LT(ru.ru_maxrss, 512L * 1024) << c.name << ": peak resident memory in kB";
#endif
  }
}

}  // namespace
