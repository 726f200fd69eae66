// Giant images: two sources of equal size, bands and corners combined pixel by
// pixel into a third file, row by row.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "core/HFSERVICES.h"
#include "core/HP.h"
#include "core/QDGLOBAL.h"
#include "core/QPDIPBAS_stores.h"
#include "giant/QPSUBTIL.h"
#include "giant/QPSUBTIL_frame.h"
#include "platform/fault.h"
#include "platform/text.h"

using namespace giant;

namespace {

// None stands for an unrecognised name; the command still runs and writes a target.
enum class LnkOp { Add, Sub, Mul, Div, And, Or, Max, Min, MAdd, None };

// The match ignores case, so "madd" and "MADD" both give MAdd.
LnkOp lnkOpOf(const std::string& name) {
  const std::string u = platform::toUpper(name);
  if (u == "ADD") return LnkOp::Add;
  if (u == "SUB") return LnkOp::Sub;
  if (u == "MUL") return LnkOp::Mul;
  if (u == "DIV") return LnkOp::Div;
  if (u == "AND") return LnkOp::And;
  if (u == "OR") return LnkOp::Or;
  if (u == "MAX") return LnkOp::Max;
  if (u == "MIN") return LnkOp::Min;
  if (u == "MADD") return LnkOp::MAdd;
  return LnkOp::None;
}

// A single-precision value rounded (halves to even) to a 32-bit integer; a
// value beyond that range is the run-time fault "Überlauf".
inline int32_t lnkToInt32(float v) {
  // The upper bound is exclusive because 2^31 is exactly a float while 2147483647 is not; NaN
  // fails both comparisons and also raises the overflow fault.
  const float r = std::nearbyint(v);
  if (!(r >= -2147483648.0f && r < 2147483648.0f)) platform::raiseFault(platform::kFaultOverflow);
  return static_cast<int32_t>(r);
}

template <class F>
inline void lnkRow(const float* a, const float* b, float* t, int32_t n, F op) {
  for (int32_t x = 0; x < n; ++x) t[x] = op(a[x], b[x]);
}

void lnkCombine(LnkOp op, const float* a, const float* b, float* t, int32_t n) {
  switch (op) {
    case LnkOp::Add: return lnkRow(a, b, t, n, [](float p, float q) { return p + q; });
    case LnkOp::Sub: return lnkRow(a, b, t, n, [](float p, float q) { return p - q; });
    case LnkOp::Mul: return lnkRow(a, b, t, n, [](float p, float q) { return p * q; });
    case LnkOp::Div:
      // A zero divisor becomes 1e-7, so 1/0 gives 1e7 instead of infinity; every other divisor is
      // used as is.
      return lnkRow(a, b, t, n, [](float p, float q) { return p / (q == 0.0f ? 1.0E-7f : q); });
    case LnkOp::And:
      for (int32_t x = 0; x < n; ++x) t[x] = static_cast<float>(lnkToInt32(a[x]) & lnkToInt32(b[x]));
      return;
    case LnkOp::Or:
      for (int32_t x = 0; x < n; ++x) t[x] = static_cast<float>(lnkToInt32(a[x]) | lnkToInt32(b[x]));
      return;
    case LnkOp::Max: return lnkRow(a, b, t, n, [](float p, float q) { return q > p ? q : p; });
    case LnkOp::Min: return lnkRow(a, b, t, n, [](float p, float q) { return q < p ? q : p; });
    case LnkOp::MAdd:
      // -9999 marks an empty pixel: 10 and 20 give 15, while -9999 and 20 give 20.
      return lnkRow(a, b, t, n, [](float p, float q) {
        if (p == -9999.0f) return q;  // both empty gives q = -9999
        if (q == -9999.0f) return p;
        return (p + q) / 2.0f;
      });
    case LnkOp::None:
      // An unknown operation leaves the target row as it was (zero).
      return;
  }
}

// Compares the files themselves, so different spellings of one path match; a path that does not
// exist yet sets ec and counts as different.
bool lnkSameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  const bool same = std::filesystem::equivalent(a, b, ec);
  return !ec && same;
}

}  // namespace

