// The relief commands as a user runs them, for bench_relief_vs_gdaldem.sh:
//
//   bench_relief --import <dir>            <dir>/model.f32 (N x N Float32, top
//                                           row first, N from <dir>/size) into
//                                           <dir>/model.fix, heights in metres
//   bench_relief --file <dir> <command>    one whole run: read model.fix, the
//                                           command through Squeeze (undo copy
//                                           and all), write <dir>/ours.fix
//   bench_relief --inproc <dir> <command>  model read once; the command through
//                                           Squeeze after one warm-up run,
//                                           store 0 given the model again
//                                           before each (untimed); prints
//                                           "inproc_seconds=<median of 5>"
//   bench_relief --rotate <dir>            bilinear resampling of the model
//                                           through a 10 degree rotation about
//                                           its centre onto the same frame;
//                                           prints "inproc_seconds=" likewise
//
// <command> is one of the names in kCommands below.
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
#include "geometry/QPSUBGEO_interp.h"
#include "geometry/QPSUBGRS.h"
#include "matlib/MATLIB.h"
#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "raster/RasterCommands.h"
#include "terrain/TerrainCommands.h"

namespace {

// One benchmarkable command: id is what the command line names, name is what Squeeze receives, r1
// and r2 become its two real parameters and extra is copied into CMDExtraPar1 to CMDExtraPar4
// before each call.
struct Command {
  const char* id;
  const char* name;
  double r1, r2;
  double extra[4];
  bool scale;  // StrPar1 the colour scale <dir>/scale.csc (scale_gradual.csc)
  bool air;    // the heights in store 19 first
};

// main finds a command by comparing argv[3] with id in table order, so each id must stay unique;
// the German names are passed to Squeeze unchanged.
const Command kCommands[] = {
    {"oblique", "Schräglichtschummerung", 315, 0, {0, 0, 0, 0}, false, false},
    {"colour-oblique", "Farb-Schräglichtschummerung", 315, 45, {0, 0, 0, 0}, false, false},
    {"combination", "Kombinations-Schummerung", 315, 0, {1, 0.5, 0, 0}, false, false},
    {"colour-combination", "Farb-Kombinationsschummerung", 315, 45, {0, 2, 2, 0}, false, false},
    {"slope", "Böschungsschummerung", 1, 0, {0, 0, 0, 0}, false, false},
    {"tints", "Höhenschichten", 0, 0, {0, 0, 0, 0}, true, false},
    {"tints-gradual", "Höhenschichten (verlaufend)", 0, 0, {0, 0, 0, 0}, true, false},
    {"mountain-plate", "Bergplatte", 315, 1, {0, 0, 0, 0}, false, false},
    {"marvek", "Marvek-Farbschummerung", 75, 45, {15, 2, 0, 0}, false, false},
    {"air", "AirContrastLin", 500, 2000, {0.4, 255, 0, 0}, false, true},
    {"air-log", "AirContrastLog", 500, 2000, {0.5, 200, 0, 0}, false, true},
    {"air-luminance", "AirLuminance", 300, 2400, {60, 0, 0, 0}, false, true},
    {"air-colour", "AirColor", 300, 2400, {10, -20, 30, 0}, false, true},
    {"lambert", "Lambert-Beleuchtung", 315, 45, {10, 1.5, 0, 0}, false, false},
};

HFHeadless g_hf;
// Set from argv[2] in main before any file under it is read or written.
std::string g_dir;

// Runs once in main after the headless backend is set and before any Squeeze call or file access.
void setUp() {
  HFInstall(&g_hf);
  DINILightKernelNorth();
  rasterBindCommands();
  terrainBindCommands();
}

double seconds(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Takes a copy, so the caller's order is kept; an even count averages the middle two, e.g. {3, 1,
// 4, 2} sorts to 1, 2, 3, 4 and gives 2.5.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

// Never returns: it exits with 1, so no caller goes on after a failed step.
void fail(const std::string& what) {
  std::fprintf(stderr, "%s failed with code %d: %s\n", what.c_str(), FIXErrCode, g_hf.text2.text().c_str());
  std::exit(1);
}

// FIXErrCode is cleared first because only a value other than 0 after the read counts as failure.
void readModel() {
  FIXErrCode = 0;
  FIXMatRead(RMHeader[0], RMMat[0], g_dir + "/model.fix");
  if (FIXErrCode != 0) fail("reading the model");
  RMOccupied[0] = -1;
  RMFileName[0] = "model.fix";
  GLBPixelsChanged = GLBHeaderChanged = 0;  // as after opening a file
}

// prepareAir is true only for --file; --inproc puts the heights into store 19 itself, untimed, so
// AirPrepareA stays out of the measured time.
void runCommand(const Command& c, bool prepareAir) {
  FIXErrCode = 0;
  if (c.air && prepareAir) {
    std::string n = "AirPrepareA", t = "UNI", s1, s2;
    int32_t i1 = 0, i2 = 0, i3 = 0, i4 = 0;
    double r1 = 0, r2 = 0;
    Squeeze(n, t, i1, i2, i3, i4, r1, r2, s1, s2);
    if (FIXErrCode != 0) fail("AirPrepareA");
  }
  // Every command gets all four extra parameters, so values left over from an earlier command
  // never carry over.
  CMDExtraPar1 = c.extra[0];
  CMDExtraPar2 = c.extra[1];
  CMDExtraPar3 = c.extra[2];
  CMDExtraPar4 = c.extra[3];
  // Only the scale commands get a file in s1: "tints-gradual" gets scale_gradual.csc, "tints" gets
  // scale.csc.
  std::string name = c.name, type = "UNI", s1 = !c.scale ? "" : g_dir + (std::string(c.id) == "tints-gradual" ? "/scale_gradual.csc" : "/scale.csc"), s2;
  // The colour change's direction: toward the colours given.
  int32_t i1 = name == "AirColor" ? 1 : 0, i2 = 0, i3 = 0, i4 = 0;
  double r1 = c.r1, r2 = c.r2;
  Squeeze(name, type, i1, i2, i3, i4, r1, r2, s1, s2);
  if (FIXErrCode != 0) fail(c.name);
}

// Returns 1 if size holds no positive N, model.f32 cannot be opened, or any row comes up short.
int importModel() {
  int32_t N = 0;
  std::ifstream(g_dir + "/size") >> N;
  std::ifstream in(g_dir + "/model.f32", std::ios::binary);
  if (N <= 0 || !in) return 1;
  FIXHeader h;
  int32_t X = N, Y = N;
  uint8_t nb = 1;
  FIXHdrInit(h, X, Y, nb, 1, "SINGLE");
  h.RadUnit = "M";
  ImageMatrix m;
  m.redimImage(X, Y, 1);
  std::vector<float> row(static_cast<size_t>(N));
  for (int64_t i = 0; i < N; ++i) {
    in.read(reinterpret_cast<char*>(row.data()), static_cast<std::streamsize>(row.size() * sizeof(float)));
    // Rows count from the bottom; the margins repeat the edge.
    std::copy(row.begin(), row.end(), m.row(N - i, 1) + (1 - m.xlo()));
  }
  // A short read shows up here, after the loop, so a truncated file writes no model.fix.
  if (!in) return 1;
  // The side margins are filled before the bottom and top ones, so the rows copied below take the
  // corners with them.
  for (int64_t y = 1; y <= N; ++y) {
    float* r = m.row(y, 1) - m.xlo();
    for (int64_t x = m.xlo(); x < 1; ++x) r[x] = r[1];
    for (int64_t x = N + 1; x <= m.xhi(); ++x) r[x] = r[N];
  }
  // The full width nx is copied: margin rows below repeat row 1, margin rows above repeat row N.
  for (int64_t y = m.ylo(); y < 1; ++y) std::copy(m.row(1, 1), m.row(1, 1) + m.nx(), m.row(y, 1));
  for (int64_t y = N + 1; y <= m.yhi(); ++y) std::copy(m.row(N, 1), m.row(N, 1) + m.nx(), m.row(y, 1));
  FIXMatWrite(h, m, g_dir + "/model.fix");
  return FIXErrCode == 0 ? 0 : 1;
}

// MATMatrix indexes from 1, so v[0] lands at (1, 1).
MATMatrix column(const double (&v)[6]) {
  MATMatrix m(6, 1);
  for (int k = 0; k < 6; ++k) m(k + 1, 1) = v[k];
  return m;
}

// Store 4 holds the source and store 0 is the target that each run overwrites; stores 4 and 8
// carry the model's header.
int rotate() {
  readModel();
  RMMat[4] = RMMat[0];
  RMHeader[4] = RMHeader[0];
  RMHeader[8] = RMHeader[0];
  RMOccupied[4] = RMOccupied[8] = -1;
  // Pixels whose source point falls outside the model get -9999.
  GLBBandEmpty.fill(-9999.0f);
  FIXClearValue = -9999.0f;
  GEOInterpolationReset();
  OPTGeoTarMod = 2;
  // Treats xhi as N plus a 16-column margin, so xhi = 8016 gives N = 8000.
  const double N = static_cast<double>(RMMat[4].xhi() - 16);
  // c is the centre pixel: for N = 8000 it is 4000.5.
  const double a = 10 * 3.14159265358979 / 180, c = (1 + N) / 2.0, co = std::cos(a), si = std::sin(a);
  // Both maps keep (c, c) fixed: in inv, x' = co c - si c + c - co c + si c = c. fwd turns by +a
  // and inv by -a.
  const double inv[6] = {co, -si, c - co * c + si * c, si, co, c - si * c - co * c};
  const double fwd[6] = {co, si, c - co * c - si * c, -si, co, c + si * c - co * c};
  const MATMatrix Inverse = column(inv), Forward = column(fwd);
  std::vector<double> t;
  // Six runs; the first is a warm-up left out of the timings, and the median is taken of the other
  // five.
  for (int k = 0; k < 6; ++k) {
    int32_t mode = 2;
    FIXErrCode = 0;
    const auto t0 = std::chrono::steady_clock::now();
    SUBGrsResample(RMMat[4], 4, RMMat[0], 0, Forward, Inverse, mode, "AFFIN");
    if (FIXErrCode != 0) fail("resampling");
    if (k > 0) t.push_back(seconds(t0));
  }
  std::printf("inproc_seconds=%.4f\n", median(t));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: bench_relief --import|--file|--inproc|--rotate <dir> [command]\n");
    return 2;
  }
  const std::string mode = argv[1];
  g_dir = argv[2];
  platform::headless::Headless backend;
  platform::setBackend(&backend);
  setUp();
  // --import and --rotate need no command name.
  if (mode == "--import") return importModel();
  if (mode == "--rotate") return rotate();
  if (argc < 4) return 2;
  const Command* c = nullptr;
  for (const Command& k : kCommands)
    if (argv[3] == std::string(k.id)) c = &k;
  if (!c) {
    std::fprintf(stderr, "unknown command %s\n", argv[3]);
    return 2;
  }
  if (mode == "--file") {
    readModel();
    runCommand(*c, true);
    FIXMatWrite(RMHeader[0], RMMat[0], g_dir + "/ours.fix");
    return FIXErrCode == 0 ? 0 : 1;
  }
  // Any mode other than the four gives exit code 2.
  if (mode != "--inproc") return 2;
  readModel();
  // The model and its header are kept here so each run can start from the same heights.
  const ImageMatrix model = RMMat[0];
  const FIXHeader header = RMHeader[0];
  // For the air commands the heights go into store 19 once, in place of AirPrepareA.
  if (c->air) {
    RMMat[19] = model;
    RMHeader[19] = header;
    RMOccupied[19] = -1;
  }
  std::vector<double> t;
  for (int k = 0; k < 6; ++k) {
    // Restoring the model happens before t0, so it is not timed.
    RMMat[0] = model;  // reuses the store's memory
    RMHeader[0] = header;
    RMOccupied[0] = -1;
    GLBPixelsChanged = GLBHeaderChanged = 0;
    const auto t0 = std::chrono::steady_clock::now();
    runCommand(*c, false);
    if (k > 0) t.push_back(seconds(t0));
  }
  std::printf("inproc_seconds=%.4f\n", median(t));
  return 0;
}
