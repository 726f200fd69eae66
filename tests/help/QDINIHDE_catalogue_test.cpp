// The delivered help text help/Quorehtx.txt: its bytes (Windows-1252, CR LF),
// its page catalogue (names, order and markers) checked line by line against
// the table below, and what the lookups make of it through the compiled unit.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "help/tool/QPSUBHLP_htx.h"
#include "platform/text.h"
#include "tests/help/help_fixture.h"
#include "tests/judge.h"

namespace {

// Page number, page name, markers after the head: C chapter, G glossary,
// M fixed pitch.
struct CataloguePage {
  // One-based and equal to the entry's index plus one; later tests look pages up as
  // kCatalogue[page - 1].
  int32_t number;
  const char* name;
  // Any combination of the letters C, G and M; an empty string means the page head stands alone.
  std::string markers;
};

const CataloguePage kCatalogue[] = {
    {1, "Über das Programm Quorel", "C"},
    {2, "Rechneranforderungen", ""},
    {3, "Die Architektur von Quorel", ""},
    {4, "Bildspeicher", "G"},
    {5, "Bilddateien", "G"},
    {6, "Quorel-Bilder", "G"},
    {7, "Koordinatensysteme", "G"},
    {8, "Bildkoordinaten", "G"},
    {9, "Geokoordinaten", "G"},
    {10, "Kartenkoordinaten", "G"},
    {11, "Kartennetzentwurf", "G"},
    {12, "Grauwerte", "G"},
    {13, "Arbeiten mit Quorel", "C"},
    {14, "Rückgängig", ""},
    {15, "Unterbrechen", ""},
    {16, "Tasteninterpretationen", ""},
    {17, "Maus-Rechtsklicks", "G"},
    {18, "Die Menüfunktionen", "C"},
    {19, "Datei", ""},
    {20, "Bildverwaltung", ""},
    {21, "Arithmetik", ""},
    {22, "Radiometrie", ""},
    {23, "Filter", ""},
    {24, "Geometrie", ""},
    {25, "Farbe", ""},
    {26, "Höhenmodell", ""},
    {27, "Schummerungen", ""},
    {28, "Höhenlinien", ""},
    {29, "Globussegmente", ""},
    {30, "Extra", ""},
    {31, "Dateiformate", "CG"},
    {32, "Agr/Arc Ascii Grid", "G"},
    {33, "Bil/Bil-Dateien", "G"},
    {34, "Bmp/Windows Bitmap", "G"},
    {35, "Bpw/Windows Bitmap World File", "G"},
    {36, "Coe/Koeffizientendateien", "G"},
    {37, "Csc/Farbskalendateien", "G"},
    {38, "Dt1/SRTM Digital Terrain Elevation Data Level 1", "G"},
    {39, "Dt2/SRTM Digital Terrain Elevation Data Level 2", "G"},
    {40, "Dem/Dem-Dateien", "G"},
    {41, "Fir/Filterkoeffizientendateien („Impulsantworten“)", "G"},
    {42, "Fix/Fixbilder", "G"},
    {43, "Flt/Gridfloat-Dateien", "G"},
    {44, "Hdr/Headerdateien", "G"},
    {45, "Hgt/Height-Dateien", "G"},
    {46, "Lst/X-Y-Z-Ascii-Listen", "G"},
    {47, "Mat/Matrizendateien", "G"},
    {48, "Net/Netzparameterdateien", "G"},
    {49, "Pas/Passpunktdateien", "G"},
    {50, "Paz/Nullpunktdateien", "G"},
    {51, "Pos/Höhenlinienzahlen-Positionierungsdateien", "G"},
    {52, "Raw/Rohdaten", "G"},
    {53, "Rta/RTA-Dateien", "G"},
    {54, "Svg/SVG-Dateien", "G"},
    {55, "Tet/Tetrabilder", "G"},
    {56, "Tfw/Tiff World File", "G"},
    {57, "Tif/Tiff-Bilder", "G"},
    {58, "Tjm/Topojobmatrizen", "G"},
    {59, "Vpa/Vektorplotassembler", "G"},
    {60, "Xyz/X-Y-Z-Ascii-Listen", "G"},
    {61, "Aufbau der Fixbilder", "C"},
    {62, "Image-Parameter", "G"},
    {63, "Geo-Parameter", "G"},
    {64, "Radio-Parameter", "G"},
    {65, "Aux-Parameter", "G"},
    {66, "Kommentarbereich", "G"},
    {67, "Anhang", "C"},
    {68, "Matrizen", "G"},
    {69, "Höhenlinienzahlen-Schriftauswahl", "G"},
    {70, "Höhenlinienzahlen-Konfiguration", "G"},
    {71, "Höhenlinienzahlen-Positionierung", "G"},
    {72, "Höhenlinienzahlen-Satz", "G"},
    {73, "Projection engine", "G"},
    {74, "Texteditor", ""},
    {75, "RAF-Schriften", "G"},
    {76, "RAF-Schriftgrößen/Umrechnung der Schriftgrößen in Punkt", ""},
    {77, "RAF-Schriftgrößen/Umrechnungstabelle", "M"},
    {78, "RAF-Schriften/Merkmale", ""},
    {79, "Lagrange-Interpolationspolynome", "G"},
    {80, "Kubisch-gleichabständige Interpolation mit Lagrange-Polynomen", "G"},
    {81, "Kubische Polynome (allgemein)", "G"},
    {82, "Kubikkoeffiziententabellierung (CCT)", "G"},
    {83, "Zeichenwerkzeuge", "G"},
    {84, "Affintransformation", "G"},
    {85, "Aktualitäten", "G"},
    {86, "Aliasing", "G"},
    {87, "Band", "G"},
    {88, "Basispunkte", "G"},
    {89, "Bézierkurven", "G"},
    {90, "Bézierkurven (Formel)", "GM"},
    {91, "Bilineartransformation", "G"},
    {92, "Binary", "G"},
    {93, "Chromatik", "G"},
    {94, "Einkopieren", "G"},
    {95, "SVG-Ellipsenbögen", "G"},
    {96, "Fixbilder", "G"},
    {97, "Freistellen", "G"},
    {98, "Großbilder", "G"},
    {99, "Helmerttransformation", "G"},
    {100, "Idaarithmetik, Idazahlen", "G"},
    {101, "Kanal", "G"},
    {102, "Kappatransformation", "G"},
    {103, "Kubische Transformation", "G"},
    {104, "Nonary", "G"},
    {105, "Octabyte", "G"},
    {106, "Passpunkte", "G"},
    {107, "Passpunktdialog", "G"},
    {108, "Passpunktpaare", "G"},
    {109, "Perspektivtransformation", "G"},
    {110, "Quadratische Transformation", "G"},
    {111, "Quadronische Transformation", "G"},
    {112, "Resampling", "G"},
    {113, "Riesenbilder", "G"},
    {114, "SRTM", "G"},
    {115, "SVG/Ellipsenbögen", "G"},
    {116, "SVG/Pfadbeschreibungen", "G"},
    {117, "SVG-Signaturengenerator", "G"},
    {118, "Tetrabyt(e)", "G"},
    {119, "Tiff-Faksimiles", "G"},
    {120, "Void", "G"},
    {121, "VPA", "G"},
};
// Must match the number of kCatalogue entries; both the per-page text count and HLPMaxPageNumb are
// checked against it.
constexpr int32_t kPages = 121;

// Parallel to kChapterFirstPages and indexed by chapter number minus one; the first pages are
// exactly the entries marked C (1, 13, 18, 31, 61, 67).
const char* const kChapterNames[] = {"Über das Programm Quorel", "Arbeiten mit Quorel", "Die Menüfunktionen",
                                     "Dateiformate", "Aufbau der Fixbilder", "Anhang"};
const int32_t kChapterFirstPages[] = {1, 13, 18, 31, 61, 67};

bool has(const CataloguePage& p, char marker) { return p.markers.find(marker) != std::string::npos; }

// The help text is read from the source tree named by the QUOREL_SOURCE_DIR environment variable,
// not from a copy next to the test binary.
std::string sourcePath() { return std::string(std::getenv("QUOREL_SOURCE_DIR")) + "/help/Quorehtx.txt"; }

// Opened in binary mode so the CR LF pairs reach the byte checks untranslated; a file that cannot
// be read yields no bytes, and the size check then fails.
std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The marker lines the catalogue asks for, in text order, ending with "#END".
std::vector<std::string> expectedMarkers() {
  // Built by walking kCatalogue in order, so the table's order must be the text's page order: each
  // page head comes first, then #CHAPTER, then the glossary marker, then the fixed-pitch marker.
  // Page 90, marked "GM", expects #GLOSSAR followed by #MONOSPACED.
  std::vector<std::string> m;
  for (const CataloguePage& p : kCatalogue) {
    m.push_back(std::string("#PAG=") + p.name);
    if (has(p, 'C')) m.push_back("#CHAPTER");
    // Page 82 is expected with the line "#GLOASSAR" and page 77 with "#MONO", so exactly those
    // lines must stand in the text for these two pages.
    if (has(p, 'G')) m.push_back(p.number == 82 ? "#GLOASSAR" : "#GLOSSAR");
    if (has(p, 'M')) m.push_back(p.number == 77 ? "#MONO" : "#MONOSPACED");
  }
  m.push_back("#END");
  return m;
}

TEST(HelpSource, BytesAreWindows1252WithCrLf) {
  const std::string bytes = readBytes(sourcePath());
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
  // Counts from 1 and advances only when a CR LF pair is consumed, so the trace names the line a
  // bad byte sits on.
  size_t line = 1;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<uint8_t>(bytes[i]);
    SCOPED_TRACE("line " + std::to_string(line));
    if (b == '\r') {
      ASSERT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n') << "CR without LF";
      // Skips the LF of the pair, so the bare-LF check below sees only line feeds that follow no
      // CR.
      ++i;
      ++line;
      continue;
    }
    ASSERT_NE(b, '\n') << "LF without CR";
    // Printable characters only; the five bytes Windows-1252 leaves undefined never occur.
    ASSERT_TRUE(b >= 0x20 && b != 0x7F) << "control byte " << int(b);
    ASSERT_TRUE(b != 0x81 && b != 0x8D && b != 0x8F && b != 0x90 && b != 0x9D) << "undefined byte " << int(b);
  }
}

