// Pixelwise inversion of 2 x 2 matrices held in four bands, judged against
// numpy.linalg.inv.
#include <algorithm>

#include "raster/QPDIPBAS_shape.h"
#include "raster_test_util.h"

namespace {

using rastertest::noise;
using rastertest::readRaw;
using rastertest::runPython;
using rastertest::writeRaw;

class InvertTest : public rastertest::RasterTest {};

TEST_F(InvertTest, WorkedMatricesAndSingularOnes) {
  struct Case {
    float in[4];
    float out[4];
  };
  // Bands 1 to 4 hold a, b, c, d row by row. [[1, 2], [3, 4]] has determinant -2, giving [[-2, 1],
  // [1.5, -0.5]]. The singular [[1, 2], [2, 4]] comes out as 1E36 with the signs of d, -b, -c, a,
  // and the zero matrix stays zero.
  const Case cases[] = {
      {{1, 0, 0, 1}, {1, 0, 0, 1}},
      {{2, 0, 0, 4}, {0.5f, 0, 0, 0.25f}},
      {{1, 2, 3, 4}, {-2, 1, 1.5f, -0.5f}},
      {{1, 2, 2, 4}, {1E36f, -1E36f, -1E36f, 1E36f}},
      {{0, 0, 0, 0}, {0, 0, 0, 0}},
  };
  const int64_t n = std::size(cases);
  // Only row 1, x 1 to n, bands 1 to 4 carry the cases, and all else is noise. Band 5 and the
  // margins therefore show what the inversion leaves alone.
  makeStore(4, n, 1, 5, [&](int64_t x, int64_t y, int64_t b) {
    return x >= 1 && x <= n && y == 1 && b <= 4 ? cases[x - 1].in[b - 1] : noise(x, y, b);
  });
  DIPBasInvert2x2(RMMat[4], 4, RMMat[0], 0);
  ASSERT_EQ(FIXErrCode, 0);
  for (int64_t x = 1; x <= n; ++x)
    for (int64_t b = 1; b <= 4; ++b) EXPECT_EQ(RMMat[0].at(x, 1, b), cases[x - 1].out[b - 1]) << x << " band " << b;
  // Band 5 and the margin row and column -15 keep the source.
  EXPECT_EQ(RMMat[0].at(2, 1, 5), RMMat[4].at(2, 1, 5));
  EXPECT_EQ(RMMat[0].at(-15, 4, 1), RMMat[4].at(-15, 4, 1));
  EXPECT_EQ(RMMat[0].at(3, -15, 2), RMMat[4].at(3, -15, 2));
  // The outermost row and column, at -15, are copied, but -14 is already inverted.
  EXPECT_NE(RMMat[0].at(-14, -14, 1), RMMat[4].at(-14, -14, 1));
  EXPECT_EQ(RMHeader[0], RMHeader[4]);
  EXPECT_EQ(hf.text2.text(), "2x2-Matrixinversion: Fertig.");
}

TEST_F(InvertTest, FewerThanFourBandsAndTheCheckImage) {
  for (int64_t bands : {1, 2, 3}) {
    makeStore(4, 3, 3, bands, noise);
    makeStore(0, 2, 2, 1, noise);
    FIXErrCode = 0;
    DIPBasInvert2x2(RMMat[4], 4, RMMat[0], 0);
    // With fewer than four bands no box appears, and store 0 keeps its 2 x 2 shape (xhi 18) and
    // its values.
    EXPECT_EQ(FIXErrCode, 54);
    EXPECT_EQ(RMMat[0].xhi(), 18);
    EXPECT_EQ(RMMat[0].at(1, 1, 1), noise(1, 1, 1));
    EXPECT_TRUE(h->boxes().empty());
  }
  FIXErrCode = 0;
  GLBTestGeneration = -1;
  makeStore(4, 3, 3, 4, noise);
  DIPBasInvert2x2(RMMat[4], 4, RMMat[0], 0);
  // In test generation mode store 24 stays occupied, holding close to the identity at (2, 2).
  EXPECT_EQ(RMOccupied[24], -1);
  for (int64_t b = 1; b <= 4; ++b) EXPECT_NEAR(RMMat[24].at(2, 2, b), b == 1 || b == 4 ? 1.0f : 0.0f, 1e-6);
  // In place.
  makeStore(0, 3, 3, 4, [](int64_t, int64_t, int64_t b) { return b == 1 ? 2.0f : b == 4 ? 4.0f : 0.0f; });
  GLBTestGeneration = 0;
  // Source and target may be the same store: diag(2, 4) inverts in place to diag(0.5, 0.25).
  DIPBasInvert2x2(RMMat[0], 0, RMMat[0], 0);
  EXPECT_EQ(RMMat[0].at(2, 2, 1), 0.5f);
  EXPECT_EQ(RMMat[0].at(2, 2, 4), 0.25f);
}

TEST_F(InvertTest, AgainstNumpyPerPixel) {
  makeStore(4, 40, 30, 4, noise);
  DIPBasInvert2x2(RMMat[4], 4, RMMat[0], 0);
  ASSERT_EQ(FIXErrCode, 0);
  writeRaw("inv_in.raw", RMMat[4]);
  writeRaw("inv_out.raw", RMMat[0]);
  // The script skips the first row and column, which hold the margin copied from the source, and
  // compares each pixel within 1e-6 relative.
  const std::string script = R"(
import sys
import numpy as np
nx, ny = int(sys.argv[1]), int(sys.argv[2])
a = np.fromfile('inv_in.raw', dtype=np.float32).astype(np.float64).reshape(4, ny, nx)
o = np.fromfile('inv_out.raw', dtype=np.float32).astype(np.float64).reshape(4, ny, nx)
m = a[:, 1:, 1:].transpose(1, 2, 0).reshape(-1, 2, 2)
ref = np.linalg.inv(m).reshape(ny - 1, nx - 1, 4).transpose(2, 0, 1).astype(np.float32)
sys.exit(0 if np.allclose(o[:, 1:, 1:], ref, rtol=1e-6, atol=0) else 1)
)";
  EXPECT_TRUE(runPython("inv_check.py", script, std::to_string(RMMat[0].nx()) + " " + std::to_string(RMMat[0].ny())));
}

}  // namespace
