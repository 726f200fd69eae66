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
//
// Rows on all cores. rowLoop spreads the rows over the threads of the pool
// (RasterPool.h) once they have taken shareAfter() on the calling thread (a
// loop done sooner wakes no worker) and while sharing them gains (ShareGate
// in RasterFrame.cpp), and every result stays the one-thread result:
// - A row kernel may be called for several rows at once on different
//   threads. It writes only its own target row(s) and reads only sources.
//   Scratch it writes (row-pointer tables, row buffers) is one per thread:
//   PerWorker<T> and .local() inside the kernel. Read-only captures need
//   nothing.
// - A kernel that reads rows the same loop writes (a sum running from row
//   to row, a target that is also a source of other rows) passes
//   kSequential and runs on the calling thread alone, as before. One that
//   changes only its own row in place stays on all threads with
//   LoopOptions::keep (see below).
//
//     raster::PerWorker<std::vector<float>> buf(std::vector<float>(n));
//     rowLoop(y0, y1, title, [&](int64_t y) {
//       float* b = buf.local().data();  ... return RowSpan{out, n};
//     });
//     rowLoop(y0, y1, title, [&](int64_t y) { ... }, raster::kSequential);
//
// - DIPBasProgress, the status line and the event pump stay on the calling
//   thread, with every row number in loop order, each once, after that row
//   and every row before it are done. No worker runs while the progress call
//   lets window events run: the rows are handed out in stretches ending at
//   the rows where the call does its work (every 20th), so an abort seen
//   there finds exactly the rows written that one thread would have written.
// - A fault of a row (floating point, or an exception of the kernel) ends
//   the loop in the calling thread as the lowest faulting row in loop order;
//   the rows after it that were computed ahead are set back first: their
//   RowSpan to 0 (a fresh target), or what LoopOptions::keep saved (a target
//   that held values before the loop), or by LoopOptions::reset (a kernel
//   that writes more than the span it returns, or raises after writing).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/HP.h"
#include "core/QPDIPBAS_stores.h"
#include "fixlib/FIXLIB.h"
#include "fixlib/ImageMatrix.h"
#include "platform/fault.h"
#include "raster/RasterPool.h"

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

// How a loop's rows may be run; the default suits a kernel that writes a
// freshly dimensioned (all 0) target through the RowSpan it returns.
struct LoopOptions {
  // The calling thread alone, row after row.
  bool sequential = false;
  // The span row y is about to overwrite, for a target that holds values
  // before the loop: the frame keeps a copy while the row may still have to
  // be set back.
  std::function<RowSpan(int64_t)> keep;
  // Sets row y back to what it held before the loop; for kernels that write
  // beyond the RowSpan they return, or raise a fault after writing.
  std::function<void(int64_t)> reset;
  // Progress rows per stretch handed to the workers. A longer stretch costs
  // fewer hand-overs (each waits for the slowest thread, long on a busy
  // machine); the progress calls of its rows follow when it is done, and an
  // abort at one of them sets back the rows after it as a fault does. Only
  // for kernels whose set-back (RowSpan, keep or reset) covers all they write.
  int64_t pollsPerStretch = 1;
};

// For kernels that read what their loop writes.
inline const LoopOptions kSequential{true, {}, {}, 1};

// Rows y0..y1 on all threads (as rowLoop: after shareAfter() on the calling
// thread alone, while sharing gains) without progress calls, events or fault
// checks:
// work that no window may watch half done (completing stores after an abort)
// and reductions into PerWorker slots. fn(y) must not raise.
void forEachRow(int64_t y0, int64_t y1, const std::function<void(int64_t)>& fn);

// n floats from s to d past the caches, for targets not read again soon:
// stores that bypass the cache spare the read of every target line. Visible
// to other threads once the loop that wrote them has ended.
void streamCopy(float* d, const float* s, size_t n);
// dst = src, the block copy of the contiguous array on all threads (the
// store operations' copy, DIPBasCopyHook): bounds and values as the array's
// own assignment gives them, memory that is large enough reused.
void copyArray(ImageMatrix& dst, const ImageMatrix& src);
namespace detail {
using RowKernel = RowSpan (*)(void* fn, int64_t y);
bool runRows(int64_t y0, int64_t y1, const std::string& title, RowKernel kernel, void* fn, const LoopOptions& opt);
}  // namespace detail

// Rows y0..y1: floating-point flags cleared before each row, checked after
// it, then DIPBasProgress(y, title). False when the operator aborted (the rows
// written so far stay). The rows run on the pool's threads unless
// opt.sequential; see the head of this file for what a kernel must keep to.
template <class RowFn>
bool rowLoop(int64_t y0, int64_t y1, const std::string& title, RowFn&& rowFn, const LoopOptions& opt = {}) {
  using Fn = std::remove_reference_t<RowFn>;
  return detail::runRows(
      y0, y1, title, [](void* fn, int64_t y) -> RowSpan { return (*static_cast<Fn*>(fn))(y); },
      const_cast<void*>(static_cast<const void*>(&rowFn)), opt);
}

// As above, with onRowDone(y) after each row's kernel and before its progress
// poll: per-row texts of an operation, written in row order by the thread that
// runs the loop (never by a row kernel).
template <class RowFn, class DoneFn>
  requires std::is_invocable_v<DoneFn&, int64_t>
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
