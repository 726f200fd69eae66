// The display's window-free half: zoom fit, layout and display mapping.
#include <gtest/gtest.h>

#include <cmath>

#include "core/QDINIQRL.h"
#include "platform/locale.h"
#include "ui/QPPICSHO_layout.h"

namespace {

// Fills indices -12 to 12 with 1 at index 0, and each index -k holds the reciprocal of index k,
// from 1/64 up to 64.
void fillZoomTable() {
  static const double z[25] = {1.0 / 64, 1.0 / 48, 1.0 / 32, 1.0 / 24, 1.0 / 16, 1.0 / 12, 1.0 / 8,
                               1.0 / 6,  1.0 / 4,  1.0 / 3,  1.0 / 2,  1.0 / 1.5, 1,        1.5,
                               2,        3,        4,        6,        8,        12,       16,
                               24,       32,       48,       64};
  GLBZoomTable.redim(-12, 12);
  for (int i = -12; i <= 12; ++i) GLBZoomTable(i) = static_cast<float>(z[i + 12]);
}

class DisplayLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    fillZoomTable();
    // A decimal comma, so percentages read "150,00%".
    platform::setDecimalSeparator(',');
  }
};

// 800×600 at zoom 1 gives 806×606, six more per axis, with the box two more again. Option 1 sets
// the row offset to 2048 - 606 = 1442.
TEST_F(DisplayLayout, StartPictureFitsTheFullArea) {
  PICLayoutInput in;
  in.columns = 800;
  in.rows = 600;
  in.areaWidth = 4096;
  in.areaHeight = 2048;
  in.picDesTy2 = 1;
  const PICLayout l = PICShoLayout(in);
  EXPECT_EQ(l.scaledWidth, 806);
  EXPECT_EQ(l.scaledHeight, 606);
  EXPECT_EQ(l.viewWidth, 806);
  EXPECT_EQ(l.viewHeight, 606);
  EXPECT_EQ(l.boxWidth, 808);
  EXPECT_EQ(l.boxHeight, 608);
  EXPECT_FALSE(l.hVisible);
  EXPECT_FALSE(l.vVisible);
  EXPECT_EQ(l.rangeX, 0);
  EXPECT_EQ(l.rangeY, 0);
  EXPECT_EQ(l.rowOffset, 2048 - 606);
  EXPECT_EQ(l.scaleMode, 0);
  EXPECT_EQ(l.scaleTop, -606);
  EXPECT_EQ(l.scaleWidth, 806);
}

// The ranges are 806-716 = 90 and 606-604 = 2. The bar value 5000 is clamped to 90, and the
// vertical bar runs the other way, so scrollY = 2 - 1 = 1.
TEST_F(DisplayLayout, SmallAreaShowsBarsAndClampsTheirValues) {
  PICLayoutInput in;
  in.columns = 800;
  in.rows = 600;
  in.areaWidth = 716;
  in.areaHeight = 604;
  in.hValue = 5000;  // beyond the new range: the bar clamps it
  in.vValue = 1;
  const PICLayout l = PICShoLayout(in);
  EXPECT_TRUE(l.hVisible);
  EXPECT_TRUE(l.vVisible);
  EXPECT_EQ(l.rangeX, 90);
  EXPECT_EQ(l.rangeY, 2);
  EXPECT_EQ(l.viewWidth, 716);
  EXPECT_EQ(l.viewHeight, 604);
  EXPECT_EQ(l.hValue, 90);
  EXPECT_EQ(l.scrollX, 90);
  EXPECT_EQ(l.scrollY, 1);  // range 2 minus bar value 1
}

// scrollX = 2000+3-500 = 1503 and scrollY = 3000-1500+3-400 = 1103, while the reported centre row
// is 1500+6 = 1506.
TEST_F(DisplayLayout, RecentringAtZoomOneGivesACentreRowSixLarger) {
  PICLayoutInput in;
  in.columns = 4000;
  in.rows = 3000;
  in.areaWidth = 1000;
  in.areaHeight = 800;
  in.recentreFlag = -1;
  in.recentreX = 2000;
  in.recentreY = 1500;
  const PICLayout l = PICShoLayout(in);
  EXPECT_TRUE(l.recentred);
  EXPECT_EQ(l.scrollX, 2000 + 3 - 500);
  EXPECT_EQ(l.scrollY, 3000 - 1500 + 3 - 400);
  EXPECT_EQ(l.centreX, 2000);
  EXPECT_EQ(l.centreY, 1506);
  EXPECT_EQ(l.vValue, l.rangeY - l.scrollY);
}

TEST_F(DisplayLayout, RecentringIsClampedToTheBars) {
  PICLayoutInput in;
  in.columns = 4000;
  in.rows = 3000;
  in.areaWidth = 1000;
  in.areaHeight = 800;
  in.recentreFlag = -1;
  in.recentreX = 100000;
  in.recentreY = 100000;  // above the image: row offset below 0
  const PICLayout l = PICShoLayout(in);
  EXPECT_EQ(l.scrollX, l.hMax);
  EXPECT_EQ(l.scrollY, 0);
}

// Options 1–5 and 7–16 put the picture at the top, with a row offset of 2048 - (50+6) = 1992; all
// other options give 0.
TEST_F(DisplayLayout, RowOffsetByDisplayOption) {
  for (int o = 0; o <= 21; ++o) {
    PICLayoutInput in;
    in.columns = 100;
    in.rows = 50;
    in.areaWidth = 4096;
    in.areaHeight = 2048;
    in.picDesTy2 = o;
    const bool top = (o >= 1 && o <= 5) || (o >= 7 && o <= 16);
    EXPECT_EQ(PICShoLayout(in).rowOffset, top ? 2048 - 56 : 0) << o;
  }
}

