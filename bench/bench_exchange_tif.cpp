// Helper of bench_exchange_tif.sh: makes the Fix files and runs one side of
// the TIFF exchange comparisons per call, printing "seconds=" and
// "peak_mb=" (the process's peak resident set).
//   bench_exchange_tif --make-fix DIR SIZE TYPE     DIR/src.fix, a BYTE or SINGLE pattern
//   bench_exchange_tif --export DIR OPTION          blocked export DIR/src.fix -> DIR/out.tif
//   bench_exchange_tif --pread-pwrite DIR           rows of DIR/src.fix read, 16-bit target bytes written
//   bench_exchange_tif --import DIR                 blocked import DIR/out.tif -> DIR/in.fix
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "exchange/raster/QPEXCTIF.h"
#include "fixlib/FIXLIB.h"

namespace {

// Builds a one-band Fix test file and times one side of the TIFF comparison per call: the blocked
// export or import through the exchange library, or a bare pread/pwrite loop that moves the same
// rows with no conversion. Each timed path prints its wall seconds, and export and import also
// print the peak resident set. Export and import reset the TIFF state and clear the facsimile
// tables before timing, so repeated calls start alike.
double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
long peakMb() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  // On Linux ru_maxrss is in kilobytes, so dividing by 1024 gives megabytes.
  return ru.ru_maxrss / 1024;
}

int makeFix(const std::string& dir, int32_t size, const std::string& type) {
  FIXHeader h;
  int32_t X = size, Y = size;
  uint8_t nb = 1;
  FIXHdrInit(h, X, Y, nb, 1, type);
  h.RadBLev = 0;
  h.RadWLev = type == "BYTE" ? 2550000 : 10000000;  // 255 / 1000
  const std::string fil = dir + "/src.fix";
  FIXFilInit(h, fil);
  int16_t lun = 0;
  FIXFilMount(h, lun, fil);
  if (FIXErrCode != 0) return 1;
  FixLine line;
  line.redimRow(X, 1);
  for (int32_t y = 1; y <= Y; ++y) {
    float* p = line.band(1) + 16;
    // The pattern wraps at 256 for BYTE so every value fits a byte, and at 1000 otherwise; for
    // example x 40, y 10 gives 310, which is 54 as BYTE and 310 as SINGLE.
    for (int32_t x = 0; x < X; ++x) p[x] = static_cast<float>((x * 7 + y * 3) % (type == "BYTE" ? 256 : 1000));
    FIXLinPut(h, line, lun, y);
  }
  FIXFilDismount(h, lun);
  return FIXErrCode;
}

int exportTif(const std::string& dir, int option) {
  OPTExpMaxBit = option;
  OPTExpWorMod = 2;
  EXCTifResetState();
  EXCTifFacsimileClear();
  const double t0 = now();
  EXCTifExport(RMMat[0], 0, dir + "/out.tif", 0, dir + "/src.fix");
  const double t = now() - t0;
  std::printf("seconds=%.4f\npeak_mb=%ld\n", t, peakMb());
  return FIXErrCode;
}

int importTif(const std::string& dir) {
  EXCTifResetState();
  EXCTifFacsimileClear();
  const double t0 = now();
  EXCTifImport(RMMat[0], 0, dir + "/out.tif", 0, dir + "/in.fix", 0);
  const double t = now() - t0;
  std::printf("seconds=%.4f\npeak_mb=%ld\n", t, peakMb());
  return FIXErrCode;
}

int preadPwrite(const std::string& dir) {
  FIXHeader h;
  FIXHdrRead(h, dir + "/src.fix");
  const int64_t X = h.ImgXXXX.lo, Y = h.ImgYYYY.lo;
  const int64_t slot = FIXSlotLen(FIXTypeOf(h.ImgDTyp.str()), X);
  const double t0 = now();
  const int in = ::open((dir + "/src.fix").c_str(), O_RDONLY);
  const int out = ::open((dir + "/raw.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // The target buffer stays all zeros, so the loop measures only the reads and writes.
  std::vector<uint8_t> row(static_cast<size_t>(slot)), target(static_cast<size_t>(X * 2));
  // Rows are read from the top row down and written in that order, which turns the bottom-up file
  // into a top-down target: the source row y sits after the 512-byte header at 512 + (y - 1) *
  // slot, and with Y = 1000 row 1000 lands at offset 8 and row 1 at 8 + 999 * X * 2.
  for (int64_t y = Y; y >= 1; --y) {
    if (::pread(in, row.data(), row.size(), 512 + (y - 1) * slot) < 0) return 1;
    if (::pwrite(out, target.data(), target.size(), 8 + (Y - y) * X * 2) < 0) return 1;
  }
  ::close(in);
  ::close(out);
  std::printf("seconds=%.4f\n", now() - t0);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> a(argv + 1, argv + argc);
  // Any other argument count or flag falls through to the usage message and exit code 2.
  if (a.size() == 4 && a[0] == "--make-fix") return makeFix(a[1], std::atoi(a[2].c_str()), a[3]);
  if (a.size() == 3 && a[0] == "--export") return exportTif(a[1], std::atoi(a[2].c_str()));
  if (a.size() == 2 && a[0] == "--import") return importTif(a[1]);
  if (a.size() == 2 && a[0] == "--pread-pwrite") return preadPwrite(a[1]);
  std::fprintf(stderr, "usage: see the head of bench_exchange_tif.cpp\n");
  return 2;
}
