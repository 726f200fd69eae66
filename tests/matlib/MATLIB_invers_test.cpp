// Matrix inversion in double precision and in the decimal multi-precision
// arithmetic, judged by a Python float replay, exact rationals and numpy.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "matlib/IDALIB.h"
#include "matlib/MATLIB.h"
#include "matlib_test_util.h"
#include "tests/judge.h"
#include "platform/dialogs.h"
#include "platform/headless/gtest.h"

namespace {

using platform::headless::RecordingProgressSink;
using platform::headless::RecordingStatusSink;

// Builds a MATMatrix from nested lists using the 1-based (row, column) indexing of MATMatrix. The
// column count is taken from the first row.
MATMatrix mat(std::initializer_list<std::initializer_list<double>> rows) {
  MATMatrix m(static_cast<int32_t>(rows.size()), static_cast<int32_t>(rows.begin()->size()));
  int32_t i = 1;
  for (const auto& r : rows) {
    int32_t j = 1;
    for (double v : r) m(i, j++) = v;
    ++i;
  }
  return m;
}

// Every failed inversion in these tests must leave R equal to a default-constructed MATMatrix.
void inversExpectZero1x1(const MATMatrix& m) { EXPECT_EQ(m, MATMatrix()); }

// MatInvers reads and writes globals, so each test starts from the same state: no error, no abort,
// digits 0 (the double path), a zero-pivot replacement of 1e-18, and IDADIG1 set to 160 before
// ZidXInit. TearDown sets the digits back to 0.
class MatInv : public platform::headless::HeadlessTest {
 protected:
  void SetUp() override {
    MATErrCode = 0;
    MATAbortSignal = 0;
    MATZidDigits = 0;
    MATZeroPivotValue = 1e-18;
    IDADIG1 = 160;
    ZidXInit();
  }
  void TearDown() override { MATZidDigits = 0; }
};

TEST_F(MatInv, SmallCasesInDoublePrecision) {
  MATMatrix R;
  // Inverting the 1x1 matrix [4] gives exactly 0.25 and counts no zero pivots.
  MatInvers(mat({{4}}), R);
  EXPECT_EQ(R, mat({{0.25}}));
  EXPECT_EQ(MATZeroPivotCount, 0);
  EXPECT_EQ(MATErrCode, 0);

  // A zero pivot becomes 1e-18 and is counted each time it is met. For {{2,4},{1,2}} the second
  // pivot is 2 - 0.5·4 = 0, so it is replaced once in the main pass and once more in the
  // normalisation pass, which makes 2. The entries then grow to order 1e18 instead of an error.
  MatInvers(mat({{2, 4}, {1, 2}}), R);
  EXPECT_EQ(MATErrCode, 0);
  EXPECT_EQ(MATZeroPivotCount, 2);
  EXPECT_DOUBLE_EQ(R(1, 1), 1e18);
  EXPECT_DOUBLE_EQ(R(1, 2), -2e18);
  EXPECT_DOUBLE_EQ(R(2, 1), -5e17);
  EXPECT_DOUBLE_EQ(R(2, 2), 1e18);

  MatInvers(mat({{1, 2}, {2, 4}}), R);
  EXPECT_EQ(MATErrCode, 0);
  EXPECT_EQ(MATZeroPivotCount, 2);
  EXPECT_DOUBLE_EQ(R(1, 1), 4e18);
  EXPECT_DOUBLE_EQ(R(1, 2), -2e18);
  EXPECT_DOUBLE_EQ(R(2, 1), -2e18);
  EXPECT_DOUBLE_EQ(R(2, 2), 1e18);

  // Here only the first pivot is zero. R(2,2) comes out as -1e-18, the product of the replacement
  // value and the elimination factor.
  MatInvers(mat({{0, 1}, {1, 0}}), R);
  EXPECT_EQ(MATZeroPivotCount, 1);
  EXPECT_NEAR(R(1, 2), 1, 1e-12);
  EXPECT_NEAR(R(2, 1), 1, 1e-12);
  EXPECT_DOUBLE_EQ(R(2, 2), -1e-18);
  // R(1, 1) is the rounding of 1E-18 * -1E18 + 1 amplified by 1E18.
  EXPECT_GT(std::fabs(R(1, 1)), 10.0);

  // Pivots of 1e-160 and 1e-200 give code 21 (not solvable), and R is reset.
  for (double tiny : {1e-160, 1e-200}) {
    R = mat({{7}});
    MatInvers(mat({{tiny, 1}, {1, 1}}), R);
    EXPECT_EQ(MATErrCode, 21);
    inversExpectZero1x1(R);
  }
  R = mat({{7}});
  // A matrix that is not square gives code 20.
  MatInvers(MATMatrix(2, 3), R);
  EXPECT_EQ(MATErrCode, 20);
  inversExpectZero1x1(R);
  // An overflowing pivot row is not solvable either.
  MatInvers(mat({{1, 1e151}, {1, 1}}), R);
  EXPECT_EQ(MATErrCode, 21);
}

// The zero-pivot replacement is clamped in the global itself. Values above 1 and at or below -1
// become 1, other values of 0 or less and NaN become 1e-18, and 1e-3 is kept.
TEST_F(MatInv, ZeroPivotValueIsClampedInPlace) {
  struct Case {
    double in, out;
  };
  MATMatrix R;
  for (const Case c : {Case{5, 1}, Case{-5, 1}, Case{-0.5, 1e-18}, Case{0, 1e-18}, Case{1e-3, 1e-3},
                       Case{std::nan(""), 1e-18}}) {
    MATZeroPivotValue = c.in;
    MatInvers(mat({{0, 1}, {1, 0}}), R);
    EXPECT_EQ(MATZeroPivotValue, c.out) << c.in;
  }
}

// The double path posts one status text per row of the main pass, then a normalisation text and a
// finish text. Progress runs from 0 to n with maximum n.
TEST_F(MatInv, DoublePathTextsProgressAndAbort) {
  RecordingStatusSink status;
  RecordingProgressSink progress;
  MATMatrix R;
  MatInvers(mat({{2, 1}, {1, 3}}), R, &status, &progress);
  const std::vector<std::string> texts{"Matrixinversion in Double-Arithmetik ...",
                                       "Matrixinversion in Double-Arithmetik, Hauptpass: Zeile 1",
                                       "Matrixinversion in Double-Arithmetik, Hauptpass: Zeile 2",
                                       "Matrixinversion, Normierungspass ...", "Matrixinversion: Fertig."};
  EXPECT_EQ(status.texts, texts);
  EXPECT_EQ(progress.max(), 2);
  EXPECT_EQ(progress.values, (std::vector<double>{0, 1, 2}));

  const MATMatrix before = mat({{9, 8}, {7, 6}});
  R = before;
  // The abort flag is raised from the harness's event-processing hook during the main pass.
  // MatInvers then reports 90, leaves R untouched and posts an aborted text.
  h->onDoEvents(1, [] { MATAbortSignal = -1; });
  MatInvers(mat({{2, 1}, {1, 3}}), R, &status, &progress);
  EXPECT_EQ(MATErrCode, 90);
  EXPECT_EQ(R, before);
  EXPECT_EQ(status.text(), "Matrixinversion in Double-Arithmetik, Hauptpass: abgebrochen.");
}

// The double path replayed in Python floats: bit-equal results.
TEST_F(MatInv, DoublePathMatchesAFloatReplay) {
  QUOREL_NEED_JUDGES(.tools = {"python3"});
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> u(-10, 10);
  std::vector<MATMatrix> cases{mat({{0, 1}, {1, 0}}), mat({{2, 4}, {1, 2}}), mat({{1e-17, 1}, {1, 1}}),
                               mat({{1, 2, 3}, {4, 5, 6}, {7, 8, 10}})};
  for (int n : {3, 6, 9}) {
    MATMatrix m(n, n);
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j) m(i, j) = (j % 3 == 0 && i == 1) ? 0.0 : u(rng);
    cases.push_back(m);
  }
  std::ostringstream prog;
  prog << "import struct\n"
          "def inv(A):\n"
          "  n=len(A); W=[r[:] for r in A]; B=[[1.0 if i==j else 0.0 for j in range(n)] for i in range(n)]; cnt=0\n"
          "  for c in range(n):\n"
          "    p=W[c][c]\n"
          "    for j in range(n):\n"
          "      if p==0: p=1e-18; cnt+=1\n"
          "      f=-(W[j][c]/p)\n"
          "      if j==c: continue\n"
          "      for k in range(n):\n"
          "        W[j][k]=f*W[c][k]+W[j][k]; B[j][k]=f*B[c][k]+B[j][k]\n"
          "  for j in range(n):\n"
          "    p=W[j][j]\n"
          "    if p==0: p=1e-18; cnt+=1\n"
          "    g=1.0/p\n"
          "    for k in range(n): W[j][k]=g*W[j][k]; B[j][k]=g*B[j][k]\n"
          "  return B,cnt\n"
          "for A in [\n";
  for (const MATMatrix& m : cases) {
    prog << "[";
    for (int i = 1; i <= m.rows(); ++i) {
      prog << "[";
      for (int j = 1; j <= m.cols(); ++j) prog << matlib_test::exact(m(i, j)) << ",";
      prog << "],";
    }
    prog << "],\n";
  }
  prog << "]:\n  B,cnt=inv(A)\n"
          "  print(cnt,' '.join(str(struct.unpack('<q',struct.pack('<d',x))[0]) for r in B for x in r))\n";
  const judge::Verdict v = judge::python(prog.str());
  ASSERT_TRUE(v.answered());
  const auto lines = matlib_test::lines(v.out);
  ASSERT_EQ(lines.size(), cases.size());
  for (size_t c = 0; c < cases.size(); ++c) {
    MATMatrix R;
    MatInvers(cases[c], R);
    ASSERT_EQ(MATErrCode, 0) << c;
    std::string mine = std::to_string(MATZeroPivotCount) + " ";
    for (size_t k = 0; k < R.size(); ++k) {
      int64_t bits;
      // memcpy copies the double's bit pattern into an int64_t without breaking aliasing rules. It
      // is printed in decimal like Python's struct repacking.
      std::memcpy(&bits, R.data() + k, sizeof bits);
      mine += (k ? " " : "") + std::to_string(bits);
    }
    EXPECT_EQ(mine, lines[c]) << "case " << c;
  }
}

