// The number-box normaliser shared by the numeric text boxes of the dialogs,
// and the strict reading of a box's whole text in the user's notation.
#include <locale.h>
#include <stdlib.h>

#include <cctype>
#include <cmath>
#include <string>

#include "core/QRLLIB.h"
#include "platform/locale.h"
#include "platform/text.h"

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// strtod that ignores the process locale (the windows set LC_NUMERIC from the
// environment, which would make "," the only decimal point strtod knows).
double readPointNumber(const std::string& s) {
  static const locale_t cLocale = ::newlocale(LC_NUMERIC_MASK, "C", locale_t(0));
  return ::strtod_l(s.c_str(), nullptr, cLocale);
}

// The general number format of the user interface with the given decimal sign.
// A negative zero keeps its sign, so that "-0" typed into a box stays "-0".
std::string generalText(double v, char decimalSign) {
  if (v == 0.0) return std::signbit(v) ? "-0" : "0";
  std::string t = platform::formatNumber(v);
  for (char& c : t)
    if (c == '.' || c == ',') c = decimalSign;
  return t;
}

// "00", "01".."09" and the same after "-" lose the leading zero; true (the
// cursor goes to the end) for these and for "0".
bool dropLeadingZero(std::string& t) {
  if (t == "0") return true;
  const size_t start = (!t.empty() && t[0] == '-') ? 1 : 0;
  if (t.size() == start + 2 && t[start] == '0' && isDigit(t[start + 1])) {
    t.erase(start, 1);
    return true;
  }
  return false;
}

}  // namespace

bool QRLNumberBoxValue(std::string_view text, char decimalSign, double& value) {
  size_t b = 0, e = text.size();
  while (b < e && isBlank(text[b])) ++b;
  while (e > b && isBlank(text[e - 1])) --e;
  std::string s;  // the number with "." and "e", for strtod
  size_t i = b;
  if (i < e && (text[i] == '+' || text[i] == '-')) s.push_back(text[i++]);
  int digits = 0;
  while (i < e && isDigit(text[i])) s.push_back(text[i++]), ++digits;
  if (i < e && text[i] == decimalSign) {
    s.push_back('.');
    ++i;
    while (i < e && isDigit(text[i])) s.push_back(text[i++]), ++digits;
  }
  if (digits == 0) return false;
  if (i < e && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    s.push_back('e');
    ++i;
    if (i < e && (text[i] == '+' || text[i] == '-')) s.push_back(text[i++]);
    int expDigits = 0;
    while (i < e && isDigit(text[i])) s.push_back(text[i++]), ++expDigits;
    if (expDigits == 0) return false;
  }
  if (i != e) return false;
  value = readPointNumber(s);
  return true;
}

QRLNumberBoxResult QRLNumberBoxNormalize(std::string_view text, int32_t cursor, std::string_view remembered,
                                         char decimalSign) {
  QRLNumberBoxResult r;
  r.remembered = std::string(remembered);
  std::string t(text);
  for (char& c : t)
    if (c == '.') c = decimalSign;

  // A "-" typed anywhere makes the number negative; "+" as well makes it
  // positive again.
  if (t.find('-') != std::string::npos) {
    const double a = std::fabs(QRLStrToDbl(t));
    t = generalText(t.find('+') != std::string::npos ? a : -a, decimalSign);
  }

  double ignored = 0.0;
  const bool accepted =
      t.empty() || (t.back() != '-' && t.back() != '+' && QRLNumberBoxValue(t, decimalSign, ignored));
  if (accepted)
    r.remembered = t;
  else
    t = r.remembered;

  if (t.empty()) t = "0";
  const auto length = static_cast<int32_t>(platform::charCount(t));
  if (dropLeadingZero(t))
    r.cursor = static_cast<int32_t>(platform::charCount(t));
  else
    r.cursor = cursor < 0 ? 0 : (cursor > length ? length : cursor);
  r.text = std::move(t);
  return r;
}
