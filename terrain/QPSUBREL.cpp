// QPSUBREL: slope, oblique-light, mountain-plate and combination shadings and
// their colour variants, built from the raster operations.
#include "terrain/QPSUBREL.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/HFSERVICES.h"
#include "core/HP.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "core/QMSQUEEZ.h"
#include "core/QPDIPBAS_stores.h"
#include "core/QRLLIB.h"
#include "fixlib/FIXLIB.h"
#include "platform/fault.h"
#include "raster/QPDIPBAS_filters.h"
#include "raster/QPSUBARI.h"
#include "raster/QPSUBRAD.h"
#include "raster/RasterFrame.h"
#include "raster/RasterPool.h"
#include "raster/RasterSimd.h"
#include "terrain/QPSUBCHR.h"
#include "terrain/QPSUBMOR.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// ---- chains ------------------------------------------------------------------------------
// A shading is a chain of steps, each a full pass over stores of the model's
// size; one after the other they are bound by memory. A chain computes all
// its steps row by row while the row is in cache and writes every store the
// steps write, with the same arithmetic, so the stores end with the same
// bits. It takes a model only when no step can fault (a first pass finds the
// largest height; the chain's bound keeps every value far inside the single
// range), all stores differ and the source has one band; otherwise the steps
// run one by one. The chain's loop is its last step's loop (title, rows,
// progress): an abort there leaves what the steps leave after an abort in
// their last step, the earlier steps' stores complete and the last target 0
// after the aborting row.

// Progress rows per stretch of a chain's loop: 160 rows between hand-overs.
constexpr int64_t kChainPolls = 8;

// The arrays a chain writes differ from each other and from the source, and
// are the stores' own.
bool chainable(const ImageMatrix& src, int32_t srcStore, std::initializer_list<int32_t> stores) {
  // An abort asked for before the command began stops its first step.
  if (FIXAbortSignal == -1) return false;
  if (srcStore < 0 || srcStore >= RMStoreCount || &src != &relStore(srcStore) || src.empty()) return false;
  if (src.blo() != 1 || src.bhi() != 1) return false;
  std::vector<int32_t> seen{srcStore};
  for (int32_t s : stores) {
    if (s < 0 || s >= RMStoreCount || std::find(seen.begin(), seen.end(), s) != seen.end()) return false;
    seen.push_back(s);
  }
  return true;
}

// The largest magnitude of the model, infinity when a value is not finite.
// Compared as the bits of |v|: for the finite values their order, Inf and NaN
// above all of them; no floating-point operation, so no flag.
double largestMagnitude(const ImageMatrix& m) {
  const auto slots = static_cast<size_t>(raster::poolSize());
  std::vector<uint32_t> top(slots * 16, 0);  // a cache line a thread
  const int64_t n = m.nx();
  raster::forEachRow(m.ylo(), m.yhi(), [&](int64_t y) {
    const auto* r = reinterpret_cast<const uint32_t*>(m.row(y, 1));
    // As signed integers (the sign bit cleared), four lanes, two chains.
    using vi4 = int32_t __attribute__((vector_size(16)));
    const vi4 mask = {0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff};
    vi4 a = {0, 0, 0, 0}, b = a;
    int64_t x = 0;
    for (; x + 8 <= n; x += 8) {
      vi4 u, v;
      std::memcpy(&u, r + x, sizeof u);
      std::memcpy(&v, r + x + 4, sizeof v);
      u &= mask;
      v &= mask;
      a = u > a ? u : a;
      b = v > b ? v : b;
    }
    a = b > a ? b : a;
    uint32_t t = 0;
    for (int l = 0; l < 4; ++l) t = std::max(t, static_cast<uint32_t>(a[l]));
    for (; x < n; ++x) t = std::max(t, r[x] & 0x7fffffffu);
    uint32_t& slot = top[static_cast<size_t>(raster::workerIndex()) * 16];
    slot = std::max(slot, t);
  });
  uint32_t t = 0;
  for (size_t k = 0; k < slots; ++k) t = std::max(t, top[k * 16]);
  if (t >= 0x7f800000u) return HUGE_VAL;
  float v;
  std::memcpy(&v, &t, sizeof v);
  return v;
}

// The store dimensioned like the source without filling: the chain writes
// every element.
void dimensionLike(ImageMatrix& m, const ImageMatrix& src) {
  m.redimNoFill(src.xlo(), src.xhi(), src.ylo(), src.yhi(), src.blo(), src.bhi());
}

// Runs row(y) for y0..y1 in the rhythm of the chain's last step (title).
// After an abort, done[y - y0] tells which rows ran: 1 up to the aborting row
// (abortRow), 2 after it (set back by clear(y) as the frame sets back rows
// computed past an abort), 0 not at all.
struct ChainRun {
  bool goOn = true;
  int64_t abortRow = 0;
  std::vector<uint8_t> done;
};
template <class Row, class Clear>
ChainRun chainLoop(int64_t y0, int64_t y1, const std::string& title, Row&& row, Clear&& clear) {
  ChainRun run;
  run.done.assign(static_cast<size_t>(y1 - y0 + 1), 0);
  raster::LoopOptions opt;
  opt.pollsPerStretch = kChainPolls;
  opt.reset = [&](int64_t y) {
    clear(y);
    run.done[static_cast<size_t>(y - y0)] = 2;
  };
  run.goOn = raster::rowLoop(y0, y1, title, [&](int64_t y) {
    row(y);
    run.done[static_cast<size_t>(y - y0)] = 1;
    return raster::RowSpan{};
  }, opt);
  run.abortRow = y0 - 1;
  for (int64_t y = y0; y <= y1; ++y)
    if (run.done[static_cast<size_t>(y - y0)] == 1) run.abortRow = y;
  return run;
}

