/*
 * Builds and drives the RT machine's debugger window. It has a menu bar, two rows of buttons, a
 * message line (Text2), a program editor (Text1) and a read-only listing box (Text3); the editor
 * and listing share one place, and switchView shows one of them. Text is kept in the boxes with
 * single line breaks and is converted to and from CR LF whenever it passes to the globals, files,
 * the clipboard or selection positions. Start asks the save question, assembles and runs the
 * processor inside the click. A 250 ms timer and many commands call RTABuildNewForm, which
 * refreshes enable states, the file label and the last error. Closing, whether by the close box or
 * by QFRTADEBQueryClose, goes through Form_QueryUnload.
 */
#include "script/ui/QFRTADEB.h"

#include <QAction>
#include <QApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextCursor>
#include <QWindow>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>
#include <unistd.h>

#include "core/HFSERVICES.h"
#include "core/HP.h"
#include "core/QDINIQRL.h"
#include "core/QPSUBDAT.h"
#include "core/QRLLIB.h"
#include "fixlib/FIXLIB.h"
#include "platform/clipboard.h"
#include "platform/dialogs.h"
#include "platform/printer.h"
#include "platform/qt/screenfit.h"
#include "platform/tempfile.h"
#include "platform/text.h"
#include "script/RTA.h"
#include "script/RTAAssembler.h"
#include "script/RTADebugFile.h"
#include "script/RTAListings.h"
#include "script/RTAManual.h"
#include "script/RTAProcessor.h"
#include "script/ui/QFRTAACK.h"
#include "script/ui/QFRTADIA.h"
#include "script/ui/QFRTAHLT.h"

using forms::makeControl;
using forms::qs;
using forms::tw;
using forms::twRect;

namespace {

// Bounds each register field in Register_Click to the range -kRegisterLimit to kRegisterLimit.
constexpr double kRegisterLimit = 9.999999999999E+99;

// The text boxes keep single breaks; the program's texts are CR LF.
QString toBox(const std::string& crlf) {
  QString q = qs(crlf);
  q.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return q;
}
// Turns each box break back into CR LF, so "a\nb" in a box gives "a\r\nb". ProgramText,
// ListingText and VisibleText all read through here.
std::string fromBox(const QPlainTextEdit* box) {
  QString q = box->toPlainText();
  q.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return q.toStdString();
}

}  // namespace

// ---- building ----------------------------------------------------------------

