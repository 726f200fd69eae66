#include "exchange/terrain/QPEXCAGR.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/HFSERVICES.h"
#include "core/HP.h"
#include "core/QDGLOBAL.h"
#include "core/QPDIPBAS_stores.h"
#include "core/QPSUBDAT.h"
#include "core/QRLLIB.h"
#include "fixlib/FIXLIB.h"
#include "platform/fault.h"
#include "platform/text.h"

namespace {

constexpr const char* kImportTitle = "Arc Ascii Grid-Import";
constexpr const char* kExportTitle = "Arc Ascii Grid-Export";
constexpr double kValueLimit = 1e38;
constexpr float kLevelLimit = 1e12f;  // 999999995904 in single precision
constexpr size_t kReadChunk = 1 << 20;
// Grids up to this many cells are built whatever the file holds.
constexpr int64_t kFreeCells = int64_t{1} << 22;

void status(const std::string& text) { HFSStatus(text); }

// ---- reading numbers --------------------------------------------------------

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The longest leading decimal number of p[0..n): sign, digits with one "." or
// ",", an exponent introduced by E or D (any case). `used` is its length, 0
// when the text does not begin with a number (the value is then 0). Values
// beyond double range come out infinite, values below it as zero.
double scanNumber(const char* p, size_t n, size_t& used) {
  size_t i = 0;
  bool negative = false;
  if (i < n && (p[i] == '+' || p[i] == '-')) negative = p[i++] == '-';
  const size_t mantStart = i;
  size_t intDigits = 0, fracDigits = 0, leadZeros = 0;
  bool seenNonZero = false, comma = false;
  for (; i < n && isDigit(p[i]); ++i, ++intDigits) {
    if (p[i] != '0') seenNonZero = true;
    else if (!seenNonZero) ++leadZeros;
  }
  size_t fracLeadZeros = 0;
  if (i < n && (p[i] == '.' || p[i] == ',')) {
    comma = p[i] == ',';
    size_t j = i + 1;
    for (; j < n && isDigit(p[j]); ++j, ++fracDigits) {
      if (p[j] != '0') seenNonZero = true;
      else if (!seenNonZero) ++fracLeadZeros;
    }
    if (intDigits + fracDigits > 0) i = j;
  }
  if (intDigits + fracDigits == 0) {
    used = 0;
    return 0.0;
  }
  const size_t mantEnd = i;
  bool dExponent = false;
  size_t expEnd = mantEnd;
  long long expValue = 0;
  if (i < n && (p[i] == 'E' || p[i] == 'e' || p[i] == 'D' || p[i] == 'd')) {
    size_t j = i + 1;
    bool expNegative = false;
    if (j < n && (p[j] == '+' || p[j] == '-')) expNegative = p[j++] == '-';
    if (j < n && isDigit(p[j])) {
      dExponent = p[i] == 'D' || p[i] == 'd';
      for (; j < n && isDigit(p[j]); ++j)
        if (expValue < 100000) expValue = expValue * 10 + (p[j] - '0');
      if (expNegative) expValue = -expValue;
      expEnd = j;
    }
  }
  used = expEnd;

  double v = 0.0;
  const char* first = p + mantStart;
  const char* last = p + expEnd;
  std::from_chars_result res{};
  if (!comma && !dExponent) {
    res = std::from_chars(first, last, v);
  } else {
    std::string copy(first, last);
    for (char& c : copy) {
      if (c == ',') c = '.';
      else if (c == 'D' || c == 'd') c = 'e';
    }
    res = std::from_chars(copy.data(), copy.data() + copy.size(), v);
  }
  if (res.ec == std::errc::result_out_of_range) {
    // Decimal magnitude of the number decides between overflow and underflow.
    long long magnitude = expValue;
    if (intDigits > leadZeros) magnitude += static_cast<long long>(intDigits - leadZeros);
    else magnitude -= static_cast<long long>(fracLeadZeros);
    v = magnitude > 0 ? HUGE_VAL : 0.0;
  } else if (res.ec != std::errc()) {
    v = 0.0;
  }
  return negative ? -v : v;
}

// A data value: the leading number of the piece, limited to +-1E38.
double dataValue(const char* p, size_t n) {
  size_t used = 0;
  double v = scanNumber(p, n, used);
  if (v > kValueLimit) v = kValueLimit;
  if (v < -kValueLimit) v = -kValueLimit;
  return v;
}

// A column or row count: the whole word must be a number ("abc" is the
// run-time type mismatch), rounded to the nearest whole number that fits 32
// bits (else the overflow), then limited to 2 ... 262144.
int32_t countValue(const std::string& word) {
  size_t used = 0;
  const double v = scanNumber(word.data(), word.size(), used);
  if (used == 0 || used != word.size()) platform::raiseFault(platform::kFaultTypeMismatch);
  const auto n = platform::toInt32(v);
  if (!n) platform::raiseFault(platform::kFaultOverflow);
  return std::clamp<int32_t>(*n, 2, FIXMAXCOREX);
}

// ---- the file -------------------------------------------------------------------

// Lines of a text file read in chunks: CR LF, a lone CR and a lone LF each end
// a line. Read errors are run-time faults.
class TextFile {
 public:
  explicit TextFile(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) fixio::raisePathFault(path, errno);
    length_ = fixio::fileLength(fd_);
    buf_.resize(kReadChunk);
  }
  ~TextFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  // Makes at least one byte available; false at the end of the file.
  bool more() {
    if (pos_ < len_) return true;
    ssize_t n;
    do {
      n = ::read(fd_, buf_.data(), buf_.size());
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
      platform::setLastSystemError(errno);
      platform::raiseFileFault(errno);
    }
    pos_ = 0;
    len_ = static_cast<size_t>(n);
    return n > 0;
  }
  // After a CR: a following LF belongs to the same line end.
  void skipLfAfterCr() {
    if (more() && buf_[pos_] == '\n') ++pos_;
  }
  // The next line without its end, of which at most `keep` bytes are kept;
  // false when the file has ended before it.
  bool readLine(std::string& line, size_t keep = std::string::npos) {
    line.clear();
    if (!more()) return false;
    for (;;) {
      const char* b = buf_.data() + pos_;
      const char* e = buf_.data() + len_;
      const char* q = b;
      while (q < e && *q != '\r' && *q != '\n') ++q;
      if (line.size() < keep) line.append(b, std::min(static_cast<size_t>(q - b), keep - line.size()));
      pos_ += static_cast<size_t>(q - b);
      if (q < e) {
        const char c = *q;
        ++pos_;
        if (c == '\r') skipLfAfterCr();
        return true;
      }
      if (!more()) return true;
    }
  }

