// The position set's start state, its .pos text in both directions, and the
// commands that save it to and load it from a .pos file.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "core/HFSERVICES.h"
#include "core/HP.h"
#include "core/QPSUBDAT.h"
#include "core/QRLLIB.h"
#include "fixlib/FIXLIB.h"
#include "lettering/QPSUBHLZ.h"
#include "platform/fault.h"
#include "platform/text.h"

namespace {

constexpr const char* kHlzCRLF = "\r\n";
constexpr const char* kHlzRejected = "Konvertierungsfehler beim Einlesen von HLZ-Positionen. Abbruch.";

// A set with entry 0 alone in every list.
struct HlzSet {
  HLZPosHeaderRecord header;
  QRLList<int32_t> values;
  QRLList<std::string> texts;
  QRLList<HLZDigits> digits;
};

HLZDigits hlzEmptyDigits(int32_t last) {
  HLZDigits d;
  d.DigitX.redim(0, last);
  d.DigitY.redim(0, last);
  d.DigitRotation.redim(0, last);
  d.DigitBend.redim(0, last);
  return d;
}

// "[name~~~]": the field name padded with "~" to 24 characters between brackets.
std::string hlzKey(std::string_view name) {
  std::string k = "[";
  k += name;
  k.append(24 - name.size(), '~');
  k += ']';
  return k;
}

// A font name or a number text as one field of a .pos line, written so that
// the loader's QRLUnescape gives it back exactly: whatever a load produced
// saves to a file that loads to the same set. The field holds no blank, TAB
// or CR LF, which end fields and lines: blanks become "~", CR LF "\", and
// "~", "\" and TAB their numbered forms. Every other character stays as it
// is, so a field is never longer than the one it was loaded from (number
// texts are cut to 20 characters before they are unescaped). A ">" becomes
// "<62>" only where it would close one of the numbered forms the unescape
// replaces before it turns "<62>" into ">" ("<" and digits or commas it
// knows); a loaded text never holds the forms it replaces after that.
std::string hlzEscape(std::string_view text) {
  static constexpr std::string_view kForms[] = {"",   "0",  "9",  "10", "13", "13,10", "10,13", "32",
                                                "34", "39", "60", "62", "92", "126",   "128",   "160"};
  std::string out;
  out.reserve(text.size());
  size_t open = std::string_view::npos;  // the "<" after which no bracket came yet
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    switch (c) {
      case ' ': out += '~'; break;
      case '\t': out += "<9>"; break;
      case '~': out += "<126>"; break;
      case '\\': out += "<92>"; break;
      case '\r':
        if (i + 1 < text.size() && text[i + 1] == '\n') {
          out += '\\';
          ++i;
        } else {
          out += '\r';
        }
        break;
      case '<':
        out += '<';
        open = i;
        break;
      case '>': {
        const bool closesForm =
            open != std::string_view::npos &&
            std::find(std::begin(kForms), std::end(kForms), text.substr(open + 1, i - open - 1)) != std::end(kForms);
        out += closesForm ? "<62>" : ">";
        open = std::string_view::npos;
        break;
      }
      default: out += c;
    }
  }
  return out;
}

// The fields of one line as the collapsed line split at its blanks: a TAB
// counts as a blank, a run of blanks separates once, a blank at either end
// leaves an empty token there. Only the first `need` tokens are kept.
std::vector<std::string_view> hlzTokens(std::string_view line, size_t need) {
  std::vector<std::string_view> out;
  size_t start = 0, i = 0;
  const size_t n = line.size();
  while (out.size() < need) {
    while (i < n && line[i] != ' ' && line[i] != '\t') ++i;
    out.push_back(line.substr(start, i - start));
    if (i >= n) break;
    while (i < n && (line[i] == ' ' || line[i] == '\t')) ++i;
    start = i;
  }
  return out;
}

// Token i (1-based) of a line to which " 0" was appended `zeros` times.
std::string_view hlzToken(const std::vector<std::string_view>& tokens, size_t i, size_t zeros) {
  if (i >= 1 && i <= tokens.size()) return tokens[i - 1];
  if (i >= 1 && i <= tokens.size() + zeros) return "0";
  platform::raiseFault(platform::kFaultSubscript);
}

// A header value: a decimal number, else the fault "Typen unverträglich".
double hlzHeaderNumber(std::string_view t) {
  std::string s(platform::trimBlanks(t));
  std::replace(s.begin(), s.end(), ',', '.');
  const char* b = s.data();
  const char* e = b + s.size();
  if (b != e && *b == '+') ++b;
  // from_chars would take "inf" and "nan"; a number starts with a digit, a sign or a point.
  if (b == e || !(std::isdigit(static_cast<unsigned char>(*b)) || *b == '-' || *b == '.'))
    platform::raiseFault(platform::kFaultTypeMismatch);
  double v = 0;
  const auto [p, ec] = std::from_chars(b, e, v, std::chars_format::fixed);
  if (b == e || p != e) platform::raiseFault(platform::kFaultTypeMismatch);
  if (ec == std::errc::result_out_of_range || !std::isfinite(v)) platform::raiseFault(platform::kFaultOverflow);
  return v;
}

