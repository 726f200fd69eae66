// The picture's mouse handlers of the drawing tools.
#include "drawing/QPSUBHFM.h"

#include <algorithm>
#include <cmath>

#include "core/HFPICMOUSE.h"
#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "core/commands/QPSUBBIL.h"
#include "drawing/QFDIAPLT_palette.h"
#include "fixlib/FIXLIB.h"
#include "geometry/QPGEOPAS.h"
#include "platform/dialogs.h"
#include "platform/text.h"
#include "plot/PLTLIB.h"

namespace {

// The mouse position in store 0: image point p (whole numbers), geo point g,
// map point m, and the point s in store 8 when it holds an image.
struct HfmPos {
  QRLList<double> p{1, 2}, g{1, 2}, s{1, 2};
  double mx = 0, my = 0;
  bool hasS = false;
};

// Converts a mouse position in store 0's picture through QRLMouseToGeo into its image, geo and map
// points. The store 8 point is computed only when the caller asks for it and store 8 is occupied;
// otherwise hasS stays false and s stays unset.
HfmPos hfmConvert(float X, float Y, bool withSecondary) {
  HfmPos r;
  double px = 0, py = 0, gx = 0, gy = 0;
  QRLMouseToGeo(RMHeader[0], X, Y, px, py, gx, gy, r.mx, r.my);
  r.p(1) = px;
  r.p(2) = py;
  r.g(1) = gx;
  r.g(2) = gy;
  // The secondary point goes through the geo point, so store 8 is sampled at the same ground
  // position even when its grid differs from store 0's. Mouse-down passes false because none of
  // its tools read s.
  if (withSecondary && RMOccupied[8] != 0) {
    double sx = 0, sy = 0;
    FIXCoordGeo2Img(RMHeader[8], gx, gy, sx, sy);
    r.s(1) = sx;
    r.s(2) = sy;
    r.hasS = true;
  }
  return r;
}

QRLList<double> hfmPoint(const PLTPair& a) {
  QRLList<double> p(1, 2);
  p(1) = a[0];
  p(2) = a[1];
  return p;
}
PLTPair hfmPair(const QRLList<double>& p) { return {p(1), p(2)}; }

// Copies all 32 bands, so bands the colour leaves empty arrive as -9999.
QRLList<float> hfmDrawValues() {
  QRLList<float> z(1, 32);
  for (int32_t b = 1; b <= 32; ++b) z(b) = PLTDrawColor[static_cast<size_t>(b - 1)];
  return z;
}
// The shapes' fill: the drawing colour in fill mode 1, else the empty vector.
QRLList<float> hfmFillValues() { return PLTFillMode == 1 ? hfmDrawValues() : QRLList<float>(1, 32, -9999.0f); }
QRLList<float> hfmValues(const std::array<float, 32>& c) {
  QRLList<float> z(1, 32);
  for (int32_t b = 1; b <= 32; ++b) z(b) = c[static_cast<size_t>(b - 1)];
  return z;
}

// COORDMODE 0 for the handler's length, the saved value back on every way out.
class HfmImageCoordinates {
 public:
  // Saves COORDMODE and forces 0 for the guard's lifetime; the destructor restores it even when a
  // handler throws into the catch-all wrappers below.
  HfmImageCoordinates() : saved_(COORDMODE) { COORDMODE = 0; }
  ~HfmImageCoordinates() { COORDMODE = saved_; }
  HfmImageCoordinates(const HfmImageCoordinates&) = delete;
  HfmImageCoordinates& operator=(const HfmImageCoordinates&) = delete;

