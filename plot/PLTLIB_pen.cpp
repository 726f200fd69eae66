// PLTLIB: the pen tip, POINT, LINE, POLYLINE, POLYGON and the one-pixel line.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "core/QPDIPBAS_stores.h"
#include "plot/PLTLIB.h"

using namespace pltdetail;

namespace pltdetail {
// Worked example: a z with lbound 3 and ubound 5 gives lo = 3 and hi = 5, so z(3..5) land in
// v[2..4] and every other slot stays 0. A z that lies wholly beyond 32 gives lo > hi and an
// all-zero array.
std::array<float, 32> pad32(const QRLList<float>& z) {
  // Elements 1..32 that z has, straight from its storage: every line drawn
  // pads its values, so the bounds are settled once instead of per element.
  std::array<float, 32> v{};
  const int64_t lo = std::max<int64_t>(1, z.lbound);
  const int64_t hi = std::min<int64_t>(32, z.ubound());
  if (lo <= hi)
    std::copy_n(z.v.data() + (lo - z.lbound), hi - lo + 1, v.data() + (lo - 1));
  return v;
}

// Starts as 32 zeros numbered 1..32, then QRLCopyLongArray copies z into it. PLTPath uses the
// result as the value list for every segment it draws.
QRLList<float> pad32List(const QRLList<float>& z) {
  QRLList<float> v(1, 32, 0.0f);
  QRLCopyLongArray(z, v);
  return v;
}

// Always maps through PLTPlotToImage with false and the Direct route. The point and pixel commands
// instead pass true and ViaGeo.
void toImage(const FIXHeader& hdr, double x, double y, double& ix, double& iy) {
  PLTPlotToImage(hdr, x, y, false, PLTMapRoute::Direct, ix, iy);
}

// Gives the smaller of the two pixel sizes in the current coordinate units, and 1 in mode 0. A
// zero size becomes 1e-7, so lineWalk's division by it never divides by zero.
double pixelUnit(const FIXHeader& hdr) {
  double u = 1;
  if (COORDMODE == 2) {
    double pw = 0, ph = 0;
    FIXCoordGetPixelParameters(hdr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &pw, &ph);
    u = std::min(pw, ph);
  } else if (COORDMODE != 0) {
    double px = 0, py = 0;
    FIXCoordGetPixelSize(hdr, px, py);
    u = std::min(px, py);
  }
  return u == 0 ? 0.0000001 : u;
}

void status(const std::string& text) { HFSStatus(text); }

// Draws the one-character glyph with the given code (4 marks points and line ends) at image
// position x, y in the mark value. The 32 mark values are copied into a 1..32 list because
// PLTSketchText takes a list.
void markSign(ImageMatrix& pixels, double x, double y, int code) {
  const std::array<float, 32> mark = PLTMarkValue();
  QRLList<float> z(1, 32, 0.0f);
  for (int32_t i = 1; i <= 32; ++i) z(i) = mark[static_cast<size_t>(i - 1)];
  QRLList<double> p(1, 2);
  p(1) = x;
  p(2) = y;
  PLTSketchText(pixels, p, std::string(1, static_cast<char>(code)), z);
}
}  // namespace pltdetail

namespace {
// An index that p lacks reads as 0, so an odd coordinate count or a short list does not fail.
double elem(const QRLList<double>& p, int32_t i) { return p.has(i) ? p(i) : 0.0; }
}  // namespace

// ---- the pen tip ------------------------------------------------------------------------------

