// The Shading menu: the relief shadings, the Lambert illuminations and the
// phase colour shading, each from one or two four-value dialogs, and the
// aerial-perspective submenu.
//
// Every dialog keeps its own remembered values and hands them to the dialog
// by reference, so a cancel leaves them as they were, brought into range; a
// cancelled dialog ends the item without a command. Rows a dialog does not
// need have equal limits and a scratch value, so they never touch the
// remembered ones.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/QDGLOBAL.h"
#include "core/QMSQUEEZ.h"
#include "core/QRLLIB.h"
#include "fixlib/FIXLIB.h"
#include "menus/HF_menus.h"
#include "menus/HF_menus_internal.h"
#include "platform/text.h"

namespace {

// One dialog row: its label, the lower and upper limit the dialog enforces, and the default taken
// on first use. A row counts as shown only when its two limits differ, and that is how the dialogs
// below mark the rows they do not need.
struct Row {
  const char* label;
  double min, max, standard;
  bool shown() const { return min != max; }
};
// Placeholder rows. Both have equal limits of 0, so neither is shown and dialog() binds them to
// scratch. They differ only in the label the dialog displays: an empty one or "...".
constexpr Row kNone{"", 0, 0, 0};
constexpr Row kDots{"...", 0, 0, 0};

constexpr Row kExposition{"Exposition (0 ... 90=O ... 360=N)", 0, 360, 315};
constexpr Row kExpositionDegrees{"Exposition (Grad: 0 ... 90=O ... 360=N)", 0, 360, 315};
constexpr Row kContrast{"Kontrast", -10, 10, 0};
// This row is shown because its limits differ (-1 to 0). The oblique and colour-oblique handlers
// pass it on as an extra command value.
constexpr Row kOutputMode{"-1=nativ, 0=0/255", -1, 0, 0};
constexpr Row kDivergence{"Divergenz (Grad)", -180, 180, 45};
constexpr Row kLightContrast{"Lichtkontrast", -10, 10, 0};
constexpr Row kShadowContrast{"Schattenkontrast", -10, 10, 2};
constexpr Row kLimitContrast{"Grenzkontrast", -10, 10, 2};

// Shows the dialog over the remembered values s (defaults on first use);
// false when it was cancelled.
bool dialog(const std::string& caption, const std::string& text, HFDialogValues& s, const Row (&r)[4]) {
  // On first use every slot takes its row's default, whether the row is shown or not, so a hidden
  // slot holds 0.
  if (!s.initialized) {
    for (size_t i = 0; i < 4; ++i) s.v[i] = r[i].standard;
    s.initialized = true;
  }
  double scratch[4] = {0, 0, 0, 0};
  double* v[4];
  // Row 0 is always bound to the remembered value, and the other rows only when shown. Example:
  // the slope dialog {kContrast, kNone, kNone, kNone} binds s.v[0] and points rows 1 to 3 at
  // scratch, so whatever the dialog writes there is discarded on return.
  for (size_t i = 0; i < 4; ++i) v[i] = i == 0 || r[i].shown() ? &s.v[i] : &scratch[i];
  bool aborted = false;
  // The dialog writes through these references, so the remembered values change in place and the
  // caller reads its results from s.v afterwards.
  QRLDialogDouble4(caption, text, r[0].label, r[0].min, r[0].max, *v[0], r[1].label, r[1].min, r[1].max, *v[1],
                   r[2].label, r[2].min, r[2].max, *v[2], r[3].label, r[3].min, r[3].max, *v[3], aborted);
  return !aborted;
}

// Sends the named command with "UNI", four zero arguments and the two main values. Every handler
// stores its further values in CMDExtraPar1 to 4 before calling it.
void shade(const std::string& name, double r1, double r2) { HFMenuSqueeze(name, "UNI", 0, 0, 0, 0, r1, r2); }

// ---- Lambert ------------------------------------------------------------------------------------
constexpr Row kLambertRows[4] = {{"Lichtazimut in Grad", 0, 360, 315},
                                 {"Lichthöhe in Grad", 0, 90, 45},
                                 {"Pixelgröße in m im Naturmaß", 1e-9, 1e9, 0},
                                 {"Überhöhung (-=native, +=0/255)", -1000000, 1000000, 10}};

// The pixel size in metres is derived anew whenever the accumulator's pixel
// size differs from the one seen last; otherwise the last entry stands.
void derivePixelSize(HFLambertValues& l) {
  // Both start at 1.0 before the call fills them. Only the pixel size and the metres-per-unit
  // factor are asked for; every other output is passed as null.
  double pixel = 1.0, metresPerUnit = 1.0;
  FIXCoordGetPixelParameters(RMHeader[0], nullptr, nullptr, nullptr, nullptr, &pixel, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr, &metresPerUnit);
  // A seen size of 0 forces the derivation on first use. Example: a pixel size of 0.5 and 1000
  // metres per unit give 500. If the user then enters 30 and the pixel size stays 0.5, the 30 is
  // kept next time, while a new pixel size of 0.25 overwrites it with 250.
  if (l.pixelSizeSeen == 0 || l.pixelSizeSeen != pixel) {
    l.dialog.v[2] = pixel * metresPerUnit;
    l.pixelSizeSeen = pixel;
  }
}

// Defaults on first use (the pixel size and the size seen start at 0), then
// the pixel size in metres.
void lambertStart(HFLambertValues& l) {
  // The values are marked initialized here, which keeps dialog() from later replacing the derived
  // pixel size with the row's standard of 0. That 0 lies below the row's lower limit of 1e-9.
  if (!l.dialog.initialized) {
    for (size_t i = 0; i < 4; ++i) l.dialog.v[i] = kLambertRows[i].standard;
    l.dialog.initialized = true;
    l.pixelSizeSeen = 0;
  }
  derivePixelSize(l);
}

// Exaggeration magnitude and native flag of the exaggeration row.
double nativeFlag(HFLambertValues& l) {
  // A negative exaggeration means native output, so its sign becomes the flag and its size the
  // magnitude, floored at 0.000001. Example: -10 gives flag 1 and magnitude 10; 0 gives flag 0 and
  // magnitude 0.000001. The magnitude is stored in l, so callers must call this before reading
  // l.magnitude.
  const double e = l.dialog.v[3];
  const double flag = e < 0 ? 1.0 : 0.0;
  l.magnitude = std::max(std::fabs(e), 0.000001);
  return flag;
}

// ---- aerial perspective ----------------------------------------------------------------------------
HFAirValues& airValues() {
  // All the aerial dialogs share this one set of values, so h1 and h2 entered in one of them are
  // offered again in the others. The defaults are set once, on first use.
  HFAirValues& a = HFShadingMenu.air;
  if (!a.initialized) {
    a.h1 = 0, a.h2 = 1000, a.f2 = 2, a.pg = 0, a.c2 = 32, a.gf = 1;
    a.channelOffset = {32, 32, 32, 0};
    a.initialized = true;
  }
  return a;
}

// Serves both contrast items, which differ in caption, command name and the lower limit of f2. h1
// and h2 go as the two main values, and f2 and pg as extra values.
void airContrast(const char* caption, double f2Min, const char* name) {
  HFAirValues& a = airValues();
  bool aborted = false;
  QRLDialogDouble4(caption,
                   "In einer Null- oder Basishöhe h1 hat der Kontrast den Wert 1, in einer Bezugshöhe h2 den Wert f2. "
                   "- Der Wert pg ist ein Hintergrundgrauwert, der unverändert bleibt.",
                   "Null- oder Basishöhe h1", -10000, 10000, a.h1, "Bezugshöhe h2", -10000, 10000, a.h2,
                   "Kontrastfaktor auf Bezugshöhe f2", f2Min, 20, a.f2, "Hintergrund- od. Papiergrauwert pg", -256, 256,
                   a.pg, aborted);
  // On a cancel, the shared values stay as the dialog handed them back, and no command is sent.
  if (aborted) return;
  CMDExtraPar1 = a.f2;
  CMDExtraPar2 = a.pg;
  shade(name, a.h1, a.h2);
}

void airLuminance() {
  HFAirValues& a = airValues();
  // Receives the fourth row, which has equal limits 0 and 0 and so is not shown. Its value is
  // discarded afterwards.
  double hidden = 0;
  bool aborted = false;
  QRLDialogDouble4("Luftperspektive/Farbänderung",
                   "In einer Null- oder Basishöhe h1 bleibt die Helligkeit unverändert, in einer Bezugshöhe h2 wird "
                   "sie um einen Offset c2 geändert.",
                   "Null- oder Basishöhe h1", -10000, 10000, a.h1, "Bezugshöhe h2", -10000, 10000, a.h2,
                   "Helligkeitsoffset in Bezugshöhe c2", -256, 256, a.c2, "", 0, 0, hidden, aborted);
  if (aborted) return;
  CMDExtraPar1 = a.c2;
  shade("AirLuminance", a.h1, a.h2);
}

void airColour() {
  HFAirValues& a = airValues();
  const FIXHeader& acc = RMHeader[0];
  // The colour model is the first three letters of the accumulator's RadMode, upper-cased, so
  // lower-case and upper-case modes match alike.
  const std::string model = platform::toUpper(platform::leftChars(acc.RadMode.str(), 3));
  // gf is derived anew before each dialog: 1 by default, and for RGB and CMY from how the black
  // and white levels are ordered, in opposite senses. Example: RGB with RadBLev 255 above RadWLev
  // 0 gives -1, and CMY with the same levels gives 1.
  a.gf = 1;
  if (model == "RGB") a.gf = acc.RadBLev > acc.RadWLev ? -1 : 1;
  if (model == "CMY") a.gf = acc.RadBLev > acc.RadWLev ? 1 : -1;

  double hidden = 0;
  bool aborted = false;
  QRLDialogDouble4("Luftperspektive/Farbänderung",
                   "In einer Null- oder Basishöhe h1 bleibt die Farbe unverändert, in einer Bezugshöhe h2 wird sie "
                   "farbkanalweise um einen Offset c2(i) geändert. - Ein Gegenfarbflag gf kann das Farbvorzeichen "
                   "umkehren.",
                   "Null- oder Basishöhe h1", -10000, 10000, a.h1, "Bezugshöhe h2", -10000, 10000, a.h2,
                   "Gegenfarbflag gf (-1=Umkehr)", -1, 1, a.gf, "", 0, 0, hidden, aborted);
  if (aborted) return;

  // The second dialog depends on the model: RGB shows three offsets, CMY four named ones, and any
  // other model four numbered ones. Cancelling it still keeps the h1, h2 and gf entered in the
  // first dialog.
  auto& c = a.channelOffset;
  if (model == "RGB") {
    // Three channels: the fourth offset is 0, whatever the hidden row says.
    c[3] = 0;
    QRLDialogDouble4("Luftperspektive/Farbänderung", "Kanalweiser Farbwertoffset auf Bezugshöhe", "Offset R-Kanal ",
                     -256, 256, c[0], "Offset G-Kanal ", -256, 256, c[1], "Offset B-Kanal ", -256, 256, c[2], "", 0, 0,
                     hidden, aborted);
  } else if (model == "CMY") {
    QRLDialogDouble4("Luftperspektive/Farbänderung", "Kanalweiser Farbwertoffset auf Bezugshöhe", "Offset C-Kanal ",
                     -256, 256, c[0], "Offset M-Kanal ", -256, 256, c[1], "Offset Y-Kanal ", -256, 256, c[2],
                     "Offset K-Kanal ", -256, 256, c[3], aborted);
  } else {
    QRLDialogDouble4("Luftperspektive/Farbänderung", "Kanalweiser Farbwertoffset c2(i) auf Bezugshöhe",
                     "Offset 1. Kanal c2(1)", -256, 256, c[0], "Offset 2. Kanal c2(2)", -256, 256, c[1],
                     "Offset 3. Kanal c2(3)", -256, 256, c[2], "Offset 4. Kanal c2(4)", -256, 256, c[3], aborted);
  }
  if (aborted) return;
  // Each of the four channel offsets travels as its own extra value. For RGB the fourth is the 0
  // set above.
  CMDExtraPar1 = c[0];
  CMDExtraPar2 = c[1];
  CMDExtraPar3 = c[2];
  CMDExtraPar4 = c[3];
  // gf travels as an integer argument of the command rather than through the extra values.
  HFMenuSqueeze("AirColor", "UNI", platform::clampToInt32(a.gf), 0, 0, 0, a.h1, a.h2);
}

}  // namespace

