// The options window: loading, spinners, the four buttons, the help messages,
// the ways of closing a modal showing, and the two services the main window
// forwards to it.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

#include "core/HFSERVICES.h"
#include "core/HP.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "platform/dialogs.h"
#include "platform/fault.h"
#include "platform/headless/gtest.h"
#include "tests/qt_print.h"
#include "ui/QFSHOOPT.h"
#include "ui/QFSHOTXT.h"

namespace {

using platform::kIdOK;

constexpr std::array<int32_t, 13> kDefaults = {28, 1, 1, 1, 2, 1, 3, 11, 1, 2, 1, 5, 1};
constexpr std::array<int32_t, 13> kOpening = {7, 2, 3, 4, 2, 5, 1, 9, 2, 1, 4, 8, 2};

// Delivers the posted DeferredDelete events now, so widgets scheduled with deleteLater are
// destroyed before the next check instead of at some later pass of the event loop.
void shooptFlushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

std::string shooptStr(const QString& q) { return q.toStdString(); }

// The main window's services as the program forwards them.
class Services : public HFHeadless {
 public:
  void SetUpDown(int k, int32_t value) override { QFSHOOPTSetUpDown(k, value); }
  void SUBOptSetGeoTarMod(int32_t& i) override { QFSHOOPTSUBOptSetGeoTarMod(i); }
};

class OptionsWindow : public platform::headless::HeadlessTest {
 protected:
  // Each test starts with no options window and no text window left over from an earlier test, and
  // with every option at its kOpening value. PLTUndoLength is set to 4000000, the length that
  // option 5's opening value 2 stands for, as the stepping tests show.
  void SetUp() override {
    HFInstall(&hf);
    HPInitOptionTexts();
    QFSHOOPTUnload();
    closeTextWindow();
    shooptFlushDeletes();
    for (int k = 1; k <= OPTCount; ++k) *OPTValue(k) = kOpening[static_cast<size_t>(k - 1)];
    PLTUndoLength = 4000000;
  }
  void TearDown() override {
    QFSHOOPTUnload();
    closeTextWindow();
    shooptFlushDeletes();
    HFInstall(nullptr);
  }
  // Unloads the text window only if it is loaded; it is locked and activated before the unload.
  static void closeTextWindow() {
    if (qfshotxt::TextWindowLoaded()) {
      QFSHOTXT& w = qfshotxt::TextWindowForm();
      w.SetLocked(true);
      w.Form_Activate();
      qfshotxt::TextWindowUnload();
    }
  }
  // Takes a snapshot of all options for comparison with kOpening or kDefaults. Options are
  // numbered from 1, so option k lands at index k-1.
  static std::array<int32_t, 13> options() {
    std::array<int32_t, 13> v{};
    for (int k = 1; k <= OPTCount; ++k) v[static_cast<size_t>(k - 1)] = *OPTValue(k);
    return v;
  }
  // Every row shows its option's value and choice text, and its spinner holds it.
  static void expectShown(QFSHOOPT& w) {
    for (int k = 1; k <= OPTCount; ++k) {
      const int32_t v = *OPTValue(k);
      EXPECT_EQ(shooptStr(w.Text[k]->text()), std::to_string(v)) << k;
      EXPECT_EQ(shooptStr(w.Kommentar[k]->text()), OPTValueText(k, v)) << k;
      EXPECT_EQ(w.UpDown[k]->Value, v) << k;
    }
  }
  // Drives the next modal options window.
  static void whenModal(std::function<void(QFSHOOPT*)> act) {
    QTimer::singleShot(0, [act] {
      auto* w = dynamic_cast<QFSHOOPT*>(QApplication::activeModalWidget());
      if (!w) {
        ADD_FAILURE() << "no options window is shown";
        if (QApplication::activeModalWidget()) QApplication::activeModalWidget()->close();
        return;
      }
      act(w);
    });
  }

