// The library's documentation text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixlib/FIXLIB.h"
#include "platform/locale.h"
#include "platform/text.h"

namespace {

// Splits on CRLF; a final CRLF adds no empty piece, while two in a row do: "a\r\n\r\nb\r\n" gives
// "a", "", "b".
std::vector<std::string> splitCrLf(const std::string& s) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < s.size()) {
    const size_t e = s.find("\r\n", at);
    if (e == std::string::npos) {
      out.push_back(s.substr(at));  // an unterminated tail: a fault the test reports
      break;
    }
    out.push_back(s.substr(at, e - at));
    at = e + 2;
  }
  return out;
}

// Counts overlapping hits, since each search resumes one past the last: "aa" occurs twice in
// "aaa".
size_t count(const std::string& hay, const std::string& needle) {
  size_t n = 0;
  for (size_t at = hay.find(needle); at != std::string::npos; at = hay.find(needle, at + 1)) ++n;
  return n;
}

class FIXDescFormatDocTest : public ::testing::Test {
 protected:
  // The decimal separator is saved and restored around each test, so the setting a test makes does
  // not outlast it.
  void SetUp() override { saved_ = platform::decimalSeparator(); }
  void TearDown() override { platform::setDecimalSeparator(saved_); }
  char saved_ = '.';
};

TEST_F(FIXDescFormatDocTest, FrameLinesAndPadding) {
  platform::setDecimalSeparator(',');
  std::string doc = "old";
  FIXErrCode = 33;
  FIXDescFormatDoc(doc);
  EXPECT_EQ(FIXErrCode, 33);  // sets no error code

  ASSERT_EQ(doc.substr(0, 2), "\r\n");
  // The closing line is the 28-character marker padded with blanks to 77 characters, followed by
  // two CRLFs.
  const std::string end = " [Ende Dokumentation Fixlib]" + std::string(77 - 28, ' ') + "\r\n\r\n";
  ASSERT_GE(doc.size(), end.size() + 6);
  // Three CRLFs before it: the last text line ends, then two empty lines follow.
  EXPECT_EQ(doc.substr(doc.size() - end.size() - 6), "\r\n\r\n\r\n" + end);

  const std::vector<std::string> lines = splitCrLf(doc);
  EXPECT_GT(lines.size(), 200u);
  EXPECT_LT(lines.size(), 280u);
  for (const std::string& l : lines) {
    EXPECT_EQ(l.find_first_of("\r\n"), std::string::npos) << l;
    if (l.empty()) continue;
    EXPECT_GE(platform::charCount(l), 77u) << l;  // padded, counted in characters
    // Each nonempty line starts with a blank or a dash.
    EXPECT_TRUE(l[0] == ' ' || l[0] == '-') << l;
  }
}

TEST_F(FIXDescFormatDocTest, HeadingsUnderlinedInOrder) {
  platform::setDecimalSeparator('.');
  std::string doc;
  FIXDescFormatDoc(doc);
  const std::vector<std::string> lines = splitCrLf(doc);
  const struct {
    const char* text;
    char under;
  } headings[] = {
      {"DOKUMENTATION DES FIXBILDFORMATES UND DER FIXLIB", '='},
      {"1. GRUNDSÄTZLICHES", '-'},
      {"2. DIE STEUERDATEN", '-'},
      {"3. DIE BILDDATEN", '-'},
      {"4. KOORDINATEN", '-'},
      {"5. GRAUWERTE", '-'},
      {"6. DIE FIXLIB", '-'},
      {"7. SONSTIGES", '-'},
      {"8. STATISCH DEFINIERTE SYMBOLISCHE KONSTANTEN", '-'},
  };
  size_t from = 0;
  for (const auto& h : headings) {
    // The search for each heading starts below the previous heading's underline, so a heading out
    // of order is not found; lines are compared after trailing blanks are cut, since all are
    // padded.
    size_t i = from;
    while (i < lines.size() && platform::rtrimBlanks(lines[i]) != " " + std::string(h.text)) ++i;
    ASSERT_LT(i + 1, lines.size()) << h.text;
    // The underline has as many signs as the heading has characters, so "1. GRUNDSÄTZLICHES" takes
    // 18.
    const std::string rule = " " + std::string(platform::charCount(h.text), h.under);
    EXPECT_EQ(platform::rtrimBlanks(lines[i + 1]), rule) << h.text;
    from = i + 2;
  }
  for (const char* sub : {"-   e i g e n t l i c h e   S t e u e r d a t e n   -", "-   K o m m e n t a r e   -"})
    EXPECT_NE(doc.find(sub), std::string::npos) << sub;
  for (const char* fn : {"FIXHdrInit", "FIXFilMount", "FIXFilDismount", "FIXFilKill", "FIXMatWrite",
                         "FIXBytRead (Hdr, Mat, Fil)", "FIXLinPut", "FIXRawWrite", "FIXCoordCCC2KKK",
                         "FIXCoordGetPixelParameters", "FIXDescErrorText", "FIXDescFormatDoc", "FIXDescVersion"})
    EXPECT_NE(doc.find(fn), std::string::npos) << fn;
  // A full-width rule of 77 dashes must appear somewhere.
  EXPECT_NE(doc.find(std::string(77, '-')), std::string::npos);
}

TEST_F(FIXDescFormatDocTest, ConstantsFollowTheLocaleDecimalSign) {
  // Both separators are tried in turn; the fixture then restores the one that was in effect.
  for (char sep : {',', '.'}) {
    platform::setDecimalSeparator(sep);
    std::string doc;
    FIXDescFormatDoc(doc);
    const std::string s(1, sep);
    // The three earth radii show the same 15-digit value.
    EXPECT_EQ(count(doc, "6371004" + s + "2029572 "), 3u) << sep;
    // 2147483647 / 10000 with four decimals is written with the current separator; the trailing
    // blank in each needle marks where the number ends.
    EXPECT_NE(doc.find("214748" + s + "3647 "), std::string::npos) << sep;
    EXPECT_NE(doc.find("-214748" + s + "3648 "), std::string::npos) << sep;
    EXPECT_NE(doc.find("1853" + s + "25 "), std::string::npos) << sep;
    // These integers and strings carry no decimal sign, so they must read the same under both
    // separators.
    for (const char* v : {"2147483647 ", "-2147483648 ", "4294967295 ", "262144 ", "10000 ", "111195 ",
                          "Fixpoint Image File Format Library FIXLIB 03.01.17 vom 10.08.2018", "(String) 03.01.17 "})
      EXPECT_NE(doc.find(v), std::string::npos) << v;
  }
}

}  // namespace
