// The brush tip, BRUSH, COPYBRUSH, the image brush and FILTERBRUSH.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "../raster/raster_test_util.h"
#include "core/HFSERVICES.h"
#include "platform/locale.h"
#include "plot_test_util.h"

using namespace plottest;

namespace {

using Tip = std::vector<PLTBrushTipEntry>;

// A status sink that raises a fault when a text starts with `trigger`.
class FaultingSink : public HFRecordingStatusSink {
 public:
  std::string trigger;
  void setText(const std::string& t) override {
    HFRecordingStatusSink::setText(t);
    if (!trigger.empty() && t.rfind(trigger, 0) == 0) platform::raiseFault(platform::kFaultOverflow);
  }
};
class FaultingHF : public HFHeadless {
 public:
  platform::StatusSink& Text1() override { return faulting; }
  FaultingSink faulting;
};

class BrushTest : public PlotTest {
 protected:
  void SetUp() override {
    PlotTest::SetUp();
    HFInstall(&hf);
    decimal = platform::decimalSeparator();
    platform::setDecimalSeparator(',');
    makeStore(0, 40, 30, 3);
    PLTInit();
    COORDMODE = 0;
    GLBTestGeneration = 0;
  }
  void TearDown() override {
    GLBTestGeneration = 0;
    PLTBrushGenBusy = PLTBrushDotBusy = PLTFilterDotBusy = 0;
    PLTBrushTip.clear();
    platform::setDecimalSeparator(decimal);
    HFInstall(nullptr);
    PlotTest::TearDown();
  }
  static void brush(int mode, int size, int strength, int opacity) {
    PLTSet("BRUSHMODE", mode);
    PLTSet("BRUSHSIZE", size);
    PLTSet("BRUSHSTRENGTH", strength);
    PLTSet("BRUSHOPACITY", opacity);
  }
  static void fill(int k, float v) { std::fill(RMMat[k].data(), RMMat[k].data() + RMMat[k].size(), v); }
  FaultingHF hf;
  char decimal = '.';
};

TEST_F(BrushTest, TipShapesAndWeights) {
  struct Case {
    int mode, size, strength, opacity;
    Tip tip;
  };
  auto square = [](int lo, int hi, int16_t w) {
    Tip t;
    for (int x = lo; x <= hi; ++x)
      for (int y = lo; y <= hi; ++y) t.push_back({static_cast<int16_t>(x), static_cast<int16_t>(y), w});
    return t;
  };
  const Case cases[] = {
      {1, 4, 100, 50, {{-1, -1, 5000}, {-1, 0, 5000}, {0, -1, 5000}, {0, 0, 5000}, {0, 1, 5000}, {1, 0, 5000},
                       {1, 1, 5000}}},
      {0, 3, 100, 100, square(-1, 1, 10000)},  // read out column by column
      {0, 10, 100, 70, square(-5, 4, 7000)},
      {0, 1, 0, 100, {{0, 0, 10000}}},
      {1, 1, 37, 30, {{0, 0, 3000}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    brush(c.mode, c.size, c.strength, c.opacity);
    PLTBrushGenerate();
    EXPECT_EQ(PLTBrushTip, c.tip);
    EXPECT_EQ(PLTBrushRegen, 0);
    EXPECT_EQ(hf.text2.text(),
              "Plotdriver: Pinselspitze mit " + std::to_string(c.tip.size()) + " Punkten neu generiert ...");
    for (int k = 25; k <= 28; ++k) EXPECT_EQ(RMOccupied[k], 0) << k;
  }
  // The shape is construction: pen size, coordinate mode and undo come back.
  EXPECT_EQ(PENSIZE, 1);
  EXPECT_EQ(COORDMODE, 0);
  EXPECT_EQ(PLTUndoActive, -1);
}

TEST_F(BrushTest, SofteningStepsAreShownInText1) {
  struct Case {
    int size, strength;
    std::vector<std::string> texts;
  };
  const Case cases[] = {
      {10, 100, {""}},
      {10, 50, {"BRUSH GEN 9", "BRUSH GEN 1", ""}},
      {10, 0, {"BRUSH GEN 18", "BRUSH GEN 10", "BRUSH GEN 2", ""}},
      {3, 78, {"BRUSH GEN 0,9", "BRUSH GEN 0,38", "BRUSH GEN 0,130", ""}},
      {7, 50, {"BRUSH GEN 6", "BRUSH GEN 2", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size * 1000 + c.strength);
    brush(0, c.size, c.strength, 100);
    hf.faulting.log.clear();
    PLTBrushGenerate();
    EXPECT_EQ(hf.faulting.log, c.texts);
  }
  // Softening keeps the total cover: the weights of a soft tip still add up
  // to the hard shape's 100 x 100 per pixel (up to rounding of each entry).
  brush(1, 10, 0, 100);
  PLTBrushGenerate();
  double sum = 0;
  for (const auto& e : PLTBrushTip) sum += e.weight;
  EXPECT_NEAR(sum / 10000.0, 21.0, 0.05);  // the circle of radius 2 covers 21 pixels
}

TEST_F(BrushTest, SizeZeroBusyGuardAndFaults) {
  brush(1, 4, 100, 100);
  PLTBrushGenerate();
  const Tip old = PLTBrushTip;
  // A build during a build returns and keeps the list.
  PLTSet("BRUSHSIZE", 6);
  PLTBrushGenBusy = -1;
  PLTBrushGenerate();
  EXPECT_EQ(PLTBrushTip, old);
  PLTBrushGenBusy = 0;
  // Size 0: empty list, the switch-off text, no scratch store touched.
  PLTSet("BRUSHSIZE", 0);
  RMFileName[25] = "unberührt";
  PLTBrushGenerate();
  EXPECT_TRUE(PLTBrushTip.empty());
  EXPECT_EQ(hf.text2.text(), "Plotdriver: Pinselgröße 0 = Pinsel ausgeschaltet");
  EXPECT_EQ(RMFileName[25], "unberührt");
  EXPECT_EQ(PLTBrushGenBusy, 0);
  // A fault in the middle of a build (here from the status line) leaves the
  // old list and releases both guards of the FILTERBRUSH dot that asked for it.
  brush(1, 4, 100, 100);
  PLTBrushGenerate();
  const Tip before = PLTBrushTip;
  PLTSet("BRUSHSTRENGTH", 0);
  hf.faulting.trigger = "BRUSH GEN";
  const ImageMatrix image = RMMat[0];
  EXPECT_EQ(faultOf([] { PLTFilterBrush(RMMat[0], 0, P(10, 10)); }), platform::kFaultOverflow);
  EXPECT_EQ(PLTBrushTip, before);
  EXPECT_EQ(PLTBrushGenBusy, 0);
  EXPECT_EQ(PLTFilterDotBusy, 0);
  EXPECT_EQ(PENSIZE, 1);
  EXPECT_EQ(COORDMODE, 0);
  EXPECT_TRUE(same(image, RMMat[0]));
  hf.faulting.trigger.clear();
}

TEST_F(BrushTest, BrushBlendsByTheWeight) {
  struct Case {
    int opacity;
    float expect;  // pixel of 20 painted with 100
  };
  for (const Case c : {Case{100, 100.0f}, Case{50, 60.0f}}) {
    SCOPED_TRACE(c.opacity);
    fill(0, 20.0f);
    brush(0, 3, 100, c.opacity);
    QRLList<float> z(1, 3, 100.0f);
    PLTBrush(RMMat[0], 0, P(10, 10), z);
    for (int64_t b = 1; b <= 3; ++b)
      for (int64_t y = 8; y <= 12; ++y)
        for (int64_t x = 8; x <= 12; ++x) {
          const bool in = x >= 9 && x <= 11 && y >= 9 && y <= 11;
          EXPECT_EQ(RMMat[0].at(x, y, b), in ? c.expect : 20.0f) << x << "," << y;
        }
  }
  // Two dots of weight w: old + (z - old)(1 - (1 - w)^2).
  fill(0, 0.0f);
  brush(0, 1, 100, 30);
  PLTBrush(RMMat[0], 0, P(5, 5), Z(100, 3));
  PLTBrush(RMMat[0], 0, P(5, 5), Z(100, 3));
  EXPECT_NEAR(RMMat[0].at(5, 5, 2), 100.0 * (1 - 0.7 * 0.7), 1e-4);
  // The geo route rounds the converted position: geo (1, 1) is pixel (1, 1).
  COORDMODE = 1;
  fill(0, 0.0f);
  PLTBrush(RMMat[0], 0, P(7.4, 3.6), Z(100, 3));
  EXPECT_GT(RMMat[0].at(7, 4, 1), 0.0f);
}

TEST_F(BrushTest, BoundsOfTheDots) {
  brush(0, 10, 100, 100);  // offsets -5..4
  PLTBrushGenerate();
  // At (1, 1) the tip reaches -4; at (-12, -12) it reaches the outermost
  // margin pixel -15 but no further; near the right edge up to W + 15 only.
  fill(0, 0.0f);
  PLTBrush(RMMat[0], 0, P(-10, -10), Z(1, 3));
  EXPECT_EQ(RMMat[0].at(-15, -15, 1), 1.0f);
  fill(0, 0.0f);
  PLTBrush(RMMat[0], 0, P(40 + 13, 30 + 13), Z(1, 3));
  EXPECT_EQ(RMMat[0].at(55, 45, 1), 1.0f);
  EXPECT_EQ(RMMat[0].at(56, 45, 1), 0.0f);
  EXPECT_EQ(RMMat[0].at(55, 46, 1), 0.0f);
  // FILTERBRUSH keeps to -12 .. W + 12.
  fill(0, 0.0f);
  for (int64_t b = 1; b <= 3; ++b) RMMat[0].at(1, 1, b) = 256.0f;
  RMMat[0].at(-12, 1, 1) = 0.0f;
  const ImageMatrix before = RMMat[0];
  PLTFilterBrush(RMMat[0], 0, P(-10, 1));  // covers x -15..-6
  for (int64_t x = -15; x <= -13; ++x) EXPECT_EQ(RMMat[0].at(x, 1, 1), 0.0f);
  // The converted position itself must lie in -15 .. W + 15.
  fill(0, 5.0f);
  RMMat[0].at(-13, 1, 1) = 100.0f;
  const ImageMatrix flat = RMMat[0];
  PLTFilterBrush(RMMat[0], 0, P(-16, 1));
  EXPECT_TRUE(same(flat, RMMat[0]));
  // Far and non-finite positions touch nothing.
  for (double v : {1e300, -1e300, std::nan(""), std::numeric_limits<double>::infinity()}) {
    PLTBrush(RMMat[0], 0, P(v, 3), Z(1, 3));
    PLTCopyBrush(RMMat[0], 0, P(3, v), P(3, 3));
    PLTFilterBrush(RMMat[0], 0, P(v, v));
    PLTBrushImage(RMMat[0], 0, RMMat[0], 0, P(v, 1), P(1, 1));
  }
  EXPECT_TRUE(same(flat, RMMat[0]));
}

TEST_F(BrushTest, BadInputIsFault9BeforeAnyPixel) {
  brush(0, 3, 100, 100);
  const ImageMatrix before = RMMat[0];
  EXPECT_EQ(faultOf([] { PLTBrush(RMMat[0], 0, P(10, 10), Z(1, 2)); }), platform::kFaultSubscript);
  EXPECT_EQ(faultOf([] { PLTBrush(RMMat[0], 32, P(10, 10), Z(1, 3)); }), platform::kFaultSubscript);
  EXPECT_EQ(faultOf([] { PLTCopyBrush(RMMat[0], -1, P(10, 10), P(1, 1)); }), platform::kFaultSubscript);
  EXPECT_EQ(faultOf([] { PLTFilterBrush(RMMat[0], 0, QRLList<double>(1, 1, 3.0)); }), platform::kFaultSubscript);
  EXPECT_EQ(faultOf([] { PLTBrushImage(RMMat[0], 40, RMMat[0], 0, P(1, 1), P(1, 1)); }),
            platform::kFaultSubscript);
  EXPECT_TRUE(same(before, RMMat[0]));
  EXPECT_EQ(PLTBrushDotBusy, 0);
  // Brush off: nothing drawn, nothing reported.
  PLTSet("BRUSHSIZE", 0);
  const size_t texts = hf.text2.log.size();
  PLTBrush(RMMat[0], 0, P(10, 10), Z(1, 3));
  EXPECT_TRUE(same(before, RMMat[0]));
  EXPECT_EQ(hf.text2.log.size(), texts);
}

TEST_F(BrushTest, UndoRowForEveryEntryInBoundsWeightZeroIncluded) {
  brush(1, 8, 0, 1);  // a soft tip at low opacity: some weights round to 0
  PLTBrushGenerate();
  const int64_t zeros = std::count_if(PLTBrushTip.begin(), PLTBrushTip.end(), [](auto& e) { return e.weight == 0; });
  ASSERT_GT(zeros, 0);
  fill(0, 3.0f);
  PLTUndoCount = 0;
  PLTBrush(RMMat[0], 0, P(10, 10), Z(9, 3));
  EXPECT_EQ(PLTUndoCount, static_cast<int32_t>(PLTBrushTip.size()));
  EXPECT_EQ(PLTUndoRecord.at(3, 1, 1), 3.0f);
  // Entries outside the array append nothing.
  PLTUndoCount = 0;
  PLTBrush(RMMat[0], 0, P(-30, 10), Z(9, 3));
  EXPECT_LT(PLTUndoCount, static_cast<int32_t>(PLTBrushTip.size()));
  // A nested BRUSH dot (guard set) returns at once.
  PLTBrushDotBusy = -1;
  const ImageMatrix before = RMMat[0];
  PLTBrush(RMMat[0], 0, P(10, 10), Z(50, 3));
  EXPECT_TRUE(same(before, RMMat[0]));
}

TEST_F(BrushTest, CopyAndImageBrush) {
  makeStore(0, 30, 30, 3, [](int64_t x, int64_t y, int64_t b) { return rastertest::noise(x, y, b); });
  brush(1, 6, 20, 80);
  const ImageMatrix before = RMMat[0];
  PLTCopyBrush(RMMat[0], 0, P(12, 12), P(12, 12));
  for (int64_t i = 0; i < before.size(); ++i)
    ASSERT_NEAR(RMMat[0].data()[i], before.data()[i], 1e-4f * (1 + std::fabs(before.data()[i])));
  // A hard copy moves the pixels of p0 to p1.
  brush(0, 3, 100, 100);
  PLTCopyBrush(RMMat[0], 0, P(5, 6), P(20, 21));
  EXPECT_EQ(RMMat[0].at(4, 5, 2), before.at(19, 20, 2));
  EXPECT_EQ(RMMat[0].at(6, 7, 3), before.at(21, 22, 3));
  // The image brush between a three-band target and a one-band source: band 1 only.
  makeStore(8, 30, 30, 1, [](int64_t x, int64_t, int64_t) { return 1000.0f + x; });
  const ImageMatrix target = RMMat[0];
  PLTBrushImage(RMMat[8], 8, RMMat[0], 0, P(3, 3), P(10, 10));
  EXPECT_EQ(RMMat[0].at(9, 10, 1), 1002.0f);
  EXPECT_EQ(RMMat[0].at(11, 10, 1), 1004.0f);
  EXPECT_EQ(RMMat[0].at(9, 10, 2), target.at(9, 10, 2));
  EXPECT_EQ(RMMat[0].at(11, 10, 3), target.at(11, 10, 3));
}

TEST_F(BrushTest, FilterBrushClosedForms) {
  brush(0, 1, 100, 100);  // one pixel of weight 10000
  fill(0, 7.0f);
  const ImageMatrix flat = RMMat[0];
  PLTFilterBrush(RMMat[0], 0, P(10, 10));
  EXPECT_TRUE(same(flat, RMMat[0]));
  // A soft tip keeps it up to the rounding of the blend.
  brush(1, 9, 30, 100);
  PLTFilterBrush(RMMat[0], 0, P(10, 10));
  for (int64_t i = 0; i < flat.size(); ++i) ASSERT_NEAR(RMMat[0].data()[i], 7.0f, 2e-6f);
  brush(0, 1, 100, 100);
  fill(0, 0.0f);
  for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) RMMat[0].at(10 + dx, 10 + dy, 2) = 64.0f;
  PLTFilterBrush(RMMat[0], 0, P(10, 10));
  EXPECT_EQ(RMMat[0].at(10, 10, 2), 0.375f * 64.0f);
  EXPECT_EQ(RMMat[0].at(10, 10, 1), 0.0f);
  EXPECT_EQ(RMMat[0].at(11, 10, 2), 64.0f);
  // The guard of a running FILTERBRUSH dot makes a nested one return.
  PLTFilterDotBusy = -1;
  const ImageMatrix now = RMMat[0];
  PLTFilterBrush(RMMat[0], 0, P(11, 10));
  EXPECT_TRUE(same(now, RMMat[0]));
}

// FILTERBRUSH in place, against a python loop over the same entries in the
// same order with float32 arithmetic.
TEST_F(BrushTest, FilterBrushMatchesPythonLoop) {
  makeStore(0, 24, 20, 2, [](int64_t x, int64_t y, int64_t b) { return rastertest::noise(x, y, b) + 100.0f; });
  brush(1, 4, 40, 90);
  PLTBrushGenerate();
  rastertest::writeRaw("brush_before.raw", RMMat[0]);
  {
    std::ofstream t("brush_tip.txt");
    for (const auto& e : PLTBrushTip) t << e.dx << " " << e.dy << " " << e.weight << "\n";
  }
  PLTFilterBrush(RMMat[0], 0, P(12, 9));
  rastertest::writeRaw("brush_after.raw", RMMat[0]);
  const std::string script = R"(
import sys, numpy as np
f32 = np.float32
nb, ny, nx, xlo, ylo, px, py = map(int, sys.argv[1:8])
a = np.fromfile('brush_before.raw', f32).reshape(nb, ny, nx).copy()
want = np.fromfile('brush_after.raw', f32).reshape(nb, ny, nx)
t = [1, 4, 6, 4, 1]
K = [[f32(f32(t[k] * t[l]) / f32(256)) for l in range(5)] for k in range(5)]
for line in open('brush_tip.txt'):
    dx, dy, w = map(int, line.split())
    x, y = px + dx, py + dy
    if x < -12 or x > nx + xlo - 4 or y < -12 or y > ny + ylo - 4: continue
    i, j = y - ylo, x - xlo
    sums = []
    for b in range(nb):
        s = f32(0)
        for k in range(-2, 3):
            for l in range(-2, 3):
                s = f32(s + f32(K[k + 2][l + 2] * a[b, i + l, j + k]))
        sums.append(s)
    wf = f32(f32(w) / f32(10000))
    for b in range(nb):
        a[b, i, j] = f32(f32(f32(1) - wf) * a[b, i, j]) + f32(wf * sums[b])
sys.exit(0 if np.array_equal(a, want) else 1)
)";
  std::ostringstream args;
  args << RMMat[0].nb() << " " << RMMat[0].ny() << " " << RMMat[0].nx() << " " << RMMat[0].xlo() << " "
       << RMMat[0].ylo() << " 12 9";
  EXPECT_TRUE(rastertest::runPython("brush_filter.py", script, args.str()));
  for (const char* f : {"brush_before.raw", "brush_after.raw", "brush_tip.txt", "brush_filter.py"}) std::remove(f);
}

// The softened tip (store 26, kept by the test generation) against
// scipy.ndimage.correlate of the hard shape with the same kernels in the same
// order and a zero border.
TEST_F(BrushTest, SoftenedTipMatchesScipy) {
  GLBTestGeneration = -1;
  struct Case {
    int mode, size, strength;
  };
  for (const Case c : {Case{1, 10, 0}, Case{0, 10, 50}, Case{1, 3, 78}, Case{1, 20, 10}, Case{0, 5, 95}}) {
    SCOPED_TRACE(c.size * 1000 + c.strength);
    brush(c.mode, c.size, c.strength, 60);
    PLTBrushGenerate();
    ASSERT_EQ(RMFileName[25], "<Arbeitsbildspeicher Zeichenspitze>");
    EXPECT_EQ(RMHeader[25].RadBLev, 100 * 10000);
    EXPECT_EQ(RMMat[26].nx(), 4 * c.size + 32);
    rastertest::writeRaw("brush_hard.raw", RMMat[25]);
    rastertest::writeRaw("brush_soft.raw", RMMat[26]);
    rastertest::writeRaw("brush_scaled.raw", RMMat[28]);
    const std::string script = R"(
import sys, numpy as np
from scipy import ndimage
S, H, n = map(int, sys.argv[1:4])
hard = np.fromfile('brush_hard.raw', np.float32).reshape(n, n).astype(np.float64)
soft = np.fromfile('brush_soft.raw', np.float32).reshape(n, n)
scaled = np.fromfile('brush_scaled.raw', np.float32).reshape(n, n)
k9 = np.array([1, 8, 28, 56, 70, 56, 28, 8, 1]) / 256.0
k5 = np.array([1, 4, 6, 4, 1]) / 16.0
def casc(a, k):
    a = ndimage.correlate1d(a, k, axis=1, mode='constant')
    return ndimage.correlate1d(a, k, axis=0, mode='constant')
def box(c, s):
    return ndimage.correlate(a, np.array([[1, 2, 1], [2, c, 2], [1, 2, 1]]) / s, mode='constant')
a = hard
r = (S - 1) * 2.0 * (100 - H) / 100
while r >= 8: a = casc(casc(a, k9), k9); r -= 8
if r >= 4: a = casc(a, k9); r -= 4
if r >= 2: a = casc(a, k5); r -= 2
for step, c, s in ((1, 4, 16), (0.5, 20, 32), (0.25, 52, 64), (0.125, 116, 128)):
    if r >= step: a = box(c, s); r -= step
ok = np.abs(soft - a).max() < 1e-3 and np.abs(scaled - soft * 0.6).max() < 1e-3
if not ok: print('max difference', np.abs(soft - a).max())
sys.exit(0 if ok else 1)
)";
    EXPECT_TRUE(rastertest::runPython("brush_soft.py", script,
                                      std::to_string(c.size) + " " + std::to_string(c.strength) + " " +
                                          std::to_string(RMMat[26].nx())));
  }
  for (const char* f : {"brush_hard.raw", "brush_soft.raw", "brush_scaled.raw", "brush_soft.py"}) std::remove(f);
}

}  // namespace