QFRTADEB::QFRTADEB() {
  setObjectName("QFRTADEB");
  setWindowTitle(QStringLiteral("RT-Debugger"));
  // Qt does not delete the window on close. closeEvent decides: only when the unload query lets
  // the window close does it make QFRTADEBForm forget the window and delete it later.
  setAttribute(Qt::WA_DeleteOnClose, false);

  MenuBar = new QMenuBar(this);
  MenuBar->setNativeMenuBar(false);
  auto menu = [this](const char* name, const char* caption) {
    QMenu* m = MenuBar->addMenu(qs(caption));
    m->setObjectName(qs(name));
    return m;
  };
  // Creates one menu action. A given index is stored as the "Index" property, so entries that
  // share one object name (mnuAnzeige, mnuAusführen, mnuHilfe) carry their number. Shortcuts are
  // window-wide, so they also fire while a child box has the focus.
  auto item = [this](QMenu* m, const char* name, const char* caption, QKeySequence key, auto handler,
                     int index = -1) {
    QAction* a = m->addAction(qs(caption));
    a->setObjectName(qs(name));
    if (index >= 0) a->setProperty("Index", index);
    if (!key.isEmpty()) {
      a->setShortcut(key);
      a->setShortcutContext(Qt::WindowShortcut);
    }
    QObject::connect(a, &QAction::triggered, this, handler);
    return a;
  };
  QMenu* datei = menu("mnuDatei", "&Datei");
  mnuLöschen = item(datei, "mnuLöschen", "Programm löschen", QKeySequence(Qt::CTRL | Qt::Key_N),
                    [this] { mnuLöschen_Click(); });
  mnuÖffnen = item(datei, "mnuÖffnen", "Programm &öffnen", QKeySequence(Qt::CTRL | Qt::Key_O),
                   [this] { mnuÖffnen_Click(); });
  mnuSpeichern = item(datei, "mnuSpeichern", "Programm &speichern", QKeySequence(Qt::CTRL | Qt::Key_S),
                      [this] { mnuSpeichern_Click(); });
  mnuSpeichernUnter = item(datei, "mnuSpeichernUnter", "Programm speichern &unter ...", {},
                           [this] { mnuSpeichernUnter_Click(); });
  datei->addSeparator();
  mnuDrucken = item(datei, "mnuDrucken", "&aktuellen Text drucken", {}, [this] { mnuDrucken_Click(); });
  mnuTextSichern = item(datei, "mnuAktuellenTextSpeichernUnter", "Aktuellen Text sichern a&ls ...", {},
                        [this] { mnuAktuellenTextSpeichernUnter_Click(); });
  datei->addSeparator();
  mnuExit = item(datei, "mnuExit", "E&xit", {}, [this] { mnuExit_Click(); });
  QMenu* edit = menu("mnuEditieren", "&Editieren");
  mnuAusschneiden = item(edit, "mnuAusschneiden", "&Ausschneiden", QKeySequence(Qt::CTRL | Qt::Key_X),
                         [this] { mnuAusschneiden_Click(); });
  mnuKopieren =
      item(edit, "mnuKopieren", "&Kopieren", QKeySequence(Qt::CTRL | Qt::Key_C), [this] { mnuKopieren_Click(); });
  mnuEinfügen =
      item(edit, "mnuEinfügen", "&Einfügen", QKeySequence(Qt::CTRL | Qt::Key_V), [this] { mnuEinfügen_Click(); });
  QMenu* anzeige = menu("mnuAnzeigeMenu", "Anzeige");
  // Entry 0 is empty so that the loop's i equals the Index that mnuAnzeige_Click switches on,
  // running from 1 for the manual to 7 for the runtime protocol.
  struct V {
    const char* caption;
    QKeySequence key;
  } views[] = {{"", {}},
               {"Dokumentation", QKeySequence(Qt::Key_F1)},
               {"Programmquelltext", {}},
               {"Ausgabetext", QKeySequence(Qt::Key_F2)},
               {"Codetabelle", QKeySequence(Qt::Key_F3)},
               {"Symboltabelle (verkürzt)", QKeySequence(Qt::Key_F4)},
               {"Symboltabelle (voll)", QKeySequence(Qt::SHIFT | Qt::Key_F4)},
               {"Laufzeitprotokoll", {}}};
  for (int16_t i = 1; i <= 7; ++i)
    mnuAnzeige[i] = item(anzeige, "mnuAnzeige", views[i].caption, views[i].key, [this, i] { mnuAnzeige_Click(i); }, i);
  QMenu* start = menu("mnuStart", "&Start");
  // The index becomes RTARunMode for the run: 0 without halt, 1 halt on error, 2 step by step. The
  // Start buttons pass the same indices.
  const char* modes[] = {"Ohne Halt", "Fehlerhalt", "Schrittweise"};
  const Qt::Key keys[] = {Qt::Key_F5, Qt::Key_F6, Qt::Key_F7};
  for (int16_t i = 0; i < 3; ++i)
    mnuAusführen[i] =
        item(start, "mnuAusführen", modes[i], QKeySequence(keys[i]), [this, i] { mnuAusführen_Click(i); }, i);
  QMenu* hilfe = menu("mnuHilfeMenu", "&Hilfe");
  // Help has entries 1, 2 and 4 only. For any other index, mnuHilfe_Click does nothing but refresh
  // the form.
  mnuHilfe[1] = item(hilfe, "mnuHilfe", "Die Aufgabe", {}, [this] { mnuHilfe_Click(1); }, 1);
  mnuHilfe[2] = item(hilfe, "mnuHilfe", "Dokumentation", {}, [this] { mnuHilfe_Click(2); }, 2);
  mnuHilfe[4] = item(hilfe, "mnuHilfe", "Über RTA", {}, [this] { mnuHilfe_Click(4); }, 4);

  // Sizes are in twips converted by tw. The client widget starts below the menu bar, and the
  // window gets the client's 13110 by 7245 twips plus the menu's height.
  const int menuHeight = MenuBar->sizeHint().height();
  client_ = new QWidget(this);
  client_->setObjectName("Client");
  client_->setGeometry(0, menuHeight, tw(13110), tw(7245));
  resize(tw(13110), tw(7245) + menuHeight);
  MenuBar->setGeometry(0, 0, tw(13110), menuHeight);

  // Hidden under the text area: carries the printer's font.
  Monospaced = makeControl<QLabel>(client_, "Monospaced");
  QFont courier(QStringLiteral("Courier"));
  courier.setStyleHint(QFont::TypeWriter);
  courier.setPointSizeF(9.75);
  Monospaced->setFont(courier);
  Monospaced->setGeometry(twRect(120, 1440, 1000, 315));
  Monospaced->hide();

  // A read-only status field. RTABuildNewForm writes "Programm steht" into it whenever RTAActive
  // is not -1.
  TextAktiv = makeControl<QLineEdit>(client_, "TextAktiv");
  TextAktiv->setReadOnly(true);
  TextAktiv->setGeometry(twRect(60, 60, 1575, 315));
  QPalette p = TextAktiv->palette();
  p.setColor(QPalette::Base, QColor(255, 224, 208));
  TextAktiv->setPalette(p);

  using Click = std::function<void()>;
  // button refers to the member pointer, so the loop fills Start[i], Halt and the others in place.
  // index numbers the three Start controls and is -1 for all the others.
  struct B {
    QPushButton*& button;
    const char* name;
    int index;
    const char* caption;
    const char* tip;
    int left, top, width;
    Click click;
  } buttons[] = {
      {Start[0], "Start", 0, "Programm starten", "Voll durchstarten und auch alle Fehler überfahren", 1680, 60, 3195,
       [this] { mnuAusführen_Click(0); }},
      {Start[1], "Start", 1, "Start mit Fehlerhalt", "Starten, aber so, dass er bei Fehlern anhält", 4920, 60, 1575,
       [this] { mnuAusführen_Click(1); }},
      {Start[2], "Start", 2, "Start schrittweise",
       "Testmodus 'Schrittweise' einstellen und starten. Es wird nach jedem Befehl angehalten", 6540, 60, 1575,
       [this] { mnuAusführen_Click(2); }},
      {Halt, "Halt", -1, "Haltsignal", "Setzt das Haltsignal, das nach dem nächsten Befehl anhalten lässt", 8160, 60,
       1635, [this] { Halt_Click(); }},
      {Abbrechen, "Abbrechen", -1, "Abbruchsignal",
       "Setzt das Abbruchsignal, was das Programm nach dem laufenden Befehl beendet", 9840, 60, 1635,
       [this] { Abbrechen_Click(); }},
      {Beenden, "Beenden", -1, "Exit", "Debugger beenden", 11520, 60, 1515, [this] { Beenden_Click(); }},
      {Hilfe, "Hilfe", -1, "Dokumentation", "Dokumentation", 60, 420, 1575,
       [this] { rowTwo(1, "RTA-Debugger: Dokumentation"); }},
      {Assemblerprogramm, "Assemblerprogramm", -1, "Programm", "Das Quellprogramm", 1680, 420, 1575,
       [this] { rowTwo(2, "RTA-Debugger: Programmquelltext"); }},
      {Ausgabetext, "Ausgabetext", -1, "Ausgabetext", "Der globale Ausgabetext, in den printn und prints schreiben",
       3300, 420, 1575, [this] { rowTwo(3, "RTA-Debugger: Ausgabetext"); }},
      {Code, "Code", -1, "Codetabelle", "Das vom Assembler übersetzte Programm", 4920, 420, 1575,
       [this] { rowTwo(4, "RTA-Debugger: Codetabelle"); }},
      {Symboltabelle, "Symboltabelle", -1, "Symboltabelle (kurz)",
       "Die vom Assembler erzeugte Symboltabelle (ohne Variablen mit »(« und »)«)", 6540, 420, 1575,
       [this] { rowTwo(5, "RTA-Debugger: Symboltabelle (verkürzt)"); }},
      {SymboltabelleLang, "SymboltabelleLang", -1, "Symboltabelle (voll)",
       "Die vom Assembler erzeugte Symboltabelle mit sämtlichen Einträgen", 8160, 420, 1635,
       [this] { rowTwo(6, "RTA-Debugger: Symboltabelle (voll)"); }},
      {Laufzeitprotokoll, "Laufzeitprotokoll", -1, "Laufzeitprotokoll", "Welche Fehler gab es bei welchem Befehl?",
       9840, 420, 1635, [this] { rowTwo(7, "RTA-Debugger: Laufzeitprotokoll"); }},
      {Register, "Register", -1, "Register ", "", 11520, 420, 1515, [this] { Register_Click(); }},
  };
  for (B& b : buttons) {
    b.button = makeControl<QPushButton>(client_, b.name, b.index);
    b.button->setText(qs(b.caption));
    if (*b.tip) b.button->setToolTip(qs(b.tip));
    b.button->setGeometry(twRect(b.left, b.top, b.width, 315));
    // With TabFocus only, a mouse click on a button does not take the focus, so the focus stays in
    // the text box together with its cursor and selection.
    b.button->setFocusPolicy(Qt::TabFocus);
    QObject::connect(b.button, &QPushButton::clicked, this, b.click);
  }
  for (QPushButton* b : {Start[0], Assemblerprogramm}) {
    QFont bold = b->font();
    bold.setBold(true);
    b->setFont(bold);
  }

  Fehlercode = makeControl<QLineEdit>(client_, "Fehlercode");
  Fehlercode->setToolTip(QStringLiteral("Letzte Fehlermeldung (Fehlercode/Codezeile)"));
  Fehlercode->setGeometry(twRect(9780, 780, 3255, 315));
  p = Fehlercode->palette();
  p.setColor(QPalette::Base, QColor(192, 208, 208));
  Fehlercode->setPalette(p);

  LDatei = makeControl<QLabel>(client_, "LDatei");
  LDatei->setText(QStringLiteral("Assemblerprogramm:"));
  LDatei->setGeometry(twRect(60, 1140, 12000, 240));

  QFont fixed(QStringLiteral("Courier New"));
  fixed.setStyleHint(QFont::TypeWriter);
  fixed.setPointSizeF(10.5);
  // Text1 and Text3 get the same geometry. switchView shows one of them at a time, and Form_Resize
  // sizes both together.
  auto textArea = [&](const char* name, QColor base, bool readOnly) {
    auto* t = makeControl<QPlainTextEdit>(client_, name);
    t->setFont(fixed);
    t->setReadOnly(readOnly);
    t->setGeometry(twRect(60, 1380, 13110 - 396, 7245 - 2880 + 660));
    QPalette tp = t->palette();
    tp.setColor(QPalette::Base, base);
    t->setPalette(tp);
    return t;
  };
  Text1 = textArea("Text1", QColor(240, 248, 255), false);
  Text1->setLineWrapMode(QPlainTextEdit::NoWrap);
  Text1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Text1->setToolTip(QStringLiteral("Aktuelles Assemblerprogramm"));
  Text3 = textArea("Text3", QColor(240, 255, 240), true);
  Text3->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Text3->setToolTip(QStringLiteral("Aktueller Text"));
  // The menu's cut, copy and paste must win over the boxes' own keys.

  Text2 = makeControl<QLineEdit>(client_, "Text2");
  Text2->setGeometry(twRect(60, 6900, 13110 - 396, 315));
  p = Text2->palette();
  p.setColor(QPalette::Base, QColor(255, 248, 240));
  Text2->setPalette(p);

  // Each of these boxes passes its events through eventFilter first, where Ctrl+X, C and V are
  // kept from the box.
  for (QWidget* t : std::initializer_list<QWidget*>{Text1, Text3, Text2, TextAktiv, Fehlercode})
    t->installEventFilter(this);

  // Getting the activation back from a box or file dialog of this window's
  // own commands is no activation, nor is getting it back from the machine's
  // modal windows (halt window, processor dialog, abort query) that a run
  // opened while this window was active: the user never left the debugger.
  // The window system may hand the activation back only with the next click
  // into the window, after that click's button has switched the view.
  QObject::connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focus) {
    QWindow* own = windowHandle();
    if (!focus || !own) return;
    if (focus != own) {
      // lastFocus_ holds the window that was focused before this change. When the focus leaves
      // this window, skipActivate_ is set in two cases: the new window is a transient child of
      // this one, or it is a machine window and the focus came straight from here or along a chain
      // already being skipped, such as halt window then abort query. event() clears the flag at
      // the next WindowActivate.
      const bool fromHere = lastFocus_ == own || skipActivate_;
      skipActivate_ = focus->transientParent() == own || (RTAMachineWindow(focus) && fromHere);
    }
    lastFocus_ = focus;
  });

  // Every 250 ms the form is refreshed, so the buttons and the error field follow RTAActive and
  // RTACode even while no command runs.
  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setInterval(250);
  QObject::connect(Timer1, &QTimer::timeout, this, [this] { RTABuildNewForm(); });
  Timer1->start();
  forms::noAutoDefault(this);
}