// chainLoop for a last step whose abort leaves its target 0 after the
// aborting row: earlier(y) completes the earlier steps' stores of the rows
// not yet computed, clear(y) sets the last target's row to 0 where it was
// computed past the abort or not at all. False after an abort.
template <class Row, class Earlier, class Clear>
bool chainRows(int64_t y0, int64_t y1, const std::string& title, Row&& row, Earlier&& earlier, Clear&& clear) {
  const ChainRun run = chainLoop(y0, y1, title, row, clear);
  if (run.goOn) return true;
  raster::forEachRow(y0, y1, [&](int64_t y) {
    if (run.done[static_cast<size_t>(y - y0)]) return;
    earlier(y);
    clear(y);
  });
  return false;
}

// The light kernel turned to A as the FIR filter's taps, and the sum of their
// magnitudes.
struct LightTaps {
  float t[25];
  double sum = 0.0;
};
LightTaps lightTaps(double A) {
  QRLRotateFilterMatrix(A);
  LightTaps k;
  for (size_t r = 1; r <= 5; ++r)
    for (size_t c = 1; c <= 5; ++c) {
      const float v = GLBRotatedLightKernel[r][c];
      k.t[(r - 1) * 5 + (c - 1)] = v;
      k.sum += std::fabs(static_cast<double>(v));
    }
  return k;
}

// Row y of the raw oblique shading (the FIR filter at gain 0.25) into out, the
// whole row: the filter leaves two pixels at each end and the two outer rows
// at each end 0.
void obliqueRow(const ImageMatrix& src, const LightTaps& k, int64_t y, float* out) {
  const int64_t nx = src.nx(), n = nx - 4;
  if (y < src.ylo() + 2 || y > src.yhi() - 2 || n <= 0) {
    std::fill(out, out + nx, 0.0f);
    return;
  }
  const float* rows[5];
  for (int j = 0; j < 5; ++j) rows[j] = src.row(y - 2 + j, 1);
  out[0] = out[1] = out[nx - 2] = out[nx - 1] = 0.0f;
  raster::simd::correlateRow(rows, 5, k.t, 5, 0.25f, 0.0f, out + 2, n);
}

// (v + a) * f in double, stored in single, for n values (in may be out): the
// grey transformation's value with a = 0, the normalisation with a = -b.
void scaleRow(const float* in, float* out, int64_t n, double a, double f) {
  int64_t x = 0;
#if defined(__SSE2__)
  const __m128d A = _mm_set1_pd(a), F = _mm_set1_pd(f);
  for (; x + 4 <= n; x += 4) {
    const __m128 v = _mm_loadu_ps(in + x);
    const __m128d lo = _mm_mul_pd(_mm_add_pd(_mm_cvtps_pd(v), A), F);
    const __m128d hi = _mm_mul_pd(_mm_add_pd(_mm_cvtps_pd(_mm_movehl_ps(v, v)), A), F);
    _mm_storeu_ps(out + x, _mm_movelh_ps(_mm_cvtpd_ps(lo), _mm_cvtpd_ps(hi)));
  }
#endif
  for (; x < n; ++x) out[x] = static_cast<float>((static_cast<double>(in[x]) + a) * f);
}
void contrastRow(const float* in, float* out, int64_t n, double f) { scaleRow(in, out, n, 0.0, f); }

// Bound on a chain's values: a height bound times the factors stays far inside
// the single range.
bool chainSafe(double bound) { return bound < 1.0e36; }

enum class Chain {
  Steps,    // not taken: run the steps one by one
  Stopped,  // ended where the steps end the command
  Done,     // the command goes on as after its steps
};

// The stores' copy of a into b as the copy step leaves their entries.
void copiedText(int32_t a, int32_t b) {
  raster::status("Bildspeicher " + std::to_string(a) + " nach " + std::to_string(b) + " kopiert: Fertig.");
}
void copyEntries(int32_t a, int32_t b) {
  RMOccupied[static_cast<size_t>(b)] = -1;
  RMHeader[static_cast<size_t>(b)] = RMHeader[static_cast<size_t>(a)];
  if (a == 4) GLBUndoValid = 0;
  copiedText(a, b);
}

// The print-colour normalisation of light-shadow values: its target's header
// and its (subtrahend, factor).
struct Normalise {
  double b = 0.0, f = 0.0;
};
Normalise printColourNorm(int32_t t) {
  FIXHeader& h = RMHeader[static_cast<size_t>(t)];
  const double B = fixCur(h.RadBLev), W = fixCur(h.RadWLev);
  Normalise n{W, 255.0 / (B - W)};
  h.RadBLev = static_cast<int64_t>(std::llround(255.0 * 10000.0));
  h.RadWLev = 0;
  return n;
}
// (v - b) * f: the subtraction of b is the addition of -b, exactly.
void normaliseRow(const float* in, float* out, int64_t n, const Normalise& norm) { scaleRow(in, out, n, -norm.b, norm.f); }

