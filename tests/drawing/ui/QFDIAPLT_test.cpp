// The drawing-tool palette window on the offscreen platform: the design
// (controls by object name, places, tool tips), the layout per tool, the
// slider-to-SET path, the keyboard abort, dialogs hiding the palette and the
// close box.
#include "drawing/ui/QFDIAPLT.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "drawing/QFDIAPLT_palette.h"
#include "fixlib/FIXLIB.h"
#include "matlib/MATLIB.h"
#include "platform/headless/gtest.h"
#include "platform/locale.h"
#include "plot/PLTLIB.h"
#include "tests/core/core_fixture.h"
#include "tests/qt_print.h"

namespace {

// Test fixture: every test starts from reset stores, a 5 x 4 single-band MONO image in slot 0, an
// undo store closed and then given length 1000, fresh palette state and plot defaults, a cleared
// abort signal and tool 0 as the current tool, before the palette window is installed.
class PaletteWindow : public platform::headless::HeadlessTest {
 protected:
  void SetUp() override {
    platform::setDecimalSeparator(',');
    HFInstall(&hf);
    resetStores();
    int32_t x = 5, y = 4;
    uint8_t nb = 1;
    FIXHdrInit(RMHeader[0], x, y, nb, 1, "SINGLE");
    RMHeader[0].RadMode = "MONO";
    RMMat[0].redimImage(5, 4, 1);
    RMOccupied[0] = -1;
    PLTUndoClose();
    // The length is set after the close so that the undo pointer's tool tip in Design reads
    // "Maximal 1000".
    PLTUndoLength = 1000;
    PLTPaletteState();
    PLTPaletteLoaded = false;
    PLTPaletteLibraryStarted = false;
    PLTPalette = PLTPaletteView{};
    PLTPalettePlot = PLTPalettePlotDefaults();
    FIXAbortSignal = 0;
    // Only these four tool indices get names; the window titles checked later ("Anzeigewerkzeug"
    // and "Weichzeichner") come from them.
    const std::pair<int, const char*> names[] = {{0, "Anzeigewerkzeug"}, {2, "Pipette"}, {5, "Linienstift"},
                                                 {61, "Weichzeichner"}};
    for (const auto& [i, n] : names) PLTToolName[static_cast<size_t>(i)] = n;
    PLTToolIndex = 0;
    PLTToolCurrentName = PLTToolName[0];
    QFDIAPLTInstall();
  }
  void TearDown() override {
    // Unloading alone only schedules deletion; sending DeferredDelete destroys the window before
    // the next test builds its own.
    QFDIAPLTUnload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Clearing the window hooks matters because DialogsHideThePalette replaces hide with a lambda
    // that captures that test's locals by reference.
    PLTPaletteWindow = {};
    PLTPaletteLoaded = false;
    PLTUndoClose();
    HFInstall(nullptr);
  }
  QFDIAPLT& open() {
    ZeichenwerkzeugDialogInit();
    return *QFDIAPLTForm.get();
  }
  // Returns the first child with that object name whose "Index" property matches, or the first by
  // name when index is -1; a miss is a non-fatal failure and yields nullptr.
  template <class T>
  static T* ctl(QFDIAPLT& w, const char* name, int index = -1) {
    for (T* c : w.findChildren<T*>(QString::fromUtf8(name)))
      if (index < 0 || c->property("Index").toInt() == index) return c;
    ADD_FAILURE() << "no control " << name << " " << index;
    return nullptr;
  }
  HFHeadless hf;
};

TEST_F(PaletteWindow, Design) {
  QFDIAPLT& w = open();
  EXPECT_TRUE(w.isVisible());
  EXPECT_TRUE(w.windowFlags() & Qt::Tool);
  // At 15 twips per pixel, 8835 x 1500 twips gives 589 x 100 pixels.
  EXPECT_EQ(w.size(), QSize(589, 100));  // 8835 x 1500 twips
  EXPECT_EQ(w.windowTitle().toStdString(), "Anzeigewerkzeug");
  struct Button {
    int index, left, top;
    const char* tip;
  };
  // Left, top and size are in twips, converted by forms::twRect; every button is 312 twips square.
  const Button buttons[] = {{0, 60, 60, "Werkzeug ausschalten"},   {61, 6960, 60, "Weichzeichner"},
                            {118, 7560, 60, "Editwerkzeug"},      {998, 8160, 60, "Rückgängig"},
                            {999, 8460, 60, "Einbrennen"},        {221, 3960, 780, "Kreis/Rechteck leer einstellen"},
                            {343, 5760, 780, "Füllgrenzfarbe numerisch einstellen"},
                            {881, 8460, 780, "Hilfe"},            {310, 2460, 1140, "Zeichenfarbkasten"},
                            {308, 3960, 1140, "Zeichenfarbe »Leer«"}, {327, 8460, 1140, "Pinsel-Parameterwahl"}};
  for (const Button& b : buttons) {
    QToolButton* t = ctl<QToolButton>(w, "PlotTool", b.index);
    // ASSERT stops this test before a missing button is dereferenced.
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->geometry(), forms::twRect(b.left, b.top, 312, 312)) << b.index;
    EXPECT_EQ(t->toolTip().toStdString(), b.tip);
  }
  // All palette buttons share the name PlotTool and differ only by Index: 52 in all.
  EXPECT_EQ(w.findChildren<QToolButton*>("PlotTool").size(), 28u + 24u);
  EXPECT_EQ(ctl<QPlainTextEdit>(w, "TxtToolNote")->geometry(), forms::twRect(60, 420, 2352, 672));
  EXPECT_EQ(ctl<QLineEdit>(w, "UndoPointer")->toolTip().toStdString(), "Rückgängig-Zeiger/Maximal 1000");
  EXPECT_EQ(ctl<QLineEdit>(w, "UndoPointer")->text().toStdString(), "0");
  EXPECT_EQ(ctl<QLabel>(w, "Zeichenfarbe")->toolTip().toStdString(), "Aktuelle Zeichenfarbe");
  EXPECT_EQ(ctl<QLabel>(w, "Label2")->text().toStdString(), "Zeichenfarbe");
  EXPECT_EQ(ctl<QScrollBar>(w, "ScrPenSize")->maximum(), 50);
  EXPECT_EQ(ctl<QScrollBar>(w, "ScrBrushStrength")->pageStep(), 10);
  for (int i = 1; i <= 10; ++i) EXPECT_TRUE(ctl<QToolButton>(w, "PräZeichenfarbe", i)->isHidden());
  // Placed beside the main window's top left corner.
  EXPECT_EQ(w.pos(), QPoint(0 + 128, 0 + 12));
}

