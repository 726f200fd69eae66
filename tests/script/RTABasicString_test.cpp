// A script as a Basic string definition: kept and skipped lines, quotes,
// bytes passed through, and the failures that leave an old target alone.
#include "script/RTABasicString.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/HFSERVICES.h"
#include "fixlib/FIXLIB.h"

namespace fs = std::filesystem;

namespace {

// Reads a whole file as bytes.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class RtaBasic : public ::testing::Test {
 protected:
  void SetUp() override {
    HFInstall(&hf);
    dir = fs::path(::testing::TempDir()) / "rta_basic";
    fs::create_directories(dir);
  }
  void TearDown() override {
    fs::remove_all(dir);
    HFInstall(nullptr);
    FIXErrCode = 0;
  }
  // Writes the source bytes unchanged to s.rta, converts into t.bas and returns t.bas as bytes;
  // each call overwrites both files.
  std::string convert(const std::string& bytes) {
    std::ofstream(dir / "s.rta", std::ios::binary) << bytes;
    QRLRtaToBasicString((dir / "s.rta").string(), (dir / "t.bas").string());
    return slurp(dir / "t.bas");
  }
  HFHeadless hf;
  fs::path dir;
};

// Every target starts with these two lines, even for an empty source.
const std::string kHead = "Dim r as String\r\nr = \"\"\r\n";

TEST_F(RtaBasic, LinesAsStringParts) {
  struct Case {
    std::string source, body;
  };
  // Comment and empty lines give no part, while a blank-only line gives an empty one. Leading
  // blanks and a trailing comment are cut, inner blanks kept and quotes doubled. A bare LF or a
  // missing last line end is accepted, and bytes pass as they are.
  const Case cases[] = {
      {"", ""},
      {"; nur Kommentar\r\n\r\n", ""},
      {"\tADD  r0, r1\t; Summe\r\n", "r = r & \"ADD  r0, r1\" & vbCrLf\r\n"},
      {"TXT \"a\"\n", "r = r & \"TXT \"\"a\"\"\" & vbCrLf\r\n"},
      {"   \r\n", "r = r & \"\" & vbCrLf\r\n"},
      {"\xe4\xf6\xfc", "r = r & \"\xe4\xf6\xfc\" & vbCrLf\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(convert(c.source), kHead + c.body) << c.source;
    EXPECT_EQ(FIXErrCode, 0);
  }
  convert("a\r\n;b\r\n\r\nc\r\n");
  EXPECT_EQ(hf.text2.log.end()[-2], "RTA-Programm in Basic-Stringdefinition umwandeln, Zeile 4");
  EXPECT_EQ(hf.text2.text(), "RTA-Programm in Basic-Stringdefinition umwandeln: Fertig. ");
}

// A missing source gives 38 and a missing target folder 39. In both cases nothing is written: the
// old target keeps "alt" and the folder is not created.
TEST_F(RtaBasic, FailuresKeepTheOldTarget) {
  std::ofstream(dir / "t.bas", std::ios::binary) << "alt";
  QRLRtaToBasicString((dir / "fehlt.rta").string(), (dir / "t.bas").string());
  EXPECT_EQ(FIXErrCode, 38);
  EXPECT_EQ(slurp(dir / "t.bas"), "alt");
  std::ofstream(dir / "s.rta", std::ios::binary) << "x\r\n";
  QRLRtaToBasicString((dir / "s.rta").string(), (dir / "kein" / "t.bas").string());
  EXPECT_EQ(FIXErrCode, 39);
  EXPECT_FALSE(fs::exists(dir / "kein"));
}

}  // namespace
