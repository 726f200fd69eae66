// The palette's state, its loading and unloading, the display build, the
// previous colours, the sliders and the keyboard abort.
#include "drawing/QFDIAPLT_palette.h"

#include <algorithm>
#include <span>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "core/QRLLIB.h"
#include "drawing/QPSUBHFM.h"
#include "fixlib/FIXLIB.h"
#include "matlib/MATLIB.h"
#include "platform/keys.h"
#include "plot/PLTLIB.h"
#include "platform/locale.h"
#include "platform/text.h"
#include "plot/PLTLIB.h"
#include "terrain/QPSUBCHR.h"

namespace {

void pltRender() {
  if (PLTPaletteWindow.render) PLTPaletteWindow.render();
}

// The parameter behind each slider.
int32_t& pltSliderParameter(int slider) {
  // Maps a slider to the global it edits; any index other than the first three named sliders
  // yields BRUSHOPACITY.
  switch (slider) {
    case ScrPenSize: return PENSIZE;
    case ScrBrushSize: return BRUSHSIZE;
    case ScrBrushStrength: return BRUSHSTRENGTH;
    default: return BRUSHOPACITY;
  }
}
const char* pltSliderName(int slider) {
  static constexpr const char* kNames[4] = {"PENSIZE", "BRUSHSIZE", "BRUSHSTRENGTH", "BRUSHOPACITY"};
  // Out-of-range sliders are clamped: -1 names PENSIZE and 7 names BRUSHOPACITY.
  return kNames[std::clamp(slider, 0, 3)];
}

float pltLevel(int64_t fixedPoint) { return static_cast<float>(fixCur(fixedPoint)); }

// Bands of store 0's header, at most the 32 a colour holds.
int pltHeaderBands() {
  // A header of 40 bands gives 32, and a negative count gives 0.
  const int32_t n = RMHeader[0].ImgNofB.lo;
  return std::clamp(n, 0, 32);
}

int32_t pltScreenColour(const std::array<float, 32>& colour) {
  int32_t rgb = 0;
  SUBChrColorToRgb(std::span<const float>(colour.data(), colour.size()), rgb, 0);
  return rgb;
}

// Every build calls this, so a size below 1 becomes 1 at the next build.
void pltShowSizesAtLeastOne() {
  if (PENSIZE < 1) PLTSet("PENSIZE", 1);
  if (BRUSHSIZE < 1) PLTSet("BRUSHSIZE", 1);
}

void pltRelayout(int16_t Index) {
  // Hides every tool-dependent button and control, then shows the groups this tool uses. Tool 9
  // gets the pen slider and Bezier button 328; tool 37 gets the brush toggle and the three brush
  // sliders.
  for (int b : PLTToolDependentButtons) PLTPalette.ButtonShown[b] = false;
  for (const char* c : PLTToolDependentControls()) PLTPalette.ControlShown[c] = false;
  const auto show = [](std::initializer_list<const char*> names) {
    for (const char* n : names) PLTPalette.ControlShown[n] = true;
  };
  const auto showButtons = [](std::initializer_list<int> buttons) {
    for (int b : buttons) PLTPalette.ButtonShown[b] = true;
  };
  const int i = Index;
  if ((i >= 3 && i <= 12) || i == 14 || i == 15 || i == 16 || i == 22 || i == 23)
    show({"ScrPenSize", "TxtPenSize", "ValPenSize"});
  if (i == 2 || i == 19) {
    showButtons({334, 336, 343, 344});
    show({"Füllgrenzfarbe", "TxtFillBorderColor"});
  }
  if (i == 8 || i == 9 || i == 10) showButtons({328});
  if (i == 14 || i == 15 || i == 16) showButtons({221, 222});
  if (i == 22) showButtons({325});
  if (i == 25) showButtons({330, 331, 332, 333});
  if (i == 37 || i == 38 || i == 49 || i == 59 || i == 61) {
    showButtons({219, 220});
    show({"ScrBrushSize", "TxtBrushSize", "ValBrushSize", "ScrBrushOpacity", "TxtBrushOpacity", "ValBrushOpacity",
          "ScrBrushStrength", "TxtBrushStrength", "ValBrushStrength"});
  }
  // Clearing the request keeps this layout for later builds until a tool change asks again.
  PLTRelayoutRequest = 0;
}

void pltUndoState() {
  // Undo stays on while at least 20 entries remain: with length 1000, count 979 enables it and 980
  // shows Undo-Überlauf. Both values are widened to signed 64 bits first, so a length below 20
  // gives a negative bound instead of a wrapped one.
  if (static_cast<int64_t>(PLTUndoCount) < static_cast<int64_t>(PLTUndoLength) - 20) {
    PLTPalette.UndoEnabled = true;
    PLTPalette.UndoPointer = std::to_string(PLTUndoCount);
  } else {
    PLTPalette.UndoEnabled = false;
    PLTPalette.UndoPointer = "Undo-Überlauf";
  }
}

// Index -1 (a slider move) skips the undo state, caption, help and layout; every other Index
// refreshes them.
void pltBuild(int16_t Index) {
  // 1, 2
  pltShowSizesAtLeastOne();
  // Writing a slider whose position differs re-enters the build through PLTPaletteSliderScroll
  // with Index -1.
  for (int k = 0; k < 4; ++k) {
    PLTPaletteSliderWrite(k, pltSliderParameter(k));
    PLTPalette.Val[static_cast<size_t>(k)] = std::to_string(pltSliderParameter(k));
  }
  // 3
  if (Index != -1) {
    pltUndoState();
    PLTPalette.TxtToolNote = PLTToolCurrentHelp;
    PLTPalette.Caption = PLTToolCurrentName;
    if (PLTRelayoutRequest == -1) pltRelayout(Index);
  }
  // 4
  for (size_t s = 0; s < 10 && PLTPrevColors[s][0] != PLTPrevColorFree; ++s) {
    // Slots are read up to the first free one, whose band 0 holds PLTPrevColorFree.
    PLTPrevColorsRGB[s] = pltScreenColour(PLTPrevColors[s]);
    PLTPalette.PrevColor[s] = PLTPrevColorsRGB[s];
  }
  // 5
  PLTFillBorderRGB = pltScreenColour(PLTFillBorderColor);
  // The fill-border swatch is redone on every build; the draw colour is redone only after a change
  // flag.
  PLTPalette.Füllgrenzfarbe = PLTFillBorderRGB;
  // 6
  if (PLTColorChanged == -1) {
    PLTDrawColorRGB = pltScreenColour(PLTDrawColor);
    PLTPalette.Zeichenfarbe = PLTDrawColorRGB;
    // The text lists at most 32 bands of store 0's matrix, joined by |, each with one decimal;
    // three bands 255, 0, 0 become 255.0|0.0|0.0 with a point as decimal sign.
    const int64_t bands = std::min<int64_t>(RMMat[0].nb(), 32);
    std::string text;
    for (int64_t b = 1; b <= bands; ++b) {
      if (b > 1) text += "|";
      text += QRLFormat(PLTDrawColor[static_cast<size_t>(b - 1)], "0.0");
    }
    PLTPalette.ZeichenfarbeText = text;
    PLTFillBorderRGB = pltScreenColour(PLTFillBorderColor);
    PLTPalette.Füllgrenzfarbe = PLTFillBorderRGB;
    // The colour is remembered before both flags are cleared, so one change is recorded once.
    if (PLTRememberColor == -1) PLTRememberDrawColor();
    PLTRememberColor = 0;
    PLTColorChanged = 0;
  }
}

// Eight bands of a colour: "a|b|c|d - e|f|g|h ... ".
template <class C>
std::string pltEightBands(const C& colour) {
  std::string s;
  for (size_t b = 0; b < 8; ++b) {
    s += platform::formatNumber(static_cast<double>(colour[b]), 7);
    s += b == 3 ? " - " : b == 7 ? " ... " : "|";
  }
  return s;
}

}  // namespace

