/*
 * Checks how init() reads the settings store into the program's globals. Each test writes entries
 * with the fixture's set(), calls init(), and compares the globals with what the reader must
 * produce. A shared table pairs every section and key with the global it fills and its default as
 * text. valueText turns any such global back into text, so one loop can check every key of that
 * table. The cases cover an empty store, input that does not convert, numbers with the locale's
 * decimal comma, range limits for options and globe parameters, names in any letter case, and
 * recent-file captions.
 */
#include <cstdio>
#include <functional>
#include <string>
#include <variant>

#include <gtest/gtest.h>

#include "QDINIQRL_fixture.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "platform/text.h"

namespace {

using SettingsTest = DiniTest;

// One key: where it is read into and what it holds when nothing converts.
using Target = std::variant<int32_t*, double*, std::string*, uint8_t*>;
// One row of the key table: the section and key as stored, the global init() fills, and the
// default written the way valueText prints it, so a double default of 40 is "40" and an int32
// default of 28 is "28".
struct Key {
  const char* section;
  const char* key;
  Target target;
  std::string def;  // the default as text, for comparison
};

// Prints integers through to_string, so a uint8_t shows as a number rather than a character.
// Doubles use %.17g so the text pins the exact value: 12.5 prints "12.5", 0.1 prints
// "0.10000000000000001", and 40.0 prints "40", matching the integer-looking defaults in the table.
std::string valueText(const Target& t) {
  if (auto p = std::get_if<int32_t*>(&t)) return std::to_string(**p);
  if (auto p = std::get_if<uint8_t*>(&t)) return std::to_string(**p);
  if (auto p = std::get_if<double*>(&t)) {
    char b[64];
    std::snprintf(b, sizeof b, "%.17g", **p);
    return b;
  }
  return *std::get<std::string*>(t);
}

// The table is static, so it is built on the first call and every test walks the same rows of
// pointers to the globals.
const std::vector<Key>& allKeys() {
  static const std::vector<Key> keys = {
      {"Options", "OPTRelLigExp", &OPTRelLigExp, "28"}, {"Options", "OPTRelGraMod", &OPTRelGraMod, "1"},
      {"Options", "OPTRelLinMod", &OPTRelLinMod, "1"},  {"Options", "OPTPicDesTy2", &OPTPicDesTy2, "1"},
      {"Options", "OPTPunPagLen", &OPTPunPagLen, "2"},  {"Options", "OPTExpMaxBit", &OPTExpMaxBit, "1"},
      {"Options", "OPTGeoIntMod", &OPTGeoIntMod, "3"},  {"Options", "OPTGeoOutExp", &OPTGeoOutExp, "11"},
      {"Options", "OPTGeoTarMod", &OPTGeoTarMod, "1"},  {"Options", "OPTBmpImpNrm", &OPTBmpImpNrm, "2"},
      {"Options", "OPTMatAriTyp", &OPTMatAriTyp, "1"},  {"Options", "OPTHarGggFac", &OPTHarGggFac, "5"},
      {"Options", "OPTExpWorMod", &OPTExpWorMod, "1"},
      {"HConf", "MaxAngle", &MaxAngle, "15"},           {"HConf", "MaxNumbCounter", &MaxNumbCounter, "100"},
      {"HConf", "MinDigitDistance", &MinDigitDistance, "6"}, {"HConf", "Timeout", &Timeout, "5"},
      {"HConf", "ThreadMode", &ThreadMode, "1"},        {"HConf", "ProtocolMode", &ProtocolMode, "0"},
      {"HConf", "DecimalSign", &DecimalSign, ","},      {"HConf", "RandomStart", &RandomStart, "1"},
      {"HConf", "MaxDecimalDigits", &MaxDecimalDigits, "4"}, {"HConf", "ParameterC24", &ParameterC24, "0"},
      {"HFont", "FontName", &FontName, "D70-Ivedevo"},  {"HFont", "FontSize", &FontSize, "20"},
      {"HFont", "FontSpacing", &FontSpacing, "105"},
      {"HgtBilSize", "ImageDegreeX", &ImageDegreeX, "1"}, {"HgtBilSize", "ImageDegreeY", &ImageDegreeY, "1"},
      {"HgtBilSize", "PixelArcsecX", &PixelArcsecX, "3"}, {"HgtBilSize", "PixelArcsecY", &PixelArcsecY, "3"},
      {"PIF", "FileKeyName", &FileKeyName, ""},         {"PIF", "LatSign", &LatSign, "0"},
      {"PIF", "LatStart", &LatStart, "0"},              {"PIF", "LatEnd", &LatEnd, "0"},
      {"PIF", "LatLen", &LatLen, "0"},                  {"PIF", "LatReplaceStr", &LatReplaceStr, ""},
      {"PIF", "LonSign", &LonSign, "0"},                {"PIF", "LonStart", &LonStart, "0"},
      {"PIF", "LonEnd", &LonEnd, "0"},                  {"PIF", "LonLen", &LonLen, "0"},
      {"PIF", "LonReplaceStr", &LonReplaceStr, ""},
      {"Globus", "n", &n, "12"},                        {"Globus", "EvenMode", &EvenMode, "0"},
      {"Globus", "Radius", &Radius, "40"},              {"Globus", "dpi", &dpi, "150"},
      {"Globus", "Lambda0", &Lambda0, "0"},             {"Globus", "s1l", &s1l, "0"},
      {"Globus", "s1r", &s1r, "0"},                     {"Globus", "s2", &s2, "0"},
      {"Globus", "s3", &s3, "0"},                       {"Globus", "Extyp", &Extyp, "2"},
      {"Globus", "Scale", &Scale, "0"},                 {"Globus", "Scale254", &Scale254, "0"},
      {"Globus", "ImageX", &ImageX, "0"},               {"Globus", "ImageY", &ImageY, "0"},
      {"Globus", "m", &m, "1"},                         {"Globus", "SecOverPix", &SecOverPix, "100"},
  };
  return keys;
}

// With nothing stored, every key must hold its default. Each recent-file slot 1 to 8 must hold one
// blank, and its caption is "&", the slot number, a space and that blank, e.g. "&3  ".
TEST_F(SettingsTest, EmptyStoreGivesEveryDefault) {
  init();
  for (const Key& k : allKeys()) EXPECT_EQ(valueText(k.target), k.def) << k.section << "/" << k.key;
  for (int i = 1; i <= 8; ++i) {
    EXPECT_EQ(GLBRecentFiles[i], " ");
    EXPECT_EQ(hf.recentFileCaptions[i], "&" + std::to_string(i) + "  ");
  }
}

// Values that do not convert to the key's type take the key's default,
// whatever the key; text keys take anything as it is.
TEST_F(SettingsTest, GarbageTakesTheDefault) {
  // Each string must fail to convert for every numeric key. "1.5" is rejected here while "12,5"
  // converts in the next test, so under this fixture's separator a point is not a decimal sign.
  // "99999999999" is too large for int32 and uint8 keys but is a valid double.
  const char* garbage[] = {"abc", "", "  ", "12abc", "1,2,3", "1.5", "--3", "+", "1e", "1e+", "nan", "inf",
                           "1e400", "99999999999", "0x10", "&H10", "1 2", "٣"};
  for (const char* g : garbage) {
    SCOPED_TRACE(g);
    // All keys get the same string before a single init(), so one run checks the whole table for
    // that string.
    for (const Key& k : allKeys()) set(k.section, k.key, g);
    init();
    for (const Key& k : allKeys()) {
      // Text keys keep the stored string verbatim, including "" and "  ".
      if (std::holds_alternative<std::string*>(k.target))
        EXPECT_EQ(valueText(k.target), g) << k.key;
      else if (std::string(g) == "99999999999" && std::holds_alternative<double*>(k.target))
        continue;  // a fine double (the globe clamps are tested below)
      else
        EXPECT_EQ(valueText(k.target), k.def) << k.section << "/" << k.key;
    }
  }
}

// Each case stores one value, runs init() and reads the global back through the case's reader.
TEST_F(SettingsTest, NumbersInTheLocaleNotation) {
  struct Case {
    const char* section;
    const char* key;
    const char* stored;
    std::function<std::string()> read;
    std::string expected;
  };
  // d and l capture only the address; the returned reader runs after init(), so it sees the value
  // init() wrote, not the value present when the case table was built.
  auto d = [](double* p) { return [p] { return valueText(Target(p)); }; };
  auto l = [](int32_t* p) { return [p] { return std::to_string(*p); }; };
  // Traced rules: doubles take sign, exponent, surrounding blanks and a missing integer or
  // fraction part, and 1e400 keeps MaxAngle at 15. int32 keys round halves to even (2,5 gives 2,
  // 3,5 gives 4) and keep the default 100 outside -2147483648..2147483647. FontSpacing keeps 255,
  // gives 105 for 300 or -1, and takes 0 for -0,4.
  const Case cases[] = {
      {"HConf", "MaxAngle", "12,5", d(&MaxAngle), "12.5"},
      {"HConf", "MaxAngle", " -3,25E+2 ", d(&MaxAngle), "-325"},
      {"HConf", "MaxAngle", ",5", d(&MaxAngle), "0.5"},
      {"HConf", "MaxAngle", "7,", d(&MaxAngle), "7"},
      {"HConf", "MaxAngle", "1E-07", d(&MaxAngle), "9.9999999999999995e-08"},
      {"HConf", "MaxAngle", "1e400", d(&MaxAngle), "15"},
      {"HConf", "MaxNumbCounter", "-40", l(&MaxNumbCounter), "-40"},  // no clamping
      {"HConf", "MaxNumbCounter", "2,5", l(&MaxNumbCounter), "2"},    // halves to even
      {"HConf", "MaxNumbCounter", "3,5", l(&MaxNumbCounter), "4"},
      {"HConf", "MaxNumbCounter", "+1e3", l(&MaxNumbCounter), "1000"},
      {"HConf", "MaxNumbCounter", "2147483647", l(&MaxNumbCounter), "2147483647"},
      {"HConf", "MaxNumbCounter", "2147483648", l(&MaxNumbCounter), "100"},
      {"HConf", "MaxNumbCounter", "-2147483648", l(&MaxNumbCounter), "-2147483648"},
      {"HConf", "MaxNumbCounter", "-1e300", l(&MaxNumbCounter), "100"},
      {"HFont", "FontSpacing", "255", [] { return std::to_string(FontSpacing); }, "255"},
      {"HFont", "FontSpacing", "300", [] { return std::to_string(FontSpacing); }, "105"},
      {"HFont", "FontSpacing", "-1", [] { return std::to_string(FontSpacing); }, "105"},
      {"HFont", "FontSpacing", "-0,4", [] { return std::to_string(FontSpacing); }, "0"},
      {"HgtBilSize", "PixelArcsecX", "0,1", d(&PixelArcsecX), "0.10000000000000001"},
      {"PIF", "LatSign", "-1", l(&LatSign), "-1"},
      {"Globus", "ImageX", "123", l(&ImageX), "123"},  // recomputed only by the globe's own step
      {"Globus", "Scale", "7,5", d(&Scale), "7.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.stored);
    set(c.section, c.key, c.stored);
    init();
    EXPECT_EQ(c.read(), c.expected);
  }
}

// Switching the separator to a point makes "12.5" convert and "1,5" fail, so Radius keeps its
// default 40.
TEST_F(SettingsTest, PointLocaleReadsPoint) {
  platform::setDecimalSeparator('.');
  set("HConf", "MaxAngle", "12.5");
  set("Globus", "Radius", "1,5");
  init();
  EXPECT_EQ(MaxAngle, 12.5);
  EXPECT_EQ(Radius, 40.0);
}

// Each option is brought to the nearest limit of its range, e.g. OPTRelLigExp 40 gives 32 and 0 or
// -2000000000 gives 1. 99999999999 does not fit int32, so it never converts and the default 28
// stays. "5,4" rounds to 5 before the range check, and OPTMatAriTyp keeps 5.
TEST_F(SettingsTest, OptionsClampedAfterAllAreRead) {
  struct Case {
    const char* key;
    const char* stored;
    int32_t* option;
    int32_t expected;
  };
  const Case cases[] = {
      {"OPTRelLigExp", "40", &OPTRelLigExp, 32}, {"OPTRelLigExp", "0", &OPTRelLigExp, 1},
      {"OPTRelLigExp", "-2000000000", &OPTRelLigExp, 1}, {"OPTRelLigExp", "99999999999", &OPTRelLigExp, 28},
      {"OPTRelLigExp", "32", &OPTRelLigExp, 32}, {"OPTGeoOutExp", "12", &OPTGeoOutExp, 11},
      {"OPTRelGraMod", "4", &OPTRelGraMod, 3},   {"OPTRelLinMod", "5", &OPTRelLinMod, 4},
      {"OPTPicDesTy2", "21", &OPTPicDesTy2, 20}, {"OPTPunPagLen", "9", &OPTPunPagLen, 3},
      {"OPTExpMaxBit", "6", &OPTExpMaxBit, 5},   {"OPTGeoIntMod", "2147483647", &OPTGeoIntMod, 4},
      {"OPTGeoTarMod", "3", &OPTGeoTarMod, 3},   {"OPTBmpImpNrm", "-1", &OPTBmpImpNrm, 1},
      {"OPTMatAriTyp", "5,4", &OPTMatAriTyp, 5}, {"OPTHarGggFac", "10", &OPTHarGggFac, 9},
      {"OPTExpWorMod", "3", &OPTExpWorMod, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.stored);
    platform::settings::useMemory();
    set("Options", c.key, c.stored);
    init();
    EXPECT_EQ(*c.option, c.expected);
  }
}

// Double globe keys are limited to ranges seen in the cases: n 2..360, Radius 0.0001..10000, dpi
// 1..2540, Lambda0 -180..180, s1l, s1r, s2 and s3 0..100, and m 1..360, with fractions such as
// -12,5 and 2,5 kept. 1e400 does not convert, so n stays 12. 99999999999 does convert as a double,
// so s3 is clamped to 100.
TEST_F(SettingsTest, GlobeParametersClamped) {
  struct Case {
    const char* key;
    const char* stored;
    double* value;
    double expected;
  };
  const Case cases[] = {
      {"n", "1", &n, 2},           {"n", "400", &n, 360},          {"n", "1e400", &n, 12},
      {"EvenMode", "-1", &EvenMode, 0}, {"EvenMode", "3", &EvenMode, 2},
      {"Radius", "0", &Radius, 0.0001}, {"Radius", "-5", &Radius, 0.0001}, {"Radius", "20000", &Radius, 10000},
      {"dpi", "3000", &dpi, 2540}, {"dpi", "0", &dpi, 1},
      {"Lambda0", "-200", &Lambda0, -180}, {"Lambda0", "200,5", &Lambda0, 180}, {"Lambda0", "-12,5", &Lambda0, -12.5},
      {"s1l", "150", &s1l, 100},   {"s1r", "-5", &s1r, 0},         {"s2", "150", &s2, 100},
      {"s2", "-5", &s2, 0},        {"s3", "100,5", &s3, 100},      {"s3", "99999999999", &s3, 100},
      {"m", "0", &m, 1},           {"m", "400", &m, 360},          {"m", "2,5", &m, 2.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.stored);
    platform::settings::useMemory();
    set("Globus", c.key, c.stored);
    init();
    EXPECT_EQ(*c.value, c.expected);
  }
  // Integer globe keys clamp too, Extyp to 0..2 and SecOverPix to 0..1200, but 99999999999 does
  // not fit int32 and leaves SecOverPix at its default 100.
  struct LongCase {
    const char* key;
    const char* stored;
    int32_t* value;
    int32_t expected;
  };
  const LongCase longCases[] = {
      {"Extyp", "-1", &Extyp, 0},         {"Extyp", "7", &Extyp, 2},           {"Extyp", "1", &Extyp, 1},
      {"SecOverPix", "5000", &SecOverPix, 1200}, {"SecOverPix", "-3", &SecOverPix, 0},
      {"SecOverPix", "99999999999", &SecOverPix, 100},
  };
  for (const LongCase& c : longCases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.stored);
    platform::settings::useMemory();
    set("Globus", c.key, c.stored);
    init();
    EXPECT_EQ(*c.value, c.expected);
  }
}

// A key name with a trailing blank, an unknown key and an unknown section all miss, so
// OPTRelGraMod stays 1 although "3" is stored three times.
TEST_F(SettingsTest, NamesMatchWithoutRegardToCaseAndUnknownSectionsAreIgnored) {
  set("options", "optrelligexp", "7");  // as any writer may spell it
  set("PiF", "LatSign", "-1");
  set("GLOBUS", "DPI", "300");
  set("hfont", "FONTNAME", "Tiny");
  set("Unbekannt", "OPTRelGraMod", "3");
  set("Options", "OPTUnbekannt", "3");
  set("Options", "OPTRelGraMod ", "3");
  init();
  EXPECT_EQ(OPTRelLigExp, 7);
  EXPECT_EQ(LatSign, -1);
  EXPECT_EQ(dpi, 300.0);
  EXPECT_EQ(FontName, "Tiny");
  EXPECT_EQ(OPTRelGraMod, 1);
}

// Paths of 32 characters show whole; paths of 40 or more show as "..." and their last 35
// characters. "True" and "WAHR" are captioned as written but stored as "" in GLBRecentFiles, while
// "wahrlich.fix" is kept. Unset slot 8 stays one blank.
TEST_F(SettingsTest, RecentFileCaptions) {
  const std::string ten(10 * 1024, 'x');
  const std::string s40 = "/daten/karten/relief/projekt_2024/ab.fix";  // 40 characters
  const std::string s32 = "/daten/karten/projekt/xy/abc.fix";         // 32
  const std::string umlauts = "/ö/ä/ü/ß/Höhenmodell_Großglockner_Sü.fix";
  ASSERT_EQ(s40.size(), 40u);
  ASSERT_EQ(s32.size(), 32u);
  // Counted with charCount rather than size(), since the umlauts take more than one byte each; the
  // cut is made in characters too.
  ASSERT_EQ(platform::charCount(umlauts), 40u);
  set("Files", "File1", s40);
  set("Files", "File2", s32);
  set("Files", "File3", ten);
  set("Files", "File4", "True");
  set("Files", "File5", "WAHR");
  set("Files", "File6", "wahrlich.fix");
  set("Files", "File7", umlauts);
  init();
  EXPECT_EQ(hf.recentFileCaptions[1], "&1 ..." + s40.substr(5));
  EXPECT_EQ(hf.recentFileCaptions[2], "&2 " + s32);
  EXPECT_EQ(hf.recentFileCaptions[3], "&3 ..." + std::string(35, 'x'));
  EXPECT_EQ(hf.recentFileCaptions[4], "&4 True");
  EXPECT_EQ(hf.recentFileCaptions[5], "&5 WAHR");
  EXPECT_EQ(hf.recentFileCaptions[6], "&6 wahrlich.fix");
  EXPECT_EQ(hf.recentFileCaptions[7], "&7 ..." + platform::rightChars(umlauts, 35));
  EXPECT_EQ(hf.recentFileCaptions[8], "&8  ");
  // Only the caption is shortened; the list keeps the full 10 KiB path.
  EXPECT_EQ(GLBRecentFiles[3], ten);
  EXPECT_EQ(GLBRecentFiles[4], "");
  EXPECT_EQ(GLBRecentFiles[5], "");
  EXPECT_EQ(GLBRecentFiles[6], "wahrlich.fix");
  EXPECT_EQ(GLBRecentFiles[8], " ");
}

}  // namespace

// The raster-font settings are read as stored: the limits are the font
// dialog's and the text setter's business. The grey values are never read.
TEST_F(SettingsTest, RasterFontValuesAreReadWithoutLimits) {
  set("HFont", "FontSize", "300");
  set("HFont", "FontSpacing", "20");
  set("HFont", "FontValue", "17");
  // Filling with 3 first shows that init() overwrites every element with 255, whatever FontValue
  // holds in the store.
  HFontValue.fill(3.0f);
  init();
  EXPECT_EQ(FontSize, 300);
  EXPECT_EQ(FontSpacing, 20);
  for (float v : HFontValue) EXPECT_EQ(v, 255.0f);
}
