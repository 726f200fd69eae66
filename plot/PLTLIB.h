// PLTLIB: the plot library. Draws into the pixel array of an image store with
// a small set of global plot parameters (SET / INIT), the pixel primitive with
// its capture into the undo record of interactive drawing, the fat pixel, the
// pixel signs and sketch text of the glyph table (QDINIPLT) and the two
// channels of removable register crosses.
//
// Value vectors are single-precision lists indexed from 1 (element b goes into
// band b); points are double lists with x in element 1 and y in element 2. A
// value vector without an element for every band of the store, a point of
// fewer than two elements or a store number outside 0..31 is the run-time
// fault 9, raised before anything is written; the library has no error trap of
// its own, faults travel to the caller's trap.
#pragma once
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/QRLLIB.h"
#include "fixlib/FIXLIB.h"
#include "fixlib/ImageMatrix.h"

// Largest pen and brush tip that SET accepts, in pixels.
inline constexpr int32_t MAX_PEN_SIZE = 50;
inline constexpr int32_t MAX_BRUSH_SIZE = 50;

// ---- plot parameters (changed by SET and INIT) --------------------------------------
inline int32_t BRUSHMODE = 0;      // 0 square, 1 round
inline int32_t BRUSHOPACITY = 0;   // percent 1..100
inline int32_t BRUSHSIZE = 0;      // pixels 0..MAX_BRUSH_SIZE, 0 switches brushes off
inline int32_t BRUSHSTRENGTH = 0;  // hardness, percent 0..100
inline int32_t COORDMODE = 0;      // plot points: 0 image, 1 geo, 2 map millimetres
inline int32_t PENSIZE = 0;        // pixels 0..MAX_PEN_SIZE, 0 switches the pen off
inline int32_t STRAIN = 0;         // Bézier tension of the drawing tools, percent 20..80
inline int32_t TEXTMODE = 0;       // sketch text: 0 single pixels, 1 fat pixels
inline std::array<int32_t, 2> TEXTSHIFT{};  // x, y offset of sketch text in pixels
inline int32_t TEXTSIZE = 0;                // sketch text scale 1..10
inline std::array<float, 32> TEXTVALUE{};   // ink of sketch text and signs, band b at [b - 1]

inline int16_t PLTIsInit = 0;      // -1 once INIT ran (the start-up clears it again)
inline std::string PLTManualText;  // the plot manual, rebuilt by every INIT
inline int16_t PLTPenRegen = 0;    // -1: the pen tip must be rebuilt
inline int16_t PLTBrushRegen = 0;  // -1: the brush tip must be rebuilt

// ---- point registers and the control-point display ----------------------------------
using PLTPair = std::array<double, 2>;  // x, y
inline PLTPair PLTCurrentPoint{};
inline PLTPair PLTControlPoint{};
inline PLTPair PLTSubpathStart{};
inline PLTPair PLTAuxPoint{};
inline int16_t PLTControlPointDisplay = 0;  // -1: primitives draw their construction
// The mark value vector: the SVG skeleton colour (core's SVGSkeletonColour) as
// single values, band b at [b - 1].
std::array<float, 32> PLTMarkValue();

// ---- undo record of interactive drawing ------------------------------------------------
// Rows 1..PLTUndoCount of PLTUndoRecord: column 1 x, column 2 y, column 2 + b
// the old value of band b. A stroke marker is three rows: the current point,
// the control point and (-9999, 1). The capacity PLTUndoLength lives in core.
inline int16_t PLTUndoActive = 0;  // -1 open
inline int32_t PLTUndoCount = 0;
inline int32_t PLTUndoCapacity = 0;  // rows allocated at the last opening
inline int32_t PLTUndoBands = 0;     // bands of the store the record was opened for
inline BoundedArray<float> PLTUndoRecord;  // x: column 1..B+2, y: row 1..capacity, one band

