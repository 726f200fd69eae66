// MATLIB: matrix inversion in double precision or in the decimal
// multi-precision arithmetic.
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "matlib/IDALIB.h"
#include "matlib/MATLIB.h"
#include "platform/dialogs.h"

namespace {

// Elimination factors and pivot-row elements beyond this make the system
// count as not solvable in double precision.
constexpr double kDoubleLimit = 1e150;

// Every failure in this file ends here: MATErrCode becomes 21 and R is replaced through
// MatUnit1x1, so a caller never gets a half-eliminated matrix.
void failUnsolvable(MATMatrix& R) {
  MATErrCode = 21;
  MatUnit1x1(R);
}

// Gauss-Jordan elimination on the copy W while B, starting as the identity, takes the same row
// operations. A zero pivot is replaced by MATZeroPivotValue and counted instead of failing.
// Example: for A = [[2,1],[4,3]], column 1 gives row 2 = [0,1] and B row 2 = [-2,1]. Column 2
// gives row 1 = [2,0] and B row 1 = [3,-1]. Normalizing gives [[1.5,-0.5],[-2,1]].
void invertDouble(const MATMatrix& A, MATMatrix& R, platform::StatusSink* status,
                  platform::ProgressSink* progress) {
  // A matrix that is not square gets code 20, not the "not solvable" code 21.
  if (A.rows() != A.cols()) {
    MATErrCode = 20;
    MatUnit1x1(R);
    return;
  }
  const int32_t n = A.rows();
  // Both working matrices exist before anything is reported or changed.
  MATMatrix W = A;
  MATMatrix B;
  MatIdentity(n, B);
  if (progress) {
    progress->setMin(0);
    progress->setMax(n);
    progress->setValue(0);
  }
  if (status) status->setText("Matrixinversion in Double-Arithmetik ...");

  // The pivot row does not change during its own column's step, so the rows
  // are updated in place.
  for (int32_t c = 1; c <= n; ++c) {
    double p = W(c, c);
    const double* wc = W.row(c);
    const double* bc = B.row(c);
    bool pivotRowTooLarge = false;
    // The pivot row is checked once, before any update. The check only matters when another row
    // must be changed, so a 1x1 matrix never fails on it.
    for (int32_t k = 0; k < n; ++k) pivotRowTooLarge = pivotRowTooLarge || std::fabs(wc[k]) > kDoubleLimit;
    for (int32_t j = 1; j <= n; ++j) {
      if (p == 0) {
        p = MATZeroPivotValue;
        ++MATZeroPivotCount;
      }
      // For the pivot row itself f works out to -1, or to 0 after a replaced zero pivot, so the
      // limit check below only really concerns the other rows.
      const double f = -(W(j, c) / p);
      if (std::fabs(f) > kDoubleLimit) return failUnsolvable(R);
      if (j == c) continue;
      if (pivotRowTooLarge) return failUnsolvable(R);
      double* wj = W.row(j);
      double* bj = B.row(j);
      for (int32_t k = 0; k < n; ++k) {
        wj[k] = f * wc[k] + wj[k];
        bj[k] = f * bc[k] + bj[k];
      }
    }
    if (progress) {
      int32_t pos = c;
      // Returning here on -1 leaves R as it was. R is assigned only at the end, and MATErrCode is
      // not set on this path.
      if (MatProgress(pos, "Matrixinversion in Double-Arithmetik, Hauptpass", "Zeile", status, progress) == -1)
        return;
    }
  }

  if (status) status->setText("Matrixinversion, Normierungspass ...");
  // After the main pass, W is diagonal. Dividing each row by its diagonal element turns W into the
  // identity and B into the inverse.
  for (int32_t j = 1; j <= n; ++j) {
    double p = W(j, j);
    if (p == 0) {
      p = MATZeroPivotValue;
      ++MATZeroPivotCount;
    }
    // Because MatInvers keeps MATZeroPivotValue at 1e-18 or more, g stays at most 1e18 for a
    // replaced pivot.
    const double g = 1.0 / p;
    double* wj = W.row(j);
    double* bj = B.row(j);
    for (int32_t k = 0; k < n; ++k) {
      wj[k] = g * wj[k];
      bj[k] = g * bj[k];
    }
  }
  if (status) status->setText("Matrixinversion: Fertig.");
  R = std::move(B);
}

// The multi-precision elimination. The first failing operation shows its
// text and ends the inversion as not solvable: going on would only multiply
// boxes and hand back a wrong inverse as a success.
class ZidInversion {
 public:
  // Holds references to A and R, so the object must not outlive them. It is built and run once per
  // inversion.
  ZidInversion(const MATMatrix& A, MATMatrix& R, platform::StatusSink* status, platform::ProgressSink* progress)
      : A_(A), R_(R), status_(status), progress_(progress) {}

