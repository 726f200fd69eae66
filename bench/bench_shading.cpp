// Relief shading end to end on an 8000 x 8000 SINGLE terrain model: read the
// Fix file into the accumulator, run "Schräglichtschummerung" through the
// dispatcher (undo copy, scratch stores and all), write the result as a Fix
// file. bench_shading_vs_gdaldem.sh compares it with gdaldem hillshade.
//
//   bench_shading --make-model <dir> [size]   writes <dir>/model.fix and <dir>/model.vrt
//   QUOREL_SHADING_DIR=<dir> bench_shading     runs the benchmarks on <dir>/model.fix
//
// Prints "oblique_seconds=<median of 5 after one warm-up>" and, for
// "Farb-Kombination", "colour_combi_seconds=" and "colour_combi_peak_gb=" (the
// process's peak resident memory); for the contours "contours_seconds=",
// "contours4_seconds=" and "contours4_peak_gb=".
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "core/QMSQUEEZ.h"
#include "fixlib/FIXLIB.h"
#include "raster/RasterCommands.h"
#include "terrain/TerrainCommands.h"

namespace {

HFHeadless g_hf;
std::string g_dir;
std::vector<double> g_oblique, g_colour, g_contours, g_contours4;

void setUp() {
  static bool done = false;
  if (done) return;
  done = true;
  HFInstall(&g_hf);
  DINILightKernelNorth();
  rasterBindCommands();
  terrainBindCommands();
}

// One run: read, command, write. Seconds of wall time.
double endToEnd(const char* command, double real1, double real2, int32_t int1 = 0) {
  const auto t0 = std::chrono::steady_clock::now();
  FIXErrCode = 0;
  FIXMatRead(RMHeader[0], RMMat[0], g_dir + "/model.fix");
  if (FIXErrCode != 0) {
    std::fprintf(stderr, "reading the model failed with code %d\n", FIXErrCode);
    std::exit(1);
  }
  RMOccupied[0] = -1;
  GLBPixelsChanged = GLBHeaderChanged = 0;  // as after opening a file
  std::string name = command, type = "UNI", s1, s2;
  int32_t i1 = int1, i2 = 0, i3 = 0, i4 = 0;
  double r1 = real1, r2 = real2;
  Squeeze(name, type, i1, i2, i3, i4, r1, r2, s1, s2);
  if (FIXErrCode != 0) {
    std::fprintf(stderr, "%s failed with code %d: %s\n", command, FIXErrCode, g_hf.text2.text().c_str());
    std::exit(1);
  }
  FIXMatWrite(RMHeader[0], RMMat[0], g_dir + "/ours.fix");
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_ObliqueEndToEnd(benchmark::State& state) {
  setUp();
  CMDExtraPar1 = 0;  // normalised to print colour
  endToEnd("Schräglichtschummerung", 315, 0);  // warm-up
  for (auto _ : state) {
    const double s = endToEnd("Schräglichtschummerung", 315, 0);
    state.SetIterationTime(s);
    g_oblique.push_back(s);
  }
}
BENCHMARK(BM_ObliqueEndToEnd)->UseManualTime()->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);

void BM_ColourCombiEndToEnd(benchmark::State& state) {
  setUp();
  CMDExtraPar1 = 0;  // light contrast
  CMDExtraPar2 = 2;  // shadow contrast
  CMDExtraPar3 = 2;  // limit contrast
  for (auto _ : state) {
    const double s = endToEnd("Farb-Kombination", 315, 45);
    state.SetIterationTime(s);
    g_colour.push_back(s);
  }
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  state.counters["peak_GB"] = static_cast<double>(ru.ru_maxrss) / (1024.0 * 1024.0);
}
BENCHMARK(BM_ColourCombiEndToEnd)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// "Höhenlinie" with E = 10 and line style 1, end to end.
void BM_ContoursEndToEnd(benchmark::State& state) {
  setUp();
  endToEnd("Höhenlinie", 10, 0, 1);  // warm-up
  for (auto _ : state) {
    const double s = endToEnd("Höhenlinie", 10, 0, 1);
    state.SetIterationTime(s);
    g_contours.push_back(s);
  }
}
BENCHMARK(BM_ContoursEndToEnd)->UseManualTime()->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);

