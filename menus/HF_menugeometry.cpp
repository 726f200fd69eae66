// The Geometry menu, first part: quarter turns and mirrors, enlargement,
// reduction, rotation with scaling and slant, the control-point window and the
// control-point transforms, each transform also file to file for large images.
//
// The remembered values of the dialogs go to the dialogs by reference, as in
// the other menus: a cancel leaves them as shown, brought into range, and
// ends the item without a command.
#include <string>

#include "core/QDGLOBAL.h"
#include "core/QMSQUEEZ.h"
#include "core/QPSUBDAT.h"
#include "core/QRLLIB.h"
#include "fixlib/FIXLIB.h"
#include "menus/HF_menus.h"
#include "menus/HF_menus_internal.h"

// ---- dialog helpers shared with the projection items ------------------------------------------------------
bool HFMenuAskReal(const std::string& caption, const std::string& text, HFDialogValues& s,
                   const HFDialogRow (&rows)[4], bool byReference) {
  if (!s.initialized) {
    for (size_t i = 0; i < 4; ++i) s.v[i] = rows[i].standard;
    s.initialized = true;
  }
  HFDialogValues copy = s;
  HFDialogValues& work = byReference ? s : copy;
  double scratch[4] = {0, 0, 0, 0};
  double* v[4];
  for (size_t i = 0; i < 4; ++i) v[i] = rows[i].shown() ? &work.v[i] : &scratch[i];
  bool aborted = false;
  QRLDialogDouble4(caption, text, rows[0].label, rows[0].min, rows[0].max, *v[0], rows[1].label, rows[1].min,
                   rows[1].max, *v[1], rows[2].label, rows[2].min, rows[2].max, *v[2], rows[3].label, rows[3].min,
                   rows[3].max, *v[3], aborted);
  if (!aborted && !byReference) s = copy;
  return !aborted;
}

bool HFMenuAskLong(const std::string& caption, const std::string& text, bool& initialized,
                   std::array<int32_t, 3>& values, const HFDialogRow (&rows)[3], bool byReference) {
  if (!initialized) {
    for (size_t i = 0; i < 3; ++i) values[i] = static_cast<int32_t>(rows[i].standard);
    initialized = true;
  }
  std::array<int32_t, 3> copy = values;
  std::array<int32_t, 3>& work = byReference ? values : copy;
  int32_t hidden = 0;
  auto lim = [](double d) { return static_cast<int32_t>(d); };
  bool aborted = false;
  QRLDialogLong4(caption, text, rows[0].label, lim(rows[0].min), lim(rows[0].max), work[0], rows[1].label,
                 lim(rows[1].min), lim(rows[1].max), work[1], rows[2].label, lim(rows[2].min), lim(rows[2].max),
                 work[2], "", 0, 0, hidden, aborted);
  if (!aborted && !byReference) values = copy;
  return !aborted;
}

namespace {

// The name of the interpolation method in the dialog captions.
std::string methodName(int32_t mode) {
  switch (mode) {
    case 1: return "Interpolation mit Nächstem Nachbarn";
    case 2: return "Bilineare Interpolation über 2 * 2 Stützstellen";
    case 3: return "Kubische Interpolation über 4 * 4 Stützstellen";
    case 4: return "Kubische Splineinterpolation über 2 * 2 Stützstellen";
    default: return "";
  }
}

void geo(const char* name, double r1 = 0, double r2 = 0) {
  HFMenuSqueeze(name, "GEO", OPTGeoIntMod, 0, 0, 0, r1, r2);
}

// A remembered factor of exactly 0 would make no sense as a scale: offer 2.
void noZeroFactor(HFDialogValues& s) {
  if (s.initialized && s.v[0] == 0) s.v[0] = 2;
}

constexpr HFDialogRow kMagnification{"Vergrößerung", 0.1, 20, 1};
constexpr HFDialogRow kRotationAngle{"Drehwinkel", 0, 360, 0};
constexpr HFDialogRow kSlantAngle{"Kursivwinkel", -89.99, 89.99, 0};

// Source and target of a large-image item; false when either was cancelled
// (the dialog has said so in the status line).
bool largeFiles(const std::string& subject, std::string& source, std::string& target) {
  source = SUBDatOpenDialog("Quellbild für " + subject, "Fixbilder|*.fix");
  if (FIXErrCode != 0) return false;
  target = SUBDatSaveDialog("Zielbild für " + subject, "Fixbilder|*.fix");
  return FIXErrCode == 0;
}

void largeTransform(const std::string& subject, const char* name, const char* type = "NIL") {
  std::string source, target;
  if (!largeFiles(subject, source, target)) return;
  HFMenuSqueeze(name, type, OPTGeoIntMod, 0, 0, 0, 0, 0, source, target);
}

}  // namespace

// ---- quarter turns and mirrors -----------------------------------------------------------------------------
void mnuGeoRot_Click(int16_t Index) {
  if (Index < 1 || Index > 7) return;
  HFMenuSqueeze("Transponieren", "GEO", Index);
}

// ---- enlargement, reduction, rotation -------------------------------------------------------------------------
void mnuGeoVergrößern_Click() {
  HFDialogValues& s = HFGeometryMenu.enlarge;
  noZeroFactor(s);
  if (!HFMenuAskReal("Bildgröße ändern: " + methodName(OPTGeoIntMod), "", s,
                     {{"Vergrößerung", 0.1, 20, 2}, kNo, kNo, kNo}, true))
    return;
  geo("Vergrößerung", s.v[0]);
}

