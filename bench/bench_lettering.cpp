// Raster text setting: 1000 digits at size 20 blended (new-image flag 0) into
// a 1000 x 1000 and into a 10000 x 10000 one-band store. The chain works on the
// text's own extent, so the large store may cost at most 1.2 times the small
// one. Prints "lettering_seconds_per_char small=... large=... ratio=...".
#include <benchmark/benchmark.h>

#include "bench/bench_util.h"

#include <array>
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
    for (int i = 0; i < kCalls; ++i) {
      std::string text = std::to_string(i % 10), name = "D70-Ivedevo";
      std::array<int32_t, 2> pos{side / 2, side / 2};
      int32_t size = 20;
      uint8_t spacing = 105;
      double rot = 0, bend = 0;
      std::array<float, 1> grey{255};
      SUBRafSet(RMMat[18], 18, text, pos, name, size, spacing, grey, rot, bend, 0);
    }
  }
  RMMat[18].shrink();
}

void BM_Set_1000(benchmark::State& s) { setDigits(s, 1000); }
void BM_Set_10000(benchmark::State& s) { setDigits(s, 10000); }
BENCHMARK(BM_Set_1000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Set_10000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchutil::TimeCollector reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double small = reporter.time("BM_Set_1000/") / 1000.0 / kCalls;
  const double large = reporter.time("BM_Set_10000/") / 1000.0 / kCalls;
  std::printf("lettering_seconds_per_char small=%.6f large=%.6f ratio=%.3f\n", small, large,
              small > 0 ? large / small : -1.0);
  benchmark::Shutdown();
  return 0;
}
