// The screen fit's watcher: which windows are settling on the screen, when
// the fit judges them, and what it decided each time.
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QWindowStateChangeEvent>

#include <cstdint>
#include <iterator>
#include <map>
#include <optional>
#include <utility>

#include "platform/qt/screenfit.h"
#include "platform/qt/screenfit_parts.h"
#include "platform/qt/xserver.h"

namespace platform::qt {

namespace {

// Watches every showing of a window by the program. When it is shown, before
// the window system maps it, the fit sizes and places it with the frame known
// then or expected, and the window manager is asked which frame it will give
// (the first window of a kind is mapped once it has answered, or a second
// at most after, the program running on meanwhile).
// Then, while the window settles, the fit judges it again whenever its frame
// or its client area as the window system has them differ from what the last
// judgement reckoned with and asked for: the answer to that request, the
// window manager framing, moving or resizing it, the program's own moves
// and resizes, the way back from maximised, in whatever order they come. A
// window has settled once nothing has changed for a while of the time the
// program handled events (or, at the latest, a few seconds of it after it
// was shown): from then on it stays where the user puts it, and the watcher
// forgets it. A window coming back from being minimised is where it was.
class ScreenFitWatcher : public QObject, public QAbstractNativeEventFilter {
 public:
  explicit ScreenFitWatcher(QObject* parent) : QObject(parent) {
    // What the window system does with a request need not come as an event
    // the toolkit passes on (a request lost in a window manager's state
    // change, a place the toolkit already believed it had): while a window
    // has not reached what the fit asked for, it is looked at again.
    // On time to the millisecond: a late tick would count as busy time.
    recheck_.setTimerType(Qt::PreciseTimer);
    recheck_.setInterval(int(kTickMs));
    connect(&recheck_, &QTimer::timeout, this, [this] { recheck(); });
    clock_.start();
  }

  bool settling(const QWidget* w) const { return watched(w) != nullptr; }

  bool pending(const QWidget* w) const {
    const Settling* s = watched(w);
    if (!s) return false;
    if (s->queued || !s->exposed || !s->decided) return true;
    return windowPlace(w) != s->decided->asked;
  }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    heard();
    if (busy_) return QObject::eventFilter(o, e);
    switch (e->type()) {
      case QEvent::Show:
        // The window of a widget held unmapped, mapped now (see release()):
        // the toolkit tells the widget of that showing once more, which the
        // program has had already.
        if (o->isWidgetType())
          if (const Settling* s = watched(static_cast<QWidget*>(o)); s && s->held) return true;
        // Only the program's own showing: the window system's (a window
        // coming back from being minimised) finds the window where the
        // window manager and the user had it.
        if (!e->spontaneous() && o->isWidgetType() && screenFitted(static_cast<QWidget*>(o))) {
          shown(static_cast<QWidget*>(o));
        } else if (!e->spontaneous() && o->isWindowType()) {
          // The window system is about to map the window: a window that
          // places itself as it is shown (a message box centres itself once
          // it has its size) has done so by now.
          if (QWidget* w = widgetOf(static_cast<QWindow*>(o)))
            guarded([w] { placeAsMapped(w); });
        }
        break;
      case QEvent::Expose:
        if (auto* h = qobject_cast<QWindow*>(o); h && h->isExposed()) changed(h);
        break;
      case QEvent::Move:
      case QEvent::Resize:
        // The window manager's moves and resizes are judged; the program's
        // own place and size are its choice, and what the window manager
        // does after that is judged again. The fit's own come while it is
        // busy.
        if (o->isWidgetType() && static_cast<QWidget*>(o)->isWindow())
          if (QWindow* h = static_cast<QWidget*>(o)->windowHandle()) {
            if (e->spontaneous()) {
              changed(h);
            } else {
              placedByProgram(h);
            }
          }
        break;
      case QEvent::WindowStateChange:
        if (o->isWidgetType()) backFromMaximised(static_cast<QWidget*>(o), static_cast<QWindowStateChangeEvent*>(e));
        break;
      case QEvent::Hide:
        if (o->isWidgetType())
          if (QWindow* h = static_cast<QWidget*>(o)->windowHandle()) {
            letGo(h);
            settling_.erase(h);
            maximisedAt_.erase(h);
          }
        break;
      default:
        break;
    }
    return QObject::eventFilter(o, e);
  }