// Token 2 of a header line after " 0" was appended once.
double hlzHeaderValue(std::string_view line) {
  return hlzHeaderNumber(hlzToken(hlzTokens(line, 2), 2, 1));
}

double hlzClamp(double v, double lo, double hi) { return HPVarClamp(v, lo, hi); }

// Cuts the text into its CR LF pieces.
std::vector<std::string_view> hlzPieces(std::string_view text) {
  std::vector<std::string_view> pieces;
  size_t start = 0;
  for (;;) {
    const size_t p = text.find(kHlzCRLF, start);
    if (p == std::string_view::npos) {
      pieces.push_back(text.substr(start));
      return pieces;
    }
    pieces.push_back(text.substr(start, p - start));
    start = p + 2;
  }
}

void hlzReadHeader(const std::vector<std::string_view>& piece, HLZPosHeaderRecord& h) {
  {
    const auto t = hlzTokens(piece[0], 2);
    h.RAF_Font_Name = QRLUnescape(t.size() >= 2 ? t[1] : std::string_view("D70-Ivedevo"));
  }
  double v = hlzHeaderValue(piece[1]);
  if (v == 0) v = 20;
  h.RAF_Font_Size = platform::cint32(hlzClamp(v, 5, 200));
  v = hlzHeaderValue(piece[2]);
  if (v == 0) v = 105;
  h.RAF_Font_Spacing = static_cast<uint8_t>(platform::cint32(hlzClamp(v, 80, 250)));
  {
    const auto t = hlzTokens(piece[3], 33);
    for (size_t b = 1; b <= 32; ++b)
      h.RAF_Font_Value[b - 1] = static_cast<float>(hlzClamp(hlzHeaderNumber(hlzToken(t, b + 1, 34)), -256, 256));
  }
  v = hlzHeaderValue(piece[4]);
  if (v == 0) v = 10000000;
  h.Equidistance = hlzClamp(v, 1, 1000000000000.0) / 1000000;
  h.Image_XXXX = hlzClamp(hlzHeaderValue(piece[5]), 1, 2147483647);
  h.Image_YYYY = hlzClamp(hlzHeaderValue(piece[6]), 1, 2147483647);
  {
    const auto t = hlzTokens(piece[7], piece[7].size() + 1);
    h.Image_Header.clear();
    for (size_t i = 1; i < t.size(); ++i)
      if (!t[i].empty()) {
        h.Image_Header += t[i];
        h.Image_Header += ' ';
      }
    if (platform::leftChars(t[0], 12) != "[Image_Heade") {
      FIXHeader fresh;
      int32_t X = platform::cint32(h.Image_XXXX), Y = platform::cint32(h.Image_YYYY);
      uint8_t NoB = 1;
      FIXHdrInit(fresh, X, Y, NoB, 1, "BYTE");
      FIXHdrToText(fresh, h.Image_Header);
    }
  }
  h.Reserved = hlzClamp(hlzHeaderValue(piece[8]), 0, 2147483647);
}

// Number line k: intensity, text and the four fields of each character.
void hlzReadNumber(std::string_view line, int32_t& value, std::string& text, HLZDigits& digits) {
  constexpr size_t kZeros = 83;
  // Unescaping can double a character ("\" becomes CR LF): 40 characters at most.
  const auto t = hlzTokens(line, 2 + 4 * 40);
  const std::string_view first = hlzToken(t, 1, kZeros);
  value = platform::charCount(first) <= 4 ? 1000000 : platform::cint32(QRLStrToDbl(first));
  value = std::clamp(value, 0, 99999999);
  text = QRLUnescape(platform::leftChars(hlzToken(t, 2, kZeros), 20));
  const auto L = static_cast<int32_t>(platform::charCount(text));
  digits = hlzEmptyDigits(L);
  for (int32_t d = 1; d <= L; ++d) {
    const auto i = static_cast<size_t>(4 * d);
    digits.DigitX(d) = platform::cint32(QRLStrToDbl(hlzToken(t, i - 1, kZeros)));
    digits.DigitY(d) = platform::cint32(QRLStrToDbl(hlzToken(t, i, kZeros)));
    digits.DigitRotation(d) = QRLStrToDbl(hlzToken(t, i + 1, kZeros)) / 100;
    digits.DigitBend(d) = QRLStrToDbl(hlzToken(t, i + 2, kZeros)) / 100;
  }
}

}  // namespace

void HLZInitPosSet() {
  HLZPosHeader = HLZPosHeaderRecord{};
  HLZPosHeader.RAF_Font_Name = "D70-Ivedevo";
  HLZPosHeader.RAF_Font_Size = 20;
  HLZPosHeader.RAF_Font_Spacing = 105;
  HLZPosHeader.RAF_Font_Value.fill(255.0f);
  HLZValues.redim(0, 0);
  HLZTexts.redim(0, 0);
  HLZDigitSet.redim(0, 0, hlzEmptyDigits(1));
}

