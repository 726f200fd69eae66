/*
 * Edits the title, note and description comments of the header RMHeader[0] in three boxes, each
 * with a live counter of remaining characters. Form_Load reads the blank-trimmed header fields
 * into the Old strings, and fill puts them into the boxes with edit signals blocked and also seeds
 * the Accepted strings. Every user edit runs change. It measures the box on its CR LF form and
 * puts back the last accepted text when the new one is too long or has a character outside
 * Windows-1252. It then writes the box into the header and sets GLBHeaderChanged. Abbrechen,
 * reject and the close box restore the Old values and the earlier changed flag, while Übernehmen
 * keeps the edits and asks whether to write the header when a trimmed field differs.
 */
#include "ui/QFDIACSC.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextCursor>

#include <algorithm>
#include <vector>

#include "core/QDGLOBAL.h"
#include "core/QRLLIB.h"
#include "core/QRLLIB_header.h"
#include "fixlib/FIXLIB.h"
#include "platform/text.h"

using forms::qs;
using forms::ss;

namespace {

// Indexed by box number (1 Titel, 2 Quelle, 3 Beschreibung); entry 0 is a placeholder so that the
// box number can index the array directly.
constexpr int32_t kLimit[4] = {0, 64, 64, 128};

// "\n" (Qt's line break) <-> "\r\n" (the program's).
std::string toCrLf(const QString& q) {
  QString t = q;
  // The order matters: pairs first, then lone CR, then every LF widened. So "a\r\nb\rc\n" becomes
  // "a\nb\rc\n", then "a\nb\nc\n", then "a\r\nb\r\nc\r\n", with no line break doubled.
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  t.replace(QChar('\r'), QChar('\n'));
  t.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
  return ss(t);
}
QString fromCrLf(const std::string& s) {
  QString t = qs(s);
  // Only CR LF pairs turn into LF; a lone CR stays in the text.
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return t;
}

// Every character has a Windows-1252 byte.
bool fitsCp1252(const std::string& utf8) {
  // The loop has no step of its own: decodeUtf8 moves i past each character it decodes. An empty
  // text passes.
  for (size_t i = 0; i < utf8.size();)
    if (!platform::unicodeToCp1252(platform::decodeUtf8(utf8, i))) return false;
  return true;
}

// A position in Qt's form of a text (UTF-16 units, line break 1) on the CR LF
// form (characters, line break 2), and back.
int32_t crlfPosition(const QString& plain, int qtPos) {
  int32_t n = 0;
  // Positions past the end of the text count as the end. Example: on "a\nb", Qt position 3 gives 1
  // + 2 + 1 = 4.
  for (int i = 0; i < qtPos && i < plain.size(); ++i) {
    // A surrogate pair is one character, so its low half adds nothing.
    if (plain[i].isLowSurrogate()) continue;
    n += plain[i] == QChar('\n') ? 2 : 1;
  }
  return n;
}
int qtPosition(const QString& plain, int32_t crlfPos) {
  int i = 0;
  int32_t n = 0;
  // Walks forward until the CR LF count reaches crlfPos, taking a surrogate pair as one step. A
  // count that falls inside a line break lands after it: on "a\nb", crlfPos 2 passes 'a' (count 1)
  // and the LF (count 3) and returns 2. A count beyond the text returns the text's length.
  while (i < plain.size() && n < crlfPos) {
    n += plain[i] == QChar('\n') ? 2 : 1;
    ++i;
    if (i < plain.size() && plain[i].isLowSurrogate()) ++i;
  }
  return i;
}

}  // namespace

QFDIACSC::QFDIACSC() { build(); }

