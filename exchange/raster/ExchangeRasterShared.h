// Pieces the raster exchange formats share: a file read at byte positions,
// the fault of a failed Fix-library step of a blocked exchange, and a mounted
// Fix file closed on every way out.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

struct FIXHeader;

namespace excraster {

// The file, read at byte positions; bytes beyond its end are never read and
// read as 0. Little-endian numbers.
class ByteFile {
 public:
  explicit ByteFile(const std::string& path);
  ~ByteFile();
  ByteFile(const ByteFile&) = delete;
  ByteFile& operator=(const ByteFile&) = delete;
  int64_t length() const { return len_; }
  bool inside(int64_t off, int64_t n) const { return off >= 0 && n >= 0 && off <= len_ && n <= len_ - off; }
  // n bytes at off; bytes outside the file read as 0.
  void read(int64_t off, void* buf, size_t n) const;
  int16_t i16(int64_t off) const;
  int32_t i32(int64_t off) const;

 private:
  int fd_ = -1;
  int64_t len_ = 0;
};

// True for the fault numbers of a file that could not be found, opened or
// read (53, 64, 70, 75, 76): the user's file is at fault, not its format.
bool isFileFault(int32_t number);

// The fault 8000 + code of a failed Fix-library step (with its library text);
// in the test generation the status text and the code instead.
void libraryFailure(const char* testText);

// Closes a mounted Fix file (GTHeader[0]) on every way out unless it was
// dismounted (lun set back to 0); the error code stays as it was.
struct MountedFile {
  int16_t lun = 0;
  ~MountedFile();
  // Dismounts the file now (its header written back); a failure is the fault
  // 8000 + code.
  void dismount();
};

// With the world-file option set: the world file of kind ("tif", "bmp") beside
// target, computed from the exported header h; the error code stays as it was.
void writeWorldFileIfWanted(const std::string& target, const char* kind, FIXHeader& h);

}  // namespace excraster
