// QPSUBGEO, the control-point transform commands.
#include "geometry/QPSUBGEO_transform.h"

#include <cstdint>
#include <string>
#include <vector>

#include "core/HFSERVICES.h"
#include "core/HP.h"
#include "core/QDGLOBAL.h"
#include "core/QMSQUEEZ.h"
#include "core/QRLLIB.h"
#include "fixlib/FIXLIB.h"
#include "geometry/QPGEOPAS.h"
#include "geometry/QPSUBGEO_enlarge.h"
#include "geometry/QPSUBGRS.h"
#include "geometry/QPSUBGSV.h"
#include "platform/dialogs.h"
#include "platform/text.h"

namespace {

constexpr const char* kTransformCrLf = "\r\n";
constexpr const char* kBoxTitle = "Geometrische Transformation";
constexpr const char* kLargeBoxTitle = "Geometrische Transformation/Großbilder";

struct TransformFamily {
  // pairs is the minimum number of control-point pairs requested for the solve.
  int32_t pairs;
  const char* title;
};

TransformFamily transformFamilyOf(const std::string& keyword) {
  // Only the first five letters count, in any case, so for example "Quadratisch" and "Quartisch"
  // are told apart at QUADR and QUART.
  const std::string k = platform::toUpper(platform::leftChars(keyword, 5));
  if (k == "HELME") return {2, "Helmerttransformation"};
  if (k == "RECTA") return {2, "Rechtecktransformation (achsparallel)"};
  if (k == "AFFIN") return {3, "Affintransformation"};
  if (k == "PERSP") return {4, "Perspektivtransformation"};
  if (k == "QUADR") return {6, "Quadratische Polynomtransformation"};
  if (k == "CUBIC" || k == "KUBIS") return {10, "Kubische Polynomtransformation"};
  if (k == "QUART") return {15, "Quartische Polynomtransformation"};
  // Any other word gets four pairs under the Helmert title; "Achsparallel" (ACHSP) lands here,
  // while "HELME" asks for two.
  return {4, "Helmerttransformation"};
}

std::string stemOf(const std::string& word) {
  // Example: "Helmert" gives "zz_tmp_he", so the files below become zz_tmp_he60.pas,
  // zz_tmp_he61.coe and zz_tmp_he62.coe.
  return "zz_tmp_" + platform::toLower(platform::leftChars(word, 2));
}

// The point matrix, or false after the box (FIXErrCode 75/76 stays).
bool takePairs(int32_t n, MATMatrix& points, const char* boxTitle) {
  // n is a copy, so the count written back stays local. A positive family count means the identity
  // check runs outside the test generation.
  SUBGeoPointPairs(n, points);
  if (FIXErrCode == 0) return true;
  platform::MsgBox(std::string("Keine oder zu wenig Passpunktpaare") + kTransformCrLf + kTransformCrLf +
                       "Bitte erst im Passpunktdialog Basispunkte und Passpunkte eingeben",
                   platform::kMbOK, boxTitle);
  return false;
}

}  // namespace

void SUBGeoPointPairs(int32_t& n, MATMatrix& Points) {
  const int32_t c = static_cast<int32_t>(
      QRLVarArrayMin({static_cast<double>(GEOPointCount), static_cast<double>(GEOBaseCount)}));
  // Zero or a negative minimum both end as 75.
  if (c <= 0) {
    HFSStatus("Es gibt noch keine gültigen Passpunktpaare. Bitte erst mit Passpunktdialog/Passpunktmenü eingeben.");
    FIXErrCode = 75;
    return;
  }
  // This test never holds for a negative n.
  if (c < n) {
    HFSStatus("Es gibt nur " + std::to_string(c) + " gültige Passpunktpaare, die Transformation braucht aber " +
              std::to_string(n) + ". Abbruch.");
    FIXErrCode = 75;
    return;
  }
  // n = 0 skips the check and ends with a 0 x 4 matrix.
  if (GLBTestGeneration == 0 && n > 0) {
    int32_t i = 1;
    while (i <= n && GEOPointSet(i, 2) == GEOPointSet(i, 4) && GEOPointSet(i, 3) == GEOPointSet(i, 5)) ++i;
    if (i > n) {
      HFSStatus("Transformation ist unnötig, da Zielpasspunkte und Quellpasspunkte identisch. Abbruch.");
      FIXErrCode = 76;
      return;
    }
  }
  if (n < 0) n = c;
  MatZeros(n, 4, Points);
  for (int32_t i = 1; i <= n; ++i)
    for (int32_t k = 1; k <= 4; ++k) Points(i, k) = GEOPointSet(i, k + 1);
  // The error byte is cleared only on success; the early returns leave 75 or 76, and until then it
  // keeps whatever it held on entry.
  FIXErrCode = 0;
}

