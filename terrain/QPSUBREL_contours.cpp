// QPSUBREL contours: contour lines of one to four equidistances, single and
// normed contours, and the four shadow contour types.
//
// Every contour image is made in two passes: pass 1 gives each pixel its
// height class (kept in a class store), pass 2 compares each pixel's class
// with its neighbours' and marks the line pixels. The outermost ring of the
// array is never written.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "core/HFSERVICES.h"
#include "core/HP.h"
#include "core/QDGLOBAL.h"
#include "core/QMSQUEEZ.h"
#include "core/QPDIPBAS_stores.h"
#include "core/QRLLIB.h"
#include "fixlib/FIXLIB.h"
#include "platform/fault.h"
#include "raster/QPSUBARI.h"
#include "raster/QPSUBFIL_rank.h"
#include "raster/QPSUBRES.h"
#include "raster/RasterFrame.h"
#include "terrain/QPSUBREL.h"

namespace {

constexpr int32_t kRelContoursPrintColour = 1;
constexpr int32_t kClassStore = 31;
constexpr int32_t kSingleClassStore = 28;
constexpr int32_t kShadowStore = 24;
constexpr const char* kShadowStoreName = "<Arbeitsbildspeicher Schattenhöhenlinien>";

template <class Body>
void relContoursRecording(Body&& body) {
  raster::runOperation(raster::FaultStyle::Recording, "", GLBTestGeneration == 0, std::forward<Body>(body));
}

// A step was aborted or failed: the command ends here, without its message.
bool relContoursStopped() { return GLBAbortSeen != 0 || FIXErrCode != 0; }

ImageMatrix& relContoursStore(int32_t s) { return RMMat[static_cast<size_t>(s)]; }

void release(int32_t s) {
  if (GLBTestGeneration == 0) DIPBasFreeStore(s);
}

// Message, print-colour norm on the target, status line refreshed.
void finish(int32_t dstStore, const std::string& message) {
  platform::StatusSink& s = HFS().Text2();
  s.setText(message);
  QRLSetGreyNorm(RMHeader[static_cast<size_t>(dstStore)], kRelContoursPrintColour);
  s.refresh();
}

void equidistanceText(double E) {
  platform::StatusSink& s = HFS().Text1();
  s.setText("ÄQ " + QRLFormat(E, "###0.00"));
  s.refresh();
}

// The classes of the margin continue those of the image's edge pixels (the
// border completion's continuation of the edge value), as if the margin held
// the edge heights: a level then never crosses between image and margin, and
// the frame carries a line only where the heights cross a level inside the
// image. What the source's margin holds plays no part: a margin left at 0 by
// an import would draw a false coastline along a sea, and a margin that runs
// on with a slope rising toward the frame would cross the next level there.
// The source itself is left as it is. With the constant -9999 an edge class
// of -9999 continues as itself too.
void continueMarginClasses(ImageMatrix& cls, int32_t clsStore) {
  int32_t mode = 2;
  double c = raster::kEmpty;
  SUBResOuterBorder(cls, clsStore, mode, c, 16);
}

// Store `s` (or the target) set up for a contour pass: the source's bounds and
// band count, all 0, the source's header with white level 255 and black level 0.
void prepareContourStore(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore) {
  raster::prepareTarget(src, srcStore, dst, dstStore);
  RMHeader[static_cast<size_t>(dstStore)].RadWLev = 2550000;
  RMHeader[static_cast<size_t>(dstStore)].RadBLev = 0;
}

// The class of a scaled height s against the rounded scaled equidistance eR:
// round(s) / eR truncated toward zero, one lower where s is negative. A NaN
// makes the row's conversion fault; it is flagged and raised after the row.
inline float heightClass(float s, double eR, bool& bad) {
  bad |= !(s == s);
  const double q = std::trunc(std::nearbyint(static_cast<double>(s)) / eR);
  return static_cast<float>(s < 0.0f ? q - 1.0 : q);
}

// The scaled height of a source pixel: h held to +-1e18, times 100000 in
// single precision, held to +-1e9.
inline float scaledHeight(float h) {
  double hd = h;
  if (hd < -1e18) hd = -1e18;
  if (hd > 1e18) hd = 1e18;
  float s = static_cast<float>(hd * 100000.0);
  if (s < -1e9f) s = -1e9f;
  if (s > 1e9f) s = 1e9f;
  return s;
}

// An equidistance times `scale`, rounded: the divisor of the classes. Beyond
// 64 bits it is the conversion's overflow fault.
double roundedScaled(double E, double scale) {
  const double e = std::nearbyint(E * scale);
  if (!(std::fabs(e) < 9.2e18)) platform::raiseFault(platform::kFaultOverflow);
  return e;
}

// Pass 1 over every band and row: classOf(h, bad) gives the class of a source
// pixel into the class store; a conversion that cannot be made sets bad and
// is raised as the overflow fault after the row. False on an abort.
template <class ClassOf>
bool classPass(const ImageMatrix& src, ImageMatrix& cls, const char* task, ClassOf&& classOf) {
  const int64_t n = src.nx();
  for (int64_t b = src.blo(); b <= src.bhi(); ++b) {
    const bool goOn = raster::rowLoop(src.ylo(), src.yhi(), raster::bandTitle(task, b), [&](int64_t y) {
      const float* h = src.row(y, b);
      float* c = cls.row(y, b);
      bool bad = false;
      for (int64_t i = 0; i < n; ++i) c[i] = classOf(h[i], bad);
      if (bad) platform::raiseFault(platform::kFaultOverflow);
      return raster::RowSpan{c, n};
    });
    if (!goOn) return false;
  }
  return true;
}

// Pass 2 of one row: the line pixels of row c0 (its neighbours' classes in cm
// below and cp above) by the line style; n is the row length, columns 1..n-2
// are written.
void lineRow(const float* cm, const float* c0, const float* cp, float* out, int64_t n, int32_t style, float value) {
  switch (style) {
    case 1:
      for (int64_t i = 1; i < n - 1; ++i) {
        const float c = c0[i];
        const bool line = cm[i - 1] > c || cm[i] > c || cm[i + 1] > c || c0[i - 1] > c || c0[i + 1] > c ||
                          cp[i - 1] > c || cp[i] > c || cp[i + 1] > c;
        out[i] = line ? value : 0.0f;
      }
      break;
    case 2:
      for (int64_t i = 1; i < n - 1; ++i) {
        const float c = c0[i];
        const bool line = cm[i - 1] != c || cm[i] != c || cm[i + 1] != c || c0[i - 1] != c || c0[i + 1] != c ||
                          cp[i - 1] != c || cp[i] != c || cp[i + 1] != c;
        out[i] = line ? value : 0.0f;
      }
      break;
    case 3:
      for (int64_t i = 1; i < n - 1; ++i) {
        const float c = c0[i];
        out[i] = (cm[i] > c || c0[i - 1] > c || c0[i + 1] > c || cp[i] > c) ? value : 0.0f;
      }
      break;
    case 4:
      for (int64_t i = 1; i < n - 1; ++i) {
        const float c = c0[i];
        out[i] = (cm[i] != c || c0[i - 1] != c || c0[i + 1] != c || cp[i] != c) ? value : 0.0f;
      }
      break;
    default:
      break;  // no line pixel: the target stays 0
  }
}

// Pass 2 over every band: classes of `cls` into lines of T. False on an abort.
bool linePass(const ImageMatrix& cls, ImageMatrix& T, int32_t style, float value, const std::string& task) {
  const int64_t n = cls.nx();
  for (int64_t b = cls.blo(); b <= cls.bhi(); ++b) {
    const bool goOn = raster::rowLoop(cls.ylo() + 1, cls.yhi() - 1, raster::bandTitle(task, b), [&](int64_t y) {
      float* out = T.row(y, b);
      lineRow(cls.row(y - 1, b), cls.row(y, b), cls.row(y + 1, b), out, n, style, value);
      return raster::RowSpan{out, n};
    });
    if (!goOn) return false;
  }
  return true;
}

// The light-side difference of pixel x of row y in f: f(x, y) - (wB f(B) + wA f(A)).
struct LightNeighbours {
  float wA = 0, wB = 0;
  int32_t ax = 0, ay = 0, bx = 0, by = 0;
};

LightNeighbours lightNeighbours() {
  LightNeighbours L;
  int32_t d = OPTRelLigExp;
  SUBRelLightNeighbours(d, L.wA, L.ax, L.ay, L.wB, L.bx, L.by);
  return L;
}

inline float lightDifference(const ImageMatrix& f, int64_t x, int64_t y, int64_t band, const LightNeighbours& L) {
  const float fb = f.row(y + L.by, band)[x + L.bx - f.xlo()];
  const float fa = f.row(y + L.ay, band)[x + L.ax - f.xlo()];
  return f.row(y, band)[x - f.xlo()] - (L.wB * fb + L.wA * fa);
}

// The contour commands of several equidistances: each into its scratch store
// in its tone, then the scratch stores combined with MAX as the plan says.
struct Combination {
  int32_t a, b, into;  // into < 0: the target
};

void contoursSeveral(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, int32_t style,
                     const double* E, int count, const Combination* plan, int steps, const char* message) {
  static constexpr float kTones[4] = {255.0f, 127.5f, 63.75f, 31.875f};
  for (int k = 0; k < count; ++k) {
    equidistanceText(E[k]);
    SUBRelContours(src, srcStore, relContoursStore(24 + k), 24 + k, kTones[k], style, E[k]);
    if (relContoursStopped()) return;
  }
  for (int k = 0; k < steps; ++k) {
    const Combination& c = plan[k];
    const int32_t into = c.into < 0 ? dstStore : c.into;
    ImageMatrix& T = c.into < 0 ? dst : relContoursStore(c.into);
    SUBAriCombine(relContoursStore(c.a), c.a, relContoursStore(c.b), c.b, T, into, "MAX");
    if (relContoursStopped()) return;
    release(c.a);
    release(c.b);
  }
  finish(dstStore, message);
}

}  // namespace

