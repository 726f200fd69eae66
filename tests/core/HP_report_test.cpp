/*
 * Tests HPErrorReport and the fault trap. They check the fourteen-line message built from the
 * function, subtext, library and system texts, and how the pending fault's number chooses the
 * library code and the system text. They also check that an interruption shows no box and returns
 * 3, and how HPCatchFault records a caught exception. Every test first installs a headless main
 * window and clears all error state.
 */
#include <functional>
#include <new>
#include <string>

#include <gtest/gtest.h>

#include "core/HFSERVICES.h"
#include "core/HP.h"
#include "core/QDGLOBAL.h"
#include "fixlib/FIXLIB.h"
#include "platform/dialogs.h"
#include "platform/fault.h"
#include "platform/headless/gtest.h"

namespace {

// Fetched through FIXDescErrorText, so expectations follow whatever text the library reports for
// the code.
std::string libText(uint8_t code) {
  std::string t;
  FIXDescErrorText(code, t);
  return t;
}

// The value after the tab of the line with this label ("<missing>" if none).
std::string boxLine(const std::string& prompt, const std::string& label) {
  // Takes the first occurrence of the label, then the text between the tab after it and the next
  // CRLF.
  const size_t at = prompt.find(label);
  if (at == std::string::npos) return "<missing>";
  const size_t tab = prompt.find('\t', at);
  return prompt.substr(tab + 1, prompt.find("\r\n", tab) - tab - 1);
}

class ReportTest : public ::testing::Test {
 protected:
  // Clears everything HPErrorReport reads: the library code and number, the three texts and the
  // pending fault.
  void SetUp() override {
    HFInstall(&hf);
    FIXErrCode = 0;
    FIXErrNumber = 0;
    HPErrFunction.clear();
    HPErrSubtext.clear();
    HPErrCaller.clear();
    HPClearFault();
  }
  void TearDown() override {
    HPClearFault();
    HFInstall(nullptr);
  }
  void pend(int number, const std::string& description, int lastError = 0) {
    HPPendingFault = HPFault{number, description, lastError};
  }
  // Queues an OK for the given number of report boxes.
  void answerOk(int times = 1) { h->answerBox("QUOREL - Fehlerbehandlung", platform::kIdOK, times); }

