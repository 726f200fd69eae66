// QPSUBNET: the simple grid and the map grid.
#include "plot/QPSUBNET.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QPDIPBAS_stores.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/fault.h"
#include "platform/text.h"
#include "plot/PLTLIB.h"

using pltdetail::status;

namespace {

// Lines between two looks at the abort request beside the progress poll,
// which acts only on coordinates that are multiples of 20.
constexpr int64_t kAbortEvery = 1000;

// A value for a band: a finite number beyond single precision is the
// overflow fault rather than an undefined conversion.
float single(double v) {
  // Infinities and NaN pass straight to the cast; only a finite value above the float maximum
  // raises the overflow fault.
  if (std::isfinite(v) && std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max()))
    platform::raiseFault(platform::kFaultOverflow);
  return static_cast<float>(v);
}

QRLList<double> point(double x, double y) {
  // x goes to element 1 and y to element 2; element 0 is not set here.
  QRLList<double> p(0, 2);
  p(1) = x;
  p(2) = y;
  return p;
}

// Int of the grid formulas: towards minus infinity; a value that is no
// finite number is the overflow fault, as for any conversion to a number.
double intFloor(double v) {
  // floor(-2.5) is -3, not the -2 of truncation; an infinite or NaN input leaves f non-finite and
  // raises the fault.
  const double f = std::floor(v);
  if (!std::isfinite(f)) platform::raiseFault(platform::kFaultOverflow);
  return f;
}

// One pass of the simple grid: lines at c = c0, c0 + s, ... while c <= c1.
// False when the operator aborted.
template <class DrawFn>
bool gridPass(const std::string& title, double c0, double c1, double s, DrawFn draw) {
  status(title + " ...");
  // The progress bar's maximum counts steps of 20 coordinate units, kept within 1..32767: c0 =
  // -100 and c1 = 1000 give 55.
  const double bar = std::clamp(std::nearbyint((c1 - c0) / 20.0), 1.0, 32767.0);
  HFS().ProgressBar1().setMax(bar);
  int64_t lines = 0;
  for (double c = c0; c <= c1;) {
    draw(c);
    // The progress poll takes a 32-bit coordinate, so it is skipped for coordinates that do not
    // fit; a nonzero answer ends the pass like an abort.
    if (c > -2000000000.0 && c < 2000000000.0 && DIPBasProgress(static_cast<int32_t>(std::nearbyint(c)), title) != 0)
      return false;
    // Every 1000 lines the event queue runs so an abort request can arrive; taking it resets
    // FIXAbortSignal to 0 and leaves FIXErrCode 90.
    if (++lines % kAbortEvery == 0) {
      platform::doEvents();
      if (FIXAbortSignal == -1) {
        FIXAbortSignal = 0;
        FIXErrCode = 90;
        return false;
      }
    }
    const double next = c + s;
    // Far from zero a tiny spacing no longer moves the coordinate: every
    // further line would be the same one, drawn forever.
    if (!(next > c)) break;
    c = next;
  }
  return true;
}

// ---- map grid ----------------------------------------------------------------------------

using Transform = std::array<std::array<double, 3>, 3>;

// Affine map of elements 1 and 2 by the first two rows of m; element 0, which family uses for the
// bearing, stays, and the third row is never read.
void apply(const Transform& m, MATPoint& p) {
  const double x = p[1], y = p[2];
  p[1] = m[0][0] * x + m[0][1] * y + m[0][2];
  p[2] = m[1][0] * x + m[1][1] * y + m[1][2];
}

// Modes 0 and 1 use kIdentity for both F and G; mode 2 puts the R41 pair around the half-unit
// snap.
constexpr Transform kIdentity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
constexpr Transform kR41Forward{{{0.999948024749756, -0.0101570002734661, -5390.50624329597},
                                 {0.0101570002734661, 0.999948024749756, -5696.9403931275},
                                 {0, 0, 1}}};
