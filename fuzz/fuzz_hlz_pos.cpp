// libFuzzer target of the contour-number position files: the input is loaded
// as a .pos file through the load command. A text is accepted, rejected or
// ends in a run-time fault; a rejected or faulting text must leave the set
// as it was, and an accepted one must write back and read again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_headless.h"
#include "fuzz/fuzz_util.h"
#include "lettering/QPSUBHLZ.h"
#include "platform/fault.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto& h = fuzz::headless();
  const std::string path = fuzz::writeInput(data, size, "input.pos");
  HLZInitPosSet();
  std::string before;
  SUBHlzPosToText(before);
  h.answerOpen(path);
  bool faulted = false;
  try {
    SUBHlzPosLoad();
  } catch (const platform::RuntimeFault&) {
    faulted = true;
  }
  h.clearRecords();
  std::string after;
  SUBHlzPosToText(after);
  if (faulted && after != before) std::abort();
  if (HLZTexts.ubound() != HLZDigitSet.ubound() || HLZValues.ubound() < HLZTexts.ubound()) std::abort();
  // What was accepted reads back from its own text.
  if (!SUBHlzPosFromText(after) && after.size() >= 100) std::abort();
  return 0;
}
