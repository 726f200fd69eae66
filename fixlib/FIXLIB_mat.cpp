// Whole images in single precision: clear a matrix for a header, read a Fix
// file or a raw file into a matrix, write a matrix into a Fix or a raw file.
// Rows lie at computed offsets; each row moves through the shared row buffer
// and the row codec's whole-image conversions.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "fixlib/FIXLIB.h"
#include "platform/fault.h"

namespace {

bool rawModeSet() { return FIXRawMode.compare(0, 8, "RAWIMAGE") == 0 && FIXRawMode.size() >= 8; }

// Refuses a matrix that memory cannot hold before anything is allocated.
void requireMemoryFor(const ImageMatrix& Mat, int64_t X, int64_t Y, int64_t NoB) {
  const unsigned __int128 n = static_cast<unsigned __int128>(X + 32) * static_cast<unsigned __int128>(Y + 32) *
                              static_cast<unsigned __int128>(NoB);
  const unsigned __int128 bytes = n * sizeof(float);
  if (!Mat.empty() && n <= static_cast<unsigned __int128>(Mat.size())) return;  // may reuse what it has
  if (bytes > static_cast<unsigned __int128>(fixmem::availableBytes())) platform::raiseFault(platform::kFaultOutOfMemory);
}

// Releases the row buffer on every way out.
struct MatRowBufGuard {
  const FIXHeader& hdr;
  bool armed = false;
  ~MatRowBufGuard() {
    if (armed) FIXRowBufFree(hdr);
  }
};

struct MatFd {
  int fd = -1;
  ~MatFd() {
    if (fd >= 0) close(fd);
  }
};

void matStartProgress(int32_t Y, platform::ProgressSink* Progress) {
  if (!Progress) return;
  Progress->setMin(0);
  Progress->setMax((Y + 16.0) / 16.0);
  Progress->setValue(0);
}

// Writes slots of a fixed length one after the other from a start offset,
// gathering them into a few large writes. The buffer holds the slots of up
// to 4 MB, but no more slots than the write has (`slots` at most between two
// restarts): a small image does not clear megabytes it never fills.
class SequentialWriter {
 public:
  SequentialWriter(int fd, int64_t start, int64_t slot, int64_t slots)
      : fd_(fd), off_(start), slot_(static_cast<size_t>(slot)) {
    fixmem::returnKeptArrays();
    const size_t want = size_t{4} << 20;
    const size_t most = slot_ == 0 ? 0 : std::max<size_t>(1, want / slot_);
    buf_.resize(slot_ * std::min(most, static_cast<size_t>(std::max<int64_t>(1, slots))));
  }
  uint8_t* next() {
    if (used_ + slot_ > buf_.size()) flush();
    uint8_t* p = buf_.data() + used_;
    used_ += slot_;
    return p;
  }
  void flush() {
    if (used_ > 0) fixio::writeAt(fd_, buf_.data(), used_, off_);
    off_ += static_cast<int64_t>(used_);
    used_ = 0;
  }
  void restartAt(int64_t off) {
    flush();
    off_ = off;
  }

 private:
  int fd_;
  int64_t off_;
  size_t slot_;
  size_t used_ = 0;
  std::vector<uint8_t> buf_;
};

// Empties the raw mode however the inner call ends.
struct RawModeScope {
  RawModeScope(int32_t hln) {
    FIXRawHdrLen = hln;
    FIXRawMode = "RAWIMAGE";
  }
  ~RawModeScope() { FIXRawMode.clear(); }
};

}  // namespace

// ---- FIXMatClear ------------------------------------------------------------------
bool FIXMatDescribed(const FIXHeader& Hdr, const ImageMatrix& Mat) {
  const int64_t X = Hdr.ImgXXXX.lo, Y = Hdr.ImgYYYY.lo, NoB = Hdr.ImgNofB.lo;
  return X >= 1 && Y >= 1 && NoB >= 1 && Mat.xlo() == -15 && Mat.xhi() == X + 16 && Mat.ylo() == -15 &&
         Mat.yhi() == Y + 16 && Mat.blo() == 1 && Mat.bhi() == NoB;
}

