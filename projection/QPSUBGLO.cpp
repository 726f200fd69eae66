// Globe gores: the parameter arithmetic, the gore script and the world maps.
#include "projection/QPSUBGLO.h"

#include <cmath>
#include <initializer_list>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "core/QPSUBDAT.h"
#include "core/QRLLIB.h"
#include "exchange/raster/QPEXCBMP.h"
#include "exchange/raster/QPEXCTIF.h"
#include "matlib/QRLLIB_numbers.h"
#include "platform/fault.h"
#include "platform/text.h"

// ---- parameter arithmetic ------------------------------------------------------------

void SUBGloSetDefaults(double& N, double& M, double& Even, double& Rad, double& Dpi, double& Lam0, double& S1r,
                       double& S1l, double& S2, double& S3, int32_t& ExTyp, int32_t& SecOver) {
  // These are the defaults: 12 gores, M 1, automatic parity, radius 40 and 150 dpi, with no
  // overlaps, no margins and no meridian shift.
  N = 12;
  M = 1;
  Even = 0;
  Rad = 40;
  Dpi = 150;
  Lam0 = 0;
  S1r = 0;
  S1l = 0;
  S2 = 0;
  S3 = 0;
  ExTyp = 0;
  SecOver = 300;
}

void SUBGloCalcScale(double& Rad, double& Dpi, double& Sc, double& Sc254) {
  // The radius is floored at 0.000001, so the scale stays finite; with `Rad` 40, `Sc` is
  // `GLBEarthRadius` × 25.
  const double r = Rad < 0.000001 ? 0.000001 : Rad;
  Sc = GLBEarthRadius * 1000 / r;
  // `Sc254` rescales `Sc` by `Dpi`/254. At 150 dpi this is about 0.59 × `Sc`.
  Sc254 = Dpi / 254 * Sc;
}

void SUBGloCalcImageSize(double& N, double& M, double& Rad, double& Dpi, double& S1r, double& S1l, double& S2,
                         double& S3, int32_t& ImgX, int32_t& ImgY) {
  constexpr double kPi = 3.14159265358979;
  // `k` uses `M` floored at 1, while the width below divides by `M` as it stands. So `M` = 0.5
  // gives k = N but doubles the base width.
  const double k = N / (M < 1 ? 1 : M);
  const double c = Rad * 2 * kPi;
  const double hh = c / 2;
  // The sector's share of the circumference divides by m as it stands.
  if (M == 0) platform::raiseFault(platform::kFaultDivisionByZero);
  double w = c / M;
  w = k * S1r + w;
  w = k * S1l + w;
  w = k * S2 + w;
  // The width is c/M, plus k times each overlap and gap (`S1r`, `S1l`, `S2`), plus `S3` on both
  // sides.
  w = S3 + (w + S3);
  // `Dpi`/25.4 is pixels per millimetre. With the defaults, c = 251.33, so `ImgX` = cint(5.9055 ×
  // 251.33) = 1484 and `ImgY` = cint(5.9055 × 125.66) = 742.
  const int32_t x = platform::cint32((Dpi / 25.4) * w);
  const int32_t y = platform::cint32((Dpi / 25.4) * (S3 + (hh + S3)));
  ImgX = x;
  ImgY = y;
}

namespace {

// (q rounded, integer-halved) * 2: q itself when q is an even whole number.
double gloEvenPart(double q) { return static_cast<double>((platform::cint32(q) / 2) * 2); }

}  // namespace

bool SUBGloParityDiffers(double& N, double& M) {
  // The result is true only when `N` is an even whole number and `N`/`M` is not. N 12 with M 4
  // gives q 3, so the result is true; M 3 gives q 4, so it is false; an odd N always gives false.
  if (N != gloEvenPart(N)) return false;
  const double q = N / M;
  return q != gloEvenPart(q);
}

int32_t SUBGloSymmetryMode(double& N, double& M) {
  // An `EvenMode` of 1 or 2 is returned as it stands. For 0, the mode is 2 when `N`/`M` is an even
  // whole number and 1 otherwise; for example, 12/1 gives 2. Any other `EvenMode` gives 0.
  if (EvenMode == 1) return 1;
  if (EvenMode == 2) return 2;
  if (EvenMode == 0) {
    const double q = N / M;
    return q == gloEvenPart(q) ? 2 : 1;
  }
  return 0;
}

// Both wrappers feed the globe globals into the calculations and store the results back into
// globals.
void SUBGloStartupScale() { SUBGloCalcScale(Radius, dpi, Scale, Scale254); }
void SUBGloStartupImageSize() { SUBGloCalcImageSize(n, m, Radius, dpi, s1r, s1l, s2, s3, ImageX, ImageY); }

// ---- the gore script -------------------------------------------------------------------

