// The main window's resize handling, timers, image information and the
// display driven through the window.
#include <QEvent>
#include <QLabel>
#include <QObject>
#include <QProgressBar>
#include <QRect>
#include <QScreen>
#include <QScrollBar>
#include <QSize>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/HP.h"
#include "core/ui/QFINIT.h"
#include "menus/QFPRINTE.h"
#include "platform/dialogs.h"
#include "platform/fault.h"
#include "platform/settings.h"
#include "tests/qt_print.h"
#include "tests/ui/HF_fixture.h"
#include "ui/QFSHOOPT.h"
#include "ui/QFSHOTXT.h"

namespace {

// Tests the main window through a fixture that starts it, clears the recorded message boxes, and
// watches the two status boxes. Each time Text1Box's text becomes "DONE", `renders` goes up by
// one, and every Text2Box text is kept in `status`. The tests drive resizing through normalSize or
// Form_Resize, call the two timer handlers directly, and fill the image information with
// PICShoImageInfo and the display with PICShoStore. They then check the globals, labels and pixels
// that these calls leave. TearDown puts back the palette, change, read-only and undo flags and the
// border option, so one test's settings never reach the next.
class HFWindow : public HFTest {
 protected:
  void SetUp() override {
    HFTest::SetUp();
    start();
    h->clearRecords();
    // The tests read `renders` as the number of renders, so a test expecting no render checks that
    // it stays 0.
    QObject::connect(w->Text1Box, &QLineEdit::textChanged, [this](const QString& t) { renders += t == "DONE"; });
    QObject::connect(w->Text2Box, &QLineEdit::textChanged,
                     [this](const QString& t) { status.push_back(t.toStdString()); });
  }
  void TearDown() override {
    PLTPaletteActive = PLTRedrawRequest = 0;
    GLBPixelsChanged = GLBHeaderChanged = GLBReadOnly = GLBUndoValid = 0;
    GLBNoUndoCount = 0;
    // BorderAllowanceByOption and RowOffsetOptionPutsTheViewIntoTheBottomRows change OPTPicDesTy2.
    // Option 1 gives the 180-twip border the resize tests count on.
    OPTPicDesTy2 = 1;
    HFTest::TearDown();
  }
  // With `quiet` set, the display skips its status message, as WideImageLowersTheZoomWithAMessage
  // shows for the lowered zoom.
  void show(int32_t store, bool quiet = false) {
    w->PICShoStore(store, quiet);
  }
  void info(int32_t store) { w->PICShoImageInfo(store); }
  std::string label(QLabel* l) const { return l->text().toStdString(); }
  int renders = 0;
  std::vector<std::string> status;
};

// ---- resize ---------------------------------------------------------------------------

// The window grows to 768 x 256 pixels where the screen has that room; on a
// narrower screen (a 1366-pixel laptop screen at twice the scale: 683
// logical pixels) to the screen's width. Offscreen windows have no frame.
TEST_F(HFWindow, SmallNormalWindowGrowsToTheMinimum) {
  const int least = std::min(768, w->screen()->availableGeometry().width());
  normalSize(500, 200);
  EXPECT_EQ(w->frameGeometry().width(), least);
  EXPECT_EQ(w->frameGeometry().height(), 256);
  // 84 = (180 + 1080) / 15 and 196 = (180 + 2760) / 15: the 180-twip border of option 1 plus the
  // window's twip allowances, at 15 twips per pixel. A 768 x 256 window thus leaves an area of 684
  // x 60.
  EXPECT_EQ(PICAreaWidth, least - 84);
  EXPECT_EQ(PICAreaHeight, 256 - 196);
  EXPECT_EQ(text(w->Text2Box), "Neue Fenstergröße: " + std::to_string(least) + " x 256 (15 x 15 Twips per Pixel)");
  // The scroll bars and the status row follow the area.
  EXPECT_EQ(w->VScroll1->x(), w->Picture1->x() + PICAreaWidth + 3);
  EXPECT_EQ(w->HScroll1->y(), w->Picture1->y() + PICAreaHeight + 3);
  EXPECT_EQ(w->Text2Box->y(), w->Picture1->y() + PICAreaHeight + 30);
  // The progress bar's right edge sits at the status box's left edge plus the area width, so the
  // bar ends where the picture area ends.
  EXPECT_EQ(w->ProgressBar1Box->x() + w->ProgressBar1Box->width(), w->Text2Box->x() + PICAreaWidth);
}

// The status row names the size the window has, in every state and on every
// screen, also where that is less than the 768 x 256 it takes given room.
TEST_F(HFWindow, NewSizeTextNamesTheWindowsOwnSize) {
  const QSize area = w->screen()->availableGeometry().size();
  const int least = std::min(768, area.width());
  struct Case {
    const char* what;
    QSize request, size;  // the outer size asked for (none: maximised), the one the window has
  } cases[] = {{"maximised", {}, area},
               {"normal, too small", {600, 300}, {least, 300}},
               {"normal, large enough", {1000, 900}, {1000, 900}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A default QSize is empty and marks the maximised case. Maximising does not go through
    // normalSize, so Form_Resize is called after the window settles, to write the status text for
    // the new size.
    if (c.request.isEmpty()) {
      w->showMaximized();
      settle();
      w->Form_Resize();
    } else {
      normalSize(c.request.width(), c.request.height());
    }
    EXPECT_EQ(w->frameGeometry().size(), c.size);
    EXPECT_EQ(text(w->Text2Box), "Neue Fenstergröße: " + std::to_string(c.size.width()) + " x " +
                                     std::to_string(c.size.height()) + " (15 x 15 Twips per Pixel)");
  }
}

// Every frame the window has, as each move and resize of it lands.
struct FramesSeen : QObject {
  // The filter is installed on the window itself, so it sees the window's own Move and Resize
  // events, not those of its children.
  explicit FramesSeen(QWidget* window) : window(window) { window->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Move || e->type() == QEvent::Resize) frames.push_back(window->frameGeometry());
    // Returning false lets every event go on to the window unchanged. The filter only records.
    return false;
  }
  QWidget* window;
  std::vector<QRect> frames;
};

// Made narrower than its least width by the user and taller than the area
// (a laptop screen at twice the scale, a low screen), the window grows to
// its least width where its frame lies inside across, and keeps the user's
// height: no frame on the way has its top above the area or its left edge
// left of it. The window frames of the offscreen screens count.
TEST_F(HFWindow, ATallWindowGrownToItsLeastWidthKeepsItsFrameBelowTheAreasTop) {
  const QRect area = w->screen()->availableGeometry();
  const int least = std::min(768, area.width());
  for (const QSize user : {QSize(600, 400), QSize(640, 480)}) {
    SCOPED_TRACE(std::to_string(user.width()) + " x " + std::to_string(user.height()));
    FramesSeen seen(w.get());
    normalSize(user.width(), user.height());
    ASSERT_FALSE(seen.frames.empty());
    EXPECT_EQ(seen.frames.back().size(), QSize(least, user.height()));
    // Every recorded frame must start inside the area. Its right edge must also lie inside, unless
    // the frame is wider than the whole area and cannot fit.
    for (const QRect& f : seen.frames)
      EXPECT_TRUE(f.top() >= area.top() && f.left() >= area.left() &&
                  (f.width() > area.width() || f.right() <= area.right()))
          << testing::PrintToString(f) << " in " << testing::PrintToString(area);
  }
}

TEST_F(HFWindow, BorderAllowanceByOption) {
  struct Case {
    int option, twips;
  } cases[] = {{1, 180}, {11, 180}, {2, 0}, {12, 0}, {3, 120}, {4, 150}, {5, 180}, {6, 210},
               {7, 240}, {8, 300}, {9, 90}, {19, 90}, {10, 0}, {20, 0}};
  for (const Case& c : cases) {
    // Both outputs start at -1, so an option for which QRLBorderWidth sets nothing fails the check
    // instead of passing on a stale value.
    int32_t width = -1, mode = -1;
    QRLBorderWidth(c.option, width, mode);
    // The table shows options 11 to 20 giving the same widths as 1 to 10, e.g. 11 and 1 give 180,
    // and 19 and 9 give 90.
    EXPECT_EQ(width, c.twips) << c.option;
  }
  OPTPicDesTy2 = 8;
  normalSize(1000, 900);
  // Option 8 gives 300 twips: 1000 - 1380 / 15 = 908 wide, and 900 - 3060 / 15 = 696 high.
  EXPECT_EQ(PICAreaWidth, 1000 - (300 + 1080) / 15);
  EXPECT_EQ(PICAreaHeight, 900 - (300 + 2760) / 15);
}

TEST_F(HFWindow, MinimisedWindowDoesNothing) {
  w->showMinimized();
  settle();
  // A sentinel text: if it survives, the minimised resize wrote no status and, with `renders` at
  // 0, drew nothing.
  w->Text2().setText("vorher");
  renders = 0;
  w->Form_Resize();
  EXPECT_EQ(text(w->Text2Box), "vorher");
  EXPECT_EQ(renders, 0);
}

// ---- timers ---------------------------------------------------------------------------

TEST_F(HFWindow, Timer1ReplacesALostAccumulator) {
  // An empty matrix stands for an accumulator that failed to load. Timer1 builds a 2 x 2 FIXPOINT
  // image with one band in its place.
  RMMat[0] = ImageMatrix();
  w->Timer1_Timer();
  EXPECT_EQ(RMHeader[0].ImgXXXX.lo, 2);
  EXPECT_EQ(RMHeader[0].ImgYYYY.lo, 2);
  EXPECT_EQ(RMHeader[0].ImgNofB.lo, 1);
  EXPECT_EQ(RMHeader[0].ImgDTyp.trimmed(), "FIXPOINT");
  // The scan runs over a band around the 2 x 2 image, so the check covers both the four cells at
  // 64 and the zeros outside columns and rows 1..2.
  for (int y = -15; y <= 18; ++y)
    for (int x = -15; x <= 18; ++x)
      EXPECT_EQ(RMMat[0].at(x, y, 1), (x >= 1 && x <= 2 && y >= 1 && y <= 2) ? 64.0f : 0.0f) << x << "," << y;
  EXPECT_EQ(RMOccupied[0], -1);
  EXPECT_EQ(RMFileName[0], "<Ersatzbild nach Ladefehler>");
  EXPECT_EQ(text(w->TextDatei), "<Ersatzbild nach Ladefehler>");
  EXPECT_EQ(renders, 1);
  EXPECT_EQ(display(4, 4), 0xFFBFBFBFu);  // 255 - 64
}

TEST_F(HFWindow, Timer1SwitchesTheStoreButtons) {
  // The RM flags use -1 for true and 0 for false. Store 0 counts as occupied without being set
  // here.
  RMOccupied[5] = -1;
  w->Timer1_Timer();
  EXPECT_TRUE(w->ShowRegShowsOccupied(5));
  EXPECT_FALSE(w->ShowRegShowsOccupied(6));
  EXPECT_TRUE(w->ShowRegShowsOccupied(0));
  RMOccupied[5] = 0;
  w->Timer1_Timer();
  EXPECT_FALSE(w->ShowRegShowsOccupied(5));
}

TEST_F(HFWindow, Timer1RedrawsForTheDrawingToolsOnlyWithThePaletteOpen) {
  PLTRedrawRequest = -1;
  PLTPaletteActive = 0;
  w->Timer1_Timer();
  // With the palette closed the request stays pending and nothing is drawn. Opening the palette
  // lets the next tick clear it and render once.
  EXPECT_EQ(PLTRedrawRequest, -1);
  EXPECT_EQ(renders, 0);
  PLTPaletteActive = -1;
  w->Timer1_Timer();
  EXPECT_EQ(PLTRedrawRequest, 0);
  EXPECT_EQ(renders, 1);
}

TEST_F(HFWindow, Timer2CountsAndClearsTheBrushGuards) {
  PLTBrushDotBusy = PLTBrushGenBusy = -1;
  const double before = QRLTicks;
  w->Timer2_Timer();
  // Each Timer2 tick adds exactly one to QRLTicks and clears both brush guards, whatever they were
  // before.
  EXPECT_EQ(QRLTicks, before + 1);
  EXPECT_EQ(PLTBrushDotBusy, 0);
  EXPECT_EQ(PLTBrushGenBusy, 0);
}

// ---- image information ---------------------------------------------------------------------

TEST_F(HFWindow, ImageInfoOfTheDefaultAccumulator) {
  info(0);
  EXPECT_EQ(text(w->RMName), "0");
  EXPECT_TRUE(w->RMName->isEnabled());
  // 800 x 600 with three bands is the default accumulator. The size in megabytes is 800 x 600 x 3
  // x 4 / 1048576 = 5.4932.
  EXPECT_EQ(text(w->TextBildgröße), "800 x 600");
  EXPECT_EQ(text(w->TextNaturgröße), "800,00 E x 600,00 E");
  EXPECT_EQ(text(w->TextSWPosition), "1,00 E  1,00 E");
  EXPECT_EQ(text(w->TextKartenauflösung), "100,0  100,0");
  EXPECT_EQ(text(w->TextNofB), "III");
  EXPECT_EQ(text(w->TextRadType), "RGB     ");
  EXPECT_EQ(text(w->TextDatenformat), "Fixpoint");
  EXPECT_EQ(text(w->TextMBNetto), "5,4932");
  EXPECT_EQ(text(w->TextBLev), "255,00");
  EXPECT_EQ(text(w->TextWLev), "0,00");
  EXPECT_EQ(text(w->TextDatei), "<Noch keine Datei geöffnet>");
  EXPECT_EQ(label(w->LabGeändert), "Bildsicherung unnötig.");
  EXPECT_EQ(label(w->LabGeschützt), "Kein Dateiname vorhanden.");
  EXPECT_EQ(label(w->LabRestorable), "Rückgängig unmöglich.");
}

TEST_F(HFWindow, ImageInfoStateLabels) {
  struct Changed {
    int16_t px, hd;
    const char* caption;
  } changed[] = {{-1, -1, "Bild ist zu sichern."},
                 {-1, 0, "Bilddaten sind zu sichern."},
                 {0, -1, "Bildkopf ist zu sichern."},
                 {0, 0, "Bildsicherung unnötig."}};
  for (const Changed& c : changed) {
    // Pixels and header changed give "Bild"; either one alone names the part to save; neither
    // gives "unnötig".
    GLBPixelsChanged = c.px;
    GLBHeaderChanged = c.hd;
    info(0);
    EXPECT_EQ(label(w->LabGeändert), c.caption);
  }
  struct Protected {
    int16_t readOnly;
    const char* name;
    const char* caption;
  } prot[] = {{0, "a.fix", "Datei schreibbar."},
              {-1, "a.fix", "Datei geschützt."},
              {-1, "<Noch keine Datei geöffnet>", "Kein Dateiname vorhanden."},
              {0, "<x>", "Kein Dateiname vorhanden."}};
  for (const Protected& p : prot) {
    GLBReadOnly = p.readOnly;
    RMFileName[0] = p.name;
    info(0);
    EXPECT_EQ(label(w->LabGeschützt), p.caption);
  }
  struct Undo {
    int16_t valid;
    int32_t count;
    const char* caption;
  } undo[] = {{-1, 0, "Rückgängig möglich."},
              {-1, -3, "Rückgängig möglich."},
              {-1, 2, "Rückgängig vorgemerkt."},
              {0, 0, "Rückgängig unmöglich."},
              {0, 1, "Rückgängig hintergrundaktiv."}};
  for (const Undo& u : undo) {
    GLBUndoValid = u.valid;
    GLBNoUndoCount = u.count;
    info(0);
    EXPECT_EQ(label(w->LabRestorable), u.caption);
  }
}

TEST_F(HFWindow, ImageInfoOfOtherStores) {
  RMHeader[5] = RMHeader[0];
  RMOccupied[5] = -1;
  RMFileName[5] = "<Noch keine Datei geöffnet>";
  info(5);
  EXPECT_EQ(text(w->RMName), "5");
  EXPECT_TRUE(w->RMName->isEnabled());
  EXPECT_EQ(text(w->TextBildgröße), "800 x 600");
  EXPECT_EQ(text(w->TextNofB), "III");
  // For stores other than 0 the file name is wrapped in angle brackets, and the three state labels
  // stay empty.
  EXPECT_EQ(text(w->TextDatei), "<<Noch keine Datei geöffnet>>");
  EXPECT_EQ(label(w->LabGeändert), "");
  EXPECT_EQ(label(w->LabGeschützt), "");
  EXPECT_EQ(label(w->LabRestorable), "");
  RMOccupied[5] = 0;
  info(5);
  // A free store leaves its number box disabled.
  EXPECT_FALSE(w->RMName->isEnabled());
}

TEST_F(HFWindow, ImageInfoDataTypesAndLargeSizes) {
  struct Case {
    const char* type;
    const char* text;
  } cases[] = {{"fixpoint", "Fixpoint"}, {"BYTE", "Byte"},     {"Void", "Void"},     {"BINARY", "Binary"},
               {"NONARY", "Nonary"},     {"CHAR", "Char"},     {"SHORT", "Short"},   {"RELIEF", "Relief"},
               {"TETRA", "Tetrabyte"},   {"INTEGER", "Integer"}, {"SINGLE", "Single"}, {"OCTABYTE", "Octabyte"},
               {"LONG", "Long"},         {"CURRENCY", "Currency"}, {"DOUBLE", "Double"}, {"COMPLEX", "Complex"},
               {"BIT", "??????"},        {"", "??????"}};
  RMHeader[7] = RMHeader[0];
  for (const Case& c : cases) {
    RMHeader[7].ImgDTyp = c.type;
    info(7);
    EXPECT_EQ(text(w->TextDatenformat), c.text) << c.type;
  }
  RMHeader[7].ImgXXXX.lo = 262144;
  RMHeader[7].ImgYYYY.lo = 262144;
  RMHeader[7].ImgNofB.lo = 32;
  info(7);
  // 262144 x 262144 x 32 bands x 4 bytes / 1048576 = 8388608, so large sizes keep four decimals
  // without losing digits.
  EXPECT_EQ(text(w->TextMBNetto), "8388608,0000");
}

TEST_F(HFWindow, StoreNumbersOutsideTheTables) {
  w->Picture1->hide();
  // An out-of-range store for the display makes the picture visible but renders nothing. For the
  // information it throws RuntimeFault at 32 and at -1.
  show(40);
  EXPECT_FALSE(w->Picture1->isHidden());
  EXPECT_EQ(renders, 0);
  show(-1);
  EXPECT_EQ(renders, 0);
  EXPECT_THROW(info(32), platform::RuntimeFault);
  EXPECT_THROW(info(-1), platform::RuntimeFault);
}

TEST_F(HFWindow, ImageInfoRestsWhileRenderingIsOff) {
  w->TextBildgröße->setText("alt");
  PICRenderEnabled = 0;
  info(0);
  // With rendering off, PICShoImageInfo leaves every box as it was. The flag is set back to -1 for
  // the tests that follow.
  EXPECT_EQ(text(w->TextBildgröße), "alt");
  PICRenderEnabled = -1;
}

// ---- display through the window --------------------------------------------------------------

TEST_F(HFWindow, FreeStoreHidesThePicture) {
  RMOccupied[3] = 0;
  show(3);
  // Showing a free store hides the picture without rendering. Showing an occupied store makes it
  // visible again.
  EXPECT_TRUE(w->Picture1->isHidden());
  EXPECT_EQ(renders, 0);
  show(0);
  EXPECT_FALSE(w->Picture1->isHidden());
}

TEST_F(HFWindow, WideImageLowersTheZoomWithAMessage) {
  uint8_t nob = 1;
  int32_t X = 20000, Y = 100;
  FIXHdrInit(RMHeader[0], X, Y, nob, 1, "FIXPOINT");
  RMMat[0].redimImage(X, Y, 1);
  // Rendering is off while the scale bar is set, so the change itself does not render or write a
  // status text before the measured show.
  PICRenderEnabled = 0;
  w->ScaleScroll1->setValue(2);
  PICRenderEnabled = -1;
  status.clear();
  show(0);
  EXPECT_EQ(w->ScaleScroll1->value(), 1);
  // A zoom step of 2 does not fit 20000 columns. The display falls back to step 1, a zoom of 1.5,
  // and names 150,00% in the status.
  EXPECT_EQ(PICZoom, 1.5f);
  ASSERT_FALSE(status.empty());
  EXPECT_EQ(status.front(), "20032 Zeilen/Spalten ... Vergrößerung nur bis 150,00% möglich");
  // Quiet: the same picture, no message.
  PICRenderEnabled = 0;
  w->ScaleScroll1->setValue(2);
  PICRenderEnabled = -1;
  status.clear();
  show(0, true);
  EXPECT_EQ(w->ScaleScroll1->value(), 1);
  EXPECT_TRUE(status.empty());
}

TEST_F(HFWindow, RowOffsetOptionPutsTheViewIntoTheBottomRows) {
  normalSize(1000, 900);
  OPTPicDesTy2 = 6;
  show(0);
  EXPECT_EQ(PICRowOffset, 0);
  // Buffer row 4 (display row 4) is bitmap row 2044: sampled, white.
  const QImage& b = w->Picture1->bitmap;
  // ORing in 0xFF000000 sets the alpha byte, so only the red, green and blue parts are compared
  // with white.
  EXPECT_EQ(reinterpret_cast<const uint32_t*>(b.constScanLine(2044))[3] | 0xFF000000u, 0xFFFFFFFFu);
}

TEST_F(HFWindow, RenderFaultGoesToTheErrorReport) {
  // An empty matrix in an occupied store makes rendering fail. The fault reaches the
  // "Fehlerbehandlung" box, answered OK, and no render is counted.
  RMMat[2] = ImageMatrix();
  RMOccupied[2] = -1;
  h->answerBox("Fehlerbehandlung", platform::kIdOK);
  show(2);
  ASSERT_EQ(h->boxes().size(), 1u);
  EXPECT_NE(h->boxes()[0].prompt.find("Fehler bei Bild anzeigen"), std::string::npos);
  EXPECT_EQ(renders, 0);
  // Store 2 is freed again so the broken matrix is not left marked occupied.
  RMOccupied[2] = 0;
}

TEST_F(HFWindow, RenderingOffOnlyShowsThePicture) {
  w->Picture1->hide();
  PICRenderEnabled = 0;
  show(0);
  PICRenderEnabled = -1;
  EXPECT_FALSE(w->Picture1->isHidden());
  EXPECT_EQ(renders, 0);
}


// Closing the window goes through the save question and writes the settings;
// "Abbrechen" keeps the program running with nothing written.
TEST_F(HFWindow, CloseAsksForAChangedImageAndWritesTheSettings) {
  const std::string path = "hf_close_K.fix";
  writeFixFile(path, 4, 3, [](int x, int y) { return static_cast<float>(x + y); });
  RMFileName[0] = path;
  GLBReadOnly = 0;
  GLBPixelsChanged = -1;
  platform::SaveSetting("Options", "OptRelLigExp", "unchanged");

  h->answerBox("Quorel beenden", platform::kIdCancel);
  // Cancel refuses the close. The changed-pixels flag and the stored setting stay as they were.
  EXPECT_FALSE(w->close());
  EXPECT_EQ(h->boxes().back().prompt, "Ergebnis in Datei " + path + " speichern ...");
  EXPECT_EQ(GLBPixelsChanged, -1);
  EXPECT_EQ(platform::GetSetting("Options", "OptRelLigExp", ""), "unchanged");

  h->answerBox("Quorel beenden", platform::kIdNo);
  EXPECT_TRUE(w->close());
  // The lookup uses other letter cases than the write, so it passes only if setting names match
  // without regard to case.
  EXPECT_EQ(platform::GetSetting("options", "OPTRELLIGEXP", ""), std::to_string(OPTRelLigExp));
  std::remove(path.c_str());
}

// Closing the main window unloads every other window that is open.
TEST_F(HFWindow, CloseUnloadsTheOtherOpenWindows) {
  // With no changed pixels there is no save question, so the close may finish without any box.
  GLBPixelsChanged = 0;
  QFINITForm.get();
  QFPRINTEForm.get();
  QFSHOOPTForm.get();
  qfshotxt::TextWindowSetText("Protokoll");  // display mode: closes without a question
  ASSERT_TRUE(QFINITForm.isLoaded() && QFPRINTEForm.isLoaded() && QFSHOOPTForm.isLoaded() &&
              qfshotxt::TextWindowLoaded());

  EXPECT_TRUE(w->close());
  EXPECT_FALSE(QFINITForm.isLoaded());
  EXPECT_FALSE(QFPRINTEForm.isLoaded());
  EXPECT_FALSE(QFSHOOPTForm.isLoaded());
  EXPECT_FALSE(qfshotxt::TextWindowLoaded());
  EXPECT_TRUE(h->boxes().empty());
}

// In the test generation the close handling lets a fault through; the window
// reports it under its own name and keeps running.
TEST_F(HFWindow, CloseFaultInTheTestGenerationIsReportedByTheWindow) {
  GLBPixelsChanged = 0;
  // A plain file named like the settings folder makes creating that folder fail when the settings
  // are written on close.
  std::ofstream("hf_close_blocker") << "x";
  platform::settings::useFile("hf_close_blocker/Quorel.ini");  // its folder cannot be made
  GLBTestGeneration = -1;
  h->answerBox("Fehlerbehandlung", platform::kIdOK);
  const bool closed = w->close();
  // The globals and the settings store are put back before the assertions, so a failing ASSERT
  // cannot leave them set for later tests.
  GLBTestGeneration = 0;
  platform::settings::useMemory();
  std::remove("hf_close_blocker");

  EXPECT_FALSE(closed);
  ASSERT_EQ(h->boxes().size(), 1u);
  EXPECT_NE(h->boxes()[0].prompt.find("Fehler bei HF"), std::string::npos);
  // The window reports the fault itself, so after the report no fault is left pending in
  // HPPendingFault.
  EXPECT_EQ(HPPendingFault.Number, 0);
}

// ---- status lines under a flood of texts -------------------------------------------------

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
 public:
  int paints = 0;
  // Returning false leaves painting to the widget. The filter only counts.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
};

