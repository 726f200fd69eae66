// Number patterns for the program's displays (status texts, the statistics
// window, header listings, matrix dumps).
#include "core/QRLLIB.h"

#include "platform/locale.h"
#include "platform/text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct PatternParts {
  std::string prefix, suffix;  // literal text before the first and after the last digit placeholder
  int intZeros = 0;            // '0' placeholders before the decimal place
  int intHashes = 0;           // '#' placeholders before the decimal place
  bool hasPoint = false;
  int fracZeros = 0;           // '0' placeholders after the decimal place (they come first)
  int fracTotal = 0;           // all placeholders after the decimal place
  bool hasExp = false;
  bool expPlus = false;        // "E+": sign always
  char expLetter = 'E';
  int expDigits = 0;
  bool percent = false;
};

PatternParts parse(std::string_view pat) {
  PatternParts p;
  size_t i = 0;
  const size_t n = pat.size();
  auto isPlace = [](char c) { return c == '0' || c == '#'; };
  // Leading literals.
  while (i < n && !isPlace(pat[i]) && pat[i] != '.') {
    if (pat[i] == '%') p.percent = true;
    p.prefix += pat[i++];
  }
  while (i < n && isPlace(pat[i])) {
    if (pat[i] == '0') ++p.intZeros; else if (p.intZeros == 0) ++p.intHashes; else ++p.intZeros;
    ++i;
  }
  if (i < n && pat[i] == '.') {
    p.hasPoint = true;
    ++i;
    bool seenHash = false;
    while (i < n && isPlace(pat[i])) {
      if (pat[i] == '#') seenHash = true;
      else if (!seenHash) ++p.fracZeros;
      ++p.fracTotal;
      ++i;
    }
  }
  if (i + 1 < n && (pat[i] == 'E' || pat[i] == 'e') && (pat[i + 1] == '+' || pat[i + 1] == '-')) {
    p.hasExp = true;
    p.expLetter = pat[i];
    p.expPlus = pat[i + 1] == '+';
    i += 2;
    while (i < n && isPlace(pat[i])) { ++p.expDigits; ++i; }
  }
  for (; i < n; ++i) {
    if (pat[i] == '%') p.percent = true;
    p.suffix += pat[i];
  }
  return p;
}

// Decimal digits of |v| rounded to `decimals` places, halves away from zero on
// the exact expansion. Returns the integer digits and the fraction digits.
void roundDecimal(double v, int decimals, std::string& intDigits, std::string& fracDigits) {
  char buf[512];
  if (std::fabs(v) >= 1e15) {
    // A double carries 15 significant decimal digits: larger values show
    // those, then zeros, never the binary expansion's noise.
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(v));
    const std::string m(buf);
    const int exp10 = std::atoi(m.c_str() + m.find('e') + 1);
    intDigits = m.substr(0, 1) + m.substr(2, 14) + std::string(static_cast<size_t>(exp10 - 14), '0');
    fracDigits.assign(static_cast<size_t>(decimals), '0');
    return;
  }
  // A double's expansion is exact far beyond the digits we keep; 30 extra places
  // decide the tie exactly for every value a display can show.
  const int extra = 30;
  std::snprintf(buf, sizeof buf, "%.*f", decimals + extra, std::fabs(v));
  std::string s(buf);
  size_t point = s.find('.');
  std::string ip = s.substr(0, point);
  std::string fp = s.substr(point + 1);
  std::string keep = ip + fp.substr(0, decimals);
  const bool roundUp = fp[decimals] >= '5';
  if (roundUp) {
    int k = static_cast<int>(keep.size()) - 1;
    while (k >= 0 && keep[k] == '9') keep[k--] = '0';
    if (k < 0) keep.insert(keep.begin(), '1');
    else ++keep[k];
  }
  intDigits = keep.substr(0, keep.size() - decimals);
  fracDigits = keep.substr(keep.size() - decimals);
  size_t nz = intDigits.find_first_not_of('0');
  intDigits = nz == std::string::npos ? "" : intDigits.substr(nz);
}

std::string assemble(std::string ip, std::string fp, int exponent, const PatternParts& p, char sep, bool& isZero);

// The shortest round-trip digits of |v| (no leading zeros) and the decimal
// exponent of the first one: |v| = d.ddd x 10^exp10.
void shortestDigits(double v, std::string& digits, int& exp10) {
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific);
  const std::string s(buf, res.ptr);
  const size_t e = s.find('e');
  digits = s.substr(0, 1) + (e > 2 ? s.substr(2, e - 2) : "");
  exp10 = std::atoi(s.c_str() + e + 1);
}

// Rounds the digits (value 0.d1d2... x 10^(exp10 + 1)) half away from zero
// to `decimals` places.
void roundDigits(const std::string& digits, int exp10, int decimals, std::string& intDigits,
                 std::string& fracDigits) {
  std::string ip, fp;
  const int intCount = exp10 + 1;
  if (intCount <= 0) {
    fp = std::string(static_cast<size_t>(-intCount), '0') + digits;
  } else if (static_cast<size_t>(intCount) >= digits.size()) {
    ip = digits + std::string(static_cast<size_t>(intCount) - digits.size(), '0');
  } else {
    ip = digits.substr(0, static_cast<size_t>(intCount));
    fp = digits.substr(static_cast<size_t>(intCount));
  }
  const bool roundUp = fp.size() > static_cast<size_t>(decimals) && fp[static_cast<size_t>(decimals)] >= '5';
  fp.resize(static_cast<size_t>(decimals), '0');
  std::string keep = ip + fp;
  if (roundUp) {
    int k = static_cast<int>(keep.size()) - 1;
    while (k >= 0 && keep[k] == '9') keep[k--] = '0';
    if (k < 0) keep.insert(keep.begin(), '1');
    else ++keep[k];
  }
  intDigits = keep.substr(0, keep.size() - static_cast<size_t>(decimals));
  fracDigits = keep.substr(keep.size() - static_cast<size_t>(decimals));
  const size_t nz = intDigits.find_first_not_of('0');
  intDigits = nz == std::string::npos ? "" : intDigits.substr(nz);
}