// Makes QFRTADEBForm forget this window as it is destroyed, just as closeEvent does before
// deleteLater.
QFRTADEB::~QFRTADEB() { QFRTADEBForm.forget(this); }

bool RTAMachineWindow(const QWindow* w) {
  // True only when w is the native window of a loaded halt window, processor dialog or abort
  // query. A null w gives false before any holder is asked.
  auto is = [w](auto& holder) { return holder.isLoaded() && holder.get()->windowHandle() == w; };
  return w && (is(QFRTAHLTForm) || is(QFRTADIAForm) || is(QFRTAACKForm));
}

// ---- state -------------------------------------------------------------------

std::string QFRTADEB::ProgramText() const { return fromBox(Text1); }
std::string QFRTADEB::ListingText() const { return fromBox(Text3); }
// The box that selection, copy, cut limits, printing and text export work on: the program editor
// while it is shown, otherwise the listing.
QPlainTextEdit* QFRTADEB::visibleBox() const { return ProgramViewVisible() ? Text1 : Text3; }
std::string QFRTADEB::VisibleText() const { return fromBox(visibleBox()); }
void QFRTADEB::SetProgramText(const std::string& crlf) { Text1->setPlainText(toBox(crlf)); }
// isHidden, unlike isVisible, tests only the box's own flag. The answer therefore holds while the
// window itself is hidden or not yet shown.
bool QFRTADEB::ProgramViewVisible() const { return !Text1->isHidden(); }

void QFRTADEB::Message(const std::string& text) {
  Text2->setText(qs(text));
  // repaint paints at once instead of on a later event loop pass, so the message is drawn even
  // while a long step is still running.
  Text2->repaint();
}

