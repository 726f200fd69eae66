/*
 * A test window for a cubic h = A + Bx + Cx² + Dx³ through four support points. Scroll bars, text
 * boxes and drags of the crosses in the picture set the four (x, h) points and an evaluation
 * position. CCTTestRecompute redraws grid, crosses, curve and marker into the picture's image,
 * solves the coefficients directly and, when the table checks report code 1, also looks them up in
 * the table. CCTTestShowValues then writes every value back to the controls, with Done cleared so
 * the bars' own change signals do not start another recompute. The window is reached through
 * QFDIACCTShow and QFDIACCTUnload, which go through the QFDIACCTForm holder.
 */
#include "terrain/ui/QFDIACCT.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <string>

#include "core/HFSERVICES.h"
#include "core/QRLLIB.h"
#include "core/QRLLIB_header.h"
#include "fixlib/FIXLIB.h"
#include "platform/dialogs.h"
#include "platform/locale.h"
#include "terrain/QPSUBCCT.h"

using forms::qs;

namespace {

// Twelve twips per diagram unit. At 96 dpi a pixel is 1440 / 96 = 15 twips, so one unit is 12 / 15
// = 0.8 pixel.
constexpr double kUnitTwips = 12;
// Checked against the absolute value, so curve points and the evaluated height from one million
// upward are skipped in either sign.
constexpr double kLimit = 1000000;  // values beyond are not drawn

// Grid colours run grey for the 20-unit lines, lighter for 100 and white for 500; blue marks the
// crosses, red the evaluated height, orange the curve.
constexpr QRgb kGrey = qRgb(216, 216, 216), kLightGrey = qRgb(232, 232, 232), kWhite = qRgb(255, 255, 255),
               kBlue = qRgb(32, 0, 255), kRed = qRgb(255, 0, 0), kOrange = qRgb(255, 128, 0);
// The picture box's own background (the system's button face).
constexpr QRgb kBackground = qRgb(240, 240, 240);

// Start positions and heights of the four points, restored by Rücksetzen, and the start evaluation
// position x = 500.
constexpr float kDefaultX[4] = {300, 350, 400, 450};
constexpr float kDefaultH[4] = {80, 100, 120, 140};
constexpr float kDefaultEvaluation = 500;

// The picture's size in units, as designed.
constexpr double kPicWidthUnits = 1010, kPicHeightUnits = 310;

// Tooltips of the coefficient boxes, one for each of A to D; the table column appends ", per CCT
// ermittelt".
const char* const kCoefficientTips[4] = {
    "Koeffizient A - Konstante Komponente", "Koeffizient B - Lineare Komponente",
    "Koeffizient C - Quadratische Komponente", "Koeffizient D - Kubische Komponente"};

// Units -> pixels, halves to even; far values are held where the painter
// still clips them safely.
int toPixels(double units, double twipsPerPixel) {
  // The clamp to ±1e7 keeps the cast to int defined even when a steep cubic gives huge unit
  // values.
  const double p = std::nearbyint(units * kUnitTwips / twipsPerPixel);
  return static_cast<int>(std::clamp(p, -1.0e7, 1.0e7));
}

// Text of a float for the status line after a mouse release.
std::string single(float v) { return platform::formatNumber(v, 7); }

void status(const std::string& text) { HFSStatus(text); }

}  // namespace

// ---- picture box ------------------------------------------------------------------------------

QFDIACCTPicture::QFDIACCTPicture(QWidget* parent) : QWidget(parent) {}

// Draws only the image that the window paints into; nothing is drawn here directly.
void QFDIACCTPicture::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(0, 0, Image);
}

// Forwards the press in whole pixels, and only when a callback is set.
void QFDIACCTPicture::mousePressEvent(QMouseEvent* e) {
  if (MouseDown) MouseDown(static_cast<int>(e->position().x()), static_cast<int>(e->position().y()));
}

void QFDIACCTPicture::mouseReleaseEvent(QMouseEvent* e) {
  if (MouseUp) MouseUp(static_cast<int>(e->position().x()), static_cast<int>(e->position().y()));
}

// ---- window -------------------------------------------------------------------------------------

QFDIACCT::QFDIACCT() : QWidget(nullptr, Qt::Window) { build(); }

