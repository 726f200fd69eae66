// HFSERVICES: what the engine needs from the main window HF and the windows it
// owns (options window, text window, dump window), without Qt. The main window
// installs itself with HFInstall; until then, and in tests, a recording double
// answers (HFHeadless below).
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/sinks.h"

// One call of the parameter dialogs QFDIALI4 / QFDIALD4: caption, explanation
// text and, per row 1..4 (index 0..3), label, limits and value. The dialog
// hands back the values DIAval1..4 (also after a cancel) and DIAabortflag.
struct HFParamDialog {
  std::string caption, text;
  std::array<std::string, 4> label;
  std::array<double, 4> min{}, max{}, value{};
  bool aborted = false;
};

// What a cancelled dialog hands back: the entry values clamped as the dialog
// clamps them (minimum first, then maximum), aborted true.
void HFParamDialogCancel(HFParamDialog& call);

class HFServices {
 public:
  virtual ~HFServices() = default;

  // ---- main window ------------------------------------------------------------
  // Status line: setText replaces the text, text() reads it, refresh() repaints now.
  virtual platform::StatusSink& Text2() = 0;
  // Second line for phase words ("LOAD", "MOVE").
  virtual platform::StatusSink& Text1() = 0;
  virtual platform::ProgressSink& ProgressBar1() = 0;
  virtual void SetCaption(const std::string& caption) = 0;
  virtual std::string Caption() const = 0;
  // Repaints the whole main window.
  virtual void Refresh() = 0;
  // Shows store `store` in the picture box; quiet: no progress in the status line.
  // On a fault it sets FIXErrCode to 86 and keeps the fault.
  virtual void PICShoStore(int32_t& store, bool quiet = false) = 0;
  // Refreshes the image information shown for store `store`.
  virtual void PICShoImageInfo(int32_t& store) = 0;
  virtual void SetTimer1Interval(int32_t milliseconds) = 0;
  // Recent-file menu entries mnuDateiname(1..8).
  virtual void SetRecentFileCaption(int index, const std::string& caption) = 0;
  // Enabled state of a main-window menu item; index -1 for an item that is no
  // control array (e.g. ("mnuDTEDDatei", 21), ("mnuGeoCubPolynomtransformation", -1)).
  virtual void SetMenuEnabled(const std::string& name, int index, bool enabled) = 0;
  // Design-time font names of the labels LabelVariableSpaced / LabelMonoSpaced.
  virtual std::string LabelFontName(bool monoSpaced) const = 0;
  // Runs the main window's closing sequence and ends the program.
  virtual void Unload() = 0;
  // Mouse pointer of the main picture: 0 default, 2 cross, 15 four-way arrow.
  virtual void SetPictureMousePointer(int16_t shape) { (void)shape; }
  // Outer geometry of the main window in twips: left, top, width, height.
  virtual std::array<int32_t, 4> OuterGeometryTwips() const { return {0, 0, 0, 0}; }
  // Gives the keyboard focus back to the main window.
  virtual void TakeFocus() {}
  // Hides or shows the progress bar (the contour-number search hides it while it runs).
  virtual void SetProgressBarVisible(bool visible) { (void)visible; }
  // Opens a popup menu of the main window (e.g. "mnuPasspunktPopup") at the
  // mouse; returns after the chosen item's handler ran.
  virtual void PopupMenu(const std::string& name) { (void)name; }
  // Moves the view: the picture is recentred on its centre plus (dx, dy)
  // image pixels and store 0 shown anew.
  virtual void PICPan(int32_t dx, int32_t dy) { (void)dx, (void)dy; }

  // ---- options window QFSHOOPT --------------------------------------------------
  // Sets spin control UpDown<k> (k 1..13); the window writes the value into
  // option k and redraws its texts. Creates the window on first use.
  virtual void SetUpDown(int k, int32_t value) = 0;
  // i 1..3 sets OPTGeoTarMod and reports the choice in the status line.
  virtual void SUBOptSetGeoTarMod(int32_t& i) = 0;

  // ---- text window QFSHOTXT -------------------------------------------------------
  // Discards the previous instance, so the next use starts fresh.
  virtual void TextWindowUnload() = 0;
  virtual void TextWindowSetCaption(const std::string& caption) = 0;
  virtual void TextWindowSetText(const std::string& text) = 0;
  virtual void TextWindowSetLocked(bool locked) = 0;
  virtual void TextWindowSetHelpPage(const std::string& page) = 0;  // HelpPage
  virtual void TextWindowSetFontIsMonospaced(bool mono) = 0;        // FontIsMonospaced
  // Shows the window; modal returns after it closed, with its final text in
  // GLBEditorText (and GLBEditorFile possibly changed by its save menu).
  virtual void TextWindowShow(bool modal) = 0;

