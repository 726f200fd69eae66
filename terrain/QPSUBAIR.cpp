// QPSUBAIR: aerial perspective by height: the elevation store's preparation
// and the four height-dependent transforms.
#include "terrain/QPSUBAIR.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include <cmath>
#include <cstring>
#include <algorithm>
#include <string>
#include <vector>

#include "core/HFSERVICES.h"
#include "core/HP.h"
#include "core/QDGLOBAL.h"
#include "core/QPDIPBAS_stores.h"
#include "core/QPSUBDAT.h"
#include "fixlib/FIXLIB.h"
#include "platform/dialogs.h"
#include "platform/fault.h"
#include "raster/RasterFrame.h"
#include "raster/RasterPool.h"
#include "raster/RasterSimd.h"

namespace {

using raster::simd::load8;
using raster::simd::splat8;
using raster::simd::store8;
using raster::simd::vf8;

constexpr int32_t kSwapStore = 31;
// Progress rows handed to the threads at once.
constexpr int64_t kStretchPolls = 8;
constexpr const char* kCrLf2 = "\r\n\r\n";

template <class Body>
void airRecording(Body&& body) {
  raster::runOperation(raster::FaultStyle::Recording, "", GLBTestGeneration == 0, std::forward<Body>(body));
}

// A real taken in single precision; beyond that range (or NaN) it is the
// conversion's overflow fault.
float single(double v) {
  if (!(std::fabs(v) < 3.4028235677973366e38)) platform::raiseFault(platform::kFaultOverflow);
  return static_cast<float>(v);
}

// h2 for h1 = h2: h1 + 0.0001, or the next single above h1 where that sum
// rounds back to h1 (from 4096 on), so that the span is never 0.
float distinctReference(float h1, float h2) {
  if (h1 != h2) return h2;
  const float up = h1 + 0.0001f;
  return up != h1 ? up : std::nextafter(h1, HUGE_VALF);
}

bool sameGeoreference(const FIXHeader& a, const FIXHeader& b) {
  return a.ImgXXXX.lo == b.ImgXXXX.lo && a.ImgYYYY.lo == b.ImgYYYY.lo && a.GeoSWPX == b.GeoSWPX &&
         a.GeoSWPY == b.GeoSWPY && a.GeoNEPX == b.GeoNEPX && a.GeoNEPY == b.GeoNEPY;
}

// Store 31 given back: free, unnamed, one element.
void releaseSwapStore() {
  RMOccupied[kSwapStore] = 0;
  RMFileName[kSwapStore].clear();
  RMMat[kSwapStore].shrink();
}

// The texts of one transform.
struct AirTexts {
  const char* start;
  const char* title;
  const char* comparison;
  const char* hint;
  const char* progress;  // followed by the band's Roman numeral
  const char* final;
};

constexpr const char* kCompareModel =
    "Fehler bei Vergleich des Akkumulatorbildes mit dem Höhenmodell in Bildspeicher 19: ";
constexpr const char* kCompareAux =
    "Fehler bei Vergleich des Akkumulatorbildes mit dem Höhenmodellhilfsbild in Bildspeicher 19: ";
constexpr const char* kHintLoad = "Bitte erst mit Funktion »Höhenmodell laden« passend laden.";
constexpr const char* kHintPrepare = "Bitte erst mit Funktion »Luftperspektive vorbereiten« passend laden.";

constexpr AirTexts kLogTexts{"Luftperspektive/Kontraständerung, logarithmisch ...",
                             "Luftperspektive/Kontraständerung, logarithmisch", kCompareModel, kHintLoad,
                             "Luftperspektive/Kontraständerung, logarithmisch, Band ",
                             "Luftperspektive/Kontraständerung, logarithmisch: Fertig"};
constexpr AirTexts kLinTexts{"Luftperspektive/Kontraständerung, linear ...", "Luftperspektive/Kontraständerung, linear",
                             kCompareModel, kHintPrepare, "Luftperspektive/Kontraständerung, linear, Band ",
                             "Luftperspektive/Kontraständerung, linear: Fertig"};
constexpr AirTexts kLumTexts{"Luftperspektive/Helligkeitsänderung ...", "Luftperspektive/Helligkeitsänderung",
                             kCompareAux, kHintPrepare, "Luftperspektive/Helligkeitsänderung, linear, Band ",
                             "Luftperspektive/Helligkeitsänderung: Fertig"};
constexpr AirTexts kColTexts{"Luftperspektive/Farbänderung ...", "Luftperspektive/Farbänderung", kCompareAux,
                             kHintPrepare, "Luftperspektive/Farbänderung, linear, Band ",
                             "Luftperspektive/Farbänderung: Fertig"};

// Steps 3 and 4 of every transform: the model check, its status and, on a
// mismatch, the box. False when the transform must stop (code set).
bool modelFits(const AirTexts& t) {
  const std::string check = SUBAirCheckModel();
  raster::status(std::string(t.title) + ": " + check);
  if (FIXErrCode == 0) return true;
  const uint8_t code = FIXErrCode;
  platform::MsgBox(std::string(t.comparison) + kCrLf2 + check + kCrLf2 + t.hint, platform::kMbOK, t.title);
  FIXErrCode = code;
  return false;
}

// The pixel rule of one transform over a row: out[i] from the source values
// v[i] and the heights H[i].
struct LinearRule {  // k = 1 + (f2 - 1) s; k v + (1 - k) pg
  float h1, span, f2m1, pg;
  void operator()(const float* v, const float* H, float* out, int64_t n) const {
    int64_t i = 0;
    const vf8 H1 = splat8(h1), SP = splat8(span), F = splat8(f2m1), PG = splat8(pg), ONE = splat8(1.0f);
    for (; i + 8 <= n; i += 8) {
      const vf8 s = (load8(H + i) - H1) / SP;
      const vf8 k = ONE + F * s;
      store8(out + i, k * load8(v + i) + (ONE - k) * PG);
    }
    for (; i < n; ++i) {
      const float s = (H[i] - h1) / span;
      const float k = 1.0f + f2m1 * s;
      out[i] = k * v[i] + (1.0f - k) * pg;
    }
  }
};

struct OffsetRule {  // v + o s
  float h1, span, o;
  void operator()(const float* v, const float* H, float* out, int64_t n) const {
    int64_t i = 0;
    const vf8 H1 = splat8(h1), SP = splat8(span), O = splat8(o);
    for (; i + 8 <= n; i += 8) store8(out + i, load8(v + i) + O * ((load8(H + i) - H1) / SP));
    for (; i < n; ++i) out[i] = v[i] + o * ((H[i] - h1) / span);
  }
};

// The logarithmic factor of one height: f2 ^ t with t = (H - h1) / span (the
// differences in single, the quotient in double) held to +-150, at most 1e6,
// then in single. NaN heights pass through quietly.
inline float logFactor(float H, float h1, double spanD, double f2) {
  double t = static_cast<double>(H - h1) / spanD;
  if (std::isgreater(t, 150.0)) t = 150.0;
  if (std::isless(t, -150.0)) t = -150.0;
  double k = std::pow(f2, t);
  if (std::isgreater(k, 1e6)) k = 1e6;
  return static_cast<float>(k);
}

// logFactor over n heights into k, the same values. f2^t is taken as
// exp(t ln f2), four heights at a time, to within a relative 1e-12 (t through
// the reciprocal of the span and t ln f2 within 1e-12 for |t| <= 150, the
// polynomial within 1e-13); where the interval of twice that bound rounds
// (after the limit 1e6) to one single, so does the library's pow (within an
// ulp of the double), and the single is taken; anywhere else, and for NaN
// heights, logFactor itself.
void logFactors(const float* H, float h1, double spanD, double f2, float* k, int64_t n) {
  int64_t i = 0;
#if defined(__SSE2__)
  const double L = std::log(f2);
  const __m128d INV = _mm_set1_pd(1.0 / spanD), LN = _mm_set1_pd(L), LIM = _mm_set1_pd(150.0),
                NLIM = _mm_set1_pd(-150.0), LOG2E = _mm_set1_pd(1.4426950408889634), MAGIC = _mm_set1_pd(0x1.8p52),
                LN2HI = _mm_set1_pd(0x1.62e42feep-1), LN2LO = _mm_set1_pd(1.9082149292705877e-10),
                BELOW = _mm_set1_pd(1.0 - 1e-11), ABOVE = _mm_set1_pd(1.0 + 1e-11), TOP = _mm_set1_pd(1e6);
  const __m128i MAGICBITS = _mm_castpd_si128(MAGIC), BIAS = _mm_set1_epi64x(1023);
  const __m128 H1 = _mm_set1_ps(h1);
  // exp(t ln f2) of two t, limited to 1e6, widened by the bound: lo and hi.
  auto pair = [&](__m128d t, __m128& lo, __m128& hi) {
    t = _mm_min_pd(_mm_max_pd(t, NLIM), LIM);
    const __m128d x = _mm_mul_pd(t, LN);
    const __m128d u = _mm_add_pd(_mm_mul_pd(x, LOG2E), MAGIC);
    const __m128d m = _mm_sub_pd(u, MAGIC);
    const __m128d r = _mm_sub_pd(_mm_sub_pd(x, _mm_mul_pd(m, LN2HI)), _mm_mul_pd(m, LN2LO));
    // 1 / j! for the series to r^10 (|r| <= ln 2 / 2).
    __m128d p = _mm_set1_pd(1.0 / 3628800);
    p = _mm_add_pd(_mm_mul_pd(p, r), _mm_set1_pd(1.0 / 362880));
    p = _mm_add_pd(_mm_mul_pd(p, r), _mm_set1_pd(1.0 / 40320));
    p = _mm_add_pd(_mm_mul_pd(p, r), _mm_set1_pd(1.0 / 5040));
    p = _mm_add_pd(_mm_mul_pd(p, r), _mm_set1_pd(1.0 / 720));
    p = _mm_add_pd(_mm_mul_pd(p, r), _mm_set1_pd(1.0 / 120));
    p = _mm_add_pd(_mm_mul_pd(p, r), _mm_set1_pd(1.0 / 24));
    p = _mm_add_pd(_mm_mul_pd(p, r), _mm_set1_pd(1.0 / 6));
    p = _mm_add_pd(_mm_mul_pd(p, r), _mm_set1_pd(0.5));
    p = _mm_add_pd(_mm_mul_pd(p, r), _mm_set1_pd(1.0));
    p = _mm_add_pd(_mm_mul_pd(p, r), _mm_set1_pd(1.0));
    const __m128i e = _mm_slli_epi64(_mm_add_epi64(_mm_sub_epi64(_mm_castpd_si128(u), MAGICBITS), BIAS), 52);
    const __m128d y = _mm_mul_pd(p, _mm_castsi128_pd(e));
    lo = _mm_cvtpd_ps(_mm_min_pd(_mm_mul_pd(y, BELOW), TOP));
    hi = _mm_cvtpd_ps(_mm_min_pd(_mm_mul_pd(y, ABOVE), TOP));
  };
  for (; i + 4 <= n; i += 4) {
    const __m128 d = _mm_sub_ps(_mm_loadu_ps(H + i), H1);
    // NaN heights go to logFactor; none enters an ordered comparison.
    const __m128 known = _mm_cmpeq_ps(d, d);
    const __m128 dz = _mm_and_ps(d, known);
    __m128 lo0, hi0, lo1, hi1;
    pair(_mm_mul_pd(_mm_cvtps_pd(dz), INV), lo0, hi0);
    pair(_mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(dz, dz)), INV), lo1, hi1);
    const __m128 lo = _mm_movelh_ps(lo0, lo1), hi = _mm_movelh_ps(hi0, hi1);
    _mm_storeu_ps(k + i, lo);
    const int sure = _mm_movemask_ps(_mm_and_ps(_mm_cmpeq_ps(lo, hi), known));
    if (sure != 15)
      for (int l = 0; l < 4; ++l)
        if (!(sure & (1 << l))) k[i + l] = logFactor(H[i + l], h1, spanD, f2);
  }
