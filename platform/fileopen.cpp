/*
 * Opens files read-only, first checking a mutex-guarded table of injected errors per path: a
 * listed path fails with its stored errno before the system is asked, and refuseOpening fills,
 * trims or empties that table.
 */
#include "platform/fileopen.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>

namespace platform {
namespace {
std::mutex refusalsLock;
std::map<std::string, int>& refusals() {
  static std::map<std::string, int> m;
  return m;
}
}  // namespace

int openForReading(const std::string& path) {
  {
    std::lock_guard<std::mutex> g(refusalsLock);
    const auto it = refusals().find(path);
    if (it != refusals().end()) {
      errno = it->second;
      return -1;
    }
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  // open succeeds on a folder, so fstat turns it into an EISDIR failure; if fstat itself fails,
  // the descriptor is still returned.
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    errno = EISDIR;
    return -1;
  }
  return fd;
}

void refuseOpening(const std::string& path, int err) {
  std::lock_guard<std::mutex> g(refusalsLock);
  if (path.empty()) refusals().clear();
  else if (err == 0) refusals().erase(path);
  else refusals()[path] = err;
}

}  // namespace platform
