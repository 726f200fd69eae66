// Fuzz target: arbitrary bytes as an Arc ASCII grid file, read by the import
// command through its own file dialog, answered by the headless platform.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/QDGLOBAL.h"
#include "exchange/terrain/QPEXCAGR.h"
#include "fixlib/FIXLIB.h"
#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "platform/settings.h"

namespace {

platform::headless::Headless& platformDouble() {
  static platform::headless::Headless h;
  static const bool installed = [] {
    h.setFailureHandler([](const std::string&) {});
    platform::setBackend(&h);
    platform::settings::useMemory();
    return true;
  }();
  (void)installed;
  return h;
}

const std::string& inputPath() {
  static const std::string p = "/tmp/fuzz_agr_import_" + std::to_string(::getpid()) + ".agr";
  return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::headless::Headless& h = platformDouble();
  FILE* f = std::fopen(inputPath().c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  h.clearRecords();
  h.answerOpen(inputPath());
  GLBTestGeneration = 0;
  FIXErrCode = 0;
  FIXAbortSignal = 0;
  EXCAgrImport();
  return 0;
}