  int64_t length() const { return length_; }
  const char* data() const { return buf_.data(); }
  size_t& pos() { return pos_; }
  size_t len() const { return len_; }

 private:
  int fd_ = -1;
  int64_t length_ = 0;
  std::vector<char> buf_;
  size_t pos_ = 0, len_ = 0;
};

// The first two words of a header line, blanks and tabs separating (a
// leading blank gives an empty first word); later words are never used, so a
// long line costs no more than one pass.
std::vector<std::string> headerWords(const std::string& line) {
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  const size_t n = line.size();
  size_t e = 0;
  while (e < n && !blank(line[e])) ++e;
  std::vector<std::string> words{line.substr(0, e)};
  if (e == n) return words;
  size_t b = e;
  while (b < n && blank(line[b])) ++b;
  e = b;
  while (e < n && !blank(line[e])) ++e;
  words.push_back(line.substr(b, e - b));
  return words;
}

bool hasValue(const std::vector<std::string>& w) { return w.size() >= 2 && !w[1].empty(); }
// First n characters of the first word, upper-cased.
std::string keyOf(const std::vector<std::string>& w, size_t n) {
  return platform::toUpper(platform::leftChars(w[0], n));
}

// The grid's header as read.
struct AgrHeader {
  int32_t C = 2, R = 2;
  double xCorner = 0, yCorner = 0, xCentre = 0, yCentre = 0;
  bool xCornerSeen = false, yCornerSeen = false, xCentreSeen = false, yCentreSeen = false;
  double cellSize = 1;
  float noData = -9999.0f;
  std::string warnings;
};

