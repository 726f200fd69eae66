#include "script/RTAProcessor.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fixlib/FIXLIB.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/random.h"
#include "platform/text.h"
#include "script/RTA.h"
#include "script/RTAListings.h"
#include "script/RTAProcessor_io.h"
#include "script/RTAServices.h"

namespace {

constexpr double kB = 9.999999999999E99;
constexpr double kEps = 1E-99;
constexpr double kPi = 3.14159265358979;
constexpr double kPi2 = 1.570796326794895;
constexpr double kE = 2.71828182845906;

// Opcodes: one per mnemonic, grouped as the assembler groups them. Unknown
// marks a mnemonic its group does not know and a group without instructions
// (error 116); Group6 hands the line to the dialog, output and file handler.
enum Op : uint8_t {
  Unknown, Group6,
  Mov, Clr, Jump,
  Neg, Abs,
  Add, Sub, Mul, Div,
  Power, Root, Exp, Exp10, Exp2, Expx, Log, Log10, Log2, Logx,
  Sin, Cos, Tan, Cot, Sec, Csc, Asin, Acos, Atan, Acot, Asec, Acsc,
  Sinh, Cosh, Tanh, Coth, Sech, Csch, Asinh, Acosh, Atanh, Acoth, Asech, Acsch,
  Bin, Not, And, Or, Inc, Dec, Sgn, Round, Ceil, Floor, Fix, Frac, Clip, Cmod, Random,
  Cmpgt, Cmpge, Cmplt, Cmple, Cmpeq, Cmpne,
  Tstgt, Tstge, Tstlt, Tstle, Tsteq, Tstne,
  Adrof, Get, Put,
  Init, Nop, Mode, Halt, Err, Errcode, Errjump, Exit, End,
};

struct Mnemonic {
  int16_t group;
  std::string_view name;
  Op op;
};

constexpr Mnemonic kMnemonics[] = {
    {-1, "mov", Mov},      {-1, "clr", Clr},       {-1, "jump", Jump},     {1, "neg", Neg},
    {1, "abs", Abs},       {-2, "add", Add},       {-2, "sub", Sub},       {-2, "mul", Mul},
    {-2, "div", Div},      {2, "power", Power},    {2, "root", Root},      {2, "exp", Exp},
    {2, "exp10", Exp10},   {2, "exp2", Exp2},      {2, "expx", Expx},      {2, "log", Log},
    {2, "log10", Log10},   {2, "log2", Log2},      {2, "logx", Logx},      {2, "sin", Sin},
    {2, "cos", Cos},       {2, "tan", Tan},        {2, "cot", Cot},        {2, "sec", Sec},
    {2, "csc", Csc},       {2, "asin", Asin},      {2, "acos", Acos},      {2, "atan", Atan},
    {2, "acot", Acot},     {2, "asec", Asec},      {2, "acsc", Acsc},      {2, "sinh", Sinh},
    {2, "cosh", Cosh},     {2, "tanh", Tanh},      {2, "coth", Coth},      {2, "sech", Sech},
    {2, "csch", Csch},     {2, "asinh", Asinh},    {2, "acosh", Acosh},    {2, "atanh", Atanh},
    {2, "acoth", Acoth},   {2, "asech", Asech},    {2, "acsch", Acsch},    {2, "bin", Bin},
    {2, "not", Not},       {2, "and", And},        {2, "or", Or},          {2, "inc", Inc},
    {2, "dec", Dec},       {2, "sgn", Sgn},        {2, "round", Round},    {2, "ceil", Ceil},
    {2, "floor", Floor},   {2, "fix", Fix},        {2, "frac", Frac},      {2, "clip", Clip},
    {2, "cmod", Cmod},     {2, "random", Random},  {3, "cmpgt", Cmpgt},    {3, "cmpge", Cmpge},
    {3, "cmplt", Cmplt},   {3, "cmple", Cmple},    {3, "cmpeq", Cmpeq},    {3, "cmpne", Cmpne},
    {4, "tstgt", Tstgt},   {4, "tstge", Tstge},    {4, "tstlt", Tstlt},    {4, "tstle", Tstle},
    {4, "tsteq", Tsteq},   {4, "tstne", Tstne},    {5, "adrof", Adrof},    {5, "get", Get},
    {5, "put", Put},       {7, "init", Init},      {7, "nop", Nop},        {7, "mode", Mode},
    {7, "halt", Halt},     {7, "err", Err},        {7, "errcode", Errcode}, {7, "errjump", Errjump},
    {7, "exit", Exit},     {7, "end", End},
};

Op decode(int16_t group, const std::string& instr) {
  if (group == 6) return Group6;
  for (const Mnemonic& m : kMnemonics)
    if (m.group == group && m.name == instr) return m.op;
  return Unknown;
}

// The decoded opcode of every code line, made once per assembly (the code
// table changes only through the assembler, which counts its generations).
struct LineOp {
  Op op;
  bool keepsError;  // "err", "errcode" or "errjump" by text, whatever the group
};
struct Decoded {
  std::vector<LineOp> ops;
  uint64_t generation = ~uint64_t{0};
  // The highest line whose LastError is set: only the processor sets it after
  // an assembly, so the run's closing code needs no scan of the whole program.
  size_t lastErrorLine = 0;
};
// Constant-initialised, so reachable without a guard on every run.
constinit Decoded gDecoded;
inline Decoded& decoded() { return gDecoded; }

const LineOp* decodeProgram() {
  Decoded& d = decoded();
  if (d.generation != RTACodeGeneration || d.ops.size() != RTACode.size()) {
    d.ops.resize(RTACode.size());
    for (size_t i = 0; i < RTACode.size(); ++i) {
      const std::string& t = RTACode[i].Instr;
      d.ops[i] = {decode(RTACode[i].Group, t), t == "err" || t == "errcode" || t == "errjump"};
    }
    d.lastErrorLine = 0;
    for (size_t i = 1; i < RTACode.size(); ++i)
      if (RTACode[i].LastError != 0) d.lastErrorLine = i;
    d.generation = RTACodeGeneration;
  }
  return d.ops.data();
}

double sgn(double v) { return v > 0 ? 1.0 : v < 0 ? -1.0 : 0.0; }

#define RTA_INLINE __attribute__((always_inline)) inline

// Error codes travel in an int32_t while a run is in the cycle's registers:
// a store to the 8-bit FIXErrCode may alias any memory and would make the
// compiler read every table pointer again after each instruction.

// A symbol address inside a table of n symbols (negative ones wrap far out).
RTA_INLINE bool inTable(int64_t a, uint64_t n) { return static_cast<uint64_t>(a) < n; }

// Stores a step's result. A NaN is never stored; an infinite value stays (a
// bounded instruction then turns it into +-B with 101 in the result check).
RTA_INLINE void store(RTASymbol* sym, uint64_t n, int64_t a, double v, int32_t& err) {
  if (std::isnan(v) || !inTable(a, n)) {
    err = 100;
    return;
  }
  sym[a].Value = v;
  if (std::isinf(v)) err = 100;
}

RTA_INLINE double symbolValue(const RTASymbol* sym, uint64_t n, int64_t a, int32_t& err) {
  if (!inTable(a, n)) {
    err = 100;
    return 0;
  }
  return sym[a].Value;
}

// The result check: +-B with 101 beyond the bound.
RTA_INLINE void resultCheck(RTASymbol* sym, uint64_t n, int32_t a, int32_t& err) {
  if (!inTable(a, n)) return;
  double& v = sym[a].Value;
  if (v < -kB) {
    v = -kB;
    err = 101;
  } else if (v > kB) {
    v = kB;
    err = 101;
  }
}

// x rounded down to a 32-bit line or address number; nullopt (and the fault)
// when it does not fit.
std::optional<int32_t> intOf(double x, int32_t& code) {
  const std::optional<int32_t> v = platform::toInt32(std::floor(x));
  if (!v) code = 100;
  return v;
}

// A jump target: an impossible one gives -1, so 115 and the line after the jump.
int32_t jumpTarget(double m, int32_t& code) {
  const std::optional<int32_t> v = intOf(m, code);
  return v ? *v : -1;
}

// The parity test of "power" and "root": true when the integer x is odd.
std::optional<bool> odd(double x, int32_t& code) {
  const std::optional<int32_t> v = platform::toInt32(x);
  if (!v) {
    code = 100;
    return std::nullopt;
  }
  return (*v / 2) * 2 != *v;
}

// An intermediate square or product that left the double range faults the
// step that needed it.
struct StepFault {};
double checked(double v) {
  if (!std::isfinite(v)) throw StepFault{};
  return v;
}

double powerOf(double a, double b, int32_t& code) {
  const double x = std::fabs(b);
  const bool inverse = b < 0;
  bool ok = true;
  double s = 1;
  if (a < 0) {
    ok = false;
    s = -1;
    if (x == std::floor(x)) {
      if (const auto o = odd(x, code)) {
        ok = true;
        s = *o ? -1 : 1;
      }
    } else {
      const double t = 1 / x;
      if (t == std::floor(t))
        if (const auto o = odd(t, code); o && *o) {
          ok = true;
          s = -1;
        }
    }
  }
  if (a == 0 && x == 0) {
    a = 1;
    code = 103;
  }
  if (!ok) code = 104;
  double r;
  // The overflow guard's logarithm is needed only where it could exceed its
  // bound: log(1e150) * 2 < 700.
  const bool small = x <= 2 && std::fabs(a) + 1E-11 < 1E150;
  if (!small && std::log(std::fabs(a) + 1E-11) * x > 700) {
    r = kB;
    code = 101;
  } else {
    r = s * std::pow(std::fabs(a), x);
  }
  if (inverse && r != 0) r = 1 / r;
  return r;
}

double rootOf(double a, double b, int32_t& code) {
  const double x = std::fabs(b);
  const bool inverse = b < 0;
  bool ok = true;
  double s = 1;
  if (a < 0) {
    ok = false;
    s = -1;
    if (x == std::floor(x)) {
      if (const auto o = odd(x, code); o && *o) {
        ok = true;
        s = -1;
      }
    } else {
      const double t = 1 / x;
      if (t == std::floor(t))
        if (const auto o = odd(t, code)) {
          ok = true;
          s = *o ? -1 : 1;
        }
    }
  }
  if (!ok) code = 105;
  if (x == 0) {
    code = 106;
    return sgn(a) * kB;
  }
  if (a == 0) return 0;
  const double y = 1 / x;
  double r;
  const bool small = y <= 1 && std::fabs(a) + 1E-9 < 1E130;  // log(1e130) < 300
  if (!small && std::log(std::fabs(a) + 1E-9) * y > 300) {
    r = kB;
    code = 101;
  } else {
    r = s * std::pow(std::fabs(a), y);
  }
  if (inverse && r != 0) r = 1 / r;
  return r;
}

double logOf(double a, double divisor, int32_t& code) {
  if (a < 0) {
    code = 107;
    return -kB;
  }
  if (a == 0) {
    code = 108;
    return -kB;
  }
  return std::log(a) / divisor;
}

// The trigonometric argument guard.
RTA_INLINE double guarded(double a, int32_t& code) {
  if (std::fabs(a) > 1E18) {
    code = 101;
    return 0;
  }
  return a;
}

// asin/acos clamp into the open interval.
double clampUnit(double a, int32_t& code) {
  if (a >= 1) {
    if (a >= 1.0000000000001) code = 112;
    return 1 - 1E-12;
  }
  if (a <= -1) {
    if (a <= -1.0000000000001) code = 112;
    return -1 + 1E-12;
  }
  return a;
}

double acschPositive(double t) { return std::log(t + std::sqrt(checked(t * t) + 1)); }

// What a value instruction outside the cycle's own set produced: the value,
// the last code it set (0: none), whether the result check bounds it, and
// whether it got as far as a value at all (a faulted step stores nothing).
struct ColdValue {
  double v = 0;
  int32_t code = 0;
  bool bounded = true;
  bool stored = true;
};

// The rarer value instructions of groups 1 and 2, one function per opcode
// (the switch folds to its one case), called from the cycle's dispatch. Kept
// out of the cycle so that its loop stays small; the frequent ones are
// computed there.
template <Op op>
[[gnu::noinline]] ColdValue coldValue(double a, double b, double c) {
  ColdValue r;
  int32_t& code = r.code;
  double& v = r.v;
  try {
    switch (op) {
      case Exp:
      case Exp10:
      case Exp2: {
        const double limit = op == Exp ? 700 : op == Exp10 ? 300 : 900;
        const double base = op == Exp ? kE : op == Exp10 ? 10 : 2;
        if (a > limit) {
          v = kB;
          code = 101;
        } else {
          v = std::pow(base, a);
        }
        break;
      }
      case Expx:
        if (b < 0) {
          v = 0;
          code = 104;
        } else if (b == 0) {
          v = 0;
          if (a == 0) code = 103;
        } else if (std::log(b) * a > 700) {
          v = kB;
          code = 101;
        } else {
          v = std::pow(b, a);
        }
        break;
      case Log: v = logOf(a, 1, code); break;
      case Log10: v = logOf(a, std::log(10.0), code); break;
      case Log2: v = logOf(a, std::log(2.0), code); break;
      case Logx:
        if (b < 0) {
          v = 0;
          code = 109;
        } else if (b == 0) {
          v = 0;
          code = 110;
        } else if (b == 1) {
          v = kB;
          code = 111;
        } else {
          v = logOf(a, std::log(b), code);
        }
        break;
      case Sec: v = 1 / std::cos(guarded(a, code)); break;
      case Cot:
        a = guarded(a, code);
        if (a == 0) {
          a = kEps;
          code = 112;
        }
        v = 1 / std::tan(a);
        break;
      case Csc:
        a = guarded(a, code);
        if (a == 0) a = kEps;
        v = 1 / std::sin(a);
        break;
      case Asin:
      case Acos:
      case Acot:
      case Asec:
      case Acsc: {
        double p = 0;
        if (op == Asin || op == Acos) {
          a = clampUnit(a, code);
          const double q = std::atan(a / std::sqrt(1 - a * a));
          p = op == Asin ? q : kPi2 - q;
        } else if (op == Acot) {
          if (a == 0) {
            a = kEps;
            code = 112;
          }
          p = std::atan(1 / a);
          if (p < 0) p += kPi;
        } else if (a >= -1 && a <= 1) {
          if (a == 1) {
            p = op == Asec ? 0 : kPi / 2;
          } else if (a == -1) {
            p = op == Asec ? kPi : -kPi2;
          } else {
            p = 0;
            code = 112;
          }
        } else {
          const double u = 1 / a;
          const double q = std::atan(u / std::sqrt(1 - u * u));
          p = op == Asec ? kPi2 - q : q;
        }
        if (b < 0) {
          if (op == Asin || op == Acsc) p = p > 0 ? kPi - p : -kPi - p;
          else if (op == Acos || op == Asec) p = -p;
          else p = p - kPi;
        }
        v = p;
        break;
      }
      case Sinh:
        if (std::fabs(a) <= 225) {
          v = (std::exp(a) - std::exp(-a)) / 2;
        } else {
          v = sgn(a) * kB;
          code = 101;
        }
        break;
      case Cosh:
        if (std::fabs(a) <= 225) {
          v = (std::exp(-a) + std::exp(a)) / 2;
        } else {
          v = kB;
          code = 101;
        }
        break;
      case Tanh:
        v = std::fabs(a) <= 700 ? (std::exp(a) - std::exp(-a)) / (std::exp(a) + std::exp(-a)) : sgn(a);
        break;
      case Sech: v = std::fabs(a) <= 700 ? 2 / (std::exp(a) + std::exp(-a)) : 0; break;
      case Coth:
      case Csch:
        if (std::fabs(a) <= 700) {
          const double d = std::exp(a) - std::exp(-a);
          if (d == 0) {
            v = kB;
            code = 112;
          } else {
            v = op == Coth ? (std::exp(-a) + std::exp(a)) / d : 2 / d;
          }
        } else {
          v = op == Coth ? sgn(a) : 0;
        }
        break;
      case Asinh:
        v = a >= 0 ? std::log(a + std::sqrt(checked(a * a) + 1)) : -std::log(-a + std::sqrt(checked(a * a) + 1));
        break;
      case Acosh:
        if (a >= 1) {
          v = std::log(a + std::sqrt(a - 1) * std::sqrt(a + 1));
        } else {
          v = kB;
          code = 112;
        }
        break;
      case Atanh:
        if (std::fabs(a) < 1) {
          v = (std::log(1 + a) - std::log(1 - a)) * 0.5;
        } else {
          v = kB;
          code = 112;
        }
        break;
      case Acoth:
        if (std::fabs(a) > 1) {
          const double u = 1 / a;
          v = (std::log(1 + u) - std::log(1 - u)) * 0.5;
        } else {
          v = kB;
          code = 112;
        }
        break;
      case Asech:
        if (a > 0 && a < 1) {
          const double u = 1 / a;
          v = std::log(u + std::sqrt(u + 1) * std::sqrt(u - 1));
        } else if (a == 1) {
          v = 0;
        } else if (a > 1) {
          v = 0;
          code = 112;
        } else {
          v = kB;
          code = 112;
        }
        break;
      case Acsch:
        // For a < 0 by symmetry: the direct formula cancels for negative t.
        if (a > 0) {
          v = acschPositive(1 / a);
        } else if (a < 0) {
          v = -acschPositive(-1 / a);
        } else {
          v = kB;
          code = 112;
        }
        break;
      case Bin: v = a != 0 ? 1 : 0; break;
      case Not: v = a == 0 ? 1 : 0; break;
      case And: v = (a != 0 && b != 0) ? 1 : 0; break;
      case Or: v = (a != 0 || b != 0) ? 1 : 0; break;
      case Sgn: v = sgn(a); r.bounded = false; break;
      case Round: v = platform::roundHalfEven(a); r.bounded = false; break;
      case Ceil: v = std::floor(a) + 1; r.bounded = false; break;
      case Frac: v = std::fabs(a) - std::fabs(std::trunc(a)); r.bounded = false; break;
      case Clip:
      case Cmod:
        if (b > c) std::swap(b, c);
        if (op == Clip) {
          v = a < b ? b : a > c ? c : a;
        } else if (b == c) {
          v = 0;
          code = 102;
        } else {
          const double d = a - b, w = c - b;
          v = d - std::floor(d / w) * w + b;
        }
        break;
      case Random: {
        const double r1 = platform::rnd(), r2 = platform::rnd(), r3 = platform::rnd(), r4 = platform::rnd();
        v = r1 + r2 / 1E4 + r3 / 1E8 + r4 / 1E13;
        break;
      }
      default: break;  // the cycle computes every other opcode itself
    }
  } catch (const StepFault&) {
    code = 100;
    r.stored = false;
  }
  return r;
}

// Int(p) + Int(q) as a symbol address; 114 and address 0 when it lies outside
// the table or beyond 32 bits.
int32_t indirect(double p, double q, uint64_t n, int32_t& err) {
  const double fp = std::floor(p), fq = std::floor(q);
  const auto ip = platform::toInt32(fp), iq = platform::toInt32(fq);
  if (ip && iq) {
    const int64_t a = int64_t{*ip} + *iq;
    if (inTable(a, n)) return static_cast<int32_t>(a);
  }
  err = 114;
  return 0;
}

// The cycle. The run's state lives in locals (registers): the globals of the
// same meaning are written before anything outside the cycle can look at
// them (the halt window, the yield, the group 6 handler, the end of the run,
// an exception from one of those) and read back after it, since a window may
// change the mode or set a signal.
void cycle() {
  const LineOp* const ops = decodeProgram();
  Decoded& dec = decoded();
  // The tables cannot change size under a running program: the assembler
  // refuses to run while the processor is active.
  const int32_t last = static_cast<int32_t>(RTACode.size()) - 1;
  const uint64_t nsym = RTASymbols.size();
  const bool frameOk = nsym >= 2;
  RTASymbol* sym = RTASymbols.data();
  RTACodeLine* code = RTACode.data();

  double a = RTAOperandA, b = RTAOperandB, c = RTAOperandC;
  int32_t resultAdr = RTAResultAddress;
  int32_t err = FIXErrCode;
  int32_t handled = RTAErrorHandled;
  int32_t kept = RTAKeptError;
  int32_t exitSig = RTAExitSignal;
  int32_t haltSig = RTAHaltSignal;
  int32_t runMode = RTARunMode;
  int32_t abort = FIXAbortSignal;
  size_t lastErrorLine = dec.lastErrorLine;

  auto flush = [&]() __attribute__((always_inline)) {
    RTAOperandA = a;
    RTAOperandB = b;
    RTAOperandC = c;
    RTAResultAddress = resultAdr;
    FIXErrCode = static_cast<uint8_t>(err);
    RTAErrorHandled = static_cast<int16_t>(handled);
    RTAKeptError = static_cast<uint8_t>(kept);
    RTAExitSignal = static_cast<int16_t>(exitSig);
    RTAHaltSignal = static_cast<int16_t>(haltSig);
    RTARunMode = runMode;
    FIXAbortSignal = static_cast<int16_t>(abort);
    dec.lastErrorLine = lastErrorLine;
  };
  auto reload = [&]() __attribute__((always_inline)) {
    a = RTAOperandA;
    b = RTAOperandB;
    c = RTAOperandC;
    resultAdr = RTAResultAddress;
    err = FIXErrCode;
    handled = RTAErrorHandled;
    kept = RTAKeptError;
    exitSig = RTAExitSignal;
    haltSig = RTAHaltSignal;
    runMode = RTARunMode;
    abort = FIXAbortSignal;
    lastErrorLine = dec.lastErrorLine;
    sym = RTASymbols.data();
    code = RTACode.data();
  };

  int32_t ip = 0;
  int32_t next = -1;
  int64_t ic = 0;
  int32_t toYield = 1000;
  for (;;) {
    ++ic;
    bool frameFault = !frameOk;
    if (frameOk) {
      sym[0].Value = 0;
      sym[1].Value = ip;
    }
    exitSig = 0;
    const Op op = ops[ip].op;
    {
      const RTACodeLine& line = code[ip];
      const int32_t a1 = line.Adr1, a2 = line.Adr2, a3 = line.Adr3;
      if (inTable(a1, nsym) && inTable(a2, nsym) && inTable(a3, nsym)) [[likely]] {
        a = sym[a1].Value;
        b = sym[a2].Value;
        c = sym[a3].Value;
      } else {
        frameFault = true;
        a = inTable(a1, nsym) ? sym[a1].Value : 0.0;
        b = inTable(a2, nsym) ? sym[a2].Value : 0.0;
        c = inTable(a3, nsym) ? sym[a3].Value : 0.0;
      }
    }
    resultAdr = 0;
    if (!ops[ip].keepsError) err = 0;
    if (frameFault) err = 100;
    if (abort != 0) [[unlikely]] {
      // The instruction is skipped; the result check still runs.
      resultCheck(sym, nsym, resultAdr, err);
    } else {
      const int32_t t = code[ip].Adr1;
      double v = 0;
      bool bounded = true;
      ColdValue cold;
      next = ip + 1;
      switch (op) {
        // Value instructions: computed here, stored and checked below.
        case Mov: v = b; bounded = false; break;
        case Clr: v = 0; bounded = false; break;
        case Neg: v = 0 - a; break;
        case Abs: v = std::fabs(a); bounded = false; break;
        case Add: v = a + b; break;
        case Sub: v = a - b; break;
        case Mul:
          if (std::fabs(a) <= kB && std::fabs(b) <= kB) {
            v = a * b;
          } else {
            v = sgn(a) * sgn(b) * kB;
            err = 101;
          }
          break;
        case Div:
          if (b == 0) {
            v = sgn(a) * kEps;
            err = 102;
          } else {
            v = a / b;
          }
          break;
        case Inc: v = a + 1; break;
        case Dec: v = a - 1; break;
        case Floor: v = std::floor(a); bounded = false; break;
        case Fix: v = std::trunc(a); bounded = false; break;
        case Sin: v = std::sin(guarded(a, err)); break;
        case Cos: v = std::cos(guarded(a, err)); break;
        case Tan: v = std::tan(guarded(a, err)); break;
        case Atan: {
          double p = std::atan(a);
          if (b < 0) p = p > 0 ? p - kPi : p + kPi;
          v = p;
          break;
        }
        case Power:
        case Root: {
          int32_t stepCode = 0;
          v = op == Power ? powerOf(a, b, stepCode) : rootOf(a, b, stepCode);
          if (stepCode != 0) err = stepCode;
          break;
        }

        // Jumps, compares and tests.
        case Jump: next = jumpTarget(a, err); goto noValue;
        case Cmpgt: if (a > b) next = jumpTarget(c, err); goto noValue;
        case Cmpge: if (a >= b) next = jumpTarget(c, err); goto noValue;
        case Cmplt: if (a < b) next = jumpTarget(c, err); goto noValue;
        case Cmple: if (a <= b) next = jumpTarget(c, err); goto noValue;
        case Cmpeq: if (a == b) next = jumpTarget(c, err); goto noValue;
        case Cmpne: if (a != b) next = jumpTarget(c, err); goto noValue;
        case Tstgt: if (a > 0) next = jumpTarget(b, err); goto noValue;
        case Tstge: if (a >= 0) next = jumpTarget(b, err); goto noValue;
        case Tstlt: if (a < 0) next = jumpTarget(b, err); goto noValue;
        case Tstle: if (a <= 0) next = jumpTarget(b, err); goto noValue;
        case Tsteq: if (a == 0) next = jumpTarget(b, err); goto noValue;
        case Tstne: if (a != 0) next = jumpTarget(b, err); goto noValue;

        // System and indirect instructions.
        case Adrof:
          resultAdr = t;
          store(sym, nsym, t, code[ip].Adr2, err);
          goto noValue;
        case Get: {
          const int32_t s = indirect(b, c, nsym, err);
          resultAdr = t;
          store(sym, nsym, t, symbolValue(sym, nsym, s, err), err);
          goto noValue;
        }
        case Put: {
          const int32_t s = indirect(a, b, nsym, err);
          resultAdr = s;
          store(sym, nsym, s, c, err);
          goto noValue;
        }
        case Init: RTANumberFormat = 0; goto noValue;
        case Nop:
        case End: goto noValue;
        case Mode:
          if (const auto m = intOf(a, err)) runMode = std::clamp(*m, 0, 2);
          goto noValue;
        case Halt: haltSig = -1; goto noValue;
        case Err:
          if (err != 0) {
            store(sym, nsym, t, err, err);
            const double m = symbolValue(sym, nsym, code[ip].Adr2, err);
            err = 0;
            if (m != 0) {
              // A label beyond 32 bits cannot be taken: the next line, with the fault.
              if (const auto l = intOf(m, err)) next = *l;
            }
          } else {
            store(sym, nsym, t, 0, err);
          }
          goto noValue;
        case Errcode:
          if (err != 0) {
            store(sym, nsym, t, err, err);
            handled = -1;
            err = 0;
          } else if (kept != 0) {
            store(sym, nsym, t, kept, err);
            kept = 0;
          } else {
            store(sym, nsym, t, 0, err);
          }
          goto noValue;
        case Errjump:
          if (err != 0) {
            const int32_t pending = err;
            // A label beyond 32 bits: nothing is taken over, the fault stands.
            if (const auto l = intOf(symbolValue(sym, nsym, t, err), err)) {
              next = *l;
              handled = -1;
              kept = pending;
              err = 0;
            }
          }
          goto noValue;
        case Exit:
          exitSig = -1;
          next = ip;
          goto noValue;
        case Group6:
          flush();
          next = RTAGroup6(ip, code[ip]);
          reload();
          goto noValue;
        case Unknown:
        default: err = 116; goto noValue;

        // The rarer value instructions.
        case Exp: cold = coldValue<Exp>(a, b, c); goto coldDone;
        case Exp10: cold = coldValue<Exp10>(a, b, c); goto coldDone;
        case Exp2: cold = coldValue<Exp2>(a, b, c); goto coldDone;
        case Expx: cold = coldValue<Expx>(a, b, c); goto coldDone;
        case Log: cold = coldValue<Log>(a, b, c); goto coldDone;
        case Log10: cold = coldValue<Log10>(a, b, c); goto coldDone;
        case Log2: cold = coldValue<Log2>(a, b, c); goto coldDone;
        case Logx: cold = coldValue<Logx>(a, b, c); goto coldDone;
        case Sec: cold = coldValue<Sec>(a, b, c); goto coldDone;
        case Cot: cold = coldValue<Cot>(a, b, c); goto coldDone;
        case Csc: cold = coldValue<Csc>(a, b, c); goto coldDone;
        case Asin: cold = coldValue<Asin>(a, b, c); goto coldDone;
        case Acos: cold = coldValue<Acos>(a, b, c); goto coldDone;
        case Acot: cold = coldValue<Acot>(a, b, c); goto coldDone;
        case Asec: cold = coldValue<Asec>(a, b, c); goto coldDone;
        case Acsc: cold = coldValue<Acsc>(a, b, c); goto coldDone;
        case Sinh: cold = coldValue<Sinh>(a, b, c); goto coldDone;
        case Cosh: cold = coldValue<Cosh>(a, b, c); goto coldDone;
        case Tanh: cold = coldValue<Tanh>(a, b, c); goto coldDone;
        case Sech: cold = coldValue<Sech>(a, b, c); goto coldDone;
        case Coth: cold = coldValue<Coth>(a, b, c); goto coldDone;
        case Csch: cold = coldValue<Csch>(a, b, c); goto coldDone;
        case Asinh: cold = coldValue<Asinh>(a, b, c); goto coldDone;
        case Acosh: cold = coldValue<Acosh>(a, b, c); goto coldDone;
        case Atanh: cold = coldValue<Atanh>(a, b, c); goto coldDone;
        case Acoth: cold = coldValue<Acoth>(a, b, c); goto coldDone;
        case Asech: cold = coldValue<Asech>(a, b, c); goto coldDone;
        case Acsch: cold = coldValue<Acsch>(a, b, c); goto coldDone;
        case Bin: cold = coldValue<Bin>(a, b, c); goto coldDone;
        case Not: cold = coldValue<Not>(a, b, c); goto coldDone;
        case And: cold = coldValue<And>(a, b, c); goto coldDone;
        case Or: cold = coldValue<Or>(a, b, c); goto coldDone;
        case Sgn: cold = coldValue<Sgn>(a, b, c); goto coldDone;
        case Round: cold = coldValue<Round>(a, b, c); goto coldDone;
        case Ceil: cold = coldValue<Ceil>(a, b, c); goto coldDone;
        case Frac: cold = coldValue<Frac>(a, b, c); goto coldDone;
        case Clip: cold = coldValue<Clip>(a, b, c); goto coldDone;
        case Cmod: cold = coldValue<Cmod>(a, b, c); goto coldDone;
        case Random: cold = coldValue<Random>(a, b, c); goto coldDone;
      }
      goto valueTail;
    coldDone:
      if (cold.code != 0) err = cold.code;
      if (!cold.stored) goto noValue;
      v = cold.v;
      bounded = cold.bounded;
    valueTail:
      // A value within the bound in a valid target needs no result check:
      // the check would read back this value, or "." when the instruction
      // names no result, which holds 0 from the frame or this value.
      if (std::fabs(v) <= kB && inTable(t, nsym)) [[likely]] {
        sym[t].Value = v;
        if (bounded) resultAdr = t;
      } else {
        if (bounded) resultAdr = t;
        store(sym, nsym, t, v, err);
        resultCheck(sym, nsym, resultAdr, err);
      }
      goto checked;
    noValue:
      resultCheck(sym, nsym, resultAdr, err);
    checked:;
    }
    if (abort == 0 && (next > last || next < 1)) {
      if (handled == 0) err = 115;
      next = ip + 1;
    }
    RTACodeLine& counted = code[ip];
    counted.Executions += 1;
    if (err != 0) {
      counted.Errors += 1;
      counted.LastError = static_cast<uint8_t>(err);
      if (static_cast<size_t>(ip) > lastErrorLine) lastErrorLine = static_cast<size_t>(ip);
    }
    if (runMode == 2 || (runMode == 1 && (handled != 0 || err != 0)) || haltSig == -1 || op == Halt) [[unlikely]] {
      haltSig = 0;
      flush();
      RTAS().HaltWindowShow("", RTARegisterText(ip, next, ic));
      reload();
      if (exitSig == -1) err = 90;
    }
    handled = 0;
    if (--toYield == 0) [[unlikely]] {
      toYield = 1000;
      flush();
      RTAS().DebuggerRepaint();
      platform::doEvents();
      reload();
    }
    // Any non-zero signal ends the run: a skipped instruction must never repeat.
    if (abort != 0) [[unlikely]] {
      abort = 0;
      err = 90;
      exitSig = -1;
    }
    // A next line below 0 is left only by an instruction skipped for an abort
    // that a window then withdrew: nothing is left to run.
    if (exitSig == -1 || next > last || next < 0) break;
    ip = next;
  }
  flush();
}

}  // namespace

