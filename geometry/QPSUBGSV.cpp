// QPSUBGSV: the transform solvers and the system inversion they share.
#include "geometry/QPSUBGSV.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "core/QRLLIB.h"
#include "fixlib/FIXLIB.h"
#include "geometry/QPSUBGEO.h"
#include "platform/fault.h"
#include "platform/text.h"

namespace {

using Apply = void (*)(const GEOPoint&, GEOPoint&, const MATMatrix&);
// Rows 2i-1 (target x) and 2i (target y) of A and b from pair i, source (x, y)
// and target (X, Y). Every entry of both rows is written.
using Fill = void (*)(MATMatrix& A, MATMatrix& b, int32_t i, double x, double y, double X, double Y);

struct Member {
  int32_t n;  // pairs
  int32_t m;  // coefficients
  const char* stem;
  const char* word;
  Fill fill;
  Apply apply;
};

template <size_t N>
void setRow(MATMatrix& A, int32_t r, const double (&v)[N]) {
  std::copy(v, v + N, A.row(r));
}

void fillHelmert(MATMatrix& A, MATMatrix& b, int32_t i, double x, double y, double X, double Y) {
  setRow(A, 2 * i - 1, {x, y, 1, 0});
  setRow(A, 2 * i, {y, -x, 0, 1});
  b(2 * i - 1, 1) = X;
  b(2 * i, 1) = Y;
}

void fillRectangle(MATMatrix& A, MATMatrix& b, int32_t i, double x, double y, double X, double Y) {
  setRow(A, 2 * i - 1, {x, 1, 0, 0});
  setRow(A, 2 * i, {0, 0, y, 1});
  b(2 * i - 1, 1) = X;
  b(2 * i, 1) = Y;
}

void fillAffine(MATMatrix& A, MATMatrix& b, int32_t i, double x, double y, double X, double Y) {
  setRow(A, 2 * i - 1, {x, y, 1, 0, 0, 0});
  setRow(A, 2 * i, {0, 0, 0, x, y, 1});
  b(2 * i - 1, 1) = X;
  b(2 * i, 1) = Y;
}

// The perspective equations multiplied out by w = c7 x + c8 y + 1.
void fillPerspective(MATMatrix& A, MATMatrix& b, int32_t i, double x, double y, double X, double Y) {
  setRow(A, 2 * i - 1, {x, y, 1, 0, 0, 0, -x * X, -y * X});
  setRow(A, 2 * i, {0, 0, 0, x, y, 1, -x * Y, -y * Y});
  b(2 * i - 1, 1) = X;
  b(2 * i, 1) = Y;
}

// The terms x^a y^b, a + b <= D, by falling degree and within a degree by
// falling power of x; row 2i-1 holds them in the x block, row 2i in the y block.
template <int D>
void fillPolynomial(MATMatrix& A, MATMatrix& b, int32_t i, double x, double y, double X, double Y) {
  constexpr int32_t m = (D + 1) * (D + 2) / 2;
  double* rx = A.row(2 * i - 1);
  double* ry = A.row(2 * i);
  int32_t k = 0;
  for (int deg = D; deg >= 0; --deg) {
    for (int a = deg; a >= 0; --a, ++k) {
      const double t = std::pow(x, a) * std::pow(y, deg - a);
      rx[k] = t;
      rx[m + k] = 0.0;
      ry[k] = 0.0;
      ry[m + k] = t;
    }
  }
  b(2 * i - 1, 1) = X;
  b(2 * i, 1) = Y;
}

constexpr Member kHelmert{2, 4, "he", "Helmert", fillHelmert, SUBGeoApplyHelmert};
constexpr Member kRectangle{2, 4, "re", "Rechteck", fillRectangle, SUBGeoApplyRectangle};
constexpr Member kAffine{3, 6, "af", "Affin", fillAffine, SUBGeoApplyAffine};
constexpr Member kPerspective{4, 8, "pe", "Perspektive", fillPerspective, SUBGeoApplyPerspective};
constexpr Member kQuadratic{6, 12, "qu", "Quadrat", fillPolynomial<2>, SUBGeoApplyQuadratic};
constexpr Member kCubic{10, 20, "cu", "Cubic", fillPolynomial<3>, SUBGeoApplyCubic};
constexpr Member kQuartic{15, 30, "qq", "Quart", fillPolynomial<4>, SUBGeoApplyQuartic};

void passText(bool quiet, const std::string& text) {
  if (quiet) return;
  platform::StatusSink& t = HFS().Text1();
  t.setText(text);
  t.refresh();
}

// A system with an entry that is not finite would be solved into garbage: the
// coordinates, or the products of the perspective and polynomial terms, overflowed.
void requireFinite(const MATMatrix& M) {
  const double* p = M.data();
  for (size_t k = 0; k < M.size(); ++k) {
    if (!std::isfinite(p[k])) {
      platform::raiseFault(std::isnan(p[k]) ? platform::kFaultInvalidCall : platform::kFaultOverflow);
    }
  }
}

// One pass: fill from the pairs (source columns sx, sx+1; target tx, tx+1),
// solve, write the two files, out = A⁻¹·b. False when the system failed.
bool solvePass(const Member& M, const MATMatrix& P, MATMatrix& A, MATMatrix& b, MATMatrix& out, bool inversePass,
               bool quiet) {
  const int32_t sx = inversePass ? 3 : 1;
  const int32_t tx = inversePass ? 1 : 3;
  for (int32_t i = 1; i <= M.n; ++i) M.fill(A, b, i, P(i, sx), P(i, sx + 1), P(i, tx), P(i, tx + 1));
  requireFinite(A);
  requireFinite(b);
  passText(quiet, inversePass ? "INVERS" : "ORIGINAL");
  MATMatrix Ainv;
  SUBGsvSolveSystem(A, Ainv, OPTMatAriTyp);
  if (MATErrCode != 0) return false;
  const std::string pass = inversePass ? "Inverstransformation " : "Originaltransformation ";
  const std::string file = std::string("zz_tmp_") + M.stem;
  MatWrite(A, "QUOREL Passpunktmatrix -- " + pass + M.word, 1, 1, file + (inversePass ? "53" : "51") + ".mat");
  MatWrite(Ainv, "QUOREL L\u00f6sungsmatrix -- " + pass + M.word, 1, 1, file + (inversePass ? "54" : "52") + ".mat");
  MatMul(Ainv, b, out);
  return true;
}

// Distance of the mapped point from its partner; an overflow here is a fault,
// never a residual that would pass or print as infinite.
double residual(Apply apply, const MATMatrix& c, double x, double y, double X, double Y) {
  GEOPoint r;
  apply({x, y}, r, c);
  const double d = std::hypot(r.x - X, r.y - Y);
  if (!std::isfinite(d)) platform::raiseFault(platform::kFaultOverflow);
  return d;
}

void solve(const Member& M, MATMatrix& P, MATMatrix& forward, MATMatrix& inverse, bool quiet) {
  // Checked before anything is read or changed.
  if (P.rows() < M.n || P.cols() < 4) platform::raiseFault(platform::kFaultSubscript);
  MATMatrix A, b;
  MatZeros(M.m, M.m, A);
  MatZeros(M.m, 1, b);
  double PX = 1.0, PY = 1.0;
  FIXCoordGetPixelParameters(RMHeader[0], nullptr, nullptr, nullptr, nullptr, &PX, &PY);

  // Jitter far below a pixel keeps coinciding or collinear points from giving
  // an exactly singular system.
  const int32_t n = M.n;
  for (int32_t i = 1; i <= n; ++i) {
    P(i, 1) += PX * GLBJitter[static_cast<size_t>(i)];
    P(i, 2) += PY * GLBJitter[static_cast<size_t>(n + i)];
    P(i, 3) += PX * GLBJitter[static_cast<size_t>(2 * n + i)];
    P(i, 4) += PY * GLBJitter[static_cast<size_t>(3 * n + i)];
  }

  if (!solvePass(M, P, A, b, forward, false, quiet)) return;
  if (!solvePass(M, P, A, b, inverse, true, quiet)) return;

  double R = 0.0;
  for (int32_t i = 1; i <= n; ++i) {
    R = std::max(R, residual(M.apply, forward, P(i, 1), P(i, 2), P(i, 3), P(i, 4)));
    R = std::max(R, residual(M.apply, inverse, P(i, 3), P(i, 4), P(i, 1), P(i, 2)));
  }
  if (R > 20.0) MATErrCode = 78;
  passText(quiet, "DELTA " + QRLFormat(R, "#0.0000"));
}

void invert(const MATMatrix& A, MATMatrix& R, platform::StatusSink* status, platform::ProgressSink* progress) {
  if (GSVInversion) {
    GSVInversion(A, R, status, progress);
  } else {
    MatInvers(A, R, status, progress);
  }
}

}  // namespace

