/*
 * Builds the curve test window from fixed twip layouts and keeps the four points P_ as the one
 * state that every control edits. BEZDrawDiagram redraws everything from those points. Scroll
 * bars, the weight bar, the mode buttons, the check boxes and a press-and-release on the diagram
 * each write P_ or a mode flag and then call BEZDrawDiagram. It paints grid, crosses, numerals,
 * polygon and curve into the box's persistent image and writes the points back into the bars and
 * fields. Done is false during those write-backs, so the bars' change events do not re-enter the
 * redraw. Points are in diagram units of 0.8 pixel, with y counted upwards from the box's bottom.
 */
#include "drawing/ui/QFDIABEZ.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <cmath>

#include "core/HFSERVICES.h"
#include "core/QRLLIB.h"
#include "core/QRLLIB_header.h"
#include "matlib/HP_values.h"

namespace {

// Screen twips per pixel, the same scale as the window's geometry.
constexpr double kTwipsPerPixel = 15.0;

// Cross and numeral colours as 0xRRGGBB, split into channels by rgbColour.
constexpr uint32_t kBlue = 0x2000FF;   // end points
constexpr uint32_t kBrown = 0x806400;  // inner control points
// Colour of the control polygon's two lines.
constexpr uint32_t kPolygon = 0x807840;

// Takes red from bits 16..23, green from 8..15 and blue from 0..7.
QColor rgbColour(uint32_t rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

// Under the default rounding mode, halves go to the even neighbour: 40.5 gives 40, 41.5 gives 42.
int roundEven(double v) { return static_cast<int>(std::nearbyint(v)); }

QString q(const std::string& s) { return forms::qs(s); }

}  // namespace

// ---- the diagram box ------------------------------------------------------------------------

QFDIABEZPic::QFDIABEZPic(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

// Repaints only from the stored image, so the drawing survives window overlaps until clearPic
// fills it again.
void QFDIABEZPic::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(0, 0, image);
}

// On a size change the old drawing is kept at the top left and any new area gets the menu
// palette's window colour; an unchanged size keeps the image as it is.
void QFDIABEZPic::resizeEvent(QResizeEvent*) {
  if (image.size() == size()) return;
  QImage next(size(), QImage::Format_RGB32);
  next.fill(QApplication::palette("QMenu").color(QPalette::Window));
  if (!image.isNull()) {
    QPainter p(&next);
    p.drawImage(0, 0, image);
  }
  image = next;
}

namespace {
// Qt reports the one button that changed, mapped to 1, 2 or 4; any other button gives 0.
int buttonCode(Qt::MouseButton b) {
  switch (b) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
  }
}
// Modifier bits: Shift 1, Control 2, Alt 4, so Shift+Control gives 3.
int shiftCode(Qt::KeyboardModifiers m) {
  return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
}
}  // namespace

// Forwards the position as float pixels, and only when the window has set the hook.
void QFDIABEZPic::mousePressEvent(QMouseEvent* e) {
  if (mouseDown)
    mouseDown(buttonCode(e->button()), shiftCode(e->modifiers()), float(e->position().x()), float(e->position().y()));
}

void QFDIABEZPic::mouseReleaseEvent(QMouseEvent* e) {
  if (mouseUp)
    mouseUp(buttonCode(e->button()), shiftCode(e->modifiers()), float(e->position().x()), float(e->position().y()));
}

// ---- the window -------------------------------------------------------------------------------

QFDIABEZ::QFDIABEZ() {
  // The window is not deleted by Qt's close handling; unloadForm deletes it later instead.
  setAttribute(Qt::WA_DeleteOnClose, false);
  build();
}

QFDIABEZ::~QFDIABEZ() { QFDIABEZForm.forget(this); }

