// The main window makes the header dialogs reachable: the radiometry body and
// the entries for the main-parameter and comment dialogs, and its close
// unloads them.
#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>

#include "HF_fixture.h"
#include "menus/HF_menus.h"
#include "ui/QFDIACSC.h"
#include "ui/QFDIAGSC.h"
#include "ui/QFDIAISC.h"
#include "ui/QFDIARSC.h"

namespace {

class HFHeaderDialogs : public HFTest {
 protected:
  void TearDown() override {
    for (auto b : {HFMenuBody::QFDIAISC, HFMenuBody::QFDIACSC, HFMenuBody::QFDIAGSC,
                   HFMenuBody::QRLMenuRadiometricHeader})
      HFMenuBodyOf(b).plain = nullptr;
    HFTest::TearDown();
  }
  // Closes the next modal window with Esc and tells its object name.
  static void escapeNextModal(std::string& name) {
    QTimer::singleShot(0, [&name] {
      QWidget* m = QApplication::activeModalWidget();
      if (!m) {
        ADD_FAILURE() << "no modal window";
        return;
      }
      for (int i = 0; i < 100 && !m->isActiveWindow(); ++i) QTest::qWait(5);
      name = m->objectName().toStdString();
      QTest::keyClick(m, Qt::Key_Escape);
    });
  }
};

TEST_F(HFHeaderDialogs, StartSetsTheBodiesAndTheyShowTheWindowsModally) {
  start();
  struct Case {
    HFMenuBody body;
    const char* window;
  };
  const Case cases[] = {{HFMenuBody::QFDIAISC, "QFDIAISC"},
                        {HFMenuBody::QFDIACSC, "QFDIACSC"},
                        {HFMenuBody::QFDIAGSC, "QFDIAGSC"},
                        {HFMenuBody::QRLMenuRadiometricHeader, "QFDIARSC"}};
  for (const Case& c : cases) {
    std::string shown;
    escapeNextModal(shown);
    HFMenuRun(c.body);
    EXPECT_EQ(shown, c.window);
  }
  // The toolbar's radiometry button reaches the same body.
  std::string shown;
  escapeNextModal(shown);
  mnuRadioSection_Click();
  EXPECT_EQ(shown, "QFDIARSC");
  EXPECT_TRUE(QFDIARSCPublic.DIAabortflag);
}

TEST_F(HFHeaderDialogs, ClosingTheMainWindowUnloadsThem) {
  start();
  QFDIAISCForm.get();
  QFDIACSCForm.get();
  QFDIAGSCForm.get();
  QFDIARSCForm.get();
  GLBPixelsChanged = 0;
  int cancel = 0;
  w->Form_QueryUnload(cancel, 0);
  EXPECT_EQ(cancel, 0);
  EXPECT_FALSE(QFDIAISCForm.isLoaded());
  EXPECT_FALSE(QFDIACSCForm.isLoaded());
  EXPECT_FALSE(QFDIAGSCForm.isLoaded());
  EXPECT_FALSE(QFDIARSCForm.isLoaded());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
