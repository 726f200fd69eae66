/*
 * Runs the modal halt window of the RT machine. QFRTAHLTShow loads a fresh instance, sets its
 * caption and text, runs it with exec and unloads it afterwards. The first button row continues,
 * aborts or chooses a run mode, and setMode writes RTARunMode and shows its name. The second row
 * fills the single text box with one listing of the run: instruction list, protocol, program,
 * output text, code table, the two symbol tables or the runtime protocol. Form_Resize keeps the
 * window above a minimum size and gives the text box the rest of it.
 */
#include "script/ui/QFRTAHLT.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <exception>

#include "core/HFSERVICES.h"
#include "core/HP.h"
#include "fixlib/FIXLIB.h"
#include "platform/dialogs.h"
#include "script/RTA.h"
#include "script/RTAListings.h"
#include "script/RTAManual.h"
#include "script/ui/QFRTAACK.h"

using forms::makeControl;
using forms::qs;
using forms::tw;
using forms::twRect;

namespace {

// Names of run modes 0 to 2, indexed by RTARunMode; Form_Load and setMode show them in the
// Testmodus field.
const char* const kModeNames[] = {"Ohne Halt", "Fehlerhalt", "Schrittweise"};

}  // namespace

QFRTAHLT::QFRTAHLT() {
  setObjectName("QFRTAHLT");
  setWindowTitle(QStringLiteral("RT-Maschine: Halt"));
  setModal(true);
  resize(tw(9690), tw(4740));
  using Click = void (QFRTAHLT::*)();
  // Both button rows share one loop. Top 60 is the first row and 420 the second, each button 315
  // twips high; the Testmodus field fills the gap at left 3660 in the first row.
  struct B {
    QPushButton*& button;
    const char* name;
    const char* caption;
    const char* tip;
    int left, top, width;
    Click click;
  } buttons[] = {
      {Hilfe, "Hilfe", "Hilfe", "Hilfe! Hilfe!", 60, 60, 1155, &QFRTAHLT::Hilfe_Click},
      {Fortsetzen, "Fortsetzen", "Fortsetzen", "Fortsetzung in aktuellem Testmodus", 1260, 60, 2355,
       &QFRTAHLT::Fortsetzen_Click},
      {OhneHalt, "OhneHalt", "'Ohne Halt'", "Stellt Testmodus 'Ohne Halt' ein", 4860, 60, 1155,
       &QFRTAHLT::OhneHalt_Click},
      {Fehlerhalt, "Fehlerhalt", "'Fehlerhalt'", "Stellt Testmodus 'Fehlerhalt' ein", 6060, 60, 1155,
       &QFRTAHLT::Fehlerhalt_Click},
      {Schrittweise, "Schrittweise", "'Schrittweise'", "Stellt Testmodus 'Schrittweise' ein", 7260, 60, 1155,
       &QFRTAHLT::Schrittweise_Click},
      {Abbruch, "Abbruch", "Abbruch !!", "Weist Programmabbruch an", 8460, 60, 1152, &QFRTAHLT::Abbruch_Click},
      {Befehlsliste, "Befehlsliste", "Dokum.", "Zeigt Befehlsliste an", 60, 420, 1155, &QFRTAHLT::Befehlsliste_Click},
      {Befehlsprotokoll, "Befehlsprotokoll", "Protokoll", "Zeigt Befehlsprotokoll an", 1260, 420, 1152,
       &QFRTAHLT::Befehlsprotokoll_Click},
      {Assemblerprogramm, "Assemblerprogramm", "Programm", "Zeigt Programm an", 2460, 420, 1155,
       &QFRTAHLT::Assemblerprogramm_Click},
      {Ausgabetext, "Ausgabetext", "Ausgabetext", "Zeigt Ausgabetext an", 3660, 420, 1155,
       &QFRTAHLT::Ausgabetext_Click},
      {Code, "Code", "Code", "Zeigt Codetabelle an", 4860, 420, 1155, &QFRTAHLT::Code_Click},
      {Symboltabelle, "Symboltabelle", "Symbole", "Zeigt Standardsymboltabelle (ohne Feldelemente) an", 6060, 420,
       1152, &QFRTAHLT::Symboltabelle_Click},
      {SymboltabelleLang, "SymboltabelleLang", "Symbole (l)",
       "Zeigt vollständige Symboltabelle (mit allen Feldelementen) an", 7260, 420, 1152,
       &QFRTAHLT::SymboltabelleLang_Click},
      {Laufzeitprotokoll, "Laufzeitprotokoll", "L-Protokoll", "Zeigt Laufzeitprotokoll an", 8460, 420, 1152,
       &QFRTAHLT::Laufzeitprotokoll_Click},
  };
  for (B& b : buttons) {
    b.button = makeControl<QPushButton>(this, b.name);
    b.button->setText(qs(b.caption));
    b.button->setToolTip(qs(b.tip));
    b.button->setGeometry(twRect(b.left, b.top, b.width, 315));
    QObject::connect(b.button, &QPushButton::clicked, this, b.click);
  }
  QFont bold = Fortsetzen->font();
  bold.setBold(true);
  Fortsetzen->setFont(bold);

  Testmodus = makeControl<QLineEdit>(this, "Testmodus");
  Testmodus->setToolTip(QStringLiteral("Aktueller Testmodus"));
  Testmodus->setGeometry(twRect(3660, 60, 1155, 315));

  Text1 = makeControl<QPlainTextEdit>(this, "Text1");
  Text1->setGeometry(twRect(60, 780, 9552, 3915));
  Text1->setLineWrapMode(QPlainTextEdit::NoWrap);
  Text1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  fixed.setPointSizeF(10.5);
  Text1->setFont(fixed);
  QPalette pal = Text1->palette();
  pal.setColor(QPalette::Base, QColor(240, 240, 224));
  Text1->setPalette(pal);
  forms::noAutoDefault(this);

  // Room for the texts the window is opened with, at the box's font: the
  // assembler's error lines (line number, 32 characters of the line, the error
  // code and its text: up to 110 characters) and the 15 lines of the
  // single-step text with its three operand columns (89 characters), and the
  // empty line after its last line break. The sizing rule of Form_Resize then
  // gives the box the rest of the window.
  constexpr int kTextColumns = 110, kTextLines = 16;
  const QFontMetricsF fm(Text1->font());
  const double margin = Text1->document()->documentMargin();
  const int frame = Text1->frameWidth();
  const int bar = Text1->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, Text1);
  // Width for 110 zeros in the fixed font, plus the document margin on both sides, one pixel, two
  // frame widths and the vertical scroll bar, which is always on.
  const int textWidth = static_cast<int>(std::ceil(fm.horizontalAdvance(QString(kTextColumns, QLatin1Char('0'))) +
                                                   2 * margin + 1)) + 2 * frame + bar;
  // Sixteen line spacings plus margins, frames and the horizontal scroll bar, which is also always
  // on.
  const int textHeight = static_cast<int>(std::ceil(kTextLines * fm.lineSpacing() + 2 * margin)) + 2 * frame + bar;
  // Adds the 396 and 1440 twips that Form_Resize takes off the window for the box, so the box gets
  // at least the text room. std::max keeps the design size when the text needs less.
  resize(std::max(width(), textWidth + tw(216 + 180)), std::max(height(), textHeight + tw(1260 + 180)));
}

