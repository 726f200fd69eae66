// The contour menu: contours of one to four equidistances, topographic,
// single and normed contours, the contour numbers (positioning, setting,
// knock-out, their windows and position management), the colouring of a
// contour plate, hypsometric tints and shadow contours.
//
// The dialogs receive the remembered values by reference, so a cancel leaves
// them as they were, brought into range, and ends the item without a command.
#include <cmath>
#include <string>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QMSQUEEZ.h"
#include "core/QPSUBDAT.h"
#include "core/QRLLIB.h"
#include "menus/HF_menus.h"
#include "menus/HF_menus_internal.h"
#include "platform/dialogs.h"

namespace {

// Every contour item reaches the shared HFContourMenu through this accessor.
HFContourMenuMemory& contourMemory() { return HFContourMenu; }

// Equidistance k (1..4) with its default on first use.
double& aqu(int k) {
  // Only -1 counts as initialized. Any other flag value writes the default first, giving 100, 20,
  // 5 or 1 for k = 1..4, and then sets the flag. k is not checked, so it must lie in 1..4.
  HFContourMenuMemory& c = contourMemory();
  double* value[] = {&c.Aqu1, &c.Aqu2, &c.Aqu3, &c.Aqu4};
  int16_t* flag[] = {&c.Aqu1IsInitialized, &c.Aqu2IsInitialized, &c.Aqu3IsInitialized, &c.Aqu4IsInitialized};
  constexpr double standard[] = {100, 20, 5, 1};
  const size_t i = static_cast<size_t>(k - 1);
  if (*flag[i] != -1) {
    *value[i] = standard[i];
    *flag[i] = -1;
  }
  // The reference points into the menu memory, so a dialog that edits it changes the remembered
  // equidistance directly.
  return *value[i];
}

// An equidistance a contour dialog shows: never 0, never negative.
double& usable(double& v) {
  // 0 becomes 1 and a negative value becomes its absolute value, so -20 gives 20. The same
  // reference is returned so it can wrap aqu(k).
  if (v == 0) v = 1;
  v = std::fabs(v);
  return v;
}

// These bounds apply to every equidistance field except those of the normed and positioning
// dialogs.
constexpr double kAquMin = 0.0001, kAquMax = 10000;

bool real4(const std::string& caption, const std::string& text, const char* l1, double min1, double max1, double& v1,
           const char* l2, double min2, double max2, double& v2, const char* l3, double min3, double max3, double& v3,
           const char* l4, double min4, double max4, double& v4) {
  // Each field has its own minimum as well as its maximum, and the result is true unless the
  // dialog was cancelled.
  bool aborted = false;
  QRLDialogDouble4(caption, text, l1, min1, max1, v1, l2, min2, max2, v2, l3, min3, max3, v3, l4, min4, max4, v4,
                   aborted);
  return !aborted;
}

void contours(const std::string& name, double r1, double r2) {
  // OPTRelLinMod is always the first integer. The two reals carry the first two equidistances, or
  // the first two heights.
  HFMenuSqueeze(name, "UNI", OPTRelLinMod, 0, 0, 0, r1, r2);
}

void status(const std::string& text) { HFSStatus(text); }

// ---- contour numbers ---------------------------------------------------------------------------------
void setContourNumbers() {
  HFContourMenuMemory& c = contourMemory();
  int32_t h2 = 0, h3 = 0, h4 = 0;
  bool aborted = false;
  // Kappa is bounded to 0..4 and edited in the menu memory; its default 2 comes from the handler.
  QRLDialogLong4("Höhenlinienzahlen setzen",
                 "Mit einer sog. Kappatransformation können die Zahlen in Höhenlinienrichtung leicht gekrümmt werden "
                 "... ",
                 "Kappa-Stärke: 0=Null ... 4=Voll", 0, 4, c.kappa, "", 0, 0, h2, "", 0, 0, h3, "", 0, 0, h4, aborted);
  if (aborted) return;
  HFMenuSqueeze("HLZ-Setzen", "UNI", c.kappa);
}

void knockOutContourNumbers() {
  HFContourMenuMemory& c = contourMemory();
  // Width, force and hardness default to 2, 50 and 50 on first use, within the dialog ranges
  // 0..20, 0..100 and 0..100. The command is issued with type "BIN".
  if (!c.knockOutInitialized) {
    c.knockOutWidth = 2, c.knockOutForce = 50, c.knockOutHardness = 50;
    c.knockOutInitialized = true;
  }
  int32_t h4 = 0;
  bool aborted = false;
  QRLDialogLong4("Höhenlinienzahlen freistellen",
                 "Höhenlinienzahlen müssen im Sekundärbild, Höhenlinien im Akkumulator stehen ...",
                 "Mittlere Breite in Pixeln", 0, 20, c.knockOutWidth, "Kraft in % (100=volle Kraft)", 0, 100,
                 c.knockOutForce, "Härte in % (100=Strich)", 0, 100, c.knockOutHardness, "", 0, 0, h4, aborted);
  if (aborted) return;
  HFMenuSqueeze("Freistellen/Farbe", "BIN", c.knockOutWidth, c.knockOutForce, c.knockOutHardness, 0);
}

// ---- plate colouring ---------------------------------------------------------------------------------
// Full tones c1 .. c3 of the brown colourings 0 .. 7 (c4 is 0).
constexpr double kBrowns[8][3] = {{0, 160, 255},  {32, 160, 255}, {32, 128, 255}, {0, 128, 255},
                                  {64, 160, 255}, {64, 128, 192}, {96, 160, 224}, {128, 192, 255}};

void colourPlate() {
  HFContourMenuMemory& c = contourMemory();
  // Only a one-band source is coloured. Any other source gets a message and a status line, and the
  // item ends before any dialog.
  if (RMHeader[0].ImgNofB.lo != 1) {
    platform::MsgBox("Quellbild ist bereits farbig. Es können nur monochrome Höhenlinienplatten koloriert werden",
                     platform::kMbOK);
    status("Höhenlinienplatte kolorieren: abgebrochen.");
    return;
  }
  int32_t h3 = 0, h4 = 0;
  bool aborted = false;
  QRLDialogLong4("Höhenlinienplatte kolorieren", "Farbmodell und Typ", "Farbmodell: 3=RGB, 4=CMYK", 3, 4,
                 c.colourModel, "Typ: 0-7=Brauntöne, 8=Dialog", 0, 8, c.colouringType, "", 0, 0, h3, "", 0, 0, h4,
                 aborted);
  if (aborted) return;
  auto& ch = c.channel;
  // Types 0..7 copy one row of kBrowns into the first three channels and set the fourth to 0, so
  // type 1 gives 32, 160, 255, 0. Type 8 asks for all four channels. Since a preset overwrites
  // channel, a later type-8 dialog starts from that preset.
  if (c.colouringType >= 0 && c.colouringType <= 7) {
    const double* b = kBrowns[c.colouringType];
    ch = {b[0], b[1], b[2], 0};
  } else if (!real4("Höhenlinienplatte kolorieren", "Volltonintensitäten der Farbkanäle", "1. Kanal", 0, 255, ch[0],
                    "2. Kanal", 0, 255, ch[1], "3. Kanal", 0, 255, ch[2], "4. Kanal", 0, 255, ch[3])) {
    return;
  }
  // Channels 3 and 4 go as copies in the extra parameters, and channels 1 and 2 as the squeeze's
  // reals. Model 4 picks the CMYK command; any other model picks the RGB one.
  CMDExtraPar1 = ch[2];
  CMDExtraPar2 = ch[3];
  HFMenuSqueeze(c.colourModel == 4 ? "MONO in CMYK transformieren" : "MONO in RGB transformieren", "UNI", 0, 0, 0, 0,
                ch[0], ch[1]);
}

// ---- hypsometric tints -----------------------------------------------------------------------------
// A cancelled file dialog ends the item; the dialog has said so in the
// status line.
void tints(const char* name) {
  const std::string path = SUBDatOpenDialog("Farbskalendatei öffnen", "Farbskalendateien|*.csc");
  // Any non-empty path becomes the command's text parameter.
  if (path.empty()) return;
  HFMenuSqueeze(name, "UNI", 0, 0, 0, 0, 0, 0, path);
}

}  // namespace

