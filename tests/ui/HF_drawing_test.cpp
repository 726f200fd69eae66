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
#include "geometry/QPGEOPAS.h"
#include "menus/HF_menus.h"
#include "plot/PLTLIB.h"
#include "tests/ui/HF_fixture.h"
#include "ui/QPPICSHO_layout.h"

#include <QTest>
#include <vector>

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


// The image pixel a press converts to, through the one conversion of every
// tool.
struct PressedPixel {
  double x = 0, y = 0;
};
std::vector<PressedPixel> g_pressed;

TEST_F(HFDrawing, APressConvertsToTheImagePixelDrawnUnderIt) {
  start();
  normalSize(640, 520);
  // An image in grey 200 (levels 0 and 255: grey = value) with one marked
  // pixel of grey 50: 1400 x 1000 is larger than the area at every zoom below,
  // so that both bars scroll; 120 x 90 fits without bars.
  auto newImage = [](int32_t X, int32_t Y) {
    uint8_t nob = 1;
    FIXHdrInit(RMHeader[0], X, Y, nob, 1, "BYTE");
    RMHeader[0].RadBLev = 0;
    RMHeader[0].RadWLev = 255 * 10000;
    RMMat[0].redimImage(X, Y, 1);
    RMOccupied[0] = -1;
  };
  SUBHfm = {};
  SUBHfm.MouseDown = [](int16_t, int16_t, float mx, float my) {
    double px = 0, py = 0, gx = 0, gy = 0, kx = 0, ky = 0;
    QRLMouseToGeo(RMHeader[0], mx, my, px, py, gx, gy, kx, ky);
    g_pressed.push_back({px, py});
  };
  const struct {
    int32_t X, Y;
    int zoomBar;          // -2: 1/2, 0: 1, 2: 2
    double hFrac, vFrac;  // bar positions as a part of their ranges
  } cases[] = {{1400, 1000, 0, 0, 0},   {1400, 1000, 0, 0.37, 0.61}, {1400, 1000, 2, 0, 0},
               {1400, 1000, 2, 0.52, 0.29}, {1400, 1000, -2, 0, 0}, {1400, 1000, -2, 0.8, 1},
               {120, 90, 0, 0, 0},      {120, 90, 2, 0, 0},          {120, 90, -2, 0, 0}};
  for (const auto& k : cases) {
    SCOPED_TRACE(std::to_string(k.X) + " x " + std::to_string(k.Y) + ", zoom bar " + std::to_string(k.zoomBar) +
                 ", bars at " + std::to_string(k.hFrac) + " / " + std::to_string(k.vFrac));
    newImage(k.X, k.Y);
    for (int32_t y = 1; y <= k.Y; ++y)
      for (int32_t x = 1; x <= k.X; ++x) RMMat[0].at(x, y, 1) = 200;
    int32_t store = 0;
    PICRenderEnabled = 0;
    w->ScaleScroll1->setValue(k.zoomBar);
    PICRenderEnabled = -1;
    w->PICShoStore(store);
    const bool large = k.X > 1000;
    ASSERT_EQ(PICScrollRangeX > 0, large);
    ASSERT_EQ(PICScrollRangeY > 0, large);
    PICRenderEnabled = 0;
    w->HScroll1->setValue(static_cast<int>(k.hFrac * w->HScroll1->maximum()));
    w->VScroll1->setValue(static_cast<int>(k.vFrac * w->VScroll1->maximum()));
    PICRenderEnabled = -1;
    w->PICShoStore(store);
    // The image pixel that the display's middle shows gets the mark.
    const double zoom = PICZoom;
    const int32_t c = static_cast<int32_t>(std::nearbyint((PICViewWidth / 2 + PICScrollX) / zoom - 2.5001));
    const int32_t r = static_cast<int32_t>(std::nearbyint((PICViewHeight / 2 + PICScrollY) / zoom - 2.5001));
    RMMat[0].at(c, r, 1) = 50;
    w->PICShoStore(store);
    w->Picture1->show();

    // Every pixel of the picture as drawn that shows the mark.
    const QImage drawn = w->Picture1->grab().toImage().convertToFormat(QImage::Format_RGB32);
    std::vector<QPoint> marked;
    for (int y = 0; y < drawn.height(); ++y)
      for (int x = 0; x < drawn.width(); ++x)
        if (drawn.pixel(x, y) == qRgb(50, 50, 50)) marked.push_back({x, y});
    const size_t expected = k.zoomBar == 2 ? 4u : 1u;
    ASSERT_EQ(marked.size(), expected);
    g_pressed.clear();
    for (const QPoint& at : marked) QTest::mousePress(w->Picture1, Qt::LeftButton, {}, at);
    ASSERT_EQ(g_pressed.size(), marked.size());
    for (size_t i = 0; i < marked.size(); ++i) {
      EXPECT_EQ(g_pressed[i].x, c) << "pressed at " << marked[i].x() << ", " << marked[i].y();
      EXPECT_EQ(g_pressed[i].y, r) << "pressed at " << marked[i].x() << ", " << marked[i].y();
    }
    for (const QPoint& at : marked) QTest::mouseRelease(w->Picture1, Qt::LeftButton, {}, at);

    // A control point set with a click there: its cross stands on (c, r).
    drawingBindCommands();
    GEOMarks = GEOPlotLibraryMarks();
    GEOResetPointSet();
    GEODialogOpen();
    QTest::mouseClick(w->Picture1, Qt::LeftButton, {}, marked.front());
    GEODialogCloseSteps();
    SUBHfm = {};
    SUBHfm.MouseDown = [](int16_t, int16_t, float mx, float my) {
      double px = 0, py = 0, gx = 0, gy = 0, kx = 0, ky = 0;
      QRLMouseToGeo(RMHeader[0], mx, my, px, py, gx, gy, kx, ky);
      g_pressed.push_back({px, py});
    };
    ASSERT_EQ(GEOPointCount, 1);
    double ix = 0, iy = 0;
    FIXCoordGeo2Img(RMHeader[0], GEOPointSet(1, 2), GEOPointSet(1, 3), ix, iy);
    EXPECT_EQ(std::nearbyint(ix), c);
    EXPECT_EQ(std::nearbyint(iy), r);
    GEOResetPointSet();
  }
  PLTToolIndex = 0;
}

}  // namespace
