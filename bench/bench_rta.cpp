// The RT processor run per point as the projection engines run it: the
// sphere's Lambert azimuthal equal-area projection (about 22 instructions) on
// 10^6 points, against the same formula in plain C++ in this process.
// Prints "rta_ns=... cpp_ns=..." per point and the instructions per second;
// bench_rta_vs_python.sh adds a CPython per-point loop of the formula. Each
// side is the best of kRounds rounds in process CPU time: on a shared machine
// the wall time would measure the load as well.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>

#include "core/HFSERVICES.h"
#include "fixlib/FIXLIB.h"
#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "script/RTA.h"
#include "script/RTAAssembler.h"
#include "script/RTAProcessor.h"

namespace {

constexpr int kPoints = 1000000;
constexpr int kRounds = 3;

double cpuNow() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

const char* kProgram =
    "mov cp y\r\ncos cp\r\nmov sp y\r\nsin sp\r\nmov cl x\r\ncos cl\r\nmov sl x\r\nsin sl\r\n"
    "mov d cp\r\nmul d cl\r\nadd d 1\r\nmov k 2\r\ndiv k d\r\nroot k 2\r\nmul k 6371000\r\n"
    "mov x' k\r\nmul x' cp\r\nmul x' sl\r\nmov y' k\r\nmul y' sp\r\nexit\r\n";

double lon(int i) { return (i % 1000) * 0.003 - 1.5; }
double lat(int i) { return (i / 1000) * 0.003 - 1.5; }

}  // namespace

int main() {
  platform::headless::Headless h;
  platform::setBackend(&h);
  HFHeadless hf;
  HFInstall(&hf);
  std::string src = kProgram;
  double r = 6371000, f = 0, c0 = 0, c1 = 0, c2 = 0, c3 = 0, u = 1, v = 1;
  RTAAssemble(src, r, f, c0, c1, c2, c3, u, v);
  if (FIXErrCode != 0) {
    std::printf("assembly failed: %d\n", FIXErrCode);
    return 1;
  }
  const size_t xi = RTAInputIndex[0], yi = RTAInputIndex[1], xo = RTAOutputIndex[0], yo = RTAOutputIndex[1];
  double sumRt = 0, sumCpp = 0, rt = 1e300, cpp = 1e300;
  for (int round = 0; round < kRounds; ++round) {
    sumRt = sumCpp = 0;
    const double t0 = cpuNow();
    for (int i = 0; i < kPoints; ++i) {
      RTASymbols[xi].Value = lon(i);
      RTASymbols[yi].Value = lat(i);
      RTAProcessor();
      if (FIXErrCode == 90 || FIXErrCode == 91) return 1;
      sumRt += RTASymbols[xo].Value + RTASymbols[yo].Value;
    }
    const double t1 = cpuNow();
    for (int i = 0; i < kPoints; ++i) {
      const volatile double x = lon(i), y = lat(i);
      const double cp = std::cos(y), sp = std::sin(y), cl = std::cos(x), sl = std::sin(x);
      const double k = std::pow(2 / (1 + cp * cl), 1 / 2.0) * 6371000;
      sumCpp += k * cp * sl + k * sp;
    }
    const double t2 = cpuNow();
    rt = std::min(rt, t1 - t0);
    cpp = std::min(cpp, t2 - t1);
  }
  double instructions = 0;
  for (const RTACodeLine& c : RTACode) instructions += c.Executions;
  instructions /= kRounds;
  std::printf("points %d, instructions per point %.0f, checksum difference %.3g\n", kPoints,
              instructions / kPoints, std::fabs(sumRt - sumCpp) / std::fabs(sumCpp));
  std::printf("instructions per second %.3g\n", instructions / rt);
  std::printf("rta_ns=%.1f cpp_ns=%.1f rta/cpp=%.2f\n", rt / kPoints * 1e9, cpp / kPoints * 1e9, rt / cpp);
  return 0;
}
