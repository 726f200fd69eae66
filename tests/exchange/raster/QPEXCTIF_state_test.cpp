// The TIFF tag state: the reset and what it leaves alone, the start-up steps,
// the facsimile text and its window.
#include <cstdint>
#include <string>
#include <vector>

#include "core/QDINIQRL.h"
#include "platform/locale.h"
#include "tests/core/QDINIQRL_fixture.h"
#include "tif_test_util.h"

namespace {
using tiftest::TifTest;

// Adds nothing to TifTest, so each test starts after EXCTifResetState and EXCTifFacsimileClear,
// and teardown clears the store again.
class TifStateTest : public TifTest {};

// Every field is first set away from its default, so each expectation after the reset proves the
// reset wrote it, and the last group proves it did not.
TEST_F(TifStateTest, ResetSetsDefaultsAndKeepsPaletteLevelsAndStore) {
  TIFImageWidth = 7, TIFImageLength = 9, TIFBitsPerSample = 16, TIFCompression = 5, TIFPhotometric = 3;
  TIFTitle = TIFDescription = TIFSource = TIFGenerationProgram = TIFGenerationDate = "x";
  TIFStripOffsets = {8, 100}, TIFStripByteCounts = {1, 2};
  TIFXResolution = 3, TIFResolutionUnit = 3, TIFPlanarConfig = 2, TIFSampleFormat = 3, TIFSampleFormatCode = "float";
  TIFChannels = 3, TIFMonochrome = 0, TIFFailures = "E!62", TIFIdent = 5, TIFIfdCount = 2;
  TIFPalette[1][7] = 99;
  TIFColorMap = {1, 2, 3};
  TIFPaletteUsed = -1;
  TIFUpperLevel1 = 1, TIFLowerLevel1 = 2, TIFUpperLevel2 = 3, TIFLowerLevel2 = 4, TIFFullScale = 65535;
  // The tag parameter is int16_t, so a tag above 32767 is passed as the negative value with the
  // same 16 bits: 34735 - 65536 = -30801, which the facsimile text shows as 34735 again.
  EXCTifFacsimileAppend(static_cast<int16_t>(34735 - 65536), 3, 1, "", {1});

  EXCTifResetState();
  EXPECT_EQ(TIFImageWidth, 1);
  EXPECT_EQ(TIFImageLength, 1);
  EXPECT_EQ(TIFBitsPerSample, 8);
  EXPECT_EQ(TIFCompression, 1);
  EXPECT_EQ(TIFPhotometric, 1);
  EXPECT_EQ(TIFTitle + TIFDescription + TIFSource + TIFGenerationProgram + TIFGenerationDate, "");
  EXPECT_EQ(TIFStripOffsets, std::vector<int32_t>{0});
  EXPECT_EQ(TIFStripByteCounts, std::vector<int32_t>{0});
  EXPECT_EQ(TIFXResolution, 254);
  EXPECT_EQ(TIFYResolution, 254);
  EXPECT_EQ(TIFResolutionUnit, 2);
  EXPECT_EQ(TIFPlanarConfig, 1);
  EXPECT_EQ(TIFSampleFormat, 0);
  EXPECT_EQ(TIFSampleFormatCode, "");
  EXPECT_EQ(TIFChannels, 1);
  EXPECT_EQ(TIFMonochrome, -1);
  EXPECT_EQ(TIFFailures, "");
  EXPECT_EQ(TIFIdent, 0);
  EXPECT_EQ(TIFIfdCount, 0);
  // The two entries checked hold their own index again, so the 99 written above becomes 7.
  EXPECT_EQ(TIFPalette[1][7], 7);
  EXPECT_EQ(TIFPalette[2][255], 255);
  // The reset also reinitialises the header to 64 x 64 with data type BYTE.
  EXPECT_EQ(TIFHeader.ImgXXXX.lo, 64);
  EXPECT_EQ(TIFHeader.ImgYYYY.lo, 64);
  EXPECT_EQ(TIFHeader.ImgDTyp.trimmed(), "BYTE");
  // Left alone.
  EXPECT_EQ(TIFColorMap, (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(TIFPaletteUsed, -1);
  EXPECT_EQ(TIFUpperLevel1 + TIFLowerLevel1 + TIFUpperLevel2 + TIFLowerLevel2, 10);
  EXPECT_EQ(TIFFullScale, 65535);
  // The facsimile entry survives the reset; emptying the store is EXCTifFacsimileClear's step.
  EXPECT_EQ(TIFFacsTotal, 1);
}

// The comma separator makes the expected "2,5" prove that numeric values follow the platform
// separator; the checks are EXPECT, not ASSERT, so the old separator is restored even on failure.
TEST_F(TifStateTest, FacsimileText) {
  const char old = platform::decimalSeparator();
  platform::setDecimalSeparator(',');
  std::string t;
  // An empty store gives the count line alone.
  EXCTifFacsimileFormat(t);
  EXPECT_EQ(t, "Faksimilierte Tags: 0\r\n");

  EXCTifFacsimileAppend(static_cast<int16_t>(34735 - 65536), 3, 1, "", {1});
  std::vector<double> many;
  // Values are 65, 10, 300, 2.5, then 5 to 25: in the character column only 65 gets a character
  // ('A'), while 10, 300 and 2.5 show as '·'.
  for (int k = 1; k <= 25; ++k) many.push_back(k == 1 ? 65 : k == 2 ? 10 : k == 3 ? 300 : k == 4 ? 2.5 : k);
  // The 25 values print in rows of ten, each row labelled with the 1-based index of its first
  // value: 0001, 0011, 0021. Type 9 prints as "(Unknown)".
  EXCTifFacsimileAppend(static_cast<int16_t>(33723 - 65536), 9, 25, "", many);
  // The count 6 is printed as given, though the text has four letters; a string entry shows its
  // text between » and « instead of value rows.
  EXCTifFacsimileAppend(305, 2, 6, "Gimp", {});
  // A zero count with no values leaves the value heading without rows, and the last record gets no
  // trailing blank line.
  EXCTifFacsimileAppend(700, 7, 0, "", {});
  EXCTifFacsimileFormat(t);
  const std::string expected =
      "Faksimilierte Tags: 4\r\n"
      "\r\n"
      "Tag Facsimile No. 01:            34735(dec)    87AF(hex)\r\n"
      "Datentyp:             3 (=Short)\r\n"
      "Datenzähler:          1\r\n"
      "Wert (Numerisch):     \r\n"
      "  0001:\t·\t1\t\r\n"
      "\r\n"
      "Tag Facsimile No. 02:            33723(dec)    83BB(hex)\r\n"
      "Datentyp:             9 (Unknown)\r\n"
      "Datenzähler:          25\r\n"
      "Wert (Numerisch):     \r\n"
      "  0001:\tA·········\t" "65\t10\t300\t2,5\t5\t6\t7\t8\t9\t10\t\r\n"
      "  0011:\t··········\t" "11\t12\t13\t14\t15\t16\t17\t18\t19\t20\t\r\n"
      "  0021:\t·····\t" "21\t22\t23\t24\t25\t\r\n"
      "\r\n"
      "Tag Facsimile No. 03:            305(dec)    131(hex)\r\n"
      "Datentyp:             2 (=String)\r\n"
      "Datenzähler:          6\r\n"
      "Wert (String):         »Gimp«\r\n"
      "\r\n"
      "Tag Facsimile No. 04:            700(dec)    2BC(hex)\r\n"
      "Datentyp:             7 (=Adobe or ICC Special Undefined)\r\n"
      "Datenzähler:          0\r\n"
      "Wert (Numerisch):     \r\n";
  EXPECT_EQ(t, expected);
  platform::setDecimalSeparator(old);
}

TEST_F(TifStateTest, CharactersOfValues) {
  // 31.4 is not whole and shows as '·', while 255, 128 and 32 show as 'ÿ', '€' and a space.
  EXCTifFacsimileAppend(700, 1, 5, "", {65, 31.4, 255, 128, 32});
  std::string t;
  EXCTifFacsimileFormat(t);
  EXPECT_NE(t.find("  0001:\tA·ÿ€ \t"), std::string::npos) << t;
}

TEST_F(TifStateTest, CommandsShowAndClearTheStore) {
  EXCTifFacsimileAppend(static_cast<int16_t>(34735 - 65536), 3, 1, "", {1});
  std::string name = "Tiff-Facs-Anzeig", type = "NIL", s1, s2;
  int32_t i1 = 0, i2 = 0, i3 = 0, i4 = 0;
  double r1 = 0, r2 = 0;
  Squeeze(name, type, i1, i2, i3, i4, r1, r2, s1, s2);
  EXPECT_EQ(FIXErrCode, 0);
  ASSERT_EQ(hf.textWindowShows.size(), 1u);
  const auto& [shown, modal] = hf.textWindowShows[0];
  EXPECT_FALSE(modal);
  EXPECT_EQ(shown.caption, "Aktueller Tiff-Faksimilesatz");
  EXPECT_EQ(shown.helpPage, "Tiff-Faksimiles");
  EXPECT_TRUE(shown.monospaced);
  EXPECT_TRUE(shown.locked);
  // rfind at position 0 matches only at the start, so this checks that the shown text begins with
  // the count line.
  EXPECT_EQ(shown.text.rfind("Faksimilierte Tags: 1\r\n", 0), 0u);
  EXPECT_GE(hf.textWindowUnloads, 1);
  EXPECT_NE(std::find(hf.text2.log.begin(), hf.text2.log.end(), "Faksimilesatz ist angezeigt worden."),
            hf.text2.log.end());

  name = "Tiff-Facs-Lösche";
  Squeeze(name, type, i1, i2, i3, i4, r1, r2, s1, s2);
  EXPECT_EQ(FIXErrCode, 0);
  // Clearing sets the total to 0 but leaves the tag and value arrays with one slot, whose values
  // are a single 0.
  EXPECT_EQ(TIFFacsTotal, 0);
  EXPECT_EQ(TIFFacsTag.size(), 1u);
  EXPECT_EQ(TIFFacsValues.size(), 1u);
  EXPECT_EQ(TIFFacsValues[0], std::vector<double>{0.0});
}

// Built on DiniTest rather than TifTest, so no fixture reset runs and init() alone must reset the
// state and empty the store.
class TifStartupTest : public DiniTest {};

TEST_F(TifStartupTest, StartUpResetsTheStateAndEmptiesTheStore) {
  exchangeRasterBindCommands();
  TIFImageWidth = 99;
  TIFColorMap = {5};
  EXCTifFacsimileAppend(static_cast<int16_t>(34735 - 65536), 3, 1, "", {1});
  init();
  EXPECT_EQ(TIFImageWidth, 1);
  EXPECT_EQ(TIFFacsTotal, 0);
  // Start-up leaves the colour map alone, as the reset does.
  EXPECT_EQ(TIFColorMap, std::vector<int32_t>{5});
  // Both steps sit in slot 33, reset first.
  std::vector<std::string> order;
  // The prefix test keeps only the EXCTif steps in slot order, so the expected vector checks both
  // presence and order.
  for (const DINIStepSlot& s : DINIStepSlots())
    if (std::string(s.name).rfind("EXCTif", 0) == 0) order.emplace_back(s.name);
  EXPECT_EQ(order, (std::vector<std::string>{"EXCTifResetState", "EXCTifFacsimileClear"}));
  CMDUnbindAll();
}

}  // namespace
