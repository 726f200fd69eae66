/*
 * Holds the glyph rows of the raster font in use and refills them when asked. RAFInitGlyphRows
 * sizes the shared table to codes 32..60 and rows 0..60 and forgets the active name.
 * SUBRafActivateFont blanks rows 1..60 of every code, picks a filler by the start of the name, and
 * records the filler's display name in RAFActiveFont. Callers compare that name with the one they
 * want, so the table is refilled only when the font changes.
 */
#include "lettering/QPSUBRAF.h"

#include "core/HFSERVICES.h"
#include "platform/text.h"

RAFGlyphTable RAFGlyphRows;
int32_t RAFFirstCode = 32;
int32_t RAFLastCode = 60;
std::string RAFActiveFont;

void RAFInitGlyphRows() {
  RAFFirstCode = 32;
  RAFLastCode = 60;
  RAFGlyphRows.redim(32, 60, 0, 60);
  // A kept name would let the font master skip the activation of the emptied table.
  RAFActiveFont.clear();
}

namespace {
struct FontKey {
  const char* key;
  void (*fill)(RAFGlyphTable&);
  const char* displayName;
};
// Compared in this order; the first equal key wins.
constexpr FontKey kFontKeys[] = {
    {"H70-G", &DINIRafH70Grotesk, "D70-Ivedevo"},
    {"H70-A", &DINIRafH70Antiqua, "H70-Antiqua"},
    {"MEDIU", &DINIRafMedium, "Medium"},
    {"BLOCK", &DINIRafBlock, "Block"},
    {"WOLKE", &DINIRafWolkenGrotesk, "Wolken-Grotesk"},
    {"ANTIQ", &DINIRafAntiqua, "Antiqua"},
    {"LITHO", &DINIRafLitho, "Litho"},
    {"REDIS", &DINIRafRedis, "Redis"},
    {"K60-G", &DINIRafH70Grotesk, "D70-Ivedevo"},
    {"K60-A", &DINIRafH70Antiqua, "H70-Antiqua"},
};
constexpr FontKey kFallback = {"", &DINIRafH70Grotesk, "D70-Ivedevo"};
}  // namespace

void SUBRafActivateFont(std::string& name, RAFGlyphTable& table) {
  if (name.empty()) name = "D70-Ivedevo";
  const std::string firstWord = name.substr(0, name.find(' '));
  HFSStatus("RAF-Original-Schriftpatrize »" + name + "« wird aktiviert ...");

  // Rows a filler does not write keep the inkless row, so a code the font lacks is drawn blank.
  for (int32_t code = RAFFirstCode; code <= RAFLastCode; ++code)
    for (int32_t row = 1; row <= 60; ++row) table(code, row) = kRAFNoInkRow;

  // The key is the first five upper-case letters of the first word: "Redis Bold" gives "REDIS",
  // and an unmatched key such as "ARIAL" falls back to the H70 Grotesk rows.
  const std::string key = platform::leftChars(platform::toUpper(firstWord), 5);
  const FontKey* chosen = &kFallback;
  for (const FontKey& k : kFontKeys)
    if (key == k.key) {
      chosen = &k;
      break;
    }
  chosen->fill(table);

  RAFActiveFont = chosen->displayName;
  HFSStatus("RAF-Original-Schriftpatrize »" + RAFActiveFont + "« aktiviert.");
}
