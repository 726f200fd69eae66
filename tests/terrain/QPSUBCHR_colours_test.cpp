/*
 * Tests single drawing colours converted between a store's colour model and a packed screen value
 * r + 256 g + 65536 b, in both directions, plus single-colour RGB, CMYK and mono conversions.
 * DrawColourTest sets the model, band count and levels in store 0's header, which the conversions
 * read. show() and pick() wrap the two directions around a 32-element colour vector. The
 * CMYK-to-screen direction is also checked bit for bit against a numpy script over 400 colours and
 * four level cases.
 */
#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "terrain/QPSUBCHR.h"
#include "terrain_test_util.h"
#include "tests/judge.h"

namespace {

using Vec = std::array<float, 32>;

// Packs a screen colour the same way the conversion and the script pack it.
int32_t rgb(int r, int g, int b) { return r + 256 * g + 65536 * b; }

class DrawColourTest : public terraintest::TerrainTest {
 protected:
  void SetUp() override {
    TerrainTest::SetUp();
    // Every test gets the same grey table, since the conversions read this global.
    GLBGreyConst = {255, 127.5, 63.75, 0, -127.5, -255};
  }
  // Only the header of store 0 is set; the model, band count and levels (scaled by 10000) come
  // from there.
  static void accu(const char* mode, int bands, double B = 255, double W = 0) {
    RMHeader[0].RadMode = mode;
    RMHeader[0].ImgNofB = {bands, 0};
    RMHeader[0].RadBLev = std::llround(B * 10000);
    RMHeader[0].RadWLev = std::llround(W * 10000);
  }
  // Unused elements stay 0, and s starts at -1 so that an unwritten result would show.
  static int32_t show(std::initializer_list<float> v) {
    Vec c{};
    std::copy(v.begin(), v.end(), c.begin());
    int32_t s = -1;
    SUBChrColorToRgb(c, s, 7);
    return s;
  }
  static std::vector<float> pick(int32_t s) {
    // -1 marks the elements the conversion leaves untouched; only the first five are returned.
    Vec c;
    c.fill(-1.0f);
    SUBChrRgbToColor(s, c, 7);
    return {c[0], c[1], c[2], c[3], c[4]};
  }
};

TEST_F(DrawColourTest, EdgeCasesOfTheModels) {
  accu("MONO", 1);
  // Screen brightness runs opposite to the data: with black level 255 and white level 0, 0 shows
  // white and 255 shows black.
  EXPECT_EQ(show({0}), rgb(255, 255, 255));
  EXPECT_EQ(show({255}), 0);
  EXPECT_EQ(pick(rgb(255, 255, 255)), (std::vector<float>{0, 0, 0, 0, -1}));

  accu("RGB", 3);
  EXPECT_EQ(show({255, 0, 0}), rgb(0, 255, 255));
  // Swapped levels make screen equal data: u = (v - 255) / -255, and 255 - 255 u = v.
  accu("RGB", 3, 0, 255);
  EXPECT_EQ(show({10, 20, 30}), rgb(10, 20, 30));
  EXPECT_EQ(pick(rgb(10, 20, 30)), (std::vector<float>{10, 20, 30, 0, -1}));
  accu("RGB     ", 4);
  EXPECT_EQ(show({255, 0, 0, 0}), 0);  // the grey of element 1

  accu("CMYK", 4);
  // Black on screen becomes half ink on each of C, M and Y plus full K.
  EXPECT_EQ(pick(0), (std::vector<float>{127.5f, 127.5f, 127.5f, 255, -1}));
  EXPECT_EQ(pick(rgb(255, 255, 255)), (std::vector<float>{0, 0, 0, 0, -1}));
  EXPECT_EQ(pick(rgb(255, 0, 0)), (std::vector<float>{0, 255, 255, 0, -1}));
  EXPECT_EQ(show({127.5f, 127.5f, 127.5f, 255}), 0);
  EXPECT_EQ(show({255, 0, 0, 0}), rgb(0, 255, 255));

  accu("XY", 2);
  const std::vector<float> xy = pick(rgb(40, 100, 200));
  EXPECT_EQ(xy[2], -1.0f);  // only elements 1 and 2 are written
  const int32_t s = show({xy[0], xy[1], 0, 0});
  EXPECT_EQ(pick(s)[0], xy[0]);
  EXPECT_EQ(pick(s)[1], xy[1]);
  // 40 and 100 become data RGB 40, 70, 100 (the mean in the middle), and the screen inverts each:
  // 215, 185, 155.
  EXPECT_EQ(show({40, 100}), rgb(215, 185, 155));

  accu("MULTI", 5);
  EXPECT_EQ(show({100, 200, 30, 40}), rgb(255, 255, 255));
  EXPECT_EQ(pick(rgb(0, 255, 0)), (std::vector<float>{255, 0, 255, 0, -1}));

  // Equal levels use a range of 0.1: 50.05 is half of it, so 255 - 127.5 rounds to 128, and values
  // outside clamp to 255 or 0; picking black returns the white level plus 0.1.
  accu("RGB", 3, 50, 50);
  EXPECT_EQ(show({50.05f, 49.0f, 50.0f}), rgb(128, 255, 255));
  EXPECT_EQ(show({60, 40, 50}), rgb(0, 255, 255));
  EXPECT_EQ(pick(0), (std::vector<float>{50.1f, 50.1f, 50.1f, 0, -1}));
}

TEST_F(DrawColourTest, SingleColourConversions) {
  int32_t U = 120, S = 30;
  std::array<float, 4> q;
  // S and U come back adjusted, 30 raised to 50 and 120 lowered to 100; the pixel at the black
  // level gets full K and, with U at 100, no C, M or Y.
  SUBChrColorRgb2Cmyk(std::array<float, 3>{255, 255, 255}, q, U, S, 0.0f, 255.0f);
  EXPECT_EQ(U, 100);
  EXPECT_EQ(S, 50);
  EXPECT_EQ(q, (std::array<float, 4>{0, 0, 0, 255}));
  std::array<float, 3> c;
  // Tones c = 0.5 and k = 0.5: red is k + (1 - k) c = 0.75, i.e. 191.25, while green and blue stay
  // at k, 127.5.
  SUBChrColorCmyk2Rgb(std::array<float, 4>{127.5f, 0, 0, 127.5f}, c, 255.0f, 0.0f);
  EXPECT_EQ(c, (std::array<float, 3>{191.25f, 127.5f, 127.5f}));
  // Each channel is the mono value times its weight over 255: 100, 50 and 0.
  SUBChrColorMono2Rgb(std::array<float, 1>{100}, std::array<float, 3>{255, 127.5f, 0}, c);
  EXPECT_EQ(c, (std::array<float, 3>{100, 50, 0}));
}

// numpy form: single precision, numpy.rint on float64 for the fixed point.
const char* kColoursScript = R"(
import sys
import numpy as np
f32 = np.float32
B4, W4 = int(sys.argv[1]), int(sys.argv[2])
v = np.fromfile('dc_in.raw', dtype=np.float32).reshape(-1, 4)
d = f32((B4 - W4) / 1e4)
if d == 0: d = f32(0.1)
w, b = f32(W4 / 1e4), f32(B4 / 1e4)
r = f32(b - w) if b != w else f32(f32(float(w) + 0.1) - w)
t = np.minimum((v - w) / r, f32(1)).astype(np.float32)
c, m, y, k = t.T
c1, m1, y1, k1 = f32(1) - c, f32(1) - m, f32(1) - y, f32(1) - k
cy = c*m1*y1*k1; ma = c1*m*y1*k1; ye = c1*m1*y*k1; re = c1*m*y*k1; gr = c*m1*y*k1; bl = c*m*y1*k1; b3 = c*m*y*k1
ch = np.stack([w + r*((((cy+bl)+gr)+b3)+k), w + r*((((ma+re)+bl)+b3)+k), w + r*((((gr+ye)+re)+b3)+k)])
diff = (np.rint(ch.astype(np.float64) * 1e4).astype(np.int64) - W4).astype(np.float64) / 1e4
u = diff.astype(np.float32) / d
s = np.clip((f32(255) - f32(255) * u).astype(np.float64), 0, 255)
s = np.rint(s).astype(np.int64)
(s[0] + 256 * s[1] + 65536 * s[2]).astype(np.int32).tofile('dc_ref.raw')
)";

