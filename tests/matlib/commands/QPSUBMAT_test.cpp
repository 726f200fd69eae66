// Matrix slots, matrix <-> image store, dump and the matrix commands.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QMSQUEEZ.h"
#include "fixlib/FIXLIB.h"
#include "matlib/IDALIB.h"
#include "matlib/commands/MatlibCommands.h"
#include "matlib/commands/QPSUBMAT.h"
#include "platform/fault.h"
#include "platform/headless/gtest.h"
#include "platform/locale.h"
#include "tests/core/core_fixture.h"

namespace {

// Each test starts with empty image stores and matrix slots, zero error codes and double
// arithmetic, with only the matrix library's commands bound. hf records what the commands show,
// and dir is a scratch directory named by process id.
class MatCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    HFInstall(&hf);
    for (int k = 0; k < RMStoreCount; ++k) {
      RMMat[k] = ImageMatrix{};
      RMHeader[k] = FIXHeader{};
      RMFileName[k].clear();
      RMOccupied[k] = 0;
    }
    for (auto& s : MATSlots) s = MATSlot{};
    FIXErrCode = 0;
    MATErrCode = 0;
    MATZidDigits = 0;
    // Option 1 selects double arithmetic; the inversion test shows that other values switch to
    // wider arithmetic and set MATZidDigits.
    OPTMatAriTyp = 1;
    // Unbinding first leaves only the commands bound by matlibBindCommands.
    CMDUnbindAll();
    matlibBindCommands();
    // The process id in the name keeps concurrent test processes out of each other's files.
    dir = std::filesystem::absolute("matcmd_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    CMDUnbindAll();
    HFInstall(nullptr);
    // MATZidDigits is reset here too because an inversion leaves it set for the next test.
    MATZidDigits = 0;
    std::filesystem::remove_all(dir);
  }

  // Runs the procedure bound to the key, as the dispatcher would.
  void run(const std::string& cmd, int32_t i1 = 0, std::string s1 = "") {
    // An ASSERT inside a void helper leaves only this helper. A missing key or unbound procedure
    // therefore stops the command from running and is reported as a failure.
    const int index = CMDFindKey(CMDKey(cmd));
    ASSERT_GE(index, 0) << cmd;
    const CMDProcedure* proc = CMDBound(index);
    ASSERT_NE(proc, nullptr) << cmd;
    // The command sees type "NIL" and zeros for every parameter except the first integer and the
    // first string.
    std::string name = cmd, type = "NIL", s2;
    int32_t i2 = 0, i3 = 0, i4 = 0;
    double r1 = 0, r2 = 0;
    CMDParams p{name, type, i1, i2, i3, i4, r1, r2, s1, s2};
    (*proc)(p);
  }

  // Store 0: a 3 x 2 one-band image, pixel (x, y) = 10 y + x; margin -1.
  void makeImage() {
    // Pixels go through at(x, y, band) with indices from 1. The header fields carry the size that
    // the conversions check against the array.
    RMMat[0].redimImage(3, 2, 1, -1.0f);
    for (int y = 1; y <= 2; ++y)
      for (int x = 1; x <= 3; ++x) RMMat[0].at(x, y, 1) = static_cast<float>(10 * y + x);
    RMHeader[0].ImgXXXX = {3, 0};
    RMHeader[0].ImgYYYY = {2, 0};
    RMHeader[0].ImgNofB = {1, 0};
    // -1 is the occupied mark that MatToRM also sets.
    RMOccupied[0] = -1;
  }

  // Builds a matrix row by row with indices from 1. The column count comes from the first row, so
  // every row must have that length.
  static MATMatrix mat(std::initializer_list<std::initializer_list<double>> rows) {
    MATMatrix m(static_cast<int32_t>(rows.size()), static_cast<int32_t>(rows.begin()->size()));
    int32_t i = 1;
    for (const auto& r : rows) {
      int32_t j = 1;
      for (double v : r) m(i, j++) = v;
      ++i;
    }
    return m;
  }

  std::string file(const std::string& name) const { return (dir / name).string(); }