// Of a header line only a keyword and a number are used.
constexpr size_t kHeaderLineKept = 4096;

// Cells no value reaches stay 0, but a header may not promise a large grid
// that the file could never fill (every value takes at least two bytes), nor
// one beyond memory.
void requireRoom(int32_t C, int32_t R, int64_t fileLength) {
  const int64_t cells = static_cast<int64_t>(C) * R;
  if (cells > kFreeCells && cells > fileLength / 2 + 1) platform::raiseFault(platform::kFaultInputPastEnd);
  if (!RMMat[0].fitsMemory(-15, C + 16, -15, R + 16, 1, 1)) platform::raiseFault(platform::kFaultOutOfMemory);
}

// Whether a character may begin a number: sign, digit, point or comma.
bool beginsNumber(char c) { return c == '+' || c == '-' || c == '.' || c == ',' || isDigit(c); }

// Takes the blanks and tabs at the start of the coming line; false at the end
// of the file. `next` is then the line's first other character (a line end
// for an empty line) and `indented` tells whether blanks were taken.
bool peekLineStart(TextFile& f, char& next, bool& indented) {
  indented = false;
  while (f.more()) {
    const char c = f.data()[f.pos()];
    if (c != ' ' && c != '\t') {
      next = c;
      return true;
    }
    ++f.pos();
    indented = true;
  }
  return false;
}

// Reads the header: "ncols" and "nrows" on lines 1 and 2, then every line up
// to the first whose first word begins like a number, which is left unread as
// the first data line. Programs that have no empty-cell value write no
// NODATA line, and some write further keywords, so the lines after the
// second are recognised by their keyword wherever they stand (the first of a
// kind counts) and other words are passed over. False (code 151 set) when
// line 1 or 2 lacks its keyword or value. A file that ends within its first
// six lines is the end-of-input fault; one that ends later holds no values.
bool readHeader(TextFile& f, AgrHeader& h) {
  std::string line;
  for (int k = 0; k < 2; ++k) {
    if (!f.readLine(line, kHeaderLineKept)) platform::raiseFault(platform::kFaultInputPastEnd);
    const auto w = headerWords(line);
    if (!hasValue(w) || keyOf(w, 5) != (k == 0 ? "NCOLS" : "NROWS")) {
      FIXErrCode = 151;
      return false;
    }
    (k == 0 ? h.C : h.R) = countValue(w[1]);
  }
  // The grid must fit before the rest of the header is looked for: the
  // search may read far into a file that is no grid.
  requireRoom(h.C, h.R, f.length());
  bool cellSeen = false, noDataSeen = false;
  for (int lines = 2;; ++lines) {
    char next = 0;
    bool indented = false;
    if (!peekLineStart(f, next, indented)) {
      if (lines < 6) platform::raiseFault(platform::kFaultInputPastEnd);
      break;
    }
    if (beginsNumber(next)) break;
    f.readLine(line, kHeaderLineKept);
    // An indented keyword stays unrecognised, as an empty first word.
    if (indented) line.insert(line.begin(), ' ');
    const auto w = headerWords(line);
    const std::string key6 = keyOf(w, 6), key5 = keyOf(w, 5);
    if (key6 == "XLLCOR" || key6 == "XLLCEN" || key6 == "YLLCOR" || key6 == "YLLCEN") {
      if (!hasValue(w)) continue;
      const bool x = key6[0] == 'X', corner = key6[3] == 'C' && key6[4] == 'O';
      bool& seen = x ? (corner ? h.xCornerSeen : h.xCentreSeen) : (corner ? h.yCornerSeen : h.yCentreSeen);
      if (seen) continue;
      (x ? (corner ? h.xCorner : h.xCentre) : (corner ? h.yCorner : h.yCentre)) = QRLStrToDbl(w[1]);
      seen = true;
    } else if (key5 == "CELLS") {
      if (cellSeen) continue;
      cellSeen = true;
      if (!hasValue(w)) {
        h.cellSize = 1;
        h.warnings += " cellsize";
      } else {
        h.cellSize = QRLStrToDbl(w[1]);
      }
    } else if (key5 == "NODAT") {
      if (noDataSeen || !hasValue(w)) continue;
      noDataSeen = true;
      const double v = QRLStrToDbl(w[1]);
      // Rounding to single precision: beyond its range the run-time overflow.
      if (std::fabs(v) > 3.4028234663852886e38) platform::raiseFault(platform::kFaultOverflow);
      h.noData = static_cast<float>(v);
    }
  }
  if (!cellSeen) {
    h.cellSize = 1;
    h.warnings += " W2: No »cellsize« tag!";
  }
  if (h.cellSize == 0) h.cellSize = 0.000001;
  return true;
}