// A run mode outside 0 to 2 leaves the field empty instead of indexing past kModeNames.
void QFRTAHLT::Form_Load() {
  Testmodus->setText(RTARunMode >= 0 && RTARunMode <= 2 ? qs(kModeNames[RTARunMode]) : QString());
}

// repaint draws the new text at once rather than at the next event pass.
void QFRTAHLT::ShowText(const std::string& text) {
  Text1->setPlainText(qs(text));
  Text1->repaint();
}

// Precondition: mode is 0, 1 or 2, since it indexes kModeNames directly. Writes RTARunMode, shows
// the name and reports the change in the status line.
void QFRTAHLT::setMode(int32_t mode) {
  RTARunMode = mode;
  Testmodus->setText(qs(kModeNames[mode]));
  HFSStatus(std::string("RT-Prozessor in Modus '") + kModeNames[mode] + "' versetzt");
}

void QFRTAHLT::Hilfe_Click() {
  const std::string p = "\r\n\r\n";
  platform::MsgBox(
      "Der RT-Prozessor hat die Programmabarbeitung unterbrochen und angehalten. " + p +
          "Das Befehlsprotokoll zeigt die Wirkung des gerade abgearbeiteten Befehls an. " + p +
          "Der Instruction Counter IC zählt alle Befehle ab Programmstart. "
          "Der Instruction Pointer IP zeigt auf den gerade abgearbeiteten Befehl in der Codetabelle." +
          p +
          "Bitte nicht wundern, dass bei Fortsetzen das Fenster nicht verschwindet, wenn "
          "Testmodus 'Schrittweise' eingestellt ist. Dann erscheint sofort "
          "der nächste Befehl. Zum Verlassen 'Ohne Halt' fortsetzen oder Abbruch "
          "betätigen." +
          p + "Bei Assemblerfehlern erscheint im Befehlsprotokoll eine Assemblerfehlerliste. " + p +
          "Laufzeitfehler werden im Laufzeitprotokoll gezählt.",
      platform::kMbOK, "RT-Prozessor: Halt");
}

