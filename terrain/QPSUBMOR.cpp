// QPSUBMOR: slope, aspect, their wrapped variants, the XY image of both and
// the structure lines chained from them.
#include "terrain/QPSUBMOR.h"

#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>

#include "core/HP.h"
#include "core/QDGLOBAL.h"
#include "core/QPDIPBAS_stores.h"
#include "fixlib/FIXLIB.h"
#include "platform/fault.h"
#include "platform/locale.h"
#include "raster/QPSUBRAD.h"
#include "raster/QPSUBSTA.h"
#include "raster/RasterFrame.h"
#include "terrain/TerrainRows.h"

namespace {

constexpr double kMorPi = 3.14159265358979323846;

template <class Body>
void morRecording(Body&& body) {
  raster::runOperation(raster::FaultStyle::Recording, "", GLBTestGeneration == 0, std::forward<Body>(body));
}

bool morStopped() { return GLBAbortSeen != 0 || FIXErrCode != 0; }

ImageMatrix& morStore(int32_t s) { return RMMat[static_cast<size_t>(s)]; }

// A difference of an angle image taken into -180 < d <= 180.
inline float wrapped(float d) {
  if (d > 180.0f) return d - 360.0f;
  if (d <= -180.0f) return d + 360.0f;
  return d;
}

// The aspect of (dx, dy), with `half` the half circle and `scale` the
// conversion from radians: 180 and 180 / pi for degrees.
inline double aspectOf(double dx, double dy, double scale, double half) {
  if (dx == 0.0) dx = 1e-10;
  if (dy == 0.0) dy = 1e-10;
  double t = std::atan(dx / dy) * scale;
  if (t < 0.0) t += half;
  if (dx < 0.0) t += half;
  return t;
}

enum class Kind { Slope, SlopeWrapped, Aspect, AspectWrapped };

// One row: columns 1..n-2 of out from the rows south (s), centre (c) and
// north (u) of it.
template <Kind kind>
void morphRow(const float* s, const float* c, const float* u, float* out, int64_t n) {
  constexpr double scale = 180.0 / kMorPi;
  bool bad = false;
  for (int64_t i = 1; i < n - 1; ++i) {
    float fx = c[i - 1] - c[i + 1];
    float fy = s[i] - u[i];
    if constexpr (kind == Kind::SlopeWrapped || kind == Kind::AspectWrapped) {
      fx = wrapped(fx);
      fy = wrapped(fy);
    }
    const double dx = fx, dy = fy;
    double v;
    if constexpr (kind == Kind::Slope) v = std::sqrt(dx * dx + dy * dy) / 2.0;
    else if constexpr (kind == Kind::SlopeWrapped) v = std::sqrt(dx * dx + dy * dy);
    else v = aspectOf(dx, dy, scale, 180.0);
    out[i] = static_cast<float>(v);
    bad |= !(std::fabs(dx) <= 3.5e38 && std::fabs(dy) <= 3.5e38);
  }
  terrainrows::flagNonFinite(bad);
}

template <Kind kind>
void pixelOperation(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, const char* title,
                    const char* done) {
  morRecording([&] {
    raster::prepareTarget(src, srcStore, dst, dstStore);
    raster::setProgressMax(dst);
    const int64_t n = src.nx();
    for (int64_t b = src.blo(); b <= src.bhi(); ++b) {
      const bool goOn = raster::rowLoop(src.ylo() + 1, src.yhi() - 1, raster::bandTitle(title, b), [&](int64_t y) {
        float* out = dst.row(y, b);
        morphRow<kind>(src.row(y - 1, b), src.row(y, b), src.row(y + 1, b), out, n);
        return raster::RowSpan{out, n};
      });
      if (!goOn) return;
    }
    raster::status(done);
  });
}

// One step of a line operation: a pixel operation from store a into store b.
using Step = void (*)(const ImageMatrix&, int32_t, ImageMatrix&, int32_t);

// The chain, then band 1 of the last store mapped from its 5 percent point to
// 0 and its 95 percent point to 255 into the target; stores 28 and 29 freed.
void lineOperation(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore,
                   std::initializer_list<Step> steps) {
  constexpr int32_t kChain[2] = {28, 29};
  morRecording([&] {
    raster::requireStore(srcStore);
    raster::requireStore(dstStore);
    GLBAbortSeen = 0;
    // The target takes the source's header now and its pixels only in the
    // last step: a chain that ends earlier gives it its own header back.
    DIPBasTargetStore kept(dstStore);
    RMHeader[static_cast<size_t>(dstStore)] = RMHeader[static_cast<size_t>(srcStore)];
    const ImageMatrix* from = &src;
    int32_t fromStore = srcStore;
    int k = 0;
    for (Step step : steps) {
      const int32_t to = kChain[k % 2];
      step(*from, fromStore, morStore(to), to);
      if (morStopped()) return;
      from = &morStore(to);
      fromStore = to;
      ++k;
    }
    int32_t every = 4;
    SUBStaImageStatistics(*from, fromStore, every);
    if (morStopped()) return;
    const double p5 = STAPoint5, p95 = STAPoint95;
    // Equal points (a line image constant over most of its area) would leave
    // the mapping undefined.
    SUBRadLinear(*from, fromStore, dst, dstStore, p5, 0.0, p95 == p5 ? p5 + 1.0 : p95, 255.0);
    kept.made(RMHeader[static_cast<size_t>(dstStore)], dst);
    if (morStopped()) return;
    raster::status("Geripplinien: Fertig. Auf " + platform::formatNumber(p5) + "/" + platform::formatNumber(p95) +
                   " normiert. ");
  });
  for (int32_t s : kChain) DIPBasFreeStore(s);
}

}  // namespace

