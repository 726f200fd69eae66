// PLTLIB: the brush tip (its build from the four brush parameters) and the
// four brush dots BRUSH, COPYBRUSH, the image brush and FILTERBRUSH.
//
// A tip entry of weight w/10000 moves a pixel from its old value toward the
// new one by that fraction, band by band, in single precision. Every dot works
// in place: later entries read what earlier entries of the same dot wrote.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "core/QPDIPBAS_stores.h"
#include "platform/fault.h"
#include "platform/text.h"
#include "plot/PLTLIB.h"
#include "raster/QPDIPBAS_filters.h"
#include "raster/QPSUBRES.h"

using namespace pltdetail;

namespace {

// Releases a re-entry guard on every way out of its scope, a fault included:
// a guard left set would switch its brush off for the rest of the run.
class BrushGuard {
 public:
  // Marks the flag busy (-1) for the guard's lifetime. The functions that take a guard test for -1
  // first and return, so a nested call of the same function does nothing. The destructor always
  // writes 0, not the earlier value.
  explicit BrushGuard(int16_t& flag) : flag_(flag) { flag_ = -1; }
  ~BrushGuard() { flag_ = 0; }
  BrushGuard(const BrushGuard&) = delete;
  BrushGuard& operator=(const BrushGuard&) = delete;

