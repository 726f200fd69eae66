// HP: the central error report, the pending fault, the start-up texts and the
// option texts and defaults.
#include "core/HP.h"

#include <array>
#include <string>
#include <vector>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "fixlib/FIXLIB.h"
#include "platform/dialogs.h"
#include "platform/fault.h"
#include "platform/text.h"

namespace {

// Set by the first HPInitStartupTexts call, so only that call forces the run generation. Later
// calls keep whatever GLBTestGeneration holds.
bool g_startupTextsDone = false;

std::string libraryErrorText(uint8_t code) {
  std::string text;
  // The text for a library code is filled in by FIXDescErrorText.
  FIXDescErrorText(code, text);
  return text;
}

// A label padded with blanks to 30 characters, then a tab.
std::string reportLine(const char* label, const std::string& value) {
  std::string s = label;
  // The length is counted with platform::charCount, not size(). Example: "Fehlersubtext:" has 14
  // characters and gets 16 blanks. A label of 30 or more characters gets no blanks at all.
  for (size_t n = platform::charCount(s); n < 30; ++n) s += ' ';
  return s + '\t' + value + "\r\n";
}

void setStatus(const std::string& text) {
  // Sets the text and then refreshes the sink, the same pair HFSStatus uses.
  platform::StatusSink& s = HFS().Text2();
  s.setText(text);
  s.refresh();
}

}  // namespace

void HPCatchFault() {
  // Fills all three fields of the pending fault: the number and description from the fault being
  // handled, and the platform's last system error code.
  const platform::CaughtFault f = platform::captureCurrentFault();
  HPPendingFault.Number = f.number;
  HPPendingFault.Description = f.description;
  HPPendingFault.LastDllError = platform::lastSystemError();
}

// Resets the fault to number 0, empty description and error 0; HPErrorReport reads number 0 as no
// system fault.
void HPClearFault() { HPPendingFault = HPFault{}; }

void HPSetErrorSubtext(std::optional<std::string> text) {
  // A call without text keeps the previous subtext.
  if (text) HPErrSubtext = std::move(*text);
}

int16_t HPErrorReport(std::optional<std::string> caller) {
  // The caller name is only replaced when one is given, so an earlier caller name can show up in a
  // later report.
  if (caller) HPErrCaller = std::move(*caller);
  const int32_t number = HPPendingFault.Number;
  // An interruption gets no box, only the status line, and the caller receives 3.
  if (number == platform::kFaultInterrupted) {
    setStatus("Funktion abgebrochen, es können unbestimmte Folgefehler auftreten.");
    return 3;
  }
  // A system fault with no library code is reported under library code 93, so both the report and
  // the status line name a library text.
  if (number != 0 && FIXErrCode == 0) FIXErrCode = 93;
  const std::string function = HPErrFunction.empty() ? HPErrCaller : HPErrFunction;
  std::string systemText = HPPendingFault.Description;
  // Fault numbers 8000..8255 carry a library code in their offset. Example: 8012 shows the text of
  // code 12, followed by the current FIXErrCode in brackets. Any other number keeps the caught
  // description.
  if (number >= 8000 && number <= 8255)
    systemText = libraryErrorText(static_cast<uint8_t>(number - 8000)) + " (FIXLIB-Fehlercode " +
                 std::to_string(FIXErrCode) + ")";
  const std::string codeText = libraryErrorText(FIXErrCode);
  // A saved fault number of 0 means none was saved.
  const std::string oldNumber = FIXErrNumber != 0 ? std::to_string(FIXErrNumber) : std::string();

  // Four groups of lines (function, library code, system fault, last API error), separated by
  // blank lines, with CRLF line ends throughout.
  std::string message;
  message += reportLine("QUOREL-Fehlertext:", function);
  message += reportLine("Fehlersubtext:", HPErrSubtext);
  message += "\r\n";
  message += reportLine("FIXLIB-Fehlercode:", std::to_string(FIXErrCode));
  message += reportLine("FIXLIB-Fehlertext:", codeText);
  message += "\r\n";
  message += reportLine("Systemfehlercode:", std::to_string(number));
  message += reportLine("Systemfehlercode (alt):", oldNumber);
  message += reportLine("Systemfehlertext:", systemText);
  message += "\r\n";
  message += reportLine("Letzte API-Fehlernachricht:", std::to_string(HPPendingFault.LastDllError));
  message += "\r\n\r\n";
  message += "(Hinweis: Man sollte hier das Programm bitte 2 Sekunden warten lassen.)\r\n";

  // OK only, no icon: however the box is closed, its answer is OK.
  platform::MsgBox(message, platform::kMbOK, "QUOREL - Fehlerbehandlung");
  // The detail names the library error, so the status line alone says what failed.
  setStatus(function + " (" + HPErrSubtext + ": " + codeText + ")");
  // The box's answer is not read; every path past the interruption check returns platform::kIdOK.
  return platform::kIdOK;
}

