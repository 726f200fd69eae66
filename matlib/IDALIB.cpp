// IDALIB: number format, configuration, conversions and arithmetic.
#include "matlib/IDALIB.h"

#include <algorithm>
#include <cmath>

#include "platform/dialogs.h"

namespace {

// Derived from the configuration by ZidXInit.
int32_t N = 40;              // words of a standard number
double ConversionLimit = 0;  // 10 to the power 2N: no standard number reaches it

void ensureInit() {
  if (!ZIDIsInit) ZidXInit();
}

// Words of a number (its upper index); an array without a sign word has none.
int32_t words(const Idazahl& a) { return a.empty() ? 0 : static_cast<int32_t>(a.size()) - 1; }

// Word i of a, 0 outside the array: operands shorter than the operation reads
// count as zero there instead of being read out of range.
int32_t w(const Idazahl& a, int32_t i) {
  return i >= 0 && i < static_cast<int32_t>(a.size()) ? a[static_cast<size_t>(i)] : 0;
}

int32_t sign(const Idazahl& a) { return a.empty() ? 0 : a[0]; }

Idazahl zeros(int32_t n) { return Idazahl(static_cast<size_t>(std::max(n, 0)) + 1, 0); }

// A standard-length number as a number of length L, for the quotient-word
// search; other lengths show the programming-error box of the caller.
Idazahl trialOfLength(int32_t trial, int32_t L, const char* caller) {
  Idazahl t = ZidXFromInt(trial);
  if (L == N) return t;
  if (L == N + 16) return ZidXToExtendZid(t);
  if (L == 2 * N) return ZidXToLongZid(t);
  if (L == 4 * N) return ZidXToLongZid(ZidXToLongZid(t));
  platform::MsgBox(std::string("Längenfehler in ") + caller +
                       " (Programmierfehler. Es können nur gewisse statische Normallängen gerechnet werden.)",
                   platform::kMbOK);
  return t;
}

// Trials trial, trial - 1, ... (at most four) until b * trial <= a.
int32_t verifyTrial(const Idazahl& a, const Idazahl& b, int32_t trial, const char* caller) {
  const int32_t L = words(a);
  for (int n = 0; n < 4; ++n) {
    if (ZidXCmpGT(ZidXMulA(b, trialOfLength(trial, L, caller)), a))
      --trial;
    else
      break;
  }
  return trial;
}

// Round half to even, as the program's conversion of a real to an integer.
double roundEven(double x) { return std::nearbyint(x); }

}  // namespace

int32_t ZidXWords() {
  ensureInit();
  return N;
}

// ---- management -----------------------------------------------------------------------------

void ZidXInit() {
  ZIDIsInit = true;
  ZIDErrCode = 0;
  if (IDADIG2 != 4) IDADIG2 = 4;
  int32_t d = IDADIG1 == 0 ? 160 : IDADIG1;
  d = d / (2 * IDADIG2) * (2 * IDADIG2);
  d = std::clamp(d, 40, 608);
  IDADIG1 = d;
  N = IDADIG1 / IDADIG2;
  ConversionLimit = std::pow(10.0, 2 * N);
}

void ZidXConfig(int32_t i, int32_t j, int32_t k) {
  ZidXInit();
  if (i != 0) {
    if (i % (2 * IDADIG2) != 0 || i < 40 || i > 608) {
      ZIDErrCode = 105;
      return;
    }
    IDADIG1 = i;
  }
  switch (k) {
    case 1:
      ZIDCharPoint = '.', ZIDCharApostroph = "", ZIDCharPlusMinus = "\xC2\xB1";
      break;
    case 2:
      ZIDCharPoint = '.', ZIDCharApostroph = "'", ZIDCharPlusMinus = "\xC2\xB1";
      break;
    case 3:
      ZIDCharPoint = ',', ZIDCharApostroph = " ", ZIDCharPlusMinus = "\xC2\xB1";
      break;
    default:
      break;
  }
  ZidXInit();
}

