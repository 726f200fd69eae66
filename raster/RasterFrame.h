// RasterFrame: the course every raster operation shares. An operation calls
// these few pieces in order and supplies only its row kernel:
//
//   runOperation(style, failureText, [&] {
//     requireStore(src); requireStore(dst);
//     prepareTarget(S, src, T, dst);            // header copy, occupied, all 0
//     setProgressMax(T);                         // upper row bound / 20
//     for band: rowLoop(y0, y1, bandTitle("Name", band), [&](int64_t y) {
//       ... compute row y into T.row(y, band) ...
//       return RowSpan{out, n};                  // what the row wrote
//     });
//     status("Name: Fertig.");
//   });
//
// Faults are C++ exceptions; runOperation turns them into the operation's
// fault style. Floating-point faults of the pixel arithmetic are raised after
// each row (never tested per pixel); the row's values from the first
// non-finite one on are put back to 0 first, so no Inf or NaN is ever stored.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "core/HP.h"
#include "core/QPDIPBAS_stores.h"
#include "fixlib/FIXLIB.h"
#include "fixlib/ImageMatrix.h"
#include "platform/fault.h"

namespace raster {

// The value that marks an empty pixel.
inline constexpr float kEmpty = -9999.0f;

enum class FaultStyle {
  Reporting,  // HPErrorReport with the failure text, then end
  Recording,  // FIXErrCode 86 with the fault's number and description, then end
  Silent,     // end, the error byte as it was
  None,       // no trap: the fault passes to the caller
};

// Index fault (9) unless the store number is one of the 32 stores.
void requireStore(int32_t store);
// Index fault (9) when the array was never given bounds.
void requireArray(const ImageMatrix& m);

// The target of a one-target operation: dimensioned with the source's bounds
// in all three dimensions (all 0), then the source's header copied whole into
// the target's entry and the target marked occupied. When the array cannot be
// had, the target's header and occupancy stay as they were.
void prepareTarget(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore);

// Progress bar maximum: the array's upper row bound / 20.
void setProgressMax(const ImageMatrix& m);

// "<name>, Band <Roman numeral>".
std::string bandTitle(std::string_view name, int64_t band);

// Status line: text, then a refresh.
void status(const std::string& text);

// What a row kernel wrote: checked for floating-point faults after the row.
struct RowSpan {
  float* p = nullptr;
  int64_t n = 0;
};

// Raises the pending floating-point fault of the row just computed (if any),
// after setting the row's values from its first non-finite one on back to 0.
void finishRow(RowSpan written);

// Rows y0..y1: floating-point flags cleared before each row, checked after
// it, then DIPBasProgress(y, title). False when the operator aborted (the rows
// written so far stay).
template <class RowFn>
bool rowLoop(int64_t y0, int64_t y1, const std::string& title, RowFn&& rowFn) {
  for (int64_t y = y0; y <= y1; ++y) {
    platform::fpClear();
    finishRow(rowFn(y));
    if (DIPBasProgress(static_cast<int32_t>(y), title) == -1) return false;
  }
  return true;
}

// As above, with onRowDone(y) after each row's kernel and before its progress
// poll: per-row texts of an operation, written in row order by the thread that
// runs the loop (never by a row kernel).
template <class RowFn, class DoneFn>
bool rowLoop(int64_t y0, int64_t y1, const std::string& title, RowFn&& rowFn, DoneFn&& onRowDone) {
  for (int64_t y = y0; y <= y1; ++y) {
    platform::fpClear();
    finishRow(rowFn(y));
    onRowDone(y);
    if (DIPBasProgress(static_cast<int32_t>(y), title) == -1) return false;
  }
  return true;
}

// The style's trap around the operation's body. `installed` false means the
// trap is not installed this time (the conditional traps while the test
// generation mode is on): the fault passes to the caller. Returns true when
// the body ran to its end without a fault.
template <class Body>
bool runOperation(FaultStyle style, const char* failureText, bool installed, Body&& body) {
  if (style == FaultStyle::None || !installed) {
    body();
    return true;
  }
  try {
    body();
    return true;
  } catch (...) {
    switch (style) {
      case FaultStyle::Reporting:
        HPCatchFault();
        HPErrorReport(std::string(failureText));
        HPClearFault();
        break;
      case FaultStyle::Recording:
        FIXTrapFault(86);
        break;
      default:
        break;
    }
  }
  return false;
}

}  // namespace raster
