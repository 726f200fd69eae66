// The dump window: opening in both forms, navigation by keys and buttons,
// band, step and font bars, help, the three modes, the value box, writing,
// row shifts, point undo, Alles Undo, Abbrechen, closing and its showing.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <string>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QMSQUEEZ.h"
#include "core/commands/QPSUBBIL.h"
#include "fixlib/FIXLIB.h"
#include "platform/dialogs.h"
#include "platform/headless/gtest.h"
#include "platform/keys.h"
#include "platform/locale.h"
#include "ui/QFSHODMP.h"

namespace {

using platform::kIdNo;
using platform::kIdOK;
using platform::kIdYes;

// Delivers posted DeferredDelete events, so a window scheduled for deletion when it was unloaded
// is destroyed before the next step opens another.
void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
std::string shodmpWinStr(const QString& q) { return q.toStdString(); }

// Each test starts with store 0 as a 20 x 16 image of two bands, centre (10, 8), band 1 and edit
// mode -1. SetUp keeps store 0 and the decimal separator, and TearDown unloads the window and puts
// them back, so no test leaks an image or a comma separator into later tests.
class DumpWindow : public platform::headless::HeadlessTest {
 protected:
  void SetUp() override {
    // Routes host services to hf, whose shownStores, text2 and outerGeometryTwips the tests read
    // or set; TearDown removes it again with nullptr.
    HFInstall(&hf);
    keptSeparator_ = platform::decimalSeparator();
    // The comma makes the value box and matrix texts show 12,5 rather than 12.5, and the expected
    // strings rely on it.
    platform::setDecimalSeparator(',');
    keptHeader_ = RMHeader[0];
    keptMat_ = RMMat[0];
    image(20, 16, 2);
    // These globals live outside the window and are read when it opens, so they must be set before
    // open(); the centre and band also outlive a closed window.
    DMPEditMode = -1;
    DMPCentreX = 10;
    DMPCentreY = 8;
    DMPBand = 1;
    // Cleared so that each Alles Undo check sees only the outcome of its own test.
    DMPUndoOutcome.clear();
    GLBPixelsChanged = 0;
    GLBProcessFlag = 0;
  }
  void TearDown() override {
    // The window is unloaded before store 0 is restored, because closing it after edits shows the
    // store and passes the change flag on.
    QFSHODMPUnload();
    flushDeletes();
    RMHeader[0] = keptHeader_;
    RMMat[0] = keptMat_;
    GLBPixelsChanged = 0;
    GLBProcessFlag = 0;
    DMPEditMode = 0;
    platform::setDecimalSeparator(keptSeparator_);
    HFInstall(nullptr);
  }
  // Store 0: X x Y, `bands` bands, pixel 100 * x + y + 1000 * (band - 1).
  static void image(int32_t X, int32_t Y, int32_t bands) {
    // The header is zeroed apart from size and band count. The fill runs from -15 to size + 16 on
    // both axes, which covers the margin that row shifts and out-of-image cells touch.
    FIXHeader h{};
    h.ImgXXXX.lo = X;
    h.ImgYYYY.lo = Y;
    h.ImgNofB.lo = bands;
    RMHeader[0] = h;
    RMMat[0].redimImage(X, Y, bands);
    for (int64_t b = 1; b <= bands; ++b)
      for (int64_t y = -15; y <= Y + 16; ++y)
        for (int64_t x = -15; x <= X + 16; ++x) RMMat[0].at(x, y, b) = pixel(x, y, b);
  }
  // Every value is distinct, so a moved pixel can be told apart: pixel(11, 8, 1) = 1108 and
  // pixel(10, 8, 2) = 2008.
  static float pixel(int64_t x, int64_t y, int64_t b) { return float(100 * x + y + 1000 * (b - 1)); }
  static float at(int64_t x, int64_t y, int64_t b = 1) { return RMMat[0].at(x, y, b); }
  // DMPEditMode is set before the form is fetched because the window reads it on opening: -1 gives
  // the editing form and 0 gives the read-only dump.
  QFSHODMP* open(int16_t editMode = -1) {
    DMPEditMode = editMode;
    w = QFSHODMPForm.get();
    return w;
  }
  void key(QWidget* target, Qt::Key k) { QTest::keyClick(target, k); }
  // Reads the open window's own undo list, which starts at 0 for each newly opened window.
  int32_t undoCount() const { return w->undo->UndoCount; }

  HFHeadless hf;
  QFSHODMP* w = nullptr;

