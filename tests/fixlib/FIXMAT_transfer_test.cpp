// Whole-image transfers: clear, read and write Fix files and raw files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "fixlib/FIXLIB.h"
#include "tests/fixlib/fix_test_util.h"
#include "platform/fault.h"
#include "platform/headless/gtest.h"
#include "tests/judge.h"

namespace fs = std::filesystem;

namespace {

// Keeps every text a status sink receives.
class RecordingStatus : public platform::StatusSink {
 public:
  // Each text is appended, not replaced, so a test can check the opening message, any row report
  // and the closing message of one call; text() answers the latest text, or an empty string before
  // the first.
  void setText(const std::string& t) override { texts.push_back(t); }
  std::string text() const override { return texts.empty() ? std::string() : texts.back(); }
  void refresh() override {}
  std::vector<std::string> texts;
  // Collects the row number of every text holding ": Zeile ", read from eight characters past the
  // match, the marker's length: "Vollbild (Band I) schreiben: Zeile 16" gives 16. Opening, closing
  // and abort texts lack the marker and are skipped.
  std::vector<int> rowsReported() const {
    std::vector<int> rows;
    for (const auto& t : texts) {
      const size_t k = t.find(": Zeile ");
      if (k != std::string::npos) rows.push_back(std::stoi(t.substr(k + 8)));
    }
    return rows;
  }
};

using fixtest::bytesOf;
using fixtest::elementAt;
using fixtest::header;
using fixtest::writeBytes;

// Files of one test live in a fresh folder below the current directory.
class FixMatTest : public ::testing::Test {
 protected:
  // Each test gets a folder named after it, so tests never see each other's files; removing it
  // first clears what an earlier run left behind.
  void SetUp() override {
    dir = fs::current_path() / ("fixmat_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // These library values are process-wide; without the reset a clear value, error code, abort
    // request or raw mode left by one test would change the next one.
    FIXClearValue = 0.0f;
    FIXErrCode = 0;
    FIXAbortSignal = 0;
    FIXRawMode.clear();
  }
  // The numpy test sets FIXClearValue to -1 and never puts it back, so it is reset here as well.
  void TearDown() override {
    FIXClearValue = 0.0f;
    fs::remove_all(dir);
  }
  std::string path(const std::string& name) const { return (dir / name).string(); }
  // Names in the folder, so that a stray temporary file is seen.
  std::vector<std::string> folderNames() const {
    // Bare file names, not paths, so tests compare them with literal names.
    std::vector<std::string> n;
    for (const auto& e : fs::directory_iterator(dir)) n.push_back(e.path().filename().string());
    return n;
  }
  fs::path dir;
  platform::headless::ScopedHeadless h;
};

// Exactly representable values of each type, so that a round trip returns them.
struct TypeCase {
  const char* typ;
  float (*value)(int x, int y, int b);
};
// Other tests pick entries by position, kTypes[5] for SHORT and kTypes[9] for FIXPOINT, and the
// GDAL test's idx fields count into this order.
const TypeCase kTypes[] = {
    {"VOID", [](int, int, int) { return 0.0f; }},
    {"BINARY", [](int x, int y, int b) { return ((x + y + b) % 3 == 0) ? 255.0f : 0.0f; }},
    {"NONARY", [](int x, int y, int b) { return static_cast<float>((x * 3 + y + b) % 9) * 31.875f; }},
    {"BYTE", [](int x, int y, int b) { return static_cast<float>((x * 7 + y * 13 + b * 50) % 256); }},
    {"CHAR", [](int x, int y, int b) { return static_cast<float>((x * 7919 + y * 104729 + b) % 65536); }},
    {"SHORT", [](int x, int y, int b) { return static_cast<float>((x * 7919 + y * 1047 + b) % 65536 - 32768); }},
    {"RELIEF", [](int x, int y, int b) { return static_cast<float>((x * 37 + y * 11 + b) % 4999 - 2499) / 10.0f; }},
    {"TETRABYT", [](int x, int y, int b) { return static_cast<float>((x * 1000003 + y * 17 + b) % 16000000) * 256.0f; }},
    {"INTEGER", [](int x, int y, int b) { return static_cast<float>(x * 100003 - y * 7777 + b) - 50000.0f; }},
    {"FIXPOINT", [](int x, int y, int b) { return static_cast<float>(x * 1234 - y * 777 + b) / 10000.0f; }},
    {"SINGLE", [](int x, int y, int b) { return std::ldexp(1.0f + x * 0.001f, y - b * 3) * (x % 2 ? -1 : 1); }},
    {"OCTABYTE", [](int x, int y, int b) { return static_cast<float>(x * 31 + y + b) * 10000.0f; }},
    {"LONG", [](int x, int y, int b) { return static_cast<float>(x * 31 - y * 97 + b) * 10000.0f; }},
    {"CURRENCY", [](int x, int y, int b) { return static_cast<float>(x * 31 - y * 97 + b) * 0.5f; }},
    {"DOUBLE", [](int x, int y, int b) { return std::ldexp(1.0f + x * 0.01f, y * 5 - b) * (y % 2 ? -1 : 1); }},
    {"COMPLEX", [](int x, int y, int b) { return static_cast<float>(x) * 0.1f - static_cast<float>(y * b); }},
};

// The loops overwrite only the inside 1..X by 1..Y of each band, so the margin keeps the value
// redimImage gave it.
void fillImage(ImageMatrix& m, int X, int Y, int NoB, float (*value)(int, int, int), float margin) {
  m.redimImage(X, Y, NoB, margin);
  for (int b = 1; b <= NoB; ++b)
    for (int y = 1; y <= Y; ++y)
      for (int x = 1; x <= X; ++x) m.at(x, y, b) = value(x, y, b);
}

}  // namespace

// ---- round trip and layout -------------------------------------------------------------

TEST_F(FixMatTest, EveryTypeRoundTripsWithTheFileLengthAndMarginsOfTheFormat) {
  const int X = 37, Y = 5, NoB = 2;
  for (const auto& c : kTypes) {
    SCOPED_TRACE(c.typ);
    FIXHeader hw = header(X, Y, NoB, c.typ);
    ImageMatrix src;
    fillImage(src, X, Y, NoB, c.value, 777.0f);  // the written margin must not come back
    const std::string f = path(std::string(c.typ) + ".fix");
    FIXMatWrite(hw, src, f);
    ASSERT_EQ(FIXErrCode, 0);
    EXPECT_EQ(hw.ImgTyp2.str(), "03.01.17");
    // The file is the 512-byte header, then NoB times Y rows of R bytes; for VOID R is zero, so
    // its file is the header alone.
    const int64_t R = FIXSlotLen(FIXTypeOf(c.typ), X);
    EXPECT_EQ(static_cast<int64_t>(fs::file_size(f)), 512 + NoB * Y * R);

    // The source margin holds 777 and the read fills margins with -9999, so a 777 outside the
    // image would mean margin values were stored. It is reset right after, before any assertion
    // can end the test.
    FIXClearValue = -9999.0f;
    FIXHeader hr;
    ImageMatrix got;
    FIXMatRead(hr, got, f);
    FIXClearValue = 0.0f;
    ASSERT_EQ(FIXErrCode, 0);
    EXPECT_EQ(hr.ImgDTyp.trimmed(), c.typ);
    // The read sizes the matrix itself, sixteen elements beyond the image on each side: -15 to 0
    // and X+1 to X+16.
    ASSERT_EQ(got.xlo(), -15);
    ASSERT_EQ(got.xhi(), X + 16);
    ASSERT_EQ(got.ylo(), -15);
    ASSERT_EQ(got.yhi(), Y + 16);
    ASSERT_EQ(got.bhi(), NoB);
    // Only the first three mismatches of each type are reported, so a broken type cannot flood the
    // log; any mismatch still fails the test.
    int bad = 0;
    for (int b = 1; b <= NoB; ++b)
      for (int y = -15; y <= Y + 16; ++y)
        for (int x = -15; x <= X + 16; ++x) {
          const bool inside = x >= 1 && x <= X && y >= 1 && y <= Y;
          const float want = inside ? c.value(x, y, b) : -9999.0f;
          if (got.at(x, y, b) != want && bad++ < 3)
            ADD_FAILURE() << "x " << x << " y " << y << " b " << b << ": " << got.at(x, y, b) << " != " << want;
        }
  }
}

TEST_F(FixMatTest, RowsLieInThirtyTwoByteSlotsBandAfterBandBottomRowFirst) {
  // A two-band BINARY image 257 wide: rows of 33 bytes padded to 64, band 2 at 512 + 64 Y.
  const int X = 257, Y = 3;
  // Width 257 makes the packed row 33 bytes, one past a 32-byte slot, so each row takes 64 bytes
  // and band 2 starts at 512 + 64 * 3 = 704.
  FIXHeader hd = header(X, Y, 2, "BIN");
  ImageMatrix m;
  m.redimImage(X, Y, 2, 0.0f);
  // Pixels pack least significant bit first: x = 1 is bit 0 of byte 0, x = 8 bit 7, and x = 257
  // falls in byte (257 - 1) / 8 = 32, bit 0. The top row y = 3 is third in the file, at 512 + 2 *
  // 64, as the bottom row comes first.
  m.at(1, 1, 1) = 255;    // bottom row, first pixel: bit 0 of the first row byte
  m.at(8, 3, 1) = 255;    // top row: bit 7
  m.at(257, 1, 2) = 255;  // the last pixel of band 2's first row: byte 32, bit 0
  const std::string f = path("bin.fix");
  FIXMatWrite(hd, m, f);
  ASSERT_EQ(FIXErrCode, 0);
  const std::string d = bytesOf(f);
  ASSERT_EQ(d.size(), 512u + 2 * 3 * 64);
  EXPECT_EQ(d.substr(0, 8), "FIXIMAGE");
  EXPECT_EQ(static_cast<uint8_t>(d[512]), 0x01);
  EXPECT_EQ(static_cast<uint8_t>(d[512 + 2 * 64]), 0x80);
  EXPECT_EQ(static_cast<uint8_t>(d[512 + 64 * Y + 32]), 0x01);
  // Padding is zero.
  for (int k = 33; k < 64; ++k) EXPECT_EQ(d[512 + k], 0) << k;
}

// ---- conversions at the limits (whole-image forms) ----------------------------------------

struct ConvCase {
  const char* typ;
  float pixel;
  int64_t stored;  // the stored element in its signed reading
  float readBack;
};

// Reads the single stored element at offset 512 by the width FIXPackedLen gives one pixel: 1-byte
// types and CHAR unsigned, the other 2-, 4- and 8-byte types signed. SINGLE yields 0 since the
// table holds no SINGLE case; an OCTABYTE of all ones reads as -1.
int64_t storedElement(const std::string& d, FixDType t) {
  switch (FIXPackedLen(t, 1)) {
    case 1: return elementAt<uint8_t>(d, 512);
    case 2: return t == FIXT_CHA ? elementAt<uint16_t>(d, 512) : elementAt<int16_t>(d, 512);
    case 4: return t == FIXT_SIN ? 0 : elementAt<int32_t>(d, 512);
    default: return elementAt<int64_t>(d, 512);
  }
}

// Each case writes a one-pixel image and checks the stored element and the value read back. Ties
// go to the even integer (2.5 stores 2, 127.5 stores 128), values out of range clamp (BYTE 300 to
// 255, CHAR -5 to 0), and NaN stores a fixed value per type, such as 0 for BYTE and the lowest
// value for SHORT and INTEGER.
TEST_F(FixMatTest, ValuesAreLimitedAndRoundedAsTheWholeImageWritersStoreThem) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // RELIEF stores tenths up to 2500 and whole units beyond: 2500 stores 25000, -3000 stores -25000
  // - 500 = -25500, and 20000 would need 25000 + 17500 = 42500, clamps to 32767 and so reads back
  // as 2500 + 7767 = 10267. FIXPOINT stores ten-thousandths: 1.23456 stores 12346.
  const ConvCase cases[] = {
      {"BINARY", 127.4f, 0, 0},
      {"BINARY", 127.5f, 1, 255},
      {"BINARY", nan, 1, 255},
      {"NONARY", 15.9375f, 0, 0},
      {"NONARY", 47.8125f, 2, 63.75f},
      {"NONARY", 300, 8, 255},
      {"NONARY", -1, 0, 0},
      {"BYTE", 127.5f, 128, 128},
      {"BYTE", 2.5f, 2, 2},
      {"BYTE", 300, 255, 255},
      {"BYTE", nan, 0, 0},
      {"CHAR", -5, 0, 0},
      {"CHAR", 70000, 65535, 65535},
      {"SHORT", nan, -32768, -32768},
      {"RELIEF", 123.45f, 1234, 123.4f},
      {"RELIEF", 2500, 25000, 2500},
      {"RELIEF", -3000, -25500, -3000},
      {"RELIEF", 20000, 32767, 10267},
      {"RELIEF", -9999, -32499, -9999},
      {"TETRABYT", 3e9f, static_cast<int32_t>(3000000000u), 3e9f},
      {"TETRABYT", -1, 0, 0},
      {"INTEGER", 2147483648.0f, 2147483647, 2147483648.0f},
      {"INTEGER", nan, -2147483647 - 1, -2147483648.0f},
      {"FIXPOINT", 1.23456f, 12346, 1.2346f},
      {"FIXPOINT", 300000, 2147483647, 214748.3647f},
      {"LONG", 9223372036854775808.0f, 9223371803852800000LL, 9223372036854775808.0f},
      {"LONG", nan, 9223372036850000000LL, 9223372036854775808.0f},
      {"LONG", -1e30f, -9223372036850000000LL, -9223372036854775808.0f},
      {"OCTABYTE", 1e20f, -1, 18446744073709551616.0f},
      {"OCTABYTE", -5, 0, 0},
      {"CURRENCY", 1e15f, 9223372036850000000LL, 922337203685000.0f},
      {"CURRENCY", nan, 9223372036850000000LL, 922337203685000.0f},
      {"CURRENCY", -1e15f, -9223372036850000000LL, -922337203685000.0f},
      {"CURRENCY", -9999, -99990000, -9999},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.typ) + " " + std::to_string(c.pixel));
    FIXHeader hd = header(1, 1, 1, c.typ);
    ImageMatrix m;
    m.redimImage(1, 1, 1, 0.0f);
    m.at(1, 1, 1) = c.pixel;
    const std::string f = path("c.fix");
    FIXMatWrite(hd, m, f);
    ASSERT_EQ(FIXErrCode, 0);
    const std::string d = bytesOf(f);
    EXPECT_EQ(storedElement(d, FIXTypeOf(c.typ)), c.stored);
    ImageMatrix r;
    FIXMatRead(hd, r, f);
    ASSERT_EQ(FIXErrCode, 0);
    EXPECT_EQ(r.at(1, 1, 1), c.readBack);
  }
}

