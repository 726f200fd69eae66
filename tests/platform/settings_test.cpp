// The settings store: names without regard to case, the file on disk, bad
// files and folders that cannot be written.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/fault.h"
#include "platform/settings.h"

namespace fs = std::filesystem;
using namespace platform;

namespace {

// Reads the whole file as raw bytes, so line ends and non-ASCII text are compared exactly as
// written.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
// Binary mode keeps \r\n and the NUL of the binary case unchanged. The stream is a temporary, so
// it is closed and flushed at the end of the statement.
void spit(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

// Each test gets a fresh folder under the working directory. The settings file sits in a Quorel
// subfolder that SetUp does not create, so the tests see that folder made on write or left absent.
class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::absolute("settings_test_dir");
    fs::remove_all(dir);
    fs::create_directories(dir);
    file = dir / "Quorel" / "Quorel.ini";
  }
  void TearDown() override {
    // Points the store back at the default before the folder is removed, so later tests do not
    // write into it.
    settings::useDefaultFile();
    std::error_code ec;
    // Gives the owner full rights again, in case a read-only folder was left behind. The
    // error_code overloads report failures instead of throwing, so teardown always runs to its
    // end.
    fs::permissions(dir, fs::perms::owner_all, ec);
    fs::remove_all(dir, ec);
  }
  fs::path dir, file;
};

}  // namespace

TEST_F(SettingsFile, NamesMatchWithoutRegardToCaseAcrossAWriteAndARead) {
  settings::useFile(file);  // the folder does not exist yet: it is made on write
  // A key that was never written yields the default given to the call.
  EXPECT_EQ(GetSetting("PIF", "OPTRelLigExp", "28"), "28");
  ASSERT_TRUE(SaveSetting("PiF", "OptRelLigExp", "17"));
  // A value holding '=', spaces and umlauts must survive the file unchanged.
  ASSERT_TRUE(SaveSetting("Files", "File1", "/home/kartograf/Höhen = 1000 m.fix"));
  ASSERT_TRUE(SaveSetting("HConf", "MaxAngle", "15,5"));
  ASSERT_TRUE(SaveSetting("HCONF", "DecimalSign", " ,"));  // same section, other spelling
  // A backslash and an embedded \r\n must also round-trip through one line of the file.
  ASSERT_TRUE(SaveSetting("Files", "Odd", "a\\b\r\nc"));

  // Rereads the file, so the reads below test what is on disk rather than what is in memory.
  settings::reload();
  EXPECT_EQ(GetSetting("PIF", "OPTRelLigExp", "x"), "17");
  EXPECT_EQ(GetSetting("pif", "optrelligexp", "x"), "17");
  EXPECT_EQ(GetSetting("files", "FILE1"), "/home/kartograf/Höhen = 1000 m.fix");
  EXPECT_EQ(GetSetting("HConf", "maxangle"), "15,5");
  EXPECT_EQ(GetSetting("HConf", "DecimalSign"), " ,");
  EXPECT_EQ(GetSetting("Files", "Odd"), "a\\b\r\nc");
  EXPECT_EQ(GetSetting("PIF", "Missing", "dflt"), "dflt");

  // Written under the spelling of the first write; nothing else left in the folder.
  const std::string text = slurp(file);
  EXPECT_NE(text.find("[PiF]\nOptRelLigExp=17\n"), std::string::npos) << text;
  // The HCONF write went into the existing HConf section instead of making a second one.
  EXPECT_EQ(text.find("[HCONF]"), std::string::npos) << text;
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(file.parent_path())) ++entries;
  // Exactly one entry, the ini itself: no temporary or backup is left behind.
  EXPECT_EQ(entries, 1);

  // A second spelling overwrites the same key.
  ASSERT_TRUE(SaveSetting("PIF", "OPTRELLIGEXP", "3"));
  settings::reload();
  EXPECT_EQ(GetSetting("PiF", "OptRelLigExp"), "3");
}