// ---- register crosses -------------------------------------------------------------------
// A four-dimensional table: cross number, column offset, row offset, band.
struct PLTCrossTableData {
  std::array<int32_t, 4> lo{1, 1, 1, 1};
  std::array<int32_t, 4> hi{1, 1, 1, 1};
  std::vector<float> cells = std::vector<float>(1, 0.0f);
  // Every index lo..hi; all cells 0.
  void redim(const std::array<int32_t, 4>& l, const std::array<int32_t, 4>& h);
  float& at(int32_t n, int32_t c, int32_t r, int32_t b);
};
inline constexpr int32_t PLTCrossCount = 1200;
inline PLTCrossTableData PLTCrossTable1;
inline PLTCrossTableData PLTCrossTable2;

// ---- SET and INIT ----------------------------------------------------------------------
// SET name value: one number, or a list whose elements 1..ubound are used.
// A value that is NaN, infinite or beyond the parameter's 32-bit (or single)
// range raises fault 6, a list without element 1 fault 9; nothing changes
// then. An unknown name shows a message box and changes nothing.
void PLTSet(std::string_view name, double value);
void PLTSet(std::string_view name, const QRLList<double>& value);
void PLTInit();
// PLTInit when the library is not initialised.
inline void PLTInitIfNeeded() {
  if (PLTIsInit == 0) PLTInit();
}
// The manual text as INIT builds it.
std::string PLTBuildManual();

// ---- coordinates ---------------------------------------------------------------------------
// Map plot points: straight to the image, or through geo coordinates of four
// decimals (the route of PIXEL, FATPIXEL and POINT).
enum class PLTMapRoute { Direct, ViaGeo };
// The plot point (x, y) in the unit of COORDMODE as an image position of the
// store with header hdr. roundImage: mode 0 rounds both coordinates (halves to
// even); the other modes keep their fractions. Modes other than 0 and 2 count as 1.
void PLTPlotToImage(const FIXHeader& hdr, double x, double y, bool roundImage, PLTMapRoute route, double& ix,
                    double& iy);

// Nearest whole number of a value below 2^51 in magnitude, halves to the even
// neighbour: the addition rounds in the default mode, which is cheaper than
// nearbyint (that saves and restores the floating-point environment). Without
// fast-math the compiler may not fold the pair.
inline double PLTRoundEven(double v) {
  constexpr double kShift = 6755399441055744.0;  // 1.5 * 2^52
  return (v + kShift) - kShift;
}

// ---- pixel primitives ----------------------------------------------------------------------
// One pixel at image position (x, y): set when xlo - 1 < x < xhi and likewise
// for y, and the rounded position lies in the array; all bands take z(b). The
// old values go to the undo record while it is open, has a free row and the
// array is store 0's. z points at the value of band 1 and holds every band.
// (Inline: it is the innermost operation of every line, curve and fill.)
inline void PLTPixelRaw(ImageMatrix& pixels, double x, double y, const float* z);
// The capture path of PLTPixelRaw: records the pixel's old values and writes
// it; false when this array is not recorded.
bool PLTPixelCapture(ImageMatrix& pixels, double x, double y, float* px, const float* z);
void PLTPixel(ImageMatrix& pixels, const QRLList<double>& p, const QRLList<float>& z);
// The same at an integer position inside the array, without bounds rule.
void PLTUndoSavePixel(ImageMatrix& pixels, const std::array<int16_t, 2>& p, const QRLList<float>& z);
// PIXEL p() z() in plot coordinates for store `store`.
void PLTPlotPixel(ImageMatrix& pixels, int32_t store, const QRLList<double>& p, const QRLList<float>& z);

// The 3 x 3 square around the image position (x, y): drawn whole or not at all,
// captured as nine rows only while nine rows are free.
void PLTFatPixelRaw(ImageMatrix& pixels, double x, double y, const float* z);
void PLTFatPixel(ImageMatrix& pixels, const QRLList<double>& pos, const QRLList<float>& z);
// FATPIXEL p() z() in plot coordinates for store `store`.
void PLTPlotFatPixel(ImageMatrix& pixels, int32_t store, const QRLList<double>& p, const QRLList<float>& z);

