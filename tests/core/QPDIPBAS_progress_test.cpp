/*
 * Tests DIPBasProgress, the per-row callback that acts only on rows divisible by 20. On those rows
 * it moves the headless progress bar, writes "<task>: Adresse <row>" to the status text, runs one
 * event pump and then checks the abort flag. The fixture installs a headless service set and
 * clears the abort and error globals before each test. A pending abort, whether raised earlier or
 * during that pump, makes the call return -1 with error 90 and an "abgebrochen" status, and the
 * flag is consumed.
 */
#include <string>

#include <gtest/gtest.h>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QPDIPBAS_stores.h"
#include "platform/headless/gtest.h"

namespace {

class ProgressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HFInstall(&hf);
    FIXAbortSignal = 0;
    FIXErrCode = 0;
    GLBAbortSeen = 0;
  }
  void TearDown() override { HFInstall(nullptr); }
  platform::headless::ScopedHeadless h;
  HFHeadless hf;
};

// The bar takes row/20 clamped into [min, max]. Row 2000 gives 100, which equals max. Row 100
// gives 5, capped at max 3.5. Row -40 gives -2, raised to min -1.5. Rows 1, 19, -1 and 30 do not
// act.
TEST_F(ProgressTest, ActsOnMultiplesOfTwentyOnly) {
  struct Case {
    int32_t row;
    double min, max;
    bool acts;
    double value;  // the bar's position afterwards
  };
  const Case cases[] = {
      {1, 0, 100, false, -7},  {19, 0, 100, false, -7},   {-1, 0, 100, false, -7},
      {20, 0, 100, true, 1},   {0, 0, 100, true, 0},      {0, -5, 100, true, 0},
      {100, 0, 3.5, true, 3.5}, {-20, 0, 100, true, 0},   {-20, -5, 100, true, -1},
      {-40, -1.5, 100, true, -1.5}, {2000, 0, 100, true, 100}, {30, 0, 100, false, -7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    hf.progressBar1.setMin(c.min);
    hf.progressBar1.setMax(c.max);
    // -7 lies outside every case's range, so a row that does not act shows up as the bar still
    // holding -7.
    hf.progressBar1.setValue(-7);
    hf.text2.setText("vorher");
    const int64_t events = h->doEventsCalls();
    EXPECT_EQ(DIPBasProgress(c.row, "Aufgabe"), 0);
    EXPECT_EQ(hf.progressBar1.value(), c.value);
    EXPECT_EQ(hf.text2.text(), c.acts ? "Aufgabe: Adresse " + std::to_string(c.row) : "vorher");
    EXPECT_EQ(h->doEventsCalls() - events, c.acts ? 1 : 0);
  }
}

TEST_F(ProgressTest, AnAbortIsTakenAtTheNextActingRow) {
  FIXAbortSignal = -1;
  // Row 19 does not act, so the pending abort is neither taken nor cleared.
  EXPECT_EQ(DIPBasProgress(19, "Aufgabe"), 0);
  EXPECT_EQ(FIXAbortSignal, -1);
  EXPECT_EQ(FIXErrCode, 0);
  // The acting row takes the abort: it returns -1, resets the flag, sets GLBAbortSeen and records
  // error 90.
  EXPECT_EQ(DIPBasProgress(20, "Aufgabe"), -1);
  EXPECT_EQ(FIXAbortSignal, 0);
  EXPECT_EQ(FIXErrCode, 90);
  EXPECT_EQ(GLBAbortSeen, -1);
  EXPECT_EQ(hf.text2.text(), "Aufgabe: abgebrochen.");
  // Consumed: the next acting row goes on.
  EXPECT_EQ(DIPBasProgress(40, "Aufgabe"), 0);
}

TEST_F(ProgressTest, AnAbortRaisedWhileEventsRunIsSeenAtOnce) {
  // The abort is raised inside the first pump, after the address text is written. The same call
  // therefore already returns -1, and the log holds both texts in that order.
  h->onDoEvents(1, [] { FIXAbortSignal = -1; });
  EXPECT_EQ(DIPBasProgress(60, "Lauf"), -1);
  EXPECT_EQ(hf.text2.log, (std::vector<std::string>{"Lauf: Adresse 60", "Lauf: abgebrochen."}));
}

}  // namespace
