// Mounted files worked row by row: create, clear, mount, rows in and out,
// dismount, close, delete.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "fixlib/FIXLIB.h"
#include "tests/fixlib/fix_test_util.h"
#include "platform/fault.h"
#include "platform/filewrite.h"
#include "platform/headless/gtest.h"
#include "platform/locale.h"

namespace fs = std::filesystem;

namespace {

using fixtest::bytesOf;
using fixtest::elementAt;
using fixtest::header;
using fixtest::writeBytes;

class FixFilTest : public ::testing::Test {
 protected:
  // Each test works in its own folder under the current directory, named after the test and
  // emptied first; the library's global clear value, error code and abort signal are reset so that
  // no state carries over from an earlier test.
  void SetUp() override {
    dir = fs::current_path() / ("fixfil_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    FIXClearValue = 0.0f;
    FIXErrCode = 0;
    FIXAbortSignal = 0;
  }
  void TearDown() override {
    // Closing every handle first leaves nothing mounted in the folder being removed and frees all
    // handle numbers for the next test.
    FIXFilCloseAll();
    FIXClearValue = 0.0f;
    fs::remove_all(dir);
  }
  std::string path(const std::string& name) const { return (dir / name).string(); }
  // A created and mounted file.
  int16_t makeMounted(FIXHeader& hd, const std::string& name) {
    FIXFilInit(hd, path(name));
    // EXPECT rather than ASSERT: a failure is reported, but the helper still returns the handle.
    EXPECT_EQ(FIXErrCode, 0);
    int16_t lun = 0;
    FIXFilMount(hd, lun, path(name));
    EXPECT_EQ(FIXErrCode, 0);
    EXPECT_GT(lun, 0);
    return lun;
  }
  fs::path dir;
  // The headless scope provides the onDoEvents hook that the clear test uses to raise an abort.
  platform::headless::ScopedHeadless h;
};

}  // namespace

// ---- creating ---------------------------------------------------------------------------

TEST_F(FixFilTest, InitReservesTheWholeFileOrRefusesAboveTwoGigabytes) {
  // Expected lengths are 512 header bytes plus bands * rows * slot length: 32 BYTE pixels fill a
  // 32-byte slot, 100 take 128, and VOID rows take no bytes.
  struct Case {
    int32_t X, Y;
    int NoB;
    const char* typ;
    int64_t length;
  } cases[] = {
      {10, 10, 1, "VOID", 512},
      {32, 2, 1, "BYTE", 576},
      {257, 3, 2, "BINARY", 512 + 2 * 3 * 64},
      {81, 1, 1, "NONARY", 512 + 64},
      {100, 7, 3, "BYTE", 512 + 3 * 7 * 128},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typ);
    FIXHeader hd = header(c.X, c.Y, c.NoB, c.typ);
    const std::string f = path("init.fix");
    FIXFilInit(hd, f);
    ASSERT_EQ(FIXErrCode, 0);
    EXPECT_EQ(static_cast<int64_t>(fs::file_size(f)), c.length);
    FIXHeader back;
    FIXHdrRead(back, f);
    EXPECT_EQ(FIXErrCode, 0);
    // Reading the file back yields a header equal to the one written.
    EXPECT_EQ(back, hd);
  }
  // 2^31 bytes exactly: 512 + B Y R with DOUBLE rows of 2^16 bytes.
  FIXHeader big = header(8192, 32767, 1, "DOUBLE");
  big.ImgNofB.lo = 1;
  const int64_t size = 512 + int64_t{32767} * 65536;
  EXPECT_LT(size, 2147483648LL);
  big.ImgYYYY.lo = 32768;  // now 512 + 2^31
  FIXFilInit(big, path("big.fix"));
  EXPECT_EQ(FIXErrCode, 51);
  EXPECT_FALSE(fs::exists(path("big.fix")));
  // More bands than a row buffer holds are refused before any size is formed.
  FIXHeader many = header(1024, 4096, 1, "DOUBLE");
  many.ImgNofB.lo = 300;
  FIXFilInit(many, path("many.fix"));
  EXPECT_EQ(FIXErrCode, 66);
  EXPECT_FALSE(fs::exists(path("many.fix")));
}

