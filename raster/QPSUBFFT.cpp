// QPSUBFFT: radix-2 Fourier transform of square power-of-two images.
//
// Several columns (rows) go through the one-dimensional transform at once, one
// per vector lane; each lane runs exactly the double-precision operations of
// the single-line transform, so the image result is that of SUBFftLine line
// by line. The rotation factors of a block size come from the rotation
// recurrence once per block size instead of once per block: the same values.
#include "raster/QPSUBFFT.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <string>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QPDIPBAS_stores.h"
#include "platform/dialogs.h"
#include "platform/fault.h"
#include "raster/QPDIPBAS_shape.h"
#include "raster/RasterFrame.h"

#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

constexpr double kTurn = 6.28318530717958;
constexpr int kLanes = 8;
typedef double vd __attribute__((vector_size(kLanes * sizeof(double))));
typedef float vf __attribute__((vector_size(kLanes * sizeof(float))));

inline vd loadWide(const float* p) {
  vf f;
  std::memcpy(&f, p, sizeof f);
  return __builtin_convertvector(f, vd);
}
inline void storeNarrow(float* p, vd v) {
  const vf f = __builtin_convertvector(v, vf);
  std::memcpy(p, &f, sizeof f);
}

// Rotation factors of every block size s = 2, 4, ... N: w_m for m = 0..s/2-1
// start at index s/2 - 1.
struct Twiddles {
  std::vector<double> re, im;
  Twiddles(int64_t N, int16_t direction) : re(static_cast<size_t>(N)), im(static_cast<size_t>(N)) {
    const double theta = direction == 0 ? kTurn : -kTurn;
    for (int64_t s = 2; s <= N; s *= 2) {
      const int64_t h = s / 2;
      const double delta = theta / static_cast<double>(s);
      const double sh = std::sin(delta / 2.0);
      const double alpha = 2.0 * sh * sh, beta = std::sin(delta);
      double wr = 1.0, wi = 0.0;
      for (int64_t m = 0; m < h; ++m) {
        re[static_cast<size_t>(h - 1 + m)] = wr;
        im[static_cast<size_t>(h - 1 + m)] = wi;
        const double nr = wr - (alpha * wr + beta * wi);
        const double ni = wi - (alpha * wi - beta * wr);
        wr = nr;
        wi = ni;
      }
    }
  }
};

// The butterflies of every block size over data already in bit-reversed
// order; T is double (one line) or vd (one line per lane).
template <class T>
__attribute__((always_inline)) inline void butterflies(int64_t N, const Twiddles& tw, T* re, T* im) {
  for (int64_t s = 2; s <= N; s *= 2) {
    const int64_t h = s / 2;
    const double* wr = tw.re.data() + (h - 1);
    const double* wi = tw.im.data() + (h - 1);
    for (int64_t start = 0; start < N; start += s) {
      T* rj = re + start;
      T* ij = im + start;
      T* rk = rj + h;
      T* ik = ij + h;
      for (int64_t m = 0; m < h; ++m) {
        const T ore = rk[m], oim = ik[m];
        const T tr = wr[m] * ore - wi[m] * oim;
        const T ti = wi[m] * ore + wr[m] * oim;
        const T jr = rj[m], ji = ij[m];
        rk[m] = jr - tr;
        ik[m] = ji - ti;
        rj[m] = jr + tr;
        ij[m] = ji + ti;
      }
    }
  }
}

// The lane kernel in the widest vectors the processor has: the same IEEE
// double operations in every width (no fused multiply-adds), so the results
// do not depend on the processor.
__attribute__((target("avx512f"))) void lanesAvx512(int64_t N, const Twiddles& tw, vd* re, vd* im) {
  butterflies<vd>(N, tw, re, im);
}
__attribute__((target("avx2"))) void lanesAvx2(int64_t N, const Twiddles& tw, vd* re, vd* im) {
  butterflies<vd>(N, tw, re, im);
}
void lanesBase(int64_t N, const Twiddles& tw, vd* re, vd* im) { butterflies<vd>(N, tw, re, im); }

using LaneKernel = void (*)(int64_t, const Twiddles&, vd*, vd*);
LaneKernel laneKernel() {
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f")) return lanesAvx512;
  if (__builtin_cpu_supports("avx2")) return lanesAvx2;
  return lanesBase;
}

