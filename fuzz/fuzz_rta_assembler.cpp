// Fuzz target: arbitrary bytes as an RT program text, assembled with the
// debugger's arguments. Protocol windows are answered by the recording double
// (an unscripted halt goes on); error reports by the headless platform.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/HFSERVICES.h"
#include "fixlib/FIXLIB.h"
#include "fuzz/fuzz_headless.h"
#include "script/RTA.h"
#include "script/RTAAssembler.h"
#include "script/RTAListings.h"
#include "script/RTAServices.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::headless();
  static HFHeadless hf;
  static RTAHeadless rta;
  HFInstall(&hf);
  RTAInstall(&rta);
  rta.halts.clear();
  hf.text2.log.clear();
  FIXErrCode = 0;
  FIXAbortSignal = 0;
  RTAActive = 0;
  std::string source(reinterpret_cast<const char*>(data), size);
  double r = 6371004.202957195, f = 0, c0 = 0, c1 = 0, c2 = 0, c3 = 0, u = 1, v = 1;
  RTAAssemble(source, r, f, c0, c1, c2, c3, u, v);
  // The listings read whatever the assembly left.
  (void)RTACodeTable();
  (void)RTAExecProtocol();
  if (RTASymbols.size() < 5000) (void)RTASymbolTable(true);
  return 0;
}
