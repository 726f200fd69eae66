// Font names reach the activation from the settings store and the font
// dialog: any bytes must load a font without a fault.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_headless.h"
#include "lettering/QPSUBRAF.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::headless();
  static const bool ready = [] {
    RAFInitGlyphRows();
    return true;
  }();
  (void)ready;
  std::string name(reinterpret_cast<const char*>(data), size);
  SUBRafActivateFont(name, RAFGlyphRows);
  if (RAFActiveFont.empty() || name.empty()) __builtin_trap();
  return 0;
}