TEST_F(FixFilTest, InitReportsTheReservedMegabytesInTheLocaleFormat) {
  platform::setDecimalSeparator(',');
  FIXHeader hd = header(1000, 1000, 3, "SINGLE");
  platform::MemoryStatusSink st;
  // Keeps every status text in order so both messages can be checked; text() returns the latest.
  struct Recording : platform::StatusSink {
    std::vector<std::string> t;
    void setText(const std::string& s) override { t.push_back(s); }
    std::string text() const override { return t.back(); }
    void refresh() override {}
  } rec;
  FIXFilInit(hd, path("mb.fix"), &rec);
  ASSERT_EQ(FIXErrCode, 0);
  ASSERT_EQ(rec.t.size(), 2u);
  // 512 + 3 * 1000 * 4000 bytes = 11.44 MB.
  EXPECT_EQ(rec.t[0], "Bilddatei initialisieren: 11,44 MB Dateispeicher werden reserviert ...");
  EXPECT_EQ(rec.t[1], "Bilddatei fertig initialisiert.");
}

TEST_F(FixFilTest, InitOverAnExistingFileReplacesItAndFailsWithoutHarm) {
  const std::string f = path("x.fix");
  writeBytes(f, std::string(5000, 'a'));
  FIXHeader hd = header(4, 4, 1, "BYTE");
  FIXFilInit(hd, f);
  ASSERT_EQ(FIXErrCode, 0);
  // The 5000-byte file is cut to 512 + 4 * 32 = 640 bytes.
  EXPECT_EQ(fs::file_size(f), 512u + 4 * 32);
  // A missing folder fails with 59 and the path-not-found number, and the listing below shows that
  // no partial file was left.
  FIXFilInit(hd, path("nofolder/x.fix"));
  EXPECT_EQ(FIXErrCode, 59);
  EXPECT_EQ(FIXErrNumber, platform::kFaultPathNotFound);
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"x.fix"});
}

// ---- mounting -------------------------------------------------------------------------

TEST_F(FixFilTest, MountReportsTheFirstOfItsCodesAndLeavesNoHandle) {
  FIXHeader good = header(8, 4, 1, "SHORT");
  uint8_t disk[512];
  struct Case {
    const char* name;
    const char* imgType;
    int32_t X, Y;
    const char* dtyp;
    uint8_t code;
  } cases[] = {
      {"ok.fix", "FIXIMAGE", 8, 4, "SHORT", 0},
      {"t46.fix", "FIXIMAGE", 8, 4, "ABC", 46},
      {"t41.fix", "FIXIMAGE", 0, 4, "ABC", 41},
      {"t40.fix", "FIXIMAGX", 0, 4, "ABC", 40},
      {"t42.fix", "FIXIMAGE", 300000, 4, "SHORT", 42},
      {"t43.fix", "FIXIMAGE", 300000, 0, "SHORT", 42},
      {"t44.fix", "FIXIMAGE", 8, 300000, "SHORT", 44},
      {"t43b.fix", "FIXIMAGE", 8, -1, "SHORT", 43},
  };
  // Each case breaks more fields than the one whose code it expects, which fixes the order of the
  // checks: image type (40) before zero columns (41) before data type (46), and too many columns
  // (42) before any row check (43, 44).
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FIXHeader hd = good;
    hd.ImgType = c.imgType;
    hd.ImgXXXX.lo = c.X;
    hd.ImgYYYY.lo = c.Y;
    hd.ImgDTyp = c.dtyp;
    FIXHdrToBytes(hd, disk);
    // Four rows of 32 bytes: the length the good header promises.
    writeBytes(path(c.name), std::string(reinterpret_cast<char*>(disk), 512) + std::string(128, '\0'));
    FIXHeader got;
    // Preset to 99 so a failed mount is seen to reset the handle to 0.
    int16_t lun = 99;
    FIXFilMount(got, lun, path(c.name));
    EXPECT_EQ(FIXErrCode, c.code);
    if (c.code == 0) {
      EXPECT_GT(lun, 0);
      FIXFilClose(got, lun);
    } else {
      EXPECT_EQ(lun, 0);
    }
  }
  // A missing name leaves an empty file of that name; a folder is a caught fault.
  FIXHeader got;
  int16_t lun = 5;
  FIXFilMount(got, lun, path("new.fix"));
  EXPECT_EQ(FIXErrCode, 38);
  EXPECT_EQ(lun, 0);
  EXPECT_TRUE(fs::exists(path("new.fix")));
  EXPECT_EQ(fs::file_size(path("new.fix")), 0u);
  fs::create_directory(path("adir"));
  FIXFilMount(got, lun, path("adir"));
  EXPECT_EQ(FIXErrCode, 59);
  EXPECT_EQ(lun, 0);
  FIXFilMount(got, lun, path("nofolder/x.fix"));
  EXPECT_EQ(FIXErrCode, 59);
  EXPECT_EQ(FIXErrNumber, platform::kFaultPathNotFound);
  // Failed mounts hold no handle: the next mount gets handle 1.
  FIXHeader hd = good;
  FIXFilInit(hd, path("ok2.fix"));
  FIXFilMount(got, lun, path("ok2.fix"));
  EXPECT_EQ(lun, 1);
}

