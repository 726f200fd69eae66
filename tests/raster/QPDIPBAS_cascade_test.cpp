/*
 * Checks DIPBasFirFilterCascade, which runs a one-dimensional kernel as a row pass into scratch
 * store 31 and then a column pass into the target, band by band and pair after pair. The taps sit
 * in kernel row 1 from column 1. Results are compared bit for bit with a float32 numpy script that
 * splits the gain into two square-root factors. Further tests check the logged pass titles, when
 * store 31 is shown or kept, which faults reach the caller, and that more than 33 taps are refused
 * before any store changes.
 */
#include "core/HP.h"
#include "platform/fault.h"
#include "raster/QPDIPBAS_filters.h"
#include "raster_test_util.h"

namespace {

using rastertest::bitEqual;
using rastertest::noise;
using rastertest::readRaw;
using rastertest::runPython;
using rastertest::writeRaw;

// Row pass into a one-band scratch array, column pass into the target, per
// band; from the second pair on the input is the target; the scratch rows and
// columns the row pass does not compute stay 0. g = sqrt(gain) in float32.
const char* kCascadeReference = R"(
import sys, numpy as np
inp, nb, ny, nx, taps, gain, off, pairs, out = sys.argv[1:]
nb, ny, nx, pairs = map(int, (nb, ny, nx, pairs))
S = np.fromfile(inp, np.float32).reshape(nb, ny, nx)
K = np.array([np.float32(float(t)) for t in taps.split(',')], np.float32)
nt = len(K); hw = nt // 2
g = np.float32(np.sqrt(np.float64(np.float32(float(gain)))))
o = np.float32(float(off))
T = np.zeros_like(S)
W = np.zeros((ny, nx), np.float32)
my, mx = ny - 2 * hw, nx - 2 * hw
for p in range(pairs):
    src = S if p == 0 else T
    for b in range(nb):
        acc = np.zeros((my, mx), np.float32)
        for l in range(nt):
            acc = acc + (K[l] * src[b, hw:hw + my, l:l + mx]) * g
        W[hw:hw + my, hw:hw + mx] = acc
        acc = np.zeros((my, mx), np.float32)
        for l in range(nt):
            acc = acc + (W[l:l + my, hw:hw + mx] * K[l]) * g
        T[b, hw:hw + my, hw:hw + mx] = acc + o
T.tofile(out)
)";

class CascadeTest : public rastertest::RasterTest {
 protected:
  // Clears the whole kernel first, so a longer tap list from an earlier case leaves nothing
  // behind: 9 taps followed by 3 would otherwise keep taps 4 to 9.
  void setTaps(const std::vector<float>& t) {
    kernel = FilterKernel{};
    for (size_t i = 0; i < t.size(); ++i) kernel[1][i + 1] = t[i];
  }
  // Keeps only the status lines that carry ": Adresse 0" and cuts each one before ": Adresse", so
  // "Kaskadierter FIR-Filter 1/2: Adresse 0" becomes "Kaskadierter FIR-Filter 1/2".
  std::vector<std::string> titles() const {
    std::vector<std::string> r;
    for (const std::string& s : hf.text2.log)
      if (s.find(": Adresse 0") != std::string::npos) r.push_back(s.substr(0, s.find(": Adresse")));
    return r;
  }
  FilterKernel kernel{};
};

TEST_F(CascadeTest, MatchesTheFloat32ReferenceBitForBit) {
  struct Case {
    std::vector<float> taps;
    float gain, offset;
    int32_t passes, pairs;
  };
  // The script is given a pair count. The cases pair 1, 2 and 3 passes with as many pairs, and 0
  // passes with one pair.
  const Case cases[] = {
      {{1, 4, 6, 4, 1}, 0.00390625f, 0.0f, 1, 1},
      {{1, 8, 28, 56, 70, 56, 28, 8, 1}, 1.0f / 65536.0f, 0.0f, 2, 2},
      {{0.3f, -1.7f, 2.9f}, 0.7f, 1.25f, 3, 3},  // g inexact, offsets carried through later pairs
      {{2.5f}, 1.3f, -0.5f, 0, 1},
  };
  // The source is written once, and each case filters it again into store 0, so no case reads an
  // earlier case's output.
  makeStore(4, 57, 26, 2, noise);
  writeRaw("cas_in.raw", RMMat[4]);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.taps.size());
    setTaps(c.taps);
    DIPBasFirFilterCascade(RMMat[4], 4, RMMat[0], 0, kernel, static_cast<int32_t>(c.taps.size()), c.gain, c.offset,
                           c.passes, -1);
    std::string taps;
    char buf[40];
    for (float t : c.taps) {
      // %.9g prints enough digits for every float32 to read back unchanged, so the script's
      // np.float32(float(t)) rebuilds exactly the taps the filter used.
      std::snprintf(buf, sizeof buf, "%s%.9g", taps.empty() ? "" : ",", static_cast<double>(t));
      taps += buf;
    }
    char gainOff[80];
    std::snprintf(gainOff, sizeof gainOff, " %.9g %.9g ", static_cast<double>(c.gain), static_cast<double>(c.offset));
    // The order follows the script's argv: input, band count 2 (as made above), ny, nx, taps,
    // gain, offset, pairs, output.
    const std::string args = "cas_in.raw 2 " + std::to_string(RMMat[4].ny()) + " " + std::to_string(RMMat[4].nx()) +
                             " " + taps + gainOff + std::to_string(c.pairs) + " cas_ref.raw";
    ASSERT_TRUE(runPython("cas_reference.py", kCascadeReference, args));
    EXPECT_TRUE(bitEqual(RMMat[0], readRaw("cas_ref.raw")));
    // Outside test generation mode, scratch store 31 ends unoccupied.
    EXPECT_EQ(RMOccupied[31], 0);
  }
}

