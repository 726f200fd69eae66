// The number-text half of QRLLIB (see QRLLIB_numbers.cpp); core/QRLLIB.h
// includes it, so callers above core see one QRLLIB.
#pragma once
#include <string>
#include <string_view>
#include <vector>

// ---- number texts -----------------------------------------------------------
// The tolerant number reader: blanks anywhere are ignored, "," or "." is the
// decimal point, "E" or "D" introduces the exponent, "&H"/"&O" read hex/octal;
// empty texts and texts over 200 characters give 0; values whose mantissa
// logarithm plus exponent reach 308 become +-9.9999E306 (0 for a zero mantissa).
// Never fails.
double QRLStrToDbl(std::string_view text);

// A number text of the matrix text format: "#" hex, a letter or "¢" cent
// notation, "/" or ";" 0, else QRLStrToDbl. An empty text reads as 0.
double QRLParseNumberText(std::string_view text);

// ---- blanks -------------------------------------------------------------------
// Tabs become blanks and runs of blanks one blank; text holds the result, which
// is also returned.
std::string QRLCollapseBlanks(std::string& text);

namespace qrlnum {
// VB-style Split: an empty text has no parts, otherwise count(sep) + 1 parts.
std::vector<std::string_view> splitAt(std::string_view text, char sep);
// Runs of blanks become one blank.
void collapseRuns(std::string& s);
}  // namespace qrlnum
