// TIFF header reader and parser protocol: the interpreted tags and their
// lines, pass-1 ends, byte orders, facsimiles, the protocol layout, the
// parser commands, section B against tiffdump, and hostile files.
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/raster/QPEXCWRD.h"
#include "platform/dialogs.h"
#include "platform/locale.h"
#include "tests/judge.h"
#include "tif_test_util.h"

namespace {
using tiftest::TiffBuilder;

// Fixture for reading one built TIFF at a time. It pins the decimal separator to '.' for every
// test so that protocol lines such as "0.0100" compare exactly, and TearDown puts the saved
// separator back before the base class tears down.
class TifReadTest : public tiftest::TifTest {
 protected:
  void SetUp() override {
    TifTest::SetUp();
    // The current separator must be saved before it is overridden, or TearDown could not restore
    // it.
    oldSep = platform::decimalSeparator();
    platform::setDecimalSeparator('.');
  }
  void TearDown() override {
    platform::setDecimalSeparator(oldSep);
    TifTest::TearDown();
  }
  // Writes the builder's bytes to a file in the test directory and runs the header reader on it.
  // Results come back through the globals (FIXErrCode, TIF*, TIFHeader) and the protocol member. A
  // facs of 0 leaves facsimile recording off, and -1 turns it on.
  std::string read(const TiffBuilder& b, int16_t facs = 0, const std::string& name = "t.tif") {
    const std::string path = file(name);
    tiftest::writeBytes(path, b.bytes());
    EXCTifReadHeader(path, protocol, facs);
    return path;
  }
  // Matches a whole CRLF-terminated line. The leading "\r\n" lets the first line match too, and
  // the trailing "\r\n" keeps "A" from matching inside a line "AB". A last line without CRLF never
  // matches.
  static bool hasLine(const std::string& text, const std::string& l) {
    return ("\r\n" + text).find("\r\n" + l + "\r\n") != std::string::npos;
  }
  // Like hasLine but without the trailing separator, so it matches any line that starts with l.
  static bool hasPrefix(const std::string& text, const std::string& l) {
    return ("\r\n" + text).find("\r\n" + l) != std::string::npos;
  }
  // Filled by each EXCTifReadHeader call made through read() or directly.
  std::string protocol;
  char oldSep = '.';
};

// Round trip: a 7x5 MONO image with title and note is exported, then read back. The tags written
// must be interpreted and reported line by line in the protocol.
TEST_F(TifReadTest, InterpretsTheTagsOfAnExport) {
  putImage(0, 7, 5, 1, "MONO", 0, 255, [](int x, int, int) { return x; });
  RMHeader[0].ComTitl = "Titel";
  RMHeader[0].ComNote = "Ab";
  EXCTifExport(RMMat[0], 0, file("e.tif"), -1, "");
  ASSERT_EQ(FIXErrCode, 0);
  EXCTifReadHeader(file("e.tif"), protocol, 0);
  EXPECT_EQ(FIXErrCode, 85);  // no world file
  EXPECT_EQ(TIFImageWidth, 7);
  EXPECT_EQ(TIFImageLength, 5);
  EXPECT_EQ(TIFTitle, "Titel");
  EXPECT_EQ(TIFSource, "Ab");  // four bytes stand in the entry
  EXPECT_EQ(TIFGenerationProgram, "Quorel 1.0.0");
  // One strip right after the 8-byte file header, and 35 bytes = 7 * 5 one-byte samples.
  EXPECT_EQ(TIFStripOffsets, std::vector<int32_t>{8});
  EXPECT_EQ(TIFStripByteCounts, std::vector<int32_t>{35});
  EXPECT_EQ(TIFResolutionUnit, 3);
  EXPECT_EQ(TIFSampleFormatCode, "uinte");
  EXPECT_EQ(TIFImageCount, 1);
  EXPECT_EQ(TIFHeader.ImgXXXX.lo, 7);
  EXPECT_EQ(TIFHeader.RadMode.trimmed(), "MONO");
  // The white level 255 is held in the header scaled by 10000.
  EXPECT_EQ(TIFHeader.RadWLev, 255 * 10000);
  // Six bytes, so the NUL after "Titel" is checked as well.
  EXPECT_EQ(TIFHeader.ComTitl.str().substr(0, 6), std::string("Titel\0", 6));
  // Each of these must be a complete protocol line: I-lines from the walk, tab-separated item
  // lines of the tag section, and the summary block.
  const char* lines[] = {
      "I204: Tag 0100 -- Bildzeilenzahl ermittelt:      7",
      "I232: Tag 0111 -- 1 StripOffsets ermittelt (Image 1).",
      "I224: Tag 010D -- Title ermittelt:              »Titel«",
      "I220: Tag 0106 -- PhotometricInterpretation erm.:1 (=SW/Lichtintensitätsnorm)",
      "I244: Tag 0115 -- SamplesPerPixel ermittelt:     1. Wird nicht weiter ausgewertet.",
      "I295: Tag 0153 -- Tiff Tag Sample Format erm.:   1 (=Unsigned integer)",
      "I272: Tag 0128 -- ResolutionUnit ermittelt:      3 (=Zentimeter)",
      "022        297      13B  Source              02 String      3\t»Ab«\t",
      "014        201      11A  XResolution         05 Ratio       1\t100\t",
      "001         45       FE                      03 Short       1\t0\t",
      "I200: Tag 00FE -- welches typischerweise am Anfang steht, entdeckt. Wert=0",
      "I608: 8-Bit-Samples. Datentyp Byte/0-255 eingestellt  ",
      "I632: Bildkompression geprüft:       1. Bild unkomprimiert. Geht so in Ordnung.",
      "I644: Photointerpretation ermittelt: 1. SW-Lichtintensitätsnorm.",
      "I400: ... Nullpointer auf nächster IFD-Adresse = Reguläres IFD-Kettenende. Übergang zu Pass 2",
      "I490: <Ende Pass 1 -- IFD(s) vollständig gelesen>",
      "I710: Orientation geprüft:           1. In Ordnung.",
      "I990: <Ende Pass 2 -- Alle gelesenen Tags interpretiert>",
      "I999: <Ende der IFD-Protokollierung>",
      "I681: Import ohne Worldfile; Referenzeinheit cm, Referenzmaßstab 1:1.",
      "No Errors detected",
      "NumberOfChannels:   1",
      "Spaltenzahl:        5",
      "Zeilenzahl:         7",
      "Datentyp:           BYTE    ",
      "Pixelgröße X/Y:               0.0100              0.0100",
      "Farbtabelle:        <nicht vorhanden>",
      "WorldFile in Use:   Falsch",
      "Ende Parserprotokoll.",
  };
  for (const char* l : lines) EXPECT_TRUE(hasLine(protocol, l)) << l << "\n" << protocol;
  EXPECT_EQ(protocol.find("FACSIMILE RECORDS"), std::string::npos);
  // 29 = three "\r\n" (6) + "Ende Parserprotokoll." (21) + "\r\n" (2), so the protocol closes with
  // three blank lines and then the last line.
  EXPECT_EQ(protocol.substr(protocol.size() - 29), "\r\n\r\n\r\nEnde Parserprotokoll.\r\n");
  EXPECT_EQ(status(), "TIF-Parser: Fertig.");
}

TEST_F(TifReadTest, ByteOrdersAndVersion) {
  // "MM" aborts with 61 before any section is written. Any other mark ("P5") gives 60.
  TiffBuilder mm = TiffBuilder::grey8(2, 2);
  mm.mark = "MM";
  read(mm);
  EXPECT_EQ(FIXErrCode, 61);
  EXPECT_EQ(status(), "TIF-Parser: Schwerer Fehler. Abbruch.");
  EXPECT_TRUE(hasLine(protocol, "Abort: Datei beginnt mit 4d4d(hex) = Motorola-Byteanordnung. Parser kann nur "
                                "4949(hex) = Intel-Byteanordnung und bricht ab."));
  // No SECTION heading means the abort came before the tag sections.
  EXPECT_EQ(protocol.find("SECTION"), std::string::npos);
  EXPECT_NE(TIFFailures.find("E!61: "), std::string::npos);

  TiffBuilder xx = TiffBuilder::grey8(2, 2);
  xx.mark = "P5";
  read(xx);
  EXPECT_EQ(FIXErrCode, 60);
  EXPECT_TRUE(hasLine(TIFFailures, "E!60: Datei beginnt mit 3550(hex), muss aber mit 4949(hex) losgehen. "
                                   "Parserabbruch. FIXLIB-Folgefehler 60."));
  // HPErrSubtext holds only the sentence, without the "E!60: " prefix and the trailing abort text.
  EXPECT_EQ(HPErrSubtext, "Datei beginnt mit 3550(hex), muss aber mit 4949(hex) losgehen");

  // A version other than 42 and 43 only warns; the walk goes on.
  TiffBuilder v44 = TiffBuilder::grey8(3, 2);
  // 44 is 2C hex, which the reader reports as a warning and then reads on.
  v44.version = 44;
  read(v44);
  EXPECT_EQ(FIXErrCode, 85);
  const std::string warning = "Tiff-Version (Bytes 3 und 4 der Datei) sind 2C(hex), sollten aber 002A(hex) sein.";
  // The same warning stands in both texts, as "W**3: " in TIFProtocol and as "Warning: " in the
  // returned protocol.
  EXPECT_TRUE(hasLine(TIFProtocol, "W**3: " + warning));
  EXPECT_TRUE(hasLine(protocol, "Warning: " + warning));
  EXPECT_EQ(TIFImageWidth, 3);

  // Version 43, a BigTIFF: its 8-byte pointers are never walked.
  TiffBuilder v43 = TiffBuilder::grey8(3, 2);
  v43.version = 43;
  read(v43);
  EXPECT_EQ(FIXErrCode, 146);
  EXPECT_EQ(status(), "TIF-Parser: Schwerer Fehler. Abbruch.");
  EXPECT_TRUE(hasLine(TIFFailures, "E!146: Tiff-Version 2B(hex) = BigTIFF mit 8-Byte-Zeigern. Parser kann nur "
                                   "002A(hex) = 4-Byte-Zeiger. Parserabbruch. FIXLIB-Folgefehler 146."));
  EXPECT_TRUE(hasLine(protocol, "Abort: Tiff-Version 2B(hex) = BigTIFF mit 8-Byte-Zeigern. Parser kann nur "
                                "002A(hex) = 4-Byte-Zeiger und bricht ab."));
  EXPECT_EQ(protocol.find("SECTION"), std::string::npos);
  EXPECT_EQ(TIFImageWidth, 1);  // nothing of the IFD was read
  // No IFD counted, matching the width never being read.
  EXPECT_EQ(TIFIfdCount, 0);
}

TEST_F(TifReadTest, TilesAreNamedAfterTheWalk) {
  // Each of the four tile tags alone marks the file as tiled: E!145 in both
  // protocols after the walk, which itself reads on; the error byte is the
  // world file's, as for compression.
  for (uint16_t tag : {322, 323, 324, 325}) {
    TiffBuilder b = TiffBuilder::grey8(4, 4);
    // A LONG tag of value 16 with a tile tag number is added to an otherwise plain strip image.
    b.longTag(tag, 16);
    read(b);
    EXPECT_EQ(FIXErrCode, 85) << tag;
    EXPECT_EQ(TIFTiled, -1) << tag;
    EXPECT_EQ(TIFImageWidth, 4) << tag;
    const std::string e = "E!145: Kacheln ermittelt (Tags 0142 bis 0145). Bild ist gekachelt statt in Streifen "
                          "abgelegt. FIXLIB-Folgefehler 145 bei Import.";
    EXPECT_TRUE(hasLine(TIFFailures, e)) << tag;
    EXPECT_TRUE(hasLine(TIFProtocol, e)) << tag;
    // Each tile tag is also listed as an unknown tag under its decimal number.
    EXPECT_TRUE(hasPrefix(TIFProtocol, "W293: Unbekanntes Tag:  " + std::to_string(tag) + "(dec)")) << tag;
  }
  // The next read starts untiled.
  read(TiffBuilder::grey8(4, 4));
  // TIFTiled and TIFFailures do not carry over from the tiled reads above.
  EXPECT_EQ(TIFTiled, 0);
  EXPECT_TRUE(TIFFailures.empty());
}

// Entries built by hand test how counts, signedness, rationals, floats and a 768-entry colour map
// are read, and how the map becomes a palette.
TEST_F(TifReadTest, ValuesCountsAndColourMap) {
  TiffBuilder b;
  b.add({256, 3, 0, ""});                                    // count 0 -> -9999
  b.add({257, 3, 1, TiffBuilder::u16s({40000})});             // SHORT above 32767, unsigned
  b.add({278, 3, 1, TiffBuilder::u16s({40000})});             // stays signed
  b.add({282, 5, 1, TiffBuilder::u32s({300, 0})});            // denominator 0 as 1
  b.add({283, 11, 1, TiffBuilder::u32s({0x40200000})});       // FLOAT 2.5
  b.add({286, 12, 1, std::string("\0\0\0\0\0\0\x04\x40", 8)});  // DOUBLE 2.5
  b.add({262, 3, 1, TiffBuilder::u16s({3})});
  b.add({258, 3, 1, TiffBuilder::u16s({8})});
  std::string cmap;
  std::vector<uint32_t> red = {4369, 384, 32768, 33024, 65535, 0, 256};
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < 256; ++i) cmap += TiffBuilder::u16s({c == 0 && i < 7 ? red[static_cast<size_t>(i)] : 512u * c});
  b.add({320, 3, 768, cmap});
  b.add({330, 4, 1, TiffBuilder::u32s({0})});
  read(b);
  EXPECT_EQ(TIFImageWidth, -9999);
  EXPECT_EQ(TIFImageLength, 40000);
  // Tag 278 is read as a signed SHORT, so 40000 becomes 40000 - 65536 = -25536, while tag 257
  // above keeps 40000.
  EXPECT_EQ(TIFRowsPerStrip, 40000 - 65536);
  EXPECT_EQ(TIFXResolution, 300);
  EXPECT_EQ(TIFYResolution, 2.5);
  EXPECT_EQ(TIFXStart, 2.5);
  // 769 slots are expected for the 768 map entries.
  ASSERT_EQ(TIFColorMap.size(), 769u);
  EXPECT_EQ(std::vector<int32_t>(TIFColorMap.begin(), TIFColorMap.begin() + 7),
            (std::vector<int32_t>{17, 1, 128, 128, 255, 0, 0}));
  EXPECT_EQ(TIFColorMap.back(), 0);
  EXPECT_EQ(TIFPaletteUsed, -1);
  // 4369 / 256 gives 17, and green 512 / 256 = 2 and blue 1024 / 256 = 4 appear in the next two
  // checks.
  EXPECT_EQ(TIFPalette[0][0], 17);
  EXPECT_EQ(TIFPalette[1][10], 2);
  EXPECT_EQ(TIFPalette[2][10], 4);
  // Photometric 3 with a colour map gives three channels.
  EXPECT_EQ(TIFChannels, 3);
  EXPECT_TRUE(hasLine(TIFProtocol, "W130: Tag 1 hat weniger 0 Elemente, was nur ab 2. IFD unverdächtig ist ..."));
  EXPECT_TRUE(hasLine(TIFProtocol, "I726: Farbtabelle eines RGB-Palettenbildes mit 256 Farben übernommen."));
  EXPECT_EQ(TIFProtocol.find("W725"), std::string::npos);
  EXPECT_TRUE(hasLine(TIFProtocol, "I292: Tag 0140 -- Color Map ermittelt."));
  // Tag 330 is unknown to the reader: decimal, hex and first value, followed by an I293 comment
  // line for it.
  EXPECT_TRUE(hasLine(TIFProtocol, "W293: Unbekanntes Tag:  330(dec)\t14A(hex)\t1. Wert: 0"));
  EXPECT_TRUE(hasLine(TIFProtocol, "I293: Kommentar zu Tag   330 »Adobe Photoshop iSubIFDo«.          "));
  EXPECT_TRUE(hasLine(protocol, "Farbtabelle:        "));
  // The palette listing shows entry 000 as red 17, green 2, blue 4.
  EXPECT_TRUE(hasLine(protocol, "               000:           17           2           4"));
  // The item table of the colour map.
  EXPECT_NE(protocol.find("   140  ColorMap            03 Short     768\t\r\n\t[Begin of Item Table]\r\n4369\t384\t-32768\t-32512\t-1\t0\t256\t0\t\r\n"),
            std::string::npos)
      << protocol;
  EXPECT_NE(protocol.find("\r\n....    ....    ....    ....    ....    ....    ....    ....\r\n\t[End of Item Table]\r\n"),
            std::string::npos);
  // A palette image without a colour map in the next file: grey ramp.
  TiffBuilder g;
  g.shortTag(262, 3).shortTag(258, 8);
  read(g);
  EXPECT_EQ(TIFPaletteUsed, -1);
  EXPECT_EQ(TIFPalette[0][0], 0);
  // Without a map, each channel of entry i holds i, so entry 200 is 200.
  EXPECT_EQ(TIFPalette[2][200], 200);
}

