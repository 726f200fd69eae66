// The main window shows the dump window: modeless (only activated when it is
// open) and modal, which opens it afresh in the form DMPEditMode asks for.
#include <QTimer>

#include "core/commands/QPSUBBIL.h"
#include "tests/ui/HF_fixture.h"
#include "ui/QFSHODMP.h"

namespace {

class HFDump : public HFTest {
 protected:
  void TearDown() override {
    QFSHODMPUnload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    DMPEditMode = 0;
    HFTest::TearDown();
  }
};

TEST_F(HFDump, ShowsTheDumpWindowModelessAndModal) {
  start();
  HFServices& hf = *w;
  SUBBilShowDumpEdit();
  ASSERT_TRUE(QFSHODMPForm.isLoaded());
  QFSHODMP* open = QFSHODMPForm.get();
  EXPECT_EQ(open->windowTitle().toStdString(), "Quorel - Dump/Edit");
  SUBBilShowDump();
  EXPECT_EQ(QFSHODMPForm.get(), open);
  EXPECT_EQ(open->windowTitle().toStdString(), "Quorel - Dump/Edit");
  std::string caption;
  QTimer::singleShot(0, [&] {
    caption = QFSHODMPForm.get()->windowTitle().toStdString();
    QFSHODMPForm.get()->Schliessen_Click();
  });
  hf.DumpWindowShow(true);
  EXPECT_EQ(caption, "QUOREL - Dump");
  EXPECT_FALSE(QFSHODMPForm.isLoaded());
}

}  // namespace