#endif
  for (; i < n; ++i) k[i] = logFactor(H[i], h1, spanD, f2);
}

// The shared course of the four transforms from the model check on. `rule`
// is called per band and row as rule(band, v, H, out, n, y).
template <class Rule>
void transform(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, const AirTexts& t,
               bool colour, Rule&& rule) {
  if (!modelFits(t)) return;
  raster::requireStore(srcStore);
  raster::requireStore(dstStore);
  raster::requireArray(src);
  if (colour && src.nb() > 32) {
    platform::MsgBox("Das Quellbild hat mehr als 32 Farbkanäle. Dafür ist die Funktion nicht ausgelegt.",
                     platform::kMbOK, t.title);
    FIXErrCode = 66;
    return;
  }
  // The model's array must hold every pixel of the source, margins included;
  // a header that promises more than the array holds is an index fault.
  const ImageMatrix& model = RMMat[kAirModelStore];
  if (model.empty() || model.xlo() > src.xlo() || model.xhi() < src.xhi() || model.ylo() > src.ylo() ||
      model.yhi() < src.yhi() || model.blo() > 1 || model.bhi() < 1 || &model == &dst)
    platform::raiseFault(platform::kFaultSubscript);

  // The rows write every element of a separate target, so it is not filled
  // first; what the fill of 0 would have left, the rows that never ran get
  // after an abort or a fault. A target that is its own source is filled as
  // it always was.
  const bool separate = &dst != &src;
  if (separate)
    dst.redimNoFill(src.xlo(), src.xhi(), src.ylo(), src.yhi(), src.blo(), src.bhi());
  else
    dst.redim(src.xlo(), src.xhi(), src.ylo(), src.yhi(), src.blo(), src.bhi(), 0.0f);
  RMOccupied[static_cast<size_t>(dstStore)] = -1;
  raster::setProgressMax(src);
  const int64_t n = src.nx();
  const int64_t mx = src.xlo() - model.xlo();
  const int64_t y0 = src.ylo(), y1 = src.yhi();
  std::vector<uint8_t> ran(static_cast<size_t>(y1 - y0 + 1));
  auto zeroUnreached = [&](int64_t band) {
    if (!separate) return;
    raster::forEachRow(y0, y1, [&](int64_t y) {
      for (int64_t b = band; b <= src.bhi(); ++b)
        if (b > band || ran[static_cast<size_t>(y - y0)] == 0) std::fill(dst.row(y, b), dst.row(y, b) + n, 0.0f);
    });
  };
  // Stretches of several progress rows; an abort sets back the rows after it
  // (each row writes its span alone).
  raster::LoopOptions opt;
  opt.pollsPerStretch = kStretchPolls;
  // Each row is computed in the cache and streamed to the target.
  raster::PerWorker<std::vector<float>> rowBuffer(std::vector<float>(static_cast<size_t>(n)));
  // From here every element of the target is written (or set to 0 below).
  if (separate) DIPBasClaimLentAccu(dstStore);
  for (int64_t b = src.blo(); b <= src.bhi(); ++b) {
    const std::string title = t.progress + FIXDescRoman(static_cast<double>(b));
    std::fill(ran.begin(), ran.end(), uint8_t{0});
    bool goOn = false;
    try {
      goOn = raster::rowLoop(y0, y1, title, [&](int64_t y) {
        float* out = dst.row(y, b);
        float* row = separate ? rowBuffer.local().data() : out;
        rule(b, src.row(y, b), model.row(y, 1) + mx, row, n, y);
        if (separate) raster::streamCopy(out, row, static_cast<size_t>(n));
        ran[static_cast<size_t>(y - y0)] = 1;
        return raster::RowSpan{out, n};
      }, opt);
    } catch (...) {
      zeroUnreached(b);
      throw;
    }
    if (!goOn) {
      zeroUnreached(b);
      return;
    }
  }
  raster::status(t.final);
}

