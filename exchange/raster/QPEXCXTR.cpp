/*
 * Converts files chosen through open and save dialogs without touching any image store. One
 * conversion rewrites each run of CR and LF bytes as a single CR LF; the other reverses every
 * fixed-size byte group. The line-end path maps the whole source into a WholeFile buffer, then
 * streams converted pieces through a bounded chunk to the truncated target, polling DIPBasProgress
 * every 10,000 bytes. The byte-order path reads 1,000,000-byte blocks, swaps them with
 * EXCXtrSwapBlock and writes them back at unchanged offsets, checking FIXAbortSignal after each.
 * Both public entries run their work inside HPTrapInRunGeneration.
 */
#include "exchange/raster/QPEXCXTR.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/HFSERVICES.h"
#include "core/HP.h"
#include "core/QDGLOBAL.h"
#include "core/QPDIPBAS_stores.h"
#include "core/QPSUBDAT.h"
#include "fixlib/FIXLIB.h"
#include "platform/events.h"
#include "platform/fault.h"

namespace {

constexpr size_t kBlock = 1000000;
constexpr size_t kProgressStep = 10000;
constexpr size_t kIoPiece = 1 << 20;

// The byte count shown by the poll (beyond 32 bits it stays at the largest).
int32_t progressCount(size_t n) { return static_cast<int32_t>(std::min<size_t>(n, INT32_MAX / 20 * 20)); }

// The whole-file buffer of the line-end conversion: fresh pages on demand,
// without zeroing them first, in huge pages where the system offers them.
class WholeFile {
 public:
  explicit WholeFile(size_t n) : n_(n) {
    p_ = ::mmap(nullptr, n_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // A failed mapping raises the out-of-memory fault. The madvise call that follows is only a
    // hint, and its result is not checked.
    if (p_ == MAP_FAILED) platform::raiseFault(platform::kFaultOutOfMemory);
    ::madvise(p_, n_, MADV_HUGEPAGE);
  }
  ~WholeFile() { ::munmap(p_, n_); }
  WholeFile(const WholeFile&) = delete;
  WholeFile& operator=(const WholeFile&) = delete;
  uint8_t* data() { return static_cast<uint8_t*>(p_); }
  size_t size() const { return n_; }

 private:
  void* p_ = nullptr;
  size_t n_ = 0;
};

void xtrStatus(const std::string& text) { HFSStatus(text); }

// Closes its descriptor on every way out of crlf and msb2lsb, including the early returns on
// abort.
struct XtrFd {
  int fd = -1;
  ~XtrFd() {
    if (fd >= 0) ::close(fd);
  }
};

int openSource(const std::string& path) {
  // Non-blocking: a FIFO must not hang the open; only regular files are read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) fixio::raisePathFault(path, errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    platform::raiseFault(platform::kFaultPathFileAccess);
  }
  return fd;
}

bool sameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  // The error_code overload reports a missing path, such as a target not yet created, as false
  // rather than throwing.
  return std::filesystem::equivalent(a, b, ec) && !ec;
}

// Only whole groups are reversed: with n = 10 and G = 4, bytes 0-3 and 4-7 are reversed and bytes
// 8-9 stay. Sizes 16 and 32 use this generic form.
template <size_t G>
void swapGroups(uint8_t* p, size_t n) {
  for (size_t i = 0; i + G <= n; i += G) std::reverse(p + i, p + i + G);
}

template <>
void swapGroups<2>(uint8_t* p, size_t n) {
  for (size_t i = 0; i + 2 <= n; i += 2) {
    uint16_t v;
    // Copying in and out with memcpy avoids unaligned loads at an arbitrary block address.
    std::memcpy(&v, p + i, 2);
    v = __builtin_bswap16(v);
    std::memcpy(p + i, &v, 2);
  }
}
template <>
void swapGroups<4>(uint8_t* p, size_t n) {
  for (size_t i = 0; i + 4 <= n; i += 4) {
    uint32_t v;
    std::memcpy(&v, p + i, 4);
    v = __builtin_bswap32(v);
    std::memcpy(p + i, &v, 4);
  }
}
template <>
void swapGroups<8>(uint8_t* p, size_t n) {
  for (size_t i = 0; i + 8 <= n; i += 8) {
    uint64_t v;
    std::memcpy(&v, p + i, 8);
    v = __builtin_bswap64(v);
    std::memcpy(p + i, &v, 8);
  }
}