constexpr Transform kR41Backward{{{0.999948807854171, 0.0101570082278713, 5448.09416216096},
                                  {-0.0101570082278713, 0.999948807854172, 5641.89733825857},
                                  {0, 0, 1}}};

// a, b, c, d from rows 1..4 of column 1 give x' = a x + b y + c and y' = -b x + a y + d, a turn
// with scale and shift.
Transform fromHelmert(const MATMatrix& v) {
  const double a = v(1, 1), b = v(2, 1), c = v(3, 1), d = v(4, 1);
  return {{{a, b, c}, {-b, a, d}, {0, 0, 1}}};
}

struct NetFile {
  MATPoint W1{}, W2{}, O{}, A{};
  double spacingX = 0, spacingY = 0;
  int32_t firstX = 0, firstY = 0, lastX = 0, lastY = 0, mode = 0;
  QRLList<float> values{1, 8, 0.0f};
  double width = 0;
  std::array<double, 4> plane{}, second{};  // rows 11 and 12
};

// Row 1 holds the window corners W1 and W2, row 2 O and A, row 3 the spacings, row 4 the first and
// last X and Y indices, rows 5 and 6 values 1..4 and 5..8, row 7 column 1 the width, row 10 column
// 1 the mode, and rows 11 and 12 the tie points.
NetFile cells(const MATMatrix& m) {
  NetFile f;
  f.W1 = {0, m(1, 1), m(1, 2)};
  f.W2 = {0, m(1, 3), m(1, 4)};
  f.O = {0, m(2, 1), m(2, 2)};
  f.A = {0, m(2, 3), m(2, 4)};
  f.spacingX = m(3, 1);
  f.spacingY = m(3, 2);
  f.firstX = platform::cint32(m(4, 1));
  f.firstY = platform::cint32(m(4, 2));
  f.lastX = platform::cint32(m(4, 3));
  f.lastY = platform::cint32(m(4, 4));
  for (int32_t b = 1; b <= 4; ++b) {
    f.values(b) = single(m(5, b));
    f.values(b + 4) = single(m(6, b));
  }
  f.width = m(7, 1);
  f.mode = platform::cint32(m(10, 1));
  for (int32_t c = 1; c <= 4; ++c) {
    f.plane[static_cast<size_t>(c - 1)] = m(11, c);
    f.second[static_cast<size_t>(c - 1)] = m(12, c);
  }
  return f;
}

bool tied(int32_t mode) { return mode == 1 || mode == 2; }

// O, A and the working spacings of the file; in modes 1 and 2 through the
// tie of the two systems.
void frame(const NetFile& f, const Transform& F, const Transform& G, MATPoint& O, MATPoint& A, double& sX,
           double& sY) {
  O = f.O;
  A = f.A;
  sX = f.spacingX;
  sY = f.spacingY;
  if (!tied(f.mode)) return;
  // Row i holds tie point i in the plane (columns 1 and 2) and in the second system (columns 3 and
  // 4).
  MATMatrix points(2, 4), forward, inverse;
  for (int32_t i = 1; i <= 2; ++i) {
    points(i, 1) = f.plane[static_cast<size_t>(2 * i - 2)];
    points(i, 2) = f.plane[static_cast<size_t>(2 * i - 1)];
    points(i, 3) = f.second[static_cast<size_t>(2 * i - 2)];
    points(i, 4) = f.second[static_cast<size_t>(2 * i - 1)];
  }
  if (SUBNetHelmertHook == nullptr) platform::raiseFault(platform::kFaultInvalidCall);
  SUBNetHelmertHook(points, forward, inverse, false);
  // fromHelmert reads rows 1..4 of column 1 of both results.
  if (forward.rows() < 4 || inverse.rows() < 4) platform::raiseFault(platform::kFaultSubscript);
  const Transform H = fromHelmert(forward), Hi = fromHelmert(inverse);
  // O and A go into the second system, through F, through the mode-2 snap, back through G and then
  // through the inverse tie; in mode 1, F and G are identities, so only the tie's round trip acts.
  for (MATPoint* p : {&O, &A}) {
    apply(H, *p);
    apply(F, *p);
    // Mode 2 rounds each coordinate down to a multiple of 0.5: 12.3 gives 12.0 and 12.7 gives
    // 12.5.
    if (f.mode == 2) {
      (*p)[1] = intFloor(2 * ((*p)[1] + 100000)) / 2 - 100000;
      (*p)[2] = intFloor(2 * ((*p)[2] + 100000)) / 2 - 100000;
    }
    apply(G, *p);
    apply(Hi, *p);
  }
  // k is the plane distance of the tie points over their distance in the second system: 200
  // against 100 gives k = 2, so a file spacing of 10 becomes 20.
  const double k = std::hypot(f.plane[2] - f.plane[0], f.plane[3] - f.plane[1]) /
                   std::hypot(f.second[2] - f.second[0], f.second[3] - f.second[1]);
  sX = k * f.spacingX;
  sY = k * f.spacingY;
}

