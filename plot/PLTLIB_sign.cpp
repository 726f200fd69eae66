// PLTLIB: the point-signature stamp. A signature (colour over black) is laid
// onto a background with a knock-out halo: auxiliary images derived once per
// background and signature (cached in fixed stores by file name and bounds),
// then a compositing pass that writes only the pixels that change.
//
//   store 30  background's band maximum        store 20  signature's alpha
//   store 26  signature's colour (÷ alpha)     store 29  core: band maximum, 3 x 3 minimum
//   store 28  halo extent: maximum dilated twice by the margin
//   store 27  halo mask: first dilation binarised, box-averaged
//   store 31  the filters' scratch, released at every end
#include <algorithm>
#include <cmath>
#include <string>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "core/QMSQUEEZ.h"
#include "core/QPDIPBAS_stores.h"
#include "platform/dialogs.h"
#include "platform/locale.h"
#include "plot/PLTLIB.h"
#include "raster/QPDIPBAS_filters.h"
#include "raster/QPSUBFIL_rank.h"
#include "raster/QPSUBRAD.h"
#include "raster/QPSUBRES.h"
#include "raster/knockout/QPSUBARI_knockout.h"
#include "terrain/QPSUBCHR.h"

using namespace pltdetail;

namespace {

// Indices into the parallel RMMat, RMFileName and RMHeader arrays. The file name recorded for each
// store is what passes() compares to decide whether that store still holds the auxiliary image for
// the current background or signature.
constexpr int32_t kSignAlpha = 20, kSignColour = 26, kSignMask = 27, kSignExtent = 28, kSignCore = 29,
                  kSignBack = 30, kSignScratch = 31;
// Passed as the title to DIPBasProgress by both stamps.
const char* const kSignTitle = "Punktsignaturstempel";

// The settings as a stamp uses them.
struct SignSettings {
  // Margin in pixels, clamped to 0..20. It is the radius of each of the two dilations and also
  // feeds knockOutSoftSize.
  int32_t m = 0;
  // Clamped to 0..100; it only reaches knockOutSoftSize together with the margin.
  int32_t sharpness = 0;
  // Halo strength rescaled from percent to the 0..255 pixel scale.
  float L = 0;
};

// Reads the global settings each time a stamp is built, so a stamp keeps the values it started
// with. Example: a strength of 40 gives L = 40 / 100 * 255 = 102; a margin of 25 is clamped to 20.
SignSettings signSettings() {
  SignSettings s;
  s.m = std::clamp(PLTSignMargin, 0, 20);
  s.sharpness = std::clamp(PLTSignSharpness, 0, 100);
  const int32_t strength = std::clamp(PLTSignStrength, 0, 100);
  s.L = static_cast<float>(strength) / 100.0f * 255.0f;
  return s;
}

// False for an empty outer store. A cached store that covers less than the current image therefore
// forces a rebuild rather than being read outside its bounds.
bool signEncloses(const ImageMatrix& outer, const ImageMatrix& inner) {
  return outer.size() > 0 && outer.xlo() <= inner.xlo() && outer.xhi() >= inner.xhi() && outer.ylo() <= inner.ylo() &&
         outer.yhi() >= inner.yhi();
}

// The stamp's course: the passes with their abort points, the text line and
// the release of the scratch store on every way out.
class SignStamp {
 public:
  // Settings are captured here, once per stamp.
  SignStamp(ImageMatrix& B, int32_t bStore, ImageMatrix& S, int32_t sStore, bool interactive)
      : B_(B), S_(S), bStore_(bStore), sStore_(sStore), interactive_(interactive), set_(signSettings()) {}
  // Runs on every way out of a stamp, including an early return from passes(), so the filters'
  // scratch never outlives the call unless GLBTestGeneration is non-zero.
  ~SignStamp() {
    if (GLBTestGeneration == 0) DIPBasFreeStore(kSignScratch);
  }
  SignStamp(const SignStamp&) = delete;
  SignStamp& operator=(const SignStamp&) = delete;

  const SignSettings& settings() const { return set_; }

