// PLTLIB: CIRCLE, ELLIPSE and RECT.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/QDGLOBAL.h"
#include "platform/events.h"
#include "plot/PLTLIB.h"

using namespace pltdetail;

namespace {
// The count of rings beyond which the run of rings outside the window is
// passed over instead of walked.
constexpr double kManyRings = 4194304;  // 2^22

std::string roundedText(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.0f", std::nearbyint(v));
  return buf;
}

// Circle and ellipse share everything but their texts and the axis ratio.
struct OvalTexts {
  const char* start;
  const char* ring;
  const char* abort;
  const char* filled;
  const char* outline;
};
constexpr OvalTexts kCircleTexts{"Vektorplot: Kreis malen ...", "Vektorplot: Kreis ... Radius = ",
                                 "Vektorplot: Kreisfüll-Abbruch durch Bedienereingriff.",
                                 "Vektorplot: Gefüllte Kreisfläche fertig.", "Vektorplot: Kreisumfang fertig."};
constexpr OvalTexts kEllipseTexts{"Vektorplot: Ellipse malen ...", "Vektorplot: Ellipse ... Radius = ",
                                  "Vektorplot: Ellipsenfüll-Abbruch durch Bedienereingriff.",
                                  "Vektorplot: Gefüllte Ellipsenfläche fertig.", "Vektorplot: Ellipsenumfang fertig."};

double pixelSize(const FIXHeader& hdr) {
  double s = 1;
  if (COORDMODE == 2) {
    double pw = 0, ph = 0;
    FIXCoordGetPixelParameters(hdr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &pw, &ph);
    s = std::min(pw, ph);
  } else if (COORDMODE != 0) {
    double px = 0, py = 0;
    FIXCoordGetPixelSize(hdr, px, py);
    s = std::min(px, py);
  }
  return s == 0 ? 0.0000001 : s;
}

}  // namespace

double pltdetail::ovalStep(double h, double s, bool filled) {
  double n = h * kPi / s;
  if (!filled) n = n * 5;
  if (n == 0) n = 0.000001;
  return (1 / n) * kPi;
}

double pltdetail::ovalUnit(const FIXHeader& hdr, double q) {
  double s = pixelSize(hdr);
  if (q > 1) s = s / q;
  return s;
}

