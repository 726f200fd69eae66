// DIPBasInvert2x2: every pixel's bands 1..4 as a 2 x 2 matrix, inverted.
#include <algorithm>

#include "core/QDGLOBAL.h"
#include "core/QPDIPBAS_stores.h"
#include "raster/QPDIPBAS_shape.h"
#include "raster/RasterFrame.h"

namespace {

constexpr double kLimit = 1E+36;

inline float held(double v) { return static_cast<float>(std::clamp(v, -kLimit, kLimit)); }

}  // namespace

void DIPBasInvert2x2(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore) {
  raster::requireStore(srcStore);
  raster::requireStore(dstStore);
  if (src.empty() || src.blo() != 1 || src.bhi() < 4) {
    FIXErrCode = 54;
    return;
  }
  if (srcStore != dstStore) {
    DIPBasCopyArray(srcStore, dstStore);
    if (FIXErrCode != 0) {
      raster::status("Fehler bei Bildspeicher bereitstellen");
      return;
    }
  }
  const bool check = GLBTestGeneration == -1;
  if (check) {
    DIPBasCopyArray(srcStore, 24);
    if (FIXErrCode != 0) {
      raster::status("Fehler bei Bildspeicher bereitstellen");
      DIPBasFreeStore(dstStore);
      return;
    }
  }
  raster::runOperation(raster::FaultStyle::Reporting, "Fehler bei Bildmatrixinversion", GLBTestGeneration == 0, [&] {
    // The copies above gave the target (and store 24) the source's bounds.
    if (!dst.sameShape(src)) platform::raiseFault(platform::kFaultSubscript);
    ImageMatrix& chk = RMMat[24];
    if (check && !chk.sameShape(src)) platform::raiseFault(platform::kFaultSubscript);
    raster::setProgressMax(src);
    const int64_t n = src.nx();
    // Each row reads and writes only its own row (in place when source and
    // target are one store).
    // The target holds the source's copy (or is the source) and the row writes
    // four bands without a span to set back: one thread keeps a fault's rows
    // exactly as they were.
    const bool goOn = raster::rowLoop(
        src.ylo() + 1, src.yhi(), "2x2-Matrixinversion", [&](int64_t y) {
      const float *pa = src.row(y, 1), *pb = src.row(y, 2), *pc = src.row(y, 3), *pd = src.row(y, 4);
      float *oa = dst.row(y, 1), *ob = dst.row(y, 2), *oc = dst.row(y, 3), *od = dst.row(y, 4);
      float* ca = check ? chk.row(y, 1) : nullptr;
      float* cb = check ? chk.row(y, 2) : nullptr;
      float* cc = check ? chk.row(y, 3) : nullptr;
      float* cd = check ? chk.row(y, 4) : nullptr;
      for (int64_t x = 1; x < n; ++x) {  // column -15 is not processed
        const double a = pa[x], b = pb[x], c = pc[x], d = pd[x];
        double det = a * d - b * c;
        if (det == 0.0) det = 1E-100;
        const double i11 = d / det, i12 = 0.0 - b / det, i21 = 0.0 - c / det, i22 = a / det;
        oa[x] = held(i11);
        ob[x] = held(i12);
        oc[x] = held(i21);
        od[x] = held(i22);
        if (check) {
          ca[x] = held(a * i11 + b * i21);
          cb[x] = held(a * i12 + b * i22);
          cc[x] = held(c * i11 + d * i21);
          cd[x] = held(c * i12 + d * i22);
        }
      }
      return raster::RowSpan{};
    }, raster::kSequential);
    if (goOn) raster::status("2x2-Matrixinversion: Fertig.");
  });
}
