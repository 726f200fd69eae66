// "Rangordnungsfilter": minimum, median or maximum under a window shape.
//
// Minimum and maximum: a square, a row or a column goes through one vertical
// fold over the window's rows and one horizontal fold over its columns (both
// column-parallel); the other shapes fold the window list entry by entry over
// the whole output row. Either way every step keeps the earlier value of two
// equal ones, which is the list scan's result; only the sign of a zero can
// depend on the order of the two folds, and a band holding -0.0 has its zero
// results of the square checked against the list order.
//
// Median: windows of up to 128 entries run a selection network over integer
// sort keys, four neighbouring pixels at once; larger ones rank the values of
// a piece of the row's band of source rows and slide the window along it in a
// Fenwick tree of those ranks, adding and removing only the pixels that enter
// and leave it.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "core/QDGLOBAL.h"
#include "core/QPDIPBAS_stores.h"
#include "platform/text.h"
#include "raster/QPSUBFIL_rank.h"
#include "raster/RasterFrame.h"
#include "raster/RasterSimd.h"

namespace {

using raster::simd::load4;
using raster::simd::splat4;
using raster::simd::store4;
using raster::simd::vf4;
using raster::simd::vi4;

// ---- sort keys --------------------------------------------------------------------------
// A signed integer whose order is the order of the values; every NaN above +inf
// (a NaN has one place in the sort), -0.0 just below +0.0.
inline int32_t sortKey(float v) {
  uint32_t u;
  std::memcpy(&u, &v, 4);
  if ((u & 0x7FFFFFFFu) > 0x7F800000u) return INT32_MAX;
  return (u & 0x80000000u) ? static_cast<int32_t>(u ^ 0x7FFFFFFFu) : static_cast<int32_t>(u);
}
inline float fromKey(int32_t k) {
  const uint32_t u = k < 0 ? (static_cast<uint32_t>(k) ^ 0x7FFFFFFFu) : static_cast<uint32_t>(k);
  float v;
  std::memcpy(&v, &u, 4);
  return v;
}

// ---- minimum and maximum ------------------------------------------------------------
// acc[i] takes s[i] when s[i] is strictly smaller (larger): equal values and
// NaN never replace.
template <bool Max>
void foldInto(float* acc, const float* s, int64_t n) {
  int64_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const vf4 a = load4(acc + i), v = load4(s + i);
    if constexpr (Max) store4(acc + i, v > a ? v : a);
    else store4(acc + i, v < a ? v : a);
  }
  for (; i < n; ++i) {
    if constexpr (Max) acc[i] = s[i] > acc[i] ? s[i] : acc[i];
    else acc[i] = s[i] < acc[i] ? s[i] : acc[i];
  }
}

// out[i] = the first extreme of in[i .. i + w - 1] (w >= 1), by doubling:
// spans of 1, 2, 4 ... and one overlapping pair at the end. The left span wins
// ties, so the first of equal values is kept. tmp holds n + w floats.
template <bool Max>
void slidingExtreme(const float* in, int64_t n, int32_t w, float* out, float* tmp) {
  const int64_t len = n + w - 1;
  std::memcpy(tmp, in, static_cast<size_t>(len) * sizeof(float));
  int32_t p = 1;
  int64_t valid = len;  // tmp[i] covers in[i .. i + p - 1] for i < valid
  while (2 * p <= w) {
    valid -= p;
    // tmp[i] = pick(tmp[i], tmp[i + p]); ascending i reads only unchanged cells.
    int64_t i = 0;
    for (; i + 4 <= valid; i += 4) {
      const vf4 a = load4(tmp + i), b = load4(tmp + i + p);
      if constexpr (Max) store4(tmp + i, b > a ? b : a);
      else store4(tmp + i, b < a ? b : a);
    }
    for (; i < valid; ++i) {
      if constexpr (Max) tmp[i] = tmp[i + p] > tmp[i] ? tmp[i + p] : tmp[i];
      else tmp[i] = tmp[i + p] < tmp[i] ? tmp[i + p] : tmp[i];
    }
    p *= 2;
  }
  const int32_t q = w - p;  // 0 when w is a power of two
  int64_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const vf4 a = load4(tmp + i), b = load4(tmp + i + q);
    if constexpr (Max) store4(out + i, b > a ? b : a);
    else store4(out + i, b < a ? b : a);
  }
  for (; i < n; ++i) {
    if constexpr (Max) out[i] = tmp[i + q] > tmp[i] ? tmp[i + q] : tmp[i];
    else out[i] = tmp[i + q] < tmp[i] ? tmp[i + q] : tmp[i];
  }
}

