// QFDIARSC: "Fixbildkennsatz: Radiometrieparameter", the dialog for the
// radiometric model of the accumulator's header: white level, black level,
// colour model and the two type texts. The window does not touch the header;
// its caller QRLMenuRadiometricHeader hands it the values through the public
// members, shows it modally, reads them back and writes the header.
#pragma once
#include <QDialog>
#include <array>
#include <string>

#include "platform/qt/FORMS.h"

class QCloseEvent;
class QEvent;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The public members; they outlive the window.
struct QFDIARSCMembers {
  double DIAval1 = 0;  // white level
  double DIAval2 = 0;  // black level
  std::string DIAMode, DIAType, DIATyp2;
  bool DIAabortflag = false;
};
inline QFDIARSCMembers QFDIARSCPublic;

class QFDIARSC : public QDialog {
 public:
  static constexpr int vbFormControlMenu = 0;
  static constexpr int vbFormCode = 1;

  QFDIARSC();

  // ---- controls ----
  QGroupBox* Frame1 = nullptr;
  QRadioButton* FRMono = nullptr;
  QRadioButton* FRRgb = nullptr;
  QRadioButton* FRCmyk = nullptr;
  QRadioButton* FRFree = nullptr;
  QLineEdit* RadMode = nullptr;
  QLineEdit* RadType = nullptr;
  QLineEdit* RadTyp2 = nullptr;
  QLabel* Txt1 = nullptr;
  QLabel* Txt2 = nullptr;
  QLineEdit* Text1 = nullptr;
  QLineEdit* Text2 = nullptr;
  QLineEdit* Text5 = nullptr;
  QLineEdit* Text6 = nullptr;
  // Level buttons of row k (1 white, 2 black) at [k]: Min (-127½), Plus (0),
  // Minus (127½), Max (255), reset (R).
  std::array<QPushButton*, 3> Min{}, Plus{}, Minus{}, Max{}, reset{};
  QLabel* Label1 = nullptr;
  QPushButton* DFN = nullptr;
  QPushButton* LIN = nullptr;
  QPushButton* GFN = nullptr;
  QPushButton* LSN = nullptr;
  QPushButton* Hilfe = nullptr;
  QPushButton* Abbrechen = nullptr;
  QPushButton* Rücksetzen = nullptr;
  QPushButton* Schließen = nullptr;

  // ---- handlers ----
  void Form_Load() {}
  void Form_Activate();
  void Form_QueryUnload(int& Cancel, int UnloadMode);
  void Text1_Change() { Level_Change(1); }
  void Text2_Change() { Level_Change(2); }
  void Text1_GotFocus() { Level_GotFocus(1); }
  void Text2_GotFocus() { Level_GotFocus(2); }
  void FRMono_Click();
  void FRRgb_Click();
  void FRCmyk_Click();
  void FRFree_Click();
  void Min_Click(int k);
  void Plus_Click(int k);
  void Minus_Click(int k);
  void Max_Click(int k);
  void reset_Click(int k);
  void DFN_Click() { setPair(0.0, 255.0); }
  void LIN_Click() { setPair(255.0, 0.0); }
  void GFN_Click() { setPair(-127.5, 127.5); }
  void LSN_Click() { setPair(127.5, -127.5); }
  void Schließen_Click();
  void Rücksetzen_Click();
  void Abbrechen_Click();
  void Hilfe_Click();

  void Level_Change(int k);
  void Level_GotFocus(int k);

  // ---- state of the showing ----
  bool Activated() const { return activated_; }
  double W() const { return level_[1]; }
  double B() const { return level_[2]; }

  void unloadForm();
  bool isUnloading() const { return unloading_; }

 protected:
  bool event(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void reject() override;

 private:
  void build();
  void writeLevel(int k, const std::string& text);
  void setLevel(int k, double v);
  void setPair(double w, double b);
  void setModel(const char* model);
  QLineEdit* box(int k) const { return k == 1 ? Text1 : Text2; }

  bool activated_ = false;
  std::array<double, 3> level_{};  // W at [1], B at [2]
  std::array<double, 3> opening_{};
  std::string openMode_, openType_, openTyp2_;
  bool unloading_ = false;
};

inline forms::FormHolder<QFDIARSC> QFDIARSCForm;

// Shows the (loaded) window modally and returns after it has been unloaded.
void QFDIARSCShowModal();
void QFDIARSCUnload();

// The menu body "&Radiometrieparameter": fills the public members from the
// accumulator's header, shows the window, and unless it was cancelled writes
// the levels and texts back, refreshes the image information and, when
// something changed, asks the header question and redraws store 0.
void QRLMenuRadiometricHeader();
