// libFuzzer target of the colour scale files of the hypsometric tints: the
// input is the scale file, read by the stepped and by the gradual tints over a
// small terrain model. A refused scale must leave the target store as it was;
// an accepted one gives a target of the model's size in the scale's bands.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "fixlib/FIXLIB.h"
#include "fuzz/fuzz_headless.h"
#include "fuzz/fuzz_util.h"
#include "platform/dialogs.h"
#include "terrain/QPSUBREL.h"

namespace {

constexpr int32_t kX = 12, kY = 9;

// Store 4: heights from -60 to 1000 with a hole of NaN; store 0: all 7.
void stores() {
  int32_t X = kX, Y = kY;
  uint8_t one = 1;
  FIXHdrInit(RMHeader[4], X, Y, one, 1, "SINGLE");
  FIXMatClear(RMHeader[4], RMMat[4], FixBandValues({0.0f}));
  for (int32_t y = 1; y <= kY; ++y)
    for (int32_t x = 1; x <= kX; ++x) RMMat[4].at(x, y, 1) = static_cast<float>(x * x * 7 - y * 11 - 20);
  RMMat[4].at(3, 3, 1) = __builtin_nanf("");
  RMOccupied[4] = -1;
  FIXHdrInit(RMHeader[0], X, Y, one, 1, "SINGLE");
  FIXMatClear(RMHeader[0], RMMat[0], FixBandValues({7.0f}));
  RMOccupied[0] = -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto& h = fuzz::headless();
  static const bool answered = (h.answerBox("", platform::kIdOK, -1), true);  // every box: OK
  (void)answered;
  GLBBandEmpty.fill(-9999.0f);
  GLBBandZero.fill(0.0f);
  const std::string path = fuzz::writeInput(data, size, "input.csc");
  for (bool gradual : {false, true}) {
    stores();
    FIXErrCode = 0;
    FIXAbortSignal = 0;
    if (gradual) SUBRelHypsoTintsGradual(RMMat[4], 4, RMMat[0], 0, path);
    else SUBRelHypsoTints(RMMat[4], 4, RMMat[0], 0, path);
    if (FIXErrCode == 0) {
      FUZZ_CHECK(RMMat[0].contains(-15, -15, 1) && RMMat[0].contains(kX + 16, kY + 16, 1));
      FUZZ_CHECK(RMMat[0].nb() >= 1 && RMMat[0].nb() <= 4);
    } else {
      // Refused or faulted: the accumulator as it was.
      FUZZ_CHECK(RMMat[0].nb() == 1 && RMMat[0].at(1, 1, 1) == 7.0f && RMMat[0].at(kX, kY, 1) == 7.0f);
    }
  }
  h.clearRecords();
  return 0;
}
