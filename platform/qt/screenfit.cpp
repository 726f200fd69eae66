#include "platform/qt/screenfit.h"

#include "platform/qt/screenfit_parts.h"
#include "platform/qt/xserver.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QLayout>
#include <QMainWindow>
#include <QMessageBox>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace platform::qt {

namespace {

// Names of the parts the fit adds: Qt's own prefix, so that nothing that
// looks for the program's controls by name takes them for one.
const char* const kAreaName = "qt_screenfit_area";
const char* const kSheetName = "qt_screenfit_sheet";
const char* const kDesignProperty = "qt_screenfit_design";

// In device pixels, left, top, right, bottom: room for the frame of a window
// manager whose frames are not yet known.
constexpr QMargins kFrameAllowance(6, 36, 6, 10);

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
  return true;
}

// A message box sizes itself anew on every layout request, and its long
// texts scroll inside it (the platform's message box sees to that): the fit
// only places it.
bool placedOnly(const QWidget* w) { return qobject_cast<const QMessageBox*>(w) != nullptr; }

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

// ---- device pixels -------------------------------------------------------------------------

qreal scaleOf(const QWidget* w) {
  if (const QWindow* h = w->windowHandle()) return h->devicePixelRatio();
  return w->devicePixelRatioF();
}

int toDevice(int v, qreal f) { return devicePixels(v, f); }

// The largest logical length whose device length is at most `device`.
int logicalWithin(int device, qreal f) {
  int n = int(std::floor(device / f));
  while (toDevice(n + 1, f) <= device) ++n;
  while (n > 0 && toDevice(n, f) > device) --n;
  return n;
}

QSize toDevice(const QSize& s, qreal f) { return {toDevice(s.width(), f), toDevice(s.height(), f)}; }

QMargins guessedFrame(const QWidget* window);

QMargins largerEach(const QMargins& a, const QMargins& b) {
  return {std::max(a.left(), b.left()), std::max(a.top(), b.top()), std::max(a.right(), b.right()),
          std::max(a.bottom(), b.bottom())};
}

// What a window manager may decorate differently: a window the user can
// resize gets handles or wider borders that a fixed-size one goes without; a
// dialog, a tool window and a main window may each get a title bar of their
// own; the decorations the window asks for (the toolkit tells the window
// manager which, from the window's title and button hints) may take the
// title bar or the whole frame away; and a window manager may decorate a
// window transient for another (one with a parent) otherwise.
struct FrameKind {
  bool resizable;
  int type;
  int decorations;
  bool transient;
  auto operator<=>(const FrameKind&) const = default;
};

constexpr Qt::WindowFlags kDecorationHints = Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                             Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint |
                                             Qt::CustomizeWindowHint | Qt::FramelessWindowHint;

FrameKind kindOf(const QWidget* w) {
  return {w->minimumSize() != w->maximumSize(), int(w->windowType() & Qt::WindowType_Mask),
          int(w->windowFlags() & kDecorationHints), w->parentWidget() != nullptr};
}

// The largest frame, side by side, the window manager has given a window of
// each kind in this run: what it will most likely give the next one of that
// kind.
std::map<FrameKind, QMargins>& largestFramesGiven() {
  static std::map<FrameKind, QMargins> largest;
  return largest;
}

void noteFrameGiven(const QWidget* w, const QMargins& frame) {
  QMargins& largest = largestFramesGiven()[kindOf(w)];
  largest = largerEach(largest, frame);
}

