// Globe gores: parameter arithmetic, the gore script (against PROJ's
// spherical Cassini), the world-map georeference and the gore transformer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/QMSQUEEZ.h"
#include "core/QPSUBDAT.h"
#include "fixlib/FIXLIB.h"
#include "platform/fault.h"
#include "projection/ProjectionCommands.h"
#include "projection/QPSUBGLO.h"
#include "rtt_fixture.h"
#include "script/RTAProcessor.h"
#include "tests/judge.h"

namespace {

using platform::kIdOK;

// The globe of the examples: 24 gores, radius 100 mm, 100 dpi, overlaps of
// 2 mm each side, a gap of 1 mm and a frame of 5 mm: a sheet of 2986 x 1276.
void globe24() {
  // EvenMode and Lambda0 are not among gloSetGlobe's arguments, so they are set here. The example
  // globe therefore runs in auto mode with lambda0 0.
  EvenMode = 0;
  Lambda0 = 0;
  gloSetGlobe(24, 1, 100, 100, 2, 2, 1, 5);
}

class GloTest : public RttTest {
 protected:
  void SetUp() override {
    RttTest::SetUp();
    globe24();
    h->setTicksPerDoEvents(1);
  }

  // A world map of W x H pixels whose band 1 holds the column and band 2 the
  // row (margins included), georeferenced for globes.
  void worldMap(int32_t W, int32_t H, int k = 4) {
    // Two bands over W x H pixels carry the georeference of the whole image.
    FIXHeader hd = header(W, H, 2, "E", 1, 1, W, H);
    hd.ComTitl = FixStr<64>("Erde");
    hd.ComDesc = FixStr<128>("Spaltennummer, Zeilennummer");
    // RadBLev gets a distinct value so that the test projection can check it is carried over to
    // the target.
    hd.RadBLev = 1234500;
    // Band 1 holds the column and band 2 the row. The value a target pixel receives therefore
    // names the map pixel it was taken from.
    load(k, hd, [](int64_t x, int64_t y, int64_t b) { return float(b == 1 ? x : y); });
    int32_t store = k;
    SUBGloSetGeoProjection(store);
  }