bool holdsNegativeZero(const ImageMatrix& m, int64_t band) {
  const float* p = m.row(m.ylo(), band);
  const int64_t n = m.nx() * m.ny();
  for (int64_t i = 0; i < n; ++i)
    if (p[i] == 0.0f && std::signbit(p[i])) return true;
  return false;
}

// ---- median -----------------------------------------------------------------------------
// Window changes from column x to x + 1: the pixel dx = e of row dy changes its
// multiplicity by delta.
struct Slide {
  int32_t dy, e, delta;
};

std::vector<Slide> slideOf(const RankWindow& w, int32_t dxMin, int32_t dxMax, int32_t dyMin, int32_t dyMax) {
  std::vector<Slide> out;
  const int32_t span = dxMax - dxMin + 3;
  std::vector<int32_t> mult(static_cast<size_t>(span));
  for (int32_t dy = dyMin; dy <= dyMax; ++dy) {
    std::fill(mult.begin(), mult.end(), 0);
    for (size_t k = 0; k < w.dx.size(); ++k)
      if (w.dy[k] == dy) ++mult[static_cast<size_t>(w.dx[k] - dxMin + 1)];
    // New multiplicity of pixel x + 1 + e is m(e), the old one m(e + 1).
    for (int32_t e = dxMin - 1; e <= dxMax; ++e) {
      const int32_t d = mult[static_cast<size_t>(e - dxMin + 1)] - mult[static_cast<size_t>(e - dxMin + 2)];
      if (d != 0) out.push_back({dy, e, d});
    }
  }
  return out;
}

// Stable LSD radix sort of 64-bit items by their upper 32 bits.
void radixByHigh(std::vector<uint64_t>& a, std::vector<uint64_t>& tmp) {
  const size_t n = a.size();
  tmp.resize(n);
  std::array<uint32_t, 256> count;
  for (int sh = 32; sh < 64; sh += 8) {
    count.fill(0u);
    for (size_t i = 0; i < n; ++i) ++count[static_cast<size_t>((a[i] >> sh) & 0xFFu)];
    uint32_t sum = 0;
    for (auto& c : count) {
      const uint32_t t = c;
      c = sum;
      sum += t;
    }
    for (size_t i = 0; i < n; ++i) tmp[count[static_cast<size_t>((a[i] >> sh) & 0xFFu)]++] = a[i];
    a.swap(tmp);
  }
}

// Working lists of one row. Every row kernel takes one from the call's pool
// and gives it back, so rows that run at the same time never share one and a
// long row loop does not allocate and free them row after row.
struct RowScratch {
  std::vector<int32_t> keys, rank, tree, buf;
  std::vector<int64_t> at;
  std::vector<uint64_t> items, tmp;
  std::vector<float> value, col, ext;
  std::vector<vi4> wire;
};

class ScratchPool {
 public:
  std::unique_ptr<RowScratch> take() {
    std::lock_guard<std::mutex> lock(m_);
    if (free_.empty()) return std::make_unique<RowScratch>();
    std::unique_ptr<RowScratch> s = std::move(free_.back());
    free_.pop_back();
    return s;
  }
  void give(std::unique_ptr<RowScratch> s) {
    std::lock_guard<std::mutex> lock(m_);
    free_.push_back(std::move(s));
  }

 private:
  std::mutex m_;
  std::vector<std::unique_ptr<RowScratch>> free_;
};

// Window counts up to this select per pixel through a network; larger ones
// slide ranks.
constexpr size_t kSelectLimit = 128;
// Output columns per piece of a sliding median row.
constexpr int64_t kPiece = 256;

