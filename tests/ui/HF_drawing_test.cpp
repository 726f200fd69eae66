// The main window's side of the drawing tools: the palette owned by the main
// window, the picture's events reaching the drawing handlers, the control-point
// popup, the pointer shapes and the pan request.
#include <QMenu>
#include <QToolButton>

#include "core/HFPICMOUSE.h"
#include "drawing/DrawingCommands.h"
#include "drawing/QFDIAPLT_palette.h"
#include "drawing/QPSUBHFM.h"
#include "drawing/ui/QFDIAPLT.h"
#include "menus/HF_menus.h"
#include "plot/PLTLIB.h"
#include "tests/ui/HF_fixture.h"
#include "ui/QPPICSHO_layout.h"

namespace {

class HFDrawing : public HFTest {
 protected:
  void TearDown() override {
    QFDIAPLTUnload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SUBHfm = {};
    HF::ShowPopup = nullptr;
    HFTest::TearDown();
  }
};

TEST_F(HFDrawing, PaletteBelongsToTheMainWindow) {
  start();
  ZeichenwerkzeugDialogInit();
  ASSERT_TRUE(QFDIAPLTForm.isLoaded());
  EXPECT_EQ(QFDIAPLTForm.get()->parentWidget(), w.get());
  EXPECT_EQ(PLTPaletteActive, -1);
  ZeichenwerkzeugDialogClose();
  EXPECT_EQ(PLTPaletteActive, 0);
}

TEST_F(HFDrawing, PictureEventsDraw) {
  start();
  drawingBindCommands();
  PLTInit();
  PLTDrawColor.fill(123);
  PLTToolIndex = 3;
  // The image point (2, 2) of the shown accumulator, found back from the mouse.
  const float X = static_cast<float>(2 + 2.5 - PICScrollX), Y = static_cast<float>(PICScrollY - 2 - 2.5);
  w->Picture1_MouseDown(1, 0, X, Y);
  w->Picture1_MouseUp(1, 0, X, Y);
  EXPECT_EQ(RMMat[0].at(2, 2, 1), 123);
  EXPECT_EQ(PLTRedrawRequest, -1);
  EXPECT_EQ(GLBPictureBusy, 0);
  PLTToolIndex = 0;
}

TEST_F(HFDrawing, PopupPointerAndPan) {
  start();
  static QMenu* seen = nullptr;
  HF::ShowPopup = [](QMenu* m) { seen = m; };
  w->PopupMenu("mnuPasspunktPopup");
  EXPECT_EQ(seen, HFMenuPopup(*w, "mnuPasspunktPopup"));
  EXPECT_NE(seen, nullptr);
  w->SetPictureMousePointer(15);
  EXPECT_EQ(w->Picture1->cursor().shape(), Qt::SizeAllCursor);
  w->SetPictureMousePointer(2);
  EXPECT_EQ(w->Picture1->cursor().shape(), Qt::CrossCursor);
  PICRecentreFlag = 0;
  w->PICPan(3, -2);
  EXPECT_EQ(PICRecentreFlag, 0);  // the render of store 0 took the request
  EXPECT_EQ(RMShown, 0);
}

}  // namespace
