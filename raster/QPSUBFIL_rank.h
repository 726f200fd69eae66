// The rank filter and the two thread filters.
//
// SUBFilRank: minimum, median or maximum of the source values under an N x N
// window or a shape inside it, chosen by keywords anywhere in a free text.
// SUBFilThreadErosion: thins filled areas and thick lines of a thread image
// (background -9999) by eight directional erosion passes and two corner
// completion passes per iteration. SUBFilThread: keeps the pixels that run on
// a line of equal values through exactly two edge neighbours.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "fixlib/ImageMatrix.h"

// Window shapes, in the order the keyword search tries them.
enum class RankShape { QUADRATIC, ROUNDED, HORIZONTAL, VERTICAL, DIAGONAL, ANTIDIAGONAL, CROSSED, OCTAGONIC };
enum class RankKind { Minimum, Median, Maximum };

// Shape and rank of a text: upper-cased, searched for plain substrings, a
// later hit of the table replacing an earlier one ("ROUNDED", "RUND",
// "CIRCLE", "HORIZONTAL", "VERTICAL", "DIAGONAL", "ANTIDIAGONAL", "CROSSED",
// "OCTAGONIC"; "MIN", "MEDIAN", "MAX"); without a hit QUADRATIC and minimum.
RankShape SUBFilRankShape(const std::string& text);
RankKind SUBFilRankKind(const std::string& text);

// The window list of N (at least 2) and a shape: column and row offsets
// (row offsets grow upwards) in the order rows dy = -r.. outer, columns
// dx = -r.. inner, each offset as often as the shape admits it. r is
// (min(N, 33) - 1) \ 2; an odd window (N = 2r + 1) runs -r..r, an even one
// -r..r + 1.
struct RankWindow {
  std::vector<int32_t> dx, dy;
  int32_t r = 0;
  bool even = false;
};
RankWindow SUBFilRankWindow(int32_t N, RankShape shape);

// Rank filter of every band from src into dst (two different stores): rows
// and columns from the array's lower bound + r + 1 to its upper bound - r - 1
// are computed (margin included), everything else stays 0. N below 2 copies
// the store through DIPBasCopyArray. Minimum and maximum start from +-1E+38
// and keep the first of equal values in list order; the median is the value
// at position count \ 2 (from 0) of the sorted window, a NaN sorting above
// every number. Title "<text>-Filter, <count> Pixel aus <N>*<N>, Band <I..>";
// the median also writes "<title>, Adresse <row>" every row. End "<text>-Filter
// <N>*<N>: Fertig.". No trap while GLBTestGeneration is 0 (a fault passes to
// the caller); silent while it is set.
void SUBFilRank(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, int32_t N,
                const std::string& text);

// Thread erosion of src into dst: dst becomes a copy of src (GLBUndoValid kept)
// with an empty margin; store 25 "<Arbeitsbild Faden Erosionsfilter>" is the
// working image (not freed). Iterations of passes 1..8, A, B per band until one
// removes nothing, at most 20 shared by all bands; Text1 carries the iteration
// and the pass counts, the target is shown between iterations. End
// "Thread-Erosion: Fertig.". Faults recorded (86) while GLBTestGeneration is 0.
void SUBFilThreadErosion(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore);

// Thread filter of src into dst: a pixel c stays when exactly two of W, N, E, S
// equal c and exactly two are empty, else it becomes -9999; the outermost ring
// of dst stays 0. End "Thread-Filter: Fertig.". Faults recorded (86) while
// GLBTestGeneration is 0.
void SUBFilThread(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore);
