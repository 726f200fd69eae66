// The plot harnesses' work bounds on their own seeds: a far or thick seed is
// passed over because the work its walks would take lies beyond the budget
// named with it, an ordinary seed runs with its work within both budgets.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_headless.h"
#include "fuzz/fuzz_plot_bound.h"
#include "fuzz/fuzz_plot_inputs.h"
#include "fuzz/fuzz_plot_seeds.h"

namespace {

// The work the seed's harness counts, and whether the harness runs the seed.
struct Decision {
  fuzz::PlotWork work;
  bool runs = false;
};

Decision decide(const fuzz::PlotSeed& seed) {
  const auto* data = reinterpret_cast<const uint8_t*>(seed.bytes.data());
  const size_t size = seed.bytes.size();
  const std::string target = seed.target;
  Decision d;
  if (target == "fuzz_vpa_plot_file") {
    d.work = fuzz::vpaFileWork(data, size);
    d.runs = fuzz::vpaFileRuns(data, size);
  } else if (target == "fuzz_svg_path") {
    d.work = fuzz::svgPathWork(seed.bytes);
    d.runs = fuzz::svgPathRuns(seed.bytes);
  } else {
    d.work = fuzz::svgFileWork(data, size);
    d.runs = fuzz::svgFileRuns(data, size);
  }
  return d;
}

TEST(FuzzPlotInputs, EachSeedIsPassedOverOnlyBeyondItsBudget) {
  fuzz::headless();
  int passedOver = 0, run = 0;
  for (const fuzz::PlotSeed& seed : fuzz::plotSeeds()) {
    SCOPED_TRACE(std::string(seed.target) + "/" + seed.name);
    const Decision d = decide(seed);
    const fuzz::PlotWork& w = d.work;
    ::testing::Message counted;
    counted << "curve work " << w.curve << " of " << fuzz::kMostCurveWork << ", pen work " << w.pen << " of "
            << fuzz::kMostPenWork;
    switch (seed.beyond) {
      case fuzz::Beyond::None:
        EXPECT_TRUE(d.runs) << counted;
        EXPECT_LE(w.curve, fuzz::kMostCurveWork) << counted;
        EXPECT_LE(w.pen, fuzz::kMostPenWork) << counted;
        EXPECT_GT(w.curve + w.pen, 0) << counted;
        ++run;
        break;
      case fuzz::Beyond::Curve:
        EXPECT_FALSE(d.runs) << counted;
        EXPECT_GT(w.curve, fuzz::kMostCurveWork) << counted;
        ++passedOver;
        break;
      case fuzz::Beyond::Pen:
        EXPECT_FALSE(d.runs) << counted;
        EXPECT_GT(w.pen, fuzz::kMostPenWork) << counted;
        ++passedOver;
        break;
    }
  }
  EXPECT_GT(passedOver, 0);
  EXPECT_GT(run, 0);
}

}  // namespace
