// The row codec of the Fix library: one packed row of a storage type <-> one
// row of pixel values (floats or bytes). Every transfer of the library goes
// through here; the whole-image, mounted-row and byte-image transfers differ
// only in how a few types treat extreme values, which is the FixCodec variant.
//
// The loops are written for the vectoriser: the type is switched once per row,
// the per-pixel work is straight-line code with selects instead of branches,
// and rounding (halves to even) uses the add-and-subtract trick, which is exact
// under the default rounding mode for the clamped ranges it is used on.
// No conversion here raises a fault: every limit is applied before a value is
// converted, and the floating-point exception flags are left as they were on
// entry, so a caller's overflow check after a row sees only its own arithmetic.
#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "fixlib/FIXLIB.h"

namespace {

// Nearest integer, halves to even, for |x| < 2^22 (float) or 2^51 (double).
inline float rndf(float x) {
  // Adding 1.5 * 2^23 puts x where floats lie one apart, so the addition itself rounds to a whole
  // number and subtracting M recovers it: 2.5 gives 12582914.5, which rounds to the even 12582914,
  // and so 2. The bound |x| < 2^22 keeps the sum inside that range.
  constexpr float M = 12582912.0f;  // 1.5 * 2^23
  return (x + M) - M;
}
inline double rndd(double x) {
  // The same trick with 1.5 * 2^52, where doubles lie one apart; 3.5 comes back as 4 and 2.5 as 2.
  constexpr double M = 6755399441055744.0;  // 1.5 * 2^52
  return (x + M) - M;
}
// Any magnitude: from 2^52 on a double is already whole.
inline double rnd64(double x) { return std::fabs(x) < 4503599627370496.0 ? rndd(x) : x; }

// Reads a T from bytes at any alignment, in the machine's byte order; memcpy avoids an unaligned
// or aliased pointer access.
template <class T>
inline T ld(const uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <class T>
inline void st(uint8_t* p, T v) {
  std::memcpy(p, &v, sizeof v);
}

// Saves and restores the floating-point exception flags around a codec call.
class FpFlagsKept {
 public:
  // Captures every exception flag on entry, and the destructor puts them all back, so flags raised
  // by clamping or converting inside a row never reach the caller.
  FpFlagsKept() { std::fegetexceptflag(&f_, FE_ALL_EXCEPT); }
  ~FpFlagsKept() { std::fesetexceptflag(&f_, FE_ALL_EXCEPT); }
  FpFlagsKept(const FpFlagsKept&) = delete;
  FpFlagsKept& operator=(const FpFlagsKept&) = delete;

 private:
  std::fexcept_t f_{};
};

// 64-bit limits written as the decimal constants the format's writers use.
constexpr double kOctTop = 18446744073699999744.0;   // 1.84467440737E19
constexpr double kOctHalf = 9223372036849999872.0;   // 9.22337203685E18
constexpr double kTwo63 = 9223372036854775808.0;
constexpr int64_t kLongSatWhole = 9223372036850000000LL;
constexpr int64_t kLongSatRow = 9223372036849999872LL;
constexpr int64_t kCurSat = 9223372036850000000LL;   // the value 922337203685000
constexpr float kCurLimit = 922337180385280.0f;      // single of 922337203685477.5807
// Times 10000 this gives 2147483593.75, so the rounded code of any pixel up to this limit still
// fits an int32.
constexpr float kFixLimit = 214748.359375f;          // single of 214748.3647

// This is 255 / 8: the nine nonary digits 0..8 stand for pixels in steps of 31.875, so digit 4 is
// 127.5.
constexpr float kNonStep = 31.875f;

// ---- single values ---------------------------------------------------------------

inline float decRelief(int16_t s) {
  const int32_t c = s;
  const float small = static_cast<float>(c) / 10.0f;
  // Codes within ±25000 are tenths; beyond that they are whole units offset by 22500. So 12345
  // decodes to 1234.5, 30000 to 7500 and -30000 to -7500.
  const int32_t big = c > 0 ? c - 22500 : c + 22500;
  return (c > 25000 || c < -25000) ? static_cast<float>(big) : small;
}

inline float decLongLike(int64_t s) {
  // Only single precision of s / 10000 survives, because the quotient is rounded to float before
  // being multiplied back; encLongWhole takes the same step.
  const float q = static_cast<float>(static_cast<double>(s) / 10000.0);
  return static_cast<float>(static_cast<double>(q) * 10000.0);
}

inline uint8_t encNonaryDigit(float p) {
  // Clamped to 0..8 before rounding, so 100 gives 3.14 and digit 3, and 255 or more gives 8.
  float q = p / kNonStep;
  q = q > 8.0f ? 8.0f : q;
  q = (q >= 0.0f) ? q : 0.0f;  // negative or not a number
  return static_cast<uint8_t>(rndf(q));
}

inline int16_t encRelief(float p) {
  // The limits are the pixels whose codes just fit an int16: 10267 gives 10267 + 22500 = 32767,
  // and -10268 gives -32768. From |c| >= 2500 the whole-unit form is chosen, so 3000 gives 25500,
  // while 1234.5 gives the tenths code 12345.
  float c = p > 10267.0f ? 10267.0f : p;
  c = (c >= -10268.0f) ? c : -10268.0f;  // below or not a number
  const double tenths = rndd(static_cast<double>(c) * 10.0);
  const double r = rndd(static_cast<double>(c));
  const double whole = c > 0 ? r + 22500.0 : r - 22500.0;
  return static_cast<int16_t>(std::fabs(c) >= 2500.0f ? whole : tenths);
}

inline uint32_t encTetra(float p) {
  const double d = p;
  // Limited in double to 0..4294967295; the second test is false for zero, negatives and
  // not-a-number alike, and each of these gives 0.
  double r = d > 4294967295.0 ? 4294967295.0 : d;
  r = (d > 0.0) ? r : 0.0;  // not positive or not a number
  return static_cast<uint32_t>(rndd(r));
}

inline int32_t encInteger(float p) {
  const double d = p;
  // A not-a-number fails both comparisons and so ends as -2147483648; 2^31 and above give
  // 2147483647.
  double r = d >= 2147483648.0 ? 2147483647.0 : d;
  r = (d >= -2147483648.0) ? r : -2147483648.0;
  return static_cast<int32_t>(rndd(r));
}

inline int32_t encFixpoint(float p) {
  // Pixels are scaled by 10000, so 1.5 is stored as 15000. Above kFixLimit or not-a-number gives
  // 2147483647, and below -kFixLimit gives -2147483648.
  double r = static_cast<double>(p) * 10000.0;
  r = (p <= kFixLimit) ? r : 2147483647.0;  // above or not a number
  r = (p < -kFixLimit) ? -2147483648.0 : r;
  return static_cast<int32_t>(rndd(r));
}

inline int64_t encOcta(float p) {
  const double d = p;
  // Zero, negatives and not-a-number store 0. rnd64 copes with magnitudes past 2^52, which lie
  // outside the range rndd handles.
  if (!(d > 0.0)) return 0;
  if (d > kOctTop) return -1;  // all 64 bits set
  if (d > kOctHalf) return static_cast<int64_t>(rnd64(d - kOctTop));
  return static_cast<int64_t>(rnd64(d));
}

inline int64_t encLongWhole(float p) {
  const double d = p;
  // Not-a-number and values past 2^63 take fixed saturation codes. Other values are first reduced
  // to single precision of p / 10000, the same rounding step decLongLike applies.
  if (std::isnan(p) || d > kTwo63) return kLongSatWhole;
  if (d < -kTwo63) return -kLongSatWhole;
  const float q = p / 10000.0f;
  return static_cast<int64_t>(rnd64(static_cast<double>(q) * 10000.0));
}

inline int64_t encLongRow(float p) {
  const double d = p;
  // Unlike the whole-image form, this saturates at exactly 2^63 as well and skips the
  // single-precision quotient.
  if (std::isnan(p) || d >= kTwo63) return kLongSatRow;
  if (d < -kTwo63) return -kLongSatRow;
  return static_cast<int64_t>(rnd64(d));
}

inline int64_t encCurrency(float p) {
  // The test is on the pixel before scaling: within ±kCurLimit, p times 10000 stays inside int64,
  // so 1.25 is stored as 12500.
  if (std::isnan(p) || p > kCurLimit) return kCurSat;
  if (p < -kCurLimit) return -kCurSat;
  return static_cast<int64_t>(rnd64(static_cast<double>(p) * 10000.0));
}

// A stored double as a pixel. Values beyond the single range cannot be
// converted and leave the pixel 0; the whole-image reader turns a not-a-number
// with the sign bit into the empty-pixel value -9999.
inline float decDouble(double d, bool negNanIsEmpty) {
  if (std::isnan(d)) return (negNanIsEmpty && std::signbit(d)) ? -9999.0f : static_cast<float>(d);
  // Infinities also exceed FLT_MAX and so become 0.
  if (std::fabs(d) > static_cast<double>(FLT_MAX)) return 0.0f;
  return static_cast<float>(d);
}

inline uint8_t byteOfFloat(float g) {
  // Clamps to 0..255 before rounding, and not-a-number fails c >= 0 and gives 0; 127.5 rounds to
  // 128 and 2.5 to 2.
  float c = g > 255.0f ? 255.0f : g;
  c = (c >= 0.0f) ? c : 0.0f;  // negative or not a number
  return static_cast<uint8_t>(rndf(c));
}

// Integer r limited to 0..lim*div, divided by div, rounded halves to even.
template <class T>
inline uint8_t byteOfScaled(T r, int64_t div) {
  int64_t v = static_cast<int64_t>(r);
  v = v < 0 ? 0 : v;
  v = v > 255 * div ? 255 * div : v;
  int64_t q = v / div;
  const int64_t rem = v - q * div;
  // Rounds half to even on the remainder. With div 10, r = 125 gives q = 12 and rem = 5, and q is
  // even, so the result is 12; r = 135 gives 13, which is odd, so 14. A remainder above half
  // always adds one.
  q += (rem * 2 > div) | ((rem * 2 == div) & (q & 1));
  return static_cast<uint8_t>(q);
}

struct NonaryTables {
  uint8_t digitOfByte[256];
  NonaryTables() {
    // Works out the digit of each byte value once, on first use, so the byte encoder does no float
    // division per pixel.
    for (int b = 0; b < 256; ++b) digitOfByte[b] = encNonaryDigit(static_cast<float>(b));
  }
};
const NonaryTables& nonaryTables() {
  static const NonaryTables t;
  return t;
}
// Each digit times 31.875, rounded: 5 gives 159.375 and so 159.
constexpr uint8_t kNonaryByte[9] = {0, 32, 64, 96, 128, 159, 191, 223, 255};

// Digits of the unsigned word w, lowest first; the tenth is not limited.
inline void nonaryDigits(uint32_t w, uint32_t d[10]) {
  // Nine divisions by 9 give the base-9 digits. The tenth is w / 9^9, which a full 32-bit word can
  // push as high as 11.
  for (int j = 0; j < 9; ++j) {
    d[j] = w % 9u;
    w /= 9u;
  }
  d[9] = w;
}

}  // namespace

// ---- type, lengths ------------------------------------------------------------------

FixDType FIXTypeOf(std::string_view field) {
  // The index of the matching key is cast to FixDType, so the order of keys is the order of the
  // enum values. Only the first three characters count, in any case.
  static constexpr const char* keys[16] = {"VOI", "BIN", "NON", "BYT", "CHA", "SHO", "REL", "TET",
                                           "INT", "FIX", "SIN", "OCT", "LON", "CUR", "DOU", "COM"};
  const std::string k = platform::toUpper(platform::leftChars(field, 3));
  for (int i = 0; i < 16; ++i)
    if (k == keys[i]) return static_cast<FixDType>(i);
  return FIXT_UNKNOWN;
}

int64_t FIXPackedLen(FixDType t, int64_t X) {
  if (X <= 0) return 0;
  // Counts the bytes a row packs into: BINARY holds 8 pixels per byte and NONARY 10 base-9 digits
  // per 32-bit word, so X = 25 needs 4 and 12 bytes. VOID and unknown types pack to 0.
  switch (t) {
    case FIXT_BIN: return (X + 7) / 8;
    case FIXT_NON: return 4 * ((X + 9) / 10);
    case FIXT_BYT: return X;
    case FIXT_CHA:
    case FIXT_SHO:
    case FIXT_REL: return 2 * X;
    case FIXT_TET:
    case FIXT_INT:
    case FIXT_FIX:
    case FIXT_SIN: return 4 * X;
    case FIXT_OCT:
    case FIXT_LON:
    case FIXT_CUR:
    case FIXT_DOU:
    case FIXT_COM: return 8 * X;
    default: return 0;
  }
}

// Rounds the packed length up to a multiple of 32: 25 bytes take a 32-byte slot, 33 take 64, and 0
// stays 0.
int64_t FIXSlotLen(FixDType t, int64_t X) { return (FIXPackedLen(t, X) + 31) / 32 * 32; }

// ---- packed -> float ------------------------------------------------------------------

void FIXDecodeRow(FixDType t, FixCodec v, const uint8_t* in, int64_t X, float* out) {
  if (X <= 0) return;
  FpFlagsKept kept;
  switch (t) {
    case FIXT_BIN:
      // Pixel x is bit x & 7, lowest first, of byte x >> 3; a set bit reads as 255.
      for (int64_t x = 0; x < X; ++x) out[x] = ((in[x >> 3] >> (x & 7)) & 1) ? 255.0f : 0.0f;
      break;
    case FIXT_NON: {
      uint32_t d[10];
      // Each 32-bit word holds ten pixels; the last word may hold fewer, and n counts only the
      // pixels left.
      for (int64_t g = 0; g * 10 < X; ++g) {
        nonaryDigits(ld<uint32_t>(in + 4 * g), d);
        const int64_t n = X - g * 10 < 10 ? X - g * 10 : 10;
        for (int64_t j = 0; j < n; ++j) out[g * 10 + j] = static_cast<float>(d[j]) * kNonStep;
      }
      break;
    }
    case FIXT_BYT:
      for (int64_t x = 0; x < X; ++x) out[x] = in[x];
      break;
    case FIXT_CHA:
      for (int64_t x = 0; x < X; ++x) out[x] = ld<uint16_t>(in + 2 * x);
      break;
    case FIXT_SHO:
      for (int64_t x = 0; x < X; ++x) out[x] = ld<int16_t>(in + 2 * x);
      break;
    case FIXT_REL:
      for (int64_t x = 0; x < X; ++x) out[x] = decRelief(ld<int16_t>(in + 2 * x));
      break;
    case FIXT_TET:
      for (int64_t x = 0; x < X; ++x) {
        const int32_t s = ld<int32_t>(in + 4 * x);
        const float f = static_cast<float>(s);
        // TETRA words are unsigned, so a negative int32 gets 2^32 added: -1 reads as 4294967295,
        // which rounds to 4294967296 as a single.
        const float u = static_cast<float>(static_cast<double>(f) + 4294967296.0);
        out[x] = s < 0 ? u : f;
      }
      break;
    case FIXT_INT:
      for (int64_t x = 0; x < X; ++x) out[x] = static_cast<float>(ld<int32_t>(in + 4 * x));
      break;
    case FIXT_FIX:
      for (int64_t x = 0; x < X; ++x) out[x] = static_cast<float>(ld<int32_t>(in + 4 * x)) / 10000.0f;
      break;
    case FIXT_SIN:
      std::memcpy(out, in, static_cast<size_t>(4 * X));
      break;
    case FIXT_OCT:
      for (int64_t x = 0; x < X; ++x) {
        const float p = decLongLike(ld<int64_t>(in + 8 * x));
        // Negative codes come from encOcta's wrap above kOctHalf, and adding kOctTop + 1 turns
        // them back into large positives.
        out[x] = p < 0 ? static_cast<float>(static_cast<double>(p) + kOctTop + 1.0) : p;
      }
      break;
    case FIXT_LON:
      for (int64_t x = 0; x < X; ++x) out[x] = decLongLike(ld<int64_t>(in + 8 * x));
      break;
    case FIXT_CUR:
      for (int64_t x = 0; x < X; ++x)
        out[x] = static_cast<float>(static_cast<double>(ld<int64_t>(in + 8 * x)) / 10000.0);
      break;
    case FIXT_DOU: {
      // Only the row variant leaves a not-a-number with the sign bit as it is.
      const bool empty = v != FixCodec::Row;
      for (int64_t x = 0; x < X; ++x) out[x] = decDouble(ld<double>(in + 8 * x), empty);
      break;
    }
    case FIXT_COM:
      // Only the first single of each 8-byte pair, the real part, is read; the second is ignored.
      for (int64_t x = 0; x < X; ++x) out[x] = ld<float>(in + 8 * x);
      break;
    default:  // VOID and unknown types read as 0
      std::memset(out, 0, static_cast<size_t>(4 * X));
      break;
  }
}

// ---- float -> packed ----------------------------------------------------------------

void FIXEncodeRow(FixDType t, FixCodec v, const float* in, int64_t X, uint8_t* out) {
  if (X <= 0) return;
  FpFlagsKept kept;
  switch (t) {
    case FIXT_BIN: {
      const int64_t P = FIXPackedLen(t, X);
      for (int64_t k = 0; k < P; ++k) {
        uint8_t b = 0;
        const int64_t n = X - 8 * k < 8 ? X - 8 * k : 8;
        // The bit is set when the pixel is not below 127.5, so 127.5 and not-a-number give 1 and
        // 127.4 gives 0.
        for (int64_t j = 0; j < n; ++j) b |= static_cast<uint8_t>(!(in[8 * k + j] < 127.5f)) << j;
        out[k] = b;
      }
      break;
    }
    case FIXT_NON:
      for (int64_t g = 0; g * 10 < X; ++g) {
        const int64_t n = X - g * 10 < 10 ? X - g * 10 : 10;
        uint32_t w = 0, mul = 1;
        // Digits are packed base 9, lowest first; ten digits of at most 8 sum to at most 9^10 - 1,
        // which fits in 32 bits.
        for (int64_t j = 0; j < n; ++j, mul *= 9u) w += encNonaryDigit(in[g * 10 + j]) * mul;
        st<uint32_t>(out + 4 * g, w);
      }
      break;
    case FIXT_BYT:
      for (int64_t x = 0; x < X; ++x) out[x] = byteOfFloat(in[x]);
      break;
    case FIXT_CHA:
      for (int64_t x = 0; x < X; ++x) {
        float c = in[x] > 65535.0f ? 65535.0f : in[x];
        c = (c >= 0.0f) ? c : 0.0f;  // negative or not a number
        st<uint16_t>(out + 2 * x, static_cast<uint16_t>(rndf(c)));
      }
      break;
    case FIXT_SHO:
      for (int64_t x = 0; x < X; ++x) {
        float c = in[x] > 32767.0f ? 32767.0f : in[x];
        c = (c >= -32768.0f) ? c : -32768.0f;  // below or not a number
        st<int16_t>(out + 2 * x, static_cast<int16_t>(rndf(c)));
      }
      break;
    case FIXT_REL:
      for (int64_t x = 0; x < X; ++x) st<int16_t>(out + 2 * x, encRelief(in[x]));
      break;
    case FIXT_TET:
      for (int64_t x = 0; x < X; ++x) st<uint32_t>(out + 4 * x, encTetra(in[x]));
      break;
    case FIXT_INT:
      for (int64_t x = 0; x < X; ++x) st<int32_t>(out + 4 * x, encInteger(in[x]));
      break;
    case FIXT_FIX:
      for (int64_t x = 0; x < X; ++x) st<int32_t>(out + 4 * x, encFixpoint(in[x]));
      break;
    case FIXT_SIN:
      std::memcpy(out, in, static_cast<size_t>(4 * X));
      break;
    case FIXT_OCT:
      for (int64_t x = 0; x < X; ++x) st<int64_t>(out + 8 * x, encOcta(in[x]));
      break;
    case FIXT_LON:
      // LONG is the only type whose encoding depends on the variant: the row transfer saturates at
      // ±kLongSatRow, and the other transfers go through encLongWhole.
      if (v == FixCodec::Row)
        for (int64_t x = 0; x < X; ++x) st<int64_t>(out + 8 * x, encLongRow(in[x]));
      else
        for (int64_t x = 0; x < X; ++x) st<int64_t>(out + 8 * x, encLongWhole(in[x]));
      break;
    case FIXT_CUR:
      for (int64_t x = 0; x < X; ++x) st<int64_t>(out + 8 * x, encCurrency(in[x]));
      break;
    case FIXT_DOU:
      for (int64_t x = 0; x < X; ++x) st<double>(out + 8 * x, static_cast<double>(in[x]));
      break;
    case FIXT_COM:
      for (int64_t x = 0; x < X; ++x) {
        // The pixel is the real part, and the imaginary single is always written as 0.
        st<float>(out + 8 * x, in[x]);
        st<float>(out + 8 * x + 4, 0.0f);
      }
      break;
    default:  // VOID stores nothing
      break;
  }
}

// ---- packed -> bytes ------------------------------------------------------------------

void FIXDecodeRowToBytes(FixDType t, const uint8_t* in, int64_t X, uint8_t* out) {
  if (X <= 0) return;
  FpFlagsKept kept;
  switch (t) {
    case FIXT_BIN:
      // Uses the same bit layout as FIXDecodeRow, giving 0 or 255 directly.
      for (int64_t x = 0; x < X; ++x) out[x] = ((in[x >> 3] >> (x & 7)) & 1) ? 255 : 0;
      break;
    case FIXT_NON: {
      uint32_t d[10];
      for (int64_t g = 0; g * 10 < X; ++g) {
        nonaryDigits(ld<uint32_t>(in + 4 * g), d);
        const int64_t n = X - g * 10 < 10 ? X - g * 10 : 10;
        // A tenth digit above 8 has no byte; that pixel stays 0.
        for (int64_t j = 0; j < n; ++j) out[g * 10 + j] = d[j] <= 8 ? kNonaryByte[d[j]] : 0;
      }
      break;
    }
    case FIXT_BYT:
      std::memcpy(out, in, static_cast<size_t>(X));
      break;
    case FIXT_CHA:
      for (int64_t x = 0; x < X; ++x) {
        const uint16_t s = ld<uint16_t>(in + 2 * x);
        out[x] = static_cast<uint8_t>(s > 255 ? 255 : s);
      }
      break;
    case FIXT_SHO:
      for (int64_t x = 0; x < X; ++x) {
        const int16_t s = ld<int16_t>(in + 2 * x);
        out[x] = static_cast<uint8_t>(s < 0 ? 0 : (s > 255 ? 255 : s));
      }
      break;
    case FIXT_REL:
      // Codes are tenths, so they are divided by 10 with rounding. Any code above 2550 already
      // clamps to 255, so the whole-unit codes beyond 25000 give 255, and those below -25000 give
      // 0, with no case of their own.
      for (int64_t x = 0; x < X; ++x) out[x] = byteOfScaled(ld<int16_t>(in + 2 * x), 10);
      break;
    case FIXT_TET:
      for (int64_t x = 0; x < X; ++x) {
        const uint32_t s = ld<uint32_t>(in + 4 * x);
        out[x] = static_cast<uint8_t>(s > 255u ? 255u : s);
      }
      break;
    case FIXT_INT:
      for (int64_t x = 0; x < X; ++x) {
        const int32_t s = ld<int32_t>(in + 4 * x);
        out[x] = static_cast<uint8_t>(s < 0 ? 0 : (s > 255 ? 255 : s));
      }
      break;
    case FIXT_FIX:
      // Fixpoint codes are pixels times 10000, so 1275000 gives 127.5, which rounds to the even
      // 128.
      for (int64_t x = 0; x < X; ++x) out[x] = byteOfScaled(ld<int32_t>(in + 4 * x), 10000);
      break;
    case FIXT_SIN:
      for (int64_t x = 0; x < X; ++x) out[x] = byteOfFloat(ld<float>(in + 4 * x));
      break;
    case FIXT_OCT:
      for (int64_t x = 0; x < X; ++x) {
        const uint64_t s = ld<uint64_t>(in + 8 * x);
        out[x] = static_cast<uint8_t>(s > 255u ? 255u : s);
      }
      break;
    case FIXT_LON:
      for (int64_t x = 0; x < X; ++x) {
        const int64_t s = ld<int64_t>(in + 8 * x);
        // The stored integer itself is clamped, without the single-precision step decLongLike
        // applies.
        out[x] = static_cast<uint8_t>(s < 0 ? 0 : (s > 255 ? 255 : s));
      }
      break;
    case FIXT_CUR:
      // Currency is divided by 10000 in double, then limited and rounded as a single.
      for (int64_t x = 0; x < X; ++x)
        out[x] = byteOfFloat(static_cast<float>(static_cast<double>(ld<int64_t>(in + 8 * x)) / 10000.0));
      break;
    case FIXT_DOU:
      for (int64_t x = 0; x < X; ++x) {
        const double d = ld<double>(in + 8 * x);
        // Limited in double before rounding, so values beyond the single range still give 0 or 255
        // rather than passing through a float.
        double c = d > 255.0 ? 255.0 : d;
        c = (c >= 0.0) ? c : 0.0;  // negative or not a number
        out[x] = static_cast<uint8_t>(rndd(c));
      }
      break;
    case FIXT_COM:
      for (int64_t x = 0; x < X; ++x) out[x] = byteOfFloat(ld<float>(in + 8 * x));
      break;
    default:
      std::memset(out, 0, static_cast<size_t>(X));
      break;
  }
}

// ---- bytes -> packed ------------------------------------------------------------------

void FIXEncodeRowFromBytes(FixDType t, const uint8_t* in, int64_t X, uint8_t* out) {
  // There is no FpFlagsKept here: each conversion from a byte below is exact and each product
  // stays small, so none raises a flag.
  if (X <= 0) return;
  switch (t) {
    case FIXT_BIN: {
      const int64_t P = FIXPackedLen(t, X);
      for (int64_t k = 0; k < P; ++k) {
        uint8_t b = 0;
        const int64_t n = X - 8 * k < 8 ? X - 8 * k : 8;
        // 128 is the byte counterpart of the 127.5 threshold in FIXEncodeRow.
        for (int64_t j = 0; j < n; ++j) b |= static_cast<uint8_t>(in[8 * k + j] >= 128) << j;
        out[k] = b;
      }
      break;
    }
    case FIXT_NON: {
      // The table gives the same digit that encNonaryDigit computes for each byte value.
      const uint8_t* digit = nonaryTables().digitOfByte;
      for (int64_t g = 0; g * 10 < X; ++g) {
        const int64_t n = X - g * 10 < 10 ? X - g * 10 : 10;
        uint32_t w = 0, mul = 1;
        for (int64_t j = 0; j < n; ++j, mul *= 9u) w += digit[in[g * 10 + j]] * mul;
        st<uint32_t>(out + 4 * g, w);
      }
      break;
    }
    case FIXT_BYT:
      std::memcpy(out, in, static_cast<size_t>(X));
      break;
    case FIXT_CHA:
    case FIXT_SHO:
      // A byte fits both CHAR and SHORT, whose bits agree for 0..255, so one store serves both.
      for (int64_t x = 0; x < X; ++x) st<uint16_t>(out + 2 * x, in[x]);
      break;
    case FIXT_REL:
      // Stored as tenths: 255 becomes 2550, well inside the tenths range of decRelief.
      for (int64_t x = 0; x < X; ++x) st<int16_t>(out + 2 * x, static_cast<int16_t>(10 * in[x]));
      break;
    case FIXT_TET:
    case FIXT_INT:
      for (int64_t x = 0; x < X; ++x) st<int32_t>(out + 4 * x, in[x]);
      break;
    case FIXT_FIX:
      for (int64_t x = 0; x < X; ++x) st<int32_t>(out + 4 * x, 10000 * in[x]);
      break;
    case FIXT_SIN:
      for (int64_t x = 0; x < X; ++x) st<float>(out + 4 * x, static_cast<float>(in[x]));
      break;
    case FIXT_OCT:
    case FIXT_LON:
      for (int64_t x = 0; x < X; ++x) st<int64_t>(out + 8 * x, in[x]);
      break;
    case FIXT_CUR:
      for (int64_t x = 0; x < X; ++x) st<int64_t>(out + 8 * x, int64_t{10000} * in[x]);
      break;
    case FIXT_DOU:
      for (int64_t x = 0; x < X; ++x) st<double>(out + 8 * x, static_cast<double>(in[x]));
      break;
    case FIXT_COM:
      for (int64_t x = 0; x < X; ++x) {
        st<float>(out + 8 * x, static_cast<float>(in[x]));
        st<float>(out + 8 * x + 4, 0.0f);
      }
      break;
    default:
      break;
  }
}
