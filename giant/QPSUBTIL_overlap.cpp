// Giant images: tiles that carry an overlap of their neighbours' pixels, and
// building their cores back into one file.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/HFSERVICES.h"
#include "core/HP.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "core/QPDIPBAS_stores.h"
#include "giant/QPSUBTIL.h"
#include "giant/QPSUBTIL_frame.h"
#include "platform/text.h"
#include "raster/QPSUBRES.h"

using namespace giant;

namespace {

// How far the source is extended on every side for the tile margins.
constexpr int32_t kOvlMargin = 100;

// Frees the strip stores 28..31 on every way out of the tiling (kept for
// inspection in the test generation when the tiling ran to its end).
struct OvlStrips {
  bool keep = false;
  ~OvlStrips() {
    // Only a finished tiling in the test generation skips freeing; any early return frees all four
    // strips in either generation.
    if (keep && GLBTestGeneration != 0) return;
    for (int32_t s = 28; s <= 31; ++s) DIPBasFreeStore(s);
  }
};

}  // namespace

// Fills one widened row, Margin pixels beyond each side, for a row outside the source. Rows
// 1-Margin..0 come from the bottom strip store 30, rows Y+1..Y+Margin from the top store 31, and
// any other row is all -9999.
void SUBTilMarginRow(FixLine& Wide, int32_t Row, int32_t Slot, int32_t Margin, int32_t Bands) {
  const FIXHeader& h = GTHeader[static_cast<size_t>(Slot)];
  const int32_t X = h.ImgXXXX.lo, Y = h.ImgYYYY.lo;
  const int64_t n = static_cast<int64_t>(X) + 2 * Margin;
  const ImageMatrix* strip = nullptr;
  int32_t sr = 0;
  if (Row >= 1 - Margin && Row <= 0) {
    strip = &RMMat[30];
    sr = Row;
  } else if (Row > Y && Row <= Y + Margin) {
    strip = &RMMat[31];
    // Row Y+1 maps to strip row 101; with Margin 100 that is the upper half of store 31, whose
    // rows 1..100 hold the last 100 source rows.
    sr = Row - Y + 100;
  }
  for (int32_t b = 1; b <= Bands; ++b) {
    float* t = Wide.band(b);
    // The whole span from column 1-Margin to X+Margin must lie in the strip, else the row is
    // cleared. The copy starts at the strip's column 1-Margin, offset by the strip's lower x
    // bound.
    if (strip && strip->contains(1 - Margin, sr, b) && strip->contains(X + Margin, sr, b))
      std::memcpy(t, strip->row(sr, b) + (1 - Margin - strip->xlo()), static_cast<size_t>(n) * sizeof(float));
    else
      std::fill(t, t + n, -9999.0f);
  }
  // A row belonging to neither strip is shown on the first text line with its number.
  if (!strip) line1("LINE ERR " + std::to_string(Row));
}

// ---- tiling --------------------------------------------------------------------------------

