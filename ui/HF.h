// HF: the main window. It starts the program (Form_Load), carries the
// Z-interrupt, zoom and scroll keys, the resize handling and the two timers,
// shows a store in Picture1 (ui/QPPICSHO.*) and the image information beside
// it, and serves the engine as its status line, progress bar and caption
// (HFServices). The menu bar, the toolbar, the store popup and shut-down live
// in their own units.
#pragma once
#include <chrono>
#include <QImage>
#include <QMainWindow>
#include <QPointer>
#include <QSize>
#include <QWidget>
#include <array>
#include <cstdint>
#include <string>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QRLLIB.h"
#include "drawing/QFDIAPLT_palette.h"
#include "platform/sinks.h"
#include "plot/PLTLIB.h"  // the brush guards that Timer2 clears

class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QScrollBar;
class QTimer;
class QToolButton;


// Raw command-line text (all arguments joined by one blank); main sets it.
inline std::string HFCommandLine;
// Interval of Timer2 in ms (100); tests shorten it. The ticks are still counted.
inline int HFTimer2IntervalMs = 100;

// The script machine's side of the Z-interrupt, set by the script machine when
// it exists: whether a script runs (RTAActive = -1), its own abort question
// (RTASicherheitsabfrage, answer 0 continue / 1 halt / 2 abort) and its halt
// signal. Without them no script is taken as running.
struct HFScriptHooks {
  bool (*active)() = nullptr;
  uint8_t (*safetyQuestion)(bool haltAllowed) = nullptr;
  void (*setHaltSignal)() = nullptr;
};
inline HFScriptHooks HFScript;

// The plot library's brush guards (Timer2 clears them) and the drawing
// palette's flags (Timer1 reads them) live with their owners.

// The store whose button was clicked last (0..31): the target of every
// command of the store popup.
inline int32_t RMSelected = 0;
// Sets the bodies of the store popup's commands (mnuRegister, mnuRegisterU).
void HFStorePopupInstall();
// A point of Picture1 (pixels from the box's top-left corner, border
// included) in the box's drawing scale, for a box of w x h pixels.
struct HFPicturePoint {
  float X, Y;
};
HFPicturePoint HFPictureScalePoint(int w, int h, double px, double py);

// The start file name from the command-line text: a leading double quote of a
// text longer than one character costs the first and the last character; done twice.
std::string HFStartFileName(std::string f);


// The picture box: paints the top-left part (view plus border) of the
// persistent 4096 x 2048 bitmap.
class PICShoBox : public QWidget {
 public:
  explicit PICShoBox(QWidget* parent);
  QImage bitmap;  // Format_RGB32, bitmap row 0 = buffer row 2048

 protected:
  void paintEvent(QPaintEvent* e) override;
};

class HF : public QMainWindow, public HFServices {
 public:
  HF();
  ~HF() override;

  // ---- public members ----
  bool Aqu1IsInitialized = false, Aqu2IsInitialized = false, Aqu3IsInitialized = false,
       Aqu4IsInitialized = false;
  double Aqu1 = 0, Aqu2 = 0, Aqu3 = 0, Aqu4 = 0;

  // ---- controls ----
  PICShoBox* Picture1 = nullptr;
  QScrollBar* HScroll1 = nullptr;
  QScrollBar* VScroll1 = nullptr;
  QScrollBar* ScaleScroll1 = nullptr;
  QLineEdit* ScaleText = nullptr;
  QPushButton* Normalansicht = nullptr;
  // Text2, Text1 and ProgressBar1 (object names); the member functions of the
  // same names are their sinks.
  QLineEdit* Text2Box = nullptr;
  QLineEdit* Text1Box = nullptr;
  QProgressBar* ProgressBar1Box = nullptr;
  std::array<QToolButton*, 32> ShowReg{};
  QTimer* Timer1 = nullptr;
  QTimer* Timer2 = nullptr;
  QLineEdit* RMName = nullptr;
  QLineEdit* TextDatei = nullptr;
  QLineEdit* TextDatenformat = nullptr;
  QLineEdit* TextNofB = nullptr;
  QLineEdit* TextRadType = nullptr;
  QLineEdit* TextBildgröße = nullptr;
  QLineEdit* TextNaturgröße = nullptr;
  QLineEdit* TextSWPosition = nullptr;
  QLineEdit* TextKartenauflösung = nullptr;
  QLineEdit* TextWLev = nullptr;
  QLineEdit* TextBLev = nullptr;
  QLineEdit* TextMBNetto = nullptr;
  QLabel* LabGeändert = nullptr;
  QLabel* LabGeschützt = nullptr;
  QLabel* LabRestorable = nullptr;
  QLabel* LabelVariableSpaced = nullptr;
  QLabel* LabelMonoSpaced = nullptr;

  // Store-button picture slots: 0 shown, 1 pressed (occupied), 2 free. The
  // shown slot is the occupied or the free picture.
  bool ShowRegShowsOccupied(int index) const { return showRegOccupied_[static_cast<size_t>(index)]; }

  // Toolbar: the button of Index i at [i] (nullptr where no button has that
  // Index). The tool buttons 30 and 31 switch between three picture slots.
  std::array<QToolButton*, 99> TSchaltflächenleiste{};
  enum ToolbarSlot : uint8_t { ToolbarShown = 0, ToolbarPressed = 1, ToolbarFree = 2 };
  // The picture slot a toolbar button shows now.
  ToolbarSlot TSchaltflächenleisteSlot(int Index) const {
    return Index >= 0 && Index < 99 ? toolbarSlot_[static_cast<size_t>(Index)] : ToolbarShown;
  }
  // The tool buttons 30 and 31 show the tool PLTToolIndex (the image
  // information's step for them).
  void ShowToolButtons();

