// FIXLIB: whole images with one unsigned byte per value. Same matrix shape,
// margins and file layout as the single-precision transfers; the file is
// streamed in batches of packed rows and converted value by value, without any
// single-precision intermediate.
#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "fixlib/FIXLIB.h"
#include "platform/fault.h"

namespace {

constexpr int64_t kMargin = 16;

// The clear value as a byte: limited to 0..255, rounded halves to even.
uint8_t marginByte() {
  float c = FIXClearValue;
  if (!(c >= 0.0f)) c = 0.0f;  // negative or not a number
  if (c > 255.0f) c = 255.0f;
  return static_cast<uint8_t>(std::nearbyint(c));
}

void startProgress(int32_t Y, platform::StatusSink* Status, platform::ProgressSink* Progress, const char* text) {
  if (Progress) {
    Progress->setMin(0);
    Progress->setMax((static_cast<double>(Y) + 16.0) / 16.0);
    Progress->setValue(0);
  }
  if (Status) {
    Status->setText(text);
    Status->refresh();
  }
}

void endProgress(platform::StatusSink* Status, platform::ProgressSink* Progress, const char* text) {
  if (Progress) Progress->setValue(0);
  if (Status) {
    Status->setText(text);
    Status->refresh();
  }
}

std::string rowTitle(const char* head, int32_t b, const char* tail) {
  return std::string(head) + FIXDescRoman(b) + tail;
}

// Elements of the matrix not yet written become 0 after an abort or a fault, so
// that the caller sees the rows done so far and zeros after them.
class FillGuard {
 public:
  explicit FillGuard(ByteMatrix& m) : m_(m) {}
  ~FillGuard() {
    if (active_ && done_ < m_.size())
      std::memset(m_.data() + done_, 0, static_cast<size_t>(m_.size() - done_));
  }
  void start() { active_ = true; }
  void advance(int64_t n) { done_ += n; }
  void finish() { active_ = false; }

 private:
  ByteMatrix& m_;
  int64_t done_ = 0;
  bool active_ = false;
};

// Releases the row buffer of a header on every way out.
class RowBufGuard {
 public:
  explicit RowBufGuard(const FIXHeader& h) : h_(h) {}
  ~RowBufGuard() { FIXRowBufFree(h_); }

 private:
  const FIXHeader& h_;
};

class ReadFile {
 public:
  explicit ReadFile(const std::string& name) {
    if (name.empty()) platform::raiseFault(platform::kFaultBadFileName);
    // Not blocking: a pipe or a device under the name must not hang the read.
    fd_ = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) fixio::raisePathFault(name, errno);
  }
  ~ReadFile() {
    if (fd_ >= 0) close(fd_);
  }
  ReadFile(const ReadFile&) = delete;
  ReadFile& operator=(const ReadFile&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
};

// Rows move between file and matrix in batches of whole slots, so that a large
// image costs a few hundred system calls rather than one per row. BYTE rows are
// their own packed form: they go straight between the file and the matrix rows
// through scatter/gather lists, the padding through a scratch block.
constexpr int64_t kBatchBytes = int64_t{4} << 20;
constexpr int64_t kMaxBatchRows = 512;  // two list entries per row, within IOV_MAX

int64_t batchRows(int64_t R) {
  int64_t k = R > 0 ? kBatchBytes / R : 1;
  if (k < 1) k = 1;
  return k > kMaxBatchRows ? kMaxBatchRows : k;
}

// Reads the list at off until it is full or the file ends; returns the bytes read.
size_t readList(int fd, iovec* iov, int n, int64_t off) {
  size_t total = 0;
  while (n > 0) {
    const ssize_t k = preadv(fd, iov, n, static_cast<off_t>(off));
    if (k < 0) {
      if (errno == EINTR) continue;
      platform::raiseFileFault(errno);
    }
    if (k == 0) break;
    total += static_cast<size_t>(k);
    off += k;
    size_t left = static_cast<size_t>(k);
    while (n > 0 && left >= iov->iov_len) {
      left -= iov->iov_len;
      ++iov;
      --n;
    }
    if (n > 0) {
      iov->iov_base = static_cast<uint8_t*>(iov->iov_base) + left;
      iov->iov_len -= left;
    }
  }
  return total;
}

void writeList(int fd, iovec* iov, int n, int64_t off) {
  while (n > 0) {
    const ssize_t k = pwritev(fd, iov, n, static_cast<off_t>(off));
    if (k < 0) {
      if (errno == EINTR) continue;
      platform::raiseFileFault(errno);
    }
    if (k == 0) platform::raiseFileFault(ENOSPC);
    off += k;
    size_t left = static_cast<size_t>(k);
    while (n > 0 && left >= iov->iov_len) {
      left -= iov->iov_len;
      ++iov;
      --n;
    }
    if (n > 0) {
      iov->iov_base = static_cast<uint8_t*>(iov->iov_base) + left;
      iov->iov_len -= left;
    }
  }
}

}  // namespace

