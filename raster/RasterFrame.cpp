#include "raster/RasterFrame.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <immintrin.h>
#endif
#include <exception>
#include <vector>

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

void status(const std::string& text) { HFSStatus(text); }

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

namespace raster::detail {
namespace {

// DIPBasProgress does its work (status line, bar, events, abort) only at rows
// divisible by this; the frame ends every stretch of rows handed to the
// workers at such a row.
constexpr int64_t kPollEvery = 20;

// The first row at or after y at which the progress call does its work.
int64_t nextPollRow(int64_t y) {
  const int64_t r = y % kPollEvery;
  return r == 0 ? y : y + (r > 0 ? kPollEvery - r : -r);
}

// One row of a stretch as the workers left it.
struct RowRecord {
  bool started = false;
  RowSpan span;                 // what the kernel said it wrote (or was checked)
  std::exception_ptr fault;     // what it raised
  std::vector<float> kept;      // LoopOptions::keep: the span's values before
  RowSpan keptSpan;
};

struct Stretch final : PoolJob {
  RowKernel kernel = nullptr;
  void* fn = nullptr;
  const LoopOptions* opt = nullptr;
  int64_t first = 0, last = 0;
  std::atomic<int64_t> next{0};
  std::atomic<int64_t> lowestFault{INT64_MAX};
  std::vector<RowRecord> rows;

  void start(int64_t a, int64_t b) {
    first = a;
    last = b;
    next.store(a, std::memory_order_relaxed);
    lowestFault.store(INT64_MAX, std::memory_order_relaxed);
    for (int64_t y = a; y <= b; ++y) {
      RowRecord& r = rows[static_cast<size_t>(y - a)];
      r.started = false;
      r.span = {};
      r.fault = nullptr;
      r.keptSpan = {};
    }
  }

  void run(int) override {
    for (;;) {
      const int64_t y = next.fetch_add(1, std::memory_order_relaxed);
      // Rows after a faulting row would only be set back again.
      if (y > last || y > lowestFault.load(std::memory_order_relaxed)) return;
      runRow(y);
    }
  }

  // The calling thread alone takes rows until the stretch is done (true) or
  // the clock has passed `until` with rows left for the pool (false). The
  // clock is read before every fourth row: against the short rows of small
  // stores, a read costs a fifth of the frame's own work per row.
  bool runAlone(std::chrono::steady_clock::time_point until) {
    for (int64_t k = 0;; ++k) {
      const int64_t y = next.load(std::memory_order_relaxed);
      if (y > last || lowestFault.load(std::memory_order_relaxed) != INT64_MAX) return true;
      if (k % 4 == 0 && std::chrono::steady_clock::now() >= until) return false;
      next.store(y + 1, std::memory_order_relaxed);
      runRow(y);
    }
  }

  void runRow(int64_t y) {
    RowRecord& r = rows[static_cast<size_t>(y - first)];
    r.started = true;
    try {
      if (opt->keep) {
        r.keptSpan = opt->keep(y);
        r.kept.assign(r.keptSpan.p, r.keptSpan.p + r.keptSpan.n);
      }
      platform::fpClear();
      r.span = kernel(fn, y);
      finishRow(r.span);
    } catch (...) {
      r.fault = std::current_exception();
      int64_t low = lowestFault.load(std::memory_order_relaxed);
      while (y < low && !lowestFault.compare_exchange_weak(low, y, std::memory_order_relaxed)) {
      }
    }
  }

  // Row y back to its state before the loop.
  void setBack(int64_t y) {
    RowRecord& r = rows[static_cast<size_t>(y - first)];
    if (!r.started) return;
    if (opt->keep) {
      std::copy(r.kept.begin(), r.kept.end(), r.keptSpan.p);
    } else if (opt->reset) {
      opt->reset(y);
    } else {
      std::fill(r.span.p, r.span.p + r.span.n, 0.0f);
    }
  }
};

using Clock = std::chrono::steady_clock;

// Whether the rows of a loop go to the pool. They run on the calling thread
// alone until they have taken shareAfter(): a loop done sooner wakes no
// worker. Then the rows are shared on trial for as long again (at least a
// millisecond), and they must go at least kGain times faster than the rows
// alone did, or the loop goes back to the calling thread and tries again
// after the share time, which the failed trial has doubled. Rows that several threads slow down (memory
// written by every row, as the fuzzing build's compare tracing is, or a
// machine with no core to spare) then cost the workers little; rows that gain
// keep them for the rest of the loop and halve the share time of the loops
// after it.
class ShareGate {
 public:
  ShareGate() : span_(shareAfter()), shareAt_(Clock::now() + span_), shared_(span_.count() == 0), proven_(shared_) {}