namespace {

// The repair of ZidXValid on a number the caller owns.
void validate(Idazahl& r) {
  ensureInit();
  if (words(r) <= 3) {
    ZIDErrCode = 105;
    r = zeros(N);
    return;
  }
  r[0] = static_cast<int16_t>(r[0] > 0 ? 1 : r[0] < 0 ? -1 : 0);
  bool allZero = true;
  for (size_t i = 1; i < r.size(); ++i) {
    if (r[i] > 9999) {
      r[i] = 9999;
      ZIDErrCode = 105;
    } else if (r[i] < 0) {
      r[i] = 0;
      ZIDErrCode = 105;
    }
    if (r[i] != 0) allZero = false;
  }
  if (allZero) r[0] = 0;
}

}  // namespace

Idazahl ZidXValid(const Idazahl& a) {
  Idazahl r = a;
  validate(r);
  return r;
}

Idazahl ZidXClr(int32_t count) {
  ensureInit();
  if (count < 0) return zeros(N);
  count -= count % 2;
  return zeros(std::max(count, 10));
}

Idazahl ZidXEps(int32_t count) {
  Idazahl r = ZidXClr(count);
  r[0] = 1;
  r[1] = 1;
  return r;
}

Idazahl ZidXMax() {
  ensureInit();
  Idazahl r(static_cast<size_t>(N) + 1, 9999);
  r[0] = 1;
  return r;
}

bool ZidXTstEQ(const Idazahl& a) { return ZidXValid(a)[0] == 0; }

// ---- conversions -------------------------------------------------------------------------------

Idazahl ZidXFromDouble(double d) {
  ensureInit();
  Idazahl r = zeros(N);
  r[0] = static_cast<int16_t>(d > 0 ? 1 : d == 0 ? 0 : -1);
  if (d == 0 || std::isnan(d)) return r;
  double x = std::fabs(d);
  if (x >= ConversionLimit) {
    ZIDErrCode = 103;
    return r;
  }
  // The double steps run in this order: the low words carry the digits that
  // the binary value and the repeated divisions produce.
  int32_t s = 0;
  while (x > 10000.0) {
    x = x / 10000.0;
    ++s;
  }
  x = x * ConversionLimit;
  for (int32_t k = 1; k <= N; ++k) {
    const double q = x / 10000.0;
    const double f = std::trunc(q);
    double o = x - 10000.0 * f;
    if (std::fabs(o) > 10000.0 || o < 0 || std::isnan(o)) o = 0;
    r[static_cast<size_t>(k)] = static_cast<int16_t>(std::trunc(o));
    x = x / 10000.0;
  }
  return ZidXSftP(r, s);
}

double ZidXToDouble(const Idazahl& in) {
  const Idazahl a = ZidXValid(in);
  int32_t n = words(a);
  while (n >= 6 && a[static_cast<size_t>(n)] == 0) --n;
  const Idazahl b = ZidXSftP(a, -(n - 6));
  double v = 0;
  for (int32_t k = 6; k >= 1; --k) v = v * 10000.0 + w(b, k);
  const int32_t c = (n - 6) - N / 2;
  if (c > 0) {
    const double p = std::pow(10000.0, c);
    v = p * v;
    if (!std::isfinite(p) || !std::isfinite(v)) {
      ZIDErrCode = 102;
      return 0;
    }
  } else if (c < 0) {
    const double p = std::pow(10000.0, -c);
    if (!std::isfinite(p)) {
      ZIDErrCode = 102;
      return 0;
    }
    v = v / p;
  }
  return a[0] < 0 ? -v : v;
}

Idazahl ZidXFromInt(int32_t i) {
  ensureInit();
  Idazahl r = zeros(N);
  if (i == 0) return r;
  r[0] = static_cast<int16_t>(i < 0 ? -1 : 1);
  const int64_t m = i < 0 ? -int64_t{i} : int64_t{i};
  r[static_cast<size_t>(N / 2 + 1)] = static_cast<int16_t>(m % 10000);
  r[static_cast<size_t>(N / 2 + 2)] = static_cast<int16_t>((m % 100000000) / 10000);
  r[static_cast<size_t>(N / 2 + 3)] = static_cast<int16_t>(m / 100000000);
  return r;
}