// Mounting the same file twice gives handles 1 and 2; once handle 1 is closed, the next mount
// reuses it.
TEST_F(FixFilTest, HandlesAreSmallestFreeNumbersAndCloseNeverFails) {
  FIXHeader hd = header(4, 4, 1, "BYTE");
  FIXFilInit(hd, path("a.fix"));
  int16_t a = 0, b = 0, c = 0;
  FIXFilMount(hd, a, path("a.fix"));
  FIXFilMount(hd, b, path("a.fix"));
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  FIXFilClose(hd, a);
  FIXFilMount(hd, c, path("a.fix"));
  EXPECT_EQ(c, 1);
  // Close clears a preset code and reports nothing for handle 0, for a handle never used, or for
  // one closed twice.
  FIXErrCode = 9;
  FIXFilClose(hd, 0);
  EXPECT_EQ(FIXErrCode, 0);
  FIXFilClose(hd, 77);
  FIXFilClose(hd, b);
  FIXFilClose(hd, b);
  EXPECT_EQ(FIXErrCode, 0);
  FIXFilCloseAll();
  FIXFilDismount(hd, c);  // closed by the close-all
  EXPECT_EQ(FIXErrCode, 59);
}

// ---- targets written beside the file they replace ----------------------------------------

TEST_F(FixFilTest, ATargetFileReplacesItsTargetOnlyWhenCommitted) {
  // Old non-image text is written to the target before each case, so any replacement shows.
  const std::string t = path("ziel.fix");
  const std::string old = "kein Fixbild, aber alt";
  FIXHeader hd = header(6, 4, 2, "SHORT");
  FixLine row;
  // Bands 1 and 2 get 5 and 6, so a committed file reads 6 at column 6 of band 2.
  FIXLinClear(hd, row, FixBandValues{std::vector<float>{5, 6}});
  // Commit, Discard and Leave end normally; FullRows and FullHeader make writes fail during the
  // rows or at the commit; RenameRefused aims the target at a folder that holds a subfolder, so
  // the final replacement cannot happen.
  enum Ending { Commit, Discard, Leave, FullRows, FullHeader, RenameRefused };
  const struct {
    const char* name;
    Ending ending;
    uint8_t code;
    int fault;
  } cases[] = {
      {"commit", Commit, 0, 0},
      {"discard", Discard, 0, 0},
      {"scope left", Leave, 0, 0},
      {"disk full in the rows", FullRows, 59, platform::kFaultDiskFull},
      {"disk full at the header", FullHeader, 59, platform::kFaultDiskFull},
      {"rename refused", RenameRefused, 59, 0},
  };
  for (const auto& c : cases) {
    writeBytes(t, old);
    const std::string into = c.ending == RenameRefused ? path("ordner") : t;
    if (c.ending == RenameRefused) fs::create_directories(path("ordner/voll"));
    int16_t lun = 0;
    {
      FixTargetFile target(into);
      target.init(hd);
      ASSERT_EQ(FIXErrCode, 0) << c.name;
      ASSERT_FALSE(target.file().empty());
      // The working file lies in the target's own folder.
      EXPECT_EQ(fs::path(target.file()).parent_path(), fs::path(into).parent_path()) << c.name;
      target.mount(hd, lun);
      ASSERT_EQ(FIXErrCode, 0) << c.name;
      // lun() reports the handle that the mount returned.
      EXPECT_EQ(target.lun(), lun);
      if (c.ending == FullRows) platform::failWritesAfter(20);  // inside the first row
      // With writes failing, FIXLinPut records 59 and the disk-full number, and the loop runs on.
      for (int32_t r = 1; r <= 4; ++r) FIXLinPut(hd, row, lun, r);
      if (c.ending == FullRows) {
        EXPECT_EQ(FIXErrCode, 59) << c.name;
        EXPECT_EQ(FIXErrNumber, platform::kFaultDiskFull) << c.name;
      }
      // With a limit of 0 every write fails, so the header write at commit fails.
      if (c.ending == FullHeader) platform::failWritesAfter(0);
      if (c.ending == Commit || c.ending == FullHeader || c.ending == RenameRefused) target.commit(hd);
      if (c.ending == Discard) target.discard();
      // -1 lifts the write limit again before the scope ends.
      platform::failWritesAfter(-1);
      EXPECT_EQ(FIXErrCode, c.code) << c.name;
      if (c.fault != 0) { EXPECT_EQ(FIXErrNumber, c.fault) << c.name; }
      // After a commit or discard the working file name is empty; Leave and FullRows still hold it
      // until the destructor runs.
      EXPECT_TRUE(target.file().empty() || c.ending == Leave || c.ending == FullRows) << c.name;
    }
    // The handle is free again, and only the files of the test are left.
    FIXHeader probe;
    // The probe mount shows that the target's handle was released: after a commit it gets the same
    // number back.
    int16_t again = 0;
    FIXFilMount(probe, again, t);
    if (c.ending == Commit) {
      EXPECT_EQ(FIXErrCode, 0) << c.name;
      EXPECT_EQ(again, lun) << c.name;
      FixLine back;
      FIXLinGet(probe, back, again, 4);
      EXPECT_EQ(back.at(6, 2), 6.0f) << c.name;
      FIXFilClose(probe, again);
    } else {
      // In every other case the old bytes are untouched.
      EXPECT_EQ(bytesOf(t), old) << c.name;
    }
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    const std::vector<std::string> expected =
        c.ending == RenameRefused ? std::vector<std::string>{"ordner", "ziel.fix"} : std::vector<std::string>{"ziel.fix"};
    EXPECT_EQ(names, expected) << c.name;
    // Removing the case's folder lets the next case start with only ziel.fix.
    fs::remove_all(path("ordner"));
  }
}

