// Fuzz target: arbitrary bytes as an XYZ point list, read by the direct, the
// memory-buffered and the file-buffered import through their own dialogs, answered by the
// headless platform and the recording main window; then by the two index-list
// conversions.
// The imports build a height model over the points' whole extent at the grid
// width the dialog answers, as the user asks: one far point in a few bytes
// makes a model of a hundred million cells, seconds of clearing under the
// sanitizers. The harness answers a width wide enough that the model, with
// its margins, holds at most kMostCells cells (fuzz_list_grid.h).
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/HFSERVICES.h"
#include "exchange/terrain/QPEXCLST.h"
#include "exchange/terrain/QPSUBEX2.h"
#include "fixlib/FIXLIB.h"
#include "fuzz/fuzz_headless.h"
#include "fuzz/fuzz_list_grid.h"
#include "fuzz/fuzz_util.h"
#include "platform/dialogs.h"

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
  const double grid = fuzz::harnessGrid(path, data, size);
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
