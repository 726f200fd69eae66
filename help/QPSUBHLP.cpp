/*
 * Looks up pages in the compiled help text and fills the help viewer state that the help window
 * shows. Each public lookup first calls SUBHelpInit so the text is loaded. It then runs scan in
 * one of three match modes over HLPDeHelpText from element 1. setState copies the page found, or a
 * German not-found page, into the HLP* globals. The two list functions walk the same markers to
 * build lists that start with an empty element 0. helpBindCommands registers the start-up step,
 * which clears the text before loading it, and points the help hook at SUBHelpShowPage.
 */
#include "QPSUBHLP.h"

#include "core/HFSERVICES.h"
#include "core/QDINIQRL.h"
#include "platform/text.h"

namespace {

// One line of the help text as the readers see it.
struct HelpLine {
  // Text is the default, so an empty line counts as page text and keeps an empty command.
  enum Kind { Text, Marker, Comment } kind = Text;
  std::string command, argument;
};

// Only the first character decides the kind. Upper-casing the command lets "#pag Einleitung" match
// as command "PAG" with argument "Einleitung".
HelpLine classify(const std::string& line) {
  HelpLine h;
  if (line.empty()) return h;
  if (line[0] == ';') {
    h.kind = HelpLine::Comment;
  } else if (line[0] == '#') {
    h.kind = HelpLine::Marker;
    h.command = platform::toUpper(platform::trimBlanks(platform::midChars(line, 2, 3)));
    h.argument = platform::trimBlanks(platform::midChars(line, 6));
  }
  return h;
}

struct Page {
  int32_t number = 0;
  std::string name;
  int32_t chapter = 0;
  std::string chapterName;
  // Same convention as HLPMonospaced: -1 for fixed pitch, 0 for proportional.
  int16_t mono = 0;
  std::string text;
};

enum class Match { ByNumber, ByChapter, ByName };

// The scan shared by the three lookups; true when a page was found.
bool scan(Match how, int32_t number, const std::string& upperName, Page& r) {
  // pages and chapters count markers from the top of the text, so the first page is number 1; a
  // requested number of 0 or less never matches.
  int32_t pages = 0, chapters = 0;
  std::string lastPage, lastChapter;
  bool collecting = false, found = false;
  for (int32_t i = 1; i <= HLPUBound(); ++i) {
    const std::string& line = HLPDeHelpText[static_cast<size_t>(i)];
    const HelpLine h = classify(line);
    if (h.kind == HelpLine::Comment) continue;
    if (h.kind == HelpLine::Text) {
      if (collecting) r.text += line + "\r\n";
      continue;
    }
    if (h.command == "PAG") {
      ++pages;
      lastPage = h.argument;
      // In number or name mode the found page ends at the next PAG. In chapter mode the loop goes
      // on, but collecting turns off, so only the first page's text is kept.
      if (found && how != Match::ByChapter) break;
      collecting = false;
      const bool match = how == Match::ByNumber ? pages == number
                         : how == Match::ByName ? platform::toUpper(h.argument) == upperName
                                                : false;
      if (match) {
        found = collecting = true;
        // r is rebuilt on a match, so MON or VAR markers seen before this PAG do not carry over.
        r = Page{pages, lastPage, chapters, lastChapter, 0, ""};
      }
    } else if (h.command == "CHA") {
      ++chapters;
      // A CHA marker takes its chapter name from the PAG that precedes it.
      lastChapter = lastPage;
      if (how == Match::ByChapter) {
        if (found) break;
        if (chapters == number) {
          found = collecting = true;
          // In chapter mode text collection starts at the CHA marker, so text between the page's
          // PAG and its CHA is not included.
          r = Page{pages, lastPage, number, lastPage, 0, ""};
        }
      } else if (collecting) {
        // A CHA that follows the found page's PAG puts that page into the new chapter. For example
        // "#PAG A", "#CHA" looked up as page 1 gives chapter 1 named "A".
        ++r.chapter;
        r.chapterName = lastChapter;
      }
    } else if (h.command == "MON") {
      if (collecting) r.mono = -1;
    } else if (h.command == "VAR") {
      if (collecting) r.mono = 0;
    } else if (h.command == "END") {
      // END stops every scan, so pages after it cannot be found.
      break;
    }
  }
  return found;
}

void setState(const Page& p) {
  HLPPageNumb = p.number;
  HLPPageName = p.name;
  HLPChapterNumb = p.chapter;
  HLPChapterName = p.chapterName;
  HLPMonospaced = p.mono;
  HLPPageText = p.text;
}

// The start-up step: the empty state, then the load.
void helpInitStep() {
  // Dropping to the 1 To 1 state first makes SUBHelpInit's guard (upper bound above 1) let the
  // load run again, so the counts restart from zero.
  HLPClear();
  SUBHelpInit();
}

}  // namespace

