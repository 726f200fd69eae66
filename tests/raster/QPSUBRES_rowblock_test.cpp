// The shared row buffers: a row of a mounted file read by FIXLinGet into
// GTRowBlock is completed at its margins by SUBResOuterBorderTable directly,
// its bands taken as the rows, without a copy.
#include <unistd.h>

#include <string>

#include "core/QDGLOBAL.h"
#include "fixlib/FIXLIB.h"
#include "raster/QPSUBRES.h"
#include "raster_test_util.h"

namespace {

class RowBlockTest : public rastertest::RasterTest {};

TEST_F(RowBlockTest, MountedRowIsCompletedInPlace) {
  const std::string fil = "rowblock_" + std::to_string(::getpid()) + ".fix";
  FIXHeader h;
  int32_t X = 5, Y = 2;
  uint8_t nb = 2;
  FIXHdrInit(h, X, Y, nb, 1, "SINGLE");
  ImageMatrix m;
  FIXMatClear(h, m, FixBandValues{});
  for (int b = 1; b <= 2; ++b)
    for (int x = 1; x <= 5; ++x) m.at(x, 1, b) = static_cast<float>(10 * b + x);
  FIXMatWrite(h, m, fil);
  int16_t lun = 0;
  FIXFilMount(GTHeader[3], lun, fil);
  ASSERT_EQ(FIXErrCode, 0);
  FixLine& row = GTRowBlock[0];
  FIXLinGet(GTHeader[3], row, lun, 1);
  ASSERT_EQ(FIXErrCode, 0);
  int32_t mode = 2;
  double c = 0;
  SUBResOuterBorderTable(row, 3, mode, c, 2);
  for (int b = 1; b <= 2; ++b) {
    EXPECT_EQ(row.at(0, b), 10 * b + 1);
    EXPECT_EQ(row.at(-1, b), 10 * b + 1);
    EXPECT_EQ(row.at(6, b), 10 * b + 5);
    EXPECT_EQ(row.at(7, b), 10 * b + 5);
    EXPECT_EQ(row.at(3, b), 10 * b + 3);
  }
  FIXFilClose(GTHeader[3], lun);
  ::unlink(fil.c_str());
}

}  // namespace
