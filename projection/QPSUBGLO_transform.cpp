// The gore transformer: one run of the gore script per sheet pixel, margins
// included, fetching the world-map pixel at the longitude and latitude it returns.
#include <algorithm>
#include <cmath>

#include "core/HFSERVICES.h"
#include "core/HP.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "core/QPDIPBAS_stores.h"
#include "fixlib/FIXLIB.h"
#include "geometry/QPSUBGEO_interp.h"
#include "platform/dialogs.h"
#include "platform/fault.h"
#include "platform/text.h"
#include "projection/QPSUBGLO.h"
#include "projection/QPSUBRTT.h"
#include "projection/QPSUBRTT_frame.h"
#include "script/RTA.h"
#include "script/RTAProcessor.h"

namespace {

constexpr const char* kGloTransformer = "Globussegment-Transformator";

std::string gloCodeText(uint8_t code) {
  std::string text;
  FIXDescErrorText(code, text);
  return std::to_string(code) + " (" + text + ")";
}

// A failure box titled with the transformer's name and the same words on the
// status line; the code stays set.
void gloFailure(const std::string& what, uint8_t code) {
  const std::string text = what + gloCodeText(code);
  platform::MsgBox(text, platform::kMbOK, kGloTransformer);
  HFSStatus(std::string(kGloTransformer) + ": " + text);
  FIXErrCode = code;
}

// Makes the sheet in the target store, assembles the gore script against the source and target
// headers, then runs the script once per target pixel. Each run fetches the world-map pixel at the
// longitude and latitude it returns.
void gloInlineTransform(ImageMatrix& Source, int32_t SourceStore, ImageMatrix& Target, int32_t TargetStore,
                        int32_t& Mode, int32_t Width, int32_t Height, double Resolution, const std::string& Title) {
  // Written back to the caller: 0 becomes 1, 7 becomes 4.
  Mode = std::clamp(Mode, 1, 4);
  const FIXHeader source = RTTHeaderOf(SourceStore);
  if (TargetStore < 0 || TargetStore >= RMStoreCount) platform::raiseFault(platform::kFaultSubscript);
  // The sheet has as many bands as the source, held to 1 .. 32.
  int32_t bands = source.ImgNofB.lo;
  if (bands > 32) bands = 32;
  if (bands <= 0) bands = 1;

  // Width x Height is a 32-bit product: a larger one is the overflow fault.
  int32_t pixels = 0;
  if (__builtin_mul_overflow(Width, Height, &pixels)) platform::raiseFault(platform::kFaultOverflow);
  // This box uses the caller's Title, while the size limit below uses the transformer's own name.
  if (pixels < 4) {
    platform::MsgBox("Zielbild zu klein. Einstellungen bitte erst richtig einstellen.", platform::kMbOK, Title);
    FIXErrCode = 15;
    return;
  }
  // The whole sheet is held in the target store, so it is limited to 72 megapixels.
  if (pixels > 72000000) {
    platform::MsgBox("Zielbild hat mehr als 72 Megapixel. Das ist zu groß. Bitte sektorieren oder Globusgröße oder "
                     "Auflösung kleiner einstellen.",
                     platform::kMbOK, kGloTransformer);
    FIXErrCode = 74;
    return;
  }

  HFServices& hf = HFS();
  HFSStatus("Globussegment-Transformator: Zielbild errichten ...");
  FIXHeader sheet;
  int32_t w = Width, h = Height;
  uint8_t b = static_cast<uint8_t>(bands);
  // The sheet takes the source's data type, radiometric levels, title and description, so its
  // pixels hold the same kind of values as the world map.
  FIXHdrInit(sheet, w, h, b, 0, source.ImgDTyp.str());
  sheet.ImgDTyp = source.ImgDTyp;
  sheet.RadBLev = source.RadBLev;
  sheet.RadWLev = source.RadWLev;
  sheet.ComTitl = source.ComTitl;
  sheet.ComDesc = source.ComDesc;
  sheet.ComNote = FixStr<64>("Quorel Projection Generator Image");
  // A sheet that cannot be made leaves the target its own header.
  DIPBasTargetStore kept(TargetStore);
  // The sheet's header goes into the store before the clear, which sizes and empties Target from
  // it.
  RMHeader[static_cast<size_t>(TargetStore)] = sheet;
  HFSStatus("Globussegment-Transformator: Zielbild initialisieren ...");
  RTTClearToEmpty(RMHeader[static_cast<size_t>(TargetStore)], Target, &hf.Text2(), &hf.ProgressBar1());
  // The outcome of the clear is handed to kept before the error check.
  kept.made(RMHeader[static_cast<size_t>(TargetStore)], Target);
  if (FIXErrCode != 0) {
    gloFailure("Fehler bei Zielbilderzeugung, Fehlercode ", FIXErrCode);
    return;
  }

  double nn = n, mm = m;
  // Unlike the generator, this passes Lambda0, so the script itself applies the central meridian.
  // Resolution is passed too, which is dpi / 10 for the test sheet.
  RTARegisterPresets = {n, static_cast<double>(SUBGloSymmetryMode(nn, mm)), Scale, Resolution, s1r, s1l, s2,
                        Lambda0};
  HFSStatus("Globussegmente: RTA-Code assemblieren ...");
  {
    std::string text;
    SUBGloBuildRtaCode(text);
    FIXErrCode = 0;
    SUBRttAssemble(text, source, RMHeader[static_cast<size_t>(TargetStore)]);
  }
  HFSStatus("Globussegmente: RTA-Code fertig assembliert ...");
  if (FIXErrCode != 0) {
    gloFailure("Fehler bei Assemblieren, Fehlercode ", FIXErrCode);
    return;
  }

  const FIXHeader& target = RMHeader[static_cast<size_t>(TargetStore)];
  // Mode 1 fetches the nearest neighbour; the other modes interpolate, as the progress text says.
  const RTTFetch fetch(Source, Target, Mode);
  // tgt maps target pixel numbers to the sheet coordinates the script reads; src maps the script's
  // longitude and latitude back to source pixel positions.
  const RTTGrid src(source), tgt(target);
  const int64_t tnx = Target.nx();
  float* tdata = Target.data();
  const size_t ix = static_cast<size_t>(RTAInputIndex[0]), iy = static_cast<size_t>(RTAInputIndex[1]);
  const size_t ox = static_cast<size_t>(RTAOutputIndex[0]), oy = static_cast<size_t>(RTAOutputIndex[1]);
  const std::string last = std::to_string(Target.yhi());
  const std::string progress =
      std::string(kGloTransformer) + (Mode == 1 ? ", nächster Nachbar" : ", bilinear/kubisch");
  hf.ProgressBar1().setMax(static_cast<double>(Target.yhi()) / 20.0);
  platform::StatusSink& pass = hf.Text1();

  for (int64_t j = Target.ylo(); j <= Target.yhi(); ++j) {
    const double gy = tgt.geoY(static_cast<double>(j));
    float* trow = tdata + (j - Target.ylo()) * tnx;
    for (int64_t i = Target.xlo(); i <= Target.xhi(); ++i) {
      RTASymbols[ix].Value = tgt.geoX(static_cast<double>(i));
      RTASymbols[iy].Value = gy;
      RTAProcessor();
      if (FIXErrCode == 90 || FIXErrCode == 91) {
        HFSStatus("Globussegment-Transformator: Prozess abgebrochen.");
        return;
      }
      // The script's outputs are converted to source pixel positions, and the fetched value is
      // written into column i of this target row.
      fetch(src.imgX(RTASymbols[ox].Value), src.imgY(RTASymbols[oy].Value), trow + (i - Target.xlo()));
    }
    pass.setText("LINE " + std::to_string(j) + "/" + last + " TRANSFORMED ...");
    pass.refresh();
    // A nonzero answer stops the run, leaving the rows not yet reached as the clear left them and
    // the corners unscaled.
    if (DIPBasProgress(static_cast<int32_t>(j), progress) != 0) return;
  }

  hf.ProgressBar1().setValue(0);
  // The corners from pixel numbers to the printed size in 0.1 mm, at the
  // resolution the sheet was made for.
  FIXHeader& done = RMHeader[static_cast<size_t>(TargetStore)];
  // Example: at 300 dpi the factor is about 0.847. The test sheet at 30 dpi gets about 8.47, so
  // both sheets give nearly the same printed size.
  const double perPixel = 254 / Resolution;
  done.GeoSWPX = fixToCur(fixCur(done.GeoSWPX) * perPixel);
  done.GeoSWPY = fixToCur(fixCur(done.GeoSWPY) * perPixel);
  done.GeoNEPX = fixToCur(fixCur(done.GeoNEPX) * perPixel);
  done.GeoNEPY = fixToCur(fixCur(done.GeoNEPY) * perPixel);
  HFSStatus(FIXErrCode != 0 ? "Globussegment-Inline-Transformator: Fertig."
                            : "Globussegment-Inline-Transformator: Ohne Fehler beendet.");
  GEOPixelVector.redim(1, 1);
}

}  // namespace

