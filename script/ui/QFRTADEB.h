// QFRTADEB: the RT debugger, "RT-Debugger". The workbench of the script
// machine: the program text and its .rta file, assembling and running in the
// three run modes, the halt and abort signals, the register presets and the
// listings of the last run. One instance for the whole program; any outside
// use creates it hidden.
#pragma once
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <cstdint>
#include <string>

#include "platform/qt/FORMS.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QTimer;

// The program's file and its text as last opened or saved; the saved copy
// outlives the window.
inline std::string RTADebugFileName;
inline std::string RTADebugSavedText;

class QFRTADEB : public QWidget {
 public:
  QFRTADEB();
  ~QFRTADEB() override;

  uint8_t RTASicherheitsabfrage(bool HaltAllowed);
  void mnuAnzeige_Click(int16_t Index);
  void RTABuildNewForm();
  uint8_t RTASaveTextIfChanged();

  void Form_Load();
  void Form_Activate();
  void Form_Resize();
  // The closing steps; Cancel is set nonzero when the window stays.
  void Form_QueryUnload(int& Cancel);

  void mnuAusführen_Click(int16_t Index);
  void Halt_Click();
  void Abbrechen_Click();
  void Beenden_Click();
  void Register_Click();
  void mnuLöschen_Click();
  void mnuÖffnen_Click();
  void mnuSpeichern_Click();
  void mnuSpeichernUnter_Click();
  void mnuExit_Click();
  void mnuDrucken_Click();
  void mnuAktuellenTextSpeichernUnter_Click();
  void mnuAusschneiden_Click();
  void mnuKopieren_Click();
  void mnuEinfügen_Click();
  void mnuHilfe_Click(int16_t Index);

  // The caret and selection of the visible box on its CR LF text: a line
  // break counts 2.
  int32_t SelStart() const;
  int32_t SelLength() const;
  void SetSelStart(int32_t start);
  void SetSelLength(int32_t length);

  // The program text in its CR LF form, and a program write into Text1.
  std::string ProgramText() const;
  void SetProgramText(const std::string& crlf);
  std::string ListingText() const;
  // The text of the view that is shown.
  std::string VisibleText() const;
  // Writes the message line and repaints it at once.
  void Message(const std::string& text);
  bool ProgramViewVisible() const;

  QLineEdit* TextAktiv = nullptr;
  QPushButton* Start[3] = {};
  QPushButton* Halt = nullptr;
  QPushButton* Abbrechen = nullptr;
  QPushButton* Beenden = nullptr;
  QPushButton* Hilfe = nullptr;
  QPushButton* Assemblerprogramm = nullptr;
  QPushButton* Ausgabetext = nullptr;
  QPushButton* Code = nullptr;
  QPushButton* Symboltabelle = nullptr;
  QPushButton* SymboltabelleLang = nullptr;
  QPushButton* Laufzeitprotokoll = nullptr;
  QPushButton* Register = nullptr;
  QLineEdit* Fehlercode = nullptr;
  QLabel* LDatei = nullptr;
  QPlainTextEdit* Text1 = nullptr;
  QPlainTextEdit* Text3 = nullptr;
  QLineEdit* Text2 = nullptr;
  QLabel* Monospaced = nullptr;
  QTimer* Timer1 = nullptr;

  QMenuBar* MenuBar = nullptr;
  QAction* mnuLöschen = nullptr;
  QAction* mnuÖffnen = nullptr;
  QAction* mnuSpeichern = nullptr;
  QAction* mnuSpeichernUnter = nullptr;
  QAction* mnuDrucken = nullptr;
  QAction* mnuTextSichern = nullptr;
  QAction* mnuExit = nullptr;
  QAction* mnuAusschneiden = nullptr;
  QAction* mnuKopieren = nullptr;
  QAction* mnuEinfügen = nullptr;
  QAction* mnuAnzeige[8] = {};
  QAction* mnuAusführen[3] = {};
  QAction* mnuHilfe[5] = {};

  bool unloading = false;  // the program unloads the window: close without asking

 protected:
  void closeEvent(QCloseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  bool event(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void switchView(const std::string& mode);
  void rowTwo(int16_t index, const char* status);
  void writeTextFile(const std::string& path, const std::string& text);
  QPlainTextEdit* visibleBox() const;
  QWidget* client_ = nullptr;
  bool skipActivate_ = false;
  QPointer<QWindow> lastFocus_;  // the window that had the focus last
  bool saveFailed_ = false;  // the last Save or Save As failed
};

inline forms::FormHolder<QFRTADEB> QFRTADEBForm;

// The debugger's share of closing the main window: the run and save questions
// of its closing steps, asked before the program commits to ending. Returns
// false when the user keeps the debugger (and so the program) open. Without a
// debugger window it asks nothing.
bool QFRTADEBQueryClose();
// Shows the debugger modeless (the Extras menu's item).
void QFRTADEBShow();
// Whether w is one of the machine's modal windows: the halt window, the
// processor dialog or the abort query.
bool RTAMachineWindow(const QWindow* w);
// The program unloads the window: it closes without asking.
void QFRTADEBUnload();