void mnuGeoVerkleinern_Click() {
  HFDialogValues& s = HFGeometryMenu.reduce;
  noZeroFactor(s);
  if (!HFMenuAskReal("Bild verkleinern: Nächster Nachbar", "", s, {{"Verkleinerung", 0.1, 20, 2}, kNo, kNo, kNo},
                     true))
    return;
  geo("Verkleinerung", 1.0 / s.v[0]);
}

void mnuGeoVergrößernXY_Click() {
  HFDialogValues& s = HFGeometryMenu.stretch;
  if (!HFMenuAskReal("Bildgröße ändern: " + methodName(OPTGeoIntMod), "", s,
                     {{"Vergrößerung X", 0.1, 20, 2}, {"Vergrößerung Y", 0.1, 20, 2}, kNo, kNo}, true))
    return;
  geo("VergrößerungXY", s.v[0], s.v[1]);
}

void mnuGeoDrehung_Click() {
  HFDialogValues& s = HFGeometryMenu.rotate;
  if (!HFMenuAskReal("Bild drehen", "", s, {{"Winkel", -360, 360, 0}, kNo, kNo, kNo}, true)) return;
  geo("Drehung", s.v[0]);
}

void mnuGeoDrehStreckung_Click() {
  HFDialogValues& s = HFGeometryMenu.rotateStretch;
  if (!HFMenuAskReal("Bild drehen, strecken und kursivieren", "", s,
                     {kMagnification, kRotationAngle, kSlantAngle, kNo}, true))
    return;
  CMDExtraPar1 = s.v[2];
  geo("Drehstreckung", s.v[0] * 100, s.v[1]);
}

// ---- the control-point window ------------------------------------------------------------------------------------
void mnuPasspunktdialog_Click() { HFMenuRun(HFMenuBody::GeoPasspointDialogInit); }
void mnuPasspunktanzeige_Click() { HFMenuRun(HFMenuBody::GeoPassPointShowInit); }

// ---- control-point transforms of the accumulator ----------------------------------------------------------------
void mnuGeoHelmerttransformation_Click() { geo("Helmert"); }
void mnuGeorechtecktransformation_Click() { geo("Rechteck"); }
void mnuGeoAffintransformation_Click() { geo("Affin"); }
void mnuGeoPerspektivtransformation_Click() { geo("Perspektive"); }
void mnuGeoQuadPolynomtransformation_Click() { geo("Quad-Polynom"); }
void mnuGeoCubPolynomtransformation_Click() { geo("Cub-Polynom"); }
void mnuGeoQuartPolynomtransformation_Click() { geo("Quart-Polynom"); }
void mnuGeoHardyTransformation_Click() { geo("Hardy"); }

// ---- large images, file to file ------------------------------------------------------------------------------------
void mnuGeoDrehungGroß_Click() {
  std::string source, target;
  if (!largeFiles("Großbild-Drehung", source, target)) return;
  HFDialogValues& s = HFGeometryMenu.rotateLarge;
  if (!HFMenuAskReal("Großbild drehen", "", s, {{"Winkel", 0, 360, 0}, kNo, kNo, kNo}, true)) return;
  HFMenuSqueeze("Drehung/Groß", "NIL", OPTGeoIntMod, 0, 0, 0, s.v[0], 0, source, target);
}

void mnuGeoDrehStreckungGroß_Click() {
  std::string source, target;
  if (!largeFiles("Großbild-Drehstreckung", source, target)) return;
  HFDialogValues& s = HFGeometryMenu.rotateStretchLarge;
  if (!HFMenuAskReal("Großbild drehen, strecken und kursivieren", "", s,
                     {kMagnification, kRotationAngle, kSlantAngle, kNo}, true))
    return;
  CMDExtraPar1 = s.v[2];
  HFMenuSqueeze("Drehstreckung/Groß", "NIL", OPTGeoIntMod, 0, 0, 0, s.v[0] * 100, s.v[1], source, target);
}

void mnuGeoHelmerttransformationGroß_Click() { largeTransform("Großbild-Helmerttransformation", "Helmert/Groß"); }
void mnuGeoRechtecktransformationGroß_Click() {
  largeTransform("Großbild-Rechtecktransformation", "Rechteck/Groß");
}
void mnuGeoAffintransformationGroß_Click() { largeTransform("Großbild-Affintransformation", "Affin/Groß"); }
void mnuGeoPerspektivtransformationGroß_Click() {
  largeTransform("Großbild-Perspektivtransformation", "Perspektive/Groß");
}
void mnuGeoQuadPolynomtransformationGroß_Click() {
  largeTransform("Großbild-Quadratpolynomtransformation", "Quad-Polynom/Groß");
}
void mnuGeoCubPolynomtransformationGroß_Click() {
  largeTransform("Großbild-Kubikpolynomtransformation", "Cub-Polynom/Groß");
}
void mnuGeoQuartPolynomtransformationGroß_Click() {
  largeTransform("Großbild-Quartpolynomtransformation", "Quart-Polynom/Groß");
}
// Type GEO although it works file to file: the dispatcher makes the undo copy,
// may fetch a secondary operand and marks the accumulator changed.
void mnuGeoHardyTransformationGroß_Click() {
  largeTransform("multiquadratische Großbild-Transformation", "Hardy/Groß", "GEO");
}
