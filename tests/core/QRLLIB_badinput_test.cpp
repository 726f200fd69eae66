// Number texts, lists and the escape form on arbitrary bytes: broken UTF-8,
// control characters, long runs. Every call must give a defined result; the
// sanitizer build turns any out-of-bounds read here into a failure.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "core/QRLLIB.h"
#include "matlib/MATNUM.h"
#include "platform/fault.h"

namespace {

// Texts built from the bytes that steer the readers: digits, signs, exponent
// letters, "&H", "#", the cent sign's bytes, UTF-8 lead and continuation bytes
// on their own, blanks, CR/LF/TAB, quotes, "<", ">", "~", "\" and NUL.
std::string randomText(std::mt19937& rng, size_t maxLength) {
  static const char kBytes[] = {'0', '1', '9', '.', ',', '-', '+', 'e', 'E', 'd', 'D', '&', 'H', 'O', 'h',
                                '#', ';', '/', 'a', 'z', ' ', '\t', '\r', '\n', '"', '<', '>', '~', '\\',
                                '\0', '\xC2', '\xA2', '\xC3', '\xA4', '\xE2', '\x82', '\xAC', '\xA0', '\xFF',
                                '\x80', '\xF0', '\x9F'};
  std::uniform_int_distribution<size_t> len(0, maxLength);
  std::uniform_int_distribution<size_t> pick(0, sizeof(kBytes) - 1);
  std::string s(len(rng), ' ');
  for (char& c : s) c = kBytes[pick(rng)];
  return s;
}

TEST(NumberTextsOnAnyBytes, DefinedResults) {
  std::mt19937 rng(20261212);
  for (int i = 0; i < 20000; ++i) {
    const std::string t = randomText(rng, i % 100 == 0 ? 400 : 24);
    SCOPED_TRACE(::testing::PrintToString(t));

    const double v = QRLStrToDbl(t);
    EXPECT_TRUE(std::isfinite(v));
    if (!t.empty()) {
      EXPECT_FALSE(std::isnan(QRLParseNumberText(t)));
    }

    const double hex = MatParseHex(t), cent = MatParseCent(t);
    EXPECT_TRUE(hex >= 0 && hex <= 4294967295.0 && hex == std::trunc(hex));
    EXPECT_TRUE(cent >= 0 && cent <= 999999999999.0 && cent == std::trunc(cent));

    // The escape form is one line of printable text and reads back whole.
    const std::string escaped = QRLEscape(t);
    for (char c : escaped) EXPECT_GE(static_cast<unsigned char>(c), 32u);
    if (t.find_first_of("~\\<") == std::string::npos) {
      EXPECT_EQ(QRLUnescape(escaped), t);
    }
    std::string quoted = '"' + t + '"', result;
    QRLUnquote(quoted, result);

    std::string collapsed = t;
    QRLCollapseBlanks(collapsed);
    EXPECT_EQ(collapsed.find("  "), std::string::npos);

    std::vector<std::string> lines = {t, "KEY " + t, t + " x"};
    int32_t l = 0;
    double d = 0;
    std::string text;
    QRLTokenizeHeader(lines, "key", l, d, text);
    EXPECT_TRUE(std::isfinite(d));

    QRLList<double> pair(0, 2);
    QRLSplitPair(t, pair);
    EXPECT_EQ(pair.v.size(), 3u);
    QRLList<float> longs;
    try {
      QRLSplitLongs(t, longs);
      EXPECT_GE(longs.v.size(), 32u);
    } catch (const platform::RuntimeFault& f) {
      EXPECT_EQ(f.number, platform::kFaultOverflow);  // a value beyond single precision
    }
    if (!t.empty()) {
      QRLList<double> doubles;
      QRLSplitDoubles(t, doubles);
      EXPECT_GE(doubles.v.size(), 1u);
    }
  }
}

}  // namespace
