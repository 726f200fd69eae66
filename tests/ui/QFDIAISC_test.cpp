// The header dialog for the main parameters: opening, the type buttons and
// their question, the band bar (one command per change, none per drag step),
// undo, and the three ways out.
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include "QFDIA_header_fixture.h"
#include "platform/fault.h"
#include "menus/HF_menus.h"
#include "ui/QFDIAISC.h"

using namespace qfdia_test;
using platform::kIdCancel;
using platform::kIdNo;
using platform::kIdYes;

namespace {

// Every test works on the one window held by QFDIAISCForm; TearDown unloads it first, so no window
// outlives the test when the base fixture tears down its own state.
class MainParameters : public HeaderDialogTest {
 protected:
  void TearDown() override {
    QFDIAISCUnload();
    HeaderDialogTest::TearDown();
  }
  // After QFDIAISCUnload and flushDeletes, the next call yields a newly set-up window, which the
  // opening loop depends on for each case.
  QFDIAISC& open() { return *QFDIAISCForm.get(); }
  // Returns the objectName of the first checked DF button, or an empty string when none is
  // checked, so a missing selection fails against any expected name.
  static std::string checked(const QFDIAISC& w) {
    for (QRadioButton* b : w.DF)
      if (b->isChecked()) return str(b->objectName());
    return "";
  }
  // The band bar dragged through `steps` and released there.
  static void drag(QFDIAISC& w, std::initializer_list<int> steps) {
    // While the slider is down, position changes are drag steps; releasing it is the single change
    // that the dialog turns into one command.
    QScrollBar* bar = w.HScrollBandanzahl;
    bar->setSliderDown(true);
    for (int s : steps) bar->setSliderPosition(s);
    bar->setSliderDown(false);
  }
};

}  // namespace

