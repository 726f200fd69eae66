#include "platform/qt/screenfit.h"

#include <QAbstractNativeEventFilter>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QByteArray>
#include <QElapsedTimer>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLayout>
#include <QMainWindow>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QPoint>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariant>
#include <QWidget>
#include <QWindow>
#include <QWindowStateChangeEvent>

#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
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

// ---- the X server, asked directly -------------------------------------------------------
// Qt keeps the frame it read last until the window's next configure event,
// and a frame read before the window was mapped may be none at all: the fit
// reads the window manager's frame extents, the client's place on the root
// window and the work area from the server itself.
namespace x11 {

xcb_connection_t* connection() {
  auto* app = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return app ? app->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
  static std::map<std::string, xcb_atom_t> known;
  const auto it = known.find(name);
  if (it != known.end()) return it->second;
  xcb_intern_atom_reply_t* r =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
  std::free(r);
  if (a != XCB_ATOM_NONE) known[name] = a;
  return a;
}

xcb_window_t root(xcb_connection_t* c) { return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root; }

// The 32-bit values of a CARDINAL or ATOM property, empty when it is not set.
std::vector<uint32_t> property(xcb_connection_t* c, xcb_window_t w, xcb_atom_t name, xcb_atom_t type) {
  std::vector<uint32_t> out;
  xcb_get_property_reply_t* r = xcb_get_property_reply(c, xcb_get_property(c, 0, w, name, type, 0, 1024), nullptr);
  if (r && r->format == 32 && r->type == type) {
    const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r));
    out.assign(v, v + xcb_get_property_value_length(r) / 4);
  }
  std::free(r);
  return out;
}

bool supported(xcb_connection_t* c, const char* what) {
  const xcb_atom_t a = atom(c, what);
  const std::vector<uint32_t> list = property(c, root(c), atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM);
  return a != XCB_ATOM_NONE && std::find(list.begin(), list.end(), a) != list.end();
}

// _NET_FRAME_EXTENTS: left, right, top, bottom.
std::optional<QMargins> frameExtents(xcb_connection_t* c, xcb_window_t w) {
  const std::vector<uint32_t> v = property(c, w, atom(c, "_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL);
  if (v.size() < 4) return std::nullopt;
  return QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));
}

// The window's place on the root window and its size.
std::optional<QRect> rootGeometry(xcb_connection_t* c, xcb_window_t w) {
  const xcb_get_geometry_cookie_t size = xcb_get_geometry(c, w);
  const xcb_translate_coordinates_cookie_t place = xcb_translate_coordinates(c, w, root(c), 0, 0);
  xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, size, nullptr);
  xcb_translate_coordinates_reply_t* t = xcb_translate_coordinates_reply(c, place, nullptr);
  std::optional<QRect> r;
  if (g && t) r = QRect(t->dst_x, t->dst_y, g->width, g->height);
  std::free(g);
  std::free(t);
  return r;
}

std::optional<QRect> workArea(xcb_connection_t* c) {
  const std::vector<uint32_t> desk = property(c, root(c), atom(c, "_NET_CURRENT_DESKTOP"), XCB_ATOM_CARDINAL);
  const std::vector<uint32_t> v = property(c, root(c), atom(c, "_NET_WORKAREA"), XCB_ATOM_CARDINAL);
  const size_t i = 4 * (desk.empty() ? 0 : desk[0]);
  if (v.size() < i + 4) return std::nullopt;
  return QRect(int(v[i]), int(v[i + 1]), int(v[i + 2]), int(v[i + 3]));
}

// Asks the window manager which frame it will give the window, before the
// window is mapped, and waits a little for the answer, which it gives as the
// window's frame extents.
void requestFrameExtents(xcb_connection_t* c, xcb_window_t w) {
  if (!supported(c, "_NET_REQUEST_FRAME_EXTENTS")) return;
  // A value left from an earlier showing must not pass for the answer.
  xcb_delete_property(c, w, atom(c, "_NET_FRAME_EXTENTS"));
  xcb_client_message_event_t m{};
  m.response_type = XCB_CLIENT_MESSAGE;
  m.format = 32;
  m.window = w;
  m.type = atom(c, "_NET_REQUEST_FRAME_EXTENTS");
  xcb_send_event(c, 0, root(c), XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&m));
  xcb_flush(c);
  QElapsedTimer waited;
  waited.start();
  do {
    if (frameExtents(c, w)) return;
    QThread::msleep(2);
  } while (waited.elapsed() < 200);
}

