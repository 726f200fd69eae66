// HF: the main window's start-up, keys, resizing, timers and services.
#include "ui/HF.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFont>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSize>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "core/HFCLOSE.h"
#include "core/HP.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "core/QRLLIB.h"
#include "core/ui/QFINIT.h"
#include "fixlib/FIXLIB.h"
#include "matlib/MATLIB.h"
#include "menus/HF_menus.h"
#include "menus/QFPRINTE.h"
#include "menus/HF_menuextras.h"
#include "menus/QRLENUES.h"
#include "menus/QRLENUES_custom.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/keys.h"
#include "platform/locale.h"
#include "platform/qt/keymap.h"
#include "platform/qt/screenfit.h"
#include "platform/text.h"
#include "platform/qt/FORMS.h"
#include "raster/QPSUBFFT.h"
#include "raster/ui/QFSHOSTA.h"
#include "geometry/ui/QFSHOGEO.h"
#include "geometry/ui/QFDIASPL.h"
#include "ui/QFDIACSC.h"
#include "drawing/ui/QFDIABEZ.h"
#include "drawing/QPSUBHFM.h"
#include "drawing/ui/QFDIAPLT.h"
#include "ui/QFDIAGSC.h"
#include "ui/QFDIAISC.h"
#include "help/ui/QFSHOHLP.h"
#include "ui/QFDIALD4.h"
#include "ui/QFDIALI4.h"
#include "ui/QFDIARMN.h"
#include "ui/QFDIARSC.h"
#include "ui/QFSHODMP.h"
#include "ui/QFSHOOPT.h"
#include "script/RTA.h"
#include "script/ui/QFRTAACK.h"
#include "script/ui/QFRTADEB.h"
#include "script/ui/QFRTADIA.h"
#include "script/ui/QFRTAHLT.h"
#include "script/ui/RTAWindows.h"
#include "ui/QFSHOTXT.h"
#include "ui/QPPICSHO.h"
#include "ui/QPPICSHO_layout.h"
#include "projection/ui/QFDIAGLO.h"
#include "terrain/ui/QFDIACCT.h"

using forms::qs;
using forms::ss;
using forms::tw;

namespace {

constexpr const char* kShowRegTips[32] = {
    "Akkumulator anzeigen",          "Bildspeicher 1 anzeigen",       "Bildspeicher 2 anzeigen",
    "Bildspeicher 3 anzeigen",       "Operandenbild anzeigen",        "Bildspeicher 5 anzeigen",
    "Bildspeicher 6 anzeigen",       "Bildspeicher 7 anzeigen",       "Sekundäroperandenbild anzeigen",
    "Tertiäroperandenbild anzeigen", "1. Einzelbandbild anzeigen",    "2. Einzelbandbild anzeigen",
    "3. Einzelbandbild anzeigen",    "4. Einzelbandbild anzeigen",    "5. Einzelbandbild anzeigen",
    "6. Einzelbandbild anzeigen",    "7. Einzelbandbild anzeigen",    "8. Einzelbandbild anzeigen",
    "Protokollbild anzeigen",        "Höhenmodellbild anzeigen",      "Alphabild anzeigen",
    "1. Hilfsbild anzeigen",         "2. Hilfsbild anzeigen",         "CCT-Bild anzeigen",
    "1. Weak-Arbeitsbild anzeigen",  "2. Weak-Arbeitsbild anzeigen",  "3. Weak-Arbeitsbild anzeigen",
    "4. Weak-Arbeitsbild anzeigen",  "1. Strong-Arbeitsbild anzeigen", "2. Strong-Arbeitsbild anzeigen",
    "3. Strong-Arbeitsbild anzeigen", "4. Strong-Arbeitsbild anzeigen",
};

// The store buttons' 16 x 16 pictures: a filled square for an occupied store,
// a grey outline for a free one.
QPixmap storePicture(bool occupied) {
  QPixmap p(16, 16);
  p.fill(Qt::transparent);
  QPainter g(&p);
  if (occupied) {
    g.fillRect(2, 2, 12, 12, QColor(40, 40, 120));
  } else {
    g.setPen(QColor(160, 160, 160));
    g.drawRect(2, 2, 11, 11);
  }
  return p;
}

const char* const kZInterruptText =
    "Der Z-Interrupt ist die Notbremse von Quorel.\r\n"
    "\r\n"
    "Der Z-Interrupt weist alle Prozesse an, ihre Arbeit so schnell\r\n"
    "wie möglich und ohne Rücksicht auf Datenverluste zu beenden.\r\n"
    "\r\n"
    "Notbremse ziehen?\r\n";

// A strict ancestor of w?
bool strictAncestor(const QObject* a, const QObject* w) {
  for (const QObject* p = w ? w->parent() : nullptr; p; p = p->parent())
    if (p == a) return true;
  return false;
}

}  // namespace

std::string HFStartFileName(std::string f) {
  for (int pass = 0; pass < 2; ++pass) {
    const size_t n = platform::charCount(f);
    if (n > 1 && f[0] == '"') f = platform::midChars(f, 2, static_cast<long long>(n) - 2);
  }
  return f;
}


