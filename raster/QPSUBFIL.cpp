// "Staubfilter", "AntialiasingI", "AntialiasingII" and "Nachbarnzähler".
#include "raster/QPSUBFIL.h"

#include <string>

#include "core/QDGLOBAL.h"
#include "raster/RasterFrame.h"
#include "raster/RasterSimd.h"

namespace {

using raster::simd::load4;
using raster::simd::splat4;
using raster::simd::store4;
using raster::simd::vf4;
using raster::simd::vi4;

// The in-place passes: rows and columns from the lower bound + m to the upper
// bound - m. The kernel changes pixels that later pixels of the pass read, so
// the rows run one after the other.
template <class PixelFn>
bool inPlacePass(ImageMatrix& m, int64_t margin, const char* name, PixelFn&& pixel) {
  raster::setProgressMax(m);
  for (int64_t band = m.blo(); band <= m.bhi(); ++band) {
    const std::string title = raster::bandTitle(name, band);
    const int64_t x0 = m.xlo() + margin, x1 = m.xhi() - margin;
    const bool goOn = raster::rowLoop(
        m.ylo() + margin, m.yhi() - margin, title,
        [&](int64_t y) {
          for (int64_t x = x0; x <= x1; ++x) pixel(band, y, x);
          return raster::RowSpan{};
        },
        raster::kSequential);
    if (!goOn) return false;
  }
  return true;
}

// The dust pass over the target array.
bool dustPass(ImageMatrix& m) {
  const int64_t nx = m.nx();
  return inPlacePass(m, 1, "Staubfilter", [&](int64_t band, int64_t y, int64_t x) {
    float* mid = m.row(y, band) + (x - m.xlo());
    const float* up = mid + nx;
    const float* dn = mid - nx;
    // Equal to all four edge neighbours: every test needs c to differ from one.
    if (mid[0] == mid[1] && mid[0] == mid[-1] && mid[0] == up[0] && mid[0] == dn[0]) return;
    float R = mid[1];
    if (mid[0] != R && dn[0] == R && up[0] == R && dn[1] == R && up[1] == R) mid[0] = R;
    R = mid[-1];
    if (mid[0] != R && dn[0] == R && up[0] == R && dn[-1] == R && up[-1] == R) mid[0] = R;
    R = up[0];
    if (mid[0] != R && mid[-1] == R && mid[1] == R && up[-1] == R && up[1] == R) mid[0] = R;
    R = dn[0];
    if (mid[0] != R && mid[-1] == R && mid[1] == R && dn[-1] == R && dn[1] == R) mid[0] = R;
  });
}

bool antiAlias1Pass(ImageMatrix& m) {
  const int64_t nx = m.nx();
  return inPlacePass(m, 1, "Antialiasingfilter I", [&](int64_t band, int64_t y, int64_t x) {
    float* mid = m.row(y, band) + (x - m.xlo());
    const float* up = mid + nx;
    const float* dn = mid - nx;
    float A = up[1], B = dn[-1];
    if (A != B && mid[1] == A && up[0] == A && mid[-1] == B && dn[0] == B) mid[0] = subfil::mean(A, B);
    A = dn[1];
    B = up[-1];
    if (A != B && mid[1] == A && dn[0] == A && mid[-1] == B && up[0] == B) mid[0] = subfil::mean(A, B);
  });
}

// The ramp of a 2:1 step, in double precision: next to A, middle, next to B.
struct Ramp {
  float a, m, b;
};
Ramp rampOf(float A, float B) {
  const bool nan = std::isnan(A) || std::isnan(B), finite = std::isfinite(A) && std::isfinite(B);
  const double a = A, b = B;
  return {subfil::checkedSingle((3.0 * a + b) / 4.0, nan, finite), subfil::checkedSingle((a + b) / 2.0, nan, finite),
          subfil::checkedSingle((a + 3.0 * b) / 4.0, nan, finite)};
}

bool antiAlias2Pass(ImageMatrix& m) {
  const int64_t nx = m.nx();
  return inPlacePass(m, 2, "Antialiasingfilter II", [&](int64_t band, int64_t y, int64_t x) {
    float* p = m.row(y, band) + (x - m.xlo());
    const auto v = [&](int64_t dx, int64_t dy) -> float& { return p[dy * nx + dx]; };
    const auto column = [&](int64_t dx, float c) {
      for (int64_t dy = -2; dy <= 2; ++dy)
        if (!(v(dx, dy) == c)) return false;
      return true;
    };
    const auto row = [&](int64_t dy, float c) {
      for (int64_t dx = -2; dx <= 2; ++dx)
        if (!(v(dx, dy) == c)) return false;
      return true;
    };
    // 1: column x + 1 is A, column x - 1 is B, the middle column steps.
    float A = v(1, 2), B = v(-1, -2);
    if (A != B && column(1, A) && v(0, 2) == A && column(-1, B) && v(0, -2) == B) {
      const Ramp r = rampOf(A, B);
      v(0, 1) = r.a, v(0, 0) = r.m, v(0, -1) = r.b;
    }
    // 2: row y + 1 is A, row y - 1 is B.
    A = v(2, 1), B = v(-2, -1);
    if (A != B && row(1, A) && v(2, 0) == A && row(-1, B) && v(-2, 0) == B) {
      const Ramp r = rampOf(A, B);
      v(1, 0) = r.a, v(0, 0) = r.m, v(-1, 0) = r.b;
    }
    // 3: column x + 1 is A, column x - 1 is B, the other way round.
    A = v(1, -2), B = v(-1, 2);
    if (A != B && column(1, A) && v(0, -2) == A && column(-1, B) && v(0, 2) == B) {
      const Ramp r = rampOf(A, B);
      v(0, -1) = r.a, v(0, 0) = r.m, v(0, 1) = r.b;
    }
    // 4: row y + 1 is A, row y - 1 is B, the other way round.
    A = v(-2, 1), B = v(2, -1);
    if (A != B && row(1, A) && v(-2, 0) == A && row(-1, B) && v(2, 0) == B) {
      const Ramp r = rampOf(A, B);
      v(-1, 0) = r.a, v(0, 0) = r.m, v(1, 0) = r.b;
    }
  });
}

// The recording trap, installed only while the test generation mode is off.
template <class Body>
void filRecording(Body&& body) {
  raster::runOperation(raster::FaultStyle::Recording, "", GLBTestGeneration == 0, body);
}

}  // namespace

