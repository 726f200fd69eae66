// The shared body of the two generic number dialogs QFDIALI4 (whole numbers)
// and QFDIALD4 (real numbers): four rows, each with a label, an input field, an
// echo field showing the value that confirmation hands back, a scroll bar and
// seven small buttons; the whole-number dialog adds an up-down pair per row.
//
// The public members (limits, values, cancel flag) live in a QFDIALMembers
// that outlives the window; the window itself is created fresh for every
// showing, so each showing starts from the design state.
#pragma once
#include <QDialog>
#include <QLabel>
#include <QStringList>
#include <QWidget>
#include <array>
#include <string>

class QEvent;
class QKeyEvent;
class QCloseEvent;
class QPaintEvent;
class QTextLayout;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QToolButton;
struct HFParamDialog;

// Public members of a number dialog; slot k is 1..4.
struct QFDIALMembers {
  double DIAmin1 = 0, DIAmin2 = 0, DIAmin3 = 0, DIAmin4 = 0;
  double DIAmax1 = 0, DIAmax2 = 0, DIAmax3 = 0, DIAmax4 = 0;
  double DIAval1 = 0, DIAval2 = 0, DIAval3 = 0, DIAval4 = 0;
  bool DIAabortflag = false;

  double& DIAmin(int k) { return pick(k, DIAmin1, DIAmin2, DIAmin3, DIAmin4); }
  double& DIAmax(int k) { return pick(k, DIAmax1, DIAmax2, DIAmax3, DIAmax4); }
  double& DIAval(int k) { return pick(k, DIAval1, DIAval2, DIAval3, DIAval4); }
  double DIAval(int k) const { return k == 1 ? DIAval1 : k == 2 ? DIAval2 : k == 3 ? DIAval3 : DIAval4; }

 private:
  static double& pick(int k, double& a, double& b, double& c, double& d) {
    return k == 1 ? a : k == 2 ? b : k == 3 ? c : d;
  }
};

// The common-controls up-down arrow pair: two arrow buttons; its own
// position plays no part, it only carries its limits.
class QFDIALUpDown : public QWidget {
 public:
  explicit QFDIALUpDown(QWidget* parent);
  QToolButton* Up = nullptr;
  QToolButton* Down = nullptr;
  double Max = 0;
  double Min = 0;
};

// The explanation above the rows, a plain-text label that wraps its lines
// at word boundaries as a word-wrapped label does, and breaks a word wider
// than the label (a file name without blanks or slashes) inside the word, so
// that the word's end, which tells files apart, stays visible. Its text()
// stays the opener's text.
class QFDIALExplanation : public QLabel {
 public:
  explicit QFDIALExplanation(QWidget* parent);
  // The height the text takes at this width, and its lines as drawn there.
  int TextHeight(int width) const;
  QStringList Lines(int width) const;

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  // Lays the text out in lines of this width; returns their height.
  int layOut(QTextLayout& layout, int width) const;
};

class QFDIALNumberForm : public QDialog {
 public:
  // Form_QueryUnload's UnloadMode values.
  static constexpr int vbFormControlMenu = 0;
  static constexpr int vbFormCode = 1;

  // ---- controls (index 1..4 per row; Text[5..8] are the echo fields) ----
  QFDIALExplanation* Dialogtext = nullptr;
  std::array<QLabel*, 5> Txt{};
  std::array<QLineEdit*, 9> Text{};
  std::array<QScrollBar*, 5> HScroll{};
  std::array<QFDIALUpDown*, 5> UpDown{};  // whole-number dialog only
  std::array<QPushButton*, 5> Command{}, Min{}, Plus{}, Minus{}, Max{}, reset{}, clear{};
  QPushButton* Hilfe = nullptr;
  QPushButton* Abbrechen = nullptr;
  QPushButton* Rücksetzen = nullptr;
  QPushButton* Schließen = nullptr;

  // ---- handlers ----
  void Form_Load() {}
  void Form_Activate();
  void Form_QueryUnload(int& Cancel, int UnloadMode);
  void Text_Change(int k);
  void Text_GotFocus(int k);
  void HScroll_Change(int k);
  void HScroll_Scroll(int k);
  void UpDown_UpClick(int k) { upDownStep(k, 1.0); }
  void UpDown_DownClick(int k) { upDownStep(k, -1.0); }
  void Command_Click(int k);
  void Plus_Click(int k);
  void Minus_Click(int k);
  void Min_Click(int k);
  void Max_Click(int k);
  void reset_Click(int k);
  void clear_Click(int k);
  void Hilfe_Click();
  void Abbrechen_Click();
  void Rücksetzen_Click();
  void Schließen_Click();

