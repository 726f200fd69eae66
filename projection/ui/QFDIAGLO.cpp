/*
 * A top-level Qt window for editing the globe segment settings: segment count n, sector count m,
 * symmetry mode, globe size (as radius, diameter, circumference or scale number), dpi, central
 * meridian, four margins, export type and sector overlap pixels. Form_Load copies the fields n, m,
 * Radius and the rest into the GLD working values and writes every box. After that, each text
 * change, scroll bar move, radio click or sector button leads to GLDRecompute, which reads the
 * boxes back, clamps the values, derives scale and image size through SUBGloCalcScale and
 * SUBGloCalcImageSize, and rewrites boxes, bars and notes. Only Übernehmen_Click copies the GLD
 * values back into the fields. IsLocked holds recomputation off during bulk writes; IsRadiusProc
 * and IsdpiProc stop a size or dpi handler from re-entering when its sibling fields are rewritten.
 */
#include "projection/ui/QFDIAGLO.h"

#include <QCloseEvent>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include <cmath>

#include "core/HFSERVICES.h"
#include "core/QDINIQRL.h"
#include "core/QRLLIB.h"
#include "matlib/QRLLIB_numbers.h"
#include "platform/dialogs.h"
#include "platform/locale.h"
#include "platform/text.h"
#include "projection/QPSUBGLO.h"

using forms::qs;

namespace {

// kGldTwoPi is exactly twice kGldPi, so a circumference written as 2·r·kGldPi reads back through
// GIUmfang_Change as r, up to the two-decimal rounding.
constexpr double kGldPi = 3.14159265358979;
constexpr double kGldTwoPi = 6.28318530717958;
constexpr const char* kGldCrLf = "\r\n";
// Layout in pixels at 96 dpi.
constexpr int kLabelLeft = 12, kInputLeft = 236, kEchoLeft = 380, kFieldW = 136, kRowH = 26;

std::string gldGeneral(double v) { return platform::formatNumber(v); }
std::string gldText(const QLineEdit* box) { return box->text().toStdString(); }
// Box text → double through QRLStrToDbl.
double gldRead(const QLineEdit* box) { return QRLStrToDbl(gldText(box)); }
// Whole number, halves to even; outside 32 bits held at the edge.
int32_t gldWhole(double v) { return platform::clampToInt32(platform::roundHalfEven(v), 0); }

// Written as !(v >= lo) so a NaN from an unreadable field also ends at lo.
void gldClamp(double& v, double lo, double hi) {
  if (!(v >= lo)) v = lo;
  if (v > hi) v = hi;
}
void gldClamp(int32_t& v, int32_t lo, int32_t hi) {
  if (v < lo) v = lo;
  if (v > hi) v = hi;
}

// Sets both roles, so the colour works on labels (WindowText) and on line edits (Text).
void gldSetTextColour(QWidget* w, const QColor& c) {
  QPalette p = w->palette();
  p.setColor(QPalette::WindowText, c);
  p.setColor(QPalette::Text, c);
  w->setPalette(p);
}

}  // namespace

QFDIAGLO::QFDIAGLO() : QWidget(nullptr, Qt::Window) { build(); }