Idazahl ZidXToLongZid(const Idazahl& a) {
  const int32_t L = words(a);
  Idazahl r = zeros(2 * L);
  r[0] = static_cast<int16_t>(sign(a));
  for (int32_t i = 1; i <= L; ++i) r[static_cast<size_t>(L / 2 + i)] = a[static_cast<size_t>(i)];
  return r;
}

Idazahl ZidXFromLongZid(const Idazahl& l) {
  const int32_t M = words(l) / 2;
  Idazahl r = zeros(M);
  r[0] = static_cast<int16_t>(sign(l));
  for (int32_t i = 1; i <= M; ++i) r[static_cast<size_t>(i)] = static_cast<int16_t>(w(l, M / 2 + i));
  for (int32_t i = 3 * M / 2 + 1; i <= 2 * M; ++i) {
    if (w(l, i) != 0) {
      ZIDErrCode = 104;
      break;
    }
  }
  return r;
}

Idazahl ZidXToExtendZid(const Idazahl& a) {
  const int32_t L = words(a);
  Idazahl r = zeros(L + 16);
  r[0] = static_cast<int16_t>(sign(a));
  for (int32_t i = 1; i <= L; ++i) r[static_cast<size_t>(i + 8)] = a[static_cast<size_t>(i)];
  return r;
}

// ---- sign, shifts, comparison -----------------------------------------------------------------------

Idazahl ZidXNeg(const Idazahl& a) {
  Idazahl r = a;
  if (r.empty()) return r;
  if (r[0] > 0) {
    r[0] = -1;
  } else if (r[0] < 0) {
    r[0] = 1;
  } else {
    std::fill(r.begin(), r.end(), int16_t{0});
  }
  return r;
}

Idazahl ZidXCom(const Idazahl& a) {
  Idazahl r = a;
  for (auto& x : r) x = static_cast<int16_t>(9999 - x);
  return r;
}

Idazahl ZidXAbs(const Idazahl& a) {
  Idazahl r = ZidXValid(a);
  if (r[0] == -1) r[0] = 1;
  return r;
}

Idazahl ZidXSftP(const Idazahl& a, int32_t s) {
  if (s == 0) return a;
  int32_t L = words(a);
  L -= L % 2;
  Idazahl r = zeros(L);
  r[0] = static_cast<int16_t>(sign(a));
  for (int32_t i = 1; i <= words(a); ++i) {
    const int64_t t = int64_t{i} + s;
    if (t < 1) continue;
    if (t > L) {
      if (a[static_cast<size_t>(i)] != 0) ZIDErrCode = 110;
      continue;
    }
    r[static_cast<size_t>(t)] = a[static_cast<size_t>(i)];
  }
  return r;
}

Idazahl ZidXSftPL(const Idazahl& a) { return ZidXSftP(a, 1); }
Idazahl ZidXSftPR(const Idazahl& a) { return ZidXSftP(a, -1); }

bool ZidXCmpGT(const Idazahl& a, const Idazahl& b) { return ZidXValid(ZidSub(a, b))[0] > 0; }

// ---- magnitudes -----------------------------------------------------------------------------------------

namespace {

// b's words at a's positions, zero where b is shorter, as one contiguous run.
const int16_t* wordsAt(const Idazahl& a, const Idazahl& b, Idazahl& padded) {
  if (b.size() >= a.size()) return b.data();
  padded.assign(a.size(), 0);
  std::copy(b.begin(), b.end(), padded.begin());
  return padded.data();
}

// A word's value, less 10000 where it passes 9999, and the carry that
// passes on to the next word.
int32_t carryOver(int32_t v, int32_t& carry) {
  carry = v > 9999 ? 1 : 0;
  return carry ? v - 10000 : v;
}

// The next word of a product by one word, from that word's product p with
// the next word of the factor: c1 carries from the word before, c2 holds the
// part of the product before that lies past its word.
int32_t productWord(int32_t p, int32_t& c1, int32_t& c2) {
  const int32_t v = c1 + p % 10000 + c2;
  c2 = p / 10000;
  return carryOver(v, c1);
}

}  // namespace

