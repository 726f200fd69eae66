// The Lambert illuminations: planes with known tones, the unit check, the
// colour bands, faults and aborts, and a numpy reference of both passes.
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "core/QPDIPBAS_stores.h"
#include "platform/locale.h"
#include "terrain/QPSUBREL.h"
#include "terrain/TerrainCommands.h"
#include "tests/terrain/terrain_test_util.h"
#include "tests/judge.h"

namespace {

constexpr int32_t LambertTX = 24, LambertTY = 19;

class LambertTest : public terraintest::TerrainTest {
 protected:
  void SetUp() override {
    TerrainTest::SetUp();
    // A decimal comma makes the status texts show tones as "63,62". Binding the commands lets
    // Squeeze reach them by name.
    platform::setDecimalSeparator(',');
    terrainBindCommands();
  }
  // The model in store 4 (heights in metres) and a marker image in store 0.
  void model(const std::function<float(int64_t, int64_t)>& f, const char* unit = "M") {
    makeTerrain(4, LambertTX, LambertTY, f);
    RMHeader[4].RadUnit = unit;
    makeTerrain(0, LambertTX, LambertTY, [](int64_t, int64_t) { return 7.0f; });
  }
  // The extra parameters go through the CMDExtraPar globals because the commands take them by
  // reference; tests check afterwards what was handed back.
  void mono(double A, double e, double pixel, double exaggeration, double native) {
    double a = A, el = e;
    CMDExtraPar1 = pixel, CMDExtraPar2 = exaggeration, CMDExtraPar3 = native;
    SUBRelLambert(RMMat[4], 4, RMMat[0], 0, a, el, CMDExtraPar1, CMDExtraPar2, CMDExtraPar3);
  }
  void colour(double A, double e, double pixel, double exaggeration, double D, double native) {
    double a = A, el = e;
    CMDExtraPar1 = pixel, CMDExtraPar2 = exaggeration, CMDExtraPar3 = D, CMDExtraPar4 = native;
    SUBRelLambertColour(RMMat[4], 4, RMMat[0], 0, a, el, CMDExtraPar1, CMDExtraPar2, CMDExtraPar3, CMDExtraPar4);
  }
  // The outermost ring of band b of store 0.
  static ::testing::AssertionResult ringIs(int64_t b, float v, float tol) {
    const ImageMatrix& m = RMMat[0];
    for (int64_t y = m.ylo(); y <= m.yhi(); ++y)
      for (int64_t x = m.xlo(); x <= m.xhi(); ++x) {
        // Pixels off all four edges are skipped, so only the outermost row or column of each side
        // is checked.
        if (y != m.ylo() && y != m.yhi() && x != m.xlo() && x != m.xhi()) continue;
        if (std::fabs(m.at(x, y, b) - v) > tol)
          return ::testing::AssertionFailure() << "(" << x << ", " << y << "): " << m.at(x, y, b);
      }
    return ::testing::AssertionSuccess();
  }
  static ::testing::AssertionResult interiorNear(int64_t b, float v, float tol) {
    return allInside(0, b, 1, [=](int64_t, int64_t, float a) { return std::fabs(a - v) <= tol; });
  }
};

// Rises 3 m per row to the north over the whole array.
float northRise(int64_t, int64_t y) { return 3.0f * static_cast<float>(y); }

TEST_F(LambertTest, APlaneFacingTheLightIsWhiteAndTheRingTakesTheFlatTone) {
  model(northRise);
  mono(180, 30, 2, 1, 0);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_DOUBLE_EQ(CMDExtraPar1, 2.0);  // p handed back
  // Light from the south on a slope falling to the south: the most strongly
  // lit pixels, so the interior is paper white; the ring stays the flat tone.
  const double c = (1.5 * std::cos(M_PI / 6) + 0.5) / std::sqrt(3.25);
  const float F = static_cast<float>(0.5f * static_cast<float>(127.5 / c));
  EXPECT_TRUE(interiorNear(1, 0.0f, 1e-4f));
  EXPECT_TRUE(ringIs(1, 127.5f - F, 1e-4f));
  EXPECT_EQ(hf.text2.text(), "Lambert-Beleuchtungssimulation: Fertig (Ebenenton: 63,62).");
  EXPECT_EQ(RMHeader[0].ImgDTyp.trimmed(), "BYTE");
  EXPECT_EQ(RMHeader[0].RadMode.trimmed(), "MONO");
  EXPECT_EQ(RMMat[0].bhi(), 1);
  EXPECT_DOUBLE_EQ(black(0), 255.0);
  EXPECT_DOUBLE_EQ(white(0), 0.0);

  // The same plane lit from the north: the darkest and only value, full tone.
  model(northRise);
  // Lit from the north, the same plane turns fully away from the light, so the whole interior
  // takes the top value, 255.
  mono(0, 30, 2, 1, 0);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_TRUE(interiorNear(1, 255.0f, 1e-4f));
}

TEST_F(LambertTest, TheNativeFlagKeepsTheLightShadowValues) {
  model(northRise);
  // A native flag of 0.5 counts as set, as in the reference's native < 0.5 test. Values stay s·c −
  // F with no flip to print tones, and the ring is 0.
  mono(180, 30, 2, 1, 0.5);
  ASSERT_EQ(FIXErrCode, 0);
  const double c = (1.5 * std::cos(M_PI / 6) + 0.5) / std::sqrt(3.25);
  const float s = static_cast<float>(127.5 / c), F = 0.5f * s;
  EXPECT_TRUE(interiorNear(1, 127.5f - F, 1e-4f));  // s c - F with s c = 127.5
  EXPECT_TRUE(ringIs(1, 0.0f, 0.0f));
  EXPECT_NEAR(black(0), -127.5 - F, 1e-4);
  EXPECT_NEAR(white(0), 127.5 - F, 1e-4);
  EXPECT_EQ(hf.text2.text(),
            "Lambert-Beleuchtungssimulation: Fertig (Ebenenton: 0. Achtung: Bild steht nicht in Druckfarbnorm).");
  EXPECT_NE(RMHeader[0].ImgDTyp.trimmed(), "BYTE");
}

TEST_F(LambertTest, FlatTerrainAtFortyFiveDegreesIsWhiteWithToneZero) {
  model([](int64_t, int64_t) { return 100.0f; });
  // On flat ground v = −sin e for every pixel, so the scale is 127.5 / sin e and F = 127.5. Each
  // pixel is then 127.5 − F − 0 = 0, white, with tone 0,00.
  mono(315, 45, 10, 10, 0);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_TRUE(interiorNear(1, 0.0f, 1e-4f));
  EXPECT_EQ(hf.text2.text(), "Lambert-Beleuchtungssimulation: Fertig (Ebenenton: 0,00).");
}

TEST_F(LambertTest, OnlyHeightsInMetresAreLit) {
  struct Case {
    const char* unit;
    bool lit;
  };
  // "M", "mm" and "MM" are accepted, while "FT", "E" and the empty unit each end with code 92
  // after exactly one message box.
  for (const Case& k : {Case{"M", true}, Case{"mm", true}, Case{"MM", true}, Case{"FT", false}, Case{"E", false},
                        Case{"", false}}) {
    for (int colourCmd = 0; colourCmd < 2; ++colourCmd) {
      SCOPED_TRACE(std::string(k.unit) + (colourCmd ? " colour" : " mono"));
      FIXErrCode = 0;
      h->clearRecords();
      model(northRise, k.unit);
      const char* title = colourCmd ? "Fehler bei Lambert-Farbbeleuchtung" : "Fehler bei Lambert-Beleuchtung";
      // The box answer is queued before the call, since the command shows the box during the call.
      if (!k.lit) h->answerBox(title, platform::kIdOK);
      if (colourCmd) colour(180, 30, 2, 1, 30, 0);
      else mono(180, 30, 2, 1, 0);
      if (k.lit) {
        EXPECT_EQ(FIXErrCode, 0);
        EXPECT_TRUE(h->boxes().empty());
        continue;
      }
      EXPECT_EQ(FIXErrCode, 92);
      ASSERT_EQ(h->boxes().size(), 1u);
      EXPECT_EQ(h->boxes()[0].title, title);
      EXPECT_EQ(h->boxes()[0].prompt,
                "Die Lambert-Beleuchtung funktioniert nur bei Bildern mit der Höheneinheit Meter. RadUnit muss in "
                "»M« geändert werden.");
      EXPECT_TRUE(allEqual(0, 1, 0, 7.0f));  // the accumulator as it was
      EXPECT_DOUBLE_EQ(CMDExtraPar1, 2.0);
    }
  }
}

TEST_F(LambertTest, ColourBandsAreLitFromTheThreeAzimuths) {
  // A cone: every aspect occurs.
  const auto cone = [](int64_t x, int64_t y) {
    // An inverted cone with its apex at (12, 9), falling 2 m per unit of distance.
    return static_cast<float>(-std::hypot(static_cast<double>(x) - 12, static_cast<double>(y) - 9) * 2);
  };
  model(cone);
  colour(300, 40, 1, 1, 0, 0);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(RMHeader[0].RadMode.trimmed(), "RGB");
  EXPECT_EQ(RMHeader[0].ImgNofB.lo, 3);
  ASSERT_EQ(RMMat[0].bhi(), 3);
  for (int64_t y = RMMat[0].ylo(); y <= RMMat[0].yhi(); ++y)
    for (int64_t x = RMMat[0].xlo(); x <= RMMat[0].xhi(); ++x) {
      // With divergence 0 all three lights coincide, so the bands must match exactly.
      ASSERT_EQ(RMMat[0].at(x, y, 1), RMMat[0].at(x, y, 2));
      ASSERT_EQ(RMMat[0].at(x, y, 3), RMMat[0].at(x, y, 2));
    }
  EXPECT_TRUE(hf.text2.text().starts_with("Lambert-Farbbeleuchtungssimulation: Fertig (Ebenenton: "));

  // With a divergence the bands differ: band 1 is lit from 400 (= 40)
  // degrees, band 3 from 200. The cone's north-east flank faces 45 degrees,
  // its south-west flank 225.
  model(cone);
  // Divergence 100 puts band 1's light at 300 + 100 = 400, which is 40°, and band 3's light at
  // 200°. Native output makes flat ground 0.
  colour(300, 40, 1, 1, 100, 1);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(hf.text2.text(), "Lambert-Farbbeleuchtungssimulation: Fertig (Ebenenton: 0. Achtung: Bild steht nicht "
                             "in Druckfarbnorm).");
  const ImageMatrix& m = RMMat[0];
  EXPECT_GT(m.at(16, 13, 1), 0.0f);  // lighter than flat ground
  EXPECT_LT(m.at(8, 5, 1), 0.0f);    // darker
  EXPECT_GT(m.at(8, 5, 3), 0.0f);
  EXPECT_LT(m.at(16, 13, 3), 0.0f);
}

TEST_F(LambertTest, NoScaleOrNoExaggerationIsTheDivisionFault) {
  // Flat ground under a light on the horizon: every value 0.
  model([](int64_t, int64_t) { return 5.0f; });
  // At elevation 0, flat ground gives v = 0 everywhere, so the largest |v| is 0 and the scale
  // 127.5 / 0 divides by zero.
  mono(90, 0, 1, 1, 0);
  EXPECT_EQ(FIXErrCode, 86);
  EXPECT_EQ(FIXErrNumber, platform::kFaultDivisionByZero);
  model(northRise);
  FIXErrCode = 0;
  // Exaggeration 0 makes the height step pixel / exaggeration divide by zero.
  colour(90, 30, 1, 0, 20, 0);
  EXPECT_EQ(FIXErrCode, 86);
  // A NaN height ends the same way, with no NaN left behind.
  model([](int64_t x, int64_t y) { return x == 5 && y == 5 ? std::nanf("") : 1.0f * static_cast<float>(x); });
  FIXErrCode = 0;
  // A NaN height also ends with code 86, and all three bands must still be finite.
  colour(90, 30, 1, 1, 20, 1);
  EXPECT_EQ(FIXErrCode, 86);
  for (int64_t b = 1; b <= 3; ++b)
    EXPECT_TRUE(allInside(0, b, 0, [](int64_t, int64_t, float v) { return std::isfinite(v); }));
}

TEST_F(LambertTest, AnAbortLeavesCode90AndNoClosingText) {
  model(northRise);
  h->onDoEvents(2, [] { FIXAbortSignal = -1; });  // pass 1's second poll (row 20)
  std::string name = "Lambert-Beleuchtung", type = "UNI", s1, s2;
  int32_t i1 = 0, i2 = 0, i3 = 0, i4 = 0;
  double r1 = 315, r2 = 45;
  CMDExtraPar1 = 1, CMDExtraPar2 = 1, CMDExtraPar3 = 0;
  // Squeeze runs the command by name on store 0, using r1 and r2 as azimuth and elevation. Store 4
  // is copied in first so the command works on the model.
  DIPBasCopyArray(4, 0);
  Squeeze(name, type, i1, i2, i3, i4, r1, r2, s1, s2);
  EXPECT_EQ(FIXErrCode, 90);
  // The abort leaves no "Fertig (" text. The status log and HPErrSubtext both name pass 1.
  EXPECT_FALSE(statusLogContains("Fertig ("));
  EXPECT_TRUE(statusLogContains("Lambert-Beleuchtungssimulation, Pass 1: Normalenvektoren berechnen: abgebrochen."));
  EXPECT_EQ(HPErrSubtext, "Lambert-Beleuchtungssimulation, Pass 1: Normalenvektoren berechnen");
}

// ---- against a numpy reference of both passes --------------------------------------

const char* kLambertTReference = R"(
import sys
import numpy as np
X, Y, A, e, pix, exa, D, native = map(float, sys.argv[1:9])
X, Y = int(X), int(Y)
h = np.fromfile('lam_model.raw', dtype=np.float32).reshape(Y + 32, X + 32)  # row -15 first
p = pix / exa
def light(az):
    t = az + 180.0
    if t > 360.0: t -= 360.0
    t, el = np.radians(t), np.radians(e)
    return np.array([np.cos(t) * np.cos(el), np.sin(t) * np.cos(el), np.sin(el)])
c, w, ea, s, n = h[1:-1, 1:-1], h[1:-1, :-2], h[1:-1, 2:], h[:-2, 1:-1], h[2:, 1:-1]
nb = (s - n).astype(np.float64) / (2 * p)                                    # (south - north) / 2p
na = (w - ea).astype(np.float64) / (2 * p)                                   # (west - east) / 2p
lights = [light(A)] if np.isnan(D) else [light(A + D), light(A), light(A - D)]
vs = []
for L in lights:
    v = (nb * L[0] + na * L[1] - L[2]) / (np.sqrt(nb * nb + na * na + 1) * np.linalg.norm(L))
    vs.append(v)
m = max(max(abs(v.max()), abs(v.min())) for v in vs)
sc = np.float32(127.5 / m)
F = np.float32(np.float32(np.sin(np.radians(e))) * sc)
out = []
for v in vs:
    full = np.zeros((Y + 32, X + 32), dtype=np.float32)
    full[1:-1, 1:-1] = -(sc * v.astype(np.float32)) - F
    if native < 0.5:
        full = np.float32(127.5) - F - full
    out.append(full)
np.array(out, dtype=np.float32).tofile('lam_ref.raw')
)";

