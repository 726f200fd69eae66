// The position set's .pos text, its files and the commands that show, edit,
// delete and explain it.
#include <gtest/gtest.h>

#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "core/QMSQUEEZ.h"
#include "fixlib/FIXLIB.h"
#include "lettering/LetteringCommands.h"
#include "lettering/QPSUBHLZ.h"
#include "platform/dialogs.h"
#include "platform/fault.h"
#include "platform/headless/gtest.h"
#include "platform/text.h"
#include "tests/judge.h"

namespace {

// The text SUBHlzPosToText gives for the set right after HLZInitPosSet, and the base that later
// texts are built on or edited from: nine header lines, each a bracketed key padded with '~' to 26
// characters, then a tab, the value and CR LF.
const std::string kNineLinesOfStart =
    "[RAF_Font_Name~~~~~~~~~~~]\tD70-Ivedevo\r\n"
    "[RAF_Font_Size~~~~~~~~~~~]\t0020\r\n"
    "[RAF_Font_Spacing~~~~~~~~]\t0105\r\n"
    "[RAF_Font_Value~~~~~~~~~~]" +
    [] {
      // The font-value line carries 32 entries of 255, each led by a tab, so no tab follows the
      // last entry before the CR LF.
      std::string s;
      for (int b = 0; b < 32; ++b) s += "\t255";
      return s;
    }() +
    "\r\n"
    "[1000000_x_Equidistance~~]\t000000000000\r\n"
    "[Image_XXXX~~~~~~~~~~~~~~]\t000000\r\n"
    "[Image_YYYY~~~~~~~~~~~~~~]\t000000\r\n"
    "[Image_Header~~~~~~~~~~~~]\t\r\n"
    "[Reserved~~~~~~~~~~~~~~~~]\t000000\r\n";

// Builds the characters of one number from {x, y, rotation, bend} rows. The arrays are dimensioned
// from 0 to the character count, so slot 0 stays unused and character c sits at index c. X and Y
// go through static_cast, which truncates toward zero, while rotation and bend keep their
// fractions: {10, 20, 270.25, -0.375} gives x 10, y 20, rotation 270.25, bend -0.375.
HLZDigits posDigits(std::vector<std::array<double, 4>> chars) {
  HLZDigits d;
  const auto L = static_cast<int32_t>(chars.size());
  d.DigitX.redim(0, L);
  d.DigitY.redim(0, L);
  d.DigitRotation.redim(0, L);
  d.DigitBend.redim(0, L);
  for (int32_t c = 1; c <= L; ++c) {
    const auto& f = chars[static_cast<size_t>(c - 1)];
    d.DigitX(c) = static_cast<int32_t>(f[0]);
    d.DigitY(c) = static_cast<int32_t>(f[1]);
    d.DigitRotation(c) = f[2];
    d.DigitBend(c) = f[3];
  }
  return d;
}

// Appends number (value, text, characters) to the set.
void posAddNumber(int32_t value, const std::string& text, std::vector<std::array<double, 4>> chars) {
  // The new number takes the index one past the digit set's upper bound. Values and texts are
  // resized so that this index exists in them, and the digits are appended to the digit set's
  // vector, so all three arrays share the index.
  const int32_t k = HLZDigitSet.ubound() + 1;
  HLZValues.v.resize(static_cast<size_t>(k) + 1);
  HLZTexts.v.resize(static_cast<size_t>(k) + 1);
  HLZValues(k) = value;
  HLZTexts(k) = text;
  HLZDigitSet.v.push_back(posDigits(std::move(chars)));
}

// SUBHlzPosToText fills an out parameter; this wrapper returns it, so expectations can compare it
// directly.
std::string posToText() {
  std::string t;
  SUBHlzPosToText(t);
  return t;
}

// Splits only at CR LF, so a lone LF stays inside its line. A text ending in CR LF yields a final
// empty element: nine header lines and two number lines give 12 elements, the last of them "".
std::vector<std::string> posLines(const std::string& text) {
  std::vector<std::string> out;
  size_t s = 0, p;
  while ((p = text.find("\r\n", s)) != std::string::npos) {
    out.push_back(text.substr(s, p - s));
    s = p + 2;
  }
  out.push_back(text.substr(s));
  return out;
}

// Binary mode keeps the bytes as stored, so encodings and CR LF can be checked byte for byte.
std::string posReadBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Truncates whatever the file held before.
void posWriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << bytes;
}

