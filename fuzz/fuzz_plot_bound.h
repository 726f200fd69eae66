// Bounds the work a fuzz input may ask of the plot library's walks. A Bézier
// curve is sampled every 0.1 to 0.4 pixels of its length, up to the library's
// stop of PLTBezierMaxSamples: one far control point (BEZIER 0,0 0,0 0,0
// 9e9,0 1) asks for all hundred million samples, two seconds under the
// sanitizers, and draws nothing. A line walks five pen steps a pixel, up to a
// million, whether or not they meet the image, and an arc is 1000 such lines:
// one far end point makes a million steps (a billion for an arc), a tenth of a
// second (a minute) under the sanitizers. A thick pen stamps its rim at every
// step and sample within the image, a circle's outline and a line alike,
// and builds that tip anew at its first dot after each change of PENSIZE: a
// file that changes the pen between tiny lines or points builds it again and
// again (128 builds of the largest pen take under a tenth of a second in the
// optimised program, seconds under the sanitizers). None of these bounds can
// be lowered from outside, and PATH data draws them all. So a harness sizes
// every curve, line, arc, oval and point of its input, and each build of the
// tip, under the state that each meets, with the library's own step rules,
// before the run, and passes over an input whose walks together would work
// more than the budgets below; every other input runs whole.
#pragma once
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/QDINIQRL.h"
#include "core/QRLLIB.h"
#include "fixlib/FIXLIB.h"
#include "fixlib/ImageMatrix.h"
#include "plot/PLTLIB.h"

