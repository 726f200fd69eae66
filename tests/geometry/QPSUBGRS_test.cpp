// Resampling of stores and of large images, and the large-image memory test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "core/QMSQUEEZ.h"
#include "fixlib/FIXLIB.h"
#include "geometry/QPGEOPAS.h"
#include "geometry/QPSUBGEO_interp.h"
#include "geometry/QPSUBGRS.h"
#include "platform/dialogs.h"
#include "platform/headless/gtest.h"
#include "platform/locale.h"
#include "platform/filewrite.h"
#include "raster/QPSUBRES.h"
#include "tests/fixlib/kill_during_write.h"
#include "tests/judge.h"

namespace {

using platform::kIdCancel;
using platform::kIdNo;
using platform::kIdOK;
using platform::kIdYes;

// Builds an n x 1 column with 1-based rows. {1, 0, 0, 0} is the Helmert vector the tests use as
// the identity.
MATMatrix column(std::vector<double> v) {
  MATMatrix m(static_cast<int32_t>(v.size()), 1);
  for (size_t k = 0; k < v.size(); ++k) m(static_cast<int32_t>(k + 1), 1) = v[k];
  return m;
}
const MATMatrix kHelmertIdentity = column({1, 0, 0, 0});

// Corners are stored as integers in 1/10000 units: 60.0 becomes 600000 and -10 becomes -100000.
// This matches the GeoScaX of 10000 checked below.
FIXHeader grsTHeader(int32_t X, int32_t Y, uint8_t B, double swx, double swy, double nex, double ney,
                 const char* type = "SINGLE") {
  FIXHeader h;
  FIXHdrInit(h, X, Y, B, 8, type);
  h.GeoSWPX = std::llround(swx * 10000);
  h.GeoSWPY = std::llround(swy * 10000);
  h.GeoNEPX = std::llround(nex * 10000);
  h.GeoNEPY = std::llround(ney * 10000);
  return h;
}

class Resample : public ::testing::Test {
 protected:
  void SetUp() override {
    HFInstall(&hf);
    // The band-empty value and the clear value are both -9999, so target cells with no source
    // pixel read -9999.
    GLBBandEmpty.fill(-9999.0f);
    FIXClearValue = -9999.0f;
    OPTGeoTarMod = 1;
    GEOInterpolationReset();
    GLBTestGeneration = 0;
    FIXErrCode = 0;
    for (int k = 0; k < RMStoreCount; ++k) {
      RMMat[static_cast<size_t>(k)].shrink();
      RMOccupied[static_cast<size_t>(k)] = 0;
      // Default headers, so comparisons against a saved header start from a known state.
      RMHeader[static_cast<size_t>(k)] = FIXHeader{};
    }
  }
  void TearDown() override {
    HFInstall(nullptr);
    FIXClearValue = 0.0f;
    OPTGeoTarMod = 0;
    // The large-image runs use file slot 2. Closing files and clearing that slot keeps one test's
    // handle out of the next.
    FIXFilCloseAll();
    GTMounted[2] = 0;
    GTFileName[2].clear();
  }
  // Store k: X x Y x B, corners as given, value f(x, y, b) everywhere (margin included).
  template <class F>
  void store(int k, int32_t X, int32_t Y, uint8_t B, double swx, double swy, double nex, double ney, F f) {
    RMHeader[static_cast<size_t>(k)] = grsTHeader(X, Y, B, swx, swy, nex, ney);
    RMOccupied[static_cast<size_t>(k)] = -1;
    ImageMatrix& m = RMMat[static_cast<size_t>(k)];
    m.redimImage(X, Y, B);
    for (int64_t b = 1; b <= B; ++b)
      for (int64_t y = m.ylo(); y <= m.yhi(); ++y)
        for (int64_t x = m.xlo(); x <= m.xhi(); ++x) m.at(x, y, b) = f(x, y, b);
  }
  // The key chooses the transformation named in status and log, for example "HELME" gives
  // "Helmerttransformation".
  void run(int32_t mode, const MATMatrix& fwd, const MATMatrix& inv, const std::string& key = "HELME") {
    SUBGrsResample(RMMat[4], 4, RMMat[0], 0, fwd, inv, mode, key);
    lastMode = mode;
  }
  std::string status() const { return hf.text2.text(); }
  bool logged(const std::string& t) const {
    for (const std::string& s : hf.text2.log)
      if (s == t) return true;
    return false;
  }

