// Rows on several threads give the one-thread result: stores byte for byte,
// status texts, progress and event calls, aborts and faults.
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "raster/QPDIPBAS_filters.h"
#include "raster/QPSUBARI.h"
#include "raster/QPSUBFIL.h"
#include "raster/QPSUBFIL_rank.h"
#include "raster/QPSUBRAD.h"
#include "raster/RasterFrame.h"
#include "raster/RasterPool.h"
#include "raster_test_util.h"

namespace {

using rastertest::noise;

// Everything an operation leaves that a caller can see.
struct Outcome {
  std::vector<std::vector<uint8_t>> stores;
  std::vector<int64_t> bounds;
  std::vector<int16_t> occupied;
  std::vector<std::string> texts;
  std::vector<std::string> boxes;
  int64_t doEvents = 0;
  int errCode = 0, errNumber = 0;
  std::string errDescription;
  int16_t abortSeen = 0;
  int passedOn = 0;  // the number of a fault that left the operation
};

class PoolTest : public rastertest::RasterTest {
 protected:
  // The small stores here would run on the calling thread alone: the workers
  // take part from the first row on, so that every case tests them.
  void SetUp() override {
    RasterTest::SetUp();
    raster::setShareAfter(std::chrono::nanoseconds{0});
  }
  void TearDown() override {
    raster::setShareAfter(std::chrono::nanoseconds{-1});
    raster::setPoolSize(0);
    run_.reset();
    RasterTest::TearDown();
  }

  // The platform double of the current run: fresh for every run, so that no
  // scripted abort or answer of one run reaches the next.
  platform::headless::Headless& d() { return **run_; }
  void expectReport() { d().answerBox("QUOREL - Fehlerbehandlung", platform::kIdOK); }

  // Fresh state and the operands: store 4 (A), 8 (B, same grid), 9 (a
  // one-band weight or mask), all X x Y x 3 unless the case says otherwise.
  void prepare(int64_t X, int64_t Y, const std::function<float(int64_t, int64_t, int64_t)>& a) {
    SetUp();
    run_.reset();
    run_ = std::make_unique<platform::headless::ScopedHeadless>();
    hf.text2.log.clear();
    hf.text1.log.clear();
    makeStore(4, X, Y, 3, a);
    makeStore(8, X, Y, 3, [](int64_t x, int64_t y, int64_t b) { return noise(x + 7, y * 3, b + 1); });
    makeStore(9, X, Y, 1, [](int64_t x, int64_t y, int64_t) { return (noise(y, x, 9) + 100.0f) * 1.2f; });
    for (int k : {4, 8, 9}) corners(k, 1.0, 1.0, static_cast<double>(X), static_cast<double>(Y));
    RMHeader[9].RadBLev = 0;
    RMHeader[9].RadWLev = 255 * 10000;
    events0_ = d().doEventsCalls();
  }

  static void corners(int k, double swx, double swy, double nex, double ney) {
    const auto cur = [](double v) { return static_cast<int64_t>(std::llround(v * 10000.0)); };
    RMHeader[k].GeoSWPX = cur(swx);
    RMHeader[k].GeoSWPY = cur(swy);
    RMHeader[k].GeoNEPX = cur(nex);
    RMHeader[k].GeoNEPY = cur(ney);
  }

  Outcome outcome() {
    Outcome o;
    for (int k = 0; k < RMStoreCount; ++k) {
      const ImageMatrix& m = RMMat[k];
      const auto* p = reinterpret_cast<const uint8_t*>(m.data());
      o.stores.emplace_back(p, p + m.size() * sizeof(float));
      for (int64_t v : {m.xlo(), m.xhi(), m.ylo(), m.yhi(), m.blo(), m.bhi()}) o.bounds.push_back(v);
      o.occupied.push_back(RMOccupied[k]);
    }
    o.texts = hf.text2.log;
    for (const auto& b : d().boxes()) o.boxes.push_back(b.prompt);
    o.doEvents = d().doEventsCalls() - events0_;
    o.errCode = FIXErrCode;
    o.errNumber = FIXErrNumber;
    o.errDescription = FIXErrDescription;
    o.abortSeen = GLBAbortSeen;
    return o;
  }