std::string formatSection(double v, const PatternParts& p, char sep, bool& isZero, bool shortest) {
  if (p.percent) v *= 100.0;
  if (shortest) {
    int exponent = 0;
    std::string ip, fp;
    if (v == 0.0) {
      roundDigits("0", 0, p.fracTotal, ip, fp);
    } else {
      std::string digits;
      int exp10 = 0;
      shortestDigits(v, digits, exp10);
      if (p.hasExp) {
        const int intPlaces = std::max(1, p.intZeros + p.intHashes);
        exponent = exp10 - (intPlaces - 1);
        roundDigits(digits, exp10 - exponent, p.fracTotal, ip, fp);
        if (static_cast<int>(ip.size()) > intPlaces) {  // 9.95 became 10.0
          ++exponent;
          roundDigits(digits, exp10 - exponent, p.fracTotal, ip, fp);
        }
      } else {
        roundDigits(digits, exp10, p.fracTotal, ip, fp);
      }
    }
    return assemble(ip, fp, exponent, p, sep, isZero);
  }
  int exponent = 0;
  if (p.hasExp && v != 0.0) {
    // Place the point so that the integer part has as many digits as the
    // pattern's integer placeholders (at least one).
    const int intPlaces = std::max(1, p.intZeros + p.intHashes);
    exponent = static_cast<int>(std::floor(std::log10(std::fabs(v)))) - (intPlaces - 1);
    double m = v / std::pow(10.0, exponent);
    std::string ip, fp;
    roundDecimal(m, p.fracTotal, ip, fp);
    if (static_cast<int>(ip.size()) > intPlaces) {  // 9.995 became 10.00
      ++exponent;
      m = v / std::pow(10.0, exponent);
    }
    v = m;
  }
  std::string ip, fp;
  roundDecimal(v, p.fracTotal, ip, fp);
  return assemble(ip, fp, exponent, p, sep, isZero);
}

// The section's text from its rounded digits.
std::string assemble(std::string ip, std::string fp, int exponent, const PatternParts& p, char sep, bool& isZero) {
  isZero = ip.empty() && fp.find_first_not_of('0') == std::string::npos;
  // Fraction: optional places drop trailing zeros.
  while (static_cast<int>(fp.size()) > p.fracZeros && !fp.empty() && fp.back() == '0') fp.pop_back();
  if (static_cast<int>(ip.size()) < p.intZeros) ip.insert(0, p.intZeros - ip.size(), '0');
  std::string out = p.prefix + ip;
  if (p.hasPoint && !fp.empty()) out += sep + fp;
  if (p.hasExp) {
    out += p.expLetter;
    if (exponent < 0) out += '-';
    else if (p.expPlus) out += '+';
    std::string e = std::to_string(std::abs(exponent));
    if (static_cast<int>(e.size()) < p.expDigits) e.insert(0, p.expDigits - e.size(), '0');
    out += e;
  }
  return out + p.suffix;
}

}  // namespace

std::string QRLFormat(double value, std::string_view pattern, char decimalSign, bool shortest) {
  const char sep = decimalSign ? decimalSign : platform::decimalSeparator();
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Inf" : "-Inf";
  std::vector<std::string_view> sections;
  size_t start = 0;
  for (size_t i = 0; i <= pattern.size(); ++i) {
    if (i == pattern.size() || pattern[i] == ';') {
      sections.push_back(pattern.substr(start, i - start));
      start = i + 1;
    }
  }
  const bool negative = std::signbit(value) && value != 0.0;
  bool isZero = false;
  if (negative && sections.size() >= 2) return formatSection(-value, parse(sections[1]), sep, isZero, shortest);
  std::string body = formatSection(value, parse(sections[0]), sep, isZero, shortest);
  if (isZero && sections.size() >= 3) return formatSection(0.0, parse(sections[2]), sep, isZero, shortest);
  // A value that rounds to zero is written without its minus.
  return negative && !isZero ? "-" + body : body;
}

std::string QRLFormatExponent(double value, size_t chars, char decimalSign) {
  for (int decimals = 14;; --decimals) {
    const std::string exp = (decimals > 0 ? "0." + std::string(static_cast<size_t>(decimals), '#') : "0") + "E+00";
    std::string text = QRLFormat(value, exp, decimalSign);
    if (decimals == 0 || platform::charCount(text) <= chars) return text;
  }
}

std::string QRLFormatField(double value, std::string_view pattern, size_t chars, char decimalSign) {
  std::string text = QRLFormat(value, pattern, decimalSign);
  if (platform::charCount(text) <= chars || !std::isfinite(value)) return text;
  return QRLFormatExponent(value, chars, decimalSign);
}
