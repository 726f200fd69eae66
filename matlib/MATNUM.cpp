// Hex and cent number codes.
#include "matlib/MATNUM.h"

#include <cmath>
#include <cstdint>

#include "platform/text.h"

namespace {

// The cent alphabet by index: the symbol k stands for the digit pair k.
// Ä, Ë and Ö take the places of the three Latin-1 characters that are hard to
// type or to see (ª, soft hyphen, º).
constexpr char32_t kCent[100] = {
    U'~',    U'a',    U'b',    U'c',    U'd',    U'e',    U'f',    U'g',    U'h',    U'i',     //
    U'j',    U'k',    U'l',    U'm',    U'n',    U'o',    U'p',    U'q',    U'r',    U's',     //
    U't',    U'u',    U'v',    U'w',    U'x',    U'y',    U'z',    U'{',    U'|',    U'}',     //
    0x00A3,  0x00A4,  0x00D7,  U'!',    U'"',    U'#',    U'$',    U'%',    U'&',    U'\'',    //
    U'(',    U')',    U'*',    U'+',    U',',    U'-',    U'.',    U'/',    U'0',    U'1',     //
    U'2',    U'3',    U'4',    U'5',    U'6',    U'7',    U'8',    U'9',    U':',    U';',     //
    U'<',    U'=',    U'>',    U'?',    U'@',    0x00A5,  0x00A6,  0x00A7,  0x00A8,  0x00A9,   //
    0x00C4,  0x00AB,  0x00AC,  0x00CB,  0x00AE,  0x00AF,  0x00B0,  0x00B1,  0x00B2,  0x00B3,   //
    0x00B4,  0x00B5,  0x00B6,  0x00B7,  0x00B8,  0x00B9,  0x00D6,  0x00BB,  0x00BC,  0x00BD,   //
    0x00BE,  U'[',    U'\\',   U']',    U'^',    U'_',    U'`',    0x00F7,  0x00A1,  0x00BF};

constexpr char kHex[] = "0123456789abcdef";

bool isBlankish(char32_t c) { return c == U' ' || c == U'\t' || c == U'\r' || c == U'\n'; }

// The first word: everything before the first blank, tab, CR or LF.
std::u32string firstWord(std::string_view text) {
  std::u32string w;
  for (size_t i = 0; i < text.size();) {
    const char32_t c = platform::decodeUtf8(text, i);
    if (isBlankish(c)) break;
    w.push_back(c);
  }
  return w;
}

// The word padded in front with `pad` and cut to its last n characters.
std::u32string lastN(const std::u32string& w, char32_t pad, size_t n) {
  if (w.size() >= n) return w.substr(w.size() - n);
  return std::u32string(n - w.size(), pad) + w;
}

int centIndex(char32_t c) {
  for (int k = 0; k < 100; ++k)
    if (kCent[k] == c) return k;
  return 99;
}

}  // namespace

double MatParseHex(std::string_view text) {
  const std::u32string w = lastN(firstWord(text), U'0', 8);
  double sum = 0.0;
  double weight = 4294967296.0;  // 16^8
  for (char32_t c : w) {
    weight /= 16.0;
    int d;
    if (c >= U'0' && c <= U'9') d = static_cast<int>(c - U'0');
    else if (c >= U'a' && c <= U'f') d = static_cast<int>(c - U'a') + 10;
    else if (c >= U'A' && c <= U'F') d = static_cast<int>(c - U'A') + 10;
    else break;
    sum += d * weight;
  }
  return sum;
}

double MatParseCent(std::string_view text) {
  // Lower-cased first; the alphabet's three capitals are then matched below.
  const std::u32string w =
      lastN(platform::toU32(platform::toLower(platform::fromU32(firstWord(text)))), U'~', 6);
  double sum = 0.0;
  double weight = 1e12;
  for (char32_t c : w) {
    weight /= 100.0;
    char32_t l = c;
    if (l == 0x00E4) l = 0x00C4;
    else if (l == 0x00EB) l = 0x00CB;
    else if (l == 0x00F6) l = 0x00D6;
    sum += centIndex(l) * weight;
  }
  return sum;
}

std::string MatHex8(double value) {
  double w = value;
  if (!(w >= 0.0)) w = 0.0;  // negative or NaN
  if (w > 4294967295.0) w = 4294967295.0;
  const auto n = static_cast<uint64_t>(std::trunc(w));
  std::string s;
  for (int i = 1; i <= 8; ++i) {
    const unsigned d = static_cast<unsigned>((n >> (4 * (8 - i))) & 15u);
    if (s.empty() && d == 0) continue;  // no leading zeros
    s.push_back(kHex[d]);
  }
  return s;
}

std::string MatCentText(double value) {
  static constexpr double kPow10[] = {1.0, 1e2, 1e4, 1e6, 1e8, 1e10};
  double w = value;
  if (!(w >= 0.0)) w = 0.0;  // negative or NaN
  if (w > 999999999999.0) w = 999999999999.0;
  std::u32string s;
  for (int i = 1; i <= 6; ++i) {
    const double q = std::trunc(w / kPow10[6 - i]);
    const double r = q / 100.0;
    // The 0.0001 lifts a pair held as 0.0699... to 7.
    int k = static_cast<int>(std::trunc((r - std::trunc(r) + 0.0001) * 100.0));
    if (k < 0) k = 0;
    if (k > 99) k = 99;
    if (s.empty() && k == 0) continue;  // no leading zero symbols
    s.push_back(kCent[k]);
  }
  return platform::fromU32(s);
}

void MatCentAlphabet(std::vector<std::string>& table) {
  table.assign(100, std::string());
  for (int k = 0; k < 100; ++k) platform::appendUtf8(table[static_cast<size_t>(k)], kCent[k]);
}