  // The case run on one thread and on `threads`; `setup` builds the stores
  // and scripts the double, `op` runs the operation.
  Outcome expectSame(const std::function<void()>& setup, const std::function<void()>& op, int threads) {
    const auto runOnce = [&](int n) {
      raster::setPoolSize(n);
      setup();
      int passedOn = 0;
      try {
        op();
      } catch (...) {
        passedOn = platform::captureCurrentFault().number;
      }
      Outcome o = outcome();
      o.passedOn = passedOn;
      return o;
    };
    const Outcome one = runOnce(1);
    const Outcome many = runOnce(threads);
    for (int k = 0; k < RMStoreCount; ++k)
      EXPECT_TRUE(one.stores[static_cast<size_t>(k)] == many.stores[static_cast<size_t>(k)]) << "store " << k;
    EXPECT_EQ(one.bounds, many.bounds);
    EXPECT_EQ(one.occupied, many.occupied);
    EXPECT_EQ(one.texts, many.texts);
    EXPECT_EQ(one.boxes, many.boxes);
    EXPECT_EQ(one.doEvents, many.doEvents);
    EXPECT_EQ(one.errCode, many.errCode);
    EXPECT_EQ(one.errNumber, many.errNumber);
    EXPECT_EQ(one.errDescription, many.errDescription);
    EXPECT_EQ(one.abortSeen, many.abortSeen);
    EXPECT_EQ(one.passedOn, many.passedOn);
    return one;
  }

