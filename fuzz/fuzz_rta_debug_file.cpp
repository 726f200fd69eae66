// Fuzz target: arbitrary bytes as an .rta file opened in the debugger.
#include <cstddef>
#include <cstdint>
#include <string>

#include "script/RTADebugFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = RTAProgramFromFileBytes(std::string(reinterpret_cast<const char*>(data), size));
  // Every line ends with CR LF.
  if (!text.empty() && (text.size() < 2 || text.compare(text.size() - 2, 2, "\r\n") != 0)) __builtin_trap();
  return 0;
}
