// Kills a process with SIGKILL at random moments inside a write that replaces
// a file, and judges what each kill left behind: the old file or the new one,
// whole. A write is "inside" from the moment its temporary file appears beside
// the target until the time a complete write took.
#pragma once
#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/tempfile.h"

namespace killtest {

inline std::string readAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

inline void writeAll(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline std::string folderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

// Names of the temporary files in a folder; with pid > 0 only that process's.
inline std::vector<std::string> temporaries(const std::string& folder, long pid = 0) {
  std::vector<std::string> out;
  if (DIR* d = opendir(folder.c_str())) {
    while (const dirent* e = readdir(d)) {
      const long owner = platform::tempFileOwner(e->d_name);
      if (owner != 0 && (pid == 0 || owner == pid)) out.emplace_back(e->d_name);
    }
    closedir(d);
  }
  return out;
}

struct Outcome {
  int kills = 0;      // children killed inside their write
  int oldWhole = 0;   // ... that left the old file byte for byte
  int newWhole = 0;   // ... that left the new file byte for byte
  int torn = 0;       // ... that left anything else
  int finished = 0;   // children that ended before the kill came
  double writeSeconds = 0;  // one complete write
  double seconds = 0;       // the whole run
};

// `write` replaces `target` and returns whether it succeeded; it runs in
// forked children. The first child runs to its end and gives the new file;
// each further child is killed at a random moment inside its write, until
// `kills` kills have been made (at most 4 * kills tries). The target's
// contents before are the old file, restored whenever a child finished.
inline Outcome killDuringWrite(const std::string& target, const std::function<bool()>& write, int kills,
                               unsigned seed) {
  using Clock = std::chrono::steady_clock;
  const auto begin = Clock::now();
  Outcome out;
  const std::string folder = folderOf(target);
  const std::string oldBytes = readAll(target);
  // Starts a child and waits for its temporary file; false when the child
  // ended first.
  auto start = [&](pid_t& pid, Clock::time_point& began) {
    pid = fork();
    if (pid == 0) _exit(write() ? 0 : 3);
    for (;;) {
      if (!temporaries(folder, pid).empty()) break;
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) return false;
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    began = Clock::now();
    return true;
  };

  // On a busy machine the first child may run its whole write before this
  // process is scheduled again to see its temporary file: such a child is
  // given its place again, a few times, before the run counts as failed.
  pid_t pid = 0;
  Clock::time_point began;
  int status = 0;
  bool seen = false;
  for (int attempt = 0; attempt < 5 && !seen; ++attempt) {
    seen = start(pid, began);
    if (!seen) writeAll(target, oldBytes);  // start() has reaped the child
  }
  if (!seen) {
    ADD_FAILURE() << "the write ended before its temporary file appeared, five times";
    return out;
  }
  waitpid(pid, &status, 0);
  const double D = std::chrono::duration<double>(Clock::now() - began).count();
  out.writeSeconds = D;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    ADD_FAILURE() << "the complete write failed";
    return out;
  }
  const std::string newBytes = readAll(target);
  if (newBytes == oldBytes) {
    ADD_FAILURE() << "the write left the target as it was";
    return out;
  }
  writeAll(target, oldBytes);

  // The moments are drawn from the shortest complete write seen so far: a
  // child that ends before its kill shortens the span for the next ones, so
  // a slow first write on a busy machine does not push the kills past the end.
  double shortest = D;
  std::mt19937 random(seed);
  for (int tries = 0; out.kills < kills && tries < 4 * kills; ++tries) {
    bool killed = false;
    if (!start(pid, began)) {
      ++out.finished;
    } else {
      const auto at = began + std::chrono::duration<double>(
                                  std::uniform_real_distribution<double>(0.0, 0.95 * shortest)(random));
      bool ended = false;
      while (Clock::now() < at) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
          ended = true;
          shortest = std::min(shortest, std::chrono::duration<double>(Clock::now() - began).count());
          break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(50));
      }
      if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
      }
      killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
      if (killed) ++out.kills;
      else ++out.finished;
    }
    const std::string now = readAll(target);
    if (now == oldBytes) {
      out.oldWhole += killed;
    } else if (now == newBytes) {
      out.newWhole += killed;
      writeAll(target, oldBytes);
    } else {
      out.torn += 1;
      writeAll(target, oldBytes);
    }
  }
  out.seconds = std::chrono::duration<double>(Clock::now() - begin).count();
  return out;
}

}  // namespace killtest