void PLTPenGenerate() {
  // Size 0 switches the pen off: both offset lists are emptied, and the scratch stores are left
  // alone.
  if (PENSIZE == 0) {
    PLTPenDisc.clear();
    PLTPenRim.clear();
    status("Plotdriver: Stiftgröße 0 = Stift ausgeschaltet");
    return;
  }
  // The size is clamped to 400, which keeps every offset within int16 and within the reach that
  // PLTPenDotRaw's far test relies on.
  if (PENSIZE > 400) PENSIZE = 400;
  const int32_t d = PENSIZE;
  // Stores 26 (filled disc) and 27 (rim) become 2d by 2d single-band scratch images, cleared
  // before drawing.
  for (int k : {26, 27}) {
    RMOccupied[k] = -1;
    int32_t X = 2 * d, Y = 2 * d;
    uint8_t nb = 1;
    FIXHdrInit(RMHeader[k], X, Y, nb, 1, "FIXPOINT");
    RMFileName[k] = "<Arbeitsbildspeicher Zeichenspitze>";
    FIXMatClear(RMHeader[k], RMMat[k], FixBandValues(GLBBandZero), &HFS().Text2(), &HFS().ProgressBar1());
    RMHeader[k].RadWLev = 0;
    RMHeader[k].RadBLev = 100;
  }
  // Both lists start with the single origin offset; collect below replaces them with the pixels
  // actually drawn.
  PLTPenRegen = 0;
  PLTPenDisc.assign(1, PLTOffset{0, 0});
  PLTPenRim.assign(1, PLTOffset{0, 0});
  ImageMatrix& disc = RMMat[26];
  ImageMatrix& rim = RMMat[27];
  // Tiny pens are a d by d square from (d,d) to (2d-1,2d-1), the same for disc and rim. For d = 2
  // that is four pixels with offsets 0 and 1 on each axis.
  if (d <= 2) {
    for (int64_t x = d; x < 2 * d; ++x)
      for (int64_t y = d; y < 2 * d; ++y) disc.at(x, y, 1) = rim.at(x, y, 1) = PLTTipValue;
  } else {
    // The tip's circles are construction, not drawing: no capture, image units.
    const int32_t mode = COORDMODE;
    const int16_t undo = PLTUndoActive;
    COORDMODE = 0;
    PLTUndoActive = 0;
    const QRLList<float> ink(1, 32, PLTTipValue);
    QRLList<float> none(1, 32, 0.0f);
    for (int32_t i = 1; i <= 32; ++i) none(i) = GLBBandEmpty[static_cast<size_t>(i - 1)];
    // The centre is (d,d) with radius d/2. For d = 10 the disc is a circle of radius 5 with ink as
    // both outline and fill. The rim gets two outlines, at 5 and 4.75, with GLBBandEmpty values as
    // its fill.
    const QRLList<double> m = pt(d, d);
    const double r = d / 2.0;
    PLTPlotCircle(disc, 26, m, r, ink, ink);
    PLTPlotCircle(rim, 27, m, r, ink, none);
    PLTPlotCircle(rim, 27, m, r - 0.25, ink, none);
    COORDMODE = mode;
    PLTUndoActive = undo;
  }
  // Every non-zero band-1 pixel becomes offset (x-d, y-d). With d = 10, pixel (12,9) becomes
  // (2,-1). Offsets are listed with x outermost.
  auto collect = [d](const ImageMatrix& m, std::vector<PLTOffset>& out) {
    out.clear();
    for (int64_t x = 1; x <= 2 * d; ++x)
      for (int64_t y = 1; y <= 2 * d; ++y)
        if (m.at(x, y, 1) != 0) out.push_back({static_cast<int16_t>(x - d), static_cast<int16_t>(y - d)});
  };
  collect(disc, PLTPenDisc);
  collect(rim, PLTPenRim);
  // The scratch stores are kept only while GLBTestGeneration is non-zero.
  if (GLBTestGeneration == 0) {
    DIPBasFreeStore(26);
    DIPBasFreeStore(27);
  }
  status("Plotdriver: Stiftspitze mit " + std::to_string(PLTPenDisc.size()) + " (" + std::to_string(PLTPenRim.size()) +
         ") Punkten neu generiert ...");
}

