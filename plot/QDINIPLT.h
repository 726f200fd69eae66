// QDINIPLT: the pixel glyph table of the plot library's signs and sketch text,
// an 11 x 11 dot font for the codes 0..255 of Windows-1252 (map signs below 32).
#pragma once
#include <array>
#include <string>

// PLTGlyphTable[code][row]: row 0 at the top; character 1..11 of a row is
// column 1..11, "#" ink, blank none. A shorter row counts as padded with blanks.
inline std::array<std::array<std::string, 11>, 256> PLTGlyphTable;

// Fills the whole table: every cell blank, then the rows of the defined codes.
void DINIPltGlyphTable();
