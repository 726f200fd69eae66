// Every window of the registry with its value fields filled with the widest
// values they can receive: sums of -9999 over the largest store (262144 x
// 262144 pixels), counts up to that many pixels, heights and grey values from
// -999999.9999 to 999999.9999 and the -9999 forms, and values beyond, which
// show in exponent form. Each value field, value label and value list then
// shows its whole text at its own font (nothing is cut on either side), and
// no value field overlaps another control.
#include <QApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QScrollBar>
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
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "core/QRLLIB.h"
#include "core/commands/QPSUBBIL.h"
#include "drawing/ui/QFDIAPLT.h"
#include "fixlib/FIXLIB.h"
#include "geometry/QPGEOPAS.h"
#include "geometry/ui/QFSHOGEO.h"
#include "platform/headless/gtest.h"
#include "platform/locale.h"
#include "projection/ui/QFDIAGLO.h"
#include "raster/QPSUBSTA.h"
#include "raster/ui/QFSHOSTA.h"
#include "script/ui/QFRTADIA.h"
#include "ui/HF.h"
#include "ui/QFDIAGSC.h"
#include "ui/QFDIAISC.h"
#include "ui/QFDIAL4.h"
#include "ui/QFDIALD4.h"
#include "ui/QFDIALI4.h"
#include "ui/QFDIARMN.h"
#include "ui/QFDIARSC.h"
#include "ui/QFSHODMP.h"
#include "ui/QFSHOOPT.h"
#include "ui/QPPICSHO.h"
#include "ui/QPPICSHO_layout.h"
#include "ui/WindowRegistry.h"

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

// A one-line plain label that shows a value: its text's advance against its
// contents less margin and indent (wrapped and rich labels are captions,
// measured by the caption test).
bool measureLabel(const QLabel* l, int& need, int& room) {
  if (l->wordWrap() || l->textFormat() == Qt::RichText ||
      (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text())))
    return false;
  const QFontMetrics fm(l->font());
  int indent = l->indent();
  if (indent < 0) indent = l->frameWidth() > 0 ? fm.horizontalAdvance(QChar('x')) / 2 : 0;
  room = l->contentsRect().width() - 2 * l->margin() - indent;
  need = fm.size(l->buddy() ? Qt::TextShowMnemonic : 0, l->text()).width();
  return true;
}

// A list of values that does not wrap and is not made to scroll sideways:
// its widest line against the viewport less the document margins and the
// vertical scroll bar the list gets when it grows.
void measureList(const QPlainTextEdit* t, int& need, int& room) {
  const QFontMetrics fm(t->font());
  need = 0;
  for (const QString& line : t->toPlainText().split(QChar('\n')))
    need = std::max(need, fm.horizontalAdvance(line) + 1);
  const int margin = static_cast<int>(std::ceil(t->document()->documentMargin()));
  room = t->contentsRect().width() - 2 * margin;
  if (t->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
    room -= t->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, t);
}

