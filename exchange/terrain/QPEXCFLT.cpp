#include "exchange/terrain/QPEXCFLT.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/HFSERVICES.h"
#include "core/HP.h"
#include "core/QDGLOBAL.h"
#include "core/QPDIPBAS_stores.h"
#include "core/QPSUBDAT.h"
#include "core/QRLLIB.h"
#include "exchange/terrain/QPEXCAGR.h"
#include "fixlib/FIXLIB.h"
#include "platform/fault.h"
#include "platform/locale.h"
#include "platform/text.h"

namespace {

constexpr const char* kFltFilter = "GridFloat-Bilddatei|*.flt";
constexpr const char* kFltExportTitle = "GridFloat-Export";
// A GridFloat header is a handful of short lines; what lies beyond this many
// bytes is no header and is not read.
constexpr size_t kHeaderLimit = 64 * 1024;

void fltStatus(const std::string& text) { HFSStatus(text); }

double round4(double v) { return platform::roundHalfEven(v * 10000.0) / 10000.0; }

// The lines of the header file; false when there is no readable header file
// (missing, a folder, a FIFO or another special file). CR LF, a lone CR and a
// lone LF each end a line. A read error of an opened file is a run-time fault.
bool readHeaderLines(const std::string& path, std::vector<std::string>& lines) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  // Non-blocking: a file swapped for a FIFO after the check must not hang the open.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  std::string text(kHeaderLimit, '\0');
  size_t got = 0;
  while (got < text.size()) {
    const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      platform::setLastSystemError(errno);
      platform::raiseFileFault(errno);
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  text.resize(got);
  size_t start = 0;
  while (start < text.size()) {
    size_t e = text.find_first_of("\r\n", start);
    if (e == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, e - start));
    start = e + 1;
    if (text[e] == '\r' && start < text.size() && text[start] == '\n') ++start;
  }
  return true;
}

struct Keyword {
  bool present = false;
  int32_t count = -9999;
  double value = 0;
  std::string text;
};

// The header files to look for, in this order. A name holding ".flt" has the
// header that EXCFltHeaderPath forms. A name whose extension is ".flt" in
// another case (".FLT") has its header beside it with the extension in the
// same case (".HDR"), or else in lower case. Any other name has no header:
// the data file itself is never taken for its header.
std::vector<std::string> headerCandidates(const std::string& dataPath) {
  const std::string formed = EXCFltHeaderPath(dataPath, false);
  if (formed != dataPath) return {formed};
  const size_t slash = dataPath.find_last_of('/');
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  if (dataPath.size() < nameStart + 5) return {};
  const std::string ext = dataPath.substr(dataPath.size() - 4);
  if (!platform::iequals(ext, ".flt")) return {};
  const std::string stem = dataPath.substr(0, dataPath.size() - 4);
  std::string same = ".hdr";
  for (size_t i = 1; i < 4; ++i)
    if (ext[i] >= 'A' && ext[i] <= 'Z') same[i] = static_cast<char>(same[i] - 'a' + 'A');
  if (same == ".hdr") return {stem + same};
  return {stem + same, stem + ".hdr"};
}

Keyword lookUp(std::vector<std::string>& lines, std::string_view key) {
  Keyword k;
  QRLTokenizeHeader(lines, key, k.count, k.value, k.text);
  k.present = !k.text.empty();
  if (!k.present) k.count = -9999;
  return k;
}

// A word of the header as the user reads it: from the header's code page,
// and no longer than a status line can carry.
std::string headerWord(const std::string& text) {
  constexpr size_t kShown = 32;
  const std::string word = platform::fromCp1252(text);
  if (platform::charCount(word) <= kShown) return word;
  return platform::leftChars(word, kShown) + "\u2026";
}

enum class ByteOrder { LsbFirst, MsbFirst, Unknown };

// The byte order a header's "byteorder" word names, in any case: "MSBFIRST"
// or its short form "M" the most significant byte first, "LSBFIRST" or "I"
// the least significant byte first, as other GridFloat and BIL readers take
// them. Without the word the data stay least significant byte first, as the
// files made for this program have them.
ByteOrder byteOrderOf(const Keyword& k) {
  if (!k.present) return ByteOrder::LsbFirst;
  const std::string w = platform::toUpper(k.text);
  if (w == "MSBFIRST" || w == "M") return ByteOrder::MsbFirst;
  if (w == "LSBFIRST" || w == "I") return ByteOrder::LsbFirst;
  return ByteOrder::Unknown;
}

