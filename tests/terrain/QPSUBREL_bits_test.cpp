// The relief commands keep their exact results: every store, header, name,
// code and the status texts (without the per-row "Adresse" texts, whose
// number follows the row loops) hash to the values recorded below, on one
// and on eight threads. After an operator abort at any progress call the
// same things equal one of the states the command's separate steps leave
// when aborted at one of their progress calls (recorded below as a set), so
// a faster course may move its progress calls but never leave a state the
// steps could not. The model is fractal (diamond-square, fixed seed), so
// that every slope, aspect and tint occurs.
//
// To record the tables anew (only when results change on purpose):
// QUOREL_RECORD_BITS=1 terrain_tests --gtest_filter='ReliefBits*'
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/locale.h"
#include "raster/RasterPool.h"
#include "terrain/QPSUBAIR.h"
#include "terrain/QPSUBREL.h"
#include "terrain_test_util.h"

namespace {

constexpr int32_t kX = 150, kY = 40;

struct Hash {
  uint64_t h = 1469598103934665603ull;
  void bytes(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
  template <class T>
  void value(const T& v) {
    bytes(&v, sizeof v);
  }
  void text(const std::string& s) {
    value(s.size());
    bytes(s.data(), s.size());
  }
  template <size_t N>
  void fix(const FixStr<N>& s) {
    bytes(s.c.data(), sizeof(char16_t) * N);
  }
  void fix(const FixLong& l) {
    value(l.lo);
    value(l.hi);
  }
};

// Heights 200..2600 m over (kX + 32) x (kY + 32) pixels: diamond-square on
// 257 x 257 points from a fixed seed, amplitudes halving by 2^-1.1 a level.
std::vector<double> fractal() {
  constexpr int n = 257;
  std::vector<double> g(static_cast<size_t>(n) * n, 0.0);
  std::mt19937 rng(20261213u);
  auto rnd = [&] { return static_cast<double>(rng()) / 4294967296.0 * 2.0 - 1.0; };
  auto at = [&](int x, int y) -> double& { return g[static_cast<size_t>(y) * n + static_cast<size_t>(x)]; };
  at(0, 0) = rnd();
  at(n - 1, 0) = rnd();
  at(0, n - 1) = rnd();
  at(n - 1, n - 1) = rnd();
  double amp = 1.0;
  for (int step = n - 1; step > 1; step /= 2) {
    const int h = step / 2;
    for (int y = h; y < n; y += step)
      for (int x = h; x < n; x += step)
        at(x, y) = (at(x - h, y - h) + at(x + h, y - h) + at(x - h, y + h) + at(x + h, y + h)) / 4.0 + amp * rnd();
    for (int y = 0; y < n; y += h)
      for (int x = (y / h) % 2 == 0 ? h : 0; x < n; x += step) {
        double s = 0.0;
        int k = 0;
        if (x >= h) s += at(x - h, y), ++k;
        if (x + h < n) s += at(x + h, y), ++k;
        if (y >= h) s += at(x, y - h), ++k;
        if (y + h < n) s += at(x, y + h), ++k;
        at(x, y) = s / k + amp * rnd();
      }
    amp *= 0.4665164957684037;  // 2^-1.1
  }
  const auto [lo, hi] = std::minmax_element(g.begin(), g.end());
  const double a = *lo, b = *hi;
  for (double& v : g) v = 200.0 + 2400.0 * (v - a) / (b - a);
  return g;
}

struct Case {
  const char* name;
  std::function<void()> setUp;  // after the model is in place
  std::function<void()> run;
};

class ReliefBitsTest : public terraintest::TerrainTest {
 protected:
  void SetUp() override {
    TerrainTest::SetUp();
    char tmpl[] = "/tmp/quorel_relief_bits.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    raster::setPoolSize(0);
    raster::setShareAfter(std::chrono::nanoseconds{-1});
    run_.reset();
    std::filesystem::remove_all(dir_);
    TerrainTest::TearDown();
  }

