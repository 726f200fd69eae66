// Giant images against the plain row loop of the same work:
//  - tiling an N x N BYTE file into 4 x 4 tiles against pread + cast of every
//    source row and cast + pwrite of every tile row (target <= 2.5);
//  - reduction by 8 in filter mode 2 against the read half of that loop
//    (target <= 1.5).
// N is 8000 unless QUOREL_BENCH_GIANT_N says otherwise.
// With QUOREL_BENCH_GIANT_RSS=tile or =show the program instead makes an
// M x M BYTE file (M = QUOREL_BENCH_GIANT_M, default 20000), tiles it into
// 10 x 10 or shows it reduced by 10 in the accumulator, and prints the peak
// resident size of the process; run each in a process of its own.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "fixlib/FIXLIB.h"
#include "giant/QPSUBTIL.h"
#include "platform/backend.h"
#include "platform/headless/headless.h"

namespace {

int32_t envSize(const char* name, int32_t fallback) {
  const char* e = std::getenv(name);
  const int n = e ? std::atoi(e) : 0;
  return n > 0 ? n : fallback;
}

const int32_t kN = envSize("QUOREL_BENCH_GIANT_N", 8000);
const std::string kSource = "bench_giant_src.fix";

// An M x M BYTE giant image written row by row.
void makeSource(const std::string& name, int32_t M) {
  FIXHeader h;
  int32_t X = M, Y = M;
  uint8_t nb = 1;
  FIXHdrInit(h, X, Y, nb, 1, "BYTE");
  FIXFilInit(h, name);
  int16_t lun = 0;
  FIXFilMount(h, lun, name);
  FixLine l;
  l.redimRow(M, 1);
  for (int32_t y = 1; y <= M; ++y) {
    float* p = l.band(1) + 16;
    for (int32_t x = 0; x < M; ++x) p[x] = static_cast<float>((x * 7 + y * 3) % 251);
    FIXLinPut(h, l, lun, y);
  }
  FIXFilDismount(h, lun);
  if (FIXErrCode != 0) {
    std::fprintf(stderr, "setup failed with %d\n", FIXErrCode);
    std::exit(1);
  }
}

void readAll(int fd, uint8_t* p, size_t n, off_t off) {
  size_t done = 0;
  while (done < n) {
    const ssize_t k = pread(fd, p + done, n - done, off + static_cast<off_t>(done));
    if (k <= 0) std::exit(2);
    done += static_cast<size_t>(k);
  }
}
void writeAll(int fd, const uint8_t* p, size_t n, off_t off) {
  size_t done = 0;
  while (done < n) {
    const ssize_t k = pwrite(fd, p + done, n - done, off + static_cast<off_t>(done));
    if (k <= 0) std::exit(2);
    done += static_cast<size_t>(k);
  }
}

struct Setup {
  Setup() {
    GLBBandZero.fill(0.0f);
    GLBBandEmpty.fill(-9999.0f);
    GLBTestGeneration = -1;
    makeSource(kSource, kN);
  }
};
Setup& setup() {
  static Setup s;
  return s;
}

// The plain loop: read and cast each source row, cast and write its part to
// each of the 16 tiles (one file per tile, rows 32-byte aligned).
void BM_PlainTileRows(benchmark::State& st) {
  setup();
  const int32_t W = kN / 4, R = static_cast<int32_t>(FIXSlotLen(FIXT_BYT, kN)), RT = static_cast<int32_t>(FIXSlotLen(FIXT_BYT, W));
  std::vector<uint8_t> raw(static_cast<size_t>(kN)), out(static_cast<size_t>(W));
  std::vector<float> row(static_cast<size_t>(kN));
  const int in = open(kSource.c_str(), O_RDONLY);
  std::vector<int> tiles;
  for (int k = 0; k < 4; ++k) {
    const std::string n = "bench_giant_plain_" + std::to_string(k);
    tiles.push_back(open(n.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644));
  }
  for (auto _ : st) {
    for (int32_t y = 1; y <= kN; ++y) {
      readAll(in, raw.data(), raw.size(), FIXRowOffset(R, kN, 1, y));
      for (int32_t x = 0; x < kN; ++x) row[static_cast<size_t>(x)] = raw[static_cast<size_t>(x)];
      const int32_t ty = (y - 1) % (kN / 4) + 1;
      for (int c = 0; c < 4; ++c) {
        for (int32_t x = 0; x < W; ++x) out[static_cast<size_t>(x)] = static_cast<uint8_t>(row[static_cast<size_t>(c * W + x)]);
        writeAll(tiles[static_cast<size_t>(c)], out.data(), out.size(), FIXRowOffset(RT, kN / 4, 1, ty));
      }
    }
  }
  close(in);
  for (int fd : tiles) close(fd);
  for (int k = 0; k < 4; ++k) std::remove(("bench_giant_plain_" + std::to_string(k)).c_str());
}

void BM_PlainReadRows(benchmark::State& st) {
  setup();
  const int32_t R = static_cast<int32_t>(FIXSlotLen(FIXT_BYT, kN));
  std::vector<uint8_t> raw(static_cast<size_t>(kN));
  std::vector<float> row(static_cast<size_t>(kN));
  const int in = open(kSource.c_str(), O_RDONLY);
  for (auto _ : st) {
    for (int32_t y = 1; y <= kN; ++y) {
      readAll(in, raw.data(), raw.size(), FIXRowOffset(R, kN, 1, y));
      for (int32_t x = 0; x < kN; ++x) row[static_cast<size_t>(x)] = raw[static_cast<size_t>(x)];
      benchmark::DoNotOptimize(row.data());
    }
  }
  close(in);
}

void BM_Tile(benchmark::State& st) {
  setup();
  for (auto _ : st) {
    SUBTilTile(kSource, 4, 4);
    if (FIXErrCode != 0) st.SkipWithError("SUBTilTile failed");
  }
}

void BM_Reduce(benchmark::State& st) {
  setup();
  for (auto _ : st) {
    SUBTilReduce(RMMat[31], 31, kSource, "bench_giant_small.fix", 8, 2, false);
    if (FIXErrCode != 0) st.SkipWithError("SUBTilReduce failed");
  }
}

BENCHMARK(BM_PlainTileRows)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Tile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainReadRows)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Reduce)->Unit(benchmark::kMillisecond)->UseRealTime();

