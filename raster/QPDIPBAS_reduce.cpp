// DIPBasReduceRange: brings the values of a store, in place, into the range
// and resolution of the storage type its header names, so that what the
// display and later operations see is what a file of that type can hold.
//
// Four pixels at a time: clamp in single precision, widen to double, add the
// nudge 0.000001 and round halves to even with the 2^52 trick (no library
// call per pixel, no integer conversion), narrow back. The tail of a row goes
// through the same vector code in a small buffer, so every pixel sees exactly
// the same arithmetic.
#include <cstring>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QPDIPBAS_stores.h"
#include "platform/fault.h"
#include "raster/QPDIPBAS_filters.h"
#include "raster/RasterFrame.h"

#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

typedef float vf4 __attribute__((vector_size(16)));
typedef double vd4 __attribute__((vector_size(32)));
typedef int64_t vl4 __attribute__((vector_size(32)));

constexpr double kNudge = 0.000001;
constexpr double kTwo52 = 4503599627370496.0;  // from here on every double is whole

inline vf4 splat(float f) { return vf4{f, f, f, f}; }
inline vd4 splat(double d) { return vd4{} + d; }

// Nearest whole number, halves to the even neighbour, under the default
// rounding mode: adding and taking away 2^52 leaves no fraction bits. Whole
// values beyond 2^52, infinities and NaN are returned as they are.
inline void roundEven(vd4& d) {
  // Vector casts between equally sized vector types reinterpret the bits.
  const vl4 bits = (vl4)d;
  const vl4 signBit = vl4{} + INT64_MIN;
  const vd4 a = (vd4)(bits & ~signBit);
  const vd4 r = (a + splat(kTwo52)) - splat(kTwo52);
  const vd4 s = (vd4)((vl4)r | (bits & signBit));
  d = a < splat(kTwo52) ? s : d;
}

enum class Kind { Keep, Zero, Binary, Whole, Nonary, Decimals, Relief };

struct Rule {
  Kind kind = Kind::Keep;
  float lo = 0.0f, hi = 0.0f;
  double scale = 1.0;  // decimals: 10^digits
};

Rule ruleOf(FixDType t) {
  switch (t) {
    case FIXT_VOI: return {Kind::Zero};
    case FIXT_BIN: return {Kind::Binary, 0.0f, 255.0f};
    case FIXT_NON: return {Kind::Nonary, 0.0f, 255.0f};
    case FIXT_BYT: return {Kind::Whole, 0.0f, 255.0f};
    case FIXT_CHA: return {Kind::Whole, 0.0f, 65535.0f};
    case FIXT_SHO: return {Kind::Whole, -32768.0f, 32767.0f};
    case FIXT_REL: return {Kind::Relief, -10268.0f, 10267.0f, 10.0};
    // The integer bounds that single precision cannot hold are their nearest
    // single values (2^32, 2^31, 2^64, 2^63).
    case FIXT_TET: return {Kind::Whole, 0.0f, 4294967296.0f};
    case FIXT_INT: return {Kind::Whole, -2147483648.0f, 2147483648.0f};
    case FIXT_FIX: return {Kind::Decimals, -214748.359375f, 214748.359375f, 10000.0};
    case FIXT_OCT: return {Kind::Whole, 0.0f, 18446744073709551616.0f};
    case FIXT_LON: return {Kind::Whole, -9223372036854775808.0f, 9223372036854775808.0f};
    case FIXT_CUR: return {Kind::Decimals, -922337180385280.0f, 922337180385280.0f, 10000.0};
    default: return {Kind::Keep};  // SINGLE, DOUBLE, COMPLEX, unknown
  }
}

