// The locale's decimal separator and the program's general number text.
#include "platform/locale.h"

#include <langinfo.h>
#include <locale.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>

namespace platform {
namespace {

char g_separator = 0;  // 0: not yet known

char environmentSeparator() {
  locale_t loc = ::newlocale(LC_NUMERIC_MASK, "", locale_t(0));
  if (loc == locale_t(0)) return '.';
  const char* radix = ::nl_langinfo_l(RADIXCHAR, loc);
  const char c = (radix && radix[0] == ',') ? ',' : '.';
  ::freelocale(loc);
  return c;
}

// printf follows LC_NUMERIC; its only non-digit besides sign and exponent is
// the radix, so a comma there is the radix.
void pointOnly(char* s) {
  for (; *s; ++s)
    if (*s == ',') *s = '.';
}

}  // namespace

char decimalSeparator() {
  if (!g_separator) g_separator = environmentSeparator();
  return g_separator;
}

void setDecimalSeparator(char c) { g_separator = c == ',' ? ',' : '.'; }

std::string withLocaleSeparator(std::string_view pointText) {
  std::string s(pointText);
  const char sep = decimalSeparator();
  if (sep != '.')
    for (char& c : s)
      if (c == '.') c = sep;
  return s;
}

std::string formatNumber(double v, int significant) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-Inf" : "Inf";
  if (v == 0) return "0";
  if (significant < 1) significant = 1;
  if (significant > 17) significant = 17;
  // Round to the significant digits first, then choose the form from the
  // rounded exponent (9.9999999999999999E14 becomes 1E+15).
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*e", significant - 1, v);
  pointOnly(buf);
  const char* e = std::strchr(buf, 'e');
  const int exp10 = e ? std::atoi(e + 1) : 0;
  std::string out;
  if (exp10 < -5 || exp10 >= 15) {
    std::string mant(static_cast<const char*>(buf), e);
    if (mant.find('.') != std::string::npos) {
      while (mant.back() == '0') mant.pop_back();
      if (mant.back() == '.') mant.pop_back();
    }
    char ex[16];
    std::snprintf(ex, sizeof ex, "E%c%02d", exp10 < 0 ? '-' : '+', std::abs(exp10));
    out = mant + ex;
  } else {
    const int decimals = std::max(0, significant - 1 - exp10);
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    pointOnly(buf);
    out = buf;
    if (out.find('.') != std::string::npos) {
      while (out.back() == '0') out.pop_back();
      if (out.back() == '.') out.pop_back();
    }
  }
  return withLocaleSeparator(out);
}

}  // namespace platform