// Lays out every control by hand in pixels, with the picture sized from its unit size, and
// connects the signals; runs once from the constructor.
void QFDIACCT::build() {
  setObjectName("QFDIACCT");
  setWindowTitle(QString::fromUtf8("Test allgemeiner kubischer Polynome  h = A + Bx + Cx² + Dx³"));
  // The window is not deleted by Qt on close; unloadForm deletes it itself through deleteLater.
  setAttribute(Qt::WA_DeleteOnClose, false);

  // Sizes each label to its caption, so later positions may use its geometry.
  auto label = [this](QLabel*& l, const char* name, const char* caption, int left, int top) {
    l = forms::makeControl<QLabel>(this, name);
    l->setText(QString::fromUtf8(caption));
    l->move(left, top);
    l->adjustSize();
  };
  // The index is the control's place within its array, k for the rows and -1 for the single boxes;
  // every box is 21 pixels high.
  auto box = [this](const char* name, int index, const std::string& tip, int left, int top, int width) {
    auto* b = forms::makeControl<QLineEdit>(this, name, index);
    b->setToolTip(qs(tip));
    b->setGeometry(left, top, width, 21);
    return b;
  };
  auto button = [this](QPushButton*& b, const char* name, const char* caption, const char* tip, int k) {
    b = forms::makeControl<QPushButton>(this, name);
    b->setText(QString::fromUtf8(caption));
    if (*tip) b->setToolTip(QString::fromUtf8(tip));
    // Eight buttons in one row at a 132-pixel pitch, the last ending at 8 + 7·132 + 126 = 1058.
    b->setGeometry(8 + k * 132, 500, 126, 27);
  };

  Pic = forms::makeControl<QFDIACCTPicture>(this, "Pic");
  Pic->setToolTip(QString::fromUtf8("Die Kreuze lassen sich auch mit der Maus anfassen ..."));
  {
    // Twips per pixel from the window's dpi; at 96 dpi both are 15, which makes the picture 808 by
    // 248 pixels.
    const double tx = 1440.0 / logicalDpiX(), ty = 1440.0 / logicalDpiY();
    Pic->setGeometry(8, 8, toPixels(kPicWidthUnits, tx), toPixels(kPicHeightUnits, ty));
  }
  // Pixel positions reach the handlers as floats, which convert them to units.
  Pic->MouseDown = [this](int px, int py) { Pic_MouseDown(float(px), float(py)); };
  Pic->MouseUp = [this](int px, int py) { Pic_MouseUp(float(px), float(py)); };
  // right() and bottom() are the last pixel inside the picture, so the controls below start 6
  // pixels under it.
  const int picRight = Pic->geometry().right(), picBottom = Pic->geometry().bottom();

  label(Label1, "Label1", "Diagramm mit x = 0 ... 1000 und h = 0 ... 300", 8, picBottom + 6);
  label(Label2, "Label2", "xi = Position der Stützstelle (i = 1, 2, 3, 4)", 8, picBottom + 30);
  label(Label3, "Label3", "hi = Höhe an der Position xi", picRight + 16, picBottom + 30);
  Label3->setToolTip(
      QString::fromUtf8("Tut mir leid, dass die Schieberegler umgekehrt laufen lässt sich nicht ändern"));

  // One row per support point: its horizontal position bar with its box, and beside the picture
  // its vertical height bar with its box.
  for (int k = 0; k < 4; ++k) {
    const int top = picBottom + 52 + k * 26;
    auto* s1 = forms::makeControl<QScrollBar>(this, "HScroll1", k);
    s1->setOrientation(Qt::Horizontal);
    // The first point's bar starts at -5, where the curve starts; the others start at 0.
    s1->setRange(k == 0 ? -5 : 0, 1000);
    s1->setSingleStep(1);
    s1->setPageStep(10);
    s1->setTracking(false);
    s1->setGeometry(8, top, 560, 18);
    HScroll1[size_t(k)] = s1;
    Text1[size_t(k)] = box("Text1", k, "Position von Stützstelle " + std::to_string(k + 1), 576, top, 64);

    auto* s2 = forms::makeControl<QScrollBar>(this, "HScroll2", k);
    s2->setOrientation(Qt::Vertical);
    // A vertical bar has 0 at the top, so the height is read as 300 minus the value.
    s2->setRange(0, 300);
    s2->setSingleStep(1);
    s2->setPageStep(10);
    s2->setTracking(false);
    // Height bars stand 48 pixels apart right of the picture, each as tall as it.
    s2->setGeometry(picRight + 16 + k * 48, 8, 18, Pic->height());
    HScroll2[size_t(k)] = s2;
    Text2[size_t(k)] =
        box("Text2", k, "Höhe an Stützstelle " + std::to_string(k + 1), picRight + 8 + k * 48, picBottom + 6, 44);
  }
  // Below the four point rows at their 26-pixel pitch, plus a gap of 6.
  const int evalTop = picBottom + 52 + 4 * 26 + 6;
  label(Label4, "Label4", "Position x der gesuchten Höhe h:", 8, evalTop + 2);
  HScroll3 = forms::makeControl<QScrollBar>(this, "HScroll3");
  HScroll3->setOrientation(Qt::Horizontal);
  HScroll3->setRange(0, 1000);
  HScroll3->setSingleStep(1);
  HScroll3->setPageStep(10);
  HScroll3->setTracking(false);
  // The evaluation bar fills the space from the label's right edge to x = 568, in front of the
  // boxes at 576.
  HScroll3->setGeometry(Label4->geometry().right() + 8, evalTop, 568 - Label4->geometry().right() - 8, 18);
  Text3 = box("Text3", -1, "Position, an der interpoliert werden soll", 576, evalTop, 64);
  label(Label5, "Label5", "Lösung h:", 0, evalTop + 32);
  // Right-aligned to 572 after its width is known from adjustSize.
  Label5->move(572 - Label5->width(), evalTop + 32);
  Text4 = box("Text4", -1, "Durch Interpolation ermittelte Höhe", 576, evalTop + 30, 64);

  // The coefficients: direct solution and, beside it, the table's.
  const int cx = 660, cy = picBottom + 52;
  label(Label7, "Label7", "Algebraisch", cx + 28, cy - 22);
  label(Label12, "Label12", "Per CCT", cx + 214, cy - 22);
  // Pointers to the label members, so the label helper can store each new control in its own
  // member.
  QLabel** letters[4] = {&Label6, &Label8, &Label9, &Label10};
  const char* names[4] = {"Label6", "Label8", "Label9", "Label10"};
  const char* captions[4] = {"A", "B", "C", "D"};
  for (int k = 0; k < 4; ++k) {
    const int top = cy + k * 26;
    label(*letters[k], names[k], captions[k], cx, top + 3);
    Text5[size_t(k)] = box("Text5", k, kCoefficientTips[k], cx + 20, top, 180);
    Text6[size_t(k)] = box("Text6", k, std::string(kCoefficientTips[k]) + ", per CCT ermittelt", cx + 206, top, 180);
  }
  // Empty until CCTTestShowValues puts the table's message text in it.
  label(Label11, "Label11", "", cx, cy + 4 * 26 + 8);
  Label11->setToolTip(QStringLiteral("CCT-Mitteilung"));

  button(Berechnen, "Berechnen", "&Berechnen", "", 0);
  button(Rücksetzen, "Rücksetzen", "&Rücksetzen", "", 1);
  button(CCTLaden, "CCTLaden", "CCT laden", "Kubikkoeffiziententabelle laden", 2);
  button(CCTEntladen, "CCTEntladen", "CCT entladen", "", 3);
  button(CCTBerechnen, "CCTBerechnen", "CCT generieren", "", 4);
  button(Hilfe, "Hilfe", "&Hilfe", "Hilfe! Hilfe!", 5);
  button(CCTHilfe, "CCTHilfe", "Was ist CCT?", "", 6);
  button(Schliessen, "Schliessen", "&Schliessen", "Test beenden, Fenster zumachen", 7);
  forms::noAutoDefault(this);
  // Wide enough for both the height bars and the button row: at 96 dpi, max(815 + 16 + 192, 1064)
  // + 8 = 1072.
  setFixedSize(std::max(picRight + 16 + 4 * 48, 8 + 8 * 132) + 8, 540);
  // The message runs to the window's right margin, not past it.
  Label11->setFixedWidth(width() - 8 - cx);

  // Change on release, arrow and page clicks and program sets; Scroll while
  // the thumb is dragged.
  for (int k = 0; k < 4; ++k) {
    connect(HScroll1[size_t(k)], &QScrollBar::valueChanged, this, [this, k] { HScroll1_Change(k); });
    connect(HScroll1[size_t(k)], &QScrollBar::sliderMoved, this, [this, k] { HScroll1_Scroll(k); });
    connect(HScroll2[size_t(k)], &QScrollBar::valueChanged, this, [this, k] { HScroll2_Change(k); });
    connect(HScroll2[size_t(k)], &QScrollBar::sliderMoved, this, [this, k] { HScroll2_Scroll(k); });
  }
  connect(HScroll3, &QScrollBar::valueChanged, this, [this] { HScroll3_Change(); });
  connect(HScroll3, &QScrollBar::sliderMoved, this, [this] { HScroll3_Scroll(); });
  connect(Berechnen, &QPushButton::clicked, this, [this] { Berechnen_Click(); });
  connect(Rücksetzen, &QPushButton::clicked, this, [this] { Rücksetzen_Click(); });
  connect(CCTLaden, &QPushButton::clicked, this, [this] { CCTLaden_Click(); });
  connect(CCTEntladen, &QPushButton::clicked, this, [this] { CCTEntladen_Click(); });
  connect(CCTBerechnen, &QPushButton::clicked, this, [this] { CCTBerechnen_Click(); });
  connect(Hilfe, &QPushButton::clicked, this, [this] { Hilfe_Click(); });
  connect(CCTHilfe, &QPushButton::clicked, this, [this] { CCTHilfe_Click(); });
  connect(Schliessen, &QPushButton::clicked, this, [this] { Schliessen_Click(); });
}

