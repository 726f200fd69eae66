// libFuzzer target of the vector plot assembler: the input is a .vpa file,
// read through the open dialog and run line by line into a small accumulator
// (store 8 holds a small signature); faults end in the command's trap as in
// the dispatcher. Every box is answered with OK.
// A circle or ellipse walks every ring that meets the image whole, so a few
// bytes (a radius of 1250 map millimetres on a small pixel) ask for up to the
// library's bound of 2^27 samples, two minutes under the sanitizers. The
// harness lowers that bound to kMostOvalSamples: a larger oval draws nothing,
// as one beyond the library's bound does in the program.
// An arc is 1000 pen lines of up to 1,000,000 steps each, walked whether or
// not they meet the image: one far end point (ARC 1e15,10 ...) makes a billion
// steps, a minute under the sanitizers, and draws nothing. The library has no
// bound to lower there, so the harness first runs the file's setting and image
// lines alone, sizes every arc under the state they leave, and passes over an
// input whose arcs together could walk more than kMostArcSteps.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "core/QRLLIB.h"
#include "fixlib/FIXLIB.h"
#include "fuzz/fuzz_headless.h"
#include "fuzz/fuzz_util.h"
#include "platform/fault.h"
#include "platform/text.h"
#include "plot/PLTLIB.h"
#include "plot/QPSUBVPA.h"

namespace {

// Samples of one oval a run may take: a fraction of a second under the
// sanitizers on a busy machine.
constexpr int64_t kMostOvalSamples = int64_t{1} << 18;
// Pen steps all arcs of one input may take, the same fraction of a second.
constexpr double kMostArcSteps = double{1 << 22};

// Store 0 as the target and store 8 as the signature, both cleared, and the
// plot library to be initialised again.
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
}

// A bound on the pen steps of ARC p r s a f1 f2 q z under the current plot
// state: the library stretches the ellipse to reach both ends, then walks
// 1000 lines, each at most a thousandth of that ellipse's turn long, five
// steps a pixel and at most 1,000,000 steps (two more for the rounding and the
// ends). Lines the library passes over beyond the image count too.
double arcSteps(const std::vector<std::string>& f) {
  QRLList<double> p(1, 2, 0.0), q(1, 2, 0.0);
  double r = 0, s = 0, a = 0, f1 = 0, f2 = 0, u = 0;
  try {
    QRLSplitPair(f[1], p);
    QRLSplitPair(f[7], q);
    r = QRLVal(f[2]);
    s = QRLVal(f[3]);
    a = QRLVal(f[4]);
    f1 = QRLVal(f[5]);
    f2 = QRLVal(f[6]);
    u = pltdetail::pixelUnit(RMHeader[0]);
  } catch (const platform::RuntimeFault&) {
    return 0;  // the arc faults before it walks
  }
  const double x1 = p(1), y1 = p(2), x2 = q(1), y2 = q(2);
  for (double v : {x1, y1, x2, y2, r, s, a, f1, f2})
    if (!std::isfinite(v)) return 0;
  if (x1 == x2 && y1 == y2) return 0;
  const double rx = r == 0 ? 0.001 : std::fabs(r), ry = s == 0 ? 0.001 : std::fabs(s);
  const double phi = a / 180 * pltdetail::kPi;
  double xp = (x1 - x2) / 2 * std::cos(phi) + (y1 - y2) / 2 * std::sin(phi);
  double yp = -((x1 - x2) / 2 * std::sin(phi)) + (y1 - y2) / 2 * std::cos(phi);
  if (xp == 0) xp = 0.01;
  if (yp == 0) yp = 0.01;
  const double lambda = std::max(1.0, std::sqrt(yp * yp / (ry * ry) + xp * xp / (rx * rx)));
  const double line = std::max(rx, ry) * lambda * pltdetail::kTurn / 1000;
  return 1000 * (std::min(1e6, line / u * 5) + 2);
}

// Runs the SET, INIT, IMAGENEW and IMAGESET lines of the file (read as the
// assembler reads it) and sums the steps of its arcs under the state those
// leave when each arc comes.
double arcStepsOfFile(const uint8_t* data, size_t size) {
  PLTInitIfNeeded();
  double steps = 0;
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  while (!rest.empty()) {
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
    } else if (key == "ARC" && f.size() > 8) {
      steps += arcSteps(f);
    }
  }
  return steps;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto& h = fuzz::headless();
  static const bool answered = (h.answerBox("", 1, -1), true);  // every box: OK
  (void)answered;
  PLTOvalMaxSamples = kMostOvalSamples;
  freshStores();
  if (!(arcStepsOfFile(data, size) <= kMostArcSteps)) return 0;
  freshStores();
  const std::string path = fuzz::writeInput(data, size, "input.vpa");
  h.answerOpen(path);
  FIXErrCode = 0;
  SUBVpaPlotFile(RMMat[4], 4, RMMat[0], 0);
  return 0;
}
