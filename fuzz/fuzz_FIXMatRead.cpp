// The whole-image reader in single precision, on a size bounded by the
// harness (fuzz/fuzz_fix_bound.h).
#include "fixlib/FIXLIB.h"
#include "fuzz/fuzz_fix_bound.h"
#include "fuzz/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::writeInput(data, size);
  fuzz::boundFixFile(path);
  FIXHeader h;
  ImageMatrix m;
  FIXMatRead(h, m, path);
  if (FIXErrCode == 0) {
    // The header check reads the band count limited to 1..255.
    const int64_t NoB = h.ImgNofB.lo < 1 ? 1 : (h.ImgNofB.lo > 255 ? 255 : h.ImgNofB.lo);
    FUZZ_CHECK(m.contains(-15, -15, 1) && m.contains(h.ImgXXXX.lo + 16, h.ImgYYYY.lo + 16, NoB));
  }
  return 0;
}
