// The sampler: the mapping examples, bad arrays, and equality with a naive
// per-pixel form of the sampling formula.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "core/QDINIQRL.h"
#include "ui/QPPICSHO_layout.h"

namespace {

// Pixels per bitmap row: the sampler is passed this as its stride, and every index below steps
// whole rows by it.
constexpr ptrdiff_t kStride = PICBitmapWidth;

struct Bitmap {
  // Filled with a marker value so that a row the sampler never writes can be told apart from a
  // black one.
  std::vector<uint32_t> px = std::vector<uint32_t>(size_t{PICBitmapWidth} * PICBitmapHeight, 0x12345678u);
  // Display pixel (x, y from the bottom, both from 1) of a view at rowOffset.
  uint32_t at(int x, int y, int rowOffset) const {
    // Display row y plus rowOffset gives bitmap row br, counted from the bottom, and bitmap row 0
    // is the top. For example, y = 606 with rowOffset = PICBitmapHeight - 606 reads row 0.
    return px[static_cast<size_t>((PICBitmapHeight - (y + rowOffset)) * kStride + (x - 1))];
  }
};

// The alpha byte is always 0xFF, so a written pixel never equals the fill marker.
uint32_t rgb(int r, int g, int b) { return 0xFF000000u | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b); }

// The formula, one display pixel at a time, reading through bounds checks.
uint8_t clampByte(double d) { return d > 255 ? 255 : d >= 0 ? static_cast<uint8_t>(std::nearbyint(d)) : 0; }

// Reference sampler. Every display row inside the bitmap is first blacked across the whole bitmap
// width. The two rows at the top and the two at the bottom, the first column and the last two
// columns then stay black. Each remaining pixel takes the image cell nearest to (x + scroll) /
// zoom - 2.5001. At zoom 1 with no scroll, x = 4 gives 1.4999, which rounds to column 1.
void naiveSample(const ImageMatrix& m, const PICSampleParams& p, uint32_t* bmp) {
  // A cell outside the array, or any cell of an empty array, reads as 0, so such pixels take the
  // mapped value of 0.
  auto read = [&m](int64_t x, int64_t y, int64_t b) -> float {
    return !m.empty() && m.contains(x, y, b) ? m.at(x, y, b) : 0.0f;
  };
  const double gs = p.mapping.greyScale, go = p.mapping.greyOffset;
  // With print() as the mapping this is 255 - v, so 255 maps to 0 and 0 maps to 255.
  auto map = [&](double v) { return v * gs - go; };
  for (int y = 1; y <= p.viewHeight; ++y) {
    const int br = y + p.rowOffset;
    if (br < 1 || br > PICBitmapHeight) continue;
    uint32_t* row = bmp + (PICBitmapHeight - br) * kStride;
    for (int x = 1; x <= PICBitmapWidth; ++x) row[x - 1] = 0xFF000000u;
    // A 606-row view samples rows 3 to 603, 601 rows in all, which the edge test counts.
    if (y < 3 || y > p.viewHeight - 3) continue;
    for (int x = 2; x <= std::min(p.viewWidth - 2, PICBitmapWidth); ++x) {
      const double px = static_cast<double>(x + p.scrollX) / static_cast<double>(p.zoom) - 2.5001;
      const double py = static_cast<double>(y + p.scrollY) / static_cast<double>(p.zoom) - 2.5001;
      const int64_t ix = static_cast<int64_t>(std::nearbyint(px)), iy = static_cast<int64_t>(std::nearbyint(py));
      const float b1 = read(ix, iy, 1), b2 = read(ix, iy, 2), b3 = read(ix, iy, 3), b4 = read(ix, iy, 4);
      uint32_t v = 0;
      switch (p.mapping.colourMode) {
        case 'R': v = rgb(clampByte(map(b1)), clampByte(map(b2)), clampByte(map(b3))); break;
        // Band 1 gives red, band 2 gives blue, and green comes from their mean. With bands -9999
        // and 55 under print, this gives (255, 255, 200).
        case 'X': v = rgb(clampByte(map(b1)), clampByte(map((double(b1) + double(b2)) / 2)), clampByte(map(b2))); break;
        case 'C': {
          // Any band value of magnitude beyond 1e12 is replaced by 1e12 before mapping.
          auto lim = [](float f) { return std::fabs(double(f)) > 1e12 ? 1e12 : double(f); };
          // Under print this is (255 - b4) / 255, which scales each channel. With b4 = 51, k =
          // 0.8, and a band value of 100 gives 155 * 0.8 = 124.
          const double k = map(lim(b4)) / 255;
          v = rgb(clampByte(map(lim(b1)) * k), clampByte(map(lim(b2)) * k), clampByte(map(lim(b3)) * k));
          break;
        }
        default:
          // Only in this mode does a band-1 value of exactly -9999 get a fixed colour instead of
          // being mapped.
          if (b1 == -9999.0f) v = rgb(192, 160, 128);
          else v = rgb(clampByte(map(b1)), clampByte(map(b1)), clampByte(map(b1)));
      }
      row[x - 1] = v;
    }
  }
}

