/*
 * Creates a temporary file beside a target path, named as the target plus ".~<pid>.<serial>.tmp"
 * and opened with O_EXCL so that an existing file is never reused. Before each creation,
 * createTempBeside sweeps the target's folder and deletes plain files of that pattern whose
 * process no longer runs, so temporaries left by an ended run do not pile up. tempFileOwner turns
 * a name back into its process number, and processRuns decides whether that process is gone.
 */
#include "platform/tempfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

namespace platform {
namespace {

// Shared by every call in the process, so two names made by one process differ even across
// threads.
std::atomic<unsigned> g_serial{0};

bool allDigits(std::string_view s) {
  if (s.empty() || s.size() > 10) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Whether a process of that number exists (one of another user counts).
bool processRuns(long pid) {
  // The own process counts as running, so a sweep never deletes a temporary this process is still
  // writing.
  if (pid == static_cast<long>(getpid())) return true;
  // Signal 0 only checks; EPERM means the process exists under another user, so only ESRCH counts
  // as gone.
  return kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

}  // namespace

long tempFileOwner(std::string_view name) {
  constexpr std::string_view tail = ".tmp";
  if (name.size() <= tail.size() || name.substr(name.size() - tail.size()) != tail) return 0;
  name.remove_suffix(tail.size());
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || !allDigits(name.substr(dot + 1))) return 0;
  name = name.substr(0, dot);
  const size_t mark = name.rfind(".~");
  // For "a.ini.~123.4.tmp": ".tmp" goes, "4" passes as digits, ".~" is found at 5 and "123" is the
  // owner; a mark at 0 leaves no target name, so the name is not ours.
  if (mark == std::string_view::npos || mark == 0) return 0;  // a target name comes first
  const std::string_view pid = name.substr(mark + 2);
  if (!allDigits(pid)) return 0;
  long v = 0;
  for (char c : pid) v = v * 10 + (c - '0');
  // 0 means "not a temporary"; a number beyond the positive 32-bit range cannot name a process.
  return v > 0 && v <= 0x7fffffff ? v : 0;
}

void removeStaleTemps(const std::string& folder) {
  const std::string dir = folder.empty() ? std::string(".") : folder;
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  // readdir and the checks may change errno; the caller's value is put back at the end.
  const int saved = errno;
  while (const dirent* e = readdir(d)) {
    const long pid = tempFileOwner(e->d_name);
    if (pid == 0 || processRuns(pid)) continue;
    // Only plain files: a folder or a link of that name is not ours.
    struct stat st {};
    if (fstatat(dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    unlinkat(dirfd(d), e->d_name, 0);
  }
  closedir(d);
  errno = saved;
}

int createTempBeside(const std::string& target, std::string& temp, unsigned mode) {
  const size_t slash = target.find_last_of('/');
  // "/a.ini" sweeps "/", "a.ini" sweeps "" and so ".", "d/a.ini" sweeps "d".
  removeStaleTemps(slash == std::string::npos ? std::string() : target.substr(0, slash == 0 ? 1 : slash));
  for (int attempt = 0; attempt < 1000; ++attempt) {
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, ".~%ld.%u.tmp", static_cast<long>(getpid()), ++g_serial);
    temp = target + suffix;
    const int fd = open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd >= 0) return fd;
    // Only a name clash is worth another serial; any other error ends the attempts, and errno
    // survives temp.clear() for the caller.
    if (errno != EEXIST) break;
  }
  const int err = errno;
  temp.clear();
  errno = err;
  return -1;
}

}  // namespace platform
