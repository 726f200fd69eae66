// The event pump and the tick counter.
#pragma once
#include <cstdint>

namespace platform {

// Lets pending window events run once and returns (the program's DoEvents).
// In tests each call advances the tick counter and may run a scheduled action
// (an operator abort, a click).
void doEvents();

// A counter that advances every 100 ms (in tests: on doEvents).
int64_t ticks();

}  // namespace platform
