// The memory a whole-image write holds: no more than the image's rows need.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <string>

#include "fixlib/FIXLIB.h"
#include "tests/heap_bytes.h"
#include "platform/headless/gtest.h"
#include "platform/sinks.h"

namespace fs = std::filesystem;

namespace {

// Notes, at each progress step of a write, the most memory the process holds
// from the allocator.
class HeldBytesWatch : public platform::MemoryProgressSink {
 public:
  void setValue(double v) override {
    MemoryProgressSink::setValue(v);
    most = std::max(most, heapBytesInUse());
  }
  size_t most = 0;
};

}  // namespace

// A Topojob writes dozens of small layers: a write of a small image must not
// clear a buffer of megabytes for its rows. A child process writes a 32 x 32
// image and reports whether it held a megabyte more from the allocator while
// the rows were being written than before (counted in the heap too: after
// the tests before it, a large buffer may come from room they freed there).
TEST(FixMatWriteMemory, ASmallImageHoldsNoBufferOfMegabytes) {
  platform::headless::ScopedHeadless h;
  const fs::path dir = fs::current_path() / "fixmat_write_memory";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string file = (dir / "small.fix").string();
  FIXHeader hdr;
  int32_t X = 32, Y = 32;
  uint8_t bands = 2;
  FIXHdrInit(hdr, X, Y, bands, 1, "SINGLE");
  ImageMatrix m;
  FIXMatClear(hdr, m, FixBandValues({1.5f, -2.0f}));
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const size_t before = heapBytesInUse();
    HeldBytesWatch watch;
    FIXMatWrite(hdr, m, file, nullptr, &watch);
    _exit(FIXErrCode != 0 ? 2 : watch.most < before + (size_t{1} << 20) ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: a megabyte more held while writing; 2: the write failed";
  // The file is the image.
  ImageMatrix back;
  FIXHeader read;
  FIXMatRead(read, back, file);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(back.at(32, 32, 1), 1.5f);
  EXPECT_EQ(back.at(1, 1, 2), -2.0f);
  fs::remove_all(dir);
}
