// Giant images: band separation and combination, byte slicing and synthesis.
#include <cmath>
#include <filesystem>
#include <string>

#include "giant_test_util.h"
#include "tests/judge.h"

namespace {

// Tests the giant-image band and byte commands through squeeze. Band separation writes one file
// per band, suffix _#bbbb, keeping the data type, and stops at 32 bands; combining from any band
// file name rebuilds _combi with bands 1 up to that file's number. Byte slicing writes four BYTE
// slices _£000k of a 32-bit code for each value, and synthesis from any slice name rebuilds a
// FIXPOINT image. Bad names give error code 72 and files that cannot be mounted give 38, each with
// its status text.
class BandTest : public GiantTest {};

// Each band differs by 1000/4 and every value is a multiple of 0,25, so it stores exactly as
// SINGLE.
float band3(int x, int y, int b) { return static_cast<float>(x * 7 - y * 3 + b * 1000) / 4.0f; }

TEST_F(BandTest, SeparateAndCombine) {
  const std::string s = makeFix("rgb.alt.fix", 9, 5, 3, "SINGLE", band3);
  squeeze("Riesenbild bandseparieren", "NIL", 0, 0, s);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(status(), "Riesenbild bandseparieren: Fertig.");
  // The command leaves the clear value at the fixture's -9999.
  EXPECT_EQ(FIXClearValue, -9999.0f);
  for (int b = 1; b <= 3; ++b) {
    const Image f = readFix(file("rgb.alt_#000" + std::to_string(b) + ".fix"));
    ASSERT_EQ(f.h.ImgNofB.lo, 1);
    EXPECT_EQ(f.h.ImgDTyp, FixStr<8>("SINGLE"));
    for (int y = 1; y <= 5; ++y)
      for (int x = 1; x <= 9; ++x) EXPECT_EQ(f.at(x, y), band3(x, y, b));
  }
  squeeze("Riesenbild bandkombinieren", "NIL", 0, 0, file("rgb.alt_#0003.fix"));
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(status(), "Riesenbild bandkombinieren: Fertig.");
  const Image c = readFix(file("rgb.alt_combi.fix"));
  ASSERT_EQ(c.h.ImgNofB.lo, 3);
  for (int b = 1; b <= 3; ++b)
    for (int y = 1; y <= 5; ++y)
      for (int x = 1; x <= 9; ++x) EXPECT_EQ(c.at(x, y, b), band3(x, y, b));
  squeeze("Riesenbild bandkombinieren", "NIL", 0, 0, file("rgb.alt_#0002.fix"));
  // Combining from band 2's name takes only bands 1 and 2.
  EXPECT_EQ(readFix(file("rgb.alt_combi.fix")).h.ImgNofB.lo, 2);
}

TEST_F(BandTest, AtMost32Bands) {
  // 40 bands go in, yet only 32 band files come out.
  const std::string s = makeFix("many.fix", 2, 2, 40, "BYTE", [](int, int, int b) { return b; });
  squeeze("Riesenbild bandseparieren", "NIL", 0, 0, s);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(readFix(file("many_#0032.fix")).at(1, 1), 32.0f);
  EXPECT_FALSE(std::filesystem::exists(file("many_#0033.fix")));
}

TEST_F(BandTest, CombineNameErrorsAndMissingBands) {
  const struct { const char* name; const char* text; } cases[] = {
      {"ohne.fix", "Riesenbild bandkombinieren: Kein »_« im Kacheldateinamen gefunden"},
      {"a_#0000.fix", "Riesenbild bandkombinieren: Bandnummer bbbb im Dateinamen-Suffix »_#bbbb« zu groß oder klein: 0000"},
      {"a_#0033.fix", "Riesenbild bandkombinieren: Bandnummer bbbb im Dateinamen-Suffix »_#bbbb« zu groß oder klein: 0033"},
      {"a_x0003.fix", "Riesenbild bandkombinieren: Parameterfehler. Doppelkreuz im Dateinamen-Suffix »_#bbbb« (bbbb=Band) fehlt."}};
  for (const auto& c : cases) {
    squeeze("Riesenbild bandkombinieren", "NIL", 0, 0, file(c.name));
    // All four name errors end with code 72 and their own text.
    EXPECT_EQ(FIXErrCode, 72);
    EXPECT_TRUE(said(c.text)) << c.text;
  }
  // A missing band file keeps the library's code.
  squeeze("Riesenbild bandkombinieren", "NIL", 0, 0, file("a_#0002.fix"));
  EXPECT_EQ(FIXErrCode, 38);
  EXPECT_TRUE(said("Riesenbild bandkombinieren: Fehler beim Mounten der Quelldateien"));
}

class SliceTest : public GiantTest {};

TEST_F(SliceTest, SliceBytesAndSynthesis) {
  // Fractions, values beyond 16 bits, values beyond the 32-bit code range, one below 1/65536 and
  // negatives.
  const float values[] = {0.25f, -0.5f, 1.5f, -1.0f, 32768.0f, 40000.0f, -40000.0f, 0.00001f, 123.4567f, -7.0625f};
  const int n = static_cast<int>(std::size(values));
  const std::string s = makeFix("v.fix", n, 1, 1, "SINGLE", [&](int x, int, int) { return values[x - 1]; });
  squeeze("Riesenbild bytefraktionieren", "NIL", 0, 0, s);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(status(), "Riesenbild bytefraktionieren: Fertig.");
  Image sl[5];
  for (int k = 1; k <= 4; ++k) {
    sl[k] = readFix(file("v_£000" + std::to_string(k) + ".fix"));
    EXPECT_EQ(sl[k].h.ImgDTyp, FixStr<8>("BYTE"));
  }
  auto bytes = [&](int x) {
    return std::array<int, 4>{static_cast<int>(sl[1].at(x, 1)), static_cast<int>(sl[2].at(x, 1)),
                              static_cast<int>(sl[3].at(x, 1)), static_cast<int>(sl[4].at(x, 1))};
  };
  // The code is value × 65536 as a little-endian 32-bit integer, floored and clamped, slice 1 the
  // low byte: 0,25 gives 16384 = 0x00004000, bytes 0 64 0 0; -0,5 gives -32768 = 0xFFFF8000, bytes
  // 0 128 255 255.
  EXPECT_EQ(bytes(1), (std::array<int, 4>{0, 64, 0, 0}));
  EXPECT_EQ(bytes(2), (std::array<int, 4>{0, 128, 255, 255}));
  EXPECT_EQ(bytes(3), (std::array<int, 4>{0, 128, 1, 0}));
  EXPECT_EQ(bytes(4), (std::array<int, 4>{0, 0, 255, 255}));
  // 32768 × 65536 = 2^31 is clamped to 2^31 - 1 = 0x7FFFFFFF and -40000 to -2^31; 0,00001 × 65536
  // = 0,655 floors to 0.
  EXPECT_EQ(bytes(5), (std::array<int, 4>{255, 255, 255, 127}));
  EXPECT_EQ(bytes(7), (std::array<int, 4>{0, 0, 0, 128}));
  EXPECT_EQ(bytes(8), (std::array<int, 4>{0, 0, 0, 0}));
  // Any slice name stands for the set.
  squeeze("Riesenbild bytesynthetisieren", "NIL", 0, 0, file("v_£0003.fix"));
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(status(), "Riesenbild bytesynthetisieren: Fertig.");
  const Image r = readFix(file("v_synth.fix"));
  EXPECT_EQ(r.h.ImgDTyp, FixStr<8>("FIXPOINT"));
  EXPECT_EQ(r.at(1, 1), 0.25f);
  EXPECT_EQ(r.at(2, 1), -0.5f);
  EXPECT_EQ(r.at(3, 1), 1.5f);
  EXPECT_EQ(r.at(4, 1), -1.0f);
  EXPECT_EQ(r.at(8, 1), 0.0f);
  EXPECT_EQ(r.at(10, 1), -7.0625f);
  // 123,4567 is not a multiple of 1/65536, so it only comes back near; -7,0625 is exact.
  EXPECT_NEAR(r.at(9, 1), 123.4567f, 1e-4);
}

TEST_F(SliceTest, SynthesisNameErrors) {
  squeeze("Riesenbild bytesynthetisieren", "NIL", 0, 0, file("ohne.fix"));
  EXPECT_EQ(FIXErrCode, 72);
  EXPECT_TRUE(said("Riesenbild bytesynthetisieren: Kein »_« im Kacheldateinamen gefunden"));
  // A '#' in place of '£' after the underscore is a parameter error, again 72.
  squeeze("Riesenbild bytesynthetisieren", "NIL", 0, 0, file("v_#0001.fix"));
  EXPECT_EQ(FIXErrCode, 72);
  EXPECT_TRUE(said(
      "Riesenbild bytesynthetisieren: Parameterfehler. Pfund-Zeichen im Dateinamen-Suffix »_£bbbb« (bbbb=Bytescheibe) fehlt."));
  // The name is valid, but no slices of v exist in this test, so mounting fails with 38.
  squeeze("Riesenbild bytesynthetisieren", "NIL", 0, 0, file("v_£0001.fix"));
  EXPECT_EQ(FIXErrCode, 38);
  EXPECT_TRUE(said("Riesenbild bytesynthetisieren: Fehler beim Mounten der Quelldateien"));
}

TEST_F(SliceTest, SlicesMatchNumpyCodes) {
  QUOREL_NEED_JUDGES(.python = {"numpy"});
  const std::string s = makeFix("n.fix", 37, 3, 2, "SINGLE",
                                [](int x, int y, int b) { return (x * 977 % 1013 - 500) * 71.123f / (y + b); });
  squeeze("Riesenbild bytefraktionieren", "NIL", 0, 0, s);
  ASSERT_EQ(FIXErrCode, 0);
  // numpy repeats the fill in float32, then floors v × 65536 clamped to the 32-bit range; codes
  // are printed per band, row, slice and x, the same order as the loop below.
  std::string py = "import numpy as np\nX,Y,B=37,3,2\n"
                   "x=np.arange(1,X+1)\n"
                   "out=[]\n"
                   "for b in range(1,B+1):\n"
                   "  for y in range(1,Y+1):\n"
                   "    v=((x*977%1013-500)*np.float32(71.123)).astype(np.float32)/np.float32(y+b)\n"
                   "    c=np.floor(np.clip(v.astype(np.float64)*65536,-2**31,2**31-1)).astype(np.int64).astype(np.int32)\n"
                   "    out.append(c.astype('<i4').view(np.uint8).reshape(X,4))\n"
                   "print(' '.join(str(int(v)) for a in out for v in a.T.ravel()))\n";
  writeFile("n.py", py);
  const std::string got = run({"python3", file("n.py")});
  std::string mine;
  Image sl[5];
  for (int k = 1; k <= 4; ++k) sl[k] = readFix(file("n_£000" + std::to_string(k) + ".fix"));
  for (int b = 1; b <= 2; ++b)
    for (int y = 1; y <= 3; ++y)
      for (int k = 1; k <= 4; ++k)
        for (int x = 1; x <= 37; ++x) mine += std::to_string(static_cast<int>(sl[k].at(x, y, b))) + " ";
  // Drops the last space; print ends numpy's line with the newline added in the comparison.
  mine.pop_back();
  EXPECT_EQ(got, mine + "\n");
}

}  // namespace
