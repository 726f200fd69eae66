// QPSUBREL Lambert: the one-band and the three-band Lambert illumination.
//
// Pass 1 writes, per pixel, v = (n . L) / (|n| |L|) for the mean n of the four
// triangle normals around the pixel (the differences of single heights divided
// by p in double) and each light vector L; pass 2 rescales in single so that
// the brightest pixel reaches full intensity and flat ground a constant tone.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/HFSERVICES.h"
#include "core/HP.h"
#include "core/QDGLOBAL.h"
#include "core/QPDIPBAS_stores.h"
#include "core/QRLLIB.h"
#include "fixlib/FIXLIB.h"
#include "matlib/HP_values.h"
#include "matlib/MATLIB.h"
#include "platform/dialogs.h"
#include "platform/fault.h"
#include "platform/text.h"
#include "raster/QPSUBRAD.h"
#include "raster/RasterFrame.h"
#include "terrain/QPSUBREL.h"
#include "terrain/TerrainRows.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr int32_t kLambertLightShadow = 4;
constexpr int32_t kNormStore = 31;
constexpr double kDegree = 3.14159265358979323846 / 180.0;

template <class Body>
void lambertRecording(Body&& body) {
  raster::runOperation(raster::FaultStyle::Recording, "", GLBTestGeneration == 0, std::forward<Body>(body));
}

// The texts of one of the two commands.
struct LambertTexts {
  const char* unitTitle;  // message box of the unit check
  const char* pass1;      // sub-text and progress title of pass 1
  const char* pass2;      // ... of pass 2
  const char* done;       // closing text up to the tone
};
constexpr LambertTexts kMono = {"Fehler bei Lambert-Beleuchtung",
                                "Lambert-Beleuchtungssimulation, Pass 1: Normalenvektoren berechnen",
                                "Lambert-Beleuchtungssimulation, Pass 2: Dynamiktransformation",
                                "Lambert-Beleuchtungssimulation: Fertig (Ebenenton: "};
constexpr LambertTexts kColour = {"Fehler bei Lambert-Farbbeleuchtung",
                                  "Lambert-Farbbeleuchtungssimulation, Pass 1: Normalenvektoren berechnen",
                                  "Lambert-Farbbeleuchtungssimulation, Pass 2: Dynamiktransformation",
                                  "Lambert-Farbbeleuchtungssimulation: Fertig (Ebenenton: "};

// A light vector and its length.
struct Light {
  double l1 = 0, l2 = 0, l3 = 0;  // north-south, east-west, vertical
  double length = 1;
};

// From the azimuth A: t = A + 180, less 360 above 360.
Light lightOf(double A, double e) {
  double t = A + 180.0;
  if (t > 360.0) t -= 360.0;
  const double tr = t * kDegree, er = e * kDegree;
  Light L;
  L.l1 = std::cos(tr) * std::cos(er);
  L.l2 = std::sin(tr) * std::cos(er);
  L.l3 = std::sin(er);
  L.length = std::sqrt(L.l1 * L.l1 + L.l2 * L.l2 + L.l3 * L.l3);
  return L;
}

// The height unit must be metres: only the first letter counts.
bool unitIsMetre(int32_t srcStore) {
  const std::string u = RMHeader[static_cast<size_t>(srcStore)].RadUnit.str();
  return platform::toUpper(platform::leftChars(u, 1)) == "M";
}

// Both levels of a header lowered by F (the levels are four-decimal fixed point).
void lowerLevels(FIXHeader& h, float F) {
  h.RadBLev = static_cast<int64_t>(std::nearbyint((fixCur(h.RadBLev) - static_cast<double>(F)) * 10000.0));
  h.RadWLev = static_cast<int64_t>(std::nearbyint((fixCur(h.RadWLev) - static_cast<double>(F)) * 10000.0));
}

