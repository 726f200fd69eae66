/*
 * Imports and exports raw pixel files through store 0. The import asks for the size, header bytes
 * and type, reads into a local matrix and moves it into store 0 only when the read succeeds. It
 * then scans band 1 for the smallest and largest value other than -9999 to set the radiometric
 * levels. The export writes band 1 of store 0 in the store's own storage type with zero header
 * bytes. Both public commands run inside HPTrapInRunGeneration and stop when the file dialog is
 * cancelled or fails.
 */
#include "exchange/raster/QPEXCRAW.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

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

constexpr const char* kFilter = "Rohdaten-Bilddateien|*.raw";
constexpr const char* kLevelTitle = "Rohdaten-Import: Radiometrie ermitteln ...";
// Indexed by the dialog's type number 2 to 16; entries 0 and 1 are never chosen because T is
// clamped to 2..16 first.
constexpr std::array<const char*, 17> kTypes = {"",       "",        "BINARY",  "NONARY",   "BYTE",     "CHAR",
                                                "SHORT",  "RELIEF",  "TETRABYT", "INTEGER", "FIXPOINT", "SINGLE",
                                                "OCTABYTE", "LONG",  "CURRENCY", "DOUBLE",  "COMPLEX"};

// The dialog's values of the last import in this run.
int32_t lastColumns = 512, lastRows = 512, lastHeaderBytes = 0, lastType = 4;

void rawStatus(const std::string& text) { HFSStatus(text); }

double sign(double v) { return v > 0 ? 1.0 : (v < 0 ? -1.0 : 0.0); }

