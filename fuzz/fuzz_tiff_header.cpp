// Fuzz target of the TIFF header reader: the input becomes a TIFF file (with
// a world file of the same bytes beside it) and is read with facsimiles on,
// as the parser command reads it. Boxes ("Mehrere IFDs") are dismissed by the
// headless platform; the main window is its double.
#include <cstddef>
#include <cstdint>
#include <string>

#include "exchange/raster/QPEXCTIF.h"
#include "fuzz/fuzz_headless.h"
#include "fuzz/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::headless();
  const std::string tif = fuzz::writeInput(data, size, "input.tif");
  fuzz::writeInput(data, size < 200 ? size : 200, "input.tfw");
  std::string protocol;
  EXCTifReadHeader(tif, protocol, -1);
  return 0;
}
