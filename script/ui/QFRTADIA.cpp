/*
 * Runs the processor dialog that a running RT program opens for its pause, output and input
 * instructions. RTADialog unloads any earlier instance, has Prepare fill a fresh one from the
 * call's arguments, and runs it modal. For input, it then copies back the value that
 * Symbolwert_Change last parsed from the edit box. The buttons, Enter, Escape and the close box
 * all lead to Übernehmen_Click or Abbrechen_Click. These either accept the dialog or set the halt
 * or abort signals before accepting.
 */
#include "script/ui/QFRTADIA.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

#include <algorithm>

#include "core/HFSERVICES.h"
#include "fixlib/FIXLIB.h"
#include "matlib/QRLLIB_numbers.h"
#include "platform/dialogs.h"
#include "platform/locale.h"
#include "platform/text.h"
#include "script/RTA.h"
#include "script/ui/QFRTAACK.h"

using forms::makeControl;
using forms::qs;
using forms::ss;
using forms::twRect;

namespace {

// Bound on the size of an entered value: Symbolwert_Change clamps every parse into [-kLimit,
// kLimit].
constexpr double kLimit = 9.999999999999E99;

}  // namespace

QFRTADIA::QFRTADIA() {
  setObjectName("QFRTADIA");
  setWindowTitle(QStringLiteral("Rudev: Prozessor"));
  setModal(true);
  setFixedSize(forms::tw(5550), forms::tw(2700));

  Mitteilung = makeControl<QLabel>(this, "Mitteilung");
  Mitteilung->setText(QStringLiteral("Mitteilung des Programms an den Benutzer"));
  Mitteilung->setToolTip(QStringLiteral("Dialogtext"));
  Mitteilung->setGeometry(twRect(120, 240, 5355, 975));
  Mitteilung->setWordWrap(true);
  Mitteilung->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  QFont bold = font();
  bold.setBold(true);
  Symboltext = makeControl<QLabel>(this, "Symboltext");
  Symboltext->setText(QStringLiteral("Symbolname"));
  Symboltext->setToolTip(QStringLiteral("Symbol mit Zahlenwert"));
  Symboltext->setGeometry(twRect(120, 1320, 5355, 435));
  Symboltext->setFont(bold);
  Symboltext->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  Symbolwert = makeControl<QPlainTextEdit>(this, "Symbolwert");
  Symbolwert->setPlainText(QStringLiteral("Symbolwert"));
  Symbolwert->setToolTip(QStringLiteral("Feld für Zahleneingabe"));
  Symbolwert->setGeometry(twRect(60, 1860, 5415, 315));
  Symbolwert->setFont(bold);
  Symbolwert->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Symbolwert->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  QPalette pal = Symbolwert->palette();
  pal.setColor(QPalette::Text, QColor(32, 160, 160));
  pal.setColor(QPalette::Base, QColor(224, 255, 255));
  Symbolwert->setPalette(pal);
  QObject::connect(Symbolwert, &QPlainTextEdit::textChanged, this, &QFRTADIA::Symbolwert_Change);

  using Click = void (QFRTADIA::*)();
  // Table of the three buttons. Each entry holds a reference to its field, so the loop below
  // creates the button, stores it in that field and connects it to its click method.
  struct B {
    QPushButton*& button;
    const char* name;
    const char* caption;
    const char* tip;
    int left, width;
    Click click;
  } buttons[] = {
      {Abbrechen, "Abbrechen", "Abbruch", "Setzt das Abbruchsignal", 60, 1155, &QFRTADIA::Abbrechen_Click},
      {Info, "Info", "Info", "Kurze Information", 1320, 1155, &QFRTADIA::Info_Click},
      {Übernehmen, "Übernehmen", "Übernehmen", "Beendet Dialog", 2580, 2895, &QFRTADIA::Übernehmen_Click},
  };
  for (B& b : buttons) {
    b.button = makeControl<QPushButton>(this, b.name);
    b.button->setText(qs(b.caption));
    b.button->setToolTip(qs(b.tip));
    b.button->setGeometry(twRect(b.left, 2280, b.width, 375));
    QObject::connect(b.button, &QPushButton::clicked, this, b.click);
  }
  forms::noAutoDefault(this);
}

