#include "ui/HF.h"

#include <QLineEdit>
#include <QProgressBar>
#include <QStatusBar>

HF::HF() {
  setObjectName("HF");
  setWindowTitle("Quorel");
  Text2 = new QLineEdit(this);
  Text2->setObjectName("Text2");
  Text2->setReadOnly(true);
  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setObjectName("ProgressBar1");
  statusBar()->addWidget(Text2, 1);
  statusBar()->addPermanentWidget(ProgressBar1);
  resize(1024, 768);
}
