// The header as a text line: writing, reading back, tolerance and failures.
#include <gtest/gtest.h>

#include <string>

#include "fixlib/FIXLIB.h"

namespace {

// The line FIXHdrToText gives for a header fresh from FIXHdrInit of 800 x 600 pixels, 3 bands,
// FIXPOINT; tests compare whole lines with it and read it back.
const std::string kExample =
    "FIXHEADER . 800 600 3 1 FIXPOINT 1 NONE . E MM 1.0000 1.0000 800.0000 600.0000 RGB M . . "
    "255.0000 0.0000 1.0000 1.0000 0 0 0 0 0 0 . .";

FIXHeader textLineNewHeader(int32_t x, int32_t y, uint8_t nob, const char* typ) {
  FIXHeader h;
  FIXHdrInit(h, x, y, nob, 1, typ);
  return h;
}

// The string starts as "old" so that a match with kExample shows FIXHdrToText replaces the line
// rather than appending to it.
std::string toText(FIXHeader h) {
  std::string line = "old";
  FIXHdrToText(h, line);
  return line;
}

TEST(FIXHdrToText, WritesTheExampleLine) {
  EXPECT_EQ(toText(textLineNewHeader(800, 600, 3, "FIXPOINT")), kExample);
  EXPECT_EQ(FIXErrCode, 0);
}

TEST(FIXHdrToText, TokenForms) {
  FIXHeader h = textLineNewHeader(10, 20, 1, "SINGLE");
  // Coordinates are kept in ten-thousandths: -125000 is written -12.5000 and 5 as 0.0005.
  h.GeoSWPX = -125000;       // -12.5
  h.GeoSWPY = 5;             // 0.0005
  // A space inside a text field is written as '~' and a NUL byte as '.', so each field stays one
  // token.
  h.GeoTyp2 = "a b";
  h.RadType = std::string("x\0y", 3);
  h.AuxPar3.lo = 7;
  // The title is not part of the line.
  h.ComTitl = "never written";
  const std::string line = toText(h);
  EXPECT_NE(line.find(" -12.5000 0.0005 "), std::string::npos) << line;
  EXPECT_NE(line.find(" NONE a~b E MM "), std::string::npos) << line;
  EXPECT_NE(line.find(" MONO M x.y . "), std::string::npos) << line;
  EXPECT_NE(line.find(" 0.0000 0.0000 7.0000 0.0000 0.0000 0.0000 . ."), std::string::npos) << line;
  EXPECT_EQ(line.find("never"), std::string::npos);
  EXPECT_EQ(line.back(), '.');

  // A failing check still gives the line, and its code stays the result.
  FIXHeader bad = textLineNewHeader(4, 4, 1, "BYTE");
  // An unknown data type fails the check with 46, yet the line is still produced with that type in
  // it.
  bad.ImgDTyp = "XYZ";
  std::string badLine;
  FIXHdrToText(bad, badLine);
  EXPECT_EQ(FIXErrCode, 46);
  EXPECT_EQ(badLine.rfind("FIXHEADER . 4 4 1 1 XYZ ", 0), 0u) << badLine;
}

TEST(FIXHdrFromText, ReadsTheExampleLineBack) {
  FIXHeader h;
  FIXHdrFromText(h, kExample);
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(h.ImgXXXX.lo, 800);
  EXPECT_EQ(h.ImgYYYY.lo, 600);
  EXPECT_EQ(h.ImgNofB.lo, 3);
  EXPECT_EQ(h.ImgDTyp.trimmed(), "FIXPOINT");
  EXPECT_EQ(h.GeoTyp2.trimmed(), ".");
  EXPECT_EQ(h.RadType.trimmed(), ".");
  EXPECT_EQ(h.RadTyp2.trimmed(), ".");
  EXPECT_EQ(h.GeoNUni.trimmed(), "E");
  EXPECT_EQ(h.RadMode.trimmed(), "RGB");
  // Geometric and radiometric values are held times 10000: "1.0000" reads as 10000, "255.0000" as
  // 2550000.
  EXPECT_EQ(h.GeoSWPX, 10000);
  EXPECT_EQ(h.GeoSWPY, 10000);
  EXPECT_EQ(h.GeoNEPX, 8000000);
  EXPECT_EQ(h.GeoNEPY, 6000000);
  EXPECT_EQ(h.RadBLev, 2550000);
  EXPECT_EQ(h.RadWLev, 0);
  EXPECT_EQ(h.GeoScaX, 10000);
  EXPECT_EQ(h.GeoScaY, 10000);
  EXPECT_EQ(h.ComTitl.trimmed(), "");
  // Written again it is the same line.
  EXPECT_EQ(toText(h), kExample);
}

TEST(FIXHdrFromText, SeparatorsDoNotMatter) {
  FIXHeader single;
  FIXHdrFromText(single, kExample);
  std::string tabbed;
  // Each single space becomes space, tab and two spaces; with leading tabs and trailing CR or LF
  // the header must still equal the plain reading.
  for (char c : kExample) tabbed += c == ' ' ? std::string(" \t  ") : std::string(1, c);
  const std::string variants[] = {tabbed, "\t" + kExample + "\r\n", "  " + kExample + " \r", kExample + "\n"};
  for (const auto& v : variants) {
    FIXHeader h;
    FIXHdrFromText(h, v);
    EXPECT_EQ(FIXErrCode, 0) << v;
    EXPECT_EQ(h, single) << v;
  }
}

TEST(FIXHdrFromText, ClampsAndUpperCases) {
  FIXHeader h;
  // A line cut short keeps the defaults for the fields it lacks; sizes 0 clamp up to 1 and
  // 99999999 down to 262144, and a missing type gives BYTE.
  FIXHdrFromText(h, "FIXHEADER . 0 99999999 0");
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(h.ImgXXXX.lo, 1);
  EXPECT_EQ(h.ImgYYYY.lo, 262144);
  EXPECT_EQ(h.ImgNofB.lo, 1);
  EXPECT_EQ(h.ImgDTyp.trimmed(), "BYTE");

  // Lower-case type and unit are upper-cased, 300 bands clamp to 255, and 1E9 times 10000 exceeds
  // 32 bits, so both levels saturate instead of failing.
  FIXHdrFromText(h, "FIXHEADER . 10.5 11.5 300 1 single 1 NONE . km mm 1 1 10 11 MONO M . . 1E9 -1E9 -3 2.00005");
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(h.ImgXXXX.lo, 10);  // halves to even
  EXPECT_EQ(h.ImgYYYY.lo, 12);
  EXPECT_EQ(h.ImgNofB.lo, 255);
  EXPECT_EQ(h.ImgDTyp.trimmed(), "SINGLE");
  EXPECT_EQ(h.GeoNUni.trimmed(), "KM");
  EXPECT_EQ(h.RadBLev, 2147483647);
  EXPECT_EQ(h.RadWLev, -2147483648LL);
  EXPECT_EQ(h.GeoScaX, 10000);  // clamped to 0, then 0 becomes 1 in the check
  EXPECT_EQ(h.GeoScaY, 20000);  // 20000.5 rounds to even
}

TEST(FIXHdrFromText, AuxiliaryParametersRoundTrip) {
  FIXHeader h = textLineNewHeader(5, 5, 1, "BYTE");
  h.AuxPar3.lo = 7;
  // The lowest 32-bit value must survive the write and the read unchanged.
  h.AuxPar6.lo = -2147483647 - 1;
  FIXHeader back;
  FIXHdrFromText(back, toText(h));
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(back.AuxPar3.lo, 7);
  EXPECT_EQ(back.AuxPar6.lo, -2147483647 - 1);
  EXPECT_EQ(back.AuxPar1.lo, 0);
}

TEST(FIXHdrFromText, EmptyLineGivesTheDefault) {
  for (const char* line : {"", "   ", "\t\r\n"}) {
    FIXHeader h;
    // The code is set beforehand so the test shows an empty line resets it to 0.
    FIXErrCode = 77;
    FIXHdrFromText(h, line);
    EXPECT_EQ(FIXErrCode, 0) << line;
    EXPECT_EQ(h.ImgXXXX.lo, 2);
    EXPECT_EQ(h.ImgYYYY.lo, 2);
    EXPECT_EQ(h.ImgNofB.lo, 1);
    EXPECT_EQ(h.ImgDTyp.trimmed(), "BYTE");
    EXPECT_EQ(h.RadMode.trimmed(), "MONO");
  }
}

TEST(FIXHdrFromText, NumbersBeyondTheFieldRangeGiveCode59) {
  // The eight numbers after this head are GeoScaX, GeoScaY and the six auxiliary parameters, as
  // the in-range line shows by landing 2147483647 in AuxPar3.
  const std::string head = "FIXHEADER . 30 40 1 1 BYTE 1 NONE . E MM 1 1 30 40 MONO M . . 255 0 ";
  // A scale whose ten-thousandfold leaves 64 bits (1E19), or an auxiliary parameter outside 32
  // bits, fails with 59 and number 6 instead of clamping; 922337203685477 times 10000 still fits.
  const std::string lines[] = {
      head + "1E19 1 0 0 0 0 0 0",
      head + "1 1 3000000000 0 0 0 0 0",
      head + "1 1 0 0 0 0 0 -2147483649",
  };
  for (const auto& line : lines) {
    FIXHeader h;
    FIXHdrFromText(h, line);
    EXPECT_EQ(FIXErrCode, 59) << line;
    EXPECT_EQ(FIXErrNumber, 6) << line;
    EXPECT_EQ(h.ImgXXXX.lo, 30);  // read before the fault
  }
  // Within range: fine.
  FIXHeader h;
  FIXHdrFromText(h, head + "922337203685477 1 0 0 2147483647 0 0 0");
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(h.AuxPar3.lo, 2147483647);
}

// Unreadable or malformed input must end in a defined code, never a crash: here the cases with a
// type that is not known give 46 and the others 0, even with trailing extra tokens.
TEST(FIXHdrFromText, AnyTextGivesADefinedResult) {
  struct Case {
    std::string line;
    uint8_t code;
  } cases[] = {
      {"no header at all", 0},
      {"FIXHEADER . abc def ghi 1 xyz", 46},
      {std::string(10000, 'x'), 0},
      {std::string(10000, ' ') + "FIXHEADER . 3 3", 0},
      {"FIXHEADER . 3 3 1 1 \xff\xfe\xfd 1", 46},
      {"FIXHEADER . 3 3 1 1 BYTE 1 < \\ ~ < 1 1 3 3 MONO M . . 0 0 1 1 0 0 0 0 0 0 . . more tokens", 0},
  };
  for (const auto& c : cases) {
    FIXHeader h;
    FIXHdrFromText(h, c.line);
    EXPECT_EQ(FIXErrCode, c.code) << c.line.substr(0, 60);
  }
}

}  // namespace
