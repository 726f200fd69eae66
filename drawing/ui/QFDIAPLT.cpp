/*
 * Builds the drawing-tool palette, a tool window of the main window, from a fixed table of
 * buttons, captions, value boxes, four sliders and ten previous-colour buttons. The widgets hold
 * no state of their own: render copies the engine's PLTPalette view into them. Every click, slider
 * move and key goes to the engine's global procedure of the same name. Those calls run inside
 * pltTrap, which reports a thrown fault instead of letting it leave the Qt event. QFDIAPLTInstall
 * points the engine's window hooks at the form holder, so the engine decides when the palette is
 * loaded, shown, rendered, hidden or unloaded.
 */
#include "drawing/ui/QFDIAPLT.h"

#include <QApplication>
#include <QCloseEvent>
#include <QColor>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QToolButton>

#include "core/HP.h"
#include "drawing/QFDIAPLT_palette.h"
#include "platform/qt/keymap.h"

using forms::makeControl;
using forms::qs;
using forms::twRect;

namespace {

// index is both the key in PlotTool and the number passed to PlotTool_Click; left and top are in
// twips.
struct PltButton {
  int index;
  int left, top;
  const char* tip;
  const char* mark;  // the few letters the button's image shows
};

// Tool buttons (row 60) and the command buttons, as designed.
const std::vector<PltButton>& pltButtons() {
  // Some entries share a place, such as 332 and 343 or 333 and 344; which one is seen is left to
  // the visibility that render sets. Entries with an empty mark are the black and white colour
  // faces.
  static const std::vector<PltButton> kButtons = {
      {0, 60, 60, "Werkzeug ausschalten", "Az"},
      {1, 360, 60, "Zeigerwerkzeug", "Zg"},
      {2, 660, 60, "Pipette", "Pi"},
      {3, 960, 60, "Punktstift", "Pt"},
      {4, 1260, 60, "Punktwolkenstift", "Pw"},
      {5, 1560, 60, "Linienstift", "Li"},
      {6, 1860, 60, "Polylinienstift", "PL"},
      {7, 2160, 60, "Umrisslinienstift", "UL"},
      {8, 2460, 60, "Bézierstift", "Bz"},
      {9, 2760, 60, "Polybézierstift", "PB"},
      {10, 3060, 60, "Umrissbézierstift", "UB"},
      {12, 3360, 60, "Freihandstift", "Fh"},
      {14, 3660, 60, "Rechteckstift", "Re"},
      {15, 3960, 60, "Kreisstift", "Kr"},
      {16, 4260, 60, "Ellipsenstift", "El"},
      {19, 4560, 60, "Füllwerkzeug", "Fü"},
      {22, 4860, 60, "Pixeltextstift", "Tx"},
      {23, 5160, 60, "Pixelsignaturstift", "Sg"},
      {25, 5460, 60, "Punktsignaturstempel", "St"},
      {37, 5760, 60, "Punktpinsel", "pp"},
      {38, 6060, 60, "Punktwolkenpinsel", "pw"},
      {49, 6360, 60, "Kopierpinsel", "kp"},
      {59, 6660, 60, "Bildkopierpinsel", "bk"},
      {61, 6960, 60, "Weichzeichner", "wz"},
      {117, 7260, 60, "Dumpwerkzeug", "Du"},
      {118, 7560, 60, "Editwerkzeug", "Ed"},
      {998, 8160, 60, "Rückgängig", "<-"},
      {999, 8460, 60, "Einbrennen", "!!"},
      {221, 3960, 780, "Kreis/Rechteck leer einstellen", "o"},
      {222, 4260, 780, "Kreis/Rechteck gefüllt einstellen", "●"},
      {325, 4560, 780, "Textwerkzeug einstellen", "T"},
      {328, 4860, 780, "Bézierkurve einstellen", "~"},
      {330, 5160, 780, "Punktsignaturstempelparameter", "P"},
      {331, 5460, 780, "Sekundäroperand laden", "L"},
      {332, 5760, 780, "Tertiäroperand laden", "R"},
      {343, 5760, 780, "Füllgrenzfarbe numerisch einstellen", "#"},
      {333, 6060, 780, "Punktsignatur neu initialisieren", "I"},
      {344, 6060, 780, "Füllgrenzzusatzfarbe numerisch einstellen", "#+"},
      {334, 6360, 780, "Füllgrenzfarbe schwarz", ""},
      {336, 6660, 780, "Füllgrenzfarbe weiß", ""},
      {219, 7560, 780, "Quadratische Pinselspitze", "■"},
      {220, 7860, 780, "Runde Pinselspitze", "●"},
      {880, 8160, 780, "Laufenden Plotbefehl per X-Interrupt abbrechen", "X"},
      {881, 8460, 780, "Hilfe", "?"},
      {310, 2460, 1140, "Zeichenfarbkasten", "F"},
      {323, 2760, 1140, "Zeichenfarbe numerisch einstellen", "#"},
      {324, 3060, 1140, "Zeichensonderfarbe numerisch einstellen", "#+"},
      {304, 3360, 1140, "Zeichenfarbe schwarz", ""},
      {306, 3660, 1140, "Zeichenfarbe weiß", ""},
      {308, 3960, 1140, "Zeichenfarbe »Leer«", "∅"},
      {326, 8160, 1140, "Stift-Parameterwahl", "S"},
      {327, 8460, 1140, "Pinsel-Parameterwahl", "P"},
  };
  return kButtons;
}

// A button image: the mark on a plain or a selected ground.
QPixmap pltImage(const char* mark, bool selected) {
  // The selected image has a dark blue ground with white letters; the plain one is transparent
  // with black letters, in a 9-pixel font.
  QPixmap pm(16, 16);
  pm.fill(selected ? QColor(40, 70, 150) : QColor(0, 0, 0, 0));
  QPainter p(&pm);
  QFont f = p.font();
  f.setPixelSize(9);
  p.setFont(f);
  p.setPen(selected ? Qt::white : Qt::black);
  p.drawText(pm.rect(), Qt::AlignCenter, QString::fromUtf8(mark));
  return pm;
}

// Reads the value with red in the low byte: 0x0000FF gives red and 0xFF0000 gives blue.
QColor pltScreen(int32_t rgb) { return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF); }

