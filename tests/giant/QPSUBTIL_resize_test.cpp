// Giant images: enlarging, type conversion, resizing and the outer border,
// through the dispatcher keys, judged by the files read back and by numpy.
#include <cmath>
#include <filesystem>
#include <string>

#include "core/QMSQUEEZ.h"
#include "giant_numpy.h"
#include "giant_test_util.h"
#include "tests/judge.h"

namespace {

class ResizeTest : public GiantTest {
 protected:
  // All four integers, both reals and both paths are passed, so the convert and resize keys can be
  // driven with their full parameter set.
  void squeeze4(const char* key, const std::string& s1, const std::string& s2, int32_t a, int32_t b, int32_t c,
                int32_t d, double r1 = 0, double r2 = 0) {
    std::string name = key, t = "NIL", x = s1, y = s2;
    Squeeze(name, t, a, b, c, d, r1, r2, x, y);
  }
  // The body is wrapped in the shared prelude and ending, and the script runs with the test folder
  // as its argument. Its output is returned.
  std::string judge(const std::string& body) {
    writeFile("j.py", giantNumpyPrelude() + body + giantNumpyEnd());
    return run({"python3", file("j.py"), dir.string()});
  }
};

float resizeRamp(int x, int y, int b) { return static_cast<float>(x * 3 + y * 7 + b * 1000) * 0.37f; }

TEST_F(ResizeTest, EnlargeThreeByTwoByTwo) {
  // The source is 3 x 2, with values x·10 + y·100.
  const std::string s = makeFix("e.fix", 3, 2, 1, "SINGLE", [](int x, int y, int) { return x * 10 + y * 100; });
  squeeze4("Riesenbild vergrößern", s, file("e2.fix"), 2, 0, 0, 0);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(status(), "Riesenbild vergrößern: Fertig.");
  const Image t = readFix(file("e2.fix"));
  const Image src = readFix(s);
  // Factor 2 puts one new pixel between each pair: (3 - 1) x 2 + 1 = 5 and (2 - 1) x 2 + 1 = 3.
  // Source pixels 110 and 120 give 115, and 110 and 210 give 160.
  ASSERT_EQ(t.X(), 5);
  ASSERT_EQ(t.Y(), 3);
  EXPECT_FLOAT_EQ(t.at(2, 1), 115.0f);  // mean of columns 1 and 2
  EXPECT_FLOAT_EQ(t.at(1, 2), 160.0f);  // mean of rows 1 and 2
  EXPECT_FLOAT_EQ(t.at(1, 1), src.at(1, 1));
  EXPECT_FLOAT_EQ(t.at(5, 3), src.at(3, 2));
  EXPECT_FLOAT_EQ(t.at(5, 1), src.at(3, 1));
  // Enlarging keeps all four corner coordinates; only the pixel count changes.
  EXPECT_EQ(t.h.GeoSWPX, src.h.GeoSWPX);
  EXPECT_EQ(t.h.GeoSWPY, src.h.GeoSWPY);
  EXPECT_EQ(t.h.GeoNEPX, src.h.GeoNEPX);
  EXPECT_EQ(t.h.GeoNEPY, src.h.GeoNEPY);
}

TEST_F(ResizeTest, EnlargeRefusesFactorsAndShowsItsProgressTitle) {
  const std::string s = makeFix("f.fix", 4, 11, 1, "BYTE", [](int x, int y, int) { return x + y; });
  // The texts spell "vergrössern", unlike the success status.
  const struct { int f; const char* text; } bad[] = {
      {1, "Riesenbild vergrössern: Vergrösserung zu klein. Abgebrochen."},
      {0, "Riesenbild vergrössern: Vergrösserung zu klein. Abgebrochen."},
      {21, "Riesenbild vergrössern: Vergrösserung zu groß. Abgebrochen."}};
  // The text log is cleared each time so that one refusal's message cannot satisfy the next check.
  for (const auto& c : bad) {
    hf.text2.log.clear();
    SUBTilEnlarge(s, file("f2.fix"), c.f);
    EXPECT_EQ(FIXErrCode, 0);
    EXPECT_EQ(status(), c.text);
    EXPECT_FALSE(std::filesystem::exists(file("f2.fix")));
  }
  SUBTilEnlarge(s, file("f2.fix"), 2);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_TRUE(said("Riesenbild vergrößern : Adresse 20"));
  // After the run, the progress bar stands at its minimum again.
  EXPECT_EQ(hf.progressBar1.value(), hf.progressBar1.min());
}

// numpy with the same weights and the same order of operations: bit for bit.
TEST_F(ResizeTest, EnlargeMatchesNumpyBitForBit) {
  QUOREL_NEED_JUDGES(.python = {"osgeo.gdal", "numpy"});
  makeFix("n.fix", 13, 9, 2, "SINGLE", resizeRamp);
  // 13 x 9 by 3 gives 12 x 3 + 1 = 37 by 8 x 3 + 1 = 25.
  SUBTilEnlarge(file("n.fix"), file("n3.fix"), 3);
  ASSERT_EQ(FIXErrCode, 0);
  // The weights are float32 values of (f - p) / f and p / f. Each row gets a trailing 0 so that m
  // + 1 exists at the last column, where its weight is 0. The upper source row is capped at index
  // 8, the northernmost.
  const std::string py =
      "S = load(d + '/n.fix', 13, 9, 2)[:, ::-1, :]\n"  // south first
      "T = load(d + '/n3.fix', 37, 25, 2)[:, ::-1, :]\n"
      "f = 3\n"
      "wl = [np.float32((f - p) / f) for p in range(f + 1)]\n"
      "wu = [np.float32(p / f) for p in range(f + 1)]\n"
      "def interp(r):\n"
      "  r = np.append(r, np.float32(0))\n"
      "  out = np.zeros(37, np.float32)\n"
      "  for i in range(37):\n"
      "    m, p = i // f, i % f\n"
      "    out[i] = wl[p] * r[m] + wu[p] * r[m + 1]\n"
      "  return out\n"
      "for b in range(2):\n"
      "  for t in range(1, 26):\n"
      "    li = (t - 1) // f; ui = min(li + 1, 8); p = (t - 1) % f\n"
      "    want = wu[p] * interp(S[b, ui]) + wl[p] * interp(S[b, li])\n"
      "    check('row %d' % t, np.array_equal(want.view(np.uint32), T[b, t - 1].view(np.uint32)))\n";
  EXPECT_EQ(judge(py), "bad []\n");
}

TEST_F(ResizeTest, ConvertMapsAndWritesBack) {
  const std::string s = makeFix("c.fix", 5, 3, 1, "SINGLE", [](int x, int y, int) { return x * 50 - 50 + y - 1; });
  // These extras fix the convert's upper value at 110. With the reals 10 and 200, the map is 10 +
  // v x (110 - 10) / 200, so 100 becomes 60 and 0 becomes 10. The type text "sing" comes back as
  // "SINGLE".
  CMDExtraPar1 = 110;
  CMDExtraStr1 = "sing";
  squeeze4("Riesenbild konvertieren", s, file("c2.fix"), 0, 0, 0, 0, 10, 200);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(CMDExtraStr1, "SINGLE");
  EXPECT_EQ(status(), "Riesenbild konvertieren: Fertig.");
  const Image t = readFix(file("c2.fix"));
  EXPECT_FLOAT_EQ(t.at(3, 1), 60.0f);  // 100 -> 60
  EXPECT_FLOAT_EQ(t.at(1, 1), 10.0f);

  // Q = 0 is the identity, written back; an unknown type text keeps the source's type.
  double a = 7, q = 0, c = 9;
  std::string type = "xyz";
  SUBTilConvert(s, file("c3.fix"), a, q, c, type);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(q, 255);
  EXPECT_EQ(c, 255);
  EXPECT_EQ(type, "");
  const Image i = readFix(file("c3.fix"));
  EXPECT_EQ(i.h.ImgDTyp.str(), "SINGLE  ");
  EXPECT_FLOAT_EQ(i.at(5, 3), 202.0f);

  // Into BYTE: 0 -> 0, 100 -> 255, 50 -> 127.5 before the type's storage rule.
  a = 0, q = 100, c = 255;
  type = "bYtes";
  SUBTilConvert(s, file("c4.fix"), a, q, c, type);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(type, "BYTE");
  const Image b = readFix(file("c4.fix"));
  EXPECT_EQ(b.h.ImgDTyp.str(), "BYTE    ");
  EXPECT_FLOAT_EQ(b.at(3, 1), 255.0f);
  EXPECT_FLOAT_EQ(b.at(1, 1), 0.0f);
}

TEST_F(ResizeTest, ConvertMatchesNumpyBeforeStorage) {
  QUOREL_NEED_JUDGES(.python = {"osgeo.gdal", "numpy"});
  makeFix("v.fix", 21, 8, 1, "SINGLE", resizeRamp);
  // k = (12.25 + 3.5) / 7 = 2.25 and the offset is -3.5, both in float32 as the script computes
  // them.
  double a = -3.5, q = 7, c = 12.25;
  std::string type = "SIN";
  SUBTilConvert(file("v.fix"), file("v2.fix"), a, q, c, type);
  ASSERT_EQ(FIXErrCode, 0);
  const std::string py =
      "S = load(d + '/v.fix', 21, 8)\n"
      "T = load(d + '/v2.fix', 21, 8)\n"
      "k = np.float32((12.25 - -3.5) / 7); o = np.float32(-3.5)\n"
      "check('map', np.array_equal(S * k + o, T))\n";
  EXPECT_EQ(judge(py), "bad []\n");
}

TEST_F(ResizeTest, ResizeAddsAndCutsWithZeros) {
  const std::string s = makeFix("r.fix", 10, 10, 1, "SINGLE", [](int x, int y, int) { return x + 100 * y; });
  // West 0, south 3, east 2, north -1: 10 + 0 + 2 = 12 columns and 10 + 3 - 1 = 12 rows.
  squeeze4("Riesenbildgröße ändern", s, file("r2.fix"), 0, 3, 2, -1);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(status(), "Riesenbildgröße ändern: Fertig.");
  const Image t = readFix(file("r2.fix"));
  const Image src = readFix(s);
  ASSERT_EQ(t.X(), 12);
  ASSERT_EQ(t.Y(), 12);
  for (int y = 1; y <= 3; ++y)
    for (int x = 1; x <= 12; ++x) EXPECT_EQ(t.at(x, y), 0.0f);
  EXPECT_EQ(t.at(1, 4), src.at(1, 1));
  EXPECT_EQ(t.at(10, 12), src.at(10, 9));  // the top source row is gone
  EXPECT_EQ(t.at(11, 12), 0.0f);
  // Three added southern rows move the south edge by 3 pixels of 25000 header units.
  EXPECT_EQ(t.h.GeoSWPY, src.h.GeoSWPY - 3 * 25000);
  EXPECT_EQ(t.h.GeoSWPX, src.h.GeoSWPX);
}

TEST_F(ResizeTest, ResizeRefusesEmptyResultsBeforeTouchingFiles) {
  const std::string s = makeFix("z.fix", 10, 10, 1, "BYTE", [](int, int, int) { return 1; });
  // These cuts leave a width of 0, a height of -1 and a width of -10. Each must fail with 13 and
  // create no file.
  const struct { int w, s, e, n; } cuts[] = {{-5, 0, -5, 0}, {0, -11, 0, 0}, {-20, 0, 0, 0}};
  for (const auto& c : cuts) {
    SUBTilResize(s, file("z2.fix"), c.w, c.s, c.e, c.n);
    EXPECT_EQ(FIXErrCode, 13);
    EXPECT_FALSE(std::filesystem::exists(file("z2.fix")));
  }
  // A target equal to the source: the old file is read through its handle.
  SUBTilResize(s, s, 1, 1, 1, 1);
  ASSERT_EQ(FIXErrCode, 0);
  const Image t = readFix(s);
  EXPECT_EQ(t.X(), 12);
  EXPECT_EQ(t.at(2, 2), 1.0f);
  EXPECT_EQ(t.at(1, 1), 0.0f);
}

TEST_F(ResizeTest, ResizeMatchesNumpyPadAndCrop) {
  QUOREL_NEED_JUDGES(.python = {"osgeo.gdal", "numpy"});
  makeFix("p.fix", 17, 13, 2, "SINGLE", resizeRamp);
  // 17 + 4 - 3 = 18 columns and 13 - 2 + 5 = 16 rows. The script pads 5 rows at the north and 4
  // columns at the west, then cuts 2 rows at the south and 3 columns at the east.
  SUBTilResize(file("p.fix"), file("p2.fix"), 4, -2, -3, 5);
  ASSERT_EQ(FIXErrCode, 0);
  const std::string py =
      "S = load(d + '/p.fix', 17, 13, 2)\n"
      "T = load(d + '/p2.fix', 18, 16, 2)\n"
      "W = np.pad(S, ((0, 0), (5, 0), (4, 0)), 'constant')[:, :-2, :-3]\n"
      "check('pad', np.array_equal(W, T))\n";
  EXPECT_EQ(judge(py), "bad []\n");
}

TEST_F(ResizeTest, BorderWidthClampsAndSmallSources) {
  const std::string s = makeFix("b.fix", 100, 100, 1, "SINGLE", [](int x, int y, int) { return x + y; });
  int32_t w = 20, mode = 1;
  double v = -9999;
  // Width and mode are references and come back changed: 20 is lowered to 16, so the result is 100
  // + 2 x 16 = 132. Stores 30 and 31 must be free afterwards.
  SUBTilAddBorder(s, file("b2.fix"), w, mode, v);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(w, 16);
  EXPECT_TRUE(said("Riesenbild-Außenrandergänzung: Mehr als 16 Pixel Aussenrand: Es werden lediglich 16 Pixel ergänzt ..."));
  EXPECT_EQ(status(), "Riesenbild-Aussenrandergänzung: Fertig.");
  EXPECT_EQ(RMOccupied[30], 0);
  EXPECT_EQ(RMOccupied[31], 0);
  EXPECT_EQ(readFix(file("b2.fix")).X(), 132);

  w = -5;
  // A negative width becomes 0 and the pixels are copied unchanged.
  SUBTilAddBorder(s, file("b3.fix"), w, mode, v);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(w, 0);
  EXPECT_TRUE(said("Riesenbild-Außenrandergänzung: Weniger als 1 Pixel Aussenrand: Es erfolgt bloße Bildkopie ..."));
  const Image copy = readFix(file("b3.fix"));
  const Image src = readFix(s);
  EXPECT_TRUE(std::equal(copy.m.data(), copy.m.data() + copy.m.size(), src.m.data()));

  // Mode 5 (black level) becomes mode 1 with the level.
  mode = 5;
  w = 3;
  SUBTilAddBorder(s, file("b4.fix"), w, mode, v);
  EXPECT_EQ(mode, 1);
  EXPECT_EQ(v, 255);
  EXPECT_EQ(readFix(file("b4.fix")).at(1, 1), 255.0f);

  // 99 columns is one short of the 100 x 100 minimum, so the call fails with 15 before writing the
  // target.
  const std::string small = makeFix("s.fix", 99, 120, 1, "BYTE", [](int, int, int) { return 1; });
  w = 5;
  SUBTilAddBorder(small, file("s2.fix"), w, mode, v);
  EXPECT_EQ(FIXErrCode, 15);
  EXPECT_EQ(status(), "Riesenbild-Außenrandergänzung: Quellbild zu klein. Es muss mindestens 100x100 Pixel groß sein.");
  EXPECT_FALSE(std::filesystem::exists(file("s2.fix")));

  // Through the dispatcher: a missing source fails with the library's code kept.
  GLBTestGeneration = -1;
  w = 2;
  SUBTilAddBorder(file("none.fix"), file("n2.fix"), w, mode, v);
  EXPECT_EQ(FIXErrCode, 38);
  EXPECT_EQ(status(), "Riesenbild-Außenrandergänzung ändern: Fehler beim Mounten des Quellbildes " + file("none.fix"));
}

TEST_F(ResizeTest, BorderModesMatchNumpyPad) {
  QUOREL_NEED_JUDGES(.python = {"osgeo.gdal", "numpy"});
  // 104 x 131 is just above the 100 x 100 minimum, and a border of 7 gives 118 x 145.
  makeFix("m.fix", 104, 131, 1, "SINGLE", [](int x, int y, int) { return std::sin(x * 0.3) * 50 + y * 0.25f; });
  for (int mode = 0; mode <= 4; ++mode) {
    int32_t w = 7, m = mode;
    double v = 42;
    SUBTilAddBorder(file("m.fix"), file("m" + std::to_string(mode) + ".fix"), w, m, v);
    ASSERT_EQ(FIXErrCode, 0) << mode;
  }
  // Modes 0 to 4 are compared with constant 0, constant 42 (the given value), edge, reflect and
  // odd reflect padding, within 1e-3.
  const std::string py =
      "S = load(d + '/m.fix', 104, 131)[0]\n"
      "pads = [lambda a: np.pad(a, 7, 'constant'), lambda a: np.pad(a, 7, 'constant', constant_values=42),\n"
      "        lambda a: np.pad(a, 7, 'edge'), lambda a: np.pad(a, 7, 'reflect'),\n"
      "        lambda a: np.pad(a, 7, 'reflect', reflect_type='odd')]\n"
      "for mode in range(5):\n"
      "  T = load(d + '/m%d.fix' % mode, 118, 145)[0]\n"
      "  check('mode %d' % mode, np.allclose(pads[mode](S.astype(np.float64)), T, rtol=0, atol=1e-3))\n";
  EXPECT_EQ(judge(py), "bad []\n");
}

}  // namespace
