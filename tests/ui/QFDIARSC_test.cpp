// The radiometry header dialog and its caller: activation, the level boxes
// and presets, the colour model with its input box, the ways out, and what
// the caller writes, asks and redraws.
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "QFDIA_header_fixture.h"
#include "tests/ui/ui_test_activation.h"
#include "ui/QFDIARSC.h"

using namespace qfdia_test;
using platform::kIdYes;

namespace {

class Radiometry : public HeaderDialogTest {
 protected:
  void SetUp() override {
    HeaderDialogTest::SetUp();
    // A new image: white level 0, black level 255, model "RGB".
    RMHeader[0].RadWLev = 0;
    RMHeader[0].RadBLev = 255 * 10000;
    RMHeader[0].RadMode = "RGB";
    RMHeader[0].RadType = "GREY";
    RMHeader[0].RadTyp2 = "";
  }
  void TearDown() override {
    QFDIARSCUnload();
    HeaderDialogTest::TearDown();
  }
  // Runs the caller; act drives the activated window.
  void runCaller(std::function<void(QFDIARSC*)> act) {
    bool ran = false;
    whenModal<QFDIARSC>([&](QFDIARSC* w) {
      for (int i = 0; i < 200 && !w->Activated(); ++i) QTest::qWait(5);
      ran = true;
      if (!w->Activated()) {
        ADD_FAILURE() << "never activated";
        w->Abbrechen_Click();
        return;
      }
      act(w);
    });
    QRLMenuRadiometricHeader();
    EXPECT_TRUE(ran);
    flushDeletes();
  }
  static std::string text(const QLineEdit* e) { return str(e->text()); }
};

}  // namespace

TEST_F(Radiometry, ANewImageOpensWithItsLevelsAndThePairPresetsSetBoth) {
  struct Preset {
    void (QFDIARSC::*click)();
    const char* white;
    const char* black;
  };
  const Preset presets[] = {{&QFDIARSC::DFN_Click, "0", "255"},
                            {&QFDIARSC::LIN_Click, "255", "0"},
                            {&QFDIARSC::GFN_Click, "-127,5", "127,5"},
                            {&QFDIARSC::LSN_Click, "127,5", "-127,5"}};
  runCaller([&](QFDIARSC* w) {
    EXPECT_EQ(text(w->Text1), "0");
    EXPECT_EQ(text(w->Text2), "255");
    EXPECT_EQ(text(w->Text5), "0");
    EXPECT_EQ(text(w->Text6), "255");
    EXPECT_TRUE(w->FRRgb->isChecked());
    EXPECT_EQ(text(w->RadMode), "RGB     ");  // the caller's text replaces the click's "RGB"
    EXPECT_EQ(text(w->RadType), "GREY    ");
    for (const Preset& p : presets) {
      (w->*p.click)();
      EXPECT_EQ(text(w->Text1), p.white);
      EXPECT_EQ(text(w->Text2), p.black);
      EXPECT_EQ(text(w->Text5), p.white);
      EXPECT_EQ(text(w->Text6), p.black);
    }
    w->Abbrechen->click();
  });
  EXPECT_TRUE(QFDIARSCPublic.DIAabortflag);
  EXPECT_EQ(RMHeader[0].RadBLev, 255 * 10000);
}

TEST_F(Radiometry, LevelBoxesNormaliseClampAndEcho) {
  runCaller([&](QFDIARSC* w) {
    w->Text1->setFocus();
    w->Text1->selectAll();
    QTest::keyClicks(w->Text1, "12.5");
    EXPECT_EQ(text(w->Text1), "12,5");
    EXPECT_EQ(text(w->Text5), "12,5");
    EXPECT_EQ(w->W(), 12.5);

    w->Text2->setText("99999999999");
    EXPECT_EQ(text(w->Text6), "2147483647");
    EXPECT_EQ(w->B(), 2147483647.0);
    w->Text2->setText("-99999999999");
    EXPECT_EQ(w->B(), -2147483648.0);

    // Unreadable text goes back to the last accepted level.
    w->Text1_GotFocus();  // registers the echo as the fallback
    w->Text1->setText("abc");
    EXPECT_EQ(text(w->Text1), "12,5");
    EXPECT_EQ(w->W(), 12.5);

    // The single-level buttons and R.
    w->Min[1]->click();
    EXPECT_EQ(w->W(), -127.5);
    w->Plus[2]->click();
    EXPECT_EQ(w->B(), 0.0);
    w->Minus[2]->click();
    EXPECT_EQ(w->B(), 127.5);
    w->Max[1]->click();
    EXPECT_EQ(w->W(), 255.0);
    w->reset[1]->click();
    EXPECT_EQ(text(w->Text1), "0,0");
    EXPECT_EQ(w->W(), 0.0);
    w->Schließen->click();
  });
  EXPECT_FALSE(QFDIARSCPublic.DIAabortflag);
  EXPECT_EQ(RMHeader[0].RadWLev, 0);
  EXPECT_EQ(RMHeader[0].RadBLev, 1275000);
}

