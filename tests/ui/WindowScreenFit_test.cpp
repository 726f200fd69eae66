// Every window of the registry, shown on the offscreen screen the test runs
// on, opens inside the screen's available area with every button reachable:
// inside the window's client area, or on the sheet of the scroll area that
// holds the controls of a window larger than the screen; and no control sticks
// out of the widgets that hold it, where no scrolling would bring it into view. A window whose
// design fits the screen keeps its design size. CTest runs these tests on a
// laptop's 1366 x 768 less its panel (1366 x 728), on 1024 x 768 and on
// 1920 x 1080 (ui_screen_*); the plain run of the window tests looks at the
// offscreen default screen. Offscreen windows have no frame drawn by a window
// manager, so the same tests also run on a real X server with a 40-pixel
// panel at the bottom under openbox and fluxbox, under fluxbox with only its
// own toolbar, and at fractional and double scale factors (ui_x11_*), where
// each window is judged once the window manager has framed it and it has
// come to rest, with the frame and the place the X server reports, in device
// pixels, and so is every request the program sends about it on the way.
#include <QAbstractButton>
#include <QAbstractNativeEventFilter>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QByteArray>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMessageBox>
#include <QMoveEvent>
#include <QObject>
#include <QPointer>
#include <QtGlobal>
#include <QtMath>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShowEvent>
#include <QSize>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <sys/types.h>
#include <xcb/xcb.h>
#include <xcb/xproto.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <initializer_list>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "core/ui/QFINIT.h"
#include "drawing/QFDIAPLT_palette.h"
#include "drawing/ui/QFDIAPLT.h"
#include "menus/QRLENUES_custom.h"
#include "platform/dialogs.h"
#include "platform/headless/gtest.h"
#include "platform/qt/QtPlatform.h"
#include "platform/qt/screenfit.h"
#include "projection/ui/QFDIAGLO.h"
#include "tests/qt_print.h"
#include "tests/ui/x11_request_log.h"
#include "ui/HF.h"
#include "ui/QFDIARMN.h"
#include "ui/QFSHODMP.h"
#include "ui/QPPICSHO.h"
#include "ui/WindowRegistry.h"

namespace window_screen_fit {

using platform::qt::clientRoom;
using platform::qt::screenFitArea;

QRect available() { return QGuiApplication::primaryScreen()->availableGeometry(); }

qreal scale(const QWidget* w) { return w->windowHandle() ? w->windowHandle()->devicePixelRatio() : 1.0; }

bool onX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

// The bound of every wait on the window manager: the runner's bound for a
// starved one (on a machine at a load of 70 a window manager took over 20 s
// to start). A wait that runs out names what the window manager did not do.
constexpr int kWindowManagerMs = 60000;

// What the window manager did with the window, as the server recorded it
// (the fixture's record, below): its frame lies inside the area, or, where
// the window manager has the window maximised, the frame fills the area and
// its client area lies inside; and the window manager's own state.
bool insideAsRecorded(QWidget* w, const QRect& area);
bool maximisedAsRecorded(QWidget* w);

// The test's own look at the X server, apart from the screen fit's, so that a
// fault in the fit's readers cannot blind the test too: the client's place on
// the root window, the frame extents the window manager reports and its work
// area, all in device pixels.
namespace seen {

xcb_connection_t* connection() {
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}

// A connection of the test's own, for what the test does as the user (or
// as the window manager) does: its requests are not the program's. None on
// other platforms.
xcb_connection_t* userConnection() {
  static xcb_connection_t* const c = []() -> xcb_connection_t* {
    if (!connection()) return nullptr;
    const QByteArray name = qgetenv("DISPLAY");
    xcb_connection_t* own = xcb_connect(name.isEmpty() ? nullptr : name.constData(), nullptr);
    if (!xcb_connection_has_error(own)) return own;
    xcb_disconnect(own);
    return nullptr;
  }();
  return c;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
  const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
  std::free(r);
  return a;
}

xcb_window_t root(xcb_connection_t* c) { return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root; }

std::vector<uint32_t> cardinalsOf(xcb_connection_t* c, xcb_window_t w, const char* name, xcb_atom_t type) {
  std::vector<uint32_t> out;
  xcb_get_property_reply_t* r = xcb_get_property_reply(c, xcb_get_property(c, 0, w, atom(c, name), type, 0, 64), nullptr);
  if (r && r->format == 32 && r->type == type) {
    const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r));
    out.assign(v, v + xcb_get_property_value_length(r) / 4);
  }
  std::free(r);
  return out;
}

std::vector<uint32_t> cardinals(xcb_connection_t* c, xcb_window_t w, const char* name) {
  return cardinalsOf(c, w, name, XCB_ATOM_CARDINAL);
}

// The frame the window manager reports for the window (left, top, right,
// bottom), none while it reports none.
QMargins frameExtents(QWidget* w) {
  xcb_connection_t* c = connection();
  if (!c) return {};
  const std::vector<uint32_t> v = cardinals(c, xcb_window_t(w->winId()), "_NET_FRAME_EXTENTS");
  return v.size() < 4 ? QMargins() : QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));
}

// The window's frame rectangle.
QRect frame(QWidget* w) {
  xcb_connection_t* c = connection();
  if (!c) return w->frameGeometry();  // offscreen: one logical pixel is one device pixel
  const xcb_window_t id = xcb_window_t(w->winId());
  const xcb_get_geometry_cookie_t size = xcb_get_geometry(c, id);
  const xcb_translate_coordinates_cookie_t place = xcb_translate_coordinates(c, id, root(c), 0, 0);
  xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, size, nullptr);
  xcb_translate_coordinates_reply_t* t = xcb_translate_coordinates_reply(c, place, nullptr);
  QRect client;
  if (g && t) client = QRect(t->dst_x, t->dst_y, g->width, g->height);
  std::free(g);
  std::free(t);
  return client.marginsAdded(frameExtents(w));
}

// The area windows may take: the window manager's work area on the screen,
// read on the given connection.
QRect workArea(xcb_connection_t* c) {
  const std::vector<uint32_t> desk = cardinals(c, root(c), "_NET_CURRENT_DESKTOP");
  const std::vector<uint32_t> v = cardinals(c, root(c), "_NET_WORKAREA");
  const xcb_screen_t* s = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const QRect screen(0, 0, s->width_in_pixels, s->height_in_pixels);
  const size_t i = 4 * (desk.empty() ? 0 : desk[0]);
  return v.size() < i + 4 ? screen : screen & QRect(int(v[i]), int(v[i + 1]), int(v[i + 2]), int(v[i + 3]));
}

QRect area(QWidget* w) {
  xcb_connection_t* c = connection();
  return c ? workArea(c) : w->screen()->availableGeometry();
}

// Whether the window manager has the window maximised both ways
// (_NET_WM_STATE), as it tells pagers and panels: as it wrote the state
// itself, never the state the toolkit asks for before the window manager
// has taken the window in.
bool maximisedByWindowManager(QWidget* w) {
  if (!connection()) return w->isMaximized();
  return maximisedAsRecorded(w);
}

// Whether the window lies inside the area: its frame; or, where the window
// manager has it maximised, its client area, with the frame filling the area
// (a window manager may put a maximised window's borders past the edges).
bool inside(QWidget* w) {
  if (!connection()) return area(w).contains(frame(w));
  return insideAsRecorded(w, area(w));
}

// Whether the window is on the screen as the X server has it (mapped, and
// so are the window manager's frame windows above it).
bool viewable(QWidget* w) {
  xcb_connection_t* c = connection();
  if (!c) return w->isVisible();
  xcb_get_window_attributes_reply_t* a =
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, xcb_window_t(w->winId())), nullptr);
  const bool on = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
  std::free(a);
  return on;
}

// The base size the window gives the window manager (WM_NORMAL_HINTS), in
// device pixels; none where it gives none.
std::optional<QSize> baseSize(QWidget* w) {
  xcb_connection_t* c = connection();
  if (!c) return std::nullopt;
  xcb_get_property_reply_t* r = xcb_get_property_reply(
      c, xcb_get_property(c, 0, xcb_window_t(w->winId()), XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 0, 18),
      nullptr);
  std::optional<QSize> out;
  if (r && r->format == 32 && xcb_get_property_value_length(r) >= 17 * 4) {
    const auto* v = static_cast<const int32_t*>(xcb_get_property_value(r));
    if (v[0] & (1 << 8)) out = QSize(v[15], v[16]);
  }
  std::free(r);
  return out;
}

// The name the window manager gives itself, empty without one.
std::string windowManager() {
  xcb_connection_t* c = connection();
  if (!c) return {};
  auto read = [c](xcb_window_t w, const char* name, xcb_atom_t type) {
    std::string out;
    xcb_get_property_reply_t* r = xcb_get_property_reply(c, xcb_get_property(c, 0, w, atom(c, name), type, 0, 64), nullptr);
    if (r && r->type == type)
      out.assign(static_cast<const char*>(xcb_get_property_value(r)),
                 size_t(xcb_get_property_value_length(r)) * (r->format / 8));
    std::free(r);
    return out;
  };
  const std::string check = read(root(c), "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW);
  if (check.size() < 4) return {};
  xcb_window_t w;
  std::memcpy(&w, check.data(), sizeof w);
  return read(w, "_NET_WM_NAME", atom(c, "UTF8_STRING"));
}

// The largest client size in the window's logical pixels whose frame fits
// the area.
QSize room(QWidget* w) {
  const QMargins m = frameExtents(w);
  const QRect a = area(w);
  const qreal f = scale(w);
  auto within = [f](int device) {
    int n = int(device / f);
    while (qRound((n + 1) * f) <= device) ++n;
    while (n > 0 && qRound(n * f) > device) --n;
    return n;
  };
  return {within(a.width() - m.left() - m.right()), within(a.height() - m.top() - m.bottom())};
}

}  // namespace seen

std::string text(const QRect& r) {
  std::ostringstream os;
  PrintTo(r, &os);
  return os.str();
}

// Watches every frame the X server has for each window shown while the watch
// lives (and each window given to it), and every request the program sends
// about those windows, as the server takes them in: the request log of
// x11_request_log.h, on connections of the watch's own, hands it the events
// the server delivers to the watch's connection (the structure of the root
// window, where the window manager's frame windows and unframed windows are
// created, mapped, moved, sized and reparented; the structure of each
// watched window, and the window manager's frame extents and state on it)
// and the program's and the user's requests, in the order the server took
// them, each with the server's time: a watch that reads late still knows
// what was on the screen when each request came, and for how long. The
// window manager's state and frame extents are those its own client wrote
// (its ChangeProperty of _NET_WM_STATE and _NET_FRAME_EXTENTS, the values in
// the request, as the server took them in), and the window that holds a
// window its own CreateWindow and ReparentWindow: never what the toolkit
// wrote itself before the window manager took the window in, nor a value
// read later. The watch asks the server only for what a window it begins to
// watch already has, and never holds the server.
//
// Each request of the program is judged against the window's frame at that
// moment (the known one; before the window is on the screen, the one its
// request and the frame known then give): no request asks for a frame
// outside the work area, and none moves or sizes a window whose frame lies
// inside, or which the user has put where it is, until the program shows it
// anew; a new size goes out with its place in one request; and a base size
// in the size hints is never below zero. The frames themselves: a window
// ends inside; a frame outside counts where it lasted a refresh of the
// display (17 ms) or longer and the program asked for it (its client area
// is where a request of the program put it); a window that first appeared
// inside shows no other frame the program asked for. How long the window
// manager's own frames last (its steps, its way out of the maximised state,
// a frame outside before the program acts) is the window manager's, not the
// program's; the way back is given as a figure. On other platforms it
// watches nothing.
class FrameWatch : public QObject {
 public:
  struct Frame {
    double ms;  // server time since the watch started
    QRect rect;
    // Seen while the window manager had the window maximised or full screen
    // (_NET_WM_STATE): its own steps into and out of that state, which it
    // announces only once it has taken them.
    bool enlarged = false;
    QRect client;  // the client area in it, where the frame is known; else none
    bool maximised = false;  // both ways, as the window manager wrote it
    bool extentsGiven = false;  // the window manager has written its frame extents
  };