  // The window manager giving, changing or answering with a settling
  // window's frame: no event of the toolkit's tells of it.
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (settling_.empty() || type != "xcb_generic_event_t") return false;
    heard();
    xcb_connection_t* c = xserver::connection();
    if (!c) return false;
    const auto is = [](const QWidget* w, const QWindow* h, uint32_t window) {
      return w && w->windowHandle() == h && w->testAttribute(Qt::WA_WState_Created) && uint32_t(w->winId()) == window;
    };
    // Of what the window manager tells a held window with its answer, the
    // toolkit must not hear two things before the window is mapped: a place
    // the window does not have (openbox tells the window, not yet mapped,
    // its frame at the screen's corner), which the toolkit would take for
    // the window's and map it there, in place of the one the program and the
    // toolkit gave it; and the frame, through which the toolkit, told of it
    // before the map, reckons a place given for the frame and may map the
    // window a device pixel off at a fractional scale factor. The fit reads
    // the frame from the server; the window manager tells the window its
    // frame and its place again as it frames it.
    if (const std::optional<uint32_t> told = xserver::toldPlace(message))
      for (auto& [h, s] : settling_)
        if (s.held && is(s.w, h, *told)) return true;
    const std::optional<uint32_t> window = xserver::frameExtentsChanged(c, message);
    if (!window) return false;
    for (auto& [h, s] : settling_) {
      if (!is(s.w, h, *window)) continue;
      if (!s.held) {
        later(h);
        return false;
      }
      // Taken once the events at hand are handled, not inside the
      // toolkit's reading of them.
      QTimer::singleShot(0, this, [this, h = h] { answered(h, std::nullopt); });
      return true;
    }
    return false;
  }

 private:
  // What one judgement found and what it reckoned with and asked for, and
  // since when (in live time) the judgements have found and asked just that.
  struct Decision {
    ScreenPlace found, asked;
    qint64 since;
    bool resent;  // the request sent once more
  };

  // Times are live times (see live()).
  struct Settling {
    QPointer<QWidget> w;
    qint64 since = 0, quiet = 0;
    qint64 wallSince = 0;  // wall time
    bool exposed = false, queued = false;
    // Back from maximised or full screen: the window's size, in logical
    // pixels, as the toolkit had it when it heard of the way back (the
    // maximised one, unless it heard of the new one first).
    std::optional<QSize> wayBackFrom;
    // Since when (wall time) the window manager has been seen keeping the
    // window where it had it maximised (see keptAsMaximised()).
    std::optional<qint64> keptSince;
    // The client area (device pixels) the server has kept while the window
    // manager had not told the window of it, and since when (live time; see
    // atWork()).
    std::optional<std::pair<QRect, qint64>> untold;
    std::optional<QRect> agreed;  // where the server and the toolkit last had the client area alike
    std::optional<Decision> decided;  // the last judgement's
    // Shown, and held unmapped until the window manager says which frame
    // the window's kind gets (see hold()); since when (wall time) the wait
    // for that answer counts: from the program's next look at its events.
    bool held = false;
    std::optional<qint64> heldSince;
    // A held window's geometry (logical pixels) when the program showed it,
    // and after its own handling of that showing (see answered()).
    std::optional<QRect> shownAt, ownAt;
  };

  // ---- live time --------------------------------------------------------------------------
  // The time the program has spent handling events. While the program is
  // busy (a command working right after it opened a window, or a loaded
  // machine), the window manager goes on: what it did meanwhile comes as
  // events only afterwards, so that time is no quiet time, and a window does
  // not count as settled for it. While a window settles, the recheck timer
  // brings an event at least every kTickMs; in a longer gap between two
  // events, what lies past that is time the program was busy (a command that
  // lets events run once per row is busy between the rows, not throughout).
  // A window settles after kLongestWallMs of wall time whatever the program
  // did meanwhile.
  static qint64 busyPart(qint64 gap) { return screenfit_parts::busyPart(gap); }

  // Notes an event: the busy part of the gap since the last one.
  void heard() {
    if (settling_.empty()) return;
    const qint64 now = clock_.elapsed();
    busyTime_ += busyPart(now - lastEvent_);
    lastEvent_ = now;
  }

