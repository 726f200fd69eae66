// The hypsometric tints against GDAL's colour relief on the same model, read
// straight from the Fix file through a raw VRT band.
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "terrain/QPSUBREL.h"
#include "tests/terrain/terrain_test_util.h"
#include "tests/judge.h"

namespace {

// Odd sizes, so a row of 53 floats (212 bytes) is not a whole multiple of the 32-byte row padding.
constexpr int32_t TintsGdaldemX = 53, TintsGdaldemY = 37;

// A tilted plane plus a ripple of amplitude 40: at (1, 1) about -210 and at (53, 37) about 1735,
// so the heights cross every limit of both scales.
float tintsGdaldemModel(int64_t x, int64_t y) {
  const double xd = static_cast<double>(x), yd = static_cast<double>(y);
  return static_cast<float>(-260.0 + 31.0 * xd + 9.5 * yd + 40.0 * std::sin(xd / 4.0) * std::cos(yd / 3.0));
}

// One scale entry: a height limit and its channel values (three for RGB, four for CMYK).
struct Row {
  double limit;
  std::vector<int> colour;
};

// An RGB scale and a CMYK scale (its K channel as gdaldem's alpha).
const std::vector<Row> kRgb = {{-200, {10, 200, 30}}, {0, {60, 90, 250}}, {250, {255, 0, 128}},
                               {700, {5, 5, 5}},      {1200, {90, 180, 40}}, {1500, {200, 201, 202}}};
// The fourth CMYK channel goes to gdaldem as alpha, so gdaldem returns four bands to compare.
const std::vector<Row> kCmyk = {{-100, {50, 0, 0, 10}}, {100, {40, 20, 0, 30}}, {600, {0, 70, 10, 80}},
                                {1000, {5, 5, 200, 250}}, {1700, {0, 0, 0, 0}}};

// Runs gdaldem, then flips the rows, because GDAL's first row is the north one, and writes the
// bands as raw float32 with row 1 first, the layout read back by at().
const char* kTintsGdaldemScript = R"(
import subprocess, sys
import numpy as np
from osgeo import gdal
vrt, colours, alpha, out = sys.argv[1:5]
cmd = ['gdaldem', 'color-relief', '-q'] + (['-alpha'] if alpha == '1' else []) + [vrt, colours, out + '.tif']
subprocess.run(cmd, check=True)
a = gdal.Open(out + '.tif').ReadAsArray().astype(np.float32)
a[:, ::-1, :].tofile(out + '.raw')   # bands, row 1 (south) first
)";

class TintsGdaldemTest : public terraintest::TerrainTest {
 protected:
  void SetUp() override {
    TerrainTest::SetUp();
    makeTerrain(4, TintsGdaldemX, TintsGdaldemY, tintsGdaldemModel);
    // Saved as single precision, so the VRT's Float32 band reads the same values that the tints
    // see.
    RMHeader[4].ImgDTyp = "SINGLE";
    FIXMatWrite(RMHeader[4], RMMat[4], "gdt_model.fix");
    ASSERT_EQ(FIXErrCode, 0);
    // Bytes per stored row, rounded up to 32: 4 * 53 = 212 becomes 224.
    const int64_t R = (4 * TintsGdaldemX + 31) / 32 * 32;
    std::ofstream vrt("gdt_model.vrt");
    // The VRT skips the 512 bytes before the pixels and starts at the last stored row (row 37). It
    // steps back by one row length per line, so GDAL's top line is the northernmost row, and the
    // geotransform matches that.
    vrt << "<VRTDataset rasterXSize=\"" << TintsGdaldemX << "\" rasterYSize=\"" << TintsGdaldemY << "\">\n"
        << "  <GeoTransform>0, 1, 0, " << TintsGdaldemY << ", 0, -1</GeoTransform>\n"
        << "  <VRTRasterBand dataType=\"Float32\" band=\"1\" subClass=\"VRTRawRasterBand\">\n"
        << "    <SourceFilename relativeToVRT=\"1\">gdt_model.fix</SourceFilename>\n"
        << "    <ImageOffset>" << 512 + (TintsGdaldemY - 1) * R << "</ImageOffset>\n"
        << "    <PixelOffset>4</PixelOffset>\n"
        << "    <LineOffset>" << -R << "</LineOffset>\n"
        << "    <ByteOrder>LSB</ByteOrder>\n"
        << "  </VRTRasterBand>\n</VRTDataset>\n";
    vrt.close();
    std::ofstream("gdt_run.py") << kTintsGdaldemScript;
  }

