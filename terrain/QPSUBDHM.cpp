// QPSUBDHM: terrain models from rasterised contours, constant, linear and
// cubic. One frame (checks, stores, pixel loop, post-processing) and one ray
// search serve all three; they differ in the estimate a ray or line gives.
#include "terrain/QPSUBDHM.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <ctime>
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
#include "platform/dialogs.h"
#include "platform/fault.h"
#include "raster/QPDIPBAS_filters.h"
#include "raster/QPSUBRES.h"
#include "raster/RasterFrame.h"
#include "terrain/QPSUBCCT.h"

namespace {

enum class Variant { Constant, Linear, Cubic };

constexpr double kDhmPi = 3.14159265358979;
constexpr float kEmpty = -9999.0f;
constexpr int32_t kProtocolStore = 18;
constexpr int32_t kScratchStore = 28;

// Nearest integer, halves to even (the default rounding mode), without a
// library call: exact for |v| < 2^51.
inline int64_t roundEven(double v) {
  constexpr double kMagic = 6755399441055744.0;  // 1.5 * 2^52
  const double t = v + kMagic;
  return static_cast<int64_t>(t - kMagic);
}

// Band 1 of the source with its bounds, read through one base pointer.
struct Grid {
  const float* base = nullptr;
  int64_t stride = 0, xlo = 0, xhi = 0, ylo = 0, yhi = 0;
  float at(int64_t x, int64_t y) const { return base[(y - ylo) * stride + (x - xlo)]; }
};

// A contour pixel met on a ray: its height, grid distance from the cell, the
// sample number j (r = 0.75 j) and the sample's unrounded position.
struct Hit {
  float h = 0, d = 0;
  int32_t j = 0;
  double xs = 0, ys = 0;
};

// One direction's samples r = 0.75 j, j = 1..jTo: their offsets r sin and
// r cos (the very doubles the position is formed from) and, where rounding the
// position cannot depend on the cell, the pixel offset they land on.
struct Ray {
  std::vector<double> fx, fy;
  std::vector<int32_t> ox, oy;
  std::vector<int64_t> lin;   // oy * stride + ox
  std::vector<uint8_t> exact;  // 1: the offset may depend on the cell; form the position
  // The samples of a first-hit search from a deep cell: a sample landing on
  // the pixel of the sample before it (both cell-independent) reads the same
  // empty value and is left out.
  struct Step {
    int64_t lin;
    int32_t j;
    int32_t exact;
  };
  std::vector<Step> steps;
};

Ray rayOf(double degrees, int32_t jTo, int64_t stride) {
  const double rad = degrees * kDhmPi / 180.0;
  const double s = std::sin(rad), c = std::cos(rad);
  Ray ray;
  const size_t n = static_cast<size_t>(jTo) + 1;
  ray.fx.resize(n), ray.fy.resize(n), ray.ox.resize(n), ray.oy.resize(n), ray.lin.resize(n), ray.exact.resize(n);
  // x + f, rounded, is x + round(f) for an integer |x| < 2^20 unless f lies
  // within 2^-33 of a half: the sum's own rounding could then decide.
  auto nearHalf = [](double f) { return std::fabs(std::fabs(f - std::floor(f)) - 0.5) < 1e-6; };
  for (int32_t j = 1; j <= jTo; ++j) {
    const size_t i = static_cast<size_t>(j);
    const double r = 0.75 * j;
    ray.fx[i] = r * s;
    ray.fy[i] = r * c;
    ray.ox[i] = static_cast<int32_t>(roundEven(ray.fx[i]));
    ray.oy[i] = static_cast<int32_t>(roundEven(ray.fy[i]));
    ray.lin[i] = ray.oy[i] * stride + ray.ox[i];
    ray.exact[i] = nearHalf(ray.fx[i]) || nearHalf(ray.fy[i]);
    const bool repeat = j > 1 && !ray.exact[i] && !ray.exact[i - 1] && ray.lin[i] == ray.lin[i - 1];
    if (!repeat) ray.steps.push_back({ray.lin[i], j, ray.exact[i]});
  }
  return ray;
}

// The first counted sample j = jFrom..jTo on the ray from (x, y) whose pixel
// is not empty and not passed over by skip(value, xs, ys). deep: every sample
// of the ray lies inside the bounds, so the pixel offsets serve directly.
template <class Skip>
bool search(const Grid& g, int64_t x, int64_t y, bool deep, const Ray& ray, int32_t jFrom, int32_t jTo, Skip&& skip,
            Hit& hit) {
  const double fx = static_cast<double>(x), fy = static_cast<double>(y);
  auto take = [&](int32_t j, float v, int64_t ix, int64_t iy, double xs, double ys) {
    const int64_t dx = ix - x, dy = iy - y;
    hit.h = v;
    hit.d = static_cast<float>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
    hit.j = j;
    hit.xs = xs;
    hit.ys = ys;
  };
  if (deep) {
    const float* p = g.base + (y - g.ylo) * g.stride + (x - g.xlo);
    for (int32_t j = jFrom; j <= jTo; ++j) {
      const size_t i = static_cast<size_t>(j);
      int64_t ix, iy;
      float v;
      if (!ray.exact[i]) {
        v = p[ray.lin[i]];
        if (v == kEmpty) continue;
        ix = x + ray.ox[i], iy = y + ray.oy[i];
      } else {
        ix = roundEven(fx + ray.fx[i]), iy = roundEven(fy + ray.fy[i]);
        v = g.at(ix, iy);
        if (v == kEmpty) continue;
      }
      const double xs = fx + ray.fx[i], ys = fy + ray.fy[i];
      if (skip(v, xs, ys)) continue;
      take(j, v, ix, iy, xs, ys);
      return true;
    }
    return false;
  }
  const double xlo = static_cast<double>(g.xlo), xhi = static_cast<double>(g.xhi);
  const double ylo = static_cast<double>(g.ylo), yhi = static_cast<double>(g.yhi);
  for (int32_t j = jFrom; j <= jTo; ++j) {
    const size_t i = static_cast<size_t>(j);
    const double xs = fx + ray.fx[i];
    const double ys = fy + ray.fy[i];
    if (!(xlo < xs && xs < xhi && ylo < ys && ys < yhi)) continue;
    const int64_t ix = roundEven(xs), iy = roundEven(ys);
    const float v = g.at(ix, iy);
    if (v == kEmpty || skip(v, xs, ys)) continue;
    take(j, v, ix, iy, xs, ys);
    return true;
  }
  return false;
}

bool first(const Grid& g, int64_t x, int64_t y, bool deep, const Ray& ray, int32_t jTo, Hit& hit) {
  if (deep) {
    const float* p = g.base + (y - g.ylo) * g.stride + (x - g.xlo);
    for (const Ray::Step& st : ray.steps) {
      if (!st.exact && p[st.lin] == kEmpty) continue;
      // A hit, or a sample whose pixel needs the formed position.
      return search(g, x, y, true, ray, st.j, jTo, [](float, double, double) { return false; }, hit);
    }
    return false;
  }
  return search(g, x, y, deep, ray, 1, jTo, [](float, double, double) { return false; }, hit);
}

// The second contour behind `near` on the same ray: samples of near's own
// line (same height within Manhattan distance 3 of its sample) are passed over.
bool second(const Grid& g, int64_t x, int64_t y, bool deep, const Ray& ray, int32_t jTo, const Hit& near, Hit& hit) {
  return search(
      g, x, y, deep, ray, near.j + 1, jTo,
      [&near](float v, double xs, double ys) {
        return v == near.h && roundEven(std::fabs(xs - near.xs) + std::fabs(ys - near.ys)) <= 3;
      },
      hit);
}

// Weight of a distance measure d by the weighting W, in double kept single.
inline float weightOf(int32_t W, float dist) {
  const double d = dist;
  double w;
  switch (W) {
    case 1: w = 1.0; break;
    case 2: w = 1.0 / std::sqrt(std::fabs(d)); break;
    case 3: w = 1.0 / std::fabs(d); break;
    case 4: w = 1.0 / (d * d); break;
    default: w = 1.0 / std::fabs(d * d * d); break;
  }
  return static_cast<float>(w);
}

const char* weightLabel(int32_t W) {
  static const char* const labels[] = {", Wichtung 1", ", Wichtung 1/sqr(d)", ", Wichtung 1/d", ", Wichtung 1/d²",
                                       ", Wichtung 1/d³"};
  return labels[W - 1];
}

const char* postLabel(int32_t P) {
  static const char* const labels[] = {"", ", restaurierend", ", restaurierend und glättend"};
  return labels[P];
}

// Tallies of the cubic variant for its report.
struct CubicTally {
  std::array<int64_t, 22> perCode{};  // CCTCode -19..2
  int64_t withFour = 0, counted = 0, constant = 0, table = 0, direct = 0;
};

std::string clockNow() {
  const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%d.%m.%Y %H:%M:%S", &tm);
  return buf;
}

std::string cubicReport(const CubicTally& t, bool viaTable, const std::string& start, const std::string& end) {
  auto num = [](int64_t v) { return std::to_string(v); };
  const std::string nl = "\r\n";
  std::string s = std::string("Normhöheninterpolation, kubisch, ") + (viaTable ? "via CCT" : "algebraisch") + nl + nl;
  s += "Linien mit vier Stützpunkten: " + num(t.withFour) + nl;
  s += "Gewertete Linien:             " + num(t.counted) + nl;
  s += "  konstant (CCT-Code 2):      " + num(t.constant) + nl;
  s += "  aus der CCT-Tabelle:        " + num(t.table) + nl;
  s += "  algebraisch gelöst:         " + num(t.direct) + nl + nl;
  s += "Linien je CCT-Code:" + nl;
  for (int32_t code = -19; code <= 2; ++code) {
    const int64_t n = t.perCode[static_cast<size_t>(code + 19)];
    if (n == 0) continue;
    s += "  CCT-Code " + std::to_string(code) + ": " + num(n) + nl;
  }
  s += nl + "Beginn: " + start + nl + "Ende:   " + end + nl;
  return s;
}

// Fills every empty pixel of the source into the result; see the header.
void normGen(Variant variant, ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore,
             int32_t MaxRadius, int32_t N, int32_t mode) {
  FIXErrCode = 0;
  const int32_t minRays = variant == Variant::Constant ? 4 : 2;
  const char* refusal = nullptr;
  if (MaxRadius < 3) refusal = "SUBDhmNormGen: MaxRadius muss mindestens 3 sein. Abbruch.";
  else if (MaxRadius > 500) refusal = "SUBDhmNormGen: MaxRadius darf nicht grösser als 500 sein. Abbruch.";
  else if (N < minRays)
    refusal = variant == Variant::Constant ? "SUBDhmNormGen: Es müssen mindestens 4 Strahlen sein. Abbruch."
                                           : "SUBDhmNormGen: Es müssen mindestens 2 Strahlen sein. Abbruch.";
  else if (N > 360) refusal = "SUBDhmNormGen: Mehr als 360 Strahlen sind unzulässig. Abbruch.";
  if (refusal) {
    platform::MsgBox(refusal, platform::kMbOK, "Fehlermitteilung");
    FIXErrCode = 97;
    return;
  }

  HPTrapInRunGeneration([&] {
    // The selectors are bytes: a mode whose tens do not fit, or a negative
    // one, is the overflow fault before anything changes.
    if (mode < 0 || mode > 2559) platform::raiseFault(platform::kFaultOverflow);
    double p = mode / 10, w = mode % 10;
    HPVarClamp(p, 0, 2);
    HPVarClamp(w, 1, 5);
    const int32_t P = static_cast<int32_t>(p), W = static_cast<int32_t>(w);

    // Until the result's array has the source's bounds, an end (a fault in
    // the protocol store's set-up, say) gives the result its own header back.
    DIPBasTargetStore kept(dstStore);
    RMHeader[static_cast<size_t>(dstStore)] = RMHeader[static_cast<size_t>(srcStore)];
    const int64_t xlo = src.xlo(), xhi = src.xhi(), ylo = src.ylo(), yhi = src.yhi(), nb = src.bhi();

    std::string base;
    bool viaTable = false;
    if (variant == Variant::Constant) {
      base = "Normhöheninterpolation, konstant";
    } else if (variant == Variant::Linear) {
      base = "Normhöheninterpolation, linear";
    } else {
      SUBCctCheckTable();
      viaTable = CCTCode >= 0;
      CCTTableLoaded = viaTable;
      base = viaTable ? "Normhöheninterpolation, kubisch, via CCT" : "Normhöheninterpolation, kubisch, algebraisch";
    }
    const std::string title = base + weightLabel(W) + postLabel(P);

    // The protocol store: the source's columns and rows, two byte bands.
    {
      FIXHeader& ph = RMHeader[kProtocolStore];
      int32_t X = static_cast<int32_t>(xhi - 16), Y = static_cast<int32_t>(yhi - 16);
      uint8_t two = 2;
      FIXHdrInit(ph, X, Y, two, 1, "BYT");
      FIXMatClear(ph, RMMat[kProtocolStore], GLBBandZero);
      RMOccupied[kProtocolStore] = -1;
      if (FIXErrCode != 0) return;  // the protocol could not be set up: its code stands
    }
    RMOccupied[static_cast<size_t>(dstStore)] = -1;
    dst.redim(xlo, xhi, ylo, yhi, src.blo(), nb, 0.0f);
    kept.made();
    raster::setProgressMax(dst);

    Grid g;
    g.base = src.row(ylo, src.blo());
    g.stride = xhi - xlo + 1;
    g.xlo = xlo, g.xhi = xhi, g.ylo = ylo, g.yhi = yhi;
    const int32_t jTo = 4 * MaxRadius / 3;  // r = 0.75 j up to MaxRadius
    const double step = (variant == Variant::Constant ? 360.0 : 180.0) / N;
    std::vector<Ray> ahead(static_cast<size_t>(N) + 1), behind;
    if (variant != Variant::Constant) behind.resize(static_cast<size_t>(N) + 1);
    for (int32_t k = 1; k <= N; ++k) {
      ahead[static_cast<size_t>(k)] = rayOf(k * step, jTo, g.stride);
      if (variant != Variant::Constant) behind[static_cast<size_t>(k)] = rayOf(k * step + 180.0, jTo, g.stride);
    }
    // Cells from which no sample of any ray can reach the bounds.
    const int64_t reach = MaxRadius + 1;
    const int64_t deepX0 = std::max(xlo + reach + 1, -(int64_t{1} << 20)), deepX1 = std::min(xhi - reach - 1, int64_t{1} << 20);
    const int64_t deepY0 = std::max(ylo + reach + 1, -(int64_t{1} << 20)), deepY1 = std::min(yhi - reach - 1, int64_t{1} << 20);
    const bool testGen = GLBTestGeneration != 0;
    ImageMatrix& prot = RMMat[kProtocolStore];

    struct Line {
      Hit a1, a2, b1, b2;
    };
    std::vector<Line> found(static_cast<size_t>(N));
    CubicTally tally;
    const std::string start = clockNow();

    platform::StatusSink& text1 = HFS().Text1();
    for (int64_t y = ylo + 1; y <= yhi - 1; ++y) {
      const float* in = src.row(y, src.blo()) - xlo;
      float* out = dst.row(y, src.blo()) - xlo;
      const std::string yText = y >= 0 ? ", " + QRLFormat(static_cast<double>(y), "##00000") : std::string();
      const bool deepRow = y >= deepY0 && y <= deepY1;
      for (int64_t x = xlo + 1; x <= xhi - 1; ++x) {
        const bool deep = deepRow && x >= deepX0 && x <= deepX1;
        const float v0 = in[x];
        if (v0 != kEmpty) {
          out[x] = P == 0 ? v0 : kEmpty;
        } else {
          int64_t k = 0;
          double sumW = 0.0, sumWV = 0.0;
          auto add = [&](float wgt, float est) {
            sumW += wgt;
            sumWV += static_cast<double>(wgt) * static_cast<double>(est);
          };
          if (variant == Variant::Constant) {
            for (int32_t r = 1; r <= N; ++r) {
              Hit a;
              if (!first(g, x, y, deep, ahead[static_cast<size_t>(r)], jTo, a)) continue;
              ++k;
              add(weightOf(W, a.d), a.h);
            }
          } else if (variant == Variant::Linear) {
            for (int32_t r = 1; r <= N; ++r) {
              Hit a, b;
              if (!first(g, x, y, deep, ahead[static_cast<size_t>(r)], jTo, a)) continue;
              if (!first(g, x, y, deep, behind[static_cast<size_t>(r)], jTo, b)) continue;
              ++k;
              const float est = a.h + (b.h - a.h) * a.d / (a.d + b.d);
              float gap = a.d + b.d;
              if (gap == 0.0f) gap = 1e-9f;
              add(weightOf(W, gap), est);
            }
          } else {
            int64_t lines = 0;
            for (int32_t r = 1; r <= N; ++r) {
              Line& L = found[static_cast<size_t>(lines)];
              const Ray& fa = ahead[static_cast<size_t>(r)];
              const Ray& fb = behind[static_cast<size_t>(r)];
              if (!first(g, x, y, deep, fa, jTo, L.a1) || !second(g, x, y, deep, fa, jTo, L.a1, L.a2) ||
                  !first(g, x, y, deep, fb, jTo, L.b1) || !second(g, x, y, deep, fb, jTo, L.b1, L.b2))
                continue;
              ++lines;
            }
            for (int64_t i = 0; i < lines; ++i) {
              const Line& L = found[static_cast<size_t>(i)];
              float h1 = L.a2.h, h2 = L.a1.h, h3 = L.b1.h, h4 = L.b2.h;
              float x1 = 0.0f, x2 = L.a2.d - L.a1.d, x3 = L.a2.d + L.b1.d, x4 = L.a2.d + L.b2.d;
              const float xc = L.a2.d;
              ++tally.withFour;
              SUBCctCheckPoints(h1, h2, h3, h4, x1, x2, x3, x4);
              if (CCTCode >= -19 && CCTCode <= 2) ++tally.perCode[static_cast<size_t>(CCTCode + 19)];
              // Two support points at one position: no cubic, no estimate.
              if (CCTCode <= -7 && CCTCode >= -9) continue;
              double A = 0, B = 0, C = 0, D = 0;
              if (CCTCode == 2) {
                A = L.a1.h;
                ++tally.constant;
              } else if (CCTCode == 1 && viaTable) {
                float a = 0, b = 0, c = 0, d = 0;
                SUBCctLookup(h1, h2, h3, h4, x1, x2, x3, x4, a, b, c, d);
                A = a, B = b, C = c, D = d;
                ++tally.table;
              } else {
                SUBCctSolveCubic(h1, h2, h3, h4, x1, x2, x3, x4, A, B, C, D);
                ++tally.direct;
              }
              // A fault of the coefficients ends the run with its code.
              if (FIXErrCode != 0) return;
              const double t = xc;
              const float est = static_cast<float>(A + B * t + C * t * t + D * t * t * t);
              const float d = 3.0f * L.a1.d + L.a2.d + 3.0f * L.b1.d + L.b2.d;
              ++k;
              ++tally.counted;
              add(weightOf(W, d == 0.0f ? 1e-9f : d), est);
            }
          }
          if (testGen && x >= prot.xlo() && x <= prot.xhi() && y >= prot.ylo() && y <= prot.yhi()) {
            prot.at(x, y, 1) = static_cast<float>(k);
            prot.at(x, y, 2) = static_cast<float>(sumW);
          }
          out[x] = sumW > 0.0 && k > 2 ? static_cast<float>(sumWV / sumW) : kEmpty;
        }
        if (x >= 0 && y >= 0 && x % 20 == 0) text1.setText("POS " + QRLFormat(static_cast<double>(x), "##00000") + yText);
        text1.refresh();
      }
      if (DIPBasProgress(static_cast<int32_t>(y), title) != 0) return;
    }

    // Post-processing; a failed step ends the command with its code.
    bool ok = true;
    int32_t G = 16;
    if (P == 1) {
      DIPBasCopyArray(dstStore, kScratchStore);
      ok = FIXErrCode == 0;
      if (ok) {
        SUBResDefect5x5(RMMat[kScratchStore], kScratchStore, dst, dstStore, G, 0);
        ok = FIXErrCode == 0;
      }
    } else if (P == 2) {
      SUBResDefect5x5(dst, dstStore, RMMat[kScratchStore], kScratchStore, G, 0);
      ok = FIXErrCode == 0;
      if (ok) {
        const float c[6] = {0, 1, 4, 6, 4, 1};
        for (int a = 1; a <= 5; ++a)
          for (int b = 1; b <= 5; ++b) GLBFilterMatrix[static_cast<size_t>(a)][static_cast<size_t>(b)] = c[a] * c[b];
        DIPBasFirFilter(RMMat[kScratchStore], kScratchStore, dst, dstStore, GLBFilterMatrix, 5, 5, 1.0f / 256.0f,
                        0.0f);
        ok = FIXErrCode == 0;
      }
    }
    if (!testGen) {
      RMMat[kScratchStore].shrink();
      RMOccupied[kScratchStore] = 0;
    }
    if (!ok) return;
    if (variant == Variant::Cubic) {
      HFServices& hf = HFS();
      hf.TextWindowUnload();
      hf.TextWindowSetFontIsMonospaced(true);
      hf.TextWindowSetCaption(base);
      hf.TextWindowSetText(cubicReport(tally, viaTable, start, clockNow()));
      hf.TextWindowShow(false);
    }
    raster::status(title + (variant == Variant::Constant ? " : Fertig." : ": Fertig."));
  });
}

}  // namespace

void SUBDhmNormGen(ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, int32_t& MaxRadius,
                   int32_t& rays, int32_t& mode) {
  normGen(Variant::Constant, src, srcStore, dst, dstStore, MaxRadius, rays, mode);
}

void SUBDhmNormGenLin(ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, int32_t& MaxRadius,
                      int32_t& lines, int32_t& mode) {
  normGen(Variant::Linear, src, srcStore, dst, dstStore, MaxRadius, lines, mode);
}

void SUBDhmNormGenCub(ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, int32_t& MaxRadius,
                      int32_t& lines, int32_t& mode) {
  normGen(Variant::Cubic, src, srcStore, dst, dstStore, MaxRadius, lines, mode);
}