// Whole number nearest to v + 0.5 * sgn(v) * outward, ties to even, v first
// limited to +-1E12 in single precision.
double level(float v, double outward) {
  if (v > kLevelLimit) v = kLevelLimit;
  if (v < -kLevelLimit) v = -kLevelLimit;
  const double d = v;
  const double sgn = d > 0 ? 1.0 : d < 0 ? -1.0 : 0.0;
  return platform::roundHalfEven(d + 0.5 * sgn * outward);
}

void importFile(const std::string& path) {
  HPSetErrorSubtext("Fehler bei Arc Ascii Grid-Header lesen");
  TextFile f(path);
  AgrHeader a;
  if (!readHeader(f, a)) return;

  // The origin rule.
  double swx = 1, swy = 1;
  if (a.xCornerSeen && a.yCornerSeen) {
    swx = a.xCorner + a.cellSize / 2;
    swy = a.yCorner + a.cellSize / 2;
  } else if (a.xCentreSeen && a.yCentreSeen) {
    swx = a.xCentre;
    swy = a.yCentre;
  } else {
    a.warnings += " W4: Neither »xllcorner«/»yllcorner« nor »xllcenter«/»yllcenter« tags!";
  }

  // The new header, checked completely before store 0 changes.
  FIXHeader h;
  int32_t C = a.C, R = a.R;
  uint8_t bands = 1;
  FIXHdrInit(h, C, R, bands, 1, "FIXPOINT");
  if (FIXErrCode != 0) return;
  h.GeoNUni = "M";
  h.GeoSWPX = fixToCur(swx);
  h.GeoSWPY = fixToCur(swy);
  h.GeoNEPX = fixToCur(fixCur(h.GeoSWPX) + a.cellSize * (C - 1));
  h.GeoNEPY = fixToCur(fixCur(h.GeoSWPY) + a.cellSize * (R - 1));
  h.GeoScaX = h.GeoScaY = fixToCur(10000);
  h.RadBLev = 0;
  h.RadWLev = fixToCur(255);
  ImageMatrix& m = RMMat[0];
  requireRoom(C, R, f.length());
  m.redimImage(C, R, 1, 0.0f);
  RMHeader[0] = h;
  RMFileName[0] = "<Aus " + path + " Arc Ascii Grid-importiert>";

  platform::ProgressSink& bar = HFS().ProgressBar1();
  bar.setMax(static_cast<double>(R) / 20.0);

  const float noData = a.noData;
  float lo = 1e12f, hi = -1e12f;
  int64_t col = 1, row = 1;  // row of the grid, 1 the file's first (northern) row
  float* out = m.row(R, 1) + (1 - m.xlo());
  bool full = false;
  std::string carry;  // a piece that runs over the end of a read chunk

  auto store = [&](const char* p, size_t n) {
    float v = static_cast<float>(dataValue(p, n));
    if (v == noData) v = -9999.0f;
    if (v != -9999.0f) {
      if (v > hi) hi = v;
      if (v < lo) lo = v;
    }
    out[col - 1] = v;
    if (++col > C) {
      col = 1;
      if (++row > R) {
        full = true;
        return;
      }
      out = m.row(R - row + 1, 1) + (1 - m.xlo());
    }
  };
  auto lineEnd = [&]() -> bool {
    if (row % 20 == 0 && DIPBasProgress(static_cast<int32_t>(row), kImportTitle) != 0) return false;
    return true;
  };

  bool inLine = false;
  while (!full && f.more()) {
    const char* d = f.data();
    size_t& i = f.pos();
    const size_t n = f.len();
    while (i < n && !full) {
      const char c = d[i];
      if (c == ' ' || c == '\t') {
        if (!carry.empty()) {
          store(carry.data(), carry.size());
          carry.clear();
        }
        ++i;
        inLine = true;
      } else if (c == '\r' || c == '\n') {
        if (!carry.empty()) {
          store(carry.data(), carry.size());
          carry.clear();
        }
        ++i;
        inLine = false;
        if (full) break;
        if (c == '\r') {
          if (i >= n) f.skipLfAfterCr();
          else if (d[i] == '\n') ++i;
        }
        if (!lineEnd()) return;
        break;  // the buffer may have been refilled
      } else {
        inLine = true;
        size_t j = i;
        while (j < n && d[j] != ' ' && d[j] != '\t' && d[j] != '\r' && d[j] != '\n') ++j;
        if (j == n) {
          carry.append(d + i, j - i);
        } else if (!carry.empty()) {
          carry.append(d + i, j - i);
          store(carry.data(), carry.size());
          carry.clear();
        } else {
          store(d + i, j - i);
        }
        i = j;
      }
    }
  }
  if (!full) {
    if (!carry.empty()) store(carry.data(), carry.size());
    if (inLine && !lineEnd()) return;
  }

  std::string collector = platform::trimBlanks(a.warnings);
  const std::string suffix = collector.empty() ? "" : " (Warnung " + collector + ").";
  RMHeader[0].RadWLev = fixToCur(level(lo, -1.0));
  RMHeader[0].RadBLev = fixToCur(level(hi, 1.0));
  FIXErrCode = 0;
  status("Arc Ascii Grid-Import, Bildgrösse " + std::to_string(C) + "*" + std::to_string(R) + ": Fertig." + suffix);
}

