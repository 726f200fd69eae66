// The Colour menu and the Model menu with its four restoration submenus.
//
// The dialog items hand their remembered values to the dialog and then to
// the dispatcher by reference: a command that brings its parameters into
// range changes what the menu offers next time. The extra values are copies.
#include <cstdint>
#include <string>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QMSQUEEZ.h"
#include "core/QPSUBDAT.h"
#include "core/QRLLIB.h"
#include "fixlib/FIXLIB.h"
#include "menus/HF_menus.h"
#include "menus/HF_menus_internal.h"
#include "platform/locale.h"

namespace {

// Squeeze over the caller's own integers and reals.
void squeezeRef(const char* name, const char* type, int32_t& i1, int32_t& i2, int32_t& i3, double& r1, double& r2,
                const std::string& s1 = {}) {
  // The caller's i1..i3, r1 and r2 are handed on as the caller's own variables. Name, type, text,
  // the fourth integer and the second text go through locals, so anything Squeeze writes to them
  // is dropped.
  std::string n = name, t = type, a = s1, b;
  int32_t i4 = 0;
  Squeeze(n, t, i1, i2, i3, i4, r1, r2, a, b);
}
void squeezeReals(const char* name, double& r1, double& r2) {
  // The three integers are zero and the type is always "UNI"; only the two reals come from the
  // caller.
  int32_t i1 = 0, i2 = 0, i3 = 0;
  squeezeRef(name, "UNI", i1, i2, i3, r1, r2);
}

// ---- colour ----------------------------------------------------------------------------------------
void colourDefaults(HFColourMenuMemory& c) {
  // Each group is filled once, while its flag is still false, and the flag is then set. Later
  // calls keep whatever the dialogs changed, so the menu offers the last entries for the rest of
  // the run.
  if (!c.blackInitialized) c.blackStart = 75, c.underColourReduction = 35, c.blackInitialized = true;
  if (!c.rgbInitialized) c.red = 255, c.green = 255, c.blue = 255, c.rgbInitialized = true;
  if (!c.cmykInitialized) c.cyan = 0, c.magenta = 0, c.yellow = 0, c.black = 255, c.cmykInitialized = true;
  if (!c.xyInitialized) c.x = 255, c.y = 255, c.xyInitialized = true;
  if (!c.phasesInitialized) c.phase1 = 0, c.phase2 = 120, c.phase3 = 240, c.phasesInitialized = true;
}

bool real4(const std::string& caption, const std::string& text, const char* l1, double max1, double& v1,
           const char* l2, double max2, double& v2, const char* l3, double max3, double& v3, const char* l4,
           double max4, double& v4) {
  // Every field has the minimum 0, and an unused field gets an empty label and maximum 0. The
  // result is true unless the dialog was cancelled.
  bool aborted = false;
  QRLDialogDouble4(caption, text, l1, 0, max1, v1, l2, 0, max2, v2, l3, 0, max3, v3, l4, 0, max4, v4, aborted);
  return !aborted;
}

void monoToRgb(HFColourMenuMemory& c) {
  double n4 = 0;
  // Red, green and blue are edited in the menu memory itself; the unused fourth field writes only
  // to the local n4.
  if (!real4("MONO in RGB transformieren", "Volltonintensitäten", "Roter Kanal", 255, c.red, "Grüner Kanal", 255,
             c.green, "Blauer Kanal", 255, c.blue, "", 0, n4))
    return;
  // The squeeze carries only two reals, so blue, the third value, goes out as a copy in
  // CMDExtraPar1, set before the squeeze is issued.
  CMDExtraPar1 = c.blue;
  squeezeReals("MONO in RGB transfor", c.red, c.green);
}

void monoToCmyk(HFColourMenuMemory& c) {
  if (!real4("MONO in CMYK transformieren", "Volltondeckungen", "Cyanblauer Kanal", 255, c.cyan,
             "Magentaroter Kanal", 255, c.magenta, "Gelber Kanal", 255, c.yellow, "Schwarzer Kanal", 255, c.black))
    return;
  // Yellow and black go out as copies in CMDExtraPar1 and CMDExtraPar2; cyan and magenta are the
  // squeeze's two reals.
  CMDExtraPar1 = c.yellow;
  CMDExtraPar2 = c.black;
  squeezeReals("MONO in CMYK transfo", c.cyan, c.magenta);
}

void monoToXy(HFColourMenuMemory& c) {
  double n3 = 0, n4 = 0;
  if (!real4("MONO in XY transformieren", "Volltondeckungen", "X-Kanal", 255, c.x, "Y-Kanal", 255, c.y, "", 0, n3,
             "", 0, n4))
    return;
  // Only two values are sent. CMDExtraPar1 and CMDExtraPar2 are not written here and keep whatever
  // an earlier item set.
  squeezeReals("MONO in XY transformieren", c.x, c.y);
}

// Items 128 and 158 share phase1..phase3, so angles entered for one are offered by the other. The
// defaults are 0, 120 and 240 degrees, each bounded to 0..360.
void phases(HFColourMenuMemory& c, const char* caption, const char* command) {
  double n4 = 0;
  if (!real4(caption, "Phasenlage in Grad", "1. Phase", 360, c.phase1, "2. Phase", 360, c.phase2, "3. Phase", 360,
             c.phase3, "", 0, n4))
    return;
  CMDExtraPar1 = c.phase3;
  squeezeReals(command, c.phase1, c.phase2);
}

void blackGeneration(HFColourMenuMemory& c) {
  int32_t n3 = 0, n4 = 0;
  bool aborted = false;
  // blackStart is bounded to 50..100 and underColourReduction to 0..100. Both integers then go to
  // the squeeze as i1 and i2, with the reals zero.
  QRLDialogLong4("RGB in CMYK transformieren", "", "Schwarz beginnt bei Tonwert", 50, 100, c.blackStart,
                 "Unterschwarz-Farbreduktion um %", 0, 100, c.underColourReduction, "", 0, 0, n3, "", 0, 0, n4,
                 aborted);
  if (aborted) return;
  int32_t i3 = 0;
  double r1 = 0, r2 = 0;
  squeezeRef("RGB in CMYK transformieren", "UNI", c.blackStart, c.underColourReduction, i3, r1, r2);
}

void colourEngine() {
  const std::string path =
      SUBDatOpenDialog("VA-Rerurezidprogramm mit Merkmalsraum-Transformationsformel", "rta-Datei|*.rta");
  // Any nonzero FIXErrCode left by the open dialog ends the item. Otherwise the chosen path
  // travels as the squeeze's text parameter.
  if (FIXErrCode != 0) return;
  HFMenuSqueeze("RTA-Merkmalsraumtransformator", "UNI", 0, 0, 0, 0, 0, 0, path);
}

// ---- model -----------------------------------------------------------------------------------------
void modelDefaults(HFModelMenuMemory& m) {
  // Mode 23 lies inside the dialog's range 1..25, and the full angle starts at 256, inside 0..360.
  if (!m.contourInitialized) m.radius = 50, m.rays = 12, m.mode = 23, m.contourInitialized = true;
  if (!m.slopeAspectInitialized) m.slopeContrast = 0, m.fullAngle = 256, m.slopeAspectInitialized = true;
}

// False when the dialog was cancelled: then nothing is issued or redrawn.
bool terrainFromContours(HFModelMenuMemory& m, const char* command) {
  int32_t n4 = 0;
  bool aborted = false;
  // Radius is bounded to 3..500, rays to 4..360 and mode to 1..25. By the dialog's own text, mode
  // 23 is weighting 3 (1:d) plus 20.
  QRLDialogLong4("Höhenmodell aus Normhöhenlinien interpolieren",
                 "Modi 1 ... 5: Distanzabhängige Wichtung mit 1, 1:sqr(d), 1:d, 1:d², 1:d³. Modus+10: Restaurieren, "
                 "+20: Restaurieren und Glätten",
                 "Maximaler Suchradius", 3, 500, m.radius, "Anzahl der Suchstrahlen", 4, 360, m.rays, "Modus", 1, 25,
                 m.mode, "", 0, 0, n4, aborted);
  if (aborted) return false;
  double r1 = 0, r2 = 0;
  // These commands use type "UN0" rather than "UNI", and the caller redraws only when this returns
  // true.
  squeezeRef(command, "UN0", m.radius, m.rays, m.mode, r1, r2);
  return true;
}

// The accumulator is redrawn here: UN0 commands leave that to the caller.
void showAccumulator() {
  // store is set back to 0 before the second call, since the first receives it as a modifiable
  // variable.
  int32_t store = 0;
  HFS().PICShoImageInfo(store);
  store = 0;
  HFS().PICShoStore(store);
}

void angleLevels(double black, double white, const std::string& fullAngle) {
  // Levels are stored in ten-thousandths, rounded, so 360 becomes 3600000. The status line keeps
  // its current text and gets the note appended.
  RMHeader[0].RadBLev = llround(black * 10000);
  RMHeader[0].RadWLev = llround(white * 10000);
  platform::StatusSink& s = HFS().Text2();
  HFSStatus(s.text() + " Winkelgrauwerte (0 ... " + fullAngle + ") gesetzt.");
}

void morphometry(const char* command, int norm) {
  // Norm 1 sets the grey norm of store 0's header, and norm 360 sets the levels 0..360; any other
  // norm sets neither. Either way the accumulator is redrawn afterwards.
  HFMenuSqueeze(command, "UN0");
  if (norm == 1) QRLSetGreyNorm(RMHeader[0], 1);
  if (norm == 360) angleLevels(0, 360, "360");
  showAccumulator();
}

void slopeAndAspect(HFModelMenuMemory& m) {
  // The dialog edits copies, and the menu memory takes them only after OK. A cancel therefore
  // leaves the remembered contrast and full angle untouched.
  double contrast = m.slopeContrast, fullAngle = m.fullAngle, n3 = 0, n4 = 0;
  bool aborted = false;
  QRLDialogDouble4("Hangneigung und -exposition (XY)", "", "Kontrast für Neigung", -5, 5, contrast, "Vollwinkel ", 0,
                   360, fullAngle, "", 0, 0, n3, "", 0, 0, n4, aborted);
  if (aborted) return;
  m.slopeContrast = contrast;
  m.fullAngle = fullAngle;
  HFMenuSqueeze("HangneigungUndExposition", "UN0", 0, 0, 0, 0, contrast, fullAngle);
  // The levels are reversed here: black sits at the full angle and white at 0. With 256, RadBLev
  // becomes 2560000 and RadWLev 0.
  angleLevels(fullAngle, 0, platform::formatNumber(fullAngle));
  showAccumulator();
}

}  // namespace

