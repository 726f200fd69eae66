// Giant images: reduced reading into a file or the accumulator.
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
#include "platform/fault.h"

using namespace giant;

// Copies row block From into row block To. Copying a block onto itself does nothing. If the two
// blocks differ in shape, a whole assignment gives To the shape of From. Otherwise the a.size()
// floats are copied in place. Both indexes are range-checked by at().
void SUBTilRowCopy(int32_t From, int32_t To) {
  const FixLine& a = GTRowBlock.at(static_cast<size_t>(From));
  FixLine& b = GTRowBlock.at(static_cast<size_t>(To));
  if (&a == &b) return;
  if (!b.sameShape(a)) {
    b = a;
    return;
  }
  std::memcpy(b.data(), a.data(), static_cast<size_t>(a.size()) * sizeof(float));
}

// Writes Buffer into matrix row Row for every band of the matrix. Nothing happens if the matrix is
// empty or Row lies outside ylo..yhi. A band the buffer lacks becomes a row of zeros. Columns of
// the matrix outside the buffer's xlo..xhi are also set to 0.
void SUBTilRowToStore(ImageMatrix& Mat, int32_t, const FixLine& Buffer, int32_t Row) {
  if (Mat.empty() || Row < Mat.ylo() || Row > Mat.yhi()) return;
  for (int64_t b = Mat.blo(); b <= Mat.bhi(); ++b) {
    float* t = Mat.row(Row, b);
    const int64_t lo = Mat.xlo();
    if (b < Buffer.blo() || b > Buffer.bhi()) {
      std::fill(t, t + Mat.nx(), 0.0f);
      continue;
    }
    const float* s = Buffer.band(b);
    for (int64_t x = lo; x <= Mat.xhi(); ++x)
      t[x - lo] = x >= Buffer.xlo() && x <= Buffer.xhi() ? s[x - Buffer.xlo()] : 0.0f;
  }
}

