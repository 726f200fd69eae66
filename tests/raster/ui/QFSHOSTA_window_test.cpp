// The statistics and histogram window: controls, loading, the drawn canvas,
// the view buttons, the dump and the help text.
#include "raster/ui/QFSHOSTA.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "fixlib/FIXLIB.h"
#include "platform/dialogs.h"
#include "platform/headless/gtest.h"
#include "platform/locale.h"
#include "platform/text.h"
#include "raster/QPSUBSTA.h"
#include "tests/qt_print.h"

namespace {

// Objects scheduled with deleteLater are destroyed only when their DeferredDelete events are
// delivered. Calling this after QFSHOSTAUnload or a close removes the old window before the next
// open() builds a new one.
void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
std::string str(const QString& q) { return q.toStdString(); }

// Headless services with a recording progress sink, so a test can read where ProgressBar1 was left
// after a pass. LoadingFillsTheFields expects it back at its minimum.
class Services : public HFHeadless {
 public:
  platform::ProgressSink& ProgressBar1() override { return bar; }
  platform::headless::RecordingProgressSink bar;
};

// Splits on CRLF only: "a\r\n\r\nb" gives "a", "", "b". A trailing CRLF adds no empty last entry
// and the empty string gives none, so counts such as 6 + 772 dump rows or 16 help lines are exact.
std::vector<std::string> lines(const std::string& t) {
  std::vector<std::string> out;
  size_t a = 0;
  for (size_t b; (b = t.find("\r\n", a)) != std::string::npos; a = b + 2) out.push_back(t.substr(a, b - a));
  if (a < t.size()) out.push_back(t.substr(a));
  return out;
}

class StatisticsWindow : public platform::headless::HeadlessTest {
 protected:
  // Each test starts with no window, default view members, a comma as decimal separator and
  // cleared error and abort flags. The window is unloaded and its deletion flushed before
  // QFSHOSTAPublic is reset.
  void SetUp() override {
    HFInstall(&hf);
    // Every expected number below is written with this comma, e.g. "0,5000".
    platform::setDecimalSeparator(',');
    QFSHOSTAUnload();
    flushDeletes();
    QFSHOSTAPublic = QFSHOSTAMembers{};
    FIXErrCode = 0;
    FIXAbortSignal = 0;
    GLBTestGeneration = 0;
  }
  void TearDown() override {
    QFSHOSTAUnload();
    flushDeletes();
    HFInstall(nullptr);
  }
  // Store 0: X x Y one band, pixel i (row 1 first) = f(i); levels 255 / 0.
  template <class F>
  void image(int64_t X, int64_t Y, F f) {
    // Only pixels 1..X, 1..Y are set, row by row: with X = 2, f(3) goes to (2, 2).
    RMMat[0].redimImage(X, Y, 1, -1.0f);
    for (int64_t y = 1; y <= Y; ++y)
      for (int64_t x = 1; x <= X; ++x) RMMat[0].at(x, y, 1) = f((y - 1) * X + (x - 1));
    RMHeader[0] = FIXHeader{};
    RMHeader[0].ImgXXXX = {static_cast<int32_t>(X), 0};
    RMHeader[0].ImgYYYY = {static_cast<int32_t>(Y), 0};
    RMHeader[0].ImgNofB = {1, 0};
    // The black level is stored times 10000: 2550000 shows as "255,0000" in Text5.
    RMHeader[0].RadBLev = 255 * 10000;
    RMHeader[0].RadWLev = 0;
    RMOccupied[0] = -1;
  }
  // Shows the window with the given step width and returns it. When the window is already open,
  // QFSHOSTAShow does not recompute (see LoadingFillsTheFields).
  QFSHOSTA* open(int32_t step = 1) {
    QFSHOSTAShow(step);
    return QFSHOSTAForm.get();
  }
  // Drops the alpha byte so pixels compare with the 24-bit colours below.
  static uint32_t px(const QFSHOSTA* w, int x, int y) { return w->Picture1->image.pixel(x, y) & 0xFFFFFFu; }
  static std::string text(const QLineEdit* b) { return str(b->text()); }

