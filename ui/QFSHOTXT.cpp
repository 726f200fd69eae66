/*
 * Shows or edits one text in a dialog built in code, keeping the program's UTF-8 text with CR LF
 * line ends while the QPlainTextEdit holds plain breaks, and mapping selection positions between
 * the two forms. Form_Load reads the font names and size table, and Form_Activate runs on each
 * activation except returns from the window's own boxes. It resets size, font and the edit-mode
 * commands, and takes ReferenceText. Form_Unload compares the box with ReferenceText and, by
 * AcceptOnClose, hands the text back in GLBEditorText, asks, or refuses. Every close path ends in
 * finishClose, and callers reach the window only through the qfshotxt functions and the static
 * holder.
 */
#include "ui/QFSHOTXT.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QWindow>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QPSUBDAT.h"
#include "core/QRLLIB.h"
#include "fixlib/FIXLIB.h"
#include "platform/clipboard.h"
#include "platform/dialogs.h"
#include "platform/printer.h"
#include "platform/text.h"
#include "platform/qt/FORMS.h"
#include "platform/qt/screenfit.h"
#include "ui/QFSHOTXT_code.h"

using forms::qs;
using forms::ss;
using forms::tw;
using forms::twRect;

namespace {

// The program's line end, used both when joining box lines back together and inside the message
// texts.
const std::string kCrLf = "\r\n";

// One holder for the whole run; the destructor and finishClose both call forget, so the holder
// drops the window as soon as a close goes through, even before it is deleted.
forms::FormHolder<QFSHOTXT>& holder() {
  static forms::FormHolder<QFSHOTXT> h;
  return h;
}

// Every status message of this window goes through here to the main window's status line.
void shotxtStatus(const std::string& text) { HFSStatus(text); }

// The text box keeps plain line breaks; the program's texts have CR LF.
QString toBox(const std::string& text) {
  QString t = qs(text);
  // Only CR LF pairs become breaks; a lone CR stays in the text. Example: "a\r\nb" becomes "a\nb".
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return t;
}

// The document's raw text keeps every character (plain text export would
// turn no-break spaces into blanks); its paragraph and line separators are
// the line ends.
QString rawBoxText(const QPlainTextEdit* box) { return box->document()->toRawText(); }

// In a QTextDocument's raw text, block ends are U+2029 and soft line breaks U+2028; both count as
// one line end.
bool isBreak(QChar c) { return c == QChar::ParagraphSeparator || c == QChar::LineSeparator; }

// Splits at each break and joins the pieces with CR LF. Example: raw "ab" U+2029 "c" gives
// "ab\r\nc". A trailing break gives a trailing CR LF, and empty input gives an empty string.
std::string fromBox(const QString& raw) {
  std::string out;
  out.reserve(static_cast<size_t>(raw.size()) + 16);
  qsizetype start = 0;
  for (qsizetype i = 0; i < raw.size(); ++i) {
    if (!isBreak(raw[i])) continue;
    out += ss(raw.mid(start, i - start));
    out += kCrLf;
    start = i + 1;
  }
  out += ss(raw.mid(start));
  return out;
}

// Character count of the CR LF text in front of box position pos.
int32_t programPos(const QString& raw, int pos) {
  // Counts characters as the program sees them: a break counts 2, and a surrogate pair counts once
  // because its low half is skipped. Example: raw "a" U+2029 "b" with pos 2 gives 1 + 2 = 3, the
  // index of "b" in "a\r\nb". A pos past the end stops at the end.
  int32_t n = 0;
  for (qsizetype i = 0; i < pos && i < raw.size(); ++i) {
    if (isBreak(raw[i]))
      n += 2;
    else if (!raw[i].isLowSurrogate())
      n += 1;
  }
  return n;
}

// Box position of CR LF text position p (inside a line end: after it).
int boxPos(const QString& raw, int32_t p) {
  // Inverse of programPos: steps through the raw text until the CR LF count reaches p. Example on
  // "a" U+2029 "b": p = 2 falls inside CR LF; after "a" n = 1, after the break n = 3, so it
  // returns 2, the position after the line end. A p past the end returns raw.size().
  int32_t n = 0;
  qsizetype i = 0;
  while (i < raw.size() && n < p) {
    n += isBreak(raw[i]) ? 2 : 1;
    // A surrogate pair is stepped over whole so the cursor never lands between its halves; a high
    // surrogate as the last unit steps one.
    i += (raw[i].isHighSurrogate() && i + 1 < raw.size()) ? 2 : 1;
  }
  return static_cast<int>(i);
}

// The hand-back holds what a one-byte-per-character text box can hold:
// characters without a Windows-1252 code become "?".
std::string handBack(const std::string& text) { return platform::fromCp1252(platform::toCp1252(text)); }

// The character-wise umlaut conversion of a box text; characters without a
// Windows-1252 code pass through.
std::string convertText(const std::string& text, uint8_t (*code)(uint8_t)) {
  // Works on code points; each one that has a Windows-1252 byte goes through code and back to
  // Unicode.
  std::u32string u = platform::toU32(text);
  for (char32_t& c : u)
    if (auto b = platform::unicodeToCp1252(c)) c = platform::cp1252ToUnicode(code(*b));
  return platform::fromU32(u);
}


// Writes the bytes as the whole new content of the file: into a temporary file
// beside it, renamed over the target only when everything was written.
bool replaceFile(const std::string& path, const std::string& bytes) {
  // An empty path, as from a cancelled dialog, fails without touching the disk.
  if (path.empty()) return false;
  // mkstemp fills in the six X's in place, so tmp holds the real temporary name afterwards; lying
  // beside the target keeps the rename in one directory.
  std::string tmp = path + ".XXXXXX";
  const int fd = mkstemp(tmp.data());
  if (fd < 0) return false;
  bool ok = true;
  size_t done = 0;
  while (ok && done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    // An interrupted write is retried; a zero or negative write ends the loop as a failure.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      ok = false;
    else
      done += static_cast<size_t>(n);
  }
  if (ok) {
    // mkstemp creates the file for the owner only; a text file is an
    // ordinary file for everyone the umask allows.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ok = ::fchmod(fd, 0666 & ~mask) == 0;
  }
  // A failing close also counts as a failed write.
  if (::close(fd) != 0) ok = false;
  // rename replaces the target in one step. On any failure the temporary file is removed and the
  // target stays as it was.
  if (ok && std::rename(tmp.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) ::unlink(tmp.c_str());
  return ok;
}

}  // namespace

// ---- building ------------------------------------------------------------------

QFSHOTXT::QFSHOTXT() { build(); }
// Drops this window from the holder in case it is deleted without finishClose.
QFSHOTXT::~QFSHOTXT() { holder().forget(this); }

// Builds the menus and controls at fixed design places, then wires every signal to its handler; no
// handler runs before these connections exist.
void QFSHOTXT::build() {
  setObjectName(QStringLiteral("QFSHOTXT"));
  setWindowTitle(QStringLiteral("Quorel - Texteditor"));

  MenuBar = new QMenuBar(this);
  MenuBar->setNativeMenuBar(false);
  // Object names equal the member names, so controls and actions can be looked up by name.
  auto item = [](QMenu* menu, const char* name, const char* caption) {
    QAction* a = menu->addAction(QString::fromUtf8(caption));
    a->setObjectName(QString::fromUtf8(name));
    return a;
  };
  auto menu = [this](const char* name, const char* caption) {
    QMenu* m = MenuBar->addMenu(QString::fromUtf8(caption));
    m->setObjectName(QString::fromUtf8(name));
    return m;
  };
  mnuIdleD = menu("mnuIdleD", "&Datei");
  mnuAbspeichern = item(mnuIdleD, "mnuAbspeichern", "Als Datei &speichern");
  mnuDrucken = item(mnuIdleD, "mnuDrucken", "&Drucken");
  mnuIdleX = mnuIdleD->addSeparator();
  mnuIdleX->setObjectName(QStringLiteral("mnuIdleX"));
  mnuRücksetzen = item(mnuIdleD, "mnuRücksetzen", "&Rücksetzen");
  mnuAbbrechen = item(mnuIdleD, "mnuAbbrechen", "Abbrechen");
  mnuSchliessen = item(mnuIdleD, "mnuSchliessen", "&Beenden");
  mnuIdleB = menu("mnuIdleB", "&Bearbeiten");
  mnuAusschneiden = item(mnuIdleB, "mnuAusschneiden", "&Ausschneiden");
  mnuKopieren = item(mnuIdleB, "mnuKopieren", "&Kopieren");
  mnuEinfügen = item(mnuIdleB, "mnuEinfügen", "&Einfügen");
  mnuInDOS = item(mnuIdleB, "mnuInDOS", "Umlaute von Windows in DOS");
  mnuInWin = item(mnuIdleB, "mnuInWin", "Umlaute von DOS in Windows");
  mnuIdleH = menu("mnuIdleH", "&Hilfe");
  mnuHilfe = item(mnuIdleH, "mnuHilfe", "Aktuelle Hilfe");
  mnuCodePageHilfe = item(mnuIdleH, "mnuCodePageHilfe", "Über die Belegung der Umlaute");
  mnuEdithilfe = item(mnuIdleH, "mnuEdithilfe", "Über den Quorel-Editor");
  // These seven start disabled; Form_Activate sets them from the edit mode on every activation.
  for (QAction* a : {mnuRücksetzen, mnuAbbrechen, mnuAusschneiden, mnuEinfügen, mnuInDOS, mnuInWin,
                     mnuCodePageHilfe})
    a->setEnabled(false);

  // The client area starts below the menu bar's hinted height; resizeEvent keeps it there as the
  // window changes size.
  const int menuHeight = MenuBar->sizeHint().height();
  MenuBar->setGeometry(0, 0, tw(12210), menuHeight);
  Client = new QWidget(this);
  Client->setObjectName(QStringLiteral("Client"));
  Client->setGeometry(0, menuHeight, tw(12210), tw(6480));

  // The two font carriers lie under the text box.
  TextMonoSpaced = forms::makeControl<QLabel>(Client, "TextMonoSpaced");
  // Form_Load reads the family back from this label as MonoFontName.
  TextMonoSpaced->setFont(QFont(QStringLiteral("Courier New")));
  TextMonoSpaced->setGeometry(twRect(240, 600, 1200, 200));
  TextVarioSpaced = forms::makeControl<QLabel>(Client, "TextVarioSpaced");
  TextVarioSpaced->setFont(QFont(QStringLiteral("MS Sans Serif")));
  TextVarioSpaced->setGeometry(twRect(240, 900, 1200, 200));

  HScroll1 = forms::makeControl<QScrollBar>(Client, "HScroll1");
  HScroll1->setOrientation(Qt::Horizontal);
  HScroll1->setGeometry(twRect(120, 60, 1092, 312));
  // Values 1..10 are indices into TextSizes, whose index 0 is unused. With tracking off,
  // valueChanged fires only on release, while sliderMoved drives the size during a drag.
  HScroll1->setRange(1, 10);
  HScroll1->setPageStep(1);
  HScroll1->setValue(1);
  HScroll1->setTracking(false);

  Punkt = forms::makeControl<QLineEdit>(Client, "Punkt");
  Punkt->setGeometry(twRect(1320, 60, 372, 312));
  Punkt->setAlignment(Qt::AlignCenter);
  {
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSizeF(8.25);
    Punkt->setFont(f);
  }
  Punkt->setToolTip(QStringLiteral("Aktuelle Schriftgröße"));

  Schriftart = forms::makeControl<QPushButton>(Client, "Schriftart");
  Schriftart->setGeometry(twRect(1800, 60, 1332, 312));
  Schriftart->setToolTip(QStringLiteral("Schriftart wechseln"));

  Codepagetext = forms::makeControl<QLabel>(Client, "Codepagetext");
  Codepagetext->setGeometry(twRect(3660, 120, 2472, 192));
  Codepagetext->setText(QStringLiteral("Zeichenbelegung: unbestimmt"));

  Abbrechen = forms::makeControl<QPushButton>(Client, "Abbrechen");
  Abbrechen->setGeometry(twRect(8160, 60, 1332, 312));
  Abbrechen->setText(QStringLiteral("Abbrechen"));

  Schließen = forms::makeControl<QPushButton>(Client, "Schließen");
  Schließen->setGeometry(twRect(9600, 60, 2532, 312));

  Text = forms::makeControl<QPlainTextEdit>(Client, "Text");
  Text->setGeometry(twRect(120, 480, 12012, 5892));
  // The box starts read-only, so a new window is in display mode until SetLocked(false).
  Text->setReadOnly(true);
  Text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  Text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  {
    QPalette pal = Text->palette();
    pal.setColor(QPalette::Base, QColor(255, 240, 224));
    Text->setPalette(pal);
  }
  Text->setToolTip(QStringLiteral("Textbox"));

  forms::noAutoDefault(this);
  resize(tw(12210), menuHeight + tw(6480));

  // A box or file dialog of this window's own commands is no other window of
  // the program: getting the activation back from it is no activation.
  connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focus) {
    QWindow* own = windowHandle();
    // Set true only when focus moves to a window whose transient parent is this one; any other
    // window resets it to false. A null focus leaves the flag as it is.
    if (focus && own && focus != own) skipActivate_ = focus->transientParent() == own;
  });

  // valueChanged also fires when Form_Activate sets the value, which runs HScroll1_Change with its
  // status message.
  connect(HScroll1, &QScrollBar::valueChanged, this, [this](int) { HScroll1_Change(); });
  connect(HScroll1, &QScrollBar::sliderMoved, this, [this](int) { HScroll1_Scroll(); });
  connect(Schriftart, &QPushButton::clicked, this, [this] { Schriftart_Click(); });
  connect(Abbrechen, &QPushButton::clicked, this, [this] { Abbrechen_Click(); });
  connect(Schließen, &QPushButton::clicked, this, [this] { Schließen_Click(); });
  connect(mnuAbspeichern, &QAction::triggered, this, [this] { mnuAbspeichern_Click(); });
  connect(mnuDrucken, &QAction::triggered, this, [this] { mnuDrucken_Click(); });
  connect(mnuRücksetzen, &QAction::triggered, this, [this] { mnuRücksetzen_Click(); });
  connect(mnuAbbrechen, &QAction::triggered, this, [this] { mnuAbbrechen_Click(); });
  connect(mnuSchliessen, &QAction::triggered, this, [this] { mnuSchliessen_Click(); });
  connect(mnuAusschneiden, &QAction::triggered, this, [this] { mnuAusschneiden_Click(); });
  connect(mnuKopieren, &QAction::triggered, this, [this] { mnuKopieren_Click(); });
  connect(mnuEinfügen, &QAction::triggered, this, [this] { mnuEinfügen_Click(); });
  connect(mnuInDOS, &QAction::triggered, this, [this] { mnuInDOS_Click(); });
  connect(mnuInWin, &QAction::triggered, this, [this] { mnuInWin_Click(); });
  connect(mnuHilfe, &QAction::triggered, this, [this] { mnuHilfe_Click(); });
  connect(mnuCodePageHilfe, &QAction::triggered, this, [this] { mnuCodePageHilfe_Click(); });
  connect(mnuEdithilfe, &QAction::triggered, this, [this] { mnuEdithilfe_Click(); });
}

