// The shadings against GDAL's terrain tool on the same model, read straight
// from the Fix file through a raw VRT band.
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "terrain/QPSUBMOR.h"
#include "terrain/QPSUBREL.h"
#include "terrain_test_util.h"
#include "tests/judge.h"

namespace {

constexpr int32_t GdaldemX = 41, GdaldemY = 30;  // 164-byte rows, padded to 192 in the file

// Smooth test surface: a sine-cosine ripple of amplitude 5 on a tilted plane with a small x·y
// twist, so slope and aspect change from pixel to pixel over the whole interior. It is evaluated
// in double and stored as float.
float gdaldemModel(int64_t x, int64_t y) {
  const double xd = static_cast<double>(x), yd = static_cast<double>(y);
  return static_cast<float>(5.0 * std::sin(xd / 6.0) * std::cos(yd / 5.0) + 2.0 * xd + 1.5 * yd + 0.02 * xd * yd);
}

// The script runs gdaldem six times on the VRT: Horn and Zevenbergen-Thorne slope in percent, both
// aspects, and two hillshades with their own z, azimuth and altitude. Each result is written as
// raw float32 with its rows reversed, so that element 0 is the store's row y = 1.
const char* kGdaldemScript = R"(
import subprocess, sys
import numpy as np
from osgeo import gdal
vrt = sys.argv[1]
runs = {
    'horn_slope': ['gdaldem', 'slope', '-q', '-p', vrt, 'gd_horn_slope.tif'],
    'zt_slope': ['gdaldem', 'slope', '-q', '-p', '-alg', 'ZevenbergenThorne', vrt, 'gd_zt_slope.tif'],
    'aspect': ['gdaldem', 'aspect', '-q', vrt, 'gd_aspect.tif'],
    'zt_aspect': ['gdaldem', 'aspect', '-q', '-alg', 'ZevenbergenThorne', vrt, 'gd_zt_aspect.tif'],
    'hs1': ['gdaldem', 'hillshade', '-q', '-alg', 'ZevenbergenThorne', '-z', '1', '-az', '315', '-alt', '45', vrt,
            'gd_hs1.tif'],
    'hs2': ['gdaldem', 'hillshade', '-q', '-alg', 'ZevenbergenThorne', '-z', '3', '-az', '120', '-alt', '30', vrt,
            'gd_hs2.tif'],
}
for name, cmd in runs.items():
    subprocess.run(cmd, check=True)
    a = gdal.Open(cmd[-1]).ReadAsArray().astype(np.float32)
    a[::-1].tofile('gd_' + name + '.raw')   # row 1 (south) first
)";

// Reads one raw result of exactly GdaldemX·GdaldemY native floats. A missing or short file gives
// an empty vector, and SetUp then fails its last assertion.
std::vector<float> readRaw(const std::string& file) {
  std::ifstream i(file, std::ios::binary);
  std::vector<float> v(static_cast<size_t>(GdaldemX) * GdaldemY);
  i.read(reinterpret_cast<char*>(v.data()), static_cast<std::streamsize>(v.size() * 4));
  if (!i) v.clear();
  return v;
}

