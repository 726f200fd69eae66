// QPSUBGRS: resampling of stores and of large images, and the large-image
// memory test.
#include "geometry/QPSUBGRS.h"

#include <cmath>
#include <cstdint>
#include <algorithm>
#include <string>
#include <vector>

#include "core/HFSERVICES.h"
#include "core/HP.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "core/QMSQUEEZ.h"
#include "core/QPDIPBAS_stores.h"
#include "core/QPSUBDAT.h"
#include "core/QRLLIB.h"
#include "fixlib/FIXLIB.h"
#include "geometry/QPSUBGEO.h"
#include "geometry/QPSUBGEO_interp.h"
#include "geometry/QPSUBHAR.h"
#include "platform/dialogs.h"
#include "platform/fault.h"
#include "platform/text.h"

namespace {

constexpr const char* kGrsCrLf = "\r\n";
constexpr const char* kSecondaryEmpty =
    "Sekundäroperator, dem die Zielkoordinaten entnommen werden sollen, leer. Evtl. Option OPTGeoTarMod ändern. ";
constexpr const char* kTargetFileTitle = "Datei mit Zielkoordinatensystem";
constexpr const char* kFixFilter = "Fixbilder|*.fix";
constexpr const char* kLargeSlotName = "<Zielblock des Großbild-Resamplings>";
constexpr int16_t kLargeSlot = 2;
// The empty value of the secondary operand in mode 2: the text of code 79
// says what went wrong, where the box alone would end as a success.
constexpr uint8_t kSecondaryEmptyCode = 79;

using ApplyFn = void (*)(const GEOPoint&, GEOPoint&, const MATMatrix&);

struct GrsFamily {
  std::string title;
  int32_t count;
  ApplyFn apply;
};

// Where the multiquadric frame differs from the coefficient families.
struct FrameStyle {
  std::string smoothName;  // empty: the mode's own name; else the name of modes 2..4
  std::string readFailure = GRSLargeReadFailure;
  int64_t extentStep = 10;  // store variant's sampling of the outline
  bool limitExtent = false;  // store variant: ratios within ±100, extents conditioned
  bool askLikeLarge = false;  // store variant's unreadable target file: OK/Cancel
};

// The two directions of a solved transformation, for the pixel loops.
struct CoefficientMap {
  ApplyFn apply;
  const MATMatrix& fwd;
  const MATMatrix& inv;
  void forward(const GEOPoint& g, GEOPoint& t) const { apply(g, t, fwd); }
  void inverse(const GEOPoint& g, GEOPoint& s) const { apply(g, s, inv); }
};

struct HardyMap {
  const HARTransform& fwd;
  const HARTransform& inv;
  void forward(const GEOPoint& g, GEOPoint& t) const { HAREvaluate(fwd, g.x, g.y, t.x, t.y); }
  void inverse(const GEOPoint& g, GEOPoint& s) const { HAREvaluate(inv, g.x, g.y, s.x, s.y); }
};

const GrsFamily kHardyFamily{"Multiquadratische Interpolation", 0, nullptr};

FrameStyle hardyStyle() {
  FrameStyle f;
  f.smoothName = "bilinear(-kubisch)";
  f.readFailure = "Multiquadratische Interpolation/Großbild: Fehler beim Quellbildlesen";
  return f;
}

GrsFamily grsFamilyOf(const std::string& keyword) {
  const std::string k = platform::toUpper(platform::leftChars(keyword, 5));
  if (k == "RECTA") return {"Rechtecktransformation", GEORectangleCoefficients, &SUBGeoApplyRectangle};
  if (k == "AFFIN") return {"Affintransformation", GEOAffineCoefficients, &SUBGeoApplyAffine};
  if (k == "PERSP") return {"Perspektivtransformation", GEOPerspectiveCoefficients, &SUBGeoApplyPerspective};
  if (k == "QUADR") return {"Quadratische Polynomtransformation", GEOQuadraticCoefficients, &SUBGeoApplyQuadratic};
  if (k == "CUBIC" || k == "KUBIS")
    return {"Kubische Polynomtransformation", GEOCubicCoefficients, &SUBGeoApplyCubic};
  if (k == "QUART") return {"Quadronische Polynomtransformation", GEOQuarticCoefficients, &SUBGeoApplyQuartic};
  return {"Helmerttransformation", GEOHelmertCoefficients, &SUBGeoApplyHelmert};
}

bool vectorFits(const MATMatrix& m, int32_t count) { return m.rows() == count && m.cols() == 1; }

int32_t clampMode(int32_t& mode) {
  if (mode < 1) mode = 1;
  if (mode > 4) mode = 4;
  return mode;
}

// A header coordinate with four decimals; not finite or beyond the field is
// the overflow fault.
int64_t grsFourDecimals(double v) {
  const double scaled = platform::roundHalfEven(v * 10000.0);
  if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.2e18) platform::raiseFault(platform::kFaultOverflow);
  return static_cast<int64_t>(scaled);
}

