// Matrix resize, band count and the seven rotations and mirrors, the latter
// judged against numpy and ImageMagick.
#include <algorithm>
#include <cstdint>
#include <string>
#include <cstdlib>

#include "platform/fault.h"
#include "raster/QPDIPBAS_shape.h"
#include "raster_test_util.h"
#include "tests/judge.h"

namespace {

using rastertest::noise;
using rastertest::readRaw;
using rastertest::runPython;

int64_t cur(double v) { return static_cast<int64_t>(std::llround(v * 10000.0)); }

class ShapeTest : public rastertest::RasterTest {
 protected:
  void geo(int k, double swx, double swy, double nex, double ney) {
    RMHeader[k].GeoSWPX = cur(swx);
    RMHeader[k].GeoSWPY = cur(swy);
    RMHeader[k].GeoNEPX = cur(nex);
    RMHeader[k].GeoNEPY = cur(ney);
  }
  bool logHas(const std::string& t) const {
    return std::find(hf.text2.log.begin(), hf.text2.log.end(), t) != hf.text2.log.end();
  }
};

TEST_F(ShapeTest, ResizeCopiesWindowsAndMovesTheGeoreference) {
  makeStore(4, 6, 5, 2, noise);
  geo(4, 100, 200, 105, 204);  // pixel size 1 x 1
  const FIXHeader h0 = RMHeader[4];
  DIPBasResizeMatrix(RMMat[4], 4, RMMat[0], 0, 6, 5, 1, 1, false);
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(RMHeader[0], h0);
  ASSERT_TRUE(RMMat[0].sameShape(RMMat[4]));
  EXPECT_TRUE(std::equal(RMMat[4].data(), RMMat[4].data() + RMMat[4].size(), RMMat[0].data()));
  EXPECT_EQ(hf.text2.text(), "Bildmatrixgrößenänderung: Fertig.");
  EXPECT_TRUE(logHas("Speicher reservieren."));
  EXPECT_DOUBLE_EQ(hf.progressBar1.max(), 21.0 / 20.0);

  // One more column and row: the north-east corner moves, the south-west stays.
  DIPBasResizeMatrix(RMMat[4], 4, RMMat[0], 0, 7, 6, 1, 1, false);
  EXPECT_EQ(RMHeader[0].ImgXXXX.lo, 7);
  EXPECT_EQ(RMHeader[0].ImgYYYY.lo, 6);
  EXPECT_EQ(RMHeader[0].GeoSWPX, h0.GeoSWPX);
  EXPECT_EQ(RMHeader[0].GeoSWPY, h0.GeoSWPY);
  EXPECT_EQ(RMHeader[0].GeoNEPX, h0.GeoNEPX + cur(1));
  EXPECT_EQ(RMHeader[0].GeoNEPY, h0.GeoNEPY + cur(1));
  // Target (x, y) is source (x, y); past the source's margin -9999.
  EXPECT_EQ(RMMat[0].at(22, 3, 1), RMMat[4].at(22, 3, 1));
  EXPECT_EQ(RMMat[0].at(23, 3, 2), -9999.0f);
  EXPECT_EQ(RMMat[0].at(3, 22, 1), -9999.0f);
  EXPECT_EQ(RMMat[0].at(-15, -15, 2), RMMat[4].at(-15, -15, 2));

  // c0 = 3 moves the south-west x by 2 pixel sizes, rounded to four decimals.
  geo(4, 0, 0, 5 * 0.33333, 4);  // pixel size 0.33333
  DIPBasResizeMatrix(RMMat[4], 4, RMMat[0], 0, 3, 3, 3, 0, false);
  EXPECT_EQ(RMHeader[0].GeoSWPX, cur(0.6667));
  EXPECT_EQ(RMHeader[0].GeoSWPY, cur(-1));
  EXPECT_EQ(RMHeader[0].GeoNEPX, cur(0.6667) + cur(0.6667));
  EXPECT_EQ(RMMat[0].at(1, 1, 1), RMMat[4].at(3, 0, 1));
  EXPECT_EQ(RMMat[0].at(-15, -15, 1), -9999.0f);  // source row -16 does not exist
  EXPECT_EQ(RMMat[0].at(-15, -14, 1), RMMat[4].at(-13, -15, 1));
}

TEST_F(ShapeTest, ResizeBorderFlagAndBadBounds) {
  makeStore(4, 4, 4, 1, noise);
  DIPBasResizeMatrix(RMMat[4], 4, RMMat[0], 0, 4, 4, 1, 1, true);
  EXPECT_EQ(RMMat[4].at(0, 2, 1), -9999.0f);  // the source's margin stays changed
  EXPECT_EQ(RMMat[0].at(0, 2, 1), -9999.0f);
  EXPECT_EQ(RMMat[0].at(-15, 20, 1), -9999.0f);
  EXPECT_EQ(RMMat[0].at(4, 4, 1), noise(4, 4, 1));

  // Bounds that form no array, or one far beyond memory: reported, target unchanged.
  for (int32_t w : {-40, 2000000000}) {
    makeStore(0, 2, 2, 1, noise);
    const FIXHeader before = RMHeader[0];
    expectReport();
    FIXErrCode = 0;
    DIPBasResizeMatrix(RMMat[4], 4, RMMat[0], 0, w, w, 1, 1, false);
    EXPECT_EQ(FIXErrCode, 93) << w;
    EXPECT_EQ(RMHeader[0], before);
    EXPECT_EQ(RMMat[0].xhi(), 18);
    EXPECT_NE(h->boxes().back().prompt.find("Fehler bei Bildgrösse ändern"), std::string::npos);
  }
}

// A source whose corners lie 2^63 apart in y has no pixel size, and one whose
// new corner would leave the fixed-point field has no corner: both are
// reported as the overflow fault, the target unchanged.
TEST_F(ShapeTest, ResizeOverflowingCornersAreReported) {
  const struct {
    const char* what;
    int64_t swy, ney;
    int32_t r0;
  } cases[] = {
      {"pixel size", -(int64_t{1} << 62), int64_t{1} << 62, 1},
      {"moved corner", INT64_MAX - 40000, INT64_MAX - 10000, 10},
  };
  for (const auto& c : cases) {
    makeStore(4, 4, 4, 1, noise);
    RMHeader[4].GeoSWPY = c.swy;
    RMHeader[4].GeoNEPY = c.ney;
    makeStore(0, 2, 2, 1, noise);
    const FIXHeader before = RMHeader[0];
    expectReport();
    FIXErrCode = 0;
    FIXErrNumber = 0;
    DIPBasResizeMatrix(RMMat[4], 4, RMMat[0], 0, 4, 4, 1, c.r0, false);
    EXPECT_NE(FIXErrCode, 0) << c.what;
    EXPECT_EQ(RMHeader[0], before) << c.what;
    EXPECT_EQ(RMMat[0].xhi(), 18) << c.what;
    const std::string& box = h->boxes().back().prompt;
    EXPECT_NE(box.find("Fehler bei Bildgrösse ändern"), std::string::npos) << c.what;
    EXPECT_NE(box.find(platform::faultDescription(platform::kFaultOverflow)), std::string::npos) << box;
  }
}

TEST_F(ShapeTest, ResizeAbortLeavesTheRowsBeforeIt) {
  makeStore(4, 10, 50, 2, noise);
  h->onDoEvents(2, [] { FIXAbortSignal = -1; });  // polls at rows 0 and 20
  DIPBasResizeMatrix(RMMat[4], 4, RMMat[0], 0, 12, 50, 1, 1, false);
  EXPECT_EQ(FIXErrCode, 90);
  EXPECT_EQ(hf.text2.text(), "Bildmatrixgrößenänderung: abgebrochen.");
  EXPECT_EQ(RMHeader[0].ImgXXXX.lo, 12);
  EXPECT_EQ(RMMat[0].at(3, 20, 2), noise(3, 20, 2));
  EXPECT_EQ(RMMat[0].at(28, 20, 2), -9999.0f);
  for (int64_t y = 21; y <= 66; ++y)
    for (int64_t x = -15; x <= 28; ++x) ASSERT_EQ(RMMat[0].at(x, y, 1), 0.0f) << x << "," << y;
}

TEST_F(ShapeTest, BandCountClampsKeepsAndAddsBands) {
  makeStore(0, 3, 2, 3, noise);
  RMHeader[0].RadMode = "RGB";
  int32_t n = 4;
  DIPBasSetBandCount(RMMat[0], 0, n);
  EXPECT_EQ(RMMat[0].bhi(), 4);
  EXPECT_EQ(RMHeader[0].ImgNofB.lo, 4);
  EXPECT_TRUE(RMHeader[0].RadMode == "RGB");
  EXPECT_EQ(RMMat[0].at(-15, 18, 3), noise(-15, 18, 3));
  EXPECT_EQ(RMMat[0].at(2, 2, 4), 0.0f);
  EXPECT_EQ(hf.text2.text(), "Bandanzahl auf  4 geändert.");

  struct Case {
    int32_t in, out;
  };
  for (const Case c : {Case{0, 1}, Case{-7, 1}, Case{33, 32}, Case{2, 2}}) {
    n = c.in;
    DIPBasSetBandCount(RMMat[0], 0, n);
    EXPECT_EQ(n, c.out);
    EXPECT_EQ(RMMat[0].bhi(), c.out);
    EXPECT_EQ(RMMat[0].at(1, 1, 1), noise(1, 1, 1));
  }
  EXPECT_EQ(RMMat[0].at(3, 2, 2), 0.0f);  // band 2 was dropped on the way and came back new
  EXPECT_EQ(hf.progressBar1.value(), 0.0);
}

// Every pixel of the source image, margin included, is distinct, so a wrong
// position cannot hide.
float distinct(int64_t x, int64_t y, int64_t b) { return static_cast<float>(1000 * b + 100 * (y + 16) + (x + 16)); }

TEST_F(ShapeTest, TransposeModesAgainstNumpyAndImageMagick) {
  const int64_t X = 5, Y = 3;
  makeStore(4, X, Y, 2, distinct);
  geo(4, 10, 20, 14, 22);
  const FIXHeader h0 = RMHeader[4];
  // Matrix 1..X x 1..Y of band 1, top row (y = Y) first: the picture as seen.
  auto topDown = [](const ImageMatrix& m, int64_t w, int64_t hgt) {
    std::vector<float> v;
    for (int64_t y = hgt; y >= 1; --y)
      for (int64_t x = 1; x <= w; ++x) v.push_back(m.at(x, y, 1));
    return v;
  };
  auto writePgm = [](const std::string& f, const std::vector<float>& v, int64_t w, int64_t hgt) {
    std::ofstream o(f, std::ios::binary);
    o << "P5\n" << w << " " << hgt << "\n65535\n";
    for (float p : v) {
      const auto q = static_cast<uint16_t>(p);
      o.put(static_cast<char>(q >> 8)).put(static_cast<char>(q & 255));
    }
  };
  {
    const auto v = topDown(RMMat[4], X, Y);
    std::ofstream o("tr_src.raw", std::ios::binary);
    o.write(reinterpret_cast<const char*>(v.data()), static_cast<std::streamsize>(v.size() * 4));
    writePgm("tr_src.pgm", v, X, Y);
  }
  const char* magick[] = {"", "-rotate 90", "-rotate 180", "-rotate 270", "-flip", "-transpose", "-flop", "-transverse"};
  for (int mode = 1; mode <= 7; ++mode) {
    SCOPED_TRACE(mode);
    hf.imageInfoStores.clear();
    DIPBasTranspose(RMMat[4], 4, RMMat[0], 0, mode);
    ASSERT_EQ(FIXErrCode, 0);
    const bool ex = mode % 2 == 1;
    const int64_t w = ex ? Y : X, hgt = ex ? X : Y;
    EXPECT_EQ(RMHeader[0].ImgXXXX.lo, w);
    EXPECT_EQ(RMHeader[0].GeoSWPX, ex ? h0.GeoSWPY : h0.GeoSWPX);
    EXPECT_EQ(RMHeader[0].GeoNEPY, ex ? h0.GeoNEPX : h0.GeoNEPY);
    EXPECT_EQ(RMMat[0].xhi(), w + 16);
    EXPECT_EQ(hf.imageInfoStores, std::vector<int32_t>{0});
    EXPECT_EQ(hf.text2.text(), "Transponieren: Fertig.");
    const auto v = topDown(RMMat[0], w, hgt);
    std::ofstream("tr_out.raw", std::ios::binary)
        .write(reinterpret_cast<const char*>(v.data()), static_cast<std::streamsize>(v.size() * 4));
    // numpy on the array with row 1 first (a[y-1, x-1]), flipped back to
    // the top-down picture.
    const std::string script = R"(
import sys
import numpy as np
X, Y, mode = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
src = np.fromfile('tr_src.raw', dtype=np.float32).reshape(Y, X)
a = src[::-1]  # a[y-1, x-1], row 1 at the bottom
ops = {1: lambda a: np.rot90(a, 1), 2: lambda a: np.rot90(a, 2), 3: lambda a: np.rot90(a, -1),
       4: lambda a: np.flipud(a), 5: lambda a: np.rot90(a, 2).T, 6: lambda a: np.fliplr(a), 7: lambda a: a.T}
ref = ops[mode](a)[::-1]
out = np.fromfile('tr_out.raw', dtype=np.float32).reshape(ref.shape)
sys.exit(0 if np.array_equal(out, ref) else 1)
)";
    EXPECT_TRUE(runPython("tr_check.py", script, std::to_string(X) + " " + std::to_string(Y) + " " + std::to_string(mode)));
    // ImageMagick on the top-down picture.
    ASSERT_TRUE(
        judge::run(judge::words({"convert", "tr_src.pgm"}, std::string(magick[mode]) + " -depth 16 -endian MSB gray:tr_magick.raw"))
            .passed());
    std::ifstream in("tr_magick.raw", std::ios::binary);
    std::vector<float> got;
    for (int c1 = in.get(), c2 = in.get(); in; c1 = in.get(), c2 = in.get()) got.push_back(static_cast<float>(c1 * 256 + c2));
    EXPECT_EQ(got, v);
    // Row and column -15 of the source are not read; their cells stay 0.
    size_t zeros = static_cast<size_t>(std::count(RMMat[0].data(), RMMat[0].data() + RMMat[0].size(), 0.0f));
    EXPECT_EQ(zeros, static_cast<size_t>(2 * (RMMat[0].nx() + RMMat[0].ny() - 1)));
    // The margin moves along with the image.
    if (mode == 7) {
      EXPECT_EQ(RMMat[0].at(-14, 20, 2), distinct(20, -14, 2));
    }
  }
  // Mode 1 takes the bottom-left pixel to the top-left corner.
  DIPBasTranspose(RMMat[4], 4, RMMat[0], 0, 1);
  EXPECT_EQ(RMMat[0].at(1, X, 1), distinct(1, 1, 1));
}

