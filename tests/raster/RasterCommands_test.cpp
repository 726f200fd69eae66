/*
 * Tests that the raster commands bound by rasterBindCommands can be found by key and run through
 * their bound procedures, using the fixture's parameter fields as input and output. Each check
 * looks at the stores the command writes and the status text it leaves. Around every test the
 * fixture unbinds all commands and clears the outer-border hook, so no binding carries over from
 * one test to the next. The last test goes through the Squeeze dispatcher after core commands are
 * bound too, and checks that a trapped overflow's code and description end with the command that
 * raised it.
 */
#include <fstream>
#include <string>

#include "core/HP.h"
#include "core/QMSQUEEZ.h"
#include "core/QPSUBDAT.h"
#include "platform/fault.h"
#include "matlib/MATLIB.h"
#include "raster/QPSUBRES.h"
#include "raster/RasterCommands.h"
#include "raster_test_util.h"

namespace {

using rastertest::noise;

class CommandsTest : public rastertest::RasterTest {
 protected:
  // Unbinding and clearing the hook before binding means the hook seen later comes from
  // rasterBindCommands alone.
  void SetUp() override {
    RasterTest::SetUp();
    CMDUnbindAll();
    CMDOuterBorderHook = nullptr;
    rasterBindCommands();
  }
  void TearDown() override {
    CMDUnbindAll();
    CMDOuterBorderHook = nullptr;
    RasterTest::TearDown();
  }
  // Runs the procedure bound to the key with these parameters.
  void run(const char* key) {
    // A negative index means the key is unbound; the ASSERT returns from run, so the command is
    // skipped.
    const int index = CMDFindKey(key);
    ASSERT_GE(index, 0) << key;
    const CMDProcedure* proc = CMDBound(index);
    ASSERT_NE(proc, nullptr) << key;
    // Later checks expect i1 and r1 to change after a call, so results come back through these
    // fields.
    CMDParams p{name, type, i1, i2, i3, i4, r1, r2, s1, s2};
    (*proc)(p);
  }
  // The fields persist across run calls within one test, so a value set for one command is still
  // there for the next unless it is reset.
  std::string name, type, s1, s2;
  int32_t i1 = 0, i2 = 0, i3 = 0, i4 = 0;
  double r1 = 0, r2 = 0;
};

TEST_F(CommandsTest, FiltersRunFromStoreFourIntoTheAccumulator) {
  makeStore(4, 5, 5, 1, [](int64_t, int64_t, int64_t) { return 2.0f; });
  GLBFilterMatrix = {};
  GLBFilterMatrix[1][1] = 3.0f;
  i1 = 1;
  i2 = 0;
  r1 = 0.5;
  r2 = 1.0;
  // Traced: constant 2 times centre weight 3 times factor r1 0.5, plus offset r2 1, gives 4.
  run("FIR-Filter------");
  EXPECT_EQ(RMMat[0].at(3, 3, 1), 4.0f);
  EXPECT_EQ(hf.text2.text(), "FIR-Filter: Fertig.");

  GLBFilterMatrix[1][1] = 1.0f;
  i1 = 1;
  r1 = 4.0;  // sqrt per pass: 2 * 2
  r2 = 0.0;
  i3 = 0;
  // One pass with centre weight 1 and factor 4 turns 2 into 8.
  run(CMDKey("FIR-Filter, kaskasiert").c_str());
  EXPECT_EQ(RMMat[0].at(3, 3, 1), 8.0f);
  EXPECT_EQ(hf.shownStores.size(), 1u);  // the dispatcher's display flag is 0

  int32_t n = 3;
  MatBinomialKernel(n, GLBGapFilterKernel);
  i1 = 3;
  i2 = 3;
  r1 = 1.0 / 16.0;
  r2 = 0.0;
  run(CMDKey("FIR-Filter, lückensensitiv").c_str());
  // A constant 2 staying 2 shows that the factor 1/16 cancels the kernel's total weight.
  EXPECT_EQ(RMMat[0].at(3, 3, 1), 2.0f);

  s1 = "DX";
  s2 = "";
  run("Gradientenfilter");
  // The x-derivative of the constant store is 0.
  EXPECT_EQ(RMMat[0].at(3, 3, 1), 0.0f);
  EXPECT_EQ(hf.text2.text(), "Gradientenfilter: Fertig.");
}

TEST_F(CommandsTest, BorderCommandsWorkOnTheAccumulatorInPlace) {
  makeStore(0, 4, 4, 1, [](int64_t x, int64_t y, int64_t) { return x >= 1 && y >= 1 && x <= 4 && y <= 4 ? 5.0f : 0.0f; });
  // Grey levels are stored times 10000, so this is level 255; the command hands 255 back in r1.
  RMHeader[0].RadBLev = 255 * 10000;
  i1 = 5;
  r1 = 0;
  run(CMDKey("Aussenrandergänzung").c_str());
  // The margin reaches down to -15 and is filled with that level.
  EXPECT_EQ(RMMat[0].at(-15, -15, 1), 255.0f);
  EXPECT_EQ(i1, 1);  // handed back to the caller
  EXPECT_EQ(r1, 255.0);

  RMMat[0].at(1, 1, 1) = -9999.0f;
  i1 = 2;
  run(CMDKey("Innenrandergänzung").c_str());
  // The gap at (1,1) is filled from its neighbours, which are all 5.
  EXPECT_EQ(RMMat[0].at(1, 1, 1), 5.0f);
}

TEST_F(CommandsTest, TheMarginFillBeforeGeoCommandsIsTheOuterCompletion) {
  ASSERT_EQ(CMDOuterBorderHook, &SUBResOuterBorder);
  makeStore(4, 3, 3, 2, noise);
  int32_t mode = 1;
  double c = -9999.0;
  // Mode 1 with constant -9999 and margin width 16 sets every pixel outside 1..3 to the constant,
  // which is why the checks run over -15..19.
  CMDOuterBorderHook(RMMat[4], 4, mode, c, 16);
  for (int64_t b = 1; b <= 2; ++b)
    for (int64_t y = -15; y <= 19; ++y)
      for (int64_t x = -15; x <= 19; ++x) {
        const bool inside = x >= 1 && x <= 3 && y >= 1 && y <= 3;
        ASSERT_EQ(RMMat[4].at(x, y, b), inside ? noise(x, y, b) : -9999.0f);
      }
}

TEST_F(CommandsTest, RankThreadAndAreaFilters) {
  // The rank filter from store 4 into the accumulator with I1 and S1.
  makeStore(4, 5, 5, 1, [](int64_t x, int64_t y, int64_t) { return static_cast<float>(x + 10 * y); });
  i1 = 3;
  s1 = "Maximum";
  run("Rangordnungsfilt");
  // The largest value in the 3*3 window around (2,2) is at (3,3): 3 + 10*3 = 33.
  EXPECT_EQ(RMMat[0].at(2, 2, 1), 33.0f);
  EXPECT_EQ(hf.text2.text(), "Maximum-Filter 3*3: Fertig.");

  // The count filter takes its neighbourhood from I1.
  i1 = 4;
  run(CMDKey("Nachbarnzähler").c_str());
  EXPECT_EQ(RMMat[0].at(2, 2, 1), 0.0f);
  EXPECT_EQ(hf.text2.text(), "Count-Filter (4er Umgebung): Fertig.");

  // The thread filters read store 4.
  makeStore(4, 5, 5, 1, [](int64_t x, int64_t y, int64_t) { return x == 3 && y == 3 ? 1.0f : -9999.0f; });
  run("Fadenfilter-----");
  EXPECT_EQ(RMMat[0].at(3, 3, 1), -9999.0f);
  run("Fadenerosion----");
  EXPECT_EQ(RMMat[0].at(3, 3, 1), 1.0f);
  EXPECT_EQ(hf.text2.text(), "Thread-Erosion: Fertig.");

  // The area filters change the accumulator in place; store 4 stays.
  makeStore(4, 5, 5, 1, [](int64_t, int64_t, int64_t) { return 1.0f; });
  makeStore(0, 5, 5, 1, [](int64_t x, int64_t y, int64_t) { return x == 3 && y == 3 ? 5.0f : 0.0f; });
  // The lone 5 in the accumulator is removed, while store 4 stays unchanged.
  run("Staubfilter-----");
  EXPECT_EQ(RMMat[0].at(3, 3, 1), 0.0f);
  EXPECT_EQ(RMMat[4].at(3, 3, 1), 1.0f);
  run("AntialiasingI---");
  EXPECT_EQ(hf.text2.text(), "Antialiasingfilter I: Fertig.");
  run("AntialiasingII--");
  EXPECT_EQ(hf.text2.text(), "Antialiasingfilter II: Fertig.");
}

TEST_F(CommandsTest, ShapeFourierAndComplexCommands) {
  makeStore(0, 4, 4, 1, noise);
  i1 = 33;
  run("Bandanzahl änder");
  // The request for 33 bands is capped at 32, and the capped count is written back to i1.
  EXPECT_EQ(i1, 32);
  EXPECT_EQ(RMMat[0].bhi(), 32);

  makeStore(4, 5, 3, 1, noise);
  i1 = 7;
  run("Transponieren---");
  // Transposing the 5x3 store puts input (5,2) at output (2,5).
  EXPECT_EQ(RMMat[0].at(2, 5, 1), noise(5, 2, 1));

  makeStore(4, 2, 2, 4, [](int64_t, int64_t, int64_t b) { return b == 1 ? 2.0f : b == 4 ? 4.0f : 0.0f; });
  // Each pixel's four bands form the matrix diag(2,4), so its inverse has 1/4 in band 4.
  run("2x2MatInvers----");
  EXPECT_EQ(RMMat[0].at(1, 1, 4), 0.25f);

  makeStore(4, 4, 4, 1, [](int64_t, int64_t, int64_t) { return 1.0f; });
  run("Fouriertransform");
  EXPECT_FLOAT_EQ(RMMat[0].at(3, 3, 1), 16.0f);
  // The inverse transform reads store 4, so the forward result is copied there first.
  RMMat[4] = RMMat[0];
  RMHeader[4] = RMHeader[0];
  run("Inverse Fouriert");
  EXPECT_FLOAT_EQ(RMMat[0].at(2, 2, 1), 1.0f);
  EXPECT_EQ(hf.text2.text(), "Inverse Fouriertransformation wurde durchlaufen. Fehlercode:0");

  makeStore(4, 2, 2, 1, noise);
  run("Imag löschen----");
  EXPECT_EQ(RMMat[0].bhi(), 2);

  struct Case {
    const char* key;
    float re, im;
  };
  // Traced with (1+2i) and (3+4i): the sum is 4+6i, the difference -2-2i, the product 3+4i+6i-8 =
  // -5+10i, and the quotient (11+2i)/25 = 0.44+0.08i.
  const Case cases[] = {{"Add, komplex----", 4, 6}, {"Sub, komplex----", -2, -2}, {"Mul, komplex----", -5, 10},
                        {"Div, komplex----", 0.44f, 0.08f}};
  for (const Case& c : cases) {
    makeStore(4, 1, 1, 2, [](int64_t, int64_t, int64_t b) { return b == 1 ? 1.0f : 2.0f; });
    makeStore(8, 1, 1, 2, [](int64_t, int64_t, int64_t b) { return b == 1 ? 3.0f : 4.0f; });
    run(c.key);
    EXPECT_FLOAT_EQ(RMMat[0].at(1, 1, 1), c.re) << c.key;
    EXPECT_FLOAT_EQ(RMMat[0].at(1, 1, 2), c.im) << c.key;
  }
}

// Through the dispatcher: a product beyond the single range traps an overflow
// (86 with fault 6, "Überlauf"); the next command, a new image, ends without
// that fault, and the error box of a later failure names only its own code.
TEST_F(CommandsTest, AnOverflowEndsWithItsCommand) {
  // The new-image and open commands below are core commands.
  coreBindCommands();
  GLBPixelsChanged = GLBHeaderChanged = GLBProcessFlag = GLBSopFetched = GLBTopFetched = 0;
  GLBNoUndoCount = 0;
  // The product 1e30 * 1e30 lies beyond the single-precision range.
  makeStore(0, 3, 2, 1, [](int64_t, int64_t, int64_t) { return 1e30f; });
  makeStore(8, 3, 2, 1, [](int64_t, int64_t, int64_t) { return 1e30f; });
  // These locals shadow the fixture fields and go to Squeeze directly.
  std::string name = "Mul", type = "BIN", s1, s2;
  int32_t i1 = 0, i2 = 0, i3 = 0, i4 = 0;
  double r1 = 0, r2 = 0;
  Squeeze(name, type, i1, i2, i3, i4, r1, r2, s1, s2);
  ASSERT_EQ(FIXErrCode, 86) << hf.text2.text();
  ASSERT_EQ(FIXErrNumber, platform::kFaultOverflow);
  EXPECT_EQ(hf.text2.text(),
            "Mul: Fehler mit Code 86 (Systemfehler bei Datenbearbeitung: Überlauf) während Befehlsausführung");

  name = "Neues Bild";
  type = "NEW";
  i1 = 4, i2 = 3, i3 = 1, i4 = 0;
  r1 = 1.0, r2 = 1.0;
  s1 = "E", s2 = "BYTE";
  CMDExtraPar1 = CMDExtraPar2 = 0;
  Squeeze(name, type, i1, i2, i3, i4, r1, r2, s1, s2);
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(hf.text2.text(), "Neues Bild: Fertig.");
  EXPECT_EQ(RMHeader[0].ImgXXXX.lo, 4);
  // The next command clears the overflow's fault number and description.
  EXPECT_EQ(FIXErrNumber, 0);
  EXPECT_EQ(FIXErrDescription, "");

  // A file that is no Fix image: the open command's own box, without a trap.
  std::ofstream("keinfix.fix") << std::string(1024, 'x');
  h->answerOpen("keinfix.fix");
  // This scripts the answer to the error box, so the failing open does not wait for input.
  expectReport();
  name = "Öffnen";
  type = "NEW";
  s1.clear();
  s2.clear();
  Squeeze(name, type, i1, i2, i3, i4, r1, r2, s1, s2);
  EXPECT_EQ(FIXErrCode, 46);
  ASSERT_EQ(h->boxes().size(), 1u);
  const std::string& box = h->boxes()[0].prompt;
  EXPECT_NE(box.find("FIXLIB-Fehlercode:            \t46\r\n"), std::string::npos) << box;
  // An empty old system code shows that the earlier overflow does not leak into this box.
  EXPECT_NE(box.find("Systemfehlercode (alt):       \t\r\n"), std::string::npos) << box;
  EXPECT_EQ(box.find("Überlauf"), std::string::npos) << box;
  EXPECT_EQ(FIXErrNumber, 0);
}

}  // namespace