TEST_F(FixMatTest, StoredDoublesBeyondSinglesAndNegativeNaNReadAsZeroAndEmpty) {
  FIXHeader hd = header(4, 1, 1, "DOUBLE");
  ImageMatrix m;
  m.redimImage(4, 1, 1, 0.0f);
  const std::string f = path("d.fix");
  // The zero image is written only for a valid header and layout; its one row of four 8-byte
  // elements is then replaced at offset 512 in host byte order.
  FIXMatWrite(hd, m, f);
  std::string d = bytesOf(f);
  const double vals[4] = {-std::numeric_limits<double>::quiet_NaN(), 1e39, 2.5, -1e-300};
  std::memcpy(d.data() + 512, vals, sizeof vals);
  writeBytes(f, d);
  ImageMatrix r;
  FIXMatRead(hd, r, f);
  ASSERT_EQ(FIXErrCode, 0);
  // Negative NaN reads as -9999, and 1e39, beyond the largest float, reads as 0; -1e-300
  // underflows to zero.
  EXPECT_EQ(r.at(1, 1, 1), -9999.0f);
  EXPECT_EQ(r.at(2, 1, 1), 0.0f);
  EXPECT_EQ(r.at(3, 1, 1), 2.5f);
  EXPECT_EQ(r.at(4, 1, 1), -0.0f);
}