  int64_t events0_ = 0;
  std::unique_ptr<platform::headless::ScopedHeadless> run_;
};

FilterKernel box(int w, int h, float v) {
  FilterKernel k{};
  for (int a = 1; a <= h; ++a)
    for (int b = 1; b <= w; ++b) k[static_cast<size_t>(a)][static_cast<size_t>(b)] = v * static_cast<float>(a + 2 * b) / 7.0f;
  return k;
}

MATMatrix matrixOf(const FilterKernel& k, int w, int h) {
  MATMatrix m(h, w);
  for (int a = 1; a <= h; ++a)
    for (int b = 1; b <= w; ++b) m(a, b) = k[static_cast<size_t>(a)][static_cast<size_t>(b)];
  return m;
}

struct OpCase {
  const char* name;
  std::function<void()> run;
};

std::vector<OpCase> landedOperations() {
  ImageMatrix* S = RMMat.data();
  return {
      {"FIR 3x3 mean", [S] { DIPBasFirFilter(S[4], 4, S[0], 0, box(3, 3, 1.0f / 9.0f), 3, 3, 1.0f, 0.0f); }},
      {"FIR 7x5", [S] { DIPBasFirFilter(S[4], 4, S[0], 0, box(7, 5, 0.3f), 7, 5, 0.7f, 3.0f); }},
      {"FIR 33x33", [S] { DIPBasFirFilter(S[4], 4, S[0], 0, box(33, 33, 0.01f), 33, 33, 1.0f, 0.0f); }},
      {"FIR gaps", [S] { DIPBasFirFilterGaps(S[4], 4, S[0], 0, matrixOf(box(5, 3, 1.0f), 5, 3), 5, 3, 0.5f, 1.0f); }},
      {"cascade x3", [S] { DIPBasFirFilterCascade(S[4], 4, S[0], 0, box(5, 1, 0.2f), 5, 1.0f, 0.5f, 3, -1); }},
      {"multiply", [S] { DIPBasMultiply(S[4], 4, S[0], 0, 1.37); }},
      {"gradient Prewitt", [S] { DIPBasGradientFilter(S[4], 4, S[0], 0, "PREWITT", ""); }},
      {"gradient Sobel inv", [S] { DIPBasGradientFilter(S[4], 4, S[0], 0, "SOBEL", "INV"); }},
      {"gradient pointwise", [S] { DIPBasGradientFilter(S[4], 4, S[0], 0, "PUNKTWEISE", ""); }},
      {"gradient dx", [S] { DIPBasGradientFilter(S[4], 4, S[0], 0, "DX", ""); }},
      {"gradient dy", [S] { DIPBasGradientFilter(S[4], 4, S[0], 0, "DY", "INV"); }},
      {"combine ADD", [S] { SUBAriCombine(S[4], 4, S[8], 8, S[0], 0, "ADD"); }},
      {"combine ARCTAN", [S] { SUBAriCombine(S[4], 4, S[8], 8, S[0], 0, "ARCTAN"); }},
      {"combine geo", [S] {
         // Another geometry: B sampled at A's pixel centres.
         const FIXHeader& a = RMHeader[4];
         RMHeader[8].GeoSWPX = a.GeoSWPX + 15000;
         RMHeader[8].GeoSWPY = a.GeoSWPY - 22500;
         RMHeader[8].GeoNEPX = a.GeoNEPX * 9 / 10;
         RMHeader[8].GeoNEPY = a.GeoNEPY * 11 / 10;
         SUBAriCombine(S[4], 4, S[8], 8, S[0], 0, "MAX");
       }},
      {"insert", [S] {
         DIPBasCopyArray(8, 0);
         SUBAriInsertImage(S[4], 4, S[0], 0, -9999.0f);
       }},
      {"AGAD", [S] { SUBAriAgad(S[4], 4, S[8], 8, S[9], 9, S[0], 0); }},
      {"weighted add", [S] {
         double w1 = 0.3, w2 = 0.9;
         SUBAriWeightedAdd(S[4], 4, S[8], 8, S[0], 0, w1, w2);
       }},
      {"mask copy", [S] {
         int32_t s = 40;
         SUBAriMaskCopy(S[4], 4, S[8], 8, S[0], 0, s);
       }},
      {"underlay", [S] {
         int32_t p = 60;
         SUBAriUnderlay(S[4], 4, S[8], 8, S[0], 0, p);
       }},
      {"grey transform", [S] {
         double f = 1.5, o = -3.0;
         SUBAriGreyTransform(S[4], 4, S[0], 0, f, o);
       }},
      {"negative", [S] { SUBRadNegative(S[4], 4, S[0], 0); }},
      {"invert", [S] { SUBRadInvert(S[4], 4, S[0], 0); }},
      {"binarise", [S] { SUBRadBinarise(S[4], 4, S[0], 0, 3.0f, 200.0f); }},
      {"const /", [S] {
         double c = 3.0;
         SUBRadConstOp(S[4], 4, S[0], 0, c, "/");
       }},
      {"exp2", [S] {
         double e = 1.7;
         SUBRadExp2Point(S[4], 4, S[0], 0, e);
       }},
      {"exp3", [S] {
         double e = 0.6;
         SUBRadExp3Point(S[4], 4, S[0], 0, e);
       }},
      {"grey replace", [S] { SUBRadGreyReplace(S[4], 4, S[0], 0, -10.0, 10.0, 77.0); }},
      {"linear", [S] { SUBRadLinear(S[4], 4, S[0], 0, 0.0, 10.0, 100.0, 250.0); }},
      {"clip", [S] { SUBRadClip(S[4], 4, S[0], 0, -50.0, 50.0); }},
      {"byte swap", [S] {
         int32_t m = 1;
         SUBRadByteSwap(S[4], 4, S[0], 0, m);
       }},
      {"normalise", [S] { SUBRadNormalise(S[4], 4, S[0], 0, 1); }},
      {"rank median rounded", [S] { SUBFilRank(S[4], 4, S[0], 0, 5, "Median Rounded"); }},
      {"rank maximum 33", [S] { SUBFilRank(S[4], 4, S[0], 0, 33, "MAXIMUM"); }},
      {"rank minimum octagon", [S] { SUBFilRank(S[4], 4, S[0], 0, 8, "MIN OCTAGONIC"); }},
      {"count 8", [S] { SUBFilCount(S[4], 4, S[0], 0, 8); }},
      {"thread filter", [S] { SUBFilThread(S[4], 4, S[0], 0); }},
      {"dust", [S] { SUBFilDust(S[4], 4, S[0], 0); }},
      {"anti-aliasing I", [S] { SUBFilAntiAlias1(S[4], 4, S[0], 0); }},
      {"thread erosion", [S] { SUBFilThreadErosion(S[4], 4, S[0], 0); }},
  };
}

// Every landed operation on a random 300 x 257 x 3 store: 4 threads, and more
// threads than the store has rows.
TEST_F(PoolTest, EveryOperationGivesTheOneThreadStoresTextsAndCodes) {
  for (const OpCase& c : landedOperations())
    for (int threads : {4, 400}) {
      SCOPED_TRACE(std::string(c.name) + ", threads " + std::to_string(threads));
      expectSame([this] { prepare(300, 257, noise); }, c.run, threads);
    }
}

// Small stores: one row, no interior rows under a large kernel, a store
// narrower than the kernel.
TEST_F(PoolTest, TinyStoresGiveTheOneThreadResult) {
  struct Tiny {
    int64_t X, Y;
  };
  for (Tiny t : {Tiny{5, 1}, Tiny{1, 1}, Tiny{40, 2}})
    for (const OpCase& c : landedOperations()) {
      SCOPED_TRACE(std::string(c.name) + " on " + std::to_string(t.X) + "x" + std::to_string(t.Y));
      expectSame([this, t] { prepare(t.X, t.Y, noise); }, c.run, 64);
    }
}

// An abort requested during the n-th event pump: the rows written, the
// texts and the code are the one-thread ones, also in the second band and
// for loops whose rows start in the margin or at 1.
TEST_F(PoolTest, AbortLeavesTheOneThreadState) {
  const std::vector<OpCase> ops = landedOperations();
  for (const char* name : {"FIR 7x5", "multiply", "cascade x3", "AGAD", "insert", "gradient Sobel inv"}) {
    const OpCase& c = *std::find_if(ops.begin(), ops.end(), [&](const OpCase& o) { return std::string(o.name) == name; });
    for (int pump : {1, 2, 5, 17}) {
      SCOPED_TRACE(std::string(name) + ", abort at pump " + std::to_string(pump));
      expectSame(
          [this, pump] {
            prepare(60, 97, noise);
            d().onDoEvents(pump, [] { FIXAbortSignal = -1; });
          },
          c.run, 4);
    }
  }
}

// Floating-point faults in several rows of one stretch: the lowest row's
// fault is raised, the rows after it are as one thread leaves them; a fault
// after the abort row loses to the abort.
TEST_F(PoolTest, LowestFaultingRowWinsAndLaterRowsAreSetBack) {
  // Row 23 overflows, row 27 is invalid (inf - inf), row 41 divides by zero.
  const auto faulty = [](int64_t x, int64_t y, int64_t b) {
    if (y == 23 && x == 9) return 3.0e38f;
    if (y == 27 && x == 4) return x % 2 ? -INFINITY : INFINITY;
    if (y == 27 && x == 5) return -INFINITY;
    if (y == 27 && x == 6) return INFINITY;
    return noise(x, y, b);
  };
  struct FaultCase {
    const char* name;
    std::function<void()> run;
  };
  ImageMatrix* S = RMMat.data();
  const std::vector<FaultCase> cases = {
      {"FIR reporting", [S] { DIPBasFirFilter(S[4], 4, S[0], 0, box(3, 3, 1.0f), 3, 3, 10.0f, 0.0f); }},
      {"multiply", [S] { DIPBasMultiply(S[4], 4, S[0], 0, 1e300); }},
      {"cascade, later pass", [S] { DIPBasFirFilterCascade(S[4], 4, S[0], 0, box(3, 1, 1.0f), 3, 100.0f, 0.0f, 4, -1); }},
      {"grey transform, silent", [S] {
         double f = 1e10, o = 0.0;
         SUBAriGreyTransform(S[4], 4, S[0], 0, f, o);
       }},
      {"AGAD, recording", [S] {
         RMHeader[9].RadWLev = RMHeader[9].RadBLev;  // range 1E-7
         S[9].at(5, 23, 1) = 1e35f;                  // overflow in rows 23 and 27
         S[9].at(2, 27, 1) = -1e35f;
         SUBAriAgad(S[4], 4, S[8], 8, S[9], 9, S[0], 0);
       }},
      {"const / 0", [S] {
         double c = 0.0;
         SUBRadConstOp(S[4], 4, S[0], 0, c, "/");
       }},
  };
  for (const FaultCase& c : cases)
    for (int threads : {2, 4, 64}) {
      SCOPED_TRACE(std::string(c.name) + ", threads " + std::to_string(threads));
      const Outcome faulted = expectSame(
          [this, faulty] {
            prepare(30, 50, faulty);
            expectReport();
          },
          c.run, threads);
      // Each case does fault (silent ones leave only the rows).
      EXPECT_TRUE(faulted.errCode != 0 || faulted.passedOn != 0 || faulted.texts.empty() ||
                  faulted.texts.back().find("Fertig") == std::string::npos);
      // An abort at row 20 comes before the faults of rows 23 and 27.
      expectSame(
          [this, faulty] {
            prepare(30, 50, faulty);
            expectReport();
            d().onDoEvents(2, [] { FIXAbortSignal = -1; });
          },
          c.run, threads);
    }
}

// The frame itself, with kernels that record what ran.
class FrameTest : public PoolTest {};

// No row beyond a progress row is computed before that row's progress call
// pumps the events, and the calls come with every row in order.
TEST_F(FrameTest, EventsRunWithExactlyTheRowsBeforeThemDone) {
  raster::setPoolSize(6);
  prepare(4, 4, noise);
  std::atomic<int64_t> done{0};
  std::vector<int64_t> seen;
  for (int k = 1; k <= 12; ++k) d().onDoEvents(k, [&] { seen.push_back(done.load()); });
  ImageMatrix& T = RMMat[0];
  T.redim(0, 3, -15, 216, 1, 1, 0.0f);
  const bool goOn = raster::rowLoop(-15, 216, "Probe", [&](int64_t y) {
    float* out = T.row(y, 1);
    out[0] = static_cast<float>(y);
    done.fetch_add(1);
    return raster::RowSpan{out, 4};
  });
  EXPECT_TRUE(goOn);
  // Pumps at rows 0, 20, ..., 200: 16, 36, ... rows done.
  std::vector<int64_t> expected;
  for (int64_t r = 0; r <= 200; r += 20) expected.push_back(r + 16);
  EXPECT_EQ(seen, expected);
  std::vector<std::string> want;
  for (int64_t r = 0; r <= 200; r += 20) want.push_back("Probe: Adresse " + std::to_string(r));
  EXPECT_EQ(hf.text2.log, want);
}

// Longer stretches: the progress calls of a stretch follow when all its rows
// are done (none of the next stretch runs meanwhile), and an abort at one of
// them sets back the rows after it, so the rows written are the one-thread
// loop's.
TEST_F(FrameTest, LongerStretchesSetBackTheRowsAfterAnAbort) {
  raster::setPoolSize(6);
  prepare(4, 4, noise);
  ImageMatrix& T = RMMat[0];
  auto run = [&](raster::LoopOptions opt, std::atomic<int64_t>& done) {
    T.redim(0, 3, -15, 216, 1, 1, 0.0f);
    return raster::rowLoop(-15, 216, "Probe", [&](int64_t y) {
      float* out = T.row(y, 1);
      out[0] = static_cast<float>(y + 100);
      done.fetch_add(1);
      return raster::RowSpan{out, 4};
    }, opt);
  };
  raster::LoopOptions opt;
  opt.pollsPerStretch = 4;
  {
    std::atomic<int64_t> done{0};
    std::vector<int64_t> seen;
    for (int k = 1; k <= 11; ++k) d().onDoEvents(k, [&] { seen.push_back(done.load()); });
    EXPECT_TRUE(run(opt, done));
    // Stretches -15..60, 61..140, 141..216: 76, 156 and 232 rows done.
    const std::vector<int64_t> expected{76, 76, 76, 76, 156, 156, 156, 156, 232, 232, 232};
    EXPECT_EQ(seen, expected);
  }
  for (int pump : {1, 4, 6, 11}) {
    SCOPED_TRACE(pump);
    std::atomic<int64_t> done{0};
    d().onDoEvents(pump, [] { FIXAbortSignal = -1; });
    EXPECT_FALSE(run(opt, done));
    const int64_t last = 20 * (pump - 1);
    for (int64_t y = -15; y <= 216; ++y) EXPECT_EQ(T.at(0, y, 1), y <= last ? static_cast<float>(y + 100) : 0.0f) << y;
    FIXAbortSignal = 0;
    FIXErrCode = 0;
    GLBAbortSeen = 0;
  }
}

// Exceptions of a kernel reach the caller: the lowest row's, whatever the
// kind; rows computed ahead of it are set back (span to 0, kept values, or the
// kernel's own reset).
TEST_F(FrameTest, KernelExceptionsOfTheLowestRowReachTheCaller) {
  struct Mode {
    const char* name;
    bool keep, reset;
  };
  for (Mode m : {Mode{"span", false, false}, Mode{"keep", true, false}, Mode{"reset", false, true}})
    for (int threads : {1, 3, 8}) {
      SCOPED_TRACE(std::string(m.name) + ", threads " + std::to_string(threads));
      raster::setPoolSize(threads);
      prepare(4, 4, noise);
      ImageMatrix& T = RMMat[0];
      T.redim(0, 3, 1, 60, 1, 1, 5.0f);
      raster::LoopOptions opt;
      if (m.keep) opt.keep = [&](int64_t y) { return raster::RowSpan{T.row(y, 1), 4}; };
      if (m.reset) opt.reset = [&](int64_t y) { std::fill_n(T.row(y, 1), 4, -1.0f); };
      // Row 33 raises only after the other threads have done rows 34..40 (40
      // raising before it writes),
      // so that there is something to set back.
      std::atomic<int> ahead{0};
      bool thrown = false;
      try {
        raster::rowLoop(1, 60, "Probe", [&](int64_t y) {
          float* out = T.row(y, 1);
          if (y == 40) {
            ahead.fetch_add(1);
            throw std::bad_alloc();  // before writing
          }
          for (int i = 0; i < 4; ++i) out[i] = static_cast<float>(y);
          if (y == 33) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (threads > 1 && ahead.load() < 7 && std::chrono::steady_clock::now() < until) std::this_thread::yield();
            platform::raiseFault(platform::kFaultSubscript);  // after writing
          }
          if (y > 33 && y < 40) ahead.fetch_add(1);
          return raster::RowSpan{out, 4};
        }, opt);
      } catch (const platform::RuntimeFault& f) {
        thrown = true;
        EXPECT_EQ(f.number, platform::kFaultSubscript);
      }
      EXPECT_TRUE(thrown);
      if (threads > 1) { EXPECT_EQ(ahead.load(), 7); }
      for (int64_t y = 1; y <= 33; ++y) EXPECT_EQ(T.at(0, y, 1), static_cast<float>(y)) << y;
      // Rows computed ahead are set back: to 0 through their span, to the kept
      // values, or by the reset; row 40 never wrote.
      for (int64_t y = 34; y <= 40; ++y) {
        float back = 5.0f;
        if (threads > 1 && m.reset) back = -1.0f;
        if (threads > 1 && !m.keep && !m.reset && y != 40) back = 0.0f;
        EXPECT_EQ(T.at(0, y, 1), back) << y;
      }
      for (int64_t y = 41; y <= 60; ++y) EXPECT_EQ(T.at(0, y, 1), 5.0f) << y;  // the next stretch never ran
    }
}

