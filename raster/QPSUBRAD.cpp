// QPSUBRAD: the point operations. Each is a small row kernel run over the
// whole array (margin included) by one shared loop; the silent trap around
// every operation ends it without a code on any fault.
#include "raster/QPSUBRAD.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <charconv>
#include <cstdio>

#include "core/QDGLOBAL.h"
#include "platform/fault.h"
#include "platform/locale.h"
#include "platform/text.h"
#include "raster/RasterFrame.h"
#include "raster/RasterSimd.h"

namespace {

using raster::RowSpan;

// A real parameter in single precision; beyond the single range it is the
// overflow fault, as the program's conversion.
float radSingle(double v) {
  // Only a finite value beyond the single range faults; infinities and NaN pass through the cast.
  // For example, 1E+39 faults and 1E+38 does not.
  if (std::isfinite(v) && std::fabs(v) > FLT_MAX) platform::raiseFault(platform::kFaultOverflow);
  return static_cast<float>(v);
}

// A header level (fixed point, four decimals) as a double.
double level(int64_t v) { return fixCur(v); }

// A double as a fixed-point header level.
int64_t toLevel(double v) { return static_cast<int64_t>(std::llround(v * 10000.0)); }

// "#0.0000" with the locale's decimal separator.
std::string fourDecimals(double v) {
  // to_chars, unlike printf, ignores the C locale a window toolkit may have set.
  char buf[400];
  // Fixed notation with four decimals. 400 bytes hold even the largest double, whose integer part
  // has 309 digits.
  const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 4);
  std::string s(buf, res.ptr);
  // Only the point written by to_chars is replaced, so 2.5 becomes "2,5000" where the separator is
  // a comma.
  for (char& ch : s)
    if (ch == '.') ch = platform::decimalSeparator();
  return s;
}

// The general text form of a single-precision number.
std::string singleText(float v) { return platform::formatNumber(static_cast<double>(v), 7); }

// Every operation of this unit: the trap is always installed, silent style.
template <class Body>
void silent(Body&& body) {
  // The install flag is true, so the trap is set regardless of GLBTestGeneration.
  raster::runOperation(raster::FaultStyle::Silent, "", true, std::forward<Body>(body));
}

// Band, row and column loops over the whole array; kernel(in, out, n) writes
// one row. False when the operator aborted.
template <class TitleFn, class Kernel>
bool pointLoops(const ImageMatrix& src, ImageMatrix& dst, TitleFn&& title, Kernel&& kernel) {
  // n is the full row width, so point operations include the margin.
  const int64_t n = src.nx();
  for (int64_t band = src.blo(); band <= src.bhi(); ++band) {
    const std::string t = title(band);
    // Every row from ylo to yhi is processed. Each call writes only its own out row and returns
    // that row as the span it tells the frame about.
    const bool goOn = raster::rowLoop(src.ylo(), src.yhi(), t, [&](int64_t y) {
      float* out = dst.row(y, band);
      kernel(src.row(y, band), out, n);
      return RowSpan{out, n};
    });
    if (!goOn) return false;
  }
  return true;
}

// "<name>, Band <Roman>" per band.
auto named(const std::string& name) {
  // The name is captured by value, so the title function outlives the caller's string.
  return [name](int64_t band) { return raster::bandTitle(name, band); };
}

// Runs a kernel over the prepared target and writes "<end>" when it got through.
template <class TitleFn, class Kernel>
void runPoint(const ImageMatrix& src, ImageMatrix& dst, TitleFn&& title, const std::string& end, Kernel&& kernel) {
  raster::setProgressMax(dst);
  // The end text is written only when every band finished.
  if (pointLoops(src, dst, std::forward<TitleFn>(title), std::forward<Kernel>(kernel))) raster::status(end);
}

// sign(u) with sign(0) = 0.
inline double sgn(double u) { return u > 0.0 ? 1.0 : (u < 0.0 ? -1.0 : 0.0); }

