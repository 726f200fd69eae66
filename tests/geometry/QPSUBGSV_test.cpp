// The transform solvers: member choice, jitter, passes, files, residual check,
// the system inversion with its zero-pivot search, and outside judges (numpy,
// GDAL's gdaltransform).
#include "geometry/QPSUBGSV.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "core/HFSERVICES.h"
#include "core/HP.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "fixlib/FIXLIB.h"
#include "geometry/QPSUBGEO.h"
#include "platform/fault.h"
#include "platform/headless/gtest.h"
#include "platform/locale.h"
#include "tests/judge.h"
#include "tests/matlib/matlib_test_util.h"

namespace {

namespace fs = std::filesystem;
using matlib_test::exact;
using judge::python;

using Solver = void (*)(MATMatrix&, MATMatrix&, MATMatrix&, bool);
using GsvApply = void (*)(const GEOPoint&, GEOPoint&, const MATMatrix&);

// One row per transform the tests sweep over. The solver reads n control/base pairs and returns
// two coefficient vectors of m = 2n entries each. stem names its temporary files
// zz_tmp_<stem>51..54.mat, and word ends the comments written into them. identity holds the
// coefficients expected when every base point equals its control point.
struct Member {
  const char* name;
  Solver solve;
  GsvApply apply;
  int n, m;
  const char* stem;
  const char* word;
  std::vector<double> identity;
};

// Builds m zeros with 1.0 at the given 1-based positions; unitAt(4, {1, 3}) gives {1, 0, 1, 0}.
std::vector<double> unitAt(int m, std::initializer_list<int> ones) {
  std::vector<double> v(static_cast<size_t>(m), 0.0);
  for (int k : ones) v[static_cast<size_t>(k - 1)] = 1.0;
  return v;
}

// Built once, on the first call. LinearMembersAgreeWithNumpy picks members by index 0..3, so the
// first four entries must stay in this order. The identity positions follow each system's term
// order. For Quadratic the x-row terms are x², xy, y², x, y, 1, so x is term 4 and y in the second
// half is 6 + 5 = 11. The same counting gives 8 and 19 for Cubic, and 13 and 29 for Quartic.
const std::vector<Member>& members() {
  static const std::vector<Member> all = {
      {"Helmert", SUBGsvHelmert, SUBGeoApplyHelmert, 2, 4, "he", "Helmert", unitAt(4, {1})},
      {"Rectangle", SUBGsvRectangle, SUBGeoApplyRectangle, 2, 4, "re", "Rechteck", unitAt(4, {1, 3})},
      {"Affine", SUBGsvAffine, SUBGeoApplyAffine, 3, 6, "af", "Affin", unitAt(6, {1, 5})},
      {"Perspective", SUBGsvPerspective, SUBGeoApplyPerspective, 4, 8, "pe", "Perspektive", unitAt(8, {1, 5})},
      {"Quadratic", SUBGsvQuadratic, SUBGeoApplyQuadratic, 6, 12, "qu", "Quadrat", unitAt(12, {4, 11})},
      {"Cubic", SUBGsvCubic, SUBGeoApplyCubic, 10, 20, "cu", "Cubic", unitAt(20, {8, 19})},
      {"Quartic", SUBGsvQuartic, SUBGeoApplyQuartic, 15, 30, "qq", "Quart", unitAt(30, {13, 29})},
  };
  return all;
}

// Column vector of the given values. The tests pre-fill outputs with these as sentinels, to see
// whether a solver overwrote them.
MATMatrix gsvVec(const std::vector<double>& c) {
  MATMatrix v(static_cast<int32_t>(c.size()), 1);
  for (size_t k = 0; k < c.size(); ++k) v(static_cast<int32_t>(k + 1), 1) = c[k];
  return v;
}

// Rows (PASSX, PASSY, BASEX, BASEY).
MATMatrix pairs(const std::vector<std::vector<double>>& rows) {
  // MATMatrix indexes from 1, hence the i + 1 and j + 1.
  MATMatrix P(static_cast<int32_t>(rows.size()), 4);
  for (size_t i = 0; i < rows.size(); ++i)
    for (int j = 0; j < 4; ++j) P(static_cast<int32_t>(i + 1), j + 1) = rows[i][static_cast<size_t>(j)];
  return P;
}

// A reproducible value in [0, 4).
double spread(uint64_t k) {
  // Mixes k through fixed multiply and xor-shift steps, so that neighbouring keys give unrelated
  // values.
  uint64_t s = k * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull;
  s ^= s >> 31;
  s *= 0xBF58476D1CE4E5B9ull;
  s ^= s >> 29;
  // The modulus keeps the quotient in [0, 1), so the result lies in [0, 4) in steps of 4/1000003.
  return static_cast<double>(s % 1000003) / 1000003.0 * 4.0;
}

// n pairs: control points spread over [0, 4] x [0, 4], base points a smooth
// distortion of them that stays in the same square, as a scanned map's are.
// (Unrelated base points make wild polynomials that the double-precision
// search reproduces far less closely.)
MATMatrix spreadPairs(int n, uint64_t seed = 1) {
  MATMatrix P(n, 4);
  // seed % 5 picks the distortion: seeds 1..4 give t = 0.01..0.04, and seed 7 gives t = 0.02. For
  // x = 2, y = 1, seed 1, the base point is (0.84·2 + 0.1 + 0.02, 0.95 + 0.2 − 0.04·2) = (1.8,
  // 1.07).
  const double t = 0.01 * static_cast<double>(seed % 5);
  for (int i = 1; i <= n; ++i) {
    // Keys seed·1000 + 2i and 2i + 1 keep a row's x and y apart and, for i below 500, distinct
    // from every other row's.
    const double x = spread(seed * 1000 + static_cast<uint64_t>(2 * i));
    const double y = spread(seed * 1000 + static_cast<uint64_t>(2 * i + 1));
    P(i, 1) = x;
    P(i, 2) = y;
    P(i, 3) = (0.85 - t) * x + 0.1 * y + 0.01 * x * y;
    P(i, 4) = 0.95 * y - (0.05 - t) * x + 0.2;
  }
  return P;
}

template <class F>
int gsvFaultOf(F&& f) {
  try {
    f();
  } catch (const platform::RuntimeFault& e) {
    return e.number;
  }
  return 0;
}

void expectVector(const MATMatrix& v, const std::vector<double>& want, double tol, const std::string& what) {
  // An ASSERT here returns only from this helper, so after a size mismatch the calling test goes
  // on with its other checks.
  ASSERT_EQ(v.rows(), static_cast<int32_t>(want.size())) << what;
  ASSERT_EQ(v.cols(), 1) << what;
  for (size_t k = 0; k < want.size(); ++k)
    EXPECT_NEAR(v(static_cast<int32_t>(k + 1), 1), want[k], tol) << what << " row " << k + 1;
}

// Each test runs with fresh globals, headless text sinks and its own working directory, because
// the solvers write their temporary files into the current directory.
class Solvers : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(DINIInitGlobals());
    HFInstall(&hf);
    RMHeader[0] = FIXHeader{};  // pixel size 1
    // Arithmetic type 1 is the plain double inversion (0 digits, as
    // ArithmeticIsClampedAndChoosesTheDigits shows).
    OPTMatAriTyp = 1;
    MATZeroPivotValue = 0.0;
    // Tests that do not install an inversion seam run with it null.
    GSVInversion = nullptr;
    // The pass texts are compared with a comma decimal separator, as in "DELTA 0,0000".
    platform::setDecimalSeparator(',');
    home = fs::current_path();
    // The directory is named after the test and emptied first, so leftovers from an earlier run
    // cannot show up in tmpFiles.
    dir = home / ("gsv_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::current_path(dir);
  }
  void TearDown() override {
    // Leaves the directory before deleting it. The seam is cleared because several seams capture
    // test locals by reference, which are gone once the test returns.
    fs::current_path(home);
    fs::remove_all(dir);
    GSVInversion = nullptr;
    HFInstall(nullptr);
    GLBTestGeneration = 0;
  }
  // Sorted, so the listing can be compared with want lists in 51, 52, 53, 54 order.
  std::vector<std::string> tmpFiles() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }

  platform::headless::ScopedHeadless h;
  // Headless services; text1.log records every text the solvers show, in order.
  HFHeadless hf;
  fs::path home, dir;
};

