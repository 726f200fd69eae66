// QPSUBCHR: the drawing colour between the image's colour model and the
// screen colour of the colour dialog.
#include <cmath>
#include <string>

#include "core/QDINIQRL.h"
#include "matlib/HP_values.h"
#include "terrain/QPSUBCHR.h"
#include "terrain/QPSUBCHR_frame.h"

namespace {

using chrframe::fix4;
using chrframe::fixAdd;

// Both colour-dialog conversions take these from store 0's header. The colour and screen value do
// not choose the store. d is the divisor in SUBChrColorToRgb and the scale in SUBChrRgbToColor, so
// it is never left at zero.
struct ScreenLevels {
  int64_t W4;
  float white, black, d;
};

// Store 0's levels; d = black - white formed in fixed point, 0.1 when 0.
ScreenLevels screenLevels() {
  const FIXHeader& h = RMHeader[0];
  // The difference is taken on the raw fixed-point levels before converting. It need not equal
  // black - white of the two converted floats.
  const float d = static_cast<float>(fixCur(h.RadBLev - h.RadWLev));
  return {h.RadWLev, static_cast<float>(fixCur(h.RadWLev)), static_cast<float>(fixCur(h.RadBLev)),
          d == 0.0f ? 0.1f : d};
}

// A NaN fails both comparisons and is returned unchanged.
float clamp01(float v) { return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; }

// The level range of the single-colour conversions: 0.1 when equal.
float levelRange(float black, float white) {
  if (black == white) black = static_cast<float>(static_cast<double>(white) + 0.1);
  return black - white;
}

}  // namespace

// Each channel is the single value times its weight, divided by GLBGreyConst[0]. SUBChrColorToRgb
// passes 255 for all three weights.
void SUBChrColorMono2Rgb(std::span<const float, 1> a, std::span<const float, 3> w, std::span<float, 3> c) {
  const float grey = static_cast<float>(GLBGreyConst[0]);
  for (size_t k = 0; k < 3; ++k) c[k] = a[0] * w[k] / grey;
}

// Red takes x, blue takes y, and green is their mean; for example, (10, 30) gives (10, 20, 30).
// SUBChrColorRgb2Xy drops green again.
void SUBChrColorXy2Rgb(std::span<const float, 2> a, std::span<float, 3> c) {
  c[0] = a[0];
  c[1] = (a[0] + a[1]) / 2.0f;
  c[2] = a[1];
}

void SUBChrColorCmyk2Rgb(std::span<const float, 4> a, std::span<float, 3> c, float black, float white) {
  const float r = levelRange(black, white);
  float t[4];
  for (size_t k = 0; k < 4; ++k) {
    // Values are capped only above the black level. Values below white stay negative and enter the
    // products as they are.
    t[k] = (a[k] - white) / r;
    if (t[k] > 1.0f) t[k] = 1.0f;
  }
  const float cy = t[0], m = t[1], y = t[2], k = t[3];
  const float c1 = 1.0f - cy, m1 = 1.0f - m, y1 = 1.0f - y, k1 = 1.0f - k;
  const float cyan = cy * m1 * y1 * k1, magenta = c1 * m * y1 * k1, yellow = c1 * m1 * y * k1;
  const float red = c1 * m * y * k1, green = cy * m1 * y * k1, blue = cy * m * y1 * k1, black3 = cy * m * y * k1;
  // Each channel adds the ink combinations listed for it plus k, then maps back into the level
  // range. With white 0 and black 255, CMYK (255, 0, 0, 0) gives t = (1, 0, 0, 0), so cyan = 1 and
  // c = (255, 0, 0).
  c[0] = white + r * (cyan + blue + green + black3 + k);
  c[1] = white + r * (magenta + red + blue + black3 + k);
  c[2] = white + r * (green + yellow + red + black3 + k);
}

void SUBChrColorRgb2Mono(std::span<const float, 3> p, std::span<float, 1> q) { q[0] = (p[0] + p[1] + p[2]) / 3.0f; }

void SUBChrColorRgb2Xy(std::span<const float, 3> p, std::span<float, 2> q) {
  q[0] = p[0];
  q[1] = p[2];
}