TEST_F(FixFilTest, ATargetFileThatCannotBeMadeLeavesNothingBehind) {
  const std::string t = path("ziel.fix");
  writeBytes(t, "alt");
  FIXHeader bad = header(4, 4, 1, "BYTE");
  bad.ImgXXXX.lo = 0;
  // 262144 x 262144 SINGLE pixels lie far beyond 2^31 bytes.
  FIXHeader big = header(262144, 262144, 1, "SINGLE");
  FIXHeader good = header(4, 4, 1, "BYTE");
  const struct {
    const char* name;
    FIXHeader* hd;
    std::string target;
    uint8_t code;
  } cases[] = {
      {"no columns", &bad, t, 41},
      {"beyond two gigabytes", &big, t, 51},
      {"no folder", &good, path("fehlt/ziel.fix"), 59},
  };
  for (const auto& c : cases) {
    FixTargetFile target(c.target);
    target.init(*c.hd);
    EXPECT_EQ(FIXErrCode, c.code) << c.name;
    EXPECT_TRUE(target.file().empty()) << c.name;
    int16_t lun = 0;
    target.mount(*c.hd, lun);  // nothing to mount
    EXPECT_EQ(FIXErrCode, 59) << c.name;
    EXPECT_EQ(lun, 0) << c.name;
    target.commit(*c.hd);  // nothing to commit
    EXPECT_EQ(FIXErrCode, 59) << c.name;
    EXPECT_EQ(bytesOf(t), "alt") << c.name;
    // Only ziel.fix remains: a failed init leaves no working file.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1) << c.name;
  }
}

TEST_F(FixFilTest, AClearedTargetFileIsCompletedByAWholeFileWrite) {
  const std::string t = path("ziel.fix");
  writeBytes(t, "alt");
  FIXHeader hd = header(5, 3, 1, "BYTE");
  {
    FixTargetFile target(t);
    // clear writes a whole working file whose rows are all zero bytes: 3 slots of a 5-pixel BYTE
    // row after the header.
    target.clear(hd);
    ASSERT_EQ(FIXErrCode, 0);
    EXPECT_EQ(bytesOf(target.file()).substr(512), std::string(3 * FIXSlotLen(FIXTypeOf("BYTE"), 5), '\0'));
    EXPECT_EQ(bytesOf(t), "alt");  // an abort here leaves the old file
  }
  EXPECT_EQ(bytesOf(t), "alt");
  FixTargetFile target(t);
  target.clear(hd);
  ImageMatrix m;
  FIXMatClear(hd, m, FixBandValues{9.0f});
  // The whole-image write goes to the working file's name; the commit then moves it onto ziel.fix,
  // which reads back with 9 at the last pixel of band 1.
  FIXMatWrite(hd, m, target.file());
  target.commit(hd);
  ASSERT_EQ(FIXErrCode, 0);
  FIXHeader back;
  ImageMatrix bm;
  FIXMatRead(back, bm, t);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(bm.at(5, 3, 1), 9.0f);
  // After the commit the folder holds only ziel.fix again.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(FixFilTest, DismountWritesTheHeaderAsHeldAndCloseLeavesTheFileHeader) {
  FIXHeader hd = header(4, 4, 1, "BYTE");
  int16_t lun = makeMounted(hd, "d.fix");
  // The caller's header is changed after mounting.
  hd.ComTitl = "Geändert";
  hd.ImgTyp2 = "old";
  // Close does not write the header back, so the title on disk stays blank.
  FIXFilClose(hd, lun);
  FIXHeader back;
  FIXHdrRead(back, path("d.fix"));
  EXPECT_EQ(back.ComTitl.trimmed(), "");
  FIXFilMount(back, lun, path("d.fix"));
  back.ComTitl = "Geändert";
  // Dismount writes the header the caller holds, sets ImgTyp2 to 03.01.17 in that header too, and
  // leaves the file length unchanged.
  FIXFilDismount(back, lun);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(back.ImgTyp2.str(), "03.01.17");
  FIXHeader again;
  FIXHdrRead(again, path("d.fix"));
  EXPECT_EQ(again.ComTitl.trimmed(), "Geändert");
  EXPECT_EQ(fs::file_size(path("d.fix")), 512u + 4 * 32);
}

