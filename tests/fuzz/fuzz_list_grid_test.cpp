// The list-import harness's grid width on its seeds: the far list's model at
// the width its first byte chooses would hold more than kMostCells cells, and
// the width the harness answers makes it hold at most that; an ordinary list
// keeps its own width.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "fuzz/fuzz_headless.h"
#include "fuzz/fuzz_list_grid.h"

namespace {

TEST(FuzzListGrid, TheModelOfEachSeedHoldsAtMostTheBoundAtTheAnsweredWidth) {
  fuzz::headless();
  struct Case {
    const char* name;
    std::string bytes;
    bool widened;
  };
  const std::string near = "4012.5,51987.5,53.25\n4037.5,51987.5,79\n4012.5,51962.5,63\n";
  const Case cases[] = {{"far_points.xyz", fuzz::farListSeed(), true},
                        {"ordinary.xyz", near, false},
                        // A far point that only the direct import reads (";" a blank) ...
                        {"direct_far.xyz", near + "90000000;51987.5;5\n", true},
                        // ... and one that only the buffered readers read (";" no blank).
                        {"buffered_far.xyz", near + "90000000,51987.5,5;4012.5;51987.5;5\n", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(c.name, std::ios::binary) << c.bytes;  // in the test's own folder
    const auto* data = reinterpret_cast<const uint8_t*>(c.bytes.data());
    const fuzz::ListExtent e = fuzz::listExtent(c.name);
    ASSERT_TRUE(e.read);
    const double own = 1.0 + data[0] % 64;
    const double grid = fuzz::harnessGrid(c.name, data, c.bytes.size());
    EXPECT_LE(fuzz::modelCells(e, grid), fuzz::kMostCells) << "width " << grid;
    if (c.widened) {
      EXPECT_GT(fuzz::modelCells(e, own), fuzz::kMostCells) << "width " << own;
      EXPECT_GT(grid, own);
    } else {
      EXPECT_EQ(grid, own);
    }
  }
}

}  // namespace