// ---- clear ---------------------------------------------------------------------------

TEST_F(FixMatTest, ClearFillsBandsFromTheVectorAndEverythingElseWithTheClearValue) {
  // With clear value -9999 and a vector for band 1 only, band 1's inside becomes 42 and the
  // margins and bands 2 and 3 the clear value, after the old 1 by 1 matrix is resized to the
  // header.
  FIXClearValue = -9999.0f;
  FIXHeader hd = header(3, 2, 3, "SIN");
  ImageMatrix m;
  m.redimImage(1, 1, 1, 5.0f);
  RecordingStatus st;
  platform::MemoryProgressSink pr;
  const float one[1] = {42.0f};
  FIXMatClear(hd, m, FixBandValues(one, 1, 1), &st, &pr);
  ASSERT_EQ(FIXErrCode, 0);
  ASSERT_EQ(m.bhi(), 3);
  for (int b = 1; b <= 3; ++b)
    for (int y = -15; y <= 18; ++y)
      for (int x = -15; x <= 19; ++x) {
        const bool inside = x >= 1 && x <= 3 && y >= 1 && y <= 2;
        ASSERT_EQ(m.at(x, y, b), inside && b == 1 ? 42.0f : -9999.0f) << x << " " << y << " " << b;
      }
  EXPECT_EQ(st.texts.front(), "Vollbild wird gelöscht.");
  EXPECT_EQ(st.texts.back(), "Vollbild gelöscht.");
  // The clear walks rows -15 to Y + 16 = 18, so its first report is row 0; the progress maximum is
  // (Y + 16) / 16 = 18 / 16, and the value is back at 0 at the end.
  EXPECT_EQ(st.texts[1], "Vollbild (Band I) löschen : Zeile 0");
  EXPECT_EQ(pr.max(), 18.0 / 16.0);
  EXPECT_EQ(pr.value(), 0.0);

  // A vector with another lower bound, and no vector at all.
  const float two[2] = {1.0f, 2.0f};
  // Two values starting at band 2: bands 2 and 3 take 1 and 2, and band 1, which the vector does
  // not reach, takes the clear value.
  FIXMatClear(hd, m, FixBandValues(two, 2, 2));
  EXPECT_EQ(m.at(1, 1, 1), -9999.0f);
  EXPECT_EQ(m.at(1, 1, 2), 1.0f);
  EXPECT_EQ(m.at(1, 1, 3), 2.0f);
  FIXMatClear(hd, m, FixBandValues());
  EXPECT_EQ(m.at(2, 2, 2), -9999.0f);
}