// The extent of the forward-transformed source outline, limited to
// GEOMaxOuterPixels source pixels beyond each side, and its ratio to the
// source's own extent.
struct Outline {
  double minX = 1e19, minY = 1e19, maxX = -1e19, maxY = -1e19;
  double rx = 1, ry = 1;
};

template <class Map>
Outline transformedOutline(const FIXHeader& src, const Map& map, int64_t step, bool limitRatio) {
  const int64_t W4 = platform::checkedSub(src.GeoNEPX, src.GeoSWPX), H4 = platform::checkedSub(src.GeoNEPY, src.GeoSWPY);
  // A source one pixel wide or high has no extent to scale by.
  if (W4 == 0 || H4 == 0) platform::raiseFault(platform::kFaultDivisionByZero);
  double px = 1, py = 1;
  FIXCoordGetPixelSize(src, px, py);
  FIXRaiseTrappedFault();
  if (px == 0 || py == 0) platform::raiseFault(platform::kFaultDivisionByZero);
  const double W = fixCur(W4), H = fixCur(H4);
  const int64_t X = src.ImgXXXX.lo, Y = src.ImgYYYY.lo;

  Outline o;
  for (int64_t r = -10; r <= Y + 10; r += step) {
    for (int64_t c = -10; c <= X + 10; c += step) {
      GEOPoint g, t;
      FIXCoordImg2Geo(src, static_cast<double>(c), static_cast<double>(r), g.x, g.y);
      map.forward(g, t);
      if (t.x > o.maxX) o.maxX = t.x;
      if (t.x < o.minX) o.minX = t.x;
      if (t.y > o.maxY) o.maxY = t.y;
      if (t.y < o.minY) o.minY = t.y;
    }
  }
  const double L = GEOMaxOuterPixels;
  if ((fixCur(src.GeoSWPX) - o.minX) / px > L) o.minX = fixCur(platform::checkedSub(src.GeoSWPX, grsFourDecimals(L * px)));
  if ((fixCur(src.GeoSWPY) - o.minY) / py > L) o.minY = fixCur(platform::checkedSub(src.GeoSWPY, grsFourDecimals(L * py)));
  if ((o.maxX - fixCur(src.GeoNEPX)) / px > L) o.maxX = fixCur(platform::checkedAdd(src.GeoNEPX, grsFourDecimals(L * px)));
  if ((o.maxY - fixCur(src.GeoNEPY)) / py > L) o.maxY = fixCur(platform::checkedAdd(src.GeoNEPY, grsFourDecimals(L * py)));
  o.rx = (o.maxX - o.minX) / W;
  o.ry = (o.maxY - o.minY) / H;
  if (limitRatio) {
    o.rx = std::clamp(o.rx, -100.0, 100.0);
    o.ry = std::clamp(o.ry, -100.0, 100.0);
  }
  return o;
}

// Extents next to 0 become 0 and far ones are held at ±1e14, so the corners
// stay within what a header field holds.
void conditionOutline(Outline& o) {
  for (double* v : {&o.minX, &o.maxX, &o.minY, &o.maxY}) {
    if (std::fabs(*v) < 1e-14) *v = 0;
    if (*v > 1e14) *v = 1e14;
    if (*v < -1e14) *v = -1e14;
  }
}

