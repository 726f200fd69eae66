// DIPBasMultiply: a whole store, margin included, times a real factor.
#include <algorithm>

#include "raster/QPDIPBAS_filters.h"
#include "raster/QPDIPBAS_filters.h"
#include "raster/RasterFrame.h"

void DIPBasMultiply(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, double factor) {
  raster::runOperation(raster::FaultStyle::Reporting, "Fehler bei Bild multiplizieren", true, [&] {
    raster::prepareTarget(src, srcStore, dst, dstStore);
    raster::setProgressMax(dst);
    const int64_t n = src.nx();
    // Rows outermost, all bands of a row before the next row. A row raises its
    // fault after writing, so a row computed ahead of it is set back whole.
    raster::LoopOptions opt;
    opt.reset = [&](int64_t y) {
      for (int64_t band = dst.blo(); band <= dst.bhi(); ++band) std::fill_n(dst.row(y, band), n, 0.0f);
    };
    const bool goOn = raster::rowLoop(src.ylo(), src.yhi(), "Multiplikation", [&](int64_t y) {
      for (int64_t band = src.blo(); band <= src.bhi(); ++band) {
        const float* in = src.row(y, band);
        float* out = dst.row(y, band);
        for (int64_t x = 0; x < n; ++x) out[x] = static_cast<float>(static_cast<double>(in[x]) * factor);
        // A band's overflow is raised at once, before the next band is written.
        raster::finishRow(raster::RowSpan{out, n});
      }
      return raster::RowSpan{};
    }, opt);
    if (goOn) raster::status("Multiplikation: Fertig.");
  });
}
