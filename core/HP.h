// HP: application services of the main program.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "core/QDGLOBAL.h"
#include "fixlib/FIXLIB.h"

// ---- error report, fault context, start-up and option texts (HP.cpp) ----------
// A procedure names its risky step with HPSetErrorSubtext; its trap records the
// caught fault with HPCatchFault and calls HPErrorReport, which shows everything
// known in one box and tells the caller how to go on (1 after the box, 3 for an
// interruption; a caller reads 4 as "repeat the step", 5 as "go on").
inline std::string HPErrFunction;  // the running self-naming function; wins over HPErrCaller
inline std::string HPErrSubtext;   // the risky step now under way
inline std::string HPErrCaller;    // the operation in whose course the fault occurred

// The pending run-time fault: what the trap caught, until the trap is left.
struct HPFault {
  int32_t Number = 0;
  std::string Description;
  int32_t LastDllError = 0;  // error code of the most recent operating-system call
};
inline HPFault HPPendingFault;
// Inside a catch block: the caught exception becomes the pending fault.
void HPCatchFault();
// A trap is left: no fault pending any more.
void HPClearFault();

void HPSetErrorSubtext(std::optional<std::string> text = std::nullopt);
int16_t HPErrorReport(std::optional<std::string> caller = std::nullopt);

// Generation, fill values, default size, timer and credits (first call: run generation).
void HPInitStartupTexts();
// The description texts of every value of the thirteen options.
void HPInitOptionTexts();
// Options back to their defaults, through the options window's spin controls.
void HPOptionDefaults();

// The trap of most commands, installed in the run generation only: a run-time
// fault in body ends it with `code` (86), its number and description kept; in
// the test generation the fault goes on to the caller.
template <class Body>
void HPTrapInRunGeneration(Body&& body, uint8_t code = 86) {
  if (GLBTestGeneration != 0) {
    body();
    return;
  }
  try {
    body();
  } catch (...) {
    FIXTrapFault(code);
  }
}

// The value functions (HPVarClamp, HPVarArrayMax) live in the bottom layer.
#include "matlib/HP_values.h"