void mnuFarbe_Click(int16_t Index) {
  HFColourMenuMemory& c = HFColourMenu;
  // Defaults are applied before the switch, so every item sees filled memory; indices without a
  // case do nothing.
  colourDefaults(c);
  switch (Index) {
    case 101: HFMenuSqueeze("Farbe trennen", "NIL"); return;
    case 112: HFMenuSqueeze("Farbe XY-verbinden", "UNI"); return;
    case 113: HFMenuSqueeze("Farbe RGB-verbinden", "UNI"); return;
    case 114: HFMenuSqueeze("Farbe CMYK-verbinden", "UNI"); return;
    case 115: HFMenuSqueeze("Farbe Mehrkanalsynthese", "UNI"); return;
    case 123: monoToRgb(c); return;
    case 124: monoToCmyk(c); return;
    case 125: monoToXy(c); return;
    case 128: phases(c, "MONO in RGB transformieren (Farbkreis)", "MONO in RGB (Farbkreis)"); return;
    case 132: HFMenuSqueeze("RGB in MONO transfor", "UNI"); return;
    case 134: blackGeneration(c); return;
    case 135: HFMenuSqueeze("RGB in XY transformieren", "UNI"); return;
    case 142: HFMenuSqueeze("CMYK in MONO transfo", "UNI"); return;
    case 143: HFMenuSqueeze("CMYK in RGB transformieren", "UNI"); return;
    case 152: HFMenuSqueeze("XY in MONO transformieren", "UNI"); return;
    case 153: HFMenuSqueeze("XY in RGB transformieren", "UNI"); return;
    case 158: phases(c, "XY in RGB transformieren (Marvek-Farbzuordnung)", "XY in RGB (Marvek)"); return;
    case 180: colourEngine(); return;
    default: return;  // separators, the disabled copies
  }
}

