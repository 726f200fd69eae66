// MATLIB: matrix type, elementary operations and the progress poll.
#include "matlib/MATLIB.h"

#include <cmath>
#include <utility>

#include "platform/events.h"
#include "platform/fault.h"
#include "platform/text.h"

// The size check comes before any allocation; the zero-filled buffer is then swapped in, dropping
// the old contents.
void MATMatrix::resize(int32_t rows, int32_t cols) {
  if (rows < 1 || cols < 1) platform::raiseFault(platform::kFaultSubscript);
  std::vector<double> fresh(static_cast<size_t>(rows) * static_cast<size_t>(cols), 0.0);
  data_.swap(fresh);
  rows_ = rows;
  cols_ = cols;
}

void MatZeros(int32_t rows, int32_t cols, MATMatrix& M) { M.resize(rows, cols); }

void MatIdentity(int32_t n, MATMatrix& M) {
  M.resize(n, n);
  // resize has zeroed every element, so only the diagonal needs writing.
  for (int32_t i = 1; i <= n; ++i) M(i, i) = 1.0;
}

void MatUnit1x1(MATMatrix& M) { M.resize(1, 1); }

void MatCopy(const MATMatrix& A, MATMatrix& B) {
  if (&A == &B) return;
  B = A;
}

void MatCopyBlock(const MATMatrix& A, MATMatrix& B, int32_t row, int32_t col) {
  // Target indices in 64 bits: row/col near the 32-bit limits must not wrap.
  const int64_t rowOff = int64_t{row} - 1, colOff = int64_t{col} - 1;
  for (int32_t i = 1; i <= A.rows(); ++i) {
    const int64_t ti = i + rowOff;
    // Rows and columns outside B are skipped one by one, not clipped as a block: a 3 x 3 A placed
    // at (0, 0) drops its first row and column and puts A(2, 2) on B(1, 1).
    if (ti < 1 || ti > B.rows()) continue;
    const double* a = A.row(i);
    double* b = B.row(static_cast<int32_t>(ti));
    for (int32_t j = 1; j <= A.cols(); ++j) {
      const int64_t tj = j + colOff;
      if (tj < 1 || tj > B.cols()) continue;
      b[tj - 1] = a[j - 1];
    }
  }
}

void MatAdd(const MATMatrix& A, const MATMatrix& B, MATMatrix& C) {
  // Cleared on entry, so a successful sum reports 0.
  MATErrCode = 0;
  if (A.rows() != B.rows() || A.cols() != B.cols()) {
    MATErrCode = 20;
    MatUnit1x1(C);
    return;
  }
  // Equal shapes make both row-major buffers line up element for element, so one flat loop adds
  // them.
  MATMatrix R(A.rows(), A.cols());
  const size_t n = R.size();
  const double* a = A.data();
  const double* b = B.data();
  double* r = R.data();
  for (size_t k = 0; k < n; ++k) r[k] = a[k] + b[k];
  C = std::move(R);
}

void MatMul(const MATMatrix& A, const MATMatrix& B, MATMatrix& C, platform::StatusSink* status,
            platform::ProgressSink* progress) {
  // Both flags are reset on entry, so an abort request left over from an earlier operation does
  // not stop this one.
  MATAbortSignal = 0;
  MATErrCode = 0;
  if (A.cols() != B.rows()) {
    MATErrCode = 20;
    MatUnit1x1(C);
    return;
  }
  const int32_t rows = A.rows(), inner = A.cols(), cols = B.cols();
  // Built aside so that C may be one of the operands.
  MATMatrix R(rows, cols);
  if (progress) {
    progress->setMin(0);
    progress->setMax(rows);
    progress->setValue(0);
  }
  if (status) status->setText("Matrixmultiplikation.");
  for (int32_t i = 1; i <= rows; ++i) {
    // Row of C accumulated over k in ascending order for every j: the same sum
    // order as the element-wise definition, with contiguous access to B.
    double* c = R.row(i);
    const double* a = A.row(i);
    for (int32_t k = 1; k <= inner; ++k) {
      const double aik = a[k - 1];
      const double* b = B.row(k);
      for (int32_t j = 0; j < cols; ++j) c[j] += aik * b[j];
    }
    if (progress) {
      // A copy, since MatProgress may clamp the position it is given.
      int32_t pos = i;
      if (MatProgress(pos, "Matrixmultiplikation", "Zeile/Spalte", status, progress) == -1) {
        // On abort the partial result still goes to C: rows 1..i are complete and the rest are
        // zero; MatProgress has already set MATErrCode 90.
        C = std::move(R);
        return;
      }
    }
  }
  C = std::move(R);
  if (status) status->setText("Matrixmultiplikation: Fertig.");
}

