// Row codec speed: decoding and encoding one 10000-pixel row against memcpy of
// the same bytes. Targets: SINGLE within 2x of memcpy; BYTE, SHORT and FIXPOINT
// at 200 million pixels per second or more each way.
#include <benchmark/benchmark.h>

#include "bench/bench_util.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "fixlib/FIXLIB.h"

namespace {

// Pixels per row; every benchmark reports kX items per iteration, so the rates are in pixels.
constexpr int64_t kX = 10000;

// Holds one row of pseudo-random floats in [-100, 400) from a fixed seed, together with its
// encoding in type t, so decode runs read valid packed data and every run sees the same values.
struct Rows {
  std::vector<float> px;
  std::vector<uint8_t> packed;
  // packed is given 64 bytes beyond FIXSlotLen(t, kX) as slack past the slot length.
  Rows(FixDType t) : px(kX), packed(static_cast<size_t>(FIXSlotLen(t, kX)) + 64) {
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> d(-100.0f, 400.0f);
    for (float& p : px) p = d(rng);
    FIXEncodeRow(t, FixCodec::Whole, px.data(), kX, packed.data());
  }
};

// Baseline for each type argument: copies FIXPackedLen(t, kX) bytes per iteration, and the codec
// times of the same argument are divided by this time; ClobberMemory keeps the copy from being
// elided.
void BM_Memcpy(benchmark::State& st) {
  const int64_t bytes = FIXPackedLen(static_cast<FixDType>(st.range(0)), kX);
  std::vector<uint8_t> a(static_cast<size_t>(bytes), 1), b(static_cast<size_t>(bytes));
  for (auto _ : st) {
    std::memcpy(b.data(), a.data(), static_cast<size_t>(bytes));
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(st.iterations() * kX);
}

// Decodes the same packed row into px on every iteration; the output is overwritten each time and
// never checked.
void BM_Decode(benchmark::State& st) {
  const auto t = static_cast<FixDType>(st.range(0));
  Rows r(t);
  for (auto _ : st) {
    FIXDecodeRow(t, FixCodec::Whole, r.packed.data(), kX, r.px.data());
    benchmark::DoNotOptimize(r.px.data());
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(st.iterations() * kX);
}

void BM_Encode(benchmark::State& st) {
  const auto t = static_cast<FixDType>(st.range(0));
  Rows r(t);
  for (auto _ : st) {
    FIXEncodeRow(t, FixCodec::Whole, r.px.data(), kX, r.packed.data());
    benchmark::DoNotOptimize(r.packed.data());
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(st.iterations() * kX);
}

// The byte variants convert between the packed row and kX uint8_t values instead of floats; their
// rates appear only in the last column, not in the ratios.
void BM_DecodeBytes(benchmark::State& st) {
  const auto t = static_cast<FixDType>(st.range(0));
  Rows r(t);
  std::vector<uint8_t> out(kX);
  for (auto _ : st) {
    FIXDecodeRowToBytes(t, r.packed.data(), kX, out.data());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(st.iterations() * kX);
}

void BM_EncodeBytes(benchmark::State& st) {
  const auto t = static_cast<FixDType>(st.range(0));
  Rows r(t);
  std::vector<uint8_t> in(kX);
  // Input bytes run 0, 7, 14, ... and wrap at 256, e.g. i=40 gives 280, stored as 24.
  for (int64_t i = 0; i < kX; ++i) in[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 7);
  for (auto _ : st) {
    FIXEncodeRowFromBytes(t, in.data(), kX, r.packed.data());
    benchmark::DoNotOptimize(r.packed.data());
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(st.iterations() * kX);
}

// Every benchmark runs once for each listed type, with the integer value of the FIXT_ constant as
// its argument, cast back to FixDType inside the benchmark.
const int kTypes[] = {FIXT_BIN, FIXT_NON, FIXT_BYT, FIXT_CHA, FIXT_SHO, FIXT_REL, FIXT_TET, FIXT_INT,
                      FIXT_FIX, FIXT_SIN, FIXT_OCT, FIXT_LON, FIXT_CUR, FIXT_DOU, FIXT_COM};

void args(benchmark::internal::Benchmark* b) {
  for (int t : kTypes) b->Arg(t);
}

BENCHMARK(BM_Memcpy)->Apply(args);
BENCHMARK(BM_Decode)->Apply(args);
BENCHMARK(BM_Encode)->Apply(args);
BENCHMARK(BM_DecodeBytes)->Apply(args);
BENCHMARK(BM_EncodeBytes)->Apply(args);

// Maps a type code to its name by array index, with index 0 as VOID.
const char* typeName(int t) {
  static const char* n[] = {"VOID", "BINARY", "NONARY", "BYTE", "CHAR", "SHORT", "RELIEF", "TETRABYT",
                            "INTEGER", "FIXPOINT", "SINGLE", "OCTABYTE", "LONG", "CURRENCY", "DOUBLE", "COMPLEX"};
  return n[t];
}

// Collects the time per row of every run to print the ratios at the end.
class RatioReporter : public benchutil::TimeCollector {
 public:
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-9s %9s %9s %9s %9s %9s   (Mpx/s; ratio = codec time / memcpy time)\n", "type", "decode",
                "encode", "dec/mcp", "enc/mcp", "bytes r/w");
    for (int t : kTypes) {
      // A run's name is the benchmark name plus "/" and the type argument, e.g. "BM_Decode/3";
      // these are the keys looked up in times.
      const std::string a = "/" + std::to_string(t);
      const double m = times["BM_Memcpy" + a], d = times["BM_Decode" + a], e = times["BM_Encode" + a];
      const double db = times["BM_DecodeBytes" + a], eb = times["BM_EncodeBytes" + a];
      // A type with a missing or zero time for memcpy, decode or encode gets no row, which also
      // avoids dividing by zero.
      if (m <= 0 || d <= 0 || e <= 0) continue;
      // Treats the time per row as nanoseconds: 10000 pixels in 50000 ns is 0.2 pixels per ns, and
      // multiplying by 1000 gives 200 Mpx/s.
      auto mpx = [](double ns) { return ns > 0 ? kX / ns * 1000.0 : 0.0; };
      std::printf("%-9s %9.0f %9.0f %9.2f %9.2f %4.0f/%-4.0f\n", typeName(t), mpx(d), mpx(e), d / m, e / m, mpx(db),
                  mpx(eb));
    }
  }

};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  benchmark::Shutdown();
  return 0;
}
