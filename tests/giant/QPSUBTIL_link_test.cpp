// Giant images: linking two sources pixel by pixel, through the dispatcher
// keys, judged per pixel and by numpy in single precision.
#include <filesystem>
#include <string>

#include "core/QMSQUEEZ.h"
#include "giant_numpy.h"
#include "giant_test_util.h"
#include "platform/dialogs.h"
#include "tests/judge.h"

namespace {

// Tests the giant-image link commands called by the keys "Riesenbild/<op>", two sources in the
// string arguments and the target in CMDExtraStr1. It checks single-pixel results, that the target
// takes the first source's header and type, that header mismatches are refused in a fixed order
// with their own code, text and one error box, that a target naming a source is refused, that
// arithmetic faults give 86 and a missing source 38. A last test compares every operation with
// numpy and, where it is installed, gdal_calc.
class LinkTest : public GiantTest {
 protected:
  void link(const char* op, const std::string& a, const std::string& b, const std::string& target) {
    std::string key = std::string("Riesenbild/") + op;
    // The target name travels in CMDExtraStr1, not in the Squeeze arguments.
    CMDExtraStr1 = target;
    std::string t = "NIL", s1 = a, s2 = b;
    int32_t i = 0, j = 0, k = 0, l = 0;
    double r1 = 0, r2 = 0;
    Squeeze(key, t, i, j, k, l, r1, r2, s1, s2);
  }
  // A one-band 1 x 1 SINGLE file holding v.
  std::string pixel(const std::string& name, float v) {
    return makeFix(name, 1, 1, 1, "SINGLE", [v](int, int, int) { return v; });
  }
};

TEST_F(LinkTest, SinglePixelOperations) {
  // Dividing by 0 uses 1E-7 as the divisor (2/1E-7 = 2E7); And and Or first round to the nearest
  // integer with ties to even (6,5 → 6, 6 & 3 = 2; 5,5 → 6, 6 | 2 = 6); MAdd is the mean but takes
  // the other side where one side is -9999 and keeps -9999 where both are, whereas Add gives -9999
  // no special treatment.
  const struct { const char* op; float a, b, want; } cases[] = {
      {"Add", 2.5f, 4.0f, 6.5f},          {"Sub", 2.5f, 4.0f, -1.5f},
      {"Mul", 2.5f, 4.0f, 10.0f},         {"Div", 2.0f, 0.0f, 20000000.0f},
      {"Div", 1.0f, 0.0f, 1.0f / 1.0E-7f}, {"And", 6.5f, 3.0f, 2.0f},
      {"Or", 5.5f, 2.0f, 6.0f},           {"Max", 7.0f, 7.0f, 7.0f},
      {"Max", -1.0f, 3.0f, 3.0f},         {"Min", -1.0f, 3.0f, -1.0f},
      {"MAdd", 10.0f, 20.0f, 15.0f},      {"MAdd", -9999.0f, 12.0f, 12.0f},
      {"MAdd", 12.0f, -9999.0f, 12.0f},   {"MAdd", -9999.0f, -9999.0f, -9999.0f},
      {"Add", -9999.0f, 1.0f, -9998.0f}};
  for (const auto& c : cases) {
    const std::string a = pixel("a.fix", c.a), b = pixel("b.fix", c.b);
    link(c.op, a, b, file("t.fix"));
    ASSERT_EQ(FIXErrCode, 0) << c.op;
    EXPECT_EQ(status(), "Riesenbild verknüpfen: Fertig.");
    EXPECT_EQ(readFix(file("t.fix")).at(1, 1), c.want) << c.op << " " << c.a << " " << c.b;
  }
}

TEST_F(LinkTest, TargetTakesSourceOnesHeaderAndType) {
  const std::string a = makeFix("a.fix", 5, 4, 2, "BYTE", [](int x, int y, int b) { return x + y + b; });
  const std::string b = makeFix("b.fix", 5, 4, 2, "SINGLE", [](int x, int, int) { return x * 0.5; });
  link("Add", a, b, file("t.fix"));
  ASSERT_EQ(FIXErrCode, 0);
  const Image t = readFix(file("t.fix"));
  const Image s = readFix(a);
  EXPECT_EQ(t.h.ImgDTyp, s.h.ImgDTyp);
  EXPECT_EQ(t.h.ComTitl, s.h.ComTitl);
  EXPECT_EQ(t.h.GeoNEPX, s.h.GeoNEPX);
  // x + y + b = 7 in BYTE plus x × 0,5 = 1,5 gives 8,5, stored as 8.
  EXPECT_EQ(t.at(3, 2, 2), 8.0f);  // 8.5 stored as BYTE, halves to even
}

// The header tests in their order, each with its text, code and the central
// report; no target is made.
TEST_F(LinkTest, MismatchesAreRefusedInOrder) {
  const std::string a = makeFix("a.fix", 5, 4, 1, "SINGLE", [](int, int, int) { return 1; });
  // Each case differs from a in the item named by its text; w.fix differs in everything, yet width
  // is checked first. Every refusal opens exactly one box and writes no target.
  const struct { const char* name; int X, Y, B; double sx; int code; const char* text; } cases[] = {
      {"w.fix", 6, 5, 2, 7, 67, "Riesenbilder verknüpfen: Bilder haben ungleiche Breite. Abbruch."},
      {"h.fix", 5, 5, 2, 7, 68, "Riesenbilder verknüpfen: Bilder haben ungleiche Höhe. Abbruch."},
      {"n.fix", 5, 4, 2, 7, 54, "Riesenbilder verknüpfen: Bilder haben ungleiche Bandanzahlen. Abbruch."},
      {"g.fix", 5, 4, 1, 7, 69, "Riesenbilder verknüpfen: Bilder haben ungleiche Geokoordinaten. Abbruch."}};
  int boxes = 0;
  for (const auto& c : cases) {
    const std::string b = makeFix(c.name, c.X, c.Y, c.B, "SINGLE", [](int, int, int) { return 1; }, c.sx);
    h->answerBox("QUOREL - Fehlerbehandlung", platform::kIdOK);
    link("Sub", a, b, file("t.fix"));
    EXPECT_EQ(FIXErrCode, c.code) << c.name;
    EXPECT_TRUE(said(c.text)) << c.name;
    EXPECT_EQ(static_cast<int>(h->boxes().size()), ++boxes);
    EXPECT_FALSE(std::filesystem::exists(file("t.fix")));
  }
}

TEST_F(LinkTest, TargetNamingASourceIsRefused) {
  const std::string a = makeFix("a.fix", 5, 4, 1, "SINGLE", [](int x, int, int) { return x; });
  const std::string b = makeFix("b.fix", 5, 4, 1, "SINGLE", [](int, int y, int) { return y; });
  h->answerBox("QUOREL - Fehlerbehandlung", platform::kIdOK);
  // The "/./" spelling still names b.fix, so it is refused with 13 and b keeps its values.
  link("Add", a, b, dir.string() + "/./b.fix");
  EXPECT_EQ(FIXErrCode, 13);
  ASSERT_EQ(h->boxes().size(), 1u);
  EXPECT_EQ(readFix(b).at(5, 4), 4.0f);  // untouched
}

TEST_F(LinkTest, FaultsBecome86) {
  const struct { const char* op; float a, b; } cases[] = {
      {"And", 3.0e9f, 1.0f}, {"Or", 1.0f, -3.0e9f}, {"Mul", 3.0e38f, 10.0f}};
  for (const auto& c : cases) {
    const std::string a = pixel("a.fix", c.a), b = pixel("b.fix", c.b);
    h->answerBox("QUOREL - Fehlerbehandlung", platform::kIdOK);
    link(c.op, a, b, file("t.fix"));
    EXPECT_EQ(FIXErrCode, 86) << c.op;
  }
  const std::string a = pixel("a.fix", 1);
  h->answerBox("QUOREL - Fehlerbehandlung", platform::kIdOK);
  link("Add", a, file("missing.fix"), file("t.fix"));
  EXPECT_EQ(FIXErrCode, 38);
  EXPECT_TRUE(said("Riesenbilder verknüpfen: Fehler beim Mounten des Quellbildes 2 " + file("missing.fix")));
}

TEST_F(LinkTest, OperationsMatchNumpyAndGdalCalc) {
  QUOREL_NEED_JUDGES(.python = {"osgeo.gdal", "numpy"});
  makeFix("a.fix", 37, 11, 2, "SINGLE", [](int x, int y, int b) { return x * 1.37 - y * 2.11 + b; });
  makeFix("b.fix", 37, 11, 2, "SINGLE", [](int x, int y, int b) { return (x % 5 == 0) ? 0.0 : y * 0.73 - x + b * 3; });
  const char* ops[] = {"Add", "Sub", "Mul", "Div", "And", "Or", "Max", "Min", "MAdd"};
  for (const char* op : ops) {
    link(op, file("a.fix"), file("b.fix"), file(std::string("t_") + op + ".fix"));
    ASSERT_EQ(FIXErrCode, 0) << op;
  }
  const bool calc = QUOREL_HAVE_JUDGES(.tools = {"gdal_calc.py"});
  // The expectations restate the rules in float32: rint for And and Or, 1E-7 for zero divisors,
  // and the mean for MAdd; b is 0 wherever x is a multiple of 5, so Div meets that case.
  std::string py = giantNumpyPrelude() +
                   "A = load(d + '/a.fix', 37, 11, 2); B = load(d + '/b.fix', 37, 11, 2)\n"
                   "ia = np.rint(A).astype(np.int64); ib = np.rint(B).astype(np.int64)\n"
                   "want = {'Add': A + B, 'Sub': A - B, 'Mul': A * B,\n"
                   "  'Div': A / np.where(B == 0, np.float32(1e-7), B),\n"
                   "  'And': (ia & ib).astype(np.float32), 'Or': (ia | ib).astype(np.float32),\n"
                   "  'Max': np.where(B > A, B, A), 'Min': np.where(B < A, B, A), 'MAdd': (A + B) / np.float32(2)}\n"
                   "for op, w in want.items():\n"
                   "  check(op, np.array_equal(load(d + '/t_%s.fix' % op, 37, 11, 2), w.astype(np.float32)))\n";
  // gdal_calc checks band 1 of Add, Sub and Mul, and only when the tool is present.
  if (calc) {
    // gdal_calc on the same VRT bands, band 1, for the three plain operations.
    py += "import subprocess, os\n"
          "for op, ex in (('Add', 'A+B'), ('Sub', 'A-B'), ('Mul', 'A*B')):\n"
          "  for n, arr in (('A', A), ('B', B)):\n"
          "    drv = gdal.GetDriverByName('GTiff'); t = drv.Create(d + '/%s.tif' % n, 37, 11, 1, gdal.GDT_Float32)\n"
          "    t.GetRasterBand(1).WriteArray(arr[0]); t = None\n"
          "  subprocess.run(['gdal_calc.py', '--quiet', '-A', d + '/A.tif', '-B', d + '/B.tif', '--type=Float32',\n"
          "                  '--outfile=' + d + '/c.tif', '--overwrite', '--calc=' + ex], check=True,\n"
          "                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)\n"
          "  c = gdal.Open(d + '/c.tif').ReadAsArray()\n"
          "  check('calc ' + op, np.array_equal(c, load(d + '/t_%s.fix' % op, 37, 11, 2)[0]))\n";
  }
  py += giantNumpyEnd();
  writeFile("l.py", py);
  // The script prints "bad []" when no operation failed its check.
  EXPECT_EQ(run({"python3", file("l.py"), dir.string()}), "bad []\n");
}

}  // namespace
