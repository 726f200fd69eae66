// Shared by the fuzz targets: a private folder for each fuzzing process and
// the input written into it as a file, so that the readers meet it the way
// they meet a user's file.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace fuzz {

// The folder of this target's runs: <temp>/quorel-fuzz-<target>. Each run
// works in run-<pid> inside it and removes that at a normal exit; a run that
// libFuzzer or the caller ends hard (a timeout, a crash, a kill) cannot, so
// every run first removes the folders of runs that no longer live.
inline std::filesystem::path targetFolder() {
  std::error_code ec;
  std::string name = std::filesystem::read_symlink("/proc/self/exe", ec).filename().string();
  if (ec || name.empty()) name = "target";
  return std::filesystem::temp_directory_path() / ("quorel-fuzz-" + name);
}

inline void clearDeadRuns(const std::filesystem::path& base) {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(base, ec)) {
    const std::string n = e.path().filename().string();
    if (n.rfind("run-", 0) != 0) continue;
    char* end = nullptr;
    const long pid = std::strtol(n.c_str() + 4, &end, 10);
    if (pid <= 0 || *end != '\0') continue;
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) std::filesystem::remove_all(e.path(), ec);
  }
}

inline const std::string& folder() {
  // Never destroyed: the clean-up at exit still needs the name.
  static const std::string* dir = [] {
    namespace fs = std::filesystem;
    const fs::path base = targetFolder();
    std::error_code ec;
    fs::create_directories(base, ec);
    clearDeadRuns(base);
    const fs::path own = base / ("run-" + std::to_string(::getpid()));
    fs::remove_all(own, ec);  // a dead run of the same number
    if (!fs::create_directory(own, ec)) std::abort();
    auto* d = new std::string(own.string());
    std::atexit([] {
      std::error_code e;
      fs::remove_all(folder(), e);
      fs::remove(fs::path(folder()).parent_path(), e);  // only when no other run is in it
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