class RatioReporter : public benchutil::TimeCollector {
 public:
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%d x %d BYTE: tiling 4 x 4 / plain rows = %.2f (target <= 2.5), reduction by 8 mode 2 / plain read = %.2f (target <= 1.5)\n",
                kN, kN, ratio("BM_Tile", "BM_PlainTileRows"), ratio("BM_Reduce", "BM_PlainReadRows"));
  }
};

void removeDerived(const std::string& base, int q, int r) {
  for (int k = 1; k <= r; ++k)
    for (int c = 1; c <= q; ++c) {
      char s[8];
      std::snprintf(s, sizeof s, "%03d", c);
      std::remove((base + "_" + SUBTilZoneCode(k) + s + ".fix").c_str());
    }
}

int rssRun(const std::string& what) {
  const int32_t M = envSize("QUOREL_BENCH_GIANT_M", 20000);
  const std::string src = "bench_giant_rss.fix";
  GLBBandZero.fill(0.0f);
  GLBBandEmpty.fill(-9999.0f);
  GLBTestGeneration = -1;
  makeSource(src, M);
  if (what == "tile")
    SUBTilTile(src, 10, 10);
  else
    SUBTilReduce(RMMat[0], 0, src, "", 10, 2, true);
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  std::printf("%s of a %d x %d BYTE file: code %d, peak RSS %.1f MB\n", what.c_str(), M, M, FIXErrCode,
              static_cast<double>(u.ru_maxrss) / 1024.0);
  std::remove(src.c_str());
  removeDerived("bench_giant_rss", 10, 10);
  return 0;
}

platform::headless::Headless gPlatform;

}  // namespace


int main(int argc, char** argv) {
  platform::setBackend(&gPlatform);
  if (const char* rss = std::getenv("QUOREL_BENCH_GIANT_RSS")) return rssRun(rss);
  benchmark::Initialize(&argc, argv);
  RatioReporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  benchmark::Shutdown();
  std::remove(kSource.c_str());
  std::remove("bench_giant_small.fix");
  removeDerived("bench_giant_src", 4, 4);
  return 0;
}