class HlzPos : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test starts with the headless services installed, the error and abort globals at 0, the
    // position set in its start state and a fresh temporary folder.
    HFInstall(&hf);
    GLBTestGeneration = 0;
    GLBAbortSeen = 0;
    FIXErrCode = 0;
    HLZInitPosSet();
    // The process id in the folder name keeps parallel test processes apart.
    dir = std::filesystem::temp_directory_path() / ("hlzpos-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    // The services drop their pointer to hf before the fixture's members are destroyed.
    HFInstall(nullptr);
    std::filesystem::remove_all(dir);
  }
  std::string path(const char* name) const { return (dir / name).string(); }
  // A small set with two numbers.
  void twoNumbers() {
    HLZPosHeader.RAF_Font_Name = "D70-Ivedevo Fett";
    HLZPosHeader.Equidistance = 10;
    HLZPosHeader.Image_XXXX = 800;
    HLZPosHeader.Image_YYYY = 600;
    // The image header line is the text form of an 800 × 600 one-band "FIXP" header, matching
    // Image_XXXX and Image_YYYY above.
    FIXHeader h;
    int32_t X = 800, Y = 600;
    uint8_t NoB = 1;
    FIXHdrInit(h, X, Y, NoB, 1, "FIXP");
    FIXHdrToText(h, HLZPosHeader.Image_Header);
    // The first number has intensity 1000000, text "120" and one row per character; the second has
    // the text " 5" with a leading blank and two rows.
    posAddNumber(1000000, "120", {{10, 20, 270.25, -0.375}, {30, 21, 271, 1.5}, {50, 22, 272, 2}});
    posAddNumber(500000, " 5", {{100, 200, 180, 0}, {110, 200, 180, 0}});
  }
  platform::headless::ScopedHeadless h;
  HFHeadless hf;
  std::filesystem::path dir;
};

TEST_F(HlzPos, StartSetIsNineHeaderLines) {
  EXPECT_EQ(posToText(), kNineLinesOfStart);
  EXPECT_EQ(hf.text2.text(), "Höhenlinienzahlen-Positionen in Text konvertieren: Fertig.");
  ASSERT_TRUE(SUBHlzPosFromText(kNineLinesOfStart));
  // Upper bound 0 leaves only the unused slot 0: the start text holds no number lines.
  EXPECT_EQ(HLZDigitSet.ubound(), 0);
  EXPECT_EQ(HLZTexts.ubound(), 0);
  EXPECT_EQ(HLZValues.ubound(), 0);
  // Zero header values read as their defaults; the key of line 8 is right, so
  // the empty header stays empty.
  EXPECT_EQ(HLZPosHeader.RAF_Font_Size, 20);
  EXPECT_EQ(HLZPosHeader.RAF_Font_Spacing, 105);
  EXPECT_EQ(HLZPosHeader.Equidistance, 10);
  EXPECT_EQ(HLZPosHeader.Image_XXXX, 1);
  EXPECT_EQ(HLZPosHeader.Image_YYYY, 1);
  EXPECT_EQ(HLZPosHeader.Image_Header, "");
  EXPECT_EQ(hf.text2.text(), "Höhenlinienzahlen-Positionen aus Text konvertieren: Fertig.");
}

TEST_F(HlzPos, NumbersAreWrittenRoundedAwayFromZeroAndIntensitiesClamped) {
  // -127.5 and 127.5 are halfway cases and are written as -128 and 128, so halves round away from
  // zero; -5 shows the sign-plus-three-digits form "-005".
  HLZPosHeader.RAF_Font_Value[0] = -127.5f;
  HLZPosHeader.RAF_Font_Value[1] = -5;
  HLZPosHeader.RAF_Font_Value[2] = 127.5f;
  HLZPosHeader.Equidistance = 2.5;
  HLZPosHeader.Image_XXXX = 800;
  // An intensity above eight digits is written as 99999999 and a negative one as 00000000. The
  // conversion also stores the clamped value back into HLZValues, as the last two checks show.
  posAddNumber(100000000, "1", {{-3, 7, 270.25, -0.375}});
  posAddNumber(-5, "2 3", {{1, 2, 0.005, -0.005}, {0, 0, 0, 0}, {4, 5, -90.125, 30}});
  const auto l = posLines(posToText());
  ASSERT_EQ(l.size(), 12u);
  EXPECT_EQ(l[3].substr(0, 40), "[RAF_Font_Value~~~~~~~~~~]\t-128\t-005\t128");
  // 2.5 × 1000000 = 2500000, written in 12 digits.
  EXPECT_EQ(l[4], "[1000000_x_Equidistance~~]\t000002500000");
  EXPECT_EQ(l[5], "[Image_XXXX~~~~~~~~~~~~~~]\t000800");
  // Each character is written as x, y, rotation × 100 and bend × 100, each followed by a tab:
  // 270.25 → 27025 and -0.375 → -37.5 → -38.
  EXPECT_EQ(l[9], "99999999\t1\t-3\t7\t27025\t-38\t");
  // The blank in "2 3" is written as '~'. The values trace as 0.005 → 0.5 → 1, -0.005 → -1 and
  // -90.125 → -9012.5 → -9013.
  EXPECT_EQ(l[10], "00000000\t2~3\t1\t2\t1\t-1\t0\t0\t0\t0\t4\t5\t-9013\t3000\t");
  EXPECT_EQ(l[11], "");
  EXPECT_EQ(HLZValues(1), 99999999);
  EXPECT_EQ(HLZValues(2), 0);
}

