/*
 * Checks the splash window reached through QFINITForm. showSplash sets the text and shows the
 * form, and each test ends by unloading it if it is still loaded and flushing deferred deletes, so
 * that a QPointer can confirm the widget was destroyed. The tests expect any key other than a lone
 * modifier, and a click on Frame1, to unload the form. Shift or Control alone, and clicks on
 * Picture1 or InitText, leave it loaded. Form_KeyPress is also called directly with a key code.
 */
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include "core/ui/QFINIT.h"

namespace {

// Shows a fresh splash window.
QPointer<QFINIT> showSplash() {
  QFINIT* w = QFINITForm.get();
  w->InitText->setText("Lade ...");
  w->show();
  // The returned QPointer becomes null once the form is unloaded and its deferred deletion has
  // run, which is what each test checks after settle().
  return w;
}

// Lets deferred deletions run.
void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Unloads only when the form is still loaded, so a test that already closed it by a key or click
// can call this again without a second unload.
void closeIfOpen() {
  if (QFINITForm.isLoaded()) QFINITForm.unload();
}

TEST(QFINIT, HasItsControls) {
  QPointer<QFINIT> w = showSplash();
  EXPECT_EQ(w->objectName(), "QFINIT");
  EXPECT_EQ(w->findChild<QFrame*>("Frame1"), w->Frame1);
  EXPECT_EQ(w->findChild<QLabel*>("Picture1"), w->Picture1);
  EXPECT_EQ(w->findChild<QLabel*>("InitText")->text(), "Lade ...");
  closeIfOpen();
  settle();
  EXPECT_TRUE(w.isNull());
}

TEST(QFINIT, AnyKeyClosesIt) {
  const Qt::Key keys[] = {Qt::Key_A, Qt::Key_Space, Qt::Key_Escape, Qt::Key_Return, Qt::Key_F1, Qt::Key_Left};
  for (Qt::Key key : keys) {
    SCOPED_TRACE(key);
    QPointer<QFINIT> w = showSplash();
    QTest::keyClick(w.data(), key);
    EXPECT_FALSE(QFINITForm.isLoaded());
    settle();
    EXPECT_TRUE(w.isNull());
    closeIfOpen();
  }
}

TEST(QFINIT, ModifierAloneKeepsIt) {
  QPointer<QFINIT> w = showSplash();
  QTest::keyClick(w.data(), Qt::Key_Shift);
  QTest::keyClick(w.data(), Qt::Key_Control);
  settle();
  EXPECT_TRUE(QFINITForm.isLoaded());
  EXPECT_FALSE(w.isNull());
  closeIfOpen();
  settle();
}

TEST(QFINIT, ClickOnTheFrameClosesItClickOnThePictureDoesNot) {
  QPointer<QFINIT> w = showSplash();
  QTest::mouseClick(w->Picture1, Qt::LeftButton, {}, QPoint(10, 10));
  QTest::mouseClick(w->InitText, Qt::LeftButton, {}, QPoint(5, 5));
  settle();
  ASSERT_TRUE(QFINITForm.isLoaded());

  QTest::mouseClick(w->Frame1, Qt::LeftButton, {}, QPoint(3, 3));
  EXPECT_FALSE(QFINITForm.isLoaded());
  settle();
  EXPECT_TRUE(w.isNull());

  // Through the handlers directly, as the main window's code may call them.
  w = showSplash();
  int key = 65;
  // Form_KeyPress takes the key code by reference; like the key click, a plain key code here is
  // expected to unload the form.
  w->Form_KeyPress(key);
  EXPECT_FALSE(QFINITForm.isLoaded());
  settle();
  EXPECT_TRUE(w.isNull());
}

}  // namespace