// The commands reach the brush generator and the signature values only through these pointers to
// the plot library's globals.
PLTPalettePlotSeam PLTPalettePlotDefaults() {
  PLTPalettePlotSeam s;
  s.BrushGenerate = &PLTBrushGenerate;
  s.SignMargin = &PLTSignMargin;
  s.SignStrength = &PLTSignStrength;
  s.SignSharpness = &PLTSignSharpness;
  s.SignScale = &PLTSignScale;
  s.SignMaskTag = &PLTSignMaskTag;
  s.SignBackTag = &PLTSignBackTag;
  return s;
}

const std::array<const char*, 14>& PLTToolDependentControls() {
  static const std::array<const char*, 14> kControls = {
      "ScrPenSize",     "TxtPenSize",       "ValPenSize",       "ScrBrushSize",    "TxtBrushSize",
      "ValBrushSize",   "ScrBrushStrength", "TxtBrushStrength", "ValBrushStrength", "ScrBrushOpacity",
      "TxtBrushOpacity", "ValBrushOpacity", "TxtFillBorderColor", "Füllgrenzfarbe"};
  return kControls;
}

// A button absent from the map counts as not selected, while an absent button or control counts as
// shown.
bool PLTSelected(int Index) {
  const auto it = PLTPalette.Selected.find(Index);
  return it != PLTPalette.Selected.end() && it->second;
}
bool PLTButtonShown(int Index) {
  const auto it = PLTPalette.ButtonShown.find(Index);
  return it == PLTPalette.ButtonShown.end() || it->second;
}
bool PLTControlShown(const std::string& name) {
  const auto it = PLTPalette.ControlShown.find(name);
  return it == PLTPalette.ControlShown.end() || it->second;
}

