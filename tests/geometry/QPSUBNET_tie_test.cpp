// The map grid's tie of two systems through the control-point library's
// similarity solver, which the geometry binding hands to the plot library.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <set>
#include <string>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "fixlib/FIXLIB.h"
#include "geometry/QPGEOPAS.h"
#include "geometry/QPSUBGSV.h"
#include "platform/headless/gtest.h"
#include "plot/PLTLIB.h"
#include "plot/QPSUBNET.h"

namespace {

class NetTieTest : public platform::headless::HeadlessTest {
 protected:
  void SetUp() override {
    HFInstall(&hf);
    FIXErrCode = 0;
    int32_t X = 1001, Y = 1001;
    uint8_t nb = 1;
    FIXHdrInit(RMHeader[0], X, Y, nb, 1, "SINGLE");
    RMHeader[0].GeoSWPX = RMHeader[0].GeoSWPY = 0;
    RMHeader[0].GeoNEPX = RMHeader[0].GeoNEPY = 1000 * 10000;
    RMMat[0].redimImage(X, Y, nb);
    RMOccupied[0] = -1;
    PLTInit();
    COORDMODE = 1;
  }
  void TearDown() override {
    SUBNetHelmertHook = nullptr;
    HFInstall(nullptr);
    RMMat[0] = ImageMatrix{};
    RMHeader[0] = FIXHeader{};
    RMOccupied[0] = 0;
  }
  // Rows of the image whose every pixel is drawn.
  static std::set<int64_t> fullRows() {
    std::set<int64_t> out;
    for (int64_t y = 1; y <= 1001; ++y) {
      bool all = true;
      for (int64_t x = 1; x <= 1001 && all; ++x) all = RMMat[0].at(x, y, 1) != 0;
      if (all) out.insert(y);
    }
    return out;
  }
  HFHeadless hf;
};

TEST_F(NetTieTest, GaussKruegerModeWithEqualPointsDrawsTheMode0Grid) {
  geometryBindCommands();
  ASSERT_EQ(SUBNetHelmertHook, &SUBGsvHelmert);
  {
    std::ofstream o("tie.net");
    o << "Netz\n16 5 0 0\n"
         "0 0 1000 1000 w\n500 500 600 500 o\n100 50 0 0 s\n0 0 2 2 i\n9 9 9 9 z\n0 0 0 0 z\n1 0 0 0 b\n"
         "0 0 0 0 -\n0 0 0 0 -\n1 0 0 0 m\n10 20 110 20 p\n10 20 110 20 q\n";
    for (int r = 13; r <= 16; ++r) o << "0 0 0 0 -\n";
  }
  std::string path = "tie.net";
  SUBNetGenerate(path);
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(fullRows(), (std::set<int64_t>{501, 601, 701}));
  // The mode, then the solver's passes (not quiet) for each family.
  ASSERT_EQ(hf.text1.log.size(), 7u);
  EXPECT_EQ(hf.text1.log[0], "GAUSS-KRUEGER MODE");
  EXPECT_EQ(hf.text1.log[1], "ORIGINAL");
  EXPECT_EQ(hf.text1.log[2], "INVERS");
  EXPECT_EQ(hf.text1.log[4], "ORIGINAL");
}

}  // namespace
