// The Arc ASCII grid import: header lines, origin and warnings, value
// placement and levels, the header without its NODATA line, faults and aborts.
#include <cmath>
#include <filesystem>
#include <limits>

#include "core/QMSQUEEZ.h"
#include "exchange/terrain/ExchangeTerrainCommands.h"
#include "exchange_test_util.h"

namespace {

using exchangetest::ExchangeTest;

class AgrImportTest : public ExchangeTest {
 protected:
  float px(int64_t x, int64_t y) const { return RMMat[0].at(x, y, 1); }
};

// Header forms: size, south-west and north-east centres, warning suffix.
TEST_F(AgrImportTest, HeaderFormsGiveSizeFrameAndWarnings) {
  struct Case {
    const char* header;
    int32_t C, R;
    double swx, swy, nex, ney;
    const char* suffix;
  } cases[] = {
      {"ncols 3\r\nnrows 2\r\nxllcorner 0\r\nyllcorner 0\r\ncellsize 10\r\nNODATA_value -9999\r\n", 3, 2, 5, 5, 25, 15,
       ""},
      {"NCOLS 3\r\nNROWSX 2\r\nXLLCENTER 100.5\r\nyllcenter 200,25\r\nCELLSIZE 2\r\nnodata_value 0\r\n", 3, 2, 100.5,
       200.25, 104.5, 202.25, ""},
      {"ncolsX\t3\r\nnrows   2  \r\nxllcorner 0\r\nyllcenter 0\r\ncellsize\r\nNODATA_value -9999\r\n", 3, 2, 1, 1, 3, 2,
       " (Warnung cellsize W4: Neither »xllcorner«/»yllcorner« nor »xllcenter«/»yllcenter« tags!)."},
      {"ncols 3\r\nnrows 2\r\nxllcorner 1\r\nyllcorner 1\r\nzellgroesse 5\r\nNODATA_value -9999\r\n", 3, 2, 1.5, 1.5,
       3.5, 2.5, " (Warnung W2: No »cellsize« tag!)."},
      {"ncols 0\r\nnrows 1\r\nxllcorner 0\r\nyllcorner 0\r\ncellsize 0\r\nNODATA_value -9999\r\n", 2, 2, 0, 0, 0, 0, ""},
      {"ncols 2.5\r\nnrows 300000\r\nxllcorner 0\r\nyllcorner 0\r\ncellsize 1\r\nNODATA_value -9999\r\n", 2, 262144,
       0.5, 0.5, 1.5, 262143.5, ""},
      // One coordinate of each kind is neither pair.
      {"ncols 2\nnrows 2\nxllcenter 7\nyllcorner 7\ncellsize 1\nNODATA_value -9999\n", 2, 2, 1, 1, 2, 2,
       " (Warnung W4: Neither »xllcorner«/»yllcorner« nor »xllcenter«/»yllcenter« tags!)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    importAgrText(std::string(c.header) + "1 2 3 4 5 6\r\n");
    ASSERT_EQ(FIXErrCode, 0) << status();
    const FIXHeader& hd = RMHeader[0];
    EXPECT_EQ(hd.ImgXXXX.lo, c.C);
    EXPECT_EQ(hd.ImgYYYY.lo, c.R);
    EXPECT_DOUBLE_EQ(cur(hd.GeoSWPX), c.swx);
    EXPECT_DOUBLE_EQ(cur(hd.GeoSWPY), c.swy);
    EXPECT_DOUBLE_EQ(cur(hd.GeoNEPX), c.nex);
    EXPECT_DOUBLE_EQ(cur(hd.GeoNEPY), c.ney);
    EXPECT_EQ(hd.ImgDTyp, "FIXPOINT");
    EXPECT_EQ(hd.GeoNUni, "M");
    EXPECT_EQ(hd.GeoMUni, "MM");
    EXPECT_EQ(cur(hd.GeoScaX), 10000);
    EXPECT_EQ(cur(hd.GeoScaY), 10000);
    EXPECT_EQ(status(), "Arc Ascii Grid-Import, Bildgrösse " + std::to_string(c.C) + "*" + std::to_string(c.R) +
                            ": Fertig." + c.suffix);
    EXPECT_EQ(RMFileName[0], "<Aus " + file("in.agr") + " Arc Ascii Grid-importiert>");
  }
}

TEST_F(AgrImportTest, ZeroCellSizeBecomesAMillionth) {
  importAgrText("ncols 3\nnrows 2\nxllcenter 0\nyllcenter 0\ncellsize 0\nNODATA_value -9999\n1 2 3 4 5 6\n");
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_DOUBLE_EQ(cur(RMHeader[0].GeoNEPX), 0.0);  // 2 micro-units round away at four decimals
  importAgrText("ncols 300\nnrows 2\nxllcenter 0\nyllcenter 0\ncellsize 0\nNODATA_value -9999\n1\n");
  EXPECT_DOUBLE_EQ(cur(RMHeader[0].GeoNEPX), 0.0003);
}

TEST_F(AgrImportTest, ValuesFillRowsFromTheNorthAcrossLineBreaks) {
  // Rows run on over lines, blanks and tabs separate, empty lines and runs of
  // more than eight blanks are skipped, CR, LF and CR LF end lines.
  importAgrText(
      "ncols 3\r\nnrows 3\r\nxllcorner 0\r\nyllcorner 0\r\ncellsize 1\r\nNODATA_value -9999\r\n"
      "  1\t2           3 4\r\n\r\n5,5 abc\n1e999\r-1.5D+02 99 ignored\r\n");
  ASSERT_EQ(FIXErrCode, 0) << status();
  EXPECT_EQ(px(1, 3), 1);
  EXPECT_EQ(px(2, 3), 2);
  EXPECT_EQ(px(3, 3), 3);
  EXPECT_EQ(px(1, 2), 4);
  EXPECT_EQ(px(2, 2), 5.5f);
  EXPECT_EQ(px(3, 2), 0);  // letters read as 0
  EXPECT_EQ(px(1, 1), 1e38f);
  EXPECT_EQ(px(2, 1), -150);
  EXPECT_EQ(px(3, 1), 99);
  EXPECT_EQ(cur(RMHeader[0].RadWLev), -150);  // -150 + 0.5, tie to even
  EXPECT_EQ(cur(RMHeader[0].RadBLev), 999999995904.0);  // max limited to 1E12 in single precision
}

TEST_F(AgrImportTest, NoDataAndMissingCells) {
  // NODATA 0: every 0 becomes empty; -9999 too; the levels skip them; cells
  // that no value reaches stay 0.
  importAgrText("ncols 3\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 1\nNODATA_value 0.0\n0 -9999 7.25\n-3.2\n");
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(px(1, 2), -9999);
  EXPECT_EQ(px(2, 2), -9999);
  EXPECT_EQ(px(3, 2), 7.25f);
  EXPECT_EQ(px(1, 1), -3.2f);
  EXPECT_EQ(px(2, 1), 0);
  EXPECT_EQ(px(3, 1), 0);
  EXPECT_EQ(cur(RMHeader[0].RadWLev), -3);  // -3.2 - 0.5 * -1 = -2.7
  EXPECT_EQ(cur(RMHeader[0].RadBLev), 8);   // 7.75
  // A grid without a non-empty value keeps the start values.
  importAgrText("ncols 2\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 1\nNODATA_value -9999\n-9999\n");
  EXPECT_EQ(cur(RMHeader[0].RadWLev), 999999995904.0);
  EXPECT_EQ(cur(RMHeader[0].RadBLev), -999999995904.0);
}

TEST_F(AgrImportTest, LevelsRoundOutwardWithTiesToEven) {
  struct Case {
    float value;
    double black, white;
  } cases[] = {{101.0f, 102, 100}, {102.0f, 102, 102}, {-0.2f, -1, 0}, {6.5f, 7, 6}, {-3.2f, -4, -3},
               {456.5f, 457, 456}, {457.0f, 458, 456}, {12.5f, 13, 12}, {0.0f, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    char v[64];
    std::snprintf(v, sizeof v, "%.9g", c.value);
    importAgrText(std::string("ncols 2\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 1\nNODATA_value -9999\n") + v +
                  " " + v + " " + v + " " + v + "\n");
    ASSERT_EQ(FIXErrCode, 0);
    EXPECT_EQ(cur(RMHeader[0].RadBLev), c.black);
    EXPECT_EQ(cur(RMHeader[0].RadWLev), c.white);
  }
}

// After "ncols" and "nrows" the header runs to the first line that begins
// like a number, whatever keywords it holds and in whatever order.
TEST_F(AgrImportTest, HeaderEndsAtTheFirstLineThatBeginsLikeANumber) {
  struct Case {
    const char* text;
    float values[4];  // north-west, north-east, south-west, south-east
    double swx, swy, nex;
    const char* suffix;
  } cases[] = {
      // No NODATA line: the first data line is data.
      {"ncols 2\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 1\n1 2\n3 4\n", {1, 2, 3, 4}, 0.5, 0.5, 1.5, ""},
      // Indented data lines, CR LF.
      {"ncols 2\r\nnrows 2\r\nxllcorner 0\r\nyllcorner 0\r\ncellsize 1\r\n 1 2\r\n\t3 4\r\n", {1, 2, 3, 4}, 0.5,
       0.5, 1.5, ""},
      // Any order, a keyword of another program passed over, an empty line,
      // the first of a kind counting; values beginning with a sign, point or
      // comma.
      {"ncols 2\nnrows 2\nNODATA_value 5\nyllcenter 10\n\nxllcenter 20\ndx 3\ncellsize 2\ncellsize 3\n"
       "nodata_value 7\n-1 5\n.5 ,25\n",
       {-1, -9999, 0.5f, 0.25f}, 20, 10, 22, ""},
      {"ncols 2\nnrows 2\n+1 2 3 4\n", {1, 2, 3, 4}, 1, 1, 2,
       " (Warnung W2: No »cellsize« tag! W4: Neither »xllcorner«/»yllcorner« nor »xllcenter«/»yllcenter« tags!)."},
      // An indented keyword is no keyword; a line of letters is no data.
      {"ncols 2\nnrows 2\n xllcorner 0\nyllcorner 0\ncellsize 1\nNODATA_value -9999\nabc\n-9999 2 3 4\n",
       {-9999, 2, 3, 4}, 1, 1, 2,
       " (Warnung W4: Neither »xllcorner«/»yllcorner« nor »xllcenter«/»yllcenter« tags!)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    importAgrText(c.text);
    ASSERT_EQ(FIXErrCode, 0) << status();
    EXPECT_EQ(px(1, 2), c.values[0]);
    EXPECT_EQ(px(2, 2), c.values[1]);
    EXPECT_EQ(px(1, 1), c.values[2]);
    EXPECT_EQ(px(2, 1), c.values[3]);
    EXPECT_DOUBLE_EQ(cur(RMHeader[0].GeoSWPX), c.swx);
    EXPECT_DOUBLE_EQ(cur(RMHeader[0].GeoSWPY), c.swy);
    EXPECT_DOUBLE_EQ(cur(RMHeader[0].GeoNEPX), c.nex);
    EXPECT_EQ(status(), std::string("Arc Ascii Grid-Import, Bildgrösse 2*2: Fertig.") + c.suffix);
  }
  // Six header lines and no value: a grid of zeros.
  importAgrText("ncols 2\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 1\nNODATA_value -9999\n");
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(px(1, 1), 0);
}

TEST_F(AgrImportTest, MissingKeywordOrValueOnLineOneOrTwoLeavesTheStore) {
  makeImage(4, 4, 1, 1, 1, 1, [](int32_t x, int32_t y) { return float(x * y); });
  const FIXHeader before = RMHeader[0];
  for (const char* text : {" ncols 3\nnrows 2\n", "ncols\nnrows 2\n", "ncols 3\nrows 2\n", "ncols 3\nnrows \n"}) {
    SCOPED_TRACE(text);
    importAgrText(std::string(text) + "xllcorner 0\nyllcorner 0\ncellsize 1\nNODATA_value -9999\n1 2 3\n");
    EXPECT_EQ(FIXErrCode, 151);
    EXPECT_EQ(RMHeader[0], before);
    EXPECT_EQ(RMFileName[0], "<Modell>");
    EXPECT_EQ(RMMat[0].at(4, 4, 1), 16);
  }
}

TEST_F(AgrImportTest, BadHeadersFaultBeforeTheStoreChanges) {
  makeImage(4, 4, 1, 1, 1, 1, [](int32_t x, int32_t y) { return float(x * y); });
  const FIXHeader before = RMHeader[0];
  const char* tail = "xllcorner 0\nyllcorner 0\ncellsize 1\nNODATA_value -9999\n1 2 3\n";
  struct Case {
    std::string text;
    int fault;
  } cases[] = {
      {std::string("ncols abc\nnrows 2\n") + tail, platform::kFaultTypeMismatch},
      {std::string("ncols 3\nnrows 5000000000\n") + tail, platform::kFaultOverflow},
      {"ncols 3\nnrows 2\nxllcorner 0\n", platform::kFaultInputPastEnd},
      {"ncols 3\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 1\n", platform::kFaultInputPastEnd},
      {"ncols 3\nnrows 2\nxllcorner 1e300\nyllcorner 0\ncellsize 1\nNODATA_value -9999\n", platform::kFaultOverflow},
      {"ncols 3\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 1\nNODATA_value 1e39\n", platform::kFaultOverflow},
      // A large grid that the file cannot fill.
      {"ncols 262144\nnrows 262144\nxllcorner 0\nyllcorner 0\ncellsize 1\nNODATA_value -9999\n1\n",
       platform::kFaultInputPastEnd},
      {"ncols 2048\nnrows 2049\nxllcorner 0\nyllcorner 0\ncellsize 1\nNODATA_value -9999\n1\n",
       platform::kFaultInputPastEnd},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    importAgrText(c.text);
    EXPECT_EQ(FIXErrCode, 86);
    EXPECT_EQ(FIXErrNumber, c.fault);
    EXPECT_EQ(RMHeader[0], before);
    EXPECT_EQ(RMFileName[0], "<Modell>");
    EXPECT_EQ(RMMat[0].xhi(), 4 + 16);
  }
  h->answerOpen(file("missing.agr"));
  EXCAgrImport();
  EXPECT_EQ(FIXErrCode, 86);
  // A sparse file long enough for 262144 x 262144 values: far beyond memory.
  writeFile("sparse.agr", "ncols 262144\nnrows 262144\nxllcorner 0\nyllcorner 0\ncellsize 1\nNODATA_value -9999\n");
  std::filesystem::resize_file(file("sparse.agr"), uintmax_t{150} << 30);
  importAgr("sparse.agr");
  EXPECT_EQ(FIXErrCode, 86);
  EXPECT_EQ(FIXErrNumber, platform::kFaultOutOfMemory);
  EXPECT_EQ(RMHeader[0], before);
}

TEST_F(AgrImportTest, HostileDataStaysBoundedAndLinear) {
  // A header line of 30 MB words passed over; a data line of 60 MB: one huge
  // piece of digits, then very many values beyond the grid; "nan" and bytes
  // above 0x7F read as 0.
  std::string text = "ncols 4\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 1\nNODATA_value -9999\n";
  for (int i = 0; i < 3'000'000; ++i) text += "word \t ";
  text += "\n1e-999 nan \xff\xfe ";
  text += std::string(30'000'000, '9');
  text += ' ';
  for (int i = 0; i < 3'000'000; ++i) text += "1.25 -7 ";
  writeFile("big.agr", text);
  importAgr("big.agr");
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(px(1, 2), 0);
  EXPECT_EQ(px(2, 2), 0);
  EXPECT_EQ(px(3, 2), 0);
  EXPECT_EQ(px(4, 2), 1e38f);
  EXPECT_EQ(px(1, 1), 1.25f);
  EXPECT_EQ(px(4, 1), -7);
}

TEST_F(AgrImportTest, CancelAndAbort) {
  h->cancelDialog();
  EXCAgrImport();
  EXPECT_EQ(FIXErrCode, 91);
  EXPECT_EQ(status(), "Arc Ascii Grid-Import abgebrochen");

  // The first poll comes after the line that leaves grid row 20 current:
  // the 19th.
  std::string text = "ncols 2\nnrows 50\nxllcorner 0\nyllcorner 0\ncellsize 1\nNODATA_value -9999\n";
  for (int r = 1; r <= 50; ++r) text += std::to_string(r) + " " + std::to_string(r) + "\n";
  h->onDoEvents(1, [] { FIXAbortSignal = -1; });
  importAgrText(text);
  EXPECT_EQ(FIXErrCode, 90);
  EXPECT_EQ(status(), "Arc Ascii Grid-Import: abgebrochen.");
  EXPECT_EQ(RMMat[0].at(1, 50, 1), 1);
  EXPECT_EQ(RMMat[0].at(1, 32, 1), 19);
  EXPECT_EQ(RMMat[0].at(1, 31, 1), 0);
  EXPECT_EQ(cur(RMHeader[0].RadWLev), 255);
  EXPECT_TRUE(std::count(hf.text2.log.begin(), hf.text2.log.end(), "Arc Ascii Grid-Import: Adresse 20") == 1);
}

TEST_F(AgrImportTest, ThroughTheDispatcher) {
  exchangeTerrainBindCommands();
  writeFile("d.agr", "ncols 2\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 1\nNODATA_value -9999\n1 2 3 4\n");
  h->answerOpen(file("d.agr"));
  std::string n = "ArcAsciiGrid-Import", t = "NEW", s1, s2;
  int32_t i1 = 0, i2 = 0, i3 = 0, i4 = 0;
  double r1 = 0, r2 = 0;
  Squeeze(n, t, i1, i2, i3, i4, r1, r2, s1, s2);
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(RMOccupied[0], -1);
  EXPECT_EQ(RMMat[0].at(2, 1, 1), 4);
  for (const char* key : {"ArcAsciiGrid-Imp", "ArcAsciiGrid-Exp", "Dem-Import------", "Dem-Parser------"})
    EXPECT_NE(CMDBound(CMDFindKey(key)), nullptr) << key;
}

}  // namespace
