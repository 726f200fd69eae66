// The Extras menu and its small submenus: registers, nets and the alpha
// image, vector plot, SVG and the parsers, outer margins, batch jobs and the
// complex arithmetic. The giant-image bodies are in HF_menuextras_giant.cpp.
#include <array>
#include <string>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "core/QMSQUEEZ.h"
#include "core/QPDIPBAS_stores.h"
#include "core/QPSUBDAT.h"
#include "core/QRLLIB.h"
#include "fixlib/FIXLIB.h"
#include "menus/HF_menuextras.h"
#include "menus/HF_menus.h"
#include "menus/HF_menus_internal.h"
#include "platform/dialogs.h"
#include "platform/text.h"
#include "plot/PLTLIB.h"
#include "plot/QPSUBSVG.h"
#include "plot/QPSUBVPA.h"

namespace {

// Routes the index of each Extras menu item and its submenus to a dialog, a message box, a text
// window or a squeezed command. HFMenuExtrasInstall puts every handler into the body table through
// HFMenuBodyOf. Handlers read and write HFExtrasMenu, which keeps dialog entries for the rest of
// the run, so each dialog reopens with the values last accepted. Most items end in one
// HFMenuSqueeze call with a command name, a type tag and numeric or string parameters. Some items
// first pass extra values through the globals CMDExtraPar1 or SVGSkeletonColour. An index a
// handler does not list does nothing.
constexpr const char* kExtCrLf = "\r\n";

// ---- registers ---------------------------------------------------------------------------------
// The register dialog until the registers differ; false after a cancel.
bool extRegisterPair(const char* caption, bool swap, int32_t& a, int32_t& b) {
  // Each pass of the loop reloads the dialog values: a copy always starts from 0/0, and a swap
  // starts from the pair it kept last.
  HFExtrasMenuMemory& m = HFExtrasMenu;
  for (;;) {
    a = swap ? m.swapA : 0;
    b = swap ? m.swapB : 0;
    int32_t n3 = 0, n4 = 0;
    bool aborted = false;
    // Both registers are limited to 0..31; the third and fourth fields have empty labels and write
    // only into local dummies.
    QRLDialogLong4(caption, "", "Register A", 0, 31, a, "Register B", 0, 31, b, "", 0, 0, n3, "", 0, 0, n4, aborted);
    if (aborted) return false;
    // The swap pair is kept before the equality test, so an equal pair that was turned down is
    // shown again on the next pass.
    if (swap) m.swapA = a, m.swapB = b;
    // Equal registers never return; the dialog repeats until the two differ or is cancelled.
    if (a != b) return true;
  }
}

// ---- nets ----------------------------------------------------------------------------------------
void extSimpleNet() {
  HFExtrasMenuMemory& m = HFExtrasMenu;
  // A zero in the kept values means the dialog has not been accepted yet, and defaults are put in
  // its place.
  double x = m.netX, y = m.netY, grey = m.netGrey, width = m.netWidth;
  // Y gets its default only when X was zero as well, so a kept X of 20 with a kept Y of 0 shows Y
  // as 0.
  if (x == 0) {
    x = 10;
    if (y == 0) y = 10;
  }
  // A grey of 0 always comes back as 255, so 0 is never offered as the starting value.
  if (grey == 0) grey = 255;
  if (width == 0) width = 1;
  bool aborted = false;
  QRLDialogDouble4("Netz direkt plotten", "", "Netzlinienabstand X", 0, 1000000, x, "Netzlinienabstand Y", 0, 1000000,
                   y, "Netzliniengrauwert", -255, 255, grey, "Netzlinienstärke", 1, 5, width, aborted);
  if (aborted) return;
  m.netWidth = platform::clampToInt32(width);  // halves to the even neighbour
  m.netX = x;
  m.netY = y;
  m.netGrey = grey;
  // The grey value reaches the command only through CMDExtraPar1; the squeeze call carries the
  // width as an integer and the two spacings as doubles.
  CMDExtraPar1 = grey;
  HFMenuSqueeze("Netz plotten", "UNI", m.netWidth, 0, 0, 0, x, y);
}

// Help lines for the net parameter file; QRLMenuNet joins them with CRLF into one message box.
const char* const kExtNetHelp[] = {
    "Die Funktion erlaubt das fortgeschrittene Zeichnen von Netzlinien.",
    "",
    "Die Steuerung erfolgt durch eine Netzparameterdatei *.net. Dies ist eine ",
    "Matrixdatei mit 16 Zeilen und je 5 Token pro Zeile, die ersten 4 bedeuten:",
    "",
    " 01 Fenster SWX, SWY, NOX, NOY",
    " 02 Hauptpunkt X, Y (Nullpunkt), Hilfspunkt X, Y (gibt die X-Richtung an)",
    " 03 Netzlinienabstand X, Y, 0, 0",
    " 04 Erster Index X, Y, letzter Index X, Y (Hauptpunkt = Index 0)",
    "",
    " 05 Grauwert Farbkanäle 1, 2, 3, 4",
    " 06 Grauwert Farbkanäle 5, 6, 7, 8",
    " 07 Linienstärke in Pixeln, 0, 0, 0",
    " 08 0, 0, 0, 0",
    "",
    " 09 Hauptpunkt-Urkoordinate X, Y, 0, 0 (z. B. Gauß-Krüger)",
    " 10 0, 0, 0, 0",
    " 11 Transformationskoeffizienten A, B, C, D",
    " 12 Transformationskoeffizienten E, F, 0, 0",
    "",
    " 13 0 0 0 0 ",
    " 14 0 0 0 0 ",
    " 15 0 0 0 0 ",
    " 16 0 0 0 0 ",
    "",
    "Die Koordinaten sind Geokoordinaten. Die jeweils 5. und letzte Angabe",
    "einer Zeile muss ein leerzeichenloses Token sein, entweder Kommentar oder 0.",
};

// ---- text window ---------------------------------------------------------------------------------
void extShowText(const std::string& text, const char* caption) {
  // Text, caption and monospaced font are all set before TextWindowShow is called.
  HFServices& hf = HFS();
  hf.TextWindowSetText(text);
  hf.TextWindowSetCaption(caption);
  hf.TextWindowSetFontIsMonospaced(true);
  hf.TextWindowShow(true);
}

// ---- SVG -------------------------------------------------------------------------------------------
void extSvgPrefix() {
  const std::string prompt =
      std::string("Den SVG-Dateinamenpräfix stellt der SVG-Generator dem Dateinamen des erzeugten Fixbildes "
                  "voran. Der Stamm des Dateinamens wird aus <id>-Attributen des SVG-<svg>- oder -<g>-Elementes "
                  "gebildet.") +
      kExtCrLf + kExtCrLf + "(<Leer> = Abbrechen, <Leerzeichen> = Löschen)";
  // The current prefix is given as the preset answer.
  const std::string answer = platform::InputBox(prompt, "SVG-Dateinamenpräfix", SVGFilePrefix);
  // An empty answer keeps the prefix. An answer that starts with a space clears it. Any other
  // answer is stored exactly as typed.
  if (!answer.empty()) SVGFilePrefix = answer.front() == ' ' ? std::string() : answer;
  // The same status appears whether the prefix changed or not.
  HFSStatus("SVG-Dateinamenpräfix eingestellt: Fertig.");
}

// Names in the order of the numbers in the dialog text, so choice n reads entry n-1.
const char* const kExtSkeletonColours[] = {"royalblue", "tomato",    "crimson",   "sienna",    "goldenrod",
                                           "limegreen", "seagreen",  "turquoise", "slategray", "black"};

void extSkeletonColour() {
  // A reference to the kept choice, so the dialog edits HFExtrasMenu.skeletonColour directly. It
  // stays 0 until a first choice is made.
  int32_t& kept = HFExtrasMenu.skeletonColour;
  int32_t n2 = 0, n3 = 0, n4 = 0;
  bool aborted = false;
  QRLDialogLong4("SVG-Skelettfarbe",
                 "   1 royalblue   2 tomato   3 crimson   4 sienna   5 goldenrod   6 limegreen   7 seagreen   8 "
                 "turquoise   9 slategray   10 black",
                 "Farbe ", 1, 10, kept, "", 0, 0, n2, "", 0, 0, n3, "", 0, 0, n4, aborted);
  if (aborted) return;
  // Guards the array index: only 1..10 goes on.
  if (kept < 1 || kept > 10) return;
  const char* name = kExtSkeletonColours[kept - 1];
  QRLList<float> colour;
  // The colour list is read with 1-based band indices 1..4 below.
  SUBSvgColorToRgb(name, "RGB", colour);
  std::string text = std::string("SVG-Signaturskelettfarbe neu gewählt: ") + name + " -";
  for (int32_t band = 1; band <= 4; ++band) {
    // Each band is rounded to an integer, stored in SVGSkeletonColour[0..3] and appended to the
    // status line.
    const int32_t v = platform::clampToInt32(colour(band));
    SVGSkeletonColour[static_cast<size_t>(band - 1)] = v;
    text += " " + std::to_string(v);
  }
  HFSStatus(text);
}

// ---- outer margins ---------------------------------------------------------------------------------
struct ExtMarginItem {
  // Menu index that selects the entry.
  int16_t index;
  // Mode handed to the command as an integer.
  int32_t mode;
  // Grey value handed to the command as a double.
  double grey;
};
// Indices 14 to 18 share mode 1 and differ only in grey (255, 127.5, 0, -127.5, -9999). Every
// other entry has grey 0. Both outer-margin handlers use this table.
constexpr ExtMarginItem kExtMargins[] = {{11, 5, 0}, {12, 6, 0},      {13, 7, 0},   {14, 1, 255},
                                         {15, 1, 127.5}, {16, 1, 0},  {17, 1, -127.5}, {18, 1, -9999},
                                         {20, 2, 0}, {30, 3, 0},      {40, 4, 0}};
// Linear search. An index not in the table yields nullptr, and both callers then return without
// doing anything.
const ExtMarginItem* extMarginOf(int16_t index) {
  for (const ExtMarginItem& it : kExtMargins)
    if (it.index == index) return &it;
  return nullptr;
}

// Writes the not-available text for that body and index as the status.
void extNotAvailable(HFMenuBody b, int16_t Index) { HFSStatus(HFMenuNotAvailableText(b, Index)); }

}  // namespace

