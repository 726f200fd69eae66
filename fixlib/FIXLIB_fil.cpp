// Mounted Fix files worked row by row: create with reserved space, clear,
// mount under a 16-bit handle, read and write single rows of all bands,
// dismount, close, delete. Also the file plumbing the whole-image transfers
// share (positioned reads and writes, files replaced through a temporary).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "fixlib/FIXLIB.h"
#include "platform/fault.h"
#include "platform/filewrite.h"
#include "platform/locale.h"
#include "platform/tempfile.h"

// ---- file plumbing -----------------------------------------------------------------
namespace fixio {

// Reads the file into memory in 64 KiB chunks until read returns 0, retrying reads interrupted by
// EINTR. A failed open goes through raisePathFault so that a missing folder is reported apart from
// a missing file.
std::string readWholeFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) raisePathFault(path, errno);
  // The Closer's destructor closes the descriptor on every exit, including a fault raised out of
  // the read loop.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  std::string bytes;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      platform::raiseFileFault(errno);
    }
    if (n == 0) break;
    bytes.append(buf, static_cast<size_t>(n));
  }
  return bytes;
}

// A missing file and a missing folder are different faults for the user.
void raisePathFault(const std::string& path, int err) {
  // Only ENOENT on a path with a slash after its first character is checked further. The parent is
  // stat'ed, and if it is missing or not a directory the path-not-found fault is raised. For
  // "/data/x.fix" with no /data that is path-not-found. For "x.fix", "/x.fix" or any other errno
  // it is the plain file fault.
  if (err == ENOENT) {
    const size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0) {
      struct stat st {};
      if (stat(path.substr(0, slash).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        // The errno is recorded before the path fault is raised, because that fault carries no
        // errno of its own.
        platform::setLastSystemError(err);
        platform::raiseFault(platform::kFaultPathNotFound);
      }
    }
  }
  platform::raiseFileFault(err);
}

// Loops pread until n bytes are read or end of file is reached, retrying on EINTR. Any shortfall
// is zero-filled and the count actually read is returned. For example, 512 bytes asked of a
// 300-byte file return 300, with bytes 300 to 511 set to 0.
size_t readAt(int fd, void* buf, size_t n, int64_t off) {
  auto* p = static_cast<uint8_t*>(buf);
  size_t done = 0;
  while (done < n) {
    const ssize_t k = pread(fd, p + done, n - done, static_cast<off_t>(off + static_cast<int64_t>(done)));
    if (k < 0) {
      if (errno == EINTR) continue;
      platform::raiseFileFault(errno);
    }
    if (k == 0) break;
    done += static_cast<size_t>(k);
  }
  if (done < n) std::memset(p + done, 0, n - done);
  return done;
}

// Loops until all n bytes are written, retrying on EINTR. A write that returns 0 is raised as
// ENOSPC so the loop cannot spin.
void writeAt(int fd, const void* buf, size_t n, int64_t off) {
  const auto* p = static_cast<const uint8_t*>(buf);
  size_t done = 0;
  while (done < n) {
    const ssize_t k = platform::writeFileAt(fd, p + done, n - done, off + static_cast<int64_t>(done));
    if (k < 0) {
      if (errno == EINTR) continue;
      platform::raiseFileFault(errno);
    }
    if (k == 0) platform::raiseFileFault(ENOSPC);
    done += static_cast<size_t>(k);
  }
}

int64_t fileLength(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0) platform::raiseFileFault(errno);
  return static_cast<int64_t>(st.st_size);
}

// An empty target is refused before any temporary is made. createTempBeside fills temp_ with the
// temporary's name and returns its descriptor. Its failure is reported against the target's path,
// so a missing folder shows as path-not-found.
ReplaceFile::ReplaceFile(const std::string& target) : target_(target) {
  if (target.empty()) platform::raiseFault(platform::kFaultBadFileName);
  fd_ = platform::createTempBeside(target, temp_);
  if (fd_ < 0) raisePathFault(target, errno);
}

// Unless detach or commit has run, the temporary is closed and deleted here, so a fault between
// construction and commit leaves the target untouched.
ReplaceFile::~ReplaceFile() { discard(); }

// Can be called repeatedly: afterwards fd_ is -1 and temp_ is empty, so a second call does
// nothing.
void ReplaceFile::discard() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (!temp_.empty()) unlink(temp_.c_str());
  temp_.clear();
}

