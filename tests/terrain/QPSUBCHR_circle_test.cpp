/*
 * Checks two conversions that turn a one- or two-band source in store 4 into a three-band result
 * in store 0: a mono value placed on a colour circle, and an XY pair sent through a hue scheme.
 * HueTest fills the source with spread() values and integer levels and then runs a conversion. The
 * comparison test dumps both stores as raw float32, runs the embedded numpy script on the source
 * dump, and demands a bit-for-bit match with its output. The other tests trace hand-picked pixels,
 * status texts, and the fault and refusal codes.
 */
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "terrain/QPSUBCHR.h"
#include "terrain_test_util.h"
#include "tests/judge.h"

namespace {

// Width and height of the source store that HueTest::source builds.
constexpr int32_t CircleX = 9, CircleY = 3;

// Values spread over and a little beyond 0..255, a few exact tones.
float spread(int64_t x, int64_t y, int64_t b) {
  // The exact tones are the level ends, half, quarter and three-quarter tones, 300 beyond the
  // black level, and two tiny values; 0.00004 rounds to tone 0 in the four-decimal fixed point.
  static const float exact[] = {0.0f, 255.0f, 127.5f, 63.75f, 191.25f, 0.00004f, 0.00005f, 300.0f};
  // Offsetting x and y by 40 keeps k positive for coordinates above -40, so the modulo never sees
  // a negative number; every third k picks an exact tone and cycles through all eight.
  const int64_t k = (x + 40) * 7 + (y + 40) * 13 + b * 5;
  if (k % 3 == 0) return exact[(k / 3) % 8];
  // The product modulo 100003 falls in 0..100002, so the other values lie in [-30, 290) after
  // scaling by 320 and shifting by -30.
  return static_cast<float>(((k * 2654435761LL) % 100003) / 100003.0 * 320.0 - 30.0);
}

// Bands in turn, then rows in ascending y, each row xhi - xlo + 1 floats copied straight from
// row(); this is the layout the script's reshape(nb, -1) expects.
void circleDump(int k, const std::string& file) {
  std::ofstream o(file, std::ios::binary);
  const ImageMatrix& m = RMMat[k];
  for (int64_t b = m.blo(); b <= m.bhi(); ++b)
    for (int64_t y = m.ylo(); y <= m.yhi(); ++y)
      o.write(reinterpret_cast<const char*>(m.row(y, b)), (m.xhi() - m.xlo() + 1) * 4);
}
// Opening at the end makes tellg the file size; only whole floats are counted, and the read starts
// again from offset 0.
std::vector<float> circleReadAll(const std::string& file) {
  std::ifstream i(file, std::ios::binary | std::ios::ate);
  std::vector<float> v(static_cast<size_t>(i.tellg()) / 4);
  i.seekg(0);
  i.read(reinterpret_cast<char*>(v.data()), static_cast<std::streamsize>(v.size() * 4));
  return v;
}

// numpy form in double precision (the C library's cosine), numpy.rint for the
// four-decimal fixed point.
const char* kCircleScript = R"(
import math, sys
import numpy as np
# numpy's vectorised cosine may differ from the C library's by an ulp (which
# moves ties of the four-decimal rounding); the C library's is the reference.
cos = np.vectorize(math.cos, otypes=[np.float64])
op, nb, B4, W4 = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
ph = [float(v) for v in sys.argv[5:8]]
a = np.fromfile('hue_in.raw', dtype=np.float32).reshape(nb, -1).astype(np.float64)
pi = 3.14159265358979
r = (B4 - W4) / 1e4
if r == 0: r = 0.0001
def tone(v): return ((np.rint(v * 1e4).astype(np.int64) - W4).astype(np.float64) / 1e4) / r
def angle(n, h0, p):
    h = 360000.0 - n * 360000.0 - h0
    m = np.mod(np.rint(h - p * 1000.0 + 720000000.0).astype(np.int64), 360000)
    return m.astype(np.float64) * pi / 180000.0
def out(t): return ((np.rint(t * r * 1e4).astype(np.int64) + W4).astype(np.float64) / 1e4).astype(np.float32)
res = []
if op == 'circle':
    n = tone(a[0])
    L = [(k * pi) / 3.0 for k in range(7)]
    for c in range(3):
        th = angle(n, 120000.0, ph[c])
        cs = (cos(3.0 * th) + 1.0) / 2.0
        conds = [(th >= L[k]) & (th <= L[k + 1]) for k in range(6)]
        res.append(out(np.select(conds, [1.0, 1.0, cs, 0.0, 0.0, cs], 0.0)))
else:
    d = 2.0 * tone(a[0]) - 1.0
    s = d >= 0
    aa = 1.0 - np.abs(d)
    ny = tone(a[1])
    for c in range(3):
        t = (cos(angle(ny, 180000.0, ph[c])) + 1.0) / 2.0
        res.append(out(np.where(s, t * aa + (1.0 - aa), t * aa)))
np.stack(res).tofile('hue_ref.raw')
)";

