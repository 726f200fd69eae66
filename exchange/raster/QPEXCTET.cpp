/*
 * Reads and writes tetra images between a file and store 0. EXCTetImport and EXCTetExport each ask
 * for a path in a dialog inside HPTrapInRunGeneration and hand it to tetImportFile or
 * tetExportFile. Both sides derive the edge length N from size alone: the file length on import,
 * the image sides on export. Each step moves one row of N four-byte little-endian 16.16 values at
 * offset (y - 1) * N * 4, then calls DIPBasProgress and stops when it returns nonzero. Import
 * builds a fresh ImageMatrix and header before moving both into store 0.
 */
#include "exchange/raster/QPEXCTET.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/HFSERVICES.h"
#include "core/HP.h"
#include "core/QDGLOBAL.h"
#include "core/QPDIPBAS_stores.h"
#include "core/QPSUBDAT.h"
#include "fixlib/FIXLIB.h"
#include "platform/fault.h"
#include "platform/text.h"

namespace {

void tetStatus(const std::string& text) { HFSStatus(text); }

// Owns the descriptor and closes it when it leaves scope, so each early return in tetImportFile
// releases the file.
struct TetFd {
  int fd = -1;
  ~TetFd() {
    if (fd >= 0) ::close(fd);
  }
};

// For 512 this gives "512*512".
std::string edgeText(int32_t N) { return std::to_string(N) + "*" + std::to_string(N); }

void tetImportFile(const std::string& path) {
  HPSetErrorSubtext("Fehler bei Tetrabild-Lesen");
  TetFd in;
  // Non-blocking: a FIFO must not hang the open; only regular files are read.
  in.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (in.fd < 0) fixio::raisePathFault(path, errno);
  struct stat st {};
  if (::fstat(in.fd, &st) != 0 || !S_ISREG(st.st_mode)) platform::raiseFault(platform::kFaultPathFileAccess);
  const int64_t L = st.st_size;
  // Example: a file of 40000 bytes holds 10000 values, edge 100, rounded down to the power of two
  // 64; only the first 64 * 64 * 4 bytes are read.
  const int32_t N = EXCTetEdgeOfLength(L);
  if (N == 0) {
    FIXErrCode = 15;
    return;
  }
  // Rounding can give an edge the file cannot fill: 4092 bytes are 1023 values, sqrt 31.98 rounds
  // to 32, yet 32 * 32 * 4 = 4096 > 4092, so the code is 52.
  if (L < int64_t{4} * N * N) {
    FIXErrCode = 52;
    return;
  }
  FIXHeader hdr;
  int32_t X = N, Y = N;
  uint8_t bands = 1;
  FIXHdrInit(hdr, X, Y, bands, 1, "FIXPOINT");
  if (FIXErrCode != 0) return;
  hdr.GeoNUni = "CM";
  hdr.GeoSWPX = hdr.GeoSWPY = 100;                    // 0.01
  hdr.GeoNEPX = hdr.GeoNEPY = int64_t{N} * 100;       // N / 100
  hdr.RadBLev = 0;
  // This is 255 in the same scale of 10000 per unit that puts 0.01 at 100 above.
  hdr.RadWLev = 255 * 10000;
  ImageMatrix mat;
  // Checks memory for the index range -15..N+16, which is 16 beyond each side, before
  // redimensioning to N x N.
  if (!mat.fitsMemory(-15, N + 16, -15, N + 16, 1, 1)) platform::raiseFault(platform::kFaultOutOfMemory);
  mat.redimImage(N, N, 1, 0.0f);

  const std::string title = "Tetrabild-Import, Bildgrösse " + edgeText(N);
  platform::ProgressSink& bar = HFS().ProgressBar1();
  // Integer division: for N = 64 the maximum is 3.
  bar.setMax(static_cast<double>(N / 20));
  std::vector<uint8_t> buf(static_cast<size_t>(N) * 4);
  // row(y, 1) points at the matrix's first column xlo; adding off lands on column 1, so row[x] is
  // column x + 1.
  const int64_t off = 1 - mat.xlo();
  bool stopped = false;
  for (int32_t y = 1; y <= N && !stopped; ++y) {
    fixio::readAt(in.fd, buf.data(), buf.size(), int64_t{y - 1} * N * 4);
    float* row = mat.row(y, 1) + off;
    for (int32_t x = 0; x < N; ++x) {
      const uint8_t* b = buf.data() + static_cast<size_t>(x) * 4;
      // Bytes come least significant first and are read as signed: 00 80 01 00 is 98304, stored as
      // 1.5; FF FF FF FF is -1, stored as -1/65536.
      const auto v = static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                                          static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
      row[x] = static_cast<float>(static_cast<double>(v) / 65536.0);
    }
    stopped = DIPBasProgress(y, title) != 0;
  }
  // An abort leaves the store as far as it was read.
  RMMat[0] = std::move(mat);
  RMHeader[0] = hdr;
  RMOccupied[0] = -1;
  RMFileName[0] = "<Aus " + path + " Tetrabild-importiert>";
  // After an abort, the progress reset and the status text are skipped.
  if (stopped) return;
  bar.setValue(bar.min());
  tetStatus(title + ": Fertig.");
}

// Inverse of the import scaling: NaN becomes 0 and the product is clamped to int32 before rounding
// half to even, so 1.5 gives 98304 and 1e10 gives 2147483647.
int32_t fixed1616(float v) {
  const float p = v * 65536.0f;
  if (std::isnan(p)) return 0;
  const double c = std::clamp(static_cast<double>(p), -2147483648.0, 2147483647.0);
  return static_cast<int32_t>(platform::roundHalfEven(c));
}

void tetExportFile(const std::string& path) {
  const FIXHeader& h = RMHeader[0];
  const ImageMatrix& m = RMMat[0];
  // The smallest power of two from 32 that covers both sides, at most 8192.
  const int32_t N = EXCTetEdgeOfImage(h.ImgXXXX.lo, h.ImgYYYY.lo);
  HPSetErrorSubtext("Fehler bei Tetrabild-Schreiben");
  // Written beside the target and renamed over it only when whole: an abort
  // or a failure keeps an old file of that name.
  fixio::ReplaceFile out(path);
  const std::string title = "Tetrabild-Export, Bildgröße " + edgeText(N);
  platform::ProgressSink& bar = HFS().ProgressBar1();
  bar.setMax(static_cast<double>(N / 20));
  std::vector<uint8_t> buf(static_cast<size_t>(N) * 4);
  // Columns and rows up to the store's last index (its margin included)
  // carry its values; everything else is 0.
  const int64_t lastX = m.empty() ? 0 : std::min<int64_t>(m.xhi(), N);
  const int64_t lastY = m.empty() ? 0 : std::min<int64_t>(m.yhi(), N);
  const int64_t off = 1 - (m.empty() ? 1 : m.xlo());
  for (int32_t y = 1; y <= N; ++y) {
    std::fill(buf.begin(), buf.end(), uint8_t{0});
    if (y <= lastY && lastX >= 1) {
      const float* row = m.row(y, 1) + off;
      for (int64_t x = 0; x < lastX; ++x) {
        const auto v = static_cast<uint32_t>(fixed1616(row[x]));
        uint8_t* b = buf.data() + x * 4;
        b[0] = static_cast<uint8_t>(v);
        b[1] = static_cast<uint8_t>(v >> 8);
        b[2] = static_cast<uint8_t>(v >> 16);
        b[3] = static_cast<uint8_t>(v >> 24);
      }
    }
    fixio::writeAt(out.fd(), buf.data(), buf.size(), int64_t{y - 1} * N * 4);
    // An abort returns here before commit and leaves the progress bar as it is.
    if (DIPBasProgress(y, title) != 0) return;
  }
  out.commit();
  tetStatus(title + ": Fertig.");
  bar.setValue(bar.min());
}

}  // namespace

