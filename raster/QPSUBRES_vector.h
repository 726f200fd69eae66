// The widest vector instructions the defect-pixel restorations may use. By
// default the widest the processor has; every level gives the same results
// bit for bit, and a test narrows the level to compare them on one machine.
#pragma once

enum class RESVectorLevel { Sse2 = 0, Avx2 = 1, Avx512 = 2 };

// Sets the widest level (still only what the processor has); not while a
// restoration runs.
void SUBResDefectVectorLimit(RESVectorLevel level);