namespace {

// The reduction kernels by filter mode: separable weights per axis, offsets -2..2.
std::array<float, 5> axisWeights(int32_t mode) {
  // Returns the 1-D weights; the 2-D kernel is their outer product divided by kernelDivisor. Mode
  // 0 is the single centre weight, so the pass just samples.
  switch (mode) {
    case 1: return {0.0f, 1.0f, 2.0f, 1.0f, 0.0f};
    case 2: return {1.0f, 4.0f, 6.0f, 4.0f, 1.0f};
    case 3: return {1.0f, -2.0f, -6.0f, -2.0f, 1.0f};
    default: return {0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
  }
}
float kernelDivisor(int32_t mode) {
  // Each divisor is the square of the axis sum, so the 2-D weights sum to 1. Mode 1 sums to 4 and
  // 4·4 = 16. Mode 2 sums to 16 and 16·16 = 256. Mode 3 sums to 1-2-6-2+1 = -8 and (-8)² = 64.
  switch (mode) {
    case 1: return 16.0f;
    case 2: return 256.0f;
    case 3: return 64.0f;
    default: return 1.0f;
  }
}

// Columns -1, 0 copy column 1, columns X+1, X+2 copy column X, every band.
void fillMargins(FixLine& l, int32_t X) {
  // band(b) + 16 is column 1, so column c sits at offset 15 + c. The band must therefore reach
  // columns -1 and X+2.
  for (int64_t b = l.blo(); b <= l.bhi(); ++b) {
    float* p = l.band(b) + 16;  // column 1
    p[-1] = p[-2] = p[0];
    p[X] = p[X + 1] = p[X - 1];
  }
}

}  // namespace

void SUBTilReduce(ImageMatrix& Mat, int32_t Store, const std::string& Source, const std::string& Target,
                  int32_t Factor, int32_t Mode, bool ToStore) {
  const std::string prefix = "Riesenbild verkleinern";
  const float r = 1.0f / static_cast<float>(Factor);
  // Any mode outside 0..3 is pulled to the nearest end.
  Mode = std::clamp(Mode, 0, 3);
  if (Factor < 2) {
    status(prefix + ": Verkleinerung zu klein. Abgebrochen.");
    return;
  }
  if (Factor > 20) {
    status(prefix + ": Verkleinerung zu groß. Abgebrochen.");
    return;
  }
  // Taps with non-zero weight in the order of the sum: j (row) outer, i inner.
  struct Tap {
    int j, i;
    float w;
  };
  std::vector<Tap> taps;
  {
    const std::array<float, 5> a = axisWeights(Mode);
    const float d = kernelDivisor(Mode);
    // A tap with a zero product is dropped. Mode 0 thus leaves one tap (0, 0, 1), and mode 1
    // leaves the 3×3 centre, nine taps.
    for (int j = -2; j <= 2; ++j)
      for (int i = -2; i <= 2; ++i) {
        const float w = a[static_cast<size_t>(j + 2)] * a[static_cast<size_t>(i + 2)] / d;
        if (w != 0.0f) taps.push_back({j, i, w});
      }
  }
  trapWithReport([&] {
    OpenFiles files;
    // Row blocks 0 to 4 hold the five source rows that the kernel spans, and block 6 holds the
    // reduced output row.
    RowBuffers buffers({0, 1, 2, 3, 4, 6});
    int16_t src = 0;
    FIXFilMount(GTHeader[1], src, Source);
    if (FIXErrCode != 0) return libraryFailure(prefix + ": Fehler beim Mounten des Quellbildes " + Source);
    files.add(src);
    const FIXHeader& sh = GTHeader[1];
    const int32_t X = sh.ImgXXXX.lo, Y = sh.ImgYYYY.lo, B = sh.ImgNofB.lo;
    FIXHeader& th = GTHeader[6];
    th = sh;
    double PX = 1, PY = 1;
    FIXCoordGetPixelSize(sh, PX, PY);
    FIXRaiseTrappedFault();
    // The target size is (X-1)/Factor + 1, rounded to nearest. For example, X = 1000 and Factor =
    // 3 give 999/3 + 1 = 334, and the column loop x = 1, 4, …, 1000 also yields 334 columns.
    const auto XT = static_cast<int32_t>(std::nearbyint(static_cast<double>(X - 1) * static_cast<double>(r) + 1.0));
    const auto YT = static_cast<int32_t>(std::nearbyint(static_cast<double>(Y - 1) * static_cast<double>(r) + 1.0));
    // A target pixel covers Factor source pixels on each axis.
    const double PXT = PX / static_cast<double>(r), PYT = PY / static_cast<double>(r);
    th.ImgXXXX.lo = XT;
    th.ImgYYYY.lo = YT;
    // The NE corner is placed (XT-1) target pixels from the unchanged SW corner.
    th.GeoNEPX = SUBTilGeoShift(th.GeoSWPX, static_cast<double>(XT - 1) * PXT);
    th.GeoNEPY = SUBTilGeoShift(th.GeoSWPY, static_cast<double>(YT - 1) * PYT);
    FixLine& out = GTRowBlock[6];
    // The output row spans columns -1..XT+2 in bands 1..B and starts zero-filled.
    out.redim(-1, XT + 2, 1, B, 0.0f);

    platform::ProgressSink& bar = HFS().ProgressBar1();
    std::string title;
    int16_t tl = 0;
    if (!ToStore) {
      title = "Riesenbild verkleinern";
      if (!createTarget(files, th, Target, prefix, tl)) return;
    } else {
      title = "Riesenbild verkleinert anzeigen";
      // A store index outside 0..RMStoreCount-1 raises platform::kFaultSubscript.
      if (Store < 0 || Store >= RMStoreCount) platform::raiseFault(platform::kFaultSubscript);
      // Cleared first: a store that cannot take the image keeps its header and pixels together.
      FIXHeader h = th;
      FIXMatClear(h, Mat, GLBBandZero, &HFS().Text2(), &bar);
      if (FIXErrCode != 0) {
        // The library's code is saved across HPErrorReport and put back, so the caller still sees
        // it.
        const uint8_t code = FIXErrCode;
        HPErrorReport("Fehler bei Riesenbild verkleinert anzeigen");
        FIXErrCode = code;
        return;
      }
      const auto k = static_cast<size_t>(Store);
      RMHeader[k] = th;
      RMFileName[k] = "<Aus " + Source + " verkleinert importiert>";
      RMOccupied[k] = -1;
    }

    // Source row k lives in buffer k mod 5; rows -1, 0 and 3 start as copies of row 1.
    auto slot = [](int64_t row) { return static_cast<int32_t>(((row % 5) + 5) % 5); };
    FIXLinGet(GTHeader[1], GTRowBlock[1], src, 1);
    if (FIXErrCode != 0) return libraryFailure("");
    // Slot 3 only holds row 1 until the first loop pass reads row 3 into it.
    for (int k : {4, 0, 3}) SUBTilRowCopy(1, k);
    // A one-row image also gets row 2 as a copy of row 1, so all five slots hold row 1.
    if (Y >= 2) {
      FIXLinGet(GTHeader[1], GTRowBlock[2], src, 2);
      if (FIXErrCode != 0) return libraryFailure("");
    } else {
      SUBTilRowCopy(1, 2);
    }
    for (int k = 0; k <= 4; ++k) fillMargins(GTRowBlock[static_cast<size_t>(k)], X);
    bar.setMax(static_cast<float>(Y) / 20.0f);
    status(title + " ...");

    for (int32_t row = 1; row <= Y; ++row) {
      // slot(row + 2) equals slot(row - 3), the one row the kernel no longer needs at this row.
      const int32_t next = slot(row + 2);
      FIXLinGet(GTHeader[1], GTRowBlock[static_cast<size_t>(next)], src, row + 2);
      // On code 56 the code is cleared and the new slot takes a copy of row + 1. The bottom edge
      // is thus repeated, as rows -1 and 0 repeat the top. Any other code ends the pass.
      if (FIXErrCode == 56) {
        FIXErrCode = 0;
        SUBTilRowCopy(slot(row + 1), next);
      } else if (FIXErrCode != 0) {
        return libraryFailure("");
      }
      fillMargins(GTRowBlock[static_cast<size_t>(next)], X);
      // Only rows 1, 1+Factor, 1+2·Factor, … produce output; with Factor = 4, rows 1, 5 and 9 give
      // target rows 1, 2 and 3. Factor is at least 2 here, so the remainder 1 picks exactly these
      // rows.
      if (row % Factor == 1) {
        const int32_t t = (row - 1) / Factor + 1;
        const float* rows[5];
        for (int j = -2; j <= 2; ++j) rows[j + 2] = nullptr;
        for (int32_t b = 1; b <= B; ++b) {
          // Each pointer is set so that index x is source column x. Index x + i, with i in -2..2,
          // then reaches columns -1..X+2, which fillMargins has filled.
          for (int j = -2; j <= 2; ++j) rows[j + 2] = GTRowBlock[static_cast<size_t>(slot(row + j))].band(b) + 16 - 1;
          float* o = out.band(b) + 2 - 1;  // column 1 at o[1]
          for (int32_t x = 1, c = 1; x <= X; x += Factor, ++c) {
            float v = 0.0f;
            // The taps are summed in the fixed row-then-column order in which they were built.
            for (const Tap& k : taps) v += k.w * rows[k.j + 2][x + k.i];
            o[c] = v;
          }
        }
        // In file mode each reduced row is written as target row t. Otherwise it goes into matrix
        // row t of the store.
        if (!ToStore) {
          FIXLinPut(th, out, tl, t);
          if (FIXErrCode != 0) return libraryFailure("");
        } else {
          SUBTilRowToStore(Mat, Store, out, t);
        }
      }
      if (DIPBasProgress(row, title) != 0) {
        // The source's header goes back, the unfinished target goes; the
        // code of the abort stays.
        files.dismount(GTHeader[1], src);
        if (tl != 0) files.close(tl);
        FIXErrCode = 90;
        return;
      }
    }
    // tl stays 0 in store mode, so only a created target file is dismounted.
    files.dismount(GTHeader[1], src);
    if (tl != 0) files.dismount(th, tl);
    if (FIXErrCode != 0) return libraryFailure("");
    status(title + ": Fertig.");
    // The code is reset only after both dismounts have succeeded.
    FIXErrCode = 0;
    HFSProgressToMinimum();
  });
}