// Each case sets bits per sample, sample format, photometric and compression 5. It expects its
// protocol line, the data type, RadMode and band count in the header, and an E!62 for the
// compression every time.
TEST_F(TifReadTest, SampleFormatsAndPhotometrics) {
  struct Case {
    uint32_t bits, format, photometric;
    const char* line;
    const char* dtype;
    const char* mode;
    int bands;
  } cases[] = {
      {8, 1, 0, "I640: Photointerpretation ermittelt: 0. SW-Druckfarbnorm.", "BYTE", "MONO", 1},
      {4, 2, 1, "W606: TifTagSampleFormat ist weder Unsigned noch Void, 4 Bit/Sample werden aber immer in Byte importiert. ", "BYTE", "MONO", 1},
      {8, 2, 1, "W608: TifTagSampleFormat ist weder Unsigned noch leer, 8 Bit/Sample werden aber immer in Byte importiert. ", "BYTE", "MONO", 1},
      {16, 3, 2, "I610: 16-Bit-Minifloat-Samples. Datentyp Single/0.0000-1.0000 eingestellt", "SINGLE", "RGB", 3},
      {16, 2, 1, "W610: TifTagSampleFormat weder Unsigned noch Float noch leer. Es wird Char angenommen.", "CHAR", "MONO", 1},
      {32, 1, 5, "W612: TifTagSampleFormat weder Unsigned noch Float noch leer. 32 Bit/Sample werden aber immer float importiert.", "SINGLE", "CMYK", 4},
      {12, 1, 4, "E!63: BitsPerSample ermittelt:       12. Lediglich 1, 4, 8, 16 oder 32 zulässig. FIXLIB-Folgefehler 63 bei Import.", "BYTE", "MONO (Tr", 1},
      {8, 1, 7, "I608: 8-Bit-Samples. Datentyp Byte/0-255 eingestellt  ", "BYTE", "MONO", 1},
  };
  for (const Case& c : cases) {
    TiffBuilder b = TiffBuilder::grey8(2, 2);
    b.shortTag(258, c.bits).shortTag(339, c.format).shortTag(262, c.photometric).shortTag(259, 5);
    read(b);
    EXPECT_TRUE(hasLine(TIFProtocol, c.line)) << c.line << "\n" << TIFProtocol;
    // The report names the sample format in words.
    static const char* const kFormatWords[] = {"", " (=Unsigned integer)", " (=Two's complement signed integer)",
                                               " (=IEEE float)"};
    const std::string i295 = "I295: Tag 0153 -- Tiff Tag Sample Format erm.:   " + std::to_string(c.format) +
                             kFormatWords[c.format];
    EXPECT_TRUE(hasLine(TIFProtocol, i295)) << i295 << "\n" << TIFProtocol;
    EXPECT_EQ(TIFHeader.ImgDTyp.trimmed(), c.dtype) << c.line;
    EXPECT_EQ(TIFHeader.RadMode.trimmed(), c.mode) << c.line;
    EXPECT_EQ(TIFHeader.ImgNofB.lo, c.bands) << c.line;
    EXPECT_TRUE(hasPrefix(TIFFailures, "E!62: Bildkompression geprüft:       5.")) << TIFFailures;
  }
  // No line of the protocol starts with I720 in the last case.
  EXPECT_TRUE(hasPrefix(TIFProtocol, "I720") == false);
}

