// The cubic polynomial test window: controls, defaults without a table, the
// painted diagram at 96 dpi, scroll bars, dragging a cross with the mouse,
// the buttons, and the table's verdicts with a generated table.
#include "terrain/ui/QFDIACCT.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "fixlib/FIXLIB.h"
#include "platform/dialogs.h"
#include "platform/headless/gtest.h"
#include "platform/locale.h"
#include "terrain/QPSUBCCT.h"
#include "tests/qt_print.h"

namespace {

namespace fs = std::filesystem;

// Runs the queued DeferredDelete events now. Widgets released with deleteLater are otherwise only
// destroyed once an event loop turns, and these tests never start one.
void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
std::string str(const QString& q) { return q.toStdString(); }

// Help page names in the order the help hook received them; cleared by each test that reads them.
std::vector<std::string> g_helpPages;
// Hook for SUBHelpShowPageHook: keeps only the page name and drops the second argument.
void recordHelp(const std::string& page, const std::string&) { g_helpPages.push_back(page); }

// Each test starts with the window unloaded and the CCT globals reset, then loads a fresh form.
class CctWindow : public platform::headless::HeadlessTest {
 protected:
  void SetUp() override {
    HFInstall(&hf);
    // Comma as decimal separator, so the fields read "160,0" and "-40,000000" in the expectations
    // below.
    platform::setDecimalSeparator(',');
    QFDIACCTUnload();
    flushDeletes();
    // The globals are reset before QFDIACCTForm.get() loads the form, so the new form starts
    // without a table and shows code -19.
    CCTTableLoaded = false;
    CCTCode = 0;
    FIXErrCode = 0;
    GLBTestGeneration = 0;
    w = QFDIACCTForm.get();
  }
  void TearDown() override {
    QFDIACCTUnload();
    flushDeletes();
    // Cleared so a later test does not call recordHelp. HFInstall(nullptr) drops the pointer to
    // hf, which dies with the fixture.
    SUBHelpShowPageHook = nullptr;
    HFInstall(nullptr);
  }
  // Picture pixel of a diagram point (96 dpi: 15 twips per pixel).
  QPoint pixel(double x, double h) const {
    // H is the picture height in diagram units. h is flipped because pixel rows grow downward.
    // Example: x = 21 gives 21*12/15 = 16.8, rounded to column 17; x = 501 gives 400.8, rounded to
    // 401.
    const int H = static_cast<int>(std::nearbyint(w->Pic->height() * 15.0 / 12));
    return {static_cast<int>(std::nearbyint(x * 12 / 15)), static_cast<int>(std::nearbyint((H - h) * 12 / 15))};
  }
  // The alpha byte is masked off, so only RGB is compared.
  QRgb at(QPoint p) const { return w->Pic->Image.pixel(p) & 0xFFFFFF; }
  // Looks for the colour in a (2*radius+1) square around p, which allows for the rounding of a
  // drawn line by a pixel.
  bool near(QPoint p, QRgb colour, int radius) const {
    for (int dy = -radius; dy <= radius; ++dy)
      for (int dx = -radius; dx <= radius; ++dx)
        if (at(p + QPoint(dx, dy)) == (colour & 0xFFFFFF)) return true;
    return false;
  }
  std::string text(QLineEdit* b) const { return str(b->text()); }

