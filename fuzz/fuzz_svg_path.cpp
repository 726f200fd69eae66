// libFuzzer target of the SVG path interpreter: the input is the path text,
// drawn with a three-pixel pen into a small store.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/QDGLOBAL.h"
#include "fixlib/FIXLIB.h"
#include "fuzz/fuzz_headless.h"
#include "plot/PLTLIB.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::headless();
  static const bool ready = [] {
    int32_t X = 40, Y = 30;
    uint8_t nb = 2;
    FIXHdrInit(RMHeader[0], X, Y, nb, 1, "SINGLE");
    RMMat[0].redimImage(X, Y, nb);
    PLTInit();
    return true;
  }();
  (void)ready;
  COORDMODE = 0;
  PLTSet("PENSIZE", 3);
  PLTCurrentPoint = PLTControlPoint = PLTSubpathStart = {0, 0};
  FIXErrCode = 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  PLTPath(RMMat[0], 0, text, QRLList<float>(1, 2, 1.0f));
  return 0;
}
