// Hypsometric tints and aerial perspective on 8000 x 8000 models.
//
//   bench_tints --make-model <dir> [size]   writes <dir>/model.fix, model.vrt, the
//                                           six-row RGB scale scale.csc and the same
//                                           scale as gdaldem colour file colours.txt
//   bench_tints --tints <dir>               "Höhenschichten" end to end (read Fix,
//                                           dispatcher with its undo copy, write Fix
//                                           BYTE): prints tints_seconds=<median of 5
//                                           after one warm-up>
//   bench_tints --air [size]                "AirContrastLin" and "AirContrastLog" on
//                                           size x size x 3 bands in memory: prints
//                                           air_lin_seconds= and air_log_seconds=
//                                           (median of 3 after one warm-up)
// bench_tints_vs_gdaldem.sh and bench_air_vs_numpy.sh compare them.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QMSQUEEZ.h"
#include "fixlib/FIXLIB.h"
#include "terrain/QPSUBAIR.h"
#include "terrain/TerrainCommands.h"

namespace {

// The headless services double is installed in main, so status text from the dispatcher lands in
// its text2; tints prints that text when a run fails.
HFHeadless g_hf;

// Upper limits and RGB colours of the six steps.
const double kLimits[6] = {600, 700, 800, 900, 1000, 2000};
// Row k pairs the upper limit kLimits[k] with this colour; makeModel writes both tables to
// scale.csc and colours.txt in the same order, so the two scales agree row for row.
const int kColours[6][3] = {{20, 120, 40}, {90, 160, 60}, {180, 200, 90}, {200, 170, 110}, {160, 110, 80},
                            {240, 240, 240}};

// Takes the vector by value, so sorting leaves the caller's times alone; an even count averages
// the two middle values, e.g. {3, 1, 4, 2} sorts to 1 2 3 4 and gives (2 + 3) / 2 = 2.5.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

// Wall time of one call of f, in seconds, measured with the monotonic steady clock.
double seconds(const std::function<void()>& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Synthetic terrain: 800 plus a broad wave of up to ±300, a ripple of up to ±40 and a slight rise
// of 0.01 per column, so heights cross the limits 600 to 1000; at x = y = 0 it gives 800.
float height(int64_t x, int64_t y) {
  return static_cast<float>(800.0 + 300.0 * std::sin(x / 157.0) * std::cos(y / 211.0) +
                            40.0 * std::sin((x + 2.0 * y) / 23.0) + 0.01 * x);
}

int makeModel(const std::string& dir, int32_t size) {
  FIXHeader h;
  int32_t X = size, Y = size;
  uint8_t nb = 1;
  FIXHdrInit(h, X, Y, nb, 1, "SINGLE");
  ImageMatrix m;
  m.redimImage(X, Y, 1);
  for (int64_t y = m.ylo(); y <= m.yhi(); ++y) {
    float* row = m.row(y, 1);
    for (int64_t x = m.xlo(); x <= m.xhi(); ++x) row[x - m.xlo()] = height(x, y);
  }
  FIXMatWrite(h, m, dir + "/model.fix");
  if (FIXErrCode != 0) return 1;
  // Bytes per stored row, 4 per float rounded up to a multiple of 32: 8000 columns give 32000, 10
  // columns give 40, rounded to 64. The VRT begins past the first 512 bytes at the last stored row
  // and steps back R bytes per line.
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
  std::ofstream csc(dir + "/scale.csc");
  std::ofstream gd(dir + "/colours.txt");
  csc << "RGB Bench\n6 4\n";
  for (int k = 0; k < 6; ++k) {
    csc << kLimits[k] << " " << kColours[k][0] << " " << kColours[k][1] << " " << kColours[k][2] << "\n";
    gd << kLimits[k] << " " << kColours[k][0] << " " << kColours[k][1] << " " << kColours[k][2] << "\n";
  }
  // 0 only when all three text streams are still good; the Fix write was checked through
  // FIXErrCode before.
  return vrt && csc && gd ? 0 : 1;
}

int tints(const std::string& dir) {
  // Every run reads the model into store 0 afresh, so each timed run starts from the unchanged
  // heights. It marks the store occupied and clears both change flags, then runs the command by
  // name with the scale file in s1. Reading and writing the Fix file are part of the time.
  auto once = [&] {
    FIXErrCode = 0;
    FIXMatRead(RMHeader[0], RMMat[0], dir + "/model.fix");
    if (FIXErrCode != 0) {
      std::fprintf(stderr, "reading the model failed with code %d\n", FIXErrCode);
      std::exit(1);
    }
    RMOccupied[0] = -1;
    GLBPixelsChanged = GLBHeaderChanged = 0;
    std::string name = "Höhenschichten", type = "UNI", s1 = dir + "/scale.csc", s2;
    int32_t i1 = 0, i2 = 0, i3 = 0, i4 = 0;
    double r1 = 0, r2 = 0;
    Squeeze(name, type, i1, i2, i3, i4, r1, r2, s1, s2);
    if (FIXErrCode != 0) {
      std::fprintf(stderr, "tints failed with code %d: %s\n", FIXErrCode, g_hf.text2.text().c_str());
      std::exit(1);
    }
    FIXMatWrite(RMHeader[0], RMMat[0], dir + "/ours.fix");
  };
  // Warm-up run, left out of the median.
  once();
  std::vector<double> t;
  for (int i = 0; i < 5; ++i) t.push_back(seconds(once));
  std::printf("tints_seconds=%.4f\n", median(t));
  return 0;
}

// Store 4 gets three bands of a pattern in 0..255 and store 19 one band of heights. Store 0's
// header is copied from store 4, and all three stores are marked occupied before the timed calls.
int air(int32_t size) {
  uint8_t nb = 3, one = 1;
  int32_t X = size, Y = size;
  FIXHdrInit(RMHeader[4], X, Y, nb, 1, "SINGLE");
  RMMat[4].redimImage(X, Y, 3);
  for (int64_t b = 1; b <= 3; ++b)
    for (int64_t y = RMMat[4].ylo(); y <= RMMat[4].yhi(); ++y) {
      float* row = RMMat[4].row(y, b);
      for (int64_t x = RMMat[4].xlo(); x <= RMMat[4].xhi(); ++x)
        row[x - RMMat[4].xlo()] = static_cast<float>((x * 7 + y * 3 + b * 50) % 256);
    }
  X = size, Y = size;
  FIXHdrInit(RMHeader[19], X, Y, one, 1, "SINGLE");
  RMMat[19].redimImage(X, Y, 1);
  for (int64_t y = RMMat[19].ylo(); y <= RMMat[19].yhi(); ++y) {
    float* row = RMMat[19].row(y, 1);
    for (int64_t x = RMMat[19].xlo(); x <= RMMat[19].xhi(); ++x) row[x - RMMat[19].xlo()] = height(x, y);
  }
  RMHeader[0] = RMHeader[4];
  RMOccupied[0] = RMOccupied[4] = RMOccupied[19] = -1;
  // Only the warm-up call is checked for FIXErrCode; the median of the next three calls is
  // returned.
  auto run = [](const char* name, auto&& f) {
    f();
    if (FIXErrCode != 0) {
      std::fprintf(stderr, "%s failed with code %d\n", name, FIXErrCode);
      std::exit(1);
    }
    std::vector<double> t;
    for (int i = 0; i < 3; ++i) t.push_back(seconds(f));
    return median(t);
  };
  const double lin = run("AirContrastLin", [] { SUBAirContrastLin(RMMat[4], 4, RMMat[0], 0, 500, 1100, 0.5, 255); });
  const double lg = run("AirContrastLog", [] { SUBAirContrastLog(RMMat[4], 4, RMMat[0], 0, 500, 1100, 0.5, 255); });
  std::printf("air_lin_seconds=%.4f\nair_log_seconds=%.4f\n", lin, lg);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  HFInstall(&g_hf);
  terrainBindCommands();
  // Terrain commands are bound before any mode, so Squeeze in --tints finds its command. Sizes
  // default to 8000; atoi turns text that is no number into 0.
  const std::string mode = argc >= 2 ? argv[1] : "";
  if (mode == "--make-model" && argc >= 3) return makeModel(argv[2], argc >= 4 ? std::atoi(argv[3]) : 8000);
  if (mode == "--tints" && argc >= 3) return tints(argv[2]);
  if (mode == "--air") return air(argc >= 3 ? std::atoi(argv[2]) : 8000);
  std::fprintf(stderr, "usage: bench_tints --make-model <dir> [size] | --tints <dir> | --air [size]\n");
  return 1;
}