// Every shown, non-empty value field, value label and value list of the
// window that cuts its text.
std::vector<Cut> cutValues(QWidget* window) {
  std::vector<Cut> out;
  for (QWidget* c : window->findChildren<QWidget*>()) {
    if (!c->isVisibleTo(window) || c->window() != window) continue;
    int need = 0, room = 0;
    QString text;
    if (auto* e = qobject_cast<QLineEdit*>(c)) {
      text = e->text();
      measureLineEdit(e, need, room);
    } else if (auto* l = qobject_cast<QLabel*>(c)) {
      text = l->text();
      if (!measureLabel(l, need, room)) continue;
    } else if (auto* t = qobject_cast<QPlainTextEdit*>(c)) {
      if (t->lineWrapMode() != QPlainTextEdit::NoWrap || t->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
        continue;
      text = t->toPlainText();
      measureList(t, need, room);
    } else {
      continue;
    }
    if (!text.isEmpty() && need > room) out.push_back({controlName(window, c), text.toStdString(), need, room});
  }
  return out;
}

// Value fields set on another control by design, and why.
const std::map<std::string, const char*> kOverlapsByDesign = {
    {"QFDIAGSC/Text1 and QFDIAGSC/Picture1", "the corner pixel's name stands in the matrix picture"},
    {"QFDIAGSC/Text2 and QFDIAGSC/Picture1", "the corner pixel's name stands in the matrix picture"},
};

// Every shown value field of the window that overlaps a shown sibling: a
// widened field must not run into its neighbours. Lines and frames that
// only draw are not controls.
std::vector<std::string> overlappingFields(QWidget* window) {
  std::vector<std::string> out;
  for (QLineEdit* e : window->findChildren<QLineEdit*>()) {
    if (!e->isVisibleTo(window) || e->window() != window || !e->parentWidget()) continue;
    for (QObject* o : e->parentWidget()->children()) {
      auto* other = qobject_cast<QWidget*>(o);
      if (!other || other == e || !other->isVisibleTo(window) || other->isWindow()) continue;
      if (auto* f = qobject_cast<QFrame*>(other); f && !qobject_cast<QLabel*>(f) &&
                                                   (f->frameShape() == QFrame::HLine || f->frameShape() == QFrame::VLine))
        continue;
      const std::string pair = controlName(window, e) + " and " + controlName(window, other);
      if (e->geometry().intersects(other->geometry()) && !kOverlapsByDesign.count(pair)) out.push_back(pair);
    }
  }
  return out;
}

// How each window is filled with its widest values after loading: it calls
// `look` after each filling.
using Look = std::function<void()>;
using Filler = std::function<void(QWidget*, const Look&)>;

void fillStatistics(QWidget* window, const Look& look) {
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
  look();
  // The histogram's edge labels and scale at the widest section and the
  // flattest exaggeration.
  for (int k = 0; k < 3; ++k) {
    w->BreiteDurch10_Click();
    w->Histodurch10_Click();
    look();
  }
  w->Reset_Click();
}

// The main window's image information: the largest store, coordinates and
// levels at the ends of their range, then far beyond it.
void fillMainWindow(QWidget* window, const Look& look) {
  auto& hf = *static_cast<HF*>(window);
  const FIXHeader kept = RMHeader[0];
  const auto render = PICRenderEnabled;
  PICRenderEnabled = -1;
  FIXHeader& h = RMHeader[0];
  h.ImgXXXX = {262144, 0};
  h.ImgYYYY = {262144, 0};
  h.ImgNofB = {32, 0};
  h.ImgDTyp = "TETRABYT";
  h.GeoNUni = "KM";
  // South-west corner at the lowest coordinate; a negative pixel size that
  // makes the natural size the lowest too; a scale that makes the map
  // resolution the lowest.
  const double pixel = kGrey / 262144.0;
  h.GeoSWPX = h.GeoSWPY = fixToCur(kGrey);
  h.GeoNEPX = h.GeoNEPY = fixToCur(kGrey + pixel * 262143.0);
  h.GeoScaX = h.GeoScaY = fixToCur(kGrey * pixel * 1e6 / 10.0);
  h.RadBLev = h.RadWLev = fixToCur(kGrey);
  PICShoImageInfo(hf, 0);
  look();
  h.GeoSWPX = h.GeoSWPY = fixToCur(-9.2e13);
  h.GeoNEPX = h.GeoNEPY = fixToCur(9.2e13);
  h.GeoScaX = h.GeoScaY = fixToCur(1e-4);
  h.RadBLev = h.RadWLev = fixToCur(-9.2e13);
  PICShoImageInfo(hf, 0);
  look();
  hf.ScaleText->setText(QString::fromStdString(PICZoomText(64)));
  look();
  RMHeader[0] = kept;
  PICRenderEnabled = render;
}

// The register panel: the bounds and gross size of the largest store.
void fillRegisterPanel(QWidget* window, const Look& look) {
  auto* w = static_cast<QFDIARMN*>(window);
  w->ShowDimensions(QFDIARMNRegisterDimensions({-15, -15, 1}, {262160, 262160, 32}));
  look();
}

// The header dialogs, loaded again from a header at the ends of the ranges.
void fillGeometryHeader(QWidget* window, const Look& look) {
  auto* w = static_cast<QFDIAGSC*>(window);
  const FIXHeader kept = RMHeader[0];
  FIXHeader& h = RMHeader[0];
  h.ImgXXXX = {262144, 0};
  h.ImgYYYY = {262144, 0};
  for (const double pixel : {kGrey / 262143.0 * 2, -kGrey / 262143.0 * 2}) {
    h.GeoSWPX = h.GeoSWPY = fixToCur(pixel < 0 ? kGreyHigh : kGrey);
    h.GeoNEPX = h.GeoNEPY = fixToCur(pixel < 0 ? kGrey : kGreyHigh);
    h.GeoScaX = h.GeoScaY = fixToCur(kGreyHigh);
    w->Form_Load();
    look();
  }
  RMHeader[0] = kept;
}

void fillRadiometryHeader(QWidget* window, const Look& look) {
  auto* w = static_cast<QFDIARSC*>(window);
  QFDIARSCPublic.DIAval1 = kGrey;
  QFDIARSCPublic.DIAval2 = kSum;
  w->Form_Activate();
  look();
}

// The number dialogs with the widest values of every kind, the debugger's
// register limits among them.
void fillNumberDialog(QWidget* window, const Look& look, bool real) {
  auto* f = static_cast<QFDIALNumberForm*>(window);
  HFParamDialog c;
  c.caption = "Titel";
  c.text = "Text";
  const double limit = real ? 9.999999999999E+99 : 2147483647.0;
  const std::vector<double> values = real ? std::vector<double>{kGrey, kSum, -limit, kEmpty}
                                          : std::vector<double>{-limit - 1, kEmpty, limit, 0};
  for (size_t i = 0; i < 4; ++i) {
    c.label[i] = "Wert";
    c.min[i] = real ? -limit : -limit - 1;
    c.max[i] = limit;
    c.value[i] = values[i];
  }
  QFDIALFill(f, real ? QFDIALD4Members : QFDIALI4Members, c, true);
  f->Form_Activate();
  look();
}

// The dump window on a pixel at the lowest grey value and coordinate.
void fillDump(QWidget* window, const Look& look) {
  auto* w = static_cast<QFSHODMP*>(window);
  const FIXHeader kept = RMHeader[0];
  FIXHeader& h = RMHeader[0];
  DMPCentreX = DMPCentreY = 1;
  h.GeoSWPX = h.GeoSWPY = fixToCur(kGrey);
  h.GeoNEPX = fixToCur(kGrey + h.ImgXXXX.lo - 1);
  h.GeoNEPY = fixToCur(kGrey + h.ImgYYYY.lo - 1);
  const float keptPixel = RMMat[0].at(1, 1, 1);
  for (const float v : {static_cast<float>(kGrey), static_cast<float>(kEmpty), -1.234567e-38f}) {
    RMMat[0].at(1, 1, 1) = v;
    w->DMPShowMatrix();
    look();
  }
  w->SchrittweitenScroll->setValue(w->SchrittweitenScroll->maximum());
  look();
  RMMat[0].at(1, 1, 1) = keptPixel;
  RMHeader[0] = kept;
}

// The globe dialog at the smallest and the largest globe, at the finest
// resolution and with the widest gore set.
void fillGlobe(QWidget* window, const Look& look) {
  auto* w = static_cast<QFDIAGLO*>(window);
  const std::pair<QLineEdit*, const char*> fields[] = {
      {w->GTn, "360"},       {w->GTm, "360"},       {w->GTdpi, "2540"},  {w->GTLambda0, "-179,99999999"},
      {w->GTs1r, "99,999"},  {w->GTs1l, "99,999"},  {w->GTs2, "99,999"}, {w->GTs3, "99,999"},
  };
  for (const double radius : {0.01, 10000.0}) {
    w->IsLocked = true;
    for (const auto& [field, text] : fields) field->setText(QString::fromUtf8(text));
    w->IsLocked = false;
    w->IsNewRadius = true;
    w->NewRadius = radius;
    w->GLDSecOverPix = 1200;
    w->GLDRecompute();
    look();
  }
}

// The control-point window listing points at the lowest coordinates.
void fillControlPoints(QWidget* window, const Look& look) {
  auto* w = static_cast<QFSHOGEO*>(window);
  const MATMatrix kept = GEOPointSet;
  const int32_t points = GEOPointCount, bases = GEOBaseCount;
  for (int32_t i = 1; i <= 3; ++i)
    for (int32_t k = 2; k <= 5; ++k) GEOPointSet(i, k) = kGrey;
  GEOPointCount = GEOBaseCount = 3;
  w->GeoPasspointRefresh();
  look();
  GEOPointSet = kept;
  GEOPointCount = points;
  GEOBaseCount = bases;
  w->GeoPasspointRefresh();
}

// The main-parameter header dialog on the largest store with the most bands.
void fillMainHeader(QWidget* window, const Look& look) {
  auto* w = static_cast<QFDIAISC*>(window);
  const FIXHeader kept = RMHeader[0];
  RMHeader[0].ImgXXXX = {262144, 0};
  RMHeader[0].ImgYYYY = {262144, 0};
  RMHeader[0].ImgNofB = {32, 0};
  w->Form_Load();
  look();
  RMHeader[0] = kept;
}

// The options window with every option at its highest value.
void fillOptions(QWidget* window, const Look& look) {
  auto* w = static_cast<QFSHOOPT*>(window);
  std::vector<int32_t> kept;
  for (int k = 1; k <= OPTCount; ++k) kept.push_back(*OPTValue(k));
  for (int k = 1; k <= OPTCount; ++k) w->SetUpDownValue(k, QFSHOOPTOptions()[static_cast<size_t>(k - 1)].count);
  look();
  for (int k = 1; k <= OPTCount; ++k) w->SetUpDownValue(k, kept[static_cast<size_t>(k - 1)]);
}

// A parameter window whose fields follow its scroll bars: every bar at its
// minimum, then at its maximum, each running the window's own handlers.
void fillByScrollBars(QWidget* window, const Look& look) {
  const QList<QScrollBar*> bars = window->findChildren<QScrollBar*>();
  std::vector<int> kept;
  for (QScrollBar* b : bars) kept.push_back(b->value());
  for (const bool high : {false, true}) {
    for (QScrollBar* b : bars)
      if (b->isVisibleTo(window) && b->isEnabled()) b->setValue(high ? b->maximum() : b->minimum());
    look();
  }
  for (qsizetype i = 0; i < bars.size(); ++i) bars[i]->setValue(kept[static_cast<size_t>(i)]);
}

// The drawing palette shows the fields of the chosen tool: each tool's
// layout with its bars at their ends.
void fillPalette(QWidget* window, const Look& look) {
  for (int tool : {0, 2, 3, 8, 14, 22, 25, 37}) {
    static_cast<QFDIAPLT*>(window)->PlotTool_Click(tool);
    fillByScrollBars(window, look);
  }
}

// The script processor's input asking for a register's widest value.
void fillProcessorDialog(QWidget* window, const Look& look) {
  for (const double value : {-9.999999999999E+99, kSum, kGrey}) {
    static_cast<QFRTADIA*>(window)->Prepare(9999, "Anwenderprogramm", "input", "Mitteilung", "Symbolname", value);
    look();
  }
}

const std::map<std::string, Filler>& fillers() {
  static const std::map<std::string, Filler> f = {
      {"HF", fillMainWindow},
      {"QFDIALI4", [](QWidget* w, const Look& look) { fillNumberDialog(w, look, false); }},
      {"QFDIALD4", [](QWidget* w, const Look& look) { fillNumberDialog(w, look, true); }},
      {"QFSHOSTA", fillStatistics},
      {"QFDIARMN", fillRegisterPanel},
      {"QFDIAGSC", fillGeometryHeader},
      {"QFDIARSC", fillRadiometryHeader},
      {"QFDIAGLO", fillGlobe},
      {"QFSHOGEO", fillControlPoints},
      {"QFDIAISC", fillMainHeader},
      {"QFSHOOPT", fillOptions},
      {"QFRTADIA", fillProcessorDialog},
      {"QFDIABEZ", fillByScrollBars},
      {"QFDIAPLT", fillPalette},
      {"QFDIACCT", fillByScrollBars},
      {"QFDIAHLZ", fillByScrollBars},
      {"QFDIASPL", fillByScrollBars},
      {"QFSHODMP", fillDump},
  };
  return f;
}

// Windows with value fields whose loaded state already shows the widest
// values they can receive, and why.
const std::map<std::string, const char*> kLoadedStateIsWidest = {
    {"QFSHOTXT", "the font size: 4 to 16 points"},
    {"QFDIACSC", "the character counts of the comments: at most 128"},
    {"QFRTAHLT", "the run mode's name"},
    {"QFRTADEB", "the machine's state and the error code with its line, far narrower than their fields"},
};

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
  std::ostringstream cuts, overlaps;
  for (const WindowEntry& entry : WindowRegistry()) {
    SCOPED_TRACE(entry.name);
    QWidget* w = entry.load();
    ASSERT_NE(w, nullptr);
    if (w->objectName().isEmpty()) w->setObjectName(QString::fromStdString(entry.name));
    std::set<std::string> seen;  // one line per control and text
    auto look = [&] {
      for (const std::string& pair : window_values::overlappingFields(w))
        if (seen.insert(pair).second) overlaps << "\n  " << pair;
      for (const window_values::Cut& c : window_values::cutValues(w)) {
        if (!seen.insert(c.control + c.text).second) continue;
        cuts << "\n  " << c.control << " \"" << c.text << "\": " << c.need << " px in " << c.room << " px";
      }
    };
    const auto f = window_values::fillers().find(entry.name);
    if (f != window_values::fillers().end()) f->second(w, look);
    else look();
    // A window with value fields needs a filling or a reason why its loaded state suffices.
    bool fields = false;
    for (QLineEdit* e : w->findChildren<QLineEdit*>()) fields = fields || e->isVisibleTo(w);
    if (fields && f == window_values::fillers().end()) {
      EXPECT_TRUE(window_values::kLoadedStateIsWidest.count(entry.name)) << "value fields never filled";
    }
    entry.unload();
    flushDeletes();
    HFInstall(&hf);
  }
  EXPECT_EQ(cuts.str(), "") << "values cut off:" << cuts.str();
  EXPECT_EQ(overlaps.str(), "") << "value fields overlapping another control:" << overlaps.str();
}