void QFRTADEB::switchView(const std::string& mode) {
  // Only a mode starting with P or p shows the editor. Any other mode, including an empty one,
  // shows the listing box.
  const bool program = !mode.empty() && (mode[0] == 'P' || mode[0] == 'p');
  Text1->setVisible(program);
  Text3->setVisible(!program);
}

void QFRTADEB::Form_Load() {
  switchView("PROGRAMM");
  RTABuildNewForm();
  Text2->setText(QStringLiteral("RTA-Debugger initialisiert"));
}

// Every activation that event() lets through returns to the program view. skipActivate_ filters
// out the returns from this window's own dialogs and from the machine's windows so that a listing
// view stays put.
void QFRTADEB::Form_Activate() {
  switchView("PROGRAMM");
  RTABuildNewForm();
}

void QFRTADEB::RTABuildNewForm() {
  const bool hasText = !Text1->document()->isEmpty();
  mnuSpeichernUnter->setEnabled(hasText);
  mnuSpeichern->setEnabled(hasText);
  mnuDrucken->setEnabled(hasText);
  if (!ProgramViewVisible())
    LDatei->setText(QStringLiteral("Aktueller Text:"));
  else if (!RTADebugFileName.empty())
    LDatei->setText(qs("Assemblerprogramm " + RTADebugFileName + ":"));
  else
    LDatei->setText(QStringLiteral("Assemblerprogramm (keine Datei vorhanden):"));
  // This call overrides the one a few lines above. Speichern depends only on a known file name,
  // while Speichern unter and Drucken depend on the editor having text.
  mnuSpeichern->setEnabled(!RTADebugFileName.empty());
  const bool program = ProgramViewVisible();
  mnuAusschneiden->setEnabled(program);
  mnuEinfügen->setEnabled(program);
  mnuKopieren->setEnabled(true);
  // -1 is the state in which Abbrechen opens the abort query and closing asks about an active
  // program. Then the error-halt and step starts are disabled and Halt and Abbrechen enabled;
  // Start[0] is left as it is.
  if (RTAActive == -1) {
    Start[1]->setEnabled(false);
    Start[2]->setEnabled(false);
    Halt->setEnabled(true);
    Abbrechen->setEnabled(true);
  } else {
    for (QPushButton* b : {Start[1], Start[2], Halt, Abbrechen}) b->setEnabled(true);
    TextAktiv->setText(QStringLiteral("Programm steht"));
  }
  size_t errLine = 0;
  int errCode = 0;
  // The last RTACode entry with a nonzero LastError wins. For example, error 7 at entry 12 shows "
  // (7/", then 12 formatted by QRLFormat with "0000", then ")".
  for (size_t i = 0; i < RTACode.size(); ++i)
    if (RTACode[i].LastError != 0) errLine = i, errCode = RTACode[i].LastError;
  if (errLine != 0)
    Fehlercode->setText(qs(" (" + std::to_string(errCode) + "/" + QRLFormat(static_cast<double>(errLine), "0000") + ")"));
  else
    Fehlercode->setText(QStringLiteral("[kein Fehler]"));
}

// ---- views -------------------------------------------------------------------

void QFRTADEB::mnuAnzeige_Click(int16_t Index) {
  std::string text, mode = "TEXT", label;
  // Every index but 2 fills Text3 with the chosen text and shows it. Index 2 only switches back to
  // the editor and leaves Text3 as it was. Indices outside 1 to 7 change nothing.
  switch (Index) {
    case 1: text = RTAManualText(), label = "Instruction list"; break;
    case 2: mode = "PROGRAMM", label = "RTA source file"; break;
    case 3: text = RTAOutputText, label = "Output text area"; break;
    case 4: text = RTACodeTable(), label = "Code table"; break;
    case 5: text = RTASymbolTable(false), label = "Symbol table (without array elements)"; break;
    case 6: text = RTASymbolTable(true), label = "Symbol table (full table)"; break;
    case 7: text = RTAExecProtocol(), label = "Runtime protocol"; break;
    default: return;
  }
  Text2->setText(qs(label));
  if (mode == "TEXT") Text3->setPlainText(toBox(text));
  switchView(mode);
  RTABuildNewForm();
}

// Handles the second button row: it shows the same view as the Anzeige menu entry of that index
// and then sets a status text.
void QFRTADEB::rowTwo(int16_t index, const char* status) {
  mnuAnzeige_Click(index);
  HFSStatus(status);
}

// ---- save question -------------------------------------------------------------

uint8_t QFRTADEB::RTASaveTextIfChanged() {
  const std::string text = ProgramText();
  // The comparison uses the editor's CR LF text. An unchanged or empty text asks nothing and
  // returns FIXErrCode as the caller left it.
  if (text == RTADebugSavedText || text.empty()) return FIXErrCode;
  const bool named = !RTADebugFileName.empty();
  const std::string prompt = named ? "Der aktuelle Text hat sich geändert. Speichern in Datei " + RTADebugFileName + "?"
                                   : std::string("Der aktuelle Text hat sich geändert. Speichern unter?");
  const int answer = platform::MsgBox(prompt, platform::kMbYesNoCancel, "VA-Rerurezid: Sicherungsabfrage");
  // Yes saves, to the known file or through Speichern unter, and returns whatever code that save
  // leaves; a failed write is marked in saveFailed_. No gives 0. Cancel gives 90, which the
  // callers treat as an abort.
  if (answer == platform::kIdYes) {
    FIXErrCode = 0;
    if (named)
      mnuSpeichern_Click();
    else
      mnuSpeichernUnter_Click();
  } else if (answer == platform::kIdNo) {
    FIXErrCode = 0;
  } else {
    FIXErrCode = 90;
  }
  return FIXErrCode;
}

// ---- start and signals -----------------------------------------------------------

