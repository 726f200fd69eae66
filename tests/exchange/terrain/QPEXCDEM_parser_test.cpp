// The USGS DEM header reader and its protocol, and the "Dem-Parser" command.
#include <algorithm>

#include "dem_test_util.h"
#include "exchange_test_util.h"
#include "platform/locale.h"

namespace {

using demtest::buildDem;
using demtest::DemSpec;
using exchangetest::ExchangeTest;

class DemParserTest : public ExchangeTest {
 protected:
  // The tests switch the decimal separator to a comma, so it is put back to '.' here, before the
  // base teardown, so that the next test's protocol numbers again use a dot.
  void TearDown() override {
    platform::setDecimalSeparator('.');
    ExchangeTest::TearDown();
  }
  // Reads a file made from spec (the header records only) and returns the protocol lines.
  std::vector<std::string> parse(DemSpec s) {
    // Only the first 2048 bytes are written: the A-header record and the record that begins with
    // the first B-header. One written profile is enough to build those two records.
    s.writtenProfiles = 1;
    writeFile("p.dem", buildDem(s).substr(0, 2048));
    // The reader fills DEMProtocolText and the DEM globals checked below; crlfLines splits the
    // protocol at its CRLF line ends.
    EXCDemReadHeader(file("p.dem"));
    return crlfLines(DEMProtocolText);
  }
  // Returns the text after the first line that starts with label. If no line matches, it returns a
  // marker, so a missing line shows in the failure message instead of as an empty match.
  static std::string after(const std::vector<std::string>& lines, const std::string& label) {
    for (const std::string& l : lines)
      if (l.compare(0, label.size(), label) == 0) return l.substr(label.size());
    return "<missing " + label + ">";
  }
  static bool hasLine(const std::vector<std::string>& lines, const std::string& l) {
    return std::find(lines.begin(), lines.end(), l) != lines.end();
  }
};

// Corners are in arcseconds, and the default west edge is 28800 (8°). Setting both east corners to
// 32400 (9°) makes the east–west extent 1°. Spread over 1201 profiles, that gives a DEMPixelSize
// of 1/1201.
TEST_F(DemParserTest, GeographicDemGivesTheFullProtocolWithoutWarnings) {
  DemSpec s;
  s.length = 1201;
  s.profiles = 1201;
  s.corners[4] = s.corners[6] = 32400;
  const auto lines = parse(s);
  ASSERT_EQ(FIXErrCode, 0) << DEMProtocolText;
  ASSERT_GT(lines.size(), 20u);
  // The protocol opens with an empty line, then the title and its 67-character underline.
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "QUOREL -- DEM-IMPORT: FILE HEADER INPUT AND INTERPRETATION PROTOCOL");
  EXPECT_EQ(lines[2], std::string(67, '='));
  EXPECT_EQ(lines[4], "Filename:               " + file("p.dem"));
  EXPECT_EQ(lines[7], "1. PROTOKOLLIERUNG A-HEADER (IN RECORD 1)");
  EXPECT_EQ(lines[8], std::string(41, '-'));
  for (const char* l : {"2. PROTOKOLLIERUNG 1. B-HEADER (AM ANFANG VON RECORD 2)", "3. EINIGE A-HEADER PRÜFUNGEN",
                        "4. EINIGE PRÜFUNGEN DES 1. B-HEADERS", "5. DATENINTERPRETATION",
                        "I190: Old format and stops here. -- Quorel also. (Quorel ebenfalls)",
                        "I405: Element  5 (Reference System) ist korrekterweise 0 (Geographic)",
                        "I408: Element  8 (Horizontaleinheit) ist korrekterweise 3 (Arcsec)",
                        "I409: Element  9 (Höheneinheit) ist korrekterweise 2 (Meter)",
                        "I416: Element 16(1) (Dimension m) ist korrekterweise 1, also 1 Profil pro Zeile",
                        "I501: Element  1(1) (Row/Col-Ident) ist korrekterweise 1",
                        "I502: Element  1(2) (Row/Col-Ident) ist korrekterweise 1",
                        "I504: Element  2(1) (Dimension n) ist korrekterweise 1, also 1 Profil pro Zeile",
                        "I506: Element  4 (Basishöhe) ist korrekterweise Null",
                        "I618: Element 8 ist 3 (Arcsec). Das ist richtig.", "Ende Parserprotokoll."})
    EXPECT_TRUE(hasLine(lines, l)) << l;
  // A leading "W" marks a warning line, so none may appear for this well-formed header.
  for (const std::string& l : lines) EXPECT_NE(l.substr(0, 1), "W") << l;
  EXPECT_EQ(lines.back(), "Ende Parserprotokoll.");
  EXPECT_EQ(DEMProtocolText.substr(DEMProtocolText.size() - 2), "\r\n");
  EXPECT_EQ(DEMNofColumns, 1201);
  EXPECT_EQ(DEMNofLines, 1201);
  EXPECT_DOUBLE_EQ(DEMPixelSize, 1.0 / 1201);
  EXPECT_EQ(after(lines, "I612: ... W-Rand (Grad):          "), "8");
  EXPECT_EQ(after(lines, "I612: ... N-Rand (Grad):          "), "48");
}

