// The outside judges the tests run (python3 with numpy, SciPy or GDAL, GDAL's
// and libtiff's tools, ImageMagick, tesseract): telling a judge that is not
// installed from one that ran and failed.
//
// Only a judge that is not there may skip a test: a tool not on PATH, the
// judges' python3 (tests/python3.h) not there, or a Python module it cannot
// find. A judge that is there and fails (a non-zero exit, a signal, no
// answer where one is due) fails the test with its error output, as any
// wrong result does. The test command installs every judge and sets
// QUOREL_JUDGES_REQUIRED: there a missing judge fails the test too.
//
// Every outside command of the tests runs through judge::run or
// judge::python, without a shell (tests/scripts/outside_commands.py holds
// this): a bare popen or system never looks at how its command ended.
//
//   QUOREL_NEED_JUDGES(.python = {"numpy", "osgeo.gdal"}, .tools = {"tiffdump"});
//   const judge::Verdict v = judge::python(program);
//   ASSERT_TRUE(v.answered());
//   EXPECT_TRUE(judge::run({"tiffdump", path}).passed());
//   ... v.out ...
//   if (QUOREL_HAVE_JUDGES(.tools = {"tiffinfo"})) { ... }  // a judged part of a test
#pragma once
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "tests/python3.h"

namespace judge {

// Set by the test command, which installs every judge: a missing one fails.
inline bool required() {
  const char* v = std::getenv("QUOREL_JUDGES_REQUIRED");
  return v && *v && std::string_view(v) != "0";
}

// The file that runs as NAME (a path, or a name looked up on PATH), or "".
inline std::string onPath(const std::string& name) {
  if (name.find('/') != std::string::npos) return ::access(name.c_str(), X_OK) == 0 ? name : "";
  const char* path = std::getenv("PATH");
  std::string_view dirs = path ? path : "";
  while (true) {
    const std::size_t colon = dirs.find(':');
    std::string dir(dirs.substr(0, colon));
    if (dir.empty()) dir = ".";
    const std::string file = dir + "/" + name;
    if (::access(file.c_str(), X_OK) == 0 && !std::filesystem::is_directory(file)) return file;
    if (colon == std::string_view::npos) return "";
    dirs.remove_prefix(colon + 1);
  }
}

// The judges' python3: the one QUOREL_PYTHON names, or Debian's.
inline std::string pythonProgram() {
  const char* named = std::getenv("QUOREL_PYTHON");
  return named && *named ? named : QUOREL_PYTHON_DEBIAN;
}

// What a judge printed and how it ended.
struct Verdict {
  std::string command;
  int status = -1;  // as waitpid gives it; -1: it could not be started
  std::string out, err;

  bool exitedCleanly() const { return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0; }

  // How the judge failed, with its error output; "" when it exited with 0.
  std::string failure() const {
    std::string what;
    if (status == -1)
      what = "could not be started";
    else if (WIFSIGNALED(status))
      what = "was ended by signal " + std::to_string(WTERMSIG(status));
    else if (WEXITSTATUS(status) > 128)  // how a shell reports a command that a signal ended
      what = "exited with " + std::to_string(WEXITSTATUS(status)) + " (signal " +
             std::to_string(WEXITSTATUS(status) - 128) + ")";
    else if (WEXITSTATUS(status) != 0)
      what = "exited with " + std::to_string(WEXITSTATUS(status));
    else
      return "";
    return named() + " " + what + "; its error output:\n" + err;
  }

  // Whether the judge exited with 0 and printed its answer.
  ::testing::AssertionResult answered() const {
    if (!exitedCleanly()) return ::testing::AssertionFailure() << failure();
    if (out.empty())
      return ::testing::AssertionFailure() << named() << " printed no answer; its error output:\n" << err;
    return ::testing::AssertionSuccess();
  }
  // Whether the judge exited with 0; for judges whose verdict is their exit.
  ::testing::AssertionResult passed() const {
    if (!exitedCleanly()) return ::testing::AssertionFailure() << failure() << "\nits output:\n" << out;
    return ::testing::AssertionSuccess();
  }

