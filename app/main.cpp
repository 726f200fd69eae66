// The program: one QApplication, the Qt platform and the main window.
#include <QApplication>

#include "platform/qt/QtPlatform.h"
#include "ui/HF.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Quorel");
  platform::qt::QtPlatform qtPlatform;
  HF w;
  w.show();
  return app.exec();
}
