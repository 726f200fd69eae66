// QPSUBARI: the two-operand alignment, the combination by operator and the
// insertion of a tile into a mosaic.
#include "raster/QPSUBARI.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "platform/dialogs.h"
#include "platform/fault.h"
#include "platform/text.h"
#include "raster/QPSUBARI_align.h"
#include "raster/RasterFrame.h"
#include "raster/RasterSimd.h"

namespace subari {

namespace {
// Row entries of the sampler use this sentinel because they hold absolute row indices, any of
// which may be negative; column entries use -1 instead because they hold offsets from the array's
// first column.
constexpr int64_t kOutside = std::numeric_limits<int64_t>::min();

// Position p (unrounded) inside lo..hi: the nearest index, halves to even;
// kOutside otherwise. The index must lie in the array's bounds.
int64_t nearestIndex(double p, double lo, double hi, int64_t alo, int64_t ahi) {
  // The negated test also sends NaN to kOutside, since every comparison with NaN is false.
  if (!(p >= lo && p <= hi)) return kOutside;
  const auto r = platform::toInt64(p);
  if (!r || *r < alo || *r > ahi) platform::raiseFault(platform::kFaultSubscript);
  return *r;
}
}  // namespace

// Only the image sizes and the four corner coordinates are compared; equal headers here let
// SUBAriCombine pair pixels by index instead of by geo position.
bool sameGeometry(const FIXHeader& a, const FIXHeader& b) {
  return a.ImgXXXX.lo == b.ImgXXXX.lo && a.ImgYYYY.lo == b.ImgYYYY.lo && a.GeoSWPX == b.GeoSWPX &&
         a.GeoSWPY == b.GeoSWPY && a.GeoNEPX == b.GeoNEPX && a.GeoNEPY == b.GeoNEPY;
}

// Bands must start at 1 or lower and reach at least n.
void requireBands(const ImageMatrix& m, int64_t n) {
  raster::requireArray(m);
  if (m.blo() > 1 || m.bhi() < n) platform::raiseFault(platform::kFaultSubscript);
}

// Only x and y bounds are compared; band counts are checked separately by requireBands.
void requireSameGrid(const ImageMatrix& a, const ImageMatrix& b) {
  if (a.xlo() != b.xlo() || a.xhi() != b.xhi() || a.ylo() != b.ylo() || a.yhi() != b.yhi())
    platform::raiseFault(platform::kFaultSubscript);
}

// With marginInside the found position may fall anywhere in B's array, margin included; otherwise
// only in B's image area 1..width and 1..height from its header. Columns are looked up along row 1
// and rows along column 1, so pixel (x, y) samples B at the column found for x and the row found
// for y.
void GeoSampler::build(const FIXHeader& hA, const ImageMatrix& A, const FIXHeader& hB, const ImageMatrix& B,
                       bool marginInside, double dx, double dy) {
  const double uLo = marginInside ? static_cast<double>(B.xlo()) : 1.0;
  const double uHi = marginInside ? static_cast<double>(B.xhi()) : static_cast<double>(hB.ImgXXXX.lo);
  const double vLo = marginInside ? static_cast<double>(B.ylo()) : 1.0;
  const double vHi = marginInside ? static_cast<double>(B.yhi()) : static_cast<double>(hB.ImgYYYY.lo);
  // Every entry starts as outside, so a failed lookup leaves nothing stale.
  col_.assign(static_cast<size_t>(A.nx()), -1);
  row_.assign(static_cast<size_t>(A.ny()), kOutside);
  aylo_ = A.ylo();
  double gx = 0, gy = 0, u = 0, v = 0;
  for (int64_t x = A.xlo(); x <= A.xhi(); ++x) {
    FIXCoordImg2Geo(hA, static_cast<double>(x), 1.0, gx, gy);
    FIXCoordGeo2Img(hB, gx + dx, gy + dy, u, v);
    const int64_t c = nearestIndex(u, uLo, uHi, B.xlo(), B.xhi());
    // The offset from B.xlo() lets gather index a row pointer directly.
    col_[static_cast<size_t>(x - A.xlo())] = c == kOutside ? -1 : c - B.xlo();
  }
  for (int64_t y = A.ylo(); y <= A.yhi(); ++y) {
    FIXCoordImg2Geo(hA, 1.0, static_cast<double>(y), gx, gy);
    FIXCoordGeo2Img(hB, gx + dx, gy + dy, u, v);
    row_[static_cast<size_t>(y - A.ylo())] = nearestIndex(v, vLo, vHi, B.ylo(), B.yhi());
  }
}

// out must hold one float per column of A; y must lie in A's rows.
void GeoSampler::gather(const ImageMatrix& B, int64_t y, int64_t band, float outside, float* out) const {
  const int64_t n = static_cast<int64_t>(col_.size());
  const int64_t by = row_[static_cast<size_t>(y - aylo_)];
  if (by == kOutside) {
    std::fill(out, out + n, outside);
    return;
  }
  const float* b = B.row(by, band);
  const int64_t* c = col_.data();
  // Columns outside B take the operator's outside value instead of a pixel.
  for (int64_t i = 0; i < n; ++i) out[i] = c[i] >= 0 ? b[c[i]] : outside;
}

}  // namespace subari

