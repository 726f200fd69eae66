// QPSUBREL: slope, oblique-light, mountain-plate and combination shadings and
// their colour variants, built from the raster operations.
#include "terrain/QPSUBREL.h"

#include <cmath>
#include <string>

#include "core/HFSERVICES.h"
#include "core/HP.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "core/QPDIPBAS_stores.h"
#include "core/QRLLIB.h"
#include "fixlib/FIXLIB.h"
#include "platform/fault.h"
#include "raster/QPDIPBAS_filters.h"
#include "raster/QPSUBARI.h"
#include "raster/QPSUBRAD.h"
#include "raster/RasterFrame.h"
#include "terrain/QPSUBCHR.h"
#include "terrain/QPSUBMOR.h"

namespace {

constexpr int32_t kRelPrintColour = 1;
constexpr int32_t kRelLightShadow = 4;

// The trap of every shading: code 86, installed in the run generation only.
template <class Body>
void relRecording(Body&& body) {
  raster::runOperation(raster::FaultStyle::Recording, "", GLBTestGeneration == 0, std::forward<Body>(body));
}

// An operator abort was seen or a step failed: the command ends here.
bool relStopped() { return GLBAbortSeen != 0 || FIXErrCode != 0; }

// 2^K; beyond the double range the overflow fault (a result that underflows
// to 0 is none).
double contrastFactor(double K) {
  platform::fpClear();
  const double f = std::exp2(K);
  platform::fpCheck();
  return f;
}

bool nativeSet(double& flag) {
  flag = flag < -0.49 ? -1.0 : 0.0;
  return flag != 0.0;
}

void setNorm(int32_t store, int32_t norm) { QRLSetGreyNorm(RMHeader[static_cast<size_t>(store)], norm); }

void refreshStatus() { HFS().Text2().refresh(); }

void phase(const char* word) {
  platform::StatusSink& s = HFS().Text1();
  s.setText(word);
  s.refresh();
}

void show(int32_t store) { HFS().PICShoStore(store); }

ImageMatrix& relStore(int32_t s) { return RMMat[static_cast<size_t>(s)]; }

// Raw slope shading: gradient magnitude of the source into target t.
void rawSlope(const ImageMatrix& src, int32_t srcStore, ImageMatrix& T, int32_t t, const std::string& method) {
  DIPBasGradientFilter(src, srcStore, T, t, method, "");
}

// Raw oblique shading: the source filtered with the light kernel turned to A,
// 5 x 5 taps at gain 0.25, into target t.
void rawOblique(const ImageMatrix& src, int32_t srcStore, ImageMatrix& T, int32_t t, double A) {
  QRLRotateFilterMatrix(A);
  FilterKernel k{};
  for (size_t r = 1; r <= 5; ++r)
    for (size_t c = 1; c <= 5; ++c) k[r][c] = GLBRotatedLightKernel[r][c];
  DIPBasFirFilter(src, srcStore, T, t, k, 5, 5, 0.25f, 0.0f);
}

// Store a times f into target b.
void contrast(int32_t a, ImageMatrix& B, int32_t b, double f) {
  double factor = f, offset = 0.0;
  SUBAriGreyTransform(relStore(a), a, B, b, factor, offset);
}
void contrast(int32_t a, int32_t b, double f) { contrast(a, relStore(b), b, f); }

// Light-shadow values of target t to print colour: 127.5 - v, through store 24.
void toPrintColour(ImageMatrix& T, int32_t t) {
  setNorm(t, kRelLightShadow);
  DIPBasCopyArray(t, 24);
  SUBRadNormalise(RMMat[24], 24, T, t, 1);
}

// Light-slope (25) and shadow-slope (26) shadings under a control store.
void blend(int32_t control, ImageMatrix& T, int32_t t) {
  SUBAriAgad(RMMat[25], 25, RMMat[26], 26, relStore(control), control, T, t);
}

// The light- and shadow-slope shadings of the combinations from a Prewitt
// slope shading in store 0.
bool slopePair(const ImageMatrix& src, int32_t srcStore, double fL, double fS) {
  rawSlope(src, srcStore, RMMat[0], 0, "PREWITT");
  if (relStopped()) return false;
  setNorm(0, kRelPrintColour);
  RMFileName[0] = "<Rohe Böschungsschummerung>";
  contrast(0, 25, fL);
  if (relStopped()) return false;
  contrast(0, 26, fS);
  if (relStopped()) return false;
  RMFileName[25] = "<Lichthangschummerung>";
  RMFileName[26] = "<Schattenhangschummerung>";
  show(26);
  return true;
}

struct Channel {
  const char* word;
  double sign;  // of the divergence
  int32_t store;
};
constexpr Channel kChannels[3] = {
    {"BLUE CHANNEL", -1.0, 10}, {"GREEN CHANNEL", 0.0, 11}, {"RED CHANNEL", 1.0, 12}};

void freeChannels() {
  if (GLBTestGeneration != 0) return;
  for (int32_t s = 10; s <= 12; ++s) DIPBasFreeStore(s);
}

}  // namespace