bool GEOSolveSucceeded(bool Quiet) {
  // This reads the solver's byte, not FIXErrCode.
  const uint8_t code = MATErrCode;
  if (code == 0) return true;
  if (!Quiet)
    platform::MsgBox("Fehlercode " + std::to_string(code) + ": Passpunkte schlecht angeordnet.", platform::kMbOK,
                     kBoxTitle);
  // The status text is written even in quiet mode.
  HFSStatus("Geometrische Transformation: Fehlerabbruch -- Gleichungssystem nicht lösbar.");
  // The code stays in the error byte: nothing was resampled, and the
  // dispatcher, batch jobs and direct callers must see that.
  FIXErrCode = code;
  // Cleared so that the next solve starts from 0.
  MATErrCode = 0;
  return false;
}

void SUBGeoTransform(ImageMatrix& Source, int32_t SourceStore, ImageMatrix& Target, int32_t TargetStore,
                     int32_t& Mode, const std::string& Keyword, bool Quiet) {
  HPTrapInRunGeneration([&] {
    const TransformFamily fam = transformFamilyOf(Keyword);
    const std::string stem = stemOf(Keyword);
    MATMatrix points, forward, inverse;
    if (!takePairs(fam.pairs, points, kBoxTitle)) return;
    // The store command marks its point, forward and inverse files with 60, 61 and 62; the large
    // command uses 70, 71 and 72.
    MatWrite(points, "QUOREL Passpunktdatei (von Passpunkttransformation)", 1, 1, stem + "60.pas");
    // The temporary files are written unchecked; a failed write must not pass for a failed solve.
    MATErrCode = 0;
    SUBGsvSolve(points, forward, inverse, Keyword, Quiet);
    if (!GEOSolveSucceeded(Quiet)) return;
    MatWrite(forward, "QUOREL Koeffizientendatei -- letzte Originaltransformation (von Passpunkttransformation)",
             1, 1, stem + "61.coe");
    MatWrite(inverse, "QUOREL Koeffizientendatei -- letzte Inverstransformation (von Passpunkttransformation)", 1,
             1, stem + "62.coe");
    // Mode goes on by reference to the resampler.
    SUBGrsResample(Source, SourceStore, Target, TargetStore, forward, inverse, Mode, Keyword);
  });
}

void SUBGeoTransformLarge(const std::string& SourceFile, const std::string& TargetFile, int32_t& Mode,
                          const std::string& Keyword, bool Quiet) {
  HPTrapInRunGeneration([&] {
    const TransformFamily fam = transformFamilyOf(Keyword);
    // The stem comes from the family title, not the keyword: for "Rectangle" it is "zz_tmp_re",
    // from "Rechtecktransformation".
    const std::string stem = stemOf(fam.title);
    MATMatrix points, forward, inverse;
    if (!takePairs(fam.pairs, points, kLargeBoxTitle)) return;
    MatWrite(points, "QUOREL Passpunktdatei (von letzter Large-Geotransformation)", 1, 1, stem + "70.pas");
    MATErrCode = 0;
    SUBGsvSolve(points, forward, inverse, Keyword, Quiet);
    if (!GEOSolveSucceeded(Quiet)) return;
    MatWrite(forward,
             "QUOREL Koeffizientendatei -- Originaltransformation (von letzter Large-Passpunkttransformation)", 1, 1,
             stem + "71.coe");
    MatWrite(inverse, "QUOREL Koeffizientendatei -- Inverstransformation (von letzter Large-Passpunkttransformation)",
             1, 1, stem + "72.coe");
    SUBGrsResampleLarge(SourceFile, TargetFile, forward, inverse, Mode, Keyword);
  });
}