// ---- picture box ------------------------------------------------------------------------

PICShoBox::PICShoBox(QWidget* parent) : QWidget(parent), bitmap(PICBitmapWidth, PICBitmapHeight, QImage::Format_RGB32) {
  bitmap.fill(Qt::black);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

// Inside the 1-pixel border, the box's drawing scale runs from x = 0 at the
// left edge, pixel by pixel, and from y = -(view height) at the top to 0 at the
// bottom; a pixel's coordinates are those of its top-left corner. Display
// column c (counted from 1, bitmap column c - 1) therefore belongs in the
// pixel at x = c, and display row r (counted from 1 at the bottom, bitmap row
// view height - r) in the pixel at y = -r: the columns stand one pixel right
// of the bitmap's own origin, the rows do not. Where a click converts with the
// render's own formula, the press lands on the image pixel drawn under it.
// The bitmap's first column is always black, its last sampled column is
// view width - 2, so the whole view stays inside the border.
void PICShoBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::black);  // the 1-pixel border
  const int w = std::min(width() - 3, PICBitmapWidth);
  const int h = std::min(height() - 2, PICBitmapHeight);
  if (w > 0 && h > 0) p.drawImage(QPoint(2, 1), bitmap, QRect(0, 0, w, h));
}

// ---- sinks ---------------------------------------------------------------------------------

void HF::LineSink::setText(const std::string& t) {
  if (box) box->setText(qs(t));
}
std::string HF::LineSink::text() const { return box ? ss(box->text()) : std::string(); }
void HF::LineSink::refresh() {
  if (!box) return;
  const auto now = std::chrono::steady_clock::now();
  if (now - lastRepaint_ >= std::chrono::milliseconds(40)) {
    box->repaint();
    lastRepaint_ = now;
  } else {
    box->update();
  }
}

void HF::BarSink::setMin(double v) {
  min_ = v;
  apply();
}
void HF::BarSink::setMax(double v) {
  max_ = v <= min_ ? min_ + 1 : v;
  apply();
}
void HF::BarSink::setValue(double v) {
  value_ = v;
  apply();
}
void HF::BarSink::apply() {
  if (!bar) return;
  const int lo = platform::clampToInt32(min_);
  int hi = platform::clampToInt32(max_);
  if (hi <= lo) hi = lo + 1;  // a range of 0 would turn the bar into a busy indicator
  bar->setRange(lo, hi);
  bar->setValue(std::clamp(platform::clampToInt32(value_), lo, hi));
}

// ---- window ----------------------------------------------------------------------------------

HF::HF() {
  setObjectName("HF");
  setWindowTitle(HFAppTitle);
  build();
  // The menus exist before the initialisation writes recent-file captions and
  // enabled states into them.
  HFBuildMenus(*this);
  HFMenuBodyOf(HFMenuBody::QFSHOOPT).plain = QFSHOOPTShow;
  RTAInstall(&RTAWindowServices());
  RTAInstallDebuggerHooks();
  HFQueryUnloadDebugger = QFRTADEBQueryClose;
  HFScript.active = [] { return RTAActive == -1; };
  HFScript.safetyQuestion = [](bool haltAllowed) -> uint8_t {
    RTASicherheitsabfrage(haltAllowed);
    return RTAAnswer;
  };
  HFScript.setHaltSignal = [] { RTAHaltSignal = -1; };
  HFMenuBodyOf(HFMenuBody::QFDIARMN).plain = QFDIARMNShow;
  HFStorePopupInstall();
  HFMenuBodyOf(HFMenuBody::QFDIAISC).plain = QFDIAISCShow;
  HFMenuBodyOf(HFMenuBody::QFDIACSC).plain = QFDIACSCShow;
  HFMenuBodyOf(HFMenuBody::QFDIABEZ).plain = QFDIABEZShow;
  HFMenuBodyOf(HFMenuBody::QFDIAGSC).plain = QFDIAGSCShow;
  HFMenuBodyOf(HFMenuBody::QFDIACCT).plain = QFDIACCTShow;
  HFMenuBodyOf(HFMenuBody::QRLMenuRadiometricHeader).plain = QRLMenuRadiometricHeader;
  QRLENUESInstall();
  QRLENUESCustomInstall();
  HFMenuBodyOf(HFMenuBody::QFDIASPL).plain = QFDIASPLShow;
  HFMenuExtrasInstall();
  HFMenuBodyOf(HFMenuBody::QFRTADEB).plain = QFRTADEBShow;
  QFSHOSTAShowHook = QFSHOSTAShow;
  QFSHOGEOInstall();
  QFDIAPLTInstall();
  SUBHfmTouchedHook = [](const std::string& text) {
    if (QFSHOGEOForm.isLoaded() && QFSHOGEOForm.get()->Touched) QFSHOGEOForm.get()->Touched->setText(qs(text));
  };
  HFMenuBodyOf(HFMenuBody::GeoPasspointDialogInit).plain = [] { QFSHOGEOForm.get()->GeoPasspointDialogInit(); };
  HFMenuBodyOf(HFMenuBody::GeoPassPointShowInit).plain = [] { QFSHOGEOForm.get()->GeoPassPointShowInit(); };
  SUBFftHelpHook = SUBFftHelp;
  HFInstall(this);
  MATStatusSink = &text2Sink_;
  MATProgressSink = &progressSink_;
  qApp->installEventFilter(this);
}