  // `judging`: whether the watch judges the program's requests (a watch
  // kept only for what the window manager did judges none).
  explicit FrameWatch(bool judging = true) : judging_(judging) {
    const QByteArray name = qgetenv("DISPLAY");
    xcb_connection_t* program = seen::connection();
    if (!program) return;
    xcb_connection_t* user = seen::userConnection();
    c_ = xcb_connect(name.isEmpty() ? nullptr : name.constData(), nullptr);
    if (xcb_connection_has_error(c_)) {
      xcb_disconnect(c_);
      c_ = nullptr;
      return;
    }
    watched_ = true;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    // The window manager's client: the one that made the window it names
    // as its own (EWMH), from whose requests its state and frames are taken.
    const std::vector<uint32_t> check = seen::cardinalsOf(c_, root_, "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW);
    const uint32_t windowManager = check.empty() ? 0 : check[0];
    extents_ = seen::atom(c_, "_NET_FRAME_EXTENTS");
    state_ = seen::atom(c_, "_NET_WM_STATE");
    maximiseAtoms_ = {seen::atom(c_, "_NET_WM_STATE_MAXIMIZED_VERT"), seen::atom(c_, "_NET_WM_STATE_MAXIMIZED_HORZ")};
    for (const char* atomName : {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ",
                                 "_NET_WM_STATE_FULLSCREEN"})
      big_.push_back(seen::atom(c_, atomName));
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
    roundTrip();
    area_ = seen::workArea(c_);
    log_ = std::make_unique<ui_test::X11RequestLog>(
        name.isEmpty() ? nullptr : name.constData(), xcb_get_setup(program)->resource_id_base,
        user ? xcb_get_setup(user)->resource_id_base : 0, xcb_get_setup(c_)->resource_id_base,
        [this](const ui_test::RecordedElement& e) { heard(e); }, windowManager);
    if (!log_->recording()) faults_ << "\n  no request log: the X server records nothing for the watch";
    if (!windowManager) faults_ << "\n  no window manager names itself (_NET_SUPPORTING_WM_CHECK)";
    qApp->installEventFilter(this);
  }

  ~FrameWatch() override { stop(); }

  void watch(QWidget* w) {
    if (!c_) return;
    const xcb_window_t id = xcb_window_t(w->winId());
    std::string name = w->objectName().toStdString();
    if (name.empty()) name = w->metaObject()->className();
    std::lock_guard<std::mutex> lock(mutex_);
    for (const Window& known : windows_)
      if (known.id == id) return;
    // Its events from now on; then what it has now, which those events
    // change.
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c_, id, XCB_CW_EVENT_MASK, &mask);
    Window added;
    added.id = id;
    added.name = name;
    added.top = topOf(id);
    // Only the window manager writes the frame extents; the state is the
    // window manager's once it has the window on the screen (before, it may
    // be what the toolkit asks for).
    added.extents = extentsOf(id, &added.extentsGiven);
    if (auto* a = xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, id), nullptr)) {
      added.mapped = a->map_state != XCB_MAP_STATE_UNMAPPED;
      if (a->map_state == XCB_MAP_STATE_VIEWABLE) added.state = stateOf(id);
      std::free(a);
    }
    added.enlarged = enlarged(added.state);
    if (auto* g = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, id), nullptr)) {
      added.requested = QRect(g->x, g->y, g->width, g->height);  // the root's child: its place there
      std::free(g);
    }
    windows_.push_back(added);
    record(windows_.back(), lastMs_);
  }

  // The window's last frame on the screen up to now, none while it never
  // was (or the watch does not know the window).
  std::optional<Frame> last(QWidget* w) {
    endMs();
    std::lock_guard<std::mutex> lock(mutex_);
    const Window* known = find(xcb_window_t(w->winId()));
    if (!known || !known->onScreen || known->frames.empty()) return std::nullopt;
    return known->frames.back();
  }

  // Whether the window manager has the window maximised both ways, as it
  // wrote it (false before it wrote a state).
  bool maximised(QWidget* w) {
    endMs();
    std::lock_guard<std::mutex> lock(mutex_);
    const Window* known = find(xcb_window_t(w->winId()));
    return known && maximisedIn(known->state);
  }

  // Waits, the program handling each event as it comes, until what the
  // window manager did with the window (its last frame, none while it is
  // not on the screen, and its state) holds `done`, within the bound (by
  // default the runner's for a starved window manager); past it, fails
  // naming what the window manager did not do (`what`, e.g. "frame",
  // "maximise").
  bool waitFor(QWidget* w, const std::string& what, const std::function<bool(const std::optional<Frame>&, bool)>& done,
               int boundMs = kWindowManagerMs);

  // The frames the window had on the screen for a refresh or longer, each
  // change once, the last one always.
  std::vector<Frame> frames(QWidget* w) {
    const double end = endMs();
    std::lock_guard<std::mutex> lock(mutex_);
    for (const Window& known : windows_)
      if (known.id == xcb_window_t(w->winId())) return seenLongEnough(known, end);
    return {};
  }

  // The server's time since the watch started, once the watch has seen
  // everything the server did up to now: the time its frames carry.
  double elapsedMs() { return endMs(); }

  // Every frame outside the work area the program is answerable for, one
  // line each: each request that asked for one; each frame outside that
  // lasted a refresh or longer where a request of the program put the
  // window; and the last frame of each window, which ends inside. The window
  // manager's frames on its way into or out of the maximised state are its
  // own, however long they last (wayBack() gives them as figures).
  std::string outside() {
    const double end = endMs();
    std::lock_guard<std::mutex> lock(mutex_);
    std::ostringstream out;
    out << faults_.str() << outsideRequests_.str();
    for (const Window& w : windows_) {
      const double until = w.onScreen ? end : w.last;
      bool wayBack = false;  // on the way out of the maximised state, not yet inside
      for (size_t i = 0; i < w.frames.size(); ++i) {
        const Frame& f = w.frames[i];
        const bool last = i + 1 == w.frames.size();
        const double next = last ? until : w.frames[i + 1].ms;
        if (f.enlarged) {
          wayBack = false;
          continue;
        }
        if (i > 0 && w.frames[i - 1].enlarged) wayBack = true;
        if (area_.contains(f.rect)) {
          wayBack = false;
          continue;
        }
        if (!last && (wayBack || next - f.ms < kRefreshMs || !asked(w, f))) continue;
        out << "\n  " << w.name << " at " << f.ms << " ms: " << text(f.rect) << " in " << text(area_)
            << (last ? ", where it stays" : ", as the program asked");
      }
    }
    return out.str();
  }

  // How long each window's way out of the maximised state showed frames
  // outside the work area, from the first frame after the maximised ones to
  // the first inside (server time, milliseconds): the window manager's
  // figure, not a judgement.
  std::vector<double> wayBack() {
    const double end = endMs();
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<double> out;
    for (const Window& w : windows_) {
      std::optional<double> since;
      for (size_t i = 1; i < w.frames.size(); ++i) {
        const Frame& f = w.frames[i];
        if (!f.enlarged && w.frames[i - 1].enlarged) since = f.ms;
        if (since && !f.enlarged && area_.contains(f.rect)) {
          out.push_back(f.ms - *since);
          since.reset();
        }
      }
      if (since) out.push_back((w.onScreen ? end : w.last) - *since);
    }
    return out;
  }

  // Every move the program made of a window that stood where it was, one
  // line each: each request that moved or sized a window whose frame lay
  // inside or which the user had put where it was; and each window whose
  // first frame lay inside and which then showed another (each for a
  // refresh or longer) that the program asked for, or the maximised state.
  std::string movedOnItsOwn() {
    const double end = endMs();
    std::lock_guard<std::mutex> lock(mutex_);
    std::ostringstream out;
    out << movedRequests_.str();
    for (const Window& w : windows_) {
      const std::vector<Frame> frames = seenLongEnough(w, end);
      if (frames.empty() || frames.front().enlarged || !area_.contains(frames.front().rect)) continue;
      for (const Frame& f : frames)
        if (f.enlarged || (f.rect != frames.front().rect && f.client != frames.front().client && asked(w, f)))
          out << "\n  " << w.name << " first at " << text(frames.front().rect) << ", at " << f.ms
              << " ms: " << text(f.rect) << (f.enlarged ? " maximised" : "");
    }
    return out.str();
  }

  // Each frame the window manager put round the client area of a window of
  // that name, one line each; or that no such window came on the screen
  // (also once the watch has stopped: what it saw stays).
  std::string framesRound(const std::string& name) {
    if (!watched_) return {};  // no server to watch
    endMs();
    std::lock_guard<std::mutex> lock(mutex_);
    std::ostringstream out;
    bool seen = false;
    for (const Window& w : windows_)
      if (w.name == name)
        for (const Frame& f : w.frames) {
          seen = true;
          if (f.client.isValid() && f.client != f.rect)
            out << "\n  at " << f.ms << " ms: " << text(f.rect) << " round " << text(f.client);
        }
    return seen ? out.str() : "\n  never on the screen";
  }

  // Every request of the program judged wrong, one line each (those of
  // outside() and movedOnItsOwn(), without the frames).
  std::string requests() {
    endMs();
    std::lock_guard<std::mutex> lock(mutex_);
    return faults_.str() + outsideRequests_.str() + movedRequests_.str();
  }

  // A place and size the program asked for: when (the server's time) and
  // the frame it asked for (the client area with the frame it had then).
  struct AskedFrame {
    double ms;
    QRect frame;
  };

  // Each place and size the program asked for the window, from `fromMs` on.
  std::vector<AskedFrame> askedFrom(QWidget* w, double fromMs) {
    endMs();
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<AskedFrame> out;
    for (const Window& known : windows_)
      if (known.id == xcb_window_t(w->winId()))
        for (const Asked& a : known.asked)
          if (a.ms >= fromMs) out.push_back(AskedFrame{a.ms, a.client.marginsAdded(a.frame)});
    return out;
  }

  // Ends the watch once it has seen everything the server did up to now:
  // what the program has sent is in, and the log reads up to its end.
  void stop() {
    if (!c_) return;
    if (xcb_connection_t* program = seen::connection()) {
      xcb_flush(program);
      std::free(xcb_get_input_focus_reply(program, xcb_get_input_focus(program), nullptr));
    }
    if (log_) {
      stoppedMs_ = log_->mark();
      log_->stop();
      const std::string fault = log_->fault();
      if (!fault.empty()) {
        ADD_FAILURE() << "the frame watch's record is incomplete: " << fault;
        std::lock_guard<std::mutex> lock(mutex_);
        faults_ << "\n  the record is incomplete: " << fault;
      }
    }
    qApp->removeEventFilter(this);
    xcb_disconnect(c_);
    c_ = nullptr;
  }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Show && o->isWidgetType() && platform::qt::screenFitted(static_cast<QWidget*>(o)))
      watch(static_cast<QWidget*>(o));  // before the window system maps it
    return QObject::eventFilter(o, e);
  }

 private:
  // A window on the root (a frame window, or a window not framed), as the
  // server's events tell it.
  struct Top {
    QRect outer;  // border included
    int border = 0;
    bool mapped = false;
  };

  // A request of the program for a place and size: the client area it asks
  // for, in root coordinates.
  struct Asked {
    double ms;
    QRect client;
    QMargins frame;  // the frame the window had then
  };

  struct Window {
    xcb_window_t id = XCB_NONE;
    std::string name;
    xcb_window_t top = XCB_NONE;  // the window on the root that holds it (itself, unframed)
    bool mapped = false;
    QMargins extents;
    bool extentsGiven = false;  // by the window manager
    std::vector<uint32_t> state;  // the window manager's _NET_WM_STATE
    bool enlarged = false;
    std::vector<Frame> frames;  // every change seen
    bool onScreen = false;
    double last = 0;  // when it was last on the screen
    std::vector<Asked> asked;  // every place and size the program asked for
    QRect requested;  // the last of them, or where it was when the watch began
    bool requestedKnown = false;
    bool placedByUser = false;  // since the program last showed it
  };

  // What the program's size hints and state property tell the window
  // manager of a window.
  struct Hints {
    bool placeGiven = false;
    uint32_t gravity = 1;  // north-west, where it gives none
    bool maximised = false;
    std::optional<QSize> base;  // none where it gives none (QSize would take a size below zero for none)
    bool mapped = false;  // by the program's last request
  };

  static constexpr double kRefreshMs = 17;

  // Where the window manager puts the client area for a request of the
  // place (x, y) under the gravity, with the frame given (ICCCM): the point
  // of the frame the gravity names goes where that point of the client area
  // would be without a frame; under static gravity the client area itself.
  static QPoint clientOffset(uint32_t gravity, const QMargins& m) {
    if (gravity == 10) return {};
    if (gravity < 1 || gravity > 9) gravity = 1;
    auto along = [](uint32_t k, int before, int after) {
      return k == 0 ? before : k == 1 ? before - (before + after) / 2 : -after;
    };
    return {along((gravity - 1) % 3, m.left(), m.right()), along((gravity - 1) / 3, m.top(), m.bottom())};
  }

  // Whether a request of the program before the frame asked for its client
  // area.
  static bool asked(const Window& w, const Frame& f) {
    if (!f.client.isValid()) return false;
    return std::any_of(w.asked.begin(), w.asked.end(),
                       [&f](const Asked& a) { return a.ms <= f.ms && a.client == f.client; });
  }

  // The frames the user saw change, each from when it came until the next
  // (a change of the frame extents alone, the frame the same, is none).
  static std::vector<Frame> changes(const Window& w) {
    std::vector<Frame> out;
    for (const Frame& f : w.frames)
      if (out.empty() || out.back().rect != f.rect || out.back().enlarged != f.enlarged) out.push_back(f);
    return out;
  }

  std::vector<Frame> seenLongEnough(const Window& w, double end) const {
    std::vector<Frame> out;
    const double until = w.onScreen ? end : w.last;
    const std::vector<Frame> seen = changes(w);
    for (size_t i = 0; i < seen.size(); ++i) {
      const double next = i + 1 < seen.size() ? seen[i + 1].ms : until;
      if (next - seen[i].ms >= kRefreshMs || i + 1 == seen.size()) out.push_back(seen[i]);
    }
    return out;
  }

  // The server's time up to which the watch has seen everything: now while
  // it runs, its end once stopped.
  double endMs() {
    if (c_ && log_ && log_->recording()) return log_->mark();
    return stoppedMs_;
  }

  void roundTrip() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }

  template <typename Read, typename Cookie>
  auto take(Read read, Cookie cookie) {
    xcb_generic_error_t* error = nullptr;
    auto* r = read(c_, cookie, &error);
    std::free(error);
    return r;
  }

  // The window on the root that holds a window the watch begins to watch,
  // as the server has it now (each window's parent noted, which the record
  // then changes); what the watch knows of it is read too where it knows
  // nothing yet.
  xcb_window_t topOf(xcb_window_t id) {
    xcb_window_t top = id;
    for (int depth = 0; depth < 8; ++depth) {
      auto* q = take(xcb_query_tree_reply, xcb_query_tree(c_, top));
      const xcb_window_t parent = q ? q->parent : xcb_window_t(XCB_NONE);
      std::free(q);
      if (parent == XCB_NONE) return XCB_NONE;
      parents_[top] = parent;
      if (parent == root_) break;
      top = parent;
    }
    known(top);
    return top;
  }

  // The window on the root that holds the window, by the parents the
  // record gave (none where a link is unknown).
  xcb_window_t recordedTop(xcb_window_t id) {
    xcb_window_t top = id;
    for (int depth = 0; depth < 16; ++depth) {
      const auto p = parents_.find(top);
      if (p == parents_.end()) return XCB_NONE;
      if (p->second == root_) {
        known(top);
        return top;
      }
      top = p->second;
    }
    return XCB_NONE;
  }

  // A window on the root that was there before the watch began, as the
  // server has it (the record tells every change from then on).
  void known(xcb_window_t top) {
    if (!tops_.count(top)) {
      auto* g = take(xcb_get_geometry_reply, xcb_get_geometry(c_, top));
      auto* a = take(xcb_get_window_attributes_reply, xcb_get_window_attributes(c_, top));
      if (g && a) {
        const int b = g->border_width;
        tops_[top] = Top{QRect(g->x, g->y, g->width + 2 * b, g->height + 2 * b), b,
                         a->map_state != XCB_MAP_STATE_UNMAPPED};
      }
      std::free(g);
      std::free(a);
    }
  }

  static QMargins margins(const std::vector<uint32_t>& v) {
    return v.size() < 4 ? QMargins() : QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));
  }

  QMargins extentsOf(xcb_window_t id, bool* given) {
    auto* p = take(xcb_get_property_reply, xcb_get_property(c_, 0, id, extents_, XCB_ATOM_CARDINAL, 0, 4));
    std::vector<uint32_t> v;
    if (p && p->format == 32 && p->type == XCB_ATOM_CARDINAL) {
      const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(p));
      v.assign(values, values + xcb_get_property_value_length(p) / 4);
    }
    std::free(p);
    *given = v.size() >= 4;
    return margins(v);
  }

  std::vector<uint32_t> stateOf(xcb_window_t id) {
    auto* p = take(xcb_get_property_reply, xcb_get_property(c_, 0, id, state_, XCB_ATOM_ATOM, 0, 64));
    std::vector<uint32_t> out;
    if (p && p->format == 32 && p->type == XCB_ATOM_ATOM) {
      const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(p));
      out.assign(v, v + xcb_get_property_value_length(p) / 4);
    }
    std::free(p);
    return out;
  }

  bool enlarged(const std::vector<uint32_t>& state) const {
    return std::any_of(state.begin(), state.end(),
                       [this](uint32_t a) { return std::count(big_.begin(), big_.end(), a) > 0; });
  }

  bool maximisedIn(const std::vector<uint32_t>& state) const {
    return std::count(state.begin(), state.end(), maximiseAtoms_[0]) &&
           std::count(state.begin(), state.end(), maximiseAtoms_[1]);
  }

  // A property write of the window manager's: the values it leaves.
  static void apply(std::vector<uint32_t>& values, const ui_test::WindowRequest& r) {
    if (r.mode == XCB_PROP_MODE_PREPEND) {
      values.insert(values.begin(), r.values.begin(), r.values.end());
    } else if (r.mode == XCB_PROP_MODE_APPEND) {
      values.insert(values.end(), r.values.begin(), r.values.end());
    } else {
      values = r.values;
    }
  }

  // Notes the window's frame at the time given where it is on the screen
  // and differs from the last one noted: where the window manager holds the
  // window in a frame window, that window with its border, as the server
  // draws it; else the window with the frame extents round it. The window's
  // own map state counts, and its holder's.
  void record(Window& w, double ms) {
    const auto top = tops_.find(w.top);
    const bool on = w.mapped && top != tops_.end() && top->second.mapped;
    if (!on) {
      if (w.onScreen) w.last = ms;
      w.onScreen = false;
      return;
    }
    Frame f{ms, top->second.outer, w.enlarged, QRect(), maximisedIn(w.state), w.extentsGiven};
    if (w.top == w.id) {
      const int b = top->second.border;
      f.client = top->second.outer.adjusted(b, b, -b, -b);
      f.rect = f.client.marginsAdded(w.extents);
    } else if (!w.extents.isNull()) {
      f.client = f.rect.marginsRemoved(w.extents);
    }
    w.onScreen = true;
    w.last = ms;
    if (w.frames.empty() || w.frames.back().rect != f.rect || w.frames.back().enlarged != f.enlarged ||
        w.frames.back().client != f.client || w.frames.back().maximised != f.maximised ||
        w.frames.back().extentsGiven != f.extentsGiven)
      w.frames.push_back(f);
  }

  // One event: what it changes of the windows on the root and of the
  // watched windows, noted with the server's time.
  void handle(const xcb_generic_event_t* e, double ms) {
    const uint8_t type = e->response_type & 0x7f;
    const bool synthetic = e->response_type & 0x80;  // the window manager's word, not the server's state
    std::lock_guard<std::mutex> lock(mutex_);
    lastMs_ = ms;
    switch (type) {
      case XCB_CREATE_NOTIFY: {
        const auto* ev = reinterpret_cast<const xcb_create_notify_event_t*>(e);
        if (ev->parent != root_) return;
        parents_[ev->window] = root_;
        const int b = ev->border_width;
        tops_[ev->window] = Top{QRect(ev->x, ev->y, ev->width + 2 * b, ev->height + 2 * b), b, false};
        return;
      }
      case XCB_CONFIGURE_NOTIFY: {
        const auto* ev = reinterpret_cast<const xcb_configure_notify_event_t*>(e);
        // A window on the root: its place and size; a watched window in a
        // frame: its size (its place there counts once it is on the root).
        if (synthetic || (ev->event != root_ && ev->event != ev->window)) return;
        const auto it = tops_.emplace(ev->window, Top{}).first;
        const int b = ev->border_width;
        it->second.outer = QRect(ev->x, ev->y, ev->width + 2 * b, ev->height + 2 * b);
        it->second.border = b;
        break;
      }
      // The three events carry the window that heard and the window mapped,
      // unmapped or destroyed in the same places.
      case XCB_MAP_NOTIFY:
      case XCB_UNMAP_NOTIFY:
      case XCB_DESTROY_NOTIFY: {
        const auto* ev = reinterpret_cast<const xcb_unmap_notify_event_t*>(e);
        const bool mapped = type == XCB_MAP_NOTIFY;
        if (ev->event == root_) {
          if (const auto it = tops_.find(ev->window); it != tops_.end()) it->second.mapped = mapped;
        } else {
          for (Window& w : windows_)
            if (w.id == ev->window) w.mapped = mapped;
        }
        break;
      }
      case XCB_REPARENT_NOTIFY: {
        // The window manager's reparenting as the server carried it out:
        // the event carries the new parent and the place in it.
        const auto* ev = reinterpret_cast<const xcb_reparent_notify_event_t*>(e);
        parents_[ev->window] = ev->parent;
        if (ev->parent == root_) {
          Top& top = tops_[ev->window];
          top.outer.moveTopLeft(QPoint(ev->x, ev->y));
        }
        for (Window& w : windows_) w.top = recordedTop(w.id);
        break;
      }
      default:
        return;
    }
    for (Window& w : windows_) record(w, ms);
  }

  Window* find(xcb_window_t id) {
    for (Window& w : windows_)
      if (w.id == id) return &w;
    return nullptr;
  }

  std::string nameOf(xcb_window_t id) {
    if (const Window* w = find(id)) return w->name;
    std::ostringstream out;
    out << "window 0x" << std::hex << id;
    return out.str();
  }

  // One request of the window manager's own client: its frame windows and
  // their parents, and the state and frame extents it writes on a watched
  // window, with the values written.
  void windowManagerDid(const ui_test::WindowRequest& r, double ms) {
    using Kind = ui_test::WindowRequest::Kind;
    std::lock_guard<std::mutex> lock(mutex_);
    lastMs_ = ms;
    if (r.kind == Kind::Create || r.kind == Kind::Reparent) {
      parents_[r.window] = r.parent;
      if (r.kind == Kind::Reparent)
        for (Window& w : windows_) w.top = recordedTop(w.id);
    } else if (Window* w = find(r.window)) {
      if (r.kind == Kind::StateProperty) {
        apply(w->state, r);
        w->enlarged = enlarged(w->state);
      } else if (r.kind == Kind::ExtentsProperty) {
        w->extents = margins(r.values);
        w->extentsGiven = r.values.size() >= 4;
      } else {
        return;
      }
    } else {
      return;
    }
    for (Window& w : windows_) record(w, ms);
  }

  // A property of the window manager's deleted, by whoever deletes it (the
  // program deletes the frame extents before it asks which frame a window
  // will get): the window has none from then on.
  void deleted(const ui_test::WindowRequest& r, double ms) {
    std::lock_guard<std::mutex> lock(mutex_);
    lastMs_ = ms;
    Window* w = find(r.window);
    if (!w) return;
    if (r.atom == state_) {
      w->state.clear();
      w->enlarged = false;
    } else if (r.atom == extents_) {
      w->extents = QMargins();
      w->extentsGiven = false;
    } else {
      return;
    }
    record(*w, ms);
  }

  // One thing the server did, as the log hands it on: what the server
  // queued for the watch's own connection is read here through the log,
  // with the server's time, and dropped from the connection.
  void heard(const ui_test::RecordedElement& e) {
    while (xcb_generic_event_t* queued = xcb_poll_for_event(c_)) std::free(queued);
    using From = ui_test::RecordedElement::From;
    if (e.from == From::Watcher && e.size == 32) {  // an event on the wire
      xcb_generic_event_t event{};
      std::memcpy(&event, e.bytes, 32);
      handle(&event, e.ms);
    } else if (e.request && e.request->kind == ui_test::WindowRequest::Kind::DeleteProperty) {
      deleted(*e.request, e.ms);
    } else if (e.from == From::WindowManager && e.request) {
      windowManagerDid(*e.request, e.ms);
    } else if (e.from == From::Program && e.request && judging_) {
      judge(*e.request, e.ms);
    } else if (e.from == From::User && e.request) {
      std::lock_guard<std::mutex> lock(mutex_);
      lastMs_ = e.ms;
      if (e.request->kind != ui_test::WindowRequest::Kind::MoveResize) return;
      if (Window* w = find(e.request->window)) w->placedByUser = true;
    }
  }

  // A base size below zero in the size hints a window manager reads (those
  // a watched window has when the program maps it, and those it sends while
  // mapped; the toolkit's own before it maps a window are replaced unread):
  // a window manager reckoning sizes from it may give the window the
  // largest size it can express. Named at once, as the server takes the
  // request in: whatever the window manager then does with the window (a
  // size that brings the program down) comes after the name.
  void judgeBase(xcb_window_t id, const Hints& hints, double ms) {
    if (!find(id) || !hints.base || (hints.base->width() >= 0 && hints.base->height() >= 0)) return;
    std::ostringstream fault;
    fault << nameOf(id) << " at " << ms << " ms gives the window manager the base size " << hints.base->width()
          << " x " << hints.base->height();
    ADD_FAILURE() << fault.str();
    faults_ << "\n  " << fault.str();
  }

  // One request of the program, judged against what the server has at the
  // moment it takes it in.
  void judge(const ui_test::WindowRequest& r, double ms) {
    using Kind = ui_test::WindowRequest::Kind;
    std::lock_guard<std::mutex> lock(mutex_);
    lastMs_ = ms;
    Hints& hints = hints_[r.window];
    if (r.kind == Kind::NormalHints) {
      hints.placeGiven = r.placeGiven();
      hints.gravity = r.hintGravity.value_or(1);
      hints.base = r.baseWidth && r.baseHeight ? std::optional<QSize>(QSize(*r.baseWidth, *r.baseHeight)) : std::nullopt;
      if (hints.mapped) judgeBase(r.window, hints, ms);  // the window manager reads it at once
      return;
    }
    if (r.kind == Kind::StateProperty) {
      hints.maximised = std::count(std::begin(r.data), std::end(r.data), maximiseAtoms_[0]) &&
                        std::count(std::begin(r.data), std::end(r.data), maximiseAtoms_[1]);
      return;
    }
    if (r.kind == Kind::Map || r.kind == Kind::Unmap) hints.mapped = r.kind == Kind::Map;
    Window* w = find(r.window);
    if (!w) return;
    const QMargins frame = w->extents;
    if (r.kind == Kind::Map) judgeBase(r.window, hints, ms);  // the window manager reads it now
    if (r.kind == Kind::Map) {
      // Shown anew: mapped where it asked to be, where it tells the window
      // manager its place; maximised, where the window manager puts it.
      w->placedByUser = false;
      const QRect at = w->requested.marginsAdded(frame);
      if (w->requestedKnown && hints.placeGiven && !hints.maximised && !area_.contains(at))
      {
        outsideRequests_ << "\n  " << w->name << " at " << ms << " ms is mapped at " << text(at) << " in "
                         << text(area_) << " (frame " << frame.left() << ", " << frame.top() << ", " << frame.right()
                         << ", " << frame.bottom() << ", gravity " << hints.gravity << "; asked:";
        for (const Asked& a : w->asked) outsideRequests_ << " " << text(a.client) << " at " << a.ms << " ms";
        outsideRequests_ << ")";
      }
      return;
    }
    if ((r.kind != Kind::Configure && r.kind != Kind::MoveResize) || !r.geometry()) return;
    const bool known = w->onScreen && !w->frames.empty() && w->frames.back().client.isValid();
    const QRect now = known ? w->frames.back().client : w->requested;
    const QPoint offset = clientOffset(r.kind == Kind::MoveResize && r.gravity ? r.gravity : hints.gravity, frame);
    QRect asked = now;
    if (r.x) asked.moveLeft(*r.x + offset.x());
    if (r.y) asked.moveTop(*r.y + offset.y());
    if (r.width) asked.setWidth(*r.width);
    if (r.height) asked.setHeight(*r.height);
    w->asked.push_back(Asked{ms, asked, frame});
    w->requested = asked;
    w->requestedKnown = true;
    if (!known || w->enlarged || asked == now) return;
    const QRect from = w->frames.back().rect, to = asked.marginsAdded(frame);
    const std::string what = "\n  " + w->name + " at " + std::to_string(int(ms)) + " ms: " +
                             (r.kind == Kind::Configure ? "ConfigureWindow " : "_NET_MOVERESIZE_WINDOW ") +
                             text(from) + " -> " + text(to);
    if (!area_.contains(to)) outsideRequests_ << what << " outside " << text(area_);
    if (asked.size() != now.size() && !(r.x && r.y)) outsideRequests_ << what << ", a new size without its place";
    if (area_.contains(from))
      movedRequests_ << what << ", though its frame lay inside";
    else if (w->placedByUser)
      movedRequests_ << what << ", though the user put it there";
  }

  xcb_connection_t* c_ = nullptr;
  xcb_window_t root_ = 0;
  xcb_atom_t extents_ = 0, state_ = 0;
  std::vector<xcb_atom_t> big_, maximiseAtoms_;
  QRect area_;
  std::unique_ptr<ui_test::X11RequestLog> log_;
  double lastMs_ = 0, stoppedMs_ = 0;
  std::mutex mutex_;
  std::map<xcb_window_t, Top> tops_;
  std::map<xcb_window_t, xcb_window_t> parents_;  // each window's parent, as the record tells it
  bool judging_ = true;
  bool watched_ = false;  // connected to the server once
  std::vector<Window> windows_;
  std::map<xcb_window_t, Hints> hints_;
  std::ostringstream faults_, outsideRequests_, movedRequests_;
};