  // The gore script assembled against a W x H sheet, as the transformer does.
  void assemble(int32_t W, int32_t H, double resolution) {
    FIXHeader sheet;
    uint8_t b = 1;
    FIXHdrInit(sheet, W, H, b, 0, "SINGLE");
    FIXHeader map;
    int32_t mx = 721, my = 361;
    // The 721 x 361 map makes the georeference land on 0.5 degree pixels, as the world-map test
    // below shows.
    FIXHdrInit(map, mx, my, b, 0, "SINGLE");
    RMHeader[4] = map;
    int32_t k = 4;
    SUBGloSetGeoProjection(k);
    double nn = n, mm = m;
    // The presets fill r0 to r7, which the script moves into n, evenmod, scale, dpi, s1r, s1l, s2
    // and lambda0. The resolution passed in takes the dpi slot r3.
    RTARegisterPresets = {n, double(SUBGloSymmetryMode(nn, mm)), Scale, resolution, s1r, s1l, s2, Lambda0};
    std::string text;
    SUBGloBuildRtaCode(text);
    // Assembly is done against the map in store 4 and the W x H sheet, as in the transformer.
    SUBRttAssemble(text, RMHeader[4], sheet);
    ASSERT_EQ(FIXErrCode, 0);
    ASSERT_TRUE(RTAProtocol.empty()) << RTAProtocol;
  }
  // (x', y') of the sheet pixel (column, row) as the assembled script gives it.
  static std::pair<double, double> run(double column, double row) {
    // The input symbols receive the sheet column and row. One processor run then leaves x' and y',
    // the longitude and latitude in degrees, or -9999 for both outside any gore.
    RTASymbols[size_t(RTAInputIndex[0])].Value = column;
    RTASymbols[size_t(RTAInputIndex[1])].Value = row;
    RTAProcessor();
    return {RTASymbols[size_t(RTAOutputIndex[0])].Value, RTASymbols[size_t(RTAOutputIndex[1])].Value};
  }
};

// ---- parameter arithmetic ------------------------------------------------------------

TEST_F(GloTest, DefaultsLeaveTheDerivedValuesAlone) {
  // Every output starts at 5, so a value the defaults fail to set would show up.
  double a = 5, b = 5, c = 5, d = 5, e = 5, f = 5, g = 5, hh = 5, i = 5, j = 5;
  int32_t x = 5, y = 5;
  Scale = 7;
  ImageX = 9;
  SUBGloSetDefaults(a, b, c, d, e, f, g, hh, i, j, x, y);
  EXPECT_EQ((std::vector<double>{a, b, c, d, e, f, g, hh, i, j, double(x), double(y)}),
            (std::vector<double>{12, 1, 0, 40, 150, 0, 0, 0, 0, 0, 0, 300}));
  // Scale and ImageX keep their odd values, so SUBGloSetDefaults derives nothing.
  EXPECT_EQ(Scale, 7);
  EXPECT_EQ(ImageX, 9);
}

TEST_F(GloTest, ScaleNumbers) {
  double r = 100, d = 100, sc = 0, sc254 = 0;
  SUBGloCalcScale(r, d, sc, sc254);
  // Scale254 is Scale times dpi / 254: 63710042.03 × 100 / 254 = 25082693.71.
  EXPECT_DOUBLE_EQ(sc, 63710042.02957195);
  EXPECT_DOUBLE_EQ(sc254, 25082693.712429903);
  // The radius floor counts for the scale only.
  r = 0;
  SUBGloCalcScale(r, d, sc, sc254);
  // The r = 0 case shows the scale is GLBEarthRadius × 1000 / radius, with the radius floored at
  // 0.000001 inside the calculation only.
  EXPECT_DOUBLE_EQ(sc, GLBEarthRadius * 1000 / 0.000001);
  EXPECT_EQ(r, 0);
}

TEST_F(GloTest, SheetSizes) {
  const struct {
    double n, m, radius, dpi, s1r, s1l, s2, s3;
    int32_t x, y;
  } cases[] = {
      {24, 1, 100, 100, 2, 2, 1, 5, 2986, 1276}, {24, 3, 100, 100, 2, 2, 1, 5, 1021, 1276},
      {24, 4, 100, 100, 2, 2, 1, 5, 776, 1276},  {12, 1, 40, 150, 0, 0, 0, 0, 1484, 742},
      {12, 1, 40, 300, 0, 0, 0, 0, 2968, 1484},  {12, 4, 40, 150, 1, 1, 2, 5, 501, 801},
      // 2.5 pixels across (a 6.35 mm frame, no globe): halves to even.
      {2, 1, 0, 10, 0, 0, 0, 3.175, 2, 2},
  };
  for (auto c : cases) {
    int32_t x = -1, y = -1;
    SUBGloCalcImageSize(c.n, c.m, c.radius, c.dpi, c.s1r, c.s1l, c.s2, c.s3, x, y);
    EXPECT_EQ(x, c.x) << c.n << "/" << c.m;
    EXPECT_EQ(y, c.y) << c.n << "/" << c.m;
  }
  int32_t x = 0, y = 0;
  double nn = 360, mm = 1, r = 10000, d = 2540, z = 0, big = 1e9;
  try {
    // A radius of 1e9 mm gives a width beyond int32_t, which is reported as an overflow fault, not
    // wrapped.
    SUBGloCalcImageSize(nn, mm, big, d, z, z, z, z, x, y);
    ADD_FAILURE() << "no fault";
  } catch (const platform::RuntimeFault& f) {
    EXPECT_EQ(f.number, platform::kFaultOverflow);
  }
  SUBGloCalcImageSize(nn, mm, r, d, z, z, z, z, x, y);
  // 2π × 10000 mm at 2540 dpi is 6283185.3 pixels, which rounds to 6283185.
  EXPECT_EQ(x, 6283185);
  mm = 0;
  // Zero sectors make the gores per sector a division by zero, which also ends in a RuntimeFault.
  EXPECT_THROW(SUBGloCalcImageSize(nn, mm, r, d, z, z, z, z, x, y), platform::RuntimeFault);
}

TEST_F(GloTest, ParityAndSymmetry) {
  const struct {
    double n, m;
    bool differs;
  } parity[] = {{24, 8, true}, {24, 5, true}, {24, 4, false}, {15, 5, false},
                {12, 4, true}, {12, 3, false}, {9, 3, false},  {24.5, 7, false}};
  for (auto c : parity) EXPECT_EQ(SUBGloParityDiffers(c.n, c.m), c.differs) << c.n << "/" << c.m;

  const struct {
    double even, n, m;
    int32_t mode;
  } symmetry[] = {{0, 24, 1, 2}, {0, 24, 8, 1}, {0, 24, 5, 1}, {0, 12, 3, 2}, {0, 12, 4, 1},
                  {1, 24, 1, 1}, {2, 24, 8, 2}, {0.5, 24, 1, 0}};
  for (auto c : symmetry) {
    EvenMode = c.even;
    EXPECT_EQ(SUBGloSymmetryMode(c.n, c.m), c.mode) << c.even << " " << c.n << "/" << c.m;
  }
}

// ---- the gore script -------------------------------------------------------------------

TEST_F(GloTest, ScriptTextLineForLine) {
  // Transcribed from the list of the script's parts; " / " separates lines.
  const std::string names =
      "phi lambda phi' alpha delta' delta lambda' n dummy scale dpi evenmod s1r s1l s2 lambda0 schrittweite "
      "grenzmeridian -grenzmeridian evenflag f abstand d-fac ueberr ueberl secphi seg-num seg-off seg-step "
      "seg-width seg-width\u00b0 half-seg-width half-seg-width\u00b0 seg-shift seg-shift\u00b0 2pi -pi/2 -pi phase "
      "scale' initial t0 t1 t2 t3 t4 t5 t6 t7";
  // The parts are the script's sections in order. An empty part stands for one empty line in the
  // text.
  const char* const parts[] = {
      "tstne initial 77$",
      "mov n r0 / mov evenmod r1 / mov scale r2 / mov dpi r3 / mov s1r r4 / mov s1l r5 / mov s2 r6 / mov lambda0 r7",
      "tstne n 56$ / mov n 12 / 56$: / clip n 1 360 / fix n / mov anzahl n / tstne scale 57$ / mov scale 100000000 / "
      "57$: / clip scale 1 1e12 / tstne dpi 58$ / mov dpi 254 / 58$: / clip dpi 1 10000 / clip s1r 0 100 / "
      "clip s1l 0 100 / clip s2 0 100 / clip lambda0 -180 180",
      "mov f 254 / div f dpi / div s1r f / div s1l f / div s2 f / mov scale' scale / mul scale'  f / mov t0 \u00ae / "
      "mul t0 pi / mul t0 2 / mul t0 1000 / div t0 scale' / mov ueberr s1r / mul ueberr 360 / div ueberr t0 / "
      "mov ueberl s1l / mul ueberl 360 / div ueberl t0 / mov abstand s2 / add abstand s1r / add abstand s1l / "
      "mul abstand 360 / div abstand t0",
      "63$: / mov 2pi pi / mul 2pi 2 / mov -pi/2 pi/2 / neg -pi/2 / mov -pi pi / neg -pi / cmpeq evenmod 1 65$ / "
      "cmpeq evenmod 2 66$ / mov t1 anzahl / div t1 2 / frac t1 / tsteq t1 66$ / 65$: / mov evenflag 0 / "
      "proof evenflag / jump 67$ / 66$: / mov evenflag 2 / proof evenflag / 67$:",
      "mov schrittweite 360 / div schrittweite anzahl / mov grenzmeridian schrittweite / div grenzmeridian 2 / "
      "mov -grenzmeridian schrittweite / neg -grenzmeridian / div -grenzmeridian 2 / mov seg-width 2pi / "
      "div seg-width anzahl / mov half-seg-width seg-width / div half-seg-width 2 / mov seg-width\u00b0 seg-width / "
      "mul seg-width\u00b0 (\u00b0 / mov half-seg-width\u00b0 seg-width\u00b0 / div half-seg-width\u00b0 2 / "
      "clr seg-shift / clr seg-shift\u00b0 / tsteq evenflag 68$ / mov seg-shift half-seg-width / "
      "mov seg-shift\u00b0 half-seg-width\u00b0 / 68$: / mov d-fac  schrittweite / add d-fac  abstand / "
      "div d-fac  schrittweite / mov initial 1",
      "77$: / sub x Cx' / div x Rx' / mul x scale' / sub y Cy' / div y Ry' / mul y scale' / 88$: / mov t1 y / "
      "abs t1 / cmpgt t1 pi/2 out$ / 90$:",
      "mov t1 x / div t1 d-fac / add t1 seg-shift",
      "",
      "",
      "add t1 2pi / add t1 half-seg-width / mov t2 t1 / div t1 seg-width / fix t1 / sub t1 anzahl / "
      "mov seg-num t1 / cmod t2 0 seg-width / sub t2 half-seg-width / mov seg-off t2 / mov x seg-off / "
      "mul x d-fac / mov seg-step seg-num / mul seg-step seg-width\u00b0 / clr phase / cmplt x pi/2 97$ / "
      "mov phase pi / 97$: / cmpgt x -pi/2 98$ / mov phase -pi / 98$: / mov lambda x / mov phi y",
      "111$: / mov t1 lambda / mov lambda phi / mov phi t1 / mov t1 phi / cos t1 / mov t2 lambda / sin t2 / "
      "mul t1 t2 / acos t1 / mov delta t1 / mov t1 phi / sin t1 / mov t2 delta / sin t2 / mov alpha t1 / "
      "div alpha t2 / asin alpha",
      "",
      "add alpha phase / mov phi' pi/2 / sub phi' delta / mov lambda' alpha / mov secphi phi' / sec secphi / "
      "mul phi' (\u00b0 / mul lambda' (\u00b0",
      "mov t5 grenzmeridian / mov t1 ueberr / mul t1 secphi / add t5 t1 / cmpgt   lambda' t5 out$ / "
      "mov t6 -grenzmeridian / mov t1 ueberl / mul t1 secphi / sub t6 t1 / cmplt   lambda' t6 out$",
      "add lambda' seg-step / sub lambda' seg-shift\u00b0 / add lambda' lambda0 / cmod lambda' -180 180 / "
      "mov x' lambda' / mov y' phi' / exit",
      "out$: / mov x' -9999 / mov y' -9999 / exit / _end",
  };
  std::vector<std::string> want = {"_name Globussegmente~(RTA-Linkcode/V4/Register)", "_var BEGIN-OF-SYMBOL-TABLE"};
  std::istringstream ns(names);
  for (std::string name; ns >> name;) want.push_back("_var " + name);
  // The symbol table has 49 names between the begin and end markers.
  ASSERT_EQ(want.size(), 2u + 49u);
  want.push_back("_var END-OF-SYMBOL-TABLE");
  // Each part becomes as many lines as its " / " separators allow, plus one.
  for (const std::string part : parts) {
    if (part.empty()) {
      want.push_back("");
      continue;
    }
    for (size_t at = 0;;) {
      const size_t cut = part.find(" / ", at);
      want.push_back(part.substr(at, cut == std::string::npos ? std::string::npos : cut - at));
      if (cut == std::string::npos) break;
      at = cut + 3;
    }
  }
  // 237 lines in all, counting the name line, the table and the parts.
  ASSERT_EQ(want.size(), 237u);
  std::string expected;
  for (const std::string& l : want) expected += l + "\r\n";

  // The string starts with other content, so the builder must replace it rather than append to it.
  std::string text = "alter Inhalt";
  SUBGloBuildRtaCode(text);
  std::vector<std::string> got;
  // Splitting at CR LF with no remainder requires every line, including the last, to end in CR LF.
  for (size_t at = 0; at < text.size();) {
    const size_t cut = text.find("\r\n", at);
    ASSERT_NE(cut, std::string::npos) << "line without CR LF";
    got.push_back(text.substr(at, cut - at));
    at = cut + 2;
  }
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], want[i]) << "line " << i + 1;
  EXPECT_EQ(text, expected);

  // It assembles without an error report or protocol entry.
  assemble(ImageX, ImageY, dpi);
  // The task title is the _name line with each ~ shown as a blank.
  EXPECT_EQ(RTATaskTitle, "Globussegmente (RTA-Linkcode/V4/Register)");
  EXPECT_TRUE(h->boxes().empty());
}

