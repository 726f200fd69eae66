// The window-free half of the display: zoom fit, layout and sampler.
#include "ui/QPPICSHO_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/QDINIQRL.h"
#include "platform/locale.h"
#include "platform/text.h"

namespace {

// rnd() of the display arithmetic: half to even, clamped into 32 bits (a
// lying header must not make the conversion undefined).
int32_t rnd(double v) { return platform::clampToInt32(v); }

}  // namespace

void PICShoInitState() {
  // Zoom 1, rendering on (-1), no pending recentre, and scroll at the origin.
  PICZoom = 1;
  PICRenderEnabled = -1;
  PICRecentreFlag = 0;
  PICScrollX = PICScrollY = 0;
}

std::string PICZoomText(float zoom) {
  char buf[64];
  // For example, a zoom of 1.5 prints "150.00%", and the dot is then replaced by the locale
  // separator.
  std::snprintf(buf, sizeof buf, "%.2f%%", static_cast<double>(zoom) * 100.0);
  return platform::withLocaleSeparator(buf);
}

PICZoomFit PICShoZoomFit(int64_t columns, int64_t rows, int32_t barValue, bool quiet) {
  PICZoomFit r;
  // Out-of-range bar values are clamped to the table's range -12..12 first.
  int32_t v = std::clamp(barValue, -12, 12);
  // For example, a 2000 x 1000 image gives m = 2032 and a limit of 32767 / 2032, about 16.13.
  const int64_t m = std::max(columns, rows) + 32;
  const float limit = static_cast<float>(32767.0 / static_cast<double>(m));
  for (;;) {
    r.zoom = GLBZoomTable(v);
    // The loop stops at -12 even if that zoom is still above the limit. Each lowering adds one
    // message naming the zoom of the new value.
    if (!(r.zoom > limit) || v <= -12) break;
    --v;
    if (!quiet)
      r.messages.push_back(std::to_string(m) + " Zeilen/Spalten ... Vergrößerung nur bis " +
                           PICZoomText(GLBZoomTable(v)) + " möglich");
  }
  r.barValue = v;
  return r;
}

PICLayout PICShoLayout(const PICLayoutInput& in) {
  PICLayout l;
  const double zoom = static_cast<double>(in.zoom);
  // The scaled size includes 3 pixels of margin on each side, which is why 6 is added. For
  // example, 1000 columns at zoom 0.5 give 503.
  l.scaledWidth = rnd(zoom * static_cast<double>(in.columns + 6));
  l.scaledHeight = rnd(zoom * static_cast<double>(in.rows + 6));

  // Bars: a shown bar keeps its value within the new range (the toolkit clamps).
  if (in.areaWidth < l.scaledWidth) {
    l.hVisible = true;
    l.rangeX = l.scaledWidth - in.areaWidth;
    l.hMax = l.rangeX;
    l.viewWidth = in.areaWidth;
    l.hValue = std::clamp(in.hValue, 0, l.hMax);
  } else {
    l.viewWidth = l.scaledWidth;
  }
  if (in.areaHeight < l.scaledHeight) {
    l.vVisible = true;
    l.rangeY = l.scaledHeight - in.areaHeight;
    l.vMax = l.rangeY;
    l.viewHeight = in.areaHeight;
    l.vValue = std::clamp(in.vValue, 0, l.vMax);
  } else {
    l.viewHeight = l.scaledHeight;
  }

  // The target image column is placed at the view's centre. Y counts from the bottom of the image,
  // hence rows - recentreY. Clamping to hMax and vMax, which are 0 for a hidden bar, keeps the
  // result within the bars.
  if (in.recentreFlag == -1) {
    l.recentred = true;
    int32_t sx = rnd(zoom * (static_cast<double>(in.recentreX) + 3) - l.viewWidth / 2.0);
    int32_t sy = rnd(zoom * (static_cast<double>(in.rows) - in.recentreY + 3) - l.viewHeight / 2.0);
    sx = std::max(std::min(sx, l.hMax), 0);
    sy = std::max(std::min(sy, l.vMax), 0);
    l.hValue = sx;
    // The vertical bar runs opposite to scrollY: bar value 0 means scrollY = rangeY.
    l.vValue = l.rangeY - sy;
  }

  // The scroll position as the bars hold it.
  l.scrollX = l.hValue;
  l.scrollY = l.rangeY - l.vValue;
  // For example, at zoom 1 with a view width of 400 and recentreX 500, sx is 503 - 200 = 303, and
  // centreX is (200 + 303 - 3) / 1 = 500.
  l.centreX = rnd((l.viewWidth / 2.0 + l.scrollX - 3) / zoom);
  l.centreY = rnd((static_cast<double>(in.rows) + 6) - (l.viewHeight / 2.0 + l.scrollY - 3) / zoom);

  const int32_t o = in.picDesTy2;
  // For these picDesTy2 values the view occupies the top rows of the 2048-row buffer, since buffer
  // rows count up from the bottom. Any other value uses the bottom rows.
  l.rowOffset = ((o >= 1 && o <= 5) || (o >= 7 && o <= 16)) ? PICBitmapHeight - l.viewHeight : 0;

  l.boxWidth = l.viewWidth + 2;
  l.boxHeight = l.viewHeight + 2;
  // A box under 32 pixels in either direction is drawn in pixels. Otherwise the user scale spans
  // the view, with its top at minus the view height. For example, a 400 x 300 view gives a top of
  // -300, a height of 300 and a width of 400.
  if (32 > l.boxWidth || 32 > l.boxHeight) {
    l.scaleMode = 3;
  } else {
    l.scaleMode = 0;
    l.scaleTop = -(l.boxHeight - 2);
    l.scaleHeight = std::clamp(l.boxHeight - 2, 4, 32000);
    l.scaleLeft = 0;
    l.scaleWidth = std::clamp(l.boxWidth - 2, 4, 32000);
  }
  return l;
}