// Target width and height of the automatic mode, or a refusal (box, 74).
bool automaticSize(const FIXHeader& src, const Outline& o, int32_t& tx, int32_t& ty) {
  const double X = src.ImgXXXX.lo, Y = src.ImgYYYY.lo;
  double wx = platform::roundHalfEven(X * o.rx), wy = platform::roundHalfEven(Y * o.ry);
  if (!(wx >= 1)) wx = 1;
  if (!(wy >= 1)) wy = 1;
  if (wx > FIXMAXCOREX || wy > FIXMAXCOREY) {
    platform::MsgBox("Zielbild überschreitet maximal zulässige Bildgröße (" + std::to_string(FIXMAXCOREX) + "/" +
                         std::to_string(FIXMAXCOREY) + ")",
                     platform::kMbOK);
    FIXErrCode = 74;
    return false;
  }
  if (wy > 20 * Y || wx > 20 * X) {
    platform::MsgBox("Zielbild überschreitet zwanzigfache Quellbildgröße. Transformation wird abgelehnt.",
                     platform::kMbOK);
    FIXErrCode = 74;
    return false;
  }
  tx = static_cast<int32_t>(wx);
  ty = static_cast<int32_t>(wy);
  return true;
}

void setOutlineCorners(FIXHeader& h, const Outline& o) {
  h.GeoSWPX = grsFourDecimals(o.minX);
  h.GeoSWPY = grsFourDecimals(o.minY);
  h.GeoNEPX = grsFourDecimals(o.maxX);
  h.GeoNEPY = grsFourDecimals(o.maxY);
  h.GeoType = "WEAK TARGET COORD SYSTEM";
  h.GeoNUni = "E";
  h.GeoScaX = h.GeoScaY = FIXDIV;
}

// The twelve size and georeference fields of a header that fixes the target.
void takeGeometry(FIXHeader& h, const FIXHeader& from) {
  h.ImgXXXX = from.ImgXXXX;
  h.ImgYYYY = from.ImgYYYY;
  h.GeoType = from.GeoType;
  h.GeoTyp2 = from.GeoTyp2;
  h.GeoNUni = from.GeoNUni;
  h.GeoMUni = from.GeoMUni;
  h.GeoSWPX = from.GeoSWPX;
  h.GeoSWPY = from.GeoSWPY;
  h.GeoNEPX = from.GeoNEPX;
  h.GeoNEPY = from.GeoNEPY;
  h.GeoScaX = from.GeoScaX;
  h.GeoScaY = from.GeoScaY;
}

// FIXCoordImg2Geo / FIXCoordGeo2Img with the pixel size taken once per run
// instead of once per pixel: the same expressions, so the same results.
// A pixel size that is a power of two divides exactly like a multiplication
// by its reciprocal, which is much cheaper per pixel.
// A header whose pixel size cannot be formed (corners whose distance passes
// the fixed-point field) describes no grid: the fault the pixel size trapped
// ends the command, before anything is sampled on a made-up grid.
struct GeoGrid {
  double swx = 0, swy = 0, px = 1, py = 1, rx = 0, ry = 0;
  explicit GeoGrid(const FIXHeader& h) : swx(fixCur(h.GeoSWPX)), swy(fixCur(h.GeoSWPY)) {
    FIXCoordGetPixelSize(h, px, py);
    FIXRaiseTrappedFault();
    rx = powerOfTwo(px) ? 1.0 / px : 0.0;
    ry = powerOfTwo(py) ? 1.0 / py : 0.0;
  }
  static bool powerOfTwo(double v) {
    int e = 0;
    return std::isfinite(v) && std::fabs(std::frexp(v, &e)) == 0.5 && e > -1000 && e < 1000;
  }
  void toGeo(double ix, double iy, GEOPoint& g) const {
    g.x = swx + (ix - 1.0) * px;
    g.y = swy + (iy - 1.0) * py;
  }
  void toImage(const GEOPoint& g, double& ix, double& iy) const {
    ix = (rx != 0 ? (g.x - swx) * rx : (g.x - swx) / px) + 1.0;
    iy = (ry != 0 ? (g.y - swy) * ry : (g.y - swy) / py) + 1.0;
  }
};

std::string errorText(uint8_t code) {
  std::string t;
  FIXDescErrorText(code, t);
  return t;
}

// Asks for the Fix file whose header fixes the target until one is readable or
// the user stops. Store form: Yes/No/Cancel, Yes stops with 90; large form:
// OK/Cancel, Cancel stops with the read's code.
bool askTargetHeader(FIXHeader& out, bool largeForm) {
  for (;;) {
    const std::string file = SUBDatOpenDialog(kTargetFileTitle, kFixFilter);
    FIXHeader h;
    FIXHdrRead(h, file);
    if (FIXErrCode == 0) {
      out = h;
      return true;
    }
    const uint8_t code = FIXErrCode;
    std::string text = "Ziel-Geokoordinaten aus Datei " + file + (largeForm ? " nicht lesbar. " : " nicht lesbar.") +
                       kGrsCrLf + kGrsCrLf + "Fehlercode: " + std::to_string(code) + " (" + errorText(code) + ")";
    if (!largeForm) {
      text += std::string(kGrsCrLf) + kGrsCrLf + "Funktion abbrechen?";
      if (platform::MsgBox(text, platform::kMbYesNoCancel, "Fehlermitteilung") == platform::kIdYes) {
        FIXErrCode = 90;
        return false;
      }
    } else if (platform::MsgBox(text, platform::kMbOKCancel, "Fehlermitteilung") == platform::kIdCancel) {
      FIXErrCode = code;
      return false;
    }
  }
}

