// The translators L and F: an image resampled through a vector image, no program run.
#include <algorithm>

#include "core/HFSERVICES.h"
#include "core/HP.h"
#include "core/QDGLOBAL.h"
#include "core/QPDIPBAS_stores.h"
#include "geometry/QPSUBGEO_interp.h"
#include "platform/dialogs.h"
#include "platform/fault.h"
#include "projection/QPSUBRTT.h"
#include "projection/QPSUBRTT_frame.h"
#include "projection/QPSUBRTT_vector.h"

namespace {

// Any mode other than 2, 3 or 4 is named as nearest neighbour.
const char* modeName(int32_t mode) {
  switch (mode) {
    case 2: return "bilinear";
    case 3: return "bikubisch";
    case 4: return "bikubische Splines";
    default: return "nächster Nachbar";
  }
}

// Fewer than 2 bands in the vector image's header: the box, code 54.
bool tooFewBands(int32_t VectorStore, const char* name) {
  // Only the header's band count is checked here; the array itself is checked later.
  if (RTTHeaderOf(VectorStore).ImgNofB.lo >= 2) return false;
  platform::MsgBox(std::string(name) + ": Vektorenbild mit weniger als 2 Bändern. Abbruch.", platform::kMbOK);
  FIXErrCode = 54;
  return true;
}

// The array must hold what its header promises, else the run-time fault 9.
void requireProper(const ImageMatrix& m, int64_t W, int64_t H, int64_t bands) {
  // The array must start at or below 1 and reach column W, row H and the given number of bands.
  if (m.empty() || m.xlo() > 1 || m.ylo() > 1 || m.xhi() < W || m.yhi() < H || m.nb() < bands)
    platform::raiseFault(platform::kFaultSubscript);
}

// Marks the target store as occupied and gives it a marker name in place of a file name.
void markTranslated(int32_t TargetStore) {
  RMOccupied[static_cast<size_t>(TargetStore)] = -1;
  RMFileName[static_cast<size_t>(TargetStore)] = "<Translatorbild>";
}

// For each target pixel, band 1 of the vector image gives a map x and band 2 a map y. These map
// coordinates are turned into source pixel positions, and fetch fills the target pixel from there
// in the clamped mode.
void translator(ImageMatrix& Source, int32_t SourceStore, ImageMatrix& Vector, int32_t VectorStore,
                ImageMatrix& Target, int32_t TargetStore, int32_t& Mode, double& Offset) {
  // Mode and Offset are references, so the clamped values go back to the caller.
  Mode = std::clamp(Mode, 1, 4);
  // Written so that a NaN offset becomes 0.
  if (!(Offset >= 0)) Offset = 0;
  if (Offset > 360) Offset = 360;
  if (tooFewBands(VectorStore, "Projection engine/Translator")) return;
  const FIXHeader source = RTTHeaderOf(SourceStore);
  // The target header is built from the source header and the vector image's header.
  const FIXHeader derived = RTTDeriveHeader(source, RTTHeaderOf(VectorStore));
  if (!RTTInitTarget(Target, TargetStore, derived)) return;
  markTranslated(TargetStore);
  // The vector image covers the target's array, margins included.
  if (Vector.empty() || Vector.xlo() > Target.xlo() || Vector.ylo() > Target.ylo() || Vector.xhi() < Target.xhi() ||
      Vector.yhi() < Target.yhi() || Vector.nb() < 2)
    platform::raiseFault(platform::kFaultSubscript);

  const RTTGrid src(source);
  const int64_t tnx = Target.nx();
  const int64_t vnx = Vector.nx(), vny = Vector.ny();
  const float* v1 = Vector.data();
  // Band 2 is the plane that directly follows band 1.
  const float* v2 = v1 + vnx * vny;
  float* tdata = Target.data();
  HFServices& hf = HFS();
  hf.ProgressBar1().setMax(static_cast<double>(Target.yhi()) / 20.0);
  const std::string title = std::string("Projection engine L, ") + modeName(Mode);
  const RTTFetch fetch(Source, Target, Mode);
  const double offset = Offset;

  for (int64_t j = Target.ylo(); j <= Target.yhi(); ++j) {
    float* trow = tdata + (j - Target.ylo()) * tnx;
    // vrow+i indexes column i of row j. With ylo 1, xlo 1 and width 100, row 3 gives vrow 199, so
    // column 1 is element 200.
    const int64_t vrow = (j - Vector.ylo()) * vnx - Vector.xlo();
    for (int64_t i = Target.xlo(); i <= Target.xhi(); ++i) {
      double a = v1[vrow + i];
      const double b = v2[vrow + i];
      if (offset != 0) {
        a += offset;
        // Two subtractions suffice for an x of at most 180 plus an offset of at most 360. For
        // example, 170 plus an offset of 200 gives 370, which becomes 10.
        if (a > 180) a -= 360;
        if (a > 180) a -= 360;
      }
      const double sx = src.imgX(a), sy = src.imgY(b);
      fetch(sx, sy, trow + (i - Target.xlo()));
    }
    if (DIPBasProgress(static_cast<int32_t>(j), title) != 0) return;
  }
  // In nearest-neighbour mode the bar is not reset here.
  if (Mode != 1) hf.ProgressBar1().setValue(0);
  HFSStatus("Projection engine/Translator: Fertig.");
  // The pixel vector is set back to one element once the run is done.
  GEOPixelVector.redim(1, 1);
}

const RTTEngineTexts kFTexts{"Projection engine/Direkttranslator", "Projection engine/Direkttranslator",
                             "Projection engine/Direkttranslator", "RTA-Direkttranslator"};

// Walks the vector image's grid. Each vector pixel's map position gives a source pixel, and its
// stored values give a target map position. The source bands are copied to the nearest target
// pixel, so a later pixel overwrites an earlier one.
void directTranslator(ImageMatrix& Source, int32_t SourceStore, ImageMatrix& Vector, int32_t VectorStore,
                      ImageMatrix& Target, int32_t TargetStore, int32_t& Mode) {
  Mode = std::clamp(Mode, 1, 4);
  if (tooFewBands(VectorStore, "Projection engine/Direkttranslator")) return;
  RTTEngineTexts texts = kFTexts;
  texts.UnreadableGeometry = "Ziel-Geokoordinaten aus Datei ";
  texts.SecondaryLine = "Zielgeometrie im Sekundäroperanden ...";
  FIXHeader geometry;
  // RTTTargetGeometry fills in the target geometry, and false from it ends the command.
  if (!RTTTargetGeometry(geometry, texts)) return;
  const FIXHeader source = RTTHeaderOf(SourceStore);
  const FIXHeader vec = RTTHeaderOf(VectorStore);
  const FIXHeader derived = RTTDeriveHeader(source, geometry);
  if (!RTTInitTarget(Target, TargetStore, derived)) return;
  markTranslated(TargetStore);

  const int64_t VW = vec.ImgXXXX.lo, VH = vec.ImgYYYY.lo;
  const double SW = static_cast<double>(source.ImgXXXX.lo), SH = static_cast<double>(source.ImgYYYY.lo);
  const double TW = static_cast<double>(derived.ImgXXXX.lo), TH = static_cast<double>(derived.ImgYYYY.lo);
  requireProper(Vector, VW, VH, 2);
  requireProper(Source, source.ImgXXXX.lo, source.ImgYYYY.lo, 1);
  const int64_t B = Source.nb();
  // The pixel vector holds one value per source band, with at least one.
  GEOPixelVector.redim(1, static_cast<int32_t>(std::max<int64_t>(B, 1)));
  HFServices& hf = HFS();
  hf.ProgressBar1().setMax(SH / 20.0);
  const RTTGrid vgrid(vec), src(source), tgt(derived);
  const int64_t snx = Source.nx(), sny = Source.ny(), sxl = Source.xlo(), syl = Source.ylo();
  const int64_t tnx = Target.nx(), tny = Target.ny(), txl = Target.xlo(), tyl = Target.ylo();
  const int64_t vnx = Vector.nx(), vny = Vector.ny();
  // Only the bands both arrays have are copied.
  const int64_t bands = std::min(B, Target.nb());
  const float* sdata = Source.data();
  const float* v1 = Vector.data();
  const float* v2 = v1 + vnx * vny;
  float* tdata = Target.data();
  // Modes 2 to 4 need the interpolation tables before GEOInterpolateTabulated runs.
  if (Mode != 1) GEOPrepareTables(Mode);
  float* pixel = GEOPixelVector.v.data();
  const std::string title =
      std::string("Projection engine F, ") + (Mode == 1 ? "nächster Nachbar" : "bilinear/kubisch");

  for (int64_t jj = 1; jj <= VH; ++jj) {
    // The source row depends only on the vector row, so it is computed once per row.
    const double sy = src.imgY(vgrid.geoY(static_cast<double>(jj)));
    const int64_t vrow = (jj - Vector.ylo()) * vnx - Vector.xlo();
    for (int64_t ii = 1; ii <= VW; ++ii) {
      const double sx = src.imgX(vgrid.geoX(static_cast<double>(ii)));
      // Written so that NaN positions fail.
      if (!(sx >= 1 && sx <= SW && sy >= 1 && sy <= SH)) continue;
      const double a = v1[vrow + ii], b = v2[vrow + ii];
      // Negative values, including -9999 for no vector, are skipped and the target pixel is left
      // as it was.
      if (a < 0 || b < 0) continue;
      const double tx = tgt.imgX(a), ty = tgt.imgY(b);
      if (!(tx >= 1 && tx <= TW && ty >= 1 && ty <= TH)) continue;
      // Rounding is half to even, so 2.5 goes to 2 and 3.5 to 4.
      float* t = tdata + (static_cast<int64_t>(GEORoundHalfEven(ty)) - tyl) * tnx +
                 (static_cast<int64_t>(GEORoundHalfEven(tx)) - txl);
      if (Mode == 1) {
        const float* s = sdata + (static_cast<int64_t>(GEORoundHalfEven(sy)) - syl) * snx +
                         (static_cast<int64_t>(GEORoundHalfEven(sx)) - sxl);
        // A source value of -9999 in the first band skips the whole pixel.
        if (s[0] == -9999.0f) continue;
        // Bands step by whole planes in both arrays.
        for (int64_t k = 0; k < bands; ++k) t[k * tny * tnx] = s[k * sny * snx];
      } else {
        GEOInterpolateTabulated(Source, B, pixel, GEOPosition{sx, sy});
        if (pixel[0] == -9999.0f) continue;
        for (int64_t k = 0; k < bands; ++k) t[k * tny * tnx] = pixel[k];
      }
    }
    // The poll shows the source row of the row's last sample.
    const double last = GEORoundHalfEven(sy);
    // A source row outside the int32 range is reported as 0.
    const int32_t row = last >= -2147483648.0 && last <= 2147483647.0 ? static_cast<int32_t>(last) : 0;
    if (DIPBasProgress(row, title) != 0) return;
  }
  hf.ProgressBar1().setValue(0);
  HFSStatus("Projection engine/Direkttranslator: Fertig.");
  GEOPixelVector.redim(1, 1);
}

}  // namespace

// The public entries run each engine inside HPTrapInRunGeneration, passing the caller's variables
// through by reference.
void SUBRttTranslator(ImageMatrix& Source, int32_t SourceStore, ImageMatrix& Vector, int32_t VectorStore,
                      ImageMatrix& Target, int32_t TargetStore, int32_t& Mode, double& Offset) {
  HPTrapInRunGeneration(
      [&] { translator(Source, SourceStore, Vector, VectorStore, Target, TargetStore, Mode, Offset); });
}

void SUBRttDirectTranslator(ImageMatrix& Source, int32_t SourceStore, ImageMatrix& Vector, int32_t VectorStore,
                            ImageMatrix& Target, int32_t TargetStore, int32_t& Mode) {
  HPTrapInRunGeneration(
      [&] { directTranslator(Source, SourceStore, Vector, VectorStore, Target, TargetStore, Mode); });
}
