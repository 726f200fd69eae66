// Whole images and rows of mounted files against plain file access:
//  - FIXMatRead / FIXMatWrite of an N x N x 3 SINGLE file against a plain read
//    into a freshly allocated buffer / a plain write of the same bytes (warm page
//    cache, no sync on either side); the same for BYTE, whose times are reported;
//  - FIXLinGet / FIXLinPut of every row of an M x M BYTE file against pread /
//    pwrite of the same rows plus a plain uint8_t <-> float cast loop.
// Prints the ratios. N is 4000 and M 20000 unless QUOREL_BENCH_FIXMAT_N and
// QUOREL_BENCH_FIXMAT_M say otherwise.
#include <benchmark/benchmark.h>

#include "bench/bench_util.h"
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fixlib/FIXLIB.h"

namespace {

// Returns the variable's value when it parses to a positive integer and fallback otherwise, e.g.
// QUOREL_BENCH_FIXMAT_N=1000 gives 1000, while an unset, zero or non-numeric value gives 4000.
int32_t envSize(const char* name, int32_t fallback) {
  const char* e = std::getenv(name);
  const int n = e ? std::atoi(e) : 0;
  return n > 0 ? n : fallback;
}

const int32_t kN = envSize("QUOREL_BENCH_FIXMAT_N", 4000);
const int32_t kM = envSize("QUOREL_BENCH_FIXMAT_M", 20000);
constexpr uint8_t kBands = 3;

// Builds names such as "bench_fixmat_SINGLE_in"; the roles in, out, plain and rows each name one
// scratch file, and main deletes all eight combinations.
std::string fileName(const char* typ, const char* role) { return std::string("bench_fixmat_") + typ + "_" + role; }

// Repeats pread at off + done until n bytes have arrived, since one call may return fewer; it
// stops early at end of file or on error and leaves the rest of p unchanged.
void readAll(int fd, uint8_t* p, size_t n, off_t off) {
  size_t done = 0;
  while (done < n) {
    const ssize_t k = pread(fd, p + done, n - done, off + static_cast<off_t>(done));
    if (k <= 0) break;
    done += static_cast<size_t>(k);
  }
}

// Counterpart of readAll: repeats pwrite from off + done until n bytes are written, and stops at
// the first call that writes nothing or fails.
void writeAll(int fd, const uint8_t* p, size_t n, off_t off) {
  size_t done = 0;
  while (done < n) {
    const ssize_t k = pwrite(fd, p + done, n - done, off + static_cast<off_t>(done));
    if (k <= 0) break;
    done += static_cast<size_t>(k);
  }
}

// One whole-image file of a type, written once by FIXMatWrite.
struct WholeImage {
  const char* typ;
  FIXHeader hdr;
  ImageMatrix mat;
  std::vector<uint8_t> bytes;  // the file's bytes, for the plain side