Idazahl ZidXAddA(const Idazahl& a, const Idazahl& b) {
  const int32_t n = words(a);
  Idazahl r = zeros(n);
  r[0] = 1;
  Idazahl padded;
  const int16_t* pb = wordsAt(a, b, padded);
  int32_t c = 0;
  for (int32_t i = 1; i <= n; ++i)
    r[static_cast<size_t>(i)] = static_cast<int16_t>(carryOver(a[static_cast<size_t>(i)] + pb[i] + c, c));
  if (c != 0) ZIDErrCode = 111;
  return r;
}

Idazahl ZidXSubA(const Idazahl& a, const Idazahl& b) {
  const int32_t n = words(a);
  Idazahl r = zeros(n);
  r[0] = 1;
  Idazahl padded;
  const int16_t* pb = wordsAt(a, b, padded);
  int32_t c = 0;
  for (int32_t i = 1; i <= n; ++i) {
    int32_t v = a[static_cast<size_t>(i)] - pb[i] - c;
    c = 0;
    if (v < 0) {
      v += 10000;
      c = 1;
    }
    r[static_cast<size_t>(i)] = static_cast<int16_t>(v);
  }
  if (c != 0) {
    // b is the larger magnitude: the words become b - a, the sign negative.
    c = 0;
    for (int32_t i = 1; i <= n; ++i) {
      int32_t v = pb[i] - a[static_cast<size_t>(i)] - c;
      c = 0;
      if (v < 0) {
        v += 10000;
        c = 1;
      }
      r[static_cast<size_t>(i)] = static_cast<int16_t>(v);
    }
    r[0] = -1;
  }
  return r;
}

Idazahl ZidXMulP(const Idazahl& a, int32_t d) {
  const int32_t n = words(a);
  if (d > 9999) d = 9999;
  if (d <= 0) return zeros(n);
  Idazahl r = zeros(n);
  r[0] = 1;
  int32_t c1 = 0, c2 = 0;
  for (int32_t i = 1; i <= n; ++i) r[static_cast<size_t>(i)] = static_cast<int16_t>(productWord(w(a, i) * d, c1, c2));
  if (c1 != 0 || c2 != 0) {
    ZIDErrCode = 113;
    return zeros(n);
  }
  return r;
}

