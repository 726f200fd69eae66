// The point-signature stamp: POINTSIGN and the interactive signature tool.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "../raster/raster_test_util.h"
#include "core/HFSERVICES.h"
#include "core/QMSQUEEZ.h"
#include "geometry/QPSUBGEO_interp.h"
#include "platform/headless/headless.h"
#include "plot_test_util.h"
#include "raster/QPSUBRES.h"

using namespace plottest;

namespace {

class SignTest : public PlotTest {
 protected:
  void SetUp() override {
    PlotTest::SetUp();
    HFInstall(&hf);
    RESGeoInterpolateHook = &GEOInterpolateForRaster;
    GLBGreyConst = {255, 127.5, 63.75, 0, -127.5, -255};
    GEOInterpolationReset();
    PLTInit();
    GLBTestGeneration = 0;
    FIXErrCode = 0;
    FIXAbortSignal = 0;
    PLTSignMargin = 2;
    PLTSignStrength = 60;
    PLTSignSharpness = 50;
    PLTSignScale = 100;
    PLTSignBackTag.clear();
    PLTSignMaskTag.clear();
    for (auto& n : RMFileName) n.clear();
  }
  void TearDown() override {
    GLBTestGeneration = 0;
    FIXAbortSignal = 0;
    HFInstall(nullptr);
    PlotTest::TearDown();
  }
  // Background: store 0, X x Y, three bands, named.
  void background(int32_t X, int32_t Y, const std::function<float(int64_t, int64_t, int64_t)>& f, int bands = 3) {
    makeStore(0, X, Y, bands, f);
    RMFileName[0] = "hintergrund.fix";
  }
  // Signature: store 8, a bright core with a dimmer rim.
  void signature(int32_t X, int32_t Y, int bands, const std::function<float(int64_t, int64_t, int64_t)>& f,
                 const std::string& name = "signatur.fix") {
    makeStore(8, X, Y, bands, f);
    RMFileName[8] = name;
  }
  static float symbol3(int64_t x, int64_t y, int64_t b) {
    if (x < 1 || x > 3 || y < 1 || y > 3) return 0.0f;
    if (x == 2 && y == 2) return 250.0f - 10.0f * static_cast<float>(b);
    return (x == 2 || y == 2) ? 120.0f + static_cast<float>(b) : 40.0f;
  }
  std::vector<std::string> text1() const { return hf.text1.log; }
  HFHeadless hf;
};

// The composite rule of both stamps against the formula in python, on a
// 3 x 3 signature over a 5 x 5 background: POINTSIGN (threshold 0.1, exact
// store values) and the interactive stamp (threshold 0.5, bilinear samples).
TEST_F(SignTest, CompositeRuleMatchesPython) {
  GLBTestGeneration = -1;
  const auto backValues = [](int64_t x, int64_t y, int64_t b) {
    if (x < 1 || x > 5 || y < 1 || y > 5) return 0.0f;
    if (x == 1 && y == 3) return 0.3f;   // dark: between the two thresholds
    if (x == 5 && y == 5) return 0.05f;  // below both
    return std::fabs(rastertest::noise(x, y, b)) * 2.5f;
  };
  PLTSignStrength = 100;  // L = 255 above a halo of 250: the dark pixel gets e > 0
  for (int interactive = 0; interactive <= 1; ++interactive) {
    SCOPED_TRACE(interactive);
    background(5, 5, backValues);
    signature(3, 3, 3, symbol3);
    PLTSignBackTag.clear();
    PLTSignMaskTag.clear();
    rastertest::writeRaw("sign_before.raw", RMMat[0]);
    // S's pixel (j, i) lands on B's (j + 1, i + 1).
    if (interactive) PLTSetSignatures(RMMat[0], 0, RMMat[8], 8, P(1, 1));
    else PLTPointSign(RMMat[0], 0, RMMat[8], 8, P(1, 1));
    ASSERT_EQ(FIXErrCode, 0);
    rastertest::writeRaw("sign_after.raw", RMMat[0]);
    for (int k : {20, 26, 27, 28, 29, 30}) rastertest::writeRaw("sign_" + std::to_string(k) + ".raw", RMMat[k]);
    const std::string script = R"(
import sys, math, numpy as np
f32 = np.float32
inter, L = int(sys.argv[1]), float(sys.argv[2])
n, m = 5 + 32, 3 + 32   # array sides of B and S
B = np.fromfile('sign_before.raw', f32).reshape(3, n, n).astype(np.float64)
got = np.fromfile('sign_after.raw', f32).reshape(3, n, n)
st = {k: np.fromfile('sign_%d.raw' % k, f32).reshape(-1, m if k != 30 else n, m if k != 30 else n).astype(np.float64)
      for k in (20, 26, 27, 28, 29, 30)}
thr = 0.5 if inter else 0.1
def sample(a, x, y):
    # array index of pixel x is x + 15; positions shifted as the interpolator does
    X, Y = x + 0.0003 + 15, y - 0.0002 + 15
    x0, y0 = math.floor(X), math.floor(Y)
    fx, fy = X - x0, Y - y0
    return ((1 - fx) * (1 - fy) * a[..., y0, x0] + fx * (1 - fy) * a[..., y0, x0 + 1] +
            (1 - fx) * fy * a[..., y0 + 1, x0] + fx * fy * a[..., y0 + 1, x0 + 1])
want = B.copy()
for ty in range(-11, 5 + 13):
    for tx in range(-11, 5 + 13):
        sx, sy = tx - 1, ty - 1
        if inter:
            if not (-11 <= sx <= 3 + 12 and -11 <= sy <= 3 + 12): continue
            a, mu, E, C = (sample(st[k][0], sx, sy) for k in (20, 27, 28, 29))
            c = sample(st[26], sx, sy)
        else:
            if not (-15 <= sx <= 3 + 16 and -15 <= sy <= 3 + 16): continue
            a, mu, E, C = (st[k][0, sy + 15, sx + 15] for k in (20, 27, 28, 29))
            c = st[26][:, sy + 15, sx + 15]
        M = st[30][0, ty + 15, tx + 15]
        b = B[:, ty + 15, tx + 15]
        e = max(L - (E - M), 0.0)
        f = min(e / M if M > thr else 0.0, 1.0)
        v = a * c if C > 0.5 else (1 - a) * (1 - f * mu) * b + a * c
        v = np.clip(v, 0, 255)
        if (np.abs(v - b) > 1e-6).any(): want[:, ty + 15, tx + 15] = v
d = np.abs(got - want).max()
if d > (0.05 if inter else 1e-3): print('max difference', d, np.argwhere(np.abs(got - want) > 1e-3)[:5]); sys.exit(1)
)";
    EXPECT_TRUE(rastertest::runPython("sign_rule.py", script,
                                      std::to_string(interactive) + " 255"));
    // The dark pixel (M = 0.3) is darkened by POINTSIGN only.
    const float dark = RMMat[0].at(1, 3, 1);
    if (interactive) EXPECT_NEAR(dark, 0.3f, 0.01f);
    else EXPECT_LT(dark, 0.2f);
    EXPECT_EQ(RMMat[0].at(5, 5, 2), 0.05f);  // below both thresholds and outside the signature: untouched
  }
  for (const char* f : {"sign_before.raw", "sign_after.raw", "sign_20.raw", "sign_26.raw", "sign_27.raw",
                        "sign_28.raw", "sign_29.raw", "sign_30.raw", "sign_rule.py"})
    std::remove(f);
}

