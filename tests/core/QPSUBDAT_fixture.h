// Fixture of the file-command tests: the platform double, a recording main
// window, fresh stores and document state, and a private folder for files.
#pragma once
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "core/HFSERVICES.h"
#include "core/HP.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "core/QPSUBDAT.h"
#include "fixlib/FIXLIB.h"
#include "platform/headless/gtest.h"

class SubDatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HFInstall(&hf);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = std::filesystem::absolute(std::string("subdat_") + info->test_suite_name() + "_" + info->name() + "_" +
                                    std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    resetState();
  }
  void TearDown() override {
    resetState();
    HFInstall(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  static void resetState() {
    for (int k = 0; k < RMStoreCount; ++k) {
      RMMat[k] = ImageMatrix{};
      RMHeader[k] = FIXHeader{};
      RMFileName[k].clear();
      RMOccupied[k] = 0;
    }
    for (auto& f : GLBRecentFiles) f.clear();
    GLBPixelsChanged = GLBHeaderChanged = GLBReadOnly = GLBAbortSeen = 0;
    GLBTestGeneration = 0;
    GLBNewImageValues.fill(0.0f);
    GLBEditorText.clear();
    GLBEditorFile.clear();
    FIXErrCode = 0;
    FIXErrNumber = 0;
    FIXErrDescription.clear();
    FIXAbortSignal = 0;
    FIXClearValue = 0.0f;
    RMShown = 0;
    HPClearFault();
    CommonDialog1 = platform::CommonDialog{};
  }

  std::string file(const std::string& name) const { return (dir / name).string(); }

  // A SINGLE Fix image whose pixel (x, y, b) is base + x + 10 y + 100 b.
  static float value(float base, int x, int y, int b) { return base + x + 10.0f * y + 100.0f * b; }
  static void writeFix(const std::string& path, int32_t X, int32_t Y, int32_t NoB, float base,
                       const char* title = "Probe") {
    FIXHeader h;
    uint8_t nb = static_cast<uint8_t>(NoB);
    FIXHdrInit(h, X, Y, nb, 1, "SINGLE");
    h.ComTitl = title;
    ImageMatrix m;
    FIXMatClear(h, m, FixBandValues{});
    for (int b = 1; b <= NoB; ++b)
      for (int y = 1; y <= Y; ++y)
        for (int x = 1; x <= X; ++x) m.at(x, y, b) = value(base, x, y, b);
    FIXMatWrite(h, m, path);
    ASSERT_EQ(FIXErrCode, 0);
  }
  // Store k holds a 3 x 2 one-band image named `name`, pixel value 7.
  static void putImage(int k, const std::string& name) {
    int32_t X = 3, Y = 2;
    uint8_t nb = 1;
    FIXHdrInit(RMHeader[k], X, Y, nb, 1, "SINGLE");
    RMHeader[k].ComTitl = "Alt";
    FIXMatClear(RMHeader[k], RMMat[k], FixBandValues{7.0f});
    RMFileName[k] = name;
    RMOccupied[k] = -1;
  }
  static std::string bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static void writeBytes(const std::string& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << data;
  }
  std::string status() const { return hf.text2.text(); }

  platform::headless::ScopedHeadless h;
  HFHeadless hf;
  std::filesystem::path dir;
};
