// QPSUBARI: the colour, binary and intelligent knock-outs ("Freistellen").
#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QMSQUEEZ.h"
#include "core/QPDIPBAS_stores.h"
#include "fixlib/FIXLIB.h"
#include "platform/dialogs.h"
#include "raster/QPDIPBAS_filters.h"
#include "raster/QPSUBARI_align.h"
#include "raster/QPSUBFIL_rank.h"
#include "raster/QPSUBRAD.h"
#include "raster/QPSUBRES.h"
#include "raster/RasterFrame.h"
#include "raster/knockout/QPSUBARI_knockout.h"
#include "terrain/QPSUBCHR.h"

// Computes c = (100 - h) / 100 * 2w, rounds it to the nearest integer, and makes it odd with
// 2*(m/2)+1, capped at 33. For w = 5, h = 30: c = 7, so n = 7. For w = 4, h = 0: c = 8, so n = 9.
// For w = 20, h = 0: 41 is capped to 33. For h = 100 the result is 1, which soften skips.
int32_t knockOutSoftSize(int32_t w, int32_t h) {
  const double c = (100.0 - h) / 100.0 * (2.0 * w);
  const int64_t m = static_cast<int64_t>(std::nearbyint(c));
  const int64_t n = 2 * (m / 2) + 1;
  return static_cast<int32_t>(std::min<int64_t>(n, 33));
}

