// Umlaut conversion between the Windows and the DOS coding.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/judge.h"
#include "ui/QFSHOTXT_code.h"

namespace {

struct UmlautRow {
  const char* character;  // UTF-8, for messages
  uint8_t windows, dos;
};

// The 32 characters with one code in DOS code pages 437/850 and another in Windows.
const UmlautRow kRows[] = {
    {"Ä", 196, 142}, {"ä", 228, 132}, {"Å", 197, 143}, {"å", 229, 134}, {"Æ", 198, 146}, {"æ", 230, 145},
    {"Ç", 199, 128}, {"ç", 231, 135}, {"É", 201, 144}, {"é", 233, 130}, {"Ñ", 209, 165}, {"ñ", 241, 164},
    {"Ö", 214, 153}, {"ö", 246, 148}, {"Ü", 220, 154}, {"ü", 252, 129}, {"ß", 223, 225}, {"£", 163, 156},
    {"ª", 170, 166}, {"º", 186, 167}, {"¿", 191, 168}, {"¬", 172, 170}, {"½", 189, 171}, {"¼", 188, 172},
    {"¡", 161, 173}, {"«", 171, 174}, {"»", 187, 175}, {"µ", 181, 230}, {"±", 177, 241}, {"÷", 247, 246},
    {"°", 176, 248}, {"²", 178, 253},
};

std::string bytes(std::initializer_list<int> codes) {
  std::string s;
  for (int c : codes) s.push_back(static_cast<char>(c));
  return s;
}

std::string windowsColumn() {
  std::string s;
  for (const UmlautRow& r : kRows) s.push_back(static_cast<char>(r.windows));
  return s;
}

std::string dosColumn() {
  std::string s;
  for (const UmlautRow& r : kRows) s.push_back(static_cast<char>(r.dos));
  return s;
}

// Runs iconv over the bytes: its exit code (1 for a character the target
// lacks); a signal or a failure to start fails the test.
int runIconv(const std::string& from, const std::string& to, const std::string& in, std::string& out) {
  const std::string inPath = "txtwin_iconv_in.bin";
  {
    std::ofstream f(inPath, std::ios::binary);
    f << in;
  }
  const judge::Verdict v = judge::run({"iconv", "-f", from, "-t", to, inPath});
  std::remove(inPath.c_str());
  out = v.out;
  if (v.status == -1 || !WIFEXITED(v.status)) {
    ADD_FAILURE() << v.failure();
    return -1;
  }
  return WEXITSTATUS(v.status);
}

}  // namespace

TEST(UmlautCode, MuessigToDosAndBack) {
  std::string t = "M\xFC\xDFig";  // Müßig in Windows-1252
  const std::string dos = TXTCodeInDos(t);
  EXPECT_EQ(dos, bytes({77, 129, 225, 105, 103}));
  EXPECT_EQ(t, dos) << "converted in place as well";
  EXPECT_EQ(TXTCodeInWin(t), "M\xFC\xDFig");
  EXPECT_EQ(t, "M\xFC\xDFig");
}

TEST(UmlautCode, EveryRowBothWaysAndRoundTrip) {
  for (const UmlautRow& r : kRows) {
    SCOPED_TRACE(r.character);
    std::string w(1, static_cast<char>(r.windows));
    EXPECT_EQ(static_cast<uint8_t>(TXTCodeInDos(w)[0]), r.dos);
    EXPECT_EQ(static_cast<uint8_t>(TXTCodeInWin(w)[0]), r.windows);
    std::string d(1, static_cast<char>(r.dos));
    EXPECT_EQ(static_cast<uint8_t>(TXTCodeInWin(d)[0]), r.windows);
  }
  std::string all = windowsColumn();
  TXTCodeInDos(all);
  EXPECT_EQ(all, dosColumn());
  TXTCodeInWin(all);
  EXPECT_EQ(all, windowsColumn());
}