// Controls are laid out top to bottom at absolute positions; the helper lambdas share the cursor y
// by reference, and each row advances it by kRowH.
void QFDIAGLO::build() {
  setObjectName("QFDIAGLO");
  setWindowTitle(QString::fromUtf8("Quorel - Dialog Globussegmente"));
  // Closing does not delete the window through Qt; closeEvent sends it to unloadForm, which
  // deletes it later itself.
  setAttribute(Qt::WA_DeleteOnClose, false);

  int y = 8;
  auto group = [&](QLabel*& l, const char* name, const char* caption) {
    l = forms::makeControl<QLabel>(this, name);
    l->setText(QString::fromUtf8(caption));
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    l->setGeometry(kLabelLeft, y, 400, 20);
    y += 24;
  };
  auto line = [&](const char* name) {
    auto* f = forms::makeControl<QFrame>(this, name);
    f->setFrameShape(QFrame::HLine);
    f->setFrameShadow(QFrame::Sunken);
    f->setGeometry(kLabelLeft, y + 2, 504, 4);
    y += 12;
  };
  auto rowLabel = [&](const char* name, const char* caption) {
    auto* l = forms::makeControl<QLabel>(this, name);
    l->setText(QString::fromUtf8(caption));
    l->setGeometry(kLabelLeft, y + 2, kInputLeft - kLabelLeft - 4, 20);
  };
  // Input boxes get a white background and echo boxes a grey read-only one, which marks which
  // fields GLDRecompute only writes.
  auto input = [&](QLineEdit*& b, const char* name, const char* tip, int left, int width = kFieldW) {
    b = forms::makeControl<QLineEdit>(this, name);
    if (*tip) b->setToolTip(QString::fromUtf8(tip));
    b->setGeometry(left, y, width, 22);
    QPalette p = b->palette();
    p.setColor(QPalette::Base, QColor(255, 255, 255));
    b->setPalette(p);
  };
  auto echo = [&](QLineEdit*& b, const char* name, const char* tip, int left, int width = kFieldW) {
    b = forms::makeControl<QLineEdit>(this, name);
    if (*tip) b->setToolTip(QString::fromUtf8(tip));
    b->setGeometry(left, y, width, 22);
    b->setReadOnly(true);
    QPalette p = b->palette();
    p.setColor(QPalette::Base, QColor(224, 224, 224));
    b->setPalette(p);
  };
  // Tracking is off, so while a bar is dragged only sliderMoved reports, and valueChanged fires
  // when the bar is released or stepped.
  auto scroll = [&](QScrollBar*& s, const char* name, int lo, int hi, int small, int large, const char* tip) {
    s = forms::makeControl<QScrollBar>(this, name);
    s->setOrientation(Qt::Horizontal);
    s->setRange(lo, hi);
    s->setSingleStep(small);
    s->setPageStep(large);
    s->setTracking(false);
    if (*tip) s->setToolTip(QString::fromUtf8(tip));
    s->setGeometry(kEchoLeft, y + 2, kFieldW, 18);
  };

  group(LabelProjektion, "LabelProjektion", "Projektionsparameter");
  rowLabel("LabelSegmentanzahl", "Segmentanzahl");
  input(GTn, "GTn", "Gesamtzahl der Globensegmente", kInputLeft);
  // The bar's range 2..360 matches the clamp GLDRecompute puts on GLDn.
  scroll(nScroll, "nScroll", 2, 360, 1, 6, "Gesamtzahl der Globensegmente");
  y += kRowH;
  rowLabel("LabelSymmetriemodus", "Symmetriemodus:");
  auto option = [&](QRadioButton*& b, const char* name, const char* caption, const char* tip, int left) {
    b = forms::makeControl<QRadioButton>(this, name);
    b->setText(QString::fromUtf8(caption));
    b->setToolTip(QString::fromUtf8(tip));
    b->setGeometry(left, y, 48, 22);
  };
  option(Even0, "Even0", "Auto", "Zentrierung aus Segmentanzahl ermitteln", kInputLeft);
  option(Even1, "Even1", "Odd", "Ungerade: Eine Segmentmitte in die Bildmitte legen", kInputLeft + 48);
  option(Even2, "Even2", "Even", "Gerade: Eine Segmentgrenze in die Bildmitte legen", kInputLeft + 96);
  echo(GTEvenMode, "GTEvenMode", "Symmetriemodus", kEchoLeft);
  y += kRowH;
  rowLabel("LabelRadius", "Globusgröße: Radius (mm)");
  input(GIRadius, "GIRadius", "Kugelradius in mm - Eingabefeld", kInputLeft);
  echo(GTRadius, "GTRadius", "Kugelradius in mm - Echofeld", kEchoLeft);
  y += kRowH;
  rowLabel("LabelDurchmesser", "oder Durchmesser (mm)");
  input(GIDurchmesser, "GIDurchmesser", "Kugeldurchmesser in mm - Eingabefeld", kInputLeft);
  echo(GTDurchmesser, "GTDurchmesser", "Kugeldurchmesser in mm - Echofeld", kEchoLeft);
  y += kRowH;
  rowLabel("LabelUmfang", "oder Umfang (mm)");
  input(GIUmfang, "GIUmfang", "Kugelumfang in mm - Eingabefeld", kInputLeft);
  echo(GTUmfang, "GTUmfang", "Kugelumfang in mm - Echofeld", kEchoLeft);
  y += kRowH;
  rowLabel("LabelMassstab", "oder Maßstabszahl");
  input(GIMassstab, "GIMassstab", "Maßstabszahl - Eingabefeld", kInputLeft);
  echo(GTMassstab, "GTMassstab", "Maßstabszahl - Echofeld", kEchoLeft);
  y += kRowH;
  rowLabel("LabelDpi", "Auflösung (dpi)");
  input(GIdpi, "GIdpi", "Auflösung in dpi - Eingabefeld", kInputLeft);
  echo(GTdpi, "GTdpi", "Auflösung in dpi - Echofeld", kEchoLeft);
  y += kRowH;
  rowLabel("LabelLambda0", "Mittelmeridianlänge (°)");
  input(GTLambda0, "GTLambda0", "Verdrehung in der geographischen Länge in Grad", kInputLeft);
  // Hundredths of a degree: −18000..18000 is −180..180°, the clamp on GLDLambda0, with one step of
  // 0.01°.
  scroll(Lambda0Scroll, "Lambda0Scroll", -18000, 18000, 1, 100, "Verdrehung in der geographischen Länge in Grad");
  y += kRowH;
  line("Line1");

  group(LabelLayout, "LabelLayout", "Layoutparameter");
  struct Margin {
    const char *label, *caption, *field, *bar, *tip;
    QLineEdit** box;
    QScrollBar** scroll;
  } margins[] = {
      {"LabelS1r", "Segmentüberlappung rechts (mm)", "GTs1r", "s1rScroll",
       "Bildfüllung rechts über Segmentschnittlinie hinaus (mm)", &GTs1r, &s1rScroll},
      {"LabelS1l", "Segmentüberlappung links (mm)", "GTs1l", "s1lScroll",
       "Bildfüllung links über Segmentschnittlinie hinaus (mm)", &GTs1l, &s1lScroll},
      {"LabelS2", "Segmentzwischenraum (mm)", "GTs2", "s2Scroll", "Freiraum zwischen den Segmenten (mm)", &GTs2,
       &s2Scroll},
      {"LabelS3", "Segmentaußenrahmenbreite (mm)", "GTs3", "s3Scroll",
       "Freiraum rechts/links/oben/unten außerhalb der Segmente (mm)", &GTs3, &s3Scroll},
  };
  // Each margin bar runs 0..1000 in tenths of a millimetre, i.e. the 0..100 mm clamp of its value.
  for (const Margin& mg : margins) {
    rowLabel(mg.label, mg.caption);
    input(*mg.box, mg.field, mg.tip, kInputLeft);
    scroll(*mg.scroll, mg.bar, 0, 1000, 1, 10, mg.tip);
    y += kRowH;
  }
  rowLabel("LabelExtyptitel", "Externtyp");
  echo(GTExtyp, "GTExtyp", "Standardtyp Import/Export", kInputLeft, 40);
  // Made editable again after echo set it read-only; its text is grey, and LabelExtyp shows the
  // type name for the value.
  GTExtyp->setReadOnly(false);
  gldSetTextColour(GTExtyp, QColor(192, 192, 192));
  LabelExtyp = forms::makeControl<QLabel>(this, "LabelExtyp");
  LabelExtyp->setText(QStringLiteral(".fix"));
  LabelExtyp->setToolTip(QString::fromUtf8("Standardtyp Import/Export"));
  LabelExtyp->setGeometry(kInputLeft + 48, y + 2, 80, 20);
  scroll(ExtypScroll, "ExtypScroll", 0, 2, 1, 1, "Standardtyp Import/Export");
  // The bar still holds GLDExtyp, since GLDRecompute sets its value.
  ExtypScroll->hide();  // not for the user
  y += kRowH;
  line("Line2");

  group(LabelSektoren, "LabelSektoren", "Sektorenparameter");
  SektorOnOff = forms::makeControl<QLabel>(this, "SektorOnOff");
  SektorOnOff->setText(QString::fromUtf8("Sektorierung aus"));
  SektorOnOff->setGeometry(kLabelLeft, y + 2, 300, 20);
  y += kRowH;
  rowLabel("LabelSektorenanzahl", "Sektorenanzahl");
  echo(GTm, "GTm", "Sektorenanzahl. Diese muss die Segmentanzahl ganzzahlig teilen können", kInputLeft);
  SektorenBearbeiten = forms::makeControl<QPushButton>(this, "SektorenBearbeiten");
  SektorenBearbeiten->setText(QString::fromUtf8("Wählen"));
  SektorenBearbeiten->setToolTip(QString::fromUtf8("Im Zweifelsfall Sektorenanzahl 1 einstellen "));
  // Both buttons share the echo column, which ends at the window's margin.
  SektorenBearbeiten->setGeometry(kEchoLeft, y - 1, 56, 25);
  SektorenZurücksetzen = forms::makeControl<QPushButton>(this, "SektorenZurücksetzen");
  SektorenZurücksetzen->setText(QString::fromUtf8("Zurücksetzen"));
  SektorenZurücksetzen->setToolTip(QString::fromUtf8("Stellt Sektorenanzahl 1 ein"));
  SektorenZurücksetzen->setGeometry(kEchoLeft + 60, y - 1, kFieldW - 60, 25);
  y += kRowH;
  rowLabel("LabelSektorOverPix", "Segmentüberlappungspixel");
  echo(GTSectorOverPix, "GTSectorOverPix",
       "Anzahl der Pixel, die beim Sektorieren des Quellbildes rechts und links an jeden Sektor angefügt werden",
       kInputLeft);
  y += kRowH;
  line("Line3");

  group(LabelSekundaer, "LabelSekundaer", "Sekundärparameter");
  rowLabel("LabelScale", "Maßstabszahl");
  echo(GTScale, "GTScale", "Sollmaßstab in der Auflösung dpi", kInputLeft);
  y += kRowH;
  rowLabel("LabelScale254", "Rechenmaßstab (in 254 dpi)");
  echo(GTScale254, "GTScale254", "Diesen Maßstab müsste man angeben, wenn man in 254 dpi projizieren würde",
       kInputLeft);
  y += kRowH;
  rowLabel("LabelImageXY", "Bildgröße (Spalten x Zeilen)");
  echo(GTImageXY, "GTImageXY", "Zielbildbreite und -höhe in Pixeln", kInputLeft);
  y += kRowH;
  rowLabel("LabelImagePixel", "Bildgröße (Pixel)");
  echo(GTImagePixel, "GTImagePixel", "Zielbildgröße in Pixeln", kInputLeft);
  y += kRowH;
  line("Line4");

  Warnung = forms::makeControl<QLabel>(this, "Warnung");
  Warnung->setWordWrap(true);
  Warnung->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Warnung->setGeometry(kLabelLeft, y, 504, 64);
  y += 70;

  struct Button {
    QPushButton** b;
    const char *name, *caption, *tip;
  } buttons[] = {
      {&Übernehmen, "Übernehmen", "&Übernehmen", "Bestätigen und schließen"},
      {&Abbrechen, "Abbrechen", "&Abbrechen", "Verwerfen und schließen"},
      {&Rücksetzen, "Rücksetzen", "&Rücksetzen", "Alle Änderungen verwerfen"},
      {&Standard, "Standard", "Stan&dardwerte setzen", ""},
      {&Anzeigen, "Anzeigen", "An&zeigen", "Eingestellte Werte anzeigen"},
      {&Hilfe, "Hilfe", "Hilfe", "Hilfe!"},
      {&Parameterhilfe, "Parameterhilfe", "Über die Parameter ...", "Über die Parametergruppen"},
      {&Erdkugel, "Erdkugel", "Über die Erdgröße ...", "Kartographenwissen"},
      {&Hintergrundinfo, "Hintergrundinfo", "Hintergrund", "Programmiererwissen"},
  };
  // Nine buttons in three columns: column k % 3, row k / 3, which gives three rows and the 3 · 30
  // + 8 added below.
  int k = 0;
  for (const Button& bt : buttons) {
    QPushButton* b = forms::makeControl<QPushButton>(this, bt.name);
    b->setText(QString::fromUtf8(bt.caption));
    if (*bt.tip) b->setToolTip(QString::fromUtf8(bt.tip));
    b->setGeometry(kLabelLeft + (k % 3) * 170, y + (k / 3) * 30, 164, 26);
    *bt.b = b;
    ++k;
  }
  y += 3 * 30 + 8;
  forms::noAutoDefault(this);
  // The height is wherever the layout cursor ended, so adding a row makes the window taller.
  setFixedSize(528, y);

  // Fields: textChanged fires on every change of the text, program writes
  // included, and not when the same text is written again.
  auto onText = [this](QLineEdit* box, void (QFDIAGLO::*handler)()) {
    typed_->watch(box, [this, handler] { (this->*handler)(); });
  };
  onText(GIRadius, &QFDIAGLO::GIRadius_Change);
  onText(GIDurchmesser, &QFDIAGLO::GIDurchmesser_Change);
  onText(GIUmfang, &QFDIAGLO::GIUmfang_Change);
  onText(GIMassstab, &QFDIAGLO::GIMassstab_Change);
  onText(GIdpi, &QFDIAGLO::GIdpi_Change);
  onText(GTn, &QFDIAGLO::GTn_Change);
  onText(GTEvenMode, &QFDIAGLO::GTEvenMode_Change);
  onText(GTdpi, &QFDIAGLO::GTdpi_Change);
  onText(GTLambda0, &QFDIAGLO::GTLambda0_Change);
  onText(GTs1r, &QFDIAGLO::GTs1r_Change);
  onText(GTs1l, &QFDIAGLO::GTs1l_Change);
  onText(GTs2, &QFDIAGLO::GTs2_Change);
  onText(GTs3, &QFDIAGLO::GTs3_Change);
  onText(GTExtyp, &QFDIAGLO::GTExtyp_Change);
  // Scroll bars: valueChanged on every change of position, sliderMoved while dragged.
  auto onScroll = [this](QScrollBar* bar, void (QFDIAGLO::*change)(), void (QFDIAGLO::*scroll)()) {
    connect(bar, &QScrollBar::valueChanged, this, [this, change] { (this->*change)(); });
    connect(bar, &QScrollBar::sliderMoved, this, [this, scroll] { (this->*scroll)(); });
  };
  onScroll(nScroll, &QFDIAGLO::nScroll_Change, &QFDIAGLO::nScroll_Scroll);
  onScroll(Lambda0Scroll, &QFDIAGLO::Lambda0Scroll_Change, &QFDIAGLO::Lambda0Scroll_Scroll);
  onScroll(s1rScroll, &QFDIAGLO::s1rScroll_Change, &QFDIAGLO::s1rScroll_Scroll);
  onScroll(s1lScroll, &QFDIAGLO::s1lScroll_Change, &QFDIAGLO::s1lScroll_Scroll);
  onScroll(s2Scroll, &QFDIAGLO::s2Scroll_Change, &QFDIAGLO::s2Scroll_Scroll);
  onScroll(s3Scroll, &QFDIAGLO::s3Scroll_Change, &QFDIAGLO::s3Scroll_Scroll);
  onScroll(ExtypScroll, &QFDIAGLO::ExtypScroll_Change, &QFDIAGLO::ExtypScroll_Scroll);
  // clicked fires for a user click only, so the radio buttons do not react to program changes.
  connect(Even0, &QRadioButton::clicked, this, [this] { Even0_Click(); });
  connect(Even1, &QRadioButton::clicked, this, [this] { Even1_Click(); });
  connect(Even2, &QRadioButton::clicked, this, [this] { Even2_Click(); });
  auto onClick = [this](QPushButton* b, void (QFDIAGLO::*handler)()) {
    connect(b, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
  };
  onClick(SektorenBearbeiten, &QFDIAGLO::SektorenBearbeiten_Click);
  onClick(SektorenZurücksetzen, &QFDIAGLO::SektorenZurücksetzen_Click);
  onClick(Übernehmen, &QFDIAGLO::Übernehmen_Click);
  onClick(Abbrechen, &QFDIAGLO::Abbrechen_Click);
  onClick(Rücksetzen, &QFDIAGLO::Rücksetzen_Click);
  onClick(Standard, &QFDIAGLO::Standard_Click);
  onClick(Anzeigen, &QFDIAGLO::Anzeigen_Click);
  onClick(Hilfe, &QFDIAGLO::Hilfe_Click);
  onClick(Parameterhilfe, &QFDIAGLO::Parameterhilfe_Click);
  onClick(Erdkugel, &QFDIAGLO::Erdkugel_Click);
  onClick(Hintergrundinfo, &QFDIAGLO::Hintergrundinfo_Click);
}

// ---- field writes ----------------------------------------------------------------------------

void QFDIAGLO::gldWrite(QLineEdit* box, const std::string& text) {
  // A program write: the change handler runs when the text differs. The field
  // the user is typing in keeps what is typed; it is written on Field_Done.
  if (typed_->mayWrite(box)) box->setText(qs(text));
}

// The display forms that GLDRecompute writes into these boxes. GTExtyp gets an empty text, and its
// value is shown only through LabelExtyp.
std::string QFDIAGLO::displayText(const QLineEdit* box) const {
  if (box == GTn) return gldGeneral(GLDn);
  if (box == GTLambda0) return QRLFormat(GLDLambda0, "#0.00####");
  if (box == GTs1r) return QRLFormat(GLDs1r, "#0.0##");
  if (box == GTs1l) return QRLFormat(GLDs1l, "#0.0##");
  if (box == GTs2) return QRLFormat(GLDs2, "#0.0##");
  if (box == GTs3) return QRLFormat(GLDs3, "#0.0##");
  return std::string();  // GTExtyp
}

// Hands a finished field to typed_, which then writes it its display form as gldWrite describes.
void QFDIAGLO::Field_Done(QLineEdit* box) { typed_->done(box); }

// ---- load and recomputation -----------------------------------------------------------------

void QFDIAGLO::Form_Load() {
  // Locked so the boxes' change handlers do nothing during the bulk write below; GLDRecompute runs
  // once at the end.
  IsLocked = true;
  // The derived parameters up to date: the only globals changed before Apply.
  SUBGloCalcScale(Radius, dpi, Scale, Scale254);
  // The image size from the fields as they stand, before they are copied into the GLD values.
  SUBGloCalcImageSize(n, m, Radius, dpi, s1r, s1l, s2, s3, ImageX, ImageY);
  GLDn = n;
  GLDm = m;
  GLDEvenMode = EvenMode;
  GLDRadius = Radius;
  GLDdpi = dpi;
  GLDLambda0 = Lambda0;
  GLDs1r = s1r;
  GLDs1l = s1l;
  GLDs2 = s2;
  GLDs3 = s3;
  GLDExtyp = Extyp;
  GLDScale = Scale;
  GLDScale254 = Scale254;
  GLDImageX = ImageX;
  GLDImageY = ImageY;
  GLDSecOverPix = SecOverPix;

  gldWrite(GTn, gldGeneral(GLDn));
  gldWrite(GTm, gldGeneral(GLDm));
  // A floor before the radius divides the scale numbers below.
  if (!(GLDRadius >= 0.01)) GLDRadius = 0.01;
  gldWrite(GTEvenMode, QRLFormat(GLDEvenMode, "0"));
  // Read back from the box so GLDEvenMode is the whole number the box shows.
  GLDEvenMode = platform::roundHalfEven(gldRead(GTEvenMode));
  gldWrite(GTRadius, QRLFormat(GLDRadius, "##0.00"));
  gldWrite(GTDurchmesser, QRLFormat(2 * GLDRadius, "##0.00"));
  gldWrite(GTUmfang, QRLFormat(2 * GLDRadius * kGldPi, "##0.00"));
  // The scale number is GLBEarthRadius · 1000 / radius; for example a radius of 100 gives
  // GLBEarthRadius · 10.
  gldWrite(GTMassstab, QRLFormat(GLBEarthRadius * 1000 / GLDRadius, "######000000"));
  gldWrite(GTdpi, gldGeneral(GLDdpi));
  // Each size input that changes runs its handler, which carries the radius
  // through NewRadius; the lock only stops the recomputation.
  gldWrite(GIRadius, QRLFormat(GLDRadius, "##0.00"));
  gldWrite(GIDurchmesser, QRLFormat(2 * GLDRadius, "##0.00"));
  gldWrite(GIUmfang, QRLFormat(2 * GLDRadius * kGldPi, "##0.00"));
  gldWrite(GIMassstab, QRLFormat(GLBEarthRadius * 1000 / GLDRadius, "##0"));
  gldWrite(GIdpi, gldGeneral(GLDdpi));
  gldWrite(GTLambda0, QRLFormat(GLDLambda0, "#0.00####"));
  gldWrite(GTs1r, QRLFormat(GLDs1r, "#0.0##"));
  gldWrite(GTs1l, QRLFormat(GLDs1l, "#0.0##"));
  gldWrite(GTs2, QRLFormat(GLDs2, "#0.0##"));
  gldWrite(GTs3, QRLFormat(GLDs3, "#0.0##"));
  gldWrite(GTScale, QRLFormat(GLDScale, "######000000"));
  gldWrite(GTScale254, QRLFormat(GLDScale254, "######000000"));
  gldWrite(GTImageXY, std::to_string(GLDImageX) + ", " + std::to_string(GLDImageY));
  gldWrite(GTImagePixel, QRLFormat(double(GLDImageX) * double(GLDImageY), "######000000"));
  gldWrite(GTSectorOverPix, std::to_string(GLDSecOverPix));
  // Unlocked before the one full pass that clamps and derives everything.
  IsLocked = false;
  GLDRecompute();
}

// One pass turns every box into a value, clamps it, derives scale and image size, and writes
// everything back. While IsLocked is set it does nothing. The writes can re-enter it through the
// boxes' handlers until the texts stop changing.
void QFDIAGLO::GLDRecompute() {
  if (IsLocked) return;
  // The radius has no box of its own to read; it changes only through NewRadius, which the size
  // handlers set, and each value is taken over once.
  if (IsNewRadius) {
    GLDRadius = NewRadius;
    IsNewRadius = false;
  }
  GLDn = gldRead(GTn);
  GLDm = gldRead(GTm);
  GLDEvenMode = gldRead(GTEvenMode);
  GLDdpi = gldRead(GTdpi);
  GLDLambda0 = gldRead(GTLambda0);
  GLDs1r = gldRead(GTs1r);
  GLDs1l = gldRead(GTs1l);
  GLDs2 = gldRead(GTs2);
  GLDs3 = gldRead(GTs3);
  // The export type is rounded to a whole number, so it can index kTypes after the clamp.
  GLDExtyp = gldWhole(gldRead(GTExtyp));

  // Ranges: n 2..360, symmetry 0..2, radius 0.0001..10000, dpi 1..2540, λ0 −180..180, margins
  // 0..100, type 0..2, m 1..360, overlap pixels 0..1200; each "!(x >= lo)" test also sends NaN to
  // lo.
  gldClamp(GLDn, 2, 360);
  gldClamp(GLDEvenMode, 0, 2);
  if (GLDRadius > 10000) GLDRadius = 10000;
  if (!(GLDRadius >= 0.0001)) GLDRadius = 0.0001;
  if (GLDdpi > 2540) GLDdpi = 2540;
  if (!(GLDdpi >= 1)) GLDdpi = 1;
  gldClamp(GLDLambda0, -180, 180);
  gldClamp(GLDs1r, 0, 100);
  gldClamp(GLDs1l, 0, 100);
  gldClamp(GLDs2, 0, 100);
  gldClamp(GLDs3, 0, 100);
  gldClamp(GLDExtyp, 0, 2);
  if (GLDm > 360) GLDm = 360;
  if (!(GLDm >= 1)) GLDm = 1;
  gldClamp(GLDSecOverPix, 0, 1200);

  static const char* const kTypes[3] = {".fix", ".bmp", ".tif"};
  // The clamp above keeps the index within the three names.
  LabelExtyp->setText(QString::fromUtf8(kTypes[GLDExtyp]));

  SUBGloCalcScale(GLDRadius, GLDdpi, GLDScale, GLDScale254);
  SUBGloCalcImageSize(GLDn, GLDm, GLDRadius, GLDdpi, GLDs1r, GLDs1l, GLDs2, GLDs3, GLDImageX, GLDImageY);

  // Every field in its display form; a changed one runs its handler, which
  // recomputes inside this pass until the texts stand still.
  gldWrite(GTn, displayText(GTn));
  // GTm has no text handler, so this write starts no nested pass.
  gldWrite(GTm, gldGeneral(GLDm));
  gldWrite(GTEvenMode, gldGeneral(GLDEvenMode));
  gldWrite(GTRadius, QRLFormat(GLDRadius, "##0.00"));
  gldWrite(GTDurchmesser, QRLFormat(2 * GLDRadius, "##0.00"));
  gldWrite(GTUmfang, QRLFormat(2 * GLDRadius * kGldPi, "##0.00"));
  gldWrite(GTMassstab, QRLFormat(GLBEarthRadius * 1000 / GLDRadius, "######000000"));
  gldWrite(GTdpi, gldGeneral(GLDdpi));
  for (QLineEdit* box : {GTLambda0, GTs1r, GTs1l, GTs2, GTs3, GTExtyp}) gldWrite(box, displayText(box));
  gldWrite(GTScale, gldGeneral(GLDScale));
  gldWrite(GTScale254, QRLFormat(GLDScale254, "######000000"));
  gldWrite(GTImageXY, std::to_string(GLDImageX) + " x " + std::to_string(GLDImageY));
  gldWrite(GTImagePixel, gldGeneral(double(GLDImageX) * double(GLDImageY)));
  gldWrite(GTSectorOverPix, std::to_string(GLDSecOverPix));

  // Bars move in their own units (n, hundredths of a degree, tenths of a millimetre); setValue
  // emits valueChanged only when the position changes.
  nScroll->setValue(gldWhole(GLDn));
  Lambda0Scroll->setValue(gldWhole(100 * GLDLambda0));
  s1rScroll->setValue(gldWhole(10 * GLDs1r));
  s1lScroll->setValue(gldWhole(10 * GLDs1l));
  s2Scroll->setValue(gldWhole(10 * GLDs2));
  s3Scroll->setValue(gldWhole(10 * GLDs3));
  ExtypScroll->setValue(GLDExtyp);

  // Size notes.
  Warnung->setText(QString());
  s.clear();
  const QColor buttonText = palette().color(QPalette::ButtonText);
  gldSetTextColour(Warnung, buttonText);
  // Pixel count of the target. For example 8000 × 6000 = 48 million gives the 32-megapixel note,
  // over 256 million gives the red warning, and under 20000 gives the small-image note.
  const double P = double(GLDImageX) * double(GLDImageY);
  if (P > 32000000) {
    if (P > 256000000) {
      gldSetTextColour(Warnung, QColor(255, 0, 0));
      s += std::string("Warnung: Zielbild mit mehr als 256 Megapixeln. Überbildgröße. Das wird wahrscheinlich "
                       "Probleme bereiten. Den Globendurchmesser oder die Auflösung besser kleiner wählen.") +
           kGldCrLf;
    } else {
      gldSetTextColour(Warnung, buttonText);
      s += std::string("Information: Zielbild mit mehr als 32 Megapixeln. Großbildgröße. Hier sollten die "
                       "Funktionen für Große Globen genutzt werden.") +
           kGldCrLf;
    }
  }
  if (P < 20000) {
    gldSetTextColour(Warnung, buttonText);
    s += std::string("Information: Zielbild mit weniger als 20000 Pixeln. Das ist sehr wenig. "
                     "Globendurchmesser oder Auflösung können durchaus größer gewählt werden.") +
         kGldCrLf;
  }
  Warnung->setText(qs(s));
  Warnung->repaint();

  // Sector check.
  const double q = GLDn / GLDm;
  if (q != std::trunc(q)) {
    s = QRLFormat(GLDn, "##0") + " Segmente, " + gldGeneral(GLDm) + " Sektor(en): Fehler" + kGldCrLf + kGldCrLf +
        "Das wären " + QRLFormat(q, "##0.00") + " Segmente pro Sektor. " +
        "Durch die Änderung der Segmentanzahl ist die Sektorenanzahl nun kein ganzzahliger Teiler der "
        "Segmentanzahl mehr." +
        kGldCrLf + kGldCrLf + "Die Sektorenanzahl wird auf 1 zurückgesetzt." + kGldCrLf + kGldCrLf +
        "Wenn sektoriert werden soll, muss die Sektorenanzahl (und evtl. auch die Sektorenüberlappung) neu "
        "gewählt werden. Diese muss nun ein Teiler von " +
        gldGeneral(GLDn) + " sein." + kGldCrLf + kGldCrLf;
    GLDm = 1;
    gldWrite(GTm, "1");
    platform::MsgBox(s, platform::kMbOK, "Prüfung Sektorenanzahl");
  }

  // Sector state.
  QFont f = GTSectorOverPix->font();
  if (GLDm > 1) {
    SektorOnOff->setText(QString::fromUtf8("Sektorierung aktiv"));
    gldSetTextColour(SektorOnOff, QColor(255, 0, 0));
    f.setBold(false);
    gldSetTextColour(GTSectorOverPix, QColor(0, 0, 0));
  } else {
    SektorOnOff->setText(QString::fromUtf8("Sektorierung aus"));
    gldSetTextColour(SektorOnOff, QColor(0, 0, 0));
    f.setBold(true);
    gldSetTextColour(GTSectorOverPix, QColor(192, 192, 192));
  }
  GTSectorOverPix->setFont(f);
}

// ---- size fields and dpi ----------------------------------------------------------------------

void QFDIAGLO::writeSizeInputs(double radius, QLineEdit* except) {
  // The three other size inputs are rewritten from one radius, skipping the one being typed; with
  // except null all four are written.
  if (except != GIRadius) gldWrite(GIRadius, QRLFormat(radius, "##0.00"));
  if (except != GIDurchmesser) gldWrite(GIDurchmesser, QRLFormat(2 * radius, "##0.00"));
  if (except != GIUmfang) gldWrite(GIUmfang, QRLFormat(2 * radius * kGldPi, "##0.00"));
  if (except != GIMassstab) gldWrite(GIMassstab, QRLFormat(GLBEarthRadius * 1000 / radius, "##0"));
}

// The flag makes the sibling rewrites' handlers return at once, so only the field the user changed
// sets NewRadius. A value below 0.1, or an unreadable one, becomes 0.1.
void QFDIAGLO::GIRadius_Change() {
  if (IsRadiusProc) return;
  IsRadiusProc = true;
  double r = gldRead(GIRadius);
  if (!(r >= 0.1)) r = 0.1;
  NewRadius = r;
  IsNewRadius = true;
  writeSizeInputs(r, GIRadius);
  GLDRecompute();
  IsRadiusProc = false;
}

void QFDIAGLO::GIDurchmesser_Change() {
  if (IsRadiusProc) return;
  IsRadiusProc = true;
  // Half the diameter, with the same 0.1 floor.
  double r = gldRead(GIDurchmesser) / 2;
  if (!(r >= 0.1)) r = 0.1;
  NewRadius = r;
  IsNewRadius = true;
  writeSizeInputs(r, GIDurchmesser);
  GLDRecompute();
  IsRadiusProc = false;
}

void QFDIAGLO::GIUmfang_Change() {
  if (IsRadiusProc) return;
  IsRadiusProc = true;
  // Circumference divided by 2π; for example 628.32 gives about 100.00.
  double r = gldRead(GIUmfang) / kGldTwoPi;
  if (!(r >= 0.1)) r = 0.1;
  NewRadius = r;
  IsNewRadius = true;
  writeSizeInputs(r, GIUmfang);
  GLDRecompute();
  IsRadiusProc = false;
}

// A scale number below 1, or NaN, is read as "1". The radius is computed from the formatted text,
// so it matches the number the user sees.
void QFDIAGLO::GIMassstab_Change() {
  if (IsRadiusProc) return;
  IsRadiusProc = true;
  const double v = gldRead(GIMassstab);
  s = gldGeneral(v);
  if (!(v >= 1)) s = "1";
  const double r = GLBEarthRadius * 1000 / QRLStrToDbl(s);
  NewRadius = r;
  IsNewRadius = true;
  writeSizeInputs(r, GIMassstab);
  GLDRecompute();
  IsRadiusProc = false;
}

// The write to GTdpi runs GTdpi_Change when its text changes; the explicit GLDRecompute after it
// covers an unchanged text.
void QFDIAGLO::GIdpi_Change() {
  if (IsdpiProc) return;
  IsdpiProc = true;
  GLDdpi = gldRead(GIdpi);
  gldWrite(GTdpi, QRLFormat(GLDdpi, "#0.0######"));
  GLDRecompute();
  IsdpiProc = false;
}

// Every echo or parameter field simply re-reads the whole form.
void QFDIAGLO::GTn_Change() { GLDRecompute(); }
void QFDIAGLO::GTEvenMode_Change() { GLDRecompute(); }
void QFDIAGLO::GTdpi_Change() { GLDRecompute(); }
void QFDIAGLO::GTLambda0_Change() { GLDRecompute(); }
void QFDIAGLO::GTs1r_Change() { GLDRecompute(); }
void QFDIAGLO::GTs1l_Change() { GLDRecompute(); }
void QFDIAGLO::GTs2_Change() { GLDRecompute(); }
void QFDIAGLO::GTs3_Change() { GLDRecompute(); }
void QFDIAGLO::GTExtyp_Change() { GLDRecompute(); }

// ---- scroll bars and symmetry buttons ----------------------------------------------------------

void QFDIAGLO::scrollTo(QScrollBar* bar, double factor, double& value, QLineEdit* field) {
  // The bar following a keystroke in its own field: what is typed rules.
  if (typed_->typing(field)) return;
  // The bar position divided by its factor; for example Lambda0Scroll at 1250 gives 12.5°.
  value = bar->value() / factor;
  gldWrite(field, gldGeneral(value));
  GLDRecompute();
}

void QFDIAGLO::nScroll_Scroll() { scrollTo(nScroll, 1, GLDn, GTn); }
void QFDIAGLO::Lambda0Scroll_Scroll() { scrollTo(Lambda0Scroll, 100, GLDLambda0, GTLambda0); }
void QFDIAGLO::s1rScroll_Scroll() { scrollTo(s1rScroll, 10, GLDs1r, GTs1r); }
void QFDIAGLO::s1lScroll_Scroll() { scrollTo(s1lScroll, 10, GLDs1l, GTs1l); }
void QFDIAGLO::s2Scroll_Scroll() { scrollTo(s2Scroll, 10, GLDs2, GTs2); }
void QFDIAGLO::s3Scroll_Scroll() { scrollTo(s3Scroll, 10, GLDs3, GTs3); }
void QFDIAGLO::ExtypScroll_Scroll() {
  GLDExtyp = ExtypScroll->value();
  gldWrite(GTExtyp, std::to_string(GLDExtyp));
  GLDRecompute();
}

// The field takes the mode so that GLDRecompute, which reads GTEvenMode, keeps it.
void QFDIAGLO::even(int mode) {
  GLDEvenMode = mode;
  gldWrite(GTEvenMode, std::to_string(mode));
  GLDRecompute();
}
void QFDIAGLO::Even0_Click() { even(0); }
void QFDIAGLO::Even1_Click() { even(1); }
void QFDIAGLO::Even2_Click() { even(2); }

// ---- sectors ----------------------------------------------------------------------------------------

void QFDIAGLO::SektorenBearbeiten_Click() {
  // The loop reopens the dialog after a rejection until a divisor is chosen or the dialog is
  // cancelled. Each pass starts again from GLDm and GLDSecOverPix, so rejected entries are not
  // kept.
  for (;;) {
    int32_t k = gldWhole(GLDm);
    int32_t p = GLDSecOverPix;
    const std::string text = "Die Sektorenanzahl muss die Segmentanzahl (" + gldGeneral(GLDn) +
                             ") ohne Rest teilen können. " + kGldCrLf +
                             "Richtwert für Sektorüberlappungspixel: 300.";
    int32_t unused3 = 0, unused4 = 0;
    bool cancelled = false;
    QRLDialogLong4("Sektorenanzahl wählen", text, "Sektorenanzahl", 1, gldWhole(GLDn), k,
                   "Sektorüberlappungspixel", 0, 1200, p, "", 0, 0, unused3, "", 0, 0, unused4, cancelled);
    if (cancelled) {
      GLDRecompute();
      return;
    }
    // For example n = 12 accepts k = 1, 2, 3, 4, 6 or 12; k = 5 gives 2.40 and is refused.
    const double q = GLDn / k;
    if (q != std::trunc(q)) {
      platform::MsgBox(QRLFormat(GLDn, "##0") + " Segmente, " + std::to_string(k) + " Sektor(en): Fehler" +
                           kGldCrLf + kGldCrLf + "Das wären " + QRLFormat(q, "##0.00") +
                           " Segment(e) pro Sektor. " +
                           "Sektorenanzahl ist kein ganzzahliger Teiler der Segmentanzahl. " + kGldCrLf +
                           kGldCrLf + "Die Eingaben werden abgelehnt. " + kGldCrLf + kGldCrLf,
                       platform::kMbOK, "Prüfung Sektorenanzahl");
      continue;
    }
    GLDm = k;
    std::string note;
    // The parity note appears only in the automatic symmetry mode 0; modes 1 and 2 fix the
    // centring themselves.
    if (SUBGloParityDiffers(GLDn, GLDm) && GLDEvenMode == 0)
      note = "Segmentzahl (" + gldGeneral(GLDn) + ") und die Segmente pro Sektor (" + gldGeneral(GLDn / GLDm) +
             ") sind von unterschiedlicher Geradzahligkeit. " +
             "Das kann in seltenen Fällen einen Symmetriefehler verursachen. Es ist nicht immer klar, ob eine "
             "Segmentachse oder eine Segmentgrenze bildmittig stehen soll. " +
             "Als Abhilfe bitte erforderlichenfalls den Symmetriemodus von „auto“ auf „odd“ umstellen." +
             kGldCrLf + kGldCrLf;
    platform::MsgBox(QRLFormat(GLDn, "##0") + " Segmente, " + std::to_string(k) +
                         " Sektor(en): Alles in Ordnung" + kGldCrLf + kGldCrLf + QRLFormat(GLDn / k, "##0") +
                         " Segment(e) pro Sektor. " + kGldCrLf + kGldCrLf + note + kGldCrLf,
                     platform::kMbOK, "Prüfung Sektorenanzahl");
    gldWrite(GTm, gldGeneral(GLDm));
    gldWrite(GTEvenMode, gldGeneral(GLDEvenMode));
    // The overlap pixels are taken only together with an accepted sector count.
    GLDSecOverPix = p;
    GLDRecompute();
    return;
  }
}

void QFDIAGLO::SektorenZurücksetzen_Click() {
  // m = 1 means all segments form one sector, which switches sectoring off in GLDRecompute's
  // display.
  GLDm = 1;
  gldWrite(GTm, "1");
  platform::MsgBox(QRLFormat(GLDn, "##0") + " Segmente, " + gldGeneral(GLDm) + " Sektor: Alles in Ordnung" +
                       kGldCrLf + kGldCrLf +
                       "Sektorierung ausgeschaltet. Sektoranzahl 1, alle Segmente bilden einen gemeinsamen Sektor. ",
                   platform::kMbOK, "Sektorenanzahl zurückgesetzt");
  GLDRecompute();
}

// ---- defaults, reset, apply, cancel ----------------------------------------------------------------

void QFDIAGLO::Standard_Click() {
  // Under the lock a size field whose text changes still runs its handler and leaves NewRadius
  // set. The recompute after unlocking therefore takes the radius as read back from that field.
  IsRadiusProc = false;
  IsLocked = true;
  SUBGloSetDefaults(GLDn, GLDm, GLDEvenMode, GLDRadius, GLDdpi, GLDLambda0, GLDs1r, GLDs1l, GLDs2, GLDs3, GLDExtyp,
                    GLDSecOverPix);
  gldWrite(GTn, gldGeneral(GLDn));
  gldWrite(GTm, gldGeneral(GLDm));
  gldWrite(GTEvenMode, gldGeneral(GLDEvenMode));
  gldWrite(GTdpi, gldGeneral(GLDdpi));
  gldWrite(GTLambda0, gldGeneral(GLDLambda0));
  gldWrite(GTs1r, gldGeneral(GLDs1r));
  gldWrite(GTs1l, gldGeneral(GLDs1l));
  gldWrite(GTs2, gldGeneral(GLDs2));
  gldWrite(GTs3, gldGeneral(GLDs3));
  // An empty text; LabelExtyp shows the type.
  gldWrite(GTExtyp, "");
  gldWrite(GTRadius, QRLFormat(GLDRadius, "##0.00"));
  gldWrite(GTDurchmesser, QRLFormat(2 * GLDRadius, "##0.00"));
  gldWrite(GTUmfang, QRLFormat(2 * GLDRadius * kGldPi, "##0.00"));
  gldWrite(GTMassstab, QRLFormat(GLBEarthRadius * 1000 / GLDRadius, "##0"));
  writeSizeInputs(GLDRadius, nullptr);
  SUBGloCalcScale(GLDRadius, GLDdpi, GLDScale, GLDScale254);
  SUBGloCalcImageSize(GLDn, GLDm, GLDRadius, GLDdpi, GLDs1r, GLDs1l, GLDs2, GLDs3, GLDImageX, GLDImageY);
  gldWrite(GTScale, QRLFormat(GLDScale, "######000000"));
  gldWrite(GTScale254, QRLFormat(GLDScale254, "######000000"));
  gldWrite(GTImageXY, std::to_string(GLDImageX) + ", " + std::to_string(GLDImageY));
  gldWrite(GTImagePixel, QRLFormat(double(GLDImageX) * double(GLDImageY), "######000000"));
  gldWrite(GTSectorOverPix, std::to_string(GLDSecOverPix));
  IsLocked = false;
  GLDRecompute();
  HFSStatus("Globussegmente: Standards eingestellt.");
}

// Reloads from the fields that only Übernehmen_Click writes, so all unapplied changes are dropped;
// the flags are cleared first so no earlier state blocks the load.
void QFDIAGLO::Rücksetzen_Click() {
  IsLocked = false;
  IsRadiusProc = false;
  Form_Load();
  HFSStatus("Globussegmente: Einstellungen auf Aufrufwerte zurückgesetzt.");
}

// Scale and image size are derived again from the final values before everything is copied into
// the fields; then the window closes.
void QFDIAGLO::Übernehmen_Click() {
  SUBGloCalcScale(GLDRadius, GLDdpi, GLDScale, GLDScale254);
  SUBGloCalcImageSize(GLDn, GLDm, GLDRadius, GLDdpi, GLDs1r, GLDs1l, GLDs2, GLDs3, GLDImageX, GLDImageY);
  n = GLDn;
  m = GLDm;
  EvenMode = GLDEvenMode;
  Radius = GLDRadius;
  dpi = GLDdpi;
  Lambda0 = GLDLambda0;
  s1r = GLDs1r;
  s1l = GLDs1l;
  s2 = GLDs2;
  s3 = GLDs3;
  Extyp = GLDExtyp;
  Scale = GLDScale;
  Scale254 = GLDScale254;
  ImageX = GLDImageX;
  ImageY = GLDImageY;
  SecOverPix = GLDSecOverPix;
  HFSStatus("Globussegmente: Einstellungen übernommen.");
  unloadForm();
}

// Nothing is copied, so the fields keep their values from before the dialog opened.
void QFDIAGLO::Abbrechen_Click() {
  unloadForm();
  HFSStatus("Globussegmente: Einstellungen vornehmen abgebrochen. Die alten Werte wurden nicht geändert.");
}

// ---- lifetime -------------------------------------------------------------------------------------------

void QFDIAGLO::unloadForm() {
  // closeEvent and the buttons can both reach this; the flag makes the second call do nothing. The
  // window leaves QFDIAGLOForm before it is deleted later.
  if (unloading_) return;
  unloading_ = true;
  QFDIAGLOForm.forget(this);
  hide();
  deleteLater();
}

// Accepted so Qt hides the window, and then it goes the same way as the buttons.
void QFDIAGLO::closeEvent(QCloseEvent* e) {
  e->accept();
  unloadForm();
}

// Gets the window from QFDIAGLOForm, then shows it, raises it and activates it.
void QFDIAGLOShow() {
  QFDIAGLO* w = QFDIAGLOForm.get();
  w->show();
  w->raise();
  w->activateWindow();
}

// Checks isLoaded first, so it does not call get() when no form is loaded.
void QFDIAGLOUnload() {
  if (QFDIAGLOForm.isLoaded()) QFDIAGLOForm.get()->unloadForm();
}