// ---- Extras ----------------------------------------------------------------------------------------
void QRLMenuExtras(int16_t& Index) {
  switch (Index) {
    case 10: HFMenuRun(HFMenuBody::QFDIARMN); break;
    case 18: {
      int32_t a = 0, b = 0;
      // The copy runs only when the dialog returned two different registers.
      if (extRegisterPair("Bildregister kopieren", false, a, b)) DIPBasCopyStore(a, b);
      break;
    }
    case 20: {
      int32_t a = 0, b = 0;
      if (extRegisterPair("Bildregister tauschen", true, a, b)) DIPBasSwapStores(a, b);
      break;
    }
    // Two commands, issued in this order.
    case 25:
      HFMenuSqueeze("RadNormieren", "UNI", 1);
      HFMenuSqueeze("Georeset", "HD0");
      break;
    // Items 77 and 78 send the same command, with 0 or 1 as its parameter.
    case 77: HFMenuSqueeze("Bytes tauschen", "UNI", 0); break;
    case 78: HFMenuSqueeze("Bytes tauschen", "UNI", 1); break;
    case 80: HFMenuSqueeze("Zeichenwerkzeuge", "UNI"); break;
    case 85: HFMenuRun(HFMenuBody::QFRTADEB); break;
    default: break;
  }
}

