// Contour lines, normed and single contours, the contour commands and the
// shadow contour lines.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/QMSQUEEZ.h"
#include "platform/fault.h"
#include "platform/locale.h"
#include "raster/QPSUBRES.h"
#include "terrain/QPSUBREL.h"
#include "terrain/TerrainCommands.h"
#include "tests/judge.h"
#include "tests/terrain/terrain_test_util.h"

namespace {

class ContourTest : public terraintest::TerrainTest {
 protected:
  void SetUp() override {
    TerrainTest::SetUp();
    platform::setDecimalSeparator(',');
    terrainBindCommands();
    OPTRelLinMod = 1;
    OPTRelLigExp = 28;
  }
  // Squeeze as the contour menu calls it: the line style as integer 1.
  void squeeze(const std::string& name, int32_t style, double real1, double real2 = 0) {
    std::string n = name, t = "UNI", s1, s2;
    int32_t i1 = style, i2 = 0, i3 = 0, i4 = 0;
    double r1 = real1, r2 = real2;
    Squeeze(n, t, i1, i2, i3, i4, r1, r2, s1, s2);
  }
  // A model varying along x only: heights from the list, the margins
  // repeating the first and last value.
  static void rowModel(int k, const std::vector<float>& heights, int32_t Y = 3) {
    const int32_t X = static_cast<int32_t>(heights.size());
    makeTerrain(k, X, Y, [&](int64_t x, int64_t) {
      const int64_t i = std::clamp<int64_t>(x, 1, X) - 1;
      return heights[static_cast<size_t>(i)];
    });
  }
  static std::vector<float> row(int k, int64_t y, int64_t b = 1) {
    std::vector<float> r;
    for (int64_t x = 1; x <= RMMat[k].xhi() - 16; ++x) r.push_back(RMMat[k].at(x, y, b));
    return r;
  }
};

// ---- classes and line styles ----------------------------------------------------------

TEST_F(ContourTest, LinesLieOnTheLowerSideOfEachLevel) {
  struct Case {
    std::vector<float> heights;
    double E;
    std::vector<float> line;  // row 1, style 1
  } cases[] = {
      {{18, 19, 20, 21, 22}, 10, {0, 255, 0, 0, 0}},
      {{-18, -19, -20, -21, -22}, 10, {0, 0, 255, 0, 0}},  // -20 is in class -3, -19 in -2
      {{3, 4, 5, 6, 7}, 5, {0, 255, 0, 0, 0}},
      {{-3, -4, -5, -6, -7}, 5, {0, 0, 255, 0, 0}},
      {{0, 0, 0, 0, 0}, 10, {0, 0, 0, 0, 0}},
      {{15000, 20000, 30000, 12000, 10001}, 1000, {0, 0, 0, 0, 0}},  // beyond +-10000 one class
      // An edge whose class is -9999 (the empty value): the margin beside it
      // continues that class too, and the frame draws no line.
      {{-9998.5f, -9998.5f, -9998.5f, 3, 3}, 1, {0, 0, 255, 0, 0}},
  };
  for (const auto& c : cases) {
    rowModel(4, c.heights);
    SUBRelContours(RMMat[4], 4, RMMat[0], 0, 255.0f, 1, c.E);
    ASSERT_EQ(FIXErrCode, 0);
    EXPECT_EQ(row(0, 1), c.line) << c.heights[0] << " E " << c.E;
  }
}

TEST_F(ContourTest, StylesMarkTheirNeighbourhoods) {
  // A diagonal step: class 1 where x + y > 6. The step across the level is
  // small, so the margin that the procedure extrapolates keeps the classes of
  // the edge pixels.
  makeTerrain(4, 6, 6, [](int64_t x, int64_t y) { return x + y > 6 ? 11.0f : 9.0f; });
  auto count = [](int style) {
    SUBRelContours(RMMat[4], 4, RMMat[0], 0, 255.0f, style, 10);
    int n = 0;
    for (int64_t y = 1; y <= 6; ++y)
      for (int64_t x = 1; x <= 6; ++x) n += RMMat[0].at(x, y, 1) == 255.0f;
    return n;
  };
  const int s1 = count(1), s2 = count(2), s3 = count(3), s4 = count(4), s5 = count(5);
  // Style 1: every lower pixel touching the step (8-neighbourhood); style 3
  // only those with a higher 4-neighbour; styles 2 and 4 add the upper side.
  EXPECT_EQ(s1, 9);
  EXPECT_EQ(s3, 5);
  EXPECT_EQ(s2, s1 + 11);
  EXPECT_EQ(s4, s3 + 6);
  EXPECT_EQ(s5, 0);
}

TEST_F(ContourTest, OuterRingStaysZeroAndTheClassStoreIsFreed) {
  makeTerrain(4, 5, 4, [](int64_t x, int64_t y) { return static_cast<float>(x * 3 + y); });
  SUBRelContours(RMMat[4], 4, RMMat[0], 0, 255.0f, 2, 2);
  const ImageMatrix& t = RMMat[0];
  for (int64_t y = t.ylo(); y <= t.yhi(); ++y) {
    EXPECT_EQ(t.at(t.xlo(), y, 1), 0.0f);
    EXPECT_EQ(t.at(t.xhi(), y, 1), 0.0f);
  }
  for (int64_t x = t.xlo(); x <= t.xhi(); ++x) EXPECT_EQ(t.at(x, t.ylo(), 1), 0.0f);
  // The inner margin rings take lines: the margin continues the edge, so the
  // level between rows 2 and 3 of column 1 (heights 5 and 6) runs on through it.
  EXPECT_EQ(t.at(-14, 2, 1), 255.0f);
  EXPECT_EQ(t.at(-14, -14, 1), 0.0f);
  EXPECT_EQ(RMOccupied[31], 0);
  EXPECT_EQ(white(0), 255.0);
  EXPECT_EQ(black(0), 0.0);
  EXPECT_EQ(hf.text2.text(), "Höhenliniengenerierung: Fertig.");
  // In the test generation the class store is kept.
  GLBTestGeneration = -1;
  SUBRelContours(RMMat[4], 4, RMMat[0], 0, 255.0f, 1, 2);
  EXPECT_EQ(RMOccupied[31], -1);
  EXPECT_EQ(RMMat[31].at(2, 2, 1), 4.0f);  // floor(8 / 2)
}

TEST_F(ContourTest, TinyAndNegativeEquidistancesCountAsOneTenThousandth) {
  rowModel(4, {0.0f, 0.00005f, 0.0001f, 0.00015f, 0.0002f});
  for (double E : {0.0, -3.0, 0.00001}) {
    SUBRelContours(RMMat[4], 4, RMMat[0], 0, 255.0f, 1, E);
    EXPECT_EQ(row(0, 1), (std::vector<float>{0, 255, 0, 255, 0})) << E;
  }
}

TEST_F(ContourTest, NanHeightIsTheOverflowFault) {
  makeTerrain(4, 4, 4, [](int64_t x, int64_t y) { return x == 2 && y == 2 ? std::nanf("") : 1.0f; });
  SUBRelContours(RMMat[4], 4, RMMat[0], 0, 255.0f, 1, 10);
  EXPECT_EQ(FIXErrCode, 86);
  EXPECT_EQ(FIXErrNumber, platform::kFaultOverflow);
  EXPECT_EQ(HPErrSubtext, "Höhenliniengenerierung: Fehler bei Pass 1");
  EXPECT_EQ(RMOccupied[31], -1);  // left for the dispatcher
}

// ---- against GDAL ------------------------------------------------------------------------

// gdal_contour + gdal_rasterize give every pixel its class as (class + 1) * E;
// the line pixels of each style follow from those classes.
TEST_F(ContourTest, ClassesAgreeWithGdalContourAndRasterize) {
  QUOREL_NEED_JUDGES(.python = {"numpy", "osgeo.gdal", "osgeo.ogr"}, .tools = {"gdal_contour", "gdal_rasterize"});
  constexpr int N = 60;
  constexpr double E = 7;
  // A hill (no pixel within 1e-5 of a level); margins repeat the edges.
  auto hill = [](int64_t x, int64_t y) {
    const double cx = std::clamp<int64_t>(x, 1, N), cy = std::clamp<int64_t>(y, 1, N);
    return static_cast<float>(100.0 * std::exp(-((cx - 27.3) * (cx - 27.3) + (cy - 33.1) * (cy - 33.1)) / 300.0) +
                              0.123);
  };
  makeTerrain(4, N, N, hill);
  const std::string dir = ::testing::TempDir();
  const std::string raw = dir + "contour_hill.f32", cls = dir + "contour_classes.f64";
  {
    std::ofstream f(raw, std::ios::binary);
    for (int r = 0; r < N; ++r)  // GDAL's first row is the northernmost, our row N
      for (int c = 0; c < N; ++c) {
        const float v = RMMat[4].at(c + 1, N - r, 1);
        f.write(reinterpret_cast<const char*>(&v), 4);
      }
  }
  const std::string py = dir + "contour_gdal.py";
  {
    std::ofstream f(py);
    f << "import sys, numpy as np\nfrom osgeo import gdal, ogr\n"
         "raw, out, n, E, tmp = sys.argv[1], sys.argv[2], int(sys.argv[3]), float(sys.argv[4]), sys.argv[5]\n"
         "a = np.fromfile(raw, dtype=np.float32).reshape(n, n)\n"
         "ds = gdal.GetDriverByName('GTiff').Create(tmp + '/hill.tif', n, n, 1, gdal.GDT_Float32)\n"
         "ds.SetGeoTransform((0, 1, 0, n, 0, -1)); ds.GetRasterBand(1).WriteArray(a); ds = None\n"
         "import subprocess\n"
         "subprocess.run(['gdal_contour', '-q', '-p', '-i', str(E), '-amin', 'ELEV_MIN', '-amax', 'ELEV_MAX',\n"
         "                tmp + '/hill.tif', tmp + '/hill.gpkg'], check=True)\n"
         "subprocess.run(['gdal_rasterize', '-q', '-a', 'ELEV_MAX', '-tr', '1', '1', '-te', '0', '0', str(n), str(n),\n"
         "                '-ot', 'Float64', tmp + '/hill.gpkg', tmp + '/cls.tif'], check=True)\n"
         "c = gdal.Open(tmp + '/cls.tif').ReadAsArray()\n"
         "c.astype(np.float64).tofile(out)\n";
  }
  const std::string tmp = dir + "contour_gdal_tmp";
  std::filesystem::remove_all(tmp);
  std::filesystem::create_directories(tmp);
  ASSERT_TRUE(judge::run({"python3", py, raw, cls, std::to_string(N), std::to_string(E), tmp}).passed());
  std::vector<double> gdalMax(N * N);
  {
    std::ifstream f(cls, std::ios::binary);
    f.read(reinterpret_cast<char*>(gdalMax.data()), static_cast<std::streamsize>(gdalMax.size() * 8));
    ASSERT_TRUE(f.good());
  }
  // Classes in our orientation, the margin repeating the edges.
  auto gclass = [&](int64_t x, int64_t y) {
    x = std::clamp<int64_t>(x, 1, N);
    y = std::clamp<int64_t>(y, 1, N);
    return static_cast<int64_t>(std::llround(gdalMax[static_cast<size_t>((N - y) * N + (x - 1))] / E)) - 1;
  };
  for (int style = 1; style <= 4; ++style) {
    SUBRelContours(RMMat[4], 4, RMMat[0], 0, 255.0f, style, E);
    ASSERT_EQ(FIXErrCode, 0);
    int lines = 0;
    for (int64_t y = 3; y <= N - 2; ++y)
      for (int64_t x = 3; x <= N - 2; ++x) {
        const int64_t c = gclass(x, y);
        bool line = false;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            if ((dx == 0 && dy == 0) || (style >= 3 && dx != 0 && dy != 0)) continue;
            const int64_t n = gclass(x + dx, y + dy);
            line |= (style == 1 || style == 3) ? n > c : n != c;
          }
        lines += line;
        ASSERT_EQ(RMMat[0].at(x, y, 1), line ? 255.0f : 0.0f) << "style " << style << " at " << x << "," << y;
      }
    EXPECT_GT(lines, 50);
  }
}

