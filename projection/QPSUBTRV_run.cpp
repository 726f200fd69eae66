// The projector run ("TRV-Projektor") and the general ellipsoid dialog.
#include <algorithm>
#include <cmath>

#include "core/HFSERVICES.h"
#include "core/HP.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "core/QPDIPBAS_stores.h"
#include "core/QRLLIB.h"
#include "geometry/QPSUBGEO_interp.h"
#include "platform/fault.h"
#include "projection/QPSUBRTT.h"
#include "projection/QPSUBRTT_frame.h"
#include "projection/QPSUBTRV.h"

namespace {

// Texts that RTTTargetGeometry shows while it asks for the target geometry: the box title, no
// debugger line, and the prefix of the message about an unreadable geometry file.
RTTEngineTexts projectorTexts() {
  RTTEngineTexts t;
  t.BoxTitle = "Hauptprojektor";
  t.DebuggerLine = false;
  t.UnreadableGeometry = "Ziel-Geokoordinaten aus Datei ";
  return t;
}

// The centre of a header's geo frame: the corners summed in their fixed-point
// form, the sum halved as a double.
double centre(int64_t sw, int64_t ne) { return fixCur(sw + ne) / 2.0; }

// Order matters: the code and its init come first, then the geometry is asked for, then the unit
// factors, radii and centres of this source and derived target are set, and only then are the
// elements converted, because SUBTrvTransform reads all of that state.
void projectorRun(ImageMatrix& Source, int32_t SourceStore, ImageMatrix& Target, int32_t TargetStore,
                  const std::string& Name, double Real1, int32_t& Mode) {
  // Mode is written back to the caller clamped into 1..4 even if the run stops early.
  Mode = std::clamp(Mode, 1, 4);
  TRVParameter = Real1;
  const int32_t code = TRVProjectionCode(Name);
  // A name outside the table, or the general ellipsoid before the dialog set
  // it, has no conversion: refused before anything is asked or changed.
  if (code == 9999 || ((code == 90 || code == 91) && TRVGeneralA == 0)) {
    FIXErrCode = 13;
    return;
  }
  SUBTrvInit(code);
  FIXErrCode = 0;
  FIXHeader geometry;
  // If the geometry is refused, the run stops; TRVParameter and SUBTrvInit's state stay as set.
  if (!RTTTargetGeometry(geometry, projectorTexts())) return;
  const FIXHeader source = RTTHeaderOf(SourceStore);
  const FIXHeader derived = RTTDeriveHeader(source, geometry);

  TRVSourceUnitFactor = RTTUnitFactor(source);
  TRVTargetUnitFactor = RTTUnitFactor(derived);
  // These replace the radii SUBTrvInit formed, because that ran before this run's unit factors
  // were known.
  TRVSourceRadiusX = TRVSourceRadiusY = GLBEarthRadius * TRVSourceUnitFactor;
  TRVTargetRadiusX = TRVTargetRadiusY = GLBEarthRadius * TRVTargetUnitFactor;
  // The centres are the midpoints of the geo frames; cases 10, 11, 30 and 31 measure offsets from
  // them.
  TRVSourceCentreX = centre(source.GeoSWPX, source.GeoNEPX);
  TRVSourceCentreY = centre(source.GeoSWPY, source.GeoNEPY);
  TRVTargetCentreX = centre(derived.GeoSWPX, derived.GeoNEPX);
  TRVTargetCentreY = centre(derived.GeoSWPY, derived.GeoNEPY);

  if (!RTTInitTarget(Target, TargetStore, derived)) return;

  const RTTGrid src(source), tgt(derived);
  const int64_t tnx = Target.nx();
  float* tdata = Target.data();
  HFServices& hf = HFS();
  hf.ProgressBar1().setMax(static_cast<double>(Target.yhi()) / 20.0);
  const std::string title = Mode == 1 ? "TRV-Projektor, " + Name + ", nächster Nachbar"
                                      : "TRV-Projector, " + Name + ", bilinear/kubisch";
  const RTTFetch fetch(Source, Target, Mode);

  for (int64_t j = Target.ylo(); j <= Target.yhi(); ++j) {
    // Overflow, division by zero or an invalid operation anywhere in the row
    // (a zero scale number or k0 among them) is the run-time fault it would be.
    platform::fpClear();
    // The northing is the same across a row, so SUBTrvTmInverse reuses its cached row for every
    // column after the first.
    const double gy = tgt.geoY(static_cast<double>(j));
    float* trow = tdata + (j - Target.ylo()) * tnx;
    for (int64_t i = Target.xlo(); i <= Target.xhi(); ++i) {
      double ox = 0, oy = 0;
      // Target element → its geo coordinates → source geo coordinates → source image position;
      // fetch then writes the interpolated value into this element.
      SUBTrvTransform(tgt.geoX(static_cast<double>(i)), gy, ox, oy, code);
      const double sx = src.imgX(ox), sy = src.imgY(oy);
      fetch(sx, sy, trow + (i - Target.xlo()));
    }
    // Checked once per row: a fault raised anywhere in the row since fpClear surfaces here.
    platform::fpCheck();
    // A non-zero answer ends the run in this row, without the final status line or the pixel
    // vector reset.
    if (DIPBasProgress(static_cast<int32_t>(j), title) != 0) return;
  }
  hf.ProgressBar1().setValue(0);
  // FIXErrCode was 0 when the loop began, so the wording tells whether anything in the run set an
  // error code.
  HFSStatus("Projection engine/Transformator, " + Name +
            (FIXErrCode != 0 ? ": Fertig." : ": Ohne Fehler beendet."));
  GEOPixelVector.redim(1, 1);
}

}  // namespace

