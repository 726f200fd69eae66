// Giant-image commands one at a time, for bench_giant_ops_vs_gdal.sh: each
// call runs one command (or the plain row loop it is measured against) and
// prints "<what> <seconds> <peak RSS MB> <code>". Run each in a process of its own.
//   make <file> <N> <BYTE|SINGLE>          an N x N file written row by row
//   enlarge <src> <dst> <factor>
//   link <a> <b> <dst>                     Add
//   sector <src> <n> <ov>
//   tileov <src> <nx> <ny> <ov>            margin mode 2
//   plainlink <a> <b> <dst>                pread of both rows, pwrite of the sum
//   plainsector <src> <n> <ov>             pread + cast of each source row,
//                                          cast + pwrite of each sector row once
//   plainrows <src> <dst>                  pread + copy, copy + pwrite per row
//   makedem <file> <N>                     an N x N SINGLE terrain model (smooth hills)
//   topojob <job.tjm> <dem>                a production run of the job
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "fixlib/FIXLIB.h"
#include "giant/QPSUBTIL.h"
#include "giant/batch/QPSUBBAT.h"
#include "platform/backend.h"
#include "platform/headless/headless.h"

namespace {

// The headless platform backend; main installs it with platform::setBackend before any command
// runs.
platform::headless::Headless gOps;

// Repeats pread until all n bytes have arrived at off, so a short read continues where it stopped;
// an error or end of file (k <= 0) ends the process with code 2, and no timing line is printed.
void readAll(int fd, void* p, size_t n, off_t off) {
  size_t done = 0;
  while (done < n) {
    const ssize_t k = pread(fd, static_cast<uint8_t*>(p) + done, n - done, off + static_cast<off_t>(done));
    if (k <= 0) std::exit(2);
    done += static_cast<size_t>(k);
  }
}
// The pwrite counterpart of readAll: it loops over short writes and exits with code 2 on an error
// or a zero-byte write.
void writeAll(int fd, const void* p, size_t n, off_t off) {
  size_t done = 0;
  while (done < n) {
    const ssize_t k = pwrite(fd, static_cast<const uint8_t*>(p) + done, n - done, off + static_cast<off_t>(done));
    if (k <= 0) std::exit(2);
    done += static_cast<size_t>(k);
  }
}

// Exits with code 3 when the header cannot be read, which keeps header failures apart from the I/O
// failures (code 2) of readAll and writeAll.
FIXHeader headerOf(const std::string& f) {
  FIXHeader h;
  FIXHdrRead(h, f);
  if (FIXErrCode != 0) std::exit(3);
  return h;
}

// A target file of the given length, as FIXFilInit reserves it.
int reserve(const std::string& name, int64_t length) {
  // O_TRUNC followed by ftruncate leaves a file of exactly length bytes that reads as zeros, so
  // the plain loops can pwrite rows at any offset in any order; the caller owns and closes the
  // returned descriptor.
  const int fd = open(name.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
  if (fd < 0 || ftruncate(fd, length) != 0) std::exit(2);
  return fd;
}

// FIXFilInit must create the file before FIXFilMount hands out lun, and FIXFilDismount must come
// after the last FIXLinPut. Rows are written from 1 to N.
void make(const std::string& name, int32_t N, const char* type) {
  FIXHeader h;
  int32_t X = N, Y = N;
  uint8_t nb = 1;
  FIXHdrInit(h, X, Y, nb, 1, type);
  FIXFilInit(h, name);
  int16_t lun = 0;
  FIXFilMount(h, lun, name);
  FixLine l;
  l.redimRow(N, 1);
  for (int32_t y = 1; y <= N; ++y) {
    float* p = l.band(1) + 16;
    // The values stay within 0..250, so they fit BYTE as well as SINGLE; for example x = 100, y =
    // 1 gives 703 % 251 = 201.
    for (int32_t x = 0; x < N; ++x) p[x] = static_cast<float>((x * 7 + y * 3) % 251);
    FIXLinPut(h, l, lun, y);
  }
  FIXFilDismount(h, lun);
}

void makeDem(const std::string& name, int32_t N) {
  FIXHeader h;
  int32_t X = N, Y = N;
  uint8_t nb = 1;
  FIXHdrInit(h, X, Y, nb, 1, "SINGLE");
  FIXFilInit(h, name);
  int16_t lun = 0;
  FIXFilMount(h, lun, name);
  FixLine l;
  l.redimRow(N, 1);
  for (int32_t y = 1; y <= N; ++y) {
    float* p = l.band(1) + 16;
    for (int32_t x = 0; x < N; ++x)
      p[x] = static_cast<float>(500 + 200 * std::sin(x / 300.0) * std::cos(y / 410.0) + x * 0.01);
    FIXLinPut(h, l, lun, y);
  }
  FIXFilDismount(h, lun);
}

void plainLink(const std::string& a, const std::string& b, const std::string& t) {
  // Both inputs and the target take their dimensions from a's header. The same row offset is used
  // for all three files, because they share one SINGLE layout of slot length R.
  const FIXHeader h = headerOf(a);
  const int32_t X = h.ImgXXXX.lo, Y = h.ImgYYYY.lo;
  const int64_t R = FIXSlotLen(FIXT_SIN, X);
  const int fa = open(a.c_str(), O_RDONLY), fb = open(b.c_str(), O_RDONLY);
  const int ft = reserve(t, 512 + R * Y);
  std::vector<float> ra(static_cast<size_t>(X)), rb(static_cast<size_t>(X));
  for (int32_t y = 1; y <= Y; ++y) {
    const off_t off = FIXRowOffset(R, Y, 1, y);
    readAll(fa, ra.data(), ra.size() * 4, off);
    readAll(fb, rb.data(), rb.size() * 4, off);
    // The sum is accumulated in place in ra, and ra is then written, so no third row buffer is
    // needed.
    for (int32_t x = 0; x < X; ++x) ra[static_cast<size_t>(x)] += rb[static_cast<size_t>(x)];
    writeAll(ft, ra.data(), ra.size() * 4, off);
  }
  close(fa);
  close(fb);
  close(ft);
}

void plainSector(const std::string& s, int32_t n, int32_t ov) {
  const FIXHeader h = headerOf(s);
  const int32_t X = h.ImgXXXX.lo, Y = h.ImgYYYY.lo;
  const int64_t R = FIXSlotLen(FIXT_BYT, X);
  const int fs = open(s.c_str(), O_RDONLY);
  std::vector<int> fds;
  std::vector<int32_t> A, W;
  std::vector<int64_t> RS;
  // SUBTilSectorCore returns the 1-based core columns a..b of sector g. Each sector is ov columns
  // wider on each side, and its file is sized with its own BYTE slot length.
  for (int32_t g = 1; g <= n; ++g) {
    int32_t a = 0, b = 0;
    SUBTilSectorCore(X, n, g, a, b);
    A.push_back(a);
    W.push_back(b - a + 1 + 2 * ov);
    RS.push_back(FIXSlotLen(FIXT_BYT, W.back()));
    fds.push_back(reserve("plain_sector_" + std::to_string(g), 512 + RS.back() * Y));
  }
  std::vector<uint8_t> raw(static_cast<size_t>(X)), out(static_cast<size_t>(X) + 2 * ov);
  std::vector<float> e(static_cast<size_t>(X) + 2 * ov);
  for (int32_t y = 1; y <= Y; ++y) {
    readAll(fs, raw.data(), raw.size(), FIXRowOffset(R, Y, 1, y));
    // e holds the row with ov margin cells on each side, so source pixel x sits at e[x + ov].
    for (int32_t x = 0; x < X; ++x) e[static_cast<size_t>(x + ov)] = raw[static_cast<size_t>(x)];
    // The margins wrap around: the left margin repeats the last ov pixels and the right margin
    // repeats the first ov. With X = 10 and ov = 2, e[0..1] = raw[8..9] and e[12..13] = raw[0..1].
    for (int32_t x = 0; x < ov; ++x) {
      e[static_cast<size_t>(x)] = e[static_cast<size_t>(X + x)];
      e[static_cast<size_t>(X + ov + x)] = e[static_cast<size_t>(ov + x)];
    }
    for (int32_t g = 0; g < n; ++g) {
      // Because of the margin offset, e[A - 1] is raw[A - 1 - ov], ov pixels left of the core's
      // first column. A sector with A = 1 therefore starts inside the wrapped left margin.
      const float* p = e.data() + (A[static_cast<size_t>(g)] - 1);
      const int32_t w = W[static_cast<size_t>(g)];
      for (int32_t x = 0; x < w; ++x) out[static_cast<size_t>(x)] = static_cast<uint8_t>(p[x]);
      writeAll(fds[static_cast<size_t>(g)], out.data(), static_cast<size_t>(w),
               FIXRowOffset(RS[static_cast<size_t>(g)], Y, 1, y));
    }
  }
  close(fs);
  // The sector files are named 1-based, so index g here maps to plain_sector_(g + 1); each is
  // closed and then deleted.
  for (size_t g = 0; g < fds.size(); ++g) {
    close(fds[g]);
    std::remove(("plain_sector_" + std::to_string(g + 1)).c_str());
  }
}

void plainRows(const std::string& s, const std::string& t) {
  const FIXHeader h = headerOf(s);
  const int32_t X = h.ImgXXXX.lo, Y = h.ImgYYYY.lo;
  const int64_t R = FIXSlotLen(FIXT_SIN, X);
  const int fs = open(s.c_str(), O_RDONLY);
  const int ft = reserve(t, 512 + R * Y);
  std::vector<float> raw(static_cast<size_t>(X)), row(static_cast<size_t>(X)), out(static_cast<size_t>(X));
  for (int32_t y = 1; y <= Y; ++y) {
    const off_t off = FIXRowOffset(R, Y, 1, y);
    readAll(fs, raw.data(), raw.size() * 4, off);
    // The two memcpy calls give each row a copy into a working buffer and a copy out of it, and
    // the target offset equals the source offset.
    std::memcpy(row.data(), raw.data(), raw.size() * 4);
    std::memcpy(out.data(), row.data(), row.size() * 4);
    writeAll(ft, out.data(), out.size() * 4, off);
  }
  close(fs);
  close(ft);
}

}  // namespace

int main(int argc, char** argv) {
  platform::setBackend(&gOps);
  // The services, band constants and test generation are set before the dispatch, so every command
  // runs after the same setup.
  static HFHeadless services;
  HFInstall(&services);
  GLBBandZero.fill(0.0f);
  GLBBandEmpty.fill(-9999.0f);
  GLBTestGeneration = -1;
  SUBTilRaiseFileLimit();
  // Every command needs argv[2]. Later arguments may be missing: arg then returns an empty string,
  // and num returns atoi("") = 0.
  if (argc < 3) {
    std::fprintf(stderr, "usage: see the head of bench_giant_ops.cpp\n");
    return 1;
  }
  const std::string what = argv[1];
  auto arg = [&](int k) { return k < argc ? std::string(argv[k]) : std::string(); };
  auto num = [&](int k) { return std::atoi(arg(k).c_str()); };
  // The timer starts after setup and argument parsing, so only the command itself is measured.
  const auto t0 = std::chrono::steady_clock::now();
  if (what == "make") {
    make(arg(2), num(3), arg(4).c_str());
  } else if (what == "enlarge") {
    SUBTilEnlarge(arg(2), arg(3), num(4));
  } else if (what == "link") {
    SUBTilLink(arg(2), arg(3), arg(4), "Add");
  } else if (what == "sector") {
    int32_t ov = num(4), r = 0;
    SUBTilSector(arg(2), num(3), ov, r);
  } else if (what == "tileov") {
    int32_t ov = num(5);
    SUBTilTileOverlap(arg(2), num(3), num(4), ov, 2);
  } else if (what == "makedem") {
    makeDem(arg(2), num(3));
  } else if (what == "topojob") {
    OPTGeoIntMod = 3;
    OPTExpMaxBit = 1;
    OPTExpWorMod = 2;
    SUBBatTopojob(RMMat[4], 4, RMMat[0], 0, arg(2), arg(3), 2);
  } else if (what == "plainlink") {
    plainLink(arg(2), arg(3), arg(4));
  } else if (what == "plainsector") {
    plainSector(arg(2), num(3), num(4));
  } else if (what == "plainrows") {
    plainRows(arg(2), arg(3));
  } else {
    std::fprintf(stderr, "unknown: %s\n", what.c_str());
    return 1;
  }
  // ru_maxrss counts kilobytes on Linux, so dividing by 1024 gives megabytes. The line is printed
  // even when FIXErrCode is nonzero, and the exit code then becomes 1.
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  std::printf("%s %.3f %.1f %d\n", what.c_str(), s, static_cast<double>(u.ru_maxrss) / 1024.0, FIXErrCode);
  return FIXErrCode == 0 ? 0 : 1;
}
