// Colour-model conversions on size x size x 3 bands in memory.
//
//   bench_colour [size]   "RGB in CMYK" (S 60, U 50) and the bivariate scheme
//                         (on the first two bands marked XY): prints
//                         cmyk_seconds= and scheme_seconds= (median of 3 after
//                         one warm-up)
// bench_colour_vs_numpy.sh compares the first with numpy.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "fixlib/FIXLIB.h"
#include "terrain/QPSUBCHR.h"

namespace {

HFHeadless g_hf;

double median3(const std::function<void()>& f) {
  f();
  std::vector<double> t;
  for (int i = 0; i < 3; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    t.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(t.begin(), t.end());
  return t[1];
}

}  // namespace

int main(int argc, char** argv) {
  const int32_t size = argc > 1 ? std::atoi(argv[1]) : 8000;
  HFInstall(&g_hf);
  int32_t X = size, Y = size;
  uint8_t nb = 3;
  FIXHdrInit(RMHeader[4], X, Y, nb, 1, "SINGLE");
  RMHeader[4].RadMode = "RGB";
  RMHeader[4].ImgNofB = {3, 0};
  RMOccupied[4] = -1;
  ImageMatrix& m = RMMat[4];
  m.redimImage(X, Y, 3);
  for (int64_t b = 1; b <= 3; ++b)
    for (int64_t y = m.ylo(); y <= m.yhi(); ++y) {
      float* row = m.row(y, b);
      for (int64_t x = m.xlo(); x <= m.xhi(); ++x)
        row[x - m.xlo()] = static_cast<float>(((b - 1) * 50 + (x + 16) * 7 + (y + 16) * 3) % 256);
    }
  int32_t S = 60, U = 50;
  const double cmyk = median3([&] { SUBChrRgb2Cmyk(RMMat[4], 4, RMMat[0], 0, S, U); });
  RMMat[0] = ImageMatrix{};
  RMHeader[4].RadMode = "XY";
  RMHeader[4].ImgNofB = {2, 0};
  double p1 = 75, p2 = 45, p3 = 15;
  const double scheme = median3([&] { SUBChrXy2RgbScheme(RMMat[4], 4, RMMat[0], 0, p1, p2, p3); });
  std::printf("cmyk_seconds=%.4f\nscheme_seconds=%.4f\n", cmyk, scheme);
  return FIXErrCode == 0 ? 0 : 1;
}
