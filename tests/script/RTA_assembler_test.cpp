/*
 * Tests of the RTA assembler, driven through the ScriptTest fixture's assemble(), which returns
 * the run's error code. Each run rebuilds the symbol table RTASymbols, whose first 50 entries are
 * predefined, and the code table RTACode, whose record 0 is the init line. code() turns the
 * records into names for comparison. Line errors gather in RTAProtocol and reach the halt window,
 * whose answers are queued on rta beforehand, while aborting errors raise message boxes answered
 * through h. The last test checks those answer queues on a standalone RTAHeadless.
 */
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "platform/random.h"
#include "script_fixture.h"

namespace {

using Assembler = ScriptTest;

// One code record by names: the instruction and three operands.
struct Line {
  std::string instr, a1, a2, a3;
};

// Operands resolve through RTASymbolName, so an unused operand reads "." (symbol 0).
std::vector<Line> code() {
  std::vector<Line> out;
  for (const RTACodeLine& c : RTACode)
    out.push_back({c.Instr, RTASymbolName(c.Adr1), RTASymbolName(c.Adr2), RTASymbolName(c.Adr3)});
  return out;
}

TEST_F(Assembler, PredefinedSymbols) {
  ASSERT_EQ(assemble(""), 0);
  ASSERT_EQ(RTASymbols.size(), 50u);
  ASSERT_EQ(RTACode.size(), 1u);
  EXPECT_EQ(RTACode[0].Instr, "init");
  EXPECT_EQ(RTACode[0].Group, 7);
  const struct {
    int32_t adr;
    const char* name;
    double value;
  } rows[] = {{0, ".", 0}, {1, "..", 0}, {2, "tau", 6.28318530717958}, {3, "tau/2", 3.14159265358979},
              {6, "pi", 3.14159265358979}, {9, "e", 2.71828182845906}, {10, "\xC2\xAE", 6371004.202957195},
              {12, "\xC2\xB0(", 3.14159265358979 / 180}, {14, "eps", 1E-99}, {15, "max", 9.999999999999E+99},
              {16, "r0", 0}, {24, "\xC2\xA0", 0}, {25, "x", 0}, {32, "zh", 0}, {33, "x'", 0}, {40, "zh'", 0},
              {41, "Rx", 6371004.202957195}, {44, "Ry'", 6371004.202957195}, {48, "Cy'", 0},
              {49, "\xC2\xA0\xC2\xA0", 0}};
  // Each listed predefined symbol has its name, its value and type "P"; addresses not listed are
  // not checked.
  for (const auto& r : rows) {
    EXPECT_EQ(RTASymbols[r.adr].Name, r.name) << r.adr;
    EXPECT_EQ(RTASymbols[r.adr].Value, r.value) << r.adr;
    EXPECT_EQ(RTASymbols[r.adr].Type, "P") << r.adr;
  }
  // Registers start at 16 (r0), inputs at 25 (x) and outputs at 33 (x'), eight of each.
  EXPECT_EQ(RTARegisterBase, 16);
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(RTAInputIndex[k], 25 + k);
    EXPECT_EQ(RTAOutputIndex[k], 33 + k);
  }
  EXPECT_EQ(RTATaskTitle, "Anwenderprogramm");
  EXPECT_EQ(hf.text2.log.at(0), "RTA: Assemblerpass ...");
  EXPECT_GE(hf.repaints, 1);
}

TEST_F(Assembler, RegisterPresetsAndArguments) {
  // The eight presets go to r0..r7, so address 23 = 16 + 7 holds 8. The call's arguments land in
  // fixed predefined slots such as 11.
  RTARegisterPresets = {1, 2, 3, 4, 5, 6, 7, 8};
  std::string src;
  double r = 100, f = 0.5, c0 = 1, c1 = 2, c2 = 3, c3 = 4, u = 2, v = 3;
  RTAAssemble(src, r, f, c0, c1, c2, c3, u, v);
  EXPECT_EQ(RTASymbols[11].Value, 0.5);
  EXPECT_EQ(RTASymbols[23].Value, 8);
  EXPECT_EQ(RTASymbols[42].Value, 200);
  EXPECT_EQ(RTASymbols[43].Value, 300);
  EXPECT_EQ(RTASymbols[47].Value, 3);
}

