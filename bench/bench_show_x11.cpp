// How long show() of a plain dialog keeps the program busy under the window
// manager it runs under: 20 dialogs, each shown, timed, left to come on the
// screen and hidden; prints the median and the longest in milliseconds. The
// screen fit watches each showing as it does in the program. Run on an X
// server with a window manager (bench/bench_show_x11.sh starts them).
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/qt/appsetup.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  platform::qt::setUpApplication();
  std::vector<double> ms;
  for (int i = 0; i < 20; ++i) {
    QDialog d;
    auto* layout = new QVBoxLayout(&d);
    layout->addWidget(new QLabel(QStringLiteral("Ein schlichtes Fenster")));
    d.resize(400, 300);
    QElapsedTimer t;
    t.start();
    d.show();
    ms.push_back(double(t.nsecsElapsed()) / 1e6);
    QDeadlineTimer shown(5000);
    while (!shown.hasExpired() && !(d.windowHandle() && d.windowHandle()->isExposed())) QTest::qWait(5);
    QTest::qWait(50);
    d.hide();
  }
  std::vector<double> sorted = ms;
  std::sort(sorted.begin(), sorted.end());
  std::printf("show() of a plain dialog under %s: median %.1f ms, longest %.1f ms (%zu dialogs)\n",
              argc > 1 ? argv[1] : "this window manager", sorted[sorted.size() / 2], sorted.back(), sorted.size());
  return 0;
}
