/*
 * Reads elevation grids stored as fixed 1024-byte records into store 0 and reports on their
 * headers. The header reader parses record 1 and the start of record 2 at fixed character
 * positions into DEMHeader. It writes a German/English protocol into DEMProtocolText and derives
 * the grid size, pixel size and record layout into the DEM globals. The parser command shows that
 * protocol in the text window. The import must run the header reader first, because it reads every
 * profile (image column) by the record layout that reader leaves in those globals.
 */
#include "exchange/terrain/QPEXCDEM.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "core/HFSERVICES.h"
#include "core/HP.h"
#include "core/QDGLOBAL.h"
#include "core/QPDIPBAS_stores.h"
#include "core/QPSUBDAT.h"
#include "core/QRLLIB.h"
#include "fixlib/FIXLIB.h"
#include "platform/fault.h"
#include "platform/locale.h"
#include "platform/text.h"
#include "raster/QPSUBRES.h"

namespace {

// Record r begins at byte (r - 1) * 1024, so record 1 is bytes 0..1023 and record 2 begins at
// 1024.
constexpr int64_t kRecord = 1024;
constexpr const char* kCrLf = "\r\n";

void demStatus(const std::string& text) { HFSStatus(text); }

void progressToMinimum() { HFSProgressToMinimum(); }

// A DEM file opened for reading by records.
class RecordFile {
 public:
  // A failed open raises a path fault carrying errno; the length is taken once here, so read()
  // judges record bounds by the size at open.
  explicit RecordFile(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) fixio::raisePathFault(path, errno);
    length_ = fixio::fileLength(fd_);
  }
  ~RecordFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  int64_t length() const { return length_; }
  // Record r (from 1) into the record buffer. A record that begins beyond the
  // end of the file is the fault "Einlesen hinter Dateiende"; the missing end
  // of a last, short record reads as blanks.
  void read(int64_t r) {
    // The record count rounds up, so a trailing partial record counts: a 2500-byte file has (2500
    // + 1023) / 1024 = 3 records, and r = 4 or r = 0 is the fault.
    if (r < 1 || r - 1 >= (length_ + kRecord - 1) / kRecord)
      platform::raiseFault(platform::kFaultInputPastEnd);
    // Only the last record can come back short: in a 2500-byte file record 3 yields 452 bytes and
    // its other 572 become blanks.
    const size_t got = fixio::readAt(fd_, DEMRecordBuffer.data(), kRecord, (r - 1) * kRecord);
    if (got < static_cast<size_t>(kRecord)) std::memset(DEMRecordBuffer.data() + got, ' ', kRecord - got);
  }

 private:
  int fd_ = -1;
  int64_t length_ = 0;
};

// Characters `from` (1-based) to `to` of the record buffer, as UTF-8.
std::string chars(int from, int to) {
  // Positions are 1-based and inclusive, so chars(141, 144) is four bytes. Each read overwrites
  // the shared buffer, so fields must be taken before the next read().
  return platform::fromCp1252(
      std::string_view(reinterpret_cast<const char*>(DEMRecordBuffer.data()) + from - 1, static_cast<size_t>(to - from + 1)));
}
// A field of width characters starting at from, read by the tolerant number reader.
double realField(int from, int width) { return QRLStrToDbl(chars(from, from + width - 1)); }
// Integer fields are always six characters wide; the parsed value is clamped into int32 range.
int32_t intField(int from) { return platform::clampToInt32(QRLStrToDbl(chars(from, from + 5))); }

// "########0.0000####": four to eight decimals, the locale's separator.
std::string formF(double v) {
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 8);
  std::string s(buf, r.ptr);
  const size_t dot = s.find('.');
  if (dot != std::string::npos)
    while (s.size() > dot + 5 && s.back() == '0') s.pop_back();
  // A negative value that prints as all zeros loses its sign: -0.000000001 becomes "-0.0000" and
  // then "0.0000".
  if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
  return platform::withLocaleSeparator(s);
}
// Right-aligned in width characters; a longer text keeps its first ones.
std::string rset(const std::string& s, size_t width) {
  const size_t n = platform::charCount(s);
  if (n >= width) return platform::leftChars(s, width);
  return std::string(width - n, ' ') + s;
}
// Right-aligned in width characters; a longer text keeps its last ones.
std::string field(const std::string& s, size_t width) {
  const size_t n = platform::charCount(s);
  if (n >= width) return platform::rightChars(s, width);
  return std::string(width - n, ' ') + s;
}
std::string fixedDecimals(double v, int decimals) {
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  return platform::withLocaleSeparator(std::string(buf, r.ptr));
}
std::string plain(double v) { return platform::formatNumber(v, 15); }
std::string plain(int32_t v) { return std::to_string(v); }
// Projection and corner numbers 1..15 show as "01".."15".
std::string twoDigits(int k) { return (k < 10 ? "0" : "") + std::to_string(k); }

