// The main window sets the image-management bodies: the toolbar's header
// buttons reach the header dialogs through them.
#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>

#include "HF_fixture.h"
#include "menus/HF_menus.h"
#include "ui/HF.h"

namespace {

class HFImageBodies : public HFTest {};

TEST_F(HFImageBodies, ToolbarHeaderButtonsOpenTheDialogsThroughTheBody) {
  start();
  // start() must have filled these bodies; the two button cases below reach their dialogs only
  // through the image-management body.
  ASSERT_TRUE(HFMenuBodyOf(HFMenuBody::QRLMenuImageManagement).indexed);
  ASSERT_TRUE(HFMenuBodyOf(HFMenuBody::QRLMenuRadNormalise).indexed);
  ASSERT_TRUE(HFMenuBodyOf(HFMenuBody::QRLMenuUnderlay).plain);
  struct Case {
    int button;
    const char* window;
  } cases[] = {{5, "QFDIAISC"}, {9, "QFDIACSC"}};
  for (const Case& c : cases) {
    std::string shown;
    // The dialog runs modally inside the click, so this zero-delay timer acts on it from within:
    // it waits up to 100 times 5 ms for the window to become active, records its object name and
    // closes it with Esc.
    QTimer::singleShot(0, [&shown] {
      QWidget* m = QApplication::activeModalWidget();
      if (!m) {
        ADD_FAILURE() << "no modal window";
        return;
      }
      for (int i = 0; i < 100 && !m->isActiveWindow(); ++i) QTest::qWait(5);
      shown = m->objectName().toStdString();
      QTest::keyClick(m, Qt::Key_Escape);
    });
    RMShown = 3;
    w->TSchaltflächenleiste_Click(c.button);
    EXPECT_EQ(shown, c.window);
  }
}

}  // namespace