// ---- lines along the frame, judged by gdal_contour -------------------------------------------

// gdal_contour's lines of a model as segments in pixel units, our pixel (x, y)
// centred at (x - 0.5, y - 0.5), each with its level.
struct GdalSegment {
  double level, x1, y1, x2, y2;
};

// The image of store k (its margin left out) through gdal_contour with the
// given options, in the fresh folder dir; a failed run fails the test.
std::vector<GdalSegment> gdalContourLines(int k, const std::string& dir, const std::string& options) {
  const int64_t X = RMHeader[k].ImgXXXX.lo, Y = RMHeader[k].ImgYYYY.lo;
  {
    std::ofstream f(dir + "/model.f32", std::ios::binary);
    for (int64_t r = 0; r < Y; ++r)  // GDAL's first row is the northernmost, our row Y
      for (int64_t c = 0; c < X; ++c) {
        const float v = RMMat[k].at(c + 1, Y - r, 1);
        f.write(reinterpret_cast<const char*>(&v), 4);
      }
  }
  std::ofstream(dir + "/c.py")
      << "import sys, subprocess, numpy as np\nfrom osgeo import gdal, ogr\n"
         "d, X, Y = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])\n"
         "a = np.fromfile(d + '/model.f32', dtype=np.float32).reshape(Y, X)\n"
         "ds = gdal.GetDriverByName('GTiff').Create(d + '/model.tif', X, Y, 1, gdal.GDT_Float32)\n"
         "ds.SetGeoTransform((0, 1, 0, Y, 0, -1)); ds.GetRasterBand(1).WriteArray(a); ds = None\n"
         "subprocess.run(['gdal_contour', '-q', '-a', 'ELEV'] + sys.argv[4].split() +\n"
         "               [d + '/model.tif', d + '/c.geojson'], check=True)\n"
         "src = ogr.Open(d + '/c.geojson')\n"  // kept: its layer dies with it
         "for f in src.GetLayer(0):\n"
         "    p = f.GetGeometryRef().GetPoints() or []\n"
         "    for i in range(len(p) - 1):\n"
         "        print(f.GetField('ELEV'), p[i][0], p[i][1], p[i + 1][0], p[i + 1][1])\n";
  std::remove((dir + "/c.geojson").c_str());
  std::vector<GdalSegment> out;
  const judge::Verdict v = judge::run({"python3", dir + "/c.py", dir, std::to_string(X), std::to_string(Y), options});
  EXPECT_TRUE(v.passed());
  std::istringstream in(v.out);
  GdalSegment s{};
  while (in >> s.level >> s.x1 >> s.y1 >> s.x2 >> s.y2) out.push_back(s);
  return out;
}

