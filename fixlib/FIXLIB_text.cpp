// The header as one text line: the control fields of a FIXHeader as blank-
// separated tokens ("FIXHEADER . 800 600 3 1 FIXPOINT ... . ."), and back.
// The reading side uses the program's tolerant number reader, so this unit
// sits above core (target quorel_fixlib_text).
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "matlib/HP_values.h"
#include "matlib/QRLLIB_numbers.h"
#include "fixlib/FIXLIB.h"
#include "platform/fault.h"
#include "platform/text.h"

namespace {

// Four-decimal fixed point from the stored value times 10000, exactly.
std::string fixedText(int64_t v) {
  const bool negative = v < 0;
  const uint64_t a = negative ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  std::string frac = std::to_string(a % 10000);
  frac.insert(0, 4 - frac.size(), '0');
  return (negative ? "-" : "") + std::to_string(a / 10000) + "." + frac;
}

// A character field as one token: trimmed, inner blanks "~", NUL ".", empty ".".
template <size_t N>
std::string fieldToken(const FixStr<N>& f) {
  std::string t = f.trimmed();
  for (char& c : t) {
    if (c == ' ') c = '~';
    else if (c == '\0') c = '.';
  }
  return t.empty() ? "." : t;
}

// Number token, clamped, as fixed point (value times 10000, halves to even).
int64_t fixedFromToken(const std::string& tok, double lo, double hi) {
  double v = QRLStrToDbl(tok);
  HPVarClamp(v, lo, hi);
  const auto r = platform::toInt64(v * 10000.0);
  if (!r) platform::raiseFault(platform::kFaultOverflow);
  return *r;
}

double wholeFromToken(const std::string& tok, double lo, double hi) {
  double v = QRLStrToDbl(tok);
  HPVarClamp(v, lo, hi);
  return platform::roundHalfEven(v);
}

}  // namespace

void FIXHdrToText(FIXHeader& Hdr, std::string& Line) {
  FIXErrCode = 0;
  try {
    double bits = 0;
    int32_t x = 0, y = 0, nob = 0;
    FIXHdrCheck(Hdr, bits, x, y, nob);  // its code stays the result; the line is written anyway

    std::string s = "FIXHEADER . ";
    auto add = [&s](const std::string& tok) {
      s += tok;
      s += ' ';
    };
    add(std::to_string(Hdr.ImgXXXX.lo));
    add(std::to_string(Hdr.ImgYYYY.lo));
    add(std::to_string(Hdr.ImgNofB.lo));
    add(std::to_string(Hdr.ImgNofL.lo));
    add(fieldToken(Hdr.ImgDTyp));
    add(std::to_string(Hdr.ImgDefL.lo));
    add(fieldToken(Hdr.GeoType));
    add(fieldToken(Hdr.GeoTyp2));
    add(fieldToken(Hdr.GeoNUni));
    add(fieldToken(Hdr.GeoMUni));
    add(fixedText(Hdr.GeoSWPX));
    add(fixedText(Hdr.GeoSWPY));
    add(fixedText(Hdr.GeoNEPX));
    add(fixedText(Hdr.GeoNEPY));
    add(fieldToken(Hdr.RadMode));
    add(fieldToken(Hdr.RadUnit));
    add(fieldToken(Hdr.RadType));
    add(fieldToken(Hdr.RadTyp2));
    add(fixedText(Hdr.RadBLev));
    add(fixedText(Hdr.RadWLev));
    add(fixedText(Hdr.GeoScaX));
    add(fixedText(Hdr.GeoScaY));
    const FixLong* aux[6] = {&Hdr.AuxPar1, &Hdr.AuxPar2, &Hdr.AuxPar3, &Hdr.AuxPar4, &Hdr.AuxPar5, &Hdr.AuxPar6};
    bool allZero = true;
    for (const FixLong* a : aux) allZero = allZero && a->lo == 0;
    for (const FixLong* a : aux) add(allZero ? std::string("0") : fixedText(int64_t{a->lo} * 10000));
    s += ". .";
    Line = std::move(s);
  } catch (...) {
    FIXTrapFault(59);
  }
}