// ---- the text box --------------------------------------------------------------

std::string QFSHOTXT::TextValue() const { return fromBox(rawBoxText(Text)); }

// setPlainText replaces the whole content and clears the box's undo history, so every command that
// goes through here cannot be undone with Ctrl+Z.
void QFSHOTXT::SetTextValue(const std::string& text) { Text->setPlainText(toBox(text)); }

bool QFSHOTXT::Locked() const { return Text->isReadOnly(); }
void QFSHOTXT::SetLocked(bool locked) { Text->setReadOnly(locked); }

// Converts the box's selection start into the CR LF count.
int32_t QFSHOTXT::SelStart() const { return programPos(rawBoxText(Text), Text->textCursor().selectionStart()); }

int32_t QFSHOTXT::SelLength() const {
  const QString raw = rawBoxText(Text);
  const QTextCursor c = Text->textCursor();
  // Both ends are converted and subtracted, so a selected line end counts 2.
  return programPos(raw, c.selectionEnd()) - programPos(raw, c.selectionStart());
}

void QFSHOTXT::SetSelStart(int32_t start) {
  QTextCursor c = Text->textCursor();
  // A negative start becomes 0. Moving without KeepAnchor collapses the selection at that point.
  c.setPosition(boxPos(rawBoxText(Text), start < 0 ? 0 : start));
  Text->setTextCursor(c);
}