QMargins frameOf(const QWidget* w) {
  if (w->windowFlags() & Qt::FramelessWindowHint) return {};
  const QWindow* h = w->windowHandle();
  if (xcb_connection_t* c = xserver::connection(); c && h && w->testAttribute(Qt::WA_WState_Created)) {
    if (auto f = xserver::frameExtents(c, xcb_window_t(w->winId()))) {
      // A maximised window's frame (no borders) says nothing of the next
      // one's; nor does the one the window manager still reports a moment
      // after the toolkit has heard of the way back.
      const auto known = largestFramesGiven().find(kindOf(w));
      if ((known == largestFramesGiven().end() || largerEach(known->second, *f) != known->second) &&
          !(w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) &&
          !xserver::enlarged(c, xcb_window_t(w->winId())))
        noteFrameGiven(w, *f);
      return *f;
    }
  }
  // Elsewhere, or from a window manager that does not report its frame
  // extents, the frame the toolkit finds (on X11 only once the window is on
  // the screen: before, it has not looked).
  if (h && (h->isExposed() || (!xserver::connection() && !h->frameMargins().isNull()))) {
    const QMargins m = h->frameMargins();
    const qreal f = scaleOf(w);
    const QMargins found(toDevice(m.left(), f), toDevice(m.top(), f), toDevice(m.right(), f), toDevice(m.bottom(), f));
    if (xserver::connection() && !(w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
      noteFrameGiven(w, found);
    return found;
  }
  return guessedFrame(w);
}

// The frame a window not yet framed will most likely get: the largest the
// window manager has given a window of its kind so far, at least that of
// every window of its kind shown now; before it has given one of its kind,
// the largest it has given a window that differs only in being transient
// for another or not (most window managers decorate both alike); before
// that, an allowance as large as the frames window managers commonly draw (a
// title bar and thin borders), and at least every frame it has given any
// window, so that a window sized and placed with it is inside from its first
// frame on.
QMargins guessedFrame(const QWidget* window) {
  const FrameKind kind = kindOf(window);
  const auto known = largestFramesGiven().find(kind);
  QMargins m = known != largestFramesGiven().end() ? known->second : QMargins();
  for (QWidget* other : QApplication::topLevelWidgets()) {
    if (other == window || !other->isVisible() || !other->windowHandle() ||
        (other->windowFlags() & Qt::FramelessWindowHint) || !other->windowHandle()->isExposed() ||
        (other->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) || !(kindOf(other) == kind))
      continue;
    m = largerEach(m, frameOf(other));
  }
  if (!m.isNull()) return m;
  FrameKind otherwiseTransient = kind;
  otherwiseTransient.transient = !kind.transient;
  if (const auto near = largestFramesGiven().find(otherwiseTransient); near != largestFramesGiven().end())
    return near->second;
  for (const auto& [other, frame] : largestFramesGiven()) m = largerEach(m, frame);
  return xserver::connection() ? largerEach(kFrameAllowance, m) : m;
}

}  // namespace

namespace {

// The kinds the window manager has been asked about, and the kind each
// window was asked about as.
std::set<FrameKind>& kindsAsked() {
  static std::set<FrameKind> asked;
  return asked;
}
std::map<uint32_t, FrameKind>& askedAs() {
  static std::map<uint32_t, FrameKind> windows;
  return windows;
}

}  // namespace

bool askFrameOfKind(QWidget* w) {
  xcb_connection_t* c = xserver::connection();
  if (!c || !screenFitted(w) || !w->testAttribute(Qt::WA_WState_Created) ||
      (w->windowFlags() & Qt::FramelessWindowHint) || (w->windowHandle() && w->windowHandle()->isVisible()))
    return false;
  const FrameKind kind = kindOf(w);
  if (largestFramesGiven().count(kind) || kindsAsked().count(kind)) return false;
  if (!xserver::requestFrameExtents(c, uint32_t(w->winId()))) return false;
  kindsAsked().insert(kind);
  askedAs()[uint32_t(w->winId())] = kind;
  return true;
}

bool takeFrameOfKind(QWidget* w) {
  xcb_connection_t* c = xserver::connection();
  if (!c || !w->testAttribute(Qt::WA_WState_Created)) return false;
  // The answer is a property the window manager sets (an earlier value was
  // deleted with the question).
  const uint32_t id = uint32_t(w->winId());
  const std::optional<QMargins> f = xserver::frameExtents(c, id);
  if (!f) return false;
  noteFrameGiven(w, *f);
  // The answer is for the window as it is now. Where its kind has changed
  // since it was asked about (a message box fixes its size as it is shown),
  // the kind it was asked about as is still unanswered, and the next window
  // of that kind asks again.
  if (const auto it = askedAs().find(id); it != askedAs().end()) {
    if (!(it->second == kindOf(w))) kindsAsked().erase(it->second);
    askedAs().erase(it);
  }
  return true;
}

namespace {

// Where the window system has the client area.
QRect clientRect(const QWidget* w) {
  const qreal f = scaleOf(w);
  if (xcb_connection_t* c = xserver::connection(); c && w->testAttribute(Qt::WA_WState_Created)) {
    if (auto r = xserver::rootGeometry(c, xcb_window_t(w->winId()))) return *r;
  }
  const QRect g = w->windowHandle() ? w->windowHandle()->geometry() : w->geometry();
  return {QPoint(toDevice(g.x(), f), toDevice(g.y(), f)), toDevice(w->size(), f)};
}

QRect areaOf(const QWidget* w) {
  QScreen* screen = w->screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return {};
  const qreal f = scaleOf(w);
  const QRect g = screen->geometry(), a = screen->availableGeometry();
  if (xcb_connection_t* c = xserver::connection()) {
    const QRect whole(QPoint(toDevice(g.x(), f), toDevice(g.y(), f)), toDevice(g.size(), f));
    if (auto work = xserver::workArea(c)) return whole & *work;
  }
  return {QPoint(toDevice(a.x(), f), toDevice(a.y(), f)), toDevice(a.size(), f)};
}

// The first device position at or after `device` that a logical position
// gives.
int firstPlace(int device, qreal f) {
  int n = int(std::floor(device / f));
  while (toDevice(n, f) < device) ++n;
  while (toDevice(n - 1, f) >= device) --n;
  return toDevice(n, f);
}

// The client area lies where a logical position puts it (the toolkit sends
// every move and resize with its own logical place): at twice the scale and
// a frame one pixel wide, the frame's first pixel cannot lie on the area's
// first, and the room is the pixel less.
QSize deviceRoomFor(const QWidget* w, const QRect& area, const QMargins& frame) {
  const qreal f = scaleOf(w);
  const int left = firstPlace(area.left() + frame.left(), f), top = firstPlace(area.top() + frame.top(), f);
  return {area.right() + 1 - frame.right() - left, area.bottom() + 1 - frame.bottom() - top};
}

QSize roomFor(const QWidget* w, const QRect& area, const QMargins& frame) {
  const qreal f = scaleOf(w);
  const QSize device = deviceRoomFor(w, area, frame);
  return {logicalWithin(device.width(), f), logicalWithin(device.height(), f)};
}

// The window's client size in device pixels: on the screen, the one the
// window system has, which is where the user sees the window (the widget
// may not yet have heard of it: a busy program takes in the window system's
// answers to its earlier requests, the widget sized by each in turn, after
// the window has come on the screen at the size of the last); before, the
// one the window system has where that is the toolkit's present size (under
// a fractional scale factor a logical size is either of two device sizes:
// 1279 logical pixels at 1.5 are 1918 or 1919), or else the toolkit's size as
// it sends it.
QSize deviceSize(const QWidget* w, const ScreenPlace& place) {
  const qreal f = scaleOf(w);
  const QSize have = place.client.size();
  if (windowFramed(w)) return have;
  if (logicalPixels(have.width(), f) == w->width() && logicalPixels(have.height(), f) == w->height()) return have;
  return toDevice(w->size(), f);
}

// Under a fractional scale factor the toolkit tells the window manager that a
// resizable window grows in steps of whole device pixels per logical pixel
// (two at 1.5), counted from a base size; a window manager that keeps to the
// steps takes a pixel from a size between them. The base size is chosen so
// that the window's present size lies on a step.
// A base size below zero (the toolkit's unset one, scaled) is never given:
// a window manager reckoning sizes from it may give the window the largest
// size it can express.
void keepOnStep(QWidget* w) {
  xcb_connection_t* c = xserver::connection();
  if (!c || !w->testAttribute(Qt::WA_WState_Created)) return;
  const qreal f = scaleOf(w);
  const QSize want = toDevice(w->size(), f);
  const auto steps = xserver::sizeSteps(c, xcb_window_t(w->winId()));
  if (!steps) return;
  const bool negative = steps->base.width() < 0 || steps->base.height() < 0;
  const bool fixed = w->minimumSize() == w->maximumSize();
  const int incW = std::max(steps->increment.width(), 1), incH = std::max(steps->increment.height(), 1);
  const bool onStep = (want.width() - steps->base.width()) % incW == 0 &&
                      (want.height() - steps->base.height()) % incH == 0;
  if (!negative && (fixed || onStep)) return;
  // A small logical base per side whose device size puts the size on a step.
  auto pick = [f](int device, int inc) {
    for (int b = 0; b < 4 * inc + 4; ++b)
      if ((device - toDevice(b, f)) % inc == 0) return b;
    return 0;
  };
  const QSize base(pick(want.width(), incW), pick(want.height(), incH));
  w->setBaseSize(base);
  // The widget passes on a base size only when it changes its own, which
  // may be the same while the window system's is the unset one.
  if (QWindow* h = w->windowHandle(); h && h->baseSize() != base) h->setBaseSize(base);
}

// Moves a window whose frame reaches past the area inside it: its client
// area goes where the frame then lies inside, at a logical position whose
// device position keeps it there. `place` holds the frame reckoned with and
// the client area found; the client area's new place goes into it. `force`
// gives the window its place even where it lies inside (one not yet mapped
// that the window manager would otherwise place itself). A new size
// (`size`, logical) goes in the same request as the place: a window manager
// may show a frame for each request, a frame at the old place with the new
// size past the area's edge.
void placeInside(QWidget* w, const QRect& area, ScreenPlace& place, bool force = false,
                 std::optional<QSize> size = std::nullopt) {
  const qreal f = scaleOf(w);
  const QMargins& frame = place.frame;
  const QSize logicalSize = size.value_or(w->size());
  // A new size goes out with the toolkit's place for the window, the one the
  // window manager told it last. Where the server does not have that place
  // yet (a window manager that tells the window a move before it carries it
  // out), the request asks for it all the same, so it is the place judged.
  if (const QWindow* h = w->windowHandle(); size && h && h->isVisible()) {
    const QPoint sent(toDevice(h->geometry().x(), f), toDevice(h->geometry().y(), f));
    if (!screenfit_parts::withinRounding(sent, place.client.topLeft(), f)) place.client.moveTopLeft(sent);
  }
  // Where it lies inside at the size it has, it stays; a move sends the
  // size the toolkit sends with it, which may be a device pixel more.
  const QSize have = size && *size != w->size() ? toDevice(*size, f) : deviceSize(w, place);
  if (area.contains(QRect(place.client.topLeft(), have).marginsAdded(frame)) && !force) {
    if (size) w->resize(*size);
    return;
  }
  const QRect client(place.client.topLeft(), toDevice(logicalSize, f));  // at the size asked for
  const QRect outer = client.marginsAdded(frame);
  const int x = std::max(area.left(), std::min(outer.left(), area.right() + 1 - outer.width())) + frame.left();
  const int y = std::max(area.top(), std::min(outer.top(), area.bottom() + 1 - outer.height())) + frame.top();
  // The logical position nearest to the device one that does not lie before
  // it; a step back when that pushes the frame out at the far side, unless
  // the step puts it out at the near side (`first`): a frame that cannot lie
  // inside keeps its top and left edges in the area, its title bar and
  // menu on the screen.
  auto logical = [f](int device, int first, int last) {
    int n = int(std::ceil(device / f));
    while (n > 0 && toDevice(n - 1, f) >= device) --n;
    while (toDevice(n, f) < device) ++n;
    if (toDevice(n, f) > last && n > 0 && toDevice(n - 1, f) >= first) --n;
    return n;
  };
  const QPoint target(
      logical(x, area.left() + frame.left(), area.right() + 1 - frame.right() - client.width()),
      logical(y, area.top() + frame.top(), area.bottom() + 1 - frame.bottom() - client.height()));
  // setGeometry places a window's client area; the toolkit's own idea of the
  // frame, which may be stale, does not enter.
  w->setGeometry(QRect(target, logicalSize));
  place.client.moveTopLeft(QPoint(toDevice(target.x(), f), toDevice(target.y(), f)));
}

// Gives a window a new size: on the screen, with the place where its frame
// then lies inside, in one request.
void resizeInside(QWidget* w, const QSize& size, const QRect& area, ScreenPlace& place) {
  if (windowFramed(w)) {
    placeInside(w, area, place, false, size);
  } else {
    w->resize(size);
  }
}

// Places a window not yet mapped, with the frame it is expected to get, so
// that it is inside from the first frame the user sees. A window that tells
// the window manager a place (the program's, or the toolkit's centring of a
// dialog) keeps it where its frame lies inside there; the place is the
// frame's or the client area's, or another point of the frame, as the
// window's gravity tells. A window the window manager places itself is left
// to it (it places a window that fits inside), except one shown maximised (the window manager keeps the
// geometry it is mapped with for its way back) and one whose frame all but
// fills the area's width or height, with no more room to spare than its
// frame's borders there (a window manager may reckon without the borders and
// put the frame a border past the edge): those are given their place
// inside.
void placeBeforeMapping(QWidget* w, const QRect& area, ScreenPlace& place, bool placeGiven = false) {
  xcb_connection_t* c = xserver::connection();
  const xcb_window_t id = xcb_window_t(w->winId());
  xserver::PositionHint hint = xserver::positionHint(c, id);
  hint.given = hint.given || placeGiven;
  const bool maximised = w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
  const qreal f = scaleOf(w);
  const QMargins& frame = place.frame;
  const QSize outer = toDevice(w->size(), f).grownBy(frame);
  const bool filling = outer.width() + frame.left() + frame.right() >= area.width() ||
                       outer.height() + frame.top() + frame.bottom() >= area.height();
  if (!maximised && !filling && !hint.given) return;
  // Where the toolkit has asked for it: the window manager may not yet have
  // passed that request on to the server (a busy one takes its time). A
  // window moved while hidden has its new place only in the widget until the
  // toolkit passes it on to the window as it maps it.
  const QWindow* h = w->windowHandle();
  const QRect asked = h && h->isVisible() ? h->geometry() : w->geometry();
  const QPoint at(toDevice(asked.x(), f), toDevice(asked.y(), f));
  place.client = QRect(at + hint.clientOffset(frame), toDevice(w->size(), f));
  placeInside(w, area, place, !hint.given);
}

}  // namespace

bool windowFramed(const QWidget* window) {
  const QWindow* h = window->windowHandle();
  if (!h || !h->isExposed()) return false;
  xcb_connection_t* c = xserver::connection();
  return !c || !window->testAttribute(Qt::WA_WState_Created) || xserver::viewable(c, xcb_window_t(window->winId()));
}

void placeAsMapped(QWidget* w) {
  if (!screenFitted(w) || !xserver::connection() || !w->testAttribute(Qt::WA_WState_Created) || windowFramed(w) ||
      (w->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
    return;
  ScreenPlace place = windowPlace(w);
  // A dialog the fit did not move centres itself as it is shown, with the
  // toolkit's own guess of its frame (a tall one at the area's top edge, its
  // title bar above it); the toolkit tells the window manager that place. A
  // message box takes its size then, too.
  placeBeforeMapping(w, areaOf(w), place, placedOnly(w));
}

QMargins windowFrame(const QWidget* window) { return frameOf(window); }

QRect availableArea(const QWidget* window) { return areaOf(window); }

QRect frameRect(const QWidget* window) { return clientRect(window).marginsAdded(frameOf(window)); }

QSize clientRoom(const QWidget* window) { return roomFor(window, areaOf(window), frameOf(window)); }

QScrollArea* screenFitArea(const QWidget* window) {
  return window->findChild<QScrollArea*>(QString::fromLatin1(kAreaName), Qt::FindDirectChildrenOnly);
}

namespace {

// Places the window inside: once it is on the screen where the frame the
// user sees reaches past the area; before it is on the screen (on X11), with
// the frame it is expected to get. The watcher judges a window before the
// window system is asked to map it and then only once it is on the screen:
// between the two the window manager is at work (it takes the window into
// its frame, places the frame and maps it), and what the server has then is
// no place a user sees.
void placeFitted(QWidget* w, const QRect& area, ScreenPlace& place) {
  if (windowFramed(w)) {
    placeInside(w, area, place);
  } else if (xserver::connection() && w->testAttribute(Qt::WA_WState_Created)) {
    placeBeforeMapping(w, area, place);
  }
}

// Whether the window is maximised or full screen and the window system has
// been asked to map it (on the screen or not yet): its size is then the
// window manager's. A window maximised before it is mapped is sized and
// placed for its way back from maximised, since the window manager keeps the
// geometry it is mapped with for that; after the map request a new size
// would take it out of the maximised state and back in, and the window
// manager would keep the maximised geometry for the way back instead.
bool sizedByWindowManager(const QWidget* w) {
  const QWindow* h = w->windowHandle();
  return (w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) &&
         (windowFramed(w) || (h && h->isVisible()));
}

void fit(QWidget* w, ScreenPlace& place) {
  if (w->windowState() & Qt::WindowMinimized) return;
  if (sizedByWindowManager(w)) return;
  if (!w->screen() && !QGuiApplication::primaryScreen()) return;
  const QRect area = areaOf(w);
  const QMargins frame = place.frame;
  const QSize room = roomFor(w, area, frame);
  if (placedOnly(w)) {
    placeFitted(w, area, place);
    return;
  }

  QScrollArea* scroll = screenFitArea(w);
  if (!scroll) {
    const QSize design = w->size();
    // Where the window system has a size that fits, the window fits, though
    // its logical size may round to a device pixel more.
    if (fits(design, room) || fits(deviceSize(w, place), deviceRoomFor(w, area, frame))) {
      placeFitted(w, area, place);
      return;
    }
    // A window that lays its controls out to its size, and still holds them
    // all at the size the screen allows, just gets that size.
    const bool resizable = w->minimumSize() != w->maximumSize();
    if (w->layout()) w->layout()->activate();
    const QSize least = w->layout() ? w->minimumSize().expandedTo(w->layout()->totalMinimumSize()) : w->minimumSize();
    if (resizable && fits(least, room)) {
      resizeInside(w, design.boundedTo(room), area, place);
      // The layout sets the least size it needs at that width (a text that
      // wraps needs more height when narrower).
      if (w->layout()) w->layout()->activate();
      if (!fits(w->size(), room) && qobject_cast<QMainWindow*>(w)) {
        // The main window's own resize handling keeps a larger least size:
        // it keeps it, with its title bar on the screen.
        placeFitted(w, area, place);
        return;
      }
      if (fits(w->size(), room) && (w->layout() || controlsInside(w))) {
        placeFitted(w, area, place);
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
  if (!fits(w->size(), room) || w->size() == need) resizeInside(w, fitted, area, place);
  placeFitted(w, area, place);
}

}  // namespace

bool screenFitted(const QWidget* window) { return window && isFittedKind(window); }

bool screenfit_parts::sameFrameKind(const QWidget* a, const QWidget* b) { return kindOf(a) == kindOf(b); }

int devicePixels(int logical, qreal scale) { return int(std::lround(logical * scale)); }

int logicalPixels(int device, qreal scale) { return int(std::lround(device / scale)); }

ScreenPlace windowPlace(const QWidget* window) { return {frameOf(window), clientRect(window)}; }

void resizeWithin(QWidget* window, const QSize& size) {
  if (!screenFitted(window) || !windowFramed(window) ||
      (window->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))) {
    window->resize(size);
    return;
  }
  ScreenPlace place = windowPlace(window);
  placeInside(window, areaOf(window), place, false, size);
}

ScreenPlace fitToScreen(QWidget* w) {
  ScreenPlace place = windowPlace(w);
  if (!screenFitted(w)) return place;
  const QSize before = w->size();
  const Qt::WindowStates state = w->windowState();
  const FrameKind kind = kindOf(w);
  fit(w, place);
  // A window the fit has made resizable (its controls in a scroll area) may
  // get another frame than a fixed-size one: not yet framed, it is fitted
  // once more with the frame expected for what it has become.
  // (What the window manager answered before was for the kind it was.)
  if (!windowFramed(w) && !(kindOf(w) == kind)) {
    place.frame = guessedFrame(w);
    fit(w, place);
  }
  // The toolkit takes a new geometry for a way out of the maximised state;
  // a window shown maximised is still to be mapped so, with this geometry
  // for its way back.
  if (w->windowState() != state) w->setWindowState(state);
  // The size hints go with the map request, or with a size the fit asks
  // for: a window on the screen that the fit leaves alone keeps its hints,
  // which a window manager may apply to its size.
  if (!(w->windowHandle() && w->windowHandle()->isVisible()) || w->size() != before) keepOnStep(w);
  // The size asked for, which the window system may not have applied yet;
  // or the one the toolkit has asked for before, where the window system has
  // another (more than the rounding of a fractional scale factor apart),
  // with the place the toolkit sent with it: the window manager's word of
  // the window's place meanwhile is no answer to that request, and the
  // server's place with the new size is a frame nobody asked for.
  const qreal f = scaleOf(w);
  const QSize asked = toDevice(w->size(), f);
  if (w->size() != before) {
    place.client.setSize(asked);
  } else if (!sizedByWindowManager(w) && !screenfit_parts::withinRounding(asked, place.client.size(), f)) {
    place.client = QRect(QPoint(toDevice(w->geometry().x(), f), toDevice(w->geometry().y(), f)), asked);
  }
  return place;
}

}  // namespace platform::qt