// The distance of our pixel (x, y) from the nearest GDAL line of `level`
// (of any level when `level` is NaN).
double gdalDistance(const std::vector<GdalSegment>& segs, double level, int64_t x, int64_t y) {
  const double px = static_cast<double>(x) - 0.5, py = static_cast<double>(y) - 0.5;
  double best = 1e300;
  for (const auto& s : segs) {
    if (level == level && std::fabs(s.level - level) > 1e-6) continue;
    const double vx = s.x2 - s.x1, vy = s.y2 - s.y1, l2 = vx * vx + vy * vy;
    const double t = std::clamp(l2 > 0 ? ((px - s.x1) * vx + (py - s.y1) * vy) / l2 : 0.0, 0.0, 1.0);
    best = std::min(best, std::hypot(px - (s.x1 + t * vx), py - (s.y1 + t * vy)));
  }
  return best;
}

// Models whose margin is left at 0, as an import leaves it: a sea along the
// whole border (a margin of 0 would act as land at height 0 and draw a false
// coastline), and a bowl rising toward every side of the frame (a margin that
// ran on with the slope would cross the next level beyond the edge). Every
// line pixel on the outer image ring, of the contours of E = 100, of the
// normed contours (judged against the line of the level it carries) and of
// single levels, lies within 1.5 pixels of a gdal_contour line of that level:
// the frame carries a line only where the heights cross a level inside the
// image. Ridges rising and falling across the frame check the lines that do
// reach it.
TEST_F(ContourTest, LinesOnTheFrameLieOnGdalContourLines) {
  QUOREL_NEED_JUDGES(.python = {"numpy", "osgeo.gdal", "osgeo.ogr"}, .tools = {"gdal_contour"});
  std::string tmpl = (std::filesystem::temp_directory_path() / "quorel_contour_XXXXXX").string();
  ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
  const std::string dir = tmpl;
  struct Remove {
    std::string p;
    ~Remove() { std::filesystem::remove_all(p); }
  } remove{dir};
  const struct Model {
    const char* name;
    int32_t X, Y;
    double (*height)(double x, double y);
    std::vector<double> singleLevels;
    double emptyRingLevel;  // a level that no frame pixel may carry (NaN: none)
    bool ringLinesAtE100;   // lines of E = 100 reach the frame
  } models[] = {
      {"sea", 40, 30,
       [](double x, double y) {
         const double dx = x - 21.3, dy = y - 14.2;
         return 900.0 * std::exp(-(dx * dx / 98.0 + dy * dy / 72.0)) - 260.0 + 0.37;
       },
       {0, -200, 100}, 0, true},
      {"bowl", 48, 36,
       [](double x, double y) {
         const double dx = (x - 24.3) / 24.0, dy = (y - 18.6) / 18.0;
         return 277.0 + 513.5 * (dx * dx + dy * dy) + 0.37;
       },
       {500, 700, 800, 1000, 1200}, std::nan(""), true},
      {"ridges", 64, 50,
       [](double x, double y) {
         return 420.0 + 310.0 * std::sin(0.23 * x + 0.4) * std::cos(0.17 * y) + 6.1 * x - 3.7 * y + 0.37;
       },
       {200, 400, 700}, std::nan(""), true},
  };
  for (const Model& m : models) {
    auto build = [&m] {
      makeTerrain(4, m.X, m.Y, [&m](int64_t x, int64_t y) -> float {
        if (x < 1 || x > m.X || y < 1 || y > m.Y) return 0.0f;
        return static_cast<float>(m.height(static_cast<double>(x), static_cast<double>(y)));
      });
    };
    build();
    const std::vector<GdalSegment> segs = gdalContourLines(4, dir, "-i 100");
    ASSERT_FALSE(segs.empty()) << m.name;
    // Checks the outer image ring of the plate in store 0: `levelOf` gives the
    // level a pixel's line belongs to (NaN: any), or no line at all.
    auto checkRing = [&](const std::string& what, auto levelOf) {
      int ring = 0, inside = 0;
      for (int64_t y = 1; y <= m.Y; ++y)
        for (int64_t x = 1; x <= m.X; ++x) {
          double level = 0;
          if (!levelOf(RMMat[0].at(x, y, 1), level)) continue;
          if (x > 1 && x < m.X && y > 1 && y < m.Y) {
            ++inside;
            continue;
          }
          ++ring;
          EXPECT_LE(gdalDistance(segs, level, x, y), 1.5) << m.name << ", " << what << " at " << x << "," << y;
          if (level == m.emptyRingLevel) {
            ADD_FAILURE() << m.name << ", " << what << ": level " << level << " at " << x << "," << y;
          }
        }
      EXPECT_GT(inside, 0) << m.name << ", " << what;
      return ring;
    };
    const auto line255 = [](float v, double& level) {
      level = std::nan("");
      return v == 255.0f;
    };
    SUBRelContours1(RMMat[4], 4, RMMat[0], 0, 1, 100);
    ASSERT_EQ(FIXErrCode, 0) << m.name;
    const int ringE100 = checkRing("E = 100", line255);
    if (m.ringLinesAtE100) {
      EXPECT_GT(ringE100, 0) << m.name;
    }
    build();
    SUBRelNormContours(RMMat[4], 4, RMMat[0], 0, 100, 0);
    ASSERT_EQ(FIXErrCode, 0) << m.name;
    checkRing("normed, E = 100", [](float v, double& level) {
      level = v;
      return v != -9999.0f;
    });
    for (double L : m.singleLevels) {
      build();
      SUBRelSingleContour(RMMat[4], 4, RMMat[0], 0, 255.0f, 1, L, L, L, L);
      ASSERT_EQ(FIXErrCode, 0) << m.name << " " << L;
      checkRing("level " + std::to_string(L), [L](float v, double& level) {
        level = L;
        return v == 255.0f;
      });
    }
  }
}