void QFSHOTXT::SetSelLength(int32_t length) {
  const QString raw = rawBoxText(Text);
  QTextCursor c = Text->textCursor();
  // The anchor is the selection start, so the new selection always runs forward from there,
  // whichever end the cursor was on.
  const int anchor = c.selectionStart();
  const int32_t start = programPos(raw, anchor);
  c.setPosition(anchor);
  c.setPosition(boxPos(raw, start + (length < 0 ? 0 : length)), QTextCursor::KeepAnchor);
  Text->setTextCursor(c);
}

std::string QFSHOTXT::SelText() const {
  const QTextCursor c = Text->textCursor();
  const QString raw = rawBoxText(Text);
  // The selection is cut from the raw text and converted, so a break inside it becomes CR LF.
  return fromBox(raw.mid(c.selectionStart(), c.selectionEnd() - c.selectionStart()));
}

// ---- loading, activation, resizing ---------------------------------------------

void QFSHOTXT::Form_Load() {
  // The two font names come from the carrier labels, so a font change there changes the names used
  // for screen and print.
  MonoFontName = ss(TextMonoSpaced->font().family());
  VarioFontName = ss(TextVarioSpaced->font().family());
  // Index 0 is filler so that the scroll bar's values 1..10 index directly; index 7 is 10 points.
  TextSizes = {0, 4, 5, 6, 7, 8, 9, 10, 12, 14, 16};
  TextSizeIndex = 7;
  // Loading ends with the same steps as an activation.
  Form_Activate();
}