TEST_F(FixMatTest, ClearRefusesAnEmptyVectorAndAMatrixBeyondMemoryAsCaughtFaults) {
  FIXHeader hd = header(4, 4, 1, "BYTE");
  ImageMatrix m;
  m.redimImage(1, 1, 1, 3.0f);
  // No vector at all clears every band, but an empty std::vector is caught as a subscript fault
  // and reported as code 59 with the fault number, not thrown.
  FIXMatClear(hd, m, std::vector<float>{});
  EXPECT_EQ(FIXErrCode, 59);
  EXPECT_EQ(FIXErrNumber, platform::kFaultSubscript);

  // 262144 squared by 255 single values exceeds memory; the allocation fault is caught and
  // reported, and m keeps its 1 by 1 shape with bounds up to 17.
  FIXHeader huge = header(262144, 262144, 255, "SINGLE");
  FIXMatClear(huge, m, FixBandValues());
  EXPECT_EQ(FIXErrCode, 59);
  EXPECT_EQ(FIXErrNumber, platform::kFaultOutOfMemory);
  EXPECT_EQ(FIXErrDescription, "Nicht genügend Speicher");
  EXPECT_EQ(m.xhi(), 17);  // untouched
  EXPECT_EQ(m.at(1, 1, 1), 3.0f);
}

// ---- bad input -------------------------------------------------------------------------

