// The script machine's listings and number texts.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/HFSERVICES.h"
#include "core/QRLLIB.h"
#include "fixlib/FIXLIB.h"
#include "platform/locale.h"
#include "platform/text.h"
#include "script/RTA.h"
#include "script/RTAListings.h"

namespace {

constexpr const char* kCrLf = "\r\n";

// The text followed by blanks, cut to its first n characters.
std::string left(const std::string& s, size_t n) {
  // Counts characters with charCount, not bytes, so multibyte text pads to the same column: "ab"
  // with n 4 gives "ab" and two blanks.
  const size_t have = platform::charCount(s);
  if (have >= n) return platform::leftChars(s, n);
  return s + std::string(n - have, ' ');
}

// Blanks in front of the text, cut to its last n characters.
std::string right(const std::string& s, size_t n) {
  // Counts characters the same way; a text longer than n keeps its right end.
  const size_t have = platform::charCount(s);
  if (have >= n) return platform::rightChars(s, n);
  return std::string(n - have, ' ') + s;
}

// A number through a pattern: shortest-text rounding, "." as decimal point.
std::string pat(double v, std::string_view pattern) { return QRLFormat(v, pattern, '.', true); }

// The four-digit line number of the listings: 7 gives "0007".
std::string digits0000(double v) { return pat(v, "0000"); }

std::string general(double v) {
  std::string s = platform::formatNumber(v, 15);
  std::replace(s.begin(), s.end(), ',', '.');
  return s;
}

std::string errorText(uint8_t code) {
  std::string t;
  FIXDescErrorText(code, t);
  return t;
}

std::string name(int32_t address) { return RTASymbolName(address); }

}  // namespace

