#include "exchange/terrain/QPEXCHGT_dted.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "core/HFSERVICES.h"
#include "core/HP.h"
#include "core/QDGLOBAL.h"
#include "core/QPDIPBAS_stores.h"
#include "core/QPSUBDAT.h"
#include "core/QRLLIB.h"
#include "fixlib/FIXLIB.h"
#include "geometry/QPSUBGEO_enlarge.h"
#include "platform/dialogs.h"
#include "platform/fault.h"
#include "platform/fileopen.h"
#include "platform/text.h"
#include "raster/QPDIPBAS_shape.h"
#include "raster/QPSUBRAD.h"
#include "raster/QPSUBSTA.h"

namespace {

constexpr int32_t kHeaderBytes = 3428;
constexpr int32_t kRecordHeaderWords = 4;
constexpr int32_t kChecksumWords = 2;
constexpr double kDtedLevelLimit = 214748.36;
constexpr int32_t kWork = 30;   // the cell before its reduction
constexpr int32_t kSwap = 31;   // scratch of the chain

void dtedStatus(const std::string& text) { HFSStatus(text); }

std::string titleOf(bool level2) { return level2 ? "SRTM DTED Level 2 Import" : "SRTM DTED Level 1 Import"; }

void dtedSetFrame(FIXHeader& h, double longitude, double latitude, double black, double white) {
  h.ImgDTyp = "FIXPOINT";
  h.GeoSWPX = fixToCur(longitude);
  h.GeoSWPY = fixToCur(latitude);
  h.GeoNEPX = fixToCur(longitude + 1);
  h.GeoNEPY = fixToCur(latitude + 1);
  h.GeoNUni = "DEGREE";
  h.RadBLev = fixToCur(black);
  h.RadWLev = fixToCur(white);
  h.GeoScaX = h.GeoScaY = fixToCur(1000000);
}

bool dtedSameSize(const ImageMatrix& m, const FIXHeader& h) {
  return m.nx() == static_cast<int64_t>(h.ImgXXXX.lo) + 32 && m.ny() == static_cast<int64_t>(h.ImgYYYY.lo) + 32 &&
         m.nb() >= 1;
}

bool illegalFormat(const std::string& format) {
  if (format == "DT1" || format == "DT2") return false;
  platform::MsgBox("Programmierfehler. Illegaler Subtyp bei Dt1/2-Import", platform::kMbOK);
  FIXErrCode = 98;
  return true;
}

// The user header label (bytes 0..79) states the profiles at byte 47 and the
// heights per profile at byte 51; the data set identification (from byte 80)
// the heights per profile at byte 80 + 281 and the profiles at 80 + 285. Each
// count is four decimal digits.
constexpr size_t kCountRecordBytes = 80 + 289;

bool fourDigits(const char* p, int32_t& v) {
  v = 0;
  for (int i = 0; i < 4; ++i) {
    if (p[i] < '0' || p[i] > '9') return false;
    v = v * 10 + (p[i] - '0');
  }
  return true;
}

// The counts the file states of itself; false when it states none (no such
// record, digits missing) or cannot be read. Only a regular file is opened.
bool dtedOwnCounts(const std::string& file, int32_t& profiles, int32_t& points) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const int fd = platform::openForReading(file);
  if (fd < 0) return false;
  char b[kCountRecordBytes] = {};
  size_t got = 0;
  while (got < sizeof b) {
    const ssize_t n = ::pread(fd, b + got, sizeof b - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  const auto starts = [&](size_t at, const char* tag) {
    return got >= at + 3 && b[at] == tag[0] && b[at + 1] == tag[1] && b[at + 2] == tag[2];
  };
  if (starts(0, "UHL") && got >= 55 && fourDigits(b + 47, profiles) && fourDigits(b + 51, points)) return true;
  return starts(80, "DSI") && got >= kCountRecordBytes && fourDigits(b + 80 + 285, profiles) &&
         fourDigits(b + 80 + 281, points);
}

std::string dtedLevelText(int32_t profiles, int32_t points) {
  const char* level = points == 121    ? "Stufe 0"
                      : points == 1201 ? "Stufe 1"
                      : points == 3601 ? "Stufe 2"
                                       : "unbekannte Stufe";
  return std::string(level) + " mit " + std::to_string(profiles) + " Profilen zu je " + std::to_string(points) +
         " Höhen";
}

// A file that states other counts than the level and cell being imported
// (another level, such as level 0 with 121 x 121 heights, or a cell of
// another width) is refused with 153 before any profile is read; the
// description names what was found and what was expected. A file that states
// no counts is read by the fixed sizes.
bool dtedOtherCounts(const std::string& file, int32_t n, int32_t profiles) {
  int32_t ownProfiles = 0, ownPoints = 0;
  if (!dtedOwnCounts(file, ownProfiles, ownPoints)) return false;
  if (ownProfiles == profiles && ownPoints == n) return false;
  FIXErrCode = 153;
  FIXErrNumber = 0;
  FIXErrDescription =
      dtedLevelText(ownProfiles, ownPoints) + " vorgefunden, " + dtedLevelText(profiles, n) + " erwartet";
  return true;
}

// In the test generation an intermediate image stays in `keep` under `name`.
bool keepStep(int32_t store, int32_t keep, const char* name) {
  if (GLBTestGeneration == 0) return true;
  DIPBasCopyArray(store, keep);
  RMFileName[keep] = name;
  return FIXErrCode == 0;
}

// The chain of the reader up to the reduced image in the target store; false
// at the first error code.
bool readChain(ImageMatrix& image, int32_t store, const std::string& file, double longitude, double latitude,
               bool level2, int32_t reduction) {
  const int32_t n = level2 ? 3601 : 1201;
  const int32_t factor = EXCHgtDtedColumnFactor(latitude);
  const int32_t profiles = (n - 1) / factor + 1;
  // Only a regular file that holds something is read; the probe neither
  // creates nor deletes anything (a FIFO or a folder counts as missing).
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) {
    FIXErrCode = 38;
    return false;
  }
  if (dtedOtherCounts(file, n, profiles)) return false;
  FIXHeader h;
  // A file shorter than its records is refused (52) before anything is allocated.
  FIXRawRead(h, n + kRecordHeaderWords + kChecksumWords, profiles, image, file, kHeaderBytes, "SHORT",
             &HFS().Text2(), &HFS().ProgressBar1());
  RMOccupied[store] = -1;
  if (dtedSameSize(image, h)) RMHeader[store] = h;
  if (FIXErrCode != 0) return false;
  if (!keepStep(store, 26, "<Gelesene Rohdaten>")) return false;

  DIPBasResizeMatrix(image, store, RMMat[kSwap], kSwap, n, profiles, kRecordHeaderWords + 1, 1, false);
  if (FIXErrCode != 0 || !keepStep(kSwap, 27, "<Rohdaten auf Bildframe gebracht>")) return false;

  int32_t mode = 2;
  SUBRadByteSwap(RMMat[kSwap], kSwap, image, store, mode);
  if (FIXErrCode != 0 || !keepStep(store, 28, "<Bytes getauscht>")) return false;

  // Profile k becomes column k, its first height row 1 (the south).
  DIPBasTranspose(image, store, RMMat[kSwap], kSwap, 7);
  if (FIXErrCode != 0 || !keepStep(kSwap, 29, "<Um Nebendiagonale gespiegelt (Zeilen/Spalten getauscht)>"))
    return false;

  if (factor == 1) DIPBasCopyArray(kSwap, kWork);
  else SUBGeoEnlarge(RMMat[kSwap], kSwap, RMMat[kWork], kWork, 2, 1, 2);
  if (FIXErrCode != 0) return false;
  dtedSetFrame(RMHeader[kWork], longitude, latitude, 4000, 0);

  if (reduction == 1) DIPBasCopyArray(kWork, store);
  else SUBGeoEnlarge(RMMat[kWork], kWork, image, store, 1.0 / reduction, 1.0 / reduction, 1);
  return FIXErrCode == 0;
}

}  // namespace

