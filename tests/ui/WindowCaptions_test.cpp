// Every window of the registry, loaded on the offscreen screen at 96 dpi in
// the program's font: the caption of every shown label, button, check box and
// option button fits the room its control draws it in. A control that cannot
// grow within its window stands in the table of exceptions with its reason,
// and its tooltip shows the whole caption.
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextDocument>
#include <QTextOption>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <utility>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "core/QMSQUEEZ.h"
#include "fixlib/FIXLIB.h"
#include "menus/HF_menuextras.h"
#include "menus/HF_menus.h"
#include "menus/HF_menus_internal.h"
#include "menus/QRLENUES.h"
#include "menus/QRLENUES_custom.h"
#include "platform/headless/gtest.h"
#include "platform/qt/appsetup.h"
#include "tests/qt_print.h"
#include "tests/ui/QFDIAL_testutil.h"
#include "ui/QFDIAL4.h"
#include "ui/QFDIALD4.h"
#include "ui/QFDIALI4.h"
#include "ui/WindowRegistry.h"

// A named namespace around the whole file: the unity build joins it with
// others, and its tests must not derive from a type of an anonymous one.
namespace window_captions {

// A caption too wide (or, wrapped, too tall) for its control.
struct Clip {
  std::string control;  // window/objectName[Index]
  std::string caption;  // as shown
  int need = 0, room = 0;
  bool tooltipShowsCaption = false;
};

// Controls whose caption may be cut because the control cannot grow within
// its window: "window/control" (with "(Index)" for an array element) and the
// reason. Each needs a tooltip with its whole caption. None at present: at
// the program's font every caption of every registered window fits.
struct Exception {
  std::string control;
  std::string reason;
};
const std::vector<Exception> kExceptions = {};

std::string controlName(const QWidget* window, const QWidget* c) {
  std::string n = window->objectName().toStdString() + "/" + c->objectName().toStdString();
  const QVariant index = c->property("Index");
  if (index.isValid()) n += "(" + std::to_string(index.toInt()) + ")";
  return n;
}

// The text as drawn: "&&" is "&", a single "&" marks the mnemonic.
QString withoutMnemonic(const QString& text) {
  QString t;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == QChar('&') && i + 1 < text.size()) ++i;
    t += text[i];
  }
  return t;
}

// Room and need of a label; need <= room when it fits.
void measureLabel(const QLabel* l, int& need, int& room, bool& tooTall) {
  const QFontMetrics fm(l->font());
  const int m = l->margin();
  QRect cr = l->contentsRect().adjusted(m, m, -m, -m);
  int indent = l->indent();
  if (indent < 0 && l->frameWidth() > 0) indent = fm.horizontalAdvance(QChar('x')) / 2;
  if (indent > 0) cr.setWidth(cr.width() - indent);
  room = cr.width();
  tooTall = false;
  const bool rich = l->textFormat() == Qt::RichText ||
                    (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text()));
  if (rich) {
    QTextDocument doc;
    doc.setDefaultFont(l->font());
    doc.setDocumentMargin(0);
    doc.setHtml(l->text());
    if (l->wordWrap()) {
      doc.setTextWidth(room);
      need = int(std::ceil(doc.idealWidth()));
      tooTall = doc.size().height() > cr.height();
    } else {
      need = int(std::ceil(doc.idealWidth()));
    }
    return;
  }
  const int flags = l->buddy() ? Qt::TextShowMnemonic : 0;
  if (dynamic_cast<const QFDIALExplanation*>(l)) {
    // The number dialogs' explanation also breaks a word wider than its room.
    QImage device(1, 1, QImage::Format_ARGB32);
    QPainter p(&device);
    p.setFont(l->font());
    QTextOption option(l->alignment());
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    const QRectF r = p.boundingRect(QRectF(cr), l->text(), option);
    need = int(std::ceil(r.width()));
    tooTall = int(std::ceil(r.height())) > cr.height();
    return;
  }
  if (l->wordWrap()) {
    const QRect r = fm.boundingRect(cr, flags | Qt::TextWordWrap | int(l->alignment()), l->text());
    need = r.width();
    tooTall = r.height() > cr.height();
  } else {
    need = fm.size(flags, l->text()).width();
  }
}