HF::~HF() {
  qApp->removeEventFilter(this);
  if (HFInstalled == this) HFInstall(nullptr);
  if (RTAInstalled == &RTAWindowServices()) RTAInstall(nullptr);
  HFQueryUnloadDebugger = nullptr;
  if (MATStatusSink == &text2Sink_) MATStatusSink = nullptr;
  if (MATProgressSink == &progressSink_) MATProgressSink = nullptr;
}

void HF::build() {
  auto* c = new QWidget(this);
  c->setObjectName("HFClient");
  setCentralWidget(c);

  buildToolbar(c);

  // Information rows at 360, 660 and 960 twips.
  auto box = [c](const char* name, double left, double top, double width, const char* tip) {
    auto* b = forms::makeControl<QLineEdit>(c, name);
    b->setGeometry(forms::twRect(left, top, width, 285));
    b->setReadOnly(true);
    b->setToolTip(QString::fromUtf8(tip));
    return b;
  };
  RMName = box("RMName", 120, 360, 480, "Angezeigtes Bildregister");
  TextDatei = box("TextDatei", 660, 360, 6000, "Dateiname");
  TextDatenformat =
      box("TextDatenformat", 6720, 360, 1200, "Zahlenformat bei Dateispeicherung (Intern rechnet QUOREL immer mit Single)");
  TextNofB = box("TextNofB", 7980, 360, 720, "Anzahl der Bänder");
  TextRadType = box("TextRadType", 8760, 360, 1080, "Farbraum");
  TextMBNetto = box("TextMBNetto", 9900, 360, 1200, "Speicherbedarf des Bildes im Hauptspeicher in MByte");
  TextBildgröße = box("TextBildgröße", 660, 660, 1800, "Pixelgröße des Bildes");
  TextNaturgröße = box("TextNaturgröße", 2520, 660, 3000, "Naturgröße des Bildes");
  TextSWPosition = box("TextSWPosition", 5580, 660, 3000, "SW-Bildecke im Naturmaß");
  // Wide enough for two resolutions of ten characters each, fixed
  // ("9999999,99") or in exponent form ("8,8888E+88"); the levels follow it.
  TextKartenauflösung = box("TextKartenauflösung", 8640, 660, 2160, "Kartenauflösung in dpcm (x und y)");
  TextWLev = box("TextWLev", 10860, 660, 1200, "Weißwert");
  TextBLev = box("TextBLev", 12120, 660, 1200, "Schwarzwert");

  auto label = [c](const char* name, const char* caption, double left, double top, double width) {
    auto* l = forms::makeControl<QLabel>(c, name);
    l->setText(QString::fromUtf8(caption));
    l->setGeometry(forms::twRect(left, top, width, 285));
    return l;
  };
  LabGeändert = label("LabGeändert", "Alt", 11160, 360, 2400);
  LabGeschützt = label("LabGeschützt", "Readonly", 13620, 360, 2400);
  LabRestorable = label("LabRestorable", "Korrigierbar.", 16080, 360, 2700);
  LabelVariableSpaced = label("LabelVariableSpaced", "", 0, 0, 15);
  LabelVariableSpaced->setFont(QFont("Arial"));
  LabelVariableSpaced->hide();
  LabelMonoSpaced = label("LabelMonoSpaced", "", 0, 0, 15);
  LabelMonoSpaced->setFont(QFont("Courier New"));
  LabelMonoSpaced->hide();

  ScaleScroll1 = forms::makeControl<QScrollBar>(c, "ScaleScroll1");
  ScaleScroll1->setOrientation(Qt::Horizontal);
  ScaleScroll1->setGeometry(forms::twRect(660, 960, 2400, 255));
  ScaleScroll1->setRange(-12, 12);
  ScaleScroll1->setValue(0);
  ScaleScroll1->setSingleStep(1);
  ScaleScroll1->setPageStep(2);
  ScaleScroll1->setTracking(false);
  Normalansicht = forms::makeControl<QPushButton>(c, "Normalansicht");
  Normalansicht->setText("1:1");
  Normalansicht->setToolTip("Setzt Vergrößerung auf 100 % ");
  Normalansicht->setGeometry(forms::twRect(3120, 960, 600, 285));
  ScaleText = box("ScaleText", 3780, 960, 1200, "Vergrößerung der Anzeige");

  for (int i = 0; i < 32; ++i) {
    auto* b = forms::makeControl<QToolButton>(c, "ShowReg", i);
    b->setGeometry(forms::twRect(120, 1260 + 300.0 * i, 312, 312));
    b->setToolTip(QString::fromUtf8(kShowRegTips[i]));
    b->setIcon(storePicture(true));  // the design shows the occupied picture
    b->setFocusPolicy(Qt::NoFocus);
    ShowReg[static_cast<size_t>(i)] = b;
    showRegOccupied_[static_cast<size_t>(i)] = true;
  }

  Picture1 = new PICShoBox(c);
  Picture1->setObjectName("Picture1");
  Picture1->setGeometry(forms::twRect(660, 1260, 7680, 5760));
  Picture1->setMouseTracking(true);  // moves without a button reach the drawing tools too

  HScroll1 = forms::makeControl<QScrollBar>(c, "HScroll1");
  HScroll1->setOrientation(Qt::Horizontal);
  VScroll1 = forms::makeControl<QScrollBar>(c, "VScroll1");
  VScroll1->setOrientation(Qt::Vertical);
  for (QScrollBar* s : {HScroll1, VScroll1}) {
    s->setSingleStep(100);
    s->setPageStep(1000);
    s->setTracking(false);
    s->setRange(0, 0);
    s->hide();
  }
  HScroll1->setGeometry(Picture1->x(), Picture1->y() + 400, 400, 17);
  VScroll1->setGeometry(Picture1->x() + 520, Picture1->y(), 17, 400);

  Text2Box = box("Text2", 660, 7500, 6000, "Hauptkommentar");
  Text1Box = box("Text1", 6720, 7500, 1500, "Subalternkommentar");
  ProgressBar1Box = forms::makeControl<QProgressBar>(c, "ProgressBar1");
  ProgressBar1Box->setGeometry(forms::twRect(8280, 7500, 1500, 285));
  ProgressBar1Box->setTextVisible(false);
  progressSink_.setMin(0);
  progressSink_.setMax(100);
  progressSink_.setValue(0);

  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setInterval(1000);
  Timer2 = new QTimer(this);
  Timer2->setObjectName("Timer2");
  Timer2->setInterval(100);

  connect(HScroll1, &QScrollBar::valueChanged, this, [this] { HScroll1_Change(); });
  connect(VScroll1, &QScrollBar::valueChanged, this, [this] { VScroll1_Change(); });
  connect(ScaleScroll1, &QScrollBar::valueChanged, this, [this] { ScaleScroll1_Change(); });
  connect(ScaleScroll1, &QScrollBar::sliderMoved, this, [this] { ScaleScroll1_Scroll(); });
  connect(Normalansicht, &QPushButton::clicked, this, [this] { Normalansicht_Click(); });
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
  connect(Timer2, &QTimer::timeout, this, [this] { Timer2_Timer(); });
  forms::noAutoDefault(this);
}

