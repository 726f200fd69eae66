// libFuzzer target of the vector plot assembler: the input is a .vpa file,
// read through the open dialog and run line by line into a small accumulator
// (store 8 holds a small signature); faults end in the command's trap as in
// the dispatcher. Every box is answered with OK.
// A circle or ellipse walks every ring that meets the image whole, so a few
// bytes (a radius of 1250 map millimetres on a small pixel) ask for up to the
// library's bound of 2^27 samples, two minutes under the sanitizers. The
// harness lowers that bound to kMostOvalSamples: a larger oval draws nothing,
// as one beyond the library's bound does in the program.
// An arc is 1000 pen lines of up to 1,000,000 steps each, and a Bézier curve
// is sampled up to a hundred million times, whether or not they meet the
// image: one far point (ARC 1e15,10 ..., BEZIER 0,0 0,0 0,0 9e9,0 1) takes a
// minute or seconds under the sanitizers and draws nothing. The library has
// no bound to lower there, so the harness first runs the file's setting and
// image lines alone, sizes every arc and curve (those of PATH lines too) under
// the state they leave (fuzz_plot_bound.h), and passes over an input whose
// arcs or curves together would work beyond its budgets.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "core/QRLLIB.h"
#include "fixlib/FIXLIB.h"
#include "fuzz/fuzz_headless.h"
#include "fuzz/fuzz_plot_bound.h"
#include "fuzz/fuzz_util.h"
#include "platform/fault.h"
#include "platform/text.h"
#include "plot/PLTLIB.h"
#include "plot/QPSUBVPA.h"

namespace {

// Samples of one oval a run may take: a fraction of a second under the
// sanitizers on a busy machine.
constexpr int64_t kMostOvalSamples = int64_t{1} << 18;

// Store 0 as the target and store 8 as the signature, both cleared, the plot
// library to be initialised again, and PATH to start at the origin (so that a
// run does not depend on the runs before it).
void freshStores() {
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
  PLTCurrentPoint = PLTControlPoint = PLTSubpathStart = {0, 0};
}

// The plot point of field i of a line; nullopt when it faults, as the line
// then draws nothing.
std::optional<PLTPair> pointOf(const std::vector<std::string>& f, size_t i) {
  QRLList<double> p(1, 2, 0.0);
  try {
    QRLSplitPair(f[i], p);
  } catch (const platform::RuntimeFault&) {
    return std::nullopt;
  }
  return PLTPair{p(1), p(2)};
}

// Runs the SET, INIT, IMAGENEW and IMAGESET lines of the file (read as the
// assembler reads it) and sums the work of its arcs and curves, PATH lines
// walked from the current point on, under the state those leave when each
// comes. Stops once beyond a budget.
fuzz::PlotWork plotWorkOfFile(const uint8_t* data, size_t size) {
  PLTInitIfNeeded();
  fuzz::PlotWork w;
  PLTPair cur = PLTCurrentPoint, ctl = PLTControlPoint;
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  while (!rest.empty() && w.within()) {
    const size_t end = std::min(rest.find('\n'), rest.size());
    std::string raw(rest.substr(0, end));
    rest.remove_prefix(std::min(end + 1, rest.size()));
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    VPALine = platform::fromCp1252(raw);
    const std::vector<std::string> f = vpaFields(VPALine);
    if (f.empty()) continue;
    const std::string key = platform::toUpper(f[0]);
    if (key == "SET" || key == "INIT" || key == "IMAGENEW" || key == "IMAGESET") {
      uint8_t result = 0;
      SUBVpaExecute(RMMat[0], 0, result);
    } else if ((key == "BEZIER" && f.size() > 5) || (key == "QBEZIER" && f.size() > 4)) {
      const size_t k = key == "BEZIER" ? 4 : 3;
      std::array<PLTPair, 4> p{};
      bool read = true;
      for (size_t i = 0; i < k && read; ++i) {
        const std::optional<PLTPair> q = pointOf(f, i + 1);
        if (q) p[i] = *q;
        read = q.has_value();
      }
      if (read)
        w.curve += fuzz::curveWork(RMMat[0], RMHeader[0], p, static_cast<int>(k), fuzz::kMostCurveWork - w.curve);
    } else if (key == "ARC" && f.size() > 8) {
      const std::optional<PLTPair> p = pointOf(f, 1), q = pointOf(f, 7);
      try {
        if (p && q)
          w.arc += fuzz::arcSteps((*p)[0], (*p)[1], QRLVal(f[2]), QRLVal(f[3]), QRLVal(f[4]), QRLVal(f[5]),
                                  QRLVal(f[6]), (*q)[0], (*q)[1], pltdetail::pixelUnit(RMHeader[0]));
      } catch (const platform::RuntimeFault&) {
        // the arc faults before it walks
      }
    } else if (key == "PATH" && f.size() > 2) {
      std::string quoted = f[1], path;
      QRLUnquote(quoted, path);
      fuzz::pathWork(RMMat[0], RMHeader[0], path, cur, ctl, w);
    }
  }
  return w;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto& h = fuzz::headless();
  static const bool answered = (h.answerBox("", 1, -1), true);  // every box: OK
  (void)answered;
  PLTOvalMaxSamples = kMostOvalSamples;
  freshStores();
  if (!plotWorkOfFile(data, size).within()) return 0;
  freshStores();
  const std::string path = fuzz::writeInput(data, size, "input.vpa");
  h.answerOpen(path);
  FIXErrCode = 0;
  SUBVpaPlotFile(RMMat[4], 4, RMMat[0], 0);
  return 0;
}
