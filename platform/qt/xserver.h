// The X server, asked directly. The toolkit keeps the frame it read last
// until the window's next configure event, and a frame read before the window
// was mapped may be none at all: the screen fit reads the window manager's
// frame extents, the client's place on the root window and the work area from
// the server itself. All values are in the screen's device pixels.
#pragma once
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <optional>

struct xcb_connection_t;

namespace platform::qt::xserver {

// The application's connection to the X server; nullptr on other platforms.
xcb_connection_t* connection();

// The window manager's frame round the window (_NET_FRAME_EXTENTS), none
// while it reports none.
std::optional<QMargins> frameExtents(xcb_connection_t* c, uint32_t window);

// The window's client area: its place on the root window and its size.
std::optional<QRect> rootGeometry(xcb_connection_t* c, uint32_t window);

// Whether the window is on the screen as the server has it: mapped, and so
// is every window above it (the window manager's frame round it). A window
// manager maps a window inside its frame before it has placed and mapped the
// frame, and the toolkit counts the window as exposed from then on.
bool viewable(xcb_connection_t* c, uint32_t window);

// The window manager's work area on the current desktop.
std::optional<QRect> workArea(xcb_connection_t* c);

// Whether the window manager has the window maximised (either way) or full
// screen (_NET_WM_STATE): its frame then has no borders, or none at all.
bool enlarged(xcb_connection_t* c, uint32_t window);

// Asks the window manager which frame it will give the window, before the
// window is mapped, where it offers that and has answered every such question
// so far. It answers, if at all, by setting the window's frame extents;
// nothing waits for the answer here. Returns whether
// it asked.
bool requestFrameExtents(xcb_connection_t* c, uint32_t window);

// Notes that the window manager left a question for a frame unanswered (one
// may answer none for a window not yet mapped): it is not asked again in this
// run.
void frameExtentsUnanswered();

// The window a native event tells of a change of its frame extents; none for
// any other event. Cheap: the screen fit asks it of every event while a
// window settles.
std::optional<uint32_t> frameExtentsChanged(xcb_connection_t* c, const void* event);

// The window a native event tells a place by the window manager's word (a
// ConfigureNotify the window manager sent, not the server); none for any
// other event.
std::optional<uint32_t> toldPlace(const void* event);


// Whether the window tells the window manager a place to map it at
// (WM_NORMAL_HINTS), and its gravity: which point of the frame goes where
// that point of the client area would be without a frame (the client area's
// own place under static gravity).
struct PositionHint {
  bool given = false;
  uint32_t gravity = 1;  // north-west, where the window gives none
  // Where the window manager puts the client area, relative to the place
  // asked for, with the given frame round it.
  QPoint clientOffset(const QMargins& frame) const;
};
PositionHint positionHint(xcb_connection_t* c, uint32_t window);

// The size increments and the base size the window tells the window manager
// (WM_NORMAL_HINTS), when it gives increments.
struct SizeSteps {
  QSize increment, base;
};
std::optional<SizeSteps> sizeSteps(xcb_connection_t* c, uint32_t window);

}  // namespace platform::qt::xserver
