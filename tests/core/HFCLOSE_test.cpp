// The main window's closing sequence: save offer, settings record, unloading
// of the other windows, fault handling, and the record read back at the next
// start.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QPSUBDAT_fixture.h"
#include "core/HFCLOSE.h"
#include "core/QDINIQRL.h"
#include "platform/locale.h"
#include "platform/settings.h"

namespace {

using platform::kIdCancel;
using platform::kIdNo;
using platform::kIdOK;
using platform::kIdYes;

class HFCloseTest : public SubDatTest {
 protected:
  void SetUp() override {
    SubDatTest::SetUp();
    // The separator is saved here so TearDown can put it back. The record writes its real numbers
    // with the current separator, so the comma set here turns 12.5 into "12,5".
    separator_ = platform::decimalSeparator();
    platform::setDecimalSeparator(',');
    // Every step slot is cleared, so DINIInitGlobals, which the read-back tests call, runs no step
    // that another test registered.
    for (const DINIStepSlot& s : DINIStepSlots()) DINIRegisterStep(s.name, nullptr);
    // Called on every SetUp, so each test starts from the same values, all of them away from their
    // defaults.
    setGlobals();
  }
  void TearDown() override {
    // Undone in the reverse order of SetUp: the separator first, then the base fixture.
    platform::setDecimalSeparator(separator_);
    SubDatTest::TearDown();
  }

  // Every setting at a value that differs from its default and lies in range.
  static void setGlobals() {
    // One value for each option k = 1 .. OPTCount, read at index k - 1. The record test expects
    // the first one, 7, under OptRelLigExp.
    const int32_t options[OPTCount] = {7, 2, 3, 4, 3, 5, 1, 9, 2, 1, 4, 8, 2};
    for (int k = 1; k <= OPTCount; ++k) *OPTValue(k) = options[k - 1];
    // The other globals each get a value the record must reproduce. Several of them test number
    // forms: PixelArcsecY = 1/3 is written with fifteen significant digits as "0,333333333333333",
    // and Radius = 0.0001 as "0,0001".
    MaxAngle = 12.5;
    MaxNumbCounter = 99;
    MinDigitDistance = 7;
    Timeout = 6;
    ThreadMode = 0;
    ProtocolMode = 1;
    DecimalSign = ".";
    RandomStart = 0;
    MaxDecimalDigits = 3;
    ParameterC24 = -2;
    FontName = "Frutiger Grün";
    FontSize = 18;
    FontSpacing = 200;
    // All 32 entries are 17, yet the record test still expects FontValue's text to be "<empty>".
    HFontValue.fill(17.0f);
    ImageDegreeX = 0.5;
    ImageDegreeY = 0.25;
    PixelArcsecX = 1234567.5;
    PixelArcsecY = 1.0 / 3.0;
    n = 24;
    m = 2;
    EvenMode = 1;
    Radius = 0.0001;
    Lambda0 = -12.75;
    dpi = 300;
    s1l = 1;
    s1r = 2;
    s2 = 3.5;
    s3 = 4;
    Extyp = 1;
    Scale = 0.125;
    Scale254 = 3.175;
    ImageX = 640;
    ImageY = 480;
    SecOverPix = 50;
    FileKeyName = "N47E011";
    LatSign = -1;
    LatStart = 2;
    LatEnd = 3;
    LatLen = 2;
    LatReplaceStr = "S;-";
    LonSign = 1;
    LonStart = 5;
    LonEnd = 7;
    LonLen = 3;
    LonReplaceStr = "W;-";
    // File1 .. File8 first get paths. Then File8 is set to a single blank, which the record keeps
    // as " ".
    for (int i = 1; i <= 8; ++i) GLBRecentFiles[i] = "/daten/bild" + std::to_string(i) + ".fix";
    GLBRecentFiles[8] = " ";
  }

