// SUBHelpShowPage: the selector, the viewer state it leaves, the two
// generated pages (the generation page against a text made by Python's
// '%.15G' and str.ljust: make_generation_page.py).
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/QRLLIB.h"
#include "platform/locale.h"
#include "platform/text.h"
#include "tests/help/help_fixture.h"

namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Splits at CR LF and fails the test if the text does not end with one.
std::vector<std::string> splitCrLf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2)
    lines.push_back(text.substr(start, at - start));
  EXPECT_EQ(start, text.size()) << "the text must end with CR LF";
  return lines;
}

class HelpShowPage : public HelpTest {
 protected:
  // The decimal separator and QRLTicks are process-wide; SetUp saves them and TearDown restores
  // them, because tests here change both.
  void SetUp() override {
    HelpTest::SetUp();
    useText({"#PAG=Über das Programm Quorel", "#CHAPTER", "Seite eins", "#PAG=Passpunktdialog", "Passpunkte", "#END"});
    separator_ = platform::decimalSeparator();
    ticks_ = QRLTicks;
  }
  void TearDown() override {
    platform::setDecimalSeparator(separator_);
    QRLTicks = ticks_;
    HelpTest::TearDown();
  }
  char separator_ = '.';
  double ticks_ = 0;
};

// Keys of at least 11 characters are matched case-insensitively by their first 11 characters:
// "Generierung" selects the generation page (-99, fixed pitch) and "Aktuelle In" the current
// information page (-97); both set the status text, chapter -1 and "Liesmich".
TEST_F(HelpShowPage, KeysSelectPages) {
  const std::string generated = "Hilfe: Generierungsinformation ...";
  const std::string current = "Hilfe: Aktuelle Information ...";
  const std::string untouched = "vorher";
  const struct {
    std::string key;
    int32_t page;
    std::string name;
    int32_t chapter;
    std::string chapterName;
    int16_t mono;
    std::string status;
  } cases[] = {
      {"Generierungsinformation", -99, "Generierungsinformation", -1, "Liesmich", -1, generated},
      {"Generierungsinformationen", -99, "Generierungsinformation", -1, "Liesmich", -1, generated},
      {"generierungsinformation", -99, "Generierungsinformation", -1, "Liesmich", -1, generated},
      {"Aktuelle Information", -97, "Aktuelle Information", -1, "Liesmich", 0, current},
      {"AKTUELLE INFORMATION", -97, "Aktuelle Information", -1, "Liesmich", 0, current},
      {"aktuelle in", -97, "Aktuelle Information", -1, "Liesmich", 0, current},
      // Fewer than 11 characters, or a blank in front: the lookup, which finds nothing.
      {"Generierun", 0, "Seite Generierun", 0, "Kapitel <unbekannt>", 0, untouched},
      {" Generierungsinformation", 0, "Seite  Generierungsinformation", 0, "Kapitel <unbekannt>", 0, untouched},
      {"", 0, "Seite ", 0, "Kapitel <unbekannt>", 0, untouched},
      {"Über das Programm QUOREL", 1, "Über das Programm Quorel", 1, "Über das Programm Quorel", 0, untouched},
      // The control-point window's key opens the control-point dialog's page.
      {"Passpunkteingabe", 2, "Passpunktdialog", 1, "Über das Programm Quorel", 0, untouched},
  };
  int shows = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    hf.text2.setText(untouched);
    // Each key is shown with and without a subtitle; the subtitle changes none of the checked
    // state, and the help window count rises once per call.
    for (const std::string subtitle : {"", "Schritt 1"}) {
      SUBHelpShowPage(c.key, subtitle);
      EXPECT_EQ(hf.helpWindowShows, ++shows);
      EXPECT_EQ(HLPPageNumb, c.page);
      EXPECT_EQ(HLPPageName, c.name);
      EXPECT_EQ(HLPChapterNumb, c.chapter);
      EXPECT_EQ(HLPChapterName, c.chapterName);
      EXPECT_EQ(HLPMonospaced, c.mono);
      EXPECT_EQ(hf.text2.text(), c.status);
    }
  }
  SUBHelpShowPage("Generierungsinformation", "");
  // The generated pages' text is exactly what their builders return.
  EXPECT_EQ(HLPPageText, HLPGenerationPage(HLPProgramVersion()));
  SUBHelpShowPage("Aktuelle Information", "");
  EXPECT_EQ(HLPPageText, HLPCurrentInformationPage());
}

TEST_F(HelpShowPage, GenerationPageMatchesPython) {
  // With ',' as separator and fixed ticks, every line is compared with the expected file so a
  // mismatch names its line.
  platform::setDecimalSeparator(',');
  QRLTicks = 98765;
  HLPVersionInfo v;
  v.title = "Quorel Test";
  v.major = 4;
  v.minor = 1;
  v.revision = 320;
  v.description = "Beschreibung";
  v.comment = "Kommentar mit Ümlaut";
  v.folder = "/opt/quorel/bin";
  v.exeName = "quorel";
  const std::string expected = readFile(std::string(std::getenv("QUOREL_SOURCE_DIR")) + "/tests/help/generation_page_de.txt");
  ASSERT_FALSE(expected.empty());
  const std::string page = HLPGenerationPage(v);
  const std::vector<std::string> got = splitCrLf(page), want = splitCrLf(expected);
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], want[i]) << "line " << i + 1;
}

TEST_F(HelpShowPage, RunTimeAlwaysWithAPoint) {
  for (char sep : {'.', ','}) {
    platform::setDecimalSeparator(sep);
    // 1234 ticks appear as 123.4 seconds: eight integer digits with leading zeros, one decimal,
    // and a point whatever the separator.
    QRLTicks = 1234;
    EXPECT_NE(HLPGenerationPage({}).find("Laufzeit ab Programmstart (s): \t00000123.4\r\n"), std::string::npos) << sep;
  }
}

// These values come from the build, so the executable name is that of the test binary.
TEST_F(HelpShowPage, VersionDataFromTheBuild) {
  const HLPVersionInfo v = HLPProgramVersion();
  EXPECT_EQ(v.title, "Quorel");
  EXPECT_EQ(std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.revision), "4.1.320");
  EXPECT_FALSE(v.description.empty());
  EXPECT_EQ(v.exeName, "help_tests");
  EXPECT_FALSE(v.folder.empty());
}

TEST_F(HelpShowPage, CurrentInformationPage) {
  const std::vector<std::string> lines = splitCrLf(HLPCurrentInformationPage());
  // Sixteen lines: empty first and last, a 36-character version line padded to 72, blank 72-column
  // lines, two longer text lines of 99 and 104 characters, and a module line with a tab.
  ASSERT_EQ(lines.size(), 16u);
  const std::string blank72(72, ' ');
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "Quorel 4.1.320, Stand vom 30.11.2018" + std::string(72 - 36, ' '));
  for (size_t i : {2u, 3u, 4u, 6u, 13u}) EXPECT_EQ(lines[i], blank72) << i;
  EXPECT_EQ(lines[15], "");
  EXPECT_EQ(lines[14], "Diese Seite steht im Modul        \tQPSUBHLP");
  for (size_t i : {1u, 5u, 7u, 8u, 9u, 11u}) EXPECT_EQ(platform::charCount(lines[i]), 72u) << i;
  EXPECT_EQ(platform::charCount(lines[10]), 99u);
  EXPECT_EQ(platform::charCount(lines[12]), 104u);
  EXPECT_EQ(platform::rtrimBlanks(lines[5]), "Letzte Änderungen:");
}

}  // namespace