  platform::headless::ScopedHeadless h;
  HFHeadless hf;
  int32_t lastMode = 0;
};

// Each cell gets its own value, for example (3, 2, band 1) = 10203, so a copied pixel shows
// exactly where it came from.
float grsTRamp(int64_t x, int64_t y, int64_t b) { return float(x + 100 * y + 10000 * b); }

TEST_F(Resample, IdentityInAutomaticModeWidensTheTargetByTenPixelsAndCopiesTheSource) {
  store(4, 60, 50, 2, 1, 1, 60, 50, grsTRamp);
  run(1, kHelmertIdentity, kHelmertIdentity);
  ASSERT_EQ(FIXErrCode, 0);
  const FIXHeader& t = RMHeader[0];
  // Automatic mode spans geo -10..70 by -10..60. 70 - (-10) + 1 = 81 columns and 60 - (-10) + 1 =
  // 71 rows.
  EXPECT_EQ(t.ImgXXXX.lo, 81);
  EXPECT_EQ(t.ImgYYYY.lo, 71);
  EXPECT_EQ(t.GeoSWPX, -10 * 10000);
  EXPECT_EQ(t.GeoSWPY, -10 * 10000);
  EXPECT_EQ(t.GeoNEPX, 70 * 10000);
  EXPECT_EQ(t.GeoNEPY, 60 * 10000);
  EXPECT_EQ(t.GeoType.str(), "WEAK TAR");
  EXPECT_EQ(t.GeoNUni.trimmed(), "E");
  EXPECT_EQ(t.GeoScaX, 10000);
  EXPECT_EQ(t.GeoScaY, 10000);
  EXPECT_EQ(t.ImgNofB.lo, 2);
  EXPECT_EQ(RMOccupied[0], -1);
  const ImageMatrix& m = RMMat[0];
  ASSERT_EQ(m.xhi(), 81 + 16);
  ASSERT_EQ(m.yhi(), 71 + 16);
  for (int64_t b = 1; b <= 2; ++b)
    for (int64_t j = m.ylo(); j <= m.yhi(); ++j)
      for (int64_t i = m.xlo(); i <= m.xhi(); ++i) {
        // Target pixel 1 lies at geo -10, which is source pixel -10, so the offset is 11.
        const int64_t sx = i - 11, sy = j - 11;
        // Nearest neighbour copies from the source's whole array, margin included (1 - 16 = -15 up
        // to 60 + 16 = 76). Any target cell mapping outside that range gets -9999.
        const bool inside = sx >= -15 && sx <= 76 && sy >= -15 && sy <= 66;
        ASSERT_EQ(m.at(i, j, b), inside ? grsTRamp(sx, sy, b) : -9999.0f) << i << ", " << j;
      }
  EXPECT_EQ(status(), "Helmerttransformation: Fertig.");
  EXPECT_EQ(GEOPixelVector.lbound, 1);
  EXPECT_EQ(GEOPixelVector.ubound(), 1);
  EXPECT_TRUE(logged("Helmerttransformation, nächster Nachbar: Adresse 0"));
}

TEST_F(Resample, InterpolatingModesKeepThreePixelsInsideTheSourceArray) {
  store(4, 60, 50, 1, 1, 1, 60, 50, grsTRamp);
  for (int32_t mode : {2, 3, 4}) {
    run(mode, kHelmertIdentity, kHelmertIdentity, "unknown");
    ASSERT_EQ(FIXErrCode, 0);
    const ImageMatrix& m = RMMat[0];
    for (int64_t j = 1; j <= RMHeader[0].ImgYYYY.lo; ++j)
      for (int64_t i = 1; i <= RMHeader[0].ImgXXXX.lo; ++i) {
        const double sx = i - 11, sy = j - 11;  // source position
        // Interpolation needs three pixels of array on each side: -15 + 3 = -12 and 76 - 3 = 73.
        const bool inside = sx > -12 && sx < 73 && sy > -12 && sy < 63;
        if (!inside) {
          ASSERT_EQ(m.at(i, j, 1), -9999.0f);
          continue;
        }
        // The sample position is shifted by (+0.0003, -0.0002) and rounded to 1e-4. Interpolation
        // on a linear ramp is exact, so for sx = sy = 5 the result is 5.0003 + 100 · 4.9998 +
        // 10000 = 10504.9803.
        const double qx = std::nearbyint((sx + 0.0003) * 1e4) / 1e4, qy = std::nearbyint((sy - 0.0002) * 1e4) / 1e4;
        ASSERT_NEAR(m.at(i, j, 1), qx + 100 * qy + 10000, 2e-3) << mode << ": " << i << ", " << j;
      }
    EXPECT_TRUE(logged("Helmerttransformation, " + GEOInterpolationNames[size_t(mode - 1)] + ": Adresse 20"));
  }
  // The mode is taken by reference and clamped into 1..4: 0 becomes 1 and 9 becomes 4.
  int32_t mode = 0;
  SUBGrsResample(RMMat[4], 4, RMMat[0], 0, kHelmertIdentity, kHelmertIdentity, mode, "HELME");
  EXPECT_EQ(mode, 1);
  mode = 9;
  SUBGrsResample(RMMat[4], 4, RMMat[0], 0, kHelmertIdentity, kHelmertIdentity, mode, "HELME");
  EXPECT_EQ(mode, 4);
}

TEST_F(Resample, SizeRefusalsRestoreTheTargetHeader) {
  store(4, 10, 10, 1, 1, 1, 10, 10, grsTRamp);
  store(0, 5, 5, 1, 3, 3, 7, 7, grsTRamp);
  const FIXHeader before = RMHeader[0];
  const MATMatrix scale25 = column({25, 0, 0, 0});
  h->answerBox(platform::headless::BoxAnswer{"", "zwanzigfache", kIdOK});
  // A scale of 25 makes the target more than twenty times the source. The command refuses with 74,
  // restores the header and leaves the 5 x 5 matrix (xhi 21).
  run(1, scale25, kHelmertIdentity);
  EXPECT_EQ(FIXErrCode, 74);
  ASSERT_EQ(h->boxes().size(), 1u);
  EXPECT_EQ(h->boxes()[0].prompt,
            "Zielbild überschreitet zwanzigfache Quellbildgröße. Transformation wird abgelehnt.");
  EXPECT_EQ(RMHeader[0], before);
  EXPECT_EQ(RMMat[0].xhi(), 5 + 16);

  // Beyond 262144 pixels per side (outer limit lifted).
  GEOMaxOuterPixels = 10000000;
  store(4, 10000, 2, 1, 1, 1, 10000, 2, grsTRamp);
  h->answerBox(platform::headless::BoxAnswer{"", "maximal", kIdOK});
  FIXErrCode = 0;
  run(1, column({30, 0, 0, 0}), kHelmertIdentity);
  EXPECT_EQ(FIXErrCode, 74);
  ASSERT_EQ(h->boxes().size(), 2u);
  EXPECT_EQ(h->boxes()[1].prompt, "Zielbild überschreitet maximal zulässige Bildgröße (262144/262144)");
  EXPECT_EQ(RMHeader[0], before);
}

TEST_F(Resample, RefusedInputsLeaveTheTargetAlone) {
  store(4, 10, 10, 1, 1, 1, 10, 10, grsTRamp);
  store(0, 5, 5, 1, 3, 3, 7, 7, grsTRamp);
  const FIXHeader before = RMHeader[0];
  // A vector of the wrong size: status only, error byte unchanged.
  FIXErrCode = 33;
  // Helmert takes four coefficients, so six are refused.
  run(1, column({1, 0, 0, 0, 0, 0}), kHelmertIdentity, "HELME");
  EXPECT_EQ(status(), "Helmerttransformation:Koeffizientenmatrix falsch dimensioniert");
  EXPECT_EQ(FIXErrCode, 33);
  // For affine, a six-element forward vector with a three-element inverse is refused as well.
  run(2, column({1, 0, 0, 0, 1, 0}), column({1, 0, 0}), "affine");
  EXPECT_EQ(status(), "Affintransformation:Koeffizientenmatrix falsch dimensioniert");
  EXPECT_EQ(RMHeader[0], before);
  // Store 8 empty in mode 2: the box, then 79.
  OPTGeoTarMod = 2;
  FIXErrCode = 0;
  h->answerBox(platform::headless::BoxAnswer{"", "Sekundäroperator", kIdOK});
  run(1, kHelmertIdentity, kHelmertIdentity);
  EXPECT_EQ(FIXErrCode, 79);
  EXPECT_EQ(h->boxes().back().prompt,
            "Sekundäroperator, dem die Zielkoordinaten entnommen werden sollen, leer. Evtl. Option OPTGeoTarMod "
            "ändern. ");
  EXPECT_EQ(RMHeader[0], before);
  EXPECT_EQ(RMMat[0].xhi(), 5 + 16);
}

TEST_F(Resample, RunTimeFaultsEndWith86) {
  struct Case {
    const char* what;
    int32_t X, Y;
    MATMatrix fwd, inv;
  } cases[] = {
      {"one pixel", 1, 1, kHelmertIdentity, kHelmertIdentity},
      {"NaN forward", 10, 10, column({std::nan(""), 0, 0, 0}), kHelmertIdentity},
      {"NaN inverse", 10, 10, kHelmertIdentity, column({1, std::nan(""), 0, 0})},
  };
  // Mode 2 is used for each case, and each case must end with 86.
  for (const Case& c : cases) {
    store(4, c.X, c.Y, 1, 1, 1, c.X, c.Y, grsTRamp);
    FIXErrCode = 0;
    run(2, c.fwd, c.inv);
    EXPECT_EQ(FIXErrCode, 86) << c.what;
  }
}

TEST_F(Resample, SecondaryOperandAndChosenFileFixTheTarget) {
  store(4, 20, 20, 1, 1, 1, 20, 20, grsTRamp);
  store(8, 8, 6, 3, 5, 7, 12, 12, grsTRamp);
  RMHeader[8].GeoType = "UTM";
  OPTGeoTarMod = 2;
  run(1, kHelmertIdentity, kHelmertIdentity);
  ASSERT_EQ(FIXErrCode, 0);
  // Mode 2 takes size, geo type and corners from store 8 and everything else from the source.
  // Store 8 spans 5..12 by 7..12 in 8 x 6 pixels, so target (1, 1) is source (5, 7) and (8, 6) is
  // source (12, 12).
  FIXHeader want = RMHeader[4];
  want.ImgXXXX = RMHeader[8].ImgXXXX;
  want.ImgYYYY = RMHeader[8].ImgYYYY;
  want.GeoType = "UTM";
  want.GeoSWPX = RMHeader[8].GeoSWPX;
  want.GeoSWPY = RMHeader[8].GeoSWPY;
  want.GeoNEPX = RMHeader[8].GeoNEPX;
  want.GeoNEPY = RMHeader[8].GeoNEPY;
  EXPECT_EQ(RMHeader[0], want);
  EXPECT_EQ(RMMat[0].bhi(), 1);
  EXPECT_EQ(RMMat[0].at(1, 1, 1), grsTRamp(5, 7, 1));
  EXPECT_EQ(RMMat[0].at(8, 6, 1), grsTRamp(12, 12, 1));

  // Mode 3: an unreadable file, No (ask again), then a readable one.
  OPTGeoTarMod = 3;
  const std::string file = "grs_target.fix";
  FIXHeader fh = grsTHeader(4, 4, 1, 2, 2, 5, 5);
  ImageMatrix fm;
  fm.redimImage(4, 4, 1);
  // Only this file's header is used: its corners 2..5 put source (2, 2) at target (1, 1).
  FIXMatWrite(fh, fm, file);
  // The first open names a missing file. The Yes/No/Cancel box is answered No, which asks again,
  // and the second open gives the real file. That makes two dialogs.
  h->answerOpen("grs_missing.fix");
  h->answerBox("Fehlermitteilung", kIdNo);
  h->answerOpen(file);
  run(1, kHelmertIdentity, kHelmertIdentity);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(RMHeader[0].ImgXXXX.lo, 4);
  EXPECT_EQ(RMMat[0].at(1, 1, 1), grsTRamp(2, 2, 1));
  ASSERT_EQ(h->dialogs().size(), 2u);
  EXPECT_EQ(h->dialogs()[0].request.title, "Datei mit Zielkoordinatensystem");
  EXPECT_EQ(h->dialogs()[0].request.filter.rfind("Fixbilder|*.fix", 0), 0u);
  const platform::headless::BoxRecord& box = h->boxes().back();
  EXPECT_EQ(box.title, "Fehlermitteilung");
  EXPECT_EQ(box.buttons, platform::kMbYesNoCancel);
  EXPECT_EQ(box.prompt.rfind("Ziel-Geokoordinaten aus Datei grs_missing.fix nicht lesbar.\r\n\r\nFehlercode: ", 0),
            0u);
  EXPECT_NE(box.prompt.find(")\r\n\r\nFunktion abbrechen?"), std::string::npos);
  // Yes ends with 90 and leaves the target alone.
  const FIXHeader before = RMHeader[0];
  // The next open dialog is cancelled, and the error box that follows is answered Yes.
  h->cancelDialog();
  h->answerBox("Fehlermitteilung", kIdYes);
  run(1, kHelmertIdentity, kHelmertIdentity);
  EXPECT_EQ(FIXErrCode, 90);
  EXPECT_EQ(RMHeader[0], before);
  std::remove(file.c_str());
}

TEST_F(Resample, ATargetThatCannotBeMadeReportsTheClearCode) {
  store(4, 10, 10, 1, 1, 1, 10, 10, grsTRamp);
  store(8, 4, 4, 1, 1, 1, 4, 4, grsTRamp);
  // Store 8 claims 262144 x 262144 pixels, so making the target fails with code 59, which the
  // status reports.
  RMHeader[8].ImgXXXX.lo = 262144;
  RMHeader[8].ImgYYYY.lo = 262144;
  RMHeader[4].ImgNofB.lo = 1;
  OPTGeoTarMod = 2;
  run(1, kHelmertIdentity, kHelmertIdentity);
  EXPECT_EQ(FIXErrCode, 59);
  EXPECT_EQ(status(), "Fehler bei Zielbildinitialisierung, Code 59");
}

TEST_F(Resample, AbortKeepsTheNewHeaderAndTheRowsDone) {
  store(4, 60, 50, 1, 1, 1, 60, 50, grsTRamp);
  // A first run counts the event polls; the mapping polls at rows 0, 20, 40,
  // 60 and 80 of the 81 x 71 target, the target's clearing before.
  const int64_t before = h->doEventsCalls();
  run(1, kHelmertIdentity, kHelmertIdentity);
  const int64_t polls = h->doEventsCalls() - before;
  // The last five polls belong to the mapping, so count minus 3 is the poll at row 20. Rows up to
  // 20 are mapped and row 21 still holds -9999, where (20, 20) shows source (9, 9).
  h->onDoEvents(static_cast<int>(polls - 3), [] { FIXAbortSignal = -1; });  // at row 20
  run(1, kHelmertIdentity, kHelmertIdentity);
  EXPECT_EQ(FIXErrCode, 90);
  EXPECT_EQ(RMHeader[0].ImgXXXX.lo, 81);
  EXPECT_EQ(RMMat[0].at(20, 20, 1), grsTRamp(9, 9, 1));
  EXPECT_EQ(RMMat[0].at(20, 21, 1), -9999.0f);
}

// ---- outside judges --------------------------------------------------------------

// The source and target interiors and the inverse mapping go to numpy, scipy
// and gdalwarp; the script prints the largest difference on the compared pixels.
TEST_F(Resample, AgreesWithGdalwarpScipyAndTheClosedForms) {
  QUOREL_NEED_JUDGES(.python = {"numpy", "osgeo.gdal", "scipy.ndimage"}, .tools = {"gdalwarp"});
  const int32_t X = 70, Y = 55;
  // Pixel sizes 2 by 3 and corners away from the origin test the geo-to-pixel conversion as well
  // as the mapping.
  const double px = 2, py = 3, swx = 1000, swy = 2000;
  store(4, X, Y, 1, swx, swy, swx + px * (X - 1), swy + py * (Y - 1), [](int64_t x, int64_t y, int64_t) {
    if (x < 1 || y < 1 || x > 70 || y > 55) return -9999.0f;  // the dispatcher's margin
    return float(3 * x + 2 * y + 4 * std::sin(x / 5.0) * std::cos(y / 7.0));
  });
  // Source geo = inverse(target geo): a 10 degree rotation with scale 1/1.15.
  const double a = 10 * 3.14159265358979 / 180, s = 1 / 1.15;
  const double c1 = s * std::cos(a), c2 = -s * std::sin(a), c4 = s * std::sin(a), c5 = s * std::cos(a);
  const double c3 = 37.5, c6 = -21.25;
  const MATMatrix inv = column({c1, c2, c3, c4, c5, c6});
  const double det = c1 * c5 - c2 * c4;
  // fwd inverts the 2 x 2 part of inv and carries the shift through it, so fwd(u) = F · (u - (c3,
  // c6)) exactly undoes inv.
  const double f1 = c5 / det, f2 = -c2 / det, f4 = -c4 / det, f5 = c1 / det;
  const MATMatrix fwd = column({f1, f2, -(f1 * c3 + f2 * c6), f4, f5, -(f4 * c3 + f5 * c6)});

  // Writes W floats of band 1 for rows 1..H. The row pointer is moved by 1 - xlo so the 16-pixel
  // margin is skipped.
  auto dump = [](const std::string& name, const ImageMatrix& m, int64_t W, int64_t H) {
    std::ofstream f(name, std::ios::binary | std::ios::trunc);
    for (int64_t y = 1; y <= H; ++y) f.write(reinterpret_cast<const char*>(m.row(y, 1) + (1 - m.xlo())), W * 4);
  };
  dump("grs_src.f32", RMMat[4], X, Y);
  // All four modes are dumped. Modes 1, 2 and 4 go to gdalwarp, mode 2 also to scipy, and mode 3
  // to the closed-form cubic weights.
  for (int32_t mode = 1; mode <= 4; ++mode) {
    run(mode, fwd, inv, "AFFIN");
    ASSERT_EQ(FIXErrCode, 0);
    dump("grs_dst" + std::to_string(mode) + ".f32", RMMat[0], RMHeader[0].ImgXXXX.lo, RMHeader[0].ImgYYYY.lo);
  }
  const FIXHeader& t = RMHeader[0];
  std::ostringstream p;
  p.precision(17);
  // 17 digits let the script rebuild the double values exactly.
  p << "X, Y, px, py, swx, swy = " << X << ", " << Y << ", " << px << ", " << py << ", " << swx << ", " << swy
    << "\nTX, TY = " << t.ImgXXXX.lo << ", " << t.ImgYYYY.lo << "\ntsw = (" << fixCur(t.GeoSWPX) << ", "
    << fixCur(t.GeoSWPY) << ")\ntne = (" << fixCur(t.GeoNEPX) << ", " << fixCur(t.GeoNEPY) << ")\ninv = ["
    << c1 << ", " << c2 << ", " << c3 << ", " << c4 << ", " << c5 << ", " << c6 << "]\n";
  // The script maps each target pixel back to a source position. Pixels at least 4 inside the
  // source are compared with the references, and pixels more than 4 outside must hold -9999.
  p << R"PY(
import os, subprocess, sys
import numpy as np
from osgeo import gdal
from scipy import ndimage
src = np.fromfile("grs_src.f32", dtype=np.float32).reshape(Y, X)
tpx = (tne[0] - tsw[0]) / (TX - 1); tpy = (tne[1] - tsw[1]) / (TY - 1)
i, j = np.meshgrid(np.arange(1, TX + 1), np.arange(1, TY + 1))
gx = tsw[0] + (i - 1) * tpx; gy = tsw[1] + (j - 1) * tpy
ux = inv[0] * gx + inv[1] * gy + inv[2]; uy = inv[3] * gx + inv[4] * gy + inv[5]
sx = (ux - swx) / px + 1; sy = (uy - swy) / py + 1
inner = (sx >= 4) & (sx <= X - 3) & (sy >= 4) & (sy <= Y - 3)
outer = (sx < -4) | (sx > X + 4) | (sy < -4) | (sy > Y + 4)
# Forward affine (target geo from source geo) for GDAL's source geotransform.
A = np.array([[inv[0], inv[1]], [inv[3], inv[4]]]); Ai = np.linalg.inv(A)
def warp(mode, resampling, shift):
    # shift (dx, dy) in source pixels: the program samples at x + dx, y + dy (rows up).
    # GDAL picks its kernel scale from the whole windows; XSCALE/YSCALE 1 keep
    # the plain 2 x 2 and 4 x 4 kernels of an enlargement.
    ox = swx - px / 2 - shift[0] * px; oy = swy + (Y - 1) * py + py / 2 + shift[1] * py * -1
    # source pixel (col, row) -> source geo: (ox + col px, oy - row py); then geo -> target geo.
    sgt = np.array([[px, 0], [0, -py]]); M = Ai @ sgt
    o = Ai @ np.array([ox - inv[2], oy - inv[5]])
    drv = gdal.GetDriverByName("GTiff")
    ds = drv.Create("grs_src.tif", X, Y, 1, gdal.GDT_Float32)
    ds.SetGeoTransform((o[0], M[0, 0], M[0, 1], o[1], M[1, 0], M[1, 1]))
    b = ds.GetRasterBand(1); b.SetNoDataValue(-9999); b.WriteArray(src[::-1]); ds = None
    te = [tsw[0] - tpx / 2, tsw[1] - tpy / 2, tne[0] + tpx / 2, tne[1] + tpy / 2]
    subprocess.run(["gdalwarp", "-q", "-overwrite", "-et", "0", "-r", resampling, "-te"] + [repr(v) for v in te] +
                   ["-ts", str(TX), str(TY), "-wo", "XSCALE=1", "-wo", "YSCALE=1", "-dstnodata", "-9999", "-ot", "Float32", "grs_src.tif", "grs_dst.tif"],
                   check=True)
    out = gdal.Open("grs_dst.tif").ReadAsArray()[::-1]
    os.remove("grs_src.tif"); os.remove("grs_dst.tif")
    return out
worst = 0.0
def judge(name, ours, ref, where):
    global worst
    d = np.abs(ours[where].astype(np.float64) - ref[where].astype(np.float64))
    m = float(d.max()) if d.size else 0.0
    worst = max(worst, m)
    print(name, "count", int(where.sum()), "max", m)
q = lambda v: np.rint(v * 1e4) / 1e4
for mode, res in ((1, "near"), (2, "bilinear"), (4, "cubic")):
    ours = np.fromfile("grs_dst%d.f32" % mode, dtype=np.float32).reshape(TY, TX)
    shift = (0, 0) if mode == 1 else (0.0003, -0.0002)
    ref = warp(mode, res, shift)
    judge("gdal%d" % mode, ours, ref, inner)
    judge("empty%d" % mode, ours, np.full_like(ours, -9999), outer)
# Bilinear against scipy, bicubic against the closed-form Lagrange weights, at the shifted grid positions.
qx = q(sx + 0.0003); qy = q(sy - 0.0002)
ours2 = np.fromfile("grs_dst2.f32", dtype=np.float32).reshape(TY, TX)
ref2 = ndimage.map_coordinates(src.astype(np.float64), [qy - 1, qx - 1], order=1, mode="nearest")
judge("scipy2", ours2, ref2, inner)
ours3 = np.fromfile("grs_dst3.f32", dtype=np.float32).reshape(TY, TX)
fx = np.floor(qx); fy = np.floor(qy); ax = qx - fx; ay = qy - fy
def w(t):
    return [-t * (t - 1) * (t - 2) / 6, (t + 1) * (t - 1) * (t - 2) / 2, -(t + 1) * t * (t - 2) / 2, (t + 1) * t * (t - 1) / 6]
wx = w(ax); wy = w(ay); ref3 = np.zeros_like(qx)
ix = np.clip(fx.astype(int) - 1, 1, X - 3); iy = np.clip(fy.astype(int) - 1, 1, Y - 3)
for dy in range(4):
    for dx in range(4):
        ref3 += wy[dy] * wx[dx] * src[iy - 1 + dy, ix - 1 + dx]
judge("closed3", ours3, ref3, inner)
print("WORST", worst)
)PY";
  const judge::Verdict v = judge::python(p.str());
  // The dumped files are removed before the assertions, so a failed assertion does not leave them
  // behind.
  for (int mode = 1; mode <= 4; ++mode) std::remove(("grs_dst" + std::to_string(mode) + ".f32").c_str());
  std::remove("grs_src.f32");
  ASSERT_TRUE(v.answered());
  const std::string& out = v.out;
  const size_t at = out.find("WORST ");
  ASSERT_NE(at, std::string::npos) << out;
  EXPECT_LE(std::stod(out.substr(at + 6)), 1e-3) << out;
  // No judged region may be empty, or its "max 0" would prove nothing.
  EXPECT_EQ(out.find("count 0 "), std::string::npos) << out;
}

