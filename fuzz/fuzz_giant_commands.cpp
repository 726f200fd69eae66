// libFuzzer target of the giant-image commands that read a Fix file row by
// row: the input is the source file (its header may lie about size, type,
// bands and corners); it is enlarged, converted, resized, bordered, linked
// with itself, reduced into a file and into the accumulator, cut into
// overlapping tiles and sectors and built back. Every command must end with a
// code, never crash or hang.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "fixlib/FIXLIB.h"
#include "fuzz/fuzz_headless.h"
#include "fuzz/fuzz_util.h"
#include "giant/QPSUBTIL.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::headless();
  static HFHeadless services;
  HFInstall(&services);
  GLBBandEmpty.fill(-9999.0f);
  const std::string path = fuzz::writeInput(data, size, "in.fix");
  // Images whose pixel count the file does not bound (types of no bytes) would
  // only make the run slow: keep to what a fuzz input can stand for.
  FIXHeader h;
  FIXHdrRead(h, path);
  if (FIXErrCode != 0) return 0;
  const int64_t pixels = static_cast<int64_t>(h.ImgXXXX.lo) * h.ImgYYYY.lo * (h.ImgNofB.lo > 0 ? h.ImgNofB.lo : 1);
  if (pixels > (int64_t{1} << 20)) return 0;
  const std::string dir = fuzz::folder() + "/";
  auto reset = [] {
    FIXErrCode = 0;
    FIXAbortSignal = 0;
    FIXFilCloseAll();
  };
  reset();
  SUBTilEnlarge(path, dir + "e.fix", 2);
  reset();
  double a = 1, q = 3, c = 7;
  std::string type = "BYT";
  SUBTilConvert(path, dir + "c.fix", a, q, c, type);
  reset();
  SUBTilResize(path, dir + "r.fix", 2, -1, -1, 2);
  reset();
  int32_t width = 4, mode = 3;
  double value = 0;
  SUBTilAddBorder(path, dir + "b.fix", width, mode, value);
  reset();
  SUBTilLink(path, path, dir + "l.fix", "MAdd");
  reset();
  SUBTilReduce(RMMat[0], 0, path, dir + "v.fix", 2, 2, false);
  reset();
  SUBTilReduce(RMMat[0], 0, path, "", 3, 1, true);
  reset();
  int32_t ov = 3;
  SUBTilTileOverlap(path, 1, 1, ov, 4);
  reset();
  SUBTilBuildOverlap(dir + "in_%a001.fix", 0, 1, 0, 0);
  reset();
  int32_t sov = 2, rot = 90000000;
  SUBTilSector(path, 3, sov, rot);
  reset();
  SUBTilDesector(dir + "in_$0003.fix", -1, -1);
  reset();
  return 0;
}
