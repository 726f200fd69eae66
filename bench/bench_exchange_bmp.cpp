// Helper of bench_exchange_bmp.sh: makes the RGB Fix file and runs one side of
// the BMP exchange comparisons per call, printing "seconds=" and "peak_mb="
// (the process's peak resident set).
//   bench_exchange_bmp --make-fix DIR SIZE     DIR/src.fix, a three-band BYTE RGB pattern
//   bench_exchange_bmp --export DIR            blocked export DIR/src.fix -> DIR/out.bmp
//   bench_exchange_bmp --import DIR            blocked import DIR/out.bmp -> DIR/in.fix
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/QDGLOBAL.h"
#include "exchange/raster/QPEXCBMP.h"
#include "fixlib/FIXLIB.h"

namespace {

double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
long peakMb() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_maxrss / 1024;
}

int makeFix(const std::string& dir, int32_t size) {
  FIXHeader h;
  int32_t X = size, Y = size;
  uint8_t nb = 3;
  FIXHdrInit(h, X, Y, nb, 1, "BYTE");
  h.RadBLev = 0;
  h.RadWLev = 2550000;
  const std::string fil = dir + "/src.fix";
  FIXFilInit(h, fil);
  int16_t lun = 0;
  FIXFilMount(h, lun, fil);
  if (FIXErrCode != 0) return 1;
  FixLine line;
  line.redimRow(X, 3);
  for (int32_t y = 1; y <= Y; ++y) {
    for (int b = 1; b <= 3; ++b) {
      float* p = line.band(b) + 16;
      for (int32_t x = 0; x < X; ++x) p[x] = static_cast<float>((x * 7 + y * 3 + b * 50) % 256);
    }
    FIXLinPut(h, line, lun, y);
  }
  FIXFilDismount(h, lun);
  return FIXErrCode;
}

int exportBmp(const std::string& dir) {
  OPTExpWorMod = 2;
  const double t0 = now();
  EXCBmpExport(RMMat[0], 0, dir + "/out.bmp", 0, dir + "/src.fix");
  const double t = now() - t0;
  std::printf("seconds=%.4f\npeak_mb=%ld\n", t, peakMb());
  return FIXErrCode;
}

int importBmp(const std::string& dir) {
  OPTBmpImpNrm = 1;
  const double t0 = now();
  EXCBmpImport(RMMat[0], 0, dir + "/out.bmp", 0, dir + "/in.fix", 0);
  const double t = now() - t0;
  std::printf("seconds=%.4f\npeak_mb=%ld\n", t, peakMb());
  return FIXErrCode;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> a(argv + 1, argv + argc);
  if (a.size() == 3 && a[0] == "--make-fix") return makeFix(a[1], std::atoi(a[2].c_str()));
  if (a.size() == 2 && a[0] == "--export") return exportBmp(a[1]);
  if (a.size() == 2 && a[0] == "--import") return importBmp(a[1]);
  std::fprintf(stderr, "usage: see the head of bench_exchange_bmp.cpp\n");
  return 2;
}
