// Fuzz target: arbitrary bytes as a program file of the script engines, read
// and assembled by the point function (mode 1) and evaluated twice (mode 2).
// The processor's own abort bounds each run: the services below request it at
// the first repaint (after 1000 instructions) and after a few halts.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "fixlib/FIXLIB.h"
#include "fuzz/fuzz_headless.h"
#include "fuzz/fuzz_util.h"
#include "projection/QPSUBRTT.h"
#include "script/RTA.h"
#include "script/RTAServices.h"

namespace {

class Bounded : public RTAHeadless {
 public:
  void HaltWindowShow(const std::string&, const std::string&) override {
    if (++haltCount > 20) FIXAbortSignal = -1;
  }
  void DebuggerRepaint() override { FIXAbortSignal = -1; }
  int haltCount = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::headless();
  static HFHeadless hf;
  static Bounded rta;
  HFInstall(&hf);
  RTAInstall(&rta);
  rta.haltCount = 0;
  hf.text2.log.clear();
  FIXErrCode = 0;
  FIXAbortSignal = 0;
  RTAActive = 0;
  RTARunMode = 0;
  RTAHaltSignal = 0;
  const std::string file = fuzz::writeInput(data, size, "input.rta");
  QRLList<double> in(0, 3, 1.5), out(0, 3);
  if (SUBRttCallFunction(RMMat[0], 0, RMMat[0], 0, in, out, file, 1) || FIXErrCode == 0) {
    for (int run = 0; run < 2; ++run) {
      rta.haltCount = 0;
      SUBRttCallFunction(RMMat[0], 0, RMMat[0], 0, in, out, file, 2);
      if (FIXErrCode == 90 || FIXErrCode == 91) break;
    }
  }
  FIXAbortSignal = 0;
  return 0;
}