void rawImportFile(const std::string& path) {
  // The dialog starts from the values of the last accepted import, or from 512 x 512, no header
  // bytes and type 4 (BYTE) on the first call in a run.
  int32_t X = lastColumns, Y = lastRows, H = lastHeaderBytes, T = lastType;
  bool aborted = false;
  QRLDialogLong4("Rohdaten-Import",
                 "Bitte Zeilenzahl, Spaltenzahl, Headerbytes und Datentyp angeben. Datentyp:  2=Binary  3=Nonary  "
                 "4=Byte  5=Char  6=Short  7=Relief  8=Tetrabyte  9=Integer  10=Fixpoint  11=Single  12=Octabyte  "
                 "13=Long  14=Currency  15=Double  16=Complex.",
                 "Spaltenanzahl", INT32_MIN, INT32_MAX, X, "Zeilenanzahl", INT32_MIN, INT32_MAX, Y,
                 "Anzahl eventueller Headerbytes", 0, INT32_MAX, H, "Datentyp 2-16", 2, 16, T, aborted);
  if (aborted) {
    FIXErrCode = 91;
    return;
  }
  // The dialog limits are enforced again here, so kTypes is never indexed outside 2..16 and a
  // negative header count becomes 0.
  T = std::clamp(T, 2, 16);
  H = std::max(H, 0);
  const std::string type = kTypes[static_cast<size_t>(T)];
  rawStatus("Rohdaten-Import: Datei lesen ...");
  FIXHeader hdr;
  uint8_t bands = 1;
  FIXHdrInit(hdr, X, Y, bands, 1, type);
  if (FIXErrCode != 0) return;
  // Remembered only after FIXHdrInit accepts the size and type, so a rejected entry never becomes
  // the next dialog's default.
  lastColumns = X, lastRows = Y, lastHeaderBytes = H, lastType = T;

  HPSetErrorSubtext("Fehler bei Rohdaten-Lesen");
  // Read beside the store: a refused file leaves store 0 whole, header and
  // pixels matching.
  ImageMatrix mat;
  FIXRawRead(hdr, X, Y, mat, path, H, type, &HFS().Text2(), &HFS().ProgressBar1());
  if (FIXErrCode != 0) return;
  RMMat[0] = std::move(mat);
  RMHeader[0] = hdr;
  RMOccupied[0] = -1;

  rawStatus(kLevelTitle);
  platform::ProgressSink& bar = HFS().ProgressBar1();
  // One bar step per 20 rows, with integer division: for Y = 512 the maximum is (512 + 16) / 20 =
  // 26.
  bar.setMax(static_cast<double>((Y + 16) / 20));
  float lo = 0, hi = 0;
  bool found = false;
  const ImageMatrix& m = RMMat[0];
  const int64_t off = 1 - m.xlo();
  for (int32_t y = 1; y <= Y; ++y) {
    const float* r = m.row(y, 1) + off;
    for (int32_t x = 0; x < X; ++x) {
      const float v = r[x];
      // The value -9999 is skipped, so it never sets a level; the first other value seeds both lo
      // and hi.
      if (v == -9999.0f) continue;
      if (!found) lo = hi = v, found = true;
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
    // An abort during the scan sets code 90 and returns before the levels, the scale and the store
    // name are set.
    if (DIPBasProgress(y, kLevelTitle) != 0) {
      FIXErrCode = 90;
      return;
    }
  }
  // Without any value the levels stay at 10^12 and -10^12 exactly.
  const double m0 = found ? std::clamp<double>(lo, -1e12, 1e12) : 1e12;
  const double m1 = found ? std::clamp<double>(hi, -1e12, 1e12) : -1e12;
  FIXHeader& h = RMHeader[0];
  // The half-unit shift widens the range before rounding: lo = 3.7 gives 3.2, rounded to 3, and hi
  // = 7.2 gives 7.7, rounded to 8.
  h.RadWLev = fixToCur(platform::roundHalfEven(m0 - 0.5 * sign(m0)));
  h.RadBLev = fixToCur(platform::roundHalfEven(m1 + 0.5 * sign(m1)));
  // Both pixel scales become 10000 in the header's currency form, with unit M, whatever the file
  // held.
  h.GeoScaX = h.GeoScaY = fixToCur(10000);
  h.GeoNUni = "M";
  // The store name carries the source path in angle brackets, for example "<Aus /tmp/a.raw
  // Rohdaten-importiert>".
  RMFileName[0] = "<Aus " + path + " Rohdaten-importiert>";
  bar.setValue(bar.min());
  rawStatus("Rohdaten-Import: Fertig.");
}

void rawExportFile(const std::string& path) {
  // The type comes from the store header's key, so the file holds the store's own storage type,
  // not the type chosen in the last import.
  const std::string type = RMHeader[0].ImgDTyp.key3();
  HPSetErrorSubtext("Fehler bei Rohdaten-Schreiben");
  // The writer replaces an old file only once the new one is whole, so the
  // old file is not deleted first: a failed or aborted export keeps it.
  // The writer rebuilds the header it is given; store 0's stays as it was.
  FIXHeader written = RMHeader[0];
  // Zero header bytes are passed, so the file holds only pixel values and can be read back with
  // header bytes 0.
  FIXRawWrite(written, RMHeader[0].ImgXXXX.lo, RMHeader[0].ImgYYYY.lo, RMMat[0], path, 0, type, &HFS().Text2(),
              &HFS().ProgressBar1());
}

}  // namespace

void EXCRawImport() {
  HPTrapInRunGeneration([] {
    const std::string path = SUBDatOpenDialog("Quellbild für Rohdaten-Import", kFilter);
    // Code 91 from the dialog means cancel and gets its own status; any other nonzero code returns
    // with the error the dialog set.
    if (FIXErrCode == 91) {
      rawStatus("Rohdaten-Import abgebrochen");
      return;
    }
    if (FIXErrCode != 0) return;
    rawImportFile(path);
  });
}

void EXCRawExport() {
  HPTrapInRunGeneration([] {
    const std::string path = SUBDatSaveDialog("Zielbild für Rohdaten-Export", kFilter);
    if (FIXErrCode == 91) {
      rawStatus("Rohdaten-Export abgebrochen");
      return;
    }
    if (FIXErrCode != 0) return;
    rawExportFile(path);
  });
}
