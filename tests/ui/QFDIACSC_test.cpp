// The header dialog for the comments: filling, the limits on typed and pasted
// input (counted on the CR LF form, one byte per character on disk), reset,
// and the ways out, with the header written into a real Fix file.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

#include "QFDIA_header_fixture.h"
#include "ui/QFDIACSC.h"
#include "tests/judge.h"

using namespace qfdia_test;
using platform::kIdNo;
using platform::kIdYes;

namespace {

// Tests the comments dialog on store 0. The fixture seeds a title with two leading blanks, a note
// and an empty description, and clears the header-changed flag. TearDown unloads the dialog before
// the base teardown, so each test opens a fresh form. typeAt types ASCII as key clicks and inserts
// other characters directly into the box. pasteAt moves the text cursor and inserts plain text.
// The tests check that edits reach RMHeader[0] at once, that the counters show the room left, that
// over-long or unencodable input is refused whole, and which ways out restore the opening texts.
class Comments : public HeaderDialogTest {
 protected:
  void SetUp() override {
    HeaderDialogTest::SetUp();
    RMHeader[0].ComTitl = "  Alter Titel";
    RMHeader[0].ComNote = "Quelle";
    RMHeader[0].ComDesc = "";
    GLBHeaderChanged = 0;
  }
  void TearDown() override {
    QFDIACSCUnload();
    HeaderDialogTest::TearDown();
  }
  QFDIACSC& open() { return *QFDIACSCForm.get(); }
  static void typeAt(QLineEdit* e, int pos, const QString& text) {
    e->setFocus();
    // The cursor is set before typing, so the characters land at `pos` and not at the end of the
    // box.
    e->setCursorPosition(pos);
    // QTest types ASCII only; other characters arrive as the box's own input.
    for (QChar ch : text) {
      if (ch.unicode() < 128)
        QTest::keyClick(e, ch.toLatin1());
      else
        e->insert(QString(ch));
    }
  }
  static void pasteAt(QPlainTextEdit* e, int pos, const QString& text) {
    QTextCursor c = e->textCursor();
    c.setPosition(pos);
    e->setTextCursor(c);
    e->insertPlainText(text);
  }
};

}  // namespace

TEST_F(Comments, OpeningShowsTheTrimmedFieldsAndIsNoEdit) {
  QFDIACSC& w = open();
  EXPECT_EQ(str(w.windowTitle()), "Fixbildkennsatz: Kommentare");
  EXPECT_EQ(str(w.Titel->text()), "Alter Titel");
  EXPECT_EQ(str(w.Quelle->text()), "Quelle");
  EXPECT_EQ(w.Beschreibung->toPlainText(), "");
  // The counters show the room left: the title takes 64 characters and "Alter Titel" has 11,
  // giving 53. The note gives 64 - 6 = 58, and the empty description 128.
  EXPECT_EQ(str(w.CTitel->text()), "53");
  EXPECT_EQ(str(w.CQuelle->text()), "58");
  EXPECT_EQ(str(w.CBeschreibung->text()), "128");
  // Opening only shows the trimmed title. The header keeps its leading blanks until an edit.
  EXPECT_EQ(RMHeader[0].ComTitl.str(), FixStr<64>("  Alter Titel").str());  // untouched
  EXPECT_EQ(GLBHeaderChanged, 0);
  // Focus order: the boxes, the buttons, the counters.
  const std::vector<QWidget*> order = {w.Titel,  w.Quelle, w.Beschreibung, w.Übernehmen, w.Abbrechen,
                                       w.Rücksetzen, w.Hilfe, w.CTitel, w.CQuelle, w.CBeschreibung};
  std::vector<QWidget*> seen;
  QWidget* f = w.Titel;
  // The walk stops after 100 steps. It keeps only the listed widgets, so their relative order is
  // checked whatever else lies in the chain.
  for (int i = 0; i < 100 && seen.size() < order.size(); ++i, f = f->nextInFocusChain())
    if (std::find(order.begin(), order.end(), f) != order.end()) seen.push_back(f);
  EXPECT_EQ(seen, order);
}

TEST_F(Comments, TypingGoesIntoTheHeaderAtOnce) {
  QFDIACSC& w = open();
  typeAt(w.Quelle, 6, " Ost");
  EXPECT_EQ(RMHeader[0].ComNote.trimmed(), "Quelle Ost");
  // " Ost" typed at position 6 gives "Quelle Ost", 10 characters, so 64 - 10 = 54 are left.
  EXPECT_EQ(str(w.CQuelle->text()), "54");
  EXPECT_EQ(GLBHeaderChanged, -1);
  EXPECT_EQ(w.AcceptedNote, "Quelle Ost");
}