void QFSHOTXT::setTextFont(const std::string& family) {
  QFont f(qs(family));
  // The style hint guides font matching toward a fixed-pitch font when the family is not found.
  if (family == MonoFontName) f.setStyleHint(QFont::TypeWriter);
  f.setPointSize(TextSizes[static_cast<size_t>(TextSizeIndex)]);
  Text->setFont(f);
}

void QFSHOTXT::setButtonFont(const std::string& caption, const std::string& family) {
  Schriftart->setText(qs(caption));
  // Only the family changes, so the button shows its caption in the font it switches to.
  QFont f = Schriftart->font();
  f.setFamily(qs(family));
  Schriftart->setFont(f);
}

void QFSHOTXT::applyTextSize() {
  const int size = TextSizes[static_cast<size_t>(TextSizeIndex)];
  QFont f = Text->font();
  f.setPointSize(size);
  Text->setFont(f);
  Punkt->setText(QString::number(size));
}

void QFSHOTXT::Form_Activate() {
  // Edit mode closes by accepting; display mode falls to the last branch of Form_Unload.
  AcceptOnClose = !Locked();

  // Every activation resets the size to index 7 (10 points). Applying it directly covers the case
  // where the scroll bar already stands at 7 and no change signal fires.
  TextSizeIndex = 7;
  applyTextSize();
  HScroll1->setValue(7);  // a change runs the size steps with their message

  // The button always offers the other font, captioned by its name and drawn in it.
  if (QFSHOTXTPublic.FontIsMonospaced) {
    setTextFont(MonoFontName);
    setButtonFont("Satzschrift", VarioFontName);
  } else {
    setTextFont(VarioFontName);
    setButtonFont("Textschrift", MonoFontName);
  }

  const bool edit = !Locked();
  mnuSchliessen->setText(edit ? QStringLiteral("&Beenden und Übernehmen") : QStringLiteral("&Beenden"));
  Schließen->setText(edit ? QStringLiteral("B&eenden und Übernehmen") : QStringLiteral("B&eenden"));
  for (QAction* a : {mnuRücksetzen, mnuAbbrechen, mnuInDOS, mnuInWin, mnuAusschneiden, mnuEinfügen,
                     mnuCodePageHilfe})
    a->setEnabled(edit);
  Abbrechen->setHidden(!edit);

  // The reference is taken at every activation, including a return from another window of the
  // program. Changes made before that reactivation then count as unchanged for Form_Unload and
  // Rücksetzen.
  ReferenceText = TextValue();
  repaint();
}