  platform::headless::ScopedHeadless h;
  HFHeadless hf;
};

TEST_F(ReportTest, TheMessageHasItsFourteenLines) {
  answerOk();
  HPSetErrorSubtext("Fehler bei Lesen des Bilddateikopfes");
  FIXErrCode = 86;
  FIXErrNumber = 53;
  pend(53, "Datei nicht gefunden", 2);
  // Returns 1 once the box has been closed.
  EXPECT_EQ(HPErrorReport("Fehler bei Bild kopieren"), 1);
  ASSERT_EQ(h->boxes().size(), 1u);
  const auto& box = h->boxes()[0];
  EXPECT_EQ(box.title, "QUOREL - Fehlerbehandlung");
  EXPECT_EQ(box.buttons, platform::kMbOK);
  EXPECT_EQ(box.icon, 0);
  const std::string expected =
      "QUOREL-Fehlertext:            \tFehler bei Bild kopieren\r\n"
      "Fehlersubtext:                \tFehler bei Lesen des Bilddateikopfes\r\n"
      "\r\n"
      "FIXLIB-Fehlercode:            \t86\r\n"
      "FIXLIB-Fehlertext:            \t" + libText(86) + "\r\n"
      "\r\n"
      "Systemfehlercode:             \t53\r\n"
      "Systemfehlercode (alt):       \t53\r\n"
      "Systemfehlertext:             \tDatei nicht gefunden\r\n"
      "\r\n"
      "Letzte API-Fehlernachricht:   \t2\r\n"
      "\r\n"
      "\r\n"
      "(Hinweis: Man sollte hier das Programm bitte 2 Sekunden warten lassen.)\r\n";
  EXPECT_EQ(box.prompt, expected);
  // The status line reads function (subtext: library text) and must be refreshed at least once.
  EXPECT_EQ(hf.text2.text(), "Fehler bei Bild kopieren (Fehler bei Lesen des Bilddateikopfes: " + libText(86) + ")");
  EXPECT_GE(hf.text2.refreshes, 1);
  EXPECT_EQ(HPPendingFault.Number, 53);  // the report never clears the fault
}

// Number 0 leaves the system text empty. A real fault with library code 0 sets the code to 93,
// while a code already set is kept. Numbers 8000 .. 8255 show the library text for number - 8000
// plus the code, e.g. 8005 gives libText(5) followed by "(FIXLIB-Fehlercode 93)". Numbers outside
// that range, like 7999 and 8256, show the fault's own description.
TEST_F(ReportTest, CodesAndSystemTextsFollowThePendingFault) {
  struct Case {
    int number;
    const char* description;
    uint8_t codeBefore;
    uint8_t codeAfter;
    std::string systemText;
  };
  const Case cases[] = {
      {0, "", 0, 0, ""},
      {11, "Division durch Null", 0, 93, "Division durch Null"},
      {11, "Division durch Null", 86, 86, "Division durch Null"},
      {8005, "Anwendungsfehler", 93, 93, libText(5) + " (FIXLIB-Fehlercode 93)"},
      {8000, "Anwendungsfehler", 0, 93, libText(0) + " (FIXLIB-Fehlercode 93)"},
      {8255, "Anwendungsfehler", 57, 57, libText(255) + " (FIXLIB-Fehlercode 57)"},
      {7999, "eigene Beschreibung", 0, 93, "eigene Beschreibung"},
      {8256, "eigene Beschreibung", 0, 93, "eigene Beschreibung"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    h->clearRecords();
    answerOk();
    FIXErrCode = c.codeBefore;
    pend(c.number, c.description);
    EXPECT_EQ(HPErrorReport("Fehler bei Test"), 1);
    EXPECT_EQ(FIXErrCode, c.codeAfter);
    ASSERT_EQ(h->boxes().size(), 1u);
    const std::string& p = h->boxes()[0].prompt;
    EXPECT_EQ(boxLine(p, "FIXLIB-Fehlercode:"), std::to_string(c.codeAfter));
    EXPECT_EQ(boxLine(p, "FIXLIB-Fehlertext:"), libText(c.codeAfter));
    EXPECT_EQ(boxLine(p, "Systemfehlercode:"), std::to_string(c.number));
    EXPECT_EQ(boxLine(p, "Systemfehlertext:"), c.systemText);
    // SetUp left FIXErrNumber at 0, and the "(alt)" line is then empty.
    EXPECT_EQ(boxLine(p, "Systemfehlercode (alt):"), "");
  }
}

// An interruption returns 3, shows no box and leaves the library code at 0. It still records the
// caller and warns of possible follow-on faults in the status line.
TEST_F(ReportTest, AnInterruptionShowsNoBox) {
  FIXErrCode = 0;
  pend(platform::kFaultInterrupted, "Unterbrechung");
  EXPECT_EQ(HPErrorReport("Fehler bei Bildspeicher tauschen"), 3);
  EXPECT_TRUE(h->boxes().empty());
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(HPErrCaller, "Fehler bei Bildspeicher tauschen");
  EXPECT_EQ(hf.text2.text(), "Funktion abgebrochen, es können unbestimmte Folgefehler auftreten.");
}

// Closing the box with Cancel still returns 1.
TEST_F(ReportTest, TheBoxAnswersOneHoweverItIsClosed) {
  h->answerBox("QUOREL - Fehlerbehandlung", platform::kIdCancel);
  EXPECT_EQ(HPErrorReport("x"), 1);
}

// The function text comes from HPErrFunction when it is set. Otherwise it is the caller argument,
// and without one the previous HPErrCaller. The caller argument is stored in HPErrCaller even when
// HPErrFunction wins.
TEST_F(ReportTest, FunctionTextPrefersTheRegisteredFunction) {
  answerOk(3);
  HPErrCaller = "Squeeze-Befehl";
  HPErrorReport();  // no caller text: the previous caller
  EXPECT_EQ(boxLine(h->boxes().back().prompt, "QUOREL-Fehlertext:"), "Squeeze-Befehl");
  HPErrFunction = "Mehrkanal-Farbsynthese";
  HPErrorReport("Fehler bei Bild kopieren");
  EXPECT_EQ(boxLine(h->boxes().back().prompt, "QUOREL-Fehlertext:"), "Mehrkanal-Farbsynthese");
  EXPECT_EQ(HPErrCaller, "Fehler bei Bild kopieren");
  EXPECT_EQ(hf.text2.text().rfind("Mehrkanal-Farbsynthese (", 0), 0u);
  // An empty subtext leaves its place empty.
  HPErrFunction.clear();
  HPErrorReport();
  EXPECT_EQ(boxLine(h->boxes().back().prompt, "Fehlersubtext:"), "");
}

// Leaving the argument out keeps the last subtext, while an explicit empty string clears it.
TEST_F(ReportTest, SubtextIsKeptWhenLeftOut) {
  HPSetErrorSubtext("Fehler bei Schritt 1");
  HPSetErrorSubtext();
  EXPECT_EQ(HPErrSubtext, "Fehler bei Schritt 1");
  HPSetErrorSubtext("");
  EXPECT_EQ(HPErrSubtext, "");
}

// bad_alloc is recorded as 7 with its German description. Raised faults keep their number, and
// 8091's description comes from faultDescription. HPClearFault resets both number and description.
TEST_F(ReportTest, TheTrapRecordsTheCaughtFault) {
  struct Case {
    std::function<void()> raise;
    int number;
    std::string description;
  };
  const Case cases[] = {
      {[] { throw std::bad_alloc(); }, 7, "Nicht genügend Speicher"},
      {[] { platform::raiseFault(76); }, 76, "Pfad nicht gefunden"},
      {[] { platform::raiseFault(8091); }, 8091, platform::faultDescription(8091)},
  };
  for (const Case& c : cases) {
    try {
      c.raise();
    } catch (...) {
      HPCatchFault();
    }
    EXPECT_EQ(HPPendingFault.Number, c.number);
    EXPECT_EQ(HPPendingFault.Description, c.description);
    HPClearFault();
    EXPECT_EQ(HPPendingFault.Number, 0);
    EXPECT_EQ(HPPendingFault.Description, "");
  }
}

}  // namespace
