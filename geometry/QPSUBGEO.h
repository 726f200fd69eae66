// QPSUBGEO: the point transforms. Each routine carries one point through one
// solved transformation given by its coefficient vector (column 1 of a
// MATMatrix, coefficient k in row k); forward and inverse vectors of a family
// share the layout, so one routine serves both directions.
//
//   family       routine                  rows  x'                     y'
//   Helmert      SUBGeoApplyHelmert         4   c1 x + c2 y + c3       c1 y - c2 x + c4
//   rectangle    SUBGeoApplyRectangle       4   c1 x + c2              c3 y + c4
//   affine       SUBGeoApplyAffine          6   c1 x + c2 y + c3       c4 x + c5 y + c6
//   perspective  SUBGeoApplyPerspective     8   (c1 x + c2 y + c3)/w   (c4 x + c5 y + c6)/w,
//                                                w = c7 x + c8 y + 1
//   quadratic    SUBGeoApplyQuadratic      12   c1..c6   times T2      c7..c12  times T2
//   cubic        SUBGeoApplyCubic          20   c1..c10  times T3      c11..c20 times T3
//   quartic      SUBGeoApplyQuartic        30   c1..c15  times T4      c16..c30 times T4
//
// The polynomial terms run from the highest degree down to the constant and,
// within a degree, by falling powers of x: T2 = x², xy, y², x, y, 1;
// T3 = x³, x²y, xy², y³, then T2; T4 = x⁴, x³y, x²y², xy³, y⁴, then T3.
//
// Faults (run-time faults, for the caller's trap): a vector with fewer rows
// than the family needs raises the subscript fault before anything is read;
// a perspective denominator of exactly 0 raises division by zero; a result
// that is not finite raises overflow (infinite) or the invalid-operation
// fault (NaN). A result is never written with a non-finite value.
#pragma once
#include <string>

#include "matlib/MATLIB.h"

// A point in geo coordinates, x then y.
struct GEOPoint {
  double x = 0.0;
  double y = 0.0;
};

// Rows each family's vector needs.
inline constexpr int GEOHelmertCoefficients = 4;
inline constexpr int GEORectangleCoefficients = 4;
inline constexpr int GEOAffineCoefficients = 6;
inline constexpr int GEOPerspectiveCoefficients = 8;
inline constexpr int GEOQuadraticCoefficients = 12;
inline constexpr int GEOCubicCoefficients = 20;
inline constexpr int GEOQuarticCoefficients = 30;

// point is read in full before result is written (result.x first, then result.y).
void SUBGeoApplyHelmert(const GEOPoint& point, GEOPoint& result, const MATMatrix& coefficients);
void SUBGeoApplyRectangle(const GEOPoint& point, GEOPoint& result, const MATMatrix& coefficients);
void SUBGeoApplyAffine(const GEOPoint& point, GEOPoint& result, const MATMatrix& coefficients);
void SUBGeoApplyPerspective(const GEOPoint& point, GEOPoint& result, const MATMatrix& coefficients);
void SUBGeoApplyQuadratic(const GEOPoint& point, GEOPoint& result, const MATMatrix& coefficients);
void SUBGeoApplyCubic(const GEOPoint& point, GEOPoint& result, const MATMatrix& coefficients);
void SUBGeoApplyQuartic(const GEOPoint& point, GEOPoint& result, const MATMatrix& coefficients);

// The family by the keyword's first five characters, upper-cased: "HELME"
// Helmert, "RECTA" rectangle, "AFFIN" affine, "PERSP" perspective, "QUADR"
// quadratic, "CUBIC" and "KUBIS" cubic, "QUART" quartic; anything else
// (also a shorter keyword, and "RECHT") Helmert. It compares strings on every
// call: pixel loops pick their routine once and call it directly.
void SUBGeoApplyByKeyword(const GEOPoint& point, GEOPoint& result, const MATMatrix& coefficients,
                          const std::string& keyword);
