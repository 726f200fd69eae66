// QPSUBARI: the AGAD blend under a weight image, the weighted addition, the
// masked copy ("Einkopieren"), the underlay ("Unterlegen") and the grey
// transform.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "platform/dialogs.h"
#include "platform/fault.h"
#include "raster/QPSUBARI.h"
#include "raster/QPSUBARI_align.h"
#include "raster/QPSUBRES.h"
#include "raster/RasterFrame.h"

namespace {

// A header value in single precision; beyond the range the overflow fault.
float single(double v) {
  // Only a finite value beyond the single-precision range raises the overflow fault; anything
  // inside the range is narrowed by the cast.
  if (std::isfinite(v) && std::fabs(v) > FLT_MAX) platform::raiseFault(platform::kFaultOverflow);
  return static_cast<float>(v);
}

// The recording trap, installed only in the run generation.
template <class Body>
void recording(Body&& body) {
  // The recording trap is installed only when GLBTestGeneration is 0; in any other generation a
  // fault raised in the body passes on to the caller.
  raster::runOperation(raster::FaultStyle::Recording, "", GLBTestGeneration == 0, std::forward<Body>(body));
}

// T gets A's header and is marked occupied; when A's and B's colour models
// differ the OK-only box "Freistellen" is shown and only band 1 is combined.
// Returns the band count to combine.
int64_t targetHeader(const ImageMatrix& A, int32_t storeA, int32_t storeB, int32_t storeT) {
  const FIXHeader hA = RMHeader[storeA];
  RMHeader[storeT] = hA;
  RMOccupied[storeT] = -1;
  // With equal colour models every band of A is combined, so the count returned is A.bhi().
  if (hA.RadMode == RMHeader[storeB].RadMode) return A.bhi();
  platform::MsgBox(subari::kChromaText, platform::kMbOK, "Freistellen");
  RMHeader[storeT].RadMode = "MONO";
  RMHeader[storeT].ImgNofB = {1, 0};
  return 1;
}

void dimension(ImageMatrix& T, const ImageMatrix& A, int64_t bands) {
  // T takes A's column and row bounds, margin included, but always starts at band 1, and every
  // value is 0 before any operand is read.
  T.redim(A.xlo(), A.xhi(), A.ylo(), A.yhi(), 1, bands, 0.0f);
}

// The percentage of the masked copy and the underlay, held to 0..100 for the
// caller, as a single-precision factor.
float percentFactor(int32_t& p) {
  // The clamped value is written back through the reference, so a caller passing 150 gets 100 back
  // and a factor of 1.0; -5 becomes 0 and a factor of 0.0.
  p = std::clamp(p, 0, 100);
  return static_cast<float>(static_cast<double>(p) / 100.0);
}

// A clamp would turn an overflowed intermediate into a finite value and hide
// where the row's arithmetic failed. Such a value is stored as it is and the
// row stops there, so that the row check puts it back to 0 and raises the
// fault, as the program stops at the faulting pixel.
inline bool faultedAt(float v) { return !std::isfinite(v) && platform::fpFaulted(); }

}  // namespace

