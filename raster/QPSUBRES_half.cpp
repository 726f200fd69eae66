// "Pixel hälftig umsampeln": the pixel grid moved by half a pixel, the image
// one column and row larger (completing) or smaller (cutting), the
// georeference moved with it so that the image covers the same ground.
#include <string>
#include <vector>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QPDIPBAS_stores.h"
#include "fixlib/FIXLIB.h"
#include "platform/fault.h"
#include "platform/text.h"
#include "raster/QPDIPBAS_shape.h"
#include "raster/QPSUBRES.h"
#include "raster/RasterFrame.h"

namespace {

constexpr int32_t kWorkStore = 31;

// Half a pixel in geo units, rounded to four decimals, as a fixed-point field.
int64_t halfPixel(double s, double P) {
  const auto r = platform::toInt64(s * P / 2.0 * 10000.0);
  if (!r) platform::raiseFault(platform::kFaultOverflow);
  return *r;
}

}  // namespace

void SUBResHalfPixel(ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, int32_t direction) {
  raster::requireStore(srcStore);
  raster::requireStore(dstStore);
  const int64_t s = direction >= 1 ? 1 : -1;
  const FIXHeader& hs = RMHeader[srcStore];
  const int64_t W64 = hs.ImgXXXX.lo + s, H64 = hs.ImgYYYY.lo + s;
  // Nearest neighbour samples clear of the midpoints: completing nearer the
  // lower, cutting nearer the upper old pixel.
  const double o = OPTGeoIntMod == 1 ? (s > 0 ? -0.55 : 0.55) : (s > 0 ? -0.50000001 : 0.50000001);
  const std::string title = s > 0 ? " Halbpixelresampling, 1/2 Pixel am Rand ergänzend"
                                  : "Halbpixelresampling, 1/2 Pixel am Rand abschneidend";
  if (RMOccupied[srcStore] == 0) {
    raster::status("Halbpixelresampling fehlgeschlagen: Quellbild (" + std::to_string(srcStore) + ") ist leer.");
    FIXErrCode = 57;
    return;
  }
  if (W64 > INT32_MAX || H64 > INT32_MAX) platform::raiseFault(platform::kFaultOverflow);
  const int32_t W = static_cast<int32_t>(W64), H = static_cast<int32_t>(H64);
  {
    int32_t mode = 2;
    double c = 0.0;
    SUBResOuterBorder(src, srcStore, mode, c, 16);
  }
  const uint8_t codeBefore = FIXErrCode;
  DIPBasResizeMatrix(src, srcStore, RMMat[kWorkStore], kWorkStore, W, H, 1, 1, false);
  if (FIXErrCode != codeBefore) return;  // reported there, or aborted
  RMFileName[kWorkStore] = RMFileName[srcStore];

  double PX = 1.0, PY = 1.0;
  FIXCoordGetPixelParameters(hs, nullptr, nullptr, nullptr, nullptr, &PX, &PY);
  FIXHeader& hw = RMHeader[kWorkStore];
  hw.GeoSWPX = hs.GeoSWPX - halfPixel(static_cast<double>(s), PX);
  hw.GeoSWPY = hs.GeoSWPY - halfPixel(static_cast<double>(s), PY);
  hw.GeoNEPX = hs.GeoNEPX + halfPixel(static_cast<double>(s), PX);
  hw.GeoNEPY = hs.GeoNEPY + halfPixel(static_cast<double>(s), PY);

  ImageMatrix& work = RMMat[kWorkStore];
  dst.redim(work.xlo(), work.xhi(), work.ylo(), work.yhi(), work.blo(), work.bhi(), 0.0f);
  RMHeader[dstStore] = hw;
  RMFileName[dstStore] = RMFileName[kWorkStore];
  RMOccupied[dstStore] = -1;
  HFS().ProgressBar1().setMax(static_cast<double>(H64 + 16) / 20.0);

  if (RESGeoInterpolateHook == nullptr)
    platform::raiseFault(platform::kFaultInvalidCall);
  const RESGeoInterpolateFn interpolate = RESGeoInterpolateHook;
  const int64_t bands = work.nb(), xlo = dst.xlo();
  const int64_t x0 = dst.xlo() + 4, x1 = dst.xhi() - 4;
  int32_t mode = OPTGeoIntMod;
  QRLList<float> values(1, static_cast<int32_t>(bands));
  std::vector<float*> out(static_cast<size_t>(bands));
  // The interpolation keeps shared tables of its own: one thread.
  const bool goOn = raster::rowLoop(
      dst.ylo() + 4, dst.yhi() - 4, title,
      [&](int64_t y) {
        for (int64_t b = 0; b < bands; ++b) out[static_cast<size_t>(b)] = dst.row(y, work.blo() + b);
        const double py = static_cast<double>(y) + o;
        for (int64_t x = x0; x <= x1; ++x) {
          interpolate(work, kWorkStore, values, static_cast<double>(x) + o, py, mode);
          for (int64_t b = 0; b < bands; ++b) out[static_cast<size_t>(b)][x - xlo] = values.v[static_cast<size_t>(b)];
        }
        return raster::RowSpan{};
      },
      raster::kSequential);
  if (!goOn) return;
  HFS().ProgressBar1().setValue(0);
  raster::status(title + ": Fertig.");
  if (GLBTestGeneration == 0) DIPBasFreeStore(kWorkStore);
}
