// The lookups by number, chapter and name, and the two lists, over a help
// text built here.
#include <climits>
#include <string>
#include <vector>

#include "tests/help/help_fixture.h"

namespace {

// Page numbers follow the "#PAG=" lines and chapter numbers the "#CHAPTER" lines; the text also
// holds an unknown marker, the misspelt "#GLOASSAR", a '#' after a blank, repeated names and
// glossary markers, and lines after "#END" that no lookup may see.
const std::vector<std::string> kText = {
    "#PAG=Über das Programm Quorel",  // page 1, chapter 1
    "#CHAPTER",
    "Erste Zeile.",
    "",
    "  eingerückt",
    "; Kommentar",
    "#XYZ unbekannter Marker",
    "#PAG=Zweite Seite",  // page 2
    "#GLOSSAR",
    "Text zwei.",
    "#PAG=Formeln",  // page 3, chapter 2
    "#CHAPTER",
    "#GLOASSAR",
    "#MONOSPACED",
    "x = 1",
    "#PAG=Doppelt",  // page 4
    "erste",
    "#PAG=Doppelt",  // page 5
    "zweite",
    "#PAG=Kapitelkopf mit Text",  // page 6, chapter 3
    "vor dem Marker",
    "#CHAPTER",
    "nach dem Marker",
    " #kein Marker",
    "#GLOSSAR",
    "#GLOSSAR",
    "#PAG=Letzte",  // page 7
    "#MONO",
    "#VAR",
    "letzte Zeile",
    "#END",
    "#GLOSSAR",
    "hinter dem Ende",
};

// The viewer state a lookup leaves: page, page name, chapter, chapter name, fixed-pitch flag (-1
// on, 0 off) and page text.
struct Expected {
  int32_t page;
  std::string name;
  int32_t chapter;
  std::string chapterName;
  int16_t mono;
  std::string text;
};

void expectState(const Expected& e) {
  EXPECT_EQ(HLPPageNumb, e.page);
  EXPECT_EQ(HLPPageName, e.name);
  EXPECT_EQ(HLPChapterNumb, e.chapter);
  EXPECT_EQ(HLPChapterName, e.chapterName);
  EXPECT_EQ(HLPMonospaced, e.mono);
  EXPECT_EQ(HLPPageText, e.text);
}

class HelpLookup : public HelpTest {
 protected:
  void SetUp() override {
    HelpTest::SetUp();
    useText(kText);
  }
};

// A page's text holds its lines that start with neither '#' nor ';', each ending in CR LF, empty
// lines included; numbers outside 1..7, down to INT32_MIN printed in full, give "Seite n", chapter
// 0 and a not-found text ending in a blank.
TEST_F(HelpLookup, PagesByNumber) {
  const std::string unknown = "Kapitel <unbekannt>";
  const struct {
    int32_t page;
    Expected e;
  } cases[] = {
      {1, {1, "Über das Programm Quorel", 1, "Über das Programm Quorel", 0, "Erste Zeile.\r\n\r\n  eingerückt\r\n"}},
      {2, {2, "Zweite Seite", 1, "Über das Programm Quorel", 0, "Text zwei.\r\n"}},
      {3, {3, "Formeln", 2, "Formeln", -1, "x = 1\r\n"}},
      {4, {4, "Doppelt", 2, "Formeln", 0, "erste\r\n"}},
      {5, {5, "Doppelt", 2, "Formeln", 0, "zweite\r\n"}},
      {6,
       {6, "Kapitelkopf mit Text", 3, "Kapitelkopf mit Text", 0,
        "vor dem Marker\r\nnach dem Marker\r\n #kein Marker\r\n"}},
      {7, {7, "Letzte", 3, "Kapitelkopf mit Text", 0, "letzte Zeile\r\n"}},
      {0, {0, "Seite 0", 0, unknown, 0, "Seite 0 wurde im Hilfetext nicht gefunden. "}},
      {-5, {-5, "Seite -5", 0, unknown, 0, "Seite -5 wurde im Hilfetext nicht gefunden. "}},
      {8, {8, "Seite 8", 0, unknown, 0, "Seite 8 wurde im Hilfetext nicht gefunden. "}},
      {INT32_MIN,
       {INT32_MIN, "Seite -2147483648", 0, unknown, 0, "Seite -2147483648 wurde im Hilfetext nicht gefunden. "}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    SUBHelpFindPage(c.page);
    expectState(c.e);
  }
}

// An unknown chapter gives page 0 and keeps the requested chapter number, with the not-found text
// in the page text.
TEST_F(HelpLookup, ChaptersOpenOnTheirFirstPage) {
  const struct {
    int32_t chapter;
    Expected e;
  } cases[] = {
      {1, {1, "Über das Programm Quorel", 1, "Über das Programm Quorel", 0, "Erste Zeile.\r\n\r\n  eingerückt\r\n"}},
      {2, {3, "Formeln", 2, "Formeln", -1, "x = 1\r\n"}},
      // Text between the page head and its chapter marker is not part of the chapter's page.
      {3, {6, "Kapitelkopf mit Text", 3, "Kapitelkopf mit Text", 0, "nach dem Marker\r\n #kein Marker\r\n"}},
      {9, {0, "Seite <nichtexistierend>", 9, "Kapitel <unbekannt>", 0, "Kapitel 9 wurde im Hilfetext nicht gefunden. "}},
      {0, {0, "Seite <nichtexistierend>", 0, "Kapitel <unbekannt>", 0, "Kapitel 0 wurde im Hilfetext nicht gefunden. "}},
      {-1,
       {0, "Seite <nichtexistierend>", -1, "Kapitel <unbekannt>", 0, "Kapitel -1 wurde im Hilfetext nicht gefunden. "}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chapter);
    SUBHelpFindChapter(c.chapter);
    expectState(c.e);
  }
}

// Names are compared whole after upper-casing, umlauts included, so "über" finds "Über".
TEST_F(HelpLookup, NamesMatchWholeInUpperCase) {
  const std::string first = "Über das Programm Quorel";
  const std::string firstText = "Erste Zeile.\r\n\r\n  eingerückt\r\n";
  for (const std::string key : {"Über das Programm Quorel", "über das programm quorel", "ÜBER DAS PROGRAMM QUOREL"}) {
    SCOPED_TRACE(key);
    SUBHelpFindPageByName(key);
    expectState({1, first, 1, first, 0, firstText});
  }
  // The first of two pages of one name wins.
  SUBHelpFindPageByName("doppelt");
  expectState({4, "Doppelt", 2, "Formeln", 0, "erste\r\n"});

  const std::string longKey(100000, 'x');
  // A blank before or after, an empty or blank key, a prefix, a name behind "#END" and a very long
  // key all miss; this message quotes the key in »« and ends without a blank, unlike the
  // page-number one.
  for (const std::string& key : {std::string(" Doppelt"), std::string("Doppelt "), std::string(), std::string("   "),
                                std::string("Über das"), std::string("Hinter dem Ende"), longKey}) {
    SCOPED_TRACE(key.substr(0, 20));
    SUBHelpFindPageByName(key);
    expectState({0, "Seite " + key, 0, "Kapitel <unbekannt>", 0, "Seite »" + key + "« wurde im Hilfetext nicht gefunden."});
  }
}

TEST_F(HelpLookup, FixedPitchHoldsForItsPageOnly) {
  // Page 4 has no fixed-pitch marker, so the flag set by page 3 is not carried over to it.
  SUBHelpFindPage(3);
  EXPECT_EQ(HLPMonospaced, -1);
  SUBHelpFindPage(4);
  EXPECT_EQ(HLPMonospaced, 0);
  // MON then VAR on one page: the last marker holds.
  SUBHelpFindPage(7);
  EXPECT_EQ(HLPMonospaced, 0);
}

// Both lists are replaced rather than appended to and start with an empty entry at index 0.
TEST_F(HelpLookup, ContentsAndGlossary) {
  std::vector<std::string> list = {"alt", "alt"};
  SUBHelpListContents(list);
  // A " " entry stands before the first page of each chapter after the first.
  EXPECT_EQ(list, (std::vector<std::string>{"", "Über das Programm Quorel", "Zweite Seite", " ", "Formeln", "Doppelt",
                                            "Doppelt", " ", "Kapitelkopf mit Text", "Letzte"}));
  SUBHelpListGlossary(list);
  // One entry per glossary marker, so page 6 appears twice; "#GLOASSAR" still lists page 3, and
  // the marker behind "#END" adds nothing.
  EXPECT_EQ(list, (std::vector<std::string>{"", "Zweite Seite", "Formeln", "Kapitelkopf mit Text",
                                            "Kapitelkopf mit Text"}));
}

// With a text already loaded, SUBHelpInit changes neither the lines nor the counts of 7 pages and
// 3 chapters.
TEST_F(HelpLookup, ALoadedTextIsKept) {
  const std::vector<std::string> before = HLPDeHelpText;
  SUBHelpInit();
  EXPECT_EQ(HLPDeHelpText, before);
  EXPECT_EQ(HLPMaxPageNumb, 7);
  EXPECT_EQ(HLPMaxChapterNumb, 3);
}

// After HLPClear a lookup first loads the program's own help text, so page 1 is found and the
// contents list is filled.
TEST_F(HelpTest, AnEmptyTextLoadsBeforeTheLookup) {
  // The empty state: the lookup loads the program's help text first.
  HLPClear();
  SUBHelpFindPage(1);
  EXPECT_GT(HLPUBound(), 1);
  EXPECT_EQ(HLPPageNumb, 1);
  EXPECT_EQ(HLPPageName, "Über das Programm Quorel");
  std::vector<std::string> list;
  SUBHelpListContents(list);
  ASSERT_GE(list.size(), 2u);
  EXPECT_EQ(list[1], "Über das Programm Quorel");
}

}  // namespace
