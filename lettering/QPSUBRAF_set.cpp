/*
 * Builds a text as a raster image in the scratch stores 30 and 31 and blends it into a target
 * store. SUBRafSet drives the chain: SUBRafPatrize draws the master from the glyph rows into 30,
 * SUBRafBend curves it into 31, a maximum filter or a copy brings it back to 30, and small sizes
 * are smoothed. The geometric transform then scales, rotates and slants it into 31, where it is
 * anti-aliased and mixed into the target with one grey value per band. g_master carries the
 * master's outcome from SUBRafPatrize to SUBRafSet. runTrapped swallows faults except in the test
 * generation.
 */
#include "lettering/QPSUBRAF_set.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "core/HFSERVICES.h"
#include "core/HP.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "core/QPDIPBAS_stores.h"
#include "fixlib/FIXLIB.h"
#include "geometry/QPSUBGEO_enlarge.h"
#include "geometry/QPSUBGEO_interp.h"
#include "lettering/QPSUBRAF.h"
#include "platform/text.h"
#include "raster/QPDIPBAS_filters.h"
#include "raster/QPSUBFIL_rank.h"
#include "raster/QPSUBRAD.h"

namespace {

// In the default rounding mode halves go to the even neighbour: 2.5 becomes 2, 3.5 becomes 4.
double roundEven(double v) { return std::nearbyint(v); }

// The code points of a UTF-8 text; a byte that starts no valid sequence
// stands for itself.
std::vector<uint32_t> codePoints(const std::string& s) {
  std::vector<uint32_t> out;
  out.reserve(s.size());
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const size_t n = s.size();
  // The lead byte gives the length (one to four bytes); a sequence cut off by the text's end or
  // with a byte outside 10xxxxxx yields the lead byte alone, and the scan moves on one byte.
  // Example: C3 A9 gives 0xE9.
  for (size_t i = 0; i < n;) {
    const unsigned char c = p[i];
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    bool ok = len > 0 && i + static_cast<size_t>(len) <= n;
    uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1Fu) : len == 3 ? (c & 0x0Fu) : (c & 0x07u);
    for (int k = 1; ok && k < len; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) ok = false;
      else cp = (cp << 6) | (p[i + k] & 0x3Fu);
    }
    if (!ok) {
      out.push_back(c);
      ++i;
    } else {
      out.push_back(cp);
      i += static_cast<size_t>(len);
    }
  }
  return out;
}

// Grey value of one character of the row alphabet.
float rowGrey(char c) {
  // '#' and '9' are full ink and '+' half; '2'..'8' rise in eighths, from 31.875 to 223.125. Any
  // other character, such as '1', '.' or a space, is 0.
  switch (c) {
    case '#':
    case '9': return 255.0f;
    case '+': return 127.5f;
    default: break;
  }
  if (c >= '2' && c <= '8') return static_cast<float>((c - '1') * 255.0 / 8.0);
  return 0.0f;
}

// Code points outside the table's range take the nearest bound; with bounds 32..60, code 20
// becomes 32 and is then skipped like a space.
int32_t clampCode(uint32_t cp) {
  return static_cast<int32_t>(std::clamp<uint32_t>(cp, static_cast<uint32_t>(RAFFirstCode),
                                                   static_cast<uint32_t>(RAFLastCode)));
}

// Width of the row string after one more character.
int64_t advance(int64_t width, uint32_t cp) {
  // A backspace steps back 4 columns but never below 0 (10 → 6, 3 → 0). Any other character adds
  // the length of its glyph's row 50.
  if (cp == 8) return width > 4 ? width - 4 : 0;
  return width + static_cast<int64_t>(RAFGlyphRows(clampCode(cp), 50).size());
}

// How the last master went: the text setter stops after a master that was
// not built instead of bending whatever store 30 held before.
enum class MasterState { Built, TooWide, Failed };
MasterState g_master = MasterState::Built;

void runTrapped(const std::function<void()>& body) {
  // In the test generation (-1) faults reach the caller. Otherwise the body just stops, and
  // callers see the outcome only through state such as g_master.
  if (GLBTestGeneration == -1) {
    body();
    return;
  }
  try {
    body();
  } catch (...) {
  }
}