// The size increments and the base size the window tells the window
// manager (WM_NORMAL_HINTS), when it gives increments.
struct Steps {
  QSize increment, base;
};
std::optional<Steps> sizeSteps(xcb_connection_t* c, xcb_window_t w) {
  const std::vector<uint32_t> v = property(c, w, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS);
  constexpr uint32_t kIncrement = 1u << 6, kBase = 1u << 8;
  if (v.size() < 17 || !(v[0] & kIncrement)) return std::nullopt;
  Steps s{QSize(int(v[9]), int(v[10])), QSize()};
  if (v[0] & kBase) s.base = QSize(int32_t(v[15]), int32_t(v[16]));
  return s;
}

}  // namespace x11

// ---- device pixels -------------------------------------------------------------------------

qreal scaleOf(const QWidget* w) {
  if (const QWindow* h = w->windowHandle()) return h->devicePixelRatio();
  return w->devicePixelRatioF();
}

int toDevice(int v, qreal f) { return int(std::lround(v * f)); }

// The largest logical length whose device length is at most `device`.
int logicalWithin(int device, qreal f) {
  int n = int(std::floor(device / f));
  while (toDevice(n + 1, f) <= device) ++n;
  while (n > 0 && toDevice(n, f) > device) --n;
  return n;
}

QSize toDevice(const QSize& s, qreal f) { return {toDevice(s.width(), f), toDevice(s.height(), f)}; }

QMargins guessedFrame(const QWidget* window);

QMargins frameOf(const QWidget* w) {
  if (w->windowFlags() & Qt::FramelessWindowHint) return {};
  const QWindow* h = w->windowHandle();
  if (xcb_connection_t* c = x11::connection(); c && h && w->testAttribute(Qt::WA_WState_Created)) {
    if (auto f = x11::frameExtents(c, xcb_window_t(w->winId()))) return *f;
  }
  // Elsewhere, or from a window manager that does not report its frame
  // extents, the frame the toolkit finds (on X11 only once the window is on
  // the screen: before, it has not looked).
  if (h && (h->isExposed() || (!x11::connection() && !h->frameMargins().isNull()))) {
    const QMargins m = h->frameMargins();
    const qreal f = scaleOf(w);
    return {toDevice(m.left(), f), toDevice(m.top(), f), toDevice(m.right(), f), toDevice(m.bottom(), f)};
  }
  return guessedFrame(w);
}

QMargins guessedFrame(const QWidget* window) {
  QMargins m;
  for (QWidget* other : QApplication::topLevelWidgets()) {
    if (other == window || !other->isVisible() || !other->windowHandle() ||
        (other->windowFlags() & Qt::FramelessWindowHint) || !other->windowHandle()->isExposed())
      continue;
    const QMargins f = frameOf(other);
    m = QMargins(std::max(m.left(), f.left()), std::max(m.top(), f.top()), std::max(m.right(), f.right()),
                 std::max(m.bottom(), f.bottom()));
  }
  return m;
}

// Where the window system has the client area. `asRequested`: with the size
// last asked for, which the server may not have applied yet.
QRect clientRect(const QWidget* w, bool asRequested = false) {
  const qreal f = scaleOf(w);
  const QSize size = toDevice(w->size(), f);
  if (xcb_connection_t* c = x11::connection(); c && w->testAttribute(Qt::WA_WState_Created)) {
    if (auto r = x11::rootGeometry(c, xcb_window_t(w->winId()))) return asRequested ? QRect(r->topLeft(), size) : *r;
  }
  const QRect g = w->windowHandle() ? w->windowHandle()->geometry() : w->geometry();
  return {QPoint(toDevice(g.x(), f), toDevice(g.y(), f)), size};
}