TEST_F(FixMatTest, ReadRefusesEmptyMissingForeignTruncatedAndUnreachableFiles) {
  // Each broken file is derived from the bytes of one good SHORT file, so each case differs from a
  // readable file in one respect.
  FIXHeader good = header(10, 6, 2, "SHORT");
  ImageMatrix src;
  src.redimImage(10, 6, 2, 1.0f);
  const std::string okFile = path("ok.fix");
  FIXMatWrite(good, src, okFile);
  const std::string full = bytesOf(okFile);

  writeBytes(path("empty.fix"), "");
  writeBytes(path("foreign.fix"), "FIXIMAGX" + full.substr(8));
  writeBytes(path("short.fix"), full.substr(0, full.size() - 1));
  // 300 bytes is shorter than the 512-byte header, yet the code is 52 like a short image, not 38
  // like the empty file.
  writeBytes(path("hdronly.fix"), full.substr(0, 300));
  fs::create_directory(path("adir"));
  // A header that promises far more than any file holds.
  FIXHeader lying = header(262144, 262144, 255, "DOUBLE");
  uint8_t disk[512];
  FIXHdrToBytes(lying, disk);
  // The header promises 262144 squared by 255 doubles but 1000 bytes follow; the length check
  // answers 52 rather than 59 from a failed allocation.
  writeBytes(path("lying.fix"), std::string(reinterpret_cast<char*>(disk), 512) + std::string(1000, '\0'));

  struct Case {
    const char* name;
    uint8_t code;
    int number;
  } cases[] = {
      {"empty.fix", 38, 0},
      {"missing.fix", 59, platform::kFaultFileNotFound},
      {"nofolder/x.fix", 59, platform::kFaultPathNotFound},
      {"adir", 59, platform::kFaultPathFileAccess},
      {"foreign.fix", 40, 0},
      {"short.fix", 52, 0},
      {"hdronly.fix", 52, 0},
      {"lying.fix", 52, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FIXHeader hd = header(2, 2, 1, "BYTE");
    const FIXHeader before = hd;
    ImageMatrix m;
    m.redimImage(2, 2, 1, 7.0f);
    // Cleared so a number left by an earlier case cannot pass the check.
    FIXErrNumber = 0;
    FIXMatRead(hd, m, path(c.name));
    EXPECT_EQ(FIXErrCode, c.code);
    if (c.number) {
      EXPECT_EQ(FIXErrNumber, c.number);
      EXPECT_FALSE(FIXErrDescription.empty());
    }
    if (c.code == 38) {
      EXPECT_EQ(hd, before);
    }
    // Bounds up to 18 come from redimImage(2, ...), so an unchanged xhi shows the matrix was
    // neither resized nor cleared.
    EXPECT_EQ(m.xhi(), 18);  // matrix untouched
    EXPECT_EQ(m.at(1, 1, 1), 7.0f);
  }
}

TEST_F(FixMatTest, AFailedWriteLeavesTheOldFileWholeAndNoTemporaryFile) {
  FIXHeader hd = header(5, 4, 1, "INTEGER");
  ImageMatrix m;
  m.redimImage(5, 4, 1, 9.0f);
  const std::string f = path("keep.fix");
  FIXMatWrite(hd, m, f);
  const std::string old = bytesOf(f);

  // The matrix is smaller than the header says: the failure reaches the caller.
  FIXHeader bigger = header(50, 40, 1, "INTEGER");
  // Setting 7 first makes its 0 after the throw show that the write reset it; the fault itself
  // reaches the caller as platform::RuntimeFault, not as a code.
  FIXErrCode = 7;
  EXPECT_THROW(FIXMatWrite(bigger, m, f), platform::RuntimeFault);
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(bytesOf(f), old);

  // A folder that does not exist, and a target that is a folder.
  EXPECT_THROW(FIXMatWrite(hd, m, path("nofolder/x.fix")), platform::RuntimeFault);
  fs::create_directory(path("adir"));
  EXPECT_THROW(FIXMatWrite(hd, m, path("adir")), platform::RuntimeFault);
  EXPECT_TRUE(fs::is_directory(path("adir")));
  EXPECT_TRUE(fs::is_empty(path("adir")));

  // A header that fails its check touches no file.
  FIXHeader bad = hd;
  // A header that fails its check ends with code 40 and no throw, unlike the failures above.
  bad.ImgType = "NOTFIX";
  FIXMatWrite(bad, m, f);
  EXPECT_EQ(FIXErrCode, 40);
  EXPECT_EQ(bytesOf(f), old);

  // Only adir and keep.fix may remain, so no failed write left its temporary behind; sorting is
  // needed since directory order is unspecified.
  std::vector<std::string> names = folderNames();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"adir", "keep.fix"}));
}

// ---- progress and abort ----------------------------------------------------------------

