/*
 * Drives the RT processor through short programs and checks the values, error codes and per-line
 * counters it leaves behind. The Processor fixture clears the run-mode, halt and error globals,
 * then assembles CR LF-joined lines with load. run calls RTAProcessor and returns FIXErrCode, and
 * value reads a symbol by name. RTACode is indexed by line: entry 0 is a line before the first
 * program line, which is at 1. Halt windows take their answers from rta.haltAnswers and are logged
 * in rta.halts, and h->onDoEvents puts callbacks into the processor's yields. Some tests write
 * RTASymbols directly, and one compares results against reference lines printed by python3.
 */
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "script/RTAListings.h"
#include "script/RTAProcessor.h"
#include "script_fixture.h"
#include "tests/judge.h"

namespace {

// The bound that arithmetic saturates at with code 101, for example add 0 1E200 leaves kB. A plain
// mov keeps larger values, up to 9.9999E306.
constexpr double kB = 9.999999999999E99;
// Arc results such as asin 0 -1 are compared with this literal exactly, with no tolerance.
constexpr double kPi = 3.14159265358979;

class Processor : public ScriptTest {
 protected:
  // These globals outlive a run; a leftover run mode or kept error would change the halts and
  // codes of the next test.
  void SetUp() override {
    ScriptTest::SetUp();
    RTARunMode = 0;
    RTAHaltSignal = 0;
    RTAKeptError = 0;
    RTAErrorHandled = 0;
  }
  // Assembles the lines (joined by CR LF) and expects success.
  void load(const std::vector<std::string>& lines) {
    std::string src;
    for (const auto& l : lines) src += l + "\r\n";
    ASSERT_EQ(assemble(src), 0) << RTAProtocol;
  }
  // The result is FIXErrCode after the run, which may stay from an earlier run of the same
  // assembly (see RunEndsAndStickyResult).
  uint8_t run() {
    RTAProcessor();
    return FIXErrCode;
  }
  double value(const std::string& name) {
    // A name the table lacks gives a negative address, and the result is then NaN plus a failed
    // expectation.
    const int32_t a = address(name);
    EXPECT_GE(a, 0) << name;
    return a < 0 ? NAN : RTASymbols[static_cast<size_t>(a)].Value;
  }
  double executions() {
    double s = 0;
    for (const auto& c : RTACode) s += c.Executions;
    return s;
  }
};

// One instruction on x (preset by "mov x a"), then exit: the value left in x
// and the error recorded on the instruction's line.
struct Case {
  // The instruction is applied to x; b and c are extra operands that are left out when empty, and
  // a tol of 0 asks for exact equality.
  const char* instr;
  const char* a;
  const char* b;
  const char* c;
  double value;
  int code;
  double tol = 0;
};

TEST_F(Processor, InstructionTable) {
  // Rows are traced as data, for example mul 1E-160 1E-160 gives the subnormal 1E-320 with no
  // fault, while round sends halves to the even neighbour (2.5 to 2, 3.5 to 4).
  const Case cases[] = {
      // transport, sign, basic operations
      {"mov", "0", "1E200", "", 1E200, 0},
      {"mov", "0", "1E400", "", 9.9999E306, 0},
      {"clr", "5", "", "", 0, 0},
      {"neg", "3", "", "", -3, 0},
      {"abs", "-3", "", "", 3, 0},
      {"add", "0", "1E200", "", kB, 101},
      {"mul", "0", "1E200", "", 0, 101},
      {"mul", "1E60", "1E60", "", kB, 101},
      {"mul", "1E-99", "1E-99", "", 1E-198, 0, 1E-210},
      {"mul", "1E-200", "1E-200", "", 0, 0},
      {"mul", "1E-160", "1E-160", "", 1E-320, 0},
      {"div", "5", "0", "", 1E-99, 102},
      {"div", "-5", "0", "", -1E-99, 102},
      {"div", "0", "0", "", 0, 102},
      {"div", "9E306", "1E-297", "", kB, 101},
      // powers and roots
      {"power", "-8", "3", "", -512, 0},
      {"power", "-8", "2", "", 64, 0},
      {"power", "-8", "0.5", "", -std::sqrt(8.0), 104, 1e-12},
      {"power", "0", "0", "", 1, 103},
      {"power", "0", "-2", "", 0, 0},
      {"power", "2", "-3", "", 0.125, 0},
      {"power", "2", "1000", "", kB, 101},
      {"power", "-2", "1099511627776", "", kB, 101},
      {"root", "-8", "3", "", -2, 0, 1e-12},
      {"root", "16", "2", "", 4, 0},
      {"root", "-16", "2", "", -4, 105},
      {"root", "-8", "0.5", "", 64, 0, 1e-9},
      {"root", "8", "-3", "", 0.5, 0, 1e-12},
      {"root", "5", "0", "", kB, 106},
      {"root", "-5", "0", "", -kB, 106},
      {"root", "0", "3", "", 0, 0},
      {"expx", "3", "2", "", 8, 0, 1e-12},
      {"expx", "3", "1", "", 1, 0},
      {"expx", "0", "0", "", 0, 103},
      {"expx", "3", "-2", "", 0, 104},
      {"exp", "700", "", "", kB, 101},
      {"exp", "-1000", "", "", 0, 0},
      {"exp", "1", "", "", 2.71828182845906, 0, 1e-13},
      {"exp10", "301", "", "", kB, 101},
      {"exp2", "10", "", "", 1024, 0},
      {"log", "0", "", "", -kB, 108},
      {"log", "-1", "", "", -kB, 107},
      {"log10", "1000", "", "", 3, 0, 1e-12},
      {"log2", "8", "", "", 3, 0, 1e-12},
      {"logx", "8", "2", "", 3, 0, 1e-12},
      {"logx", "8", "1", "", kB, 111},
      {"logx", "8", "-2", "", 0, 109},
      {"logx", "8", "0", "", 0, 110},
      {"logx", "0", "2", "", -kB, 108},
      // trigonometric functions
      {"sin", "1E19", "", "", 0, 101},
      {"cos", "1E19", "", "", 1, 101},
      {"tan", "pi/2", "", "", 6.19E14, 0, 1E13},
      {"cot", "0", "", "", 1E99, 112, 1E85},
      {"csc", "0", "", "", 1E99, 0, 1E85},
      {"sec", "0", "", "", 1, 0},
      {"asin", "1", "", "", 1.5707949, 0, 1e-7},
      {"asin", "1.0000000000001", "", "", 1.5707949, 112, 1e-7},
      {"acos", "1", "", "", 1.414E-6, 0, 1e-9},
      {"asin", "0", "-1", "", -kPi, 0},
      {"acos", "0", "-1", "", -1.570796326794895, 0},
      {"atan", "0", "-1", "", kPi, 0},
      {"acot", "0", "", "", 1.570796326794895, 112, 2e-15},
      {"asec", "0.5", "", "", 0, 112},
      {"asec", "-1", "", "", kPi, 0},
      {"acsc", "1", "", "", kPi / 2, 0},
      {"acsc", "-1", "", "", -1.570796326794895, 0},
      // hyperbolic and area functions
      {"coth", "0", "", "", kB, 112},
      {"csch", "0", "", "", kB, 112},
      {"tanh", "800", "", "", 1, 0},
      {"coth", "-800", "", "", -1, 0},
      {"sech", "800", "", "", 0, 0},
      {"csch", "800", "", "", 0, 0},
      {"sinh", "226", "", "", kB, 101},
      {"sinh", "-226", "", "", -kB, 101},
      {"cosh", "226", "", "", kB, 101},
      {"atanh", "-1", "", "", kB, 112},
      {"acosh", "0.5", "", "", kB, 112},
      {"acoth", "1", "", "", kB, 112},
      {"asech", "2", "", "", 0, 112},
      {"asech", "1", "", "", 0, 0},
      {"asech", "0", "", "", kB, 112},
      {"acsch", "0", "", "", kB, 112},
      {"acsch", "-1E-7", "", "", std::asinh(-1E7), 0, 1e-9},
      {"acsch", "-1E-9", "", "", std::asinh(-1E9), 0, 1e-9},
      {"asinh", "1E200", "", "", 1E200, 100},
      // logic, counting, rounding, range
      {"bin", "-2", "", "", 1, 0},
      {"not", "0", "", "", 1, 0},
      {"and", "1", "0", "", 0, 0},
      {"or", "1", "0", "", 1, 0},
      {"inc", "1", "", "", 2, 0},
      {"dec", "1", "", "", 0, 0},
      {"sgn", "-7", "", "", -1, 0},
      {"round", "2.5", "", "", 2, 0},
      {"round", "3.5", "", "", 4, 0},
      {"round", "-2.5", "", "", -2, 0},
      {"ceil", "3", "", "", 4, 0},
      {"ceil", "2.5", "", "", 3, 0},
      {"ceil", "-2.5", "", "", -2, 0},
      {"floor", "-2.5", "", "", -3, 0},
      {"fix", "-2.5", "", "", -2, 0},
      {"frac", "-2.75", "", "", 0.75, 0},
      {"clip", "15", "0", "10", 10, 0},
      {"clip", "5", "10", "0", 5, 0},
      {"cmod", "370", "0", "360", 10, 0},
      {"cmod", "-10", "0", "360", 350, 0},
      {"cmod", "360", "0", "360", 0, 0},
      {"cmod", "5", "360", "0", 5, 0},
      {"cmod", "5", "1", "1", 0, 102},
      // indirect access and system instructions
      {"get", "3", "-1", "0", 0, 114},
      {"get", "3", "0", "0", 0, 0},
      {"get", "3", "1E10", "0", 0, 114},
      {"put", "3", "1E10", "4", 3, 114},
      {"put", "0", "0", "1E200", 0, 101},
      {"errjumpx", "3", "", "", 3, 116},
  };
  for (const Case& c : cases) {
    // For example {"clip","15","0","10"} builds "mov x 15", "clip x 0 10", "exit", and x must end
    // as 10.
    std::string instr = std::string(c.instr) + " x";
    for (const char* o : {c.b, c.c})
      if (*o) instr += std::string(" ") + o;
    load({std::string("mov x ") + c.a, instr, "exit"});
    EXPECT_EQ(run(), c.code) << instr << " / a=" << c.a;
    // The instruction under test is the second program line, so its record is RTACode[2].
    EXPECT_EQ(RTACode[2].LastError, c.code) << instr << " / a=" << c.a;
    // Rows expecting 100 leave the value of x unchecked.
    if (c.code != 100) {
      if (c.tol == 0)
        EXPECT_EQ(value("x"), c.value) << instr << " / a=" << c.a;
      else
        EXPECT_NEAR(value("x"), c.value, c.tol) << instr << " / a=" << c.a;
    }
    // Each program runs once, so a line that ran more than once or not at all fails here.
    EXPECT_EQ(RTACode[2].Executions, 1) << instr;
  }
}

TEST_F(Processor, PowerOfUnitFractionAndTheBaseRules) {
  // The exponent 1/3 is computed at run time; a negative base then yields the real cube root -2,
  // whereas power -8 0.5 faults with 104.
  load({"mov t 1", "div t 3", "mov x -8", "power x t", "exit"});
  EXPECT_EQ(run(), 0);
  EXPECT_NEAR(value("x"), -2, 1e-12);
}

TEST_F(Processor, CompareAndTestJumps) {
  struct Row {
    const char* instr;
    const char* a;
    const char* b;
    bool jumps;
  } rows[] = {{"tstgt", "0", "", false}, {"tstge", "0", "", true},  {"tstle", "0", "", true},
              {"tsteq", "0", "", true},  {"tstlt", "0", "", false}, {"tstne", "0", "", false},
              {"cmpge", "2", "2", true}, {"cmple", "2", "2", true}, {"cmpeq", "2", "2", true},
              {"cmpgt", "2", "2", false}, {"cmplt", "2", "2", false}, {"cmpne", "2", "2", false},
              {"cmpeq", "1", "1.0000000000000002", false}, {"cmpne", "1", "1.0000000000000002", true},
              {"tstne", "-0", "", false}};
  for (const Row& r : rows) {
    // For example {"cmpge","2","2"} gives "cmpge 2 2 yes"; res ends at 1 only if the jump to yes
    // is taken.
    const std::string head = std::string(r.instr) + " " + r.a + (*r.b ? std::string(" ") + r.b : "") + " yes";
    // The label line and the jump both use "yes", so a taken jump skips "mov res 0".
    load({head, "mov res 0", "exit", "yes:", "mov res 1", "exit"});
    EXPECT_EQ(run(), 0) << head;
    EXPECT_EQ(value("res"), r.jumps ? 1 : 0) << head;
  }
}

TEST_F(Processor, JumpTargets) {
  // 7.9 goes to line 7; 0, negative, beyond the end and 1E300 give 115 and the next line.
  load({"jump 7.9", "mov a 1", "mov a 2", "mov a 3", "mov a 4", "mov a 5", "mov a 6", "exit"});
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(RTACode[2].Executions, 0);
  EXPECT_EQ(RTACode[7].Executions, 1);
  for (const char* target : {"0", "-1", "-0.5", "99", "2147483648", "1E300"}) {
    load({std::string("jump ") + target, "mov a 1", "exit"});
    EXPECT_EQ(run(), 115) << target;
    EXPECT_EQ(RTACode[1].LastError, 115) << target;
    EXPECT_EQ(RTACode[2].Executions, 1) << target;
  }
  // A label left empty: 115 when the relation holds, nothing when not.
  load({"cmpeq 1 1", "exit"});
  // A relation that holds with no label to go to ends the run with 115.
  EXPECT_EQ(run(), 115);
  load({"cmpeq 1 2", "exit"});
  EXPECT_EQ(run(), 0);
}

TEST_F(Processor, ErrorHandlingInstructions) {
  // err stores the pending 102 in e and jumps to ende, skipping "mov y 1"; the err line itself
  // records 0.
  load({"div x 0", "err e ende", "mov y 1", "ende:", "exit"});
  EXPECT_EQ(run(), 102);  // the failing line keeps its record
  EXPECT_EQ(value("e"), 102);
  EXPECT_EQ(value("y"), 0);
  EXPECT_EQ(RTACode[2].LastError, 0);

  // With nop between the fault and err, e stays 0: err looks only at the line just before it.
  load({"div x 0", "nop", "err e", "exit"});
  run();
  EXPECT_EQ(value("e"), 0);

  // errjump keeps the code across other instructions for errcode.
  load({"div x 0", "errjump fehler", "exit", "fehler:", "mov y 3", "add y 1", "errcode e", "exit"});
  run();
  // errcode still finds 102 after two successful lines, and reading it clears RTAKeptError.
  EXPECT_EQ(value("e"), 102);
  EXPECT_EQ(value("y"), 4);
  EXPECT_EQ(RTAKeptError, 0);

  // errjump after success goes on.
  load({"mov x 1", "errjump fehler", "mov y 5", "exit", "fehler:", "mov y 6", "exit"});
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(value("y"), 5);

  // errjump to an impossible label takes the error over without 115.
  load({"div x 0", "errjump 0", "exit"});
  EXPECT_EQ(run(), 102);
  EXPECT_EQ(RTACode[2].LastError, 0);

  // A label beyond 32 bits: next line, 100 recorded, nothing taken over.
  RTAKeptError = 0;  // kept by the previous program, which never asked for it
  load({"div x 0", "errjump 1E300", "errcode e", "exit"});
  EXPECT_EQ(run(), 100);
  EXPECT_EQ(RTACode[2].LastError, 100);
  EXPECT_EQ(RTAKeptError, 0);
  EXPECT_EQ(value("e"), 100);  // the fault itself is what stays pending
  // err with this label still takes the 102 into e, yet the run ends with the 100 of the label.
  load({"div x 0", "err e 1E300", "exit"});
  EXPECT_EQ(run(), 100);
  EXPECT_EQ(value("e"), 102);
}

TEST_F(Processor, ModeInstruction) {
  const struct {
    const char* arg;
    int32_t mode;
    int code;
  } rows[] = {{"5", 2, 0}, {"-1", 0, 0}, {"1.9", 1, 0}, {"1E300", 1, 100}};
  for (const auto& r : rows) {
    RTARunMode = 1;
    load({std::string("mode ") + r.arg, "mode 0", "exit"});
    // Mode 2 halts once before "mode 0" ends stepping, and a fault in mode 1 halts once, so one
    // answer is queued for each.
    if (r.mode == 2) rta.haltAnswers.push_back({});
    if (r.code != 0) rta.haltAnswers.push_back({});  // mode 1 halts on the fault
    run();
    EXPECT_EQ(RTACode[1].LastError, r.code) << r.arg;
    // the mode was applied at the first line's halt check
    load({std::string("mode ") + r.arg, "exit"});
    RTARunMode = 1;
    const size_t before = rta.halts.size();
    if (r.mode == 2) rta.haltAnswers.insert(rta.haltAnswers.end(), 3, {});
    if (r.code != 0) rta.haltAnswers.push_back({});
    run();
    EXPECT_EQ(RTARunMode, r.mode) << r.arg;
    // The mode-2 run opens two halt windows, the faulting one opens one, and the others open none.
    // The spare third answer is dropped at the end of the test.
    EXPECT_EQ(rta.halts.size() - before, r.mode == 2 ? 2u : r.code ? 1u : 0u) << r.arg;
  }
  rta.haltAnswers.clear();
  RTARunMode = 0;
}

TEST_F(Processor, PutIntoDotsHasNoLastingEffect) {
  // Reads of "." and ".." after the puts give 0 and 4, not the 5 and 7 written.
  load({"put 0 0 5", "mov a .", "put 1 0 7", "mov b ..", "mov . 1E200", "exit"});
  EXPECT_EQ(run(), 101);
  EXPECT_EQ(value("a"), 0);
  EXPECT_EQ(value("b"), 4);
  // A mov into "." still records the bound fault 101 on its own line.
  EXPECT_EQ(RTACode[5].LastError, 101);
}

TEST_F(Processor, RunEndsAndStickyResult) {
  load({});
  EXPECT_EQ(run(), 0);  // the empty program: line 0 records 115, not counted
  EXPECT_EQ(RTACode[0].LastError, 115);

  // A program that has no exit runs past its last line and ends with 115.
  load({"mov a 1"});
  EXPECT_EQ(run(), 115);

  load({"tstne first bad", "exit", "bad:", "div x 0", "exit"});
  const int32_t first = address("first");
  // With first set to 1 the branch runs div x 0, and the run gives 102.
  RTASymbols[static_cast<size_t>(first)].Value = 1;
  EXPECT_EQ(run(), 102);
  RTASymbols[static_cast<size_t>(first)].Value = 0;
  EXPECT_EQ(run(), 102);  // sticky since the assembly
  load({"tstne first bad", "exit", "bad:", "div x 0", "exit"});
  // Assembling again clears the kept result.
  EXPECT_EQ(run(), 0);

  // r0..r7 come back as presets; the registers keep their values in the table
  load({"mov r0 1", "mov r7 8", "exit"});
  run();
  EXPECT_EQ(RTARegisterPresets[0], 1);
  EXPECT_EQ(RTARegisterPresets[7], 8);
}

TEST_F(Processor, BeforeAnyAssemblyAndBrokenTables) {
  RTAResetTables();
  RTAProcessor();
  EXPECT_EQ(RTACode[0].LastError, 115);
  EXPECT_EQ(RTAActive, 0);
  // Addresses outside the table and unknown groups fault but never crash.
  load({"mov a 1", "exit"});
  RTACode[1].Adr2 = 123456789;
  RTACode[1].Adr1 = -5;
  RTACode[2].Group = 42;
  ++RTACodeGeneration;
  EXPECT_EQ(run(), 115);  // 116 on the exit line, then running past the end
  EXPECT_EQ(RTACode[1].LastError, 100);
  EXPECT_EQ(RTACode[2].Errors, 1);
}

TEST_F(Processor, EngineLoopOverPoints) {
  load({"mov x' x", "mul x' 2", "mov y' y", "add y' x", "div . 0", "exit"});
  // Indices of the inputs x, y and the outputs x', y' in RTASymbols, written and read directly
  // around each call.
  const size_t in0 = RTAInputIndex[0], in1 = RTAInputIndex[1], out0 = RTAOutputIndex[0], out1 = RTAOutputIndex[1];
  for (int k = 0; k < 10000; ++k) {
    RTASymbols[in0].Value = k;
    RTASymbols[in1].Value = -0.5 * k;
    RTAProcessor();
    ASSERT_NE(FIXErrCode, 90);
    // div . 0 makes every pass end with 102 while both outputs are still written: x' = 2k and y' =
    // -0.5k + k = 0.5k.
    ASSERT_EQ(FIXErrCode, 102);
    ASSERT_EQ(RTASymbols[out0].Value, 2.0 * k);
    ASSERT_EQ(RTASymbols[out1].Value, 0.5 * k);
  }
  // The counters add up over the 10000 calls, because nothing reloads the program between them.
  EXPECT_EQ(RTACode[1].Executions, 10000);
}

TEST_F(Processor, AbortDuringYield) {
  load({"l:", "jump l"});
  // The callback runs at the third yield. With 3000 instructions executed and 3 repaints, there is
  // one yield per 1000 instructions.
  h->onDoEvents(3, [] { FIXAbortSignal = -1; });
  EXPECT_EQ(run(), 90);
  EXPECT_EQ(executions(), 3000);
  EXPECT_EQ(rta.repaints, 3);
  // The run ends with 90, clears the abort signal and leaves RTAActive at 0.
  EXPECT_EQ(FIXAbortSignal, 0);
  EXPECT_EQ(RTAActive, 0);
}

TEST_F(Processor, AbortWhileHaltOpen) {
  load({"halt", "mov a 1", "exit"});
  rta.haltAnswers.push_back({RTAHeadless::HaltAnswer::Abort, 0});
  EXPECT_EQ(run(), 90);
  EXPECT_EQ(RTACode[2].Executions, 0);
  ASSERT_EQ(rta.halts.size(), 1u);
  EXPECT_EQ(rta.halts[0].caption, "");
  EXPECT_EQ(rta.halts[0].text.rfind("IC             :2\r\nIP             :0001\r\n", 0), 0u);
  EXPECT_NE(rta.halts[0].text.find("Next IP        : 0002"), std::string::npos);
}

TEST_F(Processor, StepModeHaltsEveryLineAndExitGives90) {
  load({"mov a 1", "exit"});
  RTARunMode = 7;  // runs as mode 2
  rta.haltAnswers.insert(rta.haltAnswers.end(), 3, {});
  EXPECT_EQ(run(), 90);
  EXPECT_EQ(rta.halts.size(), 3u);
  EXPECT_EQ(RTARunMode, 2);
  // A negative mode becomes 0, so no halts open and the fault is returned as is.
  RTARunMode = -3;
  load({"div x 0", "exit"});
  EXPECT_EQ(run(), 102);
  EXPECT_EQ(RTARunMode, 0);
  // mode 1: a halt after the failing line and after the line that takes an error over
  RTARunMode = 1;
  load({"div x 0", "errjump 3", "exit"});
  rta.haltAnswers.insert(rta.haltAnswers.end(), 2, {});
  run();
  EXPECT_EQ(rta.halts.size(), 5u);
  RTARunMode = 0;
}

// Values written from outside the machine: a NaN is never stored, an
// infinity stays (a bounded instruction then gives +-B with 101).
TEST_F(Processor, NonFiniteInputs) {
  // x is written into input 0 after load and before the run; y starts at 7. A NaN leaves y
  // unchanged with 100, while an infinity is copied by mov but bounded to plus or minus kB by
  // arithmetic.
  const struct {
    const char* instr;
    double x;
    double y;
    int code;
  } rows[] = {
      {"mov y x", NAN, 7, 100},           {"mov y x", INFINITY, INFINITY, 100},
      {"add y x", NAN, 7, 100},           {"add y x", -INFINITY, -kB, 101},
      {"div y x", INFINITY, 0, 0},        {"div y x", NAN, 7, 100},
      {"cmod y 0 x", INFINITY, 7, 100},   {"mul y x", INFINITY, kB, 101},
  };
  for (const auto& r : rows) {
    load({"mov y 7", r.instr, "exit"});
    RTASymbols[static_cast<size_t>(RTAInputIndex[0])].Value = r.x;
    EXPECT_EQ(run(), r.code) << r.instr << " " << r.x;
    EXPECT_EQ(RTACode[2].LastError, r.code) << r.instr << " " << r.x;
    EXPECT_EQ(value("y"), r.y) << r.instr << " " << r.x;
  }
}

// The halt window sees the state of the instruction it halts after; what an
// event handler changes during a yield acts from the next instruction on.
TEST_F(Processor, WindowsSeeTheRunsState) {
  load({"mov a 2", "add a 3", "div a 0", "exit"});
  RTARunMode = 2;
  rta.haltAnswers.insert(rta.haltAnswers.end(), 5, {});
  EXPECT_EQ(run(), 90);
  ASSERT_EQ(rta.halts.size(), 5u);
  // Halt 2 follows add a 3 and shows its operand values from before it ran, so a is still 2.
  const std::string pre = "Op Value Pre   :        2.0                   3.0                   0.0000";
  EXPECT_NE(rta.halts[2].text.find(pre), std::string::npos) << rta.halts[2].text;
  EXPECT_NE(rta.halts[2].text.find("Error Code     : 0 ("), std::string::npos);
  EXPECT_NE(rta.halts[3].text.find("Error Code     : 102 ("), std::string::npos);
  EXPECT_NE(rta.halts[4].text.find("Exit Signal    : Wahr"), std::string::npos);
  EXPECT_NE(rta.halts[3].text.find("Exit Signal    : Falsch"), std::string::npos);
  RTARunMode = 0;

  const std::function<void()> requests[] = {[] { RTAHaltSignal = -1; }, [] { RTARunMode = 2; }};
  for (const auto& request : requests) {
    rta.halts.clear();
    load({"l:", "jump l"});
    h->onDoEvents(1, request);
    rta.haltAnswers.push_back({RTAHeadless::HaltAnswer::Abort, 0});
    EXPECT_EQ(run(), 90);
    ASSERT_EQ(rta.halts.size(), 1u);
    EXPECT_EQ(rta.halts[0].text.rfind("IC             :1001\r\n", 0), 0u);
    EXPECT_EQ(executions(), 1001);
    RTARunMode = 0;
  }

  // An abort pending before the run: line 0 is counted, nothing executes.
  load({"mov a 1", "exit"});
  FIXAbortSignal = -1;
  EXPECT_EQ(run(), 90);
  EXPECT_EQ(FIXAbortSignal, 0);
  EXPECT_EQ(RTACode[0].Executions, 1);
  EXPECT_EQ(RTACode[1].Executions, 0);
  EXPECT_EQ(value("a"), 0);

  // ... and withdrawn in the halt window after that line: the run ends there
  // rather than going on at the line before the first.
  struct Withdraw : RTAHeadless {
    void HaltWindowShow(const std::string&, const std::string&) override { FIXAbortSignal = 0; }
  } withdraw;
  RTAInstall(&withdraw);
  load({"mov a 1", "exit"});
  FIXAbortSignal = -1;
  RTARunMode = 2;
  run();
  RTARunMode = 0;
  // Later code needs the recording host back for its halts and answers.
  RTAInstall(&rta);
  EXPECT_EQ(RTACode[0].Executions, 1);
  EXPECT_EQ(RTACode[1].Executions, 0);
  EXPECT_EQ(RTAActive, 0);
}

TEST_F(Processor, ReentryGuard) {
  load({"exit"});
  // A processor already marked active asks by message box instead of running; Yes sets the abort
  // signal and 90, and No changes nothing.
  RTAActive = -1;
  h->answerBox("RTA: Prozessor", platform::kIdYes);
  RTAProcessor();
  EXPECT_EQ(FIXErrCode, 90);
  EXPECT_EQ(FIXAbortSignal, -1);
  EXPECT_EQ(RTACode[1].Executions, 0);
  ASSERT_EQ(h->boxes().size(), 1u);
  EXPECT_EQ(h->boxes()[0].prompt, "Prozessorruf bei aktivem Prozessor. Abbruchsignal setzen?");
  FIXAbortSignal = 0;
  FIXErrCode = 0;
  h->answerBox("RTA: Prozessor", platform::kIdNo);
  RTAProcessor();
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(FIXAbortSignal, 0);
  // The guard leaves the flag as it found it, so the test clears it itself.
  EXPECT_EQ(RTAActive, -1);
  RTAActive = 0;
}

TEST_F(Processor, RandomRangeAndRepeatability) {
  load({"random x", "exit"});
  std::vector<double> first;
  for (int k = 0; k < 2000; ++k) {
    run();
    const double v = value("x");
    ASSERT_GE(v, 0);
    // Every draw must lie in [0, 1.0001000100001).
    ASSERT_LT(v, 1.0001000100001);
    first.push_back(v);
  }
  // Assembling again restarts the sequence, so the first five draws repeat exactly.
  load({"random x", "exit"});
  for (int k = 0; k < 5; ++k) {
    run();
    EXPECT_EQ(value("x"), first[static_cast<size_t>(k)]);
  }
}

// Arc functions against atan2 and area functions against python's math, on grids.
TEST_F(Processor, AgainstPythonMath) {
  const char* fns[] = {"asin", "acos", "atan", "acot", "asec", "acsc", "asinh", "acosh", "atanh",
                       "acoth", "asech", "acsch", "cmod"};
  std::ostringstream script;
  // Each printed line holds name, a, b, c and the reference. Arc functions take b as the sign for
  // atan2, area functions take math's values, and cmod wraps d into [lo, hi) by floor.
  script << "import math\n"
            "fs={'asinh':math.asinh,'acosh':math.acosh,'atanh':math.atanh,\n"
            " 'acoth':lambda a:math.atanh(1/a),'asech':lambda a:math.acosh(1/a),'acsch':lambda a:math.asinh(1/a)}\n"
            "vals=[s*m*10.0**e for s in (1,-1) for e in range(-150,151,7) for m in (1,1.7,3.3)]\n"
            "vals+=[s*k/16 for s in (1,-1) for k in range(0,48)]\n"
            "for n,f in fs.items():\n"
            "  for a in vals:\n"
            "    try: r=f(a)\n"
            "    except (ValueError,ZeroDivisionError,OverflowError): continue\n"
            "    print(n,repr(a),0,0,repr(r))\n"
            "for a in [k/7-3 for k in range(43)]:\n"
            "  for b in (1,-1):\n"
            "    s=math.sqrt(max(0,1-a*a))\n"
            "    if abs(abs(a)-1)>1e-6 and abs(a)<1:\n"
            "      print('asin',repr(a),b,0,repr(math.atan2(a,b*s)))\n"
            "      print('acos',repr(a),b,0,repr(math.atan2(b*s,a)))\n"
            "    print('atan',repr(a),b,0,repr(math.atan2(b*a,b*1.0)))\n"
            "    if a!=0: print('acot',repr(a),b,0,repr(math.atan2(b*1.0,b*a)))\n"
            "    if abs(a)>1 and abs(abs(1/a)-1)>1e-6:\n"
            "      t=1/a; s=math.sqrt(1-t*t)\n"
            "      print('asec',repr(a),b,0,repr(math.atan2(b*s,t)))\n"
            "      print('acsc',repr(a),b,0,repr(math.atan2(t,b*s)))\n"
            "for d in [k*13.7-400 for k in range(60)]:\n"
            "  for (lo,hi) in ((0,360),(-180,180),(0.5,0.75)):\n"
            "    w=hi-lo; x=d-lo\n"
            "    print('cmod',repr(d),lo,hi,repr(x-math.floor(x/w)*w+lo))\n";
  const std::string path = ::testing::TempDir() + "rta_math_reference.py";
  {
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(script.str().c_str(), f);
    std::fclose(f);
  }
  const judge::Verdict judged = judge::run({"python3", path});
  ASSERT_TRUE(judged.answered());
  const std::string& all = judged.out;
  (void)fns;
  // One program per function; operands are set directly in the table.
  int checked = 0;
  std::istringstream in(all);
  std::string name;
  double a, b, c, ref;
  std::string loaded;
  while (in >> name >> a >> b >> c >> ref) {
    // Assembles again only when the function changes; operands are written straight into the table
    // for each line.
    if (loaded != name) {
      load({name + " x y z", "exit"});
      loaded = name;
    }
    RTASymbols[static_cast<size_t>(address("x"))].Value = a;
    RTASymbols[static_cast<size_t>(address("y"))].Value = b;
    RTASymbols[static_cast<size_t>(address("z"))].Value = c;
    RTAProcessor();
    const double got = value("x");
    if (name == "cmod") {
      EXPECT_EQ(got, ref) << name << " " << a << " " << b << " " << c;
    } else if (name.size() == 4) {
      double d = std::fmod(got - ref, 2 * M_PI);
      if (d > M_PI) d -= 2 * M_PI;
      if (d < -M_PI) d += 2 * M_PI;
      EXPECT_NEAR(d, 0, 1e-12) << name << " " << a << " " << b;
    } else {
      // Relative tolerance for large results and absolute for those below 1, for example 1e-10
      // when ref is 100.
      EXPECT_NEAR(got, ref, 1e-12 * std::max(1.0, std::fabs(ref))) << name << " " << a;
    }
    ++checked;
  }
  // Fewer lines than this means the reference output was cut short.
  EXPECT_GT(checked, 1500);
}

}  // namespace
