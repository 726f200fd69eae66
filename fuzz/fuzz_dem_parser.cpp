// Fuzz target: arbitrary bytes as a USGS DEM file, read by the header reader
// and by the import command through its file dialog.
#include <cstddef>
#include <cstdint>

#include "exchange/terrain/QPEXCDEM.h"
#include "fixlib/FIXLIB.h"
#include "fuzz/fuzz_headless.h"
#include "fuzz/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::headless::Headless& h = fuzz::headless();
  const std::string path = fuzz::writeInput(data, size, "input.dem");
  EXCDemReadHeader(path);
  h.clearRecords();
  h.answerOpen(path);
  FIXErrCode = 0;
  FIXAbortSignal = 0;
  EXCDemImport(RMMat[0], 0);
  return 0;
}