void SUBTilTileOverlap(const std::string& Source, int32_t nx, int32_t ny, int32_t& Overlap, int32_t Mode) {
  // Grid limits are checked before anything is mounted, and failing them gives code 71.
  FIXErrCode = 0;
  if (nx < 1 || nx > 30 || ny < 1 || ny > 30) {
    FIXErrCode = 71;
    return;
  }
  if (Overlap < 1) {
    status("Riesenbild überlappend kacheln: Überlappungspixelanzahl < 1 ... auf 1 gesetzt.");
    Overlap = 1;
  } else if (Overlap > 64) {
    status("Riesenbild überlappend kacheln: Überlappungspixelanzahl > 64 ... auf 64 gesetzt.");
    Overlap = 64;
  }
  const int32_t ov = Overlap;
  const std::string title = "Riesenbild mit Überlappung kacheln";
  HPTrapInRunGeneration([&] {
    OpenFiles files;
    RowBuffers buffers({0, 1, 2});
    int16_t src = 0;
    FIXFilMount(GTHeader[0], src, Source);
    if (FIXErrCode != 0) return libraryFailure("Riesenbild kacheln: Fehler beim Mounten des Quellbildes " + Source);
    files.add(src);
    const FIXHeader& sh = GTHeader[0];
    const int32_t X = sh.ImgXXXX.lo, Y = sh.ImgYYYY.lo, B = sh.ImgNofB.lo;
    // Each tile core must be at least 100 pixels each way, e.g. X = 950 with nx = 10 gives 95 and
    // code 140; this also keeps the 100-row strips inside the source.
    if (static_cast<double>(X) / nx < 100 || static_cast<double>(Y) / ny < 100) {
      files.close(src);
      FIXErrCode = 140;
      return;
    }
    // Core sizes round up: X = 1001 and nx = 10 give H = 101, so the last tile column reaches 9
    // pixels past the source, and those pixels come from the extended border.
    const int32_t H = (nx - 1 + X) / nx, F = (ny - 1 + Y) / ny;
    // Each tile is its core plus ov on both sides, e.g. H = 101 and ov = 5 give TW = 111.
    const int32_t TW = H + 2 * ov, TH = F + 2 * ov;
    double PX = 1, PY = 1;
    FIXCoordGetPixelSize(sh, PX, PY);
    FIXRaiseTrappedFault();
    std::string base, ext;
    SUBTilSplitName(Source, base, ext);

    // The bottom and top strips: 100 source rows each, completed on every
    // side by the store border routine.
    OvlStrips strips;
    FixLine& row = GTRowBlock[0];
    // Store 28 takes source rows 1..100 and store 29 rows Y-99..Y. Only 28's north and 29's south
    // corner move, each 99 pixel heights from the kept edge, so each strip spans 100 rows.
    for (int32_t s : {28, 29}) {
      FIXHeader& h = RMHeader[s];
      h = sh;
      h.ImgYYYY.lo = kOvlMargin;
      if (s == 28)
        h.GeoNEPY = SUBTilGeoShift(sh.GeoSWPY, 99 * PY);
      else
        h.GeoSWPY = SUBTilGeoShift(sh.GeoNEPY, -(99 * PY));
      RMOccupied[s] = -1;
      FIXMatClear(h, RMMat[s], GLBBandEmpty);
      if (FIXErrCode != 0) return libraryFailure("");
      const int32_t first = s == 28 ? 1 : Y - kOvlMargin + 1;
      for (int32_t r = 0; r < kOvlMargin; ++r) {
        FIXLinGet(GTHeader[0], row, src, first + r);
        if (FIXErrCode != 0) return libraryFailure("");
        // Line-buffer pixels start at offset 16; the strip receives X values from its column 1.
        for (int32_t b = 1; b <= B; ++b)
          std::memcpy(&RMMat[s].at(1, r + 1, b), row.band(b) + 16, static_cast<size_t>(X) * sizeof(float));
      }
    }
    for (int32_t s : {30, 31}) {
      const int32_t from = s - 2;
      RMHeader[s] = RMHeader[29];
      RMOccupied[s] = -1;
      // Stores 30 and 31 reach 100 columns and rows beyond each edge and start at 0 until the
      // border routine below fills that margin.
      RMMat[s].redim(1 - kOvlMargin, X + kOvlMargin, 1 - kOvlMargin, 2 * kOvlMargin, 1, B, 0.0f);
      const std::string copyTitle = s == 30 ? title + ", unteren Randbereich kopieren"
                                            : title + ", oberen Randbereich kopieren";
      // Column by column as the progress is counted; rows copied per column.
      for (int32_t x = 1; x <= X + 16; ++x) {
        for (int32_t b = 1; b <= B; ++b)
          for (int32_t y = 1; y <= 116; ++y) RMMat[s].at(x, y, b) = RMMat[from].at(x, y, b);
        if (DIPBasProgress(x, copyTitle) != 0) return abortClose(files);
      }
    }
    // Only the run generation frees stores 28 and 29 here; in the test generation OvlStrips
    // decides later.
    if (GLBTestGeneration == 0) {
      DIPBasFreeStore(28);
      DIPBasFreeStore(29);
    }
    for (int32_t s : {30, 31}) {
      int32_t mode = Mode;
      double value = -9999.0;
      // Mode and the value are passed as fresh locals for each strip.
      SUBResOuterBorder(RMMat[s], s, mode, value, kOvlMargin);
    }

    platform::ProgressSink& bar = HFS().ProgressBar1();
    bar.setMax(static_cast<double>(Y) / 20.0);
    // The global clear value is still -9999 after the command returns.
    FIXClearValue = -9999.0f;
    const float clear = FIXClearValue;
    FixLine& wide = GTRowBlock[1];
    FixLine& tile = GTRowBlock[2];
    // lun is indexed by tile column 1..nx, and entry 0 is unused.
    std::vector<int16_t> lun(static_cast<size_t>(nx) + 1, 0);

    // j = 1 is the southern zone, but zone codes count from the north, so with ny = 3, j = 1 is
    // named with code 3.
    for (int32_t j = 1; j <= ny; ++j) {
      const std::string zone = SUBTilZoneCode(ny - j + 1);
      const std::string zoneText = "ZONE " + platform::toUpper(zone);
      line1(zoneText);
      for (int32_t c = 1; c <= nx; ++c) {
        // Tile c uses header slot c+3, so 30 tile columns occupy slots 4..33.
        FIXHeader& h = GTHeader[static_cast<size_t>(c + 3)];
        h = sh;
        h.ImgXXXX.lo = TW;
        h.ImgYYYY.lo = TH;
        // With c = 2, H = 101 and ov = 5, the SW corner lies 96 pixel widths east of the source's
        // and the NE corner 206.
        h.GeoSWPX = SUBTilGeoShift(sh.GeoSWPX, (static_cast<double>(c - 1) * H - ov) * PX);
        h.GeoSWPY = SUBTilGeoShift(sh.GeoSWPY, (static_cast<double>(j - 1) * F - ov) * PY);
        h.GeoNEPX = SUBTilGeoShift(sh.GeoSWPX, (static_cast<double>(c) * H + ov - 1) * PX);
        h.GeoNEPY = SUBTilGeoShift(sh.GeoSWPY, (static_cast<double>(j) * F + ov - 1) * PY);
        // The overlap is stored in AuxPar1 so the building can use it when its own Overlap is 0.
        h.AuxPar1.lo = ov;
        FIXErrCode = 0;
        // Names are base_<zone><three-digit column><ext>, the pattern SUBTilBuildOverlap parses
        // back.
        const std::string name = SUBTilDerivedName(base, "_" + zone + digits(c, 3), ext);
        FixTargetFile& tileFile = files.target(name);
        tileFile.init(h, &HFS().Text2(), &bar);
        if (FIXErrCode != 0)
          return libraryFailure(title + ": Fehler beim Initialisieren von Kacheldatei " + name);
        int16_t l = 0;
        tileFile.mount(h, l);
        if (FIXErrCode != 0) return libraryFailure(title + ": Fehler beim Mounten von Kacheldatei " + name);
        lun[static_cast<size_t>(c)] = l;
      }
      GTHeader[1] = sh;
      // wide spans columns 1-100..X+100, so a tile reaching past the source edge still finds
      // border pixels.
      wide.redim(1 - kOvlMargin, X + kOvlMargin, 1, B, clear);
      tile.redimRow(TW, B, clear);
      // A zone needs its core rows plus ov rows below and above it. With F = 100 and ov = 5, zone
      // j = 1 reads rows -4..105, and its first five rows come from the bottom strip.
      for (int32_t l = (j - 1) * F - ov + 1; l <= j * F + ov; ++l) {
        if (l >= 1 && l <= Y) {
          FIXLinGet(GTHeader[0], row, src, l);
          if (FIXErrCode != 0) return libraryFailure("");
          for (int32_t b = 1; b <= B; ++b)
            std::memcpy(wide.band(b) + kOvlMargin, row.band(b) + 16, static_cast<size_t>(X + 16) * sizeof(float));
          int32_t mode = Mode;
          double value = -9999.0;
          // After the source pixels are copied in, the row-border routine completes the columns
          // outside 1..X as Mode selects.
          SUBResOuterBorderTable(wide, 1, mode, value, kOvlMargin);
        } else {
          SUBTilMarginRow(wide, l, 1, kOvlMargin, B);
        }
        for (int32_t c = 1; c <= nx; ++c) {
          // Tile column a holds source column m = a + (c-1)H - ov.
          const int64_t m0 = static_cast<int64_t>(c - 1) * H - ov + 1;
          const int64_t lo = std::max<int64_t>(m0, 1 - kOvlMargin);
          const int64_t hi = std::min<int64_t>(m0 + TW - 1, static_cast<int64_t>(X) + kOvlMargin);
          for (int32_t b = 1; b <= B; ++b) {
            float* t = tile.band(b) + 16;  // tile column 1
            const float* s = wide.band(b) + (kOvlMargin - 1);  // s[m] is wide column m
            std::fill(t, t + TW, clear);
            if (hi >= lo) std::memcpy(t + (lo - m0), s + lo, static_cast<size_t>(hi - lo + 1) * sizeof(float));
          }
          // The tile row l-(j-1)F+ov runs 1..TH, so row -4 of the example above becomes tile row
          // 1.
          FIXLinPut(GTHeader[static_cast<size_t>(c + 3)], tile, lun[static_cast<size_t>(c)],
                    l - (j - 1) * F + ov);
          if (FIXErrCode != 0) return libraryFailure("");
        }
        line1(zoneText);
        // An abort closes this zone's tiles without headers, so they are removed, while tiles of
        // finished zones stay.
        if (DIPBasProgress(l, title) != 0) return abortClose(files);
      }
      // Each zone's tiles are dismounted before the next zone starts, so at most nx tiles are open
      // at once.
      for (int32_t c = 1; c <= nx; ++c) {
        files.dismount(GTHeader[static_cast<size_t>(c + 3)], lun[static_cast<size_t>(c)]);
        if (FIXErrCode != 0) return libraryFailure("");
      }
    }
    // This is set only after every zone is done, so an early return frees the strips in either
    // generation.
    strips.keep = true;
    files.dismount(GTHeader[0], src);
    if (FIXErrCode != 0) return libraryFailure("");
    bar.setValue(0);
    line1("");
    status(title + ": Fertig.");
  });
}