void SUBGloInlineTransform(ImageMatrix& Source, int32_t SourceStore, ImageMatrix& Target, int32_t TargetStore,
                           int32_t& Mode, int32_t Width, int32_t Height, double Resolution, const std::string& Title) {
  // The whole transformer runs inside HPTrapInRunGeneration, which also covers the subscript and
  // overflow faults raised in it.
  HPTrapInRunGeneration([&] {
    gloInlineTransform(Source, SourceStore, Target, TargetStore, Mode, Width, Height, Resolution, Title);
  });
}

void SUBGloTransform(ImageMatrix& Source, int32_t SourceStore, ImageMatrix& Target, int32_t TargetStore,
                     int32_t& Mode) {
  // The full sheet uses the size and resolution from the globe settings.
  SUBGloInlineTransform(Source, SourceStore, Target, TargetStore, Mode, ImageX, ImageY, dpi,
                        "Globussegment-Transformator");
}

void SUBGloTestTransform(ImageMatrix& Source, int32_t SourceStore, ImageMatrix& Target, int32_t TargetStore,
                         int32_t& Mode) {
  int32_t width = 0, height = 0;
  HPTrapInRunGeneration([&] {
    // Each side is rounded to a tenth, e.g. ImageX 4321 gives 432.6, rounded to 433.
    width = platform::cint32((static_cast<double>(ImageX) + 5) / 10);
    height = platform::cint32((static_cast<double>(ImageY) + 5) / 10);
  });
  if (FIXErrCode != 0) return;
  // The resolution is also a tenth, e.g. 300 dpi becomes 30.
  SUBGloInlineTransform(Source, SourceStore, Target, TargetStore, Mode, width, height, dpi / 10,
                        "Globussegment-Testtransformator");
}
