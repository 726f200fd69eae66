// Terrain models from rasterised contours on a 2000 x 2000 normed-contour map
// of two smooth hills (interval 10): the constant variant (12 rays, radius
// 50, mode 1), the linear one (12 lines, radius 50, mode 3) and the cubic one
// through the coefficient table (12 lines, radius 50, mode 3); and the table
// generation with its file write (MATZidDigits 0), in a scratch folder.
// Prints "dhm_seconds kon=.. lin=.. kub=.. cct=..". With a file argument it
// first writes the map (float32, rows 1..2000 bottom up, no margin) for
// bench_dhm_vs_gdal.sh.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "matlib/MATLIB.h"
#include "terrain/QPSUBCCT.h"
#include "terrain/QPSUBDHM.h"

namespace {

constexpr int64_t kSize = 2000;

double hills(double x, double y) {
  const double a = (x - 600) / 500, b = (y - 800) / 600, c = (x - 1440) / 400, d = (y - 1300) / 440;
  return 400 * std::exp(-(a * a + b * b)) + 300 * std::exp(-(c * c + d * d)) + 0.05 * (x + y);
}

void makeSource() {
  RMMat[4].redimImage(kSize, kSize, 1, -9999.0f);
  for (int64_t y = 1; y <= kSize; ++y)
    for (int64_t x = 1; x <= kSize; ++x) {
      const double f = std::floor(hills(x, y) / 10), fr = std::floor(hills(x + 1, y) / 10),
                   fu = std::floor(hills(x, y + 1) / 10);
      if (f != fr || f != fu) RMMat[4].at(x, y, 1) = static_cast<float>(10 * std::max({f, fr, fu}));
    }
  RMHeader[4].ImgXXXX = {static_cast<int32_t>(kSize), 0};
  RMHeader[4].ImgYYYY = {static_cast<int32_t>(kSize), 0};
  RMHeader[4].ImgNofB = {1, 0};
  RMOccupied[4] = -1;
}

template <class F>
double seconds(F&& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  HFHeadless hf;
  HFInstall(&hf);
  makeSource();
  if (argc > 1) {
    std::ofstream o(argv[1], std::ios::binary);
    for (int64_t y = 1; y <= kSize; ++y)
      o.write(reinterpret_cast<const char*>(&RMMat[4].at(1, y, 1)), static_cast<std::streamsize>(kSize * sizeof(float)));
  }
  int32_t radius = 50, n = 12, mode1 = 1, mode3 = 3;
  const double kon = seconds([&] { SUBDhmNormGen(RMMat[4], 4, RMMat[0], 0, radius, n, mode1); });
  const double lin = seconds([&] { SUBDhmNormGenLin(RMMat[4], 4, RMMat[0], 0, radius, n, mode3); });

  const auto old = std::filesystem::current_path();
  const auto dir = std::filesystem::temp_directory_path() / ("quorel_bench_cct_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  MATZidDigits = 0;
  const double cct = seconds([] { SUBCctGenerate(); });
  std::filesystem::current_path(old);
  std::filesystem::remove_all(dir);
  const bool tableOk = FIXErrCode == 0 && CCTTableLoaded;

  const double kub = seconds([&] { SUBDhmNormGenCub(RMMat[4], 4, RMMat[0], 0, radius, n, mode3); });
  std::printf("dhm_seconds kon=%.4f lin=%.4f kub=%.4f cct=%.4f\n", kon, lin, kub, cct);
  HFInstall(nullptr);
  return FIXErrCode == 0 && tableOk ? 0 : 1;
}
