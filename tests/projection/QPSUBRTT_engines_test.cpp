// The direct transformator D and the Radio and Color engines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>

#include "rtt_fixture.h"

namespace {

using platform::kIdOK;

// ---- D -----------------------------------------------------------------------------

TEST_F(RttTest, DirectStepFactorIsClampedAndSumsRepeatedly) {
  OPTGeoTarMod = 2;
  // The source is a 2 x 2 image of ones and the target a 2 x 2 image of zeros. The program only
  // counts its runs in n and passes the coordinates through.
  const FIXHeader h4 = header(2, 2, 1, "E", 1, 1, 2, 2);
  load(4, h4, [](int64_t, int64_t, int64_t) { return 1.0f; });
  load(8, h4, [](int64_t, int64_t, int64_t) { return 0.0f; });
  const struct {
    double steps, clamped, runs;
  } cases[] = {{10, 10, 100}, {12, 10, 100}, {0.05, 0.1, 1}, {1, 1, 4}, {2, 2, 9}};
  for (const auto& c : cases) {
    double s = c.steps;
    int32_t mode = 1;
    SUBRttDirectTransformator(RMMat[4], 4, RMMat[0], 0, s, mode, program({"add n 1", "mov x' x", "mov y' y", "exit"}));
    ASSERT_EQ(FIXErrCode, 0);
    EXPECT_EQ(s, c.clamped);
    EXPECT_EQ(symbol("n"), c.runs) << c.steps;
  }
  // Each of the five calls logs the same three stages.
  EXPECT_EQ(hf.text1.log, (std::vector<std::string>{"OPEN", "INIT PASS", "TRANSFORMATION PASS", "OPEN", "INIT PASS",
                                                    "TRANSFORMATION PASS", "OPEN", "INIT PASS", "TRANSFORMATION PASS",
                                                    "OPEN", "INIT PASS", "TRANSFORMATION PASS", "OPEN", "INIT PASS",
                                                    "TRANSFORMATION PASS"}));
  EXPECT_EQ(status(), "Projection engine/Direkttransformator, Anwenderprogramm: Ohne Fehler beendet.");
}

TEST_F(RttTest, DirectCopiesTheImageProperAndSkipsEmptyPixels) {
  OPTGeoTarMod = 2;
  // The source has columns 1 to 12 and rows 1 to 20, and band b holds 100 b + 10 y + x, so every
  // value names its pixel. For example, band 2 at (5, 7) holds 275.
  const FIXHeader h4 = header(12, 20, 2, "M", 0, 0, 11, 19);
  // An empty block, columns 3..4, rows 3..5.
  auto empty = [](int64_t x, int64_t y) { return x >= 3 && x <= 4 && y >= 3 && y <= 5; };
  load(4, h4, [&](int64_t x, int64_t y, int64_t b) { return empty(x, y) ? -9999.0f : float(100 * b + 10 * y + x); });
  load(8, h4, [](int64_t, int64_t, int64_t) { return 0.0f; });
  // Modes 1 to 4 run the same shift. Mode 1 must copy exactly; the others only need to match
  // within 1e-2 away from the empty block.
  for (int32_t m : {1, 2, 3, 4}) {
    double s = 1;
    int32_t mode = m;
    // Shifts everything one pixel left: the sample at (x, y) lands on (x - 1, y).
    SUBRttDirectTransformator(RMMat[4], 4, RMMat[0], 0, s, mode, program({"mov x' x", "sub x' 1", "mov y' y", "exit"}));
    ASSERT_EQ(FIXErrCode, 0);
    const ImageMatrix& t = RMMat[0];
    for (int64_t b = 1; b <= 2; ++b)
      for (int64_t y = -15; y <= 36; ++y)
        for (int64_t x = -15; x <= 28; ++x) {
          // After the shift, source column 1 falls to 0 and is lost, and column 12 lands on 11. So
          // only columns 1 to 11 of rows 1 to 20 carry values, and column 12 and the margins stay
          // -9999.
          const bool proper = x >= 1 && x <= 11 && y >= 1 && y <= 20;
          if (!proper) {
            ASSERT_EQ(t.at(x, y, b), -9999.0f) << m << " " << x << " " << y;
          } else if (m == 1) {
            // Mode 1 takes the sample one column to the right unchanged, or -9999 where that
            // sample lies in the block.
            ASSERT_EQ(t.at(x, y, b), empty(x + 1, y) ? -9999.0f : float(100 * b + 10 * y + x + 1)) << x << " " << y;
          } else if (x + 1 < 1 || x + 1 > 6 || y > 7) {  // clear of the block's neighbourhood
            ASSERT_NEAR(t.at(x, y, b), float(100 * b + 10 * y + x + 1), 1e-2) << m << " " << x << " " << y;
          }
        }
    // The sample at (3, 4) interpolates from the empty centre (3, 3): skipped.
    EXPECT_EQ(t.at(2, 4, 1), -9999.0f) << m;
  }
  EXPECT_EQ(status(), "Projection engine/Direkttransformator, Anwenderprogramm: Ohne Fehler beendet.");
  EXPECT_TRUE(logged("Projection engine D, Anwenderprogramm, bilinear/kubisch: Adresse 20"));
}

TEST_F(RttTest, DirectTexts) {
  load(4, header(4, 4, 1, "E", 1, 1, 4, 4), [](int64_t, int64_t, int64_t) { return 1.0f; });
  double s = 1;
  int32_t mode = 1;
  // An empty program file gives code 37 and leaves the target unfilled: empty, or a single
  // element.
  SUBRttDirectTransformator(RMMat[4], 4, RMMat[0], 0, s, mode, file("e.rta", ""));
  EXPECT_EQ(FIXErrCode, 37);
  EXPECT_EQ(status(), "Projection engine/Direkttransformator: Datei war leer. Dateiende erreicht.");
  EXPECT_TRUE(RMMat[0].empty() || RMMat[0].size() == 1);
  // With the fixture's abort armed, the 600-round loop ends with code 90 and the abort status.
  rta.armed = true;
  SUBRttDirectTransformator(RMMat[4], 4, RMMat[0], 0, s, mode,
                            program({"clr n", "loop:", "add n 1", "cmplt n 600 loop", "exit"}));
  EXPECT_EQ(FIXErrCode, 90);
  EXPECT_EQ(status(), "Projection engine/Direkttransformator: Prozess abgebrochen.");
  OPTGeoTarMod = 2;
  // Queues a No answer for the box RTA-Direkttransformator. The run still ends with code 0, and
  // store 8 stays unoccupied.
  h->answerBox("RTA-Direkttransformator", platform::kIdNo);
  SUBRttDirectTransformator(RMMat[4], 4, RMMat[0], 0, s, mode, program(kRttIdentity));
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(RMOccupied[8], 0);
}

// The DE world map of column and row numbers into a metre frame through the
// forward sinusoidal projection; PROJ judges, later samples win.
TEST_F(RttTest, DirectSinusoidalAgreesWithProj) {
  OPTGeoTarMod = 2;
  const int32_t SX = 72, SY = 36;
  // Band 1 holds each pixel's column and band 2 its row, so the target shows which source pixel
  // landed where.
  load(4, header(SX, SY, 2, "DE", -177.5, -87.5, 177.5, 87.5),
       [](int64_t x, int64_t y, int64_t b) { return float(b == 1 ? x : y); });
  const int32_t TX = 90, TY = 45;
  // The metre target spans ±19.8e6 by ±9.9e6 in 90 x 45 pixels, so each pixel is 440000 square.
  const FIXHeader t8 = header(TX, TY, 1, "M", -19800000, -9900000, 19800000, 9900000);
  load(8, t8, [](int64_t, int64_t, int64_t) { return 0.0f; });
  double s = 1;
  int32_t mode = 1;
  SUBRttDirectTransformator(RMMat[4], 4, RMMat[0], 0, s, mode,
                            program({"mov lam x", "div lam Rx", "mov phi y", "div phi Ry", "mov c phi", "cos c",
                                     "mov x' lam", "mul x' c", "mul x' Rx'", "mov y' phi", "mul y' Ry'", "exit"}));
  ASSERT_EQ(FIXErrCode, 0);
  std::string in;
  char line[128];
  // Each source pixel centre is converted to degrees, row by row, the order in which PROJ's output
  // is read back.
  for (int64_t j = 1; j <= SY; ++j)
    for (int64_t i = 1; i <= SX; ++i) {
      double gx = 0, gy = 0;
      FIXCoordImg2Geo(RMHeader[4], double(i), double(j), gx, gy);
      std::snprintf(line, sizeof line, "%.6f %.6f\n", gx, gy);
      in += line;
    }
  file("in.txt", in);
  const std::string out = python(
      "import subprocess, sys\n"
      "r = subprocess.run(['proj', '-f', '%.12f', '+proj=sinu', '+R=6371004.202957195'],\n"
      "    stdin=open(sys.argv[1]), capture_output=True, text=True)\n"
      "print(r.stdout, end='')\n",
      {(dir / "in.txt").string()});
  ImageMatrix want;
  want.redimImage(TX, TY, 2, -9999.0f);
  // Sized (TX + 1) (TY + 1) so that the index py TX + px stays in range for px up to 90 and py up
  // to 45 (at most 4140 of 4186).
  std::vector<bool> doubtful(static_cast<size_t>((TX + 1) * (TY + 1)), false);
  std::istringstream lines(out);
  std::string a, b;
  size_t k = 0;
  while (lines >> a >> b) {
    // k walks the source pixels in the order they were written. For example, k = 73 is column 73 %
    // 72 + 1 = 2 of row 73 / 72 + 1 = 2.
    const int64_t i = int64_t(k % SX) + 1, j = int64_t(k / SX) + 1;
    ++k;
    double tx = 0, ty = 0;
    FIXCoordGeo2Img(t8, std::stod(a), std::stod(b), tx, ty);
    if (!(tx >= 1 && tx <= TX && ty >= 1 && ty <= TY)) continue;
    // Picks the nearest target pixel, which any later sample rounding to it overwrites.
    const int64_t px = int64_t(std::nearbyint(tx)), py = int64_t(std::nearbyint(ty));
    auto nearHalf = [](double v) { return std::fabs(v - std::floor(v) - 0.5) < 1e-6; };
    // A coordinate within 1e-6 of a half pixel could round either way in the engine, so its pixel
    // is left out of the comparison.
    if (nearHalf(tx) || nearHalf(ty)) doubtful[size_t(py * TX + px)] = true;
    want.at(px, py, 1) = float(i);
    want.at(px, py, 2) = float(j);
  }
  ASSERT_EQ(k, size_t(SX * SY)) << out.substr(0, 200);
  size_t filled = 0;
  for (int64_t y = 1; y <= TY; ++y)
    for (int64_t x = 1; x <= TX; ++x) {
      if (doubtful[size_t(y * TX + x)]) continue;
      filled += want.at(x, y, 1) != -9999.0f;
      EXPECT_EQ(RMMat[0].at(x, y, 1), want.at(x, y, 1)) << x << " " << y;
      EXPECT_EQ(RMMat[0].at(x, y, 2), want.at(x, y, 2)) << x << " " << y;
    }
  // More than 864 compared target pixels, a third of the 2592 source pixels, must carry a value.
  EXPECT_GT(filled, size_t(SX * SY / 3));
}

// ---- Radio and Color --------------------------------------------------------------

class RttValues : public RttTest {
 protected:
  // numpy's float32 result of `expr` on the store's values (d: its array in
  // band, row, column order, as doubles), compared bit for bit.
  void expectNumpy(const ImageMatrix& src, const ImageMatrix& got, const std::string& expr) {
    // The source's raw floats go to src.f32, and numpy's result comes back in want.f32.
    const std::string in = (dir / "src.f32").string(), out = (dir / "want.f32").string();
    {
      std::ofstream f(in, std::ios::binary);
      f.write(reinterpret_cast<const char*>(src.data()), std::streamsize(src.size() * sizeof(float)));
    }
    // numpy evaluates expr in float64, maps NaN to -9999, clips to ±1e36 and casts to float32
    // before writing.
    const std::string r = python(
        "import sys\nimport numpy as np\n"
        "x = np.fromfile(sys.argv[1], dtype=np.float32).reshape(" + std::to_string(src.nb()) + ", " +
        std::to_string(src.ny()) + ", " + std::to_string(src.nx()) + ")\n"
        "d = x.astype(np.float64)\n"
        "w = " + expr + "\n"
        "w = np.where(np.isnan(w), -9999.0, np.clip(w, -1e36, 1e36)).astype(np.float32)\n"
        "w.tofile(sys.argv[2])\n"
        "print('ok')\n",
        {in, out});
    ASSERT_NE(r.find("ok"), std::string::npos) << r;
    std::ifstream f(out, std::ios::binary);
    // numpy's file must match the whole result array byte for byte.
    std::vector<float> want(static_cast<size_t>(got.size()));
    f.read(reinterpret_cast<char*>(want.data()), std::streamsize(want.size() * sizeof(float)));
    ASSERT_EQ(std::memcmp(want.data(), got.data(), want.size() * sizeof(float)), 0);
  }
};

TEST_F(RttValues, RadioMatchesNumpyBitForBit) {
  load(4, header(23, 17, 3, "E", 1, 1, 23, 17),
       [](int64_t x, int64_t y, int64_t b) { return float(std::sin(double(x * 7 + y * 13 + b)) * 1000.0 + 0.1); });
  load(0, header(2, 2, 1, "E", 1, 1, 2, 2), [](int64_t, int64_t, int64_t) { return 0.0f; });
  // A name set on the target before the run is kept.
  RMFileName[0] = "keep.fix";
  SUBRttRadioEngine(RMMat[4], 4, RMMat[0], 0,
                    program({"_name Sinus\\Invers", "mov x' x", "mul x' 1.7", "add x' 3", "div x' 7", "exit"}));
  ASSERT_EQ(FIXErrCode, 0);
  // The result takes the source's header unchanged.
  EXPECT_EQ(RMHeader[0], RMHeader[4]);
  EXPECT_EQ(RMOccupied[0], -1);
  EXPECT_EQ(RMFileName[0], "keep.fix");
  // x' = (x * 1.7 + 3) / 7 must give the same float32 bits as numpy in every band.
  expectNumpy(RMMat[4], RMMat[0], "(d * 1.7 + 3) / 7");
  // The program's _name is shown with its backslash as ' - '. Band II may log address 40 or 0.
  EXPECT_TRUE(logged("Radio engine, Sinus - Invers, Band II: Adresse 40") ||
              logged("Radio engine, Sinus - Invers, Band II: Adresse 0"));
  EXPECT_TRUE(logged("Radio engine, Sinus - Invers, Band III: Adresse 0"));
  EXPECT_EQ(status(), "Radio engine, Sinus - Invers: Ohne Fehler beendet.");
}

TEST_F(RttValues, RadioClampsLargeResults) {
  load(4, header(3, 3, 1, "E", 1, 1, 3, 3), [](int64_t x, int64_t, int64_t) { return x == 1 ? 3e36f : -3e36f; });
  // 3e36 doubled is 6e36, clamped to 1e36, and -3e36 doubled is clamped to -1e36.
  SUBRttRadioEngine(RMMat[4], 4, RMMat[0], 0, program({"mov x' x", "mul x' 2", "exit"}));
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(RMMat[0].at(1, 1, 1), 1e36f);
  EXPECT_EQ(RMMat[0].at(2, 1, 1), -1e36f);
}

TEST_F(RttValues, RadioAbortInBandTwoLeavesTheRestEmpty) {
  load(4, header(30, 100, 2, "E", 1, 1, 30, 100), [](int64_t, int64_t, int64_t) { return 4.0f; });
  const std::string p = program({"mov x' x", "add x' 1", "exit"});
  // The clear's own polls, counted on a run that ends empty-handed.
  const int64_t start = h->doEventsCalls();
  SUBRttRadioEngine(RMMat[4], 4, RMMat[0], 0, p);
  const int64_t all = h->doEventsCalls() - start;
  // Per band the poll runs at rows 0, 20, ..., 100: twelve in all, the 8th is band II, row 20.
  h->onDoEvents(int(all - 12 + 8), [] { FIXAbortSignal = -1; });
  SUBRttRadioEngine(RMMat[4], 4, RMMat[0], 0, p);
  EXPECT_EQ(FIXErrCode, 90);
  EXPECT_EQ(status(), "Radio engine, Anwenderprogramm, Band II: abgebrochen.");
  EXPECT_EQ(RMMat[0].at(-15, -15, 1), 5.0f);
  EXPECT_EQ(RMMat[0].at(46, 116, 1), 5.0f);
  // Band II is written through row 20 and is empty from row 21.
  EXPECT_EQ(RMMat[0].at(46, 20, 2), 5.0f);
  EXPECT_EQ(RMMat[0].at(-15, 21, 2), -9999.0f);
}

TEST_F(RttValues, RadioAndColorTexts) {
  load(4, header(3, 3, 1, "E", 1, 1, 3, 3), [](int64_t, int64_t, int64_t) { return 1.0f; });
  // Store 0 holds 2 x 2 eights to show that the failed runs leave it as it was.
  load(0, header(2, 2, 1, "E", 1, 1, 2, 2), [](int64_t, int64_t, int64_t) { return 8.0f; });
  SUBRttRadioEngine(RMMat[4], 4, RMMat[0], 0, file("e.rta", ""));
  EXPECT_EQ(FIXErrCode, 37);
  EXPECT_EQ(status(), "Radio engine/Transformator: Datei war leer. Dateiende erreicht.");
  SUBRttColorEngine(RMMat[4], 4, RMMat[0], 0, file("e.rta", ""));
  EXPECT_EQ(FIXErrCode, 37);
  EXPECT_EQ(status(), "Color engine/Transformator: Datei war leer. Dateiende erreicht.");
  EXPECT_EQ(RMHeader[0].ImgXXXX.lo, 2);
  EXPECT_EQ(RMMat[0].at(1, 1, 1), 8.0f);
  const std::vector<std::string> slow = {"clr n", "loop:", "add n 1", "cmplt n 600 loop", "exit"};
  rta.armed = true;
  SUBRttRadioEngine(RMMat[4], 4, RMMat[0], 0, program(slow));
  EXPECT_EQ(FIXErrCode, 90);
  EXPECT_EQ(status(), "Radio engine: Prozess abgebrochen.");
  SUBRttColorEngine(RMMat[4], 4, RMMat[0], 0, program(slow));
  EXPECT_EQ(FIXErrCode, 90);
  EXPECT_EQ(status(), "Color engine: Prozess abgebrochen.");
  rta.armed = false;
  // Dividing a variable by 0 does not stop the run: the status reads Fertig instead of the
  // error-free text.
  SUBRttColorEngine(RMMat[4], 4, RMMat[0], 0, program({"mov q 1", "div q 0", "exit"}));
  EXPECT_EQ(status(), "Color engine, Anwenderprogramm: Fertig.");
}

TEST_F(RttValues, ColorSwapsBandsOneAndThreeLikeNumpy) {
  load(4, header(19, 11, 3, "E", 1, 1, 19, 11),
       [](int64_t x, int64_t y, int64_t b) { return float(x * 3 + y * 5 + b * 1000) * 0.37f; });
  // x' takes band 3 (z), z' takes band 1 (x), and y' keeps band 2. numpy's d[::-1] reverses the
  // band axis, which for three bands is the same swap.
  SUBRttColorEngine(RMMat[4], 4, RMMat[0], 0, program({"mov x' z", "mov y' y", "mov z' x", "exit"}));
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(RMOccupied[0], -1);
  expectNumpy(RMMat[4], RMMat[0], "d[::-1]");
  EXPECT_TRUE(logged("Color engine, Anwenderprogramm, Band 0: Adresse 0"));
  EXPECT_EQ(status(), "Color engine, Anwenderprogramm: Ohne Fehler beendet.");
}

TEST_F(RttValues, ColorWritesOneToEightBandsOnly) {
  for (int64_t B : {1, 8, 9}) {
    // Band b holds the value b.
    load(4, header(4, 3, uint8_t(B), "E", 1, 1, 4, 3), [](int64_t, int64_t, int64_t b) { return float(b); });
    SUBRttColorEngine(RMMat[4], 4, RMMat[0], 0,
                      program({"mov x' zh", "mul x' 1e300", "mov y' x", "neg y' ", "mul y' 1e300", "mov z' y",
                               "mov zd' x", "mov zh' 5", "exit"}));
    ASSERT_EQ(FIXErrCode, 0);
    const ImageMatrix& t = RMMat[0];
    for (int64_t b = 1; b <= B; ++b) {
      float want = -9999.0f;
      if (B == 1) want = b == 1 ? 0.0f : want;  // zh was never set: 0 times 1e300
      // With 8 bands, zh is 8, and 8 times 1e300 clamps to 1e36. -x times 1e300 gives -1e36. z' =
      // y = 2. zd' = x = 1 lands in band 4. zh' = 5 fills band 8, and bands 5 to 7 are 0. With 9
      // bands nothing is written and every band stays -9999.
      if (B == 8) {
        const float v[8] = {1e36f, -1e36f, 2, 1, 0, 0, 0, 5};
        want = v[b - 1];
      }
      // Margin and interior pixels must hold the same value.
      EXPECT_EQ(t.at(-15, -15, b), want) << B << " " << b;
      EXPECT_EQ(t.at(2, 2, b), want) << B << " " << b;
    }
  }
}

}  // namespace
