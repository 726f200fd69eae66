// AGAD, weighted addition, masked copy, underlay and the grey transform.
#include <algorithm>
#include <cmath>

#include "core/QMSQUEEZ.h"
#include "platform/fault.h"
#include "raster/PointOpsCommands.h"
#include "raster/QPSUBARI.h"
#include "raster_test_util.h"

namespace {

using rastertest::noise;

int64_t blendCur(double v) { return static_cast<int64_t>(std::llround(v * 10000.0)); }

class BlendTest : public rastertest::RasterTest {
 protected:
  // Store k: X x Y x bands, every pixel (margin too) v, corners (1,1)..(X,Y).
  void flat(int k, int64_t X, int64_t Y, int64_t bands, float v) {
    makeStore(k, X, Y, bands, [v](int64_t, int64_t, int64_t) { return v; });
    RMHeader[k].GeoSWPX = blendCur(1);
    RMHeader[k].GeoSWPY = blendCur(1);
    RMHeader[k].GeoNEPX = blendCur(static_cast<double>(X));
    RMHeader[k].GeoNEPY = blendCur(static_cast<double>(Y));
  }
  bool logHas(const std::string& t) const {
    return std::find(hf.text2.log.begin(), hf.text2.log.end(), t) != hf.text2.log.end();
  }
};

TEST_F(BlendTest, AgadWeights) {
  struct Case {
    double black, white;
    float w, a, b, out;
  };
  const Case cases[] = {
      {0, 255, 255, 10, 20, 10},  {0, 255, 0, 10, 20, 20},    {0, 255, 127.5f, 10, 20, 15},
      {0, 255, 400, 10, 20, 10},  {0, 255, -9, 10, 20, 20},   {255, 0, 0, 10, 20, 10},
      {255, 0, 255, 10, 20, 20},  {255, 0, 51, 100, 50, 0.8f * 100 + 0.2f * 50},
      {100, 100, 101, 10, 20, 10}, {100, 100, 99, 10, 20, 20}, {100, 100, 100, 10, 20, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w);
    flat(4, 3, 2, 1, c.a);
    flat(8, 3, 2, 1, c.b);
    flat(9, 3, 2, 1, c.w);
    RMHeader[9].RadBLev = blendCur(c.black);
    RMHeader[9].RadWLev = blendCur(c.white);
    SUBAriAgad(RMMat[4], 4, RMMat[8], 8, RMMat[9], 9, RMMat[0], 0);
    EXPECT_EQ(FIXErrCode, 0);
    EXPECT_FLOAT_EQ(RMMat[0].at(2, 2, 1), c.out);
    EXPECT_FLOAT_EQ(RMMat[0].at(-15, 18, 1), c.out);  // margin included
  }
  EXPECT_EQ(hf.text2.text(), "AGAD-Funktion in Bildkoordinaten: Fertig.");
}

TEST_F(BlendTest, AgadGeoModeAndOperands) {
  // W of another size: the whole blend in geo coordinates; outside B and W count 0.
  flat(4, 4, 4, 1, 100);
  flat(8, 4, 4, 1, 50);
  flat(9, 2, 2, 1, 0);  // W = 0 -> A with levels 255/0
  RMHeader[9].RadBLev = blendCur(255);
  RMHeader[9].RadWLev = 0;
  RMMat[9].at(1, 1, 1) = 255;  // -> B there
  SUBAriAgad(RMMat[4], 4, RMMat[8], 8, RMMat[9], 9, RMMat[0], 0);
  EXPECT_EQ(hf.text2.text(), "AGAD-Funktion in Geokoordinaten: Fertig.");
  EXPECT_TRUE(logHas("AGAD-Funktion in Geokoordinaten, Band I: Adresse 0"));
  EXPECT_EQ(RMMat[0].at(1, 1, 1), 50.0f);
  EXPECT_EQ(RMMat[0].at(2, 2, 1), 100.0f);
  EXPECT_EQ(RMMat[0].at(4, 4, 1), 100.0f);  // outside W: W counts 0 -> A
  EXPECT_EQ(RMMat[0].at(0, 1, 1), 100.0f);  // outside B as well: A
  // B outside with W at its black level: B counts 0.
  RMMat[9].at(1, 1, 1) = 0;
  RMHeader[9].RadBLev = 0;
  RMHeader[9].RadWLev = blendCur(255);
  SUBAriAgad(RMMat[4], 4, RMMat[8], 8, RMMat[9], 9, RMMat[0], 0);
  EXPECT_EQ(RMMat[0].at(0, 1, 1), 0.0f);

  // RGB A with MONO B: the OK-only box, one MONO band.
  flat(4, 3, 2, 3, 10);
  flat(8, 3, 2, 1, 20);
  flat(9, 3, 2, 1, 255);
  RMHeader[9].RadBLev = blendCur(255);
  RMHeader[9].RadWLev = 0;
  RMHeader[4].RadMode = "RGB";
  RMHeader[8].RadMode = "MONO";
  h->answerBox("Freistellen", platform::kIdOK);
  SUBAriAgad(RMMat[4], 4, RMMat[8], 8, RMMat[9], 9, RMMat[0], 0);
  ASSERT_EQ(h->boxes().size(), 1u);
  EXPECT_EQ(platform::msgBoxButtons(h->boxes()[0].flags), platform::kMbOK);
  EXPECT_EQ(h->boxes()[0].prompt, "Quellbilder haben abweichende Chromatiken. Monochromatische Ausführung");
  EXPECT_EQ(RMMat[0].nb(), 1);
  EXPECT_EQ(RMHeader[0].RadMode.trimmed(), "MONO");
  EXPECT_EQ(RMMat[0].at(1, 1, 1), 20.0f);

  // Fewer bands in B under the same colour model: 86 before the loops; W's
  // band count is never refused.
  RMHeader[8].RadMode = "RGB";
  RMMat[0].redimImage(1, 1, 1, 5.0f);
  SUBAriAgad(RMMat[4], 4, RMMat[8], 8, RMMat[9], 9, RMMat[0], 0);
  EXPECT_EQ(FIXErrCode, 86);
  EXPECT_EQ(FIXErrNumber, platform::kFaultSubscript);
  EXPECT_EQ(RMMat[0].at(1, 1, 1), 5.0f);
  FIXErrCode = 0;
  flat(8, 3, 2, 3, 20);
  RMHeader[8].RadMode = "RGB";
  SUBAriAgad(RMMat[4], 4, RMMat[8], 8, RMMat[9], 9, RMMat[0], 0);
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(RMMat[0].at(1, 1, 3), 20.0f);
}

TEST_F(BlendTest, WeightedAddition) {
  makeStore(4, 3, 2, 1, noise);
  makeStore(8, 3, 2, 1, [](int64_t x, int64_t y, int64_t b) { return noise(y, x, b); });
  for (int k : {4, 8}) {
    RMHeader[k].GeoSWPX = blendCur(1);
    RMHeader[k].GeoSWPY = blendCur(1);
    RMHeader[k].GeoNEPX = blendCur(3);
    RMHeader[k].GeoNEPY = blendCur(2);
  }
  double w1 = 0.5, w2 = 0.5;
  SUBAriWeightedAdd(RMMat[4], 4, RMMat[8], 8, RMMat[0], 0, w1, w2);
  EXPECT_EQ(FIXErrCode, 0);
  for (int64_t y = -15; y <= 18; ++y)
    for (int64_t x = -15; x <= 19; ++x) {
      const bool inside = x >= 1 && x <= 3 && y >= 1 && y <= 2;
      const double a = RMMat[4].at(x, y, 1), b = inside ? RMMat[8].at(x, y, 1) : 0.0;
      ASSERT_EQ(RMMat[0].at(x, y, 1), static_cast<float>(a * 0.5 + b * 0.5)) << x << "," << y;
    }
  EXPECT_EQ(hf.text2.text(), "Gewichtete Addition: Fertig.");
  EXPECT_TRUE(logHas("Gewichtete Addition, Band I: Adresse 0"));

  flat(4, 3, 2, 2, 1);
  flat(8, 3, 2, 1, 1);
  SUBAriWeightedAdd(RMMat[4], 4, RMMat[8], 8, RMMat[0], 0, w1, w2);
  EXPECT_EQ(FIXErrCode, 72);
}

TEST_F(BlendTest, MaskedCopy) {
  struct Case {
    int32_t strength, held;
    float a, b, out;
  };
  const Case cases[] = {
      {150, 100, 200, 100, 100}, {40, 40, 200, 100, 160}, {40, 40, 250, 300, 255}, {-5, 0, 200, 100, 200},
      {40, 40, 200, 0.5f, 200},  // B not above 0.5: unmasked
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.strength);
    flat(4, 3, 2, 1, c.a);
    flat(8, 3, 2, 1, c.b);
    int32_t s = c.strength;
    SUBAriMaskCopy(RMMat[4], 4, RMMat[8], 8, RMMat[0], 0, s);
    EXPECT_EQ(s, c.held);
    EXPECT_EQ(FIXErrCode, 0);
    EXPECT_FLOAT_EQ(RMMat[0].at(2, 1, 1), c.out);
    EXPECT_EQ(RMMat[0].at(-15, -15, 1), c.a);  // B's margin became 0: unmasked there
    EXPECT_EQ(RMMat[8].at(-15, -15, 1), 0.0f);
  }
  EXPECT_EQ(RMFileName[30], "<Maskenbild>");
  EXPECT_EQ(RMOccupied[30], -1);
  EXPECT_EQ(RMMat[30].size(), 1);  // shrunk, left for the dispatcher
  EXPECT_TRUE(logHas("Maskieren ..."));
  EXPECT_TRUE(logHas("Maskieren: Fertig."));
  EXPECT_TRUE(logHas("Einkopieren (Band I): Adresse 0"));
  EXPECT_EQ(hf.text2.text(), "Einkopieren: Fertig.");

