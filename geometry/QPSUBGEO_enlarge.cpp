// QPSUBGEO, enlargement and rotation.
#include "geometry/QPSUBGEO_enlarge.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/HFSERVICES.h"
#include "core/HP.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "core/QPDIPBAS_stores.h"
#include "fixlib/FIXLIB.h"
#include "geometry/QPSUBGEO_interp.h"
#include "geometry/QPSUBGEO_transform.h"
#include "geometry/QPSUBGRS.h"
#include "geometry/QPSUBGSV.h"
#include "matlib/MATLIB.h"
#include "platform/fault.h"
#include "platform/text.h"
#include "raster/QPSUBRES.h"

namespace {

constexpr float kEmpty = -9999.0f;
constexpr double kPi = 3.14159265358979;
constexpr uint8_t kBadParameter = 97;
constexpr uint8_t kTooLarge = 74;
constexpr const char* kEnlargeTask = "Bildgeometrievergrößerung";

double radians(double degrees) { return degrees * kPi / GLBAngleConst[1]; }

bool validStore(int32_t n) { return n >= 0 && n < RMStoreCount; }

// A header coordinate in its fixed four decimals; beyond the field is the overflow fault.
int64_t fourDecimals(double v) {
  const double scaled = platform::roundHalfEven(v * 10000.0);
  if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.2e18) platform::raiseFault(platform::kFaultOverflow);
  return static_cast<int64_t>(scaled);
}

struct Centre {
  double x, y;
};
Centre centreOf(const FIXHeader& h) {
  return {(fixCur(h.GeoSWPX) + fixCur(h.GeoNEPX)) / 2, (fixCur(h.GeoSWPY) + fixCur(h.GeoNEPY)) / 2};
}

// The pairs of a rotation by a: the centre stays, the point 1000 north of it
// goes onto the direction a.
MATMatrix rotationPairs(const Centre& c, double angle) {
  MATMatrix p;
  MatZeros(2, 4, p);
  p(1, 1) = c.x;
  p(1, 2) = c.y;
  p(1, 3) = c.x;
  p(1, 4) = c.y;
  const double a0 = radians(GLBAngleConst[4]), a = radians(angle);
  p(2, 1) = c.x + 1000 * std::sin(a0);
  p(2, 2) = c.y + 1000 * std::cos(a0);
  p(2, 3) = c.x + 1000 * std::sin(a);
  p(2, 4) = c.y + 1000 * std::cos(a);
  return p;
}

// The pairs of a rotation-stretch: the x axis turned by a, the y axis by a + k,
// both scaled by p / 100.
MATMatrix stretchPairs(const Centre& c, double percent, double angle, double slant) {
  const double L = percent / 100 * 1000;
  const double b = GLBAngleConst[2] - angle - slant;
  MATMatrix p;
  MatZeros(3, 4, p);
  p(1, 1) = c.x;
  p(1, 2) = c.y;
  p(1, 3) = c.x;
  p(1, 4) = c.y;
  p(2, 1) = c.x + 1000;
  p(2, 2) = c.y;
  p(2, 3) = c.x + L * std::cos(radians(-angle));
  p(2, 4) = c.y + L * std::sin(radians(-angle));
  p(3, 1) = c.x;
  p(3, 2) = c.y + 1000;
  p(3, 3) = c.x + L * std::cos(radians(b));
  p(3, 4) = c.y + L * std::sin(radians(b));
  return p;
}

struct TempFiles {
  const char* pas;
  const char* pasTitle;
  const char* forward;
  const char* forwardTitle;
  const char* inverse;
  const char* inverseTitle;
};

constexpr TempFiles kRotate{"zz_tmp_ro00.pas",
                            "QUOREL Passpunktdatei (Drehung)",
                            "zz_tmp_ro01.coe",
                            "QUOREL Koeffizientendatei -- letzte Originaltransformation (von Drehung)",
                            "zz_tmp_ro02.coe",
                            "QUOREL Koeffizientendatei -- letzte Inverstansformation (von Drehung)"};
constexpr TempFiles kRotateLarge{
    "zz_tmp_ro10.pas",
    "QUOREL Passpunktdatei -- letzte Originaltransformation (von Großbild-Drehung)",
    "zz_tmp_ro11.coe",
    "QUOREL Koeffizientendatei -- letzte Originaltransformation (von Großbild-Drehung)",
    "zz_tmp_ro12.coe",
    "QUOREL Koeffizientendatei -- letzte Inverstansformation (von Großbild-Drehung)"};
