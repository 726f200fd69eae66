#include "raster/RasterPool.h"

#include <sched.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace raster {
namespace {

thread_local int tSlot = 0;

// The workers wait for a new generation number; the caller counts the ones
// that finished. Both through atomic wait/notify (a futex on Linux), after a
// short spin, because the frame hands out work every 20 rows and a sleeping
// thread takes tens of microseconds to wake.
class Pool {
 public:
  // Called only by the run that owns the pool (busy_), before it publishes
  // its generation.
  void ensure(int n) {
    std::lock_guard<std::mutex> lock(startMutex_);
    while (static_cast<int>(started_) < n - 1) {
      const int slot = static_cast<int>(started_) + 1;
      // The generation the new thread has seen: the one before the run that
      // starts it, however late the thread begins.
      const uint64_t seen = generation_.load(std::memory_order_acquire);
      std::thread([this, slot, seen] { loop(slot, seen); }).detach();
      ++started_;
    }
  }

  bool run(PoolJob& job, int threads) {
    bool expected = false;
    if (!busy_.compare_exchange_strong(expected, true, std::memory_order_acquire)) return false;
    ensure(threads);
    job_ = &job;
    active_.store(threads, std::memory_order_relaxed);
    pending_.store(threads - 1, std::memory_order_relaxed);
    generation_.fetch_add(1, std::memory_order_release);
    generation_.notify_all();
    const int saved = tSlot;
    tSlot = 0;
    job.run(0);
    tSlot = saved;
    for (int spin = 0; pending_.load(std::memory_order_acquire) != 0; ++spin) {
      if (spin < 4000) {
        pause();
      } else {
        const int p = pending_.load(std::memory_order_acquire);
        if (p != 0) pending_.wait(p, std::memory_order_acquire);
      }
    }
    job_ = nullptr;
    busy_.store(false, std::memory_order_release);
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
      for (int spin = 0; (g = generation_.load(std::memory_order_acquire)) == seen; ++spin) {
        if (spin < 4000)
          pause();
        else
          generation_.wait(seen, std::memory_order_acquire);
      }
      seen = g;
      if (slot >= active_.load(std::memory_order_relaxed)) continue;
      job_->run(slot);
      if (pending_.fetch_sub(1, std::memory_order_acq_rel) == 1) pending_.notify_one();
    }
  }

  std::mutex startMutex_;
  std::atomic<size_t> started_{0};
  std::atomic<bool> busy_{false};
  std::atomic<uint64_t> generation_{0};
  std::atomic<int> active_{1};
  std::atomic<int> pending_{0};
  PoolJob* job_ = nullptr;
};

Pool& pool() {
  // Never destroyed: the workers outlive every static destructor.
  static Pool* p = new Pool;
  return *p;
}

std::atomic<int> gSize{0};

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
