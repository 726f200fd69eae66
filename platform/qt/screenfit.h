// Every window opens inside the screen's available area (the screen less its
// panels), with every control reachable.
//
// The windows are laid out in twips for a large screen; on a small one (a
// 1366 x 768 laptop less its panel) a tall dialog would reach below the
// screen's edge. One application-wide watcher looks at every top-level window
// each time it is shown: first before the window system maps it, to size it
// with the frame it expects, and again once the window manager has framed
// it, to judge it with the frame the window manager reports:
// - a window that fits keeps its design size; one whose frame (title bar
//   included) reaches past the area moves in, and only then, so that a
//   window that fits where the program places it stays there;
// - a resizable window that is too large shrinks to the area when its own
//   resize handling then keeps all its controls inside it;
// - any other window that is too large keeps its controls at their design
//   places on a sheet of its design size inside a scroll area, and the window
//   takes the room the area has (up to its design size).
// setUpApplication() installs the watcher, so the program and the window
// tests share it.
#pragma once
#include <QMargins>
#include <QRect>
#include <QSize>

class QScrollArea;
class QWidget;

namespace platform::qt {

// Installs the watcher on the application (once; later calls do nothing).
void installScreenFit();

// Fits one top-level window into its screen's available area as described
// above, with the frame known now: the window is sized, and moved only once
// it is framed (windowFramed), since before that neither its frame nor the
// meaning of its position (frame or client area) is known.
void fitToScreen(QWidget* window);

// Whether the window is on the screen, where the window system reports its
// real frame.
bool windowFramed(const QWidget* window);

// The scroll area that holds a window's controls, when the window did not
// fit its screen; nullptr otherwise.
QScrollArea* screenFitArea(const QWidget* window);

// The frame the window system draws around the window: the one it reports
// once the window is framed (none for a window it does not frame); before
// that, the largest of the other shown windows' frames (a guess).
QMargins windowFrame(const QWidget* window);

// The room for a window's client area in `area` with the frame `frame`.
inline QSize clientRoom(const QRect& area, const QMargins& frame) {
  return {area.width() - frame.left() - frame.right(), area.height() - frame.top() - frame.bottom()};
}

}  // namespace platform::qt