TEST_F(SignTest, PassesAreCachedByNamesBoundsAndTags) {
  background(30, 30, [](int64_t, int64_t, int64_t) { return 200.0f; });
  signature(5, 5, 3, [](int64_t x, int64_t y, int64_t) { return x == 3 && y == 3 ? 255.0f : 0.0f; });
  const std::vector<std::string> all = {"BGR PASS",         "ALPHA PASS",       "MONO PASS",
                                        "1ST FILTER BLOCK", "2ND FILTER BLOCK", "MASK PASS",
                                        "3RD FILTER BLOCK", "4TH FILTER BLOCK"};
  auto passWords = [&] {
    std::vector<std::string> w;
    for (const std::string& t : text1())
      if (std::find(all.begin(), all.end(), t) != all.end()) w.push_back(t);
    return w;
  };
  // The symbol's pixel (3, 3) lies at geo (3, 3): it lands on p + (3, 3).
  PLTSetSignatures(RMMat[0], 0, RMMat[8], 8, P(12, 12));
  EXPECT_EQ(passWords(), all);
  EXPECT_EQ(text1().back(), "OP PASS");
  EXPECT_EQ(PLTSignBackTag, "hintergrund.fix");
  EXPECT_EQ(PLTSignMaskTag, "signatur.fix");
  for (int k : {20, 26, 27, 28, 29}) EXPECT_EQ(RMFileName[k], "signatur.fix") << k;
  EXPECT_EQ(RMFileName[30], "hintergrund.fix");
  EXPECT_EQ(RMMat[31].size(), 1);  // released
  EXPECT_NEAR(RMMat[0].at(15, 15, 1), 255.0f, 1.0f);
  // The same signature on the same background again: only the compositing.
  hf.text1.log.clear();
  PLTSetSignatures(RMMat[0], 0, RMMat[8], 8, P(17, 17));
  EXPECT_EQ(passWords(), std::vector<std::string>{});
  EXPECT_EQ(text1(), (std::vector<std::string>{"OPERATION ...", "OP PASS"}));
  EXPECT_NEAR(RMMat[0].at(20, 20, 1), 255.0f, 1.0f);
  // A changed mask tag rebuilds the signature passes, not the background's.
  PLTSignMaskTag = "";
  hf.text1.log.clear();
  PLTPointSign(RMMat[0], 0, RMMat[8], 8, P(2, 2));
  EXPECT_EQ(passWords(), std::vector<std::string>(all.begin() + 1, all.end()));
  // Another background name rebuilds store 30 only.
  RMFileName[0] = "anderer.fix";
  hf.text1.log.clear();
  PLTPointSign(RMMat[0], 0, RMMat[8], 8, P(2, 2));
  EXPECT_EQ(passWords(), std::vector<std::string>{"BGR PASS"});
  // An interrupted build leaves "<Zwischenbild>": the next test fails.
  RMFileName[28] = "<Zwischenbild>";
  hf.text1.log.clear();
  PLTPointSign(RMMat[0], 0, RMMat[8], 8, P(2, 2));
  EXPECT_EQ(passWords().size(), all.size() - 1);
}

