// The point transforms: formulas, term order, faults and the keyword choice.
#include "geometry/QPSUBGEO.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/HP.h"
#include "fixlib/FIXLIB.h"
#include "platform/fault.h"

namespace {

using Apply = void (*)(const GEOPoint&, GEOPoint&, const MATMatrix&);

// Builds an n×1 column of coefficients, indexed from 1 as MATMatrix is.
MATMatrix vec(const std::vector<double>& c) {
  MATMatrix v(static_cast<int32_t>(c.size()), 1);
  for (size_t k = 0; k < c.size(); ++k) v(static_cast<int32_t>(k + 1), 1) = c[k];
  return v;
}

// m is how many coefficients the transform reads from column 1: 4 for Helmert and Rectangle, 6 for
// affine, 8 for perspective, and 12, 20 and 30 for the quadratic, cubic and quartic polynomials,
// twice their term count.
struct Family {
  const char* name;
  Apply apply;
  int m;
};
const Family kFamilies[] = {
    {"Helmert", SUBGeoApplyHelmert, 4},       {"Rectangle", SUBGeoApplyRectangle, 4},
    {"Affine", SUBGeoApplyAffine, 6},         {"Perspective", SUBGeoApplyPerspective, 8},
    {"Quadratic", SUBGeoApplyQuadratic, 12},  {"Cubic", SUBGeoApplyCubic, 20},
    {"Quartic", SUBGeoApplyQuartic, 30},
};

// The fault number a call raises, 0 when it returns.
template <class F>
int faultOf(F&& f) {
  // Only platform::RuntimeFault is caught; any other exception escapes and fails the test.
  try {
    f();
  } catch (const platform::RuntimeFault& e) {
    return e.number;
  }
  return 0;
}

// The rows bear out these formulas: Helmert (a, b, c, d) gives (ax + by + c, -bx + ay + d), so (1,
// 2) maps to (13, -0.5); Rectangle gives (c1 x + c2, c3 y + c4); Affine gives (c1 x + c2 y + c3,
// c4 x + c5 y + c6); Perspective divides both affine parts by w = c7 x + c8 y + 1, which is 0.3 +
// 0.07 + 1 = 1.37 in the last row.
TEST(PointTransforms, MapKnownPoints) {
  struct Case {
    Apply apply;
    std::vector<double> c;
    GEOPoint p, want;
  };
  const Case cases[] = {
      {SUBGeoApplyHelmert, {1, 0, 0, 0}, {3, 7}, {3, 7}},
      {SUBGeoApplyHelmert, {0, 1, 0, 0}, {3, 7}, {7, -3}},
      {SUBGeoApplyHelmert, {2, 0.5, 10, -4}, {1, 2}, {2 + 1 + 10, 4 - 0.5 - 4}},
      {SUBGeoApplyRectangle, {2, 5, 3, -1}, {3, 7}, {11, 20}},
      {SUBGeoApplyAffine, {1, 2, 3, 4, 5, 6}, {-1, 2}, {6, 12}},
      {SUBGeoApplyPerspective, {1, 0, 0, 0, 1, 0, 0.5, 0}, {2, 4}, {1, 2}},
      {SUBGeoApplyPerspective, {2, 3, 5, 7, 11, 13, 0.1, 0.01}, {3, 7}, {32 / 1.37, 111 / 1.37}},
  };
  for (const Case& k : cases) {
    // Preset to -99 so that a transform which writes nothing fails.
    GEOPoint r{-99, -99};
    k.apply(k.p, r, vec(k.c));
    EXPECT_NEAR(r.x, k.want.x, 1e-12);
    EXPECT_NEAR(r.y, k.want.y, 1e-12);
  }
}

// At (2, 5) every monomial has its own value: the quadratic terms x², xy, y², x, y, 1 are 4, 10,
// 25, 2, 5, 1, and each higher degree puts its new terms in front (x³, x²y, xy², y³, then x⁴ to
// y⁴). A unit vector in slot k ≤ n must return that term in x' and 0 in y'; slot n + k returns it
// in y'.
TEST(PointTransforms, UnitVectorsRevealTheTermOrder) {
  const std::vector<double> t2 = {4, 10, 25, 2, 5, 1};
  std::vector<double> t3 = {8, 20, 50, 125};
  t3.insert(t3.end(), t2.begin(), t2.end());
  std::vector<double> t4 = {16, 40, 100, 250, 625};
  t4.insert(t4.end(), t3.begin(), t3.end());
  const struct {
    Apply apply;
    const std::vector<double>& terms;
  } polys[] = {{SUBGeoApplyQuadratic, t2}, {SUBGeoApplyCubic, t3}, {SUBGeoApplyQuartic, t4}};
  for (const auto& p : polys) {
    const int n = static_cast<int>(p.terms.size());
    for (int k = 1; k <= 2 * n; ++k) {
      std::vector<double> c(static_cast<size_t>(2 * n), 0.0);
      c[static_cast<size_t>(k - 1)] = 1.0;
      GEOPoint r{-1, -1};
      p.apply({2, 5}, r, vec(c));
      const double want = p.terms[static_cast<size_t>((k - 1) % n)];
      // Exact comparison holds because only one product is nonzero.
      EXPECT_EQ(r.x, k <= n ? want : 0.0) << "m " << 2 * n << " k " << k;
      EXPECT_EQ(r.y, k <= n ? 0.0 : want) << "m " << 2 * n << " k " << k;
    }
  }
}

// Rows beyond m hold NaN and column 2 holds 1e300, so reading either would move the result away
// from that of the exact m×1 vector.
TEST(PointTransforms, ReadColumnOneOnlyAndNothingBeyondM) {
  for (const Family& f : kFamilies) {
    MATMatrix wide(f.m + 3, 2), narrow(f.m, 1);
    for (int k = 1; k <= f.m; ++k) wide(k, 1) = narrow(k, 1) = 0.1 * k;
    for (int k = 1; k <= f.m + 3; ++k) wide(k, 2) = 1e300;
    for (int k = f.m + 1; k <= f.m + 3; ++k) wide(k, 1) = std::nan("");
    GEOPoint a, b;
    f.apply({0.3, -0.7}, a, wide);
    f.apply({0.3, -0.7}, b, narrow);
    EXPECT_EQ(a.x, b.x) << f.name;
    EXPECT_EQ(a.y, b.y) << f.name;
  }
}

TEST(PointTransforms, FaultsInsteadOfNonFiniteResults) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const Family& f : kFamilies) {
    // Too short a vector: subscript fault, result untouched.
    GEOPoint r{-5, -5};
    // m - 1 rows are one short of what the transform reads.
    EXPECT_EQ(faultOf([&] { f.apply({1, 1}, r, MATMatrix(f.m - 1, 1)); }), platform::kFaultSubscript) << f.name;
    EXPECT_EQ(r.x, -5);
    EXPECT_EQ(r.y, -5);
    // Overflow in x': nothing written.
    MATMatrix big(f.m, 1);
    for (int k = 1; k <= f.m; ++k) big(k, 1) = 1e300;
    // Zeroing c7 and c8 keeps w at 1, so the perspective overflow arises in the numerator like the
    // other families'.
    if (f.apply == SUBGeoApplyPerspective) big(7, 1) = big(8, 1) = 0;
    EXPECT_EQ(faultOf([&] { f.apply({1e300, 1e300}, r, big); }), platform::kFaultOverflow) << f.name;
    EXPECT_EQ(r.x, -5);
    // A NaN coordinate: the invalid-operation fault.
    EXPECT_EQ(faultOf([&] { f.apply({nan, 1}, r, big); }), platform::kFaultInvalidCall) << f.name;
    EXPECT_EQ(r.x, -5);
  }
  // Worked: the vector (1, 0, 0, 0, 1, 0, 1, 0) at (-1, 3) gives w = -1 + 0 + 1 = 0; the next
  // vector at (1e300, 0) gives w = 1e300 · 1e300 + 1, which is infinite.
  GEOPoint r{-5, -5};
  // w exactly 0.
  EXPECT_EQ(faultOf([&] { SUBGeoApplyPerspective({-1, 3}, r, vec({1, 0, 0, 0, 1, 0, 1, 0})); }),
            platform::kFaultDivisionByZero);
  // An infinite w would give 0 / inf = 0: still an overflow.
  EXPECT_EQ(faultOf([&] { SUBGeoApplyPerspective({1e300, 0}, r, vec({0, 0, 1, 0, 0, 1, 1e300, 0})); }),
            platform::kFaultOverflow);
  // An infinite input coordinate also counts as overflow, and r stays untouched.
  EXPECT_EQ(faultOf([&] { SUBGeoApplyAffine({inf, 0}, r, vec({1, 0, 0, 0, 1, 0})); }), platform::kFaultOverflow);
  EXPECT_EQ(r.x, -5);
  EXPECT_EQ(r.y, -5);
  // y' overflowing after a good x': x' is written first, then the fault.
  EXPECT_EQ(faultOf([&] { SUBGeoApplyRectangle({1, 1e300}, r, vec({1, 0, 1e300, 0})); }), platform::kFaultOverflow);
  // x' = 1 · 1 + 0 = 1 is stored, y' = 1e300 · 1e300 is not.
  EXPECT_EQ(r.x, 1);
  EXPECT_EQ(r.y, -5);
}