TEST_F(GloTest, ScriptPoints) {
  // The cases below are pixel positions on the example sheet of 2986 x 1276.
  ASSERT_EQ(ImageX, 2986);
  ASSERT_EQ(ImageY, 1276);
  const struct {
    double lambda0, evenmode, col, row, lon, lat;
  } cases[] = {
      {0, 0, 1300, 600, -23.8697, -5.6014},
      {0, 0, 1262, 400, -30.8662, -34.4228},  // in the left overlap
      {0, 0, 1237, 400, -9999, -9999},        // between two gores
      {170, 0, 1300, 600, 146.1303, -5.6014},
      {-170, 0, 1300, 600, 166.1303, -5.6014},
      {0, 1, 1493, 638, -0.0728, -0.0728},
      {0, 1, 1494, 638, 0.0728, -0.0728},
      {0, 0, 1493, 0, -9999, -9999},  // beyond the south pole
  };
  for (const auto& c : cases) {
    Lambda0 = c.lambda0;
    EvenMode = c.evenmode;
    assemble(ImageX, ImageY, dpi);
    const auto [lon, lat] = run(c.col, c.row);
    EXPECT_NEAR(lon, c.lon, 5e-5) << c.col << " " << c.row << " " << c.lambda0;
    EXPECT_NEAR(lat, c.lat, 5e-5) << c.col << " " << c.row << " " << c.lambda0;
  }
}