// Room and need of a button's caption, in the rectangle the style draws it in.
void measureButton(const QAbstractButton* b, int& need, int& room) {
  QStyleOptionButton opt;
  opt.initFrom(b);
  opt.text = b->text();
  opt.icon = b->icon();
  opt.iconSize = b->iconSize();
  QStyle::SubElement contents = QStyle::SE_PushButtonContents;
  if (qobject_cast<const QCheckBox*>(b)) contents = QStyle::SE_CheckBoxContents;
  if (qobject_cast<const QRadioButton*>(b)) contents = QStyle::SE_RadioButtonContents;
  if (auto* p = qobject_cast<const QPushButton*>(b)) {
    if (p->isDefault()) opt.features |= QStyleOptionButton::DefaultButton;
    if (p->autoDefault()) opt.features |= QStyleOptionButton::AutoDefaultButton;
    if (p->isFlat()) opt.features |= QStyleOptionButton::Flat;
  }
  QRect r = b->style()->subElementRect(contents, &opt, b);
  if (qobject_cast<const QToolButton*>(b)) {
    const int margin = b->style()->pixelMetric(QStyle::PM_ButtonMargin, &opt, b);
    r = b->rect().adjusted(margin / 2, 0, -margin / 2, 0);
  }
  if (!b->icon().isNull()) r.setWidth(r.width() - b->iconSize().width() - 4);
  room = r.width();
  need = QFontMetrics(b->font()).size(Qt::TextShowMnemonic, b->text()).width();
}

// Every shown captioned control of the window whose caption does not fit.
std::vector<Clip> clippedCaptions(QWidget* window) {
  std::vector<Clip> out;
  for (QWidget* c : window->findChildren<QWidget*>()) {
    if (!c->isVisibleTo(window) || c->window() != window) continue;
    int need = 0, room = 0;
    bool tooTall = false;
    QString caption;
    if (auto* l = qobject_cast<QLabel*>(c)) {
      if (l->text().isEmpty()) continue;
      caption = l->buddy() ? withoutMnemonic(l->text()) : l->text();
      measureLabel(l, need, room, tooTall);
    } else if (auto* b = qobject_cast<QAbstractButton*>(c)) {
      if (b->text().isEmpty()) continue;
      if (auto* t = qobject_cast<QToolButton*>(b); t && t->toolButtonStyle() == Qt::ToolButtonIconOnly) continue;
      caption = withoutMnemonic(b->text());
      measureButton(b, need, room);
    } else {
      continue;
    }
    if (need <= room && !tooTall) continue;
    out.push_back({controlName(window, c), caption.toStdString(), need, room,
                   c->toolTip().contains(caption)});
  }
  return out;
}

// Every shown control of the window (a widget of the program's, named, not
// Qt's own parts and not content scrolled inside a view) that reaches past the
// window's client area, with its rectangle in window coordinates.
struct Overhang {
  std::string control;
  QRect rect;
};
// The smallest screen the windows' designs are laid out for.
const QSize kDesignScreen(1280, 1024);

std::vector<Overhang> controlsPastTheEdge(QWidget* window) {
  std::vector<Overhang> out;
  const QRect client = window->rect();
  for (QWidget* c : window->findChildren<QWidget*>()) {
    if (!c->isVisibleTo(window) || c->window() != window) continue;
    if (c->objectName().isEmpty() || c->objectName().startsWith(QStringLiteral("qt_"))) continue;
    bool scrolled = false;
    for (QWidget* p = c->parentWidget(); p && p != window; p = p->parentWidget())
      if (auto* area = qobject_cast<QAbstractScrollArea*>(p->parentWidget()); area && area->viewport() == p)
        scrolled = true;
    if (scrolled) continue;
    const QRect r(c->mapTo(window, QPoint(0, 0)), c->size());
    if (!client.contains(r)) out.push_back({controlName(window, c), r});
  }
  return out;
}

