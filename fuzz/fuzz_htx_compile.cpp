// The Htx compiler's reading and translation of a help source: any bytes
// give lines and a unit, never a fault. Every help line appears in the unit
// with its six-digit number, and the unit's lines all end with CR LF.
#include <string>
#include <vector>

#include "fuzz/fuzz_util.h"
#include "help/tool/QPSUBHLP_htx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> lines = HLPHtxReadLines(text);
  const std::string unit = HLPHtxCompile(lines, "/tmp/QDINIHDE.cpp");
  size_t help = 0;
  for (const std::string& l : lines)
    if (HLPHtxIsHelpLine(l)) ++help;
  FUZZ_CHECK(unit.size() >= 2 && unit.compare(unit.size() - 2, 2, "\r\n") == 0);
  FUZZ_CHECK(unit.find("HLPRedim(" + std::to_string(help) + ");") != std::string::npos);
  // No bare CR or LF inside a line: a line end in a literal or comment would break the unit.
  for (size_t i = 0; i < unit.size(); ++i) {
    if (unit[i] == '\r') FUZZ_CHECK(i + 1 < unit.size() && unit[i + 1] == '\n');
    if (unit[i] == '\n') FUZZ_CHECK(i > 0 && unit[i - 1] == '\r');
  }
  return 0;
}