// ---- building --------------------------------------------------------------------------------

void SUBTilBuildOverlap(const std::string& TileName, int32_t Overlap, int32_t Split, int32_t StartColumn,
                        int32_t StartZone) {
  // Rebuilds one image from overlapping tiles. The name of the last tile gives the grid, the first
  // tile's header gives the geometry, and each tile's core is then copied row by row into the
  // target, separated by Split empty pixels.
  FIXErrCode = 0;
  const std::string title = "Riesenbild aufbauen";
  HPTrapInRunGeneration([&] {
    // Negative starts count as 0, and nameNumber keeps them for the target name before both are
    // raised to at least 1; e.g. column 2, zone 3 gives 2003, written with six digits.
    int64_t sx = std::max(StartColumn, 0), sy = std::max(StartZone, 0);
    const int64_t nameNumber = sx * 1000 + sy;
    sx = std::max<int64_t>(sx, 1);
    sy = std::max<int64_t>(sy, 1);
    std::string base, suffix, rest;
    if (!SUBTilSplitPartName(TileName, base, suffix, rest)) {
      FIXErrCode = 71;
      status(title + ": Kein »_« im Kacheldateinamen gefunden");
      return;
    }
    const std::string target = base + "_renew" + (nameNumber == 0 ? std::string() : digits(nameNumber, 6)) + rest;
    const std::u32string su = platform::toU32(suffix);
    // The suffix after '_' gives the last tile: two zone characters, then three column digits, so
    // TileName must name the grid's final tile.
    const int32_t last =
        su.size() >= 5 ? SUBTilLeadingNumber(platform::fromU32(su.substr(2, 3))) : 0;
    if (last < 1 || last > 30) {
      FIXErrCode = 71;
      status(title + ": Kachelanzahl X unzulässig");
      return;
    }
    // The start column and zone are capped at the last tile, so at least one tile is built.
    sx = std::min<int64_t>(sx, last);
    const int32_t end = su.size() >= 2 ? SUBTilZoneNumber(platform::fromU32(su.substr(0, 2))) : 0;
    if (end < 1 || end > 30) {
      FIXErrCode = 71;
      status(title + ": Kachelanzahl Y unzulässig");
      return;
    }
    sy = std::min<int64_t>(sy, end);
    auto tileName = [&](int64_t zone, int64_t col) {
      return base + "_" + SUBTilZoneCode(static_cast<int32_t>(zone)) + digits(col, 3) + rest;
    };

    OpenFiles files;
    RowBuffers buffers({0, 1});
    status("Riesenbild mit Überlappung aufbauen: Erste Kachel lesen und analysieren ...");
    // The first tile in build order is at (sy, sx). Only its header is used, and the file is
    // closed right after mounting.
    const std::string first = tileName(sy, sx);
    int16_t l0 = 0;
    FIXFilMount(GTHeader[0], l0, first);
    if (FIXErrCode != 0)
      return libraryFailure("Riesenbild mit Überlappung aufbauen: Fehler beim Öffnen der ersten Kachel " + first, 8071);
    files.add(l0);
    files.close(l0);
    const FIXHeader f = GTHeader[0];
    int32_t ov = Overlap;
    // Overlap 0 takes the value that the tiling stored in AuxPar1.
    if (ov == 0) ov = f.AuxPar1.lo;
    if (ov < 0) {
      status("Riesenbild überlappt aufbauen: Negative Überlappungspixelanzahl auf 0 gesetzt - keine Überlappung");
      ov = 0;
    }
    if (ov > 64) {
      FIXErrCode = 139;
      return;
    }
    // Split pixels below 0 would make neighbouring cores overlap.
    const int32_t t = std::max(Split, 0);
    const int32_t Wt = f.ImgXXXX.lo, Ht = f.ImgYYYY.lo, B = f.ImgNofB.lo;
    double PX = 1, PY = 1;
    FIXCoordGetPixelSize(f, PX, PY);
    FIXRaiseTrappedFault();
    FIXHeader core = f;
    core.GeoSWPX = SUBTilGeoShift(f.GeoSWPX, ov * PX);
    core.GeoSWPY = SUBTilGeoShift(f.GeoSWPY, ov * PY);
    core.GeoNEPX = SUBTilGeoShift(f.GeoNEPX, -(ov * PX));
    core.GeoNEPY = SUBTilGeoShift(f.GeoNEPY, -(ov * PY));
    // Core size: a 111-pixel tile with ov = 5 has cw = 101.
    const int64_t cw = static_cast<int64_t>(Wt) - 2 * ov, ch = static_cast<int64_t>(Ht) - 2 * ov;
    const int64_t u = last - sx + 1, m = end - sy + 1;
    // Split pixels lie between cores: u = 3 cores of 101 with t = 2 give TX = 303 + 4 = 307.
    const int64_t TX = u * cw + (u - 1) * t, TY = m * ch + (m - 1) * t;
    FIXHeader& th = GTHeader[1];
    th = core;
    // Sizes outside the library's range are refused by the target's init below.
    th.ImgXXXX.lo = static_cast<int32_t>(std::clamp<int64_t>(TX, -1, 2147483647));
    th.ImgYYYY.lo = static_cast<int32_t>(std::clamp<int64_t>(TY, -1, 2147483647));
    // The first tile's core is the north-west one. The SW corner moves south by m-1 heights of
    // core plus split, and the NE corner east by u-1 widths.
    th.GeoSWPY = SUBTilGeoShift(core.GeoSWPY, -(static_cast<double>(ch + t) * static_cast<double>(m - 1) * PY));
    th.GeoNEPX = SUBTilGeoShift(core.GeoNEPX, static_cast<double>(cw + t) * static_cast<double>(u - 1) * PX);
    th.AuxPar1.lo = 0;
    platform::ProgressSink& bar = HFS().ProgressBar1();
    FixTargetFile& built = files.target(target);
    built.init(th, &HFS().Text2(), &bar);
    if (FIXErrCode != 0) return libraryFailure(title + ": Fehler beim Erzeugen des Zielbildes");
    int16_t tl = 0;
    built.mount(th, tl);
    if (FIXErrCode != 0) return libraryFailure(title + ": Fehler beim Erzeugen des Zielbildes");
    const int32_t X = th.ImgXXXX.lo;
    bar.setMax(static_cast<double>(th.ImgYYYY.lo) / 20.0);
    FIXClearValue = -9999.0f;
    const float clear = FIXClearValue;
    FixLine& in = GTRowBlock[0];
    FixLine& out = GTRowBlock[1];
    out.redimRow(X, B, clear);
    std::vector<int16_t> lun(static_cast<size_t>(last) + 1, 0);

    int64_t z = 0;
    // Zones run from end, the southernmost, back to sy, so output row 1 comes from the southern
    // zone, while z counts the zones already done.
    for (int64_t zone = end; zone >= sy; --zone, ++z) {
      const std::string zoneText = "ZONE " + platform::toUpper(SUBTilZoneCode(static_cast<int32_t>(zone)));
      line1(zoneText);
      for (int64_t c = sx; c <= last; ++c) {
        const std::string name = tileName(zone, c);
        int16_t l = 0;
        FIXFilMount(GTHeader[static_cast<size_t>(c + 3)], l, name);
        if (FIXErrCode != 0)
          return libraryFailure(title + ": Mounten der Kacheldatei " + name + " fehlgeschlagen.", 8071);
        lun[static_cast<size_t>(c)] = l;
        files.add(l);
      }
      // Zones after the first start t rows early so the split rows get written: with ch = 101 and
      // t = 2, zone z = 1 writes y = 102..204, where rows 102 and 103 are split rows.
      for (int64_t Q = z == 0 ? 1 : 1 - t; Q <= ch; ++Q) {
        const int64_t y = z == 0 ? Q : Q + z * (ch + t);
        for (int64_t c = sx; c <= last; ++c) {
          const FIXHeader& h = GTHeader[static_cast<size_t>(c + 3)];
          const int64_t p = c - sx;
          // For split rows tr falls below 1 when t exceeds ov, and such rows read as empty.
          const int64_t tr = Q + ov;
          // Split rows south of a tile's first row read as empty, as split
          // columns west of its first column do.
          bool have = false;
          if (tr >= 1 && tr <= h.ImgYYYY.lo) {
            FIXLinGet(GTHeader[static_cast<size_t>(c + 3)], in, lun[static_cast<size_t>(c)], static_cast<int32_t>(tr));
            if (FIXErrCode != 0) return libraryFailure("");
            have = true;
          }
          // The first tile of a row starts at core column 1, and later tiles start t columns
          // earlier to fill the split columns from their own overlap.
          const int64_t i0 = p == 0 ? 1 : 1 - t;
          const int64_t tw = h.ImgXXXX.lo, tb = h.ImgNofB.lo;
          for (int32_t b = 1; b <= B; ++b) {
            // p*(cw+t) places each core after the earlier cores and splits, e.g. p = 1, cw = 101
            // and t = 2 put core column 1 at output column 104.
            float* o = out.band(b) + 16 + p * (cw + t) - 1;  // o[i] is core column i of this tile
            const float* s = have && b <= tb ? in.band(b) + 16 + ov - 1 : nullptr;  // s[i]: tile column i + ov
            for (int64_t i = i0; i <= cw; ++i) {
              const int64_t a = i + ov;
              // A column whose tile column i+ov lies outside 1..tw, or a band beyond the tile's
              // own count, takes the clear value.
              o[i] = s && a >= 1 && a <= tw ? s[i] : clear;
            }
          }
        }
        FIXLinPut(th, out, tl, static_cast<int32_t>(y));
        if (FIXErrCode != 0) return libraryFailure("");
        if (DIPBasProgress(static_cast<int32_t>(y), title) != 0) {
          status(title + ": abgebrochen");
          return abortClose(files);
        }
      }
      // Each zone's tiles are dismounted after its rows, so at most last-sx+1 tiles are open at
      // once.
      for (int64_t c = sx; c <= last; ++c) {
        files.dismount(GTHeader[static_cast<size_t>(c + 3)], lun[static_cast<size_t>(c)]);
        if (FIXErrCode != 0) return libraryFailure("");
      }
    }
    files.dismount(th, tl);
    if (FIXErrCode != 0) return libraryFailure("");
    line1("");
    status("Riesenbild mit Überlappung aufbauen: Fertig.");
    bar.setValue(0);
  });
}