void pltFace(QWidget* w, int32_t rgb) {
  QPalette pal = w->palette();
  pal.setColor(QPalette::Window, pltScreen(rgb));
  pal.setColor(QPalette::Button, pltScreen(rgb));
  // Without auto-fill the widget would not paint its palette's window colour.
  w->setAutoFillBackground(true);
  w->setPalette(pal);
}

// Faults of a palette procedure are reported like those of any other window.
template <class F>
void pltTrap(F&& f) {
  // Catches every exception, then calls HPCatchFault, HPErrorReport under the name "QFDIAPLT" and
  // HPClearFault in that order.
  try {
    f();
  } catch (...) {
    HPCatchFault();
    HPErrorReport(std::string("QFDIAPLT"));
    HPClearFault();
  }
}

// The main window, which owns the palette.
QWidget* pltMainWindow() {
  // Finds the top-level widget named "HF"; when there is none, the palette gets no parent.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String("HF")) return w;
  return nullptr;
}

}  // namespace

QFDIAPLT::QFDIAPLT() : QWidget(pltMainWindow(), Qt::Tool) {
  setObjectName("QFDIAPLT");
  build();
}

QFDIAPLT::~QFDIAPLT() = default;

void QFDIAPLT::build() {
  setWindowTitle(QStringLiteral("Zeichenwerkzeuge"));
  setFixedSize(forms::tw(8835), forms::tw(1500));
  // Creates one tool button per table entry, keyed by its index, with its click bound to that
  // index.
  for (const PltButton& b : pltButtons()) {
    auto* t = makeControl<QToolButton>(this, "PlotTool", b.index);
    t->setGeometry(twRect(b.left, b.top, 312, 312));
    t->setToolTip(qs(b.tip));
    t->setIcon(QIcon(pltImage(b.mark, false)));
    t->setIconSize(QSize(16, 16));
    t->setFocusPolicy(Qt::NoFocus);
    const int index = b.index;
    connect(t, &QToolButton::clicked, this, [this, index] { PlotTool_Click(index); });
    PlotTool[b.index] = t;
  }
  // The four colour buttons get fixed faces instead of a mark.
  for (int black : {304, 334}) pltFace(PlotTool[black], 0x000000);
  for (int white : {306, 336}) pltFace(PlotTool[white], 0xFFFFFF);

  TxtToolNote = makeControl<QPlainTextEdit>(this, "TxtToolNote");
  TxtToolNote->setGeometry(twRect(60, 420, 2352, 672));
  TxtToolNote->setToolTip(QStringLiteral("Erläuterungen zum aktuellen Werkzeug"));
  TxtToolNote->setReadOnly(true);

  const auto caption = [this](const char* name, const char* text, int left, int top, int width) {
    auto* l = makeControl<QLabel>(this, name);
    l->setText(qs(text));
    l->setGeometry(twRect(left, top, width, 225));
    return l;
  };
  TxtPenSize = caption("TxtPenSize", "Stiftbreite", 2460, 540, 1000);
  TxtBrushSize = caption("TxtBrushSize", "Pinselbreite", 2460, 540, 1000);
  TxtBrushStrength = caption("TxtBrushStrength", "Pinselschärfe", 4020, 540, 1240);
  TxtBrushOpacity = caption("TxtBrushOpacity", "Pinseldeckung", 5760, 540, 1240);
  TxtFillBorderColor = caption("TxtFillBorderColor", "Füllgrenzfarbe", 5760, 540, 1240);
  Label2 = caption("Label2", "Zeichenfarbe", 2460, 900, 1400);

  // Value boxes are read-only; only render writes their text.
  const auto valueBox = [this](const char* name, const char* tip, int left, int width) {
    auto* e = makeControl<QLineEdit>(this, name);
    e->setGeometry(twRect(left, 480, width, 285));
    e->setToolTip(qs(tip));
    e->setReadOnly(true);
    return e;
  };
  ValPenSize = valueBox("ValPenSize", "Aktuelle Stiftbreite", 3480, 492);
  ValBrushSize = valueBox("ValBrushSize", "Aktuelle Pinselbreite", 3480, 492);
  ValBrushStrength = valueBox("ValBrushStrength", "Aktuelle Pinselschärfe", 5280, 480);  // ends at the opacity caption
  ValBrushOpacity = valueBox("ValBrushOpacity", "Aktuelle Pinseldeckung", 7020, 492);
  UndoPointer = valueBox("UndoPointer", "Rückgängig-Zeiger ", 7560, 1212);

  struct SliderDesign {
    const char* name;
    int left, width, large;
  };
  // The order here fixes the slider numbers 0..3 used by Scr, sliderChange and the ScrPenSize…
  // constants. The initial ranges come from a default-constructed view, and large sets the page
  // step.
  static constexpr SliderDesign kSliders[4] = {
      {"ScrPenSize", 2460, 1512, 1}, {"ScrBrushSize", 2460, 1512, 1}, {"ScrBrushStrength", 4020, 1692, 10},
      {"ScrBrushOpacity", 5760, 1752, 10}};
  for (int k = 0; k < 4; ++k) {
    auto* s = makeControl<QScrollBar>(this, kSliders[k].name);
    s->setOrientation(Qt::Horizontal);
    s->setGeometry(twRect(kSliders[k].left, 780, kSliders[k].width, 120));
    s->setPageStep(kSliders[k].large);
    s->setSingleStep(1);
    s->setTracking(false);
    const PLTPaletteView design;
    s->setRange(design.SliderMin[static_cast<size_t>(k)], design.SliderMax[static_cast<size_t>(k)]);
    connect(s, &QScrollBar::valueChanged, this, [this, k] { sliderChange(k); });
    // sliderMoved passes the thumb position, which sliderScroll stores before the engine reads it.
    connect(s, &QScrollBar::sliderMoved, this, [this, k](int position) { sliderScroll(k, position); });
    Scr[static_cast<size_t>(k)] = s;
  }

  Füllgrenzfarbe = makeControl<QLabel>(this, "Füllgrenzfarbe");
  Füllgrenzfarbe->setGeometry(twRect(7020, 780, 492, 312));
  Füllgrenzfarbe->setFrameShape(QFrame::Box);
  Füllgrenzfarbe->setToolTip(QStringLiteral("Aktuelle Füllgrenzfarbe"));

  ZeichenfarbeText = makeControl<QLineEdit>(this, "ZeichenfarbeText");
  ZeichenfarbeText->setGeometry(twRect(60, 1140, 2352, 285));
  ZeichenfarbeText->setToolTip(QStringLiteral("Grauwerte der aktuellen Zeichenfarbe"));
  ZeichenfarbeText->setReadOnly(true);

  Zeichenfarbe = makeControl<QLabel>(this, "Zeichenfarbe");
  Zeichenfarbe->setGeometry(twRect(4320, 1140, 792, 312));
  Zeichenfarbe->setFrameShape(QFrame::Box);
  Zeichenfarbe->setToolTip(QStringLiteral("Aktuelle Zeichenfarbe"));

  // Button i (1..10) calls PräZeichenfarbe_Click(i) and is stored at i − 1.
  for (int i = 1; i <= 10; ++i) {
    auto* b = makeControl<QToolButton>(this, "PräZeichenfarbe", i);
    b->setGeometry(twRect(5160 + 300 * (i - 1), 1140, 312, 312));
    b->setToolTip(QStringLiteral("Vorherige Zeichenfarben"));
    b->setFocusPolicy(Qt::NoFocus);
    connect(b, &QToolButton::clicked, this, [this, i] { PräZeichenfarbe_Click(i); });
    PräZeichenfarbe[static_cast<size_t>(i - 1)] = b;
  }
}

