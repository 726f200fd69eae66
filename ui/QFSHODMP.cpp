// QFSHODMP: the pixel dump window, read-only or editing.
#include "ui/QFSHODMP.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QMSQUEEZ.h"
#include "core/QRLLIB.h"
#include "core/commands/QPSUBBIL.h"
#include "fixlib/FIXLIB.h"
#include "matlib/QRLLIB_numbers.h"
#include "platform/dialogs.h"
#include "platform/keys.h"
#include "platform/locale.h"
#include "platform/qt/keymap.h"
#include "platform/text.h"
#include "ui/QRLLIB_numbox_qt.h"

using forms::makeControl;
using forms::qs;
using forms::ss;
using forms::twRect;

namespace {

constexpr const char* kDumpHelp =
    "Dumpmode:  Pfeiltasten bewegen Bild. Aktueller Wert kann mit »Lesen«, »Schreiben«, "
    "Ziffern/Minus/Dezimalpunkt/<BS> bearbeitet werden.";
constexpr const char* kOverflow = "Puffer ist übergelaufen. Undo geht nicht mehr.";
const QColor kDumpFore(0, 0, 64), kDumpBack(192, 192, 208);
const QColor kPaintFore(224, 112, 0), kPaintBack(255, 240, 192);
const QColor kEditFore(255, 0, 0), kEditBack(255, 192, 192);

const FIXHeader& header() { return RMHeader[0]; }
ImageMatrix& pixels() { return RMMat[0]; }
int32_t imgX() { return header().ImgXXXX.lo; }
int32_t imgY() { return header().ImgYYYY.lo; }
int32_t imgB() { return header().ImgNofB.lo; }
// Bands the accumulator's array really holds.
int32_t arrayBands() {
  // An empty matrix counts as 0 bands; otherwise bhi() is held to 0..INT32_MAX so the narrowing
  // cast cannot wrap, e.g. a bhi of 3 gives 3 and a negative one gives 0.
  const ImageMatrix& m = pixels();
  return m.empty() ? 0 : static_cast<int32_t>(std::clamp<int64_t>(m.bhi(), 0, INT32_MAX));
}

// The Single's general form (shortest text, locale decimal sign).
std::string singleText(float v) { return platform::formatNumber(static_cast<double>(v), 7); }
// A value as the window writes it into the value box: with the decimal point.
std::string pointText(float v) {
  // Under a comma locale, singleText(1.5f) gives "1,5" and the replace turns it into "1.5", the
  // form the value box's tooltip asks for.
  std::string t = singleText(v);
  std::replace(t.begin(), t.end(), ',', '.');
  return t;
}
// The box's text as a number, "," or "." as the decimal point, held to single precision.
float boxValue(const std::string& text) {
  // The double is clamped to ±FLT_MAX before the cast, so an entry like 1e39 becomes FLT_MAX
  // rather than a float conversion out of range.
  const double d = QRLStrToDbl(text);
  return static_cast<float>(std::clamp(d, -double(FLT_MAX), double(FLT_MAX)));
}

// True only when a is a proper ancestor of w. The walk starts at w's parent, so w itself never
// counts, and a null w gives false. eventFilter uses it to spot a key press travelling up from a
// child to its parents.
bool shodmpStrictAncestor(const QObject* a, const QObject* w) {
  for (const QObject* p = w ? w->parent() : nullptr; p; p = p->parent())
    if (p == a) return true;
  return false;
}

// Holds a centre coordinate to 1..size. The upper bound is applied first, so a size below 1 still
// yields 1. With size 100, v = 0 gives 1 and v = 150 gives 100.
int32_t clampCentre(int64_t v, int32_t size) {
  if (v > size) v = size;
  if (v < 1) v = 1;
  return static_cast<int32_t>(v);
}

}  // namespace

QFSHODMP::QFSHODMP() {
  build();
  // The filter is installed on the whole application, so key presses meant for any child control
  // reach eventFilter before that control sees them. This is the form's key preview.
  qApp->installEventFilter(this);
}

// Drops this window from the QFSHODMPForm holder so the holder never keeps a pointer to a deleted
// window.
QFSHODMP::~QFSHODMP() { QFSHODMPForm.forget(this); }