void QFDIACSC::build() {
  setObjectName("QFDIACSC");
  setWindowTitle(QStringLiteral("Fixbildkennsatz: Kommentare"));
  setFixedSize(526, 133);

  auto colours = [](QWidget* w) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, QColor(240, 224, 192));
    p.setColor(QPalette::Text, QColor(128, 64, 0));
    w->setPalette(p);
  };
  // Each counter is read-only, right-aligned and takes the Button colour as its base.
  auto counter = [this](const char* name, const char* tip, int top) {
    QLineEdit* c = forms::makeControl<QLineEdit>(this, name);
    c->setReadOnly(true);
    c->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    c->setToolTip(QString::fromUtf8(tip));
    c->setGeometry(6, top, 40, 22);
    QPalette p = c->palette();
    p.setColor(QPalette::Base, p.color(QPalette::Button));
    c->setPalette(p);
    return c;
  };
  auto label = [this](const char* name, const char* text, int top) {
    QLabel* l = forms::makeControl<QLabel>(this, name);
    l->setText(QString::fromUtf8(text));
    l->setGeometry(52, top, 92, 22);
    return l;
  };

  CTitel = counter("CTitel", "Noch verfügbare Zeichen für Titel", 6);
  Label1 = label("Label1", "Titel", 6);
  Titel = forms::makeControl<QLineEdit>(this, "Titel");
  Titel->setGeometry(146, 6, 374, 22);
  Titel->setToolTip(QStringLiteral("Bildtitel mit bis zu 64 Zeichen, z. B. »Wanderer über dem Nebelmeer«"));
  colours(Titel);

  CQuelle = counter("CQuelle", "Noch verfügbare Zeichen für Quelle", 32);
  Label2 = label("Label2", "Anmerkung", 32);
  Quelle = forms::makeControl<QLineEdit>(this, "Quelle");
  Quelle->setGeometry(146, 32, 374, 22);
  Quelle->setToolTip(QStringLiteral("Bildquelle mit bis zu 64 Zeichen"));
  colours(Quelle);

  CBeschreibung = counter("CBeschreibung", "Noch verfügbare Zeichen für Beschreibung", 58);
  Label3 = label("Label3", "Beschreibung", 58);
  Beschreibung = forms::makeControl<QPlainTextEdit>(this, "Beschreibung");
  Beschreibung->setGeometry(146, 58, 374, 44);
  Beschreibung->setToolTip(
      QStringLiteral("Bildbeschreibung mit bis zu 128 Zeichen, z. B. »Blick von der Kaiserkrone zum Rosenberg«"));
  // Tab leaves the description for the next control instead of entering a tab character.
  Beschreibung->setTabChangesFocus(true);
  colours(Beschreibung);

  auto button = [this](const char* name, const char* caption, const char* tip, QRect r) {
    QPushButton* b = forms::makeControl<QPushButton>(this, name);
    b->setText(QString::fromUtf8(caption));
    b->setToolTip(QString::fromUtf8(tip));
    b->setGeometry(r);
    return b;
  };
  Hilfe = button("Hilfe", "&Hilfe", "Hilfe! Hilfe!", QRect(6, 106, 90, 24));
  Abbrechen = button("Abbrechen", "&Abbrechen", "Verwerfen und schließen", QRect(102, 106, 100, 24));
  Rücksetzen = button("Rücksetzen", "&Rücksetzen", "Alle Änderungen verwerfen", QRect(208, 106, 100, 24));
  Übernehmen = button("Übernehmen", "&Übernehmen", "Bestätigen und schließen", QRect(314, 106, 206, 24));

  // textChanged also fires on writes made by the program, which is why setBox blocks the signals
  // of the box it writes.
  connect(Titel, &QLineEdit::textChanged, this, [this] { Titel_Change(); });
  connect(Quelle, &QLineEdit::textChanged, this, [this] { Quelle_Change(); });
  connect(Beschreibung, &QPlainTextEdit::textChanged, this, [this] { Beschreibung_Change(); });
  connect(Hilfe, &QPushButton::clicked, this, [this] { Hilfe_Click(); });
  connect(Abbrechen, &QPushButton::clicked, this, [this] { Abbrechen_Click(); });
  connect(Rücksetzen, &QPushButton::clicked, this, [this] { Rücksetzen_Click(); });
  connect(Übernehmen, &QPushButton::clicked, this, [this] { Übernehmen_Click(); });

  // Input boxes come first, then the buttons, and the read-only counters last.
  setTabOrder(Titel, Quelle);
  setTabOrder(Quelle, Beschreibung);
  setTabOrder(Beschreibung, Übernehmen);
  setTabOrder(Übernehmen, Abbrechen);
  setTabOrder(Abbrechen, Rücksetzen);
  setTabOrder(Rücksetzen, Hilfe);
  setTabOrder(Hilfe, CTitel);
  setTabOrder(CTitel, CQuelle);
  setTabOrder(CQuelle, CBeschreibung);
  forms::noAutoDefault(this);
}

