/*
 * Tests QRLWait against the headless platform double. The fixture installs a recording HF services
 * object, so changes to the progress bar and the status line can be seen. The double counts
 * DoEvents passes and moves a tick clock on by a set amount on each pass. The cases check how many
 * passes a wait of n ticks takes, that the wait yields even while the clock stands still, and that
 * progress mode drives the bar and status text during the wait and then restores the status text.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/HFSERVICES.h"
#include "core/QRLLIB.h"
#include "platform/events.h"
#include "platform/headless/gtest.h"

namespace {

class WaitTest : public ::testing::Test {
 protected:
  // Installing hf makes QRLWait report into this recording object; TearDown removes it so that
  // later tests do not write into a destroyed fixture.
  void SetUp() override { HFInstall(&hf); }
  void TearDown() override { HFInstall(nullptr); }
  platform::headless::ScopedHeadless h;
  HFHeadless hf;
};

TEST_F(WaitTest, CountsTicksAndYieldsOnEveryPass) {
  struct Case {
    uint8_t ticks;
    int64_t ticksPerPass;
    int64_t passes;
  };
  // With 3 ticks per pass, 10 ticks need 4 passes (3, 6, 9, 12). With 100 ticks per pass, one pass
  // covers 25. A wait of 0 ticks makes no pass at all.
  const Case cases[] = {{25, 1, 25}, {255, 1, 255}, {0, 1, 0}, {1, 1, 1}, {10, 3, 4}, {25, 100, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.ticks));
    h->setTicksPerDoEvents(c.ticksPerPass);
    const int64_t calls = h->doEventsCalls();
    const int64_t start = platform::ticks();
    hf.text2.setText("vorher");
    hf.text2.log.clear();
    QRLWait(c.ticks);
    EXPECT_EQ(h->doEventsCalls() - calls, c.passes);
    EXPECT_GE(platform::ticks() - start, c.ticks);
    EXPECT_TRUE(hf.text2.log.empty());  // no progress asked: the status line is left alone
  }
}

// The wait yields even while the clock stands still: the events let it tick.
TEST_F(WaitTest, YieldsWhileTheClockStandsStill) {
  h->setTicksPerDoEvents(0);
  bool ran = false;
  // Only the fortieth pass moves the clock. 40 calls therefore prove the wait kept yielding while
  // no time passed.
  h->onDoEvents(40, [&] {
    ran = true;
    h->advanceTicks(7);
  });
  QRLWait(7);
  EXPECT_TRUE(ran);
  EXPECT_EQ(h->doEventsCalls(), 40);
}

TEST_F(WaitTest, ProgressAndStatusWhileWaitingThenRestored) {
  hf.text2.setText("Bild geladen.");
  hf.progressBar1.setMax(100);
  hf.progressBar1.setValue(50);
  std::vector<double> positions;
  std::vector<std::string> texts;
  for (int k = 1; k <= 5; ++k)
    h->onDoEvents(k, [&] {
      positions.push_back(hf.progressBar1.value());
      texts.push_back(hf.text2.text());
    });
  QRLWait(5, true);
  // The bar counts passes from 0, with its maximum set to the tick count of 5.
  EXPECT_EQ(positions, (std::vector<double>{0, 1, 2, 3, 4}));
  EXPECT_EQ(texts, std::vector<std::string>(5, "Warten ..."));
  EXPECT_EQ(hf.progressBar1.max(), 5);
  EXPECT_EQ(hf.progressBar1.value(), 1);
  EXPECT_EQ(hf.text2.text(), "Bild geladen.");
}

TEST_F(WaitTest, ZeroTicksReturnsAtOnceButSetsAndRestores) {
  hf.text2.setText("alt");
  hf.progressBar1.setValue(50);
  QRLWait(0, true);
  EXPECT_EQ(h->doEventsCalls(), 0);
  EXPECT_EQ(hf.progressBar1.value(), 1);
  EXPECT_EQ(hf.text2.text(), "alt");
}

}  // namespace