// Whatever the command's outcome, the levels are set and store 0 is shown.
void mnuMorphologie_Click(int16_t Index) {
  HFModelMenuMemory& m = HFModelMenu;
  modelDefaults(m);
  switch (Index) {
    case 11:
      // The accumulator is redrawn only when the dialog was confirmed. The three interpolation
      // items differ only in the command name.
      if (terrainFromContours(m, "Norm2DHMKon")) showAccumulator();
      return;
    case 13:
      if (terrainFromContours(m, "Norm2DHMLin")) showAccumulator();
      return;
    case 15:
      if (terrainFromContours(m, "Norm2DHMKub")) showAccumulator();
      return;
    case 101: morphometry("Hangneigung", 1); return;
    case 103: morphometry("Hangexposition", 1); return;
    case 105: morphometry("HangneigungUmlaufend", 360); return;
    case 107: morphometry("HangexpositionUmlaufend", 360); return;
    case 109: slopeAndAspect(m); return;
    case 121: morphometry("Geripplinien", 1); return;
    case 123: morphometry("Wendelinien", 1); return;
    case 125: morphometry("Wechsellinien", 1); return;
    default: return;  // separators, submenu headers
  }
}

void mnuEinzelpunktrestauration_Click(int16_t Index) {
  switch (Index) {
    // Items 1 and 2 send 128 and 24 as the first integer. Items 5, 9, 17 and 33 send the Index
    // itself, with 4 as the second integer.
    case 1: HFMenuSqueeze("Fehlpixelrestauration", "UNI", 128); return;
    case 2: HFMenuSqueeze("Fehlpixelrestauration", "UNI", 24); return;
    case 5:
    case 9:
    case 17:
    case 33: HFMenuSqueeze("Fehlpixeldif/off", "UNI", Index, 4); return;
    default: return;
  }
}

void mnuFehlpixelDifferentialRestauration_Click(int16_t Index) {
  // Only 5, 9, 17 and 33 issue a command, with the Index as first integer and 4 as second, as in
  // the single-point menu but under another command name.
  if (Index == 5 || Index == 9 || Index == 17 || Index == 33)
    HFMenuSqueeze("Fehlpixeldifferentialrestauration", "UNI", Index, 4);
}

// The Index is the half-width of the window.
void mnuFehlpixeljnterpolation_Click(int16_t Index) {
  if (Index == 2 || Index == 4 || Index == 8 || Index == 16) HFMenuSqueeze("Fehlpixelinterpolation", "UNI", Index);
}

void mnuInnenrandergänzung_Click(int16_t Index) {
  // The Index is divided by ten, so items 20, 30 and 40 send 2, 3 and 4.
  if (Index == 20 || Index == 30 || Index == 40) HFMenuSqueeze("Innenrandergänzung", "UNI", Index / 10);
}