QRect areaOf(const QWidget* w) {
  QScreen* screen = w->screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return {};
  const qreal f = scaleOf(w);
  const QRect g = screen->geometry(), a = screen->availableGeometry();
  if (xcb_connection_t* c = x11::connection()) {
    const QRect whole(QPoint(toDevice(g.x(), f), toDevice(g.y(), f)), toDevice(g.size(), f));
    if (auto work = x11::workArea(c)) return whole & *work;
  }
  return {QPoint(toDevice(a.x(), f), toDevice(a.y(), f)), toDevice(a.size(), f)};
}

QSize roomFor(const QWidget* w, const QRect& area, const QMargins& frame) {
  const qreal f = scaleOf(w);
  return {logicalWithin(area.width() - frame.left() - frame.right(), f),
          logicalWithin(area.height() - frame.top() - frame.bottom(), f)};
}

// Under a fractional scale factor the toolkit tells the window manager that a
// resizable window grows in steps of whole device pixels per logical pixel
// (two at 1.5), counted from a base size; a window manager that keeps to the
// steps takes a pixel from a size between them. The base size is chosen so
// that the window's present size lies on a step.
void keepOnStep(QWidget* w) {
  xcb_connection_t* c = x11::connection();
  if (!c || !w->testAttribute(Qt::WA_WState_Created) || w->minimumSize() == w->maximumSize()) return;
  const qreal f = scaleOf(w);
  const QSize want = toDevice(w->size(), f);
  const auto steps = x11::sizeSteps(c, xcb_window_t(w->winId()));
  if (!steps) return;
  const int incW = std::max(steps->increment.width(), 1), incH = std::max(steps->increment.height(), 1);
  if ((want.width() - steps->base.width()) % incW == 0 && (want.height() - steps->base.height()) % incH == 0) return;
  // A small logical base per side whose device size puts the size on a step.
  auto pick = [f](int device, int inc) {
    for (int b = 0; b < 4 * inc + 4; ++b)
      if ((device - toDevice(b, f)) % inc == 0) return b;
    return 0;
  };
  w->setBaseSize(pick(want.width(), incW), pick(want.height(), incH));
}

// Moves a framed window whose frame reaches past the area inside it: its
// client area goes where the frame then lies inside, at a logical position
// whose device position keeps it there.
void placeInside(QWidget* w, const QRect& area, const QMargins& frame) {
  const QRect client = clientRect(w, true);
  const QRect outer = client.marginsAdded(frame);
  if (area.contains(outer)) return;
  const qreal f = scaleOf(w);
  const int x = std::max(area.left(), std::min(outer.left(), area.right() + 1 - outer.width())) + frame.left();
  const int y = std::max(area.top(), std::min(outer.top(), area.bottom() + 1 - outer.height())) + frame.top();
  // The logical position nearest to the device one that does not lie before
  // it; a step back when that pushes the frame out at the far side.
  auto logical = [f](int device, int last) {
    int n = int(std::ceil(device / f));
    while (n > 0 && toDevice(n - 1, f) >= device) --n;
    while (toDevice(n, f) < device) ++n;
    if (toDevice(n, f) > last && n > 0) --n;
    return n;
  };
  const QPoint target(logical(x, area.right() + 1 - frame.right() - client.width()),
                      logical(y, area.bottom() + 1 - frame.bottom() - client.height()));
  // setGeometry places a window's client area; the toolkit's own idea of the
  // frame, which may be stale, does not enter.
  w->setGeometry(QRect(target, w->size()));
}

// Watches every showing of a window: when it is shown, before the window
// system maps it, the fit sizes it with the frame the window manager
// announces for it (or the frame expected); then, while it settles, the fit
// judges it again on every change of its frame, place or size, and when it
// comes back from being maximised. A window has settled once nothing has
// changed for a while (or, at the latest, a few seconds after it was shown):
// from then on it stays where the user puts it.
class ScreenFitWatcher : public QObject, public QAbstractNativeEventFilter {
 public:
  using QObject::QObject;

  bool settling(const QWidget* w) const { return watched(w) != nullptr; }