// ---- contours of one equidistance ----------------------------------------------------

void SUBRelContours(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, float lineValue,
                    int32_t style, double E) {
  relContoursRecording([&] {
    if (E < 0.0001) E = 0.0001;
    HPSetErrorSubtext("Höhenliniengenerierung: Fehler bei Speicherbereitstellung");
    GLBAbortSeen = 0;
    const double eR = roundedScaled(E, 100000.0);
    ImageMatrix& cls = relContoursStore(kClassStore);
    prepareContourStore(src, srcStore, dst, dstStore);
    prepareContourStore(src, srcStore, cls, kClassStore);
    raster::setProgressMax(src);
    HPSetErrorSubtext("Höhenliniengenerierung: Fehler bei Pass 1");
    if (!classPass(src, cls, "Höhenliniengenerierung, Pass 1/2",
                   [eR](float h, bool& bad) { return heightClass(scaledHeight(h), eR, bad); }))
      return;
    continueMarginClasses(cls, kClassStore);
    raster::setProgressMax(src);
    HPSetErrorSubtext("Höhenliniengenerierung: Fehler bei Pass 2");
    if (!linePass(cls, dst, style, lineValue, "Höhenliniengenerierung, Pass 2/2")) return;
    raster::status("Höhenliniengenerierung: Fertig.");
    release(kClassStore);
  });
}

