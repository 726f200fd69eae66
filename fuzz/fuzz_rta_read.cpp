// Fuzz target: arbitrary bytes as the data file of the RT instruction "read".
// The first four bytes choose the count; the rest is the file. The read must
// end with one of its own codes and leave only bounded values in the table.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/HFSERVICES.h"
#include "fixlib/FIXLIB.h"
#include "fuzz/fuzz_headless.h"
#include "fuzz/fuzz_util.h"
#include "script/RTA.h"
#include "script/RTAAssembler.h"
#include "script/RTAProcessor.h"
#include "script/RTAProcessor_io.h"
#include "script/RTAServices.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::headless();
  static HFHeadless hf;
  static RTAHeadless rta;
  HFInstall(&hf);
  RTAInstall(&rta);
  RTAFileDirectory = fuzz::folder();
  const int32_t count = fuzz::take32(data, size);
  fuzz::writeInput(data, size, "f.dat");
  FIXErrCode = 0;
  FIXAbortSignal = 0;
  RTAActive = 0;
  RTARunMode = 0;
  RTAHaltSignal = 0;
  std::string source = "_dim f 40\r\nread f " + std::to_string(count) + "\r\nexit\r\n";
  double r = 6371004.202957195, f = 0, c0 = 0, c1 = 0, c2 = 0, c3 = 0, u = 1, v = 1;
  RTAAssemble(source, r, f, c0, c1, c2, c3, u, v);
  FUZZ_CHECK(FIXErrCode == 0);
  RTAProcessor();
  const uint8_t code = RTACode.size() > 1 ? RTACode[1].LastError : 0;
  FUZZ_CHECK(code == 0 || code == 101 || code == 113 || code == 114 || code == 117);
  for (const RTASymbol& s : RTASymbols) FUZZ_CHECK(std::isfinite(s.Value) && std::fabs(s.Value) <= 9.999999999999E99);
  return 0;
}
