// The main window reaches the control-point window through the Geometry menu.
#include <QAction>

#include "HF_fixture.h"
#include "geometry/QPGEOPAS.h"
#include "geometry/ui/QFSHOGEO.h"
#include "menus/HF_menus.h"

namespace {

class HFGeometryMenu : public HFTest {
 protected:
  // Teardown unloads the control-point window before the base fixture drops the main window, then
  // delivers the deferred deletions so that no window from this test is left for the next one.
  void TearDown() override {
    QFSHOGEOForm.unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    HFTest::TearDown();
  }
};

TEST_F(HFGeometryMenu, ControlPointItemsOpenTheWindow) {
  start();
  GEOPointCount = 0;
  QAction* show = HFMenuItem(*w, "mnuPasspunktanzeige");
  ASSERT_NE(show, nullptr);
  show->trigger();
  ASSERT_TRUE(QFSHOGEOForm.isLoaded());
  EXPECT_TRUE(QFSHOGEOForm.get()->isVisible());
  EXPECT_EQ(w->Text2().text(), "Passpunktanzeige ist aktiviert.");

  // The display is closed and its deferred deletion delivered before the entry item is triggered,
  // so the second check does not rest on the window the first item opened.
  QFSHOGEOForm.get()->GeoPassPointShowClose();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QAction* entry = HFMenuItem(*w, "mnuPasspunktdialog");
  ASSERT_NE(entry, nullptr);
  entry->trigger();
  ASSERT_TRUE(QFSHOGEOForm.isLoaded());
  EXPECT_TRUE(QFSHOGEOForm.get()->isVisible());
  EXPECT_EQ(w->Text2().text(), "Passpunkteingabe ist eröffnet. Click=Punkt, Rechtsclick=Kontextmenü.");
  QFSHOGEOForm.get()->GeoPassPointDialogClose();
}

}  // namespace
