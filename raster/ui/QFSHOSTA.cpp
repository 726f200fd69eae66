// QFSHOSTA: statistics of the accumulator's band 1 and a movable section of
// its histogram.
#include "raster/ui/QFSHOSTA.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <algorithm>
#include <cmath>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QRLLIB.h"
#include "platform/dialogs.h"
#include "platform/locale.h"
#include "platform/text.h"
#include "raster/QPSUBSTA.h"

using forms::makeControl;
using forms::qs;
using forms::twRect;

namespace {

// Canvas units convert to screen pixels through this: one canvas unit is 12 / 15 = 0.8 pixel, so
// display column 768 lands on pixel round(614.4) = 614, inside the 9252-twip (616.8-pixel) canvas.
constexpr double kTwipsPerPixel = 15.0;
constexpr double kCanvasUnit = 12.0;  // twips per canvas unit
constexpr int kColumns = 768;
// Columns grow upward from this row, and their height is clamped to 164 units. The base row is
// pixel round(164 · 0.8) = 131, and the canvas is 1992 / 15 = 132.8 pixels high.
constexpr double kBase = 164;          // canvas row of the base line
// The client area: three columns of labels and value fields wide enough for
// the sums, the histogram canvas below them at the left.
constexpr double kClientWidth = 11265;

// std::nearbyint rounds in the current rounding mode. Under the default mode, halves go to the
// even neighbour: 2.5 gives 2 and 3.5 gives 4.
inline double roundEven(double v) { return std::nearbyint(v); }

// View settings and DefaultStepWidth live in the global QFSHOSTAPublic, not in the window, so they
// outlast unloads.
QFSHOSTAMembers& P() { return QFSHOSTAPublic; }

std::string fmt(double v, const char* pattern) { return QRLFormat(v, pattern); }

// The fields hold grey values and means of -999999.9999 to 999999.9999,
// counts up to the pixels of the largest store (262144 x 262144) and sums of
// -9999 over all of them; a value beyond shows in exponent form.
constexpr size_t kGreyChars = 12;   // -999999,9999
constexpr size_t kCountChars = 11;  // 68719476736
constexpr size_t kSumChars = 19;    // -687126047883264,00
std::string grey(double v, const char* pattern) { return QRLFormatField(v, pattern, kGreyChars); }
std::string count(double v, const char* pattern) { return QRLFormatField(v, pattern, kCountChars); }
std::string sum(double v) { return QRLFormatField(v, "0.00", kSumChars); }

// The last n characters of `pad` blanks followed by the text.
std::string rightIn(const std::string& text, size_t pad, size_t n) {
  // Example: rightIn("12", 10, 9) is seven blanks and "12". A text longer than n loses its leading
  // characters.
  return platform::rightChars(std::string(pad, ' ') + text, n);
}

void setText(QLineEdit* box, const std::string& t) { box->setText(qs(t)); }

}  // namespace

// ---- canvas -------------------------------------------------------------------------------------

QFSHOSTACanvas::QFSHOSTACanvas(QWidget* parent) : QWidget(parent) {}

void QFSHOSTACanvas::Cls() {
  // The bitmap is reallocated only when the widget's size has changed; otherwise the same image is
  // refilled with BackColor.
  if (image.size() != size()) image = QImage(size(), QImage::Format_RGB32);
  image.fill(BackColor);
}

void QFSHOSTACanvas::verticalLine(double x, double y1, double y2, QRgb colour) {
  // Canvas units become pixels by the same conversion as the layout, halves to even.
  const auto toPx = [](double u) { return static_cast<int64_t>(roundEven(u * kCanvasUnit / kTwipsPerPixel)); };
  const int64_t px = toPx(x), p1 = toPx(y1), p2 = toPx(y2);
  // A column outside the bitmap is skipped whole. This includes every line drawn before the first
  // Cls, because the null image has width 0.
  if (px < 0 || px >= image.width()) return;
  const int64_t dir = p2 >= p1 ? 1 : -1;
  // The loop stops before p2, so equal end points draw nothing. A zero-height column is invisible,
  // and a full column from 164 to 0 fills pixel rows 131 down to 1.
  for (int64_t py = p1; py != p2; py += dir) {
    // Rows are clipped one at a time. The cast relies on the 32-bit-per-pixel Format_RGB32 that
    // Cls allocates.
    if (py >= 0 && py < image.height()) reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(py)))[px] = colour;
  }
}