void SUBRelSlopeShade(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, double& K) {
  relRecording([&] {
    const double f = contrastFactor(K);
    const char* method = OPTRelGraMod == 1   ? "PUNKTWEISE"
                         : OPTRelGraMod == 2 ? "PREWITT"
                         : OPTRelGraMod == 3 ? "SOBEL"
                                             : "";
    rawSlope(src, srcStore, RMMat[24], 24, method);
    RMFileName[24] = "< ...  Rohe Böschungsschummerung>";
    if (relStopped()) return;
    double factor = f, offset = 0.0;
    SUBAriGreyTransform(RMMat[24], 24, dst, dstStore, factor, offset);
    if (relStopped()) return;
    raster::status(" Böschungsgeschummert.");
    setNorm(dstStore, kRelPrintColour);
    platform::StatusSink& s = HFS().Text2();
    s.setText(s.text() + " Fertig.");
    s.refresh();
  });
}

void SUBRelObliqueShade(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, double& A,
                        double& K, double& nativeFlag) {
  const bool native = nativeSet(nativeFlag);
  relRecording([&] {
    const double f = contrastFactor(K);
    rawOblique(src, srcStore, RMMat[24], 24, A);
    RMFileName[24] = "< ...  Rohe Schräglichtschummerung>";
    if (relStopped()) return;
    contrast(24, dst, dstStore, f);
    setNorm(dstStore, kRelLightShadow);
    if (relStopped()) return;
    raster::status("Schräglichtschummerung: Radiometrie normieren ...");
    if (!native) toPrintColour(dst, dstStore);
    raster::status("Schräglichtschummerung: Fertig.");
    setNorm(dstStore, native ? kRelLightShadow : kRelPrintColour);
    refreshStatus();
  });
}

void SUBRelMountainPlate(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, double& A,
                         double& K) {
  relRecording([&] {
    const double f = contrastFactor(K);
    HPSetErrorSubtext("Bergplattengenerierung: Fehler");
    rawOblique(src, srcStore, dst, dstStore, A);
    if (relStopped()) return;
    raster::setProgressMax(dst);
    const int64_t n = dst.nx();
    // In place: a row computed ahead of a fault is put back from a copy.
    raster::LoopOptions inPlace;
    inPlace.keep = [&](int64_t y) { return raster::RowSpan{dst.row(y, 1), n}; };
    const bool goOn = raster::rowLoop(dst.ylo(), dst.yhi(), "Bergplattengenerierung", [&](int64_t y) {
      float* row = dst.row(y, 1);
      for (int64_t x = 0; x < n; ++x) {
        const float shadow = -row[x];
        row[x] = static_cast<float>((shadow > 0.0f ? static_cast<double>(shadow) : 0.0) * f);
      }
      return raster::RowSpan{row, n};
    }, inPlace);
    if (!goOn) {
      raster::status("Bergplattengenerierung: Funktion abgebrochen");
      return;
    }
    raster::status("Bergplatte: Fertig.");
    setNorm(dstStore, kRelPrintColour);
    refreshStatus();
  });
}

void SUBRelCombiShade(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, double& A,
                      double& KL, double& KS, double& KG) {
  // Store 0 holds the raw shadings on the way.
  if (srcStore == 0) {
    FIXErrCode = 97;
    return;
  }
  relRecording([&] {
    const double fL = contrastFactor(KL), fS = contrastFactor(KS), fG = contrastFactor(KG);
    HPSetErrorSubtext("Kombinationsschummerung: Fehler bei Speicherbereitstellung");
    if (relStopped() || !slopePair(src, srcStore, fL, fS)) return;
    rawOblique(src, srcStore, RMMat[0], 0, A);
    if (relStopped()) return;
    setNorm(0, kRelLightShadow);
    contrast(0, 24, fG);
    if (relStopped()) return;
    setNorm(24, kRelLightShadow);
    RMFileName[24] = "<Steuerschummerung>";
    show(24);
    HPSetErrorSubtext("Kombinationsschummerung: Generierungsfehler");
    blend(24, dst, dstStore);
    if (relStopped()) return;
    RMOccupied[static_cast<size_t>(dstStore)] = -1;
    raster::status("Kombinationsschummerung: Fertig.");
    setNorm(dstStore, kRelPrintColour);
  });
}

