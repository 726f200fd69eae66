// The header geometry report: its edge cases, and a comparison with an
// independent Python computation over random headers.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/QFDIAGSC_report.h"
#include "fixlib/FIXLIB.h"
#include "platform/locale.h"
#include "tests/judge.h"

namespace {

// One band of BYTE samples. The defaults case below shows FIXHdrInit puts the SW pixel at 1,1, the
// NO pixel at X,Y, both scales at 1:1 and the unit at E, with coordinates kept times 10000.
FIXHeader newImage(int32_t X, int32_t Y) {
  FIXHeader h;
  uint8_t nob = 1;
  FIXHdrInit(h, X, Y, nob, 1, "BYTE");
  return h;
}

// A tail without CR LF becomes a line marked "<no CR LF>", so a missing terminator shows up as a
// mismatch instead of vanishing; an empty report gives no lines.
std::vector<std::string> lines(const std::string& report) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < report.size()) {
    const size_t end = report.find("\r\n", at);
    if (end == std::string::npos) {
      out.push_back("<no CR LF>" + report.substr(at));
      break;
    }
    out.push_back(report.substr(at, end - at));
    at = end + 2;
  }
  return out;
}

// Restores the previous separator on destruction, so a failing ASSERT cannot leave the comma set
// for later tests.
class LocaleGuard {
 public:
  explicit LocaleGuard(char c) : old_(platform::decimalSeparator()) { platform::setDecimalSeparator(c); }
  ~LocaleGuard() { platform::setDecimalSeparator(old_); }

 private:
  char old_;
};

}  // namespace

