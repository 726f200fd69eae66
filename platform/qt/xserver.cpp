#include "platform/qt/xserver.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform::qt::xserver {

namespace {

// The atoms the screen fit uses, each interned once per run.
enum Name : size_t {
  kFrameExtents,
  kRequestFrameExtents,
  kSupported,
  kWorkArea,
  kCurrentDesktop,
  kState,
  kMaximisedVert,
  kMaximisedHorz,
  kFullScreen,
  kNames
};
constexpr std::array<const char*, kNames> kNameText = {
    "_NET_FRAME_EXTENTS",
    "_NET_REQUEST_FRAME_EXTENTS",
    "_NET_SUPPORTED",
    "_NET_WORKAREA",
    "_NET_CURRENT_DESKTOP",
    "_NET_WM_STATE",
    "_NET_WM_STATE_MAXIMIZED_VERT",
    "_NET_WM_STATE_MAXIMIZED_HORZ",
    "_NET_WM_STATE_FULLSCREEN"};

// A reply, or none where the request failed (a window destroyed between the
// look-up and the request): xcb drops the error of a request read with no
// place for it, and it never arrives as an event.
template <typename Reply, typename Cookie>
Reply* reply(xcb_connection_t* c, Reply* (*read)(xcb_connection_t*, Cookie, xcb_generic_error_t**), Cookie cookie) {
  return read(c, cookie, nullptr);
}

xcb_atom_t atom(xcb_connection_t* c, Name name) {
  static std::array<xcb_atom_t, kNames> known{};
  if (known[name] != XCB_ATOM_NONE) return known[name];
  const char* text = kNameText[name];
  xcb_intern_atom_reply_t* r =
      reply(c, xcb_intern_atom_reply, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(text)), text));
  if (r) known[name] = r->atom;
  std::free(r);
  return known[name];
}

xcb_window_t root(xcb_connection_t* c) { return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root; }

// The 32-bit values of a CARDINAL or ATOM property, empty when it is not set.
std::vector<uint32_t> property(xcb_connection_t* c, xcb_window_t w, xcb_atom_t name, xcb_atom_t type) {
  std::vector<uint32_t> out;
  xcb_get_property_reply_t* r = reply(c, xcb_get_property_reply, xcb_get_property(c, 0, w, name, type, 0, 1024));
  if (r && r->format == 32 && r->type == type) {
    const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r));
    out.assign(v, v + xcb_get_property_value_length(r) / 4);
  }
  std::free(r);
  return out;
}

// What the window manager offers, asked once per run.
bool supported(xcb_connection_t* c, Name what) {
  static const std::vector<uint32_t> list = property(c, root(c), atom(c, kSupported), XCB_ATOM_ATOM);
  const xcb_atom_t a = atom(c, what);
  return a != XCB_ATOM_NONE && std::find(list.begin(), list.end(), a) != list.end();
}

// Whether the window manager has left a question for a frame unanswered.
bool& frameQuestionsUnanswered() {
  static bool unanswered = false;
  return unanswered;
}

}  // namespace

xcb_connection_t* connection() {
  auto* app = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return app ? app->connection() : nullptr;
}

std::optional<QMargins> frameExtents(xcb_connection_t* c, uint32_t w) {
  const std::vector<uint32_t> v = property(c, w, atom(c, kFrameExtents), XCB_ATOM_CARDINAL);
  if (v.size() < 4) return std::nullopt;
  // Stored as left, right, top, bottom.
  return QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));
}

std::optional<QRect> rootGeometry(xcb_connection_t* c, uint32_t w) {
  const xcb_get_geometry_cookie_t size = xcb_get_geometry(c, w);
  const xcb_translate_coordinates_cookie_t place = xcb_translate_coordinates(c, w, root(c), 0, 0);
  xcb_get_geometry_reply_t* g = reply(c, xcb_get_geometry_reply, size);
  xcb_translate_coordinates_reply_t* t = reply(c, xcb_translate_coordinates_reply, place);
  std::optional<QRect> r;
  if (g && t) r = QRect(t->dst_x, t->dst_y, g->width, g->height);
  std::free(g);
  std::free(t);
  return r;
}

bool viewable(xcb_connection_t* c, uint32_t w) {
  xcb_get_window_attributes_reply_t* a = reply(c, xcb_get_window_attributes_reply, xcb_get_window_attributes(c, w));
  const bool on = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
  std::free(a);
  return on;
}