namespace {

// Window sizes of the seam dilation by width 1..20: horizontal and vertical
// passes (HV), diagonal and antidiagonal passes (DG).
constexpr int32_t kHV[21] = {0, 3, 5, 3, 5, 7, 5, 7, 9, 7, 9, 11, 9, 11, 13, 11, 13, 15, 13, 15, 17};
// Both tables are indexed by width. They need 1 <= w <= 20: limitWidth enforces the upper bound,
// and callers dilate only when w >= 1. Entry 0 is never used.
constexpr int32_t kDG[21] = {0, 1, 1, 3, 3, 3, 5, 5, 5, 7, 7, 7, 9, 9, 9, 11, 11, 11, 13, 13, 13};

// Same frame call as the alpha separation's: recording faults, with the third argument true only
// when GLBTestGeneration is 0.
template <class Body>
void knockoutRecording(Body&& body) {
  raster::runOperation(raster::FaultStyle::Recording, "", GLBTestGeneration == 0, std::forward<Body>(body));
}

// A percentage held to 0..100 for the caller; its fraction in single precision.
float percent(int32_t& p) {
  // Writes the clamped value back so the caller sees it. For example, 150 becomes 100, which gives
  // 1.0f.
  p = std::clamp(p, 0, 100);
  return static_cast<float>(static_cast<double>(p) / 100.0);
}

// Only the upper bound is held. A width below 1 stays as it is, and callers take their no-dilation
// branch for it.
void limitWidth(int32_t& w) {
  if (w > 20) w = 20;
}

std::string knockoutUpperPrefix(const FIXHeader& h, size_t n) {
  std::string s = h.RadMode.str().substr(0, n);
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Applied to an input store before its mask, seam or maximum band is taken from it.
void clearMargin(ImageMatrix& m, int32_t store) {
  int32_t mode = 1;
  double c = 0.0;
  SUBResOuterBorder(m, store, mode, c, 16);
}

// Four maximum filters, from -> s1 -> s2 -> s1 -> s2, by the width's window
// sizes (w 1..20). stop() after each call ends the chain when it says so.
template <class Stop>
bool dilate(int32_t from, int32_t s1, int32_t s2, int32_t w, Stop&& stop) {
  // The passes alternate between s1 and s2, so the result ends in s2 and s1 holds an intermediate.
  // The smart knock-out passes the same store as from and s2; that works because from is read only
  // by the first pass.
  const struct {
    int32_t src, dst;
    const char* text;
    int32_t N;
  } passes[4] = {{from, s1, "Maximum Horizontal", kHV[w]},
                 {s1, s2, "Maximum Vertical", kHV[w]},
                 {s2, s1, "Maximum Diagonal", kDG[w]},
                 {s1, s2, "Maximum Antidiagonal", kDG[w]}};
  for (const auto& p : passes) {
    SUBFilRank(RMMat[p.src], p.src, RMMat[p.dst], p.dst, p.N, p.text);
    // A true stop() skips the remaining passes and returns false, leaving a partial result in s1
    // or s2.
    if (stop()) return false;
  }
  return true;
}

}  // namespace

// Wraps the template in std::function so code outside this unit can call the same dilation.
bool knockOutDilate(int32_t from, int32_t s1, int32_t s2, int32_t w, const std::function<bool()>& stop) {
  return dilate(from, s1, s2, w, stop);
}

namespace {

// soften filters with GLBFilterMatrix, so this must run before it: every coefficient is 1, and the
// gain turns each pass into a mean.
void kernelOnes() {
  for (auto& row : GLBFilterMatrix) row.fill(1.0f);
}


// The n x n box mean of store s as two passes through the scratch store.
template <class Stop>
bool soften(int32_t s, int32_t scratch, int32_t w, int32_t h, Stop&& stop) {
  // An n below 3 returns true without touching s, so a zero width or a hardness near 100 leaves
  // the store unsoftened.
  const int32_t n = knockOutSoftSize(w, h);
  if (n < 3) return true;
  const float gain = static_cast<float>(1.0 / n);
  // First a 1 by n pass from s into scratch, then an n by 1 pass back into s, each scaled by 1/n,
  // so the smoothed image ends in s.
  DIPBasFirFilter(RMMat[s], s, RMMat[scratch], scratch, GLBFilterMatrix, 1, n, gain, 0.0f);
  if (stop()) return false;
  DIPBasFirFilter(RMMat[scratch], scratch, RMMat[s], s, GLBFilterMatrix, n, 1, gain, 0.0f);
  return !stop();
}

// Store numbers shared by buildSeam and the colour and binary knock-outs: the seam, an
// intermediate, and the mask.
constexpr int32_t kSeam = 28, kMid = 29, kMask = 30;

// The seam of the colour and binary knock-outs: store 30 dilated into 28 (or
// copied when w < 1), softened through 29. Aborts inside a filter end only
// that filter.
void buildSeam(int32_t& width, int32_t hardness) {
  // Never stops the chain. A failure inside a filter leaves FIXErrCode set, but the seam is still
  // built to the end.
  const auto goOn = [] { return false; };
  limitWidth(width);
  if (width >= 1) {
    // The dilated seam ends in kSeam, the chain's second store. kMid holds the intermediate and is
    // freed right after.
    dilate(kMask, kMid, kSeam, width, goOn);
    DIPBasFreeStore(kMid);
  } else {
    DIPBasCopyArray(kMask, kSeam);
  }
  kernelOnes();
  // Uses the width already held to 20, and kMid as the scratch store for the two box passes.
  soften(kSeam, kMid, width, hardness, goOn);
  if (GLBTestGeneration == 0) DIPBasFreeStore(kMid);
}

// Row buffers of one thread for the sampled foreground stores.
struct Rows {
  std::vector<float> a, b, c, d;
  // All four buffers get n floats. b, c and d are sized by copying a.
  explicit Rows(int64_t n) : a(static_cast<size_t>(n)), b(a), c(a), d(a) {}
};

// Foreground stores sampled on A's grid: directly when they share A's
// geometry and grid, else through geo coordinates (0 outside).
struct Foreground {
  subari::GeoSampler sampler;
  // True when rows can be read straight from the store with no sampling.
  bool direct = false;