class GdaldemTest : public terraintest::TerrainTest {
 protected:
  void SetUp() override {
    TerrainTest::SetUp();
    makeTerrain(4, GdaldemX, GdaldemY, gdaldemModel);
    // Float samples are needed because the VRT reads the Fix data as Float32 with a 4-byte pixel
    // step.
    RMHeader[4].ImgDTyp = "SINGLE";
    FIXMatWrite(RMHeader[4], RMMat[4], "gd_model.fix");
    ASSERT_EQ(FIXErrCode, 0);
    // Row stride in bytes, rounded up to a multiple of 32: (4·41 + 31) / 32 · 32 = 195 / 32 · 32 =
    // 6 · 32 = 192.
    const int64_t R = (4 * GdaldemX + 31) / 32 * 32;
    std::ofstream vrt("gd_model.vrt");
    // The VRT reads the Fix file in place. Rows start after 512 bytes with y = 1 first, so GDAL's
    // top line (y = 30) begins at 512 + 29·192 = 6080, and the negative LineOffset steps 192 bytes
    // back for each lower line.
    vrt << "<VRTDataset rasterXSize=\"" << GdaldemX << "\" rasterYSize=\"" << GdaldemY << "\">\n"
        << "  <GeoTransform>0, 1, 0, " << GdaldemY << ", 0, -1</GeoTransform>\n"
        << "  <VRTRasterBand dataType=\"Float32\" band=\"1\" subClass=\"VRTRawRasterBand\">\n"
        << "    <SourceFilename relativeToVRT=\"1\">gd_model.fix</SourceFilename>\n"
        << "    <ImageOffset>" << 512 + (GdaldemY - 1) * R << "</ImageOffset>\n"
        << "    <PixelOffset>4</PixelOffset>\n"
        << "    <LineOffset>" << -R << "</LineOffset>\n"
        << "    <ByteOrder>LSB</ByteOrder>\n"
        << "  </VRTRasterBand>\n</VRTDataset>\n";
    vrt.close();
    { std::ofstream("gd_run.py") << kGdaldemScript; }
    // The script must finish before any raw file is read. A failed run stops the fixture here.
    ASSERT_TRUE(judge::run({"python3", "gd_run.py", "gd_model.vrt"}).passed());
    hornSlope = readRaw("gd_horn_slope.raw");
    ztSlope = readRaw("gd_zt_slope.raw");
    aspect = readRaw("gd_aspect.raw");
    ztAspect = readRaw("gd_zt_aspect.raw");
    hillshade[0] = readRaw("gd_hs1.raw");
    hillshade[1] = readRaw("gd_hs2.raw");
    ASSERT_FALSE(hornSlope.empty() || ztSlope.empty() || aspect.empty() || ztAspect.empty() ||
                 hillshade[0].empty() || hillshade[1].empty());
  }
  // Maps 1-based store coordinates into a raw GDAL array: (1, 1) is element 0 and (41, 30) is
  // element 1229.
  static float at(const std::vector<float>& v, int64_t x, int64_t y) {
    return v[static_cast<size_t>((y - 1) * GdaldemX + (x - 1))];
  }
  // Interior pixels (two or more from the image edge) of store 0 against f.
  template <class F>
  static ::testing::AssertionResult interiorMatches(F f) {
    for (int64_t y = 3; y <= GdaldemY - 2; ++y)
      for (int64_t x = 3; x <= GdaldemX - 2; ++x) {
        const double ours = RMMat[0].at(x, y, 1), theirs = f(x, y);
        // The tolerance is relative, 1e-4 times |theirs|, but never below 1e-4 absolute, so values
        // near zero are compared absolutely.
        if (std::fabs(ours - theirs) > 1e-4 * std::max(1.0, std::fabs(theirs)))
          return ::testing::AssertionFailure() << "(" << x << ", " << y << "): " << ours << " vs " << theirs;
      }
    return ::testing::AssertionSuccess();
  }
  // The largest deviation of f(x, y, ours, theirs) over the interior pixels
  // (two or more from the image edge) where theirs is not GDAL's no-data.
  template <class F>
  static double worstInterior(const std::vector<float>& gd, int64_t band, F f) {
    double worst = 0;
    for (int64_t y = 3; y <= GdaldemY - 2; ++y)
      for (int64_t x = 3; x <= GdaldemX - 2; ++x)
        if (at(gd, x, y) != -9999.0f) worst = std::max(worst, f(RMMat[0].at(x, y, band), at(gd, x, y)));
    return worst;
  }
  // GDAL outputs loaded by SetUp, each GdaldemX·GdaldemY floats with the southern row first.
  std::vector<float> hornSlope, ztSlope, aspect, ztAspect, hillshade[2];
};