void QFSHOTXT::Form_Resize() {
  // Border allowance of the picture display option, 0 outside its range.
  int32_t border = 0, borderMode = 0;
  QRLBorderWidth(OPTPicDesTy2, border, borderMode);
  const QRect outer = frameGeometry();
  const double heightTw = outer.height() * 15.0;
  const double widthTw = outer.width() * 15.0;
  QRect g = Text->geometry();
  // Each dimension is adjusted only above its threshold and never below 0. Example: a frame 600
  // pixels high gives 9000, and with border 0 the box gets tw(7740) in height.
  if (heightTw > 1140) g.setHeight(std::max(0, tw(heightTw - 1260 - border)));
  if (widthTw > 420) g.setWidth(std::max(0, tw(widthTw - 300 - border)));
  Text->setGeometry(g);
}

// ---- size and font -------------------------------------------------------------

void QFSHOTXT::HScroll1_Scroll() {
  // During a drag the value has not changed yet (tracking is off), so the slider position is read,
  // clamped to 1..10.
  TextSizeIndex = std::clamp(HScroll1->sliderPosition(), 1, 10);
  applyTextSize();
  shotxtStatus("Textgröße " + std::to_string(TextSize()) + " eingestellt.");
}

void QFSHOTXT::HScroll1_Change() {
  // Runs on release and on every programmatic setValue, clamped to the same 1..10.
  TextSizeIndex = std::clamp(HScroll1->value(), 1, 10);
  applyTextSize();
  shotxtStatus("Textgröße " + std::to_string(TextSize()) + " eingestellt.");
}

void QFSHOTXT::Schriftart_Click() {
  // Flips the shared FontIsMonospaced, which outlives the window and is read by the next
  // activation and by printing.
  if (QFSHOTXTPublic.FontIsMonospaced) {
    setTextFont(VarioFontName);
    QFSHOTXTPublic.FontIsMonospaced = false;
    setButtonFont("Textschrift", MonoFontName);
    shotxtStatus("Textschrift (»" + MonoFontName + "«) eingestellt.");
  } else {
    setTextFont(MonoFontName);
    QFSHOTXTPublic.FontIsMonospaced = true;
    setButtonFont("Satzschrift", VarioFontName);
    shotxtStatus("Satzschrift (»" + VarioFontName + "«) eingestellt.");
  }
}

// ---- closing -------------------------------------------------------------------

void QFSHOTXT::mnuSchliessen_Click() {
  // In edit mode this close accepts the text; in display mode it hands the current text back
  // without asking.
  AcceptOnClose = !Locked();
  unloadSelf();
}
void QFSHOTXT::Schließen_Click() { mnuSchliessen_Click(); }

void QFSHOTXT::mnuAbbrechen_Click() {
  // Forcing AcceptOnClose false sends Form_Unload to the discard branch.
  AcceptOnClose = false;
  unloadSelf();
}
void QFSHOTXT::Abbrechen_Click() { mnuAbbrechen_Click(); }

// Accepting: an unchanged text is handed back, and a changed one only after Yes; No and Cancel
// both set Cancel and keep the window open. Not accepting: a changed text in edit mode needs a
// confirmed discard; otherwise the current text is handed back.
void QFSHOTXT::Form_Unload(int& Cancel) {
  const std::string text = TextValue();
  const bool changed = text != ReferenceText;
  if (AcceptOnClose) {
    if (!changed) {
      GLBEditorText = handBack(text);
      shotxtStatus("Editor geschlossen. Textdatei " + GLBEditorFile + " unverändert.");
      return;
    }
    const std::string question = "Schließen: Textdatei " + GLBEditorFile + " wurde geändert." + kCrLf + kCrLf +
                                 "Geänderten Text übernehmen?" + kCrLf + kCrLf +
                                 "(Im Fall »Nein« muß der Editor mit »Abbrechen« verlassen werden)";
    // Only Yes lets the close go through; the question tells the user to leave with Abbrechen when
    // the text should not be taken.
    if (platform::MsgBox(question, platform::kMbYesNoCancel, "Sicherheitsabfrage") == platform::kIdYes) {
      GLBEditorText = handBack(text);
      shotxtStatus("Editor geschlossen. Text geändert.");
    } else {
      Cancel = 1;
      shotxtStatus("Editor schliessen abgebrochen.");
    }
    return;
  }
  // In display mode a changed text closes without a question and is handed back as it stands.
  if (changed && !Locked()) {
    const std::string question =
        "Abbrechen: Alle Änderungen an der Textdatei " + GLBEditorFile + " gehen verloren!";
    if (platform::MsgBox(question, platform::kMbOKCancel, "Sicherheitsabfrage") == platform::kIdOK) {
      // The box is restored too, so TextValue matches what was handed back.
      SetTextValue(ReferenceText);
      GLBEditorText = handBack(ReferenceText);
      shotxtStatus("Editor mit Verwerfen aller Änderungen beendet.");
    } else {
      Cancel = 1;
      shotxtStatus("Editorabbruch abgewehrt.");
    }
    return;
  }
  GLBEditorText = handBack(text);
  shotxtStatus("Editor ohne Textänderung beendet.");
}