TEST_F(ContourTest, TheSourceIsKeptAndItsMarginCountsAsTheEdge) {
  // Whatever the source's margin holds (here an extrapolation that runs on
  // past the next levels, as the contour-number positioning leaves it), the
  // procedure leaves the source as it is, and the plate follows from the
  // classes of the image with the margin continuing its edge pixels.
  makeTerrain(4, 23, 17, [](int64_t x, int64_t y) {
    return static_cast<float>(37.0 * std::sin(0.31 * static_cast<double>(x)) + 2.9 * static_cast<double>(y) + 0.123);
  });
  int32_t mode = 4;
  double c = 0;
  SUBResOuterBorder(RMMat[4], 4, mode, c, 16);
  const ImageMatrix before = RMMat[4];
  SUBRelContours(RMMat[4], 4, RMMat[0], 0, 255.0f, 1, 10);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_TRUE(RMMat[4].sameShape(before) && std::equal(before.data(), before.data() + before.size(), RMMat[4].data()));
  const ImageMatrix& m = RMMat[4];
  auto cls = [&](int64_t x, int64_t y) {
    return std::floor(m.at(std::clamp<int64_t>(x, 1, 23), std::clamp<int64_t>(y, 1, 17), 1) / 10.0);
  };
  int frameLines = 0;
  for (int64_t y = m.ylo() + 1; y < m.yhi(); ++y)
    for (int64_t x = m.xlo() + 1; x < m.xhi(); ++x) {
      bool line = false;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) line |= cls(x + dx, y + dy) > cls(x, y);
      frameLines += line && (x == 1 || x == 23 || y == 1 || y == 17);
      ASSERT_EQ(RMMat[0].at(x, y, 1), line ? 255.0f : 0.0f) << x << "," << y;
    }
  EXPECT_GT(frameLines, 0);
}