const Exception* exceptionFor(const std::string& control) {
  for (const Exception& e : kExceptions)
    if (control == e.control) return &e;
  return nullptr;
}

class WindowCaptions : public platform::headless::HeadlessTest {
 protected:
  void SetUp() override {
    HFInstall(&hf);
    ASSERT_TRUE(DINIInitGlobals());
  }
  void TearDown() override { HFInstall(nullptr); }
  static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  HFHeadless hf;
};


TEST_F(WindowCaptions, EveryCaptionOfEveryWindowFitsItsControl) {
  const QFont app = QApplication::font();
  ASSERT_EQ(QFontInfo(app).family(), platform::qt::kAppFontFamily);
  ASSERT_EQ(app.pointSize(), platform::qt::kAppFontPointSize);

  std::set<std::string> names;
  std::ostringstream clipping, stale;
  std::set<std::string> clipped;
  for (const WindowEntry& entry : WindowRegistry()) {
    SCOPED_TRACE(entry.name);
    EXPECT_TRUE(names.insert(entry.name).second) << "twice in the registry";
    QWidget* w = entry.load();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->logicalDpiX(), 96);
    if (w->objectName().isEmpty()) w->setObjectName(QString::fromStdString(entry.name));
    std::set<std::string> seen;  // one line per control and caption
    auto look = [&] {
      for (const Clip& c : clippedCaptions(w)) {
        if (!seen.insert(c.control + c.caption).second) continue;
        clipped.insert(c.control);
        const Exception* e = exceptionFor(c.control);
        if (!e)
          clipping << "\n  " << c.control << " \"" << c.caption << "\": " << c.need << " px in " << c.room << " px";
        else
          EXPECT_TRUE(c.tooltipShowsCaption)
              << c.control << " (" << e->reason << ") needs a tooltip with \"" << c.caption << "\"";
      }
    };
    look();
    if (entry.states) entry.states(w, look);
    entry.unload();
    flushDeletes();
    HFInstall(&hf);
  }
  for (const Exception& e : kExceptions)
    if (!clipped.count(e.control)) stale << "\n  " << e.control;
  EXPECT_EQ(clipping.str(), "") << "captions cut off:" << clipping.str();
  EXPECT_EQ(stale.str(), "") << "exceptions that no longer clip:" << stale.str();
  for (const char* name : {"HF", "QFINIT", "QFSHOOPT", "QFSHOTXT", "QFDIALI4", "QFDIALD4", "QFPRINTE"})
    EXPECT_TRUE(names.count(name)) << name << " missing from the registry";
}

TEST_F(WindowCaptions, EveryControlOfEveryWindowLiesInsideItsWindow) {
  std::ostringstream past;
  for (const WindowEntry& entry : WindowRegistry()) {
    SCOPED_TRACE(entry.name);
    QWidget* w = entry.load();
    ASSERT_NE(w, nullptr);
    if (w->objectName().isEmpty()) w->setObjectName(QString::fromStdString(entry.name));
    // The main window, which the program maximises, is looked at in the
    // smallest screen its design is laid out for; every other window at the
    // size it opens with.
    if (qobject_cast<QMainWindow*>(w)) {
      w->resize(kDesignScreen);
      QCoreApplication::processEvents();
    }
    std::set<std::string> seen;
    auto look = [&] {
      for (const Overhang& o : controlsPastTheEdge(w)) {
        if (!seen.insert(o.control).second) continue;
        past << "\n  " << o.control << " at " << o.rect.x() << ", " << o.rect.y() << " size " << o.rect.width()
             << " x " << o.rect.height() << " in " << w->width() << " x " << w->height();
      }
    };
    look();
    if (entry.states) entry.states(w, look);
    entry.unload();
    flushDeletes();
    HFInstall(&hf);
  }
  EXPECT_EQ(past.str(), "") << "controls past their window's edge:" << past.str();
}

