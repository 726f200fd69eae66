// Multiquadric rectification of a 2000 x 2000 single-band store through 100
// control-point pairs (the "Hardy" command: both solves and the resampling),
// bilinear, onto the target grid of store 8 (the source's own grid). One
// thread. Writes the pairs to <folder>/bench_hardy_gcps.txt (control x, y,
// base x, y per line, geo = pixel centre coordinates, rows from the bottom)
// and prints "hardy_seconds mode2=..." for bench_hardy_vs_gdal.sh.
//   bench_hardy [folder]
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "fixlib/FIXLIB.h"
#include "geometry/QPGEOPAS.h"
#include "geometry/QPSUBGEO_hardy.h"
#include "geometry/QPSUBGEO_interp.h"
#include "platform/backend.h"
#include "platform/headless/headless.h"

int main(int argc, char** argv) {
  constexpr int32_t N = 2000;
  const std::string folder = argc > 1 ? argv[1] : ".";
  platform::headless::Headless backend;
  platform::setBackend(&backend);
  HFHeadless hf;
  HFInstall(&hf);
  DINIInitGlobals();
  GLBBandEmpty.fill(-9999.0f);
  GEOInterpolationReset();
  OPTGeoTarMod = 2;
  OPTHarGggFac = 5;
  OPTMatAriTyp = 1;

  int32_t X = N, Y = N;
  uint8_t B = 1;
  FIXHdrInit(RMHeader[4], X, Y, B, 32, "SINGLE");
  RMHeader[0] = RMHeader[8] = RMHeader[4];
  RMOccupied[4] = RMOccupied[8] = -1;
  ImageMatrix& src = RMMat[4];
  src.redimImage(N, N, 1, -9999.0f);
  for (int64_t y = 1; y <= N; ++y) {
    float* row = src.row(y, 1) - src.xlo();
    for (int64_t x = 1; x <= N; ++x)
      row[x] = static_cast<float>(0.01 * x + 0.02 * y + 10 * std::sin(x / 50.0) * std::cos(y / 70.0));
  }

  // A 10 x 10 grid of control points, slightly irregular, and base points a
  // smooth warp of a few pixels away.
  FILE* g = std::fopen((folder + "/bench_hardy_gcps.txt").c_str(), "w");
  if (!g) return 1;
  GEOResetPointSet();
  int32_t i = 0;
  for (int r = 0; r < 10; ++r)
    for (int c = 0; c < 10; ++c) {
      ++i;
      const double px = 60 + c * 208 + 7 * std::sin(i * 1.7), py = 60 + r * 208 + 7 * std::cos(i * 2.3);
      const double bx = px + 6 * std::sin(py / 400.0) + 3, by = py + 5 * std::cos(px / 500.0) - 2;
      GEOPointSet(i, 2) = px;
      GEOPointSet(i, 3) = py;
      GEOPointSet(i, 4) = bx;
      GEOPointSet(i, 5) = by;
      std::fprintf(g, "%.17g %.17g %.17g %.17g\n", px, py, bx, by);
    }
  std::fclose(g);
  GEOPointCount = GEOBaseCount = i;

  const auto t0 = std::chrono::steady_clock::now();
  SUBGeoHardy(RMMat[4], 4, RMMat[0], 0, 2, true);
  const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  if (FIXErrCode != 0) std::fprintf(stderr, "error %d\n", FIXErrCode);
  std::printf("hardy_seconds mode2=%.4f\n", t);
  return FIXErrCode == 0 ? 0 : 1;
}
