// The screen fit of top-level windows, on the offscreen screen the test runs
// on: a window that fits keeps its size, a larger one opens inside the
// screen's available area with every control reachable (a resizable window
// that lays itself out shrinks, any other scrolls), a window placed partly
// outside moves in.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMargins>
#include <QPoint>
#include <QGuiApplication>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/qt/screenfit.h"
#include "platform/qt/xserver.h"
#include "tests/qt_print.h"

namespace screenfit_test {

using platform::qt::screenFitArea;

QRect available() { return QGuiApplication::primaryScreen()->availableGeometry(); }

// Whether the user can see the button: inside every widget above it up to
// the window or the scroll area's sheet (a panel cuts off what sticks out of
// it), inside the window's client area and, when it sits on the sheet, inside
// the area's view once the area has scrolled to it.
bool reachable(QWidget* window, QWidget* button) {
  QScrollArea* area = screenFitArea(window);
  for (QWidget* p = button->parentWidget(); p && p != window; p = p->parentWidget()) {
    if (!p->rect().contains(QRect(button->mapTo(p, QPoint(0, 0)), button->size()))) return false;
    if (area && p == area->widget()) break;
  }
  QRect visible = window->rect();
  if (area && area->widget()->isAncestorOf(button)) {
    area->ensureWidgetVisible(button, 0, 0);
    QCoreApplication::processEvents();
    visible &= QRect(area->viewport()->mapTo(window, QPoint(0, 0)), area->viewport()->size());
  }
  return visible.contains(QRect(button->mapTo(window, QPoint(0, 0)), button->size()));
}

// A window that lays its one button out at its bottom edge on every resize.
class Anchored : public QWidget {
 public:
  Anchored() : QWidget(nullptr, Qt::Window) { button = new QPushButton(QStringLiteral("Unten"), this); }
  QPushButton* button;

 protected:
  void resizeEvent(QResizeEvent*) override { button->setGeometry(10, height() - 40, 100, 30); }
};

// A window whose client widget follows its size, with a button on the client
// at a fixed place near its design's right edge. Once the fit holds the
// client on a sheet of the design size, the client keeps that design: as
// wide as the smaller window, it would cut off the button.
class Nested : public QWidget {
 public:
  explicit Nested(int width) : QWidget(nullptr, Qt::Window), client(new QWidget(this)) {
    auto* b = new QPushButton(QStringLiteral("Rechts"), client);
    b->setGeometry(width - 110, 10, 100, 30);
    resize(width, 200);
  }
  QWidget* client;