TEST(ControlEdge, FindsControlsPastEachEdgeAndSkipsScrolledContent) {
  const struct {
    QRect rect;
    bool past;
  } cases[] = {{{10, 10, 80, 20}, false}, {{0, 0, 200, 100}, false}, {{130, 10, 80, 20}, true},
               {{10, 90, 80, 20}, true},  {{-1, 10, 80, 20}, true},  {{10, -5, 80, 20}, true}};
  for (const auto& c : cases) {
    QWidget window;
    window.setObjectName("W");
    window.resize(200, 100);
    auto* b = new QPushButton(QStringLiteral("OK"), &window);
    b->setObjectName("B");
    b->setGeometry(c.rect);
    auto* unnamed = new QWidget(&window);  // a part of Qt's: not looked at
    unnamed->setGeometry(150, 80, 100, 100);
    const std::vector<Overhang> found = controlsPastTheEdge(&window);
    ASSERT_EQ(found.size(), c.past ? 1u : 0u) << c.rect.x() << ", " << c.rect.y();
    if (c.past) {
      EXPECT_EQ(found[0].control, "W/B");
    }
  }
  // A control nested in a frame counts in window coordinates; content of a
  // scroll area's view may be larger than the view.
  QWidget window;
  window.setObjectName("W");
  window.resize(200, 100);
  auto* frame = new QWidget(&window);
  frame->setObjectName("F");
  frame->setGeometry(100, 0, 100, 100);
  auto* inner = new QLabel(QStringLiteral("x"), frame);
  inner->setObjectName("L");
  inner->setGeometry(50, 10, 60, 20);
  auto* area = new QScrollArea(&window);
  area->setObjectName("S");
  area->setGeometry(0, 0, 90, 90);
  auto* content = new QWidget;
  content->setObjectName("C");
  content->resize(500, 500);
  area->setWidget(content);
  const std::vector<Overhang> found = controlsPastTheEdge(&window);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].control, "W/L");
  EXPECT_EQ(found[0].rect, QRect(150, 10, 60, 20));
}

