// The Fix header report: the protocol of a good header line by line, numbers
// with the decimal point whatever the locale, escaped text fields with control
// bytes, the defaults of unreadable files, the protocol file in Windows-1252
// (judged by iconv), the text window, cancel, and a working directory that
// cannot take the file.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/core/QMSQUEEZ_fixture.h"
#include "core/commands/CoreCommands.h"
#include "fixlib/report/QPEXCFIX.h"
#include "platform/locale.h"
#include "platform/text.h"
#include "tests/judge.h"

namespace {

class FixParserTest : public SqueezeTest {
 protected:
  // Binding the core commands lets runCmd find "Fix-Parser". The old directory is read before
  // chdir, because afterwards it could not be recovered for TearDown.
  void SetUp() override {
    SqueezeTest::SetUp();
    coreCommandsBindCommands();
    std::array<char, 4096> buf{};
    // getcwd gives nullptr when the path does not fit in 4096 bytes; the assertion stops the test
    // before it leaves the directory.
    ASSERT_NE(::getcwd(buf.data(), buf.size()), nullptr);
    oldCwd = buf.data();
    ASSERT_EQ(::chdir(dir.c_str()), 0);
    // Kept because one test sets ',' as separator, and without the restore in TearDown the tests
    // that follow would run with it.
    oldSeparator = platform::decimalSeparator();
  }
  // The separator is restored first; the chdir back uses EXPECT rather than ASSERT so the base
  // TearDown still runs when it fails.
  void TearDown() override {
    platform::setDecimalSeparator(oldSeparator);
    EXPECT_EQ(::chdir(oldCwd.c_str()), 0);
    SqueezeTest::TearDown();
  }

  // A header-only Fix file of X x Y x NoB pixels of type typ, changed by edit.
  template <class Edit>
  std::string fixFile(const std::string& name, int32_t X, int32_t Y, uint8_t NoB, const char* typ, Edit edit) {
    FIXHeader hd;
    FIXHdrInit(hd, X, Y, NoB, 1, typ);
    // edit runs after FIXHdrInit, so it overrides the defaults that init sets, such as the empty
    // title or the pixel-centre coordinates.
    edit(hd);
    const std::string path = file(name);
    FIXHdrWrite(hd, path);
    // Checked here so a failed write is reported in the test that built the file, not as a
    // puzzling protocol later.
    EXPECT_EQ(FIXErrCode, 0);
    return path;
  }
  std::string fixFile(const std::string& name, int32_t X, int32_t Y, uint8_t NoB, const char* typ) {
    // Same file with the defaults of FIXHdrInit left untouched.
    return fixFile(name, X, Y, NoB, typ, [](FIXHeader&) {});
  }

  // Splits at CRLF only and demands that the text ends with one: "a\r\nb\r\n" gives {"a","b"} with
  // start 6 equal to the size, while "a\r\nb" gives {"a"} and start 3 against size 4, which fails.
  static std::vector<std::string> lines(const std::string& protocol) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t k; (k = protocol.find("\r\n", start)) != std::string::npos; start = k + 2)
      out.push_back(protocol.substr(start, k - start));
    EXPECT_EQ(start, protocol.size()) << "text after the last line end";
    return out;
  }
  // The value of the line that starts with label ("" and a failure when none).
  static std::string item(const std::string& protocol, const std::string& label) {
    // rfind(label, 0) == 0 is a prefix test; the first matching line wins.
    for (const std::string& l : lines(protocol))
      if (l.rfind(label, 0) == 0) return l.substr(label.size());
    ADD_FAILURE() << "no line " << label;
    return {};
  }

  static std::string bytes(const std::string& path) {
    // Opened in binary mode so CRLF and bytes above 0x7F come back unchanged; a missing file reads
    // as "".
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static void writeBytes(const std::string& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << data;
  }

  std::string oldCwd;
  char oldSeparator = '.';
};

