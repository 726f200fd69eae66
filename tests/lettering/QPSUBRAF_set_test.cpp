// The font master, its arc bend and the raster text setting chain.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "core/QMSQUEEZ.h"
#include "fixlib/FIXLIB.h"
#include "geometry/QPSUBGEO_interp.h"
#include "lettering/LetteringCommands.h"
#include "lettering/QPSUBRAF.h"
#include "lettering/QPSUBRAF_set.h"
#include "platform/headless/gtest.h"
#include "tests/judge.h"

namespace {

float alphabetGrey(char c) {
  switch (c) {
    case '#': case '9': return 255.0f;
    case '8': return 223.125f;
    case '7': return 191.25f;
    case '6': return 159.375f;
    case '5': return 127.5f;
    case '4': return 95.625f;
    case '3': return 63.75f;
    case '2': return 31.875f;
    case '+': return 127.5f;
    default: return 0.0f;
  }
}

// Width x 60 grey values, row 0 = glyph row 1; glyphs of ASCII text at the
// advances scaled by s percent (backspaces not handled).
std::vector<std::vector<float>> paint(const std::string& text, double s, int width) {
  // Forty spare columns let the rows of the last glyph run past the given width without leaving
  // the vector.
  std::vector<std::vector<float>> img(60, std::vector<float>(static_cast<size_t>(width) + 40, 0.0f));
  int pen = 0;
  for (char ch : text) {
    // Characters are clamped into codes 32..60, so a control character paints as a blank advance
    // and any byte above 60 uses the rows of code 60.
    const int code = std::clamp(static_cast<int>(static_cast<unsigned char>(ch)), 32, 60);
    // Only the left edge is scaled by the spacing; the pen itself advances by the unscaled row-50
    // lengths. With s = 80 and "00", the second glyph starts at round(34 × 0.8) = 27.
    const int x0 = static_cast<int>(std::nearbyint(pen * s / 100.0));
    if (code > 32)
      for (int row = 1; row <= 60; ++row) {
        const std::string& r = RAFGlyphRows(code, row);
        for (size_t i = 0; i < r.size(); ++i) {
          // Where glyphs overlap, the darker grey wins; values are not summed.
          float& px = img[static_cast<size_t>(row - 1)][static_cast<size_t>(x0) + i];
          px = std::max(px, alphabetGrey(r[i]));
        }
      }
    // The advance of a glyph is the length of its row 50, the same rule the conformance tables
    // use.
    pen += static_cast<int>(RAFGlyphRows(code, 50).size());
  }
  return img;
}

bool same(const ImageMatrix& a, const ImageMatrix& b) {
  // Shapes must match and every element must compare equal as a float.
  return a.sameShape(b) && std::equal(a.data(), a.data() + a.size(), b.data());
}

// Ink-weighted centre of band 1 of a store.
std::array<double, 2> inkCentre(int32_t k) {
  // Negative values count as no ink. The sums cover only the image's own columns 1..X and rows
  // 1..Y, not the margins.
  double sx = 0, sy = 0, sw = 0;
  for (int y = 1; y <= RMHeader[k].ImgYYYY.lo; ++y)
    for (int x = 1; x <= RMHeader[k].ImgXXXX.lo; ++x) {
      const double v = std::max(0.0f, RMMat[k].at(x, y, 1));
      sx += v * x, sy += v * y, sw += v;
    }
  return {sx / sw, sy / sw};
}

// Centre of the box around every inked pixel of band 1 of a store.
std::array<double, 2> inkExtentCentre(int32_t k) {
  // Only strictly positive values count as ink here.
  int x0 = INT32_MAX, x1 = INT32_MIN, y0 = INT32_MAX, y1 = INT32_MIN;
  for (int y = 1; y <= RMHeader[k].ImgYYYY.lo; ++y)
    for (int x = 1; x <= RMHeader[k].ImgXXXX.lo; ++x)
      if (RMMat[k].at(x, y, 1) > 0) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
  // Example: ink from column 10 to column 25 gives a centre at 17.5.
  return {(x0 + x1) / 2.0, (y0 + y1) / 2.0};
}

std::string upper(std::string s) {
  // The cast to unsigned char keeps std::toupper defined for bytes above 127.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The fixture resets every global these tests read, so each test starts from the same state:
// headless services, freshly loaded glyph rows, interpolation state, angle constants, band zero,
// error code and target mode 2.
class RafSet : public ::testing::Test {
 protected:
  void SetUp() override {
    HFInstall(&hf);
    // Reloading the glyph rows undoes any row an earlier test overwrote, such as the one
    // MasterActivatesOnlyOnAChangedName changes.
    RAFInitGlyphRows();
    GEOInterpolationReset();
    GLBAngleConst = {360, 180, 90, 45, 0};
    GLBBandZero.fill(0);
    GLBTestGeneration = 0;
    GLBAbortSeen = 0;
    FIXErrCode = 0;
    // Several tests check that OPTGeoTarMod is still 2 after a set, so it starts at 2 here.
    OPTGeoTarMod = 2;
  }
  void TearDown() override {
    GLBTestGeneration = 0;
    // The service table is uninstalled so that nothing uses this fixture's hf after the fixture is
    // destroyed.
    HFInstall(nullptr);
  }
  // Builds the master of text in store 30; returns its width.
  int32_t master(std::string text, int32_t size, uint8_t spacing, std::string name = "D70-Ivedevo") {
    // Store 30 is the master store in every test below. The return value is ImgXXXX.lo, which
    // these tests treat as the master width.
    SUBRafPatrize(RMMat[30], 30, text, name, size, spacing);
    return RMHeader[30].ImgXXXX.lo;
  }
  // The headless guard's doEventsCalls and onDoEvents drive the abort test.
  platform::headless::ScopedHeadless h;
  HFHeadless hf;
};

TEST_F(RafSet, SpacingFactorFromWeightWordsAndSizeClass) {
  const struct {
    uint8_t spacing;
    const char* name;
    int32_t size;
    int32_t s;
  } cases[] = {
      {90, "D70-IVEDEVO BOLD", 21, 94},  {120, "BLOCK EXTRA", 10, 153}, {105, "D70-IVEDEVO", 20, 113},
      {105, "D70-IVEDEVO FETT", 20, 119}, {100, "ULTRA FETT", 21, 115},  {100, "FETT ULTRA", 21, 115},
      {100, "X", 10, 116},               {100, "X", 11, 108},          {100, "X", 21, 100},
      {100, "X", 0, 100},
  };
  // Examples: at spacing 100, the name "X" gives 116 at size 10, 108 at size 11, and 100 at sizes
  // 21 and 0. Weight words give the same factor in either order.
  for (const auto& c : cases) EXPECT_EQ(RAFSpacingFactor(c.spacing, c.name, c.size), c.s) << c.name << " " << c.size;
}

TEST_F(RafSet, MasterOfOneDigitMatchesTheGlyphRows) {
  // Width 34 is the length of row 50 of '0'.
  EXPECT_EQ(master("0", 21, 100), 34);
  // -1 marks store 30 as held by the master.
  EXPECT_EQ(RMOccupied[30], -1);
  EXPECT_EQ(RMFileName[30], "< ... Schriftpatrize (RAF-Satz)>");
  EXPECT_EQ(RMHeader[30].ImgYYYY.lo, 60);
  EXPECT_EQ(RMHeader[30].ImgNofB.lo, 1);
  EXPECT_EQ(RMHeader[30].RadBLev, 255LL * 10000);
  EXPECT_EQ(RMHeader[30].RadWLev, 0);
  EXPECT_EQ(RAFActiveFont, "D70-Ivedevo");
  const std::vector<float> ramp = {63.75f, 127.5f, 159.375f, 191.25f, 223.125f};
  // The loop runs 15 and 16 columns into the margins, which must stay 0. On master row 50 the '0'
  // shows a rising ramp over columns 10..14, full ink over 15..20 and the mirrored ramp over
  // 21..25.
  for (int x = -15; x <= 34 + 16; ++x) {
    float want = 0;
    if (x >= 10 && x <= 14) want = ramp[static_cast<size_t>(x - 10)];
    if (x >= 15 && x <= 20) want = 255;
    if (x >= 21 && x <= 25) want = ramp[static_cast<size_t>(25 - x)];
    EXPECT_EQ(RMMat[30].at(x, 50, 1), want) << x;
  }
  const auto img = paint("0", 100, 34);
  for (int y = 1; y <= 60; ++y)
    for (int x = 1; x <= 34; ++x) ASSERT_EQ(RMMat[30].at(x, y, 1), img[static_cast<size_t>(60 - y)][x - 1]);
}

TEST_F(RafSet, MasterAtOtherSpacingsShiftsTheLeftEdges) {
  // 80 and 250 are the lowest and highest spacings the master accepts (see the normalisation
  // test); 137 gives fractional left edges.
  for (uint8_t spacing : {80, 100, 137, 250}) {
    const std::string text = "0123456789";
    const int32_t w = master(text, 21, spacing);
    const auto img = paint(text, spacing, w);
    for (int y = 1; y <= 60; ++y)
      for (int x = 1; x <= w + 16; ++x)
        ASSERT_EQ(RMMat[30].at(x, y, 1), img[static_cast<size_t>(60 - y)][x - 1]) << int(spacing) << " " << x;
  }
  // The width scales too: two advances of 34 at 80 percent come to 54.4, rounded to 54. The second
  // '0' starts at 27, so its ramp begins at column 27 + 10.
  EXPECT_EQ(master("00", 21, 80), 54);
  EXPECT_EQ(RMMat[30].at(27 + 10, 50, 1), 63.75f);
}

TEST_F(RafSet, MasterNormalisesItsArgumentsAndClampsCodes) {
  std::string text, name;
  uint8_t spacing = 60;
  // Text, name and spacing are passed by reference, and their normalised values are written back.
  SUBRafPatrize(RMMat[30], 30, text, name, 21, spacing);
  EXPECT_EQ(text, " ");
  EXPECT_EQ(name, "D70-Ivedevo");
  EXPECT_EQ(spacing, 80);
  // This 255 is used by the call after the blank master. A single space gives a master 15 columns
  // wide.
  spacing = 255;
  EXPECT_EQ(master(" ", 21, 100), 15);
  std::string t = "0";
  SUBRafPatrize(RMMat[30], 30, t, name, 21, spacing);
  EXPECT_EQ(spacing, 250);
  // A code point above one byte is a 15-column gap like every code above 60.
  EXPECT_EQ(master("0\u20AC0", 21, 100), 34 + 15 + 34);
  EXPECT_EQ(master("0\xFF\xFE" "0", 21, 100), 34 + 30 + 34);
  EXPECT_EQ(master("0\U0001F600A\t0", 21, 100), 34 + 45 + 34);
  // A backspace takes back 4 columns; at the start it does nothing.
  EXPECT_EQ(master("0\b0", 21, 100), 64);
  EXPECT_EQ(master("\b0", 21, 100), 34);
  // Ten backspaces take back 40 columns from the 34 written, yet the master keeps a width of 1.
  EXPECT_EQ(master("0\b\b\b\b\b\b\b\b\b\b", 21, 100), 1);
  // Long texts stay linear.
  EXPECT_EQ(master(std::string(4000, '0'), 21, 100), 4000 * 34);
}

TEST_F(RafSet, MasterActivatesOnlyOnAChangedName) {
  master("0", 21, 100, "Block");
  EXPECT_EQ(RAFActiveFont, "Block");
  RAFGlyphRows(48, 50) = "#";  // a reload would restore the row
  master("0", 21, 100, "Block");
  EXPECT_EQ(RAFGlyphRows(48, 50), "#");
  // A change of case alone counts as a new name, so the rows are reloaded.
  master("0", 21, 100, "BLOCK");
  EXPECT_EQ(RAFActiveFont, "BLOCK");
  EXPECT_NE(RAFGlyphRows(48, 50), "#");
}

// The bend's source point of target pixel (x, y) from the arc formulas.
bool bendSource(double angle, double X, double Y, double x, double y, double& xs, double& ys) {
  // The angle is negated and converted to radians. The centre of the X × Y master is the midpoint
  // of the arc's chord.
  const double a = -angle * 3.14159265358979 / 180.0;
  // D is the signed distance from the master centre to the arc centre. R is the radius whose arc
  // of angle a spans half the width. Example: angle 20 and X = 136 give a ≈ −0.349, D ≈ −186.8 and
  // R ≈ 194.8.
  const double cx = X / 2, cy = Y / 2, D = cx / std::tan(a), R = std::fabs(cx / a);
  double dx = x - cx, e = y - cy - D;
  // A target point on the far side of the arc centre, away from the text, has no source.
  if ((a > 0 && e > 0) || (a < 0 && e < 0)) return false;
  const double r = std::hypot(e, dx);
  // Nudging a zero offset keeps atan(dx / e) defined. The nudge moves u by about 1e-6 × R / e, far
  // below any tolerance used here.
  if (dx == 0) dx = 1e-6;
  if (e == 0) e = 1e-6;
  // u is the arc length from the middle column and v the distance from the arc centre; for a
  // negative a both flip sign. Continuing the example, target (68, 30) gives e = 186.8, r = 186.8,
  // u ≈ 0 and v = 186.8, so the source is (68, 30) again.
  double u = -std::atan(dx / e) * R, v = -r;
  if (a < 0) u = -u, v = -v;
  xs = cx + u;
  ys = cy + D + v;
  return true;
}

TEST_F(RafSet, BendFollowsTheArcMap) {
  // Four '0's give W = 136.
  const int32_t W = master("0000", 21, 100);
  // A smooth ramp that cubic interpolation reproduces.
  for (int64_t y = RMMat[30].ylo(); y <= RMMat[30].yhi(); ++y)
    for (int64_t x = RMMat[30].xlo(); x <= RMMat[30].xhi(); ++x)
      RMMat[30].at(x, y, 1) = static_cast<float>(0.5 * x + 2.0 * y);
  for (double angle : {20.0, -15.0, 30.0}) {
    double clamped = angle;
    // The reference below uses the given angle, so the test relies on the bend using these angles
    // unchanged for a two-character text.
    SUBRafBend(RMMat[30], 30, RMMat[31], 31, clamped, "00");
    int checked = 0;
    // Every third row and every fifth column are sampled, margins included.
    for (int y = -15; y <= 76; y += 3)
      for (int x = -15; x <= W + 16; x += 5) {
        double xs = 0, ys = 0;
        // A source within −13..W+14 by −13..74 counts as inside; every other sampled target must
        // hold 0.
        const bool inside = bendSource(angle, W, 60, x, y, xs, ys) && xs >= -13 && xs <= W + 14 && ys >= -13 &&
                            ys <= 74;
        if (!inside) {
          EXPECT_EQ(RMMat[31].at(x, y, 1), 0.0f);
          continue;
        }
        ++checked;
        EXPECT_NEAR(RMMat[31].at(x, y, 1), 0.5 * xs + 2.0 * ys, 0.01) << angle << " " << x << " " << y;
      }
    EXPECT_GT(checked, 50);
    // The middle column stays in place; a length along the middle row grows by tan(a)/a.
    double xs = 0, ys = 0;
    ASSERT_TRUE(bendSource(angle, W, 60, W / 2.0, 30, xs, ys));
    EXPECT_NEAR(xs, W / 2.0, 1e-4);
    EXPECT_NEAR(ys, 30, 1e-6);
    // The end columns turn by the full angle: the ray from the centre at the
    // angle a holds source column 0; along the middle row's arc, source
    // lengths are target lengths times tan(a) / a.
    const double a = -angle * 3.14159265358979 / 180.0, D = W / 2.0 / std::tan(a);
    const double sgn = a > 0 ? -1 : 1;  // the text lies on this side of the centre
    // Gives the point at angle t from the middle on the circle of radius |D| about the arc centre,
    // which is where the middle row lands.
    auto onArc = [&](double t, double& x, double& y) {
      x = W / 2.0 + std::fabs(D) * std::sin(t) * (a > 0 ? 1 : -1);
      y = 30 + D + sgn * std::fabs(D) * std::cos(t);
    };
    double px = 0, py = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // At t = |a| the point lies on an end column.
    onArc(std::fabs(a), px, py);
    ASSERT_TRUE(bendSource(angle, W, 60, px, py, xs, ys));
    EXPECT_NEAR(std::min(xs, W - xs), 0.0, 1e-6) << angle;
    EXPECT_NEAR(ys, 30, 1e-6);
    onArc(0.05, x1, y1);
    onArc(0.15, x2, y2);
    double s1 = 0, s2 = 0, t1 = 0, t2 = 0;
    ASSERT_TRUE(bendSource(angle, W, 60, x1, y1, s1, t1));
    ASSERT_TRUE(bendSource(angle, W, 60, x2, y2, s2, t2));
    // A target arc of 0.1 |D| maps to a source length of 0.1 R, and R / |D| = tan(a) / a. At 20
    // degrees that ratio is about 1.043.
    EXPECT_NEAR(std::fabs(s2 - s1) / (0.1 * std::fabs(D)), std::tan(std::fabs(a)) / std::fabs(a), 1e-9);
  }
}

TEST_F(RafSet, BendCopiesOrClampsByTextAndAngle) {
  master("10", 21, 100);
  // These one-character texts are copied unbent and keep their angle. A single "7" with 25 comes
  // back as 10, and "77" with −45 comes back as −30.
  for (const char* t : {".", "1", ",", ":", ";"}) {
    double a = 25;
    SUBRafBend(RMMat[30], 30, RMMat[31], 31, a, t);
    EXPECT_TRUE(same(RMMat[31], RMMat[30])) << t;
    EXPECT_EQ(a, 25);
  }
  double a = 25;
  SUBRafBend(RMMat[30], 30, RMMat[31], 31, a, "7");
  EXPECT_EQ(a, 10);
  // An angle this close to zero copies the master unbent.
  a = 0.00005;
  SUBRafBend(RMMat[30], 30, RMMat[31], 31, a, "77");
  EXPECT_TRUE(same(RMMat[31], RMMat[30]));
  a = -45;
  SUBRafBend(RMMat[30], 30, RMMat[31], 31, a, "77");
  EXPECT_EQ(a, -30);
  a = std::numeric_limits<double>::quiet_NaN();
  SUBRafBend(RMMat[30], 30, RMMat[31], 31, a, "77");  // no conversion of NaN: all stays 0
  EXPECT_EQ(RMMat[31].at(20, 30, 1), 0.0f);
}

TEST_F(RafSet, AntiAliasingBySize) {
  const struct {
    int32_t size;
    float u, want;
  } cases[] = {{20, 96, 0}, {20, 100, 16}, {20, 160, 256}, {20, 161, 255}, {200, 95, 0}, {15, 192, 256},
               {15, 193, 255}, {15, 63, 0}, {19, 100, 72}, {12, -3, 0}, {12, 7, 7}, {10, 300, 300}};
  // At size 20, inputs up to 96 give 0, 100 gives 16, 160 gives 256 and 161 stays 255. At size 10
  // even 300 passes through unchanged.
  for (const auto& c : cases) EXPECT_EQ(RAFAntiAlias(c.u, c.size), c.want) << c.size << " " << c.u;
}

TEST_F(RafSet, NewImageHoldsTheTextAroundItsCentre) {
  const struct {
    int32_t size;
    const char* name;
    const char* upper;
  } cases[] = {{4, "D70-Ivedevo", "D70-IVEDEVO"},           {8, "D70-Ivedevo", "D70-IVEDEVO"},
               {12, "D70-Ivedevo", "D70-IVEDEVO"},          {20, "D70-Ivedevo", "D70-IVEDEVO"},
               {40, "D70-Ivedevo", "D70-IVEDEVO"},          {40, "D70-Ivedevo fett", "D70-IVEDEVO FETT"},
               {40, "D70-Ivedevo kursiv", "D70-IVEDEVO KURSIV"}};
  for (const auto& c0 : cases) {
    const int32_t sizeIn = c0.size;
    // The glyphs' own ink sits off the master's centre; the chain keeps that
    // offset, scaled, around the returned position.
    const int32_t W = master("0123456789", std::max(sizeIn, 5), 105, upper(c0.name));
    // The scale assumed for the chain: every size up to 8 comes out at 0.2, and larger sizes at
    // size / 40 (size 20 → 0.5).
    const double scale = sizeIn <= 8 ? 0.2 : sizeIn / 40.0;
    const double offset = (inkCentre(30)[0] - (W + 1) / 2.0) * scale;
    // The automatic target frame samples the transformed outline every 10
    // pixels from -10 to W + 10; the samples stop short of the right end by
    // (W + 20) mod 10 pixels, which moves the frame's centre left by half that.
    const double extentOffset =
        (inkExtentCentre(30)[0] - (W + 1) / 2.0 + ((W + 20) % 10) / 2.0) * scale;
    std::string text = "0123456789", name = c0.name;
    std::array<int32_t, 2> pos{0, 0};
    int32_t size = sizeIn;
    uint8_t spacing = 105;
    double rot = 0, bend = 0;
    std::array<float, 1> grey{255};
    // With −1 the chain builds a new image in store 18; the blend test passes 0 and writes into
    // the existing image.
    SUBRafSet(RMMat[18], 18, text, pos, name, size, spacing, grey, rot, bend, -1);
    ASSERT_EQ(FIXErrCode, 0) << sizeIn;
    EXPECT_EQ(name, c0.upper);
    // Sizes below 5 are raised to 5 and written back.
    EXPECT_EQ(size, std::max(sizeIn, 5));
    EXPECT_EQ(RMHeader[18].ImgNofB.lo, 1);
    // The master store 30 and the bent store 31 are released afterwards, and the target mode and
    // outer-pixel limit are back at 2 and 1000.
    EXPECT_EQ(RMOccupied[30], 0);
    EXPECT_EQ(RMOccupied[31], 0);
    EXPECT_EQ(OPTGeoTarMod, 2);
    EXPECT_EQ(GEOMaxOuterPixels, 1000);
    // The x position is written back as the rounded centre of the new image.
    EXPECT_EQ(pos[0], static_cast<int32_t>(std::nearbyint(RMHeader[18].ImgXXXX.lo / 2.0)));
    // The text's ink stands centred on the position; its ink-weighted centre
    // lies where the digits' weight puts it (a light "1" on the left, heavy
    // "8" and "9" on the right: 7 master columns right of the middle).
    const auto e = inkExtentCentre(18);
    EXPECT_NEAR(e[0], pos[0] + extentOffset, 2.0) << c0.name << " " << sizeIn;
    EXPECT_NEAR(e[1], pos[1], 2.0) << c0.name << " " << sizeIn;
    const auto c = inkCentre(18);
    EXPECT_NEAR(c[0], pos[0] + offset, 3.0) << c0.name << " " << sizeIn;
    EXPECT_NEAR(c[1], pos[1], 2.0) << sizeIn;
  }
}

TEST_F(RafSet, BlendIntoAnExistingImageKeepsItsMarginsAndBands) {
  for (int64_t k : {18}) {
    int32_t X = 80, Y = 60;
    uint8_t nb = 2;
    // Two bands are filled, margins included, so any write outside the 80 × 60 image or into band
    // 2 would show.
    FIXHdrInit(RMHeader[k], X, Y, nb, 1, "FIXP");
    FIXMatClear(RMHeader[k], RMMat[k], FixBandValues{10.0f, 20.0f});
    for (int64_t y = RMMat[k].ylo(); y <= RMMat[k].yhi(); ++y)
      for (int64_t x = RMMat[k].xlo(); x <= RMMat[k].xhi(); ++x) {
        RMMat[k].at(x, y, 1) = 10.0f;
        RMMat[k].at(x, y, 2) = 20.0f;
      }
  }
  std::string text = "8", name = "D70-Ivedevo";
  std::array<int32_t, 2> pos{78, 58};  // near the corner: most of the text falls outside
  int32_t size = 30;
  uint8_t spacing = 100;
  double rot = 10, bend = 0;
  // A negative grey pushes the set pixels below 0, which is how the loop below tells them apart
  // from the 10s.
  std::array<float, 1> grey{-50};
  SUBRafSet(RMMat[18], 18, text, pos, name, size, spacing, grey, rot, bend, 0);
  ASSERT_EQ(FIXErrCode, 0);
  // Blending into an existing image leaves the position as given.
  EXPECT_EQ(pos[0], 78);
  bool changed = false;
  for (int y = -15; y <= 76; ++y)
    for (int x = -15; x <= 96; ++x) {
      const bool image = x >= 1 && x <= 80 && y >= 1 && y <= 60;
      if (!image) {
        ASSERT_EQ(RMMat[18].at(x, y, 1), 10.0f);
      } else if (RMMat[18].at(x, y, 1) < 0) {
        changed = true;
      }
      ASSERT_EQ(RMMat[18].at(x, y, 2), 20.0f);
    }
  EXPECT_TRUE(changed);
  // A text too long for one master: code 74, the target untouched.
  {
    const ImageMatrix kept = RMMat[18];
    // At an advance of 34 per digit, this asks for a master 340000 columns wide.
    std::string longText(10000, '0');
    SUBRafSet(RMMat[18], 18, longText, pos, name, size, spacing, grey, rot, bend, 0);
    EXPECT_EQ(FIXErrCode, 74);
    EXPECT_TRUE(same(RMMat[18], kept));
    FIXErrCode = 0;
  }
  // A 1 x 1 target.
  int32_t X = 1, Y = 1;
  uint8_t nb = 1;
  FIXHdrInit(RMHeader[18], X, Y, nb, 1, "FIXP");
  FIXMatClear(RMHeader[18], RMMat[18], FixBandValues{0.0f});
  pos = {1, 1};
  SUBRafSet(RMMat[18], 18, text, pos, name, size, spacing, grey, rot, bend, 0);
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_LT(RMMat[18].at(1, 1, 1), 0.0f);
}

TEST_F(RafSet, FailedTransformLeavesTargetAndOptions) {
  int32_t X = 50, Y = 50;
  uint8_t nb = 1;
  FIXHdrInit(RMHeader[18], X, Y, nb, 1, "FIXP");
  FIXMatClear(RMHeader[18], RMMat[18], FixBandValues{7.0f});
  const ImageMatrix before = RMMat[18];
  // A NaN or infinite rotation must fail the transform. The target is compared against its copy,
  // and both options must be restored.
  for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    // An empty name falls back to the default font, as the normalisation test shows.
    std::string text = "5", name = "";
    std::array<int32_t, 2> pos{25, 25};
    int32_t size = 20;
    uint8_t spacing = 100;
    double rot = bad, bend = 0;
    std::array<float, 1> grey{255};
    SUBRafSet(RMMat[18], 18, text, pos, name, size, spacing, grey, rot, bend, -1);
    EXPECT_NE(FIXErrCode, 0);
    EXPECT_TRUE(same(RMMat[18], before));
    EXPECT_EQ(OPTGeoTarMod, 2);
    EXPECT_EQ(GEOMaxOuterPixels, 1000);
    FIXErrCode = 0;
  }
  // A bend that is not a number bends into an empty picture: nothing is set.
  std::string text = "5", name = "";
  std::array<int32_t, 2> pos{25, 25};
  int32_t size = 20;
  uint8_t spacing = 100;
  double rot = 0, bend = std::numeric_limits<double>::quiet_NaN();
  std::array<float, 1> grey{255};
  SUBRafSet(RMMat[18], 18, text, pos, name, size, spacing, grey, rot, bend, 0);
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_TRUE(same(RMMat[18], before));
}

TEST_F(RafSet, TestCommandSetsWithTheSettingsAndNormalisesThem) {
  // The test command is looked up by its 16-character key after binding.
  letteringBindCommands();
  const CMDProcedure* proc = CMDBound(CMDFindKey("RAFTest---------"));
  ASSERT_NE(proc, nullptr);
  FontName = "d70-Ivedevo fett";
  FontSize = 300;
  FontSpacing = 255;
  HFontValue.fill(255);
  // Every setting is given outside its range, and the command writes each one back normalised:
  // size 300 → 200, spacing 255 → 250, name upper-cased, bend 45 → 30, and the position moved to
  // the image centre.
  RAFTestPosition = {-5, 99999};
  RAFTestRotation = 0;
  RAFTestBend = 45;
  std::string name = "RAFTest", type = "NIL", s1 = "4", s2;
  int32_t i1 = 0, i2 = 0, i3 = 0, i4 = 0;
  double r1 = 0, r2 = 0;
  CMDParams p{name, type, i1, i2, i3, i4, r1, r2, s1, s2};
  (*proc)(p);
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(FontSize, 200);
  EXPECT_EQ(FontSpacing, 250);
  EXPECT_EQ(FontName, "D70-IVEDEVO FETT");
  EXPECT_EQ(RAFTestBend, 30);
  EXPECT_EQ(RAFTestPosition[0], static_cast<int32_t>(std::nearbyint(RMHeader[18].ImgXXXX.lo / 2.0)));
  EXPECT_EQ(RAFTestPosition[1], static_cast<int32_t>(std::nearbyint(RMHeader[18].ImgYYYY.lo / 2.0)));
  // Size 200: a digit 200 pixels high.
  EXPECT_GT(RMHeader[18].ImgYYYY.lo, 200);
  CMDUnbind("RAFTest---------");
}

}  // namespace