  // Runs the close; the names of the windows it unloaded go to `unloaded`.
  bool close(int& cancel) {
    // Preset to -5, so a test can see that HFQueryUnload wrote it: 0 when the close goes on, 17
    // when it stops.
    cancel = -5;
    // Each window name that HFQueryUnload passes to the callback is appended to unloaded, in the
    // order of the calls.
    return HFQueryUnload(cancel, [this](const std::string& w) { unloaded.push_back(w); });
  }
  // The record counts as written once the first option key reads back non-empty. This lookup
  // spells it OPTRelLigExp, while the record names it OptRelLigExp.
  static bool settingsWritten() { return !platform::GetSetting("Options", "OPTRelLigExp").empty(); }
  std::string storeFile(const char* name) const { return file(name); }

  // Filled by close() in unloading order. The case loops clear it between their runs.
  std::vector<std::string> unloaded;

 private:
  char separator_ = '.';
};

// ---- the record -----------------------------------------------------------------------

TEST_F(HFCloseTest, RecordHasTheSixtySixKeysInOrderAndTheirForms) {
  // The 66 pairs in record order: 13 Options, 10 HConf, 4 HFont, 4 HgtBilSize, 16 Globus, 11 PiF
  // and 8 Files keys.
  const std::vector<std::pair<std::string, std::string>> order = {
      {"Options", "OptRelLigExp"}, {"Options", "OptRelGraMod"}, {"Options", "OptRelLinMod"},
      {"Options", "OptPicDesTy2"}, {"Options", "OptPunPagLen"}, {"Options", "OptExpMaxBit"},
      {"Options", "OptGeoIntMod"}, {"Options", "OptGeoOutExp"}, {"Options", "OptGeoTarMod"},
      {"Options", "OptBmpImpNrm"}, {"Options", "OptMatAriTyp"}, {"Options", "OptHarGggFac"},
      {"Options", "OptExpWorMod"},
      {"HConf", "MaxAngle"}, {"HConf", "MaxNumbCounter"}, {"HConf", "MinDigitDistance"}, {"HConf", "Timeout"},
      {"HConf", "ThreadMode"}, {"HConf", "ProtocolMode"}, {"HConf", "DecimalSign"}, {"HConf", "RandomStart"},
      {"HConf", "MaxDecimalDigits"}, {"HConf", "ParameterC24"},
      {"HFont", "FontName"}, {"HFont", "FontSize"}, {"HFont", "FontSpacing"}, {"HFont", "FontValue"},
      {"HgtBilSize", "ImageDegreeX"}, {"HgtBilSize", "ImageDegreeY"}, {"HgtBilSize", "PixelArcsecX"},
      {"HgtBilSize", "PixelArcsecY"},
      {"Globus", "n"}, {"Globus", "m"}, {"Globus", "EvenMode"}, {"Globus", "Radius"}, {"Globus", "Lambda0"},
      {"Globus", "dpi"}, {"Globus", "s1l"}, {"Globus", "s1r"}, {"Globus", "s2"}, {"Globus", "s3"},
      {"Globus", "Extyp"}, {"Globus", "Scale"}, {"Globus", "Scale254"}, {"Globus", "ImageX"},
      {"Globus", "ImageY"}, {"Globus", "SecOverPix"},
      {"PiF", "FileKeyName"}, {"PiF", "LatSign"}, {"PiF", "LatStart"}, {"PiF", "LatEnd"}, {"PiF", "LatLen"},
      {"PiF", "LatReplaceStr"}, {"PiF", "LonSign"}, {"PiF", "LonStart"}, {"PiF", "LonEnd"}, {"PiF", "LonLen"},
      {"PiF", "LonReplaceStr"},
      {"Files", "File1"}, {"Files", "File2"}, {"Files", "File3"}, {"Files", "File4"}, {"Files", "File5"},
      {"Files", "File6"}, {"Files", "File7"}, {"Files", "File8"}};
  // Checks the expected table itself before the record is compared with it.
  ASSERT_EQ(order.size(), 66u);
  const std::vector<HFSetting> record = HFSettingsRecord();
  ASSERT_EQ(record.size(), order.size());
  for (size_t i = 0; i < order.size(); ++i) {
    EXPECT_EQ(record[i].section, order[i].first) << i;
    EXPECT_EQ(record[i].key, order[i].second) << i;
  }

  // Finds a value by exact section and key. "<missing>" makes an absent key fail with a readable
  // value.
  auto value = [&](const std::string& section, const std::string& key) {
    for (const HFSetting& s : record)
      if (s.section == section && s.key == key) return s.value;
    return std::string("<missing>");
  };
  // Text forms of chosen values. Reals use the current decimal comma. Strings, including
  // DecimalSign's ".", pass through unchanged.
  const struct {
    const char* section;
    const char* key;
    const char* text;
  } forms[] = {
      {"Options", "OptRelLigExp", "7"},        {"HConf", "MaxAngle", "12,5"},
      {"HConf", "ParameterC24", "-2"},         {"HConf", "DecimalSign", "."},
      {"HFont", "FontName", "Frutiger Grün"},  {"HFont", "FontSpacing", "200"},
      {"HFont", "FontValue", "<empty>"},       {"HgtBilSize", "PixelArcsecX", "1234567,5"},
      {"HgtBilSize", "PixelArcsecY", "0,333333333333333"},
      {"Globus", "Radius", "0,0001"},          {"Globus", "Lambda0", "-12,75"},
      {"Globus", "n", "24"},                   {"PiF", "LatSign", "-1"},
      {"PiF", "LatReplaceStr", "S;-"},         {"Files", "File8", " "},
  };
  for (const auto& f : forms) EXPECT_EQ(value(f.section, f.key), f.text) << f.section << "/" << f.key;

  // The record is rebuilt on each call, so switching to '.' changes its number forms at once.
  platform::setDecimalSeparator('.');
  // Index 34 is Globus/Radius. Before it come 13 + 10 + 4 + 4 = 31 keys, then n, m and EvenMode at
  // 31 .. 33.
  EXPECT_EQ(HFSettingsRecord()[34].value, "0.0001");
}

// ---- the save offer -------------------------------------------------------------------

TEST_F(HFCloseTest, UnchangedPixelsCloseWithoutQuestionWriteSettingsAndUnloadInOrder) {
  // Store 0 holds an image named K.fix. The file does not exist afterwards, which shows that no
  // save happened.
  putImage(0, storeFile("K.fix"));
  // Only the header is marked changed. The pixel flag stays clear, so the close neither asks nor
  // saves.
  GLBHeaderChanged = -1;  // a changed header alone asks nothing
  int cancel = 0;
  EXPECT_TRUE(close(cancel));
  EXPECT_EQ(cancel, 0);
  EXPECT_TRUE(h->boxes().empty());
  EXPECT_TRUE(h->dialogs().empty());
  EXPECT_FALSE(std::filesystem::exists(storeFile("K.fix")));
  EXPECT_EQ(platform::GetSetting("Options", "OptRelLigExp"), "7");
  EXPECT_EQ(platform::GetSetting("PIF", "LonReplaceStr"), "W;-");
  // The unloading follows HFOtherWindows exactly, in order. The spot checks pin its first, 24th
  // and last names.
  EXPECT_EQ(unloaded, std::vector<std::string>(HFOtherWindows.begin(), HFOtherWindows.end()));
  EXPECT_EQ(unloaded.front(), "QFDIABEZ");
  EXPECT_EQ(unloaded[23], "QFSHOOPT");
  EXPECT_EQ(unloaded.back(), "QFSHOTXT");
}

// Each case gives a different answer to the save question. Between cases the state, the in-memory
// settings, the records, the unloaded list and the file are all reset, so no case sees another.
TEST_F(HFCloseTest, ChangedWritableStoreAsksAndFollowsTheAnswer) {
  struct Case {
    const char* name;
    int answer;
    bool ends;
    bool saved;
  } cases[] = {
      {"Nein ends without saving", kIdNo, true, false},
      {"Abbrechen keeps running", kIdCancel, false, false},
      {"Ja saves and ends", kIdYes, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resetState();
    platform::settings::useMemory();
    h->clearRecords();
    unloaded.clear();
    std::filesystem::remove(storeFile("K.fix"));
    putImage(0, storeFile("K.fix"));
    // The changed pixels are what makes the close offer to save.
    GLBPixelsChanged = -1;
    // The queued answer goes to the exit box, matched by the start of its title.
    h->answerBox("Quorel beenden", c.answer);

    int cancel = 0;
    EXPECT_EQ(close(cancel), c.ends);
    // 0 means the close goes on and 17 means it was stopped.
    EXPECT_EQ(cancel, c.ends ? 0 : 17);
    ASSERT_EQ(h->boxes().size(), 1u);
    const auto& box = h->boxes()[0];
    EXPECT_EQ(box.title, "Quorel beenden ...");
    EXPECT_EQ(box.prompt, "Ergebnis in Datei " + storeFile("K.fix") + " speichern ...");
    // A Yes/No/Cancel box whose first button is the default.
    EXPECT_EQ(box.buttons, platform::kMbYesNoCancel);
    EXPECT_EQ(box.defaultButton, 1);
    EXPECT_TRUE(h->dialogs().empty());
    EXPECT_EQ(std::filesystem::exists(storeFile("K.fix")), c.saved);
    EXPECT_EQ(settingsWritten(), c.ends);
    // The 26 windows are unloaded only when the close ends. After Cancel nothing is unloaded, no
    // settings are written, and store 0 keeps its changed flag and file name, so work can go on.
    EXPECT_EQ(unloaded.size(), c.ends ? 26u : 0u);
    if (!c.ends) {
      EXPECT_EQ(GLBPixelsChanged, -1);
      EXPECT_EQ(RMFileName[0], storeFile("K.fix"));
    }
  }
}

// The save target lies in a folder that does not exist, so the save fails and a second box asks
// whether to end anyway. Only Yes ends the close.
TEST_F(HFCloseTest, FailedSaveAsksWhetherToEndAnyway) {
  for (const int answer : {kIdNo, kIdCancel, kIdYes}) {
    SCOPED_TRACE(answer);
    resetState();
    platform::settings::useMemory();
    h->clearRecords();
    unloaded.clear();
    putImage(0, storeFile("fehlt/K.fix"));  // its folder does not exist
    GLBPixelsChanged = -1;
    // Two answers are queued, each matched by title and a piece of its prompt: Yes to the save
    // question, then the loop's answer to the failure question.
    h->answerBox({"Quorel beenden", "Ergebnis in Datei", kIdYes});
    h->answerBox({"Quorel beenden", "fehlgeschlagen", answer});

    int cancel = 0;
    const bool ends = answer == kIdYes;
    EXPECT_EQ(close(cancel), ends);
    EXPECT_EQ(cancel, ends ? 0 : 17);
    // One box for the save question and one for the failure question.
    ASSERT_EQ(h->boxes().size(), 2u);
    const auto& box = h->boxes()[1];
    EXPECT_EQ(box.title, "Quorel beenden ...");
    EXPECT_EQ(box.prompt, "Speichern ist fehlgeschlagen. QUOREL dennoch abbrechen?");
    EXPECT_EQ(box.buttons, platform::kMbYesNoCancel);
    // The failure question's default is the second button.
    EXPECT_EQ(box.defaultButton, 2);
    EXPECT_EQ(settingsWritten(), ends);
  }
}

// With no usable file name, or with a write-protected store, the close asks nothing and opens the
// save-as dialog at once. Cancelling the dialog counts as a failed save and brings the failure
// question, answered No here, which stops the close.
TEST_F(HFCloseTest, StoreWithoutFileOrReadOnlyGoesStraightToSaveAs) {
  struct Case {
    const char* name;
    const char* fileName;  // nullptr: K.fix in the test folder
    int16_t readOnly;
  } cases[] = {
      {"marker name", "<Ersatzbild nach Ladefehler>", 0},
      {"empty name", "", 0},
      {"write-protected", nullptr, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case runs twice: once the dialog saves to Neu.fix, and once it is cancelled.
    for (const bool cancelDialog : {false, true}) {
      SCOPED_TRACE(cancelDialog ? "dialog cancelled" : "saved as");
      resetState();
      platform::settings::useMemory();
      h->clearRecords();
      unloaded.clear();
      const std::string target = storeFile("Neu.fix");
      std::filesystem::remove(target);
      putImage(0, c.fileName ? c.fileName : storeFile("K.fix"));
      GLBPixelsChanged = -1;
      GLBReadOnly = c.readOnly;
      if (cancelDialog) {
        h->cancelDialog();
        h->answerBox({"Quorel beenden", "fehlgeschlagen", kIdNo});
      } else {
        h->answerSave(target);
      }

      int cancel = 0;
      EXPECT_EQ(close(cancel), !cancelDialog);
      ASSERT_EQ(h->dialogs().size(), 1u);
      EXPECT_EQ(h->dialogs()[0].request.title, "Quorel beenden: Bild sichern ...");
      if (cancelDialog) {
        ASSERT_EQ(h->boxes().size(), 1u);  // no question before the dialog
        // The only box is the failure question, with its second button as default.
        EXPECT_EQ(h->boxes()[0].defaultButton, 2);
        EXPECT_EQ(cancel, 17);
        EXPECT_FALSE(settingsWritten());
      } else {
        EXPECT_TRUE(h->boxes().empty());
        EXPECT_EQ(cancel, 0);
        EXPECT_TRUE(std::filesystem::exists(target));
        EXPECT_TRUE(settingsWritten());
      }
    }
  }
}

// ---- faults ----------------------------------------------------------------------------

class HFCloseFaultTest : public HFCloseTest {
 protected:
  // A settings file below a plain file: the folder cannot be made.
  void blockSettings() {
    // A plain file named blocker is written, and the settings file is then placed inside it as if
    // it were a folder. Every settings write therefore fails.
    const auto blocker = dir / "blocker";
    std::ofstream(blocker) << "x";
    platform::settings::useFile(blocker / "Quorel.ini");
  }
  // Counts only the fault-report boxes and leaves save questions out.
  size_t reports() {
    size_t count = 0;
    for (const auto& b : h->boxes())
      if (b.title == "QUOREL - Fehlerbehandlung") ++count;
    return count;
  }
};

// A failing settings write gives exactly one report box. The close still ends with cancel 0.
TEST_F(HFCloseFaultTest, UnwritableSettingsAreReportedOnceAndTheCloseEnds) {
  blockSettings();
  h->answerBox("Fehlerbehandlung", kIdOK);
  int cancel = 0;
  EXPECT_TRUE(close(cancel));
  EXPECT_EQ(cancel, 0);
  EXPECT_EQ(reports(), 1u);
  ASSERT_EQ(h->boxes().size(), 1u);
  EXPECT_NE(h->boxes()[0].prompt.find("Fehler bei HF"), std::string::npos);
  // The pending fault number is back to 0, so the close cleared the fault after reporting it.
  EXPECT_EQ(HPPendingFault.Number, 0);
  // The other windows are still unloaded, each once.
  EXPECT_EQ(unloaded, std::vector<std::string>(HFOtherWindows.begin(), HFOtherWindows.end()));
}

// After the report the close starts over from the save question. The first pass answered No and
// the second Yes, so only the second pass saves. The settings stay blocked, yet only one report
// appears.
TEST_F(HFCloseFaultTest, AfterTheReportTheSaveQuestionComesAgain) {
  blockSettings();
  putImage(0, storeFile("K.fix"));
  GLBPixelsChanged = -1;
  h->answerBox({"Quorel beenden", "Ergebnis in Datei", kIdNo});
  h->answerBox("Fehlerbehandlung", kIdOK);
  h->answerBox({"Quorel beenden", "Ergebnis in Datei", kIdYes});
  int cancel = 0;
  EXPECT_TRUE(close(cancel));
  EXPECT_EQ(cancel, 0);
  ASSERT_EQ(h->boxes().size(), 3u);
  EXPECT_EQ(reports(), 1u);
  EXPECT_TRUE(std::filesystem::exists(storeFile("K.fix")));  // the second answer saved
  EXPECT_EQ(unloaded.size(), 26u);
  // Every queued answer was used: three boxes for three answers.
  EXPECT_EQ(h->pendingBoxAnswers(), 0u);
}

// A fault raised while QFDIARMN unloads is reported once. The close then starts unloading again,
// reaches that window a second time and afterwards skips it, so unloading still reaches the last
// window and the settings are written.
TEST_F(HFCloseFaultTest, AFaultWhileUnloadingIsReportedAndStartsAgainOnce) {
  int cancel = 0;
  int faults = 0;
  h->answerBox("Fehlerbehandlung", kIdOK);
  EXPECT_TRUE(HFQueryUnload(cancel, [&](const std::string& w) {
    unloaded.push_back(w);
    if (w == "QFDIARMN") {
      ++faults;
      platform::raiseFault(platform::kFaultInvalidCall);
    }
  }));
  EXPECT_EQ(cancel, 0);
  EXPECT_EQ(reports(), 1u);
  EXPECT_EQ(faults, 2);  // the new start reached it once more, then it was skipped
  EXPECT_EQ(unloaded.back(), "QFSHOTXT");
  EXPECT_TRUE(settingsWritten());
}

// In test generation the settings fault is not reported. It escapes as platform::RuntimeFault, and
// no box is shown.
TEST_F(HFCloseFaultTest, TestGenerationPassesTheFaultOn) {
  blockSettings();
  GLBTestGeneration = -1;
  int cancel = 0;
  EXPECT_THROW(close(cancel), platform::RuntimeFault);
  EXPECT_TRUE(h->boxes().empty());
}

// ---- read back at the next start ----------------------------------------------------------

TEST_F(HFCloseTest, TheNextStartReadsTheRecordBack) {
  // Taken before the close from setGlobals' values; these are the texts the next start must
  // reproduce.
  const std::vector<HFSetting> written = HFSettingsRecord();
  int cancel = 0;
  ASSERT_TRUE(close(cancel));
  // The globals are reset, then some are cleared, so only the read-back can restore the options,
  // Radius, s2, FontName and LatSign.
  setGlobals();
  for (int k = 1; k <= OPTCount; ++k) *OPTValue(k) = 0;
  Radius = s2 = 0;
  FontName.clear();
  LatSign = 0;
  ASSERT_TRUE(DINIInitGlobals());
  const std::vector<HFSetting> read = HFSettingsRecord();
  ASSERT_EQ(read.size(), written.size());
  // Values are compared as their record texts, not as numbers.
  for (size_t i = 0; i < read.size(); ++i) EXPECT_EQ(read[i].value, written[i].value) << read[i].key;
  EXPECT_EQ(OPTRelLigExp, 7);
  EXPECT_EQ(LatSign, -1);  // "PiF" read as "PIF"
  EXPECT_DOUBLE_EQ(Radius, 0.0001);
}

// Each case writes one key over the record left by the close, then reads everything again.
// Out-of-range values are clamped: 40 becomes 32, 0 becomes 1, s2 150 becomes 100 and Radius 0
// becomes 0.0001. "zwei" is not a number and falls back to the default, 1.
TEST_F(HFCloseTest, TheNextStartClampsAndReplacesStoredValues) {
  int cancel = 0;
  ASSERT_TRUE(close(cancel));
  const struct {
    const char* section;
    const char* key;
    const char* stored;
    double expected;
    // Exactly one of real and whole points at the global to check, read as double or as int32.
    const double* real;
    const int32_t* whole;
  } cases[] = {
      {"Options", "OptRelLigExp", "40", 32, nullptr, &OPTRelLigExp},
      {"Options", "OptRelLigExp", "0", 1, nullptr, &OPTRelLigExp},
      {"Options", "OptGeoTarMod", "zwei", 1, nullptr, &OPTGeoTarMod},  // not a number: default
      {"Globus", "s2", "150", 100, &s2, nullptr},
      {"Globus", "Radius", "0", 0.0001, &Radius, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.stored);
    ASSERT_TRUE(platform::SaveSetting(c.section, c.key, c.stored));
    ASSERT_TRUE(DINIInitGlobals());
    if (c.real) {
      EXPECT_DOUBLE_EQ(*c.real, c.expected);
    }
    if (c.whole) {
      EXPECT_EQ(*c.whole, static_cast<int32_t>(c.expected));
    }
  }
}

}  // namespace
