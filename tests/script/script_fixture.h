// Common set-up: the headless platform, the recording main window and
// script-machine windows, and a clean machine.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "core/HFSERVICES.h"
#include "core/HP.h"
#include "fixlib/FIXLIB.h"
#include "platform/headless/gtest.h"
#include "script/RTA.h"
#include "script/RTAAssembler.h"
#include "script/RTAServices.h"

class ScriptTest : public ::testing::Test {
 protected:
  // Resets the machine's process-wide state so that no earlier test's tables, flags or register
  // presets carry over; the services are installed before the tables are cleared.
  void SetUp() override {
    HFInstall(&hf);
    RTAInstall(&rta);
    RTAResetTables();
    RTAActive = 0;
    FIXErrCode = 0;
    FIXAbortSignal = 0;
    RTARegisterPresets = {};
    GLBTestGeneration = 0;
  }
  void TearDown() override {
    // The run must leave rta.unscripted at zero; this is checked before the services are
    // uninstalled.
    EXPECT_EQ(rta.unscripted, 0);
    HFInstall(nullptr);
    RTAInstall(nullptr);
    HPClearFault();
  }
  // Assembles with the debugger's arguments.
  uint8_t assemble(std::string source) {
    double r = 6371004.202957195, f = 0, c0 = 0, c1 = 0, c2 = 0, c3 = 0, u = 1, v = 1;
    RTAAssemble(source, r, f, c0, c1, c2, c3, u, v);
    return FIXErrCode;
  }
  // Searches the symbol table by name and returns the first matching index, or -1 when no symbol
  // has that name.
  int32_t address(const std::string& name) {
    for (size_t i = 0; i < RTASymbols.size(); ++i)
      if (RTASymbolName(static_cast<int32_t>(i)) == name) return static_cast<int32_t>(i);
    return -1;
  }

  platform::headless::ScopedHeadless h;
  HFHeadless hf;
  RTAHeadless rta;
};
