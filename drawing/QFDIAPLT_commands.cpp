// The palette's buttons: tool selection and the commands above 199.
#include <span>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "core/QPSUBDAT.h"
#include "core/QRLLIB.h"
#include "drawing/QFDIAPLT_palette.h"
#include "fixlib/FIXLIB.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/text.h"
#include "plot/PLTLIB.h"
#include "terrain/QPSUBCHR.h"

namespace {

void pltCmdStatus(const std::string& text) { HFSStatus(text); }

// A parameter dialog with the palette hidden behind it.
template <class F>
void pltCmdBehindPalette(F&& dialog) {
  // The palette is hidden, and PLTPaletteDialogOpen held at -1, only while the dialog runs; both
  // window callbacks are optional and are skipped when unset.
  if (PLTPaletteWindow.hide) PLTPaletteWindow.hide();
  PLTPaletteDialogOpen = -1;
  dialog();
  PLTPaletteDialogOpen = 0;
  if (PLTPaletteWindow.show) PLTPaletteWindow.show();
}

// Selects one button of a toggle pair and clears its partner, e.g. 219 on and 220 off.
void pltCmdSelectPair(int on, int off) {
  PLTPalette.Selected[on] = true;
  PLTPalette.Selected[off] = false;
}

// Sets all 32 bands. PLTColorChanged -1 makes the next build recompute the screen colour and text,
// and PLTRememberColor 0 keeps these fixed colours out of the previous-colour box.
void pltCmdFillColour(std::array<float, 32>& colour, float value) {
  colour.fill(value);
  PLTColorChanged = -1;
  PLTRememberColor = 0;
}

float pltCmdLevel(int64_t fixedPoint) { return static_cast<float>(fixCur(fixedPoint)); }

// Bands first..first+3 of a colour in the real-number dialog. False when cancelled.
bool pltCmdColourDialog(std::array<float, 32>& colour, size_t first, const std::string& caption,
                     const std::string& text, double limit) {
  // The four bands are copied into doubles for the dialog and written back, narrowed to float,
  // only on OK; first = 4 edits bands 5 to 8, labelled Kanal 5 to 8.
  std::array<double, 4> v{};
  for (size_t k = 0; k < 4; ++k) v[k] = colour[first + k];
  bool aborted = false;
  const auto label = [&](size_t k) { return "Grauwert Kanal " + std::to_string(first + k + 1); };
  pltCmdBehindPalette([&] {
    QRLDialogDouble4(caption, text, label(0), -limit, limit, v[0], label(1), -limit, limit, v[1], label(2), -limit,
                     limit, v[2], label(3), -limit, limit, v[3], aborted);
  });
  if (aborted) return false;
  for (size_t k = 0; k < 4; ++k) colour[first + k] = static_cast<float>(v[k]);
  PLTColorChanged = -1;
  return true;
}

// Tool 59 needs a secondary operand of the accumulator's pixel size.
bool pltCmdImageCopyBrushAllowed() {
  // Store 8 must be occupied, and its pixel parameters must equal store 0's in both axes; each
  // refusal is reported on the status line.
  if (RMOccupied[8] == 0) {
    pltCmdStatus("Bildkopierpinsel unzulässig: Sekundäroperand leer.");
    return false;
  }
  double px0 = 0, py0 = 0, px8 = 0, py8 = 0;
  FIXCoordGetPixelParameters(RMHeader[0], nullptr, nullptr, nullptr, nullptr, &px0, &py0);
  FIXCoordGetPixelParameters(RMHeader[8], nullptr, nullptr, nullptr, nullptr, &px8, &py8);
  if (px0 != px8 || py0 != py8) {
    pltCmdStatus("Bildkopierpinsel unzulässig: Sekundäroperand hat eine abweichende Georeferenzierung.");
    return false;
  }
  return true;
}

// False when the tool is refused.
bool pltCmdSelectTool(int16_t Index) {
  // A refused tool 59 leaves the previous tool selected and, through the false result, skips the
  // display build.
  if (Index == 59 && !pltCmdImageCopyBrushAllowed()) return false;
  // Clearing before setting keeps a re-selected current tool marked.
  PLTPalette.Selected[PLTToolIndex] = false;
  PLTPalette.Selected[Index] = true;
  PLTToolIndex = Index;
  PLTToolCurrentName = PLTToolName[static_cast<size_t>(Index)];
  PLTToolCurrentHelp = PLTToolHelp[static_cast<size_t>(Index)];
  pltCmdStatus(" " + platform::toUpper(PLTToolCurrentName) + " ausgewählt. " + PLTToolCurrentHelp);
  // Tools 0 and 1 are remembered as the view tool, which unloading the palette restores.
  if (Index == 0 || Index == 1) PLTViewTool = Index;
  // A new tool drops any outline, polyline or Bezier end still in progress.
  PLTOutlineStarted = PLTPolylineOpen = PLTBezierEndPending = 0;
  // The next build sees -1 and redoes the layout of the tool-dependent controls for this tool.
  PLTRelayoutRequest = -1;
  return true;
}

void pltCmdColourBox() {
  pltCmdStatus("Zeichenwerkzeug: Zeichenfarbe im RGB-Dialog einstellen ...");
  int32_t start = 0;
  // The current draw colour gives the dialog's start colour; a cancel keeps that start value, so
  // the colour is still converted back from it.
  SUBChrColorToRgb(std::span<const float>(PLTDrawColor.data(), PLTDrawColor.size()), start, 0);
  const std::optional<uint32_t> chosen = platform::ChooseColor(static_cast<uint32_t>(start), PLTColorDialogTitle);
  // A custom title lasts for one dialog; later dialogs get the default.
  PLTColorDialogTitle = "RGB-Farbdialog";
  const int32_t rgb = chosen ? static_cast<int32_t>(*chosen & 0xFFFFFFu) : start;
  SUBChrRgbToColor(rgb, std::span<float>(PLTDrawColor.data(), PLTDrawColor.size()), 0);
  PLTColorChanged = -1;
  // -1 makes the next build store the new colour among the previous colours.
  PLTRememberColor = -1;
  pltCmdStatus("Zeichenwerkzeuge: Zeichenfarbe im RGB-Dialog eingestellt.");
}

// False when cancelled.
bool pltCmdTextSettings() {
  pltCmdStatus("Zeichenwerkzeuge: Textparameter einstellen ...");
  // The dialog edits TEXTSIZE, TEXTSHIFT and TEXTMODE in place, so their old values are saved here
  // and put back on cancel.
  const int32_t size = TEXTSIZE, mode = TEXTMODE;
  const std::array<int32_t, 2> shift = TEXTSHIFT;
  bool aborted = false;
  pltCmdBehindPalette([&] {
    QRLDialogLong4("Textwerkzeugeinstellungen", "Parameter des Textwerkzeuges", "Textgrösse", 1, 10, TEXTSIZE,
                   "Textverschiebung X", -5, 5, TEXTSHIFT[0], "Textverschiebung Y", -5, 5, TEXTSHIFT[1],
                   "Textmodus; 1=fett", 0, 1, TEXTMODE, aborted);
  });
  if (aborted) {
    TEXTSIZE = size;
    TEXTMODE = mode;
    TEXTSHIFT = shift;
    return false;
  }
  pltCmdStatus("Zeichenwerkzeuge: Textwerkzeug neu eingestellt");
  return true;
}

// One parameter in the first row of the whole-number dialog, the other rows empty.
bool pltCmdOneValueDialog(const std::string& caption, const std::string& text, const std::string& label, int32_t lo,
                       int32_t hi, int32_t& value) {
  bool aborted = false;
  // The unused rows get the range 0..0 and dummy variables.
  int32_t z2 = 0, z3 = 0, z4 = 0;
  pltCmdBehindPalette([&] {
    QRLDialogLong4(caption, text, label, lo, hi, value, "", 0, 0, z2, "", 0, 0, z3, "", 0, 0, z4, aborted);
  });
  return !aborted;
}

void pltCmdPenSettings() {
  pltCmdStatus("Zeichenwerkzeuge: Stift einstellen ..");
  // The dialog edits a copy, and PENSIZE changes only on OK, through PLTSet.
  int32_t size = PENSIZE;
  if (pltCmdOneValueDialog("Stifteinstellungen", "Parameter der Stift-Zeichenspitze", "Stiftgrösse", 1, 50, size))
    PLTSet("PENSIZE", size);
  pltCmdStatus(PENSIZE == 0 ? "Zeichenwerkzeuge: Stift neu eingestellt. Stiftgröße 0=ausgeschaltet!"
                         : "Zeichenwerkzeuge: Stift neu eingestellt");
}

void pltCmdBrushSettings() {
  pltCmdStatus("Zeichenwerkzeuge: Pinsel einstellen ..");
  int32_t mode = BRUSHMODE, size = BRUSHSIZE, strength = BRUSHSTRENGTH, opacity = BRUSHOPACITY;
  bool aborted = false;
  pltCmdBehindPalette([&] {
    QRLDialogLong4("Pinseleinstellungen", "Parameter der Pinsel-Zeichenspitze", "Pinselmodus (0=quad,1=rund)", 0, 1,
                   mode, "Pinselgrösse", 1, 50, size, "Pinselschärfe in %", 0, 100, strength, "Pinseldeckung in %", 0,
                   100, opacity, aborted);
  });
  // Nothing is applied on cancel or when all four values are unchanged. The brush shape goes
  // through PlotTool_Click 219 or 220, which also sets the toggle pair and builds the display; the
  // other values and the brush regeneration follow.
  if (!aborted && (mode != BRUSHMODE || size != BRUSHSIZE || strength != BRUSHSTRENGTH || opacity != BRUSHOPACITY)) {
    PlotTool_Click(mode != 0 ? 220 : 219);
    PLTSet("BRUSHSIZE", size);
    PLTSet("BRUSHSTRENGTH", strength);
    PLTSet("BRUSHOPACITY", opacity);
    if (PLTPalettePlot.BrushGenerate) PLTPalettePlot.BrushGenerate();
  }
  pltCmdStatus(BRUSHSIZE == 0 ? "Zeichenwerkzeuge: Pinseleinstellungen neu vorgenommen. Pinselgröße 0=ausgeschaltet!"
                           : "Zeichenwerkzeuge: Pinseleinstellungen neu vorgenommen");
}

void pltCmdBezierSettings() {
  pltCmdStatus("Zeichenwerkzeuge: Bézierparameter einstellen ..");
  int32_t strain = STRAIN;
  // The dialog limits STRAIN to 20..80, and the global changes only on OK.
  if (pltCmdOneValueDialog("Béziereinstellungen", "Kleine Werte straffen, große Werte neigen zu Schleifenbildung ...",
                        "Bézierfreiheitsgrad in %", 20, 80, strain))
    PLTSet("STRAIN", strain);
  pltCmdStatus("Zeichenwerkzeuge: Bézierkurveneinstellungen vorgenommen.");
}

bool pltCmdSignatureSettings() {
  pltCmdStatus("Signaturstempel: Freistellungsparameter einstellen ...");
  PLTPalettePlotSeam& s = PLTPalettePlot;
  // The signature values live behind the seam's pointers and the dialog writes through them, so
  // the old values are saved here for a cancel.
  const int32_t margin = *s.SignMargin, strength = *s.SignStrength, sharpness = *s.SignSharpness,
                scale = *s.SignScale;
  bool aborted = false;
  pltCmdBehindPalette([&] {
    QRLDialogLong4("Signaturstempeleinstellungen", "Parameter des Signaturstempels", "Freistellungssaum in Pixeln", 1,
                   20, *s.SignMargin, "Freistellungsstärke", 0, 100, *s.SignStrength, "Freistellungsschärfe", 25, 100,
                   *s.SignSharpness, "Skalierungsprozente", 50, 200, *s.SignScale, aborted);
  });
  if (aborted) {
    *s.SignMargin = margin;
    *s.SignStrength = strength;
    *s.SignSharpness = sharpness;
    *s.SignScale = scale;
    return false;
  }
  *s.SignMaskTag = "<Neu>";
  pltCmdStatus("Signaturstempel: Freistellungsparameter neu eingestellt");
  return true;
}

void pltCmdSettingsText() {
  pltCmdStatus("Zeichenwerkzeuge: Aktuelle Hilfe ...");
  HFServices& hf = HFS();
  // The text window is unloaded before its caption and text are replaced, and then shown again.
  hf.TextWindowUnload();
  hf.TextWindowSetCaption("Zeichenwerkzeuge: Aktuelle Einstellungen");
  hf.TextWindowSetText(PLTPaletteSettingsText());
  hf.TextWindowShow(false);
  pltCmdStatus("Zeichenwerkzeuge: Aktuelle Einstellungen ... fertig.");
}

void pltCmdUndo() {
  // After the undo step, the pointer text and store 0's picture are refreshed.
  PLTUndoStep();
  PLTPalette.UndoPointer = std::to_string(PLTUndoCount);
  int32_t store = 0;
  HFS().PICShoStore(store);
  // Undo reverts an outline pen to its poly pen. The open flag is set after PlotTool_Click,
  // because selecting a tool clears these flags.
  if (PLTToolIndex == 7) {
    PlotTool_Click(6);
    PLTPolylineOpen = -1;
    pltCmdStatus("Rückgängig stellt Umrisslinienstift auf Polylinienstift ...");
  } else if (PLTToolIndex == 10) {
    PlotTool_Click(9);
    PLTBezierEndPending = -1;
    pltCmdStatus("Rückgängig stellt Umrissbézierstift auf Polybézierstift ...");
  }
}

// The command of Index. False when the display build is to be skipped
// (a cancelled dialog, or no command of that Index).
bool pltCmdRun(int16_t Index) {
  // Buttons 219 to 222 are toggle pairs, 304 to 344 colours, tool settings and signature stamp,
  // 880 and 881 abort and settings text, and 998 and 999 undo; any other Index returns false.
  switch (Index) {
    case 219:
      PLTSet("BRUSHMODE", 0);
      pltCmdSelectPair(219, 220);
      pltCmdStatus("Zeichenwerkzeuge: Quadratische Pinselspitze eingestellt ...");
      return true;
    case 220:
      PLTSet("BRUSHMODE", 1);
      pltCmdSelectPair(220, 219);
      pltCmdStatus("Zeichenwerkzeuge: Runde Pinselspitze eingestellt ...");
      return true;
    case 221:
      PLTFillMode = 0;
      pltCmdSelectPair(221, 222);
      pltCmdStatus("Zeichenwerkzeuge: Füllmodus auf »leer« gestellt ...");
      return true;
    case 222:
      PLTFillMode = 1;
      pltCmdSelectPair(222, 221);
      pltCmdStatus("Zeichenwerkzeuge: Füllmodus auf »gefüllt« gestellt ...");
      return true;
    case 304:
      // Black and white come from store 0's header levels; 308 uses -9999, the empty value named
      // in its message.
      pltCmdFillColour(PLTDrawColor, pltCmdLevel(RMHeader[0].RadBLev));
      pltCmdStatus("Zeichenwerkzeuge: Zeichenfarbe fest schwarz (=Schwarzpegel) eingestellt.");
      return true;
    case 306:
      pltCmdFillColour(PLTDrawColor, pltCmdLevel(RMHeader[0].RadWLev));
      pltCmdStatus("Zeichenwerkzeuge: Zeichenfarbe fest weiß (=Weißpegel) eingestellt.");
      return true;
    case 308:
      pltCmdFillColour(PLTDrawColor, -9999.0f);
      pltCmdStatus("Zeichenwerkzeuge: Zeichenfarbe fest leer (=-9999) eingestellt.");
      return true;
    case 310:
      pltCmdColourBox();
      return true;
    case 323:
      pltCmdStatus("Zeichenwerkzeuge: Zeichenfarbe zu Fuß einstellen ...");
      // A cancel returns false, so no display build follows. Draw-colour bands range over ±20000,
      // fill-border bands (343, 344) over ±256.
      if (!pltCmdColourDialog(PLTDrawColor, 0, "Zeichenfarbe", "Grauwerte der ersten vier Farbkanäle", 20000))
        return false;
      // A hand-set draw colour is remembered at the next build; the fill-border cases set 0
      // instead.
      PLTRememberColor = -1;
      pltCmdStatus("Zeichenwerkzeuge: Zeichenfarbe zu Fuß eingestellt.");
      return true;
    case 324:
      pltCmdStatus("Zeichenwerkzeuge: Zeichenfarbe/Sonderfarbkanäle einstellen ...");
      if (!pltCmdColourDialog(PLTDrawColor, 4, "Zeichenfarbe/Sonderfarbkanäle", "Grauwerte der Farbkanäle 5 bis 32",
                           20000))
        return false;
      PLTRememberColor = -1;
      pltCmdStatus("Zeichenwerkzeuge: Zeichenfarbe/Sonderfarbkanäle zu Fuß eingestellt.");
      return true;
    case 325:
      return pltCmdTextSettings();
    case 326:
      pltCmdPenSettings();
      return true;
    case 327:
      pltCmdBrushSettings();
      return true;
    case 328:
      pltCmdBezierSettings();
      return true;
    case 330:
      return pltCmdSignatureSettings();
    case 331: {
      // The store number is passed by reference: 8 holds the left-click signature, 9 the
      // right-click one.
      int32_t store = 8;
      SUBDatOpenFix(store, "Linksclicksignatur öffnen, wird in Sekundäroperand eingelesen");
      pltCmdStatus("Signaturstempel: Sekundäroperand/Linksclicksignatur neu angefordert.");
      return true;
    }
    case 332: {
      int32_t store = 9;
      SUBDatOpenFix(store, "Rechtsclicksignatur öffnen, wird in Tertiäroperand eingelesen");
      pltCmdStatus("Signaturstempel: Tertiäroperand/Rechtsclicksignatur neu angefordert.");
      return true;
    }
    // Each press appends "!INI" to both signature tags.
    case 333:
      *PLTPalettePlot.SignMaskTag += "!INI";
      *PLTPalettePlot.SignBackTag += "!INI";
      pltCmdStatus("Signaturstempel: Freistellen initialisieren neu angefordert");
      return true;
    case 334:
      pltCmdFillColour(PLTFillBorderColor, pltCmdLevel(RMHeader[0].RadBLev));
      pltCmdStatus("Zeichenwerkzeuge: Füllgrenzfarbe fest schwarz (=Schwarzpegel) gestellt.");
      return true;
    case 336:
      pltCmdFillColour(PLTFillBorderColor, pltCmdLevel(RMHeader[0].RadWLev));
      pltCmdStatus("Zeichenwerkzeuge: Füllgrenzfarbe auf fest weiß (=Weißpegel) eingestellt.");
      return true;
    case 343:
      pltCmdStatus("Zeichenwerkzeuge: Füllgrenzfarbe neu einstellen ...");
      if (!pltCmdColourDialog(PLTFillBorderColor, 0, "Füllgrenzfarbe", "Grauwerte der ersten vier Farbkanäle", 256))
        return false;
      PLTRememberColor = 0;
      pltCmdStatus("Zeichenwerkzeuge: Füllgrenzfarbe neu eingestellt.");
      return true;
    case 344:
      pltCmdStatus("Zeichenwerkzeuge: Füllgrenzfarbe/Sonderfarbkanäle neu einstellen ...");
      if (!pltCmdColourDialog(PLTFillBorderColor, 4, "Füllgrenzfarbe/Sonderfarbkanäle",
                           "Grauwerte der Farbkanäle 5 bis 32", 256))
        return false;
      PLTRememberColor = 0;
      pltCmdStatus("Zeichenwerkzeuge: Füllgrenzfarbe/Sonderfarbkanäle neu eingestellt.");
      return true;
    case 880:
      FIXAbortSignal = -1;
      pltCmdStatus("Zeichenwerkzeuge: Abbruchsignal gesetzt.");
      return true;
    case 881:
      pltCmdSettingsText();
      return true;
    case 998:
      pltCmdUndo();
      return true;
    case 999:
      // Restarts the undo record on store 0's matrix and shows the new count.
      PLTUndoClose();
      PLTUndoOpen(RMMat[0]);
      PLTPalette.UndoPointer = std::to_string(PLTUndoCount);
      return true;
    default:
      return false;
  }
}

}  // namespace

// Lets pending events run, then sends 0..199 to tool selection and higher numbers to the commands;
// a negative Index returns without building.
void PlotTool_Click(int16_t Index) {
  platform::doEvents();
  bool build = true;
  if (Index >= 0 && Index <= 199)
    build = pltCmdSelectTool(Index);
  else if (Index > 199)
    build = pltCmdRun(Index);
  else
    return;
  // A selection of tool 8, 9 or 10 clears the pending Bezier end here. This includes undo's nested
  // re-selection of 9, after which pltCmdUndo sets the flag again.
  if (Index == 8 || Index == 9 || Index == 10) PLTBezierEndPending = 0;
  // A refused tool, a cancelled dialog or an unknown command skips the build.
  if (build) PLTBuildNewDisplay(Index);
}
