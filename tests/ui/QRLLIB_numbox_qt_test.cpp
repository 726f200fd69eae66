// The number-box normaliser on real text boxes: a bare box wired as a dialog
// wires it (the focus handler registers the value, the change handler
// normalises), and every window box that keeps its text a number through it,
// typed into key by key as a user types.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "QFDIA_header_fixture.h"
#include "core/commands/QPSUBBIL.h"
#include "core/QRLLIB.h"
#include "platform/locale.h"
#include "tests/ui/QFDIAL_testutil.h"
#include "ui/QFDIAGSC.h"
#include "ui/QFDIALD4.h"
#include "ui/QFDIARSC.h"
#include "ui/QFSHODMP.h"
#include "ui/QRLLIB_numbox_qt.h"

namespace {

TEST(NumberBoxOnTextBox, NormalisesTypedTextAndGuardsItsOwnWrites) {
  platform::setDecimalSeparator(',');
  QLineEdit box;
  int changes = 0;
  QObject::connect(&box, &QLineEdit::textChanged, [&] {
    ++changes;
    QRLNumberBoxNormalize(&box, "");
  });
  QRLNumberBoxNormalize(&box, "12");  // the focus handler's registration
  EXPECT_EQ(QRLNumberBoxRemembered, "12");
  EXPECT_EQ(box.text(), "");

  box.setText("1.5");
  EXPECT_EQ(box.text(), "1,5");
  EXPECT_EQ(changes, 2);  // the typed text and the normaliser's write, which returns at once
  EXPECT_EQ(QRLNumberBoxBusy, 0);

  box.setText("1,5x");
  EXPECT_EQ(box.text(), "1,5");  // back to the last accepted text

  box.setText("12");
  box.setCursorPosition(2);
  QTest::keyClick(&box, Qt::Key_Minus);
  EXPECT_EQ(box.text(), "-12");

  box.selectAll();
  QTest::keyClick(&box, Qt::Key_Backspace);
  EXPECT_EQ(box.text(), "0");
  EXPECT_EQ(box.cursorPosition(), 1);
  EXPECT_FALSE(box.hasSelectedText());

  QTest::keyClick(&box, Qt::Key_7);
  EXPECT_EQ(box.text(), "7");  // "07"
  EXPECT_EQ(box.cursorPosition(), 1);
}

// Types a key sequence into a box with real key events: characters as they
// are, "{BS}", "{Del}", "{Home}", "{End}" and "{Left}" as those keys. For a
// window that keeps Home and End for itself the caret goes to the front and
// the end with Left and Right instead.
void typeKeys(QLineEdit* box, const std::string& keys, bool caretByArrows = false) {
  for (size_t i = 0; i < keys.size();) {
    if (keys[i] != '{') {
      QTest::keyClick(box, keys[i++]);
      continue;
    }
    const size_t end = keys.find('}', i);
    const std::string name = keys.substr(i + 1, end - i - 1);
    i = end + 1;
    if (name == "Home" && caretByArrows) {
      for (int n = box->cursorPosition(); n > 0; --n) QTest::keyClick(box, Qt::Key_Left);
      continue;
    }
    if (name == "End" && caretByArrows) {
      for (int n = box->cursorPosition(); n < box->text().size(); ++n) QTest::keyClick(box, Qt::Key_Right);
      continue;
    }
    const Qt::Key key = name == "BS"     ? Qt::Key_Backspace
                        : name == "Del"  ? Qt::Key_Delete
                        : name == "Home" ? Qt::Key_Home
                        : name == "End"  ? Qt::Key_End
                                         : Qt::Key_Left;
    QTest::keyClick(box, key);
  }
}

// A key sequence typed over the selected text of a box: what the box then
// holds and the number a user meant; signRule marks the sequences that rely
// on the normaliser's sign rule or fallback.
struct Typed {
  const char* keys;
  const char* text;
  double value;
  bool signRule = false;
};
const Typed kTyped[] = {
    {"-84", "-84", -84},
    {"-84,8", "-84,8", -84.8},
    {"-0,5", "-0,5", -0.5},
    {"84,8{Home}-", "-84,8", -84.8},
    {"12.5", "12,5", 12.5},
    {"-12.5", "-12,5", -12.5},
    {"-7{BS}5", "-5", -5},
    {"-84{BS}{BS}", "-", 0},  // the lone minus waits, reading 0
    {"-84{BS}{BS}9", "-9", -9},
    {"-84,8{BS}5", "-84,5", -84.5},
    {"-84,8{BS}{BS}", "-84", -84},
    {"-{BS}5", "5", 5},
    {"{BS}-84", "-84", -84},  // an emptied box shows "0" with the caret behind it
    {"-84{Home}{Del}", "84", 84},
    {"84{Home}-{Del}", "-4", -4},
    {"-8{Left}{BS}", "8", 8},
    {"84{End}-", "-84", -84, true},  // a minus behind the number makes it negative
    {"-84+", "84", 84, true},        // and a plus as well positive again
    {",5", ",5", 0.5},
    {"-,5", "-,5", -0.5},
    {"1,5E3", "1,5E3", 1500},
    {"2E-3", "2E-3", 0.002},
    {"5-x", "-5", -5, true},  // an unreadable text goes back to the last number
    // Texts without a sign, as before.
    {"84", "84", 84},
    {"84,8", "84,8", 84.8},
    {"0,5", "0,5", 0.5},
    {"07", "7", 7},
    {"12x", "12", 12, true},
    {"{BS}", "0", 0},
};

// Every window box that uses the normaliser, in its window shown and active.
class NumberBoxesTyped : public qfdia_test::HeaderDialogTest {
 protected:
  void TearDown() override {
    QFDIAGSCUnload();
    QFDIARSCUnload();
    QFSHODMPUnload();
    if (QFDIALD4Form.isLoaded()) QFDIALD4Form.unload();
    qfdia_test::flushDeletes();
    DMPEditMode = 0;
    HeaderDialogTest::TearDown();
  }
  static void showActive(QWidget* w) {
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  }
  // Types every sequence of the table into the box; read gives the number the
  // window took from it.
  static void typeTable(QLineEdit* box, const std::function<void(const Typed&)>& check, bool checkText = true,
                        bool caretByArrows = false) {
    box->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(box->hasFocus());
    for (const Typed& c : kTyped) {
      SCOPED_TRACE(c.keys);
      box->selectAll();
      typeKeys(box, c.keys, caretByArrows);
      if (checkText) { EXPECT_EQ(ui_test::str(box->text()), c.text); }
      check(c);
    }
  }
};

int64_t currency(double v) { return static_cast<int64_t>(std::llround(v * 10000.0)); }

TEST_F(NumberBoxesTyped, GeometryCentresAndScales) {
  QFDIAGSC& w = *QFDIAGSCForm.get();
  showActive(&w);
  const struct {
    QLineEdit* box;
    int64_t* field;
    bool scale;
  } boxes[] = {{w.SWPX, &RMHeader[0].GeoSWPX, false},       {w.SWPY, &RMHeader[0].GeoSWPY, false},
               {w.NEPX, &RMHeader[0].GeoNEPX, false},       {w.NEPY, &RMHeader[0].GeoNEPY, false},
               {w.MapScalXEdit, &RMHeader[0].GeoScaX, true}, {w.MapScalYEdit, &RMHeader[0].GeoScaY, true}};
  for (const auto& b : boxes) {
    SCOPED_TRACE(b.box->objectName().toStdString());
    typeTable(b.box, [&](const Typed& c) {
      // A scale reads the number's size; one that rounds to 0 is taken as 1.
      const int64_t want = b.scale ? (currency(std::fabs(c.value)) > 0 ? currency(std::fabs(c.value)) : 10000)
                                   : currency(c.value);
      EXPECT_EQ(*b.field, want);
    });
  }
}

TEST_F(NumberBoxesTyped, RadiometryLevels) {
  QFDIARSCPublic.DIAval1 = 0;
  QFDIARSCPublic.DIAval2 = 255;
  QFDIARSCPublic.DIAMode = "RGB";
  QFDIARSCPublic.DIAType = "GREY";
  QFDIARSCPublic.DIATyp2 = "";
  QFDIARSC& w = *QFDIARSCForm.get();
  showActive(&w);
  for (int k = 1; k <= 2; ++k) {
    SCOPED_TRACE(k);
    QLineEdit* box = k == 1 ? w.Text1 : w.Text2;
    QLineEdit* echo = k == 1 ? w.Text5 : w.Text6;
    typeTable(box, [&](const Typed& c) { EXPECT_EQ(ui_test::str(echo->text()), platform::formatNumber(c.value)); });
  }
  // What the boxes hold is what the dialog hands back.
  w.Text2->selectAll();
  typeKeys(w.Text2, "-84,8");
  w.Schließen->click();
  EXPECT_EQ(QFDIARSCPublic.DIAval1, 0.0);  // the table's last sequence
  EXPECT_EQ(QFDIARSCPublic.DIAval2, -84.8);
}

TEST_F(NumberBoxesTyped, DumpWindowValueInEditMode) {
  DMPEditMode = -1;
  DMPCentreX = 2;
  DMPCentreY = 2;
  DMPBand = 1;
  QFSHODMP& w = *QFSHODMPForm.get();
  showActive(&w);
  w.EditEin_Click();
  // Home and End move the dump window to the image's corners; the caret
  // moves with Left and Right, which the box keeps in Edit mode.
  typeTable(
      w.DMPValue,
      [&](const Typed& c) {
        EXPECT_EQ(w.CurrentValue, static_cast<float>(c.value));
        EXPECT_EQ(RMMat[0].at(2, 2, 1), static_cast<float>(c.value));  // every change is written
      },
      true, true);
  EXPECT_EQ(DMPCentreX, 2);
  EXPECT_EQ(DMPCentreY, 2);
}

// The real-number dialog does not rewrite its boxes while they are typed in
// (no sign rule, no fallback); it registers their echo with the normaliser on
// focus and reads the same numbers.
TEST_F(NumberBoxesTyped, RealNumberDialogRows) {
  QFDIALD4* f = QFDIALD4Form.get();
  QFDIALFill(f, QFDIALD4Members,
             qfdial_test::makeCall({{"a", -10000, 10000, 1}, {"b", -10000, 10000, 2}, {"c", -10000, 10000, 3},
                                    {"d", -10000, 10000, 4}}),
             false);
  showActive(f);
  for (int k = 1; k <= 4; ++k) {
    SCOPED_TRACE(k);
    QLineEdit* echo = f->Text[static_cast<size_t>(k + 4)];
    typeTable(
        f->Text[static_cast<size_t>(k)],
        [&](const Typed& c) {
          if (c.signRule) return;
          EXPECT_DOUBLE_EQ(QRLStrToDbl(ui_test::str(echo->text())), c.value);
        },
        false);
    EXPECT_EQ(QRLNumberBoxRemembered, k == 1 ? "1,0" : k == 2 ? "2,0" : k == 3 ? "3,0" : "4,0");
  }
  for (int k = 1; k <= 4; ++k) {
    f->Text[static_cast<size_t>(k)]->setFocus();
    f->Text[static_cast<size_t>(k)]->selectAll();
    typeKeys(f->Text[static_cast<size_t>(k)], kTyped[k - 1].keys);
  }
  f->Schließen->click();
  EXPECT_EQ(QFDIALD4Members.DIAval1, -84.0);
  EXPECT_EQ(QFDIALD4Members.DIAval2, -84.8);
  EXPECT_EQ(QFDIALD4Members.DIAval3, -0.5);
  EXPECT_EQ(QFDIALD4Members.DIAval4, -84.8);
}

// With a decimal point as the locale's separator the point stays and the
// same typing reads the same numbers.
TEST(NumberBoxOnTextBox, TypedKeyByKeyWithADecimalPoint) {
  platform::setDecimalSeparator('.');
  QLineEdit box;
  QObject::connect(&box, &QLineEdit::textChanged, [&] { QRLNumberBoxNormalize(&box, ""); });
  QRLNumberBoxNormalize(&box, "1");
  const struct {
    const char* keys;
    const char* text;
  } cases[] = {{"-84.8", "-84.8"}, {"-.5", "-.5"}, {"-84.", "-84."}, {"-7{BS}5", "-5"}, {"84.8{Home}-", "-84.8"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    box.selectAll();
    typeKeys(&box, c.keys);
    EXPECT_EQ(box.text().toStdString(), c.text);
  }
  platform::setDecimalSeparator(',');
}

}  // namespace