void HF::setShowRegPicture(int index, bool occupied) {
  QToolButton* b = ShowReg[static_cast<size_t>(index)];
  if (showRegOccupied_[static_cast<size_t>(index)] != occupied) {
    b->setIcon(storePicture(occupied));
    showRegOccupied_[static_cast<size_t>(index)] = occupied;
  }
  b->update();
}

// ---- start-up --------------------------------------------------------------------------------

void HF::Form_Load() {
  // Store buttons: the pressed slot of every button holds the occupied picture
  // from now on (storePicture(true)); the shown slot starts as that picture.
  for (int i = 0; i < 32; ++i) setShowRegPicture(i, true);

  // Shared state and settings.
  if (!DINIInitGlobals()) {
    QTimer::singleShot(0, this, [this] { close(); });
    return;
  }
  PICShoInitState();

  // Start file and loading line.
  const std::string f = HFStartFileName(HFCommandLine);
  const std::string version =
      std::to_string(HFVersionMajor) + "." + std::to_string(HFVersionMinor) + "." + std::to_string(HFVersionRevision);
  loadingLine_ = std::string(HFAppTitle) + " " + version +
                 (f.empty() ? std::string(" wird geladen ... ") : " lädt Datei " + f + " ... ");

  // Splash and start-up wait; the timers already tick meanwhile.
  Timer2->setInterval(HFTimer2IntervalMs);
  Timer1->start();
  Timer2->start();
  QFINIT* splash = QFINITForm.get();
  splash->InitText->setText(qs(loadingLine_));
  splash->show();
  splash->repaint();
  QRLWait(25);
  if (QFINITForm.isLoaded()) QFINITForm.unload();

  int32_t zero = 0;
  PICShoImageInfo(zero);

  // Start image.
  if (!f.empty()) {
    RMOccupied[0] = -1;
    RMFileName[0] = f;
    FIXHdrRead(RMHeader[0], f);
    FIXMatRead(RMHeader[0], RMMat[0], f, &Text2(), &ProgressBar1());
    if (FIXErrCode == 0) {
      Text2().setText("Datei " + f + " geöffnet und gelesen.");
    } else {
      // The store must not keep the name of a file it could not read: a
      // later save would overwrite the damaged original without asking.
      std::string text;
      FIXDescErrorText(FIXErrCode, text);
      Text2().setText("Datei " + f + " nicht gelesen: Fehler " + std::to_string(FIXErrCode) + ": " + text);
      RMFileName[0] = "<Noch keine Datei geöffnet>";
    }
  } else {
    uint8_t noB = 3;
    int32_t w = GLBDefaultWidth, h = GLBDefaultHeight;
    FIXHdrInit(RMHeader[0], w, h, noB, 1, "FIXPOINT");
    FIXMatClear(RMHeader[0], RMMat[0], FixBandValues(GLBNewImageValues));
    RMOccupied[0] = -1;
  }

  // Zoom 1, display limits, store 0 shown, picture box in its design size.
  PICZoom = 1;
  ScaleText->setText(qs(PICZoomText(PICZoom)));
  PICAreaHeight = PICBitmapHeight;
  PICAreaWidth = PICBitmapWidth;
  RMShown = 0;
  Picture1->resize(tw(7680), tw(5760));
  Picture1->setVisible(true);
  Picture1->setEnabled(true);
  Picture1->repaint();

  // Maximising runs the resize handling, which shows store 0.
  loaded_ = true;
  const int before = resizes_;
  // Without a window manager the maximise request has no effect: the window
  // takes the available area itself first, less the frame known now or
  // expected. Under a window manager it is mapped maximised, and the screen
  // fit sizes and places the geometry of its way back inside the area first.
  if (screen()) resize(platform::qt::clientRoom(this));
  startSize_ = size();
  showMaximized();
  if (resizes_ == before) Form_Resize();
}

