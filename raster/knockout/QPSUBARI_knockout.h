// QPSUBARI: the alpha separation and its validation, and the knock-outs
// ("Freistellen") that clear a seam of a background A around the objects of a
// foreground B. They sit above the colour-model conversions of terrain.
//
// Faults end each procedure in the recording style (FIXErrCode 86 with the
// fault's number and description) while GLBTestGeneration is 0 and pass to
// the caller otherwise. Widths and percentages are held to their ranges in the
// caller's variables. Foreground stores are sampled on A's grid through geo
// coordinates (nearest pixel, halves to even, inside B's whole array); outside
// counts as 0.
#pragma once
#include <cstdint>
#include <functional>

#include "fixlib/ImageMatrix.h"

// The box size of the knock-outs' seam softening for width w and hardness h:
// c = (100 - h) / 100 · 2w in double, m = c rounded (halves to even),
// n = 2·(m \ 2) + 1, at most 33; below 3 no softening.
int32_t knockOutSoftSize(int32_t w, int32_t h);

// The octagonal dilation of reach w (1..20) as four line maximum filters,
// from -> s1 -> s2 -> s1 -> s2 ("Maximum Horizontal", "Maximum Vertical",
// "Maximum Diagonal", "Maximum Antidiagonal"). stop() is asked after each
// filter; when it says so the chain ends and the result is false.
bool knockOutDilate(int32_t from, int32_t s1, int32_t s2, int32_t w, const std::function<bool()>& stop);

// Splits src into a full colour target and an alpha image in store 20 (one
// band, src's band maximum / 255, black level 1, white level 0): target = src /
// alpha in src's colour model (RGB: three equal bands, CMY..: four, others one),
// a divisor of 0 taken as 1E-7. Passes "ALPHA MONO", "ALPHA NORM", "ALPHA
// CHROME", "ALPHA DIV" in Text1; store 31 is the divisor "<>". A step that
// fails or is aborted ends it with "Alphaseparation: Abgebrochen" (its code
// stays); otherwise "Alphaseparation: Fertig". Store 31 is freed at the end
// unless GLBTestGeneration is set.
void SUBAriAlphaSep(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore);

// target = alpha (store 20, band 1) × src at the same array position, in
// single precision; src's header. Without an alpha image, or one of another
// size, a message box and nothing else (the error byte unchanged).
void SUBAriAlphaSepValidate(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore);

// The seam around B's objects: B's mask (colour: 255 where a band exceeds 0.5;
// binary: B held to 0..255) dilated by maximum filters of a width-dependent
// size (width held to at most 20) and softened by a box mean whose size falls
// with the hardness. Strength k = strength / 100 fades A in the seam:
// t = (255 - s·k) / 255 · a. B's margin becomes 0; GLBFilterMatrix ends all
// ones. Different band counts of A and B: 72, nothing written. An abort inside
// a filter of the seam ends that filter only; the 90 stays.
//
// Colour: out = B's value where the mask is set, else t. Differing colour
// models: the OK-only box "Freistellen" and one MONO band.
void SUBAriKnockOutColour(const ImageMatrix& A, int32_t storeA, ImageMatrix& B, int32_t storeB, ImageMatrix& T,
                          int32_t storeT, int32_t& width, int32_t& strength, int32_t& hardness);
// Binary: with L = B held to 0..255 and c = (255 - L) / 255, out = L·(1 - c) +
// c·t; a CMYK A takes the line work in band 4 only, bands 1 to 3 get t.
void SUBAriKnockOutBinary(const ImageMatrix& A, int32_t storeA, ImageMatrix& B, int32_t storeB, ImageMatrix& T,
                          int32_t storeT, int32_t& width, int32_t& strength, int32_t& hardness);
// Intelligent: B is split into full colour (store 26) and alpha (store 20);
// A is faded only where B's band maximum exceeds A's by less than the grey
// difference g = difference% of 255, then B is laid over by its alpha; out held
// to 0..255. dx, dy shift A's geo positions into B's. Differing colour models:
// 72. A step that fails or is aborted frees stores 26 to 31 (unless in the test
// generation) and ends with "Vordergrundbild intelligent freistellen:
// Abgebrochen."; the code stays.
void SUBAriKnockOutSmart(ImageMatrix& A, int32_t storeA, ImageMatrix& B, int32_t storeB, ImageMatrix& T,
                         int32_t storeT, int32_t& width, int32_t& difference, int32_t& hardness, double dx = 0.0,
                         double dy = 0.0);