// ---- the contour dialogs ---------------------------------------------------------------------------

void HFContourLines() {
  // The equidistance is defaulted and made usable before the dialog, which then bounds it to
  // kAquMin..kAquMax.
  double& a1 = usable(aqu(1));
  double h2 = 0, h3 = 0, h4 = 0;
  if (!real4("Höhenlinien erzeugen ...", "", "Äquidistanz", kAquMin, kAquMax, a1, "", 0, 0, h2, "", 0, 0, h3, "", 0,
             0, h4))
    return;
  contours("Höhenlinie", a1, 0);
}

void HFContourLines2() {
  double& a1 = usable(aqu(1));
  double& a2 = usable(aqu(2));
  double h3 = 0, h4 = 0;
  if (!real4("Höhenlinien mit 2 Äquidistanzen erzeugen", "2 Äquidistanzen in Vollton und Halbton. Äquidistanz der ... ",
             "Primärhöhenlinien", kAquMin, kAquMax, a1, "Sekundärhöhenlinien", kAquMin, kAquMax, a2, "", 0, 0, h3, "",
             0, 0, h4))
    return;
  contours("Höhenlinien2Äq", a1, a2);
}

void HFContourLines3() {
  double& a1 = usable(aqu(1));
  double& a2 = usable(aqu(2));
  double& a3 = usable(aqu(3));
  double h4 = 0;
  if (!real4("Höhenlinien mit 3 Äquidistanzen erzeugen",
             "3 Äquidistanzen in Voll-, Halb-, und Viertelton. Äquidistanz der ... ", "Primärhöhenlinien", kAquMin,
             kAquMax, a1, "Sekundärhöhenlinien", kAquMin, kAquMax, a2, "Tertiärhöhenlinien", kAquMin, kAquMax, a3, "",
             0, 0, h4))
    return;
  // The third equidistance travels in CMDExtraPar1, since the squeeze carries only the first two.
  CMDExtraPar1 = a3;
  contours("Höhenlinien3Äq", a1, a2);
}

