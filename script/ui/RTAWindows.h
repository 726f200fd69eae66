// The script machine's windows behind its seam RTAServices: the halt window
// and the processor dialog. The main window installs them at start-up.
#pragma once
#include "script/RTAServices.h"

class RTAWindows : public RTAServices {
 public:
  void HaltWindowShow(const std::string& caption, const std::string& text) override;
  void Dialog(int32_t ip, const std::string& title, const std::string& instruction, const std::string& message,
              const std::string& symbolName, double& value) override;
  // The debugger window does not exist yet: nothing to repaint or write to.
  void DebuggerRepaint() override {}
  void DebuggerMessage(const std::string&) override {}
};

// The one instance the main window installs with RTAInstall.
RTAWindows& RTAWindowServices();
