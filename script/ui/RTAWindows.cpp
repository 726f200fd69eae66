#include "script/ui/RTAWindows.h"

#include <QElapsedTimer>
#include <QLineEdit>

#include "script/ui/QFRTADEB.h"
#include "script/ui/QFRTADIA.h"
#include "script/ui/QFRTAHLT.h"

void RTAWindows::HaltWindowShow(const std::string& caption, const std::string& text) { QFRTAHLTShow(caption, text); }

void RTAWindows::Dialog(int32_t ip, const std::string& title, const std::string& instruction,
                        const std::string& message, const std::string& symbolName, double& value) {
  std::string t = title, i = instruction, m = message, s = symbolName;
  RTADialog(ip, t, i, m, s, value);
}

// A paint costs milliseconds, 1000 instructions microseconds: painting on
// every request would make a program crawl while the window is open. What is
// shown is at most 100 ms old.
void RTAWindows::DebuggerRepaint() {
  if (!QFRTADEBForm.isLoaded()) return;
  static QElapsedTimer last;
  if (last.isValid() && last.elapsed() < 100) return;
  last.start();
  QFRTADEBForm.get()->repaint();
}

void RTAWindows::DebuggerMessage(const std::string& text) { QFRTADEBForm.get()->Message(text); }

RTAWindows& RTAWindowServices() {
  static RTAWindows w;
  return w;
}

void RTAInstallDebuggerHooks() {
  QFRTAHLTProgramText = [] { return QFRTADEBForm.get()->ProgramText(); };
}
