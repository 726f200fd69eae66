// The Fourier transform (forward 2048 x 2048; forward plus inverse 4096 x
// 4096) and the seven rotations and mirrors of an 8000 x 8000 store, the
// target's allocation included. Prints one line "fft_seconds name=seconds ..."
// (best of a few runs) that bench_fft_vs_numpy.sh compares with numpy.
#include <chrono>
#include <cstdio>
#include <string>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QPDIPBAS_stores.h"
#include "raster/QPDIPBAS_shape.h"
#include "raster/QPSUBFFT.h"

namespace {

HFHeadless g_hf;

void fill(int k, int64_t X, int64_t Y, int64_t bands) {
  RMMat[k].redimImage(X, Y, bands);
  float* p = RMMat[k].data();
  uint32_t s = 12345;
  for (int64_t i = 0; i < RMMat[k].size(); ++i) {
    s = s * 1664525u + 1013904223u;
    p[i] = static_cast<float>(s >> 8) * (1.0f / 65536.0f);
  }
  RMHeader[k] = FIXHeader{};
  RMHeader[k].ImgXXXX = {static_cast<int32_t>(X), 0};
  RMHeader[k].ImgYYYY = {static_cast<int32_t>(Y), 0};
  RMHeader[k].ImgNofB = {static_cast<int32_t>(bands), 0};
  RMOccupied[k] = -1;
}

template <class F>
double best(int reps, F f) {
  double t = 1e30;
  for (int r = 0; r < reps; ++r) {
    const auto a = std::chrono::steady_clock::now();
    f();
    t = std::min(t, std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count());
  }
  return t;
}

}  // namespace

int main() {
  HFInstall(&g_hf);
  std::string out = "fft_seconds";
  char buf[64];

  fill(4, 2048, 2048, 2);
  const double f2048 = best(3, [] { SUBFftTransform(RMMat[4], 4, RMMat[0], 0, 0); });
  std::snprintf(buf, sizeof buf, " fwd2048=%.4f", f2048);
  out += buf;

  fill(4, 4096, 4096, 2);
  const double fi4096 = best(2, [] {
    SUBFftTransform(RMMat[4], 4, RMMat[0], 0, 0);
    SUBFftTransform(RMMat[0], 0, RMMat[8], 8, -1);
  });
  std::snprintf(buf, sizeof buf, " fwdinv4096=%.4f", fi4096);
  out += buf;
  for (int k : {0, 4, 8, 31}) DIPBasFreeStore(k);

  fill(4, 8000, 8000, 1);
  for (int mode = 1; mode <= 7; ++mode) {
    const double t = best(3, [mode] {
      DIPBasFreeStore(0);  // the target's allocation is part of the measure
      DIPBasTranspose(RMMat[4], 4, RMMat[0], 0, mode);
    });
    std::snprintf(buf, sizeof buf, " mode%d=%.4f", mode, t);
    out += buf;
  }
  std::printf("%s\n", out.c_str());
  return 0;
}