void QFSHODMP::build() {
  setObjectName("QFSHODMP");
  setWindowTitle(qs("QUOREL - Dump"));
  setModal(false);
  resize(forms::tw(14850), forms::tw(6615));

  T = makeControl<QPlainTextEdit>(this, "T");
  T->setGeometry(twRect(120, 1260, 14655, 4935));
  T->setReadOnly(true);
  T->setLineWrapMode(QPlainTextEdit::NoWrap);
  T->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  T->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QFont courier(QStringLiteral("Courier New"), 9);
  courier.setStyleHint(QFont::Monospace);
  T->setFont(courier);
  T->setToolTip(qs("Hauptspeicherbild der Bildmatrix"));

  // The two columns of the centre's value, image and geo coordinates are
  // 150 twips wider than designed, so that a value of -999999.9999 or a
  // single in exponent form shows whole; the controls right of them in the
  // rows above the matrix move right by the 300 twips they take.
  const auto placed = [](double x, double y, double w, double h) {
    // Widens the two left-hand columns in the rows above the matrix by 150 twips each. A control
    // at x 1320 moves to 1470 and becomes 1242 wide. Every other control in those rows at x ≥ 2520
    // moves right by 300; for example DMPValue goes from 2520 to 2820. The matrix at y 1260 and
    // anything below it is left in place.
    if (y < 1260 && w == 1092 && (x == 120 || x == 1320)) return twRect(x == 120 ? x : x + 150, y, w + 150, h);
    return twRect(y < 1260 && x >= 2520 ? x + 300 : x, y, w, h);
  };
  const auto label = [this, placed](QLabel** l, const char* name, const char* caption, double x, double y, double w,
                                    double h) {
    *l = makeControl<QLabel>(this, name);
    (*l)->setText(qs(caption));
    (*l)->setGeometry(placed(x, y, w, h));
  };
  const auto box = [this, placed](QLineEdit** b, const char* name, const char* text, double x, double y, double w,
                                  double h, const char* tip, bool locked) {
    *b = makeControl<QLineEdit>(this, name);
    (*b)->setText(qs(text));
    (*b)->setGeometry(placed(x, y, w, h));
    if (tip) (*b)->setToolTip(qs(tip));
    (*b)->setReadOnly(locked);
  };
  using Handler = void (QFSHODMP::*)();
  const auto button = [this, placed](QPushButton** b, const char* name, const char* caption, double x, double y,
                                     double w, double h, const char* tip, Handler handler) {
    *b = makeControl<QPushButton>(this, name);
    (*b)->setText(qs(caption));
    (*b)->setGeometry(placed(x, y, w, h));
    if (tip) (*b)->setToolTip(qs(tip));
    // The handler is a pointer to a member function, called on this window through the lambda once
    // the button is clicked.
    connect(*b, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
  };

  label(&Label2, "Label2", "Aktueller Wert:", 2520, 120, 1332, 252);
  QFont bold = Label2->font();
  bold.setBold(true);
  Label2->setFont(bold);
  box(&DMPValue, "DMPValue", "Value", 2520, 480, 1752, 312,
      "Aktueller Wert zum Schreiben und Malen. Achtung: Dezimal-PUNKT!", false);
  DMPValue->setFont(bold);
  box(&DMPZentralpunkt, "DMPZentralpunkt", "Text1", 1320, 60, 1092, 324, "Wert des Zentralpixels", false);
  label(&DMPXKoord, "DMPXKoord", "Label2", 120, 480, 1092, 312);
  DMPXKoord->setToolTip(qs("X-Bildkoordinate des Zentralpixels"));
  label(&DMPYKoord, "DMPYKoord", "Label2", 1320, 480, 1092, 312);
  DMPYKoord->setToolTip(qs("Y-Bildkoordinate des Zentralpixels"));
  for (QLabel* l : {DMPXKoord, DMPYKoord}) {
    l->setAutoFillBackground(true);
    l->setBackgroundRole(QPalette::Window);
  }
  box(&DMPGeoX, "DMPGeoX", "Text1", 120, 900, 1092, 312, "X-Geokoordinate des Zentralpixels", true);
  box(&DMPGeoY, "DMPGeoY", "", 1320, 900, 1092, 312, "Y-Geokoordinate des Zentralpixels", true);
  button(&DMPLesen, "DMPLesen", "&Lesen", 2520, 900, 792, 312, "Zentralpunkt in aktuellen Wert lesen",
         &QFSHODMP::DMPLesen_Click);
  button(&DMPSchreiben, "DMPSchreiben", "Sch&reiben", 3420, 900, 852, 312, "Aktuellen Wert auf Zentralpunkt schreiben",
         &QFSHODMP::DMPSchreiben_Click);
  button(&DMPInvertieren, "DMPInvertieren", "+/-", 3900, 60, 372, 312, "Aktuellen Wert invertieren",
         &QFSHODMP::DMPInvertieren_Click);
  button(&EditEin, "EditEin", "&Edit", 4380, 60, 912, 312, "Zifferneingaben malen sofort ins Bild und aktuellen Wert",
         &QFSHODMP::EditEin_Click);
  button(&PaintEin, "PaintEin", "&Paint", 4380, 480, 912, 312, "Pfeiltastenschritt malen mit aktuellem Wert",
         &QFSHODMP::PaintEin_Click);
  button(&DumpEin, "DumpEin", "&Dump", 4380, 900, 912, 312, "Bild wird nur bewegt. Schreiben nur bei »Schreiben«",
         &QFSHODMP::DumpEin_Click);
  for (QPushButton* b : {EditEin, PaintEin, DumpEin}) b->setFont(bold);
  button(&Links, "Links", "\u2190", 5400, 480, 312, 312, "1 Schritt nach links", &QFSHODMP::Links_Click);
  button(&Auf, "Auf", "\u2191", 5700, 180, 312, 312, "1 Schritt hoch", &QFSHODMP::Auf_Click);
  button(&Ping, "Ping", "=", 5700, 480, 312, 312, "Nullschritt. Aktualisiert Bildmatrix", &QFSHODMP::Ping_Click);
  button(&Ab, "Ab", "\u2193", 5700, 780, 312, 312, "1 Schritt abwärts", &QFSHODMP::Ab_Click);
  button(&Rechts, "Rechts", "\u2192", 6000, 480, 312, 312, "1 Schritt nach rechts", &QFSHODMP::Rechts_Click);
  // 48 twips wider than designed, up to the step box, so that the caption fits.
  label(&Label4, "Label4", "Schrittweite:", 6060, 960, 900, 192);
  button(&NWEcke, "NWEcke", "NW", 6420, 60, 432, 312, "Linke obere Bildecke anfahren", &QFSHODMP::NWEcke_Click);
  button(&SWEcke, "SWEcke", "SW", 6420, 480, 432, 312, "Linke untere Bildecke anfahren", &QFSHODMP::SWEcke_Click);
  button(&NOEcke, "NOEcke", "NO", 6960, 60, 432, 312, "Rechte obere Bildecke anfahren", &QFSHODMP::NOEcke_Click);
  button(&SOEcke, "SOEcke", "SO", 6960, 480, 432, 312, "Rechte untere Bildecke anfahren", &QFSHODMP::SOEcke_Click);
  box(&Schrittweitentext, "Schrittweitentext", "1000", 6960, 900, 432, 312, "Aktuelle Schrittweite", true);
  SchrittweitenScroll = makeControl<QScrollBar>(this, "SchrittweitenScroll");
  SchrittweitenScroll->setOrientation(Qt::Horizontal);
  SchrittweitenScroll->setGeometry(placed(7500, 900, 1275, 312));
  // The scroll value is the index into StepWidths; SchrittweitenScroll_Change reads it with the
  // same 1..18 limits.
  SchrittweitenScroll->setRange(1, 18);
  SchrittweitenScroll->setValue(1);
  button(&PEinfügen, "PEinfügen", "Punkt &Einfügen", 7500, 60, 1275, 312, "Punkt in Zeile einfügen",
         &QFSHODMP::PEinfügen_Click);
  button(&PLöschen, "PLöschen", "Punkt &Löschen", 7500, 480, 1275, 312, "Punkt aus Zeile löschen",
         &QFSHODMP::PLöschen_Click);
  button(&Rückgängig, "Rückgängig", "Punkt &Undo", 8880, 60, 1275, 312, "Zuletzt geänderten Punkt wiederherstellen",
         &QFSHODMP::Rückgängig_Click);
  button(&AllesUndo, "AllesUndo", "Alles Undo", 8880, 480, 1275, 312, "Alle Änderungen rückgängig machen",
         &QFSHODMP::AllesUndo_Click);
  label(&Label1, "Label1", "Band:", 8940, 960, 435, 195);
  box(&Bandtext, "Bandtext", "1000", 9720, 900, 432, 312, nullptr, false);
  BandScroll = makeControl<QScrollBar>(this, "BandScroll");
  BandScroll->setOrientation(Qt::Horizontal);
  BandScroll->setGeometry(placed(10260, 900, 1275, 312));
  button(&Schliessen, "Schliessen", "&Schließen", 10260, 60, 1275, 312, "Schließen. Änderungen sind schon übernommen.",
         &QFSHODMP::Schliessen_Click);
  button(&Abbrechen, "Abbrechen", "Abbrechen", 10260, 480, 1275, 312, "Abbruchende: Alles Undo und schließen",
         &QFSHODMP::Abbrechen_Click);
  button(&Hilfe, "Hilfe", "&Hilfe", 11640, 60, 1275, 312, "Hilfe! Hilfe!", &QFSHODMP::Hilfe_Click);
  button(&Bildanzeige, "Bildanzeige", "Anzeige &Neu", 11640, 480, 1275, 312, "QUOREL-Bildanzeige neu aufbauen",
         &QFSHODMP::Bildanzeige_Click);
  label(&Label7, "Label7", "Undo:", 11700, 960, 495, 195);
  box(&Undotext, "Undotext", "1000", 12420, 900, 492, 312, "Rückgängig-Zeiger (maximal 4092)", true);
  HScroll1 = makeControl<QScrollBar>(this, "HScroll1");
  HScroll1->setOrientation(Qt::Horizontal);
  HScroll1->setGeometry(twRect(120, 6300, 1515, 252));
  // The value indexes FontSizes; 5 is only the starting place until Form_Load picks 4 or 5.
  HScroll1->setRange(1, 10);
  HScroll1->setValue(5);
  box(&Schriftgrößenwert, "Schriftgrößenwert", "", 1740, 6300, 375, 252, "Aktuelle Schriftgröße", false);
  {
    QPalette p = Schriftgrößenwert->palette();
    p.setColor(QPalette::Base, QColor(192, 192, 192));
    Schriftgrößenwert->setPalette(p);
  }
  box(&Hilfstext, "Hilfstext", "", 2220, 6300, 12555, 252, nullptr, false);
  // The design palette is kept so that setHelpLine always starts from it, not from the colours of
  // the previous mode.
  helpDesign_ = Hilfstext->palette();

  // Without tracking, valueChanged fires only when a drag ends. That is why HScroll1 also listens
  // to sliderMoved, which resizes the font live.
  for (QScrollBar* s : {SchrittweitenScroll, BandScroll, HScroll1}) s->setTracking(false);
  connect(SchrittweitenScroll, &QScrollBar::valueChanged, this, [this] { SchrittweitenScroll_Change(); });
  connect(BandScroll, &QScrollBar::valueChanged, this, [this] { BandScroll_Change(); });
  connect(HScroll1, &QScrollBar::valueChanged, this, [this] { HScroll1_Change(); });
  connect(HScroll1, &QScrollBar::sliderMoved, this, [this] { HScroll1_Scroll(); });
  // Every text change, typed or set in code, runs DMPValue_Change; in EDIT mode that writes the
  // value into the centre pixel.
  connect(DMPValue, &QLineEdit::textChanged, this, [this] { DMPValue_Change(); });
  forms::noAutoDefault(this);
}

// ---- opening and activation ------------------------------------------------------------

void QFSHODMP::Form_Load() {
  // 1. font
  PixelsEdited = 0;
  // A narrow outer frame (≤ 13200 twips) starts with font index 4, a wider one with 5.
  FontIndex = HFS().OuterGeometryTwips()[2] <= 13200 ? 4 : 5;
  {
    QFont f = T->font();
    f.setPointSize(FontSizes[static_cast<size_t>(FontIndex)]);
    T->setFont(f);
  }
  Schriftgrößenwert->setText(QString::number(FontSizes[static_cast<size_t>(FontIndex)]));
  // 2. step and undo list
  StepWidth = 1;
  // Each opening starts with an empty undo list, so Undo only reverses changes made in this
  // session.
  undo->UndoCount = 0;
  Undotext->setText(QStringLiteral("0"));
  // 3. band, held to the array and the header, at least 1
  if (DMPBand > arrayBands()) DMPBand = arrayBands();
  if (DMPBand > imgB()) DMPBand = imgB();
  if (DMPBand < 1) DMPBand = 1;
  Bandtext->setText(qs(FIXDescRoman(DMPBand)));
  {
    // The blocker stops setRange/setValue from firing BandScroll_Change early. It is called once,
    // explicitly, after the range is right; it reads DMPBand back from the scroll value.
    const QSignalBlocker block(BandScroll);
    BandScroll->setRange(1, std::max(1, imgB()));
    BandScroll->setValue(DMPBand);
  }
  BandScroll_Change();
  // 4. the form by DMPEditMode
  openedForEditing_ = DMPEditMode == -1;
  setWindowTitle(qs(openedForEditing_ ? "Quorel - Dump/Edit" : "QUOREL - Dump"));
  if (openedForEditing_) setHelpLine(&kDumpFore, &kDumpBack, kDumpHelp);
  else
    setHelpLine(nullptr, nullptr,
                "Anzeigemode:  Pfeiltasten bewegen Bild. <Pos1> <End> <SeiteAuf> und <SeiteAb> fahren die Bildecken an");
  Mode = "DUMP";
  setModeButtons();
  // In a read-only window the editing controls are hidden and the mode, read and write buttons
  // stay visible but disabled.
  for (QWidget* w : std::initializer_list<QWidget*>{Bildanzeige, PEinfügen, PLöschen, Rückgängig, DMPValue,
                                                    DMPInvertieren, Label2, Undotext, Label7, Abbrechen, AllesUndo})
    w->setVisible(openedForEditing_);
  for (QWidget* w : std::initializer_list<QWidget*>{DumpEin, EditEin, PaintEin, DMPLesen, DMPSchreiben})
    w->setEnabled(openedForEditing_);
  // 5. mode
  Mode = "DUMP";
  SkipPaint = 0;
  // 6. centre
  DMPCentreX = clampCentre(DMPCentreX, imgX());
  DMPCentreY = clampCentre(DMPCentreY, imgY());
  // 7.
  DMPShowMatrix();
  // 8. the value for writing and painting
  CurrentValue = FIXClearValue;
  setValueText(singleText(CurrentValue));
}

void QFSHODMP::Form_Activate() {
  DMPShowMatrix();
  focusReturn();
}

bool QFSHODMP::event(QEvent* e) {
  // Activation means coming back from another window; coming back from one of
  // this window's own message boxes is none (it would paint once more in
  // Paint mode).
  if (e->type() == QEvent::WindowDeactivate) {
    // Records whether focus is leaving for one of this window's message boxes, so that the next
    // activation can be told apart from a true return.
    const QWidget* modal = QApplication::activeModalWidget();
    leftForMessageBox_ = modal != nullptr && modal != this && modal->inherits("QMessageBox");
  } else if (e->type() == QEvent::WindowActivate && !unloading_) {
    // Form_Activate redraws, and in PAINT mode a redraw paints the centre. Skipping it after a
    // message box avoids an unwanted extra paint.
    if (!leftForMessageBox_) Form_Activate();
    leftForMessageBox_ = false;
  }
  return QDialog::event(e);
}

// The value box gets focus only when the window is in edit mode now and was opened for editing;
// otherwise the dialog itself takes focus.
void QFSHODMP::focusReturn() {
  // A window opened read-only has no value box to take the focus.
  if (DMPEditMode == -1 && openedForEditing_) DMPValue->setFocus();
  else setFocus();
}

// ---- matrix ------------------------------------------------------------------------------------

bool QFSHODMP::mayWrite() const { return GLBProcessFlag != -1; }

float QFSHODMP::centreValue() const { return QFSHODMPRead(pixels(), DMPCentreX, DMPCentreY, DMPBand); }

void QFSHODMP::writeCentre(float v) { QFSHODMPWrite(pixels(), DMPCentreX, DMPCentreY, DMPBand, v); }

void QFSHODMP::DMPShowMatrix() {
  // In PAINT mode each redraw first records and overwrites the centre with CurrentValue. Because
  // moves set the new centre before calling this, painting lands on the pixel moved to. SkipPaint
  // set by the caller suppresses it once.
  if (Mode == "PAINT" && SkipPaint == 0 && mayWrite()) {
    undoPush();
    writeCentre(CurrentValue);
    PixelsEdited = -1;
  }
  SkipPaint = 0;
  // Only upper bounds are applied here; callers hold the lower bound of 1 through clampCentre or
  // Form_Load.
  if (DMPCentreX > imgX()) DMPCentreX = imgX();
  if (DMPCentreY > imgY()) DMPCentreY = imgY();
  if (DMPBand > imgB()) DMPBand = imgB();
  if (DMPBand > arrayBands()) DMPBand = arrayBands();
  DMPZentralpunkt->setText(qs(singleText(centreValue())));
  showCentre();
  double gx = 0, gy = 0;
  FIXCoordImg2Geo(header(), DMPCentreX, DMPCentreY, gx, gy);
  // Geo coordinates come from the header's image-to-geo transform and show with four decimals.
  DMPGeoX->setText(qs(QRLFormat(gx, "######0.0000")));
  DMPGeoY->setText(qs(QRLFormat(gy, "######0.0000")));
  QString text = qs(QFSHODMPMatrixText(header(), pixels(), DMPCentreX, DMPCentreY, DMPBand));
  // The matrix text uses CRLF line ends; QPlainTextEdit would show the extra CR, so each pair
  // becomes a single LF.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  T->setPlainText(text);
  // repaint() draws at once rather than waiting for the event loop, so a held arrow key shows each
  // step.
  T->repaint();
}

void QFSHODMP::showCentre() {
  DMPXKoord->setText(QString::number(DMPCentreX));
  DMPYKoord->setText(QString::number(DMPCentreY));
}

void QFSHODMP::DMPClampCentre() {
  DMPCentreX = clampCentre(DMPCentreX, imgX());
  DMPCentreY = clampCentre(DMPCentreY, imgY());
  DMPShowMatrix();
}

// ---- navigation ----------------------------------------------------------------------------------

void QFSHODMP::moveTo(int32_t x, int32_t y) {
  DMPCentreX = x;
  DMPCentreY = y;
  DMPClampCentre();
}

// The step product is done in 64 bits so a large step cannot overflow before clamping. With centre
// 5, step 10 and dx -1, the result is -5, which clamps to 1.
void QFSHODMP::moveBy(int32_t dx, int32_t dy) {
  const int64_t s = StepWidth;
  DMPCentreX = clampCentre(int64_t(DMPCentreX) + dx * s, imgX());
  DMPCentreY = clampCentre(int64_t(DMPCentreY) + dy * s, imgY());
  DMPShowMatrix();
}

void QFSHODMP::Form_KeyDown(int& KeyCode, int /*Shift*/) {
  using namespace platform;
  // In EDIT mode the arrow keys are not consumed here, so they pass on to the value box; the
  // corner keys still work.
  const bool arrows = Mode != "EDIT";
  int64_t x = DMPCentreX, y = DMPCentreY;
  switch (KeyCode) {
    case kVkLeft: if (!arrows) return; x -= StepWidth; break;
    case kVkRight: if (!arrows) return; x += StepWidth; break;
    // Up raises y and Down lowers it: y counts upward, matching NW = (1, imgY).
    case kVkUp: if (!arrows) return; y += StepWidth; break;
    case kVkDown: if (!arrows) return; y -= StepWidth; break;
    // Home goes to NW (1, imgY), End to SW (1, 1), PageDown to SE (imgX, 1), PageUp to NE (imgX,
    // imgY).
    case kVkHome: x = 1; y = imgY(); break;
    case kVkEnd: x = 1; y = 1; break;
    case kVkNext: x = imgX(); y = 1; break;
    case kVkPrior: x = imgX(); y = imgY(); break;
    default: return;
  }
  // A zero code tells eventFilter the key was used, so the event is swallowed.
  KeyCode = 0;
  DMPCentreX = clampCentre(x, imgX());
  DMPCentreY = clampCentre(y, imgY());
  showCentre();
  DMPShowMatrix();
}

void QFSHODMP::Links_Click() { moveBy(-1, 0); focusReturn(); }
void QFSHODMP::Rechts_Click() { moveBy(1, 0); focusReturn(); }
void QFSHODMP::Auf_Click() { moveBy(0, 1); focusReturn(); }
void QFSHODMP::Ab_Click() { moveBy(0, -1); focusReturn(); }
void QFSHODMP::NWEcke_Click() { moveTo(1, imgY()); focusReturn(); }
void QFSHODMP::SWEcke_Click() { moveTo(1, 1); focusReturn(); }
void QFSHODMP::SOEcke_Click() { moveTo(imgX(), 1); focusReturn(); }
void QFSHODMP::NOEcke_Click() { moveTo(imgX(), imgY()); focusReturn(); }

void QFSHODMP::Ping_Click() {
  // Whole steps, truncated toward zero; the clamp lifts 0 to 1.
  moveTo((DMPCentreX / StepWidth) * StepWidth, (DMPCentreY / StepWidth) * StepWidth);
  focusReturn();
}

void QFSHODMP::BandScroll_Change() {
  // The scroll range is 1..max(1, imgB), so the band read here starts within the header's bands;
  // DMPShowMatrix still holds it to the array.
  DMPBand = BandScroll->value();
  Bandtext->setText(qs(FIXDescRoman(DMPBand)));
  Schrittweitentext->setText(QString::number(StepWidth));
  DMPShowMatrix();
}

void QFSHODMP::SchrittweitenScroll_Change() {
  // The index is clamped to the scroll's own range before it is used to read the StepWidths table.
  StepWidth = StepWidths[static_cast<size_t>(std::clamp(SchrittweitenScroll->value(), 1, 18))];
  Schrittweitentext->setText(QString::number(StepWidth));
}

void QFSHODMP::HScroll1_Change() {
  // While dragging the bar's value lags (no tracking): its slider tells the place.
  FontIndex = std::clamp(HScroll1->isSliderDown() ? HScroll1->sliderPosition() : HScroll1->value(), 1, 10);
  const int16_t size = FontSizes[static_cast<size_t>(FontIndex)];
  QFont f = T->font();
  f.setPointSize(size);
  T->setFont(f);
  Schriftgrößenwert->setText(QString::number(size));
}

void QFSHODMP::HScroll1_Scroll() { HScroll1_Change(); }

// ---- other buttons --------------------------------------------------------------------------------

void QFSHODMP::Bildanzeige_Click() {
  int32_t store = 0;
  // Asks the display service to redraw store 0; edits go straight into memory and show in the
  // picture only after this.
  HFS().PICShoStore(store, false);
  focusReturn();
}

std::string QFSHODMP::HelpText(bool editing) {
  // CRLF line ends match the other texts passed to MsgBox; the editing text adds the mode
  // descriptions in front of the shared key and symbol part.
  const std::string p = "\r\n";
  const std::string common =
      "Die Tasten <Pos1>, <BildAuf>, <BildAb> und <Ende> steuern die Bildecken an." + p + p + "  .emp \t...\t" +
      "Leerwert -9999.0000" + p + "*x,xxxx*\t...\tZentralpixel" + p + "[x,xxxx]\t...\tPixel ausserhalb des Bildes" +
      p + p + p;
  if (!editing)
    return "Dump zeigt das Akkumulatorbild an. Dieses ist im Gegensatz zu Dump/Edit schreibgeschützt und kann "
           "somit nicht verändert werden." +
           p + p + common;
  return "Dump/Edit zeigt das Akkumulatorbild an und gestattet es, Pixel zu editieren." + p + p +
         "Änderungen erfolgen immer sofort im Hauptspeicher, sichtbar werden sie aber erst bei »Anzeige neu«." + p +
         p +
         "Für die Bildanzeige nutze man den »Dump Modus«, zum Malen von Linien und Konturen mit konstantem Grauwert "
         "ist der »Paint Modus« vorgesehen, zur Eingabe wechselnder Grauwerte im Raster der »Edit Modus«. " +
         p + p + "»Punkt Undo« und »Alles Undo« machen Eingaben rückgängig - aber nur bis maximal 4096 Punkte." + p +
         p + common + "Empfehlung für längere Eingaben: Immer mal sichern.";
}

void QFSHODMP::Hilfe_Click() {
  const bool editing = DMPEditMode == -1;
  platform::MsgBox(HelpText(editing), platform::kMbOK, editing ? "Dump/Edit: Hilfe" : "Dump: Hilfe");
  focusReturn();
}

void QFSHODMP::Schliessen_Click() { unloadForm(); }

void QFSHODMP::Form_Resize() {
  const QRect g = frameGeometry();
  // Frame pixels are turned into twips at a fixed 15 twips per pixel; for a frame 1000 px wide, W
  // is 15000.
  const int32_t W = g.width() * 15, H = g.height() * 15;
  int32_t b = 0, mode = 0;
  // A border width is added only for a picture design type of 1..20; otherwise b stays 0.
  if (OPTPicDesTy2 >= 1 && OPTPicDesTy2 <= 20) QRLBorderWidth(OPTPicDesTy2, b, mode);
  // Controls only grow once the frame passes 6000 twips in a direction, so shrinking below that
  // keeps the last sizes.
  if (W > 6000) {
    T->resize(forms::tw(W - 360 - b), T->height());
    Hilfstext->resize(forms::tw(W - 2450 - b), Hilfstext->height());
  }
  if (H > 6000) {
    T->resize(T->width(), forms::tw(H - 2200 - b));
    const int top = forms::tw(H - 800 - b);
    for (QWidget* w : std::initializer_list<QWidget*>{Hilfstext, HScroll1, Schriftgrößenwert}) w->move(w->x(), top);
  }
}

void QFSHODMP::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  // Resize events can arrive while build is still running; the T check keeps Form_Resize off
  // controls that do not exist yet.
  if (T) Form_Resize();
}

