// QPSUBHAR: solving and evaluating multiquadric transformations.
#include "geometry/QPSUBHAR.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "fixlib/FIXLIB.h"
#include "platform/fault.h"

// Fits and evaluates multiquadric transformations. SUBHarSolve builds the n×n matrix sqrt(d² + c)
// from the source points. It inverts that matrix with the digit count chosen by OPTMatAriTyp and
// turns the centred target coordinates into one coefficient vector per axis. SUBHarEval checks the
// stored sizes and hands off to HAREvaluate. HARSmoothingFactor maps options 1..9 to their factor,
// and any other option reads as 5, giving 0.6.
double HARSmoothingFactor(int32_t option) {
  static constexpr double kFactor[] = {0.006, 0.02, 0.06, 0.2, 0.6, 2, 6, 20, 60};
  if (option < 1 || option > 9) option = 5;
  return kFactor[option - 1];
}

namespace {

int16_t digitsFor(int32_t arithmetic) {
  switch (arithmetic) {
    case 2: return 40;
    case 3: return 80;
    case 4: return 160;
    case 5: return 320;
    default: return 0;
  }
}

// The multi-precision request holds only while this solve inverts.
struct DigitsGuard {
  int16_t saved = MATZidDigits;
  ~DigitsGuard() { MATZidDigits = saved; }
};

}  // namespace

void SUBHarSolve(const MATMatrix& targetX, const MATMatrix& targetY, MATMatrix& sourceX, MATMatrix& sourceY,
                 HARTransform& result, int16_t& jitter) {
  // The shortest of the four columns sets n, so extra rows in a longer matrix stay out of the
  // system, though the jitter below still shifts every row of sourceX and sourceY.
  const int32_t n = std::min({targetX.rows(), targetY.rows(), sourceX.rows(), sourceY.rows()});
  result.PointCount = n;
  result.PointX.assign(static_cast<size_t>(n), 0.0);
  result.PointY.assign(static_cast<size_t>(n), 0.0);
  result.CoefX.resize(n, 1);
  result.CoefY.resize(n, 1);

  // Only -1 asks for jitter. Point i takes entry i % 64 for x and (i + 7) % 64 for y, so point 1
  // uses entries 1 and 8, and point 64 wraps to entries 0 and 7.
  if (jitter == -1) {
    // The pixel size is read from the accumulator whatever images the command
    // works on; the read must not disturb the caller's error state.
    const FIXErrState outcome = FIXErrSave();
    double PX = 1, PY = 1;
    FIXCoordGetPixelSize(RMHeader[0], PX, PY);
    FIXErrRestore(outcome);
    for (int32_t i = 1; i <= sourceX.rows(); ++i) sourceX(i, 1) += 1000.0 * PX * GLBJitter[static_cast<size_t>(i % 64)];
    for (int32_t i = 1; i <= sourceY.rows(); ++i)
      sourceY(i, 1) += 1000.0 * PY * GLBJitter[static_cast<size_t>((i + 7) % 64)];
  }
  for (int32_t i = 1; i <= n; ++i) {
    result.PointX[static_cast<size_t>(i - 1)] = sourceX(i, 1);
    result.PointY[static_cast<size_t>(i - 1)] = sourceY(i, 1);
  }

  // Both orders of each pair are visited, so every distance is computed twice, which is harmless
  // for a minimum.
  double dmin = 1e308;
  for (int32_t i = 1; i <= n; ++i) {
    for (int32_t j = 1; j <= n; ++j) {
      if (i == j) continue;
      const double dx = sourceX(i, 1) - sourceX(j, 1), dy = sourceY(i, 1) - sourceY(j, 1);
      const double d = std::sqrt(dx * dx + dy * dy);
      if (d < dmin) dmin = d;
    }
  }
  // c is a squared length. With dmin 10 and option 5 it is 10·0.6·10 = 60, so each entry becomes
  // sqrt(d² + 60), and the diagonal sqrt(60) keeps the matrix away from zero.
  const double c = dmin * HARSmoothingFactor(OPTHarGggFac) * dmin;
  // One point has no distance (d_min stays at its start and c overflows); a
  // NaN coordinate gives a NaN c. Either would fill the matrix with garbage.
  if (n < 2 || !std::isfinite(c)) platform::raiseFault(platform::kFaultOverflow);
  result.Smoothing = c;

  HFServices& hf = HFS();
  hf.Text2().refresh();
  MATMatrix A(n, n);
  for (int32_t j = 1; j <= n; ++j) {
    double* row = A.row(j);
    const double xj = sourceX(j, 1), yj = sourceY(j, 1);
    for (int32_t k = 1; k <= n; ++k) {
      const double dx = xj - sourceX(k, 1), dy = yj - sourceY(k, 1);
      row[k - 1] = std::sqrt(dx * dx + dy * dy + c);
      // A coordinate that is not a number would reach the inversion as garbage.
      if (!std::isfinite(row[k - 1])) platform::raiseFault(platform::kFaultInvalidCall);
    }
  }

  {
    DigitsGuard guard;
    MATZidDigits = digitsFor(OPTMatAriTyp);
    MATMatrix Ainv;
    MatInvers(A, Ainv, &hf.Text2(), &hf.ProgressBar1());
    if (MATErrCode == 0) {
      double sx = 0, sy = 0;
      for (int32_t i = 1; i <= n; ++i) {
        sx += targetX(i, 1);
        sy += targetY(i, 1);
      }
      // The coefficients fit the targets minus their mean, and the means are kept in the result
      // beside them.
      result.MeanX = sx / n;
      result.MeanY = sy / n;
      MATMatrix centred(n, 1);
      for (int32_t i = 1; i <= n; ++i) centred(i, 1) = targetX(i, 1) - result.MeanX;
      MatMul(Ainv, centred, result.CoefX);
      if (MATErrCode == 0) {
        for (int32_t i = 1; i <= n; ++i) centred(i, 1) = targetY(i, 1) - result.MeanY;
        MatMul(Ainv, centred, result.CoefY);
      }
    }
  }
  // An inversion or product failure moves to FIXErrCode and MATErrCode is cleared. The points and
  // smoothing are already stored by then.
  if (MATErrCode != 0) {
    FIXErrCode = MATErrCode;
    MATErrCode = 0;
  }
}

void SUBHarEval(const double& x, const double& y, const HARTransform& transformation, double& outX, double& outY) {
  // A transformation without points sets 75 and leaves outX and outY as they were.
  if (transformation.PointCount <= 0) {
    FIXErrCode = 75;
    return;
  }
  const auto n = static_cast<size_t>(transformation.PointCount);
  if (transformation.PointX.size() < n || transformation.PointY.size() < n || transformation.CoefX.size() < n ||
      transformation.CoefY.size() < n)
    platform::raiseFault(platform::kFaultSubscript);
  HAREvaluate(transformation, x, y, outX, outY);
}