// Every protocol line ends in CR LF, whatever the platform.
void demLine(std::string_view text = {}) {
  DEMProtocolText.append(text);
  DEMProtocolText += kCrLf;
}
void demLine(std::string_view label, const std::string& value) {
  DEMProtocolText.append(label);
  DEMProtocolText += value;
  DEMProtocolText += kCrLf;
}

// Record 1 must already be in the buffer. Six-character integers sit at 145, 151, 157 and 163.
// Fifteen 24-character reals start at 169, then integers at 529, 535 and 541. Eight 24-character
// reals start at 547, then reals at 739, 763 and 787, an integer at 811, three 12-character reals
// at 817/829/841, and integers at 853 and 859. Projection and Corner are filled from index 1.
void sectionA() {
  DEMHeaderRecord& h = DEMHeader;
  // All 140 characters are stored, but the protocol shows them in pieces of 40, 40, 40 and 20.
  h.FileName = chars(1, 140);
  h.OriginCode = chars(141, 144);
  demLine("I101: Element  1 (Filename)        : »", chars(1, 40) + "«");
  demLine("                                     »", chars(41, 80) + "«");
  demLine("                                     »", chars(81, 120) + "«");
  demLine("                                     »", chars(121, 140) + "«");
  demLine("I102: Element  2 (Origin Code)     : »", h.OriginCode + "«");
  h.DemLevel = intField(145);
  demLine("I103: Element  3 (DEM Level)       :  ", plain(h.DemLevel));
  h.ElevationPattern = intField(151);
  demLine("I104: Element  4 (Elevation Code)  :  ", plain(h.ElevationPattern));
  h.ReferenceSystem = intField(157);
  demLine("I105: Element  5 (Planimetric Code):  ", plain(h.ReferenceSystem));
  h.Zone = intField(163);
  demLine("I106: Element  6 (ZoneInGr Code)   :  ", plain(h.Zone));
  for (int k = 1; k <= 15; ++k) {
    // Parameter k starts at 169 + 24 * (k - 1); for k = 15 that is 505..528, ending just before
    // the integer at 529.
    h.Projection[static_cast<size_t>(k)] = realField(169 + 24 * (k - 1), 24);
    demLine(k == 1 ? std::string("I106: Element  7 (Projection P01)  :  ")
                : std::string(28, ' ') + "(P" + twoDigits(k) + ")  :  ",
         formF(h.Projection[static_cast<size_t>(k)]));
  }
  h.PlanimetricUnit = intField(529);
  demLine("I108: Element  8 (Planimetric Unit):  ", plain(h.PlanimetricUnit));
  h.ElevationUnit = intField(535);
  demLine("I109: Element  9 (Elevation Unit)  :  ", plain(h.ElevationUnit));
  h.NofSides = intField(541);
  demLine("I110: Element 10 (N of Sides)      :  ", plain(h.NofSides));
  // The interpretation reads these pairs as corners: (1, 2) south-west, (3, 4) north-west, (5, 6)
  // north-east and (7, 8) south-east, with x first.
  for (int k = 1; k <= 8; ++k) {
    h.Corner[static_cast<size_t>(k)] = realField(547 + 24 * (k - 1), 24);
    demLine(k == 1 ? std::string("I111: Element 11 (Bound Quad P01)  :  ")
                : std::string(28, ' ') + "(P" + twoDigits(k) + ")  :  ",
         rset(formF(h.Corner[static_cast<size_t>(k)]), 24));
  }
  h.MinElevation = realField(739, 24);
  h.MaxElevation = realField(763, 24);
  demLine("I112: Element 12 (Min Max El/Min)  :  ", rset(formF(h.MinElevation), 24));
  demLine("                            (Max)  :  ", rset(formF(h.MaxElevation), 24));
  h.Angle = realField(787, 24);
  demLine("I113: Element 13 (Prime Ax Angle)  :  ", formF(h.Angle));
  h.AccuracyCode = intField(811);
  demLine("I114: Element 14 (Accuracy Code)   :  ", plain(h.AccuracyCode));
  h.ResolutionX = realField(817, 12);
  h.ResolutionY = realField(829, 12);
  h.ResolutionZ = realField(841, 12);
  demLine("I115: Element 15 (XYZ Vector - X)  :  ", formF(h.ResolutionX));
  demLine("                              (Y)  :  ", formF(h.ResolutionY));
  demLine("                              (Z)  :  ", formF(h.ResolutionZ));
  h.ProfileRows = intField(853);
  h.NofProfiles = intField(859);
  demLine("I116: Element 16 (Dimensions - m)  :  ", plain(h.ProfileRows));
  demLine("                              (n)  :  ", plain(h.NofProfiles));
}