 private:
  int32_t saved_;
};

// Bounds are inclusive on both ends, unlike the strict test in hfmMove.
bool hfmInsideArray(const ImageMatrix& a, int64_t x, int64_t y) {
  return x >= a.xlo() && x <= a.xhi() && y >= a.ylo() && y <= a.yhi();
}

// Picks the colour of pixel p of store 0 into `colour` and builds the palette's display.
void hfmPickColour(const QRLList<double>& p, std::array<float, 32>& colour, int16_t remember) {
  const ImageMatrix& acc = RMMat[0];
  const int64_t x = static_cast<int64_t>(p(1)), y = static_cast<int64_t>(p(2));
  if (hfmInsideArray(acc, x, y)) {
    // Reads at most the header's band count, the matrix's band count and 32. For example, a
    // three-band image overwrites bands 1 to 3 and leaves bands 4 to 32 as they were.
    const int64_t bands = std::min<int64_t>({RMHeader[0].ImgNofB.lo, acc.nb(), 32});
    for (int64_t b = 1; b <= bands; ++b) colour[static_cast<size_t>(b - 1)] = acc.at(x, y, b);
  }
  // The display is rebuilt even when p lies outside the image; the colour then keeps its old
  // values.
  PLTColorChanged = -1;
  PLTRememberColor = remember;
  PLTBuildNewDisplay(static_cast<int16_t>(PLTToolIndex));
}

// Sets an undo mark after the stroke, then asks for store 0 to be redrawn.
void hfmStroke() {
  PLTUndoMark();
  PLTRedrawRequest = -1;
}

// Runs only on the first click after a new copy source; later clicks keep the distance. For
// example, source (100,50) and click (120,40) give distance (-20,10), so the copy brush reads at p
// plus distance, which is the source.
void hfmCopyDistance(const QRLList<double>& p) {
  if (PLTCopyPending == 0) return;
  PLTCopyDistance = {platform::clampToInt32(PLTCopySource[0] - p(1)), platform::clampToInt32(PLTCopySource[1] - p(2))};
  HFSStatus("Kopierpinsel: Neue Kopierdistanz (" + std::to_string(PLTCopyDistance[0]) + ", " +
            std::to_string(PLTCopyDistance[1]) + ") eingestellt ...");
  PLTCopyPending = 0;
}

// Ends a polyline or outline and resets both click flags, so the next left press starts a new
// chain.
void hfmEndPolyline() {
  PLTPolylineOpen = 0;
  PLTOutlineStarted = 0;
  PLTRedrawRequest = -1;
}
void hfmEndChain() {
  PLTRedrawRequest = -1;
  PLTBezierEndPending = 0;
  PLTOutlineStarted = 0;
}

// The Bézier segment from PLTCurrentPoint to PLTToolEndPoint.
void hfmBezierSegment() {
  // The handles must be rescaled before the mirror point, because the mirror point is derived from
  // the rescaled end handle.
  SUBHfmBezierHandles();
  SUBHfmMirrorPoint();
  PLTPlotBezier(RMMat[0], 0, hfmPoint(PLTCurrentPoint), hfmPoint(PLTControlPoint), hfmPoint(PLTToolEndControl),
                hfmPoint(PLTToolEndPoint), hfmDrawValues());
}

std::string hfmDot(const std::string& s) {
  std::string r = s;
  std::replace(r.begin(), r.end(), ',', '.');
  return r;
}

// Status text: geo point with four decimals and unit, map point in mm, whole pixel, then each
// band's value. hfmDot swaps any comma for a point, because the commas in the text separate
// coordinates.
void hfmReadOut(const HfmPos& pos, const std::vector<float>& v) {
  std::string unit;
  FIXCoordGetPixelParameters(RMHeader[0], &unit);
  std::string t = hfmDot(QRLFormat(pos.g(1), "0.0000", '.')) + "," + hfmDot(QRLFormat(pos.g(2), "0.0000", '.')) +
                  " " + unit + " (" + hfmDot(QRLFormat(pos.mx, "0.00", '.')) + "," +
                  hfmDot(QRLFormat(pos.my, "0.00", '.')) + " mm) " + QRLFormat(pos.p(1), "0", '.') + "," +
                  QRLFormat(pos.p(2), "0", '.') + ":  Grauwert";
  for (float value : v) t += " " + hfmDot(QRLFormat(value, "000.00", '.')) + " ";
  HFSStatus(t);
}

void hfmTouched(const std::string& text) {
  if (SUBHfmTouchedHook) SUBHfmTouchedHook(text);
}

// Records the pixel and geo point for the control-point menu. It then looks for a point within the
// tolerance box around the mouse. The search runs from the highest row down, so among overlapping
// points the highest-numbered one is caught.
void hfmTrackControlPoints(int16_t Button, const HfmPos& pos, double dx, double dy) {
  GEOMouseImage = {platform::clampToInt32(pos.p(1)), platform::clampToInt32(pos.p(2))};
  GEOPickX = pos.g(1);
  GEOPickY = pos.g(2);
  HFServices& hf = HFS();
  // The right button opens the popup before the catch test, so the menu state set below reflects
  // the point under the mouse.
  if (Button == 2) hf.PopupMenu("mnuPasspunktPopup");
  GEOCaughtPoint = -1;
  hfmTouched("");
  // Only the rows in use: rows beyond the count hold zeros or deleted points.
  const int32_t count = std::clamp(GEOPointCount, 0, GEOMaxPoints);
  for (int32_t u = count; u >= 1; --u) {
    const double x = GEOPointSet(u, 2), y = GEOPointSet(u, 3);
    if (pos.g(1) > x - dx && pos.g(1) < x + dx && pos.g(2) > y - dy && pos.g(2) < y + dy) {
      GEOCaughtPoint = u;
      break;
    }
  }
  const bool caught = GEOCaughtPoint != -1;
  // Items 40 and 60 of the menu are disabled while a point is caught.
  hf.SetMenuEnabled("mnuPasspunkte2", 40, !caught);
  hf.SetMenuEnabled("mnuPasspunkte2", 60, !caught);
  if (caught) {
    hf.SetPictureMousePointer(15);
    hfmTouched("Punkt " + std::to_string(GEOCaughtPoint) + " gefangen");
  } else {
    hf.SetPictureMousePointer(2);
    if (GEOBoundPoint >= 1) hfmTouched("Punkt " + std::to_string(GEOBoundPoint) + " gefesselt");
  }
}

void hfmMove(int16_t Button, float X, float Y) {
  if (PLTToolIndex == 0 || PLTToolIndex == 1) PLTViewTool = PLTToolIndex;
  const HfmPos pos = hfmConvert(X, Y, true);
  // The tolerance is the geo size of five pixels, taken from the offset between p and p plus
  // (5,5).
  double g5x = 0, g5y = 0;
  FIXCoordImg2Geo(RMHeader[0], pos.p(1) + 5, pos.p(2) + 5, g5x, g5y);
  const double dx = std::abs(g5x - pos.g(1)), dy = std::abs(g5y - pos.g(2));
  const ImageMatrix& acc = RMMat[0];
  const double x = pos.p(1), y = pos.p(2);
  // Strict comparisons: the border rows and columns of the array count as outside. Leaving returns
  // before the read-out, the control-point tracking and any painting.
  if (!(x > static_cast<double>(acc.xlo()) && x < static_cast<double>(acc.xhi()) &&
        y > static_cast<double>(acc.ylo()) && y < static_cast<double>(acc.yhi())))
    return;
  // Unlike the colour pick, this is not capped at 32 bands.
  const int64_t bands = std::min<int64_t>(RMHeader[0].ImgNofB.lo, acc.nb());
  std::vector<float> v;
  for (int64_t b = 1; b <= bands; ++b) v.push_back(acc.at(static_cast<int64_t>(x), static_cast<int64_t>(y), b));
  const int32_t tool = PLTToolIndex;
  // Shows the read-out while dragging with the left button, or while hovering with tool 1 when
  // control points are hidden. While the palette is active, only tools 1 and 2 show it.
  if ((Button == 1 || (Button == 0 && tool == 1 && GEOPointShow != -1)) &&
      (PLTPaletteActive != -1 || tool == 1 || tool == 2))
    hfmReadOut(pos, v);
  if (GEOPointShow == -1) hfmTrackControlPoints(Button, pos, dx, dy);
  // Only a left-button drag paints continuous tools; the other buttons stop after tracking.
  if (Button != 1) return;
  HfmImageCoordinates image;
  switch (tool) {
    case 4:
      PLTPlotPoint(RMMat[0], 0, pos.p, hfmDrawValues());
      break;
    case 12:
      PLTPlotLine(RMMat[0], 0, hfmPoint(PLTCurrentPoint), pos.p, hfmDrawValues());
      // Tool 12 chains segments: each move's end becomes the start of the next, giving a freehand
      // line.
      PLTCurrentPoint = hfmPair(pos.p);
      break;
    case 38:
      if (SUBHfmBrushes.Brush) SUBHfmBrushes.Brush(pos.p);
      break;
    case 49:
      hfmCopyDistance(pos.p);
      if (SUBHfmBrushes.CopyBrush) SUBHfmBrushes.CopyBrush(pos.p, PLTCopyDistance);
      break;
    case 59:
      if (pos.hasS && SUBHfmBrushes.BrushImage) SUBHfmBrushes.BrushImage(pos.s, pos.p);
      break;
    case 61:
      if (SUBHfmBrushes.FilterBrush) SUBHfmBrushes.FilterBrush(pos.p);
      break;
    default:
      break;
  }
}

void hfmDown(int16_t Button, float X, float Y) {
  const HfmPos pos = hfmConvert(X, Y, false);
  if (PLTToolIndex == 0 || PLTToolIndex == 1) PLTViewTool = PLTToolIndex;
  HFS().SetPictureMousePointer(2);
  HfmImageCoordinates image;
  // Binds the caught control point only on a left press; any other press clears the binding.
  GEOBoundPoint = Button == 1 && GEOCaughtPoint >= 1 ? GEOCaughtPoint : -1;
  const int32_t tool = PLTToolIndex;
  const PLTPair p = hfmPair(pos.p);
  // The right button ends multi-click strokes, picks a colour or sets the copy source. Tool 99
  // ignores it, and every unlisted tool picks the drawing colour and remembers it.
  if (Button == 2) {
    switch (tool) {
      case 2:
      case 19:
        hfmPickColour(pos.p, PLTFillBorderColor, 0);
        break;
      case 6:
        hfmEndPolyline();
        break;
      case 7:
        // Closes the outline with a straight line from the last end point back to the subpath
        // start.
        PLTPlotLine(RMMat[0], 0, hfmPoint(PLTToolEndPoint), hfmPoint(PLTSubpathStart), hfmDrawValues());
        PLTCurrentPoint = PLTSubpathStart;
        hfmStroke();
        PLTPolylineOpen = 0;
        PLTOutlineStarted = 0;
        break;
      case 9:
        hfmEndChain();
        break;
      case 10:
        // Closes the Bézier outline towards the subpath start, arriving along PLTAuxPoint, the
        // mirror of the first handle. This keeps the closing segment smooth.
        PLTPlotBezier(RMMat[0], 0, hfmPoint(PLTCurrentPoint), hfmPoint(PLTControlPoint), hfmPoint(PLTAuxPoint),
                      hfmPoint(PLTSubpathStart), hfmDrawValues());
        PLTCurrentPoint = PLTSubpathStart;
        PLTControlPoint = PLTAuxPoint;
        hfmStroke();
        PLTBezierEndPending = 0;
        PLTOutlineStarted = 0;
        break;
      case 49:
        PLTCopySource = {platform::clampToInt32(p[0]), platform::clampToInt32(p[1])};
        PLTCopyPending = -1;
        HFSStatus("Kopierpinsel: Neuer Quellpunkt (" + std::to_string(PLTCopySource[0]) + ", " +
                  std::to_string(PLTCopySource[1]) + ") ausgewählt ...");
        break;
      case 99:
        break;
      default:
        hfmPickColour(pos.p, PLTDrawColor, -1);
        break;
    }
  } else if (Button == 1) {
    switch (tool) {
      // These tools anchor their shape at the press point; the release draws it.
      case 0: case 4: case 5: case 12: case 14: case 15: case 16: case 19: case 38:
        PLTCurrentPoint = p;
        break;
      case 2:
        hfmPickColour(pos.p, PLTDrawColor, -1);
        break;
      case 6:
        // Only the first press of a polyline sets the start; later presses leave the current
        // point, which each release advances.
        if (PLTPolylineOpen == 0) {
          PLTCurrentPoint = p;
          PLTPolylineOpen = -1;
        }
        break;
      case 7:
        if (PLTPolylineOpen == 0) {
          PLTCurrentPoint = p;
          if (PLTOutlineStarted == 0) PLTSubpathStart = p;
          PLTOutlineStarted = -1;
          PLTPolylineOpen = -1;
        }
        break;
      case 8:
      case 9:
        // Once a control point is pending, the press gives the segment's end point instead of its
        // start.
        if (PLTBezierEndPending != 0)
          PLTToolEndPoint = p;
        else
          PLTCurrentPoint = p;
        break;
      case 10:
        if (PLTBezierEndPending != 0) {
          PLTToolEndPoint = p;
        } else {
          PLTCurrentPoint = p;
          if (PLTOutlineStarted == 0) PLTSubpathStart = p;
        }
        break;
      case 49:
        hfmCopyDistance(pos.p);
        break;
      default:
        break;
    }
  }
}

// The dump (117) and edit (118) windows centred on p, the palette hidden meanwhile.
void hfmDump(const PLTPair& p, bool edit) {
  DMPCentreX = platform::clampToInt32(p[0]);
  DMPCentreY = platform::clampToInt32(p[1]);
  DMPEditMode = edit ? -1 : 0;
  if (PLTPaletteWindow.hide) PLTPaletteWindow.hide();
  PLTPaletteDialogOpen = -1;
  HFS().DumpWindowShow(true);
  PLTPaletteDialogOpen = 0;
  if (PLTPaletteWindow.show) PLTPaletteWindow.show();
}

void hfmLeftRelease(int16_t Button, const HfmPos& pos) {
  const int32_t tool = PLTToolIndex;
  const PLTPair p = hfmPair(pos.p);
  // While the palette is active, the status line names the tool on every release.
  if (PLTPaletteActive == -1) HFSStatus(PLTToolCurrentName + " ... ");
  ImageMatrix& acc = RMMat[0];
  switch (tool) {
    case 0:
      // Pans by the drag vector, from the release point back to the press point.
      HFS().PICPan(platform::clampToInt32(PLTCurrentPoint[0] - p[0]), platform::clampToInt32(PLTCurrentPoint[1] - p[1]));
      break;
    case 2:
      hfmPickColour(pos.p, PLTDrawColor, -1);
      break;
    case 3:
    case 4:
      PLTPlotPoint(acc, 0, pos.p, hfmDrawValues());
      hfmStroke();
      break;
    case 5:
      PLTToolEndPoint = p;
      PLTPlotLine(acc, 0, hfmPoint(PLTCurrentPoint), hfmPoint(PLTToolEndPoint), hfmDrawValues());
      hfmStroke();
      break;
    case 6:
    case 7:
      PLTToolEndPoint = p;
      PLTPlotLine(acc, 0, hfmPoint(PLTCurrentPoint), hfmPoint(PLTToolEndPoint), hfmDrawValues());
      PLTCurrentPoint = PLTToolEndPoint;
      hfmStroke();
      break;
    case 8:
      // Tool 8 draws one segment over two clicks. The first release sets the start handle; the
      // second press sets the end point and the second release the end handle, after which the
      // segment is drawn.
      if (PLTBezierEndPending == 0) {
        PLTControlPoint = p;
        PLTBezierEndPending = -1;
      } else {
        PLTToolEndHandle = p;
        hfmBezierSegment();
        hfmStroke();
        PLTBezierEndPending = 0;
      }
      break;
    case 9:
    case 10:
      // Tools 9 and 10 chain segments. After each one, the end point and end handle become the
      // next start and handle, and the pending flag stays set. Every later press therefore gives
      // an end point.
      if (PLTBezierEndPending == 0) {
        PLTControlPoint = p;
        if (tool == 10) {
          // The closing segment arrives opposite to the first handle.
          if (PLTOutlineStarted == 0)
            PLTAuxPoint = {2 * PLTSubpathStart[0] - PLTControlPoint[0], 2 * PLTSubpathStart[1] - PLTControlPoint[1]};
          PLTOutlineStarted = -1;
        }
      } else {
        PLTToolEndHandle = p;
        hfmBezierSegment();
        PLTRedrawRequest = -1;
        PLTCurrentPoint = PLTToolEndPoint;
        PLTControlPoint = PLTToolEndHandle;
        PLTUndoMark();
      }
      PLTBezierEndPending = -1;
      break;
    case 12:
      PLTPlotLine(acc, 0, hfmPoint(PLTCurrentPoint), pos.p, hfmDrawValues());
      hfmStroke();
      PLTCurrentPoint = p;
      break;
    case 14:
      PLTPlotRect(acc, 0, hfmPoint(PLTCurrentPoint), pos.p, hfmDrawValues(), hfmFillValues());
      hfmStroke();
      PLTCurrentPoint = p;
      break;
    case 15: {
      // The radius is the distance from the press point to the release point.
      const double r = QRLDistanceDbl(hfmPoint(PLTCurrentPoint), pos.p);
      PLTPlotCircle(acc, 0, hfmPoint(PLTCurrentPoint), r, hfmDrawValues(), hfmFillValues());
      hfmStroke();
      PLTCurrentPoint = p;
      break;
    }
    case 16:
      // The ellipse is centred at the press point, with semi-axes equal to the drag's x and y
      // extents.
      PLTPlotEllipse(acc, 0, hfmPoint(PLTCurrentPoint), std::abs(PLTCurrentPoint[0] - p[0]),
                     std::abs(PLTCurrentPoint[1] - p[1]), hfmDrawValues(), hfmFillValues());
      hfmStroke();
      PLTCurrentPoint = p;
      break;
    case 19:
      // Fills from the press point up to the fill border colour, using the drawing colour.
      PLTFill(acc, 0, hfmPoint(PLTCurrentPoint), hfmValues(PLTFillBorderColor), hfmDrawValues());
      hfmStroke();
      break;
    case 22: {
      // The last entered text is offered as the default, and the drawing colour is set as
      // TEXTVALUE before the text is drawn.
      HFMLastInputs[0] = platform::InputBox("Zu setzender Text ...", "Textwerkzeug", HFMLastInputs[0]);
      QRLList<double> ink(1, 32);
      for (int32_t b = 1; b <= 32; ++b) ink(b) = PLTDrawColor[static_cast<size_t>(b - 1)];
      PLTSet("TEXTVALUE", ink);
      PLTPixelText(acc, 0, pos.p, HFMLastInputs[0]);
      hfmStroke();
      break;
    }
    case 23: {
      HFMLastInputs[1] = platform::InputBox("Signaturcode (1...31) oder Ascii-Code (32...255) ...\r\n",
                                            "Signaturwerkzeug", HFMLastInputs[1]);
      int32_t code = platform::clampToInt32(QRLStrToDbl(HFMLastInputs[1]));
      PLTPixelSign(acc, 0, pos.p, code);
      hfmStroke();
      break;
    }
    case 25:
      // A left release stamps from store 8, a right release from store 9.
      if (SUBHfmBrushes.SetSignatures) SUBHfmBrushes.SetSignatures(Button == 2 ? 9 : 8, pos.g);
      hfmStroke();
      break;
    case 37:
    case 38:
      if (SUBHfmBrushes.Brush) SUBHfmBrushes.Brush(pos.p);
      hfmStroke();
      break;
    case 49:
      if (SUBHfmBrushes.CopyBrush) SUBHfmBrushes.CopyBrush(pos.p, PLTCopyDistance);
      hfmStroke();
      break;
    case 59:
      if (pos.hasS && SUBHfmBrushes.BrushImage) SUBHfmBrushes.BrushImage(pos.s, pos.p);
      hfmStroke();
      break;
    case 61:
      if (SUBHfmBrushes.FilterBrush) SUBHfmBrushes.FilterBrush(pos.p);
      hfmStroke();
      break;
    case 117:
      hfmDump(p, false);
      break;
    case 118:
      hfmDump(p, true);
      // Only the edit window gets an undo mark, because only it can change store 0.
      PLTUndoMark();
      break;
    default:
      break;
  }
}

void hfmUp(int16_t Button, float X, float Y) {
  const HfmPos pos = hfmConvert(X, Y, true);
  HfmImageCoordinates image;
  if (Button == 1 && GEOPointShow == -1) {
    GEOMouseImage = {platform::clampToInt32(pos.p(1)), platform::clampToInt32(pos.p(2))};
    GEOPickX = pos.g(1);
    GEOPickY = pos.g(2);
    // A bound point is released through menu command 63, otherwise command 40 runs at the release
    // point; the binding is cleared afterwards either way.
    int16_t command = GEOBoundPoint < 1 ? 40 : 63;
    GeoPasspointMenüDo(command);
    GEOBoundPoint = -1;
  }
  // The release after a double click only ends multi-click strokes and returns. No segment is
  // drawn for it.
  if (HFMDoubleClicked != 0) {
    HFMDoubleClicked = 0;
    switch (PLTToolIndex) {
      case 6:
        hfmEndPolyline();
        break;
      case 7:
        PLTPlotLine(RMMat[0], 0, hfmPoint(PLTCurrentPoint), hfmPoint(PLTSubpathStart), hfmDrawValues());
        PLTUndoMark();
        PLTCurrentPoint = PLTSubpathStart;
        hfmEndPolyline();
        break;
      case 9:
      case 10:
        hfmEndChain();
        break;
      default:
        break;
    }
    return;
  }
  // Right releases reach the release handler only for tool 25.
  if (Button == 1 || (Button == 2 && PLTToolIndex == 25)) hfmLeftRelease(Button, pos);
}

// The end of every mouse-up, also after a fault.
void hfmUpEnd() {
  // Resets the pointer and refreshes the undo button and pointer after every release.
  HFS().SetPictureMousePointer(0);
  PLTPaletteShowUndoState();
}

}  // namespace

