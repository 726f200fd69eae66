// A window system that never activates a window: a quick Enter before the
// window manager gets to the new dialog, a window manager that does not
// activate new windows, focus-stealing prevention. While it lives, no window
// of the program sees a window activation.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

namespace ui_test {

class NoActivation : public QObject {
 public:
  NoActivation() { QCoreApplication::instance()->installEventFilter(this); }
  ~NoActivation() override { QCoreApplication::instance()->removeEventFilter(this); }
  NoActivation(const NoActivation&) = delete;
  NoActivation& operator=(const NoActivation&) = delete;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::WindowActivate) return true;
    return QObject::eventFilter(watched, e);
  }
};

}  // namespace ui_test
