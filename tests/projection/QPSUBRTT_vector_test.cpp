// The vector images: the generators G and E.
#include <gtest/gtest.h>

#include <cmath>

#include "projection/QPSUBRTT_vector.h"
#include "rtt_fixture.h"

namespace {

using platform::kIdNo;

// ---- G -------------------------------------------------------------------------------

TEST_F(RttTest, GeneratorComputesEveryElementMarginsIncluded) {
  OPTGeoTarMod = 2;
  FIXHeader h4 = header(6, 5, 3, "DE", -10, -5, 10, 5);
  h4.ComTitl = FixStr<64>("Quelle");
  h4.AuxPar1.lo = 77;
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
  EXPECT_EQ(v.GeoSWPX, h8.GeoSWPX);
  EXPECT_EQ(v.GeoNEPY, h8.GeoNEPY);
  EXPECT_EQ(v.ComTitl, h4.ComTitl);
  EXPECT_EQ(v.AuxPar1.lo, 77);
  const ImageMatrix& m = RMMat[0];
  ASSERT_EQ(m.nb(), 2);
  for (int64_t j = -15; j <= 4 + 16; ++j)
    for (int64_t i = -15; i <= 7 + 16; ++i) {
      double gx = 0, gy = 0;
      FIXCoordImg2Geo(v, double(i), double(j), gx, gy);
      ASSERT_EQ(m.at(i, j, 1), float(gx * 2 + 1)) << i << " " << j;
      ASSERT_EQ(m.at(i, j, 2), float(gy - 3)) << i << " " << j;
    }
  EXPECT_EQ(status(), "Projection engine/Generator, Gen: Ohne Fehler beendet.");
  EXPECT_TRUE(logged("Projection engine G, Gen: Adresse 20"));
}

TEST_F(RttTest, GeneratorLimitsResultsAndAsksInItsOwnBox) {
  OPTGeoTarMod = 2;
  load(4, header(3, 3, 1, "E", 1, 1, 3, 3), [](int64_t, int64_t, int64_t) { return 1.0f; });
  load(0, header(2, 2, 1, "E", 1, 1, 2, 2), [](int64_t, int64_t, int64_t) { return 5.0f; });
  const std::string p = program({"mov x' 1000000", "mul x' x'", "mul x' x'", "mul x' x'", "mov y' 0", "sub y' x'", "exit"});
  h->answerBox("RT-Maschine", kIdNo);
  SUBRttGenerator(RMMat[4], 4, RMMat[0], 0, p);
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(h->boxes().back().title, "RT-Maschine");
  EXPECT_EQ(RMHeader[0].ImgXXXX.lo, 2);
  EXPECT_EQ(RMMat[0].at(1, 1, 1), 5.0f);

  OPTGeoTarMod = 1;
  SUBRttGenerator(RMMat[4], 4, RMMat[0], 0, p);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(RMHeader[0].ImgXXXX.lo, 1000);
  EXPECT_EQ(RMHeader[0].ImgYYYY.lo, 500);
  EXPECT_EQ(RMMat[0].at(-15, -15, 1), 1e36f);
  EXPECT_EQ(RMMat[0].at(1016, 516, 2), -1e36f);
  EXPECT_EQ(RMMat[0].at(500, 250, 1), 1e36f);
}

TEST_F(RttTest, GeneratorTexts) {
  load(4, header(3, 3, 1, "E", 1, 1, 3, 3), [](int64_t, int64_t, int64_t) { return 1.0f; });
  load(0, header(2, 2, 1, "E", 1, 1, 2, 2), [](int64_t, int64_t, int64_t) { return 5.0f; });
  SUBRttGenerator(RMMat[4], 4, RMMat[0], 0, file("e.rta", ""));
  EXPECT_EQ(FIXErrCode, 37);
  EXPECT_EQ(status(), "Projection engine/Generator: Datei war leer. Dateiende erreicht.");
  EXPECT_EQ(RMHeader[0].ImgXXXX.lo, 2);
  SUBRttGenerator(RMMat[4], 4, RMMat[0], 0, (dir / "missing.rta").string());
  EXPECT_EQ(FIXErrCode, 86);
  EXPECT_EQ(RMMat[0].at(1, 1, 1), 5.0f);
  HPClearFault();

  OPTGeoTarMod = 2;
  load(8, header(5, 5, 1, "E", 1, 1, 5, 5), [](int64_t, int64_t, int64_t) { return 0.0f; });
  const std::vector<std::string> slow = {"mov x' x", "mov y' y", "clr n", "loop:", "add n 1",
                                         "cmplt n 600 loop", "exit"};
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
  const struct {
    int32_t w, h;
    double steps, clamped;
    int32_t rw, rh;
  } cases[] = {{40, 30, 2.5, 2.5, 98, 74}, {100, 50, 1, 1, 100, 50},  {100, 50, 2, 2, 199, 99},
               {100, 50, 0.5, 0.5, 50, 26}, {11, 11, 0, 0.1, 2, 2},     {3, 2, 25, 10, 21, 11}};
  for (const auto& c : cases) {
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
    EXPECT_EQ(v.GeoNUni.trimmed(), "M");
    EXPECT_EQ(v.GeoSWPX, h4.GeoSWPX);
    EXPECT_EQ(v.GeoNEPY, h4.GeoNEPY);
    EXPECT_EQ(v.ComNote, h4.ComNote);
    const ImageMatrix& m = RMMat[0];
    for (int64_t j = -15; j <= c.rh + 16; ++j)
      for (int64_t i = -15; i <= c.rw + 16; ++i) {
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
  EXPECT_EQ(hf.text1.log[0], "OPEN");
  EXPECT_EQ((std::vector<std::string>(hf.text1.log.begin(), hf.text1.log.begin() + 4)),
            (std::vector<std::string>{"OPEN", "INIT", "INIT PASS", "GENERATION PASS"}));
  EXPECT_EQ(status(), "Projection engine/Direktgenerator, Direkt: Ohne Fehler beendet.");
  EXPECT_TRUE(logged("Projection engine E, Direkt, nächster Nachbar: Adresse 20"));
}

TEST_F(RttTest, DirectGeneratorTexts) {
  load(4, header(3, 3, 1, "E", 1, 1, 3, 3), [](int64_t, int64_t, int64_t) { return 1.0f; });
  double s = 1;
  SUBRttDirectGenerator(RMMat[4], 4, RMMat[0], 0, s, file("e.rta", ""));
  EXPECT_EQ(FIXErrCode, 37);
  EXPECT_EQ(status(), "Projection engine/Direktgenerator: Datei war leer. Dateiende erreicht.");

  OPTGeoTarMod = 2;
  h->answerBox("RTA-Direktgenerator", kIdNo);
  SUBRttDirectGenerator(RMMat[4], 4, RMMat[0], 0, s, program({"mov x' x", "mov y' y", "exit"}));
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(h->boxes().back().title, "RTA-Direktgenerator");
  EXPECT_EQ(RMHeader[0].ImgXXXX.lo, 0);
}

}  // namespace