// Keeps each handle's direction and sets both lengths to STRAIN/100 times the chord. For example,
// STRAIN 40 and a chord of 100 place both handles 40 from their end points.
void SUBHfmBezierHandles() {
  const QRLList<double> cur = hfmPoint(PLTCurrentPoint), end = hfmPoint(PLTToolEndPoint);
  const double d = QRLDistanceDbl(cur, end);
  const double a1 = QRLDirection(cur, hfmPoint(PLTControlPoint));
  const double a2 = QRLDirection(end, hfmPoint(PLTToolEndHandle));
  const double L = STRAIN / 100.0 * d;
  QRLList<double> q(1, 2);
  QRLPolarOffset(cur, L, a1, q);
  PLTControlPoint = hfmPair(q);
  QRLPolarOffset(end, L, a2, q);
  PLTToolEndHandle = hfmPair(q);
}

void SUBHfmMirrorPoint() {
  // Mirrors the end handle through the end point. For example, end (20,0) and handle (25,5) give
  // (15,-5), so the curve arrives against the direction in which the next segment leaves.
  PLTToolEndControl = {2 * PLTToolEndPoint[0] - PLTToolEndHandle[0], 2 * PLTToolEndPoint[1] - PLTToolEndHandle[1]};
}

// A fault inside a handler ends it without a message; COORDMODE is already
// back through the handler's guard.
void SUBHfmMouseMove(int16_t& Button, int16_t, float X, float Y) {
  // Button is copied into the handler, so a handler never changes the caller's value.
  try {
    hfmMove(Button, X, Y);
  } catch (...) {
  }
}

