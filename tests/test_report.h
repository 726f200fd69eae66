// The report each test binary leaves for the test command: with
// QUOREL_TEST_REPORTS naming a folder, GoogleTest writes its XML report of
// the process there, under a name of its own (the binary's, the process id
// and its start time), since one binary runs in several ctest entries, each
// with its own filter. The test command lists the skipped tests from these
// reports (scripts/skipped_tests.py): ctest counts a skip as passed. A
// report asked for otherwise (GTEST_OUTPUT, --gtest_output) keeps its place.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/test_folder.h"

namespace testreport {

// Called before the process enters its own folder: a relative folder name
// means the one the binary was started in.
inline void intoTheTestCommandsFolder(const char* argv0) {
  const char* dir = std::getenv("QUOREL_TEST_REPORTS");
  if (!dir || !*dir || std::getenv("GTEST_OUTPUT")) return;
  const pid_t self = ::getpid();
  const std::string name = std::filesystem::path(argv0 ? argv0 : "test").filename().string() + "-" +
                           std::to_string(self) + "-" + testfolder::startTime(self) + ".xml";
  GTEST_FLAG_SET(output, "xml:" + (std::filesystem::absolute(dir) / name).string());
}

}  // namespace testreport
