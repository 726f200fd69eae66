// The XYZ list commands on a large list, each run through its own dialogs
// answered by the headless platform and the recording main window. Timed by
// Google Benchmark; the list comes from bench_exchange_lists_vs_gdal.sh,
// which runs GDAL on the same files and prints the ratios.
//   QUOREL_EXCHANGE_DIR=<folder with grid.xyz> bench_exchange_lists
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_util.h"
#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "exchange/terrain/QPEXCLST.h"
#include "fixlib/FIXLIB.h"
#include "platform/backend.h"
#include "platform/dialogs.h"
#include "platform/headless/headless.h"
#include "platform/settings.h"

namespace {

platform::headless::Headless gPlatform;
HFHeadless gHf;
std::string gDir;

void answerImport() {
  gPlatform.answerOpen(gDir + "/grid.xyz");
  gHf.paramDialogAnswers.push_back({false, std::array<double, 4>{30, 0, 0, 10000}});
}

void importDirect(benchmark::State& state) {
  for (auto _ : state) {
    answerImport();
    EXCLstImport();
    if (FIXErrCode != 0) state.SkipWithError("import failed");
  }
}

void importMem(benchmark::State& state) {
  for (auto _ : state) {
    answerImport();
    EXCLstImportMem();
    if (FIXErrCode != 0) state.SkipWithError("import failed");
  }
}

void exportList(benchmark::State& state) {
  answerImport();
  EXCLstImport();
  for (auto _ : state) {
    gPlatform.answerSave(gDir + "/ours.xyz");
    EXCLstExport(0, -1, -1);
    if (FIXErrCode != 0) state.SkipWithError("export failed");
  }
}

BENCHMARK(importDirect)->Name("LstDirectImport")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(importMem)->Name("LstImportMem")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(exportList)->Name("LstExport")->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  const char* d = std::getenv("QUOREL_EXCHANGE_DIR");
  if (!d) {
    std::fprintf(stderr, "QUOREL_EXCHANGE_DIR not set\n");
    return 1;
  }
  gDir = d;
  gPlatform.setFailureHandler([](const std::string& m) { std::fprintf(stderr, "%s\n", m.c_str()); });
  gPlatform.answerBox(platform::headless::BoxAnswer{"", "", platform::kIdOK, -1});
  platform::setBackend(&gPlatform);
  platform::settings::useMemory();
  HFInstall(&gHf);
  benchmark::Initialize(&argc, argv);
  benchutil::TimeCollector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  std::printf("lst_import_seconds=%.4f\n", collector.time("LstDirectImport") / 1000.0);
  std::printf("lst_import_mem_seconds=%.4f\n", collector.time("LstImportMem") / 1000.0);
  std::printf("lst_export_seconds=%.4f\n", collector.time("LstExport") / 1000.0);
  return 0;
}