// The part of a length refusal that names the counts: counts the image can
// have by the length they ask for, others as they were given with the range
// they leave (a length limited from them would be found nowhere in the header).
std::string countsText(int32_t C, int32_t R, const std::string& givenC, const std::string& givenR) {
  static_assert(FIXMAXCOREX == FIXMAXCOREY, "one range for both counts");
  const bool columnsFit = C >= 1 && C <= FIXMAXCOREX, rowsFit = R >= 1 && R <= FIXMAXCOREY;
  if (columnsFit && rowsFit) return std::to_string(int64_t{C} * int64_t{R} * 4) + " Byte erwartet";
  std::string named;
  if (!columnsFit) named = "Spaltenanzahl " + givenC;
  if (!rowsFit) named += (named.empty() ? "" : " und ") + std::string("Zeilenanzahl ") + givenR;
  return named + " nicht im Bereich 1 bis " + std::to_string(FIXMAXCOREX);
}

void importPair(ImageMatrix& image, int32_t store, const std::string& path) {
  const std::vector<std::string> candidates = headerCandidates(path);
  std::string hdrPath = candidates.empty() ? path : candidates.front();
  std::string warnings;
  std::vector<std::string> lines;
  int32_t C = -9999, R = -9999;
  // The counts as the header gives them, for texts about them.
  std::string givenC, givenR;
  double cellSize = 1;
  bool msbFirst = false;
  Keyword xCorner, yCorner, xCentre, yCentre;
  bool haveHeader = false;
  for (const std::string& candidate : candidates)
    if (readHeaderLines(candidate, lines)) {
      hdrPath = candidate;
      haveHeader = true;
      break;
    }
  if (!haveHeader) {
    warnings += " W1: No hdr file!";
  } else {
    const Keyword columns = lookUp(lines, "ncols");
    const Keyword rows = lookUp(lines, "nrows");
    C = columns.count;
    R = rows.count;
    givenC = headerWord(columns.text);
    givenR = headerWord(rows.text);
    xCorner = lookUp(lines, "xllcorner");
    yCorner = lookUp(lines, "yllcorner");
    xCentre = lookUp(lines, "xllcenter");
    yCentre = lookUp(lines, "yllcenter");
    const Keyword cs = lookUp(lines, "cellsize");
    if (cs.present) {
      cellSize = cs.value;
    } else {
      warnings += " W2: No »cellsize« tag!";
    }
    const Keyword order = lookUp(lines, "byteorder");
    const ByteOrder byteOrder = byteOrderOf(order);
    if (byteOrder == ByteOrder::Unknown) {
      // A word that names neither order: a guessed order could import every
      // value wrong with nothing said, so the import stops and names the word.
      FIXErrCode = 154;
      FIXErrNumber = 0;
      FIXErrDescription = "»" + headerWord(order.text) + "«; bekannt sind MSBFIRST, M, LSBFIRST und I";
      return;
    }
    msbFirst = byteOrder == ByteOrder::MsbFirst;
  }
  FIXErrCode = 0;

  if (C == -9999 || R == -9999) {
    if (C == -9999) C = 1201;
    if (R == -9999) R = 1201;
    int32_t unused3 = 0, unused4 = 0;
    bool aborted = false;
    constexpr int32_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
    QRLDialogLong4("Gridfloat-Import",
                   "Bildabmessungen konnten nicht der Datei " + hdrPath + " entnommen werden. Bitte eingeben:",
                   "Spaltenanzahl", lo, hi, C, "Zeilenanzahl", lo, hi, R, "", 0, 0, unused3, "", 0, 0, unused4,
                   aborted);
    if (aborted) {
      FIXErrCode = 91;
      return;
    }
    givenC = std::to_string(C);
    givenR = std::to_string(R);
    cellSize = 1;
  }

  double swx = 1, swy = 1;
  if (xCorner.present && yCorner.present) {
    swx = xCorner.value + cellSize / 2;
    swy = yCorner.value + cellSize / 2;
  } else if (xCentre.present && yCentre.present) {
    swx = xCentre.value;
    swy = yCentre.value;
  } else {
    warnings += " W4: Neither »xllcorner«/»yllcorner« nor »xllcenter«/»yllcenter« tags!";
  }
  const std::string collector = platform::trimBlanks(warnings);
  const std::string suffix = collector.empty() ? "" : " (Warnung " + collector + ").";

  FIXHeader h;
  uint8_t bands = 1;
  const int32_t ownC = C, ownR = R;
  FIXHdrInit(h, C, R, bands, 1, "SINGLE");
  if (FIXErrCode != 0) return;
  // The data are C x R singles and nothing else: a file of another length is
  // no GridFloat of these counts (another format, or a header that does not
  // belong to it), refused before anything is read. A missing or empty file
  // is left to the reader's own code.
  const int64_t expected = int64_t{C} * int64_t{R} * 4;
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size != 0 && st.st_size != expected) {
    FIXErrCode = 152;
    FIXErrNumber = 0;
    FIXErrDescription =
        countsText(ownC, ownR, givenC, givenR) + ", " + std::to_string(st.st_size) + " Byte vorgefunden";
    return;
  }
  fltStatus("GridFloat-Import: Datei lesen ...");
  HPSetErrorSubtext("Fehler bei GridFloat-Import");
  // Read beside the store: a file that is missing, empty or too short leaves
  // the store as it was (the reader checks the length before allocating).
  ImageMatrix read;
  FIXRawRead(h, C, R, read, path, 0, "SINGLE", &HFS().Text2(), &HFS().ProgressBar1());
  const uint8_t readCode = FIXErrCode;
  if (readCode != 0 && readCode != 90) return;
  if (read.nx() != static_cast<int64_t>(C) + 32 || read.ny() != static_cast<int64_t>(R) + 32) {
    FIXErrCode = readCode != 0 ? readCode : 59;
    return;
  }
  // The reader takes the least significant byte first.
  if (msbFirst)
    for (int32_t y = 1; y <= R; ++y) {
      auto* r = reinterpret_cast<unsigned char*>(read.row(y, 1) + (1 - read.xlo()));
      for (int64_t k = 0; k < int64_t{C} * 4; k += 4) {
        std::swap(r[k], r[k + 3]);
        std::swap(r[k + 1], r[k + 2]);
      }
    }
  // From here on the store holds the image as read with the header of its size.
  const FIXHeader initial = h;
  h.GeoSWPX = fixToCur(round4(swx));
  h.GeoSWPY = fixToCur(round4(swy));
  h.GeoNEPX = fixToCur(round4(fixCur(h.GeoSWPX) + cellSize * (C - 1)));
  h.GeoNEPY = fixToCur(round4(fixCur(h.GeoSWPY) + cellSize * (R - 1)));
  image = std::move(read);
  RMHeader[store] = initial;

  platform::ProgressSink& bar = HFS().ProgressBar1();
  bar.setMax(static_cast<double>(R + 16) / 20.0);
  float lo = 1e12f, hi = -1e12f;
  for (int32_t y = 1; y <= R; ++y) {
    const float* r = image.row(y, 1) + (1 - image.xlo());
    for (int32_t x = 0; x < C; ++x) {
      const float v = r[x];
      if (v != -9999.0f) {
        lo = v < lo ? v : lo;
        hi = v > hi ? v : hi;
      }
    }
    if (DIPBasProgress(y, "GridFloat-Import: Radiometrie ermitteln ...") != 0) {
      FIXErrCode = 90;
      return;
    }
  }

  h.GeoNUni = "M";
  h.GeoScaX = h.GeoScaY = fixToCur(10000);
  h.RadWLev = fixToCur(EXCAgrLevel(lo, -1.0));
  h.RadBLev = fixToCur(EXCAgrLevel(hi, 1.0));
  RMHeader[store] = h;

  // The file's first row is the northern one: turn the image upside down.
  const int64_t width = image.nx();
  for (int32_t y = 1, z = R; y < z; ++y, --z) std::swap_ranges(image.row(y, 1), image.row(y, 1) + width, image.row(z, 1));

  RMFileName[store] = "<Aus " + path + " GridFloat-importiert>";
  bar.setValue(bar.min());
  fltStatus("GridFloat-Import: Fertig." + suffix);
  FIXErrCode = readCode;
}

