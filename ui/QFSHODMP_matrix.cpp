// QFSHODMP_matrix: matrix text, checked pixel access, row shifts, undo list.
#include "ui/QFSHODMP_matrix.h"

#include <algorithm>
#include <cmath>

#include "core/QRLLIB.h"
#include "platform/text.h"

namespace {

// Blanks (or `lead`) in front, then the last n characters.
std::string rightIn(const std::string& lead, const std::string& text, size_t n) {
  // The lead goes in front of the text and only the last n characters are kept. A text longer than
  // n loses its first characters and all of the lead. For example, rightIn("abc", 5) gives "
  // abc".
  return platform::rightChars(lead + text, n);
}
std::string rightIn(const std::string& text, size_t n) { return rightIn(std::string(n, ' '), text, n); }

// This is the frame line above and below the rows: 10 blanks, a middle dot, 110 dashes and a
// second middle dot.
const std::string kRule = std::string(10, ' ') + "\u00B7" + std::string(110, '-') + "\u00B7";

}  // namespace

float QFSHODMPRead(const ImageMatrix& m, int64_t x, int64_t y, int64_t band) {
  return m.contains(x, y, band) ? m.at(x, y, band) : 0.0f;
}

bool QFSHODMPWrite(ImageMatrix& m, int64_t x, int64_t y, int64_t band, float v) {
  if (!m.contains(x, y, band)) return false;
  m.at(x, y, band) = v;
  return true;
}

// The tests run in order and a later match overrides an earlier one. 0.0005 gets "0.0000000", 1e-9
// gets "0.0000", 123456 gets "0.0" and 1e9 gets the exponent form. Only the exact value -9999
// shows as empty.
std::string QFSHODMPCellValue(float v) {
  if (v == -9999.0f) return "    .emp ";
  const char* pattern = "#####0.0000";
  const float a = std::fabs(v);
  if (a < 0.001f) pattern = "0.0000000";
  if (a < 5e-8f) pattern = "0.0000";
  if (double(a) > 99999) pattern = "0.0";
  if (double(a) > 99999999) pattern = "0.0000E-00";
  return QRLFormat(double(v), pattern);
}

// The star or bracket is part of the lead, so it stands directly left of the value only while the
// value text is at most 10 characters long. The closing mark is then appended as the 12th
// character.
std::string QFSHODMPCell(float v, bool centre, bool outside) {
  const std::string s = QFSHODMPCellValue(v);
  if (centre) return rightIn("          *", s, 11) + "*";
  if (outside) return rightIn("          [", s, 11) + "]";
  return rightIn(s, 11) + " ";
}

std::string QFSHODMPGeoText(double g) {
  // The matrix keeps the last 12 characters of a coordinate: a longer one
  // would lose its sign and first digits, so it shows in exponent form.
  return QRLFormatField(g, g > 99999 ? "00000000.0" : "00000.0000", 12);
}

std::string QFSHODMPMatrixText(const FIXHeader& hdr, const ImageMatrix& m, int32_t X, int32_t Y, int32_t band) {
  const int64_t W = hdr.ImgXXXX.lo, H = hdr.ImgYYYY.lo;
  const std::string crlf = "\r\n";
  std::string t = "BILDKOORD. ";
  for (int64_t x = int64_t(X) - 4; x <= int64_t(X) + 4; ++x) t += rightIn(QRLFormat(double(x), "000000"), 12);
  t += crlf + kRule + crlf;
  double gx = 0, gy = 0;
  // There are 17 rows, from Y + 8 at the top down to Y - 8, so higher row numbers come first.
  for (int64_t y = int64_t(Y) + 8; y >= int64_t(Y) - 8; --y) {
    t += rightIn(QRLFormat(double(y), "000000"), 9) + " | ";
    for (int64_t x = int64_t(X) - 4; x <= int64_t(X) + 4; ++x) {
      // Whether a cell counts as outside is judged by the header's 1-based image size. Its value
      // comes from the array's own bounds check, so the two tests are independent.
      const bool outside = x < 1 || y < 1 || x > W || y > H;
      t += QFSHODMPCell(QFSHODMPRead(m, x, y, band), x == X && y == Y, outside);
    }
    // The geo y of each row is taken at the centre column X. The gx computed here is not used.
    FIXCoordImg2Geo(hdr, double(X), double(y), gx, gy);
    t += " | " + rightIn(QFSHODMPGeoText(gy), 12) + crlf;
  }
  t += kRule + crlf + std::string(11, ' ');
  for (int64_t x = int64_t(X) - 4; x <= int64_t(X) + 4; ++x) {
    FIXCoordImg2Geo(hdr, double(x), double(Y), gx, gy);
    t += rightIn(QFSHODMPGeoText(gx), 12);
  }
  return t + "   GEOKOORDINATE";
}

