/*
 * Reads and writes raw grids of signed 16-bit samples, HGT with the most significant byte first
 * and BIL with the least significant first, between files and the accumulator stores. The grid
 * size is not in the file: EXCHgtFileSize derives it from the shared settings ImageDegreeX/Y and
 * PixelArcsecX/Y, which EXCHgtSettings edits. EXCHgtReadRaw reads the samples through FIXRawRead,
 * turns them into heights with -9999 for empty samples, puts the file's first row on top,
 * optionally thins the grid, and frames it at a given south-west corner in degrees.
 * EXCHgtImportFile asks for the file and corner, calls the reader and sets grey levels from the
 * heights. EXCHgtExport writes store 0 back, top row first, through a file that replaces the
 * target only once complete.
 */
#include "exchange/terrain/QPEXCHGT.h"

#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/HFSERVICES.h"
#include "core/HP.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "core/QPDIPBAS_stores.h"
#include "core/QPSUBDAT.h"
#include "core/QRLLIB.h"
#include "fixlib/FIXLIB.h"
#include "platform/dialogs.h"
#include "platform/fault.h"
#include "platform/locale.h"
#include "platform/text.h"
#include "raster/QPSUBSTA.h"

namespace {

// The empty marker of this module: reading maps the file's no-height samples to it, and export
// writes it as -32768.
constexpr float kHgtEmpty = -9999.0f;
constexpr double kHgtLevelLimit = 214748.36;  // within the fixed-point range

void hgtStatus(const std::string& text) { HFSStatus(text); }

bool isHgt(const std::string& format) { return platform::toUpper(format) == "HGT"; }
// The chosen format's own pattern comes first in the filter.
std::string filterOf(bool hgt) {
  return hgt ? "Hgt-Dateien|*.hgt|Bil-Dateien|*.bil" : "Bil-Dateien|*.bil|Hgt-Dateien|*.hgt";
}

// One count of the file size; nullopt beyond 32 bits or for no number.
std::optional<int32_t> countOf(double degrees, double arcsec) {
  // Samples lie at both ends of the extent, hence the +1; for example 1 degree at 3 arc seconds
  // gives 1 * 3600 / 3 + 1 = 1201.
  const double v = degrees * 3600.0 / arcsec + 1.0;
  if (!std::isfinite(v)) return std::nullopt;
  return platform::toInt32(platform::roundHalfEven(v));
}

// Sets the frame of a freshly read file: FIXPOINT, the corner and the far
// corner one file's extent away, degrees, levels 0/4000, scale 1000000.
void hgtSetFrame(FIXHeader& h, double longitude, double latitude) {
  h.ImgDTyp = "FIXPOINT";
  h.GeoSWPX = fixToCur(longitude);
  h.GeoSWPY = fixToCur(latitude);
  h.GeoNEPX = fixToCur(longitude + ImageDegreeX);
  h.GeoNEPY = fixToCur(latitude + ImageDegreeY);
  h.GeoNUni = "DEGREE";
  // Placeholder levels; EXCHgtImportFile replaces them with the lowest and highest height after a
  // successful read.
  h.RadBLev = 0;
  h.RadWLev = fixToCur(4000);
  h.GeoScaX = h.GeoScaY = fixToCur(1000000);
}

// A sample as read (signed 16 bits, least significant byte first) in height
// form: HGT samples have their bytes the other way round; -32768, -32767 and
// 32767 mark samples without a height.
template <bool kSwap>
inline float height(float v) {
  // The reader stored each raw short as a float, so the cast back recovers its 16 bits.
  int16_t s = static_cast<int16_t>(v);
  // Exchanging the two bytes: a raw 0x0102 (258) becomes 0x0201 (513).
  if constexpr (kSwap) s = static_cast<int16_t>(static_cast<uint16_t>((static_cast<uint16_t>(s) >> 8) | (static_cast<uint16_t>(s) << 8)));
  // On 16 bits, s >= 32767 only matches 32767, and s <= -32767 matches -32767 and -32768.
  return (s >= 32767 || s <= -32767) ? kHgtEmpty : static_cast<float>(s);
}

template <bool kSwap>
void toHeights(float* row, int64_t n) {
  for (int64_t i = 0; i < n; ++i) row[i] = height<kSwap>(row[i]);
}

// The samples of C x R pixels (the file's first row as row 1) in height form
// with the first row on top, in place.
void heightsUpsideDown(ImageMatrix& m, int32_t C, int32_t R, bool swap) {
  // row(y, 1) points at the array's first stored column xlo, so this offset reaches column 1;
  // width covers the whole stored row, margins included.
  const int64_t off = 1 - m.xlo();
  const int64_t width = m.nx();
  auto convert = [&](int32_t y) {
    float* r = m.row(y, 1) + off;
    if (swap) toHeights<true>(r, C);
    else toHeights<false>(r, C);
  };
  // The two ends meet in the middle, so each row is converted exactly once; with R = 3, rows 1 and
  // 3 are converted and swapped, then row 2 is converted alone and the loop stops.
  for (int32_t y = 1, z = R; y <= z; ++y, --z) {
    convert(y);
    if (y == z) break;
    convert(z);
    std::swap_ranges(m.row(y, 1), m.row(y, 1) + width, m.row(z, 1));
  }
}

// Every r-th column and row from the first (nearest neighbour of the image
// scaled by 1/r), in height form with the first row on top.
void reducedHeights(ImageMatrix& m, FIXHeader& h, int32_t C, int32_t R, int32_t r, bool swap) {
  // The small addition makes halves round up despite half-even rounding: C = 1200, r = 2 gives
  // 599.5 + 1.000001, rounded to 601, while C = 1201 gives exactly 601.
  const auto nc = platform::toInt32(platform::roundHalfEven((C - 1) / static_cast<double>(r) + 1.000001));
  const auto nr = platform::toInt32(platform::roundHalfEven((R - 1) / static_cast<double>(r) + 1.000001));
  if (!nc || !nr) platform::raiseFault(platform::kFaultOverflow);
  const int32_t NC = *nc, NR = *nr;
  ImageMatrix out;
  if (!out.fitsMemory(-15, NC + 16, -15, NR + 16, 1, 1)) platform::raiseFault(platform::kFaultOutOfMemory);
  out.redimImage(NC, NR, 1, kHgtEmpty);
  // The rounded counts may reach one step past the last sample; such
  // positions have no height.
  const int32_t inside = std::min<int32_t>(NC, (C - 1) / r + 1);
  const int64_t srcOff = 1 - m.xlo(), dstOff = 1 - out.xlo();
  for (int32_t y = 1; y <= NR; ++y) {
    // Output row NR takes source row 1, so the file's first row ends on top; with R = 1200, r = 2,
    // NR = 601, output row 1 would need source row 1201 and stays empty.
    const int64_t sy = static_cast<int64_t>(NR - y) * r + 1;
    if (sy > R) continue;
    const float* src = m.row(sy, 1) + srcOff;
    float* dst = out.row(y, 1) + dstOff;
    for (int32_t x = 0; x < inside; ++x) {
      const float v = src[static_cast<int64_t>(x) * r];
      dst[x] = swap ? height<true>(v) : height<false>(v);
    }
  }
  // The pixel size comes from the frame hgtSetFrame has just set; a fault trapped inside
  // FIXCoordGetPixelSize is raised here before the header changes.
  double px = 1, py = 1;
  FIXCoordGetPixelSize(h, px, py);
  FIXRaiseTrappedFault();
  h.ImgXXXX.lo = NC;
  h.ImgYYYY.lo = NR;
  // The far corner moves to the last kept sample, r pixels apart per step.
  h.GeoNEPX = fixToCur(fixCur(h.GeoSWPX) + (NC - 1) * px * r);
  h.GeoNEPY = fixToCur(fixCur(h.GeoSWPY) + (NR - 1) * py * r);
  m = std::move(out);
}

// A read array carries 32 columns and rows beyond the header's counts; only then does the header
// describe it.
bool hgtSameSize(const ImageMatrix& m, const FIXHeader& h) {
  return m.nx() == static_cast<int64_t>(h.ImgXXXX.lo) + 32 && m.ny() == static_cast<int64_t>(h.ImgYYYY.lo) + 32 &&
         m.nb() >= 1;
}

}  // namespace