void SUBHelpFindPage(int32_t page) {
  SUBHelpInit();
  Page r;
  if (!scan(Match::ByNumber, page, {}, r)) {
    const std::string n = std::to_string(page);
    // The not-found page keeps the requested number, so page 7 shows as "Seite 7".
    r = Page{page, "Seite " + n, 0, "Kapitel <unbekannt>", 0, "Seite " + n + " wurde im Hilfetext nicht gefunden. "};
  }
  setState(r);
}

void SUBHelpFindChapter(int32_t chapter) {
  SUBHelpInit();
  Page r;
  if (!scan(Match::ByChapter, chapter, {}, r)) {
    r = Page{0, "Seite <nichtexistierend>", chapter, "Kapitel <unbekannt>", 0,
             "Kapitel " + std::to_string(chapter) + " wurde im Hilfetext nicht gefunden. "};
  }
  setState(r);
}

void SUBHelpFindPageByName(const std::string& name) {
  SUBHelpInit();
  Page r;
  // Only the request is upper-cased here, and untrimmed; scan upper-cases each trimmed PAG
  // argument.
  if (!scan(Match::ByName, 0, platform::toUpper(name), r)) {
    r = Page{0, "Seite " + name, 0, "Kapitel <unbekannt>", 0,
             "Seite »" + name + "« wurde im Hilfetext nicht gefunden."};
  }
  setState(r);
}

void SUBHelpListContents(std::vector<std::string>& list) {
  SUBHelpInit();
  list.assign(1, std::string());
  std::string lastPage;
  bool seen = false;
  for (int32_t i = 1; i <= HLPUBound(); ++i) {
    const HelpLine h = classify(HLPDeHelpText[static_cast<size_t>(i)]);
    if (h.kind != HelpLine::Marker) continue;
    if (h.command == "PAG") {
      lastPage = h.argument;
      list.push_back(lastPage);
      seen = true;
    } else if (h.command == "CHA") {
      // The blank replaces the page just pushed, and that name is pushed again after it. "#PAG A",
      // "#CHA", "#PAG B", "#CHA" gives "", "A", " ", "B". The first chapter gets no blank because
      // only one name is listed at that point.
      if (seen && list.size() - 1 > 1) {
        list.back() = " ";
        list.push_back(lastPage);
      }
    } else if (h.command == "END") {
      break;
    }
  }
}

void SUBHelpListGlossary(std::vector<std::string>& list) {
  SUBHelpInit();
  list.assign(1, std::string());
  std::string lastPage;
  for (int32_t i = 1; i <= HLPUBound(); ++i) {
    const HelpLine h = classify(HLPDeHelpText[static_cast<size_t>(i)]);
    if (h.kind != HelpLine::Marker) continue;
    if (h.command == "PAG") lastPage = h.argument;
    else if (h.command == "GLO") list.push_back(lastPage);
    else if (h.command == "END") break;
  }
}

void SUBHelpShowPage(const std::string& key, const std::string& /*subtitle*/) {
  // Both selectors are 11 characters long, so any key that starts with them in any case matches.
  // For example "Aktuelle Information" gives "AKTUELLE IN".
  const std::string selector = platform::leftChars(platform::toUpper(key), 11);
  if (selector == "GENERIERUNG") {
    HLPPageText = HLPGenerationPage(HLPProgramVersion());
    HLPChapterName = "Liesmich";
    HLPChapterNumb = -1;
    HLPPageName = "Generierungsinformation";
    // The negative page and chapter numbers lie outside the 1-based numbering that scan produces.
    // The generated pages do not load the help text.
    HLPPageNumb = -99;
    HLPMonospaced = -1;
    HFSStatus("Hilfe: Generierungsinformation ...");
  } else if (selector == "AKTUELLE IN") {
    HLPPageText = HLPCurrentInformationPage();
    HLPChapterName = "Liesmich";
    HLPChapterNumb = -1;
    HLPPageName = "Aktuelle Information";
    HLPPageNumb = -97;
    HLPMonospaced = 0;
    HFSStatus("Hilfe: Aktuelle Information ...");
  } else if (key == "Passpunkteingabe") {
    // The control-point window asks under a key that names no page; its
    // subject is the page on the control-point dialog.
    SUBHelpFindPageByName("Passpunktdialog");
  } else {
    SUBHelpFindPageByName(key);
  }
  // Every branch ends here, including the not-found pages.
  HFS().HelpWindowShow();
}

void helpBindCommands() {
  DINIRegisterStep("SUBHelpInit", &helpInitStep);
  SUBHelpShowPageHook = &SUBHelpShowPage;
}