void QFDIABEZ::build() {
  // Sizes are given in twips and converted by the forms helpers, like every geometry below.
  setFixedSize(forms::tw(7170), forms::tw(6570));
  setWindowTitle(QString::fromUtf8("Test kubischer Bézierkurven"));

  LabelX = forms::makeControl<QLabel>(this, "LabelX");
  LabelX->setText(QString::fromUtf8("xi = x-Position des Punktes bzw. Ellipsenradius"));
  LabelX->setGeometry(forms::twRect(120, 120, 3612, 240));  // ends where the first x field begins
  LabelY = forms::makeControl<QLabel>(this, "LabelY");
  LabelY->setText(QString::fromUtf8("yi = y-Position bzw. Winkel"));
  LabelY->setToolTip(
      QString::fromUtf8("Tut mir leid, dass die Schieberegler umgekehrt laufen lässt sich nicht ändern"));
  LabelY->setGeometry(forms::twRect(3720, 120, 3372, 252));

  // The tip tables are indexed by the bar pair k; the null entry leaves the second y field without
  // a tip.
  static const char* const kText1Tips[4] = {"X-Wert Punkt 1", "X-Wert Punkt 2",
                                            "X-Wert Punkt 3 oder Ellipsenradius 1",
                                            "X-Wert Punkt 4 oder Ellipsenradius 2"};
  static const char* const kText2Tips[4] = {"Y-Wert Punkt 1", nullptr, "Y-Wert Punkt 3 oder Ellipsenwinkel Phi",
                                            "Y-Wert Punkt 4"};
  for (int k = 0; k < 4; ++k) {
    // Each pass of k builds one column pair: an x bar with its field and a y bar with its field,
    // both for point k+1.
    auto* h = forms::makeControl<QScrollBar>(this, "HScroll1", k);
    h->setOrientation(Qt::Horizontal);
    // The x range 0..580 matches the clamp in BEZDrawDiagram.
    h->setRange(0, 580);
    h->setSingleStep(1);
    h->setPageStep(10);
    // Without tracking, valueChanged fires only when the thumb is released, while sliderMoved
    // reports each drag step; Change redraws and Scroll only updates the point and its field.
    h->setTracking(false);
    h->setGeometry(forms::twRect(60, 360 + 360 * k, 2892, 312));
    HScroll1[size_t(k)] = h;
    connect(h, &QScrollBar::valueChanged, this, [this, k] { HScroll1_Change(k); });
    connect(h, &QScrollBar::sliderMoved, this, [this, k] { HScroll1_Scroll(k); });

    auto* t1 = forms::makeControl<QLineEdit>(this, "Text1", k);
    t1->setText("Text1");
    t1->setToolTip(QString::fromUtf8(kText1Tips[k]));
    t1->setGeometry(forms::twRect(3000, 360 + 360 * k, 612, 312));
    Text1[size_t(k)] = t1;

    auto* v = forms::makeControl<QScrollBar>(this, "HScroll2", k);
    v->setOrientation(Qt::Vertical);
    // The third y bar starts with -5..305; BEZDrawDiagram resets that range on every redraw to
    // 0..360 for the arc angle or -5..305 otherwise.
    v->setRange(k == 2 ? -5 : 0, k == 2 ? 305 : 300);
    v->setSingleStep(1);
    v->setPageStep(10);
    v->setTracking(false);
    // The vertical bars stand 480 twips apart in one row.
    v->setGeometry(forms::twRect(3720 + 480 * k, 360, 312, 1392));
    HScroll2[size_t(k)] = v;
    connect(v, &QScrollBar::valueChanged, this, [this, k] { HScroll2_Change(k); });
    connect(v, &QScrollBar::sliderMoved, this, [this, k] { HScroll2_Scroll(k); });

    auto* t2 = forms::makeControl<QLineEdit>(this, "Text2", k);
    t2->setText("Text2");
    if (kText2Tips[k]) t2->setToolTip(QString::fromUtf8(kText2Tips[k]));
    t2->setGeometry(forms::twRect(3720 + 480 * k, 1800, 432, 312));
    Text2[size_t(k)] = t2;
  }

  Check1 = forms::makeControl<QCheckBox>(this, "Check1");
  Check1->setText("Large-Arc-Flag");
  Check1->setToolTip("Das Large-Arc-Flag von SVG");
  // 57 twips wider than designed, up to the lambda box's right edge: the
  // program's font needs one more pixel for "Large-Arc-Flag".
  Check1->setGeometry(forms::twRect(5640, 360, 1452, 252));
  connect(Check1, &QCheckBox::clicked, this, [this] { Check1_Click(); });
  Check2 = forms::makeControl<QCheckBox>(this, "Check2");
  Check2->setText("Sweep-Flag");
  Check2->setToolTip("Das Sweep-Flag von SVG");
  Check2->setGeometry(forms::twRect(5640, 720, 1452, 252));
  connect(Check2, &QCheckBox::clicked, this, [this] { Check2_Click(); });

  LText = forms::makeControl<QPlainTextEdit>(this, "LText");
  LText->setPlainText("Lambda=10");
  LText->setToolTip(QString::fromUtf8("Korrekturfaktor für die Ellipsenradien"));
  LText->setGeometry(forms::twRect(5640, 1080, 1452, 675));

  WScroll = forms::makeControl<QScrollBar>(this, "WScroll");
  WScroll->setOrientation(Qt::Horizontal);
  // The weight is 2 to the power value/8, so -32..32 gives weights from 0.0625 to 16.
  WScroll->setRange(-32, 32);
  WScroll->setSingleStep(1);
  WScroll->setPageStep(8);
  WScroll->setTracking(false);
  WScroll->setGeometry(forms::twRect(5640, 1440, 1455, 315));
  connect(WScroll, &QScrollBar::valueChanged, this, [this] { WScroll_Change(); });

  WLabel = forms::makeControl<QLabel>(this, "WLabel");
  WLabel->setText("Gewicht:");
  WLabel->setToolTip(QString::fromUtf8("Gewicht 1 = Gewöhnliche (irrationale) Bézierkurve"));
  WLabel->setGeometry(forms::twRect(5640, 1860, 645, 195));
  WText = forms::makeControl<QLineEdit>(this, "WText");
  WText->setToolTip("Rationales Bezierkurvengewicht");
  // Wide enough for the largest weight, "16,0000"; it grows to the left,
  // the label moving to the column's edge.
  WText->setGeometry(forms::twRect(6300, 1800, 795, 315));

  Label1 = forms::makeControl<QLabel>(this, "Label1");
  Label1->setText("Diagramm ");
  Label1->setGeometry(forms::twRect(60, 1920, 3612, 252));

  Pic = forms::makeControl<QFDIABEZPic>(this, "Pic");
  Pic->setToolTip("Die Kreuze lassen sich auch mit der Maus anfassen ...");
  Pic->setGeometry(forms::twRect(60, 2160, 7035, 3672));
  // The box only forwards mouse events; hit testing and moving the points happen in Pic_MouseDown
  // and Pic_MouseUp.
  Pic->mouseDown = [this](int b, int s, float x, float y) { Pic_MouseDown(b, s, x, y); };
  Pic->mouseUp = [this](int b, int s, float x, float y) { Pic_MouseUp(b, s, x, y); };

  // One table row per push button; click is a member-function pointer called on this window.
  struct Button {
    QPushButton** slot;
    const char* name;
    const char* caption;
    const char* tip;
    int left, top, width, height;
    void (QFDIABEZ::*click)();
  };
  const Button buttons[] = {
      {&Kubisch, "Kubisch", "Kubische Bézierkurve", "Bézierkurve mit zwei Kontrollpunkten", 60, 5880, 2355, 312,
       &QFDIABEZ::Kubisch_Click},
      {&Quadratisch, "Quadratisch", "Quadratische Bézierkurve", "Bézierkurve mit einem Kontrollpunkt", 2460, 5880,
       2415, 312, &QFDIABEZ::Quadratisch_Click},
      {&Ellipsenbogen, "Ellipsenbogen", "Ellipsenbogen ", "Ellipsen mit SVG-Parametrierung", 4920, 5880, 2175, 312,
       &QFDIABEZ::Ellipsenbogen_Click},
      {&Algorithmus, "Algorithmus", "B&ézierformel", "Wie werden Bézierkurven berechnet?", 60, 6240, 1152, 312,
       &QFDIABEZ::Algorithmus_Click},
      {&Hilfe, "Hilfe", "&Hilfe", "Hilfe! Hilfe!", 1260, 6240, 1152, 312, &QFDIABEZ::Hilfe_Click},
      {&Berechnen, "Berechnen", "&Berechnen", "Kurve neu zeichnen", 2460, 6240, 1152, 312,
       &QFDIABEZ::Berechnen_Click},
      {&Rücksetzen, "Rücksetzen", "&Rücksetzen", "Standardwerte einstellen", 3660, 6240, 1212, 312,
       &QFDIABEZ::Rücksetzen_Click},
      {&Schliessen, "Schliessen", "&Schliessen", "Test beenden, Fenster zumachen", 4920, 6240, 2175, 312,
       &QFDIABEZ::Schliessen_Click},
  };
  for (const Button& b : buttons) {
    auto* w = forms::makeControl<QPushButton>(this, b.name);
    w->setText(QString::fromUtf8(b.caption));
    w->setToolTip(QString::fromUtf8(b.tip));
    w->setGeometry(forms::twRect(b.left, b.top, b.width, b.height));
    const auto click = b.click;
    // Copies the pointer into the lambda, because the table is local to build.
    connect(w, &QPushButton::clicked, this, [this, click] { (this->*click)(); });
    *b.slot = w;
  }
  forms::noAutoDefault(this);
  // The image behind the box exists from the start, in the box's size.
  Pic->resize(Pic->size());
  // The box needs an image of its own size before the first paint, since paintEvent draws only the
  // image.
  Pic->image = QImage(Pic->size(), QImage::Format_RGB32);
  clearPic();
}

