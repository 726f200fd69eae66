// The grid width the list-import harness answers: the imports build a height
// model over the points' whole extent at the grid width the dialog answers,
// so one far point in a few bytes makes a model of a hundred million cells,
// seconds of clearing under the sanitizers. The harness answers a width wide
// enough that the model, with its margins, holds at most kMostCells cells
// (the input's own width where that is wide enough), reading the extent with
// the imports' own line rules.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "exchange/terrain/QPEXCLST.h"
#include "platform/fault.h"

namespace fuzz {

// Cells of the largest model a run may build: a fraction of a second of
// clearing under the sanitizers.
inline constexpr double kMostCells = double{1 << 20};

// The extent of the points of the list at `path` that either line rule reads
// (infinite or NaN when none reads); read: false when reading faults.
struct ListExtent {
  double dx = 0, dy = 0;
  bool read = false;
};

inline ListExtent listExtent(const std::string& path) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  double minX = kInf, maxX = -kInf, minY = kInf, maxY = -kInf;
  auto extend = [&](double x, double y) {
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
  };
  try {
    EXCLstLineReader f(path);
    std::string line;
    while (f.readLine(line)) {
      double x = 0, y = 0, z = 0;
      if (EXCLstParseLine(line, x, y, z) == 0) extend(x, y);
      if (EXCLstParseBuffered(line, x, y, z)) extend(x, y);
    }
  } catch (const platform::RuntimeFault&) {
    return {};  // the imports fault on it as well
  }
  return {maxX - minX, maxY - minY, true};
}

// The cells of the model over the extent at grid width `grid`, margins of 16
// included.
inline double modelCells(const ListExtent& e, double grid) { return (e.dx / grid + 34) * (e.dy / grid + 34); }

// The grid width for the list at `path`: `grid`, doubled until the model over
// its extent holds at most kMostCells cells (an extent beyond any image is
// refused by the imports before they build anything).
inline double gridFor(const std::string& path, double grid) {
  const ListExtent e = listExtent(path);
  if (!e.read || !std::isfinite(e.dx) || !std::isfinite(e.dy)) return grid;
  while (modelCells(e, grid) > kMostCells && std::isfinite(grid)) grid *= 2;
  return grid;
}

// The grid width the harness answers for the input: its first byte chooses
// one from 1 to 64.
inline double harnessGrid(const std::string& path, const uint8_t* data, size_t size) {
  return gridFor(path, size > 0 ? 1.0 + data[0] % 64 : 1.0);
}

// A seed of the harness: a list with two points far off the others (and runs
// of NUL bytes). The model over their extent would have a hundred million
// cells at the width the first byte chooses, which the harness widens.
inline std::string farListSeed() {
  static constexpr char kFarList[] =
      "4012.5,51987.5,53.25\n4037.5,51987.5,79\n4062.5,51987.5,108\n4087.5,51987.5,137\n"
      "4112.5,51987.5,166\n4137.5,51987.5,195\n4162.5,51987.5,224\n4187.5,51879.5,3\n4012.5,51962.5,63\n"
      "4037.5,51962.5,95.25\n4062.5,51962.5,121\n4087.5,51962.5,150\n41126.,52951.5,179\n"
      "4137.5,51962.5\000\000\000\000\000\000\000\000,208\n4162.5,51962.5,237\n4187.5,51962.5,16\n"
      "4012.5,51937.5,76\n4037.5,51937.5,105\n4062.5,51937.5,137.25\n4087.5,51937.5,163\n"
      "4112.5,51937.5,192\n4137.5,51937.5,221\n4162.5,51937.5,0\n4187.5,51937.5,29\n4012.5,51912.5,89\n"
      "4037.5,51912.5,118\n406.,5291512.5,147\n4087.5,51912.5,179.25\n4112.5,51912.5,205\n"
      "4137.5,51912.5,234\n4162.5,51912.5,13\n4187.5,51912.5,42\n4012.5,51887.5,102\n4037.5,51887.5,131\n"
      "4062.5,51887.5,160\n4087.5,51887.5,189\n4112.5,51887.5,221.25\n4137.5,51887.5,247\n"
      "4162.5,51887.5,26\n4187.5,51887.5,55\n4012.5,5\000\000\000\000\000\000\000\000"
      "1862.5,115\n4037.5,51862.5,144\n4062.5,51862.5,173\n4087.5,51862.5,202\n4112.5,51862.5,231\n"
      "4137.5,51862.5,13.25\n4162.5,51862.5,39\n4187.5,51862.5,68\n";
  return std::string(kFarList, sizeof kFarList - 1);
}

}  // namespace fuzz
