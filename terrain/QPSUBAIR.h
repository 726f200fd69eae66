// QPSUBAIR: aerial perspective by height. The height model in store 19 (its
// band 1) changes the contrast, brightness or colour of the image pixel by
// pixel: unchanged at the base height h1, changed by the full amount at the
// reference height h2, linearly (or, for the logarithmic contrast change,
// exponentially) between and beyond them, with s = (H - h1) / (h2 - h1).
//
// All reals are taken in single precision (a value beyond that range is the
// overflow fault). h1 = h2 makes h2 = h1 + 0.0001, or the next single above
// h1 where that sum rounds back to h1, so that the span is never 0.
//
// While GLBTestGeneration is 0 a run-time fault ends a command with code 86
// and the fault kept in FIXErrNumber / FIXErrDescription (not SUBAirFree).
#pragma once
#include <cstdint>
#include <string>

#include "fixlib/ImageMatrix.h"

// The elevation store.
inline constexpr int32_t kAirModelStore = 19;

// Store 0 copied whole into store 19.
void SUBAirPrepareAccu();
// A Fix file chosen in a dialog loaded into store 19; a file of another size
// or georeference than store 0 only after a Yes. A cancelled dialog ends with
// code 91 before any header is read; store 19 is then unchanged.
void SUBAirPrepareFile();
// Store 19 freed.
void SUBAirFree();
// Store 19 against store 0: 73 when it is not occupied, then 67 (width), 68
// (height), 69 (corners), set in FIXErrCode and returned as the code's text;
// " ..." and FIXErrCode untouched when they match.
std::string SUBAirCheckModel();

// target = k v + (1 - k) pg with k = f2^s (s limited to +-150, f2 to
// 0.01..100, k to at most 1e6).
void SUBAirContrastLog(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, double h1,
                       double h2, double f2, double pg);
// target = k v + (1 - k) pg with k = 1 + (f2 - 1) s.
void SUBAirContrastLin(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, double h1,
                       double h2, double f2, double pg);
// target = v + c2 s.
void SUBAirLuminance(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, double h1,
                     double h2, double c2);
// target = v + c2(b) sgn(gf) s for bands 1..4; bands 5 and above unchanged.
// More than 32 bands: a message box and code 66.
void SUBAirColor(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, int32_t gf,
                 double h1, double h2, double c1, double c2, double c3, double c4);
