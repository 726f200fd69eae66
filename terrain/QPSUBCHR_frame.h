// The course the QPSUBCHR operations share: their fault trap and the column
// blocks with progress every 20th column.
#pragma once
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <string>
#include <utility>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/HP.h"
#include "core/QPDIPBAS_stores.h"
#include "fixlib/FIXLIB.h"
#include "platform/dialogs.h"
#include "platform/fault.h"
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

constexpr int kMaxBands = 4;

struct Conversion {
  const char* from;  // source model, nullptr: no check (band 1 is read)
  int fromBands;
  const char* to;
  int toBands;
  const char* function;  // HPErrFunction
  const char* title;     // progress title; final status title + ": fertig."
};

inline std::string twoDigits(int32_t store) {
  std::string s = std::to_string(store);
  return s.size() < 2 ? "0" + s : s;
}

// The first letters of RadMode (as many as the model name has) in capitals
// and the band count.
inline bool isModel(const FIXHeader& h, const char* model, int bands) {
  const std::string mode = h.RadMode.str();
  const size_t n = std::strlen(model);
  if (mode.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::toupper(static_cast<unsigned char>(mode[i])) != model[i]) return false;
  return h.ImgNofB.lo == bands;
}

// Refusal of a source of the wrong model: box (unless box is false),
// status line and code 72.
inline void refuse(const char* from, const char* to, int32_t srcStore, bool box) {
  const std::string kind = std::string(from) + "-Bild";
  const std::string head = std::string("Farbraumtransformation von ") + from + " nach " + to;
  if (box) platform::MsgBox(head + " nicht möglich: Quellbild ist kein " + kind, platform::kMbOK, "Fehlermitteilung");
  raster::status(head + " fehlgeschlagen: Quellbild (RM" + twoDigits(srcStore) + ":) ist kein " + kind);
  FIXErrCode = 72;
}

// Black and white levels of a header as single-precision reals and the tone
// range, 0.1 when they are equal.
struct Levels {
  float W, r;    // single precision, r = 0.1 when the levels are equal
  int64_t W4;    // the white level in the header's fixed point
  double r4;     // B - W formed in fixed point, 0.0001 when 0
};
inline Levels levels(const FIXHeader& h) {
  float B = static_cast<float>(fixCur(h.RadBLev));
  const float W = static_cast<float>(fixCur(h.RadWLev));
  if (B == W) B = static_cast<float>(static_cast<double>(W) + 0.1);
  const int64_t d4 = h.RadBLev - h.RadWLev;
  return {W, B - W, h.RadWLev, d4 == 0 ? 0.0001 : fixCur(d4)};
}

