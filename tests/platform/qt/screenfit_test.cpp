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
#include <QWindow>
#include <QtGlobal>

#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "platform/qt/screenfit.h"
#include "platform/qt/screenfit_parts.h"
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

// A window the program sizes larger than the area one way or both: its
// frame's top or left edge, the way it cannot lie inside, goes onto the
// area's, never above or left of it; the other way it stays where it was,
// inside. The offscreen screen's window frames count.
TEST(ScreenFit, AWindowSizedLargerThanTheAreaKeepsItsFramesTopLeftInside) {
  const QRect area = available();
  const QPoint at = area.topLeft() + QPoint(20, 30);
  const struct {
    const char* what;
    QSize size;
    QPoint frameAt;
  } cases[] = {{"taller", {300, area.height() + 100}, {at.x(), area.top()}},
               {"wider", {area.width() + 100, 200}, {area.left(), at.y()}},
               {"both", {area.width() + 100, area.height() + 100}, area.topLeft()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<QWidget> w(plain({300, 200}, false));
    w->move(at);
    w->show();
    QCoreApplication::processEvents();
    platform::qt::resizeWithin(w.get(), c.size);
    QCoreApplication::processEvents();
    EXPECT_EQ(w->size(), c.size);
    EXPECT_EQ(w->frameGeometry().topLeft(), c.frameAt);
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
// place with each gravity, a frame round it (left, top, right, bottom): the
// gravity's point of the frame goes where that point of the client area
// would be without a frame. In the middle the window manager moves the frame
// back by half its two sides together, rounded down: with sides that differ
// by an odd number of pixels, half their difference rounded toward zero
// would put the client area a pixel off.
TEST(ScreenFitGravity, TheClientAreaLiesWhereTheGravityPutsTheFrame) {
  const struct {
    QMargins frame;
    uint32_t gravity;
    QPoint offset;
  } cases[] = {
      {{2, 20, 4, 6}, 1, {2, 20}},   {{2, 20, 4, 6}, 2, {-1, 20}},  {{2, 20, 4, 6}, 3, {-4, 20}},
      {{2, 20, 4, 6}, 4, {2, 7}},    {{2, 20, 4, 6}, 5, {-1, 7}},   {{2, 20, 4, 6}, 6, {-4, 7}},
      {{2, 20, 4, 6}, 7, {2, -6}},   {{2, 20, 4, 6}, 8, {-1, -6}},  {{2, 20, 4, 6}, 9, {-4, -6}},
      {{2, 20, 4, 6}, 10, {0, 0}},   {{2, 20, 4, 6}, 0, {2, 20}},   {{2, 20, 4, 6}, 11, {2, 20}},
      // Sides an odd number apart, the larger first and last.
      {{5, 21, 2, 6}, 2, {2, 21}},   {{5, 21, 2, 6}, 4, {5, 8}},    {{5, 21, 2, 6}, 5, {2, 8}},
      {{5, 21, 2, 6}, 8, {2, -6}},   {{2, 6, 5, 21}, 5, {-1, -7}},  {{1, 0, 0, 0}, 5, {1, 0}},
      {{0, 1, 0, 0}, 5, {0, 1}},     {{0, 0, 1, 0}, 5, {0, 0}},     {{3, 30, 0, 5}, 5, {2, 13}},
  };
  for (const auto& c : cases) {
    platform::qt::xserver::PositionHint hint;
    hint.given = true;
    hint.gravity = c.gravity;
    EXPECT_EQ(hint.clientOffset(c.frame), c.offset)
        << "gravity " << c.gravity << ", frame " << c.frame.left() << ", " << c.frame.top() << ", "
        << c.frame.right() << ", " << c.frame.bottom();
  }
}

// Of a gap between two events while a window settles, what lies past the
// watcher's tick is time the program was busy: a millisecond more of gap is
// at most a millisecond more of busy time, so that live time (wall time less
// busy time) never goes back.
TEST(ScreenFitLiveTime, AGapCountsAsBusyOnlyByWhatLiesPastTheTick) {
  using platform::qt::screenfit_parts::busyPart;
  using platform::qt::screenfit_parts::kTickMs;
  const struct {
    qint64 gap, busy;
  } cases[] = {{0, 0},   {1, 0},     {kTickMs, 0}, {kTickMs + 1, 1}, {249, 149}, {250, 150},
               {251, 151}, {252, 152}, {300, 200},   {1000, 900},     {60000, 59900}};
  for (const auto& c : cases) EXPECT_EQ(busyPart(c.gap), c.busy) << "gap " << c.gap << " ms";
  for (qint64 gap = 0; gap < 5000; ++gap) {
    const qint64 step = busyPart(gap + 1) - busyPart(gap);
    ASSERT_TRUE(step == 0 || step == 1) << "from a gap of " << gap << " ms to one more: busy time " << step;
  }
}

// The server's place of a window and the toolkit's are taken for the same
// only by the rounding a fractional scale factor brings: at a whole factor
// a pixel is a difference, and a rectangle differs by its size too.
TEST(ScreenFitRounding, PlacesAreTheSameOnlyByTheRoundingOfTheScale) {
  using platform::qt::screenfit_parts::withinRounding;
  const struct {
    QRect a, b;
    qreal scale;
    bool same;
  } cases[] = {
      {{10, 20, 300, 200}, {10, 20, 300, 200}, 1.0, true},   {{10, 20, 300, 200}, {11, 20, 300, 200}, 1.0, false},
      {{10, 20, 300, 200}, {10, 20, 300, 199}, 2.0, false},  {{10, 20, 300, 200}, {11, 19, 301, 199}, 1.25, true},
      {{10, 20, 300, 200}, {12, 20, 300, 200}, 1.5, false},  {{10, 20, 300, 200}, {10, 20, 302, 200}, 1.25, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(withinRounding(c.a, c.b, c.scale), c.same) << "at " << c.scale << ": " << c.a.x() << "," << c.a.y()
                                                         << " " << c.a.width() << "x" << c.a.height() << " vs "
                                                         << c.b.x() << "," << c.b.y() << " " << c.b.width() << "x"
                                                         << c.b.height();
    EXPECT_EQ(withinRounding(c.a.topLeft(), c.b.topLeft(), c.scale) && withinRounding(c.a.size(), c.b.size(), c.scale),
              c.same);
  }
}

// What the watcher keeps per window is forgotten when the window is
// destroyed without being hidden: a window made later at the same address
// does not inherit it.
TEST(ScreenFitPerWindow, AWindowMadeWhereAnotherWasDoesNotInheritItsEntry) {
  platform::qt::screenfit_parts::PerWindow<QRect> table;
  alignas(QWindow) unsigned char place[sizeof(QWindow)];
  auto* first = new (place) QWindow;
  table.set(first, QRect(1, 2, 3, 4));
  ASSERT_NE(table.find(first), nullptr);
  EXPECT_EQ(*table.find(first), QRect(1, 2, 3, 4));
  first->~QWindow();
  auto* second = new (place) QWindow;  // at the first one's address
  ASSERT_EQ(static_cast<void*>(second), static_cast<void*>(first));
  EXPECT_EQ(table.find(second), nullptr) << "the later window took the destroyed one's entry";
  // Its own entry counts, and the destroyed one's goes.
  QWindow other;
  table.set(&other, QRect(5, 6, 7, 8));
  EXPECT_EQ(table.size(), 1u);
  table.set(second, QRect(9, 9, 9, 9));
  EXPECT_EQ(*table.find(second), QRect(9, 9, 9, 9));
  table.erase(second);
  EXPECT_EQ(table.find(second), nullptr);
  second->~QWindow();
}

// A window manager may decorate two windows of the same type, both fixed in
// size, otherwise: one without a title bar, or without any frame, gets a
// smaller frame, and one transient for another window may get another one.
// Such windows must not share the frame expected for the next window of the
// kind.
TEST(ScreenFitFrameKind, WindowsDecoratedOtherwiseAreKindsOfTheirOwn) {
  QWidget parent;
  auto dialog = [](Qt::WindowFlags flags, QWidget* owner = nullptr) {
    auto w = std::make_unique<QWidget>(owner, Qt::Dialog | flags);
    w->setFixedSize(200, 100);
    return w;
  };
  const auto plainDialog = dialog({});
  const auto withoutTitle = dialog(Qt::CustomizeWindowHint);
  const auto frameless = dialog(Qt::FramelessWindowHint);
  const auto transient = dialog({}, &parent);
  const auto sameAgain = dialog({});
  auto resizable = dialog({});
  resizable->setMinimumSize(0, 0);
  resizable->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  auto tool = std::make_unique<QWidget>(nullptr, Qt::Tool);
  tool->setFixedSize(200, 100);
  using platform::qt::screenfit_parts::sameFrameKind;
  const struct {
    const char* what;
    const QWidget* other;
    bool same;
  } cases[] = {{"the same dialog once more", sameAgain.get(), true},
               {"one without a title bar", withoutTitle.get(), false},
               {"one without a frame", frameless.get(), false},
               {"one transient for another window", transient.get(), false},
               {"a resizable one", resizable.get(), false},
               {"a tool window", tool.get(), false}};
  for (const auto& c : cases) {
    EXPECT_EQ(sameFrameKind(plainDialog.get(), c.other), c.same) << c.what;
    EXPECT_EQ(sameFrameKind(c.other, plainDialog.get()), c.same) << c.what;
  }
}