void PICShoApplyLayout(const PICLayout& l) {
  PICScaledWidth = l.scaledWidth;
  PICScaledHeight = l.scaledHeight;
  PICScrollRangeX = l.rangeX;
  PICScrollRangeY = l.rangeY;
  PICHScrollMax = l.hMax;
  PICHScrollMin = 0;
  PICVScrollMax = l.vMax;
  PICVScrollMin = 0;
  PICViewWidth = l.viewWidth;
  PICViewHeight = l.viewHeight;
  // A pending flag is cleared only by a layout that actually recentred.
  if (l.recentred) PICRecentreFlag = 0;
  PICScrollX = l.scrollX;
  PICScrollY = l.scrollY;
  PICCentreX = l.centreX;
  PICCentreY = l.centreY;
  // The recentre target follows the current centre, so a later recentre request without new
  // coordinates keeps the view where it is.
  PICRecentreX = l.centreX;
  PICRecentreY = l.centreY;
  PICRowOffset = l.rowOffset;
}

PICMapping PICShoMapping(const FIXHeader& hdr, const ImageMatrix& pixels) {
  PICMapping m;
  int64_t diff = 0;
  double d = 0;
  // If the raw difference overflows 64 bits, it is taken in double from the two converted levels
  // instead.
  if (__builtin_sub_overflow(hdr.RadWLev, hdr.RadBLev, &diff))
    d = fixCur(hdr.RadWLev) - fixCur(hdr.RadBLev);
  else
    d = fixCur(diff);
  // Equal levels would divide by zero. The tiny span instead makes every value above the black
  // level saturate at 255.
  if (d == 0) d = 0.0000001;
  m.greyScale = static_cast<float>(255.0 / d);
  // The mapping is v * scale - offset = 255 * (v - B) / (W - B). For example, with B = 100 and W =
  // 200, the value 150 maps to 127.5, which is rounded half to even to 128.
  m.greyOffset = static_cast<float>(fixCur(hdr.RadBLev)) * m.greyScale;

  const std::string mode = platform::toUpper(platform::leftChars(hdr.RadMode.str(), 2));
  const int64_t bands = pixels.empty() ? 0 : pixels.nb();
  const int32_t nofB = hdr.ImgNofB.lo;
  m.colourMode = 'M';
  // A colour mode needs the first two letters of RadMode (in either case), exactly that band count
  // in the header, and at least as many bands in the array. Anything else stays mono.
  if (mode == "RG" && bands >= 3 && nofB == 3) m.colourMode = 'R';
  if (mode == "XY" && bands >= 2 && nofB == 2) m.colourMode = 'X';
  if (mode == "CM" && bands >= 4 && nofB == 4) m.colourMode = 'C';
  return m;
}