TEST_F(Assembler, LinesToCode) {
  const struct {
    std::string source;
    std::vector<Line> expected;  // lines from 1
  } cases[] = {
      {"mov a b ; note", {{"mov", "a", "b", "."}}},
      {"MOV a b", {{"mov", "a", "b", "."}}},
      {"\tmov   a\t\tb  ", {{"mov", "a", "b", "."}}},
      {"add a \xC2\xB6\r\nb", {{"add", "a", "b", "."}}},
      {"add a\xC2\xB6\r\nb", {{"add", "ab", ".", "."}}},
      {"add a \xC2\xB6\r\n\r\n  \r\nb", {{"add", "a", "b", "."}}},
      {"add a b c d", {{"add", "a", "b", "c"}}},
      {"end\r\nEND", {{"nop", ".", ".", "."}, {"end", ".", ".", "."}}},
      {"errjumpx a", {{"errjumpx", "a", ".", "."}}},
      {"_VAR q\r\n_Config 1\r\nnop", {{"nop", ".", ".", "."}}},
      {"nop\r\n_end", {{"nop", ".", ".", "."}, {"", ".", ".", "."}}},
      {"; only\r\n\r\n", {}},
  };
  // Record 0 is the init line, so got has one more entry than expected and the comparison starts
  // at index 1. The cases cover lower-casing and dropped comments, with blanks and tabs as
  // separators. After the \xC2\xB6 bytes the next non-empty line joins, as a new operand after a
  // blank or glued to the word without one. A fourth operand is dropped; _VAR and _Config give no
  // record and _end an empty one.
  for (const auto& c : cases) {
    EXPECT_EQ(assemble(c.source), 0) << c.source;
    std::vector<Line> got = code();
    ASSERT_EQ(got.size(), c.expected.size() + 1) << c.source;
    for (size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_EQ(got[i + 1].instr, c.expected[i].instr) << c.source;
      EXPECT_EQ(got[i + 1].a1, c.expected[i].a1) << c.source;
      EXPECT_EQ(got[i + 1].a2, c.expected[i].a2) << c.source;
      EXPECT_EQ(got[i + 1].a3, c.expected[i].a3) << c.source;
    }
    EXPECT_EQ(RTAProtocol, "") << c.source;
  }
}

TEST_F(Assembler, LabelsAndPseudoInstructions) {
  ASSERT_EQ(assemble("start: add a 1\r\nnop\r\n_lab mid\r\nnop\r\n_name Mein~Programm\\Teil\r\nlast:"), 0);
  EXPECT_EQ(RTASourceLines.at(0), "_lab start");
  EXPECT_EQ(RTASymbols[address("start")].Value, 1);
  EXPECT_EQ(RTASymbols[address("mid")].Value, 2);
  EXPECT_EQ(RTASymbols[address("last")].Value, 3);  // a line that does not exist
  EXPECT_EQ(RTATaskTitle, "Mein Programm - Teil");
  EXPECT_EQ(address("a"), -1);
  EXPECT_EQ(address("start"), 50);
}

TEST_F(Assembler, DimRoundsHalfToEven) {
  // _dim n adds the name plus elements 0..n, n + 2 symbols. 2.5 rounds to 2, giving 4; b, sized by
  // the predefined x (value 0), and c, without size, give 2 each.
  ASSERT_EQ(assemble("_dim a 2.5\r\n_dim b x\r\n_dim c"), 0);
  EXPECT_EQ(RTASymbols.size(), 50u + 4 + 2 + 2);
}

TEST_F(Assembler, ProtocolLineAndContinue) {
  // One empty answer lets the halt window continue. Each protocol line holds "Zeile", a four-digit
  // line number, the source padded to 32 characters, and the error code with its text.
  rta.haltAnswers.push_back({});
  ASSERT_EQ(assemble("nop\r\n; c\r\nformat 3\r\n_dim a 3\r\n_dim a 3"), 0);
  EXPECT_EQ(RTAProtocol,
            "Zeile 0003: format 3                         Fehlercode 116 (Unbekannter VA-Rerurezidbefehl format)\r\n"
            "Zeile 0005: _dim a 3                         Fehlercode 118 (VA-Rerurezid: Symbol bereits definiert)\r\n");
  ASSERT_EQ(rta.halts.size(), 1u);
  EXPECT_EQ(rta.halts[0].caption, "Assemblerfehler");
  EXPECT_EQ(rta.halts[0].text, RTAProtocol);
  EXPECT_EQ(hf.textWindowUnloads, 1);
  EXPECT_EQ(RTACode.size(), 3u);  // the failed line left its blank record
}

