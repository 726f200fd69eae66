// How the Qt tests' assertions print Qt's geometry values: "(127, -20)" for
// a point, "(0, 0) 1366 x 728" for a rectangle, instead of the bytes of the
// object. GoogleTest finds these by the argument's namespace. Every unit that
// compares such values includes this header: GoogleTest's printer of a type
// is a template instance that the linker keeps once per binary, so a unit
// without these printers would give it a second, different definition.
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <ostream>

inline void PrintTo(const QPoint& p, std::ostream* os) { *os << "(" << p.x() << ", " << p.y() << ")"; }
inline void PrintTo(const QSize& s, std::ostream* os) { *os << s.width() << " x " << s.height(); }
inline void PrintTo(const QRect& r, std::ostream* os) {
  PrintTo(r.topLeft(), os);
  *os << " ";
  PrintTo(r.size(), os);
}
inline void PrintTo(const QMargins& m, std::ostream* os) {
  *os << "(" << m.left() << ", " << m.top() << ", " << m.right() << ", " << m.bottom() << ")";
}