TEST_F(TifReadTest, EndsOfPassOne) {
  // More than 8 unrecognisable entries in a row.
  TiffBuilder lost;
  // Ten type-9 entries in a row count as unrecognisable, and more than eight end pass 1 as a lost
  // chain.
  for (int k = 0; k < 10; ++k) lost.add({static_cast<uint16_t>(400 + k), 9, 1, "A"});
  read(lost);
  EXPECT_TRUE(hasLine(TIFProtocol, "I497: <Ende Pass 1 -- IFD-Kette ist wahrscheinlich verloren gegangen>"));
  // The walk still leaves a multi-line protocol.
  EXPECT_EQ(std::count(protocol.begin(), protocol.end(), '\n') > 0, true);
  // Uninterpreted tags of a read type never count.
  TiffBuilder known;
  // Twelve unknown SHORT tags are of a read type and do not trigger that end.
  for (int k = 0; k < 12; ++k) known.add({static_cast<uint16_t>(400 + k), 3, 1, TiffBuilder::u16s({1})});
  read(known);
  EXPECT_TRUE(hasLine(TIFProtocol, "I490: <Ende Pass 1 -- IFD(s) vollständig gelesen>"));
  // A 513th entry over two IFDs.
  TiffBuilder many;
  // 300 entries, one StripOffsets, then 300 more in a second IFD: the walk stops at 512 tags
  // before reaching the last ones.
  for (int k = 0; k < 300; ++k) many.add({static_cast<uint16_t>(400 + k), 3, 1, TiffBuilder::u16s({1})});
  many.longTag(273, 0);
  many.nextIfd();
  for (int k = 0; k < 300; ++k) many.add({static_cast<uint16_t>(400 + k), 3, 1, TiffBuilder::u16s({1})});
  // Answers the "Mehrere IFDs" question with Yes. The next check shows it is asked once.
  h->answerBox("Mehrere IFDs", platform::kIdYes);
  read(many);
  EXPECT_TRUE(hasLine(TIFProtocol, "I498: <Ende Pass 1 -- 512 Tags aus den IFD(s) gelesen>"));
  ASSERT_EQ(h->boxes().size(), 1u);
  EXPECT_EQ(h->boxes()[0].prompt,
            "In der Datei gibt es mehrere IFDs. Soll nach dem 1. IFD auf das nächste IFD vorpositioniert werden?");
  // No after a StripOffsets tag ends the walk regularly.
  h->answerBox("Mehrere IFDs", platform::kIdNo);
  TiffBuilder two = TiffBuilder::grey8(2, 2);
  // The second IFD holds only a width of 99.
  two.nextIfd().longTag(256, 99);
  read(two);
  // With No, the first IFD's width 2 stands.
  EXPECT_EQ(TIFImageWidth, 2);
  EXPECT_TRUE(hasLine(TIFProtocol, "I490: <Ende Pass 1 -- IFD(s) vollständig gelesen>"));
  // Yes reads the second, whose tags win.
  h->answerBox("Mehrere IFDs", platform::kIdYes);
  read(two);
  // With Yes, the second IFD is walked and its width overwrites the first.
  EXPECT_EQ(TIFImageWidth, 99);
  EXPECT_EQ(TIFIfdCount, 2);
}

