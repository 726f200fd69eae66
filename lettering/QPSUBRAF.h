// The raster lettering: the glyph table of the font in use and its activation.
#pragma once
#include <cstdint>
#include <string>

#include "lettering/glyphs/QDINIRAF.h"

// The rows of the font now in use: codes RAFFirstCode..RAFLastCode, rows 0..60.
extern RAFGlyphTable RAFGlyphRows;
extern int32_t RAFFirstCode;
extern int32_t RAFLastCode;
// Display name of the font whose rows the table holds ("" before the first activation).
extern std::string RAFActiveFont;

// The 15-column row without ink that every unwritten cell holds after an activation.
inline constexpr const char* kRAFNoInkRow = "...   ...   ...";

// Start-up state: the table dimensioned to codes 32..60 and rows 0..60 with
// every cell empty, the code bounds 32 and 60, no active font.
void RAFInitGlyphRows();

// Loads the font that `name` selects into `table`. An empty name becomes
// "D70-Ivedevo" (also in the caller's variable).
void SUBRafActivateFont(std::string& name, RAFGlyphTable& table);
