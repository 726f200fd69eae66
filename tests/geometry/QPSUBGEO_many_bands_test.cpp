// Every large-image geometry command on Fix files whose header claims more
// bands than a row holds (256, 500 and 1000), as the source and as the file
// that gives the target geometry: each ends with the library's code 66 and
// writes no image.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "fixlib/FIXLIB.h"
#include "geometry/QPSUBGEO_enlarge.h"
#include "geometry/QPSUBGEO_hardy.h"
#include "geometry/QPSUBGEO_transform.h"
#include "geometry/QPSUBGRS.h"
#include "platform/dialogs.h"
#include "geo_command_fixture.h"
#include "tests/fixlib/fix_many_bands.h"

namespace {

namespace fs = std::filesystem;
using geotest::GeoCommand;

class GeoManyBands : public GeoCommand {};

struct GeoCase {
  const char* command;
  std::function<void(const std::string& bad, const std::string& good)> run;
  bool asksForGeometry = false;  // the bad file is the one picked for the target geometry
  const char* box = nullptr;     // the failure box it shows, answered OK
};

std::vector<GeoCase> geoCases() {
  std::vector<GeoCase> cases;
  for (const char* keyword :
       {"Helmert", "Rectangle", "Affin", "Perspektive", "Quadratisch", "Kubisch", "Quartisch", "Achsparallel"})
    cases.push_back({keyword, [keyword](const std::string& s, const std::string&) {
                       int32_t mode = 2;
                       SUBGeoTransformLarge(s, "t.fix", mode, keyword, true);
                     }});
  cases.push_back({"Helmert, target geometry from the file", [](const std::string& s, const std::string& good) {
                     OPTGeoTarMod = 3;
                     int32_t mode = 1;
                     SUBGeoTransformLarge(good, "t.fix", mode, "Helmert", true);
                     OPTGeoTarMod = 1;
                     (void)s;
                   },
                   true});
  cases.push_back({"Drehung/Groß", [](const std::string& s, const std::string&) {
                     SUBGeoRotateLarge(s, "t.fix", 30, 2, true);
                   }});
  cases.push_back({"Drehstreckung/Groß", [](const std::string& s, const std::string&) {
                     SUBGeoRotateStretchLarge(s, "t.fix", 120, 30, 5, 2, true);
                   }});
  cases.push_back({"Hardy/Groß",
                   [](const std::string& s, const std::string&) { SUBGeoHardyLarge(s, "t.fix", 2, true); }, false,
                   "Fehlermitteilung"});
  cases.push_back({"Großbild-Speichertest",
                   [](const std::string& s, const std::string&) { SUBGrsLargeMemoryTest(s); }, false,
                   "Großbild-Speichertest"});
  return cases;
}

TEST_F(GeoManyBands, EveryLargeCommandRefusesTheFileWith66) {
  // Twenty scattered pairs of an affine relation: enough for every family.
  std::vector<std::vector<double>> rows;
  for (int i = 0; i < 20; ++i) {
    const double x = (i * 37 % 20) / 19.0, y = (i * i * 11 % 23) / 22.0;
    rows.push_back({x, y, 1.01 * x + 0.002 * y + 0.5, -0.02 * x + 0.99 * y + 1.5});
  }
  const std::string good = "good.fix";
  {
    FIXHeader h = geotest::header(4, 4, 1, 1, 1, 4, 4, "BYTE");
    ImageMatrix m;
    m.redimImage(4, 4, 1);
    FIXMatWrite(h, m, good);
    ASSERT_EQ(FIXErrCode, 0);
  }
  for (const fixtest::ManyBandsFile& f : fixtest::manyBandsFiles()) {
    const std::string bytes = fixtest::manyBandsBytes(f);
    for (const GeoCase& c : geoCases()) {
      SCOPED_TRACE(std::string(f.what) + " / " + c.command);
      fixtest::writeFileBytes(dir / "m.fix", bytes);
      points(rows);
      // The file that gives the target geometry is asked for; its refusal
      // is answered with Cancel, which keeps the reader's code.
      if (c.asksForGeometry) {
        h->answerOpen((dir / "m.fix").string());
        h->answerBox("Fehlermitteilung", platform::kIdCancel);
      }
      if (c.box) h->answerBox(platform::headless::BoxAnswer{c.box, "Fehlercode", platform::kIdOK, 1});
      GLBTestGeneration = 0;
      FIXErrCode = 0;
      c.run((dir / "m.fix").string(), good);
      EXPECT_EQ(FIXErrCode, 66) << status();
      if (c.box || c.asksForGeometry) {
        ASSERT_FALSE(h->boxes().empty());
        EXPECT_NE(h->boxes().back().prompt.find("66 (Anzahl der Bänder ungleich oder zu groß.)"), std::string::npos);
      }
      FIXFilCloseAll();
      EXPECT_FALSE(fs::exists(dir / "t.fix"));
      EXPECT_EQ(fixtest::fileBytes(dir / "m.fix"), bytes);
      EXPECT_EQ(h->pendingBoxAnswers() + h->pendingDialogAnswers(), 0u);
    }
  }
}

}  // namespace
