// Whole images with one byte per value: clear, read, write.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "fixlib/FIXLIB.h"
#include "platform/sinks.h"
#include "tests/judge.h"

namespace {

// Header of a new image of the type, as the transfers expect it.
FIXHeader newHeader(int32_t X, int32_t Y, uint8_t NoB, const char* type) {
  // Fills a default header for an image of X by Y pixels with NoB bands and the named value type,
  // as the transfers below expect it.
  FIXHeader h;
  FIXHdrInit(h, X, Y, NoB, 1, type);
  return h;
}

std::string slurp(const std::string& f) {
  std::ifstream in(f, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The file is truncated on open, so a shorter new content leaves no tail of an earlier file.
void spit(const std::string& f, const std::string& bytes) {
  std::ofstream out(f, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A Fix file of the header followed by the given pixel bytes.
void writeFix(const std::string& f, const FIXHeader& h, const std::string& pixels) {
  // The header takes exactly 512 bytes, so the pixel data starts at offset 512, as the file sizes
  // checked below assume.
  uint8_t disk[512];
  FIXHdrToBytes(h, disk);
  spit(f, std::string(reinterpret_cast<const char*>(disk), 512) + pixels);
}

// Gives the raw bytes of v in host order. The files are read as LSB, like the VRT below, so these
// cases take a little-endian host.
template <class T>
std::string le(T v) {
  std::string s(sizeof v, '\0');
  std::memcpy(s.data(), &v, sizeof v);
  return s;
}

// One stored value in a 32-byte slot.
std::string slot(const std::string& value) {
  // Each row is padded to a multiple of 32 bytes. A one-pixel row of any type therefore fills
  // exactly one 32-byte slot, the rest being zeros.
  std::string s = value;
  s.resize(32, '\0');
  return s;
}

// Sets the global FIXClearValue for one scope and restores it on destruction. saved is initialised
// before the constructor body runs, so it holds the value from before the change. Without the
// restore, a case's clear value would carry into later tests.
struct ClearValueScope {
  float saved = FIXClearValue;
  explicit ClearValueScope(float v) { FIXClearValue = v; }
  ~ClearValueScope() { FIXClearValue = saved; }
};

// Temporary files of the folder that a write may have left behind.
int strayFiles(const std::string& prefix) {
  // Counts the names in the working folder that begin with prefix but are not prefix itself. After
  // a write of byt_replace.fix, any leftover file named from it counts, while the target does not.
  int n = 0;
  DIR* d = opendir(".");
  while (dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name.rfind(prefix, 0) == 0 && name != prefix) ++n;
  }
  closedir(d);
  return n;
}

// The clear value becomes the margin byte, clamped to 0..255 with halves to the even neighbour:
// 127.5 gives 128, 126.5 gives 126, 300 gives 255, and -9999 and NaN give 0. With a first index of
// 1, values {10, 20} fill bands 1 and 2 inside the image, and band 3 gets the margin byte. The
// matrix reaches 16 pixels beyond each side, so X = 4 spans -15..20. The progress maximum is (Y +
// 16) / 16 = 19/16.
TEST(FIXBytClear, BandValuesMarginsAndShape) {
  const struct {
    float clear;
    uint8_t margin;
  } cases[] = {{-9999.0f, 0}, {127.5f, 128}, {126.5f, 126}, {300.0f, 255}, {0.0f, 0},
               {std::numeric_limits<float>::quiet_NaN(), 0}};
  for (const auto& c : cases) {
    ClearValueScope cv(c.clear);
    FIXHeader h = newHeader(4, 3, 3, "BYTE");
    ByteMatrix m;
    platform::MemoryStatusSink status;
    platform::MemoryProgressSink progress;
    FIXBytClear(h, m, ByteBandValues({10, 20}, 1), &status, &progress);
    ASSERT_EQ(FIXErrCode, 0);
    EXPECT_EQ(m.xlo(), -15);
    EXPECT_EQ(m.xhi(), 20);
    EXPECT_EQ(m.ylo(), -15);
    EXPECT_EQ(m.yhi(), 19);
    EXPECT_EQ(m.blo(), 1);
    EXPECT_EQ(m.bhi(), 3);
    const uint8_t inside[4] = {0, 10, 20, c.margin};
    for (int64_t b = 1; b <= 3; ++b)
      for (int64_t y = -15; y <= 19; ++y)
        for (int64_t x = -15; x <= 20; ++x) {
          const bool in = x >= 1 && x <= 4 && y >= 1 && y <= 3;
          ASSERT_EQ(m.at(x, y, b), in ? inside[b] : c.margin) << x << " " << y << " " << b;
        }
    EXPECT_EQ(status.text(), "Vollbild mit Bytes gelöscht.");
    EXPECT_EQ(progress.value(), 0);
    EXPECT_DOUBLE_EQ(progress.max(), 19.0 / 16.0);
  }
}

// A single pixel still gets the 16-pixel margin on each side: 1 + 32 = 33 per axis.
TEST(FIXBytClear, SinglePixelBoundsAndOffsetValues) {
  FIXHeader h = newHeader(1, 1, 1, "SINGLE");
  ByteMatrix m;
  FIXBytClear(h, m, ByteBandValues({7, 99}, 0));  // bounds 0..1: band 1 takes 99
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(m.nx(), 33);
  EXPECT_EQ(m.ny(), 33);
  EXPECT_EQ(m.nb(), 1);
  EXPECT_EQ(m.at(1, 1, 1), 99);
  EXPECT_EQ(m.at(0, 1, 1), 0);
  EXPECT_EQ(m.at(2, 1, 1), 0);
}

// Both refusals return before the matrix is touched: its 2 × 2 × 1 size and its value 42 stay. An
// empty value list gives 59 and an unknown image type gives 40.
TEST(FIXBytClear, RefusalsLeaveTheMatrix) {
  ByteMatrix m;
  m.redim(1, 2, 1, 2, 1, 1, 42);
  FIXHeader h = newHeader(4, 4, 1, "BYTE");
  FIXBytClear(h, m, ByteBandValues(std::vector<uint8_t>{}));  // no elements: a fault
  EXPECT_EQ(FIXErrCode, 59);
  EXPECT_EQ(m.size(), 4);
  EXPECT_EQ(m.at(2, 2, 1), 42);
  h.ImgType = "FIXIMAGX";
  FIXBytClear(h, m, ByteBandValues({1}));
  EXPECT_EQ(FIXErrCode, 40);
  EXPECT_EQ(m.size(), 4);
}

// The abort request is taken before the call. The clear answers 90 and sets FIXAbortSignal back to
// 0. Rows not reached hold 0, not the clear value 9, so the matrix has been sized with zeros
// before the rows are filled.
TEST(FIXBytClear, AbortKeepsRowsDoneAndZerosAfter) {
  ClearValueScope cv(9);
  FIXHeader h = newHeader(5, 40, 1, "BYTE");
  ByteMatrix m;
  platform::MemoryStatusSink status;
  platform::MemoryProgressSink progress;
  FIXAbortSignal = -1;
  FIXBytClear(h, m, ByteBandValues({3}), &status, &progress);
  EXPECT_EQ(FIXErrCode, 90);
  EXPECT_EQ(FIXAbortSignal, 0);
  EXPECT_EQ(status.text(), "Vollbild (Band I) mit Bytes löschen : abgebrochen.");
  EXPECT_EQ(m.at(-15, -15, 1), 9);  // rows -15..0 were done when row 0 saw the request
  EXPECT_EQ(m.at(3, 0, 1), 9);
  EXPECT_EQ(m.at(-15, 1, 1), 0);
  EXPECT_EQ(m.at(3, 1, 1), 0);
}

// ---- reading ------------------------------------------------------------------------

struct ReadCase {
  const char* type;
  std::string stored;
  uint8_t byte;
};

// Each case stores one pixel in its slot and reads the byte it becomes. Values are clamped to
// 0..255, and NaN and negatives give 0. Halves go to the even neighbour: SINGLE 254.5 gives 254,
// DOUBLE 3.5 gives 4, FIXPOINT 25000 (2.5) gives 2, CURRENCY 15000 gives 2. NONARY digits map to
// nine levels 31.875 apart: 4 gives 127.5, then 128, and 5 gives 159.375, then 159. RELIEF holds
// tenths, and COMPLEX reads its real part.
TEST(FIXBytRead, ConversionsOfEveryType) {
  const float nanf = std::numeric_limits<float>::quiet_NaN();
  const ReadCase cases[] = {
      {"BYTE", le<uint8_t>(200), 200},
      {"BINARY", le<uint8_t>(1), 255},
      {"BINARY", le<uint8_t>(2), 0},
      {"NONARY", le<uint32_t>(4), 128},
      {"NONARY", le<uint32_t>(5), 159},
      {"NONARY", le<uint32_t>(8), 255},
      {"CHAR", le<uint16_t>(40000), 255},
      {"CHAR", le<uint16_t>(77), 77},
      {"SHORT", le<int16_t>(-5), 0},
      {"SHORT", le<int16_t>(300), 255},
      {"RELIEF", le<int16_t>(2545), 254},
      {"RELIEF", le<int16_t>(2555), 255},
      {"RELIEF", le<int16_t>(-30000), 0},
      {"RELIEF", le<int16_t>(30000), 255},
      {"TETRABYT", le<uint32_t>(3000000000u), 255},
      {"INTEGER", le<int32_t>(-1), 0},
      {"INTEGER", le<int32_t>(254), 254},
      {"FIXPOINT", le<int32_t>(25000), 2},
      {"FIXPOINT", le<int32_t>(35000), 4},
      {"FIXPOINT", le<int32_t>(-35000), 0},
      {"SINGLE", le<float>(254.5f), 254},
      {"SINGLE", le<float>(0.5f), 0},
      {"SINGLE", le<float>(255.4f), 255},
      {"SINGLE", le<float>(-0.4f), 0},
      {"SINGLE", le<float>(nanf), 0},
      {"OCTABYTE", le<uint64_t>(1ull << 63), 255},
      {"LONG", le<int64_t>(1000000000000000LL), 255},
      {"LONG", le<int64_t>(-7), 0},
      {"CURRENCY", le<int64_t>(15000), 2},
      {"CURRENCY", le<int64_t>(25000), 2},
      {"DOUBLE", le<double>(3.5), 4},
      {"DOUBLE", le<double>(std::nan("")), 0},
      {"DOUBLE", le<double>(1e300), 255},
      {"COMPLEX", le<float>(12.5f) + le<float>(99.0f), 12},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " -> " + std::to_string(c.byte));
    // One file name is reused; writeFix truncates it for each case.
    const std::string f = "byt_read_conv.fix";
    writeFix(f, newHeader(1, 1, 1, c.type), slot(c.stored));
    FIXHeader h;
    ByteMatrix m;
    FIXBytRead(h, m, f);
    ASSERT_EQ(FIXErrCode, 0);
    EXPECT_EQ(m.at(1, 1, 1), c.byte);
    EXPECT_EQ(m.nx() * m.ny() * m.nb(), 33 * 33);
  }
}

// Nine pixels share one 32-bit word. The expected bytes take each base-9 digit by repeated
// division and map it to its level. The tenth pixel lies in the second word, which the slot
// padding leaves zero, so it reads 0.
TEST(FIXBytRead, NonaryWordAboveRangeKeepsZeroInTheTenthPixel) {
  const std::string f = "byt_read_nonary.fix";
  writeFix(f, newHeader(10, 1, 1, "NONARY"), slot(le<uint32_t>(0xFFFFFFFFu)));
  FIXHeader h;
  ByteMatrix m;
  FIXBytRead(h, m, f);
  ASSERT_EQ(FIXErrCode, 0);
  const uint8_t level[9] = {0, 32, 64, 96, 128, 159, 191, 223, 255};
  uint32_t w = 0xFFFFFFFFu;
  for (int x = 1; x <= 9; ++x, w /= 9) EXPECT_EQ(m.at(x, 1, 1), level[w % 9]) << x;
  EXPECT_EQ(m.at(10, 1, 1), 0);
}

// Clear value 300 clamps to 255 in every margin pixel. Each row y holds the byte y, so the check
// also proves that the rows are not reordered. The progress maximum is (20 + 16) / 16.
TEST(FIXBytRead, MarginsAndProgressRows) {
  ClearValueScope cv(300.0f);
  const std::string f = "byt_read_margin.fix";
  std::string pixels;
  for (int y = 1; y <= 20; ++y) pixels += slot(std::string(3, static_cast<char>(y)));
  writeFix(f, newHeader(3, 20, 1, "BYTE"), pixels);
  FIXHeader h;
  ByteMatrix m;
  platform::MemoryStatusSink status;
  platform::MemoryProgressSink progress;
  FIXBytRead(h, m, f, &status, &progress);
  ASSERT_EQ(FIXErrCode, 0);
  for (int64_t y = -15; y <= 36; ++y)
    for (int64_t x = -15; x <= 19; ++x) {
      const bool in = x >= 1 && x <= 3 && y >= 1 && y <= 20;
      ASSERT_EQ(m.at(x, y, 1), in ? y : 255) << x << " " << y;
    }
  EXPECT_EQ(status.text(), "Vollbild in Bytepuffer gelesen.");
  EXPECT_DOUBLE_EQ(progress.max(), 36.0 / 16.0);
  EXPECT_EQ(progress.value(), 0);
}

// The request is seen at row 0, before any image row is read, so the first pixels of both bands
// stay 0.
TEST(FIXBytRead, AbortShowsTheRowText) {
  const std::string f = "byt_read_abort.fix";
  writeFix(f, newHeader(3, 2, 2, "BYTE"), std::string(4 * 32, '\x05'));
  FIXHeader h;
  ByteMatrix m;
  platform::MemoryStatusSink status;
  platform::MemoryProgressSink progress;
  FIXAbortSignal = -1;
  FIXBytRead(h, m, f, &status, &progress);
  EXPECT_EQ(FIXErrCode, 90);
  EXPECT_EQ(status.text(), "Vollbild (Band I) in Bytepuffer lesen: abgebrochen.");
  EXPECT_EQ(m.at(1, 1, 1), 0);  // after the abort at row 0
  EXPECT_EQ(m.at(1, 1, 2), 0);
}

// Open faults all give 59, whether the file, the name or the folder is missing. An empty file
// gives 38. A wrong image type gives 40 but still hands the header back in h. A header shorter
// than 512 bytes gives some nonzero code.
TEST(FIXBytRead, BadFiles) {
  ByteMatrix m;
  m.redim(1, 1, 1, 1, 1, 1, 42);
  FIXHeader h;

  FIXBytRead(h, m, "byt_no_such_file.fix");
  EXPECT_EQ(FIXErrCode, 59);
  FIXBytRead(h, m, "");
  EXPECT_EQ(FIXErrCode, 59);
  FIXBytRead(h, m, "no_such_folder/x.fix");
  EXPECT_EQ(FIXErrCode, 59);

  spit("byt_empty.fix", "");
  FIXBytRead(h, m, "byt_empty.fix");
  EXPECT_EQ(FIXErrCode, 38);

  FIXHeader bad = newHeader(2, 2, 1, "BYTE");
  bad.ImgType = "NOTFIXIM";
  bad.ComTitl = "marker";
  writeFix("byt_badtype.fix", bad, std::string(64, '\0'));
  FIXBytRead(h, m, "byt_badtype.fix");
  EXPECT_EQ(FIXErrCode, 40);
  EXPECT_EQ(h.ComTitl.trimmed(), "marker");  // the header read is handed back

  // A header shorter than 512 bytes.
  spit("byt_short_header.fix", slurp("byt_badtype.fix").substr(0, 100));
  FIXBytRead(h, m, "byt_short_header.fix");
  EXPECT_NE(FIXErrCode, 0);

  // A header that promises more rows than the file holds, and a truncated file.
  const struct {
    const char* type;
    int32_t X, Y;
    uint8_t NoB;
    size_t bytes;
  } lying[] = {
      {"BYTE", 10, 1000, 1, 10 * 32},
      {"DOUBLE", 4, 3, 2, 5 * 32},
      {"DOUBLE", 4, 3, 2, 6 * 32 - 1},
      {"BINARY", 262144, 262144, 255, 32},
      {"BYTE", 3, 1, 1, 2},
  };
  // Each file holds fewer bytes than its header's rows need, so each gives 52. For DOUBLE 4 × 3 ×
  // 2, each row is 32 bytes and 6 rows need 192 bytes. The huge BINARY case also gives 52, not the
  // memory fault 50.
  for (const auto& c : lying) {
    writeFix("byt_lying.fix", newHeader(c.X, c.Y, c.NoB, c.type), std::string(c.bytes, '\x01'));
    FIXBytRead(h, m, "byt_lying.fix");
    EXPECT_EQ(FIXErrCode, 52) << c.type << " " << c.bytes;
  }
  // A last row without its padding holds all its data and reads.
  writeFix("byt_lying.fix", newHeader(3, 2, 1, "BYTE"), std::string(32 + 3, '\x01'));
  FIXBytRead(h, m, "byt_lying.fix");
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(m.at(3, 2, 1), 1);

  // A matrix beyond memory: a VOID file promises nothing but the header.
  m.redim(1, 1, 1, 1, 1, 1, 42);
  // VOID stores no pixel bytes, so an empty body matches the header and only the memory check can
  // fail. It gives 50 with its text, and the old matrix stays whole.
  writeFix("byt_huge.fix", newHeader(262144, 262144, 255, "VOID"), "");
  FIXBytRead(h, m, "byt_huge.fix");
  EXPECT_EQ(FIXErrCode, 50);
  std::string text;
  FIXDescErrorText(FIXErrCode, text);
  EXPECT_EQ(text, "Nicht genug interner Speicher");
  EXPECT_EQ(m.size(), 1);
  EXPECT_EQ(m.at(1, 1, 1), 42);
}

// ---- writing --------------------------------------------------------------------------

struct WriteCase {
  const char* type;
  uint8_t byte;
  std::string stored;
};

// Writing is the reverse of reading. BINARY sets a bit from 128 up. NONARY stores the nearest of
// nine levels: 15 / 31.875 = 0.47 gives 0, and 16 gives 1. RELIEF stores tenths, FIXPOINT and
// CURRENCY ten-thousandths, and COMPLEX an imaginary part of 0. The write also replaces ImgTyp2 in
// h with its fixed text and stores it at header bytes 8 to 15.
TEST(FIXBytWrite, EncodingsOfEveryType) {
  const WriteCase cases[] = {
      {"BINARY", 127, le<uint8_t>(0)},
      {"BINARY", 128, le<uint8_t>(1)},
      {"NONARY", 15, le<uint32_t>(0)},
      {"NONARY", 16, le<uint32_t>(1)},
      {"NONARY", 255, le<uint32_t>(8)},
      {"BYTE", 77, le<uint8_t>(77)},
      {"CHAR", 255, le<uint16_t>(255)},
      {"SHORT", 200, le<int16_t>(200)},
      {"RELIEF", 255, le<int16_t>(2550)},
      {"TETRABYT", 9, le<uint32_t>(9)},
      {"INTEGER", 9, le<int32_t>(9)},
      {"FIXPOINT", 255, le<int32_t>(2550000)},
      {"SINGLE", 3, le<float>(3.0f)},
      {"OCTABYTE", 250, le<uint64_t>(250)},
      {"LONG", 250, le<int64_t>(250)},
      {"CURRENCY", 2, le<int64_t>(20000)},
      {"DOUBLE", 255, le<double>(255.0)},
      {"COMPLEX", 17, le<float>(17.0f) + le<float>(0.0f)},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.byte));
    FIXHeader h = newHeader(1, 1, 1, c.type);
    ByteMatrix m;
    m.redimImage(1, 1, 1, 0);
    m.at(1, 1, 1) = c.byte;
    h.ImgTyp2 = "old";
    FIXBytWrite(h, m, "byt_write_enc.fix");
    ASSERT_EQ(FIXErrCode, 0);
    EXPECT_EQ(h.ImgTyp2.str(), "03.01.17");
    const std::string file = slurp("byt_write_enc.fix");
    ASSERT_EQ(file.size(), 512u + 32u);
    EXPECT_EQ(file.substr(512), slot(c.stored));
    EXPECT_EQ(file.substr(8, 8), "03.01.17");
  }
}

// Row slots round packed bytes up to 32: 260 BINARY bits are 33 bytes, giving 64. 81 NONARY pixels
// are 9 words, 36 bytes, giving 64. 100 BYTE pixels give 128 and VOID gives 0. Bands follow one
// another, so band 2 starts at 512 + R·Y, and all of band 1 must stay zero.
TEST(FIXBytWrite, RowSlotsBandsAndVoid) {
  const struct {
    const char* type;
    int32_t X;
    int64_t R;
  } cases[] = {{"BINARY", 260, 64}, {"NONARY", 81, 64}, {"BYTE", 100, 128}, {"DOUBLE", 4, 32}, {"VOID", 50, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    const int32_t Y = 3;
    FIXHeader h = newHeader(c.X, Y, 2, c.type);
    ByteMatrix m;
    m.redimImage(c.X, Y, 2, 0);
    m.at(1, 1, 2) = 255;  // first pixel of band 2
    const std::string f = std::string("byt_slots_") + c.type + ".fix";
    std::remove(f.c_str());
    FIXBytWrite(h, m, f);
    ASSERT_EQ(FIXErrCode, 0);
    const std::string file = slurp(f);
    ASSERT_EQ(static_cast<int64_t>(file.size()), 512 + 2 * Y * c.R);
    if (c.R == 0) continue;
    const int64_t band2 = 512 + c.R * Y;
    EXPECT_NE(file.substr(static_cast<size_t>(band2), static_cast<size_t>(c.R)), std::string(static_cast<size_t>(c.R), '\0'));
    EXPECT_EQ(file.substr(512, static_cast<size_t>(band2 - 512)), std::string(static_cast<size_t>(band2 - 512), '\0'));
  }
}

// Only three types lose values: VOID reads 0, BINARY folds to 0 or 255 at 128, and NONARY goes to
// its nearest level. Pixels 0 and 255 are set to cover both ends. The header read back must equal
// h, including the text the write placed in it.
TEST(FIXBytWrite, RoundTripOfEveryType) {
  const char* types[] = {"VOID",     "BINARY",  "NONARY", "BYTE",     "CHAR",  "SHORT",  "RELIEF",  "TETRABYT",
                         "INTEGER",  "FIXPOINT", "SINGLE", "OCTABYTE", "LONG",  "CURRENCY", "DOUBLE", "COMPLEX"};
  std::mt19937 rng(7);
  const int32_t X = 37, Y = 5;
  ByteMatrix src;
  src.redimImage(X, Y, 2, 0);
  for (int64_t b = 1; b <= 2; ++b)
    for (int64_t y = 1; y <= Y; ++y)
      for (int64_t x = 1; x <= X; ++x) src.at(x, y, b) = static_cast<uint8_t>(rng());
  src.at(1, 1, 1) = 0;
  src.at(2, 1, 1) = 255;
  for (const char* t : types) {
    SCOPED_TRACE(t);
    FIXHeader h = newHeader(X, Y, 2, t);
    FIXBytWrite(h, src, "byt_roundtrip.fix");
    ASSERT_EQ(FIXErrCode, 0);
    FIXHeader back;
    ByteMatrix got;
    FIXBytRead(back, got, "byt_roundtrip.fix");
    ASSERT_EQ(FIXErrCode, 0);
    EXPECT_EQ(back, h);
    for (int64_t b = 1; b <= 2; ++b)
      for (int64_t y = 1; y <= Y; ++y)
        for (int64_t x = 1; x <= X; ++x) {
          const uint8_t v = src.at(x, y, b);
          uint8_t want = v;
          if (std::string(t) == "VOID") want = 0;
          if (std::string(t) == "BINARY") want = v >= 128 ? 255 : 0;
          if (std::string(t) == "NONARY") want = static_cast<uint8_t>(std::lround(std::nearbyint(v / 31.875f) * 31.875));
          ASSERT_EQ(got.at(x, y, b), want) << x << " " << y << " " << b;
        }
  }
}

// R is the slot length and P the packed length of a row. Matrix rows begin 16 margin pixels before
// x = 1, hence the +16. Bytes P to R of the row must be zero padding.
TEST(FIXBytWrite, TallImagesRoundTripAcrossManyRows) {
  // Enough rows that the transfers move them in several pieces per band.
  const int32_t X = 33, Y = 1100;
  ByteMatrix src;
  src.redimImage(X, Y, 2, 0);
  for (int64_t b = 1; b <= 2; ++b)
    for (int64_t y = 1; y <= Y; ++y)
      for (int64_t x = 1; x <= X; ++x) src.at(x, y, b) = static_cast<uint8_t>(x * 5 + y * 3 + b * 101);
  for (const char* t : {"BYTE", "SHORT", "DOUBLE"}) {
    SCOPED_TRACE(t);
    FIXHeader h = newHeader(X, Y, 2, t);
    FIXBytWrite(h, src, "byt_tall.fix");
    ASSERT_EQ(FIXErrCode, 0);
    const std::string file = slurp("byt_tall.fix");
    const FixDType type = FIXTypeOf(t);
    const int64_t R = FIXSlotLen(type, X), P = FIXPackedLen(type, X);
    ASSERT_EQ(static_cast<int64_t>(file.size()), 512 + 2 * Y * R);
    // The file itself: row 777 of band 2 at its slot, followed by zero padding.
    const int64_t at = FIXRowOffset(R, Y, 2, 777);
    std::vector<uint8_t> row(X);
    FIXDecodeRowToBytes(type, reinterpret_cast<const uint8_t*>(file.data()) + at, X, row.data());
    EXPECT_EQ(std::memcmp(row.data(), src.row(777, 2) + 16, X), 0);
    EXPECT_EQ(file.substr(static_cast<size_t>(at + P), static_cast<size_t>(R - P)), std::string(static_cast<size_t>(R - P), '\0'));
    FIXHeader hb;
    ByteMatrix got;
    FIXBytRead(hb, got, "byt_tall.fix");
    ASSERT_EQ(FIXErrCode, 0);
    for (int64_t b = 1; b <= 2; ++b)
      for (int64_t y = 1; y <= Y; ++y)
        ASSERT_EQ(std::memcmp(got.row(y, b) + 16, src.row(y, b) + 16, X), 0) << y << " " << b;
  }
}

// The old file is 100000 bytes and the new one is 512 + 2 × 32. After that, each failing call must
// leave the good file byte for byte: a matrix smaller than the header (59), an abort (90), a
// header that fails its check (46). The abort and the bad folder must also leave no file named
// from the target.
TEST(FIXBytWrite, ReplacesTheWholeFileAndKeepsItOnFailure) {
  const std::string f = "byt_replace.fix";
  spit(f, std::string(100000, 'x'));  // longer than the new image
  FIXHeader h = newHeader(3, 2, 1, "BYTE");
  ByteMatrix m;
  m.redimImage(3, 2, 1, 6);
  FIXBytWrite(h, m, f);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(slurp(f).size(), 512u + 64u);  // no stale tail of the old file

  const std::string good = slurp(f);
  // A matrix smaller than the header: fault, old file untouched.
  FIXHeader big = newHeader(30, 20, 1, "BYTE");
  FIXBytWrite(big, m, f);
  EXPECT_EQ(FIXErrCode, 59);
  EXPECT_EQ(slurp(f), good);

  // An operator abort leaves the old file too.
  ByteMatrix large;
  large.redimImage(30, 40, 1, 1);
  platform::MemoryStatusSink status;
  platform::MemoryProgressSink progress;
  FIXAbortSignal = -1;
  FIXBytWrite(big, large, f, &status, &progress);
  EXPECT_EQ(FIXErrCode, 90);
  EXPECT_EQ(status.text(), "Vollbild (Band I) aus Bytepuffer schreiben: abgebrochen.");
  EXPECT_EQ(slurp(f), good);
  EXPECT_EQ(strayFiles(f), 0);

  // A header that fails its check touches no file.
  FIXHeader bad = newHeader(3, 2, 1, "BYTE");
  bad.ImgDTyp = "XYZ";
  FIXBytWrite(bad, m, f);
  EXPECT_EQ(FIXErrCode, 46);
  EXPECT_EQ(slurp(f), good);

  FIXBytWrite(h, m, "no_such_folder/x.fix");
  EXPECT_EQ(FIXErrCode, 59);
  EXPECT_EQ(strayFiles(f), 0);

  FIXBytWrite(h, m, f, &status, &progress);
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(status.text(), "Vollbild geschrieben.");
}

// ---- outside judge ----------------------------------------------------------------------

// Band b of the file as GDAL reads it through a raw VRT band, rows top first.
std::string gdalDump(const std::string& fix, const char* gdalType, int pixelBytes, int X, int Y, int NoB, int64_t R) {
  std::ostringstream vrt;
  vrt << "<VRTDataset rasterXSize=\"" << X << "\" rasterYSize=\"" << Y << "\">\n";
  for (int b = 1; b <= NoB; ++b) {
    // File row 1 is the bottom row: start at the top row and step backwards.
    const int64_t top = 512 + (static_cast<int64_t>(b - 1) * Y + (Y - 1)) * R;
    vrt << " <VRTRasterBand dataType=\"" << gdalType << "\" band=\"" << b << "\" subClass=\"VRTRawRasterBand\">\n"
        << "  <SourceFilename relativeToVRT=\"1\">" << fix << "</SourceFilename>\n"
        << "  <ImageOffset>" << top << "</ImageOffset><PixelOffset>" << pixelBytes
        << "</PixelOffset><LineOffset>" << -R << "</LineOffset><ByteOrder>LSB</ByteOrder>\n </VRTRasterBand>\n";
  }
  vrt << "</VRTDataset>\n";
  spit(fix + ".vrt", vrt.str());
  judge::Options o;
  o.errorsInAnswer = true;
  return judge::answer(judge::run({"python3", "-c",
                                   "from osgeo import gdal; import sys; d=gdal.Open(sys.argv[1]); "
                                   "print(' '.join(str(int(v)) for b in range(d.RasterCount) for v in "
                                   "d.GetRasterBand(b+1).ReadAsArray().ravel()))",
                                   fix + ".vrt"},
                                  o));
}

// The values x + 10y + 80(b − 1) reach at most 217, so they fit each type exactly. R repeats the
// 32-byte rounding: SHORT with X = 7 packs 14 bytes into 32.
TEST(FIXBytWrite, GdalReadsTheWrittenImage) {
  QUOREL_NEED_JUDGES(.python = {"osgeo.gdal", "numpy"});
  const int X = 7, Y = 5, NoB = 3;
  ByteMatrix m;
  m.redimImage(X, Y, NoB, 0);
  std::ostringstream want;
  for (int b = 1; b <= NoB; ++b)
    for (int y = 1; y <= Y; ++y)
      for (int x = 1; x <= X; ++x) m.at(x, y, b) = static_cast<uint8_t>(x + 10 * y + 80 * (b - 1));
  for (int b = 1; b <= NoB; ++b)
    for (int y = Y; y >= 1; --y)  // GDAL lists the top row first
      for (int x = 1; x <= X; ++x) want << (want.tellp() > 0 ? " " : "") << int(m.at(x, y, b));
  const struct {
    const char* type;
    const char* gdalType;
    int bytesPerPixel;
  } cases[] = {{"BYTE", "Byte", 1}, {"SHORT", "Int16", 2}, {"CHAR", "UInt16", 2}, {"SINGLE", "Float32", 4},
               {"DOUBLE", "Float64", 8}, {"INTEGER", "Int32", 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    FIXHeader h = newHeader(X, Y, NoB, c.type);
    const std::string f = std::string("byt_gdal_") + c.type + ".fix";
    FIXBytWrite(h, m, f);
    ASSERT_EQ(FIXErrCode, 0);
    const int64_t R = (X * c.bytesPerPixel + 31) / 32 * 32;
    std::string got = gdalDump(f, c.gdalType, c.bytesPerPixel, X, Y, NoB, R);
    while (!got.empty() && (got.back() == '\n' || got.back() == '\r')) got.pop_back();
    EXPECT_EQ(got, want.str());
  }
}

}  // namespace