TEST_F(Comments, AnInputThatMakesABoxTooLongIsRefusedWhole) {
  struct Case {
    int box;  // 1 title (typed), 3 description (pasted)
    int length;
    int caret;
    QString input;
    int expectedCaret;
  };
  const Case cases[] = {
      {1, 64, 10, "x", 11},                          // the 65th character
      {1, 64, 64, "x", 64},                          // at the end: at most the text's length
      {3, 120, 5, QString(20, QChar('p')), 25},      // pasted into the description
      {3, 127, 127, "abc", 127},
      {1, 10, 4, QString::fromUtf8("ł"), 5},         // no Windows-1252 byte
      {3, 10, 2, QString::fromUtf8("→"), 3},
  };
  for (const Case& c : cases) {
    // The trace combines box and length, e.g. 1064 for the full title.
    SCOPED_TRACE(c.box * 1000 + c.length);
    const std::string before(static_cast<size_t>(c.length), 'a');
    if (c.box == 1)
      RMHeader[0].ComTitl = before;
    else
      RMHeader[0].ComDesc = before;
    GLBHeaderChanged = 0;
    QFDIACSC& w = open();
    if (c.box == 1) {
      typeAt(w.Titel, c.caret, c.input);
      EXPECT_EQ(str(w.Titel->text()), before);
      EXPECT_EQ(w.Titel->cursorPosition(), c.expectedCaret);
      EXPECT_EQ(RMHeader[0].ComTitl.trimmed(), before);
      EXPECT_EQ(str(w.CTitel->text()), std::to_string(64 - c.length));
    } else {
      pasteAt(w.Beschreibung, c.caret, c.input);
      EXPECT_EQ(str(w.Beschreibung->toPlainText()), before);
      EXPECT_EQ(w.Beschreibung->textCursor().position(), c.expectedCaret);
      EXPECT_EQ(RMHeader[0].ComDesc.trimmed(), before);
    }
    // CaretPos keeps the unclamped position: 64 + 1 = 65 in the second case, while the box's caret
    // is cut back to 64.
    EXPECT_EQ(w.CaretPos, c.caret + c.input.size());  // the position just after the input
    QFDIACSCUnload();
    flushDeletes();
  }
}

TEST_F(Comments, ALineBreakCountsTwoAndTheCaretIsPlacedOnTheCrLfForm) {
  QFDIACSC& w = open();
  pasteAt(w.Beschreibung, 0, "ab\ncd");
  EXPECT_EQ(w.BoxText(3), "ab\r\ncd");
  // The line break is stored as CR LF, so "ab\ncd" counts 6 characters and leaves 128 - 6 = 122.
  EXPECT_EQ(str(w.CBeschreibung->text()), "122");
  // The description is written into the header padded with blanks to its full 128 characters.
  EXPECT_EQ(RMHeader[0].ComDesc.str(), "ab\r\ncd" + std::string(122, ' '));
  EXPECT_EQ(w.BoxCaret(3), 6);

  // 122 free: 123 characters after the break are refused; the caret goes to
  // the CR LF position just after the input, cut to the text's length.
  pasteAt(w.Beschreibung, 3, QString(123, QChar('z')));
  EXPECT_EQ(w.BoxText(3), "ab\r\ncd");
  // 3 + 123 = 126 lies past the text's 6 characters, so the caret is cut to 6.
  EXPECT_EQ(w.BoxCaret(3), 6);
  pasteAt(w.Beschreibung, 3, QString(122, QChar('z')));
  // Exactly 122 characters fill the remaining room, and the counter reaches 0.
  EXPECT_EQ(str(w.CBeschreibung->text()), "0");
}

TEST_F(Comments, ResetPutsTheOpeningTextsBackWithoutAnEdit) {
  QFDIACSC& w = open();
  typeAt(w.Titel, 0, "Neu ");
  EXPECT_EQ(GLBHeaderChanged, -1);
  w.Rücksetzen->click();
  EXPECT_TRUE(QFDIACSCForm.isLoaded());
  EXPECT_EQ(str(w.Titel->text()), "Alter Titel");
  EXPECT_EQ(RMHeader[0].ComTitl.trimmed(), "Alter Titel");
  EXPECT_EQ(str(w.CTitel->text()), "53");
  // Reset puts the texts back but leaves the change flag set by the typing.
  EXPECT_EQ(GLBHeaderChanged, -1);
  // No difference left: Übernehmen asks nothing and the flag stays.
  RMFileName[0] = ownFile("r.fix");
  w.Übernehmen->click();
  EXPECT_TRUE(h->boxes().empty());
  EXPECT_EQ(GLBHeaderChanged, -1);
}

