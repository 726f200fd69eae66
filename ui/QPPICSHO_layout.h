// QPPICSHO, the window-free half of the display: the display state shared
// with the main window, the zoom fit and layout of a render (zoom, scaled
// size, view size, scroll ranges, recentring, centre, row offset, picture box
// size and drawing scale), and the sampler that turns a store's pixel array
// into 32-bit display pixels. No Qt here, so tests and benchmarks call it
// directly; QPPICSHO.h drives the widgets with it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/QDGLOBAL.h"
#include "fixlib/FIXLIB.h"
#include "fixlib/ImageMatrix.h"

// ---- display state, shared with the main window's handlers ------------------------
// PICZoom, PICScrollX and PICScrollY live in core/QDGLOBAL.h: the engine reads them too.
inline int32_t PICAreaWidth = 0, PICAreaHeight = 0;  // area the window gives the picture
inline int32_t PICScaledWidth = 0, PICScaledHeight = 0;
inline int32_t PICViewWidth = 0, PICViewHeight = 0;
inline int32_t PICScrollRangeX = 0, PICScrollRangeY = 0;
inline int32_t PICHScrollMax = 0, PICHScrollMin = 0, PICVScrollMax = 0, PICVScrollMin = 0;
inline int32_t PICCentreX = 0, PICCentreY = 0;
inline int32_t PICRecentreX = 0, PICRecentreY = 0;
inline int16_t PICRecentreFlag = 0;   // -1: the next render recentres on PICRecentreX/Y
inline int16_t PICRenderEnabled = 0;  // 0: renders and image-information refreshes return at once
// Rendering state of the last render.
inline int32_t PICRowOffset = 0;
inline char PICColourMode = 'M';  // 'M' mono, 'R' RGB, 'X' XY, 'C' CMYK
inline float PICGreyScale = 0, PICGreyOffset = 0;

// Display limits: the persistent bitmap is this large.
inline constexpr int32_t PICBitmapWidth = 4096;
inline constexpr int32_t PICBitmapHeight = 2048;

// Start values of the display state (zoom 1, rendering on); the main window
// calls it right after the global initialisation.
void PICShoInitState();

// ---- zoom fit -------------------------------------------------------------------------
struct PICZoomFit {
  int32_t barValue = 0;  // the zoom bar's value after the fit (-12..12)
  float zoom = 1;        // GLBZoomTable(barValue)
  // Status texts written while the zoom was lowered, in order (none when quiet).
  std::vector<std::string> messages;
};
// Lowers the zoom bar's value until the scaled image fits the 16-bit scroll
// range (zoom <= 32767 / (max(columns, rows) + 32)), never below -12.
PICZoomFit PICShoZoomFit(int64_t columns, int64_t rows, int32_t barValue, bool quiet);

// The zoom as the zoom text shows it: value times 100, two decimals, "%".
std::string PICZoomText(float zoom);

// ---- layout -----------------------------------------------------------------------------
struct PICLayoutInput {
  int64_t columns = 0, rows = 0;  // ImgXXXX, ImgYYYY
  float zoom = 1;
  int32_t areaWidth = 0, areaHeight = 0;
  int32_t hValue = 0, vValue = 0;  // the scroll bars' values before the render
  int16_t recentreFlag = 0;
  int32_t recentreX = 0, recentreY = 0;
  int32_t picDesTy2 = 0;  // OPTPicDesTy2
};
struct PICLayout {
  int32_t scaledWidth = 0, scaledHeight = 0;
  int32_t viewWidth = 0, viewHeight = 0;
  int32_t rangeX = 0, rangeY = 0;
  bool hVisible = false, vVisible = false;
  int32_t hMax = 0, vMax = 0;      // bar maximums (minimums are 0)
  int32_t hValue = 0, vValue = 0;  // bar values after the render
  bool recentred = false;
  int32_t scrollX = 0, scrollY = 0;
  int32_t centreX = 0, centreY = 0;
  int32_t rowOffset = 0;
  int32_t boxWidth = 0, boxHeight = 0;  // picture box in pixels, 1-pixel border included
  // Drawing scale: 3 = pixels, 0 = user scale with the values below.
  int scaleMode = 3;
  double scaleLeft = 0, scaleTop = 0, scaleWidth = 0, scaleHeight = 0;
};
// Scaled size, bars, recentring, read-back of the scroll position, centre,
// row offset, box size and drawing scale of one render.
PICLayout PICShoLayout(const PICLayoutInput& in);

// Copies a layout into the shared display state (PICScaledWidth ... PICRowOffset,
// PICRecentreX/Y, PICRecentreFlag = 0).
void PICShoApplyLayout(const PICLayout& l);

// ---- display mapping and sampler --------------------------------------------------------
struct PICMapping {
  char colourMode = 'M';
  float greyScale = 0, greyOffset = 0;
};
// Mapping and colour mode from a header and the array that holds the pixels.
PICMapping PICShoMapping(const FIXHeader& hdr, const ImageMatrix& pixels);

struct PICSampleParams {
  float zoom = 1;
  int32_t scrollX = 0, scrollY = 0;
  int32_t viewWidth = 0, viewHeight = 0;
  int32_t rowOffset = 0;
  PICMapping mapping;
};

// Black in the 32-bit display format (0xAARRGGBB).
inline constexpr uint32_t PICBlack = 0xFF000000u;

// Samples the view into a 4096 x 2048 bitmap of 32-bit pixels 0xFFRRGGBB,
// rows top-down with `stride` pixels per row (display buffer row r, counted
// from the bottom from 1, is bitmap row 2048 - r). Writes exactly the bitmap
// rows of the view (buffer rows rowOffset + 1 .. rowOffset + viewHeight),
// every one of their 4096 pixels: sampled pixels at display columns
// 2 .. viewWidth - 2 and rows 3 .. viewHeight - 3, black elsewhere. Other rows
// keep their contents. Reads outside the array give the value 0.
void PICShoSample(const ImageMatrix& pixels, const PICSampleParams& p, uint32_t* bitmap, ptrdiff_t stride);

// A mapped grey value as a display byte: above 255 -> 255, 0..255 rounded half
// to even, below 0 (and NaN) -> 0.
inline uint8_t PICClampByte(double d) {
  // Written as two selects (no early returns) so the compiler can keep the
  // pixel loops branch-free; a NaN fails both comparisons and becomes 0.
  double c = d > 255 ? 255.0 : d;
  c = c >= 0 ? c : 0.0;
  // Adding and removing 1.5 * 2^52 rounds to an integer in the current
  // (nearest, ties to even) mode without a library call.
  const double r = (c + 6755399441055744.0) - 6755399441055744.0;
  return static_cast<uint8_t>(static_cast<int>(r));
}