bool EXCHgtDtedRefused(const std::string& file, double latitude, const std::string& format) {
  const int32_t n = format == "DT2" ? 3601 : 1201;
  return dtedOtherCounts(file, n, (n - 1) / EXCHgtDtedColumnFactor(latitude) + 1);
}

int32_t EXCHgtDtedColumnFactor(double latitude) { return latitude >= 50 || latitude <= -51 ? 2 : 1; }

void EXCHgtReadDted(ImageMatrix& image, int32_t store, const std::string& file, double longitude, double latitude,
                    const std::string& format, const std::string& missing, int32_t& reduction) {
  FIXErrCode = 0;
  reduction = std::clamp(reduction, 1, 60);
  if (illegalFormat(format)) return;
  const bool level2 = format == "DT2";
  const std::string title = titleOf(level2);
  bool done = false;
  try {
    done = readChain(image, store, file, longitude, latitude, level2, reduction);
  } catch (...) {
    if (GLBTestGeneration != 0) throw;
    FIXTrapFault(86);
    return;
  }
  const uint8_t code = FIXErrCode;
  if (done) {
    if (GLBTestGeneration == 0) DIPBasFreeStore(kSwap);
    RMFileName[store] = "<Aus " + file + " Dt1/Dt2-importiert>";
    platform::ProgressSink& bar = HFS().ProgressBar1();
    bar.setValue(bar.min());
    dtedStatus(title + ": Fertig.");
    FIXErrCode = 0;
    return;
  }
  if (code == 91) dtedStatus(title + " abgebrochen");
  // A file of other counts was refused before anything was read: the store
  // stays as it was.
  if (code != 90 && code != 91 && code != 153) {
    float fill = 0;
    bool doFill = true;
    if (missing == "0") fill = 0.0f;
    else if (missing == "-500") fill = -500.0f;
    else if (missing == "-9999") fill = -9999.0f;
    else doFill = false;
    FIXHeader& hdr = RMHeader[store];
    const auto failurePath = [&] {
      // Filled in the array's present size; a header that does not describe
      // the array (an empty store) is left to FIXMatClear's check.
      if (doFill && dtedSameSize(image, hdr)) FIXMatClear(hdr, image, FixBandValues{fill});
      dtedSetFrame(hdr, longitude, latitude, 0, 4000);
    };
    if (GLBTestGeneration != 0) {
      failurePath();
    } else {
      try {
        failurePath();
      } catch (...) {
      }
    }
  }
  if (GLBTestGeneration == 0) DIPBasFreeStore(kSwap);
  FIXErrCode = code;
}

