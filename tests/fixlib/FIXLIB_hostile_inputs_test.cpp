// Inputs that are not ordinary files and matrices that memory cannot hold:
// every reader must answer with a code, never hang on a pipe and never start
// an array that the system would have to kill the program for.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "fix_test_util.h"
#include "fixlib/FIXLIB.h"

namespace {

// A named pipe with no writer: opening it for reading blocks unless the reader
// takes care. The alarm turns a hang into a failing test instead of a stuck run.
class PipeScope {
 public:
  explicit PipeScope(const char* name) : name_(name) {
    std::remove(name_.c_str());
    ok_ = mkfifo(name_.c_str(), 0600) == 0;
    std::signal(SIGALRM, SIG_DFL);
    alarm(20);
  }
  ~PipeScope() {
    alarm(0);
    std::remove(name_.c_str());
  }
  bool ok() const { return ok_; }
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  bool ok_ = false;
};

TEST(FixHostileInputs, APipeUnderTheNameGivesACodeAndNeverHangs) {
  PipeScope pipe("fix_hostile.pipe");
  ASSERT_TRUE(pipe.ok());
  const struct {
    const char* what;
    int code;
    void (*call)(const std::string&);
  } cases[] = {
      {"FIXHdrRead", 59, [](const std::string& f) { FIXHeader h; FIXHdrRead(h, f); }},
      {"FIXMatRead", 38, [](const std::string& f) { FIXHeader h; ImageMatrix m; FIXMatRead(h, m, f); }},
      {"FIXBytRead", 38, [](const std::string& f) { FIXHeader h; ByteMatrix m; FIXBytRead(h, m, f); }},
      {"FIXFilMount", 38, [](const std::string& f) {
         FIXHeader h;
         int16_t lun = 7;
         FIXFilMount(h, lun, f);
         EXPECT_EQ(lun, 0);
       }},
  };
  for (const auto& c : cases) {
    FIXErrCode = 0;
    c.call(pipe.name());
    EXPECT_EQ(FIXErrCode, c.code) << c.what;
  }
}

// Large byte matrices are mapped without reservation, so an array between the
// free and the physical memory would be granted and the program killed while
// it is filled. Both byte functions must refuse it beforehand.
TEST(FixHostileInputs, ByteMatricesBeyondFreeMemoryAreRefusedBeforehand) {
  const uint64_t phys = fixmem::physicalBytes(), avail = fixmem::availableBytes();
  // Sizes to try: beyond every address space, beyond physical memory, and,
  // where the machine has enough in use, between free and physical memory.
  std::vector<int32_t> rows = {262144};
  const uint64_t perRow = uint64_t{262144 + 32} * 255;  // bytes of one row of all bands
  if (phys / perRow < 262000) rows.push_back(static_cast<int32_t>(phys / perRow + 8));
  if (avail < phys / 10 * 9) {
    const uint64_t between = phys - (phys - avail) / 8;
    rows.push_back(static_cast<int32_t>(between / perRow - 32));
  }
  for (int32_t Y : rows) {
    SCOPED_TRACE("rows " + std::to_string(Y));
    const FIXHeader hdr = fixtest::header(262144, Y, 255, "VOID");

    ByteMatrix m;
    m.redim(1, 1, 1, 1, 1, 1, 42);
    FIXHeader h = hdr;
    FIXBytClear(h, m, ByteBandValues({1, 2, 3}));
    EXPECT_EQ(FIXErrCode, 59);
    EXPECT_EQ(FIXErrNumber, 7);
    EXPECT_EQ(m.size(), 1);
    EXPECT_EQ(m.at(1, 1, 1), 42);

    // A VOID file promises nothing beyond its header, so only memory refuses it.
    uint8_t disk[512];
    FIXHdrToBytes(hdr, disk);
    fixtest::writeBytes("fix_hostile_void.fix", std::string(reinterpret_cast<const char*>(disk), 512));
    FIXBytRead(h, m, "fix_hostile_void.fix");
    EXPECT_EQ(FIXErrCode, 50);
    EXPECT_EQ(m.size(), 1);
    EXPECT_EQ(m.at(1, 1, 1), 42);
  }
  std::remove("fix_hostile_void.fix");
}

// A lying band count must neither overflow the size computation nor leave a
// file of a wrong size: more than 255 bands are refused by the check, fewer
// than one reserve no pixel rows.
TEST(FixHostileInputs, FileInitWithLyingBandCounts) {
  const char* f = "fix_hostile_init.fix";
  const struct {
    int32_t bands;
    int code;
    int64_t length;  // -1: no file
  } cases[] = {
      {2147483647, 66, -1},  // 2^31 bands of 262144 rows of 2 MB
      {65536, 66, -1},
      {255, 51, -1},
      {-1, 0, 512},  // no pixel rows at all
      {-2147483647 - 1, 0, 512},
      {3, 0, 512 + 3 * 262144LL * 32},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bands);
    std::remove(f);
    FIXHeader h = fixtest::header(4, 262144, 1, "DOUBLE");
    if (c.code != 0) h = fixtest::header(262144, 262144, 1, "DOUBLE");
    h.ImgNofB.lo = c.bands;
    FIXFilInit(h, f);
    EXPECT_EQ(FIXErrCode, c.code);
    struct stat st {};
    const bool exists = stat(f, &st) == 0;
    EXPECT_EQ(exists, c.length >= 0);
    if (exists) {
      EXPECT_EQ(static_cast<int64_t>(st.st_size), c.length);
    }
  }
  std::remove(f);
}

}  // namespace
