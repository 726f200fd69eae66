// The Geometry menu, second part: the projection engines that run a script
// program per pixel, their file-to-file forms for large images, the built-in
// projector, Z factorisation and translation, empty target images, the
// large-image memory test and the georeference reset.
//
// After every file dialog an item ends when FIXErrCode is not 0 (the dialog
// was cancelled and has said so), except the memory test, which hands even an
// empty path to its command. CMDExtraStr1..3 are written only once every
// dialog of an item has succeeded.
#include <string>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QMSQUEEZ.h"
#include "core/QPSUBDAT.h"
#include "core/QRLLIB.h"
#include "fixlib/FIXLIB.h"
#include "menus/HF_menus.h"
#include "menus/HF_menus_internal.h"
#include "script/RTAListings.h"

namespace {

constexpr const char* kFix = "Fixbilder|*.fix";

// The script program of an item; false when the dialog was cancelled.
bool program(std::string& path) {
  path = SUBDatOpenDialog("VA-Rerurezidprogramm", "rta-Datei|*.rta");
  return FIXErrCode == 0;
}
bool open(std::string& path, const std::string& title) {
  path = SUBDatOpenDialog(title, kFix);
  return FIXErrCode == 0;
}
bool save(std::string& path, const std::string& title) {
  path = SUBDatSaveDialog(title, kFix);
  return FIXErrCode == 0;
}

// Steps per pixel of the direct transformator and generator, taken over after OK.
bool steps(const char* caption, HFDialogValues& s) {
  return HFMenuAskReal(caption, "", s, {{"Schritte auf 1 Pixel", 0.1, 10, 1}, kNo, kNo, kNo}, false);
}

// Distortion type and map scale number of the differentiators, taken over after OK.
bool differentiator(const char* caption, HFDialogValues& s) {
  const std::string text =
      "Typ:  1=xdLambda/xdPhi   2=ydLambda/ydPhi   3=Meridian-/Parallelverzerrung (h/k)   4=Indikatrix (a/b)\r\n"
      "  5=Winkel-/Flächenverzerrung (2·omega/S)   6=Airy-Kawraiski-Kriterium (epsilon²)";
  return HFMenuAskReal(caption, text, s, {{"Typ", 1, 6, 5}, {"Kartenmaßstabszahl", 1, 1e12, 1e8}, kNo, kNo}, false);
}

constexpr HFDialogRow kEmptyImageRows[3] = {
    {"Spaltenanzahl", 2, 262144, 1000}, {"Zeilenanzahl", 2, 262144, 500}, {"Kanalanzahl", 1, 32, 1}};

// The projector's keys, their first row and its default, by Index.
struct Projection {
  int16_t index;
  const char* key;
  HFDialogRow row1;
};
constexpr HFDialogRow kMeridian{"Mittelmeridian", -180, 180, 9};
constexpr HFDialogRow kScale{"Maßstabszahl", 100, 10000000000.0, 400000000};
constexpr Projection kProjections[] = {
    {50, "Gauß-Krüger-Bessel", kMeridian},
    {51, "Gauß-Krüger-Bessel (invers)", kMeridian},
    {60, "Gauß-Krüger-Hayford", kMeridian},
    {61, "Gauß-Krüger-Hayford (invers)", kMeridian},
    {70, "Gauß-Krüger-Krassowski", kMeridian},
    {71, "Gauß-Krüger-Krassowski (invers)", kMeridian},
    {80, "WGS84-UTM", kMeridian},
    {81, "WGS84-UTM (invers)", kMeridian},
    {90, "Allgemeine Gauß-Krüger-Projektion", kMeridian},
    {91, "Allgemeine Gauß-Krüger-Projektion (invers)", kMeridian},
    {910, "Abstandstreuer Zylinderentwurf", kScale},
    {911, "Abstandstreuer Zylinderentwurf (Invers)", kScale},
    {930, "Mercator-Sanson", kScale},
    {931, "Mercator-Sanson (invers)", kScale},
};

}  // namespace