TEST_F(GloTest, ScriptPresetsOfZeroAndExtremes) {
  // 0 for n, scale and dpi: 12 gores, 1:100000000, 254 dpi.
  const double zeroes[] = {0, 2, 0, 0, 0, 0, 0, 0};
  const double given[] = {12, 2, 100000000, 254, 0, 0, 0, 0};
  std::pair<double, double> got[2];
  for (int k = 0; k < 2; ++k) {
    const double* p = k == 0 ? zeroes : given;
    n = p[0];
    Scale = p[2];
    EvenMode = p[1];
    Lambda0 = 0;
    s1r = s1l = s2 = 0;
    assemble(200, 100, p[3]);
    got[k] = run(130, 40);
    EXPECT_EQ(symbol("anzahl"), 12);
    EXPECT_EQ(symbol("scale"), 100000000);
    EXPECT_EQ(symbol("dpi"), 254);
  }
  // Both runs give the same point, and that point lies inside a gore.
  EXPECT_EQ(got[0], got[1]);
  EXPECT_NE(got[0].first, -9999);
  // ±1e308 are clipped by the script itself.
  n = 1e308;
  Scale = -1e308;
  s1r = 1e308;
  Lambda0 = -1e308;
  assemble(200, 100, 1e308);
  run(100, 50);
  EXPECT_EQ(symbol("n"), 360);
  EXPECT_EQ(symbol("scale"), 1);
  EXPECT_EQ(symbol("dpi"), 10000);
  EXPECT_EQ(symbol("lambda0"), -180);
  // s1r is first clipped to 100 and then divided by f = 254 / 10000, which gives 3937.
  EXPECT_EQ(symbol("s1r"), 100 / (254.0 / 10000));
}

// The exact pole on a gore's axis would divide by sin(delta) = 0; the script
// machine keeps acos inside its open interval, so the pixel gets a finite
// position next to the pole and the run goes on without a halt.
TEST_F(GloTest, ExactPoleStaysFinite) {
  EvenMode = 1;
  assemble(ImageX, ImageY, dpi);
  // The sheet centre lies between the middle pixels: (1 + 2986) / 2 = 1493.5.
  const double cx = (1 + ImageX) / 2.0, cy = (1 + ImageY) / 2.0;
  // One pixel is 25.4 / dpi mm, and dividing that by the radius in mm gives radians on the globe.
  const double perPixel = 25.4 / dpi / Radius;  // radians on the globe per pixel
  // A row just short of π/2 below the centre lies within a hair of the pole on the central gore
  // axis, which is an axis in mode 1.
  const auto [lon, lat] = run(cx, cy + (M_PI / 2) / perPixel * (1 - 1e-13));
  EXPECT_TRUE(std::isfinite(lon));
  EXPECT_NEAR(lat, 90, 1e-3);
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_TRUE(h->boxes().empty());
  EXPECT_TRUE(rta.halts.empty());
}

