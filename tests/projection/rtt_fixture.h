// Common set-up of the script-engine tests: the headless platform, the
// recording main window and debugger, a clean script machine and free stores,
// program files in a scratch folder, and judges run by the system's python.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/HFSERVICES.h"
#include "core/HP.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "fixlib/FIXLIB.h"
#include "geometry/QPSUBGEO_interp.h"
#include "platform/dialogs.h"
#include "platform/headless/gtest.h"
#include "projection/QPSUBGLO.h"
#include "projection/QPSUBRTT.h"
#include "script/RTA.h"
#include "script/RTAServices.h"
#include "tests/judge.h"

// The earth radius the fixture sets.
// A globe of the tests: gores, sectors, radius (mm), dpi, the overlaps right
// and left, the gap and the frame (mm); its scale and sheet size computed.
inline void gloSetGlobe(double gores, double sectors, double radius, double resolution, double overlapRight = 0,
                        double overlapLeft = 0, double gap = 0, double frame = 0) {
  n = gores;
  m = sectors;
  Radius = radius;
  dpi = resolution;
  s1r = overlapRight;
  s1l = overlapLeft;
  s2 = gap;
  s3 = frame;
  SUBGloCalcScale(Radius, dpi, Scale, Scale254);
  SUBGloCalcImageSize(n, m, Radius, dpi, s1r, s1l, s2, s3, ImageX, ImageY);
}

inline constexpr double kRttEarthRadius = 6371004.202957195;
// The program that leaves every position where it is.
inline const std::vector<std::string> kRttIdentity = {"mov x' x", "mov y' y", "exit"};

// The debugger double that asks for an abort while the processor runs.
class RttAbortingDebugger : public RTAHeadless {
 public:
  void DebuggerRepaint() override {
    RTAHeadless::DebuggerRepaint();
    if (armed && RTAActive != 0) FIXAbortSignal = -1;
  }
  bool armed = false;
};

class RttTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HFInstall(&hf);
    RTAInstall(&rta);
    RTAResetTables();
    RTAActive = 0;
    RTARunMode = 0;
    RTATaskTitle.clear();
    RTARegisterPresets = {};
    FIXErrCode = 0;
    FIXErrNumber = 0;
    FIXAbortSignal = 0;
    FIXClearValue = 0;
    GLBTestGeneration = 0;
    GLBBandEmpty.fill(-9999.0f);
    GLBEarthRadius = kRttEarthRadius;
    GLBNauticalMile = 40030200.0 / 21600.0;
    GLBEarthFlattening = 0;
    OPTGeoTarMod = 1;
    GEOInterpolationReset();
    for (int k = 0; k < RMStoreCount; ++k) {
      RMMat[static_cast<size_t>(k)].shrink();
      RMHeader[static_cast<size_t>(k)] = FIXHeader{};
      RMFileName[static_cast<size_t>(k)].clear();
      RMOccupied[static_cast<size_t>(k)] = 0;
    }
    // A folder of this test in this process: two runs at once never share one.
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');  // parameterised names
    std::string tmpl = (std::filesystem::temp_directory_path() / ("rtt_" + name + "_XXXXXX")).string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr) << tmpl;
    dir = tmpl;
  }
  void TearDown() override {
    EXPECT_EQ(rta.unscripted, 0);
    HFInstall(nullptr);
    RTAInstall(nullptr);
    HPClearFault();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  // A program file of the given lines (CR LF after each).
  std::string program(const std::vector<std::string>& lines, const std::string& name = "p.rta") {
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    return file(name, text);
  }
  std::string file(const std::string& name, const std::string& bytes) {
    const std::string path = (dir / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  static FIXHeader header(int32_t X, int32_t Y, uint8_t B, const char* unit, double swx, double swy, double nex,
                          double ney) {
    FIXHeader h;
    FIXHdrInit(h, X, Y, B, 0, "SINGLE");
    h.GeoNUni = unit;
    h.GeoSWPX = std::llround(swx * 10000);
    h.GeoSWPY = std::llround(swy * 10000);
    h.GeoNEPX = std::llround(nex * 10000);
    h.GeoNEPY = std::llround(ney * 10000);
    return h;
  }
  // Store k with header h and every element (margins too) value(x, y, b).
  static void load(int k, const FIXHeader& h, const std::function<float(int64_t, int64_t, int64_t)>& value) {
    ImageMatrix& m = RMMat[static_cast<size_t>(k)];
    m.redimImage(h.ImgXXXX.lo, h.ImgYYYY.lo, h.ImgNofB.lo);
    for (int64_t b = 1; b <= m.bhi(); ++b)
      for (int64_t y = m.ylo(); y <= m.yhi(); ++y)
        for (int64_t x = m.xlo(); x <= m.xhi(); ++x) m.at(x, y, b) = value(x, y, b);
    RMHeader[static_cast<size_t>(k)] = h;
    RMOccupied[static_cast<size_t>(k)] = -1;
    RMFileName[static_cast<size_t>(k)] = "store" + std::to_string(k);
  }
  static double symbol(const std::string& name) {
    for (size_t i = 0; i < RTASymbols.size(); ++i)
      if (RTASymbolName(static_cast<int32_t>(i)) == name) return RTASymbols[i].Value;
    ADD_FAILURE() << "no symbol " << name;
    return 0;
  }
  bool logged(const std::string& text) const {
    for (const std::string& s : hf.text2.log)
      if (s == text) return true;
    return false;
  }
  std::string status() const { return hf.text2.text(); }

  // Standard output of a python program run by the judges' python3, its
  // arguments (paths) in sys.argv[1:]; a judge that fails fails the test
  // with its error text.
  std::string python(const std::string& code, const std::vector<std::string>& args = {}) {
    return judge::answer(judge::python(code, args));
  }

  platform::headless::ScopedHeadless h;
  HFHeadless hf;
  RttAbortingDebugger rta;
  std::filesystem::path dir;
};