// ---- modes ------------------------------------------------------------------------------------------

void QFSHODMP::setHelpLine(const QColor* fore, const QColor* back, const char* text) {
  QPalette p = helpDesign_;
  // A null colour leaves the design colour in place, e.g. read-only mode keeps the box's normal
  // colours.
  if (fore) p.setColor(QPalette::Text, *fore);
  if (back) p.setColor(QPalette::Base, *back);
  Hilfstext->setPalette(p);
  Hilfstext->setText(qs(text));
}

void QFSHODMP::setModeButtons() {
  const auto setBold = [](QPushButton* b, bool on) {
    QFont f = b->font();
    f.setBold(on);
    b->setFont(f);
  };
  setBold(DumpEin, Mode == "DUMP");
  setBold(PaintEin, Mode == "PAINT");
  setBold(EditEin, Mode == "EDIT");
}

// PAINT and EDIT work pixel by pixel, so the step is set to 1 and its scroll is locked, and
// Lesen/Schreiben are disabled, until DUMP mode is chosen again.
void QFSHODMP::enterStepOne() {
  DMPLesen->setEnabled(false);
  DMPSchreiben->setEnabled(false);
  StepWidth = 1;
  SchrittweitenScroll->setValue(1);
  SchrittweitenScroll->setEnabled(false);
}