// ---- signs and texts -----------------------------------------------------------------------
// PIXELSIGN p() cod: the glyph of cod (clamped into 0..255 in place) at size 1
// in single pixels of TEXTVALUE.
void PLTPixelSign(ImageMatrix& pixels, int32_t store, const QRLList<double>& p, int32_t& cod);
// PIXELTEXT p() text: the escaped text with TEXTVALUE, TEXTSHIFT, TEXTSIZE, TEXTMODE.
// "<0>" or a character outside Windows-1252 stops the text with fault 9.
void PLTPixelText(ImageMatrix& pixels, int32_t store, const QRLList<double>& p, const std::string& text);
// The escaped text at the image position p() at size 1 in single pixels of z().
void PLTSketchText(ImageMatrix& pixels, const QRLList<double>& p, const std::string& text, const QRLList<float>& z);

// ---- undo record ---------------------------------------------------------------------------
// Opens the record for the band count of `pixels` with PLTUndoLength rows; an
// open record stays as it is; without memory it stays closed, silently.
void PLTUndoOpen(const ImageMatrix& pixels);
void PLTUndoClose();
void PLTUndoMark();
// Takes back the newest stroke into store 0.
void PLTUndoStep();

// ---- register crosses ----------------------------------------------------------------------
void PLTCrossOpen(ImageMatrix& pixels, int32_t store, PLTCrossTableData& table);
void PLTCrossSet(ImageMatrix& pixels, int32_t store, const QRLList<double>& p, int32_t n, PLTCrossTableData& table);
void PLTCrossClear(ImageMatrix& pixels, int32_t store, int32_t n, PLTCrossTableData& table);
void PLTCrossClose(ImageMatrix& pixels, int32_t store, PLTCrossTableData& table);
void PLTCrossAbort(ImageMatrix& pixels, int32_t store, PLTCrossTableData& table);

// ---- pen tip, points and lines ----------------------------------------------------------
// The pen tip as pixel offsets (dx, dy): every pixel of the tip, and its border.
using PLTOffset = std::array<int16_t, 2>;
inline std::vector<PLTOffset> PLTPenDisc;
inline std::vector<PLTOffset> PLTPenRim;
inline constexpr float PLTTipValue = 100.0f;
// Builds both offset lists for PENSIZE through the scratch stores 26 and 27.
void PLTPenGenerate();
// Stamps the tip (or only its rim) at the image position (x, y): tip pixels
// in columns -15..W+15 and rows -15..H+15 only. z holds every band.
void PLTPenDotRaw(ImageMatrix& pixels, double x, double y, const float* z, bool rimOnly = false);
void PLTPenDot(ImageMatrix& pixels, const QRLList<double>& p, const QRLList<float>& z, bool rimOnly = false);
void PLTPlotPoint(ImageMatrix& pixels, int32_t store, const QRLList<double>& p, const QRLList<float>& z);
// LINE p q z; z is padded with 0 to 32 bands. suppressMarks keeps the
// control-point display from marking the end points.
void PLTPlotLine(ImageMatrix& pixels, int32_t store, const QRLList<double>& p, const QRLList<double>& q,
                 const QRLList<float>& z, bool suppressMarks = false);
void PLTPolyline(ImageMatrix& pixels, int32_t store, const QRLList<double>& p, const QRLList<float>& z);
void PLTPolygon(ImageMatrix& pixels, int32_t store, const QRLList<double>& p, const QRLList<float>& z);
// A one-pixel line between two image positions.
void PLTPixelLine(ImageMatrix& pixels, const QRLList<double>& a, const QRLList<double>& b, const QRLList<float>& z);

// ---- circles, ellipses, rectangles ---------------------------------------------------------
// -9999 in element 1 of zs (outline) or zf (fill) leaves that part out.
// Most samples of one circle or ellipse, its rings and outline together: a
// larger one draws nothing (a radius of 1e300 would never end). 2^27 is some
// seconds of work; a run that must stay short (the plot file's fuzz target)
// lowers it.
inline int64_t PLTOvalMaxSamples = 134217728;
void PLTPlotCircle(ImageMatrix& pixels, int32_t store, const QRLList<double>& m, double r, const QRLList<float>& zs,
                   const QRLList<float>& zf);