// fd_ is set to -1 before close, so the discard on close failure cannot close the descriptor
// twice. On success temp_ is swapped out, so the destructor no longer deletes the temporary and
// the caller owns its name.
std::string ReplaceFile::detach() {
  const int fd = fd_;
  fd_ = -1;
  if (close(fd) != 0) {
    const int err = errno;
    discard();
    platform::raiseFileFault(err);
  }
  std::string name;
  name.swap(temp_);
  return name;
}

// After detach, temp_ is empty, so if the rename fails the temporary is unlinked here explicitly
// before the fault is raised.
void ReplaceFile::commit() {
  const std::string temp = detach();
  if (rename(temp.c_str(), target_.c_str()) != 0) {
    const int err = errno;
    unlink(temp.c_str());
    platform::raiseFileFault(err);
  }
}

}  // namespace fixio

// ---- rows ------------------------------------------------------------------------
void FixLine::redim(int64_t xlo, int64_t xhi, int64_t blo, int64_t bhi, float fill) {
  // Empty ranges are refused before the delegated redim. The third dimension is always 1..1.
  if (xhi < xlo || bhi < blo) platform::raiseFault(platform::kFaultSubscript);
  ImageMatrix::redim(xlo, xhi, blo, bhi, 1, 1, fill);
}

// ---- the handle table ----------------------------------------------------------------
namespace {

// The largest value of int16_t, so that every handle fits the 16-bit Lun.
constexpr int kMaxHandles = 32767;
std::vector<int> g_handles;  // descriptor of handle k at k - 1, -1 when free

// Handle 0, negative handles and handles beyond the table give -1, the same as a free slot, so
// callers test only for a negative result.
int descriptorOf(int16_t lun) {
  if (lun < 1 || static_cast<size_t>(lun) > g_handles.size()) return -1;
  return g_handles[static_cast<size_t>(lun) - 1];
}

// Returns the lowest free slot first. For example, with handles 1 and 3 in use it returns 2. The
// table grows only when no slot is free and never shrinks. A new slot holds -1 until the caller
// stores its descriptor, so a failed open leaves it free.
int16_t nextFreeHandle() {
  for (size_t k = 0; k < g_handles.size(); ++k)
    if (g_handles[k] < 0) return static_cast<int16_t>(k + 1);
  // Fault 67 once all 32767 slots are in use.
  if (g_handles.size() >= static_cast<size_t>(kMaxHandles)) platform::raiseFault(67, "Zu viele Dateien");
  g_handles.push_back(-1);
  return static_cast<int16_t>(g_handles.size());
}

// Does nothing for a free or invalid handle. The slot is cleared before close, and close's result
// is not checked.
void releaseHandle(int16_t lun) {
  const int fd = descriptorOf(lun);
  if (fd < 0) return;
  g_handles[static_cast<size_t>(lun) - 1] = -1;
  close(fd);
}

// Releases the row buffer on every way out.
struct FilRowBufGuard {
  const FIXHeader& hdr;
  ~FilRowBufGuard() { FIXRowBufFree(hdr); }
};

}  // namespace

// ---- FIXFilInit -------------------------------------------------------------------
namespace {

// FIXFilInit's checks: false with the code set, or the file's length in S.
bool filInitLength(FIXHeader& Hdr, int64_t& S) {
  double bits = 0;
  int32_t X = 0, Y = 0, NoB = 0;
  FIXHdrCheck(Hdr, bits, X, Y, NoB);
  if (FIXErrCode != 0) return false;
  // R is the byte length of one row slot for this storage type and width.
  const int64_t R = FIXSlotLen(FIXTypeOf(Hdr.ImgDTyp.str()), X);
  const int64_t B = Hdr.ImgNofB.lo;  // the field as checked: at most 255, a negative count kept
  // The field may hold any 32-bit count: the product is formed wide enough
  // that a lying count cannot overflow it.
  const __int128 wide = static_cast<__int128>(B) * Y * R + 512;
  // Files must fit a signed 32-bit length. For example, 255 bands of 262144 rows with 32-byte
  // slots give 2,139,095,552 bytes and pass, while 64-byte slots give 4,278,190,592 and return 51.
  if (wide > 2147483647) {
    FIXErrCode = 51;
    return false;
  }
  // A negative band count reserves no pixel rows: the file is the header alone.
  S = wide < 512 ? 512 : static_cast<int64_t>(wide);
  return true;
}

// FIXFilInit's file: the header and S bytes reserved, written under a
// temporary name beside Fil; the caller renames or keeps it.
void filInitWrite(FIXHeader& Hdr, fixio::ReplaceFile& file, int64_t S, platform::StatusSink* Status) {
  // Stamps the library version into the caller's Hdr, so the header in memory matches what is
  // written.
  Hdr.ImgTyp2 = FIXLIB_VERSION;
  uint8_t disk[512];
  FIXHdrToBytes(Hdr, disk);
  fixio::writeAt(file.fd(), disk, sizeof disk, 0);
  if (Status) {
    char mb[64];
    // The size is shown in MiB with two decimals and the locale's separator. For example, S =
    // 12,288,512 gives "11.72", shown as "11,72" where the separator is a comma.
    std::snprintf(mb, sizeof mb, "%.2f", static_cast<double>(S) / 1048576.0);
    Status->setText("Bilddatei initialisieren: " + platform::withLocaleSeparator(mb) +
                    " MB Dateispeicher werden reserviert ...");
    Status->refresh();
  }
  // A single zero byte at S - 1 extends the file to S bytes without writing the pixel area. The
  // unwritten gap reads back as zeros. For S = 512 the header alone is the file and nothing more
  // is written.
  if (S > 512) {
    const uint8_t zero = 0;
    fixio::writeAt(file.fd(), &zero, 1, S - 1);
  }
}

void filInitDone(platform::StatusSink* Status) {
  if (Status) {
    Status->setText("Bilddatei fertig initialisiert.");
    Status->refresh();
  }
}

}  // namespace

