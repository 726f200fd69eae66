// The developer test menu: number notations, clock, flags, Fourier
// transforms, the curve test windows, the meridian-arc series, a script as a
// Basic string, STL export, re-initialisation and the generation switch.
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <string>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "core/QMSQUEEZ.h"
#include "core/QPSUBDAT.h"
#include "core/QRLLIB.h"
#include "exchange/raster/QPEXCSTL.h"
#include "fixlib/FIXLIB.h"
#include "matlib/MATLIB.h"
#include "matlib/MATNUM.h"
#include "menus/HF_menus_internal.h"
#include "menus/QRLENUES_custom.h"
#include "platform/dialogs.h"
#include "platform/locale.h"
#include "script/RTABasicString.h"

namespace {

// Semi-axes of an ellipsoid in metres: a equatorial, b polar.
struct TstEllipsoid {
  double a, b;
};
// Preset n is chosen by entering a = -n in the ellipsoid dialogs; index 0 is also the default that
// tstAskEllipsoid fills in when a is 0.
constexpr TstEllipsoid kTstPresets[5] = {
    {6378137.0, 6356752.3142},   // 0 WGS84
    {6378245.0, 6356863.019},    // -1 Krassowski
    {6377397.155, 6356078.963},  // -2 Bessel
    {6378249.145, 6356514.87},   // -3 Clarke 1880
    {6378388.0, 6356911.946},    // -4 Hayford
};

// a = 0, -1 .. -(count - 1) select a preset (both axes); other values stay.
void tstApplyPreset(QRLTestMenuMemory& k, int count) {
  // count limits which codes are honoured. Example: a = -2 with count 3 loads preset 2, but a = -4
  // with count 3 matches nothing and stays as entered.
  for (int p = 0; p < count; ++p) {
    if (k.a == -p) {
      k.a = kTstPresets[p].a;
      k.b = kTstPresets[p].b;
      return;
    }
  }
}

std::string tstText(double v) { return platform::formatNumber(v); }

// The series functions take latitude in radians, and the inverse result is divided by this factor
// to get degrees back.
constexpr double kTstDegToRad = 2 * std::numbers::pi / 360;

// An arc in the pattern "#'###'##0.000'000'000": nine decimals, apostrophes
// grouping the digits in threes on both sides of the decimal sign.
std::string tstGroupedArc(double v) {
  // With exactly nine decimals, a finite value ends in the decimal sign plus nine digits, so that
  // sign sits ten characters from the end.
  const std::string s = QRLFormat(v, "0.000000000");
  const size_t sep = s.size() >= 10 ? s.size() - 10 : std::string::npos;
  // A string shorter than ten characters, or one with anything but digits and minus before that
  // position, is returned exactly as QRLFormat produced it.
  if (sep == std::string::npos || s.find_first_not_of("-0123456789", 0) != sep) return s;  // not finite
  const bool negative = s[0] == '-';
  const std::string whole = s.substr(negative ? 1 : 0, sep - (negative ? 1 : 0));
  std::string out;
  // An apostrophe goes before each digit whose count of remaining digits is a multiple of three.
  // Example: 1234567.123456789 gives whole "1234567", marks before k = 1 and k = 4, and the result
  // "1'234'567.123'456'789". The decimal sign itself is kept from QRLFormat's output.
  for (size_t k = 0; k < whole.size(); ++k) {
    if (k > 0 && (whole.size() - k) % 3 == 0) out += '\'';
    out += whole[k];
  }
  const std::string frac = s.substr(sep + 1);
  return (negative ? "-" : "") + out + s[sep] + frac.substr(0, 3) + "'" + frac.substr(3, 3) + "'" + frac.substr(6);
}

// Repeats until the answer to the repeat box is not Yes. Each pass reads a number, echoes it, then
// shows it as cent text, eight-digit hex and plain number.
void tstHexCent() {
  QRLTestMenuMemory& k = QRLTestMenuKept;
  for (;;) {
    // The value goes into the shared test memory, so it is still there the next time this item is
    // called.
    k.a = QRLParseNumberText(platform::InputBox("Hex oder Centwert ..."));
    if (platform::MsgBox("Wert: " + tstText(k.a), platform::kMbYesNoCancel, "Test wiederholen?") != platform::kIdYes)
      return;
    platform::MsgBox(" ¢" + MatCentText(k.a) + "    #" + MatHex8(k.a) + "    " + tstText(k.a));
  }
}

void tstClock() {
  platform::MsgBox("Geht die Rechneruhr?", platform::kMbOK, "Eine Frage ...");
  platform::MsgBox("Wenn ja, dann sollte er jetzt (aber erst ab dem OK-Click) zwischen 10 und 11.9999 Sekunden "
                   "warten ...",
                   platform::kMbOK, "Eine Frage ...");
  // The user judges the pause before the next box against the span named in the previous text.
  QRLWait(100);
  platform::MsgBox("So ... fertig ...", platform::kMbOK, "Eine Frage ...");
  HFSStatus("Eine Frage ...");
}

// Fills the four-field dialog from the shared test memory and returns false only when the user
// aborts. Callers loop on it, so each pass starts from the values of the previous one. The fourth
// field shows the e2 computed last time.
bool tstAskEllipsoid(const char* caption, const char* text, const char* polar, const char* latitude) {
  QRLTestMenuMemory& k = QRLTestMenuKept;
  // An unset a is replaced by preset 0 before the dialog, so the first dialog shows real axes
  // rather than 0.
  if (k.a == 0) {
    k.a = kTstPresets[0].a;
    k.b = kTstPresets[0].b;
  }
  bool aborted = false;
  // The lower bound of -10 on both axes lets the negative preset codes pass the dialog's range
  // check.
  QRLDialogDouble4(caption, text, "Äquatorradius a ", -10, 1e38, k.a, polar, -10, 1e38, k.b, latitude, -1e38, 1e38,
                   k.B, "-", -1e38, 1e38, k.e2, aborted);
  return !aborted;
}

void tstMeridianArc() {
  QRLTestMenuMemory& k = QRLTestMenuKept;
  // One label per series mode 0..7, indexed by the loop below.
  static const char* const kLabels[8] = {
      " m (Standard, Bessel bis D8)",
      " m (Delambre bis e'² hoch 5, nach Helmert)",
      " m (Delambre bis e'² hoch 4, nach Jordan)",
      " m (Reihe bis D8/n^5, nach Großmann)",
      " m (Bessel 1837 Original, bis D6/n^5)",
      " m (Bessel bis D8/n^5)",
      " m (Bessel bis D14/volle n^7)",
      " m (Bessel bis D18/volle n^9)",
  };
  while (tstAskEllipsoid("Elliptisches Integral der 1. Art (Meridianbogen)",
                         "a=0 stellt WGS84, a=-1 Krassowski, a=-2 Bessel, a=-3 Clarke 1880, a=-4 Hayford ein. - "
                         "Endlosaufruf. Zum Abbrechen: Abbrechen",
                         "Polradius b", "Geodätische Breite in Grad B° (wenn 0 dann 90)")) {
    // Applied after the dialog, so a preset code typed into a replaces both axes before any
    // arithmetic.
    tstApplyPreset(k, 5);
    // A latitude of 0 is taken as 90 degrees, so the arc runs to the pole.
    if (k.B == 0) k.B = 90;
    k.e2 = MatEllipsoidE2(k.a, k.b);
    double f = MatEllipsoidFlattening(k.a, k.b);
    // A sphere (a == b) has f = 0. Replacing it with 1e-24 keeps 1/f finite, so the line shows
    // 1e24 instead of dividing by zero.
    if (f == 0) f = 1e-24;
    std::string t;
    // Each line ends with "\r\n", the line break MsgBox expects.
    auto line = [&t](const std::string& s = {}) { t += s + "\r\n"; };
    line("Zur Prüfung lassen sich die Bogenlängen mit veröffentlichten Meridianbogentafeln");
    line("vergleichen: für das Bessel-Ellipsoid mit den Tafeln der Landesvermessung, für das");
    line("Krassowski-Ellipsoid mit den Tafeln von Krassowski und Isotow. Die Werte gelten vom");
    line("Äquator bis zur Breite B.");
    line();
    line("a: \t" + QRLFormat(k.a, "#0.0000 m"));
    line("b: \t" + QRLFormat(k.b, "#0.0000 m"));
    line();
    line("Bº:\t" + QRLFormat(k.B, "#0.0000 º"));
    line("e²:\t" + QRLFormat(k.e2, "#0.00000000"));
    line("1/f:\t" + QRLFormat(1 / f, "#0.0000"));
    line();
    // Every mode is called with the same a, e2 and latitude, so the eight lines compare the series
    // directly.
    for (int32_t mode = 0; mode < 8; ++mode) {
      // The library turns unknown series numbers into 5 in its argument: a copy
      // keeps the loop's own count.
      int32_t series = mode;
      const double arc = MatTransverseMercator(k.a, k.e2, k.B * kTstDegToRad, series);
      line("Mode " + std::to_string(mode) + "\t" + tstGroupedArc(arc) + kLabels[mode]);
    }
    line();
    platform::MsgBox(t, platform::kMbOK, "Elliptisches Integral der 1.Ordnung");
  }
}

void tstInverseMeridianArc() {
  QRLTestMenuMemory& k = QRLTestMenuKept;
  while (tstAskEllipsoid("Inverses elliptisches Integral der 1. Art (Meridianbogen)",
                         "a=0 stellt WGS84, a=-1 Krassowski, a=-2 Bessel ein. - Endlosaufruf. Zum Abbrechen: "
                         "Abbrechen",
                         "Polradius b", "Geodätische Breite in Grad B°")) {
    // Only codes 0, -1 and -2 are honoured here, the three named in the prompt.
    tstApplyPreset(k, 3);
    k.e2 = MatEllipsoidE2(k.a, k.b);
    // The polar radius is recomputed from a and e2 and shown next to the entered b as a check.
    const double minor = MatEllipsoidMinorAxis(k.a, k.e2);
    // Series numbers are passed by reference, so each call gets its own variable.
    int32_t s1 = 1, s3 = 3;
    const double arc1 = MatTransverseMercator(k.a, k.e2, k.B * kTstDegToRad, s1);
    const double arc3 = MatTransverseMercator(k.a, k.e2, k.B * kTstDegToRad, s3);
    // Feeds the mode-3 arc back through the inverse and converts the radians to degrees. The
    // printed value should equal the entered B to the precision of the series.
    const double back = MatMeridianArc(k.a, k.e2, arc3) / kTstDegToRad;
    std::string t;
    auto line = [&t](const std::string& s = {}) { t += s + "\r\n"; };
    line("Winkel in Bogen und wieder zurück in Winkel");
    line();
    line("a: \t" + QRLFormat(k.a, "#0.0000 m"));
    line("b: \t" + QRLFormat(k.b, "#0.0000 m"));
    line("Bº:\t" + QRLFormat(k.B, "#0.0000 º"));
    line();
    line("e²:\t" + QRLFormat(k.e2, "#0.00000000"));
    line("b\t" + QRLFormat(minor, "#0.0000") + " m ");
    line();
    line("<ARC1>\t" + QRLFormat(arc1, "#0.0000") + " m (Reihe bis zur 10. Potenz von e)");
    line("<ARC3>\t" + QRLFormat(arc3, "#0.0000") + " m (Reihe bis zur 8. Potenz von e)");
    line("<INV1>\t" + QRLFormat(back, "#0.000000000000") + "º (Soll wieder der Winkel sein)");
    line();
    platform::MsgBox(t, platform::kMbOK, "Inversion des elliptischen Integrals der 1.Ordnung");
  }
}

void tstScriptToBasic() {
  const std::string source =
      SUBDatOpenDialog("RTA-Programm", "RTA-Programme|*.rta|Textdateien|*.txt|Alle Dateien|*.*");
  // Any nonzero FIXErrCode after the dialog ends the item without a message.
  if (FIXErrCode != 0) return;
  const std::string target =
      SUBDatSaveDialog("Basic-Programm", "Basic-Programme|*.bas|Textdateien|*.txt|Alle Dateien|*.*");
  if (FIXErrCode != 0) return;
  // Writes the chosen script as a Basic string definition into target. The outcome is read only
  // through FIXErrCode.
  QRLRtaToBasicString(source, target);
  if (FIXErrCode != 0) {
    // A file that cannot be read or written ends the item with its reason.
    std::string reason;
    FIXDescErrorText(FIXErrCode, reason);
    HFSStatus("RTA-Programm in Basic-Stringdefinition umwandeln: " + reason);
  }
}

// A hook installed in QRLTestMenuReinit takes over the re-initialisation; without one,
// DINIInitGlobals does it. No caller shown uses the result.
bool tstReinit() { return QRLTestMenuReinit ? QRLTestMenuReinit() : DINIInitGlobals(); }

void tstShowAccumulator() {
  // Called after both kinds of re-initialisation, with store 0.
  int32_t store = 0;
  HFS().PICShoStore(store);
}

constexpr const char* kTstLoss =
    "Völlige Re-Initialisierung. Alle Bildspeicherinhalte und Hauptspeicherdaten gehen verloren!";

// test true selects test generation (-1), false selects run generation (0). Both wipe all data, so
// the user must confirm first.
void tstSwitchGeneration(bool test) {
  const std::string question = std::string(test ? "Testgenerierung wird aktiviert" : "Laufgenerierung wird aktiviert") +
                               "\r\n\r\n" + kTstLoss + "\r\n\r\nFortsetzen?";
  // Only Yes goes on. No, Cancel or closing the box leave the flag and the data untouched.
  if (platform::MsgBox(question, platform::kMbYesNoCancel, "Dynamische Neugenerierung") != platform::kIdYes) return;
  // Set first: the initialisation keeps the flag, so the new state already
  // runs in the chosen generation.
  GLBTestGeneration = test ? -1 : 0;
  tstReinit();
  HFSStatus(test ? "Testgenerierung wurde aktiviert. Fehler werden nicht mehr abgefangen und können zu Absturz "
                   "führen."
                 : "Laufgenerierung wurde aktiviert. Fehlerbehandlungen sind aktiv.");
  tstShowAccumulator();
}

// True when a tracer (a debugger) is attached to this process.
bool tstDebuggerAttached() {
  // The TracerPid line of procfs holds the pid of the tracing process, or 0 when there is none.
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    // Offset 10 skips "TracerPid:", and strtol skips the whitespace after it. A missing file or
    // line gives false.
    if (line.rfind("TracerPid:", 0) == 0) return std::strtol(line.c_str() + 10, nullptr, 10) != 0;
  }
  return false;
}

