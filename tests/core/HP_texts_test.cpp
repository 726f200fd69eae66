/*
 * Tests the startup and option texts. HPInitStartupTexts chooses run generation on its first call
 * in a run; on every call it sets the label, the fill values and the timer from the generation it
 * finds, and rebuilds the 22 credit lines. HPInitOptionTexts fills the value texts of all 13
 * options, and HPOptionDefaults writes each option's default through its spin control.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/HFSERVICES.h"
#include "core/HP.h"
#include "core/QDGLOBAL.h"

namespace {

// The first call of a run sets run generation, whatever the variable held:
// made before any test runs, so that it is the run's first call.
int16_t g_generationAfterFirstCall = 99;
// A global environment runs once, before any test, so its call is the run's first.
// GLBTestGeneration is set to -1 so the test can see the call reset it to 0.
class FirstStartup : public ::testing::Environment {
 public:
  void SetUp() override {
    HFHeadless hf;
    HFInstall(&hf);
    GLBTestGeneration = -1;
    HPInitStartupTexts();
    g_generationAfterFirstCall = GLBTestGeneration;
    HFInstall(nullptr);
  }
};
::testing::Environment* const g_firstStartup = ::testing::AddGlobalTestEnvironment(new FirstStartup);

class TextsTest : public ::testing::Test {
 protected:
  void SetUp() override { HFInstall(&hf); }
  void TearDown() override {
    GLBTestGeneration = 0;
    HFInstall(nullptr);
  }
  HFHeadless hf;
};

TEST_F(TextsTest, FirstCallChoosesRunGeneration) { EXPECT_EQ(g_generationAfterFirstCall, 0); }

TEST_F(TextsTest, GenerationDecidesLabelFillValuesAndTimer) {
  struct Case {
    int16_t generation;
    const char* label;
    float fill;
    int32_t interval;
  };
  // Generation 0 gives the run label, fill 0 and a 2000 timer. Generation -1 gives the test label,
  // fill 10 and 5000.
  for (const Case& c : {Case{0, "Laufgenerierung", 0.0f, 2000}, Case{-1, "Testgenerierung", 10.0f, 5000}}) {
    GLBTestGeneration = c.generation;
    GLBNewImageValues.fill(-3.0f);
    HPInitStartupTexts();
    EXPECT_EQ(GLBTestGeneration, c.generation);  // later calls keep the generation
    EXPECT_EQ(GLBGenerationLabel, c.label);
    for (float v : GLBNewImageValues) EXPECT_EQ(v, c.fill);
    EXPECT_EQ(hf.timer1Interval, c.interval);
    EXPECT_EQ(GLBDefaultWidth, 800);
    EXPECT_EQ(GLBDefaultHeight, 600);
  }
}

TEST_F(TextsTest, CreditsAreTwentyTwoLines) {
  HPInitStartupTexts();
  HPInitStartupTexts();  // rebuilt, not appended
  std::vector<std::string> lines;
  size_t from = 0;
  // Splits at each CRLF. from ending at the text's size shows that the text ends with CRLF and has
  // no unterminated tail.
  for (size_t at; (at = GLBCreditsText.find("\r\n", from)) != std::string::npos; from = at + 2)
    lines.push_back(GLBCreditsText.substr(from, at - from));
  EXPECT_EQ(from, GLBCreditsText.size());
  ASSERT_EQ(lines.size(), 22u);
  for (const std::string& l : lines) {
    EXPECT_NE(l.find(", "), std::string::npos) << l;
    EXPECT_NE(l.find(" ("), std::string::npos) << l;
    EXPECT_EQ(l.back(), ')') << l;
  }
}

TEST_F(TextsTest, EveryOptionValueHasItsText) {
  OPTValueTexts = {};
  HPInitOptionTexts();
  // The number of value texts for each option k, read at index k - 1.
  const size_t lengths[OPTCount] = {32, 3, 4, 20, 3, 5, 4, 11, 3, 2, 5, 9, 2};
  for (int k = 1; k <= OPTCount; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(OPTValueTexts[k - 1].size(), lengths[k - 1]);
    for (const std::string& t : OPTValueTexts[k - 1]) EXPECT_FALSE(t.empty());
  }
  struct Spot {
    int k, v;
    const char* text;
  };
  const Spot spots[] = {
      {1, 1, "Nord zu Ost"},
      {1, 28, "Nordwest"},
      {1, 32, "Nord"},
      {2, 3, "Sobel: Berechnung in 8er-Nachbarschaft [ABC|DEF|GHI] um Pixel E nach Schema A+2B+C-G-2H-I."},
      {4, 6, "Halbbreit/Verboten [210].  Gekonterter Bildaufbau, Spezial-Bildanzeige, die nur unter Windows 98/Me "
             "richtig funktioniert."},
      {4, 9, "Half Normal [90]. Wenn zweifelhaft, ob Vista oder Classic Design. "},
      {4, 10, "Zero [0]. Empfohlen für Classic Design."},
      {4, 11, "Standard [180]. Standardwert für Vista Design. Modus 2."},
      {4, 20, "Zero [0]. Empfohlen für Classic Design."},
      {6, 5, "Strict-32. Export stets in 32-Bit-Gleitkomma mit Grauwerten 0.0000-1.0000. Ultragenau, aber mit hohem "
             "Inkompatibilitätspotential."},
      {8, 11, "Bildinneres nach aussen linear extrapolieren"},
      {9, 2, "Zielbild-Koordinatensystem dem Sekundäroperand entnehmen"},
      {12, 1, "0.006 (kaum geglättet, überschwingend)"},
      {13, 2, "Kein Worldfile erzeugen"},
  };
  for (const Spot& s : spots) EXPECT_EQ(OPTValueText(s.k, s.v), s.text) << s.k << "/" << s.v;
  // Out-of-range requests give an empty string: value 21 of option 4, option 14, and value 0.
  EXPECT_EQ(OPTValueText(4, 21), "");
  EXPECT_EQ(OPTValueText(14, 1), "");
  EXPECT_EQ(OPTValueText(1, 0), "");
}

TEST_F(TextsTest, DefaultsGoThroughTheSpinControls) {
  HPInitOptionTexts();
  // Every option is zeroed and two are set to other values, so the defaults must actually be
  // written rather than kept.
  for (int k = 1; k <= OPTCount; ++k) *OPTValue(k) = 0;
  OPTRelLigExp = 5;
  OPTGeoOutExp = 3;
  HPOptionDefaults();
  const int32_t defaults[OPTCount] = {28, 1, 1, 1, 2, 1, 3, 11, 1, 2, 1, 5, 1};
  ASSERT_EQ(hf.upDownWrites.size(), static_cast<size_t>(OPTCount));
  for (int k = 1; k <= OPTCount; ++k) {
    EXPECT_EQ(*OPTValue(k), defaults[k - 1]) << k;
    // The writes go to spin controls 1 .. 13 in order, each with that option's default.
    EXPECT_EQ(hf.upDownWrites[k - 1], (std::pair<int, int32_t>{k, defaults[k - 1]}));
  }
  EXPECT_EQ(OPTValueText(1, OPTRelLigExp), "Nordwest");
  EXPECT_EQ(OPTValueText(8, OPTGeoOutExp), "Bildinneres nach aussen linear extrapolieren");
  EXPECT_EQ(hf.text2.text(), "Sysinfo.OSPlatform=2 (Betriebssystem Windows NT)");
}

}  // namespace
