/*
 * Edits the geometry fields of the header RMHeader[0]: the centres of the south-west and
 * north-east pixels, the reference unit GeoNUni and the two scale numbers. The header keeps
 * centres and scales as 64-bit fixed point with four decimals, that is, the value times 10000.
 * Each edit of a centre or scale box goes through centre_Change or scale_Change, which clamp the
 * number, store it and call GeoBuildNewDisplay. That refresh recomputes the pixel edge boxes, the
 * pixel sizes, the scale texts and the selected unit button from the header alone. Form_Load
 * snapshots the seven fields; Abbrechen and reject restore them, the close box keeps the edits,
 * and Übernehmen asks about writing the header when any field differs.
 */
#include "ui/QFDIAGSC.h"

#include <QCloseEvent>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

#include <cmath>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QFDIAGSC_report.h"
#include "core/QRLLIB.h"
#include "core/QRLLIB_header.h"
#include "fixlib/FIXLIB.h"
#include "platform/locale.h"
#include "platform/text.h"
#include "ui/QRLLIB_numbox_qt.h"

using forms::qs;
using forms::ss;

namespace {

// One row per unit radio button. Row 0 is empty so that a button's number indexes the table. The
// code is padded to 8 characters before it is stored, and the prefix is compared with the first
// two characters of the stored unit.
struct UnitButton {
  const char* caption;
  const char* tooltip;
  const char* code;    // written into GeoNUni on a click
  const char* prefix;  // selects the button at a refresh
};
// The prefixes all differ, so at most one row matches a given key.
constexpr UnitButton kUnits[10] = {
    {"", "", "", ""},
    {"Grad", "Geographische Länge/Breite", "DEGREE", "DE"},
    {"km", "Landeskoordinaten in Kilometern", "KM", "KM"},
    {"m", "Landeskoordinaten in Metern", "M", "M"},
    {"cm", "Blattmaße in Zentimetern", "CM", "CM"},
    {"mm", "Papier- oder Blattmaße in Millimetern", "MM", "MM"},
    {"My", "Papiermaße in Mikrometern", "MY", "MY"},
    {"Zoll", "Papiermaße in Zoll", "INCH", "IN"},
    {"E", "Standardeinheiten zu je 0.10 mm", "E", "E"},
    {"F", "Feineinheiten zu je 0.01 mm", "F", "F"},
};

// Clamp bounds applied before the times-10000 conversion: 1e10 and 1e13 become 1e14 and 1e17, both
// well inside the int64 range of about 9.2e18.
constexpr double kCentreLimit = 1e10;
constexpr double kScaleLimit = 1e13;

// Pads with blanks on the right and cuts to 8 characters: "KM" becomes "KM" followed by six
// blanks.
std::string pad8(const std::string& s) { return platform::leftChars(s + "        ", 8); }

// A value as fixed point with four decimals, halves to even. Callers clamp
// first, so the value always fits; anything else reads as 0.
int64_t toCurrency(double v) { return platform::toInt64(v * 10000.0).value_or(0); }

std::string plain(double v) { return platform::formatNumber(v); }

// The number in a box: commas become points, the leading number counts and a
// text without one reads 0.
double readBox(const QLineEdit* box) {
  std::string t = ss(box->text());
  for (char& c : t)
    if (c == ',') c = '.';
  return QRLStrToDbl(t);
}

// An edge of a border pixel: centre plus or minus half a pixel, summed in a
// wider integer so that a header near the fixed-point limit cannot overflow.
std::string edge(int64_t centre, int64_t half, int sign) {
  // Example: centre 12345678 (1234.5678) and half 5000 (half of a 1.0 pixel) with sign -1 give
  // 12340678, shown as "1234.0678". Sign 0 with half 0 gives the centre itself.
  const __int128 sum = static_cast<__int128>(centre) + sign * static_cast<__int128>(half);
  return QRLFormat(static_cast<double>(sum) / 10000.0, "0.0000");
}

// The image matrix as a small diagram: its outline and the diagonal from the
// south-west to the north-east corner.
class MatrixPicture : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // The frame sits 8 pixels inside each side; width() - 9 is 8 pixels in from the last column.
    const int l = 8, t = 8, r = width() - 9, b = height() - 9;
    p.drawLine(l, t, r, t);
    p.drawLine(r, t, r, b);
    p.drawLine(r, b, l, b);
    p.drawLine(l, b, l, t);
    p.drawLine(l, b, r, t);
  }
};

}  // namespace

