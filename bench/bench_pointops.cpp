// Point operations and two-image combinations on 8000 x 8000 x 3 stores:
// "Add" pixel for pixel and through geo coordinates, "Negativ" and
// "ConOperator" "+". Prints the geo / pixel ratio of "Add" and one line
// "pointops_seconds ..." that bench_pointops_vs_numpy.sh compares with numpy.
#include <benchmark/benchmark.h>

#include "bench/bench_util.h"

#include <cstdio>
#include <map>
#include <string>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "raster/QPSUBARI.h"
#include "raster/QPSUBRAD.h"

namespace {

constexpr int64_t kSize = 8000;
HFHeadless g_hf;

void fill(int k, uint32_t seed) {
  RMMat[k].redimImage(kSize, kSize, 3);
  float* p = RMMat[k].data();
  uint32_t s = seed;
  for (int64_t i = 0; i < RMMat[k].size(); ++i) {
    s = s * 1664525u + 1013904223u;
    p[i] = static_cast<float>(s >> 8) * (1.0f / 65536.0f);
  }
  RMHeader[k] = FIXHeader{};
  RMHeader[k].ImgXXXX = {static_cast<int32_t>(kSize), 0};
  RMHeader[k].ImgYYYY = {static_cast<int32_t>(kSize), 0};
  RMHeader[k].ImgNofB = {3, 0};
  RMHeader[k].GeoSWPX = RMHeader[k].GeoSWPY = 10000;
  RMHeader[k].GeoNEPX = RMHeader[k].GeoNEPY = kSize * 10000;
  RMHeader[k].RadBLev = 255 * 10000;
  RMOccupied[k] = -1;
}

void ensureSources() {
  static bool done = false;
  if (done) return;
  done = true;
  HFInstall(&g_hf);
  fill(4, 12345);
  fill(8, 777);
  RMHeader[9] = RMHeader[8];  // B's header shifted by one pixel: geo mode
  RMHeader[9].GeoSWPX += 10000;
  RMHeader[9].GeoNEPX += 10000;
  // The accumulator keeps its memory from command to command, as in the program.
  RMMat[0].redimImage(kSize, kSize, 3);
}

void BM_Add(benchmark::State& state) {
  ensureSources();
  for (auto _ : state) SUBAriCombine(RMMat[4], 4, RMMat[8], 8, RMMat[0], 0, "Add");
}

void BM_AddGeo(benchmark::State& state) {
  ensureSources();
  std::swap(RMHeader[8], RMHeader[9]);
  for (auto _ : state) SUBAriCombine(RMMat[4], 4, RMMat[8], 8, RMMat[0], 0, "Add");
  std::swap(RMHeader[8], RMHeader[9]);
}

void BM_Negativ(benchmark::State& state) {
  ensureSources();
  for (auto _ : state) SUBRadNegative(RMMat[4], 4, RMMat[0], 0);
}

void BM_ConOperator(benchmark::State& state) {
  ensureSources();
  for (auto _ : state) {
    double c = 0.1;
    SUBRadConstOp(RMMat[4], 4, RMMat[0], 0, c, "+");
  }
}

BENCHMARK(BM_Add)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_AddGeo)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Negativ)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ConOperator)->Unit(benchmark::kMillisecond)->Iterations(5);

using Collect = benchutil::TimeCollector;

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Collect reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Seconds of a run (the runs report milliseconds); the geo variant of "Add" apart.
  auto get = [&](const char* name) {
    for (const auto& [k, v] : reporter.times)
      if (k.rfind(name, 0) == 0 && k.find("Geo") == std::string::npos) return v / 1000.0;
    return -1.0;
  };
  const double geoMs = reporter.time("BM_AddGeo");
  const double geo = geoMs > 0 ? geoMs / 1000.0 : -1.0;
  const double add = get("BM_Add");
  if (add > 0 && geo > 0) std::printf("Add geo / pixel: %.2f (target: at most 3)\n", geo / add);
  std::printf("pointops_seconds add=%.4f negativ=%.4f conop=%.4f\n", add, get("BM_Negativ"), get("BM_ConOperator"));
  benchmark::Shutdown();
  return 0;
}
