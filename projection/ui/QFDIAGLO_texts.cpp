// The globe gore dialog's explanations and its parameter report.
#include <string>

#include "core/QRLLIB.h"
#include "platform/dialogs.h"
#include "platform/locale.h"
#include "projection/QPSUBGLO.h"
#include "projection/ui/QFDIAGLO.h"

namespace {

// CR LF line breaks for the message-box texts.
constexpr const char* kGltCrLf = "\r\n";

// Shows the text in a message box that has only an OK button. Nothing is returned to the caller.
void gltShow(const std::string& text, const char* title) { platform::MsgBox(text, platform::kMbOK, title); }

}  // namespace

// Shows fixed help text and reads no dialog field, so the defaults it names (12 segments, 80 mm,
// 150 dpi) are written into the text and are not taken from the fields.
void QFDIAGLO::Hilfe_Click() {
  // nl is a std::string so that adjacent literals, which the compiler joins first, followed by "+
  // nl" become std::string concatenation. Two bare literals cannot be added with +.
  const std::string nl = kGltCrLf;
  gltShow(
      "In diesem Fenster werden alle für die Globusprojektion erforderlichen Einstellungen vorgenommen. "
      "Die Einstellungen können in einer Datei .glo gespeichert und aus dieser wieder geladen werden. " +
          nl + nl +
          "Ein Erdkugelbild wird in typisch 12, 24 oder 48 Globussegmente („Kugelzweiecke“) projiziert. "
          "Es sind aber auch beliebig andere Segmentzahlen zwischen 2 und 360 wählbar.  "
          "Als Ausgangsbild kann jedes beliebige Bild dienen. Dessen Breite sollte doppelt so groß sein, wie die "
          "Höhe (Querformat 2:1). "
          "Die Bildmittelzeile wird auf den Äquator abgebildet. Der obere Bildrand bildet den Nordpol, der untere "
          "Bildrand den Südpol (sog. geographische Projektion)." +
          nl + nl +
          "Die Standardwerte rechnen einen zwölfsegmentigen 80-mm-Globus in 150 dpi. Dieser passt sehr schön auf "
          "eine DIN-A4-Seite. " +
          nl + nl +
          "Die Erdkugelgröße lässt sich wahlweise als Radius, Durchmesser, Umfang oder Maßstabszahl angeben, was "
          "immer sofort ineinander umgerechnet wird. "
          "In die weißen Felder können Eingaben erfolgen. " +
          nl + nl,
      "Dialog Globussegmente 1: Allgemeines");
}

void QFDIAGLO::Parameterhilfe_Click() {
  const std::string nl = kGltCrLf;
  gltShow(
      "Die Projektionsparameter sind die eigentlichen Hauptparameter. Mit diesen wird die innere Geometrie der "
      "Projektion festgelegt. " +
          nl + nl + "Mit den Layoutparametern werden die Globussegmente auf einem Ausgabeblatt angeordnet. " + nl +
          nl +
          "Die Sektorenparameter dienen der Aufteilung der Gesamtkugel in einzelne Bearbeitungseinheiten "
          "und werden bei den „Großen Globen“ benötigt. " +
          nl + nl +
          "Die Sekundärparameter sind aus den anderen Werten errechnete Werte, wie z. B. "
          "die ermittelte Bildgröße in Pixeln. Diese können nicht direkt eingegeben werden." +
          nl + nl,
      "Dialog Globussegmente 2: Über die Parametergruppen ...");
}

// Also fixed text: the earth radius and circumference it quotes are prose only and take part in no
// calculation here.
void QFDIAGLO::Erdkugel_Click() {
  const std::string nl = kGltCrLf;
  gltShow(
      "Die Globengröße ist vom Erdradius abhängig. Man kann die Erde entweder "
      "um einen bestimmten Maßstab verkleinern. Dann wird man einen „zufälligen“ Durchmesser erhalten. Will man "
      "aber einen "
      "bestimmten Durchmesser erhalten, so muss man einen i. d. R. „zufälligen“ Maßstab nutzen. " +
          nl + nl +
          "Quorel rechnet eine Erdkugel mit einem Erdradius von 6371,0042 km, was einen Umfang 40030,2 km ergibt. "
          "Das ist ein häufig benutzter mittlerer Erdradius." +
          nl + nl +
          "Ein Erdellipsoid anzunehmen, ist hingegen ein unnützer Perfektionismus der höheren Geodäsie. "
          "Der so korrigierbare mittlere Restfehler zwischen Kugel und Ellipsoid beträgt lediglich ±6,5 km. Das "
          "ist auch nicht mehr, "
          "als die durch Himalaya und Anden verursachte Abweichung.",
      "Dialog Globussegmente 3: Was die Erdgröße für eine Rolle spielt ...");
}

void QFDIAGLO::Hintergrundinfo_Click() {
  const std::string nl = kGltCrLf;
  // Name and description of each of the eight registers, in the order r0 to r7.
  static const char* const kRegisters[8][2] = {
      {"r0", "Segmentzahl n  "},
      {"r1", "Symmetriemodus evenmode (0=Auto/1=Odd/2=Even)"},
      {"r2", "Maßstab scale"},
      {"r3", "Auflösung dpi"},
      {"r4", "Segmentüberlappung (rechts) s1r"},
      {"r5", "Segmentüberlappung (links) s1l"},
      {"r6", "Segmentzwischenraum s2"},
      {"r7", "Mittelpunktslänge lambda0"},
  };
  // An introduction comes first, then one tab-indented line per register.
  std::string text =
      "Globussegmente werden quorel-intern mit einem „fest verdrahteten“ RTA-Programm erzeugt. Alle Einstellungen "
      "fließen über die folgenden 8 Register in die Projektion ein:" +
      nl + nl;
  // Each row becomes tab, name, tab, description, CR LF. For example {"r0", "Segmentzahl n  "}
  // gives "\tr0\tSegmentzahl n  \r\n".
  for (const auto& r : kRegisters) text += std::string("\t") + r[0] + "\t" + r[1] + nl;
  text += nl +
          "Die Projektion erfolgt zentrisch aus einem Quellbild in ein Zielbild einer bestimmten Größe. Mit der "
          "Zielbildgröße und diesen 8 Parametern wird ein Projektionsvorgang vollständig beschrieben. " +
          nl + nl;
  gltShow(text, "Hintergrund: Wie Quorel Globussegmente intern rechnet ...");
}