  // The auxiliary images; false when the operator aborted.
  bool passes() {
    // Clears the abort code so that a 90 left by an earlier operation is not taken for an abort of
    // this one.
    FIXErrCode = 0;
    const std::string& bName = RMFileName[static_cast<size_t>(bStore_)];
    const std::string& sName = RMFileName[static_cast<size_t>(sStore_)];
    // The background counts as cached only when the store name, the tag and the bounds all match.
    // A rename alone, or a larger background with the same name, triggers a new band maximum.
    const bool backCached =
        RMFileName[kSignBack] == bName && PLTSignBackTag == bName && signEncloses(RMMat[kSignBack], B_);
    // The signature cache needs the tag and all five signature-derived stores named after the
    // signature and enclosing it. If any one is stale, all of them are rebuilt.
    bool maskCached = PLTSignMaskTag == sName;
    for (int32_t k : {kSignAlpha, kSignColour, kSignMask, kSignExtent, kSignCore})
      maskCached = maskCached && RMFileName[static_cast<size_t>(k)] == sName && signEncloses(RMMat[k], S_);

    if (!backCached) {
      text("BGR PASS", true);
      clearMargin(B_, bStore_);
      if (aborted()) return false;
      SUBChrMaxBand(B_, bStore_, RMMat[kSignBack], kSignBack);
      if (aborted()) return false;
      // Names are recorded only after the pass has passed both abort checks.
      RMFileName[kSignBack] = bName;
      PLTSignBackTag = bName;
    }
    // Reached also after a fresh background pass: the signature stores do not depend on the
    // background.
    if (maskCached) return true;

    text("ALPHA PASS", true);
    // Only the interactive stamp clears the signature's border before the alpha separation; both
    // stamps clear it before the band maximum below.
    if (interactive_) {
      clearMargin(S_, sStore_);
      if (aborted()) return false;
    }
    SUBAriAlphaSep(S_, sStore_, RMMat[kSignColour], kSignColour);
    if (aborted()) return false;
    RMFileName[kSignAlpha] = sName;
    RMFileName[kSignColour] = sName;

    text("MONO PASS", true);
    clearMargin(S_, sStore_);
    if (aborted()) return false;
    SUBChrMaxBand(S_, sStore_, RMMat[kSignCore], kSignCore);
    if (aborted()) return false;
    RMFileName[kSignCore] = sName;

    text("1ST FILTER BLOCK", true);
    if (set_.m >= 1) {
      if (!knockOutDilate(kSignCore, kSignScratch, kSignExtent, set_.m, [] { return aborted(); })) return false;
    } else {
      DIPBasCopyArray(kSignCore, kSignExtent);
    }
    // The placeholder name keeps the half-built extent from matching the cache test until the
    // second dilation finishes and gives it the signature's name.
    RMFileName[kSignExtent] = "<Zwischenbild>";

    text("2ND FILTER BLOCK", false);
    text("MASK PASS", false);
    SUBRadBinarise(RMMat[kSignExtent], kSignExtent, RMMat[kSignMask], kSignMask, 0.5f, 1.0f);
    if (interactive_ && aborted()) return false;
    // The mask's header levels are set after binarising, before the mask is smoothed.
    RMHeader[kSignMask].RadBLev = 1 * 10000;
    RMHeader[kSignMask].RadWLev = 0;
    // A filter matrix of ones with gain 1/n turns each FIR pass into a mean over n pixels. The 1 x
    // n pass followed by the n x 1 pass gives an n x n box average. Example: n = 5 gives gain 0.2
    // per pass.
    for (auto& row : GLBFilterMatrix) row.fill(1.0f);
    // Below 3 no smoothing is done and the mask stays binary.
    const int32_t n = knockOutSoftSize(set_.m, set_.sharpness);
    if (n >= 3) {
      const float gain = static_cast<float>(1.0 / n);
      DIPBasFirFilter(RMMat[kSignMask], kSignMask, RMMat[kSignScratch], kSignScratch, GLBFilterMatrix, 1, n, gain,
                      0.0f);
      if (aborted()) return false;
      DIPBasFirFilter(RMMat[kSignScratch], kSignScratch, RMMat[kSignMask], kSignMask, GLBFilterMatrix, n, 1, gain,
                      0.0f);
      if (aborted()) return false;
    }
    RMFileName[kSignMask] = sName;

    text("3RD FILTER BLOCK", false);
    // Dilates the extent in place a second time, so the extent reaches twice the margin beyond the
    // core.
    if (set_.m >= 1 &&
        !knockOutDilate(kSignExtent, kSignScratch, kSignExtent, set_.m, [] { return aborted(); }))
      return false;
    RMFileName[kSignExtent] = sName;

    text("4TH FILTER BLOCK", false);
    // A horizontal then a vertical 3-wide minimum form a 3 x 3 minimum, shrinking the core by one
    // pixel on each side. Outside interactive mode these passes are not interrupted.
    SUBFilRank(RMMat[kSignCore], kSignCore, RMMat[kSignScratch], kSignScratch, 3, "Minimum Horizontal");
    if (interactive_ && aborted()) return false;
    SUBFilRank(RMMat[kSignScratch], kSignScratch, RMMat[kSignCore], kSignCore, 3, "Minimum Vertical");
    if (interactive_ && aborted()) return false;
    // The tag is written last, only when every pass has completed.
    PLTSignMaskTag = sName;
    return true;
  }

