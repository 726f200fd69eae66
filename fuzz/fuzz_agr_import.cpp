// Fuzz target: arbitrary bytes as an Arc ASCII grid file, read by the import
// command through its own file dialog, answered by the headless platform.
#include <cstddef>
#include <cstdint>

#include "exchange/terrain/QPEXCAGR.h"
#include "fixlib/FIXLIB.h"
#include "fuzz/fuzz_headless.h"
#include "fuzz/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::headless::Headless& h = fuzz::headless();
  const std::string path = fuzz::writeInput(data, size, "input.agr");
  h.clearRecords();
  h.answerOpen(path);
  FIXErrCode = 0;
  FIXAbortSignal = 0;
  EXCAgrImport();
  return 0;
}
