// The text of a Qt string as UTF-8, for the comparisons of the window tests.
// One definition for every helper namespace, so that tests using several of
// them still find a single str().
#pragma once

#include <QString>

#include <string>

namespace ui_test {

inline std::string str(const QString& q) { return q.toStdString(); }

}  // namespace ui_test