TEST_F(FixMatTest, ReadAndWriteReportEverySixteenthRowAndStopOnAnAbort) {
  // Forty rows give several reports per band: the write covers rows 1 to 40 and reports 16 and 32,
  // the read covers -15 to 56 with its margins and reports 0, 16, 32 and 48.
  const int X = 6, Y = 40;
  FIXHeader hd = header(X, Y, 2, "FIXPOINT");
  ImageMatrix m;
  fillImage(m, X, Y, 2, kTypes[9].value, 0.0f);
  const std::string f = path("p.fix");
  {
    RecordingStatus st;
    platform::MemoryProgressSink pr;
    FIXMatWrite(hd, m, f, &st, &pr);
    ASSERT_EQ(FIXErrCode, 0);
    EXPECT_EQ(st.rowsReported(), (std::vector<int>{16, 32, 16, 32}));
    EXPECT_EQ(st.texts.front(), "Vollbild wird geschrieben.");
    EXPECT_EQ(st.texts[1], "Vollbild (Band I) schreiben: Zeile 16");
    EXPECT_EQ(st.texts.back(), "Vollbild geschrieben.");
    // (Y + 16) / 16 = 56 / 16, the same rule as the clear.
    EXPECT_EQ(pr.max(), 56.0 / 16.0);
  }
  {
    RecordingStatus st;
    platform::MemoryProgressSink pr;
    ImageMatrix r;
    FIXHeader hr;
    FIXMatRead(hr, r, f, &st, &pr);
    ASSERT_EQ(FIXErrCode, 0);
    EXPECT_EQ(st.rowsReported(), (std::vector<int>{0, 16, 32, 48, 0, 16, 32, 48}));
    EXPECT_EQ(st.texts.front(), "Vollbild wird gelesen.");
    EXPECT_EQ(st.texts[5], "Vollbild (Band II) lesen: Zeile 0");
    EXPECT_EQ(st.texts.back(), "Vollbild gelesen.");
    EXPECT_EQ(pr.value(), 0.0);
  }
  {
    // An abort at row 16 of band 1: rows up to 16 read, the rest 0.
    RecordingStatus st;
    platform::MemoryProgressSink pr;
    ImageMatrix r;
    FIXHeader hr;
    // The callback requests the abort by setting FIXAbortSignal to -1; the check below shows the
    // read sets it back to 0, so the next call does not stop at once.
    h->onDoEvents(2, [] { FIXAbortSignal = -1; });
    FIXMatRead(hr, r, f, &st, &pr);
    EXPECT_EQ(FIXErrCode, 90);
    EXPECT_EQ(FIXAbortSignal, 0);
    EXPECT_EQ(st.texts.back(), "Vollbild (Band I) lesen: abgebrochen.");
    EXPECT_EQ(r.at(3, 16, 1), m.at(3, 16, 1));
    EXPECT_EQ(r.at(3, 17, 1), 0.0f);
    EXPECT_EQ(r.at(3, 1, 2), 0.0f);
    // The file was closed: it can be removed and rewritten at once.
  }
  {
    // An abort while writing leaves the old file and no temporary file.
    const std::string old = bytesOf(f);
    ImageMatrix other;
    other.redimImage(X, Y, 2, 1.0f);
    RecordingStatus st;
    platform::MemoryProgressSink pr;
    // In write order the reports are 16 and 32 of band 1, then 16 of band 2, which the expected
    // abort text names; the old bytes remain because the file was not yet replaced.
    h->onDoEvents(3, [] { FIXAbortSignal = -1; });
    FIXMatWrite(hd, other, f, &st, &pr);
    EXPECT_EQ(FIXErrCode, 90);
    EXPECT_EQ(st.texts.back(), "Vollbild (Band II) schreiben: abgebrochen.");
    EXPECT_EQ(bytesOf(f), old);
    EXPECT_EQ(folderNames(), std::vector<std::string>{"p.fix"});
  }
}

// ---- raw files -------------------------------------------------------------------------

TEST_F(FixMatTest, RawFilesSkipTheForeignHeaderAndStartWithTheBottomRow) {
  // Three rows of four SHORT values behind 10 bytes of foreign header.
  std::string raw = "HEADER1234";
  // Values 1 to 12 are appended in host byte order, two bytes each; the first four form the bottom
  // row y = 1.
  for (int16_t v = 1; v <= 12; ++v) raw.append(reinterpret_cast<const char*>(&v), 2);
  const std::string f = path("r.raw");
  writeBytes(f, raw);
  FIXHeader hd;
  ImageMatrix m;
  // The lower-case name is accepted and hd comes back as a SHORT header of one band, with
  // FIXRawMode empty after the call.
  FIXRawRead(hd, 4, 3, m, f, 10, "short");
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(hd.ImgDTyp.trimmed(), "SHORT");
  EXPECT_EQ(hd.ImgNofB.lo, 1);
  EXPECT_TRUE(FIXRawMode.empty());
  EXPECT_EQ(m.at(1, 1, 1), 1.0f);  // the first row in the file is the bottom row
  EXPECT_EQ(m.at(4, 3, 1), 12.0f);
  EXPECT_EQ(m.at(0, 1, 1), 0.0f);

  // Unknown type names mean FIXPOINT; the length is Hln + Y P without padding.
  const std::string g = path("w.raw");
  // An unknown name gives FIXPOINT, four bytes per value, unpadded: 7 zero header bytes, then 3
  // rows of 16. Pixel 1.0 stores 10000, and the twelfth, 12.0, stores 120000 at 7 + 11 * 4.
  FIXRawWrite(hd, 4, 3, m, g, 7, "xyz");
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(hd.ImgDTyp.trimmed(), "FIXPOINT");
  const std::string d = bytesOf(g);
  ASSERT_EQ(d.size(), 7u + 3 * 16);
  EXPECT_EQ(d.substr(0, 7), std::string(7, '\0'));
  EXPECT_EQ(elementAt<int32_t>(d, 7), 10000);
  EXPECT_EQ(elementAt<int32_t>(d, 7 + 11 * 4), 120000);

  // A truncated raw file, a negative header length.
  writeBytes(f, raw.substr(0, raw.size() - 2));
  FIXRawRead(hd, 4, 3, m, f, 10, "SHO");
  EXPECT_EQ(FIXErrCode, 52);
  FIXRawRead(hd, 4, 3, m, f, -1, "SHO");
  EXPECT_EQ(FIXErrCode, 13);
  EXPECT_TRUE(FIXRawMode.empty());
}

