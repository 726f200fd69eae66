// QMSQUEEZ: the dispatcher. Squeeze runs the same frame of steps around every
// command: busy check, clean start, save offer, undo copy, operand fetch, the
// procedure from the command table, then freeing what was fetched, the
// summary line of a failure or the change flags and redraw after success.
#include "core/QMSQUEEZ.h"

#include <algorithm>
#include <climits>
#include <string>

#include "core/HFSERVICES.h"
#include "core/HP.h"
#include "core/QDGLOBAL.h"
#include "core/QPDIPBAS_stores.h"
#include "core/QPSUBDAT.h"
#include "fixlib/FIXLIB.h"
#include "platform/dialogs.h"
#include "platform/fault.h"

namespace {

// What a command type does after success.
enum : unsigned {
  kSetPixels = 1,
  kSetHeader = 2,
  kClearPixels = 4,
  kClearHeader = 8,
  kUndoInvalid = 16,
  kMoveName = 32,
};
enum class Fetch { No, Yes, WhenGeoTarget };

struct CommandType {
  std::string_view code;
  bool saveOffer;
  bool undoCopy;
  Fetch second;  // store 8
  bool third;    // store 9
  bool redraw;
  unsigned after;
};

constexpr CommandType kTypes[] = {
    {"UN0", false, true, Fetch::No, false, false, kSetPixels},
    {"BI0", false, true, Fetch::Yes, false, false, kSetPixels},
    {"TR0", false, true, Fetch::Yes, true, false, kSetPixels},
    {"UNI", false, true, Fetch::No, false, true, kSetPixels},
    {"BIN", false, true, Fetch::Yes, false, true, kSetPixels},
    {"TER", false, true, Fetch::No, true, true, kSetPixels},
    {"TRI", false, true, Fetch::Yes, true, true, kSetPixels},
    {"GEO", false, true, Fetch::WhenGeoTarget, false, true, kSetPixels | kSetHeader},
    {"ACC", false, false, Fetch::No, false, true, kSetPixels},
    {"LOA", false, false, Fetch::No, false, false, 0},
    {"MOV", false, false, Fetch::No, false, true, kUndoInvalid | kMoveName},
    {"NEW", true, false, Fetch::No, false, true, kClearPixels | kClearHeader | kUndoInvalid},
    {"SAV", false, false, Fetch::No, false, false, kClearPixels | kClearHeader},
    {"HDR", false, false, Fetch::No, false, true, kSetHeader},
    {"HD0", false, false, Fetch::No, false, false, kSetHeader},
    {"HDS", false, false, Fetch::No, false, false, kClearHeader},
    {"NIL", false, false, Fetch::No, false, false, 0},
    {"RON", false, false, Fetch::No, false, false, 0},
    {"VIS", false, false, Fetch::No, false, false, 0},
    {"WON", true, false, Fetch::No, false, false, kSetPixels},
    {"CPX", true, false, Fetch::No, false, true, kSetPixels | kSetHeader | kUndoInvalid},
};

const CommandType* classify(const std::string& code) {
  for (const CommandType& t : kTypes)
    if (t.code == code) return &t;
  return nullptr;
}

platform::StatusSink& statusLine() { return HFS().Text2(); }

void squeezeSetStatus(const std::string& text) { statusLine().setText(text); }

void setStatusAndRepaint(const std::string& text) {
  statusLine().setText(text);
  statusLine().refresh();
}

bool cancelled(uint8_t code) { return code == 90 || code == 91; }

// A fetched operand store goes back to free: one element, header and file
// name kept.
void releaseOperand(int32_t store, int16_t& flag) {
  RMMat[static_cast<size_t>(store)].shrink(1);
  RMOccupied[static_cast<size_t>(store)] = 0;
  flag = 0;
}

// Whether the procedure running now was called here in the run generation,
// so that the scratch stores are freed when it returns.
bool scratchDiscarded = false;

void freeScratchStores() {
  const FIXErrState outcome = FIXErrSave();
  for (int32_t k = 24; k <= 31; ++k) DIPBasFreeStore(k);
  FIXErrRestore(outcome);
}

// The margin of store 4 becomes -9999 (empty) in every band: through raster's
// border completion when it is bound, otherwise here.
void fillUndoMarginEmpty() {
  int32_t mode = 1;
  double value = -9999.0;
  if (CMDOuterBorderHook) {
    CMDOuterBorderHook(RMMat[4], 4, mode, value, 16);
    return;
  }
  ImageMatrix& m = RMMat[4];
  if (m.empty()) return;
  const int64_t X = RMHeader[4].ImgXXXX.lo, Y = RMHeader[4].ImgYYYY.lo;
  const int64_t y0 = std::max<int64_t>(m.ylo(), 1 - 16), y1 = std::min<int64_t>(m.yhi(), Y + 16);
  const int64_t x0 = std::max<int64_t>(m.xlo(), 1 - 16), x1 = std::min<int64_t>(m.xhi(), X + 16);
  for (int64_t b = m.blo(); b <= m.bhi(); ++b) {
    for (int64_t y = y0; y <= y1; ++y) {
      // row[x - xlo] is pixel x; the pointer itself never leaves the array.
      float* row = m.row(y, b);
      const int64_t xlo = m.xlo();
      if (y < 1 || y > Y) {
        for (int64_t x = x0; x <= x1; ++x) row[x - xlo] = -9999.0f;
      } else {
        for (int64_t x = x0; x <= std::min<int64_t>(x1, 0); ++x) row[x - xlo] = -9999.0f;
        for (int64_t x = std::max<int64_t>(x0, X + 1); x <= x1; ++x) row[x - xlo] = -9999.0f;
      }
    }
  }
}

// What one call still has to undo when it ends other than through the end of
// its frame: the busy flag it set, the operands it fetched and, in the run
// generation, the scratch stores.
struct CallCleanup {
  bool busy = false;
  bool second = false;
  bool third = false;
  bool scratch = false;