// 1440 twips per inch divided by the picture's dpi.
double QFDIACCT::twipsPerPixelX() const { return 1440.0 / Pic->logicalDpiX(); }
double QFDIACCT::twipsPerPixelY() const { return 1440.0 / Pic->logicalDpiY(); }

// Gives the picture an image of its size in the background colour, then resets the points, which
// also draws them.
void QFDIACCT::Form_Load() {
  Pic->Image = QImage(Pic->size(), QImage::Format_RGB32);
  Pic->Image.fill(kBackground);
  Pic->update();
  Rücksetzen_Click();
}

// ---- scroll bars ------------------------------------------------------------------------------------

void QFDIACCT::scroll1(int Index) {
  // Reads the slider position rather than the value, so during a drag the box follows the thumb
  // before the value is committed.
  const int v = HScroll1[size_t(Index)]->sliderPosition();
  xs[size_t(Index)] = float(v);
  Text1[size_t(Index)]->setText(qs(QRLFormat(v, "#####0")));
}
void QFDIACCT::scroll2(int Index) {
  const int v = HScroll2[size_t(Index)]->sliderPosition();
  // Example: a slider position of 220 gives a height of 300 - 220 = 80.
  hs[size_t(Index)] = float(300 - v);
  Text2[size_t(Index)]->setText(qs(QRLFormat(300 - v, "#####0")));
}
void QFDIACCT::scroll3() {
  const int v = HScroll3->sliderPosition();
  x = float(v);
  Text3->setText(qs(QRLFormat(v, "#####0")));
}