// The raw store 24 and the target of a two-step chain, dimensioned like the
// source, with the headers, names and texts the separate first step leaves;
// false when memory would not hold them (the separate steps then run).
bool rawAndTarget(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, const char* firstDone,
                  const char* rawName) {
  try {
    dimensionLike(RMMat[24], src);
    dimensionLike(dst, src);
  } catch (const std::bad_alloc&) {
    return false;
  }
  RMHeader[24] = RMHeader[static_cast<size_t>(srcStore)];
  RMOccupied[24] = -1;
  raster::status(firstDone);
  RMFileName[24] = rawName;
  RMHeader[static_cast<size_t>(dstStore)] = RMHeader[24];
  RMOccupied[static_cast<size_t>(dstStore)] = -1;
  raster::setProgressMax(dst);
  return true;
}

// The oblique shading's steps at once: raw shading (24), contrast (target) and
// without the native flag the copy into 24 and the normalisation into the
// target.
Chain obliqueChain(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, double A, double f,
                   bool native) {
  if (!chainable(src, srcStore, {dstStore, 24}) || &dst != &relStore(dstStore)) return Chain::Steps;
  const LightTaps k = lightTaps(A);
  if (!chainSafe(largestMagnitude(src) * k.sum * 0.25 * 1.01 * std::max(f, 1.0))) return Chain::Steps;
  if (!rawAndTarget(src, srcStore, dst, dstStore, "FIR-Filter: Fertig.", "< ...  Rohe Schräglichtschummerung>"))
    return Chain::Steps;
  ImageMatrix& raw = RMMat[24];
  const int64_t n = src.nx();
  auto clear = [&](int64_t y) { std::fill(dst.row(y, 1), dst.row(y, 1) + n, 0.0f); };
  if (native) {
    const bool goOn = chainRows(
        src.ylo(), src.yhi(), raster::bandTitle("Grauwerttransformation", 1),
        [&](int64_t y) {
          float* r = raw.row(y, 1);
          float* out = dst.row(y, 1);
          obliqueRow(src, k, y, r);
          contrastRow(r, out, n, f);
        },
        [&](int64_t y) { obliqueRow(src, k, y, raw.row(y, 1)); }, clear);
    if (goOn) raster::status("Grauwerttransformation: Fertig.");
    setNorm(dstStore, kRelLightShadow);
    if (relStopped()) return Chain::Stopped;
    raster::status("Schräglichtschummerung: Radiometrie normieren ...");
    return Chain::Done;
  }
  raster::status("Grauwerttransformation: Fertig.");
  setNorm(dstStore, kRelLightShadow);
  raster::status("Schräglichtschummerung: Radiometrie normieren ...");
  setNorm(dstStore, kRelLightShadow);
  copyEntries(dstStore, 24);
  RMHeader[static_cast<size_t>(dstStore)] = RMHeader[24];
  RMOccupied[static_cast<size_t>(dstStore)] = -1;
  const Normalise norm = printColourNorm(dstStore);
  raster::setProgressMax(dst);
  const bool goOn = chainRows(
      src.ylo(), src.yhi(), raster::bandTitle("Grauwertnormierung", 1),
      [&](int64_t y) {
        float* r = raw.row(y, 1);
        float* out = dst.row(y, 1);
        obliqueRow(src, k, y, r);
        contrastRow(r, r, n, f);
        normaliseRow(r, out, n, norm);
      },
      [&](int64_t y) {
        float* r = raw.row(y, 1);
        obliqueRow(src, k, y, r);
        contrastRow(r, r, n, f);
      },
      clear);
  if (goOn) raster::status("Grauwertnormierung: Fertig.");
  return Chain::Done;
}

// Row y of the Prewitt slope shading into out, the whole row (the gradient
// filter leaves the outermost ring 0); bx and by hold nx floats.
void slopeRow(const ImageMatrix& src, const std::string& method, int64_t y, float* out, float* bx, float* by) {
  const int64_t nx = src.nx(), n = nx - 2;
  if (y < src.ylo() + 1 || y > src.yhi() - 1 || n <= 0) {
    std::fill(out, out + nx, 0.0f);
    return;
  }
  out[0] = out[nx - 1] = 0.0f;
  DIPBasGradientMagnitudeRow(method, src.row(y - 1, 1), src.row(y, 1), src.row(y + 1, 1), out + 1, n, bx, by);
}