  bool shared() const { return shared_; }
  bool proven() const { return proven_; }
  Clock::time_point aloneUntil() const { return shareAt_; }
  int64_t aloneRows() const { return aloneRows_; }
  void share() { shared_ = true; }

  void ranAlone(int64_t rows, Clock::duration t) {
    aloneRows_ += rows;
    alone_ += t;
  }

  // A run of `rows` in the pool on `threads` (1: the pool was busy) that
  // took t.
  void ranShared(int64_t rows, int threads, Clock::duration t) {
    if (proven_) return;
    if (threads < 2) {
      ranAlone(rows, t);
      return;
    }
    trialRows_ += rows;
    trial_ += t;
    if (trial_ < std::max(span_, kLeastTrial)) return;
    const double trialRate = static_cast<double>(trialRows_) / static_cast<double>(std::max<int64_t>(trial_.count(), 1));
    const double aloneRate = static_cast<double>(aloneRows_) / static_cast<double>(std::max<int64_t>(alone_.count(), 1));
    proven_ = trialRate >= kGain * aloneRate;
    shareGained(proven_);
    if (!proven_) {
      shared_ = false;
      span_ = shareAfter();
      shareAt_ = Clock::now() + span_;
      trialRows_ = 0;
      trial_ = {};
    }
  }

 private:
  static constexpr double kGain = 1.25;
  // Long against the first wake of sleeping workers, which the trial pays.
  static constexpr std::chrono::nanoseconds kLeastTrial{1'000'000};
  std::chrono::nanoseconds span_;  // of the rows alone before a trial, and of the trial
  Clock::time_point shareAt_;
  bool shared_, proven_;
  int64_t aloneRows_ = 0, trialRows_ = 0;
  Clock::duration alone_{}, trial_{};
};

bool runSequential(int64_t y0, int64_t y1, const std::string& title, RowKernel kernel, void* fn) {
  for (int64_t y = y0; y <= y1; ++y) {
    platform::fpClear();
    finishRow(kernel(fn, y));
    if (DIPBasProgress(static_cast<int32_t>(y), title) == -1) return false;
  }
  return true;
}

}  // namespace

bool runRows(int64_t y0, int64_t y1, const std::string& title, RowKernel kernel, void* fn, const LoopOptions& opt) {
  const int threads = poolSize();
  if (opt.sequential || threads < 2 || y1 <= y0 || workerIndex() != 0)
    return runSequential(y0, y1, title, kernel, fn);
  Stretch job;
  job.kernel = kernel;
  job.fn = fn;
  job.opt = &opt;
  const int64_t extra = kPollEvery * (std::max<int64_t>(opt.pollsPerStretch, 1) - 1);
  job.rows.resize(static_cast<size_t>(std::min<int64_t>(kPollEvery + extra, y1 - y0 + 1)));
  ShareGate gate;
  for (int64_t a = y0; a <= y1;) {
    const int64_t b = std::min(nextPollRow(a) + extra, y1);
    job.start(a, b);
    if (!gate.shared()) {
      const auto t = Clock::now();
      const bool done = job.runAlone(gate.aloneUntil());
      gate.ranAlone(job.next.load(std::memory_order_relaxed) - a, Clock::now() - t);
      if (!done) gate.share();
    }
    const int64_t left = b - job.next.load(std::memory_order_relaxed) + 1;
    if (gate.shared() && left > 0) {
      const int n = static_cast<int>(std::min<int64_t>(threads, left));
      const auto t = Clock::now();
      // A busy pool (a kernel that runs a loop of its own) leaves the work to
      // this thread.
      const bool pooled = n > 1 && poolRun(job, n);
      if (!pooled) job.run(0);
      gate.ranShared(left, pooled ? n : 1, Clock::now() - t);
    }
    const int64_t fault = job.lowestFault.load(std::memory_order_relaxed);
    for (int64_t y = a; y <= b; ++y) {
      if (y == fault) {
        for (int64_t z = y + 1; z <= b; ++z) job.setBack(z);
        std::rethrow_exception(job.rows[static_cast<size_t>(y - a)].fault);
      }
      if (DIPBasProgress(static_cast<int32_t>(y), title) == -1) {
        for (int64_t z = y + 1; z <= b; ++z) job.setBack(z);
        return false;
      }
    }
    a = b + 1;
  }
  return true;
}

}  // namespace raster::detail

namespace raster {
namespace {

struct PlainRows final : PoolJob {
  const std::function<void(int64_t)>* fn = nullptr;
  int64_t last = 0;
  int64_t limit = 0;  // the last row of the run in the pool
  std::atomic<int64_t> next{0};
  static constexpr int64_t kChunk = 4;

