// QPSUBSVG: colour values and protocol entries of the SVG symbol interpreter.
#include "plot/QPSUBSVG.h"

#include <charconv>
#include <cmath>
#include <algorithm>
#include <limits>
#include <optional>
#include <string_view>

#include "platform/fault.h"
#include "platform/locale.h"
#include "platform/text.h"
#include "plot/PLTLIB.h"

namespace {


// Every occurrence of what replaced by with, left to right, non-overlapping.
std::string replacedAll(std::string_view s, std::string_view what, std::string_view with) {
  // The text between matches is copied and with goes in place of each match; pos moves past the
  // match, so text inserted from with is never searched again.
  std::string out;
  out.reserve(s.size());
  size_t pos = 0;
  for (;;) {
    const size_t f = s.find(what, pos);
    if (f == std::string_view::npos) break;
    out.append(s, pos, f - pos);
    out.append(with);
    pos = f + what.size();
  }
  out.append(s, pos, std::string_view::npos);
  return out;
}

// The value of a hexadecimal literal: reading stops at the first character
// that is no hexadecimal digit; an empty reading is 0.
int hexValue(std::string_view s) {
  // Digits are read left to right: "e1" is 225 and "4g" is 4.
  int v = 0;
  for (char c : s) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else break;
    v = v * 16 + d;
  }
  return v;
}

// A whole number with at least `width` digits (a minus before them).
std::string padded(int64_t v, size_t width) {
  // Digits come from the magnitude and the sign goes before the zeros: padded(7, 4) is "0007" and
  // padded(-5, 2) is "-05".
  std::string digits = std::to_string(v < 0 ? -v : v);
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return v < 0 ? "-" + digits : digits;
}

}  // namespace

bool SVGIsLocaleNumber(const std::string& text) {
  // The overflow flag is not read: any text the locale parser returns no value for, an overflowing
  // one included, is no number.
  bool overflow = false;
  return QRLParseLocaleNumber(text, &overflow).has_value();
}