 private:
  // Refers to the caller's global flag, which must outlive the guard.
  int16_t& flag_;
};

// Store 25 holds the hard shape and 26 the softened shape. Store 27 is scratch for filter passes,
// and 28 holds the opacity-scaled copy the weights are read from.
constexpr int32_t kShapeStore = 25, kSoftStore = 26, kWorkStore = 27, kScaledStore = 28;

// Positions this far from the origin cannot reach an array through a tip.
constexpr double kBrushFar = 1e9;

// A NaN position fails both comparisons, so it counts as unreachable and the dot does nothing.
bool brushReachable(double x, double y) { return std::fabs(x) < kBrushFar && std::fabs(y) < kBrushFar; }

// Refreshes at once so each softening step shows while the next one runs.
void brushText1(const std::string& text) {
  platform::StatusSink& s = HFS().Text1();
  s.setText(text);
  s.refresh();
}

// A 1-D kernel of n taps (divided by `sum`) in row 1 of a filter kernel.
FilterKernel brushKernel1D(std::initializer_list<float> taps, float sum) {
  // Zero-initialised, so only k[1][1..n] carry taps. For example, the 9-tap kernel fills k[1][1]
  // to k[1][9].
  FilterKernel k{};
  int32_t i = 1;
  for (float t : taps) k[1][static_cast<size_t>(i++)] = t / sum;
  return k;
}

// The 3 x 3 kernel [1 2 1; 2 c 2; 1 2 1] / sum.
FilterKernel brushKernel3x3(float centre, float sum) {
  FilterKernel k{};
  const float w[3][3] = {{1, 2, 1}, {2, centre, 2}, {1, 2, 1}};
  for (size_t a = 0; a < 3; ++a)
    for (size_t b = 0; b < 3; ++b) k[a + 1][b + 1] = w[a][b] / sum;
  return k;
}

void brushCascade(int32_t from, int32_t to, const FilterKernel& k, int32_t n) {
  DIPBasFirFilterCascade(RMMat[from], from, RMMat[to], to, k, n, 1.0f, 0.0f, 1, -1);
}

// The softening of store 26 by the radius r, in the order of its steps.
void brushSoften(double r) {
  // Built once. The binomial taps sum to 256 and 16, so dividing by those keeps each pass's total
  // brightness.
  static const FilterKernel k9 = brushKernel1D({1, 8, 28, 56, 70, 56, 28, 8, 1}, 256);
  static const FilterKernel k5 = brushKernel1D({1, 4, 6, 4, 1}, 16);
  const std::string gen = "BRUSH GEN ";
  // Each pass uses up 8 of r with two 9-tap cascades, 26 into 27 and back, so the result ends in
  // 26. Example r = 13.5: one loop pass (5.5 left), the step of 4 (1.5 left), then the fine steps
  // 1 and 0.5 (0 left).
  while (r >= 8) {
    brushText1(gen + QRLFormat(r, "#0"));
    brushCascade(kSoftStore, kWorkStore, k9, 9);
    brushCascade(kWorkStore, kSoftStore, k9, 9);
    r -= 8;
  }
  if (r >= 4) {
    brushText1(gen + QRLFormat(r, "#0"));
    // The single pass must read from 27 and write back into 26, so 26 is copied first.
    DIPBasCopyArray(kSoftStore, kWorkStore);
    brushCascade(kWorkStore, kSoftStore, k9, 9);
    r -= 4;
  }
  if (r >= 2) {
    brushText1(gen + QRLFormat(r, "#0"));
    DIPBasCopyArray(kSoftStore, kWorkStore);
    brushCascade(kWorkStore, kSoftStore, k5, 5);
    r -= 2;
  }
  // Each fine kernel has sum = centre + 12, so it is normalised. A larger centre weight blurs
  // less: 4/16 at step 1 down to 116/128 at step 0.125. Any remainder below 0.125 is dropped.
  const struct {
    double step;
    const char* pattern;
    float centre, sum;
  } fine[] = {{1, "#0", 4, 16}, {0.5, "#0.0", 20, 32}, {0.25, "#0.00", 52, 64}, {0.125, "#0.000", 116, 128}};
  for (const auto& f : fine) {
    // Here r is below 2, and each fine step is taken at most once because it leaves r below the
    // next step.
    if (r < f.step) continue;
    brushText1(gen + QRLFormat(r, f.pattern));
    DIPBasCopyArray(kSoftStore, kWorkStore);
    DIPBasFirFilter(RMMat[kWorkStore], kWorkStore, RMMat[kSoftStore], kSoftStore, brushKernel3x3(f.centre, f.sum),
                    3, 3, 1.0f, 0.0f);
    r -= f.step;
  }
}

// Draws the hard shape into store 25 as image-unit construction without undo;
// PENSIZE, the undo flag and COORDMODE come back on every way out.
void brushShape(int32_t S, int32_t H) {
  // The shape's size is capped at 50 and grown by H percent before halving. Example S = 20, H =
  // 50: d = 20 + 10 = 30, then 15, so b = trunc(14.8) / 2 = 7.
  double d = std::min(S, 50);
  d = d + d * H / 100;
  d = d / 2;
  const int32_t a = static_cast<int32_t>(platform::cint16(d - 0.2)) / 2;
  const int32_t b = static_cast<int32_t>(std::trunc(d - 0.2)) / 2;
  // 2S is the centre of the 4S-wide store. The tip offsets later subtract the same 2S.
  const double c = 2.0 * S;

  // Captures the current values when constructed and restores them in the destructor, so a fault
  // in the plots below still puts them back.
  struct Restore {
    int32_t pen = PENSIZE, mode = COORDMODE;
    int16_t undo = PLTUndoActive;
    ~Restore() {
      PLTUndoActive = undo;
      COORDMODE = mode;
      PLTSet("PENSIZE", pen);
    }
  } restore;
  PLTUndoActive = 0;
  COORDMODE = 0;
  PLTSet("PENSIZE", 1);
  // Clears the pending-regeneration flag that brushRegenerate tests, because the tip is being
  // rebuilt now.
  PLTBrushRegen = 0;
  const QRLList<float> ink(1, 1, PLTTipValue);
  QRLList<double> p(1, 2), q(1, 2);
  // Mode 1 draws a circle of radius b around (c, c). Any other mode draws a square from c - a to c
  // + b.
  if (BRUSHMODE == 1) {
    p(1) = c;
    p(2) = c;
    PLTPlotCircle(RMMat[kShapeStore], kShapeStore, p, b, ink, ink);
  } else {
    p(1) = c - a;
    p(2) = c - a;
    q(1) = c + b;
    q(2) = c + b;
    PLTPlotRect(RMMat[kShapeStore], kShapeStore, p, q, ink, ink);
  }
  // The hard shape becomes the input that brushSoften blurs in place in store 26.
  DIPBasCopyArray(kShapeStore, kSoftStore);
}

}  // namespace

