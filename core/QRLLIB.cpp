// QRLLIB: number texts and lists, blanks, header keywords, escape form, list
// functions.
#include "core/QRLLIB.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "core/QDGLOBAL.h"
#include "fixlib/ImageMatrix.h"
#include "platform/locale.h"
#include "platform/text.h"

using qrlnum::splitAt;
using qrlnum::collapseRuns;

namespace {

void replaceAll(std::string& s, std::string_view from, std::string_view to) {
  if (from.empty() || s.find(from) == std::string::npos) return;
  if (from.size() == 1 && to.size() == 1) {  // "~" to " ": no copy needed
    std::replace(s.begin(), s.end(), from[0], to[0]);
    return;
  }
  std::string out;
  out.reserve(s.size());
  size_t start = 0;
  for (;;) {
    const size_t p = s.find(from, start);
    if (p == std::string::npos) break;
    out.append(s, start, p - start);
    out.append(to);
    start = p + from.size();
  }
  out.append(s, start, std::string::npos);
  s.swap(out);
}

}  // namespace

// ---- comma lists ------------------------------------------------------------

void QRLSplitDoubles(std::string_view text, QRLList<double>& list) {
  const std::vector<std::string_view> parts = splitAt(text, ',');
  // No parts: the list cannot be dimensioned 1 to 0 (fault 9 for the caller).
  QRLList<double> out(1, static_cast<int32_t>(parts.size()));
  for (size_t k = 0; k < parts.size(); ++k) out.v[k] = QRLStrToDbl(parts[k]);
  list = std::move(out);
}

void QRLSplitPair(std::string_view text, QRLList<double>& point) {
  const std::vector<std::string_view> parts = splitAt(text, ',');
  if (parts.size() >= 1) point(1) = QRLStrToDbl(parts[0]);
  if (parts.size() >= 2) point(2) = QRLStrToDbl(parts[1]);
}

void QRLSplitLongs(std::string_view text, QRLList<float>& list) {
  const std::vector<std::string_view> parts = splitAt(text, ',');
  const size_t n = parts.size() < 32 ? 32 : parts.size();
  QRLList<float> out(1, static_cast<int32_t>(n), 0.0f);
  for (size_t k = 0; k < parts.size(); ++k) {
    const double v = QRLStrToDbl(parts[k]);
    // A value beyond single precision is the run-time overflow of the
    // conversion; the caller's trap handles it and the list stays as it was.
    if (std::fabs(v) > 3.4028234663852886e38) platform::raiseFault(platform::kFaultOverflow);
    out.v[k] = static_cast<float>(v);
  }
  if (text == ".") out.v[0] = -9999.0f;
  list = std::move(out);
}

// ---- blanks and header lines --------------------------------------------------

void QRLTokenizeHeader(std::vector<std::string>& lines, std::string_view keyword, int32_t& longValue,
                       double& doubleValue, std::string& textValue) {
  longValue = -9999;
  doubleValue = -99999999.0;
  textValue.clear();
  for (std::string& line : lines) {
    for (char& c : line)
      if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    collapseRuns(line);
    line = platform::trimBlanks(line);
  }
  const std::string key = platform::toUpper(keyword);
  for (const std::string& line : lines) {
    const size_t b1 = line.find(' ');
    if (platform::toUpper(line.substr(0, b1)) != key) continue;
    std::string value;
    if (b1 != std::string::npos) {
      const size_t b2 = line.find(' ', b1 + 1);
      value = line.substr(b1 + 1, b2 == std::string::npos ? std::string::npos : b2 - b1 - 1);
    }
    doubleValue = QRLStrToDbl(value);
    longValue = platform::clampToInt32(doubleValue);
    textValue = value;
    return;
  }
}

// ---- one-line escape form ----------------------------------------------------

std::string QRLEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  for (size_t i = 0; i < text.size();) {
    const size_t start = i;
    const char32_t c = platform::decodeUtf8(text, i);
    if (c == U' ') {
      out.push_back('~');
    } else if (c == U'\r' && i < text.size() && text[i] == '\n') {
      out.push_back('\\');
      ++i;
    } else if (c < 32) {
      out += '<' + std::to_string(static_cast<int>(c)) + '>';
    } else if (c == 0x20AC) {
      out += "<128>";
    } else if (c == 0x00A0) {
      out += "<160>";
    } else {
      out.append(text.substr(start, i - start));  // bytes as they were, even invalid ones
    }
  }
  return out;
}

std::string QRLUnescape(std::string_view text) {
  // The order matters: each step works on the result of the one before.
  static const std::pair<std::string_view, std::string_view> kSteps[] = {
      {"~", " "},          {"\\", "\r\n"},        {"<>", ""},         {"<0>", std::string_view("\0", 1)},
      {"<9>", "\t"},       {"<10>", "\n"},        {"<13>", "\r"},     {"<13,10>", "\r\n"},
      {"<10,13>", "\r\n"}, {"<32>", " "},         {"<34>", "\""},     {"<39>", "'"},
      {"<60>", "<"},       {"<62>", ">"},         {"<92>", "\\"},     {"<126>", "~"},
      {"<128>", "\xE2\x82\xAC"},                  {"<160>", "\xC2\xA0"}};
  std::string s(text);
  // Every step looks for a "~", a "\\" or a "<", and only a step that found a
  // "<" makes any of them: a text without them is its own result, as long
  // texts mostly are, and the eighteen passes over it are spared.
  if (text.find('~') == std::string_view::npos && text.find('\\') == std::string_view::npos &&
      text.find('<') == std::string_view::npos)
    return s;
  for (const auto& [from, to] : kSteps) replaceAll(s, from, to);
  return s;
}

