// Matrix type, elementary operations and the progress poll.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>

#include "matlib/MATLIB.h"
#include "matlib_test_util.h"
#include "tests/judge.h"
#include "platform/headless/gtest.h"

namespace {

using platform::headless::RecordingProgressSink;
using platform::headless::RecordingStatusSink;
using platform::headless::ScopedHeadless;

// Each entry is base + 10*i + j with 1-based indices, so entry (2,3) of filled(r, c) is 23 plus
// base.
MATMatrix filled(int32_t r, int32_t c, double base = 0) {
  MATMatrix m(r, c);
  for (int32_t i = 1; i <= r; ++i)
    for (int32_t j = 1; j <= c; ++j) m(i, j) = base + 10 * i + j;
  return m;
}

void expectZero1x1(const MATMatrix& m) {
  EXPECT_EQ(m.rows(), 1);
  EXPECT_EQ(m.cols(), 1);
  EXPECT_EQ(m(1, 1), 0.0);
}

class MatCore : public ::testing::Test {
 protected:
  // The error code and the abort request are globals shared by all tests, so each test clears
  // them.
  void SetUp() override {
    MATErrCode = 0;
    MATAbortSignal = 0;
  }
};

TEST_F(MatCore, FreshMatrixIsZero1x1AndCreatorsSize) {
  expectZero1x1(MATMatrix());
  MATMatrix m = filled(3, 4);
  MatZeros(2, 5, m);
  EXPECT_EQ(m, MATMatrix(2, 5));
  MatIdentity(3, m);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(m(i, j), i == j ? 1.0 : 0.0);
  // MatUnit1x1 must leave a zero 1x1 matrix, the same state as a fresh MATMatrix.
  MatUnit1x1(m);
  expectZero1x1(m);
  const MATMatrix a = filled(2, 3);
  MatCopy(a, m);
  EXPECT_EQ(m, a);
}

TEST_F(MatCore, SizeMismatchLeavesZero1x1AndCode20) {
  struct Case {
    const char* what;
    int ar, ac, br, bc;
    bool mul;
    uint8_t code;
    int cr, cc;
  };
  const Case cases[] = {
      {"add 2x3 + 3x2", 2, 3, 3, 2, false, 20, 1, 1},
      {"add 2x3 + 2x3", 2, 3, 2, 3, false, 0, 2, 3},
      {"mul 2x3 * 3x5", 2, 3, 3, 5, true, 0, 2, 5},
      {"mul 2x3 * 2x3", 2, 3, 2, 3, true, 20, 1, 1},
      {"mul 1x1 * 1x4", 1, 1, 1, 4, true, 0, 1, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MATErrCode = 99;  // both clear the code on entry
    // The output starts as a 4x4 matrix filled with values from 111 up, so a result left unresized
    // or unzeroed would show.
    MATMatrix out = filled(4, 4, 100);
    if (c.mul)
      MatMul(filled(c.ar, c.ac), filled(c.br, c.bc), out);
    else
      MatAdd(filled(c.ar, c.ac), filled(c.br, c.bc), out);
    EXPECT_EQ(MATErrCode, c.code);
    EXPECT_EQ(out.rows(), c.cr);
    EXPECT_EQ(out.cols(), c.cc);
    if (c.code) expectZero1x1(out);
  }
}

// The expected values hold even though the result is also an operand: 19 = 1*5 + 2*7 is computed
// from x's old entries.
TEST_F(MatCore, AddAndMulValuesAlsoWhenResultIsAnOperand) {
  MATMatrix a = filled(2, 2), b = filled(2, 2, 1);
  MatAdd(a, b, a);
  EXPECT_EQ(a(1, 1), 11 + 12);
  EXPECT_EQ(a(2, 2), 22 + 23);

  MATMatrix x(2, 2), y(2, 2);
  x(1, 1) = 1; x(1, 2) = 2; x(2, 1) = 3; x(2, 2) = 4;
  y(1, 1) = 5; y(1, 2) = 6; y(2, 1) = 7; y(2, 2) = 8;
  MatMul(x, y, x);
  EXPECT_EQ(x(1, 1), 19);
  EXPECT_EQ(x(1, 2), 22);
  EXPECT_EQ(x(2, 1), 43);
  EXPECT_EQ(x(2, 2), 50);
}

TEST_F(MatCore, MulAgreesWithNumpy) {
  QUOREL_NEED_JUDGES(.python = {"numpy"});
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> d(-1000, 1000);
  MATMatrix a(7, 5), b(5, 9);
  std::ostringstream prog;
  // Each entry is drawn, stored in the matrix and written to Python as an exact literal, so both
  // sides multiply the same doubles.
  auto emit = [&](const char* name, MATMatrix& m) {
    prog << name << " = numpy.array([";
    for (int i = 1; i <= m.rows(); ++i) {
      prog << "[";
      for (int j = 1; j <= m.cols(); ++j) {
        m(i, j) = d(rng);
        prog << matlib_test::exact(m(i, j)) << ",";
      }
      prog << "],";
    }
    prog << "])\n";
  };
  prog << "import numpy\n";
  emit("a", a);
  emit("b", b);
  prog << "for v in (a @ b).flatten(): print(repr(float(v)))\n";
  const judge::Verdict v = judge::python(prog.str());
  ASSERT_TRUE(v.answered());
  const auto out = matlib_test::lines(v.out);
  MATMatrix c;
  MatMul(a, b, c);
  ASSERT_EQ(out.size(), 7u * 9u);
  for (int i = 1; i <= 7; ++i)
    for (int j = 1; j <= 9; ++j) {
      const double want = std::stod(out[(i - 1) * 9 + (j - 1)]);
      // The tolerance is relative, 1e-9 times (1 + |want|), because the summation order may differ
      // from numpy's.
      EXPECT_NEAR(c(i, j), want, 1e-9 * (1 + std::fabs(want))) << i << "," << j;
    }
}

TEST_F(MatCore, IdentityResidual) {
  MATMatrix m;
  MatIdentity(4, m);
  MATErrCode = 7;  // only a failure writes the code
  // The residual is the root mean square of m - I, so the identity gives exactly 0.
  EXPECT_EQ(MatIdentityResidual(m), 0.0);
  EXPECT_EQ(MATErrCode, 7);

  MATMatrix p(2, 2);
  p(1, 1) = 2; p(1, 2) = 1; p(2, 1) = 1; p(2, 2) = 2;  // I + 1 everywhere
  EXPECT_DOUBLE_EQ(MatIdentityResidual(p), 1.0);

  MATMatrix q(3, 3);  // zero matrix: rms of -I is sqrt(3/9)
  EXPECT_DOUBLE_EQ(MatIdentityResidual(q), std::sqrt(3.0 / 9.0));

  MATErrCode = 0;
  // A non-square matrix gives 0 and code 20.
  EXPECT_EQ(MatIdentityResidual(filled(2, 3)), 0.0);
  EXPECT_EQ(MATErrCode, 20);
}

TEST_F(MatCore, CopyBlockClipsAndNeverResizes) {
  const MATMatrix a = filled(3, 3);
  MATMatrix b(3, 3);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) b(i, j) = -1;
  // a's top-left entry lands at b(0, 2), so a(i, j) goes to b(i - 1, j + 1). Row 0 is clipped
  // away, a(2,1) = 21 lands at b(1,2), and b's column 1 and row 3 stay -1.
  MatCopyBlock(a, b, 0, 2);
  ASSERT_EQ(b.rows(), 3);
  ASSERT_EQ(b.cols(), 3);
  const double want[3][3] = {{-1, 21, 22}, {-1, 31, 32}, {-1, -1, -1}};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(b(i, j), want[i - 1][j - 1]) << i << "," << j;

  // Far outside, even at the 32-bit limits: nothing copied, nothing wraps.
  MATMatrix c(2, 2);
  // With offsets at the 32-bit limits, computing the target index must not wrap into range.
  MatCopyBlock(a, c, INT32_MAX, INT32_MIN);
  MatCopyBlock(a, c, INT32_MIN, INT32_MAX);
  EXPECT_EQ(c, MATMatrix(2, 2));
}

TEST_F(MatCore, BinomialKernel) {
  struct Case {
    int32_t n, clamped;
  };
  // n is clamped in place to the range 1 to 65: 0 and -5 become 1 and 100 becomes 65.
  for (const Case& c : {Case{3, 3}, Case{0, 1}, Case{-5, 1}, Case{1, 1}, Case{10, 10}, Case{65, 65}, Case{100, 65}}) {
    SCOPED_TRACE(c.n);
    int32_t n = c.n;
    MATMatrix k;
    MatBinomialKernel(n, k);
    ASSERT_EQ(n, c.clamped);
    ASSERT_EQ(k.rows(), n);
    ASSERT_EQ(k.cols(), n);
    // Row n of Pascal's triangle; exact in double up to n = 20.
    std::vector<double> binom(n + 1, 0.0);
    // After the loop, binom[i] holds C(n-1, i-1). For n = 3 this is 1, 2, 1, and the kernel
    // entries are binom[i]*binom[j].
    binom[1] = 1;
    for (int r = 2; r <= n; ++r)
      for (int i = r; i >= 2; --i) binom[i] += binom[i - 1];
    double sum = 0;
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j) {
        sum += k(i, j);
        if (n <= 20) {
          EXPECT_EQ(k(i, j), binom[i] * binom[j]) << i << "," << j;
        }
      }
    // Every row sum is 2^(n-1), so the entries total 4^(n-1). This is checked relatively because
    // entries past n = 20 are no longer compared exactly.
    EXPECT_NEAR(sum / std::ldexp(1.0, 2 * (n - 1)), 1.0, 1e-13);
  }
  int32_t n = 3;
  MATMatrix k;
  MatBinomialKernel(n, k);
  const double want[3][3] = {{1, 2, 1}, {2, 4, 2}, {1, 2, 1}};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(k(i, j), want[i - 1][j - 1]);
}

