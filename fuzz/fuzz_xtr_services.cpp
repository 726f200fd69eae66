// libFuzzer target of the line-end and byte-order services: the first byte
// chooses the service (and the group size), the rest is the source file; the
// target is a second file of the folder.
#include <cstddef>
#include <cstdint>
#include <string>

#include "exchange/raster/QPEXCXTR.h"
#include "fixlib/FIXLIB.h"
#include "fuzz/fuzz_headless.h"
#include "fuzz/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::headless::Headless& h = fuzz::headless();
  if (size < 1) return 0;
  const std::string src = fuzz::writeInput(data + 1, size - 1, "input.txt");
  const std::string dst = fuzz::folder() + "/output.txt";
  h.clearRecords();
  h.answerOpen(src);
  h.answerSave(dst);
  FIXErrCode = 0;
  FIXAbortSignal = 0;
  static constexpr int32_t kSizes[] = {2, 4, 8, 16, 32, 3};
  if (data[0] % 7 == 6) EXCXtrCr2CrLf();
  else EXCXtrMsb2Lsb(kSizes[data[0] % 7]);
  return 0;
}
