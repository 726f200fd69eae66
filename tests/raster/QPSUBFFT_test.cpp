// The Fourier transform of square power-of-two images, its inverse, the
// conversion into complex images, judged against numpy.fft.
#include <algorithm>
#include <cmath>
#include <complex>

#include "platform/fault.h"
#include "raster/QPSUBFFT.h"
#include "raster_test_util.h"

namespace {

using rastertest::noise;
using rastertest::readRaw;
using rastertest::runPython;

// Fixture for the Fourier tests; its helpers dump the 1..N interior for numpy and check the
// margin.
class FftTest : public rastertest::RasterTest {
 protected:
  // Searches the whole progress log, not only the last text.
  bool logHas(const std::string& t) const {
    return std::find(hf.text2.log.begin(), hf.text2.log.end(), t) != hf.text2.log.end();
  }
  // Bands 1 and 2 of the matrix 1..N x 1..N, row y = 1 first: f[y-1, x-1].
  static void writeComplex(const std::string& file, const ImageMatrix& m, int64_t N) {
    // Band-major, then row-major, interior only, so numpy's reshape(2, N, N) puts pixel (x, y) of
    // band b at a[b-1, y-1, x-1].
    std::vector<float> v;
    for (int64_t b = 1; b <= 2; ++b)
      for (int64_t y = 1; y <= N; ++y)
        for (int64_t x = 1; x <= N; ++x) v.push_back(m.at(x, y, b));
    std::ofstream o(file, std::ios::binary);
    o.write(reinterpret_cast<const char*>(v.data()), static_cast<std::streamsize>(v.size() * sizeof(float)));
  }
  // True only when every element of bands 1 and 2 outside 1..N in x or y is exactly zero.
  static bool marginZero(const ImageMatrix& m, int64_t N) {
    for (int64_t b = 1; b <= 2; ++b)
      for (int64_t y = m.ylo(); y <= m.yhi(); ++y)
        for (int64_t x = m.xlo(); x <= m.xhi(); ++x)
          if ((x < 1 || x > N || y < 1 || y > N) && m.at(x, y, b) != 0.0f) return false;
    return true;
  }
};

// A non-square size gives 18 even when not a power of two (6 x 8). A square size that is not a
// power of two gives 19, and 1 x 1 counts as such.
TEST_F(FftTest, SizeCheckCodesAndTexts) {
  struct Case {
    int32_t X, Y;
    int code;
  };
  const Case cases[] = {{8, 4, 18}, {12, 12, 19}, {1, 1, 19}, {256, 128, 18}, {100, 100, 19}, {6, 8, 18}, {8, 8, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.X) + "x" + std::to_string(c.Y));
    FIXErrCode = 0;
    makeStore(4, 2, 2, 1, noise);
    // Only the header size is changed and the array stays 2 x 2, so the check goes by the header.
    RMHeader[4].ImgXXXX = {c.X, 0};
    RMHeader[4].ImgYYYY = {c.Y, 0};
    SUBFftCheckSize(RMMat[4], 4);
    EXPECT_EQ(FIXErrCode, c.code);
    EXPECT_EQ(hf.text2.text(), c.code ? "Prüfung Bildgröße: Bild nicht quadratisch und/oder nicht zweierpotenzgroß"
                                      : "Prüfung Bildgröße: OK.");
  }
  // Outside the test generation the check shows no message box.
  EXPECT_TRUE(h->boxes().empty());

  // The transform stops after a failed check; the box only in the test generation.
  GLBTestGeneration = -1;
  h->answerBox("Prüfung Bildgröße", platform::kIdOK);
  makeStore(4, 8, 4, 1, noise);
  FIXErrCode = 0;
  // A failed check stops the transform before anything else: no result store is marked and store 4
  // is not padded to two bands.
  SUBFftTransform(RMMat[4], 4, RMMat[0], 0, 0);
  EXPECT_EQ(FIXErrCode, 18);
  ASSERT_EQ(h->boxes().size(), 1u);
  EXPECT_EQ(h->boxes()[0].prompt, "Bild nicht quadratisch und/oder nicht zweierpotenzgroß");
  EXPECT_EQ(RMOccupied[0], 0);
  EXPECT_EQ(RMMat[4].bhi(), 1);
}

