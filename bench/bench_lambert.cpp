// Lambert illumination and aspect end to end on an 8000 x 8000 SINGLE terrain
// model: read the Fix file into the accumulator, run the command through the
// dispatcher (undo copy and all), write the result as a Fix file.
// bench_lambert_vs_gdaldem.sh compares them with gdaldem hillshade and aspect
// on the same model (made with bench_shading --make-model).
//
//   QUOREL_LAMBERT_DIR=<dir> bench_lambert    runs on <dir>/model.fix
//
// Prints "lambert_seconds=" and "aspect_seconds=", each the median of 5 after
// one warm-up.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QMSQUEEZ.h"
#include "fixlib/FIXLIB.h"
#include "raster/RasterCommands.h"
#include "terrain/TerrainCommands.h"

namespace {

HFHeadless g_hf;
std::string g_dir;
std::vector<double> g_lambert, g_aspect;

void setUp() {
  static bool done = false;
  if (done) return;
  done = true;
  HFInstall(&g_hf);
  rasterBindCommands();
  terrainBindCommands();
}

// One run: read, command, write. Seconds of wall time.
double endToEnd(const char* command, const char* type, double real1, double real2) {
  const auto t0 = std::chrono::steady_clock::now();
  FIXErrCode = 0;
  FIXMatRead(RMHeader[0], RMMat[0], g_dir + "/model.fix");
  if (FIXErrCode != 0) {
    std::fprintf(stderr, "reading the model failed with code %d\n", FIXErrCode);
    std::exit(1);
  }
  RMOccupied[0] = -1;
  GLBPixelsChanged = GLBHeaderChanged = 0;  // as after opening a file
  std::string name = command, t = type, s1, s2;
  int32_t i1 = 0, i2 = 0, i3 = 0, i4 = 0;
  double r1 = real1, r2 = real2;
  Squeeze(name, t, i1, i2, i3, i4, r1, r2, s1, s2);
  if (FIXErrCode != 0) {
    std::fprintf(stderr, "%s failed with code %d: %s\n", command, FIXErrCode, g_hf.text2.text().c_str());
    std::exit(1);
  }
  FIXMatWrite(RMHeader[0], RMMat[0], g_dir + "/ours.fix");
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_LambertEndToEnd(benchmark::State& state) {
  setUp();
  const auto run = [] {
    CMDExtraPar1 = 1;  // pixel size in metres
    CMDExtraPar2 = 1;  // exaggeration
    CMDExtraPar3 = 0;  // normalised to print colour
    return endToEnd("Lambert-Beleuchtung", "UNI", 315, 45);
  };
  run();  // warm-up
  for (auto _ : state) {
    const double s = run();
    state.SetIterationTime(s);
    g_lambert.push_back(s);
  }
}
BENCHMARK(BM_LambertEndToEnd)->UseManualTime()->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);

void BM_AspectEndToEnd(benchmark::State& state) {
  setUp();
  endToEnd("Hangexposition", "UN0", 0, 0);  // warm-up
  for (auto _ : state) {
    const double s = endToEnd("Hangexposition", "UN0", 0, 0);
    state.SetIterationTime(s);
    g_aspect.push_back(s);
  }
}
BENCHMARK(BM_AspectEndToEnd)->UseManualTime()->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

}  // namespace

int main(int argc, char** argv) {
  const char* dir = std::getenv("QUOREL_LAMBERT_DIR");
  if (!dir) {
    std::fprintf(stderr, "set QUOREL_LAMBERT_DIR to a folder made with bench_shading --make-model\n");
    return 1;
  }
  g_dir = dir;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!g_lambert.empty()) std::printf("lambert_seconds=%.4f\n", median(g_lambert));
  if (!g_aspect.empty()) std::printf("aspect_seconds=%.4f\n", median(g_aspect));
  return 0;
}
