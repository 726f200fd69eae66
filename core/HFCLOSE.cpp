// HFCLOSE: the main window's closing sequence - save offer, settings record,
// unloading of the other windows - under its fault trap.
#include "core/HFCLOSE.h"

#include <cstdint>
#include <string>

#include "core/HP.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "core/QPSUBDAT.h"
#include "fixlib/FIXLIB.h"
#include "platform/dialogs.h"
#include "platform/fault.h"
#include "platform/locale.h"
#include "platform/settings.h"

namespace {

constexpr int kKeepRunning = 17;
constexpr const char* kQuitTitle = "Quorel beenden ...";

class Record {
 public:
  explicit Record(std::vector<HFSetting>& out) : out_(out) {}
  void section(const char* name) { section_ = name; }
  void integer(const char* key, int64_t v) { out_.push_back({section_, key, std::to_string(v)}); }
  void real(const char* key, double v) { out_.push_back({section_, key, platform::formatNumber(v, 15)}); }
  void text(const char* key, const std::string& v) { out_.push_back({section_, key, v}); }

 private:
  std::vector<HFSetting>& out_;
  std::string section_;
};

// The close handling from a position on. A fault leaves the position at the
// value (settings key, window) under way, so that the trap can repeat it, skip
// it or start again.
class Close {
 public:
  Close(int& cancel, const HFUnloadWindowProc& unloadWindow) : cancel_(cancel), unloadWindow_(unloadWindow) {}

  bool run() {
    const bool trapped = GLBTestGeneration != -1;
    bool faulted = false;  // a fault was reported in this close
    for (;;) {
      try {
        return proceed();
      } catch (...) {
        if (!trapped) throw;
        HPCatchFault();
      }
      if (faulted) {
        // No second report and no second round; every later fault moves on.
        // A save that may not have happened still needs the user's consent;
        // the settings are given up, but the other windows are still
        // unloaded, so that none of them loses its own question.
        HPClearFault();
        if (step_ == 2) {
          if (!failureQuestion()) return false;
          moveTo(3);
        } else if (step_ == 4) {
          moveTo(5);
        } else {
          ++item_;
        }
        continue;
      }
      faulted = true;
      const int16_t answer = HPErrorReport("Fehler bei HF");
      HPClearFault();
      if (step_ == 2) {
        // Going past the save after a fault would end without the user's
        // consent; only a repeat of the save or the failure question may follow.
        if (answer == 3 || answer == 5) {
          if (!failureQuestion()) return false;
          moveTo(3);
        }
      } else if (answer == 3 || answer == 5) {
        ++item_;
      } else if (answer != 4) {
        moveTo(2);
      }
    }
  }

 private:
  void moveTo(int step) {
    step_ = step;
    item_ = 0;
  }

  // Runs the remaining steps; false when the user keeps the program running.
  bool proceed() {
    if (step_ == 2) {
      if (item_ == 0) {
        if (!saveOffer()) return false;
        item_ = 1;
      }
      // The debugger's own questions come before the program commits to
      // ending: its later unload no longer asks, so a changed RT program
      // would otherwise be lost.
      if (HFQueryUnloadDebugger && !HFQueryUnloadDebugger()) {
        cancel_ = kKeepRunning;
        return false;
      }
      moveTo(3);
    }
    if (step_ == 3) {
      cancel_ = 0;
      moveTo(4);
    }
    if (step_ == 4) {
      if (item_ == 0) record_ = HFSettingsRecord();
      for (; item_ < record_.size(); ++item_) HFWriteSetting(record_[item_]);
      moveTo(5);
    }
    if (step_ == 5) {
      for (; item_ < HFOtherWindows.size(); ++item_)
        if (unloadWindow_) unloadWindow_(HFOtherWindows[item_]);
      moveTo(6);
    }
    // The window references are released with the windows themselves; the
    // caller ends the program.
    cancel_ = 0;
    return true;
  }

  bool saveOffer() {
    if (GLBPixelsChanged != -1) return true;
    int32_t store = 0;
    const std::string name = RMFileName[0];
    if (GLBReadOnly == -1 || name.empty() || name[0] == '<') {
      FIXErrCode = 0;
      SUBDatSaveAs(store, "Quorel beenden: Bild sichern ...");
      return FIXErrCode == 0 || failureQuestion();
    }
    const int answer = platform::MsgBox("Ergebnis in Datei " + name + " speichern ...",
                                        platform::kMbYesNoCancel + platform::kMbDefaultButton1, kQuitTitle);
    if (answer == platform::kIdNo) return true;
    if (answer != platform::kIdYes) {
      cancel_ = kKeepRunning;
      return false;
    }
    FIXErrCode = 0;
    SUBDatSave(store, "Speichern vor Programmbeendigung");
    return FIXErrCode == 0 || failureQuestion();
  }

