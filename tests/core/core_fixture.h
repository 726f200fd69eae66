// Base fixture of the tests that work on the stores: the platform double, a
// recording main window, fresh stores, document and dispatcher state, and a
// private folder for files.
#pragma once
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "core/HFSERVICES.h"
#include "core/HP.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "core/QMSQUEEZ.h"
#include "core/QPSUBDAT.h"
#include "fixlib/FIXLIB.h"
#include "platform/headless/gtest.h"

// Every store empty, without header, file name or occupation.
inline void resetStores() {
  // Assigning fresh default objects drops any pixels, header, file name and occupation left by an
  // earlier test in every store.
  for (int k = 0; k < RMStoreCount; ++k) {
    RMMat[k] = ImageMatrix{};
    RMHeader[k] = FIXHeader{};
    RMFileName[k].clear();
    RMOccupied[k] = 0;
  }
}

// Derived fixtures pass a folder prefix. SetUp installs hf, makes the folder and resets the
// globals; TearDown resets them again, uninstalls hf and removes the folder.
class CoreStateTest : public ::testing::Test {
 protected:
  explicit CoreStateTest(std::string folderPrefix) : folderPrefix_(std::move(folderPrefix)) {}

  void SetUp() override {
    HFInstall(&hf);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The prefix, suite, test name and process id together give each test in each process its own
    // folder. Removing it first clears anything left by an earlier run.
    dir = std::filesystem::absolute(folderPrefix_ + info->test_suite_name() + "_" + info->name() + "_" +
                                    std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    resetState();
  }
  void TearDown() override {
    resetState();
    HFInstall(nullptr);
    // The error_code overload keeps a failed removal from throwing out of TearDown.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  // Static, so it can run both before and after a test. OPTGeoTarMod goes back to 1, not 0.
  static void resetState() {
    resetStores();
    for (auto& f : GLBRecentFiles) f.clear();
    GLBPixelsChanged = GLBHeaderChanged = GLBReadOnly = GLBAbortSeen = GLBUndoValid = 0;
    GLBNoUndoCount = 0;
    GLBTestGeneration = 0;
    GLBProcessFlag = 0;
    GLBProcessName.clear();
    GLBSopFetched = GLBTopFetched = 0;
    GLBNewImageValues.fill(0.0f);
    GLBEditorText.clear();
    GLBEditorFile.clear();
    OPTGeoTarMod = 1;
    FIXErrCode = 0;
    FIXErrNumber = 0;
    FIXErrDescription.clear();
    FIXAbortSignal = 0;
    FIXClearValue = 0.0f;
    RMShown = 0;
    HPErrCaller.clear();
    HPErrSubtext.clear();
    HPErrFunction.clear();
    HPClearFault();
    CommonDialog1 = platform::CommonDialog{};
    CMDOuterBorderHook = nullptr;
    // Commands bound by one test, such as those from coreCommandsBindCommands, would otherwise
    // stay bound for the next.
    CMDUnbindAll();
  }

  // file joins a name onto the test's own folder, so tests never write outside it.
  std::string file(const std::string& name) const { return (dir / name).string(); }
  // status reads the status line that the commands write into text2.
  std::string status() const { return hf.text2.text(); }

  platform::headless::ScopedHeadless h;
  HFHeadless hf;
  std::filesystem::path dir;

 private:
  std::string folderPrefix_;
};
