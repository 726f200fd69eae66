// The register panel's window-free half: a store's array bounds and memory,
// and the listing of a Fix header.
#include <string>

#include "core/QRLLIB.h"
#include "platform/text.h"
#include "ui/QFDIARMN.h"

namespace {

// Labels are padded to 23 characters so every value starts in the same column. Continuation lines
// in pieces pass an empty label, which becomes 23 blanks.
constexpr size_t kLabelWidth = 23;

// Pads by character count rather than byte count, so a label with umlauts or ß still pads to 23
// visible characters. A label of 23 or more characters is left as is: "Referenzmaßstabszahl X:"
// has exactly 23, so its value follows with no blank.
std::string pad(std::string_view label) {
  std::string s(label);
  const size_t n = platform::charCount(s);
  if (n < kLabelWidth) s.append(kLabelWidth - n, ' ');
  return s;
}

void line(std::string& out, std::string_view label, const std::string& value) {
  out += pad(label);
  out += value;
  out += "\r\n";
}

// A text field cut into 32-character pieces, each escaped; the pieces after
// the first stand on continuation lines of 23 blanks.
template <size_t N>
void pieces(std::string& out, std::string_view label, const FixStr<N>& field) {
  // With N of 64 the loop writes two lines, characters 1–32 and 33–64. midChars counts from 1,
  // hence k * 32 + 1.
  const std::string s = field.str();
  for (size_t k = 0; k < N / 32; ++k)
    line(out, k == 0 ? label : std::string_view(), QRLEscape(platform::midChars(s, k * 32 + 1, 32)));
}

std::string dataType(const FixStr<8>& t) {
  static const struct {
    const char* code;
    const char* text;
  } kTypes[] = {
      {"VOI", "Void (0 Bit/Grauwert)"},      {"BIN", "Binary (1 Bit/Grauwert)"},
      {"NON", "Nonary (3 Bit/Grauwert)"},    {"BYT", "Byte (8 Bit/Grauwert)"},
      {"CHA", "Char (16 Bit/Grauwert)"},     {"SHO", "Short (16 Bit/Grauwert)"},
      {"REL", "Relief (16 Bit/Grauwert)"},   {"TET", "Tetrabyt (32 Bit/Grauwert)"},
      {"INT", "Integer (32 Bit/Grauwert)"},  {"FIX", "Fixpoint (32 Bit/Grauwert)"},
      {"SIN", "Single (32 Bit/Grauwert)"},   {"OCT", "Octabyte (64 Bit/Grauwert)"},
      {"LON", "Long (64 Bit/Grauwert)"},     {"CUR", "Currency (64 Bit/Grauwert)"},
      {"DOU", "Double (64 Bit/Grauwert)"},   {"COM", "Complex (64 Bit/Grauwert)"},
  };
  // The comparison is on the first three characters and is case-sensitive. "BYTE" matches "BYT",
  // but "byte" falls through to the unknown text.
  const std::string key = platform::leftChars(t.str(), 3);  // exactly: "byt" is no Byte
  for (const auto& e : kTypes)
    if (key == e.code) return e.text;
  // An unknown code is shown together with the full field text, trailing blanks included.
  return "<unbekannter Zahlentyp " + t.str() + ">";
}

// A fixed-point field (four decimals) as its shortest text.
std::string shortest(int64_t v, char sign) { return QRLFormat(fixCur(v), "0.####", sign, true); }
// Unlike shortest, this keeps all four decimals and pads the integer part with zeros to at least
// four digits.
std::string coordinate(int64_t v) { return QRLFormat(fixCur(v), "#0000.0000", '.', true); }

}  // namespace

QFDIARMNDimensions QFDIARMNRegisterDimensions(const ImageMatrix& m) {
  return QFDIARMNRegisterDimensions({m.xlo(), m.ylo(), m.blo()}, {m.xhi(), m.yhi(), m.bhi()});
}

