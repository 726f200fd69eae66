// The globe animator A: one vector image, then one translated and exported
// frame per longitude step.
#include <cfloat>
#include <cmath>

#include "core/HFSERVICES.h"
#include "core/HP.h"
#include "core/QDGLOBAL.h"
#include "core/QPDIPBAS_stores.h"
#include "core/QRLLIB.h"
#include "exchange/raster/QPEXCBMP.h"
#include "exchange/raster/QPEXCTIF.h"
#include "platform/fault.h"
#include "projection/QPSUBRTT.h"
#include "projection/QPSUBRTT_frame.h"
#include "projection/QPSUBRTT_vector.h"
#include "script/RTA.h"
#include "script/RTAProcessor.h"

namespace {

// The vector image in storage 27 keeps x' and y' per pixel; each translated frame is made in
// storage 26.
constexpr int32_t kVectorStore = 27;
constexpr int32_t kFrameStore = 26;

// Refreshed immediately, so the text shows during the long loops.
void text1(const std::string& text) {
  platform::StatusSink& s = HFS().Text1();
  s.setText(text);
  s.refresh();
}

// A program result as a stored value: no limit, but a value beyond the
// single range is the conversion fault.
float unlimited(double v) {
  // Values beyond the float range, infinities included, raise the overflow fault instead of being
  // cast.
  if (std::fabs(v) > FLT_MAX) platform::raiseFault(platform::kFaultOverflow);
  return static_cast<float>(v);
}

const RTTEngineTexts kAnimatorTexts{"Projection engine/Animator", "Projection engine/Animator",
                                    "Projection engine/Animator", "RT-Maschine"};

// Steps 4 to 11: store 27 set up, assembled and generated. false ends the command.
bool generate(const std::string& ProgramFile) {
  // The program is read before storage 27 is touched, so a missing file leaves the storage
  // unchanged.
  std::string text = RTTReadProgram(ProgramFile);
  FIXErrCode = 0;
  RMOccupied[kVectorStore] = -1;
  RMFileName[kVectorStore] = "<Vektorenbild für Animation>";
  FIXHeader vec;
  // Without mode 2 or 3, a new 3-band 1000 x 500 header is used.
  if (OPTGeoTarMod != 2 && OPTGeoTarMod != 3) {
    int32_t X = 1000, Y = 500;
    uint8_t B = 3;
    FIXHdrInit(vec, X, Y, B, 0, "BYTE");
  } else if (!RTTTargetGeometry(vec, kAnimatorTexts)) {
    return false;
  }
  RTTVectorFields(vec);
  // The header reaches storage 27 before the empty-program check, so it stays there even when the
  // command ends.
  RMHeader[kVectorStore] = vec;
  if (text.empty()) {
    FIXErrCode = 37;
    HFSStatus("Projection engine/Animator: Datei war leer. Dateiende erreicht.");
    return false;
  }
  // The same header serves as both source and target frame, since the program maps within the
  // vector image's own geometry.
  SUBRttAssemble(text, vec, vec);
  if (FIXErrCode == 90 || FIXErrCode == 91) {
    HFSStatus("Projection engine/Animator: Beim Assemblieren abgebrochen");
    return false;
  }
  // Assembler errors are reported and cleared; generation goes on.
  if (FIXErrCode != 0) {
    HPSetErrorSubtext("VA-Rerurezidfehler");
    HPErrorReport();
    FIXErrCode = 0;
  }
  text1("GENERATOR ...");
  ImageMatrix& m = RMMat[kVectorStore];
  if (!RTTInitTarget(m, kVectorStore, vec)) return false;

  HFServices& hf = HFS();
  hf.ProgressBar1().setMax(static_cast<double>(m.yhi()) / 20.0);
  const RTTGrid grid(vec);
  const size_t ix = static_cast<size_t>(RTAInputIndex[0]), iy = static_cast<size_t>(RTAInputIndex[1]);
  const size_t ox = static_cast<size_t>(RTAOutputIndex[0]), oy = static_cast<size_t>(RTAOutputIndex[1]);
  const int64_t nx = m.nx(), ny = m.ny();
  float* band1 = m.data();
  // The bands lie one after another, nx * ny floats apart: band 1 takes x' and band 2 takes y'.
  float* band2 = band1 + nx * ny;
  const std::string title = "Projection engine A, Vektorengenerierung, " + RTATaskTitle;
  for (int64_t j = m.ylo(); j <= m.yhi(); ++j) {
    const double gy = grid.geoY(static_cast<double>(j));
    const int64_t row = (j - m.ylo()) * nx;
    for (int64_t i = m.xlo(); i <= m.xhi(); ++i) {
      RTASymbols[ix].Value = grid.geoX(static_cast<double>(i));
      RTASymbols[iy].Value = gy;
      RTAProcessor();
      if (FIXErrCode == 90 || FIXErrCode == 91) {
        HFSStatus("Projection engine A: Prozess abgebrochen.");
        return false;
      }
      band1[row + (i - m.xlo())] = unlimited(RTASymbols[ox].Value);
      band2[row + (i - m.xlo())] = unlimited(RTASymbols[oy].Value);
    }
    // A non-zero progress result ends the command after a complete row, with storage 27 partly
    // filled.
    if (DIPBasProgress(static_cast<int32_t>(j), title) != 0) return false;
  }
  hf.ProgressBar1().setValue(0);
  FIXErrCode = 0;
  double errors = 0;
  for (const RTACodeLine& c : RTACode) errors += c.Errors;
  HFSStatus(errors > 0 ? "Projection engine A: Vektorenbild generiert."
                       : "Projection engine A: Vektorenbild ohne Fehler generiert.");
  int32_t shown = kVectorStore;
  hf.PICShoStore(shown, true);
  return true;
}

// One frame written by the format; false when the export left a code.
bool exportFrame(const std::string& name, int32_t Format) {
  ImageMatrix& frame = RMMat[kFrameStore];
  if (Format == 1) {
    // BMP for Format 1, Fix for 2, TIFF for 0.
    EXCBmpExport(frame, kFrameStore, name + ".bmp", -1, "");
  } else if (Format == 2) {
    // The Fix writer reports by exception: the frame's fault ends the loop
    // like any other export failure.
    HPTrapInRunGeneration([&] {
      HFServices& hf = HFS();
      FIXMatWrite(RMHeader[kFrameStore], frame, name + ".fix", &hf.Text2(), &hf.ProgressBar1());
    });
  } else {
    EXCTifExport(frame, kFrameStore, name + ".tif", -1, "");
  }
  // The outcome is read from FIXErrCode, which the trap around the Fix writer also sets.
  return FIXErrCode == 0;
}

void animator(ImageMatrix& Source, int32_t SourceStore, int32_t& Steps, int32_t& Format,
              const std::string& ProgramFile, const std::string& BaseName, int32_t Mode) {
  // A Format out of range falls back to 0 (TIFF); Steps is kept within 2..36000, in the caller's
  // variable too.
  if (Format < 0 || Format > 2) Format = 0;
  if (Steps < 2) Steps = 2;
  if (Steps > 36000) Steps = 36000;
  const std::string stem = RTTAnimationStem(BaseName);
  if (!generate(ProgramFile)) return;

  // Example: Steps 4 gives delta 90 and frames at 0, 90, 180, 270 and 360. The name suffix is L ×
  // 100 in five digits, so 90 gives "09000".
  const double delta = 360.0 / Steps;
  bool early = false;
  for (double L = 0; L <= 360; L += delta) {
    const std::string name = stem + "_" + QRLFormat(L * 100, "00000", '.');
    text1("LONGITUDE " + QRLFormat(L, "000.00", '.'));
    // Copies are passed, so the translator cannot change Mode or L between frames.
    int32_t mode = Mode;
    double offset = L;
    SUBRttTranslator(Source, SourceStore, RMMat[kVectorStore], kVectorStore, RMMat[kFrameStore], kFrameStore, mode,
                     offset);
    // Evaluation stops at the first failure: no export after a translator error, and no progress
    // check after a failed export.
    if (FIXErrCode != 0 || !exportFrame(name, Format) ||
        DIPBasProgress(0, "Projection engine A, Rendern") != 0) {
      early = true;
      break;
    }
    int32_t shown = kFrameStore;
    HFS().PICShoStore(shown, true);
  }
  // The code is saved before the status and free calls and restored at the end, so the caller sees
  // why the loop stopped.
  const uint8_t code = FIXErrCode;
  if (early) {
    HFSStatus("Projection engine/Animator, Rendern: abgebrochen.");
    text1("");
  } else {
    text1("");
    HFSStatus("Projection engine/Animator, " + RTATaskTitle + ": Fertig.");
  }
  // Both working storages are freed whether the loop finished or stopped early.
  DIPBasFreeStore(kFrameStore);
  DIPBasFreeStore(kVectorStore);
  FIXErrCode = code;
}

}  // namespace

std::string RTTAnimationStem(const std::string& BaseName) {
  // Cuts at the last dot anywhere in the name. Example: "globe.tif" gives "globe"; a name without
  // a dot is kept whole.
  const size_t dot = BaseName.rfind('.');
  return dot == std::string::npos ? BaseName : BaseName.substr(0, dot);
}

void SUBRttAnimator(ImageMatrix& Source, int32_t SourceStore, int32_t& Steps, int32_t& Format,
                    const std::string& ProgramFile, const std::string& BaseName, int32_t Mode) {
  // Runs the animator inside HPTrapInRunGeneration.
  HPTrapInRunGeneration([&] { animator(Source, SourceStore, Steps, Format, ProgramFile, BaseName, Mode); });
}