// Checks every line of the protocol in order, then the status line and the encoding of the file
// copy.
TEST_F(FixParserTest, ProtocolOfANewFixpointImage) {
  const std::string path = fixFile("neu.fix", 800, 600, 3, "FIXPOINT", [](FIXHeader& hd) { hd.ComTitl = "Probe"; });
  std::string p;
  EXCFixParseHeader(path, p);
  EXPECT_EQ(FIXErrCode, 0);

  // The title field of words 33..40 holds 64 bytes: "Probe" is 5, and the 59 blanks shown as ~
  // fill it. The description's 128 bytes take two 64-byte lines, the second indented 22 spaces to
  // sit under the values.
  const std::string t = std::string(59, '~');
  const std::string blanks64(64, '~');
  const std::vector<std::string> want = {
      "",
      "QUOREL -- FIX-PARSER: FIXIMAGE FILE HEADER INPUT PROTOCOL",
      "=========================================================",
      "",
      "Filename:               " + path,
      "",
      "SECTION A -- ERROR MESSAGES",
      "---------------------------",
      "",
      "Fehlercode:         0",
      "Fehlerbeschreibung: Kein Fehler",
      "",
      "SECTION B -- DETECTED DATA",
      "--------------------------",
      "",
      "Erkannter Fixbildkopf:",
      "",
      "01 Bildtyp:           FIXIMAGE",
      "02 Bildgenerator:     03.01.17",
      "03 Spaltenzahl:       800",
      "04 Zeilenzahl:        600",
      "05 Kanalzahl:         3",
      "06 Layerzahl:         1",
      "07 Datentyp:          FIXPOINT",
      "08 Standardlayer:     1",
      "09 Geometrietyp:      NONE~~~~",
      "10 Geometrietyp 2:    ~~~~~~~~",
      "11 Natureinheit:      E~~~~~~~",
      "12 Karteneinheit:     MM~~~~~~",
      "13 SW-Pixelmitte X:   1",
      "14 SW-Pixelmitte Y:   1",
      "15 NO-Pixelmitte X:   800",
      "16 NO-Pixelmitte Y:   600",
      "17 Radiomodell:       RGB~~~~~",
      "18 Radioeinheit:      M~~~~~~~",
      "19 Radiotyp:          ~~~~~~~~",
      "20 Radiotyp 2:        ~~~~~~~~",
      "21 Schwarzpegel:      255",
      "22 Weißpegel:         0",
      "23 Maßstabszahl X:    1",
      "24 Maßstabszahl Y:    1",
      "25 Aux Parameter 1:   0",
      "26 Aux Parameter 2:   0",
      "27 Aux Parameter 3:   0",
      "28 Aux Parameter 4:   0",
      "29 Aux Parameter 5:   0",
      "30 Aux Parameter 6:   0",
      "31 Headergeneration:  0 0 0 0 0 0 0 3",
      "32 Headerlänge:       512",
      "",
      "33-40 Titel:          Probe" + t,
      "41-48 Anmerkung:      " + blanks64,
      "49-64 Beschreibung:   " + blanks64,
      std::string(22, ' ') + blanks64,
      "",
      "(~ ... Leerzeichen, \\ ... Zeilenumbruch, <0> ... Nullbyte, <9> ... Tabulator etc.)",
      "",
      "Ende Parserprotokoll.",
  };
  // Comparing the whole vector also catches extra, missing or reordered lines.
  EXPECT_EQ(lines(p), want);
  EXPECT_EQ(hf.text2.text(), "FIX-Parser: Protokoll in Datei Fixproto.txt geschrieben. Fertig.");

  // The file holds the protocol in Windows-1252: iconv turns it back into the text.
  const std::string onDisk = bytes(file("Fixproto.txt"));
  // ß is the single byte 0xDF in the file, which shows it is not written as UTF-8.
  EXPECT_NE(onDisk.find("22 Wei\xDFpegel:"), std::string::npos);
  // Converting the file with iconv must give exactly the UTF-8 protocol returned in p.
  const judge::Verdict back = judge::run({"iconv", "-f", "WINDOWS-1252", "-t", "UTF-8", file("Fixproto.txt")});
  ASSERT_TRUE(back.answered());
  EXPECT_EQ(back.out, p);
}