// Exponent held to 0.01 .. 100.
void holdExponent(double& e) {
  // Zero or below becomes 0.01 and anything above 100 becomes 100 (for example, -3 gives 0.01 and
  // 150 gives 100). The caller's exponent is changed through the reference.
  if (e > 100.0) e = 100.0;
  if (e <= 0.0) e = 0.01;
}

enum class ConstKind { Add, Sub, Mul, Div, Clr, Clip, Qua, SignedQua, Sqr, SignedSqr, Not, Unknown };

ConstKind constKind(const std::string& keyword) {
  // The match ignores case, so "div" and "/" both give Div. Any other text gives Unknown.
  const std::string k = platform::toUpper(keyword);
  if (k == "+") return ConstKind::Add;
  if (k == "-") return ConstKind::Sub;
  if (k == "*" || k == "MUL") return ConstKind::Mul;
  if (k == "/" || k == "DIV") return ConstKind::Div;
  if (k == "CLR") return ConstKind::Clr;
  if (k == "CLIP") return ConstKind::Clip;
  if (k == "QUA") return ConstKind::Qua;
  if (k == "SIGNED-QUA") return ConstKind::SignedQua;
  if (k == "SQR") return ConstKind::Sqr;
  if (k == "SIGNED-SQR") return ConstKind::SignedSqr;
  if (k == "NOT") return ConstKind::Not;
  return ConstKind::Unknown;
}

// One row of the constant operator.
void constRow(ConstKind kind, double c, float cf, const float* in, float* out, int64_t n) {
  // Arithmetic is done in double and rounded once to single for the output.
  switch (kind) {
    case ConstKind::Add:
      for (int64_t x = 0; x < n; ++x) out[x] = static_cast<float>(static_cast<double>(in[x]) + c);
      break;
    case ConstKind::Sub:
      for (int64_t x = 0; x < n; ++x) out[x] = static_cast<float>(static_cast<double>(in[x]) - c);
      break;
    case ConstKind::Mul:
      for (int64_t x = 0; x < n; ++x) out[x] = static_cast<float>(static_cast<double>(in[x]) * c);
      break;
    case ConstKind::Div:
      for (int64_t x = 0; x < n; ++x) out[x] = static_cast<float>(static_cast<double>(in[x]) / c);
      break;
    case ConstKind::Clr:
      // CLR ignores the input and fills every pixel with the constant.
      for (int64_t x = 0; x < n; ++x) out[x] = cf;
      break;
    case ConstKind::Clip:
      // A positive c clips to 0..c; any other c clips to c..0. For c = 10, -3 becomes 0 and 12
      // becomes 10. For c = -10, 3 becomes 0 and -12 becomes -10.
      if (c > 0.0) {
        for (int64_t x = 0; x < n; ++x) out[x] = in[x] < 0.0f ? 0.0f : (in[x] > cf ? cf : in[x]);
      } else {
        for (int64_t x = 0; x < n; ++x) out[x] = in[x] > 0.0f ? 0.0f : (in[x] < cf ? cf : in[x]);
      }
      break;
    // Squares the value in double: 3 and -3 both give 9.
    case ConstKind::Qua:
      for (int64_t x = 0; x < n; ++x) {
        const double v = in[x];
        out[x] = static_cast<float>(v * v);
      }
      break;
    case ConstKind::SignedQua:
      // Computes v times v squared, so the sign is kept: -2 gives -8.
      for (int64_t x = 0; x < n; ++x) {
        const double v = in[x];
        out[x] = static_cast<float>(v * (v * v));
      }
      break;
    case ConstKind::Sqr:
      // Takes the root of the magnitude: -4 and 4 both give 2.
      for (int64_t x = 0; x < n; ++x) out[x] = static_cast<float>(std::sqrt(std::fabs(static_cast<double>(in[x]))));
      break;
    case ConstKind::SignedSqr:
      for (int64_t x = 0; x < n; ++x) {
        const double v = in[x];
        // Zero takes sign +1, so 0 gives 0, while -4 gives -2.
        const double s = v < 0.0 ? -1.0 : 1.0;
        out[x] = static_cast<float>(s * std::sqrt(std::fabs(v)));
      }
      break;
    case ConstKind::Not:
      // A value outside the 32-bit range is the overflow fault at that pixel.
      for (int64_t x = 0; x < n; ++x) out[x] = static_cast<float>(~platform::cint32(in[x]));
      break;
    // An unknown keyword writes nothing to the output row.
    case ConstKind::Unknown:
      break;
  }
}

