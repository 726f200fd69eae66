// Plot files that change the pen size between tiny drawings: 128 lines (and
// 146 points) with the pen set to 400 and 399 by turns, and 80 such lines as
// an SVG symbol file with those stroke widths. Both sizes are cut to the
// largest pen, but each setting differs from the pen, so every line or point
// builds the largest tip anew. Each file is run as the program runs it (the
// plot-file command and the SVG interpreter, the file answered through the
// open dialog) into a 64 x 64 three-band store. Beside each, the same file
// with the largest pen set alike every time, whose tip is built once: the
// ratio of the two is what the builds cost (the SVG interpreter starts each
// element with the pen off and builds its tip anew at any width, so its ratio
// stays near 1). Prints, per file,
// "<name>_seconds <s>", "<name>_one_size_seconds <s>" and "<name>_ratio <r>"
// (process CPU time, the fastest of three runs).
//   bench_plot_pen
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <string>

#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "fixlib/FIXLIB.h"
#include "platform/backend.h"
#include "platform/dialogs.h"
#include "platform/headless/headless.h"
#include "platform/settings.h"
#include "plot/PLTLIB.h"
#include "plot/QPSUBSVG.h"
#include "plot/QPSUBVPA.h"

namespace {

platform::headless::Headless gPlatform;
std::string gDir;

double cpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

std::string write(const std::string& name, const std::string& text) {
  const std::string path = gDir + "/" + name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// n lines of `body`, the pen set to size(i) before line i.
std::string vpaFile(int n, const char* body, const std::function<int(int)>& size) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "SET PENSIZE " + std::to_string(size(i)) + "\n" + body + "\n";
  return s;
}

std::string svgFile(int n, const std::function<int(int)>& size) {
  std::string s = "<svg width=\"40\" height=\"30\">";
  for (int i = 0; i < n; ++i)
    s += "<line x1=\"0\" y1=\"0\" x2=\"1\" y2=\"1\" stroke-width=\"" + std::to_string(size(i)) + "\"/>";
  return s + "</svg>";
}

void freshTarget() {
  int32_t X = 64, Y = 64;
  uint8_t nb = 3;
  FIXHdrInit(RMHeader[0], X, Y, nb, 1, "FIXPOINT");
  FIXMatClear(RMHeader[0], RMMat[0], FixBandValues(GLBBandZero));
  RMOccupied[0] = -1;
  PLTIsInit = 0;
}

// The fastest of three runs of the file through its command.
double runSeconds(const std::string& path, bool svg) {
  double best = 1e30;
  for (int rep = 0; rep < 3; ++rep) {
    freshTarget();
    gPlatform.answerOpen(path);
    FIXErrCode = 0;
    const double t0 = cpuSeconds();
    if (svg) SUBSvgInterpreter(RMMat[4], 4, RMMat[0], 0, 2);
    else SUBVpaPlotFile(RMMat[4], 4, RMMat[0], 0);
    best = std::min(best, cpuSeconds() - t0);
  }
  return best;
}

void report(const char* name, const std::string& byTurns, const std::string& oneSize, bool svg) {
  const double a = runSeconds(write(std::string(name) + (svg ? ".svg" : ".vpa"), byTurns), svg);
  const double b = runSeconds(write(std::string(name) + "_one" + (svg ? ".svg" : ".vpa"), oneSize), svg);
  std::printf("%s_seconds %.4f\n%s_one_size_seconds %.4f\n%s_ratio %.2f\n", name, a, name, b, name, a / b);
}

}  // namespace

int main() {
  char folder[] = "/tmp/bench_plot_pen_XXXXXX";
  if (!mkdtemp(folder)) return 1;
  gDir = folder;
  gPlatform.setFailureHandler([](const std::string& m) { std::fprintf(stderr, "%s\n", m.c_str()); });
  gPlatform.answerBox(platform::headless::BoxAnswer{"", "", platform::kIdOK, -1});
  platform::setBackend(&gPlatform);
  platform::settings::useMemory();
  GLBTestGeneration = 0;
  GLBBandEmpty.fill(-9999);
  GLBBandZero.fill(0);
  const auto byTurns = [](int i) { return i % 2 == 0 ? 400 : 399; };
  const auto one = [](int) { return static_cast<int>(MAX_PEN_SIZE); };
  report("vpa_lines", vpaFile(128, "LINE 0,0 1,1 1", byTurns), vpaFile(128, "LINE 0,0 1,1 1", one), false);
  report("vpa_points", vpaFile(146, "POINT 32,32 1", byTurns), vpaFile(146, "POINT 32,32 1", one), false);
  report("svg_lines", svgFile(80, byTurns), svgFile(80, one), true);
  std::string cleanup = gDir;
  for (const char* f : {"/vpa_lines.vpa", "/vpa_lines_one.vpa", "/vpa_points.vpa", "/vpa_points_one.vpa",
                        "/svg_lines.svg", "/svg_lines_one.svg"})
    std::remove((cleanup + f).c_str());
  rmdir(gDir.c_str());
  return 0;
}