TEST_F(HlzPos, RoundTripNormalisesOnceAndThenChangesNothing) {
  twoNumbers();
  HLZPosHeader.RAF_Font_Spacing = 60;  // comes back as 80
  HLZTexts(2) = "1234567890123456789012345";
  // Gives 25 characters to the 25-character text, both beyond the 20 that reading keeps.
  HLZDigitSet(2) = posDigits(std::vector<std::array<double, 4>>(25, {1, 2, 3.14159, -2.71828}));
  const std::string first = posToText();
  // Reading cuts the text and its characters to 20. Rotation and bend come back with two decimals
  // because they were written × 100: 3.14159 → 314 → 3.14, -2.71828 → -272 → -2.72, -0.375 → -38 →
  // -0.38.
  ASSERT_TRUE(SUBHlzPosFromText(first));
  EXPECT_EQ(HLZPosHeader.RAF_Font_Name, "D70-Ivedevo Fett");
  EXPECT_EQ(HLZPosHeader.RAF_Font_Spacing, 80);
  EXPECT_EQ(HLZPosHeader.Equidistance, 10);
  EXPECT_EQ(HLZPosHeader.Image_XXXX, 800);
  EXPECT_EQ(HLZPosHeader.Image_Header.back(), ' ');
  ASSERT_EQ(HLZDigitSet.ubound(), 2);
  EXPECT_EQ(HLZTexts(1), "120");
  EXPECT_EQ(HLZValues(2), 500000);
  EXPECT_EQ(HLZTexts(2), "12345678901234567890");
  EXPECT_EQ(HLZDigitSet(2).DigitX.ubound(), 20);
  EXPECT_DOUBLE_EQ(HLZDigitSet(2).DigitRotation(20), 3.14);
  EXPECT_DOUBLE_EQ(HLZDigitSet(2).DigitBend(20), -2.72);
  EXPECT_DOUBLE_EQ(HLZDigitSet(1).DigitRotation(1), 270.25);
  EXPECT_DOUBLE_EQ(HLZDigitSet(1).DigitBend(1), -0.38);
  EXPECT_EQ(HLZDigitSet(1).DigitY(3), 22);
  // After one round the text is normalised: converting and reading it again yields the same text.
  const std::string second = posToText();
  ASSERT_TRUE(SUBHlzPosFromText(second));
  EXPECT_EQ(posToText(), second);
  // The header text reads back as the header it came from.
  FIXHeader a, b;
  int32_t X = 800, Y = 600;
  uint8_t NoB = 1;
  FIXHdrInit(a, X, Y, NoB, 1, "FIXP");
  FIXHdrFromText(b, HLZPosHeader.Image_Header);
  EXPECT_EQ(FIXErrCode, 0);
  std::string ta, tb;
  FIXHdrToText(a, ta);
  FIXHdrToText(b, tb);
  EXPECT_EQ(ta, tb);
}

TEST_F(HlzPos, HeaderValuesAreClampedAndDefaulted) {
  std::string t = kNineLinesOfStart;
  // An ASSERT inside the lambda only returns from the lambda, so a missing piece is reported and
  // the text stays as it was.
  auto replace = [&](const std::string& from, const std::string& to) {
    const size_t p = t.find(from);
    ASSERT_NE(p, std::string::npos) << from;
    t.replace(p, from.size(), to);
  };
  // A size of 0 reads as the default 20, and a spacing of 300 is clamped to 250.
  replace("\t0020", "\t0000");
  replace("\t0105", "\t0300");
  // The blank after the key, the blanks around the entries and the empty field between -300 and
  // 2.5 do not shift the entries. Entry 0 is -300, clamped to -256; entry 1 is 2.5 and keeps its
  // fraction; entry 2 is the next 255.
  replace("]\t255\t255\t", "] \t-300 \t\t 2.5 \t");
  // 2500000 / 1000000 gives the equidistance 2.5.
  replace("Equidistance~~]\t000000000000", "Equidistance~~]\t000002500000");
  replace("XXXX~~~~~~~~~~~~~~]\t000000", "XXXX~~~~~~~~~~~~~~]\t000640");
  // The YYYY line keeps its key but loses its value, and reads as 1.
  replace("YYYY~~~~~~~~~~~~~~]\t000000", "YYYY~~~~~~~~~~~~~~]");
  replace("[Image_Header~~~~~~~~~~~~]\t", "[Image_Kopf] a  b");
  // 3000000000 lies beyond int32_t and is clamped to 2147483647. The intensity of a number line
  // behaves differently: it raises an overflow runtime fault (see
  // RejectedTextsAndFaultsLeaveTheSetUnchanged).
  replace("Reserved~~~~~~~~~~~~~~~~]\t000000", "Reserved~~~~~~~~~~~~~~~~]\t3000000000");
  ASSERT_TRUE(SUBHlzPosFromText(t));
  const auto& h = HLZPosHeader;
  EXPECT_EQ(h.RAF_Font_Size, 20);
  EXPECT_EQ(h.RAF_Font_Spacing, 250);
  EXPECT_EQ(h.RAF_Font_Value[0], -256);
  EXPECT_EQ(h.RAF_Font_Value[1], 2.5f);
  EXPECT_EQ(h.RAF_Font_Value[2], 255);
  EXPECT_EQ(h.Equidistance, 2.5);
  EXPECT_EQ(h.Image_XXXX, 640);
  EXPECT_EQ(h.Image_YYYY, 1);
  EXPECT_EQ(h.Reserved, 2147483647);
  // The wrong key of line 8: a fresh one-band BYTE header of the image size.
  FIXHeader fresh;
  int32_t X = 640, Y = 1;
  uint8_t NoB = 1;
  FIXHdrInit(fresh, X, Y, NoB, 1, "BYTE");
  std::string line;
  FIXHdrToText(fresh, line);
  EXPECT_EQ(h.Image_Header, line);
  // A font line without value gives the default name.
  replace("[RAF_Font_Name~~~~~~~~~~~]\tD70-Ivedevo", "[RAF_Font_Name~~~~~~~~~~~]");
  ASSERT_TRUE(SUBHlzPosFromText(t));
  EXPECT_EQ(HLZPosHeader.RAF_Font_Name, "D70-Ivedevo");
}