// The exact inverse of {{e,1},{1,1}} is [[1,-1],[-1,e]]/(e-1), so R(1,1) should be about -1. In
// double and in 40 digits, 1 - 1e17 loses the 1, and R(1,1) comes out as 0.
TEST_F(MatInv, MultiPrecisionKeepsWhatDoubleLoses) {
  const MATMatrix A = mat({{1e-17, 1}, {1, 1}});
  for (int16_t digits : {0, 40}) {
    MATZidDigits = digits;
    MATMatrix R;
    MatInvers(A, R);
    EXPECT_EQ(MATErrCode, 0);
    EXPECT_EQ(R(1, 1), 0.0) << digits;
    EXPECT_NEAR(R(1, 2), 1, 1e-15) << digits;
    EXPECT_NEAR(R(2, 1), 1, 1e-15) << digits;
    EXPECT_NEAR(R(2, 2), -1e-17, 1e-30) << digits;
  }
  // With 160 digits the lost term survives and R(1,1) is -1. IDADIG1 stays at the 160 that was
  // asked for.
  MATZidDigits = 160;
  MATMatrix R;
  MatInvers(A, R);
  EXPECT_EQ(MATErrCode, 0);
  EXPECT_NEAR(R(1, 1), -1, 1e-15);
  EXPECT_NEAR(R(1, 2), 1, 1e-15);
  EXPECT_NEAR(R(2, 1), 1, 1e-15);
  EXPECT_NEAR(R(2, 2), -1e-17, 1e-30);
  EXPECT_EQ(IDADIG1, 160);
}

