// Bounds the work a fuzz input may ask of the Fix readers. A VOID image has
// no pixel bytes, so a few hundred bytes of header may ask the whole-image
// readers for a matrix up to their bound for such images (FIXVOIDMAXELEMENTS,
// 1 GiB of floats): some 20 s of filling under the sanitizers, a timeout on a
// busy machine, and nothing a smaller matrix would not show. A size the
// readers take is bounded here to kMostElements, margins included: first the
// rows are cut, then the bands, then the columns. A size beyond the readers'
// bound is left as it is: they refuse it before any work, and that refusal
// stays reachable; so does every refusal of a header that does not read. The
// rows of a mounted file are bounded alike.
#pragma once
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fixlib/FIXLIB.h"

namespace fuzz {

// Elements of a matrix one run may fill: 4 MiB of floats, a fraction of a
// second under the sanitizers on a busy machine.
inline constexpr int64_t kMostElements = int64_t{1} << 20;

// The elements of the readers' matrix for X x Y pixels and B bands: a margin
// of 16 on every side.
inline int64_t matrixElements(int64_t X, int64_t Y, int64_t B) { return (X + 32) * (Y + 32) * B; }

// Cuts the rows, then the bands, then the columns of a size the whole-image
// readers take (X, Y, B at least 1) until its matrix holds at most
// kMostElements; returns whether anything was cut.
inline bool boundMatrix(int32_t& X, int32_t& Y, int32_t& B) {
  if (matrixElements(X, Y, B) <= kMostElements || FIXVoidBeyondBound(X, Y, B)) return false;
  const int64_t width = int64_t{X} + 32;
  Y = static_cast<int32_t>(std::clamp<int64_t>(kMostElements / (width * B) - 32, 1, Y));
  if (matrixElements(X, Y, B) > kMostElements)
    B = static_cast<int32_t>(std::clamp<int64_t>(kMostElements / (width * 33), 1, B));
  if (matrixElements(X, Y, B) > kMostElements)
    X = static_cast<int32_t>(std::clamp<int64_t>(kMostElements / 33 - 32, 1, X));
  return true;
}

// A mounted file is read a row of all its bands at a time, whatever its
// number of rows, and no size is refused for it: cuts the bands, then the
// columns until a row (margins included) holds at most kMostElements / 16.
inline bool boundRow(int32_t& X, int32_t& /*Y*/, int32_t& B) {
  constexpr int64_t most = kMostElements / 16;
  const int64_t width = int64_t{X} + 32;
  if (width * B <= most) return false;
  B = static_cast<int32_t>(std::clamp<int64_t>(most / width, 1, B));
  if ((int64_t{X} + 32) * B > most) X = static_cast<int32_t>(most - 32);
  return true;
}

// Bounds the Fix file at path in place with bound (boundMatrix or boundRow):
// when its header reads and its size is cut, the cut header is written over
// the first bytes (no more than the file has, so its length stays).
inline void boundFixFile(const std::string& path, bool (*bound)(int32_t&, int32_t&, int32_t&) = boundMatrix) {
  FIXHeader h;
  FIXHdrRead(h, path);
  if (FIXErrCode != 0) return;
  double bits = 0;
  int32_t X = 0, Y = 0, B = 0;
  FIXHdrCheck(h, bits, X, Y, B);
  if (FIXErrCode != 0) return;
  const int32_t X0 = X, Y0 = Y, B0 = B;
  if (!bound(X, Y, B)) return;
  if (X != X0) h.ImgXXXX.lo = X;
  if (Y != Y0) h.ImgYYYY.lo = Y;
  if (B != B0) h.ImgNofB.lo = B;
  uint8_t bytes[FIXHDRLEN];
  FIXHdrToBytes(h, bytes);
  const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) std::abort();
  struct stat st {};
  if (fstat(fd, &st) != 0) std::abort();
  const size_t n = std::min<size_t>(sizeof bytes, static_cast<size_t>(st.st_size));
  if (pwrite(fd, bytes, n, 0) != static_cast<ssize_t>(n)) std::abort();
  close(fd);
}

// The sizes of the VOID seeds of the Fix readers' targets: at the harness's
// bound (read whole), at the whole-image readers' own bound for such images
// (cut by the harness) and one row or band beyond it (refused by the reader),
// one with many bands like a header of 38659 x 2 x 187, the widest, and a row
// at the mount's bound.
struct VoidSeed {
  const char* name;
  int32_t X, Y;
  uint8_t B;
};
inline constexpr VoidSeed kVoidSeeds[] = {
    {"void_harness_bound", 992, 992, 1},
    {"void_reader_bound", 16352, 16352, 1},
    {"void_reader_beyond", 16352, 16353, 1},
    {"void_bands_reader_bound", 2016, 2016, 64},
    {"void_bands_reader_beyond", 2016, 2016, 65},
    {"void_bands_cut", 38659, 2, 187},
    {"void_widest", FIXMAXCOREX, 990, 1},
    {"void_row_bound", 992, 3, 64},
};

}  // namespace fuzz