// The script's (lambda, phi) of pixels inside a gore, through PROJ's spherical
// Cassini about the gore's axis, give back the pixel's offset from that axis.
TEST_F(GloTest, ScriptAgreesWithProjCassini) {
  const double cx = (1 + ImageX) / 2.0, cy = (1 + ImageY) / 2.0;
  // The pitch is the distance between gore axes on the sheet: 2π × 100 / 24 + 2 + 2 + 1 = 31.18
  // mm.
  const double pitch = 2 * M_PI * Radius / n + s1r + s1l + s2;
  struct Pixel {
    double col, row;
  };
  const Pixel pixels[] = {{1300, 600}, {1262, 400}, {1700, 900}, {1530, 700}, {1900, 1000}};
  for (const double even : {0.0, 1.0}) {  // even sheet (24/1 auto) and odd
    EvenMode = even;
    assemble(ImageX, ImageY, dpi);
    // In the even sheet a gore boundary sits at the centre, so the axes lie at half pitches. In
    // odd mode an axis sits at the centre.
    const double shift = even == 0 ? 0.5 : 0;
    for (const Pixel& p : pixels) {
      const auto [lon, lat] = run(p.col, p.row);
      ASSERT_NE(lon, -9999) << p.col << " " << p.row;
      const double X = (p.col - cx) * 25.4 / dpi, Y = (p.row - cy) * 25.4 / dpi;
      // k picks the axis nearest to the pixel. The axis longitude then follows at 360 / n = 15
      // degrees per gore.
      const double k = std::nearbyint(X / pitch - shift);
      const double axisMm = (k + shift) * pitch, axisLon = (k + shift) * 360 / n;
      char point[80], axis[40];
      std::snprintf(point, sizeof point, "%.12f %.12f\n", lon, lat);
      std::snprintf(axis, sizeof axis, "+lon_0=%.12f", axisLon);
      std::ofstream("cs2cs_in.txt") << point;
      judge::Options o;
      o.input = "cs2cs_in.txt";
      // Both sides use R = 100, so Cassini's easting and northing come out in the globe's
      // millimetres. The easting matches the pixel's offset from the axis.
      const judge::Verdict v = judge::run(
          {"cs2cs", "-f", "%.9f", "+proj=longlat", "+R=100", "+to", "+proj=cass", "+R=100", axis}, o);
      ASSERT_TRUE(v.answered());
      double px = 0, py = 0;
      ASSERT_EQ(std::sscanf(v.out.c_str(), "%lf %lf", &px, &py), 2) << v.command;
      EXPECT_NEAR(px, X - axisMm, 1e-4) << p.col << " " << p.row << " even " << even;
      EXPECT_NEAR(py, Y, 1e-4) << p.col << " " << p.row << " even " << even;
    }
  }
}

// ---- world maps --------------------------------------------------------------------------

TEST_F(GloTest, GeoProjectionWritesSixFieldsOnly) {
  FIXHeader before = header(721, 361, 3, "M", 5, 6, 7, 8);
  before.GeoType = FixStr<8>("UTM");
  before.GeoMUni = FixStr<8>("KM");
  RMHeader[7] = before;
  int32_t k = 7;
  SUBGloSetGeoProjection(k);
  FIXHeader want = before;
  // The corners are ±180 and ±90 degrees in units of 1/10000 degree: -180 × 10000 = -1800000.
  want.GeoSWPX = -1800000;
  want.GeoSWPY = -900000;
  want.GeoNEPX = 1800000;
  want.GeoNEPY = 900000;
  want.GeoNUni = FixStr<8>("DEGREE");
  want.GeoScaX = want.GeoScaY = int64_t(100000000) * 10000;
  EXPECT_EQ(RMHeader[7], want);
  EXPECT_EQ(hf.text2.log, (std::vector<std::string>{"Geographische Projektion einstellen ...",
                                                    "Geographische Projektion eingestellt."}));
  double px = 0, py = 0;
  FIXCoordGetPixelSize(RMHeader[7], px, py);
  // The corners are pixel centres: 360 / (721 - 1) = 0.5 degree per pixel in both directions.
  EXPECT_EQ(px, 0.5);
  EXPECT_EQ(py, 0.5);
  // Both store numbers outside the valid range fault rather than touch a header.
  for (int32_t bad : {-1, 32}) EXPECT_THROW(SUBGloSetGeoProjection(bad), platform::RuntimeFault);
}

TEST_F(GloTest, OpenCommands) {
  // The commands are bound so that Squeeze can dispatch the menu names below.
  projectionBindCommands();
  // A world map as a Fix file.
  worldMap(9, 5, 3);
  const std::string path = (dir / "erde.fix").string();
  // The saved file carries the unit M, so opening it must georeference it anew to DEGREE.
  RMHeader[3].GeoNUni = FixStr<8>("M");
  FIXMatWrite(RMHeader[3], RMMat[3], path);
  ASSERT_EQ(FIXErrCode, 0);

  // Squeeze dispatches by name. The remaining arguments are neutral values.
  auto squeeze = [](std::string name) {
    std::string type = "NEW", s1, s2;
    int32_t i1 = 0, i2 = 0, i3 = 0, i4 = 0;
    double r1 = 0, r2 = 0;
    Squeeze(name, type, i1, i2, i3, i4, r1, r2, s1, s2);
  };
  h->answerOpen(path);
  squeeze("Globus/Fix öffnen");
  EXPECT_EQ(FIXErrCode, 0);
  ASSERT_FALSE(h->dialogs().empty());
  EXPECT_EQ(h->dialogs().back().request.title, "Globussegmente: Datei öffnen");
  EXPECT_EQ(RMHeader[0].ImgXXXX.lo, 9);
  EXPECT_EQ(RMHeader[0].GeoNUni.trimmed(), "DEGREE");
  EXPECT_EQ(RMHeader[0].GeoSWPX, -1800000);
  EXPECT_TRUE(logged("Globussegmente: Erdkarte geöffnet, Druckfarbnorm und Georeferenzierung eingestellt."));

  // A cancelled dialog: the previous map keeps its image and is georeferenced.
  RMHeader[0].GeoSWPX = 0;
  h->cancelDialog();
  squeeze("Globus/Fix öffnen");
  EXPECT_EQ(RMHeader[0].GeoSWPX, -1800000);
  EXPECT_EQ(RMHeader[0].ImgXXXX.lo, 9);
  EXPECT_TRUE(logged("Globussegmente: Erdkarte geöffnet, Fehlercode 91 (Abbruch durch Bediener vor "
                     "Operationsbeginn)"));

  for (const char* cmd : {"Globus/Bmp öffnen", "Globus/Tif öffnen"}) {
    RMHeader[0].GeoSWPX = 0;
    h->cancelDialog();
    // The box raised on a cancelled import is answered OK.
    h->answerBox("", kIdOK, -1);
    const int refreshes = hf.text1.refreshes;
    squeeze(cmd);
    EXPECT_EQ(RMHeader[0].GeoSWPX, -1800000) << cmd;
    const std::string what = std::string(cmd).find("Bmp") != std::string::npos ? "Bmp" : "Tiff";
    EXPECT_TRUE(logged("Globussegmente: Erdkarte aus " + what + " importiert, Fehlercode 91 (Abbruch durch "
                       "Bediener vor Operationsbeginn)"))
        << status();
    if (what == "Tiff") {
      EXPECT_GT(hf.text1.refreshes, refreshes);
    }
  }
}