// The multi-precision path posts five texts and four refreshes. For {{2,1},{1,3}} the determinant
// is 5, so the inverse is [[3,-1],[-1,2]]/5, which gives 0.6, -0.2 and 0.4.
TEST_F(MatInv, MultiPrecisionTextsProgressAndAbort) {
  MATZidDigits = 160;
  RecordingStatusSink status;
  MATMatrix R;
  MatInvers(mat({{2, 1}, {1, 3}}), R, &status, nullptr);
  const std::string t = "Matrixinversion in 160-stelliger Zid-Arithmetik";
  EXPECT_EQ(status.texts, (std::vector<std::string>{t + " ...", t + ", Hauptpass ...", t + ", Normierungspass ...",
                                                    t + ", Ergebnisse zusammentragen ...", t + ": Fertig."}));
  EXPECT_EQ(status.refreshes(), 4);
  EXPECT_NEAR(R(1, 1), 0.6, 1e-15);
  EXPECT_NEAR(R(1, 2), -0.2, 1e-15);
  EXPECT_NEAR(R(2, 2), 0.4, 1e-15);

  RecordingProgressSink progress;
  status.texts.clear();
  MATZidDigits = 320;
  MatInvers(mat({{2, 1, 0}, {1, 3, 1}, {0, 1, 4}}), R, &status, &progress);
  // Main pass: positions 2..10 clamped to 9, then the normalisation 1..3, then 0.
  EXPECT_EQ(progress.values, (std::vector<double>{0, 2, 3, 4, 5, 6, 7, 8, 9, 9, 0, 1, 2, 3, 0}));
  EXPECT_EQ(status.texts.at(1), "Matrixinversion in 320-stelliger Zid-Arithmetik, Hauptpass ...");
  EXPECT_EQ(status.texts.at(2), "Matrixinversion in 320-stelliger Zid-Arithmetik, Hauptpass: Element 2");

  const MATMatrix before = mat({{5}});
  R = before;
  // An abort raised at the fourth event falls in the main pass and one at the eleventh in the
  // normalisation pass. The final status text names the pass, and R stays as it was.
  h->onDoEvents(4, [] { MATAbortSignal = -1; });
  MatInvers(mat({{2, 1, 0}, {1, 3, 1}, {0, 1, 4}}), R, &status, &progress);
  EXPECT_EQ(MATErrCode, 90);
  EXPECT_EQ(R, before);
  EXPECT_EQ(status.text(), "Matrixinversion in 320-stelliger Zid-Arithmetik, Hauptpass: abgebrochen.");
  h->onDoEvents(11, [] { MATAbortSignal = -1; });
  MatInvers(mat({{2, 1, 0}, {1, 3, 1}, {0, 1, 4}}), R, &status, &progress);
  EXPECT_EQ(MATErrCode, 90);
  EXPECT_EQ(R, before);
  EXPECT_EQ(status.text(), "Matrixinversion in 320-stelliger Zid-Arithmetik, Normierungspass: abgebrochen.");
}