void SUBAriAgad(const ImageMatrix& A, int32_t storeA, const ImageMatrix& B, int32_t storeB, const ImageMatrix& W,
                int32_t storeW, ImageMatrix& T, int32_t storeT) {
  recording([&] {
    raster::requireStore(storeA);
    raster::requireStore(storeB);
    raster::requireStore(storeW);
    raster::requireStore(storeT);
    subari::requireBands(A, 1);
    // The three headers are copied before targetHeader writes the target's entry, so the geometry
    // tests and the sampling below still see the operands' own headers when storeT equals one of
    // their stores.
    const FIXHeader hA = RMHeader[storeA], hB = RMHeader[storeB], hW = RMHeader[storeW];
    const int64_t bands = targetHeader(A, storeA, storeB, storeT);
    // A second operand lacking bands is a fault before anything is read.
    subari::requireBands(B, bands);
    subari::requireBands(W, 1);
    dimension(T, A, bands);
    const float black = single(fixCur(hW.RadBLev));
    int64_t span = 0;
    // The white level minus the black level is taken in 64 bits; if that subtraction overflows,
    // the overflow fault is raised instead of a wrapped span being used.
    if (__builtin_sub_overflow(hW.RadWLev, hW.RadBLev, &span)) platform::raiseFault(platform::kFaultOverflow);
    float range = single(fixCur(span));
    // A zero span (white level equal to black level) is replaced by 1E-7, so the division below
    // yields a large finite value, which is then held to 0 or 1, rather than a division by zero.
    if (range == 0.0f) range = 1.0E-7f;

    // Pixel mode needs A to match both B and W; if either differs, both are sampled through geo
    // coordinates.
    const bool pixel = subari::sameGeometry(hA, hB) && subari::sameGeometry(hA, hW);
    subari::GeoSampler sampleB, sampleW;
    // The scratch rows are kept per worker and fetched with local(); in pixel mode they stay empty
    // because rows are read straight from B and W.
    raster::PerWorker<std::vector<float>> bRows(std::vector<float>{}), wRows(std::vector<float>{});
    if (pixel) {
      subari::requireSameGrid(A, B);
      subari::requireSameGrid(A, W);
    } else {
      sampleB.build(hA, A, hB, B, false);
      sampleW.build(hA, A, hW, W, false);
      // In geo mode each scratch row holds A.nx() values, the count that gather writes.
      bRows = raster::PerWorker<std::vector<float>>(std::vector<float>(static_cast<size_t>(A.nx())));
      // W's scratch rows are a copy of B's, so the two gathers never write into the same buffer.
      wRows = bRows;
    }
    raster::setProgressMax(A);
    const char* name = pixel ? "AGAD-Funktion in Bildkoordinaten" : "AGAD-Funktion in Geokoordinaten";
    const int64_t n = A.nx();
    for (int64_t band = 1; band <= bands; ++band) {
      const bool goOn = raster::rowLoop(A.ylo(), A.yhi(), raster::bandTitle(name, band), [&](int64_t y) {
        std::vector<float>& bRow = bRows.local();
        std::vector<float>& wRow = wRows.local();
        const float* b = bRow.data();
        const float* w = wRow.data();
        // In pixel mode the pointers go directly into B's and W's rows; requireSameGrid above
        // ensures that index x addresses the same column there as in A.
        if (pixel) {
          b = B.row(y, band);
          w = W.row(y, 1);
        } else {
          sampleB.gather(B, y, band, 0.0f, bRow.data());
          sampleW.gather(W, y, 1, 0.0f, wRow.data());
        }
        const float* a = A.row(y, band);
        float* out = T.row(y, band);
        for (int64_t x = 0; x < n; ++x) {
          // Example: with black 10 and range 100, a weight of 60 gives w' 0.5 and out = 0.5·b +
          // 0.5·a; a weight of 200 gives 1.9, held to 1, and out = a.
          float wp = (w[x] - black) / range;
          if (faultedAt(wp)) [[unlikely]] {
            out[x] = wp;
            break;
          }
          if (wp < 0.0f) wp = 0.0f;
          if (wp > 1.0f) wp = 1.0f;
          out[x] = (1.0f - wp) * b[x] + wp * a[x];
        }
        // The written row goes back to rowLoop for its row check.
        return raster::RowSpan{out, n};
      });
      // A false result from rowLoop ends the operation without the closing status; rows already
      // written stay in T.
      if (!goOn) return;
    }
    raster::status(std::string(name) + ": Fertig.");
  });
}

void SUBAriWeightedAdd(const ImageMatrix& A, int32_t storeA, const ImageMatrix& B, int32_t storeB, ImageMatrix& T,
                       int32_t storeT, double& weight1, double& weight2) {
  recording([&] {
    raster::requireStore(storeA);
    raster::requireStore(storeB);
    raster::requireStore(storeT);
    subari::requireBands(A, 1);
    const FIXHeader hA = RMHeader[storeA], hB = RMHeader[storeB];
    const int64_t bands = targetHeader(A, storeA, storeB, storeT);
    raster::requireArray(B);
    // The band shortage is reported as 72 only after targetHeader, so T's header and occupancy are
    // already set when this returns.
    if (B.bhi() < bands) {
      FIXErrCode = 72;
      return;
    }
    subari::requireBands(B, bands);
    dimension(T, A, bands);
    raster::setProgressMax(A);
    subari::GeoSampler sampler;
    sampler.build(hA, A, hB, B, false);
    raster::PerWorker<std::vector<float>> bRows(std::vector<float>(static_cast<size_t>(A.nx())));
    // The weights are copied once before the loop; the products are formed in double and only the
    // sum is rounded to single.
    const double w1 = weight1, w2 = weight2;
    const int64_t n = A.nx();
    for (int64_t band = 1; band <= bands; ++band) {
      const bool goOn = raster::rowLoop(A.ylo(), A.yhi(), raster::bandTitle("Gewichtete Addition", band), [&](int64_t y) {
        std::vector<float>& bRow = bRows.local();
        sampler.gather(B, y, band, 0.0f, bRow.data());
        const float* a = A.row(y, band);
        const float* b = bRow.data();
        float* out = T.row(y, band);
        for (int64_t x = 0; x < n; ++x)
          out[x] = static_cast<float>(static_cast<double>(a[x]) * w1 + static_cast<double>(b[x]) * w2);
        return raster::RowSpan{out, n};
      });
      if (!goOn) return;
    }
    raster::status("Gewichtete Addition: Fertig.");
  });
}