TEST_F(Radiometry, ActivationClampsTheValuesAndRunsOncePerShowing) {
  RMHeader[0].RadWLev = int64_t{5000000000} * 10000;     // above 32 bits
  RMHeader[0].RadBLev = int64_t{-12345678912340};           // -1234567891,234
  RMHeader[0].RadMode = "XY";
  runCaller([&](QFDIARSC* w) {
    EXPECT_EQ(QFDIARSCPublic.DIAval1, 2147483647.0);
    EXPECT_EQ(QFDIARSCPublic.DIAval2, -1234567891.234);
    EXPECT_EQ(text(w->Text5), "2147483647");
    // "XY" selects no button and stays as it is.
    EXPECT_FALSE(w->FRMono->isChecked() || w->FRRgb->isChecked() || w->FRCmyk->isChecked() || w->FRFree->isChecked());
    EXPECT_EQ(text(w->RadMode), "XY      ");
    // A later activation (after an input box) sets nothing up again.
    w->Text1->setText("7");
    w->Form_Activate();
    EXPECT_EQ(text(w->Text1), "7");
    w->reset[1]->click();
    EXPECT_EQ(text(w->Text1), "2147483647,0");
    w->close();
  });
  EXPECT_TRUE(QFDIARSCPublic.DIAabortflag);
}

TEST_F(Radiometry, ConfirmedAtOnceWithoutActivationKeepsTheHeader) {
  // "Übernehmen" pressed as soon as the window shows, by a window system that
  // never activates it: the window holds the caller's values, and nothing
  // changed, so the header stays, no question, no redraw.
  ui_test::NoActivation noActivation;
  RMHeader[0].RadWLev = 12 * 10000;
  const FIXHeader before = RMHeader[0];
  std::string shownWhite, shownMode;
  whenModal<QFDIARSC>([&](QFDIARSC* w) {
    shownWhite = text(w->Text1);
    shownMode = text(w->RadMode);
    QTest::mouseClick(w->Schließen, Qt::LeftButton);
  });
  QRLMenuRadiometricHeader();
  flushDeletes();
  EXPECT_EQ(shownWhite, "12");
  EXPECT_EQ(shownMode, "RGB     ");
  EXPECT_FALSE(QFDIARSCPublic.DIAabortflag);
  EXPECT_EQ(QFDIARSCPublic.DIAval1, 12);
  EXPECT_EQ(QFDIARSCPublic.DIAval2, 255);
  EXPECT_TRUE(RMHeader[0] == before);
  EXPECT_TRUE(hf.shownStores.empty());
  EXPECT_TRUE(h->boxes().empty());
}

TEST_F(Radiometry, FreeModelComesFromTheInputBoxAndIsCutToEight) {
  h->answerInput("Radiotyp", "HOEHENMODELL");
  runCaller([&](QFDIARSC* w) {
    w->FRFree->click();
    EXPECT_EQ(text(w->RadMode), "HOEHENMODELL");
    EXPECT_FALSE(w->FRFree->isChecked());
    // Cancel keeps the model; a blank answer makes it blank.
    h->cancelInput("Radiotyp");
    w->FRFree->click();
    EXPECT_EQ(text(w->RadMode), "HOEHENMODELL");
    h->answerInput("Radiotyp", " ");
    w->FRFree->click();
    EXPECT_EQ(text(w->RadMode), " ");
    w->FRCmyk->click();
    EXPECT_EQ(text(w->RadMode), "CMYK");
    h->answerInput("Radiotyp", "HOEHENMODELL");
    w->FRFree->click();
    w->RadType->setText("Gelände und Höhe");
    w->Schließen->click();
  });
  ASSERT_EQ(h->inputs().size(), 4u);
  EXPECT_EQ(h->inputs()[0].prompt, "Freier Radiotyp\r\n\r\n(<Leer> = Abbrechen, <Leerzeichen> = Löschen)");
  EXPECT_EQ(h->inputs()[0].title, "Radiotyp");
  EXPECT_EQ(h->inputs()[0].preset, "RGB     ");
  EXPECT_EQ(h->inputs()[3].preset, "CMYK");
  EXPECT_EQ(QFDIARSCPublic.DIAMode, "HOEHENMO");
  EXPECT_EQ(RMHeader[0].RadMode.str(), "HOEHENMO");
  EXPECT_EQ(RMHeader[0].RadType.str(), "Gelände ");
  EXPECT_EQ(hf.shownStores.size(), 1u);  // changed: redrawn
}

