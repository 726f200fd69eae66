// QFDIAHLZ: "Höhenlinienzahlen konfigurieren ...", the modeless dialog of the
// ten contour-number settings. Four rows of scroll bar and text field
// (MaxAngle, MaxNumbCounter, MinDigitDistance, Timeout), the snake test box
// (ThreadMode), the protocol options (ProtocolMode); DecimalSign, RandomStart,
// MaxDecimalDigits and ParameterC24 through the whole-number four-value
// dialog of "Weitere ...". Every change writes its setting at once;
// "Rücksetzen" and "Abbrechen" bring back the values of the opening.
//
// The text fields bear their settings' names, so inside the class the
// settings are reached as ::MaxAngle etc.
#pragma once
#include <QWidget>
#include <cstdint>
#include <string>

#include "platform/qt/FORMS.h"

class QCheckBox;
class QCloseEvent;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;

class QFDIAHLZ : public QWidget {
 public:
  QFDIAHLZ();

  // ---- controls ----
  QScrollBar *HScrollMaxAngle = nullptr, *HScrollMaxNumbCounter = nullptr, *HScrollMinDigitDistance = nullptr,
             *HScrollTimeOut = nullptr;
  QLineEdit *MaxAngle = nullptr, *MaxNumbCounter = nullptr, *MinDigitDistance = nullptr, *Timeout = nullptr;
  QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr;
  QCheckBox* Schlängeltest = nullptr;
  QGroupBox* ProtokollFrame = nullptr;
  QRadioButton *ProtokollAus = nullptr, *ProtokollKurz = nullptr, *ProtokollLang = nullptr, *Protokollbild = nullptr;
  QPushButton *Hilfe = nullptr, *Standardwerte = nullptr, *Rücksetzen = nullptr, *Hintergrund1 = nullptr,
              *Abbrechen = nullptr, *Übernehmen = nullptr;

  // ---- dialog state ----
  // The ten settings as the dialog was loaded with.
  struct Settings {
    double MaxAngle = 0;
    int32_t MaxNumbCounter = 0, MinDigitDistance = 0, Timeout = 0, ThreadMode = 0, ProtocolMode = 0;
    std::string DecimalSign;
    int32_t RandomStart = 0, MaxDecimalDigits = 0, ParameterC24 = 0;
  };
  Settings Copy;
  // Set while HLZDialogRefresh fills the controls: handlers change their
  // setting but start no further refresh.
  bool RefreshFlag = false;

  // ---- handlers ----
  void Form_Load();
  void HScrollMaxAngle_Scroll();
  void HScrollMaxNumbCounter_Scroll();
  void HScrollMinDigitDistance_Scroll();
  void HScrollTimeOut_Scroll();
  void HScrollMaxAngle_Change() { HScrollMaxAngle_Scroll(); }
  void HScrollMaxNumbCounter_Change() { HScrollMaxNumbCounter_Scroll(); }
  void HScrollMinDigitDistance_Change() { HScrollMinDigitDistance_Scroll(); }
  void HScrollTimeOut_Change() { HScrollTimeOut_Scroll(); }
  void MaxAngle_Change();
  void MaxNumbCounter_Change();
  void MinDigitDistance_Change();
  void Timeout_Change();
  void Schlängeltest_Click();
  void ProtokollAus_Click();
  void ProtokollKurz_Click();
  void ProtokollLang_Click();
  void Protokollbild_Click();
  void Hilfe_Click();
  void Standardwerte_Click();
  void Rücksetzen_Click();
  void Hintergrund1_Click();
  void Abbrechen_Click();
  void Übernehmen_Click();

  // The end of typing in a field (focus loss or Return): a field the refresh
  // left as typed is written with its setting.
  void Field_Done(QLineEdit* field);

  void unloadForm();

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void build();
  void HLZDialogRefresh();
  // A text field's change: empty sets the bar to its minimum; otherwise the
  // number, rounded and clamped, goes to the bar and its Scroll handler.
  void fieldChange(QLineEdit* field, QScrollBar* bar, void (QFDIAHLZ::*scroll)());
  void protocol(int32_t mode);
  bool unloading_ = false;
  // The number fields: what is typed stays until the typing ends.
  forms::TypedFields* typed_ = new forms::TypedFields(this, [this](QLineEdit*) { HLZDialogRefresh(); });
};

inline forms::FormHolder<QFDIAHLZ> QFDIAHLZForm;

// Shows the dialog modeless (loading it when it is not).
void QFDIAHLZShow();
// Unloads the dialog when it is loaded; the settings stay as they are.
void QFDIAHLZUnload();