TEST_F(CascadeTest, PassCountTitlesDisplayAndScratchStore) {
  makeStore(4, 4, 3, 2, noise);
  setTaps({1, 2, 1});
  // No display flag is passed here. Zero passes over two bands log one row title and one column
  // title per band.
  DIPBasFirFilterCascade(RMMat[4], 4, RMMat[0], 0, kernel, 3, 0.0625f, 0.0f, 0);
  EXPECT_EQ(titles(), (std::vector<std::string>{"Kaskadierter FIR-Filter 1/2", "Kaskadierter FIR-Filter 2/2",
                                                "Kaskadierter FIR-Filter 1/2", "Kaskadierter FIR-Filter 2/2"}));
  // Display flag 0: store 31 after every band's row pass.
  EXPECT_EQ(hf.shownStores, (std::vector<std::pair<int32_t, bool>>{{31, false}, {31, false}}));
  EXPECT_EQ(hf.text2.text(), "Kaskadierter FIR-Filter: Fertig.");
  EXPECT_EQ(RMOccupied[31], 0);
  EXPECT_EQ(RMMat[31].xlo(), 0);
  EXPECT_EQ(RMMat[31].bhi(), 1);

  hf.text2.log.clear();
  hf.shownStores.clear();
  // Test generation mode keeps store 31 occupied afterwards, as the checks below expect.
  GLBTestGeneration = -1;
  makeStore(4, 4, 3, 1, noise);
  // Nine passes over one band log sixteen titles, numbered 1/16 to 16/16, and the display flag -1
  // shows no store.
  DIPBasFirFilterCascade(RMMat[4], 4, RMMat[0], 0, kernel, 3, 0.0625f, 0.0f, 9, -1);
  const std::vector<std::string> t = titles();
  ASSERT_EQ(t.size(), 16u);
  EXPECT_EQ(t.front(), "Kaskadierter FIR-Filter 1/16");
  EXPECT_EQ(t.back(), "Kaskadierter FIR-Filter 16/16");
  EXPECT_TRUE(hf.shownStores.empty());
  // Kept for inspection: one band, the source's x and y bounds, MONO.
  EXPECT_EQ(RMOccupied[31], -1);
  EXPECT_EQ(RMMat[31].xhi(), RMMat[4].xhi());
  EXPECT_EQ(RMMat[31].bhi(), 1);
  EXPECT_TRUE(RMHeader[31].RadMode == "MONO");
}

// Bad arguments leave as RuntimeFault exceptions rather than message boxes. A negative gain gives
// kFaultInvalidCall, and a size of -2 or source number 40 gives kFaultSubscript.
TEST_F(CascadeTest, FaultsPassToTheCaller) {
  makeStore(4, 5, 5, 1, noise);
  setTaps({1, 2, 1});
  try {
    DIPBasFirFilterCascade(RMMat[4], 4, RMMat[0], 0, kernel, 3, -1.0f, 0.0f, 1);
    ADD_FAILURE() << "negative gain passed";
  } catch (const platform::RuntimeFault& f) {
    EXPECT_EQ(f.number, platform::kFaultInvalidCall);
  }
  for (auto [size, src] : {std::pair{-2, 4}, std::pair{3, 40}}) {
    try {
      DIPBasFirFilterCascade(RMMat[4], src, RMMat[0], 0, kernel, size, 1.0f, 0.0f, 1);
      ADD_FAILURE() << "no fault";
    } catch (const platform::RuntimeFault& f) {
      EXPECT_EQ(f.number, platform::kFaultSubscript);
    }
  }
  EXPECT_TRUE(h->boxes().empty());
  EXPECT_EQ(HPErrSubtext, "Kaskadierter FIR-Filter: Fehler bei Speicherbereitstellung");
}

// A size of 34 exceeds the 33 taps a kernel row holds. The refusal is only a status message:
// FIXErrCode stays 0, store 0 stays free and store 31 keeps its shape.
TEST_F(CascadeTest, OversizeTouchesNoStore) {
  makeStore(4, 5, 5, 1, noise);
  makeStore(31, 2, 2, 1, noise);
  const ImageMatrix before = RMMat[31];
  DIPBasFirFilterCascade(RMMat[4], 4, RMMat[0], 0, kernel, 34, 1.0f, 0.0f, 1);
  EXPECT_EQ(hf.text2.text(), "Impulsantwort ist größer als 33: Filter abgebrochen.");
  EXPECT_EQ(RMOccupied[0], 0);
  EXPECT_TRUE(RMMat[31].sameShape(before));
  EXPECT_EQ(FIXErrCode, 0);
}

}  // namespace