namespace {
// Rule of the samples: mode 0 rounds (halves to even), the others stay fractional.
void sampleToImage(const FIXHeader& hdr, double x, double y, double& ix, double& iy) {
  if (COORDMODE == 0) {
    ix = std::nearbyint(x);
    iy = std::nearbyint(y);
  } else {
    toImage(hdr, x, y, ix, iy);
  }
}

// The oval (semi-axes h along x and q*h along y) around m; q = 1 for the circle.
void plotOval(ImageMatrix& pixels, int32_t store, const QRLList<double>& m, double h, double hOrig, double q,
              double s, const QRLList<float>& zs, const QRLList<float>& zf, const OvalTexts& texts) {
  const FIXHeader& hdr = storeHeader(store);
  const float* zsv = needValues(zs, pixels.nb());
  const float* zfv = needValues(zf, pixels.nb());
  const double W = static_cast<double>(headerX(hdr)), H = static_cast<double>(headerY(hdr));
  const bool display = PLTControlPointDisplay != 0;
  const std::array<float, 32> mark = PLTMarkValue();
  const double mx = m(1), my = m(2);
  status(texts.start);
  const double dt = ovalStep(hOrig, s, zf(1) != -9999.0f);
  auto inWindow = [&](double X, double Y) { return X > -15 && X < W + 16 && Y > -15 && Y < H + 16; };

  // The image ellipse of the outermost ring: centre and semi-axes in pixels
  // (the conversions are affine).
  double cx = 0, cy = 0, ex = 0, ey = 0, fx = 0, fy = 0;
  toImage(hdr, mx, my, cx, cy);
  toImage(hdr, mx + 1, my, ex, fy);
  toImage(hdr, mx, my + 1, fx, ey);
  const double kx = std::fabs(ex - cx), ky = std::fabs(ey - cy);

  // The walk grows with the radius: every ring is sampled with the outer
  // ring's step, and the rings lie half a pixel apart. Only rings whose box
  // meets the window and that do not enclose it can set pixels; beyond a
  // bound on their samples the oval draws nothing (a radius of 1e300 would
  // never end), and a run of rings far beyond the window is passed over.
  const double perTurn = std::fabs(kTurn / dt) + 1;
  const double mostSamples = static_cast<double>(PLTOvalMaxSamples);
  const bool filling = zf(1) != -9999.0f && !display;
  const double rs = -s / 2;
  int64_t firstRing = 0, lastRing = -1;
  bool jumped = false;
  if (filling && h >= 0 && rs < 0) {
    const double total = std::floor(h / -rs) + 1;
    const double qk = std::fabs(q) * ky;
    double hi = h, lo = 0;
    if (kx > 0 && qk > 0 && std::isfinite(cx) && std::isfinite(cy)) {
      const double ax = std::max(std::fabs(-16 - cx), std::fabs(W + 17 - cx));
      const double ay = std::max(std::fabs(-16 - cy), std::fabs(H + 17 - cy));
      hi = std::min(h, std::max((std::sqrt(2.0) * ax + 3) / kx, (std::sqrt(2.0) * ay + 3) / qk) - rs);
      if (cx < -17) lo = std::max(lo, (-17 - cx) / kx);
      if (cx > W + 18) lo = std::max(lo, (cx - W - 18) / kx);
      if (cy < -17) lo = std::max(lo, (-17 - cy) / qk);
      if (cy > H + 18) lo = std::max(lo, (cy - H - 18) / qk);
      lo = std::max(0.0, lo + rs);
    }
    const double k0 = std::max(0.0, std::floor((h - hi) / -rs));
    const double k1 = std::min(total - 1, std::ceil((h - lo) / -rs));
    if (!(perTurn * (std::max(0.0, k1 - k0 + 1) + 1) <= mostSamples)) return;
    if (total > kManyRings) {
      jumped = true;
      firstRing = static_cast<int64_t>(k0);
      lastRing = static_cast<int64_t>(k1);
    }
  } else if (!(perTurn <= mostSamples)) {
    return;
  }

  if (filling) {
    // Pixels set by the rings, one bit each over the outer ring's box within
    // the window, for the gap fill.
    const double Rx = std::fabs(h * kx), Ry = std::fabs(q * h * ky);
    const bool gaps = fillRingGaps && h > 0 && Rx > 0 && Ry > 0 && std::isfinite(Rx) && std::isfinite(Ry);
    int64_t gx0 = 0, gy0 = 0, gw = 0, gh = 0;
    std::vector<bool> hit;
    if (gaps) {
      const double bx0 = std::max(-14.0, std::floor(cx - Rx) - 1), bx1 = std::min(W + 15, std::ceil(cx + Rx) + 1);
      const double by0 = std::max(-14.0, std::floor(cy - Ry) - 1), by1 = std::min(H + 15, std::ceil(cy + Ry) + 1);
      if (bx0 <= bx1 && by0 <= by1) {
        gx0 = static_cast<int64_t>(bx0);
        gy0 = static_cast<int64_t>(by0);
        gw = static_cast<int64_t>(bx1) - gx0 + 1;
        gh = static_cast<int64_t>(by1) - gy0 + 1;
        hit.assign(static_cast<size_t>(gw * gh), false);
      }
    }
    // Rings are counted from the outer one: ring k lies at h - k * s / 2 (a run
    // of rings passed over starts the count there).
    bool ringsRan = false;
    int64_t ring = firstRing;
    for (double rho = jumped ? h + static_cast<double>(firstRing) * rs : h;
         jumped ? ring <= lastRing : (rs < 0 ? rho >= 0 : rho <= 0);
         ++ring, rho = jumped ? h + static_cast<double>(ring) * rs : rho + rs) {
      ringsRan = true;
      // A ring that lies wholly beyond the window, or wholly around it, sets
      // nothing there: its samples are skipped.
      const double rx = std::fabs(rho * kx), ry = std::fabs(q * rho * ky);
      bool skip = cx + rx < -17 || cx - rx > W + 18 || cy + ry < -17 || cy - ry > H + 18;
      if (!skip && rx > 3 && ry > 3) {
        bool around = true;
        for (double X : {-16.0, W + 17})
          for (double Y : {-16.0, H + 17}) {
            const double a = (X - cx) / (rx - 3), b = (Y - cy) / (ry - 3);
            if (!(a * a + b * b < 1)) around = false;
          }
        skip = around;
      }
      if (!skip) {
        for (double t = 0; dt > 0 ? t <= kTurn : t >= kTurn; t += dt) {
          double X = 0, Y = 0;
          sampleToImage(hdr, mx + rho * std::sin(t), my + q * rho * std::cos(t), X, Y);
          if (!inWindow(X, Y)) continue;
          PLTPixelRaw(pixels, X, Y, zfv);
          if (!hit.empty()) {
            const int64_t ix = static_cast<int64_t>(std::nearbyint(X)) - gx0;
            const int64_t iy = static_cast<int64_t>(std::nearbyint(Y)) - gy0;
            if (ix >= 0 && ix < gw && iy >= 0 && iy < gh) hit[static_cast<size_t>(iy * gw + ix)] = true;
          }
        }
      }
      status(texts.ring + roundedText(rho));
      platform::doEvents();
      if (FIXAbortSignal == -1) {
        status(texts.abort);
        FIXErrCode = 90;
        FIXAbortSignal = 0;
        return;
      }
    }
    // Pixels strictly inside the outermost ring that the rings missed (none
    // when no ring ran at all).
    if (ringsRan && !hit.empty()) {
      const double x0 = std::max<double>(static_cast<double>(gx0), std::ceil(cx - Rx));
      const double x1 = std::min<double>(static_cast<double>(gx0 + gw - 1), std::floor(cx + Rx));
      const double y0 = std::max<double>(static_cast<double>(gy0), std::ceil(cy - Ry));
      const double y1 = std::min<double>(static_cast<double>(gy0 + gh - 1), std::floor(cy + Ry));
      for (double Y = y0; Y <= y1; ++Y)
        for (double X = x0; X <= x1; ++X) {
          const double a = (X - cx) / Rx, b = (Y - cy) / Ry;
          if (!(a * a + b * b < 1)) continue;
          const size_t k = static_cast<size_t>((static_cast<int64_t>(Y) - gy0) * gw + (static_cast<int64_t>(X) - gx0));
          if (hit[k]) continue;
          hit[k] = true;
          PLTPixelRaw(pixels, X, Y, zfv);
        }
    }
  }
  status(texts.filled);
  if (zs(1) != -9999.0f) {
    for (double t = 0; dt > 0 ? t <= kTurn : t >= kTurn; t += dt) {
      double X = 0, Y = 0;
      sampleToImage(hdr, mx + h * std::sin(t), my + q * h * std::cos(t), X, Y);
      if (!inWindow(X, Y)) continue;
      if (display) PLTPixelRaw(pixels, X, Y, mark.data());
      else PLTPenDotRaw(pixels, X, Y, zsv, true);
    }
  }
  status(texts.outline);
  if (display) {
    double X = 0, Y = 0;
    sampleToImage(hdr, mx, my, X, Y);
    markSign(pixels, X, Y, 5);
  }
}
}  // namespace