std::string taskText(const GrsFamily& f, const FrameStyle& style, int32_t mode, const char* suffix) {
  if (mode == 1) return f.title + ", nächster Nachbar" + suffix;
  const std::string& name =
      style.smoothName.empty() ? GEOInterpolationNames[static_cast<size_t>(mode - 1)] : style.smoothName;
  return f.title + ", " + name + suffix;
}

// Every way out before FIXMatClear has made the target's pixels leaves the
// target to `kept`, which puts its own header and occupancy back.
template <class Map>
void resampleStore(ImageMatrix& Source, int32_t SourceStore, ImageMatrix& Target, int32_t TargetStore,
                   const Map& map, int32_t& Mode, const GrsFamily& fam, DIPBasTargetStore& kept,
                   const FrameStyle& style = {}) {
  HFServices& hf = HFS();
  HFSStatus(fam.title + ": Zielgeometrie ermitteln ... Bildfläche testen ...");
  const FIXHeader src = RMHeader[static_cast<size_t>(SourceStore)];
  FIXHeader& tgt = RMHeader[static_cast<size_t>(TargetStore)];

  FIXHeader fresh;
  switch (OPTGeoTarMod) {
    case 2:
      if (RMOccupied[8] == 0) {
        platform::MsgBox(kSecondaryEmpty, platform::kMbOK);
        FIXErrCode = kSecondaryEmptyCode;
        return;
      }
      fresh = src;
      takeGeometry(fresh, RMHeader[8]);
      break;
    case 3: {
      FIXHeader fromFile;
      if (!askTargetHeader(fromFile, style.askLikeLarge)) return;
      fresh = src;
      takeGeometry(fresh, fromFile);
      break;
    }
    default: {
      Outline o = transformedOutline(src, map, style.extentStep, style.limitExtent);
      tgt = src;
      RMOccupied[static_cast<size_t>(TargetStore)] = -1;
      int32_t tx = 1, ty = 1;
      if (!automaticSize(src, o, tx, ty)) return;
      fresh = src;
      fresh.ImgXXXX.lo = tx;
      fresh.ImgYYYY.lo = ty;
      if (style.limitExtent) conditionOutline(o);
      setOutlineCorners(fresh, o);
    }
  }
  // Both grids before the target is made: a target outline or header whose
  // pixel size cannot be formed ends the command here.
  const GeoGrid tgtGrid(fresh), srcGrid(src);
  tgt = fresh;

  FIXErrCode = 0;
  FIXMatClear(tgt, Target, FixBandValues(GLBBandEmpty), &hf.Text2(), &hf.ProgressBar1());
  kept.made(tgt, Target);
  if (FIXErrCode != 0) {
    HFSStatus("Fehler bei Zielbildinitialisierung, Code " + std::to_string(FIXErrCode));
    return;
  }

  // Bounds from the arrays themselves, read after the target was made.
  const int64_t B = Source.empty() ? 0 : Source.bhi();
  const int64_t bandsOut = std::min<int64_t>(B, Target.bhi());
  GEOPixelVector.redim(1, static_cast<int32_t>(std::max<int64_t>(B, 1)));
  const int64_t TX = tgt.ImgXXXX.lo, TY = tgt.ImgYYYY.lo;
  hf.ProgressBar1().setMax(static_cast<double>((TY + 16) / 20));
  const std::string task = taskText(fam, style, Mode, "");
  const double sxLo = static_cast<double>(Source.xlo()), sxHi = static_cast<double>(Source.xhi());
  const double syLo = static_cast<double>(Source.ylo()), syHi = static_cast<double>(Source.yhi());

  if (Mode != 1) GEOPrepareTables(Mode);
  std::vector<float*> out(static_cast<size_t>(std::max<int64_t>(bandsOut, 1)));
  float* values = GEOPixelVector.v.data();

  for (int64_t j = -15; j <= TY + 16; ++j) {
    // Cleared per row: the progress call between rows runs pending events.
    platform::fpClear();
    for (int64_t b = 1; b <= bandsOut; ++b) out[static_cast<size_t>(b - 1)] = Target.row(j, b) - Target.xlo();
    for (int64_t i = -15; i <= TX + 16; ++i) {
      GEOPoint g, s;
      tgtGrid.toGeo(static_cast<double>(i), static_cast<double>(j), g);
      map.inverse(g, s);
      double sx = 0, sy = 0;
      srcGrid.toImage(s, sx, sy);
      if (Mode == 1) {
        if (!(sx >= sxLo && sx <= sxHi && sy >= syLo && sy <= syHi)) continue;
        const int64_t ix = static_cast<int64_t>(GEORoundHalfEven(sx)), iy = static_cast<int64_t>(GEORoundHalfEven(sy));
        for (int64_t b = 1; b <= bandsOut; ++b) out[static_cast<size_t>(b - 1)][i] = Source.at(ix, iy, b);
      } else {
        if (!(sx > sxLo + 3 && sx < sxHi - 3 && sy > syLo + 3 && sy < syHi - 3)) continue;
        GEOInterpolateTabulated(Source, B, values, GEOPosition{sx, sy});
        for (int64_t b = 1; b <= bandsOut; ++b) out[static_cast<size_t>(b - 1)][i] = values[b - 1];
      }
    }
    platform::fpCheck();
    if (DIPBasProgress(static_cast<int32_t>(j), task) != 0) return;
  }
  HFSStatus(fam.title + ": Fertig.");
  GEOPixelVector.redim(1, 1);
}

