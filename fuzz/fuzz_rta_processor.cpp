// Fuzz target: arbitrary bytes as an RT program text, assembled and then run
// three times as an engine would (inputs written, outputs read). The run is
// bounded by the processor's own abort: the services below request the abort
// at the first repaint (after 1000 instructions) and after a few halts.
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
  // The programs' data and text files stay in the private folder.
  RTAFileDirectory = fuzz::folder();
  RTAOutputText.clear();
  rta.haltCount = 0;
  hf.text2.log.clear();
  FIXErrCode = 0;
  FIXAbortSignal = 0;
  RTAActive = 0;
  RTARunMode = 0;
  RTAHaltSignal = 0;
  RTAKeptError = 0;
  RTAErrorHandled = 0;
  std::string source(reinterpret_cast<const char*>(data), size);
  double r = 6371004.202957195, f = 0, c0 = 0, c1 = 0, c2 = 0, c3 = 0, u = 1, v = 1;
  RTAAssemble(source, r, f, c0, c1, c2, c3, u, v);
  if (FIXErrCode != 0) return 0;
  for (int run = 0; run < 3; ++run) {
    for (int32_t in : RTAInputIndex)
      if (in >= 0 && static_cast<size_t>(in) < RTASymbols.size()) RTASymbols[static_cast<size_t>(in)].Value = run;
    rta.haltCount = 0;
    RTAProcessor();
    if (FIXErrCode == 90 || FIXErrCode == 91) break;
    for (int32_t out : RTAOutputIndex)
      if (out >= 0 && static_cast<size_t>(out) < RTASymbols.size())
        (void)RTASymbols[static_cast<size_t>(out)].Value;
  }
  FIXAbortSignal = 0;
  return 0;
}
