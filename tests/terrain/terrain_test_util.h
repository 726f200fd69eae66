// Shared fixture of the terrain tests: a headless main window, fresh stores,
// the light-kernel template and small terrain models built in code.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "core/HFSERVICES.h"
#include "core/HP.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "core/QMSQUEEZ.h"
#include "core/QRLLIB.h"
#include "fixlib/FIXLIB.h"
#include "platform/dialogs.h"
#include "platform/headless/gtest.h"

namespace terraintest {

class TerrainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HFInstall(&hf);
    resetState();
  }
  void TearDown() override {
    resetState();
    HFInstall(nullptr);
  }
  static void resetState() {
    for (int k = 0; k < RMStoreCount; ++k) {
      RMMat[k] = ImageMatrix{};
      RMHeader[k] = FIXHeader{};
      RMFileName[k].clear();
      RMOccupied[k] = 0;
    }
    FIXErrCode = 0;
    FIXErrNumber = 0;
    FIXErrDescription.clear();
    FIXAbortSignal = 0;
    GLBAbortSeen = 0;
    GLBTestGeneration = 0;
    GLBPixelsChanged = GLBHeaderChanged = GLBUndoValid = 0;
    GLBNoUndoCount = 0;
    GLBProcessFlag = 0;
    OPTRelGraMod = 1;
    OPTGeoTarMod = 1;
    HPErrCaller.clear();
    HPErrSubtext.clear();
    HPErrFunction.clear();
    HPClearFault();
    CMDExtraPar1 = CMDExtraPar2 = CMDExtraPar3 = CMDExtraPar4 = 0;
    CMDUnbindAll();
    // The light kernel for light from the north, as the start-up sets it.
    DINILightKernelNorth();
    GLBRotatedLightKernel = {};
  }

  // Store k: an X x Y one-or-more-band SINGLE image; every pixel, margin
  // included, from f(x, y, band).
  static void makeStore(int k, int32_t X, int32_t Y, int bands, const std::function<float(int64_t, int64_t, int64_t)>& f,
                        const std::string& name = "<Modell>") {
    uint8_t nb = static_cast<uint8_t>(bands);
    FIXHdrInit(RMHeader[k], X, Y, nb, 1, "SINGLE");
    RMHeader[k].ImgNofB = {bands, 0};
    RMMat[k].redimImage(X, Y, bands);
    for (int64_t b = 1; b <= bands; ++b)
      for (int64_t y = RMMat[k].ylo(); y <= RMMat[k].yhi(); ++y)
        for (int64_t x = RMMat[k].xlo(); x <= RMMat[k].xhi(); ++x) RMMat[k].at(x, y, b) = f(x, y, b);
    RMFileName[k] = name;
    RMOccupied[k] = -1;
  }
  static void makeTerrain(int k, int32_t X, int32_t Y, const std::function<float(int64_t, int64_t)>& f) {
    makeStore(k, X, Y, 1, [&f](int64_t x, int64_t y, int64_t) { return f(x, y); });
  }

  static double black(int k) { return fixCur(RMHeader[k].RadBLev); }
  static double white(int k) { return fixCur(RMHeader[k].RadWLev); }

  // Every pixel of band b of store k at least `inset` inside the array bounds
  // satisfies pred(x, y, value); the first failure is reported.
  template <class Pred>
  static ::testing::AssertionResult allInside(int k, int64_t b, int64_t inset, Pred pred) {
    const ImageMatrix& m = RMMat[k];
    for (int64_t y = m.ylo() + inset; y <= m.yhi() - inset; ++y)
      for (int64_t x = m.xlo() + inset; x <= m.xhi() - inset; ++x)
        if (!pred(x, y, m.at(x, y, b)))
          return ::testing::AssertionFailure() << "store " << k << " band " << b << " at (" << x << ", " << y
                                               << "): " << m.at(x, y, b);
    return ::testing::AssertionSuccess();
  }
  static ::testing::AssertionResult allEqual(int k, int64_t b, int64_t inset, float v) {
    return allInside(k, b, inset, [v](int64_t, int64_t, float a) { return a == v; });
  }

  bool statusLogContains(const std::string& piece) const {
    return std::any_of(hf.text2.log.begin(), hf.text2.log.end(),
                       [&](const std::string& s) { return s.find(piece) != std::string::npos; });
  }

  // Everything a command run through the dispatcher leaves: every store with
  // its bounds, pixels, header, name and occupancy, the status texts, the
  // stores shown, the undo and abort flags, the code and the fault number.
  struct Snapshot {
    struct Store {
      int64_t lo[3], hi[3];
      std::vector<float> v;
      FIXHeader header;
      std::string name;
      int16_t occupied;
      bool operator==(const Store&) const = default;
    };
    std::vector<Store> stores;
    std::vector<std::string> texts;
    std::vector<std::pair<int32_t, bool>> shown;
    int16_t undo, abortSeen;
    uint8_t code;
    int number;
  };
  Snapshot snapshot() const {
    Snapshot e{{}, hf.text2.log, hf.shownStores, GLBUndoValid, GLBAbortSeen, FIXErrCode, FIXErrNumber};
    for (int k = 0; k < RMStoreCount; ++k) {
      const ImageMatrix& m = RMMat[k];
      e.stores.push_back({{m.xlo(), m.ylo(), m.blo()}, {m.xhi(), m.yhi(), m.bhi()},
                          std::vector<float>(m.data(), m.data() + m.size()), RMHeader[k], RMFileName[k],
                          RMOccupied[k]});
    }
    e.texts.push_back(hf.text1.text());
    return e;
  }

  // Runs `command` through the dispatcher (`squeeze`) after setUp(variant),
  // bound by bindFirst and by bindSecond, for every variant and, for the
  // first, with an abort at every event point of a whole run too: both runs
  // must leave the same snapshot, and a whole run of the first variant
  // succeeds and changes the accumulator. atEvent runs at every event point
  // of the whole run bound by bindSecond.
  void expectBindingsEndAlike(const char* command, const std::vector<std::string>& variants,
                              const std::function<void(const std::string&)>& setUp,
                              const std::function<void()>& squeeze, const std::function<void()>& bindFirst,
                              const std::function<void()>& bindSecond, const std::function<void()>& atEvent = {}) {
    int events = 0;
    auto run = [&](int abortAt, const std::string& variant, bool watch) {
      setUp(variant);
      GLBUndoValid = 0;
      hf.text2.log.clear();
      hf.shownStores.clear();
      h->clearRecords();
      h->answerBox("", platform::kIdOK, 3);
      if (abortAt > 0) h->onDoEvents(abortAt, [] { FIXAbortSignal = -1; });
      if (watch && atEvent)  // a whole run: every scheduled call comes
        for (int k = 1; k <= events; ++k) h->onDoEvents(k, atEvent);
      squeeze();
      return snapshot();
    };
    bindFirst();
    const int64_t before = h->doEventsCalls();
    run(0, variants.front(), false);
    events = static_cast<int>(h->doEventsCalls() - before);
    ASSERT_GT(events, 2);
    for (const std::string& variant : variants)
      for (int abortAt = 0; abortAt <= (variant == variants.front() ? events : 0); ++abortAt) {
        SCOPED_TRACE(std::string(command) + " " + variant + ", abort at event " + std::to_string(abortAt));
        const bool whole = abortAt == 0 && variant == variants.front();
        bindFirst();
        const Snapshot first = run(abortAt, variant, false);
        bindSecond();
        const Snapshot second = run(abortAt, variant, whole);
        for (int k = 0; k < RMStoreCount; ++k) EXPECT_TRUE(second.stores[k] == first.stores[k]) << "store " << k;
        EXPECT_EQ(second.texts, first.texts);
        EXPECT_EQ(second.shown, first.shown);
        EXPECT_EQ(std::tie(second.undo, second.abortSeen, second.code, second.number),
                  std::tie(first.undo, first.abortSeen, first.code, first.number));
        if (whole) {
          EXPECT_EQ(second.code, 0);
          EXPECT_FALSE(second.stores[0] == second.stores[4]);
        }
      }
  }

  // A command bound through CMDBindRewriting gets the accumulator's array lent
  // to store 4 as its undo copy instead of a copy: it must end as bound with
  // CMDBind (expectBindingsEndAlike).
  void expectLendingEndsAsCopy(const char* command, const std::vector<std::string>& variants,
                               const std::function<void(const std::string&)>& setUp,
                               const std::function<void()>& squeeze) {
    const std::string key = CMDKey(command);
    ASSERT_TRUE(CMDRewritesAccu(CMDFindKey(key)));
    const CMDProcedure proc = *CMDBound(CMDFindKey(key));
    expectBindingsEndAlike(command, variants, setUp, squeeze, [&] { CMDBind(key, proc); },
                           [&] { CMDBindRewriting(key, proc); });
  }

  // Called by the dispatcher in the run generation a command may leave the
  // scratch stores (freed when it ends) free instead of filling them: bound as
  // it is it must end as with its scratch stores kept (CMDKeepScratch;
  // expectBindingsEndAlike), and the stores `unfilled` never hold more than
  // one element at an event point of a whole run.
  void expectDiscardingEndsAsKeeping(const char* command, const std::vector<std::string>& variants,
                                     const std::vector<int>& unfilled,
                                     const std::function<void(const std::string&)>& setUp,
                                     const std::function<void()>& squeeze) {
    const std::string key = CMDKey(command);
    const int index = CMDFindKey(key);
    const CMDProcedure proc = *CMDBound(index);
    const bool rewriting = CMDRewritesAccu(index);
    auto bind = [&](const CMDProcedure& p) { rewriting ? CMDBindRewriting(key, p) : CMDBind(key, p); };
    int64_t largest = 0;
    expectBindingsEndAlike(
        command, variants, setUp, squeeze,
        [&] {
          bind([proc](CMDParams& q) {
            const CMDKeepScratch kept;
            proc(q);
          });
        },
        [&] { bind(proc); },
        [&] {
          for (int s : unfilled) largest = std::max<int64_t>(largest, RMMat[s].size());
        });
    EXPECT_LE(largest, 1);
    bind(proc);
  }

  platform::headless::ScopedHeadless h;
  HFHeadless hf;
};

}  // namespace terraintest
