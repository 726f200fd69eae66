// QPSUBGEO, sub-pixel interpolation: the values of all bands of an image at a
// real-valued position, from a separable 4 x 4 weighting whose weights along
// each axis come from tables of 10000 steps per pixel. The tables are global
// and rebuilt only when a caller asks for another interpolation mode.
//
// Modes: 1 nearest neighbour, 2 bilinear, 3 cubic Lagrange polynomial over four
// equidistant points, 4 cubic through the two inner points with slopes from the
// outer ones. Positions are in the pixel coordinates of the array: whole
// numbers are pixel centres, x counts columns from 1 at the left, y rows from 1
// at the bottom.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "core/QRLLIB.h"
#include "fixlib/ByteMatrix.h"
#include "fixlib/ImageMatrix.h"

// Rounding to the nearest whole number, halves to the even one, for |v| < 2^51
// (what std::nearbyint gives under the default rounding mode) without a
// library call in pixel loops: adding 1.5 * 2^52 leaves no fraction bits.
inline double GEORoundHalfEven(double v) {
  constexpr double kShift = 6755399441055744.0;
  return (v + kShift) - kShift;
}

// A position in a store's pixel coordinates, x then y.
struct GEOPosition {
  double x = 0;
  double y = 0;
};

// Steps per pixel of the global weight tables.
inline constexpr int32_t GEOLagrangeSteps = 10000;
// The weights of the support points X(-1), X(0), X(1), X(2) for the distance
// i = k / 10000 from X(0): entries -2n..3n, of which the interpolators use 0..9999.
inline QRLList<double> GEOLagrangeQ;
inline QRLList<double> GEOLagrangeR;
inline QRLList<double> GEOLagrangeS;
inline QRLList<double> GEOLagrangeT;
// The mode the tables hold; 0 (none) until the first interpolation.
inline int32_t GEOLagrangeMode = 0;
// The values of one interpolated pixel, one element per band from 1. The
// resamplers give it the band count of their source for a run.
inline QRLList<float> GEOPixelVector{1, 1};
// How many source pixels an automatic target may reach beyond each side of the source.
inline int32_t GEOMaxOuterPixels = 0;

// The names of modes 1..4 as progress texts show them.
inline const std::array<std::string, 4> GEOInterpolationNames = {"nächster Nachbar", "bilinear", "bikubisch",
                                                                  "bikubische Splines"};

// Fills Q, R, S, T (re-dimensioned to -2n..3n) with the weights of the mode.
// n is clamped to 2..10000 and the mode to 1..4 in the caller's variables. The
// abscissa is walked by accumulating 1/n, and every weight is computed from
// the accumulated value, so entries near i = 0.5 depend on that walk.
void SubGeoSplineCoeff(int32_t& n, int32_t& Mode, QRLList<double>& Q, QRLList<double>& R, QRLList<double>& S,
                       QRLList<double>& T);

// Writes the values of bands 1..b at Pos into Result(1..b), b the smaller of the
// image's band count and Result's upper bound. The store number and the option
// value are not read. The tables are rebuilt (with two status texts) when the
// mode differs from GEOLagrangeMode; the mode is then clamped to 1..4 in the
// caller's variable. The position is shifted by (+0.0003, -0.0002) before it is
// split on the 1/10000 grid. An empty (-9999) centre pixel makes the whole
// result -9999; other empty neighbours count as the centre's value.
// Raises the run-time fault 6 for a position that is not finite or beyond a
// 32-bit integer, 9 when the 4 x 4 neighbourhood leaves the array; the caller's
// trap reports them.
void SUBGeoInterpolate(const ImageMatrix& Image, int32_t Store, QRLList<float>& Result, double Option,
                       const GEOPosition& Pos, int32_t& Mode);

// SUBGeoInterpolate without its table check, for pixel loops: call
// GEOPrepareTables(Mode) once (it clamps Mode), then this per position with
// Bands values going to Out[0..Bands-1]. Same results and faults.
void GEOPrepareTables(int32_t& Mode);
void GEOInterpolateTabulated(const ImageMatrix& Image, int64_t Bands, float* Out, const GEOPosition& Pos);

// The same for a large image of bytes: b is the image's band count (Result
// must reach that far, else fault 9), no shift, no test for empty values, and
// the results are not clamped to 0..255.
void SUBGeoInterpolateLarge(const ByteMatrix& Image, int32_t Store, QRLList<float>& Result, double Option,
                            const GEOPosition& Pos, int32_t& Mode);

// The start-up values: GEOLagrangeMode 0 (tables rebuilt at the first use),
// GEOMaxOuterPixels 1000.
void GEOInterpolationReset();

// SUBGeoInterpolate in the form of the raster library's hook
// (RESGeoInterpolateHook), which cannot name GEOPosition.
void GEOInterpolateForRaster(const ImageMatrix& Image, int32_t Store, QRLList<float>& Result, double x, double y,
                             int32_t& Mode);
