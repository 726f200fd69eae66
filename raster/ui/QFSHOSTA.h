// QFSHOSTA: the statistics and histogram window "Quorel - Radiometriestatistik
// und Histogramm". It computes the statistics of band 1 of the accumulator
// when it is loaded (and on "&Neuaufbau"), shows them in 25 value fields and
// draws a section of the histogram of whole grey values that the user can
// shift, widen, narrow and exaggerate; "&Dump" writes the section as text
// into the text window. Shown modeless; showing it again while it is open
// does not recompute.
#pragma once
#include <QDialog>
#include <QImage>
#include <QWidget>
#include <array>
#include <cstdint>
#include <string>

#include "platform/qt/FORMS.h"

class QCloseEvent;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

// Public members; they keep their values for the whole run, across unloads.
struct QFSHOSTAMembers {
  double HistoFac = 1;    // vertical exaggeration of the columns
  double HistoStart = 0;  // grey value at the centre of display column 0
  double HistoWidth = 1;  // grey values per display column: 1, 10, 100 or 1000
  int32_t DefaultStepWidth = 1;  // step width of the statistics' histogram pass
  // Declared for other callers; the window does not use them.
  double sumox = 0, minox = 0, unt = 0, nor = 0, ueb = 0, Pos = 0, neg = 0, nul = 0, emp = 0, gef = 0,
         maxpunkt = 0, minpunkt = 0;
  int32_t Pixel = 0;
};
inline QFSHOSTAMembers QFSHOSTAPublic;

// Summed frequency of each display column -3..770 (0..767 drawn, -2..769 dumped).
struct QFSHOSTAColumns {
  static constexpr int lo = -3;
  static constexpr int hi = 770;
  std::array<double, hi - lo + 1> v{};
  double& operator()(int c) { return v[static_cast<size_t>(c - lo)]; }
  double operator()(int c) const { return v[static_cast<size_t>(c - lo)]; }
};
inline QFSHOSTAColumns STAHistoColumns;

// The histogram canvas: a picture box with a persistent bitmap.
class QFSHOSTACanvas : public QWidget {
 public:
  explicit QFSHOSTACanvas(QWidget* parent);
  QImage image;  // what the box shows, one pixel per screen pixel
  QColor BackColor{240, 240, 240};
  void Cls();
  // A line from canvas point (x, y1) down or up to (x, y2), in canvas units of
  // 12 twips; the end point itself is not drawn.
  void verticalLine(double x, double y1, double y2, QRgb colour);

 protected:
  void paintEvent(QPaintEvent*) override;
};

class QFSHOSTA : public QDialog {
 public:
  static constexpr int vbFormControlMenu = 0;
  static constexpr int vbFormCode = 1;

  QFSHOSTA();
  ~QFSHOSTA() override;

  // ---- controls ----
  QLineEdit *Text1 = nullptr, *Text2 = nullptr, *Text3 = nullptr, *Text4 = nullptr, *Text5 = nullptr,
            *Text6 = nullptr, *Text7 = nullptr, *Text8 = nullptr, *Text9 = nullptr, *Text10 = nullptr,
            *Text11 = nullptr, *Text12 = nullptr, *Text13 = nullptr, *Text14 = nullptr, *Text15 = nullptr,
            *Text16 = nullptr, *Text17 = nullptr, *Text18 = nullptr, *Text19 = nullptr, *Text20 = nullptr,
            *Text21 = nullptr, *Text22 = nullptr, *Text23 = nullptr, *TextSum = nullptr,
            *TextSumWithoutEmpty = nullptr;
  QPushButton *Histodurch10 = nullptr, *Histomal10 = nullptr, *BreiteDurch10 = nullptr, *BreiteMal10 = nullptr,
              *NachRechts = nullptr, *NachLinks = nullptr, *Reset = nullptr, *Dump = nullptr,
              *Neuberechnung = nullptr, *Hilfe = nullptr, *Schließen = nullptr;
  QFSHOSTACanvas* Picture1 = nullptr;
  QLabel* Histooben = nullptr;
  std::array<QLabel*, 7> Histolinks{};
  QLabel* Historechts = nullptr;

  // ---- handlers ----
  void Form_Load();
  void Form_QueryUnload(int& Cancel, int UnloadMode);
  void Histodurch10_Click();
  void Histomal10_Click();
  void BreiteDurch10_Click();
  void BreiteMal10_Click();
  void NachLinks_Click();
  void NachRechts_Click();
  void Reset_Click();
  void Dump_Click();
  void Neuberechnung_Click();
  void Hilfe_Click();
  void Schließen_Click();

  // The histogram section as the buttons leave it: columns, markers, ticks, texts.
  void DrawHistogram();
  // The scale: pixels that fill a column's full height (at exaggeration 1).
  static double HistogramScale();
  // The dump text of the shown section (CR LF lines).
  static std::string DumpText();
  // The help text (16 lines of 64 characters, CR LF).
  static std::string HelpText();

  // Fills the value fields from the statistics variables: the early fields
  // (the percent points and the most frequent value show "..."), or, late,
  // those that follow the drawing.
  void FillFields(bool late);

  // Closes the window ("unload me").
  void unloadForm();

 protected:
  void closeEvent(QCloseEvent* e) override;
  void reject() override;

 private:
  void build();
  void Recalculate();
  void SnapStart();
  bool unloading_ = false;
};

inline forms::FormHolder<QFSHOSTA> QFSHOSTAForm;

// The menu's showing: sets DefaultStepWidth, loads the window when it is not
// open (which computes), shows it modeless and brings it to the front.
void QFSHOSTAShow(int32_t DefaultStepWidth);
// The close's unloading of this window (nothing when it is not loaded).
void QFSHOSTAUnload();
