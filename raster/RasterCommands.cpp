/*
 * Registers the raster commands in the command table, each key bound to a lambda that calls one
 * filter, restoration, Fourier or complex-arithmetic routine on the global stores RMMat, taking
 * its numbers and strings from CMDParams. Most commands read store 4 (and store 8 as a second
 * operand) and write store 0, while the border and band-count commands change store 0 in place.
 * Once bound, the function installs the outer-border and array-copy hooks and then binds the
 * point-operation commands.
 */
#include "raster/RasterCommands.h"

#include "raster/PointOpsCommands.h"

#include <cmath>

#include "core/QDGLOBAL.h"
#include "core/QMSQUEEZ.h"
#include "matlib/MATLIB.h"
#include "platform/fault.h"
#include "raster/QPDIPBAS_filters.h"
#include "raster/QPDIPBAS_shape.h"
#include "raster/QPSUBARI.h"
#include "raster/QPSUBFFT.h"
#include "raster/QPSUBFIL.h"
#include "raster/RasterFrame.h"
#include "raster/QPSUBFIL_rank.h"
#include "raster/QPSUBRES.h"

namespace {

// A real parameter taken in single precision: beyond the single range it is
// the overflow fault, as the program's conversion.
float rasterCmdSingle(double v) {
  // Infinity and NaN pass through; only a finite value beyond the single range faults, so 1e39
  // raises the overflow fault while 1e38 converts.
  if (std::isfinite(v) && std::fabs(v) > 3.4028234663852886e38) platform::raiseFault(platform::kFaultOverflow);
  return static_cast<float>(v);
}

}  // namespace

void rasterBindCommands() {
  // Both real parameters are narrowed before the call, so an out-of-range value faults before the
  // filter starts.
  CMDBind("FIR-Filter------", [](CMDParams& p) {
    DIPBasFirFilter(RMMat[4], 4, RMMat[0], 0, GLBFilterMatrix, p.IntPar1, p.IntPar2, rasterCmdSingle(p.RealPar1),
                    rasterCmdSingle(p.RealPar2));
  });
  CMDBind("FIR-Filter, kask", [](CMDParams& p) {
    DIPBasFirFilterCascade(RMMat[4], 4, RMMat[0], 0, GLBFilterMatrix, p.IntPar1, rasterCmdSingle(p.RealPar1),
                           rasterCmdSingle(p.RealPar2), p.IntPar3, 0);
  });
  CMDBind("FIR-Filter, lück", [](CMDParams& p) {
    DIPBasFirFilterGaps(RMMat[4], 4, RMMat[0], 0, GLBGapFilterKernel, p.IntPar1, p.IntPar2, rasterCmdSingle(p.RealPar1),
                        rasterCmdSingle(p.RealPar2));
  });
  CMDBind("Gradientenfilter", [](CMDParams& p) {
    DIPBasGradientFilter(RMMat[4], 4, RMMat[0], 0, p.StrPar1, p.StrPar2);
  });
  CMDBind("Innenrandergänzu", [](CMDParams& p) { SUBResInnerBorder(RMMat[0], 0, p.IntPar1); });
  // RealPar1 goes through as a double here, so no single-range overflow check applies.
  CMDBind("Aussenrandergänz", [](CMDParams& p) { SUBResOuterBorder(RMMat[0], 0, p.IntPar1, p.RealPar1, 16); });
  CMDBind("Rangordnungsfilt", [](CMDParams& p) { SUBFilRank(RMMat[4], 4, RMMat[0], 0, p.IntPar1, p.StrPar1); });
  CMDBind("Staubfilter-----", [](CMDParams&) { SUBFilDust(RMMat[4], 4, RMMat[0], 0); });
  CMDBind("AntialiasingI---", [](CMDParams&) { SUBFilAntiAlias1(RMMat[4], 4, RMMat[0], 0); });
  CMDBind("AntialiasingII--", [](CMDParams&) { SUBFilAntiAlias2(RMMat[4], 4, RMMat[0], 0); });
  CMDBind("Nachbarnzähler--", [](CMDParams& p) { SUBFilCount(RMMat[4], 4, RMMat[0], 0, p.IntPar1); });
  CMDBind("Fadenerosion----", [](CMDParams&) { SUBFilThreadErosion(RMMat[4], 4, RMMat[0], 0); });
  CMDBind("Fadenfilter-----", [](CMDParams&) { SUBFilThread(RMMat[4], 4, RMMat[0], 0); });
  CMDBind("Bandanzahl änder", [](CMDParams& p) { DIPBasSetBandCount(RMMat[0], 0, p.IntPar1); });
  CMDBind("Transponieren---", [](CMDParams& p) { DIPBasTranspose(RMMat[4], 4, RMMat[0], 0, p.IntPar1); });
  CMDBind("2x2MatInvers----", [](CMDParams&) { DIPBasInvert2x2(RMMat[4], 4, RMMat[0], 0); });
  // The forward and inverse Fourier keys call the same routine and differ only in the last
  // argument, 0 or -1.
  CMDBind("Fouriertransform", [](CMDParams&) { SUBFftTransform(RMMat[4], 4, RMMat[0], 0, 0); });
  CMDBind("Inverse Fouriert", [](CMDParams&) { SUBFftTransform(RMMat[4], 4, RMMat[0], 0, -1); });
  CMDBind("Imag löschen----", [](CMDParams&) { SUBFftToComplex(RMMat[4], 4, RMMat[0], 0); });
  // All four complex keys share one routine, chosen by the operation string, with operands from
  // stores 4 and 8 and the result in store 0.
  CMDBind("Add, komplex----", [](CMDParams&) { SUBAriComplexCombine(RMMat[4], 4, RMMat[8], 8, RMMat[0], 0, "AdX"); });
  CMDBind("Sub, komplex----", [](CMDParams&) { SUBAriComplexCombine(RMMat[4], 4, RMMat[8], 8, RMMat[0], 0, "SuX"); });
  CMDBind("Mul, komplex----", [](CMDParams&) { SUBAriComplexCombine(RMMat[4], 4, RMMat[8], 8, RMMat[0], 0, "MuX"); });
  CMDBind("Div, komplex----", [](CMDParams&) { SUBAriComplexCombine(RMMat[4], 4, RMMat[8], 8, RMMat[0], 0, "DiX"); });
  CMDBind("Fehlpixelrestaur", [](CMDParams& p) { SUBResDefect5x5(RMMat[4], 4, RMMat[0], 0, p.IntPar1, 0); });
  // The two defect-restore keys differ only in the last argument, 0 or -1.
  CMDBind("Fehlpixeldif/off", [](CMDParams& p) {
    SUBResDefectRestore(RMMat[4], 4, RMMat[0], 0, p.IntPar1, p.IntPar2, 0);
  });
  CMDBind("Fehlpixeldiffere", [](CMDParams& p) {
    SUBResDefectRestore(RMMat[4], 4, RMMat[0], 0, p.IntPar1, p.IntPar2, -1);
  });
  CMDBind("Fehlpixelinterpo", [](CMDParams& p) { SUBResDefectInterpolate(RMMat[4], 4, RMMat[0], 0, p.IntPar1); });
  CMDBind("Pixel hälftig um", [](CMDParams& p) { SUBResHalfPixel(RMMat[4], 4, RMMat[0], 0, p.IntPar1); });
  // The dispatcher's margin fill uses the same routine as the "Aussenrandergänz" command, and
  // store copies go through raster::copyArray, which splits large arrays over the pool's threads.
  CMDOuterBorderHook = &SUBResOuterBorder;
  DIPBasCopyHook = &raster::copyArray;
  rasterPointOpsBindCommands();
}