TEST(GeometryReport, EdgeCases) {
  const LocaleGuard comma(',');  // the report keeps points whatever the locale
  struct Case {
    const char* name;
    FIXHeader h;
    std::vector<std::pair<int, std::string>> expect;  // line number (1-based), exact text
  };
  FIXHeader wide = newImage(800, 10);
  // NO X of 800 with SW X of 1 over 800 columns gives a pixel of (800-1)/(800-1) = 1 E, so 799 E
  // between pixel centres and 800 E over the outer edges.
  wide.GeoNEPX = 800 * 10000;
  FIXHeader inch = newImage(10, 10);
  inch.GeoNUni = "INCH";
  FIXHeader unknown = newImage(10, 10);
  unknown.GeoNUni = "XYZ";
  FIXHeader huge = newImage(2, 2);
  huge.GeoNUni = "KM";
  huge.GeoNEPX = huge.GeoSWPX + int64_t(1e8) * 10000;  // 1E8 km a pixel: 1E14 mm, 15 digits
  FIXHeader scale0 = newImage(10, 10);
  scale0.GeoScaX = 0;
  scale0.GeoScaY = 25000 * 10000LL;
  const std::string blanks29(29, ' ');
  // Right-aligns a value in the 24-character field the report uses for its numbers.
  const auto F = [](const std::string& v) { return std::string(24 - v.size(), ' ') + v; };
  const std::vector<Case> cases = {
      {"defaults",
       newImage(10, 20),
       {{4, "  Bildgröße:                 10 x 20"},
        {5, "  Geokoordinaten SW-Pixel:   1.0000, 1.0000"},
        {6, "  Geokoordinaten NO-Pixel:   10.0000, 20.0000"},
        {7, "  Referenzeinheit:           Standardpixel (0.10 Millimeter) (E)"},
        {8, "  Referenzmaßstab (X/Y):     1 : 1, 1 : 1"},
        {17, "  Pixelgröße in der Natur:   " + F("1.00000000") + " E    x" + F("1.00000000") + " E   "},
        {26, "  Pixelgröße in der Karte:   " + F("0.10000000") + " mm   x" + F("0.10000000") + " mm"},
        {28, "  Auflösung der Karte (X/Y): " + F("254.00000000") + " dpi   " + F("254.00000000") + " dpi  "},
        {29, blanks29 + F("100.00000000") + " dpcm  " + F("100.00000000") + " dpcm  "},
        {39, "  Referenzeinheit in m:      " + F("0.00010000") + " m   "},
        {42, "  Bildgr. in m (pixelmittig):" + F("0.00090000") + " m    x" + F("0.00190000") + " m"}}},
      {"800 columns",
       wide,
       {{15, "  Naturgröße (pixelaußen):   " + F("800.00000000") + " E    x" + F("10.00000000") + " E   "},
        {16, "  Naturgröße (pixelmittig):  " + F("799.00000000") + " E    x" + F("9.00000000") + " E   "}}},
      {"inch",
       inch,
       {{7, "  Referenzeinheit:           Zoll (\")"},
        {17, "  Pixelgröße in der Natur:   " + F("1.00000000") + " \"    x" + F("1.00000000") + " \"   "},
        {39, "  Referenzeinheit in m:      " + F("0.02540000") + " m   "}}},
      {"unknown unit",
       unknown,
       {{7, "  Referenzeinheit:           <Unbekannt. Annahme: Standardpixel à 0.10 Millimeter> (?" "?)"},
        {17, "  Pixelgröße in der Natur:   " + F("1.00000000") + " ??   x" + F("1.00000000") + " ??  "},
        {26, "  Pixelgröße in der Karte:   " + F("0.10000000") + " mm   x" + F("0.10000000") + " mm"}}},
      {"field of 15 digits",
       huge,
       {{7, "  Referenzeinheit:           Kilometer (km)"},
        // 15 integer digits fill the field: "**" and the last 21 characters.
        {24, "  Kartengröße (pixelaußen):  **000000000000.00000000 mm   x" + F("2000000.00000000") + " mm"},
        {26, "  Pixelgröße in der Karte:   **000000000000.00000000 mm   x" + F("1000000.00000000") + " mm"},
        {17, "  Pixelgröße in der Natur:   " + F("100000000.00000000") + " km   x" + F("1.00000000") + " km  "}}},
      {"scale 0",
       scale0,
       {{8, "  Referenzmaßstab (X/Y):     1 : 0, 1 : 25000"},
        {26, "  Pixelgröße in der Karte:   " + F("0.10000000") + " mm   x" + F("0.00000400") + " mm"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string report = QFDIAGSCGeometryReport(c.h);
    // The report must end in CR LF; otherwise lines() would mark the last line.
    ASSERT_EQ(report.substr(report.size() - 2), "\r\n");
    const std::vector<std::string> l = lines(report);
    ASSERT_EQ(l.size(), 43u);
    EXPECT_EQ(l[1], "DATEN DES FIXBILDKENNSATZES");
    EXPECT_EQ(l[41], "  Bildgr. in m (pixelmittig):" + l[41].substr(29));
    for (const auto& [n, text] : c.expect) EXPECT_EQ(l[size_t(n - 1)], text) << "line " << n;
    // No comma may precede a digit anywhere, so no number was written with the guard's comma.
    for (size_t i = 1; i + 1 < report.size(); ++i)
      EXPECT_FALSE(report[i] == ',' && std::isdigit(static_cast<unsigned char>(report[i + 1]))) << i;
  }
}

// Random headers over every unit, scales with 0 and one-column images, against
// the Python reference. Values whose ninth decimal is an exact tie and negative
// values that round to zero are left out: the two sides may differ there.
TEST(GeometryReport, MatchesPythonReference) {
  // A fixed seed yields the same 400 headers on every run, so a mismatch can be reproduced.
  std::mt19937_64 rng(20261212);
  const std::vector<std::string> units = {"KM", "M", "METER", "CM", "MM", "MY", "DEG", "DEGREE", "IN", "INCH",
                                          "E", "F", "", "  km", "ZZ", "F00", "me"};
  const auto pick = [&](int64_t lo, int64_t hi) { return std::uniform_int_distribution<int64_t>(lo, hi)(rng); };
  std::ostringstream input;
  std::string expected;
  int used = 0;
  while (used < 400) {
    FIXHeader h;
    // One image in ten gets a single column, and likewise a single row.
    h.ImgXXXX.lo = int32_t(pick(0, 9) == 0 ? 1 : pick(1, 20000));
    h.ImgYYYY.lo = int32_t(pick(0, 9) == 0 ? 1 : pick(1, 20000));
    // One header in four uses a span of 100000; the rest split between 1e9 and 1e14.
    const int64_t span = pick(0, 3) == 0 ? 100000 : pick(0, 1) ? int64_t(1e9) : int64_t(1e14);
    h.GeoSWPX = pick(-span, span);
    h.GeoSWPY = pick(-span, span);
    // One header in six gets NO X equal to SW X, a zero width.
    h.GeoNEPX = pick(0, 5) == 0 ? h.GeoSWPX : pick(-span, span);
    h.GeoNEPY = pick(-span, span);
    h.GeoScaX = pick(0, 3) == 0 ? 0 : pick(1, int64_t(1e11));
    h.GeoScaY = pick(0, 3) == 0 ? 0 : pick(1, int64_t(1e8));
    const std::string unit = units[size_t(pick(0, int64_t(units.size()) - 1))];
    h.GeoNUni = unit;
    double d[27] = {};
    std::string sym;
    // The derived values are fetched directly so doubtful headers are screened out before either
    // side formats a report.
    FIXCoordGetPixelParameters(h, &sym, &d[2], &d[3], &d[4], &d[5], &d[6], &d[7], &d[8], &d[9], &d[10], &d[11],
                               &d[12], &d[13], &d[14], &d[15], &d[16], &d[17], &d[18], &d[19], &d[20], &d[21], &d[22],
                               &d[23], &d[24], &d[25], &d[26]);
    const double extra[6] = {d[3] - d[5], d[4] - d[6], d[7] - d[9], d[8] - d[10], d[23] - d[25], d[24] - d[26]};
    bool doubtful = false;
    // The report prints 8 decimals, so a ninth decimal of 5 may be an exact tie: 2.500000005
    // prints "2.500000005" and that header is skipped. Values of 1e15 or more are not screened for
    // ties.
    const auto check = [&](double v) {
      if (v < 0 && v > -5e-9) doubtful = true;
      char buf[64];
      std::snprintf(buf, sizeof buf, "%.9f", std::fabs(v));
      const std::string t = buf;
      if (std::fabs(v) < 1e15 && t.back() == '5') doubtful = true;  // a possible tie: leave out
    };
    for (int k = 2; k <= 26; ++k) check(d[k]);
    for (double v : extra) check(v);
    if (doubtful) continue;
    ++used;
    // The unit is sent as hex so "" and "  km" survive the space-separated input line.
    std::string hex;
    for (unsigned char ch : h.GeoNUni.str()) {
      char b[3];
      std::snprintf(b, sizeof b, "%02x", ch);
      hex += b;
    }
    input << h.ImgXXXX.lo << ' ' << h.ImgYYYY.lo << ' ' << h.GeoSWPX << ' ' << h.GeoSWPY << ' ' << h.GeoNEPX << ' '
          << h.GeoNEPY << ' ' << h.GeoScaX << ' ' << h.GeoScaY << ' ' << hex << '\n';
    expected += QFDIAGSCGeometryReport(h);
  }
  // The name mixes the gtest seed and an address so concurrent runs are unlikely to share a file.
  const std::filesystem::path in = std::filesystem::temp_directory_path() /
                                   ("geo_report_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                    "_" + std::to_string(reinterpret_cast<uintptr_t>(&rng)) + ".txt");
  std::ofstream(in) << input.str();
  const judge::Verdict v =
      judge::run({"python3", std::string(QUOREL_CORE_TESTS_DIR) + "/QFDIAGSC_report_ref.py", in.string()});
  // Removed before the assertions, so the file goes even when they fail.
  std::filesystem::remove(in);
  ASSERT_TRUE(v.answered());
  const std::string& got = v.out;
  ASSERT_FALSE(got.empty());
  const std::vector<std::string> a = lines(expected), b = lines(got);
  ASSERT_EQ(a.size(), b.size());
  // Each report has 43 lines, so i % 43 + 1 and i / 43 locate the line and the report of a
  // mismatch.
  for (size_t i = 0; i < a.size(); ++i) ASSERT_EQ(a[i], b[i]) << "line " << i % 43 + 1 << " of report " << i / 43;
}