  // Writes the scale as the tints read it: the colour model, then the row count and the column
  // count (limit plus channels), then one line per row.
  static std::string scaleFile(const char* name, const char* model, const std::vector<Row>& rows) {
    const std::string path = std::string("gdt_") + name + ".csc";
    std::ofstream f(path);
    f << model << "\n" << rows.size() << " " << rows[0].colour.size() + 1 << "\n";
    for (const auto& r : rows) {
      f << r.limit;
      for (int v : r.colour) f << " " << v;
      f << "\n";
    }
    return path;
  }
  // GDAL's result for a colour file: bands x rows x columns, row 1 first.
  static std::vector<float> gdal(const std::string& name, const std::vector<std::string>& lines, bool alpha,
                                 int bands) {
    {
      std::ofstream c("gdt_" + name + ".txt");
      for (const auto& l : lines) c << l << "\n";
    }
    // On a failure of the script or of gdaldem, a test failure is added and an empty vector
    // returned, which the callers' ASSERT_FALSE turns into a stop.
    const judge::Verdict judged =
        judge::run({"python3", "gdt_run.py", "gdt_model.vrt", "gdt_" + name + ".txt", alpha ? "1" : "0", "gdt_" + name + "_out"});
    if (!judged.passed()) {
      ADD_FAILURE() << judged.passed().message();
      return {};
    }
    std::vector<float> v(static_cast<size_t>(bands) * TintsGdaldemX * TintsGdaldemY);
    std::ifstream i("gdt_" + name + "_out.raw", std::ios::binary);
    i.read(reinterpret_cast<char*>(v.data()), static_cast<std::streamsize>(v.size() * 4));
    // A short read also yields an empty vector, never a half-filled one.
    if (!i) v.clear();
    return v;
  }
  static std::string line(double h, const std::vector<int>& c) {
    char b[64];
    // Three decimals, enough to keep the stepped case's limit - 0.001 apart from the limit itself.
    std::snprintf(b, sizeof b, "%.3f", h);
    std::string s = b;
    for (int v : c) s += " " + std::to_string(v);
    return s;
  }
  static float at(const std::vector<float>& v, int b, int64_t x, int64_t y) {
    // The index is bands by rows by columns, each 1-based: band 2 at (1, 1) is element 53 * 37.
    return v[static_cast<size_t>(((b - 1) * TintsGdaldemY + (y - 1)) * TintsGdaldemX + (x - 1))];
  }
};

TEST_F(TintsGdaldemTest, GradualTintsAreGdalsColourReliefWithinOne) {
  struct Case {
    const char* name;
    const char* model;
    const std::vector<Row>& rows;
  } cases[] = {{"rgb", "RGB", kRgb}, {"cmyk", "CMYK", kCmyk}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int bands = static_cast<int>(c.rows[0].colour.size());
    std::vector<std::string> lines;
    for (const auto& r : c.rows) lines.push_back(line(r.limit, r.colour));
    const std::vector<float> theirs = gdal(std::string(c.name) + "_gradual", lines, bands == 4, bands);
    ASSERT_FALSE(theirs.empty());
    SUBRelHypsoTintsGradual(RMMat[4], 4, RMMat[0], 0, scaleFile(c.name, c.model, c.rows));
    ASSERT_EQ(FIXErrCode, 0);
    int compared = 0;
    for (int64_t y = 1; y <= TintsGdaldemY; ++y)
      for (int64_t x = 1; x <= TintsGdaldemX; ++x) {
        const double h = RMMat[4].at(x, y, 1);
        // Only heights strictly between the first and last limits are compared; outside them the
        // two are not checked against each other.
        if (!(h > c.rows.front().limit && h < c.rows.back().limit)) continue;
        ++compared;
        for (int b = 1; b <= bands; ++b)
          ASSERT_LE(std::fabs(RMMat[0].at(x, y, b) - at(theirs, b, x, y)), 1.0)
              << "(" << x << ", " << y << ") h " << h << " band " << b;
      }
    // At least half the pixels must fall inside the scale, so a model mostly outside it cannot
    // pass with few comparisons.
    EXPECT_GT(compared, TintsGdaldemX * TintsGdaldemY / 2);
  }
}

TEST_F(TintsGdaldemTest, SteppedTintsAreGdalsColourReliefWithDoubledLimits) {
  struct Case {
    const char* name;
    const char* model;
    const std::vector<Row>& rows;
  } cases[] = {{"rgb", "RGB", kRgb}, {"cmyk", "CMYK", kCmyk}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int bands = static_cast<int>(c.rows[0].colour.size());
    // Step k reaches up to its limit; from the limit on the next step's colour
    // (0 above the last limit).
    std::vector<std::string> lines;
    // Each limit gives gdaldem two entries 0.001 apart: for kRgb, -200.001 takes {10, 200, 30} and
    // -200 takes {60, 90, 250}. Between one limit and 0.001 below the next, gdaldem thus
    // interpolates a colour with itself and gives a constant.
    for (size_t k = 0; k < c.rows.size(); ++k) {
      lines.push_back(line(c.rows[k].limit - 0.001, c.rows[k].colour));
      lines.push_back(line(c.rows[k].limit,
                           k + 1 < c.rows.size() ? c.rows[k + 1].colour : std::vector<int>(static_cast<size_t>(bands), 0)));
    }
    const std::vector<float> theirs = gdal(std::string(c.name) + "_stepped", lines, bands == 4, bands);
    ASSERT_FALSE(theirs.empty());
    SUBRelHypsoTints(RMMat[4], 4, RMMat[0], 0, scaleFile(c.name, c.model, c.rows));
    ASSERT_EQ(FIXErrCode, 0);
    for (int64_t y = 1; y <= TintsGdaldemY; ++y)
      for (int64_t x = 1; x <= TintsGdaldemX; ++x) {
        const double h = RMMat[4].at(x, y, 1);
        bool nearLimit = false;
        // Within 0.01 of a limit, gdaldem blends across the 0.001 gap, so those pixels are
        // skipped; all the others must match exactly.
        for (const auto& r : c.rows) nearLimit |= std::fabs(h - r.limit) < 0.01;
        if (nearLimit) continue;
        for (int b = 1; b <= bands; ++b)
          ASSERT_EQ(RMMat[0].at(x, y, b), at(theirs, b, x, y)) << "(" << x << ", " << y << ") h " << h << " band " << b;
      }
  }
}

}  // namespace