void FIXHdrFromText(FIXHeader& Hdr, std::string_view Line) {
  FIXErrCode = 0;
  try {
    std::string text = platform::trimBlanks(Line);
    std::string norm;
    norm.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
        norm.push_back(' ');
        ++i;
      } else if (c == '\t' || c == '\r' || c == '\n') {
        norm.push_back(' ');
      } else {
        norm.push_back(c);
      }
    }
    QRLCollapseBlanks(norm);
    // A TAB or line break at either end is a blank only now; trimmed again so
    // that it cannot shift the positions of all tokens.
    norm = platform::trimBlanks(norm);

    int32_t x = 2, y = 2;
    uint8_t nob = 1;
    FIXHdrInit(Hdr, x, y, nob, 1, "BYTE");

    // Token k is position k: ". " in front makes "FIXHEADER" position 1.
    std::vector<std::string> tok;
    {
      const std::string full = ". " + norm;
      size_t start = 0;
      for (;;) {
        const size_t p = full.find(' ', start);
        tok.push_back(full.substr(start, p == std::string::npos ? std::string::npos : p - start));
        if (p == std::string::npos) break;
        start = p + 1;
      }
    }

    constexpr double kCorner = 922337203685000.0;
    auto textField = [](const std::string& t) { return platform::toUpper(platform::leftChars(t, 8)); };
    auto auxField = [&](FixLong& f, const std::string& t) {
      f.lo = platform::cint32(wholeFromToken(t, -kCorner, kCorner));
      f.hi = 0;
    };
    for (size_t k = 1; k < tok.size(); ++k) {
      const std::string& t = tok[k];
      switch (k) {
        case 3: Hdr.ImgXXXX.lo = static_cast<int32_t>(wholeFromToken(t, 1, 262144)); break;
        case 4: Hdr.ImgYYYY.lo = static_cast<int32_t>(wholeFromToken(t, 1, 262144)); break;
        case 5: Hdr.ImgNofB.lo = static_cast<int32_t>(wholeFromToken(t, 1, 255)); break;
        case 7: Hdr.ImgDTyp = textField(t); break;
        case 9: Hdr.GeoType = textField(t); break;
        case 10: Hdr.GeoTyp2 = textField(t); break;
        case 11: Hdr.GeoNUni = textField(t); break;
        case 12: Hdr.GeoMUni = textField(t); break;
        case 13: Hdr.GeoSWPX = fixedFromToken(t, -kCorner, kCorner); break;
        case 14: Hdr.GeoSWPY = fixedFromToken(t, -kCorner, kCorner); break;
        case 15: Hdr.GeoNEPX = fixedFromToken(t, -kCorner, kCorner); break;
        case 16: Hdr.GeoNEPY = fixedFromToken(t, -kCorner, kCorner); break;
        case 17: Hdr.RadMode = textField(t); break;
        case 19: Hdr.RadType = textField(t); break;
        case 20: Hdr.RadTyp2 = textField(t); break;
        case 21: Hdr.RadBLev = fixedFromToken(t, FIXMIN, FIXMAX); break;
        case 22: Hdr.RadWLev = fixedFromToken(t, FIXMIN, FIXMAX); break;
        // The upper limit lies beyond the fixed-point range: larger values fault.
        case 23: Hdr.GeoScaX = fixedFromToken(t, 0, 9.22337203685E18); break;
        case 24: Hdr.GeoScaY = fixedFromToken(t, 0, 9.22337203685E18); break;
        case 25: auxField(Hdr.AuxPar1, t); break;
        case 26: auxField(Hdr.AuxPar2, t); break;
        case 27: auxField(Hdr.AuxPar3, t); break;
        case 28: auxField(Hdr.AuxPar4, t); break;
        case 29: auxField(Hdr.AuxPar5, t); break;
        case 30: auxField(Hdr.AuxPar6, t); break;
        default: break;  // 1, 2 unchecked; 6, 8, 18 and 31 on keep the defaults
      }
    }
    double bits = 0;
    int32_t cx = 0, cy = 0, cnob = 0;
    FIXHdrCheck(Hdr, bits, cx, cy, cnob);
  } catch (...) {
    FIXTrapFault(59);
  }
}