// Square root of the mean of the n^2 squared deviations: for [[1, 0], [0, 3]] the sum is 4, 4 / 4
// = 1, result 1. Success leaves MATErrCode unchanged.
double MatIdentityResidual(const MATMatrix& A) {
  if (A.rows() != A.cols()) {
    MATErrCode = 20;
    return 0.0;
  }
  const int32_t n = A.rows();
  double sum = 0.0;
  for (int32_t i = 1; i <= n; ++i) {
    const double* a = A.row(i);
    for (int32_t j = 1; j <= n; ++j) {
      const double d = a[j - 1] - (i == j ? 1.0 : 0.0);
      sum += d * d;
    }
  }
  return std::sqrt(sum / (static_cast<double>(n) * static_cast<double>(n)));
}

// n is clamped and written back, then the kernel [1] grows by one row and column per pass: n = 3
// gives [1] -> [[1, 1], [1, 1]] -> [[1, 2, 1], [2, 4, 2], [1, 2, 1]], sum 16 = 4^2.
void MatBinomialKernel(int32_t& n, MATMatrix& K) {
  if (n < 1) n = 1;
  if (n > 65) n = 65;
  K.resize(1, 1);
  K(1, 1) = 1.0;
  MATMatrix R;
  for (int32_t s = 1; s < n; ++s) {
    MatBinomialStep(K, R);
    MatCopy(R, K);
  }
}

void MatBinomialStep(const MATMatrix& K, MATMatrix& R) {
  const int32_t m = K.rows();
  // K is taken as square; one with fewer columns has no element (i, m).
  if (K.cols() < m) platform::raiseFault(platform::kFaultSubscript);
  // Each element of K is added into the 2 x 2 block it covers in the larger T; T is built aside so
  // R may be K itself.
  MATMatrix T(m + 1, m + 1);
  for (int32_t i = 1; i <= m; ++i) {
    for (int32_t j = 1; j <= m; ++j) {
      const double v = K(i, j);
      T(i, j) += v;
      T(i, j + 1) += v;
      T(i + 1, j) += v;
      T(i + 1, j + 1) += v;
    }
  }
  R = std::move(T);
}

int16_t MatProgress(int32_t& position, std::string_view title, std::string_view unit, platform::StatusSink* status,
                    platform::ProgressSink* progress) {
  // The sink's bounds are doubles; clampToInt32 turns a bound into the int written back to the
  // caller.
  if (progress) {
    const double lo = progress->min();
    if (position < lo) position = platform::clampToInt32(lo);
    const double hi = progress->max();
    if (position > hi) position = platform::clampToInt32(hi);
    progress->setValue(position);
  }
  if (status) {
    status->setText(std::string(title) + ": " + std::string(unit) + " " + std::to_string(position));
    status->refresh();
  }
  // Pending events run before MATAbortSignal is read, so a stop request handled among them is seen
  // in this same call.
  platform::doEvents();
  if (MATAbortSignal == -1) {
    // The flag is reset so the next poll or operation does not abort again on the same request.
    MATAbortSignal = 0;
    MATErrCode = 90;
    if (status) {
      status->setText(std::string(title) + ": abgebrochen.");
      status->refresh();
    }
    return -1;
  }
  return 0;
}
