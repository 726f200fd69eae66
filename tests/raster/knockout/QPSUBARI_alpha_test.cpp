// Alpha separation and its validation.
#include <algorithm>
#include <cmath>

#include "core/QDINIQRL.h"
#include "core/QMSQUEEZ.h"
#include "core/QPDIPBAS_stores.h"
#include "raster/knockout/QPSUBARI_knockout.h"
#include "tests/raster/raster_test_util.h"

namespace {

using rastertest::bitEqual;
using rastertest::noise;
using rastertest::readRaw;
using rastertest::runPython;
using rastertest::writeRaw;

// Fixture for the alpha tests. Each test starts from RasterTest's fresh stores and then replaces
// the grey-constant table.
class AlphaTest : public rastertest::RasterTest {
 protected:
  // The base SetUp runs first, so the table assigned after it is the one the tests see.
  void SetUp() override {
    RasterTest::SetUp();
    GLBGreyConst = {255, 127.5, 63.75, 0, -127.5, -255};
  }
  // Fills store k as an X by Y image in which every pixel has the same band vector. Band b takes
  // pixel[b-1], so the band count is pixel.size(). The coordinates are ignored, so every cell
  // makeStore fills gets the same values. The colour model is set last.
  void image(int k, int64_t X, int64_t Y, const std::vector<float>& pixel, const char* model) {
    makeStore(k, X, Y, static_cast<int64_t>(pixel.size()),
              [&](int64_t, int64_t, int64_t b) { return pixel[static_cast<size_t>(b - 1)]; });
    RMHeader[k].RadMode = model;
  }
  // True when t appears anywhere in the sink's recorded log, not only as its current text.
  bool logHas(const HFRecordingStatusSink& s, const std::string& t) const {
    return std::find(s.log.begin(), s.log.end(), t) != s.log.end();
  }
};

// One pixel (200, 100, 50) gives alpha 200/255. Dividing each band by it gives 255, 127.5 and
// 63.75, and the validation multiplies these back to the source.
TEST_F(AlphaTest, RgbPixelSplitsAndValidatesBack) {
  image(4, 5, 4, {200, 100, 50}, "RGB");
  // Store 0 receives the full-colour image, and store 20 receives the alpha as a single band.
  SUBAriAlphaSep(RMMat[4], 4, RMMat[0], 0);
  ASSERT_EQ(FIXErrCode, 0);
  // The four pass names must reach text1 in exactly this order.
  EXPECT_EQ(hf.text1.log, (std::vector<std::string>{"ALPHA MONO", "ALPHA NORM", "ALPHA CHROME", "ALPHA DIV"}));
  EXPECT_EQ(hf.text2.text(), "Alphaseparation: Fertig");
  ASSERT_EQ(RMMat[20].bhi(), 1);
  EXPECT_EQ(RMMat[20].at(3, 2, 1), static_cast<float>(200.0 / 255.0));
  EXPECT_EQ(RMHeader[20].RadBLev, 10000);
  EXPECT_EQ(RMHeader[20].RadWLev, 0);
  // ModelChoosesDivisor sets GLBTestGeneration to -1 and finds store 31 kept, so this run shows
  // the default path.
  EXPECT_EQ(RMOccupied[31], 0);  // freed in the run generation
  const float expect[3] = {255.0f, 127.5f, 63.75f};
  for (int b = 1; b <= 3; ++b) {
    EXPECT_NEAR(RMMat[0].at(3, 2, b), expect[b - 1], 1e-4f) << b;
    EXPECT_NEAR(RMMat[0].at(-15, 20, b), expect[b - 1], 1e-4f) << b;  // margin included
  }
  EXPECT_EQ(RMHeader[0].RadMode.trimmed(), "RGB");

  // The full colour image times its alpha gives the picture back.
  DIPBasCopyArray(0, 4);
  // ValidationRefusals shows that a refusal leaves FIXErrCode untouched, so it is cleared here to
  // keep a stale value out of the assertion.
  FIXErrCode = 0;
  SUBAriAlphaSepValidate(RMMat[4], 4, RMMat[0], 0);
  ASSERT_EQ(FIXErrCode, 0);
  const float back[3] = {200, 100, 50};
  // The tolerance is relative because alpha times full colour is off the source by float rounding.
  for (int b = 1; b <= 3; ++b) EXPECT_NEAR(RMMat[0].at(2, 3, b), back[b - 1], 2e-5f * back[b - 1]) << b;
  EXPECT_EQ(hf.text2.text(), "Aliasing-Separation validieren: Fertig.");
  EXPECT_TRUE(logHas(hf.text2, "Aliasing-Separation validieren: Adresse 0"));
}

// Column 2 is all zeros, and its alpha and output stay 0. Column 3 has bands 10, 20 and 30, so
// alpha is 30/255 and band b becomes 10b·255/30 = 255b/3.
TEST_F(AlphaTest, ZeroPixelGivesZero) {
  makeStore(4, 4, 3, 3, [](int64_t x, int64_t, int64_t b) { return x == 2 ? 0.0f : 10.0f * static_cast<float>(b); });
  RMHeader[4].RadMode = "RGB";
  SUBAriAlphaSep(RMMat[4], 4, RMMat[0], 0);
  ASSERT_EQ(FIXErrCode, 0);
  for (int b = 1; b <= 3; ++b) {
    EXPECT_EQ(RMMat[20].at(2, 1, 1), 0.0f);
    EXPECT_EQ(RMMat[0].at(2, 1, b), 0.0f);
    EXPECT_NEAR(RMMat[0].at(3, 1, b), 255.0f * b / 3.0f, 1e-3f);
  }
}

// For each model the divisor left in store 31 has the model's band count, and every band equals
// the alpha.
TEST_F(AlphaTest, ModelChoosesDivisor) {
  GLBTestGeneration = -1;  // store 31 stays for the look
  struct Case {
    const char* model;
    std::vector<float> pixel;
    int64_t divisorBands;
    const char* divisorModel;
  };
  const Case cases[] = {
      {"RGB", {30, 60, 90}, 3, "RGB"},
      {"CMYK", {30, 60, 90, 120}, 4, "CMYK"},
      {"MONO", {51}, 1, "MONO"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    FIXErrCode = 0;
    image(4, 3, 3, c.pixel, c.model);
    SUBAriAlphaSep(RMMat[4], 4, RMMat[0], 0);
    ASSERT_EQ(FIXErrCode, 0);
    // RMOccupied -1 and the name "<>" mark the divisor that is kept for inspection.
    EXPECT_EQ(RMOccupied[31], -1);
    EXPECT_EQ(RMFileName[31], "<>");
    ASSERT_EQ(RMMat[31].bhi(), c.divisorBands);
    EXPECT_EQ(RMHeader[31].RadMode.trimmed(), c.divisorModel);
    const float alpha = RMMat[20].at(1, 1, 1);
    // Alpha is the band maximum over 255, computed in double and rounded to float. For the CMYK
    // case this is 120/255.
    EXPECT_EQ(alpha, static_cast<float>(*std::max_element(c.pixel.begin(), c.pixel.end()) / 255.0));
    for (int64_t b = 1; b <= c.divisorBands; ++b) EXPECT_NEAR(RMMat[31].at(1, 1, b), alpha, 1e-6f);
    if (c.divisorBands == 1) {
      // With one band, the divisor must match store 20 bit for bit.
      EXPECT_TRUE(bitEqual(RMMat[31], std::vector<float>(RMMat[20].data(), RMMat[20].data() + RMMat[20].size())));
    }
  }
}

// "XY" is not one of the models in ModelChoosesDivisor, so a box asks. OK gives one MONO band.
// Cancel sets 91, writes the abort text and frees store 31.
TEST_F(AlphaTest, OtherModelMeetsTheColourQuestion) {
  image(4, 3, 3, {40, 80}, "XY");
  h->answerBox("Arithmetisch-logische Verknüpfung", platform::kIdOK);
  SUBAriAlphaSep(RMMat[4], 4, RMMat[0], 0);
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(RMMat[0].bhi(), 1);
  EXPECT_EQ(RMHeader[0].RadMode.trimmed(), "MONO");

  FIXErrCode = 0;
  h->answerBox("Arithmetisch-logische Verknüpfung", platform::kIdCancel);
  SUBAriAlphaSep(RMMat[4], 4, RMMat[0], 0);
  EXPECT_EQ(FIXErrCode, 91);
  EXPECT_EQ(hf.text2.text(), "Alphaseparation: Abgebrochen");
  EXPECT_EQ(RMOccupied[31], 0);
}

TEST_F(AlphaTest, AbortInFirstPassTakesAbortEnding) {
  image(4, 50, 5, {1, 2, 3}, "RGB");
  // The abort signal is raised at the first DoEvents poll, so only the first pass name reaches
  // text1.
  h->onDoEvents(1, [] { FIXAbortSignal = -1; });
  SUBAriAlphaSep(RMMat[4], 4, RMMat[0], 0);
  EXPECT_EQ(FIXErrCode, 90);
  EXPECT_EQ(hf.text1.log, std::vector<std::string>{"ALPHA MONO"});
  EXPECT_EQ(hf.text2.text(), "Alphaseparation: Abgebrochen");
  EXPECT_EQ(RMOccupied[31], 0);
}

// Both runs are compared bit for bit with a float32 numpy replay. Every pixel with (x + y)
// divisible by 7 is zero, which exercises the zero-divisor path.
TEST_F(AlphaTest, SeparationAndValidationMatchNumpy) {
  GLBTestGeneration = -1;
  makeStore(4, 37, 23, 3, [](int64_t x, int64_t y, int64_t b) {
    const float v = std::fabs(noise(x, y, b)) * 2.5f;
    return (x + y) % 7 == 0 ? 0.0f : v;
  });
  RMHeader[4].RadMode = "RGB";
  SUBAriAlphaSep(RMMat[4], 4, RMMat[0], 0);
  ASSERT_EQ(FIXErrCode, 0);
  writeRaw("alpha_src.raw", RMMat[4]);
  writeRaw("alpha_div.raw", RMMat[31]);
  // The full-colour image is copied here because store 0 is reused as the validation's output.
  const ImageMatrix full = RMMat[0];
  DIPBasCopyArray(0, 4);
  SUBAriAlphaSepValidate(RMMat[4], 4, RMMat[0], 0);
  ASSERT_EQ(FIXErrCode, 0);
  // The script computes alpha in float64 and then casts it to float32. It replaces zero divisors
  // by 1e-7, divides in float32, and multiplies alpha by the full colour.
  const std::string script = R"(
import sys, numpy as np
n = int(sys.argv[1])
src = np.fromfile('alpha_src.raw', np.float32).reshape(3, n)
div = np.fromfile('alpha_div.raw', np.float32).reshape(3, n)
alpha = (src.max(axis=0).astype(np.float64) / 255.0).astype(np.float32)
d = np.where(div == 0, np.float32(1e-7), div)
full = (src / d).astype(np.float32)
valid = (alpha[None, :] * full).astype(np.float32)
alpha.tofile('alpha_ref.raw'); full.tofile('alpha_full.raw'); valid.tofile('alpha_valid.raw')
)";
  // The argument is the pixel count of one band, so the script can reshape each file to 3 by n.
  ASSERT_TRUE(runPython("alpha_ref.py", script, std::to_string(RMMat[20].size())));
  EXPECT_TRUE(bitEqual(RMMat[20], readRaw("alpha_ref.raw")));
  EXPECT_TRUE(bitEqual(full, readRaw("alpha_full.raw")));
  EXPECT_TRUE(bitEqual(RMMat[0], readRaw("alpha_valid.raw")));
}

// A missing alpha and an alpha of the wrong size each show one box and leave both FIXErrCode and
// store 0 unchanged. An alpha of the same size but with another georeference is accepted.
TEST_F(AlphaTest, ValidationRefusals) {
  image(4, 4, 4, {10, 20, 30}, "RGB");
  image(0, 2, 2, {7}, "MONO");
  const ImageMatrix before = RMMat[0];
  FIXErrCode = 33;  // kept as it is
  h->answerBox(platform::headless::BoxAnswer{"", "Kein Alphabild in RM20: vorgefunden. Abbruch", platform::kIdOK});
  SUBAriAlphaSepValidate(RMMat[4], 4, RMMat[0], 0);
  EXPECT_EQ(FIXErrCode, 33);
  EXPECT_TRUE(bitEqual(RMMat[0], std::vector<float>(before.data(), before.data() + before.size())));

  image(20, 5, 4, {1}, "MONO");
  h->answerBox(platform::headless::BoxAnswer{
      "", "SUBAriAlphaSepValidate: Alphabild hat eine andere Größe als das Eingabebild. Abbruch", platform::kIdOK});
  SUBAriAlphaSepValidate(RMMat[4], 4, RMMat[0], 0);
  EXPECT_EQ(FIXErrCode, 33);
  EXPECT_TRUE(bitEqual(RMMat[0], std::vector<float>(before.data(), before.data() + before.size())));
  EXPECT_EQ(h->boxes().size(), 2u);

  // Same size, other georeference: used as it stands.
  FIXErrCode = 0;
  image(20, 4, 4, {0.5f}, "MONO");
  RMHeader[20].GeoSWPX = 123456789;
  SUBAriAlphaSepValidate(RMMat[4], 4, RMMat[0], 0);
  EXPECT_EQ(FIXErrCode, 0);
  // The margin is processed too: band 3 is 30, and 30 × 0.5 = 15.
  EXPECT_EQ(RMMat[0].at(-15, -15, 3), 15.0f);
  // The output header is a copy of the input header, even though the alpha's header differs.
  EXPECT_EQ(RMHeader[0], RMHeader[4]);
}

// Column 20 is still written (10 × 2 = 20) before the abort takes effect, while column 21 stays 0.
TEST_F(AlphaTest, ValidationPollsPerColumn) {
  image(4, 60, 3, {10}, "MONO");
  image(20, 60, 3, {2}, "MONO");
  h->onDoEvents(2, [] { FIXAbortSignal = -1; });  // at the poll of column 20
  SUBAriAlphaSepValidate(RMMat[4], 4, RMMat[0], 0);
  EXPECT_EQ(FIXErrCode, 90);
  // The maximum stays the duplicate's (rows / 20), not one for the columns.
  EXPECT_FLOAT_EQ(hf.progressBar1.max(), 0.95f);
  EXPECT_EQ(RMMat[0].at(20, 1, 1), 20.0f);
  EXPECT_EQ(RMMat[0].at(21, 1, 1), 0.0f);
  // On an abort the finishing text is never written.
  EXPECT_NE(hf.text2.text(), "Aliasing-Separation validieren: Fertig.");
}

}  // namespace
