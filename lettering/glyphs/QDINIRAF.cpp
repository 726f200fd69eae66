/*
 * Holds the glyph table and fills it from row lists built into the program. RAFGlyphTable keeps
 * one flat vector of strings covering a code range by a row range, laid out code by code. Every
 * access goes through index, which raises the subscript fault on any out-of-range or undimensioned
 * use. DINIRafRows maps a font to its row list, and each DINIRaf procedure copies that list into
 * the table cell by cell, so the table must be dimensioned to cover the font's codes and rows
 * before any fill.
 */
#include "lettering/glyphs/QDINIRAF.h"

#include "platform/fault.h"

// Row lists generated from the .glyphs files.
extern const RAFGlyphRow kRAFRowsH70Grotesk[];
extern const size_t kRAFRowsH70GroteskCount;
extern const RAFGlyphRow kRAFRowsBlock[];
extern const size_t kRAFRowsBlockCount;
extern const RAFGlyphRow kRAFRowsWolkenGrotesk[];
extern const size_t kRAFRowsWolkenGroteskCount;
extern const RAFGlyphRow kRAFRowsRedis[];
extern const size_t kRAFRowsRedisCount;
extern const RAFGlyphRow kRAFRowsAntiqua[];
extern const size_t kRAFRowsAntiquaCount;
extern const RAFGlyphRow kRAFRowsLitho[];
extern const size_t kRAFRowsLithoCount;
extern const RAFGlyphRow kRAFRowsMedium[];
extern const size_t kRAFRowsMediumCount;
extern const RAFGlyphRow kRAFRowsH70Antiqua[];
extern const size_t kRAFRowsH70AntiquaCount;

void RAFGlyphTable::redim(int32_t firstCode, int32_t lastCode, int32_t firstRow, int32_t lastRow) {
  if (lastCode < firstCode || lastRow < firstRow) platform::raiseFault(platform::kFaultSubscript);
  firstCode_ = firstCode;
  lastCode_ = lastCode;
  firstRow_ = firstRow;
  lastRow_ = lastRow;
  // The cell count is computed in 64 bits so that wide int32 bounds cannot overflow; codes 40..59
  // by rows 1..60 give 20 * 60 = 1200 empty cells.
  cells_.assign(static_cast<size_t>((int64_t{lastCode} - firstCode + 1) * (int64_t{lastRow} - firstRow + 1)),
                std::string());
}

size_t RAFGlyphTable::index(int64_t code, int64_t row) const {
  if (cells_.empty() || code < firstCode_ || code > lastCode_ || row < firstRow_ || row > lastRow_)
    platform::raiseFault(platform::kFaultSubscript);
  // Code-major layout: with codes 40..59 and rows 1..60, cell (41, 3) sits at (41 - 40) * 60 + (3
  // - 1) = 62.
  return static_cast<size_t>((code - firstCode_) * (int64_t{lastRow_} - firstRow_ + 1) + (row - firstRow_));
}

std::string& RAFGlyphTable::operator()(int64_t code, int64_t row) { return cells_[index(code, row)]; }
const std::string& RAFGlyphTable::operator()(int64_t code, int64_t row) const {
  return cells_[index(code, row)];
}

std::span<const RAFGlyphRow> DINIRafRows(RAFFont font) {
  switch (font) {
    case RAFFont::H70Grotesk:
      return {kRAFRowsH70Grotesk, kRAFRowsH70GroteskCount};
    case RAFFont::Block:
      return {kRAFRowsBlock, kRAFRowsBlockCount};
    case RAFFont::WolkenGrotesk:
      return {kRAFRowsWolkenGrotesk, kRAFRowsWolkenGroteskCount};
    case RAFFont::Redis:
      return {kRAFRowsRedis, kRAFRowsRedisCount};
    case RAFFont::Antiqua:
      return {kRAFRowsAntiqua, kRAFRowsAntiquaCount};
    case RAFFont::Litho:
      return {kRAFRowsLitho, kRAFRowsLithoCount};
    case RAFFont::Medium:
      return {kRAFRowsMedium, kRAFRowsMediumCount};
    case RAFFont::H70Antiqua:
      return {kRAFRowsH70Antiqua, kRAFRowsH70AntiquaCount};
    default:
      return {};  // glyphs not yet drawn: the activation's blank rows stay
  }
}

namespace {
void fill(RAFGlyphTable& table, RAFFont font) {
  // Rows are written in list order, so a later entry with the same code and row replaces an
  // earlier one; an entry outside the table's bounds raises the subscript fault through index.
  for (const RAFGlyphRow& r : DINIRafRows(font)) table(r.code, r.row) = r.text;
}
}  // namespace

void DINIRafH70Grotesk(RAFGlyphTable& table) { fill(table, RAFFont::H70Grotesk); }
void DINIRafH70Antiqua(RAFGlyphTable& table) { fill(table, RAFFont::H70Antiqua); }
void DINIRafMedium(RAFGlyphTable& table) { fill(table, RAFFont::Medium); }
void DINIRafBlock(RAFGlyphTable& table) { fill(table, RAFFont::Block); }
void DINIRafWolkenGrotesk(RAFGlyphTable& table) { fill(table, RAFFont::WolkenGrotesk); }
void DINIRafAntiqua(RAFGlyphTable& table) { fill(table, RAFFont::Antiqua); }
void DINIRafLitho(RAFGlyphTable& table) { fill(table, RAFFont::Litho); }
void DINIRafRedis(RAFGlyphTable& table) { fill(table, RAFFont::Redis); }