void QRLMenuExtras2(int16_t& Index) {
  // Only index 190 is handled.
  if (Index != 190) return;
  // When the hook is unset, the status reports that the item is not available.
  if (SUBHelpCompileHTXFileHook) SUBHelpCompileHTXFileHook();
  else extNotAvailable(HFMenuBody::QRLMenuExtras2, Index);
}

// ---- net and alpha -----------------------------------------------------------------------------------
void QRLMenuNet(int16_t& Index) {
  switch (Index) {
    case 10: extSimpleNet(); break;
    case 20: {
      // The chosen name is kept in HFExtrasMenu.netFile and passed as the command's string
      // parameter.
      HFExtrasMenu.netFile = SUBDatOpenDialog("Netzparameter-Matrixdatei mit den Parametern des Netzes",
                                              "Netzparameterdateien|*.net|Matrizendateien|*.mat");
      // Issued also after a cancel: the command then says it cannot read the file.
      HFMenuSqueeze("Netzgenerierung", "UNI", 0, 0, 0, 0, 0, 0, HFExtrasMenu.netFile);
      break;
    }
    case 30: {
      std::string text;
      // Every line, the last one included, gets a CRLF.
      for (const char* line : kExtNetHelp) text += std::string(line) + kExtCrLf;
      platform::MsgBox(text, platform::kMbOK, "Netzgenerierung per VPA: Hilfe");
      break;
    }
    default: break;
  }
}

