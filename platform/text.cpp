/*
 * Converts text between the program's internal UTF-8 and Windows-1252 bytes, and works on it by
 * code point: counting, slicing, searching, case folding and trimming blanks. Every walk through a
 * string goes through decodeUtf8, which turns each bad byte into U+FFFD and steps one byte, while
 * appendUtf8 writes code points back. One table of the 32 bytes 0x80..0x9F serves both directions
 * of the code page conversion. The number helpers round half to even with nearbyint and turn
 * doubles into checked, clamped or faulting integers.
 */
#include "platform/text.h"

#include <cmath>
#include <limits>

#include "platform/fault.h"

namespace platform {

namespace {
// 0x80..0x9F of Windows-1252; the undefined bytes map to the C1 control of the same value.
constexpr char32_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
}  // namespace

char32_t cp1252ToUnicode(uint8_t b) {
  // Bytes outside 0x80..0x9F equal their code point, so 0xE4 gives U+00E4, while 0x80 gives U+20AC
  // from the table.
  if (b >= 0x80 && b <= 0x9F) return kHigh[b - 0x80];
  return b;
}

std::optional<uint8_t> unicodeToCp1252(char32_t c) {
  // The identical ranges pass straight through; anything else is searched in the table, so U+20AC
  // finds index 0 and gives 0x80, and U+0085 (absent from the table) gives nullopt.
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<uint8_t>(c);
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] == c) return static_cast<uint8_t>(0x80 + i);
  return std::nullopt;
}

std::string toCp1252(std::string_view utf8) {
  std::string out;
  // Each code point takes at least one input byte and yields exactly one output byte, so the input
  // size bounds the output.
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    auto b = unicodeToCp1252(decodeUtf8(utf8, i));
    // Invalid UTF-8 decodes to U+FFFD, which has no Windows-1252 byte, so it also becomes '?'.
    out.push_back(b ? static_cast<char>(*b) : '?');
  }
  return out;
}

std::string fromCp1252(std::string_view bytes) {
  std::string out;
  // Bytes from 0x80 up grow to two or three UTF-8 bytes, so this is only a first guess.
  out.reserve(bytes.size() + bytes.size() / 4);
  for (unsigned char b : bytes) appendUtf8(out, cp1252ToUnicode(b));
  return out;
}

char32_t decodeUtf8(std::string_view s, size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) { ++i; return b0; }
  int len = 0;
  char32_t c = 0;
  // The lead byte fixes the length and its payload bits; a lone continuation byte or a byte from
  // 0xF8 up matches no pattern.
  if ((b0 & 0xE0) == 0xC0) { len = 2; c = b0 & 0x1F; }
  else if ((b0 & 0xF0) == 0xE0) { len = 3; c = b0 & 0x0F; }
  else if ((b0 & 0xF8) == 0xF0) { len = 4; c = b0 & 0x07; }
  else { ++i; return 0xFFFD; }
  // A sequence cut off by the end gives U+FFFD and skips only the lead byte, so the bytes after it
  // are decoded on their own.
  if (i + len > s.size()) { ++i; return 0xFFFD; }
  for (int k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) { ++i; return 0xFFFD; }
    // Each continuation byte adds six bits: C3 A9 gives 0x03, then (0x03 << 6) | 0x29 = 0xE9.
    c = (c << 6) | (b & 0x3F);
  }
  // Overlong forms and surrogates are invalid.
  if ((len == 2 && c < 0x80) || (len == 3 && c < 0x800) || (len == 4 && (c < 0x10000 || c > 0x10FFFF)) ||
      (c >= 0xD800 && c <= 0xDFFF)) { ++i; return 0xFFFD; }
  // Only a fully valid sequence skips all its bytes; C0 80 decodes to 0, below 0x80 for length 2,
  // so it yields U+FFFD and i moves by one.
  i += len;
  return c;
}

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) out.push_back(static_cast<char>(c));
  else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::u32string toU32(std::string_view utf8) {
  std::u32string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) out.push_back(decodeUtf8(utf8, i));
  return out;
}

std::string fromU32(std::u32string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char32_t c : s) appendUtf8(out, c);
  return out;
}

size_t charCount(std::string_view utf8) {
  size_t n = 0;
  // Counts decode steps, so each invalid byte counts as one character, the same way the slicing
  // functions step.
  for (size_t i = 0; i < utf8.size(); ++n) decodeUtf8(utf8, i);
  return n;
}

namespace {
// Byte offset of character position k (0-based), or size() past the end.
size_t byteOffset(std::string_view s, size_t k) {
  size_t i = 0;
  // Stops at the end, so a k beyond the character count gives s.size().
  for (size_t n = 0; n < k && i < s.size(); ++n) decodeUtf8(s, i);
  return i;
}
}  // namespace

std::string leftChars(std::string_view utf8, size_t n) {
  return std::string(utf8.substr(0, byteOffset(utf8, n)));
}

std::string rightChars(std::string_view utf8, size_t n) {
  const size_t total = charCount(utf8);
  // With "äbc" (4 bytes) and n = 2: total is 3, character 1 starts at byte 2, giving "bc".
  if (n >= total) return std::string(utf8);
  return std::string(utf8.substr(byteOffset(utf8, total - n)));
}

