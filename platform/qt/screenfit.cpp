#include "platform/qt/screenfit.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLayout>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QPoint>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <map>
#include <vector>

namespace platform::qt {

namespace {

// Names of the parts the fit adds: Qt's own prefix, so that nothing that
// looks for the program's controls by name takes them for one.
const char* const kAreaName = "qt_screenfit_area";
const char* const kSheetName = "qt_screenfit_sheet";
const char* const kDesignProperty = "qt_screenfit_design";

bool isFittedKind(const QWidget* w) {
  if (!w->isWindow()) return false;
  switch (w->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Tool:
    case Qt::SplashScreen:
      break;
    default:
      return false;  // menus, tool tips, combo box lists: Qt places those itself
  }
  // A message box sizes itself anew on every layout request; its long texts
  // scroll inside it (the platform's message box sees to that).
  return !qobject_cast<const QMessageBox*>(w);
}

bool fits(const QSize& size, const QSize& room) {
  return size.width() <= room.width() && size.height() <= room.height();
}

// The window's own controls (not its child windows) as one rectangle.
QRect controlsRect(const QWidget* parent) {
  QRect r;
  for (QObject* o : parent->children()) {
    auto* c = qobject_cast<QWidget*>(o);
    if (c && !c->isWindow() && !c->isHidden()) r |= c->geometry();
  }
  return r;
}

// Whether every shown control of the window, at any depth, lies inside its
// client area (content scrolled inside a view does not count).
bool controlsInside(QWidget* w) {
  const QRect client = w->rect();
  for (QWidget* c : w->findChildren<QWidget*>()) {
    if (c->isWindow() || !c->isVisibleTo(w)) continue;
    bool scrolled = false;
    for (QWidget* p = c->parentWidget(); p && p != w && !scrolled; p = p->parentWidget())
      if (auto* area = qobject_cast<QAbstractScrollArea*>(p->parentWidget())) scrolled = area->viewport() == p;
    if (!scrolled && !client.contains(QRect(c->mapTo(w, QPoint(0, 0)), c->size()))) return false;
  }
  return true;
}

// Moves the window's controls onto a sheet of `design` size inside a scroll
// area that fills the window. A window with a layout hands its layout to the
// sheet, which then grows with the area down to the layout's minimum.
QScrollArea* wrap(QWidget* w, const QSize& design) {
  auto* area = new QScrollArea;
  area->setObjectName(QString::fromLatin1(kAreaName));
  area->setFrameShape(QFrame::NoFrame);
  area->setFocusPolicy(Qt::NoFocus);
  auto* sheet = new QWidget;
  sheet->setObjectName(QString::fromLatin1(kSheetName));
  const bool laidOut = w->layout() != nullptr;
  if (laidOut) sheet->setLayout(w->layout());  // takes the layout and the controls it manages
  // Every other control in its order (the focus chain follows it), shown or
  // hidden as it was, at its place.
  std::vector<QWidget*> moving;
  for (QObject* o : w->children())
    if (auto* c = qobject_cast<QWidget*>(o); c && !c->isWindow()) moving.push_back(c);
  for (QWidget* c : moving) {
    const bool hidden = c->isHidden();
    const QRect g = c->geometry();
    c->setParent(sheet);
    c->setGeometry(g);
    c->setVisible(!hidden);
  }
  if (laidOut) {
    area->setWidgetResizable(true);
  } else {
    const QRect used = controlsRect(sheet);
    sheet->setFixedSize(design.expandedTo(QSize(used.right() + 1, used.bottom() + 1)));
  }
  area->setWidget(sheet);
  w->setProperty(kDesignProperty, design);
  auto* outer = new QVBoxLayout(w);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  outer->addWidget(area);
  area->show();
  return area;
}

// The window's size that shows `need` whole, with the scroll bars the area
// needs where `room` is smaller.
QSize withBars(const QWidget* w, const QSize& need, const QSize& room) {
  const int bar = w->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, w);
  bool tall = need.height() > room.height(), wide = need.width() > room.width();
  for (int pass = 0; pass < 2; ++pass) {  // one bar can make the other needed
    if (tall && !wide && need.width() + bar > room.width()) wide = true;
    if (wide && !tall && need.height() + bar > room.height()) tall = true;
  }
  return {need.width() + (tall ? bar : 0), need.height() + (wide ? bar : 0)};
}

// Moves a framed window whose frame reaches past the area inside it. Its
// place is the one the window system reports: the widget may not have heard
// of it yet (a position set before the window existed stands for the frame
// until the window manager's answer reaches the widget).
void placeInside(QWidget* w, const QRect& area, const QMargins& frame) {
  const QRect g = w->windowHandle()->geometry();
  const QRect outer(g.left() - frame.left(), g.top() - frame.top(), g.width() + frame.left() + frame.right(),
                    g.height() + frame.top() + frame.bottom());
  if (area.contains(outer)) return;
  const int x = std::max(area.left(), std::min(outer.left(), area.right() + 1 - outer.width()));
  const int y = std::max(area.top(), std::min(outer.top(), area.bottom() + 1 - outer.height()));
  w->move(x, y);  // a window's position is that of its frame
}

// Watches every showing of a window twice: when it is shown, before the
// window system maps it, the fit sizes it with the frame it expects; once the
// window is on the screen, framed by the window manager, the fit judges it
// again with the frame the window manager reports and only then moves it.
class ScreenFitWatcher : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (busy_) return QObject::eventFilter(o, e);
    switch (e->type()) {
      case QEvent::Show:
        if (o->isWidgetType()) {
          auto* w = static_cast<QWidget*>(o);
          if (isFittedKind(w)) {
            std::erase_if(waiting_, [](const auto& entry) { return entry.second.isNull(); });
            if (QWindow* h = w->windowHandle()) waiting_[h] = w;
            run(w);
          }
        }
        break;
      case QEvent::Expose:
        if (auto* h = qobject_cast<QWindow*>(o); h && h->isExposed()) {
          const auto it = waiting_.find(h);
          if (it != waiting_.end()) {
            const QPointer<QWidget> w = it->second;
            waiting_.erase(it);
            if (w && w->windowHandle() == h) run(w);
          }
        }
        break;
      case QEvent::Hide:
        if (o->isWidgetType()) {
          if (QWindow* h = static_cast<QWidget*>(o)->windowHandle()) waiting_.erase(h);
        }
        break;
      default:
        break;
    }
    return QObject::eventFilter(o, e);
  }

 private:
  void run(QWidget* w) {
    busy_ = true;
    fitToScreen(w);
    busy_ = false;
  }

  bool busy_ = false;
  // Windows shown and not yet on the screen.
  std::map<QWindow*, QPointer<QWidget>> waiting_;
};

}  // namespace