// Steps 2..8 of every conversion: the target set up from the source, then
// kernel(s, d, n) on the pixels of each row piece of each column block, s and
// d the band rows of source and target starting at the block's first column,
// lv the target's (that is the source's) levels.
template <class Kernel>
void convert(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, const Conversion& c,
             Kernel&& kernel) {
  raster::requireStore(srcStore);
  raster::requireStore(dstStore);
  raster::requireArray(src);
  const int readBands = c.from ? c.fromBands : 1;
  if (src.blo() > 1 || src.bhi() < readBands) platform::raiseFault(platform::kFaultSubscript);
  // The target is dimensioned before the source is read.
  if (&src == &dst) platform::raiseFault(platform::kFaultInvalidCall);
  const auto s = static_cast<size_t>(srcStore), t = static_cast<size_t>(dstStore);
  RMHeader[t] = RMHeader[s];
  RMOccupied[t] = -1;
  RMFileName[t] = RMFileName[s];
  RMHeader[t].RadMode = c.to;
  RMHeader[t].ImgNofB = {c.toBands, 0};
  dst.redim(src.xlo(), src.xhi(), src.ylo(), src.yhi(), 1, c.toBands, 0.0f);
  const Levels lv = levels(RMHeader[t]);
  HPErrFunction = c.function;
  auto piece = [&](int64_t y, int64_t x0, int64_t x1) {
    const float* in[kMaxBands];
    float* out[kMaxBands];
    for (int b = 0; b < readBands; ++b) in[b] = src.row(y, b + 1) + (x0 - src.xlo());
    for (int b = 0; b < c.toBands; ++b) out[b] = dst.row(y, b + 1) + (x0 - dst.xlo());
    kernel(in, out, x1 - x0 + 1, lv);
  };
  auto blocks = [&](int64_t x0, int64_t x1) {
    for (int64_t y = src.ylo(); y <= src.yhi(); ++y) piece(y, x0, x1);
  };
  // Back to the fresh target's 0: columns x0..x1 of every row and band.
  auto clear = [&](int64_t x0, int64_t x1) {
    for (int b = 1; b <= c.toBands; ++b)
      for (int64_t y = src.ylo(); y <= src.yhi(); ++y)
        std::fill(dst.row(y, b) + (x0 - dst.xlo()), dst.row(y, b) + (x1 - dst.xlo() + 1), 0.0f);
  };
  // The kernels are pixel by pixel: a stretch of column blocks is computed
  // at once, the rows on all threads, before its progress calls (no window
  // event runs while a worker does). An abort at one of them sets back the
  // columns after it; a fault in the stretch sets back the whole stretch
  // and runs it block by block as before, so that the fault meets the same
  // pixels written.
  constexpr int64_t kBlocksPerStretch = 25;
  platform::ProgressSink& bar = HFS().ProgressBar1();
  const int64_t xlo = src.xlo(), xhi = src.xhi();
  bar.setMax(static_cast<double>(xhi) / 20.0);
  bar.setValue(0.0);
  for (int64_t xa = xlo; xa <= xhi;) {
    int64_t xb = xa;
    for (int64_t k = 0, x0 = xa; k < kBlocksPerStretch && x0 <= xhi; ++k) {
      xb = std::min(x0 + (((-x0) % 20) + 20) % 20, xhi);
      x0 = xb + 1;
    }
    std::atomic<bool> faulted{false};
    raster::forEachRow(src.ylo(), src.yhi(), [&](int64_t y) {
      if (faulted.load(std::memory_order_relaxed)) return;
      try {
        piece(y, xa, xb);
      } catch (...) {
        faulted.store(true, std::memory_order_relaxed);
      }
    });
    if (faulted.load()) clear(xa, xb);
    for (int64_t x0 = xa; x0 <= xb;) {
      const int64_t next20 = x0 + (((-x0) % 20) + 20) % 20;
      const int64_t x1 = std::min(next20, xhi);
      if (faulted.load()) blocks(x0, x1);
      if (x1 == next20) {
        bar.setValue(static_cast<double>(x1) / 20.0);
        if (DIPBasProgress(static_cast<int32_t>(x1), c.title) == -1) {
          if (x1 < xb) clear(x1 + 1, xb);
          return;
        }
      }
      x0 = x1 + 1;
    }
    xa = xb + 1;
  }
  finalStatus(std::string(c.title) + ": fertig.");
}

// With the source check of step 1.
template <class Kernel>
void checkedConvert(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore,
                    const Conversion& c, bool box, Kernel&& kernel) {
  recording([&] {
    raster::requireStore(srcStore);
    if (!isModel(RMHeader[static_cast<size_t>(srcStore)], c.from, c.fromBands)) {
      refuse(c.from, c.to, srcStore, box);
      return;
    }
    convert(src, srcStore, dst, dstStore, c, kernel);
  });
}

// v rounded to four decimals in fixed point; NaN or beyond the fixed-point
// range is the overflow fault.
inline int64_t fix4(double v) {
  const double s = std::nearbyint(v * 10000.0);
  if (!(s >= -9223372036854775808.0 && s < 9223372036854775808.0)) platform::raiseFault(platform::kFaultOverflow);
  return static_cast<int64_t>(s);
}

inline int64_t fixAdd(int64_t a, int64_t b) {
  int64_t s;
  if (__builtin_add_overflow(a, b, &s)) platform::raiseFault(platform::kFaultOverflow);
  return s;
}

}  // namespace chrframe