  // Wall time less the time the program was busy, the present gap included.
  qint64 live() const {
    const qint64 now = clock_.elapsed();
    return now - busyTime_ - busyPart(now - lastEvent_);
  }

  Settling& start(QWindow* h, QWidget* w) {
    if (settling_.empty()) lastEvent_ = clock_.elapsed();  // no gap before the first window
    Settling& s = settling_[h] = Settling{};
    s.w = w;
    s.since = s.quiet = live();
    s.wallSince = clock_.elapsed();
    s.exposed = windowFramed(w);
    return s;
  }

  // Whether the window has settled at the latest: kLongestMs of live time or
  // kLongestWallMs of wall time after it was shown.
  bool pastLongest(const Settling& s) const {
    return live() - s.since > kLongestMs || clock_.elapsed() - s.wallSince > kLongestWallMs;
  }

  // A held window is still to be mapped, however long the program was busy.
  bool over(const Settling& s) const {
    if (s.held) return !s.w;
    return !s.w || (s.exposed && live() - s.quiet > kQuietMs) || pastLongest(s);
  }

  // Whether the window, which the window system has at `now`, is where the
  // last judgement left it asking to be.
  static bool asDecided(const Settling& s, const ScreenPlace& now) { return s.decided && now == s.decided->asked; }

  // The window's entry while it settles, until the last look at it: the
  // recheck's once it has come to rest (retire), which may still move it.
  // Told as settled before that, a caller might take it for let go: a move
  // the user makes then, which the server has before the program hears of
  // it, would be judged by that look as the window manager's.
  const Settling* watched(const QWidget* w) const {
    for (const auto& [h, s] : settling_)
      if (s.w == w) return &s;
    return nullptr;
  }

  // A window that has just settled: before it is forgotten, what the window
  // system has now is looked at, and judged where it differs from what the
  // last judgement asked for (what the window manager did without an event
  // the toolkit passes on); the window then settles on. Returns whether it
  // was forgotten. Only the recheck, which comes while the window settles,
  // looks so: a change that comes as an event after the window settled is
  // the user's (or the window manager's) and stands.
  bool retire(std::map<QWindow*, Settling>::iterator it) {
    Settling& s = it->second;
    if (s.w && s.w->windowHandle() == it->first && s.exposed) {
      const ScreenPlace now = windowPlace(s.w);
      if (!asDecided(s, now)) {
        if (atWork(s, now.client) && !pastLongest(s)) return false;
        judge(s);
        if (!pastLongest(s)) return false;
      }
    }
    forget(it);
    return true;
  }

  void forget(std::map<QWindow*, Settling>::iterator it) { settling_.erase(it); }

  void forgetSettled() {
    for (auto it = settling_.begin(); it != settling_.end();) {
      const auto next = std::next(it);
      if (over(it->second)) forget(it);
      it = next;
    }
  }

  void shown(QWidget* w) {
    forgetSettled();
    QWindow* h = w->windowHandle();
    if (!h) {
      guarded([w] { fitToScreen(w); });
      return;
    }
    xcb_connection_t* c = xserver::connection();
    const bool unmapped = c && w->testAttribute(Qt::WA_WState_Created) && !h->isExposed();
    // The first window of a kind waits, unmapped, for the window manager to
    // say which frame it will give it. Not a window shown maximised: the
    // window manager fits its frame to the area, whatever frame it is, and
    // the window is mapped at once (see also askOnceFitted()).
    const bool asks = unmapped && !(w->windowState() & kBig);
    Settling& s = start(h, w);
    if (asks && hold(s)) return;
    fitAndAsk(s, asks);
  }

  // Sized and placed before the mapping, with the frame known or expected;
  // a window shown maximised is mapped so, with the geometry of its way
  // back (which the window manager keeps for that) sized and placed, and
  // shows no normal state before. Returns whether the window is held (once
  // more).
  bool fitAndAsk(Settling& s, bool asks) {
    judge(s);
    // The fit may have made the window resizable (its controls in a scroll
    // area), a kind of its own, which may get another frame: it waits once
    // more for the frame the window manager gives that kind.
    if (asks && hold(s)) return true;
    if (asks) askOnceFitted(s.w);
    return false;
  }

