// The distortion engine J, type 5 (angular and areal distortion), on a
// 4000 x 4000 inverse vector image: longitude (x - 2000) * 0.08 and latitude
// (y - 2000) * 0.04 degrees, as bench_jacobi.sh builds it for numpy. Prints
// the best of three runs in seconds.
#include <chrono>
#include <cstdio>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "fixlib/FIXLIB.h"
#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "projection/QPSUBRTT_vector.h"
#include "script/RTA.h"
#include "script/RTAServices.h"

namespace {
constexpr int32_t kN = 4000;
}  // namespace

int main() {
  platform::headless::Headless h;
  platform::setBackend(&h);
  HFHeadless hf;
  HFInstall(&hf);
  RTAHeadless rta;
  RTAInstall(&rta);
  GLBBandEmpty.fill(-9999.0f);
  GLBEarthRadius = 6371004.202957195;
  GLBNauticalMile = 40030200.0 / 21600.0;

  FIXHeader hdr;
  int32_t X = kN, Y = kN;
  uint8_t B = 2;
  FIXHdrInit(hdr, X, Y, B, 0, "SINGLE");
  RMHeader[8] = hdr;
  ImageMatrix& v = RMMat[8];
  v.redimImage(kN, kN, 2, 0.0f);
  for (int64_t y = 1; y <= kN; ++y)
    for (int64_t x = 1; x <= kN; ++x) {
      v.at(x, y, 1) = static_cast<float>((x - 2000) * 0.08);
      v.at(x, y, 2) = static_cast<float>((y - 2000) * 0.04);
    }
  RMOccupied[8] = -1;

  double best = 1e300;
  for (int rep = 0; rep < 3; ++rep) {
    double t = 5, s = 1e8;
    const auto t0 = std::chrono::steady_clock::now();
    SUBRttJacobi(RMMat[8], 8, RMMat[0], 0, t, s);
    const double d = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (FIXErrCode != 0) {
      std::printf("failed with code %d\n", FIXErrCode);
      return 1;
    }
    if (d < best) best = d;
  }
  std::printf("jacobi_s=%.3f (2omega at the centre %.6f)\n", best, RMMat[0].at(2000, 2000, 1));
  HFInstall(nullptr);
  RTAInstall(nullptr);
  return 0;
}