// iconv, an outside judge of the code page: to UTF-8 and back gives the same bytes.
TEST(HelpSource, IconvRoundTripKeepsTheBytes) {
  // Holds the UTF-8 form between the two iconv runs and is removed before the assertions on the
  // return trip, so a failure there leaves no file behind.
  const std::string utf8 = ::testing::TempDir() + "/quorehtx_utf8.txt";
  const judge::Verdict there = judge::run({"iconv", "-f", "CP1252", "-t", "UTF-8", sourcePath()});
  ASSERT_TRUE(there.answered());
  // Besides the round trip, the program's own CP1252 conversion must agree with iconv byte for
  // byte.
  EXPECT_EQ(there.out, platform::fromCp1252(readBytes(sourcePath())));
  std::ofstream(utf8, std::ios::binary) << there.out;
  const judge::Verdict back = judge::run({"iconv", "-f", "UTF-8", "-t", "CP1252", utf8});
  std::remove(utf8.c_str());
  ASSERT_TRUE(back.answered());
  EXPECT_EQ(back.out, readBytes(sourcePath()));
}

TEST(HelpSource, PagesAndMarkersFollowTheCatalogue) {
  const std::vector<std::string> lines = HLPHtxReadLines(readBytes(sourcePath()));
  ASSERT_FALSE(lines.empty());
  // The text must open with the first catalogue page and end with #END; nothing may come before or
  // after.
  EXPECT_EQ(lines.front(), std::string("#PAG=") + kCatalogue[0].name);
  EXPECT_EQ(lines.back(), "#END");
  std::vector<std::string> markers;
  std::vector<int> textLines;  // non-empty text lines per page
  bool afterHead = false;      // only marker lines since the last page head
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    SCOPED_TRACE("line " + std::to_string(i + 1) + ": " + l);
    // rfind with start 0 tests only whether the line begins with ';'.
    EXPECT_NE(l.rfind(';', 0), 0u) << "comment line";
    EXPECT_TRUE(l.empty() || l.back() != ' ') << "trailing blank";
    // A line starting with '#' counts as a marker. A page head opens a new text count, and any
    // other marker except #END must follow its head with no text line between. For example,
    // "#PAG=Dateiformate", "#CHAPTER", "#GLOSSAR" passes, but a text line placed before "#GLOSSAR"
    // fails.
    if (!l.empty() && l[0] == '#') {
      markers.push_back(l);
      if (l.rfind("#PAG=", 0) == 0) {
        afterHead = true;
        textLines.push_back(0);
      } else if (l != "#END") {
        EXPECT_TRUE(afterHead) << "marker not directly after its head";
      }
      continue;
    }
    afterHead = false;
    // Lines of blanks only do not count, and lines before the first head are never counted.
    if (!textLines.empty() && !platform::trimBlanks(l).empty()) ++textLines.back();
  }
  EXPECT_EQ(markers, expectedMarkers());
  // One count per page head, so the text must hold exactly 121 heads, each followed by at least
  // one line of real text.
  ASSERT_EQ(textLines.size(), static_cast<size_t>(kPages));
  for (int32_t k = 0; k < kPages; ++k) EXPECT_GE(textLines[k], 1) << "page " << k + 1 << " has no text";
}