// Mounts both sources, checks that they agree, then writes each target row from the two source
// rows through lnkCombine, reporting failures by code.
void SUBTilLink(const std::string& Source1, const std::string& Source2, const std::string& Target,
                const std::string& Operation) {
  FIXErrCode = 0;
  // The name is parsed outside the trap, and an unknown one is never reported.
  const LnkOp op = lnkOpOf(Operation);
  const std::string prefix = "Riesenbilder verknüpfen";
  trapWithReport([&] {
    OpenFiles files;
    // Row blocks 1, 2 and 6 are shrunk again when the lambda leaves, on any path.
    RowBuffers buffers({1, 2, 6});
    // Keeps the mount code across HPErrorReport so the caller sees it.
    auto report = [&](const std::string& text) {
      if (!text.empty()) status(text);
      const uint8_t code = FIXErrCode;
      HPErrorReport();
      FIXErrCode = code;
    };
    int16_t l1 = 0, l2 = 0;
    FIXFilMount(GTHeader[1], l1, Source1);
    // A failure on source 2 leaves source 1 recorded in files, which closes it without a header on
    // leaving.
    if (FIXErrCode != 0) return report(prefix + ": Fehler beim Mounten des Quellbildes 1 " + Source1);
    files.add(l1);
    FIXFilMount(GTHeader[2], l2, Source2);
    if (FIXErrCode != 0) return report(prefix + ": Fehler beim Mounten des Quellbildes 2 " + Source2);
    files.add(l2);
    const FIXHeader& h1 = GTHeader[1];
    const FIXHeader& h2 = GTHeader[2];
    auto mismatch = [&](const std::string& text, uint8_t code) {
      status(text);
      FIXErrCode = code;
      HPErrorReport();
      files.dismount(GTHeader[1], l1);
      files.dismount(GTHeader[2], l2);
      FIXErrCode = code;
    };
    // Only the low words of the sizes are compared. The order of checks fixes the code: width 67,
    // then height 68, bands 54, corners 69.
    if (h1.ImgXXXX.lo != h2.ImgXXXX.lo)
      return mismatch(prefix + ": Bilder haben ungleiche Breite. Abbruch.", 67);
    if (h1.ImgYYYY.lo != h2.ImgYYYY.lo) return mismatch(prefix + ": Bilder haben ungleiche Höhe. Abbruch.", 68);
    if (h1.ImgNofB.lo != h2.ImgNofB.lo)
      return mismatch(prefix + ": Bilder haben ungleiche Bandanzahlen. Abbruch.", 54);
    if (h1.GeoSWPX != h2.GeoSWPX || h1.GeoSWPY != h2.GeoSWPY || h1.GeoNEPX != h2.GeoNEPX ||
        h1.GeoNEPY != h2.GeoNEPY)
      return mismatch(prefix + ": Bilder haben ungleiche Geokoordinaten. Abbruch.", 69);
    // The target would replace a source that it names.
    if (lnkSameFile(Target, Source1) || lnkSameFile(Target, Source2)) {
      // Code 13 is set before any target exists, since a target replaces the file of its name on
      // dismount.
      FIXErrCode = 13;
      HPErrorReport();
      files.dismount(GTHeader[1], l1);
      files.dismount(GTHeader[2], l2);
      FIXErrCode = 13;
      return;
    }
    FIXHeader& th = GTHeader[6];
    // The target starts as a copy of source 1's header, so its size, bands and corners are those
    // of source 1.
    th = h1;
    platform::ProgressSink& bar = HFS().ProgressBar1();
    FixTargetFile& target = files.target(Target);
    target.init(th, &HFS().Text2(), &bar);
    if (FIXErrCode != 0) {
      report(prefix + ": Fehler beim Initialisieren des Zielbildes " + Target);
      const uint8_t code = FIXErrCode;
      files.dismount(GTHeader[1], l1);
      files.dismount(GTHeader[2], l2);
      FIXErrCode = code;
      return;
    }
    int16_t tl = 0;
    target.mount(th, tl);
    if (FIXErrCode != 0) {
      report(prefix + ": Fehler beim Mounten des Zielbildes " + Target);
      const uint8_t code = FIXErrCode;
      files.dismount(GTHeader[1], l1);
      files.dismount(GTHeader[2], l2);
      FIXErrCode = code;
      return;
    }
    const int32_t X = h1.ImgXXXX.lo, Y = h1.ImgYYYY.lo, B = h1.ImgNofB.lo;
    FixLine& r1 = GTRowBlock[1];
    FixLine& r2 = GTRowBlock[2];
    FixLine& out = GTRowBlock[6];
    out.redim(1, X, 1, B);
    // The bar's maximum is Y/20, e.g. 100 for 2000 rows, while DIPBasProgress gets the row number.
    bar.setMax(static_cast<double>(Y) / 20.0);
    status(prefix);
    for (int32_t y = 1; y <= Y; ++y) {
      FIXLinGet(GTHeader[1], r1, l1, y);
      if (FIXErrCode != 0) return libraryFailure("");
      FIXLinGet(GTHeader[2], r2, l2, y);
      if (FIXErrCode != 0) return libraryFailure("");
      platform::fpClear();
      // Source rows are read from offset 16 of each band and the output band from its start;
      // fpClear and fpCheck bracket all bands of one row together.
      for (int32_t b = 1; b <= B; ++b) lnkCombine(op, r1.band(b) + 16, r2.band(b) + 16, out.band(b), X);
      platform::fpCheck();
      FIXLinPut(th, out, tl, y);
      if (FIXErrCode != 0) return libraryFailure("");
      // On abort the sources are dismounted normally but the target is closed without a header and
      // removed, so an old file of that name survives.
      if (DIPBasProgress(y, prefix) != 0) {
        files.dismount(GTHeader[1], l1);
        files.dismount(GTHeader[2], l2);
        files.close(tl);
        FIXErrCode = 90;
        return;
      }
    }
    // The code checked afterwards is that of the last dismount, the target's.
    files.dismount(GTHeader[1], l1);
    files.dismount(GTHeader[2], l2);
    files.dismount(th, tl);
    if (FIXErrCode != 0) return libraryFailure("");
    status("Riesenbild verknüpfen: Fertig.");
    FIXErrCode = 0;
    bar.setValue(bar.min());
  });
}
