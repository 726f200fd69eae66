// Shared fixture of the transform, enlargement and rotation command tests:
// fresh globals, stores, a scratch folder as the current directory, and
// helpers to build stores, files and control points.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "core/QMSQUEEZ.h"
#include "fixlib/FIXLIB.h"
#include "geometry/QPGEOPAS.h"
#include "geometry/QPSUBGEO_interp.h"
#include "geometry/QPSUBGSV.h"
#include "matlib/MATLIB.h"
#include "platform/headless/gtest.h"
#include "raster/QPSUBRES.h"

namespace geotest {

namespace fs = std::filesystem;

// Builds FIX headers with scaled corner coordinates, and a gtest fixture that gives each geometry
// command test fresh globals, empty stores and control points, a scratch folder as the current
// directory, and bound geometry commands. SetUp resets the globals, installs the headless
// services, sets -9999 as the empty and clear value, clears every store and the point set, then
// creates and enters a folder named after the test before binding the commands. TearDown goes back
// to the starting folder, deletes the scratch folder, unbinds the commands and clears the hooks
// and globals that SetUp or tests set. The helpers fill stores and the point set, read matrix
// files and call Squeeze with throwaway integer arguments.
inline FIXHeader header(int32_t X, int32_t Y, uint8_t B, double swx, double swy, double nex, double ney,
                        const char* type = "SINGLE") {
  FIXHeader h;
  FIXHdrInit(h, X, Y, B, 8, type);
  // Corners are kept as integers in units of 1/10000, rounded to the nearest; e.g. swx = 12.34567
  // gives GeoSWPX = 123457.
  h.GeoSWPX = std::llround(swx * 10000);
  h.GeoSWPY = std::llround(swy * 10000);
  h.GeoNEPX = std::llround(nex * 10000);
  h.GeoNEPY = std::llround(ney * 10000);
  return h;
}

class GeoCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    // An ASSERT in SetUp ends the test at once if the globals cannot be set up.
    ASSERT_TRUE(DINIInitGlobals());
    HFInstall(&hf);
    GLBBandEmpty.fill(-9999.0f);
    FIXClearValue = -9999.0f;
    OPTGeoTarMod = 1;
    OPTMatAriTyp = 1;
    GSVInversion = nullptr;
    GEOInterpolationReset();
    GLBTestGeneration = 0;
    FIXErrCode = 0;
    MATErrCode = 0;
    MatZeros(GEOMaxPoints, 5, GEOPointSet);
    GEOPointCount = GEOBaseCount = 0;
    // Every store is emptied, marked free (0) and given a blank header, so no test sees a store
    // left by an earlier one.
    for (int k = 0; k < RMStoreCount; ++k) {
      RMMat[static_cast<size_t>(k)].shrink();
      RMOccupied[static_cast<size_t>(k)] = 0;
      RMHeader[static_cast<size_t>(k)] = FIXHeader{};
    }
    home = fs::current_path();
    // One folder per test name; it is removed first so files from an earlier run cannot be picked
    // up.
    dir = home / ("geocmd_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Commands that write relative file names now write into the scratch folder.
    fs::current_path(dir);
    geometryBindCommands();
  }
  void TearDown() override {
    // The current directory goes back home before the scratch folder is removed, so the folder is
    // not in use while it is deleted.
    fs::current_path(home);
    fs::remove_all(dir);
    CMDUnbindAll();
    DINIRegisterStep("MatZeros", nullptr);
    RESGeoInterpolateHook = nullptr;
    GSVInversion = nullptr;
    HFInstall(nullptr);
    FIXClearValue = 0.0f;
    OPTGeoTarMod = 0;
    GLBTestGeneration = 0;
    FIXFilCloseAll();
    GTMounted[2] = 0;
    GTFileName[2].clear();
    CMDExtraPar1 = 0;
  }
  // Store k: X x Y x B, corners as given, value f(x, y, b) everywhere (margin included).
  template <class F>
  void store(int k, int32_t X, int32_t Y, uint8_t B, double swx, double swy, double nex, double ney, F f) {
    RMHeader[static_cast<size_t>(k)] = header(X, Y, B, swx, swy, nex, ney);
    // -1 marks the store as occupied; SetUp uses 0 for a free one.
    RMOccupied[static_cast<size_t>(k)] = -1;
    ImageMatrix& m = RMMat[static_cast<size_t>(k)];
    m.redimImage(X, Y, B);
    // Bands are 1-based, and x and y run from xlo to xhi and ylo to yhi, so the margin gets f's
    // values too.
    for (int64_t b = 1; b <= B; ++b)
      for (int64_t y = m.ylo(); y <= m.yhi(); ++y)
        for (int64_t x = m.xlo(); x <= m.xhi(); ++x) m.at(x, y, b) = f(x, y, b);
  }
  // Control points and base points, rows (PASSX, PASSY, BASEX, BASEY); the
  // base side may be shorter.
  void points(const std::vector<std::vector<double>>& rows, int32_t bases = -1) {
    MatZeros(GEOMaxPoints, 5, GEOPointSet);
    for (size_t i = 0; i < rows.size(); ++i)
      for (int k = 0; k < 4; ++k) GEOPointSet(static_cast<int32_t>(i + 1), k + 2) = rows[i][static_cast<size_t>(k)];
    GEOPointCount = static_cast<int32_t>(rows.size());
    // A negative bases, the default, makes every row a base point as well.
    GEOBaseCount = bases < 0 ? GEOPointCount : bases;
  }
  // A matrix file's content with its comment and user values.
  struct MatFile {
    MATMatrix m;
    std::string comment;
    double u1 = 0, u2 = 0;
  };
  static MatFile readMat(const std::string& name) {
    MatFile f;
    // Cleared first so an error left by earlier code does not fail this read.
    MATErrCode = 0;
    MatRead(name, f.comment, f.u1, f.u2, f.m);
    EXPECT_EQ(MATErrCode, 0) << name;
    return f;
  }
  std::string status() const { return hf.text2.text(); }
  bool logged(const std::string& t) const {
    // Unlike status(), which gives only the current text, this searches every message logged so
    // far for an exact match.
    for (const std::string& s : hf.text2.log)
      if (s == t) return true;
    return false;
  }
  static void squeeze(std::string name, std::string type, int32_t i1, double r1 = 0, double r2 = 0,
                      std::string s1 = "", std::string s2 = "") {
    // The three extra integer arguments Squeeze takes are zero in and ignored out.
    int32_t i2 = 0, i3 = 0, i4 = 0;
    Squeeze(name, type, i1, i2, i3, i4, r1, r2, s1, s2);
  }

  platform::headless::ScopedHeadless h;
  HFHeadless hf;
  fs::path home, dir;
};

}  // namespace geotest
