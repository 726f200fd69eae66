/*
 * Runs the control-point dialog and its menu. GeoPasspointMenüDo maps each menu index to an
 * action. The actions edit the shared GEOPointSet matrix, which holds control X,Y in columns 2 and
 * 3 and base X,Y in columns 4 and 5. GEOPointCount and GEOBaseCount count the valid rows on each
 * side. Crosses are drawn through the GEOMarks hooks, but only while GEODialogOpen has set
 * GEOPointShow to -1; GEODialogCloseSteps ends that mode. Point sets are saved and loaded as
 * five-column matrix files. geometryBindCommands ties the mark hooks to the plot library's crosses
 * in store 0 and registers the reset step.
 */
#include "geometry/QPGEOPAS.h"

#include <string>
#include <utility>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "core/QPSUBDAT.h"
#include "core/QRLLIB.h"
#include "fixlib/FIXLIB.h"
#include "geometry/QPSUBGEO_hardy.h"
#include "geometry/QPSUBGEO_interp.h"
#include "geometry/QPSUBGEO_reset.h"
#include "geometry/QPSUBGRS.h"
#include "geometry/QPSUBGEO_transform.h"
#include "geometry/QPSUBGSV.h"
#include "platform/dialogs.h"
#include "plot/PLTLIB.h"
#include "plot/QPSUBNET.h"
#include "raster/QPSUBRES.h"