  // ---- dump window QFSHODMP ---------------------------------------------------------
  // Creates the window on first use, shows it without waiting or brings it to
  // the front; it reads DMPEditMode itself. modal (the drawing tools' dump and
  // edit tools): returns after the window closed; a window open without
  // waiting is closed first and opened afresh, so it takes the form DMPEditMode
  // asks for now.
  virtual void DumpWindowShow(bool modal = false) = 0;

  // ---- help window QFSHOHLP --------------------------------------------------------
  // Unloads the window if it is loaded, builds it afresh from the help viewer
  // state, shows it modal and returns after it closed.
  virtual void HelpWindowShow() {}

  // ---- globe gore dialog QFDIAGLO ----------------------------------------------------
  // Loads the window on first use and shows it modeless, or brings it to the front.
  virtual void GlobeDialogShow() {}

  // ---- parameter dialogs QFDIALI4 (whole numbers) / QFDIALD4 (real numbers) --------
  // Shows the dialog modally with the call's texts, limits and values and
  // returns after it closed, with call.value = DIAval1..4 and call.aborted =
  // DIAabortflag. The whole-number dialog always sets its explanation text, the
  // real-number dialog only a non-empty one. The main window overrides both
  // with the windows (ui/QFDIALI4.h: QFDIALI4Run, ui/QFDIALD4.h: QFDIALD4Run);
  // a services object without windows cancels (HFParamDialogCancel).
  virtual void QFDIALI4Show(HFParamDialog& call);
  virtual void QFDIALD4Show(HFParamDialog& call);
};

// The statistics and histogram window QFSHOSTA: sets its DefaultStepWidth and
// shows it modeless (loading, and so computing, it when it is not open). The
// main window sets it at start-up; the radiometry menu's two statistics items
// call it. Unset: nothing to show.
using HFStatisticsWindowShowFn = void (*)(int32_t DefaultStepWidth);
inline HFStatisticsWindowShowFn QFSHOSTAShowHook = nullptr;

// The box with the rules of the Fourier transform (SUBFftHelp of the raster
// operations): the main window sets it at start-up; the complex-arithmetic
// menu calls it. Unset: nothing to show.
using HFFftHelpFn = void (*)();
inline HFFftHelpFn SUBFftHelpHook = nullptr;

// The help system's SUBHelpShowPage(page key, second argument), set at start-up
// by the help library's binding. Unset: the caller says in the status line that the page
// is not available yet.
using HFHelpShowPageFn = void (*)(const std::string& page, const std::string& extra);
inline HFHelpShowPageFn SUBHelpShowPageHook = nullptr;

// The Htx compiler SUBHelpCompileHTXFile of the help system, which the
// Extras menu's item "Htx-Datei kompilieren" calls; the program sets it at
// start-up. Unset: the item is not available.
using HFHelpCompileFn = void (*)();
inline HFHelpCompileFn SUBHelpCompileHTXFileHook = nullptr;

// The installed main window (nullptr: none).
inline HFServices* HFInstalled = nullptr;
// Installs the main window's services (nullptr: back to the built-in double).
void HFInstall(HFServices* services);
// The services to call: the installed main window, else the built-in double.
HFServices& HFS();
// The status line Text2: the text, then a refresh.
void HFSStatus(const std::string& text);
// The progress bar back to its minimum.
void HFSProgressToMinimum();

// A status sink that keeps every text written.
class HFRecordingStatusSink : public platform::StatusSink {
 public:
  void setText(const std::string& t) override {
    text_ = t;
    log.push_back(t);
  }
  std::string text() const override { return text_; }
  void refresh() override { ++refreshes; }
  std::vector<std::string> log;
  int refreshes = 0;

 private:
  std::string text_;
};