// Lets the program run for ms: it handles each event as it comes, as in its
// own event loop (QTest::qWait sleeps up to 10 ms between its rounds of
// events, so that the program would hear of the window manager's changes
// late).
void letRun(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
  loop.exec();
}

std::string nameOf(const QWidget* w) {
  const std::string name = w->objectName().toStdString();
  return name.empty() ? std::string(w->metaObject()->className()) : name;
}

bool FrameWatch::waitFor(QWidget* w, const std::string& what,
                         const std::function<bool(const std::optional<Frame>&, bool)>& done, int boundMs) {
  if (!c_) return true;  // no window manager to wait on
  watch(w);
  QDeadlineTimer deadline(boundMs);
  for (;;) {
    const std::optional<Frame> f = last(w);
    if (done(f, maximised(w))) return true;
    if (deadline.hasExpired()) {
      ADD_FAILURE() << "the window manager did not " << what << " " << window_screen_fit::nameOf(w) << " within "
                    << boundMs / 1000 << " s";
      return false;
    }
    letRun(10);
  }
}

// The record the fixture keeps from each test's start to its end of what
// the window manager did with every window (none on other platforms).
FrameWatch*& screenRecord() {
  static FrameWatch* record = nullptr;
  return record;
}

bool maximisedAsRecorded(QWidget* w) {
  FrameWatch* record = screenRecord();
  if (!record) return false;
  record->watch(w);
  return record->maximised(w);
}

bool insideAsRecorded(QWidget* w, const QRect& area) {
  FrameWatch* record = screenRecord();
  if (!record) return false;
  record->watch(w);
  const std::optional<FrameWatch::Frame> f = record->last(w);
  if (!f) return false;
  if (area.contains(f->rect)) return true;
  return f->maximised && f->rect.contains(area) && f->client.isValid() && area.contains(f->client);
}

// Lets the window system show the window. On X11 that means waiting until the
// window manager has mapped and framed it (as the server recorded it doing
// so), the program has it exposed, and its frame, place and size, as the
// server recorded them, have come to rest (the window manager may give or
// change the frame a moment later, and the screen fit answer that); each
// within the bound (by default the runner's for a starved window manager),
// failing by name.
void settle(QWidget* w, int boundMs = kWindowManagerMs) {
  QCoreApplication::processEvents();
  FrameWatch* record = screenRecord();
  if (!onX11() || !record) {
    QCoreApplication::processEvents();  // what the first round of events set off
    return;
  }
  const bool framed = !(w->windowFlags() & Qt::FramelessWindowHint);
  if (!record->waitFor(w, framed ? "frame" : "map",
                       [framed](const std::optional<FrameWatch::Frame>& f, bool) {
                         return f && (!framed || f->extentsGiven);
                       },
                       boundMs))
    return;
  QDeadlineTimer deadline(boundMs);
  while (!deadline.hasExpired() && !(w->windowHandle() && w->windowHandle()->isExposed())) letRun(10);
  if (deadline.hasExpired()) {
    ADD_FAILURE() << nameOf(w) << " is on the screen, but the program had no exposure of it within "
                  << boundMs / 1000 << " s";
    return;
  }
  // At rest: nothing changed for 100 ms and the fit has judged the last
  // change (on a busy machine the window manager's answers come late).
  std::optional<FrameWatch::Frame> last = record->last(w);
  for (int still = 0; still < 5;) {
    if (deadline.hasExpired()) {
      ADD_FAILURE() << nameOf(w) << " did not come to rest within " << boundMs / 1000 << " s (last at "
                    << (last ? text(last->rect) : std::string("none")) << ", the fit "
                    << (platform::qt::windowFitPending(w) ? "still at work" : "done") << ")";
      return;
    }
    letRun(20);
    const std::optional<FrameWatch::Frame> now = record->last(w);
    const bool same = now.has_value() == last.has_value() && (!now || now->rect == last->rect);
    still = same && !platform::qt::windowFitPending(w) ? still + 1 : 0;
    last = now;
  }
}

// Sends the window manager a client message about the window as the user's
// tools do (a pager, the title bar, the keyboard), from the test's own
// connection: the window manager's message of that type with the values.
bool askWindowManager(QWidget* w, const char* type, std::initializer_list<uint32_t> data) {
  xcb_connection_t* c = seen::userConnection();
  if (!c) return false;
  xcb_client_message_event_t m{};
  m.response_type = XCB_CLIENT_MESSAGE;
  m.format = 32;
  m.window = xcb_window_t(w->winId());
  m.type = seen::atom(c, type);
  std::copy(data.begin(), data.end(), m.data.data32);
  xcb_send_event(c, 0, seen::root(c), XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&m));
  xcb_flush(c);
  return true;
}

// Asks the window manager to take the window out of its maximised state, as
// its title bar's button or keyboard command does.
bool unmaximiseByWindowManager(QWidget* w) {
  xcb_connection_t* c = seen::userConnection();
  if (!c) return false;
  // Remove both, from a pager or the user (2), not the application.
  return askWindowManager(w, "_NET_WM_STATE",
                          {0, seen::atom(c, "_NET_WM_STATE_MAXIMIZED_VERT"),
                           seen::atom(c, "_NET_WM_STATE_MAXIMIZED_HORZ"), 2});
}

std::string controlName(const QWidget* c) {
  std::string n = c->objectName().toStdString();
  if (n.empty() && c->parentWidget()) n = c->parentWidget()->objectName().toStdString() + "/(unnamed)";
  const QVariant index = c->property("Index");
  if (index.isValid()) n += "(" + std::to_string(index.toInt()) + ")";
  return n;
}

// The part of the window the user sees of a control: the window's client
// area and, for a control on a scroll area's sheet, the area's view once it
// has scrolled to the control.
QRect visibleRoom(QWidget* window, QWidget* control) {
  QRect room = window->rect();
  for (QWidget* p = control->parentWidget(); p && p != window; p = p->parentWidget())
    if (auto* area = qobject_cast<QScrollArea*>(p->parentWidget()); area && area->viewport() == p) {
      area->ensureWidgetVisible(control, 0, 0);
      QCoreApplication::processEvents();
      room &= QRect(area->viewport()->mapTo(window, QPoint(0, 0)), area->viewport()->size());
    }
  return room;
}

QRect inWindow(QWidget* window, QWidget* control) {
  return {control->mapTo(window, QPoint(0, 0)), control->size()};
}

// Every shown button of the window that the user cannot reach.
std::vector<std::string> unreachableButtons(QWidget* window) {
  std::vector<std::string> out;
  for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
    if (!b->isVisibleTo(window) || b->window() != window) continue;
    if (b->objectName().startsWith(QStringLiteral("qt_"))) continue;  // Qt's own parts
    if (!visibleRoom(window, b).contains(inWindow(window, b))) out.push_back(controlName(b));
  }
  return out;
}

// The controls a user works with: buttons, fields, lists and boxes, scroll
// bars and group boxes.
bool isControl(const QWidget* w) {
  return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
         qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w) ||
         qobject_cast<const QAbstractScrollArea*>(w) || qobject_cast<const QAbstractSlider*>(w) ||
         qobject_cast<const QGroupBox*>(w);
}

// Controls that Qt builds of parts of their own (a box's scroll bars, a
// combo box's field): those parts are Qt's, not the window's.
bool isCompound(const QWidget* w) {
  return qobject_cast<const QAbstractScrollArea*>(w) || qobject_cast<const QComboBox*>(w) ||
         qobject_cast<const QAbstractSpinBox*>(w);
}

// Every shown control of the window that sticks out of a widget above it
// (its panel, a group box, the window): the part outside is cut off, and no
// scrolling brings it into view. On a scroll area's sheet the sheet is the
// last widget it must lie inside, since the area scrolls over all of it.
std::vector<std::string> cutControls(QWidget* window) {
  std::vector<std::string> out;
  for (QWidget* c : window->findChildren<QWidget*>()) {
    if (!isControl(c) || !c->isVisibleTo(window) || c->window() != window) continue;
    if (c->objectName().startsWith(QStringLiteral("qt_"))) continue;  // Qt's own parts
    bool part = false, cut = false;
    QRect r = c->geometry();  // in the coordinates of the widget above it
    for (QWidget* p = c->parentWidget(); p; p = p->parentWidget()) {
      if (p != window && isCompound(p)) {
        part = true;
        break;
      }
      cut = cut || !p->rect().contains(r);
      const QWidget* view = p->parentWidget();
      const auto* area = view ? qobject_cast<const QScrollArea*>(view->parentWidget()) : nullptr;
      if (p == window || (area && area->widget() == p)) break;
      r.translate(p->pos());
    }
    if (cut && !part) out.push_back(controlName(c) + " at " + text(inWindow(window, c)));
  }
  return out;
}

class WindowScreenFit : public platform::headless::HeadlessTest {
 protected:
  void SetUp() override {
    HFInstall(&hf);
    if (onX11()) {
      record_ = std::make_unique<FrameWatch>(false);
      screenRecord() = record_.get();
    }
    ASSERT_TRUE(DINIInitGlobals());
  }
  void TearDown() override {
    screenRecord() = nullptr;
    record_.reset();
    HFInstall(nullptr);
  }
  static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  // Opens the window as the program does: the main window maximised (its
  // resize handling placing the controls), every other window at the size it
  // is loaded with.
  static void open(QWidget* w) {
    if (auto* hf = dynamic_cast<HF*>(w)) {
      hf->resize(clientRoom(hf));
      hf->showMaximized();
      QCoreApplication::processEvents();
      settle(w);
      hf->Form_Resize();
    } else {
      w->show();
    }
    settle(w);
  }

  static void paletteOpensBesideTheMainWindow(QObject* meanwhile = nullptr);

  // Starts the main window as the program does: the splash is shown, then
  // the main window maximised. The start-up's wait of 25 ticks is short
  // here (the test's platform counts a tick for each pass of the program's
  // event loop), but no tick counts before the window manager has put the
  // splash on the screen (as the server recorded it), and until then the
  // program handles its events: the window manager sees a start the
  // program can make (where the window manager is slow to map the splash,
  // the splash goes soon after it came): the splash mapped, taken in and
  // withdrawn, and then the main window.
  void start(HF& main) {
    // One look, at the first pass of the start-up's wait; none once the
    // start is over without a pass.
    auto over = std::make_shared<bool>(false);
    platform::headless::Headless& platform = *h;
    platform.setTicksPerDoEvents(0);
    platform.onDoEvents(1, [over, &platform] {
      if (*over) return;
      for (QDeadlineTimer bound(kWindowManagerMs);;) {
        QCoreApplication::processEvents();
        QWidget* splash = QFINITForm.isLoaded() ? QFINITForm.get() : nullptr;
        if (splash) {
          FrameWatch* record = screenRecord();
          if (!onX11() || !record) {
            if (splash->isVisible()) break;
          } else {
            record->watch(splash);
            if (record->last(splash)) break;
          }
        }
        if (bound.hasExpired()) {
          ADD_FAILURE() << "the window manager did not map the splash within " << kWindowManagerMs / 1000 << " s";
          break;
        }
        QThread::msleep(2);
      }
      platform.setTicksPerDoEvents(1);
    });
    HFCommandLine.clear();
    main.Form_Load();
    *over = true;
    platform.setTicksPerDoEvents(1);
  }

  HFHeadless hf;
  std::unique_ptr<FrameWatch> record_;
};

// The windows whose design is larger than each screen's available area, and
// so open with their controls in a scroll area.
const std::map<std::pair<int, int>, std::set<std::string>> kScrolledOn = {
    {{1366, 728}, {"QFDIAGLO"}},
    {{1024, 768}, {"QFDIAGLO", "QFDIACCT"}},
    {{1920, 1080}, {}},
    // Below them a 40-pixel panel, with openbox's frames.
    {{1024, 728}, {"QFDIAGLO", "QFDIACCT"}},
    {{1920, 1040}, {}},
    // The same screens at Qt's scale factors, in logical pixels: 1366 x 728
    // at 1.25 and at 2, 1920 x 1040 at 1.5.
    {{1093, 582}, {"QFDIAGLO", "QFDIARMN"}},
    {{683, 364},
     {"QFDIABEZ", "QFDIACCT", "QFDIAGLO", "QFDIAGSC", "QFDIAHLZ", "QFDIALD4", "QFDIARAF", "QFDIARMN", "QFDIASPL",
      "QFRTADEB", "QFSHODMP", "QFSHOHLP", "QFSHOOPT", "QFSHOSTA", "QFSHOTXT"}},
    {{1280, 693}, {"QFDIAGLO"}},
    // fluxbox as it comes: its own toolbar's 20 pixels at the bottom, no panel.
    {{1366, 748}, {"QFDIAGLO"}},
    {{1024, 748}, {"QFDIAGLO", "QFDIACCT"}},
};

TEST_F(WindowScreenFit, EveryWindowOpensInsideTheAvailableAreaWithEveryButtonReachable) {
  const QSize logicalArea = available().size();
  std::ostringstream faults;
  std::set<std::string> scrolled;
  for (const WindowEntry& entry : WindowRegistry()) {
    SCOPED_TRACE(entry.name);
    QWidget* w = entry.load();
    ASSERT_NE(w, nullptr);
    if (w->objectName().isEmpty()) w->setObjectName(QString::fromStdString(entry.name));
    const QSize design = w->size();
    FrameWatch watch;
    open(w);
    watch.stop();
    // Its frame as the server recorded the window manager's doing, at the
    // watch's end.
    const std::vector<FrameWatch::Frame> shown = watch.frames(w);
    const QRect area = seen::area(w),
                frame = !onX11() ? seen::frame(w) : shown.empty() ? QRect() : shown.back().rect;
    if (onX11() && shown.empty()) faults << "\n  " << entry.name << " never seen";
    if (!seen::inside(w)) faults << "\n  " << entry.name << " opens at " << text(frame) << " in " << text(area);
    const bool mainWindow = qobject_cast<QMainWindow*>(w) != nullptr;
    // Not for a moment outside either, from the first frame on (the main
    // window maximised from its first).
    const std::string seenOutside = watch.outside();
    if (!seenOutside.empty()) faults << "\n  " << entry.name << " was seen outside:" << seenOutside;
    // A window manager that reckons sizes from a base size below zero may
    // give the window the largest size it can express.
    if (const auto base = seen::baseSize(w); base && (base->width() < 0 || base->height() < 0))
      faults << "\n  " << entry.name << " gives the window manager the base size " << base->width() << " x "
             << base->height();
    // Where it first appeared inside, it stayed.
    const std::string moved = watch.movedOnItsOwn();
    if (!moved.empty()) faults << "\n  " << entry.name << " moved by itself:" << moved;
    // The main window lays itself out for 768 pixels or more; on a screen
    // narrower than that (a 1366-pixel one at twice the scale) it takes the
    // room there is, and the controls at its right edge lie past it. Its
    // information rows keep their design places, up to the black level's
    // field, which ends at 888 pixels (13320 twips): on a narrower screen
    // (the offscreen default's 800) the window cuts that field off.
    if (!mainWindow || logicalArea.width() >= 768)
      for (const std::string& b : unreachableButtons(w)) faults << "\n  " << entry.name << "/" << b << " unreachable";
    if (!mainWindow || logicalArea.width() >= 888)
      for (const std::string& c : cutControls(w)) faults << "\n  " << entry.name << "/" << c << " cut off";
    if (screenFitArea(w)) scrolled.insert(entry.name);
    // A design that fits keeps its size (the main window fills the screen).
    const QSize room = seen::room(w);
    if (!qobject_cast<QMainWindow*>(w) && design.width() <= room.width() && design.height() <= room.height()) {
      if (w->size() != design)
        faults << "\n  " << entry.name << " opens at " << w->width() << " x " << w->height() << ", designed "
               << design.width() << " x " << design.height() << " (" << text(frame) << " with the frame)";
      if (screenFitArea(w)) faults << "\n  " << entry.name << " scrolls though it fits";
    }
    w->hide();
    entry.unload();
    flushDeletes();
    HFInstall(&hf);
  }
  EXPECT_EQ(faults.str(), "") << "on " << logicalArea.width() << " x " << logicalArea.height() << ":" << faults.str();
  const auto expected = kScrolledOn.find({logicalArea.width(), logicalArea.height()});
  if (expected != kScrolledOn.end()) {
    EXPECT_EQ(scrolled, expected->second);
  }
}

// Dialogs that fit the screen, opened again and again as a user opens them:
// each appears inside and stays where it appeared, every time (a window
// manager's answers come in another order from one opening to the next).
// Each is opened QUOREL_SCREEN_OPENINGS times (ten in the runs where
// dialogs were seen to move), twice where that is not set.
TEST_F(WindowScreenFit, DialogsThatAppearInsideStayWhereTheyAppeared) {
  const std::set<std::string> names = {"QFDIARMN", "QFDIARSC", "QFDIAGSC", "QFDIALI4", "QFDIALD4",
                                       "QFSHOTXT", "QFSHOSTA", "QFDIAISC", "QFDIABEZ"};
  const int openings = std::max(1, qEnvironmentVariableIsSet("QUOREL_SCREEN_OPENINGS")
                                       ? qEnvironmentVariableIntValue("QUOREL_SCREEN_OPENINGS")
                                       : 2);
  std::ostringstream faults;
  int opened = 0;
  for (const WindowEntry& entry : WindowRegistry()) {
    if (!names.count(entry.name)) continue;
    for (int time = 1; time <= openings; ++time) {
      QWidget* w = entry.load();
      ASSERT_NE(w, nullptr) << entry.name;
      w->setObjectName(QString::fromStdString(entry.name + " #" + std::to_string(time)));
      FrameWatch watch;
      w->show();
      settle(w);
      letRun(100);  // a late move would show by now
      watch.stop();
      faults << watch.outside() << watch.movedOnItsOwn();
      if (onX11() && watch.frames(w).empty()) faults << "\n  " << entry.name << " #" << time << " never seen";
      w->hide();
      entry.unload();
      flushDeletes();
      HFInstall(&hf);
      ++opened;
    }
  }
  EXPECT_EQ(opened, int(names.size()) * openings);
  EXPECT_EQ(faults.str(), "");
}