void PLTPlotEllipse(ImageMatrix& pixels, int32_t store, const QRLList<double>& m, double h1, double h2,
                    const QRLList<float>& zs, const QRLList<float>& zf);
void PLTPlotRect(ImageMatrix& pixels, int32_t store, const QRLList<double>& p, const QRLList<double>& q,
                 const QRLList<float>& zs, const QRLList<float>& zf);

// ---- curves ----------------------------------------------------------------------------------
// Most accepted samples of one Bézier curve.
inline constexpr int64_t PLTBezierMaxSamples = 100000000;
void PLTPlotBezier(ImageMatrix& pixels, int32_t store, const QRLList<double>& p, const QRLList<double>& q,
                   const QRLList<double>& r, const QRLList<double>& s, const QRLList<float>& z);
// z is padded with 0 to 32 bands.
void PLTPlotQBezier(ImageMatrix& pixels, int32_t store, const QRLList<double>& p, const QRLList<double>& q,
                    const QRLList<double>& r, const QRLList<float>& z);
// ARC p r s a f1 f2 q z: semi-axes r, s, rotation a in degrees, large-arc and
// sweep flags (on when they round to a value other than 0).
void PLTPlotArc(ImageMatrix& pixels, int32_t store, const QRLList<double>& p, const double& r, const double& s,
                const double& a, const double& f1, const double& f2, const QRLList<double>& q,
                const QRLList<float>& z);

// ---- SVG path data ---------------------------------------------------------------------------
// Error lines of the last PATH run.
inline std::string PLTPathErrors;
// closeToStart (the SVG interpreter's calls): Z/z also moves the current
// point (and the control point) back to the subpath's start, as in SVG; the
// plot language keeps them at the last point of the subpath.
void PLTPath(ImageMatrix& pixels, int32_t store, const std::string& path, const QRLList<float>& z,
             bool closeToStart = false);
// The tokens of path data as PATH reads them: command letters and numbers,
// the separators (blanks, line ends, tabs, NUL, ",", "~") dropped.
std::vector<std::string> PLTPathTokens(const std::string& path);
// The numbers after the command at token i (token k is tokens[k - 1]); args
// element 0 is 0, or -1 when token i is the last one.
void PLTPathArgs(const std::vector<std::string>& tokens, int32_t& i, std::vector<double>& args);
// How many numbers one group of the path command `up` (upper case, not Z)
// takes.
int PLTPathGroupSize(char up);
// The points of one group v of the path command `up` (upper case, not Z),
// relative or absolute, from the current point `start` and the control point
// `ctl`: a curve's control points (c1 and c2 of C and S, c1 of Q and T), the
// group's end point, and the control point the next group reflects. The
// jitter (GLBJitter) moves the ends of lines.
struct PLTPathGroup {
  PLTPair c1{}, c2{}, end{}, ctl{};
};
PLTPathGroup PLTPathPoints(char up, bool rel, const double* v, const PLTPair& start, const PLTPair& ctl);

// ---- flood fill ------------------------------------------------------------------------------
// The limits of one FILL run: stack entries and position tests.
inline constexpr int32_t PLTFillStackSize = 1000000;
inline constexpr int32_t PLTFillTimeout = 100000000;
// FILL p() zb() zf(): the area around p() reachable through side neighbours
// that are neither border (zb in every band) nor already fill (zf in every
// band) takes zf; the outcome is in FIXErrCode (48, 50, 89, 90, 97 on a
// failure, unchanged on success). zb needs an element for every band of the
// store (fault 9 otherwise, before anything is written).
void PLTFill(ImageMatrix& pixels, int32_t store, const QRLList<double>& p, const QRLList<float>& zb,
             const QRLList<float>& zf);
// The position test of FILL: adds 1 to tests; true (refused) outside
// 1..X x 1..Y of the store's header, on a border pixel or on a pixel holding
// the fill values in every band.
bool PLTFillTest(const ImageMatrix& pixels, int32_t store, const std::array<int16_t, 2>& pos,
                 const QRLList<float>& zb, const QRLList<float>& fill, int32_t& tests);

