// Store copies and swaps of an 8000 x 8000 x 3 image against plain memory
// copies of the same bytes. Prints the ratios at the end:
//   copy into an equally shaped store   / memcpy            (target: <= 1.5)
//   copy into an empty store            / allocate + memcpy (target: <= 1.5)
//   in-place swap of two equal stores   / memcpy            (target: <= 3)
#include <benchmark/benchmark.h>

#include "bench/bench_util.h"
#include <sys/mman.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "core/QDGLOBAL.h"
#include "core/QPDIPBAS_stores.h"

namespace {

constexpr int32_t kX = 8000, kY = 8000, kB = 3;
double g_emptyRatio = 0;

void occupy(int k) {
  RMMat[k].redimImage(kX, kY, kB, static_cast<float>(k + 1));
  RMHeader[k].ImgXXXX.lo = kX;
  RMHeader[k].ImgYYYY.lo = kY;
  RMHeader[k].ImgNofB.lo = kB;
  RMOccupied[k] = -1;
}

size_t storeBytes() { return static_cast<size_t>(RMMat[0].size()) * sizeof(float); }

void BM_CopyArraySameShape(benchmark::State& state) {
  occupy(0);
  occupy(1);
  for (auto _ : state) {
    DIPBasCopyArray(0, 1);
    benchmark::DoNotOptimize(RMMat[1].data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * storeBytes()));
  DIPBasFreeStore(1);
}

void BM_MemcpySame(benchmark::State& state) {
  occupy(0);
  const size_t n = storeBytes();
  char* dst = static_cast<char*>(std::malloc(n));
  std::memset(dst, 1, n);
  for (auto _ : state) {
    std::memcpy(dst, RMMat[0].data(), n);
    benchmark::DoNotOptimize(dst);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * n));
  std::free(dst);
}

// Fresh memory is noisy here (page faults, huge-page availability), so the
// store copy and its baseline run alternately and the best of each counts.
void BM_EmptyTargetPaired(benchmark::State& state) {
  occupy(0);
  const size_t n = storeBytes();
  double bestStore = 1e30, bestBase = 1e30;
  for (auto _ : state) {
    DIPBasFreeStore(1);
    auto t0 = std::chrono::steady_clock::now();
    DIPBasCopyArray(0, 1);
    benchmark::DoNotOptimize(RMMat[1].data());
    auto t1 = std::chrono::steady_clock::now();
    DIPBasFreeStore(1);
    // Baseline: fresh memory the way large arrays are had (mapped, huge pages).
    auto t2 = std::chrono::steady_clock::now();
    void* m = mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (m == MAP_FAILED) {
      state.SkipWithError("no memory");
      break;
    }
    madvise(m, n, MADV_HUGEPAGE);
    std::memcpy(m, RMMat[0].data(), n);
    benchmark::DoNotOptimize(m);
    auto t3 = std::chrono::steady_clock::now();
    munmap(m, n);
    const double store = std::chrono::duration<double>(t1 - t0).count();
    const double base = std::chrono::duration<double>(t3 - t2).count();
    bestStore = std::min(bestStore, store);
    bestBase = std::min(bestBase, base);
    state.SetIterationTime(store + base);
  }
  state.counters["store_ms"] = bestStore * 1e3;
  state.counters["alloc_memcpy_ms"] = bestBase * 1e3;
  g_emptyRatio = bestBase > 0 ? bestStore / bestBase : 0;
}

void BM_SwapInPlace(benchmark::State& state) {
  occupy(0);
  occupy(1);
  for (auto _ : state) {
    DIPBasSwapArrays(0, 1);
    benchmark::DoNotOptimize(RMMat[1].data());
  }
  DIPBasFreeStore(1);
}

BENCHMARK(BM_CopyArraySameShape)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);
BENCHMARK(BM_MemcpySame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);
BENCHMARK(BM_EmptyTargetPaired)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(8);
BENCHMARK(BM_SwapInPlace)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

// Keeps the real time per iteration of every run for the ratios.
using RatioReporter = benchutil::TimeCollector;

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nratio copy into equal store / memcpy:            %.2f (target <= 1.5)\n",
              reporter.ratio("BM_CopyArraySameShape", "BM_MemcpySame"));
  std::printf("ratio copy into empty store / allocate + memcpy: %.2f (target <= 1.5, best of each)\n", g_emptyRatio);
  std::printf("ratio in-place swap / memcpy:                    %.2f (target <= 3)\n",
              reporter.ratio("BM_SwapInPlace", "BM_MemcpySame"));
  benchmark::Shutdown();
  return 0;
}