TEST_F(TifReadTest, FacsimilesOnAndOff) {
  TiffBuilder b = TiffBuilder::grey8(2, 2);
  // Three GeoTIFF tags and one private tag 40000; none of the four is interpreted, so with facs on
  // each becomes a facsimile.
  b.add({34735, 3, 4, TiffBuilder::u16s({1, 1, 0, 7})});
  b.add({33550, 12, 1, std::string("\0\0\0\0\0\0\x04\x40", 8)});
  b.add({34737, 2, 7, std::string("WGS 84\0", 7)});
  b.add({40000, 3, 1, TiffBuilder::u16s({5})});
  read(b, -1);
  EXPECT_EQ(TIFFacsTotal, 4);
  // Tag numbers are stored as int16, so 34735 is compared after a cast back to unsigned.
  EXPECT_EQ(static_cast<uint16_t>(TIFFacsTag[1]), 34735);
  // Facsimile arrays are indexed from 1, in the order the tags are read.
  EXPECT_EQ(TIFFacsValues[1], (std::vector<double>{1, 1, 0, 7}));
  EXPECT_EQ(TIFFacsValues[2], std::vector<double>{2.5});
  // The stored string drops the NUL that the count of 7 includes.
  EXPECT_EQ(TIFFacsString[3], "WGS 84");
  EXPECT_TRUE(hasLine(TIFProtocol, "I481: Unbekanntes numerisches Tag faksimiliert. ItemCounter=4"));
  EXPECT_TRUE(hasLine(TIFProtocol, "I480: Unbekanntes String-Tag faksimiliert. ItemCounter=7"));
  EXPECT_NE(protocol.find("FACSIMILE RECORDS\r\n-----------------\r\n\r\nFaksimilierte Tags: 4"), std::string::npos);
  EXPECT_EQ(TIFFacsimileText.rfind("Faksimilierte Tags: 4\r\n", 0), 0u);
  // Off: the store stays.
  TiffBuilder c = TiffBuilder::grey8(2, 2);
  read(c, 0);
  // Reading with facs 0 neither clears nor adds, so the count of 4 from the first read remains.
  EXPECT_EQ(TIFFacsTotal, 4);
}

