// The File menu: new images from one or two parameter dialogs, the file
// commands, write protection, import and export, the file services, printing
// the displayed picture, the options window, the recent files and exit.
//
// Dialogs work on copies: the remembered values take what was confirmed with
// OK, so a cancel leaves them (and CMDExtraPar/CMDExtraStr) as they were and
// issues no command.
#include <QLabel>
#include <QMainWindow>
#include <QPixmap>
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QMSQUEEZ.h"
#include "core/QRLLIB.h"
#include "menus/HF_menus.h"
#include "menus/HF_menus_internal.h"
#include "menus/QFPRINTE.h"
#include "platform/text.h"

namespace {

// One row of the command table. The control and the Index select an item, and name and type go to
// HFMenuSqueeze unchanged. HFFileCommandOf returns the first matching row, so a control and Index
// pair should appear only once.
struct FileCommand {
  std::string_view control;
  int16_t index;
  const char* name;
  const char* type;
};

// The items that issue one command with all numbers 0 and both strings empty.
constexpr FileCommand kFileCommands[] = {
    {"mnuDatei", 2, "Öffnen", "NEW"},
    {"mnuDatei", 3, "Speichern", "SAV"},
    {"mnuDatei", 4, "Speichern unter ...", "SAV"},
    {"mnuDatei", 5, "Schliessen", "SAV"},
    {"mnuDatei", 8, "Kopf speichern", "HDS"},
    {"mnuDatei", 9, "Löschen", "SAV"},
    {"mnuDatei", 41, "Bitmap-Import", "NEW"},
    {"mnuDatei", 42, "Bitmap-Export", "RON"},
    {"mnuDatei", 43, "Tiff-Import", "NEW"},
    {"mnuDatei", 44, "Tiff-Export", "RON"},
    {"mnuDatei", 47, "Rohdaten-Import", "NEW"},
    {"mnuDatei", 48, "Rohdaten-Export", "RON"},
    {"mnuDatei", 86, "Flt-Import", "NEW"},
    {"mnuDatei", 88, "Flt-Export", "RON"},
    {"mnuDatei", 96, "ArcAsciiGrid-Import", "NEW"},
    {"mnuDatei", 98, "ArcAsciiGrid-Export", "RON"},
    {"mnuDTEDDatei", 11, "Dt1-Import", "NEW"},
    {"mnuDTEDDatei", 13, "Dt1-Import/gekachelt", "NEW"},
    {"mnuDTEDDatei", 21, "Dt2-Import", "NEW"},
    {"mnuDTEDDatei", 23, "Dt2-Import/gekachelt", "NEW"},
    {"mnuLstImport", 11, "Listen-Import", "NEW"},
    {"mnuLstImport", 21, "Listen-Import/speichergepuffert", "NEW"},
    {"mnuLstImport", 31, "Listen-Import/dateigepuffert", "NEW"},
    {"mnuHgtBilDatei", 1, "Hgt-Einstellungen", "NIL"},
    {"mnuHgtBilDatei", 3, "Hgt-Import", "NEW"},
    {"mnuHgtBilDatei", 5, "Hgt-Import/gekachelt", "NEW"},
    {"mnuHgtBilDatei", 7, "Hgt-Export", "RON"},
    {"mnuHgtBilDatei", 23, "Bil-Import", "NEW"},
    {"mnuHgtBilDatei", 25, "Bil-Import/gekachelt", "NEW"},
    {"mnuHgtBilDatei", 27, "Bil-Export", "RON"},
    {"mnuWeitereDatei", 31, "Tetrabild-Import", "NEW"},
    {"mnuWeitereDatei", 33, "Tetrabild-Export", "RON"},
    {"mnuWeitereDatei", 41, "Dem-Import", "NEW"},
    {"mnuImportExportService", 22, "Text-Datei bearbeiten", "NIL"},
    {"mnuImportExportService", 62, "Service-Cr2CrLf", "NIL"},
};

// Issues the tabled command of the item; false when the item has none.
bool issueTabled(std::string_view control, int16_t Index) {
  // Finds the item in kFileCommands. For example ("mnuDatei", 3) yields "Speichern" with type
  // "SAV", while ("mnuDatei", 7) has no row and yields two empty strings.
  const HFFileCommand c = HFFileCommandOf(control, Index);
  // An empty name is the only sign of a missing row, so nothing is issued. The click handlers here
  // ignore the false result.
  if (!*c.name) return false;
  // Only name and type are passed, so every number and string of the command takes the default of
  // HFMenuSqueeze.
  HFMenuSqueeze(c.name, c.type);
  return true;
}

// Sets the status text without refreshing the sink, unlike printDisplay, which calls refresh after
// setText.
void fileStatus(const std::string& text) { HFS().Text2().setText(text); }

// [x]: the nearest whole number, halves to even; beyond 32 bits the limit.
int32_t whole(double x) { return platform::clampToInt32(x); }

// ---- new images ---------------------------------------------------------------------------
void issueNewImage(int32_t width, int32_t height, int32_t bands, int32_t registration, double pixelSize,
                   double scale, const std::string& unit, const std::string& type, double southWestX,
                   double southWestY) {
  // The four whole numbers and two reals of the command are already taken, so the south-west
  // corner travels in these two globals. They must be set before HFMenuSqueeze runs, and callers
  // get here only after every dialog was confirmed.
  CMDExtraPar1 = southWestX;
  CMDExtraPar2 = southWestY;
  // The four whole numbers are width, height, bands and registration. The two reals are pixel size
  // and scale, and the two strings are unit and data type.
  HFMenuSqueeze("Neues Bild", "NEW", width, height, bands, registration, pixelSize, scale, unit, type);
}

// Fills an item's set the first time it is used. After that, initialized stays true, so later
// openings show the last confirmed values. Item 1 fills width, height and bands; items 2 to 6 fill
// the eight slots v that their dialogs read.
void firstValues(int16_t item, HFNewImageSet& m) {
  switch (item) {
    case 1: m.width = 800, m.height = 600, m.bands = 3; break;
    // 8 × 6 cm at 100 dpcm with 3 bands: newPaperSheet turns this into 800 × 600 pixels of 0.01
    // cm.
    case 2: m.v = {8, 6, 100, 3, 0, 0, 0, 0}; break;
    case 3:
    // The values are extent 80 × 60, corner 0,0, resolution or pixel size 100, scale number
    // 1000000, registration 0 and 3 bands. As a map sheet, 80 km at 1:1000000 is 8 cm, and 8 cm at
    // 100 dpcm is 800 pixels. As a map plane, 80 m over 100 m rounds to 1 and is raised to 2.
    case 4: m.v = {80, 60, 0, 0, 100, 1000000, 0, 3}; break;
    // 5 pixels per degree, registration 0 and 3 bands give 1800 × 900 pixels.
    case 5: m.v = {5, 0, 3, 0, 0, 0, 0, 0}; break;
    // A 1° × 1° model with its south-west pixel at 14°, 51° and 3 arcsec resolution gives 3600 / 3
    // = 1200 pixels each way.
    case 6: m.v = {1, 1, 14, 51, 3, 0, 0, 0}; break;
    default: break;
  }
  // Set after the switch, so the set counts as initialized even if no case matched.
  m.initialized = true;
}

// One four-value dialog over the values v[first .. first + 3] of the set;
// they take the entries only after OK. Labels "" with equal limits are hidden.
struct Field {
  // A slot with an empty label and min equal to max is hidden. Any other slot is shown with these
  // limits.
  const char* label;
  double min, max;
};
// On cancel it returns false and leaves m untouched. On OK it writes the shown slots back and
// returns true. So in two-dialog items, the first dialog's values are kept even if the second
// dialog is cancelled and no command is issued.
bool realDialog(const char* caption, const char* text, HFNewImageSet& m, size_t first, const Field (&f)[4]) {
  std::array<double, 4> v{};
  // A hidden slot is shown as 0, not with its remembered value.
  for (size_t i = 0; i < 4; ++i) v[i] = f[i].min == f[i].max && !*f[i].label ? 0.0 : m.v[first + i];
  bool aborted = false;
  QRLDialogDouble4(caption, text, f[0].label, f[0].min, f[0].max, v[0], f[1].label, f[1].min, f[1].max, v[1],
                   f[2].label, f[2].min, f[2].max, v[2], f[3].label, f[3].min, f[3].max, v[3], aborted);
  if (aborted) return false;
  for (size_t i = 0; i < 4; ++i)
    if (!(f[i].min == f[i].max && !*f[i].label)) m.v[first + i] = v[i];
  return true;
}

constexpr Field kHidden{"", 0, 0};
// newPixelImage reuses only this label and passes its own limits of 1 and 4 to the whole-number
// dialog.
constexpr Field kBands{"1=MONO, 2=XY, 3=RGB, 4=CMYK", 1, 4};
constexpr Field kCorner{"0=pixel center, 1=pixel corner", 0, 1};

// Works on width, height and bands directly; this item's slots v are not read.
void newPixelImage(HFNewImageSet& m) {
  // The fourth field is hidden by its empty label and 0,0 limits, and its value is ignored.
  int32_t w = m.width, h = m.height, b = m.bands, hidden = 0;
  bool aborted = false;
  QRLDialogLong4("Neues Pixelbild im Pixelmaß",
                 "Das Pixelbild wird immer im Datentyp Byte und Einheit E=0,1 mm angelegt.", "Bildbreite (Pixel)", 1,
                 262144, w, "Bildhöhe (Pixel)", 1, 262144, h, kBands.label, 1, 4, b, "", 0, 0, hidden, aborted);
  // On cancel, width, height and bands keep their previous values and no command is issued.
  if (aborted) return;
  m.width = w, m.height = h, m.bands = b;
  // For this item, pixel size and scale are 1, the unit is E, and registration and corner are 0.
  issueNewImage(w, h, b, 0, 1.0, 1.0, "E", "BYTE", 0, 0);
}

void newPaperSheet(HFNewImageSet& m) {
  if (!realDialog("Neues Papierblatt im Zentimetermaß (RGB)", "Das Papierblatt wird immer im Datentyp Byte angelegt.",
                  m, 0,
                  {{"Bildbreite (cm)", 0.01, 10000},
                   {"Bildhöhe (cm)", 0.01, 10000},
                   {"Bildauflösung (dpcm)", 0.01, 10000},
                   kBands}))
    return;
  // The slots, taken by reference in dialog order: 0 to 3 come from the first dialog and 4 to 7
  // from the second.
  const auto& [A, B, C, D, E, F, G, H] = m.v;
  // Centimetres times dots per centimetre, rounded by whole: 8 cm at 100 dpcm gives 800 pixels.
  m.width = whole(C * A), m.height = whole(C * B), m.bands = whole(D);
  // The pixel size is the inverse resolution, 1/100 = 0.01 cm in the example.
  issueNewImage(m.width, m.height, m.bands, 0, 1 / C, 1.0, "CM", "BYTE", 0, 0);
}

void newMapSheet(HFNewImageSet& m) {
  const char* text = "Das Kartenblatt wird immer mit Datentyp Byte angelegt.";
  if (!realDialog("Neues Kartenblatt im Kilometermaß, Dialog 1/2", text, m, 0,
                  {{"Kartenblattbreite (km)", 0.001, 100000},
                   {"Kartenblatthöhe (km)", 0.001, 100000},
                   {"SW-Eckkoordinate x (km)", -100000, 100000},
                   {"SW-Eckkoordinate y (km)", -100000, 100000}}))
    return;
  // Slots 4 to 7 hold resolution, scale number, registration and bands.
  if (!realDialog("Neues Kartenblatt im Kilometermaß, Dialog 2/2", text, m, 4,
                  {{"Kartenauflösung (dpcm)", 1, 10000}, {"Referenzmaßstabszahl", 1, 1000000000}, kCorner, kBands}))
    return;
  const auto& [A, B, C, D, E, F, G, H] = m.v;
  // At scale 1:F, F / 100000 is the kilometres per centimetre of sheet, so A divided by it is the
  // sheet width in cm. With 80 km at 1:1000000 and 100 dpcm: 80 / 10 × 100 = 800. Sizes below 2
  // become 2.
  m.width = std::max(whole(E * A / (F / 100000)), 2);
  m.height = std::max(whole(E * B / (F / 100000)), 2);
  m.bands = whole(H);
  // The pixel size in kilometres is taken from the rounded and clamped width, so it matches the
  // image actually created. The corner is passed in kilometres.
  issueNewImage(m.width, m.height, m.bands, whole(G), A / m.width, F, "KM", "BYTE", C, D);
}

void newMapPlane(HFNewImageSet& m) {
  const char* text = "Die Kartenebene wird immer im Datentyp Byte angelegt.";
  if (!realDialog("Neue Kartenebene im Metermaß, Dialog 1/2", text, m, 0,
                  {{"Kartenebenenbreite (m)", 0.001, 100000},
                   {"Kartenebenenhöhe (m)", 0.001, 100000},
                   {"SW-Eckkoordinate x (m)", -100000000, 100000000},
                   {"SW-Eckkoordinate y (m)", -100000000, 100000000}}))
    return;
  if (!realDialog("Neue Kartenebene im Metermaß, Dialog 2/2", text, m, 4,
                  {{"Pixelgröße (m)", 0.001, 1000000}, {"Referenzmaßstabszahl", 1, 1000000000}, kCorner, kBands}))
    return;
  const auto& [A, B, C, D, E, F, G, H] = m.v;
  // Extent over pixel size: 80 m over 100 m rounds to 1 and is raised to 2. The pixel size passed
  // on remains E as entered.
  m.width = std::max(whole(A / E), 2);
  m.height = std::max(whole(B / E), 2);
  m.bands = whole(H);
  issueNewImage(m.width, m.height, m.bands, whole(G), E, F, "M", "BYTE", C, D);
}

void newEarthMap(HFNewImageSet& m) {
  if (!realDialog("Neue Erdkarte als quadratische Plattkarte (geographic projection)",
                  "Die Erdkarte wird immer im Datentyp Byte angelegt.", m, 0,
                  {{"Pixel pro Grad", 0.1, 20}, kCorner, kBands, kHidden}))
    return;
  const auto& [A, B, C, D, E, F, G, H] = m.v;
  // Pixels per degree times 360 and 180: a value of 5 gives 1800 × 900.
  m.width = whole(A * 360), m.height = whole(A * 180), m.bands = whole(C);
  // The pixel size is 1/A degree, the corner is fixed at -180,-90 and the scale number at
  // 100000000.
  issueNewImage(m.width, m.height, m.bands, whole(B), 1 / A, 100000000, "DEGREE", "BYTE", -180, -90);
}

void newElevationModel(HFNewImageSet& m) {
  if (!realDialog("Neues Höhenmodell im Gradmaß, Dialog 1/2",
                  "Das Höhenmodell wird immer monochrom, mit Datentyp Fixpoint und Referenzmaßstab 1:1000000 angelegt.",
                  m, 0,
                  {{"Modellausdehnung West-Ost (°)", 0.001, 10000},
                   {"Modellausdehnung Nord-Süd (°)", 0.001, 10000},
                   {"Geogr. Länge SW-Pixel (°)", -360, 360},
                   {"Geogr. Breite SW-Pixel (°)", -90, 90}}))
    return;
  if (!realDialog("Neues Höhenmodell im Gradmaß, Dialog 2/2",
                  "Das Höhenmodell wird immer monochrom, mit Datentyp Fixpoint und Maßstab 1:1000000 angelegt.", m, 4,
                  {{"Auflösung in Arcsec (1/3600°)", 0.001, 36000},
                   {"0=pixelmittig, 1=pixelschnittig", 0, 1},
                   kHidden,
                   kHidden}))
    return;
  const auto& [A, B, C, D, E, F, G, H] = m.v;
  // Extent in arcsec over resolution in arcsec: 1° at 3 arcsec gives 3600 / 3 = 1200 pixels. The
  // height is computed the same way from B.
  m.width = whole(A * 3600 / E), m.height = whole(B * 3600 / E), m.bands = 1;
  // A width that rounds to 0 becomes the command's least width of 2; the
  // pixel size follows that width instead of dividing by zero.
  const double pixelSize = A / (m.width > 0 ? m.width : 2);
  // Slots 6 and 7 are hidden and unused. One band, scale number 1000000 and data type FIXPOINT are
  // fixed.
  issueNewImage(m.width, m.height, 1, whole(F), pixelSize, 1000000, "DEGREE", "FIXPOINT", C, D);
}

// ---- write protection -------------------------------------------------------------------------
bool accumulatorHasFile() {
  // The accumulator's file name is slot 0. An empty name, or one beginning with '<', counts as no
  // file.
  const std::string& f = RMFileName[0];
  return !f.empty() && f[0] != '<';
}

void setProtectionLabel(const char* text) {
  // With no host, or no label named LabGeschützt, the label stays as it is; the protection still
  // changes.
  QMainWindow* host = HFMenuHost();
  if (!host) return;
  if (auto* label = host->findChild<QLabel*>(QString::fromUtf8("LabGeschützt"))) label->setText(QString::fromUtf8(text));
}

void clearWriteProtection() {
  // Each failure reports its reason and returns before GLBReadOnly changes, so a repeated click
  // only writes a message.
  if (!accumulatorHasFile()) return fileStatus("Schreibschutz löschen fehlgeschlagen: Keine gültige Datei.");
  if (GLBReadOnly == 0) return fileStatus("Schreibschutz löschen fehlgeschlagen: Ist schon gelöscht.");
  // Here 0 is the cleared state and -1 the set state, the same two values the checks test.
  GLBReadOnly = 0;
  setProtectionLabel("Lösche Schreibschutz ...");
  fileStatus("Schreibschutz für Bilddatei des Akkumulators gelöscht.");
  // Reset after every successful change in either direction.
  RMShown = 0;
}

void setWriteProtection() {
  if (!accumulatorHasFile()) return fileStatus("Schreibschutz setzen fehlgeschlagen: Keine gültige Datei.");
  if (GLBReadOnly == -1) return fileStatus("Schreibschutz setzen fehlgeschlagen: Bereits gesetzt.");
  GLBReadOnly = -1;
  fileStatus("Schreibschutz für Bilddatei des Akkumulators gesetzt.");
  setProtectionLabel("Setze Schreibschutz ...");
  RMShown = 0;
}

// ---- export dialogs -----------------------------------------------------------------------------
void exportXyzList() {
  // Held by reference, so the confirmed decimals and separator persist in HFFileMenu for the next
  // opening.
  HFFileMenuMemory& r = HFFileMenu;
  int32_t xy = r.xyzDecimalsXY, z = r.xyzDecimalsZ, sep = r.xyzSeparator, hidden = 0;
  bool aborted = false;
  // Decimals range from -1 (the standard) to 16. The separator is 0 for space or 1 for tab, and
  // the fourth field is hidden.
  QRLDialogLong4("Export in XYZ Liste (Textdatei)", "Anzahl der Nachkommastellen (-1=Standard)",
                 "Nachkommastellen X, Y:", -1, 16, xy, "Nachkommastellen Höhe:", -1, 16, z, "0=Space, 1=Tab getrennt",
                 0, 1, sep, "", 0, 0, hidden, aborted);
  if (aborted) return;
  // Stored only after OK, so a cancel keeps the old values and issues nothing.
  r.xyzDecimalsXY = xy, r.xyzDecimalsZ = z, r.xyzSeparator = sep;
  HFMenuSqueeze("Listen-Export", "RON", xy, z, sep);
}

void exportStl() {
  HFFileMenuMemory& r = HFFileMenu;
  int32_t model = r.stlModel, base = r.stlBaseHeight, decimals = r.stlDecimals, invert = r.stlInvert;
  bool aborted = false;
  QRLDialogLong4("Export in STL",
                 "Nachkommastellenmodi: -2=Ganzzahlmodus (0 Stellen)   -1=Testmodus (immer 4 Stellen)   "
                 "0=Standardmodus (exakt)   1-10=Variabel-Modi (1-10 Stellen/mit Grundplatte)  11-20=Native Modi "
                 "(1-10 Stellen/Körper kann konvex werden)",
                 "Modell: 0=Körper, 1=Oberfläche:", 0, 1, model, "Grundflächenhöhe (für Modell Körper)", -10000, 10000,
                 base, "Nachkommastellenmodus (-2 ... 20):", -2, 20, decimals,
                 "Normalenvektoren invertieren: 0=nein, 1=ja", 0, 1, invert, aborted);
  if (aborted) return;
  r.stlModel = model, r.stlBaseHeight = base, r.stlDecimals = decimals, r.stlInvert = invert;
  // The command takes the decimals mode first, then model, base height and invert. This differs
  // from the dialog order, so match them by name and not by position.
  HFMenuSqueeze("STL-Export", "RON", decimals, model, base, invert);
}

// ---- printing -------------------------------------------------------------------------------------
void printDisplay() {
  fileStatus("Drucken ...");
  QFPRINTE* f = QFPRINTEForm.get();
  f->hide();
  // The form's margin around its picture, measured before the picture is resized, so the same
  // margin can be restored around the new size.
  const int allowanceWidth = f->width() - f->Picture1->width();
  const int allowanceHeight = f->height() - f->Picture1->height();
  QWidget* display = nullptr;
  // The displayed picture is the host's child widget named Picture1. Without a host or such a
  // widget, display stays null.
  if (QMainWindow* host = HFMenuHost()) display = host->findChild<QWidget*>(QStringLiteral("Picture1"));
  // Without a display, the form's picture keeps its previous content and size, and that is what
  // gets printed.
  if (display) {
    f->Picture1->setPixmap(display->grab());
    f->Picture1->resize(display->size());
  }
  // The new picture size plus the margins measured above.
  f->resize(f->Picture1->width() + allowanceWidth, f->Picture1->height() + allowanceHeight);
  const bool printed = f->PrintForm();
  // Unloaded whatever PrintForm returned.
  QFPRINTEForm.unload();
  platform::StatusSink& s = HFS().Text2();
  // A job that no printer took is not reported as handed over.
  s.setText(printed ? "Aktuelle Bildanzeige an Drucker übergeben."
                    : "Drucken fehlgeschlagen: Kein Drucker verfügbar.");
  s.refresh();
}

}  // namespace