void PLTPaletteShowUndoState() {
  pltUndoState();
  pltRender();
}

// Start-up reset. A free slot is marked by PLTPrevColorFree in every band and is recognised by its
// band 0; the next slot to fill is 1, counting from 1.
void PLTPaletteState() {
  SUBHfmState();
  PLTViewTool = 0;
  PLTFillMode = 0;
  PLTPaletteActive = PLTRedrawRequest = PLTRelayoutRequest = PLTColorChanged = PLTRememberColor = 0;
  PLTPaletteDialogOpen = PLTPolylineOpen = PLTOutlineStarted = PLTBezierEndPending = 0;
  PLTPrevColorSlot = 1;
  PLTDrawColor.fill(0.0f);
  PLTFillBorderColor.fill(static_cast<float>(GLBGreyConst[0]));
  for (auto& slot : PLTPrevColors) slot.fill(PLTPrevColorFree);
  PLTPrevColorsRGB.fill(0);
}

// Marks the palette active and asks for a relayout, loads it only when not yet loaded (through the
// window's callback or PLTPaletteLoad), and shows it on each call.
void ZeichenwerkzeugDialogInit() {
  PLTPaletteDialogOpen = 0;
  PLTPaletteActive = -1;
  PLTRelayoutRequest = -1;
  if (!PLTPaletteLoaded) {
    if (PLTPaletteWindow.load)
      PLTPaletteWindow.load();
    else
      PLTPaletteLoad();
  }
  if (PLTPaletteWindow.show) PLTPaletteWindow.show();
}

void ZeichenwerkzeugDialogClose() {
  // The cross and the store-0 redisplay happen only while the palette is active, so repeated
  // closes do them once.
  if (PLTPaletteActive == -1) {
    PLTCrossClose(RMMat[0], 0, PLTCrossTable1);
    PLTPaletteActive = 0;
    int32_t store = 0;
    HFS().PICShoStore(store);
    HFSStatus("Zeichenwerkzeugdialog beendet.");
  }
  if (!PLTPaletteLoaded) return;
  if (PLTPaletteWindow.unload)
    PLTPaletteWindow.unload();
  else
    PLTPaletteUnload();
}

void PLTPaletteLoad() {
  PLTPaletteLoaded = true;
  PLTPalette = PLTPaletteView{};
  // 1: the start colour of the accumulator's colour model.
  const std::string model = platform::leftChars(RMHeader[0].RadMode.str(), 2);
  // The first two letters of store 0's RadMode pick the start colour's first four bands, e.g. RGB
  // gives RG and 255,255,255,0; an unknown mode leaves the draw colour as it was.
  static const std::map<std::string, std::array<float, 4>> kStart = {
      {"MO", {255, 0, 0, 0}}, {"RG", {255, 255, 255, 0}}, {"CM", {0, 0, 0, 255}}, {"XY", {255, 255, 0, 0}}};
  if (const auto it = kStart.find(model); it != kStart.end())
    std::copy(it->second.begin(), it->second.end(), PLTDrawColor.begin());
  // 2: beside the main window's top left corner.
  const std::array<int32_t, 4> outer = HFS().OuterGeometryTwips();
  // Twips are turned into pixels at 15 per pixel: an outer left of 1500 gives 100 + 128 = 228.
  PLTPalette.Left = static_cast<int32_t>(platform::roundHalfEven(outer[0] / 15.0)) + 128;
  PLTPalette.Top = static_cast<int32_t>(platform::roundHalfEven(outer[1] / 15.0)) + 12;
  HFS().TakeFocus();
  // 3: the drawing tools work in image coordinates.
  COORDMODE = 0;
  // 4
  PLTPalette.SliderMax[ScrPenSize] = MAX_PEN_SIZE;
  PLTPalette.SliderMax[ScrBrushSize] = MAX_BRUSH_SIZE;
  // 5: the toggle pairs.
  PLTPalette.Selected[221] = PLTFillMode == 0;
  PLTPalette.Selected[222] = PLTFillMode == 1;
  // A BRUSHMODE other than 0 or 1 leaves both of its buttons unselected.
  PLTPalette.Selected[219] = BRUSHMODE == 0;
  PLTPalette.Selected[220] = BRUSHMODE == 1;
  // 6: the previous colours.
  for (size_t s = 0; s < 10; ++s) {
    PLTPalette.PrevVisible[s] = PLTPrevColors[s][0] != PLTPrevColorFree;
    PLTPalette.PrevColor[s] = PLTPrevColorsRGB[s];
  }
  // 7: the plot library once per run.
  if (!PLTPaletteLibraryStarted) {
    PLTInit();
    PLTPaletteLibraryStarted = true;
  }
  // 8
  PLTUndoOpen(RMMat[0]);
  // The undo record opened just above is closed again on unloading; the pointer shows its count.
  PLTPalette.UndoPointer = std::to_string(PLTUndoCount);
  // 9
  pltShowSizesAtLeastOne();
  // 10
  PLTBuildNewDisplay(static_cast<int16_t>(PLTToolIndex));
  // 11
  PLTPalette.UndoPointerTip = "Rückgängig-Zeiger/Maximal " + std::to_string(PLTUndoLength);
  pltRender();
}