void GEOTransformBindCommands() {
  struct Bind {
    const char* key;
    const char* keyword;
  };
  static constexpr Bind kStores[] = {
      {"Helmert---------", "Helmert"},     {"Rechteck--------", "Rectangle"},   {"Affin-----------", "Affin"},
      {"Perspektive-----", "Perspektive"}, {"Quad-Polynom----", "Quadratisch"}, {"Cub-Polynom-----", "Kubisch"},
      {"Quart-Polynom---", "Quartisch"},
  };
  static constexpr Bind kLarge[] = {
      {"Helmert/Groß----", "Helmert"},     {"Rechteck/Groß---", "Rectangle"},   {"Affin/Groß------", "Affin"},
      {"Perspektive/Groß", "Perspektive"}, {"Quad-Polynom/Gro", "Quadratisch"}, {"Cub-Polynom/Groß", "Kubisch"},
      {"Quart-Polynom/Gr", "Quartisch"},   {"Achsparallel/Gro", "Achsparallel"},
  };
  for (const Bind& b : kStores) {
    // Copied into a std::string captured by value, so each bound lambda keeps its own keyword.
    const std::string keyword = b.keyword;
    CMDBind(b.key, [keyword](CMDParams& p) { SUBGeoTransform(RMMat[4], 4, RMMat[0], 0, p.IntPar1, keyword, false); });
  }
  for (const Bind& b : kLarge) {
    const std::string keyword = b.keyword;
    CMDBind(b.key, [keyword](CMDParams& p) { SUBGeoTransformLarge(p.StrPar1, p.StrPar2, p.IntPar1, keyword, false); });
  }
  // The x factor is always RealPar1; each command chooses the y factor.
  auto enlarge = [](CMDParams& p, double fy) {
    SUBGeoEnlarge(RMMat[4], 4, RMMat[0], 0, p.RealPar1, fy, p.IntPar1);
  };
  // Enlarging and shrinking both call SUBGeoEnlarge with the same parameters. Only the XY command
  // takes a separate y factor, from RealPar2.
  CMDBind("Vergrößerung----", [enlarge](CMDParams& p) { enlarge(p, p.RealPar1); });
  CMDBind("VergrößerungXY--", [enlarge](CMDParams& p) { enlarge(p, p.RealPar2); });
  CMDBind("Verkleinerung---", [enlarge](CMDParams& p) { enlarge(p, p.RealPar1); });
  CMDBind("Drehung---------",
          [](CMDParams& p) { SUBGeoRotate(RMMat[4], 4, RMMat[0], 0, p.RealPar1, p.IntPar1, false); });
  // Rotation with stretch takes its third real value from CMDExtraPar1, and the large form at the
  // end does the same.
  CMDBind("Drehstreckung---", [](CMDParams& p) {
    SUBGeoRotateStretch(RMMat[4], 4, RMMat[0], 0, p.RealPar1, p.RealPar2, CMDExtraPar1, p.IntPar1, false);
  });
  // The large forms take their file names from StrPar1 and StrPar2.
  CMDBind("Drehung/Groß----",
          [](CMDParams& p) { SUBGeoRotateLarge(p.StrPar1, p.StrPar2, p.RealPar1, p.IntPar1, false); });
  CMDBind("Drehstreckung/Gr", [](CMDParams& p) {
    SUBGeoRotateStretchLarge(p.StrPar1, p.StrPar2, p.RealPar1, p.RealPar2, CMDExtraPar1, p.IntPar1, false);
  });
}