// ---- the tip ----------------------------------------------------------------------------------

void PLTBrushGenerate() {
  // A nested generation returns at once and leaves the current tip alone.
  if (PLTBrushGenBusy == -1) return;
  BrushGuard guard(PLTBrushGenBusy);
  // With an empty tip, every dot loop below runs zero times.
  if (BRUSHSIZE == 0) {
    PLTBrushTip.clear();
    status("Plotdriver: Pinselgröße 0 = Pinsel ausgeschaltet");
    return;
  }
  // Writes the cap back into the global, so later readers also see 400.
  if (BRUSHSIZE > 400) BRUSHSIZE = 400;
  const int32_t S = BRUSHSIZE, H = BRUSHSTRENGTH, O = BRUSHOPACITY;
  // Example S = 20 gives an 80 x 80 working store.
  const int32_t side = 4 * S;

  RMOccupied[kShapeStore] = -1;
  int32_t X = side, Y = side;
  uint8_t nb = 1;
  FIXHdrInit(RMHeader[kShapeStore], X, Y, nb, 1, "FIXPOINT");
  RMFileName[kShapeStore] = "<Arbeitsbildspeicher Zeichenspitze>";
  FIXMatClear(RMHeader[kShapeStore], RMMat[kShapeStore], FixBandValues(GLBBandZero), &HFS().Text2(),
              &HFS().ProgressBar1());
  int32_t mode = 0;
  double zero = 0;
  SUBResOuterBorder(RMMat[kShapeStore], kShapeStore, mode, zero, 16);
  RMHeader[kShapeStore].RadBLev = 100 * 10000;  // currency: value times 10000
  RMHeader[kShapeStore].RadWLev = 0;

  brushShape(S, H);
  // The softening radius shrinks as strength grows. S = 20, H = 50 gives 19 * 2 * 50 / 100 = 19. H
  // = 100 or S = 1 gives 0, which keeps a hard edge.
  brushSoften((S - 1) * 2.0 * (100 - H) / 100);
  brushText1("");
  DIPBasCopyArray(kSoftStore, kWorkStore);
  // Scales every weight by the opacity. For example, O = 50 halves them.
  DIPBasMultiply(RMMat[kWorkStore], kWorkStore, RMMat[kScaledStore], kScaledStore, O / 100.0);

  // The new list replaces the old one only once it is complete.
  std::vector<PLTBrushTipEntry> tip;
  const ImageMatrix& soft = RMMat[kSoftStore];
  const ImageMatrix& scaled = RMMat[kScaledStore];
  for (int64_t x = 1; x <= side; ++x)
    for (int64_t y = 1; y <= side; ++y) {
      // The test uses the unscaled store. With O = 0, entries still appear, but with weight 0.
      if (soft.at(x, y, 1) == 0) continue;
      // brushWeight divides by 10000, so a store value of 100 maps to a weight of exactly 1.
      float w = scaled.at(x, y, 1) * 100.0f;
      if (std::isnan(w)) w = 0;
      // NaN becomes 0 and the value is clamped, which keeps the int16 cast within range.
      w = std::clamp(w, -32768.0f, 32767.0f);
      // Offsets are relative to the centre. For example, x = 1 gives dx = 1 - 2S.
      tip.push_back({static_cast<int16_t>(x - 2 * S), static_cast<int16_t>(y - 2 * S),
                     static_cast<int16_t>(std::nearbyint(w))});
    }
  // If a fault occurs while building, the previous tip stays in place.
  PLTBrushTip.swap(tip);
  // The four stores are freed only when GLBTestGeneration is 0. Otherwise they stay for
  // inspection.
  if (GLBTestGeneration == 0)
    for (int32_t k = kShapeStore; k <= kScaledStore; ++k) DIPBasFreeStore(k);
  status("Plotdriver: Pinselspitze mit " + std::to_string(PLTBrushTip.size()) + " Punkten neu generiert ...");
}

// ---- the dot workers ----------------------------------------------------------------------------

