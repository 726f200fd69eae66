// QFDIASPL: "Test Kubisch-gleichabständige Interpolation mit Lagrange-
// Polynomen". Lists the four interpolation weights Q, R, S, T that the
// sub-pixel interpolation computes for an enlargement factor (2 .. 100, set
// only by the scroll bar) and one of the four interpolation models, followed
// by an explanation. Its own weight tables are local to a run: the
// interpolation's global tables stay untouched. Shown modeless.
#pragma once
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/qt/FORMS.h"

class QCloseEvent;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;

class QFDIASPL : public QWidget {
 public:
  QFDIASPL();

  // ---- controls ----
  QLabel* Label1 = nullptr;
  QScrollBar* HScroll1 = nullptr;
  QLineEdit* Vergr = nullptr;
  QGroupBox* Frame1 = nullptr;
  QRadioButton *Option0 = nullptr, *Option1 = nullptr, *Option2 = nullptr, *Option3 = nullptr;
  QPushButton *Command1 = nullptr, *Hilfe = nullptr;
  QPlainTextEdit* Text1 = nullptr;

  // ---- window state ----
  int32_t Factor = 2;  // the enlargement, from the scroll bar
  int32_t Model = 3;   // 1 .. 4, from the option buttons

  // ---- handlers ----
  void Form_Load();
  void HScroll1_Change();
  void Vergr_Change();
  void Option0_Click();
  void Option1_Click();
  void Option2_Click();
  void Option3_Click();
  void Command1_Click();
  void Hilfe_Click();

  void unloadForm();

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void build();
  void showFactor();
  bool unloading_ = false;
};

inline forms::FormHolder<QFDIASPL> QFDIASPLForm;

// The protocol of a Start run for factor n and model (CR LF after every
// line), the weights from tables of its own. onRow sees every k as its line
// is built.
std::string QFDIASPLProtocol(int32_t n, int32_t model, const std::function<void(int32_t k)>& onRow = {});

// Shows the window modeless (loading it when it is not).
void QFDIASPLShow();
// Unloads the window when it is loaded.
void QFDIASPLUnload();