// A loop done within the share time runs on the calling thread alone and
// wakes no worker. One that outlasts it (its first rows sleep past it) shares
// the rest of that stretch and the stretches after it; when those rows went
// slower than the first ones did alone (each row a worker takes sleeps), the
// loop goes back to the calling thread and the share time of later loops
// doubles. forEachRow goes the same way.
TEST_F(FrameTest, OnlyLoopsOutlastingTheShareTimeAndGainingWakeTheWorkers) {
  raster::setPoolSize(8);
  prepare(4, 4, noise);
  ImageMatrix& T = RMMat[0];
  using std::chrono::milliseconds;
  struct ShareCase {
    milliseconds shareAfter;
    int slowRows;  // the first rows of the loop, each sleeping
    milliseconds slowRowSleeps, workerRowSleeps;
    uint64_t loopWakes;
    milliseconds shareAfterThen;
    bool eachRowShares;
  };
  for (ShareCase c : {ShareCase{milliseconds{10000}, 0, milliseconds{0}, milliseconds{0}, 0, milliseconds{10000}, false},
                      ShareCase{milliseconds{20}, 1, milliseconds{30}, milliseconds{0}, 12, milliseconds{20}, true},
                      ShareCase{milliseconds{50}, 10, milliseconds{12}, milliseconds{300}, 1, milliseconds{100}, true}}) {
    SCOPED_TRACE(c.workerRowSleeps.count());
    raster::setShareAfter(c.shareAfter);
    T.redim(0, 3, -15, 216, 1, 1, 0.0f);
    std::vector<int> slot(232, -1);
    const uint64_t wakes0 = raster::poolWakes();
    EXPECT_TRUE(raster::rowLoop(-15, 216, "Probe", [&](int64_t y) {
      if (y < -15 + c.slowRows) std::this_thread::sleep_for(c.slowRowSleeps);
      if (raster::workerIndex() != 0) std::this_thread::sleep_for(c.workerRowSleeps);
      slot[static_cast<size_t>(y + 15)] = raster::workerIndex();
      float* out = T.row(y, 1);
      out[0] = static_cast<float>(y);
      return raster::RowSpan{out, 4};
    }));
    // Stretches -15..0, 1..20, ..., 201..216.
    EXPECT_EQ(raster::poolWakes() - wakes0, c.loopWakes);
    EXPECT_EQ(raster::shareAfter(), c.shareAfterThen);
    EXPECT_EQ(slot[0], 0);
    if (c.loopWakes <= 1) {
      // Rows 1.. come after the first stretch: on this thread alone.
      EXPECT_EQ(std::count(slot.begin() + 16, slot.end(), 0), 216);
    }
    for (int64_t y = -15; y <= 216; ++y) EXPECT_EQ(T.at(0, y, 1), static_cast<float>(y)) << y;

    std::vector<std::atomic<int>> seen(100);
    const uint64_t wakes1 = raster::poolWakes();
    raster::forEachRow(0, 99, [&](int64_t y) {
      if (y < c.slowRows) std::this_thread::sleep_for(c.slowRowSleeps);
      seen[static_cast<size_t>(y)].store(raster::workerIndex() + 1);
    });
    // The rows after the share time in pieces of 32, or at once when a piece
    // has shown that sharing gains.
    const uint64_t eachRowWakes = raster::poolWakes() - wakes1;
    if (c.eachRowShares) {
      EXPECT_GE(eachRowWakes, 1u);
      EXPECT_LE(eachRowWakes, 3u);
    } else {
      EXPECT_EQ(eachRowWakes, 0u);
    }
    EXPECT_EQ(seen[0].load(), 1);
    for (size_t y = 0; y < seen.size(); ++y) {
      EXPECT_GT(seen[y].load(), 0) << y;
      if (!c.eachRowShares) {
        EXPECT_EQ(seen[y].load(), 1) << y;
      }
    }
  }
}

