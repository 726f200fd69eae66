// MATLIB: the matrix library. Dense 1-based matrices of doubles and their
// elementary operations, the .mat text files, the progress-and-abort poll of
// the long operations, and small geometry and ellipsoid helpers.
//
// The library reports only through MATErrCode; it shows nothing itself.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sinks.h"

// ---- matrix type ------------------------------------------------------------
// M(i, j) with i = 1..rows(), j = 1..cols(), stored row by row. There is no
// empty matrix: a fresh matrix, and the result of every failing operation that
// produces a matrix, is the 1 x 1 matrix holding 0.
class MATMatrix {
 public:
  MATMatrix() : rows_(1), cols_(1), data_(1, 0.0) {}
  // rows x cols, every element 0. Sizes below 1 are the run-time fault 9.
  MATMatrix(int32_t rows, int32_t cols) { resize(rows, cols); }

  int32_t rows() const { return rows_; }
  int32_t cols() const { return cols_; }
  size_t size() const { return data_.size(); }

  double& operator()(int32_t i, int32_t j) { return data_[index(i, j)]; }
  double operator()(int32_t i, int32_t j) const { return data_[index(i, j)]; }
  // Pointer to element (i, 1) of row i; the row's columns follow contiguously.
  double* row(int32_t i) { return data_.data() + static_cast<size_t>(i - 1) * static_cast<size_t>(cols_); }
  const double* row(int32_t i) const {
    return data_.data() + static_cast<size_t>(i - 1) * static_cast<size_t>(cols_);
  }
  double* data() { return data_.data(); }
  const double* data() const { return data_.data(); }

  // New size, every element 0 (the previous content is discarded). Sizes below
  // 1 raise the run-time fault 9; a size memory cannot hold throws bad_alloc.
  void resize(int32_t rows, int32_t cols);

  bool operator==(const MATMatrix&) const = default;

 private:
  size_t index(int32_t i, int32_t j) const {
    return static_cast<size_t>(i - 1) * static_cast<size_t>(cols_) + static_cast<size_t>(j - 1);
  }
  int32_t rows_ = 1;
  int32_t cols_ = 1;
  std::vector<double> data_;
};

// ---- library state ----------------------------------------------------------
// Error code of the last operation that set it (0 = none): 20 wrong
// dimensions, 21 system not solvable, 24 reading a matrix file, 25 writing a
// matrix file, 28 no row or column count in the matrix text, 90 operator abort.
inline uint8_t MATErrCode = 0;
// -1 = the operator asked to stop the running matrix operation.
inline int16_t MATAbortSignal = 0;
// Arithmetic of the next inversion: a multiple of 8 in 40..608 = decimal digits
// of the multi-precision arithmetic, anything else = double precision.
inline int16_t MATZidDigits = 0;
// Replacement of a zero pivot in the inversion, and how many were replaced.
inline double MATZeroPivotValue = 0.0;
inline int32_t MATZeroPivotCount = 0;

// The main window's status line and progress bar, set by the main window when
// it opens (null without one). Callers of the long operations pass these two.
inline platform::StatusSink* MATStatusSink = nullptr;
inline platform::ProgressSink* MATProgressSink = nullptr;

// Largest number of elements a matrix read from a file may declare (1 GiB of
// doubles); larger declarations are refused before anything is allocated.
inline constexpr int64_t kMatMaxFileElements = int64_t{1} << 27;
// Elements a file may leave out (they read as 0) beyond what its bytes could
// hold (one digit and one separator each): a few bytes declaring a huge matrix
// are refused instead of allocating and clearing up to 1 GiB.
inline constexpr int64_t kMatMaxMissingElements = int64_t{1} << 22;

// The kernel of the gap-sensitive filter: its menu fills it with a binomial
// kernel (MatBinomialKernel) before the command "FIR-Filter, lückensensitiv".
inline MATMatrix GLBGapFilterKernel;

// ---- elementary operations ----------------------------------------------------
void MatZeros(int32_t rows, int32_t cols, MATMatrix& M);
void MatIdentity(int32_t n, MATMatrix& M);
void MatUnit1x1(MATMatrix& M);
void MatCopy(const MATMatrix& A, MATMatrix& B);
// Copies A into B with A(1, 1) on B(row, col); elements outside B are skipped,
// B keeps its size.
void MatCopyBlock(const MATMatrix& A, MATMatrix& B, int32_t row, int32_t col);
// C = A + B; different sizes: MATErrCode 20 and C the 1 x 1 zero matrix.
void MatAdd(const MATMatrix& A, const MATMatrix& B, MATMatrix& C);
// C = A * B. With a progress sink, MatProgress runs after every row and an
// abort leaves the finished rows and zeros below (MATErrCode 90).
void MatMul(const MATMatrix& A, const MATMatrix& B, MATMatrix& C, platform::StatusSink* status = nullptr,
            platform::ProgressSink* progress = nullptr);
