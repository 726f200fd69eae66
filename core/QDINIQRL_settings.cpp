// The settings read of the global initialisation: every key of the seven
// sections with its type and default, the clamps of the options and of the
// globe parameters, and the recent-file menu built from "Files".
//
// Values are texts in the locale's notation (as the main window writes them).
// A value that does not convert to its key's type - garbage, a number too
// large for the type, the other decimal separator - counts as missing and
// takes the key's default, so a damaged settings file never stops the start.
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "core/HFSERVICES.h"
#include "core/QDINIQRL.h"
#include "core/QDINIQRL_internal.h"
#include "platform/locale.h"
#include "platform/settings.h"
#include "platform/text.h"

namespace {


double readDouble(std::string_view section, std::string_view key, double def) {
  const auto v = QRLParseLocaleNumber(platform::GetSetting(section, key));
  return v ? *v : def;
}

int32_t readLong(std::string_view section, std::string_view key, int32_t def) {
  const auto v = QRLParseLocaleNumber(platform::GetSetting(section, key));
  if (!v) return def;
  const auto l = platform::toInt32(*v);  // halves to even; out of range does not convert
  return l ? *l : def;
}

uint8_t readByte(std::string_view section, std::string_view key, uint8_t def) {
  const auto v = QRLParseLocaleNumber(platform::GetSetting(section, key));
  if (!v) return def;
  const auto l = platform::toInt32(*v);
  return l && *l >= 0 && *l <= 255 ? static_cast<uint8_t>(*l) : def;
}

std::string readText(std::string_view section, std::string_view key, std::string_view def) {
  return platform::GetSetting(section, key, def);
}

template <class T>
void clampBelow(T& v, T lower) {
  if (v < lower) v = lower;
}
template <class T>
void clampAbove(T& v, T upper) {
  if (v > upper) v = upper;
}

}  // namespace

void diniReadOptions() {
  struct Option {
    const char* key;
    int32_t* value;
    int32_t def;
    int32_t upper;
  };
  const Option options[OPTCount] = {
      {"OPTRelLigExp", &OPTRelLigExp, 28, 32}, {"OPTRelGraMod", &OPTRelGraMod, 1, 3},
      {"OPTRelLinMod", &OPTRelLinMod, 1, 4},   {"OPTPicDesTy2", &OPTPicDesTy2, 1, 20},
      {"OPTPunPagLen", &OPTPunPagLen, 2, 3},   {"OPTExpMaxBit", &OPTExpMaxBit, 1, 5},
      {"OPTGeoIntMod", &OPTGeoIntMod, 3, 4},   {"OPTGeoOutExp", &OPTGeoOutExp, 11, 11},
      {"OPTGeoTarMod", &OPTGeoTarMod, 1, 3},   {"OPTBmpImpNrm", &OPTBmpImpNrm, 2, 2},
      {"OPTMatAriTyp", &OPTMatAriTyp, 1, 5},   {"OPTHarGggFac", &OPTHarGggFac, 5, 9},
      {"OPTExpWorMod", &OPTExpWorMod, 1, 2},
  };
  for (const Option& o : options) *o.value = readLong("Options", o.key, o.def);
  for (const Option& o : options) clampBelow(*o.value, 1);
  for (const Option& o : options) clampAbove(*o.value, o.upper);
}

void diniReadLettering() {
  MaxAngle = readDouble("HConf", "MaxAngle", 15);
  MaxNumbCounter = readLong("HConf", "MaxNumbCounter", 100);
  MinDigitDistance = readLong("HConf", "MinDigitDistance", 6);
  Timeout = readLong("HConf", "Timeout", 5);
  ThreadMode = readLong("HConf", "ThreadMode", 1);
  ProtocolMode = readLong("HConf", "ProtocolMode", 0);
  DecimalSign = readText("HConf", "DecimalSign", ",");
  RandomStart = readLong("HConf", "RandomStart", 1);
  MaxDecimalDigits = readLong("HConf", "MaxDecimalDigits", 4);
  ParameterC24 = readLong("HConf", "ParameterC24", 0);

  FontName = readText("HFont", "FontName", "D70-Ivedevo");
  FontSize = readLong("HFont", "FontSize", 20);
  FontSpacing = readByte("HFont", "FontSpacing", 105);
}

