// libFuzzer target of the TIFF import: the input becomes a TIFF file
// imported natively into the accumulator, and, normalising, blocked into a
// Fix file beside it. Boxes ("Mehrere IFDs", "Tiff-Importfehler") are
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
    return std::string(dir && *dir ? dir : "/tmp") + "/fuzz_tiff_import_" + std::to_string(::getpid());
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
    // The refusal protocol "Tifproto.txt" goes to the working directory.
    if (::chdir(std::getenv("TMPDIR") && *std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") != 0) return false;
    return true;
  }();
  (void)ready;
  const std::string tif = tempBase() + ".tif", fix = tempBase() + ".fix";
  writeFile(tif, data, size);
  EXCTifImport(RMMat[0], 0, tif, -1, "", 0);
  EXCTifImport(RMMat[0], 0, tif, 0, fix, -1);
  std::remove(tif.c_str());
  std::remove(fix.c_str());
  RMMat[0] = ImageMatrix{};
  return 0;
}
