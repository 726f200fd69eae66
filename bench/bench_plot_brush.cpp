// A stroke of 1000 BRUSH dots of size 50, hardness 0 (a soft round tip of
// about 40,000 entries) over a three-band 8000 x 8000 store with the undo
// record closed; prints "brush_tip_entries <n>", "brush_seconds <s>" (the
// fastest of three strokes) and "brush_peak_growth_mb <m>", the growth of
// the peak resident memory during the strokes (target: none, a dot
// allocates nothing). bench_plot_brush.sh sets the time against numpy doing
// the same 200 x 200 window blends.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "fixlib/FIXLIB.h"
#include "plot/PLTLIB.h"

namespace {

double peakMb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

QRLList<double> point(double x, double y) {
  QRLList<double> p(1, 2);
  p(1) = x;
  p(2) = y;
  return p;
}

// The stroke: dot k at (1000 + 5k, 1500 + 3k).
double strokeSeconds() {
  const QRLList<float> z(1, 3, 200.0f);
  const auto t0 = std::chrono::steady_clock::now();
  for (int k = 0; k < 1000; ++k) PLTBrush(RMMat[0], 0, point(1000 + 5 * k, 1500 + 3 * k), z);
  const std::chrono::duration<double> dt = std::chrono::steady_clock::now() - t0;
  return dt.count();
}

void BM_BrushStroke(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(strokeSeconds());
}
BENCHMARK(BM_BrushStroke)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  int32_t X = 8000, Y = 8000;
  uint8_t nb = 3;
  FIXHdrInit(RMHeader[0], X, Y, nb, 1, "SINGLE");
  RMMat[0].redimImage(X, Y, 3);
  std::fill(RMMat[0].data(), RMMat[0].data() + RMMat[0].size(), 10.0f);
  PLTInit();
  PLTUndoClose();
  COORDMODE = 0;
  PLTSet("BRUSHMODE", 1);
  PLTSet("BRUSHSIZE", 50);
  PLTSet("BRUSHSTRENGTH", 0);
  PLTSet("BRUSHOPACITY", 100);
  PLTBrushGenerate();
  PLTBrushRegen = 0;
  std::printf("brush_tip_entries %zu\n", PLTBrushTip.size());
  const double before = peakMb();
  double best = 1e30;
  for (int rep = 0; rep < 3; ++rep) best = std::min(best, strokeSeconds());
  std::printf("brush_seconds %.4f\n", best);
  std::printf("brush_peak_growth_mb %.1f\n", peakMb() - before);
  return 0;
}
