// Line-end and byte-order services: the conversions against tables and
// against Python and dd, their status texts and progress, cancels, the
// source as its own target, empty and missing sources, and aborts.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "exchange/raster/QPEXCXTR.h"
#include "tif_test_util.h"

namespace {
using tiftest::readBytes;
using tiftest::writeBytes;

// The output is fixed for a given seed. With lineEnds about one byte in five is CR or LF; the
// others come from bits 8 to 15 of the generator output, which can also give CR or LF by chance.
std::string randomBytes(size_t n, uint32_t seed, bool lineEnds = false) {
  std::mt19937 g(seed);
  std::string s(n, '\0');
  for (char& c : s) {
    const uint32_t r = g();
    c = static_cast<char>(lineEnds && r % 5 == 0 ? (r % 2 ? '\r' : '\n') : static_cast<char>(r >> 8));
  }
  return s;
}

class XtrTest : public tiftest::TifTest {
 protected:
  // Writes the source, answers the open and save dialogs with s.txt and t.txt, runs the conversion
  // and returns the target's bytes.
  std::string crlf(const std::string& source) {
    writeBytes(file("s.txt"), source);
    h->answerOpen(file("s.txt"));
    h->answerSave(file("t.txt"));
    EXCXtrCr2CrLf();
    return readBytes(file("t.txt"));
  }
  // The same round trip for the byte-order conversion with group size g.
  std::string swap(const std::string& source, int32_t g) {
    writeBytes(file("s.bin"), source);
    h->answerOpen(file("s.bin"));
    h->answerSave(file("t.bin"));
    EXCXtrMsb2Lsb(g);
    return readBytes(file("t.bin"));
  }
};

// Any run of CR and LF in any mix becomes one CRLF, a trailing lone CR gains its LF, and other
// bytes, NUL, 0x80 and 0xFF among them, pass through untouched.
TEST_F(XtrTest, EveryRunOfLineEndsBecomesOneCrLf) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"a\nb", "a\r\nb"},
      {"a\rb", "a\r\nb"},
      {"a\r\n\r\nb", "a\r\nb"},
      {"a\n\rb", "a\r\nb"},
      {"a\r\n\n\rb", "a\r\nb"},
      {"\r\n\r\nx", "\r\nx"},
      {"x", "x"},
      {"x\r", "x\r\n"},
      {"a\r\nb\r\nc", "a\r\nb\r\nc"},
      {std::string("\0\x80\r\xff", 4), std::string("\0\x80\r\n\xff", 5)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(crlf(c.in), c.out) << c.in;
    EXPECT_EQ(FIXErrCode, 0);
    EXPECT_EQ(status(), "Listen-Windows-Konvertierung: Fertig.");
  }
  // Python's re.sub judges a larger file; progress every 10,000 bytes.
  hf.text2.log.clear();
  const std::string big = randomBytes(35000, 7, true);
  const std::string ours = crlf(big);
  writeBytes(file("py.py"), "import re\nd = open('s.txt', 'rb').read()\nopen('p.txt', 'wb').write(re.sub(rb'[\\r\\n]+', b'\\r\\n', d))\n");
  tiftest::run({"python3", "py.py"}, dir);
  // EXPECT_TRUE on a comparison keeps a failure from printing 35000 bytes of both files.
  EXPECT_TRUE(ours == readBytes(file("p.txt")));
  // The test requires these lines for 35000 bytes; other lines may also appear without failing it.
  const std::vector<std::string> want = {
      "Cr zu CrLf konvertieren/temporär lesen (Pass 1): Adresse 10000",
      "Cr zu CrLf konvertieren/temporär lesen (Pass 1): Adresse 30000",
      "Cr zu CrLf konvertieren: Zeilenumbrüche feststellen (Pass 2)",
      "Cr zu CrLf konvertieren: Mehrfachzeilenumbrüche tilgen (Pass 3)",
      "Cr zu CrLf konvertieren/einzelne Cr und Lf in CrLf konvertieren (Pass 4): Adresse 0",
      "Cr zu CrLf konvertieren/einzelne Cr und Lf in CrLf konvertieren (Pass 4): Adresse 30000",
  };
  for (const std::string& w : want)
    EXPECT_NE(std::find(hf.text2.log.begin(), hf.text2.log.end(), w), hf.text2.log.end()) << w;
}