TEST_F(SignTest, BoxSizeOfTheHalo) {
  GLBTestGeneration = -1;
  struct Case {
    int32_t margin, sharpness, reach;  // reach of store 27 from the symbol pixel
  };
  // m = 5, sharpness 50: n = 5 (2 more); m = 20, sharpness 0: k = 40, n capped to 33 (16 more);
  // m = 0: no dilation, n = 1.
  for (const Case c : {Case{5, 50, 7}, Case{20, 0, 36}, Case{0, 30, 0}, Case{3, 100, 3}}) {
    SCOPED_TRACE(c.margin * 1000 + c.sharpness);
    background(90, 90, [](int64_t, int64_t, int64_t) { return 10.0f; }, 1);
    signature(81, 81, 1, [](int64_t x, int64_t y, int64_t) { return x == 41 && y == 41 ? 255.0f : 0.0f; });
    PLTSignMargin = c.margin;
    PLTSignSharpness = c.sharpness;
    PLTSignMaskTag.clear();
    PLTPointSign(RMMat[0], 0, RMMat[8], 8, P(0, 0));
    int32_t reach = -1;
    for (int64_t x = 41; x <= RMMat[27].xhi(); ++x)
      if (RMMat[27].at(x, 41, 1) > 0) reach = static_cast<int32_t>(x - 41);
    EXPECT_EQ(reach, c.reach);
    EXPECT_EQ(RMHeader[27].RadBLev, 10000);
    EXPECT_EQ(GLBFilterMatrix[33][33], 1.0f);
  }
}

TEST_F(SignTest, PointSignBandsAndOutsidePixels) {
  // A one-band signature on a three-band background: bands 2 and 3 become 0
  // wherever a pixel changes, and only there.
  background(20, 20, [](int64_t, int64_t, int64_t b) { return 30.0f * static_cast<float>(b); });
  signature(3, 3, 1, [](int64_t x, int64_t y, int64_t) { return x == 2 && y == 2 ? 255.0f : 0.0f; });
  PLTSignMargin = 1;
  PLTSignStrength = 100;
  const ImageMatrix before = RMMat[0];
  PLTPointSign(RMMat[0], 0, RMMat[8], 8, P(8, 8));
  EXPECT_EQ(RMMat[0].at(10, 10, 1), 255.0f);
  int changedPixels = 0;
  for (int64_t y = 1; y <= 20; ++y)
    for (int64_t x = 1; x <= 20; ++x) {
      if (RMMat[0].at(x, y, 1) == before.at(x, y, 1)) {
        EXPECT_EQ(RMMat[0].at(x, y, 3), 90.0f);
        continue;
      }
      ++changedPixels;
      EXPECT_EQ(RMMat[0].at(x, y, 2), 0.0f);
      EXPECT_EQ(RMMat[0].at(x, y, 3), 0.0f);
    }
  EXPECT_GT(changedPixels, 1);
  // A stamp far outside and one at a non-finite offset change no pixel.
  const ImageMatrix now = RMMat[0];
  PLTPointSign(RMMat[0], 0, RMMat[8], 8, P(1e6, 5));
  PLTPointSign(RMMat[0], 0, RMMat[8], 8, P(std::nan(""), 5));
  PLTPointSign(RMMat[0], 0, RMMat[8], 8, P(1e300, -1e300));
  EXPECT_TRUE(same(now, RMMat[0]));
  EXPECT_EQ(faultOf([] { PLTPointSign(RMMat[0], 0, RMMat[8], 32, P(1, 1)); }), platform::kFaultSubscript);
  EXPECT_EQ(faultOf([] { PLTSetSignatures(RMMat[0], -1, RMMat[8], 8, P(1, 1)); }), platform::kFaultSubscript);
  EXPECT_TRUE(same(now, RMMat[0]));
}