// A negative rowOffset, the default, puts the top row of the view at bitmap row 0.
PICSampleParams params(float zoom, int w, int h, PICMapping map, int sx = 0, int sy = 0, int rowOffset = -1) {
  PICSampleParams p;
  p.zoom = zoom;
  p.scrollX = sx;
  p.scrollY = sy;
  p.viewWidth = w;
  p.viewHeight = h;
  p.rowOffset = rowOffset < 0 ? PICBitmapHeight - h : rowOffset;
  p.mapping = map;
  return p;
}

PICMapping print(char mode) { return PICMapping{mode, -1.0f, -255.0f}; }  // black 255, white 0

// Under print, 300 maps to -45 and clamps to 0, while -10 maps to 265 and clamps to 255. The value
// 127.5 gives 127.5, which nearbyint rounds to 128.
TEST(DisplaySampler, BlackAndWhiteLevelsOfANewImage) {
  ImageMatrix m;
  m.redimImage(5, 1, 1);
  const float values[5] = {255, 0, 127.5f, 300, -10};
  const int expected[5] = {0, 255, 128, 0, 255};
  for (int x = 1; x <= 5; ++x) m.at(x, 1, 1) = values[x - 1];
  Bitmap b;
  // View of 11 x 7 at zoom 1: image column c at display column c + 3, row 1 at display row 4.
  PICShoSample(m, params(1, 11, 7, print('M')), b.px.data(), kStride);
  for (int x = 1; x <= 5; ++x) EXPECT_EQ(b.at(x + 3, 4, 2048 - 7), rgb(expected[x - 1], expected[x - 1], expected[x - 1])) << x;
}

TEST(DisplaySampler, EqualLevelsGiveAThreshold) {
  ImageMatrix m;
  m.redimImage(2, 1, 1);
  m.at(1, 1, 1) = 100.001f;
  m.at(2, 1, 1) = 99.999f;
  FIXHeader h;
  int32_t x = 2, y = 1;
  uint8_t nob = 1;
  FIXHdrInit(h, x, y, nob, 1, "FIXPOINT");
  // Both levels are set to the same value of 100, written scaled by 10000. The expectations then
  // show values just above 100 as white and just below as black.
  h.RadBLev = h.RadWLev = 100 * 10000;
  Bitmap b;
  PICShoSample(m, params(1, 8, 7, PICShoMapping(h, m)), b.px.data(), kStride);
  EXPECT_EQ(b.at(4, 4, 2048 - 7), rgb(255, 255, 255));
  EXPECT_EQ(b.at(5, 4, 2048 - 7), rgb(0, 0, 0));
}

TEST(DisplaySampler, EmptyMonoPixelAndOtherModes) {
  ImageMatrix m;
  m.redimImage(1, 1, 4);
  const float v[4] = {-9999, 55, 200, 0};
  for (int band = 1; band <= 4; ++band) m.at(1, 1, band) = v[band - 1];
  struct Case {
    char mode;
    uint32_t expected;
  } cases[] = {
      {'M', rgb(192, 160, 128)},
      {'R', rgb(255, 200, 55)},                 // -9999 mapped like any value
      {'X', rgb(255, 255, 200)},                // green from the mean -4972
      {'C', rgb(255, 200, 55)},                 // k = 0: factor 1
  };
  for (const Case& c : cases) {
    Bitmap b;
    PICShoSample(m, params(1, 7, 7, print(c.mode)), b.px.data(), kStride);
    EXPECT_EQ(b.at(4, 4, 2048 - 7), c.expected) << c.mode;
  }
}

TEST(DisplaySampler, CmykWithPrintNorm) {
  ImageMatrix m;
  m.redimImage(1, 1, 4);
  const float v[4] = {100, 0, 255, 51};
  for (int band = 1; band <= 4; ++band) m.at(1, 1, band) = v[band - 1];
  Bitmap b;
  PICShoSample(m, params(1, 7, 7, print('C')), b.px.data(), kStride);
  // (255 - c)(255 - k) / 255
  EXPECT_EQ(b.at(4, 4, 2048 - 7), rgb(124, 204, 0));
}