  platform::headless::ScopedHeadless h;
  HFHeadless hf;
  std::filesystem::path dir;
};

TEST_F(MatCommands, ImageToMatrixAndBack) {
  makeImage();
  // Rows come out bottom up: image row y = 2 becomes matrix row 1, so pixel (1, 2) = 21 lands at
  // (1, 1).
  run("MatFromRM");
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(MATSlots[3].Matrix, mat({{21, 22, 23}, {11, 12, 13}}));

  // Slot 1 is the input of MatToRM. The two huge values check clamping to plus and minus 1e38 at
  // the mirrored positions: (2, 3) maps to pixel (3, 1) and (1, 1) maps to pixel (1, 2).
  MATSlots[1].Matrix = MATSlots[3].Matrix;
  MATSlots[1].Matrix(2, 3) = 1e300;
  MATSlots[1].Matrix(1, 1) = -1e300;
  // A name set beforehand checks that MatToRM overwrites it with its own label.
  RMFileName[0] = "alt.fix";
  run("MatToRM");
  EXPECT_EQ(FIXErrCode, 0);
  const FIXHeader& hdr = RMHeader[0];
  EXPECT_EQ(hdr.ImgXXXX.lo, 3);
  EXPECT_EQ(hdr.ImgYYYY.lo, 2);
  EXPECT_EQ(hdr.ImgNofB.lo, 1);
  EXPECT_EQ(hdr.ImgDTyp.trimmed(), "SINGLE");
  EXPECT_EQ(hdr.RadMode.trimmed(), "MONO");
  EXPECT_EQ(RMOccupied[0], -1);
  EXPECT_EQ(RMFileName[0], "<Bild aus MAT-Matrix erzeugt>");
  const ImageMatrix& a = RMMat[0];
  // The new array reaches 16 cells past the image on each side: x runs from 1 - 16 to 3 + 16, and
  // y from -15 to 2 + 16. That border holds 0, not the -1 margin of makeImage.
  EXPECT_EQ(a.xlo(), -15);
  EXPECT_EQ(a.xhi(), 19);
  EXPECT_EQ(a.ylo(), -15);
  EXPECT_EQ(a.yhi(), 18);
  EXPECT_EQ(a.nb(), 1);
  for (int64_t y = a.ylo(); y <= a.yhi(); ++y)
    for (int64_t x = a.xlo(); x <= a.xhi(); ++x) {
      float expect = 0.0f;
      if (x >= 1 && x <= 3 && y >= 1 && y <= 2) expect = static_cast<float>(10 * y + x);
      if (x == 3 && y == 1) expect = 1e38f;
      if (x == 1 && y == 2) expect = -1e38f;
      EXPECT_EQ(a.at(x, y, 1), expect) << x << "," << y;
    }
  // The command route showed store 0 once, with false as the second value.
  ASSERT_EQ(hf.shownStores.size(), 1u);
  EXPECT_EQ(hf.shownStores[0], std::make_pair(0, false));

  // Without the show flag nothing is shown.
  MatToRM(MATSlots[1].Matrix, RMMat[5], 5, 0);
  EXPECT_EQ(hf.shownStores.size(), 1u);
  EXPECT_EQ(RMOccupied[5], -1);
}

TEST_F(MatCommands, BadStoresAndHeadersAreFaultNine) {
  makeImage();
  MATMatrix M = mat({{7}});
  // Returns the fault number thrown, or 0 when the call returns normally.
  auto faultOf = [](auto&& f) {
    try {
      f();
    } catch (const platform::RuntimeFault& e) {
      return e.number;
    }
    return 0;
  };
  // Store numbers 32 and -1 are rejected in both directions, as are a header width larger than the
  // array, a width of 0, and a store without an array.
  EXPECT_EQ(faultOf([&] { MatFromRM(RMMat[0], 32, M); }), 9);
  EXPECT_EQ(faultOf([&] { MatFromRM(RMMat[0], -1, M); }), 9);
  EXPECT_EQ(faultOf([&] { MatToRM(M, RMMat[0], 32, 0); }), 9);
  RMHeader[0].ImgXXXX = {40, 0};  // more columns than the array holds
  EXPECT_EQ(faultOf([&] { MatFromRM(RMMat[0], 0, M); }), 9);
  RMHeader[0].ImgXXXX = {0, 0};
  EXPECT_EQ(faultOf([&] { MatFromRM(RMMat[0], 0, M); }), 9);
  RMMat[0] = ImageMatrix{};  // a store without an array
  RMHeader[0].ImgXXXX = {3, 0};
  EXPECT_EQ(faultOf([&] { MatFromRM(RMMat[0], 0, M); }), 9);
  // A failed conversion leaves the target matrix and the store's occupied mark as they were.
  EXPECT_EQ(M, mat({{7}}));
  EXPECT_EQ(RMOccupied[0], -1);
}

