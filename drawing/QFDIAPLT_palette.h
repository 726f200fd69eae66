// QFDIAPLT_palette: the drawing-tool palette without its window. It holds the
// state of interactive drawing (tool, drawing colour, fill border colour, ten
// previous colours, fill mode, request and stroke flags), the palette's
// buttons (PlotTool_Click: tool selection and commands), the display build
// PLTBuildNewDisplay and the palette's load and unload steps.
//
// What the window shows is kept here as a display model (PLTPaletteView);
// the window library copies it into its controls when the render hook runs,
// and reaches the engine through the functions below. Without a window
// (tests, and before the window library installs its hooks) the palette runs
// the same steps on the model alone.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

// ---- palette state ---------------------------------------------------------------
// Band b of a colour at [b - 1]; -9999 in a band means empty.
inline int32_t PLTViewTool = 0;  // the last view tool (0 or 1) that was current
inline std::array<float, 32> PLTDrawColor{};
inline int32_t PLTDrawColorRGB = 0;  // screen colour, red in the low byte
inline std::array<float, 32> PLTFillBorderColor{};
inline int32_t PLTFillBorderRGB = 0;
// A previous-colour slot is free while its band 1 holds this marker.
inline constexpr float PLTPrevColorFree = -5.4321E+20f;
inline std::array<std::array<float, 32>, 10> PLTPrevColors{};  // slot s at [s - 1]
inline std::array<int32_t, 10> PLTPrevColorsRGB{};
inline uint8_t PLTPrevColorSlot = 1;  // 1..10: the slot of the next remembered colour
inline int32_t PLTFillMode = 0;       // 0 outlines, 1 filled circles, ellipses, rectangles
// Flags: -1 set, 0 clear.
inline int16_t PLTPaletteActive = 0;      // the palette is open
inline int16_t PLTRedrawRequest = 0;      // a tool changed store 0; the main window's Timer1 shows it
inline int16_t PLTRelayoutRequest = 0;    // the next display build lays out the tool's controls
inline int16_t PLTColorChanged = 0;       // the next display build refreshes the drawing colour
inline int16_t PLTRememberColor = 0;      // the next display build remembers the drawing colour
inline int16_t PLTPaletteDialogOpen = 0;  // the palette is hidden behind a dialog
inline int16_t PLTPolylineOpen = 0;       // progress of a stroke of several clicks
inline int16_t PLTOutlineStarted = 0;
inline int16_t PLTBezierEndPending = 0;
// Whether the palette has started the plot library in this run (kept across
// openings and re-initialisations).
inline bool PLTPaletteLibraryStarted = false;
// The title of the main window's colour dialog; empty: the dialog's own title.
inline std::string PLTColorDialogTitle;

// ---- the plot library's brush and signature settings -------------------------------
// The palette sets them but does not own them: it reaches the plot library's
// own variables and brush-tip builder through this seam (tests point it at
// their own).
struct PLTPalettePlotSeam {
  void (*BrushGenerate)() = nullptr;
  int32_t* SignMargin = nullptr;
  int32_t* SignStrength = nullptr;
  int32_t* SignSharpness = nullptr;
  int32_t* SignScale = nullptr;
  std::string* SignMaskTag = nullptr;
  std::string* SignBackTag = nullptr;
};
// The seam on the plot library.
PLTPalettePlotSeam PLTPalettePlotDefaults();
inline PLTPalettePlotSeam PLTPalettePlot = PLTPalettePlotDefaults();

// ---- display model -------------------------------------------------------------------
// The four sliders, in this order everywhere.
enum PLTSlider : int { ScrPenSize = 0, ScrBrushSize = 1, ScrBrushStrength = 2, ScrBrushOpacity = 3 };

