// Every window opens inside the screen's available area (the screen less its
// panels), with every control reachable.
//
// The windows are laid out in twips for a large screen; on a small one (a
// 1366 x 768 laptop less its panel) a tall dialog would reach below the
// screen's edge. One application-wide watcher looks at every top-level window
// each time the program shows it: before the window system maps it, to size
// it and, where it tells the window manager a place, to place it, so that it
// is inside from its first frame on; then again, while the window settles on
// the screen, whenever its frame, place or size differs from what the fit
// last reckoned with and asked for (the window manager answering, framing
// it, giving or changing its frame, moving or resizing it, in whatever order
// that comes), and when it comes back from being maximised.
//
// The fit's rule, which every function below keeps to: it acts only where a
// window's frame (title bar included) lies outside the area, reckoned on the
// root window (the client area's place there, not its place in the window
// manager's frame window), with the frame known for the window (the one the
// window manager reports for it) or, before it has one, the frame expected
// for its kind. A kind is what a window manager may decorate differently:
// the window's type, whether the user can resize it, the decorations it asks
// for, whether it is transient for another window. The frame expected is the
// one the window manager said it will give (asked before the first window of
// a kind is mapped, where it offers that: the window stays unmapped, while
// the program runs on, until the answer comes, a second at most, once: a
// window manager that leaves it unanswered is not asked again), or else the
// largest it has given a window of that kind, or before any an allowance at
// least as large as every frame it has given. Where the frame lies outside:
// - a window that fits keeps its design size and moves in, just as far as
//   it must, so that a window that fits where the program places it stays
//   there;
// - a resizable window that is too large shrinks to the area when its own
//   resize handling then keeps all its controls inside it;
// - any other window that is too large keeps its controls at their design
//   places on a sheet of its design size inside a scroll area, and the window
//   takes the room the area has (up to its design size).
// Once a window has settled, the watcher leaves it alone: where the user
// moves or resizes it, it stays. The room is reckoned in the screen's device
// pixels, so that a fractional scale factor neither pushes a frame a pixel
// past the area nor takes a pixel from a window that fits.
// setUpApplication() installs the watcher, so the program and the window
// tests share it.
#pragma once
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QtGlobal>

class QScrollArea;
class QWidget;

namespace platform::qt {

// Installs the watcher on the application (once; later calls do nothing).
void installScreenFit();

// Whether the fit looks after the window: a top-level window, dialog, tool
// or splash window (Qt places menus, tool tips and combo box lists itself).
// A message box, which lays itself out anew on every layout request, is
// only placed, not sized.
bool screenFitted(const QWidget* window);

// Where a window is on the screen, in device pixels: the frame the window
// manager draws round it and its client area.
struct ScreenPlace {
  QMargins frame;
  QRect client;
  bool operator==(const ScreenPlace&) const = default;
};

// Fits one top-level window into its screen's available area as described
// above, with the frame known now: the window is sized, and moved only once
// it is framed (windowFramed), since before that neither its frame nor the
// meaning of its position (frame or client area) is known. Returns the place
// the fit reckoned with and asked for: the frame it took for the window's,
// and the client area the window has once the window system has done what
// the fit asked (where it asked for nothing, the one it found).
ScreenPlace fitToScreen(QWidget* window);

// Gives a window the program sizes itself (in logical pixels) that size:
// on the screen, together with the place where its frame then lies inside,
// in one request, moving it only where its frame at the new size would lie
// outside (the fit's rule above). A size sent alone, at the old place, shows
// a frame past the area's edge until the place follows.
void resizeWithin(QWidget* window, const QSize& size);

// Just before the window system maps a window, after the window's own
// handling of its showing (a dialog centres itself then, a message box takes
// its size too): places it inside with the frame known or expected, as a
// window is placed before its mapping (the fit's rule above). Does nothing
// for a window already on the screen or shown maximised.
void placeAsMapped(QWidget* window);

// The window's place as the window system has it now (on X11 as the X server
// has it).
ScreenPlace windowPlace(const QWidget* window);

// Whether the window is on the screen, where the window system reports its
// real frame: on X11 once the server has it viewable (the window manager's
// frame round it mapped too), not from the moment the toolkit counts it as
// exposed.
bool windowFramed(const QWidget* window);

// Whether the watcher still judges the window: it was shown, or came back
// from being maximised, and has not yet come to rest and been looked at once
// more at rest.
bool windowSettling(const QWidget* window);

// Whether, while the window settles, a change of its frame, place or size
// has yet to be judged (or the window is not yet on the screen).
bool windowFitPending(const QWidget* window);

// The scroll area that holds a window's controls, when the window did not
// fit its screen; nullptr otherwise. Its sheet keeps the design size, so a
// window whose resize handling lays out its controls leaves them alone while
// it has one: laid out to the smaller window, a panel would cut them off.
QScrollArea* screenFitArea(const QWidget* window);

// In the screen's device pixels: the frame the window manager draws around
// the window, as it reports it (on X11 read from the server, not from what
// the toolkit last heard); before the window is framed, the frame expected
// for its kind (the fit's rule above). None for a window without a frame.
QMargins windowFrame(const QWidget* window);

// Before the first window of a kind in a run is mapped (on X11, where the
// window manager offers that): asks the window manager which frame it will
// give it, and returns whether it asked. Nothing waits here: the answer
// comes as a change of the window's frame extents, and takeFrameOfKind
// takes it. A window manager that leaves one question unanswered (see
// xserver::frameExtentsUnanswered) is not asked again.
bool askFrameOfKind(QWidget* window);

// Takes the window manager's answer to askFrameOfKind where it has come:
// returns whether the frame expected for the window's kind is now the one
// the window manager said.
bool takeFrameOfKind(QWidget* window);

// In device pixels: the available area of the window's screen, and the
// window's frame rectangle (its client area where the window system places
// it, with windowFrame around it).
QRect availableArea(const QWidget* window);
QRect frameRect(const QWidget* window);

// A length or place in the window's own (logical) pixels as the toolkit
// sends it to the window system in device pixels, and back: one rounding for
// both, so that a place converted there and back is the same.
int devicePixels(int logical, qreal scale);
int logicalPixels(int device, qreal scale);

// The largest client size, in the window's own (logical) pixels, whose
// frame fits the available area.
QSize clientRoom(const QWidget* window);

}  // namespace platform::qt