struct Span {
  float h1, h2;
};

Span heights(double h1, double h2) {
  const float a = single(h1), b = single(h2);
  return {a, distinctReference(a, b)};
}

}  // namespace

void SUBAirPrepareAccu() {
  airRecording([] {
    raster::status("Höhenmodell aus Akkumulator laden ...");
    DIPBasCopyArray(0, kAirModelStore);
    if (FIXErrCode != 0) return;  // the copy has said why
    raster::status("Höhenmodell aus Akkumulator in Bildspeicher 19 laden: Fertig.");
  });
}

void SUBAirPrepareFile() {
  airRecording([] {
    raster::status("Höhenmodell laden ...");
    const std::string path = SUBDatOpenDialog("Höhenmodell aus Datei laden", "Fixbilder|*.fix");
    // A cancelled dialog ends the command (code 91, the dialog's status text
    // stays) before any header is read.
    if (FIXErrCode != 0) return;
    FIXHdrRead(RMHeader[kSwapStore], path);
    if (!sameGeoreference(RMHeader[kSwapStore], RMHeader[0])) {
      const int answer = platform::MsgBox(
          "Das Bild hat eine von Bild 0 abweichende Georeferenzierung. Dennoch in Bildspeicher 19 laden?",
          platform::kMbYesNoCancel, "Höhenmodell aus Datei laden");
      if (answer != platform::kIdYes) {
        raster::status("Höhenmodell laden: Wegen abweichender Georeferenzierung fehlgeschlagen.");
        releaseSwapStore();
        return;
      }
    }
    int32_t store = kAirModelStore;
    SUBDatOpenFixNamed(store, "Höhenmodell laden", path);
    const uint8_t code = FIXErrCode;
    releaseSwapStore();
    // A failed load keeps its code and gets no closing text.
    if (code == 0) raster::status("Höhenmodell aus Datei in Bildspeicher 19 laden: Fertig.");
    FIXErrCode = code;
  });
}