// The swapped 16-bit word of a signed value (mode 1).
inline int32_t swapSigned(float v) {
  // The value is clamped to -32768..32767 and shifted into 0..65535 as a two's complement word.
  // Then the low and high bytes are swapped and the result is read back as signed. For example, 1
  // gives 256. For -2, the word is 65534 with bytes 254 and 255, giving 65279 - 65536 = -257.
  int32_t n = std::clamp(platform::clampToInt32(v), -32768, 32767);
  if (n < 0) n += 65536;
  const int32_t l = n % 256, k = n / 256;
  return l * 256 + k - (l >= 128 ? 65536 : 0);
}

}  // namespace

// Mirrors every value about the middle of the source's black and white levels: out = (B + W) - in.
// With B = 0 and W = 255, 55 becomes 200.
void SUBRadNegative(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore) {
  silent([&] {
    raster::prepareTarget(src, srcStore, dst, dstStore);
    const FIXHeader& h = RMHeader[srcStore];
    int64_t sum = 0;
    // The fixed-point levels are summed as 64-bit integers, and an overflow there is raised as the
    // overflow fault.
    if (__builtin_add_overflow(h.RadBLev, h.RadWLev, &sum)) platform::raiseFault(platform::kFaultOverflow);
    const float m = radSingle(level(sum)) / 2.0f;
    const float twoM = 2.0f * m;
    runPoint(src, dst, named("Negativkopie"), "Negativkopie: Fertig.", [twoM](const float* in, float* out, int64_t n) {
      const raster::simd::vf8 t = raster::simd::splat8(twoM);
      int64_t x = 0;
      // Processes eight lanes at a time; the scalar loop after it handles the last n % 8 pixels.
      for (; x + 8 <= n; x += 8) raster::simd::store8(out + x, t - raster::simd::load8(in + x));
      for (; x < n; ++x) out[x] = twoM - in[x];
    });
  });
}

void SUBRadInvert(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore) {
  silent([&] {
    raster::prepareTarget(src, srcStore, dst, dstStore);
    runPoint(src, dst, named("Invertieren"), "Invertieren: Fertig.", [](const float* in, float* out, int64_t n) {
      for (int64_t x = 0; x < n; ++x) out[x] = -in[x];
    });
  });
}

void SUBRadBinarise(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, float threshold,
                    float value) {
  silent([&] {
    raster::prepareTarget(src, srcStore, dst, dstStore);
    runPoint(src, dst, named("Binärisieren"), "Binärisieren: Fertig.",
             [threshold, value](const float* in, float* out, int64_t n) {
               // Only a value strictly above the threshold gives value; equal values and NaN give
               // 0.
               for (int64_t x = 0; x < n; ++x) out[x] = in[x] > threshold ? value : 0.0f;
             });
  });
}