namespace {

// Regeneration is lazy: the tip is only rebuilt by the next dot after the flag is set to -1.
void brushRegenerate() {
  if (PLTBrushRegen == -1) {
    PLTBrushGenerate();
    PLTBrushRegen = 0;
  }
}

// Appends the old values of pixel (x, y) to the undo record when it takes them.
inline void brushRecord(const ImageMatrix& m, int64_t x, int64_t y, const float* px, int64_t bandStride) {
  // Once the record is full, further pixels go unrecorded without notice.
  if (PLTUndoCount >= PLTUndoCapacity) return;
  ++PLTUndoCount;
  // Each row holds x, then y, then one old value per band.
  float* rec = PLTUndoRecord.row(PLTUndoCount, 1);
  rec[0] = static_cast<float>(x);
  rec[1] = static_cast<float>(y);
  // Bands are planar, so band b of the pixel lies b * bandStride floats further on.
  for (int64_t b = 0, nb = m.nb(); b < nb; ++b) rec[2 + b] = px[b * bandStride];
}

// A weight of 10000 replaces the pixel outright. A weight of 5000 moves it halfway.
inline float brushWeight(int16_t weight) { return static_cast<float>(weight) / 10000.0f; }

inline int64_t brushRound(double v) { return static_cast<int64_t>(PLTRoundEven(v)); }

// The binomial 5 x 5 kernel of FILTERBRUSH, [k + 2][l + 2] for the offsets
// k (x) and l (y).
struct FilterBrushKernel {
  float w[5][5];
  // The outer product of 1 4 6 4 1 with itself sums to 256, so the kernel totals 1 and its centre
  // is 36/256.
  FilterBrushKernel() {
    const float t[5] = {1, 4, 6, 4, 1};
    for (int k = 0; k < 5; ++k)
      for (int l = 0; l < 5; ++l) w[k][l] = t[k] * t[l] / 256.0f;
  }
};

}  // namespace

void PLTBrushDot(ImageMatrix& target, const PLTPair& p, const QRLList<float>& z) {
  const float* zv = needValues(z, target.nb());
  // The values are checked before the busy test, so even a nested call checks its values.
  if (PLTBrushDotBusy == -1) return;
  BrushGuard guard(PLTBrushDotBusy);
  brushRegenerate();
  if (!brushReachable(p[0], p[1])) return;
  // xhi and yhi are exclusive, so the bounds here are inclusive on both ends.
  const int64_t xlo = target.xlo(), ylo = target.ylo(), xmax = target.xhi() - 1, ymax = target.yhi() - 1;
  const int64_t nx = target.nx(), nb = target.nb(), bandStride = nx * target.ny();
  const bool capture = captures(target);
  float* data = target.data();
  for (const PLTBrushTipEntry& e : PLTBrushTip) {
    const int64_t x = brushRound(p[0] + e.dx), y = brushRound(p[1] + e.dy);
    if (x < xlo || x > xmax || y < ylo || y > ymax) continue;
    // Points at band 0 of the pixel. The other bands follow at multiples of bandStride.
    float* px = data + (y - ylo) * nx + (x - xlo);
    if (capture) brushRecord(target, x, y, px, bandStride);
    // Example: w = 0.25, old 100, new 200 gives 0.75 * 100 + 0.25 * 200 = 125.
    const float w = brushWeight(e.weight), keep = 1.0f - w;
    for (int64_t b = 0; b < nb; ++b) {
      float& v = px[b * bandStride];
      v = keep * v + w * zv[b];
    }
  }
}