void SUBRelColourObliqueShade(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore,
                              double& A, double& D, double& K, double& nativeFlag) {
  const bool native = nativeSet(nativeFlag);
  relRecording([&] {
    const double f = contrastFactor(K);
    for (const Channel& ch : kChannels) {
      if (relStopped()) return;
      phase(ch.word);
      rawOblique(src, srcStore, RMMat[0], 0, A + ch.sign * D);
      if (relStopped()) return;
      contrast(0, ch.store, f);
      setNorm(ch.store, kRelLightShadow);
    }
    if (relStopped()) return;
    phase("CHROME PROCESS");
    SUBChrJoinRgb(dst, dstStore);
    if (relStopped()) return;
    setNorm(dstStore, kRelLightShadow);
    raster::status("Farb-Schräglichtschummerung: Radiometrie normieren ...");
    if (!native) toPrintColour(dst, dstStore);
    raster::status("Farb-Schräglichtschummerung: Fertig.");
    setNorm(dstStore, native ? kRelLightShadow : kRelPrintColour);
    refreshStatus();
    freeChannels();
  });
}

void SUBRelColourCombiShade(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, double& A,
                            double& D, double& KL, double& KS, double& KG) {
  if (srcStore == 0) {
    FIXErrCode = 97;
    return;
  }
  relRecording([&] {
    const double fL = contrastFactor(KL), fS = contrastFactor(KS), fG = contrastFactor(KG);
    HPSetErrorSubtext("Kombinationsschummerung: Fehler bei Speicherbereitstellung");
    phase("GRADIENT FILTER");
    if (relStopped() || !slopePair(src, srcStore, fL, fS)) return;
    for (int i = 0; i < 3; ++i) {
      const Channel& ch = kChannels[i];
      phase(ch.word);
      rawOblique(src, srcStore, RMMat[0], 0, A + ch.sign * D);
      if (relStopped()) return;
      setNorm(0, kRelLightShadow);
      contrast(0, 12, fG);
      if (relStopped()) return;
      setNorm(12, kRelLightShadow);
      // The third channel's blend cannot go to store 12, which holds its control.
      const int32_t t = i == 2 ? 0 : ch.store;
      blend(12, relStore(t), t);
      if (relStopped()) return;
      setNorm(t, kRelPrintColour);
      RMFileName[static_cast<size_t>(t)] = "<Farbkanal " + std::to_string(i + 1) + ">";
      if (i == 2) {
        DIPBasCopyArray(0, 12);
        if (relStopped()) return;
      }
    }
    phase("CHROME PROCESS");
    HPSetErrorSubtext("Farbkombinationsschummerung: Generierungsfehler");
    SUBChrJoinRgb(dst, dstStore);
    if (relStopped()) return;
    raster::status("Farbkombinationsschummerung: Fertig.");
    setNorm(dstStore, kRelPrintColour);
    freeChannels();
  });
}

namespace {

void blackWhiteDefault(int32_t store) {
  RMHeader[static_cast<size_t>(store)].RadBLev = 255 * 10000;
  RMHeader[static_cast<size_t>(store)].RadWLev = 0;
}

}  // namespace

void SUBRelMarvekShade(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, double& p1,
                       double& p2, double& p3, double& K) {
  relRecording([&] {
    raster::requireStore(dstStore);
    if (K < -20) K = -20;
    if (K > 20) K = 20;
    RMOccupied[31] = -1;
    RMFileName[31] = "<Arbeitsbild für Marvek-Farbschummerung>";
    blackWhiteDefault(31);
    phase("MORPH PASS");
    double fullCircle = 255.0;
    SUBMorSlopeAspectXY(src, srcStore, relStore(31), 31, K, fullCircle);
    // A half-written working image must not become the result.
    if (relStopped()) return;
    blackWhiteDefault(31);
    phase("CHROME PASS");
    SUBChrXy2RgbScheme(relStore(31), 31, dst, dstStore, p1, p2, p3);
    if (relStopped()) return;
    blackWhiteDefault(dstStore);
    raster::status("Marvek-Farbschummerung: Fertig.");
  });
}