TEST_F(TifReadTest, WorldFileIsApplied) {
  // World file: pixel size 2 and -2, no rotation, origin 100 and 200.
  tiftest::writeBytes(file("w.tfw"), "2\n0\n0\n-2\n100\n200\n");
  read(TiffBuilder::grey8(3, 2), 0, "w.tif");
  EXPECT_EQ(FIXErrCode, 0);
  // The origin X 100 and north Y 200 appear scaled by 10000 as 1000000 and 2000000.
  EXPECT_EQ(TIFHeader.GeoSWPX, 1000000);
  EXPECT_EQ(TIFHeader.GeoSWPY, 1980000);
  EXPECT_EQ(TIFHeader.GeoNEPX, 1040000);
  EXPECT_EQ(TIFHeader.GeoNEPY, 2000000);
  EXPECT_EQ(TIFHeader.GeoNUni.trimmed(), "M");
  EXPECT_EQ(TIFHeader.GeoScaX, 1000000);
  EXPECT_TRUE(hasLine(protocol, "I681: Worldfile in Bildgeometrie importiert; Referenzeinheit m, Referenzmaßstab 1:100."));
  EXPECT_TRUE(hasLine(protocol, "WorldFile in Use:   Wahr"));
  // ResolutionUnit 1 like inches: 254 per unit gives 0.01 cm.
  TiffBuilder r = TiffBuilder::grey8(3, 2);
  // X resolution 254/1, Y resolution 0/1, ResolutionUnit 1, with no world file.
  r.add({282, 5, 1, TiffBuilder::u32s({254, 1})}).add({283, 5, 1, TiffBuilder::u32s({0, 1})}).shortTag(296, 1);
  read(r);
  EXPECT_EQ(TIFHeader.GeoSWPX, 100);
  EXPECT_EQ(TIFHeader.GeoSWPY, 1000);
}

