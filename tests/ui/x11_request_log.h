// What the program asks of the X server about its top-level windows, as the
// server itself takes it in: a log of the requests of the program's own
// connection, read with the RECORD extension on connections of the log's
// own, each with the server's time. The X server processes requests and
// delivers events one at a time, and RECORD hands them on in that order, so
// that the requests of the program, the requests of the test acting as a
// user and the events the server sends a watching connection of the test
// form one line of time, whatever the load on the machine: a thread that
// reads late still reads them in order and with the times the server gave.
// A request is logged where it is of a kind that moves, sizes, maps or
// changes the state of a window: ConfigureWindow, MapWindow, UnmapWindow,
// the size hints (WM_NORMAL_HINTS), and the window manager's client messages
// _NET_MOVERESIZE_WINDOW, _NET_WM_STATE, WM_CHANGE_STATE and
// _NET_ACTIVE_WINDOW, and the deletion of a property. Of the window
// manager's own client, what makes its frames and says its state:
// CreateWindow, ReparentWindow, ConfigureWindow, MapWindow, UnmapWindow,
// DeleteProperty and its writes of _NET_WM_STATE and _NET_FRAME_EXTENTS,
// with the values written. A log that cannot keep up
// (a mark not through, the record not begun or broken off) says so in
// fault(), never silently.
#pragma once

#include <xcb/record.h>
#include <xcb/xcb.h>
#include <xcb/xproto.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <thread>
#include <string>
#include <utility>
#include <vector>

namespace ui_test {

// A request about a window, as a client sent it.
struct WindowRequest {
  enum class Kind {
    Configure,
    MoveResize,
    State,
    ChangeState,
    Activate,
    NormalHints,
    StateProperty,
    ExtentsProperty,
    DeleteProperty,
    Create,
    Reparent,
    Map,
    Unmap
  };
  Kind kind = Kind::Configure;
  uint32_t window = 0;
  // Configure and MoveResize: the values given (x and y the place as the
  // window's gravity reads it), and for MoveResize the gravity it names (0:
  // the window's own).
  std::optional<int> x, y, width, height;
  uint32_t gravity = 0;
  // NormalHints: the flags, and the base size and gravity where given.
  uint32_t hintFlags = 0;
  std::optional<int> baseWidth, baseHeight;
  std::optional<uint32_t> hintGravity;
  // The client messages: their five values; StateProperty (the state a
  // window not yet mapped asks for, _NET_WM_STATE): its first five atoms.
  uint32_t data[5] = {};
  // StateProperty and ExtentsProperty: every value written, and how (0
  // replace, 1 before the old values, 2 after them); DeleteProperty: the
  // property's atom.
  std::vector<uint32_t> values;
  uint8_t mode = 0;
  uint32_t atom = 0;
  // Create and Reparent: the window's parent (its place in x and y).
  uint32_t parent = 0;

  bool geometry() const { return x || y || width || height; }
  // Where the hints tell the window manager a place (the user's or the
  // program's): it maps the window there.
  bool placeGiven() const { return kind == Kind::NormalHints && (hintFlags & (1u | 4u)); }
};

// One thing the server did, in the order it did them.
struct RecordedElement {
  enum class From { Program, User, Watcher, Mark, WindowManager };
  From from = From::Program;
  double ms = 0;  // server time since the log started
  const uint8_t* bytes = nullptr;  // the request, or the event (32 bytes)
  size_t size = 0;
  std::optional<WindowRequest> request;  // a request of the kinds logged
};

class X11RequestLog {
 public:
  using Sink = std::function<void(const RecordedElement&)>;

  // The bound of every wait on the server's record: the runner's bound for
  // a starved window manager, far past what any load gives the log.
  static constexpr std::chrono::seconds kBound{60};