const QImage& QFDIABEZ::PicImage() const { return Pic->image; }

// Height in pixels; BEZDrawDiagram turns it into the unit height H.
int QFDIABEZ::ScaleHeight() const { return Pic->height(); }

// ---- drawing primitives ---------------------------------------------------------------------------

void QFDIABEZ::clearPic() { Pic->image.fill(QApplication::palette("QMenu").color(QPalette::Window)); }

// Converts units to pixels with the factor 12/15: x1 = 50 gives pixel 40. Pen width 0 draws a
// one-pixel line at any scale.
void QFDIABEZ::BEZPlotLine(double x1, double y1, double x2, double y2, uint32_t rgb) {
  const QPoint a(roundEven(x1 * 12 / kTwipsPerPixel), roundEven(y1 * 12 / kTwipsPerPixel));
  const QPoint b(roundEven(x2 * 12 / kTwipsPerPixel), roundEven(y2 * 12 / kTwipsPerPixel));
  QPainter p(&Pic->image);
  p.setPen(QPen(rgbColour(rgb), 0));
  p.drawLine(a, b);
}

// Each curve dot becomes a 2×2 pixel square. The alpha byte is forced opaque, and pixels outside
// the image are skipped.
void QFDIABEZ::BEZPlotDot(float x, float y, int code) {
  int px = 0, py = 0;
  BEZDotPixel(x, y, kTwipsPerPixel, kTwipsPerPixel, ScaleHeight(), px, py);
  const QRgb c = 0xFF000000u | BEZDotColour(code);
  QImage& img = Pic->image;
  for (int dy = 0; dy < 2; ++dy)
    for (int dx = 0; dx < 2; ++dx)
      if (img.valid(px + dx, py + dy)) img.setPixel(px + dx, py + dy, c);
}

