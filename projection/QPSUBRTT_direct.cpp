// The direct transformator D: the forward program run over source samples.
#include <algorithm>

#include "core/HFSERVICES.h"
#include "core/HP.h"
#include "core/QPDIPBAS_stores.h"
#include "geometry/QPSUBGEO_interp.h"
#include "projection/QPSUBRTT.h"
#include "projection/QPSUBRTT_frame.h"
#include "script/RTA.h"
#include "script/RTAProcessor.h"

namespace {

// AssemblyName is spelled differently from the other names and appears only in the assembly-abort
// text.
const RTTEngineTexts kDirectTexts{"Projection engine/Direkttransformator", "Projection engine/Directtransformator",
                                  "Projection engine/Direkttransformator", "RTA-Direkttransformator"};

void direct(ImageMatrix& Source, int32_t SourceStore, ImageMatrix& Target, int32_t TargetStore, double& Steps,
            int32_t& Mode, const std::string& ProgramFile) {
  // Written so that a NaN step becomes 0.1.
  if (!(Steps >= 0.1)) Steps = 0.1;
  // The spacing is 1/Steps. Example: Steps 2 samples every half pixel, four samples per source
  // pixel.
  if (Steps > 10) Steps = 10;
  std::string text = RTTReadProgram(ProgramFile);
  FIXErrCode = 0;
  RTTPhase("OPEN");
  FIXHeader geometry;
  if (!RTTTargetGeometry(geometry, kDirectTexts)) return;
  const FIXHeader source = RTTHeaderOf(SourceStore);
  const FIXHeader derived = RTTDeriveHeader(source, geometry);
  if (RTTProgramEmpty(text, kDirectTexts)) return;
  if (!RTTAssembleChecked(text, source, derived, kDirectTexts)) return;
  RTTPhase("INIT PASS");
  if (!RTTInitTarget(Target, TargetStore, derived)) return;

  const int64_t B = Source.nb();
  // At least one element, even for a source without bands.
  GEOPixelVector.redim(1, static_cast<int32_t>(std::max<int64_t>(B, 1)));
  HFServices& hf = HFS();
  // The .lo parts of the size fields bound the sampling loops: 1..W across and 1..H down, in the
  // source, and 1..TW, 1..TH in the target.
  const double W = static_cast<double>(source.ImgXXXX.lo), H = static_cast<double>(source.ImgYYYY.lo);
  const double TW = static_cast<double>(derived.ImgXXXX.lo), TH = static_cast<double>(derived.ImgYYYY.lo);
  hf.ProgressBar1().setMax(H / 20.0);
  RTTPhase("TRANSFORMATION PASS");
  const RTTGrid src(source), tgt(derived);
  const int64_t snx = Source.nx(), sny = Source.ny(), sxl = Source.xlo(), syl = Source.ylo();
  const int64_t tnx = Target.nx(), tny = Target.ny(), txl = Target.xlo(), tyl = Target.ylo();
  // The source proper must lie in its array, and the target proper in its own.
  if (W > static_cast<double>(Source.xhi()) || H > static_cast<double>(Source.yhi()) || sxl > 1 || syl > 1)
    platform::raiseFault(platform::kFaultSubscript);
  // Only bands present in both arrays are copied.
  const int64_t bands = std::min(B, Target.nb());
  const float* sdata = Source.data();
  float* tdata = Target.data();
  int32_t mode = Mode;
  // The interpolation tables are prepared only for modes other than nearest neighbour.
  if (mode != 1) GEOPrepareTables(mode);
  const std::string title = "Projection engine D, " + RTATaskTitle +
                            (Mode == 1 ? ", nächster Nachbar" : ", bilinear/kubisch");
  float* pixel = GEOPixelVector.v.data();
  const size_t ix = static_cast<size_t>(RTAInputIndex[0]), iy = static_cast<size_t>(RTAInputIndex[1]);
  const size_t ox = static_cast<size_t>(RTAOutputIndex[0]), oy = static_cast<size_t>(RTAOutputIndex[1]);
  const double step = 1.0 / Steps;

  for (double jj = 1; jj <= H; jj += step) {
    const double gy = src.geoY(jj);
    // The source row is rounded half to even. Example: jj 2.5 gives row 2 and 3.5 gives row 4.
    const int64_t sj = static_cast<int64_t>(GEORoundHalfEven(jj));
    for (double ii = 1; ii <= W; ii += step) {
      RTASymbols[ix].Value = src.geoX(ii);
      RTASymbols[iy].Value = gy;
      RTAProcessor();
      if (FIXErrCode == 90 || FIXErrCode == 91) {
        HFSStatus("Projection engine/Direkttransformator: Prozess abgebrochen.");
        return;
      }
      const double tx = tgt.imgX(RTASymbols[ox].Value), ty = tgt.imgY(RTASymbols[oy].Value);
      // Written so that a NaN position fails.
      if (!(tx >= 1 && tx <= TW && ty >= 1 && ty <= TH)) continue;
      // The target position is rounded to the nearest element; bands lie tny * tnx floats apart.
      float* t = tdata + (static_cast<int64_t>(GEORoundHalfEven(ty)) - tyl) * tnx +
                 (static_cast<int64_t>(GEORoundHalfEven(tx)) - txl);
      if (Mode == 1) {
        const float* s = sdata + (sj - syl) * snx + (static_cast<int64_t>(GEORoundHalfEven(ii)) - sxl);
        // A source element whose first band is empty writes nothing, so the target keeps its
        // cleared value there.
        if (s[0] == -9999.0f) continue;
        for (int64_t b = 0; b < bands; ++b) t[b * tny * tnx] = s[b * sny * snx];
      } else {
        // Interpolates all B bands at the exact sample position into the pixel vector.
        GEOInterpolateTabulated(Source, B, pixel, GEOPosition{ii, jj});
        if (pixel[0] == -9999.0f) continue;
        for (int64_t b = 0; b < bands; ++b) t[b * tny * tnx] = pixel[b];
      }
    }
    // Progress is reported by the rounded source row, so several sample rows can give the same
    // value.
    if (DIPBasProgress(static_cast<int32_t>(sj), title) != 0) return;
  }
  hf.ProgressBar1().setValue(0);
  RTTFinish(kDirectTexts.FinishName);
  GEOPixelVector.redim(1, 1);
}

}  // namespace

void SUBRttDirectTransformator(ImageMatrix& Source, int32_t SourceStore, ImageMatrix& Target, int32_t TargetStore,
                               double& Steps, int32_t& Mode, const std::string& ProgramFile) {
  // Runs the engine inside HPTrapInRunGeneration.
  HPTrapInRunGeneration([&] { direct(Source, SourceStore, Target, TargetStore, Steps, Mode, ProgramFile); });
}
