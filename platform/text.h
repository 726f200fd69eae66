// Text helpers used everywhere: strings are UTF-8 inside, Windows-1252 on disk;
// "characters" are code points, never bytes. Also the program's rounding and
// the checked double -> integer conversion.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// ---- Windows-1252 ------------------------------------------------------------
// Unicode code point of a Windows-1252 byte. The five undefined bytes 0x81,
// 0x8D, 0x8F, 0x90 and 0x9D map to the C1 controls of the same number.
char32_t cp1252ToUnicode(uint8_t b);
// Windows-1252 byte of a code point, or nullopt when it has none.
std::optional<uint8_t> unicodeToCp1252(char32_t c);
// Whole texts. Unmappable characters become '?'.
std::string toCp1252(std::string_view utf8);
std::string fromCp1252(std::string_view bytes);

// ---- UTF-8 characters -----------------------------------------------------------
// Decodes one code point at byte position i and advances i; invalid sequences
// yield U+FFFD and advance by one byte, so every loop ends.
char32_t decodeUtf8(std::string_view s, size_t& i);
void appendUtf8(std::string& out, char32_t c);
std::u32string toU32(std::string_view utf8);
std::string fromU32(std::u32string_view s);

size_t charCount(std::string_view utf8);
// First n characters (VB Left$), last n (Right$), and the characters from
// 1-based position start, count n (Mid$; n < 0 means to the end).
std::string leftChars(std::string_view utf8, size_t n);
std::string rightChars(std::string_view utf8, size_t n);
std::string midChars(std::string_view utf8, size_t start, long long n = -1);
// 1-based character position of needle from character position start, 0 if absent (InStr).
size_t findChars(std::string_view hay, std::string_view needle, size_t start = 1);

// Case folding of Latin-1 range letters (ä -> Ä etc.), the rest unchanged.
std::string toUpper(std::string_view utf8);
std::string toLower(std::string_view utf8);
bool iequals(std::string_view a, std::string_view b);
// Ordering for case-insensitive maps.
struct ILess {
  bool operator()(const std::string& a, const std::string& b) const;
};

std::string trimBlanks(std::string_view s);   // blanks only, both ends (Trim$)
std::string rtrimBlanks(std::string_view s);  // RTrim$
std::string ltrimBlanks(std::string_view s);  // LTrim$

// ---- numbers ------------------------------------------------------------------
// Nearest integer value, halves to the even neighbour (under the default mode).
double roundHalfEven(double v);
float roundHalfEvenF(float v);

// Checked conversion of a double to an integer type: rounds half to even, then
// refuses NaN and values outside the range. Never undefined behaviour.
std::optional<int32_t> toInt32(double v);
std::optional<int64_t> toInt64(double v);
std::optional<int16_t> toInt16(double v);
// The same with clamping instead of refusal (NaN -> nanValue).
int32_t clampToInt32(double v, int32_t nanValue = 0);
int64_t clampToInt64(double v, int64_t nanValue = 0);
// Raises the run-time fault "Überlauf" (6) when the value does not fit.
int32_t cint32(double v);
int16_t cint16(double v);

}  // namespace platform