// After a completed close, closed_ makes a further close a no-op that reports success.
bool QFSHOTXT::unloadSelf() {
  if (closed_) return true;
  int Cancel = 0;
  Form_Unload(Cancel);
  if (Cancel) return false;
  // Runs from the window's own handlers, so deletion is deferred rather than done at once.
  finishClose(false);
  return true;
}

// A close that went through: the window is forgotten at once (the next touch
// loads a fresh one); a modal showing ends and its caller deletes the window.
void QFSHOTXT::finishClose(bool deleteNow) {
  // closed_ is set first, so later activation and close events leave the window alone.
  closed_ = true;
  holder().forget(this);
  if (inExec_) {
    // Ends exec; qfshotxtShow sees closed_ after exec returns and deletes the window there.
    done(0);
  } else if (deleteNow) {
    delete this;
  } else {
    hide();
    deleteLater();
  }
}

void QFSHOTXT::closeEvent(QCloseEvent* e) {
  // A close from the frame runs the same Form_Unload decision and the same finishClose(false) step
  // as the window's commands.
  forms::closeByFrame(e, closed_, [this](int& Cancel) { Form_Unload(Cancel); }, [this] { finishClose(false); });
}

bool QFSHOTXT::event(QEvent* e) {
  // The flag is used up by one activation; every other activation reruns Form_Activate.
  if (e->type() == QEvent::WindowActivate && !closed_) {
    if (skipActivate_)
      skipActivate_ = false;
    else
      Form_Activate();
  }
  return QDialog::event(e);
}

void QFSHOTXT::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  // A window larger than the screen holds its controls at their design places
  // on the screen fit's sheet of its design size, which it scrolls. Laid out
  // to the window's smaller size there, the client area would cut off the
  // controls past its edges, and no scrolling would reach them.
  if (platform::qt::screenFitArea(this)) return;
  // The menu bar follows the window's width, and the client area fills the rest below it.
  MenuBar->resize(width(), MenuBar->height());
  Client->setGeometry(0, MenuBar->height(), width(), std::max(0, height() - MenuBar->height()));
  Form_Resize();
}

// Esc does not close the text window; only its commands and the close box do.
void QFSHOTXT::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    e->accept();
    return;
  }
  QDialog::keyPressEvent(e);
}

// ---- editing -------------------------------------------------------------------

void QFSHOTXT::mnuRücksetzen_Click() {
  // With no change, reset asks nothing and only re-enables both conversions, which makes the
  // character set undetermined again.
  if (TextValue() == ReferenceText) {
    mnuInDOS->setEnabled(true);
    mnuInWin->setEnabled(true);
    return;
  }
  if (platform::MsgBox("Rücksetzen: Alle Änderungen gehen verloren!", platform::kMbOKCancel,
                       "Sicherheitsabfrage") == platform::kIdOK) {
    SetTextValue(ReferenceText);
    mnuInDOS->setEnabled(true);
    mnuInWin->setEnabled(true);
    shotxtStatus("Editor: Text zurückgesetzt.");
  } else {
    shotxtStatus("Editor: Text doch nicht zurückgesetzt.");
  }
  // Focus returns to the box only after the question; the unchanged case returns before this.
  Text->setFocus();
}

// Cuts by rebuilding the CR LF text: the selected characters go to the clipboard and the rest is
// rejoined, so a selected line end removes both CR and LF. The cursor then stands at the old
// start, and undo history is lost.
void QFSHOTXT::mnuAusschneiden_Click() {
  const int32_t s = SelStart();
  const int32_t n = SelLength();
  const std::string text = TextValue();
  platform::setClipboardText(platform::midChars(text, static_cast<size_t>(s) + 1, n));
  SetTextValue(platform::leftChars(text, static_cast<size_t>(s)) +
               platform::midChars(text, static_cast<size_t>(s) + static_cast<size_t>(n) + 1));
  SetSelStart(s);
}

void QFSHOTXT::mnuKopieren_Click() { platform::setClipboardText(SelText()); }

// Inserts the clipboard text at the selection start; a selected text stays in place behind the
// insertion.
void QFSHOTXT::mnuEinfügen_Click() {
  const int32_t s = SelStart();
  const std::string text = TextValue();
  SetTextValue(platform::leftChars(text, static_cast<size_t>(s)) + platform::clipboardText() +
               platform::midChars(text, static_cast<size_t>(s) + 1));
  SetSelStart(s);
}

void QFSHOTXT::mnuInDOS_Click() {
  // The two conversion actions record the state: after this only InWin is enabled.
  // mnuCodePageHilfe reads that state, and Rücksetzen clears it.
  mnuInDOS->setEnabled(false);
  mnuInWin->setEnabled(true);
  SetTextValue(convertText(TextValue(), TXTCodeCharInDos));
  Codepagetext->setText(QStringLiteral("Zeichenbelegung: DOS"));
  Text->repaint();
}

