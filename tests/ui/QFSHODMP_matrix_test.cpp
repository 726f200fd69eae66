// The dump window's Qt-free half: cell texts and their alignment, the matrix
// text around a centre, checked pixel access, the row shifts and the undo list
// near its limits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixlib/FIXLIB.h"
#include "platform/locale.h"
#include "ui/QFSHODMP_matrix.h"

namespace {

std::vector<std::string> matrixLines(const std::string& t) {
  std::vector<std::string> out;
  size_t p = 0;
  for (size_t q; (q = t.find("\r\n", p)) != std::string::npos; p = q + 2) out.push_back(t.substr(p, q - p));
  out.push_back(t.substr(p));
  return out;
}

size_t count(const std::string& t, const std::string& what) {
  size_t n = 0;
  for (size_t p = t.find(what); p != std::string::npos; p = t.find(what, p + 1)) ++n;
  return n;
}

class DumpMatrix : public ::testing::Test {
 protected:
  void SetUp() override {
    kept_ = platform::decimalSeparator();
    platform::setDecimalSeparator(',');
  }
  void TearDown() override { platform::setDecimalSeparator(kept_); }
  // An X x Y image of `bands` bands, pixel value 100 * x + y + 1000 * (band - 1),
  // geo pixel size 2 from (1000, 2000) on.
  void image(int32_t X, int32_t Y, int32_t bands) {
    hdr = FIXHeader{};
    hdr.ImgXXXX.lo = X;
    hdr.ImgYYYY.lo = Y;
    hdr.ImgNofB.lo = bands;
    hdr.GeoSWPX = 1000 * 10000;
    hdr.GeoSWPY = 2000 * 10000;
    hdr.GeoNEPX = (1000 + 2 * int64_t(X - 1)) * 10000;
    hdr.GeoNEPY = (2000 + 2 * int64_t(Y - 1)) * 10000;
    m.redimImage(X, Y, bands);
    for (int64_t b = 1; b <= bands; ++b)
      for (int64_t y = m.ylo(); y <= m.yhi(); ++y)
        for (int64_t x = m.xlo(); x <= m.xhi(); ++x) m.at(x, y, b) = float(100 * x + y + 1000 * (b - 1));
  }
  FIXHeader hdr;
  ImageMatrix m;