TEST_F(Comments, AcceptWithoutTypingAsksNothingAndNoFileOrProtectionAsksNothing) {
  open().Übernehmen_Click();
  // Nothing typed means no difference, so the flag stays 0.
  EXPECT_EQ(GLBHeaderChanged, 0);
  flushDeletes();
  QFDIACSC* w = &open();
  typeAt(w->Titel, 0, "X");
  GLBHeaderChanged = 0;
  w->Übernehmen_Click();
  EXPECT_EQ(GLBHeaderChanged, -1);
  flushDeletes();
  ownFile("p.fix");
  GLBReadOnly = -1;
  w = &open();
  typeAt(w->Titel, 0, "Y");
  w->Übernehmen_Click();
  // Without a file of its own, or with a read-only one, accepting only marks the header changed
  // and asks nothing.
  EXPECT_EQ(GLBHeaderChanged, -1);
  EXPECT_TRUE(h->boxes().empty());
  // Case counts: "alter titel" differs from "Alter Titel".
  flushDeletes();
  GLBReadOnly = 0;
  RMHeader[0].ComTitl = "Alter Titel";
  w = &open();
  w->Titel->setText("alter Titel");
  h->answerBox("", kIdNo);
  // Only the letter case differs, yet that counts as a change. The one question is answered No, so
  // the flag stays -1.
  w->Übernehmen_Click();
  EXPECT_EQ(h->boxes().size(), 1u);
  EXPECT_EQ(GLBHeaderChanged, -1);
}

TEST_F(Comments, YesWritesTheHeaderIntoTheFileAndLeavesThePixels) {
  const std::string path = ownFile("k.fix");
  const std::string copy = file("k_before.fix");
  std::filesystem::copy_file(path, copy);
  QFDIACSC& w = open();
  w.Titel->selectAll();
  w.Titel->del();
  typeAt(w.Titel, 0, QString::fromUtf8("Wanderer über dem Nebelmeer"));
  h->answerBox({.textContains = "Soll der geänderte Dateikopf gesichert werden?", .answer = kIdYes});
  w.Übernehmen->click();
  EXPECT_EQ(GLBHeaderChanged, 0);
  ASSERT_EQ(h->boxes().size(), 1u);
  EXPECT_EQ(h->boxes()[0].buttons, platform::kMbYesNo);

  const std::string title = judge::answer(judge::run(
      {"python3", "-c", "import sys; d=open(sys.argv[1],'rb').read(); sys.stdout.write(repr(d[256:320].decode('cp1252')))",
       path}));
  // 27 characters of title padded with 64 - 27 = 37 blanks.
  EXPECT_EQ(title, "'Wanderer über dem Nebelmeer" + std::string(64 - 27, ' ') + "'");
  // cmp skips the first 512 bytes of both files, so this checks that nothing after the header
  // changed.
  EXPECT_TRUE(judge::run({"cmp", "-i", "512", path, copy}).passed());
}

TEST_F(Comments, CancelEscAndCloseBoxPutTheOpeningTextsAndFlagBack) {
  for (int way = 0; way < 3; ++way) {
    SCOPED_TRACE(way);
    GLBHeaderChanged = 0;
    RMHeader[0].ComTitl = "  Alter Titel";
    QFDIACSC& w = open();
    typeAt(w.Titel, 0, "Neu");
    pasteAt(w.Beschreibung, 0, "Text");
    if (way == 0) w.Abbrechen->click();
    if (way == 1) QTest::keyClick(w.Beschreibung, Qt::Key_Escape);
    if (way == 2) w.close();
    EXPECT_FALSE(QFDIACSCForm.isLoaded());
    // Every exit restores the title trimmed, without its leading blanks, and clears the flag set
    // by the typing.
    EXPECT_EQ(RMHeader[0].ComTitl.str(), FixStr<64>("Alter Titel").str());  // without the leading blanks
    EXPECT_EQ(RMHeader[0].ComDesc.trimmed(), "");
    EXPECT_EQ(GLBHeaderChanged, 0);
    flushDeletes();
  }
  QFDIACSC& w = open();
  typeAt(w.Titel, 0, "Neu");
  w.Hilfe->click();
  EXPECT_EQ(hf.text2.text(), "Hilfeseite noch nicht verfügbar: Kommentarbereich.");
  QFDIACSCUnload();  // any other close restores nothing
  // Unloading directly keeps the typed "Neu" in front of the title.
  EXPECT_EQ(RMHeader[0].ComTitl.trimmed(), "NeuAlter Titel");
}