TEST_F(DisplayLayout, TinyViewUsesThePixelScale) {
  PICLayoutInput in;
  in.columns = 2;
  in.rows = 2;
  in.areaWidth = 4096;
  in.areaHeight = 2048;
  const PICLayout l = PICShoLayout(in);
  EXPECT_EQ(l.boxWidth, 10);
  EXPECT_EQ(l.scaleMode, 3);
}

TEST_F(DisplayLayout, ZoomFitLowersTheBarWithAMessage) {
  // Bar 2 (zoom 2) does not fit and is lowered one step to 1 (zoom 1.5) with one message. Passing
  // true suppresses the messages, and bar 0 stays where it is.
  const PICZoomFit f = PICShoZoomFit(20000, 100, 2, false);
  EXPECT_EQ(f.barValue, 1);
  EXPECT_EQ(f.zoom, 1.5f);
  ASSERT_EQ(f.messages.size(), 1u);
  EXPECT_EQ(f.messages[0], "20032 Zeilen/Spalten ... Vergrößerung nur bis 150,00% möglich");
  EXPECT_TRUE(PICShoZoomFit(20000, 100, 2, true).messages.empty());
  EXPECT_EQ(PICShoZoomFit(20000, 100, 0, false).barValue, 0);
  EXPECT_TRUE(PICShoZoomFit(20000, 100, 0, false).messages.empty());
}

TEST_F(DisplayLayout, ZoomFitNeverLeavesTheTable) {
  // A header far beyond every zoom: the fit stops at the smallest step.
  const PICZoomFit f = PICShoZoomFit(int64_t{1} << 40, 5, 12, false);
  EXPECT_EQ(f.barValue, -12);
  EXPECT_EQ(f.zoom, 1.0f / 64);
  EXPECT_EQ(f.messages.size(), 24u);
  EXPECT_EQ(PICShoZoomFit(10, 10, 40, true).barValue, 12);
}

TEST_F(DisplayLayout, ZoomTexts) {
  EXPECT_EQ(PICZoomText(1), "100,00%");
  EXPECT_EQ(PICZoomText(1.5f), "150,00%");
  EXPECT_EQ(PICZoomText(static_cast<float>(1 / 1.5)), "66,67%");
  // Two decimals with a comma: 1/64 is 1.5625%, shown as "1,56%".
  EXPECT_EQ(PICZoomText(1.0f / 64), "1,56%");
}

FIXHeader header(int32_t x, int32_t y, uint8_t nob, const char* mode, double black, double white) {
  FIXHeader h;
  FIXHdrInit(h, x, y, nob, 1, "FIXPOINT");
  h.RadMode = mode;
  // Levels are stored multiplied by 10000 as integers.
  h.RadBLev = static_cast<int64_t>(black * 10000);
  h.RadWLev = static_cast<int64_t>(white * 10000);
  return h;
}

TEST_F(DisplayLayout, ColourModeNeedsMatchingHeaderAndArray) {
  struct Case {
    const char* mode;
    uint8_t headerBands;
    int64_t arrayBands;
    char expected;
  } cases[] = {
      {"RGB", 3, 3, 'R'}, {"rgb", 3, 3, 'R'}, {"RGB", 1, 1, 'M'}, {"RGB", 3, 1, 'M'}, {"RGB", 4, 4, 'M'},
      {"XY", 2, 2, 'X'},  {"XY", 2, 1, 'M'},  {"CMYK", 4, 4, 'C'}, {"CMYK", 4, 3, 'M'}, {"MONO", 3, 3, 'M'},
  };
  // The colour mode needs the mode name, in any case, plus matching header and array band counts
  // of 3 for RGB, 2 for XY or 4 for CMYK; anything else gives 'M'.
  for (const Case& c : cases) {
    const FIXHeader h = header(4, 4, c.headerBands, c.mode, 255, 0);
    ImageMatrix m;
    m.redimImage(4, 4, c.arrayBands);
    EXPECT_EQ(PICShoMapping(h, m).colourMode, c.expected) << c.mode << int(c.headerBands) << c.arrayBands;
  }
}

TEST_F(DisplayLayout, MappingOfBlackAndWhiteLevels) {
  ImageMatrix m;
  m.redimImage(4, 4, 1);
  const PICMapping a = PICShoMapping(header(4, 4, 1, "MONO", 255, 0), m);
  EXPECT_EQ(a.greyScale, -1.0f);
  EXPECT_EQ(a.greyOffset, -255.0f);
  // Equal black and white levels use 0.0000001 in place of the zero difference, giving
  // 255/0.0000001.
  const PICMapping t = PICShoMapping(header(4, 4, 1, "MONO", 100, 100), m);
  EXPECT_EQ(t.greyScale, static_cast<float>(255 / 0.0000001));
}

TEST(DisplayByte, ClampsAndRoundsHalfToEven) {
  struct Case {
    double d;
    int expected;
  } cases[] = {{-45, 0}, {265, 255}, {127.5, 128}, {126.5, 126}, {0.5, 0}, {1.5, 2}, {254.5, 254}, {255, 255},
               {255.0001, 255}, {-0.0001, 0}, {std::nan(""), 0}};
  // Values are clamped to 0–255, halves round to even (127.5 gives 128, 126.5 gives 126), and NaN
  // gives 0.
  for (const Case& c : cases) EXPECT_EQ(PICClampByte(c.d), c.expected) << c.d;
}

}  // namespace