void QFSHODMP::PaintEin_Click() {
  // DMPEditMode 0 means read-only: the mode stays DUMP. Choosing the active mode again only
  // returns focus.
  if (DMPEditMode != 0 && Mode != "PAINT") {
    Mode = "PAINT";
    setModeButtons();
    enterStepOne();
    setHelpLine(&kPaintFore, &kPaintBack,
                "Paintmode: Pfeiltasten malen mit aktuellem Wert.  Ziffern/Minus/Dezimalpunkt/<BS> ändern aktuellen "
                "Wert.");
  }
  focusReturn();
}

void QFSHODMP::EditEin_Click() {
  if (DMPEditMode != 0 && Mode != "EDIT") {
    Mode = "EDIT";
    setModeButtons();
    enterStepOne();
    setHelpLine(&kEditFore, &kEditBack,
                "Editmode:  Alle Eingaben incl. der Pfeiltasten ändern sofort aktuellen Wert und Zentralpixel. "
                "<SP>=nächstes Pixel. <CR>=nächster Zeilenanfang.");
    CurrentValue = 0;
    setValueText("");  // the change rule writes 0 into the centre and records it
  }
  focusReturn();
}

void QFSHODMP::DumpEin_Click() {
  focusReturn();
  if (Mode == "DUMP") return;
  Mode = "DUMP";
  setModeButtons();
  // Lesen and Schreiben come back only when the window is editing; the step scroll is freed in
  // both cases.
  DMPLesen->setEnabled(DMPEditMode == -1);
  DMPSchreiben->setEnabled(DMPEditMode == -1);
  SchrittweitenScroll->setEnabled(true);
  if (DMPEditMode == -1) setHelpLine(&kDumpFore, &kDumpBack, kDumpHelp);
  else
    setHelpLine(&kDumpFore, &kDumpBack,
                "Schreibgeschützter Dumpmode:  Pfeiltasten bewegen Bild. <Pos1> <BildAuf> <BildAb> <Ende> steuern die "
                "Bildecken an. Bildänderung nicht möglich.");
  focusReturn();
}

