// The number-box normaliser on a real text box, wired as a dialog wires it:
// the focus handler registers the value, the change handler normalises.
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "core/QRLLIB.h"
#include "platform/locale.h"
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

}  // namespace