// Looks only at direct children by object name, and returns nullptr when none matches.
QWidget* QFDIAPLT::controlByName(const char* name) const {
  return findChild<QWidget*>(QString::fromUtf8(name), Qt::FindDirectChildrenOnly);
}

// Copies the engine's view one way into the widgets; call it after each engine change, since no
// widget updates itself.
void QFDIAPLT::render() {
  const PLTPaletteView& v = PLTPalette;
  setWindowTitle(qs(v.Caption));
  TxtToolNote->setPlainText(qs(v.TxtToolNote));
  UndoPointer->setText(qs(v.UndoPointer));
  UndoPointer->setToolTip(qs(v.UndoPointerTip));
  PlotTool[998]->setEnabled(v.UndoEnabled);
  const std::array<QLineEdit*, 4> vals = {ValPenSize, ValBrushSize, ValBrushStrength, ValBrushOpacity};
  for (size_t k = 0; k < 4; ++k) {
    // The engine has already run the change events of its own writes.
    const QSignalBlocker block(Scr[k]);
    Scr[k]->setRange(v.SliderMin[k], v.SliderMax[k]);
    // Without the blocker, setting the range or value would fire valueChanged and write the value
    // back through sliderChange.
    Scr[k]->setValue(v.Slider[k]);
    vals[k]->setText(qs(v.Val[k]));
  }
  ZeichenfarbeText->setText(qs(v.ZeichenfarbeText));
  pltFace(Zeichenfarbe, v.Zeichenfarbe);
  pltFace(Füllgrenzfarbe, v.Füllgrenzfarbe);
  for (size_t s = 0; s < 10; ++s) {
    PräZeichenfarbe[s]->setVisible(v.PrevVisible[s]);
    pltFace(PräZeichenfarbe[s], v.PrevColor[s]);
  }
  // Rebuilds each marked icon with its selected state; the colour faces keep their fill.
  for (const PltButton& b : pltButtons())
    if (b.mark[0] != '\0') PlotTool[b.index]->setIcon(QIcon(pltImage(b.mark, PLTSelected(b.index))));
  // Visibility of the tool-dependent buttons and controls is asked of the engine on every render;
  // unknown control names are skipped.
  for (int b : PLTToolDependentButtons) PlotTool[b]->setVisible(PLTButtonShown(b));
  for (const char* c : PLTToolDependentControls())
    if (QWidget* w = controlByName(c)) w->setVisible(PLTControlShown(c));
}