// A linear search of kFileCommands in which the first row matching both control and Index wins;
// otherwise both strings come back empty. The returned pointers refer to the table's literals.
HFFileCommand HFFileCommandOf(std::string_view control, int16_t Index) {
  for (const FileCommand& c : kFileCommands)
    if (c.control == control && c.index == Index) return {c.name, c.type};
  return {"", ""};
}

// Six Index values have handlers of their own. Every other Index is looked up in the table and
// does nothing if it has no row.
void mnuDatei_Click(int16_t Index) {
  switch (Index) {
    case 11: clearWriteProtection(); return;
    case 12: setWriteProtection(); return;
    case 58: exportXyzList(); return;
    case 108: exportStl(); return;
    case 271: printDisplay(); return;
    // The options entry takes no Index, so its plain body runs if one is registered; otherwise the
    // status line reports the item as not available.
    case 281: HFMenuRun(HFMenuBody::QFSHOOPT); return;
    default: issueTabled("mnuDatei", Index); return;
  }
}

void mnuNeu_Click(int16_t Index) {
  if (Index < 1 || Index > 6) return;
  // The set is chosen by Index itself, so slot 0 of newImage is not used and each item keeps its
  // own values.
  HFNewImageSet& m = HFFileMenu.newImage[static_cast<size_t>(Index)];
  if (!m.initialized) firstValues(Index, m);
  switch (Index) {
    case 1: newPixelImage(m); break;
    case 2: newPaperSheet(m); break;
    case 3: newMapSheet(m); break;
    case 4: newMapPlane(m); break;
    case 5: newEarthMap(m); break;
    case 6: newElevationModel(m); break;
    default: break;
  }
}