  bool pending(const QWidget* w) const {
    const Settling* s = watched(w);
    return s && (s->queued || !s->exposed || frameRect(w) != s->judged);
  }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (busy_) return QObject::eventFilter(o, e);
    switch (e->type()) {
      case QEvent::Show:
        if (o->isWidgetType()) {
          auto* w = static_cast<QWidget*>(o);
          if (isFittedKind(w)) shown(w);
        }
        break;
      case QEvent::Expose:
        if (auto* h = qobject_cast<QWindow*>(o); h && h->isExposed()) changed(h);
        break;
      case QEvent::Move:
      case QEvent::Resize:
        // The window manager's moves and resizes are judged; once the program
        // itself moves or sizes a window it has shown, that is its choice.
        if (o->isWidgetType() && static_cast<QWidget*>(o)->isWindow())
          if (QWindow* h = static_cast<QWidget*>(o)->windowHandle()) {
            if (e->spontaneous()) {
              changed(h);
            } else if (const auto it = settling_.find(h); it != settling_.end() && it->second.exposed) {
              settling_.erase(it);
            }
          }
        break;
      case QEvent::WindowStateChange:
        if (o->isWidgetType()) {
          auto* w = static_cast<QWidget*>(o);
          const auto* change = static_cast<QWindowStateChangeEvent*>(e);
          const Qt::WindowStates big = Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized;
          // Back from maximised: the geometry the window returns to is judged
          // like that of a window just shown.
          if (isFittedKind(w) && w->isVisible() && (change->oldState() & big) && !(w->windowState() & big))
            if (QWindow* h = w->windowHandle()) {
              Settling& s = settling_[h] = Settling{w};
              s.exposed = h->isExposed();
              judge(s);
            }
        }
        break;
      case QEvent::Hide:
        if (o->isWidgetType()) {
          if (QWindow* h = static_cast<QWidget*>(o)->windowHandle()) settling_.erase(h);
        }
        break;
      default:
        break;
    }
    return QObject::eventFilter(o, e);
  }

  // The window manager giving or changing a settling window's frame: no event
  // of the toolkit's tells of it.
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (settling_.empty() || type != "xcb_generic_event_t") return false;
    const auto* ev = static_cast<const xcb_generic_event_t*>(message);
    if ((ev->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
    const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(ev);
    xcb_connection_t* c = x11::connection();
    if (!c || p->atom != x11::atom(c, "_NET_FRAME_EXTENTS")) return false;
    for (auto& [h, s] : settling_)
      if (s.w && s.w->windowHandle() == h && s.w->testAttribute(Qt::WA_WState_Created) &&
          xcb_window_t(s.w->winId()) == p->window)
        later(h);
    return false;
  }

 private:
  struct Settling {
    QPointer<QWidget> w;
    QElapsedTimer since, quiet;
    bool exposed = false, queued = false;
    QRect judged;  // the frame rectangle the last judgement left
    explicit Settling(QWidget* widget = nullptr) : w(widget) {
      since.start();
      quiet.start();
    }
  };

  static bool over(const Settling& s) {
    return !s.w || (s.exposed && s.quiet.elapsed() > kQuietMs) || s.since.elapsed() > kLongestMs;
  }

  // The window's entry while it settles; nullptr once it has settled.
  const Settling* watched(const QWidget* w) const {
    for (const auto& [h, s] : settling_)
      if (s.w == w) return over(s) ? nullptr : &s;
    return nullptr;
  }

  void shown(QWidget* w) {
    std::erase_if(settling_, [](const auto& entry) { return over(entry.second); });
    QWindow* h = w->windowHandle();
    if (h) settling_[h] = Settling{w};
    // Asked before the mapping, the window manager's frame is known for the
    // first size and place; a fit that makes the window resizable may change
    // which frame it gets, so it is asked once more. The window manager
    // applies the window's size steps when it answers: they are put right
    // first.
    xcb_connection_t* c = x11::connection();
    const bool unmapped = c && h && w->testAttribute(Qt::WA_WState_Created) && !h->isExposed();
    for (int pass = 0; pass < 2; ++pass) {
      const bool resizable = w->minimumSize() != w->maximumSize();
      if (unmapped) {
        keepOnStep(w);
        x11::requestFrameExtents(c, xcb_window_t(w->winId()));
      }
      run(w);
      if (resizable == (w->minimumSize() != w->maximumSize())) break;
    }
    // A size the window manager changed while answering is asked for again.
    if (unmapped && clientRect(w).size() != toDevice(w->size(), scaleOf(w))) h->resize(w->size());
  }

  // A change to a settling window: judged at once while nothing is queued.
  void changed(QWindow* h) {
    const auto it = settling_.find(h);
    if (it == settling_.end()) return;
    Settling& s = it->second;
    if (over(s)) {
      settling_.erase(it);
      return;
    }
    if (!s.exposed && h->isExposed()) {
      // On the screen: judged at once, with the frame it has now.
      s.exposed = true;
      judge(s);
      return;
    }
    if (s.exposed) later(h);
  }

  void judge(Settling& s) {
    run(s.w);
    s.judged = frameRect(s.w);
    s.quiet.restart();
  }

  // Judges the window once the events at hand have been handled, so that a
  // burst of changes (a frame and the move that follows it) is judged once.
  void later(QWindow* h) {
    const auto entry = settling_.find(h);
    if (entry == settling_.end() || entry->second.queued || !entry->second.w) return;
    entry->second.queued = true;
    QTimer::singleShot(0, this, [this, h] {
      const auto it = settling_.find(h);
      if (it == settling_.end()) return;
      Settling& s = it->second;
      s.queued = false;
      if (!s.w || s.w->windowHandle() != h || !h->isExposed()) return;
      if (frameRect(s.w) == s.judged) return;  // the window's own answer to the last judgement
      judge(s);
    });
  }

  void run(QWidget* w) {
    busy_ = true;
    fitToScreen(w);
    busy_ = false;
  }

  static constexpr qint64 kQuietMs = 750, kLongestMs = 4000;
  bool busy_ = false;
  std::map<QWindow*, Settling> settling_;
};

