// The distortion engines J and H: indicatrix measures from a vector image by
// central differences.
#include <algorithm>
#include <cmath>

#include "core/HFSERVICES.h"
#include "core/HP.h"
#include "core/QDGLOBAL.h"
#include "core/QPDIPBAS_stores.h"
#include "geometry/QPSUBGEO_interp.h"
#include "platform/dialogs.h"
#include "platform/fault.h"
#include "projection/QPSUBRTT.h"
#include "raster/RasterFrame.h"
#include "projection/QPSUBRTT_frame.h"
#include "projection/QPSUBRTT_vector.h"
#include "script/RTA.h"
#include "script/RTAProcessor.h"

namespace {

// The measures' own value of pi.
constexpr double kPi = 3.14159265358979;

// Maps a limited type to its progress and status title. Any value other than 1 to 5, type 6
// included, gets the last title.
const char* typeTitle(int32_t t) {
  switch (t) {
    case 1: return "xdLambda/xdPhi";
    case 2: return "ydLambda/ydPhi";
    case 3: return "Meridian-/Parallelverzerrung (h/k)";
    case 4: return "Indikatrix (a/b)";
    case 5: return "Winkel-/Flächenverzerrung (2·omega/S)";
    default: return "Airy-Kawraiski-Kriterium (epsilon²)";
  }
}

// Truncates toward zero and writes the result back, so the caller's variable holds the type
// actually used. For example 3.7 becomes 3, while 0.5 truncates to 0 and becomes 6, and 9 also
// becomes 6.
int32_t limitType(double& Type) {
  const double t = std::trunc(Type);
  // Written so that a NaN type becomes 6.
  Type = t >= 1 && t <= 6 ? t : 6;
  return static_cast<int32_t>(Type);
}

// Clamps a measure to ±1e36, which a float store can hold. Infinities clamp as well, but a NaN
// passes through unchanged because both comparisons fail.
double limit36(double v) { return v > 1e36 ? 1e36 : (v < -1e36 ? -1e36 : v); }

// Holds the argument in [1e-6, 1e6] so the result stays within about ±13.8. Zero, negative and NaN
// arguments take the lower bound: b = 0 gives log(1e-6) ≈ -13.8.
double logLimited(double v) {
  if (v > 1e6) v = 1e6;
  if (!(v > 0)) v = 1.0 / 1000000.0;
  return std::log(v);
}

// The values of the symbols Rx, Ry, Rx' and Ry' after the dummy run. A name the program does not
// define leaves its field at 0.
struct EarthRadii {
  double rx = 0, ry = 0, rxt = 0, ryt = 0;
};

// One assembler and processor run of a fixed program, only to learn the
// earth radius in the units of both headers.
EarthRadii dummyRun(const char* const (&lines)[4], const FIXHeader& Source, const FIXHeader& Target) {
  // Joins the four lines with CRLF; no line break follows the last one.
  std::string text = std::string(lines[0]) + "\r\n" + lines[1] + "\r\n" + lines[2] + "\r\n" + lines[3];
  SUBRttAssemble(text, Source, Target);
  // An assembler error is reported and cleared, so the run goes on to the processor call below.
  if (FIXErrCode != 0) {
    HPSetErrorSubtext("RT: Assemblerfehler bei Dummy-Assemblerlauf zur Ermittlung der Erddimension");
    HPErrorReport();
    FIXErrCode = 0;
  }
  // Zeroes the first three input symbols before the single processor call. at() throws if an input
  // index lies outside the symbol table.
  for (int k = 0; k < 3; ++k) RTASymbols.at(static_cast<size_t>(RTAInputIndex[static_cast<size_t>(k)])).Value = 0;
  RTAProcessor();
  EarthRadii r;
  // Scans every symbol by name; a later symbol with the same name overwrites an earlier value.
  for (size_t i = 0; i < RTASymbols.size(); ++i) {
    const std::string name = RTASymbolName(static_cast<int32_t>(i));
    if (name == "Rx") r.rx = RTASymbols[i].Value;
    else if (name == "Ry") r.ry = RTASymbols[i].Value;
    else if (name == "Rx'") r.rxt = RTASymbols[i].Value;
    else if (name == "Ry'") r.ryt = RTASymbols[i].Value;
  }
  return r;
}

// Reads the band count from the store's header, not from the array. Fewer than 2 bands shows a
// message, sets code 54 and returns true.
bool tooFewBands(int32_t VectorStore) {
  if (RTTHeaderOf(VectorStore).ImgNofB.lo >= 2) return false;
  platform::MsgBox("Projection engine/Direktdifferentiator: Vektorenbild mit weniger als 2 Bändern. Abbruch.",
                   platform::kMbOK);
  FIXErrCode = 54;
  return true;
}

// The vector array must hold the image its header promises, with two bands.
void requireVector(const ImageMatrix& m, const FIXHeader& h) {
  // Checked before interiorPass forms any pointer. The array must start at index 1 or lower, reach
  // the header's width and height, and hold two bands.
  if (m.empty() || m.xlo() > 1 || m.ylo() > 1 || m.xhi() < h.ImgXXXX.lo || m.yhi() < h.ImgYYYY.lo || m.nb() < 2)
    platform::raiseFault(platform::kFaultSubscript);
}

// The pass over the interior pixels; Store(x, y, pair) places a result.
// With Reset (J, whose rows write only themselves) the rows run on all cores;
// Reset(y) sets a row back to empty when a fault ends the loop.
template <class Lat, class Derivatives, class Store, class Reset>
void interiorPass(const ImageMatrix& Vector, int64_t W, int64_t H, int32_t t, const std::string& title, Lat lat,
                  Derivatives derivatives, Store store, Reset* reset) {
  // Band 2 starts one full plane (nx*ny) after band 1. Every offset below is taken relative to the
  // array's lower bounds xl and yl.
  const int64_t nx = Vector.nx(), ny = Vector.ny(), xl = Vector.xlo(), yl = Vector.ylo();
  const float* v1 = Vector.data();
  const float* v2 = v1 + nx * ny;
  HFS().ProgressBar1().setMax(static_cast<double>(H) / 20.0);
  // Each row pointer is biased by -xl so that a1[x] addresses column x directly. below and above
  // are rows y-1 and y+1, one stride of nx away.
  auto computeRow = [&](int64_t y) {
    const int64_t row = (y - yl) * nx - xl;
    const float* a1 = v1 + row;
    const float* a2 = v2 + row;
    const float* below1 = a1 - nx;
    const float* below2 = a2 - nx;
    const float* above1 = a1 + nx;
    const float* above2 = a2 + nx;
    // Only columns 2..W-1 and rows 2..H-1 are computed, because each difference needs both
    // neighbours. Border pixels are never written by the pass.
    for (int64_t x = 2; x <= W - 1; ++x) {
      // lat gives the pixel's latitude in degrees. Its cosine divides the longitude terms in
      // RTTDistortionPair.
      const double c = std::cos(lat(x, y, static_cast<double>(a2[x])) / 180 * kPi);
      // Halved central differences taken as left minus right (and row below minus row above). For
      // example, 10 at x-1 and 14 at x+1 give d1x = -2.
      const double d1x = (static_cast<double>(a1[x - 1]) - a1[x + 1]) / 2;
      const double d1y = (static_cast<double>(below1[x]) - above1[x]) / 2;
      const double d2x = (static_cast<double>(a2[x - 1]) - a2[x + 1]) / 2;
      const double d2y = (static_cast<double>(below2[x]) - above2[x]) / 2;
      double xl_, xp, yl_, yp;
      derivatives(d1x, d1y, d2x, d2y, xl_, xp, yl_, yp);
      store(x, y, RTTDistortionPair(xl_, xp, yl_, yp, c, t));
    }
  };
  // With reset set, rowLoop runs rows 2..H-1 and resets a row that a fault ends. A false return
  // leaves the progress bar and FIXErrCode as they are.
  if (reset) {
    raster::LoopOptions opt;
    opt.reset = [reset](int64_t y) { (*reset)(y); };
    if (!raster::rowLoop(2, H - 1, title, [&](int64_t y) {
          computeRow(y);
          return raster::RowSpan{};
        }, opt))
      return;
  } else {
    // The serial path runs each row between fpClear and fpCheck. A nonzero DIPBasProgress return
    // ends the pass, leaving later rows unwritten.
    for (int64_t y = 2; y <= H - 1; ++y) {
      platform::fpClear();
      computeRow(y);
      platform::fpCheck();
      if (DIPBasProgress(static_cast<int32_t>(y), title) != 0) return;
    }
  }
  // Reached only after every row: the progress bar is reset and the error code set to 0.
  HFS().ProgressBar1().setValue(0);
  FIXErrCode = 0;
}

void jacobi(ImageMatrix& Vector, int32_t VectorStore, ImageMatrix& Target, int32_t TargetStore, double& Type,
            double& Scale) {
  const int32_t t = limitType(Type);
  const char* title = typeTitle(t);
  if (tooFewBands(VectorStore)) return;
  // Checked here as well because TargetStore indexes RMOccupied and RMFileName directly.
  if (TargetStore < 0 || TargetStore >= RMStoreCount) platform::raiseFault(platform::kFaultSubscript);
  const FIXHeader vec = RTTHeaderOf(VectorStore);
  const size_t ts = static_cast<size_t>(TargetStore);
  RMOccupied[ts] = -1;
  RMFileName[ts] = "<Differentiatorbild>";
  // J's result keeps the vector image's own grid and size, turned into a two-band vector header.
  FIXHeader result = vec;
  RTTVectorFields(result);
  static const char* const kDummy[4] = {"  _name Dummy", "  init", "  exit        ", "  _end"};
  // The dummy program is run only to obtain the radii used in kx and ky.
  const EarthRadii r = dummyRun(kDummy, vec, result);
  if (!RTTInitTarget(Target, TargetStore, result)) return;
  requireVector(Vector, vec);
  platform::fpClear();
  // kx = radius × (pi/180) / Scale turns a difference in degrees into a distance. For example, rx
  // = 6371000 and Scale = 1 give about 111195 per degree.
  const double kx = r.rx / Scale / 180 * kPi;
  const double ky = r.ry / Scale / 180 * kPi;
  platform::fpCheck();

  const int64_t tnx = Target.nx(), tny = Target.ny(), txl = Target.xlo(), tyl = Target.ylo();
  float* t1 = Target.data();
  float* t2 = t1 + tnx * tny;
  const std::string progress = "Projection engine J (Jacobi-Maschine), " + RTATaskTitle + ", " + title;
  const int64_t W = vec.ImgXXXX.lo;
  // Fills columns 2..W-1 of row y in both target bands with -9999. A width below 2 fills nothing.
  auto resetRow = [&](int64_t y) {
    float* r1 = t1 + (y - tyl) * tnx + (2 - txl);
    float* r2 = t2 + (y - tyl) * tnx + (2 - txl);
    std::fill(r1, r1 + std::max<int64_t>(W - 2, 0), -9999.0f);
    std::fill(r2, r2 + std::max<int64_t>(W - 2, 0), -9999.0f);
  };
  interiorPass(
      Vector, vec.ImgXXXX.lo, vec.ImgYYYY.lo, t, progress, [](int64_t, int64_t, double v2) { return v2; },
      [kx, ky](double d1x, double d1y, double d2x, double d2y, double& xl, double& xp, double& yl, double& yp) {
        // With M = [[A, C], [B, D]] holding the scaled differences, the four outputs are the
        // entries of M's inverse. For example, A = D = 2 and B = C = 0 give det 4, xl = yp = 0.5
        // and xp = yl = 0.
        const double A = d1x * kx, B = d2x * kx, C = d1y * ky, D = d2y * ky;
        double det = D * A - C * B;
        // A zero determinant becomes 1e-100, so the inverse turns huge instead of dividing by
        // zero; limit36 then clamps it.
        if (det == 0) det = 1e-100;
        xl = D / det;
        yl = -(B / det);
        xp = -(C / det);
        yp = A / det;
      },
      [&](int64_t x, int64_t y, RTTDistortion p) {
        // J writes each result at the same x, y as its vector pixel.
        const int64_t k = (y - tyl) * tnx + (x - txl);
        t1[k] = static_cast<float>(p.first);
        t2[k] = static_cast<float>(p.second);
      },
      &resetRow);
  if (FIXErrCode != 0) return;
  HFSStatus("Projection engine/Differentiator (Jacobi-Maschine), " + RTATaskTitle + ", " + title + ": Fertig.");
}

const RTTEngineTexts kHTexts{"Projection engine/Direktdifferentiator", "Projection engine/Direktdifferentiator",
                             "Projection engine/Direktdifferentiator", "RTA-Direktdifferentiator"};

void directDifferentiator(ImageMatrix& Vector, int32_t VectorStore, ImageMatrix& Target, int32_t TargetStore,
                          double& Type, double& Scale) {
  const int32_t t = limitType(Type);
  const char* title = typeTitle(t);
  // Written so that a NaN scale becomes 1.
  Scale = std::fabs(Scale);
  if (!(Scale >= 1)) Scale = 1;
  if (Scale > 1e12) Scale = 1e12;
  if (tooFewBands(VectorStore)) return;
  if (TargetStore < 0 || TargetStore >= RMStoreCount) platform::raiseFault(platform::kFaultSubscript);
  FIXHeader geometry;
  if (!RTTTargetGeometry(geometry, kHTexts)) return;
  const FIXHeader vec = RTTHeaderOf(VectorStore);
  // Unlike J, H's result takes its grid and size from the chosen target geometry.
  FIXHeader result = geometry;
  RTTVectorFields(result);
  static const char* const kDummy[4] = {"    _name Dummy ", "    init        ", "    exit        ",
                                        "    _end        "};
  const EarthRadii r = dummyRun(kDummy, vec, result);
  if (!RTTInitTarget(Target, TargetStore, result)) return;
  requireVector(Vector, vec);
  double PX = 1, PY = 1;
  FIXCoordGetPixelSize(vec, PX, PY);
  FIXRaiseTrappedFault();
  platform::fpClear();
  // kx multiplies Scale by the ratio Rx/Rx' and divides by the vector's pixel width. Equal radii,
  // Scale 1 and PX 0.01 give kx = 100.
  const double kx = 1 / PX / r.rxt * r.rx * Scale;
  const double ky = 1 / PY / r.ryt * r.ry * Scale;
  platform::fpCheck();

  // vgrid turns vector rows into geographic y for the latitude; tgt turns the vector's values into
  // target pixel positions.
  const RTTGrid vgrid(vec), tgt(result);
  const double TW = static_cast<double>(result.ImgXXXX.lo), TH = static_cast<double>(result.ImgYYYY.lo);
  const int64_t tnx = Target.nx(), tny = Target.ny(), txl = Target.xlo(), tyl = Target.ylo();
  const int64_t vnx = Vector.nx(), vny = Vector.ny(), vxl = Vector.xlo(), vyl = Vector.ylo();
  const float* v1 = Vector.data();
  const float* v2 = v1 + vnx * vny;
  float* t1 = Target.data();
  float* t2 = t1 + tnx * tny;
  const std::string progress = "Projection engine H, " + RTATaskTitle + ", " + title;
  interiorPass(
      Vector, vec.ImgXXXX.lo, vec.ImgYYYY.lo, t, progress,
      [&vgrid](int64_t, int64_t y, double) { return vgrid.geoY(static_cast<double>(y)); },
      [kx, ky](double d1x, double d1y, double d2x, double d2y, double& xl, double& xp, double& yl, double& yp) {
        // No inversion here: the scaled differences themselves are the derivatives, band 1 giving
        // xl and xp, band 2 giving yl and yp.
        xl = d1x * kx;
        xp = d1y * kx;
        yl = d2x * ky;
        yp = d2y * ky;
      },
      [&](int64_t x, int64_t y, RTTDistortion p) {
        // The vector pixel's own two values say where it lands in the target, and the measure goes
        // to the nearest target pixel. When several pixels land on the same target pixel, the last
        // one in row-by-row order wins.
        const int64_t k = (y - vyl) * vnx + (x - vxl);
        const double tx = tgt.imgX(v1[k]), ty = tgt.imgY(v2[k]);
        // Written so that NaN positions fail.
        if (!(tx >= 1 && tx <= TW && ty >= 1 && ty <= TH)) return;
        const int64_t o = (static_cast<int64_t>(GEORoundHalfEven(ty)) - tyl) * tnx +
                          (static_cast<int64_t>(GEORoundHalfEven(tx)) - txl);
        t1[o] = static_cast<float>(p.first);
        t2[o] = static_cast<float>(p.second);
      },
      static_cast<void (*)(int64_t)>(nullptr));
  if (FIXErrCode != 0) return;
  HFSStatus("Projection engine/Direktdifferentiator, " + RTATaskTitle + ", " + title + ": Fertig.");
}

}  // namespace