void QFSHOTXT::mnuInWin_Click() {
  mnuInDOS->setEnabled(true);
  mnuInWin->setEnabled(false);
  Codepagetext->setText(QStringLiteral("Zeichenbelegung: Windows"));
  SetTextValue(convertText(TextValue(), TXTCodeCharInWin));
  Text->repaint();
}

// ---- saving and printing --------------------------------------------------------

void QFSHOTXT::mnuAbspeichern_Click() {
  // The save sets GLBEditorFile as soon as a name is chosen, even when the write then fails.
  bool ok = false;
  std::string name;
  try {
    name = SUBDatSaveDialog("Text in Datei sichern ...", "Textdateien|*.txt");
    if (!name.empty()) GLBEditorFile = name;
    // The error code 91 path reports an abort of the file dialog and ends without an error box.
    if (FIXErrCode == 91) {
      shotxtStatus("Editor: Abbruch bei Dateidialog für Abspeichern.");
      return;
    }
    // The file gets the CR LF text encoded as Windows-1252, written through a temporary file.
    ok = replaceFile(name, platform::toCp1252(TextValue()));
  } catch (...) {
    ok = false;
  }
  if (!ok) {
    platform::MsgBox("Text sichern ist fehlgeschlagen!", platform::kMbOK, "Fehlermitteilung");
    shotxtStatus("Editor: Fehler beim Abspeichern.");
    return;
  }
  // The title then names the saved file.
  setWindowTitle(qs("Texteditor " + name));
  shotxtStatus("Editor: Text in Datei " + name + " abgespeichert.");
}

void QFSHOTXT::mnuDrucken_Click() {
  bool ok = false;
  try {
    platform::PrintTextOptions options;
    // The printout uses the family currently on screen at a fixed size.
    options.fontFamily = QFSHOTXTPublic.FontIsMonospaced ? MonoFontName : VarioFontName;
    options.fontSize = 10;  // whatever the screen shows
    options.originXFraction = 1.0 / 14.0;
    options.originYFraction = 1.0 / 20.0;
    ok = platform::printText(TextValue(), options);
  } catch (...) {
    ok = false;
  }
  if (!ok) {
    platform::MsgBox("Beim Drucken des Textes gab es Probleme.", platform::kMbOK);
    shotxtStatus("Editor: Fehler beim Drucken des Textes.");
    return;
  }
  shotxtStatus("Editor: Text an Drucker gesendet.");
}

// ---- information ---------------------------------------------------------------

void QFSHOTXT::mnuHilfe_Click() {
  platform::MsgBox("QFSHOTXT ist ein einfacher Texteditor", platform::kMbOK);
  // HelpPage is only named in the status line.
  shotxtStatus("Editor: Hilfsseite " + QFSHOTXTPublic.HelpPage + " aufgerufen.");
}

void QFSHOTXT::mnuEdithilfe_Click() {
  const bool edit = !Locked();
  const std::string text = TextValue();
  size_t lines = 0;
  // Empty text has 0 lines; otherwise 1 plus one per CR LF, with the search resuming 2 past each
  // pair. Example: "a\r\nb\r\n" counts 3, a trailing line end opening an empty last line.
  if (!text.empty()) {
    lines = 1;
    for (size_t p = text.find(kCrLf); p != std::string::npos; p = text.find(kCrLf, p + 2)) ++lines;
  }
  const std::string size = std::to_string(TextSize());
  std::string m;
  // Each call appends one line and its CR LF to the message.
  auto line = [&m](const std::string& l) { m += l + kCrLf; };
  line(edit ? "Der Quorel-Editor ist ein ganz kleines Programm zur "
            : "Der Quorel-Editor zeigt ein ganz kleines Programm zur ");
  line(edit ? "Bearbeitung einer Zeichenkette." : "Anzeige einer Zeichenkette.");
  line("");
  if (edit) line("    <Strg+X> =  \tAusschneiden");
  line("    <Strg+C> =  \tKopieren");
  if (edit) {
    line("    <Strg+V> =  \tEinfügen");
    line("    <Strg+Z> =  \tRückgängig");
    line("    <Strg+Entf> =  \tZeile ab Cursor löschen");
  }
  line("");
  line("Den Bildschirmtext gibt es in Satzschrift oder");
  line("Textschrift von 4 bis 16 Punkt.    ");
  line("");
  line("Den Druckertext gibt es auch in Satz- und Textschrift,");
  line("damit aber 128 Zeichen auf eine Zeile passen wird immer");
  line("in 7 Punkt gedruckt.");
  line("");
  line("Aktuelle Textlänge: \t" + std::to_string(platform::charCount(text)) + " Zeichen");
  line("Aktuelle Textzeilenanzahl: \t" + std::to_string(lines) + " Zeile(n)");
  line(QFSHOTXTPublic.FontIsMonospaced ? "Aktuelle Schriftart:\t\tTextschrift " + size + " Punkt."
                                       : "Aktuelle Schriftart:\t\tSatzschrift " + size + " Punkt");
  line(std::string("Aktueller Editormodus: \t") + (edit ? "Editieren" : "Anzeige"));
  line("Satzschriftname:          \t" + VarioFontName);
  line("Textschriftname:          \t" + MonoFontName);
  platform::MsgBox(m, platform::kMbOK, "Über den Quorel-Editor");
  shotxtStatus("Editor: Interne Hilfsseite aufgerufen.");
}