TEST_F(DemParserTest, SectionOneLabelsFormsAndTheFileNameOnFourLines) {
  DemSpec s;
  // The name is 130 characters, and "\xe4" is a single byte that the protocol shows as "ä".
  // Element 1 is printed in 40-character pieces: 39 'a' plus 'ä', then the b's, then the c's. The
  // fourth line holds the ten d's plus ten blanks, so the field is 140 characters wide.
  s.fileName = std::string(39, 'a') + "\xe4" + std::string(40, 'b') + std::string(40, 'c') + std::string(10, 'd');
  s.patchA = [](std::string& a) {
    // Offset 169 is P01, written as 0.36D+04, which must read as 3600.
    demtest::put(a, 169, "                0.36D+04");  // P01 read with the D exponent
    // A blank P02 reads as 0.
    demtest::put(a, 193, std::string(24, ' '));         // P02 blank
    // P03 is printed with eight decimals, so -0.123456789 appears as -0,12345679.
    demtest::put(a, 217, demtest::r24(-0.123456789));
    // Offset 817 is element 15's X, and 1.5D+02 must read as 150.
    demtest::put(a, 817, "     1.5D+02");
  };
  // With a comma separator, every protocol number prints with a comma, as in 3600,0000.
  platform::setDecimalSeparator(',');
  const auto lines = parse(s);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(lines[10], "I101: Element  1 (Filename)        : »" + std::string(39, 'a') + "ä«");
  EXPECT_EQ(lines[11], "                                     »" + std::string(40, 'b') + "«");
  EXPECT_EQ(lines[12], "                                     »" + std::string(40, 'c') + "«");
  EXPECT_EQ(lines[13], "                                     »" + std::string(10, 'd') + std::string(10, ' ') + "«");
  EXPECT_EQ(lines[14], "I102: Element  2 (Origin Code)     : »    «");
  EXPECT_EQ(lines[15], "I103: Element  3 (DEM Level)       :  1");
  EXPECT_EQ(lines[18], "I106: Element  6 (ZoneInGr Code)   :  0");
  EXPECT_EQ(lines[19], "I106: Element  7 (Projection P01)  :  3600,0000");
  EXPECT_EQ(lines[20], "                            (P02)  :  0,0000");
  EXPECT_EQ(lines[21], "                            (P03)  :  -0,12345679");
  EXPECT_EQ(lines[33], "                            (P15)  :  0,0000");
  EXPECT_EQ(lines[34], "I108: Element  8 (Planimetric Unit):  3");
  EXPECT_EQ(lines[37], "I111: Element 11 (Bound Quad P01)  :  " + std::string(14, ' ') + "28800,0000");
  EXPECT_EQ(lines[44], "                            (P08)  :  " + std::string(13, ' ') + "169200,0000");
  EXPECT_EQ(lines[45], "I112: Element 12 (Min Max El/Min)  :  " + std::string(16, ' ') + "-35,2500");
  EXPECT_EQ(lines[46], "                            (Max)  :  " + std::string(15, ' ') + "2499,0000");
  EXPECT_EQ(lines[47], "I113: Element 13 (Prime Ax Angle)  :  0,0000");
  EXPECT_EQ(lines[49], "I115: Element 15 (XYZ Vector - X)  :  150,0000");
  EXPECT_EQ(lines[51], "                              (Z)  :  1,0000");
  EXPECT_EQ(lines[52], "I116: Element 16 (Dimensions - m)  :  1");
  EXPECT_EQ(lines[53], "                              (n)  :  3");
  EXPECT_EQ(DEMHeader.Projection[1], 3600);
  EXPECT_EQ(DEMHeader.Projection[2], 0);
  // charCount counts characters, not bytes, because of » « and ä. Every value line reaches the
  // value column at 38.
  for (size_t i = 10; i <= 53; ++i) EXPECT_GE(platform::charCount(lines[i]), 38u) << lines[i];
}

