// ASCII STL export: the exact lines of a small solid, facet counts, the
// number patterns and floors of the decimal modes, inverted normals, a
// one-column image, cancel and abort, and an independent Python reader that
// checks every line, the facets' orientation and the solid's volume.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "exchange/raster/QPEXCSTL.h"
#include "platform/locale.h"
#include "tif_test_util.h"

namespace {
using tiftest::readBytes;
using tiftest::writeBytes;

// Tests build a one-band image in store 0 with terrain, write it through EXCStlExport into the
// test directory with exportStl, and take the text apart at CR LF with lines and facets.
class StlTest : public tiftest::TifTest {
 protected:
  // Store 0: X x Y heights f(x, y), pixel centres from (swx, swy) in steps px, py.
  template <class F>
  static void terrain(int32_t X, int32_t Y, double swx, double swy, double px, double py, F f) {
    // f receives the 1-based column and row and ignores the band, so in the 2 × 2 solid below the
    // height 6 at x = 2, y = 2 turns up on the vertex (11, 21).
    putImage(0, X, Y, 1, "MONO", 255, 0, [&](int x, int y, int) { return f(x, y); });
    // The frame fields hold coordinates times 10000, rounded; SW is the centre of pixel (1, 1) and
    // NE that of (X, Y), so X = 2, swx = 10, px = 1 gives GeoNEPX = (10 + 1 × 1) × 10000 = 110000.
    RMHeader[0].GeoSWPX = llround(swx * 10000);
    RMHeader[0].GeoSWPY = llround(swy * 10000);
    RMHeader[0].GeoNEPX = llround((swx + px * (X - 1)) * 10000);
    RMHeader[0].GeoNEPY = llround((swy + py * (Y - 1)) * 10000);
  }
  // mode, surface, base and invert go unchanged to EXCStlExport; the save answer is in place
  // before the call because the export asks for its target while it runs, as the cancelled dialog
  // in the cancel test shows.
  std::string exportStl(int32_t mode, bool surface, double base, bool invert, const std::string& name = "a.stl") {
    h->answerSave(file(name));
    EXCStlExport(mode, surface, base, invert);
    return readBytes(file(name));
  }
  // Only CR LF ends a line, so a bare LF stays inside a line and makes it mismatch; text after the
  // last CR LF fails the EXPECT and is left out of the result.
  static std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> v;
    size_t start = 0;
    for (size_t e; (e = text.find("\r\n", start)) != std::string::npos; start = e + 2) v.push_back(text.substr(start, e - start));
    EXPECT_EQ(start, text.size()) << "text after the last CR LF";
    return v;
  }
  // A facet is counted by its normal line: rfind at position 0 only matches " facet normal " as a
  // prefix, so facets of every decimal mode count alike.
  static size_t facets(const std::string& text) {
    size_t n = 0;
    for (const std::string& l : lines(text)) n += l.rfind(" facet normal ", 0) == 0;
    return n;
  }
};

