// QPSUBCHR: the colour circle and the bivariate colour scheme, which map tones
// onto hue angles.
#include <cmath>
#include <cstdint>

#include "platform/fault.h"
#include "terrain/QPSUBCHR.h"
#include "terrain/QPSUBCHR_frame.h"

namespace {

using chrframe::Conversion;
using chrframe::Levels;
using chrframe::fix4;
using chrframe::fixAdd;

constexpr double kPi = 3.14159265358979;

// The fixed-point difference is checked for overflow before scaling, which gives the header's n =
// (v - W) / (B - W).
double tone(float v, const Levels& lv) {
  int64_t d;
  if (__builtin_sub_overflow(fix4(v), lv.W4, &d)) platform::raiseFault(platform::kFaultOverflow);
  return fixCur(d) / lv.r4;
}

// This is the inverse of tone: t scaled by the level range, shifted by the white level and added
// in fixed point.
float output(double t, const Levels& lv) { return static_cast<float>(fixCur(fixAdd(fix4(t * lv.r4), lv.W4))); }

// Angle of a channel in radians: the tone turns the circle once in the
// direction of decreasing angle, shifted back by the phase. A negative
// remainder is taken as the non-negative one, so every tone has an angle in
// 0 .. 2 pi.
double channelAngle(double n, double h0, double phase) {
  // Angles are in thousandths of a degree. Adding 720000000, which is exactly 2000 turns, keeps
  // most values positive without moving the angle. Example: n = 0.25, h0 = 120000, phase 0 gives h
  // = 150000, a = 720150000, m = 150000, i.e. 150 degrees.
  const double h = 360000.0 - n * 360000.0 - h0;
  const double a = std::nearbyint(h - phase * 1000.0 + 720000000.0);
  if (!(a >= -2147483648.0 && a <= 2147483647.0)) platform::raiseFault(platform::kFaultOverflow);
  int32_t m = static_cast<int32_t>(a) % 360000;
  if (m < 0) m += 360000;
  return static_cast<double>(m) * kPi / 180000.0;
}

const Conversion kCircle{nullptr, 1, "RGB", 3, "MONO in RGB transformieren (Farbkreis)",
                         "MONO in RGB transformieren (Farbkreis)"};
const Conversion kScheme{"XY", 2, "RGB", 3, "XY in RGB transformieren (nach Prof. Liorane Marvek)",
                         "XY in RGB transformieren (nach Prof. Liorane Marvek)"};

}  // namespace

void SUBChrMono2RgbCircle(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, double& p1,
                          double& p2, double& p3) {
  double lim[7];
  // The limits are the multiples of 60 degrees from 0 to 360, in radians.
  for (int k = 0; k <= 6; ++k) lim[k] = (k * kPi) / 3.0;
  const double phase[3] = {p1, p2, p3};
  chrframe::recording([&] {
    chrframe::convert(src, srcStore, dst, dstStore, kCircle,
                      [&](const float* const* s, float* const* d, int64_t n, const Levels& lv) {
                        for (int64_t i = 0; i < n; ++i) {
                          const double nt = tone(s[0][i], lv);
                          for (int c = 0; c < 3; ++c) {
                            const double th = channelAngle(nt, 120000.0, phase[c]);
                            double t = 0.0;
                            // Over 120..180 degrees, cos 3θ runs from cos 2π to cos 3π, so t falls
                            // from 1 to 0; over 300..360 it rises from cos 5π to cos 6π. Shared
                            // endpoints take the first branch, where both sides agree.
                            if (th >= lim[0] && th <= lim[1]) t = 1.0;
                            else if (th >= lim[1] && th <= lim[2]) t = 1.0;
                            else if (th >= lim[2] && th <= lim[3]) t = (std::cos(3.0 * th) + 1.0) / 2.0;
                            else if (th >= lim[3] && th <= lim[4]) t = 0.0;
                            else if (th >= lim[4] && th <= lim[5]) t = 0.0;
                            else if (th >= lim[5] && th <= lim[6]) t = (std::cos(3.0 * th) + 1.0) / 2.0;
                            d[c][i] = output(t, lv);
                          }
                        }
                      });
  });
}

void SUBChrXy2RgbScheme(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, double& p1,
                        double& p2, double& p3) {
  const double phase[3] = {p1, p2, p3};
  chrframe::checkedConvert(src, srcStore, dst, dstStore, kScheme, true,
                           [&](const float* const* s, float* const* d, int64_t n, const Levels& lv) {
                             for (int64_t i = 0; i < n; ++i) {
                               // dx runs from -1 at the white level to 1 at the black level, and a
                               // = 1 - |dx| is the share of the pure hue. Example: X tone 0.75
                               // gives dx 0.5, a 0.5, and a hue value of 0.4 becomes 0.4 * 0.5 +
                               // 0.5 = 0.7, toward black.
                               const double dx = 2.0 * tone(s[0][i], lv) - 1.0;
                               const bool up = dx >= 0.0;
                               const double a = 1.0 - std::fabs(dx);
                               const double ny = tone(s[1][i], lv);
                               for (int c = 0; c < 3; ++c) {
                                 // The Y tone turns the circle once with offset 180000; the cosine
                                 // maps the channel angle to 0..1.
                                 double t = (std::cos(channelAngle(ny, 180000.0, phase[c])) + 1.0) / 2.0;
                                 t = up ? t * a + (1.0 - a) : t * a;
                                 d[c][i] = output(t, lv);
                               }
                             }
                           });
}
