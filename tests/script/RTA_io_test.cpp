// The dialog, message, output-text and data-file instructions.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/locale.h"
#include "script/RTAListings.h"
#include "script/RTAProcessor.h"
#include "script/RTAProcessor_io.h"
#include "script_fixture.h"
#include "tests/judge.h"

namespace {

namespace fs = std::filesystem;
// The value the tests expect in place of a number beyond range: a typed 1E200 and file lines of
// plus or minus 1E400 all end up as this constant or its negative, with result code 101.
constexpr double kRtaIoTB = 9.999999999999E99;

// Opens in binary mode so CR LF pairs reach the comparisons unchanged.
std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Truncates and writes the bytes exactly, so a test can seed a data file or a helper script with
// precise line ends.
void spit(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << bytes;
}

// What an outside judge printed (it must exit with 0).
std::string judged(const std::vector<std::string>& argv) { return judge::answer(judge::run(argv)); }

// Resets the interpreter globals that the I/O instructions read, then points RTAFileDirectory at a
// fresh temporary folder, so each test sees only the files it makes.
class RTAIO : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    // Run mode, halt, kept error, error-handled flag, output text and number format are reset so
    // one test's state cannot change the result codes another checks.
    RTARunMode = 0;
    RTAHaltSignal = 0;
    RTAKeptError = 0;
    RTAErrorHandled = 0;
    RTAOutputText.clear();
    RTANumberFormat = 0;
    RTATaskTitle = "Test";
    // mkdtemp replaces the trailing six X in place, which is why the path lives in a mutable
    // string passed through data(); the ASSERT stops SetUp if no folder is made.
    std::string d = (fs::temp_directory_path() / "rtaioXXXXXX").string();
    ASSERT_NE(mkdtemp(d.data()), nullptr);
    dir = d;
    RTAFileDirectory = dir;
  }
  void TearDown() override {
    RTAFileDirectory.clear();
    // Several tests switch the separator to a comma; it goes back to a point here.
    platform::setDecimalSeparator('.');
    std::error_code ec;
    // The folder's mode is restored before remove_all so the folder can still be entered and
    // emptied; errors land in ec and are ignored.
    fs::permissions(dir, fs::perms::owner_all, ec);
    fs::remove_all(dir, ec);
    ScriptTest::TearDown();
  }
  // Assembles the lines and runs them once; the run's result code.
  uint8_t run(const std::vector<std::string>& lines) {
    std::string src;
    // Every line gets CR LF; a failed assembly shows RTAProtocol but the run still happens.
    for (const auto& l : lines) src += l + "\r\n";
    EXPECT_EQ(assemble(src), 0) << RTAProtocol;
    RTAProcessor();
    return FIXErrCode;
  }
  double& value(const std::string& name) {
    // Returns a reference so tests can preset a symbol as well as read it; an unknown name records
    // a failure and falls back to slot 0 instead of indexing with -1.
    const int32_t a = address(name);
    EXPECT_GE(a, 0) << name;
    return RTASymbols[static_cast<size_t>(a < 0 ? 0 : a)].Value;
  }
  // The error recorded on the first line with this mnemonic.
  uint8_t lineError(const std::string& instr) {
    // Only the first matching code line counts; 255 is returned after the failure is recorded.
    for (const auto& c : RTACode)
      if (c.Instr == instr) return c.LastError;
    ADD_FAILURE() << instr;
    return 255;
  }
  std::string file(const std::string& name) const { return dir + "/" + name; }
  // The names in the folder (temporaries would show up here).
  std::vector<std::string> listing() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    // Sorted so comparisons don't depend on directory order.
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string dir;
};

// ---- dialogs ------------------------------------------------------------------------