  // Asked once the fit has decided whether the window is resizable, which
  // may change the frame it gets; the answer, if it comes, is judged. Not
  // for a window shown maximised: a window manager may answer with the
  // maximised geometry, and give it to the window as well, which it then
  // keeps for the way back in place of the one sized for it.
  static void askOnceFitted(QWidget* w) {
    if (xcb_connection_t* c = xserver::connection()) xserver::requestFrameExtents(c, uint32_t(w->winId()));
  }

  // ---- the first window of a kind -----------------------------------------------------------
  // The toolkit counts the window as shown, and the program runs on, but the
  // window system is not asked to map it until the window manager has
  // answered which frame it will give the window's kind, or kAnswerWaitMs
  // have passed since the program next looked at its events. Time it spends
  // busy right after the showing (a command working on) gives it no chance
  // to hear the answer, and a window manager taken for one that never
  // answers is asked no more in this run. Returns whether it holds the
  // window (it asked).
  bool hold(Settling& s) {
    QWidget* w = s.w;
    if (!askFrameOfKind(w)) return false;
    s.held = true;
    s.heldSince.reset();
    if (!s.shownAt) s.shownAt = w->geometry();
    // Shown but not on the screen: the toolkit leaves the window unmapped
    // (shown already, it maps it once told so).
    guarded([w] { w->setAttribute(Qt::WA_DontShowOnScreen, true); });
    QTimer::singleShot(0, this, [this, h = w->windowHandle()] {
      const auto it = settling_.find(h);
      if (it == settling_.end() || !it->second.held || it->second.heldSince) return;
      const qint64 since = clock_.elapsed();
      it->second.heldSince = since;
      QTimer::singleShot(int(kAnswerWaitMs), Qt::PreciseTimer, this, [this, h, since] { answered(h, since); });
    });
    return true;
  }

  // The window manager's answer for a held window, or the end of the wait
  // for it that began at `waitFrom`.
  void answered(QWindow* h, std::optional<qint64> waitFrom) {
    const auto it = settling_.find(h);
    if (it == settling_.end() || !it->second.held) return;
    Settling& s = it->second;
    const bool bound = waitFrom.has_value();
    if (bound && s.heldSince != waitFrom) return;  // the end of an earlier wait
    QWidget* w = s.w;
    if (!w || !w->isVisible() || w->windowHandle() != h) {
      letGo(h);
      settling_.erase(it);
      return;
    }
    const bool learnt = takeFrameOfKind(w);
    // The question's own deletion of an earlier value, or another change.
    if (!learnt && !bound) return;
    if (!learnt) xserver::frameExtentsUnanswered();
    s.heldSince.reset();
    // Judged as the window would have been at its showing, with the frame
    // known then: from the place and size it had when the program showed it
    // (a judgement with the frame expected before this answer, the fit's
    // place and size then, is no one's choice either). The window's own
    // handling of its showing (a dialog centring itself, a message box
    // taking its size) came after that judgement, and a dialog the fit has
    // moved keeps the fit's place, as the toolkit keeps a dialog's explicit
    // place.
    if (!s.ownAt) s.ownAt = w->geometry();
    const QRect shownAt = s.shownAt.value_or(w->geometry()), ownAt = *s.ownAt;
    if (w->geometry() != shownAt) guarded([w, shownAt] { w->setGeometry(shownAt); });
    s.decided.reset();
    if (fitAndAsk(s, true)) return;
    if (w->geometry().topLeft() == shownAt.topLeft() && ownAt != shownAt) {
      const QSize size = w->size() == shownAt.size() ? ownAt.size() : w->size();
      guarded([w, ownAt, size] { w->setGeometry(QRect(ownAt.topLeft(), size)); });
    }
    release(h);
  }

  // Has the window system map a held window now, as it maps every window
  // the program shows: the toolkit passes each move and resize of a widget
  // shown to its window at once (a move with the place the size hints then
  // tell the window manager; a dialog's centring as it is shown is one),
  // but not while the widget is kept off the screen. So the window takes
  // the widget's place and size first, as it would have had them then; then
  // it is shown, and placed inside with the frame answered as it is about to
  // be mapped (placeAsMapped()). It settles from its mapping on.
  void release(QWindow* h) {
    const auto it = settling_.find(h);
    if (it == settling_.end()) return;
    QWidget* w = it->second.w;
    guarded([w, h] {
      w->setAttribute(Qt::WA_DontShowOnScreen, false);
      const QRect g = w->geometry();
      if (h->position() != g.topLeft()) {
        h->setGeometry(g);
      } else if (h->size() != g.size()) {
        h->resize(g.size());
      }
    });
    h->setVisible(true);
    const auto mapped = settling_.find(h);
    if (mapped == settling_.end()) return;
    Settling& s = mapped->second;
    s.held = false;
    s.since = s.quiet = live();
    s.wallSince = clock_.elapsed();
  }