std::string midChars(std::string_view utf8, size_t start, long long n) {
  // Position 0 counts as 1; a start past the last character gives an empty string.
  if (start < 1) start = 1;
  const size_t b = byteOffset(utf8, start - 1);
  if (b >= utf8.size()) return {};
  std::string_view rest = utf8.substr(b);
  if (n < 0) return std::string(rest);
  return std::string(rest.substr(0, byteOffset(rest, static_cast<size_t>(n))));
}

size_t findChars(std::string_view hay, std::string_view needle, size_t start) {
  if (start < 1) start = 1;
  const size_t b = byteOffset(hay, start - 1);
  if (b > hay.size()) return 0;
  // An empty needle is found at start while start is at most one past the last character: in
  // "abc", start 4 gives 4 and start 5 gives 0.
  if (needle.empty()) return b <= hay.size() && start <= charCount(hay) + 1 ? start : 0;
  const size_t pos = hay.find(needle, b);
  if (pos == std::string_view::npos) return 0;
  // The byte position of the match becomes a 1-based character position by counting the characters
  // before it.
  return charCount(hay.substr(0, pos)) + 1;
}

namespace {
char32_t upper1(char32_t c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  // Covers à..þ except ÷ (0xF7); ß (0xDF) has no single capital here and stays.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
  // These Windows-1252 pairs have their capital one below.
  if (c == 0x0161 || c == 0x0153 || c == 0x017E) return c - 1;  // š œ ž
  if (c == 0xFF) return 0x0178;                                  // ÿ
  return c;
}
char32_t lower1(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  // × (0xD7) is skipped, the mirror of ÷ in upper1.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  if (c == 0x0160 || c == 0x0152 || c == 0x017D) return c + 1;
  if (c == 0x0178) return 0xFF;
  return c;
}
}  // namespace

std::string toUpper(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) appendUtf8(out, upper1(decodeUtf8(utf8, i)));
  return out;
}

std::string toLower(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) appendUtf8(out, lower1(decodeUtf8(utf8, i)));
  return out;
}

bool iequals(std::string_view a, std::string_view b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size())
    if (upper1(decodeUtf8(a, i)) != upper1(decodeUtf8(b, j))) return false;
  // True only when both strings end together, so "ab" against "ABc" is false.
  return i == a.size() && j == b.size();
}

bool ILess::operator()(const std::string& a, const std::string& b) const {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const char32_t x = upper1(decodeUtf8(a, i)), y = upper1(decodeUtf8(b, j));
    if (x != y) return x < y;
  }
  // A proper prefix sorts first ("AB" < "abc"); equal keys such as "äb" and "ÄB" give false both
  // ways, as a strict ordering needs.
  return i == a.size() && j < b.size();
}

// Only the space character counts; tabs stay.
std::string trimBlanks(std::string_view s) { return ltrimBlanks(rtrimBlanks(s)); }
std::string rtrimBlanks(std::string_view s) {
  size_t e = s.size();
  while (e > 0 && s[e - 1] == ' ') --e;
  return std::string(s.substr(0, e));
}
std::string ltrimBlanks(std::string_view s) {
  size_t b = 0;
  while (b < s.size() && s[b] == ' ') ++b;
  return std::string(s.substr(b));
}

// 2.5 gives 2 and 3.5 gives 4 under the default rounding mode.
double roundHalfEven(double v) { return std::nearbyint(v); }
float roundHalfEvenF(float v) { return std::nearbyint(v); }

namespace {
template <typename T>
std::optional<T> checked(double v) {
  // NaN fails every comparison and would slip past the range test below.
  if (std::isnan(v)) return std::nullopt;
  // Rounding comes before the test: for int16, 32767.5 rounds to 32768 and is refused, while
  // -32768.5 rounds to -32768 and is accepted.
  const double r = std::nearbyint(v);
  // The bounds are exact powers of two, so the comparisons are exact.
  if (r < static_cast<double>(std::numeric_limits<T>::min()) ||
      r >= -static_cast<double>(std::numeric_limits<T>::min()))
    return std::nullopt;
  return static_cast<T>(r);
}
}  // namespace

std::optional<int32_t> toInt32(double v) { return checked<int32_t>(v); }
std::optional<int64_t> toInt64(double v) { return checked<int64_t>(v); }
std::optional<int16_t> toInt16(double v) { return checked<int16_t>(v); }

int32_t clampToInt32(double v, int32_t nanValue) {
  if (std::isnan(v)) return nanValue;
  const double r = std::nearbyint(v);
  // Rounds, then saturates: 3e9 gives 2147483647, and minus infinity the minimum.
  if (r <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  if (r >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(r);
}

int64_t clampToInt64(double v, int64_t nanValue) {
  if (std::isnan(v)) return nanValue;
  const double r = std::nearbyint(v);
  if (r <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  // The int64 maximum has no exact double; 2^63 is the first double above it, and every r below
  // converts exactly.
  if (r >= 9223372036854775808.0) return std::numeric_limits<int64_t>::max();
  return static_cast<int64_t>(r);
}

int32_t cint32(double v) {
  auto r = toInt32(v);
  // NaN and values out of range raise the overflow fault.
  if (!r) raiseFault(kFaultOverflow);
  return *r;
}

int16_t cint16(double v) {
  auto r = toInt16(v);
  if (!r) raiseFault(kFaultOverflow);
  return *r;
}

}  // namespace platform