// A failed check returns with its code set before any file is created. Any fault after that leaves
// the temporary to ReplaceFile's destructor, which deletes it, and Fil is unchanged. The progress
// sink is not used.
void FIXFilInit(FIXHeader& Hdr, const std::string& Fil, platform::StatusSink* Status, platform::ProgressSink*) {
  FIXErrCode = 0;
  try {
    int64_t S = 0;
    if (!filInitLength(Hdr, S)) return;
    // The new file replaces an old one only once it is complete.
    fixio::ReplaceFile file(Fil);
    filInitWrite(Hdr, file, S, Status);
    file.commit();
    filInitDone(Status);
  } catch (...) {
    FIXTrapFault(59);
  }
}

// ---- target files written row by row -------------------------------------------------
namespace {

// A mount or commit without a new file: the bad-file-name fault, trapped.
void noNewFile() {
  // The fault is raised and caught at once, so FIXErrCode is set through FIXTrapFault like any
  // other failure.
  try {
    platform::raiseFault(platform::kFaultBadFileName);
  } catch (...) {
    FIXTrapFault(59);
  }
}

}  // namespace

// Destruction without commit releases any mounted handle and deletes the unfinished temporary. The
// target is never touched.
FixTargetFile::~FixTargetFile() { discard(); }

void FixTargetFile::init(FIXHeader& Hdr, platform::StatusSink* Status, platform::ProgressSink*) {
  // Drops any earlier temporary or handle first, so init can be repeated on the same object.
  discard();
  FIXErrCode = 0;
  try {
    int64_t S = 0;
    if (!filInitLength(Hdr, S)) return;
    fixio::ReplaceFile file(target_);
    filInitWrite(Hdr, file, S, Status);
    // detach keeps the finished temporary under its own name instead of renaming it. The target
    // stays unchanged until commit. If init fails, temp_ stays empty and a later mount is refused.
    temp_ = file.detach();
    filInitDone(Status);
  } catch (...) {
    FIXTrapFault(59);
  }
}

void FixTargetFile::clear(FIXHeader& Hdr, platform::StatusSink* Status, platform::ProgressSink* Progress) {
  discard();
  FIXErrCode = 0;
  try {
    // Creates a fresh temporary beside the target. FIXFilClear then writes its zero rows into that
    // file by name. temp_ is set before FIXFilClear runs, whatever its outcome.
    fixio::ReplaceFile file(target_);
    temp_ = file.detach();
  } catch (...) {
    FIXTrapFault(59);
    return;
  }
  FIXFilClear(Hdr, temp_, Status, Progress);
}

void FixTargetFile::mount(FIXHeader& Hdr, int16_t& Lun) {
  Lun = 0;
  FIXErrCode = 0;
  // Mounted once, after a successful init: anything else is the caller's fault.
  if (temp_.empty() || lun_ != 0) return noNewFile();
  FIXFilMount(Hdr, Lun, temp_);
  // On a failed mount FIXFilMount leaves Lun at 0, so lun_ stays 0 and mount can be tried again.
  lun_ = Lun;
}

