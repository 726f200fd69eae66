// The number readers of texts from files and dialogs: the tolerant reader,
// the matrix text notation and the hex and cent codes. None may fail.
#include <cmath>

#include "core/QRLLIB.h"
#include "fuzz/fuzz_util.h"
#include "matlib/MATNUM.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const double a = QRLStrToDbl(text);
  const double b = QRLParseNumberText(text);
  const double hex = MatParseHex(text);
  const double cent = MatParseCent(text);
  FUZZ_CHECK(!std::isnan(a) && !std::isnan(b));
  FUZZ_CHECK(hex >= 0 && hex <= 4294967295.0);
  FUZZ_CHECK(cent >= 0 && cent <= 999999999999.0);
  return 0;
}