  // Logs the requests of the program's client and of the user's, and the
  // events the server delivers to the watcher's, each named by its
  // resource-id base (the setup of its connection has it), and the window
  // manager's requests (any resource id of its client; 0: none); hands
  // each to the sink, on a thread of the log's own. Records nothing where
  // the server has no RECORD extension or the display cannot be opened.
  X11RequestLog(const char* display, uint32_t program, uint32_t user, uint32_t watcher, Sink sink,
                uint32_t windowManager = 0)
      : sink_(std::move(sink)) {
    control_ = xcb_connect(display, nullptr);
    data_ = xcb_connect(display, nullptr);
    if (xcb_connection_has_error(control_) || xcb_connection_has_error(data_)) {
      close();
      return;
    }
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(control_, &xcb_record_id);
    if (!ext || !ext->present) {
      close();
      return;
    }
    std::free(xcb_record_query_version_reply(control_, xcb_record_query_version(control_, 1, 13), nullptr));
    moveResize_ = atom("_NET_MOVERESIZE_WINDOW");
    state_ = atom("_NET_WM_STATE");
    extents_ = atom("_NET_FRAME_EXTENTS");
    changeState_ = atom("WM_CHANGE_STATE");
    activate_ = atom("_NET_ACTIVE_WINDOW");
    program_ = program;
    user_ = user;
    watcher_ = watcher;
    mark_ = xcb_get_setup(control_)->resource_id_base;
    windowManager_ = windowManager & ~xcb_get_setup(control_)->resource_id_mask;
    // The requests of the program and the user; the events delivered to the
    // watcher; the log's own marks (a round trip on its control connection).
    auto requests = [](std::initializer_list<uint8_t> opcodes, xcb_record_range_t* out) {
      int n = 0;
      for (const uint8_t op : opcodes) {
        out[n] = xcb_record_range_t{};
        out[n].core_requests.first = out[n].core_requests.last = op;
        ++n;
      }
      return uint32_t(n);
    };
    xcb_record_range_t ranges[8];
    context_ = xcb_generate_id(control_);
    const xcb_record_element_header_t times =
        XCB_RECORD_H_TYPE_FROM_SERVER_TIME | XCB_RECORD_H_TYPE_FROM_CLIENT_TIME;
    uint32_t n = requests({XCB_CONFIGURE_WINDOW, XCB_MAP_WINDOW, XCB_UNMAP_WINDOW, XCB_CHANGE_PROPERTY,
                           XCB_DELETE_PROPERTY, XCB_SEND_EVENT},
                          ranges);
    bool ok = !check(xcb_record_create_context_checked(control_, context_, times, 2, n,
                                                       std::array<uint32_t, 2>{program_, user_}.data(), ranges));
    xcb_record_range_t events{};
    events.delivered_events.first = XCB_CREATE_NOTIFY;
    events.delivered_events.last = XCB_PROPERTY_NOTIFY;
    ok = ok && !check(xcb_record_register_clients_checked(control_, context_, times, 1, 1, &watcher_, &events));
    n = requests({XCB_GET_INPUT_FOCUS}, ranges);
    ok = ok && !check(xcb_record_register_clients_checked(control_, context_, times, 1, n, &mark_, ranges));
    if (ok && windowManager) {
      n = requests({XCB_CREATE_WINDOW, XCB_REPARENT_WINDOW, XCB_CONFIGURE_WINDOW, XCB_MAP_WINDOW, XCB_UNMAP_WINDOW,
                    XCB_CHANGE_PROPERTY, XCB_DELETE_PROPERTY},
                   ranges);
      ok = !check(xcb_record_register_clients_checked(control_, context_, times, 1, n, &windowManager, ranges));
    }
    if (!ok) {
      close();
      return;
    }
    cookie_ = xcb_record_enable_context(data_, context_);
    xcb_flush(data_);
    thread_ = std::thread([this] { run(); });
    // Everything from here on is recorded once the server has begun.
    std::unique_lock<std::mutex> lock(mutex_);
    if (!started_.wait_for(lock, kBound, [this] { return begun_ || ended_; }))
      fault_ += "the X server's record did not begin within 60 s; ";
  }

  ~X11RequestLog() { stop(); }

  X11RequestLog(const X11RequestLog&) = delete;
  X11RequestLog& operator=(const X11RequestLog&) = delete;

  bool recording() const { return thread_.joinable(); }

  // What kept the log from having everything the server did (empty where
  // nothing did): a mark not through within the bound, a record that
  // never began or broke off, an element cut short.
  std::string fault() {
    std::lock_guard<std::mutex> lock(mutex_);
    return fault_;
  }

  // Waits until the sink has had everything the server did before now: a
  // round trip on the log's own connection, whose request the log records
  // after all that. The server time of that mark, since the log started; the
  // last time known where the mark does not come through.
  double mark() {
    if (!recording()) return 0;
    uint64_t wanted;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      wanted = ++marksAsked_;
    }
    std::free(xcb_get_input_focus_reply(control_, xcb_get_input_focus(control_), nullptr));
    std::unique_lock<std::mutex> lock(mutex_);
    if (!marked_.wait_for(lock, kBound, [&] { return marksSeen_ >= wanted || ended_; }))
      fault_ += "the log fell behind: the server's record of a moment was not through within 60 s; ";
    else if (marksSeen_ < wanted)
      fault_ += "the server's record ended before a moment asked for came through; ";
    return lastMs_;
  }