// The blend's control: (w - black) / range of the control store's levels.
struct Control {
  float black = 0.0f, range = 1.0f;
};
Control controlOf(int32_t w) {
  const FIXHeader& h = RMHeader[static_cast<size_t>(w)];
  Control c{static_cast<float>(fixCur(h.RadBLev)), static_cast<float>(fixCur(h.RadWLev - h.RadBLev))};
  if (c.range == 0.0f) c.range = 1.0E-7f;
  return c;
}
inline float blended(float light, float shadow, float w, const Control& c) {
  float wp = (w - c.black) / c.range;
  if (wp < 0.0f) wp = 0.0f;
  if (wp > 1.0f) wp = 1.0f;
  return (1.0f - wp) * shadow + wp * light;
}
void blendRow(const float* light, const float* shadow, const float* w, float* out, int64_t n, const Control& c) {
  using raster::simd::load4;
  using raster::simd::splat4;
  using raster::simd::vf4;
  int64_t x = 0;
  const vf4 black = splat4(c.black), range = splat4(c.range), zero = splat4(0.0f), one = splat4(1.0f);
  for (; x + 4 <= n; x += 4) {
    vf4 wp = (load4(w + x) - black) / range;
    wp = wp < zero ? zero : wp;
    wp = wp > one ? one : wp;
    raster::simd::store4(out + x, (one - wp) * load4(shadow + x) + wp * load4(light + x));
  }
  for (; x < n; ++x) out[x] = blended(light[x], shadow[x], w[x], c);
}

// The entries the steps of a control shading leave, as a chain has computed
// them: the raw shading's header in store 0, its contrast in `control`, both
// under the light-shadow norm, with the steps' status lines.
void controlEntries(int32_t srcStore, int32_t control) {
  RMHeader[0] = RMHeader[static_cast<size_t>(srcStore)];
  RMOccupied[0] = -1;
  raster::status("FIR-Filter: Fertig.");
  setNorm(0, kRelLightShadow);
  RMHeader[static_cast<size_t>(control)] = RMHeader[0];
  RMOccupied[static_cast<size_t>(control)] = -1;
  raster::status("Grauwerttransformation: Fertig.");
  setNorm(control, kRelLightShadow);
}

// The light- and shadow-slope shadings' (25, 26) entries as the steps leave
// them: the Prewitt slope shading in store 0 and its two contrasts; with
// `kept` false the two stores stay as they are (free) and only the texts
// come.
void slopePairEntries(int32_t srcStore, bool kept = true) {
  RMHeader[0] = RMHeader[static_cast<size_t>(srcStore)];
  RMOccupied[0] = -1;
  raster::status("Gradientenfilter: Fertig.");
  setNorm(0, kRelPrintColour);
  RMFileName[0] = "<Rohe Böschungsschummerung>";
  for (int32_t t : {25, 26}) {
    if (kept) {
      RMHeader[static_cast<size_t>(t)] = RMHeader[0];
      RMOccupied[static_cast<size_t>(t)] = -1;
    }
    raster::status("Grauwerttransformation: Fertig.");
  }
  if (kept) {
    RMFileName[25] = "<Lichthangschummerung>";
    RMFileName[26] = "<Schattenhangschummerung>";
  }
  show(26);
}

// The combination shading's steps at once into store 0: the slope pair (25,
// 26), the control shading (24) and their blend.
Chain combiChain(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, double A, double fL,
                 double fS, double fG) {
  if (dstStore != 0 || !chainable(src, srcStore, {0, 24, 25, 26}) || &dst != &relStore(0)) return Chain::Steps;
  const LightTaps k = lightTaps(A);
  const double M = largestMagnitude(src);
  if (!chainSafe(M * std::max(4.0 * std::max({fL, fS, 1.0}), k.sum * 0.25 * 1.01 * std::max(fG, 1.0))))
    return Chain::Steps;
  ImageMatrix &light = RMMat[25], &shadow = RMMat[26], &control = RMMat[24];
  try {
    for (ImageMatrix* m : {&dst, &light, &shadow, &control}) dimensionLike(*m, src);
  } catch (const std::bad_alloc&) {
    return Chain::Steps;
  }
  slopePairEntries(srcStore);
  controlEntries(srcStore, 24);
  RMFileName[24] = "<Steuerschummerung>";
  show(24);
  HPSetErrorSubtext("Kombinationsschummerung: Generierungsfehler");
  RMHeader[0] = RMHeader[25];
  RMOccupied[0] = -1;
  const Control w = controlOf(24);
  raster::setProgressMax(light);
  const int64_t n = src.nx();
  raster::PerWorker<std::vector<float>> scratch(std::vector<float>(static_cast<size_t>(2 * n)));
  const std::string prewitt = "PREWITT";
  // The earlier steps' stores of row y.
  auto earlier = [&](int64_t y) {
    float* bx = scratch.local().data();
    float *l = light.row(y, 1), *s = shadow.row(y, 1), *c = control.row(y, 1);
    slopeRow(src, prewitt, y, l, bx, bx + n);
    contrastRow(l, s, n, fS);
    contrastRow(l, l, n, fL);
    obliqueRow(src, k, y, c);
    contrastRow(c, c, n, fG);
  };
  const bool goOn = chainRows(
      src.ylo(), src.yhi(), raster::bandTitle("AGAD-Funktion in Bildkoordinaten", 1),
      [&](int64_t y) {
        earlier(y);
        const float *l = light.row(y, 1), *s = shadow.row(y, 1), *c = control.row(y, 1);
        blendRow(l, s, c, dst.row(y, 1), n, w);
      },
      earlier, [&](int64_t y) { std::fill(dst.row(y, 1), dst.row(y, 1) + n, 0.0f); });
  if (!goOn) return Chain::Stopped;
  raster::status("AGAD-Funktion in Bildkoordinaten: Fertig.");
  return Chain::Done;
}

