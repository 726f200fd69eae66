// The display of a full 4096 x 2048 view of an RGB store (the main window's
// sampler with its index tables) against a plain contiguous float -> RGB32
// conversion of the same 8.4 Mpx through the same grey mapping. Prints the
// ratio sampler / conversion per zoom at the end (target: <= 2).
#include <benchmark/benchmark.h>

#include "bench/bench_util.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "ui/QPPICSHO_layout.h"

namespace {

constexpr int32_t kW = PICBitmapWidth, kH = PICBitmapHeight;

const ImageMatrix& store() {
  static ImageMatrix m = [] {
    ImageMatrix s;
    s.redimImage(kW, kH, 3);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> v(-20, 280);
    for (int64_t i = 0; i < s.size(); ++i) s.data()[i] = v(rng);
    return s;
  }();
  return m;
}

std::vector<uint32_t>& bitmap() {
  static std::vector<uint32_t> b(size_t{kW} * kH, 0);
  return b;
}

const PICMapping kPrint{'R', -1.0f, -255.0f};  // black 255, white 0

void BM_DisplayRgb(benchmark::State& state) {
  const ImageMatrix& m = store();
  PICSampleParams p;
  p.zoom = static_cast<float>(state.range(0)) / 4.0f;
  p.viewWidth = kW;
  p.viewHeight = kH;
  p.rowOffset = 0;
  p.scrollX = 40;
  p.scrollY = 40;
  p.mapping = kPrint;
  for (auto _ : state) {
    PICShoSample(m, p, bitmap().data(), kW);
    benchmark::DoNotOptimize(bitmap().data());
  }
}

void BM_PlainConversion(benchmark::State& state) {
  const ImageMatrix& m = store();
  const double scale = kPrint.greyScale, offset = kPrint.greyOffset;
  for (auto _ : state) {
    for (int32_t y = 1; y <= kH; ++y) {
      const float* r = m.row(y, 1) + 16;
      const float* g = m.row(y, 2) + 16;
      const float* b = m.row(y, 3) + 16;
      uint32_t* out = bitmap().data() + size_t(kH - y) * kW;
      for (int32_t x = 0; x < kW; ++x)
        out[x] = PICBlack | (uint32_t{PICClampByte(r[x] * scale - offset)} << 16) |
                 (uint32_t{PICClampByte(g[x] * scale - offset)} << 8) | PICClampByte(b[x] * scale - offset);
    }
    benchmark::DoNotOptimize(bitmap().data());
  }
}

// Zooms 1, 2, 4 (range / 4); a smaller zoom would need a store four times
// as large for a full view.
BENCHMARK(BM_DisplayRgb)->Arg(4)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainConversion)->Unit(benchmark::kMillisecond);

using RatioReporter = benchutil::TimeCollector;

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto base = reporter.times.find("BM_PlainConversion");
  if (base == reporter.times.end() || base->second <= 0) return 0;
  for (const auto& [name, t] : reporter.times)
    if (name.rfind("BM_DisplayRgb", 0) == 0)
      std::printf("ratio %s / BM_PlainConversion = %.2f (target <= 2)\n", name.c_str(), t / base->second);
  return 0;
}