  // "Ja" ends anyway; every other answer keeps the program running.
  bool failureQuestion() {
    const int answer = platform::MsgBox("Speichern ist fehlgeschlagen. QUOREL dennoch abbrechen?",
                                        platform::kMbYesNoCancel + platform::kMbDefaultButton2, kQuitTitle);
    if (answer == platform::kIdYes) return true;
    cancel_ = kKeepRunning;
    return false;
  }

  int& cancel_;
  const HFUnloadWindowProc& unloadWindow_;
  int step_ = 2;
  size_t item_ = 0;
  std::vector<HFSetting> record_;
};

}  // namespace

std::vector<HFSetting> HFSettingsRecord() {
  std::vector<HFSetting> out;
  out.reserve(66);
  Record r(out);

  r.section("Options");
  static constexpr const char* optionKeys[OPTCount] = {
      "OptRelLigExp", "OptRelGraMod", "OptRelLinMod", "OptPicDesTy2", "OptPunPagLen", "OptExpMaxBit", "OptGeoIntMod",
      "OptGeoOutExp", "OptGeoTarMod", "OptBmpImpNrm", "OptMatAriTyp", "OptHarGggFac", "OptExpWorMod"};
  for (int k = 1; k <= OPTCount; ++k) r.integer(optionKeys[k - 1], *OPTValue(k));

  r.section("HConf");
  r.real("MaxAngle", MaxAngle);
  r.integer("MaxNumbCounter", MaxNumbCounter);
  r.integer("MinDigitDistance", MinDigitDistance);
  r.integer("Timeout", Timeout);
  r.integer("ThreadMode", ThreadMode);
  r.integer("ProtocolMode", ProtocolMode);
  r.text("DecimalSign", DecimalSign);
  r.integer("RandomStart", RandomStart);
  r.integer("MaxDecimalDigits", MaxDecimalDigits);
  r.integer("ParameterC24", ParameterC24);

  r.section("HFont");
  r.text("FontName", FontName);
  r.integer("FontSize", FontSize);
  r.integer("FontSpacing", FontSpacing);
  // The per-band grey values are not kept: start-up sets them to 255.
  r.text("FontValue", "<empty>");

  r.section("HgtBilSize");
  r.real("ImageDegreeX", ImageDegreeX);
  r.real("ImageDegreeY", ImageDegreeY);
  r.real("PixelArcsecX", PixelArcsecX);
  r.real("PixelArcsecY", PixelArcsecY);

  r.section("Globus");
  r.real("n", n);
  r.real("m", m);
  r.real("EvenMode", EvenMode);
  r.real("Radius", Radius);
  r.real("Lambda0", Lambda0);
  r.real("dpi", dpi);
  r.real("s1l", s1l);
  r.real("s1r", s1r);
  r.real("s2", s2);
  r.real("s3", s3);
  r.integer("Extyp", Extyp);
  r.real("Scale", Scale);
  r.real("Scale254", Scale254);
  r.integer("ImageX", ImageX);
  r.integer("ImageY", ImageY);
  r.integer("SecOverPix", SecOverPix);

  r.section("PiF");
  r.text("FileKeyName", FileKeyName);
  r.integer("LatSign", LatSign);
  r.integer("LatStart", LatStart);
  r.integer("LatEnd", LatEnd);
  r.integer("LatLen", LatLen);
  r.text("LatReplaceStr", LatReplaceStr);
  r.integer("LonSign", LonSign);
  r.integer("LonStart", LonStart);
  r.integer("LonEnd", LonEnd);
  r.integer("LonLen", LonLen);
  r.text("LonReplaceStr", LonReplaceStr);

  r.section("Files");
  for (int i = 1; i <= 8; ++i) r.text(("File" + std::to_string(i)).c_str(), GLBRecentFiles[static_cast<size_t>(i)]);
  return out;
}

void HFWriteSetting(const HFSetting& s) {
  if (!platform::SaveSetting(s.section, s.key, s.value)) platform::raiseFileFault(platform::lastSystemError());
}

bool HFQueryUnload(int& Cancel, const HFUnloadWindowProc& unloadWindow) {
  return Close(Cancel, unloadWindow).run();
}
