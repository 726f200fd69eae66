// QFSHOOPT: the options window "Quorel - Allgemeine Optionen". It edits the
// thirteen program options (OPTRelLigExp .. OPTExpWorMod) in place: every
// spinner step takes effect at once, "Ü&bernehmen" (and the close box) keeps
// the values, "Abbrechen" (and Esc) puts back the values found at loading,
// "Rücksetzen" does so without closing, "Standardwerte setzen" sets the
// defaults. Option 5 also sets the plot undo capacity PLTUndoLength.
//
// The File menu's "&Optionen" calls QFSHOOPTShow(); the main window's services
// forward SetUpDown and SUBOptSetGeoTarMod to the functions at the end.
#pragma once
#include <QDialog>
#include <QWidget>
#include <array>
#include <cstdint>
#include <string>

#include "platform/qt/FORMS.h"

class QCloseEvent;
class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// One option: its name in the window, its number of choices (the spinner's
// maximum), its default and the first paragraph of its help message.
struct QFSHOOPTOption {
  const char* name;
  int32_t count;
  int32_t standard;
  const char* help;
};
// Options 1..13 at [k - 1].
const std::array<QFSHOOPTOption, 13>& QFSHOOPTOptions();
// The plot undo capacity in pixels for a value of option 5.
int32_t QFSHOOPTUndoLength(int32_t value);
// The help message of option k (1..13): the help text, the count and the default.
std::string QFSHOOPTHelpText(int k);

// The spinner: an up and a down arrow between Min and Max. A click moves
// Value by one step within the limits before the window's handler runs.
class QFSHOOPTUpDown : public QWidget {
 public:
  explicit QFSHOOPTUpDown(QWidget* parent);
  QToolButton* Up = nullptr;
  QToolButton* Down = nullptr;
  int32_t Min = 0;
  int32_t Max = 10;
  int32_t Value = 0;
};

class QFSHOOPT : public QDialog {
 public:
  // Form_QueryUnload's UnloadMode values.
  static constexpr int vbFormControlMenu = 0;
  static constexpr int vbFormCode = 1;

  QFSHOOPT();
  ~QFSHOOPT() override;

  // ---- controls, row k at [k] (1..13); object names Label1, Text1, UpDown1 ... ----
  std::array<QLabel*, 14> Label{};
  std::array<QLineEdit*, 14> Text{};
  std::array<QFSHOOPTUpDown*, 14> UpDown{};
  std::array<QLabel*, 14> Kommentar{};
  std::array<QPushButton*, 14> Hilfe{};
  std::array<QFrame*, 14> Line{};
  QPushButton* OKButton = nullptr;
  QPushButton* Abbrechen = nullptr;
  QPushButton* Rücksetzen = nullptr;
  QPushButton* Standard = nullptr;

  // The option values at loading, option k at [k - 1].
  std::array<int32_t, 13> OptionBackup{};

  // ---- public methods ----
  // i 1..3: option 9 becomes i and the status line names the choice. Any
  // other i changes nothing and is a run-time fault (index out of range).
  void SUBOptSetGeoTarMod(int32_t& i);
  void OptionInit();

  // ---- handlers (k = row 1..13) ----
  void Form_Load();
  void Form_QueryUnload(int& Cancel, int UnloadMode);
  void UpDown_UpClick(int k);
  void UpDown_DownClick(int k);
  void Hilfe_Click(int k);
  void OKButton_Click();
  void Abbrechen_Click();
  void Rücksetzen_Click();
  void Standard_Click();

  // A program write of spinner k's value: the option takes it and the texts
  // are redrawn.
  void SetUpDownValue(int k, int32_t value);
  // Closes the window ("unload me"); the values stay as they are.
  void unloadForm();

 protected:
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void reject() override;

 private:
  friend void QFSHOOPTShow();

  void build();
  void OptionRestore();
  void OptionShow();
  void spinnerStepped(int k);

  bool unloading_ = false;
};

// The window, created by the first touch (which runs Form_Load).
inline forms::FormHolder<QFSHOOPT> QFSHOOPTForm;

// The File menu's "&Optionen": loads the window afresh and shows it modally.
void QFSHOOPTShow();
// The close's unloading of this window (nothing when it is not loaded).
void QFSHOOPTUnload();
// Behind HFServices::SetUpDown: option k takes the value; a loaded window
// moves its spinner and redraws its texts.
void QFSHOOPTSetUpDown(int k, int32_t value);
// Behind HFServices::SUBOptSetGeoTarMod; neither loads nor redraws the window.
void QFSHOOPTSUBOptSetGeoTarMod(int32_t& i);
