// QPSUBCHR: separating a multiband image into the channel stores 10..17 (one
// MONO band each) and joining channel stores back into an XY, RGB, CMYK or
// multichannel image. Pixels are copied over the whole array, margin
// included, column block by column block; progress and the abort poll come
// every 20th column. While GLBTestGeneration is 0 a run-time fault ends an
// operation with code 86.
#pragma once
#include <cstdint>
#include <span>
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

// ---- whole-image colour-model conversions ---------------------------------------
// Each reads the source (all bands needed, margin included) and writes a
// target dimensioned to the source's columns and rows with the target model's
// bands; the target takes the whole source header, the source's file name,
// the model and band count. A source of another model or band count (the
// first letters of RadMode in capitals, then ImgNofB) is refused with code 72
// and the target stays untouched. The MONO conversions check nothing and read
// band 1. Tone conversions work on n = (v - W) / (B - W) of the levels.
// Progress every 20th column; abort code 90; a run-time fault code 86 while
// GLBTestGeneration is 0.
void SUBChrRgb2Mono(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore);
// S (black start, per cent) held to 50..100 and U (reduction, per cent) to at
// most 100, both written back.
void SUBChrRgb2Cmyk(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, int32_t& S,
                    int32_t& U);
void SUBChrRgb2Xy(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore);
// Weights on the scale 0..255 (255 = the full channel).
void SUBChrMono2Rgb(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, double& wR,
                    double& wG, double& wB);
void SUBChrMono2Cmyk(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, double& wC,
                     double& wM, double& wY, double& wK);
void SUBChrMono2Xy(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, double& wX,
                   double& wY);
void SUBChrCmyk2Rgb(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore);
// Through store 31 (CMYK -> RGB -> MONO); store 31 is freed afterwards.
void SUBChrCmyk2Mono(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore);
void SUBChrXy2Mono(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore);
void SUBChrXy2Rgb(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore);

// Each pixel's largest band value (-9999 included) into a one-band MONO target
// "<Maximumkanal>". A fault while the target is set up reaches the caller.
void SUBChrMaxBand(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore);

// ---- tones onto hue angles ------------------------------------------------------
// Both keep levels and tones in the header's four-decimal fixed point
// (rounding halves to even) and compute in double precision; angles in
// thousandths of a degree. A pixel beyond the fixed-point range, a NaN or an
// angle beyond 32 bits is the run-time fault (86). Phases in degrees for red,
// green and blue.
//
// Colour circle: the grey value of band 1 runs once around the circle; each
// channel is full over 120 degrees, falls along half a cosine over 60, is
// empty over 120 and rises over the last 60.
void SUBChrMono2RgbCircle(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, double& p1,
                          double& p2, double& p3);
// Bivariate scheme of an XY image: Y chooses the hue, X its lightness from
// white (white level) through the pure hue (halfway) to black (black level).
void SUBChrXy2RgbScheme(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, double& p1,
                        double& p2, double& p3);

// ---- one colour of the drawing tools ---------------------------------------------
// Model, band count and levels always come from store 0's header. A colour
// vector holds at least four channel values, element 1 first; the screen
// colour is R + 256 G + 65536 B. The trailing argument of the drawing tools
// is accepted and not used. The coverage of a value v is
// u = (v - white) / (black - white), its screen intensity 255 - 255 u; the
// level range is 0.1 when the levels are equal.
void SUBChrColorToRgb(std::span<const float> colour, int32_t& screen, int32_t unused = 0);
void SUBChrRgbToColor(int32_t screen, std::span<float> colour, int32_t unused = 0);

// Single-colour conversions in single precision.
// c_k = a1 * w_k / 255 (255 = GLBGreyConst[0]).
void SUBChrColorMono2Rgb(std::span<const float, 1> a, std::span<const float, 3> w, std::span<float, 3> c);
void SUBChrColorXy2Rgb(std::span<const float, 2> a, std::span<float, 3> c);
// Area-coverage sums of the ink combinations under black.
void SUBChrColorCmyk2Rgb(std::span<const float, 4> a, std::span<float, 3> c, float black, float white);
void SUBChrColorRgb2Mono(std::span<const float, 3> p, std::span<float, 1> q);
void SUBChrColorRgb2Xy(std::span<const float, 3> p, std::span<float, 2> q);
// Black generation from S per cent (held to 50..100) and under-colour
// reduction U per cent (at most 100), both written back.
void SUBChrColorRgb2Cmyk(std::span<const float, 3> p, std::span<float, 4> q, int32_t& U, int32_t& S, float white,
                         float black);
