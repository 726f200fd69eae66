// Fix files whose header claims more bands than the library's rows hold:
// header-only VOID images of 2 x 1025 pixels and BYTE images of 2 x 3 pixels
// whose file holds every pixel of every band. Every command that takes a Fix
// file refuses them with 66 before it reads a row; these helpers build them
// in a test's own folder and tell whether a run left that folder as it was.
#pragma once
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fixlib/FIXLIB.h"

namespace fixtest {

struct ManyBandsFile {
  const char* what;
  int32_t X, Y, bands;
  const char* type;  // "VOID": the header alone; "BYTE": every row present
};

inline const std::vector<ManyBandsFile>& manyBandsFiles() {
  static const std::vector<ManyBandsFile> files = {
      {"VOID 2 x 1025, 256 bands, header alone", 2, 1025, 256, "VOID"},
      {"VOID 2 x 1025, 500 bands, header alone", 2, 1025, 500, "VOID"},
      {"BYTE 2 x 3, 256 bands, every pixel", 2, 3, 256, "BYTE"},
      {"BYTE 2 x 3, 1000 bands, every pixel", 2, 3, 1000, "BYTE"},
  };
  return files;
}

// The bytes of such a file: the header, then for a BYTE image every row of
// every band (32-byte slots), pixel (x, y, b) = (x + 3 y + 7 b) mod 256.
inline std::string manyBandsBytes(const ManyBandsFile& f) {
  FIXHeader h;
  int32_t X = f.X, Y = f.Y;
  uint8_t one = 1;
  FIXHdrInit(h, X, Y, one, 1, f.type);
  h.ImgNofB.lo = f.bands;
  uint8_t disk[512];
  FIXHdrToBytes(h, disk);
  std::string bytes(reinterpret_cast<const char*>(disk), sizeof disk);
  if (std::string(f.type) == "BYTE") {
    const int64_t R = FIXSlotLen(FIXTypeOf("BYTE"), f.X);
    for (int32_t b = 1; b <= f.bands; ++b)
      for (int32_t y = 1; y <= f.Y; ++y) {
        std::string row(static_cast<size_t>(R), '\0');
        for (int32_t x = 1; x <= f.X; ++x) row[static_cast<size_t>(x - 1)] = static_cast<char>((x + 3 * y + 7 * b) % 256);
        bytes += row;
      }
  }
  return bytes;
}

inline void writeFileBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The names (relative to dir) of every file below dir.
inline std::set<std::string> filesBelow(const std::filesystem::path& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
    if (!e.is_directory()) names.insert(std::filesystem::relative(e.path(), dir).string());
  return names;
}

// The entries of `after` that `before` did not have.
inline std::vector<std::string> newFiles(const std::set<std::string>& before, const std::set<std::string>& after) {
  std::vector<std::string> added;
  std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(added));
  return added;
}

}  // namespace fixtest