// ---- value box --------------------------------------------------------------------------------------

void QFSHODMP::setValueText(const std::string& t) {
  // The text goes in through forms::writeText with DMPValue_Change as callback, so code-set values
  // follow the same rule as typed ones.
  forms::writeText(DMPValue, qs(t), [this] { DMPValue_Change(); });
}

// On focus the box is tidied by QRLNumberBoxNormalize, with the current value as its fallback
// text.
void QFSHODMP::DMPValue_GotFocus() { QRLNumberBoxNormalize(DMPValue, singleText(CurrentValue)); }

void QFSHODMP::DMPValue_Change() {
  // Setting the text inside this handler fires textChanged again; the flag makes that nested call
  // return at once.
  if (InValueChange) return;
  InValueChange = -1;
  QRLNumberBoxNormalize(DMPValue, std::string());
  const std::string text = ss(DMPValue->text());
  // The value is parsed from the full text before it is cut to 16 characters, so CurrentValue can
  // differ from what stays in the box.
  CurrentValue = boxValue(text);
  if (platform::charCount(text) > 16) DMPValue->setText(qs(platform::leftChars(text, 16)));
  if (Mode == "EDIT" && mayWrite()) {
    // Each change in EDIT mode first records the old centre value, so every keystroke is a
    // separate undo step.
    undoPush();
    writeCentre(CurrentValue);
    DMPZentralpunkt->setText(qs(singleText(centreValue())));
    PixelsEdited = -1;
    DMPShowMatrix();
  }
  InValueChange = 0;
}