// ---- the shading dialogs ------------------------------------------------------------------------

void HFShadingOblique() {
  HFDialogValues& s = HFShadingMenu.oblique;
  // The rows are exposition, contrast and output mode. Exposition and contrast go as the main
  // values, and the output mode as the first extra.
  if (!dialog("Schräglichtschummerung", "", s, {kExposition, kContrast, kOutputMode, kNone})) return;
  CMDExtraPar1 = s.v[2];
  shade("Schräglichtschummerung", s.v[0], s.v[1]);
}

void HFShadingSlope() {
  HFDialogValues& s = HFShadingMenu.slope;
  // Only contrast is shown, and the second main value is always 0.
  if (!dialog("Böschungsschummerung", "", s, {kContrast, kNone, kNone, kNone})) return;
  shade("Böschungsschummerung", s.v[0], 0);
}

void HFShadingPlate() {
  HFDialogValues& s = HFShadingMenu.plate;
  if (!dialog("Bergplatte", "", s, {kExposition, kContrast, kNone, kNone})) return;
  shade("Bergplatte", s.v[0], s.v[1]);
}

void HFShadingCombination() {
  HFDialogValues& s = HFShadingMenu.combination;
  if (!dialog("Kombinationsschummerung", "", s, {kExposition, kLightContrast, kShadowContrast, kLimitContrast}))
    return;
  // Exposition and light contrast are the main values; shadow and limit contrast go as extras 1
  // and 2.
  CMDExtraPar1 = s.v[2];
  CMDExtraPar2 = s.v[3];
  shade("Kombinations-Sch", s.v[0], s.v[1]);
}

