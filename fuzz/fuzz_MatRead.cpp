// The .mat matrix text reader.
#include "fuzz/fuzz_util.h"
#include "matlib/MATLIB.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::writeInput(data, size, "input.mat");
  std::string comment;
  double user1 = 0, user2 = 0;
  MATMatrix m;
  // MATErrCode is reset for each input; the target checks nothing, so only crashes, hangs and
  // sanitizer reports count.
  MATErrCode = 0;
  MatRead(path, comment, user1, user2, m);
  return 0;
}