// ---- the transformer ---------------------------------------------------------------------

TEST_F(GloTest, TransformerSizeChecks) {
  worldMap(73, 37);
  load(0, header(3, 3, 1, "E", 1, 1, 3, 3), [](int64_t, int64_t, int64_t) { return 7.0f; });
  const FIXHeader acc = RMHeader[0];
  const struct {
    int32_t w, h;
    uint8_t code;
    const char* title;
    const char* text;
  } cases[] = {
      {0, 1276, 15, "Globussegment-Testtransformator", "Zielbild zu klein. Einstellungen bitte erst richtig einstellen."},
      {3, 1, 15, "Globussegment-Testtransformator", "Zielbild zu klein. Einstellungen bitte erst richtig einstellen."},
      {8486, 8485, 74, "Globussegment-Transformator",
       "Zielbild hat mehr als 72 Megapixel. Das ist zu groß. Bitte sektorieren oder Globusgröße oder Auflösung "
       "kleiner einstellen."},
  };
  for (const auto& c : cases) {
    h->clearRecords();
    h->answerBox(c.title, kIdOK);
    int32_t mode = 1;
    SUBGloInlineTransform(RMMat[4], 4, RMMat[0], 0, mode, c.w, c.h, 10, "Globussegment-Testtransformator");
    EXPECT_EQ(FIXErrCode, c.code);
    ASSERT_EQ(h->boxes().size(), 1u);
    EXPECT_EQ(h->boxes()[0].title, c.title);
    EXPECT_EQ(h->boxes()[0].prompt, c.text);
    // On every refusal the target keeps its header, and its array keeps the 16-pixel margin on
    // each side: 3 + 32 columns.
    EXPECT_EQ(RMHeader[0], acc);
    EXPECT_EQ(RMMat[0].nx(), 3 + 32);
  }
  // Never computed: 15 and the box with the task title.
  ImageX = 0;
  h->answerBox("Globussegment-Transformator", kIdOK);
  int32_t mode = 1;
  SUBGloTransform(RMMat[4], 4, RMMat[0], 0, mode);
  EXPECT_EQ(FIXErrCode, 15);
  // A 32-bit product overflow is a trapped fault.
  FIXErrCode = 0;
  // 70000 × 70000 does not fit in 32 bits. The fault is caught and reported as code 86 with the
  // overflow number.
  SUBGloInlineTransform(RMMat[4], 4, RMMat[0], 0, mode, 70000, 70000, 10, "Globussegment-Transformator");
  EXPECT_EQ(FIXErrCode, 86);
  EXPECT_EQ(FIXErrNumber, platform::kFaultOverflow);
  EXPECT_EQ(RMHeader[0], acc);
}

// Both gore commands on an empty source (a store without an image): its
// header's blank data type lets no sheet be made (46), and the target, a
// 3 x 3 BYTE image, keeps the header and occupancy that describe its pixels,
// so that a whole-image save of it still writes them. The target is taken
// occupied and empty: only an empty one shows whether a command that marks
// its target occupied before it fails gives the occupancy back.
TEST_F(GloTest, GoreCommandsOnAnEmptySourceLeaveTheTargetWhole) {
  const struct {
    const char* name;
    void (*run)(ImageMatrix&, int32_t, ImageMatrix&, int32_t, int32_t&);
  } cases[] = {
      {"Globus/Test", SUBGloTestTransform},
      {"Globus/RTA-Trans", SUBGloTransform},
  };
  for (const auto& c : cases) {
    // Both an occupied target (-1) and an empty one (0) are run.
    for (const int16_t occupied : {int16_t{-1}, int16_t{0}}) {
      SCOPED_TRACE(::testing::Message() << c.name << ", target occupancy " << occupied);
      FIXHeader hd = header(3, 3, 1, "E", 1, 1, 3, 3);
      hd.ImgDTyp = "BYTE";
      load(0, hd, [](int64_t, int64_t, int64_t) { return 7.0f; });
      RMOccupied[0] = occupied;
      RMFileName[0] = (dir / "saved.fix").string();
      GLBReadOnly = 0;
      h->clearRecords();
      h->answerBox("Globussegment-Transformator", kIdOK);
      int32_t mode = 1;
      c.run(RMMat[4], 4, RMMat[0], 0, mode);
      EXPECT_EQ(FIXErrCode, 46);
      EXPECT_EQ(h->boxes().size(), 1u);
      EXPECT_EQ(RMHeader[0], hd);
      EXPECT_EQ(RMOccupied[0], occupied);

      // The file is removed first, so only this row's save can make the read below succeed.
      std::filesystem::remove(RMFileName[0]);  // each row's save on its own
      int32_t accumulator = 0;
      SUBDatSave(accumulator, "Speichern");
      EXPECT_EQ(FIXErrCode, 0) << FIXErrDescription;
      FIXHeader back;
      ImageMatrix pixels;
      FIXMatRead(back, pixels, RMFileName[0]);
      // When no file was read, the save failure has already been reported by the expectation
      // above.
      if (FIXErrCode != 0) continue;  // nothing saved: reported above
      EXPECT_EQ(back.ImgXXXX.lo, 3);
      EXPECT_EQ(pixels.at(3, 3, 1), 7.0f);
    }
  }
}