void PLTPlotCircle(ImageMatrix& pixels, int32_t store, const QRLList<double>& m, double r, const QRLList<float>& zs,
                   const QRLList<float>& zf) {
  const FIXHeader& hdr = storeHeader(store);
  needPoint(m);
  needValues(zs, pixels.nb());
  needValues(zf, pixels.nb());
  FIXAbortSignal = 0;
  PLTInitIfNeeded();
  if (!std::isfinite(m(1)) || !std::isfinite(m(2)) || !std::isfinite(r)) return;
  plotOval(pixels, store, m, r, r, 1.0, ovalUnit(hdr, 1.0), zs, zf, kCircleTexts);
}

void PLTPlotEllipse(ImageMatrix& pixels, int32_t store, const QRLList<double>& m, double h1, double h2,
                    const QRLList<float>& zs, const QRLList<float>& zf) {
  const FIXHeader& hdr = storeHeader(store);
  needPoint(m);
  needValues(zs, pixels.nb());
  needValues(zf, pixels.nb());
  FIXAbortSignal = 0;
  const double h1n = h1 == 0 ? 0.000001 : h1;
  const double q = h2 / h1n;
  PLTInitIfNeeded();
  if (!std::isfinite(m(1)) || !std::isfinite(m(2)) || !std::isfinite(h1) || !std::isfinite(q)) return;
  const double s = ovalUnit(hdr, q);
  if (s == 0) return;
  plotOval(pixels, store, m, h1, h1, q, s, zs, zf, kEllipseTexts);
}

