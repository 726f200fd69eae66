// Helper of bench_exchange_xtr.sh: runs one side of the file-service and STL
// comparisons per call and prints "seconds=".
//   bench_exchange_xtr --swap SRC DST G      byte order of SRC into DST, group size G
//   bench_exchange_xtr --crlf SRC DST        line ends of SRC into DST
//   bench_exchange_xtr --stl DST SIZE        STL export (mode -1) of a SIZE x SIZE terrain
//   bench_exchange_xtr --stl-ref DST SIZE    the same lines written with snprintf into one buffered stream
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "exchange/raster/QPEXCSTL.h"
#include "exchange/raster/QPEXCXTR.h"
#include "fixlib/FIXLIB.h"
#include "platform/backend.h"
#include "platform/headless/headless.h"

namespace {

double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void terrain(int32_t size) {
  int32_t X = size, Y = size;
  uint8_t nb = 1;
  FIXHdrInit(RMHeader[0], X, Y, nb, 1, "SINGLE");
  RMHeader[0].GeoSWPX = 1000000000;
  RMHeader[0].GeoSWPY = 2000000000;
  RMHeader[0].GeoNEPX = RMHeader[0].GeoSWPX + int64_t{size - 1} * 250000;
  RMHeader[0].GeoNEPY = RMHeader[0].GeoSWPY + int64_t{size - 1} * 250000;
  RMMat[0].redimImage(X, Y, 1);
  for (int32_t y = 1; y <= Y; ++y)
    for (int32_t x = 1; x <= X; ++x)
      RMMat[0].at(x, y, 1) = static_cast<float>(500 + 100 * std::sin(x * 0.01) * std::cos(y * 0.013));
  RMOccupied[0] = -1;
}

// The top surface's lines of mode -1 with snprintf, the reference loop.
void stlReference(const std::string& path, int32_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::exit(1);
  std::fputs("solid relief\r\n", f);
  double gx0 = 0, gy0 = 0, gx1 = 0, gy1 = 0;
  for (int32_t i = 1; i < size; ++i)
    for (int32_t j = 1; j < size; ++j) {
      FIXCoordImg2Geo(RMHeader[0], i, j, gx0, gy0);
      FIXCoordImg2Geo(RMHeader[0], i + 1, j + 1, gx1, gy1);
      const double h00 = RMMat[0].at(i, j, 1), h10 = RMMat[0].at(i + 1, j, 1), h01 = RMMat[0].at(i, j + 1, 1),
                   h11 = RMMat[0].at(i + 1, j + 1, 1);
      const double n[2][3] = {{-(h10 - h00), -(h01 - h00), 1}, {-(h11 - h01), -(h11 - h10), 1}};
      const double v[2][3][3] = {{{gx1, gy0, h10}, {gx0, gy1, h01}, {gx0, gy0, h00}},
                                 {{gx1, gy1, h11}, {gx0, gy1, h01}, {gx1, gy0, h10}}};
      for (int k = 0; k < 2; ++k) {
        const double l = std::sqrt(n[k][0] * n[k][0] + n[k][1] * n[k][1] + 1);
        std::fprintf(f, " facet normal %.4f %.4f %.4f\r\n  outer loop\r\n", n[k][0] / l, n[k][1] / l, n[k][2] / l);
        for (int m = 0; m < 3; ++m) std::fprintf(f, "   vertex %.4f %.4f %.4f\r\n", v[k][m][0], v[k][m][1], v[k][m][2]);
        std::fputs("  endloop\r\n endfacet\r\n", f);
      }
    }
  std::fputs("endsolid relief\r\n", f);
  std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  platform::headless::Headless h;
  h.setFailureHandler([](const std::string&) {});
  platform::setBackend(&h);
  HFHeadless services;
  HFInstall(&services);
  const std::string mode = argv[1];
  double t0 = 0, t = 0;
  if (mode == "--swap" && argc >= 5) {
    h.answerOpen(argv[2]);
    h.answerSave(argv[3]);
    t0 = now();
    EXCXtrMsb2Lsb(std::atoi(argv[4]));
    t = now() - t0;
  } else if (mode == "--crlf") {
    h.answerOpen(argv[2]);
    h.answerSave(argv[3]);
    t0 = now();
    EXCXtrCr2CrLf();
    t = now() - t0;
  } else if (mode == "--stl" || mode == "--stl-ref") {
    terrain(std::atoi(argv[3]));
    t0 = now();
    if (mode == "--stl") {
      h.answerSave(argv[2]);
      EXCStlExport(-1, true, 0, false);
    } else {
      stlReference(argv[2], std::atoi(argv[3]));
    }
    t = now() - t0;
  } else {
    return 2;
  }
  if (FIXErrCode != 0) {
    std::fprintf(stderr, "error code %d\n", FIXErrCode);
    return 1;
  }
  std::printf("seconds=%.4f\n", t);
  HFInstall(nullptr);
  platform::setBackend(nullptr);
  return 0;
}
