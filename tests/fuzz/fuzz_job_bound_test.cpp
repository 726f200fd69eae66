// The Topojob harness's bound on job matrices: after it every cell that
// multiplies a run's work is at most its bound, except an overlap and
// proto-enlargement whose product the runner refuses, which stay; the seeds'
// test-run job has its contour enlargement cut.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "fuzz/fuzz_job_bound.h"
#include "matlib/MATLIB.h"

namespace {

TEST(FuzzJobBound, EveryWorkCellIsAtMostItsBoundUnlessThePairIsRefused) {
  std::vector<std::vector<fuzz::JobCell>> jobs = fuzz::jobSeedCells();
  ASSERT_EQ(jobs.size(), 4u);
  // 20 x 20 tiles, overlap 8 and proto-enlargement 8 (64: taken), wide lines.
  jobs.push_back({{12, 20}, {13, 20}, {14, 8}, {17, 8}, {24, 9}, {31, 1000}, {36, 33}, {49, 33}, {101, 50}});
  const bool cut[] = {false, true, false, false, true};
  const bool refused[] = {false, false, false, true, false};
  for (size_t k = 0; k < jobs.size(); ++k) {
    SCOPED_TRACE("job " + std::to_string(k));
    MATMatrix m = fuzz::jobSeedMatrix(jobs[k]);
    const MATMatrix before = m;
    EXPECT_EQ(fuzz::boundJob(m), cut[k]);
    for (const fuzz::JobBound& b : fuzz::kJobBounds) {
      if (refused[k] && (b.row == 14 || b.row == 17)) EXPECT_EQ(m(b.row, 1), before(b.row, 1)) << "row " << b.row;
      else EXPECT_LE(m(b.row, 1), b.most) << "row " << b.row;
    }
    if (k == 1) EXPECT_EQ(m(31, 1), 120);  // contour enlargement 150
  }
}

}  // namespace