// ---- large images ----------------------------------------------------------------

class Large : public Resample {
 protected:
  // A BYTE Fix file X x Y x B with value f(x, y, b) in 1..X, 1..Y.
  template <class F>
  static void byteFile(const std::string& name, int32_t X, int32_t Y, uint8_t B, F f) {
    FIXHeader hd = grsTHeader(X, Y, B, 1, 1, X, Y, "BYTE");
    ByteMatrix m;
    // The margin stays 0, and only 1..X by 1..Y is written.
    m.redim(-15, X + 16, -15, Y + 16, 1, B, 0);
    for (int64_t b = 1; b <= B; ++b)
      for (int64_t y = 1; y <= Y; ++y)
        for (int64_t x = 1; x <= X; ++x) m.at(x, y, b) = f(x, y, b);
    FIXBytWrite(hd, m, name);
    ASSERT_EQ(FIXErrCode, 0);
  }
  // Wraps modulo 256: (60, 50, band 2) = 260, stored as 4.
  static uint8_t tone(int64_t x, int64_t y, int64_t b) { return uint8_t(x + 2 * y + 50 * b); }
  void TearDown() override {
    for (const char* f : {"grs_large_src.fix", "grs_large_dst.fix", "grs_large_hdr.fix"}) std::remove(f);
    Resample::TearDown();
  }
};