QFDIAGSC::QFDIAGSC() { build(); }

void QFDIAGSC::build() {
  setObjectName("QFDIAGSC");
  setWindowTitle(QStringLiteral("Fixbildkennsatz: Geometrieparameter"));
  setFixedSize(720, 448);

  const auto colour = [](QWidget* w, QColor base, QColor text) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::Text, text);
    w->setPalette(p);
  };
  const QColor lightGreen(192, 255, 192), darkGreen(0, 96, 0), lightGrey(224, 224, 224), black(0, 0, 0),
      white(255, 255, 255);
  // Read-only boxes get a grey base and editable ones white; green later repaints the centre and
  // result boxes.
  const auto box = [&](const char* name, const char* tip, QRect r, bool readOnly) {
    QLineEdit* e = forms::makeControl<QLineEdit>(this, name);
    e->setToolTip(QString::fromUtf8(tip));
    e->setGeometry(r);
    e->setReadOnly(readOnly);
    colour(e, readOnly ? lightGrey : white, black);
    return e;
  };
  const auto green = [&](QLineEdit* e) { colour(e, lightGreen, darkGreen); };
  const auto label = [this](const char* name, const char* text, QRect r) {
    QLabel* l = forms::makeControl<QLabel>(this, name);
    l->setText(QString::fromUtf8(text));
    l->setGeometry(r);
    return l;
  };

  // The diagram and the edge boxes around it.
  Picture1 = new MatrixPicture(this);
  Picture1->setObjectName("Picture1");
  Picture1->setToolTip(QStringLiteral("Bildmatrix"));
  Picture1->setGeometry(10, 10, 250, 160);
  Text2 = box("Text2", "Nordostpixel", QRect(180, 2, 90, 22), false);
  Text2->setText(QStringLiteral("  NO-Pixel"));
  Text1 = box("Text1", "Südwestpixel", QRect(2, 156, 90, 22), false);
  Text1->setText(QStringLiteral("  SW-Pixel"));
  green(Text1);
  green(Text2);

  const int colX = 300, boxW = 120, boxH = 22;
  TNNY = box("TNNY", "Nordrand der Nordpixel", QRect(colX, 8, boxW, boxH), true);
  TNMY = box("TNMY", "Mitte der Nordpixel (GeoNEPY)", QRect(colX, 32, boxW, boxH), true);
  TNSY = box("TNSY", "Südrand der Nordpixel", QRect(colX, 56, boxW, boxH), true);
  TSNY = box("TSNY", "Nordrand der Südpixel", QRect(colX, 100, boxW, boxH), true);
  TSMY = box("TSMY", "Mitte der Südpixel (GeoSWPY)", QRect(colX, 124, boxW, boxH), true);
  TSSY = box("TSSY", "Südrand der Südpixel", QRect(colX, 148, boxW, boxH), true);
  const int rowY = 190;
  TWWX = box("TWWX", "Westrand der Westpixel", QRect(10, rowY, boxW, boxH), true);
  TWOX = box("TWOX", "Ostrand der Westpixel", QRect(136, rowY, boxW, boxH), true);
  TOWX = box("TOWX", "Westrand der Ostpixel", QRect(262, rowY, boxW, boxH), true);
  TOOX = box("TOOX", "Ostrand der Ostpixel", QRect(388, rowY, boxW, boxH), true);
  TWMX = box("TWMX", "Mitte der Westpixel (GeoSWPX)", QRect(73, rowY + 26, boxW, boxH), true);
  TOMX = box("TOMX", "Mitte der Ostpixel (GeoNEPX)", QRect(325, rowY + 26, boxW, boxH), true);
  for (QLineEdit* e : {TNMY, TSMY, TWMX, TOMX}) green(e);

  // Guide lines from the border pixels to the edge boxes, and two separators.
  const auto line = [this](int i, QRect r, bool horizontal) {
    // The frames are stored in Line under the numbers 1 to 14; index 0 is left unset.
    QFrame* f = forms::makeControl<QFrame>(this, "Line", i);
    f->setFrameShape(horizontal ? QFrame::HLine : QFrame::VLine);
    f->setGeometry(r);
    Line[static_cast<size_t>(i)] = f;
  };
  // Each y is the vertical middle of one north or south edge box (its top + 11), so every
  // horizontal guide line meets its box.
  const int ys[6] = {19, 43, 67, 111, 135, 159};
  for (int i = 0; i < 6; ++i) line(i + 1, QRect(262, ys[i] - 1, colX - 264, 3), true);
  // Each x is the middle of one X edge box (its left + 60). The entries with i % 3 == 2 belong to
  // the centre boxes one row lower, so their lines are 42 instead of 16 pixels long.
  const int xs[6] = {70, 196, 133, 322, 448, 385};
  for (int i = 0; i < 6; ++i) line(i + 7, QRect(xs[i] - 1, 172, 3, i % 3 == 2 ? 42 : 16), false);
  line(13, QRect(10, 244, 540, 3), true);
  line(14, QRect(10, 330, 540, 3), true);

  // Pixel size and the two centre rows.
  const int capX = 10, capW = 170, xX = 184, yCapX = 312, yX = 352, editW = 120;
  Label3 = label("Label3", "Pixelgröße:", QRect(capX, 252, capW, boxH));
  PIXX = box("PIXX", "Pixelgrösse X im Geokoordinatenmaß", QRect(xX, 252, editW, boxH), true);
  PIXY = box("PIXY", "Pixelgröße Y im Geokoordinatenmaß", QRect(yX, 252, editW, boxH), true);
  Label1 = label("Label1", "Mitte des SW-Pixels (X)", QRect(capX, 278, capW, boxH));
  SWPX = box("SWPX", "Geokoordinate Mitte Südwestpixel X (GeoSWPX)", QRect(xX, 278, editW, boxH), false);
  Label6 = label("Label6", "(Y)", QRect(yCapX, 278, 38, boxH));
  SWPY = box("SWPY", "Geokoordinate Mitte Südwestpixel Y (GeoSWPY)", QRect(yX, 278, editW, boxH), false);
  Label2 = label("Label2", "Mitte des NO-Pixels (X)", QRect(capX, 304, capW, boxH));
  NEPX = box("NEPX", "Geokoordinate Mitte Nordostpixel X (GeoNEPX)", QRect(xX, 304, editW, boxH), false);
  Label7 = label("Label7", "(Y)", QRect(yCapX, 304, 38, boxH));
  NEPY = box("NEPY", "Geokoordinate Mitte Nordostpixel Y (GeoNEPY)", QRect(yX, 304, editW, boxH), false);

  // The reference unit.
  Frame1 = forms::makeControl<QGroupBox>(this, "Frame1");
  Frame1->setTitle(QStringLiteral("Referenzmaßeinheit"));
  Frame1->setToolTip(QStringLiteral("Maßeinheit zur Umrechnung der Geokoordinaten in Kartenkoordinaten"));
  Frame1->setGeometry(10, 336, 540, 50);
  // Buttons 1 to 9 sit 50 pixels apart inside Frame1 and share that group's exclusivity.
  for (int i = 1; i <= 9; ++i) {
    QRadioButton* o = forms::makeControl<QRadioButton>(Frame1, "GeoNUni", i);
    o->setText(QString::fromUtf8(kUnits[i].caption));
    o->setToolTip(QString::fromUtf8(kUnits[i].tooltip));
    o->setGeometry(8 + (i - 1) * 50, 20, 50, 22);
    // toggled fires both for the button turning off and for the one turning on; only the latter
    // runs GeoNUni_Click.
    connect(o, &QRadioButton::toggled, this, [this, i](bool on) {
      if (on) GeoNUni_Click(i);
    });
    GeoNUni[static_cast<size_t>(i)] = o;
  }
  RefUnitShow = forms::makeControl<QLineEdit>(Frame1, "RefUnitShow");
  RefUnitShow->setReadOnly(true);
  RefUnitShow->setToolTip(QStringLiteral(
      "Maßeinheit, in der die Geokoordinaten zur Umrechnung in Kartenkoordinaten interpretiert werden (GeoNUni)"));
  RefUnitShow->setGeometry(460, 20, 72, 22);
  green(RefUnitShow);

  // The scales.
  Label4 = label("Label4", "Referenzmaßstab (X)", QRect(capX, 392, capW, boxH));
  MapScalXEdit = box("MapScalXEdit", "Maßstabszahl zur Umrechnung Geo- in Kartenkoordinaten (X)",
                     QRect(xX, 392, editW, boxH), false);
  MapScalXShow = box("MapScalXShow", "Kartenmaßstab (MapScal)", QRect(yX - 40, 392, editW + 40, boxH), true);
  Label5 = label("Label5", "Referenzmaßstab (Y)", QRect(capX, 418, capW, boxH));
  MapScalYEdit = box("MapScalYEdit", "Maßstabszahl zur Umrechnung Geo- in Kartenkoordinaten (Y)",
                     QRect(xX, 418, editW, boxH), false);
  MapScalYShow = box("MapScalYShow", "Verhältnis Kartenmaßstab X/Y (MapScXY)", QRect(yX - 40, 418, editW + 40, boxH),
                     true);
  green(MapScalXShow);
  green(MapScalYShow);
  // Only the editable input boxes get the 16-character cap.
  for (QLineEdit* e : {SWPX, SWPY, MapScalXEdit, MapScalYEdit}) e->setMaxLength(16);

  connect(SWPX, &QLineEdit::textChanged, this, [this] { SWPX_Change(); });
  connect(SWPY, &QLineEdit::textChanged, this, [this] { SWPY_Change(); });
  connect(NEPX, &QLineEdit::textChanged, this, [this] { NEPX_Change(); });
  connect(NEPY, &QLineEdit::textChanged, this, [this] { NEPY_Change(); });
  connect(MapScalXEdit, &QLineEdit::textChanged, this, [this] { MapScalXEdit_Change(); });
  connect(MapScalYEdit, &QLineEdit::textChanged, this, [this] { MapScalYEdit_Change(); });
  // The filter passes FocusIn and KeyPress events of these eight boxes to Box_GotFocus and
  // Box_KeyPress; the read-only pixel-size boxes are included.
  for (QLineEdit* e : {SWPX, SWPY, NEPX, NEPY, PIXX, PIXY, MapScalXEdit, MapScalYEdit}) e->installEventFilter(this);

  // The buttons, in a column at the right.
  const auto button = [this](const char* name, const char* caption, const char* tip, int top) {
    QPushButton* b = forms::makeControl<QPushButton>(this, name);
    b->setText(QString::fromUtf8(caption));
    b->setToolTip(QString::fromUtf8(tip));
    b->setGeometry(568, top, 142, 30);
    return b;
  };
  Hauptdaten = button("Hauptdaten", "Haupt&daten anzeigen", "Geo- und Kartenkoordinatendaten anzeigen", 10);
  Hilfe = button("Hilfe", "&Hilfe", "Hilfe! Hilfe!", 46);
  Rücksetzen = button("Rücksetzen", "&Rücksetzen", "Alle Änderungen verwerfen", 340);
  Abbrechen = button("Abbrechen", "&Abbrechen", "Verwerfen und Schließen", 376);
  Übernehmen = button("Übernehmen", "&Übernehmen", "Bestätigen und schließen", 412);
  connect(Hauptdaten, &QPushButton::clicked, this, [this] { Hauptdaten_Click(); });
  connect(Hilfe, &QPushButton::clicked, this, [this] { Hilfe_Click(); });
  connect(Rücksetzen, &QPushButton::clicked, this, [this] { Rücksetzen_Click(); });
  connect(Abbrechen, &QPushButton::clicked, this, [this] { Abbrechen_Click(); });
  connect(Übernehmen, &QPushButton::clicked, this, [this] { Übernehmen_Click(); });
  forms::noAutoDefault(this);
}

