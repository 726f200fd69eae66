// libFuzzer target of the SVG path interpreter: the input is the path text,
// drawn with a three-pixel pen into a small store.
// A line, curve or arc with one far point walks up to the library's stop (a
// million pen steps of a line, a hundred million samples of a curve, a
// billion pen steps of an arc) and draws nothing: a few such in a line of
// text take seconds to minutes under the sanitizers. The harness first walks
// the text as PATH reads it, sizes every line, curve and arc
// (fuzz_plot_bound.h), and passes over a text whose walks together would work
// beyond its budgets (fuzz_plot_inputs.h).
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/QDGLOBAL.h"
#include "core/QRLLIB.h"
#include "fixlib/FIXLIB.h"
#include "fuzz/fuzz_headless.h"
#include "fuzz/fuzz_plot_inputs.h"
#include "plot/PLTLIB.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::headless();
  FIXErrCode = 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (!fuzz::svgPathRuns(text)) return 0;
  PLTPath(RMMat[0], 0, text, QRLList<float>(1, 2, 1.0f));
  return 0;
}
