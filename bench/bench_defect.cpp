// Defect-pixel restoration on a 4000 x 4000 terrain band with 5 % scattered
// single voids: "Fehlpixelinterpolation" with R = 16 and the differential
// restoration with n = 33, each run once. Prints "defect_seconds interp=..
// diff=.." (the best of three runs each, in process CPU time: on a shared
// machine the wall time would measure the load as well); with
// a file argument it first writes the band (float32, rows
// 1..4000 bottom up, no margin) for bench_defect_vs_gdal.sh, which fills the
// same voids with gdal.FillNodata.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fstream>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "raster/QPSUBRES.h"

namespace {

constexpr int64_t kSize = 4000;

float terrain(int64_t x, int64_t y) {
  const double u = static_cast<double>(x), v = static_cast<double>(y);
  return static_cast<float>(500.0 + 120.0 * std::sin(u / 310.0) * std::cos(v / 270.0) + 40.0 * std::sin((u + 2 * v) / 57.0) +
                            9.0 * std::cos((3 * u - v) / 13.0));
}

// One pixel in twenty, scattered: a hash of the position.
bool isVoid(int64_t x, int64_t y) {
  uint64_t s = static_cast<uint64_t>(x) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(y) * 0xC2B2AE3D27D4EB4Full;
  s ^= s >> 31;
  s *= 0xff51afd7ed558ccdull;
  s ^= s >> 29;
  return s % 20 == 0;
}

void makeSource() {
  RMMat[4].redimImage(kSize, kSize, 1);
  for (int64_t y = 1; y <= kSize; ++y)
    for (int64_t x = 1; x <= kSize; ++x) RMMat[4].at(x, y, 1) = isVoid(x, y) ? -9999.0f : terrain(x, y);
  RMHeader[4].ImgXXXX = {static_cast<int32_t>(kSize), 0};
  RMHeader[4].ImgYYYY = {static_cast<int32_t>(kSize), 0};
  RMHeader[4].ImgNofB = {1, 0};
  RMOccupied[4] = -1;
}

double cpuNow() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

template <class F>
double seconds(F&& f) {
  const double t0 = cpuNow();
  f();
  return cpuNow() - t0;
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
  double ti = 1e300, td = 1e300;
  for (int run = 0; run < 3; ++run) {
    int32_t R = 16, n = 33;
    ti = std::min(ti, seconds([&] { SUBResDefectInterpolate(RMMat[4], 4, RMMat[0], 0, R); }));
    td = std::min(td, seconds([&] { SUBResDefectRestore(RMMat[4], 4, RMMat[0], 0, n, 4, -1); }));
  }
  std::printf("defect_seconds interp=%.4f diff=%.4f\n", ti, td);
  HFInstall(nullptr);
  return FIXErrCode == 0 ? 0 : 1;
}
