// The combination by operator (pixel and geo alignment) and the insertion of
// a tile into a mosaic.
#include <algorithm>
#include <cmath>

#include "core/QMSQUEEZ.h"
#include "platform/fault.h"
#include "raster/PointOpsCommands.h"
#include "raster/QPSUBARI.h"
#include "raster_test_util.h"

namespace {

using rastertest::bitEqual;
using rastertest::noise;
using rastertest::readRaw;
using rastertest::runPython;
using rastertest::writeRaw;

int64_t combineCur(double v) { return static_cast<int64_t>(std::llround(v * 10000.0)); }

class CombineTest : public rastertest::RasterTest {
 protected:
  // Corners of store k: south-west and north-east pixel centres.
  static void corners(int k, double swx, double swy, double nex, double ney) {
    RMHeader[k].GeoSWPX = combineCur(swx);
    RMHeader[k].GeoSWPY = combineCur(swy);
    RMHeader[k].GeoNEPX = combineCur(nex);
    RMHeader[k].GeoNEPY = combineCur(ney);
  }
  // One-pixel-row operands: A and B of n pixels holding a[i], b[i] at x = i + 1.
  void pair(const std::vector<float>& a, const std::vector<float>& b) {
    const auto n = static_cast<int64_t>(a.size());
    makeStore(4, n, 1, 1, [&](int64_t x, int64_t y, int64_t) { return y == 1 && x >= 1 && x <= n ? a[x - 1] : 0.0f; });
    makeStore(8, n, 1, 1, [&](int64_t x, int64_t y, int64_t) { return y == 1 && x >= 1 && x <= n ? b[x - 1] : 0.0f; });
    corners(4, 1, 1, static_cast<double>(n), 1);
    corners(8, 1, 1, static_cast<double>(n), 1);
  }
  static std::vector<float> row1(size_t n) {
    std::vector<float> r;
    for (size_t x = 1; x <= n; ++x) r.push_back(RMMat[0].at(static_cast<int64_t>(x), 1, 1));
    return r;
  }
  bool logHas(const std::string& t) const {
    return std::find(hf.text2.log.begin(), hf.text2.log.end(), t) != hf.text2.log.end();
  }
};

TEST_F(CombineTest, OperatorsOnWorkedValues) {
  struct Case {
    const char* keyword;
    std::vector<float> a, b, out;
  };
  const Case cases[] = {
      {"ADD", {-9999, 1.5f}, {10, 2}, {-9989, 3.5f}},
      {"madd", {-9999, -9999, 4, 4}, {10, -9999, -9999, 10}, {10, -9999, 4, 7}},
      {"Sub", {1}, {3}, {-2}},
      {"MUL", {1.5f}, {-2}, {-3}},
      {"DIV", {1, 3}, {0, 2}, {1E7f, 1.5f}},
      {"ARCTAN", {0, 1}, {0, 1}, {0, static_cast<float>(std::atan(1.0))}},
      {"INTDIV", {7.5f, -7, 7, 7}, {2, 2, 0, 0.4f}, {4, -3, 7, 7}},
      {"MOD", {-7, 7, 7.5f}, {2, 0.4f, 3}, {-1, 0, 2}},
      {"GEOADD", {3, -3}, {4, 0}, {5, 3}},
      {"AND", {6.5f, -1}, {3, 12}, {2, 12}},
      {"OR", {4, 2.5f}, {1, 1}, {5, 3}},
      {"MIN", {1, 5}, {2, -5}, {1, -5}},
      {"max", {1, 5}, {2, -5}, {2, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keyword);
    pair(c.a, c.b);
    hf.text2.log.clear();
    SUBAriCombine(RMMat[4], 4, RMMat[8], 8, RMMat[0], 0, c.keyword);
    EXPECT_EQ(FIXErrCode, 0);
    EXPECT_EQ(row1(c.a.size()), c.out);
    EXPECT_TRUE(logHas(std::string("Bildverknüpfung in Bildkoordinaten (") + c.keyword + "), Band I: Adresse 0"));
    EXPECT_EQ(hf.text2.log.back(), "Bildverknüpfung in Bildkoordinaten (" + std::string(c.keyword) +
                                       "), Band I: Adresse 0");  // no closing text
  }
  EXPECT_NEAR(static_cast<double>(std::atan(1.0f)), 0.785398, 1e-6);
}

TEST_F(CombineTest, PixelForPixelIncludesTheMarginAndUnknownKeywordsGiveZero) {
  makeStore(4, 4, 3, 2, noise);
  makeStore(8, 4, 3, 2, [](int64_t x, int64_t y, int64_t b) { return noise(y, x, b + 5); });
  corners(4, 10, 20, 13, 22);
  corners(8, 10, 20, 13, 22);
  RMHeader[4].ComTitl = "A";
  SUBAriCombine(RMMat[4], 4, RMMat[8], 8, RMMat[0], 0, "Sub");
  EXPECT_EQ(RMHeader[0], RMHeader[4]);
  EXPECT_EQ(RMOccupied[0], -1);
  for (int64_t i = 0; i < RMMat[0].size(); ++i) ASSERT_EQ(RMMat[0].data()[i], RMMat[4].data()[i] - RMMat[8].data()[i]);
  EXPECT_TRUE(logHas("Bildverknüpfung in Bildkoordinaten (Sub), Band II: Adresse 0"));

  SUBAriCombine(RMMat[4], 4, RMMat[8], 8, RMMat[0], 0, "XOR");
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_TRUE(std::all_of(RMMat[0].data(), RMMat[0].data() + RMMat[0].size(), [](float v) { return v == 0.0f; }));

  // A corner differing in the fourth decimal switches to geo coordinates.
  RMHeader[8].GeoNEPY += 1;
  hf.text2.log.clear();
  SUBAriCombine(RMMat[4], 4, RMMat[8], 8, RMMat[0], 0, "Add");
  EXPECT_TRUE(logHas("Bildverknüpfung in Geokoordinaten (Add), Band I: Adresse 0"));
}

// Sampling positions in B: u = 0.9 outside, 1.0 column 1, 1.5 column 2, 2.5
// column 2. B's pixels are 10 geo units wide from 0; A's pixel centres sit at
// the chosen positions.
TEST_F(CombineTest, GeoSamplingNearestPixelOnUnroundedPositions) {
  makeStore(8, 4, 1, 1, [](int64_t x, int64_t, int64_t) { return static_cast<float>(100 * x); });
  corners(8, 0, 0, 30, 0);
  // A: 4 columns at u = 0.9, 1.0, ... step 0.1 is not reachable with a
  // single grid, so use two A images.
  struct Case {
    double sw, ne;  // A's corners in x (4 columns)
    std::vector<float> expectAdd;
  };
  // A's columns at u = 0.9, 1.1, 1.3, 1.5 and at u = 1.0, 1.5, 2.0, 2.5.
  const Case cases[] = {{-1, 5, {1, 101, 101, 201}}, {0, 15, {101, 201, 201, 201}}};
  for (const Case& c : cases) {
    makeStore(4, 4, 1, 1, [](int64_t, int64_t, int64_t) { return 1.0f; });
    corners(4, c.sw, 0, c.ne, 0);
    for (const char* kw : {"ADD", "MUL", "MIN", "MAX", "MADD", "INTDIV", "GEOADD"}) {
      SUBAriCombine(RMMat[4], 4, RMMat[8], 8, RMMat[0], 0, kw);
      for (size_t i = 0; i < 4; ++i) {
        const float b = c.expectAdd[i] - 1.0f;  // the sampled B, 0 outside
        const bool out = b == 0.0f;
        const std::string k = kw;
        float want = 1.0f + b;
        if (k == "MUL") want = b;
        if (k == "MIN") want = out ? 1.0f : std::min(1.0f, b);
        if (k == "MAX") want = out ? 1.0f : std::max(1.0f, b);
        if (k == "MADD") want = out ? 1.0f : (1.0f + b) / 2.0f;
        if (k == "INTDIV") want = out ? 1.0f : 0.0f;
        if (k == "GEOADD") want = out ? 1.0f : static_cast<float>(std::sqrt(1.0 + double(b) * b));
        EXPECT_EQ(RMMat[0].at(static_cast<int64_t>(i + 1), 1, 1), want) << kw << " column " << i + 1;
      }
    }
  }
  // A's margin maps outside B: "ADD" keeps A there.
  EXPECT_EQ(RMMat[0].at(-15, 1, 1), 1.0f);
}

// The sampled column and row are worked out once; the result must be what a
// conversion per pixel gives.
TEST_F(CombineTest, GeoModeEqualsPerPixelConversion) {
  makeStore(4, 23, 17, 2, noise);
  makeStore(8, 13, 11, 2, [](int64_t x, int64_t y, int64_t b) { return noise(x + 7, y, b); });
  corners(4, 1000.1234, 500.5, 1022.7, 519.3);
  corners(8, 1003.3, 503.25, 1019.9, 515.0);
  SUBAriCombine(RMMat[4], 4, RMMat[8], 8, RMMat[0], 0, "add");
  ASSERT_EQ(FIXErrCode, 0);
  const FIXHeader &hA = RMHeader[4], &hB = RMHeader[8];
  for (int64_t b = 1; b <= 2; ++b)
    for (int64_t y = -15; y <= 17 + 16; ++y)
      for (int64_t x = -15; x <= 23 + 16; ++x) {
        double gx, gy, u, v;
        FIXCoordImg2Geo(hA, double(x), double(y), gx, gy);
        FIXCoordGeo2Img(hB, gx, gy, u, v);
        const bool in = u >= 1 && u <= 13 && v >= 1 && v <= 11;
        const float bv = in ? RMMat[8].at(std::lrint(u), std::lrint(v), b) : 0.0f;
        ASSERT_EQ(RMMat[0].at(x, y, b), RMMat[4].at(x, y, b) + bv) << x << "," << y << "," << b;
      }
}

TEST_F(CombineTest, ColourModelMismatchAskedWithOkOrCancel) {
  makeStore(4, 3, 2, 3, noise);
  makeStore(8, 3, 2, 1, [](int64_t, int64_t, int64_t) { return 1.0f; });
  RMHeader[4].RadMode = "RGB";
  RMHeader[8].RadMode = "MONO";
  RMMat[0].redimImage(1, 1, 1, 5.0f);

  h->answerBox("Arithmetisch-logische Verknüpfung", platform::kIdCancel);
  SUBAriCombine(RMMat[4], 4, RMMat[8], 8, RMMat[0], 0, "Add");
  ASSERT_EQ(h->boxes().size(), 1u);
  EXPECT_EQ(h->boxes()[0].prompt, "Quellbilder haben abweichende Chromatiken. Monochromatische Ausführung");
  EXPECT_TRUE(platform::msgBoxHasCancel(h->boxes()[0].flags));
  EXPECT_EQ(FIXErrCode, 91);
  EXPECT_EQ(RMMat[0].at(1, 1, 1), 5.0f);  // no pixel written
  EXPECT_EQ(RMHeader[0], RMHeader[4]);
  EXPECT_EQ(RMOccupied[0], -1);

  FIXErrCode = 0;
  h->answerBox("Arithmetisch-logische Verknüpfung", platform::kIdOK);
  SUBAriCombine(RMMat[4], 4, RMMat[8], 8, RMMat[0], 0, "Add");
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(RMMat[0].nb(), 1);
  EXPECT_EQ(RMHeader[0].RadMode.trimmed(), "MONO");
  EXPECT_EQ(RMHeader[0].ImgNofB.lo, 1);
  EXPECT_EQ(RMMat[0].at(2, 2, 1), noise(2, 2, 1) + 1.0f);
}

TEST_F(CombineTest, BadOperandsAndFaults) {
  // B with fewer bands under the same colour model: refused before the loops.
  makeStore(4, 3, 2, 3, noise);
  makeStore(8, 3, 2, 1, noise);
  SUBAriCombine(RMMat[4], 4, RMMat[8], 8, RMMat[0], 0, "Add");
  EXPECT_EQ(FIXErrCode, 72);

  // Rounded values outside 32 bits, results beyond the single range.
  struct Case {
    const char* keyword;
    float a, b;
  };
  for (const Case& c : {Case{"INTDIV", 3e9f, 1}, Case{"MOD", 1, -3e9f}, Case{"AND", -3e9f, 1}, Case{"OR", 1, 3e9f},
                        Case{"INTDIV", -2147483648.0f, -1}, Case{"DIV", 1e38f, 0}, Case{"MUL", 1e38f, 1e38f},
                        Case{"ADD", 3e38f, 3e38f}, Case{"AND", NAN, 1}}) {
    SCOPED_TRACE(c.keyword);
    pair({5, c.a, 5}, {1, c.b, 1});
    FIXErrCode = 0;
    SUBAriCombine(RMMat[4], 4, RMMat[8], 8, RMMat[0], 0, c.keyword);
    EXPECT_EQ(FIXErrCode, 86);
    EXPECT_EQ(RMMat[0].at(2, 1, 1), 0.0f);
    for (int64_t i = 0; i < RMMat[0].size(); ++i) ASSERT_TRUE(std::isfinite(RMMat[0].data()[i]));
  }
  // In the test generation the fault reaches the caller.
  GLBTestGeneration = -1;
  pair({3e9f}, {1});
  EXPECT_THROW(SUBAriCombine(RMMat[4], 4, RMMat[8], 8, RMMat[0], 0, "AND"), platform::RuntimeFault);
}

TEST_F(CombineTest, DispatcherCommandsPassTheirKeyword) {
  CMDUnbindAll();
  rasterPointOpsBindCommands();
  pair({7, 1}, {2, 4});
  RMFileName[4] = "<A>";
  makeStore(0, 2, 1, 1, [](int64_t x, int64_t y, int64_t) { return x == 1 && y == 1 ? 7.0f : (x == 2 && y == 1 ? 1.0f : 0.0f); });
  RMHeader[0] = RMHeader[4];
  RMFileName[0] = "<A>";
  RMFileName[8] = "<B>";
  std::string name = "IntDiv", type = "BIN", s1, s2;
  int32_t i1 = 0, i2 = 0, i3 = 0, i4 = 0;
  double r1 = 0, r2 = 0;
  Squeeze(name, type, i1, i2, i3, i4, r1, r2, s1, s2);
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(row1(2), (std::vector<float>{3, 0}));  // 7 \ 2, 1 \ 4
  EXPECT_TRUE(logHas("Bildverknüpfung in Bildkoordinaten (Intdiv), Band I: Adresse 0"));
  CMDUnbindAll();
}

// numpy float32 (float64 where the operator says so) over noisy arrays.
const char* kCombineReference = R"(
import sys, numpy as np
a, b, out, op = sys.argv[1:5]
np.seterr(all='ignore')
A = np.fromfile(a, np.float32); B = np.fromfile(b, np.float32)
f32 = np.float32
E = f32(-9999)
if op == 'ADD': R = A + B
elif op == 'SUB': R = A - B
elif op == 'MUL': R = A * B
elif op == 'DIV': R = A / np.where(B == 0, f32(1e-7), B)
elif op == 'MADD': R = np.where((A == E) & (B == E), E, np.where(A == E, B, np.where(B == E, A, (A + B) / f32(2))))
elif op == 'GEOADD': R = np.sqrt(A.astype(np.float64) ** 2 + B.astype(np.float64) ** 2)
elif op == 'ARCTAN': R = np.arctan(A.astype(np.float64) / np.where(B == 0, f32(1e-7), B).astype(np.float64))
elif op in ('INTDIV', 'MOD', 'AND', 'OR'):
    ia = np.rint(A).astype(np.int64); ib = np.rint(B).astype(np.int64); d = np.where(ib == 0, 1, ib)
    if op == 'INTDIV': R = np.sign(ia) * np.sign(d) * (np.abs(ia) // np.abs(d))
    elif op == 'MOD': R = np.fmod(ia, d)
    elif op == 'AND': R = ia & ib
    else: R = ia | ib
elif op == 'MIN': R = np.where(B < A, B, A)
elif op == 'MAX': R = np.where(B > A, B, A)
R.astype(f32).tofile(out)
)";

TEST_F(CombineTest, OperatorsMatchNumpy) {
  for (const char* op : {"ADD", "SUB", "MUL", "DIV", "MADD", "GEOADD", "ARCTAN", "INTDIV", "MOD", "AND", "OR", "MIN",
                         "MAX"}) {
    SCOPED_TRACE(op);
    makeStore(4, 29, 6, 2, [](int64_t x, int64_t y, int64_t b) { return (x + y) % 7 == 0 ? -9999.0f : noise(x, y, b) * 3; });
    makeStore(8, 29, 6, 2, [](int64_t x, int64_t y, int64_t b) {
      return (x * y) % 11 == 0 ? 0.0f : ((x - y) % 5 == 0 ? -9999.0f : noise(y, x, b));
    });
    SUBAriCombine(RMMat[4], 4, RMMat[8], 8, RMMat[0], 0, op);
    ASSERT_EQ(FIXErrCode, 0);
    writeRaw("combine_a.raw", RMMat[4]);
    writeRaw("combine_b.raw", RMMat[8]);
    ASSERT_TRUE(runPython("combine_ref.py", kCombineReference,
                          std::string("combine_a.raw combine_b.raw combine_out.raw ") + op));
    EXPECT_TRUE(bitEqual(RMMat[0], readRaw("combine_out.raw")));
  }
}

// ---- insertion of a tile ------------------------------------------------------

class InsertTest : public CombineTest {
 protected:
  // Mosaic D (store 0): 10 x 8 pixels of size 1 from (100, 200), value d.
  void mosaic(float d) {
    makeStore(0, 10, 8, 1, [d](int64_t, int64_t, int64_t) { return d; });
    corners(0, 100, 200, 109, 207);
  }
  // Tile S (store 24): 3 x 2 from (swx, swy), values from f.
  void tile(double swx, double swy, const std::function<float(int64_t, int64_t)>& f, int64_t bands = 1) {
    makeStore(24, 3, 2, bands, [&](int64_t x, int64_t y, int64_t) { return f(x, y); });
    corners(24, swx, swy, swx + 2, swy + 1);
  }
};

TEST_F(InsertTest, EmptyTakesDataAndDataAveragesAndEmptySourceLeaves) {
  const float e = -500.0f;
  mosaic(e);
  RMMat[0].at(4, 3, 1) = -9999.0f;
  RMMat[0].at(5, 3, 1) = 10.0f;
  RMMat[0].at(6, 3, 1) = 10.0f;
  // Tile columns 1..3 at mosaic 4..6, rows 1..2 at 3..4.
  tile(103, 202, [](int64_t x, int64_t y) {
    if (y == 1) return x == 1 ? 7.0f : (x == 2 ? 20.0f : -9999.0f);
    return x == 1 ? -500.0f : 1.0f;
  });
  RMMat[24].at(-3, 1, 1) = 99.0f;  // S's margin is not inserted
  SUBAriInsertImage(RMMat[24], 24, RMMat[0], 0, e);
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(RMMat[0].at(4, 3, 1), 7.0f);   // empty (-9999) takes the source
  EXPECT_EQ(RMMat[0].at(5, 3, 1), 15.0f);  // data + data: mean
  EXPECT_EQ(RMMat[0].at(6, 3, 1), 10.0f);  // -9999 over data leaves it
  EXPECT_EQ(RMMat[0].at(4, 4, 1), -500.0f);  // e over e: takes e
  EXPECT_EQ(RMMat[0].at(5, 4, 1), 1.0f);
  EXPECT_EQ(RMMat[0].at(0, 3, 1), e);
  EXPECT_TRUE(hf.text2.log.empty());  // no closing text (and rows 1..2 show no progress)
}

TEST_F(InsertTest, RefusalsLeaveTheMosaicUntouched) {
  struct Case {
    double swx;
    int64_t bands;
    uint8_t code;
    const char* text;
  };
  const Case cases[] = {
      {103.5, 1, 69, "Bild einsetzen: Wegen fehlender Pixelidentität abgelehnt."},
      {103.0004, 1, 0, nullptr},  // within half a thousandth of a pixel
      {103, 2, 54, "Bild einsetzen: Wegen ungleicher Bandanzahlen abgelehnt."},
      {103.5, 2, 69, "Bild einsetzen: Wegen fehlender Pixelidentität abgelehnt."},  // identity first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.swx);
    mosaic(-9999);
    tile(c.swx, 202, [](int64_t, int64_t) { return 3.0f; }, c.bands);
    FIXErrCode = 0;
    SUBAriInsertImage(RMMat[24], 24, RMMat[0], 0, -9999.0f);
    EXPECT_EQ(FIXErrCode, c.code);
    if (c.text) {
      EXPECT_EQ(hf.text2.text(), c.text);
      EXPECT_EQ(RMMat[0].at(4, 3, 1), -9999.0f);
    } else {
      EXPECT_EQ(RMMat[0].at(4, 3, 1), 3.0f);
    }
  }
}

TEST_F(InsertTest, NeighbouringTilesAndPositionsOutsideTheMosaic) {
  mosaic(0);
  // Two tiles sharing their edge column 6 (mosaic), inserted into e = 0.
  tile(103, 202, [](int64_t, int64_t) { return 4.0f; });
  SUBAriInsertImage(RMMat[24], 24, RMMat[0], 0, 0.0f);
  tile(105, 202, [](int64_t x, int64_t) { return x == 1 ? 8.0f : 2.0f; });
  RMMat[24].at(1, 2, 1) = -9999.0f;
  SUBAriInsertImage(RMMat[24], 24, RMMat[0], 0, 0.0f);
  EXPECT_EQ(RMMat[0].at(6, 3, 1), 6.0f);  // averaged into the shared column
  EXPECT_EQ(RMMat[0].at(6, 4, 1), 4.0f);  // the other's -9999 leaves it
  EXPECT_EQ(RMMat[0].at(7, 3, 1), 2.0f);

  // A tile reaching beyond D's array, margin included: skipped there.
  tile(100 + 24, 200 + 22, [](int64_t, int64_t) { return 9.0f; });
  SUBAriInsertImage(RMMat[24], 24, RMMat[0], 0, 0.0f);
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(RMMat[0].at(25, 23, 1), 9.0f);
  EXPECT_EQ(RMMat[0].at(26, 24, 1), 9.0f);

  // A mean beyond the single range is a fault; the rest of D stays.
  mosaic(3e38f);
  tile(103, 202, [](int64_t, int64_t) { return 3e38f; });
  SUBAriInsertImage(RMMat[24], 24, RMMat[0], 0, 0.0f);
  EXPECT_EQ(FIXErrCode, 86);
  EXPECT_EQ(RMMat[0].at(4, 3, 1), 3e38f);
}

}  // namespace