void SUBRelNormContours(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, double E,
                        double Z0) {
  relContoursRecording([&] {
    if (E < 0.0001) E = 0.0001;
    HPSetErrorSubtext("Normhöhenliniengenerierung: Fehler bei Speicherbereitstellung");
    GLBAbortSeen = 0;
    const double eR = roundedScaled(E, 100000.0);
    const double z = Z0 * 100000.0;
    ImageMatrix& cls = relContoursStore(kClassStore);
    prepareContourStore(src, srcStore, dst, dstStore);
    prepareContourStore(src, srcStore, cls, kClassStore);
    raster::setProgressMax(src);
    HPSetErrorSubtext("Normhöhenliniengenerierung: Fehler bei Pass 1/2");
    if (!classPass(src, cls, "Normhöhenliniengenerierung, Pass 1/2", [eR, z](float h, bool& bad) {
          const float d = static_cast<float>(static_cast<double>(scaledHeight(h)) - z);
          // d is not held: beyond 64 bits its conversion is the overflow fault.
          bad |= !(std::fabs(d) < 9.2e18f);
          return heightClass(d, eR, bad) + 1.0f;
        }))
      return;
    continueMarginClasses(cls, kClassStore);
    const int64_t n = src.nx();
    raster::setProgressMax(src);
    HPSetErrorSubtext("Normhöhenliniengenerierung: Fehler bei Pass 2/2");
    for (int64_t b = cls.blo(); b <= cls.bhi(); ++b) {
      const bool goOn = raster::rowLoop(
          cls.ylo() + 1, cls.yhi() - 1, raster::bandTitle("Normhöhenliniengenerierung, Pass 2/2", b),
          [&](int64_t y) {
            const float* cm = cls.row(y - 1, b);
            const float* c0 = cls.row(y, b);
            const float* cp = cls.row(y + 1, b);
            float* out = dst.row(y, b);
            for (int64_t i = 1; i < n - 1; ++i) {
              const float c = c0[i];
              const bool line = cm[i - 1] > c || cm[i] > c || cm[i + 1] > c || c0[i - 1] > c || c0[i + 1] > c ||
                                cp[i - 1] > c || cp[i] > c || cp[i + 1] > c;
              out[i] = line ? static_cast<float>(static_cast<double>(c) * E + Z0) : raster::kEmpty;
            }
            return raster::RowSpan{out, n};
          });
      if (!goOn) return;
    }
    raster::status("Normhöhenliniengenerierung: Fertig.");
    release(kClassStore);
  });
}