namespace {

using raster::kEmpty;

// None stands for an unknown keyword and writes nothing.
enum class Op { Add, MAdd, Sub, Mul, Div, IntDiv, Mod, GeoAdd, Arctan, And, Or, Min, Max, None };

struct OpEntry {
  const char* keyword;
  Op op;
  float outside;  // B's value outside B in geo coordinates
};

// In the order the keyword is compared.
constexpr OpEntry kOps[] = {
    {"ADD", Op::Add, 0.0f},       {"MADD", Op::MAdd, kEmpty},   {"SUB", Op::Sub, 0.0f},
    {"MUL", Op::Mul, 0.0f},       {"DIV", Op::Div, 0.0f},       {"INTDIV", Op::IntDiv, 0.0f},
    {"MOD", Op::Mod, 0.0f},       {"GEOADD", Op::GeoAdd, 0.0f}, {"ARCTAN", Op::Arctan, 0.0f},
    {"AND", Op::And, 0.0f},       {"OR", Op::Or, 0.0f},         {"MIN", Op::Min, 1.0E36f},
    {"MAX", Op::Max, -1.0E36f},
};

// The lookup ignores case: "madd" finds MADD.
OpEntry findOp(const std::string& keyword) {
  const std::string k = platform::toUpper(keyword);
  for (const OpEntry& e : kOps)
    if (k == e.keyword) return e;
  return {"", Op::None, 0.0f};
}

// Rounded to a 32-bit integer, halves to even; outside the range the overflow fault.
inline int32_t rounded(float v) { return platform::cint32(v); }

// The integer operators: rounded divisor 0 becomes 1; the one quotient that
// leaves the 32-bit range is the overflow fault.
inline void intOperands(float a, float b, int32_t& ia, int32_t& ib) {
  ia = rounded(a);
  ib = rounded(b);
  // The check happens after rounding: b = 0.4 rounds to 0 and becomes 1, so INTDIV then returns
  // the rounded a.
  if (ib == 0) ib = 1;
  // INT32_MIN / -1 has no 32-bit result, so it is refused before the division.
  if (ia == std::numeric_limits<int32_t>::min() && ib == -1) platform::raiseFault(platform::kFaultOverflow);
}

// out = f(a, b) lane by lane, eight pixels at a time, the rest one by one.
template <class F>
inline void lanes(const float* a, const float* b, float* out, int64_t n, F f) {
  using raster::simd::load8;
  using raster::simd::store8;
  int64_t x = 0;
  // The generic lambda is applied both to 8-lane vectors here and to single floats in the tail, so
  // both paths compute the same expression.
  for (; x + 8 <= n; x += 8) store8(out + x, f(load8(a + x), load8(b + x)));
  for (; x < n; ++x) out[x] = f(a[x], b[x]);
}

void combineRow(Op op, const float* a, const float* b, float* out, int64_t n) {
  switch (op) {
    case Op::Add:
      lanes(a, b, out, n, [](auto p, auto q) { return p + q; });
      break;
    case Op::MAdd:
      for (int64_t x = 0; x < n; ++x) {
        const float av = a[x], bv = b[x];
        // An empty value on one side takes the other side's value; both empty gives kEmpty.
        out[x] = av == kEmpty ? bv : (bv == kEmpty ? av : (av + bv) / 2.0f);
      }
      break;
    case Op::Sub:
      lanes(a, b, out, n, [](auto p, auto q) { return p - q; });
      break;
    case Op::Mul:
      lanes(a, b, out, n, [](auto p, auto q) { return p * q; });
      break;
    case Op::Div:
      // A zero divisor becomes 1E-7, so 3 / 0 gives 3E7 rather than infinity.
      for (int64_t x = 0; x < n; ++x) out[x] = a[x] / (b[x] == 0.0f ? 1.0E-7f : b[x]);
      break;
    case Op::IntDiv:
      for (int64_t x = 0; x < n; ++x) {
        int32_t ia, ib;
        intOperands(a[x], b[x], ia, ib);
        out[x] = static_cast<float>(ia / ib);
      }
      break;
    case Op::Mod:
      for (int64_t x = 0; x < n; ++x) {
        int32_t ia, ib;
        intOperands(a[x], b[x], ia, ib);
        out[x] = static_cast<float>(ia % ib);
      }
      break;
    case Op::GeoAdd:
      for (int64_t x = 0; x < n; ++x) {
        const double av = a[x], bv = b[x];
        out[x] = static_cast<float>(std::sqrt(av * av + bv * bv));
      }
      break;
    case Op::Arctan:
      for (int64_t x = 0; x < n; ++x) {
        // The same 1E-7 stands in for a zero divisor; the result is in radians, within
        // -pi/2..pi/2.
        const double d = b[x] == 0.0f ? 1.0E-7f : b[x];
        out[x] = static_cast<float>(std::atan(static_cast<double>(a[x]) / d));
      }
      break;
    case Op::And:
      for (int64_t x = 0; x < n; ++x) out[x] = static_cast<float>(rounded(a[x]) & rounded(b[x]));
      break;
    case Op::Or:
      for (int64_t x = 0; x < n; ++x) out[x] = static_cast<float>(rounded(a[x]) | rounded(b[x]));
      break;
    case Op::Min:
      // With NaN on either side the comparison is false and A's value is taken. The outside values
      // 1E36 and -1E36 in kOps make MIN and MAX return A where B has no pixel.
      for (int64_t x = 0; x < n; ++x) out[x] = b[x] < a[x] ? b[x] : a[x];
      break;
    case Op::Max:
      for (int64_t x = 0; x < n; ++x) out[x] = b[x] > a[x] ? b[x] : a[x];
      break;
    case Op::None:
      break;
  }
}

}  // namespace

