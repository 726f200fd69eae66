#include "script/ui/RTAWindows.h"

#include "script/ui/QFRTADIA.h"
#include "script/ui/QFRTAHLT.h"

void RTAWindows::HaltWindowShow(const std::string& caption, const std::string& text) { QFRTAHLTShow(caption, text); }

void RTAWindows::Dialog(int32_t ip, const std::string& title, const std::string& instruction,
                        const std::string& message, const std::string& symbolName, double& value) {
  std::string t = title, i = instruction, m = message, s = symbolName;
  RTADialog(ip, t, i, m, s, value);
}

RTAWindows& RTAWindowServices() {
  static RTAWindows w;
  return w;
}
