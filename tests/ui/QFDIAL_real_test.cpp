// The dialog for up to four real numbers: reading and writing number texts,
// scroll bars in tenths, rows not in use, the focus registration, ending, help
// text, reset and the modal path through QRLDialogDouble4.
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <string>

#include "core/HFSERVICES.h"
#include "core/QRLLIB.h"
#include "platform/dialogs.h"
#include "platform/headless/gtest.h"
#include "platform/locale.h"
#include "tests/ui/QFDIAL_testutil.h"
#include "ui/QFDIALD4.h"

namespace {
using namespace qfdial_test;

// SetUp makes the comma the decimal separator, which every expected text relies on. TearDown
// unloads the form and runs deferred deletes so each test gets a new window.
class RealDialog : public ::testing::Test {
 protected:
  void SetUp() override { platform::setDecimalSeparator(','); }
  void TearDown() override {
    if (QFDIALD4Form.isLoaded()) QFDIALD4Form.unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Fills the form from the rows with the last QFDIALFill argument false, as for the real-number
  // dialog, then runs Form_Activate, which writes the texts, bars and row visibility.
  QFDIALD4* open(std::vector<Row> rows, std::string dialogText = "Text") {
    QFDIALD4* f = QFDIALD4Form.get();
    QFDIALFill(f, QFDIALD4Members, makeCall(std::move(rows), std::move(dialogText)), false);
    f->Form_Activate();
    return f;
  }
  static std::string text(QFDIALD4* f, int k) { return str(f->Text[k]->text()); }
  // Text[5..8] are the read-only echo fields of rows 1..4, showing the value the row's text is
  // read as.
  static std::string echo(QFDIALD4* f, int k) { return str(f->Text[k + 4]->text()); }
  static void type(QFDIALD4* f, int k, const std::string& t) { f->Text[k]->setText(QString::fromStdString(t)); }

  platform::headless::ScopedHeadless h;
};

TEST_F(RealDialog, DesignState) {
  QFDIALD4* f = QFDIALD4Form.get();
  EXPECT_EQ(str(f->windowTitle()), "Quorel - Dialog Gleitkommazahlen");
  EXPECT_EQ(str(f->Dialogtext->text()), "");
  EXPECT_EQ(f->findChild<QWidget*>("UpDown1"), nullptr);
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(str(f->Text[k]->toolTip()), "Eingabefeld " + std::to_string(k));
  for (auto* b : f->findChildren<QPushButton*>()) EXPECT_FALSE(b->autoDefault());
}

TEST_F(RealDialog, TypedTextsAreReadAsNumberTexts) {
  struct Case {
    double min, max;
    std::string typed;
    const char* echo;
    double confirmed;
  };
  // Point or comma both read as decimals. The echo shows at most 6 decimals ("0,0000008" echoes
  // "0,000001"), yet confirming keeps the full value. Text that is no number reads 0 and is then
  // held to the limits, so "abc" with limits 1..5 gives 1.
  const Case cases[] = {
      {0, 100, "1,5", "1,5", 1.5},
      {0, 100, "1.5", "1,5", 1.5},
      {0, 10000, "2E3", "2000,0", 2000},
      {0, 100, "1E400", "100,0", 100},     // reads 9.9999E306, then clamped
      {0, 100, "1D5D3", "100,0", 100},
      {-5, 5, std::string(201, '1'), "0,0", 0},  // over 200 characters reads 0
      {1, 5, "abc", "1,0", 1},
      {0, 1, "0,0000008", "0,000001", 0.0000008},
      {0, 1, "0.3333333333", "0,333333", 0.3333333333},  // confirmed unchanged
      {-100, 0, "-12,25", "-12,25", -12.25},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    QFDIALD4* f = open({{"a", c.min, c.max, c.min}});
    type(f, 1, c.typed);
    EXPECT_EQ(text(f, 1), c.typed);
    EXPECT_EQ(echo(f, 1), c.echo);
    // Closing confirms: DIAval1 takes the row's value held to its limits, and the abort flag stays
    // false.
    f->Schließen_Click();
    EXPECT_EQ(QFDIALD4Members.DIAval1, c.confirmed);
    EXPECT_FALSE(QFDIALD4Members.DIAabortflag);
  }
}

TEST_F(RealDialog, WritersAndTheirFormats) {
  QFDIALD4* f = open({{"a", 0, 100, 2.5}, {"b", -1, 1, 0.1234567}, {"c", 0, 1, 1e-7}, {"d", 0, 1e300, 12}});
  // Set-up: general number format.
  EXPECT_EQ(text(f, 1), "2,5");
  EXPECT_EQ(text(f, 2), "0,1234567");
  EXPECT_EQ(text(f, 3), "1E-07");
  EXPECT_EQ(echo(f, 2), "0,123457");
  // Button writers use at least one decimal: plus1 doubles 2.5 to "5,0", and Max4 writes 1e300 in
  // full, 301 digits.
  f->plus1_Click();
  EXPECT_EQ(text(f, 1), "5,0");
  f->Command2_Click();
  EXPECT_EQ(text(f, 2), "-0,123457");
  f->Max4_Click();
  EXPECT_EQ(text(f, 4).size(), 301u + 2u);  // 1 and 300 zeros, ",0"
  f->reset4_Click();
  EXPECT_EQ(text(f, 4), "12,0");
  f->Min2_Click();
  EXPECT_EQ(text(f, 2), "-1,0");
  f->clear1_Click();
  EXPECT_EQ(text(f, 1), "0.0");
  EXPECT_EQ(echo(f, 1), "0,0");
  EXPECT_EQ(f->CurrentValue(1), 0);
}

TEST_F(RealDialog, HalvingATinyValueWritesZero) {
  QFDIALD4* f = open({{"a", 0, 1, 0.5}});
  type(f, 1, "0,0000008");
  EXPECT_EQ(echo(f, 1), "0,000001");
  // Halving 0.0000008 gives 0.0000004, written as "0,0" and read back as 0.
  f->Minus1_Click();
  EXPECT_EQ(text(f, 1), "0,0");
  EXPECT_EQ(f->CurrentValue(1), 0);
}

TEST_F(RealDialog, ScrollBarsInTenths) {
  // A bar is used only when both limits in tenths fit: 0..32766 and -32768..-1000 do. Row b's
  // 32767 tenths and row c's 40000..40100 do not, so those bars are hidden and disabled.
  QFDIALD4* f = open({{"a", 0, 3276.6, 5}, {"b", 0, 3276.7, 1}, {"c", 4000, 4010, 4005}, {"d", -3276.8, -100, -1}});
  QScrollBar* bar = f->HScroll[1];
  EXPECT_FALSE(bar->isHidden());
  EXPECT_TRUE(bar->isEnabled());
  EXPECT_EQ(bar->minimum(), 0);
  EXPECT_EQ(bar->maximum(), 32766);
  EXPECT_EQ(bar->value(), 50);
  for (int k : {2, 3}) {
    EXPECT_TRUE(f->HScroll[k]->isHidden());
    EXPECT_FALSE(f->HScroll[k]->isEnabled());
  }
  EXPECT_FALSE(f->HScroll[4]->isHidden());
  EXPECT_EQ(f->HScroll[4]->minimum(), -32768);

  // A single step adds one tenth (5.0 to 5.1), a page step ten tenths (to 6.1). Typing moves the
  // bar: 12.34 gives 123 and 99999 is stopped at 32766, while the typed text stays.
  bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(text(f, 1), "5,1");
  EXPECT_DOUBLE_EQ(f->CurrentValue(1), 5.1);
  bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(text(f, 1), "6,1");
  type(f, 1, "12,34");
  EXPECT_EQ(bar->value(), 123);
  EXPECT_EQ(text(f, 1), "12,34");
  type(f, 1, "99999");
  EXPECT_EQ(bar->value(), 32766);
}

TEST_F(RealDialog, RowsNotInUseAndTheirReturn) {
  // Rows whose minimum equals their maximum (rows 2 and 4) hide their field and bar, clear their
  // label and disable their echo, though the sign and clear buttons stay. Row 1 stays visible with
  // equal limits.
  QFDIALD4* f = open({{"a", 0, 0, 0}, {"b", 0, 0, 0}, {"c", 0, 1, 0}, {"d", 2, 2, 2}});
  EXPECT_FALSE(f->Text[1]->isHidden());
  for (int k : {2, 4}) {
    SCOPED_TRACE(k);
    EXPECT_TRUE(f->Text[k]->isHidden());
    EXPECT_EQ(str(f->Txt[k]->text()), "");
    EXPECT_FALSE(f->Text[k + 4]->isEnabled());
    EXPECT_TRUE(f->HScroll[k]->isHidden());
    EXPECT_FALSE(f->Command[k]->isHidden());
    EXPECT_FALSE(f->clear[k]->isHidden());
  }
  f->Abbrechen_Click();
  // Reopening with a real range for row 2 brings back its field, bar and label.
  f = open({{"a", 0, 1, 0}, {"b", 0, 1, 0.5}});
  EXPECT_FALSE(f->Text[2]->isHidden());
  EXPECT_FALSE(f->HScroll[2]->isHidden());
  EXPECT_EQ(str(f->Txt[2]->text()), "b");
}

TEST_F(RealDialog, DialogTextOnlyWhenNotEmpty) {
  QFDIALD4* f = open({{"a", 0, 1, 0}}, "");
  EXPECT_EQ(str(f->Dialogtext->text()), "");
  f->Abbrechen_Click();
  f = open({{"a", 0, 1, 0}}, "Erklärung");
  EXPECT_EQ(str(f->Dialogtext->text()), "Erklärung");
}

// GotFocus stores the echo text ("7,0"), not the field text ("7"), in QRLNumberBoxRemembered. Real
// focus changes do the same.
TEST_F(RealDialog, FocusRegistersTheEchoText) {
  QFDIALD4* f = open({{"a", 0, 10, 2.5}, {"b", 0, 10, 7}});
  QRLNumberBoxRemembered = "old";
  f->Text2_GotFocus();
  EXPECT_EQ(QRLNumberBoxRemembered, "7,0");
  EXPECT_EQ(text(f, 2), "7");  // the box itself stays as it was
  f->show();
  (void)QTest::qWaitForWindowActive(f);
  f->Text[1]->setFocus();
  QTest::qWait(1);
  f->Text[2]->setFocus();
  f->Text[1]->setFocus();
  EXPECT_EQ(QRLNumberBoxRemembered, "2,5");
}

TEST_F(RealDialog, SignChangeDoublingAndHalvingLimits) {
  QFDIALD4* f = open({{"a", -2, 10, 5}, {"b", 0, 1, 0}, {"c", 0, 3e9, 1.5e9}, {"d", 0, 10, 7}});
  // Sign change of 5 gives -5, which the row's limits -2..10 turn into -2.
  f->Command1_Click();
  EXPECT_EQ(text(f, 1), "-2,0");  // clamped into the row's own limits
  f->Plus3_Click();
  EXPECT_EQ(text(f, 3), "1500000000");  // row 3 refuses above 1073741823.5
  f->Minus4_Click();
  EXPECT_EQ(text(f, 4), "3,5");
}

// Limits 10..5 with start value 7: Enter in the field does not end the dialog. Esc aborts and
// hands back 5, while confirming hands back 10.
TEST_F(RealDialog, MinimumAboveMaximumAndEnding) {
  QFDIALD4* f = open({{"a", 10, 5, 7}});
  f->show();
  QTest::keyClick(f->Text[1], Qt::Key_Enter);
  EXPECT_TRUE(QFDIALD4Form.isLoaded());
  QTest::keyClick(f, Qt::Key_Escape);
  EXPECT_TRUE(QFDIALD4Members.DIAabortflag);
  EXPECT_EQ(QFDIALD4Members.DIAval1, 5);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  f = open({{"a", 10, 5, 7}});
  f->Schließen_Click();
  EXPECT_FALSE(QFDIALD4Members.DIAabortflag);
  EXPECT_EQ(QFDIALD4Members.DIAval1, 10);
}

TEST_F(RealDialog, HelpAndReset) {
  // The help box is answered with OK.
  h->answerBox("Allgemeines Dialogfeld Gleitkomma", platform::kIdOK);
  QFDIALD4* f = open({{"a", 0, 100, 2.5}, {"b", 0, 100, 12}, {"c", 0, 1, 0.1234567}, {"d", 0, 0, 0}});
  // The help text begins with the one-line summary, then a tab-separated key list explaining each
  // button letter.
  f->Hilfe_Click();
  ASSERT_EQ(h->boxes().size(), 1u);
  const std::string& p = h->boxes()[0].prompt;
  EXPECT_EQ(p.substr(0, p.find("\r\n")), "Das Fenster erlaubt die Eingabe von bis zu 4 Gleitkommazahlen.");
  EXPECT_NE(p.find("\r\n\r\nEs bedeuten:\r\n\r\n\t-\tVorzeichenwechsel\r\n"), std::string::npos);
  EXPECT_NE(p.find("\tC\tClear: Wert 0 einstellen\r\n"), std::string::npos);

  type(f, 1, "50");
  type(f, 2, "x");
  // Reset writes the values from opening with at least one decimal (12 gives "12,0"), row 3 as its
  // 6-decimal echo, and replaces typed text such as "x".
  f->Rücksetzen_Click();
  EXPECT_EQ(text(f, 1), "2,5");
  EXPECT_EQ(text(f, 2), "12,0");
  EXPECT_EQ(text(f, 3), "0,123457");
  EXPECT_EQ(text(f, 4), "0,0");
  EXPECT_EQ(f->CurrentValue(1), 2.5);
}

TEST_F(RealDialog, ModalThroughQRLDialogDouble4) {
  WindowServices services;
  HFInstall(&services);
  // QRLDialogDouble4 fills and shows the dialog modally. The title is the first argument; rows
  // with an empty label and equal limits stay unused.
  whenModal([](QFDIALNumberForm* f) {
    EXPECT_EQ(str(f->windowTitle()), "Schräglicht");
    EXPECT_EQ(str(f->Dialogtext->text()), "");
    EXPECT_EQ(str(f->Text[1]->text()), "2,5");
    f->Text[1]->setText("0,3333333333");
    f->Text[2]->setText("1.5");
    QTest::mouseClick(f->Schließen, Qt::LeftButton);
  });
  double a = 2.5, b = 0, c = 0, d = 0;
  bool aborted = true;
  QRLDialogDouble4("Schräglicht", "", "a", 0, 100, a, "b", -5, 5, b, "", 0, 0, c, "", 0, 0, d, aborted);
  // Confirming hands back the full typed values, not the 6-decimal echo, and clears aborted.
  EXPECT_FALSE(aborted);
  EXPECT_EQ(a, 0.3333333333);
  EXPECT_EQ(b, 1.5);
  EXPECT_FALSE(QFDIALD4Form.isLoaded());

  whenModal([](QFDIALNumberForm* f) {
    f->Text[1]->setText("50");
    f->close();
  });
  // The close box aborts. a comes back as 100, the caller's 200 held to its limits, not the typed
  // 50.
  a = 200;
  QRLDialogDouble4("T", "x", "a", 0, 100, a, "", 0, 0, b, "", 0, 0, c, "", 0, 0, d, aborted);
  EXPECT_TRUE(aborted);
  EXPECT_EQ(a, 100);
  HFInstall(nullptr);
}

}  // namespace
