// GoogleTest helpers for the scripted platform double. Header-only, so the
// double itself does not depend on GoogleTest.
#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "platform/settings.h"

namespace platform::headless {

// Installs a fresh Headless for its lifetime, keeps the settings in memory,
// and turns every unanswered box or dialog into an immediate test failure.
// The previous backend is restored afterwards; the settings store returns to
// the default file.
class ScopedHeadless {
 public:
  ScopedHeadless() : previous_(setBackend(&double_)) {
    double_.setFailureHandler([](const std::string& m) { ADD_FAILURE() << m; });
    platform::settings::useMemory();
  }
  ~ScopedHeadless() {
    setBackend(previous_);
    platform::settings::useDefaultFile();
  }
  ScopedHeadless(const ScopedHeadless&) = delete;
  ScopedHeadless& operator=(const ScopedHeadless&) = delete;

  Headless* operator->() { return &double_; }
  Headless& operator*() { return double_; }

 private:
  Headless double_;
  Backend* previous_;
};

// Fixture form: `h` is the installed double.
class HeadlessTest : public ::testing::Test {
 protected:
  ScopedHeadless h;
};

}  // namespace platform::headless