TEST_F(ShapeTest, TransposeRoundTripsSmallImagesAndOddModes) {
  makeStore(4, 70, 45, 2, noise);
  auto interiorEqual = [&](const ImageMatrix& a, const ImageMatrix& b) {
    for (int64_t band = 1; band <= 2; ++band)
      for (int64_t y = 1; y <= 45; ++y)
        for (int64_t x = 1; x <= 70; ++x)
          if (a.at(x, y, band) != b.at(x, y, band)) return false;
    return true;
  };
  struct Pair {
    int a, b;
  };
  for (const Pair p : {Pair{7, 7}, Pair{1, 3}, Pair{5, 5}, Pair{2, 2}, Pair{4, 4}, Pair{6, 6}, Pair{3, 1}}) {
    DIPBasTranspose(RMMat[4], 4, RMMat[8], 8, p.a);
    DIPBasTranspose(RMMat[8], 8, RMMat[0], 0, p.b);
    EXPECT_TRUE(interiorEqual(RMMat[0], RMMat[4])) << p.a << " " << p.b;
  }
  makeStore(4, 1, 1, 1, noise);
  for (int mode = 1; mode <= 7; ++mode) {
    DIPBasTranspose(RMMat[4], 4, RMMat[0], 0, mode);
    EXPECT_EQ(RMMat[0].at(1, 1, 1), noise(1, 1, 1)) << mode;
  }
  // Source and target in one store: refused as an invalid call, the image kept.
  makeStore(4, 4, 3, 1, noise);
  expectReport();
  DIPBasTranspose(RMMat[4], 4, RMMat[4], 4, 1);
  EXPECT_EQ(FIXErrCode, 93);
  EXPECT_EQ(RMMat[4].xhi(), 20);
  EXPECT_EQ(RMMat[4].at(2, 3, 1), noise(2, 3, 1));
  FIXErrCode = 0;
  // A mode outside 1..7: zeros of exchanged size.
  makeStore(4, 4, 3, 1, noise);
  DIPBasTranspose(RMMat[4], 4, RMMat[0], 0, 9);
  EXPECT_EQ(RMHeader[0].ImgXXXX.lo, 3);
  EXPECT_EQ(RMMat[0].xhi(), 19);
  EXPECT_TRUE(std::all_of(RMMat[0].data(), RMMat[0].data() + RMMat[0].size(), [](float v) { return v == 0.0f; }));
}

TEST_F(ShapeTest, TransposeAbortLeavesTheRowsBeforeIt) {
  makeStore(4, 30, 50, 1, distinct);
  h->onDoEvents(2, [] { FIXAbortSignal = -1; });  // at the poll of row 20
  DIPBasTranspose(RMMat[4], 4, RMMat[0], 0, 1);
  EXPECT_EQ(FIXErrCode, 90);
  EXPECT_EQ(hf.text2.text(), "Transponieren: abgebrochen.");
  // Source row y lands in target column y: up to 20 written, beyond 0.
  EXPECT_EQ(RMMat[0].at(20, 5, 1), distinct(30 + 1 - 5, 20, 1));
  for (int64_t y = 21; y <= 66; ++y)
    for (int64_t x = -15; x <= 46; ++x) ASSERT_EQ(RMMat[0].at(y, x, 1), 0.0f) << y << "," << x;
}

}  // namespace