class HelpCatalogue : public HelpTest {
 protected:
  // Clears the help state and loads it again, so each test starts from a freshly initialised unit
  // whatever the previous test looked up.
  void SetUp() override {
    HelpTest::SetUp();
    HLPClear();
    SUBHelpInit();
  }
};

TEST_F(HelpCatalogue, CountsPagesAndChaptersInTheCompiledUnit) {
  EXPECT_EQ(HLPMaxPageNumb, kPages);
  EXPECT_EQ(HLPMaxChapterNumb, 6);
  for (int32_t c = 1; c <= 6; ++c) {
    // Finding a chapter must also move the current page to the chapter's first page.
    SUBHelpFindChapter(c);
    EXPECT_EQ(HLPChapterNumb, c);
    EXPECT_EQ(HLPChapterName, kChapterNames[c - 1]);
    EXPECT_EQ(HLPPageNumb, kChapterFirstPages[c - 1]);
  }
}

TEST_F(HelpCatalogue, EveryPageOpensByNumberAndName) {
  // Advanced on each C entry as the catalogue is walked, so page 1 already belongs to chapter 1
  // and page 67 opens chapter 6.
  int32_t chapter = 0;
  for (const CataloguePage& p : kCatalogue) {
    SCOPED_TRACE(p.name);
    if (has(p, 'C')) ++chapter;
    // Looks each page up twice, once by number and once by name; both lookups must leave the same
    // page, chapter and fixed-pitch state.
    for (int byName = 0; byName < 2; ++byName) {
      if (byName) SUBHelpFindPageByName(p.name);
      else SUBHelpFindPage(p.number);
      EXPECT_EQ(HLPPageNumb, p.number);
      EXPECT_EQ(HLPPageName, p.name);
      EXPECT_EQ(HLPChapterNumb, chapter);
      EXPECT_EQ(HLPChapterName, kChapterNames[chapter - 1]);
      // The fixed-pitch flag is -1 when set and 0 otherwise.
      EXPECT_EQ(HLPMonospaced, has(p, 'M') ? -1 : 0);
      EXPECT_GT(HLPPageText.size(), 40u);
    }
  }
}