template <class Map>
void resampleLarge(const std::string& SourceFile, const std::string& TargetFile, const Map& map, int32_t& Method,
                   const GrsFamily& fam, const FrameStyle& style = {}) {
  HFServices& hf = HFS();
  FIXErrCode = 0;
  ByteMatrix& buffer = GTByteStore[0];
  FIXHeader& src = GTSmallHeader[0];
  FIXBytRead(src, buffer, SourceFile, &hf.Text2(), &hf.ProgressBar1());
  if (FIXErrCode != 0) {
    HFSStatus(style.readFailure);
    return;
  }
  HFSStatus(fam.title + ": Zielgeometrie ermitteln ... Bildfläche testen ...");
  FIXHeader& tgt = GTHeader[kLargeSlot];
  auto markSlot = [] {
    GTMounted[kLargeSlot] = -1;
    GTFileName[kLargeSlot] = kLargeSlotName;
  };
  // Modes 2 and 3 take the whole header and keep the source's bands and levels.
  auto takeHeader = [&](const FIXHeader& from) {
    markSlot();
    tgt = from;
    tgt.ImgDTyp = "BYTE";
    tgt.ImgNofB = src.ImgNofB;
    tgt.RadMode = src.RadMode;
    tgt.RadBLev = src.RadBLev;
    tgt.RadWLev = src.RadWLev;
  };
  switch (OPTGeoTarMod) {
    case 2:
      if (RMOccupied[8] == 0) {
        platform::MsgBox(kSecondaryEmpty, platform::kMbOK);
        FIXErrCode = kSecondaryEmptyCode;
        return;
      }
      takeHeader(RMHeader[8]);
      break;
    case 3: {
      FIXHeader fromFile;
      if (!askTargetHeader(fromFile, true)) return;
      takeHeader(fromFile);
      break;
    }
    default: {
      const Outline o = transformedOutline(src, map, 10, false);
      markSlot();
      tgt = src;
      tgt.ImgDTyp = "BYTE";
      int32_t tx = 1, ty = 1;
      if (!automaticSize(src, o, tx, ty)) return;
      tgt.ImgXXXX.lo = tx;
      tgt.ImgYYYY.lo = ty;
      setOutlineCorners(tgt, o);
      tgt.GeoMUni = "MM";
    }
  }

  // The target's grid is tried before its file is made: an outline or header
  // whose pixel size cannot be formed ends the command without a file.
  (void)GeoGrid(tgt);
  const int64_t B = buffer.empty() ? 0 : buffer.bhi();
  GEOPixelVector.redim(1, static_cast<int32_t>(std::max<int64_t>(B, 1)));
  // A failure while the target file is made stops here with that call's code.
  // The file is made and written beside the old one, which it replaces only
  // when complete: every other way out removes it.
  FixTargetFile target(TargetFile);
  target.init(tgt, &hf.Text2(), &hf.ProgressBar1());
  if (FIXErrCode != 0) return;
  FIXFilClear(tgt, target.file(), &hf.Text2(), &hf.ProgressBar1());
  if (FIXErrCode != 0) return;
  int16_t lun = 0;
  target.mount(tgt, lun);
  if (FIXErrCode != 0) return;

  const int64_t XS = src.ImgXXXX.lo, YS = src.ImgYYYY.lo;
  const int64_t TX = tgt.ImgXXXX.lo, TY = tgt.ImgYYYY.lo;
  hf.ProgressBar1().setMax(static_cast<double>(TY / 20));
  const std::string task = taskText(fam, style, Method, "/Großbild");
  FixLine& line = GTRowBlock[kLargeSlot];
  const double xs = static_cast<double>(XS), ys = static_cast<double>(YS);
  const GeoGrid tgtGrid(tgt), srcGrid(src);
  if (Method != 1) GEOPrepareTables(Method);

  for (int64_t j = 1; j <= TY; ++j) {
    // Cleared per row: the progress call between rows runs pending events.
    platform::fpClear();
    FIXLinGet(tgt, line, lun, static_cast<int32_t>(j));
    if (FIXErrCode != 0) return;
    const int64_t bandsOut = std::min<int64_t>(B, line.bhi());
    for (int64_t i = 1; i <= TX; ++i) {
      GEOPoint g, s;
      tgtGrid.toGeo(static_cast<double>(i), static_cast<double>(j), g);
      map.inverse(g, s);
      double x = 0, y = 0;
      srcGrid.toImage(s, x, y);
      if (Method == 1) {
        if (!(std::fabs(x) < 1e15 && std::fabs(y) < 1e15)) continue;  // far outside; keeps the rounding exact
        const double rx = GEORoundHalfEven(x), ry = GEORoundHalfEven(y);
        if (!(rx >= 1 && rx <= xs && ry >= 1 && ry <= ys)) continue;
        const int64_t ix = static_cast<int64_t>(rx), iy = static_cast<int64_t>(ry);
        for (int64_t b = 1; b <= bandsOut; ++b) line.at(i, b) = buffer.at(ix, iy, b);
      } else {
        if (!(x > 4 && x < xs - 3 && y > 4 && y < ys - 3)) continue;
        SUBGeoInterpolateLarge(buffer, 0, GEOPixelVector, 0, GEOPosition{x, y}, Method);
        for (int64_t b = 1; b <= bandsOut; ++b) line.at(i, b) = GEOPixelVector.v[static_cast<size_t>(b - 1)];
      }
    }
    platform::fpCheck();
    if (DIPBasProgress(static_cast<int32_t>(j), task) != 0) return;
    FIXLinPut(tgt, line, lun, static_cast<int32_t>(j));
    if (FIXErrCode != 0) return;
  }
  target.commit(tgt);
  if (FIXErrCode != 0) return;
  HFSStatus(fam.title + "/Großbild: Fertig.");
  hf.ProgressBar1().setValue(0);
  GEOPixelVector.redim(1, 1);
  line.redim(1, 1, 1, 1);
  GTMounted[kLargeSlot] = 0;
  GTFileName[kLargeSlot].clear();
  buffer.shrink();
}

}  // namespace

