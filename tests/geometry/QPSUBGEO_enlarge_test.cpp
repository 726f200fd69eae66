// Enlargement, rotation and rotation-stretch.
#include "geometry/QPSUBGEO_enlarge.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "core/QDGLOBAL.h"
#include "core/QPSUBDAT.h"
#include "fixlib/FIXLIB.h"
#include "fixlib/ImageMatrix.h"
#include "geometry/QPSUBGEO.h"
#include "geometry/QPSUBGEO_interp.h"
#include "geometry/QPSUBGRS.h"
#include "matlib/MATLIB.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/fault.h"
#include "tests/geometry/geo_command_fixture.h"
#include "tests/judge.h"

namespace {

using geotest::GeoCommand;
using platform::kIdOK;
namespace fs = std::filesystem;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

float ramp(int64_t x, int64_t y, int64_t b) { return float(3 * x + 5 * y + 100 * b); }

// The Helmert coefficients of a transform that moves nothing.
// The Helmert coefficients that turn by `degrees` about the origin (0: move
// nothing).
MATMatrix helmertTurn(double degrees) {
  MATMatrix m;
  MatZeros(4, 1, m);
  m(1, 1) = std::cos(degrees * std::numbers::pi / 180);
  m(2, 1) = std::sin(degrees * std::numbers::pi / 180);
  return m;
}

MATMatrix helmertIdentity() { return helmertTurn(0); }

// Writes src.fix: a BYTE image with this header, every pixel `value`.
void writeFlatSource(FIXHeader hd, uint8_t value) {
  ByteMatrix m;
  m.redim(-15, hd.ImgXXXX.lo + 16, -15, hd.ImgYYYY.lo + 16, 1, 1, value);
  FIXBytWrite(hd, m, "src.fix");
}

class Enlarge : public GeoCommand {
 protected:
  void enlarge(double fx, double fy, int32_t method) { SUBGeoEnlarge(RMMat[4], 4, RMMat[0], 0, fx, fy, method); }
};

TEST_F(Enlarge, SizeAndCornersKeepTheOuterPixelCentres) {
  struct Case {
    int32_t X;
    double f;
    int32_t want;
  } cases[] = {{101, 3, 301}, {10, 0.5, 6}, {800, 2, 1599}, {800, 0.5, 401}, {1, 7, 1}, {1, 0.3, 1}, {4, 1, 4}};
  for (const Case& c : cases) {
    store(4, c.X, 3, 1, 10, 20, 10 + 0.01 * (c.X - 1), 20.02, ramp);
    enlarge(c.f, 1, 1);
    ASSERT_EQ(FIXErrCode, 0) << c.X << " " << c.f;
    const FIXHeader& t = RMHeader[0];
    EXPECT_EQ(t.ImgXXXX.lo, c.want) << c.X << " " << c.f;
    EXPECT_EQ(t.ImgYYYY.lo, 3);
    EXPECT_EQ(t.GeoSWPX, 100000);
    EXPECT_EQ(t.GeoSWPY, 200000);
    EXPECT_EQ(t.GeoNEPX, std::llround((10 + (c.want - 1) * 0.01 / c.f) * 10000)) << c.X << " " << c.f;
    EXPECT_EQ(t.GeoNEPY, 200200);
    EXPECT_EQ(RMOccupied[0], -1);
    EXPECT_EQ(RMMat[0].xhi(), c.want + 16);
  }
  EXPECT_EQ(status(), "Bildgeometrievergrößerung: Fertig.");
}

// Factor 1, nearest neighbour: the interior is the source; the outermost
// margin row and column keep the clear value, the rest of the margin comes
// from the extrapolated source margin.
TEST_F(Enlarge, FactorOneNearestKeepsTheImage) {
  FIXClearValue = -5555.0f;
  store(4, 12, 9, 2, 0, 0, 0.11, 0.08, ramp);
  enlarge(1, 1, 1);
  ASSERT_EQ(FIXErrCode, 0);
  const ImageMatrix& t = RMMat[0];
  for (int64_t b = 1; b <= 2; ++b)
    for (int64_t y = -15; y <= 9 + 15; ++y)
      for (int64_t x = -15; x <= 12 + 15; ++x) ASSERT_EQ(t.at(x, y, b), ramp(x, y, b)) << x << "," << y;
  for (int64_t x = -15; x <= 28; ++x) EXPECT_EQ(t.at(x, 25, 1), -5555.0f);
  for (int64_t y = -15; y <= 25; ++y) EXPECT_EQ(t.at(28, y, 2), -5555.0f);
}

// Bilinear on a plane gives the plane at the sampled position (with the
// interpolator's fixed shift), also in the margins from the extrapolated source.
TEST_F(Enlarge, BilinearOnAPlaneAndTheEmptyMargin) {
  struct Case {
    double fx, fy;
    int64_t NX, NY;
    bool someEmpty;
  } cases[] = {{2.5, 1.5, 49, 24, false}, {0.4, 0.5, 9, 9, true}};
  for (const Case& c : cases) {
    store(4, 20, 16, 1, 0, 0, 0.19, 0.15, [](int64_t x, int64_t y, int64_t) {
      return (x < 1 || y < 1 || x > 20 || y > 16) ? -9999.0f : float(2 * x + 3 * y);
    });
    enlarge(c.fx, c.fy, 2);
    ASSERT_EQ(FIXErrCode, 0);
    const int64_t NX = RMHeader[0].ImgXXXX.lo, NY = RMHeader[0].ImgYYYY.lo;
    EXPECT_EQ(NX, c.NX);
    EXPECT_EQ(NY, c.NY);
    const ImageMatrix& t = RMMat[0];
    int inner = 0, empty = 0;
    for (int64_t j = -15; j <= NY + 16; ++j) {
      for (int64_t i = -15; i <= NX + 16; ++i) {
        const double sx = (i - 1) / c.fx + 1.000001, sy = (j - 1) / c.fy + 1.000001;
        if (sx <= -12 || sy <= -12 || sx >= 20 + 13 || sy >= 16 + 13) {
          ASSERT_EQ(t.at(i, j, 1), -9999.0f) << i << "," << j;
          ++empty;
        } else if (sx > -11 && sy > -11 && sx < 31 && sy < 27) {
          ASSERT_NEAR(t.at(i, j, 1), 2 * (sx + 0.0003) + 3 * (sy - 0.0002), 2e-3) << i << "," << j;
          ++inner;
        }
      }
    }
    EXPECT_GT(inner, 300);
    EXPECT_EQ(empty > 100, c.someEmpty);
    // The source margin was extrapolated in place.
    EXPECT_EQ(RMMat[4].at(-3, 5, 1), float(2 * -3 + 3 * 5));
  }
}

TEST_F(Enlarge, RefusedParametersLeaveTheTargetAlone) {
  store(4, 10, 10, 1, 0, 0, 9, 9, ramp);
  store(0, 3, 3, 1, 0, 0, 2, 2, [](int64_t, int64_t, int64_t) { return 7.0f; });
  struct Case {
    double fx, fy;
    uint8_t code;
  } cases[] = {{0, 1, 97},    {1, -2, 97},     {kNaN, 1, 97}, {1, kInf, 97},
               {-kInf, 1, 97}, {30000, 1, 74}, {1, 29128, 74}};
  for (const Case& c : cases) {
    enlarge(c.fx, c.fy, 2);
    EXPECT_EQ(FIXErrCode, c.code) << c.fx << " " << c.fy;
    EXPECT_EQ(RMHeader[0].ImgXXXX.lo, 3);
    EXPECT_EQ(RMMat[0].at(2, 2, 1), 7.0f);
  }
  SUBGeoEnlarge(RMMat[4], 4, RMMat[4], 4, 2, 2, 1);
  EXPECT_EQ(FIXErrCode, 97);
}

// A source array smaller than its header is a run-time fault: 86.
TEST_F(Enlarge, FaultsAndAbort) {
  store(4, 10, 10, 1, 0, 0, 9, 9, ramp);
  RMHeader[4].ImgXXXX.lo = 50;
  enlarge(2, 2, 1);
  EXPECT_EQ(FIXErrCode, 86);

  // An abort at row 20 keeps the rows done; the rest stays empty.
  store(4, 30, 30, 1, 0, 0, 29, 29, ramp);
  const int64_t before = h->doEventsCalls();
  enlarge(2, 2, 1);
  ASSERT_EQ(FIXErrCode, 0);
  const int64_t polls = h->doEventsCalls() - before;  // the last four: rows 0, 20, 40, 60
  h->onDoEvents(static_cast<int>(polls - 2), [] { FIXAbortSignal = -1; });
  enlarge(2, 2, 1);
  EXPECT_EQ(FIXErrCode, 90);
  EXPECT_EQ(RMHeader[0].ImgXXXX.lo, 59);
  int64_t last = -16;
  for (int64_t j = -15; j <= 75; ++j)
    if (RMMat[0].at(21, j, 1) != -9999.0f) last = j;
  EXPECT_EQ(last, 20);
}

TEST_F(Enlarge, DispatcherKeysPassTheirFactors) {
  struct Case {
    const char* name;
    double r1, r2;
    int32_t X, Y;
  } cases[] = {{"Vergrößerung", 2, 0, 19, 11}, {"VergrößerungXY", 2, 3, 19, 16}, {"Verkleinerung", 0.5, 0, 6, 4}};
  for (const Case& c : cases) {
    store(0, 10, 6, 1, 0, 0, 9, 5, ramp);
    squeeze(c.name, "GEO", 1, c.r1, c.r2);
    ASSERT_EQ(FIXErrCode, 0) << c.name;
    EXPECT_EQ(RMHeader[0].ImgXXXX.lo, c.X) << c.name;
    EXPECT_EQ(RMHeader[0].ImgYYYY.lo, c.Y) << c.name;
  }
}

// ---- rotation -----------------------------------------------------------------

class Rotate : public GeoCommand {
 protected:
  // Store 4: 41 x 31 over (100, 200) .. (100.4, 200.3), centre (100.2, 200.15).
  void source() {
    store(4, 41, 31, 1, 100, 200, 100.4, 200.3, [](int64_t x, int64_t y, int64_t) { return float(x + 2 * y); });
  }
  static constexpr double Xc = 100.2, Yc = 200.15;
};

TEST_F(Rotate, HelmertPairsAndVectors) {
  struct Case {
    double angle;
    std::vector<double> forward;
  } cases[] = {
      {0, {1, 0, 0, 0}},
      {90, {0, 1, Xc - Yc, Xc + Yc}},
      {180, {-1, 0, 2 * Xc, 2 * Yc}},
  };
  for (const Case& c : cases) {
    source();
    SUBGeoRotate(RMMat[4], 4, RMMat[0], 0, c.angle, 1);
    ASSERT_EQ(FIXErrCode, 0) << c.angle;
    const auto pas = readMat("zz_tmp_ro00.pas");
    EXPECT_EQ(pas.comment, "QUOREL Passpunktdatei (Drehung)");
    ASSERT_EQ(pas.m.rows(), 2);
    EXPECT_DOUBLE_EQ(pas.m(1, 1), Xc);
    EXPECT_DOUBLE_EQ(pas.m(2, 2), Yc + 1000);
    const auto fwd = readMat("zz_tmp_ro01.coe"), inv = readMat("zz_tmp_ro02.coe");
    EXPECT_EQ(fwd.comment, "QUOREL Koeffizientendatei -- letzte Originaltransformation (von Drehung)");
    EXPECT_EQ(inv.comment, "QUOREL Koeffizientendatei -- letzte Inverstansformation (von Drehung)");
    EXPECT_EQ(fwd.u1, 1);
    EXPECT_EQ(fwd.u2, 1);
    ASSERT_EQ(fwd.m.rows(), 4);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(fwd.m(k + 1, 1), c.forward[size_t(k)], 1e-6) << c.angle << " " << k;
    // North of the centre goes onto the angle's direction (clockwise from north).
    GEOPoint t;
    SUBGeoApplyHelmert({Xc, Yc + 1}, t, fwd.m);
    const double a = c.angle * 3.14159265358979 / 180;
    EXPECT_NEAR(t.x, Xc + std::sin(a), 1e-6);
    EXPECT_NEAR(t.y, Yc + std::cos(a), 1e-6);
  }
  // 180 degrees, nearest neighbour: the picture turned about its centre.
  for (int64_t y = 1; y <= 31; y += 5)
    for (int64_t x = 1; x <= 41; x += 4) {
      double gx = 0, gy = 0, tx = 0, ty = 0;
      FIXCoordImg2Geo(RMHeader[4], double(x), double(y), gx, gy);
      FIXCoordGeo2Img(RMHeader[0], 2 * Xc - gx, 2 * Yc - gy, tx, ty);
      EXPECT_EQ(RMMat[0].at(std::llround(tx), std::llround(ty), 1), float(x + 2 * y)) << x << "," << y;
    }
}

TEST_F(Rotate, StretchPairsUseDoublePrecisionAndRestoreTheOption) {
  int32_t seen = 0;
  GSVInversion = [&seen](const MATMatrix& A, MATMatrix& R, platform::StatusSink* s, platform::ProgressSink* p) {
    seen = OPTMatAriTyp;
    MatInvers(A, R, s, p);
  };
  struct Case {
    double scale, angle, slant;
    std::vector<double> forward;
  } cases[] = {
      {200, 0, 0, {2, 0, -Xc, 0, 2, -Yc}},
      {100, 0, 0, {1, 0, 0, 0, 1, 0}},
      // The y axis turned 30 degrees clockwise: (0, 1) goes to (sin 30, cos 30).
      {100, 0, 30, {1, 0.5, -0.5 * Yc, 0, std::cos(3.14159265358979 / 6), Yc * (1 - std::cos(3.14159265358979 / 6))}},
  };
  for (const Case& c : cases) {
    source();
    OPTMatAriTyp = 3;
    SUBGeoRotateStretch(RMMat[4], 4, RMMat[0], 0, c.scale, c.angle, c.slant, 2, true);
    ASSERT_EQ(FIXErrCode, 0) << c.scale;
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(OPTMatAriTyp, 3);
    const auto pas = readMat("zz_tmp_rx20.pas");
    EXPECT_EQ(pas.comment, "QUOREL Passpunktdatei für Drehstreckung");
    EXPECT_EQ(pas.m.rows(), 3);
    const auto fwd = readMat("zz_tmp_rx21.coe");
    EXPECT_EQ(readMat("zz_tmp_rx22.coe").comment,
              "QUOREL Koeffizientendatei -- letzte Inverstansformation (von Dreh-Streckung)");
    ASSERT_EQ(fwd.m.rows(), 6);
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(fwd.m(k + 1, 1), c.forward[size_t(k)], 1e-5) << c.slant << " " << k;
  }
}

// A rejected solve: the target keeps its own header and pixels (a later save
// of it still works), the error byte holds the solver's code, the box shows
// unless quiet. The large variants read a readable source file, so that they
// reach the solve.
TEST_F(Rotate, FailedSolveKeepsTheCodeInEveryVariant) {
  writeFlatSource(geotest::header(41, 31, 1, 100, 200, 100.4, 200.3, "BYTE"), 5);
  ASSERT_EQ(FIXErrCode, 0);
  GSVInversion = [](const MATMatrix&, MATMatrix& R, platform::StatusSink*, platform::ProgressSink*) {
    MatZeros(1, 1, R);
    MATErrCode = 21;
  };
  for (int variant = 0; variant < 4; ++variant) {
    for (bool quiet : {false, true}) {
      source();
      store(0, 3, 3, 1, 0, 0, 2, 2, [](int64_t, int64_t, int64_t) { return 7.0f; });
      const size_t boxes = h->boxes().size();
      if (!quiet) h->answerBox("Geometrische Transformation", kIdOK);
      switch (variant) {
        case 0: SUBGeoRotate(RMMat[4], 4, RMMat[0], 0, 30, 1, quiet); break;
        case 1: SUBGeoRotateStretch(RMMat[4], 4, RMMat[0], 0, 100, 30, 0, 1, quiet); break;
        case 2: SUBGeoRotateLarge("src.fix", "dst.fix", 30, 1, quiet); break;
        default: SUBGeoRotateStretchLarge("src.fix", "dst.fix", 100, 30, 0, 1, quiet); break;
      }
      EXPECT_EQ(FIXErrCode, 77) << variant;
      EXPECT_EQ(MATErrCode, 0);
      EXPECT_EQ(status(), "Geometrische Transformation: Fehlerabbruch -- Gleichungssystem nicht lösbar.");
      EXPECT_EQ(h->boxes().size(), boxes + (quiet ? 0 : 1));
      if (!quiet) {
        EXPECT_EQ(h->boxes().back().prompt, "Fehlercode 77: Passpunkte schlecht angeordnet.");
      }
      EXPECT_EQ(RMHeader[0].ImgXXXX.lo, 3) << variant;
      EXPECT_EQ(RMMat[0].at(2, 2, 1), 7.0f);
      EXPECT_FALSE(fs::exists("dst.fix"));
    }
  }
}

TEST_F(Rotate, RefusedParametersLeaveTheTargetAlone) {
  source();
  store(0, 3, 3, 1, 0, 0, 2, 2, [](int64_t, int64_t, int64_t) { return 7.0f; });
  const double bad[][3] = {{100, kNaN, 0}, {100, 0, kInf}, {0, 0, 0}, {-50, 0, 0}, {kNaN, 0, 0}};
  for (const auto& b : bad) {
    SUBGeoRotateStretch(RMMat[4], 4, RMMat[0], 0, b[0], b[1], b[2], 1, true);
    EXPECT_EQ(FIXErrCode, 97);
    SUBGeoRotateStretchLarge("src.fix", "dst.fix", b[0], b[1], b[2], 1, true);
    EXPECT_EQ(FIXErrCode, 97);
  }
  SUBGeoRotate(RMMat[4], 4, RMMat[0], 0, kNaN, 1, true);
  EXPECT_EQ(FIXErrCode, 97);
  SUBGeoRotateLarge("src.fix", "dst.fix", -kInf, 1, true);
  EXPECT_EQ(FIXErrCode, 97);
  EXPECT_EQ(RMHeader[0].ImgXXXX.lo, 3);
  EXPECT_EQ(RMMat[0].at(2, 2, 1), 7.0f);
  EXPECT_FALSE(fs::exists("zz_tmp_ro00.pas"));
  EXPECT_FALSE(fs::exists("zz_tmp_rx20.pas"));
}

// File to file: the header goes to GTSmallHeader(0); a missing source is the
// resampler's read failure.
TEST_F(Rotate, LargeVariantsThroughTheDispatcher) {
  FIXHeader hd = geotest::header(41, 31, 1, 100, 200, 100.4, 200.3, "BYTE");
  ByteMatrix bm;
  bm.redim(-15, 57, -15, 47, 1, 1, 0);
  for (int64_t y = 1; y <= 31; ++y)
    for (int64_t x = 1; x <= 41; ++x) bm.at(x, y, 1) = uint8_t(x + 2 * y);
  FIXBytWrite(hd, bm, "src.fix");
  ASSERT_EQ(FIXErrCode, 0);
  squeeze("Drehung/Groß", "NIL", 1, 180, 0, "src.fix", "dst.fix");
  ASSERT_EQ(FIXErrCode, 0) << status();
  EXPECT_EQ(GTSmallHeader[0].ImgXXXX.lo, 41);
  EXPECT_TRUE(fs::exists("zz_tmp_ro10.pas"));
  EXPECT_EQ(readMat("zz_tmp_ro12.coe").comment,
            "QUOREL Koeffizientendatei -- letzte Inverstansformation (von Großbild-Drehung)");
  FIXHeader th;
  ByteMatrix tm;
  FIXBytRead(th, tm, "dst.fix");
  ASSERT_EQ(FIXErrCode, 0);
  double tx = 0, ty = 0;
  FIXCoordGeo2Img(th, 2 * Xc - 100.05, 2 * Yc - 200.1, tx, ty);  // source pixel (6, 11)
  EXPECT_EQ(tm.at(std::llround(tx), std::llround(ty), 1), uint8_t(6 + 22));

  CMDExtraPar1 = 30;
  squeeze("Drehstreckung/Groß", "NIL", 1, 150, 10, "src.fix", "dst2.fix");
  ASSERT_EQ(FIXErrCode, 0) << status();
  const MATMatrix pas = readMat("zz_tmp_rx30.pas").m;
  const double b = (90 - 10 - 30) * 3.14159265358979 / 180;
  EXPECT_NEAR(pas(3, 3), Xc + 1500 * std::cos(b), 1e-9);
  EXPECT_NEAR(pas(3, 4), Yc + 1500 * std::sin(b), 1e-9);
  EXPECT_TRUE(fs::exists("dst2.fix"));

  SUBGeoRotateLarge("missing.fix", "dst3.fix", 10, 1);
  EXPECT_NE(FIXErrCode, 0);
  EXPECT_EQ(status(), "Geometrische Transformation/Großbild: Fehler beim Quellbildlesen");
  EXPECT_FALSE(fs::exists("dst3.fix"));
}

// A hostile header whose corners lie near the ends of their fixed-point field:
// an extent or an outer-pixel limit beyond it is the overflow fault (86,
// "Überlauf"), never wrapped arithmetic, in each large-image command that
// builds its target from the outline; no target file is made.
TEST_F(Rotate, LargeCommandsEndCornersBeyondTheFieldWithTheOverflowFault) {
  constexpr int64_t k62 = int64_t{1} << 62, k61 = int64_t{1} << 61, k59 = int64_t{1} << 59;
  struct Case {
    const char* what;
    int32_t X;
    int64_t sw, ne;
    int32_t outer;  // GEOMaxOuterPixels
  } cases[] = {
      {"corners at -2^62 and 2^62: the extent passes 2^63", 40, -k62, k62, 1000},
      {"corners at the ends of the field", 40, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(),
       1000},
      {"the extent fits, the outer-pixel limit left of -2^62 passes -2^63", 10, -k62, k62 - 1, 5},
      // The source's extent and its outline fit; the target's corner distance
      // (the outline of a turned square, 2.1 times the source's) passes 2^63.
      {"corners at -2^61 and 2^61: the target's extent passes 2^63", 40, -k61, k61, 1000},
      // The same held at 16 outer pixels (1.8 times the source's extent).
      {"corners at -(2^61 + 2^59) and 2^61 + 2^59, 16 outer pixels: the target's extent passes 2^63", 40,
       -k61 - k59, k61 + k59, 16},
  };
  // A Helmert turn by 30 degrees about the origin, the source's middle, and
  // its inverse.
  const MATMatrix forward = helmertTurn(30), inverse = helmertTurn(-30);
  struct Command {
    const char* name;
    std::function<void()> run;
  } commands[] = {
      {"resampling",
       [&] {
         int32_t method = 1;
         SUBGrsResampleLarge("src.fix", "dst.fix", forward, inverse, method, "HELME");
       }},
      {"rotation", [] { SUBGeoRotateLarge("src.fix", "dst.fix", 30, 1, true); }},
      {"rotation-stretch", [] { SUBGeoRotateStretchLarge("src.fix", "dst.fix", 150, 20, 10, 1, true); }},
  };
  for (const Case& c : cases) {
    FIXHeader hd;
    uint8_t one = 1;
    int32_t X = c.X, Y = c.X;
    FIXHdrInit(hd, X, Y, one, 8, "BYTE");
    hd.GeoSWPX = hd.GeoSWPY = c.sw;
    hd.GeoNEPX = hd.GeoNEPY = c.ne;
    writeFlatSource(hd, 9);
    ASSERT_EQ(FIXErrCode, 0) << c.what;
    GEOMaxOuterPixels = c.outer;
    for (const Command& k : commands) {
      FIXErrCode = 0;
      FIXErrNumber = 0;
      k.run();
      EXPECT_EQ(FIXErrCode, 86) << c.what << ", " << k.name;
      EXPECT_EQ(FIXErrNumber, platform::kFaultOverflow) << c.what << ", " << k.name;
      EXPECT_FALSE(fs::exists("dst.fix")) << c.what << ", " << k.name;
      FIXFilCloseAll();
    }
  }
}

// A source file whose header has every corner at 2^63 - 1 cannot be read: the
// header check's completion of the north-east corner overflows (59, fault 6).
// Both large rotations end there, as the large resampling does on the same
// file: its code, fault number, description and status texts, no control-point
// pairs from the unread header (no "Passpunkte schlecht angeordnet") and no
// target file.
TEST_F(Rotate, LargeRotationsEndAnUnreadableSourceHeaderWithTheReadersFault) {
  {
    FIXHeader hd = geotest::header(40, 40, 1, 100, 200, 103.9, 203.9, "BYTE");
    writeFlatSource(hd, 9);
    ASSERT_EQ(FIXErrCode, 0);
    // The writer checks its header, so the corners go into the file's bytes.
    std::fstream f("src.fix", std::ios::binary | std::ios::in | std::ios::out);
    uint8_t disk[FIXHDRLEN];
    ASSERT_TRUE(f.read(reinterpret_cast<char*>(disk), FIXHDRLEN));
    FIXHdrFromBytes(hd, disk, FIXHDRLEN);
    hd.GeoSWPX = hd.GeoSWPY = hd.GeoNEPX = hd.GeoNEPY = std::numeric_limits<int64_t>::max();
    FIXHdrToBytes(hd, disk);
    f.seekp(0);
    ASSERT_TRUE(f.write(reinterpret_cast<const char*>(disk), FIXHDRLEN));
  }
  const std::string readFailure = "Geometrische Transformation/Großbild: Fehler beim Quellbildlesen";
  const MATMatrix identity = helmertIdentity();
  int32_t method = 1;
  FIXErrClear();
  SUBGrsResampleLarge("src.fix", "dst.fix", identity, identity, method, "HELME");
  ASSERT_EQ(FIXErrCode, 59);
  ASSERT_EQ(FIXErrNumber, platform::kFaultOverflow);
  ASSERT_EQ(status(), readFailure);
  const std::string description = FIXErrDescription;
  std::string codeText;
  FIXDescErrorText(59, codeText);

  const struct {
    const char* name;
    double r1, r2, slant;
    const char* pairs;
  } commands[] = {
      {"Drehung/Groß", 30, 0, 0, "zz_tmp_ro10.pas"},
      {"Drehstreckung/Groß", 150, 20, 10, "zz_tmp_rx30.pas"},
  };
  for (const auto& k : commands) {
    CMDExtraPar1 = k.slant;
    const size_t boxes = h->boxes().size();
    squeeze(k.name, "NIL", 1, k.r1, k.r2, "src.fix", "dst.fix");
    EXPECT_EQ(FIXErrCode, 59) << k.name;
    EXPECT_EQ(FIXErrNumber, platform::kFaultOverflow) << k.name;
    EXPECT_EQ(FIXErrDescription, description) << k.name;
    EXPECT_TRUE(logged(readFailure)) << k.name;
    EXPECT_EQ(status(), std::string(k.name) + ": Fehler mit Code 59 (" + codeText + ") während Befehlsausführung");
    EXPECT_EQ(h->boxes().size(), boxes) << k.name;
    EXPECT_FALSE(fs::exists(k.pairs)) << k.name;
    EXPECT_FALSE(fs::exists("dst.fix")) << k.name;
  }
}

// The store commands on a source whose corners lie 2^63 apart in y: its pixel
// size cannot be formed, and the trapped overflow ends each command (86,
// fault 6) instead of a result on a stand-in grid.
TEST_F(Rotate, StoreCommandsEndAPixelSizeThatOverflowsWithTheFault) {
  const MATMatrix identity = helmertIdentity();
  const struct {
    const char* name;
    std::function<void()> run;
  } commands[] = {
      {"enlargement", [] { SUBGeoEnlarge(RMMat[4], 4, RMMat[0], 0, 2, 2, 1); }},
      {"resampling",
       [&] {
         int32_t mode = 1;
         SUBGrsResample(RMMat[4], 4, RMMat[0], 0, identity, identity, mode, "HELME");
       }},
      {"rotation", [] { SUBGeoRotate(RMMat[4], 4, RMMat[0], 0, 30, 1, true); }},
  };
  for (const auto& k : commands) {
    source();
    RMHeader[4].GeoSWPY = -(int64_t{1} << 62);
    RMHeader[4].GeoNEPY = int64_t{1} << 62;
    FIXErrCode = 0;
    FIXErrNumber = 0;
    k.run();
    EXPECT_EQ(FIXErrCode, 86) << k.name;
    EXPECT_EQ(FIXErrNumber, platform::kFaultOverflow) << k.name;
  }
}

// The store commands on sources whose geometry ends them with the overflow
// fault before the target's pixels are made: corners 2^63 apart give no pixel
// size, and corners at +-(2^61 + 2^60) fit but their outline turned by 30
// degrees (about 1.5 times as wide) does not. The target, a 3 x 3 BYTE image
// occupied or marked empty, keeps the header and occupancy that describe its
// pixels, and a whole-image save of it still writes them.
TEST_F(Rotate, StoreCommandsThatFaultBeforeMakingTheTargetLeaveItWhole) {
  constexpr int64_t k62 = int64_t{1} << 62, k61 = int64_t{1} << 61, k60 = int64_t{1} << 60;
  const MATMatrix identity = helmertIdentity();
  // A Helmert turn by 30 degrees about the origin, the source's middle, and
  // its inverse.
  const MATMatrix forward = helmertTurn(30), inverse = helmertTurn(-30);
  struct Command {
    const char* name;
    std::function<void()> run;
  };
  const Command enlargement{"enlargement", [] { SUBGeoEnlarge(RMMat[4], 4, RMMat[0], 0, 2, 2, 1); }};
  const Command rotation{"rotation", [] { SUBGeoRotate(RMMat[4], 4, RMMat[0], 0, 30, 1, true); }};
  const Command stretch{"rotation-stretch",
                        [] { SUBGeoRotateStretch(RMMat[4], 4, RMMat[0], 0, 100, 30, 0, 1, true); }};
  const Command resampling{"resampling", [&] {
                             int32_t mode = 1;
                             SUBGrsResample(RMMat[4], 4, RMMat[0], 0, identity, identity, mode, "HELME");
                           }};
  const Command turning{"resampling turned by 30 degrees", [&] {
                          int32_t mode = 1;
                          SUBGrsResample(RMMat[4], 4, RMMat[0], 0, forward, inverse, mode, "HELME");
                        }};
  const struct {
    const char* what;
    int64_t half;
    std::vector<Command> commands;
  } cases[] = {
      {"corners at -2^62 and 2^62", k62, {enlargement, rotation, stretch, resampling}},
      {"corners at -(2^61 + 2^60) and 2^61 + 2^60", k61 + k60, {rotation, stretch, turning}},
  };
  const std::string saved = "saved.fix";
  RMFileName[0] = saved;
  GLBReadOnly = 0;
  for (const auto& c : cases) {
    for (const Command& k : c.commands) {
      for (const int16_t occupied : {int16_t{-1}, int16_t{0}}) {
        SCOPED_TRACE(::testing::Message() << c.what << ", " << k.name << ", target occupancy " << occupied);
        store(4, 300, 300, 1, 0, 0, 1, 1, ramp);
        RMHeader[4].GeoSWPX = RMHeader[4].GeoSWPY = -c.half;
        RMHeader[4].GeoNEPX = RMHeader[4].GeoNEPY = c.half;
        store(0, 3, 3, 1, 10, 20, 12, 22, [](int64_t, int64_t, int64_t) { return 7.0f; });
        RMHeader[0].ImgDTyp = "BYTE";
        RMOccupied[0] = occupied;
        const FIXHeader before = RMHeader[0];
        FIXErrClear();
        k.run();
        EXPECT_EQ(FIXErrCode, 86);
        EXPECT_EQ(FIXErrNumber, platform::kFaultOverflow);
        EXPECT_EQ(RMHeader[0], before);
        EXPECT_EQ(RMOccupied[0], occupied);
        EXPECT_EQ(RMMat[0].xhi(), 3 + 16);

        fs::remove(saved);
        int32_t accumulator = 0;
        SUBDatSave(accumulator, "Speichern");
        EXPECT_EQ(FIXErrCode, 0) << FIXErrDescription;
        FIXHeader back;
        ImageMatrix pixels;
        FIXMatRead(back, pixels, saved);
        if (FIXErrCode != 0) continue;  // nothing saved: reported above
        EXPECT_EQ(back.ImgXXXX.lo, 3);
        EXPECT_EQ(back.GeoNEPX, before.GeoNEPX);
        EXPECT_EQ(pixels.at(3, 3, 1), 7.0f);
      }
    }
  }
  RMFileName[0].clear();
}

// The size of a turned large image follows from its outline in source pixels:
// the same 40 x 40 geometry at any scale of its corners gives the same target,
// 84 x 84 turned by 30 degrees when the outline is free (it reaches 21.5 source
// pixels beyond the left and lower sides), 73 x 73 when the outer-pixel limit
// holds it at 16 pixels beyond them.
TEST_F(Rotate, LargeTargetSizeFollowsTheOuterPixelLimitNotTheScale) {
  const int64_t halves[] = {195000, int64_t{1} << 41, int64_t{1} << 60};
  const struct {
    int32_t outer, size;
  } limits[] = {{1000, 84}, {16, 73}};
  for (const auto& l : limits) {
    for (int64_t half : halves) {
      FIXHeader hd;
      uint8_t one = 1;
      int32_t X = 40, Y = 40;
      FIXHdrInit(hd, X, Y, one, 8, "BYTE");
      hd.GeoSWPX = hd.GeoSWPY = -half;
      hd.GeoNEPX = hd.GeoNEPY = half;
      writeFlatSource(hd, 9);
      ASSERT_EQ(FIXErrCode, 0);
      GEOMaxOuterPixels = l.outer;
      SUBGeoRotateLarge("src.fix", "dst.fix", 30, 1, true);
      ASSERT_EQ(FIXErrCode, 0) << half << " " << l.outer;
      FIXHeader t;
      FIXHdrRead(t, "dst.fix");
      EXPECT_EQ(t.ImgXXXX.lo, l.size) << half << " " << l.outer;
      EXPECT_EQ(t.ImgYYYY.lo, l.size) << half << " " << l.outer;
    }
  }
}

// The progress call between rows runs pending events; a floating-point flag
// that an event raises there is no fault of the row loop. Each of the three
// loops runs once as is and once with an overflow flag raised at every event
// pump, and must end alike: code 0, the same pixels.
TEST_F(Rotate, AFlagRaisedByAnEventBetweenRowsIsNoFaultOfTheRowLoop) {
  const MATMatrix identity = helmertIdentity();
  {
    FIXHeader hd = geotest::header(30, 50, 1, 100, 200, 102.9, 204.9, "BYTE");
    ByteMatrix m;
    m.redim(-15, 30 + 16, -15, 50 + 16, 1, 1, 0);
    for (int64_t y = 1; y <= 50; ++y)
      for (int64_t x = 1; x <= 30; ++x) m.at(x, y, 1) = static_cast<uint8_t>(x + 3 * y);
    FIXBytWrite(hd, m, "src.fix");
    ASSERT_EQ(FIXErrCode, 0);
  }
  auto bytesOf = [](const char* name) {
    std::ifstream f(name, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
  };
  auto storePixels = [] { return std::vector<float>(RMMat[0].data(), RMMat[0].data() + RMMat[0].size()); };
  struct Loop {
    const char* name;
    std::function<std::string()> run;  // the result, as bytes
  } loops[] = {
      {"store resampling",
       [&] {
         source();
         int32_t mode = 2;
         SUBGrsResample(RMMat[4], 4, RMMat[0], 0, identity, identity, mode, "HELME");
         const std::vector<float> v = storePixels();
         return std::string(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(float));
       }},
      {"large-image resampling",
       [&] {
         int32_t method = 2;
         SUBGrsResampleLarge("src.fix", "dst.fix", identity, identity, method, "HELME");
         return bytesOf("dst.fix");
       }},
      {"enlargement",
       [&] {
         source();
         SUBGeoEnlarge(RMMat[4], 4, RMMat[0], 0, 1.5, 1.5, 3);
         const std::vector<float> v = storePixels();
         return std::string(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(float));
       }},
  };
  // Raises the flag at every pump while on; the last one scheduled is taken
  // off by one pump after the run.
  bool on = false;
  std::function<void()> raise = [&] {
    if (!on) return;
    std::feraiseexcept(FE_OVERFLOW);
    h->onDoEvents(1, raise);
  };
  for (const Loop& l : loops) {
    FIXErrCode = 0;
    FIXErrNumber = 0;
    const std::string plain = l.run();
    ASSERT_EQ(FIXErrCode, 0) << l.name;
    FIXErrCode = 0;
    on = true;
    h->onDoEvents(1, raise);
    const std::string flagged = l.run();
    on = false;
    platform::doEvents();
    EXPECT_EQ(FIXErrCode, 0) << l.name;
    EXPECT_EQ(FIXErrNumber, 0) << l.name;
    EXPECT_TRUE(flagged == plain) << l.name;
    FIXFilCloseAll();
  }
}

TEST_F(Rotate, StoreKeysThroughTheDispatcher) {
  store(0, 41, 31, 1, 100, 200, 100.4, 200.3, [](int64_t x, int64_t y, int64_t) { return float(x + 2 * y); });
  squeeze("Drehung", "GEO", 1, 90);
  ASSERT_EQ(FIXErrCode, 0) << status();
  EXPECT_TRUE(fs::exists("zz_tmp_ro01.coe"));
  store(0, 41, 31, 1, 100, 200, 100.4, 200.3, [](int64_t x, int64_t y, int64_t) { return float(x + 2 * y); });
  CMDExtraPar1 = 20;
  squeeze("Drehstreckung", "GEO", 2, 120, 15);
  ASSERT_EQ(FIXErrCode, 0) << status();
  const MATMatrix pas = readMat("zz_tmp_rx20.pas").m;
  const double b = (90 - 15 - 20) * 3.14159265358979 / 180;
  EXPECT_NEAR(pas(3, 3), Xc + 1200 * std::cos(b), 1e-9);
}

// ---- outside judge ----------------------------------------------------------------

// gdalwarp onto our target grid: enlargement and reduction (the outer pixel
// centres stay, so the grid is taken from our header, never -outsize) and
// rotation, in modes 1, 2 and 4; interior pixels agree within 1e-3.
TEST_F(Enlarge, EnlargementAndRotationAgreeWithGdalwarp) {
  QUOREL_NEED_JUDGES(.python = {"numpy", "osgeo.gdal", "scipy.ndimage"}, .tools = {"gdalwarp"});
  const int32_t X = 60, Y = 50;
  const double px = 0.01, py = 0.02, swx = 0.1, swy = 0.2;
  auto image = [](int64_t x, int64_t y, int64_t) {
    if (x < 1 || y < 1 || x > 60 || y > 50) return -9999.0f;
    return float(50 + 20 * std::sin(x / 7.0) * std::cos(y / 9.0) + 0.3 * x);
  };
  std::ostringstream p;
  p.precision(17);
  p << "X, Y, px, py, swx, swy = " << X << ", " << Y << ", " << px << ", " << py << ", " << swx << ", " << swy
    << "\nruns = []\n";
  // The factors keep the new corners exact in the header's four decimals, so
  // GDAL's grid from our header is the grid we sampled.
  struct Run {
    const char* what;
    double a, b;  // factors, or angle and 0
  } runs[] = {{"enlarge", 2.5, 2}, {"enlarge", 0.5, 0.8}, {"rotate", 30, 0}, {"rotate", -115, 0}};
  int k = 0;
  for (const Run& r : runs) {
    for (int32_t mode : {1, 2, 4}) {
      store(4, X, Y, 1, swx, swy, swx + px * (X - 1), swy + py * (Y - 1), image);
      const bool enlarge = std::string(r.what) == "enlarge";
      if (enlarge)
        SUBGeoEnlarge(RMMat[4], 4, RMMat[0], 0, r.a, r.b, mode);
      else
        SUBGeoRotate(RMMat[4], 4, RMMat[0], 0, r.a, mode, true);
      ASSERT_EQ(FIXErrCode, 0) << r.what << " " << status();
      const FIXHeader& t = RMHeader[0];
      const std::string out = "dst" + std::to_string(k++) + ".f32";
      {
        std::ofstream o(out, std::ios::binary | std::ios::trunc);
        for (int64_t y = 1; y <= t.ImgYYYY.lo; ++y)
          o.write(reinterpret_cast<const char*>(RMMat[0].row(y, 1) + (1 - RMMat[0].xlo())), t.ImgXXXX.lo * 4);
      }
      p << "runs.append(dict(file='" << out << "', angle=" << (enlarge ? 0.0 : r.a) << ", mode=" << mode
        << ", TX=" << t.ImgXXXX.lo << ", TY=" << t.ImgYYYY.lo << ", tsw=(" << fixCur(t.GeoSWPX) << ", "
        << fixCur(t.GeoSWPY) << "), tne=(" << fixCur(t.GeoNEPX) << ", " << fixCur(t.GeoNEPY) << ")))\n";
    }
  }
  {
    std::ofstream o("src.f32", std::ios::binary | std::ios::trunc);
    for (int64_t y = Y; y >= 1; --y)
      for (int64_t x = 1; x <= X; ++x) {
        const float v = image(x, y, 1);
        o.write(reinterpret_cast<const char*>(&v), 4);
      }
  }
  p << R"PY(
import math, subprocess, sys
import numpy as np
from osgeo import gdal
from scipy import ndimage
src = np.fromfile("src.f32", dtype=np.float32).reshape(Y, X)
cx = swx + (X - 1) * px / 2; cy = swy + (Y - 1) * py / 2
worst = 0.0
for r in runs:
    # The interpolator samples at (x + 0.0003, y - 0.0002) pixels, y counting
    # upwards; the enlargement's nearest neighbour lifts exact halves by 1e-6.
    sx, sy = (1e-6, 1e-6) if r["mode"] == 1 else (0.0003, -0.0002)
    ox = swx - px / 2 - sx * px; oy = swy + (Y - 1) * py + py / 2 - sy * py
    a = math.radians(r["angle"]); ca, sa = math.cos(a), math.sin(a)
    # Clockwise turn about the centre: (0, 1) goes to (sin a, cos a).
    R = np.array([[ca, sa], [-sa, ca]])
    o = R @ np.array([ox - cx, oy - cy]) + np.array([cx, cy])
    col = R @ np.array([px, 0.0]); row = R @ np.array([0.0, -py])
    ds = gdal.GetDriverByName("GTiff").Create("src.tif", X, Y, 1, gdal.GDT_Float32)
    ds.SetGeoTransform((o[0], col[0], row[0], o[1], col[1], row[1]))
    b = ds.GetRasterBand(1); b.SetNoDataValue(-9999); b.WriteArray(src); ds = None
    TX, TY, tsw, tne = r["TX"], r["TY"], r["tsw"], r["tne"]
    tpx = (tne[0] - tsw[0]) / (TX - 1); tpy = (tne[1] - tsw[1]) / (TY - 1)
    te = [tsw[0] - tpx / 2, tsw[1] - tpy / 2, tne[0] + tpx / 2, tne[1] + tpy / 2]
    res = {1: "near", 2: "bilinear", 4: "cubic"}[r["mode"]]
    subprocess.run(["gdalwarp", "-q", "-overwrite", "-et", "0", "-r", res, "-te"] + [repr(v) for v in te] +
                   ["-ts", str(TX), str(TY), "-wo", "XSCALE=1", "-wo", "YSCALE=1", "-dstnodata", "-9999",
                    "-ot", "Float32", "src.tif", "warp.tif"], check=True)
    ref = gdal.Open("warp.tif").ReadAsArray()[::-1]
    ours = np.fromfile(r["file"], dtype=np.float32).reshape(TY, TX)
    valid = (ours != -9999) & (ref != -9999)
    inner = ndimage.binary_erosion(valid, iterations=4)
    d = np.abs(ours[inner].astype(np.float64) - ref[inner].astype(np.float64))
    m = float(d.max()) if d.size else 1e9
    worst = max(worst, m)
    print(r["file"], r["angle"], r["mode"], "count", int(inner.sum()), "of", TX * TY, "max", m)
print("WORST", worst)
)PY";
  const judge::Verdict v = judge::python(p.str());
  ASSERT_TRUE(v.answered());
  const std::string& out = v.out;
  const size_t at = out.find("WORST ");
  ASSERT_NE(at, std::string::npos) << out;
  EXPECT_LE(std::stod(out.substr(at + 6)), 1e-3) << out;
  EXPECT_EQ(out.find("count 0 "), std::string::npos) << out;
}

}  // namespace