// The slope shading's steps at once: raw slope shading (24) and its contrast
// (target).
Chain slopeChain(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore,
                 const std::string& method, double f) {
  if (!chainable(src, srcStore, {dstStore, 24}) || &dst != &relStore(dstStore)) return Chain::Steps;
  if (!chainSafe(largestMagnitude(src) * 4.0 * std::max(f, 1.0))) return Chain::Steps;
  if (!rawAndTarget(src, srcStore, dst, dstStore, "Gradientenfilter: Fertig.", "< ...  Rohe Böschungsschummerung>"))
    return Chain::Steps;
  ImageMatrix& raw = RMMat[24];
  const int64_t n = src.nx();
  raster::PerWorker<std::vector<float>> scratch(std::vector<float>(static_cast<size_t>(2 * n)));
  auto earlier = [&](int64_t y) {
    float* b = scratch.local().data();
    slopeRow(src, method, y, raw.row(y, 1), b, b + n);
  };
  const bool goOn = chainRows(
      src.ylo(), src.yhi(), raster::bandTitle("Grauwerttransformation", 1),
      [&](int64_t y) {
        earlier(y);
        contrastRow(raw.row(y, 1), dst.row(y, 1), n, f);
      },
      earlier, [&](int64_t y) { std::fill(dst.row(y, 1), dst.row(y, 1) + n, 0.0f); });
  if (!goOn) return Chain::Stopped;
  raster::status("Grauwerttransformation: Fertig.");
  return Chain::Done;
}

// The mountain plate's value of n raw oblique values in place:
// max(-v, 0) * f in double, stored in single.
void plateRow(float* row, int64_t n, double f) {
  int64_t x = 0;
#if defined(__SSE2__)
  const __m128 sign = _mm_set1_ps(-0.0f), zero = _mm_setzero_ps();
  const __m128d F = _mm_set1_pd(f);
  for (; x + 4 <= n; x += 4) {
    __m128 s = _mm_xor_ps(_mm_loadu_ps(row + x), sign);
    s = _mm_and_ps(s, _mm_cmpgt_ps(s, zero));
    const __m128d lo = _mm_mul_pd(_mm_cvtps_pd(s), F), hi = _mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(s, s)), F);
    _mm_storeu_ps(row + x, _mm_movelh_ps(_mm_cvtpd_ps(lo), _mm_cvtpd_ps(hi)));
  }
#endif
  for (; x < n; ++x) {
    const float shadow = -row[x];
    row[x] = static_cast<float>((shadow > 0.0f ? static_cast<double>(shadow) : 0.0) * f);
  }
}

// The mountain plate's steps at once: the raw oblique shading into the target
// and the plate's values in place. An abort leaves the rows after it raw.
Chain plateChain(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, double A, double f) {
  if (!chainable(src, srcStore, {dstStore}) || &dst != &relStore(dstStore)) return Chain::Steps;
  const LightTaps k = lightTaps(A);
  if (!chainSafe(largestMagnitude(src) * k.sum * 0.25 * 1.01 * std::max(f, 1.0))) return Chain::Steps;
  try {
    dimensionLike(dst, src);
  } catch (const std::bad_alloc&) {
    return Chain::Steps;
  }
  RMHeader[static_cast<size_t>(dstStore)] = RMHeader[static_cast<size_t>(srcStore)];
  RMOccupied[static_cast<size_t>(dstStore)] = -1;
  raster::status("FIR-Filter: Fertig.");
  raster::setProgressMax(dst);
  const int64_t n = src.nx();
  // Each row is computed in the cache and streamed to the target.
  raster::PerWorker<std::vector<float>> buffer(std::vector<float>(static_cast<size_t>(n)));
  // Every row of the target is written, after an abort too. A target whose
  // undo copy was lent holds none of its old rows: after a fault the rows
  // not reached get them from the source, which holds them.
  const bool lent = DIPBasClaimLentAccu(dstStore);
  const int64_t y0 = src.ylo();
  std::vector<uint8_t> reached(lent ? static_cast<size_t>(src.yhi() - y0 + 1) : 0);
  bool goOn = false;
  try {
    goOn = chainRows(
        y0, src.yhi(), "Bergplattengenerierung",
        [&](int64_t y) {
          float* row = buffer.local().data();
          obliqueRow(src, k, y, row);
          plateRow(row, n, f);
          raster::streamCopy(dst.row(y, 1), row, static_cast<size_t>(n));
          if (lent) reached[static_cast<size_t>(y - y0)] = 1;
        },
        [](int64_t) {}, [&](int64_t y) { obliqueRow(src, k, y, dst.row(y, 1)); });
  } catch (...) {
    if (lent)
      for (int64_t y = y0; y <= src.yhi(); ++y)
        if (!reached[static_cast<size_t>(y - y0)]) std::copy_n(src.row(y, 1), n, dst.row(y, 1));
    throw;
  }
  return goOn ? Chain::Done : Chain::Stopped;
}

