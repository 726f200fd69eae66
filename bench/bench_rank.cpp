// Rank, count, thread, dust and anti-aliasing filters: the medians 9 x 9 and
// 33 x 33 on a 1000 x 1000 store, the medians 3 x 3 and 7 x 7 and the maximum
// 33 x 33 on 4000 x 4000, the count filter (8), one thread-erosion iteration
// (one iteration of its ten passes, without the copy it starts from) and the thread filter on a 4000 x 4000 thread image, dust and both
// anti-aliasing filters on a 4000 x 4000 image of flat areas. Prints one line
// "rank_seconds ..." that bench_rank_vs_scipy.sh compares with scipy / numpy.
#include <benchmark/benchmark.h>

#include "bench/bench_util.h"

#include <cstdio>
#include <string>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QPDIPBAS_stores.h"
#include "raster/QPSUBFIL.h"
#include "raster/QPSUBFIL_rank.h"
#include "raster/QPSUBRES.h"

namespace {

HFHeadless g_hf;

// The same generator as the script: value(i) of the store array in memory
// order, margin included.
float valueOf(uint32_t& s) {
  s = s * 1664525u + 1013904223u;
  return static_cast<float>(s >> 8) * (1.0f / 65536.0f);
}

void makeStore(int k, int64_t size, int kind) {
  RMMat[k].redimImage(size, size, 1);
  float* p = RMMat[k].data();
  uint32_t s = 12345;
  const int64_t nx = RMMat[k].nx();
  for (int64_t i = 0; i < RMMat[k].size(); ++i) {
    const float v = valueOf(s);
    const int64_t x = i % nx, y = i / nx;
    if (kind == 0) p[i] = v;                                                // noise
    else if (kind == 1) p[i] = (x % 37 == 0 || (x + y) % 53 == 0) ? 1.0f : -9999.0f;  // thread lines
    else p[i] = static_cast<float>(((x / 40) + (y / 30) + (x + 2 * y) / 90) % 3);     // flat areas
  }
  RMHeader[k].ImgXXXX = {static_cast<int32_t>(size), 0};
  RMHeader[k].ImgYYYY = {static_cast<int32_t>(size), 0};
  RMHeader[k].ImgNofB = {1, 0};
  RMOccupied[k] = -1;
}

void ensure() {
  static bool done = false;
  if (done) return;
  done = true;
  HFInstall(&g_hf);
  makeStore(4, 4000, 0);
  makeStore(5, 1000, 0);
  makeStore(6, 4000, 1);
  makeStore(7, 4000, 2);
}

void BM_Median9_1000(benchmark::State& st) {
  ensure();
  for (auto _ : st) SUBFilRank(RMMat[5], 5, RMMat[0], 0, 9, "Median");
}
void BM_Median33_1000(benchmark::State& st) {
  ensure();
  for (auto _ : st) SUBFilRank(RMMat[5], 5, RMMat[0], 0, 33, "Median");
}
void BM_Median3_4000(benchmark::State& st) {
  ensure();
  for (auto _ : st) SUBFilRank(RMMat[4], 4, RMMat[0], 0, 3, "Median");
}
void BM_Median7_4000(benchmark::State& st) {
  ensure();
  for (auto _ : st) SUBFilRank(RMMat[4], 4, RMMat[0], 0, 7, "Median");
}
void BM_Max33_4000(benchmark::State& st) {
  ensure();
  for (auto _ : st) SUBFilRank(RMMat[4], 4, RMMat[0], 0, 33, "Maximum");
}
void BM_Count8(benchmark::State& st) {
  ensure();
  for (auto _ : st) SUBFilCount(RMMat[7], 7, RMMat[0], 0, 8);
}
void BM_Erosion(benchmark::State& st) {
  ensure();
  for (auto _ : st) SUBFilThreadErosion(RMMat[6], 6, RMMat[0], 0);
}
// What the erosion does before its passes: the copy and the empty margin.
void BM_CopyAndMargin(benchmark::State& st) {
  ensure();
  for (auto _ : st) {
    DIPBasCopyArray(6, 0);
    int32_t mode = 1;
    double c = -9999.0;
    SUBResOuterBorder(RMMat[0], 0, mode, c, 16);
  }
}
void BM_Thread(benchmark::State& st) {
  ensure();
  for (auto _ : st) SUBFilThread(RMMat[6], 6, RMMat[0], 0);
}
void BM_Dust(benchmark::State& st) {
  ensure();
  for (auto _ : st) {
    st.PauseTiming();
    RMMat[0] = RMMat[7];
    st.ResumeTiming();
    SUBFilDust(RMMat[4], 4, RMMat[0], 0);
  }
}
void BM_AntiAlias2(benchmark::State& st) {
  ensure();
  for (auto _ : st) {
    st.PauseTiming();
    RMMat[0] = RMMat[7];
    st.ResumeTiming();
    SUBFilAntiAlias2(RMMat[4], 4, RMMat[0], 0);
  }
}

BENCHMARK(BM_Median9_1000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Median33_1000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Median3_4000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Median7_4000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Max33_4000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Count8)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Erosion)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_CopyAndMargin)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Thread)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Dust)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_AntiAlias2)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchutil::TimeCollector reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto get = [&](const char* name) {
    const double ms = reporter.time(name);
    return ms > 0 ? ms / 1000.0 : -1.0;
  };
  // The erosion's time per iteration of its ten passes.
  ensure();
  g_hf.shownStores.clear();
  SUBFilThreadErosion(RMMat[6], 6, RMMat[0], 0);
  const double iterations = static_cast<double>(g_hf.shownStores.size() + 1);
  std::printf("thread erosion: %.0f iteration(s)\n", iterations);
  std::printf(
      "rank_seconds median9=%.4f median33=%.4f median3=%.4f median7=%.4f max33=%.4f count8=%.4f erosion=%.4f "
      "thread=%.4f dust=%.4f aa2=%.4f\n",
      get("BM_Median9_1000"), get("BM_Median33_1000"), get("BM_Median3_4000"), get("BM_Median7_4000"),
      get("BM_Max33_4000"), get("BM_Count8"), (get("BM_Erosion") - get("BM_CopyAndMargin")) / iterations, get("BM_Thread"), get("BM_Dust"),
      get("BM_AntiAlias2"));
  benchmark::Shutdown();
  return 0;
}
