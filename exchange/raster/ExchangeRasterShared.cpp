/*
 * Provides helpers the raster formats share. They are a read-only file read by byte offset with
 * zero fill past its end, a test for file-access fault numbers, the conversion of a failed
 * Fix-library step into a fault or status text, a guard that closes a mounted Fix file, and the
 * optional world-file write after an export. Several of them save FIXErrCode before calling other
 * routines and put it back afterwards, so cleanup never replaces the code the caller reports.
 */
#include "exchange/raster/ExchangeRasterShared.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "exchange/raster/QPEXCWRD.h"
#include "fixlib/FIXLIB.h"
#include "platform/fault.h"
#include "platform/fileopen.h"

namespace excraster {

ByteFile::ByteFile(const std::string& path) {
  fd_ = platform::openForReading(path);
  // An open failure raises the path fault with errno, so a constructed object always holds an open
  // descriptor and its length.
  if (fd_ < 0) fixio::raisePathFault(path, errno);
  len_ = fixio::fileLength(fd_);
}

ByteFile::~ByteFile() { ::close(fd_); }

void ByteFile::read(int64_t off, void* buf, size_t n) const {
  // The buffer is zeroed first and only the part inside the file is read. With length 100, off 98
  // and n 4, two bytes are read and the last two stay 0.
  std::memset(buf, 0, n);
  if (off < 0 || off >= len_) return;
  const size_t avail = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(n), len_ - off));
  fixio::readAt(fd_, buf, avail, off);
}

int16_t ByteFile::i16(int64_t off) const {
  uint8_t b[2];
  read(off, b, 2);
  // Low byte first: bytes 0x42, 0x4D give 0x4D42 = 19778.
  return static_cast<int16_t>(b[0] | b[1] << 8);
}

int32_t ByteFile::i32(int64_t off) const {
  uint8_t b[4];
  read(off, b, 4);
  return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                              static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
}

bool isFileFault(int32_t number) {
  switch (number) {
    case platform::kFaultFileNotFound:
    case platform::kFaultBadFileName:
    case platform::kFaultPermission:
    case platform::kFaultPathFileAccess:
    case platform::kFaultPathNotFound: return true;
    default: return false;
  }
}

void libraryFailure(const char* testText) {
  // The code is saved before the status call and put back after it, so in the test generation the
  // caller still sees it and no fault is raised.
  const uint8_t code = FIXErrCode;
  if (GLBTestGeneration != 0) {
    HFSStatus(testText);
    FIXErrCode = code;
    return;
  }
  std::string text;
  FIXDescErrorText(code, text);
  platform::raiseFault(8000 + code, text);
}

MountedFile::~MountedFile() {
  if (lun != 0) {
    const uint8_t code = FIXErrCode;
    FIXFilClose(GTHeader[0], lun);
    FIXErrCode = code;
  }
}

void MountedFile::dismount() {
  const int16_t l = lun;
  // lun is cleared before the call, so the destructor does not close the file a second time even
  // when the dismount fails and raises.
  lun = 0;
  FIXFilDismount(GTHeader[0], l);
  if (FIXErrCode != 0) platform::raiseFault(8000 + FIXErrCode);
}

void writeWorldFileIfWanted(const std::string& target, const char* kind, FIXHeader& h) {
  if (OPTExpWorMod != 1) return;
  std::string k = kind;
  const uint8_t code = FIXErrCode;
  EXCWrdFileName(target, k, GLBWorldFileName);
  if (FIXErrCode == 0) {
    EXCWrdCompute(h, GLBWorldA, GLBWorldD, GLBWorldB, GLBWorldE, GLBWorldC, GLBWorldF);
    EXCWrdWrite(GLBWorldFileName, GLBWorldA, GLBWorldD, GLBWorldB, GLBWorldE, GLBWorldC, GLBWorldF);
  }
  GLBWorldFileName.clear();
  FIXErrCode = code;
}

}  // namespace excraster