void HFShadingColourOblique() {
  HFDialogValues& s = HFShadingMenu.colourOblique;
  if (!dialog("Farb-Schräglichtschummerung", "", s, {kExpositionDegrees, kDivergence, kContrast, kOutputMode})) return;
  CMDExtraPar1 = s.v[2];
  CMDExtraPar2 = s.v[3];
  shade("Farb-Schräglicht", s.v[0], s.v[1]);
}

void HFShadingColourCombination() {
  HFDialogValues& a = HFShadingMenu.colourCombination1;
  HFDialogValues& b = HFShadingMenu.colourCombination2;
  // Two separately remembered dialogs. The second appears only after the first is confirmed, and
  // cancelling the second ends the item while the first dialog's values stay changed. The "..."
  // rows are not shown and never touch a or b.
  if (!dialog("Farb-Kombinationsschummerung, Dialog 1/2", "", a, {kExpositionDegrees, kDivergence, kDots, kDots}))
    return;
  if (!dialog("Farb-Kombinationsschummerung, Dialog 2/2", "", b,
              {kLightContrast, kShadowContrast, kLimitContrast, kDots}))
    return;
  // The three contrasts from dialog 2 become extras 1 to 3, while exposition and divergence from
  // dialog 1 are the main values.
  CMDExtraPar1 = b.v[0];
  CMDExtraPar2 = b.v[1];
  CMDExtraPar3 = b.v[2];
  shade("Farb-Kombination", a.v[0], a.v[1]);
}

