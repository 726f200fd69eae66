// libFuzzer target of the vector plot assembler: the input is a .vpa file,
// read through the open dialog and run line by line into a small accumulator
// (store 8 holds a small signature); faults end in the command's trap as in
// the dispatcher. Every box is answered with OK.
// A circle or ellipse walks every ring that meets the image whole, so a few
// bytes (a radius of 1250 map millimetres on a small pixel) ask for up to the
// library's bound of 2^27 samples, two minutes under the sanitizers. The
// harness lowers that bound to kMostOvalSamples: a larger oval draws nothing,
// as one beyond the library's bound does in the program.
// A line walks up to a million pen steps and an arc is 1000 such lines, a
// Bézier curve is sampled up to a hundred million times, whether or not they
// meet the image, and a thick pen stamps its rim at every step and outline
// sample within it: one far point (LINE 0,0 9e9,0 1, ARC 1e15,10 ...,
// BEZIER 0,0 0,0 0,0 9e9,0 1) takes a tenth of a second to a minute under
// the sanitizers and draws nothing. The library has no bound to lower there,
// so the harness first runs the file's setting and image lines alone, sizes
// every line, polyline, rectangle, arc, curve and oval (those of PATH lines
// too) under the state they leave, with the library's own step rules
// (fuzz_plot_bound.h), and passes over an input whose walks together would
// work beyond its budgets.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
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

// The plot point of field i of a line (a fault ends the line, as it then
// draws nothing).
PLTPair pointOf(const std::vector<std::string>& f, size_t i) {
  QRLList<double> p(1, 2, 0.0);
  QRLSplitPair(f[i], p);
  return PLTPair{p(1), p(2)};
}

// Runs the SET, INIT, IMAGENEW and IMAGESET lines of the file (read as the
// assembler reads it) and sums the work of its curves, lines, arcs and ovals,
// PATH lines walked from the current point on, under the state those leave
// when each comes. Stops once beyond a budget.
fuzz::PlotWork plotWorkOfFile(const uint8_t* data, size_t size) {
  PLTInitIfNeeded();
  fuzz::PlotWork w;
  PLTPair cur = PLTCurrentPoint, ctl = PLTControlPoint, start = PLTSubpathStart;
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
    const ImageMatrix& px = RMMat[0];
    const FIXHeader& hdr = RMHeader[0];
    try {
      if (key == "SET" || key == "INIT" || key == "IMAGENEW" || key == "IMAGESET") {
        uint8_t result = 0;
        SUBVpaExecute(RMMat[0], 0, result);
      } else if ((key == "BEZIER" && f.size() > 5) || (key == "QBEZIER" && f.size() > 4)) {
        const size_t k = key == "BEZIER" ? 4 : 3;
        std::array<PLTPair, 4> p{};
        for (size_t i = 0; i < k; ++i) p[i] = pointOf(f, i + 1);
        w.curve += fuzz::curveWork(px, hdr, p, static_cast<int>(k), fuzz::kMostCurveWork - w.curve);
      } else if (key == "ARC" && f.size() > 8) {
        const PLTPair p = pointOf(f, 1), q = pointOf(f, 7);
        w.pen += fuzz::arcWork(px, hdr, p[0], p[1], QRLVal(f[2]), QRLVal(f[3]), QRLVal(f[4]), QRLVal(f[5]),
                               QRLVal(f[6]), q[0], q[1]);
      } else if (key == "LINE" && f.size() > 3) {
        const PLTPair p = pointOf(f, 1), q = pointOf(f, 2);
        w.pen += fuzz::lineWork(px, hdr, p[0], p[1], q[0], q[1]);
      } else if (key == "RECT" && f.size() > 3) {
        const PLTPair p = pointOf(f, 1), q = pointOf(f, 2);
        double ax = 0, ay = 0, ex = 0, ey = 0;
        pltdetail::toImage(hdr, p[0], p[1], ax, ay);
        pltdetail::toImage(hdr, q[0], q[1], ex, ey);
        // The outline's four sides; a fill walks only the pixels within the window.
        w.pen += fuzz::lineWork(px, hdr, ax, ay, ax, ey) + fuzz::lineWork(px, hdr, ax, ey, ex, ey) +
                 fuzz::lineWork(px, hdr, ex, ey, ex, ay) + fuzz::lineWork(px, hdr, ex, ay, ax, ay);
      } else if (key == "CIRCLE" && f.size() > 3) {
        w.pen += fuzz::ovalWork(px, hdr, QRLVal(f[2]), 1, true, f.size() > 4);
      } else if (key == "ELLIPSE" && f.size() > 4) {
        const double h1 = QRLVal(f[2]), h2 = QRLVal(f[3]);
        w.pen += fuzz::ovalWork(px, hdr, h1, h2 / (h1 == 0 ? 0.000001 : h1), true, f.size() > 5);
      } else if ((key == "POLYLINE" || key == "POLYGON") && f.size() > 2) {
        QRLList<double> list;
        QRLSplitDoubles(f[1], list);
        w.pen += fuzz::polylineWork(px, hdr, list, key == "POLYGON");
      } else if (key == "PATH" && f.size() > 2) {
        std::string quoted = f[1], path;
        QRLUnquote(quoted, path);
        fuzz::pathWork(px, hdr, path, cur, ctl, start, w);
      }
    } catch (const platform::RuntimeFault&) {
      // the line faults before it walks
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