void crlf() {
  FIXErrCode = 0;
  const char* filter = "Textdateien|*.txt|Listendateien *.xyz|*.xyz";
  const std::string src = SUBDatOpenDialog("Cr zu CrLf konvertieren, Quelldatei", filter);
  // Both 90 and 91 from the dialog count as cancelled here.
  if (FIXErrCode == 90 || FIXErrCode == 91) {
    xtrStatus("Listenkonvertierung: Abgebrochen");
    return;
  }
  FIXErrCode = 0;
  const std::string dst = SUBDatSaveDialog("Cr zu CrLf konvertieren, Zieldatei", filter);
  if (FIXErrCode == 90 || FIXErrCode == 91) {
    xtrStatus("Cr zu CrLf konvertieren: Abgebrochen");
    return;
  }
  FIXErrCode = 0;
  XtrFd in;
  in.fd = openSource(src);
  // The target is truncated on opening: it must not be the source.
  if (sameFile(src, dst)) platform::raiseFault(platform::kFaultPermission);
  const int64_t L = fixio::fileLength(in.fd);
  // An empty source could not be mapped either, since a zero-length mmap fails.
  if (L <= 0) platform::raiseFault(platform::kFaultInputPastEnd);
  XtrFd out;
  out.fd = ::open(dst.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (out.fd < 0) fixio::raisePathFault(dst, errno);

  WholeFile whole(static_cast<size_t>(L));
  uint8_t* const buf = whole.data();
  const size_t n = whole.size();
  platform::ProgressSink& bar = HFS().ProgressBar1();
  // The bar's scale: a 1,000,000-byte file gives (1000000 + 100) / 20 = 50005.
  bar.setMax(static_cast<double>((L + 100) / 20));

  // Pass 1 reads in large pieces; the poll still sees every multiple of
  // 10,000 bytes.
  const char* t1 = "Cr zu CrLf konvertieren/temporär lesen (Pass 1)";
  for (size_t p = 0; p < n;) {
    const size_t len = std::min(kIoPiece, n - p);
    fixio::readAt(in.fd, buf + p, len, static_cast<int64_t>(p));
    // Polls each multiple of 10,000 in (p, p + len]. The first piece polls 10,000 to 1,040,000 and
    // the next starts at 1,050,000, so none is missed or repeated. An abort here leaves the target
    // empty.
    for (size_t q = (p / kProgressStep + 1) * kProgressStep; q <= p + len; q += kProgressStep)
      if (DIPBasProgress(progressCount(q), t1) != 0) return;
    p += len;
  }

  // Passes 2 and 3 (every LF taken as CR, each CR of a run but the last
  // dropped) are folded into pass 4: a byte of a run of CR and LF bytes is
  // written as CR LF only when it ends the run.
  xtrStatus("Cr zu CrLf konvertieren: Zeilenumbrüche feststellen (Pass 2)");
  xtrStatus("Cr zu CrLf konvertieren: Mehrfachzeilenumbrüche tilgen (Pass 3)");
  const char* t4 = "Cr zu CrLf konvertieren/einzelne Cr und Lf in CrLf konvertieren (Pass 4)";
  bar.setMax(static_cast<double>((L + 100) / 20));
  // Twice the piece size, because each lone CR or LF becomes two bytes.
  std::vector<uint8_t> chunk(2 * kIoPiece);
  int64_t pos = 0;
  const auto isEnd = [](uint8_t b) { return b == 13 || b == 10; };
  for (size_t k = 0; k < n;) {
    const size_t end = std::min(n, k + kIoPiece);
    size_t w = 0;
    for (size_t e = k; e < end;) {
      // On abort, the bytes converted so far in this piece are written first, so the target holds
      // the conversion of the source up to e.
      if (e % kProgressStep == 0 && DIPBasProgress(progressCount(e), t4) != 0) {
        fixio::writeAt(out.fd, chunk.data(), w, pos);
        return;
      }
      const size_t stop = std::min(end, (e / kProgressStep + 1) * kProgressStep);
      for (; e < stop; ++e) {
        const uint8_t b = buf[e];
        // Bytes above 13 skip the line-end test; every other byte that is neither CR nor LF is
        // copied as well.
        if (b > 13 || !isEnd(b)) {
          chunk[w++] = b;
        } else if (e + 1 == n || !isEnd(buf[e + 1])) {
          chunk[w++] = 13;
          chunk[w++] = 10;
        }
      }
    }
    fixio::writeAt(out.fd, chunk.data(), w, pos);
    pos += static_cast<int64_t>(w);
    k = end;
  }
  bar.setValue(0);
  xtrStatus("Listen-Windows-Konvertierung: Fertig.");
}

const char* titleOf(int32_t g) {
  switch (g) {
    case 2: return "MSB First zu LSB First konvertieren, 2-byteweise";
    case 4: return "MSB First zu LSB First konvertieren, 4-byteweise (Single)";
    case 8: return "MSB First zu LSB First konvertieren, 8-byteweise (Double)";
    case 16: return "MSB First zu LSB First konvertieren, 16-byteweise";
    case 32: return "MSB First zu LSB First konvertieren, 32-byteweise";
    // Null marks an unsupported group size, which msb2lsb reports as 98.
    default: return nullptr;
  }
}

void msb2lsb(int32_t g) {
  const char* t = titleOf(g);
  if (t == nullptr) {
    FIXErrCode = 98;
    return;
  }
  const std::string title = t;
  const char* filter = "Alle Dateien|*.*|Rohdaten-Bilder|*.raw|GridFloat-Dateien|*.flt|Bin-Dateien|*.bin";
  const std::string src = SUBDatOpenDialog(title + ": Quelldatei", filter);
  // Only 91 counts as cancelled; any other nonzero code ends the conversion silently.
  if (FIXErrCode == 91) {
    xtrStatus(title + " abgebrochen");
    return;
  }
  if (FIXErrCode != 0) return;
  const std::string dst = SUBDatSaveDialog(title + ": Zieldatei", filter);
  if (FIXErrCode == 91) {
    xtrStatus(title + " abgebrochen");
    return;
  }
  if (FIXErrCode != 0) return;

  XtrFd in;
  in.fd = openSource(src);
  // Opened without truncation, so that a file converted into itself is read
  // block by block before each block is written back.
  XtrFd out;
  out.fd = ::open(dst.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (out.fd < 0) fixio::raisePathFault(dst, errno);
  const int64_t L = fixio::fileLength(in.fd);
  // Whole blocks come first: L = 2,500,000 gives n = 2 and a 500,000-byte rest at offset
  // 2,000,000.
  const int64_t n = L / static_cast<int64_t>(kBlock);
  platform::ProgressSink& bar = HFS().ProgressBar1();
  bar.setMax(static_cast<double>(n + 1));
  std::vector<uint8_t> block(kBlock);
  for (int64_t k = 1; k <= n; ++k) {
    const int64_t off = (k - 1) * static_cast<int64_t>(kBlock);
    // Each block is read before it is written back at the same offset, and the blocks do not
    // overlap, so a file converted into itself works.
    fixio::readAt(in.fd, block.data(), kBlock, off);
    EXCXtrSwapBlock(block.data(), kBlock, g);
    fixio::writeAt(out.fd, block.data(), kBlock, off);
    xtrStatus(title + ", 1000000-Byte-Block " + std::to_string(k) + " von " + std::to_string(n) + " ...");
    bar.setValue(static_cast<double>(k));
    HFS().Refresh();
    platform::doEvents();
    // An abort returns before the final truncation, so the target keeps any longer old tail.
    if (FIXAbortSignal == -1) {
      FIXAbortSignal = 0;
      FIXErrCode = 90;
      xtrStatus(title + ": abgebrochen.");
      GLBAbortSeen = -1;
      return;
    }
  }
  xtrStatus(title + " ... letzte 1000000 Bytes ...");
  const int64_t off = n * static_cast<int64_t>(kBlock);
  const auto rest = static_cast<size_t>(L - off);
  if (rest > 0) {
    fixio::readAt(in.fd, block.data(), rest, off);
    EXCXtrSwapBlock(block.data(), rest, g);  // an incomplete last group stays as it is
    fixio::writeAt(out.fd, block.data(), rest, off);
  }
  // Cuts a previously longer target down to the source's length.
  if (::ftruncate(out.fd, L) != 0) {
    platform::setLastSystemError(errno);
    platform::raiseFileFault(errno);
  }
  xtrStatus(title + ": Fertig.");
  bar.setValue(0);
  HFS().Refresh();
}

}  // namespace

void EXCXtrSwapBlock(uint8_t* block, size_t size, int32_t groupSize) {
  switch (groupSize) {
    case 2: swapGroups<2>(block, size); break;
    case 4: swapGroups<4>(block, size); break;
    case 8: swapGroups<8>(block, size); break;
    case 16: swapGroups<16>(block, size); break;
    case 32: swapGroups<32>(block, size); break;
    default: break;
  }
}

void EXCXtrCr2CrLf() { HPTrapInRunGeneration([] { crlf(); }); }

void EXCXtrMsb2Lsb(int32_t groupSize) { HPTrapInRunGeneration([&] { msb2lsb(groupSize); }); }
