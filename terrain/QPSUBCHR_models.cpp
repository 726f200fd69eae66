// QPSUBCHR: whole-image conversions between the colour models MONO, XY, RGB
// and CMYK, and the maximum band.
#include <cctype>
#include <cstring>
#include <string>

#include "core/HP.h"
#include "core/QDINIQRL.h"
#include "fixlib/FIXLIB.h"
#include "platform/dialogs.h"
#include "platform/fault.h"
#include "terrain/QPSUBCHR.h"
#include "terrain/QPSUBCHR_frame.h"

namespace {

using chrframe::columnBlocks;
using chrframe::finalStatus;
using chrframe::recording;
using chrframe::Conversion;
using chrframe::Levels;
using chrframe::convert;
using chrframe::checkedConvert;
using chrframe::isModel;
using chrframe::refuse;

// Every target band k is source band 1 times its weight over GLBGreyConst[0]. There is no model
// check: from is nullptr, so convert needs only band 1. The run happens inside the recording trap.
template <int N>
void monoWeighted(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, const Conversion& c,
                  const double* const (&weights)[N]) {
  recording([&] {
    float w[N];
    // Each weight is divided in double and rounded to float once, so each pixel costs one float
    // multiply.
    for (int k = 0; k < N; ++k) w[k] = static_cast<float>(*weights[k] / GLBGreyConst[0]);
    convert(src, srcStore, dst, dstStore, c, [&](const float* const* s, float* const* d, int64_t n, const Levels&) {
      for (int k = 0; k < N; ++k) {
        const float wk = w[k];
        float* o = d[k];
        for (int64_t i = 0; i < n; ++i) o[i] = s[0][i] * wk;
      }
    });
  });
}

// The fields are source model and bands, target model and bands, HPErrFunction name, and progress
// title. The MONO sources carry nullptr, so any image with a band 1 is accepted.
const Conversion kRgb2Mono{"RGB", 3, "MONO", 1, "RGB in MONO transformieren", "RGB in MONO transformieren"};
const Conversion kRgb2Cmyk{"RGB", 3, "CMYK", 4, "RGB in CMYK transformieren", "RGB in CMYK transformieren"};
const Conversion kRgb2Xy{"RGB", 3, "XY", 2, "RGB in XY transformieren", "RGB in XY transformieren"};
const Conversion kMono2Rgb{nullptr, 1, "RGB", 3, "MONO IN RGB transformieren", "MONO in RGB transformieren"};
const Conversion kMono2Cmyk{nullptr, 1, "CMYK", 4, "MONO IN CMYK transformieren", "MONO in CMYK transformieren"};
const Conversion kMono2Xy{nullptr, 1, "XY", 2, "MONO IN XY transformieren", "MONO in XY transformieren"};
const Conversion kCmyk2Rgb{"CMYK", 4, "RGB", 3, "CMYK in RGB transformieren", "CMYK in RGB transformieren"};
const Conversion kXy2Mono{"XY", 2, "MONO", 1, "XY in MONO transformieren", "XY in MONO transformieren"};
const Conversion kXy2Rgb{"XY", 2, "RGB", 3, "XY in RGB transformieren", "XY in RGB transformieren"};

}  // namespace

// Target = mean of the three bands. A source that is not 3-band RGB gets the refusal box and code
// 72.
void SUBChrRgb2Mono(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore) {
  checkedConvert(src, srcStore, dst, dstStore, kRgb2Mono, true,
                 [](const float* const* s, float* const* d, int64_t n, const Levels&) {
                   for (int64_t i = 0; i < n; ++i) d[0][i] = (s[0][i] + s[1][i] + s[2][i]) / 3.0f;
                 });
}

