// The main window under test: the scripted platform double answers every box,
// the window is built fresh and started with a chosen command line.
#pragma once
#include <QApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <QString>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "fixlib/FIXLIB.h"
#include "platform/headless/gtest.h"
#include "platform/locale.h"
#include "platform/qt/screenfit.h"
#include "ui/HF.h"
#include "ui/QPPICSHO.h"

class HFTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::setDecimalSeparator(','); }
  void TearDown() override {
    w.reset();
    HFCommandLine.clear();
    HFScript = HFScriptHooks{};
    FIXAbortSignal = 0;
  }
  // Builds the window and runs Form_Load with this command line.
  void start(const std::string& commandLine = {}) {
    HFCommandLine = commandLine;
    RMFileName[0] = "<Noch keine Datei geöffnet>";
    w = std::make_unique<HF>();
    w->Form_Load();
    settle();
    // On a real screen the window manager maximises the window once it has
    // framed it: the test starts from there.
    QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired() && (platform::qt::windowFitPending(w.get()) || !w->isMaximized()) &&
           QGuiApplication::platformName() == QLatin1String("xcb"))
      QTest::qWait(10);
  }
  // Lets the window system finish showing (maximising) the window.
  static void settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }
  // Puts the window into its normal state at this outer size and runs the
  // resize handling.
  void normalSize(int width, int height) {
    w->showNormal();
    settle();
    const QRect frame = w->frameGeometry();
    w->resize(width - (frame.width() - w->width()), height - (frame.height() - w->height()));
    settle();
    w->Form_Resize();
  }
  // Display pixel (x, y from the bottom, from 1) of the shown view.
  uint32_t display(int x, int y) const {
    const QImage& b = w->Picture1->bitmap;
    return reinterpret_cast<const uint32_t*>(b.constScanLine(2048 - (y + PICRowOffset)))[x - 1] | 0xFF000000u;
  }
  std::string text(const QLineEdit* box) const { return box->text().toStdString(); }

  platform::headless::ScopedHeadless h;
  std::unique_ptr<HF> w;
};

// A Fix file of X x Y pixels in one band, pixel (x, y) = f(x, y).
template <class F>
void writeFixFile(const std::string& path, int32_t X, int32_t Y, F f) {
  FIXHeader hdr;
  uint8_t nob = 1;
  FIXHdrInit(hdr, X, Y, nob, 1, "BYTE");
  ImageMatrix m;
  FIXMatClear(hdr, m, FixBandValues());
  for (int32_t y = 1; y <= Y; ++y)
    for (int32_t x = 1; x <= X; ++x) m.at(x, y, 1) = f(x, y);
  FIXMatWrite(hdr, m, path);
}