void FIXBytClear(FIXHeader& Hdr, ByteMatrix& Mat, const ByteBandValues& Val, platform::StatusSink* Status,
                 platform::ProgressSink* Progress) {
  FIXErrCode = 0;
  FillGuard guard(Mat);
  try {
    const uint8_t m = marginByte();
    double bits = 0;
    int32_t X = 0, Y = 0, NoB = 0;
    FIXHdrCheck(Hdr, bits, X, Y, NoB);
    if (FIXErrCode != 0) return;
    if (Val.values.empty()) platform::raiseFault(platform::kFaultSubscript);
    uint8_t v[256];
    for (int32_t b = 1; b <= NoB; ++b) v[b] = Val.has(b) ? Val(b) : m;

    startProgress(Y, Status, Progress, "Vollbild wird gelöscht.");
    if (!Mat.fitsMemory(-15, X + kMargin, -15, Y + kMargin, 1, NoB)) platform::raiseFault(platform::kFaultOutOfMemory);
    Mat.redimNoFill(-15, X + kMargin, -15, Y + kMargin, 1, NoB);
    guard.start();
    const int64_t width = Mat.nx();
    for (int32_t b = 1; b <= NoB; ++b) {
      const std::string title = Progress ? rowTitle("Vollbild (Band ", b, ") mit Bytes löschen ") : std::string();
      for (int32_t y = -15; y <= Y + 16; ++y) {
        uint8_t* row = Mat.row(y, b);
        if (y < 1 || y > Y) {
          std::memset(row, m, static_cast<size_t>(width));
        } else {
          std::memset(row, m, kMargin);
          std::memset(row + kMargin, v[b], static_cast<size_t>(X));
          std::memset(row + kMargin + X, m, kMargin);
        }
        guard.advance(width);
        if (Progress && FIXProgressLine(y, title, Status, Progress)) return;
      }
    }
    guard.finish();
    endProgress(Status, Progress, "Vollbild mit Bytes gelöscht.");
  } catch (...) {
    FIXTrapFault(59);
  }
}

void FIXBytRead(FIXHeader& Hdr, ByteMatrix& Mat, const std::string& Fil, platform::StatusSink* Status,
                platform::ProgressSink* Progress) {
  FIXErrCode = 0;
  FillGuard guard(Mat);
  try {
    const uint8_t m = marginByte();
    ReadFile file(Fil);
    const int64_t length = fixio::fileLength(file.fd());
    if (length == 0) {
      FIXErrCode = 38;
      return;
    }
    RowBufGuard rowBuf(Hdr);
    Hdr.ImgType = "        ";
    uint8_t disk[512];
    const size_t got = fixio::readAt(file.fd(), disk, sizeof disk, 0);
    FIXHdrFromBytes(Hdr, disk, got);
    FIXHdrConvertOld(Hdr);
    double bits = 0;
    int32_t X = 0, Y = 0, NoB = 0;
    FIXHdrCheck(Hdr, bits, X, Y, NoB);
    if (FIXErrCode != 0) return;

    // A file that cannot hold the rows its header promises would be read past
    // its end; a matrix that cannot be had is refused before it is started.
    const FixDType t = FIXTypeOf(Hdr.ImgDTyp.str());
    const int64_t P = FIXPackedLen(t, X), R = FIXSlotLen(t, X);
    const int64_t needed = P == 0 ? 512 : FIXRowOffset(R, Y, NoB, Y) + P;
    if (length < needed) {
      FIXErrCode = 52;
      return;
    }
    if (!Mat.fitsMemory(-15, X + kMargin, -15, Y + kMargin, 1, NoB) ||
        (t == FIXT_VOI && FIXVoidBeyondBound(X, Y, NoB))) {
      FIXErrCode = 50;
      return;
    }

    startProgress(Y, Status, Progress, "Vollbild wird gelesen.");
    FIXRowBufAlloc(Hdr, X);
    try {
      Mat.redimNoFill(-15, X + kMargin, -15, Y + kMargin, 1, NoB);
    } catch (const std::bad_alloc&) {
      FIXErrCode = 50;
      return;
    }
    guard.start();
    const bool direct = t == FIXT_BYT;
    const int64_t k = batchRows(R);
    std::vector<uint8_t> chunk(direct || P == 0 ? 0 : static_cast<size_t>(k * R));
    std::vector<iovec> iov(direct ? static_cast<size_t>(2 * k) : 0);
    uint8_t scratch[32];
    const int64_t width = Mat.nx();
    int64_t batchStart = 1, batchEnd = 0;  // rows of the batch in hand
    for (int32_t b = 1; b <= NoB; ++b) {
      const std::string title = Progress ? rowTitle("Vollbild (Band ", b, ") in Bytepuffer lesen") : std::string();
      batchStart = 1;
      batchEnd = 0;
      for (int32_t y = -15; y <= Y + 16; ++y) {
        uint8_t* row = Mat.row(y, b);
        if (y < 1 || y > Y) {
          std::memset(row, m, static_cast<size_t>(width));
        } else {
          if (y > batchEnd && P > 0) {
            // The next rows of this band lie back to back from row y on.
            const int64_t n = (Y - y + 1 < k) ? Y - y + 1 : k;
            const int64_t want = (n - 1) * R + P;
            const int64_t off = FIXRowOffset(R, Y, b, y);
            size_t done = 0;
            if (direct) {
              int c = 0;
              for (int64_t i = 0; i < n; ++i) {
                iov[c++] = {Mat.row(y + i, b) + kMargin, static_cast<size_t>(P)};
                if (R > P && i + 1 < n) iov[c++] = {scratch, static_cast<size_t>(R - P)};
              }
              done = readList(file.fd(), iov.data(), c, off);
            } else {
              done = fixio::readAt(file.fd(), chunk.data(), static_cast<size_t>(want), off);
            }
            if (static_cast<int64_t>(done) < want) platform::raiseFault(platform::kFaultInputPastEnd);
            batchStart = y;
            batchEnd = y + n - 1;
          }
          std::memset(row, m, kMargin);
          if (!direct) FIXDecodeRowToBytes(t, P > 0 ? chunk.data() + (y - batchStart) * R : nullptr, X, row + kMargin);
          std::memset(row + kMargin + X, m, kMargin);
        }
        guard.advance(width);
        if (Progress && FIXProgressLine(y, title, Status, Progress)) return;
      }
    }
    guard.finish();
    endProgress(Status, Progress, "Vollbild in Bytepuffer gelesen.");
  } catch (...) {
    FIXTrapFault(59);
  }
}