// ---- loading and the refresh -----------------------------------------------------------

void QFDIAGSC::Form_Load() {
  const FIXHeader& h = RMHeader[0];
  // Snapshot used by restore and by the comparison in Übernehmen.
  oldSWPX_ = h.GeoSWPX;
  oldSWPY_ = h.GeoSWPY;
  oldNEPX_ = h.GeoNEPX;
  oldNEPY_ = h.GeoNEPY;
  oldNUni_ = h.GeoNUni.str();
  oldScaX_ = h.GeoScaX;
  oldScaY_ = h.GeoScaY;
  double px = 1, py = 1;
  FIXCoordGetPixelSize(h, px, py);
  // Each fill reads the text back into the header, so take the values first.
  const double swx = fixCur(h.GeoSWPX), swy = fixCur(h.GeoSWPY), nex = fixCur(h.GeoNEPX), ney = fixCur(h.GeoNEPY);
  // write routes each box through its change handler, so these calls also store the formatted
  // value back into the header.
  write(SWPX, QRLFormat(swx, "0.0#####"));
  write(SWPY, QRLFormat(swy, "0.0#####"));
  write(NEPX, QRLFormat(nex, "0.0#####"));
  write(NEPY, QRLFormat(ney, "0.0#####"));
  // Pixel sizes are written directly, with no handler; the refresh reformats them.
  PIXX->setText(qs(QRLFormat(px, "0.0#####")));
  PIXY->setText(qs(QRLFormat(py, "0.0#####")));
  const double scx = fixCur(h.GeoScaX), scy = fixCur(h.GeoScaY);
  write(MapScalXEdit, plain(scx));
  write(MapScalYEdit, plain(scy));
  GeoBuildNewDisplay();
}