TEST_F(GloTest, TestProjectionOfTheExampleGlobe) {
  worldMap(73, 37);
  int32_t mode = 7;
  // The test transform writes 4 back into mode, whatever mode came in.
  SUBGloTestTransform(RMMat[4], 4, RMMat[0], 0, mode);
  ASSERT_EQ(FIXErrCode, 0) << status();
  EXPECT_EQ(mode, 4);
  const FIXHeader& t = RMHeader[0];
  // The test sheet is the example sheet at 10 dpi: 2986 / 10 rounds to 299, and 1276 / 10 rounds
  // to 128.
  EXPECT_EQ(t.ImgXXXX.lo, 299);
  EXPECT_EQ(t.ImgYYYY.lo, 128);
  EXPECT_EQ(t.ImgNofB.lo, 2);
  // The printed size of the test sheet at its own 10 dpi.
  EXPECT_EQ(fixCur(t.GeoSWPX), 25.4);
  EXPECT_EQ(fixCur(t.GeoSWPY), 25.4);
  // Each pixel spans 254 / dpi in the corner unit: 299 × 25.4 = 7594.6 and 128 × 25.4 = 3251.2.
  EXPECT_EQ(fixCur(t.GeoNEPX), 7594.6);
  EXPECT_EQ(fixCur(t.GeoNEPY), 3251.2);
  EXPECT_EQ(t.ComNote.trimmed(), "Quorel Projection Generator Image");
  EXPECT_EQ(t.ComTitl.trimmed(), "Erde");
  EXPECT_EQ(t.ComDesc.trimmed(), "Spaltennummer, Zeilennummer");
  EXPECT_EQ(t.RadBLev, 1234500);
  EXPECT_EQ(t.ImgDTyp.trimmed(), "SINGLE");
  EXPECT_EQ(t.GeoNUni.trimmed(), "E");
  EXPECT_EQ(t.GeoScaX, 10000);
  EXPECT_EQ(status(), "Globussegment-Inline-Transformator: Ohne Fehler beendet.");
  EXPECT_TRUE(logged("Globussegmente: RTA-Code fertig assembliert ..."));
  EXPECT_EQ(hf.text1.text(), "LINE 144/144 TRANSFORMED ...");
  EXPECT_EQ(GEOPixelVector.v.size(), 1u);

  // The full run: the corners become the printed size at 100 dpi.
  mode = 1;
  SUBGloTransform(RMMat[4], 4, RMMat[0], 0, mode);
  ASSERT_EQ(FIXErrCode, 0) << status();
  EXPECT_EQ(RMHeader[0].ImgXXXX.lo, 2986);
  EXPECT_EQ(fixCur(RMHeader[0].GeoSWPX), 2.54);
  EXPECT_EQ(fixCur(RMHeader[0].GeoSWPY), 2.54);
  // At 100 dpi: 2986 × 2.54 = 7584.44 and 1276 × 2.54 = 3241.04.
  EXPECT_EQ(fixCur(RMHeader[0].GeoNEPX), 7584.44);
  EXPECT_EQ(fixCur(RMHeader[0].GeoNEPY), 3241.04);
}

