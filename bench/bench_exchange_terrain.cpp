// The terrain exchange commands on large files, each run through its own file
// dialog answered by the headless platform. Timed by Google Benchmark; the
// files come from bench_exchange_terrain_vs_gdal.sh, which runs GDAL on the
// same files and prints the ratios.
//   QUOREL_EXCHANGE_DIR=<folder with grid.agr and grid.dem> bench_exchange_terrain
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_util.h"
#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "exchange/terrain/QPEXCAGR.h"
#include "exchange/terrain/QPEXCDEM.h"
#include "fixlib/FIXLIB.h"
#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "platform/settings.h"

namespace {

platform::headless::Headless gPlatform;
std::string gDir;

void importAgr(benchmark::State& state) {
  for (auto _ : state) {
    gPlatform.answerOpen(gDir + "/grid.agr");
    EXCAgrImport();
    if (FIXErrCode != 0) state.SkipWithError("import failed");
  }
}

void exportAgr(benchmark::State& state) {
  gPlatform.answerOpen(gDir + "/grid.agr");
  EXCAgrImport();
  for (auto _ : state) {
    gPlatform.answerSave(gDir + "/ours.agr");
    EXCAgrExport();
    if (FIXErrCode != 0) state.SkipWithError("export failed");
  }
}

void importDem(benchmark::State& state) {
  for (auto _ : state) {
    gPlatform.answerOpen(gDir + "/grid.dem");
    EXCDemImport(RMMat[0], 0);
    if (FIXErrCode != 0) state.SkipWithError("import failed");
  }
}

BENCHMARK(importAgr)->Name("AgrImport")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(exportAgr)->Name("AgrExport")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(importDem)->Name("DemImport")->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  const char* d = std::getenv("QUOREL_EXCHANGE_DIR");
  if (!d) {
    std::fprintf(stderr, "QUOREL_EXCHANGE_DIR not set\n");
    return 1;
  }
  gDir = d;
  gPlatform.setFailureHandler([](const std::string& m) { std::fprintf(stderr, "%s\n", m.c_str()); });
  platform::setBackend(&gPlatform);
  platform::settings::useMemory();
  benchmark::Initialize(&argc, argv);
  benchutil::TimeCollector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  std::printf("agr_import_seconds=%.4f\n", collector.time("AgrImport") / 1000.0);
  std::printf("agr_export_seconds=%.4f\n", collector.time("AgrExport") / 1000.0);
  std::printf("dem_import_seconds=%.4f\n", collector.time("DemImport") / 1000.0);
  return 0;
}
