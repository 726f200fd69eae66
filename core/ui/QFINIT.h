// QFINIT: the start-up splash window. The main window shows it, writes the
// loading line into InitText and closes it after its display time; a key in
// the window or a click on its frame Frame1 closes it earlier.
#pragma once
#include <QWidget>

#include "platform/qt/FORMS.h"

class QFrame;
class QLabel;

class QFINIT : public QWidget {
 public:
  QFINIT();
  void Form_Load() {}

  // Handlers: both unload the window.
  void Form_KeyPress(int& KeyAscii);
  void Frame1_Click();

  QFrame* Frame1 = nullptr;
  QLabel* Picture1 = nullptr;  // the splash picture
  QLabel* InitText = nullptr;  // the loading line

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void unloadSelf();
};

// The one instance: loaded on first touch, gone after a key or a click.
inline forms::FormHolder<QFINIT> QFINITForm;
