// Opening for reading: a folder is refused like an unreadable file, and a
// refusal set for a path (the test double's) holds for that path only until
// it is lifted.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/fileopen.h"
#include "platform/headless/headless.h"

namespace {

struct Folder {
  std::string path;
  Folder() {
    std::string t = (std::filesystem::temp_directory_path() / "quorel_fileopen_XXXXXX").string();
    path = ::mkdtemp(t.data());
  }
  ~Folder() { std::filesystem::remove_all(path); }
};

// The descriptor's outcome: 0 when it opened (and is closed again), else errno.
int openResult(const std::string& path) {
  errno = 0;
  const int fd = platform::openForReading(path);
  if (fd < 0) return errno;
  ::close(fd);
  return 0;
}

TEST(FileOpen, FoldersMissingFilesAndRefusals) {
  Folder dir;
  const std::string a = dir.path + "/a.tif", b = dir.path + "/b.tif";
  std::ofstream(a) << "x";
  std::ofstream(b) << "y";
  EXPECT_EQ(openResult(a), 0);
  EXPECT_EQ(openResult(dir.path), EISDIR);
  EXPECT_EQ(openResult(dir.path + "/none.tif"), ENOENT);

  platform::refuseOpening(a, EACCES);
  EXPECT_EQ(openResult(a), EACCES);
  EXPECT_EQ(openResult(b), 0);
  platform::refuseOpening(a, 0);
  EXPECT_EQ(openResult(a), 0);

  // The double's refusals end with the double.
  {
    platform::headless::Headless h;
    h.refuseOpen(a, EACCES).refuseOpen(b, EIO);
    EXPECT_EQ(openResult(a), EACCES);
    EXPECT_EQ(openResult(b), EIO);
  }
  EXPECT_EQ(openResult(a), 0);
  EXPECT_EQ(openResult(b), 0);
}

}  // namespace