// ---- public methods ----------------------------------------------------------------------

void QFDIAPLT::ZeichenwerkzeugDialogInit() {
  // Each public method forwards to the global procedure of the same name under pltTrap, narrowing
  // the index to int16_t.
  pltTrap([] { ::ZeichenwerkzeugDialogInit(); });
}
void QFDIAPLT::ZeichenwerkzeugDialogClose() {
  pltTrap([] { ::ZeichenwerkzeugDialogClose(); });
}
void QFDIAPLT::PlotTool_Click(int Index) {
  pltTrap([Index] { ::PlotTool_Click(static_cast<int16_t>(Index)); });
}
// Unlike its neighbours it runs without pltTrap, so an exception passes to the caller.
void QFDIAPLT::PLTBuildNewDisplay(int Index) { ::PLTBuildNewDisplay(static_cast<int16_t>(Index)); }
void QFDIAPLT::PräZeichenfarbe_Click(int Index) {
  pltTrap([Index] { ::PräZeichenfarbe_Click(static_cast<int16_t>(Index)); });
}

// ---- events -------------------------------------------------------------------------------

void QFDIAPLT::Form_Load() {
  // The engine loads its state first, so the position and the first render come from it.
  pltTrap([] { PLTPaletteLoad(); });
  // Placed once at loading; the user may move it afterwards.
  move(PLTPalette.Left, PLTPalette.Top);
  render();
}