// ---- box access ---------------------------------------------------------------------------

std::string QFDIACSC::BoxText(int box) const {
  // Any box number other than 1 and 3 reads Quelle.
  if (box == 3) return toCrLf(Beschreibung->toPlainText());
  return ss((box == 1 ? Titel : Quelle)->text());
}

int32_t QFDIACSC::BoxCaret(int box) const {
  // The line edits hold no line breaks, so for them only surrogate pairs make the two counts
  // differ.
  if (box == 3) return crlfPosition(Beschreibung->toPlainText(), Beschreibung->textCursor().position());
  const QLineEdit* e = box == 1 ? Titel : Quelle;
  return crlfPosition(e->text(), e->cursorPosition());
}

void QFDIACSC::setBox(int box, const std::string& crlfText) {
  if (box == 3) {
    // Without the blocker the write would run change again; for a refused input, that would call
    // change from inside change through setBox.
    const QSignalBlocker block(Beschreibung);
    Beschreibung->setPlainText(fromCrLf(crlfText));
  } else {
    QLineEdit* e = box == 1 ? Titel : Quelle;
    const QSignalBlocker block(e);
    e->setText(qs(crlfText));
  }
}

void QFDIACSC::setCaret(int box, int32_t crlfPos) {
  if (box == 3) {
    QTextCursor c = Beschreibung->textCursor();
    c.setPosition(qtPosition(Beschreibung->toPlainText(), crlfPos));
    Beschreibung->setTextCursor(c);
  } else {
    QLineEdit* e = box == 1 ? Titel : Quelle;
    e->setCursorPosition(qtPosition(e->text(), crlfPos));
  }
}

void QFDIACSC::showCounter(int box) {
  QLineEdit* c = box == 1 ? CTitel : box == 2 ? CQuelle : CBeschreibung;
  // Example: a description of "ab", a line break and "c" has 5 characters on the CR LF form, so
  // the counter shows 128 - 5 = 123.
  const int32_t freeChars = kLimit[box] - static_cast<int32_t>(platform::charCount(BoxText(box)));
  c->setText(QString::number(freeChars));
}

// ---- opening ------------------------------------------------------------------------------

void QFDIACSC::fill() {
  setBox(1, OldTitle);
  setBox(2, OldNote);
  setBox(3, OldDescription);
  // setBox sends no change, so the Accepted strings must be set here; a refusal right after
  // opening or after Rücksetzen puts back these values.
  AcceptedTitle = OldTitle;
  AcceptedNote = OldNote;
  AcceptedDescription = OldDescription;
  for (int box = 1; box <= 3; ++box) showCounter(box);
}

void QFDIACSC::Form_Load() {
  const FIXHeader& h = RMHeader[0];
  // Blanks are cut on both sides, so the Old values, and the comparison in Übernehmen, work on
  // trimmed text.
  OldTitle = platform::ltrimBlanks(platform::rtrimBlanks(h.ComTitl.str()));
  OldNote = platform::ltrimBlanks(platform::rtrimBlanks(h.ComNote.str()));
  OldDescription = platform::ltrimBlanks(platform::rtrimBlanks(h.ComDesc.str()));
  fill();
  // Keeps the flag as it was before any edit in this dialog, for restore to put back.
  OldHeaderChanged = GLBHeaderChanged;
}

// ---- edits --------------------------------------------------------------------------------

