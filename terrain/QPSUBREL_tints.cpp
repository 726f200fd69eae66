// QPSUBREL tints: hypsometric tints of a terrain model after a colour scale
// (a matrix text file, ".csc"). The scale's comment names the colour model;
// each row is a height step: column 1 its upper limit, columns 2..c+1 the
// grey values of the model's c channels.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/HFSERVICES.h"
#include "core/HP.h"
#include "core/QDGLOBAL.h"
#include "core/QRLLIB.h"
#include "fixlib/FIXLIB.h"
#include "matlib/MATLIB.h"
#include "platform/dialogs.h"
#include "platform/fault.h"
#include "platform/text.h"
#include "raster/RasterFrame.h"
#include "terrain/QPSUBREL.h"

namespace {

constexpr int32_t kTintsPrintColour = 1;
constexpr uint8_t kBadParameter = 97;

struct ColourModel {
  const char* name;
  int32_t channels;
};

// The model a scale's comment names by its first letters (any case).
ColourModel scaleModel(const std::string& comment) {
  const std::string u = platform::toUpper(comment);
  if (platform::leftChars(u, 4) == "CMYK") return {"CMYK", 4};
  if (platform::leftChars(u, 3) == "RGB") return {"RGB", 3};
  if (platform::leftChars(u, 2) == "XY") return {"XY", 2};
  if (platform::leftChars(u, 4) == "MONO") return {"MONO", 1};
  return {"RGB", 3};
}

// A scale number taken in single precision: beyond the single range (or not a
// number at all) it is the conversion's overflow fault.
float scaleSingle(double v) {
  if (!(std::fabs(v) < 3.4028235677973366e38)) platform::raiseFault(platform::kFaultOverflow);
  return static_cast<float>(v);
}

// The scale as the pixel loops use it: per row its limit in single, the
// stored limit and the c channel values (single and as stored), and the two
// search aids below. A scale may announce far more rows than it has numbers
// for (the missing ones are 0); the aids keep the per-pixel search short for
// such scales without changing which row is found.
struct Scale {
  int32_t rows = 0;
  int32_t channels = 0;
  std::vector<float> limit;     // h(k) in single
  std::vector<double> limitD;   // h(k) as stored
  std::vector<float> value;     // v(k, j) in single, row-major k * c + j
  std::vector<double> valueD;   // v(k, j) as stored
  // Stepped: the running maximum of the limits. The first row whose limit
  // exceeds h is the first whose running maximum does, and the running
  // maximum ascends, so a binary search finds it.
  std::vector<float> runningMax;
  // Gradual: only intervals with h(k) < h(k+1) can hold a height; their row
  // numbers k in file order, and whether they follow each other upward
  // without overlap (then at most one holds h and a binary search finds it).
  std::vector<int32_t> open;
  std::vector<float> openHi;
  bool openAscending = true;
};

constexpr size_t kLinearSearchRows = 8;

// The rows that can decide a pixel. A file may announce far more rows than it
// holds numbers for; the rows after the last one with a number other than 0
// are (0, 0, ...). The first of them still closes the last interval of the
// gradual tints; the others change nothing: their steps give 0, as no step
// does, and their intervals (0, 0] are empty. So the scale kept in memory is
// bounded by what the file holds.
int32_t decidingRows(const MATMatrix& M, int32_t c) {
  int32_t last = 0;
  for (int32_t k = M.rows(); k >= 1 && last == 0; --k) {
    const double* r = M.row(k);
    for (int32_t j = 0; j <= c; ++j)
      if (r[j] != 0.0) {
        last = k;
        break;
      }
  }
  return std::min(M.rows(), last + 1);
}

Scale readScale(const MATMatrix& M, int32_t c) {
  Scale s;
  s.rows = decidingRows(M, c);
  s.channels = c;
  const auto n = static_cast<size_t>(s.rows);
  s.limit.resize(n);
  s.limitD.resize(n);
  s.value.resize(n * static_cast<size_t>(c));
  s.valueD.resize(n * static_cast<size_t>(c));
  s.runningMax.resize(n);
  for (int32_t k = 1; k <= s.rows; ++k) {
    const size_t i = static_cast<size_t>(k - 1);
    s.limitD[i] = M(k, 1);
    s.limit[i] = scaleSingle(M(k, 1));
    s.runningMax[i] = i == 0 ? s.limit[i] : std::max(s.runningMax[i - 1], s.limit[i]);
    for (int32_t j = 1; j <= c; ++j) {
      const size_t v = i * static_cast<size_t>(c) + static_cast<size_t>(j - 1);
      s.valueD[v] = M(k, j + 1);
      s.value[v] = scaleSingle(M(k, j + 1));
    }
  }
  for (size_t k = 0; k + 1 < n; ++k) {
    if (!(s.limit[k] < s.limit[k + 1])) continue;
    if (!s.open.empty() && s.limit[k] < s.openHi.back()) s.openAscending = false;
    s.open.push_back(static_cast<int32_t>(k));
    s.openHi.push_back(s.limit[k + 1]);
  }
  return s;
}

// Stepped: the row index (0-based) of the first limit above h, or -1.
inline int32_t steppedRowOf(const Scale& s, float h) {
  const float* lim = s.limit.data();
  if (s.runningMax.size() <= kLinearSearchRows) {
    for (int32_t k = 0; k < s.rows; ++k)
      if (lim[k] > h) return k;
    return -1;
  }
  const auto it = std::upper_bound(s.runningMax.begin(), s.runningMax.end(), h);
  return it == s.runningMax.end() ? -1 : static_cast<int32_t>(it - s.runningMax.begin());
}

// Gradual: the row index k (0-based) of the first interval h(k) < h <= h(k+1), or -1.
inline int32_t gradualRowOf(const Scale& s, float h) {
  const float* lim = s.limit.data();
  const size_t m = s.open.size();
  if (m <= kLinearSearchRows || !s.openAscending) {
    for (size_t i = 0; i < m; ++i) {
      const int32_t k = s.open[i];
      if (lim[k] < h && h <= lim[k + 1]) return k;
    }
    return -1;
  }
  const auto it = std::lower_bound(s.openHi.begin(), s.openHi.end(), h);
  if (it == s.openHi.end()) return -1;
  const int32_t k = s.open[static_cast<size_t>(it - s.openHi.begin())];
  return lim[k] < h ? k : -1;
}

// A NaN height matches no row; it is tested quietly first, so that no
// invalid-operation flag is raised by the ordered comparisons.
void steppedRow(const Scale& s, const float* h, float* const* out, int64_t n) {
  const int32_t c = s.channels;
  for (int64_t x = 0; x < n; ++x) {
    const float hx = h[x];
    if (hx != hx) continue;
    const int32_t k = steppedRowOf(s, hx);
    if (k < 0) continue;
    const float* v = s.value.data() + static_cast<size_t>(k) * static_cast<size_t>(c);
    for (int32_t j = 0; j < c; ++j) out[j][x] = v[j];
  }
}

void gradualRow(const Scale& s, const float* h, float* const* out, int64_t n) {
  const int32_t c = s.channels;
  for (int64_t x = 0; x < n; ++x) {
    const float hx = h[x];
    if (hx != hx) continue;
    const int32_t k = gradualRowOf(s, hx);
    if (k < 0) continue;
    const double h0 = s.limitD[static_cast<size_t>(k)];
    const double dh = static_cast<double>(hx) - h0;
    const double span = s.limitD[static_cast<size_t>(k) + 1] - h0;
    const double* v0 = s.valueD.data() + static_cast<size_t>(k) * static_cast<size_t>(c);
    const double* v1 = v0 + c;
    for (int32_t j = 0; j < c; ++j) out[j][x] = static_cast<float>(v0[j] + dh * (v1[j] - v0[j]) / span);
  }
}

void runTints(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, const std::string& file,
              bool gradual) {
  const std::string task = gradual ? "Höhenschichten (verlaufend)" : "Höhenschichten";
  raster::runOperation(raster::FaultStyle::Recording, "", GLBTestGeneration == 0, [&] {
    std::string comment;
    double user1 = 0, user2 = 0;
    MATMatrix M;
    MatRead(file, comment, user1, user2, M);
    const ColourModel model = scaleModel(comment);
    const int32_t c = model.channels;

    if (M.cols() < c + 1) {
      platform::MsgBox("Für das Farbmodell " + std::string(model.name) + " werden " + std::to_string(c) +
                           " Farbkanäle benötigt, die Farbskalendatei enthält aber nur " +
                           std::to_string(M.cols() - 1) + ".\r\n\r\nHöhenschichtenerzeugung ist nicht möglich.",
                       platform::kMbOK, "Fehler bei Höhenschichtenerzeugung");
      // Refused: the dispatcher must not report the unchanged accumulator as
      // a completed command.
      FIXErrCode = kBadParameter;
      return;
    }
    HPSetErrorSubtext(task + ": Fehler");

    raster::requireStore(srcStore);
    raster::requireStore(dstStore);
    raster::requireArray(src);
    // The scale is taken in single before the target is touched, so that a
    // number beyond that range leaves the accumulator as it was.
    const Scale scale = readScale(M, c);

    // Every row is cleared where it is computed (or set back after an abort),
    // so the fresh target's 0 need not be written first.
    dst.redimNoFill(src.xlo(), src.xhi(), src.ylo(), src.yhi(), 1, c);
    FIXHeader& hdr = RMHeader[static_cast<size_t>(dstStore)];
    hdr = RMHeader[static_cast<size_t>(srcStore)];
    hdr.ImgDTyp = "BYTE";
    hdr.RadMode = model.name;
    hdr.ImgNofB = {c, 0};
    RMOccupied[static_cast<size_t>(dstStore)] = -1;

    raster::setProgressMax(dst);
    const int64_t n = src.nx();
    auto clearRow = [&](int64_t y) {
      for (int32_t j = 1; j <= c; ++j) std::fill(dst.row(y, j), dst.row(y, j) + n, 0.0f);
    };
    std::vector<uint8_t> computed(static_cast<size_t>(src.ny()), 0);
    raster::LoopOptions opt;
    opt.pollsPerStretch = 8;
    opt.reset = clearRow;
    auto clearRest = [&] {
      raster::forEachRow(src.ylo(), src.yhi(), [&](int64_t y) {
        if (!computed[static_cast<size_t>(y - src.ylo())]) clearRow(y);
      });
    };
    bool done = false;
    try {
      done = raster::rowLoop(src.ylo(), src.yhi(), task, [&](int64_t y) {
        float* out[4];
        clearRow(y);
        for (int32_t j = 0; j < c; ++j) out[j] = dst.row(y, j + 1);
        if (gradual)
          gradualRow(scale, src.row(y, 1), out, n);
        else
          steppedRow(scale, src.row(y, 1), out, n);
        computed[static_cast<size_t>(y - src.ylo())] = 1;
        return raster::RowSpan{out[0], n};
      }, opt);
    } catch (...) {
      clearRest();
      throw;
    }
    if (!done) {
      clearRest();
      raster::status(task + ": Funktion abgebrochen");
      return;
    }
    platform::StatusSink& s = HFS().Text2();
    s.setText(task + ": Fertig.");
    QRLSetGreyNorm(hdr, kTintsPrintColour);
    s.refresh();
  });
}

}  // namespace

void SUBRelHypsoTints(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore,
                      const std::string& scaleFile) {
  runTints(src, srcStore, dst, dstStore, scaleFile, false);
}

void SUBRelHypsoTintsGradual(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore,
                             const std::string& scaleFile) {
  runTints(src, srcStore, dst, dstStore, scaleFile, true);
}