QFDIARMNDimensions QFDIARMNRegisterDimensions(const std::array<int64_t, 3>& lb, const std::array<int64_t, 3>& ub) {
  QFDIARMNDimensions d;
  d.lb = lb;
  d.ub = ub;
  float mb = 1;
  // Bounds are inclusive, so each extent is ub - lb + 1. For 1000 × 1000 × 3, the product
  // 3,000,000 times 4 bytes over 1048576 gives about 11.44 MByte. In float, very large products
  // are not exact.
  for (size_t k = 0; k < 3; ++k) mb *= static_cast<float>(d.ub[k] - d.lb[k] + 1);
  d.mbyte = mb * 4.0f / 1048576.0f;
  return d;
}

std::string QFDIARMNDimensionsText(const QFDIARMNDimensions& d) {
  std::string s;
  for (size_t k = 0; k < 3; ++k) {
    // A blank separates the three pairs, with none before the first.
    if (k) s += " ";
    s += "(" + std::to_string(d.lb[k]) + ", " + std::to_string(d.ub[k]) + ")";
  }
  return s;
}

std::string QFDIARMNHeaderListing(const FIXHeader& h) {
  std::string out;
  const auto esc = [](const auto& f) { return QRLEscape(f.str()); };
  // Only the low part .lo of each numeric field is listed.
  const auto num = [](int64_t v) { return std::to_string(v); };
  line(out, "Bildtyp:", esc(h.ImgType));
  line(out, "Bild-Subtyp:", esc(h.ImgTyp2));
  line(out, "Spaltenzahl:", num(h.ImgXXXX.lo));
  line(out, "Zeilenzahl:", num(h.ImgYYYY.lo));
  line(out, "Bandzahl:", num(h.ImgNofB.lo));
  line(out, "Ebenenzahl:", num(h.ImgNofL.lo));
  line(out, "Datentyp:", dataType(h.ImgDTyp));
  line(out, "Standardebene:", num(h.ImgDefL.lo));
  line(out, "Geotyp:", esc(h.GeoType));
  line(out, "Geo-Subtyp:", esc(h.GeoTyp2));
  line(out, "Referenzmaßeinheit:", esc(h.GeoNUni));
  line(out, "Kartenmaßeinheit:", esc(h.GeoMUni));
  line(out, "Mitte SW-Pixels X:", coordinate(h.GeoSWPX));
  line(out, "Mitte SW-Pixels Y:", coordinate(h.GeoSWPY));
  line(out, "Mitte NO-Pixels X:", coordinate(h.GeoNEPX));
  line(out, "Mitte NO-Pixels Y:", coordinate(h.GeoNEPY));
  line(out, "Radiomodell:", esc(h.RadMode));
  line(out, "Höhenmaßeinheit:", esc(h.RadUnit));
  line(out, "Radiotyp:", esc(h.RadType));
  line(out, "Radio-Subtyp:", esc(h.RadTyp2));
  line(out, "Schwarzpunkt:", shortest(h.RadBLev, 0));
  line(out, "Weisspunkt:", shortest(h.RadWLev, 0));
  line(out, "Referenzmaßstabszahl X:", shortest(h.GeoScaX, '.'));
  line(out, "Referenzmaßstabszahl Y:", shortest(h.GeoScaY, '.'));
  const FixLong aux[] = {h.AuxPar1, h.AuxPar2, h.AuxPar3, h.AuxPar4, h.AuxPar5, h.AuxPar6};
  for (int k = 0; k < 6; ++k) line(out, "Aux Parameter " + std::to_string(k + 1) + ":", num(aux[k].lo));
  std::string gen;
  // The eight generation values run from index 7 down to 0, matching the "L ... E" label.
  for (int k = 7; k >= 0; --k) {
    gen += std::to_string(h.HdrGenE[static_cast<size_t>(k)]);
    if (k) gen += " ";
  }
  line(out, "Fixkopfgen L ... E:", gen);
  line(out, "Fixkopflänge:", num(h.HdrLeng.lo));
  // An empty line separates the numeric entries from the three text fields.
  out += "\r\n";
  pieces(out, "Bildtitel:", h.ComTitl);
  pieces(out, "Bildanmerkung:", h.ComNote);
  pieces(out, "Bildbeschreibung:", h.ComDesc);
  return out;
}
