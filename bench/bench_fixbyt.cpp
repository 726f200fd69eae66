// Whole byte images: FIXBytRead / FIXBytWrite of an N x N x 3 BYTE file against
// a plain read / write of the same bytes (warm page cache, no sync on either
// side). Prints the two ratios. N is 10000 unless QUOREL_BENCH_FIXBYT_N says otherwise.
#include <benchmark/benchmark.h>

#include "bench/bench_util.h"
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "fixlib/FIXLIB.h"

namespace {

int32_t sideLength() {
  const char* e = std::getenv("QUOREL_BENCH_FIXBYT_N");
  const int n = e ? std::atoi(e) : 0;
  return n > 0 ? n : 10000;
}

// Evaluated once during static initialisation, before main runs, so every benchmark, the fixture
// and the final report all use the same N.
const int32_t kN = sideLength();
constexpr uint8_t kBands = 3;
const std::string kReadFile = "bench_fixbyt_in.fix";
const std::string kWriteFile = "bench_fixbyt_out.fix";
const std::string kPlainFile = "bench_fixbyt_plain.bin";

// Built lazily through fixture() on first use, so the setup write is never timed; it keeps the
// header and matrix for the FIX write side and the file's raw bytes for the plain side.
struct Fixture {
  FIXHeader hdr;
  ByteMatrix mat;
  std::vector<uint8_t> bytes;  // the file's bytes, for the plain side

  Fixture() {
    int32_t X = kN, Y = kN;
    uint8_t NoB = kBands;
    FIXHdrInit(hdr, X, Y, NoB, 1, "BYTE");
    mat.redimImage(kN, kN, kBands, 0);
    for (int64_t b = 1; b <= kBands; ++b)
      for (int64_t y = 1; y <= kN; ++y) {
        // Values are written starting 16 elements past row(y, b); the uint8_t cast wraps x*7 + y*3
        // + b modulo 256, e.g. x=40, y=2, b=1 gives 287, stored as 31.
        uint8_t* r = mat.row(y, b) + 16;
        for (int64_t x = 0; x < kN; ++x) r[x] = static_cast<uint8_t>(x * 7 + y * 3 + b);
      }
    FIXBytWrite(hdr, mat, kReadFile);
    if (FIXErrCode != 0) {
      std::fprintf(stderr, "setup: FIXBytWrite failed with %d\n", FIXErrCode);
      std::exit(1);
    }
    // The file's size comes from seeking to its end, and the whole file is read back, so the plain
    // benchmarks move exactly as many bytes as FIXBytWrite put in the file.
    const int fd = open(kReadFile.c_str(), O_RDONLY);
    bytes.resize(static_cast<size_t>(lseek(fd, 0, SEEK_END)));
    readAll(fd, bytes.data(), bytes.size());
    close(fd);
  }

  // Repeats pread until n bytes have arrived, because one call may return fewer; it stops early at
  // end of file or on error and leaves the rest of p unchanged.
  static void readAll(int fd, uint8_t* p, size_t n) {
    size_t done = 0;
    while (done < n) {
      const ssize_t k = pread(fd, p + done, n - done, static_cast<off_t>(done));
      if (k <= 0) break;
      done += static_cast<size_t>(k);
    }
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_PlainRead(benchmark::State& st) {
  Fixture& f = fixture();
  // The buffer is allocated once outside the timed loop, so the plain read does not pay for
  // allocation in each iteration.
  std::vector<uint8_t> buf(f.bytes.size());
  for (auto _ : st) {
    const int fd = open(kReadFile.c_str(), O_RDONLY | O_CLOEXEC);
    Fixture::readAll(fd, buf.data(), buf.size());
    close(fd);
    benchmark::DoNotOptimize(buf.data());
  }
  // Both read and write sides count the file size per iteration, so their reported throughputs
  // refer to the same amount of data.
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) * static_cast<int64_t>(f.bytes.size()));
}

void BM_FIXBytRead(benchmark::State& st) {
  Fixture& f = fixture();
  FIXHeader h;
  ByteMatrix m;
  for (auto _ : st) {
    FIXBytRead(h, m, kReadFile);
    if (FIXErrCode != 0) st.SkipWithError("FIXBytRead failed");
    benchmark::DoNotOptimize(m.data());
  }
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) * static_cast<int64_t>(f.bytes.size()));
}

void BM_PlainWrite(benchmark::State& st) {
  Fixture& f = fixture();
  for (auto _ : st) {
    // O_TRUNC empties the file on every iteration, so each pass writes the whole file again
    // instead of overwriting bytes already there.
    const int fd = open(kPlainFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    size_t done = 0;
    while (done < f.bytes.size()) {
      const ssize_t k = write(fd, f.bytes.data() + done, f.bytes.size() - done);
      if (k <= 0) break;
      done += static_cast<size_t>(k);
    }
    close(fd);
  }
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) * static_cast<int64_t>(f.bytes.size()));
}

void BM_FIXBytWrite(benchmark::State& st) {
  Fixture& f = fixture();
  // Writes from a copy of the header, so the fixture's hdr is left as the constructor set it up.
  FIXHeader h = f.hdr;
  for (auto _ : st) {
    FIXBytWrite(h, f.mat, kWriteFile);
    if (FIXErrCode != 0) st.SkipWithError("FIXBytWrite failed");
  }
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) * static_cast<int64_t>(f.bytes.size()));
}

// UseRealTime reports wall-clock time, which includes time spent waiting in the kernel for I/O and
// not only this process's CPU time.
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FIXBytRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FIXBytWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

class RatioReporter : public benchutil::TimeCollector {
 public:
  void Finalize() override {
    // Prints the usual table first and then the two ratios of FIX time to plain time; a ratio
    // above 2 misses the printed target.
    ConsoleReporter::Finalize();
    std::printf("\n%d x %d x %d BYTE: FIXBytRead / plain read = %.2f, FIXBytWrite / plain write = %.2f (target <= 2)\n",
                kN, kN, kBands, ratio("BM_FIXBytRead", "BM_PlainRead"), ratio("BM_FIXBytWrite", "BM_PlainWrite"));
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  benchmark::Shutdown();
  // Removes the three scratch files once all runs have finished; fixture() creates the input file,
  // and the two write benchmarks create the others.
  std::remove(kReadFile.c_str());
  std::remove(kWriteFile.c_str());
  std::remove(kPlainFile.c_str());
  return 0;
}