TEST_F(RTAIO, DialogInstructionsShowTextStatusAndHandTheValueBack) {
  // One queued answer is used per dialog, in order; the next test shows that a true first field
  // aborts the run.
  rta.dialogAnswers.push_back({false, true, 42.5});
  rta.dialogAnswers.push_back({false, true, 99});  // output ignores a typed value
  rta.dialogAnswers.push_back({});
  rta.dialogAnswers.push_back({});
  // "_name" takes no code line, so with init at 0 and mov at 1 the input sits at ip 2; a tilde
  // becomes a space and a backslash a CR LF in the dialog message.
  EXPECT_EQ(run({"_name Test", "mov x 3", "input x Wert~eingeben\\bitte", "output x Ergebnis", "pause Halt~hier", "pause", "exit"}),
            0);
  EXPECT_EQ(value("x"), 42.5);
  ASSERT_EQ(rta.dialogs.size(), 4u);
  const auto& in = rta.dialogs[0];
  EXPECT_EQ(in.ip, 2);
  EXPECT_EQ(in.title, "Test");
  EXPECT_EQ(in.instruction, "input");
  EXPECT_EQ(in.message, "Wert eingeben\r\nbitte");
  EXPECT_EQ(in.symbolName, "x");
  EXPECT_EQ(in.value, 3);
  EXPECT_EQ(rta.dialogs[1].instruction, "output");
  EXPECT_EQ(rta.dialogs[1].value, 42.5);
  EXPECT_EQ(rta.dialogs[2].instruction, "pause");
  EXPECT_EQ(rta.dialogs[2].message, "Halt hier");
  EXPECT_EQ(rta.dialogs[2].symbolName, "");
  EXPECT_EQ(rta.dialogs[2].value, 0);
  EXPECT_EQ(rta.dialogs[3].message, "");
  // Each dialog leaves a "title: mnemonic-Befehl ..." entry and then an empty one in the second
  // line's log, so the line ends empty.
  const std::vector<std::string> status = {"Test: input-Befehl ...",  "", "Test: output-Befehl ...", "",
                                           "Test: pause-Befehl ...",  "", "Test: pause-Befehl ...",  ""};
  std::vector<std::string> tail(hf.text2.log.end() - 8, hf.text2.log.end());
  EXPECT_EQ(tail, status);
  EXPECT_EQ(hf.text2.text(), "");
}

TEST_F(RTAIO, InputIsTheResultAndAnAbortEndsTheRunAfterStoring) {
  rta.dialogAnswers.push_back({false, true, 1E200});
  // The typed 1E200 is stored as kRtaIoTB and the run ends with 101.
  EXPECT_EQ(run({"input x", "exit"}), 101);
  EXPECT_EQ(value("x"), kRtaIoTB);

  rta.dialogAnswers.push_back({true, true, 7});
  // The answer is stored before the abort ends the run with 90, so mov never runs and y stays 0;
  // FIXAbortSignal is left at 0.
  EXPECT_EQ(run({"input x", "mov y 5", "exit"}), 90);
  EXPECT_EQ(value("x"), 7);
  EXPECT_EQ(value("y"), 0);
  EXPECT_EQ(FIXAbortSignal, 0);
}

// ---- messages -----------------------------------------------------------------------------

TEST_F(RTAIO, ProofAndInfoWriteTheSecondLine) {
  // The shown values use the decimal comma; a backslash shows as " / " on this single line rather
  // than a line break, and a bare info empties the line.
  platform::setDecimalSeparator(',');
  struct Case {
    std::string line, shown;
  } cases[] = {
      {"proof x' Ergebnis", "Ergebnis x' = 0,5"},
      {"proof x'", "x' = 0,5"},
      {"proof x' Wert~von\\x", "Wert von / x x' = 0,5"},
      {"info Hallo~Welt\\zwei", "Hallo Welt / zwei"},
      {"info", ""},
  };
  for (const Case& c : cases) {
    const int before = hf.text1.refreshes;
    EXPECT_EQ(run({"mov x' 0.5", c.line, "exit"}), 0) << c.line;
    EXPECT_EQ(hf.text1.text(), c.shown) << c.line;
    // Each proof or info refreshes the first line exactly once.
    EXPECT_EQ(hf.text1.refreshes, before + 1) << c.line;
  }
}

// ---- output text ----------------------------------------------------------------------------

