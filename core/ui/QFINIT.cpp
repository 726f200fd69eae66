#include "core/ui/QFINIT.h"

#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

#include "platform/qt/keymap.h"

QFINIT::QFINIT() {
  setObjectName("QFINIT");
  setWindowTitle("Quorel");
  setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
  setFocusPolicy(Qt::StrongFocus);
  setFixedSize(forms::tw(7200), forms::tw(4800));

  Frame1 = forms::makeControl<QFrame>(this, "Frame1");
  Frame1->setFrameShape(QFrame::Box);
  Frame1->setGeometry(forms::twRect(120, 60, 6960, 4620));
  Frame1->installEventFilter(this);

  Picture1 = forms::makeControl<QLabel>(Frame1, "Picture1");
  Picture1->setGeometry(forms::twRect(120, 240, 6720, 3600));
  Picture1->setAlignment(Qt::AlignCenter);
  // The picture box and the label are controls of their own: a click on them
  // is no click on the frame.
  Picture1->setAttribute(Qt::WA_NoMousePropagation);

  InitText = forms::makeControl<QLabel>(Frame1, "InitText");
  InitText->setGeometry(forms::twRect(120, 3960, 6720, 480));
  InitText->setAlignment(Qt::AlignCenter);
  InitText->setAttribute(Qt::WA_NoMousePropagation);
}

void QFINIT::Form_KeyPress(int& /*KeyAscii*/) { unloadSelf(); }

void QFINIT::Frame1_Click() { unloadSelf(); }

void QFINIT::keyPressEvent(QKeyEvent* event) {
  // Shift, Ctrl or Alt alone is no key press.
  if (const auto key = platform::qt::virtualKey(*event)) {
    int keyAscii = event->text().isEmpty() ? key->KeyCode : event->text().at(0).unicode();
    Form_KeyPress(keyAscii);
    return;
  }
  QWidget::keyPressEvent(event);
}

bool QFINIT::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Frame1 && event->type() == QEvent::MouseButtonRelease) {
    auto* me = static_cast<QMouseEvent*>(event);
    if (Frame1->rect().contains(me->position().toPoint())) {
      Frame1_Click();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void QFINIT::unloadSelf() {
  // A handler cannot delete its own window at once: hide it, hand it back and
  // let the event loop delete it.
  QFINITForm.forget(this);
  hide();
  deleteLater();
}