  Services hf;
  // The canvas colours the drawing tests read: kBack the empty background, kViolet the columns,
  // kBlack the black-level marker and the ticks, kWhite the white-level marker, kOrange the
  // maximum and kBlue the minimum marker.
  static constexpr uint32_t kBack = 0xF0F0F0, kViolet = 0x8000FF, kBlack = 0, kWhite = 0xFFFFFF,
                            kOrange = 0xFF8000, kBlue = 0x8080FF;
};

// Checks the layout: 25 line edits each with a tooltip, and 11 buttons with caption, tip, position
// in form units via forms::twRect and no auto-default. It also checks the canvas and seven
// left-edge labels.
TEST_F(StatisticsWindow, Controls) {
  image(1, 1, [](int64_t) { return 1.0f; });
  QFSHOSTA* w = open();
  EXPECT_EQ(str(w->windowTitle()), "Quorel - Radiometriestatistik und Histogramm");
  EXPECT_FALSE(w->isModal());
  const char* fields[] = {"Text1",  "Text2",  "Text3",  "Text4",  "Text5",  "Text6",  "Text7",
                          "Text8",  "Text9",  "Text10", "Text11", "Text12", "Text13", "Text14",
                          "Text15", "Text16", "Text17", "Text18", "Text19", "Text20", "Text21",
                          "Text22", "Text23", "TextSum", "TextSumWithoutEmpty"};
  for (const char* f : fields) {
    auto* box = w->findChild<QLineEdit*>(QString::fromUtf8(f));
    ASSERT_NE(box, nullptr) << f;
    EXPECT_FALSE(box->toolTip().isEmpty()) << f;
  }
  EXPECT_EQ(w->findChildren<QLineEdit*>().size(), 25);
  EXPECT_EQ(str(w->Text10->toolTip()), "99 % aller Pixel haben kleinere Grauwerte (Test aber nur im Bereich ±220000)");
  EXPECT_EQ(w->Text1->geometry(), forms::twRect(1920, 120, 1812, 285));  // wide enough for the sums
  struct B {
    const char* name;
    const char* caption;
    int left, top, height;
    const char* tip;
  } buttons[] = {
      {"Histodurch10", "Höhe / 10", 120, 6060, 312, "Histogramm verflachen"},
      {"Histomal10", "Höhe * 10", 120, 6480, 312, "Histogramm überhöhen"},
      {"BreiteDurch10", "Breite / 10", 1440, 6060, 312,
       "Breite einer Histogrammsäule verzehnfachen - Histogramm wird schmaler"},
      {"BreiteMal10", "Breite * 10", 1440, 6480, 312,
       "Breite einer Histogrammsäule zehnteln - Histogramm wird breiter"},
      {"NachRechts", "Nach &Rechts", 2760, 6060, 312, "Rechtsverschiebung"},
      {"NachLinks", "Nach &Links", 2760, 6480, 312, "Linksverschiebung"},
      {"Reset", "&Zurücksetzen", 4080, 6060, 312, "Originalhistogramm ohne Verschiebung und Überhöhung"},
      {"Dump", "&Dump", 4080, 6480, 312, "Textausgabe des angezeigten Histogrammausschnittes"},
      {"Neuberechnung", "&Neuaufbau", 6840, 6060, 312, "Neuaufbau, z. B. sinnvoll, wenn Bild aktualisiert wurde"},
      {"Hilfe", "&Hilfe", 6840, 6480, 312, "Hilfe! Hilfe!"},
      {"Schließen", "S&chließen", 8160, 6060, 732, "Und tschüß ..."},
  };
  for (const B& b : buttons) {
    auto* p = w->findChild<QPushButton*>(QString::fromUtf8(b.name));
    ASSERT_NE(p, nullptr) << b.name;
    EXPECT_EQ(str(p->text()), b.caption);
    EXPECT_EQ(str(p->toolTip()), b.tip);
    EXPECT_EQ(p->geometry(), forms::twRect(b.left, b.top, 1212, b.height)) << b.name;
    EXPECT_FALSE(p->autoDefault());
  }
  EXPECT_EQ(w->findChildren<QPushButton*>().size(), 11);
  EXPECT_EQ(w->Picture1->geometry(), forms::twRect(120, 3840, 9252, 1992));
  EXPECT_EQ(str(w->Picture1->toolTip()), "Das Histogrammfenster von QUOREL");
  const auto left = w->findChildren<QLabel*>("Histolinks");
  ASSERT_EQ(left.size(), 7);
  // Histolinks[i] carries its index as the "Index" property and sits at 1200 * i + 80 form units,
  // e.g. label 3 at 3680.
  for (int i = 0; i <= 6; ++i) {
    EXPECT_EQ(w->Histolinks[static_cast<size_t>(i)]->property("Index").toInt(), i);
    EXPECT_EQ(w->Histolinks[static_cast<size_t>(i)]->x(), forms::tw(1200.0 * i + 80));
  }
  EXPECT_EQ(str(w->Historechts->toolTip()), "Grauwert rechter Histogrammrand");
  EXPECT_EQ(str(w->Histooben->toolTip()), "Pixelzahl, die voller Säulenhöhe entspricht");
}

TEST_F(StatisticsWindow, LoadingFillsTheFields) {
  // The sum 0.5 + 1.5 + 2.5 + 3.5 = 8 and the mean 2 appear as "8,00" and "2,0000". Text5 and
  // Text6 show the header's black and white levels.
  image(2, 2, [](int64_t i) { return 0.5f + static_cast<float>(i); });  // 0.5, 1.5, 2.5, 3.5
  // Step 17 comes back as 16 in DefaultStepWidth. The test then sets 1 and rebuilds, so the fields
  // below come from step 1.
  QFSHOSTA* w = open(17);
  EXPECT_EQ(QFSHOSTAPublic.DefaultStepWidth, 16);  // written back
  QFSHOSTAPublic.DefaultStepWidth = 1;
  w->Neuberechnung_Click();
  EXPECT_EQ(text(w->Text1), "0,5000");
  EXPECT_EQ(text(w->Text2), "3,5000");
  EXPECT_EQ(text(w->Text5), "255,0000");
  EXPECT_EQ(text(w->Text6), "0,0000");
  EXPECT_EQ(text(w->Text11), "0,0000");
  EXPECT_EQ(text(w->Text10), "4,0000");
  EXPECT_EQ(text(w->Text19), "0,0000");
  EXPECT_EQ(text(w->Text16), "4,0000");
  EXPECT_EQ(text(w->Text7), "0,0000 %");
  EXPECT_EQ(text(w->Text8), "100,0000 %");
  EXPECT_EQ(text(w->Text9), "0,0000 %");
  EXPECT_EQ(text(w->Text13), "0,5000");
  EXPECT_EQ(text(w->TextSumWithoutEmpty), "8,00");
  EXPECT_EQ(text(w->TextSum), "8,00");
  EXPECT_EQ(text(w->Text22), "2,0000");
  EXPECT_EQ(text(w->Text23), "2");
  EXPECT_EQ(text(w->Text14), "0");
  EXPECT_EQ(text(w->Text3), "4");
  EXPECT_EQ(text(w->Text4), "2,0000");
  EXPECT_EQ(text(w->Text12), "1,6330");
  EXPECT_EQ(text(w->Text17), "4");
  EXPECT_EQ(text(w->Text18), "2,0000");
  EXPECT_EQ(text(w->Text21), "100,0000 %");
  EXPECT_EQ(text(w->Text15), "0");
  EXPECT_EQ(text(w->Text20), "0,0000 %");
  EXPECT_EQ(hf.text2.text(), "Bildstatistik: Fertig");
  EXPECT_EQ(hf.bar.value(), hf.bar.min());
  EXPECT_TRUE(h->boxes().empty());

  // Showing it again while it is open does not recompute.
  const size_t texts = hf.text2.log.size();
  // Setting one pixel to 100 would make a recompute visible in Text2. The reopen adds no status
  // text and keeps the old maximum.
  RMMat[0].at(1, 1, 1) = 100;
  QFSHOSTAShow(1);
  EXPECT_EQ(hf.text2.log.size(), texts);
  EXPECT_EQ(text(w->Text2), "3,5000");
  // "&Neuaufbau" does, and resets the view.
  w->Histomal10_Click();
  w->Neuberechnung_Click();
  EXPECT_EQ(text(w->Text2), "100,0000");
  EXPECT_EQ(QFSHOSTAPublic.HistoFac, 1);
}

TEST_F(StatisticsWindow, LateFieldsWaitForTheDrawing) {
  image(2, 2, [](int64_t i) { return static_cast<float>(i); });
  QFSHOSTA* w = open();
  // The four late fields hold "..." while the histogram is being drawn: the
  // canvas is cleared first, and its repaint sees the fields' texts.
  std::vector<std::string> seen;
  // Records Text19 and Text22 joined on every paint of the canvas. Returning false lets the paint
  // go on as usual.
  struct Spy : QObject {
    QFSHOSTA* w;
    std::vector<std::string>* seen;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) seen->push_back(w->Text19->text().toStdString() + w->Text22->text().toStdString());
      return false;
    }
  } spy;
  spy.w = w;
  spy.seen = &seen;
  // The canvas must be visible to receive paint events, so the window is shown and pending events
  // are processed first. Installing the filter only afterwards keeps the show's own paints out of
  // seen.
  w->show();
  QApplication::processEvents();
  ASSERT_TRUE(w->Picture1->isVisible());
  w->Picture1->installEventFilter(&spy);
  w->Neuberechnung_Click();
  // Removed right after the rebuild so only paints caused by it are in seen. The final texts then
  // hold the finished values.
  w->Picture1->removeEventFilter(&spy);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front(), "......");
  EXPECT_EQ(text(w->Text19), "0,0000");
}