  // Headless services; text2 records the status-line text the window writes.
  HFHeadless hf;
  QFDIACCT* w = nullptr;
};

TEST_F(CctWindow, ControlsCaptionsAndTips) {
  EXPECT_EQ(str(w->windowTitle()), "Test allgemeiner kubischer Polynome  h = A + Bx + Cx² + Dx³");
  EXPECT_EQ(str(w->Label1->text()), "Diagramm mit x = 0 ... 1000 und h = 0 ... 300");
  EXPECT_EQ(str(w->Label12->text()), "Per CCT");
  EXPECT_EQ(str(w->Label11->toolTip()), "CCT-Mitteilung");
  EXPECT_EQ(str(w->Label3->toolTip()), "Tut mir leid, dass die Schieberegler umgekehrt laufen lässt sich nicht ändern");
  EXPECT_EQ(str(w->Pic->toolTip()), "Die Kreuze lassen sich auch mit der Maus anfassen ...");
  // Object names the form must carry, checked one by one.
  const std::pair<QWidget*, const char*> named[] = {
      {w->Pic, "Pic"},           {w->HScroll3, "HScroll3"},     {w->Text3, "Text3"},
      {w->Text4, "Text4"},       {w->Label11, "Label11"},       {w->Berechnen, "Berechnen"},
      {w->Rücksetzen, "Rücksetzen"}, {w->CCTLaden, "CCTLaden"}, {w->CCTEntladen, "CCTEntladen"},
      {w->CCTBerechnen, "CCTBerechnen"}, {w->Hilfe, "Hilfe"},   {w->CCTHilfe, "CCTHilfe"},
      {w->Schliessen, "Schliessen"}};
  for (const auto& [widget, name] : named) EXPECT_EQ(str(widget->objectName()), name);
  // An empty second string means the button has no tooltip.
  const std::pair<QPushButton*, std::pair<const char*, const char*>> buttons[] = {
      {w->Berechnen, {"&Berechnen", ""}},
      {w->Rücksetzen, {"&Rücksetzen", ""}},
      {w->CCTLaden, {"CCT laden", "Kubikkoeffiziententabelle laden"}},
      {w->CCTEntladen, {"CCT entladen", ""}},
      {w->CCTBerechnen, {"CCT generieren", ""}},
      {w->Hilfe, {"&Hilfe", "Hilfe! Hilfe!"}},
      {w->CCTHilfe, {"Was ist CCT?", ""}},
      {w->Schliessen, {"&Schliessen", "Test beenden, Fenster zumachen"}}};
  for (const auto& [b, t] : buttons) {
    EXPECT_EQ(str(b->text()), t.first);
    EXPECT_EQ(str(b->toolTip()), t.second);
  }
  const char* coefficient[] = {"Koeffizient A - Konstante Komponente", "Koeffizient B - Lineare Komponente",
                               "Koeffizient C - Quadratische Komponente", "Koeffizient D - Kubische Komponente"};
  for (int k = 0; k < 4; ++k) {
    // k builds the 1-based labels and the Index property; i indexes the control arrays.
    const size_t i = size_t(k);
    EXPECT_EQ(str(w->Text1[i]->toolTip()), "Position von Stützstelle " + std::to_string(k + 1));
    EXPECT_EQ(str(w->Text2[i]->toolTip()), "Höhe an Stützstelle " + std::to_string(k + 1));
    EXPECT_EQ(str(w->Text5[i]->toolTip()), coefficient[k]);
    EXPECT_EQ(str(w->Text6[i]->toolTip()), std::string(coefficient[k]) + ", per CCT ermittelt");
    // Each control of a row carries its row as the "Index" property, from 0 to 3.
    for (QWidget* c : {static_cast<QWidget*>(w->Text1[i]), static_cast<QWidget*>(w->HScroll1[i]),
                       static_cast<QWidget*>(w->HScroll2[i]), static_cast<QWidget*>(w->Text5[i])})
      EXPECT_EQ(c->property("Index").toInt(), k);
  }
  // Only the first position bar goes below 0. EqualPositionsDoNotCrash shows that -5 is clamped to
  // 0.
  EXPECT_EQ(w->HScroll1[0]->minimum(), -5);
  EXPECT_EQ(w->HScroll1[1]->minimum(), 0);
  // The height bars run 0..300 inverted, so bar value = 300 - h.
  EXPECT_EQ(w->HScroll2[0]->maximum(), 300);
  EXPECT_EQ(str(w->Text3->toolTip()), "Position, an der interpoliert werden soll");
  EXPECT_EQ(str(w->Text4->toolTip()), "Durch Interpolation ermittelte Höhe");
}

TEST_F(CctWindow, DefaultsWithoutATable) {
  EXPECT_TRUE(w->Done);
  EXPECT_EQ(str(w->Label11->text()), "CCT-Code -19: Tabelle ist nicht geladen. Kein CCT möglich");
  EXPECT_EQ(text(w->Text5[0]), "-40,000000");
  // B is shown with 12 decimals, A with 6.
  EXPECT_EQ(text(w->Text5[1]), "0,400000000000");
  // The height interpolated at the default x = 500.
  EXPECT_EQ(text(w->Text4), "160,0");
  EXPECT_EQ(text(w->Text1[0]), "300");
  EXPECT_EQ(text(w->Text2[3]), "140");
  EXPECT_EQ(text(w->Text3), "500");
  EXPECT_EQ(w->HScroll1[2]->value(), 400);
  EXPECT_EQ(w->HScroll2[0]->value(), 220);  // 300 - 80
  EXPECT_EQ(w->HScroll3->value(), 500);
  for (size_t i = 0; i < 4; ++i) {
    // The CCT column stays hidden and empty while no table is loaded.
    EXPECT_TRUE(w->Text6[i]->isHidden());
    EXPECT_EQ(text(w->Text6[i]), "");
  }
  EXPECT_TRUE(w->Label12->isHidden());
}

TEST_F(CctWindow, PictureAt96Dpi) {
  // pixel() assumes 15 twips per pixel, so any other dpi would misplace every probe.
  ASSERT_EQ(w->Pic->logicalDpiX(), 96);
  ASSERT_EQ(w->Pic->Image.size(), w->Pic->size());
  // Grid lines at x = 21, 101 and 501 on the columns 17, 81 and 401, looked at
  // at h = 10, away from every other drawing.
  const int row = pixel(0, 10).y();
  EXPECT_EQ(pixel(21, 0).x(), 17);
  EXPECT_EQ(pixel(101, 0).x(), 81);
  EXPECT_EQ(pixel(501, 0).x(), 401);
  // Each grid line has its own shade, compared at row h = 10.
  EXPECT_EQ(at({17, row}), qRgb(216, 216, 216) & 0xFFFFFF);
  EXPECT_EQ(at({81, row}), qRgb(232, 232, 232) & 0xFFFFFF);
  EXPECT_EQ(at({401, row}), qRgb(255, 255, 255) & 0xFFFFFF);
  EXPECT_NE(at({19, row}), at({17, row}));  // between the lines: the background
  // The curve through the defaults passes h = 240 at x = 700.
  EXPECT_TRUE(near(pixel(700, 240), qRgb(255, 128, 0), 1));
  // The blue cross of point 1 (300, 80): its arms away from the curve.
  EXPECT_EQ(at(pixel(300, 60)), qRgb(32, 0, 255) & 0xFFFFFF);
  EXPECT_EQ(at(pixel(280, 80)), qRgb(32, 0, 255) & 0xFFFFFF);
  // The red marks at x = 500, h = 160.
  EXPECT_EQ(at(pixel(500, 250)), qRgb(255, 0, 0) & 0xFFFFFF);
  EXPECT_EQ(at(pixel(900, 160)), qRgb(255, 0, 0) & 0xFFFFFF);
}

TEST_F(CctWindow, MouseDragMovesAPointAndAReleaseOutsideKeepsTheGrab) {
  w->show();
  // grabbed holds the 1-based number of the cross under the press, or 0.
  QTest::mousePress(w->Pic, Qt::LeftButton, {}, pixel(300, 80));
  EXPECT_EQ(w->grabbed, 1);
  // Outside the diagram (x > 1000): nothing moves, the grab stays.
  QTest::mouseRelease(w->Pic, Qt::LeftButton, {}, pixel(1005, 100));
  EXPECT_EQ(w->grabbed, 1);
  EXPECT_EQ(w->xs[0], 300);
  EXPECT_TRUE(hf.text2.log.empty());
  QTest::mouseRelease(w->Pic, Qt::LeftButton, {}, pixel(200, 50));
  EXPECT_EQ(w->grabbed, 0);
  EXPECT_EQ(w->xs[0], 200);
  EXPECT_EQ(w->hs[0], 50);
  EXPECT_EQ(hf.text2.text(), "200, 50");
  EXPECT_EQ(text(w->Text1[0]), "200");
  // 300 - 50: the inverted height bar follows the dragged point.
  EXPECT_EQ(w->HScroll2[0]->value(), 250);
  // The cross is redrawn at its new place; this probe is 20 below (200, 50).
  EXPECT_EQ(at(pixel(200, 30)), qRgb(32, 0, 255) & 0xFFFFFF);
  // A press away from every cross grabs nothing; the release still reports.
  QTest::mousePress(w->Pic, Qt::LeftButton, {}, pixel(700, 250));
  EXPECT_EQ(w->grabbed, 0);
  QTest::mouseRelease(w->Pic, Qt::LeftButton, {}, pixel(700, 250));
  // The release still writes its coordinates, but no point moves: point 2 keeps 350.
  EXPECT_EQ(w->xs[1], 350);
  EXPECT_EQ(hf.text2.text(), "700, 250");
}

TEST_F(CctWindow, ScrollBarsChangeRecomputesScrollDoesNot) {
  // setValue emits a value change, whose handler recomputes: at x = 600 the curve gives 200,0.
  w->HScroll3->setValue(600);  // a Change
  EXPECT_EQ(w->x, 600);
  EXPECT_EQ(text(w->Text4), "200,0");
  w->HScroll2[3]->setSliderPosition(100);
  // The Scroll handler is called directly. It takes h = 300 - 100 = 200 for point 4 and updates
  // Text2, but leaves Text4 alone.
  w->HScroll2_Scroll(3);
  EXPECT_EQ(w->hs[3], 200);
  EXPECT_EQ(text(w->Text2[3]), "200");
  EXPECT_EQ(text(w->Text4), "200,0");  // not recomputed yet
  w->Berechnen_Click();
  EXPECT_NE(text(w->Text4), "200,0");
  // While Done is False the bars do nothing.
  w->Done = false;
  w->HScroll1[1]->setValue(700);
  EXPECT_EQ(w->xs[1], 350);
  w->Done = true;
  // Rücksetzen restores the default points and the result 160,0.
  w->Rücksetzen_Click();
  EXPECT_EQ(text(w->Text4), "160,0");
  EXPECT_EQ(w->HScroll1[1]->value(), 350);
}

// Two equal positions: the direct system is singular; the window draws what
// comes back.
TEST_F(CctWindow, EqualPositionsDoNotCrash) {
  // Point 2 now shares x = 300 with point 1. The picture must still be redrawn at full size.
  w->HScroll1[1]->setValue(300);
  EXPECT_EQ(w->xs[1], 300);
  EXPECT_EQ(w->Pic->Image.size(), w->Pic->size());
  w->HScroll1[0]->setValue(-5);
  EXPECT_EQ(w->xs[0], 0);  // clamped into the diagram
}

TEST_F(CctWindow, HelpCloseAndAnsweredNo) {
  SUBHelpShowPageHook = recordHelp;
  g_helpPages.clear();
  w->Hilfe->click();
  w->CCTHilfe->click();
  EXPECT_EQ(g_helpPages, (std::vector<std::string>{"Kubische Polynome (allgemein)",
                                                   "Kubikkoeffiziententabellierung (CCT)"}));
  // Queues a "No" for the box titled "CCT generieren", so no table is generated.
  h->answerBox("CCT generieren", platform::kIdNo);
  w->CCTBerechnen->click();
  ASSERT_EQ(h->boxes().size(), 1u);
  EXPECT_EQ(h->boxes()[0].buttons, platform::kMbYesNo);
  EXPECT_EQ(h->boxes()[0].prompt,
            "CCT generieren erzeugt eine neue CCT-Tabelle QCTab100.fix.\r\n\r\nDas kann je nach Rechner einige "
            "Minuten dauern und ist nicht unterbrechbar.\r\n\r\n(Hinweis: Schneller geht das Kopieren der "
            "QCTab100.fix von der Installations-CD.)\r\n\r\nSoll fortgesetzt werden?\r\n\r\n");
  EXPECT_FALSE(CCTTableLoaded);
  // Schliessen unloads the form; isLoaded turns false only after the deferred deletion has run.
  w->Schliessen->click();
  flushDeletes();
  EXPECT_FALSE(QFDIACCTForm.isLoaded());
}

// With a table generated into a scratch folder.
class CctWindowGenerated : public CctWindow {
 protected:
  void SetUp() override {
    // A scratch folder per process id. It becomes the working folder before the base SetUp loads
    // the form, so the generated table file lands there.
    dir_ = fs::temp_directory_path() / ("quorel_cctwin_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    old_ = fs::current_path();
    fs::current_path(dir_);
    CctWindow::SetUp();
  }
  void TearDown() override {
    // The base teardown runs first. Then the table is unloaded, image store 23 is marked free
    // again, and the working folder is restored before the scratch folder is removed.
    CctWindow::TearDown();
    SUBCctUnload();
    RMOccupied[23] = 0;
    CCTTableLoaded = false;
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  fs::path dir_, old_;
};

// Turns the comma back into a point for std::stod. Example: "-40,000000" gives -40.
double number(const std::string& t) {
  std::string s = t;
  for (char& c : s)
    if (c == ',') c = '.';
  return std::stod(s);
}

TEST_F(CctWindowGenerated, TableVerdicts) {
  // Answers "Yes", so the click generates the table, which can take a while.
  h->answerBox("CCT generieren", platform::kIdYes);
  w->CCTBerechnen->click();
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(hf.text2.text(), "Kubische Polynome: CCT neu generiert.");
  EXPECT_EQ(str(w->Label11->text()), "CCT-Code 1: CCT bereit.");
  EXPECT_FALSE(w->Label12->isHidden());
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_FALSE(w->Text6[i]->isHidden());
    const double direct = number(text(w->Text5[i])), table = number(text(w->Text6[i]));
    // Tolerance is relative for values above 1 and absolute 1e-5 below. Example: A = -40 allows
    // 4e-4.
    EXPECT_NEAR(table, direct, 1e-5 * std::max(1.0, std::fabs(direct))) << i;
  }
  // h4 = 150: the steps differ.
  w->HScroll2[3]->setValue(150);
  // With point 4 at h = 150 the table answers -10, and the CCT column and its label are hidden.
  EXPECT_EQ(CCTCode, -10);
  EXPECT_TRUE(w->Text6[0]->isHidden());
  EXPECT_TRUE(w->Label12->isHidden());
  // Four equal heights: the trivial solution.
  for (int k = 0; k < 4; ++k) w->HScroll2[size_t(k)]->setValue(200);
  // Four equal heights give code 2: A shows 100 and B, C and D show zero.
  EXPECT_EQ(CCTCode, 2);
  EXPECT_EQ(text(w->Text6[0]), "100,000000");
  for (size_t i = 1; i < 4; ++i) EXPECT_EQ(text(w->Text6[i]), "0,000000000000");
  // A gap above 100.
  w->Rücksetzen_Click();
  // Point 2 moved to x = 500 after the reset leaves a gap that the table rejects with -6.
  w->HScroll1[1]->setValue(500);
  EXPECT_EQ(CCTCode, -6);
  // Unloading frees the table.
  w->CCTEntladen->click();
  EXPECT_EQ(hf.text2.text(), "Kubische Polynome: CCT entladen und Bildspeicher 23 freigegeben.");
  EXPECT_LT(CCTCode, 0);
  EXPECT_TRUE(w->Text6[0]->isHidden());
  // Loading it again from the file the generation wrote.
  h->answerOpen((dir_ / kCctFileName).string());
  w->CCTLaden->click();
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(hf.text2.text(), "Kubische Polynome: CCT geladen.");
  // The reset recomputes, so the label shows the loaded table's verdict.
  w->Rücksetzen_Click();
  EXPECT_EQ(str(w->Label11->text()), "CCT-Code 1: CCT bereit.");
  // A cancelled load says nothing of its own.
  w->CCTEntladen->click();
  // The open dialog is cancelled, and any box that follows is answered "No".
  h->cancelDialog();
  h->answerBox("", platform::kIdNo);
  w->CCTLaden->click();
  EXPECT_NE(hf.text2.text(), "Kubische Polynome: CCT geladen.");
  // Only the first 11 characters are compared.
  EXPECT_EQ(w->Label11->text().left(11), QStringLiteral("CCT-Code -1"));
}

}  // namespace
