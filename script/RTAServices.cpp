/*
 * Implements the recording double's answers and picks the services to call. RTAS returns the
 * windows installed through RTAInstall, or else one function-local RTAHeadless. Halt and dialog
 * calls are recorded first and then answered from the front of their queues. When a queue is empty
 * the call is only counted as unscripted.
 */
#include "script/RTAServices.h"

#include "fixlib/FIXLIB.h"
#include "script/RTA.h"

void RTAHeadless::HaltWindowShow(const std::string& caption, const std::string& text) {
  halts.push_back({caption, text});
  if (haltAnswers.empty()) {
    ++unscripted;
    return;
  }
  const HaltAnswer a = haltAnswers.front();
  haltAnswers.pop_front();
  if (a.kind == HaltAnswer::ModeThenContinue) RTARunMode = a.mode;
  if (a.kind == HaltAnswer::Abort) FIXAbortSignal = -1;
}

void RTAHeadless::Dialog(int32_t ip, const std::string& title, const std::string& instruction,
                         const std::string& message, const std::string& symbolName, double& value) {
  dialogs.push_back({ip, title, instruction, message, symbolName, value});
  if (dialogAnswers.empty()) {
    ++unscripted;
  } else {
    const DialogAnswer a = dialogAnswers.front();
    dialogAnswers.pop_front();
    if (a.typed) value = a.value;
    if (a.abort) {
      FIXAbortSignal = -1;
      RTAExitSignal = -1;
    }
  }
  // Cleared after every dialog, whether or not an answer was queued.
  FIXErrCode = 0;
}

void RTAInstall(RTAServices* services) { RTAInstalled = services; }

RTAHeadless& RTABuiltInDouble() {
  static RTAHeadless d;
  return d;
}

RTAServices& RTAS() { return RTAInstalled ? *RTAInstalled : RTABuiltInDouble(); }