// ---- writing numbers ----------------------------------------------------------------

// Fixed notation of v with at most maxDecimals decimals (trailing zeros
// dropped, at least one kept), the decimal point, no "-" for a zero.
std::string fixedText(double v, int maxDecimals, bool shortest) {
  char buf[512];
  std::to_chars_result r{};
  if (shortest) {
    r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    const char* dot = static_cast<const char*>(std::memchr(buf, '.', static_cast<size_t>(r.ptr - buf)));
    if (dot && r.ptr - dot - 1 > maxDecimals)
      r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, maxDecimals);
  } else {
    r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, maxDecimals);
  }
  std::string s(buf, r.ptr);
  const size_t dot = s.find('.');
  if (dot == std::string::npos) {
    s += ".0";
  } else {
    while (s.size() > dot + 2 && s.back() == '0') s.pop_back();
  }
  if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
  return s;
}

// A grid value: "#0" when whole (judged within +-2E9), else up to eight
// decimals; non-finite values are written as empty cells.
void appendValue(std::string& out, float v) {
  if (!std::isfinite(v)) {
    out += "-9999";
    return;
  }
  double c = v;
  if (c > 2e9) c = 2e9;
  if (c < -2e9) c = -2e9;
  const double r = platform::roundHalfEven(c);
  if (static_cast<double>(v) == r) {
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, static_cast<int64_t>(r));
    out.append(buf, res.ptr);
  } else {
    out += fixedText(v, 8, false);
  }
}