void SUBGloBuildRtaCode(std::string& Text) {
  // The script's setup clips its inputs and substitutes 12 gores, scale 100000000 and 254 dpi for
  // zero values, then sets `initial`. Each pixel maps to longitude and latitude, or to -9999 for
  // both when it falls outside the pole band or beyond a gore's widened cut lines.
  static const char* const kLines[] = {
      "_name Globussegmente~(RTA-Linkcode/V4/Register)",
      "_var BEGIN-OF-SYMBOL-TABLE",
      "_var phi",
      "_var lambda",
      "_var phi'",
      "_var alpha",
      "_var delta'",
      "_var delta",
      "_var lambda'",
      "_var n",
      "_var dummy",
      "_var scale",
      "_var dpi",
      "_var evenmod",
      "_var s1r",
      "_var s1l",
      "_var s2",
      "_var lambda0",
      "_var schrittweite",
      "_var grenzmeridian",
      "_var -grenzmeridian",
      "_var evenflag",
      "_var f",
      "_var abstand",
      "_var d-fac",
      "_var ueberr",
      "_var ueberl",
      "_var secphi",
      "_var seg-num",
      "_var seg-off",
      "_var seg-step",
      "_var seg-width",
      "_var seg-width\u00b0",
      "_var half-seg-width",
      "_var half-seg-width\u00b0",
      "_var seg-shift",
      "_var seg-shift\u00b0",
      "_var 2pi",
      "_var -pi/2",
      "_var -pi",
      "_var phase",
      "_var scale'",
      "_var initial",
      "_var t0",
      "_var t1",
      "_var t2",
      "_var t3",
      "_var t4",
      "_var t5",
      "_var t6",
      "_var t7",
      "_var END-OF-SYMBOL-TABLE",
      // Everything up to 77$ runs once after assembly: symbol values persist.
      "tstne initial 77$",
      "mov n r0",
      "mov evenmod r1",
      "mov scale r2",
      "mov dpi r3",
      "mov s1r r4",
      "mov s1l r5",
      "mov s2 r6",
      "mov lambda0 r7",
      "tstne n 56$",
      "mov n 12",
      "56$:",
      "clip n 1 360",
      "fix n",
      "mov anzahl n",
      "tstne scale 57$",
      "mov scale 100000000",
      "57$:",
      "clip scale 1 1e12",
      "tstne dpi 58$",
      "mov dpi 254",
      "58$:",
      "clip dpi 1 10000",
      "clip s1r 0 100",
      "clip s1l 0 100",
      "clip s2 0 100",
      "clip lambda0 -180 180",
      "mov f 254",
      "div f dpi",
      "div s1r f",
      "div s1l f",
      "div s2 f",
      "mov scale' scale",
      "mul scale'  f",
      "mov t0 \u00ae",
      "mul t0 pi",
      "mul t0 2",
      "mul t0 1000",
      "div t0 scale'",
      "mov ueberr s1r",
      "mul ueberr 360",
      "div ueberr t0",
      "mov ueberl s1l",
      "mul ueberl 360",
      "div ueberl t0",
      "mov abstand s2",
      "add abstand s1r",
      "add abstand s1l",
      "mul abstand 360",
      "div abstand t0",
      "63$:",
      "mov 2pi pi",
      "mul 2pi 2",
      "mov -pi/2 pi/2",
      "neg -pi/2",
      "mov -pi pi",
      "neg -pi",
      "cmpeq evenmod 1 65$",
      "cmpeq evenmod 2 66$",
      "mov t1 anzahl",
      "div t1 2",
      "frac t1",
      "tsteq t1 66$",
      "65$:",
      "mov evenflag 0",
      "proof evenflag",
      "jump 67$",
      "66$:",
      "mov evenflag 2",
      "proof evenflag",
      "67$:",
      "mov schrittweite 360",
      "div schrittweite anzahl",
      "mov grenzmeridian schrittweite",
      "div grenzmeridian 2",
      "mov -grenzmeridian schrittweite",
      "neg -grenzmeridian",
      "div -grenzmeridian 2",
      "mov seg-width 2pi",
      "div seg-width anzahl",
      "mov half-seg-width seg-width",
      "div half-seg-width 2",
      "mov seg-width\u00b0 seg-width",
      "mul seg-width\u00b0 (\u00b0",
      "mov half-seg-width\u00b0 seg-width\u00b0",
      "div half-seg-width\u00b0 2",
      "clr seg-shift",
      "clr seg-shift\u00b0",
      "tsteq evenflag 68$",
      "mov seg-shift half-seg-width",
      "mov seg-shift\u00b0 half-seg-width\u00b0",
      "68$:",
      "mov d-fac  schrittweite",
      "add d-fac  abstand",
      "div d-fac  schrittweite",
      "mov initial 1",
      // Per pixel: the sheet position in radians on the globe.
      "77$:",
      "sub x Cx'",
      "div x Rx'",
      "mul x scale'",
      "sub y Cy'",
      "div y Ry'",
      "mul y scale'",
      "88$:",
      "mov t1 y",
      "abs t1",
      "cmpgt t1 pi/2 out$",
      "90$:",
      // The gore and the position inside it.
      "mov t1 x",
      "div t1 d-fac",
      "add t1 seg-shift",
      "",
      "",
      "add t1 2pi",
      "add t1 half-seg-width",
      "mov t2 t1",
      "div t1 seg-width",
      "fix t1",
      "sub t1 anzahl",
      "mov seg-num t1",
      "cmod t2 0 seg-width",
      "sub t2 half-seg-width",
      "mov seg-off t2",
      "mov x seg-off",
      "mul x d-fac",
      "mov seg-step seg-num",
      "mul seg-step seg-width\u00b0",
      "clr phase",
      "cmplt x pi/2 97$",
      "mov phase pi",
      "97$:",
      "cmpgt x -pi/2 98$",
      "mov phase -pi",
      "98$:",
      "mov lambda x",
      "mov phi y",
      // The inverse transverse projection about the gore's axis.
      "111$:",
      "mov t1 lambda",
      "mov lambda phi",
      "mov phi t1",
      "mov t1 phi",
      "cos t1",
      "mov t2 lambda",
      "sin t2",
      "mul t1 t2",
      "acos t1",
      "mov delta t1",
      "mov t1 phi",
      "sin t1",
      "mov t2 delta",
      "sin t2",
      "mov alpha t1",
      "div alpha t2",
      "asin alpha",
      "",
      "add alpha phase",
      "mov phi' pi/2",
      "sub phi' delta",
      "mov lambda' alpha",
      "mov secphi phi'",
      "sec secphi",
      "mul phi' (\u00b0",
      "mul lambda' (\u00b0",
      // The cut lines, widened by the overlaps toward the poles.
      "mov t5 grenzmeridian",
      "mov t1 ueberr",
      "mul t1 secphi",
      "add t5 t1",
      "cmpgt   lambda' t5 out$",
      "mov t6 -grenzmeridian",
      "mov t1 ueberl",
      "mul t1 secphi",
      "sub t6 t1",
      "cmplt   lambda' t6 out$",
      "add lambda' seg-step",
      "sub lambda' seg-shift\u00b0",
      "add lambda' lambda0",
      "cmod lambda' -180 180",
      "mov x' lambda'",
      "mov y' phi'",
      "exit",
      "out$:",
      "mov x' -9999",
      "mov y' -9999",
      "exit",
      "_end",
  };
  // Each entry becomes one CR LF-ended line, including the empty entries, which give blank lines.
  Text.clear();
  for (const char* line : kLines) {
    Text += line;
    Text += "\r\n";
  }
}