const std::vector<SVGColourKey>& SVGColourTable() {
  // One key per SVG 1.1 colour keyword with its standard value, except the
  // nine keywords without a key; the two lightslate spellings share one.
  static const std::vector<SVGColourKey> table = {
    {"aliceblu", "#f0f8ff"},
    {"antiquew", "#faebd7"},
    {"aqua~~~~", "#00ffff"},
    {"aquamari", "#7fffd4"},
    {"azure~~~", "#f0ffff"},
    {"beige~~~", "#f5f5dc"},
    {"black~~~", "#000000"},
    {"blue~~~~", "#0000ff"},
    {"blueviol", "#8a2be2"},
    {"brown~~~", "#a52a2a"},
    {"burlywoo", "#deb887"},
    {"cadetblu", "#5f9ea0"},
    {"chartreu", "#7fff00"},
    {"chocolat", "#d2691e"},
    {"coral~~~", "#ff7f50"},
    {"cornflow", "#6495ed"},
    {"cornsilk", "#fff8dc"},
    {"crimson~", "#dc143c"},
    {"cyan~~~~", "#00ffff"},
    {"darkblue", "#00008b"},
    {"darkcyan", "#008b8b"},
    {"darkgold", "#b8860b"},
    {"darkgree", "#006400"},
    {"darkgrey", "#a9a9a9"},
    {"darkkhak", "#bdb76b"},
    {"darkmage", "#8b008b"},
    {"darkoliv", "#556b2f"},
    {"darkoran", "#ff8c00"},
    {"darkorch", "#9932cc"},
    {"darkred~", "#8b0000"},
    {"darksalm", "#e9967a"},
    {"darkseag", "#8fbc8f"},
    {"d.slateb", "#483d8b"},
    {"d.slateg", "#2f4f4f"},
    {"darkturq", "#00ced1"},
    {"darkviol", "#9400d3"},
    {"deeppink", "#ff1493"},
    {"deepskyb", "#00bfff"},
    {"dimgray~", "#696969"},
    {"dodgerbl", "#1e90ff"},
    {"firebric", "#b22222"},
    {"floralwh", "#fffaf0"},
    {"forestgr", "#228b22"},
    {"fuchsia~", "#ff00ff"},
    {"gainsbor", "#dcdcdc"},
    {"ghostwhi", "#f8f8ff"},
    {"gold~~~~", "#ffd700"},
    {"goldenro", "#daa520"},
    {"gray~~~~", "#808080"},
    {"green~~~", "#008000"},
    {"greenyel", "#adff2f"},
    {"honeydew", "#f0fff0"},
    {"hotpink~", "#ff69b4"},
    {"indianre", "#cd5c5c"},
    {"indigo~~", "#4b0082"},
    {"ivory~~~", "#fffff0"},
    {"khaki~~~", "#f0e68c"},
    {"lavender", "#e6e6fa"},
    {"lav.blus", "#fff0f5"},
    {"lemonchi", "#fffacd"},
    {"lightblu", "#add8e6"},
    {"lightcor", "#f08080"},
    {"lightcya", "#e0ffff"},
    {"lightgol", "#fafad2"},
    {"lig.gree", "#90ee90"},
    {"lig.grey", "#d3d3d3"},
    {"lightpin", "#ffb6c1"},
    {"lightsal", "#ffa07a"},
    {"lightsea", "#20b2aa"},
    {"lightsky", "#87cefa"},
    {"lightsla", "#778899"},
    {"lightste", "#b0c4de"},
    {"lightyel", "#ffffe0"},
    {"lime~~~~", "#00ff00"},
    {"limegree", "#32cd32"},
    {"linen~~~", "#faf0e6"},
    {"magenta~", "#ff00ff"},
    {"maroon~~", "#800000"},
    {"mediumaq", "#66cdaa"},
    {"mediumbl", "#0000cd"},
    {"mediumor", "#ba55d3"},
    {"mediumpu", "#9370db"},
    {"mediumse", "#3cb371"},
    {"mediumsl", "#7b68ee"},
    {"mediumsp", "#00fa9a"},
    {"mediumtu", "#48d1cc"},
    {"mediumvi", "#c71585"},
    {"midnight", "#191970"},
    {"mintcrea", "#f5fffa"},
    {"mistyros", "#ffe4e1"},
    {"moccasin", "#ffe4b5"},
    {"navajowh", "#ffdead"},
    {"navy~~~~", "#000080"},
    {"oldlace~", "#fdf5e6"},
    {"olive~~~", "#808000"},
    {"olivedra", "#6b8e23"},
    {"orange~~", "#ffa500"},
    {"orangere", "#ff4500"},
    {"orchid~~", "#da70d6"},
    {"palegold", "#eee8aa"},
    {"palegree", "#98fb98"},
    {"paleturq", "#afeeee"},
    {"paleviol", "#db7093"},
    {"papayawh", "#ffefd5"},
    {"peachpuf", "#ffdab9"},
    {"peru~~~~", "#cd853f"},
    {"pink~~~~", "#ffc0cb"},
    {"plum~~~~", "#dda0dd"},
    {"powderbl", "#b0e0e6"},
    {"purple~~", "#800080"},
    {"red~~~~~", "#ff0000"},
    {"rosybrow", "#bc8f8f"},
    {"royalblu", "#4169e1"},
    {"saddlebr", "#8b4513"},
    {"salmon~~", "#fa8072"},
    {"sandybro", "#f4a460"},
    {"seagreen", "#2e8b57"},
    {"seashell", "#fff5ee"},
    {"sienna~~", "#a0522d"},
    {"silver~~", "#c0c0c0"},
    {"skyblue~", "#87ceeb"},
    {"slateblu", "#6a5acd"},
    {"slategra", "#708090"},
    {"snow~~~~", "#fffafa"},
    {"springgr", "#00ff7f"},
    {"steelblu", "#4682b4"},
    {"tan~~~~~", "#d2b48c"},
    {"teal~~~~", "#008080"},
    {"thistle~", "#d8bfd8"},
    {"tomato~~", "#ff6347"},
    {"turquois", "#40e0d0"},
    {"violet~~", "#ee82ee"},
    {"wheat~~~", "#f5deb3"},
    {"white~~~", "#ffffff"},
    {"whitesmo", "#f5f5f5"},
    {"yellow~~", "#ffff00"},
    {"yellowgr", "#9acd32"},
  };
  return table;
}