// Every contour command reads its source (the undo copy, store 4) and never
// writes it: the image and its margin stay bit for bit as they were, also
// where the margin is 0 beside a steep slope.
TEST_F(ContourTest, EveryContourCommandLeavesItsSourceWhole) {
  const struct {
    const char* name;
    int32_t style;
    double real1, real2, extra1, extra2;
  } cases[] = {
      {"Höhenlinie", 1, 10, 0, 0, 0},          {"Höhenlinien2Äq", 2, 10, 5, 0, 0},
      {"Höhenlinien3Äq", 3, 10, 5, 4, 0},      {"Höhenlinien4Äq", 4, 10, 5, 4, 3},
      {"HöhenlinienTop", 1, 10, 5, 3, 1},      {"Einzelhöhenlinien", 1, 20, 35, 50, 65},
      {"Normhöhenlinien", 0, 10, 5, 0, 0},     {"SHL-Dickdünn", 0, 10, 0, 0, 0},
      {"SHL-Schwarzgrau", 0, 10, 0, 0, 0},     {"SHL-Schwarzweiss", 0, 10, 0, 0, 0},
      {"SHL-Gefiltert", 0, 10, 0, 0, 0},
  };
  for (const auto& c : cases) {
    makeStore(0, 19, 13, 2, [](int64_t x, int64_t y, int64_t b) -> float {
      if (x < 1 || x > 19 || y < 1 || y > 13) return 0.0f;
      return static_cast<float>(7.3 * static_cast<double>(x) + 3.1 * static_cast<double>(y * b) + 0.25);
    });
    const ImageMatrix model = RMMat[0];
    CMDExtraPar1 = c.extra1;
    CMDExtraPar2 = c.extra2;
    squeeze(c.name, c.style, c.real1, c.real2);
    ASSERT_EQ(FIXErrCode, 0) << c.name << ": " << hf.text2.text();
    const ImageMatrix& src = RMMat[4];
    ASSERT_TRUE(src.sameShape(model)) << c.name;
    for (int64_t b = 1; b <= 2; ++b)
      for (int64_t y = src.ylo(); y <= src.yhi(); ++y)
        for (int64_t x = src.xlo(); x <= src.xhi(); ++x) {
          const bool image = x >= 1 && x <= 19 && y >= 1 && y <= 13;
          const float now = src.at(x, y, b), was = model.at(x, y, b);
          ASSERT_EQ(std::memcmp(&now, &was, sizeof now), 0)
              << c.name << (image ? ": image" : ": margin") << " at " << x << "," << y << " band " << b;
        }
  }
}

// ---- normed and single contours ------------------------------------------------------------