TEST_F(LambertTest, BothCommandsFollowANumpyReference) {
  const auto hills = [](int64_t x, int64_t y) {
    const double xd = static_cast<double>(x), yd = static_cast<double>(y);
    return static_cast<float>(40.0 * std::sin(xd / 5.0) * std::cos(yd / 4.0) + 3.0 * xd - 2.0 * yd);
  };
  struct Case {
    bool colourCmd;
    double A, e, pixel, exaggeration, D, native;
  };
  { std::ofstream("lam_ref.py") << kLambertTReference; }
  // The four cases mix mono and colour, native 0 and 1, a negative divergence, and an exaggeration
  // below 1.
  for (const Case& k : {Case{false, 315, 45, 25, 10, 0, 0}, Case{false, 200, 20, 5, 1, 0, 1},
                        Case{true, 300, 35, 10, 2, 100, 0}, Case{true, 10, 60, 3, 0.5, -30, 1}}) {
    SCOPED_TRACE(std::to_string(k.A) + (k.colourCmd ? " colour" : " mono"));
    model(hills);
    {
      // Every store row of band 1 is written from ylo up, m.nx() floats each. The script reshapes
      // the file as Y + 32 rows of X + 32, so the margin is written and compared as well.
      std::ofstream o("lam_model.raw", std::ios::binary);
      const ImageMatrix& m = RMMat[4];
      for (int64_t y = m.ylo(); y <= m.yhi(); ++y)
        o.write(reinterpret_cast<const char*>(m.row(y, 1)), static_cast<std::streamsize>(m.nx() * 4));
    }
    // "nan" for D tells the script to use one light, as the mono command does.
    ASSERT_TRUE(judge::run({"python3", "lam_ref.py", std::to_string(LambertTX), std::to_string(LambertTY),
                            std::to_string(k.A), std::to_string(k.e), std::to_string(k.pixel),
                            std::to_string(k.exaggeration), k.colourCmd ? std::to_string(k.D) : "nan",
                            std::to_string(k.native)})
                    .passed());
    if (k.colourCmd) colour(k.A, k.e, k.pixel, k.exaggeration, k.D, k.native);
    else mono(k.A, k.e, k.pixel, k.exaggeration, k.native);
    ASSERT_EQ(FIXErrCode, 0);
    const int64_t bands = k.colourCmd ? 3 : 1;
    const ImageMatrix& m = RMMat[0];
    std::vector<float> ref(static_cast<size_t>(bands * m.nx() * m.ny()));
    std::ifstream i("lam_ref.raw", std::ios::binary);
    i.read(reinterpret_cast<char*>(ref.data()), static_cast<std::streamsize>(ref.size() * 4));
    ASSERT_TRUE(i);
    double worst = 0;
    for (int64_t b = 1; b <= bands; ++b)
      for (int64_t y = m.ylo(); y <= m.yhi(); ++y)
        for (int64_t x = m.xlo(); x <= m.xhi(); ++x) {
          // The index runs band-major, then row from ylo, then column, which is the layout
          // np.array(out).tofile writes.
          const size_t at = static_cast<size_t>(((b - 1) * m.ny() + (y - m.ylo())) * m.nx() + (x - m.xlo()));
          worst = std::max(worst, std::fabs(static_cast<double>(m.at(x, y, b)) - ref[at]));
        }
    // The levels are kept to four decimals, so the print-colour values may
    // move by up to 5e-5 beside the single rounding.
    EXPECT_LT(worst, 2e-4);
  }
}

}  // namespace