// The pointer from m.row is indexed from 0 at xlo, hence the offsets. The upper limit xhi - 1
// keeps x + 1 inside the row. For X=5 and imgX=10 in columns 1..30, columns 5..25 take the values
// of 6..26, and 26 keeps its own value.
void QFSHODMPDeletePoint(ImageMatrix& m, int64_t X, int64_t Y, int64_t imgX) {
  if (m.empty() || Y < m.ylo() || Y > m.yhi()) return;
  const int64_t from = std::max(X, m.xlo());
  const int64_t to = std::min(imgX + 15, m.xhi() - 1);
  for (int64_t b = m.blo(); b <= m.bhi(); ++b) {
    float* r = m.row(Y, b);
    for (int64_t x = from - m.xlo(); x <= to - m.xlo(); ++x) r[x] = r[x + 1];
  }
}

// The loop runs downwards so each value is copied before it is overwritten. The lower limit xlo +
// 1 keeps x - 1 inside the row. For X=5 and imgX=10, columns 26..6 take the values of 25..5.
void QFSHODMPInsertPoint(ImageMatrix& m, int64_t X, int64_t Y, int64_t imgX) {
  if (m.empty() || Y < m.ylo() || Y > m.yhi()) return;
  const int64_t from = std::min(imgX + 16, m.xhi());
  const int64_t to = std::max(X, m.xlo() + 1);
  for (int64_t b = m.blo(); b <= m.bhi(); ++b) {
    float* r = m.row(Y, b);
    for (int64_t x = from - m.xlo(); x >= to - m.xlo(); --x) r[x] = r[x - 1];
  }
}

// The slot is written first and the count is raised after. A count of 3992 leaves 103 places, and
// 103 % 20 == 3, so 103 is returned. Once the count reaches 4096 it is set back to 4095, so later
// entries keep landing in slot 4095.
int32_t QFSHODMPUndoList::push(int32_t x, int32_t y, int32_t band, float value) {
  const auto i = static_cast<size_t>(UndoCount);
  UndoX[i] = x;
  UndoY[i] = y;
  UndoBand[i] = band;
  UndoValue[i] = value;
  ++UndoCount;
  int32_t warn = -1;
  if (UndoCount > 3990 && (4095 - UndoCount) % 20 == 3) warn = 4095 - UndoCount;
  if (UndoCount == 4096) UndoCount = 4095;
  return warn;
}

// A count above 4092 is left unchanged, so after an overflow every later pop keeps reporting
// Overflow.
QFSHODMPUndoList::Step QFSHODMPUndoList::pop() {
  if (UndoCount > kLastUndoable) return Step::Overflow;
  if (UndoCount <= 0) return Step::Empty;
  --UndoCount;
  return Step::Taken;
}

std::string QFSHODMPUndoWarning(int32_t left) {
  return "Drohender Rückgängigpuffer-Überlauf: Nur noch " + std::to_string(left) +
         " Speicherplätze.\r\nNach Pufferüberlauf ist die »Rückgängig«-Operation nicht mehr möglich.";
}
