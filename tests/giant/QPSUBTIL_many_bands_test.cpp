// Every giant-image command on Fix files whose header claims more bands than
// a row holds (256, 500 and 1000): each ends with the library's code 66 (in
// the run generation as its fault 8066, or the buildings' fixed 8071 for a
// tile they cannot open), reads no row, and leaves no file behind, in both
// places of a linked pair as well.
#include <functional>
#include <string>
#include <vector>

#include "fixlib/FIXLIB.h"
#include "giant/QPSUBTIL.h"
#include "tests/fixlib/fix_many_bands.h"
#include "tests/giant/giant_test_util.h"

namespace {

class GiantManyBands : public GiantTest {};

struct GiantCase {
  const char* command;
  // Names (in the test's folder) under which the file is laid down; the
  // first is the one the command is given.
  std::vector<std::string> names;
  std::function<void(const std::string& bad, const std::string& good, const std::string& folder)> run;
  int32_t runFault = 8066;  // the fault number of the run generation
};

const std::vector<GiantCase>& giantCases() {
  static const std::vector<GiantCase> cases = {
      {"Riesenbild kacheln", {"m.fix"}, [](auto& s, auto&, auto&) { SUBTilTile(s, 2, 2); }},
      {"Riesenbild aufbauen", {"m_%a001.fix"}, [](auto& s, auto&, auto&) { SUBTilBuild(s, 0, 0); }, 8071},
      {"Riesenbild bandseparieren", {"m.fix"}, [](auto& s, auto&, auto&) { SUBTilBandSeparate(s); }},
      {"Riesenbild bandkombinieren", {"m_#0001.fix"}, [](auto& s, auto&, auto&) { SUBTilBandCombine(s); }},
      {"Riesenbild bytefraktionieren", {"m.fix"}, [](auto& s, auto&, auto&) { SUBTilByteSlice(s); }},
      {"Riesenbild bytesynthetisieren",
       {"m_£0004.fix", "m_£0001.fix", "m_£0002.fix", "m_£0003.fix"},
       [](auto& s, auto&, auto&) { SUBTilByteSynth(s); }},
      {"Riesenbild verkleinern", {"m.fix"},
       [](auto& s, auto&, auto& d) { SUBTilReduce(RMMat[31], 31, s, d + "r.fix", 2, 1, false); }},
      {"Riesenbild anzeigen", {"m.fix"},
       [](auto& s, auto&, auto& d) { SUBTilReduce(RMMat[0], 0, s, d + "r.fix", 2, 1, true); }},
      {"Riesenbild observieren", {"m.fix"}, [](auto& s, auto&, auto&) { SUBTilObserve(RMMat[0], 0, 0, s, true); }},
      {"Riesenbild kompromittieren", {"m.fix"},
       [](auto& s, auto&, auto&) { SUBTilCompromise(RMMat[0], 0, 0, s, true); }},
      {"Riesenbild vergrößern", {"m.fix"}, [](auto& s, auto&, auto& d) { SUBTilEnlarge(s, d + "e.fix", 2); }},
      {"Riesenbild konvertieren", {"m.fix"},
       [](auto& s, auto&, auto& d) {
         double a = 1, q = 3, c = 7;
         std::string type = "SIN";
         SUBTilConvert(s, d + "c.fix", a, q, c, type);
       }},
      {"Riesenbildgröße ändern", {"m.fix"}, [](auto& s, auto&, auto& d) { SUBTilResize(s, d + "g.fix", 1, 2, 3, 4); }},
      {"Riesenbild/Aussenrandergänzung", {"m.fix"},
       [](auto& s, auto&, auto& d) {
         int32_t width = 4, mode = 3;
         double value = 0;
         SUBTilAddBorder(s, d + "b.fix", width, mode, value);
       }},
      {"Riesenbild kac/Over", {"m.fix"},
       [](auto& s, auto&, auto&) {
         int32_t overlap = 3;
         SUBTilTileOverlap(s, 2, 2, overlap, 4);
       }},
      {"Riesenbild auf/Over", {"m_%a001.fix"}, [](auto& s, auto&, auto&) { SUBTilBuildOverlap(s, 2, 1, 0, 0); }, 8071},
      {"Riesenbild sektorieren", {"m.fix"},
       [](auto& s, auto&, auto&) {
         int32_t overlap = 1, rotation = 90000000;
         SUBTilSector(s, 2, overlap, rotation);
       }},
      {"Riesenbild desektorieren", {"m_$0002.fix", "m_$0001.fix"},
       [](auto& s, auto&, auto&) { SUBTilDesector(s, -1, -1); }},
      {"Riesenbild/MAdd, first operand", {"m.fix"},
       [](auto& s, auto& g, auto& d) { SUBTilLink(s, g, d + "l.fix", "MAdd"); }},
      {"Riesenbild/Add, second operand", {"m.fix"},
       [](auto& s, auto& g, auto& d) { SUBTilLink(g, s, d + "l.fix", "Add"); }},
      {"Riesenbild/Max, both operands", {"m.fix"},
       [](auto& s, auto&, auto& d) { SUBTilLink(s, s, d + "l.fix", "Max"); }},
  };
  return cases;
}

TEST_F(GiantManyBands, EveryCommandRefusesTheFileWith66) {
  // A sound operand for the links: 2 x 3 BYTE pixels of one band.
  const std::string good = makeFix("good.fix", 2, 3, 1, "BYTE", [](int x, int y, int) { return x + y; });
  const std::string folder = dir.string() + "/";
  // Any box the failure reports is answered; the codes tell the outcome.
  h->answerBox(platform::headless::BoxAnswer{"", "", platform::kIdOK, -1});
  for (const fixtest::ManyBandsFile& f : fixtest::manyBandsFiles()) {
    const std::string bytes = fixtest::manyBandsBytes(f);
    for (const int16_t generation : {int16_t{-1}, int16_t{0}}) {
      for (const GiantCase& c : giantCases()) {
        SCOPED_TRACE(std::string(f.what) + " / " + c.command + (generation ? " / test generation" : " / run"));
        for (const std::string& n : c.names) fixtest::writeFileBytes(dir / n, bytes);
        const auto before = fixtest::filesBelow(dir);
        GLBTestGeneration = generation;
        FIXErrCode = 0;
        FIXErrNumber = 0;
        FIXAbortSignal = 0;
        c.run(file(c.names[0]), good, folder);
        if (generation != 0) {
          EXPECT_EQ(FIXErrCode, 66);
        } else {
          EXPECT_TRUE(FIXErrCode == 66 || (FIXErrCode == 86 && FIXErrNumber == c.runFault))
              << int(FIXErrCode) << " " << FIXErrNumber;
        }
        FIXFilCloseAll();
        EXPECT_EQ(fixtest::newFiles(before, fixtest::filesBelow(dir)), std::vector<std::string>{});
        for (const std::string& n : c.names) {
          EXPECT_EQ(fixtest::fileBytes(dir / n), bytes) << n;
          std::filesystem::remove(dir / n);
        }
      }
    }
  }
  GLBTestGeneration = 0;
}

}  // namespace