// A 201x201 matrix takes the double path even with 160 digits set, and its diagonal of 2 inverts
// to 0.5.
TEST_F(MatInv, ChoiceOfArithmetic) {
  RecordingStatusSink status;
  MATMatrix R;
  MATZidDigits = 160;
  MATMatrix big(201, 201);
  for (int i = 1; i <= 201; ++i) big(i, i) = 2;
  MatInvers(big, R, &status);
  EXPECT_EQ(status.texts.front(), "Matrixinversion in Double-Arithmetik ...");
  EXPECT_EQ(R(201, 201), 0.5);

  status.texts.clear();
  // The digit count 44 is rejected with ZIDErrCode 105, the double path is used and IDADIG1 keeps
  // 160. A non-square matrix in the multi-precision path still gives code 20, and IDADIG1 is set
  // to 80.
  MATZidDigits = 44;
  MatInvers(mat({{2}}), R, &status);
  EXPECT_EQ(status.texts.front(), "Matrixinversion in Double-Arithmetik ...");
  EXPECT_EQ(ZIDErrCode, 105);
  EXPECT_EQ(IDADIG1, 160);

  // Not square in the multi-precision path: 20 as well.
  MATZidDigits = 80;
  R = mat({{3}});
  MatInvers(MATMatrix(2, 3), R);
  EXPECT_EQ(MATErrCode, 20);
  inversExpectZero1x1(R);
  EXPECT_EQ(IDADIG1, 80);
}

// A failing multi-precision operation shows its text once and ends the
// inversion as not solvable.
TEST_F(MatInv, MultiPrecisionFailureEndsAsNotSolvable) {
  MATZidDigits = 160;
  // answerBox queues an OK answer for the box titled Quorel. The failing operation shows exactly
  // one box, ZIDErrCode is back to 0, and MATErrCode is 21.
  h->answerBox("Quorel", platform::kIdOK);
  MATMatrix R = mat({{3}});
  MatInvers(mat({{2, 4}, {1, 2}}), R);
  ASSERT_EQ(h->boxes().size(), 1u);
  EXPECT_EQ(h->boxes()[0].prompt, "Fehler Norm/Div");
  EXPECT_EQ(h->boxes()[0].title, "Quorel");
  EXPECT_EQ(MATErrCode, 21);
  EXPECT_EQ(ZIDErrCode, 0);
  inversExpectZero1x1(R);

  // An element beyond the 40-digit format.
  MATZidDigits = 40;
  h->answerBox("Quorel", platform::kIdOK);
  MatInvers(mat({{1e20, 1}, {1, 1}}), R);
  ASSERT_EQ(h->boxes().size(), 2u);
  EXPECT_EQ(h->boxes()[1].prompt, "Fehler");
  EXPECT_EQ(MATErrCode, 21);
}

