// "FIR-Filter, kaskadiert": separable filter, one 1-D kernel along the rows
// into store 31 and along the columns into the target, up to eight pairs.
#include <cmath>
#include <vector>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "raster/QPDIPBAS_filters.h"
#include "raster/RasterFrame.h"
#include "raster/RasterSimd.h"

void DIPBasFirFilterCascade(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore,
                            const FilterKernel& kernel, int32_t size, float gain, float offset, int32_t passCount,
                            int16_t displayFlag) {
  if (size > 33) {
    raster::status("Impulsantwort ist größer als 33: Filter abgebrochen.");
    return;
  }
  // No trap of its own: every fault below goes to the caller, the sub-text
  // naming the phase for the caller's report.
  HPSetErrorSubtext("Kaskadierter FIR-Filter: Fehler bei Speicherbereitstellung");
  raster::requireStore(srcStore);
  raster::requireStore(dstStore);
  raster::requireArray(src);
  ImageMatrix& work = RMMat[31];
  work.redim(src.xlo(), src.xhi(), src.ylo(), src.yhi(), 1, 1, 0.0f);
  RMHeader[31] = RMHeader[srcStore];
  RMOccupied[31] = -1;
  RMHeader[31].RadMode = "MONO";
  raster::prepareTarget(src, srcStore, dst, dstStore);
  raster::setProgressMax(dst);

  // VB's square root of a negative number is the invalid-argument fault.
  if (gain < 0.0f) platform::raiseFault(platform::kFaultInvalidCall);
  const float g = static_cast<float>(std::sqrt(static_cast<double>(gain)));
  const int32_t hw = size / 2;
  if (hw < 0) platform::raiseFault(platform::kFaultSubscript);
  const int32_t nt = 2 * hw + 1;
  if (passCount < 1) passCount = 1;
  if (passCount > 8) passCount = 8;
  const int32_t P = 2 * passCount;

  std::vector<float> taps(static_cast<size_t>(nt));
  for (int32_t l = 0; l < nt; ++l) taps[static_cast<size_t>(l)] = kernel[1][l + 1];
  raster::PerWorker<std::vector<const float*>> rowTables(std::vector<const float*>(static_cast<size_t>(nt)));
  const int64_t x0 = src.xlo() + hw, n = src.nx() - 2 * int64_t{hw};
  const int64_t y0 = src.ylo() + hw, y1 = src.yhi() - hw;
  // Store 31 holds the previous band's or pass's rows, and the target the
  // previous pass's: there, rows computed ahead of a fault are put back from
  // a copy (the frame's keep).
  const auto keeping = [n](bool fresh, auto spanOf) {
    raster::LoopOptions o;
    if (!fresh && n > 0) o.keep = spanOf;
    return o;
  };

  for (int32_t k = 1; k <= P - 1; k += 2) {
    const ImageMatrix& in = k == 1 ? src : dst;
    for (int64_t band = src.blo(); band <= src.bhi(); ++band) {
      const raster::LoopOptions workOpt =
          keeping(k == 1 && band == src.blo(), [&](int64_t y) { return raster::RowSpan{work.row(y, 1) + hw, n}; });
      const raster::LoopOptions dstOpt = keeping(
          k == 1, [&, band](int64_t y) { return raster::RowSpan{dst.row(y, band) + (x0 - dst.xlo()), n}; });
      HPSetErrorSubtext("Kaskadierter FIR-Filter: Fehler bei Zeilenfilterung");
      const std::string rowTitle = "Kaskadierter FIR-Filter " + std::to_string(k) + "/" + std::to_string(P);
      bool goOn = raster::rowLoop(y0, y1, rowTitle, [&](int64_t y) {
        if (n <= 0) return raster::RowSpan{};
        const float* r = in.row(y, band);
        float* out = work.row(y, 1) + hw;
        raster::simd::correlateRow(&r, 1, taps.data(), nt, g, 0.0f, out, n);
        return raster::RowSpan{out, n};
      }, workOpt);
      if (!goOn) return;
      if (displayFlag == 0) {
        int32_t shown = 31;
        HFS().PICShoStore(shown, false);
      }
      raster::setProgressMax(dst);
      HPSetErrorSubtext("Kaskadierter FIR-Filter: Fehler bei Spaltenfilterung");
      const std::string colTitle = "Kaskadierter FIR-Filter " + std::to_string(k + 1) + "/" + std::to_string(P);
      goOn = raster::rowLoop(y0, y1, colTitle, [&](int64_t y) {
        if (n <= 0) return raster::RowSpan{};
        std::vector<const float*>& rows = rowTables.local();
        for (int32_t l = 0; l < nt; ++l) rows[static_cast<size_t>(l)] = work.row(y - hw + l, 1) + hw;
        float* out = dst.row(y, band) + (x0 - dst.xlo());
        raster::simd::correlateRow(rows.data(), nt, taps.data(), 1, g, offset, out, n);
        return raster::RowSpan{out, n};
      }, dstOpt);
      if (!goOn) return;
    }
  }
  raster::status("Kaskadierter FIR-Filter: Fertig.");
  if (GLBTestGeneration == 0) {
    RMOccupied[31] = 0;
    work.redim(0, 1, 0, 1, 0, 1, 0.0f);
  }
}