void QFDIAGSC::GeoBuildNewDisplay() {
  // Guards against re-entry: the refresh selects a unit button, that runs GeoNUni_Click, which
  // calls GeoBuildNewDisplay again, and that inner call returns at once here. Off clears the flag
  // on every exit, including the early return for degrees.
  if (refreshing_) return;
  refreshing_ = true;
  struct Off {
    bool& flag;
    ~Off() { flag = false; }
  } off{refreshing_};

  FIXHeader& h = RMHeader[0];
  double px = 1, py = 1;
  FIXCoordGetPixelSize(h, px, py);
  // Half a pixel in fixed point; for example, a pixel size of 2.5 gives 12500. clampToInt64 keeps
  // an extreme pixel size from overflowing.
  const int64_t hx = platform::clampToInt64(px / 2.0 * 10000.0);
  const int64_t hy = platform::clampToInt64(py / 2.0 * 10000.0);
  // Y edges: the north edge of a pixel row is the centre plus half, the south edge the centre
  // minus half. The X edges below use west minus half and east plus half.
  TSNY->setText(qs(edge(h.GeoSWPY, hy, +1)));
  TSMY->setText(qs(edge(h.GeoSWPY, 0, 0)));
  TSSY->setText(qs(edge(h.GeoSWPY, hy, -1)));
  TNNY->setText(qs(edge(h.GeoNEPY, hy, +1)));
  TNMY->setText(qs(edge(h.GeoNEPY, 0, 0)));
  TNSY->setText(qs(edge(h.GeoNEPY, hy, -1)));
  TWWX->setText(qs(edge(h.GeoSWPX, hx, -1)));
  TWMX->setText(qs(edge(h.GeoSWPX, 0, 0)));
  TWOX->setText(qs(edge(h.GeoSWPX, hx, +1)));
  TOWX->setText(qs(edge(h.GeoNEPX, hx, -1)));
  TOMX->setText(qs(edge(h.GeoNEPX, 0, 0)));
  TOOX->setText(qs(edge(h.GeoNEPX, hx, +1)));
  PIXX->setText(qs(QRLFormat(px, "#0.0######")));
  PIXY->setText(qs(QRLFormat(py, "#0.0######")));
  MapScalXShow->setText(qs("1 : " + plain(fixCur(h.GeoScaX))));
  MapScalYShow->setText(qs("1 : " + plain(fixCur(h.GeoScaY))));
  RefUnitShow->setText(qs(h.GeoNUni.str()));
  // The captions reset to X and Y on each refresh and are replaced only for degrees, so switching
  // away from degrees drops Lambda and Phi.
  Label1->setText(QStringLiteral("Mitte SW-Pixel (X)"));
  Label2->setText(QStringLiteral("Mitte NO-Pixel (X)"));
  Label6->setText(QStringLiteral("(Y)"));
  Label7->setText(QStringLiteral("(Y)"));
  update();

  // Example: "degree  " becomes "DE", which selects button 1 and switches the captions to Lambda
  // and Phi. "METER   " gives "ME", which matches no row and leaves index 0, and that clears every
  // button.
  const std::string key = platform::leftChars(platform::trimBlanks(platform::toUpper(h.GeoNUni.str())), 2);
  if (key == "DE") {
    selectUnit(1);
    Label1->setText(QStringLiteral("Mitte SW-Pixel (Lambda)"));
    Label2->setText(QStringLiteral("Mitte NO-Pixel (Lambda)"));
    Label6->setText(QStringLiteral("(Phi)"));
    Label7->setText(QStringLiteral("(Phi)"));
    update();
    return;
  }
  int index = 0;
  for (int i = 2; i <= 9; ++i)
    if (key == kUnits[i].prefix) index = i;
  // Selecting a matched button rewrites GeoNUni with that row's code; for example, "km" in the
  // header becomes "KM" padded to 8 after the refresh.
  selectUnit(index);
}