// Ignored while Done is false, so the setValue calls in CCTTestShowValues cause no nested
// recompute.
void QFDIACCT::HScroll1_Change(int Index) {
  if (!Done) return;
  scroll1(Index);
  CCTTestRecompute();
}
// A drag only updates the stored position and its box; the recompute waits for the change on
// release.
void QFDIACCT::HScroll1_Scroll(int Index) {
  if (Done) scroll1(Index);
}
void QFDIACCT::HScroll2_Change(int Index) {
  if (!Done) return;
  scroll2(Index);
  CCTTestRecompute();
}
void QFDIACCT::HScroll2_Scroll(int Index) {
  if (Done) scroll2(Index);
}
void QFDIACCT::HScroll3_Change() {
  if (!Done) return;
  scroll3();
  CCTTestRecompute();
}
void QFDIACCT::HScroll3_Scroll() {
  if (Done) scroll3();
}

// ---- mouse --------------------------------------------------------------------------------------------

void QFDIACCT::Pic_MouseDown(float X, float Y) {
  // Pixel to units, with the height counted up from the picture's bottom. At 96 dpi in a 248-pixel
  // picture, (240, 184) gives 240·15/12 = 300 and (248 − 184)·15/12 = 80, which grabs point 1 at
  // (300, 80).
  const double ux = X * twipsPerPixelX() / kUnitTwips;
  const double uh = (Pic->height() - Y) * twipsPerPixelY() / kUnitTwips;
  for (int i = 0; i < 4; ++i) {
    const double xi = xs[size_t(i)], hi = hs[size_t(i)];
    // Grabbed is 1-based and 0 means none; when crosses overlap, the last point within 20 units
    // wins.
    if (xi - 20 < ux && ux < xi + 20 && hi - 20 < uh && uh < hi + 20) grabbed = i + 1;
  }
}