TEST_F(HFWindow, StatusTextsWrittenPerPixelRepaintOnlyEvery40Milliseconds) {
  for (QLineEdit* box : {w->Text2Box, w->Text1Box}) {
    PaintCounter counter;
    box->installEventFilter(&counter);
    // The same loop runs on both status boxes, each through its own StatusSink.
    platform::StatusSink& sink = box == w->Text2Box ? w->Text2() : w->Text1();
    std::vector<std::string> seen;
    auto c = QObject::connect(box, &QLineEdit::textChanged, [&](const QString& t) { seen.push_back(t.toStdString()); });
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 10000; ++i) {
      sink.setText("Zeile " + std::to_string(i));
      sink.refresh();
    }
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    // Processing the events delivers the repaint still pending after the loop, so the count
    // includes it.
    QApplication::processEvents();
    QObject::disconnect(c);
    box->removeEventFilter(&counter);
    // Every text was set, in order; the last one shows.
    ASSERT_EQ(seen.size(), 10000u);
    EXPECT_EQ(seen.front(), "Zeile 0");
    EXPECT_EQ(seen.back(), "Zeile 9999");
    EXPECT_EQ(box->text().toStdString(), "Zeile 9999");
    // One immediate repaint per 40 ms at most, plus the pending one.
    EXPECT_LE(counter.paints, 2 + elapsed.count() / 40 + 1) << "elapsed " << elapsed.count() << " ms";
    EXPECT_GE(counter.paints, 1);
  }
}

}  // namespace