void FixTargetFile::commit(FIXHeader& Hdr) {
  FIXErrCode = 0;
  if (temp_.empty()) return noNewFile();
  if (lun_ != 0) {
    const int16_t lun = lun_;
    // lun_ is cleared before dismounting, so the later discard does not release a handle that
    // FIXFilDismount has already closed.
    lun_ = 0;
    FIXFilDismount(Hdr, lun);
    if (FIXErrCode != 0) {
      // A header that could not be written leaves the handle open.
      releaseHandle(lun);
      discard();
      return;
    }
  }
  try {
    // temp_ is cleared only after the rename succeeds. On failure the trap sets the code and
    // discard deletes the temporary, keeping that code.
    if (rename(temp_.c_str(), target_.c_str()) != 0) platform::raiseFileFault(errno);
    temp_.clear();
  } catch (...) {
    FIXTrapFault(59);
    discard();
  }
}

void FixTargetFile::discard() {
  // FIXErrCode is saved and restored, so a discard after a failure leaves the failure's code for
  // the caller.
  const uint8_t code = FIXErrCode;
  if (lun_ != 0) releaseHandle(lun_);
  lun_ = 0;
  if (!temp_.empty()) unlink(temp_.c_str());
  temp_.clear();
  FIXErrCode = code;
}

// ---- FIXFilClear -------------------------------------------------------------------
void FIXFilClear(FIXHeader& Hdr, const std::string& Fil, platform::StatusSink* Status,
                 platform::ProgressSink* Progress) {
  // Overwrites every row slot of every band with zeros at the offsets FIXRowOffset gives, opening
  // Fil read-write and creating it if missing. The 512 header bytes are not written.
  FIXErrCode = 0;
  int fd = -1;
  try {
    FilRowBufGuard guard{Hdr};
    double bits = 0;
    int32_t X = 0, Y = 0, NoB = 0;
    FIXHdrCheck(Hdr, bits, X, Y, NoB);
    if (FIXErrCode != 0) return;
    if (Progress) {
      Progress->setMin(0);
      // One progress step per row, on a scale of (Y + 16) / 16. For Y = 1000 the maximum is 63.5.
      Progress->setMax((Y + 16.0) / 16.0);
      Progress->setValue(0);
    }
    if (Status) Status->setText("Fixbildband wird gelöscht.");
    fd = open(Fil.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) fixio::raisePathFault(Fil, errno);
    const FixDType t = FIXTypeOf(Hdr.ImgDTyp.str());
    FIXRowBufAlloc(Hdr, X);
    const int64_t R = FIXSlotLen(t, X);
    const std::vector<uint8_t> zeros(static_cast<size_t>(R), 0);
    for (int32_t b = 1; b <= NoB; ++b) {
      const std::string title = "Fixbilddatei (Band " + FIXDescRoman(b) + ") löschen";
      for (int32_t r = 1; r <= Y; ++r) {
        // For a zero-length slot nothing is written, but the row loop still runs so progress and
        // cancellation behave the same.
        if (R > 0) fixio::writeAt(fd, zeros.data(), static_cast<size_t>(R), FIXRowOffset(R, Y, b, r));
        // When FIXProgressLine reports true, clearing stops: rows already done stay zeroed, later
        // ones are unchanged, and the guard still frees the row buffer.
        if (Progress && FIXProgressLine(r, title, Status, Progress)) {
          close(fd);
          return;
        }
      }
    }
    // fd is set to -1 before close, so a failing close is raised without the catch closing the
    // descriptor a second time.
    const int f = fd;
    fd = -1;
    if (close(f) != 0) platform::raiseFileFault(errno);
    if (Progress) Progress->setValue(0);
    if (Status) Status->setText("Fixbilddatei gelöscht.");
  } catch (...) {
    if (fd >= 0) close(fd);
    FIXTrapFault(59);
  }
}

