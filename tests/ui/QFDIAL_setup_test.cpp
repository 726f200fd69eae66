// Both number dialogs are set up when they are shown: confirmed or cancelled
// at once, before (or without) any activation by the window system, they hand
// back the caller's values held to their limits, never the zeros of a window
// that was not set up, and never a value outside a field's limits.
#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/HFSERVICES.h"
#include "platform/headless/gtest.h"
#include "platform/locale.h"
#include "tests/ui/QFDIAL_testutil.h"
#include "tests/ui/ui_test_activation.h"
#include "ui/QFDIALD4.h"
#include "ui/QFDIALI4.h"

namespace {
using namespace qfdial_test;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

class NumberDialogSetup : public ::testing::Test {
 protected:
  void SetUp() override { platform::setDecimalSeparator(','); }
  void TearDown() override {
    if (QFDIALD4Form.isLoaded()) QFDIALD4Form.unload();
    if (QFDIALI4Form.isLoaded()) QFDIALI4Form.unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Shows the dialog modally for the call; act runs as soon as the window
  // is shown, without waiting for an activation.
  static void run(bool real, HFParamDialog& call, std::function<void(QFDIALNumberForm*)> act) {
    bool acted = false;
    QTimer::singleShot(0, [&] {
      auto* f = dynamic_cast<QFDIALNumberForm*>(QApplication::activeModalWidget());
      if (!f) {
        ADD_FAILURE() << "no number dialog is shown";
        return;
      }
      acted = true;
      act(f);
    });
    if (real) QFDIALD4Run(call);
    else QFDIALI4Run(call);
    EXPECT_TRUE(acted);
  }

  platform::headless::ScopedHeadless h;
};

struct Case {
  const char* what;
  std::vector<Row> rows;
  std::array<double, 4> back;  // what both dialogs hand back, confirmed at once or cancelled
};

const std::vector<Case> kCases = {
    {"one value, zero outside its limits", {{"Pixel pro Grad", 0.1, 20, 5}}, {5, 0, 0, 0}},
    {"four values",
     {{"a", -10, 10, -3}, {"b", 1, 262144, 800}, {"", 0, 0, 0}, {"d", -90, 90, 45}},
     {-3, 800, 0, 45}},
    {"values beyond their limits", {{"a", 0, 100, 150}, {"b", 5, 10, -7}, {"c", -3, -1, 0}}, {100, 5, -1, 0}},
    {"a value that is no number", {{"a", 1, 5, kNaN}, {"b", -4, -2, kNaN}}, {1, -2, 0, 0}},
};

TEST_F(NumberDialogSetup, ConfirmedAtOnceWithoutActivationHandsBackTheCallersValues) {
  ui_test::NoActivation noActivation;
  for (const bool real : {true, false})
    for (const Case& c : kCases)
      for (const bool confirm : {true, false}) {
        SCOPED_TRACE(std::string(real ? "QFDIALD4 " : "QFDIALI4 ") + c.what + (confirm ? ", confirmed" : ", cancelled"));
        HFParamDialog call = makeCall(c.rows);
        std::string shown;
        run(real, call, [&](QFDIALNumberForm* f) {
          shown = str(f->Text[1]->text());
          QTest::mouseClick(confirm ? f->Schließen : f->Abbrechen, Qt::LeftButton);
        });
        EXPECT_EQ(call.aborted, !confirm);
        EXPECT_EQ(shown, platform::formatNumber(c.back[0]));
        for (size_t i = 0; i < 4; ++i) EXPECT_EQ(call.value[i], c.back[i]) << "value " << i + 1;
      }
}

TEST_F(NumberDialogSetup, ConfirmationHoldsEveryValueToItsLimits) {
  // Whatever the rows hold when "Fortfahren" is pressed, with or without the
  // activation having run: each value lies within its limits.
  for (const bool real : {true, false})
    for (const bool activated : {true, false})
      for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(real ? "QFDIALD4 " : "QFDIALI4 ") + c.what + (activated ? ", activated" : ""));
        QFDIALNumberForm* f = real ? static_cast<QFDIALNumberForm*>(QFDIALD4Form.get()) : QFDIALI4Form.get();
        QFDIALMembers& m = real ? QFDIALD4Members : QFDIALI4Members;
        const HFParamDialog call = makeCall(c.rows);
        QFDIALFill(f, m, call, !real);
        if (activated) f->Form_Activate();
        f->Schließen_Click();
        EXPECT_FALSE(m.DIAabortflag);
        for (int k = 1; k <= 4; ++k) {
          const double v = m.DIAval(k), lo = call.min[size_t(k - 1)], hi = call.max[size_t(k - 1)];
          EXPECT_TRUE(v >= lo && v <= hi) << "value " << k << " = " << v << " outside " << lo << " .. " << hi;
          EXPECT_EQ(v, c.back[size_t(k - 1)]) << "value " << k;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      }
}

}  // namespace