void QFDIABEZ::plotDots(const std::vector<BEZDot>& dots) {
  for (const BEZDot& d : dots) BEZPlotDot(d.x, d.y, d.code);
}

// ---- the redraw -----------------------------------------------------------------------------------

void QFDIABEZ::BEZDrawDiagram() {
  // Clamps each point to x 0..580 and y 0..300, the ranges of the x bars and the unmodified y
  // bars.
  for (BEZPoint& p : P_) HPVarClamp(p.x, 0, 580);
  for (BEZPoint& p : P_) HPVarClamp(p.y, 0, 300);

  clearPic();
  // Box height in units: a box 245 pixels high gives round(245 × 15 / 12) = 306. Screen y for a
  // point is then H − y.
  const double H = std::nearbyint(double(ScaleHeight()) / 12 * kTwipsPerPixel);

  // Mode block.
  const bool arc = BEZArc_, cubic = !arc && BEZCubic_, quadratic = !arc && !BEZCubic_;
  setWindowTitle(QString::fromUtf8(arc ? "Test von Ellipsenbögen in SVG-Form"
                                       : cubic ? "Test kubischer Bézierkurven" : "Test quadratischer Bézierkurven"));
  // Only the buttons of the other modes are enabled; the arc has no weight, and the fourth y bar
  // exists only in cubic mode.
  Kubisch->setEnabled(!cubic);
  Quadratisch->setEnabled(!quadratic);
  Ellipsenbogen->setEnabled(!arc);
  WScroll->setEnabled(!arc);
  WText->setEnabled(!arc);
  WLabel->setEnabled(!arc);
  HScroll1[3]->setEnabled(!quadratic);
  HScroll2[3]->setVisible(cubic);
  HScroll2[3]->setEnabled(cubic);
  Check1->setVisible(arc);
  Check2->setVisible(arc);
  LText->setVisible(arc);
  if (arc) {
    // In arc mode the third y bar holds an angle in degrees, not a height.
    if (HScroll2[2]->value() < 0) HScroll2[2]->setValue(0);
    HScroll2[2]->setRange(0, 360);
    LabelX->setText(QString::fromUtf8("x1, x2, 1. Halbachse, 2. Halbachse:"));
    LabelY->setText(QString::fromUtf8("y1, y2, Winkel 1. Halbachse-X-Achse:"));
  } else {
    HScroll2[2]->setRange(-5, 305);
    LabelX->setText(QString::fromUtf8(cubic ? "x1, x2, x3, x4:" : "x1, x2, x3:"));
    LabelY->setText(QString::fromUtf8(cubic ? "y1, y2, y3, y4:" : "y1, y2, y3:"));
  }

  // Grid: three passes, each line beyond the box is clipped by it.
  {
    // Passes with steps 20, 100 and 500 draw lines at i = 1, 21, 41 … up to 2000, each pass
    // painting over the previous one in a lighter grey. Horizontal lines count from the box's
    // bottom through H − i.
    QPainter p(&Pic->image);
    const struct {
      int step;
      uint32_t rgb;
    } passes[] = {{20, 0xD8D8D8}, {100, 0xE8E8E8}, {500, 0xFFFFFF}};
    for (const auto& pass : passes) {
      p.setPen(QPen(rgbColour(pass.rgb), 0));
      for (int i = 1; i <= 2000; i += pass.step) {
        // i = 101 lies at pixel round(80.8) = 81.
        const int x = roundEven(i * 12 / kTwipsPerPixel), y0 = 0, y1 = roundEven(2000 * 12 / kTwipsPerPixel);
        p.drawLine(x, y0, x, y1);
        const int y = roundEven((H - i) * 12 / kTwipsPerPixel);
        p.drawLine(0, y, roundEven(2000 * 12 / kTwipsPerPixel), y);
      }
    }
  }

  // Crosses, numbers: which points the mode shows, in which colour.
  struct Shown {
    int k;
    uint32_t rgb;
  };
  std::vector<Shown> shown;
  if (cubic) shown = {{1, kBlue}, {2, kBrown}, {3, kBrown}, {4, kBlue}};
  else if (quadratic) shown = {{1, kBlue}, {2, kBrown}, {3, kBlue}};
  else shown = {{1, kBlue}, {2, kBrown}};
  for (const Shown& s : shown) {
    const BEZPoint& p = Point(s.k);
    // All vertical strokes (±25 units) are drawn before any horizontal stroke.
    BEZPlotLine(p.x, H - p.y - 25, p.x, H - p.y + 25, s.rgb);
  }
  for (const Shown& s : shown) {
    const BEZPoint& p = Point(s.k);
    BEZPlotLine(p.x - 25, H - p.y, p.x + 25, H - p.y, s.rgb);
  }

  // The polygon joins each end point to its neighbouring control point: 1–2 and 4–3 for a cubic
  // curve, 1–2 and 3–2 for a quadratic one.
  if (!arc) {
    BEZPlotLine(Point(1).x, H - Point(1).y, Point(2).x, H - Point(2).y, kPolygon);
    if (cubic) BEZPlotLine(Point(4).x, H - Point(4).y, Point(3).x, H - Point(3).y, kPolygon);
    else BEZPlotLine(Point(3).x, H - Point(3).y, Point(2).x, H - Point(2).y, kPolygon);
  }

  // Roman numerals from strokes, 5 to 11 units below the point.
  for (const Shown& s : shown) {
    // Strokes at x+5, +9 and +13 give I, II or III. Point IV gets one stroke and a V from two
    // slanted lines meeting at x+11.
    const BEZPoint& p = Point(s.k);
    const auto stroke = [&](double c) { BEZPlotLine(p.x + c, H - p.y + 5, p.x + c, H - p.y + 11, s.rgb); };
    stroke(5);
    if (s.k == 2 || s.k == 3) stroke(9);
    if (s.k == 3) stroke(13);
    if (s.k == 4) {
      BEZPlotLine(p.x + 9, H - p.y + 5, p.x + 11, H - p.y + 11, s.rgb);
      BEZPlotLine(p.x + 13, H - p.y + 5, p.x + 11, H - p.y + 11, s.rgb);
    }
  }

  // Writing the bars below fires their change events; with Done false, scrollX and scrollY return
  // at once instead of redrawing recursively.
  Done = false;
  for (int k = 0; k < 4; ++k) HScroll1[size_t(k)]->setValue(roundEven(P_[size_t(k)].x));
  for (int k = 0; k < 4; ++k) {
    // The y bars run top-down, so bar value = 300 − y. The arc's angle bar holds P_[2].y directly.
    const double v = (k == 2 && arc) ? P_[2].y : 300 - P_[size_t(k)].y;
    HScroll2[size_t(k)]->setValue(roundEven(v));
  }
  Done = true;

  for (int k = 0; k < 4; ++k) {
    Text1[size_t(k)]->setText(q(QRLFormat(P_[size_t(k)].x, "###0")));
    Text2[size_t(k)]->setText(q(QRLFormat(P_[size_t(k)].y, "###0")));
  }

  // The Bézier modes repaint synchronously; the arc only schedules an update.
  if (cubic) {
    plotDots(BEZPlotCubic(P_[0], P_[1], P_[2], P_[3], BEZWeight_));
    Pic->repaint();
  } else if (quadratic) {
    plotDots(BEZPlotQuadratic(P_[0], P_[1], P_[2], BEZWeight_));
    Pic->repaint();
  } else {
    // In arc mode P1 is the start and P2 the end. P3.x and P4.x are the radii, taken as absolute
    // values, and P3.y is the angle. The two check boxes give the SVG flags.
    const BEZArcResult r = BEZPlotArc(P_[0], std::fabs(P_[2].x), std::fabs(P_[3].x), P_[2].y, Check1->isChecked(),
                                      Check2->isChecked(), P_[1]);
    plotDots(r.dots);
    QString text = q(r.lambdaText);
    // The lambda text's CRLF line ends become plain newlines for the text box.
    text.replace("\r\n", "\n");
    LText->setPlainText(text);
    Pic->update();
  }
}