void SUBHfmMouseDown(int16_t& Button, int16_t, float X, float Y) {
  try {
    hfmDown(Button, X, Y);
  } catch (...) {
  }
}

void SUBHfmMouseUp(int16_t& Button, int16_t, float X, float Y) {
  try {
    hfmUp(Button, X, Y);
  } catch (...) {
  }
  // A separate try block, so the pointer and undo state are restored even when hfmUp throws.
  try {
    hfmUpEnd();
  } catch (...) {
  }
}

// Only sets the flag; the next mouse-up consumes it.
void SUBHfmDblClick() { HFMDoubleClicked = -1; }

void SUBHfmInstall() {
  // Each lambda passes its by-value Button on to the reference parameter of the wrapper.
  SUBHfm.MouseMove = [](int16_t Button, int16_t Shift, float X, float Y) { SUBHfmMouseMove(Button, Shift, X, Y); };
  SUBHfm.MouseDown = [](int16_t Button, int16_t Shift, float X, float Y) { SUBHfmMouseDown(Button, Shift, X, Y); };
  SUBHfm.MouseUp = [](int16_t Button, int16_t Shift, float X, float Y) { SUBHfmMouseUp(Button, Shift, X, Y); };
  SUBHfm.DblClick = [] { SUBHfmDblClick(); };
}

