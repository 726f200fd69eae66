// Every test binary runs in a folder of its own: made with mkdtemp under the
// system's temporary folder before the first test, the working folder and the
// temporary folder (TMPDIR, TEST_TMPDIR, XDG_CONFIG_HOME) of the process and
// of the tools it starts, and removed when the process ends. So a file a test
// names relative to the working folder, or under ::testing::TempDir() or
// std::filesystem::temp_directory_path(), never meets another run's file,
// the build tree or the source tree.
//
// A process ended by a signal (killed, as ctest ends a test past its time, or
// SIGTERM) never reaches that removal. So each binary, before it makes its
// own folder, removes the folders whose owner has ended. The folder is named
// after its owner, quorel-test-PID-START-XXXXXX with the process id and its
// start time: the process id alone may since belong to another process, with
// the start time it names one process only. But a run in another PID
// namespace that shares the temporary folder (containers on one host) is not
// in this run's /proc, so by its name alone it looks ended. So the owner also
// holds a lock (flock) on the file .owner-lock in its folder from the
// folder's making to its own end, and a folder goes only when its owner
// looks ended and that lock can be taken: the kernel drops the lock with the
// owner's last descriptor, in whatever namespace it ran. A folder without
// the lock file was made by an older run, or is being made this instant: it
// goes by its name alone, and only once it has not changed for a minute.
// The folder's name holds no dot: code under test may take what follows the
// last dot of a path for a file's extension. The lock file's name starts
// with a dot, so listings that leave hidden files out do not see it.
#pragma once
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>

namespace testfolder {

inline constexpr std::string_view kPrefix = "quorel-test-";
inline constexpr std::string_view kLock = ".owner-lock";
// How long a folder without a lock file must have stayed unchanged before it
// may go: its maker puts the lock file in right after making it.
inline constexpr std::time_t kLocklessQuietSeconds = 60;

inline std::string& path() {
  static std::string* p = new std::string;  // never destroyed: the clean-up at exit reads it
  return *p;
}

// The process's start time in clock ticks after boot (field 22 of its stat),
// or "" once it has ended.
inline std::string startTime(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  const std::string stat{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  const std::size_t nameEnd = stat.rfind(')');  // the name before it may hold spaces and brackets
  if (nameEnd == std::string::npos) return "";
  std::istringstream fields(stat.substr(nameEnd + 1));
  std::string field;
  for (int i = 3; i <= 22; ++i)
    if (!(fields >> field)) return "";
  return field;
}

// Whether a folder name under the temporary folder is one of ours whose
// owner is not seen running here.
inline bool ownerEnded(std::string_view name) {
  if (!name.starts_with(kPrefix)) return false;
  name.remove_prefix(kPrefix.size());
  const std::size_t dash = name.find('-');
  const std::size_t startEnd = dash == std::string_view::npos ? dash : name.find('-', dash + 1);
  if (startEnd == std::string_view::npos) return false;
  pid_t pid = 0;
  const auto [end, ec] = std::from_chars(name.data(), name.data() + dash, pid);
  if (ec != std::errc() || end != name.data() + dash) return false;
  const std::string_view start = name.substr(dash + 1, startEnd - dash - 1);
  if (start.empty() || start.find_first_not_of("0123456789") != std::string_view::npos) return false;
  return startTime(pid) != start;
}

// Removes the folder of an owner that looks ended unless its lock is held;
// the lock is taken first and held while the folder goes, so that no other
// run takes the folder for free in the meantime.
inline void removeUnlessLocked(const std::filesystem::path& folder) {
  std::error_code ignored;  // another run may remove the same folder at the same time
  const int lock = ::open((folder / kLock).c_str(), O_RDONLY | O_CLOEXEC);
  if (lock < 0) {
    struct stat st {};
    if (errno == ENOENT && ::stat(folder.c_str(), &st) == 0 &&
        std::time(nullptr) - st.st_mtime > kLocklessQuietSeconds)
      std::filesystem::remove_all(folder, ignored);
    return;
  }
  if (::flock(lock, LOCK_EX | LOCK_NB) == 0) std::filesystem::remove_all(folder, ignored);
  ::close(lock);
}

inline void removeFoldersOfEndedRuns(const std::string& base) {
  std::error_code ec;
  std::filesystem::directory_iterator it(base, ec), end;
  for (; !ec && it != end; it.increment(ec))
    if (ownerEnded(it->path().filename().string())) removeUnlessLocked(it->path());
}

// Takes the folder's lock for the rest of the process's life: the descriptor
// is never closed (and not passed on to the programs the tests start). The
// lock file is locked under another name and renamed into place, so that no
// other run finds it before the lock is held.
inline bool holdLock(const std::string& folder) {
  const std::string lock = folder + "/" + std::string(kLock);
  const std::string unlocked = lock + "-new";
  const int fd = ::open(unlocked.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  return fd >= 0 && ::flock(fd, LOCK_EX) == 0 && ::rename(unlocked.c_str(), lock.c_str()) == 0;
}

inline void enterOwnFolder() {
  const char* tmp = std::getenv("TMPDIR");
  const std::string base = tmp && *tmp ? tmp : "/tmp";
  removeFoldersOfEndedRuns(base);
  static const pid_t owner = ::getpid();
  std::string tmpl = base + "/" + std::string(kPrefix) + std::to_string(owner) + "-" + startTime(owner) + "-XXXXXX";
  if (!::mkdtemp(tmpl.data())) {
    std::perror("mkdtemp");
    std::exit(2);
  }
  if (!holdLock(tmpl)) {
    std::perror("lock of the test folder");
    std::exit(2);
  }
  path() = tmpl;
  std::atexit([] {
    // A forked child that leaves through exit() must not take the parent's folder.
    if (::getpid() != owner) return;
    std::error_code ec;
    std::filesystem::current_path("/", ec);
    std::filesystem::remove_all(path(), ec);
  });
  if (::chdir(tmpl.c_str()) != 0) {
    std::perror("chdir");
    std::exit(2);
  }
  ::setenv("TMPDIR", tmpl.c_str(), 1);
  ::setenv("TEST_TMPDIR", tmpl.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (tmpl + "/.config").c_str(), 1);
}

}  // namespace testfolder
