// FILL: the flood fill of the plot library. A depth-first walk over the four
// side neighbours with an explicit stack of positions (no recursion), so the
// memory of one run is the stack and nothing per pixel.
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "platform/events.h"
#include "platform/fault.h"
#include "platform/locale.h"
#include "plot/PLTLIB.h"

using namespace pltdetail;

namespace {

// Largest image side whose positions (and one step beyond the edge) fit 16 bits.
constexpr int64_t kMaxSide = 32750;
constexpr int32_t kTurnLimit = 32;
constexpr int32_t kProgressEvery = 100000;
constexpr int32_t kRedrawEvery = 1000000;

// Column and row step of directions 0..3: column + 1, row - 1, column - 1, row + 1.
constexpr int16_t kStepX[4] = {1, 0, -1, 0};
constexpr int16_t kStepY[4] = {0, -1, 0, 1};

// A whole number with its thousands grouped by the locale's group separator
// (the counterpart of its decimal separator).
std::string grouped(int64_t v) {
  const char sep = platform::decimalSeparator() == ',' ? '.' : ',';
  std::string digits = std::to_string(v < 0 ? -v : v), out;
  const size_t n = digits.size();
  for (size_t i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out += sep;
    out += digits[i];
  }
  return v < 0 ? "-" + out : out;
}

// The position test on raw values: the header's image area, then the border
// and the fill values over all bands (exact single-precision equality).
struct FillProbe {
  const float* origin;  // pixel (1, 1) of band 1
  int64_t nx, bandStride, nb, X, Y;
  const float* zb;  // element 1 of the border values
  const float* zf;  // element 1 of the fill values

  bool refused(int64_t x, int64_t y) const {
    if (x < 1 || x > X || y < 1 || y > Y) return true;
    const float* px = origin + (y - 1) * nx + (x - 1);
    // Band 1 alone tells most open pixels: the other bands are read only
    // when it holds the border or the fill value. Without branches per band.
    float v = px[0];
    bool border = v == zb[0], filled = v == zf[0];
    if (!(border | filled)) return false;
    for (int64_t b = 1; b < nb; ++b) {
      v = px[b * bandStride];
      border &= v == zb[b];
      filled &= v == zf[b];
    }
    return border | filled;
  }

  // Asks the caches for the pixel (x, y) of every band ahead of its test:
  // the walk runs along columns as well as rows, and a step along a column
  // crosses a whole row of memory. A hint only; positions off the image are
  // left alone.
  void prefetch(int64_t x, int64_t y) const {
    if (x < 1 || x > X || y < 1 || y > Y) return;
    const float* px = origin + (y - 1) * nx + (x - 1);
    for (int64_t b = 0; b < nb; ++b) __builtin_prefetch(px + b * bandStride);
  }
};

// How far ahead of the walk the pixels are asked for.
constexpr int32_t kPrefetchAhead = 32;

// The probe of a store whose image area must lie inside its array: a header
// that promises more than the array holds is the fault 9, never a read
// outside the array.
FillProbe makeProbe(const ImageMatrix& pixels, const FIXHeader& hdr, const float* zb, const float* zf) {
  const int64_t X = headerX(hdr), Y = headerY(hdr);
  if (X >= 1 && Y >= 1 &&
      (!pixels.contains(1, 1, pixels.blo()) || !pixels.contains(X, Y, pixels.blo())))
    platform::raiseFault(platform::kFaultSubscript);
  const float* origin =
      X >= 1 && Y >= 1 ? pixels.data() + (1 - pixels.ylo()) * pixels.nx() + (1 - pixels.xlo()) : nullptr;
  return {origin, pixels.nx(), pixels.nx() * pixels.ny(), pixels.nb(), X, Y, zb, zf};
}

}  // namespace

bool PLTFillTest(const ImageMatrix& pixels, int32_t store, const std::array<int16_t, 2>& pos,
                 const QRLList<float>& zb, const QRLList<float>& fill, int32_t& tests) {
  const FIXHeader& hdr = storeHeader(store);
  const float* zbv = needValues(zb, pixels.nb());
  const float* zfv = needValues(fill, pixels.nb());
  ++tests;
  return makeProbe(pixels, hdr, zbv, zfv).refused(pos[0], pos[1]);
}