namespace {

// Shared by deleteLastPoint, deleteAllPoints and deleteEverything when there is nothing to delete.
constexpr const char* kNoPointsText = "Es gibt keine Passpunkte, die gelöscht werden könnten ...";

void status(const std::string& text) { HFSStatus(text); }

void errorBox(const std::string& text) { platform::MsgBox(text, platform::kMbOK, "Fehlermitteilung"); }

// Only Yes goes on.
bool ask(const std::string& text, bool defaultNo = false) {
  // With defaultNo the second button is the default. No and Cancel both count as refusal.
  const int flags = platform::kMbYesNoCancel | (defaultNo ? platform::kMbDefaultButton2 : 0);
  return platform::MsgBox(text, flags, "Sicherheitsabfrage") == platform::kIdYes;
}

// Reports a failure twice: in a modal box and on the status line.
void error(const std::string& text) {
  errorBox(text);
  status(text);
}

// Input mode is -1 and show mode is 0. In show mode every mark helper below does nothing, and each
// helper also skips a hook that is not bound.
bool marking() { return GEOPointShow == -1; }
void drawMark(int32_t i) {
  if (marking() && GEOMarks.draw) GEOMarks.draw(i);
}
void clearMark(int32_t i) {
  if (marking() && GEOMarks.clear) GEOMarks.clear(i);
}
void resetMarks() {
  if (marking() && GEOMarks.reset) GEOMarks.reset();
}
// Crosses may overlap: remove from the highest number down, draw rising.
void clearMarksDownTo(int32_t lowest) {
  // Runs from GEOPointCount down to lowest. If lowest is above the count, nothing is cleared.
  for (int32_t i = GEOPointCount; i >= lowest; --i) clearMark(i);
}
void drawMarks(int32_t from, int32_t to) {
  for (int32_t i = from; i <= to; ++i) drawMark(i);
}

void refresh() {
  if (GEOWindow.refresh) GEOWindow.refresh();
}
void showWindow() {
  if (GEOWindow.show) GEOWindow.show();
}
void showStore0() {
  int32_t store = 0;
  HFS().PICShoStore(store);
}
// Store 0 is shown again only in input mode, where crosses may have changed it.
void redraw() {
  if (marking()) showStore0();
}

// The file chosen, or empty after a cancel.
std::string chooseFile(bool save, const char* title, const char* filter) {
  // A cancelled dialog is recognised by a nonzero FIXErrCode, not by the returned name.
  std::string f = save ? SUBDatSaveDialog(title, filter) : SUBDatOpenDialog(title, filter);
  return FIXErrCode == 0 ? f : std::string{};
}

// Writes rows 1..n of the set: column 1 is 1, columns 2..5 from the columns
// `cols` of the set. Returns MATErrCode.
uint8_t writeSet(int32_t n, const std::array<int, 4>& cols, const char* comment, const std::string& file) {
  // Both codes are cleared first so that a stale code from an earlier call is not returned as this
  // write's result.
  FIXErrCode = 0;
  MATErrCode = 0;
  // Column 1 is the flag column and is always written as 1. saveBase passes {4,5,4,5}, so its file
  // holds base X,Y twice.
  MATMatrix m(n, 5);
  for (int32_t i = 1; i <= n; ++i) {
    m(i, 1) = 1;
    for (int j = 0; j < 4; ++j) m(i, j + 2) = GEOPointSet(i, cols[j]);
  }
  MatWrite(m, comment, 1, 1, file);
  return MATErrCode;
}

// Reads a matrix file into m; false (with the error told) on a read failure.
bool readFile(const std::string& file, MATMatrix& m, const std::string& failText) {
  FIXErrCode = 0;
  MATErrCode = 0;
  std::string comment;
  double user1 = 0, user2 = 0;
  MatRead(file, comment, user1, user2, m);
  if (MATErrCode != 0) {
    error(failText + std::to_string(MATErrCode));
    return false;
  }
  return true;
}

void addPoint() {
  // Once the set is full, a new pick is dropped without a message. Refresh still runs.
  if (GEOPointCount < GEOMaxPoints) {
    const int32_t n = ++GEOPointCount;
    GEOPointSet(n, 2) = GEOPickX;
    GEOPointSet(n, 3) = GEOPickY;
    drawMark(n);
    status("Passpunkt " + std::to_string(n) + " hinzugefügt.");
    showWindow();
    redraw();
  }
  refresh();
}

void deleteLastPoint() {
  // status returns void, so the action ends here and the count never goes below 0.
  if (GEOPointCount < 1) return status(kNoPointsText);
  clearMark(GEOPointCount);
  // The mark is cleared while its number is still valid. The post-decrement keeps the removed
  // number for the message.
  const int32_t old = GEOPointCount--;
  status("Passpunkt " + std::to_string(old) + " gelöscht.");
  refresh();
  redraw();
}

void moveBoundPoint() {
  const int32_t b = GEOBoundPoint;
  // A bound point outside 1..GEOPointCount leaves everything unchanged.
  if (b < 1 || b > GEOPointCount) return;
  // Crosses above b may overlap b's cross. For b=3 of 5, crosses 5, 4 and 3 are cleared, point 3
  // is moved and drawn, then 4 and 5 are drawn again.
  clearMarksDownTo(b);
  GEOPointSet(b, 2) = GEOPickX;
  GEOPointSet(b, 3) = GEOPickY;
  drawMark(b);
  status("Passpunkt " + std::to_string(b) + " versetzt.");
  drawMarks(b + 1, GEOPointCount);
  refresh();
  redraw();
}

void savePairs() {
  // Only rows that have both sides form pairs. With 7 control and 5 base points, 5 rows are
  // written.
  const auto n = static_cast<int32_t>(
      QRLVarArrayMin({static_cast<double>(GEOPointCount), static_cast<double>(GEOBaseCount)}));
  if (n <= 1) return error("Der aktuelle Passpunktsatz hat nicht wie erforderlich mindestens 2 gültige Passpunktpaare.");
  const std::string file = chooseFile(true, "Passpunktsatz sichern", "Passpunktdateien|*.pas");
  if (file.empty()) return status("Passpunktsatz sichern abgebrochen.");
  if (const uint8_t code = writeSet(n, {2, 3, 4, 5}, "Passpoint File", file); code != 0)
    status("Fehler beim Passpunktsatz sichern. Fehlercode: " + std::to_string(code));
  else
    status("Passpunktsatz sichern: " + std::to_string(n) + " Passpunktpaare gesichert.");
}

void loadPairs() {
  // Asks only when control points already exist. Any answer other than Yes keeps the current set.
  if (GEOPointCount > 0 && !ask("Alle bestehenden Passpunktpaare überschreiben?")) return;
  const std::string file = chooseFile(false, "Passpunktsatz laden", "Passpunktdateien|*.pas");
  if (file.empty()) return status("Passpunktsatz laden abgebrochen");
  MATMatrix m;
  if (!readFile(file, m, "Fehler beim Passpunktsatz laden. Fehlercode: ")) return;
  const int32_t rows = m.rows();
  if (rows <= 1) return error("Passpunktdatei hat nicht wie gefordert mindestens 2 Punkte.");
  if (rows > GEOMaxPoints) {
    errorBox("Passpunktdatei hat " + std::to_string(rows) + " Punkte. Es sind aber nur bis " +
             std::to_string(GEOMaxPoints) + " Punkte möglich.");
    return status("Passpunktdatei hat zu viele Punkte.");
  }
  if (m.cols() != 5)
    return error("Passpunktdatei hat nicht wie erforderlich 5 Spalten mit FLAG PASSX PASSY BASEX BASEY.");
  // The whole set is rebuilt as GEOMaxPoints rows by 5 before copying, so earlier base points
  // beyond the file's rows are dropped too.
  MatUnit1x1(GEOPointSet);
  MatZeros(GEOMaxPoints, 5, GEOPointSet);
  // Through GEOPlotLibraryMarks, this closes and reopens the cross table, so the old crosses go
  // before the new ones are drawn.
  resetMarks();
  // The file's flag column is ignored; only columns 2 to 5 are taken.
  for (int32_t i = 1; i <= rows; ++i) {
    for (int32_t j = 2; j <= 5; ++j) GEOPointSet(i, j) = m(i, j);
    drawMark(i);
  }
  // Both counts come from the file, so a loaded set is fully paired.
  GEOPointCount = rows;
  GEOBaseCount = rows;
  status("Passpunktsatz neu aus Datei " + file + " geladen.");
  refresh();
  redraw();
}

void burnInMarks() {
  if (GEOPointCount < 1) return status("Passpunkte einbrennen: Es sind keine gültigen Passpunkte da.");
  static const char* const kLines[] = {
      "Beim Einbrennen werden die Markierungen der Passpunkte  ", "unwiderruflich in den Bildhintergrund eingeschrieben.   ",
      "Die Kreuzchen bleiben damit immer in den Bilddaten, auch", "über ein Passpunktlöschen hinaus. Wenn man neue Pass-   ",
      "punkte setzt,  entstehen dann mehrfache Kreuzchen mit   ", "gleichen Nummern.                                       ",
      "Die Funktion dient vorrangig dem Test. Mit eingebrannten", "Punkten lässt sich leicht kontrollieren, ob geometrisch ",
      "transformierte Bilder tatsächlich pixelgenau passen.    ", "Soll fortgesetzt werden?                                "};
  std::string text;
  for (int k = 0; k < 10; ++k) {
    text += std::string(kLines[k]) + "\r\n";
    if (k == 1 || k == 5 || k == 8) text += "\r\n";
  }
  // No is the default button here, because burning marks in cannot be undone.
  if (!ask(text, true)) return;
  // Drawn over the marks already there, the crosses remember the marked pixels
  // as their background, so clearing them later leaves the marks in the image.
  drawMarks(1, GEOPointCount);
  status("Passpunkte einbrennen: " + std::to_string(GEOPointCount) + " Passpunkte eingebrannt. Fertig.");
}

void deleteAllPoints() {
  if (GEOPointCount < 1) return status(kNoPointsText);
  // Only the count is reset. The coordinates stay in columns 2 and 3 until they are overwritten.
  if (!ask("Alle bestehenden Passpunkte löschen?\r\n\r\n(Die Basispunkte bleiben erhalten.)")) return;
  clearMarksDownTo(1);
  GEOPointCount = 0;
  status("Alle Passpunkte gelöscht.");
  refresh();
  redraw();
}

void copyToBase() {
  // Copies only rows 1..GEOPointCount. Base rows beyond them stay in the matrix but fall outside
  // the new base count.
  if (GEOBaseCount > 0 && !ask("Alle bestehenden Basispunkte überschreiben?")) return;
  for (int32_t i = 1; i <= GEOPointCount; ++i) {
    GEOPointSet(i, 4) = GEOPointSet(i, 2);
    GEOPointSet(i, 5) = GEOPointSet(i, 3);
  }
  GEOBaseCount = GEOPointCount;
  status("Alle Passpunkte in Basispunkte kopiert.");
  refresh();
}

void swapSides() {
  if (GEOBaseCount > 0 && !ask("Passpunkte und Basispunkte tauschen?")) return;
  clearMarksDownTo(1);
  // The copy is needed because swapping in place would overwrite column 2 before it is read. All
  // GEOMaxPoints rows are swapped, including rows past both counts.
  const MATMatrix copy = GEOPointSet;
  for (int32_t i = 1; i <= GEOMaxPoints; ++i) {
    GEOPointSet(i, 2) = copy(i, 4);
    GEOPointSet(i, 3) = copy(i, 5);
    GEOPointSet(i, 4) = copy(i, 2);
    GEOPointSet(i, 5) = copy(i, 3);
  }
  // After the swap the old base points are the control points, so their crosses are drawn.
  std::swap(GEOPointCount, GEOBaseCount);
  drawMarks(1, GEOPointCount);
  status("Passpunkte und Basispunkte getauscht.");
  redraw();
  refresh();
}

void copyToControl() {
  if (GEOPointCount > 0 && !ask("Alle bestehenden Passpunkte mit den Basispunkten überschreiben?")) return;
  // Old crosses are dropped before the base points are drawn as control points.
  resetMarks();
  for (int32_t i = 1; i <= GEOBaseCount; ++i) {
    GEOPointSet(i, 2) = GEOPointSet(i, 4);
    GEOPointSet(i, 3) = GEOPointSet(i, 5);
    drawMark(i);
  }
  GEOPointCount = GEOBaseCount;
  status("Alle Basispunkte in Passpunkte zurückkopiert.");
  redraw();
  refresh();
}

void saveBase() {
  // At least two base points are required, the same minimum that savePairs applies to pairs.
  if (GEOBaseCount < 2) return error("Der aktuelle Passpunktsatz hat nicht wie erforderlich mindestens 2 gültige Basispunkte.");
  const std::string file = chooseFile(true, "Basispunkte in Nullpunktdatei sichern", "Basispunktdateien|*.paz");
  if (file.empty()) return status("Basispunkte in Nullpunktdatei sichern abgebrochen.");
  // The base columns are written twice, filling columns 2 to 5 of the file.
  if (const uint8_t code = writeSet(GEOBaseCount, {4, 5, 4, 5}, "Zeropoint File", file); code != 0)
    error("Fehler beim Basispunkte in Nullpunktdatei sichern. Fehlercode: " + std::to_string(code));
  else
    status("Basispunkte in Nullpunktdatei gesichert: Fertig.");
}

void loadBase() {
  if (GEOBaseCount > 0 && !ask("Alle bestehenden Basispunkte überschreiben?")) return;
  const std::string file = chooseFile(false, "Basispunkte laden", "Basispunktdateien|*.paz");
  if (file.empty()) return status("Basispunkte laden abgebrochen");
  MATMatrix m;
  if (!readFile(file, m, "Fehler beim Basispunkte laden. Fehlercode: ")) return;
  const int32_t rows = m.rows();
  if (rows <= 1) return error("Basispunktdatei hat nicht wie erforderlich mindestens 2 Punkte.");
  if (m.cols() != 5) return error("Basispunktdatei hat nicht wie erforderlich 5 Spalten FLAG BX BY BX BY.");
  // The set holds no more than its 1200 rows.
  if (rows > GEOMaxPoints)
    return error("Basispunktdatei hat " + std::to_string(rows) + " Punkte. Es sind aber nur bis " +
                 std::to_string(GEOMaxPoints) + " Punkte möglich.");
  // Keeps the base count from falling below the control count. For example, with 10 control
  // points, a file of 8 rows is refused.
  if (rows < GEOPointCount)
    return error(
        "Punktverwirrung: Basispunktdatei hat weniger Basispunkte, als Passpunkte da sind. Lesen wird abgelehnt.");
  // Only the base columns are taken from the file; the control columns stay as they are.
  for (int32_t i = 1; i <= rows; ++i) {
    GEOPointSet(i, 4) = m(i, 4);
    GEOPointSet(i, 5) = m(i, 5);
  }
  GEOBaseCount = rows;
  refresh();
  status("Basispunkte neu aus Datei " + file + " geladen.");
}

void deleteAllBase() {
  if (GEOBaseCount < 1) return status("Es gibt keine Basispunkte, die gelöscht werden könnten ...");
  if (!ask("Alle bestehenden Basispunkte löschen?\r\n\r\n(Die Passpunkte bleiben erhalten.)")) return;
  // Only the count is cleared. Columns 4 and 5 keep their values until something overwrites them.
  GEOBaseCount = 0;
  status("Alle Basispunkte gelöscht.");
  refresh();
}

void deleteEverything() {
  if (GEOPointCount == 0 && GEOBaseCount == 0) return status(kNoPointsText);
  if (!ask("Es sollen alle Passpunktpaare, d. h. alle Passpunkte und Basispunkte gelöscht werden.\r\n\r\n"
           "Alles löschen?"))
    return;
  clearMarksDownTo(1);
  GEOPointCount = 0;
  GEOBaseCount = 0;
  refresh();
  status("Alle Passpunkte und alle Basispunkte komplett gelöscht.");
  redraw();
}

void showHelp() {
  // Without a bound help hook, only a status message is shown.
  if (SUBHelpShowPageHook)
    SUBHelpShowPageHook("Passpunkteingabe", "");
  else
    status("Hilfeseite noch nicht verfügbar: Passpunkteingabe.");
}

void closeWindow() {
  // Without a bound window close hook, the close steps run directly.
  if (GEOWindow.close)
    GEOWindow.close();
  else
    GEODialogCloseSteps();
}

// Runs f with COORDMODE 1 and restores the previous mode, also after a fault.
template <class F>
void inGeoMode(F&& f) {
  // The destructor puts back the saved COORDMODE even when f throws.
  struct Restore {
    int32_t mode;
    ~Restore() { COORDMODE = mode; }
  } restore{COORDMODE};
  COORDMODE = 1;
  f();
}

}  // namespace