TEST_F(FixFilTest, KillDeletesAndToleratesMissingFilesAndEmptyNames) {
  FIXHeader hd;
  writeBytes(path("k.fix"), "x");
  FIXFilKill(hd, path("k.fix"));
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_FALSE(fs::exists(path("k.fix")));
  // Deleting a missing file and an empty name both leave code 0; only the folder fails.
  FIXFilKill(hd, path("k.fix"));
  EXPECT_EQ(FIXErrCode, 0);
  FIXFilKill(hd, "");
  EXPECT_EQ(FIXErrCode, 0);
  fs::create_directory(path("adir"));
  FIXFilKill(hd, path("adir"));
  EXPECT_EQ(FIXErrCode, 59);
}

// ---- rows ---------------------------------------------------------------------------

TEST_F(FixFilTest, RowsRoundTripInEveryTypeAtTheirPlaceInTheFile) {
  // 23 pixels, 5 rows and 3 bands for each of the types listed.
  const int X = 23, Y = 5, NoB = 3;
  const char* types[] = {"VOID",     "BINARY",  "NONARY",   "BYTE",     "CHAR",   "SHORT",
                         "RELIEF",   "TETRABYT", "INTEGER", "FIXPOINT", "SINGLE", "OCTABYTE",
                         "LONG",     "CURRENCY", "DOUBLE",  "COMPLEX"};
  for (const char* typ : types) {
    SCOPED_TRACE(typ);
    const FixDType t = FIXTypeOf(typ);
    FIXHeader hd = header(X, Y, NoB, typ);
    int16_t lun = makeMounted(hd, "r.fix");
    // Values every type holds exactly.
    auto value = [&](int x, int b) -> float {
      // VOID stores nothing and reads 0; BINARY takes 0 or 255, and NONARY takes multiples of
      // 31.875, which is 255 / 8.
      if (t == FIXT_VOI) return 0;
      if (t == FIXT_BIN) return ((x + b) % 2) * 255.0f;
      if (t == FIXT_NON) return ((x + b) % 9) * 31.875f;
      // The 64-bit integer types pass through four decimals in single precision.
      if (t == FIXT_LON || t == FIXT_OCT) return static_cast<float>((x * 7 + b * 3) % 200) * 10000.0f;
      return static_cast<float>((x * 7 + b * 3) % 200);
    };
    FixLine lin;
    // The fill value 555 is overwritten for every image pixel below; the margins of the line read
    // back are checked against the clear value instead.
    lin.redimRow(X, NoB, 555.0f);
    for (int b = 1; b <= NoB; ++b)
      for (int x = 1; x <= X; ++x) lin.at(x, b) = value(x, b);
    FIXLinPut(hd, lin, lun, 4);
    ASSERT_EQ(FIXErrCode, 0);
    // A distinct clear value makes the margins recognisable; it is reset right after the read.
    FIXClearValue = -9999.0f;
    FixLine got;
    FIXLinGet(hd, got, lun, 4);
    FIXClearValue = 0.0f;
    ASSERT_EQ(FIXErrCode, 0);
    // The line read back spans columns -15 to X + 16: 16 margin columns on each side of the image.
    ASSERT_EQ(got.xlo(), -15);
    ASSERT_EQ(got.xhi(), X + 16);
    ASSERT_EQ(got.bhi(), NoB);
    for (int b = 1; b <= NoB; ++b)
      for (int x = -15; x <= X + 16; ++x)
        ASSERT_EQ(got.at(x, b), x >= 1 && x <= X ? value(x, b) : -9999.0f) << x << " " << b;
    // Row 4 of band 2 begins at 512 + (Y + 3) R; the padding is never written.
    FIXFilClose(hd, lun);
    // R is a row's slot length and P its packed length; bytes P to R - 1 of a slot are padding.
    const int64_t R = FIXSlotLen(t, X), P = FIXPackedLen(t, X);
    const std::string d = bytesOf(path("r.fix"));
    // Bands follow one another, each Y slots long, so row 4 of band 2 is slot Y + 3.
    ASSERT_EQ(static_cast<int64_t>(d.size()), 512 + NoB * Y * R);
    if (t == FIXT_BYT) {
      EXPECT_EQ(static_cast<uint8_t>(d[512 + (Y + 3) * R]), static_cast<uint8_t>(value(1, 2)));
      EXPECT_EQ(static_cast<uint8_t>(d[512 + (Y + 3) * R + X - 1]), static_cast<uint8_t>(value(X, 2)));
    }
    for (int64_t k = P; k < R; ++k) EXPECT_EQ(d[512 + (Y + 3) * R + k], 0);
  }
}