namespace {

inline uint32_t rgb(uint8_t r, uint8_t g, uint8_t b) {
  // The alpha byte comes from PICBlack, so every pixel is opaque.
  return PICBlack | (uint32_t{r} << 16) | (uint32_t{g} << 8) | uint32_t{b};
}

struct Map {
  double scale, offset;
  double operator()(double v) const { return v * scale - offset; }
};

inline uint32_t pixelMono(const Map& map, float v) {
  // The exact value -9999 bypasses the mapping and shows as the fixed colour (192, 160, 128).
  if (v == -9999.0f) return rgb(192, 160, 128);
  const uint8_t g = PICClampByte(map(v));
  return rgb(g, g, g);
}
inline uint32_t pixelRgb(const Map& map, float r, float g, float b) {
  return rgb(PICClampByte(map(r)), PICClampByte(map(g)), PICClampByte(map(b)));
}
inline uint32_t pixelXy(const Map& map, float a, float b) {
  // Red shows the first band, blue the second, and green the mean of the two.
  const double mean = (static_cast<double>(a) + static_cast<double>(b)) / 2;
  return rgb(PICClampByte(map(a)), PICClampByte(map(mean)), PICClampByte(map(b)));
}
// Magnitudes above 1e12 become +1e12 before mapping.
inline double cmykLimit(float v) { return std::fabs(static_cast<double>(v)) > 1e12 ? 1e12 : static_cast<double>(v); }
inline uint32_t pixelCmyk(const Map& map, float c, float m, float y, float k) {
  // The mapped fourth band, divided by 255, scales each of the other three channels. A mapped
  // value of 255 leaves them unchanged, and 0 makes the pixel black.
  const double kk = map(cmykLimit(k)) / 255;
  return rgb(PICClampByte(map(cmykLimit(c)) * kk), PICClampByte(map(cmykLimit(m)) * kk),
             PICClampByte(map(cmykLimit(y)) * kk));
}

inline uint32_t pixelOf(char mode, const Map& map, const float* const* b, ptrdiff_t o) {
  switch (mode) {
    case 'R': return pixelRgb(map, b[0][o], b[1][o], b[2][o]);
    case 'X': return pixelXy(map, b[0][o], b[1][o]);
    case 'C': return pixelCmyk(map, b[0][o], b[1][o], b[2][o], b[3][o]);
    default: return pixelMono(map, b[0][o]);
  }
}

// The inner loop of one mode over the columns whose image column lies inside
// the array; the mode is a template argument so each loop is branch-free.
template <char Mode>
void sampleRun(const Map& map, const float* const* b, const ptrdiff_t* off, uint32_t* out, int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    const ptrdiff_t o = off[i];
    if constexpr (Mode == 'R') out[i] = pixelRgb(map, b[0][o], b[1][o], b[2][o]);
    else if constexpr (Mode == 'X') out[i] = pixelXy(map, b[0][o], b[1][o]);
    else if constexpr (Mode == 'C') out[i] = pixelCmyk(map, b[0][o], b[1][o], b[2][o], b[3][o]);
    else out[i] = pixelMono(map, b[0][o]);
  }
}

}  // namespace

