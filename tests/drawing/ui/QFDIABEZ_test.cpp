// The curve test window on the offscreen platform at 96 dpi: opening state,
// the diagram on its backing image, the scroll bars and their guard, the
// mouse protocol, the modes and the help pages.
#include "drawing/ui/QFDIABEZ.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "core/HFSERVICES.h"
#include "platform/locale.h"
#include "tests/qt_print.h"

namespace {

std::string pageSeen, extraSeen;

class Bez : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::setDecimalSeparator(',');
    HFInstall(&hf);
    pageSeen.clear();
    extraSeen.clear();
  }
  void TearDown() override {
    QFDIABEZUnload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SUBHelpShowPageHook = nullptr;
    HFInstall(nullptr);
  }
  QFDIABEZ& open() { return *QFDIABEZForm.get(); }
  template <class T>
  static T* ctl(QFDIABEZ& w, const char* name, int index = -1) {
    for (T* c : w.findChildren<T*>(QString::fromUtf8(name)))
      if (index < 0 || c->property("Index").toInt() == index) return c;
    ADD_FAILURE() << "no control " << name << " " << index;
    return nullptr;
  }
  static QScrollBar* h1(QFDIABEZ& w, int k) { return ctl<QScrollBar>(w, "HScroll1", k); }
  static QScrollBar* h2(QFDIABEZ& w, int k) { return ctl<QScrollBar>(w, "HScroll2", k); }
  static QRgb rgb(uint32_t v) { return 0xFF000000u | v; }
  static QRgb px(QFDIABEZ& w, int x, int y) { return w.PicImage().pixel(x, y); }
  HFHeadless hf;
};

TEST_F(Bez, OpeningStateAndDesign) {
  QFDIABEZ& w = open();
  EXPECT_EQ(w.windowTitle().toStdString(), "Test kubischer Bézierkurven");
  EXPECT_EQ(w.size(), QSize(478, 438));  // 7170 x 6570 twips
  EXPECT_TRUE(w.Done);
  EXPECT_TRUE(w.Cubic());
  EXPECT_FALSE(w.Arc());
  EXPECT_EQ(w.Weight(), 1);
  EXPECT_EQ(ctl<QLineEdit>(w, "WText")->text(), "");  // Done was false at the reset
  EXPECT_FALSE(ctl<QPushButton>(w, "Kubisch")->isEnabled());
  EXPECT_TRUE(ctl<QPushButton>(w, "Quadratisch")->isEnabled());
  EXPECT_TRUE(ctl<QPushButton>(w, "Ellipsenbogen")->isEnabled());
  const int hx[] = {50, 150, 350, 450}, hy[] = {250, 50, 250, 50};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(h1(w, k)->value(), hx[k]);
    EXPECT_EQ(h2(w, k)->value(), hy[k]);
    EXPECT_EQ(h1(w, k)->pageStep(), 10);
    EXPECT_EQ(h2(w, k)->pageStep(), 10);
    EXPECT_EQ(h1(w, k)->maximum(), 580);
    EXPECT_EQ(ctl<QLineEdit>(w, "Text1", k)->text().toInt(), hx[k]);
    EXPECT_EQ(ctl<QLineEdit>(w, "Text2", k)->text().toInt(), 300 - hy[k]);
  }
  EXPECT_EQ(h2(w, 2)->minimum(), -5);
  EXPECT_EQ(h2(w, 2)->maximum(), 305);
  EXPECT_EQ(ctl<QScrollBar>(w, "WScroll")->minimum(), -32);
  EXPECT_EQ(ctl<QScrollBar>(w, "WScroll")->pageStep(), 8);
  EXPECT_EQ(ctl<QPushButton>(w, "Algorithmus")->text().toStdString(), "B&ézierformel");
  EXPECT_EQ(ctl<QLineEdit>(w, "Text1", 2)->toolTip().toStdString(), "X-Wert Punkt 3 oder Ellipsenradius 1");
  EXPECT_TRUE(ctl<QLineEdit>(w, "Text2", 1)->toolTip().isEmpty());
  EXPECT_EQ(ctl<QWidget>(w, "Pic")->geometry(), QRect(4, 144, 469, 245));
  EXPECT_EQ(ctl<QPushButton>(w, "Rücksetzen")->geometry(), QRect(244, 416, 81, 21));
  EXPECT_TRUE(ctl<QCheckBox>(w, "Check1")->isHidden());
  EXPECT_TRUE(ctl<QPlainTextEdit>(w, "LText")->isHidden());
  EXPECT_EQ(ctl<QLabel>(w, "LabelX")->text(), "x1, x2, x3, x4:");
}