namespace {

TEST_F(RafSet, AbortInTheTransformLeavesTargetAndOptions) {
  // Refills the 300 × 300 one-band target before each run.
  auto fill = [] {
    int32_t X = 300, Y = 300;
    uint8_t nb = 1;
    FIXHdrInit(RMHeader[18], X, Y, nb, 1, "FIXP");
    FIXMatClear(RMHeader[18], RMMat[18], FixBandValues{7.0f});
  };
  auto set = [] {
    std::string text = "5", name = "D70-Ivedevo";
    std::array<int32_t, 2> pos{150, 150};
    int32_t size = 120;
    uint8_t spacing = 100;
    double rot = 5, bend = 0;
    std::array<float, 1> grey{255};
    SUBRafSet(RMMat[18], 18, text, pos, name, size, spacing, grey, rot, bend, 0);
  };
  fill();
  // A first, undisturbed run counts the event polls that the chain makes.
  const int64_t before = h->doEventsCalls();
  set();
  ASSERT_EQ(FIXErrCode, 0);
  const int64_t polls = h->doEventsCalls() - before;
  // More than four polls ensures that the abort, fired three polls before the end of a run, lands
  // inside the run and after its start.
  ASSERT_GT(polls, 4);
  fill();
  const ImageMatrix kept = RMMat[18];
  // The abort is raised at poll polls − 3. It must give code 90 and leave the target unchanged.
  h->onDoEvents(static_cast<int>(polls - 3), [] { FIXAbortSignal = -1; });
  set();
  EXPECT_EQ(FIXErrCode, 90);
  EXPECT_TRUE(same(RMMat[18], kept));
  EXPECT_EQ(OPTGeoTarMod, 2);
  EXPECT_EQ(GEOMaxOuterPixels, 1000);
  // Both abort flags are cleared so that later tests don't see this abort.
  FIXAbortSignal = 0;
  GLBAbortSeen = 0;
}

// What tesseract read, without its trailing blanks; a run that fails fails
// the test with its error text.
std::string runCommand(const std::vector<std::string>& argv) {
  std::string out = judge::answer(judge::run(argv));
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ' || out.back() == '\f')) out.pop_back();
  return out;
}

// Store 18 as ink on white, enlarged by pixel repetition, with a 30-pixel white border.
void writePgm(const std::string& path, int scale) {
  // Store rows run bottom-up, with row Y at the top, so output row iy reads store row Y − iy.
  const int X = RMHeader[18].ImgXXXX.lo, Y = RMHeader[18].ImgYYYY.lo, border = 30;
  const int w = X * scale + 2 * border, hgt = Y * scale + 2 * border;
  std::ofstream out(path, std::ios::binary);
  // Header of a binary 8-bit greyscale PGM.
  out << "P5\n" << w << ' ' << hgt << "\n255\n";
  for (int r = 0; r < hgt; ++r)
    for (int c = 0; c < w; ++c) {
      // Integer division repeats each store pixel scale × scale times. Border positions are
      // excluded by the test on the next line.
      const int iy = (r - border) / scale, ix = (c - border) / scale;
      float v = 0;
      if (r >= border && c >= border && iy < Y && ix < X) v = RMMat[18].at(ix + 1, Y - iy, 1);
      // Values are clamped to 0..255, then inverted: full ink 255 becomes black 0 and blank
      // becomes white 255.
      out.put(static_cast<char>(255 - static_cast<int>(std::lround(std::clamp(v, 0.0f, 255.0f)))));
    }
}

TEST_F(RafSet, TesseractReadsTestCommandImages) {
  QUOREL_NEED_JUDGES(.tools = {"tesseract"});
  letteringBindCommands();
  const CMDProcedure* proc = CMDBound(CMDFindKey("RAFTest---------"));
  ASSERT_NE(proc, nullptr);
  const struct {
    const char* font;
    int32_t size;
    int scale;
  } cases[] = {{"D70-Ivedevo", 20, 3}, {"D70-Ivedevo", 40, 1}, {"D70-Ivedevo fett", 40, 1},
               {"D70-Ivedevo kursiv", 40, 1}};
  for (const auto& c : cases) {
    // Size 20 is enlarged three times; size 40 is written as is.
    FontName = c.font;
    FontSize = c.size;
    FontSpacing = 105;
    HFontValue.fill(255);
    RAFTestRotation = 0;
    RAFTestBend = 0;
    std::string name = "RAFTest", type = "NIL", s1 = "0123456789", s2;
    int32_t i1 = 0, i2 = 0, i3 = 0, i4 = 0;
    double r1 = 0, r2 = 0;
    CMDParams p{name, type, i1, i2, i3, i4, r1, r2, s1, s2};
    (*proc)(p);
    ASSERT_EQ(FIXErrCode, 0);
    const std::string path = ::testing::TempDir() + "raftest.pgm";
    writePgm(path, c.scale);
    // Page segmentation mode 13 reads the image as one raw text line, and the whitelist limits the
    // answer to digits.
    EXPECT_EQ(runCommand({"tesseract", path, "-", "--psm", "13", "-c", "tessedit_char_whitelist=0123456789"}),
              "0123456789")
        << c.font << " " << c.size;
    std::remove(path.c_str());
  }
  CMDUnbind("RAFTest---------");
}

}  // namespace
