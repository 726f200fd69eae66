// The script machine's windows behind its seam RTAServices: the halt window,
// the processor dialog and the debugger. The main window installs them at start-up.
#pragma once
#include "script/RTAServices.h"

class RTAWindows : public RTAServices {
 public:
  void HaltWindowShow(const std::string& caption, const std::string& text) override;
  void Dialog(int32_t ip, const std::string& title, const std::string& instruction, const std::string& message,
              const std::string& symbolName, double& value) override;
  // Repaints the debugger window when it exists, at most once per 100 ms.
  void DebuggerRepaint() override;
  // Writes the debugger's message line, creating the window hidden if needed.
  void DebuggerMessage(const std::string& text) override;
};

// The one instance the main window installs with RTAInstall.
RTAWindows& RTAWindowServices();
// Lets the halt window's program view read the debugger's program text.
void RTAInstallDebuggerHooks();