  // In the test generation the mask stays for inspection.
  GLBTestGeneration = -1;
  flat(4, 3, 2, 1, 1);
  flat(8, 3, 2, 1, 9);
  int32_t s = 50;
  SUBAriMaskCopy(RMMat[4], 4, RMMat[8], 8, RMMat[0], 0, s);
  EXPECT_EQ(RMMat[30].at(1, 1, 1), 255.0f);
  EXPECT_EQ(RMMat[30].at(-15, 1, 1), 0.0f);
  EXPECT_EQ(RMHeader[30].RadMode.trimmed(), "MONO");
  GLBTestGeneration = 0;

  // RGB A with a one-band B: 72 before any text.
  flat(4, 3, 2, 3, 1);
  flat(8, 3, 2, 1, 1);
  hf.text2.log.clear();
  SUBAriMaskCopy(RMMat[4], 4, RMMat[8], 8, RMMat[0], 0, s);
  EXPECT_EQ(FIXErrCode, 72);
  EXPECT_TRUE(hf.text2.log.empty());
}

TEST_F(BlendTest, Underlay) {
  struct Case {
    int32_t pct, held;
    float a, b, out;
  };
  const Case cases[] = {
      {25, 25, 100, 40, 100}, {25, 25, 100, 90, 115}, {25, 25, 200, 180, 230},
      {25, 25, 240, 200, 255}, {0, 0, 10, 30, 30},    {130, 100, 10, 30, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a);
    flat(4, 3, 2, 1, c.a);
    flat(8, 3, 2, 1, c.b);
    int32_t p = c.pct;
    SUBAriUnderlay(RMMat[4], 4, RMMat[8], 8, RMMat[0], 0, p);
    EXPECT_EQ(p, c.held);
    EXPECT_EQ(RMMat[0].at(2, 2, 1), c.out);
    EXPECT_EQ(RMMat[0].at(-15, 18, 1), c.out);  // B's margin counts as inside
  }
  EXPECT_EQ(hf.text2.text(), "Unterlegen: Fertig.");
  EXPECT_TRUE(logHas("Unterlegen (Band I): Adresse 0"));

  flat(4, 3, 2, 2, 1);
  flat(8, 3, 2, 1, 1);
  int32_t p = 10;
  SUBAriUnderlay(RMMat[4], 4, RMMat[8], 8, RMMat[0], 0, p);
  EXPECT_EQ(FIXErrCode, 72);
}