// One family: lines first..last through start + index * s in the direction
// bearing - 90, each clipped to the window. False when the operator aborted.
bool family(const NetFile& f, MATPoint O, double bearing, double s, int32_t first, int32_t last,
            const std::string& title) {
  O[0] = bearing;
  MATPoint A = O, P{}, E1{}, E2{};
  // P starts first spacings from O; each pass draws the line through P and then moves P on by one
  // spacing.
  MatDirectionVector(A, static_cast<double>(first) * s, P);
  // The count is 64-bit so last - first cannot overflow; a last below first gives no lines and
  // returns true.
  const int64_t count = static_cast<int64_t>(last) - first + 1;
  for (int64_t i = 1; i <= count; ++i) {
    // E1 and E2 are the ends of the line through P clipped to the window W1, W2; the line goes
    // into store 0 with the file's eight values.
    MatNetConstruct(P, f.W1, f.W2, E1, E2);
    PLTPlotLine(RMMat[0], 0, point(E1[1], E1[2]), point(E2[1], E2[2]), f.values, false);
    A = P;
    MatDirectionVector(A, s, P);
    status(title + std::to_string(static_cast<int64_t>(first) + i - 1));
    platform::doEvents();
    // Unlike gridPass, this checks the abort request after every line.
    if (FIXAbortSignal == -1) {
      FIXAbortSignal = 0;
      FIXErrCode = 90;
      status("Netzlinien generieren: abgebrochen.");
      return false;
    }
  }
  return true;
}

}  // namespace

void SUBNetPlot(ImageMatrix& pixels, int32_t store, int32_t& penSize, double& xSpacing, double& ySpacing,
                double& grey) {
  // Elements 0..32 start with the grey value, which must fit a float; element 0 is then set to 0.
  QRLList<float> z(0, 32, single(grey));
  z(0) = 0;
  SUBNetDrawLines(pixels, store, penSize, xSpacing, ySpacing, z);
}