TEST_F(ContourTest, NormedContoursCarryTheHeightOfTheContourAbove) {
  rowModel(4, {6, 8, 13, 13, 13});
  SUBRelNormContours(RMMat[4], 4, RMMat[0], 0, 5, 2);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(row(0, 2), (std::vector<float>{7, 12, -9999, -9999, -9999}));
  EXPECT_EQ(RMMat[0].at(RMMat[0].xlo(), 2, 1), 0.0f);  // the ring
  EXPECT_EQ(hf.text2.text(), "Normhöhenliniengenerierung: Fertig.");
  EXPECT_EQ(white(0), 255.0);  // no print-colour norm
  EXPECT_EQ(black(0), 0.0);
  // E = 10, Z0 = 5: the edge pixel of 25 has no higher neighbour, the
  // margin beside it continuing its height (on every row, the frame rows too).
  for (const auto& c : {std::pair<std::vector<float>, std::vector<float>>{{14, 15, 25}, {15, 25, -9999}},
                        {{14, 15, 25, 25}, {15, 25, -9999, -9999}},
                        {{25, 15, 14}, {-9999, 25, 15}}}) {
    rowModel(4, c.first);
    // The margin left at 0, as an import leaves it.
    for (int64_t y = RMMat[4].ylo(); y <= RMMat[4].yhi(); ++y)
      for (int64_t x = RMMat[4].xlo(); x <= RMMat[4].xhi(); ++x)
        if (x < 1 || y < 1 || x > static_cast<int64_t>(c.first.size()) || y > 3) RMMat[4].at(x, y, 1) = 0.0f;
    SUBRelNormContours(RMMat[4], 4, RMMat[0], 0, 10, 5);
    ASSERT_EQ(FIXErrCode, 0);
    for (int64_t y = 1; y <= 3; ++y) EXPECT_EQ(row(0, y), c.second) << c.first[0] << " row " << y;
  }
  // Flat: -9999 inside the ring.
  rowModel(4, {3, 3, 3});
  SUBRelNormContours(RMMat[4], 4, RMMat[0], 0, 10, 0);
  EXPECT_TRUE(allEqual(0, 1, 1, -9999.0f));
}

TEST_F(ContourTest, SingleContoursSortTheirHeights) {
  rowModel(4, {1, 2, 3, 4, 5, 6, 7, 8});
  SUBRelSingleContour(RMMat[4], 4, RMMat[0], 0, 255.0f, 1, 6, 3, 3, 100);
  ASSERT_EQ(FIXErrCode, 0);
  // A pixel exactly at a height lies in the class above it: lines on 2 and 5.
  EXPECT_EQ(row(0, 2), (std::vector<float>{0, 255, 0, 0, 255, 0, 0, 0}));
  EXPECT_EQ(RMOccupied[28], 0);
  EXPECT_EQ(black(0), 255.0);
  EXPECT_TRUE(hf.text2.text().find("Höhenlinien mit einer Äquidistanz: Fertig.") != std::string::npos);
}

// ---- the commands -----------------------------------------------------------------------------

TEST_F(ContourTest, CommandsCombineTheirEquidistancesInGradedTones) {
  std::vector<float> ramp;
  for (int i = 0; i < 24; ++i) ramp.push_back(static_cast<float>(i) + 0.5f);
  struct Case {
    const char* name;
    std::vector<double> E;
    const char* message;
  } cases[] = {
      {"Höhenlinie", {10}, "Höhenlinien mit einer Äquidistanz: Fertig."},
      {"Höhenlinien2Äq", {10, 5}, "Höhenlinien mit zwei Äquidistanzen: Fertig."},
      {"Höhenlinien3Äq", {10, 5, 4}, "Höhenlinien mit 3 Äquidistanzen: Fertig."},
      {"Höhenlinien4Äq", {10, 5, 4, 3}, "Höhenlinien mit 4 Äquidistanzen: Fertig."},
  };
  for (const auto& c : cases) {
    rowModel(0, ramp);
    hf.text1.log.clear();
    CMDExtraPar1 = c.E.size() > 2 ? c.E[2] : 0;
    CMDExtraPar2 = c.E.size() > 3 ? c.E[3] : 0;
    squeeze(c.name, 1, c.E[0], c.E.size() > 1 ? c.E[1] : 0);
    ASSERT_EQ(FIXErrCode, 0) << c.name << ": " << hf.text2.text();
    const std::vector<float> r = row(0, 2);
    // The expected tone of every pixel: the darkest of the equidistances whose
    // level lies between it and its right neighbour.
    static constexpr float kTones[4] = {255.0f, 127.5f, 63.75f, 31.875f};
    for (size_t i = 0; i + 1 < ramp.size(); ++i) {
      float expect = 0;
      for (size_t k = 0; k < c.E.size(); ++k)
        if (std::floor(ramp[i] / c.E[k]) != std::floor(ramp[i + 1] / c.E[k])) expect = std::max(expect, kTones[k]);
      EXPECT_EQ(r[i], expect) << c.name << " at " << i + 1;
    }
    EXPECT_TRUE(statusLogContains(c.message)) << c.name;
    EXPECT_EQ(black(0), 255.0);
    EXPECT_EQ(white(0), 0.0);
    for (int s = 24; s <= 31; ++s) EXPECT_EQ(RMOccupied[s], 0) << c.name << " store " << s;
    if (c.E.size() > 1) {
      EXPECT_NE(std::find(hf.text1.log.begin(), hf.text1.log.end(), "ÄQ 10,00"), hf.text1.log.end()) << c.name;
    }
  }
}