void QRLUnquote(std::string& text, std::string& result) {
  if (platform::charCount(text) > 2 && text.front() == '"' && text.back() == '"')
    text = text.substr(1, text.size() - 2);
  result = QRLUnescape(text);
}

// ---- list functions ---------------------------------------------------------

double QRLVarArrayMin(const std::vector<double>& list) {
  if (list.empty()) platform::raiseFault(platform::kFaultSubscript);
  double r = list[0];
  for (size_t i = 1; i < list.size(); ++i)
    if (list[i] < r) r = list[i];
  return r;
}

void QRLCopyLongArray(const QRLList<float>& source, QRLList<float>& target) {
  const int64_t lo = std::max<int64_t>(source.lbound, target.lbound);
  const int64_t hi = std::min<int64_t>(source.ubound(), target.ubound());
  for (int64_t i = lo; i <= hi; ++i) target.v[static_cast<size_t>(i - target.lbound)] = source.v[static_cast<size_t>(i - source.lbound)];
}

uint8_t QRLArrayDims(const ImageMatrix& m) { return m.empty() ? 0 : 3; }

uint8_t QRLArrayDims(int32_t store) {
  if (store < 0 || store >= RMStoreCount) platform::raiseFault(platform::kFaultSubscript);
  return QRLArrayDims(RMMat[static_cast<size_t>(store)]);
}

float QRLHalfToDbl(int32_t h) {
  if (h == -32768) h = 0;  // negative zero
  if (h < -32767) h = -32767;
  if (h > 32767) h = 32767;
  double s = 0.0;
  if (h > 0) s = 1.0;
  if (h < 0) {
    s = -1.0;
    h += 32768;
  }
  const int e = h / 1024, m = h % 1024;
  double v;
  if (e > 0) v = std::ldexp(1.0 + m / 1024.0, e - 15);
  else v = std::ldexp(h / 1024.0, -14);
  if (e == 31) v = 65536.0;
  return static_cast<float>(s * v);
}

// A number in the locale's notation: blanks around it, an optional sign,
// digits with at most one decimal separator (at least one digit), an optional
// exponent "E"/"e" with optional sign and digits. nullopt for anything else,
// also for a value beyond double range (then *overflow is set); a value below
// it reads as 0, as the run-time's conversion does. No group separators: the
// program never writes them.
std::optional<double> QRLParseLocaleNumber(std::string_view text, bool* overflow) {
  if (overflow) *overflow = false;
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  size_t b = 0, e = text.size();
  while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
  while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
  const std::string_view s = text.substr(b, e - b);
  const char sep = platform::decimalSeparator();
  std::string plain;
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  int digits = 0;
  bool seenSep = false;
  for (; i < s.size(); ++i) {
    if (isDigit(s[i])) {
      plain += s[i];
      ++digits;
    } else if (s[i] == sep && !seenSep) {
      plain += '.';
      seenSep = true;
    } else {
      break;
    }
  }
  if (digits == 0) return std::nullopt;
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e')) {
    plain += 'e';
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) plain += s[i++];
    int expDigits = 0;
    for (; i < s.size() && isDigit(s[i]); ++i, ++expDigits) plain += s[i];
    if (expDigits == 0) return std::nullopt;
  }
  if (i != s.size()) return std::nullopt;
  if (plain.front() == '.') plain.insert(plain.begin(), '0');
  double v = 0;
  const auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), v);
  if (ec == std::errc::result_out_of_range) {
    // Underflow reads as 0 like the run-time does; overflow is a fault. The
    // decimal exponent of the first significant digit tells them apart.
    const size_t point = plain.find('.'), ePos = plain.find('e');
    const size_t intEnd = std::min({point, ePos, plain.size()});
    const size_t firstSig = plain.find_first_not_of("0.");
    long long magnitude = 0;
    if (firstSig < intEnd) magnitude = static_cast<long long>(intEnd - firstSig) - 1;
    else if (firstSig < ePos) magnitude = -static_cast<long long>(firstSig - point);
    long long exponent = 0;
    if (ePos != std::string::npos) {
      size_t k = ePos + 1;
      const bool negExp = k < plain.size() && plain[k] == '-';
      if (k < plain.size() && (plain[k] == '+' || plain[k] == '-')) ++k;
      for (; k < plain.size() && exponent < 100000; ++k) exponent = exponent * 10 + (plain[k] - '0');
      if (negExp) exponent = -exponent;
    }
    if (magnitude + exponent > 0) {
      if (overflow) *overflow = true;
      return std::nullopt;
    }
    v = 0;
  } else if (ec != std::errc{} || end != plain.data() + plain.size() || !std::isfinite(v)) {
    return std::nullopt;
  }
  return negative ? -v : v;
}