// The light azimuth of channel ch.
double channelAzimuth(const Channel& ch, double A, double D) { return A + ch.sign * D; }

// The colour oblique shading's steps at once under print colour, into store
// 0: per channel the raw shading (through store 0) and its contrast (10..12),
// their join into store 0, the copy into 24 and the normalisation. The channel
// stores are written only when they are kept (GLBTestGeneration); otherwise
// they are freed at the end, after an abort too.
Chain colourObliqueChain(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, double A,
                         double D, double f) {
  if (dstStore != 0 || !chainable(src, srcStore, {0, 10, 11, 12, 24}) || &dst != &relStore(0)) return Chain::Steps;
  const double M = largestMagnitude(src);
  LightTaps k[3];
  for (int i = 0; i < 3; ++i) {
    k[i] = lightTaps(channelAzimuth(kChannels[i], A, D));
    if (!chainSafe(M * k[i].sum * 0.25 * 1.01 * std::max(f, 1.0))) return Chain::Steps;
  }
  const bool keep = GLBTestGeneration != 0;
  // Store 24 keeps the joined channels before their normalisation for the
  // user to look at. Called by the dispatcher in the run generation it is
  // freed when the command ends: then the copy is not made (768 MB less for an
  // 8000 x 8000 model) and the store is free meanwhile.
  const bool copyKept = !CMDScratchDiscarded();
  ImageMatrix& copy = RMMat[24];
  if (!copyKept) DIPBasFreeStore(24);
  try {
    dst.redimNoFill(src.xlo(), src.xhi(), src.ylo(), src.yhi(), 1, 3);
    if (copyKept) copy.redimNoFill(src.xlo(), src.xhi(), src.ylo(), src.yhi(), 1, 3);
    if (keep)
      for (int32_t c = 10; c <= 12; ++c) dimensionLike(RMMat[static_cast<size_t>(c)], src);
  } catch (const std::bad_alloc&) {
    return Chain::Steps;
  }
  // Every element of the target is written from here on, after an abort too.
  DIPBasClaimLentAccu(0);
  for (int i = 0; i < 3; ++i) {
    const Channel& ch = kChannels[i];
    phase(ch.word);
    QRLRotateFilterMatrix(channelAzimuth(ch, A, D));
    RMHeader[0] = RMHeader[static_cast<size_t>(srcStore)];
    RMOccupied[0] = -1;
    raster::status("FIR-Filter: Fertig.");
    RMHeader[static_cast<size_t>(ch.store)] = RMHeader[0];
    RMOccupied[static_cast<size_t>(ch.store)] = -1;
    raster::status("Grauwerttransformation: Fertig.");
    setNorm(ch.store, kRelLightShadow);
  }
  phase("CHROME PROCESS");
  RMHeader[0] = RMHeader[10];
  RMOccupied[0] = -1;
  RMFileName[0] = "<Synthetisiertes RGB-Bild>";
  RMHeader[0].RadMode = "RGB";
  RMHeader[0].ImgNofB = {3, 0};
  HFS().ProgressBar1().setValue(0.0);
  raster::status("RGB-Farbkanalverbindung: fertig.");
  setNorm(0, kRelLightShadow);
  raster::status("Farb-Schräglichtschummerung: Radiometrie normieren ...");
  setNorm(0, kRelLightShadow);
  if (copyKept)
    copyEntries(0, 24);
  else
    copiedText(0, 24);
  const Normalise norm = printColourNorm(0);
  raster::setProgressMax(dst);
  const int64_t n = src.nx();
  raster::PerWorker<std::vector<float>> rows(std::vector<float>(copyKept ? 0 : static_cast<size_t>(3 * n)));
  // Band b of row y of the joined channels: in store 24, or in the cache.
  auto joined = [&](int64_t y, int b) { return copyKept ? copy.row(y, b) : rows.local().data() + (b - 1) * n; };
  // Channel i of row y (the contrast of the raw shading) into band i + 1 of
  // the joined channels and, when kept, into its store.
  auto earlier = [&](int64_t y) {
    for (int i = 0; i < 3; ++i) {
      float* c = joined(y, i + 1);
      obliqueRow(src, k[i], y, c);
      contrastRow(c, c, n, f);
      if (keep) std::copy(c, c + n, RMMat[static_cast<size_t>(kChannels[i].store)].row(y, 1));
    }
  };
  const bool goOn = chainRows(
      src.ylo(), src.yhi(), raster::bandTitle("Grauwertnormierung", 1),
      [&](int64_t y) {
        earlier(y);
        for (int b = 1; b <= 3; ++b) normaliseRow(joined(y, b), dst.row(y, b), n, norm);
      },
      earlier, [&](int64_t y) { std::fill(dst.row(y, 1), dst.row(y, 1) + n, 0.0f); });
  if (goOn) {
    raster::status("Grauwertnormierung: Fertig.");
  } else {
    // Aborted in band I: bands II and III not yet begun.
    std::fill(dst.row(dst.ylo(), 2), dst.row(dst.ylo(), 2) + 2 * n * dst.ny(), 0.0f);
  }
  return Chain::Done;
}