void tstBreak() {
  // In run generation (flag 0) the break is refused outright.
  if (GLBTestGeneration == 0) {
    platform::MsgBox("Programmunterbrechung ist nur in Testgenerierung möglich", platform::kMbOK,
                     "Unterbrechung nicht möglich");
    return;
  }
  // kMbDefaultButton2 preselects No, so an accidental Enter does not go on to the crash.
  if (platform::MsgBox("Warnung: Hier stürzt Quorel außerhalb der Entwicklungsumgebung ab.\r\n\r\n"
                       "Die Exe wird hier abstürzen.\r\n\r\nSoll fortgesetzt werden?",
                       platform::kMbYesNo + platform::kMbDefaultButton2,
                       "Achtung: Quorel wird abstürzen!") != platform::kIdYes)
    return;
  // Without a debugger the trap would end the program and lose the stores:
  // then nothing happens.
  if (tstDebuggerAttached()) std::raise(SIGTRAP);
}

}  // namespace

// Dispatches the test menu's item numbers; an unknown Index does nothing. Index is taken by
// reference but never changed here.
void QRLMenuTest(int16_t& Index) {
  switch (Index) {
    case 11: tstHexCent(); break;
    case 21: tstClock(); break;
    case 31:
      // Both abort flags are cleared together, so neither library stops on a leftover request.
      FIXAbortSignal = 0;
      MATAbortSignal = 0;
      HFSStatus("Abbruchsignal ausgeschaltet.");
      break;
    case 41:
      // Flag 0 (reset) and flag -1 (set) both put the process name back to "None".
      GLBProcessFlag = 0;
      GLBProcessName = "None";
      HFSStatus("Prozessflag zurückgesetzt.");
      break;
    case 42:
      GLBProcessFlag = -1;
      GLBProcessName = "None";
      HFSStatus("Prozessflag gesetzt.");
      break;
    case 46:
      HFSStatus("Fouriertransformation ...");
      // Both transforms use the same HFMenuSqueeze entry and differ only in the caption string.
      HFMenuSqueeze("Fouriertransformation", "UNI");
      break;
    case 47:
      HFSStatus("Inverse Fouriertransformation ...");
      HFMenuSqueeze("Inverse Fouriertransformation", "UNI");
      break;
    // The three curve test windows open through HFMenuRun, each with its own body id.
    case 51: HFMenuRun(HFMenuBody::QFDIASPL); break;
    case 61: HFMenuRun(HFMenuBody::QFDIACCT); break;
    case 71: HFMenuRun(HFMenuBody::QFDIABEZ); break;
    case 75: tstMeridianArc(); break;
    case 76: tstScriptToBasic(); break;
    case 77: tstInverseMeridianArc(); break;
    case 79: EXCStlExport(3, false, -50, false); break;
    case 81:
      // Only Yes continues; any other answer returns before anything is reset.
      if (platform::MsgBox(std::string(kTstLoss) + "\r\n\r\nFortsetzen?", platform::kMbYesNoCancel,
                           "Dynamische Neugenerierung") != platform::kIdYes)
        return;
      tstReinit();
      HFSStatus("Dynamische Neugenerierung wurde durchgeführt. Hauptspeicherstatus wie Neugeladen.");
      tstShowAccumulator();
      break;
    case 91: tstSwitchGeneration(true); break;
    case 101: tstSwitchGeneration(false); break;
    case 111: tstBreak(); break;
    default: break;
  }
}
