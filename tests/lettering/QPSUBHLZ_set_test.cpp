// Setting the position set into an image ("HLZ-Setzen") and the test image.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "fixlib/FIXLIB.h"
#include "geometry/QPSUBGEO_interp.h"
#include "lettering/QPSUBHLZ.h"
#include "lettering/QPSUBRAF.h"
#include "lettering/QPSUBRAF_set.h"
#include "platform/dialogs.h"
#include "platform/headless/gtest.h"

namespace {

struct Char {
  int32_t x, y;
  double rotation, bend;
};

// Appends one number record at index ubound()+1 of the digit set. HLZValues and HLZTexts are first
// resized to k+1 so that index k exists. The per-character arrays are dimensioned 0..L and filled
// from index 1, so index 0 stays unused. An empty chars list gives arrays of 0..0, as for the
// text-less middle record in threeNumbers.
void hlzAddNumber(int32_t value, const std::string& text, const std::vector<Char>& chars) {
  const int32_t k = HLZDigitSet.ubound() + 1;
  HLZValues.v.resize(static_cast<size_t>(k) + 1);
  HLZTexts.v.resize(static_cast<size_t>(k) + 1);
  HLZValues(k) = value;
  HLZTexts(k) = text;
  HLZDigits d;
  const auto L = static_cast<int32_t>(chars.size());
  d.DigitX.redim(0, L);
  d.DigitY.redim(0, L);
  d.DigitRotation.redim(0, L);
  d.DigitBend.redim(0, L);
  for (int32_t c = 1; c <= L; ++c) {
    const Char& ch = chars[static_cast<size_t>(c - 1)];
    d.DigitX(c) = ch.x, d.DigitY(c) = ch.y, d.DigitRotation(c) = ch.rotation, d.DigitBend(c) = ch.bend;
  }
  HLZDigitSet.v.push_back(std::move(d));
}

bool hlzSame(const ImageMatrix& a, const ImageMatrix& b) {
  // The shape is compared first, so std::equal never reads past the end of b's data.
  return a.sameShape(b) && std::equal(a.data(), a.data() + a.size(), b.data());
}

// The fixture resets the global state the setter reads. It builds the model header that the
// positions refer to, and puts a 7 x 5 matrix filled with 3.0 and named "<alt>" into slot 0. A
// test can then tell whether the target was overwritten.
class HlzSet : public ::testing::Test {
 protected:
  void SetUp() override {
    HFInstall(&hf);
    RAFInitGlyphRows();
    GEOInterpolationReset();
    GLBAngleConst = {360, 180, 90, 45, 0};
    GLBBandZero.fill(0);
    GLBTestGeneration = 0;
    GLBAbortSeen = 0;
    FIXErrCode = 0;
    OPTGeoTarMod = 2;
    // The position set is emptied before its header text is written, because the init also clears
    // Image_Header. The set-up loop in the kappa test repeats both steps in this order.
    HLZInitPosSet();
    // The model the positions belong to: 160 x 90, with a georeference.
    int32_t X = 160, Y = 90;
    uint8_t NoB = 1;
    FIXHdrInit(model, X, Y, NoB, 1, "FIXP");
    // The corners span 1000..1159 and 2000..2089, which is 160 and 90 values, matching the grid.
    // The tests later check that they are copied into the target header.
    model.GeoSWPX = fixToCur(1000);
    model.GeoSWPY = fixToCur(2000);
    model.GeoNEPX = fixToCur(1159);
    model.GeoNEPY = fixToCur(2089);
    FIXHdrToText(model, HLZPosHeader.Image_Header);
    HLZPosHeader.Image_XXXX = 160;
    HLZPosHeader.Image_YYYY = 90;
    // The accumulator holds something else.
    int32_t x0 = 7, y0 = 5;
    FIXHdrInit(RMHeader[0], x0, y0, NoB, 1, "FIXP");
    FIXMatClear(RMHeader[0], RMMat[0], {3.0f});
    RMFileName[0] = "<alt>";
  }
  void TearDown() override { HFInstall(nullptr); }

