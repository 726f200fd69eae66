// Fuzz target of the TIFF import: the input as a TIFF file, imported into the
// accumulator and, blocked, into a Fix file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "exchange/raster/QPEXCTIF.h"
#include "fuzz/fuzz_headless.h"
#include "fuzz/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::headless();
  // The refusal protocol "Tifproto.txt" goes to the working directory.
  static const bool inFolder = ::chdir(fuzz::folder().c_str()) == 0;
  (void)inFolder;
  const std::string tif = fuzz::writeInput(data, size, "input.tif");
  EXCTifImport(RMMat[0], 0, tif, -1, "", 0);
  EXCTifImport(RMMat[0], 0, tif, 0, fuzz::folder() + "/blocked.fix", -1);
  RMMat[0] = ImageMatrix{};
  return 0;
}