TEST_F(HlzPos, NumberLinesReadWithTheirRules) {
  const std::string t = kNineLinesOfStart +
                        "100\tab\t1\t2\t3\t4\t5.5\t6.5\t-750\t125\r\n"  // short intensity: 1000000
                        "00500000\t1234567890123456789012345\r\n"       // text cut to 20, missing fields 0
                        "0000000x\t\r\n"                                // not a number: 0, empty text
                        "  00700000  9~9  x  2,5  7  8  3.5  4.5  1e2  x\r\n"  // leading blank: empty token 1
                        "01000000\t7\t10\t11\t12\t13\t";                // no final CR LF: still read
  // Rotation and bend fields are divided by 100 on reading, the reverse of the writer's × 100: 3 →
  // 0.03, 4 → 0.04, -750 → -7.5.
  ASSERT_TRUE(SUBHlzPosFromText(t));
  ASSERT_EQ(HLZDigitSet.ubound(), 5);
  EXPECT_EQ(HLZValues(1), 1000000);
  EXPECT_EQ(HLZTexts(1), "ab");
  EXPECT_EQ(HLZDigitSet(1).DigitX(1), 1);
  EXPECT_EQ(HLZDigitSet(1).DigitY(1), 2);
  EXPECT_DOUBLE_EQ(HLZDigitSet(1).DigitRotation(1), 0.03);
  EXPECT_DOUBLE_EQ(HLZDigitSet(1).DigitBend(1), 0.04);
  EXPECT_EQ(HLZDigitSet(1).DigitX(2), 6);  // 5.5 to even
  EXPECT_EQ(HLZDigitSet(1).DigitY(2), 6);  // 6.5 to even
  EXPECT_DOUBLE_EQ(HLZDigitSet(1).DigitRotation(2), -7.5);
  EXPECT_EQ(HLZValues(2), 500000);
  EXPECT_EQ(HLZTexts(2), "12345678901234567890");
  EXPECT_EQ(HLZDigitSet(2).DigitX(20), 0);
  EXPECT_EQ(HLZValues(3), 0);
  EXPECT_EQ(HLZTexts(3), "");
  EXPECT_EQ(HLZDigitSet(3).DigitX.ubound(), 0);
  // "  00700000 ..." collapses to " 00700000 ...": token 1 empty.
  EXPECT_EQ(HLZValues(4), 1000000);
  EXPECT_EQ(HLZTexts(4), "00700000");
  EXPECT_EQ(HLZDigitSet(4).DigitX(1), 9);  // "9~9"
  EXPECT_EQ(HLZDigitSet(4).DigitY(1), 0);  // "x"
  // "2,5" reads as 2.5, then as 0.025 after the division by 100.
  EXPECT_DOUBLE_EQ(HLZDigitSet(4).DigitRotation(1), 0.025);  // "2,5"
  EXPECT_EQ(HLZValues(5), 1000000);
  EXPECT_EQ(HLZTexts(5), "7");
  // The last line has no CR LF but still yields its fields: x is 10 and the bend is 13 / 100 =
  // 0.13.
  EXPECT_EQ(HLZDigitSet(5).DigitX(1), 10);
  EXPECT_DOUBLE_EQ(HLZDigitSet(5).DigitBend(1), 0.13);
}