void PLTFill(ImageMatrix& pixels, int32_t store, const QRLList<double>& p, const QRLList<float>& zb,
             const QRLList<float>& zf) {
  const FIXHeader& hdr = storeHeader(store);
  needPoint(p);
  const float* zbv = needValues(zb, pixels.nb());
  FIXAbortSignal = 0;
  PLTInitIfNeeded();

  const int64_t X = headerX(hdr), Y = headerY(hdr);
  if (X > kMaxSide || Y > kMaxSide) {
    status("Vektorplot: Bild zu groß. Flächenfüllen geht nur für Bilder bis 32750*32750");
    FIXErrCode = 48;
    return;
  }

  const QRLList<float> fill = pad32List(zf);
  const float* zfv = needValues(fill, pixels.nb());
  double ix = 0, iy = 0;
  PLTPlotToImage(hdr, p(1), p(2), false, PLTMapRoute::Direct, ix, iy);

  if (PLTControlPointDisplay != 0) {
    markSign(pixels, ix, iy, 8);
    return;
  }

  const FillProbe probe = makeProbe(pixels, hdr, zbv, zfv);
  // Tested on the doubles, before anything is narrowed; NaN fails every comparison.
  const double sx = std::nearbyint(ix), sy = std::nearbyint(iy);
  bool startRefused = !(sx >= 1 && sx <= static_cast<double>(X) && sy >= 1 && sy <= static_cast<double>(Y));
  if (!startRefused) {
    const float* px = probe.origin + (static_cast<int64_t>(sy) - 1) * probe.nx + (static_cast<int64_t>(sx) - 1);
    bool border = true;
    for (int64_t b = 0; b < probe.nb; ++b) border = border && px[b * probe.bandStride] == zbv[b];
    startRefused = border;
  }
  if (startRefused) {
    status("Vektorplot: Anfangspunkt der zu füllenden Fläche ist bereits Randpunkt oder ausserhalb Bild.");
    FIXErrCode = 97;
    return;
  }

  status("Vektorplot: Fläche füllen ... ");
  // Entries 1..PLTFillStackSize; released by every return.
  const size_t entries = static_cast<size_t>(PLTFillStackSize) + 1;
  std::unique_ptr<int16_t[]> stackX(new int16_t[entries]);
  std::unique_ptr<int16_t[]> stackY(new int16_t[entries]);
  std::unique_ptr<uint8_t[]> stackDir(new uint8_t[entries]);

  int32_t d = 1, j = 1, tests = 0, set = 0;
  // The progress step acts when the test count has passed a multiple of
  // kProgressEvery since the previous step: when it reaches nextStep, the
  // multiple above the count of the previous step.
  int32_t nextStep = kProgressEvery;
  // Refused tests in a row at the position on top of the stack.
  int32_t refusedRun = 0;
  // Whether the walk has just abandoned the position on top of the stack.
  bool abandoned = false;
  // A written pixel holds the fill values and is refused by its test, unless
  // a fill value is NaN (which equals nothing).
  bool fillSure = true;
  for (int64_t b = 0; b < probe.nb; ++b) fillSure = fillSure && !std::isnan(zfv[b]);
  std::array<int16_t, 2> P{static_cast<int16_t>(sx), static_cast<int16_t>(sy)};
  // The write of PLTUndoSavePixel with its checks hoisted: the probe has
  // checked the image area against the array and the fill values against the
  // bands, and a position is written only after its test found it inside.
  // Whether the record captures is asked again after every step that runs
  // events, the only place where it can change.
  float* const writeOrigin = pixels.data() + (probe.origin - pixels.data());
  bool recordable = captures(pixels);

  // The progress step after a refused test with the count `count`; false
  // when the operator aborted.
  auto progressAct = [&](int32_t count) {
    {
      status("Vektorplot: Flächenfüllung ... aktuelle Stacktiefe: " + grouped(d) + "/" +
             grouped(PLTFillStackSize) + ". Punkt/Zyklus/Timeout: " + grouped(set) + "/" + grouped(count) + "/" +
             grouped(PLTFillTimeout) + " ");
      platform::doEvents();
      if (FIXAbortSignal == -1) {
        status("Vektorplot: Flächenfüll-Abbruch durch Bedienereingriff.");
        FIXErrCode = 90;
        FIXAbortSignal = 0;
        return false;
      }
      // The previous step's count lies in [nextStep - kProgressEvery, nextStep),
      // so its quotient by kRedrawEvery is that of the lower bound.
      if (count / kRedrawEvery != (nextStep - kProgressEvery) / kRedrawEvery && GLBTestGeneration == -1) {
        int32_t accumulator = 0;
        HFS().PICShoStore(accumulator);
      }
      nextStep = (count / kProgressEvery + 1) * kProgressEvery;
      recordable = captures(pixels);
    }
    return true;
  };
  auto progressStep = [&](int32_t count) { return count < nextStep || progressAct(count); };

  while (true) {
    if (j >= kTurnLimit) {
      --d;
      if (d == 1) break;
      // Positions are abandoned in the reverse order of the stack.
      // Positions are abandoned in the reverse order of the stack; the one
      // kPrefetchAhead below will test its neighbours in the rows around it.
      if (d > kPrefetchAhead) {
        const int16_t ax = stackX[static_cast<size_t>(d - kPrefetchAhead)];
        const int16_t ay = stackY[static_cast<size_t>(d - kPrefetchAhead)];
        probe.prefetch(ax, ay);
        probe.prefetch(ax, ay - 1);
        probe.prefetch(ax, ay + 1);
      }
      P = {stackX[static_cast<size_t>(d)], stackY[static_cast<size_t>(d)]};
      j = stackDir[static_cast<size_t>(d)];
      refusedRun = 0;
      abandoned = true;
    }
    ++tests;
    // The position just abandoned and the one below the top of the stack
    // were written by this run: their test refuses them without a look.
    const bool known = fillSure && (abandoned || (d >= 3 && P[0] == stackX[static_cast<size_t>(d - 2)] &&
                                                  P[1] == stackY[static_cast<size_t>(d - 2)]));
    abandoned = false;
    if (!known && !probe.refused(P[0], P[1])) {
      if (tests > PLTFillTimeout) {
        status("Vektorplot: Flächenfüll-Abbruch infolge TimeOut.");
        FIXErrCode = 89;
        return;
      }
      undoSaveChecked(writeOrigin + (P[1] - 1) * probe.nx + (P[0] - 1), probe.bandStride, probe.nb, P[0], P[1], zfv,
                      recordable);
      ++set;
      j &= 3;  // j is never negative: modulo 4
      stackX[static_cast<size_t>(d)] = P[0];
      stackY[static_cast<size_t>(d)] = P[1];
      stackDir[static_cast<size_t>(d)] = static_cast<uint8_t>(j);
      if (d == PLTFillStackSize) {
        status("Vektorplot: Stacküberlauf beim Fläche füllen -- Stackpointer>" + std::to_string(PLTFillStackSize) +
               ". Abhilfe: Fläche in kleinere Teilflächen gliedern.");
        FIXErrCode = 50;
        return;
      }
      ++d;
      P[0] = static_cast<int16_t>(P[0] + kStepX[j]);
      P[1] = static_cast<int16_t>(P[1] + kStepY[j]);
      // The walk goes straight on while it can.
      probe.prefetch(P[0] + kPrefetchAhead * kStepX[j], P[1] + kPrefetchAhead * kStepY[j]);
      refusedRun = 0;
      continue;
    }
    if (d == 1) break;
    // Back onto the top of the stack, then the next direction.
    int32_t k = j & 3;
    P[0] = static_cast<int16_t>(P[0] - kStepX[k]);
    P[1] = static_cast<int16_t>(P[1] - kStepY[k]);
    ++j;
    k = j & 3;
    P[0] = static_cast<int16_t>(P[0] + kStepX[k]);
    P[1] = static_cast<int16_t>(P[1] + kStepY[k]);
    if (!progressStep(tests)) return;

    // Four refusals in a row: every side of the top position is closed, and
    // nothing changes while it turns, so its remaining turns are refused
    // tests as well. They are counted (with the progress step they would
    // meet) without being made.
    if (++refusedRun >= 4 && j < kTurnLimit) {
      const int32_t rest = kTurnLimit - j;
      if (tests + rest >= nextStep) {
        if (!progressStep(nextStep)) return;
      }
      tests += rest;
      j = kTurnLimit;  // the top is abandoned next
    }
  }
  status("Vektorplot: Fläche füllen fertig.");
}
