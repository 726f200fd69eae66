// The program's random generator: our own algorithm, so that a seeded
// sequence is the same on every machine and compiler.
#pragma once

namespace platform {

// The next number, uniform on [0, 1).
double rnd();
// Puts the generator back into the start state that belongs to `seed`.
void rndReset(double seed);
// Mixes `seed` into the current state (the same state and seed always give
// the same following sequence).
void rndSeed(double seed);

}  // namespace platform