void QRLMenuAlpha(int16_t& Index) {
  switch (Index) {
    case 110: HFMenuSqueeze("Alphaseparation", "UNI"); break;
    case 112: HFMenuSqueeze("Alphavalidierung", "UNI"); break;
    case 998:
      platform::MsgBox(std::string("Die Quorel-Alphaseparation trennt das Akkumulatorbild in ein "
                                   "Vollfarbenbild (was im Akkumulator verbleibt) und ein Alphakanalbild "
                                   "oder Dichtebild (in Bildspeicher 20) auf. Mit einer Multiplikation "
                                   "Vollfarbe × Alphakanal kann das Ursprungsbild wiederhergestellt "
                                   "(validiert) werden. ") +
                           kExtCrLf + kExtCrLf +
                           "Die Alphaseparation ermöglicht auch in Daten ohne Alphakanal komfortable "
                           "Freistellungsoperationen.",
                       platform::kMbOK, "Alphaseparation: Kurzinfo");
      break;
    default: break;
  }
}

// ---- vector plot, SVG, parsers ------------------------------------------------------------------------
void QRLMenuVectorPlot(int16_t& Index) {
  // Index 18 runs the typed line at once, index 20 squeezes the assembler, and index 30 shows the
  // command manual.
  switch (Index) {
    case 18: {
      // Runs directly on the accumulator: no undo copy, no busy flag.
      VPALine = platform::InputBox("VPA-Plotbefehl", "VPA-Interpreter", VPALine);
      // Reset first, so a code left by an earlier call cannot be reported for this line.
      FIXErrCode = 0;
      SUBVpaExecute(RMMat[0], 0, FIXErrCode);
      if (FIXErrCode == 0) HFSStatus("VPA-Kommando ausgeführt.");
      else HFSStatus("VPA-Kommando ausgeführt. Fehlercode " + std::to_string(FIXErrCode));
      int32_t store = 0;
      HFS().PICShoStore(store, false);
      break;
    }
    case 20: HFMenuSqueeze("VPAAssembler", "UNI"); break;
    case 30:
      // PLTInit runs before PLTManualText is shown.
      PLTInit();
      extShowText(PLTManualText, "VPA-Befehle");
      break;
    default: break;
  }
}

void QRLMenuSvg(int16_t& Index) {
  switch (Index) {
    // Items 10, 15 and 20 send the same command with parameter 0, 1 or 2.
    case 10: HFMenuSqueeze("SVGInterpreter", "NEW", 0); break;
    case 15: HFMenuSqueeze("SVGInterpreter", "NEW", 1); break;
    case 20: HFMenuSqueeze("SVGInterpreter", "NEW", 2); break;
    case 25: extSvgPrefix(); break;
    case 28: extSkeletonColour(); break;
    case 30: {
      std::string text;
      // SUBSvgDescription fills the text that the monospaced window then shows.
      SUBSvgDescription(text);
      extShowText(text, "SVG-Elemente");
      break;
    }
    default: break;
  }
}

// Takes no index and is installed as a plain entry. The BMP and DEM parsers take an index but
// ignore it.
void QRLMenuFixParser() { HFMenuSqueeze("Fix-Parser", "NIL"); }
void QRLMenuBmpParser(int16_t& /*Index*/) { HFMenuSqueeze("Bmp-Parser", "NIL"); }
void QRLMenuDemParser(int16_t& /*Index*/) { HFMenuSqueeze("Dem-Parser", "NIL"); }

void QRLMenuTiffParser(int16_t& Index) {
  switch (Index) {
    case 10: HFMenuSqueeze("Tiff-Parser", "NIL"); break;
    case 20: HFMenuSqueeze("Tiff-Parser/Facsimile", "NIL"); break;
    case 30: HFMenuSqueeze("Tiff-Facs-Anzeigen", "NIL"); break;
    case 40:
      HFMenuSqueeze("Tiff-Facs-Löschen", "NIL");
      // The status is written after the squeeze call returns.
      HFSStatus("Faksimilesätze gelöscht.");
      break;
    default: break;
  }
}

// ---- outer margins -------------------------------------------------------------------------------------
void QRLMenuOuterMargin(int16_t& Index) {
  // For example, index 15 sends mode 1 with grey 127.5.
  const ExtMarginItem* it = extMarginOf(Index);
  if (!it) return;
  HFMenuSqueeze("Aussenrandergänzung", "ACC", it->mode, 0, 0, 0, it->grey);
}

