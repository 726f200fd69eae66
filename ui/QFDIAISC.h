// QFDIAISC: "Fixbildkennsatz: Hauptparameter", the header dialog for the
// accumulator's storage data type and band count. Every choice runs at once
// as a dispatcher command ("SetDatatype", "Bandanzahl ändern", "Rückgängig"),
// after which the window reads type and band count back from the store;
// "Übernehmen" offers to write the whole image into its file when either
// differs from the opening.
//
// The band bar shows the dragged value while the thumb moves and runs the
// command once, when the value has changed (release, arrow or page click):
// one command per drag step would leave an undo copy of the last step only,
// and bands dropped on the way would come back empty.
#pragma once
#include <QDialog>
#include <array>
#include <cstdint>
#include <string>

#include "platform/qt/FORMS.h"

class QCloseEvent;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;

// One of the 16 data types: option button, caption, code, column and row in
// the frame, tooltip (nullptr: none), the question's paragraphs (second may
// be nullptr).
struct QFDIAISCType {
  const char* button;
  const char* caption;
  const char* code;
  int column, row;
  const char* tooltip;
  const char* first;
  const char* second;
};
const std::array<QFDIAISCType, 16>& QFDIAISCTypes();

class QFDIAISC : public QDialog {
 public:
  static constexpr int vbFormControlMenu = 0;
  static constexpr int vbFormCode = 1;

  QFDIAISC();

  // ---- controls ----
  QGroupBox* Zahlentyp = nullptr;
  std::array<QRadioButton*, 16> DF{};  // in the order of QFDIAISCTypes()
  QLabel* Lab1 = nullptr;
  QLabel* LabSpaltenanzahl = nullptr;
  QLabel* Lab2 = nullptr;
  QLabel* LabZeilenanzahl = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* LabBandanzahl = nullptr;
  QLineEdit* TextBandanzahl = nullptr;
  QScrollBar* HScrollBandanzahl = nullptr;
  QPushButton* Rückgängig = nullptr;
  QPushButton* Übernehmen = nullptr;
  QPushButton* Abbrechen = nullptr;
  QPushButton* Hilfe = nullptr;

  // ---- window variables ----
  std::string OldDatatype;  // ImgDTyp at opening (8 characters)
  uint8_t OldBandCount = 1;
  int16_t OldPixelsChanged = 0;
  int16_t SettingButtons = 0;
  int16_t SettingScroll = 0;

  // ---- handlers ----
  void Form_Load();
  void Form_QueryUnload(int& Cancel, int UnloadMode);
  // The Click handler of option button i (0..15), also raised when the
  // program selects it.
  void DF_Click(int i);
  void HScrollBandanzahl_Scroll();
  void HScrollBandanzahl_Change();
  void Rückgängig_Click();
  void Übernehmen_Click();
  void Abbrechen_Click();
  void Hilfe_Click();
  void ShowDatatype();

  // The option button of a code ("FIX"), or nullptr.
  QRadioButton* Button(const std::string& code) const;
  // The question a click on button i asks.
  static std::string Question(int i);

  void unloadForm();
  bool isUnloading() const { return unloading_; }

 protected:
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void reject() override;

 private:
  void build();
  void resyncBands();
  void restore();
  bool unloading_ = false;
};

inline forms::FormHolder<QFDIAISC> QFDIAISCForm;

// The image-management menu's "&Bildhauptparameter": loads the window fresh
// and shows it modally.
void QFDIAISCShow();
void QFDIAISCUnload();