TEST_F(RTAIO, OutputTextInstructions) {
  RTAOutputText = "alt";
  // cls drops "alt"; the trailing backslash ends the first text with CR LF, and the bare prints
  // contributes the "." seen in the expected text; negative width and decimals print like 0 and 0.
  EXPECT_EQ(run({"cls", "prints Zeile~1\\", "prints", "printn 12.5 3 2", "printn -7 -5 -1", "exit"}), 0);
  EXPECT_EQ(RTAOutputText, "Zeile 1\r\n." + RTAFormatNumber(12.5, 3, 2) + RTAFormatNumber(-7, 0, 0));
  // Negative literals become symbols of that name, and printn leaves them unchanged.
  EXPECT_EQ(value("-5"), -5);  // working copies only
  EXPECT_EQ(value("-1"), -1);

  struct Case {
    const char* a;
    int format;
  } cases[] = {{"4", 4}, {"25", 0}, {"18.5", 18}, {"-1", 0}, {"19.5", 0}, {"19", 19}, {"2.5", 2}};
  for (const Case& c : cases) {
    RTAOutputText.clear();
    RTANumberFormat = 7;
    EXPECT_EQ(run({std::string("printn ") + c.a + " -99", "exit"}), 0);
    EXPECT_EQ(RTANumberFormat, c.format) << c.a;
    EXPECT_EQ(RTAOutputText, "") << c.a;
  }
  RTAOutputText.clear();
  // -99.5 is not the setting value, so this prints x with width 0 and two decimals.
  EXPECT_EQ(run({"mov x 3.25", "printn x -99.5 2", "exit"}), 0);
  EXPECT_EQ(RTAOutputText, RTAFormatNumber(3.25, 0, 2));
}

TEST_F(RTAIO, SaveWritesWindows1252WithOneLineEnd) {
  // The name is lowercased and gets the default type txt; iconv converts the file back to check it
  // is Windows-1252 with a single CR LF added.
  EXPECT_EQ(run({"cls", "prints Größe~Äpfel\\Maß~€", "save Ausgabe", "exit"}), 0);
  const std::string path = file("ausgabe.txt");
  EXPECT_EQ(judged({"iconv", "-f", "WINDOWS-1252", "-t", "UTF-8", path}), RTAOutputText + "\r\n");
  // Another type, and a character outside the code page.
  EXPECT_EQ(run({"cls", "prints a★b", "save Aus lst", "exit"}), 0);
  // The star lies outside the code page and is written as '?'.
  EXPECT_EQ(slurp(file("aus.lst")), "a?b\r\n");
  // Replaced, not appended.
  EXPECT_EQ(run({"cls", "prints x", "save Aus lst", "exit"}), 0);
  EXPECT_EQ(slurp(file("aus.lst")), "x\r\n");
  // Only the two saved files exist, so no temporary is left behind.
  EXPECT_EQ(listing(), (std::vector<std::string>{"aus.lst", "ausgabe.txt"}));
}

// ---- data files -------------------------------------------------------------------------------

TEST_F(RTAIO, WriteThenReadRestoresValues) {
  // A count of 2 writes v plus the two symbols after it; each value gets a leading space when not
  // negative, or a '-', then CR LF.
  EXPECT_EQ(run({"_var v", "_var w", "_var u", "mov v 1", "mov w 2.5", "mov u -3E-20", "write v 2", "exit"}), 0);
  EXPECT_EQ(slurp(file("v.dat")), " 1\r\n 2.5\r\n-3E-20\r\n");
  value("v") = 0;
  value("w") = 0;
  value("u") = 0;
  EXPECT_EQ(run({"_var v", "_var w", "_var u", "read v 2", "exit"}), 0);
  EXPECT_EQ(value("v"), 1);
  EXPECT_EQ(value("w"), 2.5);
  EXPECT_EQ(value("u"), -3E-20);
}