TEST_F(DemParserTest, BHeaderRowIsEightySevenCharacters) {
  DemSpec s;
  s.length = 3601;
  const auto lines = parse(s);
  auto it = std::find(lines.begin(), lines.end(), "I201: B-Header Elements : ");
  ASSERT_NE(it, lines.end());
  // The column headings are padded with blanks to the same 87-character width as the data row.
  EXPECT_EQ(it[1], " Rec Element 1     Element 2       Element 3                    Elem. 4  Element 5     ");
  EXPECT_EQ(it[2], " No. R/C Ident     m/n             Ground Planimetric Coords    Base El. Min/Max Elev. ");
  EXPECT_EQ(it[3], std::string(87, '-'));
  EXPECT_EQ(it[4],
            "   2    1    1   3601      1        28800.00       169200.00      0.0    -35.2   2499.0");
  EXPECT_EQ(it[4].size(), 87u);
  EXPECT_EQ(it[5], std::string(87, '-'));
}

TEST_F(DemParserTest, RecordLayoutOfTheProfiles) {
  // Record 1 holds 146 pixels and each following record holds 170. For length 3601, the rest is
  // 3455, and 3455/170 = 20.32 gives 20 full records. The last record then holds 3455 − 3400 = 55
  // pixels. The offset is 20 full + 1 first + 1 partial = 22. For 316 the last count is 0, so the
  // offset is 1 + 1 = 2. For 100 the rest is negative, no full record exists, and the offset stays
  // 1.
  struct Case {
    int32_t length;
    const char* rest;
    const char* records;
    int32_t full, last, offset;
  } cases[] = {{3601, "3455", "20,3235294117647", 20, 55, 22},
               {1201, "1055", "6,20588235294118", 6, 35, 8},
               {316, "170", "1", 1, 0, 2},
               {146, "0", "0", 0, 0, 1},
               {100, "-46", "-0,270588235294118", 0, -46, 1}};
  // The comma separator shows up in the unrounded quotient of I627, such as 20,3235294117647.
  platform::setDecimalSeparator(',');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    DemSpec s;
    s.length = c.length;
    const auto lines = parse(s);
    ASSERT_EQ(FIXErrCode, 0);
    EXPECT_EQ(after(lines, "I624: ... Pixel in Record 1:      "), "146");
    EXPECT_EQ(after(lines, "I625: ... Bleiben Pixel:          "), c.rest);
    EXPECT_EQ(after(lines, "I626: ... Pixel in Folgerecord:   "), "170");
    EXPECT_EQ(after(lines, "I627: ... Anzahl Folgerecords:    "), c.records);
    EXPECT_EQ(after(lines, "I628: DEMNofFullRec:              "), std::to_string(c.full));
    EXPECT_EQ(after(lines, "I629: ... Pixel in Ganz-Folgerec: "), std::to_string(c.full * 170));
    EXPECT_EQ(after(lines, "I630: ... Pixel in letztem Record:"), std::to_string(c.last));
    EXPECT_EQ(after(lines, "I633: DEMPixelInLastRec:          "), std::to_string(c.last));
    EXPECT_EQ(after(lines, "I631: DEMRecordOffset:            "), std::to_string(c.offset));
    EXPECT_EQ(DEMNofFullRec, c.full);
    EXPECT_EQ(DEMPixelInLastRec, c.last);
    EXPECT_EQ(DEMRecordOffset, c.offset);
  }
}