void SUBGrsResample(ImageMatrix& Source, int32_t SourceStore, ImageMatrix& Target, int32_t TargetStore,
                    const MATMatrix& Forward, const MATMatrix& Inverse, int32_t& Mode, const std::string& Keyword) {
  DIPBasTargetStore kept(TargetStore);
  SUBGrsResample(Source, SourceStore, Target, TargetStore, Forward, Inverse, Mode, Keyword, kept);
}

void SUBGrsResample(ImageMatrix& Source, int32_t SourceStore, ImageMatrix& Target, int32_t TargetStore,
                    const MATMatrix& Forward, const MATMatrix& Inverse, int32_t& Mode, const std::string& Keyword,
                    DIPBasTargetStore& Kept) {
  clampMode(Mode);
  const GrsFamily fam = grsFamilyOf(Keyword);
  if (!vectorFits(Forward, fam.count) || !vectorFits(Inverse, fam.count)) {
    HFSStatus(fam.title + ":Koeffizientenmatrix falsch dimensioniert");
    return;
  }
  if (SourceStore < 0 || SourceStore >= RMStoreCount || TargetStore < 0 || TargetStore >= RMStoreCount) {
    HPTrapInRunGeneration([] { platform::raiseFault(platform::kFaultSubscript); });
    return;
  }
  HPTrapInRunGeneration(
      [&] { resampleStore(Source, SourceStore, Target, TargetStore, CoefficientMap{fam.apply, Forward, Inverse}, Mode,
                          fam, Kept); });
}