// Names that match no other member, such as "XYZ", "Rect", "Achsparallel" and the empty string,
// fall back to Helmert. Matching ignores case, as "helmert" and "RECHTECK" show.
TEST_F(Solvers, MethodNamePicksTheMember) {
  const struct {
    const char* method;
    const char* stem;
  } cases[] = {
      {"helmert", "he"},     {"Helmerttransformation", "he"}, {"XYZ", "he"},       {"Rect", "he"},
      {"", "he"},            {"Achsparallel", "he"},          {"Rechteck", "re"},  {"Rectangle", "re"},
      {"RECHTECK", "re"},    {"Affintransformation", "af"},   {"Perspektive", "pe"}, {"Quadratisch", "qu"},
      {"Kubisch", "cu"},     {"Cubic", "cu"},                 {"Quartisch", "qq"},
  };
  for (const auto& c : cases) {
    // All cases share one directory, so the previous case's four files are removed before each
    // solve.
    for (const auto& f : tmpFiles()) fs::remove(dir / f);
    MATMatrix P = spreadPairs(15), fwd, inv;
    SUBGsvSolve(P, fwd, inv, c.method, true);
    EXPECT_EQ(MATErrCode, 0) << c.method;
    const std::vector<std::string> want = {std::string("zz_tmp_") + c.stem + "51.mat",
                                           std::string("zz_tmp_") + c.stem + "52.mat",
                                           std::string("zz_tmp_") + c.stem + "53.mat",
                                           std::string("zz_tmp_") + c.stem + "54.mat"};
    EXPECT_EQ(tmpFiles(), want) << c.method;
  }
}

