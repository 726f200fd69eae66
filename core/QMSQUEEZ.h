// QMSQUEEZ: the command dispatcher Squeeze and the command table.
//
// Every image command runs through Squeeze(name, type, parameters). The type
// (one of 21 three-letter codes) decides what happens around the command: a
// save offer before an image is replaced, the undo copy of the accumulator
// into store 4, fetching the second and third operands into stores 8 and 9,
// and afterwards freeing them and the scratch stores, the summary line of a
// failure or the change flags and the redraw after success. The command key
// (the name's first 16 characters, padded with "-") selects the procedure in
// the command table. The outcome is left in FIXErrCode.
//
// The table is data: 312 entries with key, the types the callers issue, the
// procedure's name and the argument binding in words. Procedures are attached
// to keys at start-up by one bind function per engine directory
// (coreBindCommands() here, rasterBindCommands() ...), each calling CMDBind
// for its keys; a key without a procedure shows "Funktion ... ist noch nicht
// implementiert" and is then handled like a successful command of its type.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "fixlib/ImageMatrix.h"

// ---- values that travel beside the parameters ------------------------------------
// The caller fills them before Squeeze; the table passes them on.
inline double CMDExtraPar1 = 0, CMDExtraPar2 = 0, CMDExtraPar3 = 0, CMDExtraPar4 = 0;
inline std::string CMDExtraStr1, CMDExtraStr2, CMDExtraStr3;
// The filter kernel: element [a][b], a and b from 1 to 33; index 0 is unused.
// Same layout as the raster filters' kernel type.
inline std::array<std::array<float, 34>, 34> GLBFilterMatrix{};

// ---- dispatcher state --------------------------------------------------------------
// -1 while a command's procedure runs; a command started meanwhile asks first.
inline int16_t GLBProcessFlag = 0;
// Name of the last command whose procedure was started; never cleared.
inline std::string GLBProcessName;
// -1: the dispatcher fetched store 8 (second) / store 9 (third operand) from a
// file; the end of the command frees that store again.
inline int16_t GLBSopFetched = 0;
inline int16_t GLBTopFetched = 0;

// The main window's title, set back after every command that reached the table.
inline constexpr const char* CMDProgramTitle = "Quorel";

// ---- the dispatcher -------------------------------------------------------------------
// Runs one command. Everything is by reference and handed on to the procedure,
// which may change the caller's variables. Windows call it with their own
// variables, e.g.
//   std::string name = "FIR-Filter", type = "UNI", s1, s2;
//   int32_t i1 = 5, i2 = 5, i3 = 0, i4 = 0; double r1 = 1, r2 = 0;
//   Squeeze(name, type, i1, i2, i3, i4, r1, r2, s1, s2);
// In the run generation a run-time fault of a procedure becomes FIXErrCode 86,
// is reported once and ends the command with the summary line; in the test
// generation faults pass to the caller (the busy flag is cleared and the
// operands this call fetched are freed first).
void Squeeze(std::string& CmdName, std::string& CmdType, int32_t& IntPar1, int32_t& IntPar2, int32_t& IntPar3,
             int32_t& IntPar4, double& RealPar1, double& RealPar2, std::string& StrPar1, std::string& StrPar2);

// ---- the command table -------------------------------------------------------------
// The dispatcher's parameters as a procedure receives them.
struct CMDParams {
  std::string& CmdName;
  std::string& CmdType;
  int32_t& IntPar1;
  int32_t& IntPar2;
  int32_t& IntPar3;
  int32_t& IntPar4;
  double& RealPar1;
  double& RealPar2;
  std::string& StrPar1;
  std::string& StrPar2;
};

// A bound procedure: applies the entry's argument binding to the parameters
// and calls the engine's function, e.g.
//   CMDBind("FIR-Filter------", [](CMDParams& p) {
//     DIPBasFirFilter(RMMat[4], 4, RMMat[0], 0, GLBFilterMatrix, p.IntPar1, p.IntPar2,
//                     static_cast<float>(p.RealPar1), static_cast<float>(p.RealPar2));
//   });
using CMDProcedure = std::function<void(CMDParams&)>;

// One entry, as data. Arguments in words: I1..I4, R1, R2, S1, S2 the
// parameters, X1..X4 / XS1..XS3 CMDExtraPar / CMDExtraStr, name the whole
// command name, "store n" the array of store n with its number, "a→b" source
// store a and target store b, "a,c→b" two sources and a target, "number n" the
// store number alone; other words are constants or named globals.
struct CMDEntry {
  std::string_view Key;        // 16 characters
  std::string_view Types;      // the types the callers issue ("NIL, WON"; "–" for none)
  std::string_view Procedure;  // the procedure's name
  std::string_view Arguments;  // the argument binding
};

inline constexpr size_t CMDTableSize = 312;
extern const std::array<CMDEntry, CMDTableSize> CMDTable;

// The command key of a name: its first 16 characters (code points; an invalid
// byte counts as one character U+FFFD) filled up with "-".
std::string CMDKey(std::string_view CmdName);
// Index of the first entry with exactly this key, or -1.
int CMDFindKey(std::string_view key);
// Attaches proc to every entry with this key (the one key that stands twice
// gets it in both places); a later bind replaces an earlier one. false when
// the key is not in the table.
bool CMDBind(std::string_view key, CMDProcedure proc);
// CMDBind for a procedure that reads store 4 and, once it starts writing,
// writes every element of the accumulator (after an abort or a fault: its
// rows' values and 0) and claims it with DIPBasClaimLentAccu: its undo copy
// lends the accumulator's array to store 4 instead of copying it.
bool CMDBindRewriting(std::string_view key, CMDProcedure proc);
// Whether entry index was bound through CMDBindRewriting.
bool CMDRewritesAccu(int index);
// True while a procedure called by Squeeze in the run generation runs: the
// dispatcher frees the scratch stores (24..31) when it returns, whatever way
// it ends, so nobody sees their pixels afterwards. Such a procedure need not
// fill a scratch store that only keeps an intermediate image for the user to
// look at; it leaves it free.
bool CMDScratchDiscarded();
// Within its scope the scratch stores are filled whoever called the running
// procedure: for a procedure that runs another and then reads them.
class CMDKeepScratch {
 public:
  CMDKeepScratch();
  ~CMDKeepScratch();
  CMDKeepScratch(const CMDKeepScratch&) = delete;
  CMDKeepScratch& operator=(const CMDKeepScratch&) = delete;

 private:
  bool outer_;
};
// Detaches the key's procedure (tests, and rebinding from scratch).
void CMDUnbind(std::string_view key);
void CMDUnbindAll();
// The procedure bound to entry index, or nullptr.
const CMDProcedure* CMDBound(int index);

// Binds the commands whose procedures live in core: the file commands,
// "RegisterKopie---" and "SetOptGeoTarMod-". The program's start-up calls it
// with the other directories' bind functions.
void coreBindCommands();

// ---- hooks into engines above core ----------------------------------------------------
// The margin fill before GEO commands: store 4's 16 margin rings become -9999.
// raster's bind function sets it to SUBResOuterBorder (store array, store
// number, mode by reference, constant by reference, ring count). While unset
// the dispatcher fills the margin itself.
using CMDOuterBorderFn = void (*)(ImageMatrix& m, int32_t store, int32_t& mode, double& c, int32_t rings);
inline CMDOuterBorderFn CMDOuterBorderHook = nullptr;