// An overflow inside a formula whose result is clamped afterwards still ends
// the operation at that pixel (86): the clamp does not turn it into a value,
// and the rest of the row stays 0.
TEST_F(BlendTest, OverflowBeforeAClampStopsAtThePixel) {
  auto spike = [](float v) {
    return [v](int64_t x, int64_t y, int64_t) { return x == 2 && y == 1 ? v : 10.0f; };
  };
  auto geo = [](int k) {
    RMHeader[k].GeoSWPX = blendCur(1);
    RMHeader[k].GeoSWPY = blendCur(1);
    RMHeader[k].GeoNEPX = blendCur(4);
    RMHeader[k].GeoNEPY = blendCur(3);
  };
  auto check = [&](const char* what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(FIXErrCode, 86);
    EXPECT_NE(RMMat[0].at(1, 1, 1), 0.0f);  // the pixel before was written
    EXPECT_EQ(RMMat[0].at(2, 1, 1), 0.0f);
    EXPECT_EQ(RMMat[0].at(3, 1, 1), 0.0f);
    EXPECT_EQ(RMMat[0].at(1, 2, 1), 0.0f);
    for (int64_t i = 0; i < RMMat[0].size(); ++i) ASSERT_TRUE(std::isfinite(RMMat[0].data()[i]));
    FIXErrCode = 0;
  };
  makeStore(4, 4, 3, 1, spike(3e38f));
  makeStore(8, 4, 3, 1, spike(3e38f));
  geo(4);
  geo(8);
  int32_t p = 100;
  SUBAriUnderlay(RMMat[4], 4, RMMat[8], 8, RMMat[0], 0, p);
  check("underlay");

  // Equal levels of W: the weight is divided by 1E-7.
  makeStore(4, 4, 3, 1, spike(10.0f));
  makeStore(8, 4, 3, 1, spike(10.0f));
  makeStore(9, 4, 3, 1, spike(3e38f));
  RMHeader[9].RadBLev = RMHeader[9].RadWLev = blendCur(5);
  SUBAriAgad(RMMat[4], 4, RMMat[8], 8, RMMat[9], 9, RMMat[0], 0);
  check("AGAD");
}

