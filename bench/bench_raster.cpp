// Raster filters on an 8000 x 8000 one-band store: the 3 x 3 mean (target
// allocation included) against allocating a store and copying the source into
// it, the 33 x 33 FIR, the cascade with 1 4 6 4 1 and the Sobel magnitude.
// Prints the mean / copy ratio and one line "raster_seconds ..." that
// bench_raster_vs_scipy.sh compares with scipy; then the 3 x 3 mean and the
// 33 x 33 FIR on 1, 2, 4 and all threads of the pool ("raster_threads ...").
#include <benchmark/benchmark.h>

#include "bench/bench_util.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "raster/QPDIPBAS_filters.h"
#include "raster/RasterPool.h"
#include "raster/QPDIPBAS_filters.h"

namespace {

constexpr int64_t kSize = 8000;

HFHeadless g_hf;

void ensureSource() {
  static bool done = false;
  if (done) return;
  done = true;
  HFInstall(&g_hf);
  RMMat[4].redimImage(kSize, kSize, 1);
  float* p = RMMat[4].data();
  uint32_t s = 12345;
  for (int64_t i = 0; i < RMMat[4].size(); ++i) {
    s = s * 1664525u + 1013904223u;
    p[i] = static_cast<float>(s >> 8) * (1.0f / 65536.0f);
  }
  RMHeader[4].ImgXXXX = {static_cast<int32_t>(kSize), 0};
  RMHeader[4].ImgYYYY = {static_cast<int32_t>(kSize), 0};
  RMHeader[4].ImgNofB = {1, 0};
  RMOccupied[4] = -1;
}

FilterKernel ones(int n) {
  FilterKernel k{};
  for (int a = 1; a <= n; ++a)
    for (int b = 1; b <= n; ++b) k[a][b] = 1.0f;
  return k;
}

void BM_AllocCopy(benchmark::State& state) {
  ensureSource();
  for (auto _ : state) {
    ImageMatrix fresh(RMMat[4]);
    benchmark::DoNotOptimize(fresh.data());
  }
}

void BM_Mean3x3(benchmark::State& state) {
  ensureSource();
  const FilterKernel k = ones(3);
  for (auto _ : state) {
    ImageMatrix fresh;  // the target's allocation is part of the operation
    DIPBasFirFilter(RMMat[4], 4, fresh, 0, k, 3, 3, 1.0f / 9.0f, 0.0f);
    benchmark::DoNotOptimize(fresh.data());
  }
}

FilterKernel fir33Kernel() {
  FilterKernel k{};
  for (int a = 1; a <= 33; ++a)
    for (int b = 1; b <= 33; ++b) k[a][b] = static_cast<float>((a * 7 + b * 3) % 11 + 1);
  return k;
}

void BM_Fir33(benchmark::State& state) {
  ensureSource();
  const FilterKernel k = fir33Kernel();
  for (auto _ : state) DIPBasFirFilter(RMMat[4], 4, RMMat[0], 0, k, 33, 33, 1.0f / 6000.0f, 0.0f);
}

// The same two filters on a pool of state.range(0) threads.
void BM_ThreadsMean3x3(benchmark::State& state) {
  ensureSource();
  raster::setPoolSize(static_cast<int>(state.range(0)));
  const FilterKernel k = ones(3);
  for (auto _ : state) {
    ImageMatrix fresh;
    DIPBasFirFilter(RMMat[4], 4, fresh, 0, k, 3, 3, 1.0f / 9.0f, 0.0f);
    benchmark::DoNotOptimize(fresh.data());
  }
  raster::setPoolSize(0);
}

void BM_ThreadsFir33(benchmark::State& state) {
  ensureSource();
  raster::setPoolSize(static_cast<int>(state.range(0)));
  const FilterKernel k = fir33Kernel();
  for (auto _ : state) DIPBasFirFilter(RMMat[4], 4, RMMat[0], 0, k, 33, 33, 1.0f / 6000.0f, 0.0f);
  raster::setPoolSize(0);
}

void BM_Cascade14641(benchmark::State& state) {
  ensureSource();
  FilterKernel k{};
  const float t[5] = {1, 4, 6, 4, 1};
  for (int i = 0; i < 5; ++i) k[1][i + 1] = t[i];
  for (auto _ : state) DIPBasFirFilterCascade(RMMat[4], 4, RMMat[0], 0, k, 5, 0.00390625f, 0.0f, 1, -1);
}

void BM_Sobel(benchmark::State& state) {
  ensureSource();
  for (auto _ : state) DIPBasGradientFilter(RMMat[4], 4, RMMat[0], 0, "SOBEL", "");
}

BENCHMARK(BM_AllocCopy)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Mean3x3)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Fir33)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Cascade14641)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Sobel)->Unit(benchmark::kMillisecond)->Iterations(3);

using Collect = benchutil::TimeCollector;

}  // namespace

// 1, 2, 4 and all threads (fewer when the machine has fewer).
std::vector<int> threadCounts() {
  const int all = raster::defaultPoolSize();
  std::vector<int> v;
  for (int n : {1, 2, 4})
    if (n < all) v.push_back(n);
  v.push_back(all);
  return v;
}

int main(int argc, char** argv) {
  for (int n : threadCounts()) {
    benchmark::RegisterBenchmark("BM_ThreadsMean3x3", BM_ThreadsMean3x3)->Arg(n)->Unit(benchmark::kMillisecond)->Iterations(5);
    benchmark::RegisterBenchmark("BM_ThreadsFir33", BM_ThreadsFir33)->Arg(n)->Unit(benchmark::kMillisecond)->Iterations(1);
  }
  benchmark::Initialize(&argc, argv);
  Collect reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Seconds of a run (the runs report milliseconds).
  auto get = [&](const char* name) {
    const double ms = reporter.time(name);
    return ms > 0 ? ms / 1000.0 : -1.0;
  };
  const double copy = get("BM_AllocCopy"), mean = get("BM_Mean3x3");
  if (copy > 0 && mean > 0)
    std::printf("3x3 mean with target allocation / allocate + copy: %.2f (target: at most 4)\n", mean / copy);
  std::printf("raster_seconds mean3x3=%.4f fir33=%.4f cascade=%.4f sobel=%.4f\n", mean, get("BM_Fir33"),
              get("BM_Cascade14641"), get("BM_Sobel"));
  for (const char* op : {"mean3x3", "fir33"}) {
    const std::string name = std::string("BM_Threads") + (op[0] == 'm' ? "Mean3x3/" : "Fir33/");
    std::printf("raster_threads %s", op);
    for (int n : threadCounts()) {
      const double ms = reporter.time(name + std::to_string(n) + "/");
      if (ms > 0) std::printf(" %d=%.4f", n, ms / 1000.0);
    }
    std::printf("\n");
  }
  benchmark::Shutdown();
  return 0;
}