// The parameter order here is S then U, the reverse of SUBChrColorRgb2Cmyk. They are clamped
// before the source check, so a refused source still leaves them clamped.
void SUBChrRgb2Cmyk(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, int32_t& S,
                    int32_t& U) {
  if (U > 100) U = 100;
  if (S > 100) S = 100;
  if (S < 50) S = 50;
  // U = 50 gives q = 2 and f = 1 - K/2. U = 100 gives q = 1, so full K clears the three colour
  // bands to W.
  const float q = U < 0.1 ? 1000000.0f : static_cast<float>(1.0 / (U / 100.0));
  float t = static_cast<float>(S) / 100.0f;
  if (t == 1.0f) t = 0.999999f;
  // S = 50 gives g = 2 and h = -1. K then rises from 0 at k0 = 1 - 1/g = 0.5 to 1 at k0 = 1.
  const float g = 1.0f / (1.0f - t);
  const float h = 1.0f - g;
  checkedConvert(src, srcStore, dst, dstStore, kRgb2Cmyk, true,
                 [&](const float* const* s, float* const* d, int64_t n, const Levels& lv) {
                   const float W = lv.W, r = lv.r;
                   for (int64_t i = 0; i < n; ++i) {
                     // lv holds the target's levels, which were copied from the source header.
                     // Unlike the kernel for CMYK to RGB, clamping here is on both sides.
                     float nR = (s[0][i] - W) / r, nG = (s[1][i] - W) / r, nB = (s[2][i] - W) / r;
                     nR = nR < 0.0f ? 0.0f : nR > 1.0f ? 1.0f : nR;
                     nG = nG < 0.0f ? 0.0f : nG > 1.0f ? 1.0f : nG;
                     nB = nB < 0.0f ? 0.0f : nB > 1.0f ? 1.0f : nB;
                     const float k0 = nG * nR * nB;
                     float K = g * k0 + h;
                     if (K > 1.0f) K = 1.0f;
                     if (K < 0.0f) K = 0.0f;
                     const float f = (q - K) / q;
                     d[0][i] = r * (f * nR) + W;
                     d[1][i] = r * (f * nG) + W;
                     d[2][i] = r * (f * nB) + W;
                     d[3][i] = r * K + W;
                   }
                 });
}

// Each row piece is n contiguous floats per band, so bands 1 and 3 are copied whole.
void SUBChrRgb2Xy(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore) {
  checkedConvert(src, srcStore, dst, dstStore, kRgb2Xy, true, [](const float* const* s, float* const* d, int64_t n, const Levels&) {
    std::memcpy(d[0], s[0], static_cast<size_t>(n) * sizeof(float));
    std::memcpy(d[1], s[2], static_cast<size_t>(n) * sizeof(float));
  });
}

void SUBChrMono2Rgb(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, double& wR,
                    double& wG, double& wB) {
  const double* const w[3] = {&wR, &wG, &wB};
  monoWeighted<3>(src, srcStore, dst, dstStore, kMono2Rgb, w);
}

void SUBChrMono2Cmyk(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, double& wC,
                     double& wM, double& wY, double& wK) {
  const double* const w[4] = {&wC, &wM, &wY, &wK};
  monoWeighted<4>(src, srcStore, dst, dstStore, kMono2Cmyk, w);
}

void SUBChrMono2Xy(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, double& wX,
                   double& wY) {
  const double* const w[2] = {&wX, &wY};
  monoWeighted<2>(src, srcStore, dst, dstStore, kMono2Xy, w);
}

// Here box is false, so a refusal shows only on the status line and through code 72.
void SUBChrCmyk2Rgb(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore) {
  checkedConvert(src, srcStore, dst, dstStore, kCmyk2Rgb, false,
                 [&](const float* const* s, float* const* d, int64_t n, const Levels& lv) {
                   const float W = lv.W, r = lv.r;
                   for (int64_t i = 0; i < n; ++i) {
                     float c = (s[0][i] - W) / r, m = (s[1][i] - W) / r, y = (s[2][i] - W) / r,
                           k = (s[3][i] - W) / r;
                     if (c > 1.0f) c = 1.0f;
                     if (m > 1.0f) m = 1.0f;
                     if (y > 1.0f) y = 1.0f;
                     if (k > 1.0f) k = 1.0f;
                     const float c1 = 1.0f - c, m1 = 1.0f - m, y1 = 1.0f - y, k1 = 1.0f - k;
                     const float cyan = c * m1 * y1 * k1, magenta = c1 * m * y1 * k1, yellow = c1 * m1 * y * k1;
                     const float red = c1 * m * y * k1, green = c * m1 * y * k1, blue = c * m * y1 * k1;
                     const float black3 = c * m * y * k1;
                     // These are the same ink sums as SUBChrColorCmyk2Rgb, with the source's
                     // levels in place of store 0's.
                     d[0][i] = r * (cyan + blue + green + black3 + k) + W;
                     d[1][i] = r * (magenta + red + blue + black3 + k) + W;
                     d[2][i] = r * (green + yellow + red + black3 + k) + W;
                   }
                 });
}