// ---- handlers -------------------------------------------------------------------------------------

void QFDIABEZ::Form_Load() {
  // Clears and shows the empty box first, then sets the default points and draws them.
  clearPic();
  Pic->repaint();
  Rücksetzen_Click();
}

// Before the first draw Done is still false, so WScroll_Change does nothing and the weight comes
// from the assignment of 1.
void QFDIABEZ::Rücksetzen_Click() {
  WScroll->setValue(0);
  BEZWeight_ = 1;
  WScroll_Change();
  // Default points P1..P4 in diagram units.
  P_ = {BEZPoint{50, 50}, BEZPoint{150, 250}, BEZPoint{350, 50}, BEZPoint{450, 250}};
  BEZCubic_ = true;
  BEZArc_ = false;
  Kubisch->setEnabled(false);
  Quadratisch->setEnabled(true);
  Ellipsenbogen->setEnabled(true);
  BEZDrawDiagram();
}

void QFDIABEZ::Kubisch_Click() {
  BEZCubic_ = true;
  BEZArc_ = false;
  BEZDrawDiagram();
}

void QFDIABEZ::Quadratisch_Click() {
  BEZCubic_ = false;
  BEZArc_ = false;
  BEZDrawDiagram();
}

// Switching to the arc sets fixed radii of 100 and 50 in the x values of P3 and P4.
void QFDIABEZ::Ellipsenbogen_Click() {
  BEZArc_ = true;
  BEZCubic_ = true;
  P_[2].x = 100;
  P_[3].x = 50;
  BEZDrawDiagram();
}

