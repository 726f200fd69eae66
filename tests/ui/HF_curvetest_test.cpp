// The test menu's test windows (curves, cubic polynomials, Lagrange weights)
// show modeless; the main window's close unloads them.
#include <gtest/gtest.h>

#include "HF_fixture.h"
#include "drawing/ui/QFDIABEZ.h"
#include "geometry/ui/QFDIASPL.h"
#include "terrain/ui/QFDIACCT.h"
#include "menus/HF_menus.h"

namespace {

// Unloads all three test windows and flushes their deletions. It also leaves the Bézier window's
// plain menu body and the test menu's indexed body null for the next test.
class HFCurveTest : public HFTest {
 protected:
  void TearDown() override {
    QFDIABEZUnload();
    QFDIASPLUnload();
    QFDIACCTUnload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    HFMenuBodyOf(HFMenuBody::QFDIABEZ).plain = nullptr;
    HFMenuBodyOf(HFMenuBody::QRLMenuTest).indexed = nullptr;
    HFTest::TearDown();
  }
};

TEST_F(HFCurveTest, TestMenuItemShowsTheWindowModeless) {
  start();
  // Item 71 opens the Bézier window. The status line must not report the item as unavailable.
  mnuTest_Click(71);
  ASSERT_TRUE(QFDIABEZForm.isLoaded());
  QFDIABEZ* bez = QFDIABEZForm.get();
  EXPECT_TRUE(bez->isVisible());
  EXPECT_FALSE(bez->isModal());
  EXPECT_EQ(w->Text2().text().find("noch nicht verfügbar"), std::string::npos);
  // The other test items reach the test menu's own body.
  mnuTest_Click(31);
  EXPECT_EQ(w->Text2().text(), "Abbruchsignal ausgeschaltet.");
}

TEST_F(HFCurveTest, TestMenuShowsTheOtherTestWindowsModeless) {
  start();
  // Items 51 and 61 open the spline and cubic polynomial windows, both modeless.
  mnuTest_Click(51);
  ASSERT_TRUE(QFDIASPLForm.isLoaded());
  EXPECT_TRUE(QFDIASPLForm.get()->isVisible());
  EXPECT_FALSE(QFDIASPLForm.get()->isModal());
  mnuTest_Click(61);
  ASSERT_TRUE(QFDIACCTForm.isLoaded());
  EXPECT_FALSE(QFDIACCTForm.get()->isModal());
  // The main window's close unloads them.
  GLBPixelsChanged = 0;
  int cancel = 0;
  // The main window's close query unloads every open test window.
  w->Form_QueryUnload(cancel, 0);
  EXPECT_FALSE(QFDIASPLForm.isLoaded());
  EXPECT_FALSE(QFDIACCTForm.isLoaded());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(HFCurveTest, ClosingTheMainWindowUnloadsIt) {
  start();
  mnuTest_Click(71);
  ASSERT_TRUE(QFDIABEZForm.isLoaded());
  GLBPixelsChanged = 0;
  int cancel = 0;
  w->Form_QueryUnload(cancel, 0);
  // cancel stays 0, so the close went through.
  EXPECT_EQ(cancel, 0);
  EXPECT_FALSE(QFDIABEZForm.isLoaded());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