// ---- keys ------------------------------------------------------------------------------------

void HF::Form_KeyDown(int& KeyCode, int Shift) {
  using namespace platform;
  const bool ctrlAlone = Shift == kCtrlMask;
  const bool interrupt =
      KeyCode == kVkEscape ||
      (ctrlAlone && (KeyCode == 'A' || KeyCode == 'U' || KeyCode == 'Z' || KeyCode == kVkF1 + 10 ||
                     KeyCode == kVkNumpad0 + 1 || KeyCode == kVkF1 + 5));
  if (interrupt) {
    SetCaption("QUOREL: Z-Interrupt ...");
    Refresh();
    const int answer = MsgBox(kZInterruptText, kMbYesNoCancel + kMbDefaultButton2, "Z-Interrupt");
    if (answer != kIdYes) return;
    if (HFScript.active && HFScript.active()) {
      const uint8_t a = HFScript.safetyQuestion ? HFScript.safetyQuestion(true) : 0;
      if (a == 1) {
        if (HFScript.setHaltSignal) HFScript.setHaltSignal();
        Text2().setText("Haltsignal gesetzt");
        SetCaption("QUOREL - Halt!");
        KeyCode = 0;
      } else if (a == 2) {
        FIXAbortSignal = -1;
        MATAbortSignal = -1;
        Text2().setText("Abbruchsignal gesetzt");
        SetCaption("QUOREL - Abort!");
        KeyCode = 0;
      }
      return;
    }
    FIXAbortSignal = -1;
    MATAbortSignal = -1;
    KeyCode = 0;
    return;
  }

  if (ctrlAlone && KeyCode == kVkOemPlus) {
    if (ScaleScroll1->value() < ScaleScroll1->maximum()) ScaleScroll1->setValue(ScaleScroll1->value() + 1);
    return;
  }
  if (ctrlAlone && KeyCode == kVkOemMinus) {
    if (ScaleScroll1->value() > ScaleScroll1->minimum()) ScaleScroll1->setValue(ScaleScroll1->value() - 1);
    return;
  }

  int32_t x = PICScrollX, y = PICScrollY;
  switch (KeyCode) {
    case kVkLeft: x -= 160; break;
    case kVkRight: x += 160; break;
    case kVkUp: y += 160; break;
    case kVkDown: y -= 160; break;
    case kVkHome: x = PICHScrollMin; y = PICVScrollMax; break;
    case kVkEnd: x = PICHScrollMin; y = PICVScrollMin; break;
    case kVkPrior: x = PICHScrollMax; y = PICVScrollMax; break;
    case kVkNext: x = PICHScrollMax; y = PICVScrollMin; break;
    default: return;
  }
  x = std::max(std::min(x, PICHScrollMax), PICHScrollMin);
  y = std::max(std::min(y, PICVScrollMax), PICVScrollMin);
  PICScrollX = x;
  PICScrollY = y;
  KeyCode = 0;
  const int16_t saved = PICRenderEnabled;
  PICRenderEnabled = 0;
  if (!HScroll1->isHidden()) HScroll1->setValue(PICScrollX);
  if (!VScroll1->isHidden()) VScroll1->setValue(PICScrollRangeY - PICScrollY);
  PICRenderEnabled = saved;
  HScroll1_Change();
}