  // The program's per-row handler names.
  void Text1_Change() { Text_Change(1); }
  void Text2_Change() { Text_Change(2); }
  void Text3_Change() { Text_Change(3); }
  void Text4_Change() { Text_Change(4); }
  void Text1_GotFocus() { Text_GotFocus(1); }
  void Text2_GotFocus() { Text_GotFocus(2); }
  void Text3_GotFocus() { Text_GotFocus(3); }
  void Text4_GotFocus() { Text_GotFocus(4); }
  void HScroll1_Change() { HScroll_Change(1); }
  void HScroll2_Change() { HScroll_Change(2); }
  void HScroll3_Change() { HScroll_Change(3); }
  void HScroll4_Change() { HScroll_Change(4); }
  void HScroll1_Scroll() { HScroll_Scroll(1); }
  void HScroll2_Scroll() { HScroll_Scroll(2); }
  void HScroll3_Scroll() { HScroll_Scroll(3); }
  void HScroll4_Scroll() { HScroll_Scroll(4); }
  void Command1_Click() { Command_Click(1); }
  void Command2_Click() { Command_Click(2); }
  void Command3_Click() { Command_Click(3); }
  void Command4_Click() { Command_Click(4); }
  void plus1_Click() { Plus_Click(1); }
  void Plus2_Click() { Plus_Click(2); }
  void Plus3_Click() { Plus_Click(3); }
  void Plus4_Click() { Plus_Click(4); }
  void Minus1_Click() { Minus_Click(1); }
  void Minus2_Click() { Minus_Click(2); }
  void Minus3_Click() { Minus_Click(3); }
  void Minus4_Click() { Minus_Click(4); }
  void Min1_Click() { Min_Click(1); }
  void Min2_Click() { Min_Click(2); }
  void Min3_Click() { Min_Click(3); }
  void Min4_Click() { Min_Click(4); }
  void Max1_Click() { Max_Click(1); }
  void Max2_Click() { Max_Click(2); }
  void Max3_Click() { Max_Click(3); }
  void Max4_Click() { Max_Click(4); }
  void reset1_Click() { reset_Click(1); }
  void reset2_Click() { reset_Click(2); }
  void reset3_Click() { reset_Click(3); }
  void reset4_Click() { reset_Click(4); }
  void clear1_Click() { clear_Click(1); }
  void clear2_Click() { clear_Click(2); }
  void clear3_Click() { clear_Click(3); }
  void clear4_Click() { clear_Click(4); }

  // ---- state of the showing (read by tests) ----
  bool SetupDone() const { return setupDone_; }
  double EntryValue(int k) const { return entry_[k]; }
  double CurrentValue(int k) const { return current_[k]; }
  // Program write into input field k: runs its change handling exactly once.
  void WriteText(int k, const std::string& text);
  // Makes room for the captions the opener gave: the label column as wide as
  // the widest label, the explanation as tall as its wrapped lines.
  void FitCaptions();

 protected:
  QFDIALNumberForm(QFDIALMembers& members, bool real);
  // Hands the window back to its holder (the window is unloading itself).
  virtual void forgetForm() = 0;

  bool event(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void reject() override;

 private:
  void build();
  void ensureSetup();
  void setup();
  void unloadForm();
  void upDownStep(int k, double step);
  double readNumber(const std::string& text) const;
  double clampValue(int k, double x);  // maximum first, then minimum
  double heldValue(int k, double x);   // as clampValue; no number counts as 0
  int barPosition(double x) const;
  std::string buttonText(double x) const;  // "-", "2", "½"
  std::string limitText(double x) const;   // "m", "M", "R"

  QFDIALMembers& m_;
  const bool real_;
  std::array<double, 5> entry_{};
  std::array<double, 5> current_{};
  bool setupDone_ = false;
  friend void QFDIALShowModal(QFDIALNumberForm* form);
  bool scrollLink_ = false;
  bool unloading_ = false;
};

// The opener's part of QRLDialogLong4 / QRLDialogDouble4 for a freshly loaded
// form: caption, explanation text (always, or only when not empty), then per
// row the label and the limits and value members.
void QFDIALFill(QFDIALNumberForm* form, QFDIALMembers& members, const HFParamDialog& call, bool textAlways);
// Shows the form modally and returns when it has been unloaded (the form is
// deleted then).
void QFDIALShowModal(QFDIALNumberForm* form);
// DIAval1..4 and DIAabortflag into the call.
void QFDIALReadBack(const QFDIALMembers& members, HFParamDialog& call);