void QFDIACCT::Pic_MouseUp(float X, float Y) {
  const float ux = float(X * twipsPerPixelX() / kUnitTwips);
  const float uh = float((Pic->height() - Y) * twipsPerPixelY() / kUnitTwips);
  // A release outside the diagram leaves grabbed set, so the next release inside still moves that
  // point.
  if (!(ux >= 0 && ux <= 1000 && uh >= 0 && uh <= 300)) return;  // a grab stays
  if (grabbed > 0) {
    xs[size_t(grabbed - 1)] = ux;
    hs[size_t(grabbed - 1)] = uh;
    grabbed = 0;
    CCTTestRecompute();
  }
  // The release position goes to the status line, grabbed or not.
  status(single(ux) + ", " + single(uh));
}

// ---- buttons ---------------------------------------------------------------------------------------------

void QFDIACCT::Berechnen_Click() { CCTTestRecompute(); }

// Restores the default points and position; the recompute redraws and refills every control.
void QFDIACCT::Rücksetzen_Click() {
  std::copy(std::begin(kDefaultX), std::end(kDefaultX), xs.begin());
  std::copy(std::begin(kDefaultH), std::end(kDefaultH), hs.begin());
  x = kDefaultEvaluation;
  CCTTestRecompute();
}

// FIXErrCode is read after the recompute, so the status shows only when no error code is left at
// that point.
void QFDIACCT::CCTLaden_Click() {
  SUBCctLoad();
  CCTTestRecompute();
  if (FIXErrCode == 0) status("Kubische Polynome: CCT geladen.");
}

void QFDIACCT::CCTEntladen_Click() {
  SUBCctUnload();
  CCTTestRecompute();
  if (FIXErrCode == 0) status("Kubische Polynome: CCT entladen und Bildspeicher 23 freigegeben.");
}

// Asks before generating the table; only a Yes goes on.
void QFDIACCT::CCTBerechnen_Click() {
  const std::string nl2 = "\r\n\r\n";
  const std::string question =
      "CCT generieren erzeugt eine neue CCT-Tabelle QCTab100.fix." + nl2 +
      "Das kann je nach Rechner einige Minuten dauern und ist nicht unterbrechbar." + nl2 +
      "(Hinweis: Schneller geht das Kopieren der QCTab100.fix von der Installations-CD.)" + nl2 +
      "Soll fortgesetzt werden?" + nl2;
  if (platform::MsgBox(question, platform::kMbYesNo, "CCT generieren") != platform::kIdYes) return;
  SUBCctGenerate();
  CCTTestRecompute();
  const int code = FIXErrCode;
  if (code == 0) {
    status("Kubische Polynome: CCT neu generiert.");
  } else if (code == 90) {
    status("Kubische Polynome: CCT-Generierung abgebrochen.");
  } else {
    std::string text;
    // The error text is looked up with the code cut to a byte.
    FIXDescErrorText(static_cast<uint8_t>(code), text);
    status("Kubische Polynome: Fehler " + std::to_string(code) + " bei CCT-Generierung (" + text + ")");
  }
}

void QFDIACCT::Hilfe_Click() { QRLHelpShowPage("Kubische Polynome (allgemein)"); }
void QFDIACCT::CCTHilfe_Click() { QRLHelpShowPage("Kubikkoeffiziententabellierung (CCT)"); }
// Closing through the button takes the same path as closing the window.
void QFDIACCT::Schliessen_Click() { unloadForm(); }