  // Builds three records. "12" has full intensity and two characters at x 40 and 52. The middle
  // record is empty and sets no ink but still counts as a number. "7" has half intensity and the
  // opposite bend, at x 120. The two inked numbers lie on either side of column 90.
  void threeNumbers(double bend) {
    hlzAddNumber(1000000, "12", {{40, 40, 10, bend}, {52, 41, 12, bend}});
    hlzAddNumber(1000000, "", {});
    hlzAddNumber(500000, "7", {{120, 60, 200, -bend}});
  }

  // What the setting should give: the same characters through SUBRafSet.
  const ImageMatrix& expected(double factor, double limit, int bands, bool labels) {
    // Builds the reference image by calling SUBRafSet directly with what the setter should derive.
    // The grey is scaled by value/1000000. The bend is the stored bend times factor, clamped to
    // ±limit. For example, with bend 30 and kappa 3, 30 * 0.75 = 22.5 is clamped to 18.
    FIXHeader hdr = model;
    hdr.ImgDTyp = "BYTE";
    hdr.ImgNofB = {bands, 0};
    hdr.RadMode = bands == 1 ? "MONO" : "XY";
    // Store 18 stands in for the target, as the setter reads the target's header.
    RMHeader[18] = hdr;
    ImageMatrix& m = RMMat[18];
    FIXMatClear(RMHeader[18], m, GLBBandZero);
    std::string name = HLZPosHeader.RAF_Font_Name;
    int32_t size = HLZPosHeader.RAF_Font_Size;
    uint8_t spacing = HLZPosHeader.RAF_Font_Spacing;
    for (int32_t k = 1; k <= HLZDigitSet.ubound(); ++k) {
      std::array<float, 32> grey{};
      for (size_t j = 0; j < 32; ++j)
        grey[j] = HLZPosHeader.RAF_Font_Value[j] * static_cast<float>(HLZValues(k)) / 1000000.0f;
      const std::string& t = HLZTexts(k);
      for (int32_t c = 1; c <= static_cast<int32_t>(t.size()); ++c) {
        std::string ch = t.substr(static_cast<size_t>(c - 1), 1);
        std::array<int32_t, 2> at{HLZDigitSet(k).DigitX(c), HLZDigitSet(k).DigitY(c)};
        double rot = HLZDigitSet(k).DigitRotation(c);
        double bend = std::clamp(HLZDigitSet(k).DigitBend(c) * factor, -limit, limit);
        SUBRafSet(m, 18, ch, at, name, size, spacing, grey, rot, bend, 0);
      }
      // The test image also writes the index k in REDIS BOLD at size 10, placed at the last
      // character's position. Its grey array has 255 first and 0 second. Records with empty text
      // get no label.
      if (labels && !t.empty()) {
        std::string label = std::to_string(k), font = "REDIS BOLD";
        const int32_t L = static_cast<int32_t>(t.size());
        std::array<int32_t, 2> at{HLZDigitSet(k).DigitX(L), HLZDigitSet(k).DigitY(L)};
        int32_t s10 = 10;
        double zero = 0, zero2 = 0;
        std::array<float, 32> lg{255.0f, 0.0f};
        SUBRafSet(m, 18, label, at, font, s10, spacing, lg, zero, zero2, 0);
      }
    }
    // Returns a reference into RMMat[18], which the next call overwrites.
    return m;
  }

