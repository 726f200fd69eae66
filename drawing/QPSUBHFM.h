// QPSUBHFM: drawing on the main window's picture. The picture's mouse events
// (passed on under the main window's busy guard, core/HFPICMOUSE.h) serve the
// current tool: the view tools 0 and 1 and the null tool 99 at any time, the
// palette's tools while it has selected them. Every handler works on store 0
// in image coordinates (COORDMODE 0 for its length, restored on every way
// out), reads out the position and grey values, tracks control points while
// they are shown, and closes every completed drawing action with a stroke
// marker in the undo record.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "core/QRLLIB.h"
#include "plot/PLTLIB.h"

// ---- tool points and stroke state ----------------------------------------------------
inline PLTPair PLTToolEndPoint{};    // end point of a line or Bézier segment
inline PLTPair PLTToolEndHandle{};   // handle at the end of a Bézier segment
inline PLTPair PLTToolEndControl{};  // the end handle mirrored through the end point
inline std::array<int32_t, 2> PLTCopySource{};    // copy brush: the source point
inline std::array<int32_t, 2> PLTCopyDistance{};  // copy brush: source minus painted point
inline int16_t PLTCopyPending = 0;                // -1: a new source waits for its distance
inline int16_t HFMDoubleClicked = 0;              // -1: the next mouse-up completes the stroke
inline std::array<std::string, 2> HFMLastInputs;  // last pixel text (0) and sign code text (1)
// Image point of the last mouse position over the picture (control points).
inline std::array<int32_t, 2> GEOMouseImage{};

// ---- the brushes and the signature stamp ----------------------------------------------
// Reached through this seam, which SUBHfmConnectBrushes points at the plot
// library's brush commands; all act on store 0 in image coordinates with the
// drawing colour. Unset: the tool draws nothing.
struct SUBHfmBrushSeam {
  std::function<void(const QRLList<double>& p)> Brush;  // a brush dot at p
  // The copy brush at p with values read at p + distance.
  std::function<void(const QRLList<double>& p, const std::array<int32_t, 2>& distance)> CopyBrush;
  // The image copy brush: store 8 at its point s into store 0 at p.
  std::function<void(const QRLList<double>& s, const QRLList<double>& p)> BrushImage;
  std::function<void(const QRLList<double>& p)> FilterBrush;  // softening at p
  // The point signature of store 8 or 9 at the geo point g of store 0.
  std::function<void(int32_t store, const QRLList<double>& g)> SetSignatures;
};
inline SUBHfmBrushSeam SUBHfmBrushes;
void SUBHfmConnectBrushes();

// The control-point window's touch label (caption text); set by the main
// window. Unset: nothing to show.
inline std::function<void(const std::string&)> SUBHfmTouchedHook;

// ---- the handlers ------------------------------------------------------------------------
// Button: 1 left, 2 right (a combination matches neither); Shift is not used;
// X, Y in the picture's drawing scale.
void SUBHfmMouseMove(int16_t& Button, int16_t Shift, float X, float Y);
void SUBHfmMouseDown(int16_t& Button, int16_t Shift, float X, float Y);
void SUBHfmMouseUp(int16_t& Button, int16_t Shift, float X, float Y);
void SUBHfmDblClick();
// The handles of a Bézier segment: both STRAIN percent of the chord from
// PLTCurrentPoint to PLTToolEndPoint, in the directions of PLTControlPoint and
// PLTToolEndHandle.
void SUBHfmBezierHandles();
// PLTToolEndControl := 2 PLTToolEndPoint - PLTToolEndHandle.
void SUBHfmMirrorPoint();

// Sets the picture's mouse hooks to the handlers above.
void SUBHfmInstall();
// The start values of the handlers' state (part of "PLTPaletteState").
void SUBHfmState();
