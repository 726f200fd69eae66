// The main window and the statistics window: the show hook set at start-up,
// and the closing that unloads the window.
#include <gtest/gtest.h>

#include "HF_fixture.h"
#include "core/HFSERVICES.h"
#include "raster/ui/QFSHOSTA.h"

namespace {

class HFStatistics : public HFTest {};

TEST_F(HFStatistics, StartSetsTheShowHookAndCloseUnloadsTheWindow) {
  QFSHOSTAShowHook = nullptr;
  start();
  ASSERT_EQ(QFSHOSTAShowHook, &QFSHOSTAShow);
  GLBPixelsChanged = 0;
  QFSHOSTAShowHook(5);
  ASSERT_TRUE(QFSHOSTAForm.isLoaded());
  EXPECT_EQ(QFSHOSTAPublic.DefaultStepWidth, 5);
  EXPECT_TRUE(w->close());
  EXPECT_FALSE(QFSHOSTAForm.isLoaded());
  EXPECT_TRUE(h->boxes().empty());
}

}  // namespace