// A comparator network that leaves the k-th smallest of `count` keys on wire
// k: Batcher's odd-even merge sort of the next power of two (the extra wires
// hold the largest key), cut down to the comparators that wire k depends on.
struct SelectNet {
  int32_t wires = 0;
  std::vector<std::pair<int32_t, int32_t>> cmp;
};

SelectNet selectNetwork(size_t count, size_t k) {
  SelectNet net;
  int32_t P = 1;
  while (static_cast<size_t>(P) < count) P *= 2;
  net.wires = P;
  std::vector<std::pair<int32_t, int32_t>> all;
  for (int32_t p = 1; p < P; p *= 2)
    for (int32_t q = p; q >= 1; q /= 2)
      for (int32_t j = q % p; j + q < P; j += 2 * q)
        for (int32_t i = 0; i < q && i + j + q < P; ++i)
          if ((i + j) / (2 * p) == (i + j + q) / (2 * p)) all.push_back({i + j, i + j + q});
  std::vector<char> needed(static_cast<size_t>(P), 0);
  needed[k] = 1;
  std::vector<std::pair<int32_t, int32_t>> kept;
  for (auto it = all.rbegin(); it != all.rend(); ++it)
    if (needed[static_cast<size_t>(it->first)] || needed[static_cast<size_t>(it->second)]) {
      needed[static_cast<size_t>(it->first)] = needed[static_cast<size_t>(it->second)] = 1;
      kept.push_back(*it);
    }
  net.cmp.assign(kept.rbegin(), kept.rend());
  return net;
}

struct RankPlan {
  RankKind kind;
  RankShape shape;
  RankWindow w;
  int32_t dxMin, dxMax, dyMin, dyMax;
  std::vector<Slide> slide;
  SelectNet net;
};

// Output columns x0 .. x0 + n - 1 of a median row by sliding the window in a
// Fenwick tree over the ranks of every pixel of the band of source rows.
void slideMedian(const RankPlan& P, const ImageMatrix& src, int64_t band, int64_t y, int64_t x0, int64_t n,
                 float* out, RowScratch& S) {
  const size_t count = P.w.dx.size();
  const size_t k = count / 2;
  const int64_t cx0 = x0 + P.dxMin, ncols = n - 1 + (P.dxMax - P.dxMin) + 1;
  const int64_t nrows = P.dyMax - P.dyMin + 1;
  const size_t total = static_cast<size_t>(nrows * ncols);
  std::vector<uint64_t>& items = S.items;
  items.resize(total);
  for (int64_t j = 0; j < nrows; ++j) {
    const float* s = src.row(y + P.dyMin + j, band) + (cx0 - src.xlo());
    for (int64_t i = 0; i < ncols; ++i) {
      const uint32_t key = static_cast<uint32_t>(sortKey(s[i])) ^ 0x80000000u;
      items[static_cast<size_t>(j * ncols + i)] = (uint64_t{key} << 32) | static_cast<uint64_t>(j * ncols + i);
    }
  }
  radixByHigh(items, S.tmp);
  std::vector<int32_t>& rank = S.rank;
  std::vector<float>& value = S.value;
  rank.resize(total);
  value.resize(total);
  for (size_t p = 0; p < total; ++p) {
    const auto idx = static_cast<int64_t>(items[p] & 0xFFFFFFFFu);
    rank[static_cast<size_t>(idx)] = static_cast<int32_t>(p);
    value[p] = src.row(y + P.dyMin + idx / ncols, band)[cx0 + idx % ncols - src.xlo()];
  }
  // Fenwick tree of window multiplicities over the ranks.
  std::vector<int32_t>& tree = S.tree;
  tree.assign(total + 1, 0);
  const auto add = [&](size_t p, int32_t d) {
    for (size_t i = p + 1; i <= total; i += i & (~i + 1)) tree[i] += d;
  };
  size_t top = 1;
  while (top * 2 <= total) top *= 2;
  const auto kth = [&](size_t want) {
    size_t pos = 0;
    for (size_t step = top; step; step >>= 1) {
      const size_t nx = pos + step;
      if (nx <= total && static_cast<size_t>(tree[nx]) <= want) {
        pos = nx;
        want -= static_cast<size_t>(tree[nx]);
      }
    }
    return pos;
  };
  const auto rankAt = [&](int32_t dy, int64_t col) {  // col relative to cx0
    return static_cast<size_t>(rank[static_cast<size_t>((dy - P.dyMin) * ncols + col)]);
  };
  for (size_t e = 0; e < count; ++e) add(rankAt(P.w.dy[e], P.w.dx[e] - P.dxMin), 1);
  out[0] = value[kth(k)];
  for (int64_t i = 1; i < n; ++i) {
    // Column i (relative to x0) is x0 + i; its pixel dx = e sits at i + e - dxMin from cx0.
    for (const Slide& s : P.slide) add(rankAt(s.dy, i + s.e - P.dxMin), s.delta);
    out[i] = value[kth(k)];
  }
}