  // A held window hidden or gone before the answer came.
  void letGo(QWindow* h) {
    const auto it = settling_.find(h);
    if (it == settling_.end() || !it->second.held) return;
    it->second.held = false;
    if (QWidget* w = it->second.w) guarded([w] { w->setAttribute(Qt::WA_DontShowOnScreen, false); });
  }

  // Back from maximised or full screen: the geometry the window returns to
  // is judged like that of a window just shown, however late the window
  // manager gives it. (Back from minimised, it is where it was.)
  void backFromMaximised(QWidget* w, const QWindowStateChangeEvent* change) {
    if (!screenFitted(w) || !w->isVisible() || !(change->oldState() & kBig) ||
        (w->windowState() & (kBig | Qt::WindowMinimized)))
      return;
    QWindow* h = w->windowHandle();
    if (!h) return;
    // Judged once the events at hand are handled: the window manager's new
    // size for the window may come after the change of state.
    start(h, w).wayBackFrom = h->geometry().size();
    if (!recheck_.isActive()) recheck_.start();
    later(h);
  }

  // A change to a settling window.
  void changed(QWindow* h) {
    const auto it = settling_.find(h);
    if (it == settling_.end()) return;
    Settling& s = it->second;
    if (over(s)) {
      forget(it);
      return;
    }
    s.quiet = live();
    if (!s.exposed && windowFramed(s.w)) {
      // On the screen: judged at once, with the frame it has now.
      s.exposed = true;
      judge(s);
      return;
    }
    later(h);
  }

  // The program has moved or sized a settling window on the screen: what it
  // asked for counts as decided.
  void placedByProgram(QWindow* h) {
    const auto it = settling_.find(h);
    if (it == settling_.end() || !it->second.exposed || !it->second.w) return;
    Settling& s = it->second;
    QWidget* w = s.w;
    const ScreenPlace found = windowPlace(w);
    ScreenPlace asked = found;
    asked.client = inDevicePixels(w->geometry(), h->devicePixelRatio());
    s.decided = Decision{found, asked, live(), false};
    s.quiet = live();
  }

  // Judges the window once the events at hand have been handled, so that a
  // burst of changes (a frame and the move that follows it) is judged once.
  void later(QWindow* h) {
    const auto entry = settling_.find(h);
    if (entry == settling_.end() || entry->second.queued) return;
    entry->second.queued = true;
    QTimer::singleShot(0, this, [this, h] {
      const auto it = settling_.find(h);
      if (it == settling_.end()) return;
      it->second.queued = false;
      lookAgain(it);
    });
  }

  // Judges the window unless it is where the last judgement left it.
  void lookAgain(std::map<QWindow*, Settling>::iterator it, bool rechecking = false) {
    Settling& s = it->second;
    if (over(s)) {
      if (rechecking) {
        retire(it);
      } else {
        forget(it);
      }
      return;
    }
    if (s.w->windowHandle() != it->first) return;
    // The toolkit counts a window as exposed once it is mapped inside a
    // frame the window manager has not yet mapped: it is on the screen only
    // when the server says so, and is judged then.
    if (!s.exposed) {
      if (windowFramed(s.w)) {
        s.exposed = true;
        s.quiet = live();
        judge(s);
      }
      return;
    }
    // Back from maximised, the window manager gives the new geometry after
    // the change of state, in steps (the place, then the size), on a busy
    // machine a while later, and the toolkit hears of it later still:
    // judged with the maximised size, the window would be sized and placed
    // anew over the window manager's way back. So the first judgement waits
    // until the window system has another size and the toolkit has it too
    // (the window's next resize brings it here again), or a while at most;
    // but not where the window manager has answered already: it has left
    // the maximised state and keeps the window just where it had it
    // maximised (one that has no other geometry for a window first mapped
    // maximised), with a frame that lies outside. Even then it waits a
    // refresh: a window manager that gives a normal geometry of its own
    // after it announced the normal state does so by then, and the user sees
    // that one change, not the fit's and then the window manager's.
    if (s.wayBackFrom && !s.decided && live() - s.since < kWayBackWaitMs) {
      const qreal f = it->first->devicePixelRatio();
      const ScreenPlace now = windowPlace(s.w);
      const QRect& c = now.client;
      const QRect server(logicalPixels(c.x(), f), logicalPixels(c.y(), f), logicalPixels(c.width(), f),
                         logicalPixels(c.height(), f));
      if (server.size() != s.w->size()) return;
      if (server.size() == *s.wayBackFrom) {
        if (!keptAsMaximised(s, server, now)) return;
        const qint64 wall = clock_.elapsed();
        if (!s.keptSince) s.keptSince = wall;
        if (const qint64 waited = wall - *s.keptSince; waited < kRefreshMs) {
          QTimer::singleShot(int(kRefreshMs - waited), Qt::PreciseTimer, this, [this, h = it->first] { later(h); });
          return;
        }
      }
    }
    const ScreenPlace now = windowPlace(s.w);
    if (!atWork(s, now.client) && !asDecided(s, now)) judge(s);
  }