// Selecting a button counts as clicking it, also when it is selected already.
void QFDIAGSC::selectUnit(int Index) {
  if (Index == 0) {
    for (int i = 1; i <= 9; ++i) {
      QRadioButton* o = GeoNUni[static_cast<size_t>(i)];
      const QSignalBlocker block(o);
      // A checked button in an exclusive group cannot be unchecked, so exclusivity is switched off
      // around the reset; the blocker keeps toggled from firing.
      o->setAutoExclusive(false);
      o->setChecked(false);
      o->setAutoExclusive(true);
    }
    return;
  }
  {
    // The blocker stops toggled from calling GeoNUni_Click, so the handler runs exactly once,
    // through the call below.
    const QSignalBlocker block(GeoNUni[static_cast<size_t>(Index)]);
    GeoNUni[static_cast<size_t>(Index)]->setChecked(true);
  }
  GeoNUni_Click(Index);
}

// ---- editing ----------------------------------------------------------------------------

void QFDIAGSC::write(QLineEdit* box, const std::string& text) {
  // The callback given to forms::writeText sends the two scale boxes to scale_Change and every
  // other box to centre_Change.
  forms::writeText(box, qs(text), [this, box] {
    if (box == MapScalXEdit || box == MapScalYEdit)
      scale_Change(box);
    else
      centre_Change(box);
  });
}