TEST_F(MatCore, ProgressClampsShowsAndPollsAbort) {
  ScopedHeadless h;
  RecordingStatusSink status;
  RecordingProgressSink progress;
  progress.setMin(2);
  progress.setMax(9);

  struct Case {
    int32_t pos, shown;
  };
  // The position is clamped to the progress sink's range 2 to 9 and written back into pos. The bar
  // and the status text show the clamped value.
  for (const Case& c : {Case{7, 7}, Case{12, 9}, Case{-3, 2}}) {
    int32_t pos = c.pos;
    EXPECT_EQ(MatProgress(pos, "Matrixmultiplikation", "Zeile/Spalte", &status, &progress), 0);
    EXPECT_EQ(pos, c.shown);
    EXPECT_EQ(progress.value(), c.shown);
    EXPECT_EQ(status.text(), "Matrixmultiplikation: Zeile/Spalte " + std::to_string(c.shown));
  }
  // Each call yields once, which gives three calls for three cases.
  EXPECT_EQ(h->doEventsCalls(), 3);
  EXPECT_EQ(MATErrCode, 0);

  // The first yield requests an abort. MatProgress returns -1, sets 90, clears the request and
  // writes the abort text.
  h->onDoEvents(1, [] { MATAbortSignal = -1; });
  int32_t pos = 4;
  EXPECT_EQ(MatProgress(pos, "Titel", "Zeile", &status, &progress), -1);
  EXPECT_EQ(MATErrCode, 90);
  EXPECT_EQ(MATAbortSignal, 0);
  EXPECT_EQ(status.text(), "Titel: abgebrochen.");

  // Without sinks it still yields and polls.
  MATErrCode = 0;
  MATAbortSignal = -1;
  pos = 5;
  EXPECT_EQ(MatProgress(pos, "T", "U", nullptr, nullptr), -1);
  EXPECT_EQ(pos, 5);
  EXPECT_EQ(MATErrCode, 90);
}