void SUBTrvProjectorRun(ImageMatrix& Source, int32_t SourceStore, ImageMatrix& Target, int32_t TargetStore,
                        const std::string& Name, double Real1, double Real2, double Extra1, double Extra2,
                        int32_t& Mode) {
  (void)Real2;
  (void)Extra1;
  (void)Extra2;
  // The whole run, the dialogs included, executes inside HPTrapInRunGeneration.
  HPTrapInRunGeneration([&] { projectorRun(Source, SourceStore, Target, TargetStore, Name, Real1, Mode); });
}

// Both pages start from the stored general ellipsoid. If a, b, k0, zone or easting is zero, WGS84
// axes with k0 = 1, 6° zones and easting 500000 are offered instead; the northing is not part of
// that test.
void SUBTrvEllipsoidDialog() {
  double a = TRVGeneralA, b = TRVGeneralB, k0 = TRVGeneralScaleFactor, zone = TRVGeneralZoneWidth;
  double easting = TRVGeneralFalseEasting, northing = TRVGeneralFalseNorthing;
  if (a * b * k0 * zone * easting == 0) {
    a = 6378137.0;
    b = 6356752.3142;
    k0 = 1;
    zone = 6;
    easting = 500000;
  }
  bool aborted = false;
  QRLDialogDouble4("Allgemeine Ellipsoideinstellungen für die Gauß-Krüger/UTM-Projektion, Teil 1 von 2",
                   "a=0 stellt WGS84, a=-1 Krassowski, a=-2 Bessel, a=-3 Clarke 1880, a=-4 Hayford ein.",
                   "Große Halbachse a in m", -4, 1000000000, a, "Kleine Halbachse b in m", -4, 1000000000, b,
                   "Maßstabsfaktor (meist 1 oder 0,9996)", 0.1, 1000000000000, k0,
                   "Meridianstreifenbreite (meist 3 oder 6)", 1, 45, zone, aborted);
  if (aborted) return;
  double unused1 = 0, unused2 = 0;
  // Page two uses only two of QRLDialogDouble4's four fields; the other two go to throwaway
  // values.
  QRLDialogDouble4("Allgemeine Ellipsoideinstellungen für die Gauß-Krüger/UTM-Projektion, Teil 2 von 2", "",
                   "False Easting in m (z. B. 500000)", -1000000000000, 10000000000, easting,
                   "False Northing in m (z. B. 0)", -1000000000000, 1000000000000, northing, "", -1000000000000,
                   1000000000000, unused1, "", -1000000000000, 1000000000000, unused2, aborted);
  if (aborted) return;

  static const struct {
    double code, a, b;
  } kEllipsoids[] = {{0, 6378137.0, 6356752.3142},
                     {-1, 6378245.0, 6356863.019},
                     {-2, 6377397.155, 6356078.963},
                     {-3, 6378249.145, 6356514.87},
                     {-4, 6378388.0, 6356911.946}};
  // An a equal to a code 0..−4 selects that ellipsoid's two axes; for example a = −2 gives
  // 6377397.155 and 6356078.963. b is then replaced whatever was typed.
  for (const auto& e : kEllipsoids)
    if (a == e.code) {
      a = e.a;
      b = e.b;
      break;
    }
  std::string report = "Parameter allgemeines Ellipsoid neu eingestellt, ";
  // Both corrections can apply, and the later report replaces the earlier one; b ends inside
  // a/2..a.
  if (b > a) {
    b = a;
    report = "Parameter allgemeines Ellipsoid: Kleine Halbachse zu groß, auf große Halbachsenlänge gesetzt, ";
  }
  if (a / 2 > b) {
    b = a / 2;
    report = "Parameter allgemeines Ellipsoid: Kleine Halbachse zu klein, auf halbe große Halbachsenlänge gesetzt, ";
  }
  // Absolute values are stored, so a non-code negative axis is kept as its magnitude.
  TRVGeneralA = std::fabs(a);
  TRVGeneralB = std::fabs(b);
  TRVGeneralScaleFactor = k0;
  TRVGeneralZoneWidth = zone;
  TRVGeneralFalseEasting = easting;
  TRVGeneralFalseNorthing = northing;
  HFSStatus(report + " a=" + QRLFormat(TRVGeneralA, "0#.00####") + " m, b=" + QRLFormat(TRVGeneralB, "#0.00####") +
            " m.");
}