  ~CallCleanup() {
    try {
      DIPBasSettleLentAccu();
      if (busy) GLBProcessFlag = 0;
      if (second && GLBSopFetched) releaseOperand(8, GLBSopFetched);
      if (third && GLBTopFetched) releaseOperand(9, GLBTopFetched);
      if (scratch) freeScratchStores();
    } catch (...) {
      // Nothing left to report to: the call is already on its way out.
    }
  }
};

class Dispatch {
 public:
  explicit Dispatch(CMDParams& p) : p_(p), runGeneration_(GLBTestGeneration == 0) {}

  void run() {
    int step = 2;
    bool handling = false;  // a fault's handling (and a new start after it) in progress
    for (;;) {
      try {
        if (runStep(step) == Next::Leave) return;
        if (++step > 23) return;
        continue;
      } catch (...) {
        // In the test generation, and for a second fault while one is
        // handled, the fault passes to the caller.
        if (!runGeneration_ || handling) throw;
        HPCatchFault();
        if (step == 15) FIXTrapFault(86);
      }
      handling = true;
      const int16_t answer = HPErrorReport("Fehler bei " + p_.CmdName);
      if (HPPendingFault.Number == platform::kFaultPathNotFound)
        RMFileName[0] = "<Dateiverbindung wegen Zugriffsfehler getrennt>";
      HPClearFault();
      if (step == 15) {
        // The procedure's fault ends the command: code 86 and its summary line.
        handling = false;
        step = 16;
      } else if (answer == 3 || answer == 5) {
        handling = false;
        ++step;
      } else if (answer == 4) {
        handling = false;
      } else {
        step = 2;
      }
      if (step > 23) return;
    }
  }

 private:
  enum class Next { Go, Leave };

