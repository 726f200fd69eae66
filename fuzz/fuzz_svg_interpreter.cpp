// libFuzzer target of the SVG interpreter: the input is a symbol file, read
// through the open dialog and drawn with skeleton and parser protocol into the
// accumulator; faults end in the command's trap as in the dispatcher.
// A line, curve or arc with one far point walks up to the library's stop (a
// million pen steps of a line, a hundred million samples of a curve, a
// billion pen steps of an arc), and a thick pen stamps its rim at every step
// and outline sample within the image, after building its tip anew at the
// first dot after each change of the stroke width: one far quadratic curve in
// a path takes half a minute under the sanitizers and draws nothing, and 128
// tiny lines with the width changed before each take seconds. So the harness
// first reads the file as the interpreter does (its own tokenizer, the image
// the svg element makes, the style levels), sizes every line, rectangle,
// circle, ellipse, polyline, polygon and path for both passes that draw it
// (plain and with the control points shown), with the library's own step
// rules and each build of the tip (fuzz_plot_bound.h), and passes over an
// input whose walks together would work beyond its budgets
// (fuzz_plot_inputs.h).
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/QDGLOBAL.h"
#include "fixlib/FIXLIB.h"
#include "fuzz/fuzz_headless.h"
#include "fuzz/fuzz_plot_inputs.h"
#include "fuzz/fuzz_util.h"
#include "plot/QPSUBSVG.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto& h = fuzz::headless();
  if (!fuzz::svgFileRuns(data, size)) return 0;
  const std::string path = fuzz::writeInput(data, size, "input.svg");
  h.answerOpen(path);
  FIXErrCode = 0;
  SUBSvgInterpreter(RMMat[4], 4, RMMat[0], 0, 2);
  return 0;
}
