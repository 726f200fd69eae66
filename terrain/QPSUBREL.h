// QPSUBREL: relief shadings of a terrain model. Every procedure reads the
// source (heights in any unit) and writes the target with a grey norm in its
// header: print colour (black 255, white 0) or, with a native flag, light-
// shadow (black -127.5, white 127.5).
//
// Raw shadings: the slope shading is the gradient magnitude of the source; the
// oblique shading is the source filtered with the light kernel turned to the
// azimuth A (degrees clockwise from north) at gain 0.25, positive on slopes
// facing the light. A contrast K multiplies a raw shading by 2^K.
//
// Scratch: store 24 (raw shading / control shading), 25 and 26 (light- and
// shadow-slope shadings of the combinations), 10..12 (colour channels) and,
// in the combination and colour commands, store 0 itself, which is why those
// refuse store 0 as their source (code 97).
//
// Steps stop after an operator abort (code 90, no closing text) or a failed
// step. While GLBTestGeneration is 0 a run-time fault ends the procedure with
// code 86 and the fault kept in FIXErrNumber / FIXErrDescription; 2^K beyond
// the double range is such a fault (overflow).
#pragma once
#include <cstdint>
#include <string>

#include "fixlib/ImageMatrix.h"

// Slope shading: gradient by OPTRelGraMod (1 pointwise, 2 Prewitt, 3 Sobel,
// anything else pointwise) into store 24, times 2^K, print colour.
void SUBRelSlopeShade(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, double& K);

// Oblique-light shading: raw oblique shading into store 24, times 2^K; without
// the native flag 127.5 - value under print colour, with it the signed values
// under light-shadow. The flag counts as set below -0.49 and is handed back
// as -1 or 0.
void SUBRelObliqueShade(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, double& A,
                        double& K, double& nativeFlag);

// Mountain plate: band 1 = max(-raw oblique, 0) * 2^K, print colour; other
// bands keep the raw oblique values.
void SUBRelMountainPlate(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, double& A,
                         double& K);

// Combination shading: Prewitt slope times 2^KL (store 25) and 2^KS (store 26)
// blended under the oblique shading times 2^KG (store 24, light-shadow):
// out = (1 - wn) * shadow-slope + wn * light-slope, wn = (w + 127.5) / 255
// held to 0..1. Print colour.
void SUBRelCombiShade(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, double& A,
                      double& KL, double& KS, double& KG);

// Colour oblique-light shading: oblique shadings at A - D, A, A + D into the
// channel stores 10, 11, 12, joined into an RGB target; normalised as the
// oblique shading. Stores 10..12 freed unless GLBTestGeneration.
void SUBRelColourObliqueShade(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore,
                              double& A, double& D, double& K, double& nativeFlag);

// Colour combination shading: one combination shading per channel azimuth
// A - D, A, A + D, joined into an RGB target under print colour. Stores 10..12
// freed unless GLBTestGeneration.
void SUBRelColourCombiShade(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, double& A,
                            double& D, double& KL, double& KS, double& KG);

// ---- contour lines ----------------------------------------------------------------------
// Height classes at a resolution of 1e-5 height units: class = floor(h / E)
// (E below 0.0001 counts as 0.0001), except that a negative height on an exact
// multiple of E falls into the class below. The class store (31; 28 for the
// single contours) holds the classes and is freed when the procedure ends
// normally (kept while GLBTestGeneration is on). Line styles: 1 a higher class
// among the 8 neighbours, 2 a different one among the 8, 3 a higher one among
// the 4, 4 a different one among the 4; any other style draws nothing. The
// target gets the source's bounds, bands and header with white level 255 and
// black level 0; its outermost ring stays 0. The classes of the margin rings
// continue those of the image's edge pixels, whatever the source's margin
// holds, so a line reaches the frame only where the heights cross a level
// inside the image; the three procedures below all do this and none of them
// writes the source. A NaN height is the overflow fault (code 86 while
// GLBTestGeneration is 0).
void SUBRelContours(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, float lineValue,
                    int32_t style, double E);
// Normed contours: line pixels (style 1) carry the height of the contour above
// them, (class + 1) * E + Z0 counted from Z0; other pixels -9999.
void SUBRelNormContours(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, double E,
                        double Z0);
// Up to four contour lines at the given heights (sorted; class = number of
// heights <= h), then the one-equidistance message and the print-colour norm.
void SUBRelSingleContour(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, float lineValue,
                         int32_t style, double H1, double H2, double H3, double H4);
// The commands: one equidistance in full tone; two to four in 255, 127.5,
// 63.75, 31.875 through the scratch stores 24..27 combined with MAX (the third
// and fourth equidistances come in CMDExtraPar1 / CMDExtraPar2). Each ends
// with its message and the print-colour norm; an aborted or failed step ends
// the command without them.
void SUBRelContours1(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, int32_t style,
                     double E);
