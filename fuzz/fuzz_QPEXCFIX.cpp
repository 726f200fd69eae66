// The Fix header report: the header of any file as a numbered protocol,
// written as "Fixproto.txt" into the working folder (the fuzzing folder).
#include <unistd.h>

#include "fixlib/report/QPEXCFIX.h"
#include "fixlib/FIXLIB.h"
#include "fuzz/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool inFolder = chdir(fuzz::folder().c_str()) == 0;
  FUZZ_CHECK(inFolder);
  const std::string path = fuzz::writeInput(data, size);
  std::string protocol;
  EXCFixParseHeader(path, protocol);
  FUZZ_CHECK(!protocol.empty());
  return 0;
}