void QFDIAGSC::centre_Change(QLineEdit* box) {
  QRLNumberBoxNormalize(box, "");
  // Example: a box reading -20000000000 clamps to -1e10 and is stored as -1e14.
  const double v = std::clamp(readBox(box), -kCentreLimit, kCentreLimit);
  FIXHeader& h = RMHeader[0];
  // A box that is none of SWPX, SWPY and NEPX writes GeoNEPY.
  int64_t& field = box == SWPX ? h.GeoSWPX : box == SWPY ? h.GeoSWPY : box == NEPX ? h.GeoNEPX : h.GeoNEPY;
  field = toCurrency(v);
  GeoBuildNewDisplay();
}

void QFDIAGSC::scale_Change(QLineEdit* box) {
  QRLNumberBoxNormalize(box, "");
  // The sign is dropped and the value capped, so -5000 is stored as 5000 (50000000 in fixed
  // point).
  const double v = std::min(std::fabs(readBox(box)), kScaleLimit);
  FIXHeader& h = RMHeader[0];
  int64_t& field = box == MapScalXEdit ? h.GeoScaX : h.GeoScaY;
  field = toCurrency(v);
  if (field <= 0) field = 10000;  // a scale that rounds to 0 is taken as 1
  GeoBuildNewDisplay();
}

