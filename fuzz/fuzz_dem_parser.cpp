// Fuzz target: arbitrary bytes as a USGS DEM file, read by the header reader
// and then by the import command through its own file dialog; the headless
// platform answers the dialog and the error report.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/QDGLOBAL.h"
#include "exchange/terrain/QPEXCDEM.h"
#include "fixlib/FIXLIB.h"
#include "platform/backend.h"
#include "platform/dialogs.h"
#include "platform/headless/headless.h"
#include "platform/settings.h"

namespace {

platform::headless::Headless& platformDouble() {
  static platform::headless::Headless h;
  static const bool installed = [] {
    h.setFailureHandler([](const std::string&) {});
    h.answerBox("", platform::kIdOK, -1);
    platform::setBackend(&h);
    platform::settings::useMemory();
    return true;
  }();
  (void)installed;
  return h;
}

const std::string& inputPath() {
  static const std::string p = "/tmp/fuzz_dem_parser_" + std::to_string(::getpid()) + ".dem";
  return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::headless::Headless& h = platformDouble();
  FILE* f = std::fopen(inputPath().c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  GLBTestGeneration = 0;
  EXCDemReadHeader(inputPath());
  h.clearRecords();
  h.answerOpen(inputPath());
  FIXErrCode = 0;
  FIXAbortSignal = 0;
  EXCDemImport(RMMat[0], 0);
  return 0;
}