  void run(int) override {
    for (;;) {
      const int64_t a = next.fetch_add(kChunk, std::memory_order_relaxed);
      if (a > limit) return;
      runChunk(a, limit);
    }
  }

  // As Stretch::runAlone: true when every row is done.
  bool runAlone(std::chrono::steady_clock::time_point until) {
    for (;;) {
      const int64_t a = next.load(std::memory_order_relaxed);
      if (a > last) return true;
      if (std::chrono::steady_clock::now() >= until) return false;
      next.store(a + kChunk, std::memory_order_relaxed);
      runChunk(a, last);
    }
  }

  void runChunk(int64_t a, int64_t b) {
    b = std::min(a + kChunk - 1, b);
    for (int64_t y = a; y <= b; ++y) (*fn)(y);
  }
};

}  // namespace

void forEachRow(int64_t y0, int64_t y1, const std::function<void(int64_t)>& fn) {
  if (y1 < y0) return;
  PlainRows job;
  job.fn = &fn;
  job.last = y1;
  job.limit = y1;
  job.next.store(y0, std::memory_order_relaxed);
  if (workerIndex() != 0 || poolSize() < 2) {
    job.run(0);
    return;
  }
  // As rowLoop's stretches; on trial, the pool takes as many rows at a time
  // as were done alone, whole chunks, at least one chunk per thread.
  detail::ShareGate gate;
  for (;;) {
    if (!gate.shared()) {
      const int64_t from = job.next.load(std::memory_order_relaxed);
      const auto t = detail::Clock::now();
      const bool done = job.runAlone(gate.aloneUntil());
      gate.ranAlone(job.next.load(std::memory_order_relaxed) - from, detail::Clock::now() - t);
      if (done) return;
      gate.share();
    }
    const int64_t from = job.next.load(std::memory_order_relaxed);
    if (from > y1) return;
    const int64_t trial = std::max(gate.aloneRows(), PlainRows::kChunk * poolSize());
    job.limit = gate.proven() ? y1 : std::min(y1, from + (trial + PlainRows::kChunk - 1) / PlainRows::kChunk * PlainRows::kChunk - 1);
    const int64_t rows = job.limit - from + 1;
    const int threads = static_cast<int>(std::min<int64_t>(poolSize(), (rows - 1) / PlainRows::kChunk + 1));
    const auto t = detail::Clock::now();
    const bool pooled = threads > 1 && poolRun(job, threads);
    if (!pooled) job.run(0);
    gate.ranShared(rows, pooled ? threads : 1, detail::Clock::now() - t);
    // Every thread that found no chunk left moved the counter on.
    job.next.store(job.limit + 1, std::memory_order_relaxed);
  }
}

void streamCopy(float* d, const float* s, size_t n) {
#if defined(__SSE2__)
  size_t head = (16 - (reinterpret_cast<uintptr_t>(d) & 15)) & 15;
  if (head % sizeof(float) != 0 || n < 64) {
    std::memcpy(d, s, n * sizeof(float));
    return;
  }
  head /= sizeof(float);
  std::memcpy(d, s, head * sizeof(float));
  size_t i = head;
  for (; i + 16 <= n; i += 16) {
    const __m128 a = _mm_loadu_ps(s + i), b = _mm_loadu_ps(s + i + 4), c = _mm_loadu_ps(s + i + 8),
                 e = _mm_loadu_ps(s + i + 12);
    _mm_stream_ps(d + i, a);
    _mm_stream_ps(d + i + 4, b);
    _mm_stream_ps(d + i + 8, c);
    _mm_stream_ps(d + i + 12, e);
  }
  std::memcpy(d + i, s + i, (n - i) * sizeof(float));
  _mm_sfence();
#else
  std::memcpy(d, s, n * sizeof(float));
#endif
}

void copyArray(ImageMatrix& dst, const ImageMatrix& src) {
  // Pieces of 1 MB: enough of them for every thread, each long enough that
  // handing it out costs nothing against its copy.
  constexpr size_t kPiece = size_t{1} << 18;
  const size_t total = static_cast<size_t>(src.size());
  if (&dst == &src) return;
  if (src.empty() || total < 4 * kPiece || poolSize() < 2 || workerIndex() != 0) {
    dst = src;
    return;
  }
  dst.redimNoFill(src.xlo(), src.xhi(), src.ylo(), src.yhi(), src.blo(), src.bhi());
  float* d = dst.data();
  const float* s = src.data();
  const auto pieces = static_cast<int64_t>((total + kPiece - 1) / kPiece);
  forEachRow(0, pieces - 1, [&](int64_t k) {
    const size_t a = static_cast<size_t>(k) * kPiece;
    streamCopy(d + a, s + a, std::min(kPiece, total - a));
  });
}

}  // namespace raster
