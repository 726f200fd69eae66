// The step counts of the library's walks as others read them without walking:
// the least steps of a Bézier curve's walk, and the pen steps of a line.
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#include "plot_test_util.h"

using namespace plottest;

namespace {

// The steps the walk tries along the curve, up to `most`.
int64_t walkedSteps(const std::array<double, 8>& P, int k, int64_t most) {
  int64_t steps = 0;
  pltdetail::bezierWalk(
      P, k, 60, 60,
      [&] {
        if (steps >= most) return false;
        ++steps;
        return true;
      },
      [](double, double, double, double, double) {});
  return steps;
}

}  // namespace

TEST(BezierLeastSteps, NeverAboveTheWalkAndNotFarBelowIt) {
  struct Case {
    const char* name;
    std::array<double, 8> P;
    int k;
  };
  const Case cases[] = {
      {"short cubic", {5, 5, 15, 40, 40, 40, 50, 5}, 4},
      {"short quadratic", {5, 5, 30, 50, 55, 5, 0, 0}, 3},
      {"loop", {0, 0, 3000, 3000, -3000, 3000, 0, 0}, 4},
      {"cusp", {0, 0, 20000, 0, -20000, 0, 0, 0}, 4},
      {"far end", {0, 0, 0, 0, 0, 0, 90000, 0}, 4},
      {"far control point", {0, 0, 90000, 70000, 0, 10, 0, 0}, 3},
      {"straight and long", {-50000, 7, 0, 7, 50000, 7, 0, 0}, 3},
      {"one point", {9, 9, 9, 9, 9, 9, 9, 9}, 4},
  };
  for (const Case& c : cases) {
    const double least = pltdetail::bezierLeastSteps(c.P, c.k);
    const int64_t walked = walkedSteps(c.P, c.k, std::numeric_limits<int64_t>::max());
    EXPECT_LE(least, static_cast<double>(walked)) << c.name;
    // Useful as a bound: within a small factor of the walk once it is long.
    if (walked > 1000) {
      EXPECT_GE(least * 8, static_cast<double>(walked)) << c.name;
    }
  }
}

TEST(BezierLeastSteps, FarCurvesReachTheWalksStopWithoutWalking) {
  // A far point makes steps of t so small that they no longer halve: the walk
  // runs into its stop of samples, which the estimate gives at once.
  const std::array<double, 8> far = {0, 0, 0, 0, 9e9, 0, 0, 0};
  EXPECT_EQ(pltdetail::bezierLeastSteps(far, 3), static_cast<double>(PLTBezierMaxSamples));
  EXPECT_EQ(walkedSteps(far, 3, 1000000), 1000000);
  // Points beyond any length, and points that are no numbers: nothing to say.
  const std::array<double, 8> huge = {0, 0, 1e308, -1e308, -1e308, 1e308, 0, 0};
  EXPECT_EQ(pltdetail::bezierLeastSteps(huge, 4), 0);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(pltdetail::bezierLeastSteps({0, 0, nan, 0, 5, 5, 0, 0}, 3), 0);
}

class LineWalkTest : public PlotTest {
 protected:
  void SetUp() override {
    PlotTest::SetUp();
    makeStore(0, 60, 40, 1);
    PLTInit();
    COORDMODE = 0;
  }
};

TEST_F(LineWalkTest, FiveStepsAPixelAtLeastOneAtMostAMillion) {
  struct Case {
    double p1, p2, q1, q2;
    bool drawn, beyond;
    int64_t n;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {5, 5, 15, 5, true, false, 50},
      {5, 5, 8, 9, true, false, 25},
      {5, 5, 5, 5, true, false, 1},
      {0, 0, 9e9, 0, true, false, 1000000},     // crosses the window
      {0, 100, 9e9, 100, true, true, 1000000},  // wholly above it
      {-500, 10, -300, 30, true, true, 1005},   // wholly left of it
      {0, 0, nan, 5, false, false, 0},
      {0, 0, 1e308, -1e308, false, false, 0},
  };
  for (const Case& c : cases) {
    const pltdetail::LineWalk w = pltdetail::lineWalk(RMHeader[0], c.p1, c.p2, c.q1, c.q2);
    EXPECT_EQ(w.drawn, c.drawn) << c.p1 << "," << c.p2 << " " << c.q1 << "," << c.q2;
    if (!c.drawn) continue;
    EXPECT_EQ(w.beyond, c.beyond) << c.p1 << "," << c.p2 << " " << c.q1 << "," << c.q2;
    EXPECT_EQ(w.n, c.n) << c.p1 << "," << c.p2 << " " << c.q1 << "," << c.q2;
  }
}
