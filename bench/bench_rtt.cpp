// The inverse transformator T, nearest neighbour, with an identity program on
// a 2000 x 1000 target, against a plain loop of the same (W+32)(H+32)
// processor calls with the same two symbol writes: what the engine adds per
// pixel is its coordinate conversions and the fetch. Prints both times per
// pixel and their ratio (the target: at most 1.5).
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "fixlib/FIXLIB.h"
#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "projection/QPSUBRTT.h"
#include "script/RTA.h"
#include "script/RTAAssembler.h"
#include "script/RTAProcessor.h"

namespace {

constexpr int32_t kW = 2000, kH = 1000;
const char* kProgram = "mov x' x\r\nmov y' y\r\nexit\r\n";

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

int main() {
  platform::headless::Headless h;
  platform::setBackend(&h);
  HFHeadless hf;
  HFInstall(&hf);
  GLBBandEmpty.fill(-9999.0f);
  GLBEarthRadius = 6371004.202957195;
  GLBNauticalMile = 40030200.0 / 21600.0;
  const std::string file = "bench_rtt_identity.rta";
  std::ofstream(file, std::ios::binary) << kProgram;

  FIXHeader hdr;
  int32_t X = kW, Y = kH;
  uint8_t B = 1;
  FIXHdrInit(hdr, X, Y, B, 0, "SINGLE");
  RMHeader[4] = hdr;
  RMMat[4].redimImage(kW, kH, 1, 1.0f);
  RMOccupied[4] = -1;
  RMHeader[8] = hdr;
  RMMat[8].redimImage(kW, kH, 1, 0.0f);
  RMOccupied[8] = -1;
  OPTGeoTarMod = 2;

  const int64_t runs = int64_t(kW + 32) * (kH + 32);
  double best = 1e300, bestPlain = 1e300;
  for (int rep = 0; rep < 3; ++rep) {
    int32_t mode = 1;
    auto t0 = std::chrono::steady_clock::now();
    SUBRttTransformator(RMMat[4], 4, RMMat[0], 0, mode, file);
    auto t1 = std::chrono::steady_clock::now();
    if (FIXErrCode != 0) {
      std::printf("engine failed: %d\n", FIXErrCode);
      return 1;
    }
    best = std::min(best, seconds(t1 - t0));

    const size_t xi = RTAInputIndex[0], yi = RTAInputIndex[1], xo = RTAOutputIndex[0], yo = RTAOutputIndex[1];
    double sum = 0;
    auto t2 = std::chrono::steady_clock::now();
    for (int64_t j = -15; j <= kH + 16; ++j)
      for (int64_t i = -15; i <= kW + 16; ++i) {
        RTASymbols[xi].Value = double(i);
        RTASymbols[yi].Value = double(j);
        RTAProcessor();
        if (FIXErrCode == 90 || FIXErrCode == 91) return 1;
        sum += RTASymbols[xo].Value + RTASymbols[yo].Value;
      }
    auto t3 = std::chrono::steady_clock::now();
    bestPlain = std::min(bestPlain, seconds(t3 - t2));
    if (sum == 0.5) std::printf("-");
  }
  std::remove(file.c_str());
  std::printf("runs %lld\n", static_cast<long long>(runs));
  std::printf("engine_ns=%.1f plain_ns=%.1f engine/plain=%.2f\n", best / runs * 1e9, bestPlain / runs * 1e9,
              best / bestPlain);
  return 0;
}