TEST_F(HlzPos, RejectedTextsAndFaultsLeaveTheSetUnchanged) {
  twoNumbers();
  const std::string before = posToText();
  // Gives one row per malformed text. A fault of 0 expects a false return and the error message;
  // any other value expects a platform::RuntimeFault with that number. Four lines are rejected
  // while six raise a subscript fault, and a column of 1e400 or an intensity of 3000000000 raises
  // an overflow.
  const struct {
    const char* what;
    std::string text;
    int fault;  // 0: rejected with the message
  } cases[] = {
      {"short", "[RAF_Font_Name~~~~~~~~~~~]\tD70\r\n\r\n\r\n\r\n\r\n", 0},
      {"empty", "", 0},
      {"LF only", [] {
         // Without CR no separator is left, so the nine header lines read as one line and are
         // rejected.
         std::string s = kNineLinesOfStart;
         std::string o;
         for (char c : s)
           if (c != '\r') o += c;
         return o;
       }(),
       0},
      {"four lines", std::string(200, 'x') + "\r\n\r\n\r\n", 0},
      {"six lines", std::string(200, 'x') + "\r\n\r\n\r\n\r\n\r\n", platform::kFaultSubscript},
      {"size no number", [] {
         // A non-numeric size, an empty size and an "inf" intensity entry each raise a type
         // mismatch instead of a false return.
         std::string s = kNineLinesOfStart;
         s.replace(s.find("\t0020"), 5, "\tzwanzig");
         return s;
       }(),
       platform::kFaultTypeMismatch},
      {"empty size", [] {
         std::string s = kNineLinesOfStart;
         s.replace(s.find("\t0020"), 5, "\t");
         return s;
       }(),
       platform::kFaultTypeMismatch},
      {"grey no number", [] {
         std::string s = kNineLinesOfStart;
         s.replace(s.find("\t255"), 4, "\tinf");
         return s;
       }(),
       platform::kFaultTypeMismatch},
      {"column too large", kNineLinesOfStart + "01000000\t1\t1e400\t1\t0\t0\t\r\n", platform::kFaultOverflow},
      {"intensity too large", kNineLinesOfStart + "3000000000\t1\t1\t1\t0\t0\t\r\n", platform::kFaultOverflow},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Clearing the status first means the message check sees only this case's text.
    hf.text2.setText("");
    if (c.fault == 0) {
      EXPECT_FALSE(SUBHlzPosFromText(c.text));
      EXPECT_EQ(hf.text2.text(), "Konvertierungsfehler beim Einlesen von HLZ-Positionen. Abbruch.");
    } else {
      try {
        SUBHlzPosFromText(c.text);
        ADD_FAILURE() << "no fault";
      } catch (const platform::RuntimeFault& f) {
        EXPECT_EQ(f.number, c.fault);
      }
    }
    // Whether the text was rejected or raised a runtime fault, the set must still convert to the
    // text from before the loop.
    EXPECT_EQ(posToText(), before);
  }
}

TEST_F(HlzPos, BigTextsReadInLinearTime) {
  // A million numbers, and one line of 10 MB.
  std::string t = kNineLinesOfStart;
  // Reserves room for the million number lines and the long line, so building the input does not
  // reallocate over and over.
  t.reserve(t.size() + 1000000 * 24 + 10000000);
  for (int i = 0; i < 1000000; ++i) t += "01000000\t1\t5\t6\t0\t0\t\r\n";
  // The 10 MB field is the x of the only character of the text "12".
  t += "01000000\t12\t" + std::string(10000000, '7') + "\r\n";
  // The reader's own processor time, so that a loaded machine does not count.
  auto cpu = [] {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
  };
  const auto start = cpu();
  ASSERT_TRUE(SUBHlzPosFromText(t));
  // A million short lines plus the long one give upper bound 1000001; number 1000000 has y 6 from
  // its "6" field.
  EXPECT_EQ(HLZDigitSet.ubound(), 1000001);
  EXPECT_EQ(HLZDigitSet(1000000).DigitY(1), 6);
  EXPECT_EQ(HLZTexts(1000001), "12");
  EXPECT_EQ(HLZDigitSet(1000001).DigitX(1), 0);  // beyond 200 characters QRLStrToDbl gives 0
  // Generous: quadratic work would take minutes.
  EXPECT_LT(cpu() - start, std::chrono::seconds(60));
}

TEST_F(HlzPos, SaveWritesWindows1252AndLoadReadsItBack) {
  twoNumbers();
  HLZPosHeader.RAF_Font_Name = "Härte Fett";
  const std::string file = path("a.pos");
  // The save overwrites the existing file at the target.
  posWriteBytes(file, "alt");
  // The queued answer is what the save dialog returns.
  h->answerSave(file);
  SUBHlzPosSave();
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(hf.text2.text(), "Höhenlinienzahlen-Positionen speichern: Fertig.");
  const std::string text = posToText();
  const std::string bytes = posReadBytes(file);
  // In the saved bytes 'ä' is the single Windows-1252 byte E4, and the blank is written as '~'.
  EXPECT_NE(bytes.find("H\xE4rte~Fett"), std::string::npos);
  // iconv judges the code page.
  const judge::Verdict utf8 = judge::run({"iconv", "-f", "WINDOWS-1252", "-t", "UTF-8", file});
  ASSERT_TRUE(utf8.answered());
  // Converted back to UTF-8, the file equals the in-memory text, so the save writes exactly what
  // SUBHlzPosToText gives, only re-encoded.
  EXPECT_EQ(utf8.out, text);
  // No temporary file stays behind: the saved file is all there is.
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) files += e.is_regular_file();
  EXPECT_EQ(files, 1);

  // The set is emptied first, so the checks below can pass only through what the load read.
  HLZInitPosSet();
  h->answerOpen(file);
  SUBHlzPosLoad();
  EXPECT_EQ(hf.text2.text(), "Höhenlinienzahlen-Positionen laden: Fertig.");
  EXPECT_EQ(HLZPosHeader.RAF_Font_Name, "Härte Fett");
  EXPECT_EQ(HLZDigitSet.ubound(), 2);
  // dialogs() keeps every file dialog in order: the save dialog is the first and the open dialog
  // the last.
  ASSERT_FALSE(h->dialogs().empty());
  EXPECT_EQ(h->dialogs().back().request.title, "Höhenlinienzahlen-Positionen laden");
  EXPECT_EQ(h->dialogs().back().request.filter, "Positionierungsdatei|*.pos|Alle Dateien|*.*|");
  EXPECT_EQ(h->dialogs().front().request.title, "Höhenlinienzahlen-Positionen speichern");
  EXPECT_EQ(h->dialogs().front().request.filter, "Positionierungsdateien|*.pos|Alle Dateien|*.*|");

  // An LF-only file is one line: rejected, the set stays.
  const std::string lf = path("lf.pos");
  std::string t = text;
  std::string o;
  for (char c : t)
    if (c != '\r') o += c;
  posWriteBytes(lf, o);
  h->answerOpen(lf);
  SUBHlzPosLoad();
  EXPECT_EQ(hf.text2.text(), "Konvertierungsfehler beim Einlesen von HLZ-Positionen. Abbruch.");
  // The name from the previous load survives the rejected file.
  EXPECT_EQ(HLZPosHeader.RAF_Font_Name, "Härte Fett");
}