void mnuDateiname_Click(int16_t Index) {
  if (Index < 1 || Index > 8) return;
  const std::string path = GLBRecentFiles[static_cast<size_t>(Index)];
  // An empty recent-file slot issues nothing.
  if (path.empty()) return;
  // The path goes in as the first string, with all numbers 0.
  HFMenuSqueeze("Öffnen (Dateiname)", "NEW", 0, 0, 0, 0, 0, 0, path);
}

void mnuDateiExit_Click() { HFMenuSqueeze("Beenden", "CPX"); }

void mnuDTEDDatei_Click(int16_t Index) { issueTabled("mnuDTEDDatei", Index); }

void mnuLstImport_Click(int16_t Index) {
  if (Index != 41) {
    issueTabled("mnuLstImport", Index);
    return;
  }
  // If a factor is missing, the dialog starts from 10 and 10000, which give 1 and 4 decimals.
  const double factorXY = HFLstFactorXY ? *HFLstFactorXY : 10;
  const double factorZ = HFLstFactorZ ? *HFLstFactorZ : 10000;
  // Decimals are the base-10 logarithm of the factor: 10 gives 1.001, rounded to 1, and 10000
  // gives 4.001, rounded to 4.
  int32_t xy = whole(std::log10(factorXY) + 0.001), z = whole(std::log10(factorZ) + 0.001), h3 = 0, h4 = 0;
  bool aborted = false;
  QRLDialogLong4("Präzision des gepufferten Importes Liste XYZ wählen",
                 "Es können mehr Nachkommastellen eingestellt werden, dies verringert aber den zulässigen "
                 "Maximalbetrag wie folgt: \r\n0 Stellen: ±2 000 000 000  |  1 Stelle: ±200 000 000  |  2 Stellen: "
                 "±20 000 000  |  3 Stellen: ±2 000 000  |  4 Stellen: ±200 000",
                 "Nachkommastellen X und Y (Richtwert 1)", 0, 8, xy, "Nachkommastellen Höhe (Richtwert 4)", 0, 8, z,
                 "", 0, 0, h3, "", 0, 0, h4, aborted);
  if (aborted) return;
  // Nothing is stored here, so the next opening starts again from the factors.
  HFMenuSqueeze("Listen-Import/Präzision", "NIL", xy, z);
}

void mnuHgtBilDatei_Click(int16_t Index) { issueTabled("mnuHgtBilDatei", Index); }
void mnuWeitereDatei_Click(int16_t Index) { issueTabled("mnuWeitereDatei", Index); }
void mnuImportExportService_Click(int16_t Index) { issueTabled("mnuImportExportService", Index); }

void mnuMSBLSB_Click(int16_t Index) {
  // Only 2, 4, 8, 16 and 32 issue the command, with the Index as its first number; any other Index
  // is ignored.
  if (Index == 2 || Index == 4 || Index == 8 || Index == 16 || Index == 32)
    HFMenuSqueeze("Service-MSB2LSB", "NIL", Index);
}