void SUBSvgColorToRgb(const std::string& text, const std::string& /*mode*/, QRLList<float>& result) {
  // Every call starts from 32 zero bands, so a text that no table key, rgb form or "#" form
  // matches leaves all bands 0.
  result.redim(1, 32, 0.0f);
  std::string value = platform::toLower(text);

  std::string key = value;
  // These five names share their first eight letters with another keyword (lavender, lightgrey,
  // darkslategrey and so on), so they map to their own keys first.
  if (value == "lavenderblush") key = "lav.blus";
  else if (value == "lightgreen") key = "lig.gree";
  else if (value == "lightgrey") key = "lig.grey";
  else if (value == "darkslateblue") key = "d.slateb";
  else if (value == "darkslategrey") key = "d.slateg";
  // A key is the first eight characters padded with "~": "red" becomes "red~~~~~" and "royalblue"
  // becomes "royalblu", so any text whose first eight characters equal a key takes that key's
  // value.
  key = platform::leftChars(key + "~~~~~~~~", 8);
  for (const SVGColourKey& k : SVGColourTable()) {
    if (key == k.key) {
      value = k.hex;
      break;
    }
  }

  // The rgb form loses its letters and brackets and is split at blanks; with three or more fields
  // the first three are read, and with fewer the bands stay 0.
  if (value.rfind("rgb", 0) == 0) {
    value = replacedAll(replacedAll(replacedAll(value, "rgb", ""), "(", ""), ")", "");
    const std::vector<std::string_view> fields = qrlnum::splitAt(value, ' ');
    if (fields.size() >= 3) {
      for (int k = 1; k <= 3; ++k) {
        bool overflow = false;
        const std::optional<double> v = QRLParseLocaleNumber(fields[static_cast<size_t>(k - 1)], &overflow);
        // The parser's overflow flag selects the overflow fault; any other unreadable field raises
        // the type-mismatch fault.
        if (!v) platform::raiseFault(overflow ? platform::kFaultOverflow : platform::kFaultTypeMismatch);
        // rgb(255 0 0) gives bands 0, 255, 255; numbers outside 0..255 are not clamped, and only a
        // result beyond float range is a fault.
        const double band = 255.0 - *v;
        if (std::fabs(band) > std::numeric_limits<float>::max()) platform::raiseFault(platform::kFaultOverflow);
        result(k) = static_cast<float>(band);
      }
    }
  }

  // A table hit also arrives here, since its value is the "#rrggbb" text.
  if (!value.empty() && value[0] == '#') {
    // Short forms get leading zeros and long ones keep their last six characters: "#fff" becomes
    // "000fff" and gives bands 255, 240, 0.
    const std::string digits = platform::rightChars("000000" + replacedAll(value, "#", ""), 6);
    // Positions count characters, so a multibyte character fills one digit slot instead of being
    // split.
    const std::u32string d = platform::toU32(digits);
    for (int k = 1; k <= 3; ++k) {
      std::string pair;
      for (size_t c = static_cast<size_t>(2 * k - 2); c < static_cast<size_t>(2 * k); ++c)
        platform::appendUtf8(pair, d[c]);
      // "#4169e1" gives 65, 105 and 225, so the bands are 190, 150 and 30.
      result(k) = static_cast<float>(255 - hexValue(pair));
    }
  }
}

void SUBSvgProtocolEntry(const int32_t& number, const std::string& code, const std::string& message) {
  if (number >= 1) {
    std::string token = SVGTokens(number);
    const size_t n = platform::charCount(token);
    // The token is padded with blanks or cut to exactly 16 characters, counted as characters
    // rather than bytes, so the columns line up.
    token = n < 16 ? token + std::string(16 - n, ' ') : platform::leftChars(token, 16);
    SVGExecProtocol += code;
    SVGExecProtocol += '/';
    // Token 12 is written "0012".
    SVGExecProtocol += padded(number, 4);
    SVGExecProtocol += "/»";
    SVGExecProtocol += token;
    SVGExecProtocol += "«: ";
    SVGExecProtocol += message;
    SVGExecProtocol += "\r\n";
    return;
  }
  SVGExecProtocol += code;
  SVGExecProtocol += "/EXEC/Element ";
  // The element index is the negated number with at least two digits: -3 gives "Element 03" and 0
  // gives "Element 00".
  SVGExecProtocol += padded(-static_cast<int64_t>(number), 2);
  SVGExecProtocol += ": ";
  SVGExecProtocol += message;
  SVGExecProtocol += "\r\n";
  // The path errors follow this entry's line and are then cleared, so the next W444 entry carries
  // only errors collected after it.
  if (code == "W444") {
    SVGExecProtocol += PLTPathErrors;
    PLTPathErrors.clear();
  }
}

std::string SUBSvgColorText(const QRLList<float>& colour) {
  if (colour.ubound() < 1) return "----";
  // -9999 in band 1 means no colour, whatever the other bands hold.
  if (colour(1) == -9999.0f) return "none";
  const auto band = [&](int32_t b) {
    // Each band rounds half to even, so 2.5 gives 2 and 3.5 gives 4, and is written with at least
    // three digits: 190, 150, 30 gives "190,150,030".
    return padded(platform::clampToInt64(platform::roundHalfEven(static_cast<double>(colour(b)))), 3);
  };
  std::string text = band(1);
  // Bands 2 and 3 are added only where the vector holds them, so a one-band vector of 190 gives
  // just "190".
  if (colour.has(2)) text += "," + band(2);
  if (colour.has(3)) text += "," + band(3);
  return text;
}
