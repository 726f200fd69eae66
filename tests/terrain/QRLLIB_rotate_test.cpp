#include <cmath>
#include <cstring>

#include "terrain_test_util.h"

namespace {

using Kernel = std::array<std::array<float, 6>, 6>;

// The template turned by quarter turns, written out: cell [row][col], row 1 south.
Kernel quarter(int turns) {
  // A positive cell lies on the side the light comes from.
  Kernel k{};
  const float w[5] = {0, 1, 2, 1, 0};
  for (int i = 1; i <= 5; ++i) {
    switch (turns) {
      case 0: k[2][i] = w[i - 1], k[4][i] = -w[i - 1]; break;  // north: south row +, north row -
      case 1: k[i][2] = w[i - 1], k[i][4] = -w[i - 1]; break;  // east: west column +, east column -
      case 2: k[4][i] = w[i - 1], k[2][i] = -w[i - 1]; break;  // south
      case 3: k[i][4] = w[i - 1], k[i][2] = -w[i - 1]; break;  // west
    }
  }
  return k;
}

class RotateTest : public terraintest::TerrainTest {};

TEST_F(RotateTest, RoundAzimuthsGiveExactQuarterTurns) {
  struct Case {
    double azimuth;
    int turns;
  } cases[] = {{0, 0}, {90, 1}, {180, 2}, {270, 3}, {360, 0}, {450, 1}, {-90, 3}, {-180, 2}, {720, 0}};
  for (const Case& c : cases) {
    QRLRotateFilterMatrix(c.azimuth);
    EXPECT_EQ(GLBRotatedLightKernel, quarter(c.turns)) << c.azimuth;
  }
  EXPECT_EQ(GLBLightKernel, quarter(0));  // the template itself is left alone
}

TEST_F(RotateTest, OtherAzimuthsInterpolateBilinearlyWithZeroOutside) {
  QRLRotateFilterMatrix(45.0);
  const double r = std::sqrt(0.5);
  // The south-centre cell samples the template at (r, -r): between the cells
  // (0,-1)=2, (1,-1)=1 and the zero centre row.
  EXPECT_NEAR(GLBRotatedLightKernel[2][3], (1 - r) * r * 2 + r * r * 1, 1e-6);
  // Mirror symmetry about the light direction (north-east): (dx, dy) and (dy, dx) agree.
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx)
      EXPECT_NEAR(GLBRotatedLightKernel[dy + 3][dx + 3], GLBRotatedLightKernel[dx + 3][dy + 3], 1e-6) << dx << dy;
  // The corners sample beyond the template.
  EXPECT_EQ(GLBRotatedLightKernel[1][1], 0.0f);
  EXPECT_EQ(GLBRotatedLightKernel[5][5], 0.0f);

  // 30 degrees: the west-centre cell (dx -1, dy 0) samples (-cos, -sin).
  QRLRotateFilterMatrix(30.0);
  const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
  const double fx = 1 - c, fy = 1 - s;  // offsets from the cell (-1, -1)
  EXPECT_NEAR(GLBRotatedLightKernel[3][2], (1 - fx) * (1 - fy) * 1 + fx * (1 - fy) * 2, 1e-6);
}

TEST_F(RotateTest, OperandStoresAreLeftAsTheyWere) {
  QRLRotateFilterMatrix(33.0);
  EXPECT_EQ(RMOccupied[8], 0);  // a free store 8 stays free
  EXPECT_TRUE(RMMat[8].empty());
  makeTerrain(8, 3, 3, [](int64_t x, int64_t y) { return static_cast<float>(x * 10 + y); });
  const ImageMatrix before = RMMat[8];
  const FIXHeader hdr = RMHeader[8];
  const int32_t tarMod = OPTGeoTarMod;
  QRLRotateFilterMatrix(200.0);
  EXPECT_EQ(RMOccupied[8], -1);
  EXPECT_TRUE(RMHeader[8] == hdr);
  EXPECT_EQ(0, std::memcmp(before.data(), RMMat[8].data(), static_cast<size_t>(before.size()) * 4));
  EXPECT_EQ(OPTGeoTarMod, tarMod);
  for (int k : {29, 30, 31}) EXPECT_EQ(RMOccupied[k], 0) << k;
}

TEST_F(RotateTest, AnAzimuthThatIsNoNumberLeavesTheTemplateWithAWarning) {
  h->answerBox("Neue Filterschummerung: Warnung", platform::kIdOK);
  QRLRotateFilterMatrix(std::nan(""));
  ASSERT_EQ(h->boxes().size(), 1u);
  EXPECT_EQ(h->boxes()[0].prompt, "Warnung: Bei der Rotation der Filtermatrix ist ein Fehler aufgetreten");
  EXPECT_EQ(GLBRotatedLightKernel, quarter(0));
  EXPECT_EQ(hf.text2.text(), "Filterschummerung: Rechnung ohne Rotation.");
}

}  // namespace
