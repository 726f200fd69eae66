// QPSUBHAR: multiquadric (Hardy) transformations. Each output coordinate is a
// mean plus one radial term per support point,
//   X'(x, y) = MeanX + Σ CoefX_i · sqrt((PointX_i - x)² + (PointY_i - y)² + c),
// and the same for Y' with MeanY and CoefY; the surface passes through every
// support point. c = d_min² · f, d_min the smallest distance between two
// support points and f the smoothing factor chosen by OPTHarGggFac.
#pragma once
#include <cmath>
#include <cstdint>
#include <vector>

#include "matlib/MATLIB.h"

struct HARTransform {
  int32_t PointCount = 0;
  std::vector<double> PointX;  // element i-1 holds support point i
  std::vector<double> PointY;
  MATMatrix CoefX;  // PointCount x 1
  MATMatrix CoefY;
  double MeanX = 0;
  double MeanY = 0;
  double Smoothing = 0;  // c, in squared coordinate units
};

// f for OPTHarGggFac 1..9 (0.006 .. 60); other values give that of 5.
double HARSmoothingFactor(int32_t option);

// Builds the transformation mapping (sourceX_i, sourceY_i) to (targetX_i,
// targetY_i), n = the smallest row count of the four columns. Jitter -1 first
// shifts the source columns in place by 1000 · pixel size of store 0 ·
// GLBJitter, so that coinciding points still give distinct rows. MATZidDigits
// follows OPTMatAriTyp during the inversion and is restored on every path.
// Failure: the inversion's or multiplication's MATErrCode moves into
// FIXErrCode (MATErrCode reset to 0); success leaves FIXErrCode alone. Fewer
// than two points, or a smoothing that is not finite and positive, is the
// overflow fault for the caller's trap.
void SUBHarSolve(const MATMatrix& targetX, const MATMatrix& targetY, MATMatrix& sourceX, MATMatrix& sourceY,
                 HARTransform& result, int16_t& jitter);

// outX, outY = X'(x, y), Y'(x, y). PointCount 0: FIXErrCode 75, outputs unchanged.
void SUBHarEval(const double& x, const double& y, const HARTransform& transformation, double& outX, double& outY);

// SUBHarEval for pixel loops: no error byte; PointCount must be at least 1.
inline void HAREvaluate(const HARTransform& t, double x, double y, double& outX, double& outY) {
  const double* px = t.PointX.data();
  const double* py = t.PointY.data();
  const double* cx = t.CoefX.data();
  const double* cy = t.CoefY.data();
  const double c = t.Smoothing;
  double sx = 0, sy = 0;
  for (int32_t i = 0; i < t.PointCount; ++i) {
    const double dx = px[i] - x, dy = py[i] - y;
    const double v = std::sqrt(dx * dx + dy * dy + c);
    sx += cx[i] * v;
    sy += cy[i] * v;
  }
  outX = t.MeanX + sx;
  outY = t.MeanY + sy;
}
