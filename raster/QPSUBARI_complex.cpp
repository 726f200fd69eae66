// SUBAriComplexCombine: sum, difference, product and quotient of two complex
// images, on array indices alone.
#include <algorithm>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "platform/text.h"
#include "raster/QPSUBARI.h"
#include "raster/RasterFrame.h"

namespace {

// None stands for any unrecognised keyword; each row is then left as dimensioned, at 0.
enum class ComplexOp { Add, Sub, Mul, Div, None };

ComplexOp complexOpOf(const std::string& keyword) {
  // Matching ignores case, so "adx", "AdX" and "ADX" all select addition.
  const std::string k = platform::toUpper(keyword);
  if (k == "ADX") return ComplexOp::Add;
  if (k == "SUX") return ComplexOp::Sub;
  if (k == "MUX") return ComplexOp::Mul;
  if (k == "DIX") return ComplexOp::Div;
  return ComplexOp::None;
}

// Only an exact zero is replaced, and -0.0 compares equal to 0, so it is replaced as well; a
// divisor part of 1E-9 is kept.
inline float nonZero(float v) { return v == 0.0f ? 1.0E-7f : v; }

}  // namespace

void SUBAriComplexCombine(const ImageMatrix& A, int32_t storeA, const ImageMatrix& B, int32_t storeB, ImageMatrix& T,
                          int32_t storeT, const std::string& keyword) {
  raster::runOperation(raster::FaultStyle::Recording, "", GLBTestGeneration == 0, [&] {
    raster::requireStore(storeA);
    raster::requireStore(storeT);
    raster::requireArray(A);
    raster::requireArray(B);
    // The band counts are checked before anything is dimensioned, so a return with 72 leaves T and
    // its store entry unchanged.
    if (A.bhi() < 2 || B.bhi() < 2) {
      FIXErrCode = 72;
      return;
    }
    // Bands 1 and 2 are read directly below, so an operand whose bands start above 1 raises the
    // subscript fault.
    if (A.blo() > 1 || B.blo() > 1) platform::raiseFault(platform::kFaultSubscript);
    // The target is dimensioned before the operands are read.
    if (&T == &A || &T == &B) platform::raiseFault(platform::kFaultInvalidCall);
    // Example: A's columns 1..100 and B's 51..150 give the common range 51..100, which is
    // computed, and the enclosing range 1..150, which T spans; its remaining columns stay 0.
    const int64_t cx0 = std::max(A.xlo(), B.xlo()), cx1 = std::min(A.xhi(), B.xhi());
    const int64_t cy0 = std::max(A.ylo(), B.ylo()), cy1 = std::min(A.yhi(), B.yhi());
    const int64_t ex0 = std::min(A.xlo(), B.xlo()), ex1 = std::max(A.xhi(), B.xhi());
    const int64_t ey0 = std::min(A.ylo(), B.ylo()), ey1 = std::max(A.yhi(), B.yhi());
    FIXHeader h = RMHeader[storeA];
    h.ImgNofB = {2, 0};
    h.RadMode = "MONO";
    h.ImgDTyp = "SINGLE";
    // Dimensioned before the entry describes it: a failed allocation leaves
    // the target's header and occupancy as they were.
    T.redim(ex0, ex1, ey0, ey1, 1, 2, 0.0f);
    RMHeader[storeT] = h;
    RMOccupied[storeT] = -1;
    HFS().ProgressBar1().setMax(static_cast<double>(cy1) / 20.0);

    const ComplexOp op = complexOpOf(keyword);
    const std::string title = raster::bandTitle("Komplexe Bildverknüpfung in Bildkoordinaten (" + keyword + ")", 1);
    const int64_t n = cx1 - cx0 + 1;
    // With no overlapping columns, T keeps its new header and is left all 0.
    if (n < 1) return;
    raster::rowLoop(cy0, cy1, title, [&](int64_t y) {
      if (op == ComplexOp::None) return raster::RowSpan{};
      // Row pointers start at each array's lower column bound; the offset moves them to cx0, so
      // with cx0 51 and A.xlo 1, A's pointers start 50 values in.
      const float* a = A.row(y, 1) + (cx0 - A.xlo());
      const float* b = A.row(y, 2) + (cx0 - A.xlo());
      const float* c = B.row(y, 1) + (cx0 - B.xlo());
      const float* d = B.row(y, 2) + (cx0 - B.xlo());
      float* re = T.row(y, 1) + (cx0 - T.xlo());
      float* im = T.row(y, 2) + (cx0 - T.xlo());
      switch (op) {
        case ComplexOp::Add:
          for (int64_t x = 0; x < n; ++x) re[x] = a[x] + c[x];
          // The real part is handed to finishRow before the imaginary part is computed, and the
          // imaginary part is returned at the end for the same row check.
          raster::finishRow({re, n});
          for (int64_t x = 0; x < n; ++x) im[x] = b[x] + d[x];
          break;
        case ComplexOp::Sub:
          for (int64_t x = 0; x < n; ++x) re[x] = a[x] - c[x];
          raster::finishRow({re, n});
          for (int64_t x = 0; x < n; ++x) im[x] = b[x] - d[x];
          break;
        case ComplexOp::Mul:
          for (int64_t x = 0; x < n; ++x) re[x] = a[x] * c[x] - b[x] * d[x];
          raster::finishRow({re, n});
          for (int64_t x = 0; x < n; ++x) im[x] = b[x] * c[x] + a[x] * d[x];
          break;
        case ComplexOp::Div:
          // Numerators and denominator are each rounded to single precision
          // before the two divisions.
          for (int64_t x = 0; x < n; ++x) {
            // The divisor parts are widened to double, so the products are formed in double and
            // rounded only at the marked points.
            const double cc = nonZero(c[x]), dd = nonZero(d[x]);
            const float num = static_cast<float>(a[x] * cc + b[x] * dd);
            const float den = static_cast<float>(cc * cc + dd * dd);
            re[x] = num / den;
          }
          raster::finishRow({re, n});
          for (int64_t x = 0; x < n; ++x) {
            const double cc = nonZero(c[x]), dd = nonZero(d[x]);
            const float num = static_cast<float>(b[x] * cc - a[x] * dd);
            const float den = static_cast<float>(cc * cc + dd * dd);
            im[x] = num / den;
          }
          break;
        case ComplexOp::None:
          break;
      }
      return raster::RowSpan{im, n};
    });
  });
}