// One output row of the median, columns x0..x1 (n >= 1).
void medianRow(const RankPlan& P, const ImageMatrix& src, int64_t band, int64_t y, int64_t x0, int64_t n,
               float* out, RowScratch& S) {
  const size_t count = P.w.dx.size();
  const size_t k = count / 2;
  const int64_t cx0 = x0 + P.dxMin, ncols = n - 1 + (P.dxMax - P.dxMin) + 1;
  const int64_t nrows = P.dyMax - P.dyMin + 1;
  if (count <= kSelectLimit) {
    std::vector<int32_t>& keys = S.keys;
    keys.resize(static_cast<size_t>(nrows * ncols));
    for (int64_t j = 0; j < nrows; ++j) {
      const float* s = src.row(y + P.dyMin + j, band) + (cx0 - src.xlo());
      int32_t* d = keys.data() + j * ncols;
      for (int64_t i = 0; i < ncols; ++i) d[i] = sortKey(s[i]);
    }
    std::vector<int64_t>& at = S.at;
    at.resize(count);
    for (size_t e = 0; e < count; ++e) at[e] = (P.w.dy[e] - P.dyMin) * ncols + (P.w.dx[e] - P.dxMin);
    // Four neighbouring pixels at once: entry e of pixels i..i+3 is one load.
    std::vector<vi4>& wire = S.wire;
    wire.assign(static_cast<size_t>(P.net.wires), vi4{INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX});
    int64_t i = 0;
    for (; i + 4 <= n; i += 4) {
      const int32_t* base = keys.data() + i;
      for (size_t e = 0; e < count; ++e) std::memcpy(&wire[e], base + at[e], sizeof(vi4));
      for (const auto& [a, b] : P.net.cmp) {
        const vi4 u = wire[static_cast<size_t>(a)], v = wire[static_cast<size_t>(b)];
        const vi4 lt = u < v;
        wire[static_cast<size_t>(a)] = lt ? u : v;
        wire[static_cast<size_t>(b)] = lt ? v : u;
      }
      for (int l = 0; l < 4; ++l) out[i + l] = fromKey(wire[k][l]);
    }
    std::vector<int32_t>& buf = S.buf;
    buf.resize(count);
    for (; i < n; ++i) {
      const int32_t* base = keys.data() + i;
      for (size_t e = 0; e < count; ++e) buf[e] = base[at[e]];
      std::nth_element(buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(k), buf.end());
      out[i] = fromKey(buf[k]);
    }
    return;
  }
  // The row in pieces, so that the ranks and the tree of a piece stay in the cache.
  for (int64_t done = 0; done < n; done += kPiece) slideMedian(P, src, band, y, x0 + done, std::min(kPiece, n - done), out + done, S);
}