void PLTPaletteUnload() {
  // Replays the current tool's click, so its selection and status run once more before the view
  // tool takes over again.
  PlotTool_Click(static_cast<int16_t>(PLTToolIndex));
  PLTPaletteActive = 0;
  PLTToolIndex = PLTViewTool;
  PLTToolCurrentName = PLTToolName[static_cast<size_t>(PLTViewTool)];
  PLTToolCurrentHelp = PLTToolHelp[static_cast<size_t>(PLTViewTool)];
  PLTUndoClose();
  PLTPalette.UndoPointer = std::to_string(PLTUndoCount);
  pltRender();
  PLTPaletteLoaded = false;
}

void PLTBuildNewDisplay(int16_t Index) {
  try {
    pltBuild(Index);
  } catch (...) {
    // A fault ends the build where it happened; the controls not yet
    // updated keep their state, and no message is shown.
  }
  pltRender();
}

void PLTRememberDrawColor() {
  // Nothing is stored if an identical colour, compared band by band over all 32, is already in the
  // box, or if the first n bands all equal black or all equal white. With n = 0 both tests pass,
  // so no colour is stored.
  for (const auto& slot : PLTPrevColors)
    if (slot == PLTDrawColor) return;
  const int n = pltHeaderBands();
  const float black = pltLevel(RMHeader[0].RadBLev), white = pltLevel(RMHeader[0].RadWLev);
  const auto allEqual = [&](float level) {
    for (int b = 0; b < n; ++b)
      if (PLTDrawColor[static_cast<size_t>(b)] != level) return false;
    return true;
  };
  if (allEqual(black) || allEqual(white)) return;
  // The slot counter is 1-based and wraps after 10: writing slot 10 sets it back to 1.
  const size_t s = static_cast<size_t>(std::clamp<int>(PLTPrevColorSlot, 1, 10) - 1);
  PLTPrevColors[s] = PLTDrawColor;
  PLTPrevColorsRGB[s] = PLTDrawColorRGB;
  PLTPalette.PrevColor[s] = PLTDrawColorRGB;
  PLTPalette.PrevVisible[s] = true;
  PLTPrevColorSlot = static_cast<uint8_t>(s + 1 == 10 ? 1 : s + 2);
}

void PräZeichenfarbe_Click(int16_t Index) {
  // The chosen colour is copied without being remembered again, and PLTColorChanged -1 makes the
  // rebuild refresh the swatch and the band text.
  if (Index < 1 || Index > 10) return;
  const size_t s = static_cast<size_t>(Index - 1);
  PLTDrawColor = PLTPrevColors[s];
  PLTDrawColorRGB = PLTPrevColorsRGB[s];
  PLTRememberColor = 0;
  PLTColorChanged = -1;
  PLTBuildNewDisplay(static_cast<int16_t>(PLTToolIndex));
  HFSStatus("Zeichenwerkzeuge: Zeichenfarbe Nr. " + std::to_string(Index) + " aus Farbkasten eingestellt.");
}