// Source and target lie in one array. Where the two tip areas overlap, later entries may read
// source pixels that earlier entries already changed.
void PLTCopyBrushDot(ImageMatrix& target, const PLTPair& pTarget, const PLTPair& pSource) {
  brushRegenerate();
  if (!brushReachable(pTarget[0], pTarget[1]) || !brushReachable(pSource[0], pSource[1])) return;
  const int64_t xlo = target.xlo(), ylo = target.ylo(), xmax = target.xhi() - 1, ymax = target.yhi() - 1;
  const int64_t nx = target.nx(), nb = target.nb(), bandStride = nx * target.ny();
  const bool capture = captures(target);
  float* data = target.data();
  for (const PLTBrushTipEntry& e : PLTBrushTip) {
    const int64_t x = brushRound(pTarget[0] + e.dx), y = brushRound(pTarget[1] + e.dy);
    const int64_t sx = brushRound(pSource[0] + e.dx), sy = brushRound(pSource[1] + e.dy);
    // An entry is skipped unless both its target and its source pixel lie inside the array.
    if (x < xlo || x > xmax || y < ylo || y > ymax || sx < xlo || sx > xmax || sy < ylo || sy > ymax) continue;
    float* px = data + (y - ylo) * nx + (x - xlo);
    const float* src = data + (sy - ylo) * nx + (sx - xlo);
    if (capture) brushRecord(target, x, y, px, bandStride);
    const float w = brushWeight(e.weight), keep = 1.0f - w;
    for (int64_t b = 0; b < nb; ++b) {
      float& v = px[b * bandStride];
      v = keep * v + w * src[b * bandStride];
    }
  }
}

void PLTBrushImageDot(const ImageMatrix& source, ImageMatrix& target, const PLTPair& pSource,
                      const PLTPair& pTarget) {
  brushRegenerate();
  if (!brushReachable(pTarget[0], pTarget[1]) || !brushReachable(pSource[0], pSource[1])) return;
  const int64_t xlo = target.xlo(), ylo = target.ylo(), xmax = target.xhi() - 1, ymax = target.yhi() - 1;
  const int64_t sxlo = source.xlo(), sylo = source.ylo(), sxmax = source.xhi() - 1, symax = source.yhi() - 1;
  const int64_t nx = target.nx(), bandStride = nx * target.ny();
  const int64_t snx = source.nx(), sBandStride = snx * source.ny();
  // Target bands beyond the source's band count keep their values. The undo record still stores
  // all of the target's bands.
  const int64_t nb = std::min(target.nb(), source.nb());
  const bool capture = captures(target);
  float* data = target.data();
  const float* sdata = source.data();
  for (const PLTBrushTipEntry& e : PLTBrushTip) {
    const int64_t x = brushRound(pTarget[0] + e.dx), y = brushRound(pTarget[1] + e.dy);
    const int64_t sx = brushRound(pSource[0] + e.dx), sy = brushRound(pSource[1] + e.dy);
    // The source pixel is clipped to the source's own bounds, not the target's.
    if (x < xlo || x > xmax || y < ylo || y > ymax || sx < sxlo || sx > sxmax || sy < sylo || sy > symax) continue;
    float* px = data + (y - ylo) * nx + (x - xlo);
    const float* src = sdata + (sy - sylo) * snx + (sx - sxlo);
    if (capture) brushRecord(target, x, y, px, bandStride);
    const float w = brushWeight(e.weight), keep = 1.0f - w;
    for (int64_t b = 0; b < nb; ++b) {
      float& v = px[b * bandStride];
      v = keep * v + w * src[b * sBandStride];
    }
  }
}

void PLTFilterBrushDot(ImageMatrix& target, const PLTPair& p) {
  // Built once, on the first call.
  static const FilterBrushKernel kernel;
  if (PLTFilterDotBusy == -1) return;
  BrushGuard guard(PLTFilterDotBusy);
  brushRegenerate();
  if (!brushReachable(p[0], p[1])) return;
  const int64_t xlo = target.xlo(), ylo = target.ylo();
  // The whole 5 x 5 neighbourhood stays one pixel inside the array.
  const int64_t fxlo = xlo + 3, fylo = ylo + 3, fxmax = target.xhi() - 4, fymax = target.yhi() - 4;
  const int64_t nx = target.nx(), nb = target.nb(), bandStride = nx * target.ny();
  const bool capture = captures(target);
  float* data = target.data();
  float sums[32];
  for (const PLTBrushTipEntry& e : PLTBrushTip) {
    const int64_t x = brushRound(p[0] + e.dx), y = brushRound(p[1] + e.dy);
    if (x < fxlo || x > fxmax || y < fylo || y > fymax) continue;
    float* px = data + (y - ylo) * nx + (x - xlo);
    // All band sums are read before the pixel is written. They include changes that earlier
    // entries of this dot made to the neighbours.
    for (int64_t b = 0; b < nb; ++b) {
      const float* c = px + b * bandStride;
      float s = 0.0f;
      for (int64_t k = -2; k <= 2; ++k)
        for (int64_t l = -2; l <= 2; ++l) s = s + kernel.w[k + 2][l + 2] * c[l * nx + k];
      sums[b] = s;
    }
    // Recording after the sums still captures the old values, because nothing has been written
    // yet.
    if (capture) brushRecord(target, x, y, px, bandStride);
    const float w = brushWeight(e.weight), keep = 1.0f - w;
    for (int64_t b = 0; b < nb; ++b) {
      float& v = px[b * bandStride];
      v = keep * v + w * sums[b];
    }
  }
}