constexpr TempFiles kStretch{"zz_tmp_rx20.pas",
                             "QUOREL Passpunktdatei für Drehstreckung",
                             "zz_tmp_rx21.coe",
                             "QUOREL Koeffizientendatei -- letzte Originaltransformation (von Dreh-Streckung)",
                             "zz_tmp_rx22.coe",
                             "QUOREL Koeffizientendatei -- letzte Inverstansformation (von Dreh-Streckung)"};
constexpr TempFiles kStretchLarge{"zz_tmp_rx30.pas",
                                  "QUOREL Passpunktdatei für Drehstreckung",
                                  "zz_tmp_rx31.coe",
                                  "QUOREL Koeffizientendatei -- letzte Originaltransformation (von Dreh-Streckung)",
                                  "zz_tmp_rx32.coe",
                                  "QUOREL Koeffizientendatei -- letzte Inverstansformation (von Dreh-Streckung)"};

// Writes the pairs, solves them (the stretch in double precision) and writes
// both vectors. False after a failed solve, reported by GEOSolveSucceeded.
bool solvePairs(MATMatrix& pairs, MATMatrix& forward, MATMatrix& inverse, const char* method, bool doublePrecision,
                const TempFiles& files, bool quiet) {
  MatWrite(pairs, files.pasTitle, 1, 1, files.pas);
  MATErrCode = 0;
  if (doublePrecision) {
    const int32_t kept = OPTMatAriTyp;
    OPTMatAriTyp = 1;
    struct Restore {
      int32_t v;
      ~Restore() { OPTMatAriTyp = v; }
    } restore{kept};
    SUBGsvSolve(pairs, forward, inverse, method, quiet);
  } else {
    SUBGsvSolve(pairs, forward, inverse, method, quiet);
  }
  if (!GEOSolveSucceeded(quiet)) return false;
  MatWrite(forward, files.forwardTitle, 1, 1, files.forward);
  MatWrite(inverse, files.inverseTitle, 1, 1, files.inverse);
  return true;
}

// Every way out before the resampler has made the target's pixels, a
// rejected solve included, gives the target its own header back (`kept`):
// the source header over the old pixels would make the store unsavable.
void rotateStore(ImageMatrix& Source, int32_t SourceStore, ImageMatrix& Target, int32_t TargetStore,
                 const MATMatrix& pairsOf, int32_t method, const char* keyword, const TempFiles& files, bool quiet,
                 DIPBasTargetStore& kept) {
  MATMatrix pairs = pairsOf, forward, inverse;
  if (!solvePairs(pairs, forward, inverse, keyword, keyword[0] == 'A', files, quiet)) return;
  SUBGrsResample(Source, SourceStore, Target, TargetStore, forward, inverse, method, keyword, kept);
}

void rotateLarge(const std::string& SourceFile, const std::string& TargetFile, const MATMatrix& pairsOf,
                 int32_t method, const char* keyword, const TempFiles& files, bool quiet) {
  MATMatrix pairs = pairsOf, forward, inverse;
  if (!solvePairs(pairs, forward, inverse, keyword, keyword[0] == 'A', files, quiet)) return;
  SUBGrsResampleLarge(SourceFile, TargetFile, forward, inverse, method, keyword);
}

// The store variants give the target the source header before computing (the
// caller's DIPBasTargetStore puts the target's own back if no pixels follow).
bool takeStores(int32_t SourceStore, int32_t TargetStore) {
  if (!validStore(SourceStore) || !validStore(TargetStore)) {
    FIXErrCode = kBadParameter;
    return false;
  }
  RMOccupied[static_cast<size_t>(TargetStore)] = -1;
  RMHeader[static_cast<size_t>(TargetStore)] = RMHeader[static_cast<size_t>(SourceStore)];
  return true;
}

// The large variants take the centre from the source file's header. A header
// that cannot be read (a missing file, corners whose completion passes the
// fixed-point field) ends the command here with the reader's code, fault and
// text, as the resampler's own read of the file would: pairs built about the
// centre of an unread header would only fail the solve with a code that
// blames the control points.
bool largeCentre(const std::string& SourceFile, Centre& centre) {
  GTSmallHeader[0] = FIXHeader{};
  FIXHdrRead(GTSmallHeader[0], SourceFile);
  if (FIXErrCode != 0) {
    HFSStatus(GRSLargeReadFailure);
    return false;
  }
  centre = centreOf(GTSmallHeader[0]);
  return true;
}

bool finite(std::initializer_list<double> v) {
  return std::all_of(v.begin(), v.end(), [](double d) { return std::isfinite(d); });
}

