// The engine frame, the inverse transformator T and the point function.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <sstream>

#include "platform/fault.h"
#include "rtt_fixture.h"
#include "script/RTAAssembler.h"

namespace {

using platform::kIdNo;
using platform::kIdOK;
using platform::kIdYes;

// ---- frame ----------------------------------------------------------------------

TEST_F(RttTest, ProgramTextIsCp1252LinesEachEndedByCrLf) {
  // Each case pairs the raw bytes of a program file with the text RTTReadProgram must return: an
  // empty file stays empty, CRLF lines pass unchanged, a bare LF and a missing final line end both
  // become CRLF, a lone LF becomes one empty CRLF line, and a high byte read as Cp1252 comes back
  // in its two-byte UTF-8 form.
  const struct {
    const char* bytes;
    const char* text;
  } cases[] = {
      {"", ""},
      {"a\r\nb\r\n", "a\r\nb\r\n"},
      {"a\nb", "a\r\nb\r\n"},
      {"\n", "\r\n"},
      {"_name M\xE4rz\r\n", "_name M\xC3\xA4rz\r\n"},
  };
  // The raw bytes go into the failure message so that a failing case can be told apart from the
  // others.
  for (const auto& c : cases) EXPECT_EQ(RTTReadProgram(file("t.rta", c.bytes)), c.text) << c.bytes;
}

TEST_F(RttTest, UnitFactorsFollowTheUnitSymbol) {
  // The expected factors are per metre: KM 1/1000, CM 100, MM 1000, MY 1e6, IN 1000/25.4. DE gives
  // degrees per metre at 60 * 1853.25 = 111195 metres per degree. E and the empty symbol both give
  // 10000, F gives 100000, and an unlisted symbol such as XY falls back to 1.
  const struct {
    const char* unit;
    double factor;
  } cases[] = {{"KM", 1.0 / 1000}, {"M", 1},      {"ME", 1},          {"CM", 100},
               {"MM", 1000},       {"MY", 1e6},   {"DE", 1 / (60 * 1853.25)},
               {"IN", 1000 / 25.4}, {"E", 10000}, {"", 10000},         {"F", 100000}, {"XY", 1}};
  for (const auto& c : cases) {
    // Only the unit symbol varies; size and corners are the same in every case, so the factor can
    // depend on nothing else.
    FIXHeader h = header(10, 10, 1, c.unit, 0, 0, 9, 9);
    EXPECT_DOUBLE_EQ(RTTUnitFactor(h), c.factor) << c.unit;
  }
}

TEST_F(RttTest, AssembleHandsRadiiAndCentresOfBothHeaders) {
  std::string text = "exit\r\n";
  // The source is a DE world grid with pixel centres from -179.5 to 179.5; the target is a metre
  // frame spanning 1000..3000 by 2000..2500.
  const FIXHeader de = header(360, 180, 1, "DE", -179.5, -89.5, 179.5, 89.5);
  const FIXHeader m = header(100, 50, 1, "M", 1000, 2000, 3000, 2500);
  SUBRttAssemble(text, de, m);
  ASSERT_EQ(FIXErrCode, 0);
  // 180/pi up to the rounding of factor times radius.
  EXPECT_DOUBLE_EQ(symbol("Rx"), 57.29577951308238);
  EXPECT_DOUBLE_EQ(symbol("Ry"), 57.29577951308238);
  // Rx' is the metre radius. Rx for DE is the same radius times the DE factor: 6371004.202957195 /
  // 111195 ≈ 57.2958. EXPECT_DOUBLE_EQ allows for the last bits of that product.
  EXPECT_EQ(symbol("Rx'"), 6371004.202957195);
  // Centres are the midpoints of the header corners: (-179.5 + 179.5) / 2 = 0 for the source, and
  // (1000 + 3000) / 2 = 2000 and (2000 + 2500) / 2 = 2250 for the target.
  EXPECT_EQ(symbol("Cx"), 0);
  EXPECT_EQ(symbol("Cy"), 0);
  EXPECT_EQ(symbol("Cx'"), 2000);
  EXPECT_EQ(symbol("Cy'"), 2250);
  // The text is set again so that the second call assembles the same one-line program.
  text = "exit\r\n";
  SUBRttAssemble(text, header(10, 10, 1, "KM", 0, 0, 9, 9), m);
  // With KM the radius is multiplied by 1/1000 and gives 6371.004202957195, which is compared
  // exactly.
  EXPECT_EQ(symbol("Rx"), 6371.004202957195);
}

// ---- T: target geometry ---------------------------------------------------------

TEST_F(RttTest, NewTargetGeometryIsThePixelGridInUnitE) {
  load(4, header(20, 10, 2, "E", 1, 1, 20, 10), [](int64_t x, int64_t, int64_t) { return float(x); });
  int32_t mode = 1;
  SUBRttTransformator(RMMat[4], 4, RMMat[0], 0, mode, program({"mov x' Cx'", "mov y' Cy'", "exit"}));
  ASSERT_EQ(FIXErrCode, 0);
  // These are the centres of a 1000 x 500 grid whose corners run from 1 to 1000 and from 1 to 500:
  // (1 + 1000) / 2 = 500.5.
  EXPECT_EQ(symbol("Cx'"), 500.5);
  EXPECT_EQ(symbol("Cy'"), 250.5);
  const FIXHeader& t = RMHeader[0];
  EXPECT_EQ(t.ImgXXXX.lo, 1000);
  EXPECT_EQ(t.ImgYYYY.lo, 500);
  EXPECT_EQ(t.ImgNofB.lo, 2);  // the source's bands and storage type stay
  EXPECT_EQ(t.ImgDTyp, RMHeader[4].ImgDTyp);
  EXPECT_EQ(RMMat[0].nb(), 2);
  // (500.5, 250.5) lies outside the 20 x 10 source plus margins: all empty.
  EXPECT_EQ(RMMat[0].at(-15, -15, 1), -9999.0f);
  EXPECT_EQ(RMMat[0].at(500, 250, 2), -9999.0f);
  EXPECT_EQ(RMOccupied[0], 0);  // T leaves occupancy alone
}

// OPTGeoTarMod 2 takes the target geometry from the secondary operand in store 8. Store 8 is
// unloaded here, so T must ask before it can run.
TEST_F(RttTest, SecondaryOperandMissingAsksOnTheDebuggerLine) {
  OPTGeoTarMod = 2;
  load(4, header(20, 10, 1, "E", 1, 1, 20, 10), [](int64_t, int64_t, int64_t) { return 7.0f; });
  load(0, header(3, 3, 1, "E", 1, 1, 3, 3), [](int64_t, int64_t, int64_t) { return 1.0f; });
  const ImageMatrix before = RMMat[0];
  const std::string p = program(kRttIdentity);
  int32_t mode = 1;
  // Answer No: nothing runs, store 8 stays unoccupied, and store 0 keeps its 3 x 3 shape.
  h->answerBox("RTA-Maschine", kIdNo);
  SUBRttTransformator(RMMat[4], 4, RMMat[0], 0, mode, p);
  EXPECT_EQ(FIXErrCode, 0);
  ASSERT_EQ(rta.messages.size(), 1u);
  EXPECT_EQ(rta.messages[0],
            "Sekundäroperand nicht geladen. Soll er mit einem Bild 1000 x 500 geladen werden?\r\n\r\n"
            "(Bei Nein kann das Programm nicht gestartet werden.)");
  EXPECT_EQ(h->boxes().back().prompt, rta.messages[0]);
  EXPECT_EQ(h->boxes().back().buttons, platform::kMbYesNo);
  EXPECT_EQ(RMOccupied[8], 0);
  EXPECT_TRUE(RMMat[0].sameShape(before));
  EXPECT_EQ(RMHeader[0].ImgXXXX.lo, 3);

  // Answer Yes: T makes an interim BYTE store 8 of 1000 x 500 filled with -9999 and marked
  // occupied with -1. Store 0 then takes that size, and the identity carries source pixel (20,
  // 10), value 7, to the same place.
  h->answerBox("RTA-Maschine", kIdYes);
  SUBRttTransformator(RMMat[4], 4, RMMat[0], 0, mode, p);
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(RMOccupied[8], -1);
  EXPECT_EQ(RMFileName[8], "<Interims-Sekundäroperand>");
  EXPECT_EQ(RMHeader[8].ImgXXXX.lo, 1000);
  EXPECT_EQ(RMHeader[8].ImgDTyp.key3(), "BYT");
  EXPECT_EQ(RMMat[8].at(500, 250, 1), -9999.0f);
  EXPECT_EQ(RMMat[8].at(-15, -15, 1), -9999.0f);
  EXPECT_EQ(RMHeader[0].ImgXXXX.lo, 1000);
  EXPECT_EQ(RMMat[0].at(20, 10, 1), 7.0f);

  // Store 8 is now occupied, so the third run asks nothing: the box count stays at 2 and only the
  // running message is added.
  SUBRttTransformator(RMMat[4], 4, RMMat[0], 0, mode, p);
  EXPECT_EQ(rta.messages.back(), "Assemblerprogramm läuft mit Sekundäroperator-Zielgeometrie ...");
  EXPECT_EQ(h->boxes().size(), 2u);
}

TEST_F(RttTest, TargetGeometryFromAFixFile) {
  // OPTGeoTarMod 3 reads the target geometry from a Fix file picked in the open dialog that
  // answerOpen fills.
  OPTGeoTarMod = 3;
  load(4, header(20, 10, 1, "E", 1, 1, 20, 10), [](int64_t x, int64_t y, int64_t) { return float(100 * y + x); });
  // Of this file only the grid counts: the target takes its 8 x 6 size but keeps the source's
  // single band.
  FIXHeader g = header(8, 6, 3, "E", 3, 2, 10, 7);
  ImageMatrix gm;
  gm.redimImage(8, 6, 3);
  const std::string fix = (dir / "g.fix").string();
  FIXMatWrite(g, gm, fix);
  ASSERT_EQ(FIXErrCode, 0);
  int32_t mode = 1;
  h->answerOpen(fix);
  SUBRttTransformator(RMMat[4], 4, RMMat[0], 0, mode, program(kRttIdentity));
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(RMHeader[0].ImgXXXX.lo, 8);
  EXPECT_EQ(RMHeader[0].ImgNofB.lo, 1);
  // Target pixel (1, 1) lies at geo (3, 2), where the source holds 100 * 2 + 3 = 203; pixel (8, 6)
  // lies at (10, 7), which gives 710.
  EXPECT_EQ(RMMat[0].at(1, 1, 1), 203.0f);  // geo (3, 2)
  EXPECT_EQ(RMMat[0].at(8, 6, 1), 710.0f);

  // A cancelled dialog: the OK box with the library's code, store 0 untouched.
  const ImageMatrix before = RMMat[0];
  // With the dialog cancelled no file name comes back, which leaves the double space in the
  // prompt. The OK box then reports the library's nonzero code.
  h->cancelDialog();
  h->answerBox("", kIdOK);
  SUBRttTransformator(RMMat[4], 4, RMMat[0], 0, mode, program(kRttIdentity));
  const uint8_t code = FIXErrCode;
  EXPECT_NE(code, 0);
  EXPECT_EQ(h->boxes().back().prompt, "Ziel-Geokoordinaten aus Datei  nicht lesbar. Fehlercode: " + std::to_string(code));
  EXPECT_TRUE(RMMat[0].sameShape(before));
}

// ---- T: runs ------------------------------------------------------------------------

TEST_F(RttTest, IdentityCopiesTheImageMarginsIncluded) {
  OPTGeoTarMod = 2;
  const FIXHeader h4 = header(30, 20, 2, "M", 100, 200, 129, 219);
  load(4, h4, [](int64_t x, int64_t y, int64_t b) { return float(1000 * b + 10 * y + x) + 0.25f; });
  // Store 8 has the same header as the source, so the identity must reproduce every element,
  // margins included, byte for byte; memcmp checks this.
  load(8, h4, [](int64_t, int64_t, int64_t) { return 0.0f; });
  // Mode is taken by reference; a value below range comes back as 1.
  int32_t mode = 0;  // clamped to 1
  SUBRttTransformator(RMMat[4], 4, RMMat[0], 0, mode, program(kRttIdentity));
  EXPECT_EQ(mode, 1);
  ASSERT_EQ(FIXErrCode, 0);
  ASSERT_TRUE(RMMat[0].sameShape(RMMat[4]));
  EXPECT_EQ(std::memcmp(RMMat[0].data(), RMMat[4].data(), sizeof(float) * RMMat[4].size()), 0);
  EXPECT_EQ(status(), "Projection engine/Transformator, Anwenderprogramm: Ohne Fehler beendet.");
  EXPECT_TRUE(logged("Projection engine T, Anwenderprogramm, nächster Nachbar: Adresse 20"));
  EXPECT_EQ(hf.progressBar1.value(), 0);
}

// A source whose corners lie 2^63 apart in y has no pixel size: the trapped
// overflow ends the run (86, fault 6) instead of mapping through a stand-in
// grid.
TEST_F(RttTest, ASourceWhosePixelSizeOverflowsEndsTheRunWithTheFault) {
  OPTGeoTarMod = 2;
  FIXHeader h4 = header(30, 20, 1, "M", 100, 200, 129, 219);
  load(8, h4, [](int64_t, int64_t, int64_t) { return 0.0f; });
  // The corners lie 2^62 below and above zero, so their difference is 2^63, one past the largest
  // int64. Store 8 was loaded with the sound header first, so only the source's pixel size
  // overflows.
  h4.GeoSWPY = -(int64_t{1} << 62);
  h4.GeoNEPY = int64_t{1} << 62;
  load(4, h4, [](int64_t x, int64_t y, int64_t) { return float(x + y); });
  FIXErrCode = 0;
  FIXErrNumber = 0;
  int32_t mode = 1;
  SUBRttTransformator(RMMat[4], 4, RMMat[0], 0, mode, program(kRttIdentity));
  EXPECT_EQ(FIXErrCode, 86);
  EXPECT_EQ(FIXErrNumber, platform::kFaultOverflow);
}

TEST_F(RttTest, BoundsInclusiveInMode1AndThreePixelsInsideOtherwise) {
  OPTGeoTarMod = 2;
  const FIXHeader h4 = header(10, 10, 1, "E", 1, 1, 10, 10);
  load(4, h4, [](int64_t x, int64_t, int64_t) { return float(x); });
  load(8, h4, [](int64_t, int64_t, int64_t) { return 0.0f; });
  // x' = x + shift along row 5; the source array runs from column -15 to 26.
  const struct {
    int32_t mode;
    double shift;
  } cases[] = {{1, 0}, {1, 0.5}, {1, -0.5}, {1, 0.49}, {1, -0.49}, {2, 0}, {3, 0}, {4, 0}};
  for (const auto& c : cases) {
    std::ostringstream add;
    // Seventeen digits let a shift such as 0.49 reach the program as the same double the test
    // compares against.
    add.precision(17);
    add << "add x' " << c.shift;
    int32_t mode = c.mode;
    SUBRttTransformator(RMMat[4], 4, RMMat[0], 0, mode, program({"mov x' x", add.str(), "mov y' 5", "exit"}));
    ASSERT_EQ(FIXErrCode, 0);
    for (int64_t x = -15; x <= 26; ++x) {
      const double sx = double(x) + c.shift;
      float want = -9999.0f;
      // Mode 1 accepts every position from -15 to 26 inclusive and rounds with nearbyint, half to
      // even under the default rounding: x = 2 with shift 0.5 gives 2.5, which reads column 2,
      // while x = 26 with shift 0.5 gives 26.5, which is past the edge and stays empty.
      if (c.mode == 1 && sx >= -15 && sx <= 26) want = float(std::nearbyint(sx));
      // Interpolating modes leave empty every position closer than three pixels to the array edge.
      // With shift 0 the interpolation of the x ramp returns x itself, within 1e-3.
      if (c.mode != 1 && sx >= -12 && sx <= 23) want = float(x);
      if (c.mode == 1)
        EXPECT_EQ(RMMat[0].at(x, 5, 1), want) << c.mode << " " << c.shift << " " << x;
      else
        EXPECT_NEAR(RMMat[0].at(x, 5, 1), want, 1e-3) << c.mode << " " << x;
    }
  }
}

TEST_F(RttTest, NamedProgramInterpolatesWithItsTitle) {
  OPTGeoTarMod = 2;
  const FIXHeader h4 = header(60, 60, 1, "E", 1, 1, 60, 60);
  load(4, h4, [](int64_t x, int64_t y, int64_t) { return float(2 * x + 3 * y); });
  load(8, h4, [](int64_t, int64_t, int64_t) { return 0.0f; });
  int32_t mode = 2;
  SUBRttTransformator(RMMat[4], 4, RMMat[0], 0, mode,
                      program({"_name Sinus\\Invers", "mov x' x", "add x' 0.5", "mov y' y", "exit"}));
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_TRUE(logged("Projection engine T, Sinus - Invers, bilinear/kubisch: Adresse 40"));
  EXPECT_EQ(status(), "Projection engine/Transformator, Sinus - Invers: Ohne Fehler beendet.");
  // The source is 2x + 3y, so x' = 10.5 at row 10 interpolates to 2 * 10.5 + 30 = 51.
  EXPECT_NEAR(RMMat[0].at(10, 10, 1), 2 * 10.5 + 30, 1e-3);
  EXPECT_EQ(GEOPixelVector.v.size(), 1u);
}

TEST_F(RttTest, InstructionErrorsTurnTheEndIntoFertig) {
  load(4, header(5, 5, 1, "E", 1, 1, 5, 5), [](int64_t, int64_t, int64_t) { return 1.0f; });
  int32_t mode = 1;
  // Dividing by zero is an instruction error: the run still completes with code 0, but the status
  // says "Fertig." instead of "Ohne Fehler beendet."
  SUBRttTransformator(RMMat[4], 4, RMMat[0], 0, mode, program({"mov q 1", "div q 0", "mov x' x", "exit"}));
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(status(), "Projection engine/Transformator, Anwenderprogramm: Fertig.");
}

TEST_F(RttTest, EmptyOrMissingProgramLeavesTheTarget) {
  load(4, header(5, 5, 1, "E", 1, 1, 5, 5), [](int64_t, int64_t, int64_t) { return 1.0f; });
  load(0, header(3, 3, 1, "E", 1, 1, 3, 3), [](int64_t, int64_t, int64_t) { return 2.0f; });
  int32_t mode = 1;
  // An empty program file ends with code 37 and a missing one with 86, number 53. In both cases
  // store 0 keeps its 3 x 3 shape and its value 2.
  SUBRttTransformator(RMMat[4], 4, RMMat[0], 0, mode, file("empty.rta", ""));
  EXPECT_EQ(FIXErrCode, 37);
  EXPECT_EQ(status(), "Projection engine/Transformator: Datei war leer. Dateiende erreicht.");
  SUBRttTransformator(RMMat[4], 4, RMMat[0], 0, mode, (dir / "none.rta").string());
  EXPECT_EQ(FIXErrCode, 86);
  EXPECT_EQ(FIXErrNumber, 53);
  EXPECT_EQ(RMHeader[0].ImgXXXX.lo, 3);
  EXPECT_EQ(RMMat[0].at(2, 2, 1), 2.0f);
}

TEST_F(RttTest, AssemblerFailureIsReportedAndTheRunGoesOn) {
  load(4, header(5, 5, 1, "E", 1, 1, 5, 5), [](int64_t, int64_t, int64_t) { return 3.0f; });
  int32_t mode = 1;
  // An array count beyond 32 bits fails the assembler (100): its own report, then the engine's.
  h->answerBox("QUOREL - Fehlerbehandlung", kIdOK, 2);
  SUBRttTransformator(RMMat[4], 4, RMMat[0], 0, mode, program({"_dim a 1e20", "mov x' x", "mov y' y", "exit"}));
  EXPECT_EQ(FIXErrCode, 0);
  ASSERT_EQ(h->boxes().size(), 2u);
  EXPECT_NE(h->boxes()[1].prompt.find("RT: Assemblerfehler"), std::string::npos);
  // After the assembler failure the run still goes on into the default 1000 x 500 target and ends
  // with code 0.
  EXPECT_EQ(RMHeader[0].ImgXXXX.lo, 1000);
  EXPECT_EQ(status().rfind("Projection engine/Transformator, Anwenderprogramm: ", 0), 0u) << status();
}

TEST_F(RttTest, ProcessorAbortKeepsTheRestEmpty) {
  OPTGeoTarMod = 2;
  const FIXHeader h4 = header(5, 5, 1, "E", 1, 1, 5, 5);
  load(4, h4, [](int64_t, int64_t, int64_t) { return 3.0f; });
  load(8, h4, [](int64_t, int64_t, int64_t) { return 0.0f; });
  // Counts to 600 (1200 instructions): the machine looks at the abort request
  // after its first thousand.
  const std::vector<std::string> slow = {"mov x' x", "mov y' y", "clr n", "loop:", "add n 1",
                                         "cmplt n 600 loop", "exit"};
  // With the abort armed, both nearest neighbour and interpolation end with code 90, each under
  // its own status text.
  rta.armed = true;
  for (int32_t m : {1, 2}) {
    int32_t mode = m;
    SUBRttTransformator(RMMat[4], 4, RMMat[0], 0, mode, program(slow));
    EXPECT_EQ(FIXErrCode, 90);
    EXPECT_EQ(status(), m == 1 ? "Projection engine/Transformator: Prozess abgebrochen."
                               : "Projection engine T: Prozess abgebrochen.");
    // The aborted run leaves the target empty, both in the margin and inside the image.
    EXPECT_EQ(RMMat[0].at(-15, -15, 1), -9999.0f);
    EXPECT_EQ(RMMat[0].at(3, 3, 1), -9999.0f);
  }
}

TEST_F(RttTest, OversizedTargetIsRefusedAndTheStoreStaysWhole) {
  OPTGeoTarMod = 2;
  load(4, header(5, 5, 1, "E", 1, 1, 5, 5), [](int64_t, int64_t, int64_t) { return 3.0f; });
  load(0, header(3, 3, 1, "E", 1, 1, 3, 3), [](int64_t, int64_t, int64_t) { return 2.0f; });
  FIXHeader huge;
  int32_t X = 262144, Y = 262144;
  uint8_t B = 1;
  // 262144 * 262144 is 2^36 elements, 2^38 bytes as SINGLE. Initialising the target fails with 59,
  // and store 0 keeps its earlier content.
  FIXHdrInit(huge, X, Y, B, 0, "SINGLE");
  RMHeader[8] = huge;
  RMOccupied[8] = -1;
  int32_t mode = 1;
  SUBRttTransformator(RMMat[4], 4, RMMat[0], 0, mode, program(kRttIdentity));
  EXPECT_EQ(FIXErrCode, 59);
  EXPECT_EQ(status(), "Fehler bei Zielbildinitialisierung, Code 59");
  EXPECT_EQ(RMHeader[0].ImgXXXX.lo, 3);
  EXPECT_EQ(RMMat[0].at(2, 2, 1), 2.0f);
}

// A DE world map whose bands hold each element's own column and row, into a
// metre frame through the inverse sinusoidal projection; PROJ judges.
TEST_F(RttTest, InverseSinusoidalAgreesWithProj) {
  OPTGeoTarMod = 2;
  load(4, header(360, 180, 2, "DE", -179.5, -89.5, 179.5, 89.5),
       [](int64_t x, int64_t y, int64_t b) { return float(b == 1 ? x : y); });
  // The 80 x 40 target spans 39500000 / 79 = 500000 m per pixel in both directions.
  const int32_t TX = 80, TY = 40;
  load(8, header(TX, TY, 1, "M", -19750000, -9750000, 19750000, 9750000), [](int64_t, int64_t, int64_t) { return 0.0f; });
  int32_t mode = 1;
  SUBRttTransformator(RMMat[4], 4, RMMat[0], 0, mode,
                      program({"_name Sinus\\Invers", "mov phi y", "div phi Ry'", "mov c phi", "cos c",
                               "mov lam x", "div lam Rx'", "div lam c", "mov x' lam", "mul x' Rx", "mov y' phi",
                               "mul y' Ry", "exit"}));
  ASSERT_EQ(FIXErrCode, 0);
  // The target pixel centres, margins included.
  std::string in;
  std::vector<std::pair<int64_t, int64_t>> at;
  char line[128];
  // The margins run from -15 to size + 16, so j goes from -15 to 56 here.
  for (int64_t j = -15; j <= TY + 16; ++j)
    for (int64_t i = -15; i <= TX + 16; ++i) {
      double gx = 0, gy = 0;
      FIXCoordImg2Geo(RMHeader[0], double(i), double(j), gx, gy);
      std::snprintf(line, sizeof line, "%.6f %.6f\n", gx, gy);
      in += line;
      at.emplace_back(i, j);
    }
  file("in.txt", in);
  const std::string out = python(
      "import subprocess, sys\n"
      "r = subprocess.run(['proj', '-I', '-f', '%.12f', '+proj=sinu', '+R=6371004.202957195', '+over'],\n"
      "    stdin=open(sys.argv[1]), capture_output=True, text=True)\n"
      "print(r.stdout, end='')\n",
      {(dir / "in.txt").string()});
  std::istringstream lines(out);
  size_t k = 0, compared = 0;
  std::string a, b;
  while (lines >> a >> b) {
    ASSERT_LT(k, at.size());
    const auto [i, j] = at[k++];
    if (a == "*" || b == "*") {
      EXPECT_EQ(RMMat[0].at(i, j, 1), -9999.0f) << i << " " << j;
      continue;
    }
    // Source pixel 1 is centred at -179.5, so pixel = degrees + 180.5; for example -179.5 maps to
    // 1.
    const double sx = std::stod(a) + 180.5, sy = std::stod(b) + 90.5;  // source pixel positions
    auto nearHalf = [](double v) { return std::fabs(v - std::floor(v) - 0.5) < 1e-6; };
    // A position within 1e-6 of a half pixel sits between two nearest neighbours, and rounding
    // noise may pick either, so it is skipped, like positions on the margin edges.
    if (nearHalf(sx) || nearHalf(sy)) continue;
    // The 360 x 180 source with its margins runs from -15 to 376 and from -15 to 196.
    const bool inside = sx >= -15 && sx <= 376 && sy >= -15 && sy <= 196;
    if (std::fabs(sx - -15) < 1e-6 || std::fabs(sx - 376) < 1e-6 || std::fabs(sy - -15) < 1e-6 ||
        std::fabs(sy - 196) < 1e-6)
      continue;
    ++compared;
    EXPECT_EQ(RMMat[0].at(i, j, 1), inside ? float(std::nearbyint(sx)) : -9999.0f) << i << " " << j;
    EXPECT_EQ(RMMat[0].at(i, j, 2), inside ? float(std::nearbyint(sy)) : -9999.0f) << i << " " << j;
  }
  EXPECT_EQ(k, at.size()) << out.substr(0, 200);
  // At least half the points must really be compared, so the skips cannot hollow out the test.
  EXPECT_GT(compared, at.size() / 2);
}

// ---- the point function ---------------------------------------------------------

TEST_F(RttTest, PointFunctionAssemblesThenEvaluates) {
  load(0, header(10, 10, 1, "DE", 0, 0, 9, 9), [](int64_t, int64_t, int64_t) { return 0.0f; });
  QRLList<double> in(0, 3), out(0, 3);
  ImageMatrix& m = RMMat[0];
  // Mode 1 assembles only and returns true for a usable program.
  EXPECT_TRUE(SUBRttCallFunction(m, 0, m, 0, in, out,
                                 program({"add n 1", "mov x' y", "mov y' z", "mov z' x", "mov zd' n", "exit"}), 1));
  EXPECT_EQ(FIXErrCode, 0);
  // The same store serves as source and target, so both radii agree.
  EXPECT_EQ(symbol("Rx"), symbol("Rx'"));
  in.v = {0, 10, 20, 30};
  // Mode 2 feeds in[1..3] as x, y, z and returns false. The program gives x' = y = 20, y' = z =
  // 30, z' = x = 10, leaves element 0 alone, and its counter n rises to 1.
  EXPECT_FALSE(SUBRttCallFunction(m, 0, m, 0, in, out, "", 2));
  EXPECT_EQ(out.v, (std::vector<double>{0, 20, 30, 10}));
  EXPECT_EQ(symbol("x"), 10);
  // Lists from 1 do nothing, not even a run; mode 3 neither.
  QRLList<double> in1(1, 3, 5.0), out1(1, 3);
  // A list from index 1, and any call in mode 3, does not run the program: n stays 1 and out1
  // stays zero.
  SUBRttCallFunction(m, 0, m, 0, in1, out1, "", 2);
  SUBRttCallFunction(m, 0, m, 0, in, out, "", 3);
  EXPECT_EQ(symbol("n"), 1);
  EXPECT_EQ(out1.v, (std::vector<double>{0, 0, 0}));
  // Nothing in (n = 0) or nine inputs: one run, nothing returned.
  for (int32_t n : {0, 9}) {
    QRLList<double> i(0, n, 1.0), o(0, 9, -1.0);
    SUBRttCallFunction(m, 0, m, 0, i, o, "", 2);
    EXPECT_EQ(o.v, std::vector<double>(10, -1.0));
  }
  EXPECT_EQ(symbol("n"), 3);
  // An output list shorter than the inputs is a fault kept in 86.
  QRLList<double> shortOut(0, 1);
  SUBRttCallFunction(m, 0, m, 0, in, shortOut, "", 2);
  EXPECT_EQ(FIXErrCode, 86);
}

TEST_F(RttTest, PointFunctionTellsWhetherTheProgramIsUsable) {
  load(0, header(10, 10, 1, "E", 0, 0, 9, 9), [](int64_t, int64_t, int64_t) { return 0.0f; });
  QRLList<double> in(0, 1), out(0, 1);
  ImageMatrix& m = RMMat[0];
  // An empty file gives code 37, reported under the color engine's status text.
  EXPECT_FALSE(SUBRttCallFunction(m, 0, m, 0, in, out, file("e.rta", ""), 1));
  EXPECT_EQ(FIXErrCode, 37);
  EXPECT_EQ(status(), "Color engine/Transformator: Datei war leer. Dateiende erreicht.");
  // Protocol lines shown in the halt window and passed over: no usable program.
  rta.haltAnswers.push_back({});
  EXPECT_FALSE(SUBRttCallFunction(m, 0, m, 0, in, out, program({"bogus 1", "exit"}), 1));
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(rta.halts.size(), 1u);
  h->answerBox("QUOREL - Fehlerbehandlung", kIdOK, 2);
  // A failed assembly returns false without setting a code.
  EXPECT_FALSE(SUBRttCallFunction(m, 0, m, 0, in, out, program({"_dim a 1e20", "exit"}), 1));
  EXPECT_EQ(FIXErrCode, 0);
  // A missing file returns false with code 86.
  EXPECT_FALSE(SUBRttCallFunction(m, 0, m, 0, in, out, (dir / "none.rta").string(), 1));
  EXPECT_EQ(FIXErrCode, 86);
}

}  // namespace