// Accepts without touching any signal, so RTARunMode stays as the mode buttons left it.
void QFRTAHLT::Fortsetzen_Click() { done(QDialog::Accepted); }

// RTASicherheitsabfrage is asked with halt not allowed, and only answer 2 acts. It sets the abort
// signal alone, unlike the processor dialog, which also sets the exit signal. Any other answer
// keeps the window open.
void QFRTAHLT::Abbruch_Click() {
  RTASicherheitsabfrage(false);
  if (RTAAnswer != 2) return;
  FIXAbortSignal = -1;
  HFSStatus("Abbruchsignal gesetzt");
  done(QDialog::Accepted);
}

// Each second-row button replaces the box text with one listing; the window stays open.
void QFRTAHLT::Befehlsliste_Click() { ShowText(RTAManualText()); }
void QFRTAHLT::Befehlsprotokoll_Click() { ShowText(RTAProtocol); }
// When no program-text function is set, the box is emptied.
void QFRTAHLT::Assemblerprogramm_Click() { ShowText(QFRTAHLTProgramText ? QFRTAHLTProgramText() : std::string()); }
void QFRTAHLT::Ausgabetext_Click() { ShowText(RTAOutputText); }
void QFRTAHLT::Code_Click() { ShowText(RTACodeTable()); }
void QFRTAHLT::Symboltabelle_Click() { ShowText(RTASymbolTable(false)); }
void QFRTAHLT::SymboltabelleLang_Click() { ShowText(RTASymbolTable(true)); }
void QFRTAHLT::Laufzeitprotokoll_Click() { ShowText(RTAExecProtocol()); }

void QFRTAHLT::Form_Resize() {
  // Skipped while minimized.
  if (isMinimized()) return;
  try {
    // Outer sizes in twips, as the window system counts them.
    const QSize frame = frameGeometry().size() - size();
    // Outer size in twips at 15 twips a pixel, frame included.
    double width = (this->width() + frame.width()) * 15.0;
    double height = (this->height() + frame.height()) * 15.0;
    bool snap = false;
    // The minimum outer size is 6960 x 3360 twips. A smaller window is resized up, which runs
    // Form_Resize again through resizeEvent with the snapped size.
    if (height < 3360) height = 3360, snap = true;
    if (width < 6960) width = 6960, snap = true;
    if (snap) resize(tw(width) - frame.width(), tw(height) - frame.height());
    // The box keeps its top-left corner and takes the outer size less 396 twips across and 1440
    // down. For example, an outer 9690 x 4740 gives a box of 9294 x 3300 twips.
    QRect r = Text1->geometry();
    if (height > 1320) r.setHeight(tw(height - 1260 - 180));
    if (width > 420) r.setWidth(tw(width - 216 - 180));
    Text1->setGeometry(r);
  } catch (const std::exception&) {
    // Any std::exception from the resize is reported instead of leaving the handler.
    HPErrorReport("Fehler beim Fensterverschieben");
  }
}

void QFRTAHLT::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  // Every resize, including the snap inside Form_Resize, goes through here.
  Form_Resize();
}

void QFRTAHLT::keyPressEvent(QKeyEvent* e) {
  // Escape asks the abort query, so it may leave the window open.
  if (e->key() == Qt::Key_Escape) {
    e->accept();
    Abbruch_Click();
    return;
  }
  QDialog::keyPressEvent(e);
}

// The close box works like "Fortsetzen".
void QFRTAHLT::closeEvent(QCloseEvent* e) {
  e->accept();
  // The visibility check keeps a close of an already hidden window from accepting again.
  if (isVisible()) Fortsetzen_Click();
}

void QFRTAHLTShow(const std::string& caption, const std::string& text) {
  QFRTAHLTForm.unload();  // every halt shows a freshly loaded window
  // The QPointer lets the unload after exec be skipped if the window was deleted while it ran.
  QPointer<QFRTAHLT> w(QFRTAHLTForm.get());
  // An empty caption keeps the design title "RT-Maschine: Halt".
  if (!caption.empty()) w->setWindowTitle(qs(caption));
  w->ShowText(text);
  w->exec();
  if (w && QFRTAHLTForm.isLoaded()) QFRTAHLTForm.unload();
}
