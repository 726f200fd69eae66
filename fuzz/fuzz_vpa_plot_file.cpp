// libFuzzer target of the vector plot assembler: the input is a .vpa file,
// read through the open dialog and run line by line into a small accumulator
// (store 8 holds a small signature); faults end in the command's trap as in
// the dispatcher. Every box is answered with OK.
// A circle or ellipse walks every ring that meets the image whole, so a few
// bytes (a radius of 1250 map millimetres on a small pixel) ask for up to the
// library's bound of 2^27 samples, two minutes under the sanitizers. The
// harness lowers that bound to kMostOvalSamples: a larger oval draws nothing,
// as one beyond the library's bound does in the program.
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

namespace {

// Samples of one oval a run may take: a fraction of a second under the
// sanitizers on a busy machine.
constexpr int64_t kMostOvalSamples = int64_t{1} << 18;

}  // namespace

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
  PLTOvalMaxSamples = kMostOvalSamples;
  const std::string path = fuzz::writeInput(data, size, "input.vpa");
  h.answerOpen(path);
  FIXErrCode = 0;
  SUBVpaPlotFile(RMMat[4], 4, RMMat[0], 0);
  return 0;
}