// Random matrices: the 160-digit inverse against an exact rational
// Gauss-Jordan without row exchanges of the matrix as converted to 160 digits,
// every arithmetic against numpy.
TEST_F(MatInv, AgreesWithExactRationalsAndNumpy) {
  QUOREL_NEED_JUDGES(.python = {"numpy"});
  std::mt19937 rng(9);
  std::uniform_real_distribution<double> u(-1, 1);
  const int n = 10;
  std::vector<MATMatrix> cases;
  for (int t = 0; t < 3; ++t) {
    MATMatrix m(n, n);
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j) m(i, j) = u(rng) + (i == j ? 4.0 : 0.0);
    cases.push_back(m);
  }
  std::ostringstream prog;
  prog.precision(17);
  std::vector<std::string> converted;
  for (const MATMatrix& m : cases) {
    std::string text = "[";
    for (int i = 1; i <= n; ++i) {
      text += "[";
      for (int j = 1; j <= n; ++j) {
        // ZidFromDouble yields a sign in z[0] and base-10000 words in z[1..40]. Printing words 40
        // down to 1 as four digits each gives a 160-digit integer, and dividing it by 10**80
        // rebuilds the converted value as an exact Fraction.
        const Idazahl z = ZidFromDouble(m(i, j));
        std::string digits;
        for (int w = 40; w >= 1; --w) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "%04d", z[w]);
          digits += buf;
        }
        text += "F(" + std::string(z[0] < 0 ? "-" : "") + "int('" + digits + "'),10**80),";
      }
      text += "],";
    }
    converted.push_back(text + "]");
  }
  prog << "from fractions import Fraction as F\n"
          "import numpy as np\n"
          "def gj(A):\n"
          "  n=len(A); W=[[x for x in r] for r in A]; B=[[F(int(i==j)) for j in range(n)] for i in range(n)]\n"
          "  for c in range(n):\n"
          "    p=W[c][c]\n"
          "    for j in range(n):\n"
          "      if j==c: continue\n"
          "      f=-W[j][c]/p\n"
          "      W[j]=[f*a+b for a,b in zip(W[c],W[j])]; B[j]=[f*a+b for a,b in zip(B[c],B[j])]\n"
          "  return [[float(B[j][k]/W[j][j]) for k in range(n)] for j in range(n)]\n"
          "for Z,A in [\n";
  for (size_t c = 0; c < cases.size(); ++c) {
    prog << "(" << converted[c] << ",[";
    for (int i = 1; i <= n; ++i) {
      prog << "[";
      for (int j = 1; j <= n; ++j) prog << matlib_test::exact(cases[c](i, j)) << ",";
      prog << "],";
    }
    prog << "]),\n";
  }
  prog << "]:\n"
          "  print(' '.join(repr(x) for r in gj(Z) for x in r))\n"
          "  print(' '.join(repr(float(x)) for x in np.linalg.inv(np.array(A)).flatten()))\n";
  const judge::Verdict v = judge::python(prog.str());
  ASSERT_TRUE(v.answered());
  const auto lines = matlib_test::lines(v.out);
  ASSERT_EQ(lines.size(), 2 * cases.size());
  auto numbers = [](const std::string& l) {
    std::istringstream in(l);
    std::vector<double> v;
    double x;
    while (in >> x) v.push_back(x);
    return v;
  };
  for (size_t c = 0; c < cases.size(); ++c) {
    const auto exact = numbers(lines[2 * c]), np = numbers(lines[2 * c + 1]);
    ASSERT_EQ(exact.size(), static_cast<size_t>(n * n));
    // Every digit count must match numpy to 1e-12 times the largest entry of the inverse. Only the
    // 160-digit result is also held to 1e-15 relative to the exact inverse of its converted
    // matrix.
    for (int16_t digits : {0, 40, 80, 160, 320}) {
      MATZidDigits = digits;
      MATMatrix R;
      MatInvers(cases[c], R);
      ASSERT_EQ(MATErrCode, 0);
      double maxAbs = 0;
      for (double x : np) maxAbs = std::max(maxAbs, std::fabs(x));
      for (int k = 0; k < n * n; ++k) {
        EXPECT_NEAR(R.data()[k], np[k], 1e-12 * maxAbs) << digits << " case " << c << " element " << k;
        if (digits == 160) { EXPECT_NEAR(R.data()[k], exact[k], 1e-15 * std::fabs(exact[k])) << c << " " << k; }
      }
    }
  }
}

}  // namespace