TEST_F(FixParserTest, NumbersKeepTheDecimalPointWhateverTheLocale) {
  // Set before the file is written and parsed, so the protocol must still print '.' despite ','.
  platform::setDecimalSeparator(',');
  const std::string path = fixFile("zahlen.fix", 10, 10, 1, "BYTE", [](FIXHeader& hd) {
    // The fields hold the value times 10000, e.g. 12345678 / 10000 = 1234.5678; the protocol drops
    // trailing zeros, so 90000000000 prints as 9000000 and 1 as 0.0001.
    hd.GeoSWPX = 25000;        // 2.5
    hd.GeoNEPX = 12345678;     // 1234.5678
    hd.GeoSWPY = -5000;        // -0.5
    hd.GeoNEPY = 90000000000;  // 9000000
    hd.RadWLev = -1275000;     // -127.5
    hd.GeoScaX = 1;            // 0.0001
  });
  std::string p;
  EXCFixParseHeader(path, p);
  EXPECT_EQ(item(p, "13 SW-Pixelmitte X:   "), "2.5");
  EXPECT_EQ(item(p, "15 NO-Pixelmitte X:   "), "1234.5678");
  EXPECT_EQ(item(p, "14 SW-Pixelmitte Y:   "), "-0.5");
  EXPECT_EQ(item(p, "16 NO-Pixelmitte Y:   "), "9000000");
  EXPECT_EQ(item(p, "22 Weißpegel:         "), "-127.5");
  EXPECT_EQ(item(p, "23 Maßstabszahl X:    "), "0.0001");
}

TEST_F(FixParserTest, ControlBytesInTextFieldsAreEscaped) {
  const std::string path = fixFile("steuer.fix", 4, 4, 1, "BYTE");
  {
    // Patches the written header in place; the fields start at 8 bytes per word, so word 33 is at
    // 32 * 8 = 256.
    std::fstream io(path, std::ios::in | std::ios::out | std::ios::binary);
    io.seekp(256);  // title (words 33..40)
    // Nine bytes: the CR LF pair shows as one \, NUL as <0>, tab as <9>, and the backslash itself
    // stays \. The remaining 64 - 9 = 55 bytes are blanks.
    io.write("A\r\nB\0C\tD\\", 9);
    io.seekp(320);  // note (words 41..48)
    // 0x80, 0xA0 and 0x1F show as their codes, while 0xE4 becomes ä; 64 - 4 = 60 blanks follow.
    io.write("\x80\xA0\x1F\xE4", 4);
    // Byte 384 is word 49. The CR lands as the 64th character of the first display line and the LF
    // starts the second, so each is escaped alone as <13> and <10>, not joined into one \.
    io.seekp(384 + 63);  // description: CR as character 64, LF as 65, on two lines
    io.write("\r\nxy", 4);
  }
  std::string p;
  EXCFixParseHeader(path, p);
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(item(p, "33-40 Titel:          "), "A\\B<0>C<9>D\\" + std::string(55, '~'));
  EXPECT_EQ(item(p, "41-48 Anmerkung:      "), "<128><160><31>ä" + std::string(60, '~'));
  EXPECT_EQ(item(p, "49-64 Beschreibung:   "), std::string(63, '~') + "<13>");
  const auto ls = lines(p);
  const std::string second = std::string(22, ' ') + "<10>xy" + std::string(61, '~');
  EXPECT_NE(std::find(ls.begin(), ls.end(), second), ls.end());
}