// End to end on a small globe: every sheet pixel, margins included, holds the
// nearest map pixel of the script's (lambda, phi), or -9999.
TEST_F(GloTest, EveryPixelHoldsTheNearestMapPixel) {
  Lambda0 = 33;
  // lambda0 33 and unequal margins make the gore positions unlike those of the example globe.
  gloSetGlobe(12, m, 10, 60, 0.5, 1, 0.3, 1);
  worldMap(73, 37);
  int32_t mode = -3;
  hf.text2.log.clear();
  SUBGloTransform(RMMat[4], 4, RMMat[0], 0, mode);
  ASSERT_EQ(FIXErrCode, 0) << status();
  // The run writes 1 back into mode for the -3 given.
  EXPECT_EQ(mode, 1);
  const ImageMatrix& t = RMMat[0];
  // The target array reaches 16 pixels beyond the sheet on each side.
  ASSERT_EQ(t.xhi(), ImageX + 16);
  ASSERT_EQ(t.yhi(), ImageY + 16);
  EXPECT_EQ(fixCur(RMHeader[0].GeoNEPX), std::nearbyint(ImageX * 254.0 / dpi * 10000) / 10000);
  EXPECT_EQ(fixCur(RMHeader[0].GeoSWPY), std::nearbyint(254.0 / dpi * 10000) / 10000);
  int inside = 0, outside = 0;
  for (int64_t j = t.ylo(); j <= t.yhi(); ++j)
    for (int64_t i = t.xlo(); i <= t.xhi(); ++i) {
      const auto [lon, lat] = run(double(i), double(j));
      float want1 = -9999, want2 = -9999;
      if (lon != -9999) {
        // The 73 x 37 map spans 360 degrees in 72 steps, i.e. 5 degrees per pixel. Longitude -180
        // is column 1, and latitude -90 is row 1.
        const double sx = (lon + 180) / 5 + 1, sy = (lat + 90) / 5 + 1;
        // Positions up to 16 pixels beyond the map still fetch from its margins. Anything further
        // out stays -9999.
        if (sx >= -15 && sx <= 73 + 16 && sy >= -15 && sy <= 37 + 16) {
          want1 = float(std::nearbyint(sx));
          want2 = float(std::nearbyint(sy));
        }
      }
      (want1 == -9999 ? outside : inside)++;
      ASSERT_EQ(t.at(i, j, 1), want1) << i << " " << j;
      ASSERT_EQ(t.at(i, j, 2), want2) << i << " " << j;
    }
  EXPECT_GT(inside, 1000);
  EXPECT_GT(outside, 1000);
  EXPECT_EQ(status(), "Globussegment-Inline-Transformator: Ohne Fehler beendet.");
  EXPECT_TRUE(logged("Globussegment-Transformator, nächster Nachbar: Adresse 20"));
}

TEST_F(GloTest, TinyMapAndInterpolatingModes) {
  // The radius 5 mm at 40 dpi keeps the sheet small.
  gloSetGlobe(12, m, 5, 40);
  // A 1 x 1 map: every position lies beyond its array in modes 2-4.
  worldMap(1, 1);
  for (int32_t mode : {1, 3}) {
    int empty = 0, fetched = 0;
    int32_t md = mode;
    SUBGloTransform(RMMat[4], 4, RMMat[0], 0, md);
    ASSERT_EQ(FIXErrCode, 0) << status();
    const ImageMatrix& t = RMMat[0];
    for (int64_t j = t.ylo(); j <= t.yhi(); ++j)
      for (int64_t i = t.xlo(); i <= t.xhi(); ++i) {
        const float v = t.at(i, j, 1);
        // With a 1 x 1 map, a fetched value is the column 1 at most 16 pixels off, so between -15
        // and 17.
        ASSERT_TRUE(v == -9999.0f || (v >= -15 && v <= 17)) << v;
        (v == -9999.0f ? empty : fetched)++;
      }
    EXPECT_GT(empty, fetched) << mode;
    EXPECT_GT(fetched, 0) << mode;
  }
  EXPECT_TRUE(logged("Globussegment-Transformator, bilinear/kubisch: Adresse 20"));
}

TEST_F(GloTest, Aborts) {
  gloSetGlobe(12, m, 5, 40);
  worldMap(73, 37);
  // An abort seen by the last row progress.
  int32_t mode = 1;
  // The calls are counted during a full run, so the abort below fires exactly on the last row's
  // progress.
  const int64_t calls = h->doEventsCalls();
  SUBGloTransform(RMMat[4], 4, RMMat[0], 0, mode);
  ASSERT_EQ(FIXErrCode, 0);
  h->onDoEvents(int(h->doEventsCalls() - calls), [] { FIXAbortSignal = -1; });
  SUBGloTransform(RMMat[4], 4, RMMat[0], 0, mode);
  EXPECT_EQ(FIXErrCode, 90);
  EXPECT_EQ(status(), "Globussegment-Transformator, nächster Nachbar: abgebrochen.");
  // The corners still hold the pixel scale of the last run, because the abort comes before their
  // conversion.
  EXPECT_EQ(RMHeader[0].GeoSWPX, 10000);  // corners not converted
  // An abort reported by the processor: a call while it counts as active
  // (armed once the script is assembled) asks, and Yes sets 90.
  struct ArmingSink : HFRecordingStatusSink {
    void setText(const std::string& t) override {
      HFRecordingStatusSink::setText(t);
      // RTAActive is set as soon as assembly is reported, so that the processor's check sees an
      // active run and asks.
      if (t == "Globussegmente: RTA-Code fertig assembliert ...") RTAActive = -1;
    }
  };
  struct ArmingHF : HFHeadless {
    platform::StatusSink& Text2() override { return arming; }
    ArmingSink arming;
  } armingHf;
  HFInstall(&armingHf);
  FIXErrCode = 0;
  FIXAbortSignal = 0;
  // Answering Yes to the processor's question ends the run with 90.
  h->answerBox("RTA: Prozessor", platform::kIdYes);
  SUBGloTransform(RMMat[4], 4, RMMat[0], 0, mode);
  // RTAActive, the abort signal and the host are put back before the checks, so an early test end
  // cannot leave them armed for later tests.
  RTAActive = 0;
  FIXAbortSignal = 0;
  HFInstall(&hf);
  EXPECT_EQ(FIXErrCode, 90);
  EXPECT_EQ(armingHf.arming.text(), "Globussegment-Transformator: Prozess abgebrochen.");
}

}  // namespace