void HFShadingLambert() {
  HFLambertValues& l = HFShadingMenu.lambert;
  // Must run before dialog(), so the pixel-size row shows the value derived from the current
  // accumulator.
  lambertStart(l);
  if (!dialog("Lambert-Beleuchtung",
              "»Pixelgröße in m im Naturmaß« und »Überhöhung« ersetzen das alte »Pixelgröße in Grauwerteinheiten«.\r\n",
              l.dialog, kLambertRows))
    return;
  // Light azimuth and height are the main values. Pixel size in metres, exaggeration magnitude and
  // native flag follow as extras 1 to 3.
  const double flag = nativeFlag(l);
  CMDExtraPar1 = l.dialog.v[2];
  CMDExtraPar2 = l.magnitude;
  CMDExtraPar3 = flag;
  shade("Lambert-Beleuchtung", l.dialog.v[0], l.dialog.v[1]);
}

void HFShadingLambertColour() {
  HFLambertValues& l = HFShadingMenu.lambertColour;
  lambertStart(l);
  if (!dialog("Lambert-Farbbeleuchtung, Dialog 1/2",
              "»1 Pixel entspricht m in der Natur« und »Überhöhung« ersetzen das alte »Pixelgröße in "
              "Grauwerteinheiten«",
              l.dialog, kLambertRows))
    return;
  // The divergence has its own remembered values, defaulting to -30 degrees, kept apart from the
  // first dialog's four.
  if (!dialog("Lambert-Farbbeleuchtung, Dialog 2/2", "Je höher die Divergenz ist, desto farbiger wird die Darstellung",
              l.divergence, {{"Divergenz in Grad", -360, 360, -30}, kNone, kNone, kNone}))
    return;
  // Compared with the plain Lambert item, the divergence takes extra 3 and the native flag moves
  // to extra 4.
  const double flag = nativeFlag(l);
  CMDExtraPar1 = l.dialog.v[2];
  CMDExtraPar2 = l.magnitude;
  CMDExtraPar3 = l.divergence.v[0];
  CMDExtraPar4 = flag;
  shade("Lambert-Farbbeleuchtung", l.dialog.v[0], l.dialog.v[1]);
}