TEST_F(FixFilTest, RowAndBandNumbersOutOfRangeAreRefusedBeforeAnythingMoves) {
  // With Y 3 and 2 bands: row 0 or below gives 55, row 4 gives 56, and band 3 gives 54 for a put.
  FIXHeader hd = header(6, 3, 2, "SHORT");
  int16_t lun = makeMounted(hd, "b.fix");
  FixLine lin;
  lin.redimRow(6, 2, 1.0f);
  FixLine keep;
  // redimRow(2, 1) gives xhi 18, the 2 columns plus 16 of margin; a refused get leaves it at 18.
  keep.redimRow(2, 1, 3.0f);
  struct Case {
    int32_t row;
    uint8_t band;
    uint8_t getCode, putCode;
  } cases[] = {{0, 0, 55, 55}, {4, 0, 56, 56}, {0, 3, 55, 54}, {-5, 1, 55, 55}, {1, 3, 0, 54}};
  // Get takes no band, so only the row decides its code; a put with row 0 and band 3 reports 55
  // because the row is checked first.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    FIXLinGet(hd, keep, lun, c.row);
    EXPECT_EQ(FIXErrCode, c.getCode);
    if (c.getCode) {
      EXPECT_EQ(keep.xhi(), 18);  // untouched
    }
    FIXLinPut(hd, lin, lun, c.row, c.band);
    EXPECT_EQ(FIXErrCode, c.putCode);
  }
  FIXFilClose(hd, lun);
  const std::string d = bytesOf(path("b.fix"));
  // Even the valid row 1 stays zero, since its put named band 3.
  EXPECT_EQ(d.substr(512), std::string(d.size() - 512, '\0'));  // nothing written
}

TEST_F(FixFilTest, PutWritesOneBandOrAllAndRefusesALineOfTheWrongShape) {
  FIXHeader hd = header(4, 2, 3, "BYTE");
  int16_t lun = makeMounted(hd, "p.fix");
  FixLine lin;
  lin.redimRow(4, 3, 0.0f);
  for (int b = 1; b <= 3; ++b)
    for (int x = 1; x <= 4; ++x) lin.at(x, b) = static_cast<float>(10 * b + x);
  // Only band 2 is written; bands 1 and 3 keep the zeros of the newly created file.
  FIXLinPut(hd, lin, lun, 2, 2);
  ASSERT_EQ(FIXErrCode, 0);
  FixLine got;
  FIXLinGet(hd, got, lun, 2);
  EXPECT_EQ(got.at(1, 1), 0.0f);
  EXPECT_EQ(got.at(1, 2), 21.0f);
  EXPECT_EQ(got.at(1, 3), 0.0f);
  // Band 0 writes every band.
  FIXLinPut(hd, lin, lun, 2, 0);
  FIXLinGet(hd, got, lun, 2);
  EXPECT_EQ(got.at(4, 1), 14.0f);
  EXPECT_EQ(got.at(4, 3), 34.0f);
  FixLine narrow;
  narrow.redim(1, 3, 1, 3);
  // Columns 1 to 3 do not cover the 4 image columns: 59 with the subscript fault.
  FIXLinPut(hd, narrow, lun, 1);
  EXPECT_EQ(FIXErrCode, 59);
  EXPECT_EQ(FIXErrNumber, platform::kFaultSubscript);
  // A line with other bounds that covers the image is fine.
  FixLine exact;
  exact.redim(1, 4, 1, 3, 200.0f);
  FIXLinPut(hd, exact, lun, 1);
  EXPECT_EQ(FIXErrCode, 0);
  FIXLinGet(hd, got, lun, 1);
  EXPECT_EQ(got.at(2, 3), 200.0f);
}

TEST_F(FixFilTest, UnmountedHandlesReadZerosAndRefuseWrites) {
  FIXHeader hd = header(5, 2, 2, "INTEGER");
  FIXClearValue = -9999.0f;
  FixLine got;
  // Handle 0 reads as zeros with code 0, while the margins still take the clear value.
  FIXLinGet(hd, got, 0, 1);
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(got.at(1, 1), 0.0f);
  EXPECT_EQ(got.at(5, 2), 0.0f);
  EXPECT_EQ(got.at(0, 2), -9999.0f);
  EXPECT_EQ(got.at(21, 1), -9999.0f);
  // Handle 12 was never mounted, so the put fails with 59.
  FIXLinPut(hd, got, 12, 1);
  EXPECT_EQ(FIXErrCode, 59);
}