// Root mean square of A - I; not square: MATErrCode 20 and 0.
double MatIdentityResidual(const MATMatrix& A);
// n x n binomial kernel (elements sum to 4^(n-1)); n is clamped to 1..65 in
// the caller's variable.
void MatBinomialKernel(int32_t& n, MATMatrix& K);
// R = K grown by one row and column (convolution with the 2 x 2 block of ones).
void MatBinomialStep(const MATMatrix& K, MATMatrix& R);
// Clamps position into the progress sink's min..max (written back), shows it,
// writes "<title>: <unit> <position>", lets pending events run and polls
// MATAbortSignal: 0 = go on, -1 = aborted (MATErrCode 90).
int16_t MatProgress(int32_t& position, std::string_view title, std::string_view unit, platform::StatusSink* status,
                    platform::ProgressSink* progress);

// ---- inversion -------------------------------------------------------------------
// R = inverse of the square matrix A by Gauss-Jordan elimination without row
// exchanges, in double precision or, for at most 200 rows and MATZidDigits a
// multiple of 8 in 40..608, in that many decimal digits (IDALIB). Zero pivots
// are replaced by MATZeroPivotValue (clamped in place to 1E-18..1) and counted
// in MATZeroPivotCount. Not square: 20; not solvable: 21; both with R the
// 1 x 1 zero matrix. An operator abort (only with a progress sink): 90 and R
// untouched.
void MatInvers(const MATMatrix& A, MATMatrix& R, platform::StatusSink* status = nullptr,
               platform::ProgressSink* progress = nullptr);

// ---- .mat text files ----------------------------------------------------------
// Line 1 comment, line 2 rows, columns [, USER1 [, USER2]], then the elements
// in row order. USER1/USER2 change only when the file holds them and the read
// succeeds. Failure: MATErrCode 28 (fewer than two numbers on line 2) or 24,
// M the 1 x 1 zero matrix. Success leaves MATErrCode as it was.
void MatRead(const std::string& fileName, std::string& userCom, double& user1, double& user2, MATMatrix& M);
// Writes M in the writer's layout (CP1252, CR LF) through a temporary file in
// the target's folder; failure: MATErrCode 25 and the old file untouched.
void MatWrite(const MATMatrix& M, const std::string& userCom, double user1, double user2,
              const std::string& fileName);
// The numbers of one line (tokens separated by blanks and tabs), in order;
// element 0 is the line's number 1.
std::vector<double> MatParseLine(std::string_view line);
// At most 15 significant digits, point as decimal mark, exponent form below
// 1E-4 and from 1E15 on, followed by one TAB.
std::string MatFormatTabbed(double x);
// The format's documentation text (53 lines, each ended by CR LF).
void MatDocumentation(std::string& text);

// ---- vector and plane geometry -------------------------------------------------
// A directed point: element 0 the bearing in degrees (from +y toward +x),
// elements 1 and 2 x and y. A missing coordinate is -1E99.
using MATPoint = std::array<double, 3>;

void MatDot3(double x1, double y1, double z1, double x2, double y2, double z2, double& s);
void MatCross3(double x1, double y1, double z1, double x2, double y2, double z2, double& cx, double& cy,
               double& cz);
// P[0] = bearing from P to Q, 0 <= P[0] < 360.
void MatBearing(MATPoint& P, const MATPoint& Q);
// Q[2] = y of the line through directed point P at x = Q[1].
void MatLineIntersect(const MATPoint& P, MATPoint& Q);
// Q[1] = x of the line through directed point P at y = Q[2].
void MatLineIntersect2(const MATPoint& P, MATPoint& Q);
// True when P and Q coincide within max(1E-7, |coordinates|) / 1E9.
bool MatScaleCheck(const MATPoint& P, const MATPoint& Q);
// R = the point at distance d from P on the bearing P[0] - 90 degrees; R[0] = P[0].
void MatDirectionVector(const MATPoint& P, double d, MATPoint& R);
// S, T = end points of the part of line L inside the rectangle with corners A
// and B; -1E99 when the line misses it.
void MatNetConstruct(const MATPoint& L, const MATPoint& A, const MATPoint& B, MATPoint& S, MATPoint& T);
// Angles in degrees.
void MatSphereToCartesian(double lon, double lat, double& x, double& y, double& z, double r);
// Arc sine in radians by series (|x| <= 0.99) or grid search; -9999 when
// |x| > 1. status (optional) receives the number of series terms, or -1..-4
// for the other ranges, -9 outside -1..1.
double MatArcSin(double x, int32_t* status = nullptr);
// 1.570796326794895 - MatArcSin(x); -9999 when |x| > 1.
double MatArcCos(double x);

// ---- ellipsoid and meridian arc ------------------------------------------------------
// Axes that are not positive count as 1E-13; b > a counts as b = a.
double MatEllipsoidE2(double a, double b);
double MatEllipsoidE2Second(double a, double b);
double MatEllipsoidFlattening(double a, double b);
// b = sqrt(a^2 (1 - e2)); e2 >= 1 counts as 0.999999999999, e2 < 0 as 0.
double MatEllipsoidMinorAxis(double a, double e2);
// Meridian arc length from the equator to phi (radians) by series 1..5; another
// series number becomes 5 in the caller's variable.
double MatTransverseMercator(double a, double e2, double phi, int32_t& series);
// Footpoint latitude (radians) of the meridian arc length m.
double MatMeridianArc(double a, double e2, double m);