TEST_F(FixMatTest, RawModeIsEmptiedWhenTheRawWriteFails) {
  ImageMatrix m;
  m.redimImage(2, 2, 1, 0.0f);
  FIXHeader hd;
  // The failed raw write throws yet must still empty FIXRawMode, so that the read below takes
  // f.fix as a Fix file.
  EXPECT_THROW(FIXRawWrite(hd, 2, 2, m, path("nofolder/x.raw"), 0, "BYTE"), platform::RuntimeFault);
  EXPECT_TRUE(FIXRawMode.empty());
  // The next read reads a Fix header again.
  FIXHeader fx = header(2, 2, 1, "BYTE");
  const std::string f = path("f.fix");
  FIXMatWrite(fx, m, f);
  FIXHeader hr;
  FIXMatRead(hr, m, f);
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(hr.ImgType.str(), "FIXIMAGE");
}

// ---- outside judges: GDAL and numpy ------------------------------------------------------

namespace {
// The script runs in the test's folder and names its files there by their
// bare names, so that no path of the folder lands in its code.
std::string runPython(const std::string& script, const std::string& dir) {
  // The script is written into the test's folder as judge.py and run there, so it names its files
  // by bare names; callers compare its printed answer whole.
  writeBytes(dir + "/judge.py", script);
  judge::Options o;
  o.folder = dir;
  o.errorsInAnswer = true;
  return judge::answer(judge::run({"python3", "judge.py"}, o));
}
}  // namespace

// GDAL reads each band through a VRT raw band that starts at the band's top row, the last in the
// file, and steps back one slot R per line with a negative LineOffset, so its array comes out top
// row first.
TEST_F(FixMatTest, GdalReadsWrittenFixAndRawFilesThroughARawBand) {
  const int X = 7, Y = 4, NoB = 2;
  struct G {
    const char* typ;
    const char* gdal;
    int idx;       // into kTypes
    double scale;  // stored integer = value * scale
  } gs[] = {{"BYTE", "Byte", 3, 1},        {"CHAR", "UInt16", 4, 1},   {"SHORT", "Int16", 5, 1},
            {"INTEGER", "Int32", 8, 1},    {"TETRABYT", "UInt32", 7, 1}, {"SINGLE", "Float32", 10, 1},
            {"DOUBLE", "Float64", 14, 1},  {"FIXPOINT", "Int32", 9, 10000}};
  std::string script = "from osgeo import gdal\nimport sys\n";
  std::string expected;
  char line[2048];
  for (const auto& g : gs) {
    FIXHeader hd = header(X, Y, NoB, g.typ);
    ImageMatrix m;
    fillImage(m, X, Y, NoB, kTypes[g.idx].value, 0.0f);
    const std::string name = std::string(g.typ) + ".fix";
    FIXMatWrite(hd, m, path(name));
    ASSERT_EQ(FIXErrCode, 0);
    const int64_t R = FIXSlotLen(FIXTypeOf(g.typ), X), P = FIXPackedLen(FIXTypeOf(g.typ), X);
    const int64_t px = P / X;
    for (int b = 1; b <= NoB; ++b) {
      // Band b starts after (b - 1) Y slots; its top row lies Y - 1 slots further on, as 512 + 4R
      // + 3R for band 2 when Y = 4.
      const int64_t off = 512 + (b - 1) * Y * R + (Y - 1) * R;
      std::snprintf(line, sizeof line,
                    "ds=gdal.Open('<VRTDataset rasterXSize=\"%d\" rasterYSize=\"%d\"><VRTRasterBand dataType=\"%s\" "
                    "band=\"1\" subClass=\"VRTRawRasterBand\"><SourceFilename relativeToVRT=\"0\">%s</SourceFilename>"
                    "<ImageOffset>%lld</ImageOffset><PixelOffset>%lld</PixelOffset><LineOffset>%lld</LineOffset>"
                    "<ByteOrder>LSB</ByteOrder></VRTRasterBand></VRTDataset>')\nb=ds.GetRasterBand(1).ReadAsArray()\n",
                    X, Y, g.gdal, name.c_str(), static_cast<long long>(off), static_cast<long long>(px),
                    static_cast<long long>(-R));
      script += line;
      script += "print(' '.join(repr(float(v)) for v in b.flatten()))\n";
      std::string want;
      for (int y = Y; y >= 1; --y)  // GDAL's first row is the top row
        for (int x = 1; x <= X; ++x) {
          const double v = static_cast<double>(m.at(x, y, b)) * g.scale;
          // FIXPOINT stores the value times 10000 rounded, so the expected number is rounded the
          // same way; other types compare the value itself.
          std::snprintf(line, sizeof line, "%s%.17g", want.empty() ? "" : " ", g.scale == 1 ? v : std::nearbyint(v));
          want += line;
        }
      expected += want + "\n";
    }
  }
  // A raw file: Hln bytes, then rows of P bytes, the bottom row first.
  {
    FIXHeader hd;
    ImageMatrix m;
    fillImage(m, X, Y, 1, kTypes[5].value, 0.0f);
    FIXRawWrite(hd, X, Y, m, path("r.raw"), 100, "SHORT");
    ASSERT_EQ(FIXErrCode, 0);
    // Raw rows have no slot padding: 2X = 14 bytes after 100 header bytes, so the top row starts
    // at 100 + 3 * 14 = 142 and the line offset is -14.
    std::snprintf(line, sizeof line,
                  "ds=gdal.Open('<VRTDataset rasterXSize=\"%d\" rasterYSize=\"%d\"><VRTRasterBand dataType=\"Int16\" "
                  "band=\"1\" subClass=\"VRTRawRasterBand\"><SourceFilename relativeToVRT=\"0\">%s</SourceFilename>"
                  "<ImageOffset>%d</ImageOffset><PixelOffset>2</PixelOffset><LineOffset>%d</LineOffset>"
                  "<ByteOrder>LSB</ByteOrder></VRTRasterBand></VRTDataset>')\nb=ds.GetRasterBand(1).ReadAsArray()\n",
                  X, Y, "r.raw", 100 + (Y - 1) * 2 * X, -2 * X);
    script += line;
    script += "print(' '.join(repr(float(v)) for v in b.flatten()))\n";
    std::string want;
    for (int y = Y; y >= 1; --y)
      for (int x = 1; x <= X; ++x) {
        std::snprintf(line, sizeof line, "%s%.17g", want.empty() ? "" : " ", static_cast<double>(m.at(x, y, 1)));
        want += line;
      }
    expected += want + "\n";
  }
  // Python prints floats by repr; bring both to one form.
  std::string out = runPython(script, dir.string());
  std::string norm;
  std::istringstream is(out);
  std::string ln;
  while (std::getline(is, ln)) {
    std::istringstream ws(ln);
    std::string w, row;
    while (ws >> w) {
      double v = std::strtod(w.c_str(), nullptr);
      std::snprintf(line, sizeof line, "%s%.17g", row.empty() ? "" : " ", v);
      row += line;
    }
    norm += row + "\n";
  }
  EXPECT_EQ(norm, expected) << out;
}