void GeoPasspointMenüDo(int16_t& Index) {
  // Index values come from the menu. An unknown index does nothing.
  switch (Index) {
    case 20: return showWindow();
    case 40: return addPoint();
    case 60: return deleteLastPoint();
    case 63: return moveBoundPoint();
    case 80: return savePairs();
    case 100: return loadPairs();
    case 110: return burnInMarks();
    case 120: return deleteAllPoints();
    case 140: return copyToBase();
    case 145: return swapSides();
    case 150: return copyToControl();
    case 160: return saveBase();
    case 180: return loadBase();
    case 200: return deleteAllBase();
    case 240: return deleteEverything();
    case 510: return showHelp();
    case 520: return closeWindow();
    default: return;
  }
}

// Gives the number of complete pairs, the same minimum that savePairs takes.
int32_t GEOValidPairs() { return GEOPointCount < GEOBaseCount ? GEOPointCount : GEOBaseCount; }

void GEODialogOpen() {
  // If input mode is already on, the window is only shown; marks are not reset or drawn again.
  if (GEOPointShow == -1) return showWindow();
  GEOPointShow = -1;
  // Pointer 2 stays set while points are picked. GEODialogCloseSteps sets it back to 0.
  HFS().SetPictureMousePointer(2);
  if (GEOMarks.start) GEOMarks.start();
  PLTToolIndex = 1;
  showWindow();
  // The cross table is reopened before all existing control points are drawn, so no cross is drawn
  // twice.
  resetMarks();
  drawMarks(1, GEOPointCount);
  refresh();
  status("Passpunkteingabe ist eröffnet. Click=Punkt, Rechtsclick=Kontextmenü.");
  showStore0();
}

