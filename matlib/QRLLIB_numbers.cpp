// The number-text half of QRLLIB: the tolerant number reader, the matrix text
// format's number notations and blank collapsing. It sits at the bottom of the
// program so that the Fix header text line and the matrix files can read
// numbers without the image stores above.
#include "matlib/QRLLIB_numbers.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "matlib/MATNUM.h"
#include "platform/text.h"

namespace {

constexpr double kBigValue = 9.9999E306;  // what an overflowing number text reads as

bool isIgnored(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// The numeric reading every number text goes through: blanks, tabs and line
// feeds are ignored wherever they stand; optional sign, digits with at most one
// ".", optional exponent "E"/"D" (any case) with sign and digits; reading stops
// at the first character that does not fit; no digits reads as 0. "&H"/"&O"
// read a hexadecimal/octal integer. Out-of-range exponents read as +-9.9999E306
// (too large) or 0 (too small) instead of failing.
double numericRead(std::string_view text) {
  std::string s;
  s.reserve(text.size());
  for (char c : text)
    if (!isIgnored(c)) s.push_back(c);

  if (s.size() >= 2 && s[0] == '&' && (s[1] == 'H' || s[1] == 'h' || s[1] == 'O' || s[1] == 'o')) {
    const bool hex = s[1] == 'H' || s[1] == 'h';
    double v = 0.0;
    for (size_t i = 2; i < s.size(); ++i) {
      const char c = s[i];
      int d;
      if (c >= '0' && c <= '9') d = c - '0';
      else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
      else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
      else break;
      if (!hex && d > 7) break;
      v = v * (hex ? 16.0 : 8.0) + d;
    }
    return v;
  }

  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  // Mantissa digits and point, copied into a clean form for from_chars.
  std::string num;
  bool point = false, digits = false;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (c >= '0' && c <= '9') {
      num.push_back(c);
      digits = true;
    } else if (c == '.' && !point) {
      num.push_back('.');
      point = true;
    } else {
      break;
    }
  }
  if (!digits) return 0.0;
  // Exponent: kept as a bounded integer so that long digit runs cannot overflow.
  long long exponent = 0;
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
    ++i;
    bool expNegative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) expNegative = s[i++] == '-';
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
      if (exponent < 100000) exponent = exponent * 10 + (s[i] - '0');
    if (expNegative) exponent = -exponent;
  }
  num += 'e';
  num += std::to_string(exponent);
  double v = 0.0;
  const auto [ptr, ec] = std::from_chars(num.data(), num.data() + num.size(), v, std::chars_format::scientific);
  (void)ptr;
  // Out of range: the mantissa has at most 200 digits, so only the exponent can
  // push the value beyond double; a large one gives the program's stand-in for
  // an overflow, a small one 0.
  if (ec == std::errc::result_out_of_range) v = exponent > 0 ? kBigValue : 0.0;
  else if (ec != std::errc()) v = 0.0;
  if (v == 0.0) return 0.0;  // no negative zero
  return negative ? -v : v;
}

double signedBig(double mantissa) {
  if (mantissa < 0) return -kBigValue;
  if (mantissa > 0) return kBigValue;
  return 0.0;
}

}  // namespace

namespace qrlnum {

// VB-style Split: an empty text has no parts, otherwise count(sep) + 1 parts.
std::vector<std::string_view> splitAt(std::string_view text, char sep) {
  std::vector<std::string_view> parts;
  if (text.empty()) return parts;
  size_t start = 0;
  for (;;) {
    const size_t p = text.find(sep, start);
    if (p == std::string_view::npos) {
      parts.push_back(text.substr(start));
      break;
    }
    parts.push_back(text.substr(start, p - start));
    start = p + 1;
  }
  return parts;
}

// Runs of blanks become one blank.
void collapseRuns(std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s)
    if (!(c == ' ' && !out.empty() && out.back() == ' ')) out.push_back(c);
  s.swap(out);
}


}  // namespace qrlnum

using qrlnum::splitAt;
using qrlnum::collapseRuns;

// ---- number texts -----------------------------------------------------------

namespace {
// The plain decimals most number texts are: an optional sign, then digits
// with at most one "." between digits, 15 digits at most. Their value is the
// digits as an exact integer divided by an exact power of ten, which rounds
// once, so it is the nearest double, the one the full reading gives too.
bool readPlainDecimal(std::string_view text, double& value) {
  static constexpr double kTens[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) i = 1;
  int64_t digits = 0;
  int count = 0, fraction = -1;  // fraction: digits after the point, -1 without one
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      if (++count > 15) return false;
      digits = digits * 10 + (c - '0');
      if (fraction >= 0) ++fraction;
    } else if (c == '.' && fraction < 0 && count > 0) {
      fraction = 0;
    } else {
      return false;
    }
  }
  if (count == 0 || fraction == 0) return false;
  double v = static_cast<double>(digits);
  if (fraction > 0) v /= kTens[fraction];
  value = v == 0.0 ? 0.0 : negative ? -v : v;  // no negative zero
  return true;
}
}  // namespace

double QRLStrToDbl(std::string_view text) {
  if (double v; readPlainDecimal(text, v)) return v;
  if (text.empty() || platform::charCount(text) > 200) return 0.0;
  std::string t = platform::toUpper(text);
  for (char& c : t) {
    if (c == ',') c = '.';
    else if (c == 'E') c = 'D';
  }
  const std::vector<std::string_view> parts = splitAt(t, 'D');
  if (parts.size() == 2) {
    double m = std::fabs(numericRead(parts[0]));
    if (m == 0.0) m = 0.0001;
    // The guard looks at the magnitude of the mantissa's logarithm, so small
    // mantissas with large exponents are caught too.
    const double c = std::fabs(std::log10(m)) + numericRead(parts[1]);
    if (c >= 308.0) return signedBig(numericRead(parts[0]));
  } else if (parts.size() == 3) {
    return signedBig(numericRead(parts[0]));
  }
  return numericRead(t);
}

double QRLParseNumberText(std::string_view text) {
  if (text.empty()) return 0.0;
  size_t i = 0;
  const char32_t c = platform::decodeUtf8(text, i);
  const char32_t up = platform::toU32(platform::toUpper(text.substr(0, i)))[0];
  if (c == U'#') return MatParseHex(platform::midChars(std::string(text) + "        ", 2, 8));
  if (up >= U'A' && up <= U'Z') return MatParseCent(platform::leftChars(std::string(text) + "        ", 6));
  if (c == 0x00A2) return MatParseCent(platform::midChars(std::string(text) + "        ", 2, 6));
  if (c == U'/' || c == U';') return 0.0;
  return QRLStrToDbl(text);
}

// ---- blanks -------------------------------------------------------------------

std::string QRLCollapseBlanks(std::string& text) {
  for (char& c : text)
    if (c == '\t') c = ' ';
  collapseRuns(text);
  return text;
}