class HueTest : public terraintest::TerrainTest {
 protected:
  // Levels are stored as integers scaled by 10000 and rounded, e.g. 200.5 becomes 2005000 and
  // -20.25 becomes -202500; these integers are what the script receives.
  static void source(int bands, const char* mode, double B = 255, double W = 0) {
    makeStore(4, CircleX, CircleY, bands, spread);
    RMHeader[4].RadMode = mode;
    RMHeader[4].RadBLev = std::llround(B * 10000);
    RMHeader[4].RadWLev = std::llround(W * 10000);
  }
  // p1 to p3 are the phases of the three output channels in degrees; both conversions read store 4
  // and write store 0.
  static void run(bool circle, double p1, double p2, double p3) {
    if (circle)
      SUBChrMono2RgbCircle(RMMat[4], 4, RMMat[0], 0, p1, p2, p3);
    else
      SUBChrXy2RgbScheme(RMMat[4], 4, RMMat[0], 0, p1, p2, p3);
  }
  // Bands 1 to 3 of store 0 at column x, row 1.
  static std::vector<float> pixel(int64_t x = 1) {
    return {RMMat[0].at(x, 1, 1), RMMat[0].at(x, 1, 2), RMMat[0].at(x, 1, 3)};
  }
};

TEST_F(HueTest, CircleAndSchemeEqualNumpy) {
  // Levels: black above white, white above black, equal (values kept near
  // the level so the angle stays within 32 bits).
  const double lv[][2] = {{255, 0}, {0, 255}, {100, 100}, {200.5, -20.25}};
  // -30.0004 becomes -30000.4 thousandths, which rint must round; 400 wraps through the modulo.
  const double phases[][3] = {{0, 120, 240}, {75, 45, 15}, {-30.0004, 400, 90}};
  for (bool circle : {true, false})
    for (const auto& L : lv)
      for (const auto& P : phases) {
        SCOPED_TRACE(std::string(circle ? "circle" : "scheme") + " B " + std::to_string(L[0]) + " P " +
                     std::to_string(P[0]));
        resetState();
        // The circle reads band 1 only; the scheme takes X from band 1 and Y from band 2.
        const int nb = circle ? 1 : 2;
        source(nb, circle ? "MONO" : "XY", L[0], L[1]);
        // Equal levels make the script's range 0.0001, so a tone is (v - 100) * 10000; keeping
        // values within about 0.17 of 100 limits tones to about ±1730 and the angle argument to
        // about 1.34e9.
        if (L[0] == L[1])
          for (int64_t b = 1; b <= nb; ++b)
            for (int64_t y = RMMat[4].ylo(); y <= RMMat[4].yhi(); ++y)
              for (int64_t x = RMMat[4].xlo(); x <= RMMat[4].xhi(); ++x)
                RMMat[4].at(x, y, b) = 100.0f + (spread(x, y, b) - 127.0f) / 1000.0f;
        run(circle, P[0], P[1], P[2]);
        ASSERT_EQ(FIXErrCode, 0);
        circleDump(4, "hue_in.raw");
        { std::ofstream("hue_ref.py") << kCircleScript; }
        // The script receives the stored integer levels, not the doubles, so both sides start from
        // the same fixed-point values.
        ASSERT_TRUE(judge::run({"python3", "hue_ref.py", circle ? "circle" : "scheme", std::to_string(nb),
                                std::to_string(RMHeader[4].RadBLev), std::to_string(RMHeader[4].RadWLev),
                                std::to_string(P[0]), std::to_string(P[1]), std::to_string(P[2])})
                        .passed());
        const std::vector<float> ref = circleReadAll("hue_ref.raw");
        circleDump(0, "hue_out.raw");
        const std::vector<float> ours = circleReadAll("hue_out.raw");
        // Sizes agree only if store 0 covers the same area as store 4 and has three bands.
        ASSERT_EQ(ours.size(), ref.size());
        size_t bad = 0;
        // memcmp compares bit patterns, so a zero sign or a last-bit difference counts; every
        // mismatch is counted but only the first three are reported.
        for (size_t i = 0; i < ours.size(); ++i)
          if (std::memcmp(&ours[i], &ref[i], 4) != 0 && bad++ < 3)
            ADD_FAILURE() << "element " << i << ": " << ours[i] << " vs " << ref[i];
      }
}