void SUBAirFree() {
  DIPBasFreeStore(kAirModelStore);
  raster::status("Bildspeicher 19 entladen: Fertig.");
}

std::string SUBAirCheckModel() {
  uint8_t code = 0;
  const FIXHeader& m = RMHeader[kAirModelStore];
  const FIXHeader& a = RMHeader[0];
  if (RMOccupied[kAirModelStore] == 0)
    code = 73;
  else if (m.ImgXXXX.lo != a.ImgXXXX.lo)
    code = 67;
  else if (m.ImgYYYY.lo != a.ImgYYYY.lo)
    code = 68;
  else if (m.GeoSWPX != a.GeoSWPX || m.GeoSWPY != a.GeoSWPY || m.GeoNEPX != a.GeoNEPX || m.GeoNEPY != a.GeoNEPY)
    code = 69;
  if (code == 0) return " ...";
  std::string text;
  FIXDescErrorText(code, text);
  FIXErrCode = code;
  return text;
}

void SUBAirContrastLog(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, double h1,
                       double h2, double f2, double pg) {
  airRecording([&] {
    FIXErrCode = 0;
    raster::status(kLogTexts.start);
    const Span h = heights(h1, h2);
    float f = single(f2);
    if (f < 0.01f) f = 0.01f;
    if (f > 100.0f) f = 100.0f;
    const float g = single(pg);
    const float span = h.h2 - h.h1;
    const double spanD = span, fD = f;
    // The factor depends on the height only: band 1 computes it per pixel
    // into `factor` (each row its own row), the later bands read it back.
    ImageMatrix factor;
    const bool cache = src.nb() > 1;
    if (cache) factor.redimNoFill(src.xlo(), src.xhi(), src.ylo(), src.yhi(), 1, 1);
    raster::PerWorker<std::vector<float>> row(std::vector<float>(cache || src.empty() ? 0 : static_cast<size_t>(src.nx())));
    transform(src, srcStore, dst, dstStore, kLogTexts, false,
              [&](int64_t b, const float* v, const float* H, float* out, int64_t n, int64_t y) {
                float* k = cache ? factor.row(y, 1) : row.local().data();
                if (!cache || b == src.blo()) logFactors(H, h.h1, spanD, fD, k, n);
                int64_t i = 0;
                const vf8 PG = splat8(g), ONE = splat8(1.0f);
                for (; i + 8 <= n; i += 8) {
                  const vf8 kv = load8(k + i);
                  store8(out + i, kv * load8(v + i) + (ONE - kv) * PG);
                }
                for (; i < n; ++i) out[i] = k[i] * v[i] + (1.0f - k[i]) * g;
              });
  });
}