void HFContourLines4() {
  double& a1 = usable(aqu(1));
  double& a2 = usable(aqu(2));
  double& a3 = usable(aqu(3));
  double& a4 = usable(aqu(4));
  if (!real4("Höhenlinien mit 4 Äquidistanzen erzeugen",
             "4 Äquidistanzen in Vollton, 50 %, 25 % und 12,5 %. Äquidistanz der ... ", "Primärhöhenlinien", kAquMin,
             kAquMax, a1, "Sekundärhöhenlinien", kAquMin, kAquMax, a2, "Tertiärhöhenlinien", kAquMin, kAquMax, a3,
             "Quartärhöhenlinien", kAquMin, kAquMax, a4))
    return;
  // The third and fourth equidistances go out as CMDExtraPar1 and CMDExtraPar2.
  CMDExtraPar1 = a3;
  CMDExtraPar2 = a4;
  contours("Höhenlinien4Äq", a1, a2);
}

void HFContourLinesTopographic() {
  HFContourMenuMemory& c = contourMemory();
  double& a1 = usable(aqu(1));
  double& a2 = usable(aqu(2));
  // Index and normal line widths default to 5 and 3, bounded to 1..11. Here they fill the extra
  // parameters that the other contour dialogs use for equidistances.
  if (!c.topographicInitialized) {
    c.indexLineWidth = 5, c.normalLineWidth = 3;
    c.topographicInitialized = true;
  }
  if (!real4("Topographische Höhenlinien mit 2 Äquidistanzen erzeugen",
             "Es werden 2 Äquidistanzen in 2 verschiedenen Linienstärken erzeugt. Äquidistanz der ... ",
             "Zählhöhenlinien", kAquMin, kAquMax, a1, "Normalhöhenlinien", kAquMin, kAquMax, a2,
             "Breite der Zähllinien", 1, 11, c.indexLineWidth, "Breite der Normallinien", 1, 11, c.normalLineWidth))
    return;
  CMDExtraPar1 = c.indexLineWidth;
  CMDExtraPar2 = c.normalLineWidth;
  contours("HöhenlinienTop", a1, a2);
}

void HFContourLinesSingle() {
  HFDialogValues& s = contourMemory().single;
  // The four heights default to 0, 12.5, 25 and 50. They are not passed through usable, so 0 and
  // negative heights are kept, within -500000..500000.
  if (!s.initialized) {
    s.v = {0, 12.5, 25, 50};
    s.initialized = true;
  }
  auto& v = s.v;
  if (!real4("4 einzelne Höhenlinien erzeugen", "Höhe der ... ", "Höhenlinie 1", -500000, 500000, v[0],
             "Höhenlinie 2", -500000, 500000, v[1], "Höhenlinie 3", -500000, 500000, v[2], "Höhenlinie 4", -500000,
             500000, v[3]))
    return;
  CMDExtraPar1 = v[2];
  CMDExtraPar2 = v[3];
  contours("Einzelhöhenlinien", v[0], v[1]);
}

void HFContourLinesNormed() {
  HFContourMenuMemory& c = contourMemory();
  if (!c.normedInitialized) {
    c.normedEquidistance = 20, c.normedOffset = 0;
    c.normedInitialized = true;
  }
  // The value is made usable before the dialog, which then bounds it to 0.1..1000; the offset may
  // be negative.
  usable(c.normedEquidistance);
  double h3 = 0, h4 = 0;
  if (!real4("Normierte Höhenlinien erzeugen ...", "", "Äquidistanz", 0.1, 1000, c.normedEquidistance,
             "Vertikaloffset", -10000, 100000, c.normedOffset, "", 0, 0, h3, "", 0, 0, h4))
    return;
  // This command does not carry OPTRelLinMod; all its integers are 0.
  HFMenuSqueeze("Normhöhenlinien", "UNI", 0, 0, 0, 0, c.normedEquidistance, c.normedOffset);
}

void HFContourNumbersPrepare() { HFMenuRun(HFMenuBody::QFDIAHLZ); }