  // The OP PASS announcement: the scratch store goes before the compositing.
  void beginComposite() {
    // Frees the scratch before compositing; the destructor's later free happens on the same
    // condition.
    if (GLBTestGeneration == 0) DIPBasFreeStore(kSignScratch);
    text("OP PASS", true);
  }

  // The text is always set, but it is only redrawn in interactive mode and when asked.
  void text(const std::string& word, bool refreshInteractive) {
    platform::StatusSink& t = HFS().Text1();
    t.setText(word);
    if (interactive_ && refreshInteractive) t.refresh();
  }

  // Abort is signalled by the routines called in the passes setting FIXErrCode to 90.
  static bool aborted() { return FIXErrCode == 90; }

 private:
  static void clearMargin(ImageMatrix& m, int32_t store) {
    int32_t mode = 0;
    double c = 0;
    SUBResOuterBorder(m, store, mode, c, 16);
  }

  // References to the caller's images; a stamp must not outlive them.
  ImageMatrix& B_;
  ImageMatrix& S_;
  int32_t bStore_, sStore_;
  bool interactive_;
  SignSettings set_;
};

// The composite rule for one pixel of nb bands: the background values b, the
// signature's colour c, the result into v; true when a value changed.
inline bool signComposite(const SignSettings& set, float threshold, float a, float mu, float E, float C, float M,
                          const float* b, const float* c, float* v, int64_t nb) {
  // e is the strength left after subtracting how far the halo extent E rises above the background
  // maximum M. The negated test also turns NaN into 0. f = e / M is capped at 1, and keep scales
  // the background down by the halo. Example: L = 102, E = 80, M = 50 gives e = 72 and f = 1.44,
  // capped to 1. With a = 0.2 and mu = 0.5, keep = 0.8 * 0.5 = 0.4, so b = 200 and c = 100 give x
  // = 80 + 20 = 100.
  float e = set.L - (E - M);
  if (!(e >= 0.0f)) e = 0.0f;
  float f = M > threshold ? e / M : 0.0f;
  if (f > 1.0f) f = 1.0f;
  // Core pixels take only the signature's colour times alpha, dropping the background entirely.
  const bool core = C > 0.5f;
  const float keep = (1.0f - a) * (1.0f - f * mu);
  bool changed = false;
  for (int64_t k = 0; k < nb; ++k) {
    float x = core ? a * c[k] : keep * b[k] + a * c[k];
    // Also catches NaN from an alpha of 0.
    if (!(x >= 0.0f)) x = 0.0f;
    if (x > 255.0f) x = 255.0f;
    v[k] = x;
    // Only values that differ from the background mark the pixel, so unchanged pixels are never
    // written.
    if (x != b[k]) changed = true;
  }
  return changed;
}

// Bounds are inclusive on both ends.
bool signInside(const ImageMatrix& m, int64_t x, int64_t y) {
  return x >= m.xlo() && x <= m.xhi() && y >= m.ylo() && y <= m.yhi();
}

// A finite position within 2^40 as a whole pixel position, halves to even.
bool signPixel(double x, double y, int64_t& ix, int64_t& iy) {
  // 2^40 keeps the rounded value well inside int64_t; NaN and infinities fail the test.
  constexpr double kLimit = 1099511627776.0;
  if (!(std::fabs(x) < kLimit && std::fabs(y) < kLimit)) return false;
  ix = static_cast<int64_t>(PLTRoundEven(x));
  iy = static_cast<int64_t>(PLTRoundEven(y));
  return true;
}

}  // namespace