void QFRTADEB::mnuAusführen_Click(int16_t Index) {
  // Resetting the code first means the save question alone decides below. Codes 90 and 91 stop
  // before anything is assembled.
  FIXErrCode = 0;
  if (Text1->document()->isEmpty()) {
    Message("RTA source text is empty. Assembler cannot be started");
    platform::MsgBox("RTA source text is empty. Assembler cannot be started", platform::kMbOK, "RTA debugger");
    return;
  }
  switchView("PROGRAMM");
  RTASaveTextIfChanged();
  if (FIXErrCode == 90 || FIXErrCode == 91) {
    HFSStatus("Abort. Assembler not started");
    FIXErrCode = 0;
    return;
  }
  // Set before assembling. 0 runs without halt, 1 halts on errors and 2 steps, matching the menu
  // and button captions.
  RTARunMode = Index;
  RTABuildNewForm();
  HFSStatus("RTA debugger: Assembling");
  std::string source = ProgramText();
  // Locals are passed, so nothing RTAAssemble does with these arguments changes
  // RTADebugEarthRadius or RTADebugFlattening. The origins start at 0 and the units at 1.
  double radius = RTADebugEarthRadius, flattening = RTADebugFlattening;
  double cx = 0, cy = 0, cxTarget = 0, cyTarget = 0, unitSource = 1, unitTarget = 1;
  // The window may be unloaded and deleted while the processor runs. self then reads null, and the
  // code after the run checks it before touching members.
  QPointer<QFRTADEB> self(this);
  RTAAssemble(source, radius, flattening, cx, cy, cxTarget, cyTarget, unitSource, unitTarget);
  HFSStatus("RTA debugger: Assembled");
  std::string message;
  // Only an assembler run that leaves FIXErrCode at 90 skips the processor. Any other code still
  // starts it.
  if (FIXErrCode == 90) {
    message = "Assembler aborted";
  } else {
    HFSStatus("RTA debugger: processor is running");
    RTAProcessor();
    HFSStatus("RTA: processor run exit");
    message = "Exit";
  }
  FIXErrCode = 0;
  if (!self) return;  // the window was unloaded while the program ran
  RTABuildNewForm();
  Message(message);
}

void QFRTADEB::Halt_Click() {
  RTAHaltSignal = -1;
  HFSStatus("Haltsignal gesetzt");
  RTABuildNewForm();
}

void QFRTADEB::Abbrechen_Click() {
  if (RTAActive == -1) {
    // Only RTAAnswer matters here. 1 sets the halt signal, 2 sets both the abort and exit signals,
    // and 0 changes nothing.
    RTASicherheitsabfrage(true);
    if (RTAAnswer == 1) {
      RTAHaltSignal = -1;
      HFSStatus("Haltsignal gesetzt");
    } else if (RTAAnswer == 2) {
      FIXAbortSignal = -1;
      RTAExitSignal = -1;
      HFSStatus("Abbruchsignal gesetzt");
    }
  } else {
    // With no active program, Abbrechen (and so Escape) only sets the halt signal.
    RTAHaltSignal = -1;
    HFSStatus("Haltsignal gesetzt");
  }
  RTABuildNewForm();
}

// Forwards to the free function in QFRTAACK.cpp, which reloads the query window for each call.
uint8_t QFRTADEB::RTASicherheitsabfrage(bool HaltAllowed) { return ::RTASicherheitsabfrage(HaltAllowed); }

// ---- registers -----------------------------------------------------------------

void QFRTADEB::Register_Click() {
  Message("Register Dialog ...");
  HFSStatus("RTA: Register Dialog 1/2 ...");
  // The eight presets are edited in a copy that is stored only after both dialogs finish.
  // Cancelling the second dialog therefore also discards what was typed in the first.
  std::array<double, 8> r = RTARegisterPresets;
  const std::string text =
      "Externe Prozessorregister. Diese werden erst beim Programmstart in die Symboltabelle übernommen.";
  const double lo = -kRegisterLimit, hi = kRegisterLimit;
  bool aborted = false;
  // Four fields per dialog, r0 to r3 here and r4 to r7 next, each bounded to plus or minus
  // kRegisterLimit. aborted is set when the dialog is cancelled.
  QRLDialogDouble4("Dialog RT-Register 1/2", text, "Register r0: ", lo, hi, r[0], "Register r1: ", lo, hi, r[1],
                   "Register r2: ", lo, hi, r[2], "Register r3: ", lo, hi, r[3], aborted);
  if (aborted) {
    HFSStatus("RTA: Register Dialog abgebrochen");
    Message("RTA: Register Dialog aborted");
    RTABuildNewForm();
    return;
  }
  HFSStatus("RTA: Register Dialog 2/2 ...");
  QRLDialogDouble4("Dialog RT-Register 2/2", text, "Register r4: ", lo, hi, r[4], "Register r5: ", lo, hi, r[5],
                   "Register r6: ", lo, hi, r[6], "Register r7: ", lo, hi, r[7], aborted);
  if (aborted) {
    HFSStatus("RTA - Register Dialog abgebrochen ");
    Message("Register Dialog aborted");
    RTABuildNewForm();
    return;
  }
  RTARegisterPresets = r;
  HFSStatus("RTA - Registerwerte übernommen ");
  Message("Register Values changed");
  RTABuildNewForm();
}

// ---- program files ------------------------------------------------------------------

void QFRTADEB::mnuLöschen_Click() {
  FIXErrCode = 0;
  RTASaveTextIfChanged();
  // Any code other than 0 after the save question, such as 90 for Cancel, leaves the program
  // untouched.
  if (FIXErrCode != 0) return;
  SetProgramText({});
  switchView("PROGRAMM");
  RTADebugSavedText.clear();
  // The file name is dropped along with the text, so Speichern stays disabled until Öffnen or
  // Speichern unter names a file.
  RTADebugFileName.clear();
  RTABuildNewForm();
  HFSStatus("RTA debugger: RTA source text deleted");
}

void QFRTADEB::mnuÖffnen_Click() {
  FIXErrCode = 0;
  RTASaveTextIfChanged();
  if (FIXErrCode != 0) return;
  const std::string path = SUBDatOpenDialog("RT: Open source program", "RTA file|*.rta");
  // A cancelled dialog (code 91) or an empty path opens nothing, and the current text and name
  // stay.
  if (FIXErrCode == 91 || path.empty()) {
    HFSStatus("Open aborted");
    return;
  }
  std::string text;
  try {
    std::ifstream in(path, std::ios::binary);
    // If the stream failed without setting errno, ENOENT is reported.
    if (!in) throw std::system_error(errno ? errno : ENOENT, std::generic_category(), path);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // bad() marks a read error after a successful open. Reaching the end of the file is not
    // treated as an error here.
    if (in.bad()) throw std::system_error(EIO, std::generic_category(), path);
    text = RTAProgramFromFileBytes(bytes);
  } catch (...) {
    // A failed read reports the fault and leaves the file name, the saved copy and the editor
    // untouched.
    HPCatchFault();
    HPErrorReport("Error on reading a RTA source text");
    HPClearFault();
    return;
  }
  // The name and the saved copy are set together with the editor, so the save question compares
  // against what was read.
  RTADebugFileName = path;
  RTADebugSavedText = text;
  SetProgramText(text);
  switchView("PROGRAMM");
  Message("Program from file " + path + " read");
  HFSStatus("RTA debugger: RTA source text opened");
  RTABuildNewForm();
}

