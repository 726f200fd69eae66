// Main of the window tests: one QApplication on the offscreen platform, with
// the program's translator for Qt's own texts and its application font, so
// the windows are measured as the program shows them; run inside the
// process's own folder, which also holds Qt's configuration files.
#include <QApplication>
#include <QByteArray>
#include <gtest/gtest.h>

#include "platform/qt/appsetup.h"
#include "tests/test_folder.h"
#include "tests/test_report.h"

int main(int argc, char** argv) {
  testreport::intoTheTestCommandsFolder(argv[0]);
  testfolder::enterOwnFolder();
  // A run on a screen of its own ("offscreen:configfile=...") keeps it, and
  // so does a run on a real X server with a window manager ("xcb"), which
  // the screen checks use to see the windows' frames.
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  if (!platform.startsWith("offscreen") && platform != "xcb") qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  platform::qt::setUpApplication();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