  std::string scale(const std::string& name, const std::string& text) const {
    const std::string path = dir_ + "/" + name + ".csc";
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  // Store 4 the model (metres), store 0 the same (as after the undo copy).
  void prepare(const Case& c, int abortAtPump) {
    resetState();
    hf.text1.log.clear();
    hf.text2.log.clear();
    hf.text1.setText("");
    hf.text2.setText("");
    platform::setDecimalSeparator('.');  // other tests leave their own
    run_.reset();
    run_ = std::make_unique<platform::headless::ScopedHeadless>();
    if (abortAtPump > 0) (*run_)->onDoEvents(abortAtPump, [] { FIXAbortSignal = -1; });
    static const std::vector<double> g = fractal();
    makeTerrain(4, kX, kY, [](int64_t x, int64_t y) {
      return static_cast<float>(g[static_cast<size_t>(y + 40) * 257 + static_cast<size_t>(x + 30)]);
    });
    RMHeader[4].RadUnit = "M";
    RMMat[0] = RMMat[4];
    RMHeader[0] = RMHeader[4];
    RMOccupied[0] = -1;
    if (c.setUp) c.setUp();
    events0_ = (*run_)->doEventsCalls();
  }

  uint64_t stateHash() const {
    Hash h;
    for (int k = 0; k < RMStoreCount; ++k) {
      const ImageMatrix& m = RMMat[k];
      h.value(RMOccupied[k]);
      h.text(RMFileName[k]);
      const FIXHeader& r = RMHeader[k];
      h.fix(r.ImgType), h.fix(r.ImgXXXX), h.fix(r.ImgYYYY), h.fix(r.ImgNofB), h.fix(r.ImgDTyp);
      h.fix(r.RadMode), h.fix(r.RadUnit), h.value(r.RadBLev), h.value(r.RadWLev);
      h.value(r.GeoSWPX), h.value(r.GeoSWPY), h.value(r.GeoNEPX), h.value(r.GeoNEPY);
      if (m.empty()) continue;
      h.value(m.xlo()), h.value(m.xhi()), h.value(m.ylo()), h.value(m.yhi()), h.value(m.blo()), h.value(m.bhi());
      h.bytes(m.data(), static_cast<size_t>(m.size()) * sizeof(float));
    }
    h.value(FIXErrCode);
    h.value(FIXErrNumber);
    h.value(GLBAbortSeen);
    h.text(hf.text1.text());
    h.text(hf.text2.text());
    for (const std::string& s : hf.text2.log)
      if (s.find(": Adresse ") == std::string::npos) h.text(s);
    return h.h;
  }

  uint64_t runOnce(const Case& c, int threads, int abortAtPump, int64_t* pumps = nullptr) {
    raster::setPoolSize(threads);
    // Stores this small would run on the calling thread alone: the workers
    // take part from the first row on.
    raster::setShareAfter(std::chrono::nanoseconds{0});
    prepare(c, abortAtPump);
    c.run();
    if (pumps) *pumps = (*run_)->doEventsCalls() - events0_;
    return stateHash();
  }

  std::vector<Case> cases() {
    ImageMatrix* S = RMMat.data();
    auto graMod = [](int32_t m) { return [m] { OPTRelGraMod = m; }; };
    auto testGeneration = [] { GLBTestGeneration = -1; };
    // An image of three bands in stores 0 and 4, the heights in store 19.
    auto airScene = [] {
      RMMat[19] = RMMat[4];
      RMHeader[19] = RMHeader[4];
      RMOccupied[19] = -1;
      for (int k : {4, 0}) {
        makeStore(k, kX, kY, 3, [](int64_t x, int64_t y, int64_t b) {
          return static_cast<float>((b * 50 + x * 7 + y * 3) % 256);
        });
      }
    };
    // The heights themselves as the one-band image, and in store 19.
    auto airModel = [] {
      RMMat[19] = RMMat[4];
      RMHeader[19] = RMHeader[4];
      RMOccupied[19] = -1;
    };
    const std::string stepped = scale("stepped",
                                      "RGB Höhenschichten\n12 4\n"
                                      "400 10 200 20\n600 30 190 40\n800 50 180 60\n1000 70 170 80\n"
                                      "1200 90 160 100\n1400 110 150 120\n1600 130 140 140\n1800 150 130 160\n"
                                      "2000 170 120 180\n2200 190 110 200\n2400 210 100 220\n2700 230 90 240\n");
    const std::string gradual = scale("gradual",
                                      "RGB verlaufend\n5 4\n"
                                      "150 0 80 0\n800 120 200 60\n1400 220 230 120\n2000 200 160 90\n"
                                      "2700 255 255 255\n");
    return {
        {"slope, pointwise", graMod(1), [S] { double K = 1; SUBRelSlopeShade(S[4], 4, S[0], 0, K); }},
        {"slope, Prewitt", graMod(2), [S] { double K = 0.5; SUBRelSlopeShade(S[4], 4, S[0], 0, K); }},
        {"slope, Sobel", graMod(3), [S] { double K = -1; SUBRelSlopeShade(S[4], 4, S[0], 0, K); }},
        {"slope, overflow", graMod(2), [S] { double K = 300; SUBRelSlopeShade(S[4], 4, S[0], 0, K); }},
        {"oblique", {}, [S] {
           double A = 315, K = 0.5, native = 0;
           SUBRelObliqueShade(S[4], 4, S[0], 0, A, K, native);
         }},
        {"oblique, native", {}, [S] {
           double A = 20, K = 0, native = -1;
           SUBRelObliqueShade(S[4], 4, S[0], 0, A, K, native);
         }},
        {"oblique, overflow", {}, [S] {
           double A = 315, K = 300, native = 0;
           SUBRelObliqueShade(S[4], 4, S[0], 0, A, K, native);
         }},
        {"mountain plate", {}, [S] {
           double A = 300, K = 1.5;
           SUBRelMountainPlate(S[4], 4, S[0], 0, A, K);
         }},
        {"mountain plate, overflow", {}, [S] {
           double A = 300, K = 300;
           SUBRelMountainPlate(S[4], 4, S[0], 0, A, K);
         }},
        {"combination", {}, [S] {
           double A = 315, KL = 0, KS = 1, KG = 0.5;
           SUBRelCombiShade(S[4], 4, S[0], 0, A, KL, KS, KG);
         }},
        {"combination, overflow", {}, [S] {
           double A = 315, KL = 0, KS = 1, KG = 300;
           SUBRelCombiShade(S[4], 4, S[0], 0, A, KL, KS, KG);
         }},
        {"colour oblique", {}, [S] {
           double A = 315, D = 45, K = 0, native = 0;
           SUBRelColourObliqueShade(S[4], 4, S[0], 0, A, D, K, native);
         }},
        {"colour oblique, native, channels kept", testGeneration, [S] {
           double A = 300, D = 30, K = 1, native = -1;
           SUBRelColourObliqueShade(S[4], 4, S[0], 0, A, D, K, native);
         }},
        {"colour combination", {}, [S] {
           double A = 315, D = 45, KL = 0, KS = 2, KG = 2;
           SUBRelColourCombiShade(S[4], 4, S[0], 0, A, D, KL, KS, KG);
         }},
        {"colour combination, channels kept", testGeneration, [S] {
           double A = 290, D = 40, KL = 1, KS = 0, KG = 1;
           SUBRelColourCombiShade(S[4], 4, S[0], 0, A, D, KL, KS, KG);
         }},
        {"tints, stepped", {}, [S, stepped] { SUBRelHypsoTints(S[4], 4, S[0], 0, stepped); }},
        {"tints, gradual", {}, [S, gradual] { SUBRelHypsoTintsGradual(S[4], 4, S[0], 0, gradual); }},
        {"Marvek", {}, [S] {
           double p1 = 75, p2 = 45, p3 = 15, K = 2;
           SUBRelMarvekShade(S[4], 4, S[0], 0, p1, p2, p3, K);
         }},
        {"Lambert", {}, [S] {
           double A = 315, e = 45, pixel = 10, exaggeration = 1.5, native = 0;
           SUBRelLambert(S[4], 4, S[0], 0, A, e, pixel, exaggeration, native);
         }},
        {"Lambert, native", {}, [S] {
           double A = 200, e = 30, pixel = 10, exaggeration = 1, native = 1;
           SUBRelLambert(S[4], 4, S[0], 0, A, e, pixel, exaggeration, native);
         }},
        {"Lambert, colour", {}, [S] {
           double A = 315, e = 40, pixel = 10, exaggeration = 2, D = 30, native = 0;
           SUBRelLambertColour(S[4], 4, S[0], 0, A, e, pixel, exaggeration, D, native);
         }},
        {"air contrast, linear", airScene, [S] { SUBAirContrastLin(S[4], 4, S[0], 0, 500, 2000, 0.4, 255); }},
        {"air contrast, logarithmic", airScene, [S] { SUBAirContrastLog(S[4], 4, S[0], 0, 500, 2000, 0.5, 200); }},
        {"air luminance", airScene, [S] { SUBAirLuminance(S[4], 4, S[0], 0, 300, 2400, 60); }},
        {"air colour", airScene, [S] { SUBAirColor(S[4], 4, S[0], 0, 1, 300, 2400, 10, -20, 30, 0); }},
        // One band: the logarithmic factor is not kept between bands.
        {"air contrast, logarithmic, one band", airModel, [S] {
           SUBAirContrastLog(S[4], 4, S[0], 0, 2500, 400, 3, 120);
         }},
        // One height far beyond the others: its pixel overflows half way down.
        {"air contrast, linear, overflow", [airScene] {
           airScene();
           RMMat[19].at(75, 20, 1) = 3e38f;
         }, [S] { SUBAirContrastLin(S[4], 4, S[0], 0, 500, 2000, 100, 255); }},
        {"air model from the accumulator", {}, [] { SUBAirPrepareAccu(); }},
    };
  }

  std::string dir_;
  int64_t events0_ = 0;
  std::unique_ptr<platform::headless::ScopedHeadless> run_;
};

struct Recorded {
  const char* name;
  uint64_t full;
  std::vector<uint64_t> aborted;  // the states of the steps aborted at each of their progress calls
};

// Recorded from the separate steps, one thread.
const std::vector<Recorded> kRecorded = {
#include "QPSUBREL_bits_table.inc"
};

TEST_F(ReliefBitsTest, CommandsKeepTheirBitsOnOneAndEightThreads) {
  const bool record = std::getenv("QUOREL_RECORD_BITS") != nullptr;
  const std::vector<Case> all = cases();
  if (record) {
    for (const Case& c : all) {
      int64_t pumps = 0;
      const uint64_t full = runOnce(c, 1, 0, &pumps);
      std::vector<uint64_t> aborted;
      for (int k = 1; k <= pumps; ++k) aborted.push_back(runOnce(c, 1, k));
      std::sort(aborted.begin(), aborted.end());
      aborted.erase(std::unique(aborted.begin(), aborted.end()), aborted.end());
      std::printf("    {\"%s\", 0x%016" PRIx64 "ull, {", c.name, full);
      for (size_t i = 0; i < aborted.size(); ++i)
        std::printf("%s0x%016" PRIx64 "ull", i ? ", " : "", aborted[i]);
      std::printf("}},\n");
    }
    return;
  }
  ASSERT_EQ(all.size(), kRecorded.size());
  for (size_t i = 0; i < all.size(); ++i) {
    const Case& c = all[i];
    const Recorded& r = kRecorded[i];
    SCOPED_TRACE(c.name);
    ASSERT_STREQ(c.name, r.name);
    for (int threads : {1, 8}) {
      int64_t pumps = 0;
      EXPECT_EQ(runOnce(c, threads, 0, &pumps), r.full) << threads << " threads";
      // Every progress call may see the abort; one more lets the command end.
      for (int k = 1; k <= pumps + 1; ++k) {
        const uint64_t s = runOnce(c, threads, k);
        const bool known = s == r.full || std::binary_search(r.aborted.begin(), r.aborted.end(), s);
        EXPECT_TRUE(known) << threads << " threads, abort at pump " << k << " of " << pumps
                           << ": a state the separate steps never leave";
      }
    }
  }
}

}  // namespace