// Everything one image transform needs besides the stores.
struct Plan {
  int64_t N;
  uint8_t bits;
  std::vector<int32_t> rev;  // bit-reversed index
  Twiddles first, rows;      // column pass (caller's direction), row pass (always 0)
  bool scale;                // the column pass divides by N^2
  Plan(int64_t n, int16_t direction)
      : N(n), bits(SUBFftLog2(static_cast<int32_t>(n))), rev(static_cast<size_t>(n)), first(n, direction), rows(n, 0),
        scale(direction != 0) {
    for (int64_t i = 0; i < n; ++i) rev[static_cast<size_t>(i)] = SUBFftBitReverse(static_cast<int32_t>(i), bits);
  }
};

// ((i - N/2) mod N) + 1: the centred position of index i, and its inverse.
inline int64_t centred(int64_t i, int64_t N) { return ((i - N / 2) % N + N) % N + 1; }

}  // namespace

uint8_t SUBFftLog2(int32_t N) {
  for (uint8_t e = 0; e <= 16; ++e)
    if (N & (int32_t{1} << e)) return e;
  return 0;
}

bool SUBFftIsPowerOf2(int32_t N) {
  for (int e = 1; e <= 26; ++e)
    if (N == (int32_t{1} << e)) return true;
  return false;
}

int32_t SUBFftBitReverse(int32_t index, uint8_t bits) {
  uint32_t in = static_cast<uint32_t>(index), out = 0;
  for (uint8_t b = 0; b < bits; ++b) {
    out = (out << 1) | (in & 1u);
    in >>= 1;
  }
  return static_cast<int32_t>(out);
}

void SUBFftLine(int32_t N, const std::vector<double>& inRe, const std::vector<double>& inIm, std::vector<double>& outRe,
                std::vector<double>& outIm, int16_t direction, uint8_t& error) {
  error = 0;
  if (N < 2 || !SUBFftIsPowerOf2(N) || N > (1 << 16)) {
    error = 201;
    return;
  }
  if (inRe.size() < static_cast<size_t>(N) || inIm.size() < static_cast<size_t>(N))
    platform::raiseFault(platform::kFaultSubscript);
  outRe.assign(static_cast<size_t>(N), 0.0);
  outIm.assign(static_cast<size_t>(N), 0.0);
  const uint8_t b = SUBFftLog2(N);
  for (int32_t i = 0; i < N; ++i) {
    const auto r = static_cast<size_t>(SUBFftBitReverse(i, b));
    outRe[r] = inRe[static_cast<size_t>(i)];
    outIm[r] = inIm[static_cast<size_t>(i)];
  }
  const Twiddles tw(N, direction);
  butterflies<double>(N, tw, outRe.data(), outIm.data());
  if (direction != 0) {
    const double nn = static_cast<double>(N) * static_cast<double>(N);
    for (int32_t i = 0; i < N; ++i) {
      outRe[static_cast<size_t>(i)] /= nn;
      outIm[static_cast<size_t>(i)] /= nn;
    }
  }
}

void SUBFftCheckSize(const ImageMatrix&, int32_t srcStore) {
  raster::requireStore(srcStore);
  const int32_t N = RMHeader[srcStore].ImgXXXX.lo, M = RMHeader[srcStore].ImgYYYY.lo;
  if (!SUBFftIsPowerOf2(N)) FIXErrCode = 19;
  if (!SUBFftIsPowerOf2(M)) FIXErrCode = 19;
  if (N != M) FIXErrCode = 18;
  if (FIXErrCode != 0) {
    raster::status("Prüfung Bildgröße: Bild nicht quadratisch und/oder nicht zweierpotenzgroß");
    if (GLBTestGeneration != 0)
      platform::MsgBox("Bild nicht quadratisch und/oder nicht zweierpotenzgroß", platform::kMbOK, "Prüfung Bildgröße");
  } else {
    raster::status("Prüfung Bildgröße: OK.");
  }
}