TEST_F(StatisticsWindow, AbortedStatisticsShowTheProgrammingErrorBox) {
  image(50, 50, [](int64_t) { return 3.0f; });
  // The headless DoEvents hook raises the abort flag during the statistics pass. The expected box
  // carries the programming-error text and is answered with OK.
  h->onDoEvents(1, [] { FIXAbortSignal = -1; });
  h->answerBox(platform::headless::BoxAnswer{"", "Programmierfehler: Punktzahl<>Breite*Höhe!", platform::kIdOK});
  QFSHOSTA* w = open();
  ASSERT_EQ(h->boxes().size(), 1u);
  EXPECT_EQ(h->boxes()[0].buttons, platform::kMbOK);
  EXPECT_EQ(FIXErrCode, 90);
  // The pixel count stops at 1000 of the 2500 pixels, yet the status line still reports the pass
  // as done.
  EXPECT_EQ(text(w->Text3), "1000");
  EXPECT_EQ(hf.text2.text(), "Bildstatistik: Fertig");
}

TEST_F(StatisticsWindow, AfterAFaultTheWindowShowsWhatTheVariablesHold) {
  // A NaN pixel stops the histogram pass: pass 1's results are shown, the
  // later ones as they were.
  image(2, 2, [](int64_t i) { return i == 1 ? std::numeric_limits<float>::quiet_NaN() : 4.0f; });
  // Preset values that no pass of this image overwrites, so Text12 and Text22 show exactly them.
  STASigma = 7;
  STAMode = 9;
  QFSHOSTA* w = open();
  EXPECT_EQ(FIXErrCode, 86);
  EXPECT_EQ(text(w->Text3), "4");
  EXPECT_EQ(text(w->Text12), "7,0000");
  EXPECT_EQ(text(w->Text22), "9,0000");
  EXPECT_TRUE(h->boxes().empty());
  // Closing and flushing makes the next open() build a fresh window and recompute; a window still
  // open would keep the old fields.
  w->Schließen_Click();
  flushDeletes();

  // A header larger than the array stops pass 1: the counts differ from X * Y.
  image(3, 3, [](int64_t) { return 1.0f; });
  // The header now claims 50 rows while the array holds 3.
  RMHeader[0].ImgYYYY.lo = 50;
  FIXErrCode = 0;
  h->answerBox(platform::headless::BoxAnswer{"", "Programmierfehler", platform::kIdOK});
  w = open();
  EXPECT_EQ(FIXErrCode, 86);
  EXPECT_EQ(h->boxes().size(), 1u);
  EXPECT_EQ(hf.text2.text(), "Bildstatistik: Fertig");
  // The dump still has its 6 header lines and 772 rows.
  w->Dump_Click();
  EXPECT_EQ(lines(hf.textWindowShows.back().first.text).size(), 6u + 772u);
}

