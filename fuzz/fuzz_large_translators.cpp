// The large-file translators LX and FX on an arbitrary vector image file
// (header and rows as the file holds them) over a small fixed source.
// LX works once per value of the vector image and writes a target of its
// size: a header of no bytes per value (VOID) may ask for 2^18 x 2^18 pixels
// in a few hundred bytes, a minute's work under the sanitizers. When the
// header reads and the library would take its size, the rows (and, for very
// wide images, the bands) are bounded and the bounded header is written back
// for the run; headers the library refuses stay as they are, so every refusal
// stays reachable.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/QDGLOBAL.h"
#include "fixlib/FIXLIB.h"
#include "fuzz/fuzz_headless.h"
#include "fuzz/fuzz_util.h"
#include "projection/QPSUBRTT_large.h"

namespace {

// Values of the vector image one run may read (its columns x rows x bands).
constexpr int64_t kMostValues = int64_t{1} << 16;

void boundVectorImage(const std::string& path) {
  FIXHeader h;
  FIXHdrRead(h, path);
  if (FIXErrCode != 0) return;
  const int64_t X = h.ImgXXXX.lo, Y = h.ImgYYYY.lo, B = h.ImgNofB.lo;
  if (X < 1 || X > FIXMAXCOREX || Y < 1 || Y > FIXMAXCOREY || B < 1 || B > 255) return;
  if (X * Y * B <= kMostValues) return;
  // Fewer than two bands is refused before any work and keeps its count.
  const int64_t bands = std::max<int64_t>(std::min<int64_t>(B, kMostValues / X), std::min<int64_t>(B, 2));
  const int64_t rows = std::clamp<int64_t>(kMostValues / (X * bands), 1, Y);
  h.ImgNofB.lo = static_cast<int32_t>(bands);
  h.ImgYYYY.lo = static_cast<int32_t>(rows);
  uint8_t bytes[FIXHDRLEN];
  FIXHdrToBytes(h, bytes);
  const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) std::abort();
  if (pwrite(fd, bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) std::abort();
  close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::headless();
  static const std::string source = [] {
    FIXHeader h;
    int32_t X = 9, Y = 5;
    uint8_t b = 1;
    FIXHdrInit(h, X, Y, b, 0, "BYTE");
    ImageMatrix m;
    m.redimImage(9, 5, 1, 7.0f);
    const std::string path = fuzz::folder() + "/source.fix";
    FIXMatWrite(h, m, path);
    return path;
  }();
  const std::string vector = fuzz::writeInput(data, size, "vector.fix");
  boundVectorImage(vector);
  FIXErrCode = 0;
  int32_t mode = static_cast<int32_t>(size % 4) + 1;
  double offset = 0;
  SUBRttTranslatorLarge(source, vector, fuzz::folder() + "/lx.fix", mode, offset);
  FIXFilCloseAll();
  FIXErrCode = 0;
  SUBRttDirectTranslatorLarge(source, source, vector, fuzz::folder() + "/fx.fix", 0, 0);
  FIXFilCloseAll();
  return 0;
}
