/*
 * Checks the platform random generator: rndReset followed by rndSeed reproduces a sequence, a
 * different seed changes it, the first draws after a fixed start are pinned bit for bit, and every
 * draw lies in [0, 1) with a mean near one half.
 */
#include "platform/random.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<double> draw(int n) {
  std::vector<double> v;
  for (int i = 0; i < n; ++i) v.push_back(platform::rnd());
  return v;
}

// Both calls are repeated before each draw of 100, so the whole state is restarted each time.
TEST(Random, ResetAndSeedGiveTheSameSequenceEveryTime) {
  platform::rndReset(-1);
  platform::rndSeed(-0.5);
  const auto a = draw(100);
  platform::rndReset(-1);
  platform::rndSeed(-0.5);
  EXPECT_EQ(a, draw(100));
  platform::rndReset(-1);
  platform::rndSeed(0.5);
  EXPECT_NE(a, draw(100));
}

TEST(Random, FixedStartStateIsTheSameOnEveryMachine) {
  // The first numbers after the assembler's fixed start state, pinned so a
  // change of the algorithm is noticed.
  platform::rndReset(-1);
  platform::rndSeed(-0.5);
  // Hexadecimal float literals compare exact doubles, so any change in the algorithm shows.
  EXPECT_EQ(platform::rnd(), 0x1.e32bef79edf6p-2);
  EXPECT_EQ(platform::rnd(), 0x1.6f98c141ed5dp-2);
  EXPECT_EQ(platform::rnd(), 0x1.c823a739b9d88p-2);
}

TEST(Random, UniformOnTheHalfOpenUnitInterval) {
  platform::rndReset(7);
  double sum = 0;
  for (int i = 0; i < 100000; ++i) {
    const double r = platform::rnd();
    ASSERT_GE(r, 0.0);
    ASSERT_LT(r, 1.0);
    sum += r;
  }
  // With 100000 uniform draws, a mean off 0.5 by more than 0.01 points to a skewed generator.
  EXPECT_NEAR(sum / 100000, 0.5, 0.01);
}

}  // namespace