TEST_F(StatisticsWindow, AllEmptyImage) {
  // Every pixel is -9999. Text20 reports 100 % and Text21 0 %, the reverse of an image with
  // ordinary values, and no column is drawn, so no canvas pixel may be violet.
  image(30, 20, [](int64_t) { return -9999.0f; });
  QFSHOSTA* w = open();
  EXPECT_EQ(text(w->Text20), "100,0000 %");
  EXPECT_EQ(text(w->Text21), "0,0000 %");
  EXPECT_EQ(text(w->Text18), "0,0000");
  EXPECT_EQ(text(w->Text17), "0");
  const QImage& img = w->Picture1->image;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) ASSERT_NE(px(w, x, y), kViolet) << x << "," << y;
}

TEST_F(StatisticsWindow, ValuesBeyondTheFieldsRangeShowInExponentFormWithTheirSign) {
  // Grey values of +-1E+30: far beyond what the fields are made for.
  image(2, 2, [](int64_t i) { return i < 2 ? -1E+30f : 1E+30f; });
  QFSHOSTA* w = open();
  EXPECT_EQ(text(w->Text1), "-1E+30");
  EXPECT_EQ(text(w->Text2), "1E+30");
  EXPECT_EQ(text(w->Text13), "-1E+30");
  EXPECT_EQ(text(w->TextSum), text(w->TextSumWithoutEmpty));
  EXPECT_EQ(text(w->Text3), "4");  // in range: as patterned
}