  // Follows the same scheme as invertDouble, but every Idazahl operation is followed by failed(),
  // which stops at the first error.
  void run() {
    ZidXInit();
    const Idazahl eps = ZidXEps();
    const Idazahl zero = ZidFromInt(0);
    const Idazahl one = ZidFromInt(1);
    if (A_.rows() != A_.cols()) {
      MATErrCode = 20;
      MatUnit1x1(R_);
      return;
    }
    n_ = A_.rows();
    const std::string title = "Matrixinversion in " + std::to_string(IDADIG1) + "-stelliger Zid-Arithmetik";
    if (progress_) {
      progress_->setMin(0);
      // The main pass reports once per element rather than once per row. pos = (c-1)*n + j + 1, so
      // n=3, c=2, j=3 gives 7.
      progress_->setMax(static_cast<double>(n_) * n_);
      progress_->setValue(0);
    }
    say(title + " ...", true);

    W_.resize(static_cast<size_t>(n_) * n_);
    // B_ starts as zeros with ones on the diagonal (set below), which is the identity that
    // receives the row operations.
    B_.assign(static_cast<size_t>(n_) * n_, zero);
    for (int32_t j = 1; j <= n_; ++j) {
      for (int32_t k = 1; k <= n_; ++k) {
        w(j, k) = ZidFromDouble(A_(j, k));
        if (failed("Fehler")) return;
      }
      b(j, j) = one;
    }

    say(title + ", Hauptpass ...", true);
    for (int32_t c = 1; c <= n_; ++c) {
      Idazahl P = w(c, c);
      for (int32_t j = 1; j <= n_; ++j) {
        if (ZidXTstEQ(P)) {
          P = ZidXFromDouble(MATZeroPivotValue);
          ++MATZeroPivotCount;
        }
        const Idazahl q = ZidDiv(w(j, c), P);
        if (failed("Fehler Gauss/Fac-Div")) return;
        const Idazahl F = ZidSub(zero, q);
        if (failed("Fehler Gauss/Fac-Sub")) return;
        // A zero factor or a zero pivot-row element leaves the element as it
        // is (no error is pending here), so those products are skipped.
        if (j != c && !ZidXTstEQ(F)) {
          for (int32_t k = 1; k <= n_; ++k) {
            if (!ZidXTstEQ(w(c, k))) {
              // ZidMul's result is already valid when no error is pending.
              const Idazahl m = ZidMul(w(c, k), F);
              if (failed("Fehler Gauss/Mul 1")) return;
              w(j, k) = ZidAdd(m, w(j, k));
              if (failed("Fehler Gauss/Add 1")) return;
            }
            if (!ZidXTstEQ(b(c, k))) {
              const Idazahl m = ZidMul(b(c, k), F);
              if (failed("Fehler Gauss/Mul 2")) return;
              b(j, k) = ZidAdd(m, b(j, k));
              if (failed("Fehler Gauss/Add 2")) return;
            }
          }
        }
        if (progress_) {
          int32_t pos = (c - 1) * n_ + j + 1;
          if (MatProgress(pos, title + ", Hauptpass", "Element", status_, progress_) == -1) return;
        }
      }
    }

    // The range is reset because the normalization pass reports once per row.
    if (progress_) {
      progress_->setMin(0);
      progress_->setMax(n_);
      progress_->setValue(0);
    }
    say(title + ", Normierungspass ...", true);
    for (int32_t j = 1; j <= n_; ++j) {
      Idazahl P = w(j, j);
      if (ZidXTstEQ(P)) {
        // Unlike the main pass, this pass replaces a zero pivot with eps from ZidXEps, not with
        // MATZeroPivotValue.
        P = eps;
        ++MATZeroPivotCount;
      }
      const Idazahl G = ZidDiv(one, P);
      if (failed("Fehler Norm/Div")) return;
      for (int32_t k = 1; k <= n_; ++k) {
        w(j, k) = ZidMul(w(j, k), G);
        if (failed("Fehler Norm/Mul 1")) return;
        b(j, k) = ZidMul(b(j, k), G);
        if (failed("Fehler Norm/Mul 2")) return;
      }
      if (progress_) {
        int32_t pos = j;
        if (MatProgress(pos, title + ", Normierungspass", "Zeile", status_, progress_) == -1) return;
      }
    }

    say(title + ", Ergebnisse zusammentragen ...", true);
    // The inverse is converted into a new matrix, and R_ is replaced only after every element is
    // converted.
    MATMatrix result(n_, n_);
    for (int32_t j = 1; j <= n_; ++j)
      for (int32_t k = 1; k <= n_; ++k) result(j, k) = ZidToDouble(b(j, k));
    R_ = std::move(result);
    say(title + ": Fertig.", false);
    if (progress_) progress_->setValue(0);
  }