// A PLTPenRegen of -1 rebuilds the tip first. Each offset is added to the fractional centre and
// rounded with PLTRoundEven. Positions outside xlo..xhi()-1 or ylo..yhi()-1 are skipped. Bands lie
// nx*ny floats apart from the pixel's address.
void PLTPenDotRaw(ImageMatrix& pixels, double x, double y, const float* z, bool rimOnly) {
  if (PLTPenRegen == -1) {
    PLTPenGenerate();
    PLTPenRegen = 0;
  }
  // Far beyond the array no tip pixel can land in it (offsets stay within 400).
  constexpr double kFar = 1e9;
  // The comparison is negated so that NaN coordinates return here as well.
  if (!(std::fabs(x) < kFar && std::fabs(y) < kFar)) return;
  const std::vector<PLTOffset>& tip = rimOnly ? PLTPenRim : PLTPenDisc;
  const int64_t xlo = pixels.xlo(), ylo = pixels.ylo(), xmax = pixels.xhi() - 1, ymax = pixels.yhi() - 1;
  const int64_t nx = pixels.nx(), nb = pixels.nb(), bandStride = nx * pixels.ny();
  for (const PLTOffset& o : tip) {
    const int64_t ix = static_cast<int64_t>(PLTRoundEven(x + o[0]));
    const int64_t iy = static_cast<int64_t>(PLTRoundEven(y + o[1]));
    if (ix < xlo || ix > xmax || iy < ylo || iy > ymax) continue;
    float* px = pixels.data() + (iy - ylo) * nx + (ix - xlo);
    // PLTPixelCapture writes z itself when it records the pixel, so the direct write below runs
    // only when nothing was captured.
    if (PLTUndoCount < PLTUndoCapacity &&
        PLTPixelCapture(pixels, static_cast<double>(ix), static_cast<double>(iy), px, z))
      continue;
    for (int64_t b = 0; b < nb; ++b) px[b * bandStride] = z[b];
  }
}

// p is taken as an array position as it stands; no coordinate mapping is done.
void PLTPenDot(ImageMatrix& pixels, const QRLList<double>& p, const QRLList<float>& z, bool rimOnly) {
  needPoint(p);
  const float* zv = needValues(z, pixels.nb());
  PLTPenDotRaw(pixels, p(1), p(2), zv, rimOnly);
}

// ---- POINT ------------------------------------------------------------------------------------

void PLTPlotPoint(ImageMatrix& pixels, int32_t store, const QRLList<double>& p, const QRLList<float>& z) {
  // Maps through ViaGeo and accepts positions up to 15/16 pixels outside the window, so tip pixels
  // of a point just outside can still land. In display mode a mark glyph is drawn instead of the
  // tip.
  const FIXHeader& hdr = storeHeader(store);
  needPoint(p);
  const float* zv = needValues(z, pixels.nb());
  PLTInitIfNeeded();
  if (PENSIZE == 0 || !finite2(p)) return;
  double x = 0, y = 0;
  PLTPlotToImage(hdr, p(1), p(2), true, PLTMapRoute::ViaGeo, x, y);
  const double W = static_cast<double>(headerX(hdr)), H = static_cast<double>(headerY(hdr));
  if (!(x >= -15 && x < W + 16 && y >= -15 && y < H + 16)) return;
  if (PLTControlPointDisplay != 0) markSign(pixels, x, y, 4);
  else PLTPenDotRaw(pixels, x, y, zv, false);
}

// ---- LINE -------------------------------------------------------------------------------------

void pltdetail::lineToImage(const FIXHeader& hdr, double x, double y, double& ix, double& iy) {
  // Mode 0 rounds to the nearest integer, with halves to even under the default rounding mode.
  // Other modes stay fractional.
  if (COORDMODE == 0) {
    ix = std::nearbyint(x);
    iy = std::nearbyint(y);
  } else {
    toImage(hdr, x, y, ix, iy);
  }
}

