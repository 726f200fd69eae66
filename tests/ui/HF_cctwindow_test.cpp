// The test menu's item 61 opens the cubic polynomial test window modeless.
#include <QAction>
#include <gtest/gtest.h>

#include "HF_fixture.h"
#include "core/HFSERVICES.h"
#include "menus/HF_menus.h"
#include "terrain/ui/QFDIACCT.h"

namespace {

class HFCctWindow : public HFTest {
 protected:
  void TearDown() override {
    QFDIACCTUnload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    HFTest::TearDown();
  }
};

TEST_F(HFCctWindow, TestMenuItem61ShowsTheWindow) {
  start();
  QAction* item = HFMenuItem(*w, "mnuTest", 61);
  ASSERT_NE(item, nullptr);
  item->trigger();
  ASSERT_TRUE(QFDIACCTForm.isLoaded());
  QFDIACCT* form = QFDIACCTForm.get();
  EXPECT_TRUE(form->isVisible());
  EXPECT_FALSE(form->isModal());
  EXPECT_TRUE(form->Done);
  // A second click keeps the one window.
  item->trigger();
  EXPECT_EQ(QFDIACCTForm.get(), form);
}

}  // namespace