TEST_F(DemParserTest, EveryCheckThatFailsIsAWarningLine) {
  DemSpec s;
  s.refSystem = 1;
  s.planUnit = 2;
  s.elevUnit = 1;
  s.m = 2;
  s.rowIdent = 2;
  s.bColumns = 3;
  // The separator is left at '.', so the base height is reported as 5.5.
  s.datum = 5.5;
  // Moving each corner by one arcsecond skews all four edges. The reported whole degrees are 8, 9,
  // 48 and 47.
  s.corners[2] = 28801;  // north-west x
  s.corners[3] = 172700; // north-west y
  s.corners[6] = 32401;  // south-east x
  s.corners[7] = 169201; // south-east y
  const auto lines = parse(s);
  ASSERT_EQ(FIXErrCode, 0);
  for (const char* l : {"W405: Element  5 (Reference System) sollte 0 sein, ist aber 1",
                        "W408: Element  8 (Horizontaleinheit) sollte 3 sein, ist aber 2",
                        "W409: Element  9 (Höheneinheit) sollte 2 sein, ist aber 1",
                        "W416: Element 16(1) (Dimension m) sollte 1 sein, ist aber 2",
                        "W501: Element  1(1) (Row/Col-Ident) sollte 1 sein, ist aber 2",
                        "I502: Element  1(2) (Row/Col-Ident) ist korrekterweise 1",
                        "W504: Element  2(1) (Dimension n) sollte 1 sein, ist aber 3",
                        "W506: Element  4 (Basishöhe) ist nicht Null, sondern 5.5",
                        "W612: Schiefer W-Rand! Istwert:   8", "W612: Schiefer E-Rand! Istwert:   9",
                        "W612: Schiefer N-Rand! Istwert:   48", "W612: Schiefer S-Rand! Istwert:   47",
                        "W613: Rechteckpixel! Istgröße:    0.333333333333333",
                        "W618: Element 8 ist 2 (Meter). Es wird 3 (Arcsec) erwartet.",
                        "I619: Element 9 (Meterfaktor):    3.28083333333333"})
    EXPECT_TRUE(hasLine(lines, l)) << l << "\n" << DEMProtocolText;
  // Codes above 3 and negative codes both produce the "Unbekannt" text; 0 has its own wording
  // without a unit code.
  struct Unit {
    int32_t code;
    const char* line;
  } units[] = {{0, "W618: Element 8 ist 0 (Radiant). Es wird aber Arcsec erwartet."},
               {1, "W618: Element 8 ist 1 (Fuß). Es wird 3 (Arcsec) erwartet."},
               {4, "W618: Element 8 >3 (Unbekannt). Es wird 3 (Arcsec) erwartet."},
               {-2, "W618: Element 8 >3 (Unbekannt). Es wird 3 (Arcsec) erwartet."}};
  for (const Unit& u : units) {
    DemSpec t;
    t.planUnit = u.code;
    EXPECT_TRUE(hasLine(parse(t), u.line)) << u.code;
  }
}

