// Every window of the registry with its value fields filled with the widest
// values they can receive: sums of -9999 over the largest store (262144 x
// 262144 pixels), counts up to that many pixels, heights and grey values from
// -999999.9999 to 999999.9999 and the -9999 forms. Each field then shows its
// whole text at its own font: nothing is cut on either side.
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/HFSERVICES.h"
#include "core/QDINIQRL.h"
#include "platform/headless/gtest.h"
#include "platform/locale.h"
#include "ui/WindowRegistry.h"

#include "raster/QPSUBSTA.h"
#include "raster/ui/QFSHOSTA.h"

// A named namespace: the unity build joins this file with the caption test.
namespace window_values {

// The widest values of their kind.
constexpr double kPixels = 262144.0 * 262144.0;     // pixels of the largest store
constexpr double kSum = -9999.0 * kPixels;          // -6.87E+14
constexpr double kGrey = -999999.9999;              // lowest height or grey value
constexpr double kGreyHigh = 999999.9999;
constexpr double kEmpty = -9999;

// A value field whose text does not fit its content area.
struct Cut {
  std::string control;  // window/objectName[(Index)]
  std::string text;
  int need = 0, room = 0;
};

std::string controlName(const QWidget* window, const QWidget* c) {
  std::string n = window->objectName().toStdString() + "/" + c->objectName().toStdString();
  const QVariant index = c->property("Index");
  if (index.isValid()) n += "(" + std::to_string(index.toInt()) + ")";
  return n;
}

// The room a line edit draws its text in and the width its text needs there:
// the style's contents rectangle less the text margins and the 2 pixels the
// line edit keeps on each side, against the text's advance, the overhang of
// its first and last glyph and one pixel for the cursor. A text wider than
// its room is scrolled, and so cut on one side.
void measureLineEdit(const QLineEdit* e, int& need, int& room) {
  QStyleOptionFrame opt;
  opt.initFrom(e);
  opt.rect = e->contentsRect();
  opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
  opt.midLineWidth = 0;
  opt.state |= QStyle::State_Sunken;
  if (e->isReadOnly()) opt.state |= QStyle::State_ReadOnly;
  opt.features = QStyleOptionFrame::None;
  const QRect r = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e).marginsRemoved(e->textMargins());
  constexpr int horizontalMargin = 2;
  room = r.width() - 2 * horizontalMargin;
  const QFontMetrics fm(e->font());
  const QString t = e->text();
  need = fm.horizontalAdvance(t) + 1;
  if (!t.isEmpty()) need += std::max(0, -fm.leftBearing(t.front())) + std::max(0, -fm.rightBearing(t.back()));
}

// Every shown, non-empty single-line value field of the window that cuts its text.
std::vector<Cut> cutValues(QWidget* window) {
  std::vector<Cut> out;
  for (QLineEdit* e : window->findChildren<QLineEdit*>()) {
    if (!e->isVisibleTo(window) || e->window() != window || e->text().isEmpty()) continue;
    int need = 0, room = 0;
    measureLineEdit(e, need, room);
    if (need > room) out.push_back({controlName(window, e), e->text().toStdString(), need, room});
  }
  return out;
}

// How each window is filled with its widest values, after loading.
using Filler = std::function<void(QWidget*)>;

void fillStatistics(QWidget* window) {
  auto* w = static_cast<QFSHOSTA*>(window);
  STAPixelCount = kPixels;
  STASum = kSum;
  STASumFilled = kSum;
  STAMinimum = STAMaximum = STAMinimumFilled = kGrey;
  STAFilledCount = STAEmptyCount = STAZeroCount = kPixels;
  STALevelCounts = {kPixels, kPixels, kPixels};
  STASigma = kGrey;
  STAPoint1 = STAPoint5 = STAPoint95 = STAPoint99 = STAMode = kGrey;
  STAModeCount = kPixels;
  w->FillFields(false);
  w->FillFields(true);
}

const std::map<std::string, Filler>& fillers() {
  static const std::map<std::string, Filler> f = {
      {"QFSHOSTA", fillStatistics},
  };
  return f;
}

class WindowValues : public platform::headless::HeadlessTest {
 protected:
  void SetUp() override {
    HFInstall(&hf);
    ASSERT_TRUE(DINIInitGlobals());
    platform::setDecimalSeparator(',');
  }
  void TearDown() override { HFInstall(nullptr); }
  static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  HFHeadless hf;
};

}  // namespace window_values

using window_values::WindowValues;

TEST_F(WindowValues, EveryValueFieldShowsItsWidestValueWhole) {
  std::ostringstream cuts, survey;
  for (const WindowEntry& entry : WindowRegistry()) {
    SCOPED_TRACE(entry.name);
    QWidget* w = entry.load();
    ASSERT_NE(w, nullptr);
    if (w->objectName().isEmpty()) w->setObjectName(QString::fromStdString(entry.name));
    const auto f = window_values::fillers().find(entry.name);
    if (f != window_values::fillers().end()) f->second(w);
    for (QLineEdit* e : w->findChildren<QLineEdit*>()) {
      if (!e->isVisibleTo(w) || e->window() != w) continue;
      int need = 0, room = 0;
      window_values::measureLineEdit(e, need, room);
      survey << "\n  " << window_values::controlName(w, e) << " [" << e->geometry().x() * 15 << "," << e->geometry().y() * 15 << " "
             << e->geometry().width() * 15 << "] \"" << e->text().toStdString() << "\" " << need << "/" << room;
    }
    for (const window_values::Cut& c : window_values::cutValues(w))
      cuts << "\n  " << c.control << " \"" << c.text << "\": " << c.need << " px in " << c.room << " px";
    entry.unload();
    flushDeletes();
    HFInstall(&hf);
  }
  std::cout << survey.str() << "\n";
  EXPECT_EQ(cuts.str(), "") << "values cut off:" << cuts.str();
}
