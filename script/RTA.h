// The script machine's shared state: the code table, the symbol table, the
// index variables through which callers hand values in and out, the signals,
// modes and texts. One instance for the whole program.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct RTACodeLine {
  std::string Instr;  // lower-case mnemonic; "init" in line 0; empty in a blank record
  int32_t Adr1 = 0;
  int32_t Adr2 = 0;
  int32_t Adr3 = 0;
  int16_t Group = 0;
  double Executions = 0;
  double Errors = 0;
  uint8_t LastError = 0;
};

struct RTASymbol {
  // Empty for an array element: its name is the pointer's name and its index,
  // formed on demand (RTASymbolName), so a huge array of a long name costs no
  // more than one of a short name.
  std::string Name;
  double Value = 0;
  std::string Type;  // "P", "A", "E" or empty
};

inline std::vector<RTACodeLine> RTACode(1);
inline std::vector<RTASymbol> RTASymbols(1);
inline std::vector<std::string> RTASourceLines(1);
// Counts the changes of RTACode: whoever writes the code table (the
// assembler, a reset) advances it, so the processor decodes each line once.
inline uint64_t RTACodeGeneration = 0;

inline std::array<int32_t, 8> RTAInputIndex{};
inline std::array<int32_t, 8> RTAOutputIndex{};
inline int32_t RTARegisterBase = 0;

inline std::array<double, 8> RTARegisterPresets{};
inline std::string RTATaskTitle;
inline int16_t RTAExitSignal = 0;
inline int16_t RTAHaltSignal = 0;
inline int32_t RTARunMode = 0;
inline int32_t RTANumberFormat = 0;
inline int16_t RTAActive = 0;
inline std::string RTAOutputText;
inline std::string RTAProtocol;
inline uint8_t RTAAnswer = 0;

// What the processor read before the current instruction, for the listings.
inline double RTAOperandA = 0;
inline double RTAOperandB = 0;
inline double RTAOperandC = 0;
inline int32_t RTAResultAddress = 0;
inline int16_t RTAErrorHandled = 0;
inline uint8_t RTAKeptError = 0;

// The highest symbol address.
constexpr int32_t RTAMaxAddress = 999999;
constexpr size_t RTAMaxNameLength = 1024;

// Looks up or appends a symbol; rewrites Name (empty -> ".", blank -> "~",
// CR LF -> "/") and a negative Count (-> 0). Errors 118/119/120 in FIXErrCode.
int32_t RTASymbolEnter(std::string& Name, int32_t& Count, std::string& Type);
// The name of the symbol at `address` (array elements included).
std::string RTASymbolName(int32_t address);
// The tables as at start-up: one empty entry each (also the name index).
void RTAResetTables();
// Makes the symbol table the entry "." (type "P") and an empty entry 1.
void RTASymbolsClear();
// Gives symbol `address` (not an element) a new name and indexes it.
void RTASymbolRename(int32_t address, const std::string& name);