std::optional<QRect> workArea(xcb_connection_t* c) {
  const std::vector<uint32_t> desk = property(c, root(c), atom(c, kCurrentDesktop), XCB_ATOM_CARDINAL);
  const std::vector<uint32_t> v = property(c, root(c), atom(c, kWorkArea), XCB_ATOM_CARDINAL);
  const size_t i = 4 * size_t(desk.empty() ? 0 : desk[0]);
  if (v.size() < i + 4) return std::nullopt;
  return QRect(int(v[i]), int(v[i + 1]), int(v[i + 2]), int(v[i + 3]));
}

bool enlarged(xcb_connection_t* c, uint32_t w) {
  const std::vector<uint32_t> v = property(c, w, atom(c, kState), XCB_ATOM_ATOM);
  for (const Name n : {kMaximisedVert, kMaximisedHorz, kFullScreen})
    if (std::find(v.begin(), v.end(), atom(c, n)) != v.end()) return true;
  return false;
}

bool requestFrameExtents(xcb_connection_t* c, uint32_t w) {
  if (frameQuestionsUnanswered() || !supported(c, kRequestFrameExtents)) return false;
  // A value left from an earlier showing must not pass for the answer.
  xcb_delete_property(c, w, atom(c, kFrameExtents));
  xcb_client_message_event_t m{};
  m.response_type = XCB_CLIENT_MESSAGE;
  m.format = 32;
  m.window = w;
  m.type = atom(c, kRequestFrameExtents);
  xcb_send_event(c, 0, root(c), XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&m));
  xcb_flush(c);
  return true;
}

void frameExtentsUnanswered() { frameQuestionsUnanswered() = true; }

std::optional<uint32_t> frameExtentsChanged(xcb_connection_t* c, const void* event) {
  const auto* ev = static_cast<const xcb_generic_event_t*>(event);
  if ((ev->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return std::nullopt;
  const auto* p = static_cast<const xcb_property_notify_event_t*>(event);
  if (p->atom != atom(c, kFrameExtents)) return std::nullopt;
  return p->window;
}

std::optional<uint32_t> toldPlace(const void* event) {
  const auto* ev = static_cast<const xcb_generic_event_t*>(event);
  // The high bit marks an event another client sent.
  if (ev->response_type != (XCB_CONFIGURE_NOTIFY | 0x80)) return std::nullopt;
  return static_cast<const xcb_configure_notify_event_t*>(event)->window;
}

PositionHint positionHint(xcb_connection_t* c, uint32_t w) {
  const std::vector<uint32_t> v = property(c, w, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS);
  constexpr uint32_t kUserPosition = 1u << 0, kProgramPosition = 1u << 2, kGravity = 1u << 9;
  PositionHint hint;
  if (v.empty()) return hint;
  hint.given = (v[0] & (kUserPosition | kProgramPosition)) != 0;
  // Without a gravity the window manager takes north-west.
  if ((v[0] & kGravity) && v.size() > 17) hint.gravity = v[17];
  return hint;
}

QPoint PositionHint::clientOffset(const QMargins& frame) const {
  constexpr uint32_t kStatic = 10;
  if (gravity == kStatic) return {0, 0};
  // 1 north-west, 2 north, 3 north-east, 4 west, 5 centre, 6 east,
  // 7 south-west, 8 south, 9 south-east; anything else counts as north-west.
  const uint32_t g = gravity >= 1 && gravity <= 9 ? gravity : 1;
  const uint32_t column = (g - 1) % 3, row = (g - 1) / 3;
  // In the middle the window manager moves the frame back by half its two
  // sides together, rounded down, and the client area lies a side further
  // on: with sides of 5 and 2, 3 back and 5 on, 2 in all (half the
  // difference rounded toward zero would say 1).
  auto half = [](int n) { return n >= 0 ? n / 2 : -((1 - n) / 2); };
  const int x = column == 0   ? frame.left()
                : column == 1 ? frame.left() - half(frame.left() + frame.right())
                              : -frame.right();
  const int y = row == 0 ? frame.top() : row == 1 ? frame.top() - half(frame.top() + frame.bottom()) : -frame.bottom();
  return {x, y};
}

std::optional<SizeSteps> sizeSteps(xcb_connection_t* c, uint32_t w) {
  const std::vector<uint32_t> v = property(c, w, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS);
  constexpr uint32_t kIncrement = 1u << 6, kBase = 1u << 8;
  if (v.size() < 17 || !(v[0] & kIncrement)) return std::nullopt;
  SizeSteps s{QSize(int(v[9]), int(v[10])), QSize(0, 0)};  // no base: sizes count from 0
  if (v[0] & kBase) s.base = QSize(int32_t(v[15]), int32_t(v[16]));
  return s;
}

}  // namespace platform::qt::xserver