// ---- mount, dismount, close, kill ------------------------------------------------------
void FIXFilMount(FIXHeader& Hdr, int16_t& Lun, const std::string& Fil) {
  FIXErrCode = 0;
  Lun = 0;
  try {
    // The handle is reserved before the open, and the descriptor is stored in its slot at once.
    // Every later failure then closes the file through releaseHandle.
    const int16_t handle = nextFreeHandle();
    // With O_CREAT a missing Fil is created empty by this open and then refused with 38.
    const int fd = open(Fil.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) fixio::raisePathFault(Fil, errno);
    g_handles[static_cast<size_t>(handle) - 1] = fd;
    Lun = handle;
    if (fixio::fileLength(fd) == 0) {
      FIXErrCode = 38;
    } else {
      uint8_t disk[512];
      // A file shorter than 512 bytes is zero-filled past its end. The count read is passed on to
      // FIXHdrFromBytes.
      const size_t n = fixio::readAt(fd, disk, sizeof disk, 0);
      FIXHdrFromBytes(Hdr, disk, n);
      FIXHdrConvertOld(Hdr);
      double bits = 0;
      int32_t X = 0, Y = 0, NoB = 0;
      FIXHdrCheck(Hdr, bits, X, Y, NoB);
      // The mount reports the first failure of the check's order reversed.
      if (Y > FIXMAXCOREY) FIXErrCode = 44;
      if (Y < 1) FIXErrCode = 43;
      if (X > FIXMAXCOREX) FIXErrCode = 42;
      if (X < 1) FIXErrCode = 41;
      if (!(Hdr.ImgType == "FIXIMAGE")) FIXErrCode = 40;
      // Rows are read at computed offsets: a file shorter than its header
      // promises for the bands the mount reads is refused as the whole-image
      // readers refuse it, before any row is allocated.
      if (FIXErrCode == 0) {
        const int64_t R = FIXSlotLen(FIXTypeOf(Hdr.ImgDTyp.str()), X);
        // The length needed is 512 + NoB * Y * R, computed in 64 bits. For example, NoB = 3, Y =
        // 1000 and R = 4096 need at least 12,288,512 bytes, otherwise the mount returns 52.
        if (fixio::fileLength(fd) < 512 + static_cast<int64_t>(NoB) * Y * R) FIXErrCode = 52;
      }
    }
    // Any error frees the handle and resets Lun to 0. Hdr keeps whatever was read from the file.
    if (FIXErrCode != 0) {
      releaseHandle(Lun);
      Lun = 0;
    }
  } catch (...) {
    // Lun may still be 0 if the fault came before the handle was stored. releaseHandle(0) does
    // nothing.
    releaseHandle(Lun);
    Lun = 0;
    FIXTrapFault(59);
  }
}

// Writes Hdr back as the file's header at offset 0, stamped with the library version, then frees
// the slot before closing. An unknown handle raises bad-file-name.
void FIXFilDismount(FIXHeader& Hdr, int16_t Lun) {
  FIXErrCode = 0;
  try {
    const int fd = descriptorOf(Lun);
    if (fd < 0) platform::raiseFault(platform::kFaultBadFileName);
    Hdr.ImgTyp2 = FIXLIB_VERSION;
    uint8_t disk[512];
    FIXHdrToBytes(Hdr, disk);
    fixio::writeAt(fd, disk, sizeof disk, 0);
    // If the header write faults, this line is not reached, so the slot and the descriptor stay
    // held.
    g_handles[static_cast<size_t>(Lun) - 1] = -1;
    if (close(fd) != 0) platform::raiseFileFault(errno);
  } catch (...) {
    FIXTrapFault(59);
  }
}

// Closes without writing the header back. The header argument is not used.
void FIXFilClose(const FIXHeader&, int16_t Lun) {
  FIXErrCode = 0;
  releaseHandle(Lun);
}

void FIXFilCloseAll() {
  // Visits every slot. Free ones are skipped by releaseHandle, the table keeps its size, and
  // FIXErrCode is not changed.
  for (size_t k = 0; k < g_handles.size(); ++k) releaseHandle(static_cast<int16_t>(k + 1));
}

void FIXFilKill(const FIXHeader&, const std::string& Fil) {
  FIXErrCode = 0;
  try {
    // An empty name, and a file already absent (ENOENT), both count as success.
    if (Fil.empty()) return;
    if (unlink(Fil.c_str()) != 0 && errno != ENOENT) platform::raiseFileFault(errno);
  } catch (...) {
    FIXTrapFault(59);
  }
}

// ---- rows --------------------------------------------------------------------------
void FIXLinClear(FIXHeader& Hdr, FixLine& Lin, const FixBandValues& Val) {
  FIXErrCode = 0;
  try {
    double bits = 0;
    int32_t X = 0, Y = 0, NoB = 0;
    FIXHdrCheck(Hdr, bits, X, Y, NoB);
    if (FIXErrCode != 0) return;
    const float clear = FIXClearValue;
    // A given value set with no entries is refused. Otherwise each band without its own value gets
    // FIXClearValue.
    if (Val.given && Val.n <= 0) platform::raiseFault(platform::kFaultSubscript);
    Lin.redimRow(X, NoB, clear);
    for (int32_t b = 1; b <= NoB; ++b) {
      const float v = Val.given && Val.has(b) ? Val(b) : clear;
      // Each band row has 16 margin cells on each side. Only the X pixels after the left margin
      // are set, and the margins keep the clear value from redimRow.
      float* p = Lin.band(b) + 16;
      for (int32_t x = 0; x < X; ++x) p[x] = v;
    }
  } catch (...) {
    FIXTrapFault(59);
  }
}