// Every way out before FIXMatClear has made the target's pixels leaves the
// target to `kept`, which puts its own header and occupancy back.
void enlarge(ImageMatrix& Source, int32_t SourceStore, ImageMatrix& Target, int32_t TargetStore, double fx,
             double fy, int32_t method, int64_t NX, int64_t NY, DIPBasTargetStore& kept) {
  HFServices& hf = HFS();
  const FIXHeader src = RMHeader[static_cast<size_t>(SourceStore)];
  FIXHeader& tgt = RMHeader[static_cast<size_t>(TargetStore)];
  RMOccupied[static_cast<size_t>(TargetStore)] = -1;
  tgt = src;
  const int64_t X = src.ImgXXXX.lo, Y = src.ImgYYYY.lo;
  const int64_t B = src.ImgNofB.lo;
  // The reads below stay inside an array that has the header's store bounds.
  if (Source.empty() || Source.xlo() > -15 || Source.xhi() < X + 16 || Source.ylo() > -15 ||
      Source.yhi() < Y + 16 || Source.blo() > 1 || Source.bhi() < B)
    platform::raiseFault(platform::kFaultSubscript);
  GEOPixelVector.redim(1, static_cast<int32_t>(std::max<int64_t>(B, 1)));

  double PX = 1, PY = 1;
  FIXCoordGetPixelSize(src, PX, PY);
  // Corners whose distance passes the fixed-point field give no pixel size to
  // scale: the trapped fault ends the command.
  FIXRaiseTrappedFault();
  tgt.ImgXXXX.lo = static_cast<int32_t>(NX);
  tgt.ImgYYYY.lo = static_cast<int32_t>(NY);
  tgt.GeoNEPX = fourDecimals(fixCur(src.GeoSWPX) + static_cast<double>(NX - 1) * PX / fx);
  tgt.GeoNEPY = fourDecimals(fixCur(src.GeoSWPY) + static_cast<double>(NY - 1) * PY / fy);
  if (NX == 1) tgt.GeoNEPX = tgt.GeoSWPX;
  if (NY == 1) tgt.GeoNEPY = tgt.GeoSWPY;

  FIXMatClear(tgt, Target, FixBandValues(GLBBandEmpty), &hf.Text2(), &hf.ProgressBar1());
  kept.made(tgt, Target);
  if (FIXErrCode != 0) return;

  int32_t borderMode = 4;
  double borderValue = 0;
  SUBResOuterBorder(Source, SourceStore, borderMode, borderValue, 16);
  FIXErrClear();

  hf.ProgressBar1().setMax(static_cast<double>((NY + 16) / 20));
  const int64_t bands = std::min<int64_t>(B, Target.bhi());
  std::vector<float*> out(static_cast<size_t>(std::max<int64_t>(bands, 1)));
  std::vector<const float*> in(static_cast<size_t>(std::max<int64_t>(bands, 1)));
  if (method != 1) GEOPrepareTables(method);
  float* values = GEOPixelVector.v.data();
  const double xHi = static_cast<double>(X), yHi = static_cast<double>(Y);

  for (int64_t j = -15; j <= NY + 16; ++j) {
    // Cleared per row: the progress call between rows runs pending events.
    platform::fpClear();
    for (int64_t b = 1; b <= bands; ++b) out[static_cast<size_t>(b - 1)] = Target.row(j, b) - Target.xlo();
    const double sy = static_cast<double>(j - 1) / fy + 1.000001;
    if (method == 1) {
      if (sy > -15 && sy < yHi + 16) {
        const int64_t iy = static_cast<int64_t>(GEORoundHalfEven(sy));
        for (int64_t b = 1; b <= bands; ++b)
          in[static_cast<size_t>(b - 1)] = Source.row(iy, b) - Source.xlo();
        for (int64_t i = -15; i <= NX + 16; ++i) {
          const double sx = static_cast<double>(i - 1) / fx + 1.000001;
          if (!(sx > -15 && sx < xHi + 16)) continue;
          const int64_t ix = static_cast<int64_t>(GEORoundHalfEven(sx));
          for (int64_t b = 0; b < bands; ++b) out[static_cast<size_t>(b)][i] = in[static_cast<size_t>(b)][ix];
        }
      }
    } else {
      const bool rowOutside = sy <= -12 || sy >= yHi + 13;
      for (int64_t i = -15; i <= NX + 16; ++i) {
        const double sx = static_cast<double>(i - 1) / fx + 1.000001;
        if (rowOutside || sx <= -12 || sx >= xHi + 13) {
          for (int64_t b = 0; b < bands; ++b) out[static_cast<size_t>(b)][i] = kEmpty;
          continue;
        }
        GEOInterpolateTabulated(Source, B, values, GEOPosition{sx, sy});
        for (int64_t b = 0; b < bands; ++b) out[static_cast<size_t>(b)][i] = values[b];
      }
    }
    platform::fpCheck();
    if (DIPBasProgress(static_cast<int32_t>(j), kEnlargeTask) != 0) return;
  }
  GEOPixelVector.redim(1, 1);
  HFSStatus(std::string(kEnlargeTask) + ": Fertig.");
}

}  // namespace