// ---- script engines working in memory ------------------------------------------------------------------------
void mnuGeoRTATransform_Click() {
  std::string p;
  if (!program(p)) return;
  HFMenuSqueeze("RTA-Transformator", "GEO", OPTGeoIntMod, 0, 0, 0, 0, 0, p);
}

void mnuGeoRTAGen_Click() {
  std::string p;
  if (!program(p)) return;
  HFMenuSqueeze("RTA-Generator", "UNI", 0, 0, 0, 0, 0, 0, p);
}

void mnuGeoRTATranslat_Click() { HFMenuSqueeze("RTA-Translator", "BIN", OPTGeoIntMod); }

void mnuGeoRTADirecttransform_Click() {
  HFDialogValues& s = HFGeometryMenu.directTransform;
  if (!steps("Parameter RTA-Direkttransformator", s)) return;
  std::string p;
  if (!program(p)) return;
  HFMenuSqueeze("RTA-Directtransformator", "GEO", OPTGeoIntMod, 0, 0, 0, s.v[0], 0, p);
}

void mnuGeoRTADirectGen_Click() {
  HFDialogValues& s = HFGeometryMenu.directGenerate;
  if (!steps("Parameter RTA-Direktgenerator", s)) return;
  std::string p;
  if (!program(p)) return;
  HFMenuSqueeze("RTA-Directgenerator", "UNI", 0, 0, 0, 0, s.v[0], 0, p);
}

void mnuGeoRTADirectTranslator_Click() { HFMenuSqueeze("RTA-Directtranslator", "TER", OPTGeoIntMod); }

void mnuGeoRTADifferentiator_Click() {
  HFDialogValues& s = HFGeometryMenu.differentiator;
  if (!differentiator("Parameter RTA-Differentiator", s)) return;
  HFMenuSqueeze("RTA-Differentiator", "UNI", 0, 0, 0, 0, s.v[0], s.v[1]);
}

void mnuGeoRTADirectDifferentiator_Click() {
  HFDialogValues& s = HFGeometryMenu.directDifferentiator;
  if (!differentiator("Parameter RTA-Direktdifferentiator", s)) return;
  HFMenuSqueeze("RTA-Directdifferentiator", "UNI", 0, 0, 0, 0, s.v[0], s.v[1]);
}

void mnuGeoRTAAnime_Click() {
  HFGeometryMenuMemory& m = HFGeometryMenu;
  if (!m.animatorInitialized) {
    m.animatorSteps = 120;
    m.animatorType = 0;
    m.animatorInitialized = true;
  }
  int32_t stepsPerTurn = m.animatorSteps, type = m.animatorType, hidden3 = 0, hidden4 = 0;
  bool aborted = false;
  QRLDialogLong4("Parameter RTA-Animator", "", "Schritte auf 360°", 2, 36000, stepsPerTurn, "0=Tiff, 1=Bmp, 2=Fix",
                 0, 2, type, "", 0, 0, hidden3, "", 0, 0, hidden4, aborted);
  if (aborted) return;
  std::string p;
  if (!program(p)) return;
  const char* filter = type == 1 ? "BMP-Bilder|*.bmp" : type == 2 ? "Fixbilder|*.fix" : "Tiffbilder|*.tif";
  const std::string stem = SUBDatOpenDialogEx("Dateinamenstamm für Animationsbildreihe", filter);
  if (FIXErrCode != 0) return;
  m.animatorSteps = stepsPerTurn;
  m.animatorType = type;
  HFMenuSqueeze("RTA-Animator", "NIL", OPTGeoIntMod, stepsPerTurn, type, 0, 0, 0, p, stem);
}