// One output row of the minimum or maximum.
template <bool Max>
void extremeRow(const RankPlan& P, const ImageMatrix& src, int64_t band, int64_t y, int64_t x0, int64_t n,
                float* out, bool checkZeroSign, RowScratch& S) {
  const float start = Max ? -1e38f : 1e38f;
  const bool separable = P.shape == RankShape::QUADRATIC || P.shape == RankShape::HORIZONTAL ||
                         P.shape == RankShape::VERTICAL;
  if (!separable) {
    std::fill(out, out + n, start);
    for (size_t e = 0; e < P.w.dx.size(); ++e)
      foldInto<Max>(out, src.row(y + P.w.dy[e], band) + (x0 + P.w.dx[e] - src.xlo()), n);
    return;
  }
  // Vertical fold of the window's rows over all columns the row needs, then
  // the horizontal extreme over the window's width.
  const int32_t width = P.dxMax - P.dxMin + 1;
  const int64_t ncols = n + width - 1;
  std::vector<float>& col = S.col;
  col.assign(static_cast<size_t>(ncols), start);
  S.ext.resize(static_cast<size_t>(ncols + 8));
  for (int32_t dy = P.dyMin; dy <= P.dyMax; ++dy)
    foldInto<Max>(col.data(), src.row(y + dy, band) + (x0 + P.dxMin - src.xlo()), ncols);
  slidingExtreme<Max>(col.data(), n, width, out, S.ext.data());
  if (!checkZeroSign) return;
  // A zero result: the sign of the first zero in list order (rows outer).
  for (int64_t i = 0; i < n; ++i) {
    if (out[i] != 0.0f) continue;
    bool found = false;
    for (int32_t dy = P.dyMin; dy <= P.dyMax && !found; ++dy) {
      const float* s = src.row(y + dy, band) + (x0 + i + P.dxMin - src.xlo());
      for (int32_t d = 0; d < width; ++d)
        if (s[d] == 0.0f) {
          out[i] = s[d];
          found = true;
          break;
        }
    }
  }
}

}  // namespace

RankShape SUBFilRankShape(const std::string& text) {
  const std::string t = platform::toUpper(text);
  const auto has = [&](const char* k) { return t.find(k) != std::string::npos; };
  RankShape s = RankShape::QUADRATIC;
  if (has("ROUNDED")) s = RankShape::ROUNDED;
  if (has("RUND")) s = RankShape::ROUNDED;
  if (has("CIRCLE")) s = RankShape::ROUNDED;
  if (has("HORIZONTAL")) s = RankShape::HORIZONTAL;
  if (has("VERTICAL")) s = RankShape::VERTICAL;
  if (has("DIAGONAL")) s = RankShape::DIAGONAL;
  if (has("ANTIDIAGONAL")) s = RankShape::ANTIDIAGONAL;
  if (has("CROSSED")) s = RankShape::CROSSED;
  if (has("OCTAGONIC")) s = RankShape::OCTAGONIC;
  return s;
}

RankKind SUBFilRankKind(const std::string& text) {
  const std::string t = platform::toUpper(text);
  RankKind k = RankKind::Minimum;
  if (t.find("MIN") != std::string::npos) k = RankKind::Minimum;
  if (t.find("MEDIAN") != std::string::npos) k = RankKind::Median;
  if (t.find("MAX") != std::string::npos) k = RankKind::Maximum;
  return k;
}

RankWindow SUBFilRankWindow(int32_t N, RankShape shape) {
  RankWindow w;
  const int32_t m = std::clamp(N, 1, 33);
  w.r = (m - 1) / 2;
  w.even = int64_t{N} != 2 * int64_t{w.r} + 1;
  const int32_t r = w.r, hi = w.even ? r + 1 : r;
  const double c = w.even ? 0.5 : 0.0;
  const int32_t h = static_cast<int32_t>(std::nearbyint(r / 2.0));
  const float limit = static_cast<float>(r + (w.even ? 0.83 : 0.33));
  const auto put = [&](int32_t dx, int32_t dy) {
    w.dx.push_back(dx);
    w.dy.push_back(dy);
  };
  for (int32_t dy = -r; dy <= hi; ++dy)
    for (int32_t dx = -r; dx <= hi; ++dx) {
      switch (shape) {
        case RankShape::QUADRATIC: put(dx, dy); break;
        case RankShape::ROUNDED: {
          const double d = std::sqrt((c - dx) * (c - dx) + (c - dy) * (c - dy));
          if (static_cast<float>(d) < limit) put(dx, dy);
          break;
        }
        case RankShape::HORIZONTAL: if (dy == 0) put(dx, dy); break;
        case RankShape::VERTICAL: if (dx == 0) put(dx, dy); break;
        case RankShape::DIAGONAL: if (dx == dy) put(dx, dy); break;
        case RankShape::ANTIDIAGONAL: if (dx == -dy) put(dx, dy); break;
        case RankShape::CROSSED: if (dx == 0 || dy == 0) put(dx, dy); break;
        case RankShape::OCTAGONIC:
          // An outline: an offset meeting two or three tests stands that often.
          if (std::abs(dx) == r && std::abs(dy) <= h) put(dx, dy);
          if (std::abs(dy) == r && std::abs(dx) <= h) put(dx, dy);
          if (std::abs(dx) + std::abs(dy) == 3 * h) put(dx, dy);
          break;
      }
    }
  return w;
}