// The colour combination shading's steps at once into store 0: the slope
// pair (25, 26); per channel the raw shading (through store 0), its contrast
// (the control in store 12) and the blend (10, 11, and 0 copied into 12);
// their join into store 0. The join is the last step: an abort leaves it
// aborted after the columns up to the aborting row's number (or the last
// column it reports), the channels complete. The channel stores are written
// only when they are kept (GLBTestGeneration) or after an abort; otherwise
// they are freed at the end.
Chain colourCombiChain(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, double A,
                       double D, double fL, double fS, double fG) {
  if (dstStore != 0 || !chainable(src, srcStore, {0, 10, 11, 12, 25, 26}) || &dst != &relStore(0))
    return Chain::Steps;
  const double M = largestMagnitude(src);
  LightTaps k[3];
  for (int i = 0; i < 3; ++i) {
    k[i] = lightTaps(channelAzimuth(kChannels[i], A, D));
    if (!chainSafe(M * std::max(4.0 * std::max({fL, fS, 1.0}), k[i].sum * 0.25 * 1.01 * std::max(fG, 1.0))))
      return Chain::Steps;
  }
  const bool keep = GLBTestGeneration != 0;
  // The light- and shadow-slope shadings are kept in stores 25 and 26 for
  // the user to look at. Called by the dispatcher in the run generation they
  // are freed when the command ends: then their rows stay in the cache (512
  // MB less for an 8000 x 8000 model) and the stores are free meanwhile.
  const bool slopesKept = !CMDScratchDiscarded();
  ImageMatrix &light = RMMat[25], &shadow = RMMat[26];
  auto dimensionChannels = [&] {
    for (int32_t c = 10; c <= 12; ++c) dimensionLike(RMMat[static_cast<size_t>(c)], src);
  };
  if (!slopesKept) {
    DIPBasFreeStore(25);
    DIPBasFreeStore(26);
  }
  try {
    if (slopesKept) {
      dimensionLike(light, src);
      dimensionLike(shadow, src);
    }
    dst.redimNoFill(src.xlo(), src.xhi(), src.ylo(), src.yhi(), 1, 3);
    if (keep) dimensionChannels();
  } catch (const std::bad_alloc&) {
    return Chain::Steps;
  }
  // Every element of the target is written from here on, after an abort too.
  DIPBasClaimLentAccu(0);
  slopePairEntries(srcStore, slopesKept);
  const FIXHeader slopeHeader = RMHeader[0];  // the pair's, kept or not
  Control w[3];
  for (int i = 0; i < 3; ++i) {
    const Channel& ch = kChannels[i];
    phase(ch.word);
    QRLRotateFilterMatrix(channelAzimuth(ch, A, D));
    controlEntries(srcStore, 12);
    w[i] = controlOf(12);
    const int32_t t = i == 2 ? 0 : ch.store;
    RMHeader[static_cast<size_t>(t)] = slopeHeader;
    RMOccupied[static_cast<size_t>(t)] = -1;
    raster::status("AGAD-Funktion in Bildkoordinaten: Fertig.");
    setNorm(t, kRelPrintColour);
    RMFileName[static_cast<size_t>(t)] = "<Farbkanal " + std::to_string(i + 1) + ">";
    if (i == 2) copyEntries(0, 12);
  }
  phase("CHROME PROCESS");
  HPSetErrorSubtext("Farbkombinationsschummerung: Generierungsfehler");
  FIXErrCode = 0;
  RMHeader[0] = RMHeader[10];
  RMOccupied[0] = -1;
  RMFileName[0] = "<Synthetisiertes RGB-Bild>";
  RMHeader[0].RadMode = "RGB";
  RMHeader[0].ImgNofB = {3, 0};
  raster::setProgressMax(dst);
  const int64_t n = src.nx();
  raster::PerWorker<std::vector<float>> scratch(std::vector<float>(static_cast<size_t>((slopesKept ? 3 : 5) * n)));
  const std::string prewitt = "PREWITT";
  // The slope pair of row y and its three channels (into ch[0..2]).
  auto channels = [&](int64_t y, float* const* ch) {
    float* bx = scratch.local().data();
    float* l = slopesKept ? light.row(y, 1) : bx + 3 * n;
    float* s = slopesKept ? shadow.row(y, 1) : bx + 4 * n;
    slopeRow(src, prewitt, y, l, bx, bx + n);
    contrastRow(l, s, n, fS);
    contrastRow(l, l, n, fL);
    float* c = bx + 2 * n;
    for (int i = 0; i < 3; ++i) {
      obliqueRow(src, k[i], y, c);
      contrastRow(c, c, n, fG);
      blendRow(l, s, c, ch[i], n, w[i]);
    }
  };
  auto channelRows = [&](int64_t y, float** ch) {
    for (int i = 0; i < 3; ++i) ch[i] = RMMat[static_cast<size_t>(10 + i)].row(y, 1);
  };
  const ChainRun run = chainLoop(
      src.ylo(), src.yhi(), "RGB-Farbkanalverbindung",
      [&](int64_t y) {
        float* ch[3];
        if (keep) {
          channelRows(y, ch);
          channels(y, ch);
          for (int i = 0; i < 3; ++i) std::copy(ch[i], ch[i] + n, dst.row(y, i + 1));
        } else {
          for (int i = 0; i < 3; ++i) ch[i] = dst.row(y, i + 1);
          channels(y, ch);
        }
      },
      [](int64_t) {});
  if (run.goOn) {
    HFS().ProgressBar1().setValue(0.0);
    raster::status("RGB-Farbkanalverbindung: fertig.");
    return Chain::Done;
  }
  // The join aborted at its progress call for a column: the channels are
  // complete, the target holds them up to that column. The column is the
  // aborting row's number, or the last the join reports.
  if (!keep) dimensionChannels();
  const int64_t xhi = dst.xhi();
  const int64_t lastReported = xhi - (((xhi % 20) + 20) % 20);
  const int64_t cx = std::min(run.abortRow, lastReported);
  const int64_t kept = cx - dst.xlo() + 1;
  raster::forEachRow(src.ylo(), src.yhi(), [&](int64_t y) {
    float* ch[3];
    channelRows(y, ch);
    if (run.done[static_cast<size_t>(y - src.ylo())] == 0)
      channels(y, ch);
    else if (!keep)
      for (int i = 0; i < 3; ++i) std::copy(dst.row(y, i + 1), dst.row(y, i + 1) + n, ch[i]);
    for (int i = 0; i < 3; ++i) {
      float* out = dst.row(y, i + 1);
      std::copy(ch[i], ch[i] + kept, out);
      std::fill(out + kept, out + n, 0.0f);
    }
  });
  return Chain::Stopped;
}

}  // namespace