// ---- brushes ---------------------------------------------------------------------------------
// One entry of the brush tip: the offset from the brush position (y upward)
// and the cover in 1/10000.
struct PLTBrushTipEntry {
  int16_t dx = 0;
  int16_t dy = 0;
  int16_t weight = 0;
  bool operator==(const PLTBrushTipEntry&) const = default;
};
// The tip the brush dots lay down, ordered by dx, then dy; empty while
// BRUSHSIZE is 0. Replaced whole by each build.
inline std::vector<PLTBrushTipEntry> PLTBrushTip;
// Re-entry guards (-1 busy): the tip build, the BRUSH dot and the FILTERBRUSH
// dot. The main window's Timer2 clears the first two.
inline int16_t PLTBrushGenBusy = 0;
inline int16_t PLTBrushDotBusy = 0;
inline int16_t PLTFilterDotBusy = 0;

// Rebuilds PLTBrushTip from BRUSHMODE, BRUSHSIZE, BRUSHSTRENGTH and
// BRUSHOPACITY through the scratch stores 25 to 28 (kept in the test
// generation).
void PLTBrushGenerate();
// BRUSH p() z(): z needs an element for every band of the target (fault 9).
void PLTBrush(ImageMatrix& target, int32_t store, const QRLList<double>& p, const QRLList<float>& z);
// COPYBRUSH p1() p0(): paints at p1 what the same image holds at p0.
void PLTCopyBrush(ImageMatrix& target, int32_t store, const QRLList<double>& p1, const QRLList<double>& p0);
// The image brush: paints at pt of the target what the source holds at ps
// (the bands both have).
void PLTBrushImage(const ImageMatrix& source, int32_t sourceStore, ImageMatrix& target, int32_t targetStore,
                   const QRLList<double>& ps, const QRLList<double>& pt);
// FILTERBRUSH p(): the 5 x 5 binomial mean under the tip.
void PLTFilterBrush(ImageMatrix& target, int32_t store, const QRLList<double>& p);
// The dot workers, positions in pixel coordinates of their arrays.
void PLTBrushDot(ImageMatrix& target, const PLTPair& p, const QRLList<float>& z);
void PLTCopyBrushDot(ImageMatrix& target, const PLTPair& pTarget, const PLTPair& pSource);
void PLTBrushImageDot(const ImageMatrix& source, ImageMatrix& target, const PLTPair& pSource, const PLTPair& pTarget);
void PLTFilterBrushDot(ImageMatrix& target, const PLTPair& p);

// ---- point signatures ------------------------------------------------------------------------
// The signature settings of the drawing palette: halo width in pixels (a
// stamp uses at most 20), knock-out strength and sharpness (0..100 on use),
// and the interactive scale in percent.
inline int32_t PLTSignMargin = 0;
inline int32_t PLTSignStrength = 0;
inline int32_t PLTSignSharpness = 0;
inline int32_t PLTSignScale = 0;
// File names of the background and of the signature the cached auxiliary
// stores (30; 20 and 26 to 29) were built for; overwriting one forces a rebuild.
inline std::string PLTSignBackTag;
inline std::string PLTSignMaskTag;
// POINTSIGN p(): stamps the signature S onto the background B, pixel for
// pixel, shifted by the geo offset p.
void PLTPointSign(ImageMatrix& B, int32_t bStore, ImageMatrix& S, int32_t sStore, const QRLList<double>& p);
// The palette's signature tool: stamps S scaled by PLTSignScale at the geo
// position p of B, sampled bilinearly.
void PLTSetSignatures(ImageMatrix& B, int32_t bStore, ImageMatrix& S, int32_t sStore, const QRLList<double>& p);