// The store copy on all threads gives the array's own assignment: bounds and
// every value, for arrays of a piece and a bit, of many pieces over bands
// with a last short piece, below the size worth sharing, a target larger or
// smaller than the source, and an empty source.
TEST_F(FrameTest, ArrayCopyOnAllThreadsEqualsTheAssignment) {
  struct Shape {
    int64_t x, y, b;
  } const shapes[] = {{1025, 1030, 1}, {333, 777, 5}, {40, 30, 2}, {1, 1, 1}};
  for (int threads : {1, 8}) {
    raster::setPoolSize(threads);
    for (const Shape& s : shapes)
      for (const Shape& old : {Shape{2, 2, 1}, Shape{2000, 1500, 2}}) {
        SCOPED_TRACE(std::to_string(threads) + " threads, " + std::to_string(s.x) + "x" + std::to_string(s.y) + "x" +
                     std::to_string(s.b) + " over " + std::to_string(old.x));
        ImageMatrix src, dst;
        src.redim(-3, s.x - 4, 2, s.y + 1, 1, s.b);
        for (int64_t i = 0; i < src.size(); ++i) src.data()[i] = static_cast<float>((i * 2654435761u) % 100003);
        dst.redim(1, old.x, 1, old.y, 1, old.b, -1.0f);
        raster::copyArray(dst, src);
        ASSERT_EQ(dst.size(), src.size());
        EXPECT_EQ(dst.xlo(), src.xlo());
        EXPECT_EQ(dst.xhi(), src.xhi());
        EXPECT_EQ(dst.ylo(), src.ylo());
        EXPECT_EQ(dst.yhi(), src.yhi());
        EXPECT_EQ(dst.blo(), src.blo());
        EXPECT_EQ(dst.bhi(), src.bhi());
        EXPECT_EQ(std::memcmp(dst.data(), src.data(), static_cast<size_t>(src.size()) * sizeof(float)), 0);
      }
    ImageMatrix none, dst;
    dst.redim(1, 4, 1, 4, 1, 1);
    raster::copyArray(dst, none);
    EXPECT_TRUE(dst.empty());
  }
}