void FIXMatClear(FIXHeader& Hdr, ImageMatrix& Mat, const FixBandValues& Val, platform::StatusSink* Status,
                 platform::ProgressSink* Progress) {
  FIXErrCode = 0;
  try {
    const float clear = FIXClearValue;
    double bits = 0;
    int32_t X = 0, Y = 0, NoB = 0;
    FIXHdrCheck(Hdr, bits, X, Y, NoB);
    if (FIXErrCode != 0) return;
    if (Val.given && Val.n <= 0) platform::raiseFault(platform::kFaultSubscript);
    std::vector<float> value(static_cast<size_t>(NoB) + 1, clear);
    for (int32_t j = 1; j <= NoB; ++j)
      if (Val.given && Val.has(j)) value[static_cast<size_t>(j)] = Val(j);
    matStartProgress(Y, Progress);
    if (Status) Status->setText("Vollbild wird gelöscht.");
    requireMemoryFor(Mat, X, Y, NoB);
    Mat.redimImage(X, Y, NoB, 0.0f);
    const int64_t width = static_cast<int64_t>(X) + 32;
    for (int32_t j = 1; j <= NoB; ++j) {
      const std::string title = "Vollbild (Band " + FIXDescRoman(j) + ") löschen ";
      const float v = value[static_cast<size_t>(j)];
      for (int32_t y = -15; y <= Y + 16; ++y) {
        float* row = Mat.row(y, j);
        if (y >= 1 && y <= Y) {
          std::fill(row, row + 16, clear);
          std::fill(row + 16, row + 16 + X, v);
          std::fill(row + 16 + X, row + width, clear);
        } else {
          std::fill(row, row + width, clear);
        }
        if (Progress && FIXProgressLine(y, title, Status, Progress)) return;
      }
    }
    if (Progress) Progress->setValue(0);
    if (Status) Status->setText("Vollbild gelöscht.");
  } catch (...) {
    FIXTrapFault(59);
  }
}

// ---- FIXMatRead -------------------------------------------------------------------
void FIXMatRead(FIXHeader& Hdr, ImageMatrix& Mat, const std::string& Fil, platform::StatusSink* Status,
                platform::ProgressSink* Progress) {
  // The error byte is reset by the header check (or, in raw mode, was set by the raw reader).
  try {
    const float clear = FIXClearValue;
    const bool raw = rawModeSet();
    const int64_t hlen = raw ? FIXRawHdrLen : 512;
    if (hlen < 0) {
      FIXErrCode = 13;
      return;
    }
    struct stat st {};
    if (stat(Fil.c_str(), &st) != 0) fixio::raisePathFault(Fil, errno);
    if (S_ISDIR(st.st_mode)) platform::raiseFileFault(EISDIR);
    if (st.st_size == 0) {
      FIXErrCode = 38;
      return;
    }
    MatFd file;
    file.fd = open(Fil.c_str(), O_RDONLY | O_CLOEXEC);
    if (file.fd < 0) fixio::raisePathFault(Fil, errno);
    const int64_t length = fixio::fileLength(file.fd);

    int32_t X = 0, Y = 0, NoB = 0;
    if (!raw) {
      Hdr.ImgType = "        ";
      uint8_t disk[512];
      const size_t n = fixio::readAt(file.fd, disk, sizeof disk, 0);
      FIXHdrFromBytes(Hdr, disk, n);
      FIXHdrConvertOld(Hdr);
      double bits = 0;
      FIXHdrCheck(Hdr, bits, X, Y, NoB);
      if (FIXErrCode != 0) return;
    } else {
      X = Hdr.ImgXXXX.lo;
      Y = Hdr.ImgYYYY.lo;
      NoB = Hdr.ImgNofB.lo;
      Hdr.ImgDTyp = platform::toUpper(Hdr.ImgDTyp.str());
      if (X < 1 || Y < 1 || NoB < 1) platform::raiseFault(platform::kFaultSubscript);
    }
    const FixDType t = FIXTypeOf(Hdr.ImgDTyp.str());
    const int64_t P = FIXPackedLen(t, X);
    const int64_t R = raw ? P : FIXSlotLen(t, X);
    const int64_t bands = raw ? 1 : NoB;
    // A file shorter than its header promises is refused before anything is allocated.
    if (length < hlen + bands * static_cast<int64_t>(Y) * R) {
      FIXErrCode = 52;
      return;
    }
    if (t == FIXT_VOI && FIXVoidBeyondBound(X, Y, NoB)) platform::raiseFault(platform::kFaultOutOfMemory);

    matStartProgress(Y, Progress);
    if (Status) Status->setText("Vollbild wird gelesen.");
    requireMemoryFor(Mat, X, Y, NoB);
    MatRowBufGuard guard{Hdr};
    FIXRowBufAlloc(Hdr, X);
    guard.armed = true;
    uint8_t* buf = FIXRowBufData(t);
    Mat.redimImage(X, Y, NoB, 0.0f);

    const int64_t width = static_cast<int64_t>(X) + 32;
    for (int32_t b = 1; b <= NoB; ++b) {
      const std::string title = "Vollbild (Band " + FIXDescRoman(b) + ") lesen";
      const int64_t bandStart = raw ? hlen : hlen + static_cast<int64_t>(b - 1) * Y * R;
      for (int32_t y = -15; y <= Y + 16; ++y) {
        float* row = Mat.row(y, b);
        if (y >= 1 && y <= Y) {
          std::fill(row, row + 16, clear);
          std::fill(row + 16 + X, row + width, clear);
          if (t != FIXT_VOI && buf) {
            // A row that cannot be read is skipped; reading goes on.
            try {
              fixio::readAt(file.fd, buf, static_cast<size_t>(P), bandStart + static_cast<int64_t>(y - 1) * R);
              FIXDecodeRow(t, FixCodec::Whole, buf, X, row + 16);
            } catch (...) {
            }
          }
        } else {
          std::fill(row, row + width, clear);
        }
        if (Progress && FIXProgressLine(y, title, Status, Progress)) return;
      }
    }
    if (Progress) Progress->setValue(0);
    if (Status) Status->setText("Vollbild gelesen.");
  } catch (...) {
    FIXTrapFault(59);
  }
}