template <Kind K>
inline vf4 reduce4(vf4 v, const Rule& r) {
  if constexpr (K == Kind::Zero) {
    return vf4{};
  } else {
    // Strict comparisons: the bounds themselves pass, NaN passes both.
    v = v > splat(r.hi) ? splat(r.hi) : v;
    v = v < splat(r.lo) ? splat(r.lo) : v;
    if constexpr (K == Kind::Binary) {
      return v >= splat(127.5f) ? splat(255.0f) : vf4{};
    } else {
      vd4 d = __builtin_convertvector(v, vd4);
      if constexpr (K == Kind::Whole) {
        d += splat(kNudge);
        roundEven(d);
      } else if constexpr (K == Kind::Nonary) {
        d = d / splat(31.875) + splat(kNudge);
        roundEven(d);
        d *= splat(31.875);
      } else if constexpr (K == Kind::Decimals) {
        d = d * splat(r.scale) + splat(kNudge);
        roundEven(d);
        d /= splat(r.scale);
      } else if constexpr (K == Kind::Relief) {
        d = d * splat(r.scale) + splat(kNudge);
        roundEven(d);
        d /= splat(r.scale);
        // Beyond 2500 in magnitude only whole numbers.
        const vd4 mag = (vd4)((vl4)d & ~(vl4{} + INT64_MIN));
        vd4 whole = d + splat(kNudge);
        roundEven(whole);
        d = mag > splat(2500.0) ? whole : d;
      }
      return __builtin_convertvector(d, vf4);
    }
  }
}

template <Kind K>
void reduceRow(float* p, int64_t n, const Rule& r) {
  int64_t i = 0;
  for (; i + 4 <= n; i += 4) {
    vf4 v;
    std::memcpy(&v, p + i, sizeof v);
    v = reduce4<K>(v, r);
    std::memcpy(p + i, &v, sizeof v);
  }
  if (i < n) {
    float buf[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const size_t rest = static_cast<size_t>(n - i) * sizeof(float);
    std::memcpy(buf, p + i, rest);
    vf4 v;
    std::memcpy(&v, buf, sizeof v);
    v = reduce4<K>(v, r);
    std::memcpy(buf, &v, sizeof v);
    std::memcpy(p + i, buf, rest);
  }
}

void reduceRowOf(float* p, int64_t n, const Rule& r) {
  switch (r.kind) {
    case Kind::Zero: reduceRow<Kind::Zero>(p, n, r); break;
    case Kind::Binary: reduceRow<Kind::Binary>(p, n, r); break;
    case Kind::Whole: reduceRow<Kind::Whole>(p, n, r); break;
    case Kind::Nonary: reduceRow<Kind::Nonary>(p, n, r); break;
    case Kind::Decimals: reduceRow<Kind::Decimals>(p, n, r); break;
    case Kind::Relief: reduceRow<Kind::Relief>(p, n, r); break;
    case Kind::Keep: break;
  }
}

}  // namespace

void DIPBasReduceRange(ImageMatrix& mat, int32_t store) {
  raster::runOperation(raster::FaultStyle::Reporting, "Fehler bei Wertebereichsreduktion", true, [&] {
    raster::requireStore(store);
    raster::requireArray(mat);
    const Rule rule = ruleOf(FIXTypeOf(RMHeader[store].ImgDTyp.str()));
    HFS().ProgressBar1().setMax(static_cast<double>(mat.yhi()) / 20.0 + 1.0);
    const int64_t n = mat.nx();
    const std::string title = "Wertebereichsreduktion";
    bool aborted = false;
    for (int64_t y = mat.ylo(); y <= mat.yhi() && !aborted; ++y) {
      for (int64_t b = mat.blo(); b <= mat.bhi(); ++b) reduceRowOf(mat.row(y, b), n, rule);
      aborted = DIPBasProgress(static_cast<int32_t>(y), title) == -1;
    }
    // Comparing a NaN pixel raises only the invalid flag, and no value can
    // overflow here: NaN stays NaN, and no flag is left for a later check.
    platform::fpClear();
    if (!aborted) raster::status("Wertebereichsreduktion: Fertig");
  });
}