void HFContourNumbersPlace() {
  double* a[4];
  for (int k = 1; k <= 4; ++k) {
    // Each equidistance is defaulted and made non-negative but not usable, so 0 stays 0. The
    // dialog allows 0 for the second to fourth fields and bounds the first to 0.1..10000.
    a[k - 1] = &aqu(k);
    *a[k - 1] = std::fabs(*a[k - 1]);
  }
  if (!real4("Höhenlinienzahlen positionieren ...",
             "Höhenlinien können mit bis zu 4 Äquidistanzen gesetzt werden ...", "Äquidistanz", 0.1, 10000, *a[0],
             "Sekundäräquidistanz (oder 0)", 0, 10000, *a[1], "Tertiäräquidistanz (oder 0)", 0, 10000, *a[2],
             "Quartäräquidistanz (oder 0)", 0, 10000, *a[3]))
    return;
  // All four equidistances go out as extra parameters, and the squeeze's integers are fixed
  // constants.
  CMDExtraPar1 = *a[0];
  CMDExtraPar2 = *a[1];
  CMDExtraPar3 = *a[2];
  CMDExtraPar4 = *a[3];
  HFMenuSqueeze("HLZ-Positionieren", "NIL", 1000000, 500000, 250000, 125000);
}

// ---- handlers --------------------------------------------------------------------------------------

void mnuHöhenlinien_Click(int16_t Index) {
  HFContourMenuMemory& c = contourMemory();
  // Kappa 2, colouring type 1 and colour model 3 are set once, before any item runs, so the
  // numbers and plate dialogs find them set.
  if (!c.handlerInitialized) {
    c.kappa = 2, c.colouringType = 1, c.colourModel = 3;
    c.handlerInitialized = true;
  }
  switch (Index) {
    case 10: HFContourLines(); return;
    case 20: HFContourLines2(); return;
    case 30: HFContourLines3(); return;
    case 40: HFContourLines4(); return;
    case 45: HFContourLinesTopographic(); return;
    case 50: HFContourLinesSingle(); return;
    case 110: HFContourLinesNormed(); return;
    case 200: HFMenuRun(HFMenuBody::QFDIARAF); return;
    case 210: HFContourNumbersPrepare(); return;
    case 220: HFContourNumbersPlace(); return;
    case 225: setContourNumbers(); return;
    case 242: knockOutContourNumbers(); return;
    case 244: colourPlate(); return;
    case 270: tints("Höhenschichten"); return;
    case 271: tints("Höhenschichten (verlaufend)"); return;
    default: return;  // separators, submenu headers
  }
}

// The equidistance is asked before the Index is looked at.
void mnuHöhenlinienU_Click(int16_t Index) {
  HFContourMenuMemory& c = contourMemory();
  if (!c.shadowInitialized) {
    c.shadowEquidistance = 20;
    c.shadowInitialized = true;
  }
  // The default is 20 and the value is made usable. For an unknown Index the entered value is
  // kept, but no command is issued.
  usable(c.shadowEquidistance);
  double h2 = 0, h3 = 0, h4 = 0;
  if (!real4("Schattenhöhenlinien erzeugen ...", "", "Äquidistanz", kAquMin, kAquMax, c.shadowEquidistance, "", 0, 0,
             h2, "", 0, 0, h3, "", 0, 0, h4))
    return;
  const char* name = nullptr;
  // Each of the four items names one shadow contour command, and the equidistance is the first
  // real.
  switch (Index) {
    case 11: name = "SHL-Schwarzgrau"; break;
    case 13: name = "SHL-Schwarzweiss"; break;
    case 15: name = "SHL-Gefiltert"; break;
    case 17: name = "SHL-Dickdünn"; break;
    default: return;
  }
  HFMenuSqueeze(name, "UNI", 0, 0, 0, 0, c.shadowEquidistance, 0);
}

void mnuHLZposition_Click(int16_t Index) {
  switch (Index) {
    // Each position item issues a bare command. Only testing uses type "UNI"; the others use
    // "NIL".
    case 2: HFMenuSqueeze("HLZ-Posit-Anzeigen", "NIL"); return;
    case 4: HFMenuSqueeze("HLZ-Posit-Editieren", "NIL"); return;
    case 6: HFMenuSqueeze("HLZ-Posit-Testen", "UNI"); return;
    case 8: HFMenuSqueeze("HLZ-Posit-Sichern", "NIL"); return;
    case 10: HFMenuSqueeze("HLZ-Posit-Laden", "NIL"); return;
    case 12: HFMenuSqueeze("HLZ-Posit-Löschen", "NIL"); return;
    case 19: HFMenuSqueeze("HLZ-Posit-Hilfe", "NIL"); return;
    default: return;
  }
}
