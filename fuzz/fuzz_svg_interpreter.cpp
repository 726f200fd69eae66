// libFuzzer target of the SVG interpreter: the input is a symbol file, read
// through the open dialog and drawn with skeleton and parser protocol into the
// accumulator; faults end in the command's trap as in the dispatcher.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "fixlib/FIXLIB.h"
#include "fuzz/fuzz_headless.h"
#include "fuzz/fuzz_util.h"
#include "plot/PLTLIB.h"
#include "plot/PlotCommands.h"
#include "plot/QPSUBSVG.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto& h = fuzz::headless();
  GLBBandEmpty.fill(-9999);
  GLBBandZero.fill(0);
  GLBTestGeneration = 0;
  SVGSkeletonColourInit();
  const std::string path = fuzz::writeInput(data, size, "input.svg");
  h.answerOpen(path);
  FIXErrCode = 0;
  SUBSvgInterpreter(RMMat[4], 4, RMMat[0], 0, 2);
  return 0;
}