Idazahl ZidXMulAStepwise(const Idazahl& a, const Idazahl& b) {
  const int32_t n = words(a);
  const uint8_t kept = ZIDErrCode;
  Idazahl acc = ZidXToLongZid(zeros(n));
  // Step j multiplies a shifted by j - 1 words by b(j) (ZidXMulP) and adds
  // the product to acc (ZidXAddA), with their checks; then a moves up a word
  // (ZidXSftPL). A division runs hundreds of these steps, so they work in
  // place: a's shifted words are read at an offset, and each product word is
  // added as it is made. An overflowing product stops before its sum counts,
  // so acc may then hold a partial sum: it is dropped anyway.
  const Idazahl m0 = ZidXSftP(ZidXToLongZid(a), -n / 2);
  const int32_t L = words(m0);
  bool stopped = false;
  bool accOver = false;  // some word of acc beyond 9999 (from malformed words)
  for (int32_t j = 1; j <= n && !stopped; ++j) {
    int32_t d = w(b, j);
    if (d > 9999) d = 9999;
    if (d < 0) d = 0;  // ZidXMulP gives zero for it
    acc[0] = 1;
    ZIDErrCode = 0;
    // Adding a zero product changes no word and carries nowhere while every
    // word is within 9999; the long operands are half zeros.
    if (d != 0 || accOver) {
      accOver = false;
      int32_t c1 = 0, c2 = 0, c = 0;
      for (int32_t i = 1; i <= L; ++i) {
        // Word i of the product; below word j the shifted a has only zeros.
        const int16_t t =
            i >= j ? static_cast<int16_t>(productWord(m0[static_cast<size_t>(i - j + 1)] * d, c1, c2)) : 0;
        acc[static_cast<size_t>(i)] = static_cast<int16_t>(carryOver(t + acc[static_cast<size_t>(i)] + c, c));
        if (acc[static_cast<size_t>(i)] > 9999) accOver = true;
      }
      if (c1 != 0 || c2 != 0) {
        ZIDErrCode = 113;
        stopped = true;
        break;
      }
      if (c != 0) {
        ZIDErrCode = 111;
        stopped = true;
        break;
      }
    }
    // m = ZidXSftPL(m): its top word falls out.
    if (j < n) {
      ZIDErrCode = 0;
      if (L - j + 1 >= 1 && m0[static_cast<size_t>(L - j + 1)] != 0) {
        ZIDErrCode = 110;
        stopped = true;
      }
    }
  }
  if (stopped) {
    if (ZIDErrCode == 104) ZIDErrCode = 113;
    return zeros(n);
  }
  ZIDErrCode = 0;
  Idazahl r = ZidXFromLongZid(acc);
  if (ZIDErrCode == 104) ZIDErrCode = 113;
  if (ZIDErrCode == 0) ZIDErrCode = kept;
  return r;
}

Idazahl ZidXMulA(const Idazahl& a, const Idazahl& b) {
  const int32_t n = words(a);
  // The direct product is exact, so it gives the stepwise result word for
  // word whenever the steps cannot fail on the way: well-formed words, an
  // even length, and b at least as long as a.
  bool direct = n >= 2 && n % 2 == 0 && words(b) >= n;
  for (int32_t i = 1; direct && i <= n; ++i)
    direct = a[static_cast<size_t>(i)] >= 0 && a[static_cast<size_t>(i)] <= 9999 &&
             b[static_cast<size_t>(i)] >= 0 && b[static_cast<size_t>(i)] <= 9999;
  if (!direct) return ZidXMulAStepwise(a, b);

  const uint8_t kept = ZIDErrCode;
  // Word k of the long product (2n words, point in the middle) collects
  // a(i) * b(j) with i + j - 1 = k; sums of at most 608 products of < 1E8.
  // Only a's non-zero span takes part (the long operands of the division
  // fill half their words).
  int32_t lo = 1, hi = n;
  while (lo <= n && a[static_cast<size_t>(lo)] == 0) ++lo;
  while (hi >= lo && a[static_cast<size_t>(hi)] == 0) --hi;
  // One scratch accumulator for all products (the library is single-threaded).
  static std::vector<int64_t> acc;
  acc.assign(static_cast<size_t>(2 * n) + 2, 0);
  int32_t top = 0;
  for (int32_t j = 1; j <= n && lo <= hi; ++j) {
    const int64_t bj = b[static_cast<size_t>(j)];
    if (bj == 0) continue;
    int64_t* row = acc.data() + j - 1;
    for (int32_t i = lo; i <= hi; ++i) row[i] += bj * a[static_cast<size_t>(i)];
    top = hi + j - 1;
  }
  // Carries reach at most a few words beyond the highest product word.
  int64_t carry = 0;
  for (int32_t k = 1; k <= 2 * n && (k <= top || carry != 0); ++k) {
    const int64_t v = acc[static_cast<size_t>(k)] + carry;
    acc[static_cast<size_t>(k)] = v % 10000;
    carry = v / 10000;
  }
  Idazahl r = zeros(n);
  r[0] = 1;
  for (int32_t i = 1; i <= n; ++i) r[static_cast<size_t>(i)] = static_cast<int16_t>(acc[static_cast<size_t>(n / 2 + i)]);
  bool overflow = false;
  for (int32_t k = 3 * n / 2 + 1; k <= 2 * n; ++k) overflow = overflow || acc[static_cast<size_t>(k)] != 0;
  ZIDErrCode = overflow ? 113 : kept;
  return r;
}

