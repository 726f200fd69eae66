// The Fix header reader: the first 512 bytes of any file.
#include "fixlib/FIXLIB.h"
#include "fuzz/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::writeInput(data, size);
  FIXHeader h;
  FIXHdrRead(h, path);
  if (FIXErrCode == 0) {
    // A header that passed the check converts to its disk form and back unchanged.
    uint8_t disk[512];
    FIXHdrToBytes(h, disk);
    FIXHeader again;
    FIXHdrFromBytes(again, disk, sizeof disk);
    FUZZ_CHECK(again == h);
  }
  return 0;
}