  // h records and answers message boxes and progress polls. hf captures the status texts.
  platform::headless::ScopedHeadless h;
  HFHeadless hf;
  FIXHeader model;
};

// With no numbers positioned, the setter fails with code 143 and shows one box. A fourth argument
// of -1 suppresses the box but keeps the error code. The target data and name stay untouched. The
// test setter fails with its own message.
TEST_F(HlzSet, EmptySetRefusesWithBoxUnlessQuiet) {
  const ImageMatrix before = RMMat[0];
  const char* text =
      "Höhenlinienzahlensatz nicht möglich: Es wurde noch nicht oder lediglich erfolglos positioniert. Bitte zuerst "
      "positionieren.";
  int32_t kappa = 2;
  h->answerBox("Höhenlinienzahlensatz: Fehler", platform::kIdOK);
  SUBHlzSet(RMMat[0], 0, kappa, 0);
  EXPECT_EQ(FIXErrCode, 143);
  ASSERT_EQ(h->boxes().size(), 1u);
  EXPECT_EQ(h->boxes()[0].prompt, text);
  EXPECT_EQ(hf.text2.text(), text);
  SUBHlzSet(RMMat[0], 0, kappa, -1);
  EXPECT_EQ(FIXErrCode, 143);
  EXPECT_EQ(h->boxes().size(), 1u);
  EXPECT_TRUE(hlzSame(RMMat[0], before));
  EXPECT_EQ(RMFileName[0], "<alt>");

  h->answerBox("Höhenlinienzahlensatz: Fehler", platform::kIdOK);
  SUBHlzTestSet(RMMat[0], 0);
  EXPECT_EQ(FIXErrCode, 143);
  EXPECT_EQ(h->boxes().back().prompt,
            "Höhenlinienzahlensatz nicht möglich: Keine Positionierungsrecords vorhanden. Erst ist Positionieren "
            "erforderlich!");
  EXPECT_TRUE(hlzSame(RMMat[0], before));
}

// Maps kappa to bend factor and limit: 0 gives 0/0, 1 gives 0.25/10, 2 gives 0.5/15, 3 gives
// 0.75/18 and 4 gives 1/20. The out-of-range values 7 and -1 behave like kappa 2.
TEST_F(HlzSet, SetsEveryCharacterWithTheKappaScaledBend) {
  const struct {
    int32_t kappa;
    double bend, factor, limit;
  } cases[] = {
      {3, 30, 0.75, 18}, {2, -10, 0.5, 15}, {0, 30, 0, 0}, {4, 50, 1, 20}, {1, 12, 0.25, 10}, {7, 40, 0.5, 15},
      {-1, 40, 0.5, 15},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kappa);
    // threeNumbers appends, so each case starts from an empty set and writes the header again.
    HLZInitPosSet();
    FIXHdrToText(model, HLZPosHeader.Image_Header);
    threeNumbers(c.bend);
    HLZPosHeader.RAF_Font_Name = "d70-ivedevo";
    int32_t kappa = c.kappa;
    hf.text1.log.clear();
    SUBHlzSet(RMMat[0], 0, kappa, 0);
    EXPECT_EQ(FIXErrCode, 0);
    EXPECT_EQ(hf.text2.text(), "Höhenlinienzahlensatz: 3 Zahlen gesetzt. Fertig.");
    // text1 logs one progress count per number, including the empty one.
    EXPECT_EQ(hf.text1.log, (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(RMFileName[0], "<Höhenlinienzahlenbild>");
    EXPECT_EQ(RMHeader[0].ImgXXXX.lo, 160);
    EXPECT_EQ(RMHeader[0].ImgYYYY.lo, 90);
    EXPECT_EQ(RMHeader[0].ImgNofB.lo, 1);
    EXPECT_EQ(RMHeader[0].GeoSWPX, model.GeoSWPX);
    EXPECT_EQ(RMHeader[0].GeoNEPY, model.GeoNEPY);
    EXPECT_EQ(RMHeader[0].RadMode.str(), "MONO    ");
    EXPECT_EQ(RMHeader[0].RadBLev, fixToCur(255));
    EXPECT_EQ(RMHeader[0].RadWLev, 0);
    // The font fields come back normalised.
    EXPECT_EQ(HLZPosHeader.RAF_Font_Name, "D70-IVEDEVO");
    // expected() reads the font name from HLZPosHeader after the setter has normalised it.
    EXPECT_TRUE(hlzSame(RMMat[0], expected(c.factor, c.limit, 1, false)));
    // The number set at intensity 500000 has half the grey of the others.
    float top1 = 0, top3 = 0;
    for (int y = 1; y <= 90; ++y)
      for (int x = 1; x <= 160; ++x) (x < 90 ? top1 : top3) = std::max(x < 90 ? top1 : top3, RMMat[0].at(x, y, 1));
    EXPECT_EQ(top1, 255);
    EXPECT_EQ(top3, 127.5);
  }
}

// The test image is set with factor 1 and an effectively unlimited bend (1e9). It has two bands in
// XY mode and carries the index labels.
TEST_F(HlzSet, TestImageHasTwoBandsAndTheIndexLabels) {
  threeNumbers(10);
  SUBHlzTestSet(RMMat[0], 0);
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(hf.text2.text(), "Höhenlinienzahlentest: 3 Zahlen testweise gesetzt. Fertig.");
  EXPECT_EQ(RMFileName[0], "<Höhenlinienzahlen-Testbild>");
  EXPECT_EQ(RMHeader[0].ImgNofB.lo, 2);
  EXPECT_EQ(RMHeader[0].RadMode.str(), "XY      ");
  EXPECT_EQ(RMHeader[0].ImgDTyp.str(), "BYTE    ");
  EXPECT_TRUE(hlzSame(RMMat[0], expected(1, 1e9, 2, true)));
}

// Two corrupted header texts are tried, and each must fail before the target's data, header or
// name changes, for both setters.
TEST_F(HlzSet, UnreadableOrHugeHeaderLeavesTheTargetUntouched) {
  threeNumbers(0);
  const ImageMatrix before = RMMat[0];
  const FIXHeader hb = RMHeader[0];
  FIXHeader huge = model;
  std::string line;
  FIXHdrToText(huge, line);
  auto with = [&](const std::string& from, const std::string& to) {
    std::string l = line;
    // Only the first occurrence of from is replaced.
    l.replace(l.find(from), from.size(), to);
    return l;
  };
  // An auxiliary value beyond 32 bits cannot be read (59); a model of
  // 262144 x 262144 (what 2147483647 is clamped to) does not fit into memory.
  for (const std::string& header :
       {with(" 1.0000 0 0 ", " 1.0000 3000000000 0 "), with(" 160 90 ", " 2147483647 2147483647 ")}) {
    SCOPED_TRACE(header);
    HLZPosHeader.Image_Header = header;
    int32_t kappa = 2;
    SUBHlzSet(RMMat[0], 0, kappa, 0);
    EXPECT_NE(FIXErrCode, 0);
    EXPECT_TRUE(hlzSame(RMMat[0], before));
    EXPECT_EQ(RMHeader[0], hb);
    EXPECT_EQ(RMFileName[0], "<alt>");
    SUBHlzTestSet(RMMat[0], 0);
    EXPECT_NE(FIXErrCode, 0);
    EXPECT_TRUE(hlzSame(RMMat[0], before));
  }
}

// Twenty-five empty records keep the loop running long enough for the progress poll to raise the
// abort signal. The setter then ends with code 90 and without the final text.
TEST_F(HlzSet, AbortInTheProgressPollEndsWithoutTheFinalText) {
  for (int i = 0; i < 25; ++i) hlzAddNumber(1000000, "", {});
  h->onDoEvents(1, [] { FIXAbortSignal = -1; });
  int32_t kappa = 2;
  SUBHlzSet(RMMat[0], 0, kappa, 0);
  EXPECT_EQ(FIXErrCode, 90);
  EXPECT_NE(hf.text2.text(), "Höhenlinienzahlensatz: 25 Zahlen gesetzt. Fertig.");
  // The abort signal is global, so it is reset here so that later tests are not affected.
  FIXAbortSignal = 0;
}

}  // namespace