// Options 2 to 5 choose 40, 80, 160 and 320 digits. Option 1, and the out-of-range 6 and 0, use
// double arithmetic with MATZidDigits 0. [[2, 1], [1, 3]] has determinant 5, so its inverse has
// (1, 1) = 3 / 5 = 0.6 and (2, 1) = -1 / 5 = -0.2 in every mode.
TEST_F(MatCommands, InversionFollowsTheArithmeticOption) {
  MATSlots[1].Matrix = mat({{2, 1}, {1, 3}});
  struct Case {
    int32_t option;
    int16_t digits;
    const char* firstText;
  };
  for (const Case c : {Case{1, 0, "Matrixinversion in Double-Arithmetik ..."},
                       Case{2, 40, "Matrixinversion in 40-stelliger Zid-Arithmetik ..."},
                       Case{3, 80, "Matrixinversion in 80-stelliger Zid-Arithmetik ..."},
                       Case{4, 160, "Matrixinversion in 160-stelliger Zid-Arithmetik ..."},
                       Case{5, 320, "Matrixinversion in 320-stelliger Zid-Arithmetik ..."},
                       Case{6, 0, "Matrixinversion in Double-Arithmetik ..."},
                       Case{0, 0, "Matrixinversion in Double-Arithmetik ..."}}) {
    OPTMatAriTyp = c.option;
    // Clearing the log and slot 3 each round keeps text and results from an earlier option from
    // passing for this one.
    hf.text2.log.clear();
    MATSlots[3].Matrix = MATMatrix();
    run("MatInvers");
    EXPECT_EQ(MATZidDigits, c.digits) << c.option;
    ASSERT_FALSE(hf.text2.log.empty());
    EXPECT_EQ(hf.text2.log.front(), c.firstText);
    EXPECT_NEAR(MATSlots[3].Matrix(1, 1), 0.6, 1e-15) << c.option;
    EXPECT_NEAR(MATSlots[3].Matrix(2, 1), -0.2, 1e-15) << c.option;
    EXPECT_EQ(FIXErrCode, 0);
  }
  // The library's codes reach the dispatcher.
  MATSlots[1].Matrix = MATMatrix(2, 3);
  // A non-square matrix for inversion ends with code 20 in FIXErrCode, and so do sizes 2 x 3 and 3
  // x 3 for addition. Slots 1 and 2 are the inputs and slot 3 the result.
  run("MatInvers");
  EXPECT_EQ(FIXErrCode, 20);
  MATSlots[2].Matrix = MATMatrix(3, 3);
  run("MatAdd");
  EXPECT_EQ(FIXErrCode, 20);
  MATSlots[1].Matrix = mat({{1, 2}, {3, 4}});
  MATSlots[2].Matrix = mat({{1, 0}, {0, 1}});
  // [[1, 2], [3, 4]] plus the identity gives [[2, 2], [3, 5]], and the product with the identity
  // returns slot 1 unchanged.
  run("MatAdd");
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(MATSlots[3].Matrix, mat({{2, 2}, {3, 5}}));
  run("MatMul");
  EXPECT_EQ(MATSlots[3].Matrix, MATSlots[1].Matrix);
  EXPECT_EQ(hf.text2.text(), "Matrixmultiplikation: Fertig.");
}

