// QFDIABEZ: test and demonstration window for curves. Four points P1..P4
// move by eight scroll bars or by pressing the mouse on a point's cross and
// releasing it at the new place; every change redraws the diagram: grid,
// crosses numbered I..IV, control polygon and the curve of the mode (rational
// cubic or quadratic Bezier curve, or an SVG elliptic arc). Opened modeless
// from the test menu; Schliessen and the close box unload it.
#pragma once
#include <QDialog>
#include <QImage>
#include <array>
#include <cstdint>

#include "drawing/QFDIABEZ_curves.h"
#include "platform/qt/FORMS.h"

class QCheckBox;
class QCloseEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;

// The diagram box: a persistent image that keeps the drawing until the next
// redraw clears it; presses and releases go to the window's handlers.
class QFDIABEZPic : public QWidget {
 public:
  explicit QFDIABEZPic(QWidget* parent);
  QImage image;
  std::function<void(int Button, int Shift, float X, float Y)> mouseDown, mouseUp;

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
};

class QFDIABEZ : public QDialog {
 public:
  QFDIABEZ();
  ~QFDIABEZ() override;

  // Public member: true while the scroll bars' change events are accepted.
  bool Done = false;

  // Handlers.
  void Form_Load();
  void Rücksetzen_Click();
  void Kubisch_Click();
  void Quadratisch_Click();
  void Ellipsenbogen_Click();
  void Berechnen_Click();
  void Check1_Click();
  void Check2_Click();
  void WScroll_Change();
  void HScroll1_Change(int Index);
  void HScroll1_Scroll(int Index);
  void HScroll2_Change(int Index);
  void HScroll2_Scroll(int Index);
  void Pic_MouseDown(int Button, int Shift, float X, float Y);
  void Pic_MouseUp(int Button, int Shift, float X, float Y);
  void Hilfe_Click();
  void Algorithmus_Click();
  void Schliessen_Click();

  // State, for tests.
  const std::array<BEZPoint, 4>& Points() const { return P_; }
  BEZPoint& Point(int k) { return P_[static_cast<size_t>(k - 1)]; }
  double Weight() const { return BEZWeight_; }
  int32_t DragPoint() const { return BEZDragPoint_; }
  bool Cubic() const { return BEZCubic_; }
  bool Arc() const { return BEZArc_; }
  const QImage& PicImage() const;
  int ScaleHeight() const;

  void unloadForm();

 protected:
  void closeEvent(QCloseEvent* e) override;
  void reject() override;

 private:
  void build();
  void BEZDrawDiagram();
  void BEZPlotLine(double x1, double y1, double x2, double y2, uint32_t rgb);
  void BEZPlotDot(float x, float y, int code);
  void plotDots(const std::vector<BEZDot>& dots);
  void clearPic();
  void scrollX(int Index, bool redraw);
  void scrollY(int Index, bool redraw);
  void showHelp(const std::string& page, const std::string& extra);

  double BEZWeight_ = 0;
  int32_t BEZDragPoint_ = 0;
  bool BEZCubic_ = false;
  bool BEZArc_ = false;
  std::array<BEZPoint, 4> P_{};
  bool unloading_ = false;

  QLabel* LabelX = nullptr;
  QLabel* LabelY = nullptr;
  std::array<QScrollBar*, 4> HScroll1{};
  std::array<QLineEdit*, 4> Text1{};
  std::array<QScrollBar*, 4> HScroll2{};
  std::array<QLineEdit*, 4> Text2{};
  QCheckBox* Check1 = nullptr;
  QCheckBox* Check2 = nullptr;
  QPlainTextEdit* LText = nullptr;
  QScrollBar* WScroll = nullptr;
  QLabel* WLabel = nullptr;
  QLineEdit* WText = nullptr;
  QLabel* Label1 = nullptr;
  QFDIABEZPic* Pic = nullptr;
  QPushButton* Kubisch = nullptr;
  QPushButton* Quadratisch = nullptr;
  QPushButton* Ellipsenbogen = nullptr;
  QPushButton* Algorithmus = nullptr;
  QPushButton* Hilfe = nullptr;
  QPushButton* Berechnen = nullptr;
  QPushButton* Rücksetzen = nullptr;
  QPushButton* Schliessen = nullptr;
};

inline forms::FormHolder<QFDIABEZ> QFDIABEZForm;

// The test menu's opener: the default instance, modeless.
void QFDIABEZShow();
// Unloads the window when it is loaded.
void QFDIABEZUnload();
