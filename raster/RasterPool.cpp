#include "raster/RasterPool.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <thread>

namespace raster {
namespace {

thread_local int tSlot = 0;

// The workers wait for a new generation number, after a short spin (the
// frame hands out work every 20 rows; a sleeping thread takes tens of
// microseconds to wake, much longer on a loaded machine). A run ends when
// its rows are taken and the workers that took some are out again: the
// caller closes the run and waits only for the threads inside it, never for
// one that has not woken yet. A late worker finds the run closed and stays
// out, or joins the run open at that moment.
class Pool {
 public:
  // Called only by the run that owns the pool (busy_), before it opens.
  void ensure(int n) {
    while (started_ < n - 1) {
      const int slot = started_ + 1;
      const uint64_t seen = generation_.load();
      std::thread([this, slot, seen] { loop(slot, seen); }).detach();
      ++started_;
    }
  }

  uint64_t wakes() const { return wakes_.load(std::memory_order_relaxed); }

  bool run(PoolJob& job, int threads) {
    bool expected = false;
    if (!busy_.compare_exchange_strong(expected, true)) return false;
    ensure(threads);
    wakes_.fetch_add(1, std::memory_order_relaxed);
    job_ = &job;
    active_.store(threads);
    closed_.store(false);
    generation_.fetch_add(1);
    generation_.notify_all();
    job.run(0);
    closed_.store(true);
    for (int spin = 0;; ++spin) {
      const int in = inside_.load();
      if (in == 0) break;
      if (spin < 4000)
        pause();
      else
        inside_.wait(in);
    }
    job_ = nullptr;
    busy_.store(false);
    return true;
  }

 private:
  static void pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
  }

  [[noreturn]] void loop(int slot, uint64_t seen) {
    tSlot = slot;
    for (;;) {
      uint64_t g;
      for (int spin = 0; (g = generation_.load()) == seen; ++spin) {
        if (spin < 4000)
          pause();
        else
          generation_.wait(seen);
      }
      seen = g;
      inside_.fetch_add(1);
      if (!closed_.load() && slot < active_.load()) job_->run(slot);
      if (inside_.fetch_sub(1) == 1) inside_.notify_one();
    }
  }

  // All sequentially consistent: the close/inside handshake needs it.
  int started_ = 0;
  std::atomic<bool> busy_{false};
  std::atomic<uint64_t> generation_{0};
  std::atomic<int> active_{1};
  std::atomic<bool> closed_{true};
  std::atomic<int> inside_{0};
  std::atomic<uint64_t> wakes_{0};
  PoolJob* job_ = nullptr;
};

Pool& pool() {
  // Never destroyed: the workers outlive every static destructor.
  static Pool* p = new Pool;
  return *p;
}

std::atomic<int> gSize{0};

// Longer than a wake costs the caller (tens of microseconds for the futex call
// and the first row taken by a worker, more on a loaded machine), short
// against the loops worth spreading.
constexpr int64_t kShareAfterNs = 200'000;
std::atomic<int64_t> gShareAfterNs{kShareAfterNs};
// shareAfter() is the set time times 2^gShareLevel.
constexpr int kMostShareLevel = 6;
std::atomic<int> gShareLevel{0};

}  // namespace

int defaultPoolSize() {
  int n = 0;
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) n = CPU_COUNT(&set);
  if (n < 1) n = static_cast<int>(std::thread::hardware_concurrency());
  if (n < 1) n = 1;
  if (const char* e = std::getenv("QUOREL_THREADS")) {
    // Only a whole positive number counts; anything else leaves every CPU.
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(e, &end, 10);
    if (errno == 0 && end != e && *end == '\0' && v > 0 && v < n) n = static_cast<int>(v);
  }
  return n;
}

int poolSize() {
  int n = gSize.load(std::memory_order_relaxed);
  if (n < 1) {
    n = defaultPoolSize();
    gSize.store(n, std::memory_order_relaxed);
  }
  return n;
}

void setPoolSize(int n) {
  if (n < 1) n = defaultPoolSize();
  gSize.store(n, std::memory_order_relaxed);
}

std::chrono::nanoseconds shareAfter() {
  return std::chrono::nanoseconds(gShareAfterNs.load(std::memory_order_relaxed)
                                  << gShareLevel.load(std::memory_order_relaxed));
}

void setShareAfter(std::chrono::nanoseconds t) {
  // At most an hour: the doubled times stay far inside 64 bits.
  constexpr int64_t kHour = int64_t{3600} * 1000 * 1000 * 1000;
  gShareAfterNs.store(t.count() < 0 ? kShareAfterNs : std::min<int64_t>(t.count(), kHour), std::memory_order_relaxed);
  gShareLevel.store(0, std::memory_order_relaxed);
}

void shareGained(bool gained) {
  const int level = gShareLevel.load(std::memory_order_relaxed);
  gShareLevel.store(gained ? std::max(level - 1, 0) : std::min(level + 1, kMostShareLevel), std::memory_order_relaxed);
}

uint64_t poolWakes() { return pool().wakes(); }

int workerIndex() { return tSlot; }

bool poolRun(PoolJob& job, int threads) {
  if (threads > poolSize()) threads = poolSize();
  if (threads < 2) {
    job.run(workerIndex());
    return true;
  }
  return pool().run(job, threads);
}

}  // namespace raster