void SUBGeoEnlarge(ImageMatrix& Source, int32_t SourceStore, ImageMatrix& Target, int32_t TargetStore,
                   double FactorX, double FactorY, int32_t Method) {
  // The loop reads the source while the target is rebuilt: one store for both
  // is refused, as are factors without a defined result.
  if (!validStore(SourceStore) || !validStore(TargetStore) || &Source == &Target || SourceStore == TargetStore ||
      !finite({FactorX, FactorY}) || !(FactorX > 0) || !(FactorY > 0)) {
    FIXErrCode = kBadParameter;
    return;
  }
  const FIXHeader& src = RMHeader[static_cast<size_t>(SourceStore)];
  const double nx = platform::roundHalfEven(static_cast<double>(src.ImgXXXX.lo - 1) * FactorX + 1.000001);
  const double ny = platform::roundHalfEven(static_cast<double>(src.ImgYYYY.lo - 1) * FactorY + 1.000001);
  if (!(nx <= FIXMAXCOREX && ny <= FIXMAXCOREY)) {
    FIXErrCode = kTooLarge;
    return;
  }
  const int32_t method = std::clamp<int32_t>(Method, 1, 4);
  FIXErrCode = 0;
  DIPBasTargetStore kept(TargetStore);
  HPTrapInRunGeneration([&] {
    enlarge(Source, SourceStore, Target, TargetStore, FactorX, FactorY, method, static_cast<int64_t>(nx),
            static_cast<int64_t>(ny), kept);
  });
}

void SUBGeoRotate(ImageMatrix& Source, int32_t SourceStore, ImageMatrix& Target, int32_t TargetStore, double Angle,
                  int32_t Method, bool Quiet) {
  if (!finite({Angle})) {
    FIXErrCode = kBadParameter;
    return;
  }
  FIXErrCode = 0;
  DIPBasTargetStore kept(TargetStore);
  HPTrapInRunGeneration([&] {
    if (!takeStores(SourceStore, TargetStore)) return;
    const MATMatrix pairs = rotationPairs(centreOf(RMHeader[static_cast<size_t>(TargetStore)]), Angle);
    rotateStore(Source, SourceStore, Target, TargetStore, pairs, Method, "Helmerttransformation", kRotate, Quiet,
                kept);
  });
}

void SUBGeoRotateLarge(const std::string& SourceFile, const std::string& TargetFile, double Angle, int32_t Method,
                       bool Quiet) {
  if (!finite({Angle})) {
    FIXErrCode = kBadParameter;
    return;
  }
  FIXErrCode = 0;
  HPTrapInRunGeneration([&] {
    Centre centre{};
    if (!largeCentre(SourceFile, centre)) return;
    const MATMatrix pairs = rotationPairs(centre, Angle);
    rotateLarge(SourceFile, TargetFile, pairs, Method, "Helmerttransformation", kRotateLarge, Quiet);
  });
}

void SUBGeoRotateStretch(ImageMatrix& Source, int32_t SourceStore, ImageMatrix& Target, int32_t TargetStore,
                         double ScalePercent, double Angle, double Slant, int32_t Method, bool Quiet) {
  if (!finite({ScalePercent, Angle, Slant}) || !(ScalePercent > 0)) {
    FIXErrCode = kBadParameter;
    return;
  }
  FIXErrCode = 0;
  DIPBasTargetStore kept(TargetStore);
  HPTrapInRunGeneration([&] {
    if (!takeStores(SourceStore, TargetStore)) return;
    const MATMatrix pairs =
        stretchPairs(centreOf(RMHeader[static_cast<size_t>(TargetStore)]), ScalePercent, Angle, Slant);
    rotateStore(Source, SourceStore, Target, TargetStore, pairs, Method, "Affintransformation", kStretch, Quiet,
                kept);
  });
}

void SUBGeoRotateStretchLarge(const std::string& SourceFile, const std::string& TargetFile, double ScalePercent,
                              double Angle, double Slant, int32_t Method, bool Quiet) {
  if (!finite({ScalePercent, Angle, Slant}) || !(ScalePercent > 0)) {
    FIXErrCode = kBadParameter;
    return;
  }
  FIXErrCode = 0;
  HPTrapInRunGeneration([&] {
    Centre centre{};
    if (!largeCentre(SourceFile, centre)) return;
    const MATMatrix pairs = stretchPairs(centre, ScalePercent, Angle, Slant);
    rotateLarge(SourceFile, TargetFile, pairs, Method, "Affintransformation", kStretchLarge, Quiet);
  });
}
