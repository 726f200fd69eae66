// "FIR-Filter": 2-D correlation of every band with a block of up to 33 x 33
// taps of a single-precision kernel, a gain and an offset.
#include <vector>

#include "raster/QPDIPBAS_filters.h"
#include "raster/RasterFrame.h"
#include "raster/RasterSimd.h"

void DIPBasFirFilter(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore,
                     const FilterKernel& kernel, int32_t width, int32_t height, float gain, float offset) {
  // A height of 0 means a square block; for example, width 5 and height 0 give 5 × 5 taps.
  if (height == 0) height = width;
  // The size check comes before runOperation, so an oversized block only sets the status text and
  // prepares no target.
  if (width > 33 || height > 33) {
    raster::status("Impulsantwort ist größer als 33: Filter abgebrochen.");
    return;
  }
  raster::runOperation(raster::FaultStyle::Reporting, "Fehler bei Bild FIR-filtern", true, [&] {
    raster::prepareTarget(src, srcStore, dst, dstStore);
    raster::setProgressMax(dst);
    // Even sizes are widened to the next odd block: width 4 gives hw 2 and 5 columns.
    const int32_t hw = width / 2, hh = height / 2;
    // A negative half-size would start the loops outside the array.
    if (hw < 0 || hh < 0) platform::raiseFault(platform::kFaultSubscript);
    const int32_t nr = 2 * hh + 1, nc = 2 * hw + 1;
    // The 1-based kernel block is flattened row by row into taps, row a and column b landing at
    // (a−1)·nc + (b−1).
    std::vector<float> taps(static_cast<size_t>(nr) * static_cast<size_t>(nc));
    for (int32_t a = 1; a <= nr; ++a)
      for (int32_t b = 1; b <= nc; ++b) taps[static_cast<size_t>((a - 1) * nc + (b - 1))] = kernel[a][b];
    raster::PerWorker<std::vector<const float*>> rowTables(std::vector<const float*>(static_cast<size_t>(nr)));
    // x0 is the first filtered column and n the number of filtered pixels per row. For example,
    // 100 columns with hw 2 give 96 pixels starting at xlo + 2.
    const int64_t x0 = src.xlo() + hw, n = src.nx() - 2 * int64_t{hw};
    for (int64_t band = src.blo(); band <= src.bhi(); ++band) {
      const std::string title = raster::bandTitle("FIR-Filter", band);
      // Only rows hh away from both edges are computed; margin rows and columns keep the values
      // prepareTarget gave them.
      const bool goOn = raster::rowLoop(src.ylo() + hh, src.yhi() - hh, title, [&](int64_t y) {
        if (n <= 0) return raster::RowSpan{};
        float* out = dst.row(y, band) + (x0 - dst.xlo());
        std::vector<const float*>& rows = rowTables.local();
        for (int32_t j = 0; j < nr; ++j) rows[static_cast<size_t>(j)] = src.row(y - hh + j, band);
        raster::simd::correlateRow(rows.data(), nr, taps.data(), nc, gain, offset, out, n);
        return raster::RowSpan{out, n};
      });
      // An abort skips the remaining bands but leaves the rows already written.
      if (!goOn) return;
    }
    raster::status("FIR-Filter: Fertig.");
  });
}
