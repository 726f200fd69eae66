// libFuzzer target of the vector plot assembler: the input is a .vpa file,
// read through the open dialog and run line by line into a small accumulator
// (store 8 holds a small signature); faults end in the command's trap as in
// the dispatcher. Every box is answered with OK.
// A circle or ellipse walks every ring that meets the image whole, so a few
// bytes (a radius of 1250 map millimetres on a small pixel) ask for up to the
// library's bound of 2^27 samples, two minutes under the sanitizers. The
// harness lowers that bound to kMostOvalSamples (fuzz_plot_inputs.h): a larger
// oval draws nothing, as one beyond the library's bound does in the program.
// A line walks up to a million pen steps and an arc is 1000 such lines, a
// Bézier curve is sampled up to a hundred million times, whether or not they
// meet the image, and a thick pen stamps its rim at every step and outline
// sample within it, after building its tip anew at the first dot after each
// change of the pen: one far point (LINE 0,0 9e9,0 1, ARC 1e15,10 ...,
// BEZIER 0,0 0,0 0,0 9e9,0 1) takes a tenth of a second to a minute under
// the sanitizers and draws nothing, and 128 tiny lines, the pen changed
// before each, take seconds. The library has no bound to lower there, so the
// harness first runs the file's setting and image lines alone, sizes every
// line, polyline, rectangle, arc, curve, oval and point (those of PATH lines
// too) and each build of the tip under the state they leave, with the
// library's own step rules (fuzz_plot_bound.h), and passes over an input
// whose walks together would work beyond its budgets (fuzz_plot_inputs.h).
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/QDGLOBAL.h"
#include "fixlib/FIXLIB.h"
#include "fuzz/fuzz_headless.h"
#include "fuzz/fuzz_plot_inputs.h"
#include "fuzz/fuzz_util.h"
#include "plot/QPSUBVPA.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto& h = fuzz::headless();
  static const bool answered = (h.answerBox("", 1, -1), true);  // every box: OK
  (void)answered;
  if (!fuzz::vpaFileRuns(data, size)) return 0;
  const std::string path = fuzz::writeInput(data, size, "input.vpa");
  h.answerOpen(path);
  FIXErrCode = 0;
  SUBVpaPlotFile(RMMat[4], 4, RMMat[0], 0);
  return 0;
}
