// Index lists: the reading and writing rules, the sphere conversion and the
// plot-file conversion, both checked also against independent Python.
#include <filesystem>

#include "exchange/terrain/QPSUBEX2.h"
#include "exchange_test_util.h"
#include "platform/dialogs.h"

namespace {

using exchangetest::ExchangeTest;

// Resets the kept parameter records IdxGeoTo3D and IdxToVpa before each test. The commands keep
// their dialog values between calls, so without the reset a test would see whatever an earlier
// test left. The first-call values checked in SphereConversion depend on this reset.
class IndexListTest : public ExchangeTest {
 protected:
  void SetUp() override {
    ExchangeTest::SetUp();
    IdxGeoTo3D = {};
    IdxToVpa = {};
  }
  // Queues the answers in the order the command asks for them: the parameter dialog (radius,
  // decimals, system, separator), the yes/no box for zero lines at segment changes, the source and
  // then the target. The target is always out.xyz, so each call overwrites the previous result.
  void geoTo3D(const std::string& source, double r, double d, double system, double sep, bool zeroLines) {
    hf.paramDialogAnswers.push_back({false, std::array<double, 4>{r, d, system, sep}});
    h->answerBox("Segmentwechselzeile", zeroLines ? platform::kIdYes : platform::kIdNo);
    h->answerOpen(file(source));
    h->answerSave(file("out.xyz"));
    SUBIdxListGeoTo3D();
  }
  // Only an open answer is queued because there is no save dialog. The three plot files are named
  // from the source: pts.xyz gives pts_projx.vpa, pts_projy.vpa and pts_projz.vpa in the source's
  // folder.
  void toVpa(const std::string& source, int fg, int bg, int marks) {
    hf.paramDialogAnswers.push_back({false, std::array<double, 4>{double(fg), double(bg), double(marks), 0}});
    h->answerOpen(source);
    SUBIdxListToVpa();
  }
};

// Only spaces are trimmed, so a line of tabs is Invalid while a line of spaces is Empty. ";"
// starts a comment even after spaces, but "#" is only a separator. A comma always splits fields
// and is never a decimal mark: "4;5;6;2,7" reads index 2, and "1,5 2,5 3 7" reads 1, 5, 2, 5. Four
// fields that hold no number still make a Valid line, with zeros.
TEST(IndexLines, ReadingRules) {
  struct Case {
    const char* line;
    IdxLineKind kind;
    double v[4];
  } cases[] = {
      {"4;5;6;2,7", IdxLineKind::Valid, {4, 5, 6, 2}},
      {"\t\t\t", IdxLineKind::Invalid, {0, 0, 0, 0}},
      {"   ", IdxLineKind::Empty, {0, 0, 0, 0}},
      {"  ; 10 20 30 4", IdxLineKind::Comment, {0, 0, 0, 0}},
      {"*x", IdxLineKind::Comment, {0, 0, 0, 0}},
      {"# 10 20 30 4", IdxLineKind::Valid, {10, 20, 30, 4}},
      {"1,5 2,5 3 7", IdxLineKind::Valid, {1, 5, 2, 5}},
      {"a b c d", IdxLineKind::Valid, {0, 0, 0, 0}},
      {"1 2 3", IdxLineKind::Invalid, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    // v starts unset, so every case also checks that the parser fills all four entries, with zeros
    // when the line is not Valid.
    double v[4];
    std::string trimmed;
    EXPECT_EQ(SUBIdxListParseLine(c.line, v, trimmed), c.kind) << c.line;
    for (int k = 0; k < 4; ++k) EXPECT_EQ(v[k], c.v[k]) << c.line;
  }
}

// The arguments are the values, the valid flag, the decimals and the separator 1 to 6 (tab, space,
// ",", ";", ", ", "; "). The index is rounded half up with no decimals, so 3.6 is written as 4. An
// invalid point writes -9999 for all four fields, with the decimals on X, Y and Z only. With 0
// decimals no point is written, as in "12".
TEST(IndexLines, WritingRules) {
  EXPECT_EQ(SUBIdxListFormatLine({1.5, -2, 0.25, 12}, true, 3, 4), "1.500;-2.000;0.250;12\r\n");
  EXPECT_EQ(SUBIdxListFormatLine({1.5, -2, 0.25, 12}, false, 4, 2), "-9999.0000 -9999.0000 -9999.0000 -9999\r\n");
  EXPECT_EQ(SUBIdxListFormatLine({12.25, -0.5, 100, 7}, true, 2, 5), "12.25, -0.50, 100.00, 7\r\n");
  EXPECT_EQ(SUBIdxListFormatLine({12, 3, 4, 3.6}, true, 0, 1), "12\t3\t4\t4\r\n");
  EXPECT_EQ(SUBIdxListFormatLine({1, 2, 3, 4}, true, 1, 6), "1.0; 2.0; 3.0; 4\r\n");
}

// The first field is the longitude and the second the latitude. R 2 at longitude 0 and latitude 30
// gives X = 2·cos 30° = 1.7321, Y = 0 and Z = 2·sin 30° = 1.0000, written with separator 6, "; ".
TEST_F(IndexListTest, SphereConversion) {
  writeFile("geo.xyz", "0 30 0 5\r\n");
  geoTo3D("geo.xyz", 2, 4, 1, 6, false);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(readFile("out.xyz"), "1.7321; 0.0000; 1.0000; 5\r\n");
  EXPECT_EQ(status(), "Indexlistentransformation geographisch in 3-D XYZ. 1 Zeilen gelesen, 1 gültige Punkte (0 "
                      "ungültige Punkte).");
  // The kept values come back in the next dialog; system 2 negates Z.
  geoTo3D("geo.xyz", 2, 4, 2, 2, false);
  // Only the system changes the sign of Z; separator 2 joins the fields with a single space.
  EXPECT_EQ(readFile("out.xyz"), "1.7321 0.0000 -1.0000 5\r\n");
  // Zero lines before the first point and at each change of index.
  writeFile("seg.xyz", "0 0 0 4\r\n10 0 0 4\r\n; remark\r\n20 0 0 0\r\nbad line\r\n");
  // A zero line is written with no decimals. One is written before the first point, one where
  // index 4 turns to 0, and one before the unreadable line, which is written as a -9999 point. The
  // comment line writes nothing. Longitude 10 at R 1 gives cos 10° = 0.985 and sin 10° = 0.174, so
  // the line reads 1.0 and 0.2 with 1 decimal.
  geoTo3D("seg.xyz", 1, 1, 1, 2, true);
  EXPECT_EQ(readFile("out.xyz"),
            "0 0 0 0\r\n1.0 0.0 0.0 4\r\n1.0 0.2 0.0 4\r\n0 0 0 0\r\n0.9 0.3 0.0 0\r\n0 0 0 0\r\n"
            "-9999.0 -9999.0 -9999.0 -9999\r\n");
  // First values on the first call: R 100, d 4, system and separator 1.
  IdxGeoTo3D = {};
  // A cancelled dialog ends the command before any file dialog, so no open or save answer is
  // queued.
  hf.paramDialogAnswers.push_back({true, std::nullopt});
  SUBIdxListGeoTo3D();
  ASSERT_FALSE(hf.paramDialogs.empty());
  const HFParamDialog& shown = hf.paramDialogs.back().first;
  EXPECT_EQ(shown.caption, "Indexlistentransformation geographisch in 3-D XYZ: Parameterdialog");
  EXPECT_EQ(shown.value[0], 100);
  EXPECT_EQ(shown.value[1], 4);
  EXPECT_EQ(status(), "Indexlistentransformation geographisch in 3-D XYZ: Abgebrochen. ");
  // A missing source: 86 and a status text; the target stays as it was.
  writeFile("out.xyz", "old");
  // The missing source ends the run with code 86 before out.xyz is written, so its old bytes stay.
  geoTo3D("missing.xyz", 1, 1, 1, 1, false);
  EXPECT_EQ(FIXErrCode, 86);
  EXPECT_EQ(readFile("out.xyz"), "old");
}

// Independent Python: the sphere conversion of random points.
const char* kSphereScript = R"(
import math, random
from decimal import Decimal, ROUND_HALF_UP
random.seed(7)
def fmt(v, d):
    q = Decimal(1).scaleb(-d) if d > 0 else Decimal(1)
    s = str(Decimal(v).quantize(q, rounding=ROUND_HALF_UP))
    if s.startswith('-') and set(s[1:]) <= set('0.'):
        s = s[1:]
    return s
R, d = 6371.5, 5
src, out = [], []
for k in range(300):
    lam, phi, idx = random.uniform(-180, 180), random.uniform(-90, 90), random.randint(1, 4)
    src.append('%r %r 0 %d' % (lam, phi, idx))
    l, p = lam / 360 * 6.28318530717958, phi / 360 * 6.28318530717958
    x, y, z = R * math.cos(p) * math.cos(l), R * math.cos(p) * math.sin(l), R * math.sin(p)
    out.append(fmt(x, d) + ',' + fmt(y, d) + ',' + fmt(z, d) + ',' + str(idx))
open('geo.xyz', 'w', newline='').write('\r\n'.join(src) + '\r\n')
open('want.xyz', 'w', newline='').write('\r\n'.join(out) + '\r\n')
)";

// The script writes 300 random points in full precision and the expected lines with exact half-up
// decimal rounding, dropping the minus sign of a rounded zero. The command's output must match it
// byte for byte with separator 3, ",".
TEST_F(IndexListTest, SphereConversionAgreesWithPython) {
  ASSERT_TRUE(runPython(kSphereScript));
  geoTo3D("geo.xyz", 6371.5, 5, 1, 3, false);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(readFile("out.xyz"), readFile("want.xyz"));
}

// Marks are 0, so no FATPIXEL lines are written. The z view uses X and Y as the plane and Z as
// depth. Depth 4 is in front (foreground 200) and depth -4 is behind (background 50). The segment
// is split where depth is 0: t = 4 / (4 − (−4)) = 0.5, so the split point is (4, 2). A blank line
// closes each drawn segment.
TEST_F(IndexListTest, PlotFilesOfTheExample) {
  writeFile("pts.xyz", "0 0 4 1\r\n8 4 -4 1\r\n");
  toVpa(file("pts.xyz"), 200, 50, 0);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(readFile("pts_projz.vpa"),
            "SET COORDMODE 1\r\nLINE  0.0000,0.0000 4.0000,2.0000 200,200,200\r\n"
            "LINE  4.0000,2.0000 8.0000,4.0000 50,50,50\r\n\r\n");
  // Marks, a hidden background, comments, unreadable lines and a change of
  // index that draws nothing.
  writeFile("pts.xyz", "10 20 1 3\r\n! note  \r\n30 40 2 3\r\n1 2\r\n5 5 -1 4\r\n6 6 -1 4\r\n");
  // Background -1 hides the part behind the plane, so the index-4 pair at depth -1 draws nothing.
  // The remark is copied as REM without its trailing spaces. The unreadable fourth line is
  // reported as a REM. The count of 4 valid points and 1 invalid point leaves the comment line
  // out.
  toVpa(file("pts.xyz"), 255, -1, 1);
  EXPECT_EQ(readFile("pts_projz.vpa"),
            "SET COORDMODE 1\r\nREM ! note\r\nFATPIXEL  30.0000,40.0000 255,255,255\r\n"
            "LINE  10.0000,20.0000 30.0000,40.0000 255,255,255\r\n\r\nREM INVALID SEGMENT AT LINE 4\r\n");
  EXPECT_EQ(status(), "Indexlistenkonvertierung in VPA. 6 Zeilen gelesen, 4 gültige Punkte (1 ungültige Punkte).");
  // A first point of index -9999 starts a segment instead of drawing from
  // the origin.
  writeFile("pts.xyz", "1 1 1 -9999\r\n");
  // With a single point, no segment has two ends, so the x file holds only its first line.
  toVpa(file("pts.xyz"), 255, 64, 0);
  EXPECT_EQ(readFile("pts_projx.vpa"), "SET COORDMODE 1\r\n");
  // A dot in a folder name stays in the base name.
  std::filesystem::create_directories(dir / "a.b");
  writeFile("a.b/list", "0 0 1 1\r\n1 1 1 1\r\n");
  toVpa(file("a.b/list"), 255, 64, 0);
  EXPECT_TRUE(std::filesystem::exists(dir / "a.b" / "list_projy.vpa"));
}

// Independent Python: a splitter of segments at the depth plane.
const char* kVpaScript = R"(
import random
from decimal import Decimal, ROUND_HALF_UP
random.seed(11)
def f4(v):
    s = str(Decimal(v).quantize(Decimal('0.0001'), rounding=ROUND_HALF_UP))
    if s.startswith('-') and set(s[1:]) <= set('0.'):
        s = s[1:]
    return s
fg, bg, marks = 255, 64, 1
src = []
for k in range(200):
    src.append('%r %r %r %d' % (random.uniform(-50, 50), random.uniform(-50, 50), random.uniform(-50, 50), k // 7))
open('rnd.xyz', 'w', newline='').write('\r\n'.join(src) + '\r\n')
def views(x, y, z):
    return [(y, z, x), (-x, z, y), (x, y, z)]
out = [['SET COORDMODE 1'] for _ in range(3)]
last, idx = None, None
for line in src:
    x, y, z, i = line.split()
    x, y, z, i = float(x), float(y), float(z), round(float(i))
    now = views(x, y, z)
    if last is not None and i == idx:
        for q in range(3):
            (hp, vp, dp), (hc, vc, dc) = last[q], now[q]
            g = []
            pf, cf = dp >= 0, dc >= 0
            pg = '%d,%d,%d' % ((fg,) * 3 if pf else (bg,) * 3)
            cg = '%d,%d,%d' % ((fg,) * 3 if cf else (bg,) * 3)
            P, C = f4(hp) + ',' + f4(vp), f4(hc) + ',' + f4(vc)
            if pf == cf:
                g.append('FATPIXEL  ' + C + ' ' + cg)
                g.append('LINE  ' + P + ' ' + C + ' ' + pg)
            else:
                D = dp - dc
                if abs(D) < 1e-9: D = 1e-9
                t = dp / D
                S = f4(hp - (hp - hc) * t) + ',' + f4(vp - (vp - vc) * t)
                g.append('FATPIXEL  ' + C + ' ' + cg)
                g.append('LINE  ' + P + ' ' + S + ' ' + pg)
                g.append('LINE  ' + S + ' ' + C + ' ' + cg)
            out[q] += g + ['']
    last, idx = now, i
for q, n in enumerate('xyz'):
    open('want_proj%s.vpa' % n, 'w', newline='').write('\r\n'.join(out[q]) + '\r\n')
)";

// The script changes index every 7 points, so segments break there. Each view maps a point to
// horizontal, vertical and depth: x as (y, z, x), y as (−x, z, y) and z as (x, y, z). Depth 0
// counts as in front. A crossing is split at t = dp / (dp − dc), with a difference below 1e-9
// replaced by 1e-9.
TEST_F(IndexListTest, PlotFilesAgreeWithPython) {
  ASSERT_TRUE(runPython(kVpaScript));
  toVpa(file("rnd.xyz"), 255, 64, 1);
  ASSERT_EQ(FIXErrCode, 0);
  for (const char* n : {"x", "y", "z"})
    EXPECT_EQ(readFile(std::string("rnd_proj") + n + ".vpa"), readFile(std::string("want_proj") + n + ".vpa")) << n;
}

}  // namespace