  // Writes mat with FIXMatWrite in type t and then reads the file back into bytes, so the plain
  // side transfers exactly the byte count the FIX file holds.
  explicit WholeImage(const char* t) : typ(t) {
    int32_t X = kN, Y = kN;
    uint8_t NoB = kBands;
    FIXHdrInit(hdr, X, Y, NoB, 1, typ);
    mat.redimImage(kN, kN, kBands, 0.0f);
    for (int64_t b = 1; b <= kBands; ++b)
      for (int64_t y = 1; y <= kN; ++y) {
        float* r = mat.row(y, b) + 16;
        // Values are written starting 16 elements past row(y, b) and lie between 0 and 125, e.g.
        // x=100, y=1, b=1 gives 704 mod 251 = 202, halved to 101.0.
        for (int64_t x = 0; x < kN; ++x) r[x] = static_cast<float>((x * 7 + y * 3 + b) % 251) * 0.5f;
      }
    FIXMatWrite(hdr, mat, fileName(typ, "in"));
    if (FIXErrCode != 0) {
      std::fprintf(stderr, "setup: FIXMatWrite failed with %d\n", FIXErrCode);
      std::exit(1);
    }
    const int fd = open(fileName(typ, "in").c_str(), O_RDONLY);
    bytes.resize(static_cast<size_t>(lseek(fd, 0, SEEK_END)));
    readAll(fd, bytes.data(), bytes.size(), 0);
    close(fd);
  }
};

// Function-local statics build each image on first use, so a filtered run builds only the images
// it needs, and setup always happens outside the timed loops.
WholeImage& single() {
  static WholeImage w("SINGLE");
  return w;
}
WholeImage& byteImage() {
  static WholeImage w("BYTE");
  return w;
}
// Argument 0 selects SINGLE and any other value selects BYTE; the BENCHMARK lines pass 0 and 1.
WholeImage& image(int64_t which) { return which == 0 ? single() : byteImage(); }

void BM_PlainRead(benchmark::State& st) {
  WholeImage& w = image(st.range(0));
  const std::string f = fileName(w.typ, "in");
  for (auto _ : st) {
    // Allocated inside the loop so each read lands in untouched memory, just as FIXMatRead gets a
    // fresh ImageMatrix, which puts first-touch page cost on both sides.
    std::unique_ptr<uint8_t[]> buf(new uint8_t[w.bytes.size()]);  // fresh, untouched
    const int fd = open(f.c_str(), O_RDONLY | O_CLOEXEC);
    readAll(fd, buf.get(), w.bytes.size(), 0);
    close(fd);
    benchmark::DoNotOptimize(buf.get());
  }
  st.SetLabel(w.typ);
}

void BM_FIXMatRead(benchmark::State& st) {
  WholeImage& w = image(st.range(0));
  const std::string f = fileName(w.typ, "in");
  for (auto _ : st) {
    FIXHeader h;
    ImageMatrix m;  // fresh
    FIXMatRead(h, m, f);
    if (FIXErrCode != 0) st.SkipWithError("FIXMatRead failed");
    benchmark::DoNotOptimize(m.data());
  }
  st.SetLabel(w.typ);
}

void BM_PlainWrite(benchmark::State& st) {
  WholeImage& w = image(st.range(0));
  const std::string f = fileName(w.typ, "plain");
  for (auto _ : st) {
    const int fd = open(f.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    writeAll(fd, w.bytes.data(), w.bytes.size(), 0);
    close(fd);
  }
  st.SetLabel(w.typ);
}

void BM_FIXMatWrite(benchmark::State& st) {
  WholeImage& w = image(st.range(0));
  const std::string f = fileName(w.typ, "out");
  // Writes from a copy, so the shared image's hdr stays as its constructor set it.
  FIXHeader h = w.hdr;
  for (auto _ : st) {
    FIXMatWrite(h, w.mat, f);
    if (FIXErrCode != 0) st.SkipWithError("FIXMatWrite failed");
  }
  st.SetLabel(w.typ);
}

// ---- rows of a mounted M x M BYTE file ---------------------------------------------------
struct MountedFile {
  FIXHeader hdr;
  // Set by FIXFilMount; it names the mounted file for FIXLinPut, FIXLinGet and FIXFilClose.
  int16_t lun = 0;
  int fd = -1;  // the plain side's own descriptor on the same file
  FixLine lin;
  std::vector<uint8_t> raw;
  std::vector<float> row;
  int64_t R = 0;

  // Creates and mounts the file, then opens a second descriptor for the plain side; lin holds x
  // mod 256 for FIXLinPut, and row holds the same values from index 16, with 16 spare floats at
  // each end.
  MountedFile() {
    int32_t X = kM, Y = kM;
    uint8_t NoB = 1;
    FIXHdrInit(hdr, X, Y, NoB, 1, "BYTE");
    const std::string f = fileName("BYTE", "rows");
    FIXFilInit(hdr, f);
    FIXFilMount(hdr, lun, f);
    if (FIXErrCode != 0) {
      std::fprintf(stderr, "setup: mount failed with %d\n", FIXErrCode);
      std::exit(1);
    }
    fd = open(f.c_str(), O_RDWR | O_CLOEXEC);
    lin.redimRow(kM, 1, 0.0f);
    for (int64_t x = 1; x <= kM; ++x) lin.at(x, 1) = static_cast<float>(x % 256);
    // R is the slot length of a kM-pixel BYTE row and only feeds FIXRowOffset; the plain loops
    // transfer kM bytes per row.
    R = FIXSlotLen(FIXT_BYT, kM);
    raw.resize(static_cast<size_t>(R));
    row.assign(static_cast<size_t>(kM) + 32, 0.0f);
    for (int64_t x = 0; x < kM; ++x) row[static_cast<size_t>(x) + 16] = static_cast<float>(x % 256);
  }
  // Runs during static destruction after main has returned, so after main has already removed the
  // file; the open descriptors remain usable until these closes.
  ~MountedFile() {
    FIXFilClose(hdr, lun);
    close(fd);
  }
};

MountedFile& mounted() {
  static MountedFile m;
  return m;
}

void BM_PlainRowsPut(benchmark::State& st) {
  MountedFile& m = mounted();
  for (auto _ : st) {
    for (int32_t r = 1; r <= kM; ++r) {
      const float* in = m.row.data() + 16;
      uint8_t* out = m.raw.data();
      // The truncating cast is exact here because every value is a whole number from 0 to 255.
      for (int32_t x = 0; x < kM; ++x) out[x] = static_cast<uint8_t>(in[x]);
      // Places row r at the offset FIXRowOffset derives from slot length R, kM rows, one band and
      // row number r.
      writeAll(m.fd, out, static_cast<size_t>(kM), FIXRowOffset(m.R, kM, 1, r));
    }
  }
}

void BM_FIXLinPut(benchmark::State& st) {
  MountedFile& m = mounted();
  for (auto _ : st) {
    // FIXErrCode is checked only once, after the pass over all kM rows, not after each row.
    for (int32_t r = 1; r <= kM; ++r) FIXLinPut(m.hdr, m.lin, m.lun, r);
    if (FIXErrCode != 0) st.SkipWithError("FIXLinPut failed");
  }
}

void BM_PlainRowsGet(benchmark::State& st) {
  MountedFile& m = mounted();
  for (auto _ : st) {
    for (int32_t r = 1; r <= kM; ++r) {
      readAll(m.fd, m.raw.data(), static_cast<size_t>(kM), FIXRowOffset(m.R, kM, 1, r));
      const uint8_t* in = m.raw.data();
      float* out = m.row.data() + 16;
      for (int32_t x = 0; x < kM; ++x) out[x] = in[x];
    }
    benchmark::DoNotOptimize(m.row.data());
  }
}

void BM_FIXLinGet(benchmark::State& st) {
  MountedFile& m = mounted();
  // A single FixLine is reused across iterations instead of being recreated for each pass.
  FixLine got;
  for (auto _ : st) {
    for (int32_t r = 1; r <= kM; ++r) FIXLinGet(m.hdr, got, m.lun, r);
    if (FIXErrCode != 0) st.SkipWithError("FIXLinGet failed");
    benchmark::DoNotOptimize(got.band(1));
  }
}

// Argument 0 runs SINGLE and 1 runs BYTE; the names gain "/0" or "/1", and UseRealTime appends
// "/real_time", which is why the keys in Finalize carry both.
BENCHMARK(BM_PlainRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FIXMatRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FIXMatWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainRowsPut)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FIXLinPut)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainRowsGet)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FIXLinGet)->Unit(benchmark::kMillisecond)->UseRealTime();