int32_t ZidXDivID(const Idazahl& a, const Idazahl& b) {
  const uint8_t kept = ZIDErrCode;
  if (ZidXCmpGT(b, a)) return 0;
  ZIDErrCode = 0;
  const double da = ZidXToDouble(a);
  if (ZIDErrCode != 0) {
    ZIDErrCode = 0;
    return ZidXDivI(a, b);
  }
  ZIDErrCode = 0;
  const double db = ZidXToDouble(b);
  if (ZIDErrCode != 0) {
    ZIDErrCode = 0;
    return ZidXDivI(a, b);
  }
  double e = da / db;
  if (e > 9999) e = 9999;
  if (!(e >= 0)) e = 0;
  e = roundEven(e);
  const int32_t g = verifyTrial(a, b, static_cast<int32_t>(e) + 1, "ZidXDivID");
  if (ZIDErrCode == 0) ZIDErrCode = kept;
  return g;
}

int32_t ZidXDivI(const Idazahl& a, const Idazahl& b) {
  const uint8_t kept = ZIDErrCode;
  if (ZidXCmpGT(b, a)) return 0;
  double lo = 0, hi = 9999;
  while (std::fabs(lo - hi) > 0.49) {
    ZIDErrCode = 0;
    Idazahl p1 = ZidXMulP(b, static_cast<int32_t>(std::trunc(lo)));
    if (ZIDErrCode != 0) p1 = ZidXToLongZid(ZidXMax());
    ZIDErrCode = 0;
    Idazahl p2 = ZidXMulP(b, static_cast<int32_t>(std::trunc(hi)));
    if (ZIDErrCode != 0) p2 = ZidXToLongZid(ZidXMax());
    const Idazahl d1 = ZidXAbs(ZidXSubA(p1, a));
    const Idazahl d2 = ZidXAbs(ZidXSubA(p2, a));
    const double mid = (lo + hi) / 2;
    if (ZidXCmpGT(d2, d1))
      hi = mid;
    else
      lo = mid;
  }
  const int32_t g = verifyTrial(a, b, static_cast<int32_t>(roundEven(lo)) + 1, "ZidXDivI");
  if (ZIDErrCode == 0) ZIDErrCode = kept;
  return g;
}

Idazahl ZidXDivA(const Idazahl& a, const Idazahl& b) {
  const int32_t n = words(a);
  const uint8_t kept = ZIDErrCode;
  if (ZidXTstEQ(a)) return zeros(n);
  if (ZidXTstEQ(b)) {
    ZIDErrCode = 115;
    return zeros(n);
  }
  // Scale both into 1 <= a2 / b2 < 10000: a / b = (a2 / b2) * 10000^-k. A
  // validated non-zero operand has a non-zero word, so the loops end; the
  // bound only guards words that validation would have clamped.
  int32_t k = 0;
  Idazahl a2 = a, b2 = b;
  for (int32_t guard = 0; w(a2, words(a2)) == 0 && guard <= words(a2); ++guard) {
    a2 = ZidXSftPL(a2);
    ++k;
  }
  for (int32_t guard = 0; w(b2, words(b2)) == 0 && guard <= words(b2); ++guard) {
    b2 = ZidXSftPL(b2);
    --k;
  }
  a2 = ZidXSftPR(a2);
  b2 = ZidXSftPR(b2);
  if (ZidXCmpGT(b2, a2)) {
    b2 = ZidXSftPR(b2);
    ++k;
  }
  int32_t g = ZidXDivID(a2, b2);
  const Idazahl A = ZidXSftP(ZidXToLongZid(a2), -n / 2);
  const Idazahl B = ZidXSftP(ZidXToLongZid(b2), -n / 2);
  Idazahl Q = ZidXToLongZid(zeros(n));
  Idazahl t = ZidXToLongZid(ZidXFromInt(g));
  int32_t p = 0, q = 0;
  Idazahl r = B;
  // Each quotient word comes from the remainder recomputed in full from A and
  // the quotient so far; an exact quotient ends early.
  while (!ZidXTstEQ(r) && p >= -n) {
    --p;
    ++q;
    Q = ZidXAddA(Q, t);
    const Idazahl d = ZidXMulA(B, Q);
    r = ZidXSubA(A, d);
    r = ZidXSftP(r, q);
    g = ZidXDivID(r, B);
    t = ZidXSftP(ZidXToLongZid(ZidXFromInt(g)), p);
  }
  Q = ZidXSftP(Q, -k);
  Idazahl res = ZidXFromLongZid(Q);
  if (ZIDErrCode == 0) ZIDErrCode = kept;
  return res;
}

