// Fuzz target: arbitrary bytes as an XYZ point list, read by the direct, the
// memory-buffered and the file-buffered import through their own dialogs, answered by the
// headless platform and the recording main window; then by the two index-list
// conversions.
// The imports build a height model over the points' whole extent at the grid
// width the dialog answers, as the user asks: one far point in a few bytes
// makes a model of a hundred million cells, seconds of clearing under the
// sanitizers. The harness answers a width wide enough that the model, with
// its margins, holds at most kMostCells cells (the input's own width where
// that is wide enough), reading the extent with the imports' own line rules.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "core/HFSERVICES.h"
#include "exchange/terrain/QPEXCLST.h"
#include "exchange/terrain/QPSUBEX2.h"
#include "fixlib/FIXLIB.h"
#include "fuzz/fuzz_headless.h"
#include "fuzz/fuzz_util.h"
#include "platform/dialogs.h"
#include "platform/fault.h"

namespace {

// Cells of the largest model a run may build: a fraction of a second of
// clearing under the sanitizers.
constexpr double kMostCells = double{1 << 20};

// The grid width for the list at `path`: `grid`, doubled until the model over
// the extent of the points that either line rule reads holds at most
// kMostCells cells with its margins of 16 (an extent beyond any image is
// refused by the imports before they build anything).
double gridFor(const std::string& path, double grid) {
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
    return grid;  // the imports fault on it as well
  }
  const double dx = maxX - minX, dy = maxY - minY;
  if (!std::isfinite(dx) || !std::isfinite(dy)) return grid;
  while ((dx / grid + 34) * (dy / grid + 34) > kMostCells && std::isfinite(grid)) grid *= 2;
  return grid;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::headless::Headless& h = fuzz::headless();
  static HFHeadless hf;
  // Every box is confirmed, so that the commands reach the gridding.
  static const bool confirmed = [&h] {
    h.answerBox(platform::headless::BoxAnswer{"", "", platform::kIdOK, -1});
    return true;
  }();
  (void)confirmed;
  HFInstall(&hf);
  const std::string path = fuzz::writeInput(data, size, "input.xyz");
  // The first byte chooses the grid width and the axis order.
  const double grid = gridFor(path, size > 0 ? 1.0 + data[0] % 64 : 1.0);
  const double order = size > 1 ? data[1] & 1 : 0;
  for (int pass = 0; pass < 3; ++pass) {
    h.clearRecords();
    h.answerOpen(path);
    hf.paramDialogAnswers.clear();
    hf.paramDialogAnswers.push_back({false, std::array<double, 4>{grid, 0, order, 10000}});
    FIXErrCode = 0;
    FIXAbortSignal = 0;
    if (pass == 0) EXCLstImport();
    else if (pass == 1) EXCLstImportMem();
    else EXCLstImportFileBlocks(1000, 4);  // small blocks: the layout, not the size, is under test
  }
  // The same bytes as an index list, into a list on the sphere and into
  // plot files beside the input.
  h.clearRecords();
  hf.paramDialogAnswers.clear();
  hf.paramDialogAnswers.push_back({false, std::array<double, 4>{100, 4, 1, 1}});
  h.answerOpen(path);
  h.answerSave(path + ".out");
  SUBIdxListGeoTo3D();
  hf.paramDialogAnswers.clear();
  hf.paramDialogAnswers.push_back({false, std::array<double, 4>{255, 64, 1, 0}});
  h.answerOpen(path);
  SUBIdxListToVpa();
  return 0;
}