void QFSHOSTACanvas::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Until Cls has run, the box shows the plain background colour.
  if (image.isNull()) p.fillRect(rect(), BackColor);
  else p.drawImage(0, 0, image);
}

// ---- window ---------------------------------------------------------------------------------------

QFSHOSTA::QFSHOSTA() { build(); }

// The holder forgets the window here as well, since destruction can also come without unloadForm.
QFSHOSTA::~QFSHOSTA() { QFSHOSTAForm.forget(this); }

void QFSHOSTA::build() {
  setObjectName("QFSHOSTA");
  setWindowTitle(qs("Quorel - Radiometriestatistik und Histogramm"));
  setModal(false);
  resize(forms::tw(kClientWidth), forms::tw(6840));

  // Value fields: label caption, field, tooltip, in three columns of rows.
  struct FieldDef {
    const char* caption;
    QLineEdit** field;
    const char* name;
    const char* tip;
  };
  const FieldDef fields[] = {
      {"Minimalgrauwert", &Text1, "Text1", "Der wirklich niedrigste Grauwert"},
      {"Maximalgrauwert", &Text2, "Text2", "Der wirklich größte Grauwert"},
      {"Schwarzgrauwert", &Text5, "Text5", "Feld ColBLev aus Bildkopf"},
      {"1-%-Punkt", &Text11, "Text11", "1 % aller Pixel hat kleinere Grauwerte (Test aber nur im Bereich ±220000)"},
      {"99-%-Punkt", &Text10, "Text10",
       "99 % aller Pixel haben kleinere Grauwerte (Test aber nur im Bereich ±220000)"},
      {"Weißgrauwert", &Text6, "Text6", "Feld ColWLev aus Bildkopf"},
      {"5-%-Punkt", &Text19, "Text19", "5 % aller Pixel haben kleinere Grauwerte (Test aber nur im Bereich ±220000)"},
      {"95-%-Punkt", &Text16, "Text16",
       "95 % aller Pixel haben kleinere Grauwerte (Test aber nur im Bereich ±220000)"},
      {"Unterbelichtet", &Text7, "Text7", "Unter Schwarzgrauwert"},
      {"(Minimum ohne -9999)", &Text13, "Text13", "Der niedrigste Grauwert unter Nichtbeachtung von -9999"},
      {"Normalbelichtet", &Text8, "Text8", "Schwarzgrauwert ... Weißgrauwert"},
      {"(Summe ohne -9999)", &TextSumWithoutEmpty, "TextSumWithoutEmpty",
       "Summe aller Grauwerte ohne die -9999er-Leerpixel"},
      {"Summe aller Grauwerte", &TextSum, "TextSum", "Summe aller Grauwerte"},
      {"Überbelichtet", &Text9, "Text9", "Über Weißgrauwert"},
      {"Häufigster Grauwert", &Text22, "Text22", "Häufigster Grauwert (allerdings nur im Bereich ±214000)"},
      {"... dessen Häufigkeit", &Text23, "Text23", "Sooft gibt es den häufigsten Grauwert (±0.5)"},
      {"Häufigkeit Nullpixel", &Text14, "Text14", "Anzahl Bildpunkte mit dem Grauwert (exakt) 0"},
  };
  // Every field as wide as the sums need; the columns follow them.
  constexpr double fieldWidth = 1812, rowHeight = 285;
  // The design's 1212 twips cut the sums: the columns move right by the difference.
  constexpr double wider = fieldWidth - 1212;
  // Each column moves right by 600 twips more than the one before. Labels then start at 120, 3900
  // and 7680, fields at 1920, 5640 and 9360, and the last field ends at 11172, inside the
  // 11265-twip client width.
  constexpr double labelLeft[3] = {120, 3300 + wider, 6480 + 2 * wider};
  constexpr double fieldLeft[3] = {1920, 5040 + wider, 8160 + 2 * wider};
  int labelNo = 0;
  const auto label = [&](const char* caption, double left, double top, double width) {
    auto* l = makeControl<QLabel>(this, ("Label" + std::to_string(++labelNo)).c_str());
    l->setText(qs(caption));
    l->setGeometry(twRect(left, top, width, rowHeight));
    return l;
  };
  const auto field = [&](QLineEdit** f, const char* name, const char* tip, double left, double top) {
    *f = makeControl<QLineEdit>(this, name);
    (*f)->setToolTip(qs(tip));
    (*f)->setAlignment(Qt::AlignRight);
    (*f)->setGeometry(twRect(left, top, fieldWidth, rowHeight));
  };
  int i = 0;
  // A label ends before its field.
  const auto labelWidth = [&](int col) { return std::min(1750.0, fieldLeft[col] - labelLeft[col] - 30); };
  for (const FieldDef& f : fields) {
    // Fields go row by row, three to a row, 300 twips apart. The 17 definitions fill six rows, the
    // last with two, and end above the first separator at 1980.
    const int col = i % 3;
    const double top = 120 + (i / 3) * 300.0;
    label(f.caption, labelLeft[col], top, labelWidth(col));
    field(f.field, f.name, f.tip, fieldLeft[col], top);
    ++i;
  }
  // Between the separators: the pixel count, mean and sigma, the 100 % of all.
  double top = 2100;
  label("Bildpunkte", labelLeft[0], top, 1750);
  field(&Text3, "Text3", "Gesamtanzahl Bildpunkte, = Spalten * Zeilen (ohne den 16-Pixel-Aussenrand)", fieldLeft[0],
        top);
  label("Mittelgrauwert ± Sigma", labelLeft[1], top, labelWidth(1));
  field(&Text4, "Text4", "Grauwertsumme/Bildpunkte (alle Pixel)", fieldLeft[1], top);
  // The "±" sits 18 twips right of Text4, at 7470. The sigma field Text12 then starts at the third
  // label column, 7680.
  label("±", fieldLeft[1] + fieldWidth + 18, top, 200)->setAlignment(Qt::AlignCenter);
  field(&Text12, "Text12", "Streuung um den Mittelwert", labelLeft[2], top);
  Text12->resize(forms::tw(fieldLeft[2] - 60 - labelLeft[2]), Text12->height());  // up to the 100 %
  // A fixed caption, not a field: the share of all pixels is always 100 %.
  QLabel* all = label("100,0000 %", fieldLeft[2], top, fieldWidth);
  all->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  all->setToolTip(qs("Prozent -9999 und Nicht -9999 (Klar, daß das 100 % sind)"));
  // Below them: filled and empty pixels.
  top = 2580;
  label("Bildpunkte gefüllt", labelLeft[0], top, 1750);
  field(&Text17, "Text17", "Anzahl der Bildpunkte ohne -9999", fieldLeft[0], top);
  label("Mittelgrauwert gefüllt", labelLeft[1], top, labelWidth(1));
  field(&Text18, "Text18", "Grauwertsumme/Bildpunkte (ohne -9999-Pixel)", fieldLeft[1], top);
  label("Prozent gefüllt", labelLeft[2], top, labelWidth(2));
  field(&Text21, "Text21", "Prozent nicht -9999", fieldLeft[2], top);
  top = 2940;
  label("Bildpunkte leer (-9999)", labelLeft[0], top, 1750);
  field(&Text15, "Text15", "Grauwert -9999 indiziert Leerpixel", fieldLeft[0], top);
  label("Mittelgrauwert leer", labelLeft[1], top, labelWidth(1));
  // A fixed caption as well: the mean of the empty pixels is -9999 by definition.
  QLabel* emptyMean = label("-9999,0000", fieldLeft[1], top, fieldWidth);
  emptyMean->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  emptyMean->setToolTip(qs("Summe aller -9999-Pixel/Anzahl -9999-Pixel (Klar, daß das -9999 ist)"));
  label("Prozent leer", labelLeft[2], top, labelWidth(2));
  field(&Text20, "Text20", "Prozent Pixel -9999", fieldLeft[2], top);

  for (int k = 1; k <= 2; ++k) {
    auto* line = makeControl<QFrame>(this, "Line", k);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    // The two separators enclose the total-count row at 2100. The filled and empty rows follow
    // below the second one.
    line->setGeometry(twRect(120, k == 1 ? 1980 : 2460, kClientWidth - 225, 30));
  }

  Histooben = makeControl<QLabel>(this, "Histooben");
  Histooben->setToolTip(qs("Pixelzahl, die voller Säulenhöhe entspricht"));
  Histooben->setGeometry(twRect(120, 3660, 9252, 180));
  Picture1 = makeControl<QFSHOSTACanvas>(this, "Picture1");
  Picture1->setToolTip(qs("Das Histogrammfenster von QUOREL"));
  Picture1->setGeometry(twRect(120, 3840, 9252, 1992));
  for (int k = 0; k <= 6; ++k) {
    Histolinks[static_cast<size_t>(k)] = makeControl<QLabel>(this, "Histolinks", k);
    Histolinks[static_cast<size_t>(k)]->setToolTip(qs("Grauwert linker Histogrammrand"));
    // The labels stand 1200 twips apart, which is 100 canvas units of 12 twips. Each starts 40
    // twips left of the tick at display column 100·k, because the canvas begins at 120.
    Histolinks[static_cast<size_t>(k)]->setGeometry(twRect(1200.0 * k + 80, 5820, 1100, 225));
  }
  Historechts = makeControl<QLabel>(this, "Historechts");
  Historechts->setToolTip(qs("Grauwert rechter Histogrammrand"));
  // Right-edge label of display column 768.
  Historechts->setGeometry(twRect(8700, 5820, 700, 225));

  struct ButtonDef {
    QPushButton** button;
    const char* name;
    const char* caption;
    double left, top, height;
    const char* tip;
    void (QFSHOSTA::*handler)();
  };
  // The buttons form pairs of rows at 6060 and 6480, each 312 twips high. "Schließen" alone is 732
  // high and spans both rows.
  const ButtonDef buttons[] = {
      {&Histodurch10, "Histodurch10", "Höhe / 10", 120, 6060, 312, "Histogramm verflachen",
       &QFSHOSTA::Histodurch10_Click},
      {&Histomal10, "Histomal10", "Höhe * 10", 120, 6480, 312, "Histogramm überhöhen", &QFSHOSTA::Histomal10_Click},
      {&BreiteDurch10, "BreiteDurch10", "Breite / 10", 1440, 6060, 312,
       "Breite einer Histogrammsäule verzehnfachen - Histogramm wird schmaler", &QFSHOSTA::BreiteDurch10_Click},
      {&BreiteMal10, "BreiteMal10", "Breite * 10", 1440, 6480, 312,
       "Breite einer Histogrammsäule zehnteln - Histogramm wird breiter", &QFSHOSTA::BreiteMal10_Click},
      {&NachRechts, "NachRechts", "Nach &Rechts", 2760, 6060, 312, "Rechtsverschiebung", &QFSHOSTA::NachRechts_Click},
      {&NachLinks, "NachLinks", "Nach &Links", 2760, 6480, 312, "Linksverschiebung", &QFSHOSTA::NachLinks_Click},
      {&Reset, "Reset", "&Zurücksetzen", 4080, 6060, 312, "Originalhistogramm ohne Verschiebung und Überhöhung",
       &QFSHOSTA::Reset_Click},
      {&Dump, "Dump", "&Dump", 4080, 6480, 312, "Textausgabe des angezeigten Histogrammausschnittes",
       &QFSHOSTA::Dump_Click},
      {&Neuberechnung, "Neuberechnung", "&Neuaufbau", 6840, 6060, 312,
       "Neuaufbau, z. B. sinnvoll, wenn Bild aktualisiert wurde", &QFSHOSTA::Neuberechnung_Click},
      {&Hilfe, "Hilfe", "&Hilfe", 6840, 6480, 312, "Hilfe! Hilfe!", &QFSHOSTA::Hilfe_Click},
      {&Schließen, "Schließen", "S&chließen", 8160, 6060, 732, "Und tschüß ...", &QFSHOSTA::Schließen_Click},
  };
  for (const ButtonDef& b : buttons) {
    *b.button = makeControl<QPushButton>(this, b.name);
    (*b.button)->setText(qs(b.caption));
    (*b.button)->setToolTip(qs(b.tip));
    (*b.button)->setGeometry(twRect(b.left, b.top, 1212, b.height));
    // The member-function pointer is copied into the lambda, so the lambda does not refer to the
    // loop's table. Passing this as the context object drops the connection when the window is
    // destroyed.
    const auto handler = b.handler;
    QObject::connect(*b.button, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
  }
  forms::noAutoDefault(this);
}

// ---- loading -----------------------------------------------------------------------------------------

void QFSHOSTA::Form_Load() { Recalculate(); }

// The view resets before the statistics are recomputed, so a fresh image never shows in an old
// section.
void QFSHOSTA::Recalculate() {
  P().HistoFac = 1;
  P().HistoStart = 0;
  P().HistoWidth = 1;
  // Band 1 of accumulator 0, sampled with the step width set by QFSHOSTAShow.
  SUBStaImageStatistics(RMMat[0], 0, P().DefaultStepWidth);
  const double pixels = static_cast<double>(RMHeader[0].ImgXXXX.lo) * static_cast<double>(RMHeader[0].ImgYYYY.lo);
  // A mismatch only warns; the fields are still filled with the computed count.
  if (STAPixelCount != pixels) platform::MsgBox("Programmierfehler: Punktzahl<>Breite*Höhe!", platform::kMbOK);
  // The early fields go in first, and repaint shows them with "..." placeholders before the
  // histogram is drawn. HistogramScale already reads STAModeCount before Text23 shows it.
  FillFields(false);
  repaint();
  DrawHistogram();
  FillFields(true);
  platform::StatusSink& s = HFS().Text2();
  s.setText("Bildstatistik: Fertig");
  platform::ProgressSink& bar = HFS().ProgressBar1();
  // The shared progress bar goes back to its minimum once the statistics are done.
  bar.setValue(bar.min());
}

void QFSHOSTA::FillFields(bool late) {
  // The late pass rewrites only the percent points and the most frequent value with its count. The
  // other fields keep what the early pass wrote.
  if (late) {
    setText(Text11, grey(STAPoint1, "#0.0000"));
    setText(Text10, grey(STAPoint99, "#0.0000"));
    setText(Text19, grey(STAPoint5, "#0.0000"));
    setText(Text16, grey(STAPoint95, "#0.0000"));
    setText(Text22, grey(STAMode, "#0.0000"));
    setText(Text23, count(STAModeCount, "#0"));
    return;
  }
  const double n = STAPixelCount;
  setText(Text1, grey(STAMinimum, "0.0000"));
  setText(Text2, grey(STAMaximum, "0.0000"));
  setText(Text5, grey(fixCur(RMHeader[0].RadBLev), "0.0000"));
  setText(Text11, grey(STAPoint1, "#0.0000"));
  setText(Text10, grey(STAPoint99, "#0.0000"));
  setText(Text6, grey(fixCur(RMHeader[0].RadWLev), "0.0000"));
  setText(Text19, "...");
  setText(Text16, "...");
  setText(Text7, fmt(STALevelCounts[0] / n, "0.0000 %"));
  setText(Text13, grey(STAMinimumFilled, "0.0000"));
  setText(Text8, fmt(STALevelCounts[1] / n, "0.0000 %"));
  setText(TextSumWithoutEmpty, sum(STASumFilled));
  setText(TextSum, sum(STASum));
  setText(Text9, fmt(STALevelCounts[2] / n, "0.0000 %"));
  setText(Text22, "...");
  setText(Text23, "...");
  setText(Text14, count(STAZeroCount, "0"));
  setText(Text3, count(n, "0"));
  setText(Text4, grey(STASum / n, "0.0000"));
  setText(Text12, grey(STASigma, "0.0000"));
  setText(Text17, count(STAFilledCount, "0"));
  // No filled pixel: a divisor that shows the mean as 0.
  const double filled = STAFilledCount == 0 ? 1E+24 : STAFilledCount;
  setText(Text18, grey(STASumFilled / filled, "0.0000"));
  setText(Text21, fmt(STAFilledCount / n, "0.0000 %"));
  setText(Text15, count(STAEmptyCount, "0"));
  setText(Text20, fmt(STAEmptyCount / n, "0.0000 %"));
}

// ---- drawing -----------------------------------------------------------------------------------------

double QFSHOSTA::HistogramScale() { return std::floor(roundEven(STAModeCount * 1.1 + 100) / 100) * 100; }

void QFSHOSTA::DrawHistogram() {
  QFSHOSTAMembers& p = P();
  Picture1->Cls();
  Picture1->repaint();
  // S is 1.1 × the mode count plus 100, rounded down to hundreds. Example: a mode count of 5049
  // gives 5553.9 + 100, rounded to 5654, then floor(56.54) · 100 = 5600.
  const double S = HistogramScale();
  // At 1000 grey values per column the start is fixed. The 768 columns then run from -300000 to
  // 468000 and cover the whole ±220000 histogram, which is why both shift buttons refuse this
  // width.
  if (p.HistoWidth == 1000) p.HistoStart = -300000;
  const double W = p.HistoWidth, start = p.HistoStart;
  for (int c = QFSHOSTAColumns::lo; c <= QFSHOSTAColumns::hi; ++c) {
    const double m = c * W + start;
    // Each column takes the whole bins nearest its centre m, and neighbouring columns never share
    // a bin. Example: W = 10 and start 0 give column 0 the bins -4..5 and column 1 the bins 6..15.
    // At W = 1, column 5 is bin 5 alone.
    const double lo = roundEven(m - W / 2 + 0.001 + 0.5);
    const double hi = roundEven(W / 2 + m - 0.5 + 0.001);
    // The end bins collect the clamped values and are never shown.
    const double from = std::max(lo, static_cast<double>(STAHistogramBins::lo + 1));
    const double to = std::min(hi, static_cast<double>(STAHistogramBins::hi - 1));
    double sum = 0;
    // When the clamped range is empty (from > to), the column sums to 0.
    for (double g = from; g <= to; ++g) sum += STAHistogram(static_cast<int32_t>(g));
    // Columns -3..770 are filled, not only the 768 drawn, because DumpText reads -2..769 from this
    // table.
    STAHistoColumns(c) = sum;
  }
  const QRgb violet = qRgb(128, 0, 255);
  for (int c = 0; c < kColumns; ++c) {
    // The height in canvas units is the column count × HistoFac / S × 164. Example: 2800 pixels
    // with S = 5600 at factor 1 give 82. Taller columns stop at the top.
    const double h = std::clamp(STAHistoColumns(c) * p.HistoFac / S * 164, 0.0, 164.0);
    Picture1->verticalLine(c, kBase, kBase - h, violet);
  }
  const auto marker = [&](double g, double y1, QRgb colour) {
    // Values outside the section are drawn at the nearer edge column, 1 or 768, so a marker never
    // disappears. Example: black level 0 with start 0 gives x = 0, drawn at column 1.
    const double x = std::clamp((g - start) / W, 1.0, 768.0);
    Picture1->verticalLine(x, y1, kBase, colour);
  };
  // The black and white levels run from the top of the canvas. Maximum and minimum run from row
  // 40, so the four markers are told apart by length and colour.
  marker(fixCur(RMHeader[0].RadBLev), 1, qRgb(0, 0, 0));
  marker(fixCur(RMHeader[0].RadWLev), 1, qRgb(255, 255, 255));
  marker(STAMaximum, 40, qRgb(255, 128, 0));
  marker(STAMinimum, 40, qRgb(128, 128, 255));
  const QRgb black = qRgb(0, 0, 0);
  // Ticks are 15 units long every 100 columns, 6 every 50 and 3 every 10. The shorter ones only
  // redraw the lower ends of the longer ones in the same colour.
  for (int c = 0; c <= 700; c += 100) Picture1->verticalLine(c, 149, kBase, black);
  for (int c = 0; c <= 750; c += 50) Picture1->verticalLine(c, 158, kBase, black);
  for (int c = 0; c <= 760; c += 10) Picture1->verticalLine(c, 161, kBase, black);
  Picture1->update();

  for (int i = 0; i <= 6; ++i) {
    QLabel* l = Histolinks[static_cast<size_t>(i)];
    // Labels go back to their base positions before their text changes.
    l->move(forms::tw(1200.0 * i + 80), l->y());
    // Example: at W = 10 and start 1000, label 3 shows 100 · 3 · 10 + 1000 = 4000.
    l->setText(qs(platform::formatNumber(100.0 * i * W + start)));
  }
  Historechts->setText(qs(platform::formatNumber(768 * W + start)));
  // S / HistoFac is the pixel count that fills a column at the current exaggeration.
  Histooben->setText(qs(platform::formatNumber(S / p.HistoFac) + "      (Histogrammhöhe: " +
                        platform::formatNumber(p.HistoFac) + "fach überhöht, Histogrammbreite: 1 Spalte = " +
                        platform::formatNumber(W) + " Grauwert(e))"));
}

// ---- buttons -----------------------------------------------------------------------------------------

void QFSHOSTA::Histodurch10_Click() {
  // Each click divides the factor by ten while it is at least 0.01, so about 0.001 is the
  // flattest.
  if (P().HistoFac >= 0.01) {
    P().HistoFac /= 10;
    DrawHistogram();
  }
}

void QFSHOSTA::Histomal10_Click() {
  // Each click multiplies by ten while the factor is at most 100, up to 1000.
  if (P().HistoFac <= 100) {
    P().HistoFac *= 10;
    DrawHistogram();
  }
}

void QFSHOSTA::BreiteDurch10_Click() {
  QFSHOSTAMembers& p = P();
  if (p.HistoFac <= 100 && p.HistoWidth <= 100) {
    // The start keeps its column index, not its grey value. Example: start 500 at W = 1 is index
    // 500 and becomes 5000 at W = 10. Dividing the factor by ten keeps summed columns about as
    // high as before.
    const double k = p.HistoStart / p.HistoWidth;
    p.HistoWidth *= 10;
    p.HistoFac /= 10;
    p.HistoStart = k * p.HistoWidth;
    DrawHistogram();
  }
}

void QFSHOSTA::BreiteMal10_Click() {
  QFSHOSTAMembers& p = P();
  // Narrowing stops at one grey value per column. The factor rises tenfold to offset the smaller
  // sums.
  if (p.HistoWidth >= 10) {
    const double k = p.HistoStart / p.HistoWidth;
    p.HistoWidth /= 10;
    p.HistoFac *= 10;
    p.HistoStart = k * p.HistoWidth;
    DrawHistogram();
  }
}

// The section starts at a multiple of 100 columns.
void QFSHOSTA::SnapStart() {
  QFSHOSTAMembers& p = P();
  // Example: W = 10 and start 1234 give unit 1000 and 1234 / 1000 = 1, so the start becomes 1000.
  // Integer division goes toward zero, so -1234 becomes -1000.
  const auto start = static_cast<int64_t>(roundEven(p.HistoStart));
  const auto unit = static_cast<int64_t>(roundEven(100 * p.HistoWidth));
  p.HistoStart = 100 * p.HistoWidth * static_cast<double>(start / unit);
}

void QFSHOSTA::NachLinks_Click() {
  QFSHOSTAMembers& p = P();
  if (p.HistoWidth < 1000) {
    // The section moves 100 columns toward higher values, but its right edge, 768·W + start, stays
    // at most 230000. At W = 1 the cap 229232 snaps to 229200.
    p.HistoStart = std::min(p.HistoStart + 100 * p.HistoWidth, 230000 - 768 * p.HistoWidth);
    SnapStart();
    DrawHistogram();
  }
}

void QFSHOSTA::NachRechts_Click() {
  QFSHOSTAMembers& p = P();
  if (p.HistoWidth < 1000) {
    // The section moves 100 columns toward lower values, but never starts below -220000.
    p.HistoStart = std::max(p.HistoStart - 100 * p.HistoWidth, -220000.0);
    SnapStart();
    DrawHistogram();
  }
}

// Unlike "&Neuaufbau", the statistics are kept and only the view returns to its start.
void QFSHOSTA::Reset_Click() {
  P().HistoFac = 1;
  P().HistoStart = 0;
  P().HistoWidth = 1;
  DrawHistogram();
}

void QFSHOSTA::Neuberechnung_Click() { Recalculate(); }

// The table filled by the last DrawHistogram is reused. Every view change redraws first, so the
// dump matches the shown section.
std::string QFSHOSTA::DumpText() {
  const QFSHOSTAMembers& p = P();
  const double W = p.HistoWidth, start = p.HistoStart;
  const std::string crlf = "\r\n";
  std::string t = crlf;
  t += "  Histogramm-Anfangsgrauwert: " + rightIn(platform::formatNumber(start), 10, 9) + crlf;
  t += "  Histogramm-Endgrauwert:     " + rightIn(platform::formatNumber(768 * W + start), 10, 9) + crlf;
  t += "  Histogramm-Zellengröße:     " + rightIn(platform::formatNumber(W), 10, 9) + crlf;
  t += "  =====================================" + crlf;
  t += crlf;
  for (int c = -2; c <= 769; ++c) {
    // Example: W = 1, start 0, column 5 has the bounds 4.501 ... 5.501.
    const double lower = c * W + start - W / 2 + 0.001;
    const double upper = c * W + start + W / 2 + 0.001;
    const double count = STAHistoColumns(c);
    t += "  >" + rightIn(fmt(lower, "######000.0"), 10, 11) + " ..." + rightIn(fmt(upper, "######000.0"), 11, 11) +
         ":";
    // Counts of 100000000 or more are written unpadded and break the column alignment.
    t += count >= 100000000 ? platform::formatNumber(count) : rightIn(fmt(count, "#######0"), 8, 8);
    t += crlf;
  }
  return t;
}

void QFSHOSTA::Dump_Click() {
  HFServices& hf = HFS();
  // A monospaced font keeps the dump's padded columns aligned.
  hf.TextWindowSetFontIsMonospaced(true);
  hf.TextWindowSetCaption("Dump des Histogramms");
  hf.TextWindowSetText(DumpText());
  hf.TextWindowSetLocked(true);
  hf.TextWindowShow(false);
}

std::string QFSHOSTA::HelpText() {
  static const char* const lines[] = {
      "",
      "Weil es eigentlich jeden Grauwert nur ein einziges Mal gibt",
      "(wenn man nicht ganzzahlig rechnet) -- einige Nebenbedingungen:",
      "",
      "- Gerechnet wird ein Histogramm von -220000 bis 220000 mit einer",
      "  Zellenbreite von 1.",
      "",
      "- 99-%-, 95-%-, 5-%-, 1-%-Punkt und Häufigster Grauwert werden",
      "  auch nur in diesem Bereich gesucht und ermittelt.",
      "",
      "- Die angezeigte Histogrammgrafik ist ein Ausschnitt aus dem Ge-",
      "  samthistogramm, ungefähr auf den häufigsten Grauwert normiert.",
      "",
      "- Die Häufigkeit für Nullpixel und Leerpixel wird durch exakten",
      "  Zahlenvergleich ermittelt. Pixel mit 0.01 oder -9999.1 werden",
      "  dabei also nicht mitgezählt.",
  };
  std::string t;
  for (const char* l : lines) {
    // platform::charCount counts characters, not bytes, so lines with umlauts pad correctly. Lines
    // shorter than 64 get blanks; longer ones are kept whole.
    const size_t n = platform::charCount(l);
    t += l;
    if (n < 64) t += std::string(64 - n, ' ');
    t += "\r\n";
  }
  return t;
}

void QFSHOSTA::Hilfe_Click() { platform::MsgBox(HelpText(), platform::kMbOK, "Histogramm und Statistik: Hilfe"); }

void QFSHOSTA::Schließen_Click() { unloadForm(); }

// ---- unloading ---------------------------------------------------------------------------------------

void QFSHOSTA::Form_QueryUnload(int& /*Cancel*/, int /*UnloadMode*/) {}

void QFSHOSTA::unloadForm() {
  // The flag makes any second call do nothing, so the holder is told and the deletion is queued
  // only once.
  if (unloading_) return;
  unloading_ = true;
  QFSHOSTAForm.forget(this);
  hide();
  // deleteLater defers destruction to the event loop, so the click handler that called this can
  // still return.
  deleteLater();
}

void QFSHOSTA::closeEvent(QCloseEvent* e) {
  // A close from the window frame runs Form_QueryUnload with vbFormControlMenu and then
  // unloadForm. Form_QueryUnload never sets Cancel.
  forms::closeByFrame(
      e, unloading_, [this](int& Cancel) { Form_QueryUnload(Cancel, vbFormControlMenu); }, [this] { unloadForm(); });
}

// Escape, which QDialog maps to reject, goes through close and so takes the same unload path as
// the frame.
void QFSHOSTA::reject() { close(); }

// ---- callers -----------------------------------------------------------------------------------------

void QFSHOSTAShow(int32_t DefaultStepWidth) {
  // This is set before get(). A window that is first created here computes its statistics with
  // this step width, while an already open window keeps its figures.
  QFSHOSTAPublic.DefaultStepWidth = DefaultStepWidth;
  QFSHOSTA* w = QFSHOSTAForm.get();
  w->show();
  w->raise();
  w->activateWindow();
}

void QFSHOSTAUnload() {
  // The window is never created just to unload it.
  if (!QFSHOSTAForm.isLoaded()) return;
  QFSHOSTA* w = QFSHOSTAForm.get();
  int cancel = 0;
  // vbFormCode marks an unload by the program rather than by the user's window frame.
  w->Form_QueryUnload(cancel, QFSHOSTA::vbFormCode);
  w->unloadForm();
}