void SUBRelSingleContour(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, float lineValue,
                         int32_t style, double H1, double H2, double H3, double H4) {
  relContoursRecording([&] {
    std::array<float, 4> H{static_cast<float>(H1), static_cast<float>(H2), static_cast<float>(H3),
                           static_cast<float>(H4)};
    for (int pass = 0; pass < 100; ++pass)
      for (int k = 0; k < 3; ++k)
        if (H[k] > H[k + 1]) std::swap(H[k], H[k + 1]);
    HPSetErrorSubtext("Einzelhöhenliniengenerierung: Fehler bei Speicherbereitstellung");
    GLBAbortSeen = 0;
    ImageMatrix& cls = relContoursStore(kSingleClassStore);
    prepareContourStore(src, srcStore, dst, dstStore);
    prepareContourStore(src, srcStore, cls, kSingleClassStore);
    raster::setProgressMax(src);
    HPSetErrorSubtext("Einzelhöhenliniengenerierung: Fehler bei Pass 1");
    if (!classPass(src, cls, "Einzelhöhenliniengenerierung, Pass 1/2", [&H](float v, bool&) {
          return static_cast<float>((H[0] <= v) + (H[1] <= v) + (H[2] <= v) + (H[3] <= v));
        }))
      return;
    continueMarginClasses(cls, kSingleClassStore);
    raster::setProgressMax(src);
    HPSetErrorSubtext("Höhenliniengenerierung: Fehler bei Pass 2");
    if (!linePass(cls, dst, style, lineValue, "Höhenliniengenerierung, Pass 2/2")) return;
    raster::status("Höhenliniengenerierung: Fertig.");
    release(kSingleClassStore);
    finish(dstStore, "Höhenlinien mit einer Äquidistanz: Fertig.");
  });
}

// ---- the contour commands ---------------------------------------------------------------

void SUBRelContours1(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, int32_t style,
                     double E) {
  SUBRelContours(src, srcStore, dst, dstStore, 255.0f, style, E);
  if (relContoursStopped()) return;
  finish(dstStore, "Höhenlinien mit einer Äquidistanz: Fertig.");
}

void SUBRelContours2(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, int32_t style,
                     double E1, double E2) {
  const double E[2] = {E1, E2};
  static constexpr Combination kPlan[] = {{24, 25, -1}};
  contoursSeveral(src, srcStore, dst, dstStore, style, E, 2, kPlan, 1, "Höhenlinien mit zwei Äquidistanzen: Fertig.");
}

void SUBRelContours3(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, int32_t style,
                     double E1, double E2) {
  const double E[3] = {E1, E2, CMDExtraPar1};
  static constexpr Combination kPlan[] = {{24, 25, 28}, {28, 26, -1}};
  contoursSeveral(src, srcStore, dst, dstStore, style, E, 3, kPlan, 2, "Höhenlinien mit 3 Äquidistanzen: Fertig.");
}