// ---- the commands --------------------------------------------------------------------------------

namespace {

// p as a pixel position of the store's header; false when it is not finite.
bool brushPosition(const FIXHeader& hdr, const QRLList<double>& p, PLTMapRoute route, PLTPair& out) {
  PLTPlotToImage(hdr, p(1), p(2), true, route, out[0], out[1]);
  // A non-finite position makes the calling command return without drawing.
  return std::isfinite(out[0]) && std::isfinite(out[1]);
}

}  // namespace

// The header, point and value checks come before the size test, so they run even when the brush is
// off.
void PLTBrush(ImageMatrix& target, int32_t store, const QRLList<double>& p, const QRLList<float>& z) {
  const FIXHeader& hdr = storeHeader(store);
  needPoint(p);
  needValues(z, target.nb());
  PLTInitIfNeeded();
  if (BRUSHSIZE == 0) return;
  PLTPair pos{};
  // The brush and filter brush map through ViaGeo, while the copy and image brushes map Direct.
  if (!brushPosition(hdr, p, PLTMapRoute::ViaGeo, pos)) return;
  PLTBrushDot(target, pos, z);
}

void PLTCopyBrush(ImageMatrix& target, int32_t store, const QRLList<double>& p1, const QRLList<double>& p0) {
  const FIXHeader& hdr = storeHeader(store);
  needPoint(p1);
  needPoint(p0);
  PLTInitIfNeeded();
  if (BRUSHSIZE == 0) return;
  PLTPair to{}, from{};
  // Both positions are mapped with the header of the same store.
  if (!brushPosition(hdr, p1, PLTMapRoute::Direct, to) || !brushPosition(hdr, p0, PLTMapRoute::Direct, from)) return;
  PLTCopyBrushDot(target, to, from);
}

void PLTBrushImage(const ImageMatrix& source, int32_t sourceStore, ImageMatrix& target, int32_t targetStore,
                   const QRLList<double>& ps, const QRLList<double>& pt) {
  const FIXHeader& sh = storeHeader(sourceStore);
  const FIXHeader& th = storeHeader(targetStore);
  needPoint(ps);
  needPoint(pt);
  PLTInitIfNeeded();
  if (BRUSHSIZE == 0) return;
  PLTPair from{}, to{};
  // Each position is mapped with its own store's header.
  if (!brushPosition(sh, ps, PLTMapRoute::Direct, from) || !brushPosition(th, pt, PLTMapRoute::Direct, to)) return;
  PLTBrushImageDot(source, target, from, to);
}

void PLTFilterBrush(ImageMatrix& target, int32_t store, const QRLList<double>& p) {
  const FIXHeader& hdr = storeHeader(store);
  needPoint(p);
  PLTInitIfNeeded();
  if (BRUSHSIZE == 0) return;
  PLTPair pos{};
  if (!brushPosition(hdr, p, PLTMapRoute::ViaGeo, pos)) return;
  const double W = static_cast<double>(headerX(hdr)), H = static_cast<double>(headerY(hdr));
  // Limits the centre to 15 pixels before to 16 past the header's area. For example, W = 100
  // admits x from -15 to below 116. The dot then clips each tip pixel again.
  if (!(pos[0] >= -15 && pos[0] < W + 16 && pos[1] >= -15 && pos[1] < H + 16)) return;
  PLTFilterBrushDot(target, pos);
}