TEST_F(RTAIO, WrittenLinesAreReadBackByPython) {
  // Fixed seed so the 300 values repeat from run to run; the listed ones cover the extremes and
  // rounding edges.
  std::mt19937_64 rng(75);
  std::vector<double> values = {1E-20, -1E-20, 1E20, -1E20, 9.999999999999E99, -9.999999999999E99, 0, 12.5,
                                0.1,   -0.5,   123456789012345678.0, 1E-5, 1E15, 99999999999999.9};
  std::uniform_real_distribution<double> mant(-10, 10);
  std::uniform_int_distribution<int> ex(-99, 99);
  while (values.size() < 300) values.push_back(mant(rng) * std::pow(10.0, ex(rng)));
  // The file has to keep the point even with a comma separator set.
  platform::setDecimalSeparator(',');  // the file keeps the point
  std::string src = "_dim f " + std::to_string(values.size()) + "\r\n";
  src += "write f " + std::to_string(values.size()) + "\r\nexit\r\n";
  ASSERT_EQ(assemble(src), 0) << RTAProtocol;
  const int32_t p = address("f");
  // Elements follow the pointer slot, so element i sits at p + 1 + i.
  for (size_t i = 0; i < values.size(); ++i) RTASymbols[static_cast<size_t>(p) + 1 + i].Value = values[i];
  // The pointer itself is written first as 0; the Python check skips that line.
  RTASymbols[static_cast<size_t>(p)].Value = 0;
  RTAProcessor();
  ASSERT_EQ(FIXErrCode, 0);
  std::string expected;
  for (double v : values) {
    char b[40];
    // %.17g pins each double exactly, and Python compares the file against its 15-digit rounding.
    std::snprintf(b, sizeof b, "%.17g\n", v);
    expected += b;
  }
  spit(file("expected.txt"), expected);
  const std::string check =
      "import sys\n"
      "lines = open(sys.argv[1], 'rb').read().decode('ascii').split('\\r\\n')\n"
      "assert lines[-1] == '', 'missing final CR LF'\n"
      "lines = lines[1:-1]\n"  // the pointer comes first
      "want = [float(x) for x in open(sys.argv[2]).read().split()]\n"
      "assert len(lines) == len(want), (len(lines), len(want))\n"
      "for line, v in zip(lines, want):\n"
      "    assert line[0] in ' -', line\n"
      "    assert '+' not in line and ',' not in line and ' ' not in line[1:], line\n"
      "    assert float(line) == float('%.15g' % v), (line, v)\n"
      "print('ok', len(lines))\n";
  spit(file("check.py"), check);
  EXPECT_EQ(judged({"python3", file("check.py"), file("f.dat"), file("expected.txt")}),
            "ok " + std::to_string(values.size()) + "\n");
  // And the machine reads its own lines back to the 15 digits written.
  for (size_t i = 0; i < values.size(); ++i) RTASymbols[static_cast<size_t>(p) + 1 + i].Value = 0;
  RTACode[1].Instr = "read";
  RTAProcessor();
  ASSERT_EQ(FIXErrCode, 0);
  for (size_t i = 0; i < values.size(); ++i) {
    const double got = RTASymbols[static_cast<size_t>(p) + 1 + i].Value;
    // A relative tolerance of 1E-14 allows for the 15 significant digits the file holds.
    EXPECT_NEAR(got, values[i], std::fabs(values[i]) * 1E-14) << i;
  }
}

