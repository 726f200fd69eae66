// libFuzzer target of the tetra image import: the input is the file, read
// through the command's dialog (its length decides the edge length).
#include <cstddef>
#include <cstdint>
#include <string>

#include "exchange/raster/QPEXCTET.h"
#include "fixlib/FIXLIB.h"
#include "fuzz/fuzz_headless.h"
#include "fuzz/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::headless::Headless& h = fuzz::headless();
  const std::string path = fuzz::writeInput(data, size, "input.tet");
  h.clearRecords();
  h.answerOpen(path);
  FIXErrCode = 0;
  FIXAbortSignal = 0;
  EXCTetImport();
  return 0;
}
