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
#include "tests/core/core_fixture.h"

class SubDatTest : public CoreStateTest {
 protected:
  SubDatTest() : CoreStateTest("subdat_") {}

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
};