TEST_F(Bez, DiagramOnTheBackingImage) {
  QFDIABEZ& w = open();
  ASSERT_EQ(w.ScaleHeight(), 245);
  // Grid columns at diagram x 21, 101 and 501, looked at in row 100 (away
  // from crosses and curve).
  EXPECT_EQ(px(w, 17, 10), rgb(0xD8D8D8));
  EXPECT_EQ(px(w, 81, 10), rgb(0xE8E8E8));
  EXPECT_EQ(px(w, 401, 10), rgb(0xFFFFFF));
  // Background in the menu colour between grid lines.
  EXPECT_EQ(px(w, 20, 10), QApplication::palette("QMenu").color(QPalette::Window).rgb());
  // P1 = (50, 50): a blue cross at pixel (40, H - 40); P2 = (150, 250) brown.
  const int H = 306;
  const int p1y = int(std::nearbyint((H - 50) * 0.8));
  EXPECT_EQ(px(w, 40, p1y - 15), rgb(0x2000FF));
  EXPECT_EQ(px(w, 40 + 15, p1y), rgb(0x2000FF));
  const int p2y = int(std::nearbyint((H - 250) * 0.8));
  EXPECT_EQ(px(w, 120, p2y + 15), rgb(0x806400));
  // The curve passes its centre of symmetry (250, 150): a dot near pixel (200, 125).
  bool found = false;
  for (int y = 122; y <= 128; ++y)
    for (int x = 197; x <= 203; ++x) found |= px(w, x, y) == rgb(0xFF4000);
  EXPECT_TRUE(found);
  // In the cubic mode the polygon does not join P2 and P3.
  EXPECT_NE(px(w, 200, int(std::nearbyint((H - 150) * 0.8))), rgb(0x807840));
  EXPECT_EQ(px(w, 360, int(std::nearbyint((H - 250) * 0.8)) - 15), rgb(0x2000FF));  // P4's cross

  // Quadratic mode: P3 joins P2, P4 is not drawn.
  w.Quadratisch_Click();
  EXPECT_EQ(px(w, 200, int(std::nearbyint((H - 150) * 0.8))), rgb(0x807840));
  EXPECT_NE(px(w, 360, int(std::nearbyint((H - 250) * 0.8)) - 15), rgb(0x2000FF));
  // Arc mode: the start dot is white, at P1.
  w.Ellipsenbogen_Click();
  EXPECT_EQ(px(w, 40, p1y), rgb(0xFFFFFF));
}

TEST_F(Bez, WeightBarAndReset) {
  QFDIABEZ& w = open();
  auto* ws = ctl<QScrollBar>(w, "WScroll");
  struct Case {
    int value;
    double weight;
    const char* text;
  };
  for (const Case& c : {Case{8, 2, "2,0000"}, Case{-8, 0.5, "0,5000"}, Case{32, 16, "16,0000"},
                        Case{-32, 0.0625, "0,0625"}}) {
    ws->setValue(c.value);
    EXPECT_DOUBLE_EQ(w.Weight(), c.weight);
    EXPECT_EQ(ctl<QLineEdit>(w, "WText")->text().toStdString(), c.text);
  }
  w.Point(1) = {500, 10};
  w.Quadratisch_Click();
  ctl<QPushButton>(w, "Rücksetzen")->click();
  EXPECT_EQ(w.Weight(), 1);
  EXPECT_EQ(ws->value(), 0);
  EXPECT_EQ(ctl<QLineEdit>(w, "WText")->text().toStdString(), "1,0000");
  EXPECT_EQ(w.Points()[0].x, 50);
  EXPECT_TRUE(w.Cubic());
}