void QFSHODMP::DMPValue_KeyPress(int& KeyAscii) {
  if (Mode != "EDIT") return;
  // Space or Return first writes the box value into the centre. Space then moves one pixel right
  // and Return moves to x 1 of the row below. At the right edge or bottom row the write still
  // happens but no move follows. After a move the box is set to "0", which in EDIT mode writes 0
  // into the new centre.
  if (KeyAscii == platform::kVkSpace || KeyAscii == platform::kVkReturn) {
    if (mayWrite()) {
      undoPush();
      writeCentre(boxValue(ss(DMPValue->text())));
      PixelsEdited = -1;
      if (KeyAscii == platform::kVkSpace && DMPCentreX < imgX()) {
        ++DMPCentreX;
        setValueText("0");
      } else if (KeyAscii == platform::kVkReturn && DMPCentreY > 1) {
        DMPCentreX = 1;
        --DMPCentreY;
        setValueText("0");
      }
    }
    KeyAscii = 0;
  }
  // This runs for every key in EDIT mode. It comes before the line edit has taken a typed digit,
  // so the matrix shows the state before that key.
  DMPShowMatrix();
}

void QFSHODMP::DMPLesen_Click() {
  CurrentValue = centreValue();
  // The point form is used so the box holds a decimal point whatever the locale.
  setValueText(pointText(CurrentValue));
  DMPValue->setFocus();
}