class RatioReporter : public benchutil::TimeCollector {
 public:
  void Finalize() override {
    ConsoleReporter::Finalize();
    // Returns the recorded time, or 0 for a run that did not happen, such as one excluded by a
    // filter, without adding an entry to times.
    auto t = [&](const std::string& name) {
      const auto it = times.find(name);
      return it == times.end() ? 0.0 : it->second;
    };
    std::printf("\n%d x %d x %d SINGLE: FIXMatRead / plain read = %.2f, FIXMatWrite / plain write = %.2f (target <= 2)\n",
                kN, kN, kBands, ratio("BM_FIXMatRead/0/real_time", "BM_PlainRead/0/real_time"),
                ratio("BM_FIXMatWrite/0/real_time", "BM_PlainWrite/0/real_time"));
    // BYTE whole-image times are printed as absolute times rather than ratios.
    std::printf("%d x %d x %d BYTE: FIXMatRead %.1f ms (plain %.1f ms), FIXMatWrite %.1f ms (plain %.1f ms)\n", kN, kN,
                kBands, t("BM_FIXMatRead/1/real_time"), t("BM_PlainRead/1/real_time"),
                t("BM_FIXMatWrite/1/real_time"), t("BM_PlainWrite/1/real_time"));
    // Row ratios compare a full pass over all kM rows through FIXLinGet and FIXLinPut with the
    // pread or pwrite plus cast loops over the same rows.
    std::printf("%d x %d BYTE rows: FIXLinGet / pread+cast = %.2f, FIXLinPut / pwrite+cast = %.2f (target <= 2)\n", kM,
                kM, ratio("BM_FIXLinGet/real_time", "BM_PlainRowsGet/real_time"),
                ratio("BM_FIXLinPut/real_time", "BM_PlainRowsPut/real_time"));
  }

};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  benchmark::Shutdown();
  // Tries to delete all eight name combinations, including ones that were never created;
  // std::remove just fails for those, and the result is ignored.
  for (const char* typ : {"SINGLE", "BYTE"})
    for (const char* role : {"in", "out", "plain", "rows"}) std::remove(fileName(typ, role).c_str());
  return 0;
}