ScreenFitWatcher* theWatcher = nullptr;

}  // namespace

bool windowFramed(const QWidget* window) {
  const QWindow* h = window->windowHandle();
  return h && h->isExposed();
}

bool windowSettling(const QWidget* window) { return theWatcher && theWatcher->settling(window); }

bool windowFitPending(const QWidget* window) { return theWatcher && theWatcher->pending(window); }

QMargins windowFrame(const QWidget* window) { return frameOf(window); }

QRect availableArea(const QWidget* window) { return areaOf(window); }

QRect frameRect(const QWidget* window) { return clientRect(window).marginsAdded(frameOf(window)); }

QSize clientRoom(const QWidget* window) { return roomFor(window, areaOf(window), frameOf(window)); }

QScrollArea* screenFitArea(const QWidget* window) {
  return window->findChild<QScrollArea*>(QString::fromLatin1(kAreaName), Qt::FindDirectChildrenOnly);
}

namespace {

void fit(QWidget* w) {
  if (w->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) return;
  if (!w->screen() && !QGuiApplication::primaryScreen()) return;
  const QRect area = areaOf(w);
  const QMargins frame = frameOf(w);
  const QSize room = roomFor(w, area, frame);
  // Before the window manager has framed the window, the meaning of its
  // position is not known (a position the program set before the window
  // existed is that of the frame, one set later that of the client area): it
  // is sized now and moved once it is framed.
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
    if (w->layout()) w->layout()->activate();
    const QSize least = w->layout() ? w->minimumSize().expandedTo(w->layout()->totalMinimumSize()) : w->minimumSize();
    if (resizable && fits(least, room)) {
      w->resize(design.boundedTo(room));
      // The layout sets the least size it needs at that width (a text that
      // wraps needs more height when narrower).
      if (w->layout()) w->layout()->activate();
      if (!fits(w->size(), room) && qobject_cast<QMainWindow*>(w)) {
        // The main window's own resize handling keeps a larger least size:
        // it keeps it, with its title bar on the screen.
        if (placeable) placeInside(w, area, frame);
        return;
      }
      if (fits(w->size(), room) && (w->layout() || controlsInside(w))) {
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

}  // namespace

void fitToScreen(QWidget* w) {
  if (!w || !isFittedKind(w)) return;
  fit(w);
  keepOnStep(w);
}

void installScreenFit() {
  if (theWatcher || !QCoreApplication::instance()) return;
  theWatcher = new ScreenFitWatcher(QCoreApplication::instance());
  QCoreApplication::instance()->installEventFilter(theWatcher);
  QCoreApplication::instance()->installNativeEventFilter(theWatcher);
}

}  // namespace platform::qt
