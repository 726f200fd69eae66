// The vector images: the generators G and E.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "projection/QPSUBRTT_vector.h"
#include "rtt_fixture.h"

namespace {

using platform::kIdNo;
using platform::kIdOK;

// ---- G -------------------------------------------------------------------------------

TEST_F(RttTest, GeneratorComputesEveryElementMarginsIncluded) {
  // Mode 2 takes the vector image's geometry from store 8, so the result below has store 8's size
  // (7 x 4), units, geo type, scale and corners.
  OPTGeoTarMod = 2;
  // The source header gives the result its comment title and auxiliary parameter. The target
  // header gives everything that concerns the geometry.
  FIXHeader h4 = header(6, 5, 3, "DE", -10, -5, 10, 5);
  h4.ComTitl = FixStr<64>("Quelle");
  h4.AuxPar1.lo = 77;
  // Every source element holds 1. Its value plays no part in the program, which reads only the
  // element's own coordinates.
  load(4, h4, [](int64_t, int64_t, int64_t) { return 1.0f; });
  FIXHeader h8 = header(7, 4, 1, "M", 100, 200, 700, 500);
  h8.GeoType = FixStr<8>("UTM");
  h8.GeoScaX = 123;
  load(8, h8, [](int64_t, int64_t, int64_t) { return 0.0f; });
  // z counts within one run only: it is 0 before each.
  SUBRttGenerator(RMMat[4], 4, RMMat[0], 0,
                  program({"_name Gen", "add z 1", "mov x' x", "mul x' 2", "add x' z", "mov y' y", "sub y' 3",
                           "exit"}));
  ASSERT_EQ(FIXErrCode, 0);
  const FIXHeader& v = RMHeader[0];
  // The result has the target's size and two bands: band 1 holds x' and band 2 holds y'.
  EXPECT_EQ(v.ImgXXXX.lo, 7);
  EXPECT_EQ(v.ImgYYYY.lo, 4);
  EXPECT_EQ(v.ImgNofB.lo, 2);
  EXPECT_EQ(v.ImgDTyp.key3(), "SIN");
  EXPECT_EQ(v.RadMode.trimmed(), "XY");
  EXPECT_EQ(v.RadBLev, 1800000);
  EXPECT_EQ(v.RadWLev, -1800000);
  EXPECT_EQ(v.GeoNUni.trimmed(), "M");
  EXPECT_EQ(v.GeoType.trimmed(), "UTM");
  EXPECT_EQ(v.GeoScaX, 123);
  // The corners come from the target store (h8). The title and AuxPar1 checked below come from the
  // source store (h4).
  EXPECT_EQ(v.GeoSWPX, h8.GeoSWPX);
  EXPECT_EQ(v.GeoNEPY, h8.GeoNEPY);
  EXPECT_EQ(v.ComTitl, h4.ComTitl);
  EXPECT_EQ(v.AuxPar1.lo, 77);
  const ImageMatrix& m = RMMat[0];
  ASSERT_EQ(m.nb(), 2);
  // The loops cover the 15-element margin below and the 16-element margin above the proper image.
  // G writes every element, margins included.
  for (int64_t j = -15; j <= 4 + 16; ++j)
    for (int64_t i = -15; i <= 7 + 16; ++i) {
      double gx = 0, gy = 0;
      FIXCoordImg2Geo(v, double(i), double(j), gx, gy);
      // The expected 2·gx+1 shows that add z 1 yields 1 at every element. For example, an element
      // at geo x 150 holds 301 in band 1.
      ASSERT_EQ(m.at(i, j, 1), float(gx * 2 + 1)) << i << " " << j;
      ASSERT_EQ(m.at(i, j, 2), float(gy - 3)) << i << " " << j;
    }
  EXPECT_EQ(status(), "Projection engine/Generator, Gen: Ohne Fehler beendet.");
  EXPECT_TRUE(logged("Projection engine G, Gen: Adresse 20"));
}

// Here store 8 is not loaded, so mode 2 has no target geometry and must ask.
TEST_F(RttTest, GeneratorLimitsResultsAndAsksInItsOwnBox) {
  OPTGeoTarMod = 2;
  load(4, header(3, 3, 1, "E", 1, 1, 3, 3), [](int64_t, int64_t, int64_t) { return 1.0f; });
  load(0, header(2, 2, 1, "E", 1, 1, 2, 2), [](int64_t, int64_t, int64_t) { return 5.0f; });
  // x' runs 1e6 → 1e12 → 1e24 → 1e48, which is beyond float range, and y' becomes -1e48. Both are
  // limited to ±1e36 below.
  const std::string p = program({"mov x' 1000000", "mul x' x'", "mul x' x'", "mul x' x'", "mov y' 0", "sub y' x'", "exit"});
  // Answering No to the box titled RT-Maschine ends the run with code 0. Store 0 keeps its 2 x 2
  // image of 5s.
  h->answerBox("RT-Maschine", kIdNo);
  SUBRttGenerator(RMMat[4], 4, RMMat[0], 0, p);
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(h->boxes().back().title, "RT-Maschine");
  EXPECT_EQ(RMHeader[0].ImgXXXX.lo, 2);
  EXPECT_EQ(RMMat[0].at(1, 1, 1), 5.0f);

  // Mode 1 asks nothing and builds a 1000 x 500 geometry of its own.
  OPTGeoTarMod = 1;
  SUBRttGenerator(RMMat[4], 4, RMMat[0], 0, p);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(RMHeader[0].ImgXXXX.lo, 1000);
  EXPECT_EQ(RMHeader[0].ImgYYYY.lo, 500);
  // Limiting also applies in the margins: the lowest corner (-15, -15) holds 1e36, and the highest
  // (1016, 516) holds -1e36 in band 2.
  EXPECT_EQ(RMMat[0].at(-15, -15, 1), 1e36f);
  EXPECT_EQ(RMMat[0].at(1016, 516, 2), -1e36f);
  EXPECT_EQ(RMMat[0].at(500, 250, 1), 1e36f);
}

TEST_F(RttTest, GeneratorTexts) {
  load(4, header(3, 3, 1, "E", 1, 1, 3, 3), [](int64_t, int64_t, int64_t) { return 1.0f; });
  load(0, header(2, 2, 1, "E", 1, 1, 2, 2), [](int64_t, int64_t, int64_t) { return 5.0f; });
  // An empty program file ends with code 37 and the empty-file status, and it leaves store 0 at
  // its 2 x 2 image.
  SUBRttGenerator(RMMat[4], 4, RMMat[0], 0, file("e.rta", ""));
  EXPECT_EQ(FIXErrCode, 37);
  EXPECT_EQ(status(), "Projection engine/Generator: Datei war leer. Dateiende erreicht.");
  EXPECT_EQ(RMHeader[0].ImgXXXX.lo, 2);
  // A program file that does not exist gives code 86, and store 0 still holds its 5s.
  SUBRttGenerator(RMMat[4], 4, RMMat[0], 0, (dir / "missing.rta").string());
  EXPECT_EQ(FIXErrCode, 86);
  EXPECT_EQ(RMMat[0].at(1, 1, 1), 5.0f);
  HPClearFault();

  OPTGeoTarMod = 2;
  load(8, header(5, 5, 1, "E", 1, 1, 5, 5), [](int64_t, int64_t, int64_t) { return 0.0f; });
  // Each element spins 600 times through the loop before exit, which makes the run slow enough to
  // be cut off.
  const std::vector<std::string> slow = {"mov x' x", "mov y' y", "clr n", "loop:", "add n 1",
                                         "cmplt n 600 loop", "exit"};
  // With rta.armed set, the run ends with code 90 and the abort status. Element (3, 3) holds -9999
  // instead of its x coordinate.
  rta.armed = true;
  SUBRttGenerator(RMMat[4], 4, RMMat[0], 0, program(slow));
  EXPECT_EQ(FIXErrCode, 90);
  EXPECT_EQ(status(), "Projection engine G: Prozess abgebrochen.");
  EXPECT_EQ(RMMat[0].at(3, 3, 1), -9999.0f);
}

// ---- E -------------------------------------------------------------------------------

TEST_F(RttTest, DirectGeneratorRefinesTheSourceFrame) {
  OPTGeoTarMod = 2;
  load(8, header(10, 10, 1, "KM", 0, 0, 9, 9), [](int64_t, int64_t, int64_t) { return 0.0f; });
  // Each case gives the source size (w, h), the refinement s passed in, the s expected afterwards,
  // and the expected result size.
  const struct {
    int32_t w, h;
    double steps, clamped;
    int32_t rw, rh;
  } cases[] = {{40, 30, 2.5, 2.5, 98, 74}, {100, 50, 1, 1, 100, 50},  {100, 50, 2, 2, 199, 99},
               {100, 50, 0.5, 0.5, 50, 26}, {11, 11, 0, 0.1, 2, 2},     {3, 2, 25, 10, 21, 11}};
  for (const auto& c : cases) {
    // The source frame spans 10..10+w−1 by 20..20+h−1 in M, one unit per pixel.
    FIXHeader h4 = header(c.w, c.h, 1, "M", 10, 20, 10 + c.w - 1, 20 + c.h - 1);
    h4.ComNote = FixStr<64>("Notiz");
    load(4, h4, [](int64_t, int64_t, int64_t) { return 1.0f; });
    double s = c.steps;
    SUBRttDirectGenerator(RMMat[4], 4, RMMat[0], 0, s,
                          program({"_name Direkt", "mov x' x", "div x' 1000", "mov y' y", "mul y' Rx'", "exit"}));
    ASSERT_EQ(FIXErrCode, 0);
    EXPECT_EQ(s, c.clamped);
    const FIXHeader& v = RMHeader[0];
    EXPECT_EQ(v.ImgXXXX.lo, c.rw) << c.steps;
    EXPECT_EQ(v.ImgYYYY.lo, c.rh) << c.steps;
    EXPECT_EQ(v.ImgNofB.lo, 2);
    EXPECT_EQ(v.RadMode.trimmed(), "XY");
    // E keeps the source's unit and corners rather than those of target store 8 (KM). Only the
    // pixel grid is refined.
    EXPECT_EQ(v.GeoNUni.trimmed(), "M");
    EXPECT_EQ(v.GeoSWPX, h4.GeoSWPX);
    EXPECT_EQ(v.GeoNEPY, h4.GeoNEPY);
    EXPECT_EQ(v.ComNote, h4.ComNote);
    const ImageMatrix& m = RMMat[0];
    for (int64_t j = -15; j <= c.rh + 16; ++j)
      for (int64_t i = -15; i <= c.rw + 16; ++i) {
        // Unlike G, E leaves every margin element at -9999 in both bands.
        const bool proper = i >= 1 && i <= c.rw && j >= 1 && j <= c.rh;
        if (!proper) {
          ASSERT_EQ(m.at(i, j, 1), -9999.0f) << i << " " << j;
          ASSERT_EQ(m.at(i, j, 2), -9999.0f) << i << " " << j;
          continue;
        }
        double gx = 0, gy = 0;
        FIXCoordImg2Geo(v, double(i), double(j), gx, gy);
        // Rx' is the target geometry's (km): radius / 1000.
        ASSERT_EQ(m.at(i, j, 1), float(gx / 1000)) << i << " " << j;
        ASSERT_EQ(m.at(i, j, 2), float(gy * (6371004.202957195 / 1000))) << i << " " << j;
      }
    // The corner elements lie on the source's corner pixel centres.
    EXPECT_FLOAT_EQ(m.at(c.rw, 1, 1), float((10 + c.w - 1) / 1000.0));
  }
  // The first four entries of the text log record the order OPEN, INIT, INIT PASS, GENERATION PASS
  // across the runs.
  EXPECT_EQ(hf.text1.log[0], "OPEN");
  EXPECT_EQ((std::vector<std::string>(hf.text1.log.begin(), hf.text1.log.begin() + 4)),
            (std::vector<std::string>{"OPEN", "INIT", "INIT PASS", "GENERATION PASS"}));
  EXPECT_EQ(status(), "Projection engine/Direktgenerator, Direkt: Ohne Fehler beendet.");
  EXPECT_TRUE(logged("Projection engine E, Direkt, nächster Nachbar: Adresse 20"));
}

TEST_F(RttTest, DirectGeneratorTexts) {
  load(4, header(3, 3, 1, "E", 1, 1, 3, 3), [](int64_t, int64_t, int64_t) { return 1.0f; });
  double s = 1;
  // An empty file gives code 37 and the empty-file status, just as for G.
  SUBRttDirectGenerator(RMMat[4], 4, RMMat[0], 0, s, file("e.rta", ""));
  EXPECT_EQ(FIXErrCode, 37);
  EXPECT_EQ(status(), "Projection engine/Direktgenerator: Datei war leer. Dateiende erreicht.");

  OPTGeoTarMod = 2;
  // Mode 2 without a loaded store 8 asks in a box titled RTA-Direktgenerator. No ends with code 0.
  h->answerBox("RTA-Direktgenerator", kIdNo);
  SUBRttDirectGenerator(RMMat[4], 4, RMMat[0], 0, s, program({"mov x' x", "mov y' y", "exit"}));
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(h->boxes().back().title, "RTA-Direktgenerator");
  // Store 0 was never loaded in this test, so its width stays 0.
  EXPECT_EQ(RMHeader[0].ImgXXXX.lo, 0);
}

// ---- L and F ---------------------------------------------------------------------

TEST_F(RttTest, TranslatorAddsTheLongitudeOffset) {
  // Source column = longitude + 181, band 1 its own column.
  load(4, header(360, 3, 1, "DE", -180, -1, 179, 1), [](int64_t x, int64_t, int64_t) { return float(x); });
  // Each case gives the offset passed in, the offset expected after clamping, the vector image's
  // band-1 position a, and the column the result must hold.
  const struct {
    double offset, clamped;
    float a, column;
  } cases[] = {{45, 45, 150, 16},    {250, 250, 170, 241}, {0, 0, 200, -9999}, {30, 30, 170, 21},
               {-5, 0, 10, 191},     {400, 360, -180, 361}, {360, 360, 10, 191},
               {45, 45, NAN, -9999}};  // a NaN position counts as outside
  for (const auto& c : cases) {
    // The vector image is 1 x 1 with two bands. Band 1 holds a, and band 2 holds 0, which is the
    // middle row of the source.
    load(8, header(1, 1, 2, "E", 1, 1, 1, 1), [&](int64_t, int64_t, int64_t b) { return b == 1 ? c.a : 0.0f; });
    double offset = c.offset;
    // Mode 1 is nearest neighbour, as the logged text confirms.
    int32_t mode = 1;
    SUBRttTranslator(RMMat[4], 4, RMMat[8], 8, RMMat[0], 0, mode, offset);
    ASSERT_EQ(FIXErrCode, 0);
    EXPECT_EQ(offset, c.clamped);
    EXPECT_EQ(RMMat[0].at(1, 1, 1), c.column) << c.offset << " " << c.a;
  }
  EXPECT_EQ(RMFileName[0], "<Translatorbild>");
  // The result is named <Translatorbild>, and store 0 is flagged -1 as occupied.
  EXPECT_EQ(RMOccupied[0], -1);
  EXPECT_EQ(status(), "Projection engine/Translator: Fertig.");
  EXPECT_TRUE(logged("Projection engine L, nächster Nachbar: Adresse 0"));
}

TEST_F(RttTest, TranslatorRefusesOneBandAndBrokenVectorImages) {
  load(4, header(5, 5, 1, "E", 1, 1, 5, 5), [](int64_t, int64_t, int64_t) { return 1.0f; });
  // Store 0 holds a 3 x 3 image of 2s. The refusals must leave it, and its file name store0,
  // untouched.
  load(0, header(3, 3, 1, "E", 1, 1, 3, 3), [](int64_t, int64_t, int64_t) { return 2.0f; });
  // Both vector images have one band only, which L and F refuse with code 54.
  load(8, header(4, 4, 1, "E", 1, 1, 4, 4), [](int64_t, int64_t, int64_t) { return 2.0f; });
  load(9, header(4, 4, 1, "E", 1, 1, 4, 4), [](int64_t, int64_t, int64_t) { return 2.0f; });
  double offset = 0;
  int32_t mode = 1;
  h->answerBox("Quorel", kIdOK, 2);
  SUBRttTranslator(RMMat[4], 4, RMMat[8], 8, RMMat[0], 0, mode, offset);
  EXPECT_EQ(FIXErrCode, 54);
  EXPECT_EQ(h->boxes().back().prompt, "Projection engine/Translator: Vektorenbild mit weniger als 2 Bändern. Abbruch.");
  SUBRttDirectTranslator(RMMat[4], 4, RMMat[9], 9, RMMat[0], 0, mode);
  EXPECT_EQ(FIXErrCode, 54);
  EXPECT_EQ(h->boxes().back().prompt,
            "Projection engine/Direkttranslator: Vektorenbild mit weniger als 2 Bändern. Abbruch.");
  EXPECT_EQ(RMHeader[0].ImgXXXX.lo, 3);
  EXPECT_EQ(RMMat[0].at(1, 1, 1), 2.0f);
  EXPECT_EQ(RMFileName[0], "store0");

  // Headers that promise more than the arrays hold.
  for (int k : {8, 9}) {
    // The header is widened to 40 x 40 x 2 while the matrix stays 4 x 4 x 1. Both translators stop
    // with code 86.
    RMHeader[static_cast<size_t>(k)] = header(40, 40, 2, "E", 1, 1, 40, 40);
    if (k == 8)
      SUBRttTranslator(RMMat[4], 4, RMMat[8], 8, RMMat[0], 0, mode, offset);
    else
      SUBRttDirectTranslator(RMMat[4], 4, RMMat[9], 9, RMMat[0], 0, mode);
    EXPECT_EQ(FIXErrCode, 86) << k;
    HPClearFault();
  }
}

// A program exact in single precision: G followed by L is T, byte for byte.
TEST_F(RttTest, GeneratorThenTranslatorEqualsTransformator) {
  OPTGeoTarMod = 2;
  load(4, header(30, 20, 2, "E", 1, 1, 30, 20),
       [](int64_t x, int64_t y, int64_t b) { return float(std::sin(0.3 * x + b) * 100 + std::cos(0.7 * y) * 50); });
  load(8, header(20, 16, 1, "E", 1, 1, 20, 16), [](int64_t, int64_t, int64_t) { return 0.0f; });
  // Dividing by 2 and adding 3 are exact in float, so G's stored vectors equal what T computes
  // internally.
  const std::string p = program({"mov x' x", "div x' 2", "add x' 3", "mov y' y", "div y' 2", "exit"});
  SUBRttGenerator(RMMat[4], 4, RMMat[0], 0, p);
  ASSERT_EQ(FIXErrCode, 0);
  // G's result is kept in store 10, flagged as occupied, because each T run below overwrites store
  // 0.
  RMMat[10] = RMMat[0];
  RMHeader[10] = RMHeader[0];
  RMOccupied[10] = -1;
  // All four interpolation modes must match byte for byte. The log checks below show that the
  // bilinear and bicubic paths are among them.
  for (int32_t m : {1, 2, 3, 4}) {
    int32_t mode = m;
    SUBRttTransformator(RMMat[4], 4, RMMat[0], 0, mode, p);
    ASSERT_EQ(FIXErrCode, 0);
    const ImageMatrix t = RMMat[0];
    const FIXHeader th = RMHeader[0];
    double offset = 0;
    SUBRttTranslator(RMMat[4], 4, RMMat[10], 10, RMMat[0], 0, mode, offset);
    ASSERT_EQ(FIXErrCode, 0);
    EXPECT_EQ(RMHeader[0], th) << m;
    ASSERT_TRUE(RMMat[0].sameShape(t));
    // memcmp compares bit patterns, so even NaN and −0 would have to agree. This is stricter than
    // float equality.
    EXPECT_EQ(std::memcmp(RMMat[0].data(), t.data(), sizeof(float) * size_t(t.size())), 0) << m;
    EXPECT_EQ(status(), "Projection engine/Translator: Fertig.");
  }
  EXPECT_TRUE(logged("Projection engine L, bikubische Splines: Adresse 20"));
  EXPECT_TRUE(logged("Projection engine L, bilinear: Adresse 20"));
}

TEST_F(RttTest, DirectGeneratorThenDirectTranslatorCopiesTheImageProper) {
  OPTGeoTarMod = 2;
  const FIXHeader h4 = header(12, 9, 2, "M", 0, 0, 11, 8);
  auto hole = [](int64_t x, int64_t y) { return x == 4 && y == 5; };
  // Element (4, 5) is undefined in band 1 only. Every other value is 100·band + 10·y + x, so it
  // identifies its own position.
  load(4, h4, [&](int64_t x, int64_t y, int64_t b) { return hole(x, y) && b == 1 ? -9999.0f : float(100 * b + 10 * y + x); });
  load(8, h4, [](int64_t, int64_t, int64_t) { return 0.0f; });
  double s = 1;
  // With s = 1 the vector image has the source's size, 12 x 9, and each element points at its own
  // pixel.
  SUBRttDirectGenerator(RMMat[4], 4, RMMat[0], 0, s, program({"mov x' x", "mov y' y", "exit"}));
  ASSERT_EQ(FIXErrCode, 0);
  RMMat[9] = RMMat[0];
  RMHeader[9] = RMHeader[0];
  RMOccupied[9] = -1;
  // A negative component marks a sample as undefined.
  RMMat[9].at(7, 2, 1) = -9999.0f;
  int32_t mode = 1;
  SUBRttDirectTranslator(RMMat[4], 4, RMMat[9], 9, RMMat[0], 0, mode);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(RMFileName[0], "<Translatorbild>");
  EXPECT_EQ(RMHeader[0].ImgXXXX.lo, 12);
  EXPECT_EQ(rta.messages.back(), "Zielgeometrie im Sekundäroperanden ...");
  for (int64_t b = 1; b <= 2; ++b)
    for (int64_t y = -15; y <= 9 + 16; ++y)
      for (int64_t x = -15; x <= 12 + 16; ++x) {
        const bool proper = x >= 1 && x <= 12 && y >= 1 && y <= 9;
        // The result is -9999 in both bands at the hole, even though the source marks it only in
        // band 1. It is also -9999 at the sample made negative above.
        const bool skipped = hole(x, y) || (x == 7 && y == 2);
        ASSERT_EQ(RMMat[0].at(x, y, b), proper && !skipped ? float(100 * b + 10 * y + x) : -9999.0f)
            << x << " " << y << " " << b;
      }
  EXPECT_EQ(status(), "Projection engine/Direkttranslator: Fertig.");

  // Samples whose target coordinates are negative are skipped, also where
  // the target frame itself lies at negative coordinates.
  const FIXHeader neg = header(12, 9, 2, "M", -11, -8, 0, 0);
  load(8, neg, [](int64_t, int64_t, int64_t) { return 0.0f; });
  for (int64_t y = 1; y <= 9; ++y)
    for (int64_t x = 1; x <= 12; ++x) {
      RMMat[9].at(x, y, 1) = float(x - 12);
      RMMat[9].at(x, y, 2) = float(y - 9);
    }
  // Only sample (12, 9) gets coordinates (0, 0), which is the target's top-right pixel (12, 9).
  RMMat[9].at(12, 9, 1) = 0;
  RMMat[9].at(12, 9, 2) = 0;
  SUBRttDirectTranslator(RMMat[4], 4, RMMat[9], 9, RMMat[0], 0, mode);
  ASSERT_EQ(FIXErrCode, 0);
  int written = 0;
  for (int64_t y = -15; y <= 25; ++y)
    for (int64_t x = -15; x <= 28; ++x) written += RMMat[0].at(x, y, 1) != -9999.0f;
  EXPECT_EQ(written, 1);
  // That single element receives the source value at (12, 9), band 1: 100 + 90 + 12.
  EXPECT_EQ(RMMat[0].at(12, 9, 1), float(100 + 90 + 12));
}

}  // namespace