TEST_F(SignTest, InteractiveWarningsScaleAndAbort) {
  background(40, 40, [](int64_t, int64_t, int64_t) { return 100.0f; });
  signature(5, 5, 1, [](int64_t x, int64_t y, int64_t) { return x == 3 && y == 3 ? 255.0f : 0.0f; });
  // Differing band counts: warned, then stamped.
  h->answerBox("Signaturen setzen: Warnung", platform::kIdOK);
  PLTSetSignatures(RMMat[0], 0, RMMat[8], 8, P(17, 17));
  ASSERT_EQ(h->boxes().size(), 1u);
  EXPECT_EQ(h->boxes()[0].prompt,
            "Warnung: Signatur und Hintergrundbild haben abweichende Bandzahlen (3 und 1). Das könnte nicht korrekt "
            "funktionieren.");
  EXPECT_NEAR(RMMat[0].at(20, 20, 1), 255.0f, 1.0f);
  EXPECT_NEAR(RMMat[0].at(20, 20, 2), 0.0f, 0.1f);  // blended with colour 0
  // A pixel-size ratio of 5: the box, nothing changed.
  signature(5, 5, 3, [](int64_t x, int64_t y, int64_t) { return x == 3 && y == 3 ? 255.0f : 0.0f; }, "gross.fix");
  RMHeader[8].GeoNEPX = RMHeader[8].GeoSWPX + 20 * 10000;
  const ImageMatrix before = RMMat[0];
  h->clearRecords();
  h->answerBox("Signaturen setzen: Warnung", platform::kIdOK);
  PLTSetSignatures(RMMat[0], 0, RMMat[8], 8, P(10, 10));
  ASSERT_EQ(h->boxes().size(), 1u);
  EXPECT_EQ(h->boxes()[0].prompt.rfind("Pixelgrößenverhältnis Signatur/Hintergrundbild (x: 5/y: 1) < 0,25 oder > 4.",
                                       0),
            0u)
      << h->boxes()[0].prompt;
  EXPECT_TRUE(same(before, RMMat[0]));
  // Scale 400 is held at 2: the stamp covers twice the width.
  signature(5, 5, 3, [](int64_t x, int64_t y, int64_t) { return x >= 2 && x <= 4 && y == 3 ? 255.0f : 0.0f; },
            "balken.fix");
  RMHeader[8].GeoSWPX = RMHeader[8].GeoSWPY = -2 * 10000;  // geo origin at the centre
  RMHeader[8].GeoNEPX = RMHeader[8].GeoNEPY = 2 * 10000;
  PLTSignMargin = 0;
  PLTSignScale = 400;
  h->clearRecords();
  PLTSetSignatures(RMMat[0], 0, RMMat[8], 8, P(20, 20));
  for (int64_t x : {18, 22}) EXPECT_NEAR(RMMat[0].at(x, 20, 1), 255.0f, 1.0f) << x;
  EXPECT_NEAR(RMMat[0].at(20, 22, 1), 100.0f, 0.1f);
  EXPECT_NEAR(RMMat[0].at(24, 20, 1), 100.0f, 0.1f);
  // An abort in the compositing: "Funktion abgebrochen", store 31 released.
  PLTSignMaskTag.clear();
  h->onDoEvents(1, [] { FIXAbortSignal = -1; });
  PLTSetSignatures(RMMat[0], 0, RMMat[8], 8, P(10, 10));
  EXPECT_EQ(FIXErrCode, 90);
  EXPECT_EQ(hf.text2.text(), "Funktion abgebrochen");
  EXPECT_EQ(RMMat[31].size(), 1);
}

}  // namespace