TEST_F(MatCore, MulAbortKeepsFinishedRowsAndZerosBelow) {
  ScopedHeadless h;
  RecordingStatusSink status;
  RecordingProgressSink progress;
  const MATMatrix a = filled(5, 3), b = filled(3, 4, 1);
  MATMatrix full;
  MatMul(a, b, full);

  // MatMul clears a request made before it starts, so only the one set during the second yield
  // aborts.
  MATAbortSignal = -1;  // a request from before the operation is forgotten
  h->onDoEvents(2, [] { MATAbortSignal = -1; });
  MATMatrix c;
  MatMul(a, b, c, &status, &progress);
  EXPECT_EQ(MATErrCode, 90);
  EXPECT_EQ(h->doEventsCalls(), 2);
  ASSERT_EQ(c.rows(), 5);
  ASSERT_EQ(c.cols(), 4);
  // Rows 1 and 2 finished before the abort and match the full product. Rows 3 to 5 are zero.
  for (int i = 1; i <= 5; ++i)
    for (int j = 1; j <= 4; ++j) EXPECT_EQ(c(i, j), i <= 2 ? full(i, j) : 0.0) << i << "," << j;
  // MatMul sets the bar's range to 0 up to the row count, and reports 0 before row 1 and then each
  // finished row.
  EXPECT_EQ(progress.min(), 0);
  EXPECT_EQ(progress.max(), 5);
  EXPECT_EQ(progress.values, (std::vector<double>{0, 1, 2}));
  EXPECT_EQ(status.texts,
            (std::vector<std::string>{"Matrixmultiplikation.", "Matrixmultiplikation: Zeile/Spalte 1",
                                      "Matrixmultiplikation: Zeile/Spalte 2", "Matrixmultiplikation: abgebrochen."}));
}

TEST_F(MatCore, MulWithoutProgressSinkNeverPollsAbort) {
  ScopedHeadless h;
  // The status line alone: its first write requests an abort, which nobody polls.
  struct AbortingStatus : RecordingStatusSink {
    // Every status write requests an abort. Because MatMul receives no progress sink, it never
    // yields or polls, so the request stays at -1 and the product completes.
    void setText(const std::string& t) override {
      RecordingStatusSink::setText(t);
      MATAbortSignal = -1;
    }
  } status;
  const MATMatrix a = filled(4, 2), b = filled(2, 3);
  MATMatrix c;
  MatMul(a, b, c, &status, nullptr);
  EXPECT_EQ(MATErrCode, 0);
  EXPECT_EQ(MATAbortSignal, -1);
  EXPECT_EQ(h->doEventsCalls(), 0);
  EXPECT_EQ(status.texts,
            (std::vector<std::string>{"Matrixmultiplikation.", "Matrixmultiplikation: Fertig."}));
  // Entry (4,3) is a(4,1)*b(1,3) + a(4,2)*b(2,3) = 41*13 + 42*23.
  EXPECT_EQ(c(4, 3), 41.0 * 13 + 42.0 * 23);
}

}  // namespace
