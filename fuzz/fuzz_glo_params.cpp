// The globe parameter file reader: every value must end within its range.
#include <cstdlib>

#include "core/QDINIQRL.h"
#include "fuzz/fuzz_headless.h"
#include "fuzz/fuzz_util.h"
#include "projection/QPSUBGLO.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::headless();
  // Each input starts from the same in-range values, so a parameter the file leaves alone stays
  // valid; any value out of range after the read aborts the run.
  GLBEarthRadius = 6371004.202957195;
  n = 12;
  m = 1;
  EvenMode = 0;
  Radius = 40;
  dpi = 150;
  FIXErrCode = 0;
  SUBGloParaRead(fuzz::writeInput(data, size, "input.glo"));
  if (!(n >= 2 && n <= 360 && m >= 1 && m <= 360 && Radius >= 0.0001 && Radius <= 10000 && dpi >= 1 &&
        dpi <= 2540 && Extyp >= 0 && Extyp <= 2 && SecOverPix >= 0 && SecOverPix <= 1200))
    std::abort();
  return 0;
}