// Log2 is exact up to 65536, gives 0 at 2^17 and floors 12 to 2. BitReverse(1, 3) turns 001 into
// 100 = 4, and 6 = 110 becomes 011 = 3.
TEST_F(FftTest, LineHelpersAndTheOneDimensionalTransform) {
  EXPECT_EQ(SUBFftLog2(1), 0);
  EXPECT_EQ(SUBFftLog2(8), 3);
  EXPECT_EQ(SUBFftLog2(65536), 16);
  EXPECT_EQ(SUBFftLog2(1 << 17), 0);
  EXPECT_EQ(SUBFftLog2(12), 2);
  EXPECT_FALSE(SUBFftIsPowerOf2(1));
  EXPECT_TRUE(SUBFftIsPowerOf2(2));
  EXPECT_TRUE(SUBFftIsPowerOf2(1 << 26));
  EXPECT_FALSE(SUBFftIsPowerOf2(1 << 27));
  EXPECT_FALSE(SUBFftIsPowerOf2(12));
  EXPECT_EQ(SUBFftBitReverse(1, 3), 4);
  EXPECT_EQ(SUBFftBitReverse(6, 3), 3);
  EXPECT_EQ(SUBFftBitReverse(0b1011, 4), 0b1101);

  std::vector<double> re, im, oRe, oIm;
  uint8_t err = 0;
  // Every length below 2 or not a power of two gives err 201.
  for (int32_t n : {0, 1, 3, 6, 12}) {
    re.assign(16, 1.0);
    im.assign(16, 0.0);
    SUBFftLine(n, re, im, oRe, oIm, 0, err);
    EXPECT_EQ(err, 201) << n;
  }
  // Against the direct sums of the stated formulas.
  const int32_t N = 16;
  re.clear();
  im.clear();
  for (int i = 0; i < N; ++i) {
    re.push_back(noise(i, 1, 1));
    im.push_back(noise(i, 2, 1));
  }
  // Direction 0 uses the positive exponent unscaled. Any other direction (here -1 and 3) uses the
  // negative exponent and divides by N*N, not by N.
  for (int16_t dir : {int16_t(0), int16_t(-1), int16_t(3)}) {
    SUBFftLine(N, re, im, oRe, oIm, dir, err);
    ASSERT_EQ(err, 0);
    ASSERT_EQ(oRe.size(), 16u);
    const double sign = dir == 0 ? 1.0 : -1.0, scale = dir == 0 ? 1.0 : 1.0 / (N * N);
    for (int k = 0; k < N; ++k) {
      // A long double direct sum serves as the reference, within 1e-9.
      std::complex<long double> s = 0;
      for (int n = 0; n < N; ++n)
        s += std::complex<long double>(re[n], im[n]) *
             std::polar<long double>(1.0L, sign * 2.0L * 3.14159265358979323846L * k * n / N);
      EXPECT_NEAR(oRe[k], static_cast<double>(s.real()) * scale, 1e-9) << dir << " " << k;
      EXPECT_NEAR(oIm[k], static_cast<double>(s.imag()) * scale, 1e-9) << dir << " " << k;
    }
  }
}

// A constant 3 over 8 x 8 puts its whole sum, 3 * 64 = 192, at the centred position (5, 5) = N/2 +
// 1; every other frequency is 0.
TEST_F(FftTest, WorkedForwardResults) {
  makeStore(4, 8, 8, 2, [](int64_t x, int64_t y, int64_t b) { return b == 1 ? 3.0f : 0.0f; });
  SUBFftTransform(RMMat[4], 4, RMMat[0], 0, 0);
  ASSERT_EQ(FIXErrCode, 0);
  for (int64_t y = 1; y <= 8; ++y)
    for (int64_t x = 1; x <= 8; ++x) {
      const bool dc = x == 5 && y == 5;
      EXPECT_NEAR(RMMat[0].at(x, y, 1), dc ? 192.0f : 0.0f, 1e-5) << x << "," << y;
      EXPECT_NEAR(RMMat[0].at(x, y, 2), 0.0f, 1e-5) << x << "," << y;
    }

  // A single 1 at (2, 1): frequency u = 1 (column 6), v = 0 (row 5) is e^(+i pi/4).
  makeStore(4, 8, 8, 2, [](int64_t x, int64_t y, int64_t b) { return b == 1 && x == 2 && y == 1 ? 1.0f : 0.0f; });
  // The 1 at x = 2 gives e^(+i 2 pi / 8) = 0.7071 + 0.7071i at frequency column 1 + 5.
  SUBFftTransform(RMMat[4], 4, RMMat[0], 0, 0);
  EXPECT_FLOAT_EQ(RMMat[0].at(6, 5, 1), 0.70710677f);
  EXPECT_FLOAT_EQ(RMMat[0].at(6, 5, 2), 0.70710677f);
}