// ---- large-image engines, file to file ------------------------------------------------------------------------
namespace {

// The generators: program, source geometry, target geometry, then one
// vector image or two.
void largeGenerator(const char* name, bool twoImages) {
  std::string p, s, t, gx, gy;
  if (!program(p)) return;
  if (!open(s, "Bild mit Quellgeometrie (Erdbild)")) return;
  if (!open(t, "Leerbild mit Zielgeometrie (Kartengröße)")) return;
  if (twoImages) {
    if (!save(gx, "Zu erzeugendes Generatorbild X (Vektorenbild mit X-Band)")) return;
    if (!save(gy, "Zu erzeugendes Generatorbild Y (Vektorenbild mit Y-Band)")) return;
    CMDExtraStr1 = t;
    CMDExtraStr2 = gx;
    CMDExtraStr3 = gy;
  } else {
    if (!save(gx, "Zu erzeugendes Generatorbild (Vektorenbild)")) return;
    CMDExtraStr1 = t;
    CMDExtraStr2 = gx;
  }
  HFMenuSqueeze(name, "NIL", 0, 0, 0, 0, 0, 0, p, s);
}

}  // namespace

void mnuGeoRTAGenGroß_Click() { largeGenerator("RTA-Generator/Groß", false); }
void mnuGeoRTAGenZweibildGroß_Click() { largeGenerator("RTA-Generator/Zweibild/Groß", true); }
void mnuGeoRTADirectGenGroß_Click() { largeGenerator("RTA-DirGenera/Groß", false); }
void mnuGeoRTADirectGenZweibildGroß_Click() { largeGenerator("RTA-DirGenera/Zweibild/Groß", true); }

void mnuGeoRTATranslatGroß_Click() {
  std::string s, g, z;
  if (!open(s, "Quellbild (Erdbild)")) return;
  if (!open(g, "Generatorbild (Vektorenbild)")) return;
  if (!save(z, "Zu erzeugendes Zielbild (Kartenbild)")) return;
  CMDExtraStr1 = z;
  HFMenuSqueeze("RTA-Translato/Groß", "NIL", OPTGeoIntMod, 0, 0, 0, 0, 0, s, g);
}

void mnuGeoRTATranslatZweibildGroß_Click() {
  std::string s, gx, gy, z;
  if (!open(s, "Quellbild (Erdbild)")) return;
  if (!open(gx, "Generatorbild X (Vektorenbild mit X-Band)")) return;
  if (!open(gy, "Generatorbild Y (Vektorenbild mit Y-Band)")) return;
  if (!save(z, "Zielbild (Kartenbild)")) return;
  // The target comes before the Y vector image here, unlike the direct translator.
  CMDExtraStr1 = z;
  CMDExtraStr2 = gy;
  HFMenuSqueeze("RTA-Translato/Zweibild/Groß", "NIL", OPTGeoIntMod, 0, 0, 0, 0, 0, s, gx);
}

void mnuGeoRTADirectTranslatGroß_Click() {
  std::string s, t, g, z;
  if (!open(s, "Quellbild (Erdbild)")) return;
  if (!open(t, "Leerbild mit Zielgeometrie (Kartengröße)")) return;
  if (!open(g, "Generatorbild (Vektorenbild)")) return;
  if (!save(z, "Zu erzeugendes Zielbild (Kartenbild)")) return;
  CMDExtraStr1 = g;
  CMDExtraStr2 = z;
  HFMenuSqueeze("RTA-DirTransl/Groß", "NIL", OPTGeoIntMod, 0, 0, 0, 0, 0, s, t);
}

void mnuGeoRTADirectTranslatZweibildGroß_Click() {
  std::string s, t, gx, gy, z;
  if (!open(s, "Quellbild (Erdbild)")) return;
  if (!open(t, "Leerbild mit Zielgeometrie (Kartengröße)")) return;
  if (!open(gx, "Generatorbild X (Vektorenbild mit X-Band)")) return;
  if (!open(gy, "Generatorbild Y (Vektorenbild mit Y-Band)")) return;
  if (!save(z, "Zielbild (Kartenbild)")) return;
  CMDExtraStr1 = gx;
  CMDExtraStr2 = gy;
  CMDExtraStr3 = z;
  HFMenuSqueeze("RTA-DirTransl/Zweibild/Groß", "NIL", OPTGeoIntMod, 0, 0, 0, 0, 0, s, t);
}