 private:
  // These are 1-based accessors over row-major flat vectors. With n=3, (2,1) maps to index 3.
  Idazahl& w(int32_t j, int32_t k) { return W_[static_cast<size_t>(j - 1) * n_ + (k - 1)]; }
  Idazahl& b(int32_t j, int32_t k) { return B_[static_cast<size_t>(j - 1) * n_ + (k - 1)]; }

  void say(const std::string& text, bool refresh) {
    if (!status_) return;
    status_->setText(text);
    if (refresh) status_->refresh();
  }

  // Clearing ZIDErrCode after the message keeps a stale error from firing the next check,
  // including in a later inversion.
  bool failed(const char* text) {
    if (ZIDErrCode == 0) return false;
    platform::MsgBox(text, platform::kMbOK, "Quorel");
    ZIDErrCode = 0;
    failUnsolvable(R_);
    return true;
  }

  const MATMatrix& A_;
  MATMatrix& R_;
  platform::StatusSink* status_;
  platform::ProgressSink* progress_;
  int32_t n_ = 0;
  std::vector<Idazahl> W_, B_;
};

}  // namespace

// First resets the error code, the abort signal and the zero-pivot count. MATZeroPivotValue is
// then clamped to [1e-18, 1]: -5 becomes 1, while -0.5 and NaN become 1e-18.
void MatInvers(const MATMatrix& A, MATMatrix& R, platform::StatusSink* status, platform::ProgressSink* progress) {
  MATErrCode = 0;
  MATAbortSignal = 0;
  MATZeroPivotCount = 0;
  if (std::fabs(MATZeroPivotValue) > 1) MATZeroPivotValue = 1;
  if (!(MATZeroPivotValue >= 1e-18)) MATZeroPivotValue = 1e-18;

  // The multi-precision library keeps the configuration these calls leave,
  // whichever arithmetic follows.
  ZidXConfig(MATZidDigits, 4, 1);
  ZidXInit();
  bool zid = false;
  // The multi-precision path is taken only for at most 200 rows, 40 to 608 digits, and a
  // configuration call that leaves ZIDErrCode at 0. Everything else goes to invertDouble. Only the
  // row count is checked here; squareness is checked inside both paths.
  if (A.rows() <= 200 && MATZidDigits >= 40 && MATZidDigits <= 608) {
    ZIDErrCode = 0;
    ZidXConfig(MATZidDigits, 4, 1);
    zid = ZIDErrCode == 0;
  }
  if (zid)
    ZidInversion(A, R, status, progress).run();
  else
    invertDouble(A, R, status, progress);
}