TEST_F(FixMatTest, AFileLaidOutWithNumpyReadsIntoTheExpectedMatrix) {
  const std::string f = path("np.fix");
  // The header is laid out field by field with struct and asserted to be 512 bytes; each row holds
  // 5 SHORT values padded to a 32-byte slot, and data index y = 0 is the bottom row.
  const std::string script =
      "import numpy as np, struct\n"
      "X, Y, B = 5, 3, 2\n"
      "def lng(v): return struct.pack('<ii', v, 0)\n"
      "def cur(v): return struct.pack('<q', int(v * 10000))\n"
      "def txt(s, n): return s.ljust(n).encode('cp1252')\n"
      "h = txt('FIXIMAGE', 8) + txt('03.01.17', 8) + lng(X) + lng(Y) + lng(B) + lng(1) + txt('SHORT', 8) + lng(1)\n"
      "h += txt('NONE', 8) + txt('', 8) + txt('E', 8) + txt('MM', 8)\n"
      "h += cur(1) + cur(1) + cur(X) + cur(Y) + txt('XY', 8) + txt('M', 8) + txt('', 8) + txt('', 8)\n"
      "h += cur(255) + cur(0) + cur(1) + cur(1) + lng(0) * 6 + bytes([3, 0, 0, 0, 0, 0, 0, 0]) + lng(512)\n"
      "h += txt('Titel \\u00e4', 64) + txt('', 64) + txt('', 128)\n"
      "assert len(h) == 512\n"
      "R = 32\n"
      "data = np.zeros((B, Y, R // 2), dtype='<i2')\n"
      "for b in range(B):\n"
      "  for y in range(Y):\n"
      "    for x in range(X):\n"
      "      data[b, y, x] = (b + 1) * 1000 + (y + 1) * 10 + (x + 1) - (2000 if b == 1 else 0)\n"
      "open('np.fix', 'wb').write(h + data.tobytes())\n"
      "print('ok')\n";
  ASSERT_EQ(runPython(script, dir.string()), "ok\n");
  // Margins read as -1, so the checks at (6, 1) and (1, 0) show they were filled rather than taken
  // from padding.
  FIXClearValue = -1.0f;
  FIXHeader hd;
  ImageMatrix m;
  FIXMatRead(hd, m, f);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(hd.ComTitl.trimmed(), "Titel ä");
  ASSERT_EQ(m.xhi(), 5 + 16);
  ASSERT_EQ(m.bhi(), 2);
  // Band 2 loses 2000, so its (1, 1) holds 2000 + 10 + 1 - 2000 = 11, while band 1's (1, 1) holds
  // 1011.
  for (int b = 1; b <= 2; ++b)
    for (int y = 1; y <= 3; ++y)
      for (int x = 1; x <= 5; ++x)
        EXPECT_EQ(m.at(x, y, b), static_cast<float>(b * 1000 + y * 10 + x - (b == 2 ? 2000 : 0)));
  EXPECT_EQ(m.at(6, 1, 1), -1.0f);
  EXPECT_EQ(m.at(1, 0, 2), -1.0f);
}