TEST_F(MatCommands, ReadWriteAndUnknownNames) {
  MATSlots[3].Matrix = mat({{1.5, -2}, {0, 4}});
  MATSlots[3].USERCOM = "eigener Kommentar";
  MATSlots[3].USER1 = 7;
  MATSlots[3].USER2 = 8;
  const std::string f = file("k.mat");
  run("MatWrite", 0, f);
  EXPECT_EQ(FIXErrCode, 0);
  // The first integer names the slot to read into. The file keeps the matrix but not the user
  // comment or the two user fields, which read back as the fixed comment and 1, 1.
  run("MatRead", 4, f);
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(MATSlots[4].Matrix, MATSlots[3].Matrix);
  EXPECT_EQ(MATSlots[4].USERCOM, "QUOREL Matrixdatei");
  EXPECT_EQ(MATSlots[4].USER1, 1);
  EXPECT_EQ(MATSlots[4].USER2, 1);

  // Slots 0, 5 and -1 lie outside 1 to 4, so reading into them changes no slot and sets no error
  // code.
  for (int32_t n : {0, 5, -1}) {
    const auto before = MATSlots;
    run("MatRead", n, f);
    EXPECT_EQ(FIXErrCode, 0);
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(MATSlots[k].Matrix, before[k].Matrix);
  }
  // A missing file gives code 24.
  run("MatRead", 2, file("fehlt.mat"));
  EXPECT_EQ(FIXErrCode, 24);

  // Command names must match exactly. Different case, a trailing space, a longer name or an empty
  // one each set 24 in both MATErrCode and FIXErrCode.
  for (const char* name : {"matadd", "MatAdd ", "MatAddieren", ""}) {
    FIXErrCode = 0;
    SUBMatCommand(name, 0, "");
    EXPECT_EQ(MATErrCode, 24) << name;
    EXPECT_EQ(FIXErrCode, 24) << name;
  }
}

TEST_F(MatCommands, DumpCells) {
  struct Case {
    double v;
    const char* text;
  };
  // Every cell is 14 characters, right-aligned, and uses a point under either decimal separator.
  // 9999.5, -999.5 and 2e-6 keep fixed form with eight decimals. 10000, -1234.5 and 1e-6 switch to
  // two decimals with an exponent, and 1e200 is capped at 9.90E+99.
  for (char sep : {'.', ','}) {
    platform::setDecimalSeparator(sep);
    for (const Case c : {Case{0.5, "0.50000000"}, Case{1234.5, "1234.50000000"}, Case{-1234.5, "-1.23E+03"},
                         Case{0, "0.00000000"}, Case{1e-6, "1.00E-06"}, Case{12345, "1.23E+04"},
                         Case{-999.5, "-999.50000000"}, Case{9999.5, "9999.50000000"}, Case{10000, "1.00E+04"},
                         Case{-1e-7, "-1.00E-07"}, Case{2e-6, "0.00000200"}, Case{1e200, "9.90E+99"},
                         Case{-1e200, "-9.90E+99"}}) {
      const std::string cell = MatDumpCell(c.v);
      EXPECT_EQ(cell.size(), 14u) << c.v;
      EXPECT_EQ(cell, std::string(14 - std::string(c.text).size(), ' ') + c.text) << c.v << " " << sep;
    }
  }
  // Restores the separator so later tests see the default.
  platform::setDecimalSeparator('.');
}