// A file shorter than its header promises does not mount (52); one cut while
// it is mounted reads as zeros beyond its end.
TEST_F(FixFilTest, RowsBeyondTheEndOfATruncatedFileReadAsZero) {
  FIXHeader hd = header(8, 4, 1, "SHORT");
  int16_t lun = makeMounted(hd, "t.fix");
  FixLine lin;
  lin.redimRow(8, 1, 7.0f);
  FIXLinPut(hd, lin, lun, 2);
  FIXFilClose(hd, lun);
  // 512 + 32 + 4 ends inside the second row slot, keeping its first two 2-byte pixels; mount
  // compares the length with what the header promises and refuses with 52.
  fs::resize_file(path("t.fix"), 512 + 32 + 4);  // row 2 holds two pixels
  FIXFilMount(hd, lun, path("t.fix"));
  EXPECT_EQ(FIXErrCode, 52);
  EXPECT_EQ(lun, 0);
  fs::resize_file(path("t.fix"), 512 + 4 * 32);
  FIXFilMount(hd, lun, path("t.fix"));
  ASSERT_EQ(FIXErrCode, 0);
  // Cut again while mounted: row 2 keeps its two surviving pixels and reads zeros after them, and
  // row 4 lies wholly beyond the end.
  fs::resize_file(path("t.fix"), 512 + 32 + 4);
  FixLine got;
  FIXLinGet(hd, got, lun, 2);
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(got.at(2, 1), 7.0f);
  EXPECT_EQ(got.at(3, 1), 0.0f);
  FIXLinGet(hd, got, lun, 4);
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(got.at(1, 1), 0.0f);
}

// The row forms of the conversions: limits and the decimal constants.
TEST_F(FixFilTest, RowConversionsUseTheRowWritersLimits) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* typ;
    float v;
    int64_t stored;
    float back;
    bool backIsNaN;
  } cases[] = {
      {"LONG", nan, 9223372036849999872LL, 9223372036854775808.0f, false},
      {"LONG", 9223372036854775808.0f, 9223372036849999872LL, 9223372036854775808.0f, false},
      {"LONG", -1e30f, -9223372036849999872LL, -9223372036854775808.0f, false},
      {"OCTABYTE", 1e20f, -1, 18446744073709551616.0f, false},
      {"OCTABYTE", nan, 0, 0, false},
      {"CURRENCY", 1e15f, 9223372036850000000LL, 922337203685000.0f, false},
      {"CURRENCY", nan, 9223372036850000000LL, 922337203685000.0f, false},
      {"INTEGER", 2147483648.0f, 2147483647, 2147483648.0f, false},
      {"TETRABYT", 3e9f, static_cast<int32_t>(3000000000u), 3e9f, false},
      {"TETRABYT", -5, 0, 0, false},
      {"RELIEF", 2499.96f, 25000, 2500, false},
      {"RELIEF", 12000, 32767, 10267, false},
      {"RELIEF", -3000, -25500, -3000, false},
      {"BYTE", 127.5f, 128, 128, false},
      {"BYTE", -0.1f, 0, 0, false},
      {"NONARY", 100, 3, 95.625f, false},
      {"BINARY", 127.4f, 0, 0, false},
  };
  // Each value is written, read back raw and read through FIXLinGet: NaN and out-of-range values
  // are clamped (LONG NaN to the positive limit, OCTABYTE NaN to 0), BYTE 127.5 rounds up to 128,
  // -0.1 and TETRABYT -5 become 0, NONARY 100 stores level 3, read as 3 * 31.875, and BINARY 127.4
  // lies below half of 255 and stores 0.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.typ) + " " + std::to_string(c.v));
    FIXHeader hd = header(1, 1, 1, c.typ);
    int16_t lun = makeMounted(hd, "c.fix");
    FixLine lin;
    lin.redimRow(1, 1, 0.0f);
    lin.at(1, 1) = c.v;
    FIXLinPut(hd, lin, lun, 1);
    ASSERT_EQ(FIXErrCode, 0);
    FixLine got;
    FIXLinGet(hd, got, lun, 1);
    FIXFilClose(hd, lun);
    const std::string d = bytesOf(path("c.fix"));
    const FixDType t = FIXTypeOf(c.typ);
    int64_t stored = 0;
    // The raw element is read at the width of one packed pixel: one byte unsigned, two or four
    // bytes signed, otherwise eight; TETRABYT's 3e9 is therefore compared in its signed 32-bit
    // form.
    switch (FIXPackedLen(t, 1)) {
      case 1: stored = elementAt<uint8_t>(d, 512); break;
      case 2: stored = elementAt<int16_t>(d, 512); break;
      case 4: stored = elementAt<int32_t>(d, 512); break;
      default: stored = elementAt<int64_t>(d, 512); break;
    }
    EXPECT_EQ(stored, c.stored);
    EXPECT_EQ(got.at(1, 1), c.back);
  }
  // A stored double not-a-number stays one in a row (the whole-image reader empties it).
  FIXHeader hd = header(2, 1, 1, "DOUBLE");
  int16_t lun = makeMounted(hd, "n.fix");
  FIXFilClose(hd, lun);
  std::string d = bytesOf(path("n.fix"));
  // The second value, 1e39, is beyond float range and reads as 0.
  const double v[2] = {-std::numeric_limits<double>::quiet_NaN(), 1e39};
  std::memcpy(d.data() + 512, v, sizeof v);
  writeBytes(path("n.fix"), d);
  FIXFilMount(hd, lun, path("n.fix"));
  FixLine got;
  FIXLinGet(hd, got, lun, 1);
  EXPECT_TRUE(std::isnan(got.at(1, 1)));
  EXPECT_EQ(got.at(2, 1), 0.0f);
}