// Works on decoded code points. a-z, 0-9, $, _, ( and ) are kept, A-Z are lowered, and every other
// code point, multibyte ones included, becomes a single '_'. "My File.txt" gives "my_file_txt", so
// no '.' or '/' survives.
std::string RTAFileNameClean(const std::string& s) {
  std::string out;
  size_t i = 0;
  while (i < s.size()) {
    const char32_t c = platform::decodeUtf8(s, i);
    if ((c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9') || c == U'$' || c == U'_' || c == U'(' || c == U')')
      out += static_cast<char>(c);
    else if (c >= U'A' && c <= U'Z')
      out += static_cast<char>(c - U'A' + U'a');
    else
      out += '_';
  }
  return out;
}

// The cleaned type is used only when it starts with a letter, otherwise the cleaned default: type
// "DAT" gives ".dat", type "2x" gives "." plus the default type.
std::string RTAFileName(const std::string& name, const std::string& type, const std::string& defaultType) {
  const std::string t = RTAFileNameClean(type);
  const bool letter = !t.empty() && t[0] >= 'a' && t[0] <= 'z';
  return RTAFileNameClean(name) + "." + (letter ? t : RTAFileNameClean(defaultType));
}

// b counts integer digits and c counts decimals. NaN counts as 0; each is clamped to 0..10000,
// rounded half-even and kept within 80. RTANumberFormat 0..19 picks the style. Its last digit
// selects a comma (odd digits), plus signs (2, 3, 6, 7), no sign (8, 9) and leading zeros (4 and
// above); 10..19 add the star fill.
std::string RTAFormatNumber(double a, double b, double c) {
  auto count = [](double x) {
    if (std::isnan(x)) x = 0;
    x = std::clamp(x, 0.0, 10000.0);
    return static_cast<int>(std::clamp(platform::roundHalfEven(x), 0.0, 80.0));
  };
  int B = count(b);
  const int C = count(c);
  int format = RTANumberFormat;
  if (format < 0 || format > 19) format = 0;
  const int base = format % 10;
  const bool comma = base % 2 == 1;
  const bool plusSigns = base == 2 || base == 3 || base == 6 || base == 7;
  const bool noSign = base == 8 || base == 9;
  const bool leadingZeros = base >= 4;
  const bool stars = format >= 10;
  // NaN and zero take sign 0, which gets its own prefix when plus signs are chosen.
  const int s = std::isnan(a) || a == 0 ? 0 : (a < 0 ? -1 : 1);
  size_t width = 0;
  std::string pattern;
  auto intPart = [&] {
    // Without signs, a non-negative number uses the sign's column as one more digit; width was
    // computed beforehand from the old B.
    if (noSign && s >= 0) ++B;
    pattern = leadingZeros ? std::string(static_cast<size_t>(B), '0') : std::string(static_cast<size_t>(B - 1), '#') + "0";
  };
  // b 3, c 2, format 0, a -1.5: pattern "##0.00" and width 7. r "1.50" becomes "-1.50" and is
  // right-aligned to 7 characters, giving two blanks in front.
  if (C > 0 && B > 0) {
    width = static_cast<size_t>(B + C + 2);
    intPart();
    pattern += "." + std::string(static_cast<size_t>(C), '0');
  } else if (C > 0) {
    pattern = "#0." + std::string(static_cast<size_t>(C), '0');
  } else if (B > 0) {
    width = static_cast<size_t>(B + 1);
    intPart();
  } else {
    pattern = "#0";
  }
  std::string r = pat(std::fabs(a), pattern);
  // Stars replace the text only when the integer part overflowed the pattern's length and a digit
  // count was given.
  if (stars && B > 0 && r.size() > pattern.size()) r.assign(pattern.size(), '*');
  if (comma) std::replace(r.begin(), r.end(), '.', ',');
  if (s > 0) r = (plusSigns ? "+" : noSign ? "" : " ") + r;
  else if (s == 0) r = (plusSigns ? "\xC2\xB1" : noSign ? "" : " ") + r;
  else r = "-" + r;
  // Never cuts: the width is at least the text's own length.
  return right(r, std::max(width, platform::charCount(r)));
}

// Fits a value into 7 columns. Whole values between -999999 and 9999999 show as integers.
// Fractions with a magnitude above 0.001 inside -9999..99999 show with one decimal. Everything
// else uses the exponent form with the exponent's '+' removed, or seven stars when that form is
// longer: 1.5E+20 shows as "1.5E20".
std::string RTAFormatValue(double v) {
  std::string t;
  const bool whole = v == std::trunc(v);
  if (whole && v > -999999 && v < 9999999) {
    t = right(pat(v, "######0"), 7);
  } else if (!whole && std::fabs(v) > 0.001 && v > -9999 && v < 99999) {
    // Smaller fractions go to the exponent form, which alone can show them.
    t = right(pat(v, "####0.0"), 7);
  } else {
    t = pat(v, "#.0E+00");
    const size_t e = t.find("E+");
    if (e != std::string::npos) t.erase(e + 1, 1);
    t = platform::charCount(t) > 7 ? "*******" : right(t, 7);
  }
  std::replace(t.begin(), t.end(), ',', '.');
  return t;
}

// One line for each code line that has an instruction: index, operand names, execution and error
// counts, and the last error code with its text when that code is nonzero.
std::string RTAExecProtocol() {
  const std::string rule(96, '-');
  std::string out = std::string(kCrLf) + "EXECUTION PROTOCOL" + kCrLf + "==================" + kCrLf + kCrLf +
                    "LINE INSTR  SYMBOL1  SYMBOL2  SYMBOL3   EXECUTIONS      ERRORS LAST ERROR CODE" + kCrLf + rule +
                    kCrLf;
  for (size_t i = 0; i < RTACode.size(); ++i) {
    const RTACodeLine& c = RTACode[i];
    if (c.Instr.empty()) continue;
    out += digits0000(static_cast<double>(i)) + " " + left(c.Instr, 7) + left(name(c.Adr1), 8) + " " +
           left(name(c.Adr2), 8) + " " + left(name(c.Adr3), 8) + right(pat(c.Executions, "###########0"), 12) +
           right(pat(c.Errors, "###########0"), 12) + right(pat(c.LastError, "###0"), 4) + " ";
    if (c.LastError != 0) {
      const std::string t = errorText(c.LastError);
      if (!t.empty()) out += "(" + t + ")";
    }
    out += kCrLf;
  }
  return out + rule + kCrLf;
}

std::string RTACodeTable() {
  const std::string rule(84, '-');
  std::string out = std::string(kCrLf) + "CODE TABLE" + kCrLf + "==========" + kCrLf + kCrLf +
                    "LINE INSTR  SYMBOL1  SYMBOL2  SYMBOL3  ADDR1  ADDR2  ADDR3   VALUE1  VALUE2  VALUE3" + kCrLf +
                    rule + kCrLf;
  // An address outside the symbol table lists the value 0 instead of indexing past the table.
  auto value = [](int32_t a) {
    return a >= 0 && static_cast<size_t>(a) < RTASymbols.size() ? RTASymbols[static_cast<size_t>(a)].Value : 0.0;
  };
  for (size_t i = 0; i < RTACode.size(); ++i) {
    const RTACodeLine& c = RTACode[i];
    if (c.Instr.empty()) continue;
    out += digits0000(static_cast<double>(i)) + " " + left(c.Instr, 7);
    for (int32_t a : {c.Adr1, c.Adr2, c.Adr3}) out += left(name(a), 8) + " ";
    for (int32_t a : {c.Adr1, c.Adr2, c.Adr3}) out += pat(a, "000000") + " ";
    for (int32_t a : {c.Adr1, c.Adr2, c.Adr3}) out += RTAFormatValue(value(a)) + " ";
    out += kCrLf;
  }
  return out + rule + kCrLf;
}

// The short form leaves out the array elements, type E. Addresses are printed in six digits, and
// only a type's first letter is shown, or a blank for an untyped symbol.
std::string RTASymbolTable(bool full) {
  const std::string rule(74, '-');
  std::string out = std::string(kCrLf) + (full ? "FULL SYMBOL TABLE" : "SYMBOL TABLE") + kCrLf +
                    (full ? "=================" : "============") + kCrLf + kCrLf +
                    "ADDR   T NAME                     VALUE" + kCrLf + rule + kCrLf;
  platform::StatusSink& status = HFS().Text2();
  const size_t count = RTASymbols.size();
  const std::string last = std::to_string(count == 0 ? 0 : count - 1);
  // Each block of 1000 symbols is formed on its own and then appended, so the
  // listing is not copied once per symbol.
  for (size_t block = 0; block * 1000 < count; ++block) {
    std::string lines;
    for (size_t a = block * 1000; a < std::min(count, (block + 1) * 1000); ++a) {
      // True only for a block's first address, so the status line changes twice per block, even
      // when that symbol is skipped.
      if (a % 1000 == 0) {
        status.setText("Symbol " + std::to_string(a) + "/" + last + " protokollieren");
        status.refresh();
      }
      const RTASymbol& s = RTASymbols[a];
      if (!full && s.Type == "E") continue;
      lines += pat(static_cast<double>(a), "000000") + " " + (s.Type.empty() ? std::string(" ") : s.Type.substr(0, 1)) +
               " " + left(name(static_cast<int32_t>(a)), 24) + " " + left(general(s.Value), 22) + " " + kCrLf;
    }
    status.setText("Symbol " + std::to_string(block * 1000) + "/" + last + " tabellieren");
    status.refresh();
    out += lines;
  }
  return out + rule + kCrLf + "TYPE T: P = PRE DEFINED SYMBOL, A = ARRAY POINTER, E = ARRAY ELEMENT" + kCrLf + rule +
         kCrLf;
}

namespace {

// The value form of the single-step text; `fixed` allows the fixed forms.
std::string stepValue(double v, bool fixed = true) {
  std::string t;
  if (fixed && v == 0) t = pat(v, "###0.0000############");
  else if (fixed && std::fabs(v) > 0.001 && std::fabs(v) < 10000) t = pat(v, "###0.0###############");
  else t = pat(v, "#.0000##########E+00");
  std::replace(t.begin(), t.end(), ',', '.');
  return t;
}

std::string truth(int16_t flag) { return flag != 0 ? "Wahr" : "Falsch"; }

}  // namespace

// Builds the single-step text for the line at ip and also stores it in RTAProtocol. An ip outside
// the code table shows an empty default line. For get and put the shown address is the sum of the
// floors of two operand values: get with B 10.7 and C 2.2 shows address 12.
std::string RTARegisterText(int32_t ip, int32_t nextIp, int64_t count) {
  RTACodeLine c;
  if (ip >= 0 && static_cast<size_t>(ip) < RTACode.size()) c = RTACode[static_cast<size_t>(ip)];
  auto value = [](double address) -> const double* {
    // The negated comparison also rejects NaN, so a NaN address reads as outside the table.
    if (!(address >= 0) || address >= static_cast<double>(RTASymbols.size())) return nullptr;
    return &RTASymbols[static_cast<size_t>(address)].Value;
  };
  const std::string pad(8, ' ');
  std::string out = "IC             :" + std::to_string(count) + kCrLf;
  out += "IP             :" + digits0000(ip) + kCrLf + kCrLf;
  out += "Instruction    :" + left(c.Instr, 7) + " " + left(name(c.Adr1), 21) + " " + left(name(c.Adr2), 21) + " " +
         left(name(c.Adr3), 21) + kCrLf;
  out += "Op Address     :" + pad + pat(c.Adr1, "000000") + std::string(15, ' ') + " " + pat(c.Adr2, "000000") +
         std::string(15, ' ') + " " + pat(c.Adr3, "000000") + std::string(15, ' ') + kCrLf;
  out += "Op Value Pre   :" + pad + left(stepValue(RTAOperandA), 21) + " " + left(stepValue(RTAOperandB), 21) + " " +
         left(stepValue(RTAOperandC), 21) + kCrLf;
  const double* post = value(c.Adr1);
  out += "Op Value Post  :" + pad + left(stepValue(post ? *post : 0.0), 21) + kCrLf;
  const std::string lower = platform::toLower(c.Instr);
  if (lower == "get" || lower == "put") {
    const std::string word = lower == "get" ? "Get" : "Put";
    const double target = lower == "get" ? std::floor(RTAOperandB) + std::floor(RTAOperandC)
                                         : std::floor(RTAOperandA) + std::floor(RTAOperandB);
    out += word + " Address    :" + pad + left(pat(target, "0"), 21) + kCrLf;
    const double* v = value(target);
    // The value appears in the exponent form only while an error code is set, and as "***" when
    // the address lies outside the table.
    out += word + " Value Post :" + pad + left(v ? stepValue(*v, FIXErrCode == 0) : "***", 21) + kCrLf;
  } else {
    out += std::string("No get/put ...") + kCrLf + "No get/put ..." + kCrLf;
  }
  out += kCrLf;
  out += "Error Code     : " + std::to_string(FIXErrCode) + " (" + errorText(FIXErrCode) + ")" + kCrLf;
  out += "Exit Signal    : " + truth(RTAExitSignal) + kCrLf;
  out += "Halt Signal    : " + truth(RTAHaltSignal) + kCrLf;
  out += "Next IP        : " + digits0000(nextIp) + kCrLf;
  RTAProtocol = out;
  return out;
}