TEST_F(Bez, ScrollBarsMovePointsAndStayInRange) {
  QFDIABEZ& w = open();
  h1(w, 0)->setValue(580);
  EXPECT_EQ(w.Points()[0].x, 580);
  EXPECT_EQ(ctl<QLineEdit>(w, "Text1", 0)->text(), "580");
  h2(w, 1)->setValue(300);
  EXPECT_EQ(w.Points()[1].y, 0);
  // The third y bar runs 5 beyond either end; the redraw puts it back.
  h2(w, 2)->setValue(-5);
  EXPECT_EQ(w.Points()[2].y, 300);
  EXPECT_EQ(h2(w, 2)->value(), 0);
  h2(w, 2)->setValue(305);
  EXPECT_EQ(w.Points()[2].y, 0);
  EXPECT_EQ(h2(w, 2)->value(), 300);
  // Every bar at both ends in every mode keeps every value finite and in range.
  for (auto mode : {&QFDIABEZ::Kubisch_Click, &QFDIABEZ::Quadratisch_Click, &QFDIABEZ::Ellipsenbogen_Click}) {
    (w.*mode)();
    for (int k = 0; k < 4; ++k)
      for (QScrollBar* b : {h1(w, k), h2(w, k), ctl<QScrollBar>(w, "WScroll")}) {
        if (!b->isEnabled()) continue;
        for (int v : {b->minimum(), b->maximum()}) {
          b->setValue(v);
          EXPECT_GE(b->value(), b->minimum());
          EXPECT_LE(b->value(), b->maximum());
          for (const BEZPoint& p : w.Points()) {
            EXPECT_TRUE(p.x >= 0 && p.x <= 580 && p.y >= 0 && p.y <= 300);
          }
        }
      }
  }
  // While Done is false the change handlers do nothing.
  w.Done = false;
  h1(w, 3)->setValue(10);
  EXPECT_NE(w.Points()[3].x, 10);
  w.Done = true;
}

TEST_F(Bez, ArcModeAndLambdaBox) {
  QFDIABEZ& w = open();
  ctl<QPushButton>(w, "Ellipsenbogen")->click();
  EXPECT_TRUE(w.Arc());
  EXPECT_EQ(w.Points()[2].x, 100);
  EXPECT_EQ(w.Points()[3].x, 50);
  EXPECT_EQ(w.Points()[2].y, 50);  // the angle keeps the y of P3
  EXPECT_EQ(w.windowTitle().toStdString(), "Test von Ellipsenbögen in SVG-Form");
  EXPECT_FALSE(ctl<QCheckBox>(w, "Check1")->isHidden());
  EXPECT_FALSE(ctl<QScrollBar>(w, "WScroll")->isEnabled());
  EXPECT_TRUE(h2(w, 3)->isHidden());
  EXPECT_EQ(h2(w, 2)->maximum(), 360);
  EXPECT_EQ(h2(w, 2)->value(), 50);
  EXPECT_EQ(ctl<QPlainTextEdit>(w, "LText")->toPlainText().toStdString(), "Lambda: 1,21\n Thetaflag: -");
  EXPECT_EQ(ctl<QLabel>(w, "LabelY")->text().toStdString(), "y1, y2, Winkel 1. Halbachse-X-Achse:");
  // The angle bar springs back to 300.
  h2(w, 2)->setValue(360);
  EXPECT_EQ(w.Points()[2].y, 300);
  EXPECT_EQ(h2(w, 2)->value(), 300);
  // Equal end points.
  w.Point(2) = w.Point(1);
  w.Berechnen_Click();
  EXPECT_EQ(ctl<QPlainTextEdit>(w, "LText")->toPlainText().toStdString(), "Anfangspunkt = Endpunkt");
  // Back to the quadratic mode: the angle bar's range returns.
  w.Quadratisch_Click();
  EXPECT_EQ(h2(w, 2)->minimum(), -5);
  EXPECT_EQ(w.windowTitle().toStdString(), "Test quadratischer Bézierkurven");
  EXPECT_FALSE(h1(w, 3)->isEnabled());
}