bool HF::eventFilter(QObject* watched, QEvent* e) {
  if (mouseEvent(watched, e)) return true;
  // Key preview: every key meant for this window passes Form_KeyDown first,
  // once per event (a key the focused control ignores travels on to its
  // parents, and the application filter sees each of those deliveries).
  // Keys the menu bar receives are the menus' own, never the window's: an
  // open menu hands it ← and → to open the neighbouring menu, and a bar left
  // highlighted after Esc takes the arrows, Return and Esc itself.
  if (e->type() == QEvent::KeyPress && watched->isWidgetType() && !qobject_cast<QMenuBar*>(watched) &&
      static_cast<QWidget*>(watched)->window() == this) {
    const bool again = e == lastKeyEvent_ && lastKeyReceiver_ && strictAncestor(watched, lastKeyReceiver_.data());
    lastKeyEvent_ = e;
    lastKeyReceiver_ = watched;
    if (!again) {
      if (const auto key = platform::qt::virtualKey(*static_cast<QKeyEvent*>(e))) {
        int code = key->KeyCode;
        Form_KeyDown(code, key->Shift);
        if (code == 0) return true;
      }
    }
  }
  return QMainWindow::eventFilter(watched, e);
}

// ---- bars and zoom ---------------------------------------------------------------------------

void HF::HScroll1_Change() {
  int32_t s = RMShown;
  PICShoStore(s, false);
}

void HF::VScroll1_Change() {
  int32_t s = RMShown;
  PICShoStore(s, false);
}

void HF::ScaleScroll1_Scroll() {
  // During a drag the bar's value is still the old one; the slider position
  // is the dragged one.
  const int v = ScaleScroll1->isSliderDown() ? ScaleScroll1->sliderPosition() : ScaleScroll1->value();
  PICZoom = GLBZoomTable(v);
  ScaleText->setText(qs(PICZoomText(PICZoom)));
  ScaleText->repaint();
}

void HF::ScaleScroll1_Change() {
  PICZoom = GLBZoomTable(ScaleScroll1->value());
  ScaleText->setText(qs(PICZoomText(PICZoom)));
  ScaleText->repaint();
  PICRecentreFlag = -1;
  int32_t s = RMShown;
  PICShoStore(s, false);
}

void HF::Normalansicht_Click() {
  PICZoom = 1;
  ScaleScroll1->setValue(0);
  int32_t s = RMShown;
  PICShoStore(s, false);
}

// ---- resizing --------------------------------------------------------------------------------

void HF::resizeEvent(QResizeEvent* e) {
  QMainWindow::resizeEvent(e);
  ++resizes_;
  if (loaded_ && !inResize_) Form_Resize();
}

void HF::Form_Resize() {
  const double tppX = 15, tppY = 15;  // twips per pixel at 96 dpi
  int32_t b = 0, borderMode = 0;
  QRLBorderWidth(OPTPicDesTy2, b, borderMode);
  const QRect frame = frameGeometry();
  // Never smaller than 768 x 256 pixels with the frame, where the screen has
  // that room: on a smaller one (a laptop screen at twice the scale) the
  // window takes the room there is, and the menu bar's extension reaches the
  // menus past its edge, so that the window manager is never asked for more
  // than the screen holds.
  // Back at the size the start gave it (the window manager's way back from
  // maximised), the window keeps it: it took the room there was with the
  // frame expected then, and growing it by what the frame turned out smaller
  // would change the window a second time right after the window manager did.
  const bool startSize = size() == startSize_;
  const QSize room = platform::qt::clientRoom(this) + (frame.size() - size());
  const int32_t W = startSize ? frame.width() : std::max(frame.width(), std::min(768, room.width()));
  const int32_t H = startSize ? frame.height() : std::max(frame.height(), std::min(256, room.height()));
  const Qt::WindowStates st = windowState();
  if (!(st & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) &&
      (W != frame.width() || H != frame.height())) {
    inResize_ = true;
    platform::qt::resizeWithin(this, QSize(width() + (W - frame.width()), height() + (H - frame.height())));
    inResize_ = false;
  }
  if (st & Qt::WindowMinimized) return;

  PICAreaWidth = std::min(W - platform::clampToInt32((b + 1080) / tppX), PICBitmapWidth);
  PICAreaHeight = std::min(H - platform::clampToInt32((b + 2760) / tppY), PICBitmapHeight);

  VScroll1->move(Picture1->x() + PICAreaWidth + 3, Picture1->y());
  VScroll1->resize(VScroll1->width(), PICAreaHeight);
  HScroll1->move(Picture1->x(), Picture1->y() + PICAreaHeight + 3);
  HScroll1->resize(PICAreaWidth, HScroll1->height());

  const int top = Picture1->y() + PICAreaHeight + 30;
  Text2Box->move(Text2Box->x(), top);
  Text1Box->move(Text1Box->x(), top);
  ProgressBar1Box->move(ProgressBar1Box->x(), top);
  Text2Box->resize(std::max(PICAreaWidth - Text1Box->width() - ProgressBar1Box->width() - 10, 1), Text2Box->height());
  Text1Box->move(Text2Box->x() + Text2Box->width() + 5, top);
  ProgressBar1Box->move(Text1Box->x() + Text1Box->width() + 5, top);
  placeStateLabels();
  placeStoreButtons();

  int32_t s = RMShown;
  PICShoStore(s, false);

  // The size the window has now, which on a small screen is less than the
  // 768 x 256 it takes where there is room.
  const QRect now = frameGeometry();
  Text2().setText("Neue Fenstergröße: " + std::to_string(now.width()) + " x " + std::to_string(now.height()) +
                  " (" + platform::formatNumber(tppX) + " x " + platform::formatNumber(tppY) + " Twips per Pixel)");
}

