// The number-box normaliser shared by the numeric text boxes of the dialogs,
// and the strict reading of a box's whole text in the user's notation.
#include <locale.h>
#include <stdlib.h>

#include <cctype>
#include <string>

#include "core/QRLLIB.h"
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

bool isSign(char c) { return c == '-' || c == '+'; }
bool isExponentLetter(char c) { return c == 'E' || c == 'e' || c == 'D' || c == 'd'; }

// A "-" typed anywhere but in front makes the number negative, "-" and "+"
// together make it positive again: such signs go, and the number gets a single
// "-" in front or none. The digits stay as typed, and a sign right after an
// exponent letter belongs to the exponent. The cursor (in characters) moves
// with the text around it.
void gatherSigns(std::string& t, int32_t& cursor) {
  size_t lead = 0;
  while (lead < t.size() && isBlank(t[lead])) ++lead;
  auto numberSign = [&](size_t p) { return isSign(t[p]) && !(p > 0 && isExponentLetter(t[p - 1])); };
  bool misplaced = false, minus = false, plus = false;
  for (size_t p = lead; p < t.size(); ++p) {
    if (!numberSign(p)) continue;
    misplaced = misplaced || p != lead;
    (t[p] == '-' ? minus : plus) = true;
  }
  if (!misplaced) return;
  std::string out;
  int32_t chars = 0, newCursor = cursor;
  for (size_t p = 0; p < t.size(); ++p) {
    const bool charStart = (static_cast<unsigned char>(t[p]) & 0xC0) != 0x80;
    if (p >= lead && numberSign(p)) {
      if (chars < cursor) --newCursor;
    } else {
      out.push_back(t[p]);
    }
    if (charStart) ++chars;
  }
  if (minus && !plus) {
    out.insert(lead, 1, '-');
    if (newCursor >= static_cast<int32_t>(lead)) ++newCursor;
  }
  t = std::move(out);
  cursor = newCursor;
}

// A text the user is still typing: a number once one more digit follows (a
// lone sign, a decimal sign without digits yet, an exponent letter with or
// without its sign).
bool numberBegun(const std::string& t, char decimalSign) {
  double ignored = 0.0;
  return QRLNumberBoxValue(t + "0", decimalSign, ignored);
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

  gatherSigns(t, cursor);

  double ignored = 0.0;
  if (t.empty() || QRLNumberBoxValue(t, decimalSign, ignored))
    r.remembered = t;
  else if (!numberBegun(t, decimalSign))
    t = r.remembered;  // a begun number stays in the box, but is not yet remembered

  if (t.empty()) t = "0";
  const auto length = static_cast<int32_t>(platform::charCount(t));
  if (dropLeadingZero(t))
    r.cursor = static_cast<int32_t>(platform::charCount(t));
  else
    r.cursor = cursor < 0 ? 0 : (cursor > length ? length : cursor);
  r.text = std::move(t);
  return r;
}
