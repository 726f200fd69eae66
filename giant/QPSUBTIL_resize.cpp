// Giant images: enlarging, type conversion, resizing and the outer border,
// each one source file read row by row into one new target file.
#include <algorithm>
#include <array>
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

// Progress bar to its minimum at the end of these four commands.
void resizeBarToMinimum() {
  platform::ProgressSink& bar = HFS().ProgressBar1();
  // Sets the bar to its own minimum, not to a fixed value.
  bar.setValue(bar.min());
}

// The end of a pass: both files dismounted (a failure reported as the
// library's), then ": Fertig." and the progress bar back to its minimum.
void resizeFinish(OpenFiles& files, FIXHeader& sourceHeader, int16_t src, FIXHeader& th, int16_t tl,
                  const std::string& prefix) {
  // The steps stop at the first failure. If the source cannot be dismounted, the target's dismount
  // is never tried, and libraryFailure reports the source's code.
  files.dismount(sourceHeader, src);
  if (FIXErrCode != 0) return libraryFailure("");
  files.dismount(th, tl);
  if (FIXErrCode != 0) return libraryFailure("");
  status(prefix + ": Fertig.");
  FIXErrCode = 0;
  resizeBarToMinimum();
}

// Row interpolation of the enlargement: target column i (1..XT) from source
// columns m = (i-1) div f + 1 and m + 1 with the phase weights, every band.
void enlRowInterpolate(const FixLine& src, FixLine& out, int32_t XT, int32_t B, int32_t f, const float* wl,
                       const float* wu) {
  // Each pair of neighbouring source columns s[m], s[m+1] feeds f target columns with phases p =
  // 0..f-1. For example, with f = 3, target columns 1, 2 and 3 take the weights (1, 0), (2/3, 1/3)
  // and (1/3, 2/3) of source columns 1 and 2. Target column 4 is then exactly source column 2.
  for (int32_t b = 1; b <= B; ++b) {
    const float* s = src.band(b) + 16;  // s[m - 1] is source column m
    float* t = out.band(b) + 16;
    int32_t i = 0;
    for (int32_t m = 0; i < XT; ++m) {
      const float a = s[m], c = s[m + 1];
      for (int32_t p = 0; p < f && i < XT; ++p, ++i) t[i] = wl[p] * a + wu[p] * c;
    }
  }
}

}  // namespace

// ---- enlarging -------------------------------------------------------------------------

