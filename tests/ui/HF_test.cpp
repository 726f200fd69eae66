/*
 * Builds the main window by itself, shows it, and checks its title, status line and progress bar.
 */
#include "ui/HF.h"

#include <QLineEdit>
#include <QProgressBar>
#include <gtest/gtest.h>

TEST(MainWindow, BuildsOffscreenWithStatusLineAndProgressBar) {
  HF w;
  w.show();
  EXPECT_EQ(w.windowTitle(), "Quorel");
  EXPECT_NE(w.findChild<QLineEdit*>("Text2"), nullptr);
  EXPECT_NE(w.findChild<QProgressBar*>("ProgressBar1"), nullptr);
}
