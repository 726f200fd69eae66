// Raster text setting: 1000 digits at size 20 blended (new-image flag 0) into
// a 1000 x 1000 and into a 10000 x 10000 one-band store. The chain works on the
// text's own extent, so the large store may cost at most 1.2 times the small
// one. Prints "lettering_seconds_per_char small=... large=... ratio=...".
// The chain runs on one thread and is timed in process CPU time, the best of
// three rounds, so that other load on the machine does not decide the ratio.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstdio>
#include <string>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "fixlib/FIXLIB.h"
#include "geometry/QPSUBGEO_interp.h"
#include "lettering/QPSUBRAF.h"
#include "lettering/QPSUBRAF_set.h"

namespace {

HFHeadless g_hf;
constexpr int kCalls = 1000;
double gBest[2] = {1e30, 1e30};  // CPU seconds of the 1000 calls, small and large store

double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

void prepare(int32_t side) {
  static bool once = false;
  if (!once) {
    once = true;
    HFInstall(&g_hf);
    RAFInitGlyphRows();
    GEOInterpolationReset();
    GLBAngleConst = {360, 180, 90, 45, 0};
  }
  int32_t X = side, Y = side;
  uint8_t nb = 1;
  FIXHdrInit(RMHeader[18], X, Y, nb, 1, "FIXP");
  RMMat[18].redimImage(side, side, 1);
  RMOccupied[18] = -1;
}

void setDigits(benchmark::State& state, int32_t side) {
  prepare(side);
  for (auto _ : state) {
    const double t0 = cpuSeconds();
    for (int i = 0; i < kCalls; ++i) {
      std::string text = std::to_string(i % 10), name = "D70-Ivedevo";
      std::array<int32_t, 2> pos{side / 2, side / 2};
      int32_t size = 20;
      uint8_t spacing = 105;
      double rot = 0, bend = 0;
      std::array<float, 1> grey{255};
      SUBRafSet(RMMat[18], 18, text, pos, name, size, spacing, grey, rot, bend, 0);
    }
    double& best = gBest[side > 1000 ? 1 : 0];
    best = std::min(best, cpuSeconds() - t0);
  }
  RMMat[18].shrink();
}

void BM_Set_1000(benchmark::State& s) { setDigits(s, 1000); }
void BM_Set_10000(benchmark::State& s) { setDigits(s, 10000); }
BENCHMARK(BM_Set_1000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_Set_10000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  setenv("QUOREL_THREADS", "1", 1);  // before the first raster loop builds its pool
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  const double small = gBest[0] / kCalls;
  const double large = gBest[1] / kCalls;
  std::printf("lettering_seconds_per_char small=%.6f large=%.6f ratio=%.3f\n", small, large,
              small > 0 ? large / small : -1.0);
  benchmark::Shutdown();
  return 0;
}