// Replaces the file through a temporary beside it, so a failed write leaves
// the old file whole.
void QFRTADEB::writeTextFile(const std::string& path, const std::string& text) {
  // The text is written as Windows-1252 bytes.
  const std::string bytes = platform::toCp1252(text);
  std::string temp;
  const int fd = platform::createTempBeside(path, temp);
  // A negative descriptor means no temporary was made, and errno is reported for path.
  if (fd < 0) throw std::system_error(errno, std::generic_category(), path);
  size_t done = 0;
  // write may take fewer bytes than asked, so the loop continues from done; for example, 5000
  // bytes may go out as 4096 and then 904. A call interrupted by a signal (EINTR) is retried.
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      // errno is saved before close and remove, because either call can change it.
      const int e = errno;
      ::close(fd);
      std::remove(temp.c_str());
      throw std::system_error(e, std::generic_category(), path);
    }
    done += static_cast<size_t>(n);
  }
  // The temporary is renamed over path only after a successful close. On POSIX systems, rename
  // replaces an existing file in one step.
  if (::close(fd) != 0 || std::rename(temp.c_str(), path.c_str()) != 0) {
    const int e = errno;
    std::remove(temp.c_str());
    throw std::system_error(e, std::generic_category(), path);
  }
}

void QFRTADEB::mnuSpeichern_Click() {
  switchView("PROGRAMM");
  // Without a file name nothing is written. FIXErrCode 113 and saveFailed_ tell the callers the
  // save did not happen.
  if (RTADebugFileName.empty()) {
    platform::MsgBox("No actual file name available", platform::kMbOK, "RTA: Save");
    Message("Save: No file name available");
    FIXErrCode = 113;
    saveFailed_ = true;
    return;
  }
  const std::string path = RTADebugFileName;
  try {
    writeTextFile(path, ProgramText());
  } catch (...) {
    HPCatchFault();
    HPErrorReport("Error on saving the RTA source text");
    HPClearFault();
    RTADebugFileName.clear();
    RTADebugSavedText = "??";
    Message("Error on saving the RTA source text");
    saveFailed_ = true;
    return;
  }
  FIXErrCode = 0;
  // The saved copy is read back from the editor, so the save question sees the text as unchanged.
  RTADebugSavedText = ProgramText();
  RTABuildNewForm();
  HFSStatus("RTA debugger: source file saved");
  Message("Text in file " + path + " written");
}

void QFRTADEB::mnuSpeichernUnter_Click() {
  switchView("PROGRAMM");
  const std::string path = SUBDatSaveDialog("RTA source text save as ...", "RTA file|*.rta");
  if (FIXErrCode == 90 || FIXErrCode == 91 || path.empty()) {
    Message("Save as ... aborted");
    FIXErrCode = 0;
    return;
  }
  // The name is taken before writing and dropped again if the write fails.
  RTADebugFileName = path;
  try {
    writeTextFile(path, ProgramText());
  } catch (...) {
    HPCatchFault();
    RTADebugFileName.clear();
    RTADebugSavedText = "??";
    HPErrorReport("Error on saving the RTA source text");
    HPErrorReport("Error on saving the RTA source text");
    HPClearFault();
    saveFailed_ = true;
    return;
  }
  FIXErrCode = 0;
  RTADebugSavedText = ProgramText();
  HFSStatus("RTA debugger: RTA source text in new file " + path + " saved");
  Message("RTA program in file " + path + " saved");
  RTABuildNewForm();
}

// ---- the visible text -----------------------------------------------------------

void QFRTADEB::mnuDrucken_Click() {
  platform::PrintTextOptions o;
  // The printout uses the family of the hidden Monospaced label at 10 points and prints whichever
  // box VisibleText reads.
  o.fontFamily = Monospaced->font().family().toStdString();
  o.fontSize = 10;
  o.documentName = "RTA";
  o.originXFraction = 1.0 / 14;
  o.originYFraction = 1.0 / 20;
  if (!platform::printText(VisibleText(), o)) {
    platform::MsgBox("Error while text printing ", platform::kMbOK, "RTA printing ...");
    HFSStatus("Error while text printing");
    return;
  }
  HFSStatus("RTA debugger: Text sent on printer");
}

// An export: the program's file name and saved copy stay as they are.
void QFRTADEB::mnuAktuellenTextSpeichernUnter_Click() {
  const std::string path = SUBDatSaveDialog("RTA: Save actual text as ...", "Text file|*.txt");
  if (FIXErrCode == 90 || FIXErrCode == 91 || path.empty()) {
    Message("Save as ... aborted");
    FIXErrCode = 0;
    return;
  }
  try {
    // Writes the shown box through the same temporary-and-rename path as a program save.
    // RTADebugFileName and RTADebugSavedText are not touched.
    writeTextFile(path, VisibleText());
  } catch (...) {
    HPCatchFault();
    HPErrorReport("Error on writing a text");
    HPClearFault();
    return;
  }
  RTABuildNewForm();
  HFSStatus("RTA debugger: Actual text saved in file " + path + " ");
  Message("Actual text saved in file " + path + " ");
}

namespace {

// Box positions count a line break as 1, the program's as 2.
int32_t programPos(const QString& box, int pos) {
  // Example: in the box text "a\nb", box position 2 (before b) has one break to its left, so it
  // becomes program position 3 in "a\r\nb".
  return static_cast<int32_t>(pos + box.left(pos).count(QLatin1Char('\n')));
}
int boxPos(const QString& crlf, int32_t pos) {
  // Positions past the end are clipped to it. Example: in "a\r\nb", position 3 has one CR LF to
  // its left and becomes box position 2.
  if (pos > crlf.size()) pos = static_cast<int32_t>(crlf.size());
  return pos - static_cast<int>(crlf.left(pos).count(QStringLiteral("\r\n")));
}
QString crlfOf(const QPlainTextEdit* box) {
  // Same conversion as fromBox but kept as a QString, so mid and left count in the program
  // positions that SelStart and SelLength return.
  QString q = box->toPlainText();
  q.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return q;
}

}  // namespace