TEST_F(Bez, MouseProtocol) {
  QFDIABEZ& w = open();
  w.show();
  QWidget* pic = ctl<QWidget>(w, "Pic");
  const int H = 245;
  // A press-release pair by QTest moves P1 (50, 50) to (100, 100).
  QTest::mousePress(pic, Qt::LeftButton, {}, QPoint(40, H - 40));
  EXPECT_EQ(w.DragPoint(), 1);
  QTest::mouseRelease(pic, Qt::LeftButton, {}, QPoint(80, H - 80));
  EXPECT_EQ(w.DragPoint(), 0);
  EXPECT_NEAR(w.Points()[0].x, 100, 1e-9);
  EXPECT_NEAR(w.Points()[0].y, 100, 1e-9);
  EXPECT_EQ(h1(w, 0)->value(), 100);

  // The pick box is strict: 20 units is 16 px.
  w.Pic_MouseDown(1, 0, 80 + 16, float(H - 80));
  EXPECT_EQ(w.DragPoint(), 0);
  // Overlapping points: the higher-numbered wins.
  w.Point(2) = {110, 100};
  w.Berechnen_Click();
  w.Pic_MouseDown(1, 0, 84, float(H - 80));
  EXPECT_EQ(w.DragPoint(), 2);
  // A release outside 0..600 x 0..300 pixels is ignored, the pick stays.
  const BEZPoint before = w.Points()[1];
  for (QPointF p : {QPointF(-1, 10), QPointF(601, 10), QPointF(10, -1), QPointF(10, 301), QPointF(1e6, 1e6)}) {
    w.Pic_MouseUp(1, 0, float(p.x()), float(p.y()));
    EXPECT_EQ(w.DragPoint(), 2);
    EXPECT_EQ(w.Points()[1].x, before.x);
  }
  // Right of 580 units: the redraw sets x to 580.
  w.Pic_MouseUp(1, 0, 590, 10);
  EXPECT_EQ(w.Points()[1].x, 580);
  EXPECT_EQ(w.DragPoint(), 0);
  // Without a pick a release changes nothing.
  const auto pts = w.Points();
  w.Pic_MouseUp(1, 0, 200, 100);
  EXPECT_EQ(w.Points()[0].x, pts[0].x);
  EXPECT_EQ(w.Points()[3].y, pts[3].y);
}

TEST_F(Bez, HelpPagesAndClosing) {
  QFDIABEZ& w = open();
  w.Hilfe_Click();  // no help system yet: the status line says so
  EXPECT_EQ(hf.text2.text(), "Hilfeseite noch nicht verfügbar: Bézierkurven.");
  SUBHelpShowPageHook = [](const std::string& page, const std::string& extra) {
    pageSeen = page;
    extraSeen = extra;
  };
  w.Hilfe_Click();
  EXPECT_EQ(pageSeen, "Bézierkurven");
  EXPECT_EQ(extraSeen, "Test und Demonstration von Bézier-(de Casteljau)-Kurven");
  w.Algorithmus_Click();
  EXPECT_EQ(pageSeen, "Bézierkurven (Formel)");
  w.Ellipsenbogen_Click();
  w.Hilfe_Click();
  EXPECT_EQ(pageSeen, "SVG-Ellipsenbögen");
  EXPECT_EQ(extraSeen, "Test und Demonstration von SVG-Ellipsenbögen");

  w.show();
  QTest::keyClick(&w, Qt::Key_Escape);  // no cancel button: Esc does not close
  EXPECT_TRUE(QFDIABEZForm.isLoaded());
  EXPECT_FALSE(w.isHidden());
  ctl<QPushButton>(w, "Schliessen")->click();
  EXPECT_FALSE(QFDIABEZForm.isLoaded());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // The next opening starts with a reset, in the cubic mode.
  EXPECT_TRUE(open().Cubic());
  EXPECT_FALSE(open().Arc());
  // The close box unloads it as well.
  open().show();
  open().close();
  EXPECT_FALSE(QFDIABEZForm.isLoaded());
}

}  // namespace
