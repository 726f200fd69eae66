// The course the QPSUBCHR operations share: their fault trap and the column
// blocks with progress every 20th column.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QPDIPBAS_stores.h"
#include "raster/RasterFrame.h"

namespace chrframe {

// The trap of these operations: code 86, installed in the run generation only.
template <class Body>
void recording(Body&& body) {
  raster::runOperation(raster::FaultStyle::Recording, "", GLBTestGeneration == 0, std::forward<Body>(body));
}

// Columns xlo..xhi in blocks that end at the multiples of 20; after a block
// ending on such a column the progress bar moves to x / 20 and the abort is
// polled. copy(x0, x1) handles the columns x0..x1 of every row, which leaves
// the same pixels written at every poll as a column-by-column pass. False
// after an operator abort (the columns done so far stay).
template <class Copy>
bool columnBlocks(int64_t xlo, int64_t xhi, const std::string& title, Copy&& copy) {
  platform::ProgressSink& bar = HFS().ProgressBar1();
  bar.setMax(static_cast<double>(xhi) / 20.0);
  bar.setValue(0.0);
  for (int64_t x0 = xlo; x0 <= xhi;) {
    const int64_t next20 = x0 + (((-x0) % 20) + 20) % 20;
    const int64_t x1 = std::min(next20, xhi);
    copy(x0, x1);
    if (x1 == next20) {
      bar.setValue(static_cast<double>(x1) / 20.0);
      if (DIPBasProgress(static_cast<int32_t>(x1), title) == -1) return false;
    }
    x0 = x1 + 1;
  }
  return true;
}

inline void finalStatus(const std::string& text) {
  HFS().ProgressBar1().setValue(0.0);
  raster::status(text);
}

}  // namespace chrframe
