// The raster pool over many small loops, as a Topojob tile gives them: five
// operations on a 104 x 104 store, 200 times over, and a Topojob test run
// with every contour class, numbers and filters over a 104 x 104 terrain
// model in one tile (the job of the slow fuzz unit, bounded as the fuzz
// harness bounds it); and over loops worth sharing (3000 x 3000, a 33 x 33
// FIR on 600 x 600). Each on the pool as the machine gives it (the loops run
// alone until the share time has passed, the default), on the same pool
// with every loop shared from its first row (what the pool did before), and
// on one thread. Prints per pass the wall time, the CPU time of the process
// (all threads) and the pool's wakes, the median of five passes, then the
// ratios of the shared pool to the default. Pin it with taskset to compare
// core counts.
//   bench_pool
#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "fixlib/FIXLIB.h"
#include "fixlib/ImageMatrix.h"
#include "fuzz/fuzz_job_bound.h"
#include "giant/batch/QPSUBBAT.h"
#include "matlib/MATLIB.h"
#include "platform/backend.h"
#include "platform/dialogs.h"
#include "platform/headless/headless.h"
#include "platform/settings.h"
#include "raster/QPDIPBAS_filters.h"
#include "raster/QPSUBARI.h"
#include "raster/QPSUBRAD.h"
#include "raster/RasterPool.h"

namespace {

constexpr int32_t kSide = fuzz::kJobTerrainSide;

struct Figures {
  double wall = 0, cpu = 0;
  uint64_t wakes = 0;
};

double cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// The medians of five passes of each setting's work, the settings taken in
// turn within each pass, so that a change in the machine's load meets all.
template <class Setup>
std::vector<Figures> measure(int settings, const Setup& setup, const std::function<void()>& pass) {
  std::vector<std::vector<double>> wall(static_cast<size_t>(settings)), cpu(wall.size());
  std::vector<std::vector<uint64_t>> wakes(wall.size());
  for (int k = 0; k < 6; ++k)
    for (size_t s = 0; s < wall.size(); ++s) {
      setup(static_cast<int>(s));
      const uint64_t w0 = raster::poolWakes();
      const double c0 = cpuSeconds();
      const auto t0 = std::chrono::steady_clock::now();
      pass();
      if (k == 0) continue;  // warm: threads started, stores allocated
      wall[s].push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
      cpu[s].push_back(cpuSeconds() - c0);
      wakes[s].push_back(raster::poolWakes() - w0);
    }
  std::vector<Figures> f;
  for (size_t s = 0; s < wall.size(); ++s) {
    std::sort(wall[s].begin(), wall[s].end());
    std::sort(cpu[s].begin(), cpu[s].end());
    std::sort(wakes[s].begin(), wakes[s].end());
    f.push_back({wall[s][2], cpu[s][2], wakes[s][2]});
  }
  return f;
}

float noise(int64_t x, int64_t y) {
  uint32_t s = static_cast<uint32_t>(x * 73856093) ^ static_cast<uint32_t>(y * 19349663) ^ 0x9E3779B9u;
  s ^= s >> 15;
  s *= 0x2c1b3c6du;
  s ^= s >> 12;
  return static_cast<float>(s % 20000u) * 0.01f - 100.0f;
}

void makeStore(int k, int32_t side, float shift) {
  RMMat[k].redimImage(side, side, 1);
  for (int64_t y = RMMat[k].ylo(); y <= RMMat[k].yhi(); ++y)
    for (int64_t x = RMMat[k].xlo(); x <= RMMat[k].xhi(); ++x) RMMat[k].at(x, y, 1) = noise(x, y) + shift;
  RMHeader[k] = FIXHeader{};
  RMHeader[k].ImgXXXX = {side, 0};
  RMHeader[k].ImgYYYY = {side, 0};
  RMHeader[k].ImgNofB = {1, 0};
  RMHeader[k].GeoSWPX = 10000;
  RMHeader[k].GeoSWPY = 10000;
  RMHeader[k].GeoNEPX = side * 10000;
  RMHeader[k].GeoNEPY = side * 10000;
  RMOccupied[k] = -1;
}

FilterKernel box(int n) {
  FilterKernel k{};
  for (int a = 1; a <= n; ++a)
    for (int b = 1; b <= n; ++b) k[static_cast<size_t>(a)][static_cast<size_t>(b)] = 1.0f / static_cast<float>(n * n);
  return k;
}

void smallLoops() {
  const FilterKernel mean = box(3);
  ImageMatrix* S = RMMat.data();
  for (int k = 0; k < 200; ++k) {
    DIPBasMultiply(S[4], 4, S[0], 0, 1.37);
    DIPBasFirFilter(S[4], 4, S[1], 1, mean, 3, 3, 1.0f, 0.0f);
    SUBAriCombine(S[4], 4, S[8], 8, S[2], 2, "ADD");
    SUBRadClip(S[4], 4, S[3], 3, -50.0, 50.0);
    DIPBasGradientFilter(S[4], 4, S[5], 5, "SOBEL", "");
  }
}

// Loops worth sharing: the 3 x 3 mean and the multiplication on 3000 x 3000,
// the 33 x 33 FIR on 600 x 600 (stores 10 and 11).
void largeLoops() {
  ImageMatrix* S = RMMat.data();
  DIPBasFirFilter(S[10], 10, S[12], 12, box(3), 3, 3, 1.0f, 0.0f);
  DIPBasMultiply(S[10], 10, S[12], 12, 1.37);
  DIPBasFirFilter(S[11], 11, S[13], 13, box(33), 33, 33, 1.0f, 0.0f);
}

// The terrain model and the job in `dir`: the harness's test-run seed (one
// tile, overlap 4, every contour class with numbers, post-filter and
// knock-out), bounded as the harness bounds it.
void writeJob(const std::string& dir) {
  fuzz::writeJobTerrain(dir + "/dem.fix");
  MATMatrix job = fuzz::jobSeedMatrix(fuzz::jobSeedCells()[1]);
  fuzz::boundJob(job);
  MatWrite(job, "Topojob", 0, 0, dir + "/job.tjm");
}

void topojob(const std::string& dir) {
  // What a run leaves beside its input goes before the next.
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
    const std::string n = e.path().filename().string();
    if (n != "dem.fix" && n != "job.tjm") std::filesystem::remove_all(e.path(), ec);
  }
  FIXErrCode = 0;
  FIXAbortSignal = 0;
  SUBBatTopojob(RMMat[4], 4, RMMat[0], 0, dir + "/job.tjm", dir + "/dem.fix", 1);
  FIXFilCloseAll();
}

