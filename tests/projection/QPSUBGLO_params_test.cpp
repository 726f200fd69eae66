// Globe parameter files (.glo) and the settings command.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "matlib/MATLIB.h"
#include "platform/locale.h"
#include "projection/QPSUBGLO.h"
#include "rtt_fixture.h"

namespace {

using platform::kIdOK;

// GloParams holds the twelve globe globals as one value. A test can snapshot them with now(), put
// a whole set in place with set(), and compare two sets field by field with the defaulted ==.
struct GloParams {
  double n, m, even, radius, dpi, lambda0, s1r, s1l, s2, s3;
  int32_t extyp, secOverPix;
  // The :: prefix is needed because n, m, dpi and s1r to s3 are also member names. Without it,
  // these names would refer to the fields instead of the globals.
  static GloParams now() {
    return {::n, ::m, EvenMode, Radius, ::dpi, Lambda0, ::s1r, ::s1l, ::s2, ::s3, Extyp, SecOverPix};
  }
  // Inside this member function a bare n means the field, so each global that shares a field's
  // name is written through ::.
  void set() const {
    ::n = n;
    ::m = m;
    EvenMode = even;
    Radius = radius;
    ::dpi = dpi;
    Lambda0 = lambda0;
    ::s1r = s1r;
    ::s1l = s1l;
    ::s2 = s2;
    ::s3 = s3;
    Extyp = extyp;
    SecOverPix = secOverPix;
  }
  // Comparison is exact for the doubles too. A read value such as the radius floor 0.0001 must
  // therefore come back bit for bit.
  bool operator==(const GloParams&) const = default;
};

class GloParaTest : public RttTest {
 protected:
  // Every test starts from the same example globe (24 gores, 1 sector, radius 100, 100 dpi), under
  // a comma decimal separator. Scale, Scale254, ImageX and ImageY are derived from that set, so
  // the globals agree with each other before the test touches them.
  void SetUp() override {
    RttTest::SetUp();
    // The separator is saved so that TearDown can restore it. Otherwise every later test in the
    // process would run with a comma.
    previousSeparator = platform::decimalSeparator();
    // Under the comma setting, the writer still puts 12.5 with a dot into the file, while the
    // divisor message shows 4,80 with a comma.
    platform::setDecimalSeparator(',');
    GloParams{24, 1, 0, 100, 100, 12.5, 2, 2, 1, 5, 1, 300}.set();
    SUBGloCalcScale(Radius, dpi, Scale, Scale254);
    SUBGloCalcImageSize(n, m, Radius, dpi, s1r, s1l, s2, s3, ImageX, ImageY);
  }
  void TearDown() override {
    platform::setDecimalSeparator(previousSeparator);
    RttTest::TearDown();
  }
  // Binary mode keeps each CR LF, as the byte-for-byte comparison needs. A missing file gives an
  // empty string.
  std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // A .glo of the sixteen column-1 values in the given layout.
  std::string glo(const std::vector<std::string>& column1, const std::string& sep = " ") {
    // The header row gives 16 rows and 2 columns. A file with 15 rows or with only 1 column is
    // rejected further down.
    std::string t = ";Globe~Segment~Parameter~File\r\n16" + sep + "2" + sep + "0" + sep + "0\r\n";
    // Each value gets a second-column 0, so the result is a 16 x 2 matrix in the given separator
    // layout.
    for (const std::string& v : column1) t += v + sep + "0\r\n";
    return t;
  }
  char previousSeparator = '.';
};

TEST_F(GloParaTest, WriterLayoutByteForByte) {
  const std::string path = (dir / "g.glo").string();
  // The target already exists with other content, so the write has to replace an existing file.
  file("g.glo", "alt");
  SUBGloParaWrite(path);
  EXPECT_EQ(FIXErrCode, 0);
  // Every number is preceded by a TAB and every row ends in CR LF. The order is n, EvenMode,
  // radius, dpi, lambda0, -9906, s1r, s1l, s2, s3, extyp, -9912, -9913, m (row 14), secOverPix
  // (row 15), -9916.
  const std::string want =
      ";Globe~Segment~Parameter~File\r\n"
      "\t16\t2\t0\t0\r\n"
      "\t24\t0\r\n\t0\t0\r\n\t100\t0\r\n\t100\t0\r\n\t12.5\t0\r\n\t-9906\t0\r\n\t2\t0\r\n\t2\t0\r\n"
      "\t1\t0\r\n\t5\t0\r\n\t1\t0\r\n\t-9912\t0\r\n\t-9913\t0\r\n\t1\t0\r\n\t300\t0\r\n\t-9916\t0\r\n";
  EXPECT_EQ(read(path), want);
  EXPECT_EQ(status(), "Globussegmente: Parameterdatei " + path + " geschrieben.");
  // No temporary file stays behind.
  int files = 0;
  // Only g.glo may remain in the directory, so any temporary file used while writing must be gone
  // afterwards.
  for (const auto& e : std::filesystem::directory_iterator(dir)) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
}

TEST_F(GloParaTest, FailedWriteIsNoSuccess) {
  // The directory fehlt does not exist, so opening the file for writing fails.
  const std::string path = (dir / "fehlt" / "g.glo").string();
  SUBGloParaWrite(path);
  // A failed write leaves 25 in both error codes. No success line appears in the status log.
  EXPECT_EQ(FIXErrCode, 25);
  EXPECT_EQ(MATErrCode, 25);
  EXPECT_TRUE(hf.text2.log.empty());
}

TEST_F(GloParaTest, DefaultsRoundTrip) {
  GloParams d{};
  // SUBGloSetDefaults fills the twelve references in GloParams field order.
  SUBGloSetDefaults(d.n, d.m, d.even, d.radius, d.dpi, d.lambda0, d.s1r, d.s1l, d.s2, d.s3, d.extyp, d.secOverPix);
  d.set();
  const std::string path = (dir / "d.glo").string();
  SUBGloParaWrite(path);
  // A different set is put in place before reading, so every field has to come back from the file.
  GloParams{30, 3, 2, 7, 9, 1, 1, 1, 1, 1, 2, 5}.set();
  SUBGloParaRead(path);
  EXPECT_EQ(GloParams::now(), d);
  // 1484 x 742 is the sheet of 12 gores, radius 40 mm, 150 dpi with no margins, so the reader
  // recomputes the image size from the values it read.
  EXPECT_EQ(ImageX, 1484);
  EXPECT_EQ(ImageY, 742);
  EXPECT_EQ(status(), "Globussegmente: Parameterdatei " + path + " gelesen.");
  // The defaults raise neither the divisor box nor the parity question.
  EXPECT_TRUE(h->boxes().empty());
}

TEST_F(GloParaTest, ReaderTakesBothLayouts) {
  // The landed matrix writer: a TAB after every number.
  MATMatrix M;
  MatZeros(16, 2, M);
  const double col[16] = {36, 2, 55.5, 300, -30, -9906, 1, 1.5, 0.5, 3, 2, -9912, -9913, 6, 400, -9916};
  // MATMatrix is indexed from 1, so row i takes col[i - 1].
  for (int i = 1; i <= 16; ++i) M(i, 1) = col[i - 1];
  const std::string landed = (dir / "landed.glo").string();
  MatWrite(M, ";Globe~Segment~Parameter~File", 0, 0, landed);
  ASSERT_EQ(MATErrCode, 0);
  // MatWrite puts a TAB after each number, giving "36\t0\t" before each CR LF. This layout differs
  // from SUBGloParaWrite's leading TAB.
  ASSERT_NE(read(landed).find("\r\n36\t0\t\r\n"), std::string::npos);
  // By hand with blanks.
  const std::string blanks =
      file("blanks.glo", glo({"36", "2", "55.5", "300", "-30", "-9906", "1", "1.5", "0.5", "3", "2", "-9912",
                              "-9913", "6", "400", "-9916"},
                             "   "));
  // Both files are read over the same starting set, so any field the reader leaves alone would
  // show.
  for (const std::string& path : {landed, blanks}) {
    GloParams{12, 1, 0, 40, 150, 0, 0, 0, 0, 0, 0, 300}.set();
    SUBGloParaRead(path);
    // Row 14 gives m = 6 and row 2 gives EvenMode 2. Since 36 / 6 = 6 is whole, no box is raised.
    EXPECT_EQ(GloParams::now(), (GloParams{36, 6, 2, 55.5, 300, -30, 1, 1.5, 0.5, 3, 2, 400})) << path;
  }
}

TEST_F(GloParaTest, UnreadableAndTooSmallFilesChangeNothing) {
  const GloParams before = GloParams::now();
  const struct {
    std::string name, bytes;
    const char* text;
    uint8_t code;
  } cases[] = {
      {"fehlt.glo", "", " ist keine gültige Matrixdatei.", 0},
      {"leer.glo", ";nur Kommentar\r\n", " ist keine gültige Matrixdatei.", 0},
      {"schmal.glo", ";x\r\n16 1 0 0\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n12\r\n13\r\n14\r\n15\r\n16\r\n",
       " ist keine gültige Globussegment-Parameterdatei.", 24},
      {"kurz.glo", ";x\r\n15 2 0 0\r\n", " ist keine gültige Globussegment-Parameterdatei.", 24},
  };
  for (const auto& c : cases) {
    // Only the missing case uses a bare path. Every other case gets its bytes written first.
    const std::string path = c.name == "fehlt.glo" ? (dir / c.name).string() : file(c.name, c.bytes);
    h->clearRecords();
    h->answerBox("Globussegmente: Parameter lesen", kIdOK);
    // FIXErrCode is reset because the expected code 0 of the first two cases needs a clean start.
    FIXErrCode = 0;
    SUBGloParaRead(path);
    EXPECT_EQ(FIXErrCode, c.code) << c.name;
    ASSERT_EQ(h->boxes().size(), 1u) << c.name;
    EXPECT_EQ(h->boxes()[0].prompt, "Datei " + path + c.text);
    EXPECT_EQ(h->boxes()[0].buttons, platform::kMbOK);
    // A rejected file, whatever the reason, leaves every global as it was.
    EXPECT_EQ(GloParams::now(), before) << c.name;
  }
  // 20 x 4 is accepted; the extra values are ignored.
  std::string big = ";x\r\n20 4 0 0\r\n";
  const double col[16] = {12, 1, 40, 150, 0, -9906, 0, 0, 0, 0, 0, -9912, -9913, 1, 300, -9916};
  // std::to_string writes "12.000000", and rows 17 to 20 hold 7. The three extra columns hold 9.
  for (int i = 0; i < 20; ++i) big += (i < 16 ? std::to_string(col[i]) : "7") + " 9 9 9\r\n";
  FIXErrCode = 0;
  SUBGloParaRead(file("gross.glo", big));
  EXPECT_EQ(FIXErrCode, 0);
  // EvenMode is 1 because row 2 of col holds 1. Rows 17 to 20 and columns 2 to 4 leave no trace.
  EXPECT_EQ(GloParams::now(), (GloParams{12, 1, 1, 40, 150, 0, 0, 0, 0, 0, 0, 300}));
}

TEST_F(GloParaTest, ValuesAreLimitedInTableOrder) {
  // 24.5 / 1 triggers the divisor box, which is answered here.
  h->answerBox("Prüfung Sektorenanzahl", kIdOK);  // 24.5 gores in 1 sector
  SUBGloParaRead(file("c.glo", glo({"24.5", "-1", "0", "9999", "200", "0", "250", "-3", "-0.5", "101", "1.5",
                                    "0", "0", "0.2", "2.5", "0"})));
  // Traced row by row: -1 becomes 0; radius 0 becomes the floor 0.0001; dpi 9999 becomes 2540;
  // lambda0 200 becomes 180; s1r 250 becomes 100; s1l -3 and s2 -0.5 become 0; s3 101 becomes 100;
  // m 0.2 becomes 1; extyp 1.5 becomes 2; secOverPix 2.5 becomes 2.
  EXPECT_EQ(GloParams::now(), (GloParams{24.5, 1, 0, 0.0001, 2540, 180, 100, 0, 0, 100, 2, 2}));
  // 24.5 / 1 is not whole: m is already 1, the sheet follows the read values.
  double nn = 24.5, mm = 1, r = 0.0001, d = 2540, a = 100, b = 0, c = 0, e = 100;
  int32_t x = 0, y = 0;
  SUBGloCalcImageSize(nn, mm, r, d, a, b, c, e, x, y);
  EXPECT_EQ(ImageX, x);
  EXPECT_EQ(ImageY, y);
}

TEST_F(GloParaTest, HugeValuesAndTextEndInRange) {
  for (const char* v : {"1E400", "-1E400", "Text"}) {
    h->answerBox("", platform::kIdNo, -1);
    // All sixteen cells hold the same text. 1E400 and -1E400 lie beyond the double range, and Text
    // is no number at all.
    SUBGloParaRead(file("x.glo", glo(std::vector<std::string>(16, v))));
    ASSERT_EQ(FIXErrCode, 0) << v;
    const GloParams p = GloParams::now();
    // These bounds are the ranges the reader enforces, checked for each of the three inputs.
    EXPECT_TRUE(p.n >= 2 && p.n <= 360) << v;
    EXPECT_TRUE(p.m >= 1 && p.m <= 360) << v;
    EXPECT_TRUE(p.even >= 0 && p.even <= 2) << v;
    EXPECT_TRUE(p.radius >= 0.0001 && p.radius <= 10000) << v;
    EXPECT_TRUE(p.dpi >= 1 && p.dpi <= 2540) << v;
    EXPECT_TRUE(p.lambda0 >= -180 && p.lambda0 <= 180) << v;
    for (double s : {p.s1r, p.s1l, p.s2, p.s3}) EXPECT_TRUE(s >= 0 && s <= 100) << v;
    EXPECT_TRUE(p.extyp >= 0 && p.extyp <= 2) << v;
    EXPECT_TRUE(p.secOverPix >= 0 && p.secOverPix <= 1200) << v;
    EXPECT_GE(ImageX, 0);
  }
}

TEST_F(GloParaTest, DivisorCheck) {
  h->answerBox("Prüfung Sektorenanzahl", kIdOK);
  // Row 14 gives m = 5 for 24 gores. 24 / 5 = 4.8 is not a whole number.
  SUBGloParaRead(file("d.glo", glo({"24", "0", "100", "100", "0", "0", "2", "2", "1", "5", "0", "0", "0", "5",
                                    "300", "0"})));
  ASSERT_EQ(h->boxes().size(), 1u);
  const std::string& text = h->boxes()[0].prompt;
  EXPECT_EQ(h->boxes()[0].buttons, platform::kMbOK);
  // The sheet's header text must start the prompt. The quotient 4,80 appears with the comma set up
  // by SetUp.
  EXPECT_EQ(text.rfind("24 Segmente, 5 Sektor(en): Fehler\r\n\r\n", 0), 0u) << text;
  EXPECT_NE(text.find("Das wären 4,80 Segmente pro Sektor. Die gelesene Sektorenanzahl ist kein ganzzahliger "
                      "Teiler der Segmentanzahl.\r\n\r\nDie Sektorenanzahl wird auf 1 zurückgesetzt.\r\n\r\n"
                      "Wenn sektoriert werden soll, muss die Sektorenanzahl neu gewählt werden. Diese muss nun ein "
                      "Teiler von 24 sein.\r\n\r\n"),
            std::string::npos)
      << text;
  // After the message, m is reset to 1.
  EXPECT_EQ(m, 1);
  // The sheet stays the one of 5 sectors.
  double nn = 24, mm = 5, r = 100, d = 100, a = 2, b = 2, c = 1, e = 5;
  int32_t x = 0, y = 0;
  SUBGloCalcImageSize(nn, mm, r, d, a, b, c, e, x, y);
  EXPECT_EQ(ImageX, x);
  EXPECT_NE(ImageX, 2986);
}

TEST_F(GloParaTest, ParityQuestion) {
  // m = 8 with 24 gores gives 3 segments per sector: 24 is even and 3 is odd. Row 2 holds 0, the
  // auto mode.
  const std::string path = file("p.glo", glo({"24", "0", "100", "100", "0", "0", "2", "2", "1", "5", "0", "0",
                                              "0", "8", "300", "0"}));
  const std::string question =
      "Achsversatzwechselfall im Symmetriemodus „auto“:\r\n\r\nDie Segmentzahl (24) und die Segmente pro Sektor (3) "
      "sind von unterschiedlicher Geradzahligkeit. Er weiß jetzt nicht genau, soll eine Segmentachse oder eine "
      "Segmentgrenze in die Bildmitte?\r\n\r\nDaher ist der Symmetriemodus „auto“ nicht zu empfehlen. Soll auf "
      "„odd“ umgestellt werden?\r\n\r\n";
  const struct {
    int answer;
    double even;
    const char* suffix;
  } cases[] = {{platform::kIdYes, 1, " Dabei Symmetriemodus auf odd umgestellt."},
               {platform::kIdNo, 0, ""},
               {platform::kIdCancel, 0, ""}};
  for (const auto& c : cases) {
    h->clearRecords();
    h->answerBox("Prüfung Sektorenanzahl", c.answer);
    SUBGloParaRead(path);
    ASSERT_EQ(h->boxes().size(), 1u);
    EXPECT_EQ(h->boxes()[0].prompt, question);
    EXPECT_EQ(h->boxes()[0].buttons, platform::kMbYesNoCancel);
    EXPECT_EQ(EvenMode, c.even);
    // In all three answers, m stays 8, because the question only concerns the symmetry mode.
    EXPECT_EQ(m, 8);
    EXPECT_EQ(status(), "Globussegmente: Parameterdatei " + path + " gelesen." + c.suffix);
  }
  // With the symmetry mode 1 in the file nothing is asked.
  h->clearRecords();
  // The same sheet with mode 1 in row 2 is not questioned and keeps EvenMode 1.
  SUBGloParaRead(file("p1.glo", glo({"24", "1", "100", "100", "0", "0", "2", "2", "1", "5", "0", "0", "0", "8",
                                     "300", "0"})));
  EXPECT_TRUE(h->boxes().empty());
  EXPECT_EQ(EvenMode, 1);
}

TEST_F(GloParaTest, SettingsCommand) {
  // A set never initialised gets the defaults first.
  Radius = 0;
  n = 30;
  SUBGloSettings();
  EXPECT_EQ(hf.globeDialogShows, 1);
  EXPECT_EQ(GloParams::now(), (GloParams{12, 1, 0, 40, 150, 0, 0, 0, 0, 0, 0, 300}));
  // Filling in the defaults writes nothing to the status log.
  EXPECT_TRUE(hf.text2.log.empty());
  // Any other set stays as it is.
  GloParams{24, 4, 1, 100, 100, 5, 2, 2, 1, 5, 2, 50}.set();
  SUBGloSettings();
  EXPECT_EQ(hf.globeDialogShows, 2);
  EXPECT_EQ(GloParams::now(), (GloParams{24, 4, 1, 100, 100, 5, 2, 2, 1, 5, 2, 50}));
}

}  // namespace
