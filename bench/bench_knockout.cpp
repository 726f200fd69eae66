// The colour knock-out on a 4000 x 4000 RGB pair (width 19, hardness 0,
// strength 50): mask, four line maximum filters, the 33 x 33 box softening
// and the pixel formula. Prints one line "knockout_seconds <s>" that
// bench_knockout_vs_numpy.sh compares with the same chain in scipy / numpy.
#include <benchmark/benchmark.h>

#include "bench/bench_util.h"

#include <cstdio>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "raster/knockout/QPSUBARI_knockout.h"

namespace {

HFHeadless g_hf;

float valueOf(uint32_t& s) {
  s = s * 1664525u + 1013904223u;
  return static_cast<float>(s >> 8) * (1.0f / 65536.0f);
}

// A: noise 0..255 in three bands; B: sparse objects (lettering-like dots).
void makeStore(int k, int64_t size, bool objects) {
  RMMat[k].redimImage(size, size, 3);
  float* p = RMMat[k].data();
  uint32_t s = objects ? 777u : 12345u;
  for (int64_t i = 0; i < RMMat[k].size(); ++i) {
    const float v = valueOf(s);
    p[i] = objects ? (v > 250.0f ? 200.0f : 0.0f) : v;
  }
  RMHeader[k] = FIXHeader{};
  RMHeader[k].ImgXXXX = {static_cast<int32_t>(size), 0};
  RMHeader[k].ImgYYYY = {static_cast<int32_t>(size), 0};
  RMHeader[k].ImgNofB = {3, 0};
  RMHeader[k].RadMode = "RGB";
  RMOccupied[k] = -1;
}

void ensure() {
  static bool done = false;
  if (done) return;
  done = true;
  HFInstall(&g_hf);
  makeStore(4, 4000, false);
  makeStore(8, 4000, true);
}

void BM_KnockOutColour(benchmark::State& st) {
  ensure();
  for (auto _ : st) {
    int32_t w = 19, s = 50, h = 0;
    SUBAriKnockOutColour(RMMat[4], 4, RMMat[8], 8, RMMat[0], 0, w, s, h);
  }
}

BENCHMARK(BM_KnockOutColour)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchutil::TimeCollector reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("knockout_seconds %.4f\n", reporter.time("BM_KnockOutColour") / 1000.0);
  return 0;
}
