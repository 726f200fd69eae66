// HP: application services of the main program.
#pragma once
#include <cstdint>
#include <string>

// ---- error report, fault context, start-up and option texts (HP.cpp) ----------

// ---- value and array functions (HP_values.cpp) ------------------------------------
