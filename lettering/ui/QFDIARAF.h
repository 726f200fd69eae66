// QFDIARAF: "RAF-Schriftfont auswählen", the modeless dialog of the standard
// raster font: family, weight and slant options, size, spacing and the grey
// value of bands 1 to 4 on scroll bars, bands 5 to 8 through a four-value
// dialog. Every change writes FontName, FontSize, FontSpacing and HFontValue
// at once; "Abbrechen" and "Rücksetzen" bring back the values of the opening,
// "Testen" sets a sample text into store 18 with the settings in force.
#pragma once
#include <QWidget>
#include <array>
#include <cstdint>
#include <string>

#include "platform/qt/FORMS.h"

class QCloseEvent;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;

class QFDIARAF : public QWidget {
 public:
  static constexpr int32_t kReloadMarker = 171717;

  QFDIARAF();

  // ---- controls ----
  QGroupBox *Frame1 = nullptr, *Frame2 = nullptr, *Frame3 = nullptr;
  std::array<QRadioButton*, 9> Option1{};  // font families, Index 1..8
  std::array<QRadioButton*, 4> Option2{};  // weight, Index 0..3
  std::array<QRadioButton*, 3> Option3{};  // slant, Index 0..2
  QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr;
  QScrollBar *HScrollFSize = nullptr, *HScrollFSpacing = nullptr;
  QLabel *LFSize = nullptr, *LFSpacing = nullptr;
  std::array<QScrollBar*, 5> HScrollFValue{};  // Index 1..4
  std::array<QLabel*, 5> LFValue{};            // Index 1..4
  QPlainTextEdit* FontText = nullptr;
  QPushButton *Standard = nullptr, *Rücksetzen = nullptr, *Sonderfarbkanäle = nullptr, *Testen = nullptr,
              *Übernehmen = nullptr, *Abbrechen = nullptr, *Hilfe = nullptr, *Information = nullptr;

  // ---- dialog state ----
  // The settings as the dialog was opened with.
  std::string BackupFontName;
  int32_t BackupFontSize = 0;
  uint8_t BackupFontSpacing = 0;
  std::array<float, 32> BackupFontValue{};
  // kReloadMarker: the next load keeps the backup.
  int32_t ReloadMarker = 0;
  // Clear while loading: option and scroll events leave the settings alone.
  bool Ready = false;

  // ---- handlers ----
  void Form_Load();
  void Option1_Click(int Index);
  void Option2_Click(int Index);
  void Option3_Click(int Index);
  void HScrollFSize_Scroll();
  void HScrollFSize_Change();
  void HScrollFSpacing_Scroll();
  void HScrollFSpacing_Change();
  void HScrollFValue_Scroll(int Index);
  void HScrollFValue_Change(int Index);
  void Standard_Click();
  void Rücksetzen_Click();
  void Sonderfarbkanäle_Click();
  void Testen_Click();
  void Übernehmen_Click();
  void Abbrechen_Click();
  void Hilfe_Click();
  void Information_Click();

  void unloadForm();

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void build();
  // Composes FontName from the options and shows it with the summary.
  void RAFDialogApply();
  bool unloading_ = false;
};

inline forms::FormHolder<QFDIARAF> QFDIARAFForm;

// Shows the dialog modeless (loading it when it is not).
void QFDIARAFShow();
// Unloads the dialog when it is loaded; the settings stay as they are.
void QFDIARAFUnload();