TEST_F(SettingsFile, MissingEmptyAndGarbageFilesGiveDefaultsAndKeepTheGoodLines) {
  struct Case {
    const char* name;
    std::string content;  // "" with create=false: no file
    bool create;
    const char* options;  // expected value of Options/OPTRelLigExp
    const char* file1;    // expected value of Files/File1
  };
  const Case cases[] = {
      {"missing", "", false, "dflt", "dflt"},
      {"empty", "", true, "dflt", "dflt"},
      {"binary", std::string("\0\xff\xfe[\x01=\n\x80\x81", 9), true, "dflt", "dflt"},
      {"good lines among bad ones",
       "Vorspann=ohne Abschnitt\n[Options]\nkein Gleichheitszeichen\nOPTRelLigExp=5\n=leer\n"
       "[kaputt\nFile1=gehört zu keinem Abschnitt\n[Files]\r\nFile1=/a/b.fix\r\n",
       true, "5", "/a/b.fix"},
      {"duplicate sections merge", "[options]\nOPTRelLigExp=1\n[Files]\nFile1=x\n[OPTIONS]\nOptRelLigExp=9\n",
       true, "9", "x"},
  };
  // Each case removes the folder first, so no file from the previous case leaks in.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(file.parent_path());
    if (c.create) {
      fs::create_directories(file.parent_path());
      spit(file, c.content);
    }
    settings::useFile(file);
    EXPECT_EQ(GetSetting("Options", "OPTRelLigExp", "dflt"), c.options);
    EXPECT_EQ(GetSetting("Files", "File1", "dflt"), c.file1);
    // Writing keeps what was readable.
    ASSERT_TRUE(SaveSetting("Options", "OPTGeoIntMod", "3"));
    settings::reload();
    EXPECT_EQ(GetSetting("Options", "OPTRelLigExp", "dflt"), c.options);
    EXPECT_EQ(GetSetting("Options", "OPTGeoIntMod", "dflt"), "3");
  }
}

TEST_F(SettingsFile, UnwritableFolderFailsWithTheSystemError) {
  // The folder's place is taken by a plain file: even root cannot write there.
  spit(dir / "Quorel", "kein Ordner");
  settings::useFile(file);
  // Zeroing first proves that SaveSetting itself recorded the error.
  setLastSystemError(0);
  EXPECT_FALSE(SaveSetting("Options", "OPTRelLigExp", "5"));
  EXPECT_NE(lastSystemError(), 0);
  // A failed save still keeps the value in memory for the rest of the run.
  EXPECT_EQ(GetSetting("Options", "OPTRelLigExp"), "5");  // kept for this run
  // The folder is still blocked, so writing the kept values out fails again.
  EXPECT_FALSE(settings::flush());

  if (::geteuid() == 0) GTEST_SKIP() << "folder permissions do not bind root";
  // A read-only folder: the write fails and the old file stays whole.
  fs::remove(dir / "Quorel");
  fs::create_directories(file.parent_path());
  spit(file, "[Options]\nOPTRelLigExp=7\n");
  // Read and search only: the folder can be read but nothing can be created or renamed in it.
  fs::permissions(file.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
  settings::useFile(file);
  setLastSystemError(0);
  EXPECT_FALSE(SaveSetting("Options", "OPTRelLigExp", "8"));
  EXPECT_EQ(lastSystemError(), EACCES);
  // The old file is unchanged byte for byte after the failed write.
  EXPECT_EQ(slurp(file), "[Options]\nOPTRelLigExp=7\n");
  fs::permissions(file.parent_path(), fs::perms::owner_all);
}

TEST(Settings, DefaultFileFollowsXdgConfigHomeThenHome) {
  const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
  const char* oldHome = std::getenv("HOME");
  // Copies the values, since setenv may invalidate the pointers getenv returned.
  const std::string keepXdg = oldXdg ? oldXdg : "", keepHome = oldHome ? oldHome : "";

  ::setenv("XDG_CONFIG_HOME", "/cfg", 1);
  EXPECT_EQ(settings::defaultFile(), fs::path("/cfg/Quorel/Quorel.ini"));
  ::setenv("XDG_CONFIG_HOME", "relativ", 1);  // not absolute: ignored
  ::setenv("HOME", "/home/k", 1);
  EXPECT_EQ(settings::defaultFile(), fs::path("/home/k/.config/Quorel/Quorel.ini"));
  ::unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(settings::defaultFile(), fs::path("/home/k/.config/Quorel/Quorel.ini"));

  if (oldXdg) ::setenv("XDG_CONFIG_HOME", keepXdg.c_str(), 1);
  if (oldHome) ::setenv("HOME", keepHome.c_str(), 1); else ::unsetenv("HOME");
}

// The memory store has no file name and keeps values only until the next useMemory call.
TEST(Settings, MemoryStoreTouchesNoFile) {
  settings::useMemory();
  EXPECT_TRUE(settings::currentFile().empty());
  EXPECT_EQ(GetSetting("Globus", "Anzahl", "12"), "12");
  EXPECT_TRUE(SaveSetting("Globus", "Anzahl", "8"));
  EXPECT_EQ(GetSetting("GLOBUS", "anzahl", "12"), "8");
  settings::useMemory();  // starts empty again
  EXPECT_EQ(GetSetting("Globus", "Anzahl", "12"), "12");
  settings::useDefaultFile();
}
