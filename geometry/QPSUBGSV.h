// QPSUBGSV: the transform solvers. Each member fits its transformation
// exactly through the first n pairs of a point matrix (columns PASSX, PASSY,
// BASEX, BASEY): a forward vector (control point to base point) and an
// inverse vector (base point to control point), solved independently from
// square systems, in the layout of the point transforms of QPSUBGEO.
//
//   member       pairs  coefficients  file stem
//   Helmert        2        4           he
//   rectangle      2        4           re
//   affine         3        6           af
//   perspective    4        8           pe
//   quadratic      6       12           qu
//   cubic         10       20           cu
//   quartic       15       30           qq
//
// Every member: rows 1..n of the point matrix get the jitter of GLBJitter
// scaled by the accumulator's pixel size (in place, the caller sees it);
// unless quiet, HF.Text1 reads "ORIGINAL", "INVERS" and "DELTA " with the
// largest residual. Each solved pass writes its system and its inverse as
// "zz_tmp_<stem>51.mat"/"52" (forward) and "53"/"54" (inverse) into the
// current folder. Result in MATErrCode: 0; 77 a system not solvable in double
// precision; 78 a residual above 20 (both vectors set); other codes of the
// multi-precision inversion (90 abort). A vector that is not solved keeps what
// the caller passed. A point matrix with fewer than n rows or 4 columns, and
// coordinates that are not finite or overflow the system, are run-time faults
// for the caller's trap.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "matlib/MATLIB.h"

void SUBGsvHelmert(MATMatrix& points, MATMatrix& forward, MATMatrix& inverse, bool quiet = false);
void SUBGsvRectangle(MATMatrix& points, MATMatrix& forward, MATMatrix& inverse, bool quiet = false);
void SUBGsvAffine(MATMatrix& points, MATMatrix& forward, MATMatrix& inverse, bool quiet = false);
void SUBGsvPerspective(MATMatrix& points, MATMatrix& forward, MATMatrix& inverse, bool quiet = false);
void SUBGsvQuadratic(MATMatrix& points, MATMatrix& forward, MATMatrix& inverse, bool quiet = false);
void SUBGsvCubic(MATMatrix& points, MATMatrix& forward, MATMatrix& inverse, bool quiet = false);
void SUBGsvQuartic(MATMatrix& points, MATMatrix& forward, MATMatrix& inverse, bool quiet = false);

// The member by the method's first five characters, upper-cased: "HELME",
// "RECTA", "RECHT", "AFFIN", "PERSP", "QUADR", "KUBIS", "CUBIC", "QUART";
// any other name (also a shorter one) runs the Helmert solver.
void SUBGsvSolve(MATMatrix& points, MATMatrix& forward, MATMatrix& inverse, const std::string& method,
                 bool quiet = false);

// Ainv = inverse of A. arithmetic is clamped to 1..5 in place: 1 double
// precision, 2..5 multi-precision with 40, 80, 160, 320 digits (MATZidDigits).
// Multi-precision inverts once with HF.Text2 and HF.ProgressBar1 as display and
// passes on the inversion's code. Double precision inverts once; after a
// failure or a zero pivot it searches the zero-pivot substitute from 0.001
// downward by the fourth root of 10 (at most 144 attempts) and keeps the
// attempt before the residual of A·X first grows; without such a turn, 77 and
// Ainv untouched. MATZeroPivotValue is restored on every exit of this mode.
void SUBGsvSolveSystem(const MATMatrix& A, MATMatrix& Ainv, int32_t& arithmetic);

// The inversion SUBGsvSolveSystem calls; empty: MatInvers. Tests put another
// one in its place to steer the search.
using GSVInverter =
    std::function<void(const MATMatrix& A, MATMatrix& R, platform::StatusSink*, platform::ProgressSink*)>;
inline GSVInverter GSVInversion;