void SUBTilEnlarge(const std::string& Source, const std::string& Target, int32_t Factor) {
  FIXErrCode = 0;
  const std::string prefix = "Riesenbild vergrößern";
  // Factor must be 2..20, which is why the weight tables hold 21 entries for p = 0..20.
  if (Factor <= 1) {
    status("Riesenbild vergrössern: Vergrösserung zu klein. Abgebrochen.");
    return;
  }
  if (Factor > 20) {
    status("Riesenbild vergrössern: Vergrösserung zu groß. Abgebrochen.");
    return;
  }
  const int32_t f = Factor;
  // Phase weights (f - p) / f and p / f in single precision.
  std::array<float, 21> wl{}, wu{};
  // The entry p = f (wl = 0, wu = 1) is filled but never read, because every loop keeps p below f.
  for (int32_t p = 0; p <= f; ++p) {
    wl[static_cast<size_t>(p)] = static_cast<float>(f - p) / static_cast<float>(f);
    wu[static_cast<size_t>(p)] = static_cast<float>(p) / static_cast<float>(f);
  }
  HPTrapInRunGeneration([&] {
    OpenFiles files;
    RowBuffers buffers({0, 1, 2, 3});
    int16_t src = 0;
    FIXFilMount(GTHeader[21], src, Source);
    if (FIXErrCode != 0) return libraryFailure(prefix + ": Fehler beim Mounten des Quellbildes " + Source);
    files.add(src);
    const FIXHeader& sh = GTHeader[21];
    const int32_t X = sh.ImgXXXX.lo, Y = sh.ImgYYYY.lo, B = sh.ImgNofB.lo;
    double PX = 1, PY = 1;
    FIXCoordGetPixelSize(sh, PX, PY);
    FIXRaiseTrappedFault();
    FIXHeader& th = GTHeader[0];
    th = sh;
    // The sizes are worked out in 64 bits, since (X-1)·f + 1 can pass the int32 range. For
    // example, X = 100 and f = 3 give 298 columns.
    const int64_t XT = static_cast<int64_t>(X - 1) * f + 1, YT = static_cast<int64_t>(Y - 1) * f + 1;
    // Beyond the library's limit the target's init refuses the size.
    th.ImgXXXX.lo = static_cast<int32_t>(std::min<int64_t>(XT, 2147483647));
    th.ImgYYYY.lo = static_cast<int32_t>(std::min<int64_t>(YT, 2147483647));
    // (XT-1)·PX/f equals (X-1)·PX, so the geographic extent stays the same while the pixels shrink
    // by f.
    th.GeoNEPX = SUBTilGeoShift(sh.GeoSWPX, static_cast<double>(XT - 1) * (PX / f));
    th.GeoNEPY = SUBTilGeoShift(sh.GeoSWPY, static_cast<double>(YT - 1) * (PY / f));
    platform::ProgressSink& bar = HFS().ProgressBar1();
    int16_t tl = 0;
    if (!createTarget(files, th, Target, prefix, tl)) return;
    bar.setMax(static_cast<double>(YT) / 20.0);

    // The loops use the clamped header sizes, not the 64-bit ones.
    const int32_t XTi = th.ImgXXXX.lo, YTi = th.ImgYYYY.lo;
    FixLine& in = GTRowBlock[0];
    FixLine& lower = GTRowBlock[1];
    FixLine& upper = GTRowBlock[2];
    FixLine& out = GTRowBlock[3];
    upper.redimRow(XTi, B);
    lower.redimRow(XTi, B);
    out.redimRow(XTi, B);
    // Source row 1 is interpolated into upper before the loop. The first pass then moves it into
    // lower.
    FIXLinGet(GTHeader[21], in, src, 1);
    if (FIXErrCode != 0) return libraryFailure("");
    enlRowInterpolate(in, upper, XTi, B, f, wl.data(), wu.data());
    const std::string title = prefix + " ";
    for (int32_t t = 1; t <= YTi; ++t) {
      // Target rows 1, 1+f, 1+2f, … coincide with a source row. There the old upper becomes lower,
      // and source row t/f + 2 is read into upper. For example, with f = 3 at t = 4, lower becomes
      // source row 2 and upper source row 3. At the last row no further row exists, so upper is
      // rebuilt from the row already in `in`.
      if (t % f == 1) {
        SUBTilRowCopy(2, 1);
        if (t != YTi) {
          FIXLinGet(GTHeader[21], in, src, t / f + 2);
          if (FIXErrCode != 0) return libraryFailure("");
        }
        enlRowInterpolate(in, upper, XTi, B, f, wl.data(), wu.data());
      }
      // At phase 0 the output is lower exactly (weight wl[0] = 1). At phase p the upper row gets
      // p/f of the weight.
      const int32_t p = (t - 1) % f;
      const float a = wu[static_cast<size_t>(p)], c = wl[static_cast<size_t>(p)];
      for (int32_t b = 1; b <= B; ++b) {
        const float* u = upper.band(b) + 16;
        const float* l = lower.band(b) + 16;
        float* o = out.band(b) + 16;
        for (int32_t i = 0; i < XTi; ++i) o[i] = a * u[i] + c * l[i];
      }
      FIXLinPut(th, out, tl, t);
      if (FIXErrCode != 0) return libraryFailure("");
      if (DIPBasProgress(t, title) != 0) return abortClose(files);
    }
    resizeFinish(files, GTHeader[21], src, th, tl, prefix);
  });
}

// ---- type conversion --------------------------------------------------------------------

