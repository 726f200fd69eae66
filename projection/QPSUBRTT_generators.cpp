// The generators G and E: a program's coordinate mapping stored as a vector image.
#include <algorithm>
#include <cmath>

#include "core/HFSERVICES.h"
#include "core/HP.h"
#include "core/QPDIPBAS_stores.h"
#include "geometry/QPSUBGEO_interp.h"
#include "projection/QPSUBRTT.h"
#include "projection/QPSUBRTT_frame.h"
#include "projection/QPSUBRTT_vector.h"
#include "script/RTA.h"
#include "script/RTAProcessor.h"

// Turns a header into a two-band SINGLE image in XY mode, with levels of 180·10000 and -180·10000.
// G and E store the program's x' output in band 1 and y' in band 2.
void RTTVectorFields(FIXHeader& Hdr) {
  Hdr.ImgNofB.lo = 2;
  Hdr.ImgNofB.hi = 0;
  Hdr.RadMode = FixStr<8>("XY");
  Hdr.ImgDTyp = FixStr<8>("SINGLE");
  Hdr.RadBLev = 180 * 10000;
  Hdr.RadWLev = -180 * 10000;
}

namespace {

// The processor's symbol slots of x, y, z and x', y'.
struct Slots {
  // Reads the index tables when a Slots is built. Both engines build it after assembly, so it
  // holds the indices current at that point.
  size_t x = static_cast<size_t>(RTAInputIndex[0]), y = static_cast<size_t>(RTAInputIndex[1]);
  size_t z = static_cast<size_t>(RTAInputIndex[2]);
  size_t ox = static_cast<size_t>(RTAOutputIndex[0]), oy = static_cast<size_t>(RTAOutputIndex[1]);
};

const RTTEngineTexts kGTexts{"Projection engine/Generator", "Projection engine/Generator",
                             "Projection engine/Generator", "RT-Maschine"};
const RTTEngineTexts kETexts{"Projection engine/Direktgenerator", "Projection engine/Direktgenerator",
                             "Projection engine/Direktgenerator", "RTA-Direktgenerator"};

// G runs the program once per target pixel, feeding in the pixel's geographic position and storing
// the two outputs as the pixel's vector.
void generator(int32_t SourceStore, ImageMatrix& Target, int32_t TargetStore, const std::string& ProgramFile) {
  std::string text = RTTReadProgram(ProgramFile);
  FIXErrCode = 0;
  FIXHeader geometry;
  if (!RTTTargetGeometry(geometry, kGTexts)) return;
  const FIXHeader source = RTTHeaderOf(SourceStore);
  // The vector header comes from the source and the chosen geometry. The program is assembled
  // against the source and that vector header.
  FIXHeader vec = RTTDeriveHeader(source, geometry);
  RTTVectorFields(vec);
  if (RTTProgramEmpty(text, kGTexts)) return;
  if (!RTTAssembleChecked(text, source, vec, kGTexts)) return;
  if (!RTTInitTarget(Target, TargetStore, vec)) return;

  HFServices& hf = HFS();
  hf.ProgressBar1().setMax(static_cast<double>(Target.yhi()) / 20.0);
  const RTTGrid grid(vec);
  const Slots s;
  const int64_t nx = Target.nx(), ny = Target.ny();
  float* band1 = Target.data();
  float* band2 = band1 + nx * ny;
  const std::string title = "Projection engine G, " + RTATaskTitle;
  // Loops over the target array's full bounds, computing the geographic y once per row.
  for (int64_t j = Target.ylo(); j <= Target.yhi(); ++j) {
    const double gy = grid.geoY(static_cast<double>(j));
    const int64_t row = (j - Target.ylo()) * nx;
    for (int64_t i = Target.xlo(); i <= Target.xhi(); ++i) {
      RTASymbols[s.x].Value = grid.geoX(static_cast<double>(i));
      RTASymbols[s.y].Value = gy;
      // z is set to 0 for every pixel; E never sets it.
      RTASymbols[s.z].Value = 0;
      RTAProcessor();
      // Only codes 90 and 91 stop the run. Any other code left by the processor does not stop the
      // loop.
      if (FIXErrCode == 90 || FIXErrCode == 91) {
        HFSStatus("Projection engine G: Prozess abgebrochen.");
        return;
      }
      const int64_t k = row + (i - Target.xlo());
      // A NaN result is stored as -9999; other results are clamped to ±1e36.
      band1[k] = RTTStoredValue(RTASymbols[s.ox].Value);
      band2[k] = RTTStoredValue(RTASymbols[s.oy].Value);
    }
    // A nonzero progress return ends the run before RTTFinish.
    if (DIPBasProgress(static_cast<int32_t>(j), title) != 0) return;
  }
  hf.ProgressBar1().setValue(0);
  RTTFinish(kGTexts.FinishName);
}

// Keeps the first and last pixel and puts Steps samples on each pixel spacing. For example, n =
// 101 with steps 2 gives 201, while n = 1 stays 1.
int32_t refined(int32_t n, double steps) {
  return static_cast<int32_t>(GEORoundHalfEven((static_cast<double>(n) - 1.0) * steps + 1.0));
}

void directGenerator(int32_t SourceStore, ImageMatrix& Target, int32_t TargetStore, double& Steps,
                     const std::string& ProgramFile) {
  // Written so that a NaN step becomes 0.1.
  if (!(Steps >= 0.1)) Steps = 0.1;
  if (Steps > 10) Steps = 10;
  std::string text = RTTReadProgram(ProgramFile);
  FIXErrCode = 0;
  RTTPhase("OPEN");
  RTTPhase("INIT");
  FIXHeader geometry;
  if (!RTTTargetGeometry(geometry, kETexts)) return;
  const FIXHeader source = RTTHeaderOf(SourceStore);
  // E's vector image is the source header resized by Steps. The chosen geometry is passed only to
  // the assembler, the reverse of G.
  FIXHeader vec = source;
  vec.ImgXXXX.lo = refined(source.ImgXXXX.lo, Steps);
  vec.ImgYYYY.lo = refined(source.ImgYYYY.lo, Steps);
  RTTVectorFields(vec);
  if (RTTProgramEmpty(text, kETexts)) return;
  if (!RTTAssembleChecked(text, source, geometry, kETexts)) return;
  RTTPhase("INIT PASS");
  if (!RTTInitTarget(Target, TargetStore, vec)) return;
  HFServices& hf = HFS();
  const int64_t W = vec.ImgXXXX.lo, H = vec.ImgYYYY.lo;
  hf.ProgressBar1().setMax(static_cast<double>(H) / 20.0);
  RTTPhase("GENERATION PASS");
  const RTTGrid grid(vec);
  const Slots s;
  const int64_t nx = Target.nx(), ny = Target.ny();
  float* band1 = Target.data();
  float* band2 = band1 + nx * ny;
  const std::string title = "Projection engine E, " + RTATaskTitle + ", nächster Nachbar";
  // Runs 1..W and 1..H; each offset subtracts the array's lower bounds.
  for (int64_t j = 1; j <= H; ++j) {
    const double gy = grid.geoY(static_cast<double>(j));
    const int64_t row = (j - Target.ylo()) * nx;
    for (int64_t i = 1; i <= W; ++i) {
      RTASymbols[s.x].Value = grid.geoX(static_cast<double>(i));
      RTASymbols[s.y].Value = gy;
      RTAProcessor();
      if (FIXErrCode == 90 || FIXErrCode == 91) {
        HFSStatus("Projection engine/Direktgenerator: Prozess abgebrochen.");
        return;
      }
      const int64_t k = row + (i - Target.xlo());
      band1[k] = RTTStoredValue(RTASymbols[s.ox].Value);
      band2[k] = RTTStoredValue(RTASymbols[s.oy].Value);
    }
    if (DIPBasProgress(static_cast<int32_t>(j), title) != 0) return;
  }
  hf.ProgressBar1().setValue(0);
  RTTFinish(kETexts.FinishName);
}

}  // namespace

// The Source array is not read; only the store's header is used.
void SUBRttGenerator(ImageMatrix& Source, int32_t SourceStore, ImageMatrix& Target, int32_t TargetStore,
                     const std::string& ProgramFile) {
  (void)Source;
  HPTrapInRunGeneration([&] { generator(SourceStore, Target, TargetStore, ProgramFile); });
}

void SUBRttDirectGenerator(ImageMatrix& Source, int32_t SourceStore, ImageMatrix& Target, int32_t TargetStore,
                           double& Steps, const std::string& ProgramFile) {
  (void)Source;
  HPTrapInRunGeneration([&] { directGenerator(SourceStore, Target, TargetStore, Steps, ProgramFile); });
}