// Reading record 2 replaces record 1 in the buffer, so sectionA must come first. This header holds
// integers at 1, 7, 13 and 19 and five 24-character reals from 25 to 144. That is why a profile's
// elevations begin at character 145.
void sectionB(RecordFile& f) {
  demLine("I201: B-Header Elements : ");
  demLine(" Rec Element 1     Element 2       Element 3                    Elem. 4  Element 5     ");
  demLine(" No. R/C Ident     m/n             Ground Planimetric Coords    Base El. Min/Max Elev. ");
  demLine(std::string(87, '-'));
  f.read(2);
  DEMHeaderRecord& h = DEMHeader;
  h.RowIdent = intField(1);
  h.ColumnIdent = intField(7);
  h.BNofElevations = intField(13);
  h.BNofColumns = intField(19);
  h.FirstX = realField(25, 24);
  h.FirstY = realField(49, 24);
  h.DatumElevation = realField(73, 24);
  h.BMinElevation = realField(97, 24);
  h.BMaxElevation = realField(121, 24);
  demLine(field("2", 4) + " " + field(plain(h.RowIdent), 4) + " " + field(plain(h.ColumnIdent), 4) + " " +
       field(plain(h.BNofElevations), 6) + " " + field(plain(h.BNofColumns), 6) + " " +
       field(fixedDecimals(h.FirstX, 2), 15) + " " + field(fixedDecimals(h.FirstY, 2), 15) + " " +
       field(fixedDecimals(h.DatumElevation, 1), 8) + " " + field(fixedDecimals(h.BMinElevation, 1), 8) + " " +
       field(fixedDecimals(h.BMaxElevation, 1), 8));
  demLine(std::string(87, '-'));
}

// A holding check writes only the good text; a failing one writes the bad text followed by the
// value.
void check(bool holds, const char* good, const char* bad, const std::string& value) {
  if (holds) demLine(good);
  else demLine(bad, value);
}

void sectionChecksA() {
  const DEMHeaderRecord& h = DEMHeader;
  check(h.ReferenceSystem == 0, "I405: Element  5 (Reference System) ist korrekterweise 0 (Geographic)",
        "W405: Element  5 (Reference System) sollte 0 sein, ist aber ", plain(h.ReferenceSystem));
  check(h.PlanimetricUnit == 3, "I408: Element  8 (Horizontaleinheit) ist korrekterweise 3 (Arcsec)",
        "W408: Element  8 (Horizontaleinheit) sollte 3 sein, ist aber ", plain(h.PlanimetricUnit));
  check(h.ElevationUnit == 2, "I409: Element  9 (Höheneinheit) ist korrekterweise 2 (Meter)",
        "W409: Element  9 (Höheneinheit) sollte 2 sein, ist aber ", plain(h.ElevationUnit));
  check(h.ProfileRows == 1, "I416: Element 16(1) (Dimension m) ist korrekterweise 1, also 1 Profil pro Zeile",
        "W416: Element 16(1) (Dimension m) sollte 1 sein, ist aber ", plain(h.ProfileRows));
}

