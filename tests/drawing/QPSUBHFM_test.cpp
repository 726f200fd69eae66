// The picture's mouse handlers: scripted event sequences per tool on a small
// accumulator, checked against the same plot commands called directly, with
// the undo strokes and status texts; the Bézier handles, the read-out, the
// control-point catch and the ways out of a fault.
#include "drawing/QPSUBHFM.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "core/HFPICMOUSE.h"
#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "core/commands/QPSUBBIL.h"
#include "drawing/QFDIAPLT_palette.h"
#include "fixlib/FIXLIB.h"
#include "geometry/QPGEOPAS.h"
#include "platform/headless/gtest.h"
#include "platform/locale.h"
#include "plot/PLTLIB.h"
#include "tests/core/core_fixture.h"

namespace {

// Builds the 1×2 point list (x, y) that the plot commands take.
QRLList<double> P(double x, double y) {
  QRLList<double> p(1, 2);
  p(1) = x;
  p(2) = y;
  return p;
}
// A 32-band colour with every band set to v.
QRLList<float> Z(float v) { return QRLList<float>(1, 32, v); }

// One picture event at an image point: d/m/u left press, move, release;
// D/U right press, release; k double click; n move without a button;
// b/B press and release with two buttons.
struct Ev {
  char kind;
  double x, y;
};

// A 40×30 single-band store 0 at zoom 1 with no scrolling, undo open on it, COORDMODE 1, draw
// colour 200, fill border 255 and every pending state cleared. Each case can call SetUp again to
// start over.
class Hfm : public platform::headless::HeadlessTest {
 protected:
  void SetUp() override {
    platform::setDecimalSeparator(',');
    HFInstall(&hf);
    resetStores();
    makeStore(0, 40, 30, 1);
    PICZoom = 1;
    GLBAngleConst = {360, 180, 90, 45, 0};
    GLBGreyConst = {255, 127.5, 63.75, 0, -127.5, -255};
    PICScrollX = PICScrollY = 0;
    PLTUndoClose();
    PLTUndoLength = 100000;
    PLTInit();
    PLTUndoOpen(RMMat[0]);
    // The handlers are expected to leave COORDMODE at 1; ToolsDrawAsThePlotCommands checks this
    // after every case.
    COORDMODE = 1;
    PLTPaletteState();
    PLTPaletteWindow = {};
    PLTPaletteLoaded = false;
    PLTDrawColor.fill(200);
    PLTFillBorderColor.fill(255);
    PLTPolylineOpen = PLTOutlineStarted = PLTBezierEndPending = HFMDoubleClicked = PLTCopyPending = 0;
    HFMLastInputs = {"", ""};
    SUBHfmBrushes = {};
    SUBHfmTouchedHook = nullptr;
    GEOResetPointSet();
    GEOPointShow = 0;
    GEOBoundPoint = -1;
    PLTCurrentPoint = PLTControlPoint = PLTSubpathStart = PLTAuxPoint = {0, 0};
    PLTToolEndPoint = PLTToolEndHandle = PLTToolEndControl = {0, 0};
  }
  void TearDown() override {
    PLTUndoClose();
    HFInstall(nullptr);
  }
  static void makeStore(int k, int32_t X, int32_t Y, int bands) {
    uint8_t nb = static_cast<uint8_t>(bands);
    FIXHdrInit(RMHeader[k], X, Y, nb, 1, "SINGLE");
    RMMat[k].redimImage(X, Y, bands);
    RMOccupied[k] = -1;
  }
  // Sets the tool directly, without PlotTool_Click, so no status line or layout change is
  // produced.
  void tool(int t) {
    PLTToolIndex = t;
    PLTToolCurrentName = "Werkzeug " + std::to_string(t);
  }
  // Mouse coordinates of an image point at zoom 1 without scrolling.
  static float mx(double x) { return static_cast<float>(x + 2.5); }
  static float my(double y) { return static_cast<float>(-(y + 2.5)); }
  static void run(const std::vector<Ev>& events) {
    for (const Ev& e : events) {
      // Button codes: 1 left, 2 right, 3 both, 0 none.
      int16_t left = 1, right = 2, none = 0, both = 3;
      switch (e.kind) {
        case 'd': SUBHfmMouseDown(left, 0, mx(e.x), my(e.y)); break;
        case 'm': SUBHfmMouseMove(left, 0, mx(e.x), my(e.y)); break;
        case 'u': SUBHfmMouseUp(left, 0, mx(e.x), my(e.y)); break;
        case 'D': SUBHfmMouseDown(right, 0, mx(e.x), my(e.y)); break;
        case 'U': SUBHfmMouseUp(right, 0, mx(e.x), my(e.y)); break;
        case 'n': SUBHfmMouseMove(none, 0, mx(e.x), my(e.y)); break;
        case 'b': SUBHfmMouseDown(both, 0, mx(e.x), my(e.y)); break;
        case 'B': SUBHfmMouseUp(both, 0, mx(e.x), my(e.y)); break;
        // Any other kind, such as 'k', is a double click.
        default: SUBHfmDblClick(); break;
      }
    }
  }
  // Number of stroke markers in the undo record.
  static int strokes() {
    int n = 0;
    for (int32_t i = 3; i <= PLTUndoCount; ++i)
      if (PLTUndoRecord.row(i, 1)[0] == -9999.0f && PLTUndoRecord.row(i, 1)[1] == 1.0f) ++n;
    return n;
  }
  const std::string& status() { return hf.text2.log.back(); }
  HFHeadless hf;
};

TEST_F(Hfm, BezierHandlesAreStrainPercentOfTheChord) {
  STRAIN = 50;
  PLTCurrentPoint = {0, 0};
  PLTControlPoint = {0, 10};
  PLTToolEndPoint = {100, 0};
  PLTToolEndHandle = {100, 10};
  // A strain of 50 sets each handle to half the chord of 100, keeping its direction: (0,10)
  // becomes (0,50). The mirror of the end handle (100,10) at that length is (100,-50).
  SUBHfmBezierHandles();
  SUBHfmMirrorPoint();
  EXPECT_NEAR(PLTControlPoint[0], 0, 1e-6);
  EXPECT_NEAR(PLTControlPoint[1], 50, 1e-9);
  EXPECT_NEAR(PLTToolEndControl[0], 100, 1e-6);
  EXPECT_NEAR(PLTToolEndControl[1], -50, 1e-9);
}

// Each case draws through mouse events, then draws again with the plot commands on a copy of the
// untouched store, and both arrays must match exactly.
TEST_F(Hfm, ToolsDrawAsThePlotCommands) {
  struct Case {
    int tool;
    std::vector<Ev> events;
    std::function<void(ImageMatrix&)> reference;
    int strokes;
    int fillMode = 0;
  };
  const auto line = [](ImageMatrix& a, double x1, double y1, double x2, double y2) {
    PLTPlotLine(a, 0, P(x1, y1), P(x2, y2), Z(200));
  };
  // The point tool draws at the release, not the press. The two-button press draws nothing. The
  // Bézier handles (2,16) and (30,-12) are 14 long, half the 28-pixel chord, and point along and
  // against the dragged directions. The radius 5 is the distance from (10,10) to (13,14), and the
  // ellipse radii 5 and 3 are the drag offsets.
  const Case cases[] = {
      {3, {{'d', 5, 5}, {'u', 6, 7}}, [](ImageMatrix& a) { PLTPlotPoint(a, 0, P(6, 7), Z(200)); }, 1},
      {4,
       {{'d', 2, 2}, {'m', 3, 3}, {'m', 4, 4}, {'u', 5, 5}},
       [](ImageMatrix& a) {
         for (double k : {3, 4, 5}) PLTPlotPoint(a, 0, P(k, k), Z(200));
       },
       1},
      {5, {{'d', 2, 3}, {'u', 20, 10}}, [&](ImageMatrix& a) { line(a, 2, 3, 20, 10); }, 1},
      {5, {{'b', 2, 3}, {'B', 20, 10}}, [](ImageMatrix&) {}, 0},  // two buttons: neither
      {6,
       {{'d', 2, 2}, {'u', 10, 2}, {'d', 10, 2}, {'u', 10, 10}, {'D', 30, 20}, {'U', 30, 20}},
       [&](ImageMatrix& a) {
         line(a, 2, 2, 10, 2);
         line(a, 10, 2, 10, 10);
       },
       2},
      {6,  // a double click ends the polyline; its release draws nothing more
       {{'d', 2, 2}, {'u', 10, 2}, {'d', 10, 2}, {'u', 10, 2}, {'k', 0, 0}, {'u', 10, 2}, {'d', 20, 20}, {'u', 25, 25}},
       [&](ImageMatrix& a) {
         // The second click releases where it pressed, which gives a zero-length segment. After
         // the double click, a new polyline starts at (20,20).
         line(a, 2, 2, 10, 2);
         line(a, 10, 2, 10, 2);
         line(a, 20, 20, 25, 25);
       },
       3},
      {7,
       {{'d', 2, 2}, {'u', 10, 2}, {'d', 10, 2}, {'u', 10, 10}, {'D', 30, 20}},
       [&](ImageMatrix& a) {
         line(a, 2, 2, 10, 2);
         line(a, 10, 2, 10, 10);
         // The right press closes the outline back to its first point.
         line(a, 10, 10, 2, 2);
       },
       3},
      {12,
       {{'d', 2, 2}, {'m', 5, 3}, {'m', 8, 8}, {'u', 10, 8}},
       [&](ImageMatrix& a) {
         line(a, 2, 2, 5, 3);
         line(a, 5, 3, 8, 8);
         line(a, 8, 8, 10, 8);
       },
       1},
      {14, {{'d', 3, 3}, {'u', 12, 9}}, [](ImageMatrix& a) { PLTPlotRect(a, 0, P(3, 3), P(12, 9), Z(200), Z(-9999)); },
       1},
      {14, {{'d', 3, 3}, {'u', 12, 9}}, [](ImageMatrix& a) { PLTPlotRect(a, 0, P(3, 3), P(12, 9), Z(200), Z(200)); },
       1, 1},
      {15, {{'d', 10, 10}, {'u', 10, 10}}, [](ImageMatrix& a) { PLTPlotCircle(a, 0, P(10, 10), 0, Z(200), Z(-9999)); },
       1},
      {15, {{'d', 10, 10}, {'u', 13, 14}}, [](ImageMatrix& a) { PLTPlotCircle(a, 0, P(10, 10), 5, Z(200), Z(-9999)); },
       1},
      {16, {{'d', 15, 12}, {'u', 20, 15}},
       [](ImageMatrix& a) { PLTPlotEllipse(a, 0, P(15, 12), 5, 3, Z(200), Z(-9999)); }, 1},
      {19, {{'d', 5, 5}, {'u', 30, 20}}, [](ImageMatrix& a) { PLTFill(a, 0, P(5, 5), Z(255), Z(200)); }, 1},
      {8,
       {{'d', 2, 2}, {'u', 2, 12}, {'d', 30, 2}, {'u', 30, 12}},
       [](ImageMatrix& a) { PLTPlotBezier(a, 0, P(2, 2), P(2, 16), P(30, -12), P(30, 2), Z(200)); },
       1},
      {117, {{'d', 5, 5}, {'u', 6, 7}}, [](ImageMatrix&) {}, 0},
      {118, {{'d', 5, 5}, {'u', 6, 7}}, [](ImageMatrix&) {}, 1},
  };
  for (const Case& c : cases) {
    // SetUp runs again so each case starts from an empty store and undo record.
    SetUp();
    tool(c.tool);
    PLTFillMode = c.fillMode;
    const ImageMatrix before = RMMat[0];
    run(c.events);
    EXPECT_EQ(COORDMODE, 1) << c.tool;
    EXPECT_EQ(strokes(), c.strokes) << c.tool;
    const ImageMatrix drawn = RMMat[0];
    RMMat[0] = before;
    // Closing undo and switching to image coordinates keeps the reference drawing from adding undo
    // rows or moving points.
    PLTUndoClose();
    COORDMODE = 0;
    c.reference(RMMat[0]);
    EXPECT_TRUE(std::equal(drawn.data(), drawn.data() + drawn.size(), RMMat[0].data())) << c.tool;
    // Guards against cases that match only because neither side drew. Cases without strokes and
    // tools 117 and above are excused.
    EXPECT_TRUE(std::find(drawn.data(), drawn.data() + drawn.size(), 200.0f) != drawn.data() + drawn.size() ||
                c.strokes == 0 || c.tool >= 117)
        << c.tool << " drew nothing";
  }
}

TEST_F(Hfm, UndoTakesBackOneStrokeAndRedrawIsRequested) {
  tool(12);
  const ImageMatrix before = RMMat[0];
  run({{'d', 2, 2}, {'m', 5, 3}, {'u', 10, 8}});
  EXPECT_EQ(PLTRedrawRequest, -1);
  // One undo step takes back the whole freehand stroke of press, move and release.
  PLTUndoStep();
  EXPECT_TRUE(std::equal(before.data(), before.data() + before.size(), RMMat[0].data()));
  // The mouse-up shows the undo state and gives back the normal pointer.
  EXPECT_EQ(hf.pictureMousePointers.back(), 0);
}

TEST_F(Hfm, OutlineBezierClosesAtTheFirstPoint) {
  tool(10);
  STRAIN = 50;
  run({{'d', 2, 2}, {'u', 2, 12}, {'d', 30, 2}, {'u', 30, 12}, {'d', 30, 25}, {'u', 20, 25}});
  EXPECT_EQ(strokes(), 2);
  // (2,-8) is the first handle (2,12) mirrored about the start point (2,2).
  EXPECT_EQ(PLTAuxPoint, (PLTPair{2, -8}));
  // The right press closes the curve back to (2,2) as a third stroke and clears both pending
  // flags.
  run({{'D', 0, 0}});
  EXPECT_EQ(strokes(), 3);
  EXPECT_EQ(PLTCurrentPoint, (PLTPair{2, 2}));
  EXPECT_EQ(PLTBezierEndPending, 0);
  EXPECT_EQ(PLTOutlineStarted, 0);
}

TEST_F(Hfm, PipettesAndCopyBrush) {
  RMMat[0].at(7, 8, 1) = 77;
  tool(3);
  // A right press with tool 3 takes the pixel as the draw colour and files it into the first
  // remembered slot.
  run({{'D', 7, 8}});
  EXPECT_EQ(PLTDrawColor[0], 77);
  EXPECT_EQ(PLTPrevColors[0][0], 77);  // remembered
  tool(19);
  RMMat[0].at(9, 9, 1) = 12;
  // With the fill tool, the right press sets only the fill border colour; nothing is remembered.
  run({{'D', 9, 9}});
  EXPECT_EQ(PLTFillBorderColor[0], 12);
  EXPECT_EQ(PLTPrevColors[1][0], PLTPrevColorFree);
  run({{'D', -40, 9}});  // outside the array: nothing taken
  EXPECT_EQ(PLTFillBorderColor[0], 12);

  std::vector<std::pair<PLTPair, std::array<int32_t, 2>>> copies;
  SUBHfmBrushes.CopyBrush = [&](const QRLList<double>& p, const std::array<int32_t, 2>& d) {
    copies.push_back({{p(1), p(2)}, d});
  };
  tool(49);
  // Without a chosen source, the copy distance is (0,0).
  run({{'d', 4, 4}, {'u', 4, 4}});  // no source picked: the distance (0, 0)
  EXPECT_EQ(copies.back().second, (std::array<int32_t, 2>{0, 0}));
  run({{'D', 5, 6}});
  EXPECT_EQ(status(), "Kopierpinsel: Neuer Quellpunkt (5, 6) ausgewählt ...");
  // The distance is source minus press: (5−10, 6−10) = (-5,-4).
  run({{'d', 10, 10}});
  EXPECT_EQ(status(), "Kopierpinsel: Neue Kopierdistanz (-5, -4) eingestellt ...");
  run({{'m', 11, 10}, {'u', 12, 10}});
  EXPECT_EQ(copies.back(), (std::pair<PLTPair, std::array<int32_t, 2>>{{12, 10}, {-5, -4}}));
  EXPECT_EQ(copies.size(), 3u);
  EXPECT_EQ(PLTCopyPending, 0);
}

TEST_F(Hfm, TextAndSignTools) {
  tool(22);
  h->answerInput("Textwerkzeug", "Ab");
  run({{'d', 3, 3}, {'u', 4, 5}});
  EXPECT_EQ(h->inputs().back().prompt, "Zu setzender Text ...");
  EXPECT_EQ(HFMLastInputs[0], "Ab");
  // The text takes the draw colour 200.
  EXPECT_EQ(TEXTVALUE[0], 200);
  const ImageMatrix text = RMMat[0];
  // A fault inside (the escape "<0>") ends the handler; COORDMODE is back.
  h->answerInput("Textwerkzeug", "<0>");
  run({{'d', 3, 3}, {'u', 20, 5}});
  EXPECT_EQ(COORDMODE, 1);
  // The next text prompt is preset with the previous answer "Ab".
  EXPECT_EQ(h->inputs().back().preset, "Ab");

  struct Sign {
    std::string answer;
    int code;
  };
  // A number is used as the code, a non-number and a cancel give 0, and 1e30 is limited to 255.
  // Each result is compared with PLTPixelSign at the release point.
  const Sign signs[] = {{"65", 65}, {"abc", 0}, {"1e30", 255}, {"", 0}};
  for (const Sign& s : signs) {
    SetUp();
    tool(23);
    TEXTVALUE.fill(90);
    if (s.answer.empty())
      h->cancelInput("Signaturwerkzeug");
    else
      h->answerInput("Signaturwerkzeug", s.answer);
    run({{'d', 3, 3}, {'u', 10, 10}});
    EXPECT_EQ(h->inputs().back().prompt, "Signaturcode (1...31) oder Ascii-Code (32...255) ...\r\n");
    const ImageMatrix drawn = RMMat[0];
    // A fresh zeroed store gives the reference nothing to overwrite.
    RMMat[0] = ImageMatrix{};
    RMMat[0].redimImage(40, 30, 1);
    PLTUndoClose();
    COORDMODE = 0;
    int32_t code = s.code;
    PLTPixelSign(RMMat[0], 0, P(10, 10), code);
    EXPECT_TRUE(std::equal(drawn.data(), drawn.data() + drawn.size(), RMMat[0].data())) << s.answer;
  }
}

TEST_F(Hfm, SignatureStampDumpAndPan) {
  std::vector<int32_t> stamps;
  SUBHfmBrushes.SetSignatures = [&](int32_t store, const QRLList<double>& g) { stamps.push_back(store); };
  tool(25);
  // The left release stamps store 8 and the right release store 9, each as one stroke.
  run({{'d', 3, 3}, {'u', 4, 4}, {'D', 3, 3}, {'U', 5, 5}});
  EXPECT_EQ(stamps, (std::vector<int32_t>{8, 9}));
  EXPECT_EQ(strokes(), 2);

  tool(118);
  // The dump centres on the release point, opens in edit mode and is shown modally once.
  run({{'d', 3, 3}, {'u', 6, 7}});
  EXPECT_EQ(DMPCentreX, 6);
  EXPECT_EQ(DMPCentreY, 7);
  EXPECT_EQ(DMPEditMode, -1);
  EXPECT_EQ(hf.dumpShowsModal, (std::vector<bool>{true}));
  EXPECT_EQ(PLTPaletteDialogOpen, 0);

  tool(0);
  // Panning moves by press minus release: (10−4, 10−7) = (6,3).
  run({{'d', 10, 10}, {'u', 4, 7}});
  EXPECT_EQ(hf.pans, (std::vector<std::pair<int32_t, int32_t>>{{6, 3}}));
}

TEST_F(Hfm, ReadOut) {
  makeStore(0, 40, 30, 2);
  RMMat[0].at(10, 20, 1) = 1;
  RMMat[0].at(10, 20, 2) = 22.5f;
  tool(1);
  run({{'n', 10, 20}});
  std::string unit;
  FIXCoordGetPixelParameters(RMHeader[0], &unit);
  double kx = 0, ky = 0;
  FIXCoordImg2Map(RMHeader[0], 10, 20, kx, ky);
  const auto dot = [](std::string s) {
    std::replace(s.begin(), s.end(), ',', '.');
    return s;
  };
  // The expected text is built from the same coordinate and format calls, so only the layout and
  // the padded grey values are fixed here.
  EXPECT_EQ(status(), "10.0000,20.0000 " + unit + " (" + dot(QRLFormat(kx, "0.00", '.')) + "," +
                          dot(QRLFormat(ky, "0.00", '.')) + " mm) 10,20:  Grauwert 001.00  022.50 ");
  const size_t texts = hf.text2.log.size();
  run({{'n', -15, 20}});  // the outermost margin column: nothing
  EXPECT_EQ(hf.text2.log.size(), texts);
  tool(5);
  PLTPaletteActive = -1;
  run({{'n', 10, 20}});  // the palette's drawing tool without a button: no read-out
  EXPECT_EQ(hf.text2.log.size(), texts);
}

TEST_F(Hfm, ControlPointsCaughtAndBound) {
  std::vector<std::string> touched;
  SUBHfmTouchedHook = [&](const std::string& t) { touched.push_back(t); };
  // Two control points at (10,10) and (30,20) are shown.
  GEOPointShow = -1;
  GEOPointCount = 2;
  GEOPointSet(1, 2) = 10, GEOPointSet(1, 3) = 10;
  GEOPointSet(2, 2) = 30, GEOPointSet(2, 3) = 20;
  tool(1);
  // (32,21) lies near point 2, which is caught. Menu entries 40 and 60 are disabled and pointer 15
  // is set.
  run({{'n', 32, 21}});
  EXPECT_EQ(GEOCaughtPoint, 2);
  EXPECT_EQ(touched.back(), "Punkt 2 gefangen");
  EXPECT_FALSE((hf.menuEnabled[{"mnuPasspunkte2", 40}]));
  EXPECT_FALSE((hf.menuEnabled[{"mnuPasspunkte2", 60}]));
  EXPECT_EQ(hf.pictureMousePointers.back(), 15);
  EXPECT_EQ(GEOMouseImage, (std::array<int32_t, 2>{32, 21}));
  // Rows beyond the count are never caught (row 3 holds zeros).
  run({{'n', 1, 1}});
  EXPECT_EQ(GEOCaughtPoint, -1);
  EXPECT_TRUE((hf.menuEnabled[{"mnuPasspunkte2", 40}]));
  EXPECT_EQ(hf.pictureMousePointers.back(), 2);
  // The right button opens the popup.
  int16_t right = 2;
  // A right-button move opens the control-point popup.
  SUBHfmMouseMove(right, 0, mx(5), my(5));
  EXPECT_EQ(hf.popupMenus, (std::vector<std::string>{"mnuPasspunktPopup"}));
  // Press on a caught point binds it, the release moves it (command 63).
  run({{'n', 10, 11}, {'d', 10, 11}});
  EXPECT_EQ(GEOBoundPoint, 1);
  run({{'m', 15, 15}});
  EXPECT_EQ(touched.back(), "Punkt 1 gefesselt");
  // The release moves the bound point to (16,17), unbinds it and leaves the count at 2.
  run({{'u', 16, 17}});
  EXPECT_EQ(GEOPointSet(1, 2), 16);
  EXPECT_EQ(GEOPointSet(1, 3), 17);
  EXPECT_EQ(GEOBoundPoint, -1);
  EXPECT_EQ(GEOPointCount, 2);
  // A release with no point bound adds one (command 40).
  run({{'n', 25, 5}, {'d', 25, 5}, {'u', 25, 5}});
  EXPECT_EQ(GEOPointCount, 3);
}

TEST_F(Hfm, StartValuesAndHooks) {
  PLTCopySource = {3, 4};
  PLTCopyDistance = {5, 6};
  // The start step resets the copy source and distance to (0,0).
  PLTPaletteState();
  EXPECT_EQ(PLTCopySource, (std::array<int32_t, 2>{0, 0}));
  EXPECT_EQ(PLTCopyDistance, (std::array<int32_t, 2>{0, 0}));
  SUBHfm = {};
  SUBHfmInstall();
  ASSERT_NE(SUBHfm.DblClick, nullptr);
  // The installed double-click hook sets HFMDoubleClicked to -1.
  SUBHfm.DblClick();
  EXPECT_EQ(HFMDoubleClicked, -1);
}

}  // namespace