 private:
  std::string named() const {
    constexpr std::size_t kShown = 400;
    return "the judge [" + (command.size() > kShown ? command.substr(0, kShown) + " ..." : command) + "]";
  }
};

// Where a judge runs and what it reads.
struct Options {
  std::filesystem::path folder = {};  // its working folder; empty: the test's
  std::filesystem::path input = {};   // the file on its standard input (relative:
                                      // to its working folder); empty: none
  bool errorsInAnswer = false;        // its error output joins the answer, in order
};

namespace detail {

// An argument as a reader of a failure could paste it into a shell.
inline std::string shown(const std::string& arg) {
  if (!arg.empty() && arg.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-+=.,/:%@") ==
                          std::string::npos)
    return arg;
  std::string q = "'";
  for (const char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

}  // namespace detail

// Runs a program with the given arguments, no shell between: a path or a
// name looked up on PATH ("python3" is the judges' python3), its standard
// output and its error output apart. Arguments reach it as they are, so a
// path may hold any character a file name can. A pipeline that needs a shell
// runs as {"sh", "-c", "... \"$1\" ...", "sh", path}, its paths as arguments.
inline Verdict run(const std::vector<std::string>& argv, const Options& options = {}) {
  Verdict v;
  for (const std::string& a : argv) v.command += (v.command.empty() ? "" : " ") + detail::shown(a);
  if (argv.empty()) {
    v.err = "no program to run";
    return v;
  }
  const std::string program = argv[0] == "python3" ? onPath(pythonProgram()) : onPath(argv[0]);
  if (program.empty()) {
    v.err = (argv[0] == "python3" ? pythonProgram() : argv[0]) + ": not found\n";
    return v;
  }
  // Everything the child needs is made before the fork: after it, only
  // calls that are safe in a copy of a process with threads.
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const std::string folder = options.folder.string();
  const std::string input = options.input.empty() ? "/dev/null" : options.input.string();
  int out[2], err[2];
  if (::pipe2(out, O_CLOEXEC) != 0) {
    v.err = "no pipe for the answer";
    return v;
  }
  if (::pipe2(err, O_CLOEXEC) != 0) {
    ::close(out[0]);
    ::close(out[1]);
    v.err = "no pipe for the error output";
    return v;
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    const auto fail = [&](const char* what) {
      const int fd = options.errorsInAnswer ? out[1] : err[1];
      [[maybe_unused]] const ssize_t w = ::write(fd, what, std::strlen(what));
      ::_exit(127);
    };
    if (!folder.empty() && ::chdir(folder.c_str()) != 0) fail("the judge's working folder cannot be entered\n");
    const int in = ::open(input.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) fail("the judge's input cannot be opened\n");
    if (::dup2(in, 0) < 0 || ::dup2(out[1], 1) < 0 || ::dup2(options.errorsInAnswer ? out[1] : err[1], 2) < 0)
      fail("the judge's output cannot be set up\n");
    ::execv(program.c_str(), args.data());
    fail("the judge could not be started\n");
  }
  ::close(out[1]);
  ::close(err[1]);
  if (pid < 0) {
    ::close(out[0]);
    ::close(err[0]);
    v.err = "no process for the judge";
    return v;
  }
  // Both pipes are read as they fill, so a judge that writes much to one
  // never waits on the other.
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* into[2] = {&v.out, &v.err};
  int pending = 2;
  while (pending > 0) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buf[65536];
      const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        into[i]->append(buf, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --pending;
      }
    }
  }
  for (const pollfd& f : fds)
    if (f.fd >= 0) ::close(f.fd);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return v;
  v.status = status;
  return v;
}

// The words of `args` after `head`, split at blanks outside quotes as a
// shell would ('a b' and "a b" are one word, the quotes dropped): for judges
// whose arguments are built as one line.
inline std::vector<std::string> words(std::vector<std::string> head, const std::string& args) {
  std::string word;
  bool inWord = false;
  char quote = 0;
  for (const char c : args) {
    if (quote) {
      if (c == quote)
        quote = 0;
      else
        word += c;
    } else if (c == '\'' || c == '"') {
      quote = c;
      inWord = true;
    } else if (c == ' ' || c == '\t' || c == '\n') {
      if (inWord) head.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) head.push_back(word);
  return head;
}

// Runs a Python program on the judges' python3, from a file in the working
// folder (the scripts read and write their files there), with the given
// arguments.
inline Verdict python(const std::string& program, const std::vector<std::string>& args = {},
                      const Options& options = {}) {
  std::string script = (std::filesystem::current_path() / "judge-XXXXXX.py").string();
  const int fd = ::mkstemps(script.data(), 3);
  if (fd < 0) {
    Verdict v;
    v.err = "no file for the script";
    return v;
  }
  ::close(fd);
  std::ofstream(script, std::ios::binary | std::ios::trunc) << program;
  std::vector<std::string> argv = {"python3", script};
  argv.insert(argv.end(), args.begin(), args.end());
  Verdict v = run(argv, options);
  std::remove(script.c_str());
  return v;
}

// The answer of a judge whose failure fails the test (not fatally) with its
// error text; for helpers that hand the answer on to be compared.
inline std::string answer(const Verdict& v) {
  if (!v.exitedCleanly()) ADD_FAILURE() << v.failure() << "\nits output:\n" << v.out;
  return v.out;
}

// The judges a test needs: Python modules for the judges' python3 (which
// they imply) and programs on PATH ("python3" names the judges' python3).
struct Needs {
  std::vector<std::string> python = {};
  std::vector<std::string> tools = {};
};

// What of them is missing, and how looking for them failed.
struct Presence {
  std::string missing;
  std::string broken;
};

inline Presence look(const Needs& needs) {
  Presence p;
  auto add = [&](const std::string& what) { p.missing += (p.missing.empty() ? "" : ", ") + what; };
  bool wantPython = !needs.python.empty();
  for (const std::string& t : needs.tools) {
    if (t == "python3")
      wantPython = true;
    else if (onPath(t).empty())
      add(t);
  }
  if (!wantPython) return p;
  if (onPath(pythonProgram()).empty()) {
    add("python3 (" + pythonProgram() + ")");
    return p;
  }
  if (needs.python.empty()) return p;
  // A module counts as missing only when Python finds no such module (nor
  // its package): one that is there but fails to load, or lacks a module it
  // needs itself, fails the look and so the test.
  std::vector<std::string> argv = {"python3", "-c",
                                   "import importlib.util, sys\n"
                                   "def gone(m):\n"
                                   "    try:\n"
                                   "        return importlib.util.find_spec(m) is None\n"
                                   "    except ModuleNotFoundError as e:\n"
                                   "        if e.name and (m == e.name or m.startswith(e.name + '.')):\n"
                                   "            return True\n"
                                   "        raise\n"
                                   "print('missing:', *[m for m in sys.argv[1:] if gone(m)])\n"};
  argv.insert(argv.end(), needs.python.begin(), needs.python.end());
  const Verdict v = run(argv);
  if (!v.exitedCleanly() || v.out.rfind("missing:", 0) != 0) {
    p.broken = v.exitedCleanly() ? "the judges' python3 gave no list of missing modules: " + v.out : v.failure();
    return p;
  }
  std::string list = v.out.substr(8);
  while (!list.empty() && (list.back() == '\n' || list.back() == ' ')) list.pop_back();
  while (!list.empty() && list.front() == ' ') list.erase(0, 1);
  if (!list.empty()) add("python3 module(s) " + list);
  return p;
}

// Whether the judges are there. When they are not, the test is marked
// skipped, or failed where the test command requires every judge; when
// looking for them failed, it is failed. The caller leaves the judged part
// out (QUOREL_HAVE_JUDGES) or ends the test (QUOREL_NEED_JUDGES); a failure
// is fatal, so that a fixture's SetUp that meets one keeps the test from
// running.
inline bool available(const Needs& needs, const char* file, int line) {
  const Presence p = look(needs);
  if (!p.broken.empty()) {
    GTEST_MESSAGE_AT_(file, line, p.broken.c_str(), ::testing::TestPartResult::kFatalFailure);
  } else if (!p.missing.empty() && required()) {
    const std::string what = "judge not installed: " + p.missing +
                             " (QUOREL_JUDGES_REQUIRED: the test command installs every judge)";
    GTEST_MESSAGE_AT_(file, line, what.c_str(), ::testing::TestPartResult::kFatalFailure);
  } else if (!p.missing.empty()) {
    const std::string what = "judge not installed: " + p.missing;
    GTEST_MESSAGE_AT_(file, line, what.c_str(), ::testing::TestPartResult::kSkip);
  }
  return p.broken.empty() && p.missing.empty();
}

}  // namespace judge

// Arguments: the fields of judge::Needs, e.g. .python = {"numpy"}.
#define QUOREL_HAVE_JUDGES(...) ::judge::available(::judge::Needs{__VA_ARGS__}, __FILE__, __LINE__)
#define QUOREL_NEED_JUDGES(...)                   \
  do {                                            \
    if (!QUOREL_HAVE_JUDGES(__VA_ARGS__)) return; \
  } while (0)
