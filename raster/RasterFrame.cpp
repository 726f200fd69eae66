#include "raster/RasterFrame.h"

#include <cmath>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"

namespace raster {

void requireStore(int32_t store) {
  if (store < 0 || store >= RMStoreCount) platform::raiseFault(platform::kFaultSubscript);
}

void requireArray(const ImageMatrix& m) {
  if (m.empty()) platform::raiseFault(platform::kFaultSubscript);
}

void prepareTarget(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore) {
  requireStore(srcStore);
  requireStore(dstStore);
  requireArray(src);
  // Dimension first: a failed allocation leaves the target's entry describing
  // the array it still has.
  dst.redim(src.xlo(), src.xhi(), src.ylo(), src.yhi(), src.blo(), src.bhi(), 0.0f);
  RMHeader[dstStore] = RMHeader[srcStore];
  RMOccupied[dstStore] = -1;
}

void setProgressMax(const ImageMatrix& m) {
  HFS().ProgressBar1().setMax(static_cast<double>(m.yhi()) / 20.0);
}

std::string bandTitle(std::string_view name, int64_t band) {
  std::string t(name);
  t += ", Band ";
  t += FIXDescRoman(static_cast<double>(band));
  return t;
}

void status(const std::string& text) {
  platform::StatusSink& s = HFS().Text2();
  s.setText(text);
  s.refresh();
}

void finishRow(RowSpan written) {
  if (!platform::fpFaulted()) return;
  // The program stops at the faulting pixel; what follows it in the row was
  // never written, so it goes back to the 0 of the fresh target.
  for (int64_t i = 0; i < written.n; ++i) {
    if (!std::isfinite(written.p[i])) {
      for (int64_t k = i; k < written.n; ++k) written.p[k] = 0.0f;
      break;
    }
  }
  platform::fpCheck();
}

}  // namespace raster
