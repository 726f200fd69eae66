// Fixture of the global-initialisation tests: the platform double with the
// settings in memory, a recording main window, the German decimal comma, and
// no registered steps.
#pragma once
#include <gtest/gtest.h>

#include "core/HFSERVICES.h"
#include "core/QDINIQRL.h"
#include "platform/headless/gtest.h"
#include "platform/locale.h"
#include "platform/settings.h"

class DiniTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HFInstall(&hf);
    separator_ = platform::decimalSeparator();
    platform::setDecimalSeparator(',');
    clearSteps();
  }
  void TearDown() override {
    clearSteps();
    platform::setDecimalSeparator(separator_);
    HFInstall(nullptr);
  }
  static void clearSteps() {
    for (const DINIStepSlot& s : DINIStepSlots()) DINIRegisterStep(s.name, nullptr);
  }
  static void set(const char* section, const char* key, const std::string& value) {
    platform::SaveSetting(section, key, value);
  }
  void init() { ASSERT_TRUE(DINIInitGlobals()); }

  platform::headless::ScopedHeadless h;
  HFHeadless hf;

 private:
  char separator_ = '.';
};