TEST_F(PaletteWindow, LayoutFollowsTheTool) {
  QFDIAPLT& w = open();
  struct Case {
    int tool;
    std::vector<const char*> shown, hidden;
  };
  RMOccupied[8] = 0;
  const Case cases[] = {
      {2, {"Füllgrenzfarbe", "TxtFillBorderColor"}, {"ScrPenSize", "ScrBrushSize", "TxtBrushOpacity"}},
      {5, {"ScrPenSize", "TxtPenSize", "ValPenSize"}, {"Füllgrenzfarbe", "ScrBrushSize"}},
      {61, {"ScrBrushSize", "ScrBrushStrength", "ValBrushOpacity"}, {"ScrPenSize", "TxtFillBorderColor"}},
  };
  // Each case selects a tool, then checks the controls its layout shows and hides; the streamed
  // tool and name identify a failing case.
  for (const Case& c : cases) {
    w.PlotTool_Click(c.tool);
    for (const char* n : c.shown) EXPECT_FALSE(ctl<QWidget>(w, n)->isHidden()) << c.tool << " " << n;
    for (const char* n : c.hidden) EXPECT_TRUE(ctl<QWidget>(w, n)->isHidden()) << c.tool << " " << n;
  }
  // These checks see the layout left by the last case, tool 61.
  EXPECT_FALSE(ctl<QToolButton>(w, "PlotTool", 219)->isHidden());
  EXPECT_TRUE(ctl<QToolButton>(w, "PlotTool", 334)->isHidden());
  EXPECT_EQ(w.windowTitle().toStdString(), "Weichzeichner");
}

