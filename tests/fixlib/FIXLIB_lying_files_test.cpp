// Files whose header promises more than the file holds, found by fuzzing the
// readers: each must end with the library's code before anything large is
// allocated, and files the library makes itself must still be read.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "fix_test_util.h"
#include "fixlib/FIXLIB.h"

namespace {

// The first bytes as hex, the rest zero up to 512 bytes.
std::string fileFromHex(const std::string& hex) {
  std::string bytes(512, '\0');
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes[i / 2] = static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return bytes;
}

std::string headerFile(const FIXHeader& h) {
  uint8_t disk[512];
  FIXHdrToBytes(h, disk);
  return std::string(reinterpret_cast<const char*>(disk), 512);
}

// 262144 x 4000 VOID pixels in one band, 512 bytes.
const char* kVoidGiant =
    "464958494d41474500000000000000000000040000000000a00f00000000000001000000000000000000000000000000564f4944"
    "20202020";

// A VOID row costs no bytes, so a VOID file is the one file whose matrix its
// length does not pay for: the readers hold it up to 2^28 elements with the
// margins and refuse it beyond, before allocating.
TEST(FixLyingFiles, VoidImagesBeyondTheBoundAreRefusedBeforeAllocating) {
  const char* f = "fix_lying_void.fix";
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"reproducer", fileFromHex(kVoidGiant)},
      // (16384 + 32)^2 elements: just beyond 2^28, and a size memory would hold.
      {"just beyond", headerFile(fixtest::header(16384, 16384, 1, "VOID"))},
      {"bands", headerFile(fixtest::header(4096, 4096, 17, "VOID"))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fixtest::writeBytes(f, c.bytes);
    FIXHeader h;
    ImageMatrix m;
    FIXMatRead(h, m, f);
    EXPECT_EQ(FIXErrCode, 59);
    EXPECT_EQ(FIXErrNumber, 7);
    EXPECT_TRUE(m.empty());

    ByteMatrix bm;
    bm.redim(1, 1, 1, 1, 1, 1, 42);
    FIXBytRead(h, bm, f);
    EXPECT_EQ(FIXErrCode, 50);
    EXPECT_EQ(bm.size(), 1);
    EXPECT_EQ(bm.at(1, 1, 1), 42);
  }
  // The raw reader takes its size from its arguments: a 1-byte file will do.
  fixtest::writeBytes(f, std::string(1, '\0'));
  FIXHeader h;
  ImageMatrix m;
  FIXRawRead(h, 262144, 4000, m, f, 0, "VOID");
  EXPECT_EQ(FIXErrCode, 59);
  EXPECT_EQ(FIXErrNumber, 7);
  EXPECT_TRUE(m.empty());
  FIXRawRead(h, 16384, 16384, m, f, 0, "VOID");
  EXPECT_EQ(FIXErrCode, 59);
  EXPECT_TRUE(m.empty());
  std::remove(f);
}

TEST(FixLyingFiles, VoidImagesWithinTheBoundReadAsZeroInside) {
  const char* f = "fix_lying_void_small.fix";
  fixtest::writeBytes(f, headerFile(fixtest::header(100, 50, 3, "VOID")));
  FIXClearValue = 7.0f;
  FIXHeader h;
  ImageMatrix m;
  FIXMatRead(h, m, f);
  EXPECT_EQ(FIXErrCode, 0);
  ASSERT_TRUE(m.contains(116, 66, 3));
  EXPECT_EQ(m.at(1, 1, 1), 0.0f);
  EXPECT_EQ(m.at(100, 50, 3), 0.0f);
  EXPECT_EQ(m.at(0, 1, 2), 7.0f);
  EXPECT_EQ(m.at(1, 51, 2), 7.0f);

  ByteMatrix bm;
  FIXBytRead(h, bm, f);
  EXPECT_EQ(FIXErrCode, 0);
  ASSERT_TRUE(bm.contains(116, 66, 3));
  EXPECT_EQ(bm.at(50, 25, 2), 0);
  EXPECT_EQ(bm.at(-15, 25, 2), 7);

  FIXRawRead(h, 200, 10, m, f, 3, "VOID");
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(m.at(200, 10, 1), 0.0f);
  FIXClearValue = 0.0f;
  std::remove(f);
}

