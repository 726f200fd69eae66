// libFuzzer target of the HGT/BIL reader: the first four bytes choose the
// degree field, the reduction, the kind and the missing value; the rest is the
// height file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/QDINIQRL.h"
#include "exchange/terrain/QPEXCHGT.h"
#include "fixlib/FIXLIB.h"
#include "fuzz/fuzz_headless.h"
#include "fuzz/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::headless();
  if (size < 4) return 0;
  const std::string path = fuzz::writeInput(data + 4, size - 4, "input.hgt");
  // One sample a degree: columns = ImageDegreeX + 1.
  ImageDegreeX = data[0] % 64;
  ImageDegreeY = data[1] % 64;
  PixelArcsecX = PixelArcsecY = 3600;
  const char* missing[] = {"0", "-500", "-9999", "keiner"};
  int32_t reduction = static_cast<int8_t>(data[2]);
  FIXErrCode = 0;
  FIXAbortSignal = 0;
  EXCHgtReadRaw(RMMat[0], 0, path, -data[3], data[3] / 3.0, (data[2] & 0x80) ? "HGT" : "BIL", missing[data[3] % 4],
                reduction);
  return 0;
}
