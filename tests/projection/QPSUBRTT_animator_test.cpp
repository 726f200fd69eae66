// The globe animator A.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "projection/QPSUBRTT_vector.h"
#include "rtt_fixture.h"

namespace {

class AnimatorTest : public RttTest {
 protected:
  // Store 0 is the globe source, a 36 x 18 DE grid whose values x + y differ from pixel to pixel.
  // Store 8 is an all-zero 20 x 10 frame, and every written frame takes its size, as the GDAL
  // check at the end of the first test confirms.
  void SetUp() override {
    RttTest::SetUp();
    OPTGeoTarMod = 2;
    load(0, header(36, 18, 1, "DE", -175, -85, 175, 85), [](int64_t x, int64_t y, int64_t) { return float(x + y); });
    load(8, header(20, 10, 1, "DE", -171, -81, 171, 81), [](int64_t, int64_t, int64_t) { return 0.0f; });
  }
  // Collects the directory's files whose names begin with globe_ (rfind at position 0 is a prefix
  // test). The list is sorted, so front and back are the first and the last longitude.
  std::vector<std::string> frames() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
      if (e.path().filename().string().rfind("globe_", 0) == 0) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(AnimatorTest, FramesRunWhileTheAccumulatedLongitudeStaysWithin360) {
  // The copy is taken before the runs so that the end can prove store 0 is left unchanged, byte
  // for byte.
  const ImageMatrix before = RMMat[0];
  const struct {
    int32_t steps, limited;
    size_t count;
    const char* last;
  } cases[] = {{11, 11, 11, "globe_32727.tif"}, {13, 13, 14, "globe_36000.tif"}, {1, 2, 3, "globe_36000.tif"}};
  for (const auto& c : cases) {
    // The previous case's frames are removed so that each count sees only this run's files.
    for (const auto& f : frames()) std::filesystem::remove(dir / f);
    // Format 5 goes in and comes back as 0, the format whose frames are written as .tif.
    int32_t n = c.steps, format = 5;
    SUBRttAnimator(RMMat[0], 0, n, format, program(kRttIdentity), (dir / "globe.tif").string(), 1);
    ASSERT_EQ(FIXErrCode, 0) << c.steps;
    EXPECT_EQ(n, c.limited);
    EXPECT_EQ(format, 0);
    const auto names = frames();
    ASSERT_EQ(names.size(), c.count) << c.steps;
    EXPECT_EQ(names.front(), "globe_00000.tif");
    EXPECT_EQ(names.back(), c.last);
  }
  // The log opens with the generator line and ends with an empty one.
  EXPECT_EQ(hf.text1.log.front(), "GENERATOR ...");
  EXPECT_EQ(hf.text1.log.back(), "");
  EXPECT_TRUE(logged("Projection engine A: Vektorenbild ohne Fehler generiert."));
  EXPECT_EQ(status(), "Projection engine/Animator, Anwenderprogramm: Fertig.");
  // Stores 26 and 27 are shown while the animator runs, 27 first and then 26, and both are freed
  // again at the end.
  EXPECT_EQ(RMOccupied[26], 0);
  EXPECT_EQ(RMOccupied[27], 0);
  EXPECT_TRUE(RMMat[0].sameShape(before));
  EXPECT_EQ(std::memcmp(RMMat[0].data(), before.data(), sizeof(float) * size_t(before.size())), 0);
  ASSERT_GE(hf.shownStores.size(), 2u);
  EXPECT_EQ(hf.shownStores[0], std::make_pair(27, true));
  EXPECT_EQ(hf.shownStores[1], std::make_pair(26, true));

  // GDAL reads every frame with the frame's size.
  const std::string out = python(
      "import glob, os, sys\nfrom osgeo import gdal\n"
      "for f in sorted(glob.glob(os.path.join(glob.escape(sys.argv[1]), 'globe_*.tif'))):\n"
      "    d = gdal.Open(f)\n    print(d.RasterXSize, d.RasterYSize)\n",
      {dir.string()});
  // Only the last case's three frames remain in the directory, so exactly three size pairs are
  // read.
  std::istringstream in(out);
  int w = 0, h = 0, read = 0;
  while (in >> w >> h) {
    EXPECT_EQ(w, 20);
    EXPECT_EQ(h, 10);
    ++read;
  }
  EXPECT_EQ(read, 3) << out;
}

TEST_F(AnimatorTest, LongitudeDisplayUsesAPointAndFixFramesCarryTheFrameHeader) {
  int32_t n = 11, format = 2;
  // The output path has no extension and format 2 is used, so .fix frames are written. The second
  // frame's name and its logged longitude both come from 360/11 = 32.727: it is written as 03273
  // in hundredths and as 032.73 with a point.
  SUBRttAnimator(RMMat[0], 0, n, format, program(kRttIdentity), (dir / "globe").string(), 1);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_TRUE(std::find(hf.text1.log.begin(), hf.text1.log.end(), "LONGITUDE 032.73") != hf.text1.log.end());
  const auto names = frames();
  ASSERT_EQ(names.size(), 11u);
  EXPECT_EQ(names[1], "globe_03273.fix");
  FIXHeader h;
  // A frame's header carries the width and the south-west corner of the frame store 8.
  FIXHdrRead(h, (dir / names[3]).string());
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(h.ImgXXXX.lo, 20);
  EXPECT_EQ(h.GeoSWPX, RMHeader[8].GeoSWPX);
  // The stem drops only the extension of the last path part, so the dot in maps.old stays.
  EXPECT_EQ(RTTAnimationStem("C:\\maps.old\\globe.bmp"), "C:\\maps.old\\globe");
  EXPECT_EQ(RTTAnimationStem("globe"), "globe");
}

TEST_F(AnimatorTest, FailuresEndTheLoopAndKeepWrittenFrames) {
  int32_t n = 4, format = 0;
  // The directory does not exist, so the first write fails. Stores 26 and 27 are freed on this
  // path too.
  SUBRttAnimator(RMMat[0], 0, n, format, program(kRttIdentity), (dir / "missing" / "globe.tif").string(), 1);
  EXPECT_NE(FIXErrCode, 0);
  EXPECT_EQ(status(), "Projection engine/Animator, Rendern: abgebrochen.");
  EXPECT_EQ(RMOccupied[26], 0);
  EXPECT_EQ(RMOccupied[27], 0);
  // Clears the fault so that the next call starts without this call's code.
  HPClearFault();

  // An empty program file ends the run with code 37 before any frame is written.
  SUBRttAnimator(RMMat[0], 0, n, format, file("e.rta", ""), (dir / "globe.tif").string(), 1);
  EXPECT_EQ(FIXErrCode, 37);
  EXPECT_EQ(status(), "Projection engine/Animator: Datei war leer. Dateiende erreicht.");
  EXPECT_TRUE(frames().empty());

  // Beyond the single range: the conversion fault.
  SUBRttAnimator(RMMat[0], 0, n, format, program({"mov x' 1e20", "mul x' x'", "mov y' y", "exit"}),
                 (dir / "globe.tif").string(), 1);
  // 1e20 squared is 1e40, past the single-precision maximum of about 3.4e38. The first frame
  // therefore already faults, and no file is written.
  EXPECT_EQ(FIXErrCode, 86);
  EXPECT_TRUE(frames().empty());
  HPClearFault();
}

// The main window double that asks for an abort once the first frame is shown.
class AbortAfterFirstFrame : public HFHeadless {
 public:
  // Forwards to the headless window first, then raises the abort signal when store 26 is shown,
  // which in this test happens once the first frame exists.
  void PICShoStore(int32_t& store, bool quiet) override {
    HFHeadless::PICShoStore(store, quiet);
    if (store == 26) FIXAbortSignal = -1;
  }
};

TEST_F(AnimatorTest, AnAbortKeepsTheFramesWritten) {
  AbortAfterFirstFrame window;
  HFInstall(&window);
  int32_t n = 4, format = 0;
  SUBRttAnimator(RMMat[0], 0, n, format, program(kRttIdentity), (dir / "globe.tif").string(), 1);
  EXPECT_EQ(FIXErrCode, 90);
  EXPECT_EQ(window.text2.text(), "Projection engine/Animator, Rendern: abgebrochen.");
  EXPECT_EQ(frames(), std::vector<std::string>{"globe_00000.tif"});
  EXPECT_EQ(RMOccupied[26], 0);
  EXPECT_EQ(RMOccupied[27], 0);
  // Restores the fixture's window and clears the signal so that later tests run without an abort.
  HFInstall(&hf);
  FIXAbortSignal = 0;
}

TEST_F(AnimatorTest, CmykWithBmpShowsTheExportBoxPerFrameAndEndsNormally) {
  FIXHeader cmyk = header(36, 18, 4, "DE", -175, -85, 175, 85);
  cmyk.RadMode = FixStr<8>("CMYK");
  load(0, cmyk, [](int64_t, int64_t, int64_t) { return 10.0f; });
  // Queues three OK answers for the box: two steps of 180 degrees give frames at 0, 180 and 360,
  // one box each.
  h->answerBox("", platform::kIdOK, 3);
  int32_t n = 2, format = 1;
  SUBRttAnimator(RMMat[0], 0, n, format, program(kRttIdentity), (dir / "globe.bmp").string(), 1);
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(h->boxes().size(), 3u);
  EXPECT_TRUE(frames().empty());
  EXPECT_EQ(status(), "Projection engine/Animator, Anwenderprogramm: Fertig.");
}

}  // namespace