TEST_F(FixFilTest, LineClearFillsBandsFromTheVectorAndTheRestWithTheClearValue) {
  FIXClearValue = -9999.0f;
  FIXHeader hd = header(3, 1, 3, "BYTE");
  FixLine lin;
  // The vector fills bands 1 and 2; band 3, which it does not cover, and every margin take the
  // clear value.
  FIXLinClear(hd, lin, std::vector<float>{5.0f, 6.0f});
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(lin.at(1, 1), 5.0f);
  EXPECT_EQ(lin.at(3, 2), 6.0f);
  EXPECT_EQ(lin.at(2, 3), -9999.0f);
  EXPECT_EQ(lin.at(0, 1), -9999.0f);
  EXPECT_EQ(lin.at(19, 2), -9999.0f);
  FIXHeader bad = hd;
  bad.ImgXXXX.lo = 0;
  FixLine untouched;
  // With no columns the clear fails with 41 and leaves the line empty.
  FIXLinClear(bad, untouched, FixBandValues());
  EXPECT_EQ(FIXErrCode, 41);
  EXPECT_TRUE(untouched.empty());
}

TEST_F(FixFilTest, ClearZeroesEveryRowReportsProgressAndStopsOnAnAbort) {
  // 10 SHORT pixels pack into 20 bytes of a 32-byte slot, so byte 30 of each slot is padding.
  const int X = 10, Y = 40;
  FIXHeader hd = header(X, Y, 2, "SHORT");
  int16_t lun = makeMounted(hd, "z.fix");
  FixLine lin;
  lin.redimRow(X, 2, 9.0f);
  for (int r = 1; r <= Y; ++r) FIXLinPut(hd, lin, lun, r);
  FIXFilClose(hd, lun);
  std::string d = bytesOf(path("z.fix"));
  for (size_t k = 512; k < d.size(); k += 32) d[k + 30] = 'p';  // dirty padding
  writeBytes(path("z.fix"), d);
  // The header bytes are kept to show that clearing leaves them as they were.
  const std::string header512 = d.substr(0, 512);

  platform::MemoryStatusSink st;
  platform::MemoryProgressSink pr;
  // The hook sets the abort signal during the clear, which then stops with 90 and the abort text
  // part of the way through band 2.
  h->onDoEvents(3, [] { FIXAbortSignal = -1; });
  FIXFilClear(hd, path("z.fix"), &st, &pr);
  EXPECT_EQ(FIXErrCode, 90);
  EXPECT_EQ(st.text(), "Fixbilddatei (Band II) löschen: abgebrochen.");
  d = bytesOf(path("z.fix"));
  EXPECT_EQ(d[512 + 32 * Y], 0);                // band 2, row 1 cleared
  EXPECT_EQ(d[512 + 32 * (Y + 20)], 9);         // band 2, row 21 not reached

  // The second run finishes: the header is unchanged, and every byte after it, padding included,
  // is zero.
  FIXFilClear(hd, path("z.fix"), &st, &pr);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(st.text(), "Fixbilddatei gelöscht.");
  EXPECT_EQ(pr.max(), 56.0 / 16.0);
  d = bytesOf(path("z.fix"));
  EXPECT_EQ(d.substr(0, 512), header512);
  EXPECT_EQ(d.substr(512), std::string(d.size() - 512, '\0'));
}