void SUBHlzPosToText(std::string& text) {
  const HLZPosHeaderRecord& h = HLZPosHeader;
  text.clear();
  auto line = [&](std::string_view name, const std::string& value) {
    text += hlzKey(name);
    text += '\t';
    text += value;
    text += kHlzCRLF;
  };
  line("RAF_Font_Name", hlzEscape(h.RAF_Font_Name));
  line("RAF_Font_Size", QRLFormat(h.RAF_Font_Size, "0000"));
  line("RAF_Font_Spacing", QRLFormat(h.RAF_Font_Spacing, "0000"));
  text += hlzKey("RAF_Font_Value");
  for (float g : h.RAF_Font_Value) {
    text += '\t';
    text += QRLFormat(g, "000");
  }
  text += kHlzCRLF;
  line("1000000_x_Equidistance", QRLFormat(h.Equidistance * 1000000, "000000000000"));
  line("Image_XXXX", QRLFormat(h.Image_XXXX, "000000"));
  line("Image_YYYY", QRLFormat(h.Image_YYYY, "000000"));
  line("Image_Header", h.Image_Header);
  line("Reserved", QRLFormat(h.Reserved, "000000"));
  for (int32_t k = 1; k <= HLZDigitSet.ubound(); ++k) {
    int32_t& value = HLZValues(k);
    value = std::clamp(value, 0, 99999999);
    const std::string& t = HLZTexts(k);
    const HLZDigits& d = HLZDigitSet(k);
    text += QRLFormat(value, "00000000");
    text += '\t';
    text += hlzEscape(t);
    text += '\t';
    const auto L = static_cast<int32_t>(platform::charCount(t));
    for (int32_t c = 1; c <= L; ++c) {
      for (const std::string& f : {QRLFormat(d.DigitX(c), "0"), QRLFormat(d.DigitY(c), "0"),
                                   QRLFormat(d.DigitRotation(c) * 100, "0"), QRLFormat(d.DigitBend(c) * 100, "0")}) {
        text += f;
        text += '\t';
      }
    }
    text += kHlzCRLF;
  }
  HFSStatus("Höhenlinienzahlen-Positionen in Text konvertieren: Fertig.");
}

bool SUBHlzPosFromText(const std::string& text) {
  if (text.size() < 100 || platform::charCount(text) < 100) {
    HFSStatus(kHlzRejected);
    return false;
  }
  const std::vector<std::string_view> piece = hlzPieces(text);
  if (piece.size() < 5) {
    HFSStatus(kHlzRejected);
    return false;
  }
  // A text of five to eight lines has no whole header: the fault of the
  // missing line, with the set unchanged.
  if (piece.size() < 9) platform::raiseFault(platform::kFaultSubscript);
  // Everything is read into a new set first, so that a fault on the way
  // leaves the old set whole.
  HlzSet s;
  hlzReadHeader(piece, s.header);
  // After a final CR LF the last piece is empty and holds no number; a last
  // number line without its CR LF is still read.
  const bool closed = piece.back().empty();
  const int64_t n = std::max<int64_t>(0, static_cast<int64_t>(piece.size()) - (closed ? 10 : 9));
  if (n > 2147483646) platform::raiseFault(platform::kFaultOverflow);
  const auto N = static_cast<int32_t>(n);
  s.values.redim(0, N);
  s.texts.redim(0, N);
  s.digits.redim(0, 0, hlzEmptyDigits(1));
  s.digits.v.reserve(static_cast<size_t>(N) + 1);
  for (int32_t k = 1; k <= N; ++k) {
    HLZDigits d;
    hlzReadNumber(piece[static_cast<size_t>(8 + k)], s.values(k), s.texts(k), d);
    s.digits.v.push_back(std::move(d));
  }
  HLZPosHeader = std::move(s.header);
  HLZValues = std::move(s.values);
  HLZTexts = std::move(s.texts);
  HLZDigitSet = std::move(s.digits);
  HFSStatus("Höhenlinienzahlen-Positionen aus Text konvertieren: Fertig.");
  return true;
}

void SUBHlzPosSave() {
  const std::string path = SUBDatSaveDialog("Höhenlinienzahlen-Positionen speichern", "Positionierungsdateien|*.pos");
  if (FIXErrCode == 91) {
    HFSStatus("Höhenlinienzahlen-Positionen speichern abgebrochen");
    return;
  }
  std::string text;
  SUBHlzPosToText(text);
  const std::string bytes = platform::toCp1252(text);
  // Written beside the target and renamed over it only when whole.
  fixio::ReplaceFile file(path);
  fixio::writeAt(file.fd(), bytes.data(), bytes.size(), 0);
  file.commit();
  HFSStatus("Höhenlinienzahlen-Positionen speichern: Fertig.");
}

void SUBHlzPosLoad() {
  const std::string path = SUBDatOpenDialog("Höhenlinienzahlen-Positionen laden", "Positionierungsdatei|*.pos");
  if (FIXErrCode == 91) {
    HFSStatus("Höhenlinienzahlen-Positionen laden abgebrochen");
    return;
  }
  if (SUBHlzPosFromText(platform::fromCp1252(fixio::readWholeFile(path))))
    HFSStatus("Höhenlinienzahlen-Positionen laden: Fertig.");
}