  Next runStep(int step) {
    switch (step) {
      case 2: return busyCheck();
      case 3:
        FIXFilCloseAll();
        return Next::Go;
      case 4:
        FIXAbortSignal = 0;
        GLBAbortSeen = 0;
        RMShown = 0;
        HPErrCaller = p_.CmdName;
        HPClearFault();
        // A fault kept from an earlier command is no part of this one: its
        // number and text would reappear in this command's reports.
        FIXErrClear();
        return Next::Go;
      case 5:
        type_ = classify(p_.CmdType);
        if (!type_) {
          platform::MsgBox("Unbekannter Befehlstyp: " + p_.CmdType, platform::kMbOK, "Squeeze meldet internen Fehler");
          return Next::Leave;
        }
        if (type_->code == "CPX") GLBNoUndoCount = 0;
        return Next::Go;
      case 6:
        setStatusAndRepaint("Operation »" + p_.CmdName + "« angewiesen.");
        return Next::Go;
      case 7:
        saveOffer_ = type_->saveOffer && GLBNoUndoCount <= 0;
        return Next::Go;
      case 8: return saveOffer();
      case 9: return undoCopy();
      case 10:
        if (GLBNoUndoCount > INT32_MIN) --GLBNoUndoCount;
        return Next::Go;
      case 11: {
        const bool wanted = type_->second == Fetch::Yes || (type_->second == Fetch::WhenGeoTarget && OPTGeoTarMod == 2);
        if (!wanted || RMOccupied[8] != 0) return Next::Go;
        return fetch(8, GLBSopFetched, cleanup_.second, "Sekundäroperator bereitstellen", "Sekundäroperanden");
      }
      case 12:
        if (!type_->third || RMOccupied[9] != 0) return Next::Go;
        return fetch(9, GLBTopFetched, cleanup_.third, "Tertiäroperator bereitstellen", "Tertiäroperanden");
      case 13:
        if (type_->code == "GEO") fillUndoMarginEmpty();
        return Next::Go;
      case 14:
        GLBProcessFlag = -1;
        cleanup_.busy = true;
        cleanup_.scratch = runGeneration_;
        GLBProcessName = p_.CmdName;
        HPSetErrorSubtext("Fehler bei " + p_.CmdName);
        return Next::Go;
      case 15: {
        // Whatever way the procedure ends, an accumulator it did not claim
        // gets its pixels back.
        struct Settle {
          ~Settle() { DIPBasSettleLentAccu(); }
        } settle;
        struct Discard {
          bool outer = scratchDiscarded;
          explicit Discard(bool on) { scratchDiscarded = on; }
          ~Discard() { scratchDiscarded = outer; }
        } discard(runGeneration_);
        const CMDProcedure* proc = CMDBound(CMDFindKey(CMDKey(p_.CmdName)));
        if (proc)
          (*proc)(p_);
        else
          platform::MsgBox("Funktion " + p_.CmdName + " ist noch nicht implementiert", platform::kMbOK,
                           "Squeeze meldet internen Fehler");
        return Next::Go;
      }
      case 16:
        HFS().SetCaption(CMDProgramTitle);
        HFS().Refresh();
        return Next::Go;
      case 17:
        GLBProcessFlag = 0;
        cleanup_.busy = false;
        return Next::Go;
      case 18:
        if (GLBSopFetched) releaseOperand(8, GLBSopFetched);
        if (GLBTopFetched) releaseOperand(9, GLBTopFetched);
        cleanup_.second = cleanup_.third = false;
        return Next::Go;
      case 19:
        if (GLBTestGeneration == 0) freeScratchStores();
        cleanup_.scratch = false;
        return Next::Go;
      case 20:
        if (FIXErrCode != 91) return Next::Go;
        squeezeSetStatus(p_.CmdName + ":Abbruch vor Befehlsausführung");
        return Next::Leave;
      case 21: {
        if (FIXErrCode == 0) return Next::Go;
        const uint8_t code = FIXErrCode;
        const std::string detail = code == 90 ? ": Z-Interrupt" : ": Fehler mit Code " + std::to_string(code);
        std::string text;
        FIXDescErrorText(code, text);
        squeezeSetStatus(p_.CmdName + detail + " (" + text + ") während Befehlsausführung");
        return Next::Leave;
      }
      case 22: afterSuccess(); return Next::Go;
      case 23: redisplay(); return Next::Leave;
      default: return Next::Leave;
    }
  }

  Next busyCheck() {
    if (!GLBProcessFlag) return Next::Go;
    const std::string question =
        "Es ist noch eine alte Funktion <" + GLBProcessName + "> aktiv. Entweder, die Funktion arbeitet noch. " +
        "Dann wird der Start einer neuen Funktion <" + p_.CmdName +
        "> die alte Funktion unterbrechen, auf die Daten zugreifen und möglicherweise Fehler verursachen. " +
        "\r\n\r\n" +
        "Oder der Prozess ist nicht regulär beendet worden. Dann lässt sich das Prozessflag per Menü Extras/Test zu "
        "Fuß zurücksetzen. " +
        "\r\n\r\n" + "Soll die neue Funktion gestartet werden?";
    const int answer = platform::MsgBox(question, platform::kMbYesNoCancel,
                                        "Neuer Funktionsruf <" + p_.CmdName + "> bei laufendem Prozess");
    if (answer != platform::kIdYes) {
      setStatusAndRepaint("Eine neue Funktion wurde besser doch nicht gestartet.");
      return Next::Leave;
    }
    GLBProcessFlag = 0;
    return Next::Go;
  }