  // How the store popup is shown: at the mouse, returning after the chosen
  // command ran. Tests replace it.
  inline static void (*ShowPopup)(QMenu* menu) = nullptr;

  // ---- handlers ----
  void Form_Load();
  void Form_KeyDown(int& KeyCode, int Shift);
  void Form_Resize();
  // The state labels' places for the window's width (part of Form_Resize).
  void placeStateLabels();
  // The store buttons' column for the window's height (part of Form_Resize).
  void placeStoreButtons();
  void HScroll1_Change();
  void VScroll1_Change();
  void ScaleScroll1_Scroll();
  void ScaleScroll1_Change();
  void Normalansicht_Click();
  void Timer1_Timer();
  void Timer2_Timer();
  void TSchaltflächenleiste_Click(int Index);
  // Store buttons: a left click shows an occupied store, a right click opens
  // the store popup for that store.
  void ShowReg_MouseUp(int Index, int Button, int Shift, float X, float Y);
  // Captions and enabled states of the store popup for store Index.
  void mnuRegisterHauptPrepare(int Index);
  // The picture's mouse events, passed to the drawing tools (SUBHfm) unless
  // one is still being handled. X and Y in the drawing scale.
  void Picture1_MouseMove(int Button, int Shift, float X, float Y);
  void Picture1_MouseDown(int Button, int Shift, float X, float Y);
  void Picture1_MouseUp(int Button, int Shift, float X, float Y);
  void Picture1_DblClick();
  // Closing: offers to save a changed accumulator, writes the settings and
  // unloads the other windows; Cancel non-zero keeps the program running.
  void Form_QueryUnload(int& Cancel, int UnloadMode);

  // The splash line Form_Load showed (for tests and the log).
  const std::string& LoadingLine() const { return loadingLine_; }

  // ---- HFServices ----
  platform::StatusSink& Text2() override { return text2Sink_; }
  platform::StatusSink& Text1() override { return text1Sink_; }
  platform::ProgressSink& ProgressBar1() override { return progressSink_; }
  void SetCaption(const std::string& caption) override;
  std::string Caption() const override;
  void Refresh() override;
  void PICShoStore(int32_t& store, bool quiet = false) override;
  void PICShoImageInfo(int32_t& store) override;
  void SetTimer1Interval(int32_t milliseconds) override;
  void SetRecentFileCaption(int index, const std::string& caption) override;
  void SetMenuEnabled(const std::string& name, int index, bool enabled) override;
  std::string LabelFontName(bool monoSpaced) const override;
  void Unload() override;
  void SetPictureMousePointer(int16_t shape) override;
  std::array<int32_t, 4> OuterGeometryTwips() const override;
  void TakeFocus() override;
  void SetProgressBarVisible(bool visible) override;
  void PopupMenu(const std::string& name) override;
  void PICPan(int32_t dx, int32_t dy) override;
  void SetUpDown(int k, int32_t value) override;
  void SUBOptSetGeoTarMod(int32_t& i) override;
  void TextWindowUnload() override;
  void HelpWindowShow() override;
  void GlobeDialogShow() override;
  void TextWindowSetCaption(const std::string& caption) override;
  void TextWindowSetText(const std::string& text) override;
  void TextWindowSetLocked(bool locked) override;
  void TextWindowSetHelpPage(const std::string& page) override;
  void TextWindowSetFontIsMonospaced(bool mono) override;
  void TextWindowShow(bool modal) override;
  void DumpWindowShow(bool modal = false) override;
  void QFDIALI4Show(HFParamDialog& call) override;
  void QFDIALD4Show(HFParamDialog& call) override;

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  // Status line sinks over the text boxes and the progress bar.
  class LineSink : public platform::StatusSink {
   public:
    QLineEdit*& box;
    explicit LineSink(QLineEdit*& b) : box(b) {}
    void setText(const std::string& t) override;
    std::string text() const override;
    // Repaints at once at most every 40 ms; in between the box is only marked
    // for the next paint, so a procedure writing per pixel or per row does not
    // make the window repaint each time, and the last text always shows.
    void refresh() override;

   private:
    std::chrono::steady_clock::time_point lastRepaint_{};
  };
  class BarSink : public platform::ProgressSink {
   public:
    QProgressBar*& bar;
    explicit BarSink(QProgressBar*& b) : bar(b) {}
    double min() const override { return min_; }
    double max() const override { return max_; }
    double value() const override { return value_; }
    void setMin(double v) override;
    void setMax(double v) override;
    void setValue(double v) override;

   private:
    void apply();
    double min_ = 0, max_ = 100, value_ = 0;
  };

  void build();
  void buildToolbar(QWidget* client);
  void setToolbarSlot(int Index, ToolbarSlot slot);
  // A mouse event of Picture1 or a store button in the program's terms; true
  // when it was one.
  bool mouseEvent(QObject* watched, QEvent* e);
  void setShowRegPicture(int index, bool occupied);

  LineSink text2Sink_{Text2Box};
  LineSink text1Sink_{Text1Box};
  BarSink progressSink_{ProgressBar1Box};
  std::array<bool, 32> showRegOccupied_{};
  std::array<ToolbarSlot, 99> toolbarSlot_{};
  std::string loadingLine_;
  // Key preview sees each key event once: the event and its last receiver.
  const void* lastKeyEvent_ = nullptr;
  QPointer<QObject> lastKeyReceiver_;
  bool loaded_ = false;    // Form_Load has reached the first display
  bool inResize_ = false;  // Form_Resize's own size change runs no second pass
  int resizes_ = 0;
  // The size the start gave the window for its normal state: the room there
  // is, with the frame expected before the window manager had framed it.
  QSize startSize_;
};