void SUBGsvHelmert(MATMatrix& points, MATMatrix& forward, MATMatrix& inverse, bool quiet) {
  solve(kHelmert, points, forward, inverse, quiet);
}
void SUBGsvRectangle(MATMatrix& points, MATMatrix& forward, MATMatrix& inverse, bool quiet) {
  solve(kRectangle, points, forward, inverse, quiet);
}
void SUBGsvAffine(MATMatrix& points, MATMatrix& forward, MATMatrix& inverse, bool quiet) {
  solve(kAffine, points, forward, inverse, quiet);
}
void SUBGsvPerspective(MATMatrix& points, MATMatrix& forward, MATMatrix& inverse, bool quiet) {
  solve(kPerspective, points, forward, inverse, quiet);
}
void SUBGsvQuadratic(MATMatrix& points, MATMatrix& forward, MATMatrix& inverse, bool quiet) {
  solve(kQuadratic, points, forward, inverse, quiet);
}
void SUBGsvCubic(MATMatrix& points, MATMatrix& forward, MATMatrix& inverse, bool quiet) {
  solve(kCubic, points, forward, inverse, quiet);
}
// A residual above 20 is as much a failed solution here as in the other
// members: 78.
void SUBGsvQuartic(MATMatrix& points, MATMatrix& forward, MATMatrix& inverse, bool quiet) {
  solve(kQuartic, points, forward, inverse, quiet);
}