// The parser is run as a command through Squeeze. The file comes from the scripted open dialog,
// and the protocol is shown in a locked monospaced text window.
TEST_F(TifReadTest, ParserCommands) {
  TiffBuilder b = TiffBuilder::grey8(2, 2);
  // One unknown tag, so with the "/Facs" command exactly one facsimile is recorded.
  b.add({40000, 3, 1, TiffBuilder::u16s({5})});
  tiftest::writeBytes(file("p.tif"), b.bytes());
  std::string name = "Tiff-Parser/Facs", type = "NIL", s1, s2;
  int32_t i1 = 0, i2 = 0, i3 = 0, i4 = 0;
  double r1 = 0, r2 = 0;
  h->answerOpen(file("p.tif"));
  Squeeze(name, type, i1, i2, i3, i4, r1, r2, s1, s2);
  EXPECT_EQ(FIXErrCode, 0);  // no world file is no failure here
  ASSERT_EQ(hf.textWindowShows.size(), 1u);
  const auto& shown = hf.textWindowShows[0].first;
  EXPECT_EQ(shown.caption, "Tiff-Parserprotokoll");
  EXPECT_EQ(shown.helpPage, "Das Tiff-Dateiformat");
  EXPECT_TRUE(shown.monospaced && shown.locked);
  EXPECT_NE(shown.text.find("Unknown Tags Facsimile: On"), std::string::npos);
  EXPECT_EQ(TIFFacsTotal, 1);
  // After the command TIFProtocol is left empty.
  EXPECT_EQ(TIFProtocol, "");
  EXPECT_EQ(h->dialogs().back().request.title, "Tiff-Parser");

  // A copy of the same image with "MM" aborts, yet its protocol window is still shown.
  TiffBuilder mm = b;
  mm.mark = "MM";
  tiftest::writeBytes(file("m.tif"), mm.bytes());
  name = "Tiff-Parser";
  h->answerOpen(file("m.tif"));
  Squeeze(name, type, i1, i2, i3, i4, r1, r2, s1, s2);
  EXPECT_EQ(FIXErrCode, 61);
  ASSERT_EQ(hf.textWindowShows.size(), 2u);
  EXPECT_NE(hf.textWindowShows[1].first.text.find("Abort: "), std::string::npos);

  // A folder and a file the system refuses to open: the file fault stands,
  // and there is no protocol to show.
  h->refuseOpen(file("p.tif"), EACCES);
  // A folder and a refused file both give FIXErrCode 86, with FIXErrNumber 75 for the folder and
  // 70 for the file. The window count stays at 2, so no protocol is shown.
  for (const auto& [path, fault] : {std::pair{dir.string(), 75}, std::pair{file("p.tif"), 70}}) {
    h->answerOpen(path);
    Squeeze(name, type, i1, i2, i3, i4, r1, r2, s1, s2);
    EXPECT_EQ(FIXErrCode, 86) << path;
    EXPECT_EQ(FIXErrNumber, fault) << path;
    EXPECT_EQ(hf.textWindowShows.size(), 2u) << path;
  }

  // Cancelling the open dialog gives 91 and a log line instead of a protocol.
  h->cancelDialog();
  Squeeze(name, type, i1, i2, i3, i4, r1, r2, s1, s2);
  EXPECT_EQ(FIXErrCode, 91);
  EXPECT_NE(std::find(hf.text2.log.begin(), hf.text2.log.end(), "Tiff-Parser abgebrochen"), hf.text2.log.end());
}

