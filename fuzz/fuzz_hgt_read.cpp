// Fuzz target: arbitrary bytes as an HGT or BIL file, read by the single-file
// reader. The first four bytes choose the settings (a file of up to 64 x 64
// samples), the format, the reduction and the missing value; the rest is the
// file, so it is mostly too short or too long for the size the settings give.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "exchange/terrain/QPEXCHGT.h"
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
  static const std::string p = "/tmp/fuzz_hgt_read_" + std::to_string(::getpid()) + ".hgt";
  return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platformDouble();
  if (size < 4) return 0;
  FILE* f = std::fopen(inputPath().c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data + 4, 1, size - 4, f);
  std::fclose(f);
  // One sample a degree: columns = ImageDegreeX + 1.
  ImageDegreeX = data[0] % 64;
  ImageDegreeY = data[1] % 64;
  PixelArcsecX = PixelArcsecY = 3600;
  const char* missing[] = {"0", "-500", "-9999", "keiner"};
  int32_t reduction = static_cast<int8_t>(data[2]);
  GLBTestGeneration = 0;
  FIXErrCode = 0;
  FIXAbortSignal = 0;
  EXCHgtReadRaw(RMMat[0], 0, inputPath(), -data[3], data[3] / 3.0, (data[2] & 0x80) ? "HGT" : "BIL",
                missing[data[3] % 4], reduction);
  return 0;
}
