// Every section and key name that the settings store accepts must come back
// unchanged from the file; names the file cannot carry are refused up front.
#include <gtest/gtest.h>
#include <strings.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/fault.h"
#include "platform/settings.h"

namespace fs = std::filesystem;
using namespace platform;

namespace {

class SettingsNames : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::absolute("settings_names_dir");
    fs::remove_all(dir);
    fs::create_directories(dir);
    file = dir / "Quorel.ini";
    settings::useFile(file);
  }
  void TearDown() override {
    settings::useDefaultFile();
    fs::remove_all(dir);
  }
  fs::path dir, file;
};

TEST_F(SettingsNames, NamesTheFileCannotHoldAreRefused) {
  const struct {
    const char* section;
    const char* key;
  } refused[] = {
      {"", "k"},         {" ", "k"},        {"\t", "k"},      {"\r", "k"},      {" Options", "k"},
      {"Options\t", "k"}, {"Opt\nions", "k"}, {"Opt\rions", "k"}, {"Opt]ions", "k"}, {"Options", ""},
      {"Options", " "},  {"Options", " k"}, {"Options", "k\r"}, {"Options", "a=b"}, {"Options", "a\nb"},
      {"Options", "[k"}, {"Options", ";k"}, {"Options", "#k"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(std::string("[") + c.section + "] " + c.key);
    setLastSystemError(0);
    EXPECT_FALSE(SaveSetting(c.section, c.key, "v"));
    EXPECT_EQ(lastSystemError(), EINVAL);
    EXPECT_EQ(GetSetting(c.section, c.key, "dflt"), "dflt");
  }
  // Names that look odd but the format carries.
  EXPECT_TRUE(SaveSetting("a=b", "k]", "1"));
  EXPECT_TRUE(SaveSetting("[x", "k;#[", "2"));
  EXPECT_TRUE(SaveSetting("Höhe 1", "Wert mit Blank", "3"));
  settings::reload();
  EXPECT_EQ(GetSetting("a=b", "k]"), "1");
  EXPECT_EQ(GetSetting("[x", "k;#["), "2");
  EXPECT_EQ(GetSetting("höhe 1", "wert mit blank"), "3");
}

// A section whose name is only white space is skipped like "[]", and its keys
// do not land in a nameless section that the next write would drop.
TEST_F(SettingsNames, BlankSectionHeadsAreSkipped) {
  std::ofstream(file, std::ios::binary) << "[ ]\nk=v\n[\t\r]\nj=w\n[Options]\nOPTRelLigExp=5\n";
  settings::reload();
  EXPECT_EQ(GetSetting("", "k", "dflt"), "dflt");
  EXPECT_EQ(GetSetting(" ", "k", "dflt"), "dflt");
  EXPECT_EQ(GetSetting("", "j", "dflt"), "dflt");
  EXPECT_EQ(GetSetting("Options", "OPTRelLigExp"), "5");
}

// Property: random names over an alphabet of the awkward characters either are
// refused or survive a write and a read, together with every earlier name.
TEST_F(SettingsNames, AcceptedNamesSurviveAWriteAndARead) {
  const std::string alphabet[] = {"a", "B", "c", "D", "x", " ", "\t", "\r", "\n", "[", "]", "=", ";", "#", "\\", "ä", "ß", "\x01"};
  std::mt19937 rng(20261212);
  auto randomName = [&] {
    std::string s;
    const int n = static_cast<int>(rng() % 5);
    for (int i = 0; i < n; ++i) s += alphabet[rng() % std::size(alphabet)];
    return s;
  };
  struct Entry {
    std::string section, key, value;
  };
  std::vector<Entry> kept;
  int accepted = 0;
  for (int round = 0; round < 400; ++round) {
    Entry e{randomName(), randomName(), randomName()};
    if (!SaveSetting(e.section, e.key, e.value)) continue;
    ++accepted;
    // A later spelling of the same names (without regard to case) replaces the value.
    for (Entry& k : kept)
      if (strcasecmp(k.section.c_str(), e.section.c_str()) == 0 && strcasecmp(k.key.c_str(), e.key.c_str()) == 0)
        k.value = e.value;
    kept.push_back(e);
  }
  EXPECT_GT(accepted, 40);
  settings::reload();
  for (const Entry& e : kept) {
    SCOPED_TRACE("[" + e.section + "] " + e.key);
    EXPECT_EQ(GetSetting(e.section, e.key, "\x7f-missing"), e.value);
  }
}

}  // namespace
