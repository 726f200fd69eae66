// libFuzzer target of the vector plot assembler: the input is a .vpa file,
// read through the open dialog and run line by line into a small accumulator
// (store 8 holds a small signature); faults end in the command's trap as in
// the dispatcher. Every box is answered with OK.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "fixlib/FIXLIB.h"
#include "fuzz/fuzz_headless.h"
#include "fuzz/fuzz_util.h"
#include "plot/PLTLIB.h"
#include "plot/QPSUBVPA.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto& h = fuzz::headless();
  static const bool answered = (h.answerBox("", 1, -1), true);  // every box: OK
  (void)answered;
  GLBBandEmpty.fill(-9999);
  GLBBandZero.fill(0);
  for (int k : {0, 8}) {
    int32_t X = k == 0 ? 64 : 5, Y = X;
    uint8_t nb = 3;
    FIXHdrInit(RMHeader[k], X, Y, nb, 1, "FIXPOINT");
    FIXMatClear(RMHeader[k], RMMat[k], FixBandValues(GLBBandZero));
    RMOccupied[k] = -1;
  }
  PLTIsInit = 0;
  const std::string path = fuzz::writeInput(data, size, "input.vpa");
  h.answerOpen(path);
  FIXErrCode = 0;
  SUBVpaPlotFile(RMMat[4], 4, RMMat[0], 0);
  return 0;
}
