// HF: the main window.
#pragma once
#include <QMainWindow>

class QLineEdit;
class QProgressBar;

class HF : public QMainWindow {
 public:
  HF();
  QLineEdit* Text2 = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
};
