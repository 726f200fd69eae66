// The one-line escape form of texts.
#include <gtest/gtest.h>

#include <string>

#include "core/QRLLIB.h"

namespace {

using namespace std::string_literals;

// Each of these multi-byte sequences escapes as one code (<128> and <160>). Other UTF-8 text, such
// as "H\xC3\xB6he", passes through byte for byte.
const std::string kEuro = "\xE2\x82\xAC";
const std::string kNbsp = "\xC2\xA0";

// A blank becomes "~" and a CR LF pair becomes "\". Any other control byte, a lone CR or a lone LF
// becomes "<n>". In "\r\r\n" the first CR is lone and the pair follows. "~", "\", "<" and ">" pass
// unchanged, so texts holding them do not round-trip.
TEST(QRLEscape, Examples) {
  const std::pair<std::string, std::string> cases[] = {
      {"a b\r\nc", "a~b\\c"},
      {"\t", "<9>"},
      {"\r", "<13>"},
      {"\n", "<10>"},
      {"\n\r", "<10><13>"},
      {"\r\r\n", "<13>\\"},
      {"a  ", "a~~"},
      {"~\\<>", "~\\<>"},
      {"x\0y"s, "x<0>y"},
      {"\x1f\x07", "<31><7>"},
      {kEuro + kNbsp, "<128><160>"},
      {"H\xC3\xB6he", "H\xC3\xB6he"},
      {"\xff<", "\xff<"},
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(QRLEscape(in), out) << in;
  // A long run must escape blank for blank, with no length limit.
  EXPECT_EQ(QRLEscape(std::string(10000, ' ')), std::string(10000, '~'));
}

// Unescaping recognises "<10,13>" and "<13,10>" as CR LF, and only listed codes: "<7>", an
// unclosed "<" and "a<b" stay literal. "<>" vanishes, which is why "<<>10>" reads as one line
// feed.
TEST(QRLUnescape, Examples) {
  const std::pair<std::string, std::string> cases[] = {
      {"a~b\\c", "a b\r\nc"},
      {"<10,13>", "\r\n"},
      {"<13,10>", "\r\n"},
      {"<7>", "<7>"},
      {"<>", ""},
      {"<0>", "\0"s},
      {"<9><10><13>", "\t\n\r"},
      {"<32><34><39>", " \"'"},
      {"<60><62><92><126>", "<>\\~"},
      {"<128><160>", kEuro + kNbsp},
      {"<", "<"},
      {"a<b", "a<b"},
      {"\\", "\r\n"},
      {"<<>10>", "\n"},  // "<>" goes first, the rest is then a line feed
      {"\xff~", "\xff "},
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(QRLUnescape(in), out) << in;
  // A run of 10000 "<" stays as it is, and each of 5000 backslashes expands to two bytes of CR LF.
  EXPECT_EQ(QRLUnescape(std::string(10000, '<')), std::string(10000, '<'));
  EXPECT_EQ(QRLUnescape(std::string(5000, '\\')).size(), 10000u);
}

TEST(QRLEscape, RoundTripOfTheEscapedCharacters) {
  const std::string text = "a b\r\nc\td\ne\rf"s + '\0' + kEuro + kNbsp + "H\xC3\xB6he\n\r  ";
  EXPECT_EQ(QRLUnescape(QRLEscape(text)), text);
}

// QRLUnquote strips one enclosing pair of quotes into text, then unescapes into result,
// overwriting "old". The bare pair "\"\"" and a text with no closing quote are left whole.
TEST(QRLUnquote, StripsEnclosingQuotes) {
  struct Case {
    const char* in;
    const char* text;
    const char* result;
  } cases[] = {
      {"\"\"", "\"\"", "\"\""},
      {"\"a\"", "a", "a"},
      {"\"a~b\"", "a~b", "a b"},
      {"\"abc", "\"abc", "\"abc"},
      {"\"\xC3\xA4\"", "\xC3\xA4", "\xC3\xA4"},
      {"x~", "x~", "x "},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    std::string text = c.in;
    std::string result = "old";
    QRLUnquote(text, result);
    EXPECT_EQ(text, c.text) << c.in;
    EXPECT_EQ(result, c.result) << c.in;
  }
}

}  // namespace