// ---- POINTSIGN --------------------------------------------------------------------------

void PLTPointSign(ImageMatrix& B, int32_t bStore, ImageMatrix& S, int32_t sStore, const QRLList<double>& p) {
  const FIXHeader& hB = storeHeader(bStore);
  const FIXHeader& hS = storeHeader(sStore);
  needPoint(p);
  PLTInitIfNeeded();
  // A non-finite offset returns before any pass, leaving every cache untouched.
  if (!std::isfinite(p(1)) || !std::isfinite(p(2))) return;
  SignStamp stamp(B, bStore, S, sStore, false);
  platform::ProgressSink& bar = HFS().ProgressBar1();
  // Resets the progress bar to a maximum of 1 on every return, including an abort in passes() or
  // from the progress call.
  struct BarBack {
    platform::ProgressSink& bar;
    ~BarBack() { bar.setMax(1); }
  } barBack{bar};
  if (!stamp.passes()) return;
  stamp.beginComposite();
  const SignSettings& set = stamp.settings();

  const ImageMatrix& alpha = RMMat[kSignAlpha];
  const ImageMatrix& mask = RMMat[kSignMask];
  const ImageMatrix& extent = RMMat[kSignExtent];
  const ImageMatrix& core = RMMat[kSignCore];
  const ImageMatrix& colour = RMMat[kSignColour];
  const ImageMatrix& back = RMMat[kSignBack];
  const int64_t nbS = S.nb(), nbB = B.nb(), nbC = colour.nb();
  const int64_t bandStride = B.nx() * B.ny();
  // Composed bands: S's that B has; B's further bands are written as 0.
  const int64_t nbK = std::min(nbS, nbB);
  float c[32], b[32], v[32];
  bar.setMax(static_cast<double>(S.yhi() / 20));
  // Maps forward: each signature pixel goes at scale 1 through geo coordinates shifted by p to one
  // background pixel. Pixels that round outside B are skipped.
  for (int64_t i = S.ylo(); i <= S.yhi(); ++i) {
    for (int64_t j = S.xlo(); j <= S.xhi(); ++j) {
      double gx = 0, gy = 0, tx = 0, ty = 0;
      FIXCoordImg2Geo(hS, static_cast<double>(j), static_cast<double>(i), gx, gy);
      FIXCoordGeo2Img(hB, gx + p(1), gy + p(2), tx, ty);
      int64_t x = 0, y = 0;
      if (!signPixel(tx, ty, x, y) || !signInside(B, x, y)) continue;
      // Outside the background's band-maximum store M is 0, so f becomes 0 and no halo darkening
      // applies.
      const float M = signInside(back, x, y) ? back.at(x, y, 1) : 0.0f;
      const float* px = &B.at(x, y, 1);
      for (int64_t k = 0; k < nbK; ++k) {
        b[k] = px[k * bandStride];
        // Colour bands beyond the colour store's count composite as 0.
        c[k] = k < nbC ? colour.at(j, i, k + 1) : 0.0f;
      }
      // The background threshold here is 0.1, against 0.5 in the interactive stamp.
      if (!signComposite(set, 0.1f, alpha.at(j, i, 1), mask.at(j, i, 1), extent.at(j, i, 1), core.at(j, i, 1), M, b,
                         c, v, nbK))
        continue;
      for (int64_t k = nbK; k < nbB; ++k) v[k] = 0.0f;
      PLTPixelRaw(B, static_cast<double>(x), static_cast<double>(y), v);
    }
    // Returning here leaves the stamp's destructor to free the scratch and BarBack to reset the
    // bar.
    if (DIPBasProgress(static_cast<int32_t>(i), kSignTitle) != 0) return;
  }
}