TEST_F(Radiometry, ResetPutsTheOpeningValuesBack) {
  runCaller([&](QFDIARSC* w) {
    w->LIN->click();
    w->FRMono->click();
    w->RadTyp2->setText("neu");
    w->Rücksetzen->click();
    EXPECT_EQ(text(w->Text1), "0");
    EXPECT_EQ(text(w->Text2), "255");
    EXPECT_EQ(text(w->RadMode), "RGB     ");
    EXPECT_EQ(text(w->RadTyp2), "        ");
    EXPECT_TRUE(w->FRMono->isChecked());  // the buttons keep their state
    w->Schließen->click();
  });
  EXPECT_TRUE(hf.shownStores.empty());
}

TEST_F(Radiometry, CancelEscAndCloseBoxLeaveTheHeader) {
  const FIXHeader before = RMHeader[0];
  for (int way = 0; way < 3; ++way) {
    SCOPED_TRACE(way);
    runCaller([&](QFDIARSC* w) {
      w->LIN->click();
      if (way == 0) w->Abbrechen->click();
      if (way == 1) QTest::keyClick(w->Text1, Qt::Key_Escape);
      if (way == 2) w->close();
    });
    EXPECT_TRUE(QFDIARSCPublic.DIAabortflag);
    EXPECT_TRUE(RMHeader[0] == before);
  }
  EXPECT_TRUE(hf.imageInfoStores.empty());
  EXPECT_TRUE(hf.shownStores.empty());
}

TEST_F(Radiometry, CallerAsksOnlyForARealChangeAndRedrawsThen) {
  // Only the case of the model changed: written, no question, no redraw.
  ownFile("r.fix");
  RMHeader[0].RadMode = "RGB";
  runCaller([&](QFDIARSC* w) {
    w->FRFree->setChecked(false);
    h->answerInput("Radiotyp", "rgb");
    w->FRFree->click();
    w->Schließen->click();
  });
  EXPECT_EQ(RMHeader[0].RadMode.str(), "rgb     ");
  EXPECT_EQ(hf.imageInfoStores, std::vector<int32_t>{0});
  EXPECT_TRUE(hf.shownStores.empty());
  EXPECT_TRUE(h->boxes().empty());

  // A changed level with a file of its own: Yes writes the header.
  GLBHeaderChanged = -1;
  h->answerBox({.textContains = "Soll der geänderte Dateikopf gesichert werden?", .answer = kIdYes});
  runCaller([&](QFDIARSC* w) {
    w->Text1->setText("1,23456");
    w->Schließen->click();
  });
  EXPECT_EQ(RMHeader[0].RadWLev, 12346);  // four decimals
  EXPECT_EQ(GLBHeaderChanged, 0);
  FIXHeader disk;
  FIXHdrRead(disk, RMFileName[0]);
  EXPECT_EQ(disk.RadWLev, 12346);
  EXPECT_EQ(disk.RadMode.str(), "rgb     ");
  ASSERT_EQ(hf.shownStores.size(), 1u);
  EXPECT_EQ(hf.shownStores[0].first, 0);

  // Without a file of its own: no question, marked changed, redrawn.
  RMFileName[0] = "<Noch keine Datei geöffnet>";
  GLBHeaderChanged = 0;
  runCaller([&](QFDIARSC* w) {
    w->Min[2]->click();
    w->Hilfe->click();
    w->Schließen->click();
  });
  EXPECT_EQ(GLBHeaderChanged, -1);
  EXPECT_EQ(RMHeader[0].RadBLev, -1275000);
  EXPECT_EQ(hf.shownStores.size(), 2u);
  EXPECT_EQ(h->boxes().size(), 1u);
  EXPECT_EQ(hf.text2.log.back(), "Hilfeseite noch nicht verfügbar: Radio-Parameter.");
}