void QRLMenuGiantOuterMargin(int16_t& Index) {
  const ExtMarginItem* it = extMarginOf(Index);
  if (!it) return;
  const char* cancelled = "Riesenbild-Außenrandergänzung abgebrochen";
  const std::string source = SUBDatOpenDialog("Quell-Riesenbilddatei für Außenrandergänzung", "Fixbilder|*.fix");
  // Only code 91 counts as a cancel here.
  if (FIXErrCode == 91) return HFSStatus(cancelled);
  const std::string target = SUBDatSaveDialog("Ziel-Riesenbilddatei für Außenrandergänzung", "Fixbilder|*.fix");
  if (FIXErrCode == 91) return HFSStatus(cancelled);
  // The kept width, limited to 1..16 by the dialog.
  int32_t& width = HFExtrasMenu.giantMarginWidth;
  int32_t n2 = 0, n3 = 0, n4 = 0;
  bool aborted = false;
  QRLDialogLong4("Riesenbild-Außenrandergänzung", "", "Breite des Randes in Pixeln", 1, 16, width, "", 0, 0, n2, "",
                 0, 0, n3, "", 0, 0, n4, aborted);
  if (aborted) return;
  // The width is the first integer and the mode the second. The grey goes as a double, followed by
  // source and target.
  HFMenuSqueeze("Riesenbild/Aussenrandergänzung", "ACC", width, it->mode, 0, 0, it->grey, 0, source, target);
}

// ---- batch jobs and complex arithmetic ---------------------------------------------------------------------
void QRLMenuTopojob(int16_t& Index) {
  // Only jobs 1 and 2 exist, and the number is passed on as the first parameter.
  if (Index != 1 && Index != 2) return;
  const std::string job = SUBDatOpenDialog("Batchbetrieb: Topographiejob starten", "Topo-Jobsteuermatrix|*.tjm");
  // Any nonzero FIXErrCode stops here, not just 91.
  if (FIXErrCode != 0) return;
  const std::string model =
      SUBDatOpenDialog("Batchbetrieb: Höhenmodelldatei auswählen", "Höhenmodell-Quellbild|*.fix");
  if (FIXErrCode != 0) return;
  HFMenuSqueeze("Topojob starten", "NIL", Index, 0, 0, 0, 0, 0, job, model);
}

void QRLMenuComplex(int16_t& Index) {
  // Menu index, status text, command name and type tag of one complex operation.
  struct Item {
    int16_t index;
    const char *status, *command, *type;
  };
  static constexpr Item kItems[] = {
      {21, "Komplexe Addition ...", "Add, komplex", "BIN"},
      {22, "Komplexe Subtraktion ...", "Sub, komplex", "BIN"},
      {23, "Komplexe Multiplikation ...", "Mul, komplex", "BIN"},
      {24, "Komplexe Division ...", "Div, komplex", "BIN"},
      {51, "Imaginärteil löschen ...", "Imag löschen", "UNI"},
  };
  // Index 99 shows the FFT help through its hook, and does nothing when the hook is unset.
  if (Index == 99) {
    if (SUBFftHelpHook) SUBFftHelpHook();
    return;
  }
  // The status is written before the command. An index not in the table does nothing.
  for (const Item& it : kItems) {
    if (it.index != Index) continue;
    HFSStatus(it.status);
    HFMenuSqueeze(it.command, it.type);
    return;
  }
}

// ---- the table entries ---------------------------------------------------------------------------------------
void HFMenuExtrasInstall() {
  using B = HFMenuBody;
  // Stores a handler that takes the index. The Fix parser takes none, so it goes into the plain
  // field instead.
  auto indexed = [](B b, void (*f)(int16_t&)) { HFMenuBodyOf(b).indexed = f; };
  indexed(B::QRLMenuExtras, QRLMenuExtras);
  indexed(B::QRLMenuExtras2, QRLMenuExtras2);
  indexed(B::QRLMenuNet, QRLMenuNet);
  indexed(B::QRLMenuAlpha, QRLMenuAlpha);
  // The giant-image bodies come from HF_menuextras_giant.cpp.
  indexed(B::QRLMenuGiantImage, QRLMenuGiantImage);
  indexed(B::QRLMenuGiantArithmetic, QRLMenuGiantArithmetic);
  indexed(B::QRLMenuGiantSlicing, QRLMenuGiantSlicing);
  indexed(B::QRLMenuVectorPlot, QRLMenuVectorPlot);
  indexed(B::QRLMenuSvg, QRLMenuSvg);
  HFMenuBodyOf(B::QRLMenuFixParser).plain = QRLMenuFixParser;
  indexed(B::QRLMenuBmpParser, QRLMenuBmpParser);
  indexed(B::QRLMenuTiffParser, QRLMenuTiffParser);
  indexed(B::QRLMenuDemParser, QRLMenuDemParser);
  indexed(B::QRLMenuOuterMargin, QRLMenuOuterMargin);
  indexed(B::QRLMenuGiantOuterMargin, QRLMenuGiantOuterMargin);
  indexed(B::QRLMenuTopojob, QRLMenuTopojob);
  indexed(B::QRLMenuComplex, QRLMenuComplex);
}