// Holds the geometry options of the transform and restores them on every way out.
struct GeoOptionScope {
  int32_t tarMod = OPTGeoTarMod;
  int32_t outer = GEOMaxOuterPixels;
  // The transform runs with target mode 1 and an outer limit of 5000; the destructor restores the
  // saved values, also when the transform throws.
  GeoOptionScope() {
    OPTGeoTarMod = 1;
    GEOMaxOuterPixels = 5000;
  }
  ~GeoOptionScope() {
    OPTGeoTarMod = tarMod;
    GEOMaxOuterPixels = outer;
  }
  GeoOptionScope(const GeoOptionScope&) = delete;
  GeoOptionScope& operator=(const GeoOptionScope&) = delete;
};

}  // namespace

// Each weight word found replaces the factor computed from the plain spacing, so the last match in
// the list wins: "EXTRA BOLD" gives 110. Sizes 11..20 then add 8 % and sizes 1..10 add 16 %.
// Example: spacing 100, "ARIAL BOLD", size 12 gives 105, then 113.4 → 113.
int32_t RAFSpacingFactor(uint8_t spacing, const std::string& upperName, int32_t size) {
  struct Word {
    const char* word;
    int32_t factor;
  };
  static constexpr Word kWords[] = {{"FETT", 105}, {"BOLD", 105}, {"EXTR", 110}, {"ULTR", 115}};
  double s = spacing;
  for (const Word& w : kWords)
    if (upperName.find(w.word) != std::string::npos) s = roundEven(spacing * static_cast<double>(w.factor) / 100.0);
  if (size >= 11 && size <= 20) s = roundEven(s * 108.0 / 100.0);
  else if (size >= 1 && size <= 10) s = roundEven(s * 116.0 / 100.0);
  return static_cast<int32_t>(s);
}

void SUBRafPatrize(ImageMatrix& mat, int32_t store, std::string& text, std::string& name, int32_t size,
                   uint8_t& spacing) {
  // Set before the trapped body, so a swallowed fault reports a master that was not built.
  g_master = MasterState::Failed;
  runTrapped([&] {
    if (text.empty()) text = " ";
    if (name.empty()) name = "D70-Ivedevo";
    // RAFActiveFont takes the requested name, not the display name, so the next call with the same
    // name skips the refill.
    if (name != RAFActiveFont) {
      std::string requested = name;
      SUBRafActivateFont(requested, RAFGlyphRows);
      RAFActiveFont = name;
    }
    spacing = std::clamp<uint8_t>(spacing, 80, 250);
    const double s = RAFSpacingFactor(spacing, platform::toUpper(name), size);

    const std::vector<uint32_t> cps = codePoints(text);
    int64_t w0 = 0;
    for (uint32_t cp : cps) w0 = advance(w0, cp);
    // Example: three glyphs 15 columns wide with factor 113 give 45 · 113 / 100 = 50.85, a
    // 51-column master.
    const double wReal = roundEven(static_cast<double>(w0) * s / 100.0);
    if (!(wReal <= FIXMAXCOREX)) {
      g_master = MasterState::TooWide;
      return;
    }
    int32_t X = static_cast<int32_t>(wReal), Y = 60;
    uint8_t nob = 1;

    RMOccupied[store] = -1;
    RMFileName[store] = "< ... Schriftpatrize (RAF-Satz)>";
    FIXHdrInit(RMHeader[store], X, Y, nob, 1, "FIXP");
    RMHeader[store].RadWLev = 0;
    RMHeader[store].RadBLev = 255LL * 10000;
    FIXMatClear(RMHeader[store], mat, FixBandValues(GLBBandZero));
    g_master = MasterState::Built;

    // Prefix widths are summed as the loop goes: linear in the text's length.
    int64_t prefix = 0;
    for (uint32_t cp : cps) {
      // A glyph's left edge is the scaled width of all characters before it, so the factor widens
      // the gaps while the glyph columns stay unscaled. Codes 32 and below only advance.
      const int64_t x0 = static_cast<int64_t>(roundEven(static_cast<double>(prefix) * s / 100.0));
      const int32_t code = clampCode(cp);
      prefix = advance(prefix, cp);
      if (code <= 32) continue;
      for (int32_t l = 1; l <= 60; ++l) {
        const std::string& row = RAFGlyphRows(code, l);
        const int64_t y = 61 - l;
        float* px = mat.row(y, 1) - mat.xlo();
        for (size_t m = 0; m < row.size(); ++m) {
          const int64_t x = x0 + static_cast<int64_t>(m) + 1;
          // A glyph that a trailing backspace pulled past the array's edge is cut there.
          if (x > mat.xhi()) break;
          const float g = rowGrey(row[m]);
          // Overlapping glyphs keep the larger grey, so ink already drawn is never erased.
          if (g > px[x]) px[x] = g;
        }
      }
    }
  });
}

