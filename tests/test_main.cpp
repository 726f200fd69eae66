// Main of the engine tests: GoogleTest's, run inside the process's own folder.
#include <gtest/gtest.h>

#include "tests/test_folder.h"

int main(int argc, char** argv) {
  testfolder::enterOwnFolder();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