TEST_F(WindowScreenFit, GlobeDialogShowsItsLowestButtonsOnEveryScreen) {
  QFDIAGLOShow();
  QFDIAGLO* w = QFDIAGLOForm.get();
  settle(w);
  EXPECT_TRUE(seen::area(w).contains(seen::frame(w))) << text(seen::frame(w)) << " in " << text(seen::area(w));
  const bool tall = 840 > seen::room(w).height();
  EXPECT_EQ(screenFitArea(w) != nullptr, tall);
  for (QPushButton* b : {w->Übernehmen, w->Abbrechen, w->Rücksetzen, w->Standard, w->Anzeigen, w->Hilfe,
                         w->Parameterhilfe, w->Erdkugel, w->Hintergrundinfo}) {
    SCOPED_TRACE(b->objectName().toStdString());
    EXPECT_TRUE(visibleRoom(w, b).contains(inWindow(w, b)));
    // A click on the scrolled-to button reaches its handler: "Abbrechen"
    // closes the window.
  }
  QTest::mouseClick(w->Abbrechen, Qt::LeftButton);
  QCoreApplication::processEvents();
  flushDeletes();
  EXPECT_FALSE(QFDIAGLOForm.isLoaded());
}

TEST_F(WindowScreenFit, MainWindowShowsItsStateLabelsWhole) {
  const QRect area = available();
  if (area.width() < 1024) GTEST_SKIP() << "the state labels need a screen of 1024 pixels or more";
  HF w;
  open(&w);
  // The longest captions each label can show.
  RMFileName[0] = "<Noch keine Datei geöffnet>";
  GLBUndoValid = 0;
  GLBNoUndoCount = 1;
  GLBPixelsChanged = -1;
  const int16_t render = PICRenderEnabled;
  PICRenderEnabled = -1;
  PICShoImageInfo(w, 0);
  PICRenderEnabled = render;
  ASSERT_EQ(w.LabGeschützt->text().toStdString(), "Kein Dateiname vorhanden.");
  ASSERT_EQ(w.LabRestorable->text().toStdString(), "Rückgängig hintergrundaktiv.");
  for (QLabel* l : {w.LabGeändert, w.LabGeschützt, w.LabRestorable}) {
    SCOPED_TRACE(l->objectName().toStdString());
    const QRect r = inWindow(&w, l);
    EXPECT_TRUE(w.rect().contains(r)) << r.x() << ", " << r.y() << " in " << w.width() << " x " << w.height();
    EXPECT_LE(QFontMetrics(l->font()).horizontalAdvance(l->text()), l->contentsRect().width());
    // No other control covers it.
    for (QWidget* c : w.centralWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (c != l && !c->isHidden() && c->geometry().intersects(l->geometry()))
        ADD_FAILURE() << "covered by " << controlName(c);
  }
  // The store buttons stay inside the window, one below the other.
  for (int i = 0; i < 32; ++i) {
    const QRect r = inWindow(&w, w.ShowReg[size_t(i)]);
    EXPECT_TRUE(w.rect().contains(r)) << i;
    if (i > 0) {
      EXPECT_GT(w.ShowReg[size_t(i)]->y(), w.ShowReg[size_t(i - 1)]->y()) << i;
    }
  }
  // Maximised: the frame fills the area.
  EXPECT_TRUE(seen::frame(&w).contains(seen::area(&w))) << text(seen::frame(&w)) << " in " << text(seen::area(&w));
  EXPECT_TRUE(seen::inside(&w)) << text(seen::frame(&w)) << " in " << text(seen::area(&w));
  GLBPixelsChanged = 0;
  GLBNoUndoCount = 0;
}

// The drawing palette opens beside the main window's top left corner: its
// frame 128 pixels right of and 12 below the corner of the main window's
// frame, its title bar on the screen. `meanwhile`, where given, hears every
// event of the program while the palette opens.
void WindowScreenFit::paletteOpensBesideTheMainWindow(QObject* meanwhile) {
  FrameWatch watch;
  HF main;  // the engine's main window while it lives
  open(&main);
  QFDIAPLT* palette = nullptr;
  {
    // Hears until the palette has settled, however the opening ends.
    struct Hearing {
      QObject* filter;
      ~Hearing() {
        if (filter) qApp->removeEventFilter(filter);
      }
    } hearing{meanwhile};
    if (meanwhile) qApp->installEventFilter(meanwhile);
    ZeichenwerkzeugDialogInit();
    ASSERT_TRUE(QFDIAPLTForm.isLoaded());
    palette = QFDIAPLTForm.get();
    settle(palette);
  }
  watch.stop();
  EXPECT_EQ(watch.outside(), "");
  EXPECT_EQ(watch.movedOnItsOwn(), "");
  // In device pixels: the offset scaled as the window system scales it;
  // where the palette would reach past the area's right edge there (a
  // small logical screen), it moves in just as far as it must, to the
  // nearest place a logical position gives.
  const QRect frame = seen::frame(palette), area = seen::area(palette);
  const qreal f = scale(palette);
  const QPoint expected = seen::frame(&main).topLeft() + QPoint(qRound(128 * f), qRound(12 * f));
  const int innermost = area.right() + 1 - frame.width();
  if (expected.x() <= innermost) {
    EXPECT_EQ(frame.topLeft(), expected);
  } else {
    EXPECT_EQ(frame.y(), expected.y());
    EXPECT_LE(frame.x(), innermost);
    EXPECT_GT(frame.x(), innermost - qCeil(f));
  }
  EXPECT_TRUE(area.contains(frame)) << text(frame) << " in " << text(area);
  if (onX11()) {
    EXPECT_GT(platform::qt::windowFrame(palette).top(), 0) << "no title bar";
  }
  QFDIAPLTUnload();
  flushDeletes();
}

TEST_F(WindowScreenFit, DrawingPaletteOpensBelowTheMainWindowsTopWithItsTitleBarShown) {
  paletteOpensBesideTheMainWindow();
  HFInstall(&hf);
}

// A window manager decorates a window the user cannot resize (the palette)
// with a smaller frame than one the user can (no handles): right after the
// start, the first resizable dialog after the palette (the globe dialog, as
// tall as the screen allows) is inside from its first frame on. Run first in
// a process of its own (ui_x11_first_*), where the palette's frame is the
// only dialog frame the window manager has given yet.
TEST_F(WindowScreenFit, AResizableDialogAfterTheFixedPaletteIsInsideFromItsFirstFrame) {
  {
    FrameWatch watch;
    HF main;
    open(&main);
    ZeichenwerkzeugDialogInit();
    ASSERT_TRUE(QFDIAPLTForm.isLoaded());
    settle(QFDIAPLTForm.get());
    QFDIAGLOShow();
    QFDIAGLO* globe = QFDIAGLOForm.get();
    settle(globe);
    watch.stop();
    EXPECT_EQ(watch.outside(), "");
    EXPECT_EQ(watch.movedOnItsOwn(), "");
    EXPECT_TRUE(seen::area(globe).contains(seen::frame(globe)))
        << text(seen::frame(globe)) << " in " << text(seen::area(globe));
    if (onX11()) {
      EXPECT_FALSE(watch.frames(globe).empty()) << "the globe dialog was never seen";
    }
    QTest::mouseClick(globe->Abbrechen, Qt::LeftButton);
    QCoreApplication::processEvents();
    QFDIAPLTUnload();
    flushDeletes();
  }
  HFInstall(&hf);
}

// Back from maximised (the title bar's button or the window manager's key),
// the main window's whole frame lies inside the available area: as soon as
// the window is maximised after the start (the geometry the window manager
// keeps for the way back), and long after it came to rest; also on a screen
// smaller than the window's own least size, where it takes the room there
// is. The window manager's answer stands: the window changes at most twice
// after it is back.
// The splash comes on the screen before it goes; it asks for no frame, and
// window managers give it none: it lies where the program puts it, and every
// frame of the start lies inside the area. (Framed where it is, its title
// bar would lie past the area's top.)
TEST_F(WindowScreenFit, TheSplashIsShownWithoutAFrame) {
  FrameWatch watch;
  HF main;
  start(main);
  settle(&main);
  watch.stop();
  EXPECT_EQ(watch.framesRound("QFINIT"), "") << "the splash in a frame";
  EXPECT_EQ(watch.outside(), "");
}

TEST_F(WindowScreenFit, MainWindowRestoredFromMaximisedLiesInsideTheAvailableArea) {
  for (const bool rested : {false, true}) {
    SCOPED_TRACE(rested ? "after rest" : "right after the start");
    {
      FrameWatch watch;
      HF main;
      start(main);
      // Maximised as the window manager has it (the frame fills the area, its
      // borders maybe past the edges), and no sooner: the window manager's
      // own state says so, as it wrote it (the toolkit's is only what it
      // asked for, and a frame that fills the area may be the normal one).
      const QRect area = seen::area(&main);
      ASSERT_TRUE(watch.waitFor(&main, "maximise", [&area](const std::optional<FrameWatch::Frame>& f, bool maximised) {
        return maximised && f && f->rect.contains(area);
      }));
      // And the toolkit has heard of it, or it would not hear of the way
      // back either, should both come before it looks.
      QDeadlineTimer heard(kWindowManagerMs);
      while (!heard.hasExpired() &&
             !(main.isMaximized() && main.windowHandle()->isExposed() && !platform::qt::windowFitPending(&main)))
        letRun(5);
      ASSERT_TRUE(main.isMaximized()) << "the program did not hear of the maximised state";
      if (rested) {
        QDeadlineTimer rest(10000);
        while (!rest.hasExpired() && platform::qt::windowSettling(&main)) letRun(50);
        ASSERT_FALSE(platform::qt::windowSettling(&main));
      }
      // What the user saw up to the way back: a maximised state the test
      // leaves at once may be too short to count once the way back follows.
      const std::vector<FrameWatch::Frame> untilWayBack = watch.frames(&main);
      const double wayBackMs = watch.elapsedMs();
      if (onX11()) {
        ASSERT_TRUE(unmaximiseByWindowManager(&main));
      } else {
        main.showNormal();
      }
      ASSERT_TRUE(watch.waitFor(&main, "take back from maximised",
                                [](const std::optional<FrameWatch::Frame>&, bool maximised) { return !maximised; }));
      QDeadlineTimer deadline(kWindowManagerMs);
      while (!deadline.hasExpired() && main.isMaximized()) letRun(10);
      ASSERT_FALSE(main.isMaximized()) << "the program did not hear of the normal state";
      // Inside, however busy the machine (the window manager's way back
      // and the program's answer to it each take what the machine gives
      // them).
      QDeadlineTimer inside(kWindowManagerMs);
      const auto lastFrame = [&] {
        const std::optional<FrameWatch::Frame> f = watch.last(&main);
        return !onX11() ? seen::frame(&main) : f ? f->rect : QRect();
      };
      while (!inside.hasExpired() && !area.contains(lastFrame())) letRun(20);
      settle(&main);
      letRun(300);  // a late change would show by now
      const QRect end = lastFrame();
      watch.stop();
      EXPECT_TRUE(area.contains(end)) << text(end) << " in " << text(area);
      const std::vector<FrameWatch::Frame> frames = watch.frames(&main);
      std::ostringstream seenFrames;
      for (const FrameWatch::Frame& f : frames)
        seenFrames << "\n  " << f.ms << " ms: " << text(f.rect) << (f.enlarged ? " maximised" : "");
      // Not for a moment outside where the program asked for a frame, from
      // the start through the way back, and no request moving it where it
      // lay inside; maximised from its first frame on, with no normal
      // showing before (the window manager may announce the state only
      // after its frame fills the area). How long the window manager's own
      // way back showed a frame outside is its figure, not the program's.
      EXPECT_EQ(watch.outside(), "");
      EXPECT_EQ(watch.movedOnItsOwn(), "");
      for (const double ms : watch.wayBack())
        std::cout << "[ figure   ] " << seen::windowManager() << ": the way back showed a frame outside for " << ms
                  << " ms\n";
      if (!untilWayBack.empty()) {
        EXPECT_TRUE(untilWayBack.front().enlarged || untilWayBack.front().rect == area)
            << "shown normal first:" << seenFrames.str();
      }
      // At most two changes after the un-maximise, each seen for a refresh
      // or longer: the window manager's way back, and one correction (its
      // own steps on the way, which it takes before it announces the normal
      // state, are its own).
      const auto back = std::count_if(frames.begin(), frames.end(), [wayBackMs](const FrameWatch::Frame& f) {
        return !f.enlarged && f.ms >= wayBackMs;
      });
      EXPECT_LE(back, 2) << "way back at " << wayBackMs << " ms:" << seenFrames.str();
    }
    HFInstall(&hf);
  }
}

// A setting of the stand-in window manager (screen_x11_latewm.py), as its
// run gives it; empty where it is not given or another window manager runs.
std::string latewmSetting(const char* name) {
  const char* v = std::getenv(name);
  return v && onX11() && seen::windowManager() == "latewm" ? std::string(v) : std::string();
}

// What the stand-in records on a window under the property of that name, in
// records of n values each.
std::vector<std::vector<uint32_t>> latewmRecords(QWidget* w, const char* name, size_t n) {
  std::vector<std::vector<uint32_t>> out;
  xcb_connection_t* c = seen::connection();
  if (!c) return out;
  const std::vector<uint32_t> v = seen::cardinals(c, xcb_window_t(w->winId()), name);
  for (size_t i = 0; i + n <= v.size(); i += n) out.emplace_back(v.begin() + long(i), v.begin() + long(i + n));
  return out;
}

// The user makes the main window smaller than its least size (768 x 256
// pixels with the frame, or the area's width where that is less), dragging
// it into the area's bottom-right corner: the window grows back to its least
// size with a place where its frame lies inside, in the same request, and
// never asks for a frame past the area's edge.
TEST_F(WindowScreenFit, AMainWindowTheUserMakesTooSmallGrowsBackInside) {
  if (!onX11()) GTEST_SKIP() << "needs an X server (run in the X11 runs only)";
  {
    FrameWatch watch;
    HF main;
    start(main);
    // Maximised as the window manager wrote it, and the program has heard
    // of it.
    ASSERT_TRUE(watch.waitFor(&main, "maximise", [](const std::optional<FrameWatch::Frame>& f, bool maximised) {
      return f && maximised;
    }));
    QDeadlineTimer maximised(kWindowManagerMs);
    while (!maximised.hasExpired() && !main.isMaximized()) letRun(10);
    ASSERT_TRUE(main.isMaximized()) << "the program did not hear of the maximised state";
    settle(&main);
    ASSERT_TRUE(unmaximiseByWindowManager(&main));
    ASSERT_TRUE(watch.waitFor(&main, "take back from maximised",
                              [](const std::optional<FrameWatch::Frame>&, bool maximised) { return !maximised; }));
    QDeadlineTimer back(kWindowManagerMs);
    while (!back.hasExpired() && main.isMaximized()) letRun(10);
    ASSERT_FALSE(main.isMaximized()) << "the program did not hear of the normal state";
    // A window manager whose way back takes steps after it announced the
    // normal state (the stand-in, ui_x11_late_*) has done with them before
    // the user drags: else its last step lands on the user's.
    if (!latewmSetting("LATEWM_MAXIMISE").empty()) {
      QDeadlineTimer ended(kWindowManagerMs);
      while (!ended.hasExpired() && latewmRecords(&main, "_QUOREL_LATEWM_BACK", 1).empty()) letRun(10);
      ASSERT_FALSE(latewmRecords(&main, "_QUOREL_LATEWM_BACK", 1).empty())
          << "the window manager's way back did not end within " << kWindowManagerMs / 1000 << " s";
    }
    settle(&main);
    const std::optional<FrameWatch::Frame> before = watch.last(&main);
    ASSERT_TRUE(before && before->client.isValid()) << "the main window's frame never recorded";
    const QRect start = before->rect, area = seen::area(&main);
    const QMargins m(before->client.left() - start.left(), before->client.top() - start.top(),
                     start.right() - before->client.right(), start.bottom() - before->client.bottom());
    // A third of the area each way, the frame in the area's bottom-right
    // corner (the frame's place, north-west gravity, as the window manager
    // carries out the user's drag).
    const QSize client(area.width() / 3 - m.left() - m.right(), area.height() / 3 - m.top() - m.bottom());
    const QPoint at(area.right() + 1 - area.width() / 3, area.bottom() + 1 - area.height() / 3);
    const double dragMs = watch.elapsedMs();
    askWindowManager(&main, "_NET_MOVERESIZE_WINDOW",
                     {1u | (0xfu << 8) | (2u << 12), uint32_t(at.x()), uint32_t(at.y()), uint32_t(client.width()),
                      uint32_t(client.height())});
    watch.waitFor(&main, "carry out the user's drag of",
                  [&start](const std::optional<FrameWatch::Frame>& f, bool) { return f && f->rect != start; });
    // A window manager that carries out the program's next request late
    // (the stand-in, ui_x11_late_too_small_place_first) has carried it out
    // before the window is judged.
    if (!latewmSetting("LATEWM_REQUEST_LATE").empty()) {
      QDeadlineTimer late(kWindowManagerMs);
      while (!late.hasExpired() && latewmRecords(&main, "_QUOREL_LATEWM_LATE", 1).empty()) letRun(10);
      ASSERT_FALSE(latewmRecords(&main, "_QUOREL_LATEWM_LATE", 1).empty())
          << "the window manager carried out no request of the program's after the drag within "
          << kWindowManagerMs / 1000 << " s";
    }
    settle(&main);
    letRun(300);  // a late change would show by now
    watch.stop();
    const std::vector<FrameWatch::Frame> frames = watch.frames(&main);
    const QRect now = frames.empty() ? QRect() : frames.back().rect;
    EXPECT_NE(now, start) << "the window manager did not carry out the user's drag";
    // Grown back from the user's corner, as far in as it takes (short of
    // the corner by what a logical pixel's place allows at the scale).
    const int slack = int(std::ceil(scale(&main))) - 1;
    EXPECT_LE(area.right() - now.right(), slack) << "not at the user's corner: " << text(now) << " in " << text(area);
    EXPECT_LE(area.bottom() - now.bottom(), slack) << "not at the user's corner: " << text(now) << " in " << text(area);
    EXPECT_GT(now.height(), area.height() / 3) << text(now);
    EXPECT_LE(now.height(), int(std::ceil(256 * scale(&main)))) << "grown past its least size: " << text(now);
    EXPECT_TRUE(area.contains(now)) << text(now) << " in " << text(area);
    EXPECT_EQ(watch.outside(), "");
    // Each place and size the program asked for after the drag is the
    // user's corner at no more than the least size: a window manager may
    // carry the drag out in steps (the new place, then the new size), and a
    // place and size it is still at work on are none the user asked for. (A
    // request a busy window manager has not carried out for a while is sent
    // once more, a pixel smaller first: a pixel more slack.)
    for (const auto& asked : watch.askedFrom(&main, dragMs))
      EXPECT_TRUE(area.right() - asked.frame.right() <= slack + 1 && area.bottom() - asked.frame.bottom() <= slack + 1 &&
                  asked.frame.height() <= int(std::ceil(256 * scale(&main))))
          << "asked at " << asked.ms << " ms for " << text(asked.frame) << ", not the user's corner of "
          << text(area) << " at the least size";
  }
  HFInstall(&hf);
}

// The user makes the main window narrower than its least width (768 pixels
// with the frame, or the area's width where that is less), its frame in the
// area's top-right corner: 600 x 400 and then 640 x 480 logical pixels, on
// the laptop screen at twice the scale taller than the area. Each time the
// window grows back to the left, with its place in the same request, and
// keeps the user's height: no request of the program puts the frame's top
// above the area or its left edge left of it, nor an edge past the area's
// where the frame fits that way.
TEST_F(WindowScreenFit, AMainWindowTheUserMakesNarrowGrowsBackWithItsTopInside) {
  if (!onX11()) GTEST_SKIP() << "needs an X server (run in the X11 runs only)";
  {
    FrameWatch watch;
    HF main;
    start(main);
    QDeadlineTimer maximised(60000);
    while (!maximised.hasExpired() && !(seen::maximisedByWindowManager(&main) && main.isMaximized())) letRun(10);
    ASSERT_TRUE(seen::maximisedByWindowManager(&main)) << "the window manager did not maximise the window within 60 s";
    settle(&main);
    ASSERT_TRUE(unmaximiseByWindowManager(&main));
    QDeadlineTimer back(60000);
    while (!back.hasExpired() && (main.isMaximized() || seen::maximisedByWindowManager(&main))) letRun(10);
    ASSERT_FALSE(main.isMaximized()) << "the window manager did not take the window back within 60 s";
    settle(&main);
    // The user resizes a window at rest, one the screen fit has let go: a
    // window still settling is the fit's to size.
    QDeadlineTimer rest(60000);
    while (!rest.hasExpired() && platform::qt::windowSettling(&main)) letRun(50);
    ASSERT_FALSE(platform::qt::windowSettling(&main)) << "the window did not come to rest within 60 s";
    const QRect area = seen::area(&main);
    const qreal f = scale(&main);
    const double fromMs = watch.elapsedMs();
    for (const QSize user : {QSize(600, 400), QSize(640, 480)}) {
      SCOPED_TRACE(std::to_string(user.width()) + " x " + std::to_string(user.height()));
      const QRect before = seen::frame(&main);
      const QMargins m = seen::frameExtents(&main);
      const QSize outer(int(std::lround(user.width() * f)), int(std::lround(user.height() * f)));
      const QPoint at(area.right() + 1 - outer.width(), area.top());
      askWindowManager(&main, "_NET_MOVERESIZE_WINDOW",
                       {1u | (0xfu << 8) | (2u << 12), uint32_t(at.x()), uint32_t(at.y()),
                        uint32_t(outer.width() - m.left() - m.right()), uint32_t(outer.height() - m.top() - m.bottom())});
      QDeadlineTimer resized(60000);
      while (!resized.hasExpired() && seen::frame(&main) == before) letRun(10);
      ASSERT_NE(seen::frame(&main), before) << "the window manager did not carry out the user's resize within 60 s";
      settle(&main);
      letRun(300);  // a late change would show by now
      const QRect now = seen::frame(&main);
      EXPECT_GT(now.width(), outer.width()) << "not grown back: " << text(now);
      EXPECT_LE(now.width(), int(std::ceil(768 * f))) << "grown past its least width: " << text(now);
      // The user's height, as the window manager's size steps give it.
      EXPECT_LE(std::abs(now.height() - outer.height()), int(std::ceil(f)) - 1) << "not the user's height: " << text(now);
      EXPECT_TRUE(now.top() >= area.top() && now.left() >= area.left() && now.right() <= area.right())
          << text(now) << " in " << text(area);
    }
    watch.stop();
    const std::vector<FrameWatch::AskedFrame> asked = watch.askedFrom(&main, fromMs);
    EXPECT_FALSE(asked.empty()) << "no request of the program's after the user's resizes";
    for (const auto& a : asked)
      EXPECT_TRUE(a.frame.top() >= area.top() && a.frame.left() >= area.left() && a.frame.right() <= area.right() &&
                  (a.frame.height() > area.height() || a.frame.bottom() <= area.bottom()))
          << "asked at " << a.ms << " ms for " << text(a.frame) << " in " << text(area);
  }
  HFInstall(&hf);
}

// A window manager may frame a window while the program is still busy with
// it (on a busy machine, right after the window came on the screen): the fit
// that judged the window before its frame came judges it again with the
// frame. Here the window's own handling of the fit's move keeps the program
// busy until the frame has come; under the stand-in window manager that
// frames windows late (ui_x11_late_*), the frame comes exactly then, in every
// run. Under the others, whose frame is known sooner, it is one more window
// that must end inside the area.
TEST_F(WindowScreenFit, AFrameGivenWhileTheFitIsBusyIsJudgedToo) {
  struct Busy : QDialog {
    bool waited = false;
    void moveEvent(QMoveEvent* e) override {
      QDialog::moveEvent(e);
      if (waited || !windowHandle() || !windowHandle()->isExposed()) return;
      waited = true;
      xcb_connection_t* c = seen::connection();
      if (!c) return;
      xcb_flush(c);
      QElapsedTimer busy;
      busy.start();
      while (seen::frameExtents(this).isNull() && busy.elapsed() < 3000) QThread::msleep(5);
    }
  };
  Busy d;
  auto* layout = new QVBoxLayout(&d);
  layout->addWidget(new QListWidget);
  // Taller than any screen, placed so that its lower part lies past the
  // area: the fit moves it as soon as it is on the screen.
  d.resize(400, 2000);
  d.move(available().topLeft() + QPoint(20, 100));
  d.show();
  settle(&d);
  // The stand-in maps a window where the program puts it (real window
  // managers may place it inside at once).
  if (seen::windowManager() == "latewm") {
    EXPECT_TRUE(d.waited) << "the fit did not move the window";
  }
  EXPECT_FALSE(seen::frameExtents(&d).isNull() && onX11()) << "never framed";
  EXPECT_TRUE(seen::area(&d).contains(seen::frame(&d))) << text(seen::frame(&d)) << " in " << text(seen::area(&d));
}

// A tall dialog that can be resized, taller than any screen.
struct TallDialog : QDialog {
  TallDialog() {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QListWidget);
    resize(400, 2000);
  }
};

