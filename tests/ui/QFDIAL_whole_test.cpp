// The dialog for up to four whole numbers: set-up, change handling, the small
// buttons, up-down, scroll bars, ending, help text, reset and the modal path
// through QRLDialogLong4.
#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "core/HFSERVICES.h"
#include "core/QRLLIB.h"
#include "platform/dialogs.h"
#include "platform/headless/gtest.h"
#include "platform/locale.h"
#include "ui/QFDIALD4.h"
#include "ui/QFDIALI4.h"
#include "tests/ui/QFDIAL_testutil.h"

namespace {
using namespace qfdial_test;

// Each test runs under a headless platform scope with the comma as decimal separator. TearDown
// unloads the window if a test left it loaded, so the next test finds no window from this one.
class WholeDialog : public ::testing::Test {
 protected:
  void SetUp() override { platform::setDecimalSeparator(','); }
  void TearDown() override {
    if (QFDIALI4Form.isLoaded()) QFDIALI4Form.unload();
    // Objects queued with deleteLater are only destroyed from the event loop, so their deferred
    // deletes are sent here before the next test begins.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Loads the window, fills it as the opener does and runs its activation.
  QFDIALI4* open(std::vector<Row> rows) {
    // The steps follow the opener's order. The members and widgets are filled from a call built by
    // makeCall, then the activation runs the set-up. Tests call the handlers directly, with no
    // modal loop.
    QFDIALI4* f = QFDIALI4Form.get();
    QFDIALFill(f, QFDIALI4Members, makeCall(std::move(rows)), true);
    f->Form_Activate();
    return f;
  }
  // Row k's input field is Text[k] and its read-only echo is Text[k + 4]. For row 1 these are
  // Text1 and Text5, as the tooltips in DesignState show.
  static std::string text(QFDIALI4* f, int k) { return str(f->Text[k]->text()); }
  static std::string echo(QFDIALI4* f, int k) { return str(f->Text[k + 4]->text()); }
  // A user edit of an input field.
  static void type(QFDIALI4* f, int k, const char* t) { f->Text[k]->setText(QString::fromUtf8(t)); }

  // Records message boxes and hands out scripted answers, as HelpLegend uses.
  platform::headless::ScopedHeadless h;
};

// Checks the window as loaded, before any fill: the title is fifteen spaces then c, the
// placeholder texts, read-only echo fields, captions and tips of sampled small buttons, and that
// no push button is auto-default or default.
TEST_F(WholeDialog, DesignState) {
  QFDIALI4* f = QFDIALI4Form.get();
  EXPECT_EQ(str(f->windowTitle()), std::string(15, ' ') + "c");
  EXPECT_EQ(str(f->Dialogtext->text()), "Bitte Ganzzahlen eingeben ...");
  EXPECT_EQ(str(f->Txt[3]->text()), "Label1");
  EXPECT_EQ(str(f->findChild<QLineEdit*>("Text2")->toolTip()), "Eingabefeld 2");
  EXPECT_EQ(str(f->findChild<QLineEdit*>("Text7")->toolTip()), "Echofeld 3");
  EXPECT_TRUE(f->findChild<QLineEdit*>("Text5")->isReadOnly());
  EXPECT_NE(f->findChild<QWidget*>("UpDown4"), nullptr);
  struct Button {
    const char* name;
    const char* caption;
    const char* tip;
  };
  // The object names differ in case across rows (plus1, Plus4, Minus3) and are used as they stand.
  // The table only samples some rows.
  const Button buttons[] = {
      {"Command1", "-", "Vorzeichenwechsel"}, {"Min2", "m", "Minimum"},     {"plus1", "2", "Verdoppeln"},
      {"Plus4", "2", "Verdoppeln"},           {"Minus3", "½", "Halbieren"}, {"Max1", "M", "Maximum"},
      {"reset2", "R", "Rücksetzen"},          {"clear4", "C", "Auf 0 setzen"}, {"Hilfe", "Hilfe", "Hilfe!"},
      {"Abbrechen", "&Abbrechen", "Verwerfen und schließen"},
      {"Rücksetzen", "Rücksetzen", "Alle Änderungen verwerfen"},
      {"Schließen", "&Fortfahren", "Bestätigen und schließen"},
  };
  for (const auto& b : buttons) {
    SCOPED_TRACE(b.name);
    auto* w = f->findChild<QPushButton*>(QString::fromUtf8(b.name));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(str(w->text()), b.caption);
    EXPECT_EQ(str(w->toolTip()), b.tip);
  }
  EXPECT_TRUE(f->Max[2]->font().bold());
  for (auto* b : f->findChildren<QPushButton*>()) {
    EXPECT_FALSE(b->autoDefault());
    EXPECT_FALSE(b->isDefault());
  }
}

// Each case opens a one-row window, types and confirms. The field keeps the raw text, while the
// echo and DIAval1 show the value read. "12xyz" gives 12 and " 4 2 " gives 42. "1,5" gives 1, but
// a dot is read as a decimal point, so "2.5" becomes 2 and "3.5" becomes 4. 1E400 clamps to the
// limit. "abc" and the empty text read as 0, which is then clamped, so 5..10 gives 5.
TEST_F(WholeDialog, TypedTextsAreReadLenientlyAndClamped) {
  struct Case {
    double min, max;
    const char* typed;
    const char* echo;
    double confirmed;
  };
  const Case cases[] = {
      {0, 100, "150", "100", 100},   {5, 10, "abc", "5", 5},       {0, 100, "12xyz", "12", 12},
      {0, 100, "1,5", "1", 1},       {0, 100, "2.5", "2", 2},      {0, 100, "3.5", "4", 4},
      {0, 100, " 4 2 ", "42", 42},   {-100, 100, "-7", "-7", -7},  {0, 100, "1E400", "100", 100},
      {-5, 5, "-1E400", "-5", -5},   {0, 2147483647, "1E10", "2147483647", 2147483647},
      {0, 100, "2e1x", "20", 20},    {0, 100, "", "0", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // The entry value is the row's minimum, so any other confirmed value comes from the typed
    // text.
    QFDIALI4* f = open({{"a", c.min, c.max, c.min}});
    type(f, 1, c.typed);
    EXPECT_EQ(text(f, 1), c.typed);  // the field keeps the typed text
    EXPECT_EQ(echo(f, 1), c.echo);
    // Confirming unloads the window and leaves the abort flag cleared.
    f->Schließen_Click();
    EXPECT_FALSE(QFDIALI4Form.isLoaded());
    EXPECT_EQ(QFDIALI4Members.DIAval1, c.confirmed);
    EXPECT_FALSE(QFDIALI4Members.DIAabortflag);
  }
}

// type() uses setText, but this test sends real key events to a shown window. selectAll makes 77
// replace 50, and the echo, current value and scroll bar all follow.
TEST_F(WholeDialog, KeyboardTypingRunsTheChangeHandling) {
  QFDIALI4* f = open({{"a", 0, 100, 50}});
  f->show();
  f->Text[1]->selectAll();
  QTest::keyClicks(f->Text[1], "77");
  EXPECT_EQ(text(f, 1), "77");
  EXPECT_EQ(echo(f, 1), "77");
  EXPECT_EQ(f->CurrentValue(1), 77);
  EXPECT_EQ(f->HScroll[1]->value(), 77);
}

TEST_F(WholeDialog, SetUpClampsShowsEntryValuesAndFocusesRowOne) {
  QFDIALI4* f = open({{"a", 0, 100, 150}, {"b", -10, 10, -20}, {"c", 3, 8, 5}, {"d", 1, 262144, 7}});
  EXPECT_EQ(QFDIALI4Members.DIAval1, 100);
  EXPECT_EQ(QFDIALI4Members.DIAval2, -10);
  EXPECT_EQ(text(f, 1), "100");
  EXPECT_EQ(echo(f, 1), "100");
  EXPECT_EQ(text(f, 2), "-10");
  EXPECT_EQ(f->EntryValue(3), 5);
  EXPECT_EQ(f->UpDown[3]->Max, 8);
  EXPECT_EQ(f->UpDown[3]->Min, 3);
  EXPECT_EQ(f->focusWidget(), f->Text[1]);
  // Only the first activation of a showing runs the set-up.
  type(f, 1, "42");
  f->Text[2]->setFocus();
  // A second activation keeps the typed 42 and leaves focus on row 1.
  f->Form_Activate();
  EXPECT_EQ(text(f, 1), "42");
  EXPECT_EQ(f->focusWidget(), f->Text[1]);
  // Cancel hands back the clamped entry value.
  f->Abbrechen_Click();
  // DIAval1 is the clamped 100, not the typed 42.
  EXPECT_EQ(QFDIALI4Members.DIAval1, 100);
  EXPECT_TRUE(QFDIALI4Members.DIAabortflag);
}

// Row 1 (0..100) gets a bar stepping 1 and paging 10. Rows reaching 32767 or -32767 get hidden,
// disabled bars, while -32766..32766 fits. Moving the bar to 41 writes 41, and a page step writes
// 41 + 10 = 51. Typing 70 moves the bar. Typing 500 sets the bar to its maximum 100 but leaves
// "500" in the field.
TEST_F(WholeDialog, ScrollBarsOnlyWhereTheLimitsFitSixteenBits) {
  QFDIALI4* f = open({{"a", 0, 100, 40}, {"b", 0, 32767, 1}, {"c", -32767, 0, -1}, {"d", -32766, 32766, 9}});
  EXPECT_FALSE(f->HScroll[1]->isHidden());
  EXPECT_TRUE(f->HScroll[1]->isEnabled());
  EXPECT_EQ(f->HScroll[1]->minimum(), 0);
  EXPECT_EQ(f->HScroll[1]->maximum(), 100);
  EXPECT_EQ(f->HScroll[1]->value(), 40);
  EXPECT_EQ(f->HScroll[1]->singleStep(), 1);
  EXPECT_EQ(f->HScroll[1]->pageStep(), 10);
  for (int k : {2, 3}) {
    EXPECT_TRUE(f->HScroll[k]->isHidden());
    EXPECT_FALSE(f->HScroll[k]->isEnabled());
  }
  EXPECT_FALSE(f->HScroll[4]->isHidden());
  EXPECT_EQ(f->HScroll[4]->maximum(), 32766);

  // Bar into field, field into bar, without coming back.
  f->HScroll[1]->setValue(41);
  EXPECT_EQ(text(f, 1), "41");
  EXPECT_EQ(echo(f, 1), "41");
  f->HScroll[1]->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(text(f, 1), "51");
  type(f, 1, "70");
  EXPECT_EQ(f->HScroll[1]->value(), 70);
  EXPECT_EQ(text(f, 1), "70");
  type(f, 1, "500");
  EXPECT_EQ(f->HScroll[1]->value(), 100);
  EXPECT_EQ(text(f, 1), "500");
}

// The echo is spoiled with x each time, so a handler skipped for an unchanged text would leave it.
// clear1 and WriteText both write 0 again, and the echo must return to 0.
TEST_F(WholeDialog, EveryWriteRunsTheChangeHandlingAlsoForAnUnchangedText) {
  QFDIALI4* f = open({{"a", 0, 100, 50}});
  f->clear1_Click();
  EXPECT_EQ(text(f, 1), "0");
  f->Text[5]->setText("x");
  f->clear1_Click();  // same text again
  EXPECT_EQ(echo(f, 1), "0");
  f->Text[5]->setText("x");
  f->WriteText(1, "0");
  EXPECT_EQ(echo(f, 1), "0");
}

// Row 1: sign change of 50 gives -50, clamped to 0. Row 2: halving 5 gives 2.5, shown as 2, and 7
// gives 3.5, shown as 4. Row 3 (10..20): halving 12 leaves 6 in the field with echo 10. The next
// halving starts from the clamped 10 and gives 5. Row 4: doubling 30 gives 60, then 120 shows 80.
// Min, Max, reset, sign and clear give -50, 80, 30, -30 and 0. Row 3 confirms its echo 10.
TEST_F(WholeDialog, SmallButtons) {
  QFDIALI4* f = open({{"a", 0, 100, 50}, {"b", 0, 100, 5}, {"c", 10, 20, 12}, {"d", -50, 80, 30}});
  f->Command1_Click();  // -50 clamped into 0..100
  EXPECT_EQ(text(f, 1), "0");
  f->Minus2_Click();
  EXPECT_EQ(text(f, 2), "2");  // 2.5 rounds to even
  f->WriteText(2, "7");
  f->Minus2_Click();
  EXPECT_EQ(text(f, 2), "4");  // 3.5 rounds to even
  f->Minus3_Click();
  EXPECT_EQ(text(f, 3), "6");
  EXPECT_EQ(echo(f, 3), "10");
  f->Minus3_Click();
  EXPECT_EQ(text(f, 3), "5");
  EXPECT_EQ(echo(f, 3), "10");
  f->Plus4_Click();
  EXPECT_EQ(text(f, 4), "60");
  f->Plus4_Click();
  EXPECT_EQ(text(f, 4), "80");  // clamped
  f->Min4_Click();
  EXPECT_EQ(text(f, 4), "-50");
  f->Max4_Click();
  EXPECT_EQ(text(f, 4), "80");
  f->reset4_Click();
  EXPECT_EQ(text(f, 4), "30");
  f->Command4_Click();
  EXPECT_EQ(text(f, 4), "-30");
  f->clear4_Click();
  EXPECT_EQ(text(f, 4), "0");
  f->Schließen_Click();
  EXPECT_EQ(QFDIALI4Members.DIAval1, 0);
  EXPECT_EQ(QFDIALI4Members.DIAval2, 4);
  EXPECT_EQ(QFDIALI4Members.DIAval3, 10);
  EXPECT_EQ(QFDIALI4Members.DIAval4, 0);
}

// Row 3 refuses to double 1500000000, while row 1 clamps the same doubling to 2147483647.
// 1073741823 doubles to 2147483646.
TEST_F(WholeDialog, DoublingInRowThreeStopsAboveHalfTheLargestLong) {
  QFDIALI4* f = open({{"a", 0, 2147483647, 1500000000}, {"b", 0, 2147483647, 1}, {"c", 0, 2147483647, 1500000000}});
  f->Plus3_Click();
  EXPECT_EQ(text(f, 3), "1500000000");
  EXPECT_EQ(f->CurrentValue(3), 1500000000);
  f->plus1_Click();
  EXPECT_EQ(text(f, 1), "2147483647");
  f->WriteText(3, "1073741823");
  f->Plus3_Click();
  EXPECT_EQ(text(f, 3), "2147483646");
  f->Schließen_Click();
  EXPECT_EQ(QFDIALI4Members.DIAval1, 2147483647);
  EXPECT_EQ(QFDIALI4Members.DIAval3, 2147483646);
}

// Up is a mouse click on the shown window's button, and down calls the handler. abc or empty reads
// as 0, so up gives 1, or 3 with minimum 3. 1E400 clamps to 10. Up on "2,5" gives "3,5".
TEST_F(WholeDialog, UpDownStepsByOneAndClamps) {
  struct Case {
    double min, max;
    const char* before;
    bool up;
    const char* after;
  };
  const Case cases[] = {
      {0, 10, "5", true, "6"},  {0, 10, "5", false, "4"}, {0, 10, "10", true, "10"}, {0, 10, "0", false, "0"},
      {0, 10, "abc", true, "1"}, {0, 10, "", true, "1"},   {3, 10, "abc", true, "3"},  {0, 10, "-", false, "0"},
      {0, 10, "1E400", true, "10"}, {-5, 5, "2,5", true, "3,5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.before) + (c.up ? " up" : " down"));
    QFDIALI4* f = open({{"a", c.min, c.max, c.min}});
    f->show();
    type(f, 1, c.before);
    if (c.up)
      QTest::mouseClick(f->UpDown[1]->Up, Qt::LeftButton);
    else
      f->UpDown1_DownClick();
    EXPECT_EQ(text(f, 1), c.after);
    f->Abbrechen_Click();
  }
}

TEST_F(WholeDialog, RowsNotInUse) {
  // Rows 2 (label b, limits 0..0) and 4 (empty label, limits 5..5) come out unused. Row 1 is shown
  // despite its 0..0 limits.
  QFDIALI4* f = open({{"a", 0, 0, 0}, {"b", 0, 0, 0}, {"c", 1, 4, 2}, {"", 5, 5, 5}});
  EXPECT_FALSE(f->Text[1]->isHidden());  // row 1 is always shown
  EXPECT_EQ(str(f->Txt[1]->text()), "a");
  for (int k : {2, 4}) {
    SCOPED_TRACE(k);
    EXPECT_TRUE(f->Text[k]->isHidden());
    EXPECT_EQ(str(f->Txt[k]->text()), "...");
    EXPECT_FALSE(f->Text[k + 4]->isEnabled());
    EXPECT_FALSE(f->UpDown[k]->isHidden());
    EXPECT_FALSE(f->HScroll[k]->isHidden());
    EXPECT_FALSE(f->Minus[k]->isHidden());
  }
  EXPECT_FALSE(f->Text[3]->isHidden());
  f->Abbrechen_Click();
  // The next call that uses row 2 shows it again.
  f = open({{"a", 0, 9, 0}, {"b", 0, 9, 3}});
  EXPECT_FALSE(f->Text[2]->isHidden());
  EXPECT_TRUE(f->Text[6]->isEnabled());
  EXPECT_EQ(str(f->Txt[2]->text()), "b");
  EXPECT_EQ(text(f, 2), "3");
}

TEST_F(WholeDialog, MinimumAboveMaximum) {
  // With minimum 10 above maximum 5, the entry value 7 becomes 5 while the current value is 10.
  // Cancel returns 5 and confirm returns 10.
  QFDIALI4* f = open({{"a", 10, 5, 7}});
  EXPECT_EQ(f->EntryValue(1), 5);
  EXPECT_EQ(f->CurrentValue(1), 10);
  f->Abbrechen_Click();
  EXPECT_EQ(QFDIALI4Members.DIAval1, 5);
  f = open({{"a", 10, 5, 7}});
  f->Schließen_Click();
  EXPECT_EQ(QFDIALI4Members.DIAval1, 10);
}

// Three ways out on a shown window, with 60 typed over entry 40. Return keeps the window loaded.
// Esc and the close box both unload, set the abort flag and return 40. A mouse click on Schließen
// confirms 60. Deferred deletes are flushed between rounds.
TEST_F(WholeDialog, EndingByEscCloseBoxAndEnter) {
  QFDIALI4* f = open({{"a", 0, 100, 40}});
  f->show();
  type(f, 1, "60");
  QTest::keyClick(f->Text[1], Qt::Key_Return);
  EXPECT_TRUE(QFDIALI4Form.isLoaded());  // Enter does nothing
  QTest::keyClick(f->Text[1], Qt::Key_Escape);
  EXPECT_FALSE(QFDIALI4Form.isLoaded());
  EXPECT_TRUE(QFDIALI4Members.DIAabortflag);
  EXPECT_EQ(QFDIALI4Members.DIAval1, 40);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  f = open({{"a", 0, 100, 40}});
  f->show();
  type(f, 1, "60");
  f->close();  // the close box
  EXPECT_FALSE(QFDIALI4Form.isLoaded());
  EXPECT_TRUE(QFDIALI4Members.DIAabortflag);
  EXPECT_EQ(QFDIALI4Members.DIAval1, 40);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  f = open({{"a", 0, 100, 40}});
  f->show();
  type(f, 1, "60");
  QTest::mouseClick(f->Schließen, Qt::LeftButton);
  EXPECT_FALSE(QFDIALI4Members.DIAabortflag);
  EXPECT_EQ(QFDIALI4Members.DIAval1, 60);
}

TEST_F(WholeDialog, HelpLegend) {
  // The scripted OK for this title lets Hilfe_Click's box return at once. The legend uses
  // tab-separated captions and CR LF line ends.
  h->answerBox("Allgemeines Dialogfeld Ganzzahl", platform::kIdOK);
  QFDIALI4* f = open({{"a", 0, 1, 0}});
  f->Hilfe_Click();
  ASSERT_EQ(h->boxes().size(), 1u);
  EXPECT_EQ(h->boxes()[0].title, "Allgemeines Dialogfeld Ganzzahl");
  EXPECT_EQ(h->boxes()[0].buttons, platform::kMbOK);
  EXPECT_EQ(h->boxes()[0].prompt,
            "Das Fenster erlaubt die Eingabe von bis zu 4 Ganzzahlen.\r\n"
            "\r\n"
            "Es bedeuten:\r\n"
            "\r\n"
            "\t-\tVorzeichenwechsel\r\n"
            "\tm\tMin: Kleinsten zulässigen Wert wählen\r\n"
            "\t2\tWert verdoppeln\r\n"
            "\t½\tWert halbieren\r\n"
            "\tM\tMax: Größten zulässigen Wert wählen\r\n"
            "\tR\tReset: Ursprünglichen Wert einstellen\r\n"
            "\tC\tClear: Wert 0 einstellen\r\n");
}

TEST_F(WholeDialog, ResetAllRows) {
  // After typing, a minimum click and a halving, Rücksetzen writes each row's entry value back.
  // Row 3 returns from 0 to 5, and row 4 from its halved value to 999.
  QFDIALI4* f = open({{"a", 0, 100, 40}, {"b", -9, 9, -3}, {"c", 0, 5, 5}, {"d", 0, 1000, 999}});
  type(f, 1, "x");
  type(f, 2, "8");
  f->Min3_Click();
  f->Minus4_Click();
  f->Rücksetzen_Click();
  EXPECT_EQ(text(f, 1), "40");
  EXPECT_EQ(text(f, 2), "-3");
  EXPECT_EQ(text(f, 3), "5");
  EXPECT_EQ(text(f, 4), "999");
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(f->CurrentValue(k), f->EntryValue(k));
}

TEST_F(WholeDialog, ModalThroughQRLDialogLong4) {
  // These services run the real window, so QRLDialogLong4 blocks in a modal loop. whenModal queues
  // each action before the call. The first run shows 100 and confirms "3.5", which writes 4 back
  // to a. Esc returns the clamped 100 with aborted set. The close box keeps a at 3 despite the
  // typed 7. Installing nullptr at the end removes the services.
  WindowServices services;
  HFInstall(&services);
  whenModal([](QFDIALNumberForm* f) {
    EXPECT_EQ(str(f->windowTitle()), "Einkopieren");
    EXPECT_EQ(str(f->Dialogtext->text()), "");  // an empty text is set too
    EXPECT_EQ(str(f->Txt[1]->text()), "Kraft in % (100=völlig opak)");
    EXPECT_EQ(str(f->Text[1]->text()), "100");
    f->Text[1]->setText("3.5");
    QTest::mouseClick(f->Schließen, Qt::LeftButton);
  });
  int32_t a = 150, b = 0, c = 0, d = 0;
  bool aborted = true;
  QRLDialogLong4("Einkopieren", "", "Kraft in % (100=völlig opak)", 0, 100, a, "", 0, 0, b, "", 0, 0, c, "", 0,
                 0, d, aborted);
  EXPECT_EQ(a, 4);
  EXPECT_FALSE(aborted);
  EXPECT_FALSE(QFDIALI4Form.isLoaded());
  EXPECT_EQ(QFDIALI4Members.DIAval1, 4);  // the members outlive the window

  // Opener value 150 with limits 0..100, cancelled with Esc: 100 and the flag.
  whenModal([](QFDIALNumberForm* f) { QTest::keyClick(f, Qt::Key_Escape); });
  a = 150;
  QRLDialogLong4("T", "x", "a", 0, 100, a, "", 0, 0, b, "", 0, 0, c, "", 0, 0, d, aborted);
  EXPECT_EQ(a, 100);
  EXPECT_TRUE(aborted);

  // The close box.
  whenModal([](QFDIALNumberForm* f) {
    f->Text[1]->setText("7");
    f->close();
  });
  a = 3;
  QRLDialogLong4("T", "x", "a", 0, 100, a, "", 0, 0, b, "", 0, 0, c, "", 0, 0, d, aborted);
  EXPECT_EQ(a, 3);
  EXPECT_TRUE(aborted);
  HFInstall(nullptr);
}

}  // namespace