void SUBRadConstOp(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, double& c,
                   const std::string& keyword) {
  silent([&] {
    const ConstKind kind = constKind(keyword);
    // A zero divisor becomes 1E-9 and is written back through c, so the caller sees the constant
    // actually used.
    if (kind == ConstKind::Div && c == 0.0) c = 1e-9;
    raster::prepareTarget(src, srcStore, dst, dstStore);
    const std::string title = "Konstantenoperator (" + keyword + ")";
    // Only CLR and CLIP use the single-precision copy, so only they fault on a constant beyond the
    // single range.
    const float cf = (kind == ConstKind::Clr || kind == ConstKind::Clip) ? radSingle(c) : 0.0f;
    const double cv = c;
    runPoint(
        src, dst, [&title](int64_t band) { return title + ",Band " + FIXDescRoman(static_cast<double>(band)); },
        title + ": Fertig.",
        [kind, cv, cf](const float* in, float* out, int64_t n) { constRow(kind, cv, cf, in, out, n); });
  });
}

void SUBRadExp2Point(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, double& exponent) {
  silent([&] {
    raster::prepareTarget(src, srcStore, dst, dstStore);
    const FIXHeader& h = RMHeader[srcStore];
    // The levels are rounded to single precision before they are used as doubles.
    const double lo = radSingle(std::min(level(h.RadBLev), level(h.RadWLev)));
    const double hi = radSingle(std::max(level(h.RadBLev), level(h.RadWLev)));
    double r = hi - lo;
    // Equal levels would divide by zero, so a range of 1E-7 is used instead.
    if (r == 0.0) r = 1e-7;
    holdExponent(exponent);
    const double e = exponent;
    const std::string title = "Zweipunkt-Exponentialtransformation (Exponent=" + fourDecimals(e) + ")";
    runPoint(src, dst, named(title), title + ": Fertig.", [lo, r, e](const float* in, float* out, int64_t n) {
      for (int64_t x = 0; x < n; ++x) {
        // u is the value's position in the level range, and out = lo + sign(u) |u|^e r. With lo =
        // 0, hi = 100 and e = 2, 50 gives 25, -50 gives -25 and 100 stays 100.
        const double u = (static_cast<double>(in[x]) - lo) / r;
        out[x] = static_cast<float>(lo + sgn(u) * std::pow(std::fabs(u), e) * r);
      }
    });
  });
}

void SUBRadExp3Point(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, double& exponent) {
  silent([&] {
    raster::prepareTarget(src, srcStore, dst, dstStore);
    const FIXHeader& h = RMHeader[srcStore];
    // Unlike the two-point form, these levels are not rounded to single.
    const double lo = std::min(level(h.RadBLev), level(h.RadWLev));
    const double hi = std::max(level(h.RadBLev), level(h.RadWLev));
    const double m = (lo + hi) / 2.0, hw = (hi - lo) / 2.0;
    holdExponent(exponent);
    const double e = exponent;
    const std::string title = "Dreipunkt-Exponentialtransformation (Exponent=" + fourDecimals(e) + ")";
    runPoint(src, dst, named(title), title + ": Fertig.", [lo, hi, m, hw, e](const float* in, float* out, int64_t n) {
      for (int64_t x = 0; x < n; ++x) {
        const double v = in[x];
        double r = m;
        // For e > 1 each half is mapped from its own end: below m it measures from lo, above m
        // from hi. With lo = 0, hi = 100 and e = 2, 25 gives 12.5, 75 gives 87.5 and 50 stays 50.
        if (e > 1.0) {
          if (v < m) {
            const double u = (v - lo) / hw;
            r = lo + sgn(u) * std::pow(std::fabs(u), e) * hw;
          } else if (v > m) {
            const double u = (v - hi) / hw;
            r = hi + sgn(u) * std::pow(std::fabs(u), e) * hw;
          }
        } else {
          // For e <= 1, the distance from m is raised to 1/e. With e = 0.5, 25 gives 37.5 and 75
          // gives 62.5.
          if (v < m) {
            r = m - hw * std::pow(std::fabs((v - m) / hw), 1.0 / e);
          } else if (v > m) {
            r = m + hw * std::pow(std::fabs((m - v) / hw), 1.0 / e);
          }
        }
        // Equal levels (hw = 0) make every value off the level a division by
        // zero: the operation ends at that pixel. The limit below would hide
        // the fault, so it is taken here.
        if (!std::isfinite(r))
          platform::raiseFault(std::isnan(r) ? platform::kFaultInvalidCall : platform::kFaultOverflow);
        // Finite results are held to -1E+18..1E+18 before the cast to single.
        out[x] = static_cast<float>(std::clamp(r, -1e18, 1e18));
      }
    });
  });
}

