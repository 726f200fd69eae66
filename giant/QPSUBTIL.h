// QPSUBTIL: giant images. A giant image is one Fix file that is never held
// whole: every command here mounts it and moves its pixels a row at a time
// through the shared row buffers GTRowBlock, and leaves its results as new Fix
// files whose names derive from the source name by a suffix.
//
// Common rules of the file-to-file commands:
// - a failure of the Fix library writes the command's own status text, then
//   (run generation) raises the fault 8000 + the library's code, which the
//   command's trap turns into code 86 with the number kept; in the test
//   generation the library's code stays;
// - an operator abort ends with code 90, kept across the closing calls;
// - every result file is written under a temporary name beside it and
//   renamed over a file of its name only when complete: an abort, a failure
//   or a kill leaves the old file whole (the parts a multi-file command has
//   completed stay);
// - tiling, building, band separation and byte slicing set FIXClearValue to
//   -9999 for good.
#pragma once
#include <cstdint>
#include <string>

#include "fixlib/FIXLIB.h"
#include "fixlib/ImageMatrix.h"

// ---- naming ----------------------------------------------------------------------
// The two-letter code of tile row k (1 = northern): chr(96 + k \ 27) &
// chr(96 + k mod 27), every backquote shown as "%". Lower case.
std::string SUBTilZoneCode(int32_t k);
// Its inverse, either case; 0 for a text that is no zone code.
int32_t SUBTilZoneNumber(std::string_view code);
// A source name split at the last "." of its last path component: base (with
// the folder) and extension without the dot. A name without "." is all base
// with an empty extension.
void SUBTilSplitName(const std::string& name, std::string& base, std::string& ext);
// base & suffix & "." & ext (no dot for an empty extension).
std::string SUBTilDerivedName(const std::string& base, const std::string& suffix, const std::string& ext);
// A part-file name split at the last "_" of its last path component: base,
// the five characters after it (suffix, a UTF-8 text) and the rest with its
// dot (ext). false when there is no "_".
bool SUBTilSplitPartName(const std::string& name, std::string& base, std::string& suffix, std::string& ext);
// The number read from the leading digits of text (0 when it starts otherwise).
int32_t SUBTilLeadingNumber(std::string_view text);
// A header coordinate moved by a geo distance (rounded to four decimals); a
// result beyond the 64-bit field is the overflow fault.
int64_t SUBTilGeoShift(int64_t base, double distance);

// ---- tiling and building -------------------------------------------------------
// "Riesenbild kacheln": the source into Q x R tiles "_<zone><column>".
void SUBTilTile(const std::string& Source, int32_t Q, int32_t R);
// "Riesenbild aufbauen": the set whose south-east tile is TileName back into
// one file "_renew", from start column / start zone (0, 0: the whole set).
void SUBTilBuild(const std::string& TileName, int32_t StartColumn, int32_t StartZone);

// ---- bands and byte slices --------------------------------------------------------
void SUBTilBandSeparate(const std::string& Source);
void SUBTilBandCombine(const std::string& LastBandFile);
void SUBTilByteSlice(const std::string& Source);
void SUBTilByteSynth(const std::string& SliceFile);

// ---- reduced reading ----------------------------------------------------------------
// Shrinks the giant image Source by Factor (2..20) with filter mode 0..3
// (clamped) into the Fix file Target (ToStore false) or into store Store
// (ToStore true, Mat its pixel array).
void SUBTilReduce(ImageMatrix& Mat, int32_t Store, const std::string& Source, const std::string& Target,
                  int32_t Factor, int32_t Mode, bool ToStore);
// Copies every element of GTRowBlock[From] to GTRowBlock[To] (same bounds).
void SUBTilRowCopy(int32_t From, int32_t To);
// Row `Row` of the store array: the buffer's value where the buffer has the
// column and band, 0 elsewhere; nothing for a row outside the array.
void SUBTilRowToStore(ImageMatrix& Mat, int32_t Store, const FixLine& Buffer, int32_t Row);

// ---- header transfer -------------------------------------------------------------------
// The control data of a giant image's header (FromFile) or of store SourceStore
// into a 100 x 100 one-band BYTE image in store TargetStore.
void SUBTilObserve(ImageMatrix& Mat, int32_t TargetStore, int32_t SourceStore, const std::string& File,
                   bool FromFile);