void sectionChecksB() {
  const DEMHeaderRecord& h = DEMHeader;
  check(h.RowIdent == 1, "I501: Element  1(1) (Row/Col-Ident) ist korrekterweise 1",
        "W501: Element  1(1) (Row/Col-Ident) sollte 1 sein, ist aber ", plain(h.RowIdent));
  check(h.ColumnIdent == 1, "I502: Element  1(2) (Row/Col-Ident) ist korrekterweise 1",
        "W502: Element  1(2) (Row/Col-Ident) sollte 1 sein, ist aber ", plain(h.ColumnIdent));
  check(h.BNofColumns == 1, "I504: Element  2(1) (Dimension n) ist korrekterweise 1, also 1 Profil pro Zeile",
        "W504: Element  2(1) (Dimension n) sollte 1 sein, ist aber ", plain(h.BNofColumns));
  // The comparison is exact on the parsed double, so 0.0001 already gives W506.
  check(h.DatumElevation == 0, "I506: Element  4 (Basishöhe) ist korrekterweise Null",
        "W506: Element  4 (Basishöhe) ist nicht Null, sondern ", plain(h.DatumElevation));
}

void sectionInterpretation() {
  const DEMHeaderRecord& h = DEMHeader;
  const auto& P = h.Corner;
  // The elevation count of the first profile is taken as the line count for every column.
  DEMNofLines = h.BNofElevations;
  demLine("I611: DEMNofLines:                ", plain(DEMNofLines));
  DEMNofColumns = h.NofProfiles;
  demLine("I611: DEMNofColumns:              ", plain(DEMNofColumns));
  // Corner coordinates are divided by 3600, turning arc seconds into degrees, the unit that check
  // W408 expects.
  demLine("I612: ... W-Rand (Grad):          ", plain(P[1] / 3600));
  demLine("I612: ... E-Rand (Grad):          ", plain(P[5] / 3600));
  demLine("I612: ... N-Rand (Grad):          ", plain(P[6] / 3600));
  demLine("I612: ... S-Rand (Grad):          ", plain(P[2] / 3600));
  if (P[1] != P[3]) demLine("W612: Schiefer W-Rand! Istwert:   ", plain(P[1] / 3600));
  if (P[5] != P[7]) demLine("W612: Schiefer E-Rand! Istwert:   ", plain(P[5] / 3600));
  if (P[4] != P[6]) demLine("W612: Schiefer N-Rand! Istwert:   ", plain(P[6] / 3600));
  if (P[2] != P[8]) demLine("W612: Schiefer S-Rand! Istwert:   ", plain(P[2] / 3600));
  // A file that is no DEM has zero counts: the integer division fault of the
  // pixel size ends the reading here.
  if (DEMNofColumns == 0 || DEMNofLines == 0) platform::raiseFault(platform::kFaultDivisionByZero);
  // Only the west-east width sets the pixel size: P[1] = 0 and P[5] = 3600 over 1200 columns gives
  // 1/1200 degree. The height is only compared against it.
  DEMPixelSize = std::fabs(P[1] - P[5]) / 3600 / DEMNofColumns;
  const double pixelHeight = std::fabs(P[2] - P[6]) / 3600 / DEMNofLines;
  if (DEMPixelSize != pixelHeight) demLine("W613: Rechteckpixel! Istgröße:    ", plain(DEMPixelSize));
  demLine("I613: DEMPixelSize:               ", plain(DEMPixelSize));
  switch (h.PlanimetricUnit) {
    case 0: demLine("W618: Element 8 ist 0 (Radiant). Es wird aber Arcsec erwartet."); break;
    case 1: demLine("W618: Element 8 ist 1 (Fuß). Es wird 3 (Arcsec) erwartet."); break;
    case 2: demLine("W618: Element 8 ist 2 (Meter). Es wird 3 (Arcsec) erwartet."); break;
    case 3: demLine("I618: Element 8 ist 3 (Arcsec). Das ist richtig."); break;
    default: demLine("W618: Element 8 >3 (Unbekannt). Es wird 3 (Arcsec) erwartet."); break;
  }
  const double unitFactor = h.ElevationUnit == 1 ? 3937.0 / 1200.0 : 1.0;
  demLine("I619: Element 9 (Meterfaktor):    ", plain(unitFactor));
  // The first record of a profile holds 146 six-character elevations after the 144-character B
  // header (144 + 876 = 1020), and each later record holds 170 (1020 characters). Example with
  // 1201 lines: rest 1055, 1055 / 170 = 6.2, so 6 full records. That leaves 1055 - 1020 = 35 in a
  // last record, and DEMRecordOffset = 6 + 1 + 1 = 8.
  const double rest = static_cast<double>(DEMNofLines) - 146;
  demLine("I624: ... Pixel in Record 1:      ", plain(146));
  demLine("I625: ... Bleiben Pixel:          ", plain(rest));
  demLine("I626: ... Pixel in Folgerecord:   ", plain(170));
  demLine("I627: ... Anzahl Folgerecords:    ", plain(rest / 170));
  DEMNofFullRec = static_cast<int32_t>(std::trunc(rest / 170));  // |rest| < 2^32: always in range
  demLine("I628: DEMNofFullRec:              ", plain(DEMNofFullRec));
  demLine("I629: ... Pixel in Ganz-Folgerec: ", plain(static_cast<double>(DEMNofFullRec) * 170));
  // With fewer than 146 lines the rest is negative, for instance 100 lines gives -46. The
  // last-record count is then negative and adds no record.
  DEMPixelInLastRec = static_cast<int32_t>(rest - static_cast<double>(DEMNofFullRec) * 170);
  demLine("I630: ... Pixel in letztem Record:", plain(DEMPixelInLastRec));
  demLine("I633: DEMPixelInLastRec:          ", plain(DEMPixelInLastRec));
  // DEMRecordOffset is the number of records each profile spans: its first record, the full ones
  // and a partial last one.
  DEMRecordOffset = DEMNofFullRec + 1 + (DEMPixelInLastRec > 0 ? 1 : 0);
  demLine("I631: DEMRecordOffset:            ", plain(DEMRecordOffset));
}