TEST_F(HueTest, KnownPixels) {
  source(1, "MONO");
  RMMat[4].at(1, 1, 1) = 0.0f;
  RMMat[4].at(2, 1, 1) = 255.0f;
  RMMat[4].at(3, 1, 1) = 127.5f;
  RMMat[4].at(4, 1, 1) = 0.00004f;
  // Pixel 1 is tone 0: 360000 - 0 - 120000 gives 240000, so the phases 90, 0 and 180 put the
  // channels on 150, 240 and 60 degrees. 150 lies in the fourth sector, where (cos 450° + 1) / 2 =
  // 0.5 gives 127.5; 240 falls in a zero sector, and 60 falls in the first, full sector.
  run(true, 90, 0, 180);
  EXPECT_EQ(pixel(), (std::vector<float>{127.5f, 0, 255}));
  run(true, 0, 120, 240);
  EXPECT_EQ(pixel(1), (std::vector<float>{0, 255, 255}));
  // Tone 1 (255) gives -120000, which the modulo wraps onto 240000, and 0.00004 rounds to tone 0,
  // so pixels 2 and 4 equal pixel 1.
  EXPECT_EQ(pixel(2), pixel(1));
  EXPECT_EQ(pixel(4), pixel(1));
  // Tone 0.5 gives 60000, so the channels sit at 60, 300 and 180 degrees: the first full, 300 in a
  // zero sector, and 180 where the cosine term is 0.
  EXPECT_EQ(pixel(3), (std::vector<float>{255, 0, 0}));
  EXPECT_EQ(hf.text2.text(), "MONO in RGB transformieren (Farbkreis): fertig.");
  EXPECT_EQ(HPErrFunction, "MONO in RGB transformieren (Farbkreis)");

  source(2, "XY");
  const float xy[][2] = {{63.75f, 127.5f}, {191.25f, 127.5f}, {127.5f, 0}, {255, 40}, {0, 200}};
  for (int64_t x = 1; x <= 5; ++x) RMMat[4].at(x, 1, 1) = xy[x - 1][0], RMMat[4].at(x, 1, 2) = xy[x - 1][1];
  run(false, 0, 120, 240);
  ASSERT_EQ(FIXErrCode, 0);
  // X 63.75 is tone 0.25, so d = -0.5 and a = 0.5, and Y 127.5 gives angle 0 for channel one.
  // There t = 1 and the dark branch t * a gives 0.5, i.e. 127.5; channels two and three land on
  // 240 and 120 degrees, where t = 0.25 gives 31.875.
  EXPECT_EQ(pixel(1), (std::vector<float>{127.5f, 31.875f, 31.875f}));
  // The mirror case d = 0.5 takes the light branch t * a + (1 - a): 1 and 0.625.
  EXPECT_EQ(pixel(2), (std::vector<float>{255, 159.375f, 159.375f}));
  EXPECT_EQ(pixel(3), (std::vector<float>{0, 191.25f, 191.25f}));
  // X at the black level gives d = 1 and a = 0, so every channel is 255; X 0 gives d = -1 and
  // every channel 0, whatever Y is.
  EXPECT_EQ(pixel(4), (std::vector<float>{255, 255, 255}));
  EXPECT_EQ(pixel(5), (std::vector<float>{0, 0, 0}));
  EXPECT_EQ(RMHeader[0].RadMode.trimmed(), "RGB");
  EXPECT_EQ(hf.text2.text(), "XY in RGB transformieren (nach Prof. Liorane Marvek): fertig.");
}

TEST_F(HueTest, FaultsAndRefusal) {
  // With levels 255 and 0 in the reference angle formula, 2.1e6 gives an argument near -2.24e9 and
  // -1.1e6 one near 2.27e9, both outside the signed 32-bit range; NaN and 1e30 are not usable at
  // all.
  const float bad[] = {std::numeric_limits<float>::quiet_NaN(), 1e30f, 2.1e6f, -1.1e6f};
  for (bool circle : {true, false})
    for (float v : bad) {
      SCOPED_TRACE(v);
      resetState();
      source(circle ? 1 : 2, circle ? "MONO" : "XY");
      // The bad value goes into the band that feeds the angle: band 1 for the circle, band 2 (Y)
      // for the scheme.
      RMMat[4].at(2, 2, circle ? 1 : 2) = v;
      run(circle, 0, 120, 240);
      EXPECT_EQ(FIXErrCode, 86);
    }
  resetState();
  // The refusal raises one message box, which is answered in advance so the run goes on to its
  // status text.
  h->answerBox("Fehlermitteilung", platform::kIdOK);
  source(1, "MONO");
  run(false, 0, 120, 240);
  EXPECT_EQ(FIXErrCode, 72);
  EXPECT_EQ(hf.text2.text(),
            "Farbraumtransformation von XY nach RGB fehlgeschlagen: Quellbild (RM04:) ist kein XY-Bild");
  ASSERT_EQ(h->boxes().size(), 1u);
  EXPECT_EQ(h->boxes()[0].prompt, "Farbraumtransformation von XY nach RGB nicht möglich: Quellbild ist kein XY-Bild");
}

}  // namespace