// QUOREL_THREADS caps the pool; 0, negative or non-numeric values are
// ignored; the affinity mask, not the machine's CPU count, is the default.
TEST(PoolSize, FollowsAffinityAndQuorelThreads) {
  cpu_set_t set;
  CPU_ZERO(&set);
  ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
  const int cpus = CPU_COUNT(&set);
  const char* old = std::getenv("QUOREL_THREADS");
  const std::string saved = old ? old : "";
  struct EnvCase {
    const char* value;
    int expected;
  };
  for (EnvCase c : {EnvCase{"", cpus}, EnvCase{"0", cpus}, EnvCase{"-3", cpus}, EnvCase{"zwei", cpus},
                    EnvCase{"2x", cpus}, EnvCase{"99999999999999999999", cpus}, EnvCase{"1", 1},
                    EnvCase{"100000", cpus}, EnvCase{"2", std::min(2, cpus)}}) {
    setenv("QUOREL_THREADS", c.value, 1);
    EXPECT_EQ(raster::defaultPoolSize(), c.expected) << c.value;
  }
  unsetenv("QUOREL_THREADS");
  EXPECT_EQ(raster::defaultPoolSize(), cpus);
  if (old) setenv("QUOREL_THREADS", saved.c_str(), 1);
}

}  // namespace