// The sampled area is 803 columns (2 to 804) by 601 rows. The image is all zero, so print maps
// every cell, whether in range or not, to white.
TEST(DisplaySampler, ViewEdgesAreBlackAndOtherRowsUntouched) {
  ImageMatrix m;
  m.redimImage(800, 600, 3);  // all 0: white
  Bitmap b;
  const PICSampleParams p = params(1, 806, 606, print('R'));
  PICShoSample(m, p, b.px.data(), kStride);
  const int off = p.rowOffset;
  int white = 0;
  for (int y = 1; y <= 606; ++y)
    for (int x = 1; x <= 4096; ++x) {
      const bool sampled = x >= 2 && x <= 804 && y >= 3 && y <= 603;
      const uint32_t v = b.at(x, y, off);
      if (sampled) white += v == rgb(255, 255, 255);
      else ASSERT_EQ(v, rgb(0, 0, 0)) << x << "," << y;
    }
  EXPECT_EQ(white, 803 * 601);
  // The view fills bitmap rows 0..605; the rows below it keep their contents.
  EXPECT_EQ(b.px[606 * kStride], 0x12345678u);
  EXPECT_EQ(b.px[605 * kStride], rgb(0, 0, 0));
}

// At zoom 2, display pixel (150, 150) reads cell 150 / 2 - 2.5001 = 72.4999, which rounds to 72.
// That lies beyond the 2 x 2 array and so reads 0.
TEST(DisplaySampler, LyingHeaderReadsZeroOutsideTheArray) {
  // The view of a 100 x 100 header over a 2 x 2 one-band array, in RGB mode.
  ImageMatrix m;
  m.redimImage(2, 2, 1, 7.0f);
  Bitmap b, n;
  const PICSampleParams p = params(2, 212, 212, print('R'));
  PICShoSample(m, p, b.px.data(), kStride);
  naiveSample(m, p, n.px.data());
  EXPECT_EQ(b.px, n.px);
  EXPECT_EQ(b.at(150, 150, p.rowOffset), rgb(255, 255, 255));  // read failed -> 0 -> white
  ImageMatrix empty;
  PICShoSample(empty, p, b.px.data(), kStride);
  naiveSample(empty, p, n.px.data());
  EXPECT_EQ(b.px, n.px);
}

// The seeded generator repeats the same stores on each run. Each of the 25 zooms is tried with
// every colour mode.
TEST(DisplaySampler, FastEqualsNaiveOnRandomStores) {
  GLBZoomTable.redim(-12, 12);
  static const double z[25] = {1.0 / 64, 1.0 / 48, 1.0 / 32, 1.0 / 24, 1.0 / 16, 1.0 / 12, 1.0 / 8,
                               1.0 / 6,  1.0 / 4,  1.0 / 3,  1.0 / 2,  1.0 / 1.5, 1,        1.5,
                               2,        3,        4,        6,        8,        12,       16,
                               24,       32,       48,       64};
  std::mt19937 rng(12345);
  const char modes[4] = {'M', 'R', 'X', 'C'};
  // The buffers are reused without refilling. They start equal and stay equal after each passing
  // assertion, so rows left unwritten still compare equal.
  Bitmap fast, naive;
  for (int zi = 0; zi < 25; ++zi) {
    const float zoom = static_cast<float>(z[zi]);
    for (char mode : modes) {
      const int X = 1 + static_cast<int>(rng() % 300), Y = 1 + static_cast<int>(rng() % 200);
      const int bands = 1 + static_cast<int>(rng() % 4);
      ImageMatrix m;
      m.redimImage(X, Y, bands);
      std::uniform_real_distribution<float> val(-300, 600);
      for (int64_t i = 0; i < m.size(); ++i) m.data()[i] = (rng() % 50 == 0) ? -9999.0f : val(rng);
      // A single cell beyond 1e12 exercises the limit applied in CMYK mode.
      if (rng() % 3 == 0) m.data()[rng() % m.size()] = 3e12f;
      const int vw = 5 + static_cast<int>(rng() % 500), vh = 5 + static_cast<int>(rng() % 300);
      const int sx = static_cast<int>(rng() % 400), sy = static_cast<int>(rng() % 400);
      PICMapping map{mode, std::uniform_real_distribution<float>(-3, 3)(rng),
                     std::uniform_real_distribution<float>(-300, 300)(rng)};
      if (rng() % 2) map = print(mode);
      // In a quarter of the cases rowOffset is 0, which puts the view at the bottom of the bitmap.
      const int rowOffset = rng() % 4 == 0 ? 0 : 2048 - vh;
      const PICSampleParams p = params(zoom, vw, vh, map, sx, sy, rowOffset);
      PICShoSample(m, p, fast.px.data(), kStride);
      naiveSample(m, p, naive.px.data());
      ASSERT_EQ(fast.px, naive.px) << "zoom " << zoom << " mode " << mode << " " << X << "x" << Y << "x" << bands;
    }
  }
}

}  // namespace