void PLTPaletteSliderWrite(int slider, int32_t value) {
  if (slider < 0 || slider > 3) return;
  const size_t k = static_cast<size_t>(slider);
  // Values are clamped to the slider's range, e.g. 70 with maximum 50 becomes 50. An unchanged
  // position does nothing, so there is no PLTSet and no rebuild.
  value = std::clamp(value, PLTPalette.SliderMin[k], PLTPalette.SliderMax[k]);
  if (PLTPalette.Slider[k] == value) return;
  PLTPalette.Slider[k] = value;
  PLTPaletteSliderScroll(slider);
}

void PLTPaletteSliderScroll(int slider) {
  if (slider < 0 || slider > 3) return;
  // The slider's value goes to its global by name; a build with Index -1 then refreshes the values
  // without a relayout.
  PLTSet(pltSliderName(slider), PLTPalette.Slider[static_cast<size_t>(slider)]);
  PLTBuildNewDisplay(-1);
}

bool PLTPaletteKeyDown(int KeyCode, int Shift) {
  // Only Ctrl alone counts. Each of the six listed key codes raises FIXAbortSignal and
  // MATAbortSignal and reports the key as handled.
  if (Shift != platform::kCtrlMask) return false;
  switch (KeyCode) {
    case 88: case 67: case 90: case 99: case 120: case 122:
      FIXAbortSignal = -1;
      MATAbortSignal = -1;
      return true;
    default:
      return false;
  }
}

std::string PLTPaletteSettingsText() {
  const std::string T = "\t", TTT = "\t\t\t", TT = "\t\t";
  const auto n = [](int64_t v) { return std::to_string(v); };
  const PLTPalettePlotSeam& sign = PLTPalettePlot;
  const std::vector<std::string> lines = {
      "",
      "Mit den Quorel-Zeichenwerkzeugen können einfache Zeichnungen, ",
      "Retuschen und Skizzen direkt im Bild vorgenommen werden.",
      "",
      "",
      "Aktuelle Einstellungen ",
      "",
      "(Dies sind die wichtigsten Einstellungen)",
      "",
      "Werkzeug: " + TTT + platform::toUpper(PLTToolCurrentName),
      "Clickbelegung:" + TTT + PLTToolCurrentHelp,
      "Werkzeuggrauwerte: " + TTT + pltEightBands(PLTDrawColor),
      "Füllgrenzgrauwerte: " + TTT + pltEightBands(PLTFillBorderColor),
      "",
      "",
      "Das Set",
      "",
      "(Im Set stehen Standardwerte, die im Hintergrund immer präsent sind)",
      "",
      "Pinselbreite (0..50): " + TTT + n(BRUSHSIZE),
      "Pinselmodus (0=quadratisch, 1=rund): " + T + n(BRUSHMODE),
      "Pinselschärfe (0..100): " + TT + n(BRUSHSTRENGTH) + " %",
      "Pinseldeckung (1..100): " + TT + n(BRUSHOPACITY) + " %",
      "Koord.-modus (0=Bild, 1=Geo, 2=Map): " + T + n(COORDMODE) + T +
          "(Die Zeichenwerkzeuge arbeiten immer in Bildkoordinaten)",
      "Stiftbreite (0..50): " + TTT + n(PENSIZE),
      "Bezierfreiheitsgrad (20..80): " + TT + n(STRAIN),
      "Pixeltextmodus (0=normal, 1=fett): " + TT + n(TEXTMODE),
      "Pixeltextversetzung (-5,-5..5,5): " + TT + n(TEXTSHIFT[0]) + "|" + n(TEXTSHIFT[1]),
      "Pixeltextgrauwerte: " + TTT + pltEightBands(TEXTVALUE),
      "",
      "Freistellungssaumbreite: " + TT + n(*sign.SignMargin),
      "Freistellungsstärke: " + TTT + n(*sign.SignStrength),
      "Freistellungsschärfe: " + TTT + n(*sign.SignSharpness),
      "Signaturskalierung: " + TTT + n(*sign.SignScale),
      "",
      "Generierungsparameter ",
      "",
      "(Generierungsparameter können nicht geändert werden)",
      "",
      "Maximale Stiftgrösse:      " + TT + "50",
      "Maximale Pinselgröße:      " + TT + "50",
      "Maximale Anzahl Rückgängigpixel:   " + T + n(PLTUndoLength),
      "Füllstacktiefe:   " + TTT + "1000000",
      "Fülltimeout:      " + TTT + "100000000",
      "Füllrichtungswechsellimit:" + TT + "32",
      "",
  };
  std::string text;
  // Every line, the last empty one included, ends in CR LF.
  for (const std::string& l : lines) text += l + "\r\n";
  return text;
}