// Each refusal gives 86 and leaves the files as they were: the source named as target, an empty
// source (the old target keeps "alt") and a missing source.
TEST_F(XtrTest, LineEndsRefuseTheSourceAsTargetEmptyAndMissingSources) {
  writeBytes(file("s.txt"), "a\nb");
  h->answerOpen(file("s.txt"));
  h->answerSave(file("s.txt"));
  EXCXtrCr2CrLf();
  EXPECT_EQ(FIXErrCode, 86);
  EXPECT_EQ(readBytes(file("s.txt")), "a\nb");

  writeBytes(file("t.txt"), "alt");
  EXPECT_EQ(crlf(""), "alt");
  EXPECT_EQ(FIXErrCode, 86);

  h->answerOpen(file("fehlt.txt"));
  h->answerSave(file("t.txt"));
  EXCXtrCr2CrLf();
  EXPECT_EQ(FIXErrCode, 86);
  EXPECT_EQ(readBytes(file("t.txt")), "alt");

  // An operator abort is seen at the first poll of pass 1.
  h->onDoEvents(1, [] { FIXAbortSignal = -1; });
  crlf(std::string(30000, 'x'));
  EXPECT_EQ(FIXErrCode, 90);
  EXPECT_EQ(status(), "Cr zu CrLf konvertieren/temporär lesen (Pass 1): abgebrochen.");

  // Cancelling the first dialog and cancelling the second give the same code 91 but different
  // status texts.
  h->cancelDialog();
  EXCXtrCr2CrLf();
  EXPECT_EQ(FIXErrCode, 91);
  EXPECT_EQ(status(), "Listenkonvertierung: Abgebrochen");
  h->answerOpen(file("s.txt"));
  h->cancelDialog();
  EXCXtrCr2CrLf();
  EXPECT_EQ(FIXErrCode, 91);
  EXPECT_EQ(status(), "Cr zu CrLf konvertieren: Abgebrochen");
}

// Each full group of g bytes is reversed where it lies; a partial group at the end stays as it is,
// and with g = 3 nothing changes.
TEST(XtrSwapBlock, GroupsReversedInPlace) {
  struct Case {
    int32_t g;
    std::vector<uint8_t> in, out;
  } cases[] = {
      {2, {1, 2, 3, 4, 5, 6}, {2, 1, 4, 3, 6, 5}},
      {4, {1, 2, 3, 4, 5, 6, 7, 8}, {4, 3, 2, 1, 8, 7, 6, 5}},
      {8, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {8, 7, 6, 5, 4, 3, 2, 1, 9}},
      {3, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}},
      {4, {1, 2, 3, 4, 5, 6, 7}, {4, 3, 2, 1, 5, 6, 7}},
  };
  // Each Case is taken by value because the call changes c.in in place.
  for (Case c : cases) {
    EXCXtrSwapBlock(c.in.data(), c.in.size(), c.g);
    EXPECT_EQ(c.in, c.out) << c.g;
  }
  for (int32_t g : {16, 32}) {
    std::vector<uint8_t> v(64);
    for (size_t k = 0; k < v.size(); ++k) v[k] = static_cast<uint8_t>(k);
    EXCXtrSwapBlock(v.data(), v.size(), g);
    // Byte k should hold its index mirrored inside its group: with g = 16, k = 0 holds 15 and k =
    // 17 holds 16 + 14 = 30.
    for (size_t k = 0; k < v.size(); ++k) EXPECT_EQ(v[k], (k / g) * g + (g - 1 - k % g)) << g;
  }
}