void SUBAirContrastLin(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, double h1,
                       double h2, double f2, double pg) {
  airRecording([&] {
    FIXErrCode = 0;
    raster::status(kLinTexts.start);
    const Span h = heights(h1, h2);
    const LinearRule rule{h.h1, h.h2 - h.h1, single(f2) - 1.0f, single(pg)};
    transform(src, srcStore, dst, dstStore, kLinTexts, false,
              [&](int64_t, const float* v, const float* H, float* out, int64_t n, int64_t) { rule(v, H, out, n); });
  });
}

void SUBAirLuminance(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, double h1,
                     double h2, double c2) {
  airRecording([&] {
    FIXErrCode = 0;
    raster::status(kLumTexts.start);
    const Span h = heights(h1, h2);
    const OffsetRule rule{h.h1, h.h2 - h.h1, single(c2)};
    transform(src, srcStore, dst, dstStore, kLumTexts, false,
              [&](int64_t, const float* v, const float* H, float* out, int64_t n, int64_t) { rule(v, H, out, n); });
  });
}

void SUBAirColor(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, int32_t gf,
                 double h1, double h2, double c1, double c2, double c3, double c4) {
  airRecording([&] {
    FIXErrCode = 0;
    raster::status(kColTexts.start);
    const Span h = heights(h1, h2);
    const float sg = gf > 0 ? 1.0f : gf < 0 ? -1.0f : 0.0f;
    const float o[4] = {single(c1) * sg, single(c2) * sg, single(c3) * sg, single(c4) * sg};
    const float span = h.h2 - h.h1;
    transform(src, srcStore, dst, dstStore, kColTexts, true,
              [&](int64_t b, const float* v, const float* H, float* out, int64_t n, int64_t) {
                const OffsetRule rule{h.h1, span, b >= 1 && b <= 4 ? o[b - 1] : 0.0f};
                rule(v, H, out, n);
              });
  });
}
