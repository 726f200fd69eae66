// Fixture of the dispatcher tests: the platform double, a recording main
// window, fresh stores and dispatcher state, an empty command table, and
// helpers to run a command and to build small images.
#pragma once
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/HFSERVICES.h"
#include "core/HP.h"
#include "core/QDGLOBAL.h"
#include "core/QMSQUEEZ.h"
#include "core/QPSUBDAT.h"
#include "fixlib/FIXLIB.h"
#include "platform/headless/gtest.h"
#include "tests/core/core_fixture.h"

// One command call with its own variables (Squeeze takes everything by reference).
struct SqzCall {
  std::string name, type;
  int32_t i1 = 0, i2 = 0, i3 = 0, i4 = 0;
  double r1 = 0, r2 = 0;
  std::string s1 = {}, s2 = {};
};

inline void runCall(SqzCall& c) { Squeeze(c.name, c.type, c.i1, c.i2, c.i3, c.i4, c.r1, c.r2, c.s1, c.s2); }
inline SqzCall runCmd(const std::string& name, const std::string& type) {
  SqzCall c{name, type};
  runCall(c);
  return c;
}

class SqueezeTest : public CoreStateTest {
 protected:
  SqueezeTest() : CoreStateTest("squeeze_") {}

  // Store k holds an X x Y image with `bands` bands, every pixel `value`.
  static void putImage(int k, float value, int32_t X = 3, int32_t Y = 2, int bands = 1,
                       const std::string& name = "<Test>") {
    uint8_t nb = static_cast<uint8_t>(bands);
    FIXHdrInit(RMHeader[k], X, Y, nb, 1, "SINGLE");
    FIXMatClear(RMHeader[k], RMMat[k], FixBandValues{value});
    RMFileName[k] = name;
    RMOccupied[k] = -1;
  }
  // A Fix file of 3 x 2 pixels, every pixel `value`.
  std::string writeFix(const std::string& name, float value) const {
    FIXHeader h;
    int32_t X = 3, Y = 2;
    uint8_t nb = 1;
    FIXHdrInit(h, X, Y, nb, 1, "SINGLE");
    ImageMatrix m;
    FIXMatClear(h, m, FixBandValues{value});
    const std::string path = file(name);
    FIXMatWrite(h, m, path);
    EXPECT_EQ(FIXErrCode, 0);
    FIXErrCode = 0;
    return path;
  }

  bool statusLogHas(const std::string& t) const {
    for (const auto& s : hf.text2.log)
      if (s == t) return true;
    return false;
  }

  // Binds a stub that records the name it ran with and then runs `then`.
  template <class F>
  void stub(const char* key, F then) {
    ASSERT_TRUE(CMDBind(key, [this, then](CMDParams& p) {
      calls.push_back(p.CmdName);
      then(p);
    }));
  }
  void stub(const char* key) {
    stub(key, [](CMDParams&) {});
  }

  std::vector<std::string> calls;
};
