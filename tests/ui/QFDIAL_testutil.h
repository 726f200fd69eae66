// Helpers shared by the number-dialog tests.
#pragma once
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/HFSERVICES.h"
#include "ui/QFDIALD4.h"
#include "ui/QFDIALI4.h"
#include "ui_test_text.h"

namespace qfdial_test {

struct Row {
  std::string label;
  double min = 0, max = 0, value = 0;
};

inline HFParamDialog makeCall(std::vector<Row> rows, std::string text = "Text") {
  HFParamDialog c;
  c.caption = "Titel";
  c.text = std::move(text);
  for (size_t i = 0; i < rows.size() && i < 4; ++i) {
    c.label[i] = rows[i].label;
    c.min[i] = rows[i].min;
    c.max[i] = rows[i].max;
    c.value[i] = rows[i].value;
  }
  return c;
}

using ui_test::str;

// The services of a main window that shows the real windows.
class WindowServices : public HFHeadless {
 public:
  void QFDIALI4Show(HFParamDialog& c) override { QFDIALI4Run(c); }
  void QFDIALD4Show(HFParamDialog& c) override { QFDIALD4Run(c); }
};

// Drives the next modal number dialog once its set-up has run.
inline void whenModal(std::function<void(QFDIALNumberForm*)> act) {
  QTimer::singleShot(0, [act] {
    QWidget* modal = QApplication::activeModalWidget();
    auto* f = dynamic_cast<QFDIALNumberForm*>(modal);
    if (!f) {
      ADD_FAILURE() << "no number dialog is shown";
      if (modal) modal->close();
      return;
    }
    for (int i = 0; i < 200 && !f->SetupDone(); ++i) QTest::qWait(5);
    if (!f->SetupDone()) {
      ADD_FAILURE() << "the dialog was never activated";
      f->Abbrechen_Click();
      return;
    }
    act(f);
  });
}

}  // namespace qfdial_test
