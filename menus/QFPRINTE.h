// QFPRINTE: the printer window ("Quorel - Druckerfenster"). It has no
// procedures of its own: its one picture box Picture1 receives the picture
// that the File menu's print item hands to the printer. The window is loaded
// hidden, given a picture and a size, printed and unloaded again.
#pragma once
#include <QWidget>

#include "platform/qt/FORMS.h"

class QLabel;

class QFPRINTE : public QWidget {
 public:
  QFPRINTE();
  void Form_Load() {}

  // Prints the window's client area as it would be painted (the window
  // system's print-form operation). false when no printer took the job.
  bool PrintForm();

  QLabel* Picture1 = nullptr;
};

inline forms::FormHolder<QFPRINTE> QFPRINTEForm;
