// libFuzzer target of the GridFloat import: the first two bytes give the
// length of the header text, the rest of the input is the data file; both are
// read by the import command through its file dialog.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "exchange/terrain/QPEXCFLT.h"
#include "fixlib/FIXLIB.h"
#include "fuzz/fuzz_headless.h"
#include "fuzz/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::headless::Headless& h = fuzz::headless();
  if (size < 2) return 0;
  const size_t headerLength = std::min<size_t>(size - 2, static_cast<size_t>(data[0]) | (data[1] << 8));
  fuzz::writeInput(data + 2, headerLength, "input.hdr");
  const std::string flt = fuzz::writeInput(data + 2 + headerLength, size - 2 - headerLength, "input.flt");
  h.clearRecords();
  h.answerOpen(flt);
  FIXErrCode = 0;
  FIXAbortSignal = 0;
  int32_t store = 0;
  EXCFltImport(RMMat[0], store);
  return 0;
}