// ---- signed operations -----------------------------------------------------------------------------------

namespace {

enum class Op { Add, Sub, Mul, Div };

Idazahl signedOp(Op op, const Idazahl& a, const Idazahl& b) {
  ensureInit();
  const bool mulDiv = op == Op::Mul || op == Op::Div;
  // The magnitude steps read b at a's word positions: a second operand that
  // is shorter is malformed, like a number of fewer than four words.
  if (words(a) <= 3 || words(b) < words(a)) {
    ZIDErrCode = 105;
    return zeros(N);
  }
  const bool an = sign(a) < 0, bn = sign(b) < 0;
  // Sums, differences and products of magnitudes read the words only, so
  // they take the operands as they are; the quotient compares signed numbers
  // on the way and gets the magnitudes proper.
  Idazahl r;
  bool negate = false;
  switch (op) {
    case Op::Add:
      if (!an && !bn) r = ZidXAddA(a, b);
      else if (an && !bn) r = ZidXSubA(a, b), negate = true;
      else if (!an && bn) r = ZidXSubA(a, b);
      else r = ZidXAddA(a, b), negate = true;
      break;
    case Op::Sub:
      if (!an && !bn) r = ZidXSubA(a, b);
      else if (an && !bn) r = ZidXAddA(a, b), negate = true;
      else if (!an && bn) r = ZidXAddA(a, b);
      else r = ZidXSubA(a, b), negate = true;
      break;
    case Op::Mul:
      r = ZidXMulA(a, b);
      negate = an != bn;
      break;
    case Op::Div:
      r = ZidXDivA(an ? ZidXNeg(a) : a, bn ? ZidXNeg(b) : b);
      negate = an != bn;
      break;
  }
  if (ZIDErrCode != 0) return zeros(mulDiv ? words(a) : N);
  if (negate) r = ZidXNeg(r);
  validate(r);
  return r;
}

}  // namespace

Idazahl ZidXAdd(const Idazahl& a, const Idazahl& b) { return signedOp(Op::Add, a, b); }
Idazahl ZidXSub(const Idazahl& a, const Idazahl& b) { return signedOp(Op::Sub, a, b); }
Idazahl ZidXMul(const Idazahl& a, const Idazahl& b) { return signedOp(Op::Mul, a, b); }
Idazahl ZidXDiv(const Idazahl& a, const Idazahl& b) { return signedOp(Op::Div, a, b); }

// ---- main functions ----------------------------------------------------------------------------------------

Idazahl ZidFromDouble(double d) { return ZidXValid(ZidXFromDouble(d)); }
double ZidToDouble(const Idazahl& a) { return ZidXToDouble(ZidXValid(a)); }
Idazahl ZidFromInt(int32_t i) { return ZidXValid(ZidXFromInt(i)); }
Idazahl ZidAdd(const Idazahl& a, const Idazahl& b) { return ZidXAdd(a, b); }
Idazahl ZidSub(const Idazahl& a, const Idazahl& b) { return ZidXSub(a, b); }
Idazahl ZidMul(const Idazahl& a, const Idazahl& b) { return ZidXMul(a, b); }
Idazahl ZidDiv(const Idazahl& a, const Idazahl& b) { return ZidXDiv(a, b); }