TEST(UmlautCode, OneWayRowsAndForeignCodes) {
  struct Case {
    const char* what;
    std::string in;
    bool toDos;
    std::string out;
  };
  const Case cases[] = {
      {"DOS single line", bytes({196}), false, "-"},
      {"DOS double line", bytes({205}), false, "="},
      // A Windows Ä or Í taken for DOS text is lost to the lines.
      {"Windows Ä read as DOS", bytes({196, 205}), false, "-="},
      {"š is DOS Ü on the way back", bytes({154}), false, bytes({220})},
      {"Ž is DOS Ä on the way back", bytes({142}), false, bytes({196})},
      {"š is no Windows code of the table", bytes({154}), true, bytes({154})},
      // Each code is converted once: DOS 170 becomes ¬ while a 172 of the text becomes ¼.
      {"no second lookup to Windows", bytes({170, 172}), false, bytes({172, 188})},
      {"no second lookup to DOS", bytes({172, 170}), true, bytes({170, 166})},
      {"plain ASCII and line ends", "Abc 123\r\nx\r\n", true, "Abc 123\r\nx\r\n"},
      {"plain ASCII back", "Abc 123\r\nx\r\n", false, "Abc 123\r\nx\r\n"},
      {"empty to DOS", "", true, ""},
      {"empty to Windows", "", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string t = c.in;
    const std::string r = c.toDos ? TXTCodeInDos(t) : TXTCodeInWin(t);
    EXPECT_EQ(r, c.out);
    EXPECT_EQ(r.size(), c.in.size());
  }
  // From Windows to DOS and back: š (154) is no table character, but its
  // code is DOS Ü, so the way back turns it into Ü.
  std::string t = bytes({154});
  TXTCodeInDos(t);
  TXTCodeInWin(t);
  EXPECT_EQ(t, bytes({220}));
}

TEST(UmlautCode, ConvertingTwiceConvertsAgain) {
  // ¬ ½ ¼ µ ± ÷: their DOS codes are the Windows codes of ª « ¬ æ ñ ö.
  std::string t = bytes({172, 189, 188, 181, 177, 247});
  TXTCodeInDos(t);
  EXPECT_EQ(t, bytes({170, 171, 172, 230, 241, 246}));
  TXTCodeInDos(t);
  EXPECT_EQ(t, bytes({166, 174, 170, 145, 164, 148})) << "DOS 170, the converted ¬, becomes 166";
}

TEST(UmlautCode, LengthNeverChangesOverAllCodes) {
  std::string all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
  std::string a = all, b = all;
  EXPECT_EQ(TXTCodeInDos(a).size(), 256u);
  EXPECT_EQ(TXTCodeInWin(b).size(), 256u);
  // Only table codes move.
  int movedToDos = 0, movedToWin = 0;
  for (int i = 0; i < 256; ++i) {
    movedToDos += a[static_cast<size_t>(i)] != all[static_cast<size_t>(i)];
    movedToWin += b[static_cast<size_t>(i)] != all[static_cast<size_t>(i)];
  }
  EXPECT_EQ(movedToDos, 32);
  EXPECT_EQ(movedToWin, 34);
}

// iconv judges the table: the DOS codes of both code pages map exactly to the
// Windows codes, and back.
TEST(UmlautCode, TableAgreesWithIconv) {
  for (const char* page : {"CP437", "CP850"}) {
    SCOPED_TRACE(page);
    std::string win;
    ASSERT_EQ(runIconv(page, "CP1252", dosColumn(), win), 0);
    EXPECT_EQ(win, windowsColumn());
    std::string mine = dosColumn();
    EXPECT_EQ(TXTCodeInWin(mine), win);
  }
  std::string dos;
  ASSERT_EQ(runIconv("CP1252", "CP437", windowsColumn(), dos), 0);
  EXPECT_EQ(dos, dosColumn());
  std::string mine = windowsColumn();
  EXPECT_EQ(TXTCodeInDos(mine), dos);
  // The box-drawing lines have no Windows-1252 character at all.
  std::string none;
  EXPECT_EQ(runIconv("CP437", "CP1252", bytes({196}), none), 1);
  EXPECT_EQ(runIconv("CP437", "CP1252", bytes({205}), none), 1);
}