void QFDIABEZ::Berechnen_Click() { BEZDrawDiagram(); }
void QFDIABEZ::Check1_Click() { BEZDrawDiagram(); }
void QFDIABEZ::Check2_Click() { BEZDrawDiagram(); }

// Changes from the bar are ignored while BEZDrawDiagram writes the bars. Value 8 gives weight 2,
// shown as "2.0000".
void QFDIABEZ::WScroll_Change() {
  if (!Done) return;
  BEZWeight_ = std::pow(2.0, WScroll->value() / 8.0);
  WText->setText(q(QRLFormat(BEZWeight_, "0.0000")));
  BEZDrawDiagram();
}

// Reads sliderPosition, which follows the thumb during a drag while value is still unchanged.
void QFDIABEZ::scrollX(int Index, bool redraw) {
  if (!Done) return;
  const int v = HScroll1[size_t(Index)]->sliderPosition();
  P_[size_t(Index)].x = v;
  Text1[size_t(Index)]->setText(q(QRLFormat(v, "#####0")));
  if (redraw) BEZDrawDiagram();
}

void QFDIABEZ::scrollY(int Index, bool redraw) {
  if (!Done) return;
  const int v = HScroll2[size_t(Index)]->sliderPosition();
  // The bar's top is y = 300: bar value 50 gives y = 250. The arc's angle bar is not inverted.
  const double y = (BEZArc_ && Index == 2) ? v : 300 - v;
  P_[size_t(Index)].y = y;
  Text2[size_t(Index)]->setText(q(QRLFormat(y, "#####0")));
  if (redraw) BEZDrawDiagram();
}