  Next saveOffer() {
    if (!saveOffer_ || (!GLBPixelsChanged && !GLBHeaderChanged)) return Next::Go;
    SUBDatSaveChanged("Vor " + p_.CmdName + ": Aktuelles Bild speichern ...");
    if (cancelled(FIXErrCode)) {
      squeezeSetStatus(statusLine().text() + " Und abgebrochen.");
      return Next::Leave;
    }
    if (FIXErrCode == 0) return Next::Go;
    squeezeSetStatus("Fehler beim Speichern des alten Bildes.");
    const int answer = platform::MsgBox(
        "Sichern des Akkumulatorbildes ist nicht geglückt.\r\nBeim Fortsetzen kann der Akkumulator verlorengehen. "
        "Dennoch fortsetzen?",
        platform::kMbYesNo, "Sicherheitsabfrage");
    return answer == platform::kIdYes ? Next::Go : Next::Leave;
  }

  Next undoCopy() {
    if (!type_->undoCopy) return Next::Go;
    if (GLBNoUndoCount > 0) {
      // The reserved image in store 4 is the command's source again.
      RMHeader[0] = RMHeader[4];
      return Next::Go;
    }
    if (CMDRewritesAccu(CMDFindKey(CMDKey(p_.CmdName))))
      DIPBasLendAccu(4);
    else
      DIPBasLoadStore(4);
    if (cancelled(FIXErrCode)) {
      squeezeSetStatus(p_.CmdName + ": Beim Operandladen abgebrochen.");
      return Next::Leave;
    }
    if (FIXErrCode != 0) {
      squeezeSetStatus(p_.CmdName + ": Fehler beim Operandladen.");
      return Next::Leave;
    }
    return Next::Go;
  }

  // Reads an operand store from a file the user chooses. A failed or
  // cancelled fetch clears its flag at once, so that no later command frees a
  // store the user fills meanwhile.
  Next fetch(int32_t store, int16_t& flag, bool& fetchedHere, const char* title, const char* what) {
    flag = -1;
    fetchedHere = true;
    int32_t n = store;
    SUBDatOpenFix(n, title);
    if (FIXErrCode == 0) return Next::Go;
    flag = 0;
    fetchedHere = false;
    if (cancelled(FIXErrCode))
      squeezeSetStatus(p_.CmdName + ": Beim Laden des " + what + " abgebrochen.");
    else
      squeezeSetStatus(p_.CmdName + ": Fehler beim Laden des " + what + ".");
    return Next::Leave;
  }

  void afterSuccess() {
    const unsigned a = type_->after;
    if (a & kSetPixels) GLBPixelsChanged = -1;
    if (a & kSetHeader) GLBHeaderChanged = -1;
    if (a & kClearPixels) GLBPixelsChanged = 0;
    if (a & kClearHeader) GLBHeaderChanged = 0;
    if (a & kUndoInvalid) GLBUndoValid = 0;
    if (a & kMoveName) RMFileName[0] = "<Dateiverbindung nach Move getrennt>";
  }

  // The display's own failures, and the faults it traps, do not reach the caller.
  void redisplay() {
    statusLine().refresh();
    const FIXErrState outcome = FIXErrSave();
    RMShown = 0;
    RMOccupied[0] = -1;
    try {
      int32_t accumulator = 0;
      HFS().PICShoImageInfo(accumulator);
      if (type_->redraw) HFS().PICShoStore(accumulator, false);
    } catch (...) {
    }
    FIXErrRestore(outcome);
  }

  CMDParams& p_;
  const bool runGeneration_;
  const CommandType* type_ = nullptr;
  bool saveOffer_ = false;
  CallCleanup cleanup_;
};

}  // namespace

bool CMDScratchDiscarded() { return scratchDiscarded; }
CMDKeepScratch::CMDKeepScratch() : outer_(scratchDiscarded) { scratchDiscarded = false; }
CMDKeepScratch::~CMDKeepScratch() { scratchDiscarded = outer_; }

void Squeeze(std::string& CmdName, std::string& CmdType, int32_t& IntPar1, int32_t& IntPar2, int32_t& IntPar3,
             int32_t& IntPar4, double& RealPar1, double& RealPar2, std::string& StrPar1, std::string& StrPar2) {
  CMDParams p{CmdName, CmdType, IntPar1, IntPar2, IntPar3, IntPar4, RealPar1, RealPar2, StrPar1, StrPar2};
  Dispatch(p).run();
}
