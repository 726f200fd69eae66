// Fuzz target: arbitrary bytes as a GridFloat pair. The first two bytes give
// the length of the header text that follows; the rest is the data file. The
// import command reads both through its own file dialog, answered by the
// headless platform; a dimension dialog is cancelled by the services double.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/QDGLOBAL.h"
#include "exchange/terrain/QPEXCFLT.h"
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

const std::string& basePath() {
  static const std::string p = "/tmp/fuzz_flt_import_" + std::to_string(::getpid());
  return p;
}

bool writeAll(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::headless::Headless& h = platformDouble();
  if (size < 2) return 0;
  const size_t headerLength = std::min<size_t>(size - 2, static_cast<size_t>(data[0]) | (data[1] << 8));
  if (!writeAll(basePath() + ".hdr", data + 2, headerLength)) return 0;
  if (!writeAll(basePath() + ".flt", data + 2 + headerLength, size - 2 - headerLength)) return 0;
  h.clearRecords();
  h.answerOpen(basePath() + ".flt");
  GLBTestGeneration = 0;
  FIXErrCode = 0;
  FIXAbortSignal = 0;
  int32_t store = 0;
  EXCFltImport(RMMat[0], store);
  return 0;
}