TEST_F(ContourTest, TopographicContoursWidenTheIndexLines) {
  std::vector<float> ramp;
  for (int i = 1; i <= 30; ++i) ramp.push_back(static_cast<float>(i) + 1.5f);
  rowModel(0, ramp, 5);
  CMDExtraPar1 = 3.4;  // index width: 3, the rounded 3 x 3 window (a cross)
  CMDExtraPar2 = 0;    // normal width: held to 1
  squeeze("HöhenlinienTop", 1, 10, 5);
  ASSERT_EQ(FIXErrCode, 0) << hf.text2.text();
  // Heights x + 1.5: the level L lies between x = L - 2 and x = L - 1, its line
  // on x = L - 2; the ramp continued into the margin crosses no level next to
  // the image.
  std::vector<float> expect(30, 0.0f);
  for (int level = 5; level <= 30; level += 5) expect[static_cast<size_t>(level - 3)] = 255;
  for (int level : {10, 20, 30})
    for (int x = level - 3; x <= level - 1; ++x) expect[static_cast<size_t>(x - 1)] = 255;
  EXPECT_EQ(row(0, 3), expect);
  EXPECT_TRUE(statusLogContains("Topographische Höhenlinien ..."));
  EXPECT_TRUE(statusLogContains("Topographische Höhenlinien mit 2 Äquidistanzen: Fertig."));
  EXPECT_EQ(black(0), 255.0);
}

// Widths outside 1..33, infinite and NaN ones included, draw as the nearest
// limit: NaN lies within no limit and draws as a width below 1.
TEST_F(ContourTest, TopographicWidthsOutsideTheLimitsDrawAsTheNearestLimit) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const struct {
    double index, normal, indexAs, normalAs;
  } cases[] = {
      {kNaN, 3, 1, 3}, {5, kNaN, 5, 1}, {kNaN, kNaN, 1, 1}, {-kInf, 3, 1, 3}, {kInf, 40, 33, 33}, {-7, 0.4, 1, 1},
  };
  const auto model = [](int64_t x, int64_t y) { return static_cast<float>(x + 2 * y) + 0.5f; };
  const auto run = [&](double index, double normal) {
    makeTerrain(0, 40, 40, model);
    CMDExtraPar1 = index;
    CMDExtraPar2 = normal;
    squeeze("HöhenlinienTop", 1, 10, 5);
    EXPECT_EQ(FIXErrCode, 0) << hf.text2.text();
    return RMMat[0];
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "index " << c.index << ", normal " << c.normal);
    const ImageMatrix expected = run(c.indexAs, c.normalAs);
    const ImageMatrix drawn = run(c.index, c.normal);
    ASSERT_TRUE(drawn.sameShape(expected));
    EXPECT_EQ(0, std::memcmp(drawn.data(), expected.data(), static_cast<size_t>(drawn.size()) * sizeof(float)));
  }
}

TEST_F(ContourTest, AStyleOutsideOneToFourDrawsNothingButFinishes) {
  rowModel(0, {1, 12, 23, 34});
  squeeze("Höhenlinie", 7, 10);
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_TRUE(allEqual(0, 1, 0, 0.0f));
  EXPECT_TRUE(statusLogContains("Höhenlinien mit einer Äquidistanz: Fertig."));
}

TEST_F(ContourTest, AnAbortInTheSecondEquidistanceEndsWithoutMessageOrNorm) {
  makeTerrain(4, 8, 30, [](int64_t x, int64_t y) { return static_cast<float>(x + y); });
  // The event pumps of one contour run; the next one falls into the second
  // equidistance's first pass.
  const int64_t before = h->doEventsCalls();
  SUBRelContours(RMMat[4], 4, RMMat[0], 0, 255.0f, 1, 10);
  const int64_t perRun = h->doEventsCalls() - before;
  ASSERT_GT(perRun, 0);
  hf.text2.log.clear();
  h->onDoEvents(static_cast<int>(perRun) + 1, [] { FIXAbortSignal = -1; });
  SUBRelContours2(RMMat[4], 4, RMMat[0], 0, 1, 10, 5);
  EXPECT_EQ(FIXErrCode, 90);
  EXPECT_FALSE(statusLogContains("Höhenlinien mit zwei Äquidistanzen: Fertig."));
  EXPECT_FALSE(statusLogContains("Druckfarb-Grauwerte eingestellt."));
}

TEST_F(ContourTest, AFailedStepEndsTheCommandWithoutItsMessage) {
  makeTerrain(0, 4, 4, [](int64_t x, int64_t y) { return x == 2 && y == 2 ? std::nanf("") : 1.0f; });
  squeeze("Höhenlinien2Äq", 1, 10, 5);
  EXPECT_EQ(FIXErrCode, 86);
  EXPECT_FALSE(statusLogContains("Höhenlinien mit zwei Äquidistanzen: Fertig."));
}

// ---- shadow contour lines -----------------------------------------------------------------------

TEST_F(ContourTest, LightNeighbourTable) {
  struct Case {
    int32_t d, wrapped;
    float wA;
    int32_t ax, ay;
    float wB;
    int32_t bx, by;
  } cases[] = {
      {1, 1, 0.79f, 0, 1, 0.21f, 1, 1},     {8, 8, 1.0f, 1, 0, 0.0f, 0, 0},
      {16, 16, 1.0f, 0, -1, 0.0f, 0, 0},    {20, 20, 0.0f, 0, 0, 1.0f, -1, -1},
      {28, 28, 0.0f, 0, 0, 1.0f, -1, 1},    {32, 32, 1.0f, 0, 1, 0.0f, -1, 1},
      {0, 32, 1.0f, 0, 1, 0.0f, -1, 1},     {33, 1, 0.79f, 0, 1, 0.21f, 1, 1},
      {-5, 27, 0.28f, -1, 0, 0.72f, -1, 1}, {11, 11, 0.28f, 1, 0, 0.72f, 1, -1},
  };
  for (const auto& c : cases) {
    int32_t d = c.d, ax, ay, bx, by;
    float wA, wB;
    SUBRelLightNeighbours(d, wA, ax, ay, wB, bx, by);
    EXPECT_EQ(d, c.wrapped);
    EXPECT_EQ(wA, c.wA) << c.d;
    EXPECT_EQ(wB, c.wB) << c.d;
    EXPECT_EQ(ax, c.ax) << c.d;
    EXPECT_EQ(ay, c.ay) << c.d;
    EXPECT_EQ(bx, c.bx) << c.d;
    EXPECT_EQ(by, c.by) << c.d;
  }
}

