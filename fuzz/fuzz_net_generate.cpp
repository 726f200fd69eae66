// libFuzzer target of the map grid: the input is a net parameter file, drawn
// into a small accumulator with the control-point library's solver for the
// tied modes. Every run is stopped after a bounded number of lines through
// the operator abort, so hostile index ranges cannot run for hours; run-time
// faults end in the program's trap as in the dispatcher.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/QDGLOBAL.h"
#include "fixlib/FIXLIB.h"
#include "fuzz/fuzz_headless.h"
#include "fuzz/fuzz_util.h"
#include "geometry/QPSUBGSV.h"
#include "platform/fault.h"
#include "plot/PLTLIB.h"
#include "plot/QPSUBNET.h"

namespace {

int64_t input = 0;

void arm(platform::headless::Headless& h, int64_t forInput) {
  h.onDoEvents(64, [&h, forInput] {
    if (forInput != input) return;
    FIXAbortSignal = -1;
    arm(h, forInput);
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto& h = fuzz::headless();
  static const bool ready = [&] {
    // The solver writes its matrix files into the current folder.
    if (chdir(fuzz::folder().c_str()) != 0) return false;
    int32_t X = 40, Y = 30;
    uint8_t nb = 2;
    FIXHdrInit(RMHeader[0], X, Y, nb, 1, "SINGLE");
    RMMat[0].redimImage(X, Y, nb);
    RMOccupied[0] = -1;
    SUBNetHelmertHook = &SUBGsvHelmert;
    h.answerBox("", 1, -1);  // every box: OK
    return true;
  }();
  (void)ready;
  std::string path = fuzz::writeInput(data, size, "input.net");
  PLTInit();
  COORDMODE = 1;
  FIXErrCode = 0;
  FIXAbortSignal = 0;
  // A stop every 64 events from this input's start on: a stop that a step
  // consumed (the solver clears the signal) is followed by the next one.
  // Stops armed for an earlier input do nothing.
  ++input;
  arm(h, input);
  try {
    SUBNetGenerate(path);
  } catch (const platform::RuntimeFault&) {
  }
  h.clearRecords();
  return 0;
}
