// QPSUBGEO, the multiquadric rectification commands.
#include "geometry/QPSUBGEO_hardy.h"

#include <string>

#include "core/HFSERVICES.h"
#include "core/HP.h"
#include "core/QDGLOBAL.h"
#include "core/QMSQUEEZ.h"
#include "fixlib/FIXLIB.h"
#include "geometry/QPSUBGEO_transform.h"
#include "geometry/QPSUBGEO_zfactor.h"
#include "geometry/QPSUBGRS.h"
#include "geometry/QPSUBHAR.h"
#include "platform/dialogs.h"

namespace {

// Two of these put a blank line between the two sentences of the missing-pairs box.
constexpr const char* kCrLf = "\r\n";

// Writes a progress word to the first status text and refreshes it at once, so the word shows
// while the following solve runs.
void passLine(const std::string& text) {
  platform::StatusSink& t = HFS().Text1();
  t.setText(text);
  t.refresh();
}

// Column k of the point matrix as an n x 1 column.
MATMatrix column(const MATMatrix& points, int32_t k) {
  MATMatrix c(points.rows(), 1);
  // MATMatrix is indexed from 1 here; c receives points(1..rows, k).
  for (int32_t i = 1; i <= points.rows(); ++i) c(i, 1) = points(i, k);
  return c;
}

// Steps 1 to 8 of both commands; resample runs with the two solved transformations.
template <class Resample>
void hardyCommand(bool large, bool quiet, Resample&& resample) {
  // A negative count asks SUBGeoPointPairs for every valid pair. The "too few" test (c < -1000)
  // then never holds, and the identity check is skipped. n comes back as the pair count, so the
  // only failure possible here is 75 for no pair at all.
  int32_t n = -1000;
  MATMatrix points;
  SUBGeoPointPairs(n, points);
  // That 75 gets only this box and returns with the code still set; the "Fehlermitteilung" box
  // below is not reached.
  if (FIXErrCode != 0) {
    platform::MsgBox(std::string("Keine oder zu wenig Passpunktpaare") + kCrLf + kCrLf +
                         "Bitte erst im Passpunktdialog Basispunkte und Passpunkte eingeben",
                     platform::kMbOK,
                     large ? "Geometrische Transformation/Großbild-MQI" : "Geometrische Transformation/MQI");
    return;
  }
  HPTrapInRunGeneration([&] {
    // Columns 1..4 of the point matrix are PASSX, PASSY, BASEX, BASEY.
    MATMatrix PX = column(points, 1), PY = column(points, 2), BX = column(points, 3), BY = column(points, 4);
    // This test runs inside the trap, so the 79 set here reaches the report below just as a solver
    // code would.
    if (OPTGeoTarMod == 2 && RMOccupied[8] == 0) {
      FIXErrCode = 79;
      return;
    }
    HARTransform forward, inverse;
    int16_t jitter = -1;
    if (!quiet) passLine("ORIGINAL");
    SUBHarSolve(BX, BY, PX, PY, forward, jitter);
    // Each failed step returns before the next one, so resample runs only with both
    // transformations solved.
    if (FIXErrCode != 0) return;
    // PX and PY carry the forward solve's jitter into the inverse one.
    if (!quiet) passLine("INVERS");
    SUBHarSolve(PX, PY, BX, BY, inverse, jitter);
    if (FIXErrCode != 0) return;
    // Clears the status text before resampling, in quiet mode as well.
    passLine("");
    resample(forward, inverse);
  });
  // Success returns silently; every other code gets the message box below.
  if (FIXErrCode == 0) return;
  // Saved before the text lookup and the box and written back afterwards, so those calls cannot
  // change what the error byte finally holds.
  const uint8_t code = FIXErrCode;
  std::string text;
  FIXDescErrorText(code, text);
  platform::MsgBox(std::string(large ? "Fehler bei Hardy-Großbild-Transformation, Fehlercode "
                                     : "Fehler bei Hardy-Transformation, Fehlercode ") +
                       std::to_string(code) + " (" + text + ")",
                   platform::kMbOK, "Fehlermitteilung");
  // The code stays for the dispatcher's report: cleared, a failed command
  // would count as a success.
  FIXErrCode = code;
}

}  // namespace

void SUBGeoHardy(ImageMatrix& Source, int32_t SourceStore, ImageMatrix& Target, int32_t TargetStore, int32_t Method,
                 bool Quiet) {
  hardyCommand(false, Quiet, [&](const HARTransform& forward, const HARTransform& inverse) {
    SUBGrsResampleHardy(Source, SourceStore, Target, TargetStore, forward, inverse, Method);
  });
}

void SUBGeoHardyLarge(const std::string& SourceFile, const std::string& TargetFile, int32_t Method, bool Quiet) {
  hardyCommand(true, Quiet, [&](const HARTransform& forward, const HARTransform& inverse) {
    SUBGrsResampleHardyLarge(SourceFile, TargetFile, forward, inverse, Method);
  });
}

void HARBindCommands() {
  // The store commands read store 4 and write store 0. The large variants take the file names from
  // StrPar1 and StrPar2, and all four take the method from IntPar1.
  CMDBind("Hardy-----------", [](CMDParams& p) { SUBGeoHardy(RMMat[4], 4, RMMat[0], 0, p.IntPar1, false); });
  CMDBind("Hardy/Groß------", [](CMDParams& p) { SUBGeoHardyLarge(p.StrPar1, p.StrPar2, p.IntPar1, false); });
  CMDBind("ZFaktorierung---", [](CMDParams&) { SUBGeoZFactor(RMMat[4], 4, RMMat[0], 0); });
  CMDBind("ZTranslation----", [](CMDParams& p) {
    SUBGeoZTranslate(RMMat[4], 4, RMMat[8], 8, RMMat[0], 0, p.RealPar1, p.IntPar1);
  });
}