void SUBRafBend(ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, double& angle,
                const std::string& text) {
  if (text == "." || text == "1" || text == "," || text == ":" || text == ";") {
    DIPBasCopyArray(srcStore, dstStore);
    return;
  }
  // The "7" is held to ±10 degrees before the small-angle test; any other text is held to ±30
  // after it.
  if (text == "7") angle = std::clamp(angle, -10.0, 10.0);
  if (std::fabs(angle) < 0.0001) {
    DIPBasCopyArray(srcStore, dstStore);
    return;
  }
  if (!std::isnan(angle)) angle = std::clamp(angle, -30.0, 30.0);
  constexpr double kPi = 3.14159265358979;
  const double a = -angle * kPi / 180.0;
  double zero = 0;
  SUBRadConstOp(src, srcStore, dst, dstStore, zero, "CLR");

  const double X = static_cast<double>(RMHeader[srcStore].ImgXXXX.lo);
  const double Y = static_cast<double>(RMHeader[srcStore].ImgYYYY.lo);
  const double cx = X / 2, cy = Y / 2;
  // Example: width 100 and 10 degrees give cx 50, a ≈ -0.1745, D ≈ -283.6 and R ≈ 286.5. The arc's
  // centre is (cx, cy + D), and R turns an angle about it into a distance along the text.
  const double D = cx / std::tan(a);
  const double R = std::fabs(cx / a);
  const int64_t bands = src.nb();
  GEOPixelVector.redim(1, bands);
  int32_t mode = 3;
  GEOPrepareTables(mode);
  std::vector<float> values(static_cast<size_t>(bands));
  const double xMin = static_cast<double>(src.xlo() + 2), xMax = static_cast<double>(src.xhi() - 2);
  const double yMin = static_cast<double>(src.ylo() + 2), yMax = static_cast<double>(src.yhi() - 2);
  for (int64_t y = src.ylo(); y <= src.yhi(); ++y) {
    for (int64_t x = src.xlo(); x <= src.xhi(); ++x) {
      double dx = static_cast<double>(x) - cx;
      double e = static_cast<double>(y) - cy - D;
      // Pixels beyond the arc's centre line have no source and stay as cleared above, as do those
      // whose source lies within 2 pixels of an edge.
      if ((a > 0 && e > 0) || (a < 0 && e < 0)) continue;
      const double r = std::sqrt(e * e + dx * dx);
      if (dx == 0) dx = 1e-6;
      if (e == 0) e = 1e-6;
      // theta times R gives the source column offset and r the source row, both mirrored for a
      // negative a. In the example, pixel (cx, cy) has e ≈ 283.6 and theta ≈ 0, so it maps to
      // itself. The 1e-6 values only keep atan finite, since r is already taken.
      const double theta = std::atan(dx / e);
      double u = -theta * R, v = -r;
      if (a < 0) {
        u = -u;
        v = -v;
      }
      const double xs = cx + u, ys = cy + D + v;
      if (!(xs >= xMin && xs <= xMax && ys >= yMin && ys <= yMax)) continue;
      GEOInterpolateTabulated(src, bands, values.data(), GEOPosition{xs, ys});
      for (int64_t b = 0; b < bands; ++b) dst.at(x, y, dst.blo() + b) = values[static_cast<size_t>(b)];
    }
  }
}

