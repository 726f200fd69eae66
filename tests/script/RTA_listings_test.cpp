/*
 * Tests for the listing formatters: file names from RTAFileName, the number texts of
 * RTAFormatNumber and RTAFormatValue, and the code, execution-protocol, symbol and register texts.
 * Small fixed tables pin exact strings, while two tests check large generated samples, one against
 * a Python reference script and one by having Python parse the symbol listing's values back.
 * ListingSamples assembles a short program and presets symbol values and execution counters that
 * the table tests then read. Tests that change RTANumberFormat or the decimal separator set them
 * back before ending.
 */
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "core/QDINIQRL.h"
#include "platform/locale.h"
#include "script/RTAListings.h"
#include "script/ScriptCommands.h"
#include "script_fixture.h"
#include "tests/judge.h"

namespace {

using Listings = ScriptTest;

TEST_F(Listings, FileNames) {
  const struct {
    const char *name, *type, *def, *expected;
  } cases[] = {{"Result", ".", "dat", "result.dat"},     {"x'", "csv", "dat", "x_.csv"},
               {"x'", "2", "txt", "x_.txt"},             {"Data Set", "asc", "dat", "data_set.asc"},
               {"a", "zip", "dat", "a.zip"},             {"a", "2a", "dat", "a.dat"},
               {"Data Set.txt", ".", "dat", "data_set_txt.dat"}, {"\xC3\xA4$(_)", "\xC3\xA9x", "dat", "_$(_).dat"}};
  // Names are lowercased and spaces, quotes and dots become '_'; the two-byte ä becomes a single
  // '_'; a type of ".", one starting with a digit or non-ASCII falls back to the default.
  for (const auto& c : cases) EXPECT_EQ(RTAFileName(c.name, c.type, c.def), c.expected) << c.name;
}

TEST_F(Listings, PrintnTable) {
  const struct {
    int format;
    double b, c, a;
    const char* text;
  } cases[] = {
      {0, 5, 2, 123.45, "   123.45"},  {0, 5, 2, -123.45, "  -123.45"}, {4, 5, 2, 123.45, " 00123.45"},
      {4, 5, 2, -123.45, "-00123.45"}, {6, 5, 2, 123.45, "+00123.45"},  {8, 5, 2, 123.45, "000123.45"},
      {8, 5, 2, -123.45, "-00123.45"}, {2, 5, 2, 0, "    \xC2\xB1" "0.00"}, {10, 3, 2, 12345, " ******"},
      {0, 3, 2, 12345, " 12345.00"},   {12, 2, 0, 1234, "+**"},         {8, 3, 0, 0, "0000"},
      {8, 3, 0, -0.5, "-001"},         {0, 0, 0, 5, " 5"},            {0, 0, 2, 2.675, " 2.68"},
      {1, 2.5, 3.5, 1.5, "  1,5000"},  {0, -3, 0, 7, " 7"},           {99, 0, 0, -2.5, "-3"},
  };
  // Width is a sign column, b integer digits, a point and c decimals: 123.45 with 5 and 2 gives 9
  // characters. Format 4 zero-pads after the sign column, 6 forces '+', 8 zero-pads into it, 2
  // marks zero with ±, 10 and 12 print stars on overflow while 0 widens, and 1 uses a comma;
  // fractional widths are cut (2.5 to 2), negative ones act as 0, 2.675 rounds to 2.68 and -2.5 to
  // -3.
  for (const auto& c : cases) {
    RTANumberFormat = c.format;
    EXPECT_EQ(RTAFormatNumber(c.a, c.b, c.c), c.text) << c.format << " " << c.b << " " << c.c << " " << c.a;
  }
  RTANumberFormat = 0;
}

TEST_F(Listings, ValueColumn) {
  const struct {
    double v;
    const char* text;
  } cases[] = {{9999998, "9999998"},   {9999999, " 1.0E07"}, {-999999, "-1.0E06"}, {-999998, "-999998"},
               {0.04, "    0.0"},      {-1.5E-05, "*******"}, {1.5E-05, "1.5E-05"}, {99998.96, "99999.0"},
               {-1.5E-200, "*******"}, {0, "      0"},        {12.5, "   12.5"}};
  platform::setDecimalSeparator(',');
  // A seven-character column: 9999998 prints plain but 9999999 switches to 1.0E07; 0.04 shows as
  // 0.0, -1.5E-05 as stars; the set comma never appears.
  for (const auto& c : cases) EXPECT_EQ(RTAFormatValue(c.v), c.text) << c.v;
  platform::setDecimalSeparator('.');
}

TEST_F(Listings, AgainstPythonReference) {
  const char* dir = std::getenv("QUOREL_SOURCE_DIR");
  // The script lives under QUOREL_SOURCE_DIR, or the current folder when that is unset, and prints
  // one tab-separated case per line: format, b, c, a, then the expected number and value texts
  // wrapped in '|'.
  const std::string script = std::string(dir ? dir : ".") + "/tests/script/rta_format_reference.py";
  const judge::Verdict v = judge::run({"python3", script, "100000"});
  ASSERT_TRUE(v.answered());
  std::istringstream in(v.out);
  std::string line;
  int cases = 0, failures = 0;
  while (std::getline(in, line)) {
    std::istringstream f(line);
    std::string fmt, b, c, a, number, value;
    std::getline(f, fmt, '\t');
    std::getline(f, b, '\t');
    std::getline(f, c, '\t');
    std::getline(f, a, '\t');
    std::getline(f, number, '\t');
    std::getline(f, value, '\t');
    RTANumberFormat = std::stoi(fmt);
    const double av = std::strtod(a.c_str(), nullptr);
    const std::string gotNumber = "|" + RTAFormatNumber(av, std::strtod(b.c_str(), nullptr), std::strtod(c.c_str(), nullptr)) + "|";
    const std::string gotValue = "|" + RTAFormatValue(av) + "|";
    ++cases;
    // Only the first ten mismatches are reported, but all of them are counted.
    if ((gotNumber != number || gotValue != value) && ++failures <= 10)
      ADD_FAILURE() << line << "\n got " << gotNumber << " " << gotValue;
  }
  RTANumberFormat = 0;
  EXPECT_EQ(cases, 100000);
  EXPECT_EQ(failures, 0);
}

TEST_F(Listings, EmptyTablesShowTheirFrames) {
  // Empty tables still show title, header and both rules; the symbol table keeps its slot 0 line.
  EXPECT_EQ(RTACodeTable(),
            "\r\nCODE TABLE\r\n==========\r\n\r\n"
            "LINE INSTR  SYMBOL1  SYMBOL2  SYMBOL3  ADDR1  ADDR2  ADDR3   VALUE1  VALUE2  VALUE3\r\n" +
                std::string(84, '-') + "\r\n" + std::string(84, '-') + "\r\n");
  EXPECT_EQ(RTAExecProtocol(), "\r\nEXECUTION PROTOCOL\r\n==================\r\n\r\n"
                               "LINE INSTR  SYMBOL1  SYMBOL2  SYMBOL3   EXECUTIONS      ERRORS LAST ERROR CODE\r\n" +
                                   std::string(96, '-') + "\r\n" + std::string(96, '-') + "\r\n");
  const std::string sym = RTASymbolTable(false);
  EXPECT_NE(sym.find("\r\n000000   " + std::string(24, ' ') + " 0" + std::string(22, ' ') + "\r\n" + std::string(74, '-')),
            std::string::npos)
      << sym;
}

// A small program whose tables the samples describe.
class ListingSamples : public Listings {
 protected:
  void SetUp() override {
    Listings::SetUp();
    // Slot 1 is the predefined ".."; s, a and b get slots 50 to 52 and f's pointer 53, whose _dim
    // f 1 yields two elements at 54 and 55.
    ASSERT_EQ(assemble("add s a b\r\ndiv s s\r\n_dim f 1"), 0);
    RTASymbols[1].Value = 2;
    RTASymbols[50].Value = 16;
    RTASymbols[51].Value = 12.5;
    RTASymbols[52].Value = 3.5;
    RTACode[0].Executions = 1;
    RTACode[1].Executions = 1;
    RTACode[2].Executions = 1;
    RTACode[2].Errors = 1;
    RTACode[2].LastError = 102;
  }
};

TEST_F(ListingSamples, ExecutionProtocol) {
  const std::string rule(96, '-');
  EXPECT_EQ(RTAExecProtocol(),
            "\r\nEXECUTION PROTOCOL\r\n==================\r\n\r\n"
            "LINE INSTR  SYMBOL1  SYMBOL2  SYMBOL3   EXECUTIONS      ERRORS LAST ERROR CODE\r\n" +
                rule + "\r\n" +
                "0000 init   .        .        .                  1           0   0 \r\n"
                "0001 add    s        a        b                  1           0   0 \r\n"
                "0002 div    s        s        .                  1           1 102 (Division durch 0)\r\n" +
                rule + "\r\n");
}

TEST_F(ListingSamples, CodeTable) {
  const std::string rule(84, '-');
  EXPECT_EQ(RTACodeTable(),
            "\r\nCODE TABLE\r\n==========\r\n\r\n"
            "LINE INSTR  SYMBOL1  SYMBOL2  SYMBOL3  ADDR1  ADDR2  ADDR3   VALUE1  VALUE2  VALUE3\r\n" +
                rule + "\r\n" +
                "0000 init   .        .        .        000000 000000 000000       0       0       0 \r\n"
                "0001 add    s        a        b        000050 000051 000052      16    12.5     3.5 \r\n"
                "0002 div    s        s        .        000050 000050 000000      16      16       0 \r\n" +
                rule + "\r\n");
}

TEST_F(ListingSamples, SymbolTableShortAndFull) {
  const std::string rule(74, '-');
  const std::string shortForm = RTASymbolTable(false);
  const std::string fullForm = RTASymbolTable(true);
  EXPECT_TRUE(shortForm.starts_with("\r\nSYMBOL TABLE\r\n============\r\n\r\nADDR   T NAME                     VALUE\r\n" +
                                    rule + "\r\n000000 P "));
  EXPECT_NE(shortForm.find("\r\n000000 P .                        0                      \r\n"), std::string::npos);
  EXPECT_NE(shortForm.find("\r\n000001 P ..                       2                      \r\n"), std::string::npos);
  EXPECT_NE(shortForm.find("\r\n000051   a                        12.5                   \r\n"), std::string::npos);
  EXPECT_NE(shortForm.find("\r\n000053 A f                        54                     \r\n"), std::string::npos);
  // Slot 24's name is a non-breaking space.
  EXPECT_NE(shortForm.find("\r\n000024 P " + std::string("\xC2\xA0") + std::string(23, ' ')), std::string::npos);
  // The short form leaves out array elements; the full form lists them.
  EXPECT_EQ(shortForm.find("f(0)"), std::string::npos);
  EXPECT_NE(fullForm.find("\r\n000054 E f(0)                     0                      \r\n"
                          "000055 E f(1)                     0                      \r\n"),
            std::string::npos);
  EXPECT_TRUE(shortForm.ends_with(rule + "\r\nTYPE T: P = PRE DEFINED SYMBOL, A = ARRAY POINTER, E = ARRAY ELEMENT\r\n" +
                                  rule + "\r\n"));
  // The progress line keeps the last "Symbol i/n" text shown.
  EXPECT_EQ(hf.text2.text(), "Symbol 0/55 tabellieren");
  // Without arrays the two forms differ only in title and underline.
  ASSERT_EQ(assemble("mov a b"), 0);
  std::string s = RTASymbolTable(false), f = RTASymbolTable(true);
  // Without arrays the full form only prefixes "FULL " to the title and lengthens the underline by
  // five '='.
  EXPECT_EQ("\r\nFULL " + s.substr(2, 14) + "=====" + s.substr(16), f);
}

TEST_F(ListingSamples, RegisterText) {
  RTAOperandA = 0;
  RTAOperandB = 12.5;
  RTAOperandC = 123456;
  RTASymbols[50].Value = 123468.5;
  // IP is the first argument, Next IP the second and IC the third; the zero operand shows as
  // 0.0000 and 123456 in exponent form.
  const std::string t = RTARegisterText(1, 2, 12);
  const std::string b21 = std::string(15, ' ');
  EXPECT_EQ(t, "IC             :12\r\n"
               "IP             :0001\r\n"
               "\r\n"
               "Instruction    :add     s                     a                     b                    \r\n"
               "Op Address     :        000050" + b21 + " 000051" + b21 + " 000052" + b21 + "\r\n"
               "Op Value Pre   :        0.0000                12.5                  1.23456E+05          \r\n"
               "Op Value Post  :        1.234685E+05         \r\n"
               "No get/put ...\r\n"
               "No get/put ...\r\n"
               "\r\n"
               "Error Code     : 0 (Kein Fehler)\r\n"
               "Exit Signal    : Falsch\r\n"
               "Halt Signal    : Falsch\r\n"
               "Next IP        : 0002\r\n");
  // RTARegisterText also stores its text in RTAProtocol.
  EXPECT_EQ(RTAProtocol, t);
}

TEST_F(ListingSamples, RegisterTextOfGet) {
  ASSERT_EQ(assemble("get v 70 2\r\nput 70 2 v"), 0);
  // The table is widened to 80 so addresses 70 to 79 exist; the get address is 70.9 cut to 70 plus
  // 2, which is 72.
  RTASymbols.resize(80);
  RTASymbols[72].Value = 0.25;
  RTAOperandB = 70.9;
  RTAOperandC = 2;
  std::string t = RTARegisterText(1, 2, 1);
  EXPECT_NE(t.find("\r\nGet Address    :        72                   \r\n"
                   "Get Value Post :        0.25                 \r\n"),
            std::string::npos) << t;
  RTAOperandA = 79;
  RTAOperandB = 0;
  EXPECT_NE(RTARegisterText(2, 3, 1).find("Put Value Post :        0.0000"), std::string::npos);
  RTAOperandB = 1;
  // Address 79 plus 1 is past the widened table, so the value shows as stars, as does address -1.
  EXPECT_NE(RTARegisterText(2, 3, 1).find("Put Value Post :        ***                  \r\n"), std::string::npos);
  RTAOperandA = -1;
  RTAOperandB = 0;
  EXPECT_NE(RTARegisterText(2, 3, 1).find("Put Address    :        -1 "), std::string::npos);
  EXPECT_NE(RTARegisterText(2, 3, 1).find("Put Value Post :        ***"), std::string::npos);
  FIXErrCode = 102;
  RTAOperandA = 72;
  // With FIXErrCode 102 set, the value at 72 shows in exponent form.
  EXPECT_NE(RTARegisterText(2, 3, 1).find("Put Value Post :        2.5000E-01"), std::string::npos);
  FIXErrCode = 0;
}

TEST_F(Listings, FullTableListsWithNamesCut) {
  // The array fills the table to RTAMaxAddress + 1 entries; element names are cut to 24
  // characters.
  ASSERT_EQ(assemble("_dim " + std::string(30, 'n') + " " + std::to_string(RTAMaxAddress - 51)), 0);
  ASSERT_EQ(RTASymbols.size(), static_cast<size_t>(RTAMaxAddress) + 1);
  const std::string t = RTASymbolTable(true);
  EXPECT_NE(t.find("\r\n999999 E " + std::string(24, 'n') + " 0 "), std::string::npos);
  // The last progress text shown counts 999000 of 999999.
  EXPECT_EQ(hf.text2.text(), "Symbol 999000/999999 tabellieren");
}

TEST_F(Listings, StartUpStepEmptiesTheTables) {
  ASSERT_EQ(assemble("mov a b"), 0);
  scriptBindCommands();
  // After the script commands are bound, DINIInitGlobals leaves each table with one empty entry.
  DINIInitGlobals();
  EXPECT_EQ(RTACode.size(), 1u);
  EXPECT_EQ(RTASymbols.size(), 1u);
  EXPECT_EQ(RTASourceLines.size(), 1u);
  EXPECT_EQ(RTACode[0].Instr, "");
  DINIRegisterStep("RTACode", nullptr);
}

}  // namespace

