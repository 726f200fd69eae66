// For fuzz targets that run whole commands: the headless platform answers
// their dialogs and dismisses every box, the settings stay in memory, and the
// program's traps are installed as in the running program.
#pragma once
#include <string>

#include "core/QDGLOBAL.h"
#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "platform/settings.h"

namespace fuzz {

inline platform::headless::Headless& headless() {
  static platform::headless::Headless h;
  static const bool installed = [] {
    h.setFailureHandler([](const std::string&) {});
    platform::setBackend(&h);
    platform::settings::useMemory();
    return true;
  }();
  (void)installed;
  GLBTestGeneration = 0;
  return h;
}

}  // namespace fuzz