TEST_F(StlTest, ExactLinesOfATwoByTwoSolid) {
  // One cell, height 5 except 6 at its north-east corner; mode -1 writes four fixed decimals, with
  // base 0 and the full solid.
  terrain(2, 2, 10, 20, 1, 1, [](int x, int y) { return x == 2 && y == 2 ? 6.0 : 5.0; });
  const std::string text = exportStl(-1, false, 0, false);
  ASSERT_EQ(FIXErrCode, 0) << status();
  const std::vector<std::string> l = lines(text);
  // Twelve facets of seven lines plus the solid and endsolid lines: two on top for the one cell,
  // one segment of two facets on each of the four walls, and two on the base.
  ASSERT_EQ(l.size(), 2u + 7u * 12u);
  EXPECT_EQ(l.front(), "solid relief");
  EXPECT_EQ(l.back(), "endsolid relief");
  // Facet A is P10, P01, P00, all at height 5, so its normal points straight up; seen from above
  // the points run counter-clockwise, since (−1, 1, 0) × (−1, 0, 0) has z = 1.
  const std::vector<std::string> first = {" facet normal 0.0000 0.0000 1.0000", "  outer loop",
                                          "   vertex 11.0000 20.0000 5.0000",   "   vertex 10.0000 21.0000 5.0000",
                                          "   vertex 10.0000 20.0000 5.0000",   "  endloop",
                                          " endfacet"};
  EXPECT_EQ(std::vector<std::string>(l.begin() + 1, l.begin() + 8), first);
  // Facet B: normal (-1, -1, 1) / sqrt 3, vertices P11, P01, P10.
  const std::vector<std::string> second = {" facet normal -0.5774 -0.5774 0.5774", "  outer loop",
                                           "   vertex 11.0000 21.0000 6.0000",     "   vertex 10.0000 21.0000 5.0000",
                                           "   vertex 11.0000 20.0000 5.0000",     "  endloop",
                                           " endfacet"};
  EXPECT_EQ(std::vector<std::string>(l.begin() + 8, l.begin() + 15), second);
  // South wall, facet A: general-form normal, base at 0.
  EXPECT_EQ(l[15], " facet normal 0 -1 0");
  // Even in mode -1 the wall normal is written without decimals, unlike the top facets; its
  // vertices run between the base height 0 and the ground height 5 along y = 20.
  EXPECT_EQ(l[17], "   vertex 11.0000 20.0000 0.0000");
  EXPECT_EQ(l[18], "   vertex 10.0000 20.0000 5.0000");
  EXPECT_EQ(l[19], "   vertex 10.0000 20.0000 0.0000");
  // Base, facet B: (xW, yS), (xE, yN), (xE, yS).
  const size_t base = 1 + 7 * 11;
  EXPECT_EQ(l[base], " facet normal 0 0 -1");
  EXPECT_EQ(l[base + 2], "   vertex 10.0000 20.0000 0.0000");
  EXPECT_EQ(l[base + 3], "   vertex 11.0000 21.0000 0.0000");
  EXPECT_EQ(l[base + 4], "   vertex 11.0000 20.0000 0.0000");
  EXPECT_EQ(status(), "STL-Export: Fertig.");
  // Walls are written south, east, north, west, then the base, each announced by one progress
  // text; the loop below keeps only logged texts containing "fläche", in logged order.
  const std::vector<std::string> walls = {"STL-Export: Seitenfläche Süd ...", "STL-Export: Seitenfläche Ost ...",
                                          "STL-Export: Seitenfläche Nord ...", "STL-Export: Seitenfläche West ...",
                                          "STL-Export: Grundfläche ..."};
  std::vector<std::string> seen;
  for (const std::string& s : hf.text2.log)
    if (s.find("fläche") != std::string::npos) seen.push_back(s);
  EXPECT_EQ(seen, walls);
}

TEST_F(StlTest, FacetCountsSurfaceOnlyAndOneColumn) {
  terrain(4, 3, 0, 0, 1, 1, [](int x, int y) { return x + y; });
  // A 4 × 3 image has 3 × 2 cells, which give 12 top facets. The south and north walls have 3
  // segments each and the east and west walls 2 each, 10 segments of 2 facets = 20. With 2 base
  // facets that makes 34 in all.
  EXPECT_EQ(facets(exportStl(0, false, 0, false)), 34u);
  hf.text2.log.clear();
  // With surface set only the 12 top facets are written, still closed by the endsolid line, and no
  // wall or base progress text appears.
  const std::string surface = exportStl(0, true, 0, false);
  EXPECT_EQ(facets(surface), 12u);
  EXPECT_EQ(lines(surface).back(), "endsolid relief");
  for (const std::string& s : hf.text2.log) EXPECT_EQ(s.find("fläche"), std::string::npos) << s;
  EXPECT_EQ(status(), "STL-Export: Fertig.");

  // One column has no cell, so there are no top facets and the south and north walls add none;
  // each of the east and west walls has 4 segments of two facets, and the base at -1 adds two.
  terrain(1, 5, 0, 0, 1, 1, [](int, int y) { return y; });
  const std::string one = exportStl(0, false, -1, false);
  ASSERT_EQ(FIXErrCode, 0) << status();
  EXPECT_EQ(facets(one), 2u * 4u * 2u + 2u);  // east and west walls, base
}

