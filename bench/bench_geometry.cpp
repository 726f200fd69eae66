// Resampling of an 8000 x 8000 single-band store through a 10 degree affine
// rotation about the image centre, target fixed by store 8's header (8000 x
// 8000), in the four interpolation modes; then file to file with mode 4
// (FIXMatRead + SUBGrsResample + FIXMatWrite). One thread. Prints one line
// "geometry_seconds mode1=... mode2=... mode3=... mode4=... file4=..." that
// bench_geometry_vs_scipy.sh compares with scipy and gdalwarp. The source
// values are the script's: v(x, y) = 0.01 x + 0.02 y + 10 sin(x / 50) cos(y / 70)
// for x, y = 1..8000 (rows counted from the bottom), margin -9999.
//   bench_geometry [folder for the two Fix files]
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "fixlib/FIXLIB.h"
#include "geometry/QPSUBGEO_interp.h"
#include "geometry/QPSUBGRS.h"
#include "platform/headless/headless.h"
#include "platform/backend.h"

namespace {

constexpr int32_t N = 8000;

MATMatrix column(const double (&v)[6]) {
  MATMatrix m(6, 1);
  for (int k = 0; k < 6; ++k) m(k + 1, 1) = v[k];
  return m;
}

double seconds(const std::chrono::steady_clock::time_point& t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : ".";
  platform::headless::Headless backend;
  platform::setBackend(&backend);
  HFHeadless hf;
  HFInstall(&hf);
  GLBBandEmpty.fill(-9999.0f);
  FIXClearValue = -9999.0f;
  GEOInterpolationReset();
  OPTGeoTarMod = 2;

  int32_t X = N, Y = N;
  uint8_t B = 1;
  FIXHdrInit(RMHeader[4], X, Y, B, 32, "SINGLE");
  RMHeader[8] = RMHeader[4];
  RMOccupied[4] = RMOccupied[8] = -1;
  ImageMatrix& src = RMMat[4];
  src.redimImage(N, N, 1, -9999.0f);
  for (int64_t y = 1; y <= N; ++y) {
    float* row = src.row(y, 1) - src.xlo();
    for (int64_t x = 1; x <= N; ++x)
      row[x] = static_cast<float>(0.01 * x + 0.02 * y + 10 * std::sin(x / 50.0) * std::cos(y / 70.0));
  }

  // Source geo = R (target geo - c) + c, R a rotation by 10 degrees; forward the inverse rotation.
  const double a = 10 * 3.14159265358979 / 180, c = (1 + N) / 2.0, co = std::cos(a), si = std::sin(a);
  const double inv[6] = {co, -si, c - co * c + si * c, si, co, c - si * c - co * c};
  const double fwd[6] = {co, si, c - co * c - si * c, -si, co, c + si * c - co * c};
  const MATMatrix Inverse = column(inv), Forward = column(fwd);

  double t[5] = {};
  for (int32_t mode = 1; mode <= 4; ++mode) {
    int32_t m = mode;
    const auto t0 = std::chrono::steady_clock::now();
    SUBGrsResample(RMMat[4], 4, RMMat[0], 0, Forward, Inverse, m, "AFFIN");
    t[mode - 1] = seconds(t0);
    if (FIXErrCode != 0) std::fprintf(stderr, "mode %d: error %d\n", mode, FIXErrCode);
  }

  const std::string in = folder + "/bench_geometry_src.fix", out = folder + "/bench_geometry_dst.fix";
  FIXMatWrite(RMHeader[4], RMMat[4], in);
  {
    const auto t0 = std::chrono::steady_clock::now();
    FIXMatRead(RMHeader[4], RMMat[4], in);
    int32_t m = 4;
    SUBGrsResample(RMMat[4], 4, RMMat[0], 0, Forward, Inverse, m, "AFFIN");
    FIXMatWrite(RMHeader[0], RMMat[0], out);
    t[4] = seconds(t0);
  }
  std::remove(in.c_str());
  std::remove(out.c_str());
  std::printf("geometry_seconds mode1=%.4f mode2=%.4f mode3=%.4f mode4=%.4f file4=%.4f\n", t[0], t[1], t[2], t[3],
              t[4]);
  HFInstall(nullptr);
  return 0;
}