 private:
  char keptSeparator_ = '.';
  FIXHeader keptHeader_;
  ImageMatrix keptMat_;
};

TEST_F(DumpWindow, OpensInItsEditingOrReadOnlyForm) {
  struct Case {
    int16_t mode;
    const char* caption;
    const char* help;
  } cases[] = {
      {-1, "Quorel - Dump/Edit",
       "Dumpmode:  Pfeiltasten bewegen Bild. Aktueller Wert kann mit »Lesen«, »Schreiben«, "
       "Ziffern/Minus/Dezimalpunkt/<BS> bearbeitet werden."},
      {0, "QUOREL - Dump",
       "Anzeigemode:  Pfeiltasten bewegen Bild. <Pos1> <End> <SeiteAuf> und <SeiteAb> fahren die Bildecken an"},
  };
  for (const Case& c : cases) {
    open(c.mode);
    const bool editing = c.mode == -1;
    EXPECT_EQ(shodmpWinStr(w->windowTitle()), c.caption);
    EXPECT_EQ(shodmpWinStr(w->Hilfstext->text()), c.help);
    // isHidden reports the widget's own hide flag whether or not its parents are visible, so it
    // separates editing-only controls from the rest.
    for (QWidget* x : {static_cast<QWidget*>(w->Bildanzeige), static_cast<QWidget*>(w->PEinfügen),
                       static_cast<QWidget*>(w->PLöschen), static_cast<QWidget*>(w->Rückgängig),
                       static_cast<QWidget*>(w->DMPValue), static_cast<QWidget*>(w->DMPInvertieren),
                       static_cast<QWidget*>(w->Label2), static_cast<QWidget*>(w->Undotext),
                       static_cast<QWidget*>(w->Label7), static_cast<QWidget*>(w->Abbrechen),
                       static_cast<QWidget*>(w->AllesUndo)})
      EXPECT_EQ(!x->isHidden(), editing) << shodmpWinStr(x->objectName());
    for (QPushButton* b : {w->DumpEin, w->EditEin, w->PaintEin, w->DMPLesen, w->DMPSchreiben})
      EXPECT_EQ(b->isEnabled(), editing) << shodmpWinStr(b->objectName());
    EXPECT_TRUE(w->DumpEin->font().bold());
    EXPECT_FALSE(w->EditEin->font().bold());
    EXPECT_EQ(w->Mode, "DUMP");
    EXPECT_EQ(w->FontIndex, 4);  // the main window is 12000 twips wide
    EXPECT_EQ(shodmpWinStr(w->Schriftgrößenwert->text()), "7");
    EXPECT_EQ(shodmpWinStr(w->Undotext->text()), "0");
    EXPECT_EQ(shodmpWinStr(w->Schrittweitentext->text()), "1");
    EXPECT_EQ(shodmpWinStr(w->DMPValue->text()), "0");
    EXPECT_EQ(shodmpWinStr(w->DMPXKoord->text()), "10");
    EXPECT_EQ(shodmpWinStr(w->DMPYKoord->text()), "8");
    EXPECT_EQ(shodmpWinStr(w->DMPZentralpunkt->text()), "1008");
    // The text edit holds the matrix text for centre (10, 8) and band 1 with CR LF turned into LF,
    // so the expected text is converted the same way.
    EXPECT_EQ(shodmpWinStr(w->T->toPlainText()), shodmpWinStr(QString::fromStdString(QFSHODMPMatrixText(
                                            RMHeader[0], RMMat[0], 10, 8, 1)).replace("\r\n", "\n")));
    QFSHODMPUnload();
    flushDeletes();
  }
  // A main window of 13215 twips selects font index 5 and 8 points, against index 4 and 7 points
  // at 12000 twips.
  hf.outerGeometryTwips[2] = 13215;
  open();
  EXPECT_EQ(w->FontIndex, 5);
  EXPECT_EQ(w->T->font().pointSize(), 8);
}

TEST_F(DumpWindow, OpeningHoldsBandAndCentre) {
  struct Case {
    int32_t band, arrayBands, x, y;
    int32_t wantBand, wantX, wantY;
    const char* roman;
  } cases[] = {
      {0, 2, 0, 0, 1, 1, 1, "I"},        // never set
      {5, 2, 99, 99, 2, 20, 16, "II"},   // beyond the header
      {3, 1, -4, 5, 1, 1, 5, "I"},       // the array holds fewer bands than the header
  };
  for (const Case& c : cases) {
    image(20, 16, 3);
    // The array is refilled with 7 and given arrayBands bands, while the header claims 2 or 3
    // bands.
    if (c.arrayBands != 3) RMMat[0].redimImage(20, 16, c.arrayBands, 7.0f);
    else RMMat[0].redimImage(20, 16, 3, 7.0f);
    // The header reports 3 bands only for the one-band array and 2 otherwise. Case two therefore
    // clamps band 5 to 2 and the centre (99, 99) to (20, 16). Case three clamps band 3 to 1 and x
    // = -4 to 1.
    RMHeader[0].ImgNofB.lo = c.arrayBands == 1 ? 3 : 2;
    DMPBand = c.band;
    DMPCentreX = c.x;
    DMPCentreY = c.y;
    open();
    EXPECT_EQ(DMPBand, c.wantBand);
    EXPECT_EQ(shodmpWinStr(w->Bandtext->text()), c.roman);
    EXPECT_EQ(w->BandScroll->value(), c.wantBand);
    EXPECT_EQ(DMPCentreX, c.wantX);
    EXPECT_EQ(DMPCentreY, c.wantY);
    QFSHODMPUnload();
    flushDeletes();
  }
}

TEST_F(DumpWindow, NavigationByKeysAndButtons) {
  using namespace platform;
  open(0);
  struct Case {
    int32_t step, x, y;
    std::function<void()> act;
    int32_t wantX, wantY;
  } cases[] = {
      {1, 10, 8, [&] { key(w, Qt::Key_Left); }, 9, 8},
      {1, 10, 8, [&] { key(w, Qt::Key_Right); }, 11, 8},
      {1, 10, 8, [&] { key(w, Qt::Key_Up); }, 10, 9},
      {1, 10, 8, [&] { key(w, Qt::Key_Down); }, 10, 7},
      {4, 10, 8, [&] { key(w->DMPZentralpunkt, Qt::Key_Down); }, 10, 4},
      {500, 1, 8, [&] { key(w, Qt::Key_Left); }, 1, 8},
      {500, 1, 8, [&] { w->Rechts_Click(); }, 20, 8},
      {2, 10, 8, [&] { w->Links_Click(); }, 8, 8},
      {2, 10, 8, [&] { w->Auf_Click(); }, 10, 10},
      {2, 10, 8, [&] { w->Ab_Click(); }, 10, 6},
      {1, 10, 8, [&] { key(w, Qt::Key_Home); }, 1, 16},
      {1, 10, 8, [&] { key(w, Qt::Key_End); }, 1, 1},
      {1, 10, 8, [&] { key(w, Qt::Key_PageDown); }, 20, 1},
      {1, 10, 8, [&] { key(w, Qt::Key_PageUp); }, 20, 16},
      {1, 10, 8, [&] { w->NWEcke_Click(); }, 1, 16},
      {1, 10, 8, [&] { w->SWEcke_Click(); }, 1, 1},
      {1, 10, 8, [&] { w->SOEcke_Click(); }, 20, 1},
      {1, 10, 8, [&] { w->NOEcke_Click(); }, 20, 16},
      {8, 13, 7, [&] { w->Ping_Click(); }, 8, 1},
      {5, 19, 14, [&] { w->Ping_Click(); }, 15, 10},
  };
  // Each case sets the step and centre directly, then runs one key or button. Arrow keys and the
  // direction buttons move by StepWidth and stop at the image edge: step 500 leftwards from x = 1
  // stays at 1, and rightwards lands at 20. Home, End, PageDown and PageUp go to the corners, like
  // the corner buttons.
  for (const Case& c : cases) {
    w->StepWidth = c.step;
    DMPCentreX = c.x;
    DMPCentreY = c.y;
    c.act();
    EXPECT_EQ(DMPCentreX, c.wantX) << c.step << " " << c.x << "," << c.y;
    EXPECT_EQ(DMPCentreY, c.wantY) << c.step << " " << c.x << "," << c.y;
    EXPECT_EQ(shodmpWinStr(w->DMPXKoord->text()), std::to_string(c.wantX));
    EXPECT_EQ(shodmpWinStr(w->DMPYKoord->text()), std::to_string(c.wantY));
  }
  // The shift state is ignored; other keys do not move and reach the control.
  DMPCentreX = 10;
  w->StepWidth = 1;
  // Form_KeyDown sets the code to 0 when it uses the key, even with Shift and Control held. An
  // unused key such as kVkA is left unchanged, so the focused control still receives it.
  int code = kVkLeft;
  w->Form_KeyDown(code, kShiftMask | kCtrlMask);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(DMPCentreX, 9);
  code = kVkA;
  w->Form_KeyDown(code, 0);
  EXPECT_EQ(code, kVkA);
  // A 1 x 1 image keeps the centre at (1, 1).
  image(1, 1, 1);
  for (auto k : {Qt::Key_Left, Qt::Key_Up, Qt::Key_PageUp, Qt::Key_Right}) key(w, k);
  EXPECT_EQ(DMPCentreX, 1);
  EXPECT_EQ(DMPCentreY, 1);
}

TEST_F(DumpWindow, BandStepAndFontBars) {
  open();
  const std::string before = shodmpWinStr(w->T->toPlainText());
  w->BandScroll->setValue(2);
  EXPECT_EQ(DMPBand, 2);
  EXPECT_EQ(shodmpWinStr(w->Bandtext->text()), "II");
  EXPECT_EQ(shodmpWinStr(w->DMPZentralpunkt->text()), "2008");
  EXPECT_NE(shodmpWinStr(w->T->toPlainText()), before);
  const std::string shown = shodmpWinStr(w->T->toPlainText());
  // The step bar's value is an index rather than the step: value 18 gives 500 and value 3 gives 4.
  // Changing the step does not redraw a different matrix.
  w->SchrittweitenScroll->setValue(18);
  EXPECT_EQ(w->StepWidth, 500);
  EXPECT_EQ(shodmpWinStr(w->Schrittweitentext->text()), "500");
  w->SchrittweitenScroll->setValue(3);
  EXPECT_EQ(w->StepWidth, 4);
  EXPECT_EQ(shodmpWinStr(w->T->toPlainText()), shown);
  // Font bar index 10 selects 16 points, and the label shows the point size rather than the index.
  w->HScroll1->setValue(10);
  EXPECT_EQ(w->FontIndex, 10);
  EXPECT_EQ(w->T->font().pointSize(), 16);
  EXPECT_EQ(shodmpWinStr(w->Schriftgrößenwert->text()), "16");
  // With the slider held down, moving it to position 1 already sets 4 points, so the font follows
  // the drag instead of waiting for the release.
  w->HScroll1->setSliderDown(true);  // while dragging
  w->HScroll1->setSliderPosition(1);
  EXPECT_EQ(w->T->font().pointSize(), 4);
}

TEST_F(DumpWindow, HelpAndPictureButtons) {
  for (int16_t mode : {int16_t(-1), int16_t(0)}) {
    open(mode);
    // Sets the reply to the help box. h records each box with its title and prompt, and the test
    // reads them back from boxes().
    h->answerBox("Hilfe", kIdOK);
    w->Hilfe_Click();
    ASSERT_FALSE(h->boxes().empty());
    const auto& b = h->boxes().back();
    EXPECT_EQ(b.title, mode ? "Dump/Edit: Hilfe" : "Dump: Hilfe");
    EXPECT_EQ(b.prompt, QFSHODMP::HelpText(mode != 0));
    QFSHODMPUnload();
    flushDeletes();
  }
  const std::string common =
      "Die Tasten <Pos1>, <BildAuf>, <BildAb> und <Ende> steuern die Bildecken an.\r\n\r\n  .emp \t...\tLeerwert "
      "-9999.0000\r\n*x,xxxx*\t...\tZentralpixel\r\n[x,xxxx]\t...\tPixel ausserhalb des Bildes\r\n\r\n\r\n";
  EXPECT_EQ(QFSHODMP::HelpText(false),
            "Dump zeigt das Akkumulatorbild an. Dieses ist im Gegensatz zu Dump/Edit schreibgeschützt und kann somit "
            "nicht verändert werden.\r\n\r\n" +
                common);
  const std::string edit = QFSHODMP::HelpText(true);
  EXPECT_EQ(edit.substr(0, 80), "Dump/Edit zeigt das Akkumulatorbild an und gestattet es, Pixel zu editieren.\r\n\r\n");
  EXPECT_NE(edit.find("»Edit Modus«. \r\n\r\n»Punkt Undo«"), std::string::npos);
  const std::string tail = common + "Empfehlung für längere Eingaben: Immer mal sichern.";
  EXPECT_EQ(edit.substr(edit.size() - tail.size()), tail);
  // Bildanzeige hands store 0 to the host, which hf records as the pair (0, false).
  open();
  w->Bildanzeige_Click();
  ASSERT_EQ(hf.shownStores.size(), 1u);
  EXPECT_EQ(hf.shownStores[0], std::make_pair(0, false));
}

TEST_F(DumpWindow, EditModeWritesEveryChangeOfTheBox) {
  open();
  w->EditEin_Click();
  EXPECT_EQ(w->Mode, "EDIT");
  EXPECT_TRUE(w->EditEin->font().bold());
  EXPECT_FALSE(w->DumpEin->font().bold());
  EXPECT_FALSE(w->DMPLesen->isEnabled());
  EXPECT_FALSE(w->SchrittweitenScroll->isEnabled());
  EXPECT_EQ(w->SchrittweitenScroll->value(), 1);
  EXPECT_EQ(w->StepWidth, 1);
  // Entering Edit mode writes 0 into the centre and records the old value.
  EXPECT_EQ(at(10, 8), 0.0f);
  EXPECT_EQ(undoCount(), 1);
  EXPECT_EQ(shodmpWinStr(w->DMPValue->text()), "0");
  EXPECT_EQ(w->PixelsEdited, -1);
  // Typing "12.5": the box shows "12,5", every change writes and records.
  w->DMPValue->setCursorPosition(1);
  QTest::keyClicks(w->DMPValue, "12.5");
  EXPECT_EQ(shodmpWinStr(w->DMPValue->text()), "12,5");
  EXPECT_EQ(w->CurrentValue, 12.5f);
  EXPECT_EQ(at(10, 8), 12.5f);
  EXPECT_EQ(undoCount(), 5);
  EXPECT_EQ(shodmpWinStr(w->DMPZentralpunkt->text()), "12,5");
  // Arrow keys stay with the box; corner keys move.
  key(w->DMPValue, Qt::Key_Left);
  EXPECT_EQ(DMPCentreX, 10);
  // Space writes the same value, moves right and resets the box (which writes 0).
  key(w->DMPValue, Qt::Key_Space);
  EXPECT_EQ(at(10, 8), 12.5f);
  EXPECT_EQ(DMPCentreX, 11);
  EXPECT_EQ(at(11, 8), 0.0f);
  EXPECT_EQ(shodmpWinStr(w->DMPValue->text()), "0");
  // Two more entries: the repeated 12.5 at (10, 8) and the 0 written at (11, 8).
  EXPECT_EQ(undoCount(), 7);
  // Enter goes to the start of the row below.
  key(w->DMPValue, Qt::Key_Return);
  EXPECT_EQ(DMPCentreX, 1);
  EXPECT_EQ(DMPCentreY, 7);
  EXPECT_EQ(at(1, 7), 0.0f);
  // Space in the last column and Enter in the bottom row write but do not move.
  key(w->DMPValue, Qt::Key_PageDown);
  EXPECT_EQ(DMPCentreX, 20);
  EXPECT_EQ(DMPCentreY, 1);
  w->DMPValue->setCursorPosition(1);
  QTest::keyClicks(w->DMPValue, "7");
  EXPECT_EQ(shodmpWinStr(w->DMPValue->text()), "7");
  key(w->DMPValue, Qt::Key_Space);
  key(w->DMPValue, Qt::Key_Return);
  EXPECT_EQ(DMPCentreX, 20);
  EXPECT_EQ(DMPCentreY, 1);
  EXPECT_EQ(at(20, 1), 7.0f);
  EXPECT_EQ(shodmpWinStr(w->DMPValue->text()), "7");
  // The box keeps 16 characters, read before the cut.
  w->DMPValue->setText(QStringLiteral("1234567890,123456789"));
  EXPECT_EQ(shodmpWinStr(w->DMPValue->text()), "1234567890,12345");
  // The value is parsed from all 20 characters before the box cuts the text to 16. It is compared
  // within float rounding because a float keeps only about seven significant digits.
  EXPECT_FLOAT_EQ(w->CurrentValue, 1234567890.123456789f);
  // Unreadable typing falls back to the last valid text.
  w->DMPValue->setText(QStringLiteral("12x"));
  EXPECT_EQ(shodmpWinStr(w->DMPValue->text()), "1234567890,12345");
  // Undo the whole list: the image is as before.
  while (undoCount() > 0) w->Rückgängig_Click();
  for (int y = 1; y <= 16; ++y)
    for (int x = 1; x <= 20; ++x) ASSERT_EQ(at(x, y), pixel(x, y, 1)) << x << "," << y;
}

TEST_F(DumpWindow, DumpModeReadsWritesAndNegates) {
  open();
  w->DMPLesen_Click();
  EXPECT_EQ(w->CurrentValue, 1008.0f);
  EXPECT_EQ(shodmpWinStr(w->DMPValue->text()), "1008");
  w->DMPInvertieren_Click();
  EXPECT_EQ(w->CurrentValue, -1008.0f);
  EXPECT_EQ(shodmpWinStr(w->DMPValue->text()), "-1008");
  EXPECT_EQ(undoCount(), 0);  // nothing written in Dump mode
  w->Links_Click();
  // Links moves to (9, 8), and the write puts -1008 there even in Dump mode; undo then brings back
  // pixel(9, 8, 1) = 908.
  w->DMPSchreiben_Click();
  EXPECT_EQ(at(9, 8), -1008.0f);
  EXPECT_EQ(undoCount(), 1);
  EXPECT_EQ(w->PixelsEdited, -1);
  w->Rückgängig_Click();
  EXPECT_EQ(at(9, 8), 908.0f);
  EXPECT_EQ(undoCount(), 0);
  w->Rückgängig_Click();  // nothing at 0
  EXPECT_EQ(undoCount(), 0);
}

TEST_F(DumpWindow, PaintModePaintsEveryShow) {
  open();
  w->SchrittweitenScroll->setValue(5);
  w->DMPValue->setText(QStringLiteral("3"));
  // Step 5 and value 3 are set before the switch; Paint mode forces the step back to 1 and
  // disables the bar.
  w->PaintEin_Click();
  EXPECT_EQ(w->StepWidth, 1);
  EXPECT_FALSE(w->SchrittweitenScroll->isEnabled());
  EXPECT_EQ(shodmpWinStr(w->Hilfstext->text()),
            "Paintmode: Pfeiltasten malen mit aktuellem Wert.  Ziffern/Minus/Dezimalpunkt/<BS> ändern aktuellen Wert.");
  EXPECT_EQ(undoCount(), 0);  // switching does not show
  // Each arrow move paints the current value at the new centre and records it, so the starting
  // pixel (10, 8) keeps 1008.
  key(w, Qt::Key_Right);
  key(w, Qt::Key_Right);
  EXPECT_EQ(at(11, 8), 3.0f);
  EXPECT_EQ(at(12, 8), 3.0f);
  EXPECT_EQ(at(10, 8), 1008.0f);
  EXPECT_EQ(undoCount(), 2);
  // A row shift's undo ends with the paint step at the restored centre.
  w->PLöschen_Click();
  EXPECT_EQ(undoCount(), 4);  // the marker, then the paint of the shift's show
  w->Rückgängig_Click();      // the paint
  w->Rückgängig_Click();      // the deletion: a row shift, then one new paint entry
  EXPECT_EQ(undoCount(), 3);
  EXPECT_EQ(at(12, 8), 3.0f);
  // Column 13 holds its own value again, so the undone deletion restored the row to the right of
  // the centre.
  EXPECT_EQ(at(13, 8), pixel(13, 8, 1));
  // Back to Dump: the step bar is enabled again and keeps its position.
  w->DumpEin_Click();
  EXPECT_TRUE(w->SchrittweitenScroll->isEnabled());
  EXPECT_TRUE(w->DMPLesen->isEnabled());
  EXPECT_EQ(w->StepWidth, 1);
}

TEST_F(DumpWindow, RowShiftsAndTheirUndoAcrossBands) {
  open();
  DMPCentreX = 5;
  // Deleting at x = 5 shifts row 8 left in every band, through the margin up to column 35. Column
  // 36 (20 + 16) keeps its value.
  w->PLöschen_Click();
  EXPECT_EQ(undoCount(), 1);
  // Instead of a pixel value, the entry holds kDMPMarkerDeleted, and undo turns this marker into
  // the opposite row shift.
  EXPECT_EQ(w->undo->UndoValue[0], kDMPMarkerDeleted);
  for (int b = 1; b <= 2; ++b) {
    EXPECT_EQ(at(5, 8, b), pixel(6, 8, b));
    EXPECT_EQ(at(35, 8, b), pixel(36, 8, b));
    EXPECT_EQ(at(36, 8, b), pixel(36, 8, b));
  }
  w->Rückgängig_Click();
  for (int b = 1; b <= 2; ++b) {
    EXPECT_EQ(at(5, 8, b), pixel(4, 8, b));  // a copy of the left neighbour
    EXPECT_EQ(at(6, 8, b), pixel(6, 8, b));
  }
  w->PEinfügen_Click();
  EXPECT_EQ(w->undo->UndoValue[0], kDMPMarkerInserted);
  w->Rückgängig_Click();
  EXPECT_EQ(at(35, 8), pixel(35, 8, 1));
  EXPECT_EQ(at(36, 8), pixel(35, 8, 1));  // the last margin column holds column ImgXXXX + 15
  // A pixel whose old value equals a marker is undone as a row shift.
  RMMat[0].at(3, 2, 1) = kDMPMarkerInserted;
  DMPCentreX = 3;
  DMPCentreY = 2;
  w->DMPValue->setText(QStringLiteral("1"));
  w->DMPSchreiben_Click();
  EXPECT_EQ(at(3, 2), 1.0f);
  w->Rückgängig_Click();
  // The old value equals the inserted marker, so undo deletes at (3, 2). Column 4's value 402
  // moves in, rather than kDMPMarkerInserted coming back.
  EXPECT_EQ(at(3, 2), pixel(4, 2, 1));
  // An entry of another band is restored in its own band; DMPBand stays.
  DMPCentreX = 7;
  DMPCentreY = 7;
  // The write goes to band 2, and band 1 is selected before the undo, so the entry must carry its
  // own band.
  w->BandScroll->setValue(2);
  w->DMPSchreiben_Click();
  w->BandScroll->setValue(1);
  w->Rückgängig_Click();
  EXPECT_EQ(DMPBand, 1);
  EXPECT_EQ(at(7, 7, 2), pixel(7, 7, 2));
}

TEST_F(DumpWindow, UndoListLimitsInTheWindow) {
  open();
  w->DMPValue->setText(QStringLiteral("5"));
  // Recording at 3992 warns with 103 places left.
  w->undo->UndoCount = 3991;
  h->answerBox("Dump/Edit", kIdOK);
  w->DMPSchreiben_Click();
  ASSERT_EQ(h->boxes().size(), 1u);
  EXPECT_EQ(h->boxes()[0].prompt, QFSHODMPUndoWarning(103));
  EXPECT_EQ(shodmpWinStr(w->Undotext->text()), "3992");
  // A step down to exactly 4000 warns the painter.
  w->undo->UndoCount = 4001;
  h->answerBox("Dump-Malstift", kIdOK);
  w->Rückgängig_Click();
  EXPECT_EQ(h->boxes().back().prompt, "Rückgängigpuffer ist fast voll. Bitte aufhören zu malen. Sonst wirds Mist.");
  EXPECT_EQ(undoCount(), 4000);
  // From 4093 on no undo; Alles Undo and Abbrechen report the overflow.
  w->undo->UndoCount = 4093;
  h->answerBox("Dump/Edit", kIdOK, 3);
  w->Rückgängig_Click();
  EXPECT_EQ(h->boxes().back().prompt, "Puffer ist übergelaufen. Undo geht nicht mehr.");
  EXPECT_EQ(undoCount(), 4093);
  w->AllesUndo_Click();
  EXPECT_EQ(DMPUndoOutcome, "OVER");
  w->Abbrechen_Click();
  EXPECT_EQ(hf.text2.text(), "Abbrechen unmöglich, da Rückgängigpuffer-Überlauf.");
  EXPECT_TRUE(QFSHODMPForm.isLoaded());
}

TEST_F(DumpWindow, AllesUndoAndAbbrechen) {
  open();
  w->DMPValue->setText(QStringLiteral("5"));
  w->DMPSchreiben_Click();
  w->Rechts_Click();
  w->DMPSchreiben_Click();
  // Answering No to the confirmation keeps every edit: the outcome is ABORT and (11, 8) still
  // holds 5.
  h->answerBox("Sicherheitsabfrage", kIdNo);
  w->AllesUndo_Click();
  EXPECT_EQ(h->boxes().back().defaultButton, 2);
  EXPECT_EQ(h->boxes().back().prompt, "Wirklich alles Editierte verwerfen?");
  EXPECT_EQ(DMPUndoOutcome, "ABORT");
  EXPECT_EQ(at(11, 8), 5.0f);
  h->answerBox("Sicherheitsabfrage", kIdNo);
  key(w, Qt::Key_Escape);  // Abbrechen answered No keeps the window and the edits
  EXPECT_TRUE(QFSHODMPForm.isLoaded());
  EXPECT_EQ(at(10, 8), 5.0f);
  // Yes undoes both writes, sets the outcome to OK and closes the window. GLBPixelsChanged stays 0
  // because the image is as before.
  h->answerBox("Sicherheitsabfrage", kIdYes);
  w->Abbrechen_Click();
  EXPECT_EQ(DMPUndoOutcome, "OK");
  EXPECT_EQ(at(10, 8), 1008.0f);
  EXPECT_EQ(at(11, 8), 1108.0f);
  EXPECT_FALSE(QFSHODMPForm.isLoaded());
  EXPECT_EQ(GLBPixelsChanged, 0);
  ASSERT_EQ(hf.shownStores.size(), 1u);  // by Alles Undo; the closing finds an empty list
}

TEST_F(DumpWindow, ClosingPassesTheChangeOn) {
  open();
  // Closing without edits neither shows store 0 nor sets GLBPixelsChanged.
  w->Schliessen_Click();
  EXPECT_TRUE(hf.shownStores.empty());
  EXPECT_EQ(GLBPixelsChanged, 0);
  flushDeletes();
  open();
  w->DMPValue->setText(QStringLiteral("5"));
  w->DMPSchreiben_Click();
  // Closing through the close box after a write shows store 0 once and sets GLBPixelsChanged to
  // -1.
  w->close();  // the close box
  EXPECT_FALSE(QFSHODMPForm.isLoaded());
  EXPECT_EQ(hf.shownStores.size(), 1u);
  EXPECT_EQ(GLBPixelsChanged, -1);
  // The centre and band outlive the window; mode and undo list start afresh.
  flushDeletes();
  open();
  EXPECT_EQ(DMPCentreX, 10);
  EXPECT_EQ(undoCount(), 0);
  EXPECT_EQ(w->Mode, "DUMP");
}

TEST_F(DumpWindow, ReadOnlyFlagAndRunningCommandsStopEveryWrite) {
  open();
  w->DMPValue->setText(QStringLiteral("5"));
  w->PaintEin_Click();
  DMPEditMode = 0;  // another opener asked for the read-only dump
  // DMPEditMode is read again when a button is used. With 0, the mode switch, the write and both
  // row shifts are refused: the mode stays PAINT and nothing is recorded.
  w->EditEin_Click();
  w->DMPSchreiben_Click();
  w->PEinfügen_Click();
  w->PLöschen_Click();
  EXPECT_EQ(w->Mode, "PAINT");
  EXPECT_EQ(undoCount(), 0);
  w->DumpEin_Click();
  EXPECT_EQ(shodmpWinStr(w->Hilfstext->text()),
            "Schreibgeschützter Dumpmode:  Pfeiltasten bewegen Bild. <Pos1> <BildAuf> <BildAb> <Ende> steuern die "
            "Bildecken an. Bildänderung nicht möglich.");
  EXPECT_FALSE(w->DMPSchreiben->isEnabled());
  // Abbrechen refused: the window stays with its edits and change flag.
  w->Abbrechen_Click();
  EXPECT_TRUE(QFSHODMPForm.isLoaded());
  DMPEditMode = -1;
  // While a command runs, nothing is written or recorded.
  w->PaintEin_Click();
  // GLBProcessFlag -1 marks a running command. During it, a paint move, a write, a row shift and
  // Alles Undo change nothing, and Alles Undo reports ABORT.
  GLBProcessFlag = -1;
  w->Rechts_Click();
  w->DMPSchreiben_Click();
  w->PLöschen_Click();
  w->AllesUndo_Click();
  EXPECT_EQ(DMPUndoOutcome, "ABORT");
  EXPECT_EQ(undoCount(), 0);
  // Row 8 is checked across its whole margin, from -15 to 36, in case a refused row shift moved
  // anything.
  for (int x = -15; x <= 36; ++x) EXPECT_EQ(at(x, 8), pixel(x, 8, 1));
  GLBProcessFlag = 0;
}

TEST_F(DumpWindow, UndoEntriesOutsideASmallerImageAreSkipped) {
  open();
  DMPCentreX = 18;
  DMPCentreY = 14;
  w->DMPValue->setText(QStringLiteral("5"));
  w->DMPSchreiben_Click();
  w->PLöschen_Click();
  // Store 0 now holds 4 x 4 pixels, so both undo entries, at (18, 14) and in row 14, fall outside
  // it. They are popped without writing, and the centre is clamped into the new bounds.
  image(4, 4, 1);  // store 0 replaced meanwhile
  w->Rückgängig_Click();
  w->Rückgängig_Click();
  EXPECT_EQ(undoCount(), 0);
  for (int y = -15; y <= 20; ++y)
    for (int x = -15; x <= 20; ++x) ASSERT_EQ(at(x, y), pixel(x, y, 1));
  EXPECT_LE(DMPCentreX, 4);
}

TEST_F(DumpWindow, ShowingModelessAndModal) {
  DMPEditMode = 0;
  // A modeless show with mode 0 opens the read-only form. A second modeless show with mode -1 only
  // activates it and keeps the caption.
  QFSHODMPShow(false);
  QFSHODMP* first = QFSHODMPForm.get();
  EXPECT_EQ(shodmpWinStr(first->windowTitle()), "QUOREL - Dump");
  DMPEditMode = -1;
  QFSHODMPShow(false);  // only activates
  EXPECT_EQ(QFSHODMPForm.get(), first);
  EXPECT_EQ(shodmpWinStr(first->windowTitle()), "QUOREL - Dump");
  // A modal request closes the open window and opens it in the form asked for now.
  std::string caption;
  // The modal show runs its own event loop and does not return until the window closes. The
  // zero-delay timer fires inside that loop, checks the new caption and closes the window so the
  // call can return.
  QTimer::singleShot(0, [&] {
    QFSHODMP* m = QFSHODMPForm.get();
    caption = shodmpWinStr(m->windowTitle());
    EXPECT_TRUE(m->isModal());
    m->Schliessen_Click();
  });
  QFSHODMPShow(true);
  EXPECT_EQ(caption, "Quorel - Dump/Edit");
  EXPECT_FALSE(QFSHODMPForm.isLoaded());
}

TEST_F(DumpWindow, ResizeLaysOutAboveSixThousandTwips) {
  open();
  const int Tw = w->T->width(), Th = w->T->height(), top = w->Hilfstext->y();
  w->resize(300, 300);  // 4500 twips: nothing moves
  w->Form_Resize();
  EXPECT_EQ(w->T->width(), Tw);
  EXPECT_EQ(w->T->height(), Th);
  EXPECT_EQ(w->Hilfstext->y(), top);
  OPTPicDesTy2 = 0;
  w->resize(1200, 700);
  w->Form_Resize();
  const QRect g = w->frameGeometry();
  // Above 6000 twips, each size is the frame size in twips (15 per pixel) less a margin, converted
  // back by forms::tw. For example, a frame 1200 pixels wide gives T 18000 - 360 = 17640 twips.
  EXPECT_EQ(w->T->width(), forms::tw(g.width() * 15 - 360));
  EXPECT_EQ(w->T->height(), forms::tw(g.height() * 15 - 2200));
  EXPECT_EQ(w->HScroll1->y(), forms::tw(g.height() * 15 - 800));
  EXPECT_EQ(w->Hilfstext->width(), forms::tw(g.width() * 15 - 2450));
}

}  // namespace