struct PLTPaletteView {
  std::string Caption = "Zeichenwerkzeuge";
  int32_t Left = 0, Top = 0;  // screen pixels
  std::string TxtToolNote;
  std::string UndoPointer;
  std::string UndoPointerTip = "Rückgängig-Zeiger ";
  bool UndoEnabled = true;  // button 998
  std::array<int32_t, 4> Slider{1, 1, 0, 1};
  std::array<int32_t, 4> SliderMin{1, 1, 0, 1};
  std::array<int32_t, 4> SliderMax{70, 25, 100, 100};
  std::array<std::string, 4> Val;  // ValPenSize, ValBrushSize, ValBrushStrength, ValBrushOpacity
  std::string ZeichenfarbeText;
  int32_t Zeichenfarbe = 0;    // face colour of the drawing colour box
  int32_t Füllgrenzfarbe = 0;  // face colour of the fill border colour box
  std::array<bool, 10> PrevVisible{};
  std::array<int32_t, 10> PrevColor{};
  // Buttons showing their selected image, by Index (absent: plain).
  std::map<int, bool> Selected;
  // The tool-dependent controls, by control name ("ScrPenSize", "TxtPenSize",
  // "ValPenSize", ..., "TxtFillBorderColor", "Füllgrenzfarbe") and the
  // tool-dependent buttons by Index: shown or hidden.
  std::map<std::string, bool> ControlShown;
  std::map<int, bool> ButtonShown;
};
inline PLTPaletteView PLTPalette;

// The tool-dependent buttons and controls (hidden by a relayout).
inline constexpr std::array<int, 14> PLTToolDependentButtons = {219, 220, 221, 222, 325, 328, 330,
                                                                331, 332, 333, 334, 336, 343, 344};
const std::array<const char*, 14>& PLTToolDependentControls();
bool PLTSelected(int Index);
bool PLTButtonShown(int Index);
bool PLTControlShown(const std::string& name);

// ---- the window seen from the engine ------------------------------------------------
// Set by the window library. Unset entries: the palette has no window, and
// loading and unloading run on the model alone.
struct PLTPaletteWindowHooks {
  std::function<void()> load;    // create the window; its load event calls PLTPaletteLoad
  std::function<void()> show;    // show it modeless, in front
  std::function<void()> hide;    // hide it behind a dialog
  std::function<void()> render;  // copy PLTPalette into the controls
  std::function<void()> unload;  // unload the window; its unload event calls PLTPaletteUnload
};
inline PLTPaletteWindowHooks PLTPaletteWindow;
// True from the load event to the unload event.
inline bool PLTPaletteLoaded = false;

// ---- the palette's procedures ----------------------------------------------------------
// The dispatcher command "Zeichenwerkzeuge": flags set, window loaded when
// needed and shown modeless.
void ZeichenwerkzeugDialogInit();
// Closes the palette: crosses of store 0 removed, store 0 shown, status
// (only while active), then the window unloaded.
void ZeichenwerkzeugDialogClose();
// A palette button: a tool 0..199 or a command above 199.
void PlotTool_Click(int16_t Index);
// Brings the model up to date; Index a tool or command number, or -1 for
// the values only. A run-time fault ends the build quietly.
void PLTBuildNewDisplay(int16_t Index);
// A previous-colour button 1..10.
void PräZeichenfarbe_Click(int16_t Index);
// The load event's eleven steps, and the unload event.
void PLTPaletteLoad();
void PLTPaletteUnload();
// A slider's value written (by the user or the program): clamped to the
// slider's range; a change runs the change event, which runs the scroll event.
void PLTPaletteSliderWrite(int slider, int32_t value);
// The scroll event: the parameter set through SET to the slider's value and
// the values shown anew.
void PLTPaletteSliderScroll(int slider);
// A key that reaches the palette window: Ctrl with X, C, Z, keypad 3, F9 or
// F11 requests the operator abort. True when the key is swallowed.
bool PLTPaletteKeyDown(int KeyCode, int Shift);
// The current-settings text (command 881), CR LF after every line.
std::string PLTPaletteSettingsText();
// Enters the drawing colour into the previous colours unless it is already
// there or equals store 0's black or white level in every band.
void PLTRememberDrawColor();

// The undo state: button 998 and UndoPointer as the record's row count
// allows, shown at once.
void PLTPaletteShowUndoState();

// The start-up step "PLTPaletteState" (with the mouse handlers' start values).
void PLTPaletteState();