// Right after a window came on the screen the program may be busy for a
// while (a command that works right after it opened the window, or a loaded
// machine), and the window manager frames the window meanwhile: the frame is
// judged once the program handles events again, however long it was busy.
// Under the stand-in window manager with a frame larger than any expected
// (ui_x11_late_busy_*), the frame comes while the program is busy and the
// window has to be put right afterwards, in every run.
// Keeps the program busy for a second once the window it filters is first
// exposed (on the screen), as a command that works right after it opened
// the window does.
struct BusyOnceExposed : QObject {
  bool waited = false;
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Expose && !waited && static_cast<QWindow*>(o)->isExposed()) {
      waited = true;
      QThread::msleep(1000);
    }
    return false;
  }
};

TEST_F(WindowScreenFit, AFrameGivenWhileTheProgramIsBusyIsJudged) {
  BusyOnceExposed busy;
  TallDialog d;
  d.winId();
  d.windowHandle()->installEventFilter(&busy);
  d.show();
  // Then the program runs freely.
  QDeadlineTimer deadline(2000);
  while (!deadline.hasExpired()) letRun(20);
  settle(&d);
  EXPECT_TRUE(busy.waited);
  EXPECT_FALSE(seen::frameExtents(&d).isNull() && onX11()) << "never framed";
  EXPECT_TRUE(seen::area(&d).contains(seen::frame(&d))) << text(seen::frame(&d)) << " in " << text(seen::area(&d));
}

// The configure requests a window has sent, as the stand-in window manager
// records them on it (value mask, x, y, width, height each); none elsewhere.
std::vector<std::vector<uint32_t>> requestsRecorded(QWidget* w) {
  xcb_connection_t* c = seen::connection();
  std::vector<std::vector<uint32_t>> out;
  if (!c) return out;
  const std::vector<uint32_t> v = seen::cardinals(c, xcb_window_t(w->winId()), "_QUOREL_LATEWM_REQUESTS");
  for (size_t i = 0; i + 5 <= v.size(); i += 5) out.emplace_back(v.begin() + long(i), v.begin() + long(i + 5));
  return out;
}

// A request the window manager loses (as in a state change of its own) is
// sent once more, and not again and again. Under the stand-in window manager
// that drops the first configure request that moves a window after it framed
// it, with a frame larger than any expected (ui_x11_late_lost_*), the fit's
// move into the frame is lost every run, and must come once more; elsewhere
// the window just ends inside.
TEST_F(WindowScreenFit, ARequestTheWindowManagerLostIsSentOnceMore) {
  TallDialog d;
  d.show();
  settle(&d);
  letRun(1000);  // the resend, should it come late
  settle(&d);
  EXPECT_TRUE(seen::area(&d).contains(seen::frame(&d))) << text(seen::frame(&d)) << " in " << text(seen::area(&d));
  const std::vector<std::vector<uint32_t>> sent = requestsRecorded(&d);
  std::map<std::vector<uint32_t>, int> times;
  for (const std::vector<uint32_t>& r : sent) ++times[r];
  for (const auto& [request, n] : times)
    EXPECT_LE(n, 2) << "sent " << n << " times: mask " << request[0] << ", " << int32_t(request[1]) << ", "
                    << int32_t(request[2]) << ", " << request[3] << " x " << request[4];
  const char* drop = std::getenv("LATEWM_DROP");
  if (seen::windowManager() != "latewm" || !drop || std::string(drop) != "1") return;
  // The request the stand-in dropped (its place among those sent, then the
  // request), and the same request sent again after it.
  const std::vector<uint32_t> dropped =
      seen::cardinals(seen::connection(), xcb_window_t(d.winId()), "_QUOREL_LATEWM_DROPPED");
  ASSERT_EQ(dropped.size(), 6u) << "not one request dropped";
  const std::vector<uint32_t> lost(dropped.begin() + 1, dropped.end());
  ASSERT_LT(dropped[0], sent.size());
  EXPECT_EQ(sent[dropped[0]], lost);
  EXPECT_NE(std::find(sent.begin() + long(dropped[0]) + 1, sent.end(), lost), sent.end())
      << "the lost request (mask " << lost[0] << ", " << int32_t(lost[1]) << ", " << int32_t(lost[2]) << ", "
      << lost[3] << " x " << lost[4] << ") was not sent again";
}

// A command that lets events run only now and then (once per row, every
// 300 ms), right after a window came on the screen: the program is busy
// between the rows, not throughout, and the window settles meanwhile (by the
// rule's own bound: gaps past the fit's tick count as busy, so that such a
// command advances the quiet live time by about a tick a row, and a window
// settles at the latest after twelve seconds of the wall clock); where a
// window manager moves windows, a move the user makes during the command
// stands, and the program sends no request that moves the window.
TEST_F(WindowScreenFit, AUsersMoveDuringACommandThatLetsEventsRunStands) {
  FrameWatch watch;
  QDialog d;
  d.resize(300, 200);
  d.show();
  watch.watch(&d);
  ASSERT_TRUE(watch.waitFor(&d, "frame", [](const std::optional<FrameWatch::Frame>& f, bool) {
    return f && f->extentsGiven;
  }));
  QDeadlineTimer exposed(kWindowManagerMs);
  while (!exposed.hasExpired() && !d.windowHandle()->isExposed()) letRun(10);
  ASSERT_TRUE(d.windowHandle()->isExposed()) << "on the screen, but the program had no exposure of it";
  // The stand-in window manager moves a window for a client message only
  // when told to (and then tells the window late, as a busy one does: the
  // server has the user's place before the program hears of it).
  const bool userMoves = onX11() && (seen::windowManager() != "latewm" || qEnvironmentVariableIsSet("LATEWM_MOVE"));
  const std::optional<FrameWatch::Frame> shown = watch.last(&d);
  const QPoint userPlace(-100, shown ? shown->rect.y() : 0);
  constexpr qint64 kSettledByMs = 12000 + 3000;  // the rule's wall-clock bound, and a margin
  bool settled = false, moved = false;
  int rowsAfter = 0;  // rows of the command after the window settled
  QElapsedTimer command;
  command.start();
  while (rowsAfter < 6 && (settled || command.elapsed() < kSettledByMs)) {
    // A row: 300 ms of work, then the events are let run. The user does not
    // wait for the rows: told the window has settled, at any moment of a
    // row, they act at once.
    QElapsedTimer row;
    row.start();
    while (row.elapsed() < 300) {
      QThread::msleep(10);
      if (settled || platform::qt::windowSettling(&d)) continue;
      settled = true;
      if (userMoves) {
        // The user drags it partly past the left edge (as the window
        // manager's move does: north-west gravity, the frame's place).
        askWindowManager(&d, "_NET_MOVERESIZE_WINDOW",
                         {1u | (1u << 8) | (1u << 9) | (2u << 12), uint32_t(userPlace.x()), uint32_t(userPlace.y()),
                          0, 0});
        moved = true;
      }
    }
    QCoreApplication::processEvents();
    if (settled) ++rowsAfter;
  }
  EXPECT_TRUE(settled) << "still settling after " << command.elapsed() << " ms of the command";
  if (moved) {
    // Where the window manager puts it, partly past the edge (as far as it
    // lets a window go: icewm only its border), it stays.
    ASSERT_TRUE(watch.waitFor(&d, "carry out the user's move of",
                              [](const std::optional<FrameWatch::Frame>& f, bool) { return f && f->rect.x() < 0; }));
    const QRect put = watch.last(&d)->rect;
    EXPECT_EQ(put.y(), userPlace.y()) << text(put);
    letRun(1000);  // a correction would come by now
    const std::optional<FrameWatch::Frame> after = watch.last(&d);
    ASSERT_TRUE(after.has_value()) << "off the screen after the user's move";
    EXPECT_EQ(after->rect, put) << text(after->rect);
  }
  watch.stop();
  EXPECT_EQ(watch.requests(), "");
}

// A frame watch judges what the program sent right before it stopped: it
// ends only once the server has taken in everything the program sent and
// the watch has read the server's record of it. Here the program's last
// request, a move of a window that lies inside, is still in its
// connection's buffer as the watch stops, in every run.
TEST_F(WindowScreenFit, AFrameWatchJudgesWhatTheProgramSentRightBeforeItStopped) {
  if (!onX11()) GTEST_SKIP() << "needs an X server (run in the X11 runs only)";
  QDialog d;
  d.resize(300, 200);
  d.show();
  settle(&d);
  FrameWatch watch;
  watch.watch(&d);
  const std::optional<FrameWatch::Frame> at = watch.last(&d);
  ASSERT_TRUE(at && seen::area(&d).contains(at->rect)) << "not inside before the move";
  xcb_connection_t* program = seen::connection();
  const uint32_t place[] = {uint32_t(at->client.x() + 10), uint32_t(at->client.y() + 10)};
  xcb_configure_window(program, xcb_window_t(d.winId()), XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, place);
  watch.stop();
  const std::string judged = watch.requests();
  EXPECT_NE(judged.find("ConfigureWindow"), std::string::npos) << "the last request was not judged:" << judged;
  // The program's own idea of the window is let catch up before it goes.
  QGuiApplication::sync();
  QCoreApplication::processEvents();
}

// A window manager that gets no time past the bound (stopped, as a starved
// one is for a while on a busy machine) fails the wait once, naming the
// window manager and what it did not do, and blames the program for
// nothing; given its time back, it frames the window, and the record of
// the test judges the program's requests as in any other.
TEST_F(WindowScreenFit, AWindowManagerStarvedPastTheBoundFailsByName) {
  if (!onX11()) GTEST_SKIP() << "needs an X server (run in the X11 runs only)";
  bool named = false;
  const pid_t group = pid_t(qEnvironmentVariableIntValue("QUOREL_WINDOW_MANAGER_GROUP", &named));
  ASSERT_TRUE(named && group > 1) << "the runner names no window manager (QUOREL_WINDOW_MANAGER_GROUP)";
  // Stopped at a moment it does not hold the server (a window manager grabs
  // it while it takes a window in or lets one go, and stopped then it would
  // stop every client): the server answers another client once the stop has
  // taken effect and the server has taken what it sent before. Its time back
  // however the test ends.
  struct Starved {
    pid_t group;
    bool stopped = false;
    explicit Starved(pid_t g) : group(g) {
      xcb_connection_t* other = xcb_connect(nullptr, nullptr);
      const auto answers = [other] {
        return std::async(std::launch::async, [other] {
          std::free(xcb_get_input_focus_reply(other, xcb_get_input_focus(other), nullptr));
        });
      };
      for (int attempt = 0; attempt < 20 && !stopped && !xcb_connection_has_error(other); ++attempt) {
        ::kill(-group, SIGSTOP);
        QThread::msleep(100);
        std::future<void> answered = answers();
        stopped = answered.wait_for(std::chrono::seconds(1)) == std::future_status::ready;
        if (stopped) continue;
        ::kill(-group, SIGCONT);
        answered.wait();
        QThread::msleep(200);
      }
      xcb_disconnect(other);
    }
    ~Starved() { ::kill(-group, SIGCONT); }
  };
  QDialog d;
  d.setObjectName("starved");
  d.resize(300, 200);
  {
    const Starved starved(group);
    ASSERT_TRUE(starved.stopped) << "the window manager held the server at every one of 20 stops";
    d.show();
    EXPECT_NONFATAL_FAILURE(settle(&d, 3000), "the window manager did not frame starved within 3 s");
  }
  settle(&d);
  const std::optional<FrameWatch::Frame> f = screenRecord()->last(&d);
  ASSERT_TRUE(f.has_value()) << "not framed once the window manager had its time back";
  EXPECT_TRUE(seen::area(&d).contains(f->rect)) << text(f->rect);
}

// A resize the user makes while the window settles, to a size between the
// window's size steps (a window manager that gives the size asked for): the
// window keeps the size and the size hints it has; the program tells the
// window manager no other size steps for a size it does not ask for, which
// a window manager would apply to the window. The resize under the stand-in
// that carries out the user's resizes as asked (ui_x11_late_user_resize_*);
// elsewhere (the real window managers keep to the steps) one more dialog
// that opens.
TEST_F(WindowScreenFit, AUsersResizeWhileTheWindowSettlesKeepsTheSizeHints) {
  QDialog d;
  d.resize(300, 200);
  d.show();
  QDeadlineTimer framed(kWindowManagerMs);
  while (!framed.hasExpired() && !(d.windowHandle()->isExposed() && seen::viewable(&d) &&
                                   (!onX11() || !seen::frameExtents(&d).isNull())))
    letRun(10);
  ASSERT_TRUE(seen::viewable(&d)) << "the window manager did not map the dialog within " << kWindowManagerMs / 1000
                                  << " s";
  if (!onX11() || seen::windowManager() != "latewm" || !qEnvironmentVariableIsSet("LATEWM_MOVE")) return;
  ASSERT_TRUE(platform::qt::windowSettling(&d)) << "settled before the user could act";
  const std::optional<QSize> base = seen::baseSize(&d);
  // A width an odd number of device pixels past the present one (off its
  // steps of two at a fractional scale factor) that a logical width gives.
  const QSize was = seen::frame(&d).marginsRemoved(seen::frameExtents(&d)).size();
  const qreal f = scale(&d);
  int width = was.width() + 1;
  while (width < was.width() + 8 && qRound(qRound(width / f) * f) != width) width += 2;
  const QSize user(width, was.height());
  askWindowManager(&d, "_NET_MOVERESIZE_WINDOW",
                   {1u | (1u << 10) | (1u << 11) | (2u << 12), 0, 0, uint32_t(user.width()), uint32_t(user.height())});
  auto size = [&d] { return seen::frame(&d).marginsRemoved(seen::frameExtents(&d)).size(); };
  QDeadlineTimer resized(5000);
  while (!resized.hasExpired() && size() == was) letRun(10);
  QDeadlineTimer settled(15000);
  while (!settled.hasExpired() && platform::qt::windowSettling(&d)) letRun(10);
  letRun(500);  // the program's last requests reach the server
  EXPECT_EQ(seen::baseSize(&d), base);
  EXPECT_EQ(size(), user) << "was " << was.width() << " x " << was.height();
}