// Each case exports a flat 2 × 2 cell, surface only. Modes 25 and -3 write the same as mode 0, and
// mode -2 rounds 5.4 to 5. Heights at or below the base come out raised in some modes: mode -2
// with base 10 gives 11, mode 2 with base 100 gives 100.1, and mode 3 with base 0 gives 0.01 for
// -9999. Mode 13, by contrast, writes -9999.0, and mode 20 writes a tiny negative as 0.0.
TEST_F(StlTest, DecimalModesPatternsAndFloors) {
  struct Case {
    int32_t mode;
    double base, height;
    const char* vertex;  // the vertex line of P00 of the first facet
    const char* normal;  // a flat cell's normal line
  } cases[] = {
      {0, 0, 5, "   vertex 10 20 5", " facet normal 0 0 1"},
      {25, 0, 5, "   vertex 10 20 5", " facet normal 0 0 1"},
      {-3, 0, 5, "   vertex 10 20 5", " facet normal 0 0 1"},
      {0, 0, 5.125, "   vertex 10 20 5.125", " facet normal 0 0 1"},
      {-2, 0, 5.4, "   vertex 10 20 5", " facet normal 0 0 1"},
      {-2, 10, 5.4, "   vertex 10 20 11", " facet normal 0 0 1"},
      {-1, 0, 5, "   vertex 10.0000 20.0000 5.0000", " facet normal 0.0000 0.0000 1.0000"},
      {1, 0, 5.26, "   vertex 10.0 20.0 5.3", " facet normal 0.0 0.0 1.0"},
      {2, 0, 5.25, "   vertex 10.0 20.0 5.25", " facet normal 0.0 0.0 1.0"},
      {2, 100, 5, "   vertex 10.0 20.0 100.1", " facet normal 0.0 0.0 1.0"},
      {3, 0, -9999, "   vertex 10.0 20.0 0.01", " facet normal 0.0 0.0 1.0"},
      {13, 0, -9999, "   vertex 10.0 20.0 -9999.0", " facet normal 0.0 0.0 1.0"},
      // heights are single precision
      {10, 0, 1.0 / 3, "   vertex 10.0 20.0 0.3333333433", " facet normal 0.0 0.0 1.0"},
      {20, 0, -0.00000000001, "   vertex 10.0 20.0 0.0", " facet normal 0.0 0.0 1.0"},
  };
  for (const Case& c : cases) {
    terrain(2, 2, 10, 20, 1, 1, [&](int, int) { return c.height; });
    const std::vector<std::string> l = lines(exportStl(c.mode, true, c.base, false));
    // Two facets of seven lines plus solid and endsolid give 16 lines; l[1] is the first normal
    // and l[5] the last of its three vertex lines, P00.
    ASSERT_EQ(l.size(), 2u + 14u) << c.mode;
    EXPECT_EQ(l[5], c.vertex) << c.mode;
    EXPECT_EQ(l[1], c.normal) << c.mode;
  }
}

TEST_F(StlTest, InvertedNormalsAndPointsInEveryLocale) {
  // Fractional pixel steps give non-integer coordinates, and heights 100 + x·y give tilted cells
  // whose normals have several non-zero components.
  terrain(3, 3, 0.5, 0.25, 0.5, 0.25, [](int x, int y) { return 100 + x * y; });
  const std::string plain = exportStl(4, false, 0, false, "p.stl");
  // The inverted export runs with a comma as the decimal separator; the point is restored right
  // after it, so the comparisons and later tests run as before.
  platform::setDecimalSeparator(',');
  const std::string inverted = exportStl(4, false, 0, true, "i.stl");
  platform::setDecimalSeparator('.');
  // STL numbers keep the point whatever the locale's separator is.
  EXPECT_EQ(inverted.find(','), std::string::npos);
  const std::vector<std::string> a = lines(plain), b = lines(inverted);
  ASSERT_EQ(a.size(), b.size());
  for (size_t k = 0; k < a.size(); ++k) {
    // Only normal lines may differ: vertex lines match in place, so inverting flips the normals
    // without reordering any vertex.
    if (a[k].rfind(" facet normal ", 0) != 0) {
      EXPECT_EQ(a[k], b[k]) << k;
      continue;
    }
    // Every component changes its sign, a zero stays "0".
    std::string neg = " facet normal ";
    // The expected line is built token by token: a non-zero component gains or loses its minus,
    // and a component made only of 0 and . stays as it is, so "0 -1 0" becomes "0 1 0" and never
    // shows a "-0".
    std::string rest = a[k].substr(neg.size());
    size_t start = 0;
    for (int n = 0; n < 3; ++n) {
      size_t e = rest.find(' ', start);
      std::string t = rest.substr(start, e == std::string::npos ? std::string::npos : e - start);
      const bool zero = t.find_first_not_of("0.") == std::string::npos;
      neg += zero ? t : (t[0] == '-' ? t.substr(1) : "-" + t);
      if (n < 2) neg += ' ';
      start = e + 1;
    }
    EXPECT_EQ(b[k], neg) << k;
  }
  // The plain south wall's normal 0 -1 0 and the base's 0 0 -1 both turn up flipped.
  EXPECT_NE(std::find(b.begin(), b.end(), " facet normal 0 1 0"), b.end());   // south wall
  EXPECT_NE(std::find(b.begin(), b.end(), " facet normal 0 0 1"), b.end());   // base
}