// With zero profiles the reader faults with code 86 and a division-by-zero number. The protocol
// stops right after the west-edge line, which is a skew warning here because corners[2] is 1.
TEST_F(DemParserTest, ZeroCountsEndAfterTheEdgeLinesAndShortFilesFault) {
  DemSpec s;
  s.profiles = 0;
  s.corners[2] = 1;
  auto lines = parse(s);
  EXPECT_EQ(FIXErrCode, 86);
  EXPECT_EQ(FIXErrNumber, platform::kFaultDivisionByZero);
  EXPECT_EQ(lines.back(), "W612: Schiefer W-Rand! Istwert:   8");
  // Making the north-west x equal the south-west x straightens the west edge. The protocol then
  // runs through all four edge lines, ending at the south one before the fault.
  s.corners[2] = s.corners[0];
  lines = parse(s);
  EXPECT_EQ(lines.back(), "I612: ... S-Rand (Grad):          47");
  // No second record: the protocol ends with the B-header heading.
  writeFile("short.dem", buildDem(DemSpec{}).substr(0, 1500));
  EXCDemReadHeader(file("short.dem"));
  EXPECT_EQ(FIXErrCode, 0);  // a partly present record reads its missing end as blanks
  // With only the first 1024-byte record, the read of record 2 runs past the end of the file. The
  // protocol ends at the dashes under the B-header heading.
  writeFile("one.dem", buildDem(DemSpec{}).substr(0, 1024));
  EXCDemReadHeader(file("one.dem"));
  EXPECT_EQ(FIXErrCode, 86);
  EXPECT_EQ(FIXErrNumber, platform::kFaultInputPastEnd);
  EXPECT_EQ(crlfLines(DEMProtocolText).back(), std::string(87, '-'));
  // An empty file faults right after the filename line.
  writeFile("empty.dem", "");
  EXCDemReadHeader(file("empty.dem"));
  EXPECT_EQ(FIXErrCode, 86);
  EXPECT_EQ(crlfLines(DEMProtocolText).back(), "Filename:               " + file("empty.dem"));
  // Any bytes: never a crash.
  std::string junk(3000, '\0');
  // The cast wraps i * 131 + 7 into a byte, so the file covers every byte value. Either outcome is
  // accepted as long as the reader returns.
  for (size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<char>(i * 131 + 7);
  writeFile("junk.dem", junk);
  EXCDemReadHeader(file("junk.dem"));
  EXPECT_TRUE(FIXErrCode == 0 || FIXErrCode == 86);
}

TEST_F(DemParserTest, TheCommandShowsTheProtocolInTheTextWindow) {
  DemSpec s;
  // Zero profiles make the command fault with code 86, so this checks that a partial protocol is
  // still shown.
  s.profiles = 0;
  writeFile("c.dem", buildDem(s) + std::string(1024, ' '));
  // The caption is set to "old" beforehand, so the later caption check proves the command sets its
  // own.
  hf.textWindow.caption = "old";
  h->answerOpen(file("c.dem"));
  EXCDemParser();
  EXPECT_EQ(FIXErrCode, 86);  // the partial protocol is still shown
  EXPECT_EQ(status(), "DEM-Parser: Fertig.");
  ASSERT_EQ(hf.textWindowShows.size(), 1u);
  const auto& [shown, modal] = hf.textWindowShows[0];
  EXPECT_FALSE(modal);
  EXPECT_EQ(hf.textWindowUnloads, 1);
  EXPECT_EQ(shown.caption, "DEM-Parserprotokoll");
  EXPECT_EQ(shown.helpPage, "Das Dem-Dateiformat");
  EXPECT_TRUE(shown.monospaced);
  EXPECT_TRUE(shown.locked);
  EXPECT_NE(shown.text.find("I612: ... S-Rand"), std::string::npos);
  // The fault stops the parse before the closing line, so that line is missing from the shown
  // text.
  EXPECT_EQ(shown.text.find("Ende Parserprotokoll."), std::string::npos);
  // The command clears DEMProtocolText after handing it to the text window.
  EXPECT_TRUE(DEMProtocolText.empty());
  ASSERT_EQ(h->dialogs().size(), 1u);
  EXPECT_EQ(h->dialogs()[0].request.title, "Dem-Parser");

  // Cancelling the file dialog ends the command with code 91, and no further window is shown.
  h->cancelDialog();
  EXCDemParser();
  EXPECT_EQ(FIXErrCode, 91);
  EXPECT_EQ(status(), "Dem-Parser abgebrochen");
  EXPECT_EQ(hf.textWindowShows.size(), 1u);
}

}  // namespace
