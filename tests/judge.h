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
//   QUOREL_NEED_JUDGES(.python = {"numpy", "osgeo.gdal"}, .tools = {"tiffdump"});
//   const judge::Verdict v = judge::python(program);
//   ASSERT_TRUE(v.answered());
//   ... v.out ...
//   if (QUOREL_HAVE_JUDGES(.tools = {"tiffinfo"})) { ... }  // a judged part of a test
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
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

// Runs a shell command: its standard output and its error output apart.
inline Verdict run(const std::string& command) {
  Verdict v;
  v.command = command;
  std::string err = (std::filesystem::temp_directory_path() / "judge-err-XXXXXX").string();
  const int fd = ::mkstemp(err.data());
  if (fd < 0) {
    v.err = "no file for the error output";
    return v;
  }
  ::close(fd);
  if (FILE* p = ::popen(("exec 2>'" + err + "'\n" + command).c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) v.out.append(buf, n);
    v.status = ::pclose(p);
  }
  std::ifstream in(err, std::ios::binary);
  v.err.assign(std::istreambuf_iterator<char>(in), {});
  in.close();
  std::remove(err.c_str());
  return v;
}

// Runs a Python program on the judges' python3, from a file in the working
// folder (the scripts read and write their files there).
inline Verdict python(const std::string& program) {
  std::string script = (std::filesystem::current_path() / "judge-XXXXXX.py").string();
  const int fd = ::mkstemps(script.data(), 3);
  if (fd < 0) {
    Verdict v;
    v.err = "no file for the script";
    return v;
  }
  ::close(fd);
  std::ofstream(script, std::ios::binary | std::ios::trunc) << program;
  Verdict v = run("'" + pythonProgram() + "' '" + script + "'");
  std::remove(script.c_str());
  return v;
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
  std::string names;
  for (const std::string& m : needs.python) names += " '" + m + "'";
  const Verdict v = run("'" + pythonProgram() +
                        "' -c 'import importlib.util, sys\n"
                        "def gone(m):\n"
                        "    try:\n"
                        "        return importlib.util.find_spec(m) is None\n"
                        "    except ModuleNotFoundError as e:\n"
                        "        if e.name and (m == e.name or m.startswith(e.name + \".\")):\n"
                        "            return True\n"
                        "        raise\n"
                        "print(\"missing:\", *[m for m in sys.argv[1:] if gone(m)])\n'" +
                        names);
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
