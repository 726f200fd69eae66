// Image statistics on an 8000 x 8000 one-band store, one thread. The full
// statistics at step width 16 cost pass 1 (every pixel) plus the fixed
// evaluation of the 440001 bins, the histogram pass at step 16 being 1/256 of
// the pixels; step width 1 adds the full histogram pass. So
//   pass 1     = time(step 16) - time(evaluation),
//   histogram  = time(step 1) - time(step 16).
// Prints one line "statistics_seconds ..." that bench_statistics_vs_numpy.sh
// compares with numpy.
#include <benchmark/benchmark.h>

#include "bench/bench_util.h"

#include <cstdio>
#include <vector>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "raster/QPSUBSTA.h"

namespace {

constexpr int64_t kSize = 8000;
HFHeadless g_hf;

void ensureSource() {
  static bool done = false;
  if (done) return;
  done = true;
  HFInstall(&g_hf);
  RMMat[0].redimImage(kSize, kSize, 1);
  float* p = RMMat[0].data();
  uint32_t s = 4711;
  for (int64_t i = 0; i < RMMat[0].size(); ++i) {
    s = s * 1664525u + 1013904223u;
    p[i] = static_cast<float>(s >> 8) * (2000.0f / 16777216.0f) - 1000.0f;
  }
  RMHeader[0] = FIXHeader{};
  RMHeader[0].ImgXXXX = {static_cast<int32_t>(kSize), 0};
  RMHeader[0].ImgYYYY = {static_cast<int32_t>(kSize), 0};
  RMHeader[0].ImgNofB = {1, 0};
  RMHeader[0].RadBLev = 255 * 10000;
  RMOccupied[0] = -1;
}

void BM_StatisticsStep(benchmark::State& state) {
  ensureSource();
  for (auto _ : state) {
    int32_t step = static_cast<int32_t>(state.range(0));
    SUBStaImageStatistics(RMMat[0], 0, step);
  }
}
BENCHMARK(BM_StatisticsStep)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The evaluation alone: the same on a 1 x 1 image.
void BM_StatisticsEvaluation(benchmark::State& state) {
  static ImageMatrix one;
  static bool made = false;
  if (!made) {
    made = true;
    ensureSource();
    one.redimImage(1, 1, 1, 5.0f);
  }
  const FIXHeader keep = RMHeader[0];
  RMHeader[1] = keep;
  RMHeader[1].ImgXXXX = {1, 0};
  RMHeader[1].ImgYYYY = {1, 0};
  for (auto _ : state) {
    int32_t step = 1;
    SUBStaImageStatistics(one, 1, step);
  }
}
BENCHMARK(BM_StatisticsEvaluation)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchutil::TimeCollector reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double s1 = reporter.time("BM_StatisticsStep/1/") / 1000;
  const double s16 = reporter.time("BM_StatisticsStep/16/") / 1000;
  const double ev = reporter.time("BM_StatisticsEvaluation") / 1000;
  std::printf("statistics_seconds pass1=%.4f histogram=%.4f evaluation=%.4f\n", s16 - ev, s1 - s16, ev);
  benchmark::Shutdown();
  return 0;
}