TEST_F(FftTest, ForwardAndInverseAgainstNumpy) {
  const int64_t N = 64;
  makeStore(4, N, N, 2, noise);
  // Non-default header values, so the test can show that the result is set to MONO and SINGLE
  // regardless of them.
  RMHeader[4].RadMode = "XY";
  RMHeader[4].ImgDTyp = "FIXPOINT";
  writeComplex("fft_in.raw", RMMat[4], N);
  SUBFftTransform(RMMat[4], 4, RMMat[0], 0, 0);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(RMHeader[0].ImgNofB.lo, 2);
  EXPECT_TRUE(RMHeader[0].RadMode == "MONO");
  EXPECT_TRUE(RMHeader[0].ImgDTyp == "SINGLE");
  // Store 31 holds the intermediate column pass and is marked occupied.
  EXPECT_EQ(RMOccupied[31], -1);
  EXPECT_TRUE(marginZero(RMMat[0], N));
  writeComplex("fft_fwd.raw", RMMat[0], N);

  // The inverse of the forward result, from store 4 again.
  RMMat[4] = RMMat[0];
  RMHeader[4] = RMHeader[0];
  SUBFftTransform(RMMat[4], 4, RMMat[0], 0, -1);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(hf.text2.text(), "Inverse Fouriertransformation wurde durchlaufen. Fehlercode:0");
  EXPECT_TRUE(logHas("Inverse Fouriertransformation, Pass 1/2, Band I: Adresse 0"));
  EXPECT_TRUE(logHas("Inverse Fouriertransformation, Pass 2/2, Band I: Adresse 60"));
  writeComplex("fft_inv.raw", RMMat[0], N);

  // Forward: fftshift(N^2 ifft2(f)) (positive exponent, unscaled, centred);
  // inverse: fft2(ifftshift(F)) / N^2 (negative exponent, uncentred), which
  // must also give the starting image back.
  const std::string script = R"(
import sys
import numpy as np
N = int(sys.argv[1])
def load(name):
    a = np.fromfile(name, dtype=np.float32).astype(np.float64).reshape(2, N, N)
    return a[0] + 1j * a[1]
f, F, g = load('fft_in.raw'), load('fft_fwd.raw'), load('fft_inv.raw')
ref = np.fft.fftshift(N * N * np.fft.ifft2(f))
e1 = np.abs(F - ref).max() / np.abs(ref).max()
ref2 = np.fft.fft2(np.fft.ifftshift(F)) / (N * N)
e2 = np.abs(g - ref2).max() / np.abs(ref2).max()
e3 = np.abs(g - f).max() / np.abs(f).max()
print('forward %.2e inverse %.2e round trip %.2e' % (e1, e2, e3))
sys.exit(0 if max(e1, e2, e3) < 1e-6 else 1)
)";
  EXPECT_TRUE(runPython("fft_check.py", script, std::to_string(N)));
}