// Both commands: `lights` light vectors give `lights` bands, band k from
// lights[k].
void lambert(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, const Light* lights,
             int nLights, double& pixelSize, double exaggeration, bool native, const LambertTexts& tx) {
  HPSetErrorSubtext("Lambert-Beleuchtung: Fehler bei Speicherbereitstellung");
  GLBAbortSeen = 0;
  raster::requireStore(srcStore);
  raster::requireStore(dstStore);
  // The unit comes first, so that a refused model leaves the accumulator as it was.
  if (!unitIsMetre(srcStore)) {
    platform::MsgBox(
        "Die Lambert-Beleuchtung funktioniert nur bei Bildern mit der Höheneinheit Meter. RadUnit muss in »M« "
        "geändert werden.",
        platform::kMbOK, tx.unitTitle);
    FIXErrCode = 92;
    return;
  }
  raster::requireArray(src);
  dst.redim(src.xlo(), src.xhi(), src.ylo(), src.yhi(), 1, nLights, 0.0f);
  FIXHeader& th = RMHeader[static_cast<size_t>(dstStore)];
  th = RMHeader[static_cast<size_t>(srcStore)];
  RMOccupied[static_cast<size_t>(dstStore)] = -1;
  th.RadMode = nLights == 1 ? "MONO" : "RGB";
  th.ImgNofB = {nLights, 0};
  raster::setProgressMax(dst);

  if (exaggeration == 0.0) platform::raiseFault(platform::kFaultDivisionByZero);
  const double p = pixelSize / exaggeration;
  pixelSize = p;

  // Pass 1: one minimum and maximum per row, so that no row shares state.
  HPSetErrorSubtext(tx.pass1);
  const int64_t n = src.nx();
  const int64_t y0 = src.ylo() + 1, y1 = src.yhi() - 1;
  std::vector<double> rowMin(static_cast<size_t>(src.ny()), 1e12), rowMax(static_cast<size_t>(src.ny()), -1e12);
  const bool pass1 = raster::rowLoop(y0, y1, tx.pass1, [&](int64_t y) {
    const float* hs = src.row(y - 1, 1);
    const float* h = src.row(y, 1);
    const float* hn = src.row(y + 1, 1);
    double lo = 1e12, hi = -1e12;
    bool bad = false;
    float* out[3] = {dst.row(y, 1), nLights > 1 ? dst.row(y, 2) : nullptr, nLights > 2 ? dst.row(y, 3) : nullptr};
    int64_t i = 1;
#if defined(__SSE2__)
    // Four pixels at a time, each lane the scalar sequence below: the single
    // differences, then two lanes of doubles per half.
    {
      using vf4 = float __attribute__((vector_size(16)));
      using vd2 = double __attribute__((vector_size(16)));
      auto ld = [](const float* q) {
        vf4 v;
        std::memcpy(&v, q, sizeof v);
        return v;
      };
      auto halves = [](vf4 v, vd2& lo2, vd2& hi2) {
        const __m128 m = reinterpret_cast<__m128&>(v);
        const __m128d a = _mm_cvtps_pd(m), b = _mm_cvtps_pd(_mm_movehl_ps(m, m));
        lo2 = reinterpret_cast<const vd2&>(a);
        hi2 = reinterpret_cast<const vd2&>(b);
      };
      const vd2 P = {p, p}, four = {4.0, 4.0}, one = {1.0, 1.0};
      vd2 vlo = {lo, lo}, vhi = {hi, hi};
      using vl2 = long long __attribute__((vector_size(16)));
      vl2 vbad = {0, 0};
      for (; i + 4 <= n - 1; i += 4) {
        vd2 dE[2], dW[2], dN[2], dS[2];
        halves(ld(h + i) - ld(h + i + 1), dE[0], dE[1]);
        halves(ld(h + i - 1) - ld(h + i), dW[0], dW[1]);
        halves(ld(h + i) - ld(hn + i), dN[0], dN[1]);
        halves(ld(hs + i) - ld(h + i), dS[0], dS[1]);
        for (int half = 0; half < 2; ++half) {
          const vd2 aE = dE[half] / P, aW = dW[half] / P, bN = dN[half] / P, bS = dS[half] / P;
          const vd2 nb = (((bN + bN) + bS) + bS) / four;
          const vd2 na = (((aE + aW) + aE) + aW) / four;
          const vd2 q = nb * nb + na * na + one;
          const __m128d r = _mm_sqrt_pd(reinterpret_cast<const __m128d&>(q));
          const vd2 len = reinterpret_cast<const vd2&>(r);
          for (int k = 0; k < nLights; ++k) {
            const Light& L = lights[k];
            const vd2 l1 = {L.l1, L.l1}, l2 = {L.l2, L.l2}, l3 = {L.l3, L.l3}, ll = {L.length, L.length};
            const vd2 v = (nb * l1 + na * l2 - l3) / (len * ll);
            vlo = v < vlo ? v : vlo;
            vhi = v > vhi ? v : vhi;
            vbad |= v != v;
            const __m128 f = _mm_cvtpd_ps(reinterpret_cast<const __m128d&>(v));
            float two[4];
            _mm_storeu_ps(two, f);
            out[k][i + 2 * half] = two[0];
            out[k][i + 2 * half + 1] = two[1];
          }
        }
      }
      // The lanes' extremes in the order of their pixels: a tie keeps the
      // first, as the scalar comparison does.
      for (int l = 0; l < 2; ++l) {
        if (vlo[l] < lo) lo = vlo[l];
        if (vhi[l] > hi) hi = vhi[l];
      }
      bad |= (vbad[0] | vbad[1]) != 0;
    }
#endif
    for (; i < n - 1; ++i) {
      const double aE = static_cast<double>(h[i] - h[i + 1]) / p;
      const double aW = static_cast<double>(h[i - 1] - h[i]) / p;
      const double bN = static_cast<double>(h[i] - hn[i]) / p;
      const double bS = static_cast<double>(hs[i] - h[i]) / p;
      // The four triangles (aE, bN), (aW, bN), (aE, bS), (aW, bS).
      const double nb = (((bN + bN) + bS) + bS) / 4.0;
      const double na = (((aE + aW) + aE) + aW) / 4.0;
      const double len = std::sqrt(nb * nb + na * na + 1.0);
      for (int k = 0; k < nLights; ++k) {
        const Light& L = lights[k];
        const double v = (nb * L.l1 + na * L.l2 - L.l3) / (len * L.length);
        if (v < lo) lo = v;
        if (v > hi) hi = v;
        bad |= !(v == v);
        out[k][i] = static_cast<float>(v);
      }
    }
    rowMin[static_cast<size_t>(y - src.ylo())] = lo;
    rowMax[static_cast<size_t>(y - src.ylo())] = hi;
    terrainrows::flagNonFinite(bad);
    // The frame clears band 1 of a faulted row; the other bands alike.
    if (platform::fpFaulted())
      for (int k = 1; k < nLights; ++k) terrainrows::clearFromNonFinite(out[k], n);
    return raster::RowSpan{out[0], n};
  });
  if (!pass1) return;
  double minimum = 1e12, maximum = -1e12;
  for (size_t k = 0; k < rowMin.size(); ++k) {
    if (rowMin[k] < minimum) minimum = rowMin[k];
    if (rowMax[k] > maximum) maximum = rowMax[k];
  }

  double flat = 0.0;
  const Light& L0 = lights[nLights == 1 ? 0 : 1];
  MatDot3(0.0, 0.0, 1.0, L0.l1, L0.l2, L0.l3, flat);
  const float F0 = static_cast<float>(flat);
  HPSetErrorSubtext(tx.pass2);
  const double m = HPVarArrayMax({std::fabs(maximum), std::fabs(minimum)});
  if (m == 0.0) platform::raiseFault(platform::kFaultDivisionByZero);
  const float s = static_cast<float>(127.5 / m);
  const float F = F0 * s;

  // Pass 2 of row y in place: -(s v) - F.
  auto pass2Row = [&](float* row) {
    int64_t i = 1;
    using vf4 = float __attribute__((vector_size(16)));
    const vf4 S = {s, s, s, s}, FF = {F, F, F, F};
    for (; i + 4 <= n - 1; i += 4) {
      vf4 v;
      std::memcpy(&v, row + i, sizeof v);
      v = S * v;
      v = -v;
      v = v - FF;
      std::memcpy(row + i, &v, sizeof v);
    }
    for (; i < n - 1; ++i) {
      float v = s * row[i];
      v = -v;
      row[i] = v - F;
    }
  };

  // Print colour of one band: pass 2 and the normalisation into store 31 row
  // by row in the normalisation's rhythm, then the copy back. No value can
  // leave the single range (|s v| <= 127.5). An abort there leaves what the
  // steps leave: pass 2 complete in the target, store 31 0 after the row.
  ImageMatrix& N = RMMat[kNormStore];
  if (nLights == 1 && !native && dstStore != kNormStore && srcStore != kNormStore &&
      &dst == &RMMat[static_cast<size_t>(dstStore)] && FIXAbortSignal != -1) {
    bool dimensioned = true;
    try {
      N.redimNoFill(dst.xlo(), dst.xhi(), dst.ylo(), dst.yhi(), 1, 1);
    } catch (const std::bad_alloc&) {
      dimensioned = false;
    }
    if (dimensioned) {
      QRLSetGreyNorm(th, kLambertLightShadow);
      lowerLevels(th, F);
      FIXHeader& nh = RMHeader[kNormStore];
      nh = th;
      RMOccupied[kNormStore] = -1;
      const double B = fixCur(nh.RadBLev), W = fixCur(nh.RadWLev);
      const double nb = W, nf = 255.0 / (B - W);
      nh.RadBLev = static_cast<int64_t>(std::llround(255.0 * 10000.0));
      nh.RadWLev = 0;
      raster::setProgressMax(N);
      auto normaliseRow = [&](int64_t y) {
        const float* in = dst.row(y, 1);
        float* out = N.row(y, 1);
        for (int64_t x = 0; x < n; ++x) out[x] = static_cast<float>((static_cast<double>(in[x]) - nb) * nf);
      };
      std::vector<uint8_t> done(static_cast<size_t>(dst.ny()), 0);
      raster::LoopOptions opt;
      opt.pollsPerStretch = 8;
      opt.reset = [&](int64_t y) { std::fill(N.row(y, 1), N.row(y, 1) + n, 0.0f); };
      const bool goOn = raster::rowLoop(dst.ylo(), dst.yhi(), raster::bandTitle("Grauwertnormierung", 1),
                                        [&](int64_t y) {
                                          if (y >= y0 && y <= y1) pass2Row(dst.row(y, 1));
                                          normaliseRow(y);
                                          done[static_cast<size_t>(y - dst.ylo())] = 1;
                                          return raster::RowSpan{};
                                        },
                                        opt);
      if (!goOn) {
        raster::forEachRow(dst.ylo(), dst.yhi(), [&](int64_t y) {
          if (done[static_cast<size_t>(y - dst.ylo())]) return;
          if (y >= y0 && y <= y1) pass2Row(dst.row(y, 1));
          std::fill(N.row(y, 1), N.row(y, 1) + n, 0.0f);
        });
        return;
      }
      raster::status("Grauwertnormierung: Fertig.");
      RMOccupied[static_cast<size_t>(dstStore)] = -1;
      th = nh;
      raster::forEachRow(dst.ylo(), dst.yhi(), [&](int64_t y) { std::copy(N.row(y, 1), N.row(y, 1) + n, dst.row(y, 1)); });
      raster::status("Bildspeicher " + std::to_string(kNormStore) + " nach " + std::to_string(dstStore) +
                     " kopiert: Fertig.");
      th.ImgDTyp = "BYTE";
      raster::status(std::string(tx.done) + QRLFormat(127.5 - static_cast<double>(F), "###0.00") + ").");
      return;
    }
  }

  for (int64_t b = 1; b <= nLights; ++b) {
    const bool pass2 = raster::rowLoop(y0, y1, tx.pass2, [&](int64_t y) {
      float* row = dst.row(y, b);
      pass2Row(row);
      return raster::RowSpan{row, n};
    });
    if (!pass2) return;
  }

  QRLSetGreyNorm(th, kLambertLightShadow);
  lowerLevels(th, F);
  if (native) {
    raster::status(std::string(tx.done) + "0. Achtung: Bild steht nicht in Druckfarbnorm).");
    return;
  }
  SUBRadNormalise(dst, dstStore, RMMat[kNormStore], kNormStore, 1);
  if (GLBAbortSeen != 0 || FIXErrCode != 0) return;
  DIPBasCopyArray(kNormStore, dstStore);
  if (FIXErrCode != 0) return;
  th.ImgDTyp = "BYTE";
  raster::status(std::string(tx.done) + QRLFormat(127.5 - static_cast<double>(F), "###0.00") + ").");
}

}  // namespace

void SUBRelLambert(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, double& A, double& e,
                   double& pixelSize, double& exaggeration, double& nativeFlag) {
  lambertRecording([&] {
    const Light L = lightOf(A, e);
    lambert(src, srcStore, dst, dstStore, &L, 1, pixelSize, exaggeration, nativeFlag >= 0.5, kMono);
  });
}

void SUBRelLambertColour(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, double& A,
                         double& e, double& pixelSize, double& exaggeration, double& D, double& nativeFlag) {
  lambertRecording([&] {
    const Light L[3] = {lightOf(A + D, e), lightOf(A, e), lightOf(A - D, e)};
    lambert(src, srcStore, dst, dstStore, L, 3, pixelSize, exaggeration, nativeFlag >= 0.5, kColour);
  });
}