TEST_F(Assembler, ProtocolAbort) {
  // An abort answer ends the run with 90, clears the abort flag again and leaves the processor
  // inactive, without a box.
  rta.haltAnswers.push_back({RTAHeadless::HaltAnswer::Abort});
  EXPECT_EQ(assemble("bogus"), 90);
  EXPECT_EQ(FIXAbortSignal, 0);
  EXPECT_EQ(hf.text2.text(), "Assembler abgebrochen");
  EXPECT_EQ(RTAActive, 0);
  EXPECT_TRUE(h->boxes().empty());
}

TEST_F(Assembler, LongNamesAndQuotedWidth) {
  rta.haltAnswers.push_back({});
  const std::string n1024(1024, 'n');
  // The first name has 1024 characters and is accepted. The second has 1025 and fails with 120,
  // leaving its operand at symbol 0 while y still assembles. The protocol cuts the source to 32
  // characters: "mov " plus 28 n.
  ASSERT_EQ(assemble("mov " + n1024 + "\r\nmov " + n1024 + "x y"), 0);
  EXPECT_EQ(RTASymbolName(RTACode[1].Adr1), n1024);
  EXPECT_EQ(RTACode[2].Adr1, 0);
  EXPECT_EQ(RTASymbolName(RTACode[2].Adr2), "y");
  EXPECT_EQ(RTAProtocol, "Zeile 0002: mov " + std::string(28, 'n') +
                             " Fehlercode 120 (VA-Rerurezid: Symbolname l\xC3\xA4nger als 1024 Zeichen)\r\n");
}

TEST_F(Assembler, FailingVarOrLabAborts) {
  // Two error boxes are answered with OK: a 1025-character name in _var or in a label aborts with
  // 90 through the error box, not the halt window.
  h->answerBox("QUOREL - Fehlerbehandlung", platform::kIdOK, 2);
  EXPECT_EQ(assemble("_var " + std::string(1025, 'v') + "\r\nnop"), 90);
  EXPECT_TRUE(rta.halts.empty());
  EXPECT_EQ(hf.text2.text(), "Assembler abgebrochen");
  EXPECT_EQ(RTACode.size(), 2u);
  EXPECT_EQ(assemble(std::string(1025, 'v') + ":"), 90);
  EXPECT_EQ(h->boxes().size(), 2u);
}

TEST_F(Assembler, HugeDimIsATrappedFault) {
  h->answerBox("QUOREL - Fehlerbehandlung", platform::kIdOK);
  // A size of 1E10 becomes a trapped runtime fault with code 100 and an error box.
  EXPECT_EQ(assemble("_dim a 1E10"), 100);
  EXPECT_EQ(RTAActive, 0);
  ASSERT_EQ(h->boxes().size(), 1u);
  EXPECT_NE(h->boxes()[0].prompt.find("RTA: Laufzeitfehler im Assembler"), std::string::npos);
}

TEST_F(Assembler, LongNameArrayElementsAreNotStored) {
  const std::string n(1024, 'a');
  // 999000 elements give 999002 symbols. The element names of a 1024-character array stay empty,
  // and RTASymbolName forms them from the array name and the index.
  ASSERT_EQ(assemble("_dim " + n + " 999000"), 0);
  EXPECT_EQ(RTASymbols.size(), 50u + 999002);
  EXPECT_EQ(RTASymbolName(50 + 999001), n + "(999000)");
  EXPECT_TRUE(RTASymbols[50 + 999001].Name.empty());
}

TEST_F(Assembler, RefusedWhileActive) {
  ASSERT_EQ(assemble("mov a b"), 0);
  const size_t symbols = RTASymbols.size();
  // While the processor is marked active the call is refused: FIXErrCode keeps its 42, the tables
  // stay as they were, and a Yes/No/Cancel box is shown.
  RTAActive = -1;
  FIXErrCode = 42;
  h->answerBox("VA-Rerurezid", platform::kIdNo);
  EXPECT_EQ(assemble(""), 42);
  EXPECT_EQ(RTASymbols.size(), symbols);
  EXPECT_EQ(h->boxes().at(0).prompt, "Prozessorruf bei aktivem Prozessor. Assemblieren wird abgelehnt.");
  EXPECT_EQ(h->boxes().at(0).buttons, platform::kMbYesNoCancel);
  RTAActive = 0;
}