void SUBRelContours2(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, int32_t style,
                     double E1, double E2);
void SUBRelContours3(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, int32_t style,
                     double E1, double E2);
void SUBRelContours4(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, int32_t style,
                     double E1, double E2);
// Topographic contours: index contours (store 24, widened by the rounded
// maximum of the index width into store 25) and normal contours (widened into
// the target), both in full tone, combined with MAX. Widths round half to
// even and are held to 1..33.
void SUBRelContoursTopo(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, int32_t style,
                        double indexE, double normalE, double indexWidth, double normalWidth);

// ---- shadow contour lines -----------------------------------------------------------------
// The two neighbours toward the light of direction d (1..32, steps of 11.25
// degrees clockwise from north; reduced modulo 32 with 0 becoming 32 and
// written back): the axis neighbour A and the diagonal neighbour B with their
// weights and (column, row) offsets.
void SUBRelLightNeighbours(int32_t& direction, float& wA, int32_t& ax, int32_t& ay, float& wB, int32_t& bx,
                           int32_t& by);
// Shadow contours of equidistance E under the light OPTRelLigExp, contours of
// style OPTRelLinMod: thick-thin (one MONO band, a fringe on the far side of
// contours on slopes facing away from the light; scratch store 24),
// black-grey and black-white (band 1 shaded in place), and the filtered type
// from the directional difference of classes of E (held to 0.01 or more) on
// the 127.5 plane tone (band 1 inside the outer ring only). Each ends with its
// message and the print-colour norm.
void SUBRelShadowContoursThickThin(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore,
                                   double& E);
void SUBRelShadowContoursBlackGrey(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore,
                                   double& E);
void SUBRelShadowContoursBlackWhite(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore,
                                    double& E);
void SUBRelShadowContoursFiltered(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore,
                                  double E);

// ---- Lambert illumination -------------------------------------------------------------
// Diffuse reflection of a parallel light of azimuth A and elevation e (degrees)
// on true slopes: the heights (band 1) must be in metres (RadUnit beginning
// with "M", any case; otherwise a message box and code 92, the target
// untouched). p = pixelSize / exaggeration is written back into pixelSize.
// Pass 1 gives every pixel one inside the array bounds the negated cosine
// between its mean triangle normal and the light; pass 2 scales by
// s = 127.5 / (largest magnitude) and gives s * c - F, F = s sin e, under the
// light-shadow norm lowered by F. Without the native flag (set at 0.5 or
// more) the result is 127.5 - s * c under print colour (through store 31,
// storage type "BYTE"); the status line reports the flat-plane tone
// 127.5 - F. An abort leaves code 90; a zero exaggeration or a scale of
// nothing (all values 0) is the division fault, code 86 while
// GLBTestGeneration is 0.
void SUBRelLambert(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, double& A, double& e,
                   double& pixelSize, double& exaggeration, double& nativeFlag);
// The same lit from three azimuths at once into an RGB target: band 1 from
// A + D, band 2 from A, band 3 from A - D, one scale over all three.
void SUBRelLambertColour(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, double& A,
                         double& e, double& pixelSize, double& exaggeration, double& D, double& nativeFlag);
// ---- hypsometric tints ----------------------------------------------------------------------
// The colour scale (a matrix text file) names its colour model in the comment
// (first letters, any case: CMYK, RGB, XY, MONO; anything else RGB) and needs
// c + 1 columns for c channels: column 1 the upper limit of each row's height
// step, columns 2..c+1 the channel values. The target gets the source's bounds
// with c bands under the source's header (data type BYTE, the scale's colour
// model), only band 1 of the source is read, and uncovered pixels are 0. Too
// few columns (also an unreadable scale, which reads as a 1 x 1 zero matrix):
// a message box, the target untouched, code 97. A scale number beyond the
// single range is the overflow fault (code 86 while GLBTestGeneration is 0).
//
// Stepped: the first row, in file order, whose limit exceeds h.
void SUBRelHypsoTints(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore,
                      const std::string& scaleFile);
// Gradual: the first interval h(k) < h <= h(k+1), colours interpolated
// linearly between the rows in double precision.
void SUBRelHypsoTintsGradual(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore,
                             const std::string& scaleFile);

// Colour shading by slope and aspect: the morphometry turns the terrain model
// into the XY image of slope times 2^K and aspect (255 the full circle) in
// store 31 "<Arbeitsbild für Marvek-Farbschummerung>", which the bivariate
// colour scheme maps into the RGB target with phases p1, p2, p3. K is held
// to -20..20 and written back. A failed or aborted morphometry pass ends the
// command with its code. Store 31 and the target carry black 255, white 0.
void SUBRelMarvekShade(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, double& p1,
                       double& p2, double& p3, double& K);