void SUBGsvSolve(MATMatrix& points, MATMatrix& forward, MATMatrix& inverse, const std::string& method, bool quiet) {
  const std::string key = platform::toUpper(platform::leftChars(method, 5));
  const Member* member = &kHelmert;
  if (key == "HELME") {
    member = &kHelmert;
  } else if (key == "RECTA" || key == "RECHT") {
    member = &kRectangle;
  } else if (key == "AFFIN") {
    member = &kAffine;
  } else if (key == "PERSP") {
    member = &kPerspective;
  } else if (key == "QUADR") {
    member = &kQuadratic;
  } else if (key == "KUBIS" || key == "CUBIC") {
    member = &kCubic;
  } else if (key == "QUART") {
    member = &kQuartic;
  }
  solve(*member, points, forward, inverse, quiet);
}

void SUBGsvSolveSystem(const MATMatrix& A, MATMatrix& Ainv, int32_t& arithmetic) {
  const double V0 = MATZeroPivotValue;
  arithmetic = std::clamp<int32_t>(arithmetic, 1, 5);
  static constexpr int16_t kDigits[] = {0, 0, 40, 80, 160, 320};
  MATZidDigits = kDigits[arithmetic];

  if (arithmetic > 1) {
    invert(A, Ainv, &HFS().Text2(), &HFS().ProgressBar1());
    return;
  }

  // The double-precision mode leaves the substitute as it found it, on every exit.
  struct RestoreSubstitute {
    double value;
    ~RestoreSubstitute() { MATZeroPivotValue = value; }
  } restore{V0};

  MATMatrix X;
  invert(A, X, nullptr, nullptr);
  if (MATErrCode == 0 && MATZeroPivotCount == 0) {
    MatCopy(X, Ainv);
    MATErrCode = 0;
    return;
  }

  // The substitute for a zero pivot trades the error of replacing 0 against
  // the rounding that grows with its reciprocal: walk it down until the
  // residual of A·X turns up again, and keep the attempt before.
  constexpr double kFourthRootOf10 = 1.7782794100389228;
  MATZeroPivotValue = 0.001;
  double best = 1e36;
  MATMatrix previous, C;
  bool havePrevious = false;
  for (int attempt = 1; attempt <= 144; ++attempt) {
    MATZeroPivotValue /= kFourthRootOf10;
    invert(A, X, nullptr, nullptr);
    // A failed inversion (its result is the 1 x 1 zero matrix) or a residual
    // that is not a number counts as grown: it is never taken as an inverse.
    double r = std::numeric_limits<double>::infinity();
    if (MATErrCode == 0 && X.rows() == A.rows() && X.cols() == A.cols()) {
      MatMul(A, X, C);
      r = MatIdentityResidual(C);
      if (std::isnan(r)) r = std::numeric_limits<double>::infinity();
    }
    if (r > best) {
      if (!havePrevious) break;
      MatCopy(previous, Ainv);
      MATErrCode = 0;
      return;
    }
    best = r;
    std::swap(previous, X);
    havePrevious = true;
  }
  MATErrCode = 77;
}