// Every field of the set, to compare a set with its saved and loaded copy.
struct PosSnapshot {
  HLZPosHeaderRecord h;
  std::vector<int32_t> values;
  std::vector<std::string> texts;
  std::vector<std::vector<double>> digits;  // per number: x, y, rotation, bend of each character
  // Compares every header field by name and all three arrays, so a difference in any slot counts,
  // slot 0 included.
  bool operator==(const PosSnapshot& o) const {
    return h.RAF_Font_Name == o.h.RAF_Font_Name && h.RAF_Font_Size == o.h.RAF_Font_Size &&
           h.RAF_Font_Spacing == o.h.RAF_Font_Spacing && h.RAF_Font_Value == o.h.RAF_Font_Value &&
           h.Equidistance == o.h.Equidistance && h.Image_XXXX == o.h.Image_XXXX && h.Image_YYYY == o.h.Image_YYYY &&
           h.Image_Header == o.h.Image_Header && h.Reserved == o.h.Reserved && values == o.values &&
           texts == o.texts && digits == o.digits;
  }
};

// Walks the indices from 0 to the digit set's upper bound, slot 0 included, so HLZValues and
// HLZTexts must reach at least that far. Each number's characters are flattened into one vector of
// four values per slot.
PosSnapshot posSnapshot() {
  PosSnapshot s;
  s.h = HLZPosHeader;
  for (int32_t k = 0; k <= HLZDigitSet.ubound(); ++k) {
    s.values.push_back(HLZValues(k));
    s.texts.push_back(HLZTexts(k));
    std::vector<double> d;
    const HLZDigits& g = HLZDigitSet(k);
    for (int32_t c = 0; c <= g.DigitX.ubound(); ++c)
      d.insert(d.end(), {double(g.DigitX(c)), double(g.DigitY(c)), g.DigitRotation(c), g.DigitBend(c)});
    s.digits.push_back(std::move(d));
  }
  return s;
}

// Header lines 2 to 9 of a loadable file and the fields of one number line.
std::string posHeaderAfterName() { return kNineLinesOfStart.substr(kNineLinesOfStart.find("\r\n") + 2); }
// Together with posHeaderAfterName, which yields everything after the first CR LF (RAF_Font_Size
// to Reserved), these sixteen fields give four characters of x, y, rotation and bend; reading
// turns 300 and -400 into 3 and -4.
const std::string kPosNumberFields = "\t1\t2\t300\t-400\t5\t6\t700\t800\t9\t10\t11\t12\t13\t14\t15\t16";

