// QPSUBHLP: the help system's engine. Lookups over the compiled help text
// (help/QDINIHDE.h), the help viewer state that the help window shows, the
// page display with its two generated pages, and the Htx compiler command.
//
// Line format of the help text: a line beginning with "#" is a marker whose
// command is characters 2-4 (trimmed, upper-cased: PAG, CHA, GLO, MON, VAR,
// END) and whose argument runs from character 6 (trimmed); a line beginning
// with ";" is a comment; every other line is page text.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "help/QDINIHDE.h"

// ---- help viewer state -------------------------------------------------------------
inline int32_t HLPPageNumb = 0;
inline std::string HLPPageName;
inline int32_t HLPChapterNumb = 0;
inline std::string HLPChapterName;
inline int16_t HLPMonospaced = 0;  // -1 fixed pitch, 0 proportional
inline std::string HLPPageText;    // every line ended by CR LF

// ---- lookups (each loads the help text first) ------------------------------------
// The page of that number (from 1).
void SUBHelpFindPage(int32_t page);
// The first page of that chapter (from 1).
void SUBHelpFindChapter(int32_t chapter);
// The first page whose name equals `name` in upper case, whole and untrimmed.
void SUBHelpFindPageByName(const std::string& name);
// Element 0 "", then every page name in text order, with " " before each
// chapter's first page except the text's first page.
void SUBHelpListContents(std::vector<std::string>& list);
// Element 0 "", then the name of every page with a glossary marker, in text
// order, once per marker.
void SUBHelpListGlossary(std::vector<std::string>& list);

// ---- page display ----------------------------------------------------------------------
// Fills the viewer state for the key (the two generated pages or a page of
// the text) and shows the help window modal; returns after it closed. The
// subtitle plays no part in the display.
void SUBHelpShowPage(const std::string& key, const std::string& subtitle);

// The program's version data, supplied by the build.
struct HLPVersionInfo {
  std::string title;
  int32_t major = 0, minor = 0, revision = 0;
  std::string description, comment;
  std::string folder;   // the folder that holds the program file
  std::string exeName;  // the program file's name without extension
};
HLPVersionInfo HLPProgramVersion();
// The generated pages' texts (the generation page for the version data given).
std::string HLPGenerationPage(const HLPVersionInfo& version);
std::string HLPCurrentInformationPage();

// ---- Htx compiler ----------------------------------------------------------------------
// Asks for an Htx source and an output file and writes the help unit.
void SUBHelpCompileHTXFile();

// Registers the start-up step "SUBHelpInit" and sets the help hook of the
// dialogs and menus to SUBHelpShowPage.
void helpBindCommands();
