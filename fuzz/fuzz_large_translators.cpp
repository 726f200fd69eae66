// The large-file translators LX and FX on an arbitrary vector image file
// (header and rows as the file holds them) over a small fixed source.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/QDGLOBAL.h"
#include "fixlib/FIXLIB.h"
#include "fuzz/fuzz_headless.h"
#include "fuzz/fuzz_util.h"
#include "projection/QPSUBRTT_large.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::headless();
  static const std::string source = [] {
    FIXHeader h;
    int32_t X = 9, Y = 5;
    uint8_t b = 1;
    FIXHdrInit(h, X, Y, b, 0, "BYTE");
    ImageMatrix m;
    m.redimImage(9, 5, 1, 7.0f);
    const std::string path = fuzz::folder() + "/source.fix";
    FIXMatWrite(h, m, path);
    return path;
  }();
  const std::string vector = fuzz::writeInput(data, size, "vector.fix");
  FIXErrCode = 0;
  int32_t mode = static_cast<int32_t>(size % 4) + 1;
  double offset = 0;
  SUBRttTranslatorLarge(source, vector, fuzz::folder() + "/lx.fix", mode, offset);
  FIXFilCloseAll();
  FIXErrCode = 0;
  SUBRttDirectTranslatorLarge(source, source, vector, fuzz::folder() + "/fx.fix", 0, 0);
  FIXFilCloseAll();
  return 0;
}