void SUBFilRank(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, int32_t N,
                const std::string& text) {
  // The trap works the other way round: none in normal use, silent in the
  // test generation mode.
  raster::runOperation(raster::FaultStyle::Silent, "", GLBTestGeneration != 0, [&] {
    RankPlan P;
    P.shape = SUBFilRankShape(text);
    raster::prepareTarget(src, srcStore, dst, dstStore);
    raster::setProgressMax(dst);
    if (N < 2) {
      DIPBasCopyArray(srcStore, dstStore);
      return;
    }
    P.w = SUBFilRankWindow(N, P.shape);
    P.kind = SUBFilRankKind(text);
    const auto [dxLo, dxHi] = std::minmax_element(P.w.dx.begin(), P.w.dx.end());
    const auto [dyLo, dyHi] = std::minmax_element(P.w.dy.begin(), P.w.dy.end());
    P.dxMin = *dxLo;
    P.dxMax = *dxHi;
    P.dyMin = *dyLo;
    P.dyMax = *dyHi;
    if (P.kind == RankKind::Median) {
      if (P.w.dx.size() <= kSelectLimit) P.net = selectNetwork(P.w.dx.size(), P.w.dx.size() / 2);
      else P.slide = slideOf(P.w, P.dxMin, P.dxMax, P.dyMin, P.dyMax);
    }

    const int32_t r = P.w.r;
    const int64_t x0 = src.xlo() + r + 1, x1 = src.xhi() - r - 1, n = x1 - x0 + 1;
    const std::string sizeText = std::to_string(N) + "*" + std::to_string(N);
    ScratchPool pool;
    const std::string name = text + "-Filter, " + std::to_string(P.w.dx.size()) + " Pixel aus " + sizeText;
    for (int64_t band = src.blo(); band <= src.bhi(); ++band) {
      const std::string title = raster::bandTitle(name, band);
      const bool zeroSign = P.kind != RankKind::Median && P.shape == RankShape::QUADRATIC && holdsNegativeZero(src, band);
      const auto kernel = [&](int64_t y) {
        if (n <= 0) return raster::RowSpan{};
        float* out = dst.row(y, band) + (x0 - dst.xlo());
        std::unique_ptr<RowScratch> S = pool.take();
        switch (P.kind) {
          case RankKind::Minimum: extremeRow<false>(P, src, band, y, x0, n, out, zeroSign, *S); break;
          case RankKind::Maximum: extremeRow<true>(P, src, band, y, x0, n, out, zeroSign, *S); break;
          case RankKind::Median: medianRow(P, src, band, y, x0, n, out, *S); break;
        }
        pool.give(std::move(S));
        // Only comparisons ran: a NaN compared is no invalid operation here.
        platform::fpClear();
        return raster::RowSpan{};
      };
      bool goOn;
      if (P.kind == RankKind::Median) {
        goOn = raster::rowLoop(src.ylo() + r + 1, src.yhi() - r - 1, title, kernel, [&](int64_t y) {
          raster::status(title + ", Adresse " + std::to_string(y));
        });
      } else {
        goOn = raster::rowLoop(src.ylo() + r + 1, src.yhi() - r - 1, title, kernel);
      }
      if (!goOn) return;
    }
    raster::status(text + "-Filter " + sizeText + ": Fertig.");
  });
}
