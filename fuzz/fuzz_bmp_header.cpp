// libFuzzer target of the BMP header reader: the input becomes a BMP file
// (with a world file of the same bytes beside it), is read as the parser
// command reads it and then imported into store 0, so that a lying header
// meets the import's checks too. Boxes ("Fehlermitteilung") are dismissed by
// the headless platform. The protocol file lands in the fuzzer's folder.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "exchange/raster/QPEXCBMP.h"
#include "fuzz/fuzz_headless.h"
#include "fuzz/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::headless();
  static const bool inFolder = ::chdir(fuzz::folder().c_str()) == 0;
  (void)inFolder;
  const std::string bmp = fuzz::writeInput(data, size, "input.bmp");
  fuzz::writeInput(data, size < 200 ? size : 200, "input.bpw");
  std::string protocol;
  EXCBmpReadHeader(bmp, protocol);
  EXCBmpImport(RMMat[0], 0, bmp, -1, "", 0);
  RMMat[0] = ImageMatrix{};
  return 0;
}
