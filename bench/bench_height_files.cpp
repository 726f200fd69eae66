// The single imports of an HGT tile and of a GridFloat pair, 3601 x 3601 each,
// run through their own dialogs answered by the headless platform. Timed by
// Google Benchmark; the files come from bench_height_files_vs_gdal.sh, which
// runs GDAL on the same files and prints the ratios.
//   QUOREL_EXCHANGE_DIR=<folder with N47E008.hgt and grid.flt> bench_height_files
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_util.h"
#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "exchange/terrain/QPEXCFLT.h"
#include "exchange/terrain/QPEXCHGT.h"
#include "fixlib/FIXLIB.h"
#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "platform/settings.h"

namespace {

platform::headless::Headless gPlatform;
HFHeadless gServices;
std::string gDir;

void importHgt(benchmark::State& state) {
  ImageDegreeX = ImageDegreeY = 1;
  PixelArcsecX = PixelArcsecY = 1;
  for (auto _ : state) {
    gPlatform.answerOpen(gDir + "/N47E008.hgt");
    gServices.paramDialogAnswers.push_back({false, std::array<double, 4>{8, 47, 0, 0}});
    int32_t store = 0;
    EXCHgtImportFile(RMMat[0], store, "HGT");
    if (FIXErrCode != 0) state.SkipWithError("import failed");
  }
}

void importFlt(benchmark::State& state) {
  for (auto _ : state) {
    gPlatform.answerOpen(gDir + "/grid.flt");
    int32_t store = 0;
    EXCFltImport(RMMat[0], store);
    if (FIXErrCode != 0) state.SkipWithError("import failed");
  }
}

BENCHMARK(importHgt)->Name("HgtImport")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(importFlt)->Name("FltImport")->Unit(benchmark::kMillisecond)->Iterations(3);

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
  HFInstall(&gServices);
  benchmark::Initialize(&argc, argv);
  benchutil::TimeCollector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  std::printf("hgt_import_seconds=%.4f\n", collector.time("HgtImport") / 1000.0);
  std::printf("flt_import_seconds=%.4f\n", collector.time("FltImport") / 1000.0);
  return 0;
}