TEST(CaptionMeasure, FindsCutCaptionsOfEveryKindOfControl) {
  // Each control at a width that cuts its caption and at one that holds it.
  struct Case {
    const char* kind;
    const char* caption;
    int narrow, wide;
  };
  const Case cases[] = {{"label", "Maximale Bittiefe für Export", 100, 200},
                        {"button", "&Abbrechen", 40, 90},
                        {"check", "Schreibgeschützt öffnen", 80, 180},
                        {"option", "Bikubisch gleichabständig", 80, 200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    for (int width : {c.narrow, c.wide}) {
      QWidget window;
      window.setObjectName("W");
      QWidget* w = nullptr;
      const QString caption = QString::fromUtf8(c.caption);
      if (std::string(c.kind) == "label") w = new QLabel(caption, &window);
      if (std::string(c.kind) == "button") w = new QPushButton(caption, &window);
      if (std::string(c.kind) == "check") w = new QCheckBox(caption, &window);
      if (std::string(c.kind) == "option") w = new QRadioButton(caption, &window);
      w->setObjectName("C");
      w->setGeometry(0, 0, width, 20);
      const std::vector<Clip> clips = clippedCaptions(&window);
      ASSERT_EQ(clips.size(), width == c.narrow ? 1u : 0u) << width;
      if (!clips.empty()) {
        EXPECT_EQ(clips[0].control, "W/C");
        EXPECT_EQ(clips[0].caption, std::string(c.caption[0] == '&' ? c.caption + 1 : c.caption));
        EXPECT_GT(clips[0].need, clips[0].room);
      }
    }
  }
  // A wrapped label is cut when its lines need more height than it has; a
  // hidden control is not looked at.
  QWidget window;
  auto* wrapped = new QLabel(QString("Punktweise: Gradient im Punkt ist oberer (rechter) Nachbar minus unterer (linker) Nachbar."), &window);
  wrapped->setWordWrap(true);
  wrapped->setGeometry(0, 0, 200, 14);
  auto* hidden = new QLabel(QString("Geometrie-Interpolationsart"), &window);
  hidden->setGeometry(0, 20, 20, 14);
  hidden->hide();
  EXPECT_EQ(clippedCaptions(&window).size(), 1u);
  wrapped->setGeometry(0, 0, 200, 80);
  EXPECT_EQ(clippedCaptions(&window).size(), 0u);
}

// Every pair of shown controls of the window that overlap (the window's own
// direct children; the up-down pairs' arrows lie inside their pair).
std::vector<std::string> overlappingControls(QWidget* window) {
  std::vector<std::string> out;
  const QList<QWidget*> c = window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  for (qsizetype i = 0; i < c.size(); ++i)
    for (qsizetype j = i + 1; j < c.size(); ++j) {
      if (!c[i]->isVisibleTo(window) || !c[j]->isVisibleTo(window) || c[i]->isWindow() || c[j]->isWindow()) continue;
      if (c[i]->geometry().intersects(c[j]->geometry()))
        out.push_back(controlName(window, c[i]) + " and " + controlName(window, c[j]));
    }
  return out;
}

// What a number dialog shows of one call, cut captions, controls past the
// edge and overlaps, one line each; empty when everything shows whole.
std::string numberDialogFaults(bool real, const HFParamDialog& call) {
  QFDIALNumberForm* f = real ? static_cast<QFDIALNumberForm*>(QFDIALD4Form.get()) : QFDIALI4Form.get();
  QFDIALFill(f, real ? QFDIALD4Members : QFDIALI4Members, call, !real);
  std::set<std::string> lines;  // one line per fault, however often it is seen
  auto look = [&] {
    for (const Clip& c : clippedCaptions(f))
      lines.insert("cut: " + c.control + " \"" + c.caption + "\": " + std::to_string(c.need) + " px in " +
                   std::to_string(c.room) + " px");
    for (const Overhang& o : controlsPastTheEdge(f))
      lines.insert("past the edge: " + o.control + " at " + std::to_string(o.rect.x()) + ", " +
                   std::to_string(o.rect.y()));
    for (const std::string& pair : overlappingControls(f)) lines.insert("overlap: " + pair);
  };
  look();
  f->Form_Activate();  // the set-up empties the labels of rows not in use
  look();
  for (int k = 1; k <= 4; ++k)  // never shortened
    if (f->Text[k]->isVisibleTo(f) && f->Txt[k]->text().toStdString() != call.label[size_t(k - 1)])
      lines.insert("label " + std::to_string(k) + " changed: " + f->Txt[k]->text().toStdString());
  if (real) QFDIALD4Form.unload();
  else QFDIALI4Form.unload();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  std::string out;
  for (const std::string& l : lines) out += "\n    " + l;
  return out;
}

// Every number-dialog call that the menu items make, gathered by choosing
// each item of the main window's menu tree through its handler, with the
// accumulator in each colour model, every dialog confirmed as shown so a
// command goes on to its next dialog, every file dialog and message box
// dismissed and every command bound to nothing.
std::vector<std::pair<HFParamDialog, bool>> menuNumberDialogCalls(HFHeadless& hf, platform::headless::Headless& h) {
  h.setFailureHandler([](const std::string&) {});
  // The menu units' own bodies; the windows' bodies and the statistics
  // window (which a loaded main window may have left bound) stay unbound:
  // their windows are not the number dialogs.
  const auto savedBodies = HFMenuBodies;
  const auto savedStatisticsHook = QFSHOSTAShowHook;
  QFSHOSTAShowHook = nullptr;
  for (HFMenuBodyEntry& e : HFMenuBodies) e.indexed = {}, e.plain = {};
  QRLENUESInstall();
  QRLENUESCustomInstall();
  HFMenuExtrasInstall();
  for (const CMDEntry& e : CMDTable) CMDBind(e.Key, [](CMDParams&) {});
  QMainWindow host;
  host.setCentralWidget(new QWidget(&host));
  HFBuildMenus(host);

  const FIXHeader keptHeader = RMHeader[0];
  for (const auto& [bands, model] : {std::pair<uint8_t, const char*>{1, "MONO"}, {3, "RGB"}, {4, "CMYK"}}) {
    uint8_t nob = bands;
    int32_t x = 8, y = 8;
    FIXHdrInit(RMHeader[0], x, y, nob, 1, "BYTE");
    RMHeader[0].RadMode = model;
    FIXMatClear(RMHeader[0], RMMat[0], FixBandValues());
    for (const HFMenuRow& r : HFMenuTree()) {
      if (r.submenu() || r.separator() || std::string_view(r.name) == "mnuDateiExit") continue;
      const HFMenuHandler* handler = HFMenuHandlerOf(r.name);
      if (!handler) continue;
      // Each item from an unchanged accumulator and no command running.
      GLBPixelsChanged = GLBHeaderChanged = 0;
      GLBNoUndoCount = 0;
      GLBProcessFlag = 0;
      hf.paramDialogAnswers.assign(8, {false, std::nullopt});
      if (handler->indexed) handler->indexed(r.index);
      else handler->plain();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }
  hf.paramDialogAnswers.clear();
  RMHeader[0] = keptHeader;
  FIXMatClear(RMHeader[0], RMMat[0], FixBandValues());
  GLBProcessFlag = 0;
  EXPECT_TRUE(DINIInitGlobals());  // whatever the items changed of the program's state
  CMDUnbindAll();
  HFMenuBodies = savedBodies;
  QFSHOSTAShowHook = savedStatisticsHook;
  HFInstall(&hf);

  std::vector<std::pair<HFParamDialog, bool>> calls;
  std::set<std::string> seen;
  for (const auto& [call, real] : hf.paramDialogs) {
    std::string key = std::to_string(real) + call.caption + "\n" + call.text;
    for (const std::string& l : call.label) key += "\n" + l;
    if (seen.insert(key).second) calls.emplace_back(call, real);
  }
  return calls;
}

TEST_F(WindowCaptions, NumberDialogsShowTheCaptionsOfEveryMenuCommandWhole) {
  const auto calls = menuNumberDialogCalls(hf, *h);
  // The walk reaches the commands: among them the shadings whose labels
  // are wider than the design's label column.
  std::set<std::string> captions;
  for (const auto& [call, real] : calls) captions.insert(call.caption);
  for (const char* c : {"Farb-Schräglichtschummerung", "Farb-Kombinationsschummerung, Dialog 1/2",
                        "Luftperspektive/Kontraständerung, linear", "Luftperspektive/Kontraständerung, logarithmisch",
                        "Bildauflösung umstellen", "Lambert-Beleuchtung"})
    EXPECT_TRUE(captions.count(c)) << c << " not reached";
  EXPECT_GT(calls.size(), 60u);
  // Each call in both dialogs: the one the command opens and its twin.
  std::ostringstream faults;
  for (const auto& [call, real] : calls)
    for (const bool dialogReal : {real, !real})
      if (const std::string f = numberDialogFaults(dialogReal, call); !f.empty())
        faults << "\n  " << (dialogReal ? "QFDIALD4" : "QFDIALI4") << " [" << call.caption << "]" << f;
  EXPECT_EQ(faults.str(), "") << "number dialogs that do not show their captions whole:" << faults.str();
}

TEST_F(WindowCaptions, NumberDialogsGrowForLabelsAndTextsBeyondTheirDesign) {
  // Labels far wider than the label column and an explanation of several
  // lines: the column and the explanation grow, the rest follows, and the
  // window stays as it was designed for short captions.
  using qfdial_test::Row;
  std::string longText;
  for (int i = 0; i < 8; ++i) longText += "Eine lange Erklärung, die mehr als zwei Zeilen braucht. ";
  const std::vector<Row> longRows = {{"Exposition (Grad: 0 ... 90=O ... 360=N), von Norden im Uhrzeigersinn", 0, 360, 315},
                                     {"Divergenz", 0, 90, 30},
                                     {"Hintergrund- od. Papiergrauwert pg", -256, 256, 0},
                                     {"Ausgabemodus (0=Grau, 1=Farbe)", 0, 1, 0}};
  const std::vector<Row> shortRows = {{"Kontrast", 0, 10, 1}};
  for (bool real : {true, false}) {
    SCOPED_TRACE(real ? "QFDIALD4" : "QFDIALI4");
    auto size = [&](const std::vector<Row>& rows, const std::string& text) {
      QFDIALNumberForm* f = real ? static_cast<QFDIALNumberForm*>(QFDIALD4Form.get()) : QFDIALI4Form.get();
      const QSize design = f->size();
      QFDIALFill(f, real ? QFDIALD4Members : QFDIALI4Members, qfdial_test::makeCall(rows, text), true);
      const QSize filled = f->size();
      if (real) QFDIALD4Form.unload();
      else QFDIALI4Form.unload();
      flushDeletes();
      return std::pair{design, filled};
    };
    const auto [design, small] = size(shortRows, "Text");
    EXPECT_EQ(small, design);
    const auto [design2, large] = size(longRows, longText);
    EXPECT_GT(large.width(), design2.width());
    EXPECT_GT(large.height(), design2.height());
    EXPECT_EQ(numberDialogFaults(real, qfdial_test::makeCall(longRows, longText)), "");
    EXPECT_EQ(numberDialogFaults(real, qfdial_test::makeCall(shortRows, "Text")), "");
  }
}

// A file name of 131 characters without a blank or a slash, as the terrain
// imports show it in their explanation; it ends in what tells files apart.
std::string longFileName() {
  const std::string tail = "_Version_2026_12_13.dt1";
  std::string name = "Gelaendemodell";
  while (name.size() < 131) name += "_Kachelverbund_Alpenvorland_Nord";
  name = name.substr(0, 131 - tail.size()) + tail;
  return name;
}

TEST_F(WindowCaptions, NumberDialogsBreakAWordWiderThanTheirExplanation) {
  const std::string name = longFileName();
  ASSERT_EQ(name.size(), 131u);
  ASSERT_EQ(name.find_first_of(" /"), std::string::npos);
  using qfdial_test::Row;
  const std::vector<Row> rows = {{"Geogr. Länge SW-Bildecke", -180, 180, 8}, {"Geogr. Breite SW-Bildecke", -90, 90, 47}};
  for (bool real : {true, false})
    for (const std::string& text : {"Dateiname: /daten/dted/" + name, "Dateiname: " + name, name + " " + name}) {
      SCOPED_TRACE(std::string(real ? "QFDIALD4 " : "QFDIALI4 ") + text);
      EXPECT_EQ(numberDialogFaults(real, qfdial_test::makeCall(rows, text)), "");
      // The lines as the explanation draws them: each within the label, the
      // label within the window, and the last one ends with the name's end.
      QFDIALNumberForm* f = real ? static_cast<QFDIALNumberForm*>(QFDIALD4Form.get()) : QFDIALI4Form.get();
      QFDIALFill(f, real ? QFDIALD4Members : QFDIALI4Members, qfdial_test::makeCall(rows, text), !real);
      const QFDIALExplanation* e = f->Dialogtext;
      const QStringList lines = e->Lines(e->width());
      ASSERT_GE(lines.size(), 2);
      EXPECT_TRUE(lines.back().endsWith(QStringLiteral("13.dt1"))) << lines.back().toStdString();
      EXPECT_EQ(lines.join(QString()).remove(QChar(' ')), QString::fromStdString(text).remove(QChar(' ')));
      const QFontMetrics fm(e->font());
      for (const QString& line : lines)
        EXPECT_LE(fm.horizontalAdvance(line.trimmed()), e->width()) << line.toStdString();
      EXPECT_GE(e->height(), e->TextHeight(e->width()));
      EXPECT_TRUE(f->rect().contains(e->geometry()));
      if (real) QFDIALD4Form.unload();
      else QFDIALI4Form.unload();
      flushDeletes();
    }
}

}  // namespace window_captions