void PLTPlotRect(ImageMatrix& pixels, int32_t store, const QRLList<double>& p, const QRLList<double>& q,
                 const QRLList<float>& zs, const QRLList<float>& zf) {
  const FIXHeader& hdr = storeHeader(store);
  needPoint(p);
  needPoint(q);
  const float* zfv = needValues(zf, pixels.nb());
  needValues(zs, pixels.nb());
  PLTInitIfNeeded();
  double Ax = 0, Ay = 0, Ex = 0, Ey = 0;
  toImage(hdr, p(1), p(2), Ax, Ay);
  toImage(hdr, q(1), q(2), Ex, Ey);
  if (!std::isfinite(Ax) || !std::isfinite(Ay) || !std::isfinite(Ex) || !std::isfinite(Ey)) return;
  const double W = static_cast<double>(headerX(hdr)), H = static_cast<double>(headerY(hdr));
  // Beyond 2^50 a step of one no longer moves the loop variable.
  constexpr double kWalkable = 1125899906842624.0;
  const bool walkable =
      std::fabs(Ax) < kWalkable && std::fabs(Ay) < kWalkable && std::fabs(Ex) < kWalkable && std::fabs(Ey) < kWalkable;
  if (zf(1) != -9999.0f && walkable) {
    const double dx = Ex < Ax ? -1 : 1, dy = Ey < Ay ? -1 : 1;
    auto half = [](double v) { return std::fabs(v - std::nearbyint(v)) == 0.5; };
    // Jumps a loop variable over the steps that lie before the window (adding a
    // whole number towards zero is exact); false when no later step can enter it.
    auto enter = [](double& v, double d, double lo, double hi) {
      if (d > 0) {
        if (v >= hi) return false;
        if (v < lo - 4) v += std::floor(lo - 2 - v);
      } else {
        if (v <= lo) return false;
        if (v > hi + 4) v -= std::floor(v - hi - 2);
      }
      return true;
    };
    for (double x = Ax; dx > 0 ? x <= Ex : x >= Ex; x += dx) {
      if (!enter(x, dx, -15, W + 16)) break;
      if (!(dx > 0 ? x <= Ex : x >= Ex)) break;
      if (!(x > -15 && x < W + 16)) continue;
      for (double y = Ay; dy > 0 ? y <= Ey : y >= Ey; y += dy) {
        if (!enter(y, dy, -15, H + 16)) break;
        if (!(dy > 0 ? y <= Ey : y >= Ey)) break;
        if (!(x > -15 && x < W + 16 && y > -15 && y < H + 16)) continue;
        if (half(x)) x += 0.001;
        if (half(y)) y += 0.001;
        PLTPixelRaw(pixels, x, y, zfv);
      }
    }
  }
  if (zs(1) != -9999.0f) {
    auto P = [](double x, double y) {
      QRLList<double> v(1, 2);
      v(1) = x;
      v(2) = y;
      return v;
    };
    const int32_t mode = COORDMODE;
    COORDMODE = 0;
    PLTPlotLine(pixels, store, P(Ax, Ay), P(Ax, Ey), zs, false);
    PLTPlotLine(pixels, store, P(Ax, Ey), P(Ex, Ey), zs, false);
    PLTPlotLine(pixels, store, P(Ex, Ey), P(Ex, Ay), zs, false);
    PLTPlotLine(pixels, store, P(Ex, Ay), P(Ax, Ay), zs, false);
    COORDMODE = mode;
  }
  status("Vektorplot: Rechteck fertig.");
}
