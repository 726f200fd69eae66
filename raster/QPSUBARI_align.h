// Two-operand alignment shared by the units of QPSUBARI (internal).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "fixlib/FIXLIB.h"
#include "fixlib/ImageMatrix.h"

namespace subari {

// The text of the colour-model question.
inline constexpr const char* kChromaText = "Quellbilder haben abweichende Chromatiken. Monochromatische Ausführung";

// Same width, height and corner fields: the operands are combined pixel for pixel.
bool sameGeometry(const FIXHeader& a, const FIXHeader& b);

// Index fault unless the array has bands 1..n.
void requireBands(const ImageMatrix& m, int64_t n);
// Index fault unless b's column and row bounds are a's.
void requireSameGrid(const ImageMatrix& a, const ImageMatrix& b);

// Nearest-pixel sampling of a second image B on the grid of A through geo
// coordinates. The column of B depends only on A's column and the row only on
// A's row, so both are worked out once.
class GeoSampler {
 public:
  // marginInside false: inside when 1 <= u <= B's width (likewise v), the
  // unrounded values; true: inside B's whole array, margin included. dx and
  // dy shift A's geo positions before they are taken into B's grid.
  void build(const FIXHeader& hA, const ImageMatrix& A, const FIXHeader& hB, const ImageMatrix& B, bool marginInside,
             double dx = 0.0, double dy = 0.0);
  // Row y of A's grid sampled from B's band into out (A.nx() values), with
  // `outside` where the position is outside B.
  void gather(const ImageMatrix& B, int64_t y, int64_t band, float outside, float* out) const;

 private:
  std::vector<int64_t> col_;  // per column of A: offset into B's row, -1 outside
  std::vector<int64_t> row_;  // per row of A: B's row, kOutside outside
  int64_t aylo_ = 0;
};

}  // namespace subari
