// The RT assembler: program text -> code table and symbol table.
#include <cstdio>
#include <string_view>
#include <unordered_map>

#include "core/HFSERVICES.h"
#include "core/HP.h"
#include "core/QDGLOBAL.h"
#include "fixlib/FIXLIB.h"
#include "matlib/QRLLIB_numbers.h"
#include "platform/dialogs.h"
#include "platform/random.h"
#include "platform/text.h"
#include "script/RTA.h"
#include "script/RTAAssembler.h"
#include "script/RTAServices.h"

namespace {

// A cleaned line that ends in this mark continues on the next non-empty line; firstPass drops the
// mark and appends that line.
constexpr std::string_view kPilcrow = "\xC2\xB6";  // "¶"

// One row of the mnemonic table: a group number and its mnemonics, separated by single blanks,
// which RTAInstrGroup turns into keys.
struct GroupRow {
  int16_t group;
  std::string_view names;
};
// Keys are the mnemonic padded with "-" to 7 characters.
constexpr GroupRow kGroups[] = {
    {-1, "mov clr jump"},
    {1, "neg abs"},
    {-2, "add sub mul div"},
    {2, "power root sin cos tan cot sec csc asin acos atan acot asec acsc sinh cosh tanh coth sech csch asinh "
        "acosh atanh acoth asech acsch exp exp10 exp2 expx log log10 log2 logx bin not and or inc dec sgn round "
        "ceil floor fix frac clip cmod random"},
    {3, "cmpgt cmpge cmplt cmple cmpeq cmpne"},
    {4, "tstgt tstge tstlt tstle tsteq tstne"},
    {5, "adrof get put"},
    {6, "input output pause proof info cls printn prints read write save"},
    {7, "init nop mode halt err errjump errcode exit end"},
    {99, "_lab _dim _var _config _name _end"},
};

// Pads with six dashes, keeps the first 7 characters and lowercases them. "mov" gives "mov----"
// and "CMPGTxyz" gives "cmpgtxy", so the lookup ignores case and mnemonics that agree in their
// first seven characters share a key.
std::string keyOf(std::string_view name) {
  std::string k = platform::leftChars(std::string(name) + "------", 7);
  return platform::toLower(k);
}

// Always returns exactly keep words. Missing words stay empty and words past the keep-th are
// dropped: "add a b c d" with keep 4 gives add, a, b, c. Splitting at single blanks is enough
// because cleanLine has already merged runs of blanks.
std::vector<std::string> splitWords(const std::string& line, size_t keep) {
  std::vector<std::string> w(keep);
  size_t n = 0, start = 0;
  while (n < keep) {
    const size_t blank = line.find(' ', start);
    w[n++] = line.substr(start, blank == std::string::npos ? std::string::npos : blank - start);
    if (blank == std::string::npos) break;
    start = blank + 1;
  }
  return w;
}

// Tabs -> blanks, runs of blanks -> one, no blanks at either end.
std::string cleanLine(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  for (char c : raw) {
    if (c == '\t') c = ' ';
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += c;
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// Splits only at CR LF, so a lone LF stays inside a line. start = end + 2 past the last line ends
// the loop. Lines that are empty after cleaning are skipped and do not end a continuation.
void firstPass(const std::string& source) {
  RTASourceLines.clear();
  bool continues = false;
  size_t start = 0;
  while (start <= source.size()) {
    size_t end = source.find("\r\n", start);
    if (end == std::string::npos) end = source.size();
    std::string line = cleanLine(std::string_view(source).substr(start, end - start));
    start = end + 2;
    if (line.empty()) continue;
    const bool endsWithPilcrow = line.ends_with(kPilcrow);
    if (endsWithPilcrow) line.resize(line.size() - kPilcrow.size());
    // continues is only set after a line was stored, so back() always exists here.
    if (continues) RTASourceLines.back() += line;
    else RTASourceLines.push_back(std::move(line));
    continues = endsWithPilcrow;
  }
}

// Cuts each line at its first ';'. A line whose first word ends in ':' becomes the _lab directive
// and loses the rest of its text: "loop: add a b" becomes "_lab loop". Lines emptied by the cut
// stay in the list, and codePass skips them.
void secondPass() {
  for (std::string& line : RTASourceLines) {
    const size_t semi = line.find(';');
    if (semi != std::string::npos) line.resize(semi);
    if (line.empty()) continue;
    const std::string first = line.substr(0, line.find(' '));
    if (first.ends_with(':')) line = "_lab " + first.substr(0, first.size() - 1);
  }
}

int32_t enter(std::string name, int32_t count, std::string type) { return RTASymbolEnter(name, count, type); }

// Address 1 is renamed rather than entered. The addresses that def returns are kept for r0 and for
// the input and output index arrays, so the order of these calls decides those addresses.
void predefined(double equatorRadius, double flattening, double cx, double cy, double cxTarget, double cyTarget,
                double sourceUnit, double targetUnit) {
  RTASymbolRename(1, "..");
  RTASymbols[1].Value = 0;
  RTASymbols[1].Type = "P";
  const double pi = 3.14159265358979;
  auto def = [](const std::string& name, double value) {
    const int32_t a = enter(name, 0, "P");
    RTASymbols[static_cast<size_t>(a)].Value = value;
    return a;
  };
  def(".", 0);
  def("..", 0);
  def("tau", 6.28318530717958);
  def("tau/2", pi);
  def("tau/4", pi / 2);
  def("tau/8", pi / 4);
  def("pi", pi);
  def("pi/2", pi / 2);
  def("pi/4", pi / 4);
  def("e", 2.71828182845906);
  def("\xC2\xAE", equatorRadius);
  def("\xC2\xAE" "f", flattening);
  def("\xC2\xB0(", pi / 180);
  def("(\xC2\xB0", 180 / pi);
  def("eps", 1E-99);
  def("max", 9.999999999999E+99);
  // Only r0's address is kept, as RTARegisterBase; each register starts with its value from
  // RTARegisterPresets.
  for (int r = 0; r < 8; ++r) {
    const int32_t a = def("r" + std::to_string(r), RTARegisterPresets[static_cast<size_t>(r)]);
    if (r == 0) RTARegisterBase = a;
  }
  def("\xC2\xA0", 0);
  const char* ins[8] = {"x", "y", "z", "zd", "ze", "zf", "zg", "zh"};
  for (int k = 0; k < 8; ++k) RTAInputIndex[static_cast<size_t>(k)] = def(ins[k], 0);
  for (int k = 0; k < 8; ++k) RTAOutputIndex[static_cast<size_t>(k)] = def(std::string(ins[k]) + "'", 0);
  // The unprimed radii scale the equator radius by the source unit factor, the primed ones by the
  // target factor.
  def("Rx", sourceUnit * equatorRadius);
  def("Ry", sourceUnit * equatorRadius);
  def("Rx'", targetUnit * equatorRadius);
  def("Ry'", targetUnit * equatorRadius);
  def("Cx", cx);
  def("Cy", cy);
  def("Cx'", cxTarget);
  def("Cy'", cyTarget);
  def("\xC2\xA0\xC2\xA0", 0);
}

// The third pass; false when it left early.
bool codePass() {
  // k is the code line the next instruction will take. Slot 0 holds init from assembleBody, so
  // code starts at 1, and a label gets the value of k. A directive leaves its slot empty and does
  // not advance k, so the next line reuses that slot; the listings skip a trailing empty slot
  // because its Instr is empty.
  int32_t k = 1;
  for (int32_t i = 0; i < static_cast<int32_t>(RTASourceLines.size()); ++i) {
    const std::string& line = RTASourceLines[static_cast<size_t>(i)];
    if (line.empty()) continue;
    if (RTACode.size() < static_cast<size_t>(k) + 1) RTACode.resize(static_cast<size_t>(k) + 1);
    RTACode[static_cast<size_t>(k)] = RTACodeLine{};
    const std::vector<std::string> w = splitWords(line, 4);
    // Cleared for each line. RTAErrorLine logs an error and clears it, so logged lines let the
    // pass go on. Errors raised by _var or _lab are not logged, and they stop the pass at the end
    // of the line.
    FIXErrCode = 0;
    std::string none;
    const std::string lower = platform::toLower(w[0]);
    if (lower == "_name") {
      std::string t;
      for (char c : w[1]) {
        if (c == '~') t += ' ';
        else if (c == '\\') t += " - ";
        else t += c;
      }
      RTATaskTitle = t;
    } else if (lower == "_var") {
      enter(w[1], 0, "");
    } else if (lower == "_dim") {
      // cint32 raises the overflow fault for a count beyond 32 bits.
      const int32_t count = platform::cint32(QRLStrToDbl(w[2]));
      enter(w[1], count, "A");
      if (FIXErrCode != 0) RTAErrorLine(i, none);
    } else if (lower == "_lab") {
      const int32_t a = enter(w[1], 0, "");
      // A label's value is its code line number, set only when entering the name raised no error.
      if (FIXErrCode == 0) RTASymbols[static_cast<size_t>(a)].Value = k;
    } else if (lower == "_config" || lower == "_end") {
    } else {
      std::string mnemonic = w[0];
      const int16_t group = RTAInstrGroup(mnemonic);
      // -9999 is RTAInstrGroup's answer for an unknown mnemonic; the line is logged with that word
      // and produces no code line.
      if (group == -9999) {
        FIXErrCode = 116;
        RTAErrorLine(i, mnemonic);
      } else {
        // The group was taken from "end" before the rename; both words are in group 7.
        if (mnemonic == "end") mnemonic = "nop";
        RTACodeLine& c = RTACode[static_cast<size_t>(k)];
        c.Instr = platform::toLower(mnemonic);
        int32_t* adr[3] = {&c.Adr1, &c.Adr2, &c.Adr3};
        for (int o = 0; o < 3; ++o) {
          *adr[o] = enter(w[static_cast<size_t>(o) + 1], 0, "");
          if (FIXErrCode != 0) RTAErrorLine(i, none);
        }
        c.Group = group;
        ++k;
      }
    }
    if (FIXErrCode != 0) return false;
  }
  return true;
}

// The code table restarts with init at index 0 under a new generation number, and the symbols are
// cleared before the source passes run. The predefined symbols are entered before codePass, so the
// program's names meet them already in the table.
void assembleBody(double equatorRadius, double flattening, double cx, double cy, double cxTarget, double cyTarget,
                  double sourceUnit, double targetUnit, const std::string& source) {
  RTACode.assign(1, RTACodeLine{"init", 0, 0, 0, 7, 0, 0, 0});
  ++RTACodeGeneration;
  RTASymbolsClear();
  RTATaskTitle = "Anwenderprogramm";
  firstPass(source);
  secondPass();
  HFS().Text2().setText("RTA: Assemblerpass ...");
  HFS().Refresh();
  RTAProtocol.clear();
  FIXErrCode = 0;
  predefined(equatorRadius, flattening, cx, cy, cxTarget, cyTarget, sourceUnit, targetUnit);
  // A clean pass with a non-empty protocol means some lines were logged. The halt window then
  // shows the protocol, and an abort there is cleared and turned into code 90. After a failed pass
  // no window is shown.
  if (codePass() && !RTAProtocol.empty()) {
    HFS().TextWindowUnload();
    RTAS().HaltWindowShow("Assemblerfehler", RTAProtocol);
    if (FIXAbortSignal == -1) {
      FIXAbortSignal = 0;
      FIXErrCode = 90;
    }
  }
  // Any remaining error is reported unless it is already 90, and the result is always 90, the code
  // callers treat as an aborted run. Only a clean assembly reseeds the random generator.
  if (FIXErrCode != 0) {
    if (FIXErrCode != 90) HPErrorReport("Laufzeitfehler beim Assemblieren");
    HFS().Text2().setText("Assembler abgebrochen");
    FIXErrCode = 90;
  } else {
    platform::rndReset(-1);
    platform::rndSeed(-0.5);
  }
}

}  // namespace

// Mnemonic is only read, although it is taken by reference; an unknown key gives -9999.
int16_t RTAInstrGroup(std::string& Mnemonic) {
  // Keys to groups, built once; the first row of a key wins.
  static const std::unordered_map<std::string, int16_t> groups = [] {
    std::unordered_map<std::string, int16_t> m;
    for (const GroupRow& row : kGroups) {
      size_t start = 0;
      while (start < row.names.size()) {
        size_t end = row.names.find(' ', start);
        if (end == std::string_view::npos) end = row.names.size();
        m.emplace(keyOf(row.names.substr(start, end - start)), row.group);
        start = end + 1;
      }
    }
    return m;
  }();
  const auto it = groups.find(keyOf(Mnemonic));
  return it == groups.end() ? int16_t{-9999} : it->second;
}

// Appends one protocol line for the current FIXErrCode and then clears it. The source line is cut
// or padded to 32 characters, and the line number is LineIndex + 1 in four digits: index 6 with
// code 116 gives "Zeile 0007: ", the quoted text and "Fehlercode 116 (" with the error text.
void RTAErrorLine(int32_t& LineIndex, std::string& Extra) {
  std::string text;
  uint8_t code = FIXErrCode;
  FIXDescErrorText(code, text);
  std::string quoted;
  // An index outside the source lines quotes 32 blanks.
  if (LineIndex >= 0 && static_cast<size_t>(LineIndex) < RTASourceLines.size())
    quoted = platform::leftChars(RTASourceLines[static_cast<size_t>(LineIndex)], 32);
  const size_t have = platform::charCount(quoted);
  if (have < 32) quoted.append(32 - have, ' ');
  char number[16];
  std::snprintf(number, sizeof number, "%04d", LineIndex + 1);
  RTAProtocol += "Zeile " + std::string(number) + ": " + quoted + " Fehlercode " + std::to_string(code) + " (" +
                 text + (Extra.empty() ? "" : " " + Extra) + ")\r\n";
  FIXErrCode = 0;
}

// Refuses while RTAActive is nonzero. Otherwise it sets RTAActive to -1 for the run, and the Clear
// guard resets it to 0 on every exit, a thrown one included.
void RTAAssemble(std::string& Source, double& EquatorRadius, double& Flattening, double& Cx, double& Cy,
                 double& CxTarget, double& CyTarget, double& SourceUnitFactor, double& TargetUnitFactor) {
  if (RTAActive != 0) {
    platform::MsgBox("Prozessorruf bei aktivem Prozessor. Assemblieren wird abgelehnt.", platform::kMbYesNoCancel,
                     "VA-Rerurezid");
    return;
  }
  RTAActive = -1;
  struct Clear {
    ~Clear() { RTAActive = 0; }
  } clearActive;
  auto body = [&] {
    assembleBody(EquatorRadius, Flattening, Cx, Cy, CxTarget, CyTarget, SourceUnitFactor, TargetUnitFactor, Source);
  };
  // With GLBTestGeneration set, the body runs outside the catch, so a throw reaches the caller.
  if (GLBTestGeneration != 0) {
    body();
    return;
  }
  try {
    body();
  } catch (...) {
    HPCatchFault();
    FIXErrCode = 100;
    HPErrorReport("RTA: Laufzeitfehler im Assembler");
    HPClearFault();
    // Set again after HPClearFault, so the caller reads 100 whatever the report and the clearing
    // left.
    FIXErrCode = 100;
  }
}