bool EXCHgtFileSize(int32_t& columns, int32_t& rows) {
  // A zero pixel size would divide by zero in countOf; it is replaced by 0.01, the settings
  // dialog's lower bound, and kept in the shared setting.
  if (PixelArcsecX == 0) PixelArcsecX = 0.01;
  if (PixelArcsecY == 0) PixelArcsecY = 0.01;
  const auto c = countOf(ImageDegreeX, PixelArcsecX);
  const auto r = countOf(ImageDegreeY, PixelArcsecY);
  if (!c || !r) return false;
  columns = *c;
  rows = *r;
  return true;
}

void EXCHgtSettings() {
  HPTrapInRunGeneration([] {
    double dx = ImageDegreeX, dy = ImageDegreeY, ax = PixelArcsecX, ay = PixelArcsecY;
    bool aborted = false;
    QRLDialogDouble4("Globale Einstellungen für Hgt- und Bil-Import",
                     "Quorel benötigt die folgenden Angaben zur Ermittlung der Dateigröße für den Import von Hgt- und "
                     "Bil-Dateien:",
                     "OW-Ausdehnung der Datei (Grad)", 0.1, 90, dx, "NS-Ausdehnung der Datei (Grad)", 0.1, 90, dy,
                     "OW-Größe eines Pixels (Sekunden)", 0.01, 300, ax, "NS-Größe eines Pixels (Sekunden)", 0.01, 300,
                     ay, aborted);
    if (aborted) return;
    ImageDegreeX = dx, ImageDegreeY = dy, PixelArcsecX = ax, PixelArcsecY = ay;
    int32_t C = 0, R = 0;
    if (!EXCHgtFileSize(C, R)) platform::raiseFault(platform::kFaultOverflow);
    // Multiplied in double so that large counts cannot overflow 32 bits.
    const double count = static_cast<double>(C) * static_cast<double>(R);
    using platform::formatNumber;
    std::vector<std::string> lines = {
        "",
        "Bildgröße in Grad: " + formatNumber(ImageDegreeX) + " x " + formatNumber(ImageDegreeY),
        "Pixelgröße in Bogensekunden: " + formatNumber(PixelArcsecX) + " x " + formatNumber(PixelArcsecY),
        "Bildgröße in Pixeln: " + std::to_string(C) + " x " + std::to_string(R),
        "Pixelanzahl im Bild: " + QRLFormat(count, "##################0"),
        "",
    };
    if (count > 100000000.0 || R > 10000 || C > 10000) {
      lines.push_back("Warnung: Sehr große Bildabmessungen.");
      lines.push_back("Das könnte beim Import problematisch werden!");
    }
    lines.push_back("");
    std::string text;
    for (const auto& l : lines) text += l + "\r\n";
    platform::MsgBox(text, platform::kMbOK, "Hgt/Bil-Einstellungen für Einzeldateiimport neu festgelegt:");
    std::string line = "Hgt-Bildgröße " + formatNumber(ImageDegreeX) + " x " + formatNumber(ImageDegreeY) +
                       " Grad und Hgt-Pixelgröße " + formatNumber(PixelArcsecX) + " x " + formatNumber(PixelArcsecY) +
                       " Sekunden eingestellt.";
    // A locale's decimal commas become points in the status line.
    std::replace(line.begin(), line.end(), ',', '.');
    hgtStatus(line);
  });
}