// The band count is clamped into 1..32, so 0 shows 1 and 40 shows 32, and the header itself is
// rewritten. The type text picks a button even when short or lower case ("OCTABYT", "tetrabyt"),
// and unknown or empty text falls back to Fixpoint.
TEST_F(MainParameters, OpeningClampsTheBandCountAndSelectsTheTypeOfTheHeader) {
  struct Case {
    int32_t bands;
    const char* type;
    int shown;
    const char* button;
  };
  const Case cases[] = {
      {0, "BYTE", 1, "DFByte"},         {40, "FIXPOINT", 32, "DFFixpoint"}, {3, "OCTABYT", 3, "DFOctabyte"},
      {3, "tetrabyt", 3, "DFTetrabyte"}, {2, "XYZ", 2, "DFFixpoint"},      {2, "", 2, "DFFixpoint"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    RMHeader[0].ImgNofB.lo = c.bands;
    RMHeader[0].ImgDTyp = c.type;
    // Set just before opening, so OldPixelsChanged must show -1 if the window records the flag
    // when it opens.
    GLBPixelsChanged = -1;
    QFDIAISC& w = open();
    EXPECT_EQ(RMHeader[0].ImgNofB.lo, c.shown);
    EXPECT_EQ(w.HScrollBandanzahl->value(), c.shown);
    EXPECT_EQ(w.HScrollBandanzahl->maximum(), 32);
    EXPECT_EQ(str(w.TextBandanzahl->text()), std::to_string(c.shown));
    EXPECT_EQ(checked(w), c.button);
    // The header's 8-character type field keeps the caller's text; choosing a button on opening
    // does not rewrite it to the button's own name.
    EXPECT_EQ(RMHeader[0].ImgDTyp.str(), FixStr<8>(c.type).str());  // the header keeps its text
    // Column and row counts come from the fixture's image: 4 columns, 3 rows.
    EXPECT_EQ(str(w.LabSpaltenanzahl->text()), "4");
    EXPECT_EQ(str(w.LabZeilenanzahl->text()), "3");
    EXPECT_EQ(w.OldBandCount, c.shown);
    EXPECT_EQ(w.OldPixelsChanged, -1);
    // Opening only shows the type; it issues no datatype command.
    EXPECT_TRUE(setDatatypeCodes.empty());
    QFDIAISCUnload();
    // Deferred deletes must run before the next case, or open() could hand back the old window.
    flushDeletes();
  }
  // Across all six openings no message box was shown, not even for an unknown or empty type.
  EXPECT_TRUE(h->boxes().empty());
}

TEST_F(MainParameters, TypeButtonsCarryCodesCaptionsTooltipsAndGreyCaptions) {
  QFDIAISC& w = open();
  EXPECT_EQ(str(w.windowTitle()), "Fixbildkennsatz: Hauptparameter");
  const auto& types = QFDIAISCTypes();
  // DF is in the same order as QFDIAISCTypes, and each button sits in the Zahlentyp group and is
  // found by its code. Only the first three have the grey (128,128,128) caption.
  for (size_t i = 0; i < types.size(); ++i) {
    QRadioButton* b = w.DF[i];
    EXPECT_EQ(b->parentWidget(), static_cast<QWidget*>(w.Zahlentyp));
    EXPECT_EQ(w.Button(types[i].code), b);
    const bool grey = b->palette().color(QPalette::WindowText) == QColor(128, 128, 128);
    EXPECT_EQ(grey, i < 3) << types[i].button;
  }
  EXPECT_TRUE(w.Button("CHA")->toolTip().isEmpty());
  EXPECT_TRUE(w.Button("TET")->toolTip().isEmpty());
  EXPECT_EQ(str(w.Button("BIN")->toolTip()), "2 Grauwerte (0 oder 255)");
  // Columns by storage width: Void, Char, Tetrabyte and Octabyte head them.
  EXPECT_LT(w.Button("VOI")->x(), w.Button("CHA")->x());
  EXPECT_LT(w.Button("CHA")->x(), w.Button("TET")->x());
  EXPECT_LT(w.Button("TET")->x(), w.Button("OCT")->x());
  EXPECT_EQ(w.Button("COM")->x(), w.Button("OCT")->x());
  EXPECT_GT(w.Button("COM")->y(), w.Button("DOU")->y());
  // Accept is as tall as two Undo buttons plus 4.
  EXPECT_EQ(w.Übernehmen->height(), 2 * w.Rückgängig->height() + 4);
}

TEST_F(MainParameters, TypeClickAsksAndOnlyYesIssuesTheCommand) {
  RMHeader[0].ImgDTyp = "BYTE";
  QFDIAISC& w = open();
  // Queued answers are used in order: No for the Void click, Cancel for the Char click.
  h->answerBox("Sicherheitsabfrage", kIdNo);
  h->answerBox("Sicherheitsabfrage", kIdCancel);
  w.Button("VOI")->click();
  w.Button("CHA")->click();
  // Neither No nor Cancel issues the command, redraws, or writes an undo copy (RMOccupied[4] stays
  // 0). The selection falls back to the button that was checked before.
  EXPECT_TRUE(setDatatypeCodes.empty());
  EXPECT_TRUE(hf.shownStores.empty());  // no command, no redraw
  EXPECT_EQ(RMOccupied[4], 0);          // and no undo copy
  EXPECT_EQ(checked(w), "DFByte");
  ASSERT_EQ(h->boxes().size(), 2u);
  EXPECT_EQ(h->boxes()[0].prompt,
            "Nach Einstellen des Datentyps Void werden die Bildgrauwerte überhaupt nicht mehr in Fixbilddateien "
            "gespeichert. Alle Werte werden als Null angenommen.\r\n\r\nDas ist recht gefährlich. Es sollte nur "
            "genutzt werden, wenn Steuerdaten ohne Bilddaten gesichert werden sollen.\r\n\r\nIst das so recht?");
  EXPECT_EQ(h->boxes()[1].prompt,
            "Der Datentyp Char speichert ganzzahlige Grauwerte 0 ... 65535 in je 2 Byte.\r\n\r\nIst das so recht?");
  // Every type question has Yes/No/Cancel buttons and no icon.
  for (const auto& b : h->boxes()) {
    EXPECT_EQ(b.buttons, platform::kMbYesNoCancel);
    EXPECT_EQ(b.icon, 0);
  }

  // Only Yes runs the command, once, with the three-letter code. The header then takes the type's
  // full name, there is one redraw, and the undo copy is marked valid.
  h->answerBox("Sicherheitsabfrage", kIdYes);
  w.Button("OCT")->click();
  EXPECT_EQ(setDatatypeCodes, std::vector<std::string>{"OCT"});
  EXPECT_EQ(RMHeader[0].ImgDTyp.str(), "OCTABYTE");
  EXPECT_EQ(checked(w), "DFOctabyte");
  EXPECT_EQ(hf.shownStores.size(), 1u);
  EXPECT_EQ(GLBUndoValid, -1);
}

// While dragging, only the text follows the slider; the store keeps 3 bands and its band-3 value
// 32.2. A release back at the start value runs nothing and leaves the changed flag at 0.
TEST_F(MainParameters, ADraggedBandBarRunsTheCommandOnceOnReleaseAndLosesNoBands) {
  QFDIAISC& w = open();
  // Dragging 3 -> 1 -> 3 shows the values but changes nothing.
  QScrollBar* bar = w.HScrollBandanzahl;
  bar->setSliderDown(true);
  bar->setSliderPosition(2);
  bar->setSliderPosition(1);
  EXPECT_EQ(str(w.TextBandanzahl->text()), "1");
  EXPECT_EQ(RMMat[0].bhi(), 3);
  bar->setSliderPosition(3);
  bar->setSliderDown(false);
  EXPECT_EQ(str(w.TextBandanzahl->text()), "3");
  EXPECT_EQ(RMMat[0].bhi(), 3);
  EXPECT_EQ(RMMat[0].at(2, 2, 3), 32.2f);
  EXPECT_TRUE(hf.shownStores.empty());
  EXPECT_EQ(GLBPixelsChanged, 0);

  // Released at 5: one command; header, bar and text follow the store.
  drag(w, {4, 5});
  EXPECT_EQ(RMMat[0].bhi(), 5);
  EXPECT_EQ(RMHeader[0].ImgNofB.lo, 5);
  EXPECT_EQ(w.HScrollBandanzahl->value(), 5);
  EXPECT_EQ(str(w.TextBandanzahl->text()), "5");
  EXPECT_EQ(RMMat[0].at(2, 2, 3), 32.2f);
  EXPECT_EQ(RMMat[0].at(2, 2, 5), 0.0f);
  EXPECT_EQ(hf.shownStores.size(), 1u);
  EXPECT_EQ(GLBPixelsChanged, -1);

  // An arrow click is one change, one command.
  w.HScrollBandanzahl->triggerAction(QAbstractSlider::SliderSingleStepSub);
  EXPECT_EQ(RMMat[0].bhi(), 4);
  EXPECT_EQ(RMHeader[0].ImgNofB.lo, 4);
  EXPECT_EQ(hf.shownStores.size(), 2u);
}

TEST_F(MainParameters, AFailedBandChangeIsReportedAndTheWindowFollowsTheStore) {
  // The band-change command is rebound to raise fault 7, so setting the bar to 5 fails. The error
  // box is answered OK.
  CMDBind("Bandanzahl änder", [](CMDParams&) { platform::raiseFault(7, "Nicht genügend Speicher"); });
  QFDIAISC& w = open();
  h->answerBox("QUOREL - Fehlerbehandlung", platform::kIdOK, -1);
  w.HScrollBandanzahl->setValue(5);
  EXPECT_FALSE(h->boxes().empty());
  // After the failure the store still has 3 bands, and header, bar and text are set back from the
  // store, not from the bar's request.
  EXPECT_EQ(RMMat[0].bhi(), 3);
  EXPECT_EQ(RMHeader[0].ImgNofB.lo, 3);
  EXPECT_EQ(w.HScrollBandanzahl->value(), 3);
  EXPECT_EQ(str(w.TextBandanzahl->text()), "3");
}

// The Single type is chosen first, then bands go 3 to 1. Undo reverts only the last command, the
// band change.
TEST_F(MainParameters, UndoBringsTheStoreBackAndTheWindowReadsItBack) {
  RMHeader[0].ImgDTyp = "BYTE";
  QFDIAISC& w = open();
  h->answerBox("Sicherheitsabfrage", kIdYes);
  w.Button("SIN")->click();
  w.HScrollBandanzahl->setValue(1);
  EXPECT_EQ(RMMat[0].bhi(), 1);
  w.Rückgängig_Click();  // back to before the band change
  EXPECT_EQ(RMMat[0].bhi(), 3);
  EXPECT_EQ(RMHeader[0].ImgNofB.lo, 3);
  EXPECT_EQ(w.HScrollBandanzahl->value(), 3);
  EXPECT_EQ(str(w.TextBandanzahl->text()), "3");
  // The type button is read back from the restored header: Single stays checked.
  EXPECT_EQ(checked(w), "DFSingle");
  EXPECT_EQ(RMMat[0].bhi(), 3);  // the bar's own setting ran no command
  EXPECT_EQ(w.OldBandCount, 3);
  // OldBandCount and OldDatatype still hold the values from opening, the type padded to 8
  // characters, so a later Cancel would restore Byte.
  EXPECT_EQ(w.OldDatatype, "BYTE    ");
}

// Accept: no change, nothing happens. A change with no file of its own, or in read-only mode, asks
// nothing and leaves GLBPixelsChanged at -1. Only with a file does it ask Yes/No.
TEST_F(MainParameters, AcceptAsksOnlyForADifferenceAndOnlyForAFileOfItsOwn) {
  // No change: nothing happens.
  GLBPixelsChanged = 0;
  open().Übernehmen_Click();
  EXPECT_EQ(GLBPixelsChanged, 0);
  flushDeletes();

  // Away and back: no difference, but the image was changed.
  QFDIAISC* w = &open();
  // 3 to 2 to 3 gives no net difference, but two commands ran, so the changed flag stays -1 and
  // Accept still closes the window.
  w->HScrollBandanzahl->setValue(2);
  w->HScrollBandanzahl->setValue(3);
  w->Übernehmen_Click();
  EXPECT_EQ(GLBPixelsChanged, -1);
  EXPECT_FALSE(QFDIAISCForm.isLoaded());
  flushDeletes();

  // A change without a file of its own: no question.
  GLBPixelsChanged = 0;
  w = &open();
  w->HScrollBandanzahl->setValue(2);
  w->Übernehmen_Click();
  EXPECT_EQ(GLBPixelsChanged, -1);
  EXPECT_TRUE(h->boxes().empty());
  flushDeletes();

  // With a file: Yes writes the whole image.
  const std::string path = ownFile("a.fix");
  w = &open();
  w->HScrollBandanzahl->setValue(4);
  h->answerBox({.textContains = "Soll die geänderte Datei gesichert werden?", .answer = kIdYes});
  // Yes writes the whole image, 4 bands in the file header, and clears the changed flag to 0.
  w->Übernehmen_Click();
  EXPECT_EQ(GLBPixelsChanged, 0);
  FIXHeader hdr;
  FIXHdrRead(hdr, path);
  EXPECT_EQ(hdr.ImgNofB.lo, 4);
  ASSERT_EQ(h->boxes().size(), 1u);
  EXPECT_EQ(h->boxes()[0].buttons, platform::kMbYesNo);
  EXPECT_EQ(h->boxes()[0].title, "Quorel");

  // Read-only: no question.
  flushDeletes();
  GLBReadOnly = -1;
  w = &open();
  w->HScrollBandanzahl->setValue(1);
  w->Übernehmen_Click();
  EXPECT_EQ(GLBPixelsChanged, -1);
  EXPECT_EQ(h->boxes().size(), 1u);
}

// Cancel, Esc and the close box all restore the type text and the changed flag from opening. The
// band commands already ran on the pixels, so store and header keep 2 bands.
TEST_F(MainParameters, CancelEscAndCloseBoxRestoreTypeAndFlagButNotPixels) {
  for (int way = 0; way < 3; ++way) {
    SCOPED_TRACE(way);
    image(3);
    RMHeader[0].ImgDTyp = "FIXPOINT";
    GLBPixelsChanged = 0;
    QFDIAISC& w = open();
    h->answerBox("Sicherheitsabfrage", kIdYes);
    w.Button("BYT")->click();
    w.HScrollBandanzahl->setValue(2);
    EXPECT_EQ(GLBPixelsChanged, -1);
    if (way == 0) w.Abbrechen->click();
    if (way == 1) QTest::keyClick(&w, Qt::Key_Escape);
    if (way == 2) w.close();
    EXPECT_FALSE(QFDIAISCForm.isLoaded());
    EXPECT_EQ(RMHeader[0].ImgDTyp.str(), "FIXPOINT");
    EXPECT_EQ(GLBPixelsChanged, 0);
    EXPECT_EQ(RMMat[0].bhi(), 2);               // the pixels keep what the commands did
    EXPECT_EQ(RMHeader[0].ImgNofB.lo, 2);       // and the header says so
    flushDeletes();
  }
  // Other closes restore nothing.
  RMHeader[0].ImgDTyp = "FIXPOINT";
  GLBPixelsChanged = 0;
  QFDIAISC& w = open();
  h->answerBox("Sicherheitsabfrage", kIdYes);
  w.Button("BYT")->click();
  // Unloading directly, not through the three exits, leaves the Byte type in the header.
  QFDIAISCUnload();
  EXPECT_EQ(RMHeader[0].ImgDTyp.str(), "BYTE    ");
}

TEST_F(MainParameters, OpensModallyFromItsMenuEntryAndHelpSaysWhereItIs) {
  // The menu entry runs QFDIAISCShow as its body, which shows the window modally. whenModal acts
  // inside the modal loop: Help, then Esc to close.
  HFMenuBodyOf(HFMenuBody::QFDIAISC).plain = QFDIAISCShow;
  bool shown = false;
  whenModal<QFDIAISC>([&](QFDIAISC* w) {
    shown = true;
    w->Hilfe->click();
    QTest::keyClick(w, Qt::Key_Escape);
  });
  HFMenuRun(HFMenuBody::QFDIAISC);
  HFMenuBodyOf(HFMenuBody::QFDIAISC).plain = nullptr;
  EXPECT_TRUE(shown);
  EXPECT_FALSE(QFDIAISCForm.isLoaded());
  EXPECT_EQ(hf.text2.text(), "Hilfeseite noch nicht verfügbar: Image-Parameter.");
  // Without the window set as its body, the entry says it is not there yet.
  HFMenuRun(HFMenuBody::QFDIAISC);
  EXPECT_EQ(hf.text2.text(), "Menüpunkt noch nicht verfügbar: QFDIAISC.");
}
