/*
 * Checks ImageMatrix's padded bounds, its x-then-y-then-band layout, copying and shrinking, and
 * that an impossible resize throws while keeping the old contents.
 */
#include "fixlib/ImageMatrix.h"

#include <gtest/gtest.h>

TEST(ImageMatrix, BoundsLayoutAndReuse) {
  ImageMatrix m;
  m.redimImage(4, 3, 2, -9999.0f);
  // Each axis gets a margin of 16 around 1..size: 1 - 16 = -15 and 4 + 16 = 20.
  EXPECT_EQ(m.xlo(), -15);
  EXPECT_EQ(m.xhi(), 20);
  EXPECT_EQ(m.yhi(), 19);
  EXPECT_EQ(m.nb(), 2);
  EXPECT_EQ(m.at(-15, -15, 1), -9999.0f);
  m.at(1, 1, 2) = 5.0f;
  // x fastest, then y, then band.
  EXPECT_EQ(m.row(1, 2)[1 - m.xlo()], 5.0f);
  EXPECT_EQ(&m.at(-14, -15, 1) - &m.at(-15, -15, 1), 1);
  EXPECT_EQ(&m.at(-15, -14, 1) - &m.at(-15, -15, 1), m.nx());
  EXPECT_EQ(&m.at(-15, -15, 2) - &m.at(-15, -15, 1), m.nx() * m.ny());

  ImageMatrix c(m);
  EXPECT_TRUE(c.sameShape(m));
  EXPECT_EQ(c.at(1, 1, 2), 5.0f);
  m.shrink();
  // Shrinking leaves a single element, so the bounds start again at 1.
  EXPECT_EQ(m.size(), 1);
  EXPECT_EQ(m.xlo(), 1);
}

TEST(ImageMatrix, ImpossibleSizeIsRefusedWithoutLosingContents) {
  ImageMatrix m;
  m.redimImage(2, 2, 1, 7.0f);
  // Far too large for memory, so it throws bad_alloc and the old 2 x 2 image and its bounds stay
  // as they were.
  EXPECT_THROW(m.redimImage(262144, 262144, 32), std::bad_alloc);
  EXPECT_EQ(m.at(1, 1, 1), 7.0f);
  EXPECT_EQ(m.xhi(), 18);
}

TEST(ImageMatrix, LargeArraysAreMappedAndZeroed) {
  ImageMatrix m;
  m.redimImage(1000, 1000, 1);
  EXPECT_EQ(m.at(500, 500, 1), 0.0f);
  m.fill(3.0f);
  m.redimImage(900, 900, 1);  // reuses the memory, contents reset
  EXPECT_EQ(m.at(900, 900, 1), 0.0f);
}