// ---- internal helpers shared by the units --------------------------------------------------
namespace pltdetail {
// Header of store 0..31 (fault 9 otherwise).
const FIXHeader& storeHeader(int32_t store);
// Fault 9 unless p has elements 1 and 2.
void needPoint(const QRLList<double>& p);
// Pointer to element 1 of z; fault 9 unless z has elements 1..bands.
const float* needValues(const QRLList<float>& z, int64_t bands);
// Whether a capture into the record is allowed for this array and band count.
bool captures(const ImageMatrix& pixels);
// The write of PLTUndoSavePixel once its checks are done: px is band 1 of
// the pixel (x, y), the bands lie bandStride apart. With `recordable` (the
// record captures this array) the old values go into the record while it
// has room. Inline so that loops writing many pixels hoist the checks.
inline void undoSaveChecked(float* px, int64_t bandStride, int64_t nb, int16_t x, int16_t y, const float* z,
                            bool recordable) {
  if (recordable && PLTUndoCount < PLTUndoCapacity) {
    ++PLTUndoCount;
    float* rec = PLTUndoRecord.row(PLTUndoCount, 1);
    rec[0] = x;
    rec[1] = y;
    for (int64_t b = 0; b < nb; ++b) {
      float* q = px + b * bandStride;
      rec[2 + b] = *q;
      *q = z[b];
    }
    return;
  }
  for (int64_t b = 0; b < nb; ++b) px[b * bandStride] = z[b];
}
// Image width and height of a header.
int64_t headerX(const FIXHeader& h);
int64_t headerY(const FIXHeader& h);
// A value vector of 32 bands: z's elements 1..32, 0 where z has none.
std::array<float, 32> pad32(const QRLList<float>& z);
// The same as a list indexed 1..32.
QRLList<float> pad32List(const QRLList<float>& z);
// A plot point as an image position, unrounded (mode 0 unchanged).
void toImage(const FIXHeader& hdr, double x, double y, double& ix, double& iy);
// The length in plot units of one pixel for COORDMODE (0.0000001 for 0).
double pixelUnit(const FIXHeader& hdr);
// How LINE walks from the plot point (p1, p2) to (q1, q2) under COORDMODE:
// n + 1 pen positions from (ax, ay), the start held within 2e9, in steps of
// (sx, sy), five steps a pixel and at most 1,000,000. drawn is off for a line
// of no finite length (nothing happens); beyond is on for a line wholly
// beyond the window, of which only the end is needed (for the end mark).
struct LineWalk {
  double ax = 0, ay = 0, sx = 0, sy = 0;
  int64_t n = 0;
  bool drawn = false;
  bool beyond = false;
};
LineWalk lineWalk(const FIXHeader& hdr, double p1, double p2, double q1, double q2);
// A plot point as LINE samples it: mode 0 rounds (halves to even), the others
// stay fractional.
void lineToImage(const FIXHeader& hdr, double x, double y, double& ix, double& iy);
// The plot units a sample step of a circle or ellipse is measured in, for
// COORDMODE and the ellipse's axis ratio q (1 for a circle).
double ovalUnit(const FIXHeader& hdr, double q);
// The step of the angle between the samples of an oval whose first semi-axis
// is h such units long: five samples a unit of its outline, one when it is
// filled (its rings take the same step).
double ovalStep(double h, double s, bool filled);
// Shows a text on the status line at once.
void status(const std::string& text);
// Sketch sign `code` at the image position (x, y) in the mark values.
void markSign(ImageMatrix& pixels, double x, double y, int code);
// Pi and the full turn to the digits the curves and ovals have always used.
inline constexpr double kPi = 3.14159265358979;
inline constexpr double kTurn = 6.28318530717958;
// The plot point (x, y) as a list 1..2.
inline QRLList<double> pt(double x, double y) {
  QRLList<double> p(1, 2);
  p(1) = x;
  p(2) = y;
  return p;
}
// Whether both coordinates of a point are finite.
inline bool finite2(const QRLList<double>& p) { return std::isfinite(p(1)) && std::isfinite(p(2)); }
// The filled circle and ellipse also set the inner pixels the rings miss
// (off only to compare with the bare ring sampling).
inline bool fillRingGaps = true;
// The point at t of the Bézier curve through the image points P[0..k-1]
// (k = 3 or 4), each coordinate summed in the same order.
inline void bezierPoint(const std::array<double, 8>& P, int k, double t, double& x, double& y) {
  const double u = 1 - t;
  double xy[2] = {0, 0};
  for (int c = 0; c < 2; ++c) {
    if (k == 4) {
      const double w0 = u * u * u, w1 = u * u * (3 * t), w2 = t * t * 3 * u, w3 = t * t * t;
      xy[c] += w0 * P[c];
      xy[c] += w1 * P[2 + c];
      xy[c] += w2 * P[4 + c];
      xy[c] += w3 * P[6 + c];
    } else {
      const double w0 = u * u, w1 = u * (2 * t), w2 = t * t;
      xy[c] += w0 * P[c];
      xy[c] += w1 * P[2 + c];
      xy[c] += w2 * P[4 + c];
    }
  }
  x = xy[0];
  y = xy[1];
}
// The step rule of the walk below: a step longer than kBezierLongStep pixels
// is tried again at half the step of t, unless that step is down to
// kBezierLeastDt already.
inline constexpr double kBezierLongStep = 0.4;
inline constexpr double kBezierLeastDt = 0.000000001;
// The adaptive walk along the Bézier curve through the image points
// P[0..k-1] (k = 3 or 4): steps of 0.1 to 0.4 pixels along it, at most
// PLTBezierMaxSamples accepted samples. Calls step() before each step it
// tries (false ends the walk), and sample(t, x, y, qx, qy) for each accepted
// sample (x, y) that lies within 15 pixels of the W x H image, (qx, qy) the
// accepted sample before it.
template <typename Step, typename Sample>
void bezierWalk(const std::array<double, 8>& P, int k, double W, double H, Step&& step, Sample&& sample) {
  double t = -0.01, dt = 0.01, qx = P[0], qy = P[1];
  int64_t accepted = 0;
  while (t <= 1) {
    if (!step()) return;
    t = t + dt;
    double bx = 0, by = 0;
    bezierPoint(P, k, t, bx, by);
    const double d = std::sqrt((bx - qx) * (bx - qx) + (by - qy) * (by - qy));
    if (d < 0.1) dt = dt + dt;
    if (d > kBezierLongStep && dt > kBezierLeastDt) {
      t = t - dt;
      dt = dt / 2;
      continue;
    }
    if (bx > -15 && bx < W + 16 && by > -15 && by < H + 16) sample(t, bx, by, qx, qy);
    qx = bx;
    qy = by;
    // A safety stop for curves of absurd length.
    if (++accepted >= PLTBezierMaxSamples) return;
  }
}
// About how many steps at least bezierWalk tries along the same curve, found
// without walking it. A step it accepts is at most kBezierLongStep pixels
// long, or, where its step of t is down to kBezierLeastDt, at most that step
// times the curve's greatest speed (the derivative's control points bound
// it). The curve's length is taken from a polyline through 65 of its points;
// as the walk's own samples, of which there are many wherever the count
// matters, may cut corners of that polyline, half its length is counted.
// Never more than the walk's stop of PLTBezierMaxSamples; 0 for points that
// are not all finite.
double bezierLeastSteps(const std::array<double, 8>& P, int k);
}  // namespace pltdetail

inline void PLTPixelRaw(ImageMatrix& pixels, double x, double y, const float* z) {
  const int64_t xlo = pixels.xlo(), ylo = pixels.ylo();
  // The window test on the unrounded position; NaN fails every comparison.
  if (!(x > static_cast<double>(xlo - 1) && x < static_cast<double>(pixels.xhi()) &&
        y > static_cast<double>(ylo - 1) && y < static_cast<double>(pixels.yhi())))
    return;
  const int64_t ix = static_cast<int64_t>(PLTRoundEven(x)), iy = static_cast<int64_t>(PLTRoundEven(y));
  if (ix < xlo || iy < ylo) return;
  const int64_t nx = pixels.nx();
  float* px = pixels.data() + (iy - ylo) * nx + (ix - xlo);
  if (PLTUndoCount < PLTUndoCapacity && PLTPixelCapture(pixels, x, y, px, z)) return;
  const int64_t nb = pixels.nb(), bandStride = nx * pixels.ny();
  for (int64_t b = 0; b < nb; ++b) px[b * bandStride] = z[b];
}
