// Parts of the screen fit's watcher that stand on their own: how much of a
// gap between two events the program was busy, which windows a window
// manager decorates alike, and a table of windows that forgets a window once
// it is gone.
#pragma once
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWindow>
#include <QtGlobal>

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <iterator>
#include <map>
#include <utility>

class QWidget;

namespace platform::qt::screenfit_parts {

// How often the watcher looks at the settling windows (an event at least
// that often while one settles), in milliseconds.
inline constexpr qint64 kTickMs = 100;

// The part of a gap between two events (milliseconds) during which the
// program was busy: what lies past the tick that would have brought an event
// had the program handled events. It grows with the gap a millisecond for a
// millisecond, so that live time never goes back as a gap grows.
constexpr qint64 busyPart(qint64 gap) { return gap > kTickMs ? gap - kTickMs : 0; }

// How far apart the server's device place or size of a window and the
// toolkit's may lie for the rounding alone: a device pixel at a fractional
// scale factor.
inline int roundingSlack(qreal scale) { return scale == std::floor(scale) ? 0 : 1; }

// Whether two places, sizes or rectangles in device pixels, one the server's
// and one the toolkit's, are the same but for that rounding.
inline bool withinRounding(QPoint a, QPoint b, qreal scale) {
  const int slack = roundingSlack(scale);
  return std::abs(a.x() - b.x()) <= slack && std::abs(a.y() - b.y()) <= slack;
}
inline bool withinRounding(QSize a, QSize b, qreal scale) {
  return withinRounding(QPoint(a.width(), a.height()), QPoint(b.width(), b.height()), scale);
}
inline bool withinRounding(const QRect& a, const QRect& b, qreal scale) {
  return withinRounding(a.topLeft(), b.topLeft(), scale) && withinRounding(a.size(), b.size(), scale);
}

// Whether a window manager decorates the two windows alike, as far as the
// program can tell before it has framed them: the same type, both resizable
// or both fixed, the same decorations asked for (title bar, buttons, none at
// all) and both transient for another window or neither.
bool sameFrameKind(const QWidget* a, const QWidget* b);

// Values kept per window. A window destroyed without being hidden leaves its
// entry behind, and a later window may be made at the same address: the entry
// holds a guard on its window and counts only while that window lives.
template <typename T>
class PerWindow {
 public:
  // The window's value; nullptr where it has none (or had one only in an
  // earlier window at its address).
  const T* find(const QWindow* w) const {
    const auto it = values_.find(w);
    return it != values_.end() && it->second.first == w ? &it->second.second : nullptr;
  }

  void set(QWindow* w, T value) {
    forgetGone();
    values_[w] = {QPointer<QWindow>(w), std::move(value)};
  }

  void erase(const QWindow* w) { values_.erase(w); }

  // How many entries the table holds, those of windows gone included until
  // the next set().
  std::size_t size() const { return values_.size(); }

 private:
  void forgetGone() {
    for (auto it = values_.begin(); it != values_.end();) it = it->second.first ? std::next(it) : values_.erase(it);
  }

  std::map<const QWindow*, std::pair<QPointer<QWindow>, T>> values_;
};

}  // namespace platform::qt::screenfit_parts