// The window manager may change a window's frame while the program is busy
// until past the time the window settles at the latest (a command that runs
// for many seconds right after the window appeared): before the window is
// let go, what the server has is looked at, and the new frame is judged.
// Nor is the time the program was busy quiet time: a window manager busy
// too may change the frame only once the program, busy for longer than a
// window settles without a change, handles events again, and the change is
// judged. The test acts as the window manager, reporting a frame with a
// title bar taller than any before (a window is fitted with a frame as large
// as any of its kind had), before the program is busy or after.
TEST_F(WindowScreenFit, AFrameChangedWhileTheProgramIsBusyUntilTheWindowSettlesIsJudged) {
  if (!onX11()) GTEST_SKIP() << "needs an X server (run in the X11 runs only)";
  struct Case {
    unsigned long busyMs;  // longer than a window settles quietly, or by the wall clock
    bool changedBefore;    // the frame changed right after the program was busy, or before
    int taller;            // the title bar's growth
  };
  for (const Case& run : {Case{1000, false, 120}, Case{12500, true, 240}}) {
    SCOPED_TRACE(run.changedBefore ? "changed, then busy for longer than a window settles"
                                   : "busy for longer than a window settles quietly, then changed");
    TallDialog d;
    d.show();
    QDeadlineTimer framed(kWindowManagerMs);
    while (!framed.hasExpired() && (seen::frameExtents(&d).isNull() || platform::qt::windowFitPending(&d)))
      letRun(5);
    ASSERT_FALSE(seen::frameExtents(&d).isNull())
        << "the window manager did not frame the dialog within " << kWindowManagerMs / 1000 << " s";
    ASSERT_TRUE(platform::qt::windowSettling(&d));
    const QMargins taller = seen::frameExtents(&d) + QMargins(0, run.taller, 0, 0);
    const auto change = [&] {
      xcb_connection_t* c = seen::connection();
      // Stored as left, right, top, bottom.
      const uint32_t extents[] = {uint32_t(taller.left()), uint32_t(taller.right()), uint32_t(taller.top()),
                                  uint32_t(taller.bottom())};
      xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(d.winId()), seen::atom(c, "_NET_FRAME_EXTENTS"),
                          XCB_ATOM_CARDINAL, 32, 4, extents);
      xcb_flush(c);
    };
    if (run.changedBefore) change();
    QThread::msleep(run.busyMs);
    if (!run.changedBefore) {
      letRun(200);  // the program handles events again
      change();
    }
    letRun(1000);
    EXPECT_EQ(seen::frameExtents(&d), taller);
    QDeadlineTimer rest(15000);
    while (!rest.hasExpired() && platform::qt::windowSettling(&d)) letRun(20);
    EXPECT_FALSE(platform::qt::windowSettling(&d));
    EXPECT_TRUE(seen::area(&d).contains(seen::frame(&d))) << text(seen::frame(&d)) << " in " << text(seen::area(&d));
  }
}

// A window the user minimised and restored comes back where the window
// manager and the user had it, even partly past the screen's edge, and stays
// where the user moves it right away: coming back from being minimised is
// not a new showing, and the window does not settle anew. A window of its
// own (fluxbox and icewm minimise no dialog).
TEST_F(WindowScreenFit, AMinimisedWindowComesBackWhereTheUserLeftIt) {
  if (!onX11() || seen::windowManager() == "latewm") GTEST_SKIP() << "needs a window manager that minimises";
  QWidget d;
  d.resize(300, 200);
  d.show();
  settle(&d);
  QDeadlineTimer rest(10000);
  while (!rest.hasExpired() && platform::qt::windowSettling(&d)) letRun(50);
  letRun(300);  // and has let it go
  xcb_connection_t* c = seen::connection();
  const xcb_window_t id = xcb_window_t(d.winId());
  auto send = [&d](const char* type, std::initializer_list<uint32_t> data) { askWindowManager(&d, type, data); };
  auto waitFor = [](auto&& done) {
    QDeadlineTimer deadline(kWindowManagerMs);
    while (!deadline.hasExpired() && !done()) letRun(10);
    return done();
  };
  // The window's frame as the window manager last put it on the screen
  // (the server's record), an empty one while it is off the screen.
  auto frameOf = [](FrameWatch& watch, QWidget* w) {
    const std::optional<FrameWatch::Frame> f = watch.last(w);
    return f ? f->rect : QRect();
  };
  // The user drags it partly past the left edge (as the window manager's
  // move does: north-west gravity, the frame's place, from the user), as far
  // as the window manager lets a window go (icewm only its border).
  // Every request of the program from here on: none moves the window the
  // user has put.
  FrameWatch watch;
  watch.watch(&d);
  const QRect before = frameOf(watch, &d);
  ASSERT_TRUE(before.isValid()) << "not on the screen before the user's move";
  const int x = -150, y = before.y();
  send("_NET_MOVERESIZE_WINDOW", {1u | (1u << 8) | (1u << 9) | (2u << 12), uint32_t(x), uint32_t(y), 0, 0});
  ASSERT_TRUE(watch.waitFor(&d, "carry out the user's move of",
                            [y](const std::optional<FrameWatch::Frame>& f, bool) {
                              return f && f->rect.x() < 0 && f->rect.y() == y;
                            }))
      << text(frameOf(watch, &d));
  settle(&d);
  const QRect left = frameOf(watch, &d);
  ASSERT_EQ(left.y(), y) << text(left);
  // The state the window manager gives the window (WM_STATE): 1 normal, 3
  // iconic (minimised).
  auto wmState = [c, id] {
    const xcb_atom_t type = seen::atom(c, "WM_STATE");
    xcb_get_property_reply_t* r = xcb_get_property_reply(c, xcb_get_property(c, 0, id, type, type, 0, 2), nullptr);
    uint32_t state = 0;
    if (r && r->format == 32 && r->type == type && xcb_get_property_value_length(r) >= 4)
      state = *static_cast<const uint32_t*>(xcb_get_property_value(r));
    std::free(r);
    return state;
  };
  // Minimised (the window manager must really have minimised it, and the
  // program know it, or the way back would be no way back from being
  // minimised), and restored.
  send("WM_CHANGE_STATE", {3});  // iconic
  ASSERT_TRUE(waitFor([&] { return wmState() == 3 && !watch.last(&d) && d.isMinimized(); }))
      << "not minimised within " << kWindowManagerMs / 1000 << " s: WM_STATE " << wmState();
  letRun(300);
  send("_NET_ACTIVE_WINDOW", {2, XCB_CURRENT_TIME, 0});
  ASSERT_TRUE(waitFor([&] { return watch.last(&d) && wmState() == 1 && !d.isMinimized(); }))
      << "not restored within " << kWindowManagerMs / 1000 << " s: WM_STATE " << wmState();
  const double restoredMs = watch.elapsedMs();
  ASSERT_TRUE(watch.waitFor(&d, "put back where the user left",
                            [&left](const std::optional<FrameWatch::Frame>& f, bool) { return f && f->rect == left; }))
      << text(frameOf(watch, &d));
  // The user drags it a little further at once, while a window just shown
  // would still be settling: it stays where the user puts it too. (The size
  // is given as well: fluxbox takes the frame's height for the client's
  // where none is given.)
  const QRect put = left.translated(20, 30);
  const QSize client = watch.last(&d)->client.size();
  send("_NET_MOVERESIZE_WINDOW", {1u | (15u << 8) | (2u << 12), uint32_t(put.x()), uint32_t(put.y()),
                                  uint32_t(client.width()), uint32_t(client.height())});
  ASSERT_TRUE(watch.waitFor(&d, "carry out the user's second move of",
                            [&put](const std::optional<FrameWatch::Frame>& f, bool) { return f && f->rect == put; }))
      << text(frameOf(watch, &d));
  settle(&d);
  letRun(1000);  // a correction would come by now
  const QRect stays = frameOf(watch, &d);
  watch.stop();
  EXPECT_EQ(stays, put);
  EXPECT_EQ(watch.requests(), "");
  // Once back (after the window manager's own animation, if it has one),
  // it stays there until the user moves it, and then where it was put.
  bool back = false, moved = false;
  const std::vector<FrameWatch::Frame> frames = watch.frames(&d);
  for (size_t i = 0; i < frames.size(); ++i) {
    const FrameWatch::Frame& f = frames[i];
    if (i + 1 < frames.size() && frames[i + 1].ms <= restoredMs) continue;  // before it came back
    back = back || f.rect == left;
    moved = moved || (back && f.rect == put);
    if (back) {
      EXPECT_EQ(f.rect, moved ? put : left) << f.ms << " ms";
    }
  }
}

// The platform's dialogs: a message and an input prompt of many lines, the
// file and the colour dialog open inside the area with their buttons
// reachable, and answer as usual.
TEST_F(WindowScreenFit, PlatformDialogsOpenInsideTheAvailableArea) {
  platform::qt::QtPlatform qtPlatform;
  const QRect area = available();
  std::string longText;
  for (int i = 1; i <= 120; ++i) longText += "Zeile " + std::to_string(i) + " einer langen Meldung\r\n";
  std::ostringstream faults;
  // Every frame of each dialog and every request the program sends about
  // it, judged as those of the program's own windows.
  FrameWatch watch;
  // Looks at the modal dialog the next call opens, once it is on the screen
  // (the platform may run events before it shows it), then closes it with
  // the button of that name (or cancels it).
  std::function<void(const char*, const char*, QDeadlineTimer)> lookOnceShown;
  lookOnceShown = [&](const char* what, const char* press, QDeadlineTimer until) {
    QTimer::singleShot(10, [&faults, &watch, &lookOnceShown, what, press, until] {
      QWidget* d = QApplication::activeModalWidget();
      if (!d || !d->windowHandle() || !d->windowHandle()->isExposed()) {
        if (!until.hasExpired()) {
          lookOnceShown(what, press, until);
        } else if (!d) {
          faults << "\n  " << what << ": no dialog";
        } else if (auto* dialog = qobject_cast<QDialog*>(d)) {
          faults << "\n  " << what << ": not on the screen within " << kWindowManagerMs / 1000
                 << " s (not mapped by the window manager, or no exposure of it)";
          dialog->reject();
        }
        return;
      }
      if (d->objectName().isEmpty()) d->setObjectName(QString::fromUtf8(what));
      watch.watch(d);
      settle(d);
      if (onX11() && watch.frames(d).empty()) faults << "\n  " << what << " never seen";
      if (!seen::area(d).contains(seen::frame(d)))
        faults << "\n  " << what << " opens at " << text(seen::frame(d)) << " in " << text(seen::area(d));
      for (const std::string& b : unreachableButtons(d)) faults << "\n  " << what << "/" << b << " unreachable";
      if (auto* b = *press ? d->findChild<QAbstractButton*>(QString::fromUtf8(press)) : nullptr) {
        b->click();
      } else if (auto* dialog = qobject_cast<QDialog*>(d)) {
        dialog->reject();
      }
    });
  };
  auto look = [&](const char* what, const char* press) {
    lookOnceShown(what, press, QDeadlineTimer(kWindowManagerMs));
  };
  look("message", "OK");
  EXPECT_EQ(platform::MsgBox(longText), platform::kIdOK);
  look("short message", "Nein");
  EXPECT_EQ(platform::MsgBox("Notbremse ziehen?", platform::kMbYesNo), platform::kIdNo);
  look("input", "OK");
  EXPECT_EQ(platform::InputBox(longText, "Eingabe", "42"), "42");
  look("file", "");
  platform::CommonDialog file;
  file.DialogTitle = "Öffnen";
  file.Filter = "Fixbilder|*.fix|Alle Dateien|*.*|";
  EXPECT_FALSE(file.ShowOpen());
  look("colour", "");
  EXPECT_FALSE(platform::ChooseColor(0x0000FF).has_value());
  watch.stop();
  faults << watch.outside() << watch.movedOnItsOwn();
  EXPECT_EQ(faults.str(), "") << "on " << area.width() << " x " << area.height() << ":" << faults.str();
}


// Whether the window manager offers what the atom names (_NET_SUPPORTED).
bool offered(const char* what) {
  xcb_connection_t* c = seen::connection();
  if (!c) return false;
  const xcb_atom_t wanted = seen::atom(c, what);
  xcb_get_property_reply_t* r = xcb_get_property_reply(
      c, xcb_get_property(c, 0, seen::root(c), seen::atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 0, 4096), nullptr);
  bool found = false;
  if (r && r->format == 32 && r->type == XCB_ATOM_ATOM) {
    const auto* v = static_cast<const xcb_atom_t*>(xcb_get_property_value(r));
    found = std::find(v, v + xcb_get_property_value_length(r) / 4, wanted) != v + xcb_get_property_value_length(r) / 4;
  }
  std::free(r);
  return found;
}

// The first window of a kind no other window of the program has is mapped,
// inside, whether the window manager answers the question which frame it
// will give it (openbox) or leaves it unanswered (fluxbox); and so is the
// next one of that kind.
TEST_F(WindowScreenFit, TheFirstWindowsOfANewKindAreMappedInside) {
  // A tool window of a fixed size with a title bar and a minimise button only.
  struct OfItsKind : QWidget {
    explicit OfItsKind(int x)
        : QWidget(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint) {
      setFixedSize(240, 120);
      move(available().topLeft() + QPoint(x, 40));
    }
  };
  for (const int x : {40, 300}) {
    SCOPED_TRACE(x);
    OfItsKind w(x);
    w.show();
    settle(&w);
    if (onX11()) {
      EXPECT_TRUE(seen::viewable(&w)) << "never mapped";
    }
    EXPECT_TRUE(seen::area(&w).contains(seen::frame(&w))) << text(seen::frame(&w)) << " in " << text(seen::area(&w));
    if (onX11() && seen::windowManager() == "Openbox" && offered("_NET_REQUEST_FRAME_EXTENTS")) {
      EXPECT_FALSE(seen::frameExtents(&w).isNull());
    }
  }
}

// The program busy right before the first palette is mapped (a busy machine
// takes the processor from it there) while the window manager answers the
// program's last question about the palette's frame: the palette still opens
// where the program puts it, to the device pixel at a fractional scale. The
// test stands in for the busy machine: as the palette is about to be mapped
// (the toolkit tells its widget of the showing once more), it holds the
// program until the server has the window manager's answer. Run first in a
// process of its own (ui_x11_first_palette_*), where the palette waits for
// the window manager's answers before it is mapped.
TEST_F(WindowScreenFit, APaletteMappedAfterTheWindowManagersLastAnswerOpensWhereItIsPut) {
  struct BusyBeforeTheMap : QObject {
    bool eventFilter(QObject* o, QEvent* e) override {
      if (e->type() == QEvent::Show && dynamic_cast<QFDIAPLT*>(o) && ++shows == 2 && answers) {
        xcb_connection_t* c = seen::userConnection();
        const xcb_window_t id = xcb_window_t(static_cast<QWidget*>(o)->winId());
        QDeadlineTimer bound(5000);
        while (!(answered = seen::cardinals(c, id, "_NET_FRAME_EXTENTS").size() == 4) && !bound.hasExpired())
          QThread::msleep(1);
      }
      return false;
    }
    bool answers = false, answered = false;
    int shows = 0;
  } busy;
  busy.answers = onX11() && offered("_NET_REQUEST_FRAME_EXTENTS");
  paletteOpensBesideTheMainWindow(&busy);
  // Held for the window manager's answer, the palette was shown twice: the
  // answer to the last question came before the map.
  if (busy.shows == 2) {
    EXPECT_EQ(busy.answered, busy.answers) << "the window manager's last answer never came";
  }
  HFInstall(&hf);
}

}  // namespace window_screen_fit

namespace window_screen_fit {

std::string requestText(const std::vector<uint32_t>& r) {
  std::ostringstream os;
  os << "mask " << r[0] << ", " << int32_t(r[1]) << ", " << int32_t(r[2]) << ", " << r[3] << " x " << r[4];
  return os.str();
}

// Asks the window manager to maximise the window or take it back, as its
// title bar's button does.
void askMaximised(QWidget* w, bool maximised) {
  xcb_connection_t* c = seen::connection();
  xcb_client_message_event_t m{};
  m.response_type = XCB_CLIENT_MESSAGE;
  m.format = 32;
  m.window = xcb_window_t(w->winId());
  m.type = seen::atom(c, "_NET_WM_STATE");
  m.data.data32[0] = maximised ? 1 : 0;  // add or remove
  m.data.data32[1] = seen::atom(c, "_NET_WM_STATE_MAXIMIZED_VERT");
  m.data.data32[2] = seen::atom(c, "_NET_WM_STATE_MAXIMIZED_HORZ");
  m.data.data32[3] = 2;  // from the user
  xcb_send_event(c, 0, seen::root(c), XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&m));
  xcb_flush(c);
}

// Waits until what the X server has holds, the program handling each event
// as it comes meanwhile (see letRun()); by default within the runner's
// bound for a starved window manager.
template <typename Holds>
bool waitUntil(Holds holds, int ms = kWindowManagerMs) {
  QDeadlineTimer deadline(ms);
  while (!holds()) {
    if (deadline.hasExpired()) return false;
    letRun(10);
    QGuiApplication::sync();
  }
  return true;
}

// Whether the window is on the screen: exposed to the toolkit and viewable
// as the X server has it (its frame mapped too).
bool onScreen(QWidget* w) { return w->windowHandle()->isExposed() && seen::viewable(w); }

// The client area's place as the X server has it.
QPoint clientPlace(QWidget* w) { return seen::frame(w).marginsRemoved(seen::frameExtents(w)).topLeft(); }

// A window that tells the window manager no place of its own (a window, not
// a dialog, which the toolkit centres) is placed by the window manager; one
// that all but fills the area, with no more room to spare than its frame's
// borders, is given its place inside before the mapping, since a window
// manager may reckon without the borders and put the frame a border past
// the edge. It is inside from its first frame on, also where the program is
// busy right after the window came on the screen. Under the stand-in that
// places windows so (ui_x11_late_borderless_*) it would otherwise appear
// with its title bar past the area's top until the program is free again.
TEST_F(WindowScreenFit, AWindowThatAllButFillsTheAreaIsInsideFromItsFirstFrame) {
  FrameWatch watch;
  BusyOnceExposed busy;
  QWidget w;
  auto* layout = new QVBoxLayout(&w);
  layout->addWidget(new QListWidget);
  w.resize(4000, 4000);  // larger than any screen: the fit gives it the room there is
  w.winId();
  w.windowHandle()->installEventFilter(&busy);
  w.show();
  settle(&w);
  watch.stop();
  EXPECT_TRUE(seen::area(&w).contains(seen::frame(&w))) << text(seen::frame(&w)) << " in " << text(seen::area(&w));
  EXPECT_EQ(watch.outside(), "");
  if (!onX11()) return;
  const std::vector<FrameWatch::Frame> frames = watch.frames(&w);
  ASSERT_FALSE(frames.empty()) << "the window was never seen";
  EXPECT_TRUE(seen::area(&w).contains(frames.front().rect))
      << "first at " << text(frames.front().rect) << " in " << text(seen::area(&w));
}

// At one and a half times the scale a logical size is one of two device
// sizes (676 logical pixels are 1014, 677 are 1016), and a window manager
// may give a window a device size between them (1015, which the toolkit
// takes for 677): a window the window manager maps a device pixel taller
// than asked, filling the area's height exactly, fits as the window system
// has it and is not resized for the rounding. Under the stand-in that maps
// windows so (ui_x11_late_taller_*), the second of two tall dialogs, sized
// with the frame known from the first, gets just the area's height;
// elsewhere each ends inside, with no request that changes it once there.
TEST_F(WindowScreenFit, AWindowMappedADevicePixelTallerIsNotResizedForTheRounding) {
  for (const bool frameKnown : {false, true}) {
    SCOPED_TRACE(frameKnown ? "frame known" : "first of its kind");
    FrameWatch watch;
    TallDialog d;
    d.show();
    settle(&d);
    letRun(300);  // a late change would show by now
    watch.stop();
    const QRect frame = seen::frame(&d), area = seen::area(&d);
    EXPECT_TRUE(area.contains(frame)) << text(frame) << " in " << text(area);
    EXPECT_EQ(watch.requests(), "");
    if (frameKnown && latewmSetting("LATEWM_TALLER") == "1") {
      EXPECT_EQ(frame.height(), area.height()) << text(frame) << " in " << text(area);
    }
  }
}