// Runs two conversions through store 31. Whatever that store held is replaced, then emptied to
// 1×1×1 and marked free.
void SUBChrCmyk2Mono(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore) {
  recording([&] {
    raster::requireStore(srcStore);
    if (!isModel(RMHeader[static_cast<size_t>(srcStore)], "CMYK", 4)) {
      refuse("CMYK", "MONO", srcStore, true);
      return;
    }
    SUBChrCmyk2Rgb(src, srcStore, RMMat[31], 31);
    // A failed or aborted first step leaves store 31 half written: the second
    // step would only turn that into the target.
    if (FIXErrCode == 0 && GLBAbortSeen == 0) SUBChrRgb2Mono(RMMat[31], 31, dst, dstStore);
    // Store 31 is reset on every path past the model check, including after a failed or aborted
    // first step.
    RMMat[31].redim(1, 1, 1, 1, 1, 1, 0.0f);
    RMOccupied[31] = 0;
    RMFileName[31].clear();
    // This replaces the status text the two steps left.
    finalStatus("CMYK in MONO transformieren: fertig.");
  });
}

void SUBChrXy2Mono(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore) {
  checkedConvert(src, srcStore, dst, dstStore, kXy2Mono, true, [](const float* const* s, float* const* d, int64_t n, const Levels&) {
    for (int64_t i = 0; i < n; ++i) d[0][i] = (s[0][i] + s[1][i]) / 2.0f;
  });
}

// Matches SUBChrColorXy2Rgb: red = x, blue = y, green = their mean.
void SUBChrXy2Rgb(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore) {
  checkedConvert(src, srcStore, dst, dstStore, kXy2Rgb, true, [](const float* const* s, float* const* d, int64_t n, const Levels&) {
    std::memcpy(d[0], s[0], static_cast<size_t>(n) * sizeof(float));
    for (int64_t i = 0; i < n; ++i) d[1][i] = (s[0][i] + s[1][i]) / 2.0f;
    std::memcpy(d[2], s[1], static_cast<size_t>(n) * sizeof(float));
  });
}

// There is no model check, and every band blo..bhi is read. The target header and array are set up
// before recording installs its trap.
void SUBChrMaxBand(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore) {
  raster::requireStore(srcStore);
  raster::requireStore(dstStore);
  raster::requireArray(src);
  if (&src == &dst) platform::raiseFault(platform::kFaultInvalidCall);
  const auto s = static_cast<size_t>(srcStore), t = static_cast<size_t>(dstStore);
  RMHeader[t] = RMHeader[s];
  RMOccupied[t] = -1;
  RMFileName[t] = "<Maximumkanal>";
  RMHeader[t].RadMode = "MONO";
  RMHeader[t].ImgNofB = {1, 0};
  dst.redim(src.xlo(), src.xhi(), src.ylo(), src.yhi(), 1, 1, 0.0f);
  recording([&] {
    const bool done = columnBlocks(src.xlo(), src.xhi(), "Maximumbandbildung", [&](int64_t x0, int64_t x1) {
      const int64_t n = x1 - x0 + 1;
      for (int64_t y = src.ylo(); y <= src.yhi(); ++y) {
        float* o = dst.row(y, 1) + (x0 - dst.xlo());
        // Every pixel starts at -1e38, and a larger band value replaces it. A NaN never compares
        // greater, so NaN bands are passed over.
        for (int64_t i = 0; i < n; ++i) o[i] = -1e38f;
        for (int64_t b = src.blo(); b <= src.bhi(); ++b) {
          const float* in = src.row(y, b) + (x0 - src.xlo());
          for (int64_t i = 0; i < n; ++i)
            if (in[i] > o[i]) o[i] = in[i];
        }
      }
    });
    // After an operator abort, the columns done so far stay and no final status is written.
    if (done) finalStatus("Maximumbandbildung: fertig.");
  });
}
