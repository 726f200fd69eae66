// QPSUBGEO: the point transforms (see the header for the formulas).
#include "geometry/QPSUBGEO.h"

#include <cmath>
#include <cstddef>

#include "platform/fault.h"
#include "platform/text.h"

namespace {

// Column 1 of the vector, read in place: c(k) is coefficient k (1-based).
// Fewer than m rows is the subscript fault, raised before any element is read.
class Coefficients {
 public:
  // Checks the row count once, up front, so a vector that is too short faults before operator()
  // indexes past its data.
  Coefficients(const MATMatrix& v, int m) : data_(v.data()), stride_(static_cast<size_t>(v.cols())) {
    if (v.rows() < m) platform::raiseFault(platform::kFaultSubscript);
  }
  // The stride is the column count, so element k of column 1 sits k - 1 strides in. With 3
  // columns, c(2) reads data_[3].
  double operator()(int k) const { return data_[static_cast<size_t>(k - 1) * stride_]; }

 private:
  const double* data_;
  size_t stride_;
};

// The fault check after each of the two results.
inline double checked(double v) {
  // A finite value comes back unchanged. NaN selects the invalid-call fault and ±infinity the
  // overflow fault.
  if (std::isfinite(v)) return v;
  platform::raiseFault(std::isnan(v) ? platform::kFaultInvalidCall : platform::kFaultOverflow);
}

// Σ c(first + k) · t(k) over the terms in order.
template <size_t N>
double termSum(const Coefficients& c, int first, const double (&t)[N]) {
  // Terms and coefficients pair up in order. For the quadratic y', first is 7, so c(7)..c(12)
  // multiply t[0]..t[5].
  double s = 0.0;
  for (size_t k = 0; k < N; ++k) s += c(first + static_cast<int>(k)) * t[k];
  return s;
}

}  // namespace

void SUBGeoApplyHelmert(const GEOPoint& point, GEOPoint& result, const MATMatrix& coefficients) {
  const Coefficients c(coefficients, GEOHelmertCoefficients);
  // Copying x and y first lets result be the same object as point: writing result.x can no longer
  // change the input to y'.
  const double x = point.x, y = point.y;
  const double rx = checked(c(1) * x + c(2) * y + c(3));
  result.x = rx;
  // The same c1 and c2 as in x' (c2 with its sign flipped), so both axes share one scale and one
  // rotation.
  result.y = checked(c(1) * y - c(2) * x + c(4));
}

void SUBGeoApplyRectangle(const GEOPoint& point, GEOPoint& result, const MATMatrix& coefficients) {
  const Coefficients c(coefficients, GEORectangleCoefficients);
  const double x = point.x, y = point.y;
  const double rx = checked(c(1) * x + c(2));
  result.x = rx;
  result.y = checked(c(3) * y + c(4));
}

void SUBGeoApplyAffine(const GEOPoint& point, GEOPoint& result, const MATMatrix& coefficients) {
  const Coefficients c(coefficients, GEOAffineCoefficients);
  const double x = point.x, y = point.y;
  const double rx = checked(c(1) * x + c(2) * y + c(3));
  result.x = rx;
  result.y = checked(c(4) * x + c(5) * y + c(6));
}

void SUBGeoApplyPerspective(const GEOPoint& point, GEOPoint& result, const MATMatrix& coefficients) {
  const Coefficients c(coefficients, GEOPerspectiveCoefficients);
  const double x = point.x, y = point.y;
  // With c7 = c8 = 0, w is 1 and the formula reduces to the affine one.
  const double w = c(7) * x + c(8) * y + 1.0;
  // Only an exact 0 is caught here. A tiny nonzero w gives a huge quotient, which checked()
  // reports as overflow.
  if (w == 0.0) platform::raiseFault(platform::kFaultDivisionByZero);
  // An infinite w would turn an overflow into a plausible 0.
  checked(w);
  const double rx = checked((c(1) * x + c(2) * y + c(3)) / w);
  result.x = rx;
  result.y = checked((c(4) * x + c(5) * y + c(6)) / w);
}

void SUBGeoApplyQuadratic(const GEOPoint& point, GEOPoint& result, const MATMatrix& coefficients) {
  const Coefficients c(coefficients, GEOQuadraticCoefficients);
  const double x = point.x, y = point.y;
  const double t[6] = {std::pow(x, 2), x * y, std::pow(y, 2), x, y, 1.0};
  // Coefficients 1..6 give x' and 7..12 give y', both over the same six terms.
  const double rx = checked(termSum(c, 1, t));
  result.x = rx;
  result.y = checked(termSum(c, 7, t));
}

void SUBGeoApplyCubic(const GEOPoint& point, GEOPoint& result, const MATMatrix& coefficients) {
  const Coefficients c(coefficients, GEOCubicCoefficients);
  const double x = point.x, y = point.y;
  const double x2 = std::pow(x, 2), y2 = std::pow(y, 2);
  const double t[10] = {std::pow(x, 3), x2 * y, x * y2, std::pow(y, 3), x2, x * y, y2, x, y, 1.0};
  const double rx = checked(termSum(c, 1, t));
  result.x = rx;
  // The y' coefficients start after the ten x' coefficients, at row 11.
  result.y = checked(termSum(c, 11, t));
}

void SUBGeoApplyQuartic(const GEOPoint& point, GEOPoint& result, const MATMatrix& coefficients) {
  const Coefficients c(coefficients, GEOQuarticCoefficients);
  const double x = point.x, y = point.y;
  const double x2 = std::pow(x, 2), y2 = std::pow(y, 2), x3 = std::pow(x, 3), y3 = std::pow(y, 3);
  const double t[15] = {std::pow(x, 4), x3 * y, x2 * y2, x * y3, std::pow(y, 4), x3, x2 * y, x * y2,
                        y3,             x2,     x * y,   y2,     x,              y,  1.0};
  const double rx = checked(termSum(c, 1, t));
  result.x = rx;
  // Fifteen terms per axis, so y' starts at row 16 and the vector needs 30 rows.
  result.y = checked(termSum(c, 16, t));
}

void SUBGeoApplyByKeyword(const GEOPoint& point, GEOPoint& result, const MATMatrix& coefficients,
                          const std::string& keyword) {
  // Only the first five characters count. "Perspektive" becomes "PERSP", and a keyword shorter
  // than five characters matches no branch.
  const std::string key = platform::toUpper(platform::leftChars(keyword, 5));
  if (key == "HELME") {
    SUBGeoApplyHelmert(point, result, coefficients);
  } else if (key == "RECTA") {
    SUBGeoApplyRectangle(point, result, coefficients);
  } else if (key == "AFFIN") {
    SUBGeoApplyAffine(point, result, coefficients);
  } else if (key == "PERSP") {
    SUBGeoApplyPerspective(point, result, coefficients);
  } else if (key == "QUADR") {
    SUBGeoApplyQuadratic(point, result, coefficients);
  } else if (key == "CUBIC" || key == "KUBIS") {
    SUBGeoApplyCubic(point, result, coefficients);
  } else if (key == "QUART") {
    SUBGeoApplyQuartic(point, result, coefficients);
  } else {
    // The fallback needs only 4 rows, so a longer vector solved for another family is read as
    // Helmert without any fault.
    SUBGeoApplyHelmert(point, result, coefficients);
  }
}