void EXCHgtImportDted(ImageMatrix& image, int32_t& store, const std::string& format) {
  HPClearFault();
  FIXErrCode = 0;
  if (illegalFormat(format)) return;
  const bool level2 = format == "DT2";
  const std::string title = titleOf(level2);
  HPTrapInRunGeneration([&] {
    const std::string path =
        level2 ? SUBDatOpenDialog("SRTM-DTED-2-Datei 3601x3601 (1801x3601) für Dt2-Einzeldateiimport",
                                  "Dt2-Dateien|*.dt2|Dt1-Dateien|*.dt1|Alle Dateien|*.*")
               : SUBDatOpenDialog("SRTM-DTED-1-Datei 1201x1201 (601x1201) für Dt1-Einzeldateiimport",
                                  "Dt1-Dateien|*.dt1|Dt2-Dateien|*.dt2|Alle Dateien|*.*");
    if (FIXErrCode == 91) {
      dtedStatus(title + " abgebrochen");
      return;
    }
    if (FIXErrCode != 0) return;
    double lon = EXCHgtLastDtedLongitude, lat = EXCHgtLastDtedLatitude;
    double unused3 = 0, unused4 = 0;
    bool aborted = false;
    QRLDialogDouble4("Dt1/Dt2-Datei importieren: Bildparameter", "Dateiname: " + path, "Geogr. Länge SW-Bildecke",
                     -180, 360, lon, "Geogr. Breite SW-Bildecke", -90, 90, lat, "", 0, 0, unused3, "", 0, 0, unused4,
                     aborted);
    if (aborted) return;
    EXCHgtLastDtedLongitude = lon;
    EXCHgtLastDtedLatitude = lat;

    int32_t reduction = 1;
    EXCHgtReadDted(image, store, path, lon, lat, format, "", reduction);
    float lo = 0, hi = 0;
    if (FIXErrCode == 0) SUBStaMinMax(image, store, lo, hi, -1);
    platform::ProgressSink& bar = HFS().ProgressBar1();
    const uint8_t code = FIXErrCode;
    if (code == 90 || code == 91) {
      dtedStatus(title + " abgebrochen");
      return;
    }
    if (code != 0) {
      std::string text;
      FIXDescErrorText(code, text);
      const std::string head = "Fehler bei Dt1/Dt2-Einzeldateiimport: Datei »" + path;
      platform::MsgBox(code == 38 ? head + "« ist nicht vorhanden"
                                  : head + "« -- Fehlercode: " + std::to_string(code) + " (" + text + ")",
                       platform::kMbOK, "Fehlermitteilung");
      HPErrorReport("Fehler bei Dt1/Dt2-Einzeldateiimport");
      bar.setValue(bar.min());
      dtedStatus(title + ": " + text);
      FIXErrCode = code;
      return;
    }
    RMHeader[store].RadBLev = fixToCur(std::clamp(static_cast<double>(hi), -kDtedLevelLimit, kDtedLevelLimit));
    RMHeader[store].RadWLev = fixToCur(std::clamp(static_cast<double>(lo), -kDtedLevelLimit, kDtedLevelLimit));
    if (GLBTestGeneration == 0) DIPBasFreeStore(kSwap);
    RMFileName[store] = "<Aus " + path + " Dt1/Dt2-importiert>";
    bar.setValue(bar.min());
    dtedStatus(title + ": Fertig.");
  });
}
