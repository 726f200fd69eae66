// The header as one text line: read, then written again and read back.
#include "fixlib/FIXLIB.h"
#include "fuzz/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  FIXHeader h;
  FIXHdrFromText(h, text);
  if (FIXErrCode != 0) return 0;
  std::string line;
  FIXHdrToText(h, line);
  FIXHeader again;
  FIXHdrFromText(again, line);
  FUZZ_CHECK(FIXErrCode == 0);
  return 0;
}
