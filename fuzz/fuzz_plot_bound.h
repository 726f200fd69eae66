// Bounds the work a fuzz input may ask of the plot library's curves and arcs.
// A Bézier curve is sampled every 0.1 to 0.4 pixels of its length, up to the
// library's stop of PLTBezierMaxSamples: one far control point (BEZIER 0,0
// 0,0 0,0 9e9,0 1) asks for all hundred million samples, two seconds under
// the sanitizers, and draws nothing. An arc is 1000 pen lines of up to
// 1,000,000 steps each, walked whether or not they meet the image: one far
// end point makes a billion steps, a minute under the sanitizers. Neither
// bound can be lowered from outside, and PATH data draws both. So a harness
// sizes every curve and arc of its input under the state that each meets,
// before the run, and passes over an input whose curves or arcs together
// would work more than the budgets below; every other input runs whole.
#pragma once
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fixlib/FIXLIB.h"
#include "plot/PLTLIB.h"

namespace fuzz {

// Work of the Bézier curves of one input, in samples: each sample or retried
// step of the library's walk counts one, each pixel of the pen tip it stamps
// three and one more for each band it writes (under the sanitizers a tip
// pixel costs that much more than a step). A fraction of a second on a busy
// machine.
inline constexpr double kMostCurveWork = double{1 << 22};
inline constexpr double kTipPixelWork = 3;
// Pen steps all arcs of one input may take.
inline constexpr double kMostArcSteps = double{1 << 22};

struct PlotWork {
  double curve = 0;
  double arc = 0;
  bool within() const { return curve <= kMostCurveWork && arc <= kMostArcSteps; }
};

// The work of the Bézier curve through the plot points p[0..k-1] (k = 3 or
// 4) drawn into `pixels` (header hdr): the library's own walk along it, and
// for each sample in the window the pen pixels it stamps. Stops counting
// beyond `limit`.
inline double curveWork(const ImageMatrix& pixels, const FIXHeader& hdr, const std::array<PLTPair, 4>& p, int k,
                        double limit) {
  PLTInitIfNeeded();
  if (PENSIZE == 0) return 0;
  std::array<double, 8> P{};
  for (int i = 0; i < k; ++i) {
    pltdetail::toImage(hdr, p[static_cast<size_t>(i)][0], p[static_cast<size_t>(i)][1], P[2 * i], P[2 * i + 1]);
    if (!std::isfinite(P[2 * i]) || !std::isfinite(P[2 * i + 1])) return 0;
  }
  const bool display = PLTControlPointDisplay != 0;
  if (!display && PLTPenRegen == -1) PLTPenGenerate();  // as the first pen dot does
  const double pixel = kTipPixelWork + static_cast<double>(pixels.nb());
  const double rim = display ? pixel : static_cast<double>(PLTPenRim.size()) * pixel;
  const double disc = display ? 0 : static_cast<double>(PLTPenDisc.size()) * pixel;
  const double W = static_cast<double>(pltdetail::headerX(hdr)), H = static_cast<double>(pltdetail::headerY(hdr));
  double work = 0;
  pltdetail::bezierWalk(
      P, k, W, H,
      [&] {
        if (work > limit) return false;
        work += 1;
        return true;
      },
      [&](double, double bx, double by, double qx, double qy) { work += rim + (bx != qx && by != qy ? disc : 0); });
  return work;
}

// A bound on the pen steps of the arc from (x1, y1) to (x2, y2) with the
// semi-axes r, s, the rotation a and the flags f1, f2, for a pixel of u plot
// units: the library stretches the ellipse to reach both ends, then walks
// 1000 lines, each at most a thousandth of that ellipse's turn long, five
// steps a pixel and at most 1,000,000 steps (two more for the rounding and the
// ends). Lines the library passes over beyond the image count too.
inline double arcSteps(double x1, double y1, double r, double s, double a, double f1, double f2, double x2, double y2,
                       double u) {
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

// Walks the path data as PATH reads it into `pixels` (header hdr) without
// closing to the subpath's start: the same tokens and numbers, from the
// current point cur and control point ctl, which it leaves where PATH would.
// Adds the work of its curves and arcs to w, and stops once w is beyond a
// budget.
inline void pathWork(const ImageMatrix& pixels, const FIXHeader& hdr, const std::string& path, PLTPair& cur,
                     PLTPair& ctl, PlotWork& w) {
  PLTInitIfNeeded();
  if (PENSIZE == 0) return;
  const std::vector<std::string> tokens = PLTPathTokens(path);
  const int32_t n = static_cast<int32_t>(tokens.size());
  const double u = pltdetail::pixelUnit(hdr);
  std::vector<double> a;
  for (int32_t i = 1; i <= n && w.within(); ++i) {
    const std::string& tok = tokens[static_cast<size_t>(i - 1)];
    static const std::string kLetters = "MmLlHhVvCcSsQqTtAaZz";
    if (tok.size() != 1 || kLetters.find(tok[0]) == std::string::npos) continue;
    const char c = tok[0];
    const char up = static_cast<char>(c & ~0x20);
    const bool rel = c != up;
    if (up == 'Z') continue;  // a line back to the start; the points stay
    const size_t per = static_cast<size_t>(PLTPathGroupSize(up));
    PLTPathArgs(tokens, i, a);
    if (a[0] == -1) break;
    const size_t groups = (a.size() - 1) / per;
    for (size_t g = 0; g < groups && w.within(); ++g) {
      const double* v = a.data() + 1 + g * per;
      const PLTPair start = cur;
      const PLTPathGroup p = PLTPathPoints(up, rel, v, start, ctl);
      if (up == 'C' || up == 'S') {
        w.curve += curveWork(pixels, hdr, {start, p.c1, p.c2, p.end}, 4, kMostCurveWork - w.curve);
      } else if (up == 'Q' || up == 'T') {
        w.curve += curveWork(pixels, hdr, {start, p.c1, p.end, {}}, 3, kMostCurveWork - w.curve);
      } else if (up == 'A') {
        w.arc += arcSteps(start[0], start[1], v[0], v[1], v[2], v[3], v[4], p.end[0], p.end[1], u);
      }
      cur = p.end;
      ctl = p.ctl;
    }
  }
}

}  // namespace fuzz
