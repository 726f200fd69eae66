// QDINIHDE: the help text compiled into the program. The unit itself is
// generated at build time from help/Quorehtx.txt by the Htx compiler (never
// edited by hand); this header declares what it fills.
//
// HLPDeHelpText is 1-based: element 0 is unused, elements 1..HLPUBound() are
// the help lines. Empty state: one element (1 To 1) holding "".
#pragma once
#include <cstdint>
#include <string>
#include <vector>

inline std::vector<std::string> HLPDeHelpText(2);
inline int32_t HLPMaxPageNumb = 0;     // page heads in the loaded text
inline int32_t HLPMaxChapterNumb = 0;  // chapter markers in the loaded text

// The upper bound of HLPDeHelpText.
inline int32_t HLPUBound() { return static_cast<int32_t>(HLPDeHelpText.size()) - 1; }
// Resizes HLPDeHelpText to the elements 1 To n, all empty (old content dropped).
inline void HLPRedim(int32_t n) { HLPDeHelpText.assign(static_cast<size_t>(n < 0 ? 0 : n) + 1, std::string()); }
// Back to the empty state (1 To 1, "").
inline void HLPClear() { HLPRedim(1); }

// Loads the help text unless it is loaded already (upper bound above 1);
// every load counts pages and chapters from zero.
void SUBHelpInit();
