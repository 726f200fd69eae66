// QFDIACCT: "Test allgemeiner kubischer Polynome  h = A + Bx + Cx² + Dx³", the
// interactive test bed of the cubic coefficient table. Four support points
// are placed by scroll bars or by dragging their crosses in the diagram; the
// window draws the cubic through them, evaluates it at a chosen position and
// shows its coefficients solved directly and, where the table can serve the
// points, taken from the table. It also loads, unloads and generates the
// table. Shown modeless; every opening starts from the defaults.
//
// The diagram measures in units of 12 twips: x = 0 .. 1000, h = 0 .. 300,
// heights growing upward from the picture's bottom edge. The picture is
// painted into an image (Pic->Image) that the picture box shows.
#pragma once
#include <QImage>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>

#include "platform/qt/FORMS.h"

class QCloseEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

// The picture box: shows its image and hands its mouse buttons on.
class QFDIACCTPicture : public QWidget {
 public:
  explicit QFDIACCTPicture(QWidget* parent);
  QImage Image;
  std::function<void(int x, int y)> MouseDown, MouseUp;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
};

class QFDIACCT : public QWidget {
 public:
  QFDIACCT();

  // True while the controls may react to their Change and Scroll events.
  bool Done = false;

  // ---- controls (arrays: Index 0 .. 3 for the points 1 .. 4) ----
  std::array<QScrollBar*, 4> HScroll1{}, HScroll2{};
  QScrollBar* HScroll3 = nullptr;
  std::array<QLineEdit*, 4> Text1{}, Text2{}, Text5{}, Text6{};
  QLineEdit* Text3 = nullptr;
  QLineEdit* Text4 = nullptr;
  QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr, *Label5 = nullptr,
         *Label6 = nullptr, *Label7 = nullptr, *Label8 = nullptr, *Label9 = nullptr, *Label10 = nullptr,
         *Label11 = nullptr, *Label12 = nullptr;
  QFDIACCTPicture* Pic = nullptr;
  QPushButton *Berechnen = nullptr, *Rücksetzen = nullptr, *CCTLaden = nullptr, *CCTEntladen = nullptr,
              *CCTBerechnen = nullptr, *Hilfe = nullptr, *CCTHilfe = nullptr, *Schliessen = nullptr;

  // ---- window state ----
  std::array<float, 4> xs{}, hs{};  // x1..x4, h1..h4
  float x = 0, h = 0;
  double A = 0, B = 0, C = 0, D = 0;      // direct solution
  double A_ = 0, B_ = 0, C_ = 0, D_ = 0;  // from the table (or the trivial one)
  int grabbed = 0;

  // ---- handlers ----
  void Form_Load();
  void HScroll1_Change(int Index);
  void HScroll1_Scroll(int Index);
  void HScroll2_Change(int Index);
  void HScroll2_Scroll(int Index);
  void HScroll3_Change();
  void HScroll3_Scroll();
  // Mouse positions in picture pixels.
  void Pic_MouseDown(float X, float Y);
  void Pic_MouseUp(float X, float Y);
  void Berechnen_Click();
  void Rücksetzen_Click();
  void CCTLaden_Click();
  void CCTEntladen_Click();
  void CCTBerechnen_Click();
  void Hilfe_Click();
  void CCTHilfe_Click();
  void Schliessen_Click();

  // Twips per pixel of the picture, horizontally and vertically.
  double twipsPerPixelX() const;
  double twipsPerPixelY() const;

  void unloadForm();

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void build();
  void CCTTestRecompute();
  void CCTTestShowValues();
  // A line between two points given as x in units and picture line y = H - h
  // in units.
  void CCTTestLine(double xa, double ya, double xb, double yb, QRgb colour);
  void scroll1(int Index);
  void scroll2(int Index);
  void scroll3();

  int H_ = 0;  // the picture's height in units, rounded
  bool unloading_ = false;
};

inline forms::FormHolder<QFDIACCT> QFDIACCTForm;

// Shows the window modeless (loading it when it is not).
void QFDIACCTShow();
// Unloads the window when it is loaded.
void QFDIACCTUnload();