  void build(const FIXHeader& hA, const ImageMatrix& A, const FIXHeader& hF, const ImageMatrix& F, double dx = 0.0,
             double dy = 0.0) {
    // Direct reading needs no offset, the same geometry, and the same x and y bounds. Any
    // difference builds the sampler instead, with the given offset.
    direct = dx == 0.0 && dy == 0.0 && subari::sameGeometry(hA, hF) && A.xlo() == F.xlo() && A.xhi() == F.xhi() &&
             A.ylo() == F.ylo() && A.yhi() == F.yhi();
    if (!direct) sampler.build(hA, A, hF, F, true, dx, dy);
  }
  // Row y of A's grid from band `band` of M (a store on F's grid).
  const float* row(const ImageMatrix& M, int64_t y, int64_t band, float* buf) const {
    // Direct mode returns the store's own row and leaves buf untouched. Sampled mode fills buf and
    // returns it, with 0 where A's pixel falls outside the store.
    if (direct) return M.row(y, band);
    sampler.gather(M, y, band, 0.0f, buf);
    return buf;
  }
};

}  // namespace

// Pixels covered by the mask take B's value. Everywhere else A is faded by the softened seam, band
// by band, into T on A's grid. Stores with differing band counts set FIXErrCode to 72 and stop
// before anything is written.
void SUBAriKnockOutColour(const ImageMatrix& A, int32_t storeA, ImageMatrix& B, int32_t storeB, ImageMatrix& T,
                          int32_t storeT, int32_t& width, int32_t& strength, int32_t& hardness) {
  knockoutRecording([&] {
    raster::requireStore(storeA);
    raster::requireStore(storeB);
    raster::requireStore(storeT);
    if (RMHeader[storeA].ImgNofB.lo != RMHeader[storeB].ImgNofB.lo) {
      FIXErrCode = 72;
      return;
    }
    hardness = std::clamp(hardness, 0, 100);
    const float k = percent(strength);
    subari::requireBands(A, 1);
    const FIXHeader hA = RMHeader[storeA];
    // T takes A's header. When A and B have different modes, T is reduced to one mono band, and
    // only that band is computed.
    RMHeader[storeT] = hA;
    RMOccupied[storeT] = -1;
    int64_t bands = A.bhi();
    if (!(hA.RadMode == RMHeader[storeB].RadMode)) {
      platform::MsgBox(subari::kChromaText, platform::kMbOK, "Freistellen");
      RMHeader[storeT].RadMode = "MONO";
      RMHeader[storeT].ImgNofB = {1, 0};
      bands = 1;
    }
    subari::requireBands(B, bands);
    // T is zeroed on A's grid with bands 1..bands.
    T.redim(A.xlo(), A.xhi(), A.ylo(), A.yhi(), 1, bands, 0.0f);

    // Only B's matrix may set the mask.
    clearMargin(B, storeB);

    ImageMatrix& M = RMMat[kMask];
    FIXHeader& hM = RMHeader[kMask];
    // The mask takes B's geometry but is always a single mono band. It is zeroed on B's grid by
    // the redim below.
    hM = RMHeader[storeB];
    hM.RadMode = "MONO";
    hM.ImgNofB = {1, 0};
    RMFileName[kMask] = "<Freistellungsmaske>";
    RMOccupied[kMask] = -1;
    M.redim(B.xlo(), B.xhi(), B.ylo(), B.yhi(), 1, 1, 0.0f);
    HFSStatus("Binärisieren ...");
    const int64_t nb = B.nx();
    // A pixel is set to 255 if any of B's bands exceeds 0.5 there. Otherwise it stays 0.
    for (int64_t y = B.ylo(); y <= B.yhi(); ++y) {
      float* m = M.row(y, 1);
      for (int64_t band = 1; band <= bands; ++band) {
        const float* b = B.row(y, band);
        for (int64_t x = 0; x < nb; ++x)
          if (b[x] > 0.5f) m[x] = 255.0f;
      }
    }
    raster::status("Binärisieren: Fertig.");

    // The width is held to 20 here and written back to the caller.
    buildSeam(width, hardness);

    const ImageMatrix& S = RMMat[kSeam];
    subari::requireBands(S, 1);
    subari::requireBands(M, 1);
    subari::requireSameGrid(B, S);
    subari::requireSameGrid(B, M);
    Foreground fg;
    // B, the seam and the mask share B's grid (checked above), so one sampler serves all three
    // stores.
    fg.build(hA, A, RMHeader[kSeam], B);
    const int64_t n = A.nx();
    const double kd = k;
    // One set of row buffers per pool thread, so rows computed at the same time never share a
    // buffer.
    raster::PerWorker<Rows> rows(Rows{n});
    for (int64_t band = 1; band <= bands; ++band) {
      raster::setProgressMax(A);
      const std::string title = "Freistellung (Band " + FIXDescRoman(static_cast<double>(band)) + "/farbwertig)";
      const bool goOn = raster::rowLoop(A.ylo(), A.yhi(), title, [&](int64_t y) {
        Rows& r = rows.local();
        const float* b = fg.row(B, y, band, r.a.data());
        const float* s = fg.row(S, y, 1, r.b.data());
        const float* m = fg.row(M, y, 1, r.c.data());
        const float* a = A.row(y, band);
        float* out = T.row(y, band);
        // Computed in double. For strength 50 (k = 0.5), s = 255 and a = 200: (255 - 127.5) / 255
        // * 200 = 100. Where s = 0, A is copied unchanged.
        for (int64_t x = 0; x < n; ++x)
          out[x] = m[x] > 0.0f ? b[x]
                               : static_cast<float>((255.0 - static_cast<double>(s[x]) * kd) / 255.0 *
                                                    static_cast<double>(a[x]));
        return raster::RowSpan{out, n};
      });
      // An abort returns before the "Fertig" status, so the seam and mask stores stay occupied.
      if (!goOn) return;
    }
    raster::status("Freistellung (farbwertig): Fertig.");
    // During test generation the seam and mask stay in their stores.
    if (GLBTestGeneration == 0) {
      DIPBasFreeStore(kSeam);
      DIPBasFreeStore(kMask);
    }
  });
}

// The clipped line work acts as its own opacity over A faded by the seam. In CMYK images, bands 1
// to 3 are only faded.
void SUBAriKnockOutBinary(const ImageMatrix& A, int32_t storeA, ImageMatrix& B, int32_t storeB, ImageMatrix& T,
                          int32_t storeT, int32_t& width, int32_t& strength, int32_t& hardness) {
  knockoutRecording([&] {
    raster::requireStore(storeA);
    raster::requireStore(storeB);
    raster::requireStore(storeT);
    if (RMHeader[storeA].ImgNofB.lo != RMHeader[storeB].ImgNofB.lo) {
      FIXErrCode = 72;
      return;
    }
    hardness = std::clamp(hardness, 0, 100);
    const float k = percent(strength);
    subari::requireBands(A, 1);
    const FIXHeader hA = RMHeader[storeA];
    raster::prepareTarget(A, storeA, T, storeT);
    clearMargin(B, storeB);

    // The line work held to 0..255 is its own opacity.
    double limit = 255.0;
    SUBRadConstOp(B, storeB, RMMat[kMask], kMask, limit, "CLIP");

    buildSeam(width, hardness);

    const ImageMatrix& S = RMMat[kSeam];
    const ImageMatrix& L = RMMat[kMask];
    subari::requireBands(S, 1);
    subari::requireBands(L, 1);
    subari::requireSameGrid(B, S);
    subari::requireSameGrid(B, L);
    // Decided from the first four letters of A's mode, case ignored.
    const bool cmyk = knockoutUpperPrefix(hA, 4) == "CMYK";
    Foreground fg;
    fg.build(hA, A, RMHeader[kSeam], B);
    const int64_t n = A.nx();
    const double kd = k;
    raster::PerWorker<Rows> rows(Rows{n});
    for (int64_t band = A.blo(); band <= A.bhi(); ++band) {
      raster::setProgressMax(A);
      // A CMYK image's bands 1 to 3 get only the fade. Band 4, and every band of other modes, also
      // gets the line-work blend.
      const bool fadeOnly = cmyk && band <= 3;
      const std::string title = "Freistellung (Band " + FIXDescRoman(static_cast<double>(band)) + "/binär)";
      const bool goOn = raster::rowLoop(A.ylo(), A.yhi(), title, [&](int64_t y) {
        Rows& r = rows.local();
        const float* s = fg.row(S, y, 1, r.a.data());
        const float* l = fg.row(L, y, 1, r.b.data());
        const float* a = A.row(y, band);
        float* out = T.row(y, band);
        for (int64_t x = 0; x < n; ++x) {
          const double t =
              (255.0 - static_cast<double>(s[x]) * kd) / 255.0 * static_cast<double>(a[x]);
          if (fadeOnly) {
            out[x] = static_cast<float>(t);
          } else {
            // Where l = 255, c = 0 and the output is 255. Where l = 0, c = 1 and the output is t.
            // Where l = 102, c = 0.6 and the output is 40.8 + 0.6t.
            const float c = (255.0f - l[x]) / 255.0f;
            out[x] = l[x] * (1.0f - c) + c * static_cast<float>(t);
          }
        }
        return raster::RowSpan{out, n};
      });
      if (!goOn) return;
    }
    raster::status("Freistellung (binär) : Fertig.");
    if (GLBTestGeneration == 0) {
      DIPBasFreeStore(kSeam);
      DIPBasFreeStore(kMask);
    }
  });
}

// A is faded where B's pseudo-foreground outweighs A's maximum band by less than the difference,
// and then mixed with B's full colour by B's alpha. Scratch stores 26 to 31 carry the intermediate
// images. Modes that differ set FIXErrCode to 72.
void SUBAriKnockOutSmart(ImageMatrix& A, int32_t storeA, ImageMatrix& B, int32_t storeB, ImageMatrix& T,
                         int32_t storeT, int32_t& width, int32_t& difference, int32_t& hardness, double dx,
                         double dy) {
  // kAlpha is store 20, the store where SUBAriAlphaSep leaves its alpha image.
  constexpr int32_t kFull = 26, kSmartMask = 27, kFore = 28, kProto = 29, kBack = 30, kScratch = 31, kAlpha = 20;
  static const std::string kTitle = "Vordergrundbild intelligent freistellen";
  knockoutRecording([&] {
    raster::requireStore(storeA);
    raster::requireStore(storeB);
    raster::requireStore(storeT);
    if (!(RMHeader[storeA].RadMode == RMHeader[storeB].RadMode)) {
      FIXErrCode = 72;
      return;
    }
    hardness = std::clamp(hardness, 0, 100);
    // The threshold in grey levels. A difference of 40 gives 0.4 * 255 = 102.
    const float g = percent(difference) * 255.0f;
    // Sets the box kernel that soften will use on the mask.
    kernelOnes();
    subari::requireBands(A, 1);
    raster::prepareTarget(A, storeA, T, storeT);

    platform::StatusSink& text1 = HFS().Text1();
    // A failed or aborted step ends the knock-out and clears its scratch stores.
    const auto stop = [&] {
      if (FIXErrCode == 0) return false;
      if (GLBTestGeneration == 0)
        for (int32_t s = kFull; s <= kScratch; ++s) DIPBasFreeStore(s);
      raster::status(kTitle + ": Abgebrochen.");
      return true;
    };

    text1.setText("ALPHA PASS");
    // Leaves B's full colour in kFull and its alpha in store 20. stop() then reads FIXErrCode as
    // the separation left it.
    SUBAriAlphaSep(B, storeB, RMMat[kFull], kFull);
    RMFileName[kFull] = "<Vordergrund/Vollfarbe>";
    RMFileName[kAlpha] = "<Vordergrund/Alphabild>";
    if (stop()) return;

    text1.setText("BGR PASS");
    clearMargin(A, storeA);
    if (stop()) return;
    SUBChrMaxBand(A, storeA, RMMat[kBack], kBack);
    RMFileName[kBack] = "<Pseudohintergrund>";
    if (stop()) return;

    text1.setText("MONO PASS");
    clearMargin(B, storeB);
    if (stop()) return;
    SUBChrMaxBand(B, storeB, RMMat[kProto], kProto);
    RMFileName[kProto] = "<Protosignatur>";
    if (stop()) return;

    text1.setText("1ST FILTER BLOCK");
    limitWidth(width);
    if (width >= 1) {
      // Dilates the protosignature through kScratch, so the result ends in kFore.
      if (!dilate(kProto, kScratch, kFore, width, stop)) return;
    } else {
      // Without dilation the pseudo-foreground is the undilated maximum band.
      DIPBasCopyArray(kProto, kFore);
      if (stop()) return;
    }
    RMFileName[kFore] = "<>";

    text1.setText("2ND FILTER BLOCK");

    text1.setText("MASK GENERATION");
    SUBRadBinarise(RMMat[kFore], kFore, RMMat[kSmartMask], kSmartMask, 0.5f, 1.0f);
    RMHeader[kSmartMask].RadWLev = 0;
    RMHeader[kSmartMask].RadBLev = 1 * 10000;
    RMFileName[kSmartMask] = "<Freistellungsmaske>";

    text1.setText("MASK FILTER");
    // Softens the mask through kScratch with the width already held to 20.
    if (!soften(kSmartMask, kScratch, width, hardness, stop)) return;

    text1.setText("3RD FILTER BLOCK");
    // Here from and the final store are both kFore, so the second dilation also ends in kFore.
    if (width >= 1 && !dilate(kFore, kScratch, kFore, width, stop)) return;
    RMFileName[kFore] = "<Pseudovordergrund>";

    text1.setText("4TH FILTER BLOCK");
    // The scratch store is no longer needed, so it is freed before the final pass.
    if (GLBTestGeneration == 0) DIPBasFreeStore(kScratch);

    text1.setText("OP PASS");
    const ImageMatrix& full = RMMat[kFull];
    const ImageMatrix& alpha = RMMat[kAlpha];
    const ImageMatrix& mask = RMMat[kSmartMask];
    const ImageMatrix& fore = RMMat[kFore];
    const ImageMatrix& back = RMMat[kBack];
    const int64_t bands = T.bhi();
    // Every store read is checked against the grid it is read on: a band or
    // a row the store lacks is the index fault, never a read beyond it.
    subari::requireBands(mask, 1);
    subari::requireBands(alpha, 1);
    subari::requireBands(fore, 1);
    subari::requireBands(back, 1);
    subari::requireBands(full, bands);
    subari::requireSameGrid(mask, alpha);
    subari::requireSameGrid(mask, fore);
    subari::requireSameGrid(A, back);
    const FIXHeader hA = RMHeader[storeA], hB = RMHeader[storeB];
    Foreground onMask, onFull;
    // Alpha and the pseudo-foreground share the mask's grid (checked above), so onMask samples all
    // three. The pseudo-background shares A's grid and is read directly.
    onMask.build(hA, A, hB, mask, dx, dy);
    onFull.build(hA, A, hB, full, dx, dy);
    raster::setProgressMax(A);
    const int64_t n = A.nx();
    raster::PerWorker<Rows> rows(Rows{n});
    raster::LoopOptions opt;
    opt.reset = [&](int64_t y) {
      // Zeroes row y of every target band, which is all that the row body writes.
      for (int64_t b = 1; b <= bands; ++b) std::fill(T.row(y, b), T.row(y, b) + n, 0.0f);
    };
    const bool goOn = raster::rowLoop(
        A.ylo(), A.yhi(), kTitle,
        [&](int64_t y) {
          Rows& r = rows.local();
          const float* al = onMask.row(alpha, y, 1, r.a.data());
          const float* m = onMask.row(mask, y, 1, r.b.data());
          const float* F = onMask.row(fore, y, 1, r.c.data());
          const float* P = back.row(y, 1);
          // The fade of each pixel, shared by its bands (kept in r.c over F).
          float* fade = r.c.data();
          for (int64_t x = 0; x < n; ++x) {
            const float f0 = F[x];
            // For g = 102, F = 200, P = 150: e = 52, q ≈ 0.347, f ≈ 0.784, so the fade is about
            // 0.272 times the mask.
            float e = g - (f0 - P[x]);
            if (e < 0.0f) e = 0.0f;
            // A background of 0.1 or less gives q = 0, which avoids dividing by a value near zero.
            float q = static_cast<double>(P[x]) > 0.1 ? e / P[x] : 0.0f;
            if (q > 1.0f) q = 1.0f;
            float f = f0 / 255.0f;
            if (f < 0.0f) f = 0.0f;
            if (f > 1.0f) f = 1.0f;
            fade[x] = q * f * m[x];
          }
          for (int64_t b = 1; b <= bands; ++b) {
            const float* c = onFull.row(full, y, b, r.d.data());
            const float* a = A.row(y, b);
            float* out = T.row(y, b);
            for (int64_t x = 0; x < n; ++x) {
              // A is dimmed by the fade, then mixed toward B's full colour by the alpha, and the
              // result is held to 0..255.
              const float t = (1.0f - fade[x]) * a[x];
              float v = (1.0f - al[x]) * t + al[x] * c[x];
              if (v < 0.0f) v = 0.0f;
              if (v > 255.0f) v = 255.0f;
              out[x] = v;
            }
          }
          // The span returned is band 1's row, though every band of row y has been written.
          return raster::RowSpan{T.row(y, 1), n};
        },
        opt);
    if (!goOn) return;
    raster::status(kTitle + ": Fertig.");
  });
}