// The order is fixed: record 1 is read before sectionA, sectionB reads record 2 over it, and the
// checks and the interpretation work only from stored fields. The file closes when f goes out of
// scope, also on a fault.
void demReadHeader(const std::string& Fil) {
  demLine();
  demLine("QUOREL -- DEM-IMPORT: FILE HEADER INPUT AND INTERPRETATION PROTOCOL");
  demLine(std::string(67, '='));
  demLine();
  demLine("Filename:               ", Fil);
  RecordFile f(Fil);
  f.read(1);
  demLine();
  demLine();
  demLine("1. PROTOKOLLIERUNG A-HEADER (IN RECORD 1)");
  demLine(std::string(41, '-'));
  demLine();
  sectionA();
  demLine();
  demLine("I190: Old format and stops here. -- Quorel also. (Quorel ebenfalls)");
  demLine();
  demLine();
  demLine("2. PROTOKOLLIERUNG 1. B-HEADER (AM ANFANG VON RECORD 2)");
  demLine(std::string(55, '-'));
  demLine();
  sectionB(f);
  demLine();
  demLine();
  demLine("3. EINIGE A-HEADER PRÜFUNGEN");
  demLine(std::string(28, '-'));
  demLine();
  sectionChecksA();
  demLine();
  demLine();
  demLine("4. EINIGE PRÜFUNGEN DES 1. B-HEADERS");
  demLine(std::string(36, '-'));
  demLine();
  sectionChecksB();
  demLine();
  demLine();
  demLine("5. DATENINTERPRETATION");
  demLine(std::string(22, '-'));
  demLine();
  sectionInterpretation();
  demLine();
  demLine("Ende Parserprotokoll.");
}

}  // namespace

void EXCDemResetHeader() { DEMHeader = DEMHeaderRecord{}; }

// Code, header, protocol and kept fault are cleared before reading. A fault during reading leaves
// the protocol with the lines written up to that point.
void EXCDemReadHeader(const std::string& Fil) {
  FIXErrCode = 0;
  EXCDemResetHeader();
  DEMProtocolText.clear();
  HPClearFault();
  HPTrapInRunGeneration([&] { demReadHeader(Fil); });
  progressToMinimum();
}

void EXCDemParser() {
  HPTrapInRunGeneration([] {
    const std::string path = SUBDatOpenDialog("Dem-Parser", "Dem-Höhenmodelldateien|*.dem");
    if (FIXErrCode == 91) {
      demStatus("Dem-Parser abgebrochen");
      return;
    }
    EXCDemReadHeader(path);
    // The reader's outcome is saved and restored at the end, so the text-window and status calls
    // after it leave the caller the header reader's code.
    const uint8_t code = FIXErrCode;
    HFServices& hf = HFS();
    hf.TextWindowUnload();
    hf.TextWindowSetHelpPage("Das Dem-Dateiformat");
    hf.TextWindowSetFontIsMonospaced(true);
    hf.TextWindowSetCaption("DEM-Parserprotokoll");
    hf.TextWindowSetLocked(true);
    hf.TextWindowSetText(DEMProtocolText);
    hf.TextWindowShow(false);
    // The run generation drops the protocol once the window has it; the test generation keeps it
    // in DEMProtocolText.
    if (GLBTestGeneration == 0) DEMProtocolText.clear();
    progressToMinimum();
    demStatus("DEM-Parser: Fertig.");
    FIXErrCode = code;
  });
}