  // Installed in SetUp and removed again in TearDown.
  Services hf;
};

TEST_F(OptionsWindow, LoadingShowsTheOptionsAndTakesTheBackup) {
  // QFSHOOPTForm.get() loads the window if it is not loaded yet, and loading takes the backup
  // checked below.
  QFSHOOPT& w = *QFSHOOPTForm.get();
  EXPECT_EQ(shooptStr(w.windowTitle()), "Quorel - Allgemeine Optionen");
  for (int k = 1; k <= OPTCount; ++k) {
    const QFSHOOPTOption& o = QFSHOOPTOptions()[static_cast<size_t>(k - 1)];
    const std::string n = std::to_string(k);
    EXPECT_EQ(w.findChild<QLabel*>(QString::fromStdString("Label" + n)), w.Label[k]);
    EXPECT_EQ(w.findChild<QWidget*>(QString::fromStdString("UpDown" + n)), w.UpDown[k]);
    EXPECT_EQ(shooptStr(w.Label[k]->text()), o.name);
    EXPECT_EQ(shooptStr(w.Hilfe[k]->text()), "Hilfe");
    EXPECT_EQ(w.UpDown[k]->Min, 1);
    EXPECT_EQ(w.UpDown[k]->Max, o.count);
    EXPECT_EQ(o.standard, kDefaults[static_cast<size_t>(k - 1)]);
  }
  EXPECT_EQ(shooptStr(w.Label[7]->text()), "Geometrie-Interpolationsart");
  EXPECT_EQ(w.UpDown[1]->Max, 32);
  expectShown(w);
  EXPECT_EQ(w.OptionBackup, kOpening);
  EXPECT_EQ(shooptStr(w.OKButton->text()), "Ü&bernehmen");
  EXPECT_EQ(shooptStr(w.Standard->text()), "Standardwerte setzen");
  EXPECT_EQ(shooptStr(w.Abbrechen->toolTip()), "Eingaben verwerfen und schliessen");
  EXPECT_EQ(w.findChild<QPushButton*>(QString::fromUtf8("Rücksetzen")), w.Rücksetzen);
  EXPECT_EQ(shooptStr(w.Rücksetzen->toolTip()), "Ursprüngliche Werte wiederherstellen");
  EXPECT_EQ(shooptStr(w.Standard->toolTip()), "Quorel-Standardwerte wiederherstellen");
  EXPECT_EQ(shooptStr(w.OKButton->toolTip()), "Bestätigen und schliessen");
  EXPECT_EQ(w.nextInFocusChain(), w.OKButton);  // first in the tab order
  EXPECT_EQ(w.size(), QSize(747, 452));
}

// Stepping count+1 times in each direction shows that the value stops at the spinner's limits 1
// and count. An option with a count of 1 stays at 1 even after the last up click.
TEST_F(OptionsWindow, SpinnersStepWithinTheirLimitsAndTakeEffectAtOnce) {
  QFSHOOPT& w = *QFSHOOPTForm.get();
  for (int k = 1; k <= OPTCount; ++k) {
    SCOPED_TRACE(k);
    const int32_t count = QFSHOOPTOptions()[static_cast<size_t>(k - 1)].count;
    for (int i = 0; i < count + 1; ++i) w.UpDown_UpClick(k);
    EXPECT_EQ(*OPTValue(k), count);
    for (int i = 0; i < count + 1; ++i) w.UpDown_DownClick(k);
    EXPECT_EQ(*OPTValue(k), 1);
    w.UpDown_UpClick(k);
    EXPECT_EQ(*OPTValue(k), count > 1 ? 2 : 1);
  }
  expectShown(w);
  // The arrow buttons run the same handlers.
  *OPTValue(9) = 1;
  w.Rücksetzen_Click();
  QTest::mouseClick(w.UpDown[9]->Up, Qt::LeftButton);
  EXPECT_EQ(OPTGeoTarMod, 3);
  QTest::mouseClick(w.UpDown[9]->Down, Qt::LeftButton);
  EXPECT_EQ(OPTGeoTarMod, 2);
}

TEST_F(OptionsWindow, OptionFiveSetsThePlotUndoLengthAndAbbrechenRestoresIt) {
  QFSHOOPT* w = QFSHOOPTForm.get();
  // Option 5 goes from 2 to 3, which gives 16000000. Two down clicks bring it to 1, which gives
  // 1000000.
  w->UpDown_UpClick(5);
  EXPECT_EQ(OPTPunPagLen, 3);
  EXPECT_EQ(PLTUndoLength, 16000000);
  EXPECT_EQ(shooptStr(w->Kommentar[5]->text()), "16 Mio Pixel rückgängig möglich (braucht ca. 320 MB Speicher)");
  w->UpDown_DownClick(5);
  w->UpDown_DownClick(5);
  EXPECT_EQ(PLTUndoLength, 1000000);
  w->UpDown_UpClick(4);
  // Abbrechen restores every option from the backup, together with the undo length that follows
  // from option 5, and unloads the window.
  w->Abbrechen_Click();
  EXPECT_EQ(OPTPunPagLen, 2);
  EXPECT_EQ(PLTUndoLength, 4000000);
  EXPECT_EQ(options(), kOpening);
  EXPECT_FALSE(QFSHOOPTForm.isLoaded());
}

TEST_F(OptionsWindow, RuecksetzenRestoresAndStaysOpen) {
  QFSHOOPT& w = *QFSHOOPTForm.get();
  w.UpDown_UpClick(1);
  w.UpDown_UpClick(1);
  w.UpDown_DownClick(12);
  w.UpDown_UpClick(5);
  w.Rücksetzen_Click();
  EXPECT_EQ(options(), kOpening);
  EXPECT_EQ(PLTUndoLength, 4000000);
  expectShown(w);
  EXPECT_TRUE(QFSHOOPTForm.isLoaded());
  // Option 1 is back at its opening value 7, so one step gives 8.
  w.UpDown_UpClick(1);  // steps from the restored value
  EXPECT_EQ(OPTRelLigExp, 8);
}

TEST_F(OptionsWindow, StandardSetsTheDefaultsAndAbbrechenReturnsToTheOpening) {
  QFSHOOPT& w = *QFSHOOPTForm.get();
  PLTUndoLength = 1000000;
  // Option 5's default is 2, so the undo length goes from 1000000 back to 4000000. The backup is
  // left untouched, so Abbrechen still returns to the opening values.
  w.Standard_Click();
  EXPECT_EQ(options(), kDefaults);
  EXPECT_EQ(PLTUndoLength, 4000000);
  EXPECT_EQ(hf.text2.text(), "Sysinfo.OSPlatform=2 (Betriebssystem Windows NT)");
  expectShown(w);
  EXPECT_EQ(w.OptionBackup, kOpening);
  w.UpDown_UpClick(1);  // the spinner moved with the option
  // Option 1's default is 28, so one step gives 29.
  EXPECT_EQ(OPTRelLigExp, 29);
  w.Abbrechen_Click();
  EXPECT_EQ(options(), kOpening);
}

TEST_F(OptionsWindow, HelpShowsTheMessageAndKeepsTheLastFourInTheTextWindow) {
  QFSHOOPT& w = *QFSHOOPTForm.get();
  // answerBox is given the start of the title, OK as the answer and a count of 13, one for the
  // help of each option.
  h->answerBox("Option ", kIdOK, 13);
  for (int k = 1; k <= OPTCount; ++k) {
    SCOPED_TRACE(k);
    const QFSHOOPTOption& o = QFSHOOPTOptions()[static_cast<size_t>(k - 1)];
    w.Hilfe_Click(k);
    ASSERT_EQ(h->boxes().size(), static_cast<size_t>(k));
    const auto& box = h->boxes().back();
    EXPECT_EQ(box.title, std::string("Option ") + o.name);
    EXPECT_EQ(box.buttons, platform::kMbOK);
    const std::string expected = std::string(o.help) + "\r\n\r\nAnzahl der Auswahlmöglichkeiten: " +
                                 std::to_string(o.count) + "\r\nStandardoption: " + std::to_string(o.standard) +
                                 "\r\n";
    EXPECT_EQ(box.prompt, expected);
    // The text window is loaded only from the tenth help on. From then on it holds the message
    // just shown and stays hidden.
    EXPECT_EQ(qfshotxt::TextWindowLoaded(), k >= 10);
    if (k >= 10) {
      EXPECT_EQ(qfshotxt::TextWindowText(), expected);
      EXPECT_TRUE(qfshotxt::TextWindowForm().isHidden());
    }
  }
  // Index 6 is the box of option 7.
  const auto& seven = h->boxes()[6];
  EXPECT_EQ(seven.title, "Option Geometrie-Interpolationsart");
  const std::string tail = "Anzahl der Auswahlmöglichkeiten: 4\r\nStandardoption: 3\r\n";
  EXPECT_EQ(seven.prompt.substr(seven.prompt.size() - tail.size()), tail);
}

TEST_F(OptionsWindow, ModalShowingEndsAsItsWayOfClosingSays) {
  struct Case {
    const char* name;
    std::function<void(QFSHOOPT*)> close;
    bool keeps;
  } cases[] = {
      {"Ü&bernehmen", [](QFSHOOPT* w) { QTest::mouseClick(w->OKButton, Qt::LeftButton); }, true},
      {"close box", [](QFSHOOPT* w) { w->close(); }, true},
      {"Abbrechen", [](QFSHOOPT* w) { QTest::mouseClick(w->Abbrechen, Qt::LeftButton); }, false},
      {"Esc", [](QFSHOOPT* w) { QTest::keyClick(w, Qt::Key_Escape); }, false},
  };
  // OK and the close box keep the changes; Abbrechen and Esc restore the backup. Before each case
  // the options are reset to kOpening, because a case that keeps its changes leaves them in place
  // for the next one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int k = 1; k <= OPTCount; ++k) *OPTValue(k) = kOpening[static_cast<size_t>(k - 1)];
    // Captured by reference: this is safe because the action runs inside QFSHOOPTShow during the
    // same pass of the loop.
    whenModal([&c](QFSHOOPT* w) {
      w->UpDown_UpClick(5);
      w->UpDown_DownClick(2);
      QTest::keyClick(w->Text[1], Qt::Key_Return);  // Enter confirms nothing
      EXPECT_TRUE(w->isVisible());
      c.close(w);
    });
    QFSHOOPTShow();
    // Deferred deletes are delivered before the check that the window is gone.
    shooptFlushDeletes();
    EXPECT_FALSE(QFSHOOPTForm.isLoaded());
    // Option 5 goes from 2 to 3, which gives 16000000 when kept. Option 2 goes from 2 to 1.
    EXPECT_EQ(OPTPunPagLen, c.keeps ? 3 : 2);
    EXPECT_EQ(OPTRelGraMod, c.keeps ? 1 : 2);
    EXPECT_EQ(PLTUndoLength, c.keeps ? 16000000 : 4000000);
  }
}