// ---- the interactive stamp ------------------------------------------------------------------

void PLTSetSignatures(ImageMatrix& B, int32_t bStore, ImageMatrix& S, int32_t sStore, const QRLList<double>& p) {
  const FIXHeader& hB = storeHeader(bStore);
  const FIXHeader& hS = storeHeader(sStore);
  needPoint(p);
  PLTInitIfNeeded();
  const std::string title = "Signaturen setzen: Warnung";
  // Only a warning: the stamp continues with differing band counts.
  if (B.nb() != S.nb())
    platform::MsgBox("Warnung: Signatur und Hintergrundbild haben abweichende Bandzahlen (" +
                         std::to_string(B.nb()) + " und " + std::to_string(S.nb()) +
                         "). Das könnte nicht korrekt funktionieren.",
                     platform::kMbOK, title);
  double bpx = 0, bpy = 0, spx = 0, spy = 0;
  FIXCoordGetPixelSize(hB, bpx, bpy);
  FIXCoordGetPixelSize(hS, spx, spy);
  // Signature-to-background pixel size ratio. Example: 2 m signature pixels on a 1 m background
  // give 2, which is accepted. The negated range test also rejects NaN from a zero or invalid
  // pixel size.
  const double rx = spx / bpx, ry = spy / bpy;
  if (!(rx >= 0.25 && rx <= 4 && ry >= 0.25 && ry <= 4)) {
    platform::MsgBox("Pixelgrößenverhältnis Signatur/Hintergrundbild (x: " + platform::formatNumber(rx) +
                         "/y: " + platform::formatNumber(ry) +
                         ") < 0,25 oder > 4. Das ergibt keine gute Qualität, darum Abbruch.",
                     platform::kMbOK, title);
    return;
  }
  // The scale is given in percent and clamped to 0.5..2. Example: 150 gives 1.5.
  const double s = std::clamp(PLTSignScale / 100.0, 0.5, 2.0);
  if (!std::isfinite(p(1)) || !std::isfinite(p(2))) return;

  // Kept outside the block so the message is written after the stamp has freed the scratch.
  bool aborted = false;
  {
    SignStamp stamp(B, bStore, S, sStore, true);
    aborted = !stamp.passes();
    if (!aborted) {
      stamp.text("OPERATION ...", true);
      // The target box: S's corners (-11, -11) and (X + 12, Y + 12) scaled about
      // the geo origin and moved to p.
      auto corner = [&](double ix, double iy, double& x, double& y) {
        double gx = 0, gy = 0;
        FIXCoordImg2Geo(hS, ix, iy, gx, gy);
        FIXCoordGeo2Img(hB, gx * s + p(1), gy * s + p(2), x, y);
      };
      double ax = 0, ay = 0, bx = 0, by = 0;
      // The corners lie 11 to 12 pixels beyond the signature on each side, so the box also covers
      // the halo.
      corner(-11, -11, ax, ay);
      corner(static_cast<double>(headerX(hS)) + 12, static_cast<double>(headerY(hS)) + 12, bx, by);
      // Only B's array shrunk by 4 is drawn into; the box is cut to it before
      // its corners become whole numbers.
      const double lx = static_cast<double>(B.xlo() + 4), hx = static_cast<double>(B.xhi() - 4);
      const double ly = static_cast<double>(B.ylo() + 4), hy = static_cast<double>(B.yhi() - 4);
      const int64_t x0 = static_cast<int64_t>(PLTRoundEven(std::clamp(std::min(ax, bx), lx, hx)));
      const int64_t x1 = static_cast<int64_t>(PLTRoundEven(std::clamp(std::max(ax, bx), lx, hx)));
      const int64_t y0 = static_cast<int64_t>(PLTRoundEven(std::clamp(std::min(ay, by), ly, hy)));
      const int64_t y1 = static_cast<int64_t>(PLTRoundEven(std::clamp(std::max(ay, by), ly, hy)));
      // A non-finite corner stops the pixel loop before any pixel is touched.
      const bool boxFinite = std::isfinite(ax) && std::isfinite(ay) && std::isfinite(bx) && std::isfinite(by);
      stamp.beginComposite();
      platform::ProgressSink& bar = HFS().ProgressBar1();
      bar.setMax(static_cast<double>((y1 - y0) / 20));

      const SignSettings& set = stamp.settings();
      const ImageMatrix& back = RMMat[kSignBack];
      // Bands beyond 32 are not composited, so the pixel buffers are never overrun.
      const int64_t nbB = std::min<int64_t>(B.nb(), 32), nbC = RMMat[kSignColour].nb();
      const int64_t bandStride = B.nx() * B.ny();
      // Samples are taken only 4 pixels inside the signature, so the interpolation stays within
      // its stores.
      const double sxlo = static_cast<double>(S.xlo() + 4), sxhi = static_cast<double>(S.xhi() - 4);
      const double sylo = static_cast<double>(S.ylo() + 4), syhi = static_cast<double>(S.yhi() - 4);
      QRLList<float> sample(1, std::max<int64_t>(nbC, 1), 0.0f);
      float b[32], c[32], v[32], aux[4];
      // The order matches signComposite's a, mu, E and C arguments.
      const int32_t aux4[4] = {kSignAlpha, kSignMask, kSignExtent, kSignCore};
      for (int64_t y = y0; boxFinite && y <= y1; ++y) {
        for (int64_t x = x0; x <= x1; ++x) {
          const float M = signInside(back, x, y) ? back.at(x, y, 1) : 0.0f;
          double gx = 0, gy = 0, sx = 0, sy = 0;
          FIXCoordImg2Geo(hB, static_cast<double>(x), static_cast<double>(y), gx, gy);
          // Maps backward from each box pixel: unshift by p, divide by the scale, then convert to
          // signature coordinates. Every target pixel gets its own sample, so an enlarged
          // signature leaves no gaps.
          FIXCoordGeo2Img(hS, (gx - p(1)) / s, (gy - p(2)) / s, sx, sy);
          // Beyond the signature nothing is sampled: the pixel stays.
          if (!(sx >= sxlo && sx <= sxhi && sy >= sylo && sy <= syhi) || RESGeoInterpolateHook == nullptr) continue;
          int32_t mode = 2;
          for (int q = 0; q < 4; ++q) {
            RESGeoInterpolateHook(RMMat[aux4[q]], aux4[q], sample, sx, sy, mode);
            // Only the first band of each auxiliary store is used.
            aux[q] = sample(1);
          }
          // The colour is sampled last, so `sample` holds its bands when they are read below.
          RESGeoInterpolateHook(RMMat[kSignColour], kSignColour, sample, sx, sy, mode);
          const float* px = &B.at(x, y, 1);
          for (int64_t k = 0; k < nbB; ++k) {
            b[k] = px[k * bandStride];
            c[k] = k < nbC ? sample(static_cast<int32_t>(k + 1)) : 0.0f;
          }
          if (signComposite(set, 0.5f, aux[0], aux[1], aux[2], aux[3], M, b, c, v, nbB))
            PLTPixelRaw(B, static_cast<double>(x), static_cast<double>(y), v);
        }
        // A non-zero progress result ends the box loop and marks the run as aborted.
        if (DIPBasProgress(static_cast<int32_t>(y), kSignTitle) != 0) {
          aborted = true;
          break;
        }
      }
    }
  }
  // The abort message is set only on abort, but the line is refreshed in every case.
  if (aborted) HFS().Text2().setText("Funktion abgebrochen");
  HFS().Text2().refresh();
}