void SUBAriCombine(const ImageMatrix& A, int32_t storeA, const ImageMatrix& B, int32_t storeB, ImageMatrix& T,
                   int32_t storeT, const std::string& keyword) {
  // Failures are recorded with no message of their own; the progress loop may only be aborted
  // outside the test generation.
  raster::runOperation(raster::FaultStyle::Recording, "", GLBTestGeneration == 0, [&] {
    raster::requireStore(storeA);
    raster::requireStore(storeB);
    raster::requireStore(storeT);
    subari::requireBands(A, 1);
    const FIXHeader hA = RMHeader[storeA], hB = RMHeader[storeB];
    // The target takes A's header and is marked occupied before the later refusals (91, 72), so a
    // refused call still leaves these changed.
    RMHeader[storeT] = hA;
    RMOccupied[storeT] = -1;
    int64_t bands = A.bhi();
    // Operands of different colour modes need the user's consent. Once given, only band 1 is
    // combined and the target is made a one-band MONO image.
    if (!(hA.RadMode == hB.RadMode)) {
      if (platform::MsgBox(subari::kChromaText, platform::kMbOKCancel, "Arithmetisch-logische Verknüpfung") ==
          platform::kIdCancel) {
        FIXErrCode = 91;
        return;
      }
      bands = 1;
      RMHeader[storeT].RadMode = "MONO";
      RMHeader[storeT].ImgNofB = {1, 0};
    }
    // A second operand lacking bands is refused before anything is read.
    raster::requireArray(B);
    // Too few bands in B is a refusal with code 72, not a fault.
    if (B.bhi() < bands) {
      FIXErrCode = 72;
      return;
    }
    subari::requireBands(B, bands);
    // The target starts at zero, so an unknown operator leaves it all 0.
    T.redim(A.xlo(), A.xhi(), A.ylo(), A.yhi(), 1, bands, 0.0f);
    raster::setProgressMax(A);

    // Equal geometry pairs pixels by index, which needs identical grids. Otherwise each of A's
    // pixels samples B through geo coordinates, restricted to B's image area.
    const bool pixel = subari::sameGeometry(hA, hB);
    const OpEntry op = findOp(keyword);
    subari::GeoSampler sampler;
    // Each worker gets its own row buffer, so rows gathered at the same time never share one.
    raster::PerWorker<std::vector<float>> sampledRows(std::vector<float>{});
    if (pixel) {
      subari::requireSameGrid(A, B);
    } else {
      sampler.build(hA, A, hB, B, false);
      sampledRows = raster::PerWorker<std::vector<float>>(std::vector<float>(static_cast<size_t>(A.nx())));
    }
    const std::string title = std::string(pixel ? "Bildverknüpfung in Bildkoordinaten (" : "Bildverknüpfung in Geokoordinaten (") +
                              keyword + ")";
    const int64_t n = A.nx();
    // Bands run outermost; an abort in any band ends the whole operation.
    for (int64_t band = 1; band <= bands; ++band) {
      const bool goOn = raster::rowLoop(A.ylo(), A.yhi(), raster::bandTitle(title, band), [&](int64_t y) {
        if (op.op == Op::None) return raster::RowSpan{};
        float* out = T.row(y, band);
        std::vector<float>& sampled = sampledRows.local();
        const float* b = sampled.data();
        if (pixel)
          b = B.row(y, band);
        else
          sampler.gather(B, y, band, op.outside, sampled.data());
        combineRow(op.op, A.row(y, band), b, out, n);
        // The written row is returned as the span the frame may set back.
        return raster::RowSpan{out, n};
      });
      if (!goOn) return;
    }
  });
}

