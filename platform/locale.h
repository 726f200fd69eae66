// The locale's number conventions for texts shown to the user and for
// settings values. File formats always use the decimal point.
#pragma once
#include <string>
#include <string_view>

namespace platform {

// The locale's decimal separator ('.' or ','): from LC_NUMERIC of the
// environment until the windows or a test set it.
char decimalSeparator();
void setDecimalSeparator(char c);

// A number as the program shows it: up to `significant` significant digits,
// no trailing zeros, no group separators, the locale's decimal separator,
// "E+20"/"E-07" style exponents below 1E-5 and from 1E15 on.
std::string formatNumber(double v, int significant = 15);
// Replaces the decimal point of a formatted number by the locale's separator.
std::string withLocaleSeparator(std::string_view pointText);

}  // namespace platform