void QFSHODMP::DMPSchreiben_Click() {
  // A read-only window or a running command (GLBProcessFlag -1) only returns focus.
  if (DMPEditMode == 0 || !mayWrite()) {
    focusReturn();
    return;
  }
  undoPush();
  writeCentre(CurrentValue);
  PixelsEdited = -1;
  // SkipPaint keeps the redraw from painting CurrentValue a second time in PAINT mode; it is reset
  // right after.
  SkipPaint = -1;
  DMPShowMatrix();
  SkipPaint = 0;
  if (openedForEditing_) DMPValue->setFocus();
  else focusReturn();
}

void QFSHODMP::DMPInvertieren_Click() {
  CurrentValue = -CurrentValue;
  setValueText(pointText(CurrentValue));
  focusReturn();
}

// ---- row shifts -------------------------------------------------------------------------------------

void QFSHODMP::shiftRow(bool insert) {
  // Both shifts work along row DMPCentreY from the centre up to imgX, moving the rest of the row
  // by one point.
  if (insert) QFSHODMPInsertPoint(pixels(), DMPCentreX, DMPCentreY, imgX());
  else QFSHODMPDeletePoint(pixels(), DMPCentreX, DMPCentreY, imgX());
  PixelsEdited = -1;
  // The undo entry stores a marker value instead of a pixel value. While SkipPaint is set — during
  // an undo — no entry is pushed, so undoing a shift adds nothing to the list.
  if (SkipPaint == 0) undoPushMarker(insert ? kDMPMarkerInserted : kDMPMarkerDeleted);
  DMPShowMatrix();
}

void QFSHODMP::PEinfügen_Click() {
  if (DMPEditMode != 0 && mayWrite()) shiftRow(true);
  focusReturn();
}

void QFSHODMP::PLöschen_Click() {
  if (DMPEditMode != 0 && mayWrite()) shiftRow(false);
  focusReturn();
}

// ---- undo -------------------------------------------------------------------------------------------

void QFSHODMP::afterPush(int32_t warn) {
  // A non-negative warn code from the push becomes a message box; the counter is updated either
  // way.
  if (warn >= 0) platform::MsgBox(QFSHODMPUndoWarning(warn), platform::kMbOK, "Dump/Edit");
  Undotext->setText(QString::number(undo->UndoCount));
}

void QFSHODMP::undoPush() {
  // The pushed value is read before any write, so the entry holds the pixel's old value.
  afterPush(undo->push(DMPCentreX, DMPCentreY, DMPBand, centreValue()));
  if (DMPEditMode == -1 && Mode != "PAINT") {
    if (openedForEditing_) DMPValue->setFocus();
    else setFocus();
  }
}

void QFSHODMP::undoPushMarker(float marker) {
  afterPush(undo->push(DMPCentreX, DMPCentreY, DMPBand, marker));
  focusReturn();
}

void QFSHODMP::Rückgängig_Click() {
  if (DMPEditMode == 0 || !mayWrite()) return;
  QFSHODMPUndoList& u = *undo;
  // Overflow means entries were lost and single undo is refused; Empty means nothing is left to
  // undo.
  switch (u.pop()) {
    case QFSHODMPUndoList::Step::Overflow:
      platform::MsgBox(kOverflow, platform::kMbOK, "Dump/Edit");
      return;
    case QFSHODMPUndoList::Step::Empty:
      return;
    case QFSHODMPUndoList::Step::Taken:
      break;
  }
  Undotext->setText(QString::number(u.UndoCount));
  Undotext->repaint();
  if (u.UndoCount == 4000)
    platform::MsgBox("Rückgängigpuffer ist fast voll. Bitte aufhören zu malen. Sonst wirds Mist.", platform::kMbOK,
                     "Dump-Malstift");
  // After a successful pop, UndoCount is the index of the entry just taken.
  const auto i = static_cast<size_t>(u.UndoCount);
  const int32_t x = u.UndoX[i], y = u.UndoY[i], band = u.UndoBand[i];
  const float value = u.UndoValue[i];
  // An entry outside the current image (store 0 replaced meanwhile) is skipped.
  const bool inside = x >= 1 && x <= imgX() && y >= 1 && y <= imgY() && band >= 1 && band <= imgB();
  if (inside) {
    DMPCentreX = x;
    DMPCentreY = y;
    SkipPaint = -1;
    // A marker entry reverses its shift: an inserted point is deleted again, a deleted one is
    // inserted.
    if (value == kDMPMarkerInserted) shiftRow(false);
    else if (value == kDMPMarkerDeleted) shiftRow(true);
    else {
      QFSHODMPWrite(pixels(), x, y, band, value);
      PixelsEdited = -1;
    }
  }
  DMPShowMatrix();
  SkipPaint = 0;
  focusReturn();
}

