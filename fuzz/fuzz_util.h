// Shared by the fuzz targets: a private folder for each fuzzing process and
// the input written into it as a file, so that the readers meet it the way
// they meet a user's file.
#pragma once
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

namespace fuzz {

inline const std::string& folder() {
  // Never destroyed: the clean-up at exit still needs the name.
  static const std::string* dir = [] {
    auto* d = new std::string((std::filesystem::temp_directory_path() / "quorel-fuzz-XXXXXX").string());
    if (!mkdtemp(d->data())) std::abort();
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(folder(), ec);
    });
    return d;
  }();
  return *dir;
}

// Writes the bytes as the file `name` of the folder (replacing it) and returns its path.
inline std::string writeInput(const uint8_t* data, size_t size, const char* name = "input.fix") {
  const std::string path = folder() + "/" + name;
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) std::abort();
  size_t done = 0;
  while (done < size) {
    const ssize_t n = write(fd, data + done, size - done);
    if (n <= 0) std::abort();
    done += static_cast<size_t>(n);
  }
  close(fd);
  return path;
}

// Takes a little-endian 32-bit number from the front of the input (0 for missing bytes).
inline int32_t take32(const uint8_t*& data, size_t& size) {
  uint32_t v = 0;
  for (int i = 0; i < 4 && size > 0; ++i, ++data, --size) v |= static_cast<uint32_t>(*data) << (8 * i);
  return static_cast<int32_t>(v);
}

// A broken promise of a reader: reported as a finding.
#define FUZZ_CHECK(cond)                                                        \
  do {                                                                          \
    if (!(cond)) {                                                              \
      std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__); \
      std::abort();                                                             \
    }                                                                           \
  } while (0)

}  // namespace fuzz
