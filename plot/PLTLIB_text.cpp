// PLTLIB: pixel signs, pixel text and sketch text from the glyph table.
#include <cmath>

#include "core/QRLLIB.h"
#include "platform/fault.h"
#include "platform/text.h"
#include "plot/PLTLIB.h"
#include "plot/QDINIPLT.h"

using namespace pltdetail;

namespace {

// Stamps the glyph of `code` at size s centred on (cx, cy): rows bottom to
// top, columns left to right; ink(x, y) receives every inked pixel.
template <class Ink>
void stampGlyph(int code, int64_t cx, int64_t cy, int64_t s, Ink&& ink) {
  const auto& glyph = PLTGlyphTable[static_cast<size_t>(code)];
  for (int64_t dy = -5 * s; dy <= 5 * s; ++dy) {
    const int64_t r = 10 - static_cast<int64_t>(std::nearbyint(static_cast<double>(dy) / s + 5 + 0.000001));
    if (r < 0 || r > 10) continue;
    const std::string& row = glyph[static_cast<size_t>(r)];
    for (int64_t dx = -5 * s; dx <= 5 * s; ++dx) {
      const int64_t c = static_cast<int64_t>(std::nearbyint(static_cast<double>(dx) / s + 6 + 0.0000001));
      // Characters beyond a short row are blanks.
      if (c >= 1 && c <= static_cast<int64_t>(row.size()) && row[static_cast<size_t>(c - 1)] == '#')
        ink(cx + dx, cy + dy);
    }
  }
}

// Lays the unescaped text out from (x0, y0) at size s. A character without a
// code 1..255 in Windows-1252 stops the text with the subscript fault.
template <class Ink>
void layoutText(const std::string& text, int64_t x0, int64_t y0, int64_t s, Ink&& ink) {
  int64_t cx = x0, cy = y0;
  for (size_t i = 0; i < text.size();) {
    const char32_t u = platform::decodeUtf8(text, i);
    const std::optional<uint8_t> b = u == U'\uFFFD' ? std::nullopt : platform::unicodeToCp1252(u);
    if (!b || *b == 0) platform::raiseFault(platform::kFaultSubscript);
    switch (*b) {
      case 32:
        cx += 10 * s;
        break;
      case 13:
        cy -= 10 * s;
        cx = x0;
        break;
      case 10:
        break;
      case 9: {
        const int64_t k = static_cast<int64_t>(std::nearbyint(static_cast<double>(cx - x0) / (10.0 * s)));
        const int64_t q = k + 8 >= 0 ? (k + 8) / 8 : -((-(k + 8) + 7) / 8);
        cx = x0 + 80 * s * q;
        break;
      }
      default:
        stampGlyph(*b, cx, cy, s, ink);
        cx += 10 * s;
    }
  }
}

// A rounded image position as whole numbers; false when it is not finite or
// so far out that nothing of a text can reach the store.
bool wholePosition(double x, double y, int64_t& ix, int64_t& iy) {
  constexpr double kFar = 4e9;
  if (!(std::fabs(x) < kFar && std::fabs(y) < kFar)) return false;
  ix = static_cast<int64_t>(std::nearbyint(x));
  iy = static_cast<int64_t>(std::nearbyint(y));
  return true;
}

const float* textValues(const ImageMatrix& pixels) {
  if (pixels.nb() > static_cast<int64_t>(TEXTVALUE.size())) platform::raiseFault(platform::kFaultSubscript);
  return TEXTVALUE.data();
}

}  // namespace

void PLTPixelSign(ImageMatrix& pixels, int32_t store, const QRLList<double>& p, int32_t& cod) {
  const FIXHeader& hdr = storeHeader(store);
  needPoint(p);
  PLTInitIfNeeded();
  const float* z = textValues(pixels);
  double x = 0, y = 0;
  PLTPlotToImage(hdr, p(1), p(2), false, PLTMapRoute::Direct, x, y);
  cod = cod < 0 ? 0 : (cod > 255 ? 255 : cod);
  int64_t cx = 0, cy = 0;
  if (!wholePosition(x, y, cx, cy)) return;
  const int64_t W = headerX(hdr), H = headerY(hdr);
  stampGlyph(cod, cx, cy, 1, [&](int64_t px, int64_t py) {
    if (px < -15 || py < -15 || px > W + 16 || py > H + 16) return;
    PLTPixelRaw(pixels, static_cast<double>(px), static_cast<double>(py), z);
  });
}

void PLTPixelText(ImageMatrix& pixels, int32_t store, const QRLList<double>& p, const std::string& text) {
  const FIXHeader& hdr = storeHeader(store);
  needPoint(p);
  PLTInitIfNeeded();
  if (text.empty()) return;
  const float* z = textValues(pixels);
  const std::string plain = QRLUnescape(text);
  if (TEXTSIZE == 0) TEXTSIZE = 1;
  double x = 0, y = 0;
  PLTPlotToImage(hdr, p(1), p(2), false, PLTMapRoute::Direct, x, y);
  int64_t ix = 0, iy = 0;
  if (!wholePosition(x, y, ix, iy)) return;
  const int64_t W = headerX(hdr), H = headerY(hdr);
  const bool fat = TEXTMODE != 0;
  layoutText(plain, ix + TEXTSHIFT[0], iy + TEXTSHIFT[1], TEXTSIZE, [&](int64_t px, int64_t py) {
    if (px < -15 || py < -15 || px > W + 16 || py > H + 16) return;
    if (fat) PLTFatPixelRaw(pixels, static_cast<double>(px), static_cast<double>(py), z);
    else PLTPixelRaw(pixels, static_cast<double>(px), static_cast<double>(py), z);
  });
}

void PLTSketchText(ImageMatrix& pixels, const QRLList<double>& p, const std::string& text, const QRLList<float>& z) {
  needPoint(p);
  const float* zv = needValues(z, pixels.nb());
  PLTInitIfNeeded();
  if (text.empty()) return;
  const std::string plain = QRLUnescape(text);
  if (TEXTSIZE == 0) TEXTSIZE = 1;
  int64_t ix = 0, iy = 0;
  if (!wholePosition(p(1), p(2), ix, iy)) return;
  layoutText(plain, ix, iy, 1, [&](int64_t px, int64_t py) {
    PLTPixelRaw(pixels, static_cast<double>(px), static_cast<double>(py), zv);
  });
}
