// The glyph table's start-up state and the activation of a font by its name.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/HFSERVICES.h"
#include "core/QDINIQRL.h"
#include "lettering/LetteringCommands.h"
#include "lettering/QPSUBRAF.h"
#include "platform/headless/gtest.h"

namespace {

// Each test starts from a freshly initialised glyph table with status texts captured by hf.
class Activation : public ::testing::Test {
 protected:
  void SetUp() override {
    HFInstall(&hf);
    RAFInitGlyphRows();
  }
  void TearDown() override { HFInstall(nullptr); }
  // Takes the name by value so that it can return the name as the activation left it. An empty
  // name comes back as "D70-Ivedevo".
  std::string activate(std::string name) {
    SUBRafActivateFont(name, RAFGlyphRows);
    return name;
  }
  platform::headless::ScopedHeadless h;
  HFHeadless hf;
};

TEST_F(Activation, StartUpStepDimensionsAnEmptyTableAtEveryInitialisation) {
  for (const DINIStepSlot& s : DINIStepSlots()) DINIRegisterStep(s.name, nullptr);
  letteringBindCommands();
  activate("Medium");
  RAFFirstCode = 0;
  ASSERT_TRUE(DINIInitGlobals());
  EXPECT_EQ(RAFFirstCode, 32);
  EXPECT_EQ(RAFLastCode, 60);
  EXPECT_EQ(RAFActiveFont, "");
  EXPECT_EQ(RAFGlyphRows.firstCode(), 32);
  EXPECT_EQ(RAFGlyphRows.lastCode(), 60);
  EXPECT_EQ(RAFGlyphRows.firstRow(), 0);
  EXPECT_EQ(RAFGlyphRows.lastRow(), 60);
  for (int code = 32; code <= 60; ++code)
    for (int row = 0; row <= 60; ++row) EXPECT_EQ(RAFGlyphRows(code, row), "");
  for (const DINIStepSlot& s : DINIStepSlots()) DINIRegisterStep(s.name, nullptr);
}

// Case is ignored, and "k60-a" loads H70-Antiqua. Unknown names fall back to D70-Ivedevo,
// including "H70-Grotesk", "K60-G", the partial "Redi" and " Medium" with a leading blank. The
// first status line shows the name as returned, and the second shows the font actually loaded.
TEST_F(Activation, TheKeyOfTheFirstWordSelectsTheFont) {
  const struct {
    const char* name;
    const char* loaded;
  } cases[] = {
      {"Wolken-Grotesk kursiv", "Wolken-Grotesk"},
      {"Antiqua", "Antiqua"},
      {"litho fett", "Litho"},
      {"h70-antiqua fett", "H70-Antiqua"},
      {"k60-a", "H70-Antiqua"},
      {"MEDIUM", "Medium"},
      {"Block", "Block"},
      {"Redis", "Redis"},
      {"H70-Grotesk", "D70-Ivedevo"},
      {"k60-g", "D70-Ivedevo"},
      {"", "D70-Ivedevo"},
      {"h70-gXYZ", "D70-Ivedevo"},
      {"K60-G", "D70-Ivedevo"},
      {"Redi", "D70-Ivedevo"},
      {" Medium", "D70-Ivedevo"},
      {"xyz", "D70-Ivedevo"},
      {"D70-Ivedevo", "D70-Ivedevo"},
  };
  for (const auto& c : cases) {
    hf.text2.log.clear();
    const std::string after = activate(c.name);
    EXPECT_EQ(RAFActiveFont, c.loaded) << c.name;
    EXPECT_EQ(after, *c.name ? c.name : "D70-Ivedevo");
    ASSERT_EQ(hf.text2.log.size(), 2u);
    EXPECT_EQ(hf.text2.log[0], "RAF-Original-Schriftpatrize »" + after + "« wird aktiviert ...");
    EXPECT_EQ(hf.text2.log[1], std::string("RAF-Original-Schriftpatrize »") + c.loaded + "« aktiviert.");
  }
}

// Each of the two status texts triggers exactly one refresh.
TEST_F(Activation, EachStatusTextIsRepaintedAtOnce) {
  const int before = hf.text2.refreshes;
  activate("k60-a");
  EXPECT_EQ(hf.text2.refreshes - before, 2);
  EXPECT_EQ(hf.text2.log.front(), "RAF-Original-Schriftpatrize »k60-a« wird aktiviert ...");
  EXPECT_EQ(hf.text2.log.back(), "RAF-Original-Schriftpatrize »H70-Antiqua« aktiviert.");
}

// The length of row 50 is the glyph's advance: 34 for "0", 22 for "1" and 14 for ",". Row 0 is
// never written by activation, so the mark set on code 40 survives. Code 42 keeps a 30-blank row
// 50.
TEST_F(Activation, DefaultFontRowsAndTheBlankRowsAroundThem) {
  RAFGlyphRows(40, 0) = "row zero";
  for (const char* name : {"", "D70-Ivedevo", "K60-G", "nothing"}) {
    activate(name);
    EXPECT_EQ(RAFGlyphRows(48, 50), "     .....  3+7####7+3 ......     ") << name;
    EXPECT_EQ(RAFGlyphRows(48, 50).size(), 34u);
    EXPECT_EQ(RAFGlyphRows(49, 50).size(), 22u);
    EXPECT_EQ(RAFGlyphRows(44, 50).size(), 14u);
    EXPECT_EQ(RAFGlyphRows(44, 20), kRAFNoInkRow);  // unwritten row of ",": 15 columns
    EXPECT_EQ(RAFGlyphRows(45, 30).substr(5, 20), std::string(20, '#'));
    for (int row : {35, 49}) EXPECT_EQ(RAFGlyphRows(45, row), kRAFNoInkRow);
    EXPECT_EQ(RAFGlyphRows(42, 45), kRAFNoInkRow);
    EXPECT_EQ(RAFGlyphRows(43, 45), kRAFNoInkRow);
    EXPECT_EQ(RAFGlyphRows(42, 50), std::string(30, ' '));
    EXPECT_EQ(RAFGlyphRows(40, 0), "row zero");
    EXPECT_EQ(RAFGlyphRows(41, 0), "");
  }
}

// Codes 32..39 and 60 lie outside every listed font. Their rows 1..60 hold the no-ink row after
// each activation.
TEST_F(Activation, CodesOutsideTheFontHoldTheNoInkRowAfterEveryActivation) {
  for (const char* name : {"D70-Ivedevo", "Medium", "Redis", "H70-Antiqua"}) {
    activate(name);
    for (int code : {32, 33, 34, 35, 36, 37, 38, 39, 60})
      for (int row = 1; row <= 60; ++row) EXPECT_EQ(RAFGlyphRows(code, row), kRAFNoInkRow) << name;
  }
}

// DINIRafRows lists the rows a font writes. Any other row of code 42 must be reset to the no-ink
// row, so nothing stale survives a switch. Activating the same font twice gives an identical
// table.
TEST_F(Activation, SwitchingLeavesNoRowOfTheEarlierFontAndRepeatingChangesNothing) {
  activate("D70-Ivedevo");
  const RAFGlyphTable once = RAFGlyphRows;
  activate("D70-Ivedevo");
  EXPECT_TRUE(RAFGlyphRows == once);

  // Rows a font wrote and the next one does not write must go back to blank.
  for (int row = 1; row <= 60; ++row) RAFGlyphRows(42, row) = "stale";
  activate("Medium");
  std::set<int> mediumWrites;
  for (const RAFGlyphRow& r : DINIRafRows(RAFFont::Medium))
    if (r.code == 42) mediumWrites.insert(r.row);
  for (int row = 1; row <= 60; ++row)
    if (!mediumWrites.count(row)) { EXPECT_EQ(RAFGlyphRows(42, row), kRAFNoInkRow) << "row " << row; }
  EXPECT_EQ(RAFGlyphRows(42, 50), std::string(30, ' '));
  activate("D70-Ivedevo");
  EXPECT_TRUE(RAFGlyphRows == once);
}

// Over-long names, control bytes and invalid UTF-8 must not throw. A name that starts with "Litho"
// still loads Litho despite the 100000 trailing characters.
TEST_F(Activation, UnusualNamesLoadAFontWithoutFault) {
  const struct {
    std::string name;
    const char* loaded;
  } cases[] = {
      {std::string(100000, 'x'), "D70-Ivedevo"},
      {"Litho" + std::string(100000, 'y'), "Litho"},
      {"     ", "D70-Ivedevo"},
      {"\x01\x02\t\n", "D70-Ivedevo"},
      {"Ärger", "D70-Ivedevo"},
      {"\xff\xfe\x80 Medium", "D70-Ivedevo"},
      {"bl\xc3", "D70-Ivedevo"},
  };
  for (const auto& c : cases) {
    EXPECT_NO_THROW(activate(c.name));
    EXPECT_EQ(RAFActiveFont, c.loaded);
  }
}

// The rows end at 20 instead of 60, so writing the font's rows raises the subscript fault.
TEST_F(Activation, AWronglyDimensionedTableRaisesTheSubscriptFault) {
  RAFGlyphTable small;
  small.redim(32, 60, 0, 20);
  std::string name = "D70-Ivedevo";
  EXPECT_THROW(SUBRafActivateFont(name, small), platform::RuntimeFault);
}

}  // namespace
