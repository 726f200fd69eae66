// Row helpers of the terrain operations that write several bands per row:
// the raster frame clears only the row span it is handed after a fault.
#pragma once
#include <cfenv>
#include <cmath>
#include <cstdint>

namespace terrainrows {

// A value that left the finite range without a floating-point flag (a NaN
// height gives NaN quietly): flagged as the invalid operation, which the frame
// raises after the row.
inline void flagNonFinite(bool bad) {
  if (bad) std::feraiseexcept(FE_INVALID);
}

// A faulted row's values from the first non-finite one on back to 0, as the
// frame does for the row it is handed.
inline void clearFromNonFinite(float* row, int64_t n) {
  for (int64_t i = 0; i < n; ++i)
    if (!std::isfinite(row[i])) {
      for (int64_t k = i; k < n; ++k) row[k] = 0.0f;
      return;
    }
}

}  // namespace terrainrows