void SUBMorSlope(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore) {
  pixelOperation<Kind::Slope>(src, srcStore, dst, dstStore, "Hangneigung(sbetrag)", "Hangneigung(sbetrag): Fertig.");
}

void SUBMorSlopeWrapped(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore) {
  pixelOperation<Kind::SlopeWrapped>(src, srcStore, dst, dstStore, "Umlaufende Hangneigung",
                                     "Umlaufende Hangneigung: Fertig.");
}

void SUBMorAspect(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore) {
  pixelOperation<Kind::Aspect>(src, srcStore, dst, dstStore, "Hangexposition", "Hangexposition: Fertig.");
}

void SUBMorAspectWrapped(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore) {
  pixelOperation<Kind::AspectWrapped>(src, srcStore, dst, dstStore, "Umlaufende Hangexposition",
                                      "Umlaufende Hangexposition: Fertig.");
}

void SUBMorSlopeAspectXY(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, double& K,
                         double& W) {
  morRecording([&] {
    platform::fpClear();
    const double f = std::exp2(K);
    platform::fpCheck();
    raster::requireStore(srcStore);
    raster::requireStore(dstStore);
    raster::requireArray(src);
    dst.redim(src.xlo(), src.xhi(), src.ylo(), src.yhi(), 1, 2, 0.0f);
    FIXHeader& th = RMHeader[static_cast<size_t>(dstStore)];
    th = RMHeader[static_cast<size_t>(srcStore)];
    th.ImgNofB = {2, 0};
    th.RadMode = "XY";
    RMOccupied[static_cast<size_t>(dstStore)] = -1;
    raster::setProgressMax(dst);
    const double scale = W / (2.0 * kMorPi), half = W / 2.0;
    const int64_t n = src.nx();
    const std::string title = "Hangneigung und -exposition (" + platform::formatNumber(W) + "=Vollwinkel)";
    const bool goOn = raster::rowLoop(src.ylo() + 1, src.yhi() - 1, title, [&](int64_t y) {
      const float* s = src.row(y - 1, 1);
      const float* c = src.row(y, 1);
      const float* u = src.row(y + 1, 1);
      float* slope = dst.row(y, 1);
      float* aspect = dst.row(y, 2);
      bool bad = false;
      for (int64_t i = 1; i < n - 1; ++i) {
        double dx = c[i - 1] - c[i + 1];
        double dy = s[i] - u[i];
        if (dx == 0.0) dx = 1e-10;
        if (dy == 0.0) dy = 1e-10;
        slope[i] = static_cast<float>(std::sqrt(dx * dx + dy * dy) / 2.0 * f);
        aspect[i] = static_cast<float>(aspectOf(dx, dy, scale, half));
        // A NaN K or W gives NaN quietly as well, and an infinite K an
        // infinite slope: the float results are held to the float range.
        constexpr float kFloatMax = std::numeric_limits<float>::max();
        bad |= !(std::fabs(dx) <= 3.5e38 && std::fabs(dy) <= 3.5e38 && std::fabs(slope[i]) <= kFloatMax &&
                 std::fabs(aspect[i]) <= kFloatMax);
      }
      terrainrows::flagNonFinite(bad);
      if (platform::fpFaulted()) terrainrows::clearFromNonFinite(aspect, n);
      return raster::RowSpan{slope, n};
    });
    if (!goOn) return;
    raster::status("Hangneigung und -exposition: Fertig.");
  });
}

void SUBMorSkeletonLines(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore) {
  lineOperation(src, srcStore, dst, dstStore, {SUBMorAspect, SUBMorSlopeWrapped});
}

void SUBMorInflectionLines(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore) {
  lineOperation(src, srcStore, dst, dstStore, {SUBMorSlope, SUBMorAspectWrapped, SUBMorSlopeWrapped});
}

void SUBMorChangeLines(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore) {
  lineOperation(src, srcStore, dst, dstStore, {SUBMorAspect, SUBMorAspectWrapped, SUBMorSlopeWrapped});
}