// The three state labels follow the first information row when the window
// is wide enough for them there (a screen of 1280 pixels and more); a
// narrower window (a 1024-pixel screen) shows them in the zoom row, right of
// the zoom text, where the row has room.
void HF::placeStateLabels() {
  struct Place {
    QLabel* label;
    double left, width;
  };
  const Place design[] = {{LabGeändert, 11160, 2400}, {LabGeschützt, 13620, 2400}, {LabRestorable, 16080, 2700}};
  const bool wide = tw(16080 + 2700) <= width();
  const double narrowLeft = 5040;  // 60 twips right of ScaleText
  double left = narrowLeft;
  for (const Place& p : design) {
    p.label->setGeometry(wide ? forms::twRect(p.left, 360, p.width, 285) : forms::twRect(left, 960, p.width, 285));
    left += p.width + 60;
  }
}

// The column of store buttons runs down from the picture's top, a button
// every 300 twips. A window too low for the 32 of them (a laptop screen less
// its panel) tightens the column, so that the last button still ends above
// the window's lower edge.
void HF::placeStoreButtons() {
  const int top = tw(1260), step = tw(300), size = tw(312);
  QWidget* client = centralWidget();
  if (QLayout* l = layout()) l->activate();
  const int bottom = client->height();
  const int count = static_cast<int>(ShowReg.size());
  int s = step;
  if (top + (count - 1) * step + size > bottom) s = std::max((bottom - top - 1) / count, 8);
  for (int i = 0; i < count; ++i)
    ShowReg[static_cast<size_t>(i)]->setGeometry(tw(120), top + i * s, size, s < step ? s + 1 : size);
}

// ---- timers ----------------------------------------------------------------------------------

void HF::Timer1_Timer() {
  platform::doEvents();
  if (QRLArrayDims(RMMat[0]) == 0) {
    int32_t two = 2;
    uint8_t one = 1;
    FIXHdrInit(RMHeader[0], two, two, one, 1, "FIXPOINT");
    RMMat[0].redimImage(2, 2, 1, 0.0f);
    for (int64_t y = 1; y <= 2; ++y)
      for (int64_t x = 1; x <= 2; ++x) RMMat[0].at(x, y, 1) = 64;
    RMOccupied[0] = -1;
    RMFileName[0] = "<Ersatzbild nach Ladefehler>";
    int32_t s = 0;
    PICShoStore(s, false);
  }
  if (PLTPaletteActive == -1 && PLTRedrawRequest == -1) {
    int32_t s = 0;
    PICShoStore(s, false);
    PLTRedrawRequest = 0;
  }
  for (int i = 0; i < 32; ++i) setShowRegPicture(i, RMOccupied[static_cast<size_t>(i)] != 0);
  int32_t shown = RMShown;
  PICShoImageInfo(shown);
}

void HF::Timer2_Timer() {
  PLTBrushDotBusy = 0;
  PLTBrushGenBusy = 0;
  QRLTicks = QRLTicks + 1;
}

// ---- services --------------------------------------------------------------------------------

void HF::SetCaption(const std::string& caption) { setWindowTitle(qs(caption)); }
std::string HF::Caption() const { return ss(windowTitle()); }
void HF::Refresh() { repaint(); }

void HF::PICShoStore(int32_t& store, bool quiet) { ::PICShoStore(*this, store, quiet); }
void HF::PICShoImageInfo(int32_t& store) { ::PICShoImageInfo(*this, store); }

void HF::SetTimer1Interval(int32_t milliseconds) { Timer1->setInterval(std::max(milliseconds, 1)); }

// The menu bar is built by the menu unit; until it exists these two have
// nothing to set.
void HF::SetRecentFileCaption(int index, const std::string& caption) {
  HFMenuSetCaption(*this, "mnuDateiname", index, caption);
}
void HF::SetMenuEnabled(const std::string& name, int index, bool enabled) {
  HFMenuSetEnabled(*this, name, index, enabled);
}

std::string HF::LabelFontName(bool monoSpaced) const {
  return ss((monoSpaced ? LabelMonoSpaced : LabelVariableSpaced)->font().family());
}

void HF::Unload() { close(); }

void HF::SetPictureMousePointer(int16_t shape) {
  if (Picture1)
    Picture1->setCursor(shape == 2 ? Qt::CrossCursor : shape == 15 ? Qt::SizeAllCursor : Qt::ArrowCursor);
}

void HF::PopupMenu(const std::string& name) {
  QMenu* menu = HFMenuPopup(*this, name);
  if (!menu) return;
  if (ShowPopup)
    ShowPopup(menu);
  else
    menu->exec(QCursor::pos());
}