void QFDIACSC::change(int box) {
  std::string& accepted = box == 1 ? AcceptedTitle : box == 2 ? AcceptedNote : AcceptedDescription;
  const std::string text = BoxText(box);
  // Both checks use the CR LF form, so one line break in the description counts 2 toward its 128.
  if (static_cast<int32_t>(platform::charCount(text)) > kLimit[box] || !fitsCp1252(text)) {
    // The caret is read before setBox, since replacing the text moves it.
    CaretPos = BoxCaret(box);
    setBox(box, accepted);
    const double place = QRLVarArrayMin({static_cast<double>(CaretPos),
                                         static_cast<double>(platform::charCount(accepted))});
    setCaret(box, static_cast<int32_t>(place));
  } else {
    accepted = text;
  }
  showCounter(box);
  FIXHeader& h = RMHeader[0];
  // Either branch leaves the accepted text in the box, so the header receives that text. A refused
  // input still sets GLBHeaderChanged.
  const std::string now = BoxText(box);
  if (box == 1)
    h.ComTitl = now;
  else if (box == 2)
    h.ComNote = now;
  else
    h.ComDesc = now;
  GLBHeaderChanged = -1;
}

void QFDIACSC::Titel_Change() { change(1); }
void QFDIACSC::Quelle_Change() { change(2); }
void QFDIACSC::Beschreibung_Change() { change(3); }

// ---- buttons ------------------------------------------------------------------------------

void QFDIACSC::Rücksetzen_Click() {
  // The header gets the Old values directly, because fill writes the boxes without running change.
  // GLBHeaderChanged keeps its current value.
  FIXHeader& h = RMHeader[0];
  h.ComTitl = OldTitle;
  h.ComNote = OldNote;
  h.ComDesc = OldDescription;
  fill();
}

void QFDIACSC::Übernehmen_Click() {
  // The dialog unloads first. The question compares the trimmed header fields with the Old values
  // and is asked only when at least one differs.
  unloadForm();
  const FIXHeader& h = RMHeader[0];
  if (h.ComDesc.trimmed() != OldDescription || h.ComNote.trimmed() != OldNote || h.ComTitl.trimmed() != OldTitle)
    QRLHeaderQuestion("Soll der geänderte Dateikopf gesichert werden?", QRLHeaderWrite::Header);
}

void QFDIACSC::restore() {
  FIXHeader& h = RMHeader[0];
  h.ComTitl = OldTitle;
  h.ComNote = OldNote;
  h.ComDesc = OldDescription;
  // Puts back the changed flag saved at Form_Load, so a cancelled session leaves it as it was.
  GLBHeaderChanged = OldHeaderChanged;
}

void QFDIACSC::Abbrechen_Click() {
  restore();
  unloadForm();
}

void QFDIACSC::Form_QueryUnload(int& Cancel, int UnloadMode) {
  (void)Cancel;
  // Cancel is never set, so a close from the frame always goes ahead. closeEvent passes
  // vbFormControlMenu, which undoes the edits as Abbrechen does.
  if (UnloadMode == vbFormControlMenu) restore();
}

void QFDIACSC::Hilfe_Click() { QRLHelpShowPage("Kommentarbereich"); }

// ---- window events ------------------------------------------------------------------------

void QFDIACSC::unloadForm() {
  // unloading_ makes every later call return at once; closeEvent also passes it to
  // forms::closeByFrame.
  if (unloading_) return;
  unloading_ = true;
  QFDIACSCForm.forget(this);
  // The result is Accepted on every path, Abbrechen included. deleteLater defers the deletion to
  // the event loop, so the calling handler can finish its work.
  done(QDialog::Accepted);
  deleteLater();
}

void QFDIACSC::closeEvent(QCloseEvent* e) {
  forms::closeByFrame(
      e, unloading_, [this](int& Cancel) { Form_QueryUnload(Cancel, vbFormControlMenu); }, [this] { unloadForm(); });
}

void QFDIACSC::keyPressEvent(QKeyEvent* e) {
  if (!forms::headerDialogKey(e, [this] { Abbrechen_Click(); })) QDialog::keyPressEvent(e);
}

// QDialog calls reject on Escape when the key reaches it, and this turns that into a cancel.
void QFDIACSC::reject() { Abbrechen_Click(); }

void QFDIACSCShow() {
  RMShown = 0;  // the dialog works on the accumulator's header
  // Unloads any instance still held before a new one is shown.
  QFDIACSCUnload();
  forms::execModal(QFDIACSCForm);
}

void QFDIACSCUnload() { forms::unloadByCode(QFDIACSCForm); }
