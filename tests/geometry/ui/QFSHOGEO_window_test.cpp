// The control-point window: lists, labels, menus and their enabled state,
// placement, resizing and the close steps.
#include "geometry/ui/QFSHOGEO.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/HFSERVICES.h"
#include "geometry/QPGEOPAS.h"
#include "menus/HF_menus.h"
#include "platform/dialogs.h"
#include "platform/headless/gtest.h"
#include "platform/locale.h"
#include "tests/qt_print.h"
#include "tests/ui/ui_test_activation.h"

namespace {

// Tests the control-point window with a comma as decimal separator: list text built from
// GEOPointSet, the label for passive display or active dialog, which menu items are on for the
// point counts and the caught point, placement inside the outer window, minimum size, help text
// and the ways of closing. SetUp gives a fresh point set with no points, no caught point and a
// marks seam whose close hook counts calls, then installs the form. TearDown unloads the form,
// flushes deferred deletes, and resets the window hooks and the popup body's index table. Tests
// fill GEOPointSet columns 2 and 3 for pass points and 4 and 5 for base points, then read the
// lists back.
void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
std::string str(const QString& q) { return q.toStdString(); }

class GeoWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    HFInstall(&hf);
    separator_ = platform::decimalSeparator();
    platform::setDecimalSeparator(',');
    // A new GEOMaxPoints x 5 matrix so no values from an earlier test remain.
    GEOPointSet = MATMatrix(GEOMaxPoints, 5);
    GEOPointCount = GEOBaseCount = 0;
    GEOPointShow = 0;
    GEOCaughtPoint = -1;
    GEOMarks = GEOMarkSeam{};
    // The counter lets the close test check that the marks are cleared exactly once.
    GEOMarks.close = [this] { ++closes; };
    QFSHOGEOInstall();
  }
  void TearDown() override {
    QFSHOGEOForm.unload();
    flushDeletes();
    GEOWindow = GEOWindowHooks{};
    HFMenuBodyOf(HFMenuBody::mnuPasspunkte2).indexed = {};
    platform::setDecimalSeparator(separator_);
    HFInstall(nullptr);
  }
  QFSHOGEO* window() { return QFSHOGEOForm.get(); }
  int count(const std::string& text) const {
    int n = 0;
    for (const auto& t : hf.text2.log) n += t == text;
    return n;
  }

  platform::headless::ScopedHeadless h;
  HFHeadless hf;
  int closes = 0;
  char separator_ = '.';
};

TEST_F(GeoWindow, ListsAndLabels) {
  // Four integer digits, comma, four decimals, two spaces; a minus goes before the zero padding,
  // and 12345,678 simply takes five digits.
  EXPECT_EQ(QFSHOGEO::ListLine(7.5, 12345.678), "0007,5000  12345,6780");
  EXPECT_EQ(QFSHOGEO::ListLine(-0.25, 3), "-0000,2500  0003,0000");
  GEOPointSet(1, 2) = 123.45, GEOPointSet(1, 3) = -6.5;
  GEOPointSet(2, 2) = 1, GEOPointSet(2, 3) = 2;
  GEOPointSet(1, 4) = 7.5, GEOPointSet(1, 5) = 12345.678;
  GEOPointCount = 2;
  GEOBaseCount = 1;
  QFSHOGEO* w = window();
  EXPECT_EQ(str(w->windowTitle()), "Aktuelle Passpunktpaare");
  // The pass list shows GEOPointCount rows and the base list GEOBaseCount rows; the label counts
  // GEOBaseCount valid pairs.
  EXPECT_EQ(str(w->Passpunkte->toPlainText()), "0123,4500  -0006,5000\n0001,0000  0002,0000\n");
  EXPECT_EQ(str(w->Basispunkte->toPlainText()), "0007,5000  12345,6780\n");
  EXPECT_EQ(str(w->PunktIndex->text()), "Gültige Passpunktpaare: 1");
  EXPECT_EQ(str(w->Aktiv->text()), "Passive Anzeige");
  EXPECT_NE(str(w->Aktiv->styleSheet()).find("rgb(0, 160, 0)"), std::string::npos);
  EXPECT_EQ(str(w->Touched->toolTip()), "Punkt unter dem Mauszeiger ");
  // Typing into a list and clicking restores it from the set.
  w->Passpunkte->setPlainText("Unsinn");
  w->Passpunkte_Click();
  EXPECT_EQ(str(w->Passpunkte->toPlainText()), "0123,4500  -0006,5000\n0001,0000  0002,0000\n");
  // GEOPointShow = -1 switches the label to the active dialog, drawn red instead of green.
  GEOPointShow = -1;
  w->GeoPasspointRefresh();
  EXPECT_EQ(str(w->Aktiv->text()), "Aktiver Dialog");
  EXPECT_NE(str(w->Aktiv->styleSheet()).find("rgb(255, 0, 0)"), std::string::npos);
}

