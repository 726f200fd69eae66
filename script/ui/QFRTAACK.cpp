/*
 * Builds the modal abort query and turns its buttons into an answer in RTAAnswer: Nein gives 0,
 * Anhalten 1 and Ja 2, and Escape and the close box also give 0. RTASicherheitsabfrage reloads the
 * window for each query, enables Anhalten as asked and waits in exec. It counts a query that ended
 * without an answer as 0, then unloads the window.
 */
#include "script/ui/QFRTAACK.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include "script/RTA.h"

using forms::makeControl;
using forms::qs;
using forms::twRect;

QFRTAACK::QFRTAACK() {
  setObjectName("QFRTAACK");
  setWindowTitle(QStringLiteral("RT-Maschine: Abbrechen?"));
  setModal(true);
  setFixedSize(forms::tw(5250), forms::tw(1080));
  Label1 = makeControl<QLabel>(this, "Label1");
  Label1->setGeometry(twRect(120, 120, 4995, 495));
  Label1->setText(QStringLiteral("Rudev: Programm abbrechen?"));
  Label1->setWordWrap(true);
  Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // button refers to the member pointer, so the loop below fills Debugger, Ja and Nein in place.
  struct B {
    QPushButton*& button;
    const char* name;
    const char* caption;
    const char* tip;
    int left;
    void (QFRTAACK::*click)();
  } buttons[] = {
      {Debugger, "Debugger", "Anhalten", "Programm unterbrechen: Haltsignal setzen", 60, &QFRTAACK::Debugger_Click},
      {Ja, "Ja", "Ja", "Programm abbrechen: Abbruchsignal setzen", 1800, &QFRTAACK::Ja_Click},
      {Nein, "Nein", "Nein", "Nicht abbrechen, weitermachen", 3540, &QFRTAACK::Nein_Click},
  };
  for (B& b : buttons) {
    b.button = makeControl<QPushButton>(this, b.name);
    b.button->setText(qs(b.caption));
    b.button->setToolTip(qs(b.tip));
    b.button->setGeometry(twRect(b.left, 660, 1635, 375));
    QObject::connect(b.button, &QPushButton::clicked, this, b.click);
  }
  forms::noAutoDefault(this);
}

void QFRTAACK::Form_Load() { Label1->setText(qs(RTATaskTitle + " abbrechen?")); }

void QFRTAACK::answer(uint8_t a) {
  RTAAnswer = a;
  answered = true;
  // done hides the dialog, so a close event that comes later, for example on unload, no longer
  // overwrites the answer already given (see the isVisible check in closeEvent).
  done(QDialog::Accepted);
}
void QFRTAACK::Ja_Click() { answer(2); }
void QFRTAACK::Debugger_Click() { answer(1); }
void QFRTAACK::Nein_Click() { answer(0); }

void QFRTAACK::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    e->accept();
    Nein_Click();
    return;
  }
  QDialog::keyPressEvent(e);
}

// The close box counts as "Nein": the caller must never act on the answer of
// an earlier query.
void QFRTAACK::closeEvent(QCloseEvent* e) {
  e->accept();
  if (isVisible()) answer(0);
}

uint8_t RTASicherheitsabfrage(bool HaltAllowed) {
  QFRTAACKForm.unload();  // every query starts from a freshly loaded window
  // The QPointer turns null if the dialog is deleted during exec, and the checks after exec depend
  // on that.
  QPointer<QFRTAACK> w(QFRTAACKForm.get());
  w->Debugger->setEnabled(HaltAllowed);
  w->exec();
  // A query ended from outside (the program closing its windows) is a "Nein".
  if (!w || !w->answered) RTAAnswer = 0;
  if (w && QFRTAACKForm.isLoaded()) QFRTAACKForm.unload();
  return 0;
}