TEST_F(HlzPos, EscapedNamesAndTextsSaveToFilesThatLoadToTheSameSet) {
  // A name whose "\" the loader turns into CR LF and whose "~" into a blank,
  // and a number text of every escaped form, through the two commands.
  const std::string file = path("esc.pos");
  // The file is written in Windows-1252, the encoding SUBHlzPosLoad reads.
  posWriteBytes(file, platform::toCp1252("[RAF_Font_Name~~~~~~~~~~~]\t&ärt\\~Fett\r\n" + posHeaderAfterName() +
                                         "01000000\t<60>9>\\<126><92><9>" + kPosNumberFields + "\r\n"));
  h->answerOpen(file);
  SUBHlzPosLoad();
  ASSERT_EQ(hf.text2.text(), "Höhenlinienzahlen-Positionen laden: Fertig.");
  EXPECT_EQ(HLZPosHeader.RAF_Font_Name, "&ärt\r\n Fett");
  ASSERT_EQ(HLZDigitSet.ubound(), 1);
  // The text traces as follows: "<60>" → '<', "9>" stays, "\" → CR LF, "<126>" → '~', "<92>" → '\'
  // and "<9>" → tab, which gives "<9>" CR LF "~\" tab.
  EXPECT_EQ(HLZTexts(1), "<9>\r\n~\\\t");
  const PosSnapshot loaded = posSnapshot();
  const std::string saved = path("esc2.pos");
  h->answerSave(saved);
  SUBHlzPosSave();
  ASSERT_EQ(hf.text2.text(), "Höhenlinienzahlen-Positionen speichern: Fertig.");
  HLZInitPosSet();
  h->answerOpen(saved);
  SUBHlzPosLoad();
  ASSERT_EQ(hf.text2.text(), "Höhenlinienzahlen-Positionen laden: Fertig.");
  EXPECT_TRUE(posSnapshot() == loaded);
  // The saved name turns CR LF back into '\' and the blank back into '~', and 'ä' becomes the byte
  // E4.
  EXPECT_EQ(posLines(posReadBytes(saved))[0], "[RAF_Font_Name~~~~~~~~~~~]\t&\xE4rt\\~Fett");

  // Names and texts drawn from the pieces of every escaped form, loaded, saved
  // and loaded again: the same set, and a saved text is never longer than
  // the one it came from, so the 20-character cut of a text never bites.
  const char* const pieces[] = {"<", ">", "~", "\\", "0", "1", "2", "3", "6", "9", ",", "<60>", "<62>", "<92>",
                                "<126>", "<9>", "<13>", "<10>", "<13,10>", "<0>", "<32>", "<>", "\r", "\n",
                                "a", "ä", "€", "\u00A0", "\"", "'"};
  // A fixed seed makes the 3000 cases the same on every run.
  std::mt19937 rng(20261213);
  std::uniform_int_distribution<size_t> pick(0, std::size(pieces) - 1), len(0, 9);
  auto token = [&] {
    std::string t;
    for (size_t n = len(rng); n > 0; --n) t += pieces[pick(rng)];
    std::string safe;  // no CR LF inside a field: it would end the line
    for (char c : t)
      if (!(c == '\n' && !safe.empty() && safe.back() == '\r')) safe += c;
    return safe;
  };
  for (int i = 0; i < 3000; ++i) {
    const std::string name = token(), text = "a" + token();  // an empty text would be no field
    SCOPED_TRACE(::testing::PrintToString(name) + " / " + ::testing::PrintToString(text));
    const std::string first = "[RAF_Font_Name~~~~~~~~~~~]\t" + name + "\r\n" + posHeaderAfterName() + "01000000\t" +
                              text + kPosNumberFields + "\r\n";
    ASSERT_TRUE(SUBHlzPosFromText(first));
    const PosSnapshot a = posSnapshot();
    std::string written;
    SUBHlzPosToText(written);
    // Index 9 is the number line that follows the nine header lines. Its text starts at column 9,
    // right after the eight-digit intensity and its tab.
    const std::string line = posLines(written)[9];
    const std::string field = line.substr(9, line.find('\t', 9) - 9);
    // The written text is never longer than its source and never above the 20 characters that
    // reading keeps, so the cut on reading leaves the round trip intact.
    EXPECT_LE(platform::charCount(field), std::min<size_t>(20, platform::charCount(text)));
    // Passing through toCp1252 and fromCp1252 does to the text what a save followed by a load
    // does.
    ASSERT_TRUE(SUBHlzPosFromText(platform::fromCp1252(platform::toCp1252(written))));
    EXPECT_TRUE(posSnapshot() == a);
  }
}

TEST_F(HlzPos, CancelledDialogsTouchNothing) {
  twoNumbers();
  const std::string before = posToText();
  h->cancelDialog();
  SUBHlzPosSave();
  // 91 is the error code both commands leave after a cancelled dialog.
  EXPECT_EQ(FIXErrCode, 91);
  EXPECT_EQ(hf.text2.text(), "Höhenlinienzahlen-Positionen speichern abgebrochen");
  h->cancelDialog();
  SUBHlzPosLoad();
  EXPECT_EQ(FIXErrCode, 91);
  EXPECT_EQ(hf.text2.text(), "Höhenlinienzahlen-Positionen laden abgebrochen");
  // Neither cancelled command touched the set.
  EXPECT_EQ(posToText(), before);
}

TEST_F(HlzPos, ShowAndEditUseTheTextWindow) {
  twoNumbers();
  const std::string text = posToText();
  SUBHlzPosShow();
  ASSERT_EQ(hf.textWindowShows.size(), 1u);
  // textWindowShows records each window as its shown record paired with its modal flag.
  const auto& [shown, modal] = hf.textWindowShows.back();
  // Show opens a non-modal, locked window; Edit below opens a modal, unlocked one.
  EXPECT_FALSE(modal);
  EXPECT_TRUE(shown.locked);
  EXPECT_TRUE(shown.monospaced);
  EXPECT_EQ(shown.caption, "Aktuelle Höhenlinienzahlen-Positionen");
  EXPECT_EQ(shown.helpPage, "Das Pos-Dateiformat");
  EXPECT_EQ(shown.text, text);
  EXPECT_EQ(hf.text2.text(), "Höhenlinienzahlen-Positionen anzeigen: Fertig.");

  // An edit that changes a text is taken over.
  std::string edited = text;
  // The first "\t120\t" is the first number's text field, between its intensity and its first x.
  edited.replace(edited.find("\t120\t"), 5, "\t130\t");
  // The queued edit is what the window returns when SUBHlzPosEdit opens it.
  hf.textWindowEdits.push_back(edited);
  SUBHlzPosEdit();
  EXPECT_FALSE(hf.textWindowShows.back().first.locked);
  EXPECT_TRUE(hf.textWindowShows.back().second);
  EXPECT_EQ(HLZTexts(1), "130");
  EXPECT_EQ(hf.text2.text(), "Höhenlinienzahlen-Positionen editieren: Fertig.");
  // An edit that empties the text is rejected, the set unchanged.
  const std::string now = posToText();
  hf.textWindowEdits.push_back("");
  SUBHlzPosEdit();
  EXPECT_EQ(hf.text2.text(), "Konvertierungsfehler beim Einlesen von HLZ-Positionen. Abbruch.");
  EXPECT_EQ(posToText(), now);
  // Closing without changes leaves a loaded set as it is.
  SUBHlzPosEdit();
  EXPECT_EQ(posToText(), now);
}

