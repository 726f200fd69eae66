// The drawing-tool palette without its window: start-up state, loading,
// tool selection, every command with its scripted dialog answers, the display
// model (layout per tool, undo state, colour texts, previous colours), the
// sliders, the keyboard abort and closing.
#include "drawing/QFDIAPLT_palette.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "core/QMSQUEEZ.h"
#include "drawing/DrawingCommands.h"
#include "fixlib/FIXLIB.h"
#include "matlib/MATLIB.h"
#include "platform/headless/gtest.h"
#include "platform/locale.h"
#include "plot/PLTLIB.h"
#include "tests/core/core_fixture.h"

namespace {

// Counts calls of the BrushGenerate hook installed in SetUp; it is reset per test so BrushDialog
// can tell whether confirming the brush dialog rebuilt the brush.
int g_brushBuilds = 0;

// Each test starts from the same state: a headless host, store 0 as a 6×5 single-band MONO
// accumulator, a closed undo record of length 1000, a fresh palette state and named tools. This
// keeps the outcome independent of test order.
class Palette : public platform::headless::HeadlessTest {
 protected:
  void SetUp() override {
    // The expected texts such as "10,0", "-9999,0" and "1,5" depend on the comma set here.
    platform::setDecimalSeparator(',');
    // Host services such as the status log, dialogs, focus and shown stores go to hf, which the
    // tests read back. TearDown uninstalls it before hf is destroyed.
    HFInstall(&hf);
    resetStores();
    makeStore(0, 6, 5, 1, "MONO");
    GLBGreyConst[0] = 255;
    // The record is closed before its length is set, so the first loading opens it with this
    // length.
    PLTUndoClose();
    PLTUndoLength = 1000;
    // Zero makes the first open() of each test count as the first loading, which starts the plot
    // library (see LoadingSteps).
    PLTIsInit = 0;
    PLTPaletteState();
    PLTPaletteLoaded = false;
    PLTPaletteLibraryStarted = false;
    PLTPaletteWindow = {};
    PLTPalette = PLTPaletteView{};
    PLTColorDialogTitle.clear();
    PLTPalettePlot = PLTPalettePlotDefaults();
    *PLTPalettePlot.SignMargin = 3;
    *PLTPalettePlot.SignStrength = 40;
    *PLTPalettePlot.SignSharpness = 50;
    *PLTPalettePlot.SignScale = 100;
    *PLTPalettePlot.SignMaskTag = "a.fix";
    *PLTPalettePlot.SignBackTag = "b.fix";
    g_brushBuilds = 0;
    PLTPalettePlot.BrushGenerate = [] { ++g_brushBuilds; };
    // Both abort signals start at 0, so the -1 expected after command 880 and in KeyboardAbort
    // comes from the palette.
    FIXAbortSignal = 0;
    MATAbortSignal = 0;
    for (auto& s : PLTToolName) s.clear();
    for (auto& s : PLTToolHelp) s.clear();
    // Only these indices get a name; the others stay empty. Each help text is "Hilfe " plus the
    // name, which the status lines in ToolSelectionAndRefusals repeat.
    const std::pair<int, const char*> names[] = {
        {0, "Anzeigewerkzeug"}, {1, "Zeiger"},   {2, "Pipette"},      {6, "Polylinienstift"},
        {7, "Umrisslinienstift"}, {8, "Bézierstift"}, {9, "Polybézierstift"}, {10, "Umrissbézierstift"},
        {19, "Füllwerkzeug"},   {59, "Bildkopierpinsel"}};
    for (const auto& [i, n] : names) {
      PLTToolName[static_cast<size_t>(i)] = n;
      PLTToolHelp[static_cast<size_t>(i)] = std::string("Hilfe ") + n;
    }
    // Tool 0 is current at start, so the first loading shows "Anzeigewerkzeug" as the caption.
    PLTToolIndex = 0;
    PLTToolCurrentName = PLTToolName[0];
    PLTToolCurrentHelp = PLTToolHelp[0];
  }
  void TearDown() override {
    PLTPaletteWindow = {};
    PLTPaletteLoaded = false;
    PLTUndoClose();
    HFInstall(nullptr);
  }
  // RadMode sets the colour model that picks the start colour on loading. Setting RMOccupied to -1
  // is what lets store 8 act as a filled secondary operand for tool 59.
  static void makeStore(int k, int32_t X, int32_t Y, int bands, const char* model) {
    uint8_t nb = static_cast<uint8_t>(bands);
    FIXHdrInit(RMHeader[k], X, Y, nb, 1, "SINGLE");
    RMHeader[k].RadMode = model;
    RMMat[k].redimImage(X, Y, bands);
    RMOccupied[k] = -1;
  }
  void open() { ZeichenwerkzeugDialogInit(); }
  const std::string& status() { return hf.text2.log.back(); }
  // Queues one scripted reply for the next parameter dialog: whether it was cancelled, and four
  // field values. Replies are used in the order they were queued.
  void answer(bool aborted, std::array<double, 4> v) { hf.paramDialogAnswers.push_back({aborted, v}); }
  HFHeadless hf;
};

// The variables are first filled with non-start values, so each check after PLTPaletteState shows
// a reset rather than a leftover.
TEST_F(Palette, StartupStepAndBinding) {
  PLTDrawColor.fill(7);
  PLTPrevColorSlot = 4;
  PLTPaletteActive = PLTRedrawRequest = PLTBezierEndPending = -1;
  PLTPaletteState();
  EXPECT_EQ(PLTDrawColor, (std::array<float, 32>{}));
  EXPECT_EQ(PLTFillBorderColor[0], 255);
  EXPECT_EQ(PLTFillBorderColor[31], 255);
  EXPECT_EQ(PLTPrevColorSlot, 1);
  EXPECT_EQ(PLTPaletteActive, 0);
  EXPECT_EQ(PLTRedrawRequest, 0);
  EXPECT_EQ(PLTBezierEndPending, 0);
  // Each remembered-colour slot starts filled with this marker value.
  for (const auto& slot : PLTPrevColors)
    for (float v : slot) EXPECT_EQ(v, -5.4321E+20f);
  // The binding registers the step and the command.
  drawingBindCommands();
  EXPECT_TRUE(DINIRegisterStep("PLTPaletteState", &PLTPaletteState));
  std::string name = "Zeichenwerkzeuge", type = "UNI";
  int32_t i1 = 0, i2 = 0, i3 = 0, i4 = 0;
  double r1 = 0, r2 = 0;
  std::string s1, s2;
  EXPECT_FALSE(PLTPaletteLoaded);
  // Running the bound command through Squeeze loads the palette. It also leaves PLTPaletteActive
  // at -1, which is this code's true.
  Squeeze(name, type, i1, i2, i3, i4, r1, r2, s1, s2);
  EXPECT_TRUE(PLTPaletteLoaded);
  EXPECT_EQ(PLTPaletteActive, -1);
  // Unbinding keeps the command from leaking into later tests.
  CMDUnbind("Zeichenwerkzeuge");
}

// For each model the first four bands get that model's start colour. The unknown "LAB" keeps the
// preset {1,2,3,4}, and band 5 keeps 5 in every case.
TEST_F(Palette, LoadingStartColourByModel) {
  struct Case {
    const char* model;
    std::array<float, 4> colour;
  };
  const Case cases[] = {{"MONO", {255, 0, 0, 0}},
                        {"RGB", {255, 255, 255, 0}},
                        {"CMYK", {0, 0, 0, 255}},
                        {"XY", {255, 255, 0, 0}},
                        {"LAB", {1, 2, 3, 4}}};
  for (const Case& c : cases) {
    RMHeader[0].RadMode = c.model;
    PLTDrawColor = {1, 2, 3, 4, 5};
    open();
    EXPECT_TRUE(std::equal(c.colour.begin(), c.colour.end(), PLTDrawColor.begin())) << c.model;
    EXPECT_EQ(PLTDrawColor[4], 5) << "bands from 5 on stay";
    // Closing between cases makes each open() a new loading with its own start colour.
    ZeichenwerkzeugDialogClose();
  }
}

TEST_F(Palette, LoadingSteps) {
  hf.outerGeometryTwips = {1500, 300, 12000, 9000};
  // This length appears in the undo pointer tip checked below.
  PLTUndoLength = 4000000;
  open();
  EXPECT_EQ(PLTPalette.Left, 100 + 128);
  EXPECT_EQ(PLTPalette.Top, 20 + 12);
  EXPECT_EQ(hf.focusTakes, 1);
  // The first loading starts the plot library, which sets COORDMODE 1 again.
  EXPECT_EQ(COORDMODE, 1);
  EXPECT_EQ(STRAIN, 50);
  EXPECT_EQ(PLTUndoActive, -1);
  EXPECT_EQ(PLTPalette.UndoPointerTip, "Rückgängig-Zeiger/Maximal 4000000");
  EXPECT_EQ(PLTPalette.SliderMax[ScrPenSize], 50);
  EXPECT_EQ(PLTPalette.SliderMax[ScrBrushSize], 50);
  EXPECT_EQ(PLTPalette.Caption, "Anzeigewerkzeug");
  EXPECT_EQ(PLTPalette.TxtToolNote, "Hilfe Anzeigewerkzeug");
  EXPECT_TRUE(PLTSelected(220));  // BRUSHMODE 1 after INIT
  EXPECT_TRUE(PLTSelected(221));  // fill mode 0
  for (bool v : PLTPalette.PrevVisible) EXPECT_FALSE(v);
  // Set through PLTSet so the second loading can show it keeps the user's value instead of
  // resetting it to 50.
  PLTSet("STRAIN", 70);
  ZeichenwerkzeugDialogClose();
  // Later loadings keep the values the user set and work in image coordinates.
  open();
  EXPECT_EQ(STRAIN, 70);
  EXPECT_EQ(COORDMODE, 0);
}

TEST_F(Palette, ToolSelectionAndRefusals) {
  open();
  // Setting these to -1 first makes the click's reset of the open polyline, outline and Bézier
  // states visible.
  PLTPolylineOpen = PLTOutlineStarted = PLTBezierEndPending = -1;
  PlotTool_Click(19);
  EXPECT_EQ(PLTToolIndex, 19);
  EXPECT_EQ(PLTToolCurrentName, "Füllwerkzeug");
  // The status upper-cases the tool name after a leading space and then adds its help text.
  EXPECT_EQ(status(), " FÜLLWERKZEUG ausgewählt. Hilfe Füllwerkzeug");
  EXPECT_EQ(PLTPolylineOpen, 0);
  EXPECT_EQ(PLTOutlineStarted, 0);
  EXPECT_EQ(PLTBezierEndPending, 0);
  EXPECT_TRUE(PLTSelected(19));
  EXPECT_EQ(PLTPalette.Caption, "Füllwerkzeug");
  PlotTool_Click(8);
  EXPECT_EQ(status(), " BÉZIERSTIFT ausgewählt. Hilfe Bézierstift");
  EXPECT_FALSE(PLTSelected(19));
  PlotTool_Click(1);
  // Clicking tool 1 also records it as the view tool.
  EXPECT_EQ(PLTViewTool, 1);

  // Tool 59: an empty secondary operand, then one of another pixel size.
  PlotTool_Click(19);
  // With store 8 empty, tool 59 is refused, and both index and caption stay on tool 19.
  PlotTool_Click(59);
  EXPECT_EQ(status(), "Bildkopierpinsel unzulässig: Sekundäroperand leer.");
  EXPECT_EQ(PLTToolIndex, 19);
  EXPECT_EQ(PLTPalette.Caption, "Füllwerkzeug");
  makeStore(8, 6, 5, 1, "MONO");
  // Doubling GeoNEPX gives store 8 a different georeference from store 0, which is the second
  // refusal.
  RMHeader[8].GeoNEPX = RMHeader[8].GeoNEPX * 2;
  PlotTool_Click(59);
  EXPECT_EQ(status(), "Bildkopierpinsel unzulässig: Sekundäroperand hat eine abweichende Georeferenzierung.");
  EXPECT_EQ(PLTToolIndex, 19);
  // Rebuilding store 8 with the same size and model restores a matching header, so tool 59 is
  // accepted.
  makeStore(8, 6, 5, 1, "MONO");
  PlotTool_Click(59);
  EXPECT_EQ(PLTToolIndex, 59);
}

// For each tool, a tool-dependent control must be shown exactly when it is in one of the case's
// groups, and a button exactly when it is listed. Tools 0 and 117 show none.
TEST_F(Palette, LayoutPerTool) {
  open();
  const std::vector<std::string> pen = {"ScrPenSize", "TxtPenSize", "ValPenSize"};
  const std::vector<std::string> brush = {"ScrBrushSize",     "TxtBrushSize",    "ValBrushSize",
                                          "ScrBrushStrength", "TxtBrushStrength", "ValBrushStrength",
                                          "ScrBrushOpacity",  "TxtBrushOpacity", "ValBrushOpacity"};
  const std::vector<std::string> fill = {"Füllgrenzfarbe", "TxtFillBorderColor"};
  struct Case {
    int tool;
    std::vector<std::vector<std::string>> controls;
    std::vector<int> buttons;
  };
  // Store 8 is filled first so tool 59 is not refused and its brush layout can be checked.
  makeStore(8, 6, 5, 1, "MONO");
  const Case cases[] = {
      {0, {}, {}},
      {2, {fill}, {334, 336, 343, 344}},
      {5, {pen}, {}},
      {9, {pen}, {328}},
      {15, {pen}, {221, 222}},
      {19, {fill}, {334, 336, 343, 344}},
      {22, {pen}, {325}},
      {23, {pen}, {}},
      {25, {}, {330, 331, 332, 333}},
      {59, {brush}, {219, 220}},
      {61, {brush}, {219, 220}},
      {117, {}, {}},
  };
  for (const Case& c : cases) {
    PlotTool_Click(static_cast<int16_t>(c.tool));
    std::vector<std::string> shown;
    for (const auto& group : c.controls) shown.insert(shown.end(), group.begin(), group.end());
    for (const char* name : PLTToolDependentControls())
      EXPECT_EQ(PLTControlShown(name), std::count(shown.begin(), shown.end(), name) == 1) << c.tool << " " << name;
    for (int b : PLTToolDependentButtons)
      EXPECT_EQ(PLTButtonShown(b), std::count(c.buttons.begin(), c.buttons.end(), b) == 1) << c.tool << " " << b;
  }
  // A command keeps the layout of the current tool.
  PlotTool_Click(61);
  // 221 is a fill-mode command, not a tool, so the brush layout of tool 61 stays.
  PlotTool_Click(221);
  EXPECT_TRUE(PLTControlShown("ScrPenSize") == false);
  EXPECT_TRUE(PLTButtonShown(219));
}

TEST_F(Palette, SimpleCommands) {
  // A black level of 10 and a white level of 200 are what commands 304, 306, 334 and 336 write:
  // "fixed black" yields 10 and "fixed white" yields 200.
  RMHeader[0].RadBLev = fixToCur(10);
  RMHeader[0].RadWLev = fixToCur(200);
  open();
  struct Case {
    int index;
    std::string status;
    std::function<void()> check;
  };
  // The cases run in order, and each check sees the state left by the ones before it. For example,
  // 221 after 222 sets the fill mode back to empty.
  const Case cases[] = {
      {219, "Zeichenwerkzeuge: Quadratische Pinselspitze eingestellt ...",
       [] { EXPECT_EQ(BRUSHMODE, 0); EXPECT_TRUE(PLTSelected(219)); EXPECT_FALSE(PLTSelected(220)); }},
      {220, "Zeichenwerkzeuge: Runde Pinselspitze eingestellt ...",
       [] { EXPECT_EQ(BRUSHMODE, 1); EXPECT_TRUE(PLTSelected(220)); EXPECT_FALSE(PLTSelected(219)); }},
      {222, "Zeichenwerkzeuge: Füllmodus auf »gefüllt« gestellt ...",
       [] { EXPECT_EQ(PLTFillMode, 1); EXPECT_TRUE(PLTSelected(222)); EXPECT_FALSE(PLTSelected(221)); }},
      {221, "Zeichenwerkzeuge: Füllmodus auf »leer« gestellt ...", [] { EXPECT_EQ(PLTFillMode, 0); }},
      {304, "Zeichenwerkzeuge: Zeichenfarbe fest schwarz (=Schwarzpegel) eingestellt.",
       [] { EXPECT_EQ(PLTDrawColor[31], 10); EXPECT_EQ(PLTPalette.ZeichenfarbeText, "10,0"); }},
      {306, "Zeichenwerkzeuge: Zeichenfarbe fest weiß (=Weißpegel) eingestellt.",
       [] { EXPECT_EQ(PLTDrawColor[0], 200); }},
      {308, "Zeichenwerkzeuge: Zeichenfarbe fest leer (=-9999) eingestellt.",
       [] {
         // Command 308 writes -9999 into all 32 bands, not only the store's one band.
         for (float v : PLTDrawColor) EXPECT_EQ(v, -9999);
         EXPECT_EQ(PLTPalette.ZeichenfarbeText, "-9999,0");
       }},
      {333, "Signaturstempel: Freistellen initialisieren neu angefordert",
       [] {
         // Command 333 appends "!INI" to both sign tags set in SetUp ("a.fix", "b.fix").
         EXPECT_EQ(*PLTPalettePlot.SignMaskTag, "a.fix!INI");
         EXPECT_EQ(*PLTPalettePlot.SignBackTag, "b.fix!INI");
       }},
      {334, "Zeichenwerkzeuge: Füllgrenzfarbe fest schwarz (=Schwarzpegel) gestellt.",
       [] { EXPECT_EQ(PLTFillBorderColor[31], 10); }},
      {336, "Zeichenwerkzeuge: Füllgrenzfarbe auf fest weiß (=Weißpegel) eingestellt.",
       [] { EXPECT_EQ(PLTFillBorderColor[0], 200); }},
      {880, "Zeichenwerkzeuge: Abbruchsignal gesetzt.", [] { EXPECT_EQ(FIXAbortSignal, -1); }},
  };
  for (const Case& c : cases) {
    PlotTool_Click(static_cast<int16_t>(c.index));
    EXPECT_EQ(status(), c.status) << c.index;
    c.check();
  }
  // None of the fixed colours is remembered.
  for (bool v : PLTPalette.PrevVisible) EXPECT_FALSE(v);
  // An Index without a command does nothing.
  const size_t texts = hf.text2.log.size();
  // Indices 500 and -3 have no command: the status log does not grow.
  PlotTool_Click(500);
  PlotTool_Click(-3);
  EXPECT_EQ(hf.text2.log.size(), texts);
}

TEST_F(Palette, BurnInAndUndo) {
  open();
  std::array<int16_t, 2> p{2, 2};
  // A saved and marked pixel at (2,2) gives the undo record one stroke to take back.
  PLTUndoSavePixel(RMMat[0], p, QRLList<float>(1, 1, 9.0f));
  PLTUndoMark();
  EXPECT_GT(PLTUndoCount, 0);
  PlotTool_Click(7);
  // Command 998 takes back the marked stroke, so pixel (2,2) is 0 again. An outline tool falls
  // back to its open variant (7 to 6, 10 to 9) with the matching open state set to -1.
  PlotTool_Click(998);
  EXPECT_EQ(RMMat[0].at(2, 2, 1), 0);
  EXPECT_EQ(PLTToolIndex, 6);
  EXPECT_EQ(PLTPolylineOpen, -1);
  EXPECT_EQ(status(), "Rückgängig stellt Umrisslinienstift auf Polylinienstift ...");
  // The undo redisplays store 0.
  EXPECT_EQ(hf.shownStores.back().first, 0);
  PlotTool_Click(10);
  PlotTool_Click(998);
  EXPECT_EQ(PLTToolIndex, 9);
  EXPECT_EQ(PLTBezierEndPending, -1);
  EXPECT_EQ(status(), "Rückgängig stellt Umrissbézierstift auf Polybézierstift ...");

  PLTUndoSavePixel(RMMat[0], p, QRLList<float>(1, 1, 5.0f));
  PLTUndoMark();
  // Command 999 empties the record: count 0, undo inactive, pointer "0". The pixel keeps the value
  // written last (5).
  PlotTool_Click(999);
  EXPECT_EQ(PLTUndoCount, 0);
  EXPECT_EQ(PLTUndoActive, -1);
  EXPECT_EQ(PLTPalette.UndoPointer, "0");
  EXPECT_EQ(RMMat[0].at(2, 2, 1), 5);
}

// With a length of 30, 3 saved rows still allow undo and show "3" as the pointer. After 7 more,
// the 10 rows reach the limit, so undo is disabled and the overflow text is shown.
TEST_F(Palette, UndoOverflow) {
  PLTUndoLength = 30;
  open();
  EXPECT_TRUE(PLTPalette.UndoEnabled);
  for (int k = 0; k < 3; ++k) {
    std::array<int16_t, 2> p{int16_t(k + 1), 1};
    PLTUndoSavePixel(RMMat[0], p, QRLList<float>(1, 1, 1.0f));
  }
  // Any command rebuilds the display; 221 is used here only to refresh the undo state.
  PlotTool_Click(221);
  EXPECT_EQ(PLTUndoCount, 3);
  EXPECT_TRUE(PLTPalette.UndoEnabled);
  EXPECT_EQ(PLTPalette.UndoPointer, "3");
  for (int k = 0; k < 7; ++k) {
    std::array<int16_t, 2> p{int16_t(k + 1), 2};
    PLTUndoSavePixel(RMMat[0], p, QRLList<float>(1, 1, 1.0f));
  }
  PlotTool_Click(221);  // 10 rows = 30 - 20
  EXPECT_FALSE(PLTPalette.UndoEnabled);
  EXPECT_EQ(PLTPalette.UndoPointer, "Undo-Überlauf");
}

TEST_F(Palette, NumericColourDialogs) {
  // A 3-band RGB store: the draw colour starts at 255 in bands 1–3, and the colour text lists only
  // three bands.
  makeStore(0, 4, 4, 3, "RGB");
  open();
  answer(false, {10.5, 20, 30, 40});
  // Command 323 edits bands 1–4 in a range of ±20000, starting from the current colour.
  PlotTool_Click(323);
  const HFParamDialog& d = hf.paramDialogs.back().first;
  EXPECT_TRUE(hf.paramDialogs.back().second);
  EXPECT_EQ(d.caption, "Zeichenfarbe");
  EXPECT_EQ(d.text, "Grauwerte der ersten vier Farbkanäle");
  EXPECT_EQ(d.label[3], "Grauwert Kanal 4");
  EXPECT_EQ(d.min[0], -20000);
  EXPECT_EQ(d.max[0], 20000);
  EXPECT_EQ(d.value[0], 255);  // the start colour of RGB
  EXPECT_EQ(PLTDrawColor[0], 10.5f);
  EXPECT_EQ(PLTDrawColor[3], 40);
  EXPECT_EQ(status(), "Zeichenwerkzeuge: Zeichenfarbe zu Fuß eingestellt.");
  // Band 4 is stored (40) but the text shows only the store's three bands, each with one decimal.
  EXPECT_EQ(PLTPalette.ZeichenfarbeText, "10,5|20,0|30,0");
  EXPECT_TRUE(PLTPalette.PrevVisible[0]);  // remembered
  // The dialog-open flag is back to 0 once the dialog has returned.
  EXPECT_EQ(PLTPaletteDialogOpen, 0);

  answer(true, {1, 2, 3, 4});
  // Command 324 edits bands 5–8. Cancelled, band 5 keeps its 0, yet the status line is still
  // written.
  PlotTool_Click(324);
  EXPECT_EQ(hf.paramDialogs.back().first.label[0], "Grauwert Kanal 5");
  EXPECT_EQ(PLTDrawColor[4], 0);
  EXPECT_EQ(status(), "Zeichenwerkzeuge: Zeichenfarbe/Sonderfarbkanäle einstellen ...");

  answer(false, {-256, 1, 2, 3});
  // Command 343 edits the fill border colour with a maximum of 256; -256 is accepted into band 1.
  PlotTool_Click(343);
  EXPECT_EQ(hf.paramDialogs.back().first.caption, "Füllgrenzfarbe");
  EXPECT_EQ(hf.paramDialogs.back().first.max[0], 256);
  EXPECT_EQ(PLTFillBorderColor[0], -256);
  EXPECT_FALSE(PLTPalette.PrevVisible[1]);  // a fill border colour is not remembered
  answer(false, {5, 6, 7, 8});
  // Command 344 puts its fourth value into band 8 (index 7).
  PlotTool_Click(344);
  EXPECT_EQ(PLTFillBorderColor[7], 8);
  EXPECT_EQ(status(), "Zeichenwerkzeuge: Füllgrenzfarbe/Sonderfarbkanäle neu eingestellt.");
}

TEST_F(Palette, WholeNumberDialogs) {
  open();
  // 325: cancelled after editing restores the text settings exactly.
  TEXTSIZE = 3;
  TEXTSHIFT = {-2, 4};
  TEXTMODE = 1;
  answer(true, {7, 5, -5, 0});
  // Cancelling after the scripted edit must restore size, shift and mode exactly as they were.
  PlotTool_Click(325);
  EXPECT_EQ(hf.paramDialogs.back().first.caption, "Textwerkzeugeinstellungen");
  EXPECT_EQ(TEXTSIZE, 3);
  EXPECT_EQ(TEXTSHIFT, (std::array<int32_t, 2>{-2, 4}));
  EXPECT_EQ(TEXTMODE, 1);
  answer(false, {7, 5, -5, 0});
  // Confirmed, the first value becomes the size and the second and third the pixel shift.
  PlotTool_Click(325);
  EXPECT_EQ(TEXTSIZE, 7);
  EXPECT_EQ(TEXTSHIFT, (std::array<int32_t, 2>{5, -5}));
  EXPECT_EQ(status(), "Zeichenwerkzeuge: Textwerkzeug neu eingestellt");

  // 330: cancel restores, confirm marks the masks for rebuilding.
  answer(true, {20, 100, 100, 200});
  // Cancelled, margin, scale and mask tag keep their SetUp values 3, 100 and "a.fix".
  PlotTool_Click(330);
  EXPECT_EQ(*PLTPalettePlot.SignMargin, 3);
  EXPECT_EQ(*PLTPalettePlot.SignScale, 100);
  EXPECT_EQ(*PLTPalettePlot.SignMaskTag, "a.fix");
  answer(false, {20, 100, 100, 200});
  PlotTool_Click(330);
  const HFParamDialog& s = hf.paramDialogs.back().first;
  EXPECT_EQ(s.label[2], "Freistellungsschärfe");
  EXPECT_EQ(s.min[2], 25);
  EXPECT_EQ(*PLTPalettePlot.SignMargin, 20);
  EXPECT_EQ(*PLTPalettePlot.SignScale, 200);
  // Confirming replaces the mask tag with "<Neu>", which marks the masks for rebuilding.
  EXPECT_EQ(*PLTPalettePlot.SignMaskTag, "<Neu>");

  // 326 and 328 set through SET; the message follows either way.
  answer(false, {12, 0, 0, 0});
  // Command 326 sets the pen size through SET, which also moves the pen slider to 12.
  PlotTool_Click(326);
  EXPECT_EQ(PENSIZE, 12);
  EXPECT_EQ(PLTPalette.Slider[ScrPenSize], 12);
  EXPECT_EQ(status(), "Zeichenwerkzeuge: Stift neu eingestellt");
  answer(true, {30, 0, 0, 0});
  // Cancelled, STRAIN keeps 50, yet the status line is still written.
  PlotTool_Click(328);
  EXPECT_EQ(STRAIN, 50);
  EXPECT_EQ(status(), "Zeichenwerkzeuge: Bézierkurveneinstellungen vorgenommen.");
  answer(false, {30, 0, 0, 0});
  PlotTool_Click(328);
  EXPECT_EQ(STRAIN, 30);
  // The Bézier dialog uses only its first field, so the second label stays empty.
  EXPECT_EQ(hf.paramDialogs.back().first.label[1], "");
}

TEST_F(Palette, BrushDialog) {
  open();
  // Confirmed without a change: no click of 219/220, no new tip.
  const size_t texts = hf.text2.log.size();
  // The reply repeats the current brush values, so nothing changes.
  answer(false, {double(BRUSHMODE), double(BRUSHSIZE), double(BRUSHSTRENGTH), double(BRUSHOPACITY)});
  PlotTool_Click(327);
  EXPECT_EQ(g_brushBuilds, 0);
  // Only two status lines are added, with no tip message from 219 or 220.
  EXPECT_EQ(hf.text2.log.size(), texts + 2);
  EXPECT_EQ(status(), "Zeichenwerkzeuge: Pinseleinstellungen neu vorgenommen");
  // A change: the square tip through 219, the sizes through SET, opacity 0 stored as 1.
  answer(false, {0, 9, 40, 0});
  PlotTool_Click(327);
  EXPECT_EQ(BRUSHMODE, 0);
  EXPECT_TRUE(PLTSelected(219));
  EXPECT_EQ(BRUSHSIZE, 9);
  EXPECT_EQ(BRUSHSTRENGTH, 40);
  EXPECT_EQ(BRUSHOPACITY, 1);
  EXPECT_EQ(g_brushBuilds, 1);
  EXPECT_NE(std::find(hf.text2.log.begin(), hf.text2.log.end(),
                      "Zeichenwerkzeuge: Quadratische Pinselspitze eingestellt ..."),
            hf.text2.log.end());
  answer(true, {1, 20, 40, 50});
  // Cancelled, size stays 9 and no rebuild happens.
  PlotTool_Click(327);
  EXPECT_EQ(BRUSHSIZE, 9);
  EXPECT_EQ(g_brushBuilds, 1);
}

TEST_F(Palette, ColourBox) {
  makeStore(0, 4, 4, 3, "RGB");
  open();
  // The lowest byte of the box colour belongs to band 1, and each byte is 255 minus the band
  // value. So {255,0,0} becomes 0x00FFFF00, and the answer 0x00336699 gives band 1 = 255−0x99,
  // band 2 = 255−0x66, band 3 = 255−0x33.
  PLTDrawColor = {255, 0, 0};
  h->answerColor(0x00336699u);
  PlotTool_Click(310);
  ASSERT_EQ(h->colors().size(), 1u);
  // Black level 255, white level 0: a band value is the coverage of its channel.
  EXPECT_EQ(h->colors()[0].initial, 0x00FFFF00u);
  EXPECT_EQ(h->colors()[0].title, "");
  EXPECT_EQ(PLTDrawColor[0], 255 - 0x99);
  EXPECT_EQ(PLTDrawColor[1], 255 - 0x66);
  EXPECT_EQ(PLTDrawColor[2], 255 - 0x33);
  EXPECT_EQ(status(), "Zeichenwerkzeuge: Zeichenfarbe im RGB-Dialog eingestellt.");
  EXPECT_TRUE(PLTPalette.PrevVisible[0]);
  // A cancelled box leaves the colour unchanged. The second call opens with the last answer and
  // the title "RGB-Farbdialog".
  h->answerColor(std::nullopt);
  PlotTool_Click(310);
  EXPECT_EQ(h->colors()[1].title, "RGB-Farbdialog");
  EXPECT_EQ(h->colors()[1].initial, 0x00336699u);
  EXPECT_EQ(PLTDrawColor[0], 255 - 0x99);
  EXPECT_EQ(PLTDrawColor[2], 255 - 0x33);
}

TEST_F(Palette, PreviousColours) {
  // A 2-band XY store with a black level of 255 and a white level of 0.
  makeStore(0, 4, 4, 2, "XY");
  RMHeader[0].RadBLev = fixToCur(255);
  RMHeader[0].RadWLev = fixToCur(0);
  open();
  // Setting both flags and rebuilding the display is what files the current colour into the
  // remembered slots.
  const auto remember = [](float a, float b) {
    PLTDrawColor = {a, b};
    PLTColorChanged = -1;
    PLTRememberColor = -1;
    PLTBuildNewDisplay(static_cast<int16_t>(PLTToolIndex));
  };
  // Neither plain black nor plain white is remembered, and a repeat of (255,0) is skipped. So only
  // one slot is used and the next slot is 2.
  remember(255, 255);  // black in every band
  remember(0, 0);      // white in every band
  remember(255, 0);
  remember(255, 0);    // already there
  EXPECT_EQ(PLTPrevColorSlot, 2);
  // Nine more colours fill slots 2–10 ((1,1) through (9,1)), and the next slot wraps to 1.
  for (int k = 1; k <= 9; ++k) remember(static_cast<float>(k), 1);
  EXPECT_EQ(PLTPrevColorSlot, 1);
  remember(50, 50);  // the eleventh replaces slot 1
  EXPECT_EQ(PLTPrevColors[0][0], 50);
  EXPECT_EQ(PLTPrevColorSlot, 2);
  for (bool v : PLTPalette.PrevVisible) EXPECT_TRUE(v);
  // Slot 3 holds the second colour of the loop, (2,1). Picking it does not file it again, so the
  // next slot stays 2.
  PräZeichenfarbe_Click(3);
  EXPECT_EQ(PLTDrawColor[0], 2);
  EXPECT_EQ(PLTDrawColor[1], 1);
  EXPECT_EQ(PLTPalette.ZeichenfarbeText, "2,0|1,0");
  EXPECT_EQ(status(), "Zeichenwerkzeuge: Zeichenfarbe Nr. 3 aus Farbkasten eingestellt.");
  EXPECT_EQ(PLTPrevColorSlot, 2);
}

TEST_F(Palette, OddAccumulators) {
  // With 32 bands, the colour text lists all 32 values.
  makeStore(0, 3, 3, 32, "RGB");
  open();
  PlotTool_Click(308);
  std::string expected;
  for (int b = 0; b < 32; ++b) expected += (b ? "|" : "") + std::string("-9999,0");
  EXPECT_EQ(PLTPalette.ZeichenfarbeText, expected);
  ZeichenwerkzeugDialogClose();
  // An unknown model still loads, and its commands and tool selection work.
  makeStore(0, 3, 3, 1, "WHATEVER");
  open();
  PlotTool_Click(304);
  PlotTool_Click(2);
  EXPECT_EQ(PLTPalette.Caption, "Pipette");
}

TEST_F(Palette, SlidersSetThroughSet) {
  open();
  PlotTool_Click(61);
  // Writing the slider sets BRUSHSIZE through SET, updates its value text and sets PLTBrushRegen
  // to -1.
  PLTPaletteSliderWrite(ScrBrushSize, 17);
  EXPECT_EQ(BRUSHSIZE, 17);
  EXPECT_EQ(PLTPalette.Val[ScrBrushSize], "17");
  EXPECT_EQ(PLTBrushRegen, -1);
  // The pen slider's maximum is 50 (see LoadingSteps), so 99 becomes 50.
  PLTPaletteSliderWrite(ScrPenSize, 99);  // clamped to the slider's maximum
  EXPECT_EQ(PENSIZE, 50);
  PLTPalette.Slider[ScrBrushStrength] = 33;  // a drag: the scroll event
  PLTPaletteSliderScroll(ScrBrushStrength);
  EXPECT_EQ(BRUSHSTRENGTH, 33);
  EXPECT_EQ(PLTPalette.Val[ScrBrushStrength], "33");
  // The display build moves the sliders to the parameters.
  PLTSet("BRUSHOPACITY", 45);
  // Index -1 selects no tool; the rebuild still moves the opacity slider to the parameter.
  PLTBuildNewDisplay(-1);
  EXPECT_EQ(PLTPalette.Slider[ScrBrushOpacity], 45);
}

TEST_F(Palette, KeyboardAbort) {
  struct Case {
    int key, shift;
    bool swallowed;
  };
  // Six key codes with shift state 2 set both abort signals and are swallowed. The same key with
  // shift 3 or 0, or other codes with shift 2, change nothing.
  const Case cases[] = {{90, 2, true},  {88, 2, true},   {67, 2, true},  {99, 2, true},
                        {120, 2, true}, {122, 2, true},  {90, 3, false}, {90, 0, false},
                        {65, 2, false}, {97, 2, false}};
  for (const Case& c : cases) {
    // Both signals are reset per case, so each expectation reflects only that key.
    FIXAbortSignal = MATAbortSignal = 0;
    EXPECT_EQ(PLTPaletteKeyDown(c.key, c.shift), c.swallowed) << c.key << " " << c.shift;
    EXPECT_EQ(FIXAbortSignal, c.swallowed ? -1 : 0);
    EXPECT_EQ(MATAbortSignal, c.swallowed ? -1 : 0);
  }
}

TEST_F(Palette, SettingsText) {
  open();
  // The pipette is selected so the tool line reads PIPETTE.
  PlotTool_Click(2);
  // Nine values are set, but the text shows only the first eight, as two groups of four without
  // trailing ",0".
  PLTDrawColor = {1.5f, 2, 3, 4, 5, 6, 7, 8, 9};
  PlotTool_Click(881);
  EXPECT_EQ(hf.textWindow.caption, "Zeichenwerkzeuge: Aktuelle Einstellungen");
  ASSERT_EQ(hf.textWindowShows.size(), 1u);
  EXPECT_FALSE(hf.textWindowShows[0].second);
  const std::string& t = hf.textWindow.text;
  EXPECT_EQ(t.substr(0, 2), "\r\n");
  EXPECT_NE(t.find("\r\nWerkzeug: \t\t\tPIPETTE\r\n"), std::string::npos);
  EXPECT_NE(t.find("\r\nWerkzeuggrauwerte: \t\t\t1,5|2|3|4 - 5|6|7|8 ... \r\n"), std::string::npos);
  // The fill border colour still holds the 255 set by the start step.
  EXPECT_NE(t.find("\r\nFüllgrenzgrauwerte: \t\t\t255|255|255|255 - 255|255|255|255 ... \r\n"), std::string::npos);
  EXPECT_NE(t.find("\r\nKoord.-modus (0=Bild, 1=Geo, 2=Map): \t1\t(Die Zeichenwerkzeuge"), std::string::npos);
  EXPECT_NE(t.find("\r\nPixeltextversetzung (-5,-5..5,5): \t\t5|5\r\n"), std::string::npos);
  EXPECT_NE(t.find("\r\nFreistellungssaumbreite: \t\t3\r\n"), std::string::npos);
  EXPECT_NE(t.find("\r\nFüllstacktiefe:   \t\t\t1000000\r\n"), std::string::npos);
  // The undo maximum is the 1000 set in SetUp.
  EXPECT_NE(t.find("\r\nMaximale Anzahl Rückgängigpixel:   \t1000\r\n"), std::string::npos);
  // The count of line breaks fixes the number of lines in the text at 46.
  EXPECT_EQ(std::count(t.begin(), t.end(), '\n'), 46);
  EXPECT_EQ(status(), "Zeichenwerkzeuge: Aktuelle Einstellungen ... fertig.");
}

TEST_F(Palette, ClosingAndUnloading) {
  // Hooks of a window: hidden behind dialogs, shown again.
  std::vector<std::string> calls;
  PLTPaletteWindow.hide = [&] { calls.push_back("hide"); };
  // The show hook records whether the dialog-open flag is -1 at the moment of showing.
  PLTPaletteWindow.show = [&] { calls.push_back(PLTPaletteDialogOpen == -1 ? "show while open" : "show"); };
  open();
  answer(true, {1, 0, 0, 0});
  PlotTool_Click(326);
  // Loading shows the window once. The dialog hides it and shows it again after the dialog has
  // closed, with the flag no longer -1.
  EXPECT_EQ(calls, (std::vector<std::string>{"show", "hide", "show"}));
  PlotTool_Click(1);
  PlotTool_Click(6);
  PLTPolylineOpen = -1;
  // An open polyline with its cross drawn gives the unload something to end.
  PLTCrossOpen(RMMat[0], 0, PLTCrossTable1);
  // Clearing here makes the one expected redisplay come from the close.
  hf.shownStores.clear();
  ZeichenwerkzeugDialogClose();
  EXPECT_EQ(PLTPaletteActive, 0);
  EXPECT_FALSE(PLTPaletteLoaded);
  EXPECT_EQ(hf.shownStores.size(), 1u);
  EXPECT_NE(std::find(hf.text2.log.begin(), hf.text2.log.end(), "Zeichenwerkzeugdialog beendet."),
            hf.text2.log.end());
  EXPECT_EQ(PLTPolylineOpen, 0);  // the unload clicked the current tool
  EXPECT_EQ(PLTToolIndex, 1);     // the view tool
  EXPECT_EQ(PLTToolCurrentName, "Zeiger");
  EXPECT_EQ(PLTUndoActive, 0);
  // Closing again while inactive: no second redisplay.
  ZeichenwerkzeugDialogClose();
  EXPECT_EQ(hf.shownStores.size(), 1u);
}

}  // namespace
