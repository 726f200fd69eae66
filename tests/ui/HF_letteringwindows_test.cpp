// After the lettering windows' start-up, the contour menu's items 200 and 210
// show the raster-font dialog and the contour-number configuration modeless;
// the main window's close unloads both.
#include <gtest/gtest.h>

#include "HF_fixture.h"
#include "core/HFCLOSE.h"
#include "lettering/ui/LetteringWindows.h"
#include "lettering/ui/QFDIAHLZ.h"
#include "lettering/ui/QFDIARAF.h"
#include "menus/HF_menus.h"

namespace {

class HFLetteringWindows : public HFTest {
 protected:
  // Teardown undoes what the set-up registered: both windows are unloaded, their deferred
  // deletions delivered, their menu bodies cleared and their unloader entries erased, so the next
  // test starts with no lettering hooks.
  void TearDown() override {
    QFDIARAFUnload();
    QFDIAHLZUnload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    HFMenuBodyOf(HFMenuBody::QFDIARAF).plain = nullptr;
    HFMenuBodyOf(HFMenuBody::QFDIAHLZ).plain = nullptr;
    HFWindowUnloaders.erase("QFDIARAF");
    HFWindowUnloaders.erase("QFDIAHLZ");
    HFTest::TearDown();
  }
};

TEST_F(HFLetteringWindows, ContourMenuShowsBothAndTheCloseUnloadsThem) {
  start();
  // This runs after start() and before the menu clicks, because items 200 and 210 reach the
  // dialogs through the bodies and unloaders it registers.
  letteringWindowsSetUp();
  mnuHöhenlinien_Click(200);
  mnuHöhenlinien_Click(210);
  ASSERT_TRUE(QFDIARAFForm.isLoaded());
  ASSERT_TRUE(QFDIAHLZForm.isLoaded());
  EXPECT_TRUE(QFDIARAFForm.get()->isVisible());
  EXPECT_TRUE(QFDIAHLZForm.get()->isVisible());
  EXPECT_FALSE(QFDIARAFForm.get()->isModal());
  EXPECT_FALSE(QFDIAHLZForm.get()->isModal());
  EXPECT_EQ(w->Text2().text().find("noch nicht verfügbar"), std::string::npos);

  // With no changed pixels flagged and cancel left at 0, the close goes through, and the
  // registered unloaders take both windows down.
  GLBPixelsChanged = 0;
  int cancel = 0;
  w->Form_QueryUnload(cancel, 0);
  EXPECT_EQ(cancel, 0);
  EXPECT_FALSE(QFDIARAFForm.isLoaded());
  EXPECT_FALSE(QFDIAHLZForm.isLoaded());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