TEST_F(HlzPos, DeleteOnlyOnYesAndKeepsTheIntensities) {
  twoNumbers();
  const std::string before = posToText();
  // No and Cancel both leave the set alone; only Yes deletes.
  for (int answer : {platform::kIdNo, platform::kIdCancel}) {
    h->answerBox("Sicherheitsabfrage", answer);
    SUBHlzPosDelete();
    EXPECT_EQ(posToText(), before);
  }
  h->answerBox("Sicherheitsabfrage", platform::kIdYes);
  hf.text2.setText("");
  SUBHlzPosDelete();
  EXPECT_EQ(h->boxes().back().prompt, "Alle Höhenlinienzahlen-Positionen unwiderruflich löschen?");
  EXPECT_EQ(h->boxes().back().buttons, platform::kMbYesNoCancel);
  EXPECT_EQ(hf.text2.text(), "Höhenlinienzahlen-Positionen löschen: Alles gelöscht.");
  // Texts and characters drop to upper bound 0, but HLZValues keeps its upper bound of 2, and slot
  // 0 still has characters up to index 1.
  EXPECT_EQ(HLZValues.ubound(), 2);
  EXPECT_EQ(HLZTexts.ubound(), 0);
  EXPECT_EQ(HLZDigitSet.ubound(), 0);
  EXPECT_EQ(HLZDigitSet(0).DigitBend.ubound(), 1);
  const auto l = posLines(posToText());
  ASSERT_EQ(l.size(), 10u);
  // The header is emptied too: empty name and header text, size and spacing 0, unlike the start
  // set's 20 and 105.
  EXPECT_EQ(l[0], "[RAF_Font_Name~~~~~~~~~~~]\t");
  EXPECT_EQ(l[1], "[RAF_Font_Size~~~~~~~~~~~]\t0000");
  EXPECT_EQ(l[2], "[RAF_Font_Spacing~~~~~~~~]\t0000");
  EXPECT_EQ(l[7], "[Image_Header~~~~~~~~~~~~]\t");
}

TEST_F(HlzPos, HelpShowsTheFourStepsInOrder) {
  // The vector is static, so the captureless lambda given to the hook can reach it.
  static std::vector<std::pair<std::string, std::string>> pages;
  pages.clear();
  SUBHelpShowPageHook = [](const std::string& page, const std::string& extra) { pages.emplace_back(page, extra); };
  SUBHlzHelp();
  // The hook is reset so later calls use the default page display.
  SUBHelpShowPageHook = nullptr;
  EXPECT_EQ(pages, (std::vector<std::pair<std::string, std::string>>{
                       {"Höhenlinienzahlen-Schriftauswahl", "Schritt 1"},
                       {"Höhenlinienzahlen-Konfiguration", "Schritt 2"},
                       {"Höhenlinienzahlen-Positionierung", "Schritt 3"},
                       {"Höhenlinienzahlen-Satz", "Schritt 4"}}));
  EXPECT_EQ(hf.text2.text(), "Höhenlinienzahlen - Hilfe: Fertig.");
  // Without the hook, the request for the first page is logged as not yet available; at(1) is the
  // second log entry after the clear.
  hf.text2.log.clear();
  SUBHlzHelp();
  EXPECT_EQ(hf.text2.log.at(1), "Hilfeseite noch nicht verfügbar: Höhenlinienzahlen-Schriftauswahl.");
}

TEST_F(HlzPos, StartUpStepAndBindings) {
  // Clears every start-up step before the commands are bound, so earlier registrations take no
  // part.
  for (const DINIStepSlot& s : DINIStepSlots()) DINIRegisterStep(s.name, nullptr);
  letteringBindCommands();
  // The set and the header are changed first, so DINIInitGlobals has to reset them to the start
  // text.
  posAddNumber(1, "1", {{1, 1, 0, 0}});
  HLZPosHeader.RAF_Font_Size = 7;
  ASSERT_TRUE(DINIInitGlobals());
  EXPECT_EQ(posToText(), kNineLinesOfStart);
  EXPECT_EQ(HLZDigitSet(0).DigitX.ubound(), 1);
  // The command keys are 16 characters long, padded with '-'.
  for (const char* key : {"HLZ-Setzen------", "HLZ-Posit-Testen", "HLZ-Posit-Sicher", "HLZ-Posit-Laden-",
                          "HLZ-Posit-Anzeig", "HLZ-Posit-Editie", "HLZ-Posit-Lösche", "HLZ-Posit-Hilfe-"})
    EXPECT_NE(CMDBound(CMDFindKey(key)), nullptr) << key;
  // Clears steps and bindings again so that later tests start without them.
  for (const DINIStepSlot& s : DINIStepSlots()) DINIRegisterStep(s.name, nullptr);
  CMDUnbindAll();
}

}  // namespace
