// Fuzz target: arbitrary bytes as the script file that the test menu turns
// into a Basic string definition. The conversion must end with 0 and write a
// target that starts with the definition's head.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "core/HFSERVICES.h"
#include "fixlib/FIXLIB.h"
#include "fuzz/fuzz_headless.h"
#include "fuzz/fuzz_util.h"
#include "script/RTABasicString.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::headless();
  static HFHeadless hf;
  HFInstall(&hf);
  const std::string source = fuzz::writeInput(data, size, "p.rta");
  const std::string target = fuzz::folder() + "/p.bas";
  QRLRtaToBasicString(source, target);
  FUZZ_CHECK(FIXErrCode == 0);
  std::ifstream in(target, std::ios::binary);
  std::string head(25, '\0');
  in.read(head.data(), 25);
  FUZZ_CHECK(head == "Dim r as String\r\nr = \"\"\r\n");
  hf.text2.log.clear();
  return 0;
}