TEST_F(GeoWindow, MenusAndEnabledState) {
  QFSHOGEO* w = window();
  std::vector<std::string> captions;
  for (QAction* a : w->mnuIdle11->actions()) captions.push_back(a->isSeparator() ? "-" : str(a->text()));
  EXPECT_EQ(captions, (std::vector<std::string>{
                          "Passpunktsatz speichern", "Passpunktsatz laden", "Alle Passpunkte einbrennen",
                          "Alle Passpunkte löschen", "-", "Passpunkte in Basispunkte kopieren",
                          "Passpunkte mit Basispunkten tauschen", "Basispunkte in Passpunkte zurückkopieren", "-",
                          "Basispunkte speichern", "Basispunkte laden", "Alle Basispunkte löschen", "-",
                          "Gesamten Passpunktsatz löschen"}));
  EXPECT_EQ(str(w->mnuHilfe->text()), "&Hilfe");
  EXPECT_EQ(str(w->mnuBeenden->text()), "Schli&eßen");

  GEOPointCount = 2;
  GEOBaseCount = 1;
  // For every caught point tried, items 80, 110 and 160 stay off and the others on, in both the
  // window's menu and the popup body; items 40 and 60 follow caught < 1.
  for (int caught : {-1, 0, 1, 2}) {
    GEOCaughtPoint = caught;
    w->GeoPasspointRefresh();
    for (int code : {80, 110, 160}) {
      EXPECT_FALSE(w->mnuPasspunkte3.at(code)->isEnabled()) << code;
      EXPECT_FALSE(hf.menuEnabled.at({"mnuPasspunkte2", code})) << code;
    }
    for (int code : {100, 120, 140, 145, 150, 180, 200, 240}) {
      EXPECT_TRUE(w->mnuPasspunkte3.at(code)->isEnabled()) << code;
      EXPECT_TRUE(hf.menuEnabled.at({"mnuPasspunkte2", code})) << code;
    }
    for (int code : {40, 60}) EXPECT_EQ(hf.menuEnabled.at({"mnuPasspunkte2", code}), caught < 1) << caught;
  }
  // Empty set: the save and delete items are off.
  GEOPointCount = GEOBaseCount = 0;
  w->GeoPasspointRefresh();
  for (int code : {80, 110, 120, 160, 200, 240}) EXPECT_FALSE(w->mnuPasspunkte3.at(code)->isEnabled()) << code;
  EXPECT_EQ(str(w->PunktIndex->text()), "Gültige Passpunktpaare: 0");
}

TEST_F(GeoWindow, PlacementAndResize) {
  hf.outerGeometryTwips = {1500, 3000, 15000, 12000};
  QFSHOGEO* w = window();
  // The window sits at the lower right of the outer geometry (left + width - 432 and top + height
  // - 1008 twips) with its own size taken off; tw converts twips to the pixels compared.
  EXPECT_EQ(w->pos(), QPoint(forms::tw(1500 + 15000 - 432) - w->width(), forms::tw(3000 + 12000 - 1008) - w->height()));
  EXPECT_EQ(hf.focusTakes, 1);
  w->resize(100, 100);
  w->Form_Resize();
  // A smaller size is pushed up to 180 x 180, and the two lists share the height left after 96
  // pixels.
  EXPECT_EQ(w->size(), QSize(180, 180));
  EXPECT_LE(w->Passpunkte->height(), 180 - 96);
  EXPECT_EQ(w->Passpunkte->height(), w->Basispunkte->height());
}