void SUBHfmConnectBrushes() {
  SUBHfmBrushes.Brush = [](const QRLList<double>& p) { PLTBrush(RMMat[0], 0, p, hfmDrawValues()); };
  // The copy brush reads at p plus the copy distance and writes at p within store 0.
  SUBHfmBrushes.CopyBrush = [](const QRLList<double>& p, const std::array<int32_t, 2>& distance) {
    QRLList<double> from(1, 2);
    from(1) = p(1) + distance[0];
    from(2) = p(2) + distance[1];
    PLTCopyBrush(RMMat[0], 0, p, from);
  };
  SUBHfmBrushes.BrushImage = [](const QRLList<double>& s, const QRLList<double>& p) {
    // The image brush takes pixels at s in store 8 and writes them at p in store 0.
    PLTBrushImage(RMMat[8], 8, RMMat[0], 0, s, p);
  };
  SUBHfmBrushes.FilterBrush = [](const QRLList<double>& p) { PLTFilterBrush(RMMat[0], 0, p); };
  SUBHfmBrushes.SetSignatures = [](int32_t store, const QRLList<double>& g) {
    PLTSetSignatures(RMMat[0], 0, RMMat[static_cast<size_t>(store)], store, g);
  };
}

void SUBHfmState() {
  // Clears the copy brush's source and distance at start-up.
  PLTCopySource = {0, 0};
  PLTCopyDistance = {0, 0};
}