TEST(ValueMeasure, AgreesWithWhatTheLineEditShows) {
  // At the width the measure asks for, the line edit shows all the ink it
  // shows when wide (it does not scroll the text); a few pixels narrower,
  // past the margins it may scroll into, ink is lost on one side.
  const auto inkColumns = [](QLineEdit& e) {
    QImage img(e.size(), QImage::Format_RGB32);
    img.fill(Qt::white);
    e.render(&img);
    int need = 0, room = 0;
    window_values::measureLineEdit(&e, need, room);
    const int frame = (e.width() - room) / 2 - 2;  // inside the frame, the margins included
    int columns = 0;
    for (int x = frame; x < img.width() - frame; ++x) {
      bool ink = false;
      for (int y = 4; y < img.height() - 4 && !ink; ++y) ink = qGray(img.pixel(x, y)) < 100;
      columns += ink ? 1 : 0;
    }
    return columns;
  };
  for (const char* text : {"-687126047883264,00", "68719476736", "-1,234567E-38", "7"}) {
    for (const Qt::Alignment alignment : {Qt::AlignLeft, Qt::AlignRight}) {
      SCOPED_TRACE(std::string(text) + (alignment == Qt::AlignLeft ? " left" : " right"));
      QLineEdit e;
      e.setAlignment(alignment);
      e.setText(QString::fromUtf8(text));
      e.resize(400, 24);
      const int whole = inkColumns(e);
      int need = 0, room = 0;
      window_values::measureLineEdit(&e, need, room);
      const int frame = e.width() - room;  // what the edit keeps beside its room
      e.resize(need + frame, 24);
      e.setText(QString::fromUtf8(text));  // the cursor at the end, as a program write leaves it
      EXPECT_EQ(inkColumns(e), whole);
      EXPECT_TRUE(window_values::cutValues(&e).empty());
      e.resize(need + frame - 6, 24);
      e.setText(QString());
      e.setText(QString::fromUtf8(text));
      EXPECT_LT(inkColumns(e), whole);
    }
  }
}
