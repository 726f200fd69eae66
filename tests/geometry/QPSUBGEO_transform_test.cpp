// The control-point transform commands and the point-pair matrix.
#include "geometry/QPSUBGEO_transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/QPSUBGEO.h"
#include "tests/geometry/geo_command_fixture.h"
#include "tests/judge.h"
#include "platform/dialogs.h"

namespace {

using geotest::GeoCommand;
namespace fs = std::filesystem;
using platform::kIdOK;

constexpr const char* kNoPairs =
    "Es gibt noch keine gültigen Passpunktpaare. Bitte erst mit Passpunktdialog/Passpunktmenü eingeben.";
constexpr const char* kIdentical =
    "Transformation ist unnötig, da Zielpasspunkte und Quellpasspunkte identisch. Abbruch.";
// Prompt of the box shown when pairs are missing; its lines are separated by CRLF pairs.
constexpr const char* kBoxText =
    "Keine oder zu wenig Passpunktpaare\r\n\r\nBitte erst im Passpunktdialog Basispunkte und Passpunkte eingeben";
constexpr const char* kUnsolvable = "Geometrische Transformation: Fehlerabbruch -- Gleichungssystem nicht lösbar.";

class Transform : public GeoCommand {};

// In same, the first two pairs have equal halves and the last two do not; bases is how many rows
// are loaded and n how many pairs the transform needs (-1 for all): too few gives code 75,
// identical leading pairs 76, and success copies the first rows into P.
TEST_F(Transform, PointPairsTakeTheLeadingValidPairs) {
  const std::vector<std::vector<double>> same = {{1, 2, 1, 2}, {3, 4, 3, 4}, {5, 6, 7, 8}, {9, 9, 1, 1}};
  struct Case {
    const char* what;
    int32_t bases;
    int32_t n;
    bool testGeneration;
    uint8_t code;
    int32_t rows;  // rows of the result; 0 unchanged
    std::string text;
  } cases[] = {
      {"no base points", 0, 2, false, 75, 0, kNoPairs},
      {"no base points, all pairs", 0, -1, false, 75, 0, kNoPairs},
      {"one pair for two", 1, 2, false, 75, 0,
       "Es gibt nur 1 gültige Passpunktpaare, die Transformation braucht aber 2. Abbruch."},
      {"three pairs for four", 3, 4, false, 75, 0,
       "Es gibt nur 3 gültige Passpunktpaare, die Transformation braucht aber 4. Abbruch."},
      {"identical leading pairs", 4, 2, false, 76, 0, kIdentical},
      {"the third pair differs", 4, 3, false, 0, 3, ""},
      {"test generation skips the check", 4, 2, true, 0, 2, ""},
      {"all pairs skip the check", 4, -1, false, 0, 4, ""},
  };
  for (const Case& c : cases) {
    points(same, c.bases);
    // -1 marks the test generation, in which the identical-pair check is skipped, as the seventh
    // case shows.
    GLBTestGeneration = c.testGeneration ? -1 : 0;
    hf.text2.log.clear();
    // P starts as 1×1 holding 42, so a failure that leaves P alone can be told apart from one that
    // writes it.
    MATMatrix P(1, 1);
    P(1, 1) = 42;
    int32_t n = c.n;
    // 99 proves that the function writes the code on every path, 0 on success included.
    FIXErrCode = 99;
    SUBGeoPointPairs(n, P);
    EXPECT_EQ(FIXErrCode, c.code) << c.what;
    if (!c.text.empty()) {
      EXPECT_EQ(status(), c.text) << c.what;
    }
    if (c.rows == 0) {
      EXPECT_EQ(P.rows(), 1) << c.what;
      EXPECT_EQ(P(1, 1), 42) << c.what;
      continue;
    }
    ASSERT_EQ(P.rows(), c.rows) << c.what;
    ASSERT_EQ(P.cols(), 4) << c.what;
    // With n = -1 the function takes every valid pair and writes their count back into n.
    if (c.n < 0) {
      EXPECT_EQ(n, c.rows) << c.what;
    }
    for (int32_t i = 1; i <= c.rows; ++i)
      for (int32_t k = 1; k <= 4; ++k) EXPECT_EQ(P(i, k), same[size_t(i - 1)][size_t(k - 1)]) << c.what;
  }
}

// Three pairs are one short for both the perspective and the large axis-parallel transform; each
// run must show its own titled box, write none of the zz_tmp pair files and keep store 0's 5×5
// image of 7s.
TEST_F(Transform, TooFewPairsShowTheBoxAndKeepStoreZero) {
  store(4, 20, 20, 1, 0, 0, 0.19, 0.19, [](int64_t, int64_t, int64_t) { return 1.0f; });
  store(0, 5, 5, 1, 0, 0, 4, 4, [](int64_t, int64_t, int64_t) { return 7.0f; });
  points({{0, 0, 1, 1}, {1, 0, 2, 1}, {0, 1, 1, 2}});
  struct Case {
    const char* keyword;
    bool large;
    const char* title;
  } cases[] = {{"Perspektive", false, "Geometrische Transformation"},
               {"Achsparallel", true, "Geometrische Transformation/Großbilder"}};
  for (const Case& c : cases) {
    h->answerBox(c.title, kIdOK);
    int32_t mode = 1;
    if (c.large) {
      SUBGeoTransformLarge("src.fix", "dst.fix", mode, c.keyword);
    } else {
      SUBGeoTransform(RMMat[4], 4, RMMat[0], 0, mode, c.keyword);
    }
    EXPECT_EQ(FIXErrCode, 75) << c.keyword;
    EXPECT_EQ(status(), "Es gibt nur 3 gültige Passpunktpaare, die Transformation braucht aber 4. Abbruch.");
    ASSERT_FALSE(h->boxes().empty());
    EXPECT_EQ(h->boxes().back().title, c.title);
    EXPECT_EQ(h->boxes().back().prompt, kBoxText);
    // The names follow the pattern of the next test: family letters, 6 for the in-store command or
    // 7 for the large one, then 0 for the pair file.
    EXPECT_FALSE(fs::exists("zz_tmp_pe60.pas"));
    EXPECT_FALSE(fs::exists("zz_tmp_he70.pas"));
  }
  EXPECT_EQ(RMHeader[0].ImgXXXX.lo, 5);
  EXPECT_EQ(RMMat[0].at(3, 3, 1), 7.0f);
}

// Ten valid pairs of an exact affine relation; Helmert takes the first two.
TEST_F(Transform, TemporaryFilesHoldTheFamilysLeadingPairsAndBothVectors) {
  store(4, 30, 30, 1, 0, 0, 0.29, 0.29, [](int64_t x, int64_t y, int64_t) { return float(x + y); });
  std::vector<std::vector<double>> rows;
  // The rows obey x' = 1.01x + 0.02y + 0.003 and y' = -0.02x + 1.01y - 0.001; each family must
  // write exactly its leading pairs (2 for Helmert and Rectangle, 3 affine, 6 quadratic, 10 cubic,
  // 4 for the large axis-parallel case, which shares the he7 stem) and forward and inverse vectors
  // of its coefficient count.
  for (int i = 0; i < 10; ++i) {
    const double x = 0.03 * (i % 4) + 0.01 * i, y = 0.025 * (i / 3) + 0.002 * i * i;
    rows.push_back({x, y, 1.01 * x + 0.02 * y + 0.003, -0.02 * x + 1.01 * y - 0.001});
  }
  points(rows);
  // A fixed target: the cubic fit of ten close points may reach far outside.
  OPTGeoTarMod = 2;
  store(8, 30, 30, 1, 0, 0, 0.29, 0.29, [](int64_t, int64_t, int64_t) { return 0.0f; });
  struct Case {
    const char* keyword;
    bool large;
    const char* stem;
    int32_t pairs, coefficients;
  } cases[] = {
      {"Helmert", false, "zz_tmp_he6", 2, 4},      {"Rectangle", false, "zz_tmp_re6", 2, 4},
      {"Affin", false, "zz_tmp_af6", 3, 6},        {"Kubisch", false, "zz_tmp_ku6", 10, 20},
      {"Helmert", true, "zz_tmp_he7", 2, 4},       {"Quadratisch", true, "zz_tmp_qu7", 6, 12},
      {"Achsparallel", true, "zz_tmp_he7", 4, 4},
  };
  for (const Case& c : cases) {
    int32_t mode = 1;
    // missing.fix does not exist: the large variant still writes its three files and then fails
    // with the read error checked below.
    if (c.large)
      SUBGeoTransformLarge("missing.fix", "dst.fix", mode, c.keyword, true);
    else
      SUBGeoTransform(RMMat[4], 4, RMMat[0], 0, mode, c.keyword, true);
    const std::string stem = c.stem;
    const auto pas = readMat(stem + "0.pas");
    ASSERT_EQ(pas.m.rows(), c.pairs) << c.keyword;
    ASSERT_EQ(pas.m.cols(), 4) << c.keyword;
    for (int32_t i = 1; i <= c.pairs; ++i)
      for (int32_t k = 1; k <= 4; ++k)  // as entered: written before the solver's jitter
        EXPECT_NEAR(pas.m(i, k), rows[size_t(i - 1)][size_t(k - 1)], 1e-14) << c.keyword;
    EXPECT_EQ(pas.u1, 1);
    EXPECT_EQ(pas.u2, 1);
    const auto fwd = readMat(stem + "1.coe"), inv = readMat(stem + "2.coe");
    EXPECT_EQ(fwd.m.rows(), c.coefficients) << c.keyword;
    EXPECT_EQ(inv.m.rows(), c.coefficients) << c.keyword;
    EXPECT_EQ(fwd.m.cols(), 1);
    if (c.large) {
      EXPECT_EQ(pas.comment, "QUOREL Passpunktdatei (von letzter Large-Geotransformation)");
      EXPECT_EQ(fwd.comment,
                "QUOREL Koeffizientendatei -- Originaltransformation (von letzter Large-Passpunkttransformation)");
      EXPECT_EQ(inv.comment,
                "QUOREL Koeffizientendatei -- Inverstransformation (von letzter Large-Passpunkttransformation)");
      EXPECT_NE(FIXErrCode, 0) << "a missing source is the reader's failure";
      EXPECT_EQ(status(), "Geometrische Transformation/Großbild: Fehler beim Quellbildlesen");
    } else {
      EXPECT_EQ(pas.comment, "QUOREL Passpunktdatei (von Passpunkttransformation)");
      EXPECT_EQ(fwd.comment,
                "QUOREL Koeffizientendatei -- letzte Originaltransformation (von Passpunkttransformation)");
      EXPECT_EQ(inv.comment,
                "QUOREL Koeffizientendatei -- letzte Inverstransformation (von Passpunkttransformation)");
      EXPECT_EQ(FIXErrCode, 0) << c.keyword;
    }
    fs::remove(stem + "0.pas");
  }
}

// Helmert uses only the first two pairs, whose halves are equal, and stops with 76; the affine fit
// needs all three, and the third differs by 0.001 in x, so it runs and fills store 0.
TEST_F(Transform, IdenticalPairsStopHelmertButNotAffine) {
  store(4, 20, 20, 1, 0, 0, 0.19, 0.19, [](int64_t x, int64_t, int64_t) { return float(x); });
  points({{0, 0, 0, 0}, {0.1, 0, 0.1, 0}, {0, 0.1, 0.001, 0.1}});
  h->answerBox("Geometrische Transformation", kIdOK);
  int32_t mode = 1;
  SUBGeoTransform(RMMat[4], 4, RMMat[0], 0, mode, "Helmert");
  EXPECT_EQ(FIXErrCode, 76);
  EXPECT_TRUE(logged(kIdentical));
  SUBGeoTransform(RMMat[4], 4, RMMat[0], 0, mode, "Affin");
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(RMOccupied[0], -1);
}

// Two coinciding control points make the system singular: the failure keeps
// its code in the error byte (the command did nothing), with or without box.
TEST_F(Transform, ASolverFailureKeepsItsCodeAndLeavesTheTargetAlone) {
  store(4, 20, 20, 1, 0, 0, 0.19, 0.19, [](int64_t x, int64_t, int64_t) { return float(x); });
  store(0, 5, 5, 1, 0, 0, 4, 4, [](int64_t, int64_t, int64_t) { return 7.0f; });
  points({{0.05, 0.05, 0, 0}, {0.05, 0.05, 0.1, 0.1}});
  // The solver is replaced by one that zeroes R and reports MATErrCode 21; the command must turn
  // that into its own code 77, reset MATErrCode to 0 and stop before any coefficient file or
  // dst.fix exists.
  GSVInversion = [](const MATMatrix&, MATMatrix& R, platform::StatusSink*, platform::ProgressSink*) {
    MatZeros(1, 1, R);
    MATErrCode = 21;
  };
  // All four combinations of quiet and large; quiet suppresses the box, so the box count taken
  // before each call is the reference.
  for (bool quiet : {false, true}) {
    for (bool large : {false, true}) {
      const size_t boxes = h->boxes().size();
      if (!quiet) h->answerBox("Geometrische Transformation", kIdOK);
      int32_t mode = 2;
      if (large)
        SUBGeoTransformLarge("src.fix", "dst.fix", mode, "Helmert", quiet);
      else
        SUBGeoTransform(RMMat[4], 4, RMMat[0], 0, mode, "Helmert", quiet);
      EXPECT_EQ(FIXErrCode, 77) << quiet << large;
      EXPECT_EQ(MATErrCode, 0);
      EXPECT_EQ(status(), kUnsolvable);
      if (quiet) {
        EXPECT_EQ(h->boxes().size(), boxes);
      } else {
        ASSERT_EQ(h->boxes().size(), boxes + 1);
        EXPECT_EQ(h->boxes().back().prompt, "Fehlercode 77: Passpunkte schlecht angeordnet.");
        EXPECT_EQ(h->boxes().back().title, "Geometrische Transformation");
      }
      EXPECT_FALSE(fs::exists(large ? "zz_tmp_he71.coe" : "zz_tmp_he61.coe"));
      EXPECT_FALSE(fs::exists("dst.fix"));
    }
  }
  EXPECT_EQ(RMHeader[0].ImgXXXX.lo, 5);
  EXPECT_EQ(RMMat[0].at(3, 3, 1), 7.0f);
}

// A NaN coordinate in the first pair raises a run-time fault inside the command, which it reports
// as code 86.
TEST_F(Transform, ARunTimeFaultEndsWith86) {
  store(4, 20, 20, 1, 0, 0, 0.19, 0.19, [](int64_t x, int64_t, int64_t) { return float(x); });
  points({{0, 0, std::nan(""), 0}, {0.1, 0, 0.2, 0}});
  int32_t mode = 1;
  SUBGeoTransform(RMMat[4], 4, RMMat[0], 0, mode, "Helmert");
  EXPECT_EQ(FIXErrCode, 86);
}

// The dispatcher's road: "Affin" rectifies the accumulator in place of itself
// (through store 4); "Affin/Groß" goes file to file and leaves store 0 alone.
TEST_F(Transform, DispatcherRunsBothVariants) {
  // On the 40×30 grid the tone runs from 43 to 140, so it also fits the byte file of the large
  // variant.
  auto tone = [](int64_t x, int64_t y, int64_t) { return float(40 + x + 2 * y); };
  store(0, 40, 30, 1, 0, 0, 0.39, 0.29, tone);
  // Base = control point shifted by (0.05, 0.02) and slightly sheared.
  points({{0.05, 0.05, 0.1, 0.07}, {0.3, 0.06, 0.352, 0.08}, {0.07, 0.25, 0.12, 0.27}});
  // The integer 1 is the mode, nearest neighbour, which the expected lambda below assumes.
  squeeze("Affin", "GEO", 1);
  ASSERT_EQ(FIXErrCode, 0) << status();
  EXPECT_NE(RMHeader[0].GeoSWPX, 0);
  // The inverse coefficients the command wrote map target geo coordinates back to source geo
  // coordinates.
  const MATMatrix inv = readMat("zz_tmp_af62.coe").m;
  int checked = 0;
  // Nearest neighbour: target pixel (i, j) holds the source pixel under its inverse image.
  const FIXHeader src = geotest::header(40, 30, 1, 0, 0, 0.39, 0.29);
  // Target pixel (i, j) goes to geo coordinates, through the inverse affine to source geo
  // coordinates, then to source pixel coordinates rounded to the nearest pixel; positions off the
  // 40×30 source give -1, which inside skips.
  auto expected = [&](const FIXHeader& tgt, int64_t i, int64_t j) {
    double gx = 0, gy = 0, sx = 0, sy = 0;
    FIXCoordImg2Geo(tgt, double(i), double(j), gx, gy);
    GEOPoint s;
    SUBGeoApplyAffine({gx, gy}, s, inv);
    FIXCoordGeo2Img(src, s.x, s.y, sx, sy);
    const int64_t x = std::llround(sx), y = std::llround(sy);
    return x >= 1 && x <= 40 && y >= 1 && y <= 30 ? tone(x, y, 1) : -1.0f;
  };
  auto inside = [&](float v) {
    if (v >= 0) ++checked;
    return v >= 0;
  };
  // 9 × 12 = 108 sample pixels; at least 30 must land on the source for the comparison to mean
  // anything.
  for (int64_t j = 5; j <= 45; j += 5)
    for (int64_t i = 5; i <= 60; i += 5)
      if (inside(expected(RMHeader[0], i, j))) {
        EXPECT_EQ(RMMat[0].at(i, j, 1), expected(RMHeader[0], i, j));
      }
  EXPECT_GE(checked, 30);

  // The large variant: BYTE file in, BYTE file out; store 0 untouched.
  FIXHeader hd = geotest::header(40, 30, 1, 0, 0, 0.39, 0.29, "BYTE");
  ByteMatrix bm;
  // Columns -15..56 and rows -15..46 are the 40×30 area plus a 16-pixel margin on each side.
  bm.redim(-15, 56, -15, 46, 1, 1, 0);
  for (int64_t y = 1; y <= 30; ++y)
    for (int64_t x = 1; x <= 40; ++x) bm.at(x, y, 1) = uint8_t(tone(x, y, 1));
  FIXBytWrite(hd, bm, "src.fix");
  ASSERT_EQ(FIXErrCode, 0);
  // Copies taken so that the large command can be shown to leave store 0 unchanged.
  const FIXHeader before = RMHeader[0];
  const ImageMatrix pixels = RMMat[0];
  squeeze("Affin/Groß", "NIL", 1, 0, 0, "src.fix", "dst.fix");
  ASSERT_EQ(FIXErrCode, 0) << status();
  EXPECT_EQ(RMHeader[0].GeoSWPX, before.GeoSWPX);
  EXPECT_EQ(RMMat[0].at(15, 15, 1), pixels.at(15, 15, 1));
  FIXHeader th;
  ByteMatrix tm;
  FIXBytRead(th, tm, "dst.fix");
  ASSERT_EQ(FIXErrCode, 0);
  checked = 0;
  for (int64_t j = 5; j <= 45; j += 5)
    for (int64_t i = 5; i <= 60; i += 5)
      if (inside(expected(th, i, j))) {
        // The byte cast is exact, since every expected tone lies within 43..140.
        EXPECT_EQ(tm.at(i, j, 1), uint8_t(expected(th, i, j)));
      }
  EXPECT_GE(checked, 30);
}

// ---- outside judge ----------------------------------------------------------------

// gdal_translate -gcp with exactly the family's pairs, then gdalwarp -order k
// onto our target grid; interior pixels of "Affin", "Quad-Polynom" and
// "Cub-Polynom" in modes 1, 2 and 4 agree within 1e-3.
TEST_F(Transform, AgreesWithGdalwarpThroughGroundControlPoints) {
  // Declares the Python modules and command-line tools the judge must have.
  QUOREL_NEED_JUDGES(.python = {"numpy", "osgeo.gdal", "scipy.ndimage"}, .tools = {"gdal_translate", "gdalwarp"});
  const int32_t X = 60, Y = 50;
  // Pixel size 0.01 and SW corner (0.1, 0.2) put the NE corner at (0.69, 0.69).
  const double px = 0.01, py = 0.01, swx = 0.1, swy = 0.2;
  auto image = [](int64_t x, int64_t y, int64_t) {
    // Outside 1..60 × 1..50 the image returns -9999, the nodata value the GeoTIFF declares.
    if (x < 1 || y < 1 || x > 60 || y > 50) return -9999.0f;
    return float(50 + 20 * std::sin(x / 7.0) * std::cos(y / 9.0) + 0.3 * x);
  };
  struct Family {
    const char* name;
    const char* coe;
    int pairs;
    int order;
  } families[] = {{"Affin", "af", 3, 1}, {"Quad-Polynom", "qu", 6, 2}, {"Cub-Polynom", "ku", 10, 3}};
  std::ostringstream p;
  // 17 significant digits carry every double into Python unchanged.
  p.precision(17);
  p << "X, Y, px, py, swx, swy = " << X << ", " << Y << ", " << px << ", " << py << ", " << swx << ", " << swy
    << "\nruns = []\n";
  for (const Family& f : families) {
    // Control points spread over the image; base points a smooth distortion.
    std::vector<std::vector<double>> rows;
    for (int i = 0; i < f.pairs; ++i) {
      // u and v lie in [0, 1], so the control points fall within x 0.15..0.64 and y 0.25..0.64,
      // inside the image's 0.1..0.69 and 0.2..0.69.
      const double u = 0.5 + 0.5 * std::sin(1.7 * i + 0.3), v = 0.5 + 0.5 * std::cos(2.3 * i + 0.9);
      const double x = swx + 0.05 + 0.49 * u, y = swy + 0.05 + 0.39 * v;
      const double dx = x - swx, dy = y - swy;
      // The dx·dy and dx² terms make the relation between control and base points non-affine.
      rows.push_back({x, y, 1.05 * x + 0.08 * dy + 0.15 * dx * dy + 0.02, 0.97 * y - 0.06 * dx + 0.1 * dx * dx - 0.01});
    }
    points(rows);
    p << "gcps = [";
    for (const auto& r : rows) p << "(" << r[0] << ", " << r[1] << ", " << r[2] << ", " << r[3] << "), ";
    p << "]\n";
    for (int32_t mode : {1, 2, 4}) {
      // Store 0 is reloaded each time because the previous command replaced it with its result.
      store(0, X, Y, 1, swx, swy, swx + px * (X - 1), swy + py * (Y - 1), image);
      squeeze(f.name, "GEO", mode);
      ASSERT_EQ(FIXErrCode, 0) << f.name << " " << status();
      const FIXHeader& t = RMHeader[0];
      const std::string out = std::string("dst_") + f.coe + std::to_string(mode) + ".f32";
      {
        std::ofstream o(out, std::ios::binary | std::ios::trunc);
        // Rows are written from y = 1 upward; row(y, 1) + (1 - xlo) steps past the margin to x =
        // 1, and TX × 4 bytes is one row of floats.
        for (int64_t y = 1; y <= t.ImgYYYY.lo; ++y)
          o.write(reinterpret_cast<const char*>(RMMat[0].row(y, 1) + (1 - RMMat[0].xlo())), t.ImgXXXX.lo * 4);
      }
      p << "runs.append(dict(file='" << out << "', order=" << f.order << ", mode=" << mode << ", gcps=gcps, TX="
        << t.ImgXXXX.lo << ", TY=" << t.ImgYYYY.lo << ", tsw=(" << fixCur(t.GeoSWPX) << ", " << fixCur(t.GeoSWPY)
        << "), tne=(" << fixCur(t.GeoNEPX) << ", " << fixCur(t.GeoNEPY) << ")))\n";
    }
  }
  {
    std::ofstream o("src.f32", std::ios::binary | std::ios::trunc);
    // The script reads warp.tif with [::-1], turning GDAL's top-down rows into the bottom-up order
    // of our files.
    for (int64_t y = Y; y >= 1; --y)  // rows from the top, as GDAL stores them
      for (int64_t x = 1; x <= X; ++x) {
        const float v = image(x, y, 1);
        o.write(reinterpret_cast<const char*>(&v), 4);
      }
  }
  // The script gives GDAL the pairs as ground control points in its pixel and line space (+0.5 for
  // pixel centres, lines counted from the top), warps onto our target grid widened by half a
  // pixel, and compares only pixels at least four pixels away from any nodata.
  p << R"PY(
import subprocess, sys
import numpy as np
from osgeo import gdal
from scipy import ndimage
src = np.fromfile("src.f32", dtype=np.float32).reshape(Y, X)
drv = gdal.GetDriverByName("GTiff")
ds = drv.Create("plain.tif", X, Y, 1, gdal.GDT_Float32)
b = ds.GetRasterBand(1); b.SetNoDataValue(-9999); b.WriteArray(src); ds = None
nepy = swy + (Y - 1) * py
worst = 0.0
for r in runs:
    # The interpolator samples at (x + 0.0003, y - 0.0002) pixels, y counting upwards.
    sx, sy = (0.0, 0.0) if r["mode"] == 1 else (0.0003, 0.0002)
    args = ["gdal_translate", "-q", "-of", "GTiff"]
    for (PX, PY, BX, BY) in r["gcps"]:
        args += ["-gcp", repr((PX - swx) / px + 0.5 + sx), repr((nepy - PY) / py + 0.5 + sy), repr(BX), repr(BY)]
    subprocess.run(args + ["plain.tif", "gcp.tif"], check=True)
    TX, TY, tsw, tne = r["TX"], r["TY"], r["tsw"], r["tne"]
    tpx = (tne[0] - tsw[0]) / (TX - 1); tpy = (tne[1] - tsw[1]) / (TY - 1)
    te = [tsw[0] - tpx / 2, tsw[1] - tpy / 2, tne[0] + tpx / 2, tne[1] + tpy / 2]
    res = {1: "near", 2: "bilinear", 4: "cubic"}[r["mode"]]
    subprocess.run(["gdalwarp", "-q", "-overwrite", "-order", str(r["order"]), "-et", "0", "-r", res, "-te"] +
                   [repr(v) for v in te] + ["-ts", str(TX), str(TY), "-wo", "XSCALE=1", "-wo", "YSCALE=1",
                   "-dstnodata", "-9999", "-ot", "Float32", "gcp.tif", "warp.tif"], check=True)
    ref = gdal.Open("warp.tif").ReadAsArray()[::-1]
    ours = np.fromfile(r["file"], dtype=np.float32).reshape(TY, TX)
    valid = (ours != -9999) & (ref != -9999)
    inner = ndimage.binary_erosion(valid, iterations=4)
    d = np.abs(ours[inner].astype(np.float64) - ref[inner].astype(np.float64))
    m = float(d.max()) if d.size else 1e9
    worst = max(worst, m)
    print(r["file"], "count", int(inner.sum()), "of", TX * TY, "max", m)
print("WORST", worst)
)PY";
  const judge::Verdict v = judge::python(p.str());
  ASSERT_TRUE(v.answered());
  const std::string& out = v.out;
  // WORST is the largest deviation over all runs; 1e-3 is the allowed limit.
  const size_t at = out.find("WORST ");
  ASSERT_NE(at, std::string::npos) << out;
  EXPECT_LE(std::stod(out.substr(at + 6)), 1e-3) << out;
  // "count 0 " would mean a run had no interior pixel left to compare.
  EXPECT_EQ(out.find("count 0 "), std::string::npos) << out;
}

}  // namespace