TEST_F(BlendTest, GreyTransform) {
  flat(4, 3, 2, 2, 15);
  double f = 2, o = -10;
  SUBAriGreyTransform(RMMat[4], 4, RMMat[0], 0, f, o);
  EXPECT_EQ(RMMat[0].at(1, 1, 1), 10.0f);
  EXPECT_EQ(RMMat[0].at(-15, 18, 2), 10.0f);
  EXPECT_EQ(hf.text2.text(), "Grauwerttransformation: Fertig.");
  EXPECT_TRUE(logHas("Grauwerttransformation, Band II: Adresse 0"));
  // An overflow in the pixel loop ends it silently.
  f = 1e300;
  hf.text2.log.clear();
  SUBAriGreyTransform(RMMat[4], 4, RMMat[0], 0, f, o);
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_TRUE(hf.text2.log.empty());
  EXPECT_EQ(RMMat[0].at(1, 1, 1), 0.0f);
}

TEST_F(BlendTest, DispatcherCommands) {
  CMDUnbindAll();
  rasterPointOpsBindCommands();
  flat(0, 3, 2, 1, 200);
  flat(8, 3, 2, 1, 100);
  flat(9, 3, 2, 1, 0);
  RMFileName[0] = "<A>";
  RMFileName[8] = "<B>";
  RMFileName[9] = "<W>";
  std::string name = "Einkopieren", type = "BIN", s1, s2;
  int32_t i1 = 150, i2 = 0, i3 = 0, i4 = 0;
  double r1 = 0, r2 = 0;
  Squeeze(name, type, i1, i2, i3, i4, r1, r2, s1, s2);
  EXPECT_EQ(i1, 100);
  EXPECT_EQ(RMMat[0].at(1, 1, 1), 100.0f);
  EXPECT_EQ(RMOccupied[30], 0);  // freed by the dispatcher

  flat(0, 3, 2, 1, 200);
  RMHeader[9].RadBLev = blendCur(255);  // W = 0 at levels 255/0 shows A
  name = "AGAD";
  type = "TRI";
  Squeeze(name, type, i1, i2, i3, i4, r1, r2, s1, s2);
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(RMMat[0].at(1, 1, 1), 200.0f);
  CMDUnbindAll();
}

}  // namespace