TEST_F(StlTest, CancelLeavesTheFileAndAnAbortLeavesItOpenEnded) {
  // 41 columns make 40 cell columns, each 2 rows high.
  terrain(41, 3, 0, 0, 1, 1, [](int x, int) { return x; });
  writeBytes(file("old.stl"), "alt");
  // Cancelling the save dialog ends the export with code 91 before a target is chosen, so old.stl
  // keeps its three bytes.
  h->cancelDialog();
  EXCStlExport(0, false, 0, false);
  EXPECT_EQ(FIXErrCode, 91);
  EXPECT_EQ(status(), "STL-Export abgebrochen");
  EXPECT_EQ(readBytes(file("old.stl")), "alt");

  // The callback raises FIXAbortSignal while the export polls for events, and this time the export
  // writes into old.stl itself.
  h->onDoEvents(1, [] { FIXAbortSignal = -1; });
  const std::string text = exportStl(0, false, 0, false, "old.stl");
  EXPECT_EQ(FIXErrCode, 90);
  EXPECT_EQ(status(), "STL-Export: abgebrochen.");
  // Unlike a cancel, an abort leaves the target as far as it got: top facets of 20 cell columns,
  // two rows of two facets each, and no endsolid line.
  EXPECT_EQ(facets(text), 20u * 2u * 2u);  // columns 1 to 20
  EXPECT_EQ(text.find("endsolid"), std::string::npos);
}

TEST_F(StlTest, PythonReaderChecksLinesOrientationAndVolume) {
  // Every height stays above the base 10; the lowest, at x = 1, y = 5, is 50 + 7 − 15 + 0 = 42, so
  // each prism under the surface has positive volume.
  const auto f = [](int x, int y) { return 50 + 7 * x - 3 * y + (x * y % 5); };
  const int32_t X = 6, Y = 5;
  terrain(X, Y, 100, 200, 2, 3, f);
  exportStl(0, false, 10, false, "v.stl");
  ASSERT_EQ(FIXErrCode, 0) << status();
  std::string heights;
  // Heights go out row by row with x fastest, the order in which the script's H reads them through
  // h[(y − 1) X + (x − 1)].
  for (int y = 1; y <= Y; ++y)
    for (int x = 1; x <= X; ++x) heights += std::to_string(f(x, y)) + " ";
  writeBytes(file("h.txt"), heights);
  // The script parses each line with one number pattern and checks the facet count 2·5·4 + 4·5 +
  // 4·4 + 2 = 78. It requires each facet's vertex winding to agree with its written normal. It
  // then compares the closed solid's volume, the sum of a·(b × c)/6, with the prisms between each
  // top triangle and the base: area px·py/2 times mean height minus base.
  const std::string script = R"PY(
import re, sys
X, Y, px, py, base = 6, 5, 2.0, 3.0, 10.0
data = open('v.stl', 'rb').read().decode('ascii')
assert data.endswith('\r\n') and '\n' not in data.replace('\r\n', '')
lines = data.split('\r\n')[:-1]
num = r'(-?\d+(?:\.\d+)?(?:e[-+]\d+)?)'
assert lines[0] == 'solid relief' and lines[-1] == 'endsolid relief'
body = lines[1:-1]
assert len(body) % 7 == 0
facets = []
for k in range(0, len(body), 7):
    m = re.fullmatch(r' facet normal ' + num + ' ' + num + ' ' + num, body[k])
    assert m, body[k]
    assert body[k + 1] == '  outer loop' and body[k + 5] == '  endloop' and body[k + 6] == ' endfacet'
    vs = []
    for j in range(2, 5):
        v = re.fullmatch(r'   vertex ' + num + ' ' + num + ' ' + num, body[k + j])
        assert v, body[k + j]
        vs.append([float(t) for t in v.groups()])
    facets.append(([float(t) for t in m.groups()], vs))
assert len(facets) == 2 * (X - 1) * (Y - 1) + 4 * (X - 1) + 4 * (Y - 1) + 2, len(facets)
def sub(a, b): return [a[i] - b[i] for i in range(3)]
def cross(a, b): return [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]]
def dot(a, b): return sum(a[i] * b[i] for i in range(3))
volume = 0.0
for n, (a, b, c) in facets:
    g = cross(sub(b, a), sub(c, a))
    assert dot(g, n) > 0, (n, a, b, c)        # counter-clockwise seen from outside
    volume += dot(a, cross(b, c)) / 6.0
h = [float(t) for t in open('h.txt').read().split()]
H = lambda x, y: h[(y - 1) * X + (x - 1)]
prisms = 0.0
for x in range(1, X):
    for y in range(1, Y):
        area = px * py / 2
        prisms += area * ((H(x + 1, y) + H(x, y + 1) + H(x, y)) / 3 - base)
        prisms += area * ((H(x + 1, y + 1) + H(x, y + 1) + H(x + 1, y)) / 3 - base)
assert abs(volume - prisms) < 1e-6 * abs(prisms), (volume, prisms)
print('OK')
)PY";
  writeBytes(file("check.py"), script);
  // python3 runs in the test directory, where v.stl and h.txt lie; a failed assert prints a
  // traceback instead of OK.
  EXPECT_EQ(tiftest::run({"python3", "check.py"}, dir), "OK\n");
}

}  // namespace
