// The row codec: stored forms and pixel values of every storage type in the
// three variants, packed lengths, and numpy as an outside judge of the packing.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "fixlib/FIXLIB.h"
#include "tests/judge.h"

namespace {

// Checks the FIXLIB row codec against fixed tables and against numpy. Each test encodes float
// pixels or bytes with FIXEncodeRow or FIXEncodeRowFromBytes, decodes them with FIXDecodeRow or
// FIXDecodeRowToBytes, and compares the stored element or pixel with an expected value.
// Single-element cases go through storedOf and packedOf, which read and build a little-endian
// element whose width FIXPackedLen gives for one pixel. The numpy tests write a Python script, run
// it through judge, and compare the hex strings of packed rows line by line.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// The table is indexed by the raw enum value, so the names are right only if the enumerators run
// from 0 in this order. FIXT_UNKNOWN is caught before indexing because it has no slot.
const char* nameOf(FixDType t) {
  static const char* n[] = {"VOI", "BIN", "NON", "BYT", "CHA", "SHO", "REL", "TET",
                            "INT", "FIX", "SIN", "OCT", "LON", "CUR", "DOU", "COM"};
  return t == FIXT_UNKNOWN ? "???" : n[t];
}
// Used only in failure messages; any variant that is neither Whole nor Row prints as Byte.
const char* nameOf(FixCodec v) { return v == FixCodec::Whole ? "Whole" : v == FixCodec::Row ? "Row" : "Byte"; }

// For example, FIXPackedLen(FIXT_SHO, 1) is checked to be 2 in LengthsAndOffsets, so a FIXT_SHO
// element is two bytes wide here.
size_t elemSize(FixDType t) { return static_cast<size_t>(FIXPackedLen(t, 1)); }

// The stored element of a single-pixel row as a signed integer of its width.
int64_t storedOf(FixDType t, const std::vector<uint8_t>& buf) {
  // The caller must supply at least eight bytes, because every width other than 1, 2 and 4 falls
  // to the default and reads eight.
  switch (elemSize(t)) {
    // A one-byte element is widened as unsigned through uint8_t, so a FIXT_BYT value of 255
    // compares as 255.
    case 1: return buf[0];
    // FIXT_CHA is unsigned at this width, so its 65535 reads as int16 -1 and is widened back
    // through uint16_t. FIXT_SHO keeps its sign, so -32768 stays negative.
    case 2: { int16_t v; std::memcpy(&v, buf.data(), 2); return t == FIXT_CHA ? int64_t{static_cast<uint16_t>(v)} : int64_t{v}; }
    // FIXT_TET and FIXT_NON are unsigned words. Without the uint32_t cast, 3000000000 would come
    // back as a negative int32 and fail its table entry.
    case 4: { int32_t v; std::memcpy(&v, buf.data(), 4); return t == FIXT_TET || t == FIXT_NON ? int64_t{static_cast<uint32_t>(v)} : int64_t{v}; }
    // The 64-bit bits come back unchanged as int64_t, so the tables write the all-ones FIXT_OCT
    // element as -1.
    default: { int64_t v; std::memcpy(&v, buf.data(), 8); return v; }
  }
}
// The buffer always has at least eight bytes, zero-padded beyond the element. The readers look
// only at the first element width, so a FIXT_CHA value of 0xFFFF sits in bytes 0 and 1.
std::vector<uint8_t> packedOf(FixDType t, int64_t stored) {
  std::vector<uint8_t> b(std::max<size_t>(elemSize(t), 8), 0);
  std::memcpy(b.data(), &stored, 8);  // little-endian: the low bytes are the element
  return b;
}

// Any two NaNs count as equal, whatever their sign, since NaN never compares equal to itself and
// some table rows expect a NaN pixel.
bool sameFloat(float a, float b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

// ---- writing a value --------------------------------------------------------------------

struct EncCase {
  FixDType t;
  FixCodec v;
  // The float pixel handed to the writer.
  float in;
  // The element expected in the buffer, widened the way storedOf widens it.
  int64_t stored;
};

TEST(FixCodec, WritingAValueGivesTheStoredForm) {
  // Each row gives the type, variant, input pixel and expected stored element. Ties round to even:
  // FIXT_SHO 2.5 gives 2 and -3.5 gives -4. FIXT_NON 15.9375 is half a step of 31.875 and gives
  // digit 0, while 47.8125 is 1.5 steps and gives 2. FIXT_REL keeps tenths below magnitude 2500
  // (2499.96 gives 25000). At and beyond 2500 it stores whole units offset by 22500 (-3000 gives
  // -25500, -9999 gives -32499). It saturates at the int16 limits (20000 gives 32767). The Whole
  // and Row variants of FIXT_LON saturate at different constants, and NaN goes to the positive one
  // in both.
  const EncCase cases[] = {
      // threshold of a bit, not-a-number sets it
      {FIXT_BIN, FixCodec::Whole, 127.4f, 0}, {FIXT_BIN, FixCodec::Whole, 127.5f, 1},
      {FIXT_BIN, FixCodec::Whole, kNaN, 1}, {FIXT_BIN, FixCodec::Row, 127.4f, 0},
      {FIXT_BIN, FixCodec::Row, 127.5f, 1}, {FIXT_BIN, FixCodec::Whole, -9999.0f, 0},
      // base-9 digits: ties to even, limits
      {FIXT_NON, FixCodec::Whole, 47.8f, 1}, {FIXT_NON, FixCodec::Whole, 47.82f, 2},
      {FIXT_NON, FixCodec::Whole, 15.9375f, 0}, {FIXT_NON, FixCodec::Whole, 47.8125f, 2},
      {FIXT_NON, FixCodec::Whole, 300.0f, 8}, {FIXT_NON, FixCodec::Whole, -1.0f, 0},
      {FIXT_NON, FixCodec::Whole, kNaN, 0}, {FIXT_NON, FixCodec::Row, 100.0f, 3},
      {FIXT_NON, FixCodec::Row, 15.9375f, 0},
      {FIXT_BYT, FixCodec::Row, 127.5f, 128}, {FIXT_BYT, FixCodec::Row, 2.5f, 2},
      {FIXT_BYT, FixCodec::Row, -0.1f, 0}, {FIXT_BYT, FixCodec::Row, 300.0f, 255},
      {FIXT_BYT, FixCodec::Whole, kNaN, 0}, {FIXT_BYT, FixCodec::Whole, -9999.0f, 0},
      {FIXT_CHA, FixCodec::Whole, -5.0f, 0}, {FIXT_CHA, FixCodec::Whole, 70000.0f, 65535},
      {FIXT_CHA, FixCodec::Whole, 65535.5f, 65535}, {FIXT_CHA, FixCodec::Whole, kNaN, 0},
      {FIXT_CHA, FixCodec::Whole, 1e30f, 65535}, {FIXT_CHA, FixCodec::Whole, -9999.0f, 0},
      {FIXT_SHO, FixCodec::Whole, 32767.5f, 32767}, {FIXT_SHO, FixCodec::Whole, -40000.0f, -32768},
      {FIXT_SHO, FixCodec::Whole, kNaN, -32768}, {FIXT_SHO, FixCodec::Whole, -9999.0f, -9999},
      {FIXT_SHO, FixCodec::Whole, 2.5f, 2}, {FIXT_SHO, FixCodec::Whole, -3.5f, -4},
      // two ranges of the relief code
      {FIXT_REL, FixCodec::Whole, 2499.96f, 25000}, {FIXT_REL, FixCodec::Whole, -5000.0f, -27500},
      {FIXT_REL, FixCodec::Whole, 123.45f, 1234}, {FIXT_REL, FixCodec::Whole, 2500.0f, 25000},
      {FIXT_REL, FixCodec::Whole, -3000.0f, -25500}, {FIXT_REL, FixCodec::Whole, 20000.0f, 32767},
      {FIXT_REL, FixCodec::Whole, -9999.0f, -32499}, {FIXT_REL, FixCodec::Whole, kNaN, -32768},
      {FIXT_REL, FixCodec::Row, -3000.0f, -25500}, {FIXT_REL, FixCodec::Row, 2499.96f, 25000},
      {FIXT_REL, FixCodec::Row, 12000.0f, 32767}, {FIXT_REL, FixCodec::Row, -20000.0f, -32768},
      {FIXT_TET, FixCodec::Whole, 3000000000.0f, 3000000000LL}, {FIXT_TET, FixCodec::Whole, -1.0f, 0},
      {FIXT_TET, FixCodec::Row, -5.0f, 0}, {FIXT_TET, FixCodec::Row, 4294967296.0f, 4294967295LL},
      {FIXT_TET, FixCodec::Whole, kNaN, 0}, {FIXT_TET, FixCodec::Whole, 0.5f, 0},
      {FIXT_INT, FixCodec::Whole, 2147483648.0f, 2147483647}, {FIXT_INT, FixCodec::Whole, 1e20f, 2147483647},
      {FIXT_INT, FixCodec::Row, 2147483648.0f, 2147483647}, {FIXT_INT, FixCodec::Whole, -2147483648.0f, -2147483648LL},
      {FIXT_INT, FixCodec::Whole, -1e20f, -2147483648LL}, {FIXT_INT, FixCodec::Whole, kNaN, -2147483648LL},
      {FIXT_INT, FixCodec::Whole, -9999.0f, -9999},
      {FIXT_FIX, FixCodec::Whole, 1.23456f, 12346}, {FIXT_FIX, FixCodec::Whole, 214748.359375f, 2147483594},
      {FIXT_FIX, FixCodec::Whole, 214749.0f, 2147483647}, {FIXT_FIX, FixCodec::Whole, kNaN, 2147483647},
      {FIXT_FIX, FixCodec::Whole, -214749.0f, -2147483648LL}, {FIXT_FIX, FixCodec::Whole, -9999.0f, -99990000},
      {FIXT_FIX, FixCodec::Row, 0.00005f, 0},
      // 64-bit writers: the saturation constants of each variant
      {FIXT_OCT, FixCodec::Whole, -9999.0f, 0}, {FIXT_OCT, FixCodec::Whole, kNaN, 0},
      {FIXT_OCT, FixCodec::Whole, 1e20f, -1}, {FIXT_OCT, FixCodec::Whole, 12.5f, 12},
      {FIXT_OCT, FixCodec::Row, 18446742974197923840.0f, -1099502075904LL},
      {FIXT_LON, FixCodec::Whole, 9223372036854775808.0f, 9223371803852800000LL},
      {FIXT_LON, FixCodec::Whole, 1e19f, 9223372036850000000LL},
      {FIXT_LON, FixCodec::Whole, -1e19f, -9223372036850000000LL},
      {FIXT_LON, FixCodec::Whole, kNaN, 9223372036850000000LL},
      {FIXT_LON, FixCodec::Whole, -9999.0f, -9999},
      {FIXT_LON, FixCodec::Row, 9223372036854775808.0f, 9223372036849999872LL},
      {FIXT_LON, FixCodec::Row, kNaN, 9223372036849999872LL},
      {FIXT_LON, FixCodec::Row, -1e19f, -9223372036849999872LL},
      {FIXT_LON, FixCodec::Row, 16777217.0f, 16777216},
      {FIXT_CUR, FixCodec::Whole, 1.5f, 15000}, {FIXT_CUR, FixCodec::Whole, -9999.0f, -99990000},
      {FIXT_CUR, FixCodec::Whole, 1e15f, 9223372036850000000LL},
      {FIXT_CUR, FixCodec::Whole, -1e15f, -9223372036850000000LL},
      {FIXT_CUR, FixCodec::Row, kNaN, 9223372036850000000LL},
      {FIXT_CUR, FixCodec::Row, 922337180385280.0f, 9223371803852800000LL},
  };
  for (const EncCase& c : cases) {
    // The 0xAB fill shows any byte the writer leaves alone. storedOf reads the whole element, so a
    // FIXT_BIN writer must also clear the unused bits of its byte for 0 to compare equal.
    std::vector<uint8_t> buf(8, 0xAB);
    FIXEncodeRow(c.t, c.v, &c.in, 1, buf.data());
    EXPECT_EQ(storedOf(c.t, buf), c.stored) << nameOf(c.t) << " " << nameOf(c.v) << " " << c.in;
  }
}

// ---- reading a value ----------------------------------------------------------------------

struct DecCase {
  FixDType t;
  FixCodec v;
  int64_t stored;
  float out;
};

// FIXT_REL reads back with the same two ranges: 24999 gives 2499.9 in tenths, and from 25000 up it
// gives s - 22500 (32767 gives 10267, -32768 gives -10268). FIXT_TET Row reads 0xFFFFFFFF as
// 4294967296, the nearest float. An all-ones FIXT_OCT element is read as unsigned, giving 2^64 as
// a float.
TEST(FixCodec, ReadingAStoredFormGivesThePixel) {
  const DecCase cases[] = {
      {FIXT_REL, FixCodec::Whole, 24999, 2499.9f}, {FIXT_REL, FixCodec::Whole, 25000, 2500.0f},
      {FIXT_REL, FixCodec::Whole, 25001, 2501.0f}, {FIXT_REL, FixCodec::Whole, 32767, 10267.0f},
      {FIXT_REL, FixCodec::Whole, -25001, -2501.0f}, {FIXT_REL, FixCodec::Whole, -32768, -10268.0f},
      {FIXT_REL, FixCodec::Whole, 1234, 123.4f}, {FIXT_REL, FixCodec::Whole, -25500, -3000.0f},
      {FIXT_REL, FixCodec::Whole, -32499, -9999.0f}, {FIXT_REL, FixCodec::Row, -25500, -3000.0f},
      {FIXT_BYT, FixCodec::Whole, 200, 200.0f},
      {FIXT_CHA, FixCodec::Whole, 0xFFFF, 65535.0f}, {FIXT_CHA, FixCodec::Row, 0xFFFF, 65535.0f},
      {FIXT_SHO, FixCodec::Whole, -9999, -9999.0f},
      {FIXT_TET, FixCodec::Whole, 3000000000LL, 3000000000.0f}, {FIXT_TET, FixCodec::Row, 0xFFFFFFFFLL, 4294967296.0f},
      {FIXT_TET, FixCodec::Whole, 5, 5.0f},
      {FIXT_INT, FixCodec::Whole, -2147483648LL, -2147483648.0f},
      {FIXT_FIX, FixCodec::Whole, 12346, 1.2346f}, {FIXT_FIX, FixCodec::Whole, -99990000, -9999.0f},
      // the 64-bit integers pass through single(s / 10000) * 10000
      {FIXT_OCT, FixCodec::Whole, 12, 12.000000953674316f}, {FIXT_OCT, FixCodec::Whole, -1, 18446744073709551616.0f},
      {FIXT_LON, FixCodec::Whole, -9999, -9999.0f}, {FIXT_LON, FixCodec::Row, 3, 3.0000002384185791f},
      {FIXT_CUR, FixCodec::Whole, 15000, 1.5f}, {FIXT_CUR, FixCodec::Whole, -99990000, -9999.0f},
      {FIXT_CUR, FixCodec::Row, 9223372036850000000LL, 922337203685000.0f},
  };
  for (const DecCase& c : cases) {
    const std::vector<uint8_t> buf = packedOf(c.t, c.stored);
    // The -1 start is not expected by any case, so a reader that writes nothing fails.
    float out = -1;
    FIXDecodeRow(c.t, c.v, buf.data(), 1, &out);
    EXPECT_TRUE(sameFloat(out, c.out)) << nameOf(c.t) << " " << nameOf(c.v) << " " << c.stored << " gave " << out;
  }
}

TEST(FixCodec, DoubleAndComplexRows) {
  // The sign of the negated NaN is asserted first, because the Whole expectation for the first
  // pixel relies on a negative NaN reaching the reader.
  const double negNaN = -std::numeric_limits<double>::quiet_NaN();
  ASSERT_TRUE(std::signbit(negNaN));
  // Four doubles: a negative NaN, a value beyond the float range, an ordinary value, and a
  // positive NaN.
  const double stored[4] = {negNaN, 1e39, 2.5, std::numeric_limits<double>::quiet_NaN()};
  uint8_t buf[32];
  std::memcpy(buf, stored, 32);
  float whole[4], row[4];
  FIXDecodeRow(FIXT_DOU, FixCodec::Whole, buf, 4, whole);
  FIXDecodeRow(FIXT_DOU, FixCodec::Row, buf, 4, row);
  // The whole-image reader gives the empty-pixel value for a negative NaN; a
  // value beyond the single range leaves its pixel 0 and the row goes on.
  EXPECT_EQ(whole[0], -9999.0f);
  EXPECT_EQ(whole[1], 0.0f);
  EXPECT_EQ(whole[2], 2.5f);
  // The Row reader passes the NaN through instead of mapping it to -9999.
  EXPECT_TRUE(std::isnan(row[0]));
  EXPECT_EQ(row[1], 0.0f);
  EXPECT_EQ(row[2], 2.5f);

  // The complex writer puts each pixel in the real half of an 8-byte pair and 0 in the imaginary
  // half. The 0xAB fill shows that both halves are written, including for -9999.
  const float px[2] = {-9999.0f, 7.25f};
  uint8_t c[16];
  std::memset(c, 0xAB, sizeof c);
  FIXEncodeRow(FIXT_COM, FixCodec::Whole, px, 2, c);
  float parts[4];
  std::memcpy(parts, c, 16);
  EXPECT_EQ(parts[0], -9999.0f);
  EXPECT_EQ(parts[1], 0.0f);
  EXPECT_EQ(parts[2], 7.25f);
  EXPECT_EQ(parts[3], 0.0f);
  parts[1] = 123.0f;  // an imaginary part is ignored on reading
  std::memcpy(c, parts, 16);
  float back[2];
  // Reading back uses the Row variant and returns only the real parts, so the changed imaginary
  // part has no effect.
  FIXDecodeRow(FIXT_COM, FixCodec::Row, c, 2, back);
  EXPECT_EQ(back[0], -9999.0f);
  EXPECT_EQ(back[1], 7.25f);
}

// The empty-pixel value -9999 comes back from the signed and real types and
// becomes 0 in the unsigned ones.
TEST(FixCodec, EmptyPixelValueRoundTrip) {
  // The loop starts after FIXT_VOI, whose reader gives 0 for any input, as RoundTripWithinRange
  // expects.
  for (int ti = FIXT_BIN; ti <= FIXT_COM; ++ti) {
    const auto t = static_cast<FixDType>(ti);
    // The types left out of this list are the bit, base-9 and unsigned ones. They clamp -9999 to 0
    // on writing, so 0 is what they read back.
    const bool keeps = t == FIXT_SHO || t == FIXT_INT || t == FIXT_FIX || t == FIXT_LON || t == FIXT_CUR ||
                       t == FIXT_SIN || t == FIXT_DOU || t == FIXT_COM || t == FIXT_REL;
    const float in = -9999.0f;
    // Eight bytes hold one element of any type; the widest are FIXT_DOU and FIXT_COM.
    uint8_t buf[8] = {};
    float out = 1;
    FIXEncodeRow(t, FixCodec::Whole, &in, 1, buf);
    FIXDecodeRow(t, FixCodec::Whole, buf, 1, &out);
    EXPECT_EQ(out, keeps ? -9999.0f : 0.0f) << nameOf(t);
  }
}

// ---- bits and base-9 words -------------------------------------------------------------------

TEST(FixCodec, BinaryAndNonaryPacking) {
  std::vector<float> px(10, 0.0f);
  // The 0xFF fill checks that the writer clears the unused high bits of the second byte.
  uint8_t b[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  px[0] = 255;
  FIXEncodeRow(FIXT_BIN, FixCodec::Whole, px.data(), 10, b);
  // Bits are packed least significant first: pixel 0 sets bit 0, and pixel 7 below sets bit 7
  // (0x80).
  EXPECT_EQ(b[0], 0x01);
  EXPECT_EQ(b[1], 0x00);  // bits beyond the last pixel are 0
  px[0] = 0;
  px[7] = 255;
  FIXEncodeRow(FIXT_BIN, FixCodec::Whole, px.data(), 10, b);
  EXPECT_EQ(b[0], 0x80);
  float back[10];
  // A set bit reads back as 255 and a clear bit as 0.
  FIXDecodeRow(FIXT_BIN, FixCodec::Whole, b, 10, back);
  for (int x = 0; x < 10; ++x) EXPECT_EQ(back[x], x == 7 ? 255.0f : 0.0f);

  // Ten pixels of 255 give 9^10 - 1, stored unsigned.
  std::vector<float> full(10, 255.0f);
  uint8_t w[8];
  FIXEncodeRow(FIXT_NON, FixCodec::Whole, full.data(), 10, w);
  const uint8_t expect[4] = {0x90, 0x1B, 0xD4, 0xCF};
  EXPECT_EQ(std::memcmp(w, expect, 4), 0);
  std::vector<float> first(10, 0.0f);
  // 31.875 is one step of the base-9 scale, 255 / 8, so pixel 0 becomes digit 1. A word of 1 shows
  // that the first pixel is the least significant digit.
  first[0] = 31.875f;
  FIXEncodeRow(FIXT_NON, FixCodec::Row, first.data(), 10, w);
  uint32_t word;
  std::memcpy(&word, w, 4);
  EXPECT_EQ(word, 1u);

  // Eleven pixels take two words; the second holds one digit.
  std::vector<float> eleven(11, 0.0f);
  // 63.75 is two steps. Ten digits fill the first word, so the eleventh pixel is the lowest digit
  // of the second word.
  eleven[10] = 63.75f;
  // Words hold ten pixels each, so 11 pixels take two 4-byte words.
  EXPECT_EQ(FIXPackedLen(FIXT_NON, 11), 8);
  FIXEncodeRow(FIXT_NON, FixCodec::Whole, eleven.data(), 11, w);
  std::memcpy(&word, w + 4, 4);
  EXPECT_EQ(word, 2u);

  // A word above 9^10 - 1 gives a tenth digit of 9..11: read as pixels it is
  // not limited, as bytes it cannot be converted and stays 0.
  const uint32_t big = 0xFFFFFFFFu;
  std::memcpy(w, &big, 4);
  float pix[10];
  uint8_t bytes[10];
  FIXDecodeRow(FIXT_NON, FixCodec::Whole, w, 10, pix);
  FIXDecodeRowToBytes(FIXT_NON, w, 10, bytes);
  // 350.625 is 11 steps of 31.875, the tenth digit of 0xFFFFFFFF. The pixel reader scales it
  // without limiting it.
  EXPECT_EQ(pix[9], 350.625f);
  EXPECT_EQ(bytes[9], 0);
  uint32_t rest = big;
  // The first nine digits are peeled off lowest first, the same order the writer uses. The byte
  // reader gives each level rounded to the nearest integer.
  for (int j = 0; j < 9; ++j, rest /= 9) {
    EXPECT_EQ(pix[j], static_cast<float>(rest % 9) * 31.875f);
    EXPECT_EQ(bytes[j], static_cast<uint8_t>(std::nearbyint(static_cast<float>(rest % 9) * 31.875f)));
  }
}

// ---- byte rows -----------------------------------------------------------------------------

TEST(FixCodec, StoredFormToByte) {
  const struct {
    FixDType t;
    int64_t stored;
    uint8_t out;
  } cases[] = {
      {FIXT_CHA, 40000, 255}, {FIXT_SHO, -5, 0}, {FIXT_TET, 3000000000LL, 255}, {FIXT_LON, 1000000000000000LL, 255},
      {FIXT_LON, -7, 0}, {FIXT_OCT, -1, 255}, {FIXT_INT, 77, 77}, {FIXT_REL, 2545, 254}, {FIXT_REL, 2555, 255},
      {FIXT_REL, 30000, 255}, {FIXT_REL, -3, 0}, {FIXT_REL, 15, 2}, {FIXT_FIX, 25000, 2}, {FIXT_FIX, 35000, 4},
      {FIXT_FIX, -1, 0}, {FIXT_FIX, 2147483647, 255}, {FIXT_CUR, 15000, 2}, {FIXT_CUR, -15000, 0},
      {FIXT_NON, 4, 128}, {FIXT_NON, 5, 159}, {FIXT_BIN, 1, 255}, {FIXT_BIN, 2, 0},
  };
  // Each stored element is scaled to pixel units, rounded to even and clamped to 0..255. FIXT_REL
  // 2545 is 254.5 and gives 254; 15 is 1.5 and gives 2. FIXT_FIX 25000 is 2.5 and gives 2; 35000
  // is 3.5 and gives 4. FIXT_NON 4 and 5 are 127.5 and 159.375, giving 128 and 159. FIXT_BIN 2
  // gives 0, because only bit 0 belongs to the single pixel.
  for (const auto& c : cases) {
    const std::vector<uint8_t> buf = packedOf(c.t, c.stored);
    uint8_t out = 99;
    FIXDecodeRowToBytes(c.t, buf.data(), 1, &out);
    EXPECT_EQ(out, c.out) << nameOf(c.t) << " " << c.stored;
  }
  const struct {
    float s;
    uint8_t out;
  } singles[] = {{254.5f, 254}, {0.5f, 0}, {255.4f, 255}, {-0.4f, 0}, {kNaN, 0}, {1e30f, 255}};
  // The same float goes in as a single, as the real half of a complex pair with imaginary part 0,
  // and widened to a double. All three must give the same byte: 254.5 ties to 254, 255.4 clamps to
  // 255, and NaN gives 0.
  for (const auto& c : singles) {
    uint8_t s[4], cx[8] = {}, d[8];
    std::memcpy(s, &c.s, 4);
    std::memcpy(cx, &c.s, 4);
    const double dv = c.s;
    std::memcpy(d, &dv, 8);
    uint8_t o1 = 99, o2 = 99, o3 = 99;
    FIXDecodeRowToBytes(FIXT_SIN, s, 1, &o1);
    FIXDecodeRowToBytes(FIXT_COM, cx, 1, &o2);
    FIXDecodeRowToBytes(FIXT_DOU, d, 1, &o3);
    EXPECT_EQ(o1, c.out) << c.s;
    EXPECT_EQ(o2, c.out) << c.s;
    EXPECT_EQ(o3, c.out) << c.s;
  }
}

TEST(FixCodec, ByteToStoredForm) {
  const struct {
    FixDType t;
    uint8_t in;
    int64_t stored;
  } cases[] = {
      {FIXT_BIN, 127, 0}, {FIXT_BIN, 128, 1}, {FIXT_NON, 15, 0}, {FIXT_NON, 16, 1}, {FIXT_NON, 47, 1},
      {FIXT_NON, 48, 2}, {FIXT_NON, 255, 8}, {FIXT_FIX, 255, 2550000}, {FIXT_REL, 255, 2550},
      {FIXT_CUR, 255, 2550000}, {FIXT_CHA, 200, 200}, {FIXT_OCT, 255, 255},
  };
  // Bytes are scaled up to each type's resolution: FIXT_FIX and FIXT_CUR store 255 as 2550000, and
  // FIXT_REL stores it in tenths as 2550. FIXT_NON splits 15 and 16 around 15.9375, half a step of
  // 31.875.
  for (const auto& c : cases) {
    std::vector<uint8_t> buf(8, 0xAB);
    FIXEncodeRowFromBytes(c.t, &c.in, 1, buf.data());
    EXPECT_EQ(storedOf(c.t, buf), c.stored) << nameOf(c.t) << " " << int(c.in);
  }
  // Every byte returns unchanged through every type but BINARY, NONARY and VOID.
  std::vector<uint8_t> all(256);
  for (int i = 0; i < 256; ++i) all[i] = static_cast<uint8_t>(i);
  for (int ti = FIXT_VOI; ti <= FIXT_COM; ++ti) {
    const auto t = static_cast<FixDType>(ti);
    // The packed row is one byte longer than FIXPackedLen, and back starts at 7 so that most
    // untouched entries show up.
    std::vector<uint8_t> packed(static_cast<size_t>(FIXPackedLen(t, 256)) + 1, 0), back(256, 7);
    FIXEncodeRowFromBytes(t, all.data(), 256, packed.data());
    FIXDecodeRowToBytes(t, packed.data(), 256, back.data());
    for (int i = 0; i < 256; ++i) {
      int expect = i;
      if (t == FIXT_VOI) expect = 0;
      if (t == FIXT_BIN) expect = i >= 128 ? 255 : 0;
      if (t == FIXT_NON) {
        // These are the bytes the nine digits read back to: k times 31.875, rounded to nearest
        // with ties to even (4 × 31.875 = 127.5 gives 128).
        static const int levels[9] = {0, 32, 64, 96, 128, 159, 191, 223, 255};
        // The ratio rounded to nearest gives the digit the writer picks; for i = 16 the ratio is
        // about 0.502, so the digit is 1.
        expect = levels[static_cast<int>(std::nearbyint(i / 31.875f))];
      }
      ASSERT_EQ(back[i], expect) << nameOf(t) << " byte " << i;
    }
  }
}

// Within a type's range a value written and read back returns rounded to the
// type's resolution; every variant agrees there.
TEST(FixCodec, RoundTripWithinRange) {
  // 31.875 is exactly one base-9 step, and 17.25 and 254.6 force rounding in the integer and tenth
  // types. Every value is below 2500, so FIXT_REL stays in its tenths range.
  const float vals[] = {0.0f, 1.0f, 17.25f, 100.5f, 254.6f, 31.875f, 200.0f};
  for (int ti = FIXT_VOI; ti <= FIXT_COM; ++ti) {
    const auto t = static_cast<FixDType>(ti);
    for (FixCodec v : {FixCodec::Whole, FixCodec::Row}) {
      const int64_t n = sizeof vals / sizeof vals[0];
      std::vector<uint8_t> packed(static_cast<size_t>(FIXPackedLen(t, n)) + 1, 0);
      std::vector<float> back(n, -1);
      FIXEncodeRow(t, v, vals, n, packed.data());
      FIXDecodeRow(t, v, packed.data(), n, back.data());
      for (int64_t i = 0; i < n; ++i) {
        const float p = vals[i];
        float e = p;
        switch (t) {
          case FIXT_VOI: e = 0; break;
          case FIXT_BIN: e = p >= 127.5f ? 255 : 0; break;
          // For example, 17.25 is about 0.54 steps, so it becomes digit 1 and reads back as
          // 31.875.
          case FIXT_NON: e = std::nearbyint(p / 31.875f) * 31.875f; break;
          case FIXT_BYT: case FIXT_CHA: case FIXT_SHO: case FIXT_TET: case FIXT_INT: case FIXT_OCT:
            e = std::nearbyint(p); break;
          case FIXT_LON:  // the whole-image writer goes through single(p / 10000)
            // The Whole result of FIXT_LON is not computed here. It only has to lie within 0.5 of
            // p, and it is then taken as its own expectation; otherwise NAN makes the comparison
            // fail.
            e = v == FixCodec::Row ? std::nearbyint(p) : (std::fabs(back[i] - p) <= 0.5f ? back[i] : NAN);
            break;
          // 17.25 times 10 is exactly 172.5, which ties to 172, so the expectation is 17.2.
          case FIXT_REL: e = static_cast<float>(std::nearbyint(p * 10.0) / 10.0); break;
          // FIXT_FIX divides in float, while FIXT_CUR on the next line divides in double before
          // narrowing. The two expectations can differ in the last bit.
          case FIXT_FIX: e = static_cast<float>(std::nearbyint(p * 10000.0)) / 10000.0f; break;
          case FIXT_CUR: e = static_cast<float>(std::nearbyint(p * 10000.0) / 10000.0); break;
          // FIXT_SIN, FIXT_DOU and FIXT_COM must return every value exactly.
          default: break;
        }
        EXPECT_EQ(back[i], e) << nameOf(t) << " " << nameOf(v) << " " << p;
      }
    }
  }
}

// In the table, X is the pixel count passed to both functions, P is compared with FIXPackedLen and
// R with FIXSlotLen. Every case fits P rounded up to a multiple of 32, with 0 staying 0. FIXT_BIN
// 257 pixels take 33 bytes and a 64-byte slot; FIXT_NON 81 pixels take nine words, 36 bytes, and a
// 64-byte slot.
TEST(FixCodec, LengthsAndOffsets) {
  const struct {
    FixDType t;
    int64_t X, P, R;
  } cases[] = {
      {FIXT_BIN, 257, 33, 64}, {FIXT_NON, 81, 36, 64}, {FIXT_BYT, 100, 100, 128}, {FIXT_DOU, 4, 32, 32},
      {FIXT_VOI, 1000, 0, 0}, {FIXT_BIN, 260, 33, 64}, {FIXT_BYT, 32, 32, 32}, {FIXT_COM, 262144, 2097152, 2097152},
      {FIXT_SHO, 1, 2, 32}, {FIXT_NON, 10, 4, 32}, {FIXT_NON, 11, 8, 32},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FIXPackedLen(c.t, c.X), c.P) << nameOf(c.t) << " " << c.X;
    EXPECT_EQ(FIXSlotLen(c.t, c.X), c.R) << nameOf(c.t) << " " << c.X;
  }
  // Band and row are counted from 1: band 2, row 1, with 10 rows per band skips one band of 10
  // slots of 64 bytes after offset 512.
  EXPECT_EQ(FIXRowOffset(64, 10, 2, 1), 512 + 64 * 10);
  // 255 bands of 262144 rows of 8-byte pixels: far beyond 32 bits.
  const int64_t R = FIXSlotLen(FIXT_DOU, 262144);
  EXPECT_EQ(FIXRowOffset(R, 262144, 255, 262144), 512 + (254LL * 262144 + 262143) * R);
  // The offset must be computed in 64 bits; it passes 2^40 here.
  EXPECT_GT(FIXRowOffset(R, 262144, 255, 262144), int64_t{1} << 40);

  const struct {
    const char* field;
    FixDType t;
  } names[] = {{"tet", FIXT_TET}, {"TETRABYT", FIXT_TET}, {"sin", FIXT_SIN}, {"Bit", FIXT_UNKNOWN},
               {"xyz", FIXT_UNKNOWN}, {"OCTABYTE", FIXT_OCT}, {"co", FIXT_UNKNOWN}, {"", FIXT_UNKNOWN}};
  for (const auto& n : names) EXPECT_EQ(FIXTypeOf(n.field), n.t) << n.field;
}

TEST(FixCodec, LeavesFloatingPointFlagsAlone) {
  // NaN and values far beyond every integer range must be handled without raising the invalid,
  // overflow or divide-by-zero flags. buf holds the widest row, 4 × 8 = 32 bytes, and the byte
  // output starts at 40.
  const float vals[4] = {kNaN, 1e30f, -1e30f, 3.5f};
  uint8_t buf[64];
  float back[4];
  for (int ti = FIXT_VOI; ti <= FIXT_COM; ++ti) {
    const auto t = static_cast<FixDType>(ti);
    std::feclearexcept(FE_ALL_EXCEPT);
    FIXEncodeRow(t, FixCodec::Whole, vals, 4, buf);
    FIXDecodeRow(t, FixCodec::Whole, buf, 4, back);
    FIXDecodeRowToBytes(t, buf, 4, buf + 40);
    EXPECT_EQ(std::fetestexcept(FE_INVALID | FE_OVERFLOW | FE_DIVBYZERO), 0) << nameOf(t);
  }
}

// ---- numpy as the judge of the packing -------------------------------------------------------

std::string runPython(const std::string& script) {
  // The script goes to a fixed name in the working directory. The inner block closes the stream so
  // the file is complete before python3 reads it, and it is removed afterwards.
  const std::string path = "fixcodec_judge.py";
  {
    std::ofstream f(path);
    f << script;
  }
  judge::Options o;
  o.errorsInAnswer = true;
  const std::string out = judge::answer(judge::run({"python3", path}, o));
  std::remove(path.c_str());
  return out;
}

// Two lower-case digits per byte, high nibble first, matching the format of Python's bytes.hex()
// so the strings compare directly.
std::string hexOf(const uint8_t* p, size_t n) {
  static const char* d = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s += d[p[i] >> 4];
    s += d[p[i] & 15];
  }
  return s;
}

TEST(FixCodec, PackingAgreesWithNumpy) {
  // Values in and out of every range, ties included; no not-a-number (numpy
  // has no saturating casts for it).
  const std::vector<float> vals = {0.0f, 0.5f, 1.5f, 2.5f, -2.5f, 127.4f, 127.5f, 128.0f, 254.5f, 255.5f, 300.0f,
                                   -1.0f, -9999.0f, 47.8f, 47.82f, 15.9375f, 123.45f, 2499.96f, 2500.0f, -3000.0f,
                                   20000.0f, 32767.5f, -40000.0f, 65535.5f, 70000.0f, 1.23456f, 214748.0f,
                                   3000000000.0f, 5e9f, -5e9f, 1e12f, 16777217.0f, 12345.678f, -0.0001f};
  std::ostringstream py;
  py << "import numpy as np\n"
        "v = np.array([";
  // Each float is written as a hexadecimal literal of its exact value, so Python builds the same
  // float32 bits. defaultfloat restores the stream format after each literal.
  for (float f : vals) py << "float.fromhex('" << std::hexfloat << static_cast<double>(f) << std::defaultfloat << "'),";
  py << "], dtype=np.float32)\n"
        "d = v.astype(np.float64)\n"
        "def out(name, a): print(name, a.tobytes().hex())\n"
        "out('BYT', np.rint(np.clip(v, 0, 255)).astype(np.uint8))\n"
        "out('CHA', np.rint(np.clip(v, 0, 65535)).astype(np.uint16))\n"
        "out('SHO', np.rint(np.clip(v, -32768, 32767)).astype(np.int16))\n"
        "c = np.clip(v, -10268, 10267).astype(np.float64)\n"
        "out('REL', np.where(np.abs(c) < 2500, np.rint(c * 10), np.rint(c) + 22500 * np.sign(c)).astype(np.int16))\n"
        "out('TET', np.rint(np.clip(d, 0, 4294967295)).astype(np.uint32))\n"
        "out('INT', np.rint(np.clip(d, -2147483648, 2147483647)).astype(np.int32))\n"
        "lim = float(np.float32(214748.3647))\n"
        "out('FIX', np.where(d > lim, 2147483647, np.where(d < -lim, -2147483648, np.rint(d * 10000))).astype(np.int32))\n"
        "out('SIN', v)\n"
        "out('LON', np.rint(d).astype(np.int64))\n"
        "out('CUR', np.rint(d * 10000).astype(np.int64))\n"
        "out('DOU', d)\n"
        "out('COM', v.astype(np.complex64))\n"
        "g = np.clip(np.rint(np.clip(v / np.float32(31.875), 0, 8)), 0, 8).astype(np.uint64)\n"
        "n = len(g); g = np.concatenate([g, np.zeros((-n) % 10, np.uint64)]).reshape(-1, 10)\n"
        "out('NON', (g * (9 ** np.arange(10, dtype=np.uint64))).sum(axis=1).astype(np.uint32))\n"
        "out('BIN', np.packbits(v >= 127.5, bitorder='little'))\n";
  // The script repeats the rules the tables pin down: clip, then round with ties to even; the two
  // FIXT_REL ranges with the 22500 offset; FIXT_FIX saturating past the float32 of 214748.3647;
  // base-9 words of ten digits padded with zeros; and bits packed least significant first.
  const std::string result = runPython(py.str());
  // If Python or numpy fails, no BYT line comes back and the test stops with the output shown.
  ASSERT_NE(result.find("BYT "), std::string::npos) << result;

  const struct {
    const char* key;
    FixDType t;
    FixCodec v;
    bool inRange;  // the numpy form holds only for values inside the range
  } types[] = {{"BYT", FIXT_BYT, FixCodec::Whole, false}, {"CHA", FIXT_CHA, FixCodec::Whole, false},
               {"SHO", FIXT_SHO, FixCodec::Row, false},   {"REL", FIXT_REL, FixCodec::Whole, false},
               {"TET", FIXT_TET, FixCodec::Whole, false}, {"INT", FIXT_INT, FixCodec::Row, false},
               {"FIX", FIXT_FIX, FixCodec::Whole, false}, {"SIN", FIXT_SIN, FixCodec::Whole, false},
               {"LON", FIXT_LON, FixCodec::Row, false},   {"CUR", FIXT_CUR, FixCodec::Whole, false},
               {"DOU", FIXT_DOU, FixCodec::Whole, false}, {"COM", FIXT_COM, FixCodec::Whole, false},
               {"NON", FIXT_NON, FixCodec::Whole, false}, {"BIN", FIXT_BIN, FixCodec::Whole, false}};
  std::istringstream lines(result);
  std::string key, hex;
  int seen = 0;
  while (lines >> key >> hex) {
    for (const auto& ty : types) {
      if (key != ty.key) continue;
      ++seen;
      const int64_t n = static_cast<int64_t>(vals.size());
      // The buffer is exactly FIXPackedLen long, so padding bytes count and the hex lengths must
      // match.
      std::vector<uint8_t> packed(static_cast<size_t>(FIXPackedLen(ty.t, n)), 0);
      FIXEncodeRow(ty.t, ty.v, vals.data(), n, packed.data());
      EXPECT_EQ(hexOf(packed.data(), packed.size()), hex) << key;
    }
  }
  // Every one of the 14 lines must have been parsed and compared. SHO, INT and LON go through the
  // Row variant, the rest through Whole.
  EXPECT_EQ(seen, 14) << result;
}

// Decoding judged by numpy: the stored integers of a few types read as floats.
TEST(FixCodec, ReadingAgreesWithNumpy) {
  // The generator is seeded, so the inputs are the same on every run. Each line carries the packed
  // integers followed by the float32 values numpy makes of them.
  const std::string result = runPython(
      "import numpy as np\n"
      "r = np.random.default_rng(7)\n"
      "for name, dt in [('SHO', np.int16), ('CHA', np.uint16), ('INT', np.int32), ('BYT', np.uint8)]:\n"
      "    info = np.iinfo(dt)\n"
      "    a = r.integers(info.min, info.max, 64, dtype=dt, endpoint=True)\n"
      "    print(name, a.tobytes().hex(), a.astype(np.float32).tobytes().hex())\n"
      "a = r.integers(-2**31, 2**31 - 1, 64, dtype=np.int32, endpoint=True)\n"
      "print('FIX', a.tobytes().hex(), (a.astype(np.float32) / np.float32(10000)).astype(np.float32).tobytes().hex())\n"
      "a = r.standard_normal(64) * 1e6\n"
      "print('DOU', a.tobytes().hex(), a.astype(np.float32).tobytes().hex())\n");
  const struct {
    const char* key;
    FixDType t;
  } types[] = {{"SHO", FIXT_SHO}, {"CHA", FIXT_CHA}, {"INT", FIXT_INT}, {"BYT", FIXT_BYT}, {"FIX", FIXT_FIX},
               {"DOU", FIXT_DOU}};
  auto unhex = [](const std::string& h) {
    std::vector<uint8_t> b(h.size() / 2);
    // Each pair of hex digits becomes one byte; the input always has an even length because it
    // comes from tobytes().hex().
    for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(std::stoi(h.substr(2 * i, 2), nullptr, 16));
    return b;
  };
  std::istringstream lines(result);
  std::string key, in, out;
  int seen = 0;
  while (lines >> key >> in >> out) {
    for (const auto& ty : types) {
      if (key != ty.key) continue;
      ++seen;
      const std::vector<uint8_t> packed = unhex(in);
      std::vector<float> px(64);
      for (FixCodec v : {FixCodec::Whole, FixCodec::Row}) {
        FIXDecodeRow(ty.t, v, packed.data(), 64, px.data());
        // Both variants must give the same bits as numpy for these types; 256 bytes are the 64
        // floats.
        EXPECT_EQ(hexOf(reinterpret_cast<const uint8_t*>(px.data()), 256), out) << key;
      }
    }
  }
  // All six lines of the script must have been read; fewer means the Python output was cut short
  // or failed.
  EXPECT_EQ(seen, 6) << result;
}

}  // namespace