// ---- world maps --------------------------------------------------------------------------

void SUBGloSetGeoProjection(int32_t& k) {
  // An out-of-range store raises a subscript fault before any header is touched.
  if (k < 0 || k >= RMStoreCount) platform::raiseFault(platform::kFaultSubscript);
  HFSStatus("Geographische Projektion einstellen ...");
  QRLWait(10);
  FIXHeader& h = RMHeader[static_cast<size_t>(k)];
  // This sets a whole-world box in degrees, -180..180 by -90..90, with both map scales at
  // 100000000.
  h.GeoSWPX = fixToCur(-180);
  h.GeoSWPY = fixToCur(-90);
  h.GeoNEPX = fixToCur(180);
  h.GeoNEPY = fixToCur(90);
  h.GeoNUni = FixStr<8>("DEGREE");
  const int64_t scale = fixToCur(QRLStrToDbl("100000000"));
  h.GeoScaX = scale;
  h.GeoScaY = scale;
  HFSStatus("Geographische Projektion eingestellt.");
}

namespace {

// Georeference whatever store 0 now holds, then the outcome of the opening.
void gloFinishOpen(const std::string& success, const std::string& failure) {
  // The opening's code is kept and restored around the georeferencing, which runs even after a
  // failed open, so the status reports the opening's own outcome.
  const uint8_t code = FIXErrCode;
  int32_t store = 0;
  SUBGloSetGeoProjection(store);
  FIXErrCode = code;
  if (code != 0) {
    std::string text;
    FIXDescErrorText(code, text);
    FIXErrCode = code;
    HFSStatus(failure + std::to_string(code) + " (" + text + ")");
  } else {
    HFSStatus(success);
  }
}

}  // namespace

// All three openers load into store 0 and then georeference it through `gloFinishOpen`.
void SUBGloOpenFix() {
  int32_t store = 0;
  SUBDatOpenFix(store, "Globussegmente: Datei öffnen");
  gloFinishOpen("Globussegmente: Erdkarte geöffnet, Druckfarbnorm und Georeferenzierung eingestellt.",
                "Globussegmente: Erdkarte geöffnet, Fehlercode ");
}

void SUBGloOpenBmp() {
  EXCBmpImportDialog(RMMat[0], 0, -1, -1);
  gloFinishOpen("Globussegmente: Erdkarte aus Bmp importiert, Druckfarbnorm und Georeferenzierung eingestellt.",
                "Globussegmente: Erdkarte aus Bmp importiert, Fehlercode ");
}

void SUBGloOpenTif() {
  EXCTifImportDialog(RMMat[0], 0, -1, -1);
  gloFinishOpen("Globussegmente: Erdkarte aus Tiff importiert, Druckfarbnorm und Georeferenzierung eingestellt.",
                "Globussegmente: Erdkarte aus Tiff importiert, Fehlercode ");
  // Only the Tiff opener refreshes `Text1` afterwards.
  HFS().Text1().refresh();
}
