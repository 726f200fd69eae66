// QFDIAGSC: "Fixbildkennsatz: Geometrieparameter", the header dialog for the
// georeference of the accumulator: the centres of the south-west and north-east
// pixels, the reference unit and the two reference scale numbers. It works on
// the live header (every accepted edit is in RMHeader(0) at once) and shows the
// derived pixel size and the edges of the border pixels around a small diagram
// of the image matrix. Abbrechen and Rücksetzen put back the opening values;
// Übernehmen keeps the edits and, when something differs, asks the header
// question.
#pragma once
#include <QDialog>
#include <array>
#include <cstdint>
#include <string>

#include "platform/qt/FORMS.h"

class QCloseEvent;
class QEvent;
class QFrame;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

class QFDIAGSC : public QDialog {
 public:
  static constexpr int vbFormControlMenu = 0;
  static constexpr int vbFormCode = 1;

  QFDIAGSC();

  // ---- controls ----
  QLineEdit *SWPX = nullptr, *SWPY = nullptr, *NEPX = nullptr, *NEPY = nullptr;
  QLineEdit *PIXX = nullptr, *PIXY = nullptr;
  QLineEdit *MapScalXEdit = nullptr, *MapScalYEdit = nullptr, *MapScalXShow = nullptr, *MapScalYShow = nullptr;
  QLineEdit* RefUnitShow = nullptr;
  std::array<QRadioButton*, 10> GeoNUni{};  // 1..9
  QGroupBox* Frame1 = nullptr;
  QLineEdit *TNNY = nullptr, *TNMY = nullptr, *TNSY = nullptr;
  QLineEdit *TSNY = nullptr, *TSMY = nullptr, *TSSY = nullptr;
  QLineEdit *TWWX = nullptr, *TWMX = nullptr, *TWOX = nullptr;
  QLineEdit *TOWX = nullptr, *TOMX = nullptr, *TOOX = nullptr;
  QLineEdit *Text1 = nullptr, *Text2 = nullptr;
  QWidget* Picture1 = nullptr;
  std::array<QFrame*, 15> Line{};  // 1..14
  QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr, *Label5 = nullptr,
         *Label6 = nullptr, *Label7 = nullptr;
  QPushButton *Hauptdaten = nullptr, *Hilfe = nullptr, *Rücksetzen = nullptr, *Abbrechen = nullptr,
              *Übernehmen = nullptr;

  // ---- handlers ----
  void Form_Load();
  void Form_QueryUnload(int& Cancel, int UnloadMode);
  void SWPX_Change() { centre_Change(SWPX); }
  void SWPY_Change() { centre_Change(SWPY); }
  void NEPX_Change() { centre_Change(NEPX); }
  void NEPY_Change() { centre_Change(NEPY); }
  void MapScalXEdit_Change() { scale_Change(MapScalXEdit); }
  void MapScalYEdit_Change() { scale_Change(MapScalYEdit); }
  void GeoNUni_Click(int Index);
  void Box_GotFocus(QLineEdit* box);  // the eight GotFocus handlers
  void Box_KeyPress(QLineEdit* box, int32_t KeyAscii);
  void Rücksetzen_Click();
  void Abbrechen_Click();
  void Übernehmen_Click();
  void Hilfe_Click();
  void Hauptdaten_Click();

  // The refresh of every derived field.
  void GeoBuildNewDisplay();

  void unloadForm();
  bool isUnloading() const { return unloading_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void reject() override;

 private:
  void build();
  void centre_Change(QLineEdit* box);
  void scale_Change(QLineEdit* box);
  void write(QLineEdit* box, const std::string& text);  // program write; the change handling runs
  void restore();
  void selectUnit(int Index);  // 0: none

  // The opening copy of the seven edited fields.
  int64_t oldSWPX_ = 0, oldSWPY_ = 0, oldNEPX_ = 0, oldNEPY_ = 0, oldScaX_ = 0, oldScaY_ = 0;
  std::string oldNUni_;
  bool refreshing_ = false;  // the refresh guard
  bool resetSwitch_ = false;
  bool unloading_ = false;
};

inline forms::FormHolder<QFDIAGSC> QFDIAGSCForm;

// The image-management menu's "&Geometrieparameter": loads the window fresh
// for the accumulator's header and shows it modally.
void QFDIAGSCShow();
void QFDIAGSCUnload();