  // Whether the window manager is still at work on the window, which the
  // server has at `server` (device pixels): the server has moved or resized
  // it, while the toolkit has heard nothing of that and asked for nothing (it
  // still has the place on which the two last agreed, a fractional scale
  // factor's rounding apart). A window manager may carry out a move in steps
  // (the frame's new place, then the window's new size) and tell the window
  // once it is done; what the server has meanwhile is no place anyone asked
  // for, and a fit acting on it would move the window at its old size and
  // undo the user's move. The window is judged once the window manager has
  // told it, or once the server has kept one untold place for kUntoldMs of
  // live time (a window manager may tell nothing).
  bool atWork(Settling& s, const QRect& server) {
    if (!xserver::connection()) return false;  // the toolkit's place is the window system's
    const QWindow* h = s.w->windowHandle();
    const qreal f = h->devicePixelRatio();
    const QRect told = inDevicePixels(h->geometry(), f);
    const bool agree = screenfit_parts::withinRounding(server, told, f);
    if (agree) s.agreed = server;
    if (agree || !s.agreed || !screenfit_parts::withinRounding(told, *s.agreed, f)) {
      s.untold.reset();
      return false;
    }
    if (!s.untold || s.untold->first != server) s.untold.emplace(server, live());
    return live() - s.untold->second < kUntoldMs;
  }

  // A place and size in logical pixels as the toolkit sends them.
  static QRect inDevicePixels(const QRect& g, qreal f) {
    return QRect(devicePixels(g.x(), f), devicePixels(g.y(), f), devicePixels(g.width(), f),
                 devicePixels(g.height(), f));
  }

  // Whether the window manager has left the maximised state and keeps the
  // window just where it had it maximised, the toolkit knowing no other
  // place either, with a frame that lies outside: no other geometry is
  // coming. (Not the place the toolkit had when it heard of the way back: it
  // may have heard of the window manager's first step already.)
  bool keptAsMaximised(const Settling& s, const QRect& server, const ScreenPlace& now) const {
    xcb_connection_t* c = xserver::connection();
    const QRect* maximised = maximisedAt_.find(s.w->windowHandle());
    if (!c || !maximised || now.client != *maximised ||
        s.w->windowHandle()->geometry() != server)
      return false;
    if (xserver::enlarged(c, uint32_t(s.w->winId()))) return false;
    return !availableArea(s.w).contains(now.client.marginsAdded(now.frame));
  }

  // Where the window system has a window on the screen that the window
  // manager has maximised (device pixels).
  void noteMaximised(QWidget* w, const ScreenPlace& found) {
    xcb_connection_t* c = xserver::connection();
    if (c && windowFramed(w) && xserver::enlarged(c, uint32_t(w->winId())))
      maximisedAt_.set(w->windowHandle(), found.client);
  }

  void recheck() {
    for (auto it = settling_.begin(); it != settling_.end();) {
      const auto next = std::next(it);
      if (!it->second.queued) lookAgain(it, true);
      it = next;
    }
    if (settling_.empty()) recheck_.stop();
  }

