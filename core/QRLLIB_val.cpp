// QRLLIB: the leading-number reader QRLVal.
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/QRLLIB.h"
#include "platform/fault.h"

namespace {

// These are skipped anywhere inside the number, not only in front, so "1 2" reads as 12.
bool valSkippable(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// &H / &O digits from position i on, as a signed 16- or 32-bit value.
double valRadix(std::string_view t, size_t i, int radix) {
  // Digits collect in 64 bits, and anything beyond 32 bits raises the overflow fault.
  uint64_t v = 0;
  bool any = false;
  for (; i < t.size(); ++i) {
    const char c = t[i];
    if (valSkippable(c)) continue;
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (radix == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (radix == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    if (d < 0 || d >= radix) break;
    v = v * static_cast<uint64_t>(radix) + static_cast<uint64_t>(d);
    if (v > 0xFFFFFFFFull) platform::raiseFault(platform::kFaultOverflow);
    any = true;
  }
  if (!any) return 0;
  // Values up to 0xFFFF are read as int16 and larger ones as int32. So &HFFFF is -1, &H10000 is
  // 65536 and &HFFFFFFFF is -1.
  if (v <= 0xFFFF) return static_cast<double>(static_cast<int16_t>(static_cast<uint16_t>(v)));
  return static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(v)));
}

}  // namespace

double QRLVal(std::string_view text) {
  // The number's characters without the skipped blanks, in C syntax.
  std::string n;
  size_t i = 0;
  while (i < text.size() && valSkippable(text[i])) ++i;
  // Setting bit 0x20 makes the H or O letter case-insensitive. Any other letter after "&" falls
  // through to the decimal loop, which stops at the "&" and so yields 0.
  if (i + 1 < text.size() && text[i] == '&') {
    const char r = static_cast<char>(text[i + 1] | 0x20);
    if (r == 'h') return valRadix(text, i + 2, 16);
    if (r == 'o') return valRadix(text, i + 2, 8);
  }
  bool digits = false, point = false, exponent = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (valSkippable(c)) continue;
    if (c >= '0' && c <= '9') {
      n += c;
      digits = true;
    } else if ((c == '+' || c == '-') && (n.empty() || ((n.back() == 'e') && exponent))) {
      n += c;
    } else if (c == '.' && !point && !exponent) {
      n += c;
      point = true;
    } else if ((c == 'e' || c == 'E' || c == 'd' || c == 'D') && digits && !exponent) {
      n += 'e';
      exponent = true;
    } else {
      break;
    }
  }
  // An exponent letter without digits after it counts as no exponent.
  while (!n.empty() && (n.back() == 'e' || n.back() == '+' || n.back() == '-')) {
    n.pop_back();
  }
  // Text without any digit, such as "." or "-", gives 0.
  if (!digits || n.empty()) return 0;
  errno = 0;
  const double v = std::strtod(n.c_str(), nullptr);
  // Only an overflow to infinity is a fault. An underflow returns strtod's small result unchanged.
  if (errno == ERANGE && std::isinf(v)) platform::raiseFault(platform::kFaultOverflow);
  return v;
}
