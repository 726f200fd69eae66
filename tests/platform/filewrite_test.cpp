// The one positioned write of the engine's files, and the full disk a test
// can make of it.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/filewrite.h"

namespace {

TEST(FileWrite, AnInjectedFullDiskCutsTheWriteThatReachesItAndFailsTheNext) {
  std::string pattern = (std::filesystem::temp_directory_path() / "filewrite_XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const std::string path = pattern + "/f.bin";
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  const std::string bytes(100, 'x');
  EXPECT_EQ(platform::writeFileAt(fd, bytes.data(), 100, 0), 100);
  const struct {
    int64_t limit;
    int err;
    ssize_t first, second;
  } cases[] = {
      {150, ENOSPC, 100, 50},  // the second write is cut at the limit
      {100, ENOSPC, 100, -1},
      {30, EIO, 30, -1},
      {0, ENOSPC, -1, -1},
      {-1, 0, 100, 100},  // lifted
  };
  for (const auto& c : cases) {
    platform::failWritesAfter(c.limit, c.err);
    errno = 0;
    EXPECT_EQ(platform::writeFileAt(fd, bytes.data(), 100, 0), c.first) << c.limit;
    EXPECT_EQ(platform::writeFileAt(fd, bytes.data(), 100, 100), c.second) << c.limit;
    if (c.second < 0) { EXPECT_EQ(errno, c.err) << c.limit; }
  }
  platform::failWritesAfter(-1);
  ::close(fd);
  std::filesystem::remove_all(pattern);
}

}  // namespace
