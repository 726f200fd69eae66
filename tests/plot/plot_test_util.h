// Shared fixture of the plot tests: fresh stores built in code, the plot
// library reset to its start, the scripted platform double.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "fixlib/FIXLIB.h"
#include "platform/dialogs.h"
#include "platform/fault.h"
#include "platform/headless/gtest.h"
#include "plot/PLTLIB.h"
#include "plot/PlotCommands.h"
#include "plot/QDINIPLT.h"
#include "tests/core/core_fixture.h"

namespace plottest {

inline QRLList<double> P(double x, double y) {
  QRLList<double> p(1, 2);
  p(1) = x;
  p(2) = y;
  return p;
}
inline QRLList<float> Z(float v, int n = 32) { return QRLList<float>(1, n, v); }

class PlotTest : public platform::headless::HeadlessTest {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }
  static void reset() {
    resetStores();
    PLTUndoClose();
    PLTUndoLength = 1000;
    PLTIsInit = 0;
    PLTPenRegen = PLTBrushRegen = 0;
    BRUSHMODE = BRUSHOPACITY = BRUSHSIZE = BRUSHSTRENGTH = COORDMODE = PENSIZE = STRAIN = 0;
    TEXTMODE = TEXTSIZE = 0;
    TEXTSHIFT = {0, 0};
    TEXTVALUE = {};
    PLTCurrentPoint = PLTControlPoint = PLTSubpathStart = {0, 0};
    PLTControlPointDisplay = 0;
    PLTPenBrushState();
    for (auto& c : PLTGlyphTable)
      for (auto& r : c) r.clear();
  }
  // Store k: X x Y x bands, every pixel (margins included) from f.
  static void makeStore(int k, int32_t X, int32_t Y, int bands,
                        const std::function<float(int64_t, int64_t, int64_t)>& f = nullptr) {
    uint8_t nb = static_cast<uint8_t>(bands);
    FIXHdrInit(RMHeader[k], X, Y, nb, 1, "SINGLE");
    RMMat[k].redimImage(X, Y, bands);
    if (f)
      for (int64_t b = 1; b <= bands; ++b)
        for (int64_t y = RMMat[k].ylo(); y <= RMMat[k].yhi(); ++y)
          for (int64_t x = RMMat[k].xlo(); x <= RMMat[k].xhi(); ++x) RMMat[k].at(x, y, b) = f(x, y, b);
    RMOccupied[k] = -1;
  }
  // The positions (x, y) of band 1 that differ from `before`.
  static std::vector<std::pair<int64_t, int64_t>> changed(const ImageMatrix& before, const ImageMatrix& after) {
    std::vector<std::pair<int64_t, int64_t>> out;
    for (int64_t y = after.ylo(); y <= after.yhi(); ++y)
      for (int64_t x = after.xlo(); x <= after.xhi(); ++x)
        if (before.at(x, y, 1) != after.at(x, y, 1)) out.emplace_back(x, y);
    return out;
  }
  static bool same(const ImageMatrix& a, const ImageMatrix& b) {
    return a.sameShape(b) && std::equal(a.data(), a.data() + a.size(), b.data());
  }
};

// The fault number of a call, 0 when none.
template <class F>
int faultOf(F&& f) {
  try {
    f();
  } catch (const platform::RuntimeFault& e) {
    return e.number;
  }
  return 0;
}

}  // namespace plottest