TEST_F(StatisticsWindow, SigmaOfAModelFarBeyondTheHistogramRange) {
  // Heights around -1.078E+07 with a spread of 1000: the sigma field shows the
  // spread, computed in plain doubles, not the distance to the histogram's end.
  const auto height = [](int64_t i) { return static_cast<float>(-10780000 + (i * 37) % 1001); };
  image(40, 25, height);
  double sum = 0;
  for (int64_t i = 0; i < 1000; ++i) sum += height(i);
  const double mean = sum / 1000;
  double d = 0;
  for (int64_t i = 0; i < 1000; ++i) d += (height(i) - mean) * (height(i) - mean);
  char want[64];
  // Sample spread with n - 1 = 999, printed with four decimals and the comma separator, as in the
  // window's field.
  std::snprintf(want, sizeof want, "%.4f", std::sqrt(d / 999));
  std::string expected = want;
  std::replace(expected.begin(), expected.end(), '.', ',');
  QFSHOSTA* w = open();
  EXPECT_EQ(text(w->Text12), expected);
  // For values spread evenly over 0..1000 the spread is about 1000 / sqrt(12) ≈ 289, so these
  // bounds check the expectation itself.
  EXPECT_GT(std::sqrt(d / 999), 250);
  EXPECT_LT(std::sqrt(d / 999), 330);
}