void HFShadingThreePhaseColour() {
  HFDialogValues& s = HFShadingMenu.threePhase;
  if (!dialog("Farbschummerung nach Liorane Marvek", "", s,
              {{"Kontrastfaktor", -10, 10, 1},
               {"1. Phase in Grad", 0, 360, 75},
               {"2. Phase in Grad", 0, 360, 45},
               {"3. Phase in Grad", 0, 360, 15}}))
    return;
  // The values are spread unevenly: phases 1 and 2 are the main values, phase 3 is the first extra
  // and the contrast factor the second.
  CMDExtraPar1 = s.v[3];
  CMDExtraPar2 = s.v[0];
  shade("Marvek-Farbschummerung", s.v[1], s.v[2]);
}

// ---- handlers -----------------------------------------------------------------------------------------

void mnuShading_Click(int16_t Index) {
  // Index is the menu row's Index value from the tree. The separators at 50, 80, 100 and 109 and
  // the submenu header at 112 reach the default and do nothing.
  switch (Index) {
    case 10: HFShadingOblique(); return;
    case 20: HFShadingSlope(); return;
    case 30: HFShadingPlate(); return;
    case 40: HFShadingCombination(); return;
    case 60: HFShadingColourOblique(); return;
    case 70: HFShadingColourCombination(); return;
    case 90: HFShadingLambert(); return;
    case 92: HFShadingLambertColour(); return;
    case 102: HFShadingThreePhaseColour(); return;
    default: return;  // separators, the submenu header
  }
}

void mnuAir_Click(int16_t Index) {
  switch (Index) {
    // The three model-loading items send their command at once, with "NIL" and no dialog. The
    // separator at 19 falls to the default.
    case 10: HFMenuSqueeze("AirPrepareA", "NIL"); return;
    case 12: HFMenuSqueeze("AirPrepareF", "NIL"); return;
    case 18: HFMenuSqueeze("AirFree", "NIL"); return;
    // The logarithmic and linear contrast items share one dialog. They differ in the lower limit
    // of f2 (0.01 against 0) and in the command name.
    case 20: airContrast("Luftperspektive/Kontraständerung, logarithmisch", 0.01, "AirContrastLog"); return;
    case 30: airContrast("Luftperspektive/Kontraständerung, linear", 0, "AirContrastLin"); return;
    case 40: airLuminance(); return;
    case 50: airColour(); return;
    default: return;
  }
}
