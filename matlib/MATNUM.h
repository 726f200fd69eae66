// Hex and cent number codes of the matrix library, usable below core.
//
// Both notations carry non-negative whole numbers: hex up to eight digits
// (0 .. 4294967295), cent up to six symbols of a 100-symbol alphabet, each
// symbol two decimal digits (0 .. 999999999999; "init" is 09140920). Texts are
// UTF-8; a symbol is one character. None of these functions fails or reports.
#pragma once
#include <string>
#include <string_view>
#include <vector>

// The first blank-separated word of text (CR, LF and tab count as blanks; a
// text that begins with a blank has the empty word), padded in front with "0"
// to eight characters, its last eight read as hex digits of any case; the scan
// stops at the first non-hex character, later positions count 0 ("ff;" is
// 0xff0).
double MatParseHex(std::string_view text);

// The first word as above, padded in front with "~" and cut to its last six
// characters, read as base-100 digits of the cent alphabet; lower-cased first,
// with "ä", "ë", "ö" standing for the capitals of the alphabet; a character
// outside the alphabet counts 99.
double MatParseCent(std::string_view text);

// Up to eight lower-case hex digits without leading zeros; the value is
// truncated and limited to 0 .. 4294967295 (NaN counts as 0); 0 gives "".
std::string MatHex8(double value);

// Up to six cent symbols without leading zero symbols; the value is truncated
// and limited to 0 .. 999999999999 (NaN counts as 0); 0 gives "".
std::string MatCentText(double value);

// table becomes the 100 symbols of the cent alphabet, index 0 .. 99.
void MatCentAlphabet(std::vector<std::string>& table);
