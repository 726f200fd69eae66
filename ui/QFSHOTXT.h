// QFSHOTXT: the program's one window for showing and editing plain texts.
//
// Display mode (text box locked) shows a text read-only; edit mode lets the
// user change it, and the close hands the accepted text back in GLBEditorText
// (core/QDGLOBAL.h). Around the text: two fonts in ten sizes, clipboard,
// reset, save as text file, print, the umlaut conversion and three
// information items. Messages go to the main window's status line.
//
// Texts are UTF-8 with CR LF line ends on this side; the text box holds them
// with plain line breaks, and positions and counts follow the CR LF form.
//
// Callers use the functions of namespace qfshotxt below; the widget itself is
// created on first touch and destroyed by every completed close.
#pragma once
#include <QDialog>
#include <array>
#include <cstdint>
#include <string>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;
class QWidget;

// Public members; they keep their values for the whole run, across unloads.
struct QFSHOTXTMembers {
  bool FontIsMonospaced = false;     // true: the text font, false: the proportional font
  std::string HelpPage = "<leer>";   // the topic "Aktuelle Hilfe" names
};
inline QFSHOTXTMembers QFSHOTXTPublic;

class QFSHOTXT : public QDialog {
 public:
  QFSHOTXT();
  ~QFSHOTXT() override;

  // ---- controls (object names as the program names them) ----
  QMenuBar* MenuBar = nullptr;
  QWidget* Client = nullptr;  // the client area below the menu bar
  QScrollBar* HScroll1 = nullptr;
  QLineEdit* Punkt = nullptr;
  QPushButton* Schriftart = nullptr;
  QLabel* Codepagetext = nullptr;
  QPushButton* Abbrechen = nullptr;
  QPushButton* Schließen = nullptr;
  QPlainTextEdit* Text = nullptr;
  QLabel* TextMonoSpaced = nullptr;
  QLabel* TextVarioSpaced = nullptr;

  QMenu* mnuIdleD = nullptr;
  QAction* mnuAbspeichern = nullptr;
  QAction* mnuDrucken = nullptr;
  QAction* mnuIdleX = nullptr;
  QAction* mnuRücksetzen = nullptr;
  QAction* mnuAbbrechen = nullptr;
  QAction* mnuSchliessen = nullptr;
  QMenu* mnuIdleB = nullptr;
  QAction* mnuAusschneiden = nullptr;
  QAction* mnuKopieren = nullptr;
  QAction* mnuEinfügen = nullptr;
  QAction* mnuInDOS = nullptr;
  QAction* mnuInWin = nullptr;
  QMenu* mnuIdleH = nullptr;
  QAction* mnuHilfe = nullptr;
  QAction* mnuCodePageHilfe = nullptr;
  QAction* mnuEdithilfe = nullptr;

  // ---- handlers ----
  void Form_Load();
  void Form_Activate();
  void Form_Resize();
  void Form_Unload(int& Cancel);
  void HScroll1_Scroll();
  void HScroll1_Change();
  void Schriftart_Click();
  void mnuSchliessen_Click();
  void Schließen_Click();
  void mnuAbbrechen_Click();
  void Abbrechen_Click();
  void mnuRücksetzen_Click();
  void mnuAusschneiden_Click();
  void mnuKopieren_Click();
  void mnuEinfügen_Click();
  void mnuInDOS_Click();
  void mnuInWin_Click();
  void mnuAbspeichern_Click();
  void mnuDrucken_Click();
  void mnuHilfe_Click();
  void mnuEdithilfe_Click();
  void mnuCodePageHilfe_Click();

  // ---- the text box as the program sees it ----
  std::string TextValue() const;  // CR LF line ends
  void SetTextValue(const std::string& text);
  bool Locked() const;
  void SetLocked(bool locked);
  // Selection in characters of the CR LF text (a line end counts 2).
  int32_t SelStart() const;
  int32_t SelLength() const;
  void SetSelStart(int32_t start);   // drops the selection
  void SetSelLength(int32_t length);
  std::string SelText() const;

  // ---- private state, readable for the callers' checks ----
  const std::string& ReferenceTextValue() const { return ReferenceText; }
  int32_t TextSizeIndexValue() const { return TextSizeIndex; }
  int TextSize() const { return TextSizes[static_cast<size_t>(TextSizeIndex)]; }
  bool AcceptOnCloseValue() const { return AcceptOnClose; }
  const std::string& MonoFontNameValue() const { return MonoFontName; }
  const std::string& VarioFontNameValue() const { return VarioFontName; }

  // Closes the window the way its own commands do ("unload me"): runs
  // Form_Unload and, unless refused, ends a modal showing or destroys the
  // window later. True when the close went through.
  bool unloadSelf();

 protected:
  bool event(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  friend bool qfshotxtUnloadLoaded(QFSHOTXT* w);
  friend void qfshotxtShow(QFSHOTXT* w, bool modal);

  void build();
  void applyTextSize();
  void setTextFont(const std::string& family);
  void setButtonFont(const std::string& caption, const std::string& family);
  void finishClose(bool deleteNow);

  std::string ReferenceText;
  std::array<int, 11> TextSizes{};  // index 1..10
  int32_t TextSizeIndex = 7;
  std::string MonoFontName = "Courier New";
  std::string VarioFontName = "MS Sans Serif";
  bool AcceptOnClose = false;

  bool inExec_ = false;       // shown modally, exec() running
  bool closed_ = false;       // a close went through
  bool skipActivate_ = false; // activation that only returns from one of our own boxes
};

// The calling protocol of the text window.
namespace qfshotxt {

// The window, loaded on first touch (which runs Form_Load).
QFSHOTXT& TextWindowForm();
bool TextWindowLoaded();
// Closes a loaded window the way a caller's unload does: Form_Unload decides
// with AcceptOnClose as last set (and may ask). True when the window is gone
// afterwards (or was not loaded), false when the close was refused.
bool TextWindowUnload();
void TextWindowSetCaption(const std::string& caption);
std::string TextWindowCaption();
void TextWindowSetText(const std::string& text);  // CR LF line ends
std::string TextWindowText();
// Locked: display mode; unlocked: edit mode (applied at the next activation).
void TextWindowSetLocked(bool locked);
bool TextWindowLocked();
void TextWindowSetHelpPage(const std::string& page);
void TextWindowSetFontIsMonospaced(bool mono);
// Modal: returns after the window has closed; GLBEditorText and
// GLBEditorFile are then valid. Modeless: returns at once.
void TextWindowShow(bool modal);

}  // namespace qfshotxt