TEST_F(OptionsWindow, EveryShowingTakesAFreshBackup) {
  // First showing: option 1 goes from 7 to 8, and OK keeps it.
  whenModal([](QFSHOOPT* w) {
    w->UpDown_UpClick(1);
    w->OKButton_Click();
  });
  QFSHOOPTShow();
  // The second showing backs up 8, not 7, so its Abbrechen undoes only the step to 9.
  whenModal([](QFSHOOPT* w) {
    EXPECT_EQ(w->OptionBackup[0], 8);
    w->UpDown_UpClick(1);
    w->Abbrechen_Click();
  });
  QFSHOOPTShow();
  EXPECT_EQ(OPTRelLigExp, 8);
}

TEST_F(OptionsWindow, SetUpDownMovesTheSpinnerOfALoadedWindow) {
  // With no window loaded, only the option changes and no window gets loaded.
  QFSHOOPTSetUpDown(3, 4);  // no window: only the option
  EXPECT_EQ(OPTRelLinMod, 4);
  EXPECT_FALSE(QFSHOOPTForm.isLoaded());
  QFSHOOPT& w = *QFSHOOPTForm.get();
  QFSHOOPTSetUpDown(3, 2);
  EXPECT_EQ(OPTRelLinMod, 2);
  EXPECT_EQ(w.UpDown[3]->Value, 2);
  EXPECT_EQ(shooptStr(w.Text[3]->text()), "2");
  EXPECT_EQ(shooptStr(w.Kommentar[3]->text()), OPTValueText(3, 2));
  // Indices 0 and 14 lie outside 1..OPTCount. No fault is raised, and option 3 keeps its value 2.
  QFSHOOPTSetUpDown(0, 5);
  QFSHOOPTSetUpDown(14, 5);
  EXPECT_EQ(OPTRelLinMod, 2);
}

