// Drives the script machine's modal windows in tests: every dialog that is
// shown gets the next queued step, run from a zero-delay timer inside the
// dialog's own modal loop. A window with no step left is closed by its close
// box and counted in `unscripted`.
#pragma once
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

class QFRTADriver : public QObject {
 public:
  QFRTADriver() { qApp->installEventFilter(this); }
  ~QFRTADriver() override { qApp->removeEventFilter(this); }

  // The next window shown must be a T; `act` presses its buttons.
  template <class T>
  void then(std::function<void(T*)> act) {
    steps.push_back([act](QDialog* d) {
      auto* t = dynamic_cast<T*>(d);
      if (!t) {
        ADD_FAILURE() << "expected " << typeid(T).name() << ", shown: " << d->objectName().toStdString();
        d->close();
        return;
      }
      act(t);
    });
  }

  std::vector<std::string> shown;  // object names of the windows in order
  int unscripted = 0;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Show) {
      auto* d = qobject_cast<QDialog*>(o);
      if (d && d->isWindow()) {
        shown.push_back(d->objectName().toStdString());
        QPointer<QDialog> p(d);
        QTimer::singleShot(0, d, [this, p] {
          if (!p) return;
          if (steps.empty()) {
            ++unscripted;
            p->close();
            return;
          }
          auto step = steps.front();
          steps.pop_front();
          step(p);
        });
      }
    }
    return QObject::eventFilter(o, e);
  }

 private:
  std::deque<std::function<void(QDialog*)>> steps;
};