  void judge(Settling& s) {
    QWidget* w = s.w;
    const ScreenPlace found = windowPlace(w);
    noteMaximised(w, found);
    ScreenPlace asked;
    guarded([&] { asked = fitToScreen(w); });
    const qint64 now = live();
    if (!s.decided || s.decided->found != found || s.decided->asked != asked) {
      s.decided = Decision{found, asked, now, false};
    } else if (now - s.decided->since > kAnswerMs) {
      // The same place found and the same asked for all this while: the
      // request was lost (the toolkit sends none for the place it believes
      // the window has, and a window manager may believe so too), and is
      // sent once more; or, once more unanswered, the window manager keeps
      // the window from it, and its place stands, so that the two do not
      // take turns.
      if (!s.decided->resent && asked.client != found.client && !(w->windowState() & kBig)) {
        // At the place asked for, in logical pixels.
        const qreal f = w->windowHandle() ? w->windowHandle()->devicePixelRatio() : 1.0;
        const QRect g(QPoint(logicalPixels(asked.client.x(), f), logicalPixels(asked.client.y(), f)), w->size());
        guarded([w, g] {
          // A window manager that believes the window has that place and
          // size already takes no request for them: one a pixel off first.
          w->setGeometry(g.adjusted(1, 0, 0, -1));
          w->setGeometry(g);
        });
        s.decided->resent = true;
        s.decided->since = now;
      } else {
        s.decided->asked = found;
      }
    }
    s.quiet = now;
    if (!recheck_.isActive()) recheck_.start();
  }

  // The top-level widget the window belongs to.
  static QWidget* widgetOf(const QWindow* h) {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->windowHandle() == h) return w;
    return nullptr;
  }

  // Runs the fit with the watcher deaf to what the fit itself does, and
  // hears again however the fit ends.
  template <typename Fit>
  void guarded(Fit&& fit) {
    struct Deaf {
      bool& busy;
      explicit Deaf(bool& b) : busy(b) { busy = true; }
      ~Deaf() { busy = false; }
    } deaf(busy_);
    fit();
  }

  // A window has settled once nothing changed for kQuietMs, or kLongestMs
  // after it was shown at the latest. A request the window system has not
  // answered in kAnswerMs went unanswered. Of a gap between two events, what
  // lies past the recheck timer's kTickMs is time the program was busy. A
  // window settles after kLongestWallMs of wall time at the latest.
  // Back from maximised, the first judgement waits at most kWayBackWaitMs
  // for the window's new geometry, and a refresh of the screen (kRefreshMs,
  // at 60 Hz) for one the window manager gives after it announced the
  // normal state.
  // A place the server has and the window was not told of is taken for the
  // window manager's at work for kUntoldMs at most.
  // The first window of a kind waits kAnswerWaitMs at most for the window
  // manager to say which frame it gives it: one that offers that answers
  // within milliseconds, on a busy machine within a few hundred.
  static constexpr qint64 kQuietMs = 750, kLongestMs = 4000, kAnswerMs = 300, kWayBackWaitMs = 1000;
  static constexpr qint64 kAnswerWaitMs = 1000, kRefreshMs = 17, kUntoldMs = 1000;
  static constexpr qint64 kTickMs = screenfit_parts::kTickMs, kLongestWallMs = 12000;
  static constexpr Qt::WindowStates kBig = Qt::WindowMaximized | Qt::WindowFullScreen;
  bool busy_ = false;
  QElapsedTimer clock_;
  qint64 lastEvent_ = 0, busyTime_ = 0;
  std::map<QWindow*, Settling> settling_;
  // Where the window manager had each window maximised (device pixels).
  screenfit_parts::PerWindow<QRect> maximisedAt_;
  QTimer recheck_;
};

ScreenFitWatcher* theWatcher = nullptr;

}  // namespace

bool windowSettling(const QWidget* window) { return theWatcher && theWatcher->settling(window); }

bool windowFitPending(const QWidget* window) { return theWatcher && theWatcher->pending(window); }

void installScreenFit() {
  if (theWatcher || !QCoreApplication::instance()) return;
  theWatcher = new ScreenFitWatcher(QCoreApplication::instance());
  QCoreApplication::instance()->installEventFilter(theWatcher);
  QCoreApplication::instance()->installNativeEventFilter(theWatcher);
}

}  // namespace platform::qt