void SUBRelContours4(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, int32_t style,
                     double E1, double E2) {
  const double E[4] = {E1, E2, CMDExtraPar1, CMDExtraPar2};
  static constexpr Combination kPlan[] = {{24, 25, 28}, {26, 27, 29}, {28, 29, -1}};
  contoursSeveral(src, srcStore, dst, dstStore, style, E, 4, kPlan, 3, "Höhenlinien mit 4 Äquidistanzen: Fertig.");
}

void SUBRelContoursTopo(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, int32_t style,
                        double indexE, double normalE, double indexWidth, double normalWidth) {
  // A NaN width lies within no limit and counts as below the lower one.
  auto width = [](double w) {
    w = std::nearbyint(w);
    return !(w >= 1) ? 1 : w > 33 ? 33 : static_cast<int32_t>(w);
  };
  const int32_t wIndex = width(indexWidth), wNormal = width(normalWidth);
  raster::status("Topographische Höhenlinien ...");
  // Index contours, widened by the rounded maximum into store 25.
  equidistanceText(indexE);
  SUBRelContours(src, srcStore, relContoursStore(24), 24, 255.0f, style, indexE);
  if (relContoursStopped()) return;
  SUBFilRank(relContoursStore(24), 24, relContoursStore(25), 25, wIndex, "MAXIMUM ROUNDED");
  if (relContoursStopped()) return;
  // Normal contours, widened into the target.
  equidistanceText(normalE);
  SUBRelContours(src, srcStore, relContoursStore(24), 24, 255.0f, style, normalE);
  if (relContoursStopped()) return;
  SUBFilRank(relContoursStore(24), 24, dst, dstStore, wNormal, "MAXIMUM ROUNDED");
  if (relContoursStopped()) return;
  DIPBasCopyArray(dstStore, 24);
  if (relContoursStopped()) return;
  SUBAriCombine(relContoursStore(25), 25, relContoursStore(24), 24, dst, dstStore, "MAX");
  if (relContoursStopped()) return;
  finish(dstStore, "Topographische Höhenlinien mit 2 Äquidistanzen: Fertig.");
}

// ---- shadow contour lines -------------------------------------------------------------------

void SUBRelLightNeighbours(int32_t& direction, float& wA, int32_t& ax, int32_t& ay, float& wB, int32_t& bx,
                           int32_t& by) {
  struct Row {
    float wA;
    int8_t ax, ay;
    float wB;
    int8_t bx, by;
  };
  static constexpr Row kTable[32] = {
      {0.79f, 0, 1, 0.21f, 1, 1},    {0.51f, 0, 1, 0.49f, 1, 1},    {0.28f, 0, 1, 0.72f, 1, 1},
      {0.0f, 0, 0, 1.0f, 1, 1},      {0.28f, 1, 0, 0.72f, 1, 1},    {0.51f, 1, 0, 0.49f, 1, 1},
      {0.79f, 1, 0, 0.21f, 1, 1},    {1.0f, 1, 0, 0.0f, 0, 0},      {0.79f, 1, 0, 0.21f, 1, -1},
      {0.51f, 1, 0, 0.49f, 1, -1},   {0.28f, 1, 0, 0.72f, 1, -1},   {0.0f, 0, 0, 1.0f, 1, -1},
      {0.28f, 0, -1, 0.72f, 1, -1},  {0.51f, 0, -1, 0.49f, 1, -1},  {0.79f, 0, -1, 0.21f, 1, -1},
      {1.0f, 0, -1, 0.0f, 0, 0},     {0.79f, 0, -1, 0.21f, -1, -1}, {0.51f, 0, -1, 0.49f, -1, -1},
      {0.28f, 0, -1, 0.72f, -1, -1}, {0.0f, 0, 0, 1.0f, -1, -1},    {0.28f, -1, 0, 0.72f, -1, -1},
      {0.51f, -1, 0, 0.49f, -1, -1}, {0.79f, -1, 0, 0.21f, -1, -1}, {1.0f, -1, 0, 0.0f, 0, 0},
      {0.79f, -1, 0, 0.21f, -1, 1},  {0.51f, -1, 0, 0.49f, -1, 1},  {0.28f, -1, 0, 0.72f, -1, 1},
      {0.0f, 0, 0, 1.0f, -1, 1},     {0.28f, 0, 1, 0.72f, -1, 1},   {0.51f, 0, 1, 0.49f, -1, 1},
      {0.79f, 0, 1, 0.21f, -1, 1},   {1.0f, 0, 1, 0.0f, -1, 1},
  };
  direction %= 32;
  if (direction <= 0) direction += 32;
  const Row& r = kTable[direction - 1];
  wA = r.wA;
  ax = r.ax;
  ay = r.ay;
  wB = r.wB;
  bx = r.bx;
  by = r.by;
}

