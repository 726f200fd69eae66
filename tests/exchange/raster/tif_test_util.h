// Shared helpers of the raster exchange tests: the store fixture with a
// private folder, images built in code, file bytes, and the outside judges
// (libtiff tools, GDAL under /usr/bin/python3, ImageMagick) run as commands.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/QDGLOBAL.h"
#include "exchange/raster/ExchangeRasterCommands.h"
#include "exchange/raster/QPEXCTIF.h"
#include "tests/core/core_fixture.h"

namespace tiftest {

inline std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
inline void writeBytes(const std::string& path, const std::string& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << data;
}
inline bool exists(const std::string& path) { return std::ifstream(path).good(); }

// Output (stdout and stderr) of a shell command.
inline std::string run(const std::string& cmd) {
  std::string out;
  FILE* p = ::popen((cmd + " 2>&1").c_str(), "r");
  if (!p) return out;
  std::array<char, 4096> buf{};
  size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  ::pclose(p);
  return out;
}
inline bool haveTool(const std::string& name) { return run("command -v " + name).find('/') != std::string::npos; }
inline bool haveGdalPython() { return run("/usr/bin/python3 -c 'from osgeo import gdal; print(42)'").find("42") == 0; }
inline std::string python(const std::string& script) { return run("/usr/bin/python3 -c \"" + script + "\""); }

inline uint32_t le16(const std::string& b, size_t at) {
  return static_cast<uint8_t>(b[at]) | static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8;
}
inline uint32_t le32(const std::string& b, size_t at) { return le16(b, at) | le16(b, at + 2) << 16; }

class TifTest : public CoreStateTest {
 protected:
  TifTest() : CoreStateTest("tif_") {}
  void SetUp() override {
    CoreStateTest::SetUp();
    exchangeRasterBindCommands();
    OPTExpMaxBit = 1;
    OPTExpWorMod = 2;
    EXCTifResetState();
    EXCTifFacsimileClear();
  }
  void TearDown() override {
    EXCTifFacsimileClear();
    CoreStateTest::TearDown();
  }

  // Store k: an X x Y SINGLE image of `bands` bands, colour model `mode`,
  // levels black/white, pixel (x, y, b) = f(x, y, b).
  template <class F>
  static void putImage(int k, int32_t X, int32_t Y, int bands, const char* mode, double black, double white, F f) {
    uint8_t nb = static_cast<uint8_t>(bands);
    FIXHdrInit(RMHeader[k], X, Y, nb, 1, "SINGLE");
    RMHeader[k].RadMode = mode;
    RMHeader[k].RadBLev = static_cast<int64_t>(black * 10000);
    RMHeader[k].RadWLev = static_cast<int64_t>(white * 10000);
    FIXMatClear(RMHeader[k], RMMat[k], FixBandValues{});
    for (int b = 1; b <= bands; ++b)
      for (int32_t y = 1; y <= Y; ++y)
        for (int32_t x = 1; x <= X; ++x) RMMat[k].at(x, y, b) = static_cast<float>(f(x, y, b));
    RMFileName[k] = "<Test>";
    RMOccupied[k] = -1;
  }
};

}  // namespace tiftest