// The walk takes five samples per pixel unit. For L = 10 and u = 0.5, N = 100 steps of 0.1, which
// gives 101 samples in PLTPlotLine. Equal points give N = 0, which becomes one zero-length step. N
// is capped at a million steps, the start is clamped to ±2e9, and a non-finite N leaves drawn
// false.
pltdetail::LineWalk pltdetail::lineWalk(const FIXHeader& hdr, double p1, double p2, double q1, double q2) {
  LineWalk w;
  constexpr double kLimit = 2000000000.0;
  w.ax = std::clamp(p1, -kLimit, kLimit);
  w.ay = std::clamp(p2, -kLimit, kLimit);
  const double u = pixelUnit(hdr);
  const double L = std::sqrt((q1 - p1) * (q1 - p1) + (q2 - p2) * (q2 - p2));
  double N = L / u * 5;
  if (!std::isfinite(N)) return w;
  if (N == 0) N = 1;
  if (N > 1000000) N = 1000000;
  w.drawn = true;
  w.sx = (q1 - p1) / N;
  w.sy = (q2 - p2) / N;
  w.n = static_cast<int64_t>(std::nearbyint(N));
  // A segment that lies wholly beyond the window draws nothing: only its last
  // sample is needed (for the end mark).
  const double W = static_cast<double>(headerX(hdr)), H = static_cast<double>(headerY(hdr));
  double fx = 0, fy = 0, ex = 0, ey = 0;
  lineToImage(hdr, w.ax, w.ay, fx, fy);
  lineToImage(hdr, w.ax + w.sx * static_cast<double>(w.n), w.ay + w.sy * static_cast<double>(w.n), ex, ey);
  // The segment counts as beyond only when both its first and its last sample lie past the same
  // edge, with margins of 17 and 18 pixels.
  w.beyond = (fx < -17 && ex < -17) || (fx > W + 18 && ex > W + 18) || (fy < -17 && ey < -17) ||
             (fy > H + 18 && ey > H + 18);
  return w;
}

void PLTPlotLine(ImageMatrix& pixels, int32_t store, const QRLList<double>& p, const QRLList<double>& q,
                 const QRLList<float>& z, bool suppressMarks) {
  const FIXHeader& hdr = storeHeader(store);
  needPoint(p);
  needPoint(q);
  PLTInitIfNeeded();
  if (PENSIZE == 0 || !finite2(p) || !finite2(q)) return;
  const std::array<float, 32> zz = pad32(z);
  const std::array<float, 32> mark = PLTMarkValue();
  const LineWalk w = lineWalk(hdr, p(1), p(2), q(1), q(2));
  if (!w.drawn) return;
  double ax = w.ax, ay = w.ay;
  double prevX = 0, prevY = 0;
  lineToImage(hdr, ax, ay, prevX, prevY);
  const bool display = PLTControlPointDisplay != 0;
  if (display && !suppressMarks) markSign(pixels, prevX, prevY, 4);
  const double W = static_cast<double>(headerX(hdr)), H = static_cast<double>(headerY(hdr));
  // The first sample stamps the full disc; each later one stamps only the rim, trailing the first.
  if (!w.beyond) {
    for (int64_t i = 0; i <= w.n; ++i) {
      double X = 0, Y = 0;
      lineToImage(hdr, ax, ay, X, Y);
      if (display) {
        PLTPixelRaw(pixels, X, Y, mark.data());
      } else if (X > -15 && X < W + 16 && Y > -15 && Y < H + 16) {
        PLTPenDotRaw(pixels, X, Y, zz.data(), i != 0);
        // The corner pixel closes the diagonal gap of a one-pixel pen.
        if (X != prevX && Y != prevY) PLTPixelRaw(pixels, X, prevY, zz.data());
      }
      prevX = X;
      prevY = Y;
      ax += w.sx;
      ay += w.sy;
    }
  } else if (display && !suppressMarks) {
    // Only the end mark needs the last sample, as the walk would reach it.
    for (int64_t i = 0; i < w.n; ++i) {
      // Repeated addition rather than ax + n*sx gives the same rounding as the drawn walk's final
      // sample.
      ax += w.sx;
      ay += w.sy;
    }
    lineToImage(hdr, ax, ay, prevX, prevY);
  }
  if (display && !suppressMarks) markSign(pixels, prevX, prevY, 4);
}

// ---- POLYLINE, POLYGON -------------------------------------------------------------------------