// Builds the report only from the current GLD fields and recalculates nothing. Scale and image
// size are whatever was last stored in GLDScale, GLDScale254, GLDImageX and GLDImageY, which
// Anzeigen_Click refreshes before calling this.
std::string QFDIAGLO::ReportText() const {
  const std::string nl = kGltCrLf;
  // Numbers without a fixed pattern go through the platform's number formatting.
  auto general = [](double v) { return platform::formatNumber(v); };
  std::string t = "Projektionsparameter" + nl + nl;
  t += "  Segmentanzahl:  " + general(GLDn) + nl;
  t += "  Symmetriemodus:  " + QRLFormat(GLDEvenMode, "0");
  // A mode outside 0 to 2 is shown as its number with no explanation after it.
  if (GLDEvenMode == 0) t += " (automatisch)";
  else if (GLDEvenMode == 1) t += " (ungerade)";
  else if (GLDEvenMode == 2) t += " (gerade)";
  t += nl;
  t += "  Radius:  " + QRLFormat(GLDRadius, "#0.0###") + " mm" + nl;
  // Diameter and circumference are derived from the radius, with up to four decimals. For example,
  // radius 40 mm gives 80.0 mm and 2·40·3.14159265358979 = 251.3274 mm.
  t += "  Durchmesser:  " + QRLFormat(2 * GLDRadius, "#0.0###") + " mm" + nl;
  t += "  Umfang:  " + QRLFormat(2 * GLDRadius * 3.14159265358979, "#0.0###") + " mm" + nl;
  t += "  Auflösung:  " + general(GLDdpi) + " dpi" + nl;
  t += "  Mittelmeridian:  " + general(GLDLambda0) + "°" + nl;
  t += nl;
  t += "Layoutparameter" + nl + nl;
  t += "  Segmentüberlappung rechts:  " + general(GLDs1r) + " mm" + nl;
  t += "  Segmentüberlappung links:  " + general(GLDs1l) + " mm" + nl;
  t += "  Segmentzwischenraum:  " + general(GLDs2) + " mm" + nl;
  t += "  Segmentaußenrahmenbreite:  " + general(GLDs3) + " mm" + nl;
  static const char* const kTypes[3] = {".fix", ".bmp", ".tif"};
  t += std::string("  Exporttyp:  ") + (GLDExtyp >= 0 && GLDExtyp <= 2 ? kTypes[GLDExtyp] : ".???") + nl;
  t += nl;
  t += "Sektorenparameter" + nl + nl;
  // Only GLDm == 1 counts as sectoring off; every other value, 0 included, is reported as active.
  t += "  Sektorenanzahl:  " + general(GLDm) + (GLDm == 1 ? " (Sektorierung aus)" : " (Sektorierung aktiv)") + nl;
  t += "  Segmentüberlappungspixel: " + std::to_string(GLDSecOverPix) + nl;
  t += nl;
  t += "Sekundärparameter" + nl + nl;
  t += "  Maßstab:  1 : " + QRLFormat(GLDScale, "#0.0#####") + nl;
  t += "  Rechenmaßstab (bei 254 dpi):  1 : " + QRLFormat(GLDScale254, "#0.0#####") + nl;
  t += "  Spaltenzahl:  " + std::to_string(GLDImageX) + nl;
  t += "  Zeilenanzahl:  " + std::to_string(GLDImageY) + nl;
  // The product is computed in double so that large column and row counts do not overflow integer
  // arithmetic.
  const double P = double(GLDImageX) * double(GLDImageY);
  t += "  Pixelanzahl:  " + general(P) + nl;
  // The size notes form disjoint ranges: above 240 million a warning, above 32 million a hint,
  // below 20000 a hint, and nothing in between. For example, 20000 × 10000 = 200,000,000 gets the
  // 32-megapixel hint.
  if (P > 32000000) {
    t += nl;
    if (P > 240000000)
      t += "Warnung: Zielbild mit mehr als 240 Megapixeln. Überbildgröße. Das wird wahrscheinlich Probleme "
           "bereiten. Hier hilft es, evtl. das Bild in einzelne Sektoren zu zerlegen." +
           nl;
    else
      t += "Zielbild mit mehr als 32 Megapixeln. Profibildgröße. Hier sollten Generierung und Sektorierung genutzt "
           "werden. " +
           nl;
  }
  if (P < 20000) {
    t += nl;
    t += "Zielbild mit weniger als 20000 Pixeln. Das ist sehr wenig. Globendurchmesser oder Auflösung können "
         "durchaus größer gewählt werden." +
         nl;
  }
  return t;
}

void QFDIAGLO::Anzeigen_Click() {
  // Scale and image size are recomputed from the current fields first, so that the report's
  // secondary values match what is being shown.
  SUBGloCalcScale(GLDRadius, GLDdpi, GLDScale, GLDScale254);
  SUBGloCalcImageSize(GLDn, GLDm, GLDRadius, GLDdpi, GLDs1r, GLDs1l, GLDs2, GLDs3, GLDImageX, GLDImageY);
  gltShow(ReportText(), "Globussegmentparameter anzeigen");
}