TEST_F(MatCommands, DumpWindowAndLayout) {
  MATSlots[1].Matrix = mat({{0.5, 1234.5}, {-1234.5, 0}});
  // The string parameter only names the file in the caption; the size that follows it is rows,
  // then columns.
  run("MatDump", 0, "k.mat");
  ASSERT_EQ(hf.textWindowShows.size(), 1u);
  const auto& [w, modal] = hf.textWindowShows[0];
  EXPECT_TRUE(modal);
  EXPECT_EQ(w.caption, "Matrixdump der Datei \xC2\xBBk.mat\xC2\xAB (2,2)");
  EXPECT_TRUE(w.locked);
  EXPECT_TRUE(w.monospaced);
  EXPECT_EQ(w.helpPage, "Matrizen");
  // Rows end in CRLF, with one 14-character cell per column.
  EXPECT_EQ(w.text, "    0.50000000 1234.50000000\r\n     -1.23E+03    0.00000000\r\n");
  EXPECT_EQ(FIXErrCode, 0);

  // A 70 x 70 matrix shows 60 rows and 60 columns. Each row ends with "  ...", and a last line
  // without CRLF marks the cut rows under each column.
  MATSlots[1].Matrix = MATMatrix(70, 70);
  run("MatDump", 0, "gross.mat");
  const std::string& t = hf.textWindowShows.back().first.text;
  std::string row;
  for (int k = 0; k < 60; ++k) row += "    0.00000000";
  row += "  ...\r\n";
  std::string expect;
  for (int j = 0; j < 60; ++j) expect += row;
  for (int k = 0; k < 60; ++k) expect += "     ...  ";
  EXPECT_EQ(t, expect);
  EXPECT_EQ(hf.textWindowShows.back().first.caption, "Matrixdump der Datei \xC2\xBBgross.mat\xC2\xAB (70,70)");
}

}  // namespace

namespace {

// Through the dispatcher: the table's types around the commands.
class MatSqueeze : public CoreStateTest {
 protected:
  MatSqueeze() : CoreStateTest("matsqz_") {}
  // On top of the core state, the slots are emptied and the matrix commands bound, so Squeeze
  // reaches them by name and type.
  void SetUp() override {
    CoreStateTest::SetUp();
    for (auto& s : MATSlots) s = MATSlot{};
    matlibBindCommands();
  }
  void TearDown() override {
    // MATZidDigits is reset before the base teardown because the 160-digit inversion below leaves
    // it set.
    MATZidDigits = 0;
    CoreStateTest::TearDown();
  }
  void squeeze(std::string name, std::string type, int32_t i1 = 0, std::string s1 = "") {
    std::string s2;
    int32_t i2 = 0, i3 = 0, i4 = 0;
    double r1 = 0, r2 = 0;
    Squeeze(name, type, i1, i2, i3, i4, r1, r2, s1, s2);
  }
};

TEST_F(MatSqueeze, CommandsRunAndReportThroughTheDispatcher) {
  MATSlots[1].Matrix = MATMatrix(2, 3);
  // The failed inversion reports 20 and leaves slot 3 empty.
  squeeze("MatInvers", "NIL");
  EXPECT_EQ(FIXErrCode, 20);
  EXPECT_EQ(MATSlots[3].Matrix, MATMatrix());

  MATSlots[1].Matrix = MATMatrix(2, 2);
  MATSlots[1].Matrix(1, 1) = 4;
  MATSlots[1].Matrix(2, 2) = 0.5;
  // Option 4 means 160 digits; diag(4, 0.5) inverts to diag(0.25, 2).
  OPTMatAriTyp = 4;
  squeeze("MatInvers", "NIL");
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(MATZidDigits, 160);
  EXPECT_DOUBLE_EQ(MATSlots[3].Matrix(1, 1), 0.25);
  EXPECT_DOUBLE_EQ(MATSlots[3].Matrix(2, 2), 2);

  MATSlots[1].Matrix = MATSlots[3].Matrix;
  // With type "NEW" the result becomes store 0. Matrix (1, 1) = 0.25 lands at pixel (1, 2) because
  // rows are stored bottom up.
  squeeze("MatToRM", "NEW");
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(RMOccupied[0], -1);
  EXPECT_EQ(RMHeader[0].ImgXXXX.lo, 2);
  EXPECT_FLOAT_EQ(RMMat[0].at(1, 2, 1), 0.25f);

  const std::string f = file("k.mat");
  // Slot 3 is refilled from the store, written, and read into slot 2, which must then match it.
  squeeze("MatFromRM", "NIL");
  squeeze("MatWrite", "NIL", 0, f);
  EXPECT_EQ(FIXErrCode, 0);
  squeeze("MatRead", "NIL", 2, f);
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(MATSlots[2].Matrix, MATSlots[3].Matrix);
  EXPECT_EQ(MATSlots[2].USERCOM, "QUOREL Matrixdatei");
}

}  // namespace