void diniReadTilesGlobeFiles() {
  ImageDegreeX = readDouble("HgtBilSize", "ImageDegreeX", 1);
  ImageDegreeY = readDouble("HgtBilSize", "ImageDegreeY", 1);
  PixelArcsecX = readDouble("HgtBilSize", "PixelArcsecX", 3);
  PixelArcsecY = readDouble("HgtBilSize", "PixelArcsecY", 3);

  FileKeyName = readText("PIF", "FileKeyName", "");
  LatSign = readLong("PIF", "LatSign", 0);
  LatStart = readLong("PIF", "LatStart", 0);
  LatEnd = readLong("PIF", "LatEnd", 0);
  LatLen = readLong("PIF", "LatLen", 0);
  LatReplaceStr = readText("PIF", "LatReplaceStr", "");
  LonSign = readLong("PIF", "LonSign", 0);
  LonStart = readLong("PIF", "LonStart", 0);
  LonEnd = readLong("PIF", "LonEnd", 0);
  LonLen = readLong("PIF", "LonLen", 0);
  LonReplaceStr = readText("PIF", "LonReplaceStr", "");

  n = readDouble("Globus", "n", 12);
  EvenMode = readDouble("Globus", "EvenMode", 0);
  Radius = readDouble("Globus", "Radius", 40);
  dpi = readDouble("Globus", "dpi", 150);
  Lambda0 = readDouble("Globus", "Lambda0", 0);
  s1l = readDouble("Globus", "s1l", 0);
  s1r = readDouble("Globus", "s1r", 0);
  s2 = readDouble("Globus", "s2", 0);
  s3 = readDouble("Globus", "s3", 0);
  Extyp = readLong("Globus", "Extyp", 2);
  Scale = readDouble("Globus", "Scale", 0);
  Scale254 = readDouble("Globus", "Scale254", 0);
  ImageX = readLong("Globus", "ImageX", 0);
  ImageY = readLong("Globus", "ImageY", 0);
  m = readDouble("Globus", "m", 1);
  SecOverPix = readLong("Globus", "SecOverPix", 100);

  for (int i = 1; i <= 8; ++i) GLBRecentFiles[i] = readText("Files", "File" + std::to_string(i), " ");
  // The menu shows long paths by their end, where the file name is.
  for (int i = 1; i <= 8; ++i) {
    std::string t = GLBRecentFiles[i];
    if (platform::charCount(t) > 32) t = "..." + platform::rightChars(t, 35);
    HFS().SetRecentFileCaption(i, "&" + std::to_string(i) + " " + t);
  }
  // Entries of a damaged list ("wahr"/"true" instead of a path) are dropped;
  // their captions stay as set.
  for (int i = 1; i <= 8; ++i) {
    const std::string lower = platform::toLower(GLBRecentFiles[i]);
    if (lower == "wahr" || lower == "true") GLBRecentFiles[i].clear();
  }
}

void diniClampGlobe() {
  clampBelow(n, 2.0);
  clampAbove(n, 360.0);
  clampBelow(EvenMode, 0.0);
  clampAbove(EvenMode, 2.0);
  clampAbove(Radius, 10000.0);
  clampBelow(Radius, 0.0001);
  clampAbove(dpi, 2540.0);
  clampBelow(dpi, 1.0);
  clampBelow(Lambda0, -180.0);
  clampAbove(Lambda0, 180.0);
  for (double* v : {&s1r, &s1l, &s2, &s3}) {
    clampBelow(*v, 0.0);
    clampAbove(*v, 100.0);
  }
  clampBelow(Extyp, 0);
  clampAbove(Extyp, 2);
  clampAbove(m, 360.0);
  clampBelow(m, 1.0);
  clampBelow(SecOverPix, 0);
  clampAbove(SecOverPix, 1200);
}