// With GLBTestGeneration 0, HPTrapInRunGeneration turns the division by zero (w = -1 + 0 + 1) into
// FIXErrCode 86; the generation, the code and the fault state are restored so later tests start
// clean.
TEST(PointTransforms, CallersTrapMakesTheFault86) {
  const int16_t generation = GLBTestGeneration;
  GLBTestGeneration = 0;
  FIXErrCode = 0;
  GEOPoint r;
  HPTrapInRunGeneration([&] { SUBGeoApplyPerspective({-1, 0}, r, vec({1, 0, 0, 0, 1, 0, 1, 0})); });
  EXPECT_EQ(FIXErrCode, 86);
  FIXErrCode = 0;
  HPClearFault();
  GLBTestGeneration = generation;
}

// Per the table, case does not matter and "Rectangle" and "CUBIC" are understood, while
// "Rechteck", "Rect", "Achsparallel" and the empty string fall back to Helmert.
TEST(PointTransforms, KeywordPicksTheFamily) {
  MATMatrix c(30, 1);
  for (int k = 1; k <= 30; ++k) c(k, 1) = std::sin(1.7 * k) + 0.05 * k;
  // At (1.5, -2.5) this gives w = 0.015 - 0.05 + 1 = 0.965.
  c(7, 1) = 0.01;  // keep the perspective's w away from 0
  c(8, 1) = 0.02;
  const struct {
    const char* keyword;
    Apply want;
  } cases[] = {
      {"Helmert", SUBGeoApplyHelmert},
      {"Helmerttransformation", SUBGeoApplyHelmert},
      {"Rectangle", SUBGeoApplyRectangle},
      {"Rechteck", SUBGeoApplyHelmert},
      {"Rect", SUBGeoApplyHelmert},
      {"", SUBGeoApplyHelmert},
      {"Achsparallel", SUBGeoApplyHelmert},
      {"Affintransformation", SUBGeoApplyAffine},
      {"perspektive", SUBGeoApplyPerspective},
      {"Quadratisch", SUBGeoApplyQuadratic},
      {"Kubisch", SUBGeoApplyCubic},
      {"KUBISCH", SUBGeoApplyCubic},
      {"CUBIC", SUBGeoApplyCubic},
      {"Quartisch", SUBGeoApplyQuartic},
  };
  for (const auto& k : cases) {
    GEOPoint got, want;
    SUBGeoApplyByKeyword({1.5, -2.5}, got, c, k.keyword);
    k.want({1.5, -2.5}, want, c);
    EXPECT_EQ(got.x, want.x) << k.keyword;
    EXPECT_EQ(got.y, want.y) << k.keyword;
  }
  // The families really differ at this point, so the table above tells them apart.
  for (size_t i = 0; i < std::size(kFamilies); ++i) {
    for (size_t j = i + 1; j < std::size(kFamilies); ++j) {
      GEOPoint a, b;
      kFamilies[i].apply({1.5, -2.5}, a, c);
      kFamilies[j].apply({1.5, -2.5}, b, c);
      EXPECT_TRUE(a.x != b.x || a.y != b.y) << kFamilies[i].name << " " << kFamilies[j].name;
    }
  }
}

}  // namespace