// ---- the import -------------------------------------------------------------------

namespace {

// One 6-character elevation field: blanks skipped, a blank field 0.
float elevation(const uint8_t* p) {
  // Fast path: an optional sign and digits that reach the end of the field, so "  -123" gives
  // -123. Six digits stay below 999999, within int32. A blank field is 0. "   12 " ends in a
  // blank, so it falls through to the tolerant reader.
  int i = 0;
  while (i < 6 && p[i] == ' ') ++i;
  if (i == 6) return 0.0f;
  bool negative = false;
  if (p[i] == '-' || p[i] == '+') negative = p[i++] == '-';
  int32_t v = 0;
  int digits = 0;
  for (; i < 6 && p[i] >= '0' && p[i] <= '9'; ++i, ++digits) v = v * 10 + (p[i] - '0');
  if (i == 6 && digits > 0) return static_cast<float>(negative ? -v : v);
  // Anything else (a point, an exponent, inner blanks) by the tolerant reader.
  return static_cast<float>(
      QRLStrToDbl(platform::fromCp1252(std::string_view(reinterpret_cast<const char*>(p), 6))));
}

// Elevations k+1 .. k+count of a column (column1[y * stride] is row y) from the
// fields at p; a row beyond the array is the subscript fault after the rows
// that fit were written.
void putFields(const uint8_t* p, int32_t count, float* column1, int64_t stride, int64_t& k, int64_t top) {
  // fit stops at the top row of the array: with k = top - 2 and count 146 only 2 values are
  // written. k carries across the records of one column, so rows fill upward from 1.
  const int64_t fit = std::max<int64_t>(0, std::min<int64_t>(count, top - k));
  for (int64_t i = 0; i < fit; ++i) column1[(k + i + 1) * stride] = elevation(p + 6 * i);
  k += fit;
  if (fit < count) platform::raiseFault(platform::kFaultSubscript);
}

// A failed library call ends the import as a fault: the fault the call
// trapped, or an invalid call when it failed without one. Callers clear the
// kept fault before the call, so a fault trapped earlier is never its own.
[[noreturn]] void raiseFailedCall() {
  if (FIXErrNumber != 0) platform::raiseFault(FIXErrNumber, FIXErrDescription);
  platform::raiseFault(platform::kFaultInvalidCall);
}

void demImportFile(ImageMatrix& Mat, int32_t Store, const std::string& path) {
  FIXErrClear();
  EXCDemReadHeader(path);
  // A header the reader could not use (no DEM, zero counts) imports nothing.
  if (FIXErrCode != 0) raiseFailedCall();

  // The header values after FIXHdrInit are written back to the globals, and the column loop below
  // counts by those.
  FIXHeader h;
  int32_t C = DEMNofColumns, R = DEMNofLines;
  uint8_t bands = 1;
  FIXHdrInit(h, C, R, bands, 1, "FIXPOINT");
  DEMNofColumns = C;
  DEMNofLines = R;
  const auto& P = DEMHeader.Corner;
  // White level is the header's minimum elevation and black level its maximum.
  h.RadWLev = fixToCur(DEMHeader.MinElevation);
  h.RadBLev = fixToCur(DEMHeader.MaxElevation);
  // The frame is set at pixel centres, half a pixel inside the corners on both axes using the same
  // pixel size: P[1] = 0 with 1/1200 degree gives a west centre of 1/2400 degree.
  h.GeoSWPX = fixToCur(P[1] / 3600 + DEMPixelSize / 2);
  h.GeoSWPY = fixToCur(P[2] / 3600 + DEMPixelSize / 2);
  h.GeoNEPX = fixToCur(P[5] / 3600 - DEMPixelSize / 2);
  h.GeoNEPY = fixToCur(P[6] / 3600 - DEMPixelSize / 2);
  h.GeoNUni = "DEGREE";
  h.GeoScaX = h.GeoScaY = fixToCur(1000000);

  // The file must hold the first record of the last profile, and memory the
  // image, before store 0 changes: a lying header allocates nothing.
  RecordFile f(path);
  const int64_t offset = DEMRecordOffset;
  // Example: 1201 columns of 8 records need a file longer than 1201 * 8 * 1024 = 9838592 bytes.
  // Otherwise the fault comes before store 0 or the memory is touched.
  if (offset < 1 || static_cast<int64_t>(C) * offset * kRecord >= f.length())
    platform::raiseFault(platform::kFaultInputPastEnd);
  if (!Mat.fitsMemory(-15, C + 16, -15, R + 16, 1, 1)) platform::raiseFault(platform::kFaultOutOfMemory);

  // The header goes in before the fill so FIXMatClear sizes the store by it. It is set again
  // afterwards to undo any completion made by the fill.
  RMHeader[Store] = h;
  HFServices& hf = HFS();
  FIXErrClear();
  // Every pixel starts as -9999, so rows a profile does not reach stay empty. An abort (90)
  // returns with store 0 already reshaped.
  FIXMatClear(RMHeader[Store], Mat, FixBandValues{-9999.0f}, &hf.Text2(), &hf.ProgressBar1());
  if (FIXErrCode == 90) return;
  if (FIXErrCode != 0) raiseFailedCall();
  // The header check inside FIXMatClear may complete fields; the import's own stand.
  RMHeader[Store] = h;

  hf.ProgressBar1().setMax(static_cast<double>(DEMNofColumns) / 20.0);
  const int64_t stride = Mat.nx();
  const int64_t top = Mat.yhi();  // the highest row of the array (margin included)
  for (int32_t j = 1; j <= DEMNofColumns; ++j) {
    float* column1 = &Mat.at(j, 1, 1) - stride;  // column1[k * stride] is row k
    // Record 1 is the file header, so profile j starts at record (j - 1) * offset + 2: with offset
    // 8, profile 3 starts at record 18.
    int64_t r = static_cast<int64_t>(j - 1) * offset + 2;
    int64_t k = 0;
    f.read(r);
    // In its first record a profile's elevations follow its 144-character B header.
    putFields(DEMRecordBuffer.data() + 144, 146, column1, stride, k, top);
    for (int32_t n = 0; n < DEMNofFullRec; ++n) {
      f.read(++r);
      putFields(DEMRecordBuffer.data(), 170, column1, stride, k, top);
    }
    if (DEMPixelInLastRec > 0) {
      f.read(++r);
      putFields(DEMRecordBuffer.data(), DEMPixelInLastRec, column1, stride, k, top);
    }
    // A nonzero progress result ends the import with the columns read so far, without the border
    // step or the new file name.
    if (DIPBasProgress(j, "Dem-Import") != 0) return;
  }
  FIXErrClear();
  // The border step runs only after all columns are in; its failure is raised like a failed
  // library call.
  SUBResInnerBorder(Mat, Store, 4);
  if (FIXErrCode != 0) raiseFailedCall();
  RMFileName[Store] = "<Aus " + path + " Dem-importiert>";
  progressToMinimum();
  demStatus("Dem-Import: Fertig.");
}

}  // namespace

// Cancelling leaves FIXErrCode at 91 and the store untouched. In the test generation any fault
// passes to the caller. In the run generation it is reported as code 84, with its number and
// description kept.
void EXCDemImport(ImageMatrix& Mat, int32_t Store) {
  HPClearFault();
  const std::string path = SUBDatOpenDialog("Quellbild für Dem-Import", "Dem-Höhenmodelldateien|*.dem");
  if (FIXErrCode == 91) {
    demStatus(" Dem-Import: abgebrochen");
    return;
  }
  if (GLBTestGeneration != 0) {
    demImportFile(Mat, Store, path);
    return;
  }
  try {
    demImportFile(Mat, Store, path);
  } catch (...) {
    HPCatchFault();
    // The fault is captured before HPClearFault, so its number and description survive the clear
    // and are stored after it.
    const platform::CaughtFault fault = platform::captureCurrentFault();
    std::string text;
    FIXDescErrorText(84, text);
    HPErrorReport(text);
    HPClearFault();
    FIXErrCode = 84;
    FIXErrNumber = fault.number;
    FIXErrDescription = fault.description;
  }
}