TEST_F(FixParserTest, UnreadableFilesShowTheDefaultsWithTheirCode) {
  writeBytes(file("leer.fix"), "");
  writeBytes(file("text.fix"), std::string("Dies ist keine Fix-Datei.\r\n") + std::string(600, 'x'));
  // The empty file and the missing file must show the default header of 64 x 64 x 1 BYTE; a text
  // file only needs a code from 40 to 46.
  struct Case {
    std::string path;
    int code;  // 0: any code from 40 to 46
    const char* textStart;
    bool defaults;
  };
  const Case cases[] = {
      {file("leer.fix"), 38, "Dateilänge 0", true},
      {file("fehlt.fix"), 59, "Systemfehler bei Fixbildzugriff: ", true},
      {file("text.fix"), 0, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string p;
    EXCFixParseHeader(c.path, p);
    if (c.code) {
      EXPECT_EQ(FIXErrCode, c.code);
    } else {
      EXPECT_GE(FIXErrCode, 40);
      EXPECT_LE(FIXErrCode, 46);
    }
    EXPECT_EQ(item(p, "Fehlercode:         "), std::to_string(FIXErrCode));
    std::string text;
    FIXDescErrorText(FIXErrCode, text);
    EXPECT_EQ(item(p, "Fehlerbeschreibung: "), text);
    // Checks that the description starts with textStart; the empty prefix of the text case always
    // matches.
    EXPECT_EQ(text.rfind(c.textStart, 0), 0u) << text;
    if (c.defaults) {
      EXPECT_EQ(item(p, "03 Spaltenzahl:       "), "64");
      EXPECT_EQ(item(p, "04 Zeilenzahl:        "), "64");
      EXPECT_EQ(item(p, "05 Kanalzahl:         "), "1");
      EXPECT_EQ(item(p, "07 Datentyp:          "), "BYTE~~~~");
    }
    EXPECT_EQ(item(p, "Filename:               "), c.path);
    // The file is rewritten for every case, so each one checks its own copy against p.
    EXPECT_EQ(platform::fromCp1252(bytes(file("Fixproto.txt"))), p);
  }
}

TEST_F(FixParserTest, CommandShowsTheProtocolAndTheDispatcherReportsTheReadCode) {
  writeBytes(file("leer.fix"), "");
  // Stale content, so the later comparison shows the file is overwritten.
  writeBytes(file("Fixproto.txt"), "alt");
  // Queues the answer to the open dialog that the command shows.
  h->answerOpen(file("leer.fix"));
  runCmd("Fix-Parser", "NIL");
  EXPECT_EQ(FIXErrCode, 38);
  ASSERT_EQ(h->dialogs().size(), 1u);
  EXPECT_EQ(h->dialogs()[0].request.title, "Fix-Parser");
  // The text window is unloaded once and then shown once, non-modal and locked, with the protocol
  // text.
  EXPECT_EQ(hf.textWindowUnloads, 1);
  ASSERT_EQ(hf.textWindowShows.size(), 1u);
  const auto& [shown, modal] = hf.textWindowShows[0];
  EXPECT_FALSE(modal);
  EXPECT_EQ(shown.caption, "Fix-Parserprotokoll");
  EXPECT_EQ(shown.helpPage, "Das Fix-Dateiformat");
  EXPECT_TRUE(shown.monospaced);
  EXPECT_TRUE(shown.locked);
  EXPECT_EQ(item(shown.text, "Fehlercode:         "), "38");
  EXPECT_EQ(platform::fromCp1252(bytes(file("Fixproto.txt"))), shown.text);
  EXPECT_TRUE(statusLogHas("FIX-Parser: Fertig."));
  // The progress bar is back at its minimum after the command.
  EXPECT_EQ(hf.progressBar1.value(), hf.progressBar1.min());
  // The read code ends the command with the dispatcher's summary line.
  std::string text;
  FIXDescErrorText(38, text);
  // The read code 38 is left in FIXErrCode, and the dispatcher turns it into this summary line.
  EXPECT_EQ(status(), "Fix-Parser: Fehler mit Code 38 (" + text + ") während Befehlsausführung");
}

TEST_F(FixParserTest, CancelEndsWith91AndNothingElse) {
  h->cancelDialog();
  // Cleared so that the 91 can only come from this call.
  FIXErrCode = 0;
  EXCFixParser();
  EXPECT_EQ(FIXErrCode, 91);
  EXPECT_EQ(hf.text2.text(), "Fix-Parser abgebrochen");
  EXPECT_TRUE(hf.textWindowShows.empty());
  EXPECT_EQ(hf.textWindowUnloads, 0);
  // Cancelling writes no protocol file and opens no window.
  EXPECT_FALSE(std::filesystem::exists(file("Fixproto.txt")));
}

TEST_F(FixParserTest, WorkingDirectoryThatCannotTakeTheFile) {
  const std::string path = fixFile("gut.fix", 5, 5, 1, "SINGLE");
  // A working directory that no longer exists refuses new files, also for root.
  const std::string gone = file("weg");
  std::filesystem::create_directories(gone);
  ASSERT_EQ(::chdir(gone.c_str()), 0);
  std::filesystem::remove(gone);

  h->answerOpen(path);
  EXCFixParser();
  // Only writing Fixproto.txt fails: the window still shows the protocol, whose read code is 0 and
  // whose columns are 5.
  EXPECT_EQ(FIXErrCode, 86);
  EXPECT_NE(FIXErrNumber, 0);
  ASSERT_EQ(hf.textWindowShows.size(), 1u);
  EXPECT_EQ(item(hf.textWindowShows[0].first.text, "Fehlercode:         "), "0");
  EXPECT_EQ(item(hf.textWindowShows[0].first.text, "03 Spaltenzahl:       "), "5");

  // In the test generation the fault passes to the caller.
  GLBTestGeneration = -1;
  h->answerOpen(path);
  EXPECT_ANY_THROW(EXCFixParser());
  ASSERT_EQ(::chdir(dir.c_str()), 0);
}

}  // namespace