TEST_F(HelpCatalogue, ContentsAndGlossaryLists) {
  std::vector<std::string> contents = {""}, glossary = {""};
  // All chapter starts except the first, since the contents list puts a " " separator only between
  // chapters.
  const std::set<int32_t> chapterStarts(std::begin(kChapterFirstPages) + 1, std::end(kChapterFirstPages));
  for (const CataloguePage& p : kCatalogue) {
    if (chapterStarts.count(p.number)) contents.push_back(" ");
    contents.push_back(p.name);
    if (has(p, 'G')) glossary.push_back(p.name);
  }
  std::vector<std::string> list;
  SUBHelpListContents(list);
  EXPECT_EQ(list, contents);
  // One leading empty entry, 121 page names and 5 separators give 127 entries.
  EXPECT_EQ(list.size(), 1u + 121u + 5u);
  SUBHelpListGlossary(list);
  EXPECT_EQ(list, glossary);
  // A leading empty entry plus the 95 pages marked G; the list follows text order, so it runs from
  // page 4 to page 121.
  ASSERT_EQ(list.size(), 1u + 95u);
  EXPECT_EQ(list[1], "Bildspeicher");
  EXPECT_EQ(list[95], "VPA");
}

// Every key the program passes to the page display opens a page of the text.
TEST_F(HelpCatalogue, EveryProgramKeyOpensARealPage) {
  // Two keys differ from their pages' names: "Über das Programm QUOREL" is written in capitals,
  // and "Passpunkteingabe" stands for page 107, "Passpunktdialog". The lookup must still bring
  // both to the listed pages.
  const struct {
    const char* key;
    int32_t page;
  } keys[] = {
      {"Image-Parameter", 62},
      {"Kommentarbereich", 66},
      {"Geo-Parameter", 63},
      {"Radio-Parameter", 64},
      {"Kubische Polynome (allgemein)", 81},
      {"Kubikkoeffiziententabellierung (CCT)", 82},
      {"Kubisch-gleichabständige Interpolation mit Lagrange-Polynomen", 80},
      {"Höhenlinienzahlen-Schriftauswahl", 69},
      {"Höhenlinienzahlen-Konfiguration", 70},
      {"Höhenlinienzahlen-Positionierung", 71},
      {"Höhenlinienzahlen-Satz", 72},
      {"SVG-Ellipsenbögen", 95},
      {"Bézierkurven", 89},
      {"Bézierkurven (Formel)", 90},
      {"Über das Programm QUOREL", 1},
      {"Passpunkteingabe", 107},
      {"Fir/Filterkoeffizientendateien („Impulsantworten“)", 41},
      {"Idaarithmetik, Idazahlen", 100},
      {"RAF-Schriftgrößen/Umrechnung der Schriftgrößen in Punkt", 76},
  };
  for (const auto& k : keys) {
    SCOPED_TRACE(k.key);
    SUBHelpShowPage(k.key, "");
    EXPECT_EQ(HLPPageNumb, k.page);
    // Compares against the catalogue's name rather than the key, since for the two keys above they
    // differ.
    EXPECT_EQ(HLPPageName, kCatalogue[k.page - 1].name);
  }
}

// Examples the pages must carry exactly.
TEST_F(HelpCatalogue, PagesCarryTheirExamples) {
  const struct {
    int32_t page;
    const char* text;
  } examples[] = {
      {2, "Debian 12"},
      {2, "Qt 6"},
      {30, "LINE 1,1 100,200 255,0,0"},
      {46, "54234.00 56331.00 561.745"},
      {121, "LINE 0,100 100,100 0,255,0"},
  };
  // A plain substring search in the loaded page text, so each example must appear there character
  // for character.
  for (const auto& e : examples) {
    SUBHelpFindPage(e.page);
    EXPECT_NE(HLPPageText.find(e.text), std::string::npos) << "page " << e.page << " lacks " << e.text;
  }
}

}  // namespace