void SUBAriMaskCopy(const ImageMatrix& A, int32_t storeA, ImageMatrix& B, int32_t storeB, ImageMatrix& T,
                    int32_t storeT, int32_t& strength) {
  recording([&] {
    raster::requireStore(storeA);
    raster::requireStore(storeB);
    raster::requireStore(storeT);
    // Only the headers' lower band fields are compared here; the arrays' band ranges are checked
    // afterwards by requireBands.
    if (RMHeader[storeA].ImgNofB.lo != RMHeader[storeB].ImgNofB.lo) {
      FIXErrCode = 72;
      return;
    }
    const float w = percentFactor(strength);
    subari::requireBands(A, 1);
    subari::requireBands(B, A.bhi());

    // B's margin becomes 0, so that only its matrix can set the mask.
    int32_t mode = 1;
    double c = 0.0;
    // This call overwrites B in place, which is why B is taken by non-const reference.
    SUBResOuterBorder(B, storeB, mode, c, 16);

    // The mask in store 30: 255 where B exceeds 0.5 in any band.
    constexpr int32_t kMask = 30;
    ImageMatrix& M = RMMat[kMask];
    FIXHeader& hM = RMHeader[kMask];
    hM = RMHeader[storeB];
    hM.RadMode = "MONO";
    hM.ImgNofB = {1, 0};
    hM.RadWLev = 0;
    hM.RadBLev = 255 * 10000;
    RMFileName[kMask] = "<Maskenbild>";
    RMOccupied[kMask] = -1;
    // The mask spans B's full array and starts at 0, so it is 255 exactly where some band of B
    // exceeds 0.5.
    M.redim(B.xlo(), B.xhi(), B.ylo(), B.yhi(), 1, 1, 0.0f);
    raster::status("Maskieren ...");
    const int64_t nb = B.nx();
    for (int64_t y = B.ylo(); y <= B.yhi(); ++y) {
      float* m = M.row(y, 1);
      for (int64_t band = 1; band <= A.bhi(); ++band) {
        const float* b = B.row(y, band);
        for (int64_t x = 0; x < nb; ++x)
          if (b[x] > 0.5f) m[x] = 255.0f;
      }
    }
    raster::status("Maskieren: Fertig.");

    // The headers are read again after the mask is built, and T's header is written only now, so
    // the store 30 entry can't affect T's header.
    const FIXHeader hA = RMHeader[storeA], hB = RMHeader[storeB];
    const int64_t bands = targetHeader(A, storeA, storeB, storeT);
    dimension(T, A, bands);
    subari::GeoSampler sampler;
    // marginInside is true: positions in B's margin, now 0, count as inside, and the mask is read
    // through the same sampler because it shares B's bounds.
    sampler.build(hA, A, hB, B, true);
    const int64_t n = A.nx();
    raster::PerWorker<std::vector<float>> bRows(std::vector<float>(static_cast<size_t>(n))), mRows = bRows;
    for (int64_t band = 1; band <= bands; ++band) {
      raster::setProgressMax(A);
      const std::string title = "Einkopieren (Band " + FIXDescRoman(static_cast<double>(band)) + ")";
      const bool goOn = raster::rowLoop(A.ylo(), A.yhi(), title, [&](int64_t y) {
        std::vector<float>& bRow = bRows.local();
        std::vector<float>& mRow = mRows.local();
        sampler.gather(B, y, band, 0.0f, bRow.data());
        sampler.gather(M, y, 1, 0.0f, mRow.data());
        const float* a = A.row(y, band);
        const float* b = bRow.data();
        const float* m = mRow.data();
        float* out = T.row(y, band);
        for (int64_t x = 0; x < n; ++x) {
          // Example: with w 0.3, a 100 and b 200 under the mask, v = 0.7·100 + 0.3·200 = 130;
          // where the mask is 0, v is a unchanged.
          float v = m[x] == 0.0f ? a[x] : (1.0f - w) * a[x] + w * b[x];
          if (v > 255.0f) v = 255.0f;
          out[x] = v;
        }
        return raster::RowSpan{out, n};
      });
      if (!goOn) return;
    }
    // In the run generation the mask array is shrunk once the copy is done, and its header and
    // file name stay in store 30.
    if (GLBTestGeneration == 0) M.shrink();
    raster::status("Einkopieren: Fertig.");
  });
}

