// libFuzzer target of the TIFF header reader: the input becomes a TIFF file
// (with a world file of the same bytes beside it) and is read with
// facsimiles on, as the parser command reads it. Boxes ("Mehrere IFDs") are
// dismissed by the headless platform (Cancel, or OK where it is the only
// button); the main window is its double.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "exchange/raster/QPEXCTIF.h"
#include "platform/backend.h"
#include "platform/headless/headless.h"

namespace {

std::string tempBase() {
  static const std::string base = [] {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/fuzz_tiff_header_" + std::to_string(::getpid());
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
  const std::string tif = tempBase() + ".tif", tfw = tempBase() + ".tfw";
  writeFile(tif, data, size);
  writeFile(tfw, data, size < 200 ? size : 200);
  std::string protocol;
  EXCTifReadHeader(tif, protocol, -1);
  std::remove(tif.c_str());
  std::remove(tfw.c_str());
  return 0;
}