RTTDistortion RTTDistortionPair(double xl, double xp, double yl, double yp, double c, int32_t Type) {
  // h takes the phi derivatives, and k the lambda derivatives divided by cos(latitude).
  const double h = std::sqrt(yp * yp + xp * xp);
  const double k = std::sqrt(xl * xl + yl * yl) / c;
  // P and Q give the axes a = (P+Q)/2 and b = |P-Q|/2. For example, xl = yp = 1, xp = yl = 0 and c
  // = 1 give P = 2 and Q = 0, so a = b = 1, h = k = 1, 2·omega = 0, S = 1 and epsilon² = 0.
  const double P = std::sqrt((xp - yl / c) * (xp - yl / c) + (xl / c + yp) * (xl / c + yp));
  const double Q = std::sqrt((xp + yl / c) * (xp + yl / c) + (yp - xl / c) * (yp - xl / c));
  const double a = std::fabs((Q + P) / 2), b = std::fabs((P - Q) / 2);
  double w = 2 * std::sqrt(b * a);
  // When b = 0, w becomes 1e-12, keeping the angle finite; it approaches 180 degrees for any a >
  // 0.
  if (w == 0) w = 1e-12;
  const double omega2 = 2 * std::atan((a - b) / w) * 180 / kPi;
  // The area scale is |determinant| / c.
  const double S = std::fabs((yl * xp - xl * yp) / c);
  const double la = logLimited(a), lb = logLimited(b);
  // The mean of the squared logs of a and b is 0 only for a = b = 1. With a = 1 and b = 0, the log
  // bound gives (0 + 13.8²)/2 ≈ 95.4.
  const double eps2 = (lb * lb + la * la) * 0.5;
  // Every measure is computed whatever the type; only the returned pair depends on it. Type 6
  // stores 0 in band 2.
  switch (Type) {
    case 1: return {limit36(xl), limit36(xp)};
    case 2: return {limit36(yl), limit36(yp)};
    case 3: return {limit36(h), limit36(k)};
    case 4: return {limit36(a), limit36(b)};
    case 5: return {limit36(omega2), limit36(S)};
    default: return {limit36(eps2), 0};
  }
}

// The clamped Type, and for H also Scale, reach the caller through the reference parameters.
void SUBRttJacobi(ImageMatrix& Vector, int32_t VectorStore, ImageMatrix& Target, int32_t TargetStore, double& Type,
                  double& Scale) {
  HPTrapInRunGeneration([&] { jacobi(Vector, VectorStore, Target, TargetStore, Type, Scale); });
}

void SUBRttDirectDifferentiator(ImageMatrix& Vector, int32_t VectorStore, ImageMatrix& Target, int32_t TargetStore,
                                double& Type, double& Scale) {
  HPTrapInRunGeneration([&] { directDifferentiator(Vector, VectorStore, Target, TargetStore, Type, Scale); });
}