void QFSHODMP::AllesUndo_Click() {
  // Refused (read-only now, or a command runs): nothing is undone, and the
  // window stays open when Abbrechen asked for it.
  if (DMPEditMode == 0 || !mayWrite()) {
    // Abbrechen reads the outcome: ABORT keeps the window open, OVER reports overflow, OK lets it
    // close.
    DMPUndoOutcome = "ABORT";
    return;
  }
  // Counts above kLastUndoable mean the buffer overflowed and full undo can no longer restore the
  // image.
  if (undo->UndoCount <= QFSHODMPUndoList::kLastUndoable) {
    const int answer = platform::MsgBox("Wirklich alles Editierte verwerfen?",
                                        platform::kMbYesNo + platform::kMbDefaultButton2, "Sicherheitsabfrage");
    if (answer != platform::kIdYes) {
      DMPUndoOutcome = "ABORT";
      return;
    }
    while (undo->UndoCount > 0) Rückgängig_Click();
    PixelsEdited = 0;
    focusReturn();
    int32_t store = 0;
    HFS().PICShoStore(store, false);
    DMPUndoOutcome = "OK";
  } else {
    platform::MsgBox(kOverflow, platform::kMbOK, "Dump/Edit");
    DMPUndoOutcome = "OVER";
  }
}

void QFSHODMP::Abbrechen_Click() {
  // Cleared first so an outcome left from an earlier Alles Undo cannot decide this close.
  DMPUndoOutcome.clear();
  AllesUndo_Click();
  if (DMPUndoOutcome == "OVER") {
    HFSStatus("Abbrechen unmöglich, da Rückgängigpuffer-Überlauf.");
    return;
  }
  if (DMPUndoOutcome == "ABORT") return;
  PixelsEdited = 0;
  unloadForm();
}

// ---- keys ---------------------------------------------------------------------------------------------

bool QFSHODMP::eventFilter(QObject* watched, QEvent* e) {
  if (watched == DMPValue && e->type() == QEvent::FocusIn) DMPValue_GotFocus();
  // Key preview: every key meant for this window passes Form_KeyDown first,
  // once per event (a key the focused control ignores travels on to its
  // parents, and the application filter sees each of those deliveries).
  // A key press the focused control ignores travels on to its parents before
  // its release: a release ends the de-duplication of that press.
  if (e->type() == QEvent::KeyRelease) lastKeyEvent_ = nullptr;
  // Only key presses for widgets in this window count, and none once unloading has begun.
  if (e->type() == QEvent::KeyPress && !unloading_ && watched->isWidgetType() &&
      static_cast<QWidget*>(watched)->window() == this) {
    // One QKeyEvent object reaches the filter again when an ignored key moves on to a parent. It
    // counts as a repeat only if the event is the same and the new receiver is an ancestor of the
    // last one.
    const bool again = e == lastKeyEvent_ && lastKeyReceiver_ && shodmpStrictAncestor(watched, lastKeyReceiver_.data());
    lastKeyEvent_ = e;
    lastKeyReceiver_ = watched;
    if (again) return QDialog::eventFilter(watched, e);
    auto* ke = static_cast<QKeyEvent*>(e);
    // Escape is always swallowed; it cancels only when the Abbrechen button is visible and
    // enabled, i.e. in a window opened for editing.
    if (ke->key() == Qt::Key_Escape) {
      // The window's cancel button.
      if (!Abbrechen->isHidden() && Abbrechen->isEnabled()) Abbrechen_Click();
      return true;
    }
    if (const auto key = platform::qt::virtualKey(*ke)) {
      int code = key->KeyCode;
      Form_KeyDown(code, key->Shift);
      if (code == 0) return true;
    }
    // Delete produces text but is not passed on, so it reaches the line edit unchanged; only the
    // first character of the text is passed.
    if (watched == DMPValue && !ke->text().isEmpty() && ke->key() != Qt::Key_Delete) {
      int ascii = ke->text().at(0).unicode();
      DMPValue_KeyPress(ascii);
      if (ascii == 0) return true;
    }
  }
  return QDialog::eventFilter(watched, e);
}

// ---- closing ------------------------------------------------------------------------------------------

void QFSHODMP::Form_Unload(int& /*Cancel*/) {
  // Any entry in the undo list means the image may have changed, so the display is redrawn from
  // store 0.
  if (undo->UndoCount != 0) {
    int32_t store = 0;
    HFS().PICShoStore(store, false);
  }
  // The global changed flag is only ever set here, never cleared.
  if (PixelsEdited == -1) GLBPixelsChanged = -1;
}

void QFSHODMP::unloadForm() {
  // The guard makes a second call — from closeEvent, reject or a caller — do nothing.
  if (unloading_) return;
  int cancel = 0;
  // Form_Unload runs before unloading_ is set; the Cancel value it gets is not looked at
  // afterwards.
  Form_Unload(cancel);
  unloading_ = true;
  // The holder forgets the window before it is hidden, so a later QFSHODMPForm.get() does not hand
  // back this dying window.
  QFSHODMPForm.forget(this);
  hide();
  deleteLater();
}

void QFSHODMP::closeEvent(QCloseEvent* e) {
  if (unloading_) {
    e->accept();
    return;
  }
  // A close from the title bar is ignored here and goes through unloadForm, which hides and
  // deletes the window itself.
  e->ignore();
  unloadForm();
}

// Reject goes to unloadForm rather than QDialog's own reject, so the same unload steps run.
void QFSHODMP::reject() { unloadForm(); }

// ---- callers --------------------------------------------------------------------------------------------

void QFSHODMPShow(bool modal) {
  // For a modal open, any window already loaded is unloaded first, so exec runs on the window
  // get() returns afterwards.
  if (modal && QFSHODMPForm.isLoaded()) QFSHODMPForm.get()->unloadForm();
  QFSHODMP* w = QFSHODMPForm.get();
  if (modal) {
    w->exec();
    return;
  }
  w->show();
  w->raise();
  w->activateWindow();
}

void QFSHODMPUnload() {
  if (QFSHODMPForm.isLoaded()) QFSHODMPForm.get()->unloadForm();
}