void SUBFftTransform(ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, int16_t direction) {
  const std::string title = direction == -1 ? "Inverse Fouriertransformation" : "Fouriertransformation";
  const bool inverse = direction != 0;
  raster::requireStore(srcStore);
  raster::requireStore(dstStore);
  SUBFftCheckSize(src, srcStore);
  if (FIXErrCode != 0) return;
  const int64_t N = RMHeader[srcStore].ImgXXXX.lo;
  // The header must not promise more than the array holds; the source, the
  // target and the column store 31 must be three stores.
  raster::requireArray(src);
  if (src.blo() != 1 || src.xlo() > 1 || src.xhi() < N || src.ylo() > 1 || src.yhi() < N)
    platform::raiseFault(platform::kFaultSubscript);
  if (srcStore == dstStore || srcStore == 31 || dstStore == 31 || &src == &dst || &src == &RMMat[31] ||
      &dst == &RMMat[31])
    platform::raiseFault(platform::kFaultInvalidCall);
  if (src.bhi() < 2) {
    int32_t two = 2;
    DIPBasSetBandCount(src, srcStore, two);
    if (FIXErrCode != 0 || src.bhi() < 2) return;
  }

  // Target and store 31: the source's header and bounds, two bands, all 0.
  FIXHeader h = RMHeader[srcStore];
  h.ImgDTyp = "SINGLE";
  h.RadMode = "MONO";
  h.ImgNofB = {2, 0};
  ImageMatrix& mid = RMMat[31];
  dst.redim(src.xlo(), src.xhi(), src.ylo(), src.yhi(), 1, 2, 0.0f);
  RMHeader[dstStore] = h;
  RMOccupied[dstStore] = -1;
  mid.redim(src.xlo(), src.xhi(), src.ylo(), src.yhi(), 1, 2, 0.0f);
  RMHeader[31] = h;
  RMOccupied[31] = -1;
  HFS().ProgressBar1().setMax(static_cast<double>(N) / 20.0);

  const Plan plan(N, direction);
  const double nn = static_cast<double>(N) * static_cast<double>(N);
  // Line buffers of kLanes lanes, aligned for the widest vector loads.
  std::vector<double> store(static_cast<size_t>(2 * N + 1) * kLanes);
  const auto at = reinterpret_cast<uintptr_t>(store.data());
  vd* re = reinterpret_cast<vd*>((at + sizeof(vd) - 1) / sizeof(vd) * sizeof(vd));
  vd* im = re + N;
  const int64_t lanesOf = std::min<int64_t>(kLanes, N);
  static const LaneKernel lanes = laneKernel();

  // Column pass into store 31: kLanes columns at a time.
  const std::string pass1 = title + ", Pass 1/2, Band I";
  for (int64_t i0 = 0; i0 < N; i0 += lanesOf) {
    int64_t col[kLanes];
    for (int64_t l = 0; l < lanesOf; ++l) col[l] = (inverse ? centred(i0 + l, N) : i0 + l + 1) - src.xlo();
    // A full group: one vector store; read as one vector when its columns are
    // adjacent in the source (the inverse's centred columns from N = 2 kLanes on).
    const bool whole = lanesOf == kLanes;
    const bool adjacent = whole && (!inverse || N >= 2 * kLanes);
    platform::fpClear();
    for (int64_t j = 0; j < N; ++j) {
      const int64_t y = inverse ? centred(j, N) : j + 1;
      const float* b1 = src.row(y, 1);
      const float* b2 = src.row(y, 2);
      vd r{}, m{};
      if (adjacent) {
        r = loadWide(b1 + col[0]);
        m = loadWide(b2 + col[0]);
      } else {
        for (int64_t l = 0; l < lanesOf; ++l) {
          r[l] = b1[col[l]];
          m[l] = b2[col[l]];
        }
      }
      re[static_cast<size_t>(plan.rev[static_cast<size_t>(j)])] = r;
      im[static_cast<size_t>(plan.rev[static_cast<size_t>(j)])] = m;
    }
    lanes(N, plan.first, re, im);
    if (plan.scale)
      for (int64_t k = 0; k < N; ++k) {
        re[static_cast<size_t>(k)] /= nn;
        im[static_cast<size_t>(k)] /= nn;
      }
    for (int64_t k = 0; k < N; ++k) {
      float* o1 = mid.row(k + 1, 1) + (i0 + 1 - mid.xlo());
      float* o2 = mid.row(k + 1, 2) + (i0 + 1 - mid.xlo());
      const vd r = re[static_cast<size_t>(k)], m = im[static_cast<size_t>(k)];
      if (whole) {
        storeNarrow(o1, r);
        storeNarrow(o2, m);
      } else {
        for (int64_t l = 0; l < lanesOf; ++l) {
          o1[l] = static_cast<float>(r[l]);
          o2[l] = static_cast<float>(m[l]);
        }
      }
    }
    platform::fpCheck();
    for (int64_t l = 0; l < lanesOf; ++l)
      if (DIPBasProgress(static_cast<int32_t>(i0 + l), pass1) == -1) return;
  }

  // Row pass into the target: kLanes rows at a time, written and polled row
  // by row so that an abort leaves exactly the rows before it.
  HFS().ProgressBar1().setMax(static_cast<double>(N) / 20.0);
  const std::string pass2 = title + ", Pass 2/2, Band I";
  std::vector<int64_t> target(static_cast<size_t>(N));  // column of element k
  for (int64_t k = 0; k < N; ++k)
    target[static_cast<size_t>(k)] = (inverse ? (N - k) % N + 1 : centred(k, N)) - dst.xlo();
  for (int64_t l0 = 0; l0 < N; l0 += lanesOf) {
    const float* p1[kLanes];
    const float* p2[kLanes];
    for (int64_t l = 0; l < lanesOf; ++l) {
      p1[l] = mid.row(l0 + l + 1, 1) + (1 - mid.xlo());
      p2[l] = mid.row(l0 + l + 1, 2) + (1 - mid.xlo());
    }
    platform::fpClear();
    for (int64_t j = 0; j < N; ++j) {
      vd r{}, m{};
      for (int64_t l = 0; l < lanesOf; ++l) {
        r[l] = p1[l][j];
        m[l] = p2[l][j];
      }
      re[static_cast<size_t>(plan.rev[static_cast<size_t>(j)])] = r;
      im[static_cast<size_t>(plan.rev[static_cast<size_t>(j)])] = m;
    }
    // Lane l of element k lives at [k * kLanes + l].
    const double* rd = reinterpret_cast<const double*>(re);
    const double* id = reinterpret_cast<const double*>(im);
    lanes(N, plan.rows, re, im);
    for (int64_t l = 0; l < lanesOf; ++l) {
      const int64_t y = inverse ? l0 + l + 1 : centred(l0 + l, N);
      float* o1 = dst.row(y, 1);
      float* o2 = dst.row(y, 2);
      for (int64_t k = 0; k < N; ++k) {
        o1[target[static_cast<size_t>(k)]] = static_cast<float>(rd[k * kLanes + l]);
        o2[target[static_cast<size_t>(k)]] = static_cast<float>(id[k * kLanes + l]);
      }
      if (platform::fpFaulted()) {
        // A value beyond the single range: the row counts as not written.
        for (int64_t k = 0; k < N; ++k) o1[target[static_cast<size_t>(k)]] = o2[target[static_cast<size_t>(k)]] = 0.0f;
        platform::fpCheck();
      }
      if (DIPBasProgress(static_cast<int32_t>(l0 + l), pass2) == -1) return;
    }
  }
  platform::StatusSink& s = HFS().Text2();
  s.setText(title + " wurde durchlaufen. Fehlercode:" + std::to_string(FIXErrCode));
  s.refresh();
}

void SUBFftToComplex(const ImageMatrix&, int32_t srcStore, ImageMatrix& dst, int32_t dstStore) {
  raster::requireStore(srcStore);
  raster::requireStore(dstStore);
  DIPBasCopyArray(srcStore, dstStore);
  if (FIXErrCode != 0) return;
  raster::requireArray(dst);
  if (dst.bhi() < 2) {
    int32_t two = 2;
    DIPBasSetBandCount(dst, dstStore, two);
    if (FIXErrCode != 0 || dst.bhi() < 2) return;
  }
  for (int64_t y = dst.ylo(); y <= dst.yhi(); ++y) std::fill(dst.row(y, 2), dst.row(y, 2) + dst.nx(), 0.0f);
}

void SUBFftHelp() {
  platform::MsgBox(
      "- Für die Fouriertransformation müssen die Bilder quadratisch sein\r\n"
      "- Die Spalten- und Zeilenzahlen müssen Zweierpotenzen sein\r\n"
      "- Band 1 ist der Realteil, Band 2 der Imaginärteil\r\n"
      "- Man speichere Fouriertransformierte als zweibandige MONO-Bilder mit dem Datentyp Single. \r\n",
      platform::kMbOK, "Fouriertransformation");
}