void QFDIAPLT::Form_Unload() {
  // The engine may have run the unload steps already (no window hooks).
  if (PLTPaletteLoaded) pltTrap([] { PLTPaletteUnload(); });
}

// A KeyCode of 0 marks the key as consumed by the engine.
void QFDIAPLT::Form_KeyDown(int& KeyCode, int Shift) {
  if (PLTPaletteKeyDown(KeyCode, Shift)) KeyCode = 0;
}

void QFDIAPLT::keyPressEvent(QKeyEvent* e) {
  // Keys with no virtual-key mapping, and keys the engine leaves alone, go to the default
  // handling.
  if (const auto key = platform::qt::virtualKey(*e)) {
    int KeyCode = key->KeyCode;
    Form_KeyDown(KeyCode, key->Shift);
    if (KeyCode == 0) {
      e->accept();
      return;
    }
  }
  QWidget::keyPressEvent(e);
}

// Reads the bar's value at event time and hands it to the engine, which applies it.
void QFDIAPLT::sliderChange(int slider) {
  const int value = Scr[static_cast<size_t>(slider)]->value();
  pltTrap([slider, value] { PLTPaletteSliderWrite(slider, value); });
}

void QFDIAPLT::sliderScroll(int slider, int position) {
  pltTrap([slider, position] {
    // The position must be in the view before PLTPaletteSliderScroll runs, since the engine reads
    // it from there.
    PLTPalette.Slider[static_cast<size_t>(slider)] = position;
    PLTPaletteSliderScroll(slider);
  });
}

// The named handlers map each slider to its index constant; the Scroll ones use the thumb
// position.
void QFDIAPLT::ScrPenSize_Change() { sliderChange(ScrPenSize); }
void QFDIAPLT::ScrPenSize_Scroll() { sliderScroll(ScrPenSize, Scr[ScrPenSize]->sliderPosition()); }
void QFDIAPLT::ScrBrushSize_Change() { sliderChange(ScrBrushSize); }
void QFDIAPLT::ScrBrushSize_Scroll() { sliderScroll(ScrBrushSize, Scr[ScrBrushSize]->sliderPosition()); }
void QFDIAPLT::ScrBrushStrength_Change() { sliderChange(ScrBrushStrength); }
void QFDIAPLT::ScrBrushStrength_Scroll() {
  sliderScroll(ScrBrushStrength, Scr[ScrBrushStrength]->sliderPosition());
}
void QFDIAPLT::ScrBrushOpacity_Change() { sliderChange(ScrBrushOpacity); }
void QFDIAPLT::ScrBrushOpacity_Scroll() { sliderScroll(ScrBrushOpacity, Scr[ScrBrushOpacity]->sliderPosition()); }

// The guard prevents a second run from closeEvent. The engine's unload runs before the holder
// forgets the window, and deletion is deferred.
void QFDIAPLT::unloadForm() {
  if (unloading_) return;
  unloading_ = true;
  Form_Unload();
  QFDIAPLTForm.forget(this);
  hide();
  deleteLater();
}

// The close box closes the palette as its closing procedure does.
void QFDIAPLT::closeEvent(QCloseEvent* e) {
  // Runs the palette's closing procedure first; it may already have unloaded the window, and then
  // the unloading_ check skips the second unload.
  forms::closeByFrame(e, unloading_, [](int&) {}, [this] {
    ZeichenwerkzeugDialogClose();
    if (!unloading_) unloadForm();
  });
}

// ---- callers --------------------------------------------------------------------------------

void QFDIAPLTInstall() {
  // load and show go through the holder's get; hide, render and unload first check isLoaded and do
  // nothing when no palette is loaded.
  PLTPaletteWindow.load = [] { QFDIAPLTForm.get(); };
  PLTPaletteWindow.show = [] {
    QFDIAPLT* w = QFDIAPLTForm.get();
    w->show();
    w->raise();
  };
  PLTPaletteWindow.hide = [] {
    if (QFDIAPLTForm.isLoaded()) QFDIAPLTForm.get()->hide();
  };
  PLTPaletteWindow.render = [] {
    if (QFDIAPLTForm.isLoaded()) QFDIAPLTForm.get()->render();
  };
  PLTPaletteWindow.unload = [] {
    if (QFDIAPLTForm.isLoaded()) QFDIAPLTForm.get()->unloadForm();
  };
}

// Unloads only a loaded palette, so none is created for it.
void QFDIAPLTUnload() {
  if (QFDIAPLTForm.isLoaded()) QFDIAPLTForm.get()->unloadForm();
}