int32_t QFRTADEB::SelStart() const {
  const QPlainTextEdit* box = visibleBox();
  // The selection start in program positions, counting each line break as 2.
  return programPos(box->toPlainText(), box->textCursor().selectionStart());
}

int32_t QFRTADEB::SelLength() const {
  const QPlainTextEdit* box = visibleBox();
  const QString raw = box->toPlainText();
  const QTextCursor c = box->textCursor();
  // Converting both ends before subtracting counts each break inside the selection as 2. Example:
  // all of "a\nb" selected (box 0 to 3) gives 4, the length of "a\r\nb".
  return programPos(raw, c.selectionEnd()) - programPos(raw, c.selectionStart());
}

void QFRTADEB::SetSelStart(int32_t start) {
  QPlainTextEdit* box = visibleBox();
  QTextCursor c = box->textCursor();
  // A negative start counts as 0. setPosition without an anchor also clears any selection.
  c.setPosition(boxPos(crlfOf(box), start < 0 ? 0 : start));
  box->setTextCursor(c);
}

void QFRTADEB::SetSelLength(int32_t length) {
  QPlainTextEdit* box = visibleBox();
  const QString crlf = crlfOf(box);
  QTextCursor c = box->textCursor();
  // The selection start stays where it is. The end is placed length program characters further on
  // and converted back to a box position; a negative length counts as 0.
  const int anchor = c.selectionStart();
  const int32_t start = programPos(box->toPlainText(), anchor);
  c.setPosition(anchor);
  c.setPosition(boxPos(crlf, start + (length < 0 ? 0 : length)), QTextCursor::KeepAnchor);
  box->setTextCursor(c);
}

void QFRTADEB::mnuKopieren_Click() {
  const QString crlf = crlfOf(visibleBox());
  // The clipboard is emptied first, so copying an empty selection leaves nothing to paste rather
  // than an older clip.
  platform::setClipboardText(std::string());
  const int32_t s = SelStart(), n = SelLength();
  if (n > 0) platform::setClipboardText(crlf.mid(s, n).toStdString());
}

void QFRTADEB::mnuAusschneiden_Click() {
  // Cutting works only in the editor. In the listing view it does nothing.
  if (!ProgramViewVisible()) return;
  const QString text = crlfOf(Text1);
  const int32_t s = SelStart(), n = SelLength();
  platform::setClipboardText(std::string());
  platform::setClipboardText(text.mid(s, n).toStdString());
  // The text is rebuilt without the cut part and put back whole, and then the cursor is placed
  // where the cut began.
  SetProgramText((text.left(s) + text.mid(s + n)).toStdString());
  SetSelStart(s);
}

// Inserts before the selection and keeps it.
void QFRTADEB::mnuEinfügen_Click() {
  if (!ProgramViewVisible()) return;
  const std::string clip = platform::clipboardText();
  // An empty clipboard changes nothing.
  if (clip.empty()) return;
  const QString text = crlfOf(Text1);
  const int32_t s = SelStart();
  // The clip goes in at the selection start and replaces nothing. Afterwards the cursor is set
  // back to s, before the pasted text.
  SetProgramText((text.left(s) + qs(clip) + text.mid(s)).toStdString());
  SetSelStart(s);
}

void QFRTADEB::mnuHilfe_Click(int16_t Index) {
  const std::string nl = "\r\n";
  if (Index == 1) {
    platform::MsgBox(
        "Einen Kartennetzentwurf zu rechnen heißt, Quellkoordinaten x, y in Zielkoordinaten x', y' zu "
        "transformieren. " + nl + nl +
            "Der Direkttransformator stellt auf den RTA-Variablen x und y die geographischen Koordinaten Lambda und "
            "Phi bereit. Diese muss das RTA-Programm in die Kartenkoordinaten X und Y umrechnen und auf den "
            "RTA-Variablen x' und y' ablegen. " + nl + nl +
            "Der Transformator stellt auf den RTA-Variablen x und y die Kartenkoordinaten X und Y bereit. Diese muss "
            "das RTA-Programm in die geographischen Koordinaten Lambda und Phi umrechnen und auf den RTA-Variablen x' "
            "und y' ablegen. " + nl + nl +
            "Der Transformator ist die Standardmaschine zum Rechnen von Kartennetzentwürfen. Allerdings benötigt man "
            "für ihn eine Inversformel.  " + nl,
        platform::kMbOK, "Die Aufgabe beim Programmieren von Kartennetzentwürfen in Quorel ");
  } else if (Index == 2) {
    // Index 2 shows the manual in the shared text window. The window is unloaded first, then set
    // to a monospaced font, caption and text, and shown.
    HFServices& hf = HFS();
    hf.TextWindowUnload();
    hf.TextWindowSetFontIsMonospaced(true);
    hf.TextWindowSetCaption(std::string("RTA ") + "Documentation");
    hf.TextWindowSetText(RTAManualText());
    hf.TextWindowShow(false);
  } else if (Index == 4) {
    HFSStatus("RTA: Hilfe ...");
    platform::MsgBox("VA-Rerurezid oder RTA ist eine ganz einfache Programmiersprache. " + nl + nl +
                         "Auf jeder Programmzeile steht ein Befehl, wie z. B. " + nl + nl +
                         "   add\tx\t20\t ; Addiere 20 zu x , " + nl +
                         "   sub\tx\ta\t ; Subtrahiere a von x, " + nl +
                         "   mul\tx\t6371\t ; Multipliziere x mit 6371, " + nl +
                         "   div\tx\tb3\t ; Dividiere x durch b3 " + nl + "   ..." + nl + nl +
                         "... add, sub, mul, div sind die Befehlscodes, x, 20, a, 6371, b3 die Operanden. Das ganze "
                         "heißt Assemblerprogrammierung, und erlaubt es, beliebige mathematische Formeln abzucoden, "
                         "wie man sie z. B. in Kartennetzentwürfen nutzt. " + nl + nl,
                     platform::kMbOK, std::string("RTA: ") + "Über RTA ...");
  }
  // Every help entry, including an unknown index, ends with a refresh of the form.
  RTABuildNewForm();
}

// ---- closing -----------------------------------------------------------------