// ---- calculation and drawing ------------------------------------------------------------------------------

void QFDIACCT::CCTTestLine(double xa, double ya, double xb, double yb, QRgb colour) {
  const double tx = twipsPerPixelX(), ty = twipsPerPixelY();
  QPainter p(&Pic->Image);
  p.setPen(QPen(QColor(colour), 0));
  p.drawLine(toPixels(xa, tx), toPixels(ya, ty), toPixels(xb, tx), toPixels(yb, ty));
}

void QFDIACCT::CCTTestRecompute() {
  // 1. A clean picture; its height in units.
  if (Pic->Image.size() != Pic->size()) Pic->Image = QImage(Pic->size(), QImage::Format_RGB32);
  Pic->Image.fill(kBackground);
  // Picture height in units, 248·15/12 = 310 at 96 dpi; the line helper below draws at H − h, so h
  // = 0 sits at the bottom.
  H_ = static_cast<int>(std::nearbyint(Pic->height() * twipsPerPixelY() / kUnitTwips));
  const double H = H_;
  auto line = [&](double xa, double ha, double xb, double hb, QRgb c) { CCTTestLine(xa, H - ha, xb, H - hb, c); };

  // 2. The grid: every 20, every 100, every 500 units.
  const std::pair<int, QRgb> grids[] = {{20, kGrey}, {100, kLightGrey}, {500, kWhite}};
  // Lines start at 1 and run to 2000, past the picture's edge, where the painter clips them. The
  // coarser grids are drawn last, so their lines lie over the finer ones.
  for (const auto& [step, colour] : grids)
    for (int k = 1; k <= 2000; k += step) {
      line(k, 0, k, 2000, colour);
      line(0, k, 2000, k, colour);
    }

  // 3. The support points: crosses with their numbers as Roman strokes.
  for (int i = 0; i < 4; ++i) {
    // Each cross is 50 units wide and tall; the strokes below right of its centre count one to
    // three, and the fourth point gets one stroke beside a V.
    const double xi = xs[size_t(i)], hi = hs[size_t(i)];
    line(xi, hi - 25, xi, hi + 25, kBlue);
    line(xi - 25, hi, xi + 25, hi, kBlue);
    line(xi + 5, hi - 5, xi + 5, hi - 11, kBlue);
    if (i == 1 || i == 2) line(xi + 9, hi - 5, xi + 9, hi - 11, kBlue);
    if (i == 2) line(xi + 13, hi - 5, xi + 13, hi - 11, kBlue);
    if (i == 3) {
      line(xi + 9, hi - 5, xi + 11, hi - 11, kBlue);
      line(xi + 13, hi - 5, xi + 11, hi - 11, kBlue);
    }
  }

  // 4. The direct solution.
  SUBCctSolveCubic(hs[0], hs[1], hs[2], hs[3], xs[0], xs[1], xs[2], xs[3], A, B, C, D);

  // 5. The value at x, marked short.
  const double xd = x;
  // Evaluated in double, kept as float; the shown marker uses this value.
  h = static_cast<float>(A + B * xd + C * xd * xd + D * xd * xd * xd);
  const bool hShown = std::fabs(h) < kLimit;
  if (hShown) {
    // The short marker goes under the curve; step 7 draws it again across the picture on top.
    line(x, h - 1000, x, h + 1000, kRed);
    line(x - 15, h, x + 15, h, kRed);
  }

  // 6. The curve.
  float prevT = -5, prevV = 0;
  // The curve runs from -5 to 1000 in one-unit steps; a segment is drawn only when both its ends
  // are below kLimit.
  for (int t = -5; t <= 1000; ++t) {
    const double td = t;
    const float v = static_cast<float>(A + B * td + C * td * td + D * td * td * td);
    if (std::fabs(v) < kLimit && std::fabs(prevV) < kLimit) line(prevT, prevV, t, v, kOrange);
    prevT = float(t);
    prevV = v;
  }

  // 7. The value at x, marked across the whole picture.
  if (hShown) {
    line(x, h - 1000, x, h + 1000, kRed);
    line(x - 1000, h, x + 1000, h, kRed);
  }

  // 8.
  update();
  // Both the window and the picture must repaint, since the drawing went only into the image.
  Pic->update();

  // 9. What the table says about these points.
  CCTCode = 0;
  SUBCctCheckTable();
  // The points are checked only when the table check gives 1, and that check may change the code
  // tested next.
  if (CCTCode == 1) SUBCctCheckPoints(hs[0], hs[1], hs[2], hs[3], xs[0], xs[1], xs[2], xs[3]);
  SUBCctCodeText();
  // Code 1 takes the table's coefficients and code 2 a constant equal to the first height; any
  // other code leaves A_ to D_ as they were.
  if (CCTCode == 1) {
    float a = 0, b = 0, c = 0, d = 0;
    SUBCctLookup(hs[0], hs[1], hs[2], hs[3], xs[0], xs[1], xs[2], xs[3], a, b, c, d);
    A_ = a, B_ = b, C_ = c, D_ = d;
  } else if (CCTCode == 2) {
    A_ = hs[0], B_ = 0, C_ = 0, D_ = 0;
  }

  // 10.
  CCTTestShowValues();
}