// Stores the call's data for Info_Click and RTADialog, then picks the layout by instruction,
// compared without case. "input" keeps the value box, "output" hides the box and shows the value
// only in the symbol line, and any other instruction hides both symbol lines, so only the message
// remains. The accept button reads "Fortsetzen" for everything but input.
void QFRTADIA::Prepare(int32_t ip, const std::string& name, const std::string& instruction,
                       const std::string& message, const std::string& symbolName, double value) {
  ip_ = ip;
  name_ = name;
  instruction_ = instruction;
  symbolName_ = symbolName;
  value_ = value;
  setWindowTitle(qs(name));
  Mitteilung->setText(qs(message));
  const std::string kind = platform::toLower(instruction);
  const QString shown = qs(symbolName + " = " + platform::formatNumber(value));
  if (kind == "input") {
    info_ =
        "Der RT-Prozessor arbeitet einen input-Befehl ab. Es kann ein Zahlenwert eingegeben werden.\r\n\r\n"
        "Punkt=Dezimalpunkt, E=Exponent.";
    Symboltext->setText(shown);
    Übernehmen->setText(QStringLiteral("Übernehmen"));
    {
      // The blocker keeps textChanged from running Symbolwert_Change while the box is refilled;
      // the explicit call below then runs it once on the final text. A value of 0 leaves the box
      // empty rather than showing a zero.
      const QSignalBlocker block(Symbolwert);
      Symbolwert->setPlainText(value == 0 ? QString() : qs(platform::formatNumber(value)));
    }
    Symbolwert_Change();  // the dialog's value is the value as the box shows it
    Symbolwert->moveCursor(QTextCursor::End);
    Symbolwert->setFocus();
  } else if (kind == "output") {
    info_ = "Der RT-Prozessor arbeitet einen output-Befehl ab. Es wird ein Zahlenwert ausgegeben.";
    Symboltext->setText(shown);
    Symbolwert->hide();
    Übernehmen->setText(QStringLiteral("Fortsetzen"));
  } else {
    info_ = "Der RT-Prozessor arbeitet einen pause-Befehl ab. Es wird ein Mitteilungstext ausgegeben.";
    Symboltext->hide();
    Symbolwert->hide();
    Übernehmen->setText(QStringLiteral("Fortsetzen"));
  }
}

// Reparses the box on each edit. Commas become points first, so "1,5" is read as "1.5". The result
// is clamped to ±kLimit, stored as the dialog's value and echoed in the symbol line as "name =
// value".
void QFRTADIA::Symbolwert_Change() {
  std::string t = ss(Symbolwert->toPlainText());
  std::replace(t.begin(), t.end(), ',', '.');
  const double v = std::clamp(QRLStrToDbl(t), -kLimit, kLimit);
  // value_ is stored before the Enter check below, so the value in effect when Enter closes the
  // dialog is this parse of the text.
  value_ = v;
  Symboltext->setText(qs(symbolName_ + " = " + platform::formatNumber(v)));
  // Enter in the box ends the dialog.
  if (t.find_first_of("\r\n") != std::string::npos) Übernehmen_Click();
}

// Clears FIXErrCode and accepts; the dialog's value stays as Symbolwert_Change last stored it.
void QFRTADIA::Übernehmen_Click() {
  FIXErrCode = 0;
  done(QDialog::Accepted);
}

// Asks RTASicherheitsabfrage with halt allowed. Answer 1 sets the halt signal; answer 2 sets both
// the abort and the exit signal; either one accepts the dialog. Any other answer leaves the dialog
// open and the signals unchanged.
void QFRTADIA::Abbrechen_Click() {
  RTASicherheitsabfrage(true);
  if (RTAAnswer == 1) {
    RTAHaltSignal = -1;
    HFSStatus("Haltsignal gesetzt");
    done(QDialog::Accepted);
  } else if (RTAAnswer == 2) {
    FIXAbortSignal = -1;
    RTAExitSignal = -1;
    HFSStatus("Abbruchsignal gesetzt");
    done(QDialog::Accepted);
  }
}

// Shows the explanation chosen by Prepare together with the program name and line ip; the dialog
// stays open.
void QFRTADIA::Info_Click() {
  platform::MsgBox(info_ + "\r\n\r\nProgrammname:  \t" + name_ + "\r\nProgrammzeile: \t" + std::to_string(ip_),
                   platform::kMbOK, "RT-Prozessor: " + instruction_ + "-Befehl");
}

void QFRTADIA::keyPressEvent(QKeyEvent* e) {
  // Escape works as the abort button, so it leads to the same query and may leave the dialog open.
  if (e->key() == Qt::Key_Escape) {
    e->accept();
    Abbrechen_Click();
    return;
  }
  QDialog::keyPressEvent(e);
}

// The close box ends the dialog like "Übernehmen".
void QFRTADIA::closeEvent(QCloseEvent* e) {
  e->accept();
  // The visibility check keeps a close that arrives after the dialog is already hidden from
  // accepting a second time.
  if (isVisible()) Übernehmen_Click();
}

void RTADialog(int32_t& ip, std::string& name, std::string& instruction, std::string& Mitteilung,
               std::string& DSymbolname, double& DSymbolwert) {
  QFRTADIAForm.unload();  // every call shows a freshly loaded dialog
  // The QPointer turns null if the dialog is deleted while exec runs; the check below then leaves
  // DSymbolwert and the form holder untouched.
  QPointer<QFRTADIA> w(QFRTADIAForm.get());
  w->Prepare(ip, name, instruction, Mitteilung, DSymbolname, DSymbolwert);
  w->exec();
  if (w) {
    // Only an input instruction writes back; for output and pause DSymbolwert keeps the caller's
    // value.
    if (platform::toLower(instruction) == "input") DSymbolwert = w->Value();
    if (QFRTADIAForm.isLoaded()) QFRTADIAForm.unload();
  }
  // Cleared after every call, whichever way the dialog ended.
  FIXErrCode = 0;
}