// U and S are clamped in place, and the caller sees the clamped values. U ends at most 100, and U
// ≤ 0 makes a = 1e6, so f is about 1. S ends in 50..100, and 1.0 is moved to 0.999999 so that 1 -
// h is never zero.
void SUBChrColorRgb2Cmyk(std::span<const float, 3> p, std::span<float, 4> q, int32_t& U, int32_t& S, float white,
                         float black) {
  if (U > 100) U = 100;
  const float a = U > 0 ? 100.0f / static_cast<float>(U) : 1000000.0f;
  if (S < 50) S = 50;
  if (S > 100) S = 100;
  float h = static_cast<float>(S) / 100.0f;
  if (h == 1.0f) h = 0.999999f;
  const float m = 1.0f / (1.0f - h);
  const float t = 1.0f - m;
  const float r = levelRange(black, white);
  float d[3];
  for (size_t k = 0; k < 3; ++k) d[k] = clamp01((p[k] - white) / r);
  // For example, S = 80 gives m of about 5 and t of about -4, so K = clamp(5N - 4) becomes
  // positive only when N > 0.8. With U = 50 (a = 2) and d = (1, 1, 1), K = 1 and f = 0.5.
  const float N = d[0] * d[1] * d[2];
  const float K = clamp01(m * N + t);
  const float f = (a - K) / a;
  for (size_t k = 0; k < 3; ++k) q[k] = white + r * (d[k] * f);
  q[3] = white + r * K;
}

void SUBChrColorToRgb(std::span<const float> colour, int32_t& screen, int32_t) {
  if (colour.size() < 4) platform::raiseFault(platform::kFaultSubscript);
  const ScreenLevels lv = screenLevels();
  const float a[4] = {colour[0], colour[1], colour[2], colour[3]};
  const FIXHeader& h = RMHeader[0];
  std::string m = h.RadMode.trimmed();
  const int32_t nb = h.ImgNofB.lo;
  // A RadMode whose band count does not match its model is treated as MONO. A mode outside the
  // four names leaves c at 0.
  if ((m == "RGB" && nb != 3) || (m == "CMYK" && nb != 4) || (m == "XY" && nb != 2)) m = "MONO";
  float c[3] = {0.0f, 0.0f, 0.0f};
  if (m == "RGB") {
    c[0] = a[0], c[1] = a[1], c[2] = a[2];
  } else if (m == "CMYK") {
    SUBChrColorCmyk2Rgb(std::span<const float, 4>(a, 4), c, lv.black, lv.white);
  } else if (m == "XY") {
    SUBChrColorXy2Rgb(std::span<const float, 2>(a, 2), c);
  } else if (m == "MONO") {
    const float full[3] = {255.0f, 255.0f, 255.0f};
    SUBChrColorMono2Rgb(std::span<const float, 1>(a, 1), full, c);
  }
  int32_t s[3];
  for (size_t k = 0; k < 3; ++k) {
    int64_t diff;
    // Both sides are in four-decimal fixed point. A difference that does not fit raises the
    // overflow fault.
    if (__builtin_sub_overflow(fix4(c[k]), lv.W4, &diff)) platform::raiseFault(platform::kFaultOverflow);
    const float u = static_cast<float>(fixCur(diff)) / lv.d;
    // u is the channel's position from white (0) to black (1), and the screen value is its
    // inverse. With white 0 and black 255, the white level gives 255 and the black level gives 0.
    double v = static_cast<float>(255.0f - 255.0f * u);
    HPVarClamp(v, 0.0, 255.0);
    s[k] = static_cast<int32_t>(std::nearbyint(v));
  }
  // Red sits in the low byte; for example, s = (255, 0, 0) packs to 255.
  screen = s[0] + 256 * s[1] + 65536 * s[2];
}

void SUBChrRgbToColor(int32_t screen, std::span<float> colour, int32_t) {
  if (colour.size() < 4) platform::raiseFault(platform::kFaultSubscript);
  const ScreenLevels lv = screenLevels();
  // Screen 255 gives comp (255, 0, 0) and so u = (0, 1, 1), meaning levels (W, W + d, W + d).
  const int32_t comp[3] = {screen % 256, (screen / 256) % 256, (screen / 65536) % 256};
  float p[3];
  for (size_t k = 0; k < 3; ++k) {
    const float u = (255.0f - static_cast<float>(comp[k])) / 255.0f;
    p[k] = static_cast<float>(fixCur(fixAdd(lv.W4, fix4(lv.d * u))));
  }
  const std::string m = RMHeader[0].RadMode.trimmed();
  if (m == "CMYK") {
    int32_t U = 50, S = 80;
    // The dialog uses fixed U = 50 and S = 80. These locals take any clamping.
    SUBChrColorRgb2Cmyk(p, colour.first<4>(), U, S, lv.white, lv.black);
  } else if (m == "XY") {
    // Only the first two entries are written here; entries 2 and 3 keep their earlier values.
    SUBChrColorRgb2Xy(p, colour.first<2>());
  } else if (m == "MONO") {
    SUBChrColorRgb2Mono(p, colour.first<1>());
    colour[1] = colour[2] = colour[3] = 0.0f;
  } else {
    colour[0] = p[0], colour[1] = p[1], colour[2] = p[2], colour[3] = 0.0f;
  }
}