 private:
  char kept_ = '.';
};

TEST_F(DumpMatrix, CellValueFormats) {
  struct Case {
    float v;
    const char* text;
  } cases[] = {
      {0.0f, "0,0000"},           // below both small thresholds
      {0.0005f, "0,0005000"},     // below 0.001
      {-0.0005f, "-0,0005000"},
      {1e-8f, "0,0000"},          // below 5e-8
      {0.001f, "0,0010"},         // not below 0.001 in single precision
      {1.5f, "1,5000"},
      {-12.25f, "-12,2500"},
      {99999.0f, "99999,0000"},
      {123456.0f, "123456,0"},    // above 99999
      {123456789.0f, "1,2346E08"},  // above 99999999
      {-9999.0f, "    .emp "},    // the empty pixel
      {-9999.5f, "-9999,5000"},
  };
  for (const Case& c : cases) EXPECT_EQ(QFSHODMPCellValue(c.v), c.text) << c.v;
}

TEST_F(DumpMatrix, CellAlignment) {
  struct Case {
    float v;
    bool centre, outside;
    const char* cell;
  } cases[] = {
      {1.5f, false, false, "     1,5000 "},
      {1.5f, true, false, "    *1,5000*"},
      {1.5f, false, true, "    [1,5000]"},
      {-9999.0f, false, false, "      .emp  "},
      {-9999.0f, true, false, " *    .emp *"},
      // A text of 11 characters loses the star: only the last 11 remain.
      {-99999.0f, true, false, "-99999,0000*"},
      {-99999.0f, false, true, "-99999,0000]"},
      {-123456789.0f, false, false, " -1,2346E08 "},
  };
  for (const Case& c : cases) {
    const std::string cell = QFSHODMPCell(c.v, c.centre, c.outside);
    EXPECT_EQ(cell, c.cell) << c.v;
    EXPECT_EQ(cell.size(), 12u);
  }
}

TEST_F(DumpMatrix, GeoTexts) {
  EXPECT_EQ(QFSHODMPGeoText(12.5), "00012,5000");
  EXPECT_EQ(QFSHODMPGeoText(99999), "99999,0000");
  EXPECT_EQ(QFSHODMPGeoText(123456.78), "00123456,8");
  EXPECT_EQ(QFSHODMPGeoText(-5), "-00005,0000");
  // Beyond 12 characters the frame would cut the sign and first digits.
  EXPECT_EQ(QFSHODMPGeoText(-123456.7), "-123456,7000");
  EXPECT_EQ(QFSHODMPGeoText(-999999.9999), "-999999,9999");
  EXPECT_EQ(QFSHODMPGeoText(-1234567.5), "-1,23457E+06");
  EXPECT_EQ(QFSHODMPGeoText(123456789012.5), "1,234568E+11");
}

TEST_F(DumpMatrix, MatrixLayoutAroundAnInnerCentre) {
  image(20, 30, 2);
  const std::string t = QFSHODMPMatrixText(hdr, m, 10, 15, 2);
  EXPECT_NE(t.substr(t.size() - 2), "\r\n");
  const auto l = matrixLines(t);
  ASSERT_EQ(l.size(), 21u);
  std::string head = "BILDKOORD. ";
  for (int x = 6; x <= 14; ++x) head += "      0000" + std::string(x < 10 ? "0" : "") + std::to_string(x);
  EXPECT_EQ(l[0], head);
  const std::string rule = std::string(10, ' ') + "\u00B7" + std::string(110, '-') + "\u00B7";
  EXPECT_EQ(l[1], rule);
  EXPECT_EQ(l[19], rule);
  // Top line: row 23; centre line: row 15 with the starred centre in column 5.
  EXPECT_EQ(l[2].substr(0, 12), "   000023 | ");
  EXPECT_EQ(l[10].substr(0, 12), "   000015 | ");
  EXPECT_EQ(l[18].substr(0, 12), "   000007 | ");
  EXPECT_EQ(l[10].substr(12 + 4 * 12, 12), " *2015,0000*");  // 1000 + 100 * 10 + 15
  EXPECT_EQ(l[10].substr(12, 12), "  1615,0000 ");
  // Geo y of row 15: 2000 + 2 * 14.
  EXPECT_EQ(l[10].substr(12 + 108), " |   02028,0000");
  EXPECT_EQ(l[10].size(), 9u + 3 + 108 + 3 + 12);
  // Geo line: column 6 at 1000 + 2 * 5.
  EXPECT_EQ(l[20].substr(0, 23), std::string(11, ' ') + "  01010,0000");
  EXPECT_EQ(l[20].substr(l[20].size() - 16), "   GEOKOORDINATE");
  EXPECT_EQ(count(t, "["), 0u);
}

TEST_F(DumpMatrix, OneByOneImageAndCornerCentre) {
  image(1, 1, 1);
  m.at(1, 1, 1) = -9999.0f;
  std::string t = QFSHODMPMatrixText(hdr, m, 1, 1, 1);
  EXPECT_EQ(count(t, "["), 152u);
  EXPECT_EQ(count(t, "*"), 2u);
  EXPECT_NE(t.find(" *    .emp *"), std::string::npos);

  // Centre (1, 1) of a larger image: columns -3..0 and rows -7..0 are bracketed.
  image(20, 20, 1);
  t = QFSHODMPMatrixText(hdr, m, 1, 1, 1);
  const auto l = matrixLines(t);
  for (int line = 2; line <= 18; ++line) {
    const int y = 1 + 8 - (line - 2);
    for (int c = 0; c < 9; ++c) {
      const int x = 1 - 4 + c;
      const std::string cell = l[static_cast<size_t>(line)].substr(12 + 12 * static_cast<size_t>(c), 12);
      const bool outside = x < 1 || y < 1;
      EXPECT_EQ(cell.back() == ']', outside) << x << "," << y << " " << cell;
    }
  }
}

TEST_F(DumpMatrix, ReadsOutsideTheArrayGiveZeroAndWritesAreSkipped) {
  image(3, 3, 2);
  // A header larger than its array: cells beyond the array read 0.
  hdr.ImgXXXX.lo = 100;
  hdr.ImgYYYY.lo = 100;
  hdr.ImgNofB.lo = 5;
  const std::string t = QFSHODMPMatrixText(hdr, m, 60, 60, 5);
  EXPECT_EQ(count(t, "0,0000"), 153u);
  EXPECT_EQ(QFSHODMPRead(m, 20, 1, 1), 0.0f);
  EXPECT_EQ(QFSHODMPRead(m, 1, 1, 3), 0.0f);
  EXPECT_EQ(QFSHODMPRead(m, -15, -15, 1), float(100 * -15 - 15));
  EXPECT_FALSE(QFSHODMPWrite(m, 20, 1, 1, 5.0f));
  EXPECT_FALSE(QFSHODMPWrite(m, 1, 1, 0, 5.0f));
  EXPECT_TRUE(QFSHODMPWrite(m, 19, 19, 2, 5.0f));
  EXPECT_EQ(m.at(19, 19, 2), 5.0f);
  ImageMatrix none;
  EXPECT_EQ(QFSHODMPRead(none, 1, 1, 1), 0.0f);
  EXPECT_FALSE(QFSHODMPWrite(none, 1, 1, 1, 1.0f));
}

TEST_F(DumpMatrix, RowShiftsInEveryBandThroughTheRightMargin) {
  image(5, 4, 2);
  const ImageMatrix before = m;
  QFSHODMPDeletePoint(m, 3, 2, 5);
  for (int64_t b = 1; b <= 2; ++b) {
    for (int64_t x = -15; x <= 2; ++x) EXPECT_EQ(m.at(x, 2, b), before.at(x, 2, b));
    for (int64_t x = 3; x <= 20; ++x) EXPECT_EQ(m.at(x, 2, b), before.at(x + 1, 2, b));
    EXPECT_EQ(m.at(21, 2, b), before.at(21, 2, b));  // the last margin column keeps its value
    EXPECT_EQ(m.at(3, 3, b), before.at(3, 3, b));    // other rows untouched
  }
  // Undoing the deletion by an insertion: the deleted pixel becomes a copy of its left neighbour.
  QFSHODMPInsertPoint(m, 3, 2, 5);
  for (int64_t x = -15; x <= 21; ++x) {
    const float want = x == 3 ? before.at(2, 2, 1) : before.at(x, 2, 1);
    EXPECT_EQ(m.at(x, 2, 1), want) << x;
  }
  // Undoing an insertion by a deletion restores the row but its last margin column.
  m = before;
  QFSHODMPInsertPoint(m, 3, 2, 5);
  EXPECT_EQ(m.at(3, 2, 1), before.at(2, 2, 1));
  QFSHODMPDeletePoint(m, 3, 2, 5);
  for (int64_t x = -15; x <= 20; ++x) EXPECT_EQ(m.at(x, 2, 1), before.at(x, 2, 1)) << x;
  EXPECT_EQ(m.at(21, 2, 1), before.at(20, 2, 1));
  // Rows and columns outside the array, and a header wider than the array, stay inside it.
  m = before;
  QFSHODMPDeletePoint(m, 3, 99, 5);
  QFSHODMPInsertPoint(m, 3, -99, 5);
  QFSHODMPDeletePoint(m, 3, 2, 1000);
  QFSHODMPInsertPoint(m, 3, 2, 1000);
  QFSHODMPInsertPoint(m, -40, 1, 5);
  SUCCEED();
}

TEST(DumpUndoList, WarningsCapAndOverflow) {
  QFSHODMPUndoList u;
  EXPECT_EQ(u.pop(), QFSHODMPUndoList::Step::Empty);
  std::vector<std::pair<int32_t, int32_t>> warnings;  // count, places left
  for (int i = 0; i < 4092; ++i) {
    const int32_t w = u.push(i, i + 1, 2, float(i));
    if (w >= 0) warnings.emplace_back(u.UndoCount, w);
  }
  EXPECT_EQ(warnings, (std::vector<std::pair<int32_t, int32_t>>{
                          {3992, 103}, {4012, 83}, {4032, 63}, {4052, 43}, {4072, 23}, {4092, 3}}));
  EXPECT_EQ(u.UndoCount, 4092);
  // At 4092 undo still works and hands back the last entry.
  EXPECT_EQ(u.pop(), QFSHODMPUndoList::Step::Taken);
  EXPECT_EQ(u.UndoCount, 4091);
  EXPECT_EQ(u.UndoValue[4091], 4091.0f);
  EXPECT_EQ(u.UndoBand[4091], 2);
  u.push(7, 7, 1, 7.0f);
  // The 4093rd entry switches undo off for good; from 4095 on the last slot is overwritten.
  EXPECT_EQ(u.push(1, 1, 1, 1.0f), -1);
  EXPECT_EQ(u.UndoCount, 4093);
  EXPECT_EQ(u.pop(), QFSHODMPUndoList::Step::Overflow);
  EXPECT_EQ(u.UndoCount, 4093);
  u.push(1, 1, 1, 2.0f);
  u.push(1, 1, 1, 3.0f);
  EXPECT_EQ(u.UndoCount, 4095);
  u.push(9, 9, 1, 4.0f);
  EXPECT_EQ(u.UndoCount, 4095);
  EXPECT_EQ(u.UndoValue[4095], 4.0f);
  EXPECT_EQ(u.UndoX[4095], 9);
  EXPECT_EQ(u.pop(), QFSHODMPUndoList::Step::Overflow);
  EXPECT_EQ(QFSHODMPUndoWarning(3),
            "Drohender Rückgängigpuffer-Überlauf: Nur noch 3 Speicherplätze.\r\nNach Pufferüberlauf ist die "
            "»Rückgängig«-Operation nicht mehr möglich.");
}

}  // namespace