TEST_F(StatisticsWindow, DrawsColumnsMarkersAndTicks) {
  // 1000 pixels of 100, one of 50 (minimum), one of 300 (maximum).
  image(2, 501, [](int64_t i) { return i == 0 ? 50.0f : i == 1 ? 300.0f : 100.0f; });
  QFSHOSTA* w = open();
  // The scale is the count of a full-height column; Histooben shows it as 1200.
  EXPECT_EQ(QFSHOSTA::HistogramScale(), 1200);
  // Column 100 is 136.67 units high: from the base (pixel row 131) up to,
  // not including, pixel row round((164 - 136.67) * 0.8) = 22.
  EXPECT_EQ(px(w, 80, 23), kViolet);
  EXPECT_EQ(px(w, 80, 60), kViolet);
  EXPECT_EQ(px(w, 80, 22), kBack);
  EXPECT_EQ(px(w, 81, 60), kBack);
  // Markers: black level 255, white level 0 (left of the section: column 1),
  // maximum 300 and minimum 50 from unit 40 (pixel row 32).
  EXPECT_EQ(px(w, 204, 1), kBlack);
  EXPECT_EQ(px(w, 204, 0), kBack);
  EXPECT_EQ(px(w, 1, 1), kWhite);
  EXPECT_EQ(px(w, 1, 100), kWhite);
  EXPECT_EQ(px(w, 240, 32), kOrange);
  EXPECT_EQ(px(w, 240, 31), kBack);
  EXPECT_EQ(px(w, 40, 32), kBlue);
  EXPECT_EQ(px(w, 40, 100), kBlue);
  // Ticks: every 100th column from unit 149, every 50th from 158, every 10th from 161.
  EXPECT_EQ(px(w, 560, 119), kBlack);
  EXPECT_EQ(px(w, 560, 118), kBack);
  EXPECT_EQ(px(w, 600, 126), kBlack);
  EXPECT_EQ(px(w, 600, 125), kBack);
  EXPECT_EQ(px(w, 608, 129), kBlack);
  EXPECT_EQ(px(w, 608, 128), kBack);
  EXPECT_EQ(px(w, 608, 131), kBack);  // the end point of a line is not drawn
  // Texts.
  EXPECT_EQ(str(w->Histolinks[1]->text()), "100");
  // The right edge lies 768 columns after the start 0. With width 10 and start -1000 the dump's
  // end value is -1000 + 10 * 768 = 6680.
  EXPECT_EQ(str(w->Historechts->text()), "768");
  EXPECT_EQ(str(w->Histooben->text()),
            "1200      (Histogrammhöhe: 1fach überhöht, Histogrammbreite: 1 Spalte = 1 Grauwert(e))");
  // Dividing the height by ten multiplies the full-height count by ten and shows the factor 0,1.
  w->Histodurch10_Click();
  EXPECT_EQ(str(w->Histooben->text()),
            "12000      (Histogrammhöhe: 0,1fach überhöht, Histogrammbreite: 1 Spalte = 1 Grauwert(e))");
  // At ten times the height the column is clamped to the full 164 units.
  w->Histomal10_Click();
  w->Histomal10_Click();
  // 0.1 * 10 * 10 = 10, and 136.67 * 10 = 1366.7 units is clamped, so the column reaches pixel row
  // 1 but not row 0.
  EXPECT_EQ(QFSHOSTAPublic.HistoFac, 10);
  EXPECT_EQ(px(w, 80, 1), kViolet);
  EXPECT_EQ(px(w, 80, 0), kBack);
}