void SUBGrsResampleLarge(const std::string& SourceFile, const std::string& TargetFile, const MATMatrix& Forward,
                         const MATMatrix& Inverse, int32_t& Method, const std::string& Keyword) {
  clampMode(Method);
  const GrsFamily fam = grsFamilyOf(Keyword);
  if (!vectorFits(Inverse, fam.count) || !vectorFits(Forward, fam.count)) {
    HFSStatus(fam.title + ":Koeffizientenmatrix falsch dimensioniert");
    return;
  }
  HPTrapInRunGeneration(
      [&] { resampleLarge(SourceFile, TargetFile, CoefficientMap{fam.apply, Forward, Inverse}, Method, fam); });
}

void SUBGrsResampleHardy(ImageMatrix& Source, int32_t SourceStore, ImageMatrix& Target, int32_t TargetStore,
                         const HARTransform& Forward, const HARTransform& Inverse, int32_t& Method) {
  clampMode(Method);
  if (Forward.PointCount < 1 || Inverse.PointCount < 1) {
    FIXErrCode = 75;
    return;
  }
  if (SourceStore < 0 || SourceStore >= RMStoreCount || TargetStore < 0 || TargetStore >= RMStoreCount) {
    HPTrapInRunGeneration([] { platform::raiseFault(platform::kFaultSubscript); });
    return;
  }
  FrameStyle style = hardyStyle();
  style.extentStep = 20;
  style.limitExtent = true;
  style.askLikeLarge = true;
  DIPBasTargetStore kept(TargetStore);
  HPTrapInRunGeneration([&] {
    resampleStore(Source, SourceStore, Target, TargetStore, HardyMap{Forward, Inverse}, Method, kHardyFamily, kept,
                  style);
  });
}

void SUBGrsResampleHardyLarge(const std::string& SourceFile, const std::string& TargetFile,
                              const HARTransform& Forward, const HARTransform& Inverse, int32_t& Method) {
  clampMode(Method);
  if (Forward.PointCount < 1 || Inverse.PointCount < 1) {
    FIXErrCode = 75;
    return;
  }
  HPTrapInRunGeneration([&] {
    resampleLarge(SourceFile, TargetFile, HardyMap{Forward, Inverse}, Method, kHardyFamily, hardyStyle());
  });
}

void SUBGrsLargeMemoryTest(const std::string& File) {
  HFServices& hf = HFS();
  FIXErrCode = 0;
  FIXHeader h;
  FIXHdrRead(h, File);
  FIXBytRead(GTSmallHeader[0], GTByteStore[0], File, &hf.Text2(), &hf.ProgressBar1());
  const uint8_t code = FIXErrCode;
  std::string msg = code == 0 ? "Bild erfolgreich geladen. Das Bild passt in einen Großbildspeicher."
                              : "Fehler beim Bild laden. Fehlercode: " + std::to_string(code) + " (" +
                                    errorText(code) + ").";
  const int64_t X = h.ImgXXXX.lo, Y = h.ImgYYYY.lo, B = h.ImgNofB.lo;
  // Formed in 64 bits: a large image's byte count passes 2^31 easily.
  const double bytes = static_cast<double>(X * Y * B);
  msg += std::string(kGrsCrLf) + kGrsCrLf + "Bildgröße: " + std::to_string(X) + "x" + std::to_string(Y) + "x" +
         std::to_string(B) + kGrsCrLf + "Speicherplatzverbrauch im Bytepuffer: " +
         QRLFormat(bytes / 1048576.0, "#0.00") + " MByte.";
  platform::MsgBox(msg, platform::kMbOK, "Großbild-Speichertest");
  GTByteStore[0].shrink();
  FIXErrCode = code;
}

void GRSBindCommands() {
  CMDBind("Großbild-Speiche", [](CMDParams& p) { SUBGrsLargeMemoryTest(p.StrPar1); });
}