void QFRTADEB::Form_QueryUnload(int& Cancel) {
  // While a program is active, closing first needs a Yes. Any other answer keeps the window open
  // and the program running.
  if (RTAActive == -1) {
    if (platform::MsgBox("RTA-Debugger (und laufendes Programm) abbrechen?", platform::kMbYesNo,
                         "RTA: Programm ist bereits aktiv ...") != platform::kIdYes) {
      HFSStatus("Abbruch zurückgewiesen. Nicht geschlossen");
      Cancel = 1;
      return;
    }
    // Closing anyway sets the abort signal for the running program.
    FIXAbortSignal = -1;
    HFSStatus("RTA-Debuggerfenster geschlossen");
  }
  FIXErrCode = 0;
  // saveFailed_ is reset so that only a save made by this question's answer can keep the window
  // open.
  saveFailed_ = false;
  RTASaveTextIfChanged();
  // A save that failed keeps the window too: closing would lose the text.
  if (FIXErrCode == 90 || FIXErrCode == 91 || saveFailed_) {
    Cancel = 1;
    return;
  }
  // On success only the file name is dropped. The text goes with the window, because closeEvent
  // deletes it.
  RTADebugFileName.clear();
}

void QFRTADEB::closeEvent(QCloseEvent* e) {
  // The close box runs Form_QueryUnload through forms::closeByFrame together with the unloading
  // flag that QFRTADEBUnload sets. When the query lets the window close, the second callback runs.
  forms::closeByFrame(e, unloading, [this](int& Cancel) { Form_QueryUnload(Cancel); },
                      [this] {
                        // The window's text is lost with it; the next use loads a fresh one.
                        QFRTADEBForm.forget(this);
                        deleteLater();
                      });
}

void QFRTADEB::Beenden_Click() {
  // close() returns false when Form_QueryUnload refused, so the end status is shown only for a
  // real close.
  if (close()) HFSStatus("RTA-Debugger: Ende");
}

void QFRTADEB::mnuExit_Click() {
  if (close()) HFSStatus("RTA debugger: Exit");
}

void QFRTADEB::Form_Resize() {
  // A minimized window is not laid out.
  if (isMinimized()) return;
  try {
    const QSize frame = frameGeometry().size() - size();
    // Sizes are worked in twips, 15 per pixel, and include the frame. Example: a 600 by 480 client
    // with a 16 by 39 frame gives 9240 by 7785.
    double width = (this->width() + frame.width()) * 15.0;
    double height = (this->height() + frame.height()) * 15.0;
    // The least size, but never more than the screen's available area holds
    // (a small screen at a large scale factor): the buttons stay reachable.
    const QSize room = platform::qt::clientRoom(this) + frame;
    // The least outer size is 8160 by 6960 twips, each cut down to what the screen's room plus the
    // frame can hold.
    const double leastHeight = std::min(6960.0, room.height() * 15.0);
    const double leastWidth = std::min(8160.0, room.width() * 15.0);
    bool snap = false;
    if (height < leastHeight) height = leastHeight, snap = true;
    if (width < leastWidth) width = leastWidth, snap = true;
    if (snap) resize(tw(width) - frame.width(), tw(height) - frame.height());
    const int menuHeight = MenuBar->height();
    MenuBar->setGeometry(0, 0, this->width(), menuHeight);
    client_->setGeometry(0, menuHeight, this->width(), this->height() - menuHeight);
    // Both text boxes keep their left and top edges and get the height less 2880 twips and the
    // width less 396. Example: a height of 7785 gives boxes 4905 twips high and puts the message
    // line's top at 6465.
    for (QPlainTextEdit* t : {Text1, Text3}) {
      QRect r = t->geometry();
      r.setHeight(tw(height - 2880));
      r.setWidth(tw(width - 396));
      t->setGeometry(r);
    }
    QRect r = Text2->geometry();
    r.moveTop(tw(height - 1320));
    r.setWidth(tw(width - 396));
    Text2->setGeometry(r);
  } catch (...) {
    HPCatchFault();
    HPErrorReport("Error on moving the window");
    HPErrorReport("Fehler bei Fensterwechsel");
    HPClearFault();
  }
}

void QFRTADEB::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // A window larger than the screen holds its controls at their design places
  // on the screen fit's sheet of its design size, which it scrolls. Laid out
  // to the window's smaller size there, the client area would cut off the
  // controls past its edges, and no scrolling would reach them.
  if (platform::qt::screenFitArea(this)) return;
  Form_Resize();
}

bool QFRTADEB::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) {
    // The flag is consumed by exactly one activation. An activation after a skipped one runs
    // Form_Activate again.
    if (!skipActivate_) Form_Activate();
    skipActivate_ = false;
  }
  // Escape anywhere in the window acts like the Abbrechen button and goes no further.
  if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
    Abbrechen_Click();
    return true;
  }
  return QWidget::event(e);
}

// The boxes would take Ctrl+X/C/V themselves before the menu sees them.
bool QFRTADEB::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::ShortcutOverride) {
    auto* k = static_cast<QKeyEvent*>(e);
    // Taking the ShortcutOverride away from the box leaves the key to the window's shortcuts,
    // where the menu actions catch it.
    if (k->matches(QKeySequence::Cut) || k->matches(QKeySequence::Copy) || k->matches(QKeySequence::Paste)) {
      e->ignore();
      return true;
    }
  }
  return QWidget::eventFilter(watched, e);
}

// ---- outside users -----------------------------------------------------------------

bool QFRTADEBQueryClose() {
  // An unloaded window has nothing to ask. Otherwise the same query as the close box runs, and
  // true means it lets the window close; the window itself is not closed here.
  if (!QFRTADEBForm.isLoaded()) return true;
  int Cancel = 0;
  QFRTADEBForm.get()->Form_QueryUnload(Cancel);
  return Cancel == 0;
}

void QFRTADEBShow() {
  // The window is shown, raised and activated, so the activation path through event() also runs
  // Form_Activate.
  QFRTADEB* w = QFRTADEBForm.get();
  w->show();
  w->raise();
  w->activateWindow();
}

void QFRTADEBUnload() {
  if (!QFRTADEBForm.isLoaded()) return;
  // unloading is set before QFRTADEBForm.unload closes the window, so closeEvent hands it to
  // forms::closeByFrame. The file name is dropped as on a normal close.
  QFRTADEBForm.get()->unloading = true;
  RTADebugFileName.clear();
  QFRTADEBForm.unload();
}
