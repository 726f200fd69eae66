/*
 * Carries out the whole-image commands on a store's header: black and white levels, data type,
 * undo from store 4, opening the dump window, and resolution changes. headerOf checks the store
 * number and fix4 converts values to the header's four-decimal fixed point, faulting when a value
 * does not fit. Status texts go to the main window's Text2 line. SUBBilSetResolution reads the
 * current pixels per centimetre and scale numbers through FIXCoordGetPixelParameters and builds
 * the new header on a copy.
 */
#include "core/commands/QPSUBBIL.h"

#include <cmath>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QPDIPBAS_stores.h"
#include "fixlib/FIXLIB.h"
#include "platform/dialogs.h"
#include "platform/fault.h"
#include "platform/text.h"
#include "raster/QPDIPBAS_filters.h"

namespace {

FIXHeader& headerOf(int32_t store) {
  // A store number outside 0..RMStoreCount-1 raises the subscript fault.
  if (store < 0 || store >= RMStoreCount) platform::raiseFault(platform::kFaultSubscript);
  return RMHeader[static_cast<size_t>(store)];
}

// A value in the header's fixed point (four decimals, halves to even); beyond
// its range it is the run-time fault "Überlauf".
int64_t fix4(double v) {
  // Example: 2.5 becomes 25000. An empty result means the value lies beyond int64.
  const auto c = platform::toInt64(v * 10000.0);
  if (!c) platform::raiseFault(platform::kFaultOverflow);
  return *c;
}

void status(const std::string& text, bool repaint) {
  platform::StatusSink& s = HFS().Text2();
  s.setText(text);
  if (repaint) s.refresh();
}

struct TypeEntry {
  const char* key;
  const char* name;
  const char* text;
};

constexpr TypeEntry kTypes[] = {
    {"VOI", "VOID", "Datentyp 0-Bit Void gesetzt."},
    {"BIN", "BINARY", "Datentyp 1-Bit Binary gesetzt."},
    {"NON", "NONARY", "Datentyp 3.2-Bit Nonary gesetzt."},
    {"BYT", "BYTE", "Datentyp 8-Bit Byte gesetzt."},
    {"CHA", "CHAR", "Datentyp 16-Bit Char gesetzt."},
    {"SHO", "SHORT", "Datentyp 16-Bit Short gesetzt."},
    {"REL", "RELIEF", "Datentyp 16-Bit Relief gesetzt."},
    {"TET", "TETRABYT", "Datentyp 32-Bit Tetrabyt gesetzt."},
    {"INT", "INTEGER", "Datentyp 32-Bit Integer gesetzt."},
    {"FIX", "FIXPOINT", "Datentyp 32-Bit Fixpoint gesetzt."},
    {"SIN", "SINGLE", "Datentyp 32-Bit Single gesetzt."},
    {"OCT", "OCTABYTE", "Datentyp 64-Bit Octabyte gesetzt."},
    {"LON", "LONG", "Datentyp 64-Bit Long gesetzt."},
    {"CUR", "CURRENCY", "Datentyp 64-Bit Currency gesetzt."},
    {"DOU", "DOUBLE", "Datentyp 64-Bit Double gesetzt. (Intern wird nur mit Single gerechnet.)"},
    {"COM", "COMPLEX", "Datentyp 64-Bit Complex gesetzt. (Intern wird nur mit dem Realteil gerechnet.)"},
};

// The present map resolution in pixels per centimetre and the stored scale
// numbers of a header. False when the library could not derive them (its
// code stays set).
bool pixelsPerCm(const FIXHeader& h, double& cx, double& cy, double& sx, double& sy) {
  cx = cy = sx = sy = 0.0;
  // Only the four outputs needed here are requested; every other output pointer is null.
  FIXCoordGetPixelParameters(h, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr, &cx, &cy, nullptr, nullptr, nullptr, nullptr, &sx, &sy);
  return FIXErrCode == 0;
}

// Magnitudes below 1e-18 become 1e-18 with their sign.
double atLeastTiny(double r) {
  if (r != 0.0 && std::fabs(r) < 1e-18) return std::copysign(1e-18, r);
  return r;
}

}  // namespace

void SUBBilSetBlackWhite(ImageMatrix& /*mat*/, int32_t store, double black, double white) {
  FIXHeader& h = headerOf(store);
  // Clamping to ±1e12 keeps the scaled value at 1e16 or below, well inside int64, so fix4 cannot
  // fault here.
  if (black > 1e12) black = 1e12;
  if (black < -1e12) black = -1e12;
  if (white > 1e12) white = 1e12;
  if (white < -1e12) white = -1e12;
  // Both values are converted before either is stored.
  const int64_t b = fix4(black), w = fix4(white);
  h.RadBLev = b;
  h.RadWLev = w;
}