TEST_F(PaletteWindow, SlidersSetParameters) {
  QFDIAPLT& w = open();
  w.PlotTool_Click(61);
  QScrollBar* size = ctl<QScrollBar>(w, "ScrBrushSize");
  // setValue emits valueChanged, the path that a click or a release takes.
  size->setValue(23);  // a click or a release: the change event
  EXPECT_EQ(BRUSHSIZE, 23);
  EXPECT_EQ(ctl<QLineEdit>(w, "ValBrushSize")->text().toStdString(), "23");
  QScrollBar* opacity = ctl<QScrollBar>(w, "ScrBrushOpacity");
  // Qt emits sliderMoved from setSliderPosition only while the slider is pressed, so the drag
  // signal is emitted by hand.
  opacity->setSliderPosition(40);  // a drag: the scroll event
  emit opacity->sliderMoved(40);
  EXPECT_EQ(BRUSHOPACITY, 40);
  EXPECT_EQ(ctl<QLineEdit>(w, "ValBrushOpacity")->text().toStdString(), "40");
  // Values set elsewhere reach the sliders with the next display build.
  PLTSet("PENSIZE", 9);
  w.PLTBuildNewDisplay(-1);
  EXPECT_EQ(ctl<QScrollBar>(w, "ScrPenSize")->value(), 9);
}

TEST_F(PaletteWindow, CtrlZIsSwallowed) {
  QFDIAPLT& w = open();
  // Ctrl+Z raises both abort signals to -1; after they are reset, Ctrl+Shift+Z must leave them at
  // 0.
  QTest::keyClick(&w, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(FIXAbortSignal, -1);
  EXPECT_EQ(MATAbortSignal, -1);
  FIXAbortSignal = MATAbortSignal = 0;
  QTest::keyClick(&w, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(FIXAbortSignal, 0);
}

TEST_F(PaletteWindow, DialogsHideThePalette) {
  QFDIAPLT& w = open();
  bool hiddenDuringDialog = false;
  // One scripted answer for the parameter dialog; its first value, 8, becomes PENSIZE.
  hf.paramDialogAnswers.push_back({false, std::array<double, 4>{8, 0, 0, 0}});
  // The scripted dialog answers at once; the hook records the state seen then.
  const auto hideWindow = PLTPaletteWindow.hide;
  PLTPaletteWindow.hide = [&] {
    hideWindow();
    hiddenDuringDialog = !w.isVisible() && PLTPaletteDialogOpen == 0;
  };
  ctl<QToolButton>(w, "PlotTool", 326)->click();
  EXPECT_TRUE(hiddenDuringDialog);
  EXPECT_EQ(PENSIZE, 8);
  // Once the dialog returns, the palette is shown again and the open-dialog counter is back to 0.
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(PLTPaletteDialogOpen, 0);
}

TEST_F(PaletteWindow, CloseBoxClosesThePalette) {
  QFDIAPLT& w = open();
  // The close box takes the same unload path: the form is unloaded and the active and loaded flags
  // are cleared.
  w.close();
  EXPECT_FALSE(QFDIAPLTForm.isLoaded());
  EXPECT_EQ(PLTPaletteActive, 0);
  EXPECT_FALSE(PLTPaletteLoaded);
  EXPECT_EQ(hf.text2.log.back().substr(0, 1), " ");  // the unload clicked the current tool
  EXPECT_NE(std::find(hf.text2.log.begin(), hf.text2.log.end(), "Zeichenwerkzeugdialog beendet."),
            hf.text2.log.end());
  // Opening again builds a fresh window from the kept state.
  QFDIAPLT& again = open();
  EXPECT_TRUE(again.isVisible());
  EXPECT_EQ(PLTPaletteActive, -1);
}

}  // namespace
