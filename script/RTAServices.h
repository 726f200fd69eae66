// RTAServices: what the script machine needs of its windows (halt window,
// processor dialog, debugger), without Qt. The windows install themselves with
// RTAInstall; engines run programs with none installed, and then, as in
// tests, a recording double answers (RTAHeadless below).
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

class RTAServices {
 public:
  virtual ~RTAServices() = default;
  // Shows the halt window modal with `text`; an empty caption keeps the
  // window's design caption. Returns when it has closed; an abort comes back
  // as FIXAbortSignal -1, a mode change through RTARunMode.
  virtual void HaltWindowShow(const std::string& caption, const std::string& text) = 0;
  // The processor dialog of pause, output and input: modal; for input the
  // value typed comes back in value. Halt and abort come back as signals.
  virtual void Dialog(int32_t ip, const std::string& title, const std::string& instruction,
                      const std::string& message, const std::string& symbolName, double& value) = 0;
  // The debugger window: repaint, and its message line.
  virtual void DebuggerRepaint() = 0;
  virtual void DebuggerMessage(const std::string& text) = 0;
};

// The recording double: records every call and answers halts and dialogs
// from queues. A halt or dialog without a queued answer is counted in
// `unscripted` (a test expects none) and closes as the window's close box
// would: the halt goes on, the dialog keeps the value.
class RTAHeadless : public RTAServices {
 public:
  struct HaltAnswer {
    enum Kind { Continue, ModeThenContinue, Abort } kind = Continue;
    int32_t mode = 0;  // the run mode button pressed before "Fortsetzen"
  };
  struct DialogAnswer {
    bool abort = false;
    bool typed = false;
    double value = 0;
  };
  struct HaltCall {
    std::string caption, text;
  };
  struct DialogCall {
    int32_t ip;
    std::string title, instruction, message, symbolName;
    double value;
  };

  void HaltWindowShow(const std::string& caption, const std::string& text) override;
  void Dialog(int32_t ip, const std::string& title, const std::string& instruction, const std::string& message,
              const std::string& symbolName, double& value) override;
  void DebuggerRepaint() override { ++repaints; }
  void DebuggerMessage(const std::string& text) override { messages.push_back(text); }

  std::deque<HaltAnswer> haltAnswers;
  std::deque<DialogAnswer> dialogAnswers;
  std::vector<HaltCall> halts;
  std::vector<DialogCall> dialogs;
  std::vector<std::string> messages;
  int repaints = 0;
  int unscripted = 0;
};

// The installed windows (nullptr: none).
inline RTAServices* RTAInstalled = nullptr;
// Installs the windows' services (nullptr: back to the built-in double).
void RTAInstall(RTAServices* services);
// The services to call: the installed windows, else the built-in double.
RTAServices& RTAS();
// The built-in double (reachable for tests that do not install their own).
RTAHeadless& RTABuiltInDouble();