void EXCHgtReadRaw(ImageMatrix& image, int32_t store, const std::string& file, double longitude, double latitude,
                   const std::string& format, const std::string& missing, int32_t& reduction) {
  FIXErrCode = 0;
  // The clamped factor is written back to the caller.
  reduction = std::clamp(reduction, 1, 60);
  FIXHeader& hdr = RMHeader[store];
  // Only the exact upper-case word selects byte swapping here.
  const bool hgt = format == "HGT";
  try {
    int32_t C = 0, R = 0;
    if (!EXCHgtFileSize(C, R)) platform::raiseFault(platform::kFaultOverflow);
    // Only a regular file that holds something is read; the probe neither
    // creates nor deletes anything (a FIFO or a folder counts as missing).
    struct stat st {};
    // Missing, empty or non-regular files all end in code 38 without reading.
    if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) {
      FIXErrCode = 38;
    } else {
      FIXHeader h;
      FIXRawRead(h, C, R, image, file, 0, "SHORT", &HFS().Text2(), &HFS().ProgressBar1());
      // The store counts as occupied once the reader has run, whether or not it succeeded.
      RMOccupied[store] = -1;
      // The store's header follows the array only when the reader has sized it
      // (a short file is refused before anything is allocated).
      if (hgtSameSize(image, h)) hdr = h;
      if (FIXErrCode == 0) {
        C = h.ImgXXXX.lo;
        R = h.ImgYYYY.lo;
        hgtSetFrame(hdr, longitude, latitude);
        // Factor 1 converts in place; any other factor replaces the array and changes the header's
        // counts and far corner.
        if (reduction == 1) heightsUpsideDown(image, C, R, hgt);
        else reducedHeights(image, hdr, C, R, reduction, hgt);
      }
    }
  } catch (...) {
    // In the test generation the fault reaches the caller; otherwise it becomes code 86.
    if (GLBTestGeneration != 0) throw;
    FIXTrapFault(86);
  }
  const uint8_t code = FIXErrCode;
  // Success, operator abort and cancel return without the failure handling below.
  if (code == 0 || code == 90 || code == 91) return;

  // Only the three named strings choose a fill value; any other string leaves the array's contents
  // and only resets the frame.
  float fill = 0;
  bool doFill = true;
  if (missing == "0") fill = 0.0f;
  else if (missing == "-500") fill = -500.0f;
  else if (missing == "-9999") fill = kHgtEmpty;
  else doFill = false;
  const auto failurePath = [&] {
    // Filled in the array's present size; a header that does not describe the
    // array (an empty store) is left to FIXMatClear's check.
    if (doFill && hgtSameSize(image, hdr)) FIXMatClear(hdr, image, FixBandValues{fill});
    hgtSetFrame(hdr, longitude, latitude);
  };
  // Outside the test generation a fault while filling is swallowed, so the read's own code
  // survives.
  if (GLBTestGeneration != 0) {
    failurePath();
  } else {
    try {
      failurePath();
    } catch (...) {
    }
  }
  // Restored because the failure path may have changed FIXErrCode.
  FIXErrCode = code;
}