void SUBBilSetDatatype(ImageMatrix& mat, int32_t store, const std::string& typeName) {
  FIXHeader& h = headerOf(store);
  // Only three characters are compared, so "single precision" becomes "SIN" and selects "SINGLE".
  const std::string key = platform::toUpper(platform::leftChars(typeName, 3));
  const char* text = "";
  for (const TypeEntry& t : kTypes) {
    if (key == t.key) {
      h.ImgDTyp = t.name;
      text = t.text;
      break;
    }
  }
  // The reduction runs even when no entry matched.
  DIPBasReduceRange(mat, store);
  status(text, true);
}

void SUBBilUndo() {
  if (GLBUndoValid == -1) {
    DIPBasMoveBack(4);
    // On a failed move back the library's code and status stay, and no text of this procedure is
    // shown.
    if (FIXErrCode != 0) return;
    status("Letzte Operation wurde rückgängig gemacht.", false);
    return;
  }
  platform::MsgBox("Für »Rückgängig«  steht kein Bild zur Verfügung.", platform::kMbOK, "Rückgängig");
  status("Rückgängig fehlgeschlagen.", false);
  FIXErrCode = 91;
}

void SUBBilShowDump() {
  DMPEditMode = 0;
  HFS().DumpWindowShow();
}

void SUBBilShowDumpEdit() {
  // The mode is set before the window is shown, because the window reads it when it loads.
  DMPEditMode = -1;
  HFS().DumpWindowShow();
}

void SUBBilSetResolution(ImageMatrix& /*mat*/, int32_t store, double r1, double r2, int32_t mode) {
  FIXHeader& target = headerOf(store);
  // Clamping keeps kTexts' index within 0..4, so mode 9 acts as mode 4.
  if (mode > 3) mode = 4;
  // This return comes before the zero check, so mode 0 with resolution 0 changes nothing and
  // leaves FIXErrCode untouched.
  if (mode <= 0) return;
  // The new extent divides by the resolution: 0 is refused before anything changes.
  if (r1 == 0.0 || r2 == 0.0) {
    FIXErrCode = 94;
    return;
  }
  r1 = atLeastTiny(r1);
  r2 = atLeastTiny(r2);

  // Every fix4 and checked operation below can fault, so the work is done on a copy and target
  // stays untouched until the final assignment.
  FIXHeader h = target;
  double cx = 0, cy = 0, sx = 0, sy = 0;
  if (mode == 1) {
    if (!pixelsPerCm(h, cx, cy, sx, sy)) return;
    // The factor is current over new resolution. Going from 10 to 20 pixels per centimetre gives
    // 0.5, and a scale number of 50000 becomes 100000.
    const double fx = cx / r1, fy = cy / r2;
    h.GeoScaX = fix4(sx / fx);
    h.GeoScaY = fix4(sy / fy);
  } else {
    // The pixel parameters are read only after the south-west corner has moved to 0, 0.
    if (mode >= 3) h.GeoSWPX = h.GeoSWPY = 0;
    if (!pixelsPerCm(h, cx, cy, sx, sy)) return;
    const double fx = cx / r1, fy = cy / r2;
    // The extent is scaled by the factor and added to the south-west corner. With SW 0, NE 1000
    // and factor 0.5, NE becomes 500.
    h.GeoNEPX = platform::checkedAdd(h.GeoSWPX, fix4(fixCur(platform::checkedSub(h.GeoNEPX, h.GeoSWPX)) * fx));
    h.GeoNEPY = platform::checkedAdd(h.GeoSWPY, fix4(fixCur(platform::checkedSub(h.GeoNEPY, h.GeoSWPY)) * fy));
    if (mode == 4) {
      // Half the new extent gives symmetric corners, so an extent of 500 becomes -250 to 250.
      const double hx = fixCur(platform::checkedSub(h.GeoNEPX, h.GeoSWPX)) / 2.0;
      const double hy = fixCur(platform::checkedSub(h.GeoNEPY, h.GeoSWPY)) / 2.0;
      h.GeoSWPX = fix4(-hx);
      h.GeoSWPY = fix4(-hy);
      h.GeoNEPX = fix4(hx);
      h.GeoNEPY = fix4(hy);
    }
  }
  // The header is written back in a single assignment, only after every step has succeeded.
  target = h;

  static const char* const kTexts[] = {
      "",
      "Bildauflösung umgestellt (1): Durch Änderung des Maßstabes.",
      "Bildauflösung umgestellt (2): Durch Änderung der Geokoordinate der NE-Bildecke.",
      "Bildauflösung umgestellt (3): Durch Änderung der Geokoordinate der NE-Bildecke.",
      // Mode 4's one text, which begins with the corner modes' sentence.
      ("Durch Änderung der Geokoordinate der NE-Bildecke. Bild zentriert und Auflösung durch Änderung der "
       "Geokoordinaten umgestellt."),
  };
  // mode is 1..4 here, so the empty entry 0 is never shown.
  status(kTexts[mode], false);
}