// A one-band source is padded in place with a zero band 2, and its header band count changes with
// it.
TEST_F(FftTest, BandsDirectionsTextsAndAbort) {
  // One band: store 4 gets a zero band 2 first.
  makeStore(4, 8, 8, 1, noise);
  SUBFftTransform(RMMat[4], 4, RMMat[0], 0, 0);
  EXPECT_EQ(RMMat[4].bhi(), 2);
  EXPECT_EQ(RMHeader[4].ImgNofB.lo, 2);
  EXPECT_EQ(RMMat[4].at(3, 3, 2), 0.0f);
  EXPECT_TRUE(logHas("Fouriertransformation, Pass 1/2, Band I: Adresse 0"));
  EXPECT_TRUE(logHas("Fouriertransformation, Pass 2/2, Band I: Adresse 0"));
  EXPECT_EQ(hf.text2.text(), "Fouriertransformation wurde durchlaufen. Fehlercode:0");
  // Bands 1 and 2 are kept for the three-band case below, whose band 1 uses the same noise and
  // whose band 2 is zeroed to match.
  const ImageMatrix fwd = RMMat[0];

  // Three bands: the undo copy keeps all three, the result has two and equals
  // the transform of bands 1 and 2.
  makeStore(4, 8, 8, 3, noise);
  for (int64_t y = RMMat[4].ylo(); y <= RMMat[4].yhi(); ++y)
    for (int64_t x = RMMat[4].xlo(); x <= RMMat[4].xhi(); ++x) RMMat[4].at(x, y, 2) = 0.0f;
  SUBFftTransform(RMMat[4], 4, RMMat[0], 0, 0);
  EXPECT_EQ(RMMat[4].bhi(), 3);
  EXPECT_EQ(RMHeader[4].ImgNofB.lo, 3);
  EXPECT_EQ(RMMat[0].bhi(), 2);
  EXPECT_EQ(RMMat[31].bhi(), 2);
  EXPECT_TRUE(RMMat[0].sameShape(fwd));
  EXPECT_TRUE(std::equal(fwd.data(), fwd.data() + fwd.size(), RMMat[0].data()));

  // A direction other than 0 and -1 transforms inversely under the forward title.
  makeStore(4, 8, 8, 2, noise);
  SUBFftTransform(RMMat[4], 4, RMMat[0], 0, -1);
  const ImageMatrix inv = RMMat[0];
  hf.text2.log.clear();
  // Direction 7 gives the same pixels as -1, but under the forward closing text.
  SUBFftTransform(RMMat[4], 4, RMMat[0], 0, 7);
  EXPECT_TRUE(std::equal(inv.data(), inv.data() + inv.size(), RMMat[0].data()));
  EXPECT_EQ(hf.text2.text(), "Fouriertransformation wurde durchlaufen. Fehlercode:0");

  // An abort in the column pass: code 90, GLBAbortSeen, no closing text.
  makeStore(4, 64, 64, 2, noise);
  // The handler sets FIXAbortSignal during the transform's event polling. The run then ends with
  // code 90, the abort text and an all-zero store 0.
  h->onDoEvents(2, [] { FIXAbortSignal = -1; });
  hf.text2.log.clear();
  SUBFftTransform(RMMat[4], 4, RMMat[0], 0, 0);
  EXPECT_EQ(FIXErrCode, 90);
  EXPECT_EQ(GLBAbortSeen, -1);
  EXPECT_EQ(hf.text2.text(), "Fouriertransformation, Pass 1/2, Band I: abgebrochen.");
  EXPECT_TRUE(std::all_of(RMMat[0].data(), RMMat[0].data() + RMMat[0].size(), [](float v) { return v == 0.0f; }));
}

// The header claims 64 x 64 on an 8 x 8 array, so indexing by the header size raises a subscript
// fault before store 0 is marked.
TEST_F(FftTest, HeaderLargerThanItsArrayIsAnIndexFault) {
  makeStore(4, 8, 8, 2, noise);
  RMHeader[4].ImgXXXX = {64, 0};
  RMHeader[4].ImgYYYY = {64, 0};
  try {
    SUBFftTransform(RMMat[4], 4, RMMat[0], 0, 0);
    FAIL() << "no fault";
  } catch (const platform::RuntimeFault& f) {
    EXPECT_EQ(f.number, platform::kFaultSubscript);
  }
  EXPECT_EQ(RMOccupied[0], 0);
}