void FIXBytWrite(FIXHeader& Hdr, const ByteMatrix& Mat, const std::string& Fil, platform::StatusSink* Status,
                 platform::ProgressSink* Progress) {
  FIXErrCode = 0;
  try {
    RowBufGuard rowBuf(Hdr);
    double bits = 0;
    int32_t X = 0, Y = 0, NoB = 0;
    FIXHdrCheck(Hdr, bits, X, Y, NoB);
    if (FIXErrCode != 0) return;
    startProgress(Y, Status, Progress, "Vollbild wird geschrieben.");
    // Checked before any file is touched, so that a matrix too small for the
    // header cannot leave a half-written image behind.
    if (!Mat.contains(1, 1, 1) || !Mat.contains(X, Y, NoB)) platform::raiseFault(platform::kFaultSubscript);

    fixio::ReplaceFile file(Fil);
    Hdr.ImgTyp2 = FIXLIB_VERSION;
    uint8_t disk[512];
    FIXHdrToBytes(Hdr, disk);
    fixio::writeAt(file.fd(), disk, sizeof disk, 0);

    const FixDType t = FIXTypeOf(Hdr.ImgDTyp.str());
    const int64_t R = FIXSlotLen(t, X);
    FIXRowBufAlloc(Hdr, X);
    const bool direct = t == FIXT_BYT;
    const int64_t P = FIXPackedLen(t, X), k = batchRows(R);
    std::vector<uint8_t> chunk(direct || R == 0 ? 0 : static_cast<size_t>(k * R));
    std::vector<iovec> iov(direct ? static_cast<size_t>(2 * k) : 0);
    static const uint8_t zeros[32] = {};
    const int64_t first = 1 - Mat.xlo();
    for (int32_t b = 1; b <= NoB; ++b) {
      const std::string title = Progress ? rowTitle("Vollbild (Band ", b, ") aus Bytepuffer schreiben") : std::string();
      int64_t inBatch = 0, batchStart = 1;
      int c = 0;
      for (int32_t y = 1; y <= Y; ++y) {
        if (R > 0) {
          if (inBatch == 0) batchStart = y;
          const uint8_t* src = Mat.row(y, b) + first;
          if (direct) {
            iov[c++] = {const_cast<uint8_t*>(src), static_cast<size_t>(P)};
            if (R > P) iov[c++] = {const_cast<uint8_t*>(zeros), static_cast<size_t>(R - P)};
          } else {
            // Each slot is written whole: the encoded row, then zero padding.
            uint8_t* slot = chunk.data() + inBatch * R;
            FIXEncodeRowFromBytes(t, src, X, slot);
            std::memset(slot + P, 0, static_cast<size_t>(R - P));
          }
          if (++inBatch == k || y == Y) {
            const int64_t off = FIXRowOffset(R, Y, b, batchStart);
            if (direct) writeList(file.fd(), iov.data(), c, off);
            else fixio::writeAt(file.fd(), chunk.data(), static_cast<size_t>(inBatch * R), off);
            inBatch = 0;
            c = 0;
          }
        }
        if (Progress && FIXProgressLine(y, title, Status, Progress)) return;  // the old file stays
      }
    }
    file.commit();
    endProgress(Status, Progress, "Vollbild geschrieben.");
  } catch (...) {
    FIXTrapFault(59);
  }
}