// The mount checks the file's length against its header, as the whole-image
// readers do, so that no row of a lying file is read past the end.
TEST(FixLyingFiles, MountRefusesFilesShorterThanTheirHeaderPromises) {
  const char* f = "fix_lying_mount.fix";
  FIXHeader giant = fixtest::header(262144, 262144, 255, "BYTE");
  FIXHeader billion = fixtest::header(64, 64, 1, "BYTE");
  billion.ImgNofB.lo = 1000000000;
  const FIXHeader byte3 = fixtest::header(40, 7, 3, "BYTE");  // rows of 64 bytes
  const int64_t full = 512 + 3 * 7 * 64;
  const struct {
    const char* what;
    std::string bytes;
    int code;
  } cases[] = {
      {"giant header alone", headerFile(giant), 52},
      {"10^9 bands", headerFile(billion), 66},
      {"one byte short", headerFile(byte3) + std::string(full - 512 - 1, '\0'), 52},
      {"exact", headerFile(byte3) + std::string(full - 512, '\0'), 0},
      {"longer", headerFile(byte3) + std::string(full - 512 + 100, '\0'), 0},
      {"void", headerFile(fixtest::header(262144, 262144, 255, "VOID")), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fixtest::writeBytes(f, c.bytes);
    FIXHeader h;
    int16_t lun = -1;
    FIXFilMount(h, lun, f);
    EXPECT_EQ(FIXErrCode, c.code);
    EXPECT_EQ(lun != 0, c.code == 0);
    if (lun != 0) FIXFilClose(h, lun);
  }
  // The header reader and the whole-image reader refuse the 10^9 bands as
  // the mount does; the field keeps what the file says.
  fixtest::writeBytes(f, headerFile(billion));
  FIXHeader h;
  FIXHdrRead(h, f);
  EXPECT_EQ(FIXErrCode, 66);
  EXPECT_EQ(h.ImgNofB.lo, 1000000000);
  ImageMatrix m;
  FIXMatRead(h, m, f);
  EXPECT_EQ(FIXErrCode, 66);
  std::remove(f);
}

// Files the library makes have their full length at once and mount, up to
// 255 bands; a header of more bands is refused by the file initialisation
// with 66, and no file is made.
TEST(FixLyingFiles, FilesMadeByFileInitMount) {
  const char* f = "fix_lying_init.fix";
  for (int32_t bands : {1, 3, 255, 256, 300}) {
    SCOPED_TRACE(bands);
    std::remove(f);
    FIXHeader h = fixtest::header(33, 9, 1, "SINGLE");
    h.ImgNofB.lo = bands;
    FIXFilInit(h, f);
    if (bands > 255) {
      EXPECT_EQ(FIXErrCode, 66);
      struct stat st {};
      EXPECT_NE(stat(f, &st), 0);
      continue;
    }
    ASSERT_EQ(FIXErrCode, 0);
    FIXHeader got;
    int16_t lun = 0;
    FIXFilMount(got, lun, f);
    EXPECT_EQ(FIXErrCode, 0);
    ASSERT_NE(lun, 0);
    EXPECT_EQ(got.ImgNofB.lo, bands);
    FixLine line;
    FIXLinGet(got, line, lun, 9);
    EXPECT_EQ(FIXErrCode, 0);
    EXPECT_EQ(line.bhi(), bands);
    FIXFilClose(got, lun);
  }
  std::remove(f);
}

// A save killed before its rename leaves its temporary beside the target; the
// next save of the library into that folder removes it.
TEST(FixLyingFiles, ASaveRemovesTemporariesOfEndedProcesses) {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  int status = 0;
  waitpid(child, &status, 0);
  const std::string stale = "fix_lying_save.fix.~" + std::to_string(child) + ".1.tmp";
  fixtest::writeBytes(stale, std::string(4096, 'x'));
  FIXHeader h = fixtest::header(8, 8, 1, "BYTE");
  ImageMatrix m;
  FIXMatClear(h, m, FixBandValues({3.0f}));
  FIXMatWrite(h, m, "fix_lying_save.fix");
  EXPECT_EQ(FIXErrCode, 0);
  struct stat st {};
  EXPECT_NE(stat(stale.c_str(), &st), 0);
  EXPECT_EQ(stat("fix_lying_save.fix", &st), 0);
  std::remove("fix_lying_save.fix");
  std::remove(stale.c_str());
}

}  // namespace