TEST_F(Large, IdentityGivesTheStoreVariantsGridAsAByteFile) {
  byteFile("grs_large_src.fix", 60, 50, 2, tone);
  int32_t method = 1;
  std::vector<std::string> slotNames;  // slot 2 at every event poll of the run
  // Slot 2's file name is recorded at each of the first 40 polls, to show it holds the target
  // block during the run.
  for (int n = 1; n <= 40; ++n) h->onDoEvents(n, [&] { slotNames.push_back(GTFileName[2]); });
  SUBGrsResampleLarge("grs_large_src.fix", "grs_large_dst.fix", kHelmertIdentity, kHelmertIdentity, method, "HELME");
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(status(), "Helmerttransformation/Großbild: Fertig.");
  FIXHeader th;
  ByteMatrix tm;
  FIXBytRead(th, tm, "grs_large_dst.fix");
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(th.ImgXXXX.lo, 81);
  EXPECT_EQ(th.ImgYYYY.lo, 71);
  EXPECT_EQ(th.ImgDTyp.trimmed(), "BYTE");
  EXPECT_EQ(th.GeoSWPX, -10 * 10000);
  EXPECT_EQ(th.GeoNEPY, 60 * 10000);
  EXPECT_EQ(th.GeoType.str(), "WEAK TAR");
  EXPECT_EQ(th.GeoMUni.trimmed(), "MM");
  for (int64_t b = 1; b <= 2; ++b)
    for (int64_t j = 1; j <= 71; ++j)
      for (int64_t i = 1; i <= 81; ++i) {
        const int64_t sx = i - 11, sy = j - 11;
        const bool inside = sx >= 1 && sx <= 60 && sy >= 1 && sy <= 50;
        // Outside the source the file keeps 0, where the store variant gives -9999.
        ASSERT_EQ(tm.at(i, j, b), inside ? tone(sx, sy, b) : 0) << i << ", " << j;
      }
  EXPECT_NE(std::find(slotNames.begin(), slotNames.end(), "<Zielblock des Großbild-Resamplings>"), slotNames.end());
  EXPECT_EQ(GTMounted[2], 0);
  EXPECT_EQ(GTFileName[2], "");
  // After the run the byte buffer is back to size 1, and slot 2 is unmounted and unnamed.
  EXPECT_EQ(GTByteStore[0].size(), 1);
  EXPECT_EQ(GEOPixelVector.ubound(), 1);

  // Bilinear: only 4 < x < X - 3 is interpolated, the rest keeps the file's 0.
  method = 2;
  SUBGrsResampleLarge("grs_large_src.fix", "grs_large_dst.fix", kHelmertIdentity, kHelmertIdentity, method, "xx");
  ASSERT_EQ(FIXErrCode, 0);
  FIXBytRead(th, tm, "grs_large_dst.fix");
  for (int64_t j = 1; j <= 71; ++j)
    for (int64_t i = 1; i <= 81; ++i) {
      const int64_t sx = i - 11, sy = j - 11;
      const bool inner = sx > 4 && sx < 57 && sy > 4 && sy < 47;
      ASSERT_EQ(tm.at(i, j, 1), inner ? tone(sx, sy, 1) : 0) << i << ", " << j;
    }
  EXPECT_TRUE(logged("Helmerttransformation, bilinear/Großbild: Adresse 20"));
}