TEST_F(StatisticsWindow, ViewButtons) {
  image(2, 2, [](int64_t i) { return static_cast<float>(i); });
  QFSHOSTA* w = open();
  QFSHOSTAMembers& p = QFSHOSTAPublic;
  // Each step right lowers HistoStart by 100 at width 1; 3000 steps reach the lower clamp -220000.
  w->NachRechts_Click();
  EXPECT_EQ(p.HistoStart, -100);
  for (int i = 0; i < 3000; ++i) w->NachRechts_Click();
  EXPECT_EQ(p.HistoStart, -220000);

  w->Reset_Click();
  // Steps left raise it up to the clamp 229200.
  for (int i = 0; i < 3000; ++i) w->NachLinks_Click();
  EXPECT_EQ(p.HistoStart, 229200);

  w->Reset_Click();
  w->NachRechts_Click();
  // Dividing the width by ten multiplies the start by ten and divides the height factor by ten.
  // The start -100 becomes -1000 and HistoFac becomes 0.1, and -1000 + 10 * 100 = 0 keeps grey 0
  // at column 100.
  w->BreiteDurch10_Click();
  EXPECT_EQ(p.HistoWidth, 10);
  EXPECT_EQ(p.HistoStart, -1000);
  EXPECT_DOUBLE_EQ(p.HistoFac, 0.1);
  EXPECT_EQ(str(w->Histolinks[1]->text()), "0");  // grey value 0 stays at column 100
  // At width 10 the left clamp is 222000; multiplying the width back divides the start to 22200.
  for (int i = 0; i < 3000; ++i) w->NachLinks_Click();
  EXPECT_EQ(p.HistoStart, 222000);
  w->BreiteMal10_Click();
  EXPECT_EQ(p.HistoWidth, 1);
  EXPECT_EQ(p.HistoStart, 22200);

  w->Reset_Click();
  // Three divisions give width 1000. At that width a left and a right step leave the start at
  // -300000, and a fourth division keeps width 1000.
  w->BreiteDurch10_Click();
  w->BreiteDurch10_Click();
  w->BreiteDurch10_Click();
  EXPECT_EQ(p.HistoWidth, 1000);
  EXPECT_EQ(p.HistoStart, -300000);
  w->NachLinks_Click();
  w->NachRechts_Click();
  EXPECT_EQ(p.HistoStart, -300000);
  w->BreiteDurch10_Click();
  EXPECT_EQ(p.HistoWidth, 1000);

  w->Reset_Click();
  // The height factor is clamped to 0.001 .. 1000 in both directions.
  for (int i = 0; i < 3; ++i) w->Histomal10_Click();
  EXPECT_EQ(p.HistoFac, 1000);
  w->Histomal10_Click();
  EXPECT_EQ(p.HistoFac, 1000);
  w->Reset_Click();
  for (int i = 0; i < 3; ++i) w->Histodurch10_Click();
  const double low = p.HistoFac;
  EXPECT_DOUBLE_EQ(low, 0.001);
  w->Histodurch10_Click();
  EXPECT_EQ(p.HistoFac, low);

  // Any sequence of presses keeps the width at 1, 10, 100 or 1000.
  std::mt19937 rng(7);
  using H = void (QFSHOSTA::*)();
  // The fixed seed makes the 500 random presses the same in every run. ASSERT stops the loop at
  // the first press that leaves another width.
  const H presses[] = {&QFSHOSTA::Histodurch10_Click, &QFSHOSTA::Histomal10_Click, &QFSHOSTA::BreiteDurch10_Click,
                       &QFSHOSTA::BreiteMal10_Click,  &QFSHOSTA::NachLinks_Click,  &QFSHOSTA::NachRechts_Click};
  w->Reset_Click();
  for (int i = 0; i < 500; ++i) {
    (w->*presses[rng() % 6])();
    ASSERT_TRUE(p.HistoWidth == 1 || p.HistoWidth == 10 || p.HistoWidth == 100 || p.HistoWidth == 1000);
  }

  // Closing unloads the form.
  w->Schließen_Click();
  EXPECT_FALSE(QFSHOSTAForm.isLoaded());
}