void HF::PICPan(int32_t dx, int32_t dy) {
  PICRecentreX = PICCentreX + dx;
  PICRecentreY = PICCentreY + dy;
  PICRecentreFlag = -1;
  int32_t store = 0;
  PICShoStore(store, false);
}

std::array<int32_t, 4> HF::OuterGeometryTwips() const {
  // The frame as the window system has it: the toolkit's own account of the
  // frame may lag behind a change of the window's state.
  const QRect d = platform::qt::frameRect(this);
  const qreal f = windowHandle() ? windowHandle()->devicePixelRatio() : devicePixelRatioF();
  auto logical = [f](int device) { return platform::qt::logicalPixels(device, f); };
  return {logical(d.x()) * 15, logical(d.y()) * 15, logical(d.width()) * 15, logical(d.height()) * 15};
}

void HF::TakeFocus() { activateWindow(); }

void HF::SetProgressBarVisible(bool visible) { ProgressBar1Box->setVisible(visible); }

void HF::SetUpDown(int k, int32_t value) { QFSHOOPTSetUpDown(k, value); }

void HF::SUBOptSetGeoTarMod(int32_t& i) { QFSHOOPTSUBOptSetGeoTarMod(i); }

void HF::Form_QueryUnload(int& Cancel, int /*UnloadMode*/) {
  // Windows that do not exist in this program yet have nothing to unload.
  const auto unloadWindow = [](const std::string& window) {
    if (window == "QFSHOOPT") QFSHOOPTUnload();
    else if (window == "QFSHOSTA") QFSHOSTAUnload();
    else if (window == "QFSHODMP") QFSHODMPUnload();
    else if (window == "QFSHOGEO") QFSHOGEOUnload();
    else if (window == "QFSHOTXT") qfshotxt::TextWindowUnload();
    else if (window == "QFSHOHLP") QFSHOHLPUnload();
    else if (window == "QFDIALI4") QFDIALI4Form.unload();
    else if (window == "QFDIALD4") QFDIALD4Form.unload();
    else if (window == "QFINIT") QFINITForm.unload();
    else if (window == "QFPRINTE") QFPRINTEForm.unload();
    else if (window == "QFDIARMN") QFDIARMNUnload();
    else if (window == "QFDIAISC") QFDIAISCUnload();
    else if (window == "QFDIACSC") QFDIACSCUnload();
    else if (window == "QFDIABEZ") QFDIABEZUnload();
    else if (window == "QFDIAPLT") QFDIAPLTUnload();
    else if (window == "QFDIAGSC") QFDIAGSCUnload();
    else if (window == "QFDIARSC") QFDIARSCUnload();
    else if (window == "QFRTAACK") QFRTAACKForm.unload();
    else if (window == "QFRTADIA") QFRTADIAForm.unload();
    else if (window == "QFRTAHLT") QFRTAHLTForm.unload();
    else if (window == "QFRTADEB") QFRTADEBUnload();
    else if (window == "QFDIACCT") QFDIACCTUnload();
    else if (window == "QFDIAGLO") QFDIAGLOUnload();
    else if (window == "QFDIASPL") QFDIASPLUnload();
    else if (const auto it = HFWindowUnloaders.find(window); it != HFWindowUnloaders.end()) it->second();
  };
  try {
    HFQueryUnload(Cancel, unloadWindow);
  } catch (...) {
    // Only the test generation lets faults through; never past the window system.
    HPCatchFault();
    HPErrorReport(std::string("Fehler bei HF"));
    HPClearFault();
    Cancel = 1;
  }
}

void HF::closeEvent(QCloseEvent* e) {
  forms::closeByFrame(
      e, false, [this](int& Cancel) { Form_QueryUnload(Cancel, 0); }, [] { QCoreApplication::quit(); });
}

void HF::TextWindowUnload() { qfshotxt::TextWindowUnload(); }
void HF::TextWindowSetCaption(const std::string& caption) { qfshotxt::TextWindowSetCaption(caption); }
void HF::TextWindowSetText(const std::string& text) { qfshotxt::TextWindowSetText(text); }
void HF::TextWindowSetLocked(bool locked) { qfshotxt::TextWindowSetLocked(locked); }
void HF::TextWindowSetHelpPage(const std::string& page) { qfshotxt::TextWindowSetHelpPage(page); }
void HF::TextWindowSetFontIsMonospaced(bool mono) { qfshotxt::TextWindowSetFontIsMonospaced(mono); }
void HF::TextWindowShow(bool modal) { qfshotxt::TextWindowShow(modal); }
void HF::HelpWindowShow() { QFSHOHLPShowModal(); }
void HF::GlobeDialogShow() { QFDIAGLOShow(); }

void HF::DumpWindowShow(bool modal) { QFSHODMPShow(modal); }

void HF::QFDIALI4Show(HFParamDialog& call) { QFDIALI4Run(call); }
void HF::QFDIALD4Show(HFParamDialog& call) { QFDIALD4Run(call); }
