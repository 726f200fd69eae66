// QPSUBARI: the alpha separation (full colour and alpha image of one image)
// and its validation (alpha × image).
#include <algorithm>
#include <cctype>
#include <string>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QPDIPBAS_stores.h"
#include "fixlib/FIXLIB.h"
#include "platform/dialogs.h"
#include "platform/fault.h"
#include "raster/QPSUBARI.h"
#include "raster/QPSUBARI_align.h"
#include "raster/QPSUBRAD.h"
#include "raster/RasterFrame.h"
#include "raster/knockout/QPSUBARI_knockout.h"
#include "terrain/QPSUBCHR.h"

namespace {

// Store that receives the alpha image. SUBAriAlphaSepValidate requires it to be occupied before it
// does anything.
constexpr int32_t kAlpha = 20;
// Scratch store that holds the maximum band and then the divisor image. It is freed on every exit
// unless GLBTestGeneration is nonzero.
constexpr int32_t kDivisor = 31;

// Runs body in the raster frame with recording fault style. The third argument is true only when
// GLBTestGeneration is 0.
template <class Body>
void recording(Body&& body) {
  raster::runOperation(raster::FaultStyle::Recording, "", GLBTestGeneration == 0, std::forward<Body>(body));
}

// Takes the first n characters of the radiometric mode and upper-cases them, so the comparisons
// ignore case. A mode shorter than n gives a shorter string.
std::string upperPrefix(const FIXHeader& h, size_t n) {
  std::string s = h.RadMode.str().substr(0, n);
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

// Four passes, each checked through FIXErrCode: the maximum band goes into 31, then 31 is divided
// by 255 into 20 (the alpha), then the alpha is expanded into the source's colour model in 31, and
// finally the source is divided by 31 into dst.
void SUBAriAlphaSep(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore) {
  recording([&] {
    raster::requireStore(srcStore);
    raster::requireStore(dstStore);
    platform::StatusSink& text1 = HFS().Text1();
    // The passes before the division end the separation when they failed.
    bool ended = false;
    // Frees the divisor, reports the outcome and sets ended, so the catch handler does not free
    // the store a second time.
    auto finish = [&](bool ok) {
      if (GLBTestGeneration == 0) DIPBasFreeStore(kDivisor);
      raster::status(ok ? "Alphaseparation: Fertig" : "Alphaseparation: Abgebrochen");
      ended = true;
    };
    auto failed = [&] {
      // A nonzero FIXErrCode after a pass means that pass failed. The separation then ends with
      // the "Abgebrochen" status.
      if (FIXErrCode == 0) return false;
      finish(false);
      return true;
    };
    try {
      text1.setText("ALPHA MONO");
      SUBChrMaxBand(src, srcStore, RMMat[kDivisor], kDivisor);
      if (failed()) return;

      text1.setText("ALPHA NORM");
      double c = 255.0;
      SUBRadConstOp(RMMat[kDivisor], kDivisor, RMMat[kAlpha], kAlpha, c, "DIV");
      RMHeader[kAlpha].RadWLev = 0;
      RMHeader[kAlpha].RadBLev = 1 * 10000;
      if (failed()) return;

      text1.setText("ALPHA CHROME");
      const std::string model = upperPrefix(RMHeader[srcStore], 3);
      // Only the first three letters decide. "RGB…" gets three channels, "CMY…" (CMYK included)
      // gets four, and any other mode gets a plain copy of the alpha.
      if (model == "RGB") {
        double r = 255.0, g = 255.0, b = 255.0;
        SUBChrMono2Rgb(RMMat[kAlpha], kAlpha, RMMat[kDivisor], kDivisor, r, g, b);
      } else if (model == "CMY") {
        double cc = 255.0, m = 255.0, y = 255.0, k = 255.0;
        SUBChrMono2Cmyk(RMMat[kAlpha], kAlpha, RMMat[kDivisor], kDivisor, cc, m, y, k);
      } else {
        DIPBasCopyArray(kAlpha, kDivisor);
      }
      if (failed()) return;

      text1.setText("ALPHA DIV");
      RMFileName[kDivisor] = "<>";
      SUBAriCombine(src, srcStore, RMMat[kDivisor], kDivisor, dst, dstStore, "DIV");
      // Reports success only if the final combine left FIXErrCode at zero.
      finish(FIXErrCode == 0);
    } catch (...) {
      // The divisor store is freed on every way out, a fault's included.
      if (!ended && GLBTestGeneration == 0) DIPBasFreeStore(kDivisor);
      // Rethrows so the frame still sees the fault after the store has been freed.
      throw;
    }
  });
}

// Multiplies every band of the source by the one-band alpha in store 20 and writes the result into
// dst, after duplicating the source there. It stops with a message box if the alpha store is empty
// or its size differs from the source.
void SUBAriAlphaSepValidate(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore) {
  recording([&] {
    raster::requireStore(srcStore);
    raster::requireStore(dstStore);
    if (RMOccupied[kAlpha] == 0) {
      platform::MsgBox("SUBAriAlphaSepValidate: Kein Alphabild in RM20: vorgefunden. Abbruch", platform::kMbOK);
      return;
    }
    const FIXHeader& hA = RMHeader[kAlpha];
    const FIXHeader& hS = RMHeader[srcStore];
    if (hA.ImgXXXX.lo != hS.ImgXXXX.lo || hA.ImgYYYY.lo != hS.ImgYYYY.lo) {
      platform::MsgBox("SUBAriAlphaSepValidate: Alphabild hat eine andere Größe als das Eingabebild. Abbruch",
                       platform::kMbOK);
      return;
    }
    const ImageMatrix& alpha = RMMat[kAlpha];
    // The alpha image is read at the source's array positions: it must hold them all.
    raster::requireArray(src);
    subari::requireBands(alpha, 1);
    subari::requireSameGrid(src, alpha);
    DIPBasDuplicate(srcStore, dstStore);
    if (FIXErrCode != 0) return;
    subari::requireSameGrid(src, dst);
    subari::requireBands(dst, src.bhi());

    const std::string title = "Aliasing-Separation validieren";
    // Columns in blocks that end where the progress call acts (every 20th
    // column), each block row by row: the same pixels are written at every
    // poll as in a column-by-column pass.
    for (int64_t x0 = src.xlo(); x0 <= src.xhi();) {
      // Smallest multiple of 20 at or above x0, valid for negative x0 as well. For x0 = 23: ((-23
      // % 20) + 20) % 20 = 17, giving 40. For x0 = -7 it gives 0. For x0 = 40 it gives 40.
      const int64_t next20 = x0 + (((-x0) % 20) + 20) % 20;
      // The last block may end at xhi, short of a multiple of 20. No progress poll follows such a
      // block.
      const int64_t x1 = std::min(next20, src.xhi());
      // Rows are addressed from xlo, so off is x0's index within each row.
      const int64_t off = x0 - src.xlo(), n = x1 - x0 + 1;
      // Floating-point status is cleared before each block and checked after it, so a fault is
      // caught at the block where it arose.
      platform::fpClear();
      for (int64_t y = src.ylo(); y <= src.yhi(); ++y) {
        const float* a = alpha.row(y, 1) + off;
        for (int64_t b = src.blo(); b <= src.bhi(); ++b) {
          const float* s = src.row(y, b) + off;
          float* o = dst.row(y, b) + off;
          for (int64_t i = 0; i < n; ++i) o[i] = a[i] * s[i];
        }
      }
      platform::fpCheck();
      // Polls only when the block ended on a multiple of 20. A return of -1 stops at once, without
      // the "Fertig" status.
      if (x1 == next20 && DIPBasProgress(static_cast<int32_t>(x1), title) == -1) return;
      x0 = x1 + 1;
    }
    raster::status(title + ": Fertig.");
  });
}