// Callable more than once: each call recomputes everything below from the current generation.
void HPInitStartupTexts() {
  if (!g_startupTextsDone) {
    GLBTestGeneration = 0;
    g_startupTextsDone = true;
  }
  // Only -1 counts as the test generation; any other value gives the run settings.
  const bool test = GLBTestGeneration == -1;
  GLBGenerationLabel = test ? "Testgenerierung" : "Laufgenerierung";
  // All 32 band fill values are set: 10 in the test generation, 0 in the run generation.
  GLBNewImageValues.fill(test ? 10.0f : 0.0f);
  GLBDefaultWidth = 800;
  GLBDefaultHeight = 600;
  // The timer runs every 5000 ms in the test generation and every 2000 ms otherwise.
  HFS().SetTimer1Interval(test ? 5000 : 2000);
  static const char* const credits[22] = {
      "Mitwirkende 1, Ort A (Rasterschriften)",
      "Mitwirkende 2, Ort B (Rasterschriften)",
      "Mitwirkende 3, Ort C (Farbtabellen)",
      "Mitwirkende 4, Ort D (Farbtabellen)",
      "Mitwirkende 5, Ort E (Farbtabellen)",
      "Mitwirkende 6, Ort F (Kartennetzentwürfe)",
      "Mitwirkende 7, Ort G (Kartennetzentwürfe)",
      "Mitwirkende 8, Ort H (Kartennetzentwürfe)",
      "Mitwirkende 9, Ort I (Globussegmente)",
      "Mitwirkende 10, Ort J (Import von Höhenmodellen)",
      "Mitwirkende 11, Ort K (Import von Rasterbildern)",
      "Mitwirkende 12, Ort L (Import von Vektordaten)",
      "Mitwirkende 13, Ort M (Diplomarbeit Reliefschummerung)",
      "Mitwirkende 14, Ort N (Diplomarbeit Höhenlinien)",
      "Mitwirkende 15, Ort O (Diplomarbeit Geländeklassifikation)",
      "Mitwirkende 16, Ort P (Diplomarbeit Entzerrung)",
      "Mitwirkende 17, Ort Q (Dissertation Geländedarstellung)",
      "Mitwirkende 18, Ort R (Tests)",
      "Mitwirkende 19, Ort S (Tests)",
      "Mitwirkende 20, Ort T (Tests)",
      "Mitwirkende 21, Ort U (Tests)",
      "Mitwirkende 22, Ort V (Tests)",
  };
  // Rebuilt from empty, so repeated calls do not duplicate the credit lines. Each line ends with
  // CRLF.
  GLBCreditsText.clear();
  for (const char* line : credits) {
    GLBCreditsText += line;
    GLBCreditsText += "\r\n";
  }
}

