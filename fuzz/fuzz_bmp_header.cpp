// libFuzzer target of the BMP header reader: the input becomes a BMP file
// (with a world file of the same bytes beside it), is read as the parser
// command reads it and then imported into store 0, so that a lying header
// meets the import's checks too. Boxes ("Fehlermitteilung") are dismissed by
// the headless platform. The protocol file lands in the current folder.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "exchange/raster/QPEXCBMP.h"
#include "platform/backend.h"
#include "platform/headless/headless.h"

namespace {

std::string tempBase() {
  static const std::string base = [] {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/fuzz_bmp_header_" + std::to_string(::getpid());
  }();
  return base;
}

void writeFile(const std::string& path, const uint8_t* data, size_t size) {
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static platform::headless::Headless headless;
  static bool ready = [] {
    headless.setFailureHandler([](const std::string&) {});
    platform::setBackend(&headless);
    GLBTestGeneration = 0;  // faults are trapped as in the program
    return true;
  }();
  (void)ready;
  const std::string bmp = tempBase() + ".bmp", bpw = tempBase() + ".bpw";
  writeFile(bmp, data, size);
  writeFile(bpw, data, size < 200 ? size : 200);
  std::string protocol;
  EXCBmpReadHeader(bmp, protocol);
  EXCBmpImport(RMMat[0], 0, bmp, -1, "", 0);
  RMMat[0] = ImageMatrix{};
  std::remove(bmp.c_str());
  std::remove(bpw.c_str());
  return 0;
}