namespace {
// The brush tools reach the plot library's brushes once connected: a brush
// stroke paints the drawing colour around the pointer, a copy brush repeats
// what lies at the copy distance.
TEST_F(Hfm, ConnectedBrushesPaintStoreZero) {
  // Connecting routes the brush hooks to the plot library. With full strength and opacity, the
  // brush paints exactly 200 at its centre and leaves (30,20) untouched.
  SUBHfmConnectBrushes();
  PLTSet("BRUSHSIZE", 5);
  PLTSet("BRUSHSTRENGTH", 100);
  PLTSet("BRUSHOPACITY", 100);
  PLTBrushGenerate();
  tool(38);
  run({{'d', 10, 10}, {'u', 10, 10}});
  EXPECT_EQ(RMMat[0].at(10, 10, 1), 200);
  EXPECT_EQ(RMMat[0].at(30, 20, 1), 0);
  RMMat[0].at(30, 20, 1) = 55;
  tool(49);
  // The right press picks (30,20) as the source and the press at (20,20) sets the distance (10,0),
  // so the release copies 55.
  run({{'D', 30, 20}, {'d', 20, 20}, {'u', 20, 20}});
  EXPECT_EQ(RMMat[0].at(20, 20, 1), 55);
  // Clearing the hooks keeps the connected brushes from outliving this test.
  SUBHfmBrushes = {};
}
}  // namespace