void SUBNetDrawLines(ImageMatrix& pixels, int32_t store, int32_t& penSize, double& xSpacing, double& ySpacing,
                     const QRLList<float>& z) {
  xSpacing = std::fabs(xSpacing);
  // Each spacing becomes its magnitude and at least 0.000001, so the passes always step forward;
  // the caller's variables receive the new values.
  if (xSpacing < 0.000001) xSpacing = 0.000001;
  ySpacing = std::fabs(ySpacing);
  if (ySpacing < 0.000001) ySpacing = 0.000001;
  const double sx = xSpacing, sy = ySpacing;

  const FIXHeader& hdr = pltdetail::storeHeader(store);
  const double swx = fixCur(hdr.GeoSWPX), nex = fixCur(hdr.GeoNEPX);
  const double swy = fixCur(hdr.GeoSWPY), ney = fixCur(hdr.GeoNEPY);
  // The two corners may lie in either order, so the extent takes their min and max.
  const double xlo = std::min(swx, nex), xhi = std::max(swx, nex);
  const double ylo = std::min(swy, ney), yhi = std::max(swy, ney);
  // Whole multiples of the spacing run from one below the extent to at least one beyond it: xlo =
  // 105, xhi = 395 and sx = 50 give x0 = 50 and x1 = 450.
  const double x0 = intFloor((xlo - sx) / sx) * sx, x1 = intFloor((xhi + sx + sx) / sx) * sx;
  const double y0 = intFloor((ylo - sy) / sy) * sy, y1 = intFloor((yhi + sy + sy) / sy) * sy;

  if (PLTUndoActive == -1) PLTUndoClose();
  PLTSet("COORDMODE", 1.0);
  PLTSet("PENSIZE", static_cast<double>(penSize));

  // The && skips the horizontal pass when the vertical one was aborted.
  const bool done =
      gridPass("Vertikale Netzlinien zeichnen", x0, x1, sx,
               [&](double x) { PLTPlotLine(pixels, store, point(x, y0), point(x, y1), z, false); }) &&
      gridPass("Horizontale Netzlinien zeichnen", y0, y1, sy,
               [&](double y) { PLTPlotLine(pixels, store, point(x0, y), point(x1, y), z, false); });
  status(done ? "Netzlinien zeichnen: Fertig." : "Netzlinien zeichnen: Abgebrochen.");
}

void SUBNetGenerate(std::string& path) {
  std::string comment;
  double user1 = 0, user2 = 0;
  MATMatrix m;
  MatRead(path, comment, user1, user2, m);
  // The shape is checked before cells reads any cell, since cells reads up to row 12.
  if (m.rows() < 16 || m.cols() != 5) {
    FIXErrCode = 20;
    const std::string text =
        "Fehler beim Lesen der Netzparameterdatei, Matrix enthält nicht 5 Spalten oder weniger als 16 Zeilen";
    platform::MsgBox(text, platform::kMbOK, "Fehlerabbruch bei Netzgenerierung per VPA");
    status(text);
    return;
  }
  const NetFile f = cells(m);
  // A tie through coinciding points has no direction and no scale.
  if (tied(f.mode) && ((f.plane[0] == f.plane[2] && f.plane[1] == f.plane[3]) ||
                       (f.second[0] == f.second[2] && f.second[1] == f.second[3])))
    platform::raiseFault(platform::kFaultDivisionByZero);

  Transform F = kIdentity, G = kIdentity;
  if (f.mode == 1 || f.mode == 2) {
    platform::StatusSink& t1 = HFS().Text1();
    t1.setText(f.mode == 1 ? "GAUSS-KRUEGER MODE" : "R41 MODE");
    t1.refresh();
    if (f.mode == 2) {
      F = kR41Forward;
      G = kR41Backward;
    }
  }
  PLTSet("PENSIZE", f.width + 0.0001);

  MATPoint O{}, A{};
  double sX = 0, sY = 0;
  frame(f, F, G, O, A, sX, sY);
  // The bearing is read from O[0] after MatBearing(O, A); family then writes its own bearing into
  // its copy of O.
  MatBearing(O, A);
  const double b = O[0];
  if (!family(f, O, b, sX, f.firstX, f.lastX, "X-Netzlinien generieren, Index ")) return;

  int32_t accumulator = 0;
  // Store 0, where the X lines went, is shown before the Y family.
  HFS().PICShoStore(accumulator);

  // O and A are computed again from the file, so the Y family starts from the same origin, at the
  // bearing plus 90 folded below 360: 300 gives 30.
  frame(f, F, G, O, A, sX, sY);
  MatBearing(O, A);
  double by = O[0] + 90;
  if (by > 360) by -= 360;
  if (!family(f, O, by, sY, f.firstY, f.lastY, "Y-Netzlinien generieren, Index ")) return;

  status("Netzlinien generieren: Fertig.");
  // Reached only when both families ran to the end; an abort returns earlier and leaves FIXErrCode
  // 90.
  FIXErrCode = 0;
}