namespace {

// The symbol listing's values read back as the 15-digit rounding of the value
// (judged by Python).
TEST_F(Listings, SymbolValuesHaveFifteenDigits) {
  ASSERT_EQ(assemble(""), 0);
  // Fixed seed; the second rand term fills the low digits of a mantissa up to about 1, scaled by
  // 10 to powers from -300 to 299 with alternating signs.
  std::srand(4711);
  std::ostringstream values;
  values.precision(17);
  for (int i = 0; i < 20000; ++i) {
    const double mant = static_cast<double>(std::rand()) / RAND_MAX + static_cast<double>(std::rand()) / RAND_MAX / 1e9;
    const double v = (i % 2 ? -1 : 1) * mant * std::pow(10.0, (std::rand() % 600) - 300);
    RTASymbols.push_back({"v" + std::to_string(i), v, ""});
    values << v << "\n";
  }
  // Python parses the listing with float, so values must come out with a point even under a comma
  // separator.
  platform::setDecimalSeparator(',');
  const std::string listing = RTASymbolTable(false);
  platform::setDecimalSeparator('.');
  std::istringstream in(listing);
  std::string line, texts;
  while (std::getline(in, line))
    if (line.size() > 34 && line[9] == 'v') texts += line.substr(34, 22) + "\n";
  const std::string dir = ::testing::TempDir();
  auto write = [&](const std::string& name, const std::string& body) {
    FILE* f = std::fopen((dir + name).c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fwrite(body.data(), 1, body.size(), f);
    std::fclose(f);
  };
  write("rta_values.txt", values.str());
  write("rta_texts.txt", texts);
  const std::string check =
      "import sys\n"
      "v=[float(x) for x in open(sys.argv[1])]\n"
      "t=[x.strip() for x in open(sys.argv[2])]\n"
      "assert len(v)==len(t)==20000,(len(v),len(t))\n"
      "bad=[(a,b) for a,b in zip(v,t) if float(b)!=float('%.15g'%a) or len(b)>22]\n"
      "print(bad[:5]); sys.exit(1 if bad else 0)\n";
  write("rta_check.py", check);
  // The check fails on any value that is not the 15-digit rounding or is longer than 22
  // characters.
  EXPECT_TRUE(judge::run({"python3", dir + "rta_check.py", dir + "rta_values.txt", dir + "rta_texts.txt"}).passed());
}

}  // namespace