void SUBTilConvert(const std::string& Source, const std::string& Target, double& a, double& Q, double& c,
                   std::string& TypeName) {
  FIXErrCode = 0;
  // The first three characters of TypeName, uppercased, are looked up among these codes. TypeName
  // is then overwritten with the full name, or emptied when no code matches.
  static const char* const kCodes[16] = {"VOI", "BIN", "NON", "BYT", "CHA", "SHO", "REL", "TET",
                                         "INT", "FIX", "SIN", "OCT", "LON", "CUR", "DOU", "COM"};
  static const char* const kNames[16] = {"VOID",    "BINARY",   "NONARY",  "BYTE",   "CHAR",     "SHORT",
                                         "RELIEF",  "TETRABYT", "INTEGER", "FIXPOINT", "SINGLE", "OCTABYTE",
                                         "LONG",    "CURRENCY", "DOUBLE",  "COMPLEX"};
  const std::string code = platform::toUpper(platform::leftChars(TypeName, 3));
  std::string full;
  for (int k = 0; k < 16; ++k)
    if (code == kCodes[k]) full = kNames[k];
  TypeName = full;
  // Q = 0 selects the defaults 0, 255, 255, which give slope (255-0)/255 = 1 and offset 0: an
  // identity conversion. The values are written back through the references.
  if (Q == 0) {
    a = 0;
    Q = 255;
    c = 255;
  }
  const std::string prefix = "Riesenbild konvertieren";
  HPTrapInRunGeneration([&] {
    // Each pixel becomes p·(c-a)/Q + a. For example, a = 10, c = 110 and Q = 50 give slope 2, so 5
    // becomes 20.
    const auto slope = static_cast<float>((c - a) / Q);
    const auto offset = static_cast<float>(a);
    OpenFiles files;
    RowBuffers buffers({1, 6});
    int16_t src = 0;
    FIXFilMount(GTHeader[1], src, Source);
    if (FIXErrCode != 0) return libraryFailure(prefix + ": Fehler beim Mounten des Quellbildes " + Source);
    files.add(src);
    FIXHeader& th = GTHeader[6];
    th = GTHeader[1];
    // With no matching code, the target keeps the source's data type.
    if (!full.empty()) th.ImgDTyp = full;
    platform::ProgressSink& bar = HFS().ProgressBar1();
    int16_t tl = 0;
    if (!createTarget(files, th, Target, prefix, tl)) return;
    const int32_t X = GTHeader[1].ImgXXXX.lo, Y = GTHeader[1].ImgYYYY.lo, B = GTHeader[1].ImgNofB.lo;
    const std::string title = "Riesenbild geblockt konvertieren";
    bar.setMax(static_cast<double>(Y) / 20.0);
    status(title);
    FixLine& row = GTRowBlock[1];
    for (int32_t y = 1; y <= Y; ++y) {
      FIXLinGet(GTHeader[1], row, src, y);
      if (FIXErrCode != 0) return libraryFailure("");
      for (int32_t b = 1; b <= B; ++b) {
        // The row is converted in place in block 1 and written from there. No separate output
        // block is used.
        float* p = row.band(b) + 16;
        for (int32_t x = 0; x < X; ++x) p[x] = p[x] * slope + offset;
      }
      FIXLinPut(th, row, tl, y);
      if (FIXErrCode != 0) return libraryFailure("");
      if (DIPBasProgress(y, title) != 0) {
        // The source's header goes back; the unfinished target goes.
        files.dismount(GTHeader[1], src);
        files.close(tl);
        FIXErrCode = 90;
        return;
      }
    }
    resizeFinish(files, GTHeader[1], src, th, tl, prefix);
  });
}

// ---- resizing ---------------------------------------------------------------------------------

