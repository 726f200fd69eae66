// The projector run, code 80 (WGS84-UTM, λ0 9), nearest neighbour, onto a
// 4000 x 2000 UTM target of 100 m pixels from a geographic store of 0.001°
// pixels covering it. Prints the best of three wall times as "ours=<s>".
#include <chrono>
#include <cstdio>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "fixlib/FIXLIB.h"
#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "projection/QPSUBTRV.h"

namespace {

// Corners are given in the store's units and kept as integers scaled by 10000 and rounded, so
// 6.0005 becomes 60005.
FIXHeader header(int32_t X, int32_t Y, const char* unit, double swx, double swy, double nex, double ney) {
  FIXHeader h;
  uint8_t B = 1;
  FIXHdrInit(h, X, Y, B, 0, "SINGLE");
  h.GeoNUni = unit;
  h.GeoSWPX = std::llround(swx * 10000);
  h.GeoSWPY = std::llround(swy * 10000);
  h.GeoNEPX = std::llround(nex * 10000);
  h.GeoNEPY = std::llround(ney * 10000);
  return h;
}

}  // namespace

int main() {
  platform::headless::Headless h;
  platform::setBackend(&h);
  HFHeadless hf;
  HFInstall(&hf);
  GLBBandEmpty.fill(-9999.0f);
  GLBEarthRadius = 6371004.202957195;
  GLBNauticalMile = 40030200.0 / 21600.0;

  // The source spans 5.999 degrees over 6000 columns and 2.199 over 2200 rows, so corner to corner
  // divided by pixels minus one gives 0.001 degrees per pixel.
  RMHeader[4] = header(6000, 2200, "DE", 6.0005, 45.8005, 11.9995, 47.9995);
  RMMat[4].redimImage(6000, 2200, 1, 0.0f);
  // A fixed pattern in 0 to 250, the same in every run.
  for (int64_t y = 1; y <= 2200; ++y)
    for (int64_t x = 1; x <= 6000; ++x) RMMat[4].at(x, y, 1) = float((x * 7 + y * 13) % 251);
  RMOccupied[4] = -1;
  // The target spans 399900 m over 4000 columns: 399900 / 3999 gives 100 m pixels.
  RMHeader[8] = header(4000, 2000, "M", 300050, 5100050, 699950, 5299950);
  RMMat[8].redimImage(4000, 2000, 1, 0.0f);
  RMOccupied[8] = -1;
  OPTGeoTarMod = 2;

  double best = 1e300;
  for (int rep = 0; rep < 3; ++rep) {
    // Declared inside the loop, so each run passes 1.
    int32_t mode = 1;
    const auto t0 = std::chrono::steady_clock::now();
    SUBTrvProjectorRun(RMMat[4], 4, RMMat[0], 0, "WGS84-UTM", 9, 0, 0, 0, mode);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // A failed run returns before its time is counted, so it can never become the best.
    if (FIXErrCode != 0) {
      std::fprintf(stderr, "run failed: %d\n", int(FIXErrCode));
      return 1;
    }
    if (s < best) best = s;
  }
  std::printf("ours=%.4f\n", best);
  HFInstall(nullptr);
  return 0;
}
