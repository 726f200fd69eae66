// RasterPool: the fixed set of worker threads on which the raster frame runs
// the rows of an operation. Nothing outside the frame sees it: the calling
// thread keeps progress, abort and faults (see RasterFrame.h).
//
// Size: one thread per CPU the process may run on (its affinity mask), at
// most QUOREL_THREADS when that variable holds a positive number; 1 means
// the calling thread alone. The threads are started on first use and live
// for the program's life.
#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace raster {

// Threads an operation's rows are spread over, the calling thread included.
int poolSize();

// Sets the pool's size (tests and benchmarks); n < 1 goes back to the size
// the machine and QUOREL_THREADS give. Starts missing threads; never called
// while a loop runs.
void setPoolSize(int n);

// How long the rows of one loop run on the calling thread alone before the
// workers are woken for the rest. A loop done sooner never wakes them: a
// woken worker would hardly take a row of it before its end, and each one
// woken spins on after the run before it sleeps again, so that many small
// loops in a row kept every core busy for the work of one. The time doubles
// (up to 64 times the set one) each time the rows shared after it did not
// gain enough, and halves again each time they did (shareGained).
std::chrono::nanoseconds shareAfter();

// Sets that time (tests and benchmarks; 0: the workers take part from the
// first row on); a negative time goes back to the default. Never called
// while a loop runs.
void setShareAfter(std::chrono::nanoseconds t);

// Whether the rows of a loop shared after shareAfter() gained enough.
void shareGained(bool gained);

// Runs so far that woke the workers (tests and benchmarks).
uint64_t poolWakes();

// The size the machine and QUOREL_THREADS give.
int defaultPoolSize();

// The slot of the running thread in the pool: 0 for the calling thread, 1 ..
// poolSize() - 1 for the workers. Index of a kernel's PerWorker scratch.
int workerIndex();

// One piece of work handed to every thread of the pool at once: run(slot) is
// called on the calling thread (slot 0) and on each worker (slots 1..n-1),
// and each call takes its share from state the job owns.
struct PoolJob {
  virtual void run(int slot) = 0;

 protected:
  ~PoolJob() = default;
};

// Runs job on `threads` threads (at most poolSize()), the calling thread
// included, and returns when every call has returned. False, without running
// anything, when the pool is already busy (a kernel that starts a loop of its
// own): the caller then runs the work alone.
bool poolRun(PoolJob& job, int threads);

// Scratch of a kernel, one per thread of the pool, so that rows computed at
// the same time never share a buffer:
//
//   raster::PerWorker<std::vector<float>> bx(std::vector<float>(n));
//   rowLoop(..., [&](int64_t y) { float* b = bx.local().data(); ... });
//
// Each slot starts as a copy of the value given. Make it before the loop.
template <class T>
class PerWorker {
 public:
  explicit PerWorker(const T& initial) : slots_(static_cast<size_t>(poolSize()), initial) {}
  T& local() { return slots_[static_cast<size_t>(workerIndex())]; }

 private:
  std::vector<T> slots_;
};

}  // namespace raster