void SUBTilResize(const std::string& Source, const std::string& Target, int32_t West, int32_t South,
                  int32_t East, int32_t North) {
  FIXErrCode = 0;
  const std::string prefix = "Riesenbildgröße ändern";
  HPTrapInRunGeneration([&] {
    OpenFiles files;
    RowBuffers buffers({1, 6});
    // The source's size is needed before the target can be judged: a header
    // read that opens nothing for writing.
    FIXHeader probe;
    FIXHdrRead(probe, Source);
    if (FIXErrCode == 0) {
      // The sums are formed in 64 bits. A negative West, South, East or North crops that side; a
      // positive one pads it.
      const int64_t XT = static_cast<int64_t>(probe.ImgXXXX.lo) + West + East;
      const int64_t YT = static_cast<int64_t>(probe.ImgYYYY.lo) + South + North;
      if (XT < 1 || YT < 1) {
        // Code 13 is set here without any status message.
        FIXErrCode = 13;
        return;
      }
    }
    int16_t src = 0;
    FIXFilMount(GTHeader[1], src, Source);
    if (FIXErrCode != 0) return libraryFailure(prefix + ": Fehler beim Mounten des Quellbildes " + Source);
    files.add(src);
    const FIXHeader& sh = GTHeader[1];
    const int32_t X = sh.ImgXXXX.lo, Y = sh.ImgYYYY.lo, B = sh.ImgNofB.lo;
    // The check is repeated on the mounted header, because the probe may have failed and left the
    // sizes unchecked.
    const int64_t XT = static_cast<int64_t>(X) + West + East, YT = static_cast<int64_t>(Y) + South + North;
    if (XT < 1 || YT < 1) {
      FIXErrCode = 13;
      return;
    }
    double PX = 1, PY = 1;
    FIXCoordGetPixelSize(sh, PX, PY);
    FIXRaiseTrappedFault();
    FIXHeader& th = GTHeader[6];
    th = sh;
    th.ImgXXXX.lo = static_cast<int32_t>(std::min<int64_t>(XT, 2147483647));
    th.ImgYYYY.lo = static_cast<int32_t>(std::min<int64_t>(YT, 2147483647));
    // A positive West moves the SW corner west by that many pixels. A negative West moves it east
    // over the cropped columns.
    th.GeoSWPX = SUBTilGeoShift(sh.GeoSWPX, -(West * PX));
    th.GeoSWPY = SUBTilGeoShift(sh.GeoSWPY, -(South * PY));
    th.GeoNEPX = SUBTilGeoShift(th.GeoSWPX, static_cast<double>(XT - 1) * PX);
    th.GeoNEPY = SUBTilGeoShift(th.GeoSWPY, static_cast<double>(YT - 1) * PY);
    platform::ProgressSink& bar = HFS().ProgressBar1();
    int16_t tl = 0;
    if (!createTarget(files, th, Target, prefix, tl)) return;
    const std::string title = "Riesenbildgröße geblockt ändern";
    bar.setMax(static_cast<double>(Y) / 20.0);
    status(title);
    FixLine& in = GTRowBlock[1];
    FixLine& out = GTRowBlock[6];
    const int32_t XTi = th.ImgXXXX.lo;
    out.redimRow(XTi, B);
    // Source columns j = 1 - West .. X + East land in target column j + West;
    // the part inside 1..X is one copy.
    const int64_t j0 = std::max<int64_t>(1, 1 - static_cast<int64_t>(West));
    const int64_t j1 = std::min<int64_t>(X, static_cast<int64_t>(X) + East);
    // Source rows run from 1-South to Y+North, so target row y + South runs from 1 to YT. Rows
    // outside 1..Y are written as zeros.
    for (int64_t y = 1 - static_cast<int64_t>(South); y <= static_cast<int64_t>(Y) + North; ++y) {
      const bool inside = y >= 1 && y <= Y;
      if (inside) {
        FIXLinGet(GTHeader[1], in, src, static_cast<int32_t>(y));
        if (FIXErrCode != 0) return libraryFailure("");
      }
      for (int32_t b = 1; b <= B; ++b) {
        float* t = out.band(b) + 16;
        // Each row is zeroed before the copy, so padded columns are 0 in every band.
        std::fill(t, t + XTi, 0.0f);
        if (inside && j1 >= j0)
          std::memcpy(t + (j0 + West - 1), in.band(b) + 16 + (j0 - 1), static_cast<size_t>(j1 - j0 + 1) * sizeof(float));
      }
      FIXLinPut(th, out, tl, static_cast<int32_t>(y + South));
      if (FIXErrCode != 0) return libraryFailure("");
      if (DIPBasProgress(static_cast<int32_t>(y), title) != 0) {
        files.dismount(GTHeader[1], src);
        files.close(tl);
        FIXErrCode = 90;
        return;
      }
    }
    resizeFinish(files, GTHeader[1], src, th, tl, prefix);
  });
}