void QFDIAGSC::GeoNUni_Click(int Index) {
  // Numbers outside 1..9 leave GeoNUni as it is.
  if (Index < 1 || Index > 9) return;
  RMHeader[0].GeoNUni = pad8(kUnits[Index].code);
  GeoBuildNewDisplay();
  // When this is called from the refresh, the inner GeoBuildNewDisplay returns at once, so
  // RefUnitShow is set here to show the new code.
  RefUnitShow->setText(qs(RMHeader[0].GeoNUni.str()));
}

void QFDIAGSC::Box_GotFocus(QLineEdit* box) {
  const FIXHeader& h = RMHeader[0];
  std::string fallback;
  // The fallback passed to QRLNumberBoxNormalize is the box's current header value as text; for
  // the pixel-size boxes it is the size computed from the header.
  if (box == PIXX || box == PIXY) {
    double px = 1, py = 1;
    FIXCoordGetPixelSize(h, px, py);
    fallback = QRLFormat(box == PIXX ? px : py, "0.0######");
  } else {
    // Any box not listed before reads GeoScaY.
    const int64_t v = box == SWPX           ? h.GeoSWPX
                      : box == SWPY         ? h.GeoSWPY
                      : box == NEPX         ? h.GeoNEPX
                      : box == NEPY         ? h.GeoNEPY
                      : box == MapScalXEdit ? h.GeoScaX
                                            : h.GeoScaY;
    fallback = plain(fixCur(v));
  }
  QRLNumberBoxNormalize(box, fallback);
}

void QFDIAGSC::Box_KeyPress(QLineEdit* box, int32_t KeyAscii) { QRLNoOp(box, KeyAscii); }

// ---- buttons ------------------------------------------------------------------------------

void QFDIAGSC::restore() {
  // Puts back the seven snapshot fields; this dialog never touches GLBHeaderChanged.
  FIXHeader& h = RMHeader[0];
  h.GeoSWPX = oldSWPX_;
  h.GeoSWPY = oldSWPY_;
  h.GeoNEPX = oldNEPX_;
  h.GeoNEPY = oldNEPY_;
  h.GeoNUni = oldNUni_;
  h.GeoScaX = oldScaX_;
  h.GeoScaY = oldScaY_;
}

// The body runs twice through its switch: the second run restores the opening
// values once more after the change handling of the first.
void QFDIAGSC::Rücksetzen_Click() {
  // Each pass flips resetSwitch_, and the loop ends only on a pass that leaves it false, so the
  // switch is false whenever the method returns.
  do {
    resetSwitch_ = !resetSwitch_;
    restore();
    const FIXHeader& h = RMHeader[0];
    double px = 1, py = 1;
    FIXCoordGetPixelSize(h, px, py);
    // Pixel sizes go in directly, with no handler.
    PIXX->setText(qs(plain(px)));
    PIXY->setText(qs(plain(py)));
    // Every box shows the restored header, the north-east centres and the
    // scales as well as the south-west centres.
    const double swx = fixCur(h.GeoSWPX), swy = fixCur(h.GeoSWPY), nex = fixCur(h.GeoNEPX), ney = fixCur(h.GeoNEPY);
    const double scx = fixCur(h.GeoScaX), scy = fixCur(h.GeoScaY);
    // Each write runs its change handler and so writes the parsed box into the header again.
    write(SWPX, plain(swx));
    write(SWPY, plain(swy));
    write(NEPX, plain(nex));
    write(NEPY, plain(ney));
    write(MapScalXEdit, plain(scx));
    write(MapScalYEdit, plain(scy));
    GeoBuildNewDisplay();
  } while (resetSwitch_);
}