  // Ends the log after the sink has had everything up to now: the mark, then
  // the server's end of the recording, up to which the thread reads.
  void stop() {
    if (!recording()) {
      close();
      return;
    }
    mark();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      disabling_ = true;
    }
    xcb_record_disable_context(control_, context_);
    xcb_flush(control_);
    thread_.join();
    xcb_record_free_context(control_, context_);
    close();
  }

 private:
  xcb_atom_t atom(const char* name) {
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(control_, xcb_intern_atom(control_, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
  }

  bool check(xcb_void_cookie_t cookie) {
    xcb_generic_error_t* e = xcb_request_check(control_, cookie);
    const bool failed = e != nullptr;
    std::free(e);
    return failed;
  }

  void close() {
    if (control_) xcb_disconnect(control_);
    if (data_) xcb_disconnect(data_);
    control_ = data_ = nullptr;
  }

  static uint32_t word(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  }
  static uint16_t half(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
  }

  // The request's meaning where it is of a kind logged.
  std::optional<WindowRequest> parse(const uint8_t* r, size_t size) const {
    WindowRequest q;
    if (size < 8) return std::nullopt;
    q.window = word(r + 4);
    switch (r[0]) {
      case XCB_MAP_WINDOW:
        q.kind = WindowRequest::Kind::Map;
        return q;
      case XCB_UNMAP_WINDOW:
        q.kind = WindowRequest::Kind::Unmap;
        return q;
      case XCB_CONFIGURE_WINDOW: {
        if (size < 12) return std::nullopt;
        q.kind = WindowRequest::Kind::Configure;
        const uint16_t mask = half(r + 8);
        size_t at = 12;
        std::optional<int>* fields[] = {&q.x, &q.y, &q.width, &q.height};
        for (int bit = 0; bit < 4; ++bit) {
          if (!(mask & (1u << bit))) continue;
          if (at + 4 > size) return std::nullopt;
          *fields[bit] = int(int32_t(word(r + at)));
          at += 4;
        }
        return q;
      }
      case XCB_CREATE_WINDOW:
      case XCB_REPARENT_WINDOW: {
        if (size < 16) return std::nullopt;
        // Both: the window, its parent, its place in the parent.
        q.kind = r[0] == XCB_CREATE_WINDOW ? WindowRequest::Kind::Create : WindowRequest::Kind::Reparent;
        q.parent = word(r + 8);
        q.x = int(int16_t(half(r + 12)));
        q.y = int(int16_t(half(r + 14)));
        return q;
      }
      case XCB_DELETE_PROPERTY: {
        if (size < 12) return std::nullopt;
        q.kind = WindowRequest::Kind::DeleteProperty;
        q.atom = word(r + 8);
        return q;
      }
      case XCB_CHANGE_PROPERTY: {
        if (size < 24 || r[16] != 32) return std::nullopt;
        const size_t n = std::min<size_t>(word(r + 20), (size - 24) / 4);
        auto value = [&](size_t i) { return int32_t(word(r + 24 + 4 * i)); };
        if (word(r + 8) == state_ || word(r + 8) == extents_) {
          q.kind = word(r + 8) == state_ ? WindowRequest::Kind::StateProperty : WindowRequest::Kind::ExtentsProperty;
          q.mode = r[1];
          for (size_t i = 0; i < n; ++i) q.values.push_back(uint32_t(value(i)));
          for (size_t i = 0; i < std::min<size_t>(n, 5); ++i) q.data[i] = uint32_t(value(i));
          return q;
        }
        if (word(r + 8) != XCB_ATOM_WM_NORMAL_HINTS) return std::nullopt;
        q.kind = WindowRequest::Kind::NormalHints;
        if (n < 1) return q;
        q.hintFlags = uint32_t(value(0));
        if ((q.hintFlags & (1u << 8)) && n >= 17) {
          q.baseWidth = value(15);
          q.baseHeight = value(16);
        }
        if ((q.hintFlags & (1u << 9)) && n >= 18) q.hintGravity = uint32_t(value(17));
        return q;
      }
      case XCB_SEND_EVENT: {
        if (size < 44) return std::nullopt;
        const uint8_t* e = r + 12;
        if ((e[0] & 0x7f) != XCB_CLIENT_MESSAGE || e[1] != 32) return std::nullopt;
        q.window = word(e + 4);
        const xcb_atom_t type = word(e + 8);
        for (int i = 0; i < 5; ++i) q.data[i] = word(e + 12 + 4 * i);
        if (type == moveResize_) {
          q.kind = WindowRequest::Kind::MoveResize;
          q.gravity = q.data[0] & 0xff;
          std::optional<int>* fields[] = {&q.x, &q.y, &q.width, &q.height};
          for (int i = 0; i < 4; ++i)
            if (q.data[0] & (1u << (8 + i))) *fields[i] = int(int32_t(q.data[1 + i]));
        } else if (type == state_) {
          q.kind = WindowRequest::Kind::State;
        } else if (type == changeState_) {
          q.kind = WindowRequest::Kind::ChangeState;
        } else if (type == activate_) {
          q.kind = WindowRequest::Kind::Activate;
        } else {
          return std::nullopt;
        }
        return q;
      }
      default:
        return std::nullopt;
    }
  }

  // One reply of the recording: its elements, each with the server's time
  // before it.
  void take(const xcb_record_enable_context_reply_t* reply) {
    const auto* p = static_cast<const uint8_t*>(xcb_record_enable_context_data(reply));
    const size_t size = size_t(std::max(0, xcb_record_enable_context_data_length(reply)));
    const bool fromClient = reply->category == 1;
    RecordedElement e;
    if (reply->xid_base == program_) e.from = RecordedElement::From::Program;
    else if (reply->xid_base == user_) e.from = RecordedElement::From::User;
    else if (reply->xid_base == watcher_) e.from = RecordedElement::From::Watcher;
    else if (reply->xid_base == mark_) e.from = RecordedElement::From::Mark;
    else if (windowManager_ && reply->xid_base == windowManager_) e.from = RecordedElement::From::WindowManager;
    else return;
    for (size_t at = 0; at + 4 <= size;) {
      const uint32_t time = word(p + at);
      at += 4;
      size_t length = 32;
      bool whole = true;
      if (fromClient) {
        whole = at + 4 <= size;
        length = whole ? size_t(half(p + at + 2)) * 4 : 0;
        if (whole && length == 0 && at + 8 <= size) length = size_t(word(p + at + 4)) * 4;  // a big request
        whole = whole && length >= 4;
      }
      if (!whole || at + length > size) {
        std::lock_guard<std::mutex> lock(mutex_);
        fault_ += "a recorded element cut short; ";
        return;
      }
      e.ms = double(int32_t(time - startTime_));
      e.bytes = p + at;
      e.size = length;
      e.request = fromClient && e.from != RecordedElement::From::Mark ? parse(e.bytes, length) : std::nullopt;
      if (e.from == RecordedElement::From::Mark) {
        if (!fromClient) {
          at += length;
          continue;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        lastMs_ = e.ms;
        ++marksSeen_;
        marked_.notify_all();
      } else {
        {
          std::lock_guard<std::mutex> lock(mutex_);
          lastMs_ = e.ms;
        }
        sink_(e);
      }
      at += length;
    }
  }

  void run() {
    bool end = false;
    while (xcb_record_enable_context_reply_t* reply = xcb_record_enable_context_reply(data_, cookie_, nullptr)) {
      const uint8_t category = reply->category;
      if (category == 4) {  // the start
        std::lock_guard<std::mutex> lock(mutex_);
        startTime_ = reply->server_time;
        begun_ = true;
        started_.notify_all();
      } else if (category == 0 || category == 1) {
        take(reply);
      }
      std::free(reply);
      if (category == 5) {  // the end
        end = true;
        break;
      }
    }
    std::lock_guard<std::mutex> lock(mutex_);
    if (!end || !disabling_) fault_ += "the server's record broke off before the log ended it; ";
    ended_ = true;
    started_.notify_all();
    marked_.notify_all();
  }

  Sink sink_;
  xcb_connection_t* control_ = nullptr;
  xcb_connection_t* data_ = nullptr;
  xcb_record_context_t context_ = 0;
  xcb_record_enable_context_cookie_t cookie_{};
  uint32_t program_ = 0, user_ = 0, watcher_ = 0, mark_ = 0, windowManager_ = 0;
  xcb_atom_t moveResize_ = 0, state_ = 0, extents_ = 0, changeState_ = 0, activate_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable started_, marked_;
  bool begun_ = false, ended_ = false, disabling_ = false;
  std::string fault_;
  uint32_t startTime_ = 0;
  double lastMs_ = 0;
  uint64_t marksAsked_ = 0, marksSeen_ = 0;
};

}  // namespace ui_test