void SUBAriUnderlay(const ImageMatrix& A, int32_t storeA, const ImageMatrix& B, int32_t storeB, ImageMatrix& T,
                    int32_t storeT, int32_t& percentage) {
  recording([&] {
    raster::requireStore(storeA);
    raster::requireStore(storeB);
    raster::requireStore(storeT);
    const float p = percentFactor(percentage);
    subari::requireBands(A, 1);
    const FIXHeader hA = RMHeader[storeA], hB = RMHeader[storeB];
    const int64_t bands = targetHeader(A, storeA, storeB, storeT);
    raster::requireArray(B);
    if (B.bhi() < bands) {
      FIXErrCode = 72;
      return;
    }
    subari::requireBands(B, bands);
    dimension(T, A, bands);
    subari::GeoSampler sampler;
    sampler.build(hA, A, hB, B, true);
    const int64_t n = A.nx();
    raster::PerWorker<std::vector<float>> bRows(std::vector<float>(static_cast<size_t>(n)));
    for (int64_t band = 1; band <= bands; ++band) {
      raster::setProgressMax(A);
      const std::string title = "Unterlegen (Band " + FIXDescRoman(static_cast<double>(band)) + ")";
      const bool goOn = raster::rowLoop(A.ylo(), A.yhi(), title, [&](int64_t y) {
        std::vector<float>& bRow = bRows.local();
        sampler.gather(B, y, band, 0.0f, bRow.data());
        const float* a = A.row(y, band);
        const float* b = bRow.data();
        float* out = T.row(y, band);
        for (int64_t x = 0; x < n; ++x) {
          // Example: a 200, b 100, p 0.5 gives s 200 and v 200; with p 1 and b 150, s 350 is
          // capped at 255.
          const float s = a[x] * p + b[x];
          if (faultedAt(s)) [[unlikely]] {
            out[x] = s;
            break;
          }
          float v = a[x];
          if (b[x] > v) v = b[x];
          if (s > v) v = s;
          if (v > 255.0f) v = 255.0f;
          out[x] = v;
        }
        return raster::RowSpan{out, n};
      });
      if (!goOn) return;
    }
    raster::status("Unterlegen: Fertig.");
  });
}

void SUBAriGreyTransform(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, double& factor,
                         double& offset) {
  recording([&] {
    raster::requireStore(srcStore);
    raster::requireStore(dstStore);
    raster::requireArray(src);
    // The header is copied inside the recording trap, before the silent one, so a fault in the
    // store or array checks is still recorded.
    RMHeader[dstStore] = RMHeader[srcStore];
    // From the target's preparation on a fault ends the transform silently.
    raster::runOperation(raster::FaultStyle::Silent, "", true, [&] {
      RMOccupied[dstStore] = -1;
      // Unlike the other operations, the target keeps the source's own band range instead of
      // starting at band 1.
      dst.redim(src.xlo(), src.xhi(), src.ylo(), src.yhi(), src.blo(), src.bhi(), 0.0f);
      raster::setProgressMax(dst);
      const double f = factor, o = offset;
      const int64_t n = src.nx();
      for (int64_t band = src.blo(); band <= src.bhi(); ++band) {
        const bool goOn =
            raster::rowLoop(src.ylo(), src.yhi(), raster::bandTitle("Grauwerttransformation", band), [&](int64_t y) {
              const float* in = src.row(y, band);
              float* out = dst.row(y, band);
              // Example: input 10, offset 5 and factor 2 give (10 + 5)·2 = 30.
              for (int64_t x = 0; x < n; ++x) out[x] = static_cast<float>((static_cast<double>(in[x]) + o) * f);
              return raster::RowSpan{out, n};
            });
        if (!goOn) return;
      }
      raster::status("Grauwerttransformation: Fertig.");
    });
  });
}