// Terrain rising (or falling) toward the north by one per row, E = 10, light
// from the north: what each type makes of the contour row and its neighbours.
TEST_F(ContourTest, ShadowTypesUnderNorthLight) {
  OPTRelLigExp = 32;
  struct Case {
    const char* name;
    double sign;       // +1 rising toward the north
    float onLine;      // the contour pixel
    float southOf;     // the pixel south of it
    float elsewhere;   // far from lines
    const char* message;
  } cases[] = {
      {"SHL-Dickdünn", 1, 255, 255, 0, "Schattenhöhenlinien Typ dick-dünn (ohne Ebenenton): Fertig."},
      {"SHL-Dickdünn", -1, 255, 0, 0, nullptr},
      {"SHL-Schwarzgrau", 1, 255, 0, 0, "Schattenhöhenlinien Typ schwarz-grau (ohne Ebenenton): Fertig."},
      {"SHL-Schwarzgrau", -1, 127.5f, 0, 0, nullptr},
      {"SHL-Schwarzweiss", 1, 255, 127.5f, 127.5f,
       "Schattenhöhenlinien Typ schwarz-weiß (auf grauem Ebenenton): Fertig."},
      {"SHL-Schwarzweiss", -1, 0, 127.5f, 127.5f, nullptr},
  };
  for (const auto& c : cases) {
    // Heights 0.5 + (y - 1) * sign: the level 10 lies between rows 10 and 11.
    makeTerrain(0, 6, 30, [&](int64_t, int64_t y) { return static_cast<float>(c.sign * (static_cast<double>(y) - 0.5)); });
    squeeze(c.name, 0, 10);
    ASSERT_EQ(FIXErrCode, 0) << c.name << ": " << hf.text2.text();
    // The line lies on the lower side of level 10: row 10 (9.5) when rising,
    // row 11 (-10.5) when falling.
    const int64_t lineRow = c.sign > 0 ? 10 : 11;
    EXPECT_EQ(RMMat[0].at(3, lineRow, 1), c.onLine) << c.name << " " << c.sign;
    EXPECT_EQ(RMMat[0].at(3, lineRow - 1, 1), c.southOf) << c.name << " " << c.sign;
    EXPECT_EQ(RMMat[0].at(3, 5, 1), c.elsewhere) << c.name << " " << c.sign;
    EXPECT_EQ(black(0), 255.0);
    if (c.message) { EXPECT_TRUE(statusLogContains(c.message)); }
  }
  EXPECT_EQ(RMOccupied[24], 0);
}

TEST_F(ContourTest, ThickThinFringeFollowsTheLightWeights) {
  OPTRelLigExp = 1;  // north by east: A north (0.79), B north-east (0.21)
  makeTerrain(4, 8, 30, [](int64_t, int64_t y) { return static_cast<float>(y) - 0.5f; });
  double E = 10;
  SUBRelShadowContoursThickThin(RMMat[4], 4, RMMat[0], 0, E);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(RMMat[0].at(4, 10, 1), 255.0f);
  EXPECT_EQ(RMMat[0].at(4, 9, 1), 0.79f * 255.0f);  // south of the line
  EXPECT_EQ(RMMat[0].bhi(), 1);
  EXPECT_EQ(std::string(RMHeader[0].RadMode.str()), "MONO    ");
}

TEST_F(ContourTest, FilteredTypeDrawsTheStepsOnThePlaneTone) {
  OPTRelLigExp = 32;
  for (double sign : {1.0, -1.0}) {
    makeTerrain(4, 6, 30, [&](int64_t, int64_t y) { return static_cast<float>(sign * (static_cast<double>(y) + 0.5)); });
    RMMat[0] = RMMat[4];
    RMHeader[0] = RMHeader[4];
    SUBRelShadowContoursFiltered(RMMat[4], 4, RMMat[0], 0, 10);
    ASSERT_EQ(FIXErrCode, 0);
    // Classes truncate toward zero: the step between rows 9 (9.5) and 10 (10.5).
    if (sign > 0) {
      EXPECT_EQ(RMMat[0].at(3, 9, 1), 255.0f);  // rising toward the light: the lower side black
    } else {
      EXPECT_EQ(RMMat[0].at(3, 9, 1), 0.0f);  // falling toward the light: the higher side white
    }
    EXPECT_EQ(RMMat[0].at(3, 10, 1), 127.5f);
    EXPECT_EQ(RMMat[0].at(3, 5, 1), 127.5f);
    EXPECT_TRUE(statusLogContains("Schattenhöhenlinien Typ gefiltert (auf grauem Ebenenton): Fertig."));
  }
}

}  // namespace