void EXCHgtImportFile(ImageMatrix& image, int32_t& store, const std::string& format) {
  HPClearFault();
  const bool hgt = isHgt(format);
  const std::string title = hgt ? "Hgt-Einzeldateiimport" : "Bil-Einzeldateiimport";
  HPTrapInRunGeneration([&] {
    int32_t C = 0, R = 0;
    if (!EXCHgtFileSize(C, R)) platform::raiseFault(platform::kFaultOverflow);
    const std::string path = SUBDatOpenDialog(
        "Quellbild " + std::to_string(R) + " x " + std::to_string(C) + " für Hgt/Bil-Einzeldateiimport", filterOf(hgt));
    if (FIXErrCode == 91) {
      hgtStatus(title + " abgebrochen");
      return;
    }
    if (FIXErrCode != 0) return;
    // A stored zero stands for no earlier entry, and 15 and 50 are offered instead.
    double lon = EXCHgtLastLongitude == 0 ? 15 : EXCHgtLastLongitude;
    double lat = EXCHgtLastLatitude == 0 ? 50 : EXCHgtLastLatitude;
    double unused3 = 0, unused4 = 0;
    bool aborted = false;
    QRLDialogDouble4("Hgt-Datei importieren: Bildparameter", "", "Geogr. Länge SW-Bildecke", -180, 360, lon,
                     "Geogr. Breite SW-Bildecke", -90, 90, lat, "", 0, 0, unused3, "", 0, 0, unused4, aborted);
    if (aborted) return;
    EXCHgtLastLongitude = lon;
    EXCHgtLastLatitude = lat;

    int32_t reduction = 1;
    // The single-file import always reads at full size and fills a failed read with the empty
    // marker.
    EXCHgtReadRaw(image, store, path, lon, lat, hgt ? "HGT" : "BIL", "-9999", reduction);
    float lo = 0, hi = 0;
    if (FIXErrCode == 0) SUBStaMinMax(image, store, lo, hi, -1);
    platform::ProgressSink& bar = HFS().ProgressBar1();
    const uint8_t code = FIXErrCode;
    if (code == 90 || code == 91) {
      hgtStatus(title + " abgebrochen");
      return;
    }
    if (code != 0) {
      std::string text;
      FIXDescErrorText(code, text);
      const std::string head = "Fehler bei Hgt/Bil-Einzeldateiimport: Datei »" + path;
      // A missing file gets its own text; every other code is shown with its number and
      // description.
      platform::MsgBox(code == 38 ? head + "« ist nicht vorhanden"
                                  : head + "« -- Fehlercode: " + std::to_string(code) + " (" + text + ")",
                       platform::kMbOK, "Fehlermitteilung");
      HPErrorReport("Fehler bei Hgt/Bil-Einzeldateiimport");
      bar.setValue(bar.min());
      hgtStatus(title + ": " + text);
      FIXErrCode = code;
      return;
    }
    // Clamped so the fixed-point levels cannot overflow; the highest height goes to RadBLev and
    // the lowest to RadWLev.
    const double top = std::clamp(static_cast<double>(hi), -kHgtLevelLimit, kHgtLevelLimit);
    const double bottom = std::clamp(static_cast<double>(lo), -kHgtLevelLimit, kHgtLevelLimit);
    RMHeader[store].RadBLev = fixToCur(top);
    RMHeader[store].RadWLev = fixToCur(bottom);
    RMFileName[store] = "<Einzeldatei " + path + " Hgt-importiert>";
    bar.setValue(bar.min());
    hgtStatus(title + ": Fertig.");
  });
}

