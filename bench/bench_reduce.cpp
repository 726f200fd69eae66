// Value-range reduction of an 8000 x 8000 x 3 store (the array with its
// margin: 8032 x 8032 x 3 floats) to BYTE and to FIXPOINT, in place, against
// numpy doing the same on a float32 array of that shape in place:
//   BYTE      np.clip(a, 0, 255, out=a); np.rint(a, out=a)
//   FIXPOINT  np.clip(a, -214748.36, 214748.36, out=a); a *= 10000;
//             np.rint(a, out=a); a /= 10000
// After the benchmarks it runs numpy through Debian's /usr/bin/python3 and
// prints each side's best time and the ratio ours / numpy (the target is at
// most 2).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "raster/QPDIPBAS_filters.h"

namespace {

constexpr int64_t kSize = 8000;
HFHeadless g_hf;
std::map<std::string, double> g_best;  // seconds per run, by type

void ensureStore() {
  static bool done = false;
  if (done) return;
  done = true;
  HFInstall(&g_hf);
  RMMat[0].redimImage(kSize, kSize, 3);
  float* p = RMMat[0].data();
  uint32_t s = 4711;
  for (int64_t i = 0; i < RMMat[0].size(); ++i) {
    s = s * 1664525u + 1013904223u;
    p[i] = static_cast<float>(s >> 8) * (600.0f / 16777216.0f) - 100.0f;
  }
  RMHeader[0].ImgXXXX = {static_cast<int32_t>(kSize), 0};
  RMHeader[0].ImgYYYY = {static_cast<int32_t>(kSize), 0};
  RMHeader[0].ImgNofB = {3, 0};
  RMOccupied[0] = -1;
}

// Every run does the full work whatever the values: the clamps and the
// rounding have no data-dependent branches.
void reduceAs(benchmark::State& state, const char* type) {
  ensureStore();
  RMHeader[0].ImgDTyp = type;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    DIPBasReduceRange(RMMat[0], 0);
    benchmark::DoNotOptimize(RMMat[0].data());
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    auto it = g_best.find(type);
    if (it == g_best.end() || s < it->second) g_best[type] = s;
  }
}

void BM_ReduceByte(benchmark::State& state) { reduceAs(state, "BYTE"); }
void BM_ReduceFixpoint(benchmark::State& state) { reduceAs(state, "FIXPOINT"); }

BENCHMARK(BM_ReduceByte)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReduceFixpoint)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

const char* kNumpy = R"PY(
import time
import numpy as np
n = 8000 + 32
a = (np.random.default_rng(1).random((3, n, n), dtype=np.float32) * 600 - 100).astype(np.float32)
def best(f, reps=3):
    t = []
    for _ in range(reps):
        s = time.perf_counter(); f(); t.append(time.perf_counter() - s)
    return min(t)
def byte():
    np.clip(a, 0, 255, out=a); np.rint(a, out=a)
def fixpoint():
    np.clip(a, -214748.36, 214748.36, out=a); np.multiply(a, 10000, out=a); np.rint(a, out=a)
    np.divide(a, 10000, out=a)
print("BYTE %.6f" % best(byte))
print("FIXPOINT %.6f" % best(fixpoint))
)PY";

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  RMMat[0] = ImageMatrix{};  // give numpy the memory

  // The script goes through a file: quoting it for the shell is not worth it.
  const char* scriptFile = "bench_reduce_numpy.py";
  if (FILE* f = std::fopen(scriptFile, "w")) {
    std::fputs(kNumpy, f);
    std::fclose(f);
  }
  std::map<std::string, double> numpy;
  if (FILE* p = popen((std::string("/usr/bin/python3 ") + scriptFile).c_str(), "r")) {
    char name[32];
    double s = 0;
    while (std::fscanf(p, "%31s %lf", name, &s) == 2) numpy[name] = s;
    pclose(p);
  }
  std::remove(scriptFile);
  for (const char* type : {"BYTE", "FIXPOINT"}) {
    if (!g_best.count(type) || !numpy.count(type)) {
      std::printf("%-8s no comparison (benchmark filtered out or numpy missing)\n", type);
      continue;
    }
    const double o = g_best[type], n = numpy[type];
    std::printf("%-8s ours %7.3f s  numpy %7.3f s  ours/numpy %5.2f\n", type, o, n, o / n);
  }
  return 0;
}