 protected:
  void resizeEvent(QResizeEvent*) override {
    if (!screenFitArea(this)) client->setGeometry(rect());
  }
};

struct Case {
  const char* name;
  std::function<QWidget*()> make;  // the window in its design, not yet shown
  bool scrolls;                     // opens with its controls in a scroll area
  bool keepsSize;                   // opens in its design size
};

// A plain window of `size` with a button in its bottom right corner.
QWidget* plain(QSize size, bool fixed) {
  auto* w = new QWidget(nullptr, Qt::Window);
  auto* b = new QPushButton(QStringLiteral("Ecke"), w);
  b->setGeometry(size.width() - 110, size.height() - 40, 100, 30);
  if (fixed) w->setFixedSize(size);
  else w->resize(size);
  return w;
}

TEST(ScreenFit, EveryWindowOpensInsideTheAvailableAreaWithEveryButtonReachable) {
  const QRect area = available();
  const int H = area.height(), W = area.width();
  const Case cases[] = {
      {"small fixed window", [] { return plain({300, 200}, true); }, false, true},
      {"fixed window taller than the screen", [H] { return plain({300, H + 200}, true); }, true, false},
      {"fixed window wider than the screen", [W] { return plain({W + 300, 200}, true); }, true, false},
      {"fixed window larger both ways", [W, H] { return plain({W + 50, H + 50}, true); }, true, false},
      {"resizable window without layout handling", [H] { return plain({300, H + 200}, false); }, true, false},
      {"resizable window that lays itself out",
       [H] {
         auto* w = new Anchored;
         w->resize(300, H + 200);
         return w;
       },
       false, false},
      {"resizable window whose nested controls stay in place", [W] { return new Nested(W + 100); }, true, false},
      {"window with a layout taller than the screen",
       [H] {
         auto* w = new QWidget(nullptr, Qt::Window);
         auto* l = new QVBoxLayout(w);
         for (int k = 0; k * 30 < H + 100; ++k) {
           auto* b = new QPushButton(QString::number(k), w);
           b->setMinimumHeight(30);
           l->addWidget(b);
         }
         return w;
       },
       true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<QWidget> w(c.make());
    w->setObjectName(QString::fromUtf8(c.name));
    const QSize design = w->size();
    const bool laidOut = w->layout() != nullptr;
    std::vector<std::pair<QPushButton*, QPoint>> buttons;
    for (QPushButton* b : w->findChildren<QPushButton*>()) buttons.emplace_back(b, b->pos());
    w->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(area.contains(w->frameGeometry()))
        << w->frameGeometry().x() << ", " << w->frameGeometry().y() << " size " << w->frameGeometry().width()
        << " x " << w->frameGeometry().height();
    EXPECT_EQ(screenFitArea(w.get()) != nullptr, c.scrolls);
    if (c.keepsSize) {
      EXPECT_EQ(w->size(), design);
    }
    for (auto& [b, pos] : buttons) {
      EXPECT_TRUE(reachable(w.get(), b)) << b->text().toStdString();
      // Layout-free controls keep their places on the sheet.
      if (c.scrolls && !laidOut) {
        EXPECT_EQ(b->pos(), pos);
      }
      EXPECT_EQ(b->window(), w.get());
    }
    if (c.scrolls) {
      // The window may grow back to its design, with no room left over.
      const QScrollArea* s = screenFitArea(w.get());
      EXPECT_GE(w->maximumWidth(), std::min(design.width(), s->widget()->width()));
      EXPECT_GE(w->maximumHeight(), std::min(design.height(), s->widget()->height()));
    }
    // A second showing finds the window as it left it.
    const QSize fitted = w->size();
    w->hide();
    w->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(w->size(), fitted);
  }
}

TEST(ScreenFit, AWindowPlacedPartlyOutsideMovesIntoTheArea) {
  const QRect area = available();
  // Placed past each edge in turn, or inside.
  const QPoint places[] = {{area.right() - 100, 10}, {10, area.bottom() - 50}, {-50, 10},
                           {10, -40},                {area.right() - 100, area.bottom() - 50}, {20, 30}};
  for (const QPoint& at : places) {
    SCOPED_TRACE(std::to_string(at.x()) + ", " + std::to_string(at.y()));
    std::unique_ptr<QWidget> w(plain({300, 200}, true));
    w->move(at);
    w->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(area.contains(w->frameGeometry()));
    EXPECT_EQ(w->size(), QSize(300, 200));
    if (at == QPoint(20, 30)) {
      EXPECT_EQ(w->pos(), at);
    }
  }
}

TEST(ScreenFit, MenusAndToolTipsAreLeftToQt) {
  // A popup is not a window the fit touches, however large.
  std::unique_ptr<QWidget> popup(new QWidget(nullptr, Qt::Popup));
  popup->resize(100, available().height() + 100);
  popup->show();
  QCoreApplication::processEvents();
  EXPECT_EQ(screenFitArea(popup.get()), nullptr);
  EXPECT_EQ(popup->height(), available().height() + 100);
}

}  // namespace screenfit_test

// Where a window manager puts the client area of a window that asks for a
// place with each gravity, a frame of 2, 20, 4 and 6 pixels (left, top,
// right, bottom) round it: the gravity's point of the frame goes where that
// point of the client area would be without a frame.
TEST(ScreenFitGravity, TheClientAreaLiesWhereTheGravityPutsTheFrame) {
  const QMargins frame(2, 20, 4, 6);
  const struct {
    uint32_t gravity;
    QPoint offset;
  } cases[] = {{1, {2, 20}},  {2, {-1, 20}}, {3, {-4, 20}}, {4, {2, 7}},  {5, {-1, 7}},  {6, {-4, 7}},
               {7, {2, -6}},  {8, {-1, -6}}, {9, {-4, -6}}, {10, {0, 0}}, {0, {2, 20}},  {11, {2, 20}}};
  for (const auto& c : cases) {
    platform::qt::xserver::PositionHint hint;
    hint.given = true;
    hint.gravity = c.gravity;
    EXPECT_EQ(hint.clientOffset(frame), c.offset) << "gravity " << c.gravity;
  }
}