// Every hostile file ends with a code and a protocol, and reads nothing
// beyond the file.
TEST_F(TifReadTest, HostileHeaders) {
  std::vector<std::pair<std::string, std::string>> files;
  // Builds a 4x3 grey file, applies the builder edit, and stores the bytes. Several cases then
  // patch files.back() directly.
  auto lying = [&](const char* name, auto edit) {
    TiffBuilder b = TiffBuilder::grey8(4, 3);
    edit(b);
    files.emplace_back(name, b.bytes());
  };
  lying("ifd_negative", [](TiffBuilder& b) { b.pixels.clear(); });
  // The first-IFD pointer at byte 4 is set to 0x80000000, which is negative as a signed 32-bit
  // offset.
  files.back().second.replace(4, 4, TiffBuilder::u32s({0x80000000u}));
  lying("ifd_beyond", [](TiffBuilder&) {});
  // The pointer is set far beyond the end of the file.
  files.back().second.replace(4, 4, TiffBuilder::u32s({1000000}));
  lying("ifd_loop", [](TiffBuilder&) {});
  {
    std::string& s = files.back().second;
    // The IFD sits at the offset stored at byte 4. Its next-IFD pointer follows the 2-byte entry
    // count and n 12-byte entries, and is set back to the IFD itself.
    const uint32_t at = tiftest::le32(s, 4);
    const uint32_t n = tiftest::le16(s, at);
    s.replace(at + 2 + 12 * n, 4, TiffBuilder::u32s({at}));
  }
  // Only the low 16 bits fit the entry count: 0, 0xFFFF, 0x10001 becomes 1, and 0x7FFFFFFF becomes
  // 0xFFFF.
  for (uint32_t count : {0u, 0xFFFFu, 0x10001u, 0x7FFFFFFFu}) {
    lying("count", [](TiffBuilder&) {});
    std::string& s = files.back().second;
    s.replace(tiftest::le32(s, 4), 2, TiffBuilder::u16s({count & 0xFFFF}));
  }
  // Entries given no data but a fifth field of 0x80000000 or 5000000, with counts up to 65536
  // colour-map values.
  lying("value_negative", [](TiffBuilder& b) { b.add({320, 3, 768, "", 0x80000000}); });
  lying("value_beyond", [](TiffBuilder& b) { b.add({320, 3, 65536, "", 5000000}); });
  // A DOUBLE facsimile claiming 0x7FFFFFFF values, and 60000 strip offsets in a small file.
  lying("count_huge", [](TiffBuilder& b) { b.add({34735, 12, 0x7FFFFFFF, "", 8}); });
  lying("strips_beyond", [](TiffBuilder& b) { b.add({273, 4, 60000, "", 8}); });
  // Widths of 0, a value negative as int32, 262145, and the largest int32.
  for (uint32_t w : {0u, 0xFFFFD8F1u, 262145u, 0x7FFFFFFFu}) lying("width", [w](TiffBuilder& b) { b.longTag(256, w); });
  // Every truncation of a 300-byte file.
  TiffBuilder big = TiffBuilder::grey8(10, 10);
  big.text(270, "Beschreibung").add({34735, 3, 8, TiffBuilder::u16s({1, 1, 0, 1, 2, 3, 4, 5})});
  std::string whole = big.bytes();
  // The built file is zero-padded to 300 bytes, and every prefix from 0 to 300 bytes becomes its
  // own case.
  whole.resize(300, '\0');
  for (size_t n = 0; n <= whole.size(); ++n) files.emplace_back("cut" + std::to_string(n), whole.substr(0, n));

  // The multiple-IFD question is answered Yes, so looping and overlong chains are followed.
  h->answerBox("Mehrere IFDs", platform::kIdYes, 1000);
  for (const auto& [name, bytes] : files) {
    // Each hostile file is read with facsimiles off and on.
    for (int16_t facs : {int16_t{0}, int16_t{-1}}) {
      const std::string path = file("h.tif");
      tiftest::writeBytes(path, bytes);
      EXCTifReadHeader(path, protocol, facs);
      // Only the codes 85, 60 and 86 are accepted, and every run writes at least the protocol
      // title.
      EXPECT_TRUE(FIXErrCode == 85 || FIXErrCode == 60 || FIXErrCode == 86) << name << " " << int(FIXErrCode);
      EXPECT_NE(protocol.find("QUOREL -- TIFF-IMPORT"), std::string::npos) << name;
      // Only a run ending in 85 reaches the closing line.
      if (FIXErrCode == 85) {
        EXPECT_NE(protocol.find("Ende Parserprotokoll."), std::string::npos) << name;
      }
      // Bounds on what was stored: facsimile values at most the file size plus 1, and strip
      // offsets at 4 bytes each at most the file size plus 4.
      int64_t values = 0;
      for (const auto& v : TIFFacsValues) values += static_cast<int64_t>(v.size());
      EXPECT_LE(values, static_cast<int64_t>(bytes.size()) + 1) << name;
      EXPECT_LE(static_cast<int64_t>(TIFStripOffsets.size()) * 4, static_cast<int64_t>(bytes.size()) + 4) << name;
    }
  }
}

// ---- outside judges -------------------------------------------------------------

class TifReadJudgeTest : public TifReadTest {
 protected:
  // Declares the Python modules osgeo.gdal and numpy and the tools tiffdump and gdalinfo that this
  // fixture's tests rely on.
  void SetUp() override {
    TifReadTest::SetUp();
    QUOREL_NEED_JUDGES(.python = {"osgeo.gdal", "numpy"}, .tools = {"tiffdump", "gdalinfo"});
  }
};

