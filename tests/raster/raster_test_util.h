// Shared fixture and helpers of the raster tests: a headless main window, a
// store image built in code, and raw float32 exchange with numpy/scipy.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "fixlib/FIXLIB.h"
#include "platform/dialogs.h"
#include "platform/headless/gtest.h"
#include "tests/judge.h"

namespace rastertest {

class RasterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HFInstall(&hf);
    FIXErrCode = 0;
    FIXErrNumber = 0;
    FIXErrDescription.clear();
    FIXAbortSignal = 0;
    GLBAbortSeen = 0;
    GLBTestGeneration = 0;
    for (int k = 0; k < RMStoreCount; ++k) {
      RMMat[k].redim(0, 1, 0, 1, 0, 1);
      RMOccupied[k] = 0;
      RMHeader[k] = FIXHeader{};
    }
  }
  void TearDown() override { HFInstall(nullptr); }

  // Store k: an X x Y x bands image with the usual margin; every pixel,
  // margin included, from f(x, y, band).
  void makeStore(int k, int64_t X, int64_t Y, int64_t bands, const std::function<float(int64_t, int64_t, int64_t)>& f) {
    RMMat[k].redimImage(X, Y, bands);
    for (int64_t b = 1; b <= bands; ++b)
      for (int64_t y = RMMat[k].ylo(); y <= RMMat[k].yhi(); ++y)
        for (int64_t x = RMMat[k].xlo(); x <= RMMat[k].xhi(); ++x) RMMat[k].at(x, y, b) = f(x, y, b);
    RMHeader[k] = FIXHeader{};
    RMHeader[k].ImgXXXX = {static_cast<int32_t>(X), 0};
    RMHeader[k].ImgYYYY = {static_cast<int32_t>(Y), 0};
    RMHeader[k].ImgNofB = {static_cast<int32_t>(bands), 0};
    RMHeader[k].ComTitl = "Quelle";
    RMOccupied[k] = -1;
  }

  // The error report's box is expected once.
  void expectReport() { h->answerBox("QUOREL - Fehlerbehandlung", platform::kIdOK); }

  platform::headless::ScopedHeadless h;
  HFHeadless hf;
};

// A reproducible value in [-100, 100) with a few awkward bits.
inline float noise(int64_t x, int64_t y, int64_t b) {
  uint64_t s = static_cast<uint64_t>(x * 73856093) ^ static_cast<uint64_t>(y * 19349663) ^
               static_cast<uint64_t>(b * 83492791) ^ 0x9E3779B97F4A7C15ull;
  s ^= s >> 33;
  s *= 0xff51afd7ed558ccdull;
  s ^= s >> 33;
  return static_cast<float>(static_cast<double>(s % 2000003) / 10000.0 - 100.0) * 1.0001f;
}

inline void writeRaw(const std::string& file, const ImageMatrix& m) {
  std::ofstream o(file, std::ios::binary);
  o.write(reinterpret_cast<const char*>(m.data()), static_cast<std::streamsize>(m.size() * sizeof(float)));
}

inline std::vector<float> readRaw(const std::string& file) {
  std::ifstream i(file, std::ios::binary | std::ios::ate);
  const auto n = static_cast<size_t>(i.tellg()) / sizeof(float);
  std::vector<float> v(n);
  i.seekg(0);
  i.read(reinterpret_cast<char*>(v.data()), static_cast<std::streamsize>(n * sizeof(float)));
  return v;
}

// Runs a python script (written into the current directory) with the judges'
// python3, its arguments the words of `args`; passed when it exited with 0,
// else failed with its error text.
inline ::testing::AssertionResult runPython(const std::string& name, const std::string& script, const std::string& args) {
  {
    std::ofstream o(name);
    o << script;
  }
  return judge::run(judge::words({"python3", name}, args)).passed();
}

// Bit-for-bit equality of an array with a float32 list of the same layout.
inline ::testing::AssertionResult bitEqual(const ImageMatrix& m, const std::vector<float>& ref) {
  if (ref.size() != static_cast<size_t>(m.size()))
    return ::testing::AssertionFailure() << "size " << ref.size() << " vs " << m.size();
  for (size_t i = 0; i < ref.size(); ++i) {
    uint32_t a, b;
    std::memcpy(&a, m.data() + i, 4);
    std::memcpy(&b, ref.data() + i, 4);
    if (a != b)
      return ::testing::AssertionFailure() << "element " << i << ": " << m.data()[i] << " vs " << ref[i];
  }
  return ::testing::AssertionSuccess();
}

}  // namespace rastertest