void SUBRelShadowContoursThickThin(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore,
                                   double& E) {
  relContoursRecording([&] {
    raster::setProgressMax(src);
    RMFileName[kShadowStore] = kShadowStoreName;
    ImageMatrix& lines = relContoursStore(kShadowStore);
    SUBRelContours(src, srcStore, lines, kShadowStore, 255.0f, OPTRelLinMod, E);
    if (relContoursStopped()) return;
    const LightNeighbours L = lightNeighbours();
    raster::requireStore(dstStore);
    dst.redim(src.xlo(), src.xhi(), src.ylo(), src.yhi(), 1, 1, 0.0f);
    FIXHeader& h = RMHeader[static_cast<size_t>(dstStore)];
    h = RMHeader[static_cast<size_t>(srcStore)];
    h.RadWLev = 2550000;
    h.RadBLev = 0;
    h.RadMode = "MONO";
    h.ImgNofB = {1, 0};
    RMOccupied[dstStore] = -1;
    const float fringeA = L.wA * 255.0f, fringeB = L.wB * 255.0f;
    const int64_t x0 = src.xlo() + 1, x1 = src.xhi() - 1;
    for (int64_t y = src.ylo() + 1; y <= src.yhi() - 1; ++y) {
      const float* c = lines.row(y, 1) - lines.xlo();
      for (int64_t x = x0; x <= x1; ++x) {
        if (c[x] == 0.0f) continue;
        dst.row(y, 1)[x - dst.xlo()] = 255.0f;
        if (lightDifference(src, x, y, 1, L) < 0.0f) {
          float& pa = dst.row(y - L.ay, 1)[x - L.ax - dst.xlo()];
          pa = std::max(pa, fringeA);
          float& pb = dst.row(y - L.by, 1)[x - L.bx - dst.xlo()];
          pb = std::max(pb, fringeB);
        }
      }
      if (DIPBasProgress(static_cast<int32_t>(y), "Schattenhöhenlinien Typ dick-dünn (ohne Ebenenton)") == -1) return;
    }
    release(kShadowStore);
    finish(dstStore, "Schattenhöhenlinien Typ dick-dünn (ohne Ebenenton): Fertig.");
  });
}

namespace {

// Black-grey and black-white: the contours drawn into the target, then band 1
// shaded in place pixel by pixel by the light-side difference of the heights.
template <class Shade>
void shadowInPlace(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, double E,
                   const char* task, const char* message, Shade&& shade) {
  relContoursRecording([&] {
    raster::setProgressMax(src);
    SUBRelContours(src, srcStore, dst, dstStore, 255.0f, OPTRelLinMod, E);
    if (relContoursStopped()) return;
    const LightNeighbours L = lightNeighbours();
    const int64_t x0 = dst.xlo() + 1, x1 = dst.xhi() - 1;
    for (int64_t y = dst.ylo() + 1; y <= dst.yhi() - 1; ++y) {
      float* t = dst.row(y, 1) - dst.xlo();
      for (int64_t x = x0; x <= x1; ++x) t[x] = shade(t[x], src, x, y, L);
      if (DIPBasProgress(static_cast<int32_t>(y), task) == -1) return;
    }
    finish(dstStore, message);
  });
}

}  // namespace

void SUBRelShadowContoursBlackGrey(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore,
                                   double& E) {
  shadowInPlace(src, srcStore, dst, dstStore, E, "Schattenhöhenlinien Typ schwarz-grau (ohne Ebenenton)",
                "Schattenhöhenlinien Typ schwarz-grau (ohne Ebenenton): Fertig.",
                [](float t, const ImageMatrix& h, int64_t x, int64_t y, const LightNeighbours& L) {
                  if (t == 0.0f) return t;
                  return lightDifference(h, x, y, 1, L) < 0.0f ? 255.0f : 127.5f;
                });
}