bool windowFramed(const QWidget* window) {
  const QWindow* h = window->windowHandle();
  return h && h->isExposed();
}

QMargins windowFrame(const QWidget* window) {
  if (window->windowFlags() & Qt::FramelessWindowHint) return {};
  QMargins m;
  if (const QWindow* h = window->windowHandle()) m = h->frameMargins();
  // What the window system reports once the window is on the screen is its
  // frame, none included.
  if (!m.isNull() || windowFramed(window)) return m;
  for (QWidget* other : QApplication::topLevelWidgets()) {
    if (other == window || !other->isVisible() || !other->windowHandle() ||
        (other->windowFlags() & Qt::FramelessWindowHint))
      continue;
    const QMargins f = other->windowHandle()->frameMargins();
    m = QMargins(std::max(m.left(), f.left()), std::max(m.top(), f.top()), std::max(m.right(), f.right()),
                 std::max(m.bottom(), f.bottom()));
  }
  return m;
}

QScrollArea* screenFitArea(const QWidget* window) {
  return window->findChild<QScrollArea*>(QString::fromLatin1(kAreaName), Qt::FindDirectChildrenOnly);
}

void fitToScreen(QWidget* w) {
  if (!w || !isFittedKind(w)) return;
  if (w->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) return;
  QScreen* screen = w->screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  const QMargins frame = windowFrame(w);
  const QSize room = clientRoom(area, frame);
  // Before the window manager has framed the window, neither its frame nor
  // the meaning of its position is known (a position the program set before
  // the window existed is that of the frame, one set later that of the client
  // area): it is sized with the frame expected and moved once it is framed.
  const bool placeable = windowFramed(w);

  QScrollArea* scroll = screenFitArea(w);
  if (!scroll) {
    const QSize design = w->size();
    if (fits(design, room)) {
      if (placeable) placeInside(w, area, frame);
      return;
    }
    // A window that lays its controls out to its size, and still holds them
    // all at the size the screen allows, just gets that size.
    const bool resizable = w->minimumSize() != w->maximumSize();
    if (resizable && fits(w->minimumSize(), room)) {
      w->resize(design.boundedTo(room));
      if (w->layout() || controlsInside(w)) {
        if (placeable) placeInside(w, area, frame);
        return;
      }
      w->resize(design);
    }
    scroll = wrap(w, design);
  }
  // The sheet keeps the design; the window takes what the screen allows of
  // it, with the scroll bars it then needs, and may grow back to the design.
  const QSize need = scroll->widgetResizable()
                         ? w->property(kDesignProperty).toSize().expandedTo(scroll->widget()->minimumSizeHint())
                         : scroll->widget()->size();
  const QSize full = withBars(w, need, room);
  const QSize fitted = full.boundedTo(room);
  w->setMinimumSize(QSize(std::min(fitted.width(), 120), std::min(fitted.height(), 90)));
  w->setMaximumSize(full);
  if (!fits(w->size(), room) || w->size() == need) w->resize(fitted);
  if (placeable) placeInside(w, area, frame);
}

void installScreenFit() {
  static ScreenFitWatcher* watcher = nullptr;
  if (watcher || !QCoreApplication::instance()) return;
  watcher = new ScreenFitWatcher(QCoreApplication::instance());
  QCoreApplication::instance()->installEventFilter(watcher);
}

}  // namespace platform::qt
