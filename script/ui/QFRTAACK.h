// QFRTAACK: the abort query of a running RT program, "RT-Maschine:
// Abbrechen?". Opened only through RTASicherheitsabfrage; its answer is left
// in RTAAnswer (0 go on, 1 halt, 2 abort).
#pragma once
#include <QDialog>

#include <cstdint>

#include "platform/qt/FORMS.h"

class QLabel;
class QPushButton;

class QFRTAACK : public QDialog {
 public:
  QFRTAACK();

  void Form_Load();
  void Ja_Click();
  void Debugger_Click();
  void Nein_Click();

  QLabel* Label1 = nullptr;
  QPushButton* Debugger = nullptr;
  QPushButton* Ja = nullptr;
  QPushButton* Nein = nullptr;
  bool answered = false;  // one of the three answers (or the close box) was given

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void answer(uint8_t a);
};

inline forms::FormHolder<QFRTAACK> QFRTAACKForm;

// The safety query of the RT machine: shows the abort query modally with its
// "Anhalten" button enabled only when halting is allowed. Returns 0; the
// caller acts on RTAAnswer.
uint8_t RTASicherheitsabfrage(bool HaltAllowed);