void QFSHOTXT::mnuCodePageHilfe_Click() {
  std::string state;
  // Both enabled means not set; only InWin enabled means the last conversion went to DOS. Every
  // other case, including display mode where both are disabled, reports Windows.
  if (mnuInDOS->isEnabled() && mnuInWin->isEnabled())
    state = "... ist noch nicht eingestellt";
  else if (mnuInWin->isEnabled())
    state = "DOS (Umlaute nach Codepage 437 oder 850)";
  else
    state = "Windows (Umlaute nach ANSI, ISO-8859-1 oder Unicode)";
  std::string m;
  auto line = [&m](const std::string& l) { m += l + kCrLf; };
  line("Die Umlaute werden unter DOS und Windows verschieden kodiert.");
  line("");
  line("Damit es immer schön klappt, kann der Editor folgende Zeichen umkodieren:");
  line("");
  line("- Die Groß- und Kleinbuchstaben von  Ä  Å  Æ  Ç  É  Ñ  Ö  und  Ü.");
  line("- Die Sonderzeichen  £  ª  º  ¿  ¬  ½  ¼  ¡  «  »  µ  ±  ÷  °  und  ².");
  line("- Das ß.");
  line("- Ausserdem werden die DOS-Unterstriche 196 bzw. 205 zu - bzw. = umkodiert.");
  line("");
  line("Dies sind genau die Zeichen, die sowohl auf den DOS-Codepages 437 und 850 einerseits "
       "und auf der Windows-ANSI-Belegung, der ISO-8859-1-Belegung und der Unicode-Belegung "
       "anderseits stets die gleichen Codes haben und (ausser ß) in allen Belegungen in Groß- "
       "und Kleinschreibung existieren.");
  line("");
  line("So haut bei diesen Zeichen immer alles hin.");
  line("");
  line("Aktuelle Codepage: \t" + state);
  platform::MsgBox(m, platform::kMbOK, "Über die Umkodierung");
  shotxtStatus("Editor: Umkodierungs-Hilfsseite aufgerufen.");
}

// ---- the calling protocol ------------------------------------------------------

bool qfshotxtUnloadLoaded(QFSHOTXT* w) {
  // Same steps as unloadSelf, but called from outside the window's handlers, so a non-modal window
  // is deleted at once.
  if (w->closed_) return true;
  int Cancel = 0;
  w->Form_Unload(Cancel);
  if (Cancel) return false;
  w->finishClose(true);
  return true;
}

void qfshotxtShow(QFSHOTXT* w, bool modal) {
  // Showing activates the window; the window system's activation event may
  // come later (or, offscreen, not at all) and then repeats the same steps.
  if (!modal) {
    // Form_Activate runs here only for a window not yet visible, so showing it again does not
    // reset it.
    if (!w->isVisible()) w->Form_Activate();
    w->show();
    w->raise();
    w->activateWindow();
    return;
  }
  // Qt ignores a modality change on a visible window, so a modeless showing is hidden before
  // becoming modal.
  if (w->isVisible()) w->hide();  // a modeless showing becomes a modal one
  w->Form_Activate();
  w->setWindowModality(Qt::ApplicationModal);
  // inExec_ makes finishClose end exec with done instead of deleting the window under exec.
  w->inExec_ = true;
  w->exec();
  w->inExec_ = false;
  // A window closed during exec is deleted only after exec has returned.
  if (w->closed_) delete w;
}

namespace qfshotxt {

// Every accessor below goes through the holder.
QFSHOTXT& TextWindowForm() { return *holder().get(); }
bool TextWindowLoaded() { return holder().isLoaded(); }

bool TextWindowUnload() {
  // A window that is not loaded counts as closed without being created.
  if (!holder().isLoaded()) return true;
  return qfshotxtUnloadLoaded(holder().get());
}

void TextWindowSetCaption(const std::string& caption) { TextWindowForm().setWindowTitle(qs(caption)); }
std::string TextWindowCaption() { return ss(TextWindowForm().windowTitle()); }
void TextWindowSetText(const std::string& text) { TextWindowForm().SetTextValue(text); }
std::string TextWindowText() { return TextWindowForm().TextValue(); }
void TextWindowSetLocked(bool locked) { TextWindowForm().SetLocked(locked); }
bool TextWindowLocked() { return TextWindowForm().Locked(); }
// Writes the shared members directly, so this works without a window and takes effect at the next
// activation.
void TextWindowSetHelpPage(const std::string& page) { QFSHOTXTPublic.HelpPage = page; }
void TextWindowSetFontIsMonospaced(bool mono) { QFSHOTXTPublic.FontIsMonospaced = mono; }
void TextWindowShow(bool modal) { qfshotxtShow(&TextWindowForm(), modal); }

}  // namespace qfshotxt
