// The raster fonts' glyph rows and the table they are written into.
//
// A glyph is a stack of rows 1..60 (row 1 on top, row 50 the baseline); each
// row is a text with one character per pixel column in the row alphabet
// ("#" and "9" full ink, "2".."8" grey steps, "+" half ink, anything else no
// ink). The rows of every font are part of the program: the build turns the
// font's .glyphs file into the row list below, nothing is read at run time.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The glyph table: strings indexed by character code and row, each index
// with its own bounds. Access outside the bounds (or before the table is
// dimensioned) is the run-time fault 9.
class RAFGlyphTable {
 public:
  // New bounds; every cell becomes the empty text. hi < lo is the fault 9.
  void redim(int32_t firstCode, int32_t lastCode, int32_t firstRow, int32_t lastRow);
  bool dimensioned() const { return !cells_.empty(); }
  int32_t firstCode() const { return firstCode_; }
  int32_t lastCode() const { return lastCode_; }
  int32_t firstRow() const { return firstRow_; }
  int32_t lastRow() const { return lastRow_; }
  std::string& operator()(int64_t code, int64_t row);
  const std::string& operator()(int64_t code, int64_t row) const;
  bool operator==(const RAFGlyphTable&) const = default;

 private:
  size_t index(int64_t code, int64_t row) const;
  int32_t firstCode_ = 0, lastCode_ = -1, firstRow_ = 0, lastRow_ = -1;
  std::vector<std::string> cells_;
};

// One written row of one glyph.
struct RAFGlyphRow {
  int32_t code;
  int32_t row;
  const char* text;
};

// The fill procedures: each writes exactly its font's listed cells (codes
// 40..59) and touches nothing else.
void DINIRafH70Grotesk(RAFGlyphTable& table);
void DINIRafH70Antiqua(RAFGlyphTable& table);
void DINIRafMedium(RAFGlyphTable& table);
void DINIRafBlock(RAFGlyphTable& table);
void DINIRafWolkenGrotesk(RAFGlyphTable& table);
void DINIRafAntiqua(RAFGlyphTable& table);
void DINIRafLitho(RAFGlyphTable& table);
void DINIRafRedis(RAFGlyphTable& table);

// The eight fonts in the order of the fill procedures above.
enum class RAFFont { H70Grotesk, H70Antiqua, Medium, Block, WolkenGrotesk, Antiqua, Litho, Redis };
// The rows a font writes, in file order (empty for a font without rows yet).
std::span<const RAFGlyphRow> DINIRafRows(RAFFont font);