// ---- FIXMatWrite ------------------------------------------------------------------
// No trap of its own: a failure reaches the caller. The target is written under
// a temporary name and renamed over the old file only when complete, so a
// failure or an abort leaves the old file whole.
void FIXMatWrite(FIXHeader& Hdr, const ImageMatrix& Mat, const std::string& Fil, platform::StatusSink* Status,
                 platform::ProgressSink* Progress) {
  FIXErrCode = 0;
  const bool raw = rawModeSet();
  const int64_t hlen = raw ? FIXRawHdrLen : 512;
  double bits = 0;
  int32_t X = 0, Y = 0, NoB = 0;
  FIXHdrCheck(Hdr, bits, X, Y, NoB);
  if (FIXErrCode != 0) return;
  if (hlen < 0) platform::raiseFault(platform::kFaultInvalidCall);
  if (!Mat.contains(1, 1, 1) || !Mat.contains(X, Y, NoB)) platform::raiseFault(platform::kFaultSubscript);
  matStartProgress(Y, Progress);
  if (Status) Status->setText("Vollbild wird geschrieben.");

  fixio::ReplaceFile file(Fil);
  Hdr.ImgTyp2 = FIXLIB_VERSION;
  if (!raw) {
    uint8_t disk[512];
    FIXHdrToBytes(Hdr, disk);
    fixio::writeAt(file.fd(), disk, sizeof disk, 0);
  }
  const FixDType t = FIXTypeOf(Hdr.ImgDTyp.str());
  const int64_t P = FIXPackedLen(t, X);
  const int64_t R = raw ? P : FIXSlotLen(t, X);
  // Rows follow each other without gaps from the header on, so they are
  // encoded straight into a large buffer that is written in few calls.
  SequentialWriter out(file.fd(), hlen, R, raw ? int64_t{Y} : int64_t{NoB} * Y);
  const int64_t xoff = 1 - Mat.xlo();
  for (int32_t b = 1; b <= NoB; ++b) {
    const std::string title = "Vollbild (Band " + FIXDescRoman(b) + ") schreiben";
    if (raw) out.restartAt(hlen);
    for (int32_t y = 1; y <= Y; ++y) {
      if (P > 0) {
        uint8_t* slot = out.next();
        FIXEncodeRow(t, FixCodec::Whole, Mat.row(y, b) + xoff, X, slot);
        std::memset(slot + P, 0, static_cast<size_t>(R - P));
      }
      if (Progress && FIXProgressLine(y, title, Status, Progress)) return;  // the old file stays
    }
  }
  out.flush();
  // The raw header gap and a VOID raw image are holes that read as zero bytes.
  const int64_t length = raw ? hlen + static_cast<int64_t>(Y) * P : 512 + static_cast<int64_t>(NoB) * Y * R;
  if (ftruncate(file.fd(), static_cast<off_t>(length)) != 0) platform::raiseFileFault(errno);
  file.commit();
  if (Progress) Progress->setValue(0);
  if (Status) Status->setText("Vollbild geschrieben.");
}

// ---- raw files -------------------------------------------------------------------
void FIXRawRead(FIXHeader& Hdr, int32_t X, int32_t Y, ImageMatrix& Mat, const std::string& Fil, int32_t Hln,
                const std::string& Typ, platform::StatusSink* Status, platform::ProgressSink* Progress) {
  FIXErrCode = 0;
  uint8_t NoB = 1;
  FIXHdrInit(Hdr, X, Y, NoB, 1, Typ);
  if (FIXErrCode != 0) return;
  if (Hln < 0) {
    FIXErrCode = 13;
    return;
  }
  RawModeScope raw(Hln);
  FIXMatRead(Hdr, Mat, Fil, Status, Progress);
}

void FIXRawWrite(FIXHeader& Hdr, int32_t X, int32_t Y, const ImageMatrix& Mat, const std::string& Fil, int32_t Hln,
                 const std::string& Typ, platform::StatusSink* Status, platform::ProgressSink* Progress) {
  FIXErrCode = 0;
  uint8_t NoB = 1;
  FIXHdrInit(Hdr, X, Y, NoB, 1, Typ);
  if (FIXErrCode != 0) return;
  if (Hln < 0) {
    FIXErrCode = 13;
    return;
  }
  RawModeScope raw(Hln);
  FIXMatWrite(Hdr, Mat, Fil, Status, Progress);
}
