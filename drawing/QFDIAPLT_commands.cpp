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

void cmdStatus(const std::string& text) { HFSStatus(text); }

// A parameter dialog with the palette hidden behind it.
template <class F>
void cmdBehindPalette(F&& dialog) {
  if (PLTPaletteWindow.hide) PLTPaletteWindow.hide();
  PLTPaletteDialogOpen = -1;
  dialog();
  PLTPaletteDialogOpen = 0;
  if (PLTPaletteWindow.show) PLTPaletteWindow.show();
}

void cmdSelectPair(int on, int off) {
  PLTPalette.Selected[on] = true;
  PLTPalette.Selected[off] = false;
}

void cmdFillColour(std::array<float, 32>& colour, float value) {
  colour.fill(value);
  PLTColorChanged = -1;
  PLTRememberColor = 0;
}

float cmdLevel(int64_t fixedPoint) { return static_cast<float>(fixCur(fixedPoint)); }

// Bands first..first+3 of a colour in the real-number dialog. False when cancelled.
bool cmdColourDialog(std::array<float, 32>& colour, size_t first, const std::string& caption,
                     const std::string& text, double limit) {
  std::array<double, 4> v{};
  for (size_t k = 0; k < 4; ++k) v[k] = colour[first + k];
  bool aborted = false;
  const auto label = [&](size_t k) { return "Grauwert Kanal " + std::to_string(first + k + 1); };
  cmdBehindPalette([&] {
    QRLDialogDouble4(caption, text, label(0), -limit, limit, v[0], label(1), -limit, limit, v[1], label(2), -limit,
                     limit, v[2], label(3), -limit, limit, v[3], aborted);
  });
  if (aborted) return false;
  for (size_t k = 0; k < 4; ++k) colour[first + k] = static_cast<float>(v[k]);
  PLTColorChanged = -1;
  return true;
}

// Tool 59 needs a secondary operand of the accumulator's pixel size.
bool cmdImageCopyBrushAllowed() {
  if (RMOccupied[8] == 0) {
    cmdStatus("Bildkopierpinsel unzulässig: Sekundäroperand leer.");
    return false;
  }
  double px0 = 0, py0 = 0, px8 = 0, py8 = 0;
  FIXCoordGetPixelParameters(RMHeader[0], nullptr, nullptr, nullptr, nullptr, &px0, &py0);
  FIXCoordGetPixelParameters(RMHeader[8], nullptr, nullptr, nullptr, nullptr, &px8, &py8);
  if (px0 != px8 || py0 != py8) {
    cmdStatus("Bildkopierpinsel unzulässig: Sekundäroperand hat eine abweichende Georeferenzierung.");
    return false;
  }
  return true;
}

// False when the tool is refused.
bool cmdSelectTool(int16_t Index) {
  if (Index == 59 && !cmdImageCopyBrushAllowed()) return false;
  PLTPalette.Selected[PLTToolIndex] = false;
  PLTPalette.Selected[Index] = true;
  PLTToolIndex = Index;
  PLTToolCurrentName = PLTToolName[static_cast<size_t>(Index)];
  PLTToolCurrentHelp = PLTToolHelp[static_cast<size_t>(Index)];
  cmdStatus(" " + platform::toUpper(PLTToolCurrentName) + " ausgewählt. " + PLTToolCurrentHelp);
  if (Index == 0 || Index == 1) PLTViewTool = Index;
  PLTOutlineStarted = PLTPolylineOpen = PLTBezierEndPending = 0;
  PLTRelayoutRequest = -1;
  return true;
}

void cmdColourBox() {
  cmdStatus("Zeichenwerkzeug: Zeichenfarbe im RGB-Dialog einstellen ...");
  int32_t start = 0;
  SUBChrColorToRgb(std::span<const float>(PLTDrawColor.data(), PLTDrawColor.size()), start, 0);
  const std::optional<uint32_t> chosen = platform::ChooseColor(static_cast<uint32_t>(start), PLTColorDialogTitle);
  PLTColorDialogTitle = "RGB-Farbdialog";
  const int32_t rgb = chosen ? static_cast<int32_t>(*chosen & 0xFFFFFFu) : start;
  SUBChrRgbToColor(rgb, std::span<float>(PLTDrawColor.data(), PLTDrawColor.size()), 0);
  PLTColorChanged = -1;
  PLTRememberColor = -1;
  cmdStatus("Zeichenwerkzeuge: Zeichenfarbe im RGB-Dialog eingestellt.");
}