void QFDIABEZ::HScroll1_Change(int Index) { scrollX(Index, true); }
void QFDIABEZ::HScroll1_Scroll(int Index) { scrollX(Index, false); }
void QFDIABEZ::HScroll2_Change(int Index) { scrollY(Index, true); }
void QFDIABEZ::HScroll2_Scroll(int Index) { scrollY(Index, false); }

// Turns pixels into units and y into an upward coordinate. A press within 20 units of a point, in
// both axes, arms that point; when crosses overlap, the highest-numbered one wins.
void QFDIABEZ::Pic_MouseDown(int /*Button*/, int /*Shift*/, float X, float Y) {
  const double xu = X / 12.0 * kTwipsPerPixel;
  const double yu = ScaleHeight() / 12.0 * kTwipsPerPixel - Y / 12.0 * kTwipsPerPixel;
  for (int k = 1; k <= 4; ++k) {
    const BEZPoint& p = Point(k);
    // All four points are tested in every mode.
    if (float(p.x - 20) < xu && xu < float(p.x + 20) && float(p.y - 20) < yu && yu < float(p.y + 20))
      BEZDragPoint_ = k;
  }
}

void QFDIABEZ::Pic_MouseUp(int /*Button*/, int /*Shift*/, float X, float Y) {
  // Releases outside 0..600 × 0..300 pixels are ignored and leave the armed point for a later
  // release.
  if (!(X >= 0 && X <= 600 && Y >= 0 && Y <= 300)) return;
  const double xu = X / 12.0 * kTwipsPerPixel;
  const double yu = ScaleHeight() / 12.0 * kTwipsPerPixel - Y / 12.0 * kTwipsPerPixel;
  // A release with no armed point does nothing.
  if (BEZDragPoint_ < 1 || BEZDragPoint_ > 4) return;
  // Moves the armed point to the release place, then disarms it and redraws.
  Point(BEZDragPoint_) = BEZPoint{xu, yu};
  BEZDragPoint_ = 0;
  BEZDrawDiagram();
}

// The installed hook also gets the subtitle; without it only the page name is passed.
void QFDIABEZ::showHelp(const std::string& page, const std::string& extra) {
  if (SUBHelpShowPageHook) SUBHelpShowPageHook(page, extra);
  else QRLHelpShowPage(page);
}

// The help page follows the mode.
void QFDIABEZ::Hilfe_Click() {
  if (BEZArc_) showHelp("SVG-Ellipsenbögen", "Test und Demonstration von SVG-Ellipsenbögen");
  else showHelp("Bézierkurven", "Test und Demonstration von Bézier-(de Casteljau)-Kurven");
}

void QFDIABEZ::Algorithmus_Click() {
  showHelp("Bézierkurven (Formel)", "Test und Demonstration von Bézier-(de Casteljau)-Kurven");
}

void QFDIABEZ::Schliessen_Click() { unloadForm(); }

// The guard stops a second unload, such as the one a close event raises during this unload.
// Deletion is deferred to the event loop.
void QFDIABEZ::unloadForm() {
  if (unloading_) return;
  unloading_ = true;
  QFDIABEZForm.forget(this);
  hide();
  deleteLater();
}

// The close box goes through unloadForm, so the holder forgets the window as it does for
// Schliessen.
void QFDIABEZ::closeEvent(QCloseEvent* e) {
  forms::closeByFrame(e, unloading_, [](int&) {}, [this] { unloadForm(); });
}

// The window has no cancel button: Esc does nothing (a dialog would hide).
void QFDIABEZ::reject() {}

// Shows the holder's instance as a modeless window and brings it to the front.
void QFDIABEZShow() {
  QFDIABEZ* w = QFDIABEZForm.get();
  w->show();
  w->raise();
  w->activateWindow();
}

// Checks isLoaded first, so no window is created just to be unloaded.
void QFDIABEZUnload() {
  if (!QFDIABEZForm.isLoaded()) return;
  QFDIABEZForm.get()->unloadForm();
}