void exportFile(const std::string& path) {
  HPSetErrorSubtext("Fehler bei Arc Ascii Grid-Schreiben");
  const FIXHeader& h = RMHeader[0];
  const ImageMatrix& m = RMMat[0];
  const int32_t X = h.ImgXXXX.lo, Y = h.ImgYYYY.lo;
  // Everything that can fail before the first value is checked before the
  // file is touched: a one-column image has no cell size.
  if (X - 1 == 0) platform::raiseFault(platform::kFaultDivisionByZero);
  if (X < 1 || Y < 1 || !m.contains(1, 1, 1) || !m.contains(X, Y, 1)) platform::raiseFault(platform::kFaultSubscript);
  double px = 1, py = 1;
  FIXCoordGetPixelSize(h, px, py);
  FIXRaiseTrappedFault();  // corners whose distance passes the field give no cell size
  const std::string note =
      px != py ? "(Warnung: Von cellsize x abweichende cellsize y konnte nicht berücksichtigt werden.)" : "";
  const double half = platform::roundHalfEven(px / 2 * 10000.0) / 10000.0;
  const double cellSize = (fixCur(h.GeoNEPX) - fixCur(h.GeoSWPX)) / (X - 1);

  struct stat old {};
  const bool existed = ::stat(path.c_str(), &old) == 0;
  fixio::ReplaceFile file(path);
  if (existed) ::fchmod(file.fd(), old.st_mode & 07777);  // a replaced file keeps its permissions
  int64_t offset = 0;
  std::string out;
  out.reserve(kReadChunk + 4096);
  auto flush = [&]() {
    fixio::writeAt(file.fd(), out.data(), out.size(), offset);
    offset += static_cast<int64_t>(out.size());
    out.clear();
  };
  out += "ncols " + std::to_string(X) + "\r\n";
  out += "nrows " + std::to_string(Y) + "\r\n";
  out += "xllcorner " + fixedText(fixCur(h.GeoSWPX) - half, 20, true) + "\r\n";
  out += "yllcorner " + fixedText(fixCur(h.GeoSWPY) - half, 20, true) + "\r\n";
  out += "cellsize " + fixedText(cellSize, 20, true) + "\r\n";
  out += "NODATA_value -9999\r\n";

  HFS().ProgressBar1().setMax(static_cast<double>(Y) / 20.0);
  int onLine = 0;
  int32_t written = 0;
  for (int32_t y = Y; y >= 1; --y) {
    const float* r = m.row(y, 1) + (1 - m.xlo());
    for (int32_t x = 0; x < X; ++x) {
      if (onLine > 0) out += ' ';
      appendValue(out, r[x]);
      if (++onLine == 20) {
        out += "\r\n";
        onLine = 0;
      }
    }
    if (out.size() >= kReadChunk) flush();
    ++written;
    if (DIPBasProgress(written - 1, kExportTitle) != 0) return;  // the temporary file goes
  }
  if (onLine > 0) out += "\r\n";
  flush();
  file.commit();
  status(std::string("Arc Ascii Grid-Export: Fertig.") + note);
  HFS().ProgressBar1().setValue(0);
}

}  // namespace

void EXCAgrImport() {
  HPTrapInRunGeneration([] {
    const std::string path = SUBDatOpenDialog("Quellbild für Arc Ascii Grid-Import", "Agr-Dateien|*.agr");
    if (FIXErrCode == 91) {
      status("Arc Ascii Grid-Import abgebrochen");
      return;
    }
    importFile(path);
  });
}

void EXCAgrExport() {
  HPTrapInRunGeneration([] {
    const std::string path = SUBDatSaveDialog("Zielbild für Arc Ascii Grid-Export", "Arc Ascii Grid-Dateien|*.agr");
    if (FIXErrCode == 91) {
      status("Arc Ascii Grid-Export abgebrochen");
      return;
    }
    if (FIXErrCode != 0) return;
    exportFile(path);
  });
}

double EXCAgrLevel(float v, double outward) { return level(v, outward); }