// Coefficients of the exact solutions, reached by the double-precision search.
TEST_F(Solvers, EdgeCasesReachTheExactCoefficients) {
  // Worked case: for the rectangle, X = a·x + b and Y = c·y + d. (0, 0) → (10, 20) gives b = 10
  // and d = 20, and (2, 4) → (14, 32) then gives a = 2 and c = 3. The first Helmert pair (1, 0) →
  // (0, 1) is a quarter turn, hence forward {0, −1, 0, 0}.
  const struct {
    const char* method;
    std::vector<std::vector<double>> rows;
    std::vector<double> forward, inverse;  // inverse empty: not checked
  } cases[] = {
      {"Helmert", {{0, 0, 0, 0}, {1, 0, 0, 1}}, {0, -1, 0, 0}, {0, 1, 0, 0}},
      {"Helmert", {{0, 0, 10, 10}, {1, 0, 12, 10}}, {2, 0, 10, 10}, {0.5, 0, -5, -5}},
      {"Rectangle", {{0, 0, 10, 20}, {2, 4, 14, 32}}, {2, 10, 3, 20}, {0.5, -5, 1.0 / 3, -20.0 / 3}},
      {"Rectangle", {{1, 1, 3, -1}, {3, 5, 7, -9}}, {2, 1, -2, 1}, {0.5, -0.5, -0.5, 0.5}},
      {"Affin", {{0, 0, 5, 7}, {1, 0, 7, 8}, {0, 1, 8, 11}}, {2, 3, 5, 1, 4, 7}, {}},
      {"Affin", {{0, 0, 1, 2}, {2, 0, 5, 2}, {0, 4, 1, -6}}, {2, 0, 1, 0, -2, 2}, {0.5, 0, -0.5, 0, -0.5, 1}},
      {"Perspektive",
       {{0, 0, 0, 0}, {1, 0, 1, 0}, {1, 1, 1, 1}, {0, 1, 0, 1}},
       {1, 0, 0, 0, 1, 0, 0, 0},
       {1, 0, 0, 0, 1, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    MATMatrix P = pairs(c.rows), fwd, inv;
    SUBGsvSolve(P, fwd, inv, c.method, true);
    EXPECT_EQ(MATErrCode, 0) << c.method;
    expectVector(fwd, c.forward, 1e-5, std::string(c.method) + " forward");
    if (!c.inverse.empty()) expectVector(inv, c.inverse, 1e-5, std::string(c.method) + " inverse");
  }
  // The Helmert example maps (2, 3) forward to (-3, 2).
  MATMatrix P = pairs({{0, 0, 0, 0}, {1, 0, 0, 1}}), fwd, inv;
  SUBGsvHelmert(P, fwd, inv, true);
  GEOPoint r;
  SUBGeoApplyHelmert({2, 3}, r, fwd);
  EXPECT_NEAR(r.x, -3, 1e-5);
  EXPECT_NEAR(r.y, 2, 1e-5);
}

// With base equal to control, both fits must be the member's identity coefficients; this runs with
// quiet off, so all pass texts appear.
TEST_F(Solvers, IdenticalPairsGiveTheIdentityAndTheirPassTexts) {
  for (const Member& M : members()) {
    MATMatrix P = spreadPairs(M.n, 7);
    for (int i = 1; i <= M.n; ++i) {
      P(i, 3) = P(i, 1);
      P(i, 4) = P(i, 2);
    }
    MATMatrix fwd, inv;
    hf.text1.log.clear();
    M.solve(P, fwd, inv, false);
    EXPECT_EQ(MATErrCode, 0) << M.name;
    // The jitter (below 1e-6) is all that separates the two sides; the
    // polynomial systems magnify it, and the search's own error, the most.
    const double tol = M.m <= 8 ? 1e-5 : (M.m <= 20 ? 1e-3 : 1e-2);
    expectVector(fwd, M.identity, tol, std::string(M.name) + " forward");
    expectVector(inv, M.identity, tol, std::string(M.name) + " inverse");
    // One text per pass, then the residual with four decimals and the comma separator from SetUp.
    EXPECT_EQ(hf.text1.log, (std::vector<std::string>{"ORIGINAL", "INVERS", "DELTA 0,0000"})) << M.name;
  }
}

// Both the direct solver and the name dispatcher are run quiet; text1 must keep its earlier text
// and record no new one.
TEST_F(Solvers, QuietLeavesText1Alone) {
  hf.text1.setText("vorher");
  hf.text1.log.clear();
  for (const Member& M : members()) {
    MATMatrix P = spreadPairs(M.n, 3), fwd, inv;
    M.solve(P, fwd, inv, true);
    SUBGsvSolve(P, fwd, inv, M.name, true);
  }
  EXPECT_TRUE(hf.text1.log.empty());
  EXPECT_EQ(hf.text1.text(), "vorher");
}

// The solvers add jitter to the caller's pair matrix in place. This test compares P after the
// solve with a copy taken before.
TEST_F(Solvers, JitterScalesWithThePixelSize) {
  RMHeader[0].ImgXXXX = {3, 0};
  RMHeader[0].ImgYYYY = {3, 0};
  RMHeader[0].GeoNEPX = 40000;  // 2 per pixel
  RMHeader[0].GeoNEPY = 10000;  // 0.5 per pixel
  const double PX = 2, PY = 0.5;
  // Jitter entries are taken 1-based in column blocks: column 1 uses J(1..n), column 2 J(n+1..2n),
  // column 3 J(2n+1..3n) and column 4 J(3n+1..4n). The x columns are scaled by PX and the y
  // columns by PY.
  const auto J = [](int k) { return GLBJitter[static_cast<size_t>(k)]; };
  for (const Member& M : members()) {
    // Three extra rows beyond n must come back untouched and must not change the result.
    const int rows = M.n + 3;
    const MATMatrix before = spreadPairs(rows, 11);
    MATMatrix P = before, fwd, inv;
    M.solve(P, fwd, inv, true);
    ASSERT_EQ(MATErrCode, 0) << M.name;
    const int n = M.n;
    for (int i = 1; i <= n; ++i) {
      EXPECT_DOUBLE_EQ(P(i, 1), before(i, 1) + PX * J(i)) << M.name << " row " << i;
      EXPECT_DOUBLE_EQ(P(i, 2), before(i, 2) + PY * J(n + i)) << M.name << " row " << i;
      EXPECT_DOUBLE_EQ(P(i, 3), before(i, 3) + PX * J(2 * n + i)) << M.name << " row " << i;
      EXPECT_DOUBLE_EQ(P(i, 4), before(i, 4) + PY * J(3 * n + i)) << M.name << " row " << i;
    }
    for (int i = n + 1; i <= rows; ++i)
      for (int j = 1; j <= 4; ++j) EXPECT_EQ(P(i, j), before(i, j)) << M.name << " row " << i;
    // The first n rows alone give the same vectors.
    MATMatrix Q(n, 4), fwd2, inv2;
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= 4; ++j) Q(i, j) = before(i, j);
    M.solve(Q, fwd2, inv2, true);
    EXPECT_EQ(fwd, fwd2) << M.name;
    EXPECT_EQ(inv, inv2) << M.name;
  }
  // The Helmert and affine entries spelled out.
  MATMatrix P(2, 4), fwd, inv;
  P(1, 3) = P(2, 3) = 1;
  P(2, 1) = 1;
  P(2, 4) = 1;
  SUBGsvHelmert(P, fwd, inv, true);
  EXPECT_EQ(P(1, 1), 2 * J(1));
  EXPECT_EQ(P(2, 2), 0.5 * J(4));
  EXPECT_EQ(P(1, 3), 1 + 2 * J(5));
  EXPECT_EQ(P(2, 4), 1 + 0.5 * J(8));
  // For Affine, n = 3: row 3 of columns 1..4 takes J(3), J(6), J(9), J(12).
  MATMatrix A = pairs({{0, 0, 0, 0}, {1, 0, 1, 0}, {0, 1, 0, 1}});
  SUBGsvAffine(A, fwd, inv, true);
  EXPECT_EQ(A(3, 1), 2 * J(3));
  EXPECT_EQ(A(3, 2), 1 + 0.5 * J(6));
  EXPECT_EQ(A(3, 3), 2 * J(9));
  EXPECT_EQ(A(3, 4), 1 + 0.5 * J(12));
}

TEST_F(Solvers, TemporaryFilesHoldBothSystemsWithTheirComments) {
  for (const Member& M : members()) {
    MATMatrix P = spreadPairs(M.n, 5), fwd, inv;
    M.solve(P, fwd, inv, true);
    ASSERT_EQ(MATErrCode, 0) << M.name;
    // The two files of each pass are its pair system (51, 53) and that system's solution matrix
    // (52, 54), original pass first.
    const char* heads[] = {"QUOREL Passpunktmatrix -- Originaltransformation ",
                           "QUOREL L\u00f6sungsmatrix -- Originaltransformation ",
                           "QUOREL Passpunktmatrix -- Inverstransformation ",
                           "QUOREL L\u00f6sungsmatrix -- Inverstransformation "};
    MATMatrix files[4];
    for (int k = 0; k < 4; ++k) {
      std::string comment;
      double u1 = 0, u2 = 0;
      const std::string name = std::string("zz_tmp_") + M.stem + std::to_string(51 + k) + ".mat";
      MatRead(name, comment, u1, u2, files[k]);
      EXPECT_EQ(comment, heads[k] + std::string(M.word)) << name;
      // Both scalar values read back from every file are 1.
      EXPECT_EQ(u1, 1);
      EXPECT_EQ(u2, 1);
      EXPECT_EQ(files[k].rows(), M.m) << name;
      EXPECT_EQ(files[k].cols(), M.m) << name;
    }
    // 52 and 54 invert 51 and 53.
    MATMatrix C;
    // (The zero-pivot search of the polynomial systems ends well short of rounding.)
    const double tol = M.m <= 8 ? 1e-6 : 1e-2;
    // A product near the identity shows that the solution matrix is the inverse of the pair
    // system.
    MatMul(files[0], files[1], C);
    EXPECT_LT(MatIdentityResidual(C), tol) << M.name;
    MatMul(files[2], files[3], C);
    EXPECT_LT(MatIdentityResidual(C), tol) << M.name;
  }
}

TEST_F(Solvers, PolynomialSystemsHoldTheTermsInXThenYRows) {
  const struct {
    Solver solve;
    const char* stem;
    int d;
  } polys[] = {{SUBGsvQuadratic, "qu", 2}, {SUBGsvCubic, "cu", 3}, {SUBGsvQuartic, "qq", 4}};
  for (const auto& p : polys) {
    // Here m is the term count: d = 2, 3, 4 gives 6, 10, 15 pairs, and each system has 2m rows and
    // columns.
    const int m = (p.d + 1) * (p.d + 2) / 2;
    MATMatrix P = spreadPairs(m, 9), fwd, inv;
    p.solve(P, fwd, inv, true);
    ASSERT_EQ(MATErrCode, 0);
    for (int pass = 0; pass < 2; ++pass) {
      MATMatrix A;
      std::string comment;
      double u1, u2;
      // Pass 0 reads the original system, built from the control columns, and pass 1 the inverse
      // system, built from the base columns. P already carries the jitter, so the terms match what
      // the solver used.
      MatRead(std::string("zz_tmp_") + p.stem + (pass == 0 ? "51" : "53") + ".mat", comment, u1, u2, A);
      ASSERT_EQ(A.rows(), 2 * m);
      for (int i = 1; i <= m; ++i) {
        const double x = P(i, pass == 0 ? 1 : 3), y = P(i, pass == 0 ? 2 : 4);
        int k = 1;
        // Terms run by falling degree and, within a degree, by falling power of x; for d = 2 that
        // is x², xy, y², x, y, 1.
        for (int deg = p.d; deg >= 0; --deg) {
          for (int a = deg; a >= 0; --a, ++k) {
            const double t = std::pow(x, a) * std::pow(y, deg - a);
            // Pair i fills row 2i − 1 in the first m columns and row 2i in the last m, with zeros
            // in the other half.
            EXPECT_NEAR(A(2 * i - 1, k), t, 1e-12 * (1 + std::fabs(t)));
            EXPECT_EQ(A(2 * i - 1, m + k), 0);
            EXPECT_EQ(A(2 * i, k), 0);
            EXPECT_NEAR(A(2 * i, m + k), t, 1e-12 * (1 + std::fabs(t)));
          }
        }
      }
    }
  }
}

TEST_F(Solvers, PolynomialsHitTheirBasePoints) {
  const struct {
    Solver solve;
    GsvApply apply;
    int n;
    double tol;
  } polys[] = {{SUBGsvQuadratic, SUBGeoApplyQuadratic, 6, 1e-4},
               {SUBGsvCubic, SUBGeoApplyCubic, 10, 1e-4},
               {SUBGsvQuartic, SUBGeoApplyQuartic, 15, 1e-2}};
  for (const auto& p : polys) {
    // Seeds 1..4 give four different distortions, through t in spreadPairs.
    for (uint64_t seed = 1; seed <= 4; ++seed) {
      MATMatrix P = spreadPairs(p.n, seed), fwd, inv;
      p.solve(P, fwd, inv, true);
      ASSERT_EQ(MATErrCode, 0) << p.n << " seed " << seed;
      for (int i = 1; i <= p.n; ++i) {
        GEOPoint f, b;
        // The forward vector must carry each control point onto its base point, and the inverse
        // vector must carry it back.
        p.apply({P(i, 1), P(i, 2)}, f, fwd);
        p.apply({P(i, 3), P(i, 4)}, b, inv);
        EXPECT_NEAR(f.x, P(i, 3), p.tol);
        EXPECT_NEAR(f.y, P(i, 4), p.tol);
        EXPECT_NEAR(b.x, P(i, 1), p.tol);
        EXPECT_NEAR(b.y, P(i, 2), p.tol);
      }
    }
  }
}

// A seam that hands back a fixed matrix as the inverse, without zero pivots.
GSVInverter fixedInverse(const MATMatrix& R) {
  // Reports success with no zero pivot, so the solver takes R at once without a search.
  return [R](const MATMatrix&, MATMatrix& out, platform::StatusSink*, platform::ProgressSink*) {
    MATErrCode = 0;
    MATZeroPivotCount = 0;
    out = R;
  };
}

TEST_F(Solvers, ResidualAbove20Gives78ExactlyTwentyPasses) {
  // With a zero inverse every point maps to (0, 0): the residual is the
  // distance of the partner from the origin, 20 or 20.5 here.
  GLBJitter.fill(0.0);
  for (const Member& M : members()) {
    // A zero m×m inverse makes every coefficient zero, so every point maps to (0, 0).
    GSVInversion = fixedInverse(MATMatrix(M.m, M.m));
    for (const double far : {20.0, 20.5}) {
      MATMatrix P(M.n, 4);
      // Pair 1 is (12, 16) → (0, far). Going back, the origin lies 20 from (12, 16) (a 12-16-20
      // triangle); going forward, it lies far from (0, far). Exactly 20 still passes; 20.5 gives
      // 78.
      P(1, 1) = 12;
      P(1, 2) = 16;
      P(1, 4) = far;
      MATMatrix fwd = gsvVec({9}), inv = gsvVec({9});
      hf.text1.log.clear();
      M.solve(P, fwd, inv, false);
      EXPECT_EQ(MATErrCode, far > 20 ? 78 : 0) << M.name << " " << far;
      // Even with code 78 the zero vectors replace the sentinels.
      expectVector(fwd, std::vector<double>(static_cast<size_t>(M.m), 0.0), 0, M.name);
      expectVector(inv, std::vector<double>(static_cast<size_t>(M.m), 0.0), 0, M.name);
      EXPECT_EQ(hf.text1.text(), far > 20 ? "DELTA 20,5000" : "DELTA 20,0000") << M.name;
    }
  }
}

TEST_F(Solvers, FailingForwardSystemChangesNothingButTheJitter) {
  // Every inversion fails with code 21.
  GSVInversion = [](const MATMatrix&, MATMatrix& R, platform::StatusSink*, platform::ProgressSink*) {
    MATErrCode = 21;
    R = MATMatrix();
  };
  for (const Member& M : members()) {
    MATMatrix P = spreadPairs(M.n), fwd = gsvVec({5, 6}), inv = gsvVec({7});
    hf.text1.log.clear();
    M.solve(P, fwd, inv, false);
    // The solver reports its own code 77, not the inversion's 21. It leaves both vectors
    // unchanged, logs only the first pass and writes no file.
    EXPECT_EQ(MATErrCode, 77) << M.name;
    EXPECT_EQ(fwd, gsvVec({5, 6}));
    EXPECT_EQ(inv, gsvVec({7}));
    EXPECT_EQ(hf.text1.log, std::vector<std::string>{"ORIGINAL"});
    EXPECT_TRUE(tmpFiles().empty()) << M.name;
  }
}

TEST_F(Solvers, FailingInverseSystemKeepsTheForwardResult) {
  // Multi-precision (160 digits, enough for the zero-pivot substitute): the
  // first inversion succeeds, the second is aborted.
  for (const Member& M : members()) {
    // The members share one directory, so the previous member's files are removed first.
    for (const auto& f : tmpFiles()) fs::remove(dir / f);
    int calls = 0;
    GSVInversion = [&calls](const MATMatrix& A, MATMatrix& R, platform::StatusSink* s, platform::ProgressSink* p) {
      // The first inversion is the real one; the second sets 90 and returns nothing.
      if (++calls == 1) return MatInvers(A, R, s, p);
      MATErrCode = 90;
    };
    // Arithmetic 4 is 160 digits.
    OPTMatAriTyp = 4;
    MATMatrix P = spreadPairs(M.n), fwd = gsvVec({5}), inv = gsvVec({7});
    hf.text1.log.clear();
    M.solve(P, fwd, inv, false);
    // The inversion's code comes back unchanged. The forward vector and files 51 and 52 are
    // already written by then; the inverse vector and files 53 and 54 are not.
    EXPECT_EQ(MATErrCode, 90) << M.name;
    EXPECT_EQ(fwd.rows(), M.m);
    EXPECT_EQ(inv, gsvVec({7}));
    EXPECT_EQ(hf.text1.log, (std::vector<std::string>{"ORIGINAL", "INVERS"}));
    const std::vector<std::string> want = {std::string("zz_tmp_") + M.stem + "51.mat",
                                           std::string("zz_tmp_") + M.stem + "52.mat"};
    EXPECT_EQ(tmpFiles(), want);
    // The forward vector is the real one.
    GEOPoint r;
    M.apply({P(1, 1), P(1, 2)}, r, fwd);
    EXPECT_NEAR(r.x, P(1, 3), 1e-6);
    EXPECT_NEAR(r.y, P(1, 4), 1e-6);
  }
}

// ---- SUBGsvSolveSystem ---------------------------------------------------------

struct Call {
  // What the seam saw on one call: the digit count, the zero-pivot substitute and the two sinks.
  int16_t digits;
  double substitute;
  platform::StatusSink* status;
  platform::ProgressSink* progress;
};

TEST_F(Solvers, ArithmeticIsClampedAndChoosesTheDigits) {
  const struct {
    int32_t in, out;
    int16_t digits;
  } cases[] = {{0, 1, 0}, {-3, 1, 0}, {1, 1, 0}, {2, 2, 40}, {3, 3, 80}, {4, 4, 160}, {5, 5, 320}, {9, 5, 320}};
  MATMatrix A;
  MatIdentity(3, A);
  // An identity with A(1, 2) = 0.5 has no zero pivot, so the solve takes one call, and its inverse
  // has −0.5 at (1, 2).
  A(1, 2) = 0.5;
  for (const auto& c : cases) {
    std::vector<Call> calls;
    GSVInversion = [&calls](const MATMatrix& A, MATMatrix& R, platform::StatusSink* s, platform::ProgressSink* p) {
      calls.push_back({MATZidDigits, MATZeroPivotValue, s, p});
      MatInvers(A, R);
    };
    int32_t arithmetic = c.in;
    MATMatrix R;
    SUBGsvSolveSystem(A, R, arithmetic);
    EXPECT_EQ(arithmetic, c.out);
    EXPECT_EQ(MATZidDigits, c.digits);
    EXPECT_EQ(MATErrCode, 0);
    ASSERT_EQ(calls.size(), 1u) << c.in;
    EXPECT_EQ(calls[0].digits, c.digits);
    // Only the multi-precision inversion shows its progress.
    EXPECT_EQ(calls[0].status, c.out > 1 ? &hf.Text2() : nullptr);
    EXPECT_EQ(calls[0].progress, c.out > 1 ? &hf.ProgressBar1() : nullptr);
    EXPECT_NEAR(R(1, 2), -0.5, 1e-12);
  }
}

TEST_F(Solvers, MultiPrecisionPassesOnTheInversionsCode) {
  // The failing seam writes nothing to its output.
  GSVInversion = [](const MATMatrix&, MATMatrix&, platform::StatusSink*, platform::ProgressSink*) { MATErrCode = 90; };
  int32_t arithmetic = 3;
  MATMatrix A(2, 2), R = gsvVec({4});
  SUBGsvSolveSystem(A, R, arithmetic);
  EXPECT_EQ(MATErrCode, 90);
  // A failed multi-precision inversion leaves R as it was.
  EXPECT_EQ(R, gsvVec({4}));
}

// 160 digits carry the substitute 1e-18 of the structural zero pivots through
// the elimination (40 and 80 digits do not).
TEST_F(Solvers, MultiPrecisionSolvesTheMembers) {
  // Every member must reach its base points to 1e-9 at 160 digits.
  OPTMatAriTyp = 4;
  for (const Member& M : members()) {
    MATMatrix P = spreadPairs(M.n, 13), fwd, inv;
    M.solve(P, fwd, inv, true);
    EXPECT_EQ(MATErrCode, 0) << M.name;
    for (int i = 1; i <= M.n; ++i) {
      GEOPoint r;
      M.apply({P(i, 1), P(i, 2)}, r, fwd);
      EXPECT_NEAR(r.x, P(i, 3), 1e-9) << M.name;
      EXPECT_NEAR(r.y, P(i, 4), 1e-9) << M.name;
    }
  }
}

TEST_F(Solvers, DoubleWithoutZeroPivotInvertsOnce) {
  int calls = 0;
  GSVInversion = [&calls](const MATMatrix& A, MATMatrix& R, platform::StatusSink* s, platform::ProgressSink* p) {
    ++calls;
    MatInvers(A, R, s, p);
  };
  MATZeroPivotValue = 0.125;
  // pairs only fills a 4×4 matrix here: an invertible block [[2, 1], [1, 3]] next to a 2×2
  // identity.
  MATMatrix A = pairs({{2, 1, 0, 0}, {1, 3, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}), R;
  int32_t arithmetic = 1;
  SUBGsvSolveSystem(A, R, arithmetic);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(MATErrCode, 0);
  // Without a zero pivot the substitute is neither used nor changed.
  EXPECT_EQ(MATZeroPivotValue, 0.125);
  MATMatrix C;
  MatMul(A, R, C);
  EXPECT_LT(MatIdentityResidual(C), 1e-15);
}

// The search, steered through the seam: the first call reports a zero pivot;
// attempt k hands back (1 + e_k) I, whose residual against A = I grows with e_k.
class Search : public Solvers {
 protected:
  // Each call records the substitute it sees. Call 0 is the first inversion, with error 0. Call k
  // uses errors[k − 1], and the last error repeats once the list runs out. An infinite error makes
  // that call fail with code 21 and an empty matrix. Every call reports one zero pivot, so the
  // search keeps going until the solver stops it.
  void steer(std::vector<double> errors) {
    GSVInversion = [this, errors](const MATMatrix& A, MATMatrix& R, platform::StatusSink*, platform::ProgressSink*) {
      substitutes.push_back(MATZeroPivotValue);
      const size_t k = substitutes.size() - 1;  // 0: the first inversion
      MATErrCode = 0;
      MATZeroPivotCount = 1;
      const double e = k == 0 ? 0.0 : (k <= errors.size() ? errors[k - 1] : errors.back());
      if (std::isinf(e)) {
        MATErrCode = 21;
        R = MATMatrix();
        return;
      }
      MatIdentity(A.rows(), R);
      for (int i = 1; i <= A.rows(); ++i) R(i, i) += e;
    };
  }
  MATMatrix run() {
    // The sentinel {42} shows whether the search wrote R; the check that follows shows the
    // caller's substitute 0.25 is restored.
    MATMatrix A, R = gsvVec({42});
    MatIdentity(3, A);
    MATZeroPivotValue = 0.25;
    int32_t arithmetic = 1;
    SUBGsvSolveSystem(A, R, arithmetic);
    EXPECT_EQ(MATZeroPivotValue, 0.25);
    return R;
  }
  std::vector<double> substitutes;
};

TEST_F(Search, ReturnsTheAttemptBeforeTheResidualGrows) {
  // Residuals fall through 0.3, 0.2, 0.1 and rise at 0.2, so attempt 3, (1.1)·I, is returned after
  // five calls.
  steer({0.3, 0.2, 0.1, 0.2});
  const MATMatrix R = run();
  EXPECT_EQ(MATErrCode, 0);
  ASSERT_EQ(R.rows(), 3);
  EXPECT_DOUBLE_EQ(R(1, 1), 1.1);
  ASSERT_EQ(substitutes.size(), 5u);
  EXPECT_EQ(substitutes[0], 0.25);
  // Attempt k uses 0.001·10^(−k/4): k = 1 gives about 5.62e-4, and k = 4 gives 1e-4.
  for (size_t k = 1; k < substitutes.size(); ++k)
    EXPECT_NEAR(substitutes[k], 0.001 * std::pow(10.0, -static_cast<double>(k) / 4), 1e-15);
}

TEST_F(Search, ResidualsThatNeverGrowEndWith77After144Attempts) {
  // After 0.5, 0.5 and 0.4 the last error repeats, so the residual never rises. The search stops
  // after 144 attempts, whose last substitute is 0.001·10^−36 = 1e-39, plus the first call: 145 in
  // all.
  steer({0.5, 0.5, 0.4});  // equal counts as not grown
  const MATMatrix R = run();
  EXPECT_EQ(MATErrCode, 77);
  EXPECT_EQ(R, gsvVec({42}));
  EXPECT_EQ(substitutes.size(), 145u);
}

TEST_F(Search, FirstAttemptAbove1e36Ends77) {
  // Attempt 1 already has a residual above 1e36, which ends the search after two calls.
  steer({1e40});
  const MATMatrix R = run();
  EXPECT_EQ(MATErrCode, 77);
  EXPECT_EQ(R, gsvVec({42}));
  EXPECT_EQ(substitutes.size(), 2u);
}

TEST_F(Search, AFailedAttemptIsNeverTakenAsTheInverse) {
  // Attempt 3 fails, so the search returns attempt 2, (1.2)·I, with code 0.
  steer({0.3, 0.2, std::numeric_limits<double>::infinity()});
  MATMatrix R = run();
  EXPECT_EQ(MATErrCode, 0);
  ASSERT_EQ(R.rows(), 3);
  EXPECT_DOUBLE_EQ(R(1, 1), 1.2);
  // steer numbers the calls by substitutes.size(), so the list must be emptied before the second
  // run.
  substitutes.clear();
  // Every attempt fails, so there is nothing to return: code 77 and R untouched.
  steer({std::numeric_limits<double>::infinity()});
  R = run();
  EXPECT_EQ(MATErrCode, 77);
  EXPECT_EQ(R, gsvVec({42}));
}

// ---- bad input -------------------------------------------------------------------

TEST_F(Solvers, TooFewRowsOrColumnsFaultBeforeReading) {
  for (const Member& M : members()) {
    // One pair too few: the fault comes before any jitter, so P and both vectors stay as they were
    // and no file appears.
    MATMatrix P = spreadPairs(M.n - 1), fwd = gsvVec({1}), inv = gsvVec({2});
    const MATMatrix before = P;
    EXPECT_EQ(gsvFaultOf([&] { M.solve(P, fwd, inv, false); }), platform::kFaultSubscript) << M.name;
    EXPECT_EQ(P, before);
    // Three columns instead of four fault the same way.
    MATMatrix narrow(M.n, 3);
    EXPECT_EQ(gsvFaultOf([&] { M.solve(narrow, fwd, inv, false); }), platform::kFaultSubscript) << M.name;
    EXPECT_EQ(narrow, MATMatrix(M.n, 3));
    EXPECT_EQ(fwd, gsvVec({1}));
    EXPECT_EQ(inv, gsvVec({2}));
  }
  EXPECT_TRUE(tmpFiles().empty());
}

TEST_F(Solvers, NonFiniteOrOverflowingCoordinatesAreFaults) {
  for (const Member& M : members()) {
    for (const int col : {1, 4}) {
      // A NaN or infinity in a control column (1) or a base column (4) of the last pair must
      // fault, whatever the number, and leave the vectors unchanged.
      for (const double bad : {std::nan(""), std::numeric_limits<double>::infinity()}) {
        MATMatrix P = spreadPairs(M.n), fwd = gsvVec({1}), inv = gsvVec({2});
        P(M.n, col) = bad;
        EXPECT_NE(gsvFaultOf([&] { M.solve(P, fwd, inv, true); }), 0) << M.name << " " << bad;
        EXPECT_EQ(fwd, gsvVec({1})) << M.name;
        EXPECT_EQ(inv, gsvVec({2})) << M.name;
      }
      // Huge but finite: a fault, a failure code, or finite vectors; never
      // success with vectors that are not finite.
      MATMatrix P = spreadPairs(M.n), fwd = gsvVec({1}), inv = gsvVec({2});
      P(M.n, col) = 1e300;
      if (gsvFaultOf([&] { M.solve(P, fwd, inv, true); }) == 0 && MATErrCode == 0) {
        for (int k = 1; k <= fwd.rows(); ++k) EXPECT_TRUE(std::isfinite(fwd(k, 1))) << M.name;
        for (int k = 1; k <= inv.rows(); ++k) EXPECT_TRUE(std::isfinite(inv(k, 1))) << M.name;
      }
    }
  }
  // Through the caller's trap: 86.
  GLBTestGeneration = 0;
  // HPTrapInRunGeneration turns the fault into FIXErrCode 86. The code and the fault state are
  // cleared afterwards so that later tests start clean.
  FIXErrCode = 0;
  MATMatrix P = spreadPairs(4), fwd, inv;
  P(2, 1) = std::nan("");
  HPTrapInRunGeneration([&] { SUBGsvSolve(P, fwd, inv, "Perspektive", true); });
  EXPECT_EQ(FIXErrCode, 86);
  FIXErrCode = 0;
  HPClearFault();
}

TEST_F(Solvers, DegeneratePairsEndWithACodeNotACrash) {
  const struct {
    const char* method;
    std::vector<std::vector<double>> rows;
  } cases[] = {
      {"Helmert", {{1, 1, 5, 5}, {1, 1, 6, 7}}},
      {"Rectangle", {{1, 1, 5, 5}, {1, 1, 6, 7}}},
      {"Affin", {{0, 0, 0, 0}, {1, 1, 2, 1}, {2, 2, 3, 5}}},
      {"Perspektive", {{0, 0, 0, 0}, {1, 1, 2, 1}, {2, 2, 3, 5}, {3, 3, 1, 1}}},
      {"Quadratisch", {{0, 0, 0, 0}, {1, 1, 2, 1}, {2, 2, 3, 5}, {3, 3, 1, 1}, {4, 4, 1, 2}, {0, 4, 2, 2}}},
  };
  for (const auto& c : cases) {
    MATMatrix P = pairs(c.rows), fwd, inv;
    const int f = gsvFaultOf([&] { SUBGsvSolve(P, fwd, inv, c.method, true); });
    EXPECT_EQ(f, 0) << c.method;
    // Acceptable outcomes are success or one of the two failure codes, never a fault. Only on
    // success must the vectors be finite.
    EXPECT_TRUE(MATErrCode == 0 || MATErrCode == 77 || MATErrCode == 78) << c.method << " " << int{MATErrCode};
    if (MATErrCode == 0) {
      for (int k = 1; k <= fwd.rows(); ++k) EXPECT_TRUE(std::isfinite(fwd(k, 1)));
      for (int k = 1; k <= inv.rows(); ++k) EXPECT_TRUE(std::isfinite(inv(k, 1)));
    }
  }
}

// ---- outside judges -------------------------------------------------------------

std::string matrixText(const MATMatrix& P, int n) {
  // Writes the first n rows as a Python list literal, using exact() for each value; the trailing
  // commas are valid Python. Callers pass P after the solve, so the judges see the jittered
  // coordinates the solver used.
  std::string s = "[";
  for (int i = 1; i <= n; ++i) {
    s += "[";
    for (int j = 1; j <= 4; ++j) s += exact(P(i, j)) + (j < 4 ? "," : "");
    s += "],";
  }
  return s + "]";
}

std::vector<double> numbers(const std::string& text) {
  // Reads whitespace-separated numbers until the first token that is not one.
  std::istringstream in(text);
  std::vector<double> v;
  double x;
  while (in >> x) v.push_back(x);
  return v;
}

// The same square systems in numpy (lstsq), for the linear members; the
// perspective also against a homography from the 4 points by SVD.
TEST_F(Solvers, LinearMembersAgreeWithNumpy) {
  QUOREL_NEED_JUDGES(.python = {"numpy"});
  // For n pairs and m = 2n unknowns the system is square, so lstsq gives the exact solution. Any
  // stem other than he, re or af gets the perspective rows. solve(P, 0, 2) fits control → base,
  // and solve(P, 2, 0) fits base → control.
  const std::string rowsOf = R"(
def rows(name, x, y, X, Y):
    if name == 'he': return [[x, y, 1, 0], [y, -x, 0, 1]]
    if name == 're': return [[x, 1, 0, 0], [0, 0, y, 1]]
    if name == 'af': return [[x, y, 1, 0, 0, 0], [0, 0, 0, x, y, 1]]
    return [[x, y, 1, 0, 0, 0, -x*X, -y*X], [0, 0, 0, x, y, 1, -x*Y, -y*Y]]
def solve(name, P, s, t):
    A = []; b = []
    for p in P:
        A += rows(name, p[s], p[s+1], p[t], p[t+1]); b += [p[t], p[t+1]]
    return np.linalg.lstsq(np.array(A), np.array(b), rcond=None)[0]
)";
  // Well-shaped sets: the double-precision search reaches 1e-5 on them.
  const std::vector<std::vector<double>> quad1 = {{0, 0, 0.2, 0.1}, {4, 0, 3.8, 0.3}, {4, 3, 3.5, 3.6}, {0, 4, 0.1, 3.9}};
  const struct {
    size_t member;  // 0 Helmert, 1 rectangle, 2 affine, 3 perspective
    std::vector<std::vector<double>> rows;
  } sets[] = {
      {0, {{0.5, 0.5, 1.2, 0.3}, {3.5, 1, 3.9, 1.4}}},
      {1, {{0.2, 3.8, 0.1, 3.1}, {3.1, 0.4, 3.6, 0.2}}},
      {2, {{0, 0, 0.3, 0.2}, {4, 0.5, 3.9, 0.1}, {1, 3.5, 0.8, 3.9}}},
      {2, {{0.2, 0.1, 0.4, 0.5}, {3.6, 0.3, 3.5, 0.2}, {2.5, 3.9, 2.9, 3.5}}},
      {3, quad1},
      {3, {{0.5, 0.2, 0.1, 0.1}, {3.8, 0.6, 4, 0}, {3.5, 3.7, 4, 4}, {0.3, 3.2, 0, 4}}},
  };
  for (const auto& set : sets) {
    // The index relies on the order of members().
    const Member& M = members()[set.member];
    MATMatrix P = pairs(set.rows), fwd, inv;
    M.solve(P, fwd, inv, true);
    ASSERT_EQ(MATErrCode, 0) << M.name;
    // Prints the forward vector on one line and the inverse on the next; numbers() joins them into
    // 2m values.
    const judge::Verdict v = python("import numpy as np\n" + rowsOf + "P = " + matrixText(P, M.n) +
                                    "\nfor v in (solve('" + M.stem + "', P, 0, 2), solve('" + M.stem +
                                    "', P, 2, 0)):\n    print(' '.join(repr(float(c)) for c in v))\n");
    ASSERT_TRUE(v.answered());
    const std::vector<double> want = numbers(v.out);
    ASSERT_EQ(want.size(), static_cast<size_t>(2 * M.m));
    expectVector(fwd, std::vector<double>(want.begin(), want.begin() + M.m), 1e-5, std::string(M.name) + " forward");
    expectVector(inv, std::vector<double>(want.begin() + M.m, want.end()), 1e-5, std::string(M.name) + " inverse");
  }
  // Homography by the null space of the 8 x 9 DLT system, scaled to h33 = 1.
  MATMatrix P = pairs(quad1), fwd, inv;
  SUBGsvPerspective(P, fwd, inv, true);
  ASSERT_EQ(MATErrCode, 0);
  const judge::Verdict v = python("import numpy as np\nP = " + matrixText(P, 4) + R"(
def homography(P, s, t):
    A = []
    for p in P:
        x, y, X, Y = p[s], p[s+1], p[t], p[t+1]
        A.append([x, y, 1, 0, 0, 0, -x*X, -y*X, -X])
        A.append([0, 0, 0, x, y, 1, -x*Y, -y*Y, -Y])
    h = np.linalg.svd(np.array(A))[2][-1]
    return h[:8] / h[8]
for v in (homography(P, 0, 2), homography(P, 2, 0)):
    print(' '.join(repr(float(c)) for c in v))
)");
  ASSERT_TRUE(v.answered());
  const std::vector<double> want = numbers(v.out);
  ASSERT_EQ(want.size(), 16u);
  expectVector(fwd, std::vector<double>(want.begin(), want.begin() + 8), 1e-5, "homography forward");
  expectVector(inv, std::vector<double>(want.begin() + 8, want.end()), 1e-5, "homography inverse");
}

TEST_F(Solvers, PolynomialsAgreeWithNumpyAtTheMappedPairs) {
  QUOREL_NEED_JUDGES(.python = {"numpy"});
  const struct {
    Solver solve;
    GsvApply apply;
    int d;
    double tol;
  } polys[] = {{SUBGsvQuadratic, SUBGeoApplyQuadratic, 2, 1e-4},
               {SUBGsvCubic, SUBGeoApplyCubic, 3, 1e-4},
               {SUBGsvQuartic, SUBGeoApplyQuartic, 4, 1e-2}};
  for (const auto& p : polys) {
    // m pairs, one per term, make each fit exact, so numpy and the solver must agree away from the
    // pairs as well.
    const int m = (p.d + 1) * (p.d + 2) / 2;
    MATMatrix P = spreadPairs(m, 31), fwd, inv;
    p.solve(P, fwd, inv, true);
    ASSERT_EQ(MATErrCode, 0);
    // Test points: the pairs' centroid and the midpoints towards each pair.
    double cx = 0, cy = 0, bx = 0, by = 0;
    for (int i = 1; i <= m; ++i) {
      cx += P(i, 1) / m;
      cy += P(i, 2) / m;
      bx += P(i, 3) / m;
      by += P(i, 4) / m;
    }
    std::string pts = "[", bpts = "[";
    std::vector<GEOPoint> ours, oursBack;
    for (int i = 1; i <= m; ++i) {
      // The forward test point lies halfway from the control centroid to pair i, and the inverse
      // one halfway from the base centroid.
      const GEOPoint q{(cx + P(i, 1)) / 2, (cy + P(i, 2)) / 2}, Q{(bx + P(i, 3)) / 2, (by + P(i, 4)) / 2};
      pts += "(" + exact(q.x) + "," + exact(q.y) + "),";
      bpts += "(" + exact(Q.x) + "," + exact(Q.y) + "),";
      GEOPoint r;
      p.apply(q, r, fwd);
      ours.push_back(r);
      p.apply(Q, r, inv);
      oursBack.push_back(r);
    }
    // The Python terms() uses the same order as the systems here. The output holds two values per
    // point: m forward points, then m inverse points, 4m values in all.
    const judge::Verdict v =
        python("import numpy as np\nd = " + std::to_string(p.d) + "\nP = " + matrixText(P, m) + "\npts = " + pts +
               "]\nbpts = " + bpts + R"(]
def terms(x, y): return [x**a * y**(g-a) for g in range(d, -1, -1) for a in range(g, -1, -1)]
def fit(s, t):
    A = np.array([terms(p[s], p[s+1]) for p in P])
    return (np.linalg.lstsq(A, np.array([p[t] for p in P]), rcond=None)[0],
            np.linalg.lstsq(A, np.array([p[t+1] for p in P]), rcond=None)[0])
for (cx, cy), q in ((fit(0, 2), pts), (fit(2, 0), bpts)):
    for x, y in q:
        t = np.array(terms(x, y)); print(repr(float(cx @ t)), repr(float(cy @ t)))
)");
    ASSERT_TRUE(v.answered());
    const std::vector<double> want = numbers(v.out);
    ASSERT_EQ(want.size(), static_cast<size_t>(4 * m));
    for (int i = 0; i < m; ++i) {
      EXPECT_NEAR(ours[static_cast<size_t>(i)].x, want[static_cast<size_t>(2 * i)], p.tol) << "degree " << p.d;
      EXPECT_NEAR(ours[static_cast<size_t>(i)].y, want[static_cast<size_t>(2 * i + 1)], p.tol) << "degree " << p.d;
      EXPECT_NEAR(oursBack[static_cast<size_t>(i)].x, want[static_cast<size_t>(2 * m + 2 * i)], p.tol);
      EXPECT_NEAR(oursBack[static_cast<size_t>(i)].y, want[static_cast<size_t>(2 * m + 2 * i + 1)], p.tol);
    }
  }
}

// GDAL fits GCP polynomials of order 1, 2 and 3 exactly through 3, 6 and 10
// points, forward and (with -i) reverse, each on its own as these solvers do.
TEST_F(Solvers, AffineAndPolynomialsAgreeWithGdaltransform) {
  // Runs gdaltransform through Python's subprocess and keeps the first two fields of every output
  // line.
  QUOREL_NEED_JUDGES(.tools = {"python3", "gdaltransform"});
  const struct {
    Solver solve;
    GsvApply apply;
    int order, n;
  } fits[] = {{SUBGsvAffine, SUBGeoApplyAffine, 1, 3},
              {SUBGsvQuadratic, SUBGeoApplyQuadratic, 2, 6},
              {SUBGsvCubic, SUBGeoApplyCubic, 3, 10}};
  for (const auto& f : fits) {
    MATMatrix P = spreadPairs(f.n, 41), fwd, inv;
    f.solve(P, fwd, inv, true);
    ASSERT_EQ(MATErrCode, 0);
    std::string gcps;
    // Each pair becomes one -gcp group of four quoted values: control x and y, then base x and y.
    for (int i = 1; i <= f.n; ++i)
      for (int j = 1; j <= 4; ++j) gcps += "'" + exact(P(i, j)) + "',";
    // Test points inside the hull: the midpoints of the first pair with the others.
    std::string in;
    std::vector<GEOPoint> q, Q;
    // The first pair's midpoints with each other pair stay inside the hull and give n − 1 points
    // per direction.
    for (int i = 2; i <= f.n; ++i) {
      q.push_back({(P(1, 1) + P(i, 1)) / 2, (P(1, 2) + P(i, 2)) / 2});
      Q.push_back({(P(1, 3) + P(i, 3)) / 2, (P(1, 4) + P(i, 4)) / 2});
    }
    std::string fwdIn, invIn;
    // The C++ "\\n" becomes \n inside the Python string literal, so the points reach gdaltransform
    // one per line on standard input.
    for (const auto& p : q) fwdIn += exact(p.x) + " " + exact(p.y) + "\\n";
    for (const auto& p : Q) invIn += exact(p.x) + " " + exact(p.y) + "\\n";
    const judge::Verdict v = python(
        "import subprocess\n"
        "g = [" + gcps + "]\nargs = ['gdaltransform', '-order', '" + std::to_string(f.order) + "']\n"
        "for i in range(0, len(g), 4): args += ['-gcp'] + g[i:i+4]\n"
        "for extra, text in (([], '" + fwdIn + "'), (['-i'], '" + invIn + "')):\n"
        "    r = subprocess.run(args + extra, input=text, capture_output=True, text=True)\n"
        "    if r.returncode: raise SystemExit('gdaltransform: ' + r.stderr)\n"
        "    for line in r.stdout.split('\\n'):\n"
        "        if line.strip(): print(' '.join(line.split()[:2]))\n");
    ASSERT_TRUE(v.answered());
    const std::vector<double> want = numbers(v.out);
    // n − 1 forward and n − 1 reverse points with two coordinates each.
    ASSERT_EQ(want.size(), 4 * q.size()) << v.out;
    for (size_t i = 0; i < q.size(); ++i) {
      GEOPoint r;
      f.apply(q[i], r, fwd);
      EXPECT_NEAR(r.x, want[2 * i], 1e-4) << "order " << f.order;
      EXPECT_NEAR(r.y, want[2 * i + 1], 1e-4) << "order " << f.order;
      f.apply(Q[i], r, inv);
      EXPECT_NEAR(r.x, want[2 * q.size() + 2 * i], 1e-4) << "order " << f.order << " reverse";
      EXPECT_NEAR(r.y, want[2 * q.size() + 2 * i + 1], 1e-4) << "order " << f.order << " reverse";
    }
  }
}

}  // namespace