// With 1000010 bytes the test expects block 1 of 1 in the log and a progress maximum of 2, against
// 1 for the 7-byte file below; dd with conv=swab, which swaps each byte pair, is the reference.
TEST_F(XtrTest, ByteOrderAgainstDdAndPython) {
  const std::string data = randomBytes(1000010, 3);
  const std::string ours = swap(data, 2);
  ASSERT_EQ(FIXErrCode, 0) << status();
  const std::string title = "MSB First zu LSB First konvertieren, 2-byteweise";
  EXPECT_NE(std::find(hf.text2.log.begin(), hf.text2.log.end(), title + ", 1000000-Byte-Block 1 von 1 ..."),
            hf.text2.log.end());
  EXPECT_NE(std::find(hf.text2.log.begin(), hf.text2.log.end(), title + " ... letzte 1000000 Bytes ..."),
            hf.text2.log.end());
  EXPECT_EQ(status(), title + ": Fertig.");
  EXPECT_EQ(hf.progressBar1.max(), 2);
  tiftest::run({"dd", "if=s.bin", "of=dd.bin", "conv=swab", "bs=1M", "status=none"}, dir);
  EXPECT_TRUE(ours == readBytes(file("dd.bin")));

  for (int32_t g : {4, 8}) {
    // 1000024 bytes is a multiple of 8, which Python's array.frombytes needs for item sizes 4 and
    // 8.
    const std::string v = swap(randomBytes(1000000 + 8 * 3, 11), g);
    ASSERT_EQ(FIXErrCode, 0) << status();
    writeBytes(file("py.py"), std::string("import array\na = array.array('") + (g == 4 ? "I" : "Q") +
                                  "')\na.frombytes(open('s.bin', 'rb').read())\na.byteswap()\n"
                                  "open('p.bin', 'wb').write(a.tobytes())\n");
    tiftest::run({"python3", "py.py"}, dir);
    const std::string p = readBytes(file("p.bin"));
    EXPECT_EQ(v.size(), p.size()) << g;
    // Comparing the first mismatch offset with the size reports where the outputs first differ
    // instead of printing megabytes.
    EXPECT_EQ(std::mismatch(v.begin(), v.end(), p.begin(), p.end()).first - v.begin(), static_cast<ptrdiff_t>(v.size())) << g;
  }
}

// Unlike the line-end conversion, the byte-order conversion accepts the source as its own target;
// the odd seventh byte stays put.
TEST_F(XtrTest, ByteOrderInPlaceShortensLongerTargetsAndStopsOnAbort) {
  // A file converted into itself.
  writeBytes(file("s.bin"), "\x01\x02\x03\x04\x05\x06\x07");
  h->answerOpen(file("s.bin"));
  h->answerSave(file("s.bin"));
  EXCXtrMsb2Lsb(2);
  ASSERT_EQ(FIXErrCode, 0) << status();
  EXPECT_EQ(readBytes(file("s.bin")), "\x02\x01\x04\x03\x06\x05\x07");
  EXPECT_EQ(hf.progressBar1.max(), 1);
  // A longer old target is cut to the source's length.
  writeBytes(file("t.bin"), std::string(50, 'x'));
  // The 50-byte old target ends up 4 bytes long.
  EXPECT_EQ(swap("abcd", 4), "dcba");

  // An abort after the first block.
  h->onDoEvents(1, [] { FIXAbortSignal = -1; });
  swap(randomBytes(2000000, 5), 8);
  EXPECT_EQ(FIXErrCode, 90);
  EXPECT_EQ(status(), "MSB First zu LSB First konvertieren, 8-byteweise (Double): abgebrochen.");
  EXPECT_EQ(GLBAbortSeen, -1);
  EXPECT_EQ(FIXAbortSignal, 0);
}

TEST_F(XtrTest, ByteOrderRefusesOtherGroupSizesAndCancels) {
  hf.text2.setText("vorher");
  // Group size 3 is refused with 98 before any dialog opens, and the status text stays as it was.
  EXCXtrMsb2Lsb(3);
  EXPECT_EQ(FIXErrCode, 98);
  EXPECT_TRUE(h->dialogs().empty());
  EXPECT_EQ(status(), "vorher");

  h->cancelDialog();
  EXCXtrMsb2Lsb(16);
  EXPECT_EQ(FIXErrCode, 91);
  EXPECT_EQ(status(), "MSB First zu LSB First konvertieren, 16-byteweise abgebrochen");
  writeBytes(file("s.bin"), "ab");
  h->answerOpen(file("s.bin"));
  h->cancelDialog();
  EXCXtrMsb2Lsb(32);
  EXPECT_EQ(FIXErrCode, 91);
  EXPECT_EQ(status(), "MSB First zu LSB First konvertieren, 32-byteweise abgebrochen");

  h->answerOpen(file("fehlt.bin"));
  h->answerSave(file("t.bin"));
  EXCXtrMsb2Lsb(2);
  EXPECT_EQ(FIXErrCode, 86);
  // The line-end conversion refuses an empty source, but here it gives an empty target with code
  // 0.
  EXPECT_EQ(swap("", 2), "");
  EXPECT_EQ(FIXErrCode, 0);
}

}  // namespace
