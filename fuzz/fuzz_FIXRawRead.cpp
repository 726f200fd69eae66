// The raw-file reader. The input starts with the caller's arguments: width,
// height and foreign header length (32-bit each) and a byte choosing the
// storage type; the rest is the file. A size the reader takes is bounded by
// the harness (fuzz/fuzz_fix_bound.h): a VOID raw image has no pixel bytes
// either.
#include <algorithm>
#include <iterator>

#include "fixlib/FIXLIB.h"
#include "fuzz/fuzz_fix_bound.h"
#include "fuzz/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char* const kTypes[] = {"VOID", "BINARY", "NONARY", "BYTE", "CHAR", "SHORT", "RELIEF",
                                       "TETRABYT", "INTEGER", "FIXPOINT", "SINGLE", "OCTABYTE", "LONG",
                                       "CURRENCY", "DOUBLE", "COMPLEX", "BITS", "XYZ", ""};
  int32_t X = fuzz::take32(data, size);
  int32_t Y = fuzz::take32(data, size);
  {
    // The reader limits the size as the header set-up does; one that is cut
    // reaches it cut, any other as the input gives it.
    int32_t x = std::clamp(X, 1, FIXMAXCOREX), y = std::clamp(Y, 1, FIXMAXCOREY), b = 1;
    if (fuzz::boundMatrix(x, y, b)) X = x, Y = y;
  }
  const int32_t Hln = fuzz::take32(data, size);
  const char* typ = kTypes[size > 0 ? *data % std::size(kTypes) : 0];
  if (size > 0) ++data, --size;
  const std::string path = fuzz::writeInput(data, size, "input.raw");
  FIXHeader h;
  ImageMatrix m;
  FIXRawRead(h, X, Y, m, path, Hln, typ);
  // The header of the read image holds the size as the header set-up limited it.
  if (FIXErrCode == 0) FUZZ_CHECK(m.contains(-15, -15, 1) && m.contains(h.ImgXXXX.lo + 16, h.ImgYYYY.lo + 16, 1));
  FUZZ_CHECK(FIXRawMode.empty());
  return 0;
}