// A real as the header shows it: up to 15 significant digits, always the point.
std::string headerNumber(double v) {
  std::string s = platform::formatNumber(v, 15);
  std::replace(s.begin(), s.end(), ',', '.');
  return s;
}

void exportPair(const std::string& path) {
  const std::string hdrPath = EXCFltHeaderPath(path, true);
  HPSetErrorSubtext(std::string("Fehler bei ") + kFltExportTitle);
  const FIXHeader& h = RMHeader[0];
  const ImageMatrix& m = RMMat[0];
  const int32_t X = h.ImgXXXX.lo, Y = h.ImgYYYY.lo;
  if (X < 1 || Y < 1 || !m.contains(1, 1, 1) || !m.contains(X, Y, 1)) platform::raiseFault(platform::kFaultSubscript);
  // The cell size before anything is written: corners whose distance passes
  // the fixed-point field give none, and the trapped fault ends the export.
  double px = 1, py = 1;
  FIXCoordGetPixelSize(h, px, py);
  FIXRaiseTrappedFault();

  // Band 1 upside down, so that the top row comes first in the file.
  ImageMatrix flipped;
  if (!flipped.fitsMemory(-15, X + 16, -15, Y + 16, 1, 1)) platform::raiseFault(platform::kFaultOutOfMemory);
  flipped.redimImage(X, Y, 1, 0.0f);
  const int64_t width = flipped.nx();
  for (int32_t y = 1; y <= Y; ++y) {
    const float* src = m.row(y, 1) + (flipped.xlo() - m.xlo());
    std::copy(src, src + width, flipped.row(Y + 1 - y, 1));
  }
  FIXHeader written;
  try {
    FIXRawWrite(written, X, Y, flipped, path, 0, "SINGLE", &HFS().Text2(), &HFS().ProgressBar1());
  } catch (...) {
    FIXTrapFault(59);
  }
  platform::ProgressSink& bar = HFS().ProgressBar1();
  if (FIXErrCode != 0) {
    const uint8_t code = FIXErrCode;
    bar.setValue(bar.min());
    fltStatus(std::string(kFltExportTitle) + ": Fehler Schreiben der Flt-Datei (Fehlercode " + std::to_string(code) + ")");
    FIXErrCode = code;
    return;
  }

  const std::string note =
      px != py ? "(Warnung: Von cellsize x abweichende cellsize y konnte nicht berücksichtigt werden.)" : "";
  const double half = round4(px / 2);
  std::string text;
  text += "ncols         " + std::to_string(X) + "\r\n";
  text += "nrows         " + std::to_string(Y) + "\r\n";
  text += "xllcorner     " + headerNumber(fixCur(h.GeoSWPX) - half) + "\r\n";
  text += "yllcorner     " + headerNumber(fixCur(h.GeoSWPY) - half) + "\r\n";
  text += "cellsize      " + headerNumber(px) + "\r\n";
  text += "NODATA_value  -9999\r\n";
  text += "byteorder     LSBFIRST\r\n";
  fixio::ReplaceFile file(hdrPath);
  fixio::writeAt(file.fd(), text.data(), text.size(), 0);
  file.commit();

  bar.setValue(bar.min());
  fltStatus(std::string(kFltExportTitle) + ": Fertig." + note);
}

}  // namespace

