// The DTED level 2 single import (3601 x 3601) and the tiled HGT import of
// 2 x 2 tiles of 3601 x 3601, run through their dialogs answered by the
// headless platform. Timed by Google Benchmark; the files come from
// bench_dted_vs_gdal.sh, which runs GDAL on the same files and prints the
// ratios.
//   QUOREL_EXCHANGE_DIR=<folder with e008n47.dt2 and N47E008.hgt ...> bench_dted
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_util.h"
#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "exchange/terrain/QPEXCHGT_dted.h"
#include "exchange/terrain/QPEXCHGT_tiled.h"
#include "fixlib/FIXLIB.h"
#include "platform/backend.h"
#include "platform/dialogs.h"
#include "platform/headless/headless.h"
#include "platform/settings.h"

namespace {

platform::headless::Headless gPlatform;
HFHeadless gServices;
std::string gDir;

void importDted(benchmark::State& state) {
  for (auto _ : state) {
    gPlatform.answerOpen(gDir + "/e008n47.dt2");
    gServices.paramDialogAnswers.push_back({false, std::array<double, 4>{8, 47, 0, 0}});
    int32_t store = 0;
    EXCHgtImportDted(RMMat[0], store, "DT2");
    if (FIXErrCode != 0) state.SkipWithError("import failed");
  }
}

void importTiled(benchmark::State& state) {
  ImageDegreeX = ImageDegreeY = 1;
  PixelArcsecX = PixelArcsecY = 1;
  EXCHgtSetPattern(gDir + "/$<>#[-].hgt");
  LatReplaceStr = "<>";
  LonReplaceStr = "[-]";
  for (auto _ : state) {
    gPlatform.answerOpen(gDir + "/N47E008.hgt");
    gPlatform.answerBox("Bestätigung Gradfeldsyntax", platform::kIdYes);
    gServices.paramDialogAnswers.push_back({false, std::array<double, 4>{8, 47, 2, 2}});
    gServices.paramDialogAnswers.push_back({false, std::array<double, 4>{-2, 1, 0, 0}});
    int32_t store = 0;
    EXCHgtImportTiled(RMMat[0], store, "HGT");
    if (FIXErrCode != 0) state.SkipWithError("import failed");
  }
}

BENCHMARK(importDted)->Name("DtedImport")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(importTiled)->Name("TiledImport")->Unit(benchmark::kMillisecond)->Iterations(3);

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
  std::printf("dted_import_seconds=%.4f\n", collector.time("DtedImport") / 1000.0);
  std::printf("tiled_import_seconds=%.4f\n", collector.time("TiledImport") / 1000.0);
  return 0;
}