TEST_F(RTAIO, ReadErrorsAndLineEnds) {
  struct Case {
    const char* name;
    const char* bytes;  // nullptr: no file
    int count;
    int code;
    // A count of n asks for n + 1 values starting at v; the symbol table ends after t.
    std::vector<double> values;  // of v, w, u, t after the read (all start at -1)
  } cases[] = {
      {"missing file", nullptr, 0, 117, {-1, -1, -1, -1}},
      {"empty file", "", 0, 117, {-1, -1, -1, -1}},
      {"two lines for six", "1\r\n2\r\n", 5, 114, {1, 2, -1, -1}},  // 113, then beyond the table: 114 stands
      {"two lines for four", "1\r\n2\r\n", 3, 113, {1, 2, -1, -1}},
      {"lone CR and LF", "1\r2\n3\r\n4", 3, 0, {1, 2, 3, 4}},
      {"empty lines", "\r\n\n5\r\n", 3, 113, {0, 0, 5, -1}},
      {"comma and overflow", "1,5\r\n1E400\r\n-1E400\r\n7", 3, 101, {1.5, kRtaIoTB, -kRtaIoTB, 7}},
      {"overflow last", "1,5\r\n1E400\r\n", 1, 101, {1.5, kRtaIoTB, -1, -1}},
      {"binary", "\x01\xff\xfe\r\n#12\r\n\xb1" "3\r\n", 2, 0, {0, 0, 0, -1}},
      {"negative count", "9\r\n", -1, 0, {-1, -1, -1, -1}},
      {"count 2^31-1", "9\r\n8\r\n7\r\n6\r\n", 2147483647, 114, {9, 8, 7, 6}},
  };
  // A missing file yields 117 and leaves an empty file behind; the file running out gives 113,
  // passing the end of the symbol table gives 114; lone CR or LF each end a line, empty or binary
  // lines read as 0, a comma reads as a decimal point, and an overflow stores plus or minus
  // kRtaIoTB with 101 while reading goes on.
  for (const Case& c : cases) {
    std::error_code ec;
    fs::remove(file("v.dat"), ec);
    if (c.bytes) spit(file("v.dat"), c.bytes);
    std::string src = "_var v\r\n_var w\r\n_var u\r\n_var t\r\nread v " + std::to_string(c.count) + "\r\nexit\r\n";
    ASSERT_EQ(assemble(src), 0) << RTAProtocol;
    for (const char* n : {"v", "w", "u", "t"}) value(n) = -1;
    RTAProcessor();
    EXPECT_EQ(lineError("read"), c.code) << c.name;
    const char* names[] = {"v", "w", "u", "t"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(value(names[i]), c.values[static_cast<size_t>(i)]) << c.name << " " << i;
    // A negative count neither creates nor removes the file.
    if (c.count < 0) {
      EXPECT_EQ(fs::exists(file("v.dat")), c.bytes != nullptr) << c.name;
    } else if (!c.bytes) {
      EXPECT_TRUE(fs::is_regular_file(file("v.dat"))) << c.name;
      EXPECT_EQ(fs::file_size(file("v.dat")), 0u) << c.name;
    }
  }
}

TEST_F(RTAIO, HugeLinesAndCountsStayBounded) {
  // A line far beyond 200 characters reads as 0; the next line is still found.
  spit(file("v.dat"), std::string(3000000, '7') + "\r\n4\r\n");
  EXPECT_EQ(run({"_var v", "_var w", "read v 1", "exit"}), 0);
  EXPECT_EQ(value("v"), 0);
  EXPECT_EQ(value("w"), 4);

  // A 2 GB file (sparse): only the lines asked for are read.
  spit(file("v.dat"), "1\r\n2\r\n");
  // truncate makes the file sparse at 2^31 bytes; reading must stop after the two lines asked for.
  ASSERT_EQ(truncate(file("v.dat").c_str(), off_t{1} << 31), 0);
  EXPECT_EQ(run({"_var v", "_var w", "read v 1", "exit"}), 0);
  EXPECT_EQ(value("v"), 1);
  EXPECT_EQ(value("w"), 2);

  // Counts beyond 32 bits: 100 and no file touched.
  for (const char* b : {"1E300", "-1E300", "2147483648"}) {
    for (const char* in : {"read", "write"}) {
      std::error_code ec;
      fs::remove(file("x.dat"), ec);
      // Each count gives 100 for both instructions, and the file is never created.
      EXPECT_EQ(run({std::string(in) + " x " + b, "exit"}), 100) << in << " " << b;
      EXPECT_FALSE(fs::exists(file("x.dat"))) << in << " " << b;
    }
  }
  // A write to the table's end in one step.
  EXPECT_EQ(run({"mov x 5", "write x 2147483647", "exit"}), 117);
  const std::string written = slurp(file("x.dat"));
  EXPECT_EQ(written.substr(0, 4), " 5\r\n");
  EXPECT_EQ(static_cast<size_t>(std::count(written.begin(), written.end(), '\n')),
            RTASymbols.size() - static_cast<size_t>(address("x")));
  // A negative count writes nothing.
  std::error_code ec;
  fs::remove(file("x.dat"), ec);
  EXPECT_EQ(run({"write x -1", "exit"}), 0);
  EXPECT_FALSE(fs::exists(file("x.dat")));
}

TEST_F(RTAIO, OnlyRegularFilesAreTouched) {
  spit(file("target.txt"), "keep");
  struct Kind {
    const char* name;
    void (*make)(const std::string& path, const std::string& target);
  } kinds[] = {
      {"symlink", [](const std::string& p, const std::string& t) { ASSERT_EQ(symlink(t.c_str(), p.c_str()), 0); }},
      {"dangling symlink",
       [](const std::string& p, const std::string& t) { ASSERT_EQ(symlink((t + ".nix").c_str(), p.c_str()), 0); }},
      {"fifo", [](const std::string& p, const std::string&) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
      {"directory", [](const std::string& p, const std::string&) { ASSERT_EQ(mkdir(p.c_str(), 0700), 0); }},
  };
  for (const Kind& k : kinds) {
    // remove_all clears the previous kind's entry, and "prints neu" gives save some text.
    for (const char* line : {"read x 0", "write x 0", "save x dat"}) {
      const std::string path = file("x.dat");
      std::error_code ec;
      fs::remove_all(path, ec);
      k.make(path, file("target.txt"));
      // Each of read, write and save must refuse with 100, leave the entry non-regular, keep the
      // target's content and not create the dangling link's target.
      EXPECT_EQ(run({"cls", "prints neu", line, "exit"}), 100) << k.name << " " << line;
      const auto st = fs::symlink_status(path);
      EXPECT_EQ(st.type() == fs::file_type::regular, false) << k.name << " " << line;
      EXPECT_EQ(slurp(file("target.txt")), "keep") << k.name << " " << line;
      EXPECT_FALSE(fs::exists(file("target.txt.nix"))) << k.name << " " << line;
    }
  }
}

TEST_F(RTAIO, UnwritableFilesAndLongNamesGive100AndKeepTheOldFile) {
  spit(file("x.dat"), " 1\r\n");
  // Read-only: write and save both give 100 and keep the old content.
  ASSERT_EQ(chmod(file("x.dat").c_str(), 0444), 0);
  EXPECT_EQ(run({"mov x 5", "write x 0", "exit"}), 100);
  EXPECT_EQ(slurp(file("x.dat")), " 1\r\n");
  EXPECT_EQ(run({"save x dat", "exit"}), 100);
  EXPECT_EQ(slurp(file("x.dat")), " 1\r\n");
  // Reading it is fine.
  EXPECT_EQ(run({"read x 0", "exit"}), 0);
  EXPECT_EQ(value("x"), 1);

  // A name at the file system's limit is still written; one beyond it is not.
  const std::string limitName(251, 'l');
  // 251 characters plus ".dat" make a 255-character name.
  EXPECT_EQ(run({"mov " + limitName + " 2", "write " + limitName + " 0", "exit"}), 0);
  EXPECT_EQ(slurp(file(limitName + ".dat")), " 2\r\n");
  fs::remove(file(limitName + ".dat"));
  const std::string longName(1024, 'n');
  for (const char* in : {"read ", "write ", "save "}) {
    EXPECT_EQ(run({std::string(in) + longName + " 0", "exit"}), 100) << in;
  }
  // None of the failed long names left a file.
  EXPECT_EQ(listing(), (std::vector<std::string>{"x.dat"}));
  // A file that is replaced keeps its permissions.
  ASSERT_EQ(chmod(file("x.dat").c_str(), 0640), 0);
  // Replacing the file keeps mode 0640.
  EXPECT_EQ(run({"mov x 5", "write x 0", "exit"}), 0);
  EXPECT_EQ(slurp(file("x.dat")), " 5\r\n");
  EXPECT_EQ(fs::status(file("x.dat")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(RTAIO, FileNamesAreCleanedIntoTheFolder) {
  // Dots and slashes in the name become '_' and it is lowercased; "../DAT" isn't taken as a type,
  // so the default dat is used.
  EXPECT_EQ(run({"mov ../Ab 3", "write ../Ab 0 ../DAT", "exit"}), 0);
  EXPECT_EQ(listing(), (std::vector<std::string>{"___ab.dat"}));
}

TEST_F(RTAIO, UnknownMnemonicOfGroupSixGives116) {
  ASSERT_EQ(assemble("nop\r\nexit\r\n"), 0);
  RTACode[1].Instr = "format";
  RTACode[1].Group = 6;
  RTACodeGeneration++;
  RTAProcessor();
  EXPECT_EQ(FIXErrCode, 116);
  EXPECT_EQ(RTACode[1].LastError, 116);
  // After the 116 the run still reaches exit.
  EXPECT_EQ(RTACode[2].Executions, 1);
}

}  // namespace
