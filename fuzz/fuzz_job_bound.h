// The Topojob harness's bound on a job matrix: a job may ask for work far
// beyond a fuzz input's time (20 x 20 tiles, contour enlargement 10, 33 x 33
// filters on eight-fold tiles). When the matrix reads, the cells that set the
// amount of work are bounded and the bounded matrix is written back for the
// run.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "fixlib/FIXLIB.h"
#include "fixlib/ImageMatrix.h"
#include "matlib/MATLIB.h"

namespace fuzz {

// Upper bounds of the cells (row, 1) that multiply the work of a run.
struct JobBound {
  int32_t row;
  double most;
};
inline constexpr JobBound kJobBounds[] = {
    {12, 2},    // tile columns
    {13, 2},    // tile rows
    {14, 8},    // overlap
    {17, 2},    // proto-enlargement
    {24, 2},    // post-filter index (5 x 5)
    {31, 120},  // contour enlargement in percent
    {36, 5},  {39, 5}, {43, 5}, {46, 5}, {49, 5},  // line widths (rank windows)
    {101, 6},   // knock-out width
};

// Bounds the cells of a job matrix that reads (at least 17 rows); returns
// whether any was cut. Overlap times proto-enlargement beyond 64 is refused
// before any work: such a pair stays as it is.
inline bool boundJob(MATMatrix& m) {
  if (m.cols() < 1 || m.rows() < 17) return false;
  const double overlap = std::clamp(std::nearbyint(m(14, 1)), 1.0, 64.0);
  const double proto = std::clamp(std::nearbyint(m(17, 1)), 1.0, 8.0);
  const bool refused = overlap * proto > 64;
  bool bounded = false;
  for (const JobBound& b : kJobBounds) {
    if (b.row > m.rows() || (refused && (b.row == 14 || b.row == 17))) continue;
    double& v = m(b.row, 1);
    if (v > b.most) {  // NaN stays: the run must cope with it
      v = b.most;
      bounded = true;
    }
  }
  return bounded;
}

// The job matrices among the harness's seeds, 120 x 2 with the cells named
// (the others 0): production defaults, a test-run job with every contour
// class, numbers and filters (its contour enlargement is cut), one with the
// keyword rows wrong, and one whose overlap times proto-enlargement is
// refused.
struct JobCell {
  int32_t row;
  double value;
};
inline std::vector<std::vector<JobCell>> jobSeedCells() {
  const double init = 9140920, exitWord = 5240920, mo = 1315;
  const std::vector<std::vector<JobCell>> jobs = {
      {{1, init}, {3, 20}, {5, 11}, {7, 2}, {12, 1}, {13, 1}, {14, 8}, {17, 1}, {22, 1}, {31, 100}, {37, 10},
       {39, 3}, {101, 2}, {102, 50}, {103, 50}, {111, mo}, {112, 255}, {119, exitWord}},
      {{1, init}, {3, 1}, {5, 11}, {7, 3}, {12, 1}, {13, 1}, {14, 4}, {16, 1}, {17, 2}, {22, 2}, {23, 1}, {24, 1},
       {31, 150}, {32, 1}, {34, 50}, {36, 3}, {37, 10}, {39, 1}, {41, 5}, {42, 500000}, {43, 1}, {44, 2.5},
       {45, 250000}, {46, 1}, {47, 1}, {48, 100000}, {49, 1}, {82, 50}, {83, 1000000}, {91, 2}, {101, 2},
       {102, 50}, {103, 50}, {111, 1807}, {112, 255}, {113, 128}, {114, 0}, {119, 3151420}},
      {{1, 0}, {5, 10}, {12, 2}, {13, 1}, {119, init}},
      {{1, init}, {5, 11}, {12, 1}, {13, 1}, {14, 40}, {17, 2}, {119, exitWord}},
  };
  return jobs;
}

inline MATMatrix jobSeedMatrix(const std::vector<JobCell>& cells) {
  MATMatrix job(120, 2);
  for (const JobCell& c : cells) job(c.row, 1) = c.value;
  return job;
}

// The terrain model every job runs on, written to `path`: one tile of at
// least 100 x 100 pixels (the runner's minimum; more tiles are too small and
// end the run at once), a saddle on a slope, so that every contour class
// finds lines.
inline constexpr int32_t kJobTerrainSide = 104;
inline void writeJobTerrain(const std::string& path) {
  FIXHeader h;
  int32_t X = kJobTerrainSide, Y = kJobTerrainSide;
  uint8_t one = 1;
  FIXHdrInit(h, X, Y, one, 1, "SINGLE");
  h.GeoSWPX = 10000000;
  h.GeoSWPY = 20000000;
  h.GeoNEPX = h.GeoSWPX + (kJobTerrainSide - 1) * 25000;
  h.GeoNEPY = h.GeoSWPY + (kJobTerrainSide - 1) * 25000;
  ImageMatrix m;
  FIXMatClear(h, m, FixBandValues({0.0f}));
  for (int32_t y = 1; y <= kJobTerrainSide; ++y)
    for (int32_t x = 1; x <= kJobTerrainSide; ++x)
      m.at(x, y, 1) = static_cast<float>(100 + (x - 40) * (x - 40) / 9 - (y - 55) * (y - 55) / 13 + x * y / 40);
  FIXMatWrite(h, m, path);
}

}  // namespace fuzz