void SUBRelSlopeShade(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, double& K) {
  relRecording([&] {
    const double f = contrastFactor(K);
    const char* method = OPTRelGraMod == 1   ? "PUNKTWEISE"
                         : OPTRelGraMod == 2 ? "PREWITT"
                         : OPTRelGraMod == 3 ? "SOBEL"
                                             : "";
    const Chain chain = slopeChain(src, srcStore, dst, dstStore, method, f);
    if (chain == Chain::Stopped) return;
    if (chain == Chain::Steps) {
      rawSlope(src, srcStore, RMMat[24], 24, method);
      RMFileName[24] = "< ...  Rohe Böschungsschummerung>";
      if (relStopped()) return;
      double factor = f, offset = 0.0;
      SUBAriGreyTransform(RMMat[24], 24, dst, dstStore, factor, offset);
      if (relStopped()) return;
    }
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
    const Chain chain = obliqueChain(src, srcStore, dst, dstStore, A, f, native);
    if (chain == Chain::Stopped) return;
    if (chain == Chain::Steps) {
      rawOblique(src, srcStore, RMMat[24], 24, A);
      RMFileName[24] = "< ...  Rohe Schräglichtschummerung>";
      if (relStopped()) return;
      contrast(24, dst, dstStore, f);
      setNorm(dstStore, kRelLightShadow);
      if (relStopped()) return;
      raster::status("Schräglichtschummerung: Radiometrie normieren ...");
      if (!native) toPrintColour(dst, dstStore);
    }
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
    const Chain chain = plateChain(src, srcStore, dst, dstStore, A, f);
    bool goOn = chain == Chain::Done;
    if (chain == Chain::Steps) {
      // The steps write the target in part: an undo copy lent is made whole.
      DIPBasSettleLentAccu();
      rawOblique(src, srcStore, dst, dstStore, A);
      if (relStopped()) return;
      raster::setProgressMax(dst);
      const int64_t n = dst.nx();
      // In place: a row computed ahead of a fault is put back from a copy.
      raster::LoopOptions inPlace;
      inPlace.keep = [&](int64_t y) { return raster::RowSpan{dst.row(y, 1), n}; };
      goOn = raster::rowLoop(dst.ylo(), dst.yhi(), "Bergplattengenerierung", [&](int64_t y) {
        float* row = dst.row(y, 1);
        for (int64_t x = 0; x < n; ++x) {
          const float shadow = -row[x];
          row[x] = static_cast<float>((shadow > 0.0f ? static_cast<double>(shadow) : 0.0) * f);
        }
        return raster::RowSpan{row, n};
      }, inPlace);
    }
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
    if (relStopped()) return;
    const Chain chain = combiChain(src, srcStore, dst, dstStore, A, fL, fS, fG);
    if (chain == Chain::Stopped) return;
    if (chain == Chain::Steps) {
      if (!slopePair(src, srcStore, fL, fS)) return;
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
    }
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
    if (relStopped()) return;
    const Chain chain = native ? Chain::Steps : colourObliqueChain(src, srcStore, dst, dstStore, A, D, f);
    if (chain == Chain::Steps) {
      // The steps write the target in part: an undo copy lent is made whole.
      DIPBasSettleLentAccu();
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
    }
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
    if (relStopped()) return;
    const Chain chain = colourCombiChain(src, srcStore, dst, dstStore, A, D, fL, fS, fG);
    if (chain == Chain::Stopped) return;
    if (chain == Chain::Done) {
      raster::status("Farbkombinationsschummerung: Fertig.");
      setNorm(dstStore, kRelPrintColour);
      freeChannels();
      return;
    }
    DIPBasSettleLentAccu();  // as before the colour oblique shading's steps
    if (!slopePair(src, srcStore, fL, fS)) return;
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
