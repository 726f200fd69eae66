// The main window's "Datei > Neu" items with the real number dialogs: a
// dialog confirmed the moment it shows, by a window system that never
// activates it, makes the image of the values the dialog showed.
#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <string>

#include "core/QMSQUEEZ.h"
#include "fixlib/FIXLIB.h"
#include "menus/HF_menus.h"
#include "tests/ui/HF_fixture.h"
#include "tests/ui/ui_test_activation.h"
#include "ui/QFDIAL4.h"

namespace {

class HFNewImage : public HFTest {
 protected:
  void TearDown() override {
    CMDUnbindAll();
    HFTest::TearDown();
  }
};

TEST_F(HFNewImage, EarthMapConfirmedAtOnceMakesTheMapOfItsDefaults) {
  start();
  coreBindCommands();
  QAction* item = HFMenuItem(*w, "mnuNeu", 5);
  ASSERT_NE(item, nullptr);
  ASSERT_EQ(item->text().toStdString(), "Neue Erdkarte (Plattkarte) im Grad");
  ui_test::NoActivation noActivation;
  // Twice: the second opening starts from the values the first confirmed.
  for (int opening = 1; opening <= 2; ++opening) {
    SCOPED_TRACE(opening);
    std::string shown;
    QTimer::singleShot(0, [&shown] {
      auto* f = dynamic_cast<QFDIALNumberForm*>(QApplication::activeModalWidget());
      if (!f) {
        ADD_FAILURE() << "no number dialog is shown";
        return;
      }
      shown = f->Text[1]->text().toStdString();
      QTest::mouseClick(f->Schließen, Qt::LeftButton);
    });
    item->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(shown, "5");
    EXPECT_EQ(w->Text2().text(), "Neues Bild: Fertig.");
    EXPECT_EQ(RMHeader[0].ImgXXXX.lo, 1800);
    EXPECT_EQ(RMHeader[0].ImgYYYY.lo, 900);
    EXPECT_EQ(RMHeader[0].ImgNofB.lo, 3);
    EXPECT_EQ(RMHeader[0].GeoSWPX, fixToCur(-179.9));  // pixel centres 0.2 degrees apart
    EXPECT_EQ(RMHeader[0].GeoNEPY, fixToCur(89.9));
    EXPECT_EQ(HFFileMenu.newImage[5].v[0], 5);
  }
}

}  // namespace