std::string EXCFltHeaderPath(const std::string& dataPath, bool appendWhenNone) {
  const size_t slash = dataPath.find_last_of('/');
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  std::string name = dataPath.substr(nameStart);
  bool found = false;
  for (size_t p = 0; (p = name.find(".flt", p)) != std::string::npos; p += 4) {
    name.replace(p, 4, ".hdr");
    found = true;
  }
  if (!found && appendWhenNone) return dataPath + ".hdr";
  return dataPath.substr(0, nameStart) + name;
}

void EXCFltImport(ImageMatrix& image, int32_t& store) {
  HPTrapInRunGeneration([&] {
    const std::string path = SUBDatOpenDialog("Quellbild für GridFloat-Import", kFltFilter);
    if (FIXErrCode == 91) {
      fltStatus("GridFloat-Import abgebrochen");
      return;
    }
    if (FIXErrCode != 0) return;
    importPair(image, store, path);
  });
}

void EXCFltExport(ImageMatrix&, int32_t&) {
  HPTrapInRunGeneration([&] {
    const std::string path = SUBDatSaveDialog(std::string("Zielbild für ") + kFltExportTitle, kFltFilter);
    if (FIXErrCode == 91) {
      fltStatus(std::string(kFltExportTitle) + " abgebrochen");
      return;
    }
    if (FIXErrCode != 0) return;
    exportPair(path);
  });
}
