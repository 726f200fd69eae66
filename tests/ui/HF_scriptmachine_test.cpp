// The main window with the script machine's windows: installed at start, the
// Z-interrupt during a run asks the machine's abort query, and the shut-down
// unloads the machine's windows.
#include <QTest>
#include <gtest/gtest.h>

#include <string>

#include "HF_fixture.h"
#include "core/HFCLOSE.h"
#include "matlib/MATLIB.h"
#include "platform/dialogs.h"
#include "script/RTA.h"
#include "script/RTAAssembler.h"
#include "script/RTAProcessor.h"
#include "script/RTAServices.h"
#include "script/ui/QFRTAACK.h"
#include "script/ui/QFRTADIA.h"
#include "script/ui/QFRTAHLT.h"
#include "script/ui/RTAWindows.h"
#include "tests/script/ui/QFRTA_driver.h"

namespace {

// Each test gets a started main window with empty script tables, no run mode, and all halt and
// abort signals cleared. TearDown checks that every machine window was answered by the driver and
// that closing the main window uninstalled the machine's windows.
class HFScriptMachine : public HFTest {
 protected:
  void SetUp() override {
    HFTest::SetUp();
    start();
    RTAResetTables();
    RTARunMode = 0;
    RTAHaltSignal = 0;
    RTAAnswer = 0;
    FIXErrCode = 0;
    FIXAbortSignal = 0;
  }
  void TearDown() override {
    EXPECT_EQ(drive.unscripted, 0);
    MATAbortSignal = 0;
    HFTest::TearDown();
    EXPECT_EQ(RTAInstalled, nullptr);  // the main window takes its windows with it
  }
  // Assembles a copy of the source and returns FIXErrCode, which is 0 when assembly succeeded.
  uint8_t assemble(const std::string& source) {
    std::string src = source;
    double r = 6371004.202957195, f = 0, c0 = 0, c1 = 0, c2 = 0, c3 = 0, u = 1, v = 1;
    RTAAssemble(src, r, f, c0, c1, c2, c3, u, v);
    return FIXErrCode;
  }
  // Returns the current value of the named symbol. If no symbol has that name, the test fails and
  // 0 is returned.
  double value(const std::string& name) {
    for (size_t i = 0; i < RTASymbols.size(); ++i)
      if (RTASymbolName(static_cast<int32_t>(i)) == name) return RTASymbols[i].Value;
    ADD_FAILURE() << name;
    return 0;
  }
  QFRTADriver drive;
};

TEST_F(HFScriptMachine, WindowsAndHooksAreInstalled) {
  EXPECT_EQ(RTAInstalled, &RTAWindowServices());
  ASSERT_TRUE(HFScript.active && HFScript.safetyQuestion && HFScript.setHaltSignal);
  EXPECT_FALSE(HFScript.active());
  RTAActive = -1;
  EXPECT_TRUE(HFScript.active());
  RTAActive = 0;
  HFScript.setHaltSignal();
  EXPECT_EQ(RTAHaltSignal, -1);
  RTAHaltSignal = 0;
  RTAAnswer = 2;
  // Clicking the enabled Debugger button in the acknowledgement window makes the safety question
  // return 1.
  drive.then<QFRTAACK>([](QFRTAACK* q) {
    EXPECT_TRUE(q->Debugger->isEnabled());
    q->Debugger->click();
  });
  EXPECT_EQ(HFScript.safetyQuestion(true), 1);
}

TEST_F(HFScriptMachine, ZInterruptDuringARunAsksTheQueryAndJaEndsWith90) {
  // The program adds 1 to i forever, so only an abort can end the run.
  ASSERT_EQ(assemble("loop:\r\nadd i 1\r\njump loop\r\n"), 0) << RTAProtocol;
  // At the first yield, the Z key with shift state 2 raises the Z-interrupt and its box is
  // answered yes. The handler consumes the key by setting code to 0.
  h->onDoEvents(1, [this] {
    h->answerBox("Z-Interrupt", platform::kIdYes);
    int code = 'Z';
    w->Form_KeyDown(code, 2);
    EXPECT_EQ(code, 0);
  });
  // Should the query fail, the second yield ends the endless loop anyway.
  h->onDoEvents(2, [] { FIXAbortSignal = -1; });
  drive.then<QFRTAACK>([](QFRTAACK* q) {
    EXPECT_TRUE(q->Debugger->isEnabled());
    q->Ja->click();
  });
  // Ja in the abort query ends the run with code 90, sets the matrix abort signal and leaves the
  // machine inactive.
  RTAProcessor();
  EXPECT_EQ(FIXErrCode, 90);
  EXPECT_LE(value("i"), 500);  // ended at the first yield
  EXPECT_EQ(w->Text2().text(), "Abbruchsignal gesetzt");
  EXPECT_EQ(MATAbortSignal, -1);
  EXPECT_EQ(RTAActive, 0);
}

TEST_F(HFScriptMachine, ZInterruptHaltOpensTheHaltWindow) {
  ASSERT_EQ(assemble("loop:\r\nadd i 1\r\njump loop\r\n"), 0) << RTAProtocol;
  h->onDoEvents(1, [this] {
    h->answerBox("Z-Interrupt", platform::kIdYes);
    int code = 'Z';
    w->Form_KeyDown(code, 2);
  });
  drive.then<QFRTAACK>([](QFRTAACK* q) { q->Debugger->click(); });
  // Debugger chosen first opens the halt window with "Haltsignal gesetzt". Abbruch there brings
  // back the query, now without the Debugger button, and Ja ends the run with 90.
  drive.then<QFRTAHLT>([this](QFRTAHLT* hw) {
    EXPECT_EQ(w->Text2().text(), "Haltsignal gesetzt");
    hw->Abbruch->click();
  });
  drive.then<QFRTAACK>([](QFRTAACK* q) {
    EXPECT_FALSE(q->Debugger->isEnabled());
    q->Ja->click();
  });
  RTAProcessor();
  EXPECT_EQ(FIXErrCode, 90);
  EXPECT_LE(value("i"), 501);
}

TEST_F(HFScriptMachine, ShutDownUnloadsTheMachineWindows) {
  // get() loads the three machine windows, so the unload has something to close.
  QFRTAHLTForm.get();
  QFRTADIAForm.get();
  QFRTAACKForm.get();
  GLBPixelsChanged = 0;
  int cancel = 0;
  // cancel stays 0, so the unload goes ahead and takes all three windows with it.
  w->Form_QueryUnload(cancel, 0);
  EXPECT_EQ(cancel, 0);
  EXPECT_FALSE(QFRTAHLTForm.isLoaded());
  EXPECT_FALSE(QFRTADIAForm.isLoaded());
  EXPECT_FALSE(QFRTAACKForm.isLoaded());
  // Runs the deferred deletions of the unloaded windows before the fixture tears down.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