void QFDIAGSC::Abbrechen_Click() {
  restore();
  unloadForm();
}

void QFDIAGSC::Übernehmen_Click() {
  // Unloads before comparing. The unit is compared against the snapshot padded to 8 characters,
  // and the other six fields as fixed-point integers.
  unloadForm();
  const FIXHeader& h = RMHeader[0];
  const bool same = h.GeoSWPX == oldSWPX_ && h.GeoSWPY == oldSWPY_ && h.GeoNEPX == oldNEPX_ &&
                    h.GeoNEPY == oldNEPY_ && h.GeoNUni.str() == pad8(oldNUni_) && h.GeoScaX == oldScaX_ &&
                    h.GeoScaY == oldScaY_;
  if (same) return;
  QRLHeaderQuestion("Soll der geänderte Dateikopf gesichert werden?", QRLHeaderWrite::Header);
}

void QFDIAGSC::Hilfe_Click() { QRLHelpShowPage("Geo-Parameter"); }

void QFDIAGSC::Hauptdaten_Click() {
  // Shows a monospaced text window with the report built from the current, possibly edited header;
  // the dialog stays open.
  HFServices& s = HFS();
  s.TextWindowSetText(QFDIAGSCGeometryReport(RMHeader[0]));
  s.TextWindowSetCaption("Parameter der Bildgeometrie");
  s.TextWindowSetFontIsMonospaced(true);
  s.TextWindowShow(true);
}

// The close box only unloads: the edits stay and nothing is asked.
void QFDIAGSC::Form_QueryUnload(int& Cancel, int UnloadMode) {
  (void)Cancel;
  (void)UnloadMode;
}

// ---- window events ------------------------------------------------------------------------

void QFDIAGSC::unloadForm() {
  // unloading_ makes later calls return at once. The result is Accepted on every path, and
  // deleteLater lets the calling handler finish.
  if (unloading_) return;
  unloading_ = true;
  QFDIAGSCForm.forget(this);
  done(QDialog::Accepted);
  deleteLater();
}

bool QFDIAGSC::eventFilter(QObject* watched, QEvent* e) {
  // Only line edits whose parent is the dialog itself are handled.
  if (auto* box = qobject_cast<QLineEdit*>(watched); box && box->parent() == this) {
    if (e->type() == QEvent::FocusIn) Box_GotFocus(box);
    if (e->type() == QEvent::KeyPress) {
      const QString t = static_cast<QKeyEvent*>(e)->text();
      // Passes the first UTF-16 unit of the typed text, or 0 for keys without text such as the
      // arrow keys.
      Box_KeyPress(box, t.isEmpty() ? 0 : static_cast<int32_t>(t.at(0).unicode()));
    }
  }
  return QDialog::eventFilter(watched, e);
}

void QFDIAGSC::closeEvent(QCloseEvent* e) {
  forms::closeByFrame(
      e, unloading_, [this](int& Cancel) { Form_QueryUnload(Cancel, vbFormControlMenu); }, [this] { unloadForm(); });
}

void QFDIAGSC::keyPressEvent(QKeyEvent* e) {
  if (!forms::headerDialogKey(e, [this] { Abbrechen_Click(); })) QDialog::keyPressEvent(e);
}

// reject, which QDialog calls on Escape, cancels like Abbrechen.
void QFDIAGSC::reject() { Abbrechen_Click(); }

void QFDIAGSCShow() {
  RMShown = 0;  // the dialog works on the accumulator's header
  QFDIAGSCUnload();
  forms::execModal(QFDIAGSCForm);
}

void QFDIAGSCUnload() { forms::unloadByCode(QFDIAGSCForm); }
