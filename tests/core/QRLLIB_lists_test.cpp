// Comma lists, blank collapsing, header keywords and the small list functions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/HP.h"
#include "core/QDGLOBAL.h"
#include "core/QRLLIB.h"
#include "fixlib/ImageMatrix.h"

namespace {

// The list is rebuilt with lower bound 1 and one element per comma part. A part that is not a
// number gives 0, blanks inside a number are ignored ("1 000" is 1000), "D" is an exponent ("2D3"
// is 2000), and "," gives two zeros.
TEST(QRLSplitDoubles, OneElementPerPart) {
  struct Case {
    const char* text;
    std::vector<double> expected;
  } cases[] = {
      {"1,2.5,abc", {1, 2.5, 0}}, {",", {0, 0}}, {"7", {7}}, {"1 000,2D3", {1000, 2000}},
  };
  for (const auto& c : cases) {
    QRLList<double> list(0, 5, -1.0);
    QRLSplitDoubles(c.text, list);
    EXPECT_EQ(list.lbound, 1) << c.text;
    EXPECT_EQ(list.v, c.expected) << c.text;
  }
  QRLList<double> big;
  std::string text;
  // 5000 parts of "1," end in an empty part, so the list runs to 5001.
  for (int i = 0; i < 5000; ++i) text += "1,";
  QRLSplitDoubles(text, big);
  EXPECT_EQ(big.ubound(), 5001);
}

// Empty text raises kFaultSubscript and leaves the caller's list untouched.
TEST(QRLSplitDoubles, EmptyTextIsAFaultForTheCaller) {
  QRLList<double> list(1, 2, 4.0);
  try {
    QRLSplitDoubles("", list);
    FAIL() << "no fault";
  } catch (const platform::RuntimeFault& f) {
    EXPECT_EQ(f.number, platform::kFaultSubscript);
  }
  EXPECT_EQ(list.v, (std::vector<double>{4, 4}));
}

// Only elements 1 and 2 are written. Element 0 and the lower bound 0 stay, a third part is
// ignored, and an empty first part gives 0. A list lacking element 2 faults.
TEST(QRLSplitPair, SetsOnlyThePartsPresent) {
  struct Case {
    const char* text;
    std::vector<double> expected;  // elements 0..2 of a point preset to 9
  } cases[] = {
      {"3", {9, 3, 9}}, {"3,4", {9, 3, 4}}, {"3,4,5", {9, 3, 4}}, {"", {9, 9, 9}}, {",2", {9, 0, 2}},
  };
  for (const auto& c : cases) {
    QRLList<double> point(0, 2, 9.0);
    QRLSplitPair(c.text, point);
    EXPECT_EQ(point.lbound, 0);
    EXPECT_EQ(point.v, c.expected) << c.text;
  }
  QRLList<double> tooShort(1, 1, 0.0);
  EXPECT_THROW(QRLSplitPair("1,2", tooShort), platform::RuntimeFault);
}

// The list is rebuilt from index 1 with at least 32 elements, zero-padded beyond the given values.
// A lone "." reads as -9999, and 40 values keep all 40.
TEST(QRLSplitLongs, AtLeastThirtyTwoElements) {
  auto expect = [](const char* text, std::vector<float> head, int32_t ubound) {
    QRLList<float> list(0, 0);
    QRLSplitLongs(text, list);
    EXPECT_EQ(list.lbound, 1) << text;
    ASSERT_EQ(list.ubound(), ubound) << text;
    for (int32_t i = 1; i <= ubound; ++i) {
      const float want = i <= static_cast<int32_t>(head.size()) ? head[static_cast<size_t>(i - 1)] : 0.0f;
      EXPECT_EQ(list(i), want) << text << " element " << i;
    }
  };
  expect("10,20", {10, 20}, 32);
  expect(".", {-9999}, 32);
  expect("", {}, 32);
  expect("1.1,-2", {1.1f, -2}, 32);
  std::string forty;
  std::vector<float> fortyValues;
  for (int i = 1; i <= 40; ++i) {
    forty += (i > 1 ? "," : "") + std::to_string(i);
    fortyValues.push_back(static_cast<float>(i));
  }
  expect(forty.c_str(), fortyValues, 40);
}

// 1E300 does not fit a float, so an overflow fault is raised and the list keeps its old bounds.
TEST(QRLSplitLongs, ValueBeyondSinglePrecisionIsAnOverflowFault) {
  QRLList<float> list(1, 2, 5.0f);
  try {
    QRLSplitLongs("1,1E300", list);
    FAIL() << "no fault";
  } catch (const platform::RuntimeFault& f) {
    EXPECT_EQ(f.number, platform::kFaultOverflow);
  }
  EXPECT_EQ(list.ubound(), 2);
}

// Tabs become blanks and each run collapses to one blank, with the text changed in place and also
// returned. CR and LF are not blanks, so "\r\n" survives.
TEST(QRLCollapseBlanks, TabsAndRunsBecomeOneBlank) {
  const std::pair<std::string, std::string> cases[] = {
      {"\t   x", " x"}, {"a  \t b", "a b"}, {"", ""}, {"a\r\n  b", "a\r\n b"}, {std::string(10000, ' '), " "},
  };
  for (const auto& [in, out] : cases) {
    std::string text = in;
    EXPECT_EQ(QRLCollapseBlanks(text), out);
    EXPECT_EQ(text, out);
  }
}

// Keys match regardless of case and the first match wins: ncols gives 100, not 7. l is d rounded
// half to even, so -9999.5 gives -10000. 1E20 clamps to the int32 maximum. A key without a value
// gives 0, 0 and "". A missing or empty key gives -9999, -99999999 and "".
TEST(QRLTokenizeHeader, FindsTheFirstMatchingKey) {
  std::vector<std::string> lines = {"ncols  100", "NODATA_value -9999.5", "\tbig\t\t1E20 x\r\n", "bare", "ncols 7"};
  struct Case {
    const char* keyword;
    int32_t l;
    double d;
    const char* t;
  } cases[] = {
      {"nodata_value", -10000, -9999.5, "-9999.5"},
      {"NCOLS", 100, 100, "100"},
      {"big", 2147483647, 1E20, "1E20"},
      {"bare", 0, 0, ""},
      {"xllcorner", -9999, -99999999, ""},
      {"", -9999, -99999999, ""},
  };
  for (const auto& c : cases) {
    int32_t l = 1;
    double d = 1;
    std::string t = "old";
    QRLTokenizeHeader(lines, c.keyword, l, d, t);
    EXPECT_EQ(l, c.l) << c.keyword;
    EXPECT_EQ(d, c.d) << c.keyword;
    EXPECT_EQ(t, c.t) << c.keyword;
  }
  // The lines are rewritten in place: blank runs collapsed, leading blanks trimmed, and the
  // trailing CR LF removed.
  EXPECT_EQ(lines, (std::vector<std::string>{"ncols 100", "NODATA_value -9999.5", "big 1E20 x", "bare", "ncols 7"}));
  // Halves go to the even neighbour.
  std::vector<std::string> half = {"v 2.5", "w -0.5"};
  int32_t l;
  double d;
  std::string t;
  // 2.5 rounds to 2, and -0.5 rounds to 0.
  QRLTokenizeHeader(half, "v", l, d, t);
  EXPECT_EQ(l, 2);
  QRLTokenizeHeader(half, "w", l, d, t);
  EXPECT_EQ(l, 0);
}

// The value is clamped in place and also returned. With lower 10 above upper 5 the result is the
// upper bound, 5.
TEST(HPVarClamp, LimitsInPlace) {
  struct Case {
    double value, lower, upper, expected;
  } cases[] = {{300, 0, 255, 255}, {-5, 0, 255, 0}, {7, 10, 5, 5}, {100, 0, 255, 100}};
  for (const auto& c : cases) {
    double v = c.value;
    EXPECT_EQ(HPVarClamp(v, c.lower, c.upper), c.expected);
    EXPECT_EQ(v, c.expected);
  }
}

TEST(ListExtremes, MaxAndMin) {
  EXPECT_EQ(HPVarArrayMax({2, 7, 7}), 7);
  EXPECT_EQ(HPVarArrayMax({-3}), -3);
  EXPECT_EQ(HPVarArrayMax({-3, -8}), -3);
  EXPECT_EQ(QRLVarArrayMin({3, -1}), -1);
  EXPECT_EQ(QRLVarArrayMin({4}), 4);
  EXPECT_EQ(QRLVarArrayMin({-1, 3, -1}), -1);
  // An empty list raises a fault rather than returning a value.
  EXPECT_THROW(HPVarArrayMax({}), platform::RuntimeFault);
  EXPECT_THROW(QRLVarArrayMin({}), platform::RuntimeFault);
}

TEST(QRLCopyLongArray, CopiesTheCommonRangeOnly) {
  QRLList<float> source(1, 32);
  for (int i = 1; i <= 32; ++i) source(i) = static_cast<float>(i) * 1.5f;

  QRLList<float> small(1, 3, -1.0f);
  QRLCopyLongArray(source, small);
  EXPECT_EQ(small.v, (std::vector<float>{1.5f, 3.0f, 4.5f}));

  QRLList<float> wide(0, 40, -1.0f);
  QRLCopyLongArray(source, wide);
  for (int i = 0; i <= 40; ++i) EXPECT_EQ(wide(i), i >= 1 && i <= 32 ? i * 1.5f : -1.0f) << i;

  QRLList<float> apart(40, 42, -1.0f);
  QRLCopyLongArray(source, apart);
  EXPECT_EQ(apart.v, (std::vector<float>{-1, -1, -1}));
}

// The count is 0 for an empty matrix and 3 once pixels are dimensioned; shrink keeps it at 3. By
// store number, only 0..31 are accepted, and store 31 is swapped out and back so its content
// survives.
TEST(QRLArrayDims, ThreeForPixelsZeroWhenErased) {
  ImageMatrix m;
  EXPECT_EQ(QRLArrayDims(m), 0);
  m.redimImage(2, 2, 2);
  EXPECT_EQ(QRLArrayDims(m), 3);
  m.shrink();
  EXPECT_EQ(QRLArrayDims(m), 3);

  // By store number; a scratch store, restored afterwards.
  ImageMatrix kept;
  kept.swap(RMMat[31]);
  RMMat[31].redimImage(1, 1, 1);
  EXPECT_EQ(QRLArrayDims(31), 3);
  RMMat[31] = ImageMatrix();
  EXPECT_EQ(QRLArrayDims(31), 0);
  kept.swap(RMMat[31]);
  EXPECT_THROW(QRLArrayDims(32), platform::RuntimeFault);
  EXPECT_THROW(QRLArrayDims(-1), platform::RuntimeFault);
}

}  // namespace
