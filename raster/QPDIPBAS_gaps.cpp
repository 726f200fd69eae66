// "FIR-Filter, lückensensitiv": the FIR filter for images with empty pixels.
// Empty taps are left out and the remaining weights scaled up to the whole
// kernel's weight; an empty centre stays empty.
#include <vector>

#include "raster/QPDIPBAS_filters.h"
#include "raster/RasterFrame.h"

void DIPBasFirFilterGaps(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore,
                         const MATMatrix& kernel, int32_t width, int32_t height, float gain, float offset) {
  using raster::kEmpty;
  // Half sizes follow the same rules as the plain FIR filter.
  if (height == 0) height = width;
  if (width > 33 || height > 33) {
    raster::status("Impulsantwort ist größer als 33: Filter abgebrochen.");
    return;
  }
  raster::runOperation(raster::FaultStyle::Reporting, "Fehler bei lückensensitivem FIR-Filter", true, [&] {
    raster::prepareTarget(src, srcStore, dst, dstStore);
    raster::setProgressMax(dst);
    const int32_t hw = width / 2, hh = height / 2;
    const int32_t nr = 2 * hh + 1, nc = 2 * hw + 1;
    // Taps beyond the kernel matrix, or a negative half-size that would start
    // the loops outside the array, are the index fault.
    if (hw < 0 || hh < 0 || nr > kernel.rows() || nc > kernel.cols())
      platform::raiseFault(platform::kFaultSubscript);
    // The weight to restore sums the whole kernel matrix, not just the tap block in use. It is
    // accumulated in double and rounded to single after each addition.
    float kernelSum = 0.0f;
    for (int32_t a = 1; a <= kernel.rows(); ++a)
      for (int32_t b = 1; b <= kernel.cols(); ++b)
        kernelSum = static_cast<float>(static_cast<double>(kernelSum) + kernel(a, b));
    std::vector<float> taps(static_cast<size_t>(nr) * static_cast<size_t>(nc));
    for (int32_t a = 1; a <= nr; ++a)
      for (int32_t b = 1; b <= nc; ++b) taps[static_cast<size_t>((a - 1) * nc + (b - 1))] = static_cast<float>(kernel(a, b));
    raster::PerWorker<std::vector<const float*>> rowTables(std::vector<const float*>(static_cast<size_t>(nr)));
    const int64_t x0 = src.xlo() + hw, n = src.nx() - 2 * int64_t{hw};
    for (int64_t band = src.blo(); band <= src.bhi(); ++band) {
      const std::string title = raster::bandTitle("FIR-Filter (lückensensitiv)", band);
      const bool goOn = raster::rowLoop(src.ylo() + hh, src.yhi() - hh, title, [&](int64_t y) {
        if (n <= 0) return raster::RowSpan{};
        std::vector<const float*>& rows = rowTables.local();
        for (int32_t j = 0; j < nr; ++j) rows[static_cast<size_t>(j)] = src.row(y - hh + j, band);
        const float* centre = src.row(y, band) + hw;
        float* out = dst.row(y, band) + (x0 - dst.xlo());
        for (int64_t p = 0; p < n; ++p) {
          // An empty centre is copied through as empty without summing its neighbours.
          if (centre[p] == kEmpty) {
            out[p] = kEmpty;
            continue;
          }
          float sum = 0.0f, weight = 0.0f;
          const float* k = taps.data();
          for (int32_t j = 0; j < nr; ++j) {
            const float* r = rows[static_cast<size_t>(j)] + p;
            for (int32_t i = 0; i < nc; ++i, ++k) {
              const float v = r[i];
              if (v != kEmpty) {
                // The order is value times gain, then times the tap, then added to the sum, each
                // step rounded to single. Only non-empty taps add their weight.
                float t = v * gain;
                t = t * *k;
                sum = sum + t;
                weight = weight + *k;
              }
            }
          }
          // A used weight of 0 is replaced by 1E-12 so that the division below is always defined.
          if (weight == 0.0f) weight = 1.0E-12f;
          // Scales the partial sum up to the full kernel. For example, with a 3 × 3 kernel of
          // ones, kernelSum is 9; two empty neighbours leave weight 7, so the sum of the seven
          // values is multiplied by 9/7.
          const float scale = kernelSum / weight;
          out[p] = scale * sum + offset;
        }
        return raster::RowSpan{out, n};
      });
      // An abort stops here, leaving later bands unfiltered and finished rows as written.
      if (!goOn) return;
    }
    raster::status("FIR-Filter: Fertig.");
  });
}