TEST_F(StatisticsWindow, Dump) {
  // Three pixels of -1012 and one of 3.
  image(4, 1, [](int64_t i) { return i < 3 ? -1012.0f : 3.0f; });
  QFSHOSTA* w = open();
  // Dump rows run from column -2 to 769: 772 rows after 6 header lines. Row 6 is column -2, which
  // at width 1 and start 0 covers -2.5 .. -1.5.
  std::vector<std::string> l = lines(QFSHOSTA::DumpText());
  ASSERT_EQ(l.size(), 6u + 772u);
  EXPECT_EQ(l[6], "  >     -002,5 ...     -001,5:       0");
  w->Reset_Click();
  w->NachRechts_Click();
  w->BreiteDurch10_Click();  // width 10, start -1000
  // The dump opens a non-modal, monospaced, locked text window holding the shown range.
  w->Dump_Click();
  ASSERT_EQ(hf.textWindowShows.size(), 1u);
  const auto& [state, modal] = hf.textWindowShows[0];
  EXPECT_FALSE(modal);
  EXPECT_TRUE(state.monospaced);
  EXPECT_TRUE(state.locked);
  EXPECT_EQ(state.caption, "Dump des Histogramms");
  l = lines(state.text);
  ASSERT_EQ(l.size(), 6u + 772u);
  EXPECT_EQ(l[0], "");
  EXPECT_EQ(l[1], "  Histogramm-Anfangsgrauwert:     -1000");
  EXPECT_EQ(l[2], "  Histogramm-Endgrauwert:          6680");
  EXPECT_EQ(l[3], "  Histogramm-Zellengröße:            10");
  EXPECT_EQ(l[4], "  =====================================");
  EXPECT_EQ(l[5], "");
  EXPECT_EQ(l[6], "  >    -1025,0 ...    -1015,0:       0");
  // Column -1 covers -1014 .. -1005, column 0 -1004 .. -995, column 100 -4 .. 5.
  EXPECT_EQ(l[7], "  >    -1015,0 ...    -1005,0:       3");
  EXPECT_EQ(l[8], "  >    -1005,0 ...     -995,0:       0");
  EXPECT_EQ(l[6 + 102], "  >     -005,0 ...      005,0:       1");

  // Counts of 100000000 and more in general format, without blanks.
  STAHistogram.at(1) = 99999999;
  STAHistogram.at(2) = 123456789;
  w->Reset_Click();
  l = lines(QFSHOSTA::DumpText());
  EXPECT_EQ(l[6 + 3], "  >      000,5 ...      001,5:99999999");
  EXPECT_EQ(l[6 + 4], "  >      001,5 ...      002,5:123456789");
}

TEST_F(StatisticsWindow, Help) {
  image(1, 1, [](int64_t) { return 0.0f; });
  QFSHOSTA* w = open();
  // The help box is answered with OK. Its prompt is 16 lines of 64 characters, each ending in
  // CRLF, and the first line is all blanks.
  h->answerBox("Histogramm und Statistik: Hilfe", platform::kIdOK);
  w->Hilfe_Click();
  ASSERT_EQ(h->boxes().size(), 1u);
  EXPECT_EQ(h->boxes()[0].buttons, platform::kMbOK);
  const std::string& t = h->boxes()[0].prompt;
  const auto l = lines(t);
  ASSERT_EQ(l.size(), 16u);
  EXPECT_EQ(t.substr(t.size() - 2), "\r\n");
  for (const std::string& s : l) EXPECT_EQ(platform::charCount(s), 64u) << s;
  EXPECT_EQ(platform::rtrimBlanks(l[7]), "- 99-%-, 95-%-, 5-%-, 1-%-Punkt und Häufigster Grauwert werden");
  EXPECT_EQ(l[0], std::string(64, ' '));
}

}  // namespace