int32_t EXCTetEdgeOfLength(int64_t length) {
  // Negative lengths count as 0; the value count and its square root are each rounded half to even
  // before the power of two below them is taken.
  const double values = platform::roundHalfEven(static_cast<double>(std::max<int64_t>(length, 0)) / 4.0);
  const double b = platform::roundHalfEven(std::sqrt(values));
  // Example: b = 100 gives bit_floor 64; b = 31 gives 0; b = 9000 gives 8192.
  if (b < 32) return 0;
  if (b >= 8192) return 8192;
  return static_cast<int32_t>(std::bit_floor(static_cast<uint32_t>(b)));
}

int32_t EXCTetEdgeOfImage(int32_t X, int32_t Y) {
  // Example: X = 100, Y = 40 doubles 32 to 64 and then to 128; sides above 8192 still give 8192.
  int32_t N = 32;
  while (N < 8192 && (N < X || N < Y)) N *= 2;
  return N;
}

void EXCTetImport() {
  HPTrapInRunGeneration([] {
    const std::string path = SUBDatOpenDialog("Tetrabild-Import", "Tetrabilddateien|*.tet");
    // 91 marks a cancel of the dialog; any other nonzero code returns silently and keeps that
    // code.
    if (FIXErrCode == 91) {
      tetStatus("Tetrabild-Import abgebrochen");
      return;
    }
    if (FIXErrCode != 0) return;
    tetImportFile(path);
  });
}

void EXCTetExport() {
  HPTrapInRunGeneration([] {
    const std::string path = SUBDatSaveDialog("Tetrabild-Export", "Tetrabild-Dateien|*.tet");
    if (FIXErrCode == 91) {
      tetStatus("Tetrabild-Export abgebrochen");
      return;
    }
    if (FIXErrCode != 0) return;
    tetExportFile(path);
  });
}
