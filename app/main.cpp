// The program: one QApplication and the main window.
#include <QApplication>

#include "ui/HF.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Quorel");
  HF w;
  w.show();
  return app.exec();
}