namespace {
void polyWalk(ImageMatrix& pixels, int32_t store, const QRLList<double>& p, const QRLList<float>& z, bool closed) {
  const FIXHeader& hdr = storeHeader(store);
  PLTInitIfNeeded();
  if (PENSIZE == 0) return;
  // m is the count of complete x,y pairs in p(1..ubound); an odd last value is dropped. For
  // example, ubound 7 gives m = 3, and ubound 1 gives 0.
  const int32_t m = p.ubound() < 2 ? 0 : p.ubound() / 2;
  status(closed ? "Vektorplot: Polygon ..." : "Vektorplot: Polyline ...");
  // The vertices are already image positions, so each segment is drawn with COORDMODE 0 and the
  // mode is restored right after it.
  auto segment = [&](double x0, double y0, double x1, double y1) {
    const int32_t mode = COORDMODE;
    COORDMODE = 0;
    PLTPlotLine(pixels, store, pt(x0, y0), pt(x1, y1), z, false);
    COORDMODE = mode;
  };
  double fx = 0, fy = 0, px = 0, py = 0;
  for (int32_t c = 1; c <= m; ++c) {
    double x = 0, y = 0;
    toImage(hdr, elem(p, 2 * c - 1), elem(p, 2 * c), x, y);
    if (c == 1) {
      fx = x;
      fy = y;
    } else {
      segment(px, py, x, y);
    }
    px = x;
    py = y;
  }
  // Without a complete pair a polygon has no point to close to: nothing is drawn.
  if (closed && m >= 1) segment(px, py, fx, fy);
  status(closed ? "Vektorplot: Polygon fertig." : "Vektorplot: Polylinie fertig.");
}
}  // namespace

void PLTPolyline(ImageMatrix& pixels, int32_t store, const QRLList<double>& p, const QRLList<float>& z) {
  polyWalk(pixels, store, p, z, false);
}

void PLTPolygon(ImageMatrix& pixels, int32_t store, const QRLList<double>& p, const QRLList<float>& z) {
  polyWalk(pixels, store, p, z, true);
}

// ---- the one-pixel line ----------------------------------------------------------------------

void PLTPixelLine(ImageMatrix& pixels, const QRLList<double>& a, const QRLList<double>& b, const QRLList<float>& z) {
  // Walks five samples per unit in array coordinates, with no pen, no mapping and no cap on N.
  needPoint(a);
  needPoint(b);
  PLTInitIfNeeded();
  if (!finite2(a) || !finite2(b)) return;
  const std::array<float, 32> zz = pad32(z);
  const double dx = b(1) - a(1), dy = b(2) - a(2);
  double N = 5 * std::sqrt(dx * dx + dy * dy);
  if (!std::isfinite(N)) return;
  if (N == 0) N = 1;
  const double sx = dx / N, sy = dy / N;
  const double n = std::nearbyint(N);
  // Only the steps whose position can fall into the window are walked.
  double lo = 0, hi = n;
  // Restricts i to the steps near the array bounds widened by one, plus two steps of margin. A
  // step of 0 with the coordinate outside sets hi to -1, so nothing is walked. For a = (-1000,5),
  // b = (1000,5), sx = 0.2 and xhi = 100: t0 = 4995 and t1 = 5505, so only steps 4993..5507 of
  // 10000 are walked.
  auto clip = [&](double a0, double s, double wlo, double whi) {
    if (s == 0) {
      if (!(a0 > wlo && a0 < whi)) hi = -1;
      return;
    }
    double t0 = (wlo - a0) / s, t1 = (whi - a0) / s;
    if (t0 > t1) std::swap(t0, t1);
    lo = std::max(lo, std::floor(t0) - 2);
    hi = std::min(hi, std::ceil(t1) + 2);
  };
  const double xlo = static_cast<double>(pixels.xlo()) - 1, xhi = static_cast<double>(pixels.xhi()) + 1;
  const double ylo = static_cast<double>(pixels.ylo()) - 1, yhi = static_cast<double>(pixels.yhi()) + 1;
  clip(a(1), sx, xlo, xhi);
  clip(a(2), sy, ylo, yhi);
  const double W16 = static_cast<double>(pixels.xhi()), H16 = static_cast<double>(pixels.yhi());
  for (double i = lo; i <= hi; ++i) {
    const double X = std::nearbyint(a(1) + i * sx), Y = std::nearbyint(a(2) + i * sy);
    if (X > -15 && X < W16 && Y > -15 && Y < H16) PLTPixelRaw(pixels, X, Y, zz.data());
  }
}