void row(const char* what, const char* setting, const Figures& f) {
  std::printf("%-12s %-34s wall %8.4f s  cpu %8.4f s  wakes %6llu\n", what, setting, f.wall, f.cpu,
              static_cast<unsigned long long>(f.wakes));
}

}  // namespace

int main() {
  static platform::headless::Headless ops;
  ops.setFailureHandler([](const std::string&) {});
  platform::setBackend(&ops);
  platform::settings::useMemory();
  ops.answerBox("Quorel Batchbetrieb", platform::kIdYes, -1);  // test run: go on
  ops.answerBox("", platform::kIdOK, -1);
  static HFHeadless services;
  HFInstall(&services);
  GLBBandZero.fill(0.0f);
  GLBBandEmpty.fill(-9999.0f);
  OPTGeoIntMod = 3;
  OPTExpMaxBit = 1;
  OPTExpWorMod = 2;

  const std::string tmp = std::filesystem::temp_directory_path(), pattern = tmp + "/quorel_bench_pool.XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (!mkdtemp(name.data())) return 1;
  const std::string dir = name.data();
  writeJob(dir);

  std::printf("pool threads %d, share time %lld us\n", raster::poolSize(),
              static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(raster::shareAfter()).count()));
  struct Setting {
    const char* name;
    int threads;
    std::chrono::nanoseconds shareAfter;
  };
  const Setting settings[] = {{"default", 0, std::chrono::nanoseconds{-1}},
                              {"shared from the first row", 0, std::chrono::nanoseconds{0}},
                              {"one thread", 1, std::chrono::nanoseconds{-1}}};
  const auto setup = [&](int s) {
    raster::setPoolSize(settings[s].threads);
    raster::setShareAfter(settings[s].shareAfter);
  };
  const char* what[3] = {"small loops", "topojob", "large loops"};
  std::vector<Figures> f[3];
  makeStore(4, kSide, 0.0f);
  makeStore(8, kSide, 3.0f);
  f[0] = measure(3, setup, smallLoops);
  int code = 0;
  f[1] = measure(3, setup, [&] {
    topojob(dir);
    code = std::max<int>(code, FIXErrCode);
  });
  // After the Topojob, which works in the stores.
  makeStore(10, 3000, 0.0f);
  makeStore(11, 600, 0.0f);
  f[2] = measure(3, setup, largeLoops);
  for (int w = 0; w < 3; ++w)
    for (int s = 0; s < 3; ++s) row(what[w], settings[s].name, f[w][static_cast<size_t>(s)]);
  raster::setPoolSize(0);
  raster::setShareAfter(std::chrono::nanoseconds{-1});
  for (int w = 0; w < 3; ++w)
    std::printf("%-12s shared from the first row / default: wall %.2f, cpu %.2f\n", what[w], f[w][1].wall / f[w][0].wall,
                f[w][1].cpu / f[w][0].cpu);
  std::printf("topojob code %d\n", code);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return 0;
}