// The recording double: stores every text and call, answers as scripted.
class HFHeadless : public HFServices {
 public:
  platform::StatusSink& Text2() override { return text2; }
  platform::StatusSink& Text1() override { return text1; }
  platform::ProgressSink& ProgressBar1() override { return progressBar1; }
  void SetCaption(const std::string& c) override { caption = c; }
  std::string Caption() const override { return caption; }
  void Refresh() override { ++repaints; }
  void PICShoStore(int32_t& store, bool quiet = false) override { shownStores.emplace_back(store, quiet); }
  void PICShoImageInfo(int32_t& store) override { imageInfoStores.push_back(store); }
  void SetTimer1Interval(int32_t ms) override { timer1Interval = ms; }
  void SetRecentFileCaption(int index, const std::string& c) override;
  void SetMenuEnabled(const std::string& name, int index, bool enabled) override {
    menuEnabled[{name, index}] = enabled;
  }
  std::string LabelFontName(bool monoSpaced) const override { return monoSpaced ? fontMonoSpaced : fontVariableSpaced; }
  void Unload() override { ++unloads; }
  void SetPictureMousePointer(int16_t shape) override { pictureMousePointers.push_back(shape); }
  std::array<int32_t, 4> OuterGeometryTwips() const override { return outerGeometryTwips; }
  void TakeFocus() override { ++focusTakes; }
  void SetProgressBarVisible(bool visible) override {
    progressBarVisible = visible;
    progressBarVisibility.push_back(visible);
  }
  void PopupMenu(const std::string& name) override { popupMenus.push_back(name); }
  void PICPan(int32_t dx, int32_t dy) override { pans.emplace_back(dx, dy); }
  void SetUpDown(int k, int32_t value) override;
  void SUBOptSetGeoTarMod(int32_t& i) override;
  void TextWindowUnload() override { textWindow = TextWindowState{}; ++textWindowUnloads; }
  void TextWindowSetCaption(const std::string& c) override { textWindow.caption = c; }
  void TextWindowSetText(const std::string& t) override { textWindow.text = t; }
  void TextWindowSetLocked(bool locked) override { textWindow.locked = locked; }
  void TextWindowSetHelpPage(const std::string& p) override { textWindow.helpPage = p; }
  void TextWindowSetFontIsMonospaced(bool mono) override { textWindow.monospaced = mono; }
  // Modal: hands back the next scripted edit, else the text as loaded.
  void TextWindowShow(bool modal) override;
  void DumpWindowShow(bool modal = false) override {
    ++dumpShows;
    dumpShowsModal.push_back(modal);
  }
  void HelpWindowShow() override { ++helpWindowShows; }
  void GlobeDialogShow() override { ++globeDialogShows; }
  // Record the call and answer with the next scripted answer; without one the
  // dialog is cancelled (and counted in unscriptedParamDialogs).
  void QFDIALI4Show(HFParamDialog& call) override { paramDialog(false, call); }
  void QFDIALD4Show(HFParamDialog& call) override { paramDialog(true, call); }

  struct TextWindowState {
    std::string caption, text, helpPage;
    bool locked = false, monospaced = false;
  };

  HFRecordingStatusSink text2, text1;
  platform::MemoryProgressSink progressBar1;
  std::string caption;
  int repaints = 0;
  std::vector<std::pair<int32_t, bool>> shownStores;
  std::vector<int32_t> imageInfoStores;
  int32_t timer1Interval = 0;
  std::array<std::string, 9> recentFileCaptions;  // 1..8
  std::map<std::pair<std::string, int>, bool> menuEnabled;
  std::string fontVariableSpaced = "MS Sans Serif", fontMonoSpaced = "Courier New";
  int unloads = 0;
  std::vector<int16_t> pictureMousePointers;  // every pointer shape set, in order
  std::array<int32_t, 4> outerGeometryTwips{0, 0, 12000, 9000};
  int focusTakes = 0;
  bool progressBarVisible = true;
  std::vector<bool> progressBarVisibility;  // every change, in order
  std::vector<std::string> popupMenus;
  std::vector<std::pair<int32_t, int32_t>> pans;
  std::array<int32_t, 14> upDown{};  // 1..13
  std::vector<std::pair<int, int32_t>> upDownWrites;
  TextWindowState textWindow;
  int textWindowUnloads = 0;
  std::vector<std::pair<TextWindowState, bool>> textWindowShows;  // state shown, modal
  std::deque<std::string> textWindowEdits;                        // scripted results of modal shows
  int dumpShows = 0;
  std::vector<bool> dumpShowsModal;  // per showing of the dump window: modal
  int helpWindowShows = 0;
  int globeDialogShows = 0;

  // A scripted answer of a parameter dialog: confirm or cancel, with the
  // values handed back (none: the entry values as the dialog clamps them,
  // minimum first, then maximum).
  struct ParamDialogAnswer {
    bool aborted = false;
    std::optional<std::array<double, 4>> values;
  };
  std::deque<ParamDialogAnswer> paramDialogAnswers;
  std::vector<std::pair<HFParamDialog, bool>> paramDialogs;  // call as shown, real numbers
  int unscriptedParamDialogs = 0;

 private:
  void paramDialog(bool real, HFParamDialog& call);
};