void SUBRelShadowContoursBlackWhite(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore,
                                    double& E) {
  shadowInPlace(src, srcStore, dst, dstStore, E, "Schattenhöhenlinien Typ schwarz-weiß (auf grauem Ebenenton)",
                "Schattenhöhenlinien Typ schwarz-weiß (auf grauem Ebenenton): Fertig.",
                [](float t, const ImageMatrix& h, int64_t x, int64_t y, const LightNeighbours& L) {
                  if (t == 0.0f) return 127.5f;
                  return lightDifference(h, x, y, 1, L) > 0.0f ? 0.0f : 255.0f;
                });
}

void SUBRelShadowContoursFiltered(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore,
                                  double E) {
  relContoursRecording([&] {
    if (E < 0.01) E = 0.01;
    HPSetErrorSubtext("Höhenliniengenerierung: Fehler bei Speicherbereitstellung");
    GLBAbortSeen = 0;
    const double eR = roundedScaled(E, 10000.0);
    raster::requireStore(srcStore);
    raster::requireStore(dstStore);
    raster::requireArray(src);
    ImageMatrix& cls = relContoursStore(kShadowStore);
    cls.redim(src.xlo(), src.xhi(), src.ylo(), src.yhi(), 1, 1, 0.0f);
    FIXHeader& h = RMHeader[kShadowStore];
    h = RMHeader[static_cast<size_t>(srcStore)];
    h.RadWLev = 2550000;
    h.RadBLev = 0;
    h.RadMode = "MONO";
    h.ImgNofB = {1, 0};
    RMOccupied[kShadowStore] = -1;
    RMFileName[kShadowStore] = kShadowStoreName;
    raster::setProgressMax(src);
    HPSetErrorSubtext("Schattenhöhenliniengenerierung: Fehler bei Pass 1");
    const int64_t n = src.nx();
    const bool goOn = raster::rowLoop(src.ylo(), src.yhi(), "Schattenhöhenliniengenerierung 1", [&](int64_t y) {
      const float* hs = src.row(y, 1);
      float* c = cls.row(y, 1);
      bool bad = false;
      for (int64_t i = 0; i < n; ++i) {
        // Not held: a scaled height beyond 64 bits is the conversion's overflow.
        const float s = static_cast<float>(static_cast<double>(hs[i]) * 10000.0);
        bad |= !(std::fabs(s) < 9.2e18f);
        c[i] = static_cast<float>(std::trunc(std::nearbyint(static_cast<double>(s)) / eR));
      }
      if (bad) platform::raiseFault(platform::kFaultOverflow);
      return raster::RowSpan{c, n};
    });
    if (!goOn) return;
    HPSetErrorSubtext("Schattenhöhenliniengenerierung: Fehler bei Pass 2");
    const LightNeighbours L = lightNeighbours();
    // Only band 1 inside the outermost ring is written; the target keeps its
    // bounds, bands and header.
    raster::requireArray(dst);
    if (dst.xlo() > src.xlo() || dst.xhi() < src.xhi() || dst.ylo() > src.ylo() || dst.yhi() < src.yhi() ||
        dst.blo() > 1 || dst.bhi() < 1)
      platform::raiseFault(platform::kFaultSubscript);
    for (int64_t y = src.ylo() + 1; y <= src.yhi() - 1; ++y) {
      float* t = dst.row(y, 1) - dst.xlo();
      for (int64_t x = src.xlo() + 1; x <= src.xhi() - 1; ++x) {
        const float d = lightDifference(cls, x, y, 1, L);
        t[x] = d > 0.0f ? 0.0f : d == 0.0f ? 127.5f : 255.0f;
      }
      if (DIPBasProgress(static_cast<int32_t>(y), "Schattenhöhenliniengenerierung 2") == -1) return;
    }
    release(kShadowStore);
    finish(dstStore, "Schattenhöhenlinien Typ gefiltert (auf grauem Ebenenton): Fertig.");
  });
}
