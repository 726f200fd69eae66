// libFuzzer target of the DTED reader: the first two bytes choose the level,
// the latitude (plain or widened cell), the reduction and the missing value;
// the rest is the cell file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "exchange/terrain/QPEXCHGT_dted.h"
#include "fixlib/FIXLIB.h"
#include "fuzz/fuzz_headless.h"
#include "fuzz/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::headless();
  if (size < 2) return 0;
  const std::string path = fuzz::writeInput(data + 2, size - 2, "input.dt1");
  const char* missing[] = {"0", "-500", "-9999", ""};
  const double latitude[] = {47, 52, -51, -50};
  int32_t reduction = static_cast<int8_t>(data[1]);
  FIXErrCode = 0;
  FIXAbortSignal = 0;
  EXCHgtReadDted(RMMat[0], 0, path, 8, latitude[data[0] % 4], (data[0] & 0x80) ? "DT2" : "DT1",
                 missing[(data[0] >> 2) % 4], reduction);
  return 0;
}