void EXCHgtExport(ImageMatrix&, int32_t&, const std::string& format) {
  HPClearFault();
  const bool hgt = isHgt(format);
  const std::string title = hgt ? "Hgt-Export" : "Bil-Export";
  const auto body = [&] {
    const std::string path = SUBDatSaveDialog("Zielbild für Hgt/Bil-Export", filterOf(hgt));
    if (FIXErrCode == 91) {
      hgtStatus(title + " abgebrochen");
      return;
    }
    if (FIXErrCode != 0) {
      const uint8_t code = FIXErrCode;
      HPErrorReport("Fehler bei Hgt/Bil-Export");
      FIXErrCode = code;
      return;
    }
    const FIXHeader& h = RMHeader[0];
    const ImageMatrix& m = RMMat[0];
    const int32_t X = h.ImgXXXX.lo, Y = h.ImgYYYY.lo;
    // Store 0 must hold band 1 over columns 1..X and rows 1..Y, else a subscript fault ends the
    // export.
    if (X < 1 || Y < 1 || !m.contains(1, 1, 1) || !m.contains(X, Y, 1))
      platform::raiseFault(platform::kFaultSubscript);
    platform::ProgressSink& bar = HFS().ProgressBar1();
    bar.setMax(static_cast<double>(Y) / 20.0);
    fixio::ReplaceFile file(path);
    // Two bytes per column, one row at a time.
    std::vector<uint8_t> out(static_cast<size_t>(X) * 2);
    const int64_t off = 1 - m.xlo();
    int64_t pos = 0;
    // Rows run from Y down to 1, so the top row is written first, the reverse of the import's
    // flip.
    for (int32_t y = Y; y >= 1; --y) {
      const float* r = m.row(y, 1) + off;
      for (int32_t x = 0; x < X; ++x) {
        const float v = r[x];
        int32_t s = -32768;  // empty cells, and values that are no number
        if (v != kHgtEmpty && !std::isnan(v))
          s = static_cast<int32_t>(std::clamp(platform::roundHalfEven(static_cast<double>(v)), -32768.0, 32767.0));
        const auto u = static_cast<uint16_t>(s);
        // HGT puts the high byte first, BIL the low byte.
        out[2 * x] = static_cast<uint8_t>(hgt ? u >> 8 : u & 0xFF);
        out[2 * x + 1] = static_cast<uint8_t>(hgt ? u & 0xFF : u >> 8);
      }
      fixio::writeAt(file.fd(), out.data(), out.size(), pos);
      pos += static_cast<int64_t>(out.size());
      if (DIPBasProgress(Y - y + 1, title) != 0) {
        hgtStatus(title + " abgebrochen");
        // Leaving without commit drops the partial file.
        return;  // the temporary file goes, an older file stays whole
      }
    }
    file.commit();
    bar.setValue(bar.min());
    hgtStatus(title + ": Fertig.");
  };
  // The test generation lets faults pass to the caller.
  if (GLBTestGeneration != 0) {
    body();
    return;
  }
  try {
    body();
  } catch (...) {
    // Any fault ends in code 86 and the error report, with the fault state cleared afterwards.
    FIXTrapFault(86);
    HPCatchFault();
    HPErrorReport("Fehler bei Hgt/Bil-Export");
    HPClearFault();
    FIXErrCode = 86;
  }
}
