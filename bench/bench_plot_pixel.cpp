// The plot library's undo record and pixel primitive:
// - INIT with an undo capacity of 16,000,000 rows against 1,000,000 rows on a
//   three-band accumulator (target: at most 2x; the record is allocated at full
//   capacity without being touched);
// - 10 million PLTPixel calls with the record closed against a plain loop that
//   rounds the same positions and stores the same floats there, without the
//   window test (target: at most 3x).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "bench/bench_util.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "plot/PLTLIB.h"

namespace {

constexpr int kW = 1000, kH = 1000, kBands = 3;
constexpr int kCalls = 10000000;

void prepare() {
  static bool done = false;
  if (done) return;
  done = true;
  RMMat[0].redimImage(kW, kH, kBands);
  int32_t x = kW, y = kH;
  uint8_t nb = kBands;
  FIXHdrInit(RMHeader[0], x, y, nb, 1, "SINGLE");
}

// Positions spread over the image (fractions included), fixed in advance.
const std::vector<double>& positions() {
  static std::vector<double> p = [] {
    std::vector<double> v(2 * 4096);
    uint32_t s = 12345;
    for (double& d : v) {
      s = s * 1664525u + 1013904223u;
      d = static_cast<double>(s >> 8) / (1 << 24) * (kW - 2) + 1.25;
    }
    return v;
  }();
  return p;
}

void BM_Init(benchmark::State& state) {
  prepare();
  PLTUndoLength = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    PLTInit();
    benchmark::DoNotOptimize(PLTUndoRecord.data());
  }
  PLTUndoClose();
}
BENCHMARK(BM_Init)->Arg(1000000)->Arg(16000000)->Unit(benchmark::kMicrosecond);

void BM_PLTPixel(benchmark::State& state) {
  prepare();
  PLTUndoClose();
  const std::vector<double>& p = positions();
  const float z[kBands] = {1, 2, 3};
  for (auto _ : state) {
    for (int i = 0; i < kCalls; ++i) {
      const size_t k = static_cast<size_t>(i & 4095) * 2;
      PLTPixelRaw(RMMat[0], p[k], p[k + 1], z);
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PLTPixel)->Unit(benchmark::kMillisecond);

void BM_PlainStore(benchmark::State& state) {
  prepare();
  const std::vector<double>& p = positions();
  const float z[kBands] = {1, 2, 3};
  const int64_t nx = RMMat[0].nx(), plane = nx * RMMat[0].ny();
  float* base = RMMat[0].data();
  for (auto _ : state) {
    for (int i = 0; i < kCalls; ++i) {
      const size_t k = static_cast<size_t>(i & 4095) * 2;
      float* q = base + (std::lrint(p[k + 1]) + 15) * nx + std::lrint(p[k]) + 15;
      for (int b = 0; b < kBands; ++b) q[b * plane] = z[b];
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PlainStore)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchutil::TimeCollector reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("ratio INIT 16,000,000 / 1,000,000 rows = %.2f (target <= 2)\n",
              reporter.ratio("BM_Init/16000000", "BM_Init/1000000"));
  std::printf("ratio PLTPixel / plain store = %.2f (target <= 3)\n", reporter.ratio("BM_PLTPixel", "BM_PlainStore"));
  benchmark::Shutdown();
  return 0;
}
