// Every large-file projection and large-globe command on Fix files whose
// header claims more bands than a row holds (256, 500 and 1000), in each
// place a command takes a Fix file while the others hold sound files. Each
// that reads the file's rows ends with the library's code 66 (in the run
// generation the giant steps' fault 8066) and writes no image from it. The
// large generators take only the size and georeference of their two
// geometry files and test no code of that header read: they make their
// vector images of that size. The whole globe process ends with the
// cutting of the world map, which refuses it with 66.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <functional>
#include <string>
#include <vector>

#include "fixlib/FIXLIB.h"
#include "projection/QPSUBGLO.h"
#include "projection/QPSUBRTT_large.h"
#include "projection/QPSUBRTT_vector.h"
#include "rtt_fixture.h"
#include "tests/fixlib/fix_many_bands.h"

namespace {

namespace fs = std::filesystem;

class RttManyBands : public RttTest {
 protected:
  void SetUp() override {
    RttTest::SetUp();
    // A folder of this process alone.
    fs::remove_all(dir);
    std::string templ = (fs::temp_directory_path() / "rtt_many_bands_XXXXXX").string();
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    dir = templ;
    EvenMode = 0;
    Lambda0 = 0;
    gloSetGlobe(12, 3, 10, 40);
    for (auto& g : GTMounted) g = 0;
  }
  void TearDown() override {
    FIXFilCloseAll();
    RttTest::TearDown();
  }
  std::string path(const std::string& name) const { return (dir / name).string(); }
  // A Fix file of the given header, every pixel v(x, y, b).
  std::string fixFile(const std::string& name, FIXHeader h, const std::function<float(int64_t, int64_t, int64_t)>& v) {
    ImageMatrix mat;
    mat.redimImage(h.ImgXXXX.lo, h.ImgYYYY.lo, h.ImgNofB.lo);
    for (int64_t b = 1; b <= mat.bhi(); ++b)
      for (int64_t y = 1; y <= h.ImgYYYY.lo; ++y)
        for (int64_t x = 1; x <= h.ImgXXXX.lo; ++x) mat.at(x, y, b) = v(x, y, b);
    FIXMatWrite(h, mat, path(name));
    EXPECT_EQ(FIXErrCode, 0) << name;
    return path(name);
  }
};

struct Sound {
  std::string program, source, geometry, vector, vectorX, vectorY, generator, world;
};

// Refused: 66. Geometry: only the header's size and georeference are taken
// (Its: the file gives the vector images' grid; Other: the sound file does).
enum class Outcome { Refused, GeometryIts, GeometryOther };

struct RttCase {
  const char* command;
  // Names (in the folder) under which the bad file is laid down; the first
  // is the one the command is given.
  std::vector<std::string> names;
  std::function<void(const std::string& bad, const Sound& ok, const std::string& out)> run;
  Outcome outcome = Outcome::Refused;
};

std::vector<RttCase> rttCases() {
  using S = const std::string&;
  using K = const Sound&;
  return {
      {"RTA-Generator/Gr, source", {"m.fix"},
       [](S m, K k, S o) { SUBRttGeneratorLarge(k.program, m, k.geometry, o + "v.fix"); }, Outcome::GeometryOther},
      {"RTA-Generator/Gr, target geometry", {"m.fix"},
       [](S m, K k, S o) { SUBRttGeneratorLarge(k.program, k.source, m, o + "v.fix"); }, Outcome::GeometryIts},
      {"RTA-Generator/Zw, target geometry", {"m.fix"},
       [](S m, K k, S o) { SUBRttGeneratorLarge(k.program, k.source, m, o + "v.fix", o + "y.fix"); }, Outcome::GeometryIts},
      {"RTA-DirGenera/Gr, source", {"m.fix"},
       [](S m, K k, S o) { SUBRttDirectGeneratorLarge(k.program, m, k.geometry, o + "v.fix"); }, Outcome::GeometryIts},
      {"RTA-DirGenera/Zw, target geometry", {"m.fix"},
       [](S m, K k, S o) { SUBRttDirectGeneratorLarge(k.program, k.source, m, o + "v.fix", o + "y.fix"); }, Outcome::GeometryOther},
      {"RTA-Translato/Gr, source", {"m.fix"},
       [](S m, K k, S o) {
         int32_t mode = 1;
         double offset = 0;
         SUBRttTranslatorLarge(m, k.vector, o + "t.fix", mode, offset);
       }},
      {"RTA-Translato/Gr, vector image", {"m.fix"},
       [](S m, K k, S o) {
         int32_t mode = 1;
         double offset = 0;
         SUBRttTranslatorLarge(k.world, m, o + "t.fix", mode, offset);
       }},
      {"RTA-Translato/Zw, y image", {"m.fix"},
       [](S m, K k, S o) {
         int32_t mode = 1;
         double offset = 0;
         SUBRttTranslatorLarge(k.world, k.vectorX, o + "t.fix", mode, offset, m);
       }},
      {"RTA-DirTransl/Gr, source", {"m.fix"},
       [](S m, K k, S o) { SUBRttDirectTranslatorLarge(m, k.geometry, k.vector, o + "t.fix", 0, 0); }},
      {"RTA-DirTransl/Gr, target geometry", {"m.fix"},
       [](S m, K k, S o) { SUBRttDirectTranslatorLarge(k.source, m, k.vector, o + "t.fix", 0, 0); }},
      {"RTA-DirTransl/Gr, vector image", {"m.fix"},
       [](S m, K k, S o) { SUBRttDirectTranslatorLarge(k.source, k.geometry, m, o + "t.fix", 0, 0); }},
      {"RTA-DirTransl/Zw, y image", {"m.fix"},
       [](S m, K k, S o) { SUBRttDirectTranslatorLarge(k.source, k.geometry, k.vectorX, o + "t.fix", 0, 0, m); }},
      {"Glob/Big/Sektorieren", {"m.fix"},
       [](S m, K, S) {
         int32_t overlap = 2;
         SUBGloBigSectorize(m, 3, overlap);
       }},
      {"Glob/Big/Translate, sector", {"m.fix"},
       [](S m, K k, S o) {
         int32_t mode = 1;
         SUBGloBigTranslate(m, k.generator, o + "p.fix", mode);
       }},
      {"Glob/Big/Translate, generator image", {"m.fix"},
       [](S m, K k, S o) {
         int32_t mode = 1;
         SUBGloBigTranslate(k.world, m, o + "p.fix", mode);
       }},
      {"Glob/Big/Cmp/Translate, sectors", {"m_$0001.fix"},
       [](S m, K k, S o) {
         int32_t mode = 1;
         SUBGloBigTranslateAll(m, k.generator, o + "p.fix", mode);
       }},
      {"Glob/Big/Cmp/Translate, generator image", {"m.fix"},
       [](S m, K k, S o) {
         int32_t mode = 1;
         SUBGloBigTranslateAll(o + "w_$0001.fix", m, o + "p.fix", mode);
       }},
      {"Glob/Big/Cmp/Export, bmp", {"m_s0001.fix"}, [](S m, K, S) { SUBGloBigExportAll(m, "bmp"); }},
      {"Glob/Big/Cmp/Export, tif", {"m_s0001.fix"}, [](S m, K, S) { SUBGloBigExportAll(m, "tif"); }},
      {"Glob/Big/Gesamtprozess, world map", {"m.fix"},
       [](S m, K k, S o) { SUBGloBigProcess(m, k.generator, o + "p.tif", "tif"); }},
  };
}

TEST_F(RttManyBands, EveryLargeCommandRefusesTheFileWith66) {
  Sound ok;
  ok.program = program({"mov x' x", "mov y' y", "exit"});
  auto zero = [](int64_t, int64_t, int64_t) { return 0.f; };
  ok.source = fixFile("src.fix", header(5, 4, 1, "M", 1, 1, 5, 4), zero);
  ok.geometry = fixFile("geo.fix", header(5, 4, 1, "M", 1, 1, 5, 4), zero);
  FIXHeader vh = header(5, 4, 2, "M", 1, 1, 5, 4);
  RTTVectorFields(vh);
  ok.vector = fixFile("vec.fix", vh, [](int64_t x, int64_t y, int64_t b) { return float(b == 1 ? x : y); });
  FIXHeader vx = header(5, 4, 1, "M", 1, 1, 5, 4);
  ok.vectorX = fixFile("vx.fix", vx, [](int64_t x, int64_t, int64_t) { return float(x); });
  FIXHeader wh = header(36, 18, 1, "DEGREE", -180, -90, 180, 90);
  wh.ImgDTyp = "BYTE";
  ok.world = fixFile("w.fix", wh, [](int64_t x, int64_t y, int64_t) { return float((x + y) % 200); });
  fixFile("w_$0001.fix", wh, [](int64_t x, int64_t y, int64_t) { return float((x + y) % 200); });
  ok.generator = path("gen.fix");
  SUBGloBigGenerate(ok.generator);
  ASSERT_EQ(FIXErrCode, 0) << status();
  const std::string out = path("");
  for (const fixtest::ManyBandsFile& f : fixtest::manyBandsFiles()) {
    const std::string bytes = fixtest::manyBandsBytes(f);
    for (const RttCase& c : rttCases()) {
      SCOPED_TRACE(std::string(f.what) + " / " + c.command);
      for (const std::string& n : c.names) fixtest::writeFileBytes(dir / n, bytes);
      const auto before = fixtest::filesBelow(dir);
      FIXErrCode = 0;
      FIXErrNumber = 0;
      FIXAbortSignal = 0;
      hf.text2.log.clear();
      c.run(path(c.names[0]), ok, out);
      FIXFilCloseAll();
      const auto made = fixtest::newFiles(before, fixtest::filesBelow(dir));
      switch (c.outcome) {
        case Outcome::Refused:
          EXPECT_TRUE(FIXErrCode == 66 || (FIXErrCode == 86 && FIXErrNumber == 8066))
              << int(FIXErrCode) << " " << FIXErrNumber << " " << status();
          EXPECT_EQ(made, std::vector<std::string>{});
          break;
        case Outcome::GeometryIts:
        case Outcome::GeometryOther: {
          EXPECT_EQ(FIXErrCode, 0) << status();
          const bool its = c.outcome == Outcome::GeometryIts;
          ASSERT_FALSE(made.empty());
          for (const std::string& v : made) {
            FIXHeader vh;
            FIXHdrRead(vh, path(v));
            EXPECT_EQ(FIXErrCode, 0) << v;
            EXPECT_EQ(vh.ImgXXXX.lo, its ? f.X : 5) << v;  // the sound geometry files are 5 x 4
            EXPECT_EQ(vh.ImgYYYY.lo, its ? f.Y : 4) << v;
            EXPECT_EQ(vh.ImgNofB.lo, made.size() == 1 ? 2 : 1) << v;
            fs::remove(dir / v);
          }
          break;
        }
      }
      for (const std::string& n : c.names) {
        EXPECT_EQ(fixtest::fileBytes(dir / n), bytes) << n;
        fs::remove(dir / n);
      }
    }
  }
}

}  // namespace
