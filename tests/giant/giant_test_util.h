// Shared fixture of the giant-image tests: a private folder, Fix files built
// in code and read back whole, and the dispatcher with the giant keys bound.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "giant/GiantCommands.h"
#include "giant/QPSUBTIL.h"
#include "platform/tempfile.h"
#include "tests/core/core_fixture.h"
#include "tests/judge.h"

class GiantTest : public CoreStateTest {
 protected:
  GiantTest() : CoreStateTest("giant_") {}
  void SetUp() override {
    CoreStateTest::SetUp();
    giantBindCommands();
    GLBBandZero.fill(0.0f);
    GLBBandEmpty.fill(-9999.0f);
  }

  // A Fix file of X x Y pixels and `bands` bands of type `type`, pixel
  // (x, y, b) = f(x, y, b), south-west corner (sx, sy), pixel size (px, py).
  template <class F>
  std::string makeFix(const std::string& name, int32_t X, int32_t Y, int bands, const char* type, F f,
                      double sx = 1000, double sy = 2000, double px = 2.5, double py = 2.5) {
    FIXHeader h;
    ImageMatrix m;
    uint8_t nb = static_cast<uint8_t>(bands);
    FIXHdrInit(h, X, Y, nb, 1, type);
    h.GeoSWPX = static_cast<int64_t>(sx * 10000);
    h.GeoSWPY = static_cast<int64_t>(sy * 10000);
    h.GeoNEPX = static_cast<int64_t>((sx + (X - 1) * px) * 10000);
    h.GeoNEPY = static_cast<int64_t>((sy + (Y - 1) * py) * 10000);
    h.ComTitl = "Titel";
    const float keep = FIXClearValue;
    FIXMatClear(h, m, FixBandValues{});
    for (int b = 1; b <= bands; ++b)
      for (int32_t y = 1; y <= Y; ++y)
        for (int32_t x = 1; x <= X; ++x) m.at(x, y, b) = static_cast<float>(f(x, y, b));
    FIXMatWrite(h, m, file(name));
    EXPECT_EQ(FIXErrCode, 0);
    FIXClearValue = keep;
    return file(name);
  }
  // What an outside judge printed, its error output with it; a judge that
  // fails fails the test with its error text.
  static std::string run(const std::vector<std::string>& argv, const judge::Options& options = {}) {
    judge::Options o = options;
    o.errorsInAnswer = true;
    return judge::answer(judge::run(argv, o));
  }
  void writeFile(const std::string& name, const std::string& bytes) {
    std::ofstream(file(name), std::ios::binary) << bytes;
  }
  // Names of the temporary files left in the test's folder.
  std::vector<std::string> temporaries() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir))
      if (platform::tempFileOwner(e.path().filename().string()) != 0) out.push_back(e.path().filename().string());
    return out;
  }
  // Whether the status line showed this text at some point.
  bool said(const std::string& text) const {
    return std::find(hf.text2.log.begin(), hf.text2.log.end(), text) != hf.text2.log.end();
  }
  struct Image {
    FIXHeader h;
    ImageMatrix m;
    int32_t X() const { return h.ImgXXXX.lo; }
    int32_t Y() const { return h.ImgYYYY.lo; }
    float at(int x, int y, int b = 1) const { return m.at(x, y, b); }
  };
  Image readFix(const std::string& path) {
    Image i;
    const uint8_t keep = FIXErrCode;
    FIXMatRead(i.h, i.m, path);
    EXPECT_EQ(FIXErrCode, 0) << path;
    FIXErrCode = keep;
    return i;
  }
  void squeeze(const char* key, const char* type, int32_t i1, int32_t i2, std::string s1, std::string s2 = "") {
    std::string name = key, t = type;
    int32_t a = i1, b = i2, c = 0, d = 0;
    double r1 = 0, r2 = 0;
    Squeeze(name, t, a, b, c, d, r1, r2, s1, s2);
  }
};