// The control data of store SourceStore into the headers of the files named
// by Files (ToFile: one path, or a folder and names separated by NUL) or
// into store TargetStore.
void SUBTilCompromise(ImageMatrix& Mat, int32_t SourceStore, int32_t TargetStore, const std::string& Files,
                      bool ToFile);

// ---- enlarging, type conversion, resizing, outer border ------------------------------
// "Riesenbild vergrößern": bilinear enlargement by Factor (2..20) to
// (X - 1) * Factor + 1 by (Y - 1) * Factor + 1; corner pixels and geo corners kept.
void SUBTilEnlarge(const std::string& Source, const std::string& Target, int32_t Factor);
// "Riesenbild konvertieren": v' = v * (c - a) / Q + a into the storage type
// named by TypeName (its first three letters; the full name is written back,
// an unknown text becomes empty and keeps the source's type). Q = 0 gives the
// identity (a 0, Q 255, c 255 written back).
void SUBTilConvert(const std::string& Source, const std::string& Target, double& a, double& Q, double& c,
                   std::string& TypeName);
// "Riesenbildgröße ändern": adds (negative: removes) columns and rows on the
// west, south, east and north; new areas are 0. A result of 0 or fewer
// columns or rows is refused with 13 before any file is touched.
void SUBTilResize(const std::string& Source, const std::string& Target, int32_t West, int32_t South,
                  int32_t East, int32_t North);
// "Riesenbild/Aussenrandergänzung": an outer border of Width (clamped to
// 0..16, written back) pixels in the border mode Mode with the constant Value
// (both in/out, as the store border completion changes them).
void SUBTilAddBorder(const std::string& Source, const std::string& Target, int32_t& Width, int32_t& Mode,
                     double& Value);

// ---- overlapping tiles ------------------------------------------------------------------
// "Riesenbild kac/Over": nx x ny tiles with Overlap (clamped to 1..64, written
// back) margin pixels, completed outside the image in margin mode 0..4.
void SUBTilTileOverlap(const std::string& Source, int32_t nx, int32_t ny, int32_t& Overlap, int32_t Mode);
// "Riesenbild auf/Over": the cores of the set whose south-east tile is
// TileName, with Split pixels between neighbouring cores, from start column /
// start zone (0, 0: the whole set). Overlap 0 takes the start tile's AuxPar1.
void SUBTilBuildOverlap(const std::string& TileName, int32_t Overlap, int32_t Split, int32_t StartColumn,
                        int32_t StartZone);
// The wide row (-99..X+100) of source row Row outside the image, from the
// completed strips in stores 30 (bottom) and 31 (top).
void SUBTilMarginRow(FixLine& Wide, int32_t Row, int32_t Slot, int32_t Margin, int32_t Bands);

// ---- sectors ------------------------------------------------------------------------------
// "Riesenbild sektorieren": n (1..360) sectors of the image turned by Rotation
// millionths of a degree, each with Overlap (0..1200) columns wrapped around.
// Overlap and Rotation are written back clamped.
void SUBTilSector(const std::string& Source, int32_t n, int32_t& Overlap, int32_t& Rotation);
// "Riesenbild desektorieren": the set whose last sector is LastSector back
// into "_desec"; -1 takes overlap / rotation from the last sector's header
// (the rotation then undone).
void SUBTilDesector(const std::string& LastSector, int32_t Overlap, int32_t Rotation);
// Core of sector g of n over X columns: first and last rotated column.
void SUBTilSectorCore(int32_t X, int32_t n, int32_t g, int32_t& first, int32_t& last);
// Raises the soft limit of open files to at least 400 (sectors keep up to
// 361 files open).
void SUBTilRaiseFileLimit();

// ---- linking ---------------------------------------------------------------------------------
// "Riesenbild/<Op>": Target = Source1 <Op> Source2 pixel by pixel, Op one of
// Add, Sub, Mul, Div, And, Or, Max, Min, MAdd (any case).
void SUBTilLink(const std::string& Source1, const std::string& Source2, const std::string& Target,
                const std::string& Operation);