TEST_F(DrawColourTest, CmykColoursOnScreenEqualNumpy) {
  std::vector<float> in;
  // ((i * 7919 + k * 104729) mod 3301) / 10 - 30 spreads the inks over -30 to 300, beyond both
  // ends of the level range.
  for (int i = 0; i < 400; ++i)
    for (int k = 0; k < 4; ++k) in.push_back(static_cast<float>(((i * 7919 + k * 104729) % 3301) / 10.0 - 30.0));
  { std::ofstream("dc_in.raw", std::ios::binary).write(reinterpret_cast<const char*>(in.data()), in.size() * 4); }
  { std::ofstream("dc_ref.py") << kColoursScript; }
  // Normal, swapped, equal and offset levels; for equal levels the script takes a range of 0.1.
  const double lv[][2] = {{255, 0}, {0, 255}, {100, 100}, {200.5, -20.25}};
  for (const auto& L : lv) {
    SCOPED_TRACE(L[0]);
    accu("CMYK", 4, L[0], L[1]);
    ASSERT_TRUE(
        judge::run({"python3", "dc_ref.py", std::to_string(RMHeader[0].RadBLev), std::to_string(RMHeader[0].RadWLev)})
            .passed());
    std::ifstream r("dc_ref.raw", std::ios::binary);
    std::vector<int32_t> ref(400);
    // 400 packed int32 values, 1600 bytes.
    r.read(reinterpret_cast<char*>(ref.data()), 1600);
    ASSERT_TRUE(r);
    int bad = 0;
    for (size_t i = 0; i < 400; ++i) {
      int32_t s = -1;
      // Colour i is the four consecutive floats starting at 4 i.
      SUBChrColorToRgb(std::span<const float>(in.data() + 4 * i, 4), s);
      if (s != ref[i] && bad++ < 3) ADD_FAILURE() << i << ": " << s << " vs " << ref[i];
    }
  }
}

}  // namespace
