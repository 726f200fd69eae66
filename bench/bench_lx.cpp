// Helper of bench_lx.sh: makes the files and runs one side of the comparison
// per call, printing "seconds=".
//   bench_lx --make DIR     DIR/src.fix (8000 x 4000 BYTE world map) and
//                           DIR/vec.fix (10000 x 5000 two-band SINGLE vector image)
//   bench_lx --lx DIR       LX nearest neighbour: DIR/src.fix through DIR/vec.fix -> DIR/lx.fix
//   bench_lx --plain DIR    the plain loop: pread the source whole and each vector
//                           row once, pwrite each target row once -> DIR/plain.fix
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "core/QDGLOBAL.h"
#include "fixlib/FIXLIB.h"
#include "platform/headless/headless.h"
#include "projection/QPSUBRTT_large.h"

namespace {

// The source is a BYTE world map of 8000 x 4000. The vector image is a two-band SINGLE image of
// 10000 x 5000.
constexpr int32_t kSX = 8000, kSY = 4000, kVX = 10000, kVY = 5000;

// Seconds since the steady clock's epoch; only differences between two calls have meaning.
double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

int make(const std::string& dir) {
  FIXHeader s;
  int32_t X = kSX, Y = kSY;
  uint8_t b = 1;
  FIXHdrInit(s, X, Y, b, 0, "BYTE");
  // The geo corners span -180..180 and -90..90 in DEGREE, so the source covers the whole globe.
  s.GeoNUni = FixStr<8>("DEGREE");
  s.GeoSWPX = fixToCur(-180);
  s.GeoSWPY = fixToCur(-90);
  s.GeoNEPX = fixToCur(180);
  s.GeoNEPY = fixToCur(90);
  FIXFilInit(s, dir + "/src.fix");
  int16_t lun = 0;
  FIXFilMount(s, lun, dir + "/src.fix");
  FixLine row;
  row.redimRow(kSX, 1);
  for (int32_t j = 1; j <= kSY; ++j) {
    // For example, i = 1 and j = 1 give (7 + 3) & 255 = 10.
    for (int32_t i = 1; i <= kSX; ++i) row.at(i, 1) = float((i * 7 + j * 3) & 255);
    FIXLinPut(s, row, lun, j);
  }
  FIXFilDismount(s, lun);
  FIXHeader v;
  X = kVX;
  Y = kVY;
  b = 2;
  FIXHdrInit(v, X, Y, b, 0, "SINGLE");
  FIXFilInit(v, dir + "/vec.fix");
  FIXFilMount(v, lun, dir + "/vec.fix");
  FixLine vr;
  vr.redimRow(kVX, 2);
  for (int32_t j = 1; j <= kVY; ++j) {
    // Band 1 runs linearly from longitude -180 at i = 1 to 180 at i = kVX, and band 2 from
    // latitude -90 at j = 1 to 90 at j = kVY. Each target pixel therefore names a position on the
    // source globe.
    for (int32_t i = 1; i <= kVX; ++i) {
      vr.at(i, 1) = float(-180 + 360.0 * (i - 1) / (kVX - 1));
      vr.at(i, 2) = float(-90 + 180.0 * (j - 1) / (kVY - 1));
    }
    FIXLinPut(v, vr, lun, j);
  }
  FIXFilDismount(v, lun);
  // Whatever FIXErrCode the writes leave becomes the process exit code.
  return FIXErrCode;
}

int lx(const std::string& dir) {
  const double t0 = now();
  int32_t mode = 1;
  double offset = 0;
  SUBRttTranslatorLarge(dir + "/src.fix", dir + "/vec.fix", dir + "/lx.fix", mode, offset);
  std::printf("seconds=%.4f\n", now() - t0);
  return FIXErrCode;
}

int plain(const std::string& dir) {
  const double t0 = now();
  const int src = ::open((dir + "/src.fix").c_str(), O_RDONLY);
  const int vec = ::open((dir + "/vec.fix").c_str(), O_RDONLY);
  const int out = ::open((dir + "/plain.fix").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (src < 0 || vec < 0 || out < 0) return 1;
  // The whole source, including 512 leading bytes, is read with a single pread.
  std::vector<uint8_t> s(size_t(kSX) * kSY + 512);
  if (::pread(src, s.data(), s.size(), 0) < 0) return 1;
  const size_t vrow = size_t(kVX) * 4;
  std::vector<float> lam(kVX), phi(kVX);
  std::vector<uint8_t> t(kVX);
  unsigned sum = 0;
  for (int32_t j = 0; j < kVY; ++j) {
    // The offsets assume band-sequential rows after 512 bytes: band 2's row j follows all kVY
    // band-1 rows. For j = 0 it lies at 512 + 5000 * 40000 = 200000512.
    if (::pread(vec, lam.data(), vrow, off_t(512 + size_t(j) * vrow)) < 0) return 1;
    if (::pread(vec, phi.data(), vrow, off_t(512 + (size_t(kVY) + j) * vrow)) < 0) return 1;
    for (int32_t i = 0; i < kVX; ++i) t[size_t(i)] = uint8_t(lam[size_t(i)] + phi[size_t(i)]);
    // The exit code depends on sum, so the loop's bytes feed the result; it is 2 only when sum is
    // exactly 1.
    sum += t[0];
    // Target row j starts at 512 + j * kVX, one byte per pixel.
    if (::pwrite(out, t.data(), t.size(), off_t(512 + size_t(j) * kVX)) < 0) return 1;
  }
  ::close(src);
  ::close(vec);
  ::close(out);
  std::printf("seconds=%.4f\n", now() - t0);
  return sum == 1 ? 2 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Fewer than two arguments, or an unknown option, returns 2. The failure handler discards the
  // platform's messages.
  if (argc < 3) return 2;
  platform::headless::Headless h;
  platform::setBackend(&h);
  h.setFailureHandler([](const std::string&) {});
  const std::string what = argv[1], dir = argv[2];
  if (what == "--make") return make(dir);
  if (what == "--lx") return lx(dir);
  if (what == "--plain") return plain(dir);
  return 2;
}