// ---- outer border -------------------------------------------------------------------------------

void SUBTilAddBorder(const std::string& Source, const std::string& Target, int32_t& Width, int32_t& Mode,
                     double& Value) {
  FIXErrCode = 0;
  // Width is clamped to 0..16 and written back. With at most 16, in.band(b) + 16 - w starts no
  // earlier than the band's first element, because band + 16 is column 1.
  if (Width < 1) {
    Width = 0;
    status("Riesenbild-Außenrandergänzung: Weniger als 1 Pixel Aussenrand: Es erfolgt bloße Bildkopie ...");
  } else if (Width > 16) {
    Width = 16;
    status("Riesenbild-Außenrandergänzung: Mehr als 16 Pixel Aussenrand: Es werden lediglich 16 Pixel ergänzt ...");
  }
  const int32_t w = Width;
  const std::string prefix = "Riesenbildgröße ändern";
  HPTrapInRunGeneration([&] {
    OpenFiles files;
    RowBuffers buffers({0, 1});
    int16_t src = 0;
    FIXFilMount(GTHeader[0], src, Source);
    if (FIXErrCode != 0)
      return libraryFailure("Riesenbild-Außenrandergänzung ändern: Fehler beim Mounten des Quellbildes " + Source);
    files.add(src);
    const FIXHeader& sh = GTHeader[0];
    const int32_t X = sh.ImgXXXX.lo, Y = sh.ImgYYYY.lo, B = sh.ImgNofB.lo;
    // A source smaller than 100×100 is dismounted and refused with code 15.
    if (X < 100 || Y < 100) {
      status("Riesenbild-Außenrandergänzung: Quellbild zu klein. Es muss mindestens 100x100 Pixel groß sein.");
      files.dismount(GTHeader[0], src);
      FIXErrCode = 15;
      return;
    }
    double PX = 1, PY = 1;
    FIXCoordGetPixelSize(sh, PX, PY);
    FIXRaiseTrappedFault();
    FIXHeader& th = GTHeader[1];
    th = sh;
    // The target grows by w pixels on each side, and all four geographic corners move outward by w
    // pixel sizes.
    th.ImgXXXX.lo = X + 2 * w;
    th.ImgYYYY.lo = Y + 2 * w;
    th.GeoSWPX = SUBTilGeoShift(sh.GeoSWPX, -(w * PX));
    th.GeoSWPY = SUBTilGeoShift(sh.GeoSWPY, -(w * PY));
    th.GeoNEPX = SUBTilGeoShift(sh.GeoNEPX, w * PX);
    th.GeoNEPY = SUBTilGeoShift(sh.GeoNEPY, w * PY);

    // The two 20-row strips of the south and north edge.
    for (int32_t s : {30, 31}) {
      FIXHeader& h = RMHeader[s];
      h = sh;
      h.ImgYYYY.lo = 20;
      if (s == 30)
        h.GeoNEPY = SUBTilGeoShift(sh.GeoSWPY, 19 * PY);
      else
        h.GeoSWPY = SUBTilGeoShift(sh.GeoNEPY, -(19 * PY));
      RMOccupied[s] = -1;
      FIXMatClear(h, RMMat[s], GLBBandEmpty);
      if (FIXErrCode != 0) return libraryFailure("");
    }
    // The destructor runs on every return after this point and frees stores 30 and 31, except when
    // GLBTestGeneration is nonzero.
    struct StripRelease {
      ~StripRelease() {
        if (GLBTestGeneration != 0) return;
        DIPBasFreeStore(30);
        DIPBasFreeStore(31);
      }
    } release;

    platform::ProgressSink& bar = HFS().ProgressBar1();
    int16_t tl = 0;
    if (!createTarget(files, th, Target, prefix, tl)) return;
    const std::string title = "Riesenbild-Außenrandergänzung";
    bar.setMax(static_cast<double>(Y) / 20.0);
    status(title);
    FixLine& in = GTRowBlock[0];
    FixLine& out = GTRowBlock[1];
    const int32_t XT = X + 2 * w;
    out.redimRow(XT, B);

    // Columns 1 - w .. X + w of a strip row into the target row.
    auto putStripRow = [&](const ImageMatrix& m, int32_t sy, int32_t ty) {
      for (int32_t b = 1; b <= B; ++b)
        std::memcpy(out.band(b) + 16, m.row(sy, b) + (1 - w - m.xlo()), static_cast<size_t>(XT) * sizeof(float));
      FIXLinPut(th, out, tl, ty);
    };
    // Reads 20 source rows into strip rows 1..20, columns 1..X. On the first read error it returns
    // with the code still set, before any border is added. After a full read, SUBResOuterBorder
    // fills the strip's border from Mode and Value.
    auto fillStrip = [&](int32_t s, int32_t firstRow) {
      for (int32_t r = 0; r < 20; ++r) {
        FIXLinGet(GTHeader[0], in, src, firstRow + r);
        if (FIXErrCode != 0) return;
        for (int32_t b = 1; b <= B; ++b)
          std::memcpy(&RMMat[s].at(1, r + 1, b), in.band(b) + 16, static_cast<size_t>(X) * sizeof(float));
      }
      SUBResOuterBorder(RMMat[s], s, Mode, Value, 16);
    };

    fillStrip(30, 1);
    if (FIXErrCode != 0) return libraryFailure("");
    // Strip rows 1-w..20 go to target rows 1..20+w. With w = 5, strip rows -4..20 fill target rows
    // 1..25.
    for (int32_t r = 1 - w; r <= 20; ++r) {
      putStripRow(RMMat[30], r, r + w);
      if (FIXErrCode != 0) return libraryFailure("");
    }
    // Each middle row gets its own border through SUBResOuterBorderTable. It is then copied from
    // column 1-w into target row i + w.
    for (int32_t i = 21; i <= Y - 20; ++i) {
      FIXLinGet(GTHeader[0], in, src, i);
      if (FIXErrCode != 0) return libraryFailure("");
      SUBResOuterBorderTable(in, 0, Mode, Value, 16);
      for (int32_t b = 1; b <= B; ++b)
        std::memcpy(out.band(b) + 16, in.band(b) + 16 - w, static_cast<size_t>(XT) * sizeof(float));
      FIXLinPut(th, out, tl, i + w);
      if (FIXErrCode != 0) return libraryFailure("");
      if (DIPBasProgress(i, title) != 0) {
        files.dismount(GTHeader[0], src);
        files.close(tl);
        FIXErrCode = 90;
        return;
      }
    }
    fillStrip(31, Y - 19);
    if (FIXErrCode != 0) return libraryFailure("");
    // Strip rows 1..20+w go to target rows Y-19+w..Y+2w. The last of these is the target's final
    // row.
    for (int32_t r = 1; r <= 20 + w; ++r) {
      putStripRow(RMMat[31], r, Y - 20 + r + w);
      if (FIXErrCode != 0) return libraryFailure("");
    }
    files.dismount(GTHeader[0], src);
    if (FIXErrCode != 0) return libraryFailure("");
    files.dismount(th, tl);
    if (FIXErrCode != 0) return libraryFailure("");
    status("Riesenbild-Aussenrandergänzung: Fertig.");
    FIXErrCode = 0;
    resizeBarToMinimum();
  });
}
