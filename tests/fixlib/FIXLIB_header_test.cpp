// The header record: building, checking, the 512-byte disk form, the old
// generation, reading and writing files, the row buffers, and random headers.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "fixlib/FIXLIB.h"
#include "platform/fault.h"
#include "tests/judge.h"

namespace {

// Reads the whole file as bytes; a missing file gives an empty vector.
std::vector<uint8_t> headerTSlurp(const std::string& f) {
  std::ifstream in(f, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
// Truncates and overwrites the file with exactly the given bytes.
void headerTSpit(const std::string& f, const std::vector<uint8_t>& b) {
  std::ofstream out(f, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// The counts are passed by value, so FIXHdrInit's in-place clamping does not reach the caller's
// values.
FIXHeader fresh(int32_t X, int32_t Y, uint8_t NoB, const char* typ) {
  FIXHeader h;
  FIXHdrInit(h, X, Y, NoB, 1, typ);
  return h;
}

// Runs the check, throws away its outputs and returns the error code it left.
int checkCode(FIXHeader& h) {
  double bits = -1;
  int32_t x = 0, y = 0, b = 0;
  FIXHdrCheck(h, bits, x, y, b);
  return FIXErrCode;
}

// ---- FIXHdrInit ----------------------------------------------------------------------------

TEST(FixHeader, InitClampsAndFillsDefaults) {
  FIXHeader h;
  // Init takes the counts by reference and clamps them in place: X 0 becomes 1, Y 300000 becomes
  // 262144, and 0 bands become 1. The stale code 77 is cleared.
  int32_t X = 0, Y = 300000;
  uint8_t NoB = 0;
  FIXErrCode = 77;
  FIXHdrInit(h, X, Y, NoB, 1, "sin");
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(X, 1);
  EXPECT_EQ(Y, 262144);
  EXPECT_EQ(NoB, 1);
  EXPECT_EQ(h.ImgXXXX, (FixLong{1, 0}));
  EXPECT_EQ(h.ImgYYYY, (FixLong{262144, 0}));
  EXPECT_EQ(h.ImgNofB, (FixLong{1, 0}));
  EXPECT_EQ(h.ImgDTyp.str(), "SINGLE  ");
  EXPECT_EQ(h.RadMode.str(), "MONO    ");
  // Corners are stored scaled by 10000. The north-east corner is count × 10000 on each axis, and
  // the south-west corner is 10000.
  EXPECT_EQ(h.GeoNEPX, 1 * 10000);
  EXPECT_EQ(h.GeoNEPY, 262144LL * 10000);
  EXPECT_EQ(h.GeoSWPX, 10000);
  EXPECT_EQ(h.ImgType.str(), "FIXIMAGE");
  EXPECT_EQ(h.ImgTyp2.str(), "03.01.17");
  EXPECT_EQ(h.GeoType.str(), "NONE    ");
  EXPECT_EQ(h.GeoNUni.str(), "E       ");
  EXPECT_EQ(h.GeoMUni.str(), "MM      ");
  EXPECT_EQ(h.RadUnit.str(), "M       ");
  EXPECT_EQ(h.RadBLev, 255 * 10000);
  EXPECT_EQ(h.RadWLev, 0);
  EXPECT_EQ(h.GeoScaX, 10000);
  EXPECT_EQ(h.ImgNofL.lo, 1);
  EXPECT_EQ(h.ImgDefL.lo, 1);
  EXPECT_EQ(h.HdrLeng.lo, 512);
  EXPECT_EQ(h.HdrGenE, (std::array<uint8_t, 8>{3, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(h.ComDesc.str(), std::string(128, ' '));

  // The radiometric mode follows the band count. The data type is picked by its first three
  // letters, case-insensitively. Unknown text, empty text and "BIT" fall back to FIXPOINT here,
  // while "Bin" gives BINARY.
  const struct {
    uint8_t NoB;
    const char* typ;
    const char* mode;
    const char* type;
  } cases[] = {{2, "BYT", "XY      ", "BYTE    "}, {3, "byte", "RGB     ", "BYTE    "},
               {4, "tet", "CMYK    ", "TETRABYT"}, {5, "NON", "UNKNOWN ", "NONARY  "},
               {1, "xyz", "MONO    ", "FIXPOINT"}, {1, "BIT", "MONO    ", "FIXPOINT"},
               {1, "Bin", "MONO    ", "BINARY  "}, {1, "", "MONO    ", "FIXPOINT"}};
  for (const auto& c : cases) {
    const FIXHeader g = fresh(10, 10, c.NoB, c.typ);
    EXPECT_EQ(g.RadMode.str(), c.mode) << int(c.NoB);
    EXPECT_EQ(g.ImgDTyp.str(), c.type) << c.typ;
  }
}

// ---- FIXHdrCheck ---------------------------------------------------------------------------

TEST(FixHeader, CheckReportsTheLastFailureAndNormalises) {
  FIXHeader h = fresh(100, 50, 1, "BYTE");
  h.ImgXXXX.lo = 0;
  h.ImgDTyp = "ABC";
  // Both failures are reported, the type test overwriting the width test. The check repairs
  // neither field; it only pads the name to 8 characters.
  EXPECT_EQ(checkCode(h), 46);
  EXPECT_EQ(h.ImgXXXX.lo, 0);
  EXPECT_EQ(h.ImgDTyp.str(), "ABC     ");

  // Each failure alone, and the order in which they overwrite each other.
  const struct {
    int32_t X, Y;
    const char* marker;
    const char* typ;
    int code;
  } cases[] = {
      {1, 1, "FIXIMAGE", "BYTE", 0},         {0, 1, "FIXIMAGE", "BYTE", 41},
      {262145, 1, "FIXIMAGE", "BYTE", 42},   {1, 0, "FIXIMAGE", "BYTE", 43},
      {1, 262145, "FIXIMAGE", "BYTE", 44},   {1, 1, "fiximage", "BYTE", 40},
      {0, 0, "FIXIMAGE", "BYTE", 41},        {262145, -5, "FIXIMAGE", "BYTE", 42},
      {0, 1, "NOTFIX", "BYTE", 40},          {0, 0, "NOTFIX", "???", 46},
      {262144, 262144, "FIXIMAGE", "cur", 0},
  };
  for (const auto& c : cases) {
    FIXHeader g = fresh(10, 10, 1, "BYTE");
    g.ImgXXXX.lo = c.X;
    g.ImgYYYY.lo = c.Y;
    g.ImgType = c.marker;
    g.ImgDTyp = c.typ;
    EXPECT_EQ(checkCode(g), c.code) << c.X << " " << c.Y << " " << c.marker << " " << c.typ;
  }

  // Type names by their key, with bits per pixel; "BIT" is a key of the check only.
  const struct {
    const char* field;
    const char* name;
    double bits;
  } types[] = {{"tet", "TETRABYT", 32}, {"tetrabyt", "TETRABYT", 32}, {"Bit", "BINARY", 1}, {"non", "NONARY", 3.2},
               {"VOIDxx", "VOID    ", 0}, {"dou", "DOUBLE  ", 64}, {"Sho", "SHORT   ", 16}, {"byt", "BYTE    ", 8}};
  for (const auto& t : types) {
    FIXHeader g = fresh(10, 10, 1, "BYTE");
    g.ImgDTyp = t.field;
    double bits = -1;
    int32_t x, y, b;
    FIXHdrCheck(g, bits, x, y, b);
    EXPECT_EQ(FIXErrCode, 0);
    EXPECT_EQ(g.ImgDTyp.trimmed(), platform::trimBlanks(t.name)) << t.field;
    EXPECT_EQ(bits, t.bits) << t.field;
  }
}

TEST(FixHeader, CheckCompletesCornersAndFields) {
  FIXHeader h = fresh(100, 50, 1, "BYTE");
  // Zero corners are completed from the counts: south-west becomes 10000, north-east becomes count
  // × 10000.
  h.GeoSWPX = h.GeoNEPX = 0;
  h.GeoSWPY = h.GeoNEPY = 0;
  EXPECT_EQ(checkCode(h), 0);
  EXPECT_EQ(h.GeoSWPX, 10000);
  EXPECT_EQ(h.GeoSWPY, 10000);
  EXPECT_EQ(h.GeoNEPX, 100 * 10000);
  EXPECT_EQ(h.GeoNEPY, 50 * 10000);

  // When the two corners are equal and non-zero, north-east becomes south-west + (count − 1) ×
  // 10000. Here X gives 55000 + 99 × 10000 = 1045000 and Y gives 70000 + 49 × 10000 = 560000.
  h.GeoSWPX = h.GeoNEPX = 55000;  // 5.5
  h.GeoSWPY = h.GeoNEPY = 70000;  // 7
  EXPECT_EQ(checkCode(h), 0);
  EXPECT_EQ(h.GeoNEPX, 1045000);  // 104.5
  EXPECT_EQ(h.GeoNEPY, 560000);   // 56

  // The completion uses the stored counts even when they fail the range test.
  FIXHeader z = fresh(10, 10, 1, "BYTE");
  z.ImgXXXX.lo = 0;
  // With X = 0 the completion still uses it: 30000 + (0 − 1) × 10000 = 20000.
  z.GeoSWPX = z.GeoNEPX = 30000;
  EXPECT_EQ(checkCode(z), 41);
  EXPECT_EQ(z.GeoNEPX, 20000);

  // Normalisations that run whatever else fails.
  FIXHeader g = fresh(10, 10, 1, "BYTE");
  g.ImgType = "WRONG";
  g.ImgNofB = {0, 0};
  g.ImgNofL = {0, 0};
  g.ImgDefL = {0, 0};
  // Units the check does not accept, such as NULs, "KM" and "FT", are replaced by the defaults.
  // Zero scales become 10000.
  g.GeoNUni = std::string("\0\0  ", 4);
  g.GeoMUni = "KM";
  g.RadUnit = "FT";
  g.GeoScaX = 0;
  g.GeoScaY = 0;
  // Only the first generation byte is set to 3; the other seven are kept.
  g.HdrGenE = {1, 9, 9, 9, 9, 9, 9, 9};
  g.HdrLeng = {100, 0};
  g.ImgTyp2 = "old";
  double bits;
  int32_t x, y, b;
  FIXHdrCheck(g, bits, x, y, b);
  EXPECT_EQ(FIXErrCode, 40);
  EXPECT_EQ(g.ImgNofB.lo, 1);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(g.ImgNofL.lo, 1);
  EXPECT_EQ(g.ImgDefL.lo, 1);
  EXPECT_EQ(g.GeoNUni.trimmed(), "E");
  EXPECT_EQ(g.GeoMUni.trimmed(), "MM");
  EXPECT_EQ(g.RadUnit.trimmed(), "M");
  EXPECT_EQ(g.GeoScaX, 10000);
  EXPECT_EQ(g.GeoScaY, 10000);
  EXPECT_EQ(g.HdrGenE, (std::array<uint8_t, 8>{3, 9, 9, 9, 9, 9, 9, 9}));
  EXPECT_EQ(g.HdrLeng.lo, 512);
  EXPECT_EQ(g.ImgTyp2.trimmed(), "old");  // only the writers stamp it

  // Bands handed out are 1..255; the field is not clamped. More than 255 are
  // refused with 66, which every later failure of the check overwrites.
  const struct {
    int32_t field, out;
    int code;
  } bands[] = {{300, 255, 66}, {256, 255, 66}, {1000000000, 255, 66}, {-4, 1, 0}, {7, 7, 0}, {255, 255, 0}};
  for (const auto& c : bands) {
    SCOPED_TRACE(c.field);
    FIXHeader k = fresh(10, 10, 1, "BYTE");
    k.ImgNofB.lo = c.field;
    FIXHdrCheck(k, bits, x, y, b);
    EXPECT_EQ(FIXErrCode, c.code);
    EXPECT_EQ(b, c.out);
    EXPECT_EQ(k.ImgNofB.lo, c.field);
    k.ImgXXXX.lo = 0;
    EXPECT_EQ(checkCode(k), 41);
    k.ImgType = "NOTFIX";
    EXPECT_EQ(checkCode(k), 40);
  }

  // A corner sum beyond the Currency range is a caught fault, not a wrap.
  FIXHeader o = fresh(10, 10, 1, "BYTE");
  // Adding the completion step to a corner near the 64-bit limit faults. The check traps it as 59,
  // and the trap records fault number 6.
  o.GeoSWPX = o.GeoNEPX = INT64_MAX - 5;
  FIXHdrCheck(o, bits, x, y, b);
  EXPECT_EQ(FIXErrCode, 59);
  EXPECT_EQ(FIXErrNumber, 6);
}

// ---- disk form -----------------------------------------------------------------------------

TEST(FixHeader, DiskFormIsLittleEndianCp1252) {
  FIXHeader h = fresh(800, 600, 3, "SHORT");
  // Offsets checked below: width as 8 little-endian bytes at 16 (800 is 0x0320), bands at 32, type
  // name at 48 and south-west X at 96. AuxPar3 sits at 208, its low byte of -2 being 0xFE, with
  // the high word at 212. Generation is at 240, header length 512 at 248 as 00 02, title at
  // 256..319, note at 320 and description ending at 511.
  h.GeoSWPX = -123456789012LL;
  h.AuxPar3 = {-2, 0};
  h.ComTitl = "Höhe über NN";
  h.ComNote = std::string("a\0b", 3);
  uint8_t d[512];
  FIXHdrToBytes(h, d);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(d), 16), "FIXIMAGE03.01.17");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(d + 48), 8), "SHORT   ");
  const uint8_t x800[8] = {0x20, 0x03, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(d + 16, x800, 8), 0);
  EXPECT_EQ(d[32], 3);
  int64_t sw;
  std::memcpy(&sw, d + 96, 8);
  EXPECT_EQ(sw, -123456789012LL);
  EXPECT_EQ(d[208], 0xFE);
  EXPECT_EQ(d[212], 0x00);  // high word 0
  EXPECT_EQ(d[240], 3);
  EXPECT_EQ(d[248], 0x00);
  EXPECT_EQ(d[249], 0x02);
  EXPECT_EQ(d[257], 0xF6);  // ö in Windows-1252
  EXPECT_EQ(d[258], 'h');
  EXPECT_EQ(d[319], ' ');
  EXPECT_EQ(d[321], 0);  // NUL stays NUL
  EXPECT_EQ(d[511], ' ');

  FIXHeader back;
  // Reading the bytes back gives a header equal to the one written, with the text fields decoded
  // from Windows-1252.
  FIXHdrFromBytes(back, d, 512);
  EXPECT_EQ(back, h);
  EXPECT_EQ(back.ComTitl.trimmed(), "Höhe über NN");
}

TEST(FixHeader, DiskFormAgreesWithPythonStruct) {
  FIXHeader h = fresh(321, 123, 2, "FIX");
  h.GeoSWPX = 5500;
  h.RadBLev = -7;
  h.ComDesc = "Beschreibung ß";
  const std::string f = "hdr_struct_judge.fix";
  std::remove(f.c_str());
  FIXHdrWrite(h, f);
  ASSERT_EQ(FIXErrCode, 0);
  // An independent Python decoder reads the written file with little-endian struct formats. It
  // checks the 512-byte length, the counts as pairs of 32-bit words, and the corners as 64-bit
  // values, the third being 321 × 10000. It also checks RadBLev, the Windows-1252 description, the
  // generation bytes and the header length.
  const judge::Verdict v = judge::run(
      {"python3", "-c",
       "import struct,sys; b=open(sys.argv[1],'rb').read(); "
       "t=struct.unpack('<8s8s2i2i2i2i8s2i', b[0:64]); q=struct.unpack('<4q', b[96:128]); l=struct.unpack('<2q', b[160:176]); "
       "print(len(b), t[0].decode(), t[2], t[3], t[4], t[5], t[6], t[7], t[10].decode().strip(), q[0], q[2], l[0], "
       "b[384:512].decode('cp1252').strip(), b[240:248].hex(), struct.unpack('<i', b[248:252])[0])",
       f});
  // The file is removed before the assertions, so a failing run leaves nothing behind.
  std::remove(f.c_str());
  ASSERT_TRUE(v.answered());
  EXPECT_EQ(v.out,
            "512 FIXIMAGE 321 0 123 0 2 0 FIXPOINT 5500 3210000 -7 Beschreibung ß 0300000000000000 512\n");
}

// ---- files -----------------------------------------------------------------------------------

TEST(FixHeader, ReadOldGenerationAndShortFiles) {
  const std::string f = "hdr_read_test.fix";
  FIXHeader h = fresh(10, 10, 1, "BYTE");
  uint8_t d[512];
  FIXHdrToBytes(h, d);
  // In the older layout, width, height, bands and layers sit as four 32-bit values at 32..47.
  // Filling 16..31 with 0xEE shows that the read ignores those bytes.
  const uint32_t old[4] = {800, 600, 3, 1};
  std::memcpy(d + 32, old, 16);
  std::memset(d + 16, 0xEE, 16);  // the old contents of 16..31 are dropped
  headerTSpit(f, std::vector<uint8_t>(d, d + 512));
  FIXHeader r;
  FIXHdrRead(r, f);
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(r.ImgXXXX, (FixLong{800, 0}));
  EXPECT_EQ(r.ImgYYYY, (FixLong{600, 0}));
  EXPECT_EQ(r.ImgNofB, (FixLong{3, 0}));
  EXPECT_EQ(r.ImgNofL, (FixLong{1, 0}));

  // A present-generation header is left alone by the conversion, which never
  // touches the error code.
  FIXHeader same = h;
  FIXErrCode = 33;
  // Conversion of a current-generation header changes nothing, and it keeps the preset error code.
  FIXHdrConvertOld(same);
  EXPECT_EQ(same, h);
  EXPECT_EQ(FIXErrCode, 33);

  // Short files: the missing bytes count as zero and the check decides.
  FIXHdrToBytes(fresh(5, 5, 1, "BYTE"), d);
  const struct {
    size_t len;
    int code;
  } cases[] = {{1, 46}, {8, 46}, {50, 46}, {51, 0}, {300, 0}, {512, 0}};
  for (const auto& c : cases) {
    headerTSpit(f, std::vector<uint8_t>(d, d + c.len));
    FIXHdrRead(r, f);
    EXPECT_EQ(FIXErrCode, c.code) << c.len;
  }
  std::remove(f.c_str());
}

TEST(FixHeader, ReadEmptyMissingAndOddFiles) {
  const std::string f = "hdr_empty_test.fix";
  headerTSpit(f, {});
  const FIXHeader before = fresh(7, 8, 1, "DOU");
  FIXHeader h = before;
  FIXHdrRead(h, f);
  // An empty file gives 38 and leaves the header exactly as it was.
  EXPECT_EQ(FIXErrCode, 38);
  EXPECT_EQ(h, before);
  std::remove(f.c_str());

  // A missing path is trapped as 59, with fault number 53 and the "not found" description appended
  // to the text.
  FIXHdrRead(h, "no_such_dir_here/none.fix");
  EXPECT_EQ(FIXErrCode, 59);
  EXPECT_EQ(FIXErrNumber, 53);
  EXPECT_EQ(FIXErrDescription, "Datei nicht gefunden");
  std::string text;
  FIXDescErrorText(FIXErrCode, text);
  EXPECT_EQ(text, "Systemfehler bei Fixbildzugriff: Datei nicht gefunden");

  FIXHdrRead(h, "");
  EXPECT_EQ(FIXErrCode, 59);
  // An empty name and a folder both end as trapped faults.
  FIXHdrRead(h, ".");  // a folder is no file
  EXPECT_EQ(FIXErrCode, 59);
}

TEST(FixHeader, WriteKeepsPixelsAndRefusesBadHeaders) {
  const std::string f = "hdr_write_test.fix";
  std::vector<uint8_t> file(512 + 4 * 32, 0);
  for (size_t i = 512; i < file.size(); ++i) file[i] = static_cast<uint8_t>(i * 13);
  headerTSpit(f, file);
  FIXHeader h = fresh(4, 4, 1, "BYTE");
  h.ImgTyp2 = "xx";
  h.ComNote = "neu";
  // Only the first 512 bytes are rewritten; the pixel data after them and the file size stay. The
  // writer also stamps ImgTyp2 in the caller's header.
  FIXHdrWrite(h, f);
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(h.ImgTyp2.str(), "03.01.17");
  const std::vector<uint8_t> after = headerTSlurp(f);
  ASSERT_EQ(after.size(), file.size());
  EXPECT_TRUE(std::equal(file.begin() + 512, file.end(), after.begin() + 512));
  FIXHeader r;
  FIXHdrRead(r, f);
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(r, h);

  // A failing check writes nothing: the file stays byte for byte, a missing file
  // is not created.
  FIXHeader bad = h;
  bad.ImgYYYY.lo = 0;
  bad.ComNote = "anders";
  // The check fails on height 0 before any file access, so neither the existing nor the missing
  // file is touched.
  FIXHdrWrite(bad, f);
  EXPECT_EQ(FIXErrCode, 43);
  EXPECT_EQ(headerTSlurp(f), after);
  const std::string g = "hdr_write_missing.fix";
  std::remove(g.c_str());
  FIXHdrWrite(bad, g);
  EXPECT_EQ(FIXErrCode, 43);
  EXPECT_FALSE(std::ifstream(g).good());

  // A missing file is created with the header alone.
  FIXHdrWrite(h, g);
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(headerTSlurp(g).size(), 512u);
  FIXHdrWrite(h, "no_such_dir_here/x.fix");
  EXPECT_EQ(FIXErrCode, 59);
  std::remove(f.c_str());
  std::remove(g.c_str());
}

// Random headers never crash and always end in 0 or one of the check's codes;
// mutations of a valid header reach every outcome.
TEST(FixHeader, RandomHeadersEndInCheckCodes) {
  // A fixed seed makes any failing case reproducible by its index.
  std::mt19937 rng(20240611);
  std::uniform_int_distribution<int> byte(0, 255);
  uint8_t valid[512];
  FIXHdrToBytes(fresh(300, 200, 2, "SHORT"), valid);
  int seen[256] = {};
  for (int i = 0; i < 4000; ++i) {
    uint8_t d[512];
    // Even cases are fully random. Odd cases change 1 to 5 of the first 64 bytes of a valid
    // header, so single field tests can fail alone.
    if (i % 2 == 0) {
      for (uint8_t& b : d) b = static_cast<uint8_t>(byte(rng));
    } else {
      std::memcpy(d, valid, 512);
      const int flips = 1 + i % 5;
      for (int k = 0; k < flips; ++k) d[byte(rng) % 64] = static_cast<uint8_t>(byte(rng));
    }
    FIXHeader h;
    // Every fortieth case goes through a real file, covering the read path with its conversion and
    // check.
    if (i % 40 == 1) {  // now and then through a real file
      headerTSpit("hdr_fuzz.fix", std::vector<uint8_t>(d, d + 512));
      FIXHdrRead(h, "hdr_fuzz.fix");
    } else {
      FIXHdrFromBytes(h, d, 512);
      FIXHdrConvertOld(h);
      checkCode(h);
    }
    const int c = FIXErrCode;
    // Only 0, the check's codes 40..46 and the band refusal 66 may come out.
    ASSERT_TRUE(c == 0 || (c >= 40 && c <= 46) || c == 66) << "case " << i << " code " << c;
    ++seen[c];
    // A header that passed has sizes a reader can allocate for.
    if (c == 0) {
      EXPECT_GE(h.ImgXXXX.lo, 1);
      EXPECT_LE(h.ImgXXXX.lo, FIXMAXCOREX);
      EXPECT_LE(h.ImgYYYY.lo, FIXMAXCOREY);
      EXPECT_LE(h.ImgNofB.lo, 255);
    }
  }
  std::remove("hdr_fuzz.fix");
  // Each listed outcome must be reached at least once; 45 and 66 may occur but are not required.
  for (int c : {0, 40, 41, 42, 43, 44, 46}) EXPECT_GT(seen[c], 0) << c;
}

// ---- row buffers ------------------------------------------------------------------------------

TEST(FixHeader, RowBuffersPerElementKind) {
  const struct {
    const char* typ;
    int32_t N;
    // Expected sizes are the row's bytes rounded up to a multiple of 32. For example, 257 bits
    // pack into 33 bytes, which give 64, and 100 bytes give 128. Width 0 gets a single element.
    int64_t bytes, element;
  } cases[] = {{"BINARY", 257, 64, 1}, {"BYTE", 100, 128, 1}, {"NONARY", 81, 64, 4}, {"SHORT", 3, 32, 2},
               {"COMPLEX", 5, 64, 4},  {"CURRENCY", 4, 32, 8}, {"DOUBLE", 1, 32, 8}, {"SINGLE", 0, 4, 4}};
  for (const auto& c : cases) {
    const FIXHeader h = fresh(10, 10, 1, c.typ);
    const FixDType t = FIXTypeOf(h.ImgDTyp.str());
    // A preset code shows that neither allocation nor freeing touches the error code.
    FIXErrCode = 21;
    FIXRowBufAlloc(h, c.N);
    EXPECT_EQ(FIXRowBufBytes(t), c.bytes) << c.typ;
    uint8_t* p = FIXRowBufData(t);
    ASSERT_NE(p, nullptr);
    for (int64_t i = 0; i < c.bytes; ++i) ASSERT_EQ(p[i], 0) << c.typ;
    std::memset(p, 0x5A, static_cast<size_t>(c.bytes));
    // Allocating again discards the contents and zero-fills the buffer.
    FIXRowBufAlloc(h, c.N);  // contents discarded
    EXPECT_EQ(FIXRowBufData(t)[0], 0);
    // Freeing leaves one element allocated, not a null buffer.
    FIXRowBufFree(h);
    EXPECT_EQ(FIXRowBufBytes(t), c.element) << c.typ;  // one element left
    EXPECT_EQ(FIXErrCode, 21);  // neither touches the error code
  }
  // Shared buffers: BINARY and BYTE, NONARY and the 32-bit integers.
  FIXRowBufAlloc(fresh(1, 1, 1, "BYTE"), 64);
  EXPECT_EQ(FIXRowBufData(FIXT_BIN), FIXRowBufData(FIXT_BYT));
  EXPECT_EQ(FIXRowBufData(FIXT_NON), FIXRowBufData(FIXT_FIX));
  EXPECT_EQ(FIXRowBufData(FIXT_VOI), nullptr);
  // Out-of-range widths are refused before allocating: a fault for the trap.
  EXPECT_THROW(FIXRowBufAlloc(fresh(1, 1, 1, "DOUBLE"), 262145), platform::RuntimeFault);
  EXPECT_THROW(FIXRowBufAlloc(fresh(1, 1, 1, "DOUBLE"), -1), platform::RuntimeFault);
  // Releases the shared buffers so that later tests start without them.
  FIXRowBufFree(fresh(1, 1, 1, "BYTE"));
}

}  // namespace