namespace fuzz {

// Work of the Bézier curves of one input, in samples: each sample or retried
// step of the library's walk counts one, each pixel of the pen tip it stamps
// three and one more for each band it writes (under the sanitizers a tip
// pixel costs that much more than a step). A fraction of a second on a busy
// machine.
inline constexpr double kMostCurveWork = double{1 << 22};
inline constexpr double kTipPixelWork = 3;
// Work of the lines, arcs and ovals of one input, counted the same way: each
// pen step or oval sample one, each tip pixel it stamps as above.
inline constexpr double kMostPenWork = double{1 << 22};
// A ring of a filled oval that the library walks shows its radius on the
// status line: some steps' work, even when the ring lies beyond the window.
inline constexpr double kRingWork = 16;
// Beyond this many rings the library passes over the run of rings beyond the
// window instead of walking them.
inline constexpr double kManyRings = 4194304;

struct PlotWork {
  double curve = 0;
  double pen = 0;
  bool within() const { return curve <= kMostCurveWork && pen <= kMostPenWork; }
};

// The work of one tip pixel written into `pixels`.
inline double pixelWork(const ImageMatrix& pixels) { return kTipPixelWork + static_cast<double>(pixels.nb()); }

// The work of building the pen tip, where the library builds it before its
// next dot (after a change of PENSIZE; no dot is stamped while the control
// points are shown): it clears two scratch stores of twice the pen's size
// (margins too) and reads back their pixels within that size, each pixel
// one, and draws into them the disc's filled circle (its rings half a pixel
// apart and the pixels they miss) and the rim's two outlines, each sample a
// tip pixel of one band. Leaves the tip built, as that dot does, so that it
// counts once.
inline double tipBuildWork() {
  if (PENSIZE == 0 || PLTControlPointDisplay != 0 || PLTPenRegen != -1) return 0;
  // The tips built before, by all that a build reads (the build cuts the pen
  // to 400): sizing an input takes one of them instead of building it again,
  // which would take as long as the build it counts.
  struct Built {
    int32_t size;
    float zero, empty;
    int64_t most;
    bool gaps;
    std::vector<PLTOffset> disc, rim;
  };
  static std::vector<Built> built;
  const Built key{std::min(PENSIZE, int32_t{400}), GLBBandZero[0], GLBBandEmpty[0], PLTOvalMaxSamples,
                  pltdetail::fillRingGaps, {}, {}};
  const auto same = [&](const Built& b) {
    return b.size == key.size && b.zero == key.zero && b.empty == key.empty && b.most == key.most && b.gaps == key.gaps;
  };
  const auto it = std::find_if(built.begin(), built.end(), same);
  if (it != built.end()) {
    PENSIZE = it->size;
    PLTPenDisc = it->disc;
    PLTPenRim = it->rim;
    PLTPenRegen = 0;
  } else {
    PLTPenGenerate();
    built.push_back(key);
    built.back().disc = PLTPenDisc;
    built.back().rim = PLTPenRim;
  }
  const double d = static_cast<double>(PENSIZE), side = 2 * d + 32;
  double work = 2 * side * side + 2 * (2 * d) * (2 * d);
  if (d > 2) {
    const double r = d / 2, pixel = kTipPixelWork + 1;
    const double filled = std::fabs(pltdetail::kTurn / pltdetail::ovalStep(r, 1, true)) + 1;
    const double outline = std::fabs(pltdetail::kTurn / pltdetail::ovalStep(r, 1, false)) + 1;
    work += ((d + 1) * filled + 2 * outline) * pixel + (d + 3) * (d + 3);
  }
  return work;
}

// The work of the pen tip at one step: its rim as the library stamps it
// (the whole disc costs no more than a rim a step once), or one mark pixel
// while the control points are shown. The build of a new tip counts apart
// (tipBuildWork, before this).
inline double rimWork(const ImageMatrix& pixels) {
  if (PLTControlPointDisplay != 0) return pixelWork(pixels);
  if (PLTPenRegen == -1) PLTPenGenerate();  // as the first pen dot does
  return static_cast<double>(PLTPenRim.size()) * pixelWork(pixels);
}

// The work of the Bézier curve through the plot points p[0..k-1] (k = 3 or
// 4) drawn into `pixels` (header hdr): the library's own walk along it, and
// for each sample in the window the pen pixels it stamps. A curve whose walk
// takes more than `limit` steps by the library's own estimate is not walked;
// otherwise the count stops beyond `limit`.
inline double curveWork(const ImageMatrix& pixels, const FIXHeader& hdr, const std::array<PLTPair, 4>& p, int k,
                        double limit) {
  PLTInitIfNeeded();
  if (PENSIZE == 0) return 0;
  std::array<double, 8> P{};
  for (int i = 0; i < k; ++i) {
    pltdetail::toImage(hdr, p[static_cast<size_t>(i)][0], p[static_cast<size_t>(i)][1], P[2 * i], P[2 * i + 1]);
    if (!std::isfinite(P[2 * i]) || !std::isfinite(P[2 * i + 1])) return 0;
  }
  const double least = pltdetail::bezierLeastSteps(P, k);
  if (least > limit) return least;
  const bool display = PLTControlPointDisplay != 0;
  const double pixel = pixelWork(pixels);
  const double build = tipBuildWork();
  const double rim = rimWork(pixels);
  const double disc = display ? 0 : static_cast<double>(PLTPenDisc.size()) * pixel;
  const double W = static_cast<double>(pltdetail::headerX(hdr)), H = static_cast<double>(pltdetail::headerY(hdr));
  double work = build;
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

// The share of the straight walk from image point (fx, fy) to (ex, ey) that
// lies within the window the library draws in (15 pixels around the W x H
// image), with a pixel to spare; 1 when it cannot tell.
inline double shareWithin(double fx, double fy, double ex, double ey, double W, double H) {
  for (double v : {fx, fy, ex, ey})
    if (!std::isfinite(v)) return 1;
  double lo = 0, hi = 1;
  auto clip = [&](double a, double b, double wlo, double whi) {
    const double d = b - a;
    if (d == 0) {
      if (!(a > wlo && a < whi)) hi = -1;
      return;
    }
    double t0 = (wlo - a) / d, t1 = (whi - a) / d;
    if (t0 > t1) std::swap(t0, t1);
    lo = std::max(lo, t0);
    hi = std::min(hi, t1);
  };
  clip(fx, ex, -16, W + 17);
  clip(fy, ey, -16, H + 17);
  return hi < lo ? 0 : hi - lo;
}

// The work of LINE from plot point (p1, p2) to (q1, q2) into `pixels`
// (header hdr): the library's own walk of it, and the tip it stamps at each
// step within the window (the conversion to the image is affine, so the steps
// within lie in one run). marks: the line sets its end marks while control
// points are shown (walking to its end even when it lies beyond the window).
inline double lineWork(const ImageMatrix& pixels, const FIXHeader& hdr, double p1, double p2, double q1, double q2,
                       bool marks = true) {
  PLTInitIfNeeded();
  if (PENSIZE == 0) return 0;
  for (double v : {p1, p2, q1, q2})
    if (!std::isfinite(v)) return 0;
  const pltdetail::LineWalk w = pltdetail::lineWalk(hdr, p1, p2, q1, q2);
  if (!w.drawn) return 0;
  const double n = static_cast<double>(w.n);
  if (w.beyond) return PLTControlPointDisplay != 0 && marks ? n : 0;
  double fx = 0, fy = 0, ex = 0, ey = 0;
  pltdetail::lineToImage(hdr, w.ax, w.ay, fx, fy);
  pltdetail::lineToImage(hdr, w.ax + w.sx * n, w.ay + w.sy * n, ex, ey);
  const double W = static_cast<double>(pltdetail::headerX(hdr)), H = static_cast<double>(pltdetail::headerY(hdr));
  const double within = std::min(n + 1, std::floor(shareWithin(fx, fy, ex, ey, W, H) * n) + 2);
  // Each step within stamps the rim, and the corner pixel of a diagonal step.
  const double build = tipBuildWork();
  return n + 1 + build + within * (rimWork(pixels) + pixelWork(pixels));
}

// The work of POINT at plot point (p1, p2) into `pixels` (header hdr): the
// whole disc of the tip where the point lies within the window, or one mark
// while the control points are shown.
inline double pointWork(const ImageMatrix& pixels, const FIXHeader& hdr, double p1, double p2) {
  PLTInitIfNeeded();
  if (PENSIZE == 0 || !std::isfinite(p1) || !std::isfinite(p2)) return 0;
  if (PLTControlPointDisplay != 0) return pixelWork(pixels);
  double x = 0, y = 0;
  PLTPlotToImage(hdr, p1, p2, true, PLTMapRoute::ViaGeo, x, y);
  const double W = static_cast<double>(pltdetail::headerX(hdr)), H = static_cast<double>(pltdetail::headerY(hdr));
  if (!(x >= -15 && x < W + 16 && y >= -15 && y < H + 16)) return 0;
  const double build = tipBuildWork();
  return build + static_cast<double>(PLTPenDisc.size()) * pixelWork(pixels);
}

// The work of POLYLINE (closed: POLYGON) through the plot points of `list`
// into `pixels` (header hdr), as the library walks it: each segment a line
// between image points in mode 0.
inline double polylineWork(const ImageMatrix& pixels, const FIXHeader& hdr, const QRLList<double>& list,
                           bool closed) {
  const int32_t m = list.ubound() < 2 ? 0 : list.ubound() / 2;
  const int32_t mode = COORDMODE;
  double work = 0, fx = 0, fy = 0, px = 0, py = 0;
  for (int32_t c = 1; c <= m; ++c) {
    double x = 0, y = 0;
    pltdetail::toImage(hdr, list(2 * c - 1), list(2 * c), x, y);
    COORDMODE = 0;
    if (c == 1) fx = x, fy = y;
    else work += lineWork(pixels, hdr, px, py, x, y);
    COORDMODE = mode;
    px = x;
    py = y;
  }
  COORDMODE = 0;
  if (closed && m >= 1) work += lineWork(pixels, hdr, px, py, fx, fy);
  COORDMODE = mode;
  return work;
}

// The work of the arc from (x1, y1) to (x2, y2) with the semi-axes r, s, the
// rotation a and the flags f1, f2 into `pixels` (header hdr): the library
// stretches the ellipse to reach both ends, then walks 1000 lines, each at
// most a thousandth of that ellipse's turn long, five steps a pixel and at
// most 1,000,000 steps (two more for the rounding and the ends); lines the
// library passes over beyond the image count too. An ellipse meets each side
// of the window at most twice, so at most four runs of steps lie within it,
// each no longer than the window's rim.
inline double arcWork(const ImageMatrix& pixels, const FIXHeader& hdr, double x1, double y1, double r, double s,
                      double a, double f1, double f2, double x2, double y2) {
  PLTInitIfNeeded();
  if (PENSIZE == 0) return 0;
  for (double v : {x1, y1, x2, y2, r, s, a, f1, f2})
    if (!std::isfinite(v)) return 0;
  if (x1 == x2 && y1 == y2) return 0;
  const double u = pltdetail::pixelUnit(hdr);
  const double rx = r == 0 ? 0.001 : std::fabs(r), ry = s == 0 ? 0.001 : std::fabs(s);
  const double phi = a / 180 * pltdetail::kPi;
  double xp = (x1 - x2) / 2 * std::cos(phi) + (y1 - y2) / 2 * std::sin(phi);
  double yp = -((x1 - x2) / 2 * std::sin(phi)) + (y1 - y2) / 2 * std::cos(phi);
  if (xp == 0) xp = 0.01;
  if (yp == 0) yp = 0.01;
  const double lambda = std::max(1.0, std::sqrt(yp * yp / (ry * ry) + xp * xp / (rx * rx)));
  const double line = std::max(rx, ry) * lambda * pltdetail::kTurn / 1000;
  const double steps = 1000 * (std::min(1e6, line / u * 5) + 2);
  const double W = static_cast<double>(pltdetail::headerX(hdr)), H = static_cast<double>(pltdetail::headerY(hdr));
  const double within = std::min(steps, 4 * 5 * 2 * (W + H + 66) + 2000);
  const double build = tipBuildWork();
  return steps + build + within * (rimWork(pixels) + pixelWork(pixels));
}

// The work of a circle (q = 1) or ellipse (axis ratio q) whose first
// semi-axis is h plot units long, into `pixels` (header hdr): the samples of
// its outline with the rim at each within the window (outline), and the
// samples and rings of its fill (filled), by the library's own step, up to
// its bound on the samples of one oval.
inline double ovalWork(const ImageMatrix& pixels, const FIXHeader& hdr, double h, double q, bool outline,
                       bool filled) {
  PLTInitIfNeeded();
  if (!std::isfinite(h) || !std::isfinite(q)) return 0;
  const double s = pltdetail::ovalUnit(hdr, q);
  if (s == 0) return 0;
  const double perTurn = std::fabs(pltdetail::kTurn / pltdetail::ovalStep(h, s, filled)) + 1;
  const double most = static_cast<double>(PLTOvalMaxSamples);
  // One turn beyond the bound: the oval draws nothing.
  if (!(perTurn <= most)) return 0;
  double work = 0;
  if (filled && PLTControlPointDisplay == 0) {
    const double rings = std::fabs(h) / (s / 2) + 1;
    work += std::min(most, perTurn * rings) * (1 + pixelWork(pixels)) + std::min(rings, kManyRings) * kRingWork;
  }
  if (outline) {
    // The outline takes at most five samples a pixel of its length, and a
    // convex line has no more of its length within the window than the
    // window's rim: only those samples stamp the tip.
    const double W = static_cast<double>(pltdetail::headerX(hdr)), H = static_cast<double>(pltdetail::headerY(hdr));
    const double within = std::min(perTurn, 5 * 2 * (W + H + 66) + 8);
    const double build = tipBuildWork();
    work += perTurn + build + within * rimWork(pixels);
  }
  return work;
}

// Walks the path data as PATH reads it into `pixels` (header hdr): the same
// tokens and numbers, from the current point cur, the control point ctl and
// the subpath's start, which it leaves where PATH would (closeToStart: Z goes
// back to the subpath's start, as for the SVG interpreter). Adds the work of
// its curves, lines and arcs to w, and stops once w is beyond a budget.
inline void pathWork(const ImageMatrix& pixels, const FIXHeader& hdr, const std::string& path, PLTPair& cur,
                     PLTPair& ctl, PLTPair& start, PlotWork& w, bool closeToStart = false) {
  PLTInitIfNeeded();
  if (PENSIZE == 0) return;
  const std::vector<std::string> tokens = PLTPathTokens(path);
  const int32_t n = static_cast<int32_t>(tokens.size());
  std::vector<double> a;
  bool started = false;
  for (int32_t i = 1; i <= n && w.within(); ++i) {
    const std::string& tok = tokens[static_cast<size_t>(i - 1)];
    static const std::string kLetters = "MmLlHhVvCcSsQqTtAaZz";
    if (tok.size() != 1 || kLetters.find(tok[0]) == std::string::npos) continue;
    const char c = tok[0];
    const char up = static_cast<char>(c & ~0x20);
    const bool rel = c != up;
    if (up == 'Z') {
      if (started) {
        w.pen += lineWork(pixels, hdr, cur[0], cur[1], start[0], start[1]);
        if (closeToStart) cur = ctl = start;
      }
      continue;
    }
    const size_t per = static_cast<size_t>(PLTPathGroupSize(up));
    PLTPathArgs(tokens, i, a);
    if (a[0] == -1) break;
    const size_t groups = (a.size() - 1) / per;
    for (size_t g = 0; g < groups && w.within(); ++g) {
      const double* v = a.data() + 1 + g * per;
      const PLTPair from = cur;
      const PLTPathGroup p = PLTPathPoints(up, rel, v, from, ctl);
      if (up == 'M') {
        start = p.end;
      } else if (up == 'L' || up == 'H' || up == 'V') {
        w.pen += lineWork(pixels, hdr, from[0], from[1], p.end[0], p.end[1]);
      } else if (up == 'C' || up == 'S') {
        w.curve += curveWork(pixels, hdr, {from, p.c1, p.c2, p.end}, 4, kMostCurveWork - w.curve);
      } else if (up == 'Q' || up == 'T') {
        w.curve += curveWork(pixels, hdr, {from, p.c1, p.end, {}}, 3, kMostCurveWork - w.curve);
      } else {  // A
        w.pen += arcWork(pixels, hdr, from[0], from[1], v[0], v[1], v[2], v[3], v[4], p.end[0], p.end[1]);
      }
      cur = p.end;
      ctl = p.ctl;
      started = true;
    }
  }
}

}  // namespace fuzz