void SUBAriInsertImage(const ImageMatrix& S, int32_t storeS, ImageMatrix& D, int32_t storeD, float e) {
  raster::runOperation(raster::FaultStyle::Recording, "", GLBTestGeneration == 0, [&] {
    raster::requireStore(storeS);
    raster::requireStore(storeD);
    raster::requireArray(S);
    raster::requireArray(D);
    const FIXHeader& hS = RMHeader[storeS];
    const FIXHeader& hD = RMHeader[storeD];
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // S's south-west and north-east corners are mapped into D's image coordinates.
    FIXCoordGeo2Img(hD, fixCur(hS.GeoSWPX), fixCur(hS.GeoSWPY), x0, y0);
    FIXCoordGeo2Img(hD, fixCur(hS.GeoNEPX), fixCur(hS.GeoNEPY), x1, y1);
    const auto thousandths = [](double v) { return std::nearbyint(v * 1000.0) / 1000.0; };
    x0 = thousandths(x0);
    y0 = thousandths(y0);
    x1 = thousandths(x1);
    y1 = thousandths(y1);
    const auto whole = [](double v) { return std::isfinite(v) && v == std::floor(v); };
    const int64_t X = hS.ImgXXXX.lo, Y = hS.ImgYYYY.lo;
    // Pixel identity requires whole corner positions spanning exactly X by Y pixels. Example:
    // corners at (101, 51) and (300, 150) with X = 200 and Y = 100 pass, since 300 - 101 + 1 = 200
    // and 150 - 51 + 1 = 100, giving dx = 100 and dy = 50.
    const bool identity = x1 - x0 + 1.0 == static_cast<double>(X) && y1 - y0 + 1.0 == static_cast<double>(Y) &&
                          whole(x0) && whole(x1) && whole(y0) && whole(y1);
    if (!identity) {
      raster::status("Bild einsetzen: Wegen fehlender Pixelidentität abgelehnt.");
      FIXErrCode = 69;
      return;
    }
    if (S.bhi() != D.bhi()) {
      raster::status("Bild einsetzen: Wegen ungleicher Bandanzahlen abgelehnt.");
      FIXErrCode = 54;
      return;
    }
    HFS().ProgressBar1().setMax(static_cast<double>(Y) / 20.0);
    // The rows and columns of the matrix that the loops visit must exist in S.
    if ((Y >= 1 && (S.ylo() > 1 || S.yhi() < Y)) || (X >= 1 && (S.xlo() > 1 || S.xhi() < X)) || S.blo() > 1)
      platform::raiseFault(platform::kFaultSubscript);
    // S's pixel (x, y) lies on D's pixel (x + dx, y + dy). Store arrays have
    // 32-bit bounds, so a tile placed farther off than 2^40 pixels lies wholly
    // outside D; the offsets are not formed then, which keeps the index
    // arithmetic below far from the 64-bit limits.
    constexpr double kFar = 1099511627776.0;
    const bool far = !(std::fabs(x0) < kFar && std::fabs(y0) < kFar);
    // In the far case the offsets stay 0, and cLo = 1 > cHi = 0 makes every row a no-op.
    const int64_t dx = far ? 0 : static_cast<int64_t>(x0) - 1, dy = far ? 0 : static_cast<int64_t>(y0) - 1;
    // The columns of S whose destination lies inside D's array.
    const int64_t cLo = far ? 1 : std::max<int64_t>(1, D.xlo() - dx);
    // Example: D.xhi() = 216 with dx = 100 keeps S's columns up to 116, or fewer when X is
    // smaller.
    const int64_t cHi = far ? 0 : std::min<int64_t>(X, D.xhi() - dx);
    // One buffer serves every row because the loop runs sequentially.
    std::vector<float> merged(static_cast<size_t>(std::max<int64_t>(0, cHi - cLo + 1)));
    for (int64_t band = 1; band <= S.bhi(); ++band) {
      const std::string title = "Bild einsetzen: Band " + FIXDescRoman(static_cast<double>(band));
      // D is read and written in place: one row after the other.
      const bool goOn = raster::rowLoop(1, Y, title, [&](int64_t y) {
        if (cLo > cHi) return raster::RowSpan{};
        const int64_t ty = y + dy;
        if (ty < D.ylo() || ty > D.yhi()) return raster::RowSpan{};
        const float* s = S.row(y, band) + (cLo - S.xlo());
        float* d = D.row(ty, band) + (cLo + dx - D.xlo());
        const int64_t n = cHi - cLo + 1;
        float* m = merged.data();
        for (int64_t i = 0; i < n; ++i) {
          const float sv = s[i], dv = d[i];
          // A destination pixel that is empty or equal to e takes S's value. A source pixel that
          // is empty or equal to e keeps D's value. Otherwise the mean is taken: 4 and 6 give 5.
          m[i] = (dv == kEmpty || dv == e) ? sv : ((sv == kEmpty || sv == e) ? dv : (sv + dv) / 2.0f);
        }
        // The destination is changed in place: a mean beyond the single range
        // ends the insertion at that pixel and keeps D's old values from there on.
        int64_t keep = n;
        // Only when the overflow flag is set is the row searched for the first non-finite mean.
        if (platform::fpFaulted())
          for (int64_t i = 0; i < n; ++i)
            if (!std::isfinite(m[i])) {
              keep = i;
              break;
            }
        // The prefix is copied before fpCheck, so the merged pixels ahead of the overflowing one
        // are already in D when the insertion ends.
        std::copy(m, m + keep, d);
        platform::fpCheck();
        return raster::RowSpan{};
      }, raster::kSequential);
      if (!goOn) return;
    }
  });
}
