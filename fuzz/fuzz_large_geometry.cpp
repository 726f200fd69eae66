// libFuzzer target of the large-image geometry commands: the input is the
// source Fix file (its header may lie about size, type, bands and corners); it
// is resampled through an identity Helmert transformation, rotated and
// rotation-stretched, each into a new BYTE file, with the target taken from
// the transformed outline. Every command must end with a code, never crash,
// hang or meet undefined arithmetic (corners near ±2^63 included).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "fixlib/FIXLIB.h"
#include "fuzz/fuzz_headless.h"
#include "fuzz/fuzz_util.h"
#include "geometry/QPSUBGEO_enlarge.h"
#include "geometry/QPSUBGEO_interp.h"
#include "geometry/QPSUBGRS.h"
#include "matlib/MATLIB.h"

namespace {

MATMatrix helmertIdentity() {
  MATMatrix m;
  MatZeros(4, 1, m);
  m(1, 1) = 1;
  return m;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::headless();
  static HFHeadless services;
  // The rotation commands leave their point and coefficient files in the
  // current folder.
  static const bool inFolder = ::chdir(fuzz::folder().c_str()) == 0;
  if (!inFolder) return 0;
  HFInstall(&services);
  // The program's state at start-up: the solver's jitter takes the
  // accumulator's pixel size, the rotations the angle constants.
  static const bool initialised = DINIInitGlobals();
  if (!initialised) std::abort();
  const std::string path = fuzz::writeInput(data, size, "in.fix");
  // The source is read whole; a type of no bytes lets a header promise any
  // number of pixels: keep to what a fuzz input can stand for.
  FIXHeader h;
  FIXHdrRead(h, path);
  if (FIXErrCode != 0) return 0;
  const int64_t pixels = static_cast<int64_t>(h.ImgXXXX.lo) * h.ImgYYYY.lo * (h.ImgNofB.lo > 0 ? h.ImgNofB.lo : 1);
  if (pixels > (int64_t{1} << 14)) return 0;
  // The outline's margin sets the target's size beside the source's: a few
  // pixels reach the same arithmetic at a fraction of the work.
  GEOMaxOuterPixels = 16;
  OPTGeoTarMod = 1;
  const std::string target = fuzz::folder() + "/out.fix";
  auto reset = [] {
    FIXErrCode = 0;
    FIXAbortSignal = 0;
    MATErrCode = 0;
    FIXFilCloseAll();
  };
  const int32_t method = static_cast<int32_t>(size % 4) + 1;
  reset();
  int32_t m = method;
  static const MATMatrix identity = helmertIdentity();
  SUBGrsResampleLarge(path, target, identity, identity, m, "HELME");
  reset();
  SUBGeoRotateLarge(path, target, 30, method, true);
  reset();
  SUBGeoRotateStretchLarge(path, target, 150, 20, 10, method, true);
  reset();
  HFInstall(nullptr);
  return 0;
}
