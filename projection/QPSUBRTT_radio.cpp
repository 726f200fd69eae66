// The Radio and Color engines: the program applied to grey values and to the
// band vectors of pixels, without any change of geometry.
#include <algorithm>
#include <array>

#include "core/HFSERVICES.h"
#include "core/HP.h"
#include "core/QDGLOBAL.h"
#include "core/QPDIPBAS_stores.h"
#include "projection/QPSUBRTT.h"
#include "projection/QPSUBRTT_frame.h"
#include "script/RTA.h"
#include "script/RTAProcessor.h"

namespace {

// Reads and assembles the program, gives the target the source's header and
// an array of the source's shape cleared to -9999, marked occupied. false ends
// the command.
bool prepare(ImageMatrix& Source, int32_t SourceStore, ImageMatrix& Target, int32_t TargetStore,
             const std::string& ProgramFile, const RTTEngineTexts& texts) {
  // The error code is reset only after the program has been read.
  std::string text = RTTReadProgram(ProgramFile);
  FIXErrCode = 0;
  if (RTTProgramEmpty(text, texts)) return false;
  const FIXHeader source = RTTHeaderOf(SourceStore);
  if (!RTTAssembleChecked(text, source, RTTHeaderOf(TargetStore), texts)) return false;
  if (!RTTInitTarget(Target, TargetStore, source)) return false;
  // Marking the store as occupied comes after RTTInitTarget has cleared the target to -9999.
  RMOccupied[static_cast<size_t>(TargetStore)] = -1;
  // Both arrays are walked with the same indices.
  if (!Target.sameShape(Source)) platform::raiseFault(platform::kFaultSubscript);
  // The bar's maximum is the source's last row over 20, and each band's pass restarts it from its
  // first row.
  HFS().ProgressBar1().setMax(static_cast<double>(Source.yhi()) / 20.0);
  return true;
}

// Runs the program once for each value of each band, with input 0 set to the grey value and output
// 0 stored in the same place in the target.
void radio(ImageMatrix& Source, int32_t SourceStore, ImageMatrix& Target, int32_t TargetStore,
           const std::string& ProgramFile) {
  static const RTTEngineTexts texts{"Radio engine/Transformator", "Radio engine/Transformator", "Radio engine", ""};
  if (!prepare(Source, SourceStore, Target, TargetStore, ProgramFile, texts)) return;
  const size_t ix = static_cast<size_t>(RTAInputIndex[0]), ox = static_cast<size_t>(RTAOutputIndex[0]);
  const int64_t nx = Source.nx();
  for (int64_t b = Source.blo(); b <= Source.bhi(); ++b) {
    // Each band gets its own title, with the band number in Roman numerals.
    const std::string title = "Radio engine, " + RTATaskTitle + ", Band " + FIXDescRoman(static_cast<double>(b));
    for (int64_t y = Source.ylo(); y <= Source.yhi(); ++y) {
      const float* s = Source.row(y, b);
      // Because the two shapes match, row pointer t and index i address the same pixel as s.
      float* t = Target.row(y, b);
      for (int64_t i = 0; i < nx; ++i) {
        RTASymbols[ix].Value = static_cast<double>(s[i]);
        RTAProcessor();
        if (FIXErrCode == 90 || FIXErrCode == 91) {
          HFSStatus("Radio engine: Prozess abgebrochen.");
          return;
        }
        t[i] = RTTStoredValue(RTASymbols[ox].Value);
      }
      // A nonzero answer stops the run before RTTFinish, leaving later rows and bands at -9999.
      if (DIPBasProgress(static_cast<int32_t>(y), title) != 0) return;
    }
  }
  RTTFinish(texts.FinishName);
}

// Runs the program once per pixel, with all of the pixel's bands loaded into inputs 1 to 8 and
// outputs 1 to B stored back.
void color(ImageMatrix& Source, int32_t SourceStore, ImageMatrix& Target, int32_t TargetStore,
           const std::string& ProgramFile) {
  static const RTTEngineTexts texts{"Color engine/Transformator", "Color engine/Transformator", "Color engine", ""};
  if (!prepare(Source, SourceStore, Target, TargetStore, ProgramFile, texts)) return;
  // Bands are planes of nx*ny values, so band b of column i in the current row sits at b*plane+i.
  // For example, with nx 100 and ny 50 the plane is 5000, and the second band's value is at
  // s[5000+i].
  const int64_t B = Source.nb(), nx = Source.nx(), plane = Source.nx() * Source.ny();
  const int64_t in = std::min<int64_t>(B, 8);
  // With more than 8 bands, only the first 8 are fed in and nothing is written, so every target
  // value stays at the -9999 from prepare.
  const bool written = B >= 1 && B <= 8;
  // All 8 index pairs are taken regardless of the band count.
  std::array<size_t, 8> is{}, os{};
  for (size_t k = 0; k < 8; ++k) {
    is[k] = static_cast<size_t>(RTAInputIndex[k]);
    os[k] = static_cast<size_t>(RTAOutputIndex[k]);
  }
  // There is one pass over all bands, so the title always shows band 0.
  const std::string title = "Color engine, " + RTATaskTitle + ", Band " + FIXDescRoman(0);
  for (int64_t y = Source.ylo(); y <= Source.yhi(); ++y) {
    const float* s = Source.row(y, Source.blo());
    float* t = Target.row(y, Target.blo());
    for (int64_t i = 0; i < nx; ++i) {
      for (int64_t b = 0; b < in; ++b) RTASymbols[is[static_cast<size_t>(b)]].Value = static_cast<double>(s[b * plane + i]);
      RTAProcessor();
      if (FIXErrCode == 90 || FIXErrCode == 91) {
        HFSStatus("Color engine: Prozess abgebrochen.");
        return;
      }
      if (written)
        for (int64_t b = 0; b < B; ++b) t[b * plane + i] = RTTStoredValue(RTASymbols[os[static_cast<size_t>(b)]].Value);
    }
    // A nonzero answer stops the run before RTTFinish.
    if (DIPBasProgress(static_cast<int32_t>(y), title) != 0) return;
  }
  RTTFinish(texts.FinishName);
}

}  // namespace

void SUBRttRadioEngine(ImageMatrix& Source, int32_t SourceStore, ImageMatrix& Target, int32_t TargetStore,
                       const std::string& ProgramFile) {
  HPTrapInRunGeneration([&] { radio(Source, SourceStore, Target, TargetStore, ProgramFile); });
}

void SUBRttColorEngine(ImageMatrix& Source, int32_t SourceStore, ImageMatrix& Target, int32_t TargetStore,
                       const std::string& ProgramFile) {
  HPTrapInRunGeneration([&] { color(Source, SourceStore, Target, TargetStore, ProgramFile); });
}
