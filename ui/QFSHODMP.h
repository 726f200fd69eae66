// QFSHODMP: the pixel dump window ("QUOREL - Dump", editing form "Quorel -
// Dump/Edit"). It shows 17 rows by 9 columns of the accumulator's pixel values
// around the centre DMPCentreX/DMPCentreY in band DMPBand, moves the centre by
// keys and buttons, and in its editing form reads, writes, paints and edits
// pixels of store 0 directly, with a point undo list. Shown modeless by the
// commands "Dump" and "Dump/Edit", modal by the drawing tools.
#pragma once
#include <QDialog>
#include <QPalette>
#include <QPointer>
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/qt/FORMS.h"
#include "ui/QFSHODMP_matrix.h"

class QCloseEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;

class QFSHODMP : public QDialog {
 public:
  QFSHODMP();
  ~QFSHODMP() override;

  // ---- controls ----
  QPlainTextEdit* T = nullptr;
  QLabel *Label2 = nullptr, *DMPXKoord = nullptr, *DMPYKoord = nullptr, *Label4 = nullptr, *Label1 = nullptr,
         *Label7 = nullptr;
  QLineEdit *DMPValue = nullptr, *DMPZentralpunkt = nullptr, *DMPGeoX = nullptr, *DMPGeoY = nullptr,
            *Schrittweitentext = nullptr, *Bandtext = nullptr, *Undotext = nullptr, *Schriftgrößenwert = nullptr,
            *Hilfstext = nullptr;
  QPushButton *DMPLesen = nullptr, *DMPSchreiben = nullptr, *DMPInvertieren = nullptr, *EditEin = nullptr,
              *PaintEin = nullptr, *DumpEin = nullptr, *Links = nullptr, *Auf = nullptr, *Ping = nullptr,
              *Ab = nullptr, *Rechts = nullptr, *NWEcke = nullptr, *SWEcke = nullptr, *NOEcke = nullptr,
              *SOEcke = nullptr, *PEinfügen = nullptr, *PLöschen = nullptr, *Rückgängig = nullptr,
              *AllesUndo = nullptr, *Schliessen = nullptr, *Abbrechen = nullptr, *Hilfe = nullptr,
              *Bildanzeige = nullptr;
  QScrollBar *SchrittweitenScroll = nullptr, *BandScroll = nullptr, *HScroll1 = nullptr;

  // ---- members (fresh at each opening) ----
  static constexpr std::array<int16_t, 16> FontSizes = {4, 4, 5, 6, 7, 8, 9, 10, 12, 14, 16, 17, 18, 19, 20, 21};
  static constexpr std::array<int32_t, 19> StepWidths = {0,  1,  2,  4,   5,   8,   10,  16,  20, 32,
                                                         50, 64, 100, 125, 128, 200, 250, 256, 500};  // 1..18
  int32_t FontIndex = 5;
  int32_t StepWidth = 1;
  std::string Mode = "DUMP";
  float CurrentValue = 0;
  int16_t SkipPaint = 0;
  int16_t InValueChange = 0;
  int16_t PixelsEdited = 0;
  // The undo list lives with the window (4097 slots, no allocation when recording).
  std::unique_ptr<QFSHODMPUndoList> undo = std::make_unique<QFSHODMPUndoList>();

  // ---- window events ----
  void Form_Load();
  void Form_Activate();
  void Form_Resize();
  void Form_KeyDown(int& KeyCode, int Shift);
  void Form_Unload(int& Cancel);

  // ---- control events ----
  void HScroll1_Change();
  void HScroll1_Scroll();
  void SchrittweitenScroll_Change();
  void BandScroll_Change();
  void Links_Click();
  void Rechts_Click();
  void Auf_Click();
  void Ab_Click();
  void NWEcke_Click();
  void NOEcke_Click();
  void SWEcke_Click();
  void SOEcke_Click();
  void Ping_Click();
  void Bildanzeige_Click();
  void Hilfe_Click();
  void Schliessen_Click();
  void PaintEin_Click();
  void EditEin_Click();
  void DumpEin_Click();
  void DMPValue_GotFocus();
  void DMPValue_Change();
  void DMPValue_KeyPress(int& KeyAscii);
  void DMPLesen_Click();
  void DMPSchreiben_Click();
  void DMPInvertieren_Click();
  void PEinfügen_Click();
  void PLöschen_Click();
  void Rückgängig_Click();
  void AllesUndo_Click();
  void Abbrechen_Click();

  // Composes and shows the matrix (with the paint step in Paint mode).
  void DMPShowMatrix();
  // Clamps the centre into the image, then shows the matrix.
  void DMPClampCentre();
  // Whether the window was opened in its editing form.
  bool OpenedForEditing() const { return openedForEditing_; }
  // The help text of the editing or read-only window.
  static std::string HelpText(bool editing);

  // Closes the window by its closing rule ("unload me").
  void unloadForm();

 protected:
  void closeEvent(QCloseEvent* e) override;
  void reject() override;
  void resizeEvent(QResizeEvent* e) override;
  bool event(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void build();
  void focusReturn();
  void moveBy(int32_t dx, int32_t dy);
  void moveTo(int32_t x, int32_t y);
  void showCentre();
  void setValueText(const std::string& t);
  void setHelpLine(const QColor* fore, const QColor* back, const char* text);
  void setModeButtons();
  void enterStepOne();
  void undoPush();
  void undoPushMarker(float marker);
  void afterPush(int32_t warn);
  void shiftRow(bool insert);
  void writeCentre(float v);
  float centreValue() const;
  bool mayWrite() const;
  bool unloading_ = false;
  bool openedForEditing_ = false;
  bool leftForMessageBox_ = false;
  QPalette helpDesign_;
  const QEvent* lastKeyEvent_ = nullptr;
  QPointer<QObject> lastKeyReceiver_;
};

inline forms::FormHolder<QFSHODMP> QFSHODMPForm;

// Shows the window: modeless (loaded when it is not open, else only
// activated) or modal (a window open modeless is closed first; returns after
// the window closed).
void QFSHODMPShow(bool modal);
// The main window's unloading of this window (nothing when it is not loaded).
void QFSHODMPUnload();