// A cancelled dialog gives an empty path, which the command reports as a failed load.
void mnuGeoGroßbildtest_Click() {
  const std::string path = SUBDatOpenDialog("Testbild für Großbild-Speichertest", kFix);
  HFMenuSqueeze("Großbild-Speichertest", "NIL", 0, 0, 0, 0, 0, 0, path);
}

void mnuGeoLeerbilddatei_Click() {
  std::string path;
  if (!save(path, "Zielbild")) return;
  HFGeometryMenuMemory& m = HFGeometryMenu;
  if (!HFMenuAskLong("Leere Bilddatei erzeugen", "", m.emptyFileInitialized, m.emptyFile, kEmptyImageRows, true))
    return;
  HFMenuSqueeze("GeoDeleteFile", "NIL", m.emptyFile[0], m.emptyFile[1], m.emptyFile[2], 1, 0, 0, path);
}

void mnuGeoLeerbild_Click() {
  HFGeometryMenuMemory& m = HFGeometryMenu;
  if (!HFMenuAskLong("Leerbild in Sekundäroperand erzeugen", "", m.emptySopInitialized, m.emptySop, kEmptyImageRows,
                     true))
    return;
  HFMenuSqueeze("GeoDeleteSOP", "NIL", m.emptySop[0], m.emptySop[1], m.emptySop[2], 1);
}

// ---- the built-in projector ------------------------------------------------------------------------------------
void mnuProjektor_Click(int16_t Index) {
  if (Index == 800) {
    HFMenuSqueeze("TRV-Ellipsoideinstellungen", "NIL");
    return;
  }
  const Projection* chosen = nullptr;
  for (const Projection& p : kProjections)
    if (p.index == Index) chosen = &p;
  if (!chosen) return;  // the test submenu's header, separators, unknown values
  HFGeometryMenuMemory& m = HFGeometryMenu;
  // The value typed last is offered again only while the same projection is chosen.
  if (m.projectorKey != chosen->key) m.projector = {chosen->row1.standard, 0, 0, 0};
  m.projectorKey = chosen->key;
  if (Index == 911) m.projector[0] = 400000000;
  const HFDialogRow& r = chosen->row1;
  double v2 = m.projector[1], v3 = m.projector[2], v4 = m.projector[3];
  bool aborted = false;
  QRLDialogDouble4("Parameter Projektion", chosen->key, r.label, r.min, r.max, m.projector[0], "", 0, 0, v2, "", 0, 0,
                   v3, "", 0, 0, v4, aborted);
  m.projector[1] = v2, m.projector[2] = v3, m.projector[3] = v4;
  if (aborted) return;
  CMDExtraPar1 = m.projector[2];
  CMDExtraPar2 = m.projector[3];
  HFMenuSqueeze("TRV-Projektor", "GEO", OPTGeoIntMod, 0, 0, 0, m.projector[0], m.projector[1], chosen->key);
}

void mnuProjektorTest_Click(int16_t Index) { mnuProjektor_Click(Index); }

// ---- Z factorisation and translation, georeference ------------------------------------------------------------
void mnuZFaktorierung_Click() { HFMenuSqueeze("ZFaktorierung", "UNI"); }

void mnuZTranslation_Click() {
  HFDialogValues& s = HFGeometryMenu.zTranslation;
  if (!HFMenuAskReal("Z-Translation", "", s, {{"Überhöhungsfaktor in m/km", 0, 10000, 10}, kNo, kNo, kNo}, true))
    return;
  HFMenuSqueeze("ZTranslation", "BIN", OPTGeoIntMod, 0, 0, 0, s.v[0] / 1000, 0);
}

void mnuGeoReset_Click() { HFMenuSqueeze("Georeset", "HD0"); }

// ---- the script protocol -----------------------------------------------------------------------------------------
void HFShowRtaProtocol() {
  HFServices& hf = HFS();
  hf.TextWindowUnload();
  hf.TextWindowSetFontIsMonospaced(true);
  hf.TextWindowSetCaption("Protokoll des letzten RTA-Prozesses");
  hf.TextWindowSetLocked(true);
  hf.TextWindowSetText(RTAExecProtocol());
  hf.TextWindowShow(true);
}