void HPInitOptionTexts() {
  // Replaces all thirteen lists. List k-1 holds the texts of option k in value order, so the
  // position of a text is its value. Example for option 1: value 28 is the 28th text, "Nordwest",
  // at 28 × 11.25 = 315 degrees. The list lengths give the value ranges noted in QDGLOBAL.h (32
  // for option 1, 20 for option 4). Until this has run, OPTValueText returns "" for every value.
  OPTValueTexts = {{
      // 1 light exposure: compass point k * 11.25 degrees clockwise from north
      {"Nord zu Ost", "Nordnordost", "Nordost zu Nord", "Nordost", "Nordost zu Ost", "Ostnordost", "Ost zu Nord", "Ost",
       "Ost zu Süd", "Ostsüdost", "Südost zu Ost", "Südost", "Südost zu Süd", "Südsüdost", "Süd zu Ost", "Süd",
       "Süd zu West", "Südsüdwest", "Südwest zu Süd", "Südwest", "Südwest zu West", "Westsüdwest", "West zu Süd", "West",
       "West zu Nord", "Westnordwest", "Nordwest zu West", "Nordwest", "Nordwest zu Nord", "Nordnordwest",
       "Nord zu West", "Nord"},
      // 2 gradient filter
      {"Punktweise: Gradient im Punkt ist oberer (rechter) Nachbar minus unterer (linker) Nachbar.",
       "Prewitt: Berechnung in 8er-Nachbarschaft [ABC|DEF|GHI] um Pixel E nach Schema A+B+C-G-H-I.",
       "Sobel: Berechnung in 8er-Nachbarschaft [ABC|DEF|GHI] um Pixel E nach Schema A+2B+C-G-2H-I."},
      // 3 contour line style
      {"Sehr schöne, immer genau ein Pixel dicke Linien. Vorzugsvariante.", "Starke Linien, 2 bis 3 Pixel dick.",
       "Dünne Linien mit den typischen Vierer-Nachbarschafts-Diagonallücken.",
       "Mittelstarke Linien, 1 bis 2 Pixel dick."},
      // 4 picture display parameter (window border width in brackets)
      {"Standard [180]. Standardwert für Vista Design.",
       "Nullbreit/Verboten [0]. Gekonterter Bildaufbau, Spezial-Bildanzeige, die nur unter Windows 98/Me richtig "
       "funktioniert.",
       "Schmal [120].", "Halbschmal [150].", "Normal [180]. Standardwert für Vista Design.",
       "Halbbreit/Verboten [210].  Gekonterter Bildaufbau, Spezial-Bildanzeige, die nur unter Windows 98/Me richtig "
       "funktioniert.",
       "Breit [240].", "Extra breit [300].", "Half Normal [90]. Wenn zweifelhaft, ob Vista oder Classic Design. ",
       "Zero [0]. Empfohlen für Classic Design.", "Standard [180]. Standardwert für Vista Design. Modus 2.",
       "Nullbreit/Verboten [0]. Gekonterter Bildaufbau, Spezial-Bildanzeige, die nur unter Windows 98/Me richtig "
       "funktioniert. Modus 2.",
       "Schmal [120]. Modus 2.", "Halbschmal [150]. Modus 2.", "Normal [180]. Standardwert für Vista Design. Modus 2.",
       "Halbbreit/Verboten [210].  Gekonterter Bildaufbau, Spezial-Bildanzeige, die nur unter Windows 98/Me richtig "
       "funktioniert. Modus 2.",
       "Breit [240]. Modus 2.", "Extra breit [300]. Modus 2.",
       "Half Normal [90]. Wenn zweifelhaft, ob Vista oder Classic Design. Modus 2.",
       "Zero [0]. Empfohlen für Classic Design."},
      // 5 plot undo length
      {"1 Mio Pixel rückgängig möglich (braucht ca. 20 MB Speicher)",
       "4 Mio Pixel rückgängig möglich (braucht ca. 80 MB Speicher)",
       "16 Mio Pixel rückgängig möglich (braucht ca. 320 MB Speicher)"},
      // 6 export bit depth
      {"Strict-8. Export stets in Grauwerte 0-255. Beste Kompatibilität. Vorzugsvariante.",
       "Automatisch-8/16. Dann 16, wenn Schwarz- oder Weißgrauwert >255, sonst 8. Man sollte sich sicher sein, daß die "
       "Zielanwendung 16-Bit versteht.",
       "Reserviert. Ehemals automatisch-8/16/32. 32-Bit-Export in Grauwerte 0-4294967296 wird aber nicht mehr "
       "unterstützt, wirkt wie automatisch-8/16.",
       "Strict-16. Export stets in Grauwerte 0-65536. Man sollte sich sicher sein, daß die Zielanwendung 16-Bit "
       "versteht.",
       "Strict-32. Export stets in 32-Bit-Gleitkomma mit Grauwerten 0.0000-1.0000. Ultragenau, aber mit hohem "
       "Inkompatibilitätspotential."},
      // 7 geometric interpolation
      {"Nächster Nachbar: Erzeugt an Pixelkanten Grauwertsprünge, erhält Originalgrauwerte, arbeitet schnell.",
       "Bilinear: Erzeugt an Pixelkanten Grauwertknicke, schwingt dafür nicht.",
       "Bikubisch gleichabständig: Fast knickfrei, leichte Überschwingneigung. Vorzugsvariante.",
       "Bikubische Splines: Völlig knickfrei. Sehr elegant, aber relativ starke Überschwingneigung."},
      // 8 outer margin completion
      {"Mit dem Schwarzgrauwert füllen", "Mit dem Mittelwert aus Schwarzgrauwert und Weißgrauwert füllen",
       "Mit dem Weißgrauwert füllen", "Mit 255.00 fortsetzen", "Mit 127.50 fortsetzen", "Mit Null fortsetzen",
       "Mit -127.50, dem Gegenhalbtongrauwert fortsetzen", "Mit -9999.00 als Leer kennzeichnen",
       "Randgrauwert konstant nach aussen fortsetzen", "Bildinneres nach aussen spiegeln",
       "Bildinneres nach aussen linear extrapolieren"},
      // 9 target geometry
      {"Automatisch", "Zielbild-Koordinatensystem dem Sekundäroperand entnehmen",
       "Zielbild-Koordinatensystem einer abzufragenden Bilddatei entnehmen"},
      // 10 grey values on import
      {"Stets Originalgrauwerte beibehalten", "Die externe Bmp-Lichtintensitätsnorm in Druckfarbnorm transformieren"},
      // 11 matrix arithmetic
      {"14-Stellen-Double-Gleitkomma. Meist ausreichend, Rechenzeiten im Sekundenbereich.",
       "40-(20.20)-Stellen-Zid-Festkomma. Meist ausreichend, Rechenzeiten im Minutenbereich.",
       "80-(40.40)-Stellen-Zid-Festkomma. Hochgenau, Rechenzeiten im Viertelstundenbereich.",
       "160-(80.80)-Stellen-Zid-Festkomma. Extrem genau, Rechenzeiten im Stundenbereich.",
       "320-(160.160)-Stellen-Zid-Festkomma. Akademisch genau, aber wirklich sehr langsam."},
      // 12 smoothing strength
      {"0.006 (kaum geglättet, überschwingend)", "0.02 (sehr schwach geglättet, stark schwingend)",
       "0.06 (schwach geglättet, schwingend)", "0.2 (dezent geglättet)", "0.6 (optimal geglättet)",
       "2 (kräftig geglättet)", "6 (stark geglättet, gestrafft)", "20 (sehr stark geglättet, stark gestrafft)",
       "60 (extrastark geglättet, knickbildend)"},
      // 13 world file
      {"Worldfile erzeugen", "Kein Worldfile erzeugen"},
  }};
}

void HPOptionDefaults() {
  // defaults[k - 1] is the default of option k. Example: 28 for option 1 (Nordwest), 11 for option
  // 8, the last text "Bildinneres nach aussen linear extrapolieren". Each entry must stay within
  // its option's range.
  static constexpr std::array<int32_t, OPTCount> defaults = {28, 1, 1, 1, 2, 1, 3, 11, 1, 2, 1, 5, 1};
  for (int k = 1; k <= OPTCount; ++k) *OPTValue(k) = defaults[static_cast<size_t>(k - 1)];
  // A second pass, so every option already holds its default before any spin control is told. With
  // the built-in double, SetUpDown also writes the same value back into the option.
  for (int k = 1; k <= OPTCount; ++k) HFS().SetUpDown(k, *OPTValue(k));
  // The platform code is fixed: nothing asks the system.
  setStatus("Sysinfo.OSPlatform=" + std::to_string(2) + " (Betriebssystem Windows NT)");
}
