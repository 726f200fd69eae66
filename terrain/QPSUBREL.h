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