// Three bands keep bands 1 and 3 and zero band 2. One band gains a zero band 2. Margin pixels,
// such as (-15, -15), are copied too.
TEST_F(FftTest, ImagDeleteAndHelp) {
  makeStore(4, 5, 4, 3, noise);
  SUBFftToComplex(RMMat[4], 4, RMMat[0], 0);
  EXPECT_EQ(RMMat[0].bhi(), 3);
  EXPECT_EQ(RMHeader[0].ImgNofB.lo, 3);
  for (int64_t y = RMMat[0].ylo(); y <= RMMat[0].yhi(); ++y)
    for (int64_t x = RMMat[0].xlo(); x <= RMMat[0].xhi(); ++x) {
      ASSERT_EQ(RMMat[0].at(x, y, 1), RMMat[4].at(x, y, 1));
      ASSERT_EQ(RMMat[0].at(x, y, 2), 0.0f);
      ASSERT_EQ(RMMat[0].at(x, y, 3), RMMat[4].at(x, y, 3));
    }
  makeStore(4, 5, 4, 1, noise);
  SUBFftToComplex(RMMat[4], 4, RMMat[0], 0);
  EXPECT_EQ(RMMat[0].bhi(), 2);
  EXPECT_EQ(RMHeader[0].ImgNofB.lo, 2);
  EXPECT_EQ(RMMat[0].at(-15, -15, 1), RMMat[4].at(-15, -15, 1));
  EXPECT_EQ(RMMat[0].at(-15, -15, 2), 0.0f);

  // The help text has five lines, so four line breaks.
  h->answerBox("Fouriertransformation", platform::kIdOK);
  SUBFftHelp();
  ASSERT_EQ(h->boxes().size(), 1u);
  const std::string& p = h->boxes()[0].prompt;
  EXPECT_EQ(std::count(p.begin(), p.end(), '\n'), 4);
  EXPECT_NE(p.find("- Band 1 ist der Realteil, Band 2 der Imaginärteil\r\n"), std::string::npos);
  EXPECT_NE(p.find("mit dem Datentyp Single. \r\n"), std::string::npos);
}

// The image transform is the line transform over every column (rounded to
// single precision in store 31) and then over every row, bit for bit, in
// full and in partial groups of lanes.
TEST_F(FftTest, ImageTransformIsTheLineTransformOverColumnsThenRows) {
  for (int32_t N : {2, 4, 8, 16, 32}) {
    for (int16_t dir : {int16_t(0), int16_t(-1)}) {
      SCOPED_TRACE(std::to_string(N) + " " + std::to_string(dir));
      makeStore(4, N, N, 2, noise);
      SUBFftTransform(RMMat[4], 4, RMMat[0], 0, dir);
      ASSERT_EQ(FIXErrCode, 0);
      // Maps index i to its centred position: for N = 8, i = 0 goes to 5 and i = 4 goes to 1,
      // matching the DC value at (5, 5).
      auto c = [N](int64_t i) { return ((i - N / 2) % N + N) % N + 1; };
      std::vector<float> midRe(N * N), midIm(N * N);  // [k * N + i]
      std::vector<double> re(N), im(N), oRe, oIm;
      uint8_t err = 0;
      for (int64_t i = 0; i < N; ++i) {
        for (int64_t j = 0; j < N; ++j) {
          // The forward pass reads the input unshifted; the inverse reads it at centred positions,
          // which undoes the shift of a forward result.
          const int64_t x = dir == 0 ? i + 1 : c(i), y = dir == 0 ? j + 1 : c(j);
          re[j] = RMMat[4].at(x, y, 1);
          im[j] = RMMat[4].at(x, y, 2);
        }
        SUBFftLine(N, re, im, oRe, oIm, dir, err);
        for (int64_t k = 0; k < N; ++k) {
          // Stored transposed and rounded to float, as store 31 holds it between the passes.
          midRe[k * N + i] = static_cast<float>(oRe[k]);
          midIm[k * N + i] = static_cast<float>(oIm[k]);
        }
      }
      for (int64_t l = 0; l < N; ++l) {
        for (int64_t j = 0; j < N; ++j) {
          re[j] = midRe[l * N + j];
          im[j] = midIm[l * N + j];
        }
        // The row pass always uses direction 0, because scaling was already applied in the column
        // pass. For the inverse, x = (N - k) % N + 1 flips the frequency index (k = 1 goes to x =
        // N), which turns the positive exponent into the negative one.
        SUBFftLine(N, re, im, oRe, oIm, 0, err);
        for (int64_t k = 0; k < N; ++k) {
          const int64_t x = dir == 0 ? c(k) : (N - k) % N + 1, y = dir == 0 ? c(l) : l + 1;
          // Exact equality: the image transform must match this two-pass line transform bit for
          // bit.
          ASSERT_EQ(RMMat[0].at(x, y, 1), static_cast<float>(oRe[k])) << k << " " << l;
          ASSERT_EQ(RMMat[0].at(x, y, 2), static_cast<float>(oIm[k])) << k << " " << l;
        }
      }
    }
  }
}

}  // namespace