// Sizes 20 and up stretch 96..160 onto 0..255 (128 → 128), and sizes 15..19 stretch 64..192 (100 →
// 72). Sizes 10..14 only lift negatives to 0.
float RAFAntiAlias(float u, int32_t size) {
  if (size >= 20) return u < 96 ? 0.0f : u > 160 ? 255.0f : (u - 96) * 4;
  if (size >= 15) return u < 64 ? 0.0f : u > 192 ? 255.0f : (u - 64) * 2;
  return u < 0 ? 0.0f : u;
}

void SUBRafSet(ImageMatrix& target, int32_t store, std::string& text, std::array<int32_t, 2>& position,
               std::string& name, int32_t& size, uint8_t& spacing, std::span<const float> grey, double& rotation,
               double& bend, int16_t newImage) {
  runTrapped([&] {
    size = std::clamp(size, 5, 200);
    spacing = std::clamp<uint8_t>(spacing, 80, 250);
    name = platform::toUpper(name);
    auto has = [&](const char* w) { return name.find(w) != std::string::npos; };
    // Later tests override earlier ones, so "EXTRA BOLD" gets a window of 5. The slant words give
    // ±12 for the transform.
    int32_t window = 0;
    if (has("FETT") || has("BOLD")) window = 3;
    if (has("EXTR")) window = 5;
    if (has("ULTR")) window = 7;
    double slant = 0;
    if (has("LINK") || has("BACK")) slant = -12;
    if (has("KURS") || has("ITAL")) slant = 12;

    SUBRafPatrize(RMMat[30], 30, text, name, size, spacing);
    if (g_master == MasterState::TooWide) FIXErrCode = 74;
    if (g_master != MasterState::Built) return;
    if (GLBAbortSeen == -1) return;
    SUBRafBend(RMMat[30], 30, RMMat[31], 31, bend, text);
    if (window > 0) SUBFilRank(RMMat[31], 31, RMMat[30], 30, window, "Maximum");
    else DIPBasCopyArray(31, 30);
    RMFileName[30] = "< ... Gefilterte Schriftvorlage (RAF-Satz)>";
    if (GLBAbortSeen == -1) return;

    HFSStatus("RAF-Satz: Rohtext skalieren, drehen und kursivieren ...");
    static constexpr double kSmallScale[] = {14, 15.25, 17.5, 20};
    // Sizes 5..8 read the table (6 → 15.25); larger sizes give size/40 in percent, so 12 → 30 and
    // 40 → 100.
    const double scale = size <= 8 ? kSmallScale[size - 5] : size / 40.0 * 100.0;
    if (size <= 8) {
      FilterKernel k{};
      const float w[3][3] = {{1, 2, 1}, {2, 4, 2}, {1, 2, 1}};
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) k[i + 1][j + 1] = w[i][j] / 16.0f;
      // Two passes of the 1-2-1 kernel (weights summing to 16) run 30 → 31 → 30 and leave the
      // result in 30 for the transform.
      DIPBasFirFilter(RMMat[30], 30, RMMat[31], 31, k, 3, 3, 1.0f, 0.0f);
      DIPBasFirFilter(RMMat[31], 31, RMMat[30], 30, k, 3, 3, 1.0f, 0.0f);
    }
    {
      GeoOptionScope options;
      // Clears any earlier code so that only the transform's own failure stops the command below.
      FIXErrCode = 0;
      SUBGeoRotateStretch(RMMat[30], 30, RMMat[31], 31, scale, rotation, slant, 3, true);
    }
    if (FIXErrCode != 0) return;
    RMFileName[31] = "< ... Geotransformierte Schriftvorlage (RAF-Satz)>";
    if (GLBAbortSeen == -1) return;

    HFSStatus("RAF-Satz: Anti-Aliasing ...");
    ImageMatrix& t = RMMat[31];
    const int32_t X31 = RMHeader[31].ImgXXXX.lo, Y31 = RMHeader[31].ImgYYYY.lo;
    if (size >= 10) {
      for (int64_t y = t.ylo(); y <= t.yhi(); ++y) {
        float* row = t.row(y, 1);
        for (int64_t i = 0; i < t.nx(); ++i) row[i] = RAFAntiAlias(row[i], size);
      }
    } else {
      // Sizes 5..9 read a copy in 30 with negatives cleared and write a weighted mean into 31. The
      // centre weighs 20, each side 2 and each corner 1, 32 in all, so a lone 255 becomes 159.375.
      // The outermost rows and columns keep their values.
      DIPBasCopyArray(31, 30);
      ImageMatrix& c = RMMat[30];
      for (int64_t y = c.ylo(); y <= c.yhi(); ++y) {
        float* row = c.row(y, 1);
        for (int64_t i = 0; i < c.nx(); ++i) row[i] = std::max(row[i], 0.0f);
      }
      const int64_t nx = t.nx();
      for (int64_t y = t.ylo() + 1; y <= t.yhi() - 1; ++y) {
        const float* up = c.row(y + 1, 1);
        const float* mid = c.row(y, 1);
        const float* dn = c.row(y - 1, 1);
        float* out = t.row(y, 1);
        for (int64_t i = 1; i < nx - 1; ++i)
          out[i] = (20 * mid[i] + 2 * (mid[i - 1] + mid[i + 1] + up[i] + dn[i]) + up[i - 1] + up[i + 1] +
                    dn[i - 1] + dn[i + 1]) /
                   32;
      }
    }

    // The fresh target is as large as the transformed text, and position its centre, so the whole
    // text fits.
    if (newImage == -1) {
      RMOccupied[store] = -1;
      int32_t X = X31, Y = Y31;
      uint8_t nob = 1;
      FIXHdrInit(RMHeader[store], X, Y, nob, 1, "FIXP");
      FIXMatClear(RMHeader[store], target, FixBandValues(GLBBandZero), &HFS().Text2(), &HFS().ProgressBar1());
      position = {static_cast<int32_t>(roundEven(X31 / 2.0)), static_cast<int32_t>(roundEven(Y31 / 2.0))};
    }

    // Only image pixels of the target are written, never its margins.
    const int64_t cx = static_cast<int64_t>(roundEven(X31 / 2.0));
    const int64_t cy = static_cast<int64_t>(roundEven(Y31 / 2.0));
    const int64_t W = RMHeader[store].ImgXXXX.lo, H = RMHeader[store].ImgYYYY.lo;
    const int64_t bands = std::min<int64_t>({static_cast<int64_t>(grey.size()), RMHeader[store].ImgNofB.lo,
                                             target.empty() ? 0 : target.nb()});
    // Source column i lands on target column position - cx + i, and these bounds keep it within
    // 1..W (rows within 1..H). Example: position x 100 and X31 40 give cx 20, so column i goes to
    // column 80 + i.
    const int64_t i0 = std::max<int64_t>(-12, 1 - position[0] + cx);
    const int64_t i1 = std::min<int64_t>(X31 + 12, W - position[0] + cx);
    const int64_t j0 = std::max<int64_t>(-12, 1 - position[1] + cy);
    const int64_t j1 = std::min<int64_t>(Y31 + 12, H - position[1] + cy);
    for (int64_t b = 1; b <= bands; ++b) {
      const float g = grey[static_cast<size_t>(b - 1)];
      for (int64_t j = j0; j <= j1; ++j) {
        const float* a = t.row(j, 1) - t.xlo();
        float* out = target.row(position[1] - cy + j, b) - target.xlo() + position[0] - cx;
        for (int64_t i = i0; i <= i1; ++i) {
          const float av = a[i] / 255.0f;
          // The transformed value is coverage: 255 puts g in place, 0 keeps the target, and 127.5
          // mixes them half and half.
          out[i] = (1 - av) * out[i] + av * g;
        }
      }
    }
    HFSStatus("RAF-Satz: Schrift in Bildspeicher " + std::to_string(store) + " geschrieben. Fertig.");
    // In the test generation stores 30 and 31 keep their contents after the call.
    if (GLBTestGeneration != -1) {
      DIPBasFreeStore(30);
      DIPBasFreeStore(31);
    }
  });
}