TEST_F(OptionsWindow, SetGeoTarModTakesOneToThreeAndFailsOtherwise) {
  for (int32_t i : {1, 2, 3}) {
    int32_t arg = i;
    // HFS() reaches the installed Services, which forwards to QFSHOOPTSUBOptSetGeoTarMod. The
    // argument is passed by reference but comes back unchanged.
    HFS().SUBOptSetGeoTarMod(arg);
    EXPECT_EQ(OPTGeoTarMod, i);
    EXPECT_EQ(arg, i);
    EXPECT_EQ(hf.text2.text(), "Option Zielgeometriewahl eingestellt auf: " + OPTValueText(9, i));
  }
  // After the loop, the last line written is the one for value 3.
  EXPECT_EQ(hf.text2.text(),
            "Option Zielgeometriewahl eingestellt auf: Zielbild-Koordinatensystem einer abzufragenden Bilddatei "
            "entnehmen");
  int32_t two = 2;
  HFS().SUBOptSetGeoTarMod(two);
  EXPECT_EQ(hf.text2.text(),
            "Option Zielgeometriewahl eingestellt auf: Zielbild-Koordinatensystem dem Sekundäroperand entnehmen");
  // Values outside 1..3 throw a RuntimeFault with the subscript number. Option 9 stays at 2, and
  // the log keeps its four lines: three from the loop plus the one for two.
  for (int32_t bad : {0, 4, -1}) {
    SCOPED_TRACE(bad);
    int32_t arg = bad;
    try {
      HFS().SUBOptSetGeoTarMod(arg);
      ADD_FAILURE() << "no fault";
    } catch (const platform::RuntimeFault& f) {
      EXPECT_EQ(f.number, platform::kFaultSubscript);
    }
    EXPECT_EQ(OPTGeoTarMod, 2);
    EXPECT_EQ(hf.text2.log.size(), 4u);  // nothing written
  }
  EXPECT_FALSE(QFSHOOPTForm.isLoaded());
}

}  // namespace
