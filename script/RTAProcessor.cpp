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
// marks a mnemonic its group does not know (error 116).
enum Op : uint8_t {
  Unknown,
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
Decoded& decoded() {
  static Decoded d;
  return d;
}

const std::vector<LineOp>& decodeProgram() {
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
  return d.ops;
}

double sgn(double v) { return v > 0 ? 1.0 : v < 0 ? -1.0 : 0.0; }

// The table sizes during a run: the assembler refuses to run while the
// processor is active, so they cannot change under it.
uint64_t gSymbolCount = 0;
int32_t gLastLine = 0;

inline bool validAddress(int64_t a) { return a >= 0 && static_cast<uint64_t>(a) < gSymbolCount; }

// A fault: the step that meets it has no effect beyond FIXErrCode = 100.
void fault() { FIXErrCode = 100; }

double symbolValue(int32_t a) {
  if (!validAddress(a)) {
    fault();
    return 0;
  }
  return RTASymbols[static_cast<size_t>(a)].Value;
}

// Stores a step's result. A NaN is never stored; an infinite value stays (a
// bounded instruction then turns it into +-B with 101 in the result check).
inline void store(int32_t a, double v) {
  if (std::isnan(v) || !validAddress(a)) {
    fault();
    return;
  }
  RTASymbols[static_cast<size_t>(a)].Value = v;
  if (std::isinf(v)) fault();
}

// x rounded down to a 32-bit line or address number; nullopt (and the fault)
// when it does not fit.
std::optional<int32_t> intOf(double x) {
  const std::optional<int32_t> v = platform::toInt32(std::floor(x));
  if (!v) fault();
  return v;
}

// The parity test of "power" and "root": true when the integer x is odd.
std::optional<bool> odd(double x) {
  const std::optional<int32_t> v = platform::toInt32(x);
  if (!v) {
    fault();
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

struct Run {
  int32_t ip = 0;
  int32_t next = -1;
  int64_t ic = 0;
  int32_t last() const { return gLastLine; }
};

void jumpTo(Run& r, double m) {
  const std::optional<int32_t> v = intOf(m);
  r.next = v ? *v : -1;  // an impossible target: 115 and the line after the jump
}

double powerOf(double a, double b) {
  const double x = std::fabs(b);
  const bool inverse = b < 0;
  bool ok = true;
  double s = 1;
  if (a < 0) {
    ok = false;
    s = -1;
    if (x == std::floor(x)) {
      if (const auto o = odd(x)) {
        ok = true;
        s = *o ? -1 : 1;
      }
    } else {
      const double t = 1 / x;
      if (t == std::floor(t))
        if (const auto o = odd(t); o && *o) {
          ok = true;
          s = -1;
        }
    }
  }
  if (a == 0 && x == 0) {
    a = 1;
    FIXErrCode = 103;
  }
  if (!ok) FIXErrCode = 104;
  double r;
  // The overflow guard's logarithm is needed only where it could exceed its
  // bound: log(1e150) * 2 < 700.
  const bool small = x <= 2 && std::fabs(a) + 1E-11 < 1E150;
  if (!small && std::log(std::fabs(a) + 1E-11) * x > 700) {
    r = kB;
    FIXErrCode = 101;
  } else {
    r = s * std::pow(std::fabs(a), x);
  }
  if (inverse && r != 0) r = 1 / r;
  return r;
}

double rootOf(double a, double b) {
  const double x = std::fabs(b);
  const bool inverse = b < 0;
  bool ok = true;
  double s = 1;
  if (a < 0) {
    ok = false;
    s = -1;
    if (x == std::floor(x)) {
      if (const auto o = odd(x); o && *o) {
        ok = true;
        s = -1;
      }
    } else {
      const double t = 1 / x;
      if (t == std::floor(t))
        if (const auto o = odd(t)) {
          ok = true;
          s = *o ? -1 : 1;
        }
    }
  }
  if (!ok) FIXErrCode = 105;
  if (x == 0) {
    FIXErrCode = 106;
    return sgn(a) * kB;
  }
  if (a == 0) return 0;
  const double y = 1 / x;
  double r;
  const bool small = y <= 1 && std::fabs(a) + 1E-9 < 1E130;  // log(1e130) < 300
  if (!small && std::log(std::fabs(a) + 1E-9) * y > 300) {
    r = kB;
    FIXErrCode = 101;
  } else {
    r = s * std::pow(std::fabs(a), y);
  }
  if (inverse && r != 0) r = 1 / r;
  return r;
}

double logOf(double a, double divisor) {
  if (a < 0) {
    FIXErrCode = 107;
    return -kB;
  }
  if (a == 0) {
    FIXErrCode = 108;
    return -kB;
  }
  return std::log(a) / divisor;
}

// The trigonometric argument guard.
double guarded(double a) {
  if (std::fabs(a) > 1E18) {
    FIXErrCode = 101;
    return 0;
  }
  return a;
}

// asin/acos clamp into the open interval.
double clampUnit(double a) {
  if (a >= 1) {
    if (a >= 1.0000000000001) FIXErrCode = 112;
    return 1 - 1E-12;
  }
  if (a <= -1) {
    if (a <= -1.0000000000001) FIXErrCode = 112;
    return -1 + 1E-12;
  }
  return a;
}

double acschPositive(double t) { return std::log(t + std::sqrt(checked(t * t) + 1)); }

// Groups -1, 1, -2 and 2: the value-producing instructions and "jump".
void arithmetic(Run& r, Op op, const RTACodeLine& line) {
  double a = RTAOperandA, b = RTAOperandB, c = RTAOperandC;
  const int32_t t = line.Adr1;
  r.next = r.ip + 1;
  bool bounded = true;
  double v = 0;
  switch (op) {
    case Mov: v = b; bounded = false; break;
    case Clr: v = 0; bounded = false; break;
    case Jump: jumpTo(r, a); return;
    case Neg: v = 0 - a; break;
    case Abs: v = std::fabs(a); bounded = false; break;
    case Add: v = a + b; break;
    case Sub: v = a - b; break;
    case Mul:
      if (std::fabs(a) <= kB && std::fabs(b) <= kB) {
        v = a * b;
      } else {
        v = sgn(a) * sgn(b) * kB;
        FIXErrCode = 101;
      }
      break;
    case Div:
      if (b == 0) {
        v = sgn(a) * kEps;
        FIXErrCode = 102;
      } else {
        v = a / b;
      }
      break;
    case Power: v = powerOf(a, b); break;
    case Root: v = rootOf(a, b); break;
    case Exp:
    case Exp10:
    case Exp2: {
      const double limit = op == Exp ? 700 : op == Exp10 ? 300 : 900;
      const double base = op == Exp ? kE : op == Exp10 ? 10 : 2;
      if (a > limit) {
        v = kB;
        FIXErrCode = 101;
      } else {
        v = std::pow(base, a);
      }
      break;
    }
    case Expx:
      if (b < 0) {
        v = 0;
        FIXErrCode = 104;
      } else if (b == 0) {
        v = 0;
        if (a == 0) FIXErrCode = 103;
      } else if (std::log(b) * a > 700) {
        v = kB;
        FIXErrCode = 101;
      } else {
        v = std::pow(b, a);
      }
      break;
    case Log: v = logOf(a, 1); break;
    case Log10: v = logOf(a, std::log(10.0)); break;
    case Log2: v = logOf(a, std::log(2.0)); break;
    case Logx:
      if (b < 0) {
        v = 0;
        FIXErrCode = 109;
      } else if (b == 0) {
        v = 0;
        FIXErrCode = 110;
      } else if (b == 1) {
        v = kB;
        FIXErrCode = 111;
      } else {
        v = logOf(a, std::log(b));
      }
      break;
    case Sin: v = std::sin(guarded(a)); break;
    case Cos: v = std::cos(guarded(a)); break;
    case Tan: v = std::tan(guarded(a)); break;
    case Sec: v = 1 / std::cos(guarded(a)); break;
    case Cot:
      a = guarded(a);
      if (a == 0) {
        a = kEps;
        FIXErrCode = 112;
      }
      v = 1 / std::tan(a);
      break;
    case Csc:
      a = guarded(a);
      if (a == 0) a = kEps;
      v = 1 / std::sin(a);
      break;
    case Asin:
    case Acos:
    case Atan:
    case Acot:
    case Asec:
    case Acsc: {
      double p = 0;
      if (op == Asin || op == Acos) {
        a = clampUnit(a);
        const double q = std::atan(a / std::sqrt(1 - a * a));
        p = op == Asin ? q : kPi2 - q;
      } else if (op == Atan) {
        p = std::atan(a);
      } else if (op == Acot) {
        if (a == 0) {
          a = kEps;
          FIXErrCode = 112;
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
          FIXErrCode = 112;
        }
      } else {
        const double u = 1 / a;
        const double q = std::atan(u / std::sqrt(1 - u * u));
        p = op == Asec ? kPi2 - q : q;
      }
      if (b < 0) {
        if (op == Asin || op == Acsc) p = p > 0 ? kPi - p : -kPi - p;
        else if (op == Acos || op == Asec) p = -p;
        else if (op == Atan) p = p > 0 ? p - kPi : p + kPi;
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
        FIXErrCode = 101;
      }
      break;
    case Cosh:
      if (std::fabs(a) <= 225) {
        v = (std::exp(-a) + std::exp(a)) / 2;
      } else {
        v = kB;
        FIXErrCode = 101;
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
          FIXErrCode = 112;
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
        FIXErrCode = 112;
      }
      break;
    case Atanh:
      if (std::fabs(a) < 1) {
        v = (std::log(1 + a) - std::log(1 - a)) * 0.5;
      } else {
        v = kB;
        FIXErrCode = 112;
      }
      break;
    case Acoth:
      if (std::fabs(a) > 1) {
        const double u = 1 / a;
        v = (std::log(1 + u) - std::log(1 - u)) * 0.5;
      } else {
        v = kB;
        FIXErrCode = 112;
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
        FIXErrCode = 112;
      } else {
        v = kB;
        FIXErrCode = 112;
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
        FIXErrCode = 112;
      }
      break;
    case Bin: v = a != 0 ? 1 : 0; break;
    case Not: v = a == 0 ? 1 : 0; break;
    case And: v = (a != 0 && b != 0) ? 1 : 0; break;
    case Or: v = (a != 0 || b != 0) ? 1 : 0; break;
    case Inc: v = a + 1; break;
    case Dec: v = a - 1; break;
    case Sgn: v = sgn(a); bounded = false; break;
    case Round: v = platform::roundHalfEven(a); bounded = false; break;
    case Ceil: v = std::floor(a) + 1; bounded = false; break;
    case Floor: v = std::floor(a); bounded = false; break;
    case Fix: v = std::trunc(a); bounded = false; break;
    case Frac: v = std::fabs(a) - std::fabs(std::trunc(a)); bounded = false; break;
    case Clip:
    case Cmod:
      if (b > c) std::swap(b, c);
      if (op == Clip) {
        v = a < b ? b : a > c ? c : a;
      } else if (b == c) {
        v = 0;
        FIXErrCode = 102;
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
    default:
      FIXErrCode = 116;
      return;
  }
  if (bounded) RTAResultAddress = t;
  store(t, v);
}

void compare(Run& r, Op op) {
  const double a = RTAOperandA, b = RTAOperandB;
  bool holds = false;
  double m = RTAOperandC;
  switch (op) {
    case Cmpgt: holds = a > b; break;
    case Cmpge: holds = a >= b; break;
    case Cmplt: holds = a < b; break;
    case Cmple: holds = a <= b; break;
    case Cmpeq: holds = a == b; break;
    case Cmpne: holds = a != b; break;
    case Tstgt: holds = a > 0; m = b; break;
    case Tstge: holds = a >= 0; m = b; break;
    case Tstlt: holds = a < 0; m = b; break;
    case Tstle: holds = a <= 0; m = b; break;
    case Tsteq: holds = a == 0; m = b; break;
    case Tstne: holds = a != 0; m = b; break;
    default:
      FIXErrCode = 116;
      r.next = r.ip + 1;
      return;
  }
  r.next = r.ip + 1;
  if (holds) jumpTo(r, m);
}

// Int(p) + Int(q) as a symbol address; 114 and address 0 when it lies outside
// the table or beyond 32 bits.
int32_t indirect(double p, double q) {
  const double fp = std::floor(p), fq = std::floor(q);
  const auto ip = platform::toInt32(fp), iq = platform::toInt32(fq);
  if (ip && iq) {
    const int64_t a = int64_t{*ip} + *iq;
    if (validAddress(a)) return static_cast<int32_t>(a);
  }
  FIXErrCode = 114;
  return 0;
}

void system(Run& r, Op op, const RTACodeLine& line) {
  r.next = r.ip + 1;
  switch (op) {
    case Adrof:
      RTAResultAddress = line.Adr1;
      store(line.Adr1, line.Adr2);
      break;
    case Get: {
      const int32_t a = indirect(RTAOperandB, RTAOperandC);
      RTAResultAddress = line.Adr1;
      store(line.Adr1, symbolValue(a));
      break;
    }
    case Put: {
      const int32_t a = indirect(RTAOperandA, RTAOperandB);
      RTAResultAddress = a;
      store(a, RTAOperandC);
      break;
    }
    case Init: RTANumberFormat = 0; break;
    case Nop:
    case End: break;
    case Mode:
      if (const auto m = intOf(RTAOperandA)) RTARunMode = std::clamp(*m, 0, 2);
      break;
    case Halt: RTAHaltSignal = -1; break;
    case Err:
      if (FIXErrCode != 0) {
        store(line.Adr1, FIXErrCode);
        const double m = symbolValue(line.Adr2);
        FIXErrCode = 0;
        if (m != 0) {
          // A label beyond 32 bits cannot be taken: the next line, with the fault.
          if (const auto v = intOf(m)) r.next = *v;
        }
      } else {
        store(line.Adr1, 0);
      }
      break;
    case Errcode:
      if (FIXErrCode != 0) {
        store(line.Adr1, FIXErrCode);
        RTAErrorHandled = -1;
        FIXErrCode = 0;
      } else if (RTAKeptError != 0) {
        store(line.Adr1, RTAKeptError);
        RTAKeptError = 0;
      } else {
        store(line.Adr1, 0);
      }
      break;
    case Errjump:
      if (FIXErrCode != 0) {
        const uint8_t pending = FIXErrCode;
        // A label beyond 32 bits: nothing is taken over, the fault stands.
        if (const auto v = intOf(symbolValue(line.Adr1))) {
          r.next = *v;
          RTAErrorHandled = -1;
          RTAKeptError = pending;
          FIXErrCode = 0;
        }
      }
      break;
    case Exit:
      RTAExitSignal = -1;
      r.next = r.ip;
      break;
    default: FIXErrCode = 116; break;
  }
}

// The result check: +-B with 101 beyond the bound.
void resultCheck() {
  if (!validAddress(RTAResultAddress)) return;
  double& v = RTASymbols[static_cast<size_t>(RTAResultAddress)].Value;
  if (v < -kB) {
    v = -kB;
    FIXErrCode = 101;
  } else if (v > kB) {
    v = kB;
    FIXErrCode = 101;
  }
}

void execute(Run& r, Op op, const RTACodeLine& line) {
  try {
    switch (line.Group) {
      case -1:
      case 1:
      case -2:
      case 2: arithmetic(r, op, line); break;
      case 3:
      case 4: compare(r, op); break;
      case 5:
      case 7: system(r, op, line); break;
      case 6: r.next = RTAGroup6(r.ip, line); break;
      default:  // blank records
        FIXErrCode = 116;
        r.next = r.ip + 1;
        break;
    }
  } catch (const StepFault&) {
    fault();
  }
}

void cycle() {
  Run r;
  gLastLine = static_cast<int32_t>(RTACode.size()) - 1;
  const std::vector<LineOp>& ops = decodeProgram();
  int32_t toYield = 1000;
  for (;;) {
    ++r.ic;
    bool frameFault = false;
    if (gSymbolCount >= 2) {
      RTASymbols[0].Value = 0;
      RTASymbols[1].Value = r.ip;
    } else {
      frameFault = true;
    }
    RTAExitSignal = 0;
    const RTACodeLine& line = RTACode[static_cast<size_t>(r.ip)];
    const LineOp lineOp = ops[static_cast<size_t>(r.ip)];
    const Op op = lineOp.op;
    auto operand = [&](int32_t a) {
      if (validAddress(a)) return RTASymbols[static_cast<size_t>(a)].Value;
      frameFault = true;
      return 0.0;
    };
    RTAOperandA = operand(line.Adr1);
    RTAOperandB = operand(line.Adr2);
    RTAOperandC = operand(line.Adr3);
    RTAResultAddress = 0;
    if (!lineOp.keepsError) FIXErrCode = 0;
    if (frameFault) fault();
    if (FIXAbortSignal == 0) execute(r, op, line);
    resultCheck();
    if (FIXAbortSignal == 0 && (r.next > r.last() || r.next < 1)) {
      if (RTAErrorHandled == 0) FIXErrCode = 115;
      r.next = r.ip + 1;
    }
    RTACodeLine& counted = RTACode[static_cast<size_t>(r.ip)];
    counted.Executions += 1;
    if (FIXErrCode != 0) {
      counted.Errors += 1;
      counted.LastError = FIXErrCode;
      if (static_cast<size_t>(r.ip) > decoded().lastErrorLine) decoded().lastErrorLine = static_cast<size_t>(r.ip);
    }
    if (RTARunMode == 2 || (RTARunMode == 1 && (RTAErrorHandled != 0 || FIXErrCode != 0)) || RTAHaltSignal == -1 ||
        op == Halt) {
      RTAHaltSignal = 0;
      RTAS().HaltWindowShow("", RTARegisterText(r.ip, r.next, r.ic));
      if (RTAExitSignal == -1) FIXErrCode = 90;
    }
    RTAErrorHandled = 0;
    if (--toYield == 0) {
      toYield = 1000;
      RTAS().DebuggerRepaint();
      platform::doEvents();
    }
    // Any non-zero signal ends the run: a skipped instruction must never repeat.
    if (FIXAbortSignal != 0) {
      FIXAbortSignal = 0;
      FIXErrCode = 90;
      RTAExitSignal = -1;
    }
    if (RTAExitSignal == -1 || r.next > r.last()) break;
    r.ip = r.next;
  }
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
  gSymbolCount = RTASymbols.size();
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
    if (validAddress(a)) RTARegisterPresets[static_cast<size_t>(k)] = RTASymbols[static_cast<size_t>(a)].Value;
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