// A reparenting window manager at work (on a busy machine) takes a window
// into its frame window and maps it there before it has placed and mapped
// the frame; meanwhile the toolkit counts the window as exposed, and the
// frame may lie anywhere, out of sight. The window is judged where the user
// sees it once its frame is on the screen, and in root coordinates: one the
// program put inside stays just there; one whose frame, larger than
// expected, reaches past the area's top is moved down to it, no further.
// Under the stand-in that frames windows so, with a frame larger than any
// expected (ui_x11_late_reparent_*), in every run; elsewhere they are two
// more windows that must end inside.
TEST_F(WindowScreenFit, AWindowMappedInAFrameThatIsPlacedLaterIsJudgedWhereTheUserSeesIt) {
  struct Case {
    const char* what;
    QPoint at;  // the client area's place, from the area's top-left
    bool topPast;
  };
  // The first is the first window of its kind in its run: placed before
  // the mapping with an allowance for the frame, which the stand-in's
  // exceeds.
  for (const Case& k : {Case{"frame past the top", {300, 0}, true}, Case{"inside", {300, 200}, false}}) {
    SCOPED_TRACE(k.what);
    QDialog d;
    d.setGeometry(QRect(available().topLeft() + k.at, QSize(300, 200)));
    d.show();
    EXPECT_TRUE(waitUntil([&d] { return onScreen(&d); }));
    settle(&d);
    EXPECT_TRUE(seen::area(&d).contains(seen::frame(&d))) << text(seen::frame(&d)) << " in " << text(seen::area(&d));
    if (latewmSetting("LATEWM_REPARENT").empty()) continue;
    const QRect a = seen::area(&d);
    const qreal f = scale(&d);
    const QPoint asked(a.x() + qRound(k.at.x() * f), a.y() + qRound(k.at.y() * f));
    const QPoint expected(asked.x(), k.topPast ? a.y() + seen::frameExtents(&d).top() : asked.y());
    // A starved window manager may carry out the program's last requests
    // (a lost one sent once more, a pixel off first) a while after the
    // window seemed at rest: the place as the server records it once they
    // are through, within the bound.
    FrameWatch* record = screenRecord();
    record->waitFor(&d, "carry out the program's place of", [&expected](const std::optional<FrameWatch::Frame>& f, bool) {
      return f && f->client.topLeft() == expected;
    });
    const std::optional<FrameWatch::Frame> at = record->last(&d);
    ASSERT_TRUE(at.has_value()) << "off the screen";
    EXPECT_EQ(at->client.topLeft(), expected) << "frame " << text(at->rect);
  }
}

// A window the program puts somewhere before it shows it tells the window
// manager that place; a busy window manager may pass the move on to the
// server only as it maps the window, and until then the server has the
// window where it was created (here at the area's top-left corner, its frame
// past the top). The window is placed before the mapping from where the
// program asked for it, not from where the server has it meanwhile: put
// inside, it opens just there. Under the stand-in that carries out the
// requests of a window not yet mapped only at its map request
// (ui_x11_late_hold_unmapped_*), the server has the old place in every run.
// The window is created with no place given (the toolkit puts it at the
// corner) or where the program first put it; either way it opens where it
// was put last, under every window manager, where its frame fits there.
TEST_F(WindowScreenFit, AWindowPutInsideBeforeTheServerHasItsPlaceOpensThere) {
  for (const bool placedFirst : {false, true}) {
    SCOPED_TRACE(placedFirst ? "created where the program first put it" : "created with no place given");
    QDialog d;
    d.resize(300, 200);
    if (placedFirst) d.setGeometry(QRect(available().topLeft(), d.size()));
    d.winId();
    const QPoint at(300, 200);  // from the area's top-left
    d.setGeometry(QRect(available().topLeft() + at, d.size()));
    d.show();
    EXPECT_TRUE(waitUntil([&d] { return onScreen(&d); }));
    settle(&d);
    EXPECT_TRUE(seen::area(&d).contains(seen::frame(&d))) << text(seen::frame(&d)) << " in " << text(seen::area(&d));
    if (!seen::connection()) continue;  // offscreen: no window manager frames it
    const QRect a = seen::area(&d);
    const qreal f = scale(&d);
    const QPoint put(a.x() + qRound(at.x() * f), a.y() + qRound(at.y() * f));
    const QMargins m = seen::frameExtents(&d);
    // Where its frame fits there (not on a small doubled screen), just there.
    if (!a.contains(QRect(put - QPoint(m.left(), m.top()), seen::frame(&d).size()))) continue;
    EXPECT_EQ(clientPlace(&d), put) << "frame " << text(seen::frame(&d));
  }
}

// A window may place itself as it is shown, after the fit has judged it (a
// dialog centres itself with the toolkit's own guess of its frame, a tall one
// at the area's top edge, its title bar above it): it is placed inside just
// before its window is mapped. Here the second dialog of its kind, whose
// frame the program knows, puts itself at the area's top as it is shown, and
// the program is busy from then until the window manager has shown its frame
// and a while more: the frame the user sees first lies inside. Under the
// stand-in that maps a window's frame a while after the window, where the
// window was at its map request (ui_x11_late_reparent_*), in every run.
TEST_F(WindowScreenFit, ADialogThatPlacesItselfAsItIsShownIsMappedInside) {
  {
    QDialog first;
    first.resize(300, 200);
    first.show();
    settle(&first);
  }
  struct AtTheTop : QDialog {
    void showEvent(QShowEvent* e) override {
      QDialog::showEvent(e);
      move(available().topLeft() + QPoint(300, 0));
    }
  };
  FrameWatch watch;
  AtTheTop d;
  d.resize(300, 200);
  d.show();
  if (xcb_connection_t* c = seen::connection()) {
    xcb_flush(c);
    QElapsedTimer busy;
    busy.start();
    while (!seen::viewable(&d) && busy.elapsed() < 3000) QThread::msleep(5);
    QThread::msleep(100);
  }
  settle(&d);
  watch.stop();
  EXPECT_EQ(watch.outside(), "");
  EXPECT_TRUE(seen::area(&d).contains(seen::frame(&d))) << text(seen::frame(&d)) << " in " << text(seen::area(&d));
}

// A window manager may move a window on its own to another place inside
// between two looks of the fit, after it carried out the fit's request, and
// tell the window only a while later (a reparenting one moves the frame, and
// the window hears of it by the window manager's word): the fit, which reads
// the server, must leave a window whose frame lies inside alone, however
// stale the toolkit's idea of its place. Under the stand-in that does so
// (ui_x11_late_shift_*), the program sends no request after that move, in
// every run; elsewhere it is one more window that must end inside.
TEST_F(WindowScreenFit, AWindowTheWindowManagerMovesInsideStaysWhereItIsPut) {
  QDialog d;
  // Its frame past the area's top: the fit moves it once framed.
  d.setGeometry(QRect(available().topLeft() + QPoint(300, 0), QSize(300, 200)));
  d.show();
  EXPECT_TRUE(waitUntil([&d] { return onScreen(&d); }));
  settle(&d);
  const std::string shift = latewmSetting("LATEWM_SHIFT");
  if (!shift.empty()) {
    // Until the toolkit has heard of the stand-in's move, and a while more.
    const auto shifted = [&d] { return latewmRecords(&d, "_QUOREL_LATEWM_SHIFTED", 3); };
    ASSERT_TRUE(waitUntil([&] { return !shifted().empty(); })) << "the stand-in never moved the window";
    const std::vector<uint32_t> moved = shifted().front();
    const QPoint put(static_cast<int32_t>(moved[1]), static_cast<int32_t>(moved[2]));
    const qreal f = scale(&d);
    EXPECT_TRUE(waitUntil([&] { return QPoint(qRound(d.geometry().x() * f), qRound(d.geometry().y() * f)) == put; }))
        << "never heard of the move";
    settle(&d);
    letRun(500);
    EXPECT_EQ(clientPlace(&d), put);
    const std::vector<std::vector<uint32_t>> sent = latewmRecords(&d, "_QUOREL_LATEWM_REQUESTS", 5);
    for (size_t i = moved[0]; i < sent.size(); ++i) ADD_FAILURE() << "sent after the move: " << requestText(sent[i]);
  }
  EXPECT_TRUE(seen::area(&d).contains(seen::frame(&d))) << text(seen::frame(&d)) << " in " << text(seen::area(&d));
}

// A window manager busy as a dialog is mapped may take the dialog in at the
// place and size of its first request (the toolkit's own size, while it
// centred the dialog) and give it its last size only afterwards; a program
// busy then hears of the map and of both sizes in one go, and its widget
// still has the first size while its window has the last. The fit judges the
// dialog as the window system has it: inside, it stays where it appeared, at
// the size it appeared with (where the first size is larger than the screen,
// a resizable dialog judged at it would be given the whole area). The test
// stands in for the busy program: as the news of the map comes in, it holds
// the program until the server has the dialog at its size. Under the
// stand-in that gives a window's later sizes after the map
// (ui_x11_late_size_after_map_*) each dialog opens where the toolkit centred
// it, in every run; elsewhere it is one more dialog that must not move.
TEST_F(WindowScreenFit, ADialogGivenItsSizeAfterTheMapStaysWhereItAppeared) {
  platform::qt::QtPlatform qtPlatform;
  struct BusyAtTheMap : QObject, QAbstractNativeEventFilter {
    bool eventFilter(QObject* o, QEvent* e) override {
      // The toolkit is about to map the dialog: its size is the one it asks
      // for.
      if (e->type() == QEvent::Show && !e->spontaneous() && o->isWindowType())
        for (QWidget* w : QApplication::topLevelWidgets())
          if (w->windowHandle() == o && w->isModal()) {
            dialog = w;
            const qreal f = w->devicePixelRatio();
            size = QSize(qRound(w->width() * f), qRound(w->height() * f));
          }
      return false;
    }
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
      if (held || !dialog || type != "xcb_generic_event_t") return false;
      const auto* e = static_cast<const xcb_generic_event_t*>(message);
      if ((e->response_type & 0x7F) != XCB_MAP_NOTIFY ||
          reinterpret_cast<const xcb_map_notify_event_t*>(e)->window != xcb_window_t(dialog->winId()))
        return false;
      held = true;
      xcb_connection_t* c = seen::userConnection();
      const xcb_window_t id = xcb_window_t(dialog->winId());
      QDeadlineTimer bound(10000);
      while (!sized && !bound.hasExpired()) {
        if (auto* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr)) {
          sized = QSize(g->width, g->height) == size;
          std::free(g);
        }
        if (!sized) QThread::msleep(2);
      }
      // What the server sent meanwhile reaches the toolkit's reader.
      QThread::msleep(100);
      return false;
    }
    QPointer<QWidget> dialog;
    QSize size;
    bool held = false, sized = false;
  };
  std::string longText;
  for (int i = 1; i <= 120; ++i) longText += "Zeile " + std::to_string(i) + " einer langen Meldung\r\n";
  struct Case {
    const char* what;
    const char* press;
    std::function<void()> open;
  };
  const Case cases[] = {
      {"message box", "Nein",
       [] { EXPECT_EQ(platform::MsgBox("Notbremse ziehen?", platform::kMbYesNo), platform::kIdNo); }},
      {"input", "OK", [&longText] { EXPECT_EQ(platform::InputBox(longText, "Eingabe", "42"), "42"); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    BusyAtTheMap busy;
    qApp->installEventFilter(&busy);
    if (onX11()) QCoreApplication::instance()->installNativeEventFilter(&busy);
    FrameWatch watch;
    std::ostringstream faults;
    QTimer::singleShot(10, [&faults, &k] {
      QWidget* d = nullptr;
      const bool shown = waitUntil([&d] {
        d = QApplication::activeModalWidget();
        return d && d->windowHandle() && d->windowHandle()->isExposed();
      }, 10000);
      if (!shown) {
        faults << "\n  no dialog";
        return;
      }
      settle(d);
      if (auto* b = d->findChild<QAbstractButton*>(QString::fromUtf8(k.press))) b->click();
    });
    k.open();
    QCoreApplication::instance()->removeNativeEventFilter(&busy);
    qApp->removeEventFilter(&busy);
    watch.stop();
    faults << watch.outside() << watch.movedOnItsOwn();
    EXPECT_EQ(faults.str(), "");
    if (!latewmSetting("LATEWM_SIZE_AFTER_MAP").empty()) {
      EXPECT_TRUE(busy.held && busy.sized) << "the dialog never came on the screen at its size";
    }
  }
}

// Back from maximised, a window manager takes steps (the place, then the
// size) and may announce the normal state after the first: the fit waits for
// the way back to end and leaves the window where the window manager puts
// it, inside; where that place lies partly past the edge (the user left the
// window so before maximising it) it moves the window inside, and sends a
// request the window manager lost once more. Under the stand-in that
// maximises so (ui_x11_late_maximise_*, one that loses the first request
// after the way back), every run; it runs there only.
TEST_F(WindowScreenFit, AWindowBackFromMaximisedInStepsEndsWhereTheWindowManagerPutsIt) {
  if (latewmSetting("LATEWM_MAXIMISE").empty()) {
    QDialog d;
    d.resize(400, 300);
    d.show();
    settle(&d);
    EXPECT_TRUE(seen::area(&d).contains(seen::frame(&d))) << text(seen::frame(&d)) << " in " << text(seen::area(&d));
    return;
  }
  const bool dropping = latewmSetting("LATEWM_DROP") == "restore";
  struct Case {
    const char* what;
    bool pastTheEdge;
  };
  for (const Case& k : {Case{"inside", false}, Case{"partly past the right edge", true}}) {
    SCOPED_TRACE(k.what);
    QDialog d;
    d.setGeometry(QRect(available().topLeft() + QPoint(200, 150), QSize(400, 300)));
    d.show();
    ASSERT_TRUE(waitUntil([&d] { return onScreen(&d); }));
    settle(&d);
    ASSERT_TRUE(waitUntil([&d] { return !platform::qt::windowSettling(&d); }, 15000));
    letRun(1000);  // the fit's last look at a settled window, before it lets it go
    const QRect a = seen::area(&d);
    if (k.pastTheEdge) {
      // The user drags it partly past the right edge; it settled, so that
      // stands.
      xcb_connection_t* c = seen::connection();
      const uint32_t x = uint32_t(a.right() - 200);
      xcb_configure_window(c, xcb_window_t(d.winId()), XCB_CONFIG_WINDOW_X, &x);
      xcb_flush(c);
      ASSERT_TRUE(waitUntil([&] { return clientPlace(&d).x() == int(x); }));
      letRun(200);
    }
    const QRect before(clientPlace(&d), seen::frame(&d).marginsRemoved(seen::frameExtents(&d)).size());
    ASSERT_EQ(k.pastTheEdge, !a.contains(seen::frame(&d))) << text(seen::frame(&d));
    askMaximised(&d, true);
    ASSERT_TRUE(waitUntil([&d] { return seen::maximisedByWindowManager(&d) && d.isMaximized(); }));
    letRun(200);
    const size_t sentBefore = latewmRecords(&d, "_QUOREL_LATEWM_REQUESTS", 5).size();
    askMaximised(&d, false);
    ASSERT_TRUE(waitUntil([&d] { return !seen::maximisedByWindowManager(&d) && !d.isMaximized(); }));
    // The second step, and then the fit's answer to it.
    EXPECT_TRUE(waitUntil([&] { return seen::frame(&d).marginsRemoved(seen::frameExtents(&d)).size() == before.size(); }));
    settle(&d);
    EXPECT_TRUE(waitUntil([&d] { return !platform::qt::windowSettling(&d); }, 15000));
    const QRect now = seen::frame(&d);
    EXPECT_TRUE(a.contains(now)) << text(now) << " in " << text(a);
    const std::vector<std::vector<uint32_t>> sent = latewmRecords(&d, "_QUOREL_LATEWM_REQUESTS", 5);
    if (!k.pastTheEdge) {
      EXPECT_EQ(clientPlace(&d), before.topLeft()) << "frame " << text(now);
      for (size_t i = sentBefore; i < sent.size(); ++i)
        ADD_FAILURE() << "sent on the way back: " << requestText(sent[i]);
      continue;
    }
    EXPECT_EQ(now.right(), a.right()) << text(now);
    EXPECT_EQ(clientPlace(&d).y(), before.y()) << text(now);
    if (!dropping) continue;
    // The fit's move on the way back, lost, and the same request after it.
    const std::vector<std::vector<uint32_t>> dropped = latewmRecords(&d, "_QUOREL_LATEWM_DROPPED", 6);
    ASSERT_EQ(dropped.size(), 1u) << "not one request dropped";
    const size_t at = dropped.front()[0];
    const std::vector<uint32_t> lost(dropped.front().begin() + 1, dropped.front().end());
    ASSERT_GE(at, sentBefore);
    ASSERT_LT(at, sent.size());
    const bool again = std::find(sent.begin() + long(at) + 1, sent.end(), lost) != sent.end();
    EXPECT_TRUE(again) << "the lost request (" << requestText(lost) << ") was not sent again";
  }
}

// Back from maximised, a window manager may announce the normal state while
// it keeps the window just where it had it maximised, its frame past the
// edges (icewm, for a window first mapped maximised): where nothing more
// comes, the fit puts the frame inside, at once: during a command that lets
// events run once per row, within the rows after the one in which the
// program heard of the normal state, not after waiting for a new size; where
// the window manager gives a normal geometry of its own within a refresh
// after its announcement, the user sees that one change alone, and the
// program has sent nothing. Under the stand-in that maximises so
// (ui_x11_late_maximise_kept_*), in every run where the stand-in keeps to its
// time; elsewhere three more windows shown maximised that must end inside
// once taken back. A request of the
// program's that came sooner than a refresh after the announcement fails the
// test (the stand-in measures it).
TEST_F(WindowScreenFit, AWayBackTheWindowManagerGivesWithinARefreshIsTheOnlyChange) {
  const bool standIn = latewmSetting("LATEWM_KEEP") == "1";
  // A refresh at 60 Hz; the program's clock counts whole milliseconds.
  constexpr uint32_t kOwnAfterMs = 5, kRefreshUs = 16700, kWaitedUs = 16000;
  const auto wayBack = [&](const bool own, const bool busy) {
    FrameWatch watch;
    // A light window: the fit's work on it takes a millisecond, so that how
    // soon the fit acts shows.
    QWidget d;
    d.resize(400, 300);
    d.showMaximized();
    ASSERT_TRUE(waitUntil([&d] { return onScreen(&d) && seen::maximisedByWindowManager(&d) && d.isMaximized(); }));
    settle(&d);
    const QRect a = seen::area(&d);
    if (standIn) {
      ASSERT_FALSE(a.contains(seen::frame(&d))) << "maximised within the area: " << text(seen::frame(&d));
    }
    if (standIn && own) {
      xcb_connection_t* c = seen::userConnection();
      xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(d.winId()),
                          seen::atom(c, "_QUOREL_LATEWM_OWN_WAY_BACK"), XCB_ATOM_CARDINAL, 32, 1, &kOwnAfterMs);
      xcb_flush(c);
    }
    const double wayBackMs = watch.elapsedMs();
    if (onX11()) {
      ASSERT_TRUE(unmaximiseByWindowManager(&d));
    } else {
      d.showNormal();
    }
    if (busy) {
      // A command that lets events run once per row (every 300 ms, busy
      // between): the program hears of the normal state in one row, and
      // puts a frame kept outside inside a refresh later, in one of the
      // next rows. (A wait for a new size that does not come would last
      // three quarters of a second of live time at least, a tick a row.)
      xcb_connection_t* program = seen::connection();
      std::vector<double> rowEnds;  // the server's time at the end of each row
      int heard = -1;  // the row in which the program heard of it
      for (int row = 0; row < 40 && (heard < 0 || row <= heard + 3); ++row) {
        QThread::msleep(300);
        QCoreApplication::processEvents();
        if (program) {
          xcb_flush(program);
          std::free(xcb_get_input_focus_reply(program, xcb_get_input_focus(program), nullptr));
        }
        rowEnds.push_back(watch.elapsedMs());
        if (heard < 0 && !d.isMaximized()) heard = row;
      }
      ASSERT_GE(heard, 0) << "the normal state never heard of";
      if (standIn && onX11()) {
        const auto asked = watch.askedFrom(&d, wayBackMs);
        EXPECT_TRUE(!asked.empty() && asked.front().ms <= rowEnds[size_t(heard) + 3])
            << "not put inside by the third row after the one that heard of the normal state (rows ended at "
            << rowEnds[size_t(heard)] << " ms and then every 300 ms; first request "
            << (asked.empty() ? std::string("none") : std::to_string(asked.front().ms) + " ms") << ")";
      }
    }
    ASSERT_TRUE(waitUntil([&d] { return !seen::maximisedByWindowManager(&d) && !d.isMaximized(); }));
    if (standIn && own) {
      ASSERT_TRUE(waitUntil([&d] { return !latewmRecords(&d, "_QUOREL_LATEWM_OWN_GEOMETRY", 2).empty(); }));
    }
    EXPECT_TRUE(waitUntil([&] { return a.contains(seen::frame(&d)); }));
    settle(&d);
    EXPECT_TRUE(waitUntil([&d] { return !platform::qt::windowSettling(&d); }, 15000));
    EXPECT_TRUE(a.contains(seen::frame(&d))) << text(seen::frame(&d)) << " in " << text(a);
    if (!standIn) return;
    // Whatever the load, a request of the fit's on the way back reaches the
    // window manager a refresh after its announcement or later.
    const std::vector<std::vector<uint32_t>> requests = latewmRecords(&d, "_QUOREL_LATEWM_REQUESTS", 5);
    for (const std::vector<uint32_t>& r : latewmRecords(&d, "_QUOREL_LATEWM_SINCE_ANNOUNCED", 2))
      EXPECT_GE(r[1], kWaitedUs) << "request " << r[0] << " ("
                                 << (r[0] < requests.size() ? requestText(requests[r[0]]) : "not recorded") << ") came "
                                 << r[1] << " us after the announcement";
    if (!own) return;
    const std::vector<uint32_t> given = latewmRecords(&d, "_QUOREL_LATEWM_OWN_GEOMETRY", 2).front();
    if (given[1] > kRefreshUs) {
      // A starved stand-in: its way back came later than a refresh, after
      // which the fit may have acted.
      std::cout << "[ note     ] the stand-in gave its way back " << given[1] << " us after its announcement\n";
      return;
    }
    for (size_t i = given[0]; i < requests.size(); ++i)
      ADD_FAILURE() << "sent on the way back: " << requestText(requests[i]);
  };
  struct Case {
    const char* what;
    bool own, busy;
  };
  for (const Case& k : {Case{"kept where it was maximised", false, false},
                        Case{"with a way back of the window manager's own", true, false},
                        Case{"kept where it was maximised, during a command", false, true}}) {
    SCOPED_TRACE(k.what);
    wayBack(k.own, k.busy);
  }
}