void SUBRadGreyReplace(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, double lowest,
                       double highest, double replacement) {
  silent([&] {
    // The parameters are converted first, so a parameter beyond the single range faults before the
    // target is prepared.
    const float lo = radSingle(lowest), hi = radSingle(highest), rep = radSingle(replacement);
    raster::prepareTarget(src, srcStore, dst, dstStore);
    runPoint(src, dst, named("Grauwertersetzung"), "Grauwertersetzung: Fertig.",
             [lo, hi, rep](const float* in, float* out, int64_t n) {
               // Both bounds are inclusive. A NaN fails both tests and is kept, and lo > hi
               // replaces nothing.
               for (int64_t x = 0; x < n; ++x) out[x] = (lo <= in[x] && in[x] <= hi) ? rep : in[x];
             });
  });
}

void SUBRadLinear(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, double input1,
                  double output1, double input2, double output2) {
  silent([&] {
    // Clears the floating-point status so that the check below sees only faults from computing the
    // factor and offset.
    platform::fpClear();
    float i1 = radSingle(input1);
    const float o1 = radSingle(output1), i2 = radSingle(input2), o2 = radSingle(output2);
    // When the inputs are equal, i1 moves by 1E-18 in double. For i2 = 5, this rounds back to 5 in
    // single. For i2 = 0, i1 becomes -1E-18 and f = (o2 - o1) * 1E+18.
    if (i1 == i2) i1 = radSingle(static_cast<double>(i2) - 1e-18);
    // The line runs through (i1, o1) and (i2, o2). For (0, 0) and (100, 255), f = 2.55 and o = 0,
    // so 40 gives 102.
    const float f = (o2 - o1) / (i2 - i1);
    const float o = o1 - i1 * f;
    // Equal inputs other than 0 divide by zero here, before the target is touched.
    platform::fpCheck();
    raster::prepareTarget(src, srcStore, dst, dstStore);
    const std::string ft = singleText(f), ot = singleText(o);
    runPoint(src, dst, named("Grauwerte linear transformieren, Faktor=" + ft + ", Offset=" + ot),
             "Lineare Grauwerttransformation mit Faktor=" + ft + ", Offset=" + ot + ": Fertig.",
             [f, o](const float* in, float* out, int64_t n) {
               for (int64_t x = 0; x < n; ++x) out[x] = f * in[x] + o;
             });
  });
}

void SUBRadClip(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, double lowest,
                double highest) {
  silent([&] {
    const float lo = radSingle(lowest);
    float hi = radSingle(highest);
    // A reversed range collapses to lo, so every value becomes lo. The end text still shows the
    // arguments as they were given.
    if (hi < lo) hi = lo;
    raster::prepareTarget(src, srcStore, dst, dstStore);
    runPoint(src, dst, named("Grauwertbereich beschneiden"),
             "Grauwertbereich auf " + platform::formatNumber(lowest) + " ... " + platform::formatNumber(highest) +
                 " beschneiden: Fertig.",
             [lo, hi](const float* in, float* out, int64_t n) {
               for (int64_t x = 0; x < n; ++x) {
                 float v = in[x];
                 if (v < lo) v = lo;
                 if (v > hi) v = hi;
                 out[x] = v;
               }
             });
  });
}