void SUBFilDust(const ImageMatrix&, int32_t, ImageMatrix& dst, int32_t) {
  filRecording([&] {
    if (dustPass(dst)) raster::status("Staubfilter: Fertig.");
  });
}

void SUBFilAntiAlias1(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore) {
  SUBFilDust(src, srcStore, dst, dstStore);
  filRecording([&] {
    if (antiAlias1Pass(dst)) raster::status("Antialiasingfilter I: Fertig.");
  });
}

void SUBFilAntiAlias2(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore) {
  SUBFilAntiAlias1(src, srcStore, dst, dstStore);
  filRecording([&] {
    if (antiAlias2Pass(dst)) raster::status("Antialiasingfilter II: Fertig.");
  });
}

void SUBFilCount(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, int32_t n) {
  filRecording([&] {
    raster::prepareTarget(src, srcStore, dst, dstStore);
    raster::setProgressMax(dst);
    const std::string name = "Count-Filter (" + std::to_string(n) + "er Umgebung)";
    const bool four = n == 4;
    const int64_t nx = src.nx(), x0 = src.xlo() + 1, cols = nx - 2;
    for (int64_t band = src.blo(); band <= src.bhi(); ++band) {
      const bool goOn = raster::rowLoop(src.ylo() + 1, src.yhi() - 1, raster::bandTitle(name, band), [&](int64_t y) {
        if (cols <= 0) return raster::RowSpan{};
        const float* c = src.row(y, band) + 1;
        const float* up = c + nx;
        const float* dn = c - nx;
        float* out = dst.row(y, band) + (x0 - dst.xlo());
        int64_t i = 0;
        for (; i + 4 <= cols; i += 4) {
          const vf4 v = load4(c + i);
          vi4 k = (load4(c + i - 1) == v) + (load4(up + i) == v) + (load4(c + i + 1) == v) + (load4(dn + i) == v);
          if (!four)
            k += (load4(up + i - 1) == v) + (load4(up + i + 1) == v) + (load4(dn + i + 1) == v) +
                 (load4(dn + i - 1) == v);
          store4(out + i, __builtin_convertvector(-k, vf4));
        }
        for (; i < cols; ++i) {
          const float v = c[i];
          int k = (c[i - 1] == v) + (up[i] == v) + (c[i + 1] == v) + (dn[i] == v);
          if (!four) k += (up[i - 1] == v) + (up[i + 1] == v) + (dn[i + 1] == v) + (dn[i - 1] == v);
          out[i] = static_cast<float>(k);
        }
        return raster::RowSpan{};
      });
      if (!goOn) return;
    }
    raster::status(name + ": Fertig.");
  });
}
