// The cubic coefficient table: direct solve, lookup, checks, code texts, and
// the generated table against numpy and GDAL, its file, load and unload.
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "matlib/MATLIB.h"
#include "terrain/QPSUBCCT.h"
#include "tests/terrain/terrain_test_util.h"
#include "tests/judge.h"

namespace {

namespace fs = std::filesystem;

// Fixture for the coefficient table in store 23: each test starts with no table loaded, code 0 and
// an empty code text, and clears CCTTableLoaded again before the base teardown.
class CctTest : public terraintest::TerrainTest {
 protected:
  void SetUp() override {
    TerrainTest::SetUp();
    CCTTableLoaded = false;
    CCTCode = 0;
    CCTCodeText.clear();
    MATZidDigits = 0;
  }
  void TearDown() override {
    CCTTableLoaded = false;
    TerrainTest::TearDown();
  }
  // Store 23 shaped as the table, tagged, with the entry of gaps (g1, g2, g3).
  static void fakeTable() {
    // 100 columns, 10100 rows and 3 bands: column g1 and row 100*g3+g2 address one gap triple with
    // each gap in 1..100, so rows reach 100*100+100 = 10100.
    RMMat[23].redimImage(100, 10100, 3);
    RMHeader[23].ComNote = kCctTag;
    // Marked occupied and tagged so that SUBCctCheckTable reports 1 without a generated table, as
    // TableCheckAndCodeTexts expects.
    RMOccupied[23] = -1;
    CCTTableLoaded = true;
  }
  // Solves heights 0, 1, 2, 3 at positions 0, g1, g1+g2, g1+g2+g3 and stores B, C, D in bands 1..3
  // of that entry; A is not stored, since a cubic through height 0 at position 0 has A = 0. For
  // example, (10, 20, 30) fills column 10, row 3020.
  static void putEntry(int g1, int g2, int g3) {
    double A = 0, B = 0, C = 0, D = 0;
    float h[4] = {0, 1, 2, 3};
    float x[4] = {0, float(g1), float(g1 + g2), float(g1 + g2 + g3)};
    SUBCctSolveCubic(h[0], h[1], h[2], h[3], x[0], x[1], x[2], x[3], A, B, C, D);
    RMMat[23].at(g1, 100 * g3 + g2, 1) = float(B);
    RMMat[23].at(g1, 100 * g3 + g2, 2) = float(C);
    RMMat[23].at(g1, 100 * g3 + g2, 3) = float(D);
  }
  // Runs the point check and returns the code it leaves in CCTCode.
  static int check(float h1, float h2, float h3, float h4, float x1, float x2, float x3, float x4) {
    SUBCctCheckPoints(h1, h2, h3, h4, x1, x2, x3, x4);
    return CCTCode;
  }
};

TEST_F(CctTest, SolvePassesThroughThePointsClampsAndRefusesQuietly) {
  float h[4] = {0, 1, 2, 3}, x[4] = {0, 10, 30, 60};
  double A = 0, B = 0, C = 0, D = 0;
  // Unit height steps at gaps 10, 20, 30: the cubic must pass through all four support points to
  // within 1e-9.
  SUBCctSolveCubic(h[0], h[1], h[2], h[3], x[0], x[1], x[2], x[3], A, B, C, D);
  ASSERT_EQ(FIXErrCode, 0);
  for (int i = 0; i < 4; ++i) {
    const double t = x[i];
    EXPECT_NEAR(A + B * t + C * t * t + D * t * t * t, h[i], 1e-9);
  }
  // Points squeezed together: a steep cubic, its coefficients held to 1E18.
  float hs[4] = {0, 1, 2, 4}, xs[4] = {0, 1e-7f, 2e-7f, 3e-7f};
  SUBCctSolveCubic(hs[0], hs[1], hs[2], hs[3], xs[0], xs[1], xs[2], xs[3], A, B, C, D);
  EXPECT_EQ(D, 1e18);
  EXPECT_LT(C, 0.0);
  // Two support points at one position: a singular system, passed to the
  // inversion as it is; whatever comes back is clamped, no fault.
  float xe[4] = {0, 0, 2, 3};
  SUBCctSolveCubic(hs[0], hs[1], hs[2], hs[3], xe[0], xe[1], xe[2], xe[3], A, B, C, D);
  EXPECT_EQ(FIXErrCode, 0);
  for (double v : {A, B, C, D}) EXPECT_LE(std::fabs(v), 1e18);
}

TEST_F(CctTest, LookupReadsTheRoundedGapsEntryAndShiftsIt) {
  fakeTable();
  putEntry(10, 20, 30);
  // Unshifted, unscaled: exactly the entry.
  float h1 = 0, h2 = 1, h3 = 2, h4 = 3, x1 = 0, x2 = 10, x3 = 30, x4 = 60, A = 9, B, C, D;
  // With x1 = 0, h1 = 0 and a height step of 1, the entry comes back as stored; A starts at 9, so
  // the expected 0 shows the lookup wrote it.
  SUBCctLookup(h1, h2, h3, h4, x1, x2, x3, x4, A, B, C, D);
  EXPECT_EQ(A, 0.0f);
  EXPECT_EQ(B, RMMat[23].at(10, 3020, 1));
  EXPECT_EQ(C, RMMat[23].at(10, 3020, 2));
  EXPECT_EQ(D, RMMat[23].at(10, 3020, 3));
  // Shifted to 5 and scaled by 10: the direct solve's cubic to single precision.
  h1 = 100, h2 = 110, h3 = 120, h4 = 130, x1 = 5, x2 = 15, x3 = 35, x4 = 65;
  SUBCctLookup(h1, h2, h3, h4, x1, x2, x3, x4, A, B, C, D);
  double a, b, c, d;
  SUBCctSolveCubic(h1, h2, h3, h4, x1, x2, x3, x4, a, b, c, d);
  // Tolerance is 1e-5 of each coefficient from the double-precision direct solve.
  EXPECT_NEAR(A, a, 1e-5 * std::fabs(a));
  EXPECT_NEAR(B, b, 1e-5 * std::fabs(b));
  EXPECT_NEAR(C, c, 1e-5 * std::fabs(c));
  EXPECT_NEAR(D, d, 1e-5 * std::fabs(d));
  // Equal height steps and whole gaps: lookup and solve agree to single precision.
  struct Gaps {
    int g1, g2, g3;
    float x1, h1, step;
  };
  // The triples cover both ends of the 1..100 gap range, negative positions and negative height
  // steps; each case writes its own entry first.
  for (const Gaps& q : {Gaps{1, 1, 1, 0, 0, 1}, Gaps{3, 40, 7, -12, 250, -10}, Gaps{100, 100, 100, 30, 5, 2.5f},
                        Gaps{57, 2, 99, 7.5f, 1000, 20}, Gaps{5, 17, 1, 0, -30, 5}}) {
    SCOPED_TRACE(::testing::Message() << q.g1 << " " << q.g2 << " " << q.g3);
    putEntry(q.g1, q.g2, q.g3);
    float hh[4], xx[4];
    for (int i = 0; i < 4; ++i) hh[i] = q.h1 + q.step * i;
    xx[0] = q.x1, xx[1] = q.x1 + q.g1, xx[2] = xx[1] + q.g2, xx[3] = xx[2] + q.g3;
    SUBCctLookup(hh[0], hh[1], hh[2], hh[3], xx[0], xx[1], xx[2], xx[3], A, B, C, D);
    SUBCctSolveCubic(hh[0], hh[1], hh[2], hh[3], xx[0], xx[1], xx[2], xx[3], a, b, c, d);
    // Compared as profiles over the support span, relative to the heights.
    for (int i = 0; i <= 20; ++i) {
      // 21 evenly spaced points from x1 to x4, so the values of the two cubics are compared rather
      // than their coefficients.
      const double t = xx[0] + (xx[3] - xx[0]) * i / 20.0;
      const double vl = A + B * t + C * t * t + D * t * t * t, vs = a + b * t + c * t * t + d * t * t * t;
      // The tolerance grows with the height span and the shift. For gaps (3, 40, 7) with h1 = 250,
      // step -10 and x1 = -12, it is 2e-5 * (250 + 40) * (1 + 1.2) ≈ 0.0128.
      EXPECT_NEAR(vl, vs, 2e-5 * (std::fabs(q.h1) + 4 * std::fabs(q.step)) * (1 + std::fabs(q.x1) / 10)) << t;
    }
  }
  // Halves to even: gaps 2.5, 1.5, 99.5 read column 2, row 10002.
  RMMat[23].at(2, 10002, 1) = 4;
  RMMat[23].at(2, 10002, 2) = 5;
  RMMat[23].at(2, 10002, 3) = 6;
  h1 = 0, h2 = 1, x1 = 0, x2 = 2.5f, x3 = 4, x4 = 103.5f;
  SUBCctLookup(h1, h2, h3, h4, x1, x2, x3, x4, A, B, C, D);
  EXPECT_EQ(B, 4.0f);
  EXPECT_EQ(C, 5.0f);
  EXPECT_EQ(D, 6.0f);
  // An entry beyond the table is a fault, never a read outside the array.
  x2 = 500;
  A = B = C = D = 3;
  SUBCctLookup(h1, h2, h3, h4, x1, x2, x3, x4, A, B, C, D);
  EXPECT_EQ(FIXErrCode, 86);
  EXPECT_EQ(B, 3.0f);
}

// Each row breaks one or more point rules; where several are broken, the expected code shows which
// rule wins. The last row, with gaps 1.4, 2 and 3, passes with 1.
TEST_F(CctTest, PointCheckOrder) {
  struct Case {
    float h[4], x[4];
    int code;
  };
  // For example, x = {0, 10, 20, 121} has x4-x3 = 101 and must give -4, the text for (x4-x3) >
  // 100, while x = {0, 10, 20, 20} has x4-x3 = 0 and must give -7.
  const Case cases[] = {
      {{5, 5, 5, 5}, {0, 0, 0, 0}, 2},         {{10, 20, 25, 30}, {0, 1, 2, 3}, -11},
      {{0, 1, 2, 4}, {0, 1, 2, 3}, -10},       {{0, 1, 3, 4}, {0, 1, 2, 3}, -11},
      {{0, 1, 2, 3}, {0, 50, 50, 250}, -8},    {{0, 1, 2, 3}, {0, 0, 200, 200.5f}, -9},
      {{0, 1, 2, 3}, {0, 101, 151, 151.3f}, -6}, {{0, 1, 2, 3}, {0, 150, 150.5f, 160.5f}, -6},
      {{0, 1, 2, 3}, {0, 10, 20, 20.5f}, -1},  {{0, 1, 2, 3}, {0, 10, 20, 20}, -7},
      {{0, 1, 2, 3}, {0, 10, 111, 120}, -5},   {{0, 1, 2, 3}, {0, 10, 20, 121}, -4},
      {{0, 1, 2, 3}, {0, -2, 20, 30}, -3},     {{0, 1, 2, 3}, {0, 10, 9, 30}, -2},
      {{0, 1, 2, 3}, {0, 1.4f, 3.4f, 6.4f}, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.x[1] << " " << k.x[2] << " " << k.x[3] << " code " << k.code);
    EXPECT_EQ(check(k.h[0], k.h[1], k.h[2], k.h[3], k.x[0], k.x[1], k.x[2], k.x[3]), k.code);
  }
}

TEST_F(CctTest, TableCheckAndCodeTexts) {
  // After SetUp no table is loaded: -19.
  SUBCctCheckTable();
  EXPECT_EQ(CCTCode, -19);
  fakeTable();
  SUBCctCheckTable();
  EXPECT_EQ(CCTCode, 1);
  // A different tag on a well-shaped, occupied store gives -16.
  RMHeader[23].ComNote = "0100$QRL$CCT$TAX";
  SUBCctCheckTable();
  EXPECT_EQ(CCTCode, -16);
  // With the wrong tag kept, 10000 rows instead of 10100 is reported as -17, and freeing the store
  // then as -18, so each later check takes precedence over the faults already present.
  RMMat[23].redimImage(100, 10000, 3);
  SUBCctCheckTable();
  EXPECT_EQ(CCTCode, -17);
  RMOccupied[23] = 0;
  SUBCctCheckTable();
  EXPECT_EQ(CCTCode, -18);

  // Codes without a text of their own: positive ones get only the unknown-code text, negative ones
  // also get the closing "Kein CCT möglich", and 0 has its own text.
  const std::pair<int, const char*> texts[] = {
      {1, "CCT-Code 1: CCT bereit."},
      {-4, "CCT-Code -4: (x4-x3) > 100. Kein CCT möglich"},
      {-7, "CCT-Code -7: (x4-x3) = 0. Keine Lösung. Kein CCT möglich"},
      {-19, "CCT-Code -19: Tabelle ist nicht geladen. Kein CCT möglich"},
      {0, "CCT-Code 0: Kein CCT-Testergebnis."},
      {5, "CCT-Code 5: Unbekannter CCT-Code."},
      {7, "CCT-Code 7: Unbekannter CCT-Code."},
      {-12, "CCT-Code -12: Unbekannter CCT-Code. Kein CCT möglich"},
  };
  for (const auto& [code, text] : texts) {
    CCTCode = code;
    SUBCctCodeText();
    EXPECT_EQ(CCTCodeText, text);
  }
}

// The whole table is generated once into a scratch folder and checked there.
class CctGenerated : public CctTest {
 protected:
  // One folder per process id, shared by every test of the suite and removed with all its contents
  // after the last test.
  static void SetUpTestSuite() {
    dir_ = fs::temp_directory_path() / ("quorel_cct_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  static void TearDownTestSuite() { fs::remove_all(dir_); }
  void SetUp() override {
    CctTest::SetUp();
    // Each test runs with the scratch folder as its current directory, so QCTab100.fix and the
    // judge's files land there; TearDown restores the previous directory before the base teardown.
    old_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(old_);
    CctTest::TearDown();
  }
  static inline fs::path dir_;
  fs::path old_;
};

TEST_F(CctGenerated, GenerateMatchesNumpyAndGdalThenLoadsAndUnloads) {
  // Generates all 100*100*100 = 1000000 gap triples; the status log must show the progress text at
  // solution 100 and at the last solution.
  SUBCctGenerate();
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_TRUE(CCTTableLoaded);
  EXPECT_EQ(hf.text2.text(), "CCT-Tabelle berechnet, in Bildspeicher 23 und in Fixbild QCTab100.fix gespeichert: Fertig.");
  EXPECT_TRUE(statusLogContains("CCT-Tabellengenerierung: Lösung 100/1000000 wird berechnet ..."));
  EXPECT_TRUE(statusLogContains("CCT-Tabellengenerierung: Lösung 1000000/1000000 wird berechnet ..."));
  EXPECT_EQ(RMFileName[23], "Arbeitsspeicher für CCT-Tabelle");
  EXPECT_EQ(RMOccupied[23], -1);
  EXPECT_EQ(hf.shownStores.size(), 21u);
  EXPECT_EQ(RMHeader[23].ComNote.str().substr(0, 16), kCctTag);
  EXPECT_EQ(RMHeader[23].RadMode.str().substr(0, 3), "RGB");
  EXPECT_EQ(fixCur(RMHeader[23].RadBLev), 0.01);
  EXPECT_EQ(fixCur(RMHeader[23].RadWLev), -0.01);
  SUBCctCheckTable();
  EXPECT_EQ(CCTCode, 1);
  // Column 20, row 705 = 100*7 + 5: gaps 20, 5, 7, positions 0, 20, 25, 32, heights 0..3. The
  // stored floats must equal the exact rational coefficients rounded to single precision.
  EXPECT_EQ(RMMat[23].at(20, 705, 1), float(-4001.0 / 16800.0));
  EXPECT_EQ(RMMat[23].at(20, 705, 2), float(2367.0 / 112000.0));
  EXPECT_EQ(RMMat[23].at(20, 705, 3), float(-113.0 / 336000.0));
  // Row 100 lies below the first triple row 101, so it holds no entry and stays 0.
  EXPECT_EQ(RMMat[23].at(20, 100, 1), 0.0f);

  // The memory table as raw bands for the outside judge.
  {
    // Rows 101..10100 of each band, written as 400 bytes from column 1, so each row's 100 floats
    // are read as one run; this gives the 3 x 10000 x 100 layout the script reshapes.
    std::ofstream raw("mem.f32", std::ios::binary);
    for (int b = 1; b <= 3; ++b)
      for (int64_t y = 101; y <= 10100; ++y) raw.write(reinterpret_cast<const char*>(&RMMat[23].at(1, y, b)), 400);
  }
  // The script solves every 4x4 Vandermonde system in double precision and rounds the results to
  // float32. It accepts a stored value within 1e-9 of the largest magnitude among its pixel's
  // three bands. It then reads QCTab100.fix through a raw-band VRT and compares the file rows
  // after the first 100 with the memory table, and those first 100 rows with zero.
  const std::string script = R"PY(
import numpy as np
from osgeo import gdal
mem = np.fromfile('mem.f32', dtype=np.float32).reshape(3, 10000, 100)
g = np.arange(1, 101, dtype=np.float64)
g1, g2, g3 = np.meshgrid(g, g, g, indexing='ij')
x = np.stack([np.zeros_like(g1), g1, g1 + g2, g1 + g2 + g3], axis=-1)
M = np.stack([np.ones_like(x), x, x**2, x**3], axis=-1)
c = np.linalg.solve(M, np.broadcast_to(np.array([0., 1, 2, 3]), x.shape)[..., None])[..., 0]
ref = np.zeros((3, 10000, 100))
for b in range(3):
    # rows 100*g3 + g2 (101..10100 -> index - 101), column g1
    ref[b, (100 * g3 + g2 - 101).astype(int), (g1 - 1).astype(int)] = c[..., b + 1]
ref = ref.astype(np.float32).astype(np.float64)
scale = np.abs(ref).max(axis=0)
bad = np.abs(mem - ref) > 1e-9 * np.maximum(scale, 1e-300)
print('numpy mismatches', int(bad.sum()))
# The file through GDAL: a 512-byte header, then each band's 10100 image rows
# of 100 floats, padded to 416 bytes.
vrt = '''<VRTDataset rasterXSize="100" rasterYSize="10100">''' + ''.join(
 f'''<VRTRasterBand dataType="Float32" band="{b+1}" subClass="VRTRawRasterBand">
 <SourceFilename relativeToVRT="1">QCTab100.fix</SourceFilename>
 <ImageOffset>{512 + b * 10100 * 416}</ImageOffset><PixelOffset>4</PixelOffset><LineOffset>416</LineOffset>
 <ByteOrder>LSB</ByteOrder></VRTRasterBand>''' for b in range(3)) + '</VRTDataset>'
open('t.vrt', 'w').write(vrt)
ds = gdal.Open('t.vrt')
fil = np.stack([ds.GetRasterBand(b + 1).ReadAsArray() for b in range(3)])
print('file rows', fil.shape[1])
print('file mismatches', int((fil[:, 100:, :] != mem).sum()), int((fil[:, :100, :] != 0).sum()))
)PY";
  std::ofstream("judge.py") << script;
  // The run only has to answer; the two zero-mismatch lines are then searched in its output, which
  // is printed in full on failure.
  const judge::Verdict v = judge::run({"python3", "judge.py"});
  ASSERT_TRUE(v.answered());
  const std::string all = v.out;
  EXPECT_NE(all.find("numpy mismatches 0"), std::string::npos) << all;
  EXPECT_NE(all.find("file mismatches 0 0"), std::string::npos) << all;

  // Loading while the table is there only says so.
  SUBCctLoad();
  EXPECT_EQ(hf.text2.text(), "CCT-Tabelle laden: Tabelle befindet sich bereits in Bildspeicher 23");

  // Unload, then load from another folder by the chosen file's path.
  SUBCctUnload();
  EXPECT_FALSE(CCTTableLoaded);
  EXPECT_EQ(RMOccupied[23], 0);
  // Unloading leaves store 23 unoccupied, with an array of size 1.
  EXPECT_EQ(RMMat[23].size(), 1);
  EXPECT_EQ(hf.text2.text(), "CCT-Tabelle entladen: Bildspeicher 23 gelöscht, entladen und freigegeben.");
  fs::create_directories(dir_ / "elsewhere");
  // The file is moved out of the current folder, so the load can find it only through the path the
  // open dialog answers with.
  fs::rename(dir_ / "QCTab100.fix", dir_ / "elsewhere" / "QCTab100.fix");
  h->answerOpen((dir_ / "elsewhere" / "QCTab100.fix").string());
  SUBCctLoad();
  ASSERT_EQ(FIXErrCode, 0);
  // Loading from another folder must not leave the current directory changed.
  EXPECT_EQ(fs::current_path(), dir_);
  EXPECT_TRUE(CCTTableLoaded);
  EXPECT_EQ(hf.text2.text(), "CCT-Tabelle aus Datei QCTab100.fix in Bildspeicher 23 geladen: Fertig.");
  SUBCctCheckTable();
  EXPECT_EQ(CCTCode, 1);
  EXPECT_EQ(RMMat[23].at(20, 705, 3), float(-113.0 / 336000.0));
  EXPECT_EQ(RMFileName[23], "Arbeitsspeicher für CCT-Tabelle");

  // A truncated table file: the reader's refusal, the store keeps its table
  // and header, the table is no longer in use.
  const FIXHeader before = RMHeader[23];
  // 512 header bytes plus 1000 data bytes, far short of the 3 * 10100 * 416 bytes of band rows the
  // file had.
  fs::resize_file(dir_ / "elsewhere" / "QCTab100.fix", 512 + 1000);
  // Cleared so the load reads the file instead of only reporting that the table is already
  // present.
  CCTTableLoaded = false;
  h->answerOpen((dir_ / "elsewhere" / "QCTab100.fix").string());
  SUBCctLoad();
  EXPECT_NE(FIXErrCode, 0);
  EXPECT_FALSE(CCTTableLoaded);
  EXPECT_EQ(hf.text2.text(), "CCT-Tabelle aus Datei QCTab100.fix in Bildspeicher 23 geladen: Fehlercode " +
                                 std::to_string(FIXErrCode));
  EXPECT_TRUE(RMHeader[23] == before);
  // The array keeps its row bound of 10116, 16 above the 10100 table rows.
  EXPECT_EQ(RMMat[23].yhi(), 10116);
}

TEST_F(CctGenerated, CancelledDialogAsksAndAbortLeavesNoFile) {
  // With no QCTab100.fix in the current folder and the open dialog cancelled, the load must ask
  // whether to compute the table.
  fs::remove(dir_ / "QCTab100.fix");
  // Cancelled dialog: the question; No ends.
  h->cancelDialog();
  h->answerBox("CCT-Tabelle erzeugen", platform::kIdNo);
  SUBCctLoad();
  // Exactly one box, with Yes, No and Cancel; the answer No loads nothing and leaves store 23
  // free.
  ASSERT_EQ(h->boxes().size(), 1u);
  EXPECT_EQ(h->boxes()[0].buttons, platform::kMbYesNoCancel);
  EXPECT_EQ(h->boxes()[0].prompt,
            "Das CCT-Bild QCTab100.fix wurde nicht gefunden.\r\n\r\n(Hinweis: Es befindet sich meist auf der "
            "Installations-CD von Quorel)\r\n\r\nSoll QCTab100.fix neu berechnet werden?\r\n\r\n");
  EXPECT_FALSE(CCTTableLoaded);
  EXPECT_EQ(RMOccupied[23], 0);

  // A file without the tag: Yes generates, aborted at the third poll.
  {
    // A 2 x 2 one-band file written without the table tag; choosing it leads to the same question,
    // and Yes starts the generation.
    FIXHeader hdr;
    int32_t X = 2, Y = 2;
    uint8_t nb = 1;
    FIXHdrInit(hdr, X, Y, nb, 1, "SIN");
    ImageMatrix m;
    FIXMatClear(hdr, m, GLBBandZero);
    FIXMatWrite(hdr, m, (dir_ / "other.fix").string());
  }
  h->answerOpen((dir_ / "other.fix").string());
  h->answerBox("CCT-Tabelle erzeugen", platform::kIdYes);
  // Abort at the poll after the 300th solution.
  for (int n = 1; n <= 2000; ++n)
    h->onDoEvents(n, [this] {
      if (hf.text2.text().find("Lösung 300/") != std::string::npos) FIXAbortSignal = -1;
    });
  SUBCctLoad();
  // The abort leaves code 90, clears FIXAbortSignal and records it in GLBAbortSeen. No file is
  // written, but the rows filled before the abort stay in store 23.
  EXPECT_EQ(FIXErrCode, 90);
  EXPECT_EQ(FIXAbortSignal, 0);
  EXPECT_EQ(GLBAbortSeen, -1);
  EXPECT_FALSE(CCTTableLoaded);
  EXPECT_EQ(hf.text2.text(), "CCT-Tabellengenerierung: abgebrochen.");
  EXPECT_FALSE(fs::exists(dir_ / "QCTab100.fix"));
  EXPECT_NE(RMMat[23].at(1, 10003, 1), 0.0f);  // g1 = 1, g2 = 3 written
  EXPECT_EQ(RMMat[23].at(1, 10004, 1), 0.0f);  // g2 = 4 not
  // The partly filled store does not count as loaded, so the check reports -19.
  SUBCctCheckTable();
  EXPECT_EQ(CCTCode, -19);

  // Store 23 replaced while the events run: 86, no file.
  GLBAbortSeen = 0;
  for (int n = 1; n <= 2000; ++n)
    h->onDoEvents(n, [this] {
      // Reshaping store 23 to 5 x 5 x 1 at solution 200 must end the generation with 86, without
      // loading the table or writing the file.
      if (hf.text2.text().find("Lösung 200/") != std::string::npos) RMMat[23].redimImage(5, 5, 1);
    });
  SUBCctGenerate();
  EXPECT_EQ(FIXErrCode, 86);
  EXPECT_FALSE(CCTTableLoaded);
  EXPECT_FALSE(fs::exists(dir_ / "QCTab100.fix"));
}

}  // namespace
