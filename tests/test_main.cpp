// Main of the engine tests: GoogleTest's, run inside the process's own folder.
#include <gtest/gtest.h>

#include "tests/test_folder.h"
#include "tests/test_report.h"

int main(int argc, char** argv) {
  testreport::intoTheTestCommandsFolder(argv[0]);
  testfolder::enterOwnFolder();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
