// FILL of a whole open 990 x 990 three-band store from its centre with the
// undo record closed; prints "fill_seconds <s>" (the fastest of seven runs)
// for bench_plot_fill.sh, which
// sets it against numpy and scipy doing the same fill by labelling. Then the
// stack overflow run on an open one-band 8000 x 8000 store: prints
// "overflow_code <c>", "overflow_pixels <n>" and "overflow_peak_growth_mb <m>",
// the growth of the peak resident memory over the store itself (target:
// at most 16 MB: the 5 MB stack and nothing per pixel).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "fixlib/FIXLIB.h"
#include "plot/PLTLIB.h"

namespace {

void makeStore(int32_t X, int32_t Y, int bands) {
  uint8_t nb = static_cast<uint8_t>(bands);
  FIXHdrInit(RMHeader[0], X, Y, nb, 1, "SINGLE");
  RMMat[0].redimImage(X, Y, bands);
  std::fill(RMMat[0].data(), RMMat[0].data() + RMMat[0].size(), 0.0f);
}

QRLList<double> point(double x, double y) {
  QRLList<double> p(1, 2);
  p(1) = x;
  p(2) = y;
  return p;
}

// Process CPU time: on a machine shared with other work the wall time would
// measure the load as well.
double cpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

// The fastest of seven fills, timed like the peer's side of the script.
double fill990Seconds() {
  makeStore(990, 990, 3);
  PLTInit();
  PLTUndoClose();
  COORDMODE = 0;
  const QRLList<float> zb(1, 3, 1.0f);
  const QRLList<float> zf(1, 3, 5.0f);
  double best = 1e30;
  for (int rep = 0; rep < 7; ++rep) {
    std::fill(RMMat[0].data(), RMMat[0].data() + RMMat[0].size(), 0.0f);
    FIXErrCode = 0;
    const double t0 = cpuSeconds();
    PLTFill(RMMat[0], 0, point(495, 495), zb, zf);
    best = std::min(best, cpuSeconds() - t0);
    if (FIXErrCode != 0) return -1;
  }
  return best;
}

void BM_Fill990(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(fill990Seconds());
}
BENCHMARK(BM_Fill990)->Unit(benchmark::kMillisecond)->Iterations(1);

double peakMb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::printf("fill_seconds %.4f\n", fill990Seconds());

  makeStore(8000, 8000, 1);
  PLTInit();
  PLTUndoClose();
  COORDMODE = 0;
  const double before = peakMb();
  FIXErrCode = 0;
  PLTFill(RMMat[0], 0, point(4000, 4000), QRLList<float>(1, 1, 1.0f), QRLList<float>(1, 1, 5.0f));
  const double growth = peakMb() - before;
  const float* d = RMMat[0].data();
  std::printf("overflow_code %d\n", FIXErrCode);
  std::printf("overflow_pixels %ld\n", static_cast<long>(std::count(d, d + RMMat[0].size(), 5.0f)));
  std::printf("overflow_peak_growth_mb %.1f (target <= 16)\n", growth);
  benchmark::Shutdown();
  return 0;
}