TEST_F(Assembler, TwiceGivesIdenticalTablesAndRandomSequence) {
  const std::string src = "loop: add s a\r\n_dim f 3\r\nmul s 2.5 f(1)\r\njump loop";
  ASSERT_EQ(assemble(src), 0);
  const std::vector<Line> first = code();
  std::vector<double> values;
  for (const auto& s : RTASymbols) values.push_back(s.Value);
  const double r1 = platform::rnd();
  ASSERT_EQ(assemble(src), 0);
  const std::vector<Line> second = code();
  ASSERT_EQ(first.size(), second.size());
  for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i].a2, second[i].a2);
  std::vector<double> values2;
  for (const auto& s : RTASymbols) values2.push_back(s.Value);
  EXPECT_EQ(values, values2);
  // Assembling also restarts the random sequence: the first number drawn after the second run
  // equals the one drawn after the first.
  EXPECT_EQ(platform::rnd(), r1);
}

TEST_F(Assembler, BadInputDoesNotCrash) {
  // Three continue answers are queued for halt windows these runs may open.
  rta.haltAnswers.push_back({});
  rta.haltAnswers.push_back({});
  rta.haltAnswers.push_back({});
  // A NUL inside a line, a lone \xC2\xB6, a lone colon, a 100000-character line, invalid bytes and
  // 200000 lines must all end with code 0. The 200000 lines give 200001 records, counting init.
  std::string nul("mov a\0b c", 9);
  EXPECT_EQ(assemble(nul + "\r\n\xC2\xB6\r\n:\r\nx \xC2\xB6"), 0);
  EXPECT_EQ(assemble(std::string(100000, 'q') + "\r\n\xFF\xFE bad"), 0);
  EXPECT_EQ(RTAProtocol.substr(0, 44), "Zeile 0001: " + std::string(32, 'q'));
  std::string big;
  for (int i = 0; i < 200000; ++i) big += "add v" + std::to_string(i % 5000) + " 1\r\n";
  EXPECT_EQ(assemble(big), 0);
  EXPECT_EQ(RTACode.size(), 200001u);
}

}  // namespace

namespace {

TEST(RTAHeadlessDouble, AnswersFromItsQueues) {
  RTAHeadless d;
  RTARunMode = 2;
  // Halt answers are used in order: ModeThenContinue sets RTARunMode to its value 0, and Abort
  // sets FIXAbortSignal to -1. A call with no answer left counts as unscripted.
  d.haltAnswers.push_back({RTAHeadless::HaltAnswer::ModeThenContinue, 0});
  d.haltAnswers.push_back({RTAHeadless::HaltAnswer::Abort});
  d.HaltWindowShow("", "a");
  EXPECT_EQ(RTARunMode, 0);
  EXPECT_EQ(FIXAbortSignal, 0);
  d.HaltWindowShow("", "b");
  EXPECT_EQ(FIXAbortSignal, -1);
  FIXAbortSignal = 0;
  d.HaltWindowShow("", "c");  // unscripted: goes on like the close box
  EXPECT_EQ(d.unscripted, 1);
  EXPECT_EQ(d.halts.size(), 3u);

  // A dialog answer of {false, true, 4.5} sets the value and clears FIXErrCode, while {true}
  // raises both the abort and the exit signal.
  d.dialogAnswers.push_back({false, true, 4.5});
  double v = 1;
  FIXErrCode = 7;
  d.Dialog(3, "Anwenderprogramm", "input", "Wert?", "x", v);
  EXPECT_EQ(v, 4.5);
  EXPECT_EQ(FIXErrCode, 0);
  d.Dialog(3, "Anwenderprogramm", "input", "Wert?", "x", v);  // unscripted: keeps the value
  EXPECT_EQ(v, 4.5);
  EXPECT_EQ(d.unscripted, 2);
  d.dialogAnswers.push_back({true});
  d.Dialog(4, "Anwenderprogramm", "pause", "", "", v);
  EXPECT_EQ(FIXAbortSignal, -1);
  EXPECT_EQ(RTAExitSignal, -1);
  FIXAbortSignal = 0;
  RTAExitSignal = 0;
  d.DebuggerMessage("Hallo");
  d.DebuggerRepaint();
  EXPECT_EQ(d.messages.at(0), "Hallo");
  EXPECT_EQ(d.repaints, 1);
  // With no windows installed the built-in double answers.
  RTAInstall(nullptr);
  EXPECT_EQ(&RTAS(), &RTABuiltInDouble());
  RTAInstall(&d);
  EXPECT_EQ(&RTAS(), &d);
  // Ends with nothing installed, so later tests use the built-in double.
  RTAInstall(nullptr);
}

}  // namespace
