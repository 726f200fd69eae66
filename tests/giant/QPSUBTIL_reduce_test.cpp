// Giant images: reduced reading into a file and into the accumulator, and the
// header transfer between giant images and stores.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "giant_test_util.h"
#include "platform/dialogs.h"
#include "tests/judge.h"

namespace {

// The bytes of a file, and those after its 512-byte header.
std::string whole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // The whole file is read as raw bytes, without text translation.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
std::string afterHeader(const std::string& path) {
  const std::string all = whole(path);
  // A file of 512 bytes or fewer gives an empty string, so a header-only or broken file compares
  // as having no pixel data.
  return all.size() > 512 ? all.substr(512) : std::string();
}

class ReduceTest : public GiantTest {
 protected:
  // The factor and mode go in as the two integers, and the source and target as the two strings.
  void reduce(const std::string& s, const std::string& t, int f, int mode) {
    squeeze("Riesenbild verkleinern", "NIL", f, mode, s, t);
  }
};

// Tens give x, thousands give y and units give the band, so a wrong sample names its own source
// position.
float ramp(int x, int y, int b) { return static_cast<float>(x * 10 + y * 1000 + b); }

TEST_F(ReduceTest, SizesAndSamplesOfModeZero) {
  // X is the square source side, F the factor and XT the side the command must produce. XT can
  // exceed the count of sampled positions.
  const struct { int X, F, XT; } cases[] = {{5, 2, 3}, {4, 2, 2}, {6, 2, 4}, {36, 10, 5}, {21, 4, 6}};
  for (const auto& c : cases) {
    const std::string s = makeFix("s.fix", c.X, c.X, 2, "SINGLE", ramp);
    reduce(s, file("t.fix"), c.F, 0);
    ASSERT_EQ(FIXErrCode, 0);
    EXPECT_EQ(status(), "Riesenbild verkleinern: Fertig.");
    const Image t = readFix(file("t.fix"));
    ASSERT_EQ(t.X(), c.XT) << c.X << "/" << c.F;
    ASSERT_EQ(t.Y(), c.XT);
    // Positions 1, 1 + F, ... that lie inside X: for X = 6 and F = 2 these are 1, 3 and 5, so 3
    // are sampled and column 4 of the 4 must read 0.
    const int sampled = (c.X - 1) / c.F + 1;
    for (int b = 1; b <= 2; ++b)
      for (int y = 1; y <= c.XT; ++y)
        for (int x = 1; x <= c.XT; ++x)
          EXPECT_EQ(t.at(x, y, b), x <= sampled && y <= sampled ? ramp(1 + (x - 1) * c.F, 1 + (y - 1) * c.F, b) : 0.0f)
              << c.X << "/" << c.F << " " << x << "," << y;
  }
}

TEST_F(ReduceTest, CornersOfTheReducedImage) {
  // The source has a constant 3 over 21 x 9 BYTE pixels, a south-west corner at 500/700 and a
  // pixel size of 2.5.
  const std::string s = makeFix("g.fix", 21, 9, 1, "BYTE", [](int, int, int) { return 3; }, 500, 700, 2.5, 2.5);
  reduce(s, file("t.fix"), 4, 2);
  const Image t = readFix(file("t.fix"));
  // (21 - 1) / 4 + 1 = 6 columns. The east edge is 500 + 5 steps x 4 pixels x 2.5 = 550, and the
  // north edge is 700 + 2 x 4 x 2.5 = 720 for (9 - 1) / 4 + 1 = 3 rows.
  ASSERT_EQ(t.X(), 6);
  EXPECT_EQ(t.h.GeoSWPX, 500 * 10000);
  EXPECT_EQ(t.h.GeoNEPX, 550 * 10000);
  EXPECT_EQ(t.Y(), 3);
  EXPECT_EQ(t.h.GeoNEPY, 720 * 10000);
  // A constant image stays constant in mode 2, borders included.
  for (int y = 1; y <= 3; ++y)
    for (int x = 1; x <= 6; ++x) EXPECT_EQ(t.at(x, y), 3.0f);
}

TEST_F(ReduceTest, FactorOutsideTwoToTwentyOnlyTellsSo) {
  const std::string s = makeFix("s.fix", 8, 8, 1, "BYTE", ramp);
  // A 5 in the accumulator shows that a refused factor leaves store 31 untouched.
  RMMat[31].redimImage(1, 1, 1, 5.0f);
  SUBTilReduce(RMMat[31], 31, s, file("t.fix"), 1, 0, false);
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_TRUE(said("Riesenbild verkleinern: Verkleinerung zu klein. Abgebrochen."));
  SUBTilReduce(RMMat[31], 31, s, file("t.fix"), 21, 0, false);
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_TRUE(said("Riesenbild verkleinern: Verkleinerung zu groß. Abgebrochen."));
  EXPECT_FALSE(std::filesystem::exists(file("t.fix")));
  EXPECT_EQ(RMMat[31].at(1, 1, 1), 5.0f);
}

TEST_F(ReduceTest, AccumulatorVariant) {
  const std::string s = makeFix("s.fix", 30, 20, 1, "SINGLE", ramp);
  // Type "NEW", factor 3 and mode -2 load the reduced image into store 0. 30 x 20 gives 10 x 7
  // sampled positions, and the header states 11 columns.
  squeeze("Riesenbild anzeigen", "NEW", 3, -2, s);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(RMFileName[0], "<Aus " + s + " verkleinert importiert>");
  EXPECT_EQ(RMHeader[0].ImgXXXX.lo, 11);
  EXPECT_EQ(RMHeader[0].ImgYYYY.lo, 7);
  // The store is allocated 16 columns wider than the header's width.
  ASSERT_EQ(RMMat[0].xhi(), 11 + 16);
  for (int y = 1; y <= 7; ++y)
    for (int x = 1; x <= 10; ++x) EXPECT_EQ(RMMat[0].at(x, y, 1), ramp(1 + 3 * (x - 1), 1 + 3 * (y - 1), 1));
  EXPECT_EQ(RMMat[0].at(11, 1, 1), 0.0f);
  EXPECT_TRUE(said("Riesenbild verkleinert anzeigen: Fertig."));
}

TEST_F(ReduceTest, MissingSourceIsAFault) {
  // The error box is answered in advance so the failure does not stop the test.
  h->answerBox("Fehlerbehandlung", platform::kIdOK);
  reduce(file("fehlt.fix"), file("t.fix"), 2, 0);
  EXPECT_EQ(FIXErrCode, 86);
  EXPECT_EQ(FIXErrNumber, 8038);
  EXPECT_TRUE(said("Riesenbild verkleinern: Fehler beim Mounten des Quellbildes " + file("fehlt.fix")));
}

// Modes 1 to 3 against a float32 sum in numpy over the edge-padded source.
TEST_F(ReduceTest, FilteredModesMatchNumpyBitForBit) {
  // The test is skipped unless python3 has numpy.
  QUOREL_NEED_JUDGES(.python = {"numpy"});
  const int X = 23, Y = 17;
  // The values are built in float32 exactly as the script builds them, so both sides start from
  // identical bits.
  auto f = [](int x, int y, int) { return static_cast<float>((x * 37 + y * 101) % 97) * 1.37f - 40.0f; };
  const std::string s = makeFix("n.fix", X, Y, 1, "SINGLE", f);
  for (int mode = 1; mode <= 3; mode += 1) {
    for (int F : {2, 5}) {
      reduce(s, file("t.fix"), F, mode);
      ASSERT_EQ(FIXErrCode, 0);
      const Image t = readFix(file("t.fix"));
      const int m = std::min(mode, 3);
      // The script builds a 5 x 5 kernel as the outer product of a row of weights, divided by d,
      // and pads the source with edge values by 2. It sums row by row, rounding to float32 after
      // every term, and prints the bit patterns of the samples at rows and columns 1, 1 + F, ....
      // For F = 5 and Y = 17, these are rows 1, 6, 11 and 16.
      std::string py = "import numpy as np\nX,Y,F,m=" + std::to_string(X) + "," + std::to_string(Y) + "," +
                       std::to_string(F) + "," + std::to_string(m) +
                       "\n"
                       "x=np.arange(1,X+1)[None,:]; y=np.arange(1,Y+1)[:,None]\n"
                       "S=(((x*37+y*101)%97).astype(np.float32)*np.float32(1.37)-np.float32(40)).astype(np.float32)\n"
                       "a={1:[0,1,2,1,0],2:[1,4,6,4,1],3:[1,-2,-6,-2,1]}[m]; d={1:16,2:256,3:64}[m]\n"
                       "K=[[np.float32(a[j]*a[i])/np.float32(d) for i in range(5)] for j in range(5)]\n"
                       "P=np.pad(S,2,mode='edge')\n"
                       "out=[]\n"
                       "for r in range(1,Y+1,F):\n"
                       "  for c in range(1,X+1,F):\n"
                       "    v=np.float32(0)\n"
                       "    for j in range(5):\n"
                       "      for i in range(5):\n"
                       "        v=np.float32(v+np.float32(K[j][i]*P[r-1+j,c-1+i]))\n"
                       "    out.append(v.view(np.uint32))\n"
                       "print(' '.join(str(int(v)) for v in out))\n";
      writeFile("r.py", py);
      const std::string want = run({"python3", file("r.py")});
      std::string got;
      // Only the sampled positions are compared, as uint32 bit patterns. The trailing space is
      // dropped and a newline added to match print.
      for (int r = 1, ty = 1; r <= Y; r += F, ++ty)
        for (int c = 1, tx = 1; c <= X; c += F, ++tx) {
          const float v = t.at(tx, ty);
          uint32_t u;
          std::memcpy(&u, &v, 4);
          got += std::to_string(u) + " ";
        }
      got.pop_back();
      EXPECT_EQ(want, got + "\n") << "mode " << mode << " F " << F;
    }
  }
}

TEST_F(ReduceTest, ModesAreClamped) {
  const std::string s = makeFix("c.fix", 13, 11, 1, "SINGLE", [](int x, int y, int) { return x * x - y * 3; });
  for (auto [given, clamped] : {std::pair{-2, 0}, std::pair{9, 3}}) {
    // -2 must act as mode 0 and 9 as mode 3. 13 x 11 with F = 2 gives 7 x 6 samples to compare.
    reduce(s, file("a.fix"), 2, given);
    reduce(s, file("b.fix"), 2, clamped);
    const Image a = readFix(file("a.fix")), b = readFix(file("b.fix"));
    for (int y = 1; y <= 6; ++y)
      for (int x = 1; x <= 7; ++x) EXPECT_EQ(a.at(x, y), b.at(x, y));
  }
}

class HeaderTest : public GiantTest {};

TEST_F(HeaderTest, ObserveAGiantImage) {
  // A 30 x 20 source with 3 FIXPOINT bands, a south-west corner at 100/200 and a pixel size of 5.
  // Its header is then edited so that RadMode, AuxPar3 and HdrGenE can be followed into the store.
  const std::string s = makeFix("rgb.fix", 30, 20, 3, "FIXPOINT", ramp, 100, 200, 5, 5);
  {
    FIXHeader h;
    FIXHdrRead(h, s);
    h.RadMode = "RGB";
    h.AuxPar3 = FixLong{7, 9};
    h.HdrGenE = {3, 1, 2, 3, 4, 5, 6, 7};
    FIXHdrWrite(h, s);
    ASSERT_EQ(FIXErrCode, 0);
  }
  squeeze("Riesenbild observieren", "NEW", 0, 0, s);
  ASSERT_EQ(FIXErrCode, 0);
  const FIXHeader& a = RMHeader[0];
  // The store gets a 100 x 100 BYTE header of one band. It keeps RadMode and the corners (east
  // edge 100 + 29 x 5), clears the high word of AuxPar3, and leaves the pixels at 0 with store 0
  // marked -1.
  EXPECT_EQ(a.ImgXXXX.lo, 100);
  EXPECT_EQ(a.ImgYYYY.lo, 100);
  EXPECT_EQ(a.ImgNofB.lo, 1);
  EXPECT_EQ(a.ImgDTyp, FixStr<8>("BYTE"));
  EXPECT_EQ(a.RadMode, FixStr<8>("RGB"));
  EXPECT_EQ(a.GeoSWPX, 100 * 10000);
  EXPECT_EQ(a.GeoNEPX, (100 + 29 * 5) * 10000);
  EXPECT_EQ(a.AuxPar3, (FixLong{7, 0}));
  EXPECT_EQ(a.ComTitl, FixStr<64>("Titel"));
  EXPECT_EQ(RMMat[0].at(50, 50, 1), 0.0f);
  EXPECT_EQ(RMOccupied[0], -1);
}

TEST_F(HeaderTest, ObserveAMissingFileKeepsTheStore) {
  RMMat[0].redimImage(2, 2, 1, 4.0f);
  h->answerBox("Fehlerbehandlung", platform::kIdOK);
  // A failed header read must leave the pixels already in store 0 as they were.
  SUBTilObserve(RMMat[0], 0, 0, file("fehlt.fix"), true);
  EXPECT_NE(FIXErrCode, 0);
  EXPECT_TRUE(said("Riesenbilder observieren: Fehler beim Lesen des Quellbildkopfes "));
  EXPECT_EQ(RMMat[0].at(1, 1, 1), 4.0f);
}

TEST_F(HeaderTest, CompromiseSeveralFilesWithCancel) {
  std::string names[3];
  for (int k = 0; k < 3; ++k) names[k] = makeFix("f" + std::to_string(k) + ".fix", 7, 5, 2, "SINGLE", ramp);
  writeFile("text.fix", "nur Text, kein Fixbild");
  const std::string before0 = afterHeader(names[0]);
  const std::string before2 = whole(names[2]);
  int32_t X = 100, Y = 100;
  uint8_t nb = 1;
  // The header given out is 100 x 100 BYTE, with a new title, an x corner and AuxPar1.
  FIXHdrInit(RMHeader[0], X, Y, nb, 1, "BYTE");
  RMHeader[0].ComTitl = "Neuer Titel";
  RMHeader[0].GeoSWPX = 123450000;
  RMHeader[0].AuxPar1 = FixLong{5, 77};
  // The queued answers are OK for the error on the text file, then OK and then Cancel for the
  // confirmations; three boxes must appear.
  h->answerBox("Fehlermitteilung", platform::kIdOK);
  h->answerBox("Fixbild kompromittieren", platform::kIdOK);
  h->answerBox("Fixbild kompromittieren", platform::kIdCancel);
  // The list is the folder followed by file names, separated by NUL characters.
  std::string list = dir.string() + std::string(1, '\0') + "text.fix" + std::string(1, '\0') + "f0.fix" +
                     std::string(1, '\0') + "f1.fix" + std::string(1, '\0') + "f2.fix";
  squeeze("Riesenbild kompromittieren", "NIL", 0, 0, list);
  EXPECT_EQ(FIXErrCode, 90);
  EXPECT_TRUE(said("Riesenbild(er) kompromittieren: abgebrochen"));
  ASSERT_EQ(h->boxes().size(), 3u);
  EXPECT_EQ(h->boxes()[0].prompt, "Datei " + file("text.fix") + " lässt sich nicht kompromittieren.");
  const Image f0 = readFix(names[0]);
  EXPECT_EQ(f0.h.ComTitl, FixStr<64>("Neuer Titel"));
  EXPECT_EQ(f0.h.GeoSWPX, 123450000);
  // Title, corner and the low word of AuxPar1 are taken over, while size, band count, type and
  // every pixel byte stay the file's own. f1 is also rewritten; f2 is left byte for byte.
  EXPECT_EQ(f0.h.AuxPar1, (FixLong{5, 0}));
  EXPECT_EQ(f0.X(), 7);
  EXPECT_EQ(f0.h.ImgNofB.lo, 2);
  EXPECT_EQ(f0.h.ImgDTyp, FixStr<8>("SINGLE"));
  EXPECT_EQ(afterHeader(names[0]), before0);
  EXPECT_EQ(readFix(names[1]).h.ComTitl, FixStr<64>("Neuer Titel"));
  EXPECT_EQ(whole(names[2]), before2);
}

TEST_F(HeaderTest, ObserveAndCompromiseBetweenStores) {
  int32_t X = 5, Y = 4;
  uint8_t nb = 1;
  FIXHdrInit(RMHeader[0], X, Y, nb, 1, "SINGLE");
  RMHeader[0].ComNote = "Notiz";
  RMHeader[0].HdrGenE = {3, 9, 9, 9, 9, 9, 9, 9};
  const FIXHeader before = RMHeader[0];
  // The header of store 0 is observed into store 8, which gets the note and a width of 100.
  squeeze("SOP aus Akku observieren", "NIL", 0, 0, "");
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(RMHeader[8].ComNote, FixStr<64>("Notiz"));
  EXPECT_EQ(RMHeader[8].ImgXXXX.lo, 100);
  SUBTilCompromise(RMMat[8], 8, 0, "", false);
  EXPECT_EQ(FIXErrCode, 0);
  // Compromising from store 8 must leave store 0's header exactly as it was.
  EXPECT_EQ(RMHeader[0], before);
}

}  // namespace
