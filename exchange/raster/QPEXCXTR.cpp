#include "exchange/raster/QPEXCXTR.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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

void status(const std::string& text) {
  platform::StatusSink& s = HFS().Text2();
  s.setText(text);
  s.refresh();
}

struct Fd {
  int fd = -1;
  ~Fd() {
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
  return std::filesystem::equivalent(a, b, ec) && !ec;
}

template <size_t G>
void swapGroups(uint8_t* p, size_t n) {
  for (size_t i = 0; i + G <= n; i += G) std::reverse(p + i, p + i + G);
}

template <>
void swapGroups<2>(uint8_t* p, size_t n) {
  for (size_t i = 0; i + 2 <= n; i += 2) {
    uint16_t v;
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
  if (FIXErrCode == 90 || FIXErrCode == 91) {
    status("Listenkonvertierung: Abgebrochen");
    return;
  }
  FIXErrCode = 0;
  const std::string dst = SUBDatSaveDialog("Cr zu CrLf konvertieren, Zieldatei", filter);
  if (FIXErrCode == 90 || FIXErrCode == 91) {
    status("Cr zu CrLf konvertieren: Abgebrochen");
    return;
  }
  FIXErrCode = 0;
  Fd in;
  in.fd = openSource(src);
  // The target is truncated on opening: it must not be the source.
  if (sameFile(src, dst)) platform::raiseFault(platform::kFaultPermission);
  const int64_t L = fixio::fileLength(in.fd);
  if (L <= 0) platform::raiseFault(platform::kFaultInputPastEnd);
  Fd out;
  out.fd = ::open(dst.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (out.fd < 0) fixio::raisePathFault(dst, errno);

  std::vector<uint8_t> buf(static_cast<size_t>(L));
  const size_t n = buf.size();
  platform::ProgressSink& bar = HFS().ProgressBar1();
  bar.setMax(static_cast<double>((L + 100) / 20));

  const char* t1 = "Cr zu CrLf konvertieren/temporär lesen (Pass 1)";
  for (size_t p = 0; p < n; p += kProgressStep) {
    const size_t len = std::min(kProgressStep, n - p);
    fixio::readAt(in.fd, buf.data() + p, len, static_cast<int64_t>(p));
    if ((p + len) % kProgressStep == 0 && DIPBasProgress(static_cast<int32_t>(p + len), t1) != 0) return;
  }

  status("Cr zu CrLf konvertieren: Zeilenumbrüche feststellen (Pass 2)");
  std::replace(buf.begin(), buf.end(), uint8_t{10}, uint8_t{13});
  status("Cr zu CrLf konvertieren: Mehrfachzeilenumbrüche tilgen (Pass 3)");
  for (size_t k = 1; k < n; ++k)
    if (buf[k - 1] == 13 && buf[k] == 13) buf[k - 1] = 10;

  const char* t4 = "Cr zu CrLf konvertieren/einzelne Cr und Lf in CrLf konvertieren (Pass 4)";
  bar.setMax(static_cast<double>((L + 100) / 20));
  std::vector<uint8_t> chunk;
  chunk.reserve(2 * kProgressStep);
  int64_t pos = 0;
  for (size_t k = 0; k < n; k += kProgressStep) {
    if (DIPBasProgress(static_cast<int32_t>(k), t4) != 0) return;
    const size_t end = std::min(n, k + kProgressStep);
    chunk.clear();
    for (size_t e = k; e < end; ++e) {
      const uint8_t b = buf[e];
      if (b == 10) continue;
      chunk.push_back(b);
      if (b == 13) chunk.push_back(10);
    }
    fixio::writeAt(out.fd, chunk.data(), chunk.size(), pos);
    pos += static_cast<int64_t>(chunk.size());
  }
  bar.setValue(0);
  status("Listen-Windows-Konvertierung: Fertig.");
}

const char* titleOf(int32_t g) {
  switch (g) {
    case 2: return "MSB First zu LSB First konvertieren, 2-byteweise";
    case 4: return "MSB First zu LSB First konvertieren, 4-byteweise (Single)";
    case 8: return "MSB First zu LSB First konvertieren, 8-byteweise (Double)";
    case 16: return "MSB First zu LSB First konvertieren, 16-byteweise";
    case 32: return "MSB First zu LSB First konvertieren, 32-byteweise";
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
  const char* filter = "Alle Dateien|*.*|Rohdaten-Bilder|*.raw|GridFlow-Dateien|*.flt|Bin-Dateien|*.bin";
  const std::string src = SUBDatOpenDialog(title + ": Quelldatei", filter);
  if (FIXErrCode == 91) {
    status(title + " abgebrochen");
    return;
  }
  if (FIXErrCode != 0) return;
  const std::string dst = SUBDatSaveDialog(title + ": Zieldatei", filter);
  if (FIXErrCode == 91) {
    status(title + " abgebrochen");
    return;
  }
  if (FIXErrCode != 0) return;

  Fd in;
  in.fd = openSource(src);
  // Opened without truncation, so that a file converted into itself is read
  // block by block before each block is written back.
  Fd out;
  out.fd = ::open(dst.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (out.fd < 0) fixio::raisePathFault(dst, errno);
  const int64_t L = fixio::fileLength(in.fd);
  const int64_t n = L / static_cast<int64_t>(kBlock);
  platform::ProgressSink& bar = HFS().ProgressBar1();
  bar.setMax(static_cast<double>(n + 1));
  std::vector<uint8_t> block(kBlock);
  for (int64_t k = 1; k <= n; ++k) {
    const int64_t off = (k - 1) * static_cast<int64_t>(kBlock);
    fixio::readAt(in.fd, block.data(), kBlock, off);
    EXCXtrSwapBlock(block.data(), kBlock, g);
    fixio::writeAt(out.fd, block.data(), kBlock, off);
    status(title + ", 1000000-Byte-Block " + std::to_string(k) + " von " + std::to_string(n) + " ...");
    bar.setValue(static_cast<double>(k));
    HFS().Refresh();
    platform::doEvents();
    if (FIXAbortSignal == -1) {
      FIXAbortSignal = 0;
      FIXErrCode = 90;
      status(title + ": abgebrochen.");
      GLBAbortSeen = -1;
      return;
    }
  }
  status(title + " ... letzte 1000000 Bytes ...");
  const int64_t off = n * static_cast<int64_t>(kBlock);
  const auto rest = static_cast<size_t>(L - off);
  if (rest > 0) {
    fixio::readAt(in.fd, block.data(), rest, off);
    EXCXtrSwapBlock(block.data(), rest, g);  // an incomplete last group stays as it is
    fixio::writeAt(out.fd, block.data(), rest, off);
  }
  if (::ftruncate(out.fd, L) != 0) {
    platform::setLastSystemError(errno);
    platform::raiseFileFault(errno);
  }
  status(title + ": Fertig.");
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