void RTAProcessor() {
  if (RTAActive != 0) {
    if (platform::MsgBox("Prozessorruf bei aktivem Prozessor. Abbruchsignal setzen?", platform::kMbYesNoCancel,
                         "RTA: Prozessor") == platform::kIdYes) {
      FIXAbortSignal = -1;
      FIXErrCode = 90;
    }
    return;
  }
  RTAActive = -1;
  struct Clear {
    ~Clear() { RTAActive = 0; }
  } clearActive;
  RTARunMode = std::clamp(RTARunMode, 0, 2);
  if (!RTACode.empty()) {
    try {
      cycle();
    } catch (const std::exception&) {
      // Only the bookkeeping's own allocations can throw here.
      FIXErrCode = 100;
    }
  }
  for (int32_t k = 0; k < 8; ++k) {
    const int64_t a = int64_t{RTARegisterBase} + k;
    if (inTable(a, RTASymbols.size())) RTARegisterPresets[static_cast<size_t>(k)] = RTASymbols[static_cast<size_t>(a)].Value;
  }
  if (FIXErrCode == 90 || FIXErrCode == 91) return;
  FIXErrCode = 0;
  const Decoded& d = decoded();
  if (d.generation == RTACodeGeneration && d.ops.size() == RTACode.size()) {
    if (d.lastErrorLine > 0) FIXErrCode = RTACode[d.lastErrorLine].LastError;
  } else {
    for (size_t i = 1; i < RTACode.size(); ++i)
      if (RTACode[i].LastError != 0) FIXErrCode = RTACode[i].LastError;
  }
}
