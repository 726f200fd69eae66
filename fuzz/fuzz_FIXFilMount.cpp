// Mounted files: the mount reads the header, then rows of all bands are read
// at computed offsets, and one is written back. A row of a VOID image may ask
// for 262144 x 255 values without a byte of the file: the harness bounds the
// row (fuzz/fuzz_fix_bound.h).
#include "fixlib/FIXLIB.h"
#include "fuzz/fuzz_fix_bound.h"
#include "fuzz/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::writeInput(data, size);
  fuzz::boundFixFile(path, fuzz::boundRow);
  FIXHeader h;
  int16_t lun = 0;
  FIXFilMount(h, lun, path);
  if (FIXErrCode != 0) {
    FUZZ_CHECK(lun == 0);
    return 0;
  }
  FUZZ_CHECK(lun > 0);
  const int32_t Y = h.ImgYYYY.lo;
  FixLine line;
  for (int32_t row : {1, (Y + 1) / 2, Y}) {
    FIXLinGet(h, line, lun, row);
    FUZZ_CHECK(FIXErrCode == 0);
  }
  FIXLinPut(h, line, lun, Y);
  FUZZ_CHECK(FIXErrCode == 0);
  FIXFilClose(h, lun);
  return 0;
}
