// Every test binary runs in a folder of its own: made with mkdtemp under the
// system's temporary folder before the first test, the working folder and the
// temporary folder (TMPDIR, TEST_TMPDIR, XDG_CONFIG_HOME) of the process and
// of the tools it starts, and removed when the process ends. So a file a test
// names relative to the working folder, or under ::testing::TempDir() or
// std::filesystem::temp_directory_path(), never meets another run's file,
// the build tree or the source tree.
#pragma once
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace testfolder {

inline std::string& path() {
  static std::string* p = new std::string;  // never destroyed: the clean-up at exit reads it
  return *p;
}

inline void enterOwnFolder() {
  const char* base = std::getenv("TMPDIR");
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/quorel-test-XXXXXX";
  if (!::mkdtemp(tmpl.data())) {
    std::perror("mkdtemp");
    std::exit(2);
  }
  path() = tmpl;
  static const pid_t owner = ::getpid();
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