// "Höhenlinien4Äq" with 10, 20, 50, 100: its time and the process's peak memory.
void BM_Contours4EndToEnd(benchmark::State& state) {
  setUp();
  CMDExtraPar1 = 50;
  CMDExtraPar2 = 100;
  for (auto _ : state) {
    const double s = endToEnd("Höhenlinien4Äq", 10, 20, 1);
    state.SetIterationTime(s);
    g_contours4.push_back(s);
  }
}
BENCHMARK(BM_Contours4EndToEnd)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

// A smooth terrain with ridges and valleys, heights in metres.
int makeModel(const std::string& dir, int32_t size) {
  FIXHeader h;
  int32_t X = size, Y = size;
  uint8_t nb = 1;
  FIXHdrInit(h, X, Y, nb, 1, "SINGLE");
  ImageMatrix m;
  m.redimImage(X, Y, 1);
  for (int64_t y = m.ylo(); y <= m.yhi(); ++y) {
    float* row = m.row(y, 1);
    for (int64_t x = m.xlo(); x <= m.xhi(); ++x)
      row[x - m.xlo()] = static_cast<float>(800.0 + 300.0 * std::sin(x / 157.0) * std::cos(y / 211.0) +
                                            40.0 * std::sin((x + 2.0 * y) / 23.0) + 0.01 * x);
  }
  FIXMatWrite(h, m, dir + "/model.fix");
  if (FIXErrCode != 0) return 1;
  const int64_t R = (4 * int64_t{X} + 31) / 32 * 32;
  std::ofstream vrt(dir + "/model.vrt");
  vrt << "<VRTDataset rasterXSize=\"" << X << "\" rasterYSize=\"" << Y << "\">\n"
      << "  <GeoTransform>0, 1, 0, " << Y << ", 0, -1</GeoTransform>\n"
      << "  <VRTRasterBand dataType=\"Float32\" band=\"1\" subClass=\"VRTRawRasterBand\">\n"
      << "    <SourceFilename relativeToVRT=\"1\">model.fix</SourceFilename>\n"
      << "    <ImageOffset>" << 512 + (int64_t{Y} - 1) * R << "</ImageOffset>\n"
      << "    <PixelOffset>4</PixelOffset>\n"
      << "    <LineOffset>" << -R << "</LineOffset>\n"
      << "    <ByteOrder>LSB</ByteOrder>\n"
      << "  </VRTRasterBand>\n</VRTDataset>\n";
  return vrt ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::string(argv[1]) == "--make-model")
    return makeModel(argv[2], argc >= 4 ? std::atoi(argv[3]) : 8000);
  const char* dir = std::getenv("QUOREL_SHADING_DIR");
  if (!dir) {
    std::fprintf(stderr, "set QUOREL_SHADING_DIR to a folder made with --make-model\n");
    return 1;
  }
  g_dir = dir;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!g_oblique.empty()) std::printf("oblique_seconds=%.4f\n", median(g_oblique));
  if (!g_contours.empty()) std::printf("contours_seconds=%.4f\n", median(g_contours));
  if (!g_contours4.empty()) {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    std::printf("contours4_seconds=%.4f\ncontours4_peak_gb=%.2f\n", median(g_contours4),
                static_cast<double>(ru.ru_maxrss) / (1024.0 * 1024.0));
  }
  if (!g_colour.empty()) {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    std::printf("colour_combi_seconds=%.4f\ncolour_combi_peak_gb=%.2f\n", median(g_colour),
                static_cast<double>(ru.ru_maxrss) / (1024.0 * 1024.0));
  }
  return 0;
}