void GEOShowOpen() {
  // Going from input to show mode closes the input dialog first, which removes its crosses.
  if (GEOPointShow == -1) closeWindow();
  GEOPointShow = 0;
  showWindow();
  status("Passpunktanzeige ist aktiviert.");
}

void GEODialogCloseSteps() {
  // The marks hook is only closed in input mode. Ending show mode only reports it.
  if (GEOPointShow == -1) {
    if (GEOMarks.close) GEOMarks.close();
    GEOPointShow = 0;
    showStore0();
    status("Passpunktdialog beendet. Alle Punktmarken wieder gelöscht.");
  } else {
    status("Passpunktanzeige beendet.");
  }
  HFS().SetPictureMousePointer(0);
}

// Clears the set and both modes' state, but leaves GEOBaseCount unchanged.
void GEOResetPointSet() {
  MatZeros(GEOMaxPoints, 5, GEOPointSet);
  GEOPointCount = 0;
  GEOPointShow = 0;
  GEOCaughtPoint = -1;
}

// Every mark hook except start runs its plot calls on store 0 with PLTCrossTable1 under COORDMODE
// 1, and the previous mode is restored afterwards. start sets COORDMODE 1 through PLTSet and does
// not restore it.
GEOMarkSeam GEOPlotLibraryMarks() {
  GEOMarkSeam s;
  s.draw = [](int32_t i) {
    inGeoMode([i] {
      // A list indexed 1..2 holding the X,Y of row i as the cross position.
      QRLList<double> p(1, 2);
      p(1) = GEOPointSet(i, 2);
      p(2) = GEOPointSet(i, 3);
      PLTCrossSet(RMMat[0], 0, p, i, PLTCrossTable1);
    });
  };
  s.clear = [](int32_t i) { inGeoMode([i] { PLTCrossClear(RMMat[0], 0, i, PLTCrossTable1); }); };
  s.close = [] { inGeoMode([] { PLTCrossClose(RMMat[0], 0, PLTCrossTable1); }); };
  s.reset = [] {
    inGeoMode([] {
      PLTCrossClose(RMMat[0], 0, PLTCrossTable1);
      PLTCrossOpen(RMMat[0], 0, PLTCrossTable1);
    });
  };
  s.start = [] {
    PLTInit();
    PLTSet("COORDMODE", 1.0);
  };
  return s;
}

// Until this runs, GEOMarks is unbound, so every mark helper above skips drawing.
void geometryBindCommands() {
  GEOMarks = GEOPlotLibraryMarks();
  RESGeoInterpolateHook = &GEOInterpolateForRaster;
  SUBNetHelmertHook = &SUBGsvHelmert;
  GRSBindCommands();
  GEOTransformBindCommands();
  GEOUtilityBindCommands();
  HARBindCommands();
  // The step also resets the interpolation state of QPSUBGEO.
  DINIRegisterStep("MatZeros", +[] {
    GEOInterpolationReset();
    GEOResetPointSet();
  });
}