void SUBRadByteSwap(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, int32_t& mode) {
  silent([&] {
    // Modes below 0 become 0 and modes above 2 become 1 (for example, 5 gives 1). The corrected
    // mode is written back.
    if (mode < 0) mode = 0;
    if (mode > 2) mode = 1;
    const int32_t md = mode;
    raster::prepareTarget(src, srcStore, dst, dstStore);
    static const char* const kWord[3] = {"vorzeichenlos", "vorzeichenbehaftet", "(SRTM/DTED) vorzeichenbehaftet"};
    const std::string word = kWord[md];
    runPoint(src, dst, named("Bytes " + word + " tauschen"), "Bytes " + word + " tauschen: Fertig.",
             [md](const float* in, float* out, int64_t n) {
               for (int64_t x = 0; x < n; ++x) {
                 // A value that is no number cannot be read as a word.
                 if (std::isnan(in[x])) platform::raiseFault(platform::kFaultOverflow);
                 if (md == 0) {
                   // Unsigned mode clamps to 0..65535 and swaps the bytes: 1 gives 256, and 70000
                   // is held to 65535, which stays 65535.
                   const int32_t w = std::clamp(platform::clampToInt32(in[x]), 0, 65535);
                   out[x] = static_cast<float>((w % 256) * 256 + w / 256);
                   continue;
                 }
                 const int32_t s = swapSigned(in[x]);
                 // Mode 1 takes the swapped word as two's complement. Mode 2 keeps non-negative
                 // words and decodes negative ones as sign and magnitude.
                 if (md == 1 || s >= 0) {
                   out[x] = static_cast<float>(s);
                   continue;
                 }
                 // Sign and magnitude: the void value -32767 becomes the empty
                 // marker, and a real height of -9999 moves off it.
                 const int32_t t = -32768 - s;
                 out[x] = t == -9999 ? -9998.4f : (t == -32767 ? -9999.0f : static_cast<float>(t));
               }
             });
  });
}

// Maps the target's black and white levels onto 0..255 (modes 1 and 2) or -127.5..127.5 (modes 3
// and 4). The new levels are written to the header before the pixels are processed.
void SUBRadNormalise(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, int32_t mode) {
  silent([&] {
    raster::prepareTarget(src, srcStore, dst, dstStore);
    FIXHeader& th = RMHeader[dstStore];
    const double B = level(th.RadBLev), W = level(th.RadWLev);
    double b = 0.0, f = 0.0;
    double newB = 0.0, newW = 0.0;
    // Any other mode keeps b and f at 0 and leaves the header unchanged, so every finite input
    // gives 0.
    if (mode >= 1 && mode <= 4) {
      // Equal levels leave no scale: the division by zero ends the operation
      // before the first pixel.
      if (B == W) platform::raiseFault(platform::kFaultDivisionByZero);
      switch (mode) {
        // Mode 1 inverts: with B = 0 and W = 1000, f = -0.255, so 1000 gives 0 and 0 gives 255.
        // Mode 2 keeps the direction, so 1000 gives 255.
        case 1: b = W; f = 255.0 / (B - W); newB = 255.0; newW = 0.0; break;
        case 2: b = B; f = 255.0 / (W - B); newB = 0.0; newW = 255.0; break;
        // Modes 3 and 4 centre on the middle level. With B = 0 and W = 1000, mode 3 maps 0 to
        // 127.5 and 500 to 0.
        case 3: b = (B + W) / 2.0; f = 255.0 / (B - W); newB = 127.5; newW = -127.5; break;
        default: b = (B + W) / 2.0; f = 255.0 / (W - B); newB = -127.5; newW = 127.5; break;
      }
      th.RadBLev = toLevel(newB);
      th.RadWLev = toLevel(newW);
    }
    runPoint(src, dst, named("Grauwertnormierung"), "Grauwertnormierung: Fertig.",
             [b, f](const float* in, float* out, int64_t n) {
               for (int64_t x = 0; x < n; ++x) out[x] = static_cast<float>((static_cast<double>(in[x]) - b) * f);
             });
  });
}
