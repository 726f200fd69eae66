// QFDIAPLT: the drawing-tool palette, a small tool window owned by the main
// window (so it stays in front of it). Its buttons, sliders and colour boxes
// forward to the palette engine (drawing/QFDIAPLT_palette.h), which keeps the
// state and the display model; the window copies that model into its
// controls whenever the engine asks (render hook).
#pragma once
#include <QWidget>
#include <array>
#include <cstdint>
#include <map>

#include "platform/qt/FORMS.h"

class QCloseEvent;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QScrollBar;
class QToolButton;

class QFDIAPLT : public QWidget {
 public:
  QFDIAPLT();
  ~QFDIAPLT() override;

  // Public methods: forwarded to the engine.
  void ZeichenwerkzeugDialogInit();
  void ZeichenwerkzeugDialogClose();
  void PlotTool_Click(int Index);
  void PLTBuildNewDisplay(int Index);
  void PräZeichenfarbe_Click(int Index);

  // Events.
  void Form_Load();
  void Form_Unload();
  void Form_KeyDown(int& KeyCode, int Shift);
  void ScrPenSize_Change();
  void ScrPenSize_Scroll();
  void ScrBrushSize_Change();
  void ScrBrushSize_Scroll();
  void ScrBrushStrength_Change();
  void ScrBrushStrength_Scroll();
  void ScrBrushOpacity_Change();
  void ScrBrushOpacity_Scroll();

  // Copies the engine's display model into the controls.
  void render();
  // The unload: runs the unload event and deletes the window later.
  void unloadForm();
  bool isUnloading() const { return unloading_; }

  // Controls (object names as the program names them).
  std::map<int, QToolButton*> PlotTool;  // by Index
  QPlainTextEdit* TxtToolNote = nullptr;
  QLabel* TxtPenSize = nullptr;
  QLabel* TxtBrushSize = nullptr;
  QLabel* TxtBrushStrength = nullptr;
  QLabel* TxtBrushOpacity = nullptr;
  QLabel* TxtFillBorderColor = nullptr;
  QLineEdit* ValPenSize = nullptr;
  QLineEdit* ValBrushSize = nullptr;
  QLineEdit* ValBrushStrength = nullptr;
  QLineEdit* ValBrushOpacity = nullptr;
  QLineEdit* UndoPointer = nullptr;
  std::array<QScrollBar*, 4> Scr{};  // ScrPenSize, ScrBrushSize, ScrBrushStrength, ScrBrushOpacity
  QLabel* Füllgrenzfarbe = nullptr;
  QLabel* Label2 = nullptr;
  QLineEdit* ZeichenfarbeText = nullptr;
  QLabel* Zeichenfarbe = nullptr;
  std::array<QToolButton*, 10> PräZeichenfarbe{};  // Index 1..10 at [Index - 1]

 protected:
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void build();
  void sliderChange(int slider);
  void sliderScroll(int slider, int position);
  QWidget* controlByName(const char* name) const;

  bool unloading_ = false;
};

inline forms::FormHolder<QFDIAPLT> QFDIAPLTForm;

// Sets the engine's window hooks. Once at start-up (the main window does it).
void QFDIAPLTInstall();
// Unloads the window when it is loaded (the main window's closing).
void QFDIAPLTUnload();
