// The shadings on several threads give the one-thread stores, texts and
// codes, also when aborted or ended by a fault.
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "raster/RasterPool.h"
#include "core/QMSQUEEZ.h"
#include "terrain/QPSUBREL.h"
#include "terrain_test_util.h"

namespace {

// Holds what a run leaves that the one-thread and four-thread runs must agree on: each store's raw
// bytes, the occupancy flags, the status texts, the event polls counted since prepare, and the
// error code and number.
struct Outcome {
  std::vector<std::vector<uint8_t>> stores;
  std::vector<int16_t> occupied;
  std::vector<std::string> texts;
  int64_t doEvents = 0;
  int errCode = 0, errNumber = 0;
};

class ShadeThreadsTest : public terraintest::TerrainTest {
 protected:
  // Puts the pool back to size 0 and the share threshold back to -1 so that later tests don't
  // inherit the threads set by runOnce, and drops the headless double before the base teardown.
  void TearDown() override {
    raster::setPoolSize(0);
    raster::setShareAfter(std::chrono::nanoseconds{-1});
    run_.reset();
    TerrainTest::TearDown();
  }

  // Fresh state, a fresh platform double and a 180 x 131 terrain in store 4.
  void prepare(int abortAtPump) {
    resetState();
    hf.text2.log.clear();
    // The old double is released before the new one is made, so the two never exist together.
    run_.reset();
    run_ = std::make_unique<platform::headless::ScopedHeadless>();
    // A positive abortAtPump raises the abort signal at that poll; 0 means the run is never
    // aborted.
    if (abortAtPump > 0) (*run_)->onDoEvents(abortAtPump, [] { FIXAbortSignal = -1; });
    makeTerrain(4, 180, 131, [](int64_t x, int64_t y) {
      return static_cast<float>(500.0 + 120.0 * std::sin(x / 13.0) * std::cos(y / 17.0) + 9.0 * std::sin((x + 3 * y) / 5.0));
    });
    // Taken after the terrain is built, so the count in runOnce covers only the command's own
    // polls.
    events0_ = (*run_)->doEventsCalls();
  }

  Outcome runOnce(int threads, int abortAtPump, const std::function<void()>& op) {
    raster::setPoolSize(threads);
    // Stores this small would run on the calling thread alone: the workers
    // take part from the first row on.
    raster::setShareAfter(std::chrono::nanoseconds{0});
    prepare(abortAtPump);
    op();
    Outcome o;
    for (int k = 0; k < RMStoreCount; ++k) {
      // Stores are compared as bytes, not as floats: NaNs then match when their bits do, and -0
      // and 0 count as different.
      const auto* p = reinterpret_cast<const uint8_t*>(RMMat[k].data());
      o.stores.emplace_back(p, p + RMMat[k].size() * sizeof(float));
      o.occupied.push_back(RMOccupied[k]);
    }
    o.texts = hf.text2.log;
    o.doEvents = (*run_)->doEventsCalls() - events0_;
    o.errCode = FIXErrCode;
    o.errNumber = FIXErrNumber;
    return o;
  }

  // Runs op on one thread, then on four, with the same abort point, and returns the one-thread
  // outcome so the caller can check codes that apply to one case only.
  Outcome expectSame(int abortAtPump, const std::function<void()>& op) {
    const Outcome one = runOnce(1, abortAtPump, op);
    const Outcome many = runOnce(4, abortAtPump, op);
    for (int k = 0; k < RMStoreCount; ++k)
      EXPECT_TRUE(one.stores[static_cast<size_t>(k)] == many.stores[static_cast<size_t>(k)]) << "store " << k;
    EXPECT_EQ(one.occupied, many.occupied);
    EXPECT_EQ(one.texts, many.texts);
    EXPECT_EQ(one.doEvents, many.doEvents);
    EXPECT_EQ(one.errCode, many.errCode);
    EXPECT_EQ(one.errNumber, many.errNumber);
    return one;
  }

  int64_t events0_ = 0;
  std::unique_ptr<platform::headless::ScopedHeadless> run_;
};

TEST_F(ShadeThreadsTest, ShadingsGiveTheOneThreadResult) {
  // The lambdas capture the store array's base pointer, so they act on whatever the fresh state
  // puts in each store.
  ImageMatrix* S = RMMat.data();
  struct Case {
    const char* name;
    std::function<void()> run;
  };
  const std::vector<Case> cases = {
      {"slope", [S] {
         double K = 1.0;
         SUBRelSlopeShade(S[4], 4, S[1], 1, K);
       }},
      {"oblique", [S] {
         double A = 315, K = 0.5, native = 0;
         SUBRelObliqueShade(S[4], 4, S[1], 1, A, K, native);
       }},
      {"mountain plate", [S] {
         double A = 300, K = 1.5;
         SUBRelMountainPlate(S[4], 4, S[1], 1, A, K);
       }},
      // 2^200 overflows single precision in the first row with a shadow: the
      // in-place rows computed ahead of it are put back.
      {"mountain plate, overflow", [S] {
         double A = 300, K = 200;
         SUBRelMountainPlate(S[4], 4, S[1], 1, A, K);
       }},
      {"combination", [S] {
         double A = 315, KL = 0, KS = 1, KG = 0.5;
         SUBRelCombiShade(S[4], 4, S[1], 1, A, KL, KS, KG);
       }},
      {"colour oblique", [S] {
         double A = 315, D = 45, K = 0, native = 0;
         SUBRelColourObliqueShade(S[4], 4, S[1], 1, A, D, K, native);
       }},
      {"colour combination", [S] {
         double A = 315, D = 45, KL = 0, KS = 2, KG = 2;
         SUBRelColourCombiShade(S[4], 4, S[1], 1, A, D, KL, KS, KG);
       }},
      {"contours, style 2", [S] { SUBRelContours(S[4], 4, S[1], 1, 255.0f, 2, 0.3); }},
      {"normed contours", [S] { SUBRelNormContours(S[4], 4, S[1], 1, 0.25, 0.1); }},
      {"single contours", [S] { SUBRelSingleContour(S[4], 4, S[1], 1, 255.0f, 4, 0.5, -0.2, 0.1, 3); }},
      {"four equidistances", [S] {
         CMDExtraPar1 = 0.2;
         CMDExtraPar2 = 0.1;
         SUBRelContours4(S[4], 4, S[1], 1, 1, 1.0, 0.5);
       }},
      {"shadow contours, filtered", [S] { SUBRelShadowContoursFiltered(S[4], 4, S[1], 1, 0.3); }},
      {"shadow contours, thick-thin", [S] {
         double E = 0.3;
         SUBRelShadowContoursThickThin(S[4], 4, S[1], 1, E);
       }},
  };
  // Pump 0 runs to the end, pump 3 aborts early and pump 9 aborts later if the command polls that
  // often; only pumps 0 and 3 also have their codes checked below.
  for (const Case& c : cases)
    for (int pump : {0, 3, 9}) {
      SCOPED_TRACE(std::string(c.name) + ", abort at pump " + std::to_string(pump));
      const Outcome o = expectSame(pump, c.run);
      if (std::strstr(c.name, "overflow") && pump == 0) { EXPECT_EQ(o.errCode, 86); }
      // Code 90 at pump 3 requires every command here to poll at least three times on this
      // terrain.
      if (pump == 3) { EXPECT_EQ(o.errCode, 90); }
    }
}

}  // namespace