TEST_F(GeoWindow, DialogClosesOnceByAnyRoute) {
  GEOPointCount = 1;
  // Opening the dialog sets GEOPointShow to -1 and loads the form.
  window()->GeoPasspointDialogInit();
  EXPECT_EQ(GEOPointShow, -1);
  EXPECT_TRUE(QFSHOGEOForm.isLoaded());
  window()->Form_Activate();
  EXPECT_EQ(window()->HelpTitle, "Passpunkteingabe");
  // The close box.
  window()->close();
  flushDeletes();
  EXPECT_FALSE(QFSHOGEOForm.isLoaded());
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(count("Passpunktdialog beendet. Alle Punktmarken wieder gelöscht."), 1);
  EXPECT_EQ(hf.pictureMousePointers, (std::vector<int16_t>{2, 0}));
  // The popup's 520 and the menu's "Schließen" in the passive display.
  GEOShowOpen();
  window()->Form_Activate();
  EXPECT_EQ(window()->HelpTitle, "Passpunktanzeige");
  // Code 520 through the popup body closes the passive display; its end text differs and the
  // marks' close hook is not called again.
  int16_t code = 520;
  HFMenuRun(HFMenuBody::mnuPasspunkte2, code);
  flushDeletes();
  EXPECT_FALSE(QFSHOGEOForm.isLoaded());
  EXPECT_EQ(count("Passpunktanzeige beendet."), 1);
  GEOShowOpen();
  window()->mnuBeenden_Click();
  flushDeletes();
  EXPECT_EQ(count("Passpunktanzeige beendet."), 2);
  EXPECT_EQ(closes, 1);
}

TEST_F(GeoWindow, HelpFollowsTheModeFromTheShowingWithoutAnActivation) {
  // A window system that never activates the window: the help box still
  // explains the mode the window was opened in.
  ui_test::NoActivation noActivation;
  struct Case {
    bool dialog;
    const char* title;
    const char* start;
  } cases[] = {{true, "Passpunkteingabe", "Der Passpunktdialog ist aktiv. \r\n\r\n"},
               {false, "Passpunktanzeige", "Die Passpunkte werden angezeigt.\r\n\r\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    GEOPointCount = 1;
    if (c.dialog) window()->GeoPasspointDialogInit();
    else GEOShowOpen();
    ASSERT_TRUE(window()->isVisible());
    // Answers the next box with this title with OK, so mnuHilfe_Click does not wait.
    h->answerBox(c.title, platform::kIdOK);
    window()->mnuHilfe_Click();
    ASSERT_FALSE(h->boxes().empty());
    EXPECT_EQ(h->boxes().back().title, c.title);
    EXPECT_EQ(h->boxes().back().prompt.rfind(c.start, 0), 0u);
    window()->mnuBeenden_Click();
    flushDeletes();
  }
}

TEST_F(GeoWindow, HelpBoxAndPopupBody) {
  window()->Form_Activate();
  h->answerBox("Passpunktanzeige", platform::kIdOK);
  window()->mnuHilfe_Click();
  ASSERT_EQ(h->boxes().size(), 1u);
  EXPECT_EQ(h->boxes()[0].prompt.rfind("Die Passpunkte werden angezeigt.\r\n\r\n", 0), 0u);
  // Code 60 with an empty set puts the "nothing to delete" text into the status line.
  int16_t code = 60;
  HFMenuRun(HFMenuBody::mnuPasspunkte2, code);
  EXPECT_EQ(hf.text2.text(), "Es gibt keine Passpunkte, die gelöscht werden könnten ...");
}

}  // namespace