// A GDAL-made GeoTIFF is read with facsimiles on, and each tiffdump entry must have a matching
// item line in the protocol.
TEST_F(TifReadJudgeTest, SectionBAgreesWithTiffdump) {
  const std::string src = file("g.tif");
  // Writes a 9x7 three-band UInt16 pixel-interleaved image with a geotransform, EPSG 25832 and a
  // document name.
  tiftest::python(
      "import sys\n"
      "from osgeo import gdal, osr\n"
      "import numpy as np\n"
      "ds = gdal.GetDriverByName('GTiff').Create(sys.argv[1], 9, 7, 3, gdal.GDT_UInt16, ['INTERLEAVE=PIXEL'])\n"
      "ds.SetGeoTransform([3500000, 2.5, 0, 5300000, 0, -2.5])\n"
      "s = osr.SpatialReference(); s.ImportFromEPSG(25832); ds.SetProjection(s.ExportToWkt())\n"
      "ds.SetMetadataItem('TIFFTAG_DOCUMENTNAME', 'Testbild')\n"
      "[ds.GetRasterBand(b + 1).WriteArray(np.full((7, 9), b, np.uint16)) for b in range(3)]\n"
      "ds = None\n",
      {src});
  ASSERT_TRUE(tiftest::exists(src));
  EXCTifReadHeader(src, protocol, -1);
  const std::string dump = tiftest::run({"tiffdump", src});
  // Each tiffdump entry "Name (tag) TYPE (type) count<...>" has an item line with tag, type and count.
  const std::regex entry(R"(^(?:(\d+) \(0x[0-9a-f]+\)|\S+ \((\d+)\)) \S+ \((\d+)\) (\d+)<)");
  size_t entries = 0;
  std::istringstream lines(dump);
  for (std::string l; std::getline(lines, l);) {
    std::smatch m;
    if (!std::regex_search(l, m, entry)) continue;
    const uint32_t tag = static_cast<uint32_t>(std::stoul(m[1].matched ? m[1].str() : m[2].str()));
    char want[64];
    // Item lines start with the tag in hex, right-aligned in 6 columns and followed by two spaces;
    // for 320 that is "   140  ".
    std::snprintf(want, sizeof want, "%6X  ", tag);
    const size_t item = protocol.find(want);
    ASSERT_NE(item, std::string::npos) << l;
    // After those 8 columns and a 20-column name, 16 characters follow, such as "03 Short
    // 768": a two-digit type, then the count right-aligned in the last 6.
    const std::string rest = protocol.substr(item + 8 + 20, 16);
    char type[8];
    std::snprintf(type, sizeof type, "%02d", std::stoi(m[3].str()));
    EXPECT_EQ(rest.substr(0, 2), type) << l << " | " << rest;
    EXPECT_EQ(rest.substr(10, 6), std::string(6 - m[4].str().size(), ' ') + m[4].str()) << l << " | " << rest;
    ++entries;
  }
  EXPECT_GE(entries, 12u);
  // "Directory 0: offset " is 20 characters, and the number runs to the next space.
  const size_t d0 = dump.find("Directory 0: offset ");
  ASSERT_NE(d0, std::string::npos);
  const std::string offset = dump.substr(d0 + 20, dump.find(' ', d0 + 20) - d0 - 20);
  EXPECT_TRUE(hasLine(protocol, "IFD Address:        " + offset)) << offset;

  // The GeoTIFF tags travel with the facsimiles into an export of that size.
  EXPECT_GE(TIFFacsTotal, 3);
  // An export of the same 9x7 size with OPTExpWorMod set to 2 must carry the recorded facsimiles,
  // so GDAL sees the same geotransform and authority code in both files.
  putImage(0, 9, 7, 1, "MONO", 0, 255, [](int, int, int) { return 1; });
  OPTExpWorMod = 2;
  EXCTifExport(RMMat[0], 0, file("x.tif"), -1, "");
  ASSERT_EQ(FIXErrCode, 0);
  // Uses GDAL to print a file's geotransform and the authority code of its spatial reference.
  auto geo = [](const std::string& path) {
    return tiftest::python(
        "import sys\nfrom osgeo import gdal\nds = gdal.Open(sys.argv[1])\n"
        "print(ds.GetGeoTransform())\nprint(ds.GetSpatialRef().GetAuthorityCode(None))",
        {path});
  };
  EXPECT_EQ(geo(file("x.tif")), geo(src));
  // The source itself must report 25832, so the equality above is not met by two empty answers.
  EXPECT_NE(geo(src).find("25832"), std::string::npos) << geo(src);
}

}  // namespace

namespace {

// What the export writes, the reader reads back: short values and texts from
// the entry, FLOAT and DOUBLE as IEEE values.
TEST_F(TifReadTest, FacsimilesSurviveExportAndRead) {
  // A 2x2 image is exported with six appended facsimiles, and the read-back values must match.
  putImage(0, 2, 2, 1, "MONO", 0, 255, [](int, int, int) { return 1; });
  // Tag numbers above 32767 are passed as int16 by subtracting 65536. The types are SHORT, ASCII
  // of count 3 for "ab", two FLOATs, one DOUBLE, one RATIONAL, and a LONG with count 0.
  EXCTifFacsimileAppend(static_cast<int16_t>(40000 - 65536), 3, 1, "", {-5});
  EXCTifFacsimileAppend(static_cast<int16_t>(40001 - 65536), 2, 3, "ab", {});
  EXCTifFacsimileAppend(static_cast<int16_t>(40002 - 65536), 11, 2, "", {1.5, -0.25});
  EXCTifFacsimileAppend(static_cast<int16_t>(40003 - 65536), 12, 1, "", {1e100});
  EXCTifFacsimileAppend(static_cast<int16_t>(40004 - 65536), 5, 1, "", {0.125});
  EXCTifFacsimileAppend(static_cast<int16_t>(40005 - 65536), 4, 0, "", {});
  EXCTifExport(RMMat[0], 0, file("f.tif"), -1, "");
  ASSERT_EQ(FIXErrCode, 0);
  EXCTifReadHeader(file("f.tif"), protocol, -1);
  // Indices follow the order of appending, from 1.
  ASSERT_EQ(TIFFacsTotal, 6);
  EXPECT_EQ(TIFFacsValues[1], std::vector<double>{-5});
  EXPECT_EQ(TIFFacsString[2], "ab");
  EXPECT_EQ(TIFFacsValues[3], (std::vector<double>{1.5, -0.25}));
  // 1e100 only survives as a DOUBLE, and 0.125 comes back exactly from its rational.
  EXPECT_EQ(TIFFacsValues[4], std::vector<double>{1e100});
  EXPECT_EQ(TIFFacsValues[5], std::vector<double>{0.125});
  EXPECT_EQ(TIFFacsCount[6], 0);
  // The tiffinfo check runs only when that tool is present.
  if (QUOREL_HAVE_JUDGES(.tools = {"tiffinfo"})) {
    judge::Options o;
    o.errorsInAnswer = true;
    const judge::Verdict v = judge::run({"tiffinfo", file("f.tif")}, o);
    // libtiff ends with 1 over the entry of count 0 written on purpose above,
    // and says so; any other end is the judge's failure.
    const bool onlyTheEmptyEntry = v.status != -1 && WIFEXITED(v.status) && WEXITSTATUS(v.status) == 1 &&
                                   v.out.find("Null count for \"Tag 40005\"") != std::string::npos;
    EXPECT_TRUE(v.exitedCleanly() || onlyTheEmptyEntry) << v.failure() << "\nits output:\n" << v.out;
    const std::string& info = v.out;
    // Besides the exit status, no "Error" may appear in tiffinfo's output.
    EXPECT_EQ(info.find("Error"), std::string::npos) << info;
  }
}

}  // namespace
