// The Fix readers' harnesses bound the size of their VOID seeds: a size the
// whole-image readers take is cut until its matrix holds at most
// kMostElements, a size beyond their own bound stays (they refuse it), and a
// mounted file's row holds at most kMostElements / 16; the harness's own cut
// is written over the header, which reads back with it.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>

#include "fixlib/FIXLIB.h"
#include "fuzz/fuzz_fix_bound.h"
#include "fuzz/fuzz_headless.h"

namespace {

// The size the header at path reads with.
struct Size {
  int32_t X = 0, Y = 0, B = 0;
};
Size sizeOf(const std::string& path) {
  FIXHeader h;
  FIXErrCode = 0;
  FIXHdrRead(h, path);
  EXPECT_EQ(FIXErrCode, 0);
  double bits = 0;
  Size s;
  FIXHdrCheck(h, bits, s.X, s.Y, s.B);
  EXPECT_EQ(FIXErrCode, 0);
  return s;
}

TEST(FuzzFixBound, EachVoidSeedIsCutToTheBoundOrLeftToTheReadersRefusal) {
  fuzz::headless();
  // Which seeds each bound cuts, in the seeds' order.
  struct Expected {
    const char* name;
    bool matrixCut, rowCut;
  };
  const Expected expected[] = {
      {"void_harness_bound", false, false},      {"void_reader_bound", true, false},
      {"void_reader_beyond", false, false},      {"void_bands_reader_bound", true, true},
      {"void_bands_reader_beyond", false, true}, {"void_bands_cut", true, true},
      {"void_widest", true, true},               {"void_row_bound", true, false},
  };
  ASSERT_EQ(std::size(expected), std::size(fuzz::kVoidSeeds));
  for (size_t k = 0; k < std::size(fuzz::kVoidSeeds); ++k) {
    const fuzz::VoidSeed& seed = fuzz::kVoidSeeds[k];
    ASSERT_EQ(std::string(seed.name), expected[k].name);
    SCOPED_TRACE(seed.name);
    for (const bool row : {false, true}) {
      const std::string path = std::string(seed.name) + (row ? "_row.fix" : ".fix");  // in the test's own folder
      FIXHeader h;
      int32_t X = seed.X, Y = seed.Y;
      uint8_t B = seed.B;
      FIXHdrInit(h, X, Y, B, 0, "VOID");
      FIXHdrWrite(h, path);
      const Size before = sizeOf(path);
      if (row) fuzz::boundFixFile(path, fuzz::boundRow);
      else fuzz::boundFixFile(path);
      const Size after = sizeOf(path);
      const bool cut = after.X != before.X || after.Y != before.Y || after.B != before.B;
      EXPECT_EQ(cut, row ? expected[k].rowCut : expected[k].matrixCut) << (row ? "row" : "matrix");
      if (row) {
        EXPECT_LE((int64_t{after.X} + 32) * after.B, fuzz::kMostElements / 16);
        EXPECT_EQ(after.Y, before.Y);
      } else if (FIXVoidBeyondBound(before.X, before.Y, before.B)) {
        EXPECT_FALSE(cut);
      } else {
        EXPECT_LE(fuzz::matrixElements(after.X, after.Y, after.B), fuzz::kMostElements)
            << after.X << " x " << after.Y << " x " << after.B;
      }
    }
  }
}

}  // namespace
