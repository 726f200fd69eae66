/*
 * Derives a world file's name from an image path, reads and writes its six values as text, and
 * converts between those values and a FIXHeader's corner-pixel centres. EXCWrdCompute turns the
 * south-west and north-east corners into the pixel sizes A and E (E negative) and the upper-left
 * centre C, F. EXCWrdApply turns those values back into corners. No state is kept between calls.
 */
#include "exchange/raster/QPEXCWRD.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <string>
#include <vector>

#include "core/QRLLIB.h"
#include "platform/fault.h"
#include "platform/locale.h"
#include "platform/text.h"

namespace {

// A coordinate as the header's fixed-point field (value x 10000, four
// decimals); beyond the field's range it is the overflow fault.
int64_t wrdFixedPoint(double v) {
  // Ties go to even: a scaled 2.5 becomes 2 and 3.5 becomes 4.
  const double scaled = platform::roundHalfEven(v * 10000.0);
  // The bound is 2^63. NaN, infinities and values past it cannot be cast to int64_t.
  if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.2233720368547758e18)
    platform::raiseFault(platform::kFaultOverflow);
  return static_cast<int64_t>(scaled);
}

std::string worldNumber(double v) {
  std::string s = platform::formatNumber(v, 15);
  // EXCWrdRead treats a comma as a separator, so a decimal comma would split one value in two.
  for (char& c : s)
    if (c == ',') c = '.';
  return s;
}

}  // namespace

void EXCWrdFileName(const std::string& ImgFile, std::string& Kind, std::string& WrdFile) {
  FIXErrCode = 0;
  WrdFile.clear();
  if (ImgFile.empty()) {
    FIXErrCode = 85;
    return;
  }
  if (Kind.empty()) Kind = "tif";
  Kind = platform::toLower(Kind);
  std::string ext;
  if (Kind == "tif") ext = "tfw";
  else if (Kind == "bmp") ext = "bpw";
  else {
    FIXErrCode = 13;
    return;
  }
  std::string base = ImgFile;
  // Only a point in the last path component starts an extension: the point of
  // a folder name ("/daten.tif/karte") is none.
  const size_t dot = ImgFile.rfind('.');
  if (dot != std::string::npos && ImgFile.find_first_of("/\\", dot) == std::string::npos) {
    // Keeps three lower-cased characters, padded with blanks. "karte.TIFF" gives "karte.tfw",
    // while "bild.png" keeps its extension and gives "bild.png.tfw" for Kind "tif".
    const std::string last = platform::leftChars(platform::toLower(ImgFile.substr(dot + 1)) + "   ", 3);
    if (last == "tif" || last == "bmp") {
      ext = last == "tif" ? "tfw" : "bpw";
      base = ImgFile.substr(0, dot);
    }
  }
  WrdFile = base + "." + ext;
}

void EXCWrdRead(const std::string& WrdFile, double& A, double& D, double& B, double& E, double& C, double& F) {
  FIXErrCode = 0;
  A = D = B = E = C = F = 0;
  std::string text;
  size_t got = 0;
  const int fd = ::open(WrdFile.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    char buf[10001];
    while (got < sizeof buf) {
      const ssize_t n = ::read(fd, buf + got, sizeof buf - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    ::close(fd);
    // LF becomes a blank and CR is dropped, so line ends separate tokens just as blanks do.
    for (size_t i = 0; i < got; ++i) {
      const auto b = static_cast<unsigned char>(buf[i]);
      if (b > 127) text += '?';
      else if (b == 10) text += ' ';
      else if (b != 13) text += static_cast<char>(b);
    }
  }
  if (got < 4) {  // missing, unreadable, empty or too short
    FIXErrCode = 85;
    return;
  }
  for (char& c : text)
    if (c == '\\' || c == ',' || c == ';') c = ' ';
  std::vector<std::string> tokens;
  std::string cur;
  for (char c : text) {
    if (c == ' ') {
      if (!cur.empty()) tokens.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) tokens.push_back(cur);
  double* out[6] = {&A, &D, &B, &E, &C, &F};
  // Tokens that are missing leave their values at 0.
  for (size_t k = 0; k < 6 && k < tokens.size(); ++k) *out[k] = QRLStrToDbl(tokens[k]);
  if (A * E == 0) FIXErrCode = 85;
}

void EXCWrdWrite(const std::string& WrdFile, double A, double D, double B, double E, double C, double F) {
  std::string text;
  for (double v : {A, D, B, E, C, F}) text += worldNumber(v) + "\r\n";
  try {
    fixio::ReplaceFile file(WrdFile);
    fixio::writeAt(file.fd(), text.data(), text.size(), 0);
    file.commit();
  } catch (...) {
    // A world file that cannot be written is skipped; the export keeps its result.
  }
}

void EXCWrdApply(FIXHeader& Hdr, double A, double D, double B, double E, double C, double F) {
  const double X = Hdr.ImgXXXX.lo, Y = Hdr.ImgYYYY.lo;
  // F = 500, E = -2 and Y = 101 give swy = 300; C = 100, A = 2 and X = 51 give nex = 200.
  const int64_t swx = wrdFixedPoint(C), swy = wrdFixedPoint(F + (Y - 1) * E);
  const int64_t nex = wrdFixedPoint(C + (X - 1) * A), ney = wrdFixedPoint(F);
  // The fields are stored only after all four are computed, so an overflow fault leaves the header
  // unchanged.
  Hdr.GeoSWPX = swx;
  Hdr.GeoSWPY = swy;
  Hdr.GeoNEPX = nex;
  Hdr.GeoNEPY = ney;
}

void EXCWrdCompute(const FIXHeader& Hdr, double& A, double& D, double& B, double& E, double& C, double& F) {
  const double dx = Hdr.ImgXXXX.lo - 1.0, dy = Hdr.ImgYYYY.lo - 1.0;
  // A one-pixel side divides by 0.001, not by zero. With the corners above, A = 100 / 50 = 2 and E
  // = -200 / 100 = -2.
  A = (fixCur(Hdr.GeoNEPX) - fixCur(Hdr.GeoSWPX)) / (dx == 0 ? 0.001 : dx);
  D = 0;
  B = 0;
  E = -(fixCur(Hdr.GeoNEPY) - fixCur(Hdr.GeoSWPY)) / (dy == 0 ? 0.001 : dy);
  C = fixCur(Hdr.GeoSWPX);
  F = fixCur(Hdr.GeoNEPY);
}