// False when cancelled.
bool cmdTextSettings() {
  cmdStatus("Zeichenwerkzeuge: Textparameter einstellen ...");
  const int32_t size = TEXTSIZE, mode = TEXTMODE;
  const std::array<int32_t, 2> shift = TEXTSHIFT;
  bool aborted = false;
  cmdBehindPalette([&] {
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
  cmdStatus("Zeichenwerkzeuge: Textwerkzeug neu eingestellt");
  return true;
}

// One parameter in the first row of the whole-number dialog, the other rows empty.
bool cmdOneValueDialog(const std::string& caption, const std::string& text, const std::string& label, int32_t lo,
                       int32_t hi, int32_t& value) {
  bool aborted = false;
  int32_t z2 = 0, z3 = 0, z4 = 0;
  cmdBehindPalette([&] {
    QRLDialogLong4(caption, text, label, lo, hi, value, "", 0, 0, z2, "", 0, 0, z3, "", 0, 0, z4, aborted);
  });
  return !aborted;
}

void cmdPenSettings() {
  cmdStatus("Zeichenwerkzeuge: Stift einstellen ..");
  int32_t size = PENSIZE;
  if (cmdOneValueDialog("Stifteinstellungen", "Parameter der Stift-Zeichenspitze", "Stiftgrösse", 1, 50, size))
    PLTSet("PENSIZE", size);
  cmdStatus(PENSIZE == 0 ? "Zeichenwerkzeuge: Stift neu eingestellt. Stiftgröße 0=ausgeschaltet!"
                         : "Zeichenwerkzeuge: Stift neu eingestellt");
}

void cmdBrushSettings() {
  cmdStatus("Zeichenwerkzeuge: Pinsel einstellen ..");
  int32_t mode = BRUSHMODE, size = BRUSHSIZE, strength = BRUSHSTRENGTH, opacity = BRUSHOPACITY;
  bool aborted = false;
  cmdBehindPalette([&] {
    QRLDialogLong4("Pinseleinstellungen", "Parameter der Pinsel-Zeichenspitze", "Pinselmodus (0=quad,1=rund)", 0, 1,
                   mode, "Pinselgrösse", 1, 50, size, "Pinselschärfe in %", 0, 100, strength, "Pinseldeckung in %", 0,
                   100, opacity, aborted);
  });
  if (!aborted && (mode != BRUSHMODE || size != BRUSHSIZE || strength != BRUSHSTRENGTH || opacity != BRUSHOPACITY)) {
    PlotTool_Click(mode != 0 ? 220 : 219);
    PLTSet("BRUSHSIZE", size);
    PLTSet("BRUSHSTRENGTH", strength);
    PLTSet("BRUSHOPACITY", opacity);
    if (PLTPalettePlot.BrushGenerate) PLTPalettePlot.BrushGenerate();
  }
  cmdStatus(BRUSHSIZE == 0 ? "Zeichenwerkzeuge: Pinseleinstellungen neu vorgenommen. Pinselgröße 0=ausgeschaltet!"
                           : "Zeichenwerkzeuge: Pinseleinstellungen neu vorgenommen");
}

void cmdBezierSettings() {
  cmdStatus("Zeichenwerkzeuge: Bézierparameter einstellen ..");
  int32_t strain = STRAIN;
  if (cmdOneValueDialog("Béziereinstellungen", "Kleine Werte straffen, große Werte neigen zu Schleifenbildung ...",
                        "Bézierfreiheitsgrad in %", 20, 80, strain))
    PLTSet("STRAIN", strain);
  cmdStatus("Zeichenwerkzeuge: Bézierkurveneinstellungen vorgenommen.");
}

bool cmdSignatureSettings() {
  cmdStatus("Signaturstempel: Freistellungsparameter einstellen ...");
  PLTPalettePlotSeam& s = PLTPalettePlot;
  const int32_t margin = *s.SignMargin, strength = *s.SignStrength, sharpness = *s.SignSharpness,
                scale = *s.SignScale;
  bool aborted = false;
  cmdBehindPalette([&] {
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
  cmdStatus("Signaturstempel: Freistellungsparameter neu eingestellt");
  return true;
}

void cmdSettingsText() {
  cmdStatus("Zeichenwerkzeuge: Aktuelle Hilfe ...");
  HFServices& hf = HFS();
  hf.TextWindowUnload();
  hf.TextWindowSetCaption("Zeichenwerkzeuge: Aktuelle Einstellungen");
  hf.TextWindowSetText(PLTPaletteSettingsText());
  hf.TextWindowShow(false);
  cmdStatus("Zeichenwerkzeuge: Aktuelle Einstellungen ... fertig.");
}

void cmdUndo() {
  PLTUndoStep();
  PLTPalette.UndoPointer = std::to_string(PLTUndoCount);
  int32_t store = 0;
  HFS().PICShoStore(store);
  if (PLTToolIndex == 7) {
    PlotTool_Click(6);
    PLTPolylineOpen = -1;
    cmdStatus("Rückgängig stellt Umrisslinienstift auf Polylinienstift ...");
  } else if (PLTToolIndex == 10) {
    PlotTool_Click(9);
    PLTBezierEndPending = -1;
    cmdStatus("Rückgängig stellt Umrissbézierstift auf Polybézierstift ...");
  }
}

// The command of Index. False when the display build is to be skipped
// (a cancelled dialog, or no command of that Index).
bool cmdRun(int16_t Index) {
  switch (Index) {
    case 219:
      PLTSet("BRUSHMODE", 0);
      cmdSelectPair(219, 220);
      cmdStatus("Zeichenwerkzeuge: Quadratische Pinselspitze eingestellt ...");
      return true;
    case 220:
      PLTSet("BRUSHMODE", 1);
      cmdSelectPair(220, 219);
      cmdStatus("Zeichenwerkzeuge: Runde Pinselspitze eingestellt ...");
      return true;
    case 221:
      PLTFillMode = 0;
      cmdSelectPair(221, 222);
      cmdStatus("Zeichenwerkzeuge: Füllmodus auf »leer« gestellt ...");
      return true;
    case 222:
      PLTFillMode = 1;
      cmdSelectPair(222, 221);
      cmdStatus("Zeichenwerkzeuge: Füllmodus auf »gefüllt« gestellt ...");
      return true;
    case 304:
      cmdFillColour(PLTDrawColor, cmdLevel(RMHeader[0].RadBLev));
      cmdStatus("Zeichenwerkzeuge: Zeichenfarbe fest schwarz (=Schwarzpegel) eingestellt.");
      return true;
    case 306:
      cmdFillColour(PLTDrawColor, cmdLevel(RMHeader[0].RadWLev));
      cmdStatus("Zeichenwerkzeuge: Zeichenfarbe fest weiß (=Weißpegel) eingestellt.");
      return true;
    case 308:
      cmdFillColour(PLTDrawColor, -9999.0f);
      cmdStatus("Zeichenwerkzeuge: Zeichenfarbe fest leer (=-9999) eingestellt.");
      return true;
    case 310:
      cmdColourBox();
      return true;
    case 323:
      cmdStatus("Zeichenwerkzeuge: Zeichenfarbe zu Fuß einstellen ...");
      if (!cmdColourDialog(PLTDrawColor, 0, "Zeichenfarbe", "Grauwerte der ersten vier Farbkanäle", 20000))
        return false;
      PLTRememberColor = -1;
      cmdStatus("Zeichenwerkzeuge: Zeichenfarbe zu Fuß eingestellt.");
      return true;
    case 324:
      cmdStatus("Zeichenwerkzeuge: Zeichenfarbe/Sonderfarbkanäle einstellen ...");
      if (!cmdColourDialog(PLTDrawColor, 4, "Zeichenfarbe/Sonderfarbkanäle", "Grauwerte der Farbkanäle 5 bis 32",
                           20000))
        return false;
      PLTRememberColor = -1;
      cmdStatus("Zeichenwerkzeuge: Zeichenfarbe/Sonderfarbkanäle zu Fuß eingestellt.");
      return true;
    case 325:
      return cmdTextSettings();
    case 326:
      cmdPenSettings();
      return true;
    case 327:
      cmdBrushSettings();
      return true;
    case 328:
      cmdBezierSettings();
      return true;
    case 330:
      return cmdSignatureSettings();
    case 331: {
      int32_t store = 8;
      SUBDatOpenFix(store, "Linksclicksignatur öffnen, wird in Sekundäroperand eingelesen");
      cmdStatus("Signaturstempel: Sekundäroperand/Linksclicksignatur neu angefordert.");
      return true;
    }
    case 332: {
      int32_t store = 9;
      SUBDatOpenFix(store, "Rechtsclicksignatur öffnen, wird in Tertiäroperand eingelesen");
      cmdStatus("Signaturstempel: Tertiäroperand/Rechtsclicksignatur neu angefordert.");
      return true;
    }
    case 333:
      *PLTPalettePlot.SignMaskTag += "!INI";
      *PLTPalettePlot.SignBackTag += "!INI";
      cmdStatus("Signaturstempel: Freistellen initialisieren neu angefordert");
      return true;
    case 334:
      cmdFillColour(PLTFillBorderColor, cmdLevel(RMHeader[0].RadBLev));
      cmdStatus("Zeichenwerkzeuge: Füllgrenzfarbe fest schwarz (=Schwarzpegel) gestellt.");
      return true;
    case 336:
      cmdFillColour(PLTFillBorderColor, cmdLevel(RMHeader[0].RadWLev));
      cmdStatus("Zeichenwerkzeuge: Füllgrenzfarbe auf fest weiß (=Weißpegel) eingestellt.");
      return true;
    case 343:
      cmdStatus("Zeichenwerkzeuge: Füllgrenzfarbe neu einstellen ...");
      if (!cmdColourDialog(PLTFillBorderColor, 0, "Füllgrenzfarbe", "Grauwerte der ersten vier Farbkanäle", 256))
        return false;
      PLTRememberColor = 0;
      cmdStatus("Zeichenwerkzeuge: Füllgrenzfarbe neu eingestellt.");
      return true;
    case 344:
      cmdStatus("Zeichenwerkzeuge: Füllgrenzfarbe/Sonderfarbkanäle neu eingestellen ...");
      if (!cmdColourDialog(PLTFillBorderColor, 4, "Füllgrenzfarbe/Sonderfarbkanäle",
                           "Grauwerte der Farbkanäle 5 bis 32", 256))
        return false;
      PLTRememberColor = 0;
      cmdStatus("Zeichenwerkzeuge: Füllgrenzfarbe/Sonderfarbkanäle neu eingestellt.");
      return true;
    case 880:
      FIXAbortSignal = -1;
      cmdStatus("Zeichenwerkzeuge: Abbruchsignal gesetzt.");
      return true;
    case 881:
      cmdSettingsText();
      return true;
    case 998:
      cmdUndo();
      return true;
    case 999:
      PLTUndoClose();
      PLTUndoOpen(RMMat[0]);
      PLTPalette.UndoPointer = std::to_string(PLTUndoCount);
      return true;
    default:
      return false;
  }
}

}  // namespace

void PlotTool_Click(int16_t Index) {
  platform::doEvents();
  bool build = true;
  if (Index >= 0 && Index <= 199)
    build = cmdSelectTool(Index);
  else if (Index > 199)
    build = cmdRun(Index);
  else
    return;
  if (Index == 8 || Index == 9 || Index == 10) PLTBezierEndPending = 0;
  if (build) PLTBuildNewDisplay(Index);
}