TEST_F(GdaldemTest, SlopeAndAspectAreGdalZevenbergenThorne) {
  SUBMorSlope(RMMat[4], 4, RMMat[0], 0);
  ASSERT_EQ(FIXErrCode, 0);
  // GDAL gives slope in percent, so dividing by 100 compares it with a rise-over-run ratio: 50 %
  // matches 0.5.
  EXPECT_LT(worstInterior(ztSlope, 1, [](double ours, double gd) { return std::fabs(ours - gd / 100.0); }), 5e-7);
  SUBMorAspect(RMMat[4], 4, RMMat[0], 0);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_LT(worstInterior(ztAspect, 1,
                          [](double ours, double gd) {
                            // Aspect is an angle, so the gap is measured round the circle: 359
                            // against 1 counts as 2 degrees.
                            const double d = std::fabs(ours - gd);
                            return std::min(d, 360.0 - d);
                          }),
            3e-5);
  // The XY image's aspect with 360 for the full circle is the same aspect.
  double K = 0, W = 360;
  // K and W are passed as lvalues. The aspect is read from band 2 of the XY image.
  SUBMorSlopeAspectXY(RMMat[4], 4, RMMat[0], 0, K, W);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_LT(worstInterior(ztAspect, 2,
                          [](double ours, double gd) {
                            const double d = std::fabs(ours - gd);
                            return std::min(d, 360.0 - d);
                          }),
            3e-5);
}

TEST_F(GdaldemTest, LambertIsGdalHillshadeOnTheLitSide) {
  struct Case {
    double exaggeration, A, e;
  };
  const Case cases[2] = {{1, 315, 45}, {3, 120, 30}};
  RMHeader[4].RadUnit = "M";
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    // Inside the loop, GdaldemX is a local holding the exaggeration and hides the grid-size
    // constant. All five values go to SUBRelLambert as lvalues.
    double A = cases[k].A, e = cases[k].e, pixel = 1, GdaldemX = cases[k].exaggeration, native = 1;
    SUBRelLambert(RMMat[4], 4, RMMat[0], 0, A, e, pixel, GdaldemX, native);
    ASSERT_EQ(FIXErrCode, 0);
    // Native values are s c - F under the white level 127.5 - F, F = s sin e.
    const double F = 127.5 - white(0), s = F / static_cast<float>(std::sin(cases[k].e * M_PI / 180.0));
    EXPECT_LT(worstInterior(hillshade[k], 1,
                            [&](double ours, double gd) {
                              const double c = (ours + F) / s;
                              // gdaldem's byte hillshade is 1 + 254·max(cos, 0). The 0.5 bound
                              // allows for its rounding to whole bytes.
                              return std::fabs(1.0 + 254.0 * std::max(c, 0.0) - gd);
                            }),
              0.5 + 1e-3);
  }
}

TEST_F(GdaldemTest, SlopeShadingsAreGdalSlopesInPercentOverFifty) {
  double K = 0;
  // With OPTRelGraMod 3 the result follows Horn's slope, and with 1 it follows Zevenbergen-Thorne.
  // In both cases it is percent / 50, so a 50 % slope gives 1.
  OPTRelGraMod = 3;
  SUBRelSlopeShade(RMMat[4], 4, RMMat[0], 0, K);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_TRUE(interiorMatches([&](int64_t x, int64_t y) { return at(hornSlope, x, y) / 50.0; }));
  OPTRelGraMod = 1;
  SUBRelSlopeShade(RMMat[4], 4, RMMat[0], 0, K);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_TRUE(interiorMatches([&](int64_t x, int64_t y) { return at(ztSlope, x, y) / 50.0; }));
}

TEST_F(GdaldemTest, RawObliqueShadingIsTwiceTheSlopeAlongTheLight) {
  for (double azimuth : {0.0, 90.0, 180.0, 270.0}) {
    SCOPED_TRACE(azimuth);
    // The reference is twice the slope ratio times cos(aspect − azimuth). For example, a 10 %
    // slope whose aspect equals the azimuth gives 0.2, and one at right angles to it gives 0.
    double A = azimuth, K = 0, nat = -1;
    SUBRelObliqueShade(RMMat[4], 4, RMMat[0], 0, A, K, nat);
    ASSERT_EQ(FIXErrCode, 0);
    EXPECT_TRUE(interiorMatches([&](int64_t x, int64_t y) {
      return 2.0 * at(hornSlope, x, y) / 100.0 * std::cos((at(aspect, x, y) - azimuth) * M_PI / 180.0);
    }));
  }
}

}  // namespace
