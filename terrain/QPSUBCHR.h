// QPSUBCHR: separating a multiband image into the channel stores 10..17 (one
// MONO band each) and joining channel stores back into an XY, RGB, CMYK or
// multichannel image. Pixels are copied over the whole array, margin
// included, column block by column block; progress and the abort poll come
// every 20th column. While GLBTestGeneration is 0 a run-time fault ends an
// operation with code 86.
#pragma once
#include <cstdint>
#include <vector>

#include "fixlib/ImageMatrix.h"

// Bands 1..n of the source into stores 10..9+n, n = band count held to 32 and
// then, with the box "Warnung: Es werden nur maximal 8 Kanäle abgetrennt."
// ("Farben trennen"), to 8. Each store gets the source's header as one MONO
// band and the name "<Separiertes Band " + Roman(k) + ">". Stores beyond 9+n
// stay. Status "Farbkanaltrennung: fertig.".
void SUBChrSeparate(const ImageMatrix& src, int32_t srcStore);

// FIXErrCode = 0, then 57 at the first unoccupied store (the check stops), else
// the last of 67 (width), 68 (height), 69 (corners) found over all pairs.
void SUBChrCheckChannels(const std::vector<int32_t>& stores);

// Joins stores 10..12 (RGB), 10..13 (CMYK) or 10..11 (XY) into the target
// under store 10's header. An inconsistent set shows the box
// E + " (Fehlercode " + c + "). Abbruch." and leaves the target and code c.
void SUBChrJoinRgb(ImageMatrix& dst, int32_t dstStore);
void SUBChrJoinCmyk(ImageMatrix& dst, int32_t dstStore);
void SUBChrJoinXy(ImageMatrix& dst, int32_t dstStore);

// Joins the longest consistent run of channel stores from store 10 (at least
// 10 and 11) as XY, RGB, CMYK or MULTI.
void SUBChrJoinMulti(ImageMatrix& dst, int32_t dstStore);