TEST_F(Large, FailuresOfSourceTargetAndGeometry) {
  // Missing and truncated sources.
  int32_t method = 1;
  SUBGrsResampleLarge("grs_large_none.fix", "grs_large_dst.fix", kHelmertIdentity, kHelmertIdentity, method, "H");
  EXPECT_NE(FIXErrCode, 0);
  EXPECT_EQ(status(), "Geometrische Transformation/Großbild: Fehler beim Quellbildlesen");
  byteFile("grs_large_src.fix", 40, 40, 1, tone);
  {
    std::ifstream in("grs_large_src.fix", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // The file is cut to its first 700 bytes, so reading the source fails with 52.
    std::ofstream("grs_large_src.fix", std::ios::binary | std::ios::trunc) << bytes.substr(0, 700);
  }
  SUBGrsResampleLarge("grs_large_src.fix", "grs_large_dst.fix", kHelmertIdentity, kHelmertIdentity, method, "H");
  EXPECT_EQ(FIXErrCode, 52);
  EXPECT_EQ(status(), "Geometrische Transformation/Großbild: Fehler beim Quellbildlesen");

  byteFile("grs_large_src.fix", 40, 40, 1, tone);
  // A target file that cannot be made stops with the library's code.
  SUBGrsResampleLarge("grs_large_src.fix", "grs_no_such_folder/dst.fix", kHelmertIdentity, kHelmertIdentity, method,
                      "H");
  EXPECT_NE(FIXErrCode, 0);
  EXPECT_NE(status(), "Helmerttransformation/Großbild: Fertig.");
  // Wrong vector: status only.
  FIXErrCode = 17;
  // The quadratic polynomial rejects a two-element vector with a status only, and FIXErrCode keeps
  // its preset 17.
  SUBGrsResampleLarge("grs_large_src.fix", "grs_large_dst.fix", column({1, 0}), kHelmertIdentity, method, "QUART");
  EXPECT_EQ(FIXErrCode, 17);
  EXPECT_EQ(status(), "Quadronische Polynomtransformation:Koeffizientenmatrix falsch dimensioniert");
  // Too large: 74, the buffer stays filled.
  h->answerBox(platform::headless::BoxAnswer{"", "zwanzigfache", kIdOK});
  SUBGrsResampleLarge("grs_large_src.fix", "grs_large_dst.fix", column({25, 0, 0, 0}), kHelmertIdentity, method,
                      "HELME");
  EXPECT_EQ(FIXErrCode, 74);
  // After refusing with 74, the byte buffer still holds the loaded source.
  EXPECT_GT(GTByteStore[0].size(), 1);
  // Store 8 empty: 79, no target file.
  OPTGeoTarMod = 2;
  h->answerBox(platform::headless::BoxAnswer{"", "Sekundäroperator", kIdOK});
  SUBGrsResampleLarge("grs_large_src.fix", "grs_large_dst.fix", kHelmertIdentity, kHelmertIdentity, method, "H");
  EXPECT_EQ(FIXErrCode, 79);
  EXPECT_FALSE(std::ifstream("grs_large_dst.fix").good());
  // A header file: size and corners from it, bands and BYTE from the source.
  OPTGeoTarMod = 3;
  FIXHeader fh = grsTHeader(30, 20, 3, 5, 5, 34, 24);
  ImageMatrix fm;
  fm.redimImage(30, 20, 3);
  FIXMatWrite(fh, fm, "grs_large_hdr.fix");
  h->answerOpen("grs_large_missing.fix");
  // This variant asks with an OK/Cancel box, and OK opens the dialog again.
  h->answerBox("Fehlermitteilung", kIdOK);
  h->answerOpen("grs_large_hdr.fix");
  SUBGrsResampleLarge("grs_large_src.fix", "grs_large_dst.fix", kHelmertIdentity, kHelmertIdentity, method, "H");
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(h->boxes().back().buttons, platform::kMbOKCancel);
  EXPECT_EQ(h->boxes().back().prompt.rfind("Ziel-Geokoordinaten aus Datei grs_large_missing.fix nicht lesbar. \r\n", 0),
            0u);
  FIXHeader th;
  ByteMatrix tm;
  FIXBytRead(th, tm, "grs_large_dst.fix");
  EXPECT_EQ(th.ImgXXXX.lo, 30);
  // Size and corners come from the header file, but the band count and BYTE come from the source,
  // so there is one band and not three.
  EXPECT_EQ(th.ImgNofB.lo, 1);
  EXPECT_EQ(th.ImgDTyp.trimmed(), "BYTE");
  EXPECT_EQ(tm.at(1, 1, 1), tone(5, 5, 1));
  // Cancel ends with the read's code.
  h->answerOpen("grs_large_missing.fix");
  h->answerBox("Fehlermitteilung", kIdCancel);
  SUBGrsResampleLarge("grs_large_src.fix", "grs_large_dst.fix", kHelmertIdentity, kHelmertIdentity, method, "H");
  // Cancel ends the command with the code of the failed read.
  EXPECT_EQ(FIXErrCode, 59);
}

TEST_F(Large, MemoryTestReportsSizeAndEmptiesTheBuffer) {
  // A comma separator makes the size read "0,00 MByte".
  platform::setDecimalSeparator(',');
  geometryBindCommands();
  struct Case {
    int32_t X, Y;
    uint8_t B;
    bool whole;
    const char* first;
    const char* size;
  } cases[] = {
      {20, 10, 2, true, "Bild erfolgreich geladen. Das Bild passt in einen Großbildspeicher.",
       "Bildgröße: 20x10x2\r\nSpeicherplatzverbrauch im Bytepuffer: 0,00 MByte."},
      {4096, 2048, 4, false, "Fehler beim Bild laden. Fehlercode: 52 (",
       "Bildgröße: 4096x2048x4\r\nSpeicherplatzverbrauch im Bytepuffer: 32,00 MByte."},
      {30000, 30000, 3, false, "Fehler beim Bild laden. Fehlercode: ",
       "Bildgröße: 30000x30000x3\r\nSpeicherplatzverbrauch im Bytepuffer: 2574,92 MByte."},
  };
  for (const Case& c : cases) {
    if (c.whole) {
      byteFile("grs_large_src.fix", c.X, c.Y, c.B, tone);
    } else {
      FIXHeader hd = grsTHeader(c.X, c.Y, c.B, 1, 1, c.X, c.Y, "BYTE");
      FIXHdrWrite(hd, "grs_large_src.fix");
    }
    h->answerBox("Großbild-Speichertest", kIdOK);
    if (c.whole) {  // through the dispatcher's key
      std::string name = "Großbild-Speichertest", type = "NIL", s1 = "grs_large_src.fix", s2;
      int32_t i1 = 0, i2 = 0, i3 = 0, i4 = 0;
      double r1 = 0, r2 = 0;
      // The whole file goes through Squeeze with the command's name as key.
      Squeeze(name, type, i1, i2, i3, i4, r1, r2, s1, s2);
    } else {
      SUBGrsLargeMemoryTest("grs_large_src.fix");
      EXPECT_NE(FIXErrCode, 0);
    }
    ASSERT_FALSE(h->boxes().empty());
    const std::string& msg = h->boxes().back().prompt;
    EXPECT_EQ(msg.rfind(c.first, 0), 0u) << msg;
    EXPECT_NE(msg.find("\r\n\r\n" + std::string(c.size)), std::string::npos) << msg;
    EXPECT_EQ(GTByteStore[0].size(), 1);
    std::remove("grs_large_src.fix");
  }
  platform::setDecimalSeparator('.');
  // Bindings, the MatZeros step and the interpolation hook are cleared so later tests see none of
  // them.
  CMDUnbindAll();
  DINIRegisterStep("MatZeros", nullptr);
  RESGeoInterpolateHook = nullptr;
}

// The target of a large resampling is written beside an old file of its name
// and replaces it only when complete.
class LargeTarget : public Large {
 protected:
  void SetUp() override {
    Large::SetUp();
    std::string pattern = (std::filesystem::temp_directory_path() / "grs_target_XXXXXX").string();
    // Each test gets its own temporary folder, so leftover temporaries can be counted there.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    source = dir + "/src.fix";
    target = dir + "/dst.fix";
    // The existing 9 x 5 target's bytes must survive any failed run unchanged.
    byteFile(target, 9, 5, 1, tone);
    oldBytes = killtest::readAll(target);
  }
  void TearDown() override {
    // A negative count turns the write failure off again before files are removed.
    platform::failWritesAfter(-1);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    Large::TearDown();
  }
  bool resample() {
    int32_t method = 1;
    SUBGrsResampleLarge(source, target, kHelmertIdentity, kHelmertIdentity, method, "HELME");
    return FIXErrCode == 0;
  }
  std::string dir, source, target, oldBytes;
};

TEST_F(LargeTarget, AnAbortOrAFullDiskLeavesTheOldTargetAndNoTemporary) {
  // 200 + 20 = 220 and 150 + 20 = 170.
  byteFile(source, 200, 150, 1, tone);  // a 220 x 170 target
  // A first run counts the event polls; the last eight are the mapping's.
  const int64_t before = h->doEventsCalls();
  ASSERT_TRUE(resample());
  const int64_t polls = h->doEventsCalls() - before;
  killtest::writeAll(target, oldBytes);
  const struct {
    const char* name;
    std::function<void()> arm;
    uint8_t code;
  } cases[] = {
      // At the mapping's poll of row 20.
      {"abort", [&] { h->onDoEvents(static_cast<int>(polls - 7), [] { FIXAbortSignal = -1; }); }, 90},
      // Header, reserved byte and cleared rows fit, then 60 mapped rows.
      {"full disk", [] { platform::failWritesAfter(512 + 1 + 220 * 170 + 220 * 60); }, 59},
  };
  for (const auto& c : cases) {
    c.arm();
    resample();
    platform::failWritesAfter(-1);
    EXPECT_EQ(FIXErrCode, c.code) << c.name;
    // Both failures leave the old target byte for byte and no temporary file.
    EXPECT_EQ(killtest::readAll(target), oldBytes) << c.name;
    EXPECT_TRUE(killtest::temporaries(dir).empty()) << c.name;
  }
}

TEST_F(LargeTarget, AKillInsideTheWriteLeavesTheOldOrTheNewFileWhole) {
  byteFile(source, 1600, 1600, 1, tone);  // a 1620 x 1620 BYTE target of 2.6 MB
  // The seed is printed with each failure so the kill times can be repeated.
  const unsigned seed = std::random_device{}();
  const killtest::Outcome o = killtest::killDuringWrite(target, [&] { return resample(); }, 20, seed);
  std::printf("large-image resampling: %d kills (%d old, %d new, %d torn), %d finished first, write %.3f s, "
              "all %.2f s\n",
              o.kills, o.oldWhole, o.newWhole, o.torn, o.finished, o.writeSeconds, o.seconds);
  EXPECT_GE(o.kills, 20) << "seed " << seed;
  EXPECT_EQ(o.torn, 0) << "seed " << seed;
  // After the kills, a full run still succeeds and leaves no temporaries.
  ASSERT_TRUE(resample());
  EXPECT_TRUE(killtest::temporaries(dir).empty());
}

}  // namespace
