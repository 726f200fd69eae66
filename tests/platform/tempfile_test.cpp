// Temporaries left by a save that was killed before its rename are removed by
// the next save into the folder; nothing else is.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "platform/settings.h"
#include "platform/tempfile.h"

namespace fs = std::filesystem;

namespace {

// The number of a process that has ended.
long deadPid() {
  // The child exits at once, and waitpid reaps it, so its number names a process that has ended.
  const pid_t child = fork();
  if (child == 0) _exit(0);
  int status = 0;
  waitpid(child, &status, 0);
  return child;
}

// A set makes the comparison independent of directory order.
std::set<std::string> namesIn(const fs::path& dir) {
  std::set<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
  return out;
}

// A name has an owner only when it ends in .~pid.counter.tmp: a non-empty stem, a decimal pid from
// 1 to 2147483647, a decimal counter and a lower-case .tmp. For example, ~0, ~12a, a missing
// counter, .TMP and 99999999999, which is beyond 32 bits, all give 0.
TEST(TempFiles, OwnerOfANameFollowsThePatternOnly) {
  const struct {
    const char* name;
    long pid;
  } cases[] = {
      {"a.fix.~123.4.tmp", 123}, {"Quorel.ini.~7.1.tmp", 7}, {"x.~2147483647.0.tmp", 2147483647},
      {"a.fix.~123.4.tmpx", 0},  {"a.fix.~123.tmp", 0},      {".~123.4.tmp", 0},
      {"a.fix.~12a.4.tmp", 0},   {"a.fix.~.4.tmp", 0},       {"a.fix.123.4.tmp", 0},
      {"a.fix.~123.4.TMP", 0},   {"a.fix.~0.4.tmp", 0},      {"a.fix.~99999999999.4.tmp", 0},
      {"a.fix.~123.x.tmp", 0},   {"other.tmp", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::tempFileOwner(c.name), c.pid) << c.name;
}

TEST(TempFiles, TheNextSaveIntoTheFolderRemovesTemporariesOfEndedProcesses) {
  const fs::path dir = fs::absolute("tempfile_test_dir");
  fs::remove_all(dir);
  fs::create_directories(dir / "sub");
  const long dead = deadPid();
  const std::string stale = "Bild.fix.~" + std::to_string(dead) + ".3.tmp";
  const std::string staleIni = "Quorel.ini.~" + std::to_string(dead) + ".1.tmp";
  const std::string ours = "Bild.fix.~" + std::to_string(getpid()) + ".99.tmp";
  // Process 1 is still running, so its temporary must stay.
  const std::string init = "Bild.fix.~1.2.tmp";  // process 1 always runs
  // These names miss the pattern in their suffix, their counter or their ~, so the cleanup leaves
  // them alone.
  const std::string others[] = {"Bild.fix", "Bild.fix.tmp", "notiz.~" + std::to_string(dead) + ".tmp",
                                "Bild.fix.~" + std::to_string(dead) + ".3.tmp.bak"};
  for (const std::string& n : {stale, staleIni, ours, init}) std::ofstream(dir / n) << "x";
  for (const std::string& n : others) std::ofstream(dir / n) << "x";
  // A folder of the pattern is not a temporary of ours; a file in another folder is not touched.
  fs::create_directories(dir / ("Ordner.~" + std::to_string(dead) + ".1.tmp"));
  std::ofstream(dir / "sub" / stale) << "x";

  // The settings file lies in dir, so the save works in that folder and the cleanup runs there.
  platform::settings::useFile(dir / "Quorel.ini");
  ASSERT_TRUE(platform::SaveSetting("Options", "OPTRelLigExp", "5"));
  platform::settings::useDefaultFile();

  // Only stale and staleIni, whose process has ended, are expected to be gone.
  std::set<std::string> want = {ours, init, "Quorel.ini", "sub", "Ordner.~" + std::to_string(dead) + ".1.tmp"};
  for (const std::string& n : others) want.insert(n);
  EXPECT_EQ(namesIn(dir), want);
  EXPECT_TRUE(fs::exists(dir / "sub" / stale));
  fs::remove_all(dir);
}

TEST(TempFiles, TemporariesNameTheirProcessAndOwnSavesKeepThem) {
  const fs::path dir = fs::absolute("tempfile_test_settings");
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::string temp;
  // The temporary is created next to the target path with mode 0600, and its name is returned in
  // temp.
  const int fd = platform::createTempBeside((dir / "Quorel.ini").string(), temp, 0600);
  ASSERT_GE(fd, 0);
  close(fd);
  EXPECT_EQ(platform::tempFileOwner(fs::path(temp).filename().string()), getpid());
  // The name starts with the full target path followed by .~.
  EXPECT_EQ(temp.rfind((dir / "Quorel.ini.~").string(), 0), 0u) << temp;
  // A save of this process leaves its own temporaries alone.
  platform::settings::useFile(dir / "Quorel.ini");
  ASSERT_TRUE(platform::SaveSetting("Options", "OPTRelLigExp", "5"));
  platform::settings::useDefaultFile();
  // The process that owns the temporary is still running, so its own save keeps it.
  EXPECT_TRUE(fs::exists(temp));
  fs::remove_all(dir);
}

}  // namespace