void PICShoSample(const ImageMatrix& pixels, const PICSampleParams& p, uint32_t* bitmap, ptrdiff_t stride) {
  const Map map{static_cast<double>(p.mapping.greyScale), static_cast<double>(p.mapping.greyOffset)};
  const char mode = p.mapping.colourMode;
  const double zoom = static_cast<double>(p.zoom);
  const bool hasArray = !pixels.empty();

  // Every pixel whose read fails shows the pixel of value 0.
  static const float zero[1] = {0.0f};
  const float* zeroBands[4] = {zero, zero, zero, zero};
  // The fill colour goes through the same mapping and mode as real pixels, so for example it is
  // black in mono whenever the black level is at or above 0.
  const uint32_t zeroPixel = pixelOf(mode, map, zeroBands, 0);

  // Column table: display column x (2 .. viewWidth - 2, within the bitmap)
  // shows image column rnd((x + scrollX) / zoom - 2.5001). The mapping grows
  // with x, so the columns inside the array form one run [xa, xb].
  const int32_t x0 = 2;
  // Columns beyond the bitmap's width are never sampled.
  const int32_t x1 = std::min(p.viewWidth - 2, PICBitmapWidth);
  std::vector<ptrdiff_t> off;
  int32_t xa = 0, xb = -1;
  if (x1 >= x0 && hasArray) {
    off.reserve(static_cast<size_t>(x1 - x0 + 1));
    for (int32_t x = x0; x <= x1; ++x) {
      // The sum is formed in unsigned arithmetic, so a huge scroll value wraps instead of
      // overflowing.
      const int32_t sum = static_cast<int32_t>(static_cast<uint32_t>(x) + static_cast<uint32_t>(p.scrollX));
      // For example, at zoom 2 with scrollX 10, display column 2 reads image column 12 / 2 -
      // 2.5001, which gives 3.
      const int64_t ix = platform::clampToInt64(static_cast<double>(sum) / zoom - 2.5001);
      if (ix < pixels.xlo() || ix > pixels.xhi()) continue;
      if (xb < xa) xa = x;
      xb = x;
      // Offsets are relative to xlo and pushed only for columns xa..xb, so off[i] belongs to
      // display column xa + i.
      off.push_back(static_cast<ptrdiff_t>(ix - pixels.xlo()));
    }
  }

  // Bands the array lacks read as a row of zeros.
  std::vector<float> zeroRow(hasArray ? static_cast<size_t>(pixels.nx()) : 1, 0.0f);

  for (int32_t y = 1; y <= p.viewHeight; ++y) {
    // For example, with rowOffset 0, display row y is buffer row y, which is bitmap row 2048 - y.
    const int64_t bufferRow = int64_t{y} + p.rowOffset;
    if (bufferRow < 1 || bufferRow > PICBitmapHeight) continue;
    uint32_t* out = bitmap + (PICBitmapHeight - bufferRow) * stride;
    // The whole 4096-pixel row is blackened first. The border rows (y < 3 or y > viewHeight - 3)
    // and columns outside 2..x1 keep this black.
    std::fill(out, out + PICBitmapWidth, PICBlack);
    if (y < 3 || y > p.viewHeight - 3 || x1 < x0) continue;

    const int32_t sum = static_cast<int32_t>(static_cast<uint32_t>(y) + static_cast<uint32_t>(p.scrollY));
    const int64_t iy = platform::clampToInt64(static_cast<double>(sum) / zoom - 2.5001);
    const bool rowInside = hasArray && iy >= pixels.ylo() && iy <= pixels.yhi();
    if (!rowInside || xb < xa) {
      // This covers bitmap columns 1..x1-1, which are display columns 2..x1.
      std::fill(out + (x0 - 1), out + x1, zeroPixel);
      continue;
    }
    const float* bands[4];
    for (int b = 1; b <= 4; ++b)
      bands[b - 1] = (b >= pixels.blo() && b <= pixels.bhi()) ? pixels.row(iy, b) : zeroRow.data();

    // Display column x is bitmap column x - 1.
    std::fill(out + (x0 - 1), out + (xa - 1), zeroPixel);
    const int32_t n = xb - xa + 1;
    uint32_t* run = out + (xa - 1);
    switch (mode) {
      case 'R': sampleRun<'R'>(map, bands, off.data(), run, n); break;
      case 'X': sampleRun<'X'>(map, bands, off.data(), run, n); break;
      case 'C': sampleRun<'C'>(map, bands, off.data(), run, n); break;
      default: sampleRun<'M'>(map, bands, off.data(), run, n); break;
    }
    // The columns after the run, display columns xb+1..x1, take the fill colour.
    std::fill(out + xb, out + x1, zeroPixel);
  }
}