void FIXLinGet(FIXHeader& Hdr, FixLine& Lin, int16_t Lun, int32_t Row) {
  FIXErrCode = 0;
  try {
    const float m = FIXClearValue;
    FilRowBufGuard guard{Hdr};
    double bits = 0;
    int32_t X = 0, Y = 0, NoB = 0;
    FIXHdrCheck(Hdr, bits, X, Y, NoB);
    // Checked after FIXHdrCheck, so a bad row number overrides the check's code, and 56 overrides
    // 55.
    if (Row < 1) FIXErrCode = 55;
    if (Row > Y) FIXErrCode = 56;
    if (FIXErrCode != 0) return;
    const FixDType t = FIXTypeOf(Hdr.ImgDTyp.str());
    // Pixels start at 0.0. For the VOID type nothing is decoded, so they stay 0.
    Lin.redimRow(X, NoB, 0.0f);
    FIXRowBufAlloc(Hdr, X);
    uint8_t* buf = FIXRowBufData(t);
    const int64_t P = FIXPackedLen(t, X), R = FIXSlotLen(t, X);
    const int fd = descriptorOf(Lun);
    for (int32_t b = 1; b <= NoB; ++b) {
      // A read that fails is skipped: the buffer keeps what it held.
      if (P > 0 && fd >= 0) {
        try {
          fixio::readAt(fd, buf, static_cast<size_t>(P), FIXRowOffset(R, Y, b, Row));
        } catch (...) {
        }
      }
      float* row = Lin.band(b);
      // The two 16-cell margins are set to FIXClearValue on every read. The row must therefore
      // hold X + 32 cells.
      for (int x = 0; x < 16; ++x) row[x] = m;
      for (int64_t x = X + 16; x < X + 32; ++x) row[x] = m;
      if (t != FIXT_VOI && buf) FIXDecodeRow(t, FixCodec::Row, buf, X, row + 16);
    }
  } catch (...) {
    FIXTrapFault(59);
  }
}

void FIXLinPut(FIXHeader& Hdr, const FixLine& Lin, int16_t Lun, int32_t Row, uint8_t Band) {
  FIXErrCode = 0;
  try {
    FilRowBufGuard guard{Hdr};
    double bits = 0;
    int32_t X = 0, Y = 0, NoB = 0;
    FIXHdrCheck(Hdr, bits, X, Y, NoB);
    if (Row < 1) FIXErrCode = 55;
    if (Row > Y) FIXErrCode = 56;
    // Evaluated last, so a band number above NoB reports 54 over any row code.
    if (Band > NoB) FIXErrCode = 54;
    if (FIXErrCode != 0) return;
    // Band 0 writes all bands 1 to NoB; any other value writes only that band.
    const int32_t first = Band == 0 ? 1 : Band, last = Band == 0 ? NoB : Band;
    const FixDType t = FIXTypeOf(Hdr.ImgDTyp.str());
    FIXRowBufAlloc(Hdr, X);
    uint8_t* buf = FIXRowBufData(t);
    const int64_t P = FIXPackedLen(t, X), R = FIXSlotLen(t, X);
    const int fd = descriptorOf(Lun);
    for (int32_t b = first; b <= last; ++b) {
      // Lin must cover pixels 1 to X in every band written, otherwise a subscript fault is raised
      // before anything is written for that band.
      if (!Lin.contains(1, b) || !Lin.contains(X, b)) platform::raiseFault(platform::kFaultSubscript);
      // A zero-length packed row (VOID) writes nothing and needs no mounted handle.
      if (P == 0) continue;
      if (fd < 0) platform::raiseFault(platform::kFaultBadFileName);
      // The offset 1 - xlo points at pixel 1. If xlo is -15 that is 16, the same cell FIXLinGet
      // fills at row + 16.
      FIXEncodeRow(t, FixCodec::Row, Lin.band(b) + (1 - Lin.xlo()), X, buf);
      fixio::writeAt(fd, buf, static_cast<size_t>(P), FIXRowOffset(R, Y, b, Row));
    }
  } catch (...) {
    FIXTrapFault(59);
  }
}
