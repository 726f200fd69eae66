// The test menu's "Testdemo Bézierkurven und Ellipsenbögen" shows the curve
// test window modeless; the main window's close unloads it.
#include <gtest/gtest.h>

#include "HF_fixture.h"
#include "drawing/ui/QFDIABEZ.h"
#include "menus/HF_menus.h"

namespace {

class HFCurveTest : public HFTest {
 protected:
  void TearDown() override {
    QFDIABEZUnload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    HFMenuBodyOf(HFMenuBody::QFDIABEZ).plain = nullptr;
    HFMenuBodyOf(HFMenuBody::QRLMenuTest).indexed = nullptr;
    HFTest::TearDown();
  }
};

TEST_F(HFCurveTest, TestMenuItemShowsTheWindowModeless) {
  start();
  mnuTest_Click(71);
  ASSERT_TRUE(QFDIABEZForm.isLoaded());
  QFDIABEZ* bez = QFDIABEZForm.get();
  EXPECT_TRUE(bez->isVisible());
  EXPECT_FALSE(bez->isModal());
  EXPECT_EQ(w->Text2().text().find("noch nicht verfügbar"), std::string::npos);
  // The other test items still say that they are not there yet.
  mnuTest_Click(75);
  EXPECT_EQ(w->Text2().text(), "Menüpunkt noch nicht verfügbar: QRLMenuTest(75).");
}

TEST_F(HFCurveTest, ClosingTheMainWindowUnloadsIt) {
  start();
  mnuTest_Click(71);
  ASSERT_TRUE(QFDIABEZForm.isLoaded());
  GLBPixelsChanged = 0;
  int cancel = 0;
  w->Form_QueryUnload(cancel, 0);
  EXPECT_EQ(cancel, 0);
  EXPECT_FALSE(QFDIABEZForm.isLoaded());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
