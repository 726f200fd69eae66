/*
 * Tests the platform text and number helpers: conversion between UTF-8 and Windows-1252, with
 * iconv as an outside check; counting, cutting and case work on code points; rounding half to
 * even; and range-checked integer conversion. It also checks that runtime faults carry their
 * number and German description, including a float overflow caught through fpCheck.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>

#include "platform/fault.h"
#include "tests/judge.h"

using namespace platform;

TEST(Cp1252, GermanTextRoundTripsByteForByte) {
  const std::string s = "Größe €";
  const std::string b = toCp1252(s);
  EXPECT_EQ(b, std::string("Gr\xF6\xDF" "e \x80"));
  EXPECT_EQ(fromCp1252(b), s);
  EXPECT_EQ(toCp1252("\u00A0"), "\xA0");
  // A character outside the code page becomes '?'.
  EXPECT_EQ(toCp1252("\u4E2D"), "?");
}

TEST(Cp1252, AllBytesRoundTripAndUndefinedBytesMapToC1) {
  // Every byte round-trips, including the five undefined ones, which map to the C1 code points of
  // the same value.
  for (int b = 0; b < 256; ++b) {
    const std::string one(1, static_cast<char>(b));
    EXPECT_EQ(toCp1252(fromCp1252(one)), one) << b;
  }
  for (int b : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) EXPECT_EQ(cp1252ToUnicode(b), static_cast<char32_t>(b));
}

// iconv is the judge of the 251 defined codes.
TEST(Cp1252, AgreesWithIconv) {
  // Holds the 250 defined bytes from 1 up; byte 0 and the five undefined bytes are left out.
  std::string all;
  for (int b = 1; b < 256; ++b)
    if (b != 0x81 && b != 0x8D && b != 0x8F && b != 0x90 && b != 0x9D) all.push_back(static_cast<char>(b));
  const std::string utf8 = fromCp1252(all);
  const char* in = "cp1252_in.txt";
  { std::ofstream(in, std::ios::binary) << utf8; }
  // iconv turns the UTF-8 back into CP1252. Matching bytes show that fromCp1252 agrees with it for
  // every byte given.
  const judge::Verdict v = judge::run({"iconv", "-f", "UTF-8", "-t", "CP1252", in});
  ASSERT_TRUE(v.answered());
  EXPECT_EQ(v.out, all);
}

TEST(Characters, CountCutAndCaseWorkOnCodePoints) {
  // Positions and lengths count characters: findChars gives 5 for the fifth character, and
  // midChars starts at the third.
  EXPECT_EQ(leftChars("Höhenschichten (verlaufend)", 16), "Höhenschichten (");
  EXPECT_EQ(charCount("Größe"), 5u);
  EXPECT_EQ(midChars("Größe", 3, 2), "öß");
  EXPECT_EQ(rightChars("Größe", 3), "öße");
  EXPECT_EQ(findChars("Größe", "e"), 5u);
  EXPECT_EQ(toUpper("größe"), "GRÖßE");
  EXPECT_TRUE(iequals("OptRelLigExp", "OPTRELLIGEXP"));
  EXPECT_TRUE(iequals("Ä", "ä"));
  EXPECT_FALSE(iequals("PiF", "PiFx"));
  // Invalid UTF-8 never loops or crashes.
  EXPECT_EQ(charCount("\xFF\xC3"), 2u);
}

TEST(Numbers, HalvesToEvenAndCheckedConversion) {
  // Ties go to the even neighbour: 0.5 gives 0, 1.5 gives 2 and -2.5 gives -2.
  EXPECT_EQ(roundHalfEven(0.5), 0);
  EXPECT_EQ(roundHalfEven(1.5), 2);
  EXPECT_EQ(roundHalfEven(-2.5), -2);
  EXPECT_FALSE(toInt32(std::nan("")));
  // 2147483647.5 rounds half-even to 2147483648, which is out of range.
  EXPECT_FALSE(toInt32(2147483647.5));
  EXPECT_EQ(*toInt32(2147483647.4), 2147483647);
  EXPECT_EQ(*toInt32(-2147483648.0), std::numeric_limits<int32_t>::min());
  EXPECT_FALSE(toInt16(32767.6));
  EXPECT_FALSE(toInt64(1e300));
  EXPECT_EQ(clampToInt32(1e300), 2147483647);
  EXPECT_EQ(clampToInt32(-INFINITY), std::numeric_limits<int32_t>::min());
  // Clamping saturates at the limits, and NaN takes the fallback given.
  EXPECT_EQ(clampToInt32(NAN, -1), -1);
  try {
    cint32(3e9);
    FAIL();
  } catch (const RuntimeFault& f) {
    EXPECT_EQ(f.number, 6);
    EXPECT_EQ(f.description, "Überlauf");
  }
}

TEST(Faults, CaptureKeepsNumberAndDescription) {
  auto c = captureFault(std::make_exception_ptr(std::bad_alloc()));
  EXPECT_EQ(c.number, 7);
  EXPECT_EQ(c.description, "Nicht genügend Speicher");
  c = captureFault(std::make_exception_ptr(RuntimeFault(76)));
  EXPECT_EQ(c.description, "Pfad nicht gefunden");
  fpClear();
  // volatile keeps the product from being folded at compile time, so the overflow happens at run
  // time and sets the flag.
  volatile float big = 3e38f;
  volatile float r = big * 10.0f;
  (void)r;
  EXPECT_THROW(fpCheck(), RuntimeFault);
  // The second call does not throw, so the first one cleared the flag.
  EXPECT_NO_THROW(fpCheck());
}