void QFDIACCT::CCTTestShowValues() {
  for (size_t i = 0; i < 4; ++i) {
    // Points are forced into the diagram ranges before being written back; the drawing and solving
    // above used them before this clamp.
    xs[i] = std::clamp(xs[i], 0.0f, 1000.0f);
    hs[i] = std::clamp(hs[i], 0.0f, 300.0f);
  }
  // The clamp keeps the cast to int defined for far values, such as a huge x.
  auto rounded = [](double v) { return static_cast<int>(std::clamp(std::nearbyint(v), -1.0e9, 1.0e9)); };
  // While Done is false, the valueChanged signals from setValue leave the change handlers at once.
  Done = false;
  for (size_t i = 0; i < 4; ++i) {
    HScroll1[i]->setValue(rounded(xs[i]));
    HScroll2[i]->setValue(rounded(300.0 - hs[i]));
  }
  HScroll3->setValue(rounded(x));
  Done = true;

  for (size_t i = 0; i < 4; ++i) {
    Text1[i]->setText(qs(QRLFormat(xs[i], "###0")));
    Text2[i]->setText(qs(QRLFormat(hs[i], "###0")));
  }
  Text3->setText(qs(QRLFormat(x, "###0")));
  Text4->setText(qs(QRLFormat(h, "###0.0###")));
  const double direct[4] = {A, B, C, D};
  const double table[4] = {A_, B_, C_, D_};
  // A is shown with 6 decimals, B to D with 12, since the higher powers of x need smaller
  // coefficients.
  auto coefficient = [](size_t i, double v) { return qs(QRLFormat(v, i == 0 ? "###0.000000" : "###0.000000000000")); };
  for (size_t i = 0; i < 4; ++i) Text5[i]->setText(coefficient(i, direct[i]));

  // The table column and its heading are shown only when the check gave a code of 1 or more;
  // otherwise the boxes are emptied and hidden.
  const bool shown = CCTCode >= 1;
  Label12->setVisible(shown);
  for (size_t i = 0; i < 4; ++i) {
    Text6[i]->setVisible(shown);
    Text6[i]->setText(shown ? coefficient(i, table[i]) : QString());
  }
  Label11->setText(qs(CCTCodeText));
}

// ---- loading and unloading ------------------------------------------------------------------------------------

void QFDIACCT::unloadForm() {
  // Guards against a second unload, for example from the button followed by a close event.
  if (unloading_) return;
  unloading_ = true;
  // Detaches the window from QFDIACCTForm before hiding it and deleting it later.
  QFDIACCTForm.forget(this);
  hide();
  deleteLater();
}

// The close is accepted and goes through the same unload as the button.
void QFDIACCT::closeEvent(QCloseEvent* e) {
  e->accept();
  unloadForm();
}

// Fetches the window through the holder, then shows it, raises it and gives it focus.
void QFDIACCTShow() {
  QFDIACCT* w = QFDIACCTForm.get();
  w->show();
  w->raise();
  w->activateWindow();
}

// Only a loaded window is unloaded; otherwise nothing happens.
void QFDIACCTUnload() {
  if (QFDIACCTForm.isLoaded()) QFDIACCTForm.get()->unloadForm();
}