// A window shown maximised that the window manager takes off the screen while
// it still settles (the user sends it to another desktop) and maximises anew
// there, for a work area grown shorter: not on the screen, it is still
// maximised, and its size is the window manager's; the program sends no
// request for it after the one that mapped it. Under the stand-in that does
// so (ui_x11_late_maximise_away_*), every run; elsewhere one more window shown
// maximised that must be maximised on the screen.
TEST_F(WindowScreenFit, AMaximisedWindowTakenOffTheScreenIsTheWindowManagers) {
  const bool standIn = !latewmSetting("LATEWM_AWAY").empty();
  FrameWatch watch;
  QWidget d;
  d.resize(400, 300);
  d.showMaximized();
  // Everything the program sent up to the map request has reached the
  // server by now.
  if (xcb_connection_t* program = seen::connection()) {
    xcb_flush(program);
    std::free(xcb_get_input_focus_reply(program, xcb_get_input_focus(program), nullptr));
  }
  const double mappedMs = watch.elapsedMs();
  if (!standIn) {
    EXPECT_TRUE(waitUntil([&d] { return onScreen(&d) && d.isMaximized(); }));
    return;
  }
  ASSERT_TRUE(waitUntil([&d] { return !latewmRecords(&d, "_QUOREL_LATEWM_AWAY", 1).empty(); }));
  EXPECT_TRUE(waitUntil([&d] { return !platform::qt::windowSettling(&d); }, 15000));
  watch.stop();
  EXPECT_FALSE(seen::viewable(&d));
  EXPECT_TRUE(d.isMaximized());
  for (const auto& asked : watch.askedFrom(&d, mappedMs))
    ADD_FAILURE() << "asked for a place or size at " << asked.ms << " ms (mapped by " << mappedMs << " ms)";
}

// Tells the stand-in that answers the question for a frame only when told
// (LATEWM_ANSWER=told) to answer every question asked so far, from the
// test's own connection.
void tellTheStandInToAnswer() {
  xcb_connection_t* c = seen::userConnection();
  const uint32_t now = 1;
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, seen::root(c), seen::atom(c, "_QUOREL_LATEWM_ANSWER"),
                      XCB_ATOM_CARDINAL, 32, 1, &now);
  xcb_flush(c);
}

// An event of the program's own, posted before a window is shown and so
// handled after the showing: whether the window system had been asked to
// map the window by then.
class AfterTheShowing {
 public:
  explicit AfterTheShowing(QWidget* w) {
    QTimer::singleShot(0, w, [this, w] {
      ran_ = true;
      mapped_ = w->windowHandle() && w->windowHandle()->isVisible();
    });
  }
  AfterTheShowing(const AfterTheShowing&) = delete;
  AfterTheShowing& operator=(const AfterTheShowing&) = delete;
  bool handled() { return waitUntil([this] { return ran_; }); }
  bool mapped() const { return mapped_; }

 private:
  bool ran_ = false;
  bool mapped_ = false;
};

// The first window of a kind waits, unmapped, for the window manager to say
// which frame it will give it, and the program runs on meanwhile: the window
// is mapped once the answer has come, where its frame then lies inside,
// though the window manager tells it another place with the answer (as
// openbox does); where no answer comes, it is mapped a while later all the
// same, and a window manager that answered nothing is asked no more. A
// window shown maximised does not wait. Under
// the stand-in that answers only when told (ui_x11_late_answer_*), the test
// tells it only once the program has handled an event of its own after the
// showing, and every run, and the program is busy right after showing the
// window that gets an answer; elsewhere they are three more windows that
// must open inside.
TEST_F(WindowScreenFit, TheFirstWindowOfAKindIsMappedOnceTheWindowManagerSaysItsFrame) {
  struct OfItsKind : QDialog {
    // At the place of its frame (as a form the program places), or of its
    // client area.
    OfItsKind(Qt::WindowFlags decorations, QPoint at, bool framePlace = false)
        : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | decorations) {
      setFixedSize(260, 140);
      if (framePlace) {
        move(available().topLeft() + at);
      } else {
        setGeometry(QRect(available().topLeft() + at, size()));
      }
    }
    // The program's own handling of the showing (a form's activation)
    // runs once for each showing.
    void showEvent(QShowEvent* e) override {
      ++shows;
      QDialog::showEvent(e);
    }
    int shows = 0;
  };
  const bool told = latewmSetting("LATEWM_ANSWER") == "told";
  if (told) {
    // Hidden again before the answer came, and shown once more: mapped.
    // (Under a window manager that maps the window at once this asks it to
    // map, withdraw and map a window within a moment, which fluxbox loses
    // now and then.)
    OfItsKind d(Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint, {400, 10});
    d.show();
    QCoreApplication::processEvents();
    d.hide();
    QCoreApplication::processEvents();
    d.show();
    EXPECT_TRUE(waitUntil([&d] { return onScreen(&d); })) << "never mapped";
    settle(&d);
    EXPECT_TRUE(seen::area(&d).contains(seen::frame(&d))) << text(seen::frame(&d)) << " in " << text(seen::area(&d));
  }
  if (told) {
    // Shown maximised, the first of its kind: the window manager fits its
    // frame to the area, whatever frame it is, so the window is mapped at
    // once, with no wait for an answer.
    QDialog d(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint |
                           Qt::WindowCloseButtonHint);
    d.resize(260, 140);
    AfterTheShowing after(&d);
    d.showMaximized();
    ASSERT_TRUE(after.handled());
    EXPECT_TRUE(after.mapped()) << "a window shown maximised held for the window manager's answer";
    EXPECT_TRUE(waitUntil([&d] { return onScreen(&d); })) << "never mapped";
    settle(&d);
  }
  // Answered: its frame where the program puts it, inside. Else the client
  // area 10 pixels below the area's top, inside only with no frame (a frame
  // larger than expected puts the title bar above it).
  struct Case {
    const char* what;
    Qt::WindowFlags decorations;
    bool answered;
    bool waits;  // held unmapped for an answer under the stand-in
    QPoint at;
  };
  for (const Case& k : {Case{"answered", Qt::WindowTitleHint, true, true, {200, 100}},
                        Case{"left unanswered", Qt::WindowTitleHint | Qt::WindowCloseButtonHint, false, true, {200, 10}},
                        Case{"after one left unanswered", Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint, false,
                             false, {200, 10}}}) {
    SCOPED_TRACE(k.what);
    FrameWatch watch;
    OfItsKind d(k.decorations, k.at, k.answered);
    AfterTheShowing after(&d);
    d.show();
    // A command working on right after it showed the window, for longer
    // than the program waits for an answer: the window manager, which
    // answers once the program has looked at its events, is no window
    // manager that never answers.
    if (told && k.answered) QThread::msleep(1200);
    ASSERT_TRUE(after.handled());
    if (told && k.answered) tellTheStandInToAnswer();
    EXPECT_TRUE(waitUntil([&d] { return onScreen(&d); })) << "never mapped";
    settle(&d);
    watch.stop();
    EXPECT_EQ(watch.outside(), "");
    EXPECT_EQ(watch.movedOnItsOwn(), "");
    EXPECT_TRUE(seen::area(&d).contains(seen::frame(&d))) << text(seen::frame(&d)) << " in " << text(seen::area(&d));
    EXPECT_EQ(d.shows, 1);
    if (!told) continue;
    EXPECT_EQ(!after.mapped(), k.waits) << (k.waits ? "asked to map the window before the program ran on"
                                                : "held though the window manager is asked no more");
    EXPECT_TRUE(latewmRecords(&d, "_QUOREL_LATEWM_UNANSWERED_MAP", 1).empty() || !k.answered)
        << "mapped before the window manager answered";
    EXPECT_TRUE(latewmRecords(&d, "_QUOREL_LATEWM_ASKED_MAPPED", 1).empty())
        << "asked which frame it will get once mapped, its frame deleted";
    // Where the program put it: answered, its frame, not where the window
    // manager told the window it was; else across, below the top just as far
    // as the frame.
    const QRect a = seen::area(&d);
    const qreal f = scale(&d);
    const QPoint at(a.x() + qRound(k.at.x() * f), a.y() + qRound(k.at.y() * f));
    if (k.answered) {
      EXPECT_EQ(seen::frame(&d).topLeft(), at);
    } else {
      EXPECT_EQ(clientPlace(&d).x(), at.x());
    }
  }
}

// A fixed-size dialog taller than the screen becomes resizable in the fit
// (its controls in a scroll area), a kind of window that a window manager
// may frame larger (with handles): though the window manager has said which
// frame it gives the fixed-size dialog and says nothing more, the dialog is
// mapped with the frame expected for what it has become, inside from its
// first frame on. Under the stand-in that answers only when told and frames
// resizable windows larger (ui_x11_late_answer_resizable_*), the test tells
// it once, for the fixed-size dialog; elsewhere it is one more dialog that
// must open inside.
TEST_F(WindowScreenFit, ADialogTheFitMakesResizableIsMappedWithTheFrameOfItsNewKind) {
  FrameWatch watch;
  QDialog d(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
  d.setFixedSize(300, available().height() + 200);
  AfterTheShowing after(&d);
  d.show();
  ASSERT_TRUE(after.handled());
  if (latewmSetting("LATEWM_ANSWER") == "told") tellTheStandInToAnswer();
  EXPECT_TRUE(waitUntil([&d] { return onScreen(&d); })) << "never mapped";
  settle(&d);
  watch.stop();
  EXPECT_NE(d.minimumSize(), d.maximumSize()) << "not made resizable";
  EXPECT_EQ(watch.outside(), "");
  EXPECT_EQ(watch.movedOnItsOwn(), "");
  EXPECT_TRUE(seen::area(&d).contains(seen::frame(&d))) << text(seen::frame(&d)) << " in " << text(seen::area(&d));
}

// What the program had told the window system of each of its windows when it
// asked to map it, as the X server took its requests in: the place and size
// it last sent (each value where it sent one), and the flags and gravity of
// its size hints (whether they tell the window manager a place, and which
// point of the frame it is). A window manager maps the window by those.
class MapRequests {
 public:
  MapRequests() {
    xcb_connection_t* program = seen::connection();
    xcb_connection_t* user = seen::userConnection();
    if (!program || !user) return;
    const QByteArray name = qgetenv("DISPLAY");
    const char* display = name.isEmpty() ? nullptr : name.constData();
    own_ = xcb_connect(display, nullptr);
    if (xcb_connection_has_error(own_)) return;
    log_ = std::make_unique<ui_test::X11RequestLog>(
        display, xcb_get_setup(program)->resource_id_base, xcb_get_setup(user)->resource_id_base,
        xcb_get_setup(own_)->resource_id_base, [this](const ui_test::RecordedElement& e) { heard(e); });
  }
  ~MapRequests() {
    log_.reset();
    if (own_) xcb_disconnect(own_);
  }
  MapRequests(const MapRequests&) = delete;
  MapRequests& operator=(const MapRequests&) = delete;

  bool recording() const { return log_ && log_->recording(); }

  // What the program had sent about the window at its first map request
  // since the log began; "not mapped" before that.
  std::string atMap(QWidget* w) {
    if (!recording()) return "not recorded";
    xcb_flush(seen::connection());
    log_->mark();
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = sent_.find(xcb_window_t(w->winId()));
    if (it == sent_.end() || !it->second.mapped) return "not mapped";
    const Sent& s = it->second;
    std::ostringstream os;
    const auto value = [&os](const char* name, const std::optional<int>& v) {
      os << name << " " << (v ? std::to_string(*v) : std::string("none")) << ", ";
    };
    value("x", s.x);
    value("y", s.y);
    value("width", s.width);
    value("height", s.height);
    os << "hint flags " << s.flags << ", gravity " << s.gravity;
    return os.str();
  }

 private:
  struct Sent {
    std::optional<int> x, y, width, height;
    uint32_t flags = 0, gravity = 0;
    bool mapped = false;
  };

  void heard(const ui_test::RecordedElement& e) {
    if (e.from != ui_test::RecordedElement::From::Program || !e.request) return;
    using Kind = ui_test::WindowRequest::Kind;
    const ui_test::WindowRequest& r = *e.request;
    std::lock_guard<std::mutex> lock(mutex_);
    Sent& s = sent_[r.window];
    if (s.mapped) {
      s.mapped = r.kind != Kind::Unmap;  // shown anew, it is mapped anew
      return;
    }
    if (r.kind == Kind::NormalHints) {
      s.flags = r.hintFlags;
      s.gravity = r.hintGravity.value_or(0);
    } else if (r.kind == Kind::Configure) {
      for (auto [to, from] : {std::pair{&s.x, &r.x}, std::pair{&s.y, &r.y}, std::pair{&s.width, &r.width},
                              std::pair{&s.height, &r.height}})
        if (*from) *to = *from;
    } else if (r.kind == Kind::Map) {
      s.mapped = true;
    }
  }

  xcb_connection_t* own_ = nullptr;
  std::unique_ptr<ui_test::X11RequestLog> log_;
  std::mutex mutex_;
  std::map<xcb_window_t, Sent> sent_;
};

// Whether the window manager has made the window the active one, as it tells
// pagers and panels (_NET_ACTIVE_WINDOW on the root).
bool activeByWindowManager(QWidget* w) {
  xcb_connection_t* c = seen::connection();
  if (!c) return false;
  xcb_get_property_reply_t* r = xcb_get_property_reply(
      c, xcb_get_property(c, 0, seen::root(c), seen::atom(c, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 0, 1), nullptr);
  bool active = false;
  if (r && r->format == 32 && r->type == XCB_ATOM_WINDOW && xcb_get_property_value_length(r) >= 4)
    active = *static_cast<const xcb_window_t*>(xcb_get_property_value(r)) == xcb_window_t(w->winId());
  std::free(r);
  return active;
}

// Under the stand-in that answers the question for a frame only when told
// (LATEWM_ANSWER=told): tells it to answer every question asked so far.
void answerIfTold() {
  if (latewmSetting("LATEWM_ANSWER") == "told") tellTheStandInToAnswer();
}

// Looks at the modal dialog the program opens next, once it is on the screen
// and has come to rest, then closes it with a click on its button of that
// name.
void lookAtTheNextModal(const std::function<void(QWidget*)>& look, const char* press, QDeadlineTimer until) {
  QTimer::singleShot(10, [look, press, until] {
    QWidget* d = QApplication::activeModalWidget();
    if (!d || !onScreen(d)) {
      answerIfTold();
      if (!until.hasExpired()) {
        lookAtTheNextModal(look, press, until);
        return;
      }
      ADD_FAILURE() << "the window manager did not show the dialog within " << kWindowManagerMs / 1000 << " s";
      if (auto* dialog = qobject_cast<QDialog*>(d)) dialog->reject();
      return;
    }
    settle(d);
    look(d);
    if (auto* b = d->findChild<QAbstractButton*>(QString::fromUtf8(press))) {
      QTest::mouseClick(b, Qt::LeftButton);
    } else if (auto* dialog = qobject_cast<QDialog*>(d)) {
      ADD_FAILURE() << "no button " << press;
      dialog->reject();
    }
  });
}

// The first opening of a window in a start goes out to the window system
// just as every later one: the window is held unmapped until the window
// manager has said which frame its kind gets, and then mapped with the place
// the program and the toolkit gave it (a dialog centred over the main
// window), the size hints that tell the window manager that place, and the
// frame the window manager answered. So the requests at the map (place,
// size, the hints' flags and gravity) and the frame the window comes to rest
// in are those of the next opening. The windows of the user's report, each
// opened twice right after the start, as the menus open them: a message box
// as the first window after the start, the dump window, the register panel
// and the globe dialog (made resizable where it is taller than the screen).
// Run in processes of their own (ui_x11_first_openings_*): under icewm and
// under the stand-in that maps a window telling no place of its own at the
// area's corner and answers the question (as icewm places it), and under
// openbox at scales 1 and 2.
TEST_F(WindowScreenFit, TheFirstOpeningOfAWindowGoesOutAsTheNext) {
  platform::qt::QtPlatform qtPlatform;
  MapRequests log;
  ASSERT_TRUE(log.recording()) << "the X server records nothing";
  {
    HF main;
    open(&main);
    // The user works in the main window, which the window manager has made
    // the active one (again, once a window opened from it is closed): the
    // program's message boxes belong to it.
    const auto mainActive = [&main] {
      return !offered("_NET_ACTIVE_WINDOW") ||
             waitUntil([&main] { return activeByWindowManager(&main) && QApplication::activeWindow() == &main; },
                       kWindowManagerMs);
    };
    using Look = std::function<void(QWidget*)>;
    // Shows a window the program opened, lets it come to rest and looks at it.
    const auto shown = [](QWidget* w, const Look& look) {
      answerIfTold();
      EXPECT_TRUE(waitUntil(
          [w] {
            answerIfTold();
            return onScreen(w);
          },
          kWindowManagerMs))
          << "the window manager did not show " << w->objectName().toStdString() << " within "
          << kWindowManagerMs / 1000 << " s";
      settle(w);
      look(w);
    };
    struct Opening {
      const char* what;
      std::function<void(const Look&)> open;  // opens the window, looks at it and closes it
    };
    const std::vector<Opening> openings = {
        {"Globussegmente > Kurzinformation",
         [](const Look& look) {
           lookAtTheNextModal(look, "OK", QDeadlineTimer(kWindowManagerMs));
           int16_t index = 996;
           QRLMenuGlobe(index);
         }},
        {"Bildverwaltung > Dump",
         [&shown](const Look& look) {
           QFSHODMPShow(false);
           shown(QFSHODMPForm.get(), look);
           QFSHODMPUnload();
         }},
        {"Extras > Registerschalttafel",
         [&shown](const Look& look) {
           QFDIARMNShow();
           shown(QFDIARMNForm.get(), look);
           QFDIARMNUnload();
         }},
        {"Globussegmente > Einstellungen",
         [&shown](const Look& look) {
           QFDIAGLOShow();
           QFDIAGLO* globe = QFDIAGLOForm.get();
           shown(globe, look);
           globe->Abbrechen->click();
         }},
    };
    for (const Opening& o : openings) {
      SCOPED_TRACE(o.what);
      std::string sent[2];
      QRect frame[2];
      for (int time = 0; time < 2; ++time) {
        ASSERT_TRUE(mainActive()) << "the window manager did not make the main window the active one within "
                                  << kWindowManagerMs / 1000 << " s";
        o.open([&](QWidget* w) {
          sent[time] = log.atMap(w);
          frame[time] = seen::frame(w);
        });
        QCoreApplication::processEvents();
        flushDeletes();
      }
      EXPECT_EQ(sent[0], sent[1]) << "the requests at the map: first, then second opening";
      EXPECT_EQ(text(frame[0]), text(frame[1])) << "the frame at rest: first, then second opening";
    }
  }
  HFInstall(&hf);
}

}  // namespace window_screen_fit
