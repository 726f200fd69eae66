// The Arc ASCII grid export: header, number forms, line layout, the old file
// kept on faults and aborts, and the way back through the import.
#include <cmath>
#include <cstdint>
#include <functional>
#include <filesystem>
#include <limits>

#include "exchange/terrain/QPEXCFLT.h"
#include "exchange_test_util.h"
#include "fixlib/FIXLIB.h"
#include "platform/fault.h"
#include "platform/locale.h"

namespace {

using exchangetest::ExchangeTest;

class AgrExportTest : public ExchangeTest {
 protected:
  void TearDown() override {
    platform::setDecimalSeparator('.');
    ExchangeTest::TearDown();
  }
};

// Sets the decimal separator to a comma to show that the file is still written with a point;
// TearDown puts the point back.
TEST_F(AgrExportTest, HeaderAndValueFormsWithCrLfAndThePoint) {
  platform::setDecimalSeparator(',');
  // Traced through the expected line: 1e-9 comes out as 0.0, 4e9 as 4000000000.0, -0.0 as 0, and
  // NaN and infinity as the NODATA value -9999.
  const float values[] = {-3, 0.75f, 1e-9f, 4e9f, 17, -9999, 2.5f, 0.125f, 3e9f, -0.0f,
                          std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()};
  const int32_t X = 12;
  // x runs from 1, so values[x - 1] is read. The centre 0.5/10.5 and cell 1 give xllcorner 0.0 and
  // yllcorner 10.0, the centre minus half a cell.
  makeImage(X, 1, 0.5, 10.5, 1, 1, [&](int32_t x, int32_t) { return values[x - 1]; });
  exportAgr("out.agr");
  ASSERT_EQ(FIXErrCode, 0) << status();
  EXPECT_EQ(status(), "Arc Ascii Grid-Export: Fertig.");
  const std::string text = readFile("out.agr");
  EXPECT_EQ(text,
            "ncols 12\r\nnrows 1\r\nxllcorner 0.0\r\nyllcorner 10.0\r\ncellsize 1.0\r\nNODATA_value -9999\r\n"
            "-3 0.75 0.0 4000000000.0 17 -9999 2.5 0.125 3000000000.0 0 -9999 -9999\r\n");
}

TEST_F(AgrExportTest, TwentyValuesToALineAcrossRows) {
  struct Case {
    int32_t X, Y;
    std::vector<size_t> counts;
  } cases[] = {{41, 1, {20, 20, 1}}, {25, 2, {20, 20, 10}}, {4, 5, {20}}, {2, 10, {20}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.X);
    makeImage(c.X, c.Y, 1, 1, 2, 2, [](int32_t x, int32_t y) { return float(x + 100 * y); });
    exportAgr("lines.agr");
    ASSERT_EQ(FIXErrCode, 0);
    const auto lines = crlfLines(readFile("lines.agr"));
    // There are six header lines and then only the data lines of the case.
    ASSERT_EQ(lines.size(), 6 + c.counts.size());
    for (size_t i = 0; i < c.counts.size(); ++i) {
      const std::string& l = lines[6 + i];
      // One more value than there are blanks, given no leading or trailing blank, which the next
      // two checks ensure.
      EXPECT_EQ(static_cast<size_t>(std::count(l.begin(), l.end(), ' ')) + 1, c.counts[i]) << l;
      EXPECT_NE(l.front(), ' ');
      EXPECT_NE(l.back(), ' ');
    }
    // x = 1 at the top row y = Y gives 1 + 100 * Y.
    EXPECT_EQ(lines[6].substr(0, lines[6].find(' ')), std::to_string(1 + 100 * c.Y));  // the northern row first
  }
}

TEST_F(AgrExportTest, DifferingPixelSizesUseTheXSizeAndSaySo) {
  // The x size is 2.5 and the y size is 4. Both corners take half of the x size: 100 - 1.25 =
  // 98.75 and 200 - 1.25 = 198.75.
  makeImage(3, 3, 100, 200, 2.5, 4, [](int32_t, int32_t) { return 1.0f; });
  exportAgr("diff.agr");
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(status(),
            "Arc Ascii Grid-Export: Fertig.(Warnung: Von cellsize x abweichende cellsize y konnte nicht berücksichtigt "
            "werden.)");
  const auto lines = crlfLines(readFile("diff.agr"));
  EXPECT_EQ(lines[2], "xllcorner 98.75");
  EXPECT_EQ(lines[3], "yllcorner 198.75");
  EXPECT_EQ(lines[4], "cellsize 2.5");
}

TEST_F(AgrExportTest, FaultsAndAbortsKeepTheOldFile) {
  writeFile("keep.agr", "old contents");
  // One column: no cell size, nothing touched.
  makeImage(1, 5, 1, 1, 1, 1, [](int32_t, int32_t) { return 1.0f; });
  exportAgr("keep.agr");
  EXPECT_EQ(FIXErrCode, 86);
  EXPECT_EQ(readFile("keep.agr"), "old contents");
  // An abort at the 21st row.
  makeImage(3, 60, 1, 1, 1, 1, [](int32_t, int32_t) { return 1.0f; });
  // The handler fires on the second poll; per the comment above, that poll falls at the 21st row.
  h->onDoEvents(2, [] { FIXAbortSignal = -1; });
  exportAgr("keep.agr");
  EXPECT_EQ(FIXErrCode, 90);
  EXPECT_EQ(readFile("keep.agr"), "old contents");
  // A folder that does not exist.
  exportAgr("no/such/dir.agr");
  EXPECT_EQ(FIXErrCode, 86);
  size_t files = 0;
  // Only keep.agr may be left in the test folder.
  for (const auto& e : std::filesystem::directory_iterator(dir)) files += e.is_regular_file();
  EXPECT_EQ(files, 1u);  // no temporary file left
  // A successful export replaces the file and keeps its permissions.
  std::filesystem::permissions(file("keep.agr"), std::filesystem::perms(0640));
  exportAgr("keep.agr");
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(readFile("keep.agr").substr(0, 9), "ncols 3\r\n");
  EXPECT_EQ(std::filesystem::status(file("keep.agr")).permissions(), std::filesystem::perms(0640));
  // The save dialog is cancelled, so EXCAgrExport stops with code 91 before writing.
  h->cancelDialog();
  EXCAgrExport();
  EXPECT_EQ(FIXErrCode, 91);
  EXPECT_EQ(status(), "Arc Ascii Grid-Export abgebrochen");
}

// A grid whose corners lie 2^63 apart in y has no cell size: the Arc grid and
// the GridFloat export end with the trapped overflow (86, fault 6) and write
// nothing, not a header with a stand-in cell size.
TEST_F(AgrExportTest, ACellSizeThatOverflowsEndsTheExportWithTheFault) {
  // The same overflowing frame is run through both the Arc grid export and the GridFloat export.
  const struct {
    const char* name;
    std::function<void()> run;
  } exports[] = {
      {"grid.agr", [&] { exportAgr("grid.agr"); }},
      {"grid.flt",
       [&] {
         h->answerSave(file("grid.flt"));
         int32_t store = 0;
         EXCFltExport(RMMat[0], store);
       }},
  };
  for (const auto& e : exports) {
    makeImage(5, 4, 0, 0, 1, 1, [](int32_t x, int32_t y) { return static_cast<float>(x + y); });
    // The y span is 2^62 - (-2^62) = 2^63, one more than the largest int64.
    RMHeader[0].GeoSWPY = -(int64_t{1} << 62);
    RMHeader[0].GeoNEPY = int64_t{1} << 62;
    // The error state is reset because the previous export left 86 and the fault number behind.
    FIXErrCode = 0;
    FIXErrNumber = 0;
    e.run();
    EXPECT_EQ(FIXErrCode, 86) << e.name;
    EXPECT_EQ(FIXErrNumber, platform::kFaultOverflow) << e.name;
    EXPECT_TRUE(std::filesystem::is_empty(dir)) << e.name;
  }
}

TEST_F(AgrExportTest, ExportThenImportRestoresTheGrid) {
  auto f = [](int32_t x, int32_t y) {
    // Cells where x + y is a multiple of 7 are NODATA and must come back as -9999.
    if ((x + y) % 7 == 0) return -9999.0f;
    return static_cast<float>(std::sin(x * 0.37) * 1234.5678 + y * 0.01234567);
  };
  makeImage(23, 17, 3456.25, -120.5, 12.5, 12.5, f);
  exportAgr("round.agr");
  ASSERT_EQ(FIXErrCode, 0);
  importAgr("round.agr");
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(RMHeader[0].ImgXXXX.lo, 23);
  EXPECT_EQ(RMHeader[0].ImgYYYY.lo, 17);
  EXPECT_DOUBLE_EQ(cur(RMHeader[0].GeoSWPX), 3456.25);
  EXPECT_DOUBLE_EQ(cur(RMHeader[0].GeoSWPY), -120.5);
  // The east centre is the west centre plus 22 cells: 3456.25 + 12.5 * 22 = 3731.25.
  EXPECT_DOUBLE_EQ(cur(RMHeader[0].GeoNEPX), 3456.25 + 12.5 * 22);
  for (int32_t y = 1; y <= 17; ++y)
    for (int32_t x = 1; x <= 23; ++x) EXPECT_NEAR(RMMat[0].at(x, y, 1), f(x, y), 5e-9) << x << "," << y;
}

}  // namespace
